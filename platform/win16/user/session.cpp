// Ending the session: ExitWindows, and the display's request to end it (its window closed).
#include "user/state.h"

namespace win16::user {

namespace {

constexpr UINT kEndSessionRequest = WM_QUERYENDSESSION;

std::vector<HWND> TopLevels() {
    std::vector<HWND> tops;
    for (Window* t : Desktop().children)
        if (t->created && !t->destroying)
            tops.push_back(t->handle);
    return tops;
}

}  // namespace

// Asked from inside the display's event pump, where no window may run yet: the desktop takes
// it as a message and ends the session when the program next looks at its queue.
void RequestEndSession() {
    S().posted.push_back(MSG{Desktop().handle, kEndSessionRequest, 0, 0, Now(), S().cursor});
}

LRESULT DesktopProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kEndSessionRequest)
        return ExitWindows(0, 0);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace win16::user

using namespace win16::user;

BOOL ExitWindows(DWORD, UINT returnCode) {
    std::vector<HWND> asked;
    for (HWND h : TopLevels()) {
        if (!IsWindow(h))
            continue;
        asked.push_back(h);
        if (!SendMessage(h, WM_QUERYENDSESSION, 0, 0)) {
            for (HWND a : asked)
                if (IsWindow(a))
                    SendMessage(a, WM_ENDSESSION, FALSE, 0);
            return FALSE;
        }
    }
    for (HWND h : TopLevels())
        if (IsWindow(h))
            SendMessage(h, WM_ENDSESSION, TRUE, 0);
    for (HWND h : TopLevels())
        if (IsWindow(h))
            DestroyWindow(h);
    PostQuitMessage(returnCode);
    return TRUE;
}
