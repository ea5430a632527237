// Timers on the layer's clock. A due timer gives one WM_TIMER when the queue has nothing else;
// it is then due again one period after it was taken, so a late program gets no burst of ticks.
#include "user/state.h"

#include <algorithm>

namespace win16::user {

std::optional<DWORD> NextTimerDue() {
    std::optional<DWORD> next;
    for (const Timer& t : S().timers)
        if (!next || static_cast<LONG>(t.due - *next) < 0)
            next = t.due;
    return next;
}

std::optional<MSG> DueTimer(HWND filter, bool remove) {
    State& s = S();
    DWORD now = Now();
    Timer* best = nullptr;
    for (Timer& t : s.timers) {
        if (filter && t.hwnd != filter)
            continue;
        if (static_cast<LONG>(now - t.due) < 0)
            continue;
        if (!best || static_cast<LONG>(t.due - best->due) < 0)
            best = &t;
    }
    if (!best)
        return std::nullopt;
    MSG m{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), now, s.cursor};
    if (remove)
        best->due = now + best->elapse;
    return m;
}

void KillTimersOf(HWND hwnd) {
    auto& v = S().timers;
    v.erase(std::remove_if(v.begin(), v.end(), [hwnd](const Timer& t) { return t.hwnd == hwnd; }),
            v.end());
}

}  // namespace win16::user

using namespace win16::user;

UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc) {
    State& s = S();
    if (hwnd && !IsWindow(hwnd))
        return 0;
    if (!hwnd) {
        // A timer without a window is named by an id of the layer's choosing.
        id = s.nextTimerId++;
        if (s.nextTimerId == 0)
            s.nextTimerId = 1;
    }
    // Windows 3.0 could not run a timer faster than the system tick.
    UINT period = std::max<UINT>(elapse, 1);
    for (Timer& t : s.timers) {
        if (t.hwnd == hwnd && t.id == id) {
            t.elapse = period;
            t.proc = proc;
            t.due = Now() + period;
            return hwnd ? (id ? id : 1) : id;
        }
    }
    s.timers.push_back(Timer{hwnd, id, period, proc, Now() + period});
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT id) {
    auto& v = S().timers;
    auto it = std::find_if(v.begin(), v.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == v.end())
        return FALSE;
    v.erase(it);
    return TRUE;
}
