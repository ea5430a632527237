// The program's side of the shared desktop: what USER, the kernel and the clipboard ask of the
// connection to the desktop service. Every call is harmless (and answers "nothing there")
// while the program is not joined, so that a program alone behaves as it always did.
#pragma once

#include <windows.h>

#include "desktop/wire.h"

#include <optional>
#include <string>
#include <vector>

namespace win16::desktop {

bool Joined();
// The bytes of a global block, and a new shareable block holding bytes (null without memory).
std::vector<std::uint8_t> BlockBytes(HGLOBAL block);
HGLOBAL SharedBlock(const std::vector<std::uint8_t>& bytes);
// The socket while joined, else -1: the display's wait watches it beside its own events.
int Socket();
// Reads and handles whatever has come, without waiting; true when anything was handled.
bool Pump();
// Waits up to `timeoutMs` (forever when negative) for something to come, then handles it.
bool WaitAndPump(int timeoutMs);
// True while a window procedure runs for a message another program sent.
bool InRemoteSend();

// Windows of other programs.
bool IsProxy(HWND hwnd);
bool ProxyAlive(HWND hwnd);
void TopLevelCreated(HWND hwnd, const std::string& className, const std::string& title);
void TopLevelRetitled(HWND hwnd, const std::string& title);
void TopLevelDestroyed(HWND hwnd);
HWND FindRemoteWindow(LPCSTR className, LPCSTR title);
// A DDE message posted to or sent to a window of another program; FALSE / 0 when it cannot go.
BOOL PostRemote(HWND to, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendRemote(HWND to, UINT message, WPARAM wParam, LPARAM lParam);
// Sends the message to every top-level window of the other programs and waits for them all.
void BroadcastRemote(UINT message, WPARAM wParam, LPARAM lParam);

// Global atoms and registered clipboard formats live in the service: nullopt when not joined.
std::optional<std::uint32_t> AtomCall(AtomOp op, std::uint32_t value, const char* name,
                                      std::string* nameOut);
// The kernel tells of every freed global block: a block shared with another program goes
// there too.
void BlockFreed(HGLOBAL block);

// The clipboard.
struct ClipboardContents {
    HWND owner;  // a proxy for the owning window, null when nobody owns it
    std::uint32_t generation = 0;
    std::vector<ClipItem> items;
};
void PublishClipboard(HWND owner, std::vector<ClipItem> items);
std::optional<ClipboardContents> FetchClipboard();
std::optional<std::vector<std::uint8_t>> RenderRemote(UINT format);

}  // namespace win16::desktop
