// One desktop for every program of our layer that the user runs, as on Windows: the list of
// top-level windows (FindWindow, the WM_DDE_INITIATE broadcast), DDE messages with their atoms
// and GMEM_DDESHARE blocks, the global atom table and the clipboard reach the other programs
// through the desktop service, a small program of the layer (korva-desktop) that the first
// program starts and that ends a few seconds after the last one has gone.
//
// A window of another program is a proxy handle in this program: IsWindow, PostMessage and
// SendMessage of DDE messages, and the clipboard accept it; every other call refuses it. A
// message sent to another program waits for its answer at most the send time-out
// (KORVA_SEND_TIMEOUT_MS, 3000 unless set), answering meanwhile what other programs send.
//
// A program that does not join, or cannot, runs alone exactly as before.
#pragma once

#include <win16/types.h>

namespace win16 {

// Connects to the desktop service, starting it (without a shell) when it is not running:
// the service program is $KORVA_DESKTOP_SERVICE, else korva-desktop beside the layer's
// library. FALSE when it cannot be reached; the program then stays alone.
BOOL JoinDesktop(const char* programName);
BOOL OnSharedDesktop();
// Ends the connection: the other programs see this program's windows go.
void LeaveDesktop();
// Waits at most `timeoutMs` for something from another program (a posted message joins the
// queue, a sent one is answered at once); FALSE when nothing came. A loop that must not block
// for ever, such as a test's, calls it between PeekMessage calls.
BOOL WaitForOtherPrograms(int timeoutMs);

}  // namespace win16
