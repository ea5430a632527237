// Program Manager's DDE service: a hidden top-level window "Program Manager" of class
// "Progman" that answers WM_DDE_INITIATE for the application and topic "PROGMAN" (or either
// left open) and runs the commands of each WM_DDE_EXECUTE, acknowledging positively when every
// command was done. The commands' block stays the client's; a terminate is answered and ends
// the conversation.
#pragma once

#include "groups.h"

#include <windows.h>

namespace progman {

// Registers the class and makes the window; null when it cannot be made. `groups` must live
// as long as the window.
HWND CreateServerWindow(Groups& groups);

}  // namespace progman
