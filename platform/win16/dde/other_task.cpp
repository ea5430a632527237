// Windows served as other programs' tasks: their own queue of posted messages, run when the
// program yields.
#include <dde.h>

#include "desktop/link.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

namespace {

struct Served {
    LONG proc = 0;  // the window's procedure before we took it over
};

struct Tasks {
    std::unordered_map<DWORD, Served> windows;
    std::deque<MSG> queue;
};

Tasks& T() {
    static Tasks tasks;
    return tasks;
}

// Stands in front of the window's own procedure only to forget the window when it goes.
LRESULT ServedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto it = T().windows.find(hwnd.value);
    if (it == T().windows.end())
        return DefWindowProc(hwnd, message, wParam, lParam);
    LONG proc = it->second.proc;
    if (message == WM_NCDESTROY) {
        T().windows.erase(it);
        auto& q = T().queue;
        q.erase(std::remove_if(q.begin(), q.end(), [hwnd](const MSG& m) { return m.hwnd == hwnd; }),
                q.end());
    }
    return CallWindowProc(proc, hwnd, message, wParam, lParam);
}

}  // namespace

namespace win16 {

bool PostToOtherTask(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!T().windows.contains(hwnd.value))
        return false;
    T().queue.push_back(MSG{hwnd, message, wParam, lParam, GetTickCount(), POINT{}});
    return true;
}

BOOL ServeAsOtherTask(HWND hwnd) {
    if (!IsWindow(hwnd))
        return FALSE;
    if (T().windows.contains(hwnd.value))
        return TRUE;
    LONG proc = SetWindowLong(hwnd, GWL_WNDPROC, WndProcToLong(ServedProc));
    T().windows[hwnd.value] = Served{proc};
    return TRUE;
}

BOOL RunOtherTasks() {
    // Other programs of the desktop run on their own; what they posted or sent is taken in.
    bool fromPrograms = desktop::Pump();
    // What is posted while these run waits for the next yield, as it would in another task.
    std::deque<MSG> due;
    due.swap(T().queue);
    for (const MSG& m : due)
        if (IsWindow(m.hwnd))
            CallWindowProc(GetWindowLong(m.hwnd, GWL_WNDPROC), m.hwnd, m.message, m.wParam,
                           m.lParam);
    return due.empty() && !fromPrograms ? FALSE : TRUE;
}

}  // namespace win16
