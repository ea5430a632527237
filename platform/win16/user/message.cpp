// The message queue: sending, posting, retrieval with filters, translation and dispatch.
#include "user/state.h"

#include "desktop/link.h"

#include <algorithm>

namespace win16 {
// PostMessage tries this before its own queue, and true ends the post there.
bool PostToOtherTask(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The waiting loops search again when this returns true. On false they sleep until input or a
// timer, or in PeekMessage give up.
BOOL RunOtherTasks();
}  // namespace win16

namespace win16::user {

std::optional<DWORD> NextTimerDue();

namespace {

// Kept until a removing search reports WM_QUIT or ResetQueue clears it, so peeking without removal
// sees it again.
bool quitPending = false;
int quitCode = 0;

// Both bounds are inclusive, and 0 with 0 means no filter.
bool InRange(UINT message, UINT first, UINT last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

// A null filter also passes messages that have no window. Any other filter matches that exact
// handle, so messages for its children are left out.
bool ForWindow(HWND target, HWND filter) {
    return !filter || target == filter;
}

// Searches the sources in a fixed order, and the first match wins: posted messages, the quit flag,
// input, painting, timers. A message that fails the filters stays where it is, so a later search
// with wider filters still finds it in its old order.
bool FindMessage(MSG& out, HWND filter, UINT first, UINT last, bool remove) {
    State& s = S();
    for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
        if (!ForWindow(it->hwnd, filter) || !InRange(it->message, first, last))
            continue;
        // Copied before the erase, which invalidates the iterator.
        out = *it;
        if (remove)
            s.posted.erase(it);
        return true;
    }
    // WM_QUIT belongs to no window, so a search limited to one window never reports it and leaves
    // it pending.
    if (quitPending && !filter && InRange(WM_QUIT, first, last)) {
        out = MSG{HWND(), WM_QUIT, static_cast<WPARAM>(quitCode), 0, Now(), s.cursor};
        if (remove)
            quitPending = false;
        return true;
    }
    PumpDisplay();
    // Walks by index because cooking can change the list under the loop. The index advances only
    // past an item that stays.
    for (std::size_t i = 0; i < s.input.size();) {
        InputItem& item = s.input[i];
        if (!item.cooked && !item.dropped)
            CookInput(s.input[i]);
        // Cooking may send messages that add to or take from the input list.
        if (i >= s.input.size())
            break;
        // Looked up again, since the reference above may dangle once cooking has changed the list.
        InputItem& cooked = s.input[i];
        if (cooked.dropped) {
            // Dropped items leave the list even when the caller only peeks. The next item slides
            // into this index, so it is not advanced.
            TakeInput(cooked);
            s.input.erase(s.input.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (cooked.cooked && ForWindow(cooked.cooked->hwnd, filter) &&
            InRange(cooked.cooked->message, first, last)) {
            out = *cooked.cooked;
            if (remove) {
                // The erase destroys the element, so a copy is kept for TakeInput, which runs once
                // the list no longer holds the item.
                InputItem taken = cooked;
                s.input.erase(s.input.begin() + static_cast<std::ptrdiff_t>(i));
                TakeInput(taken);
            }
            return true;
        }
        ++i;
    }
    // WM_PAINT is made from the state of the windows and not stored, so removing has no effect on
    // it. It comes back until the window no longer needs painting, for instance after BeginPaint
    // clears its update region.
    if (InRange(WM_PAINT, first, last)) {
        if (Window* w = FindWindowToPaint(filter)) {
            out = MSG{w->handle, WM_PAINT, 0, 0, Now(), s.cursor};
            return true;
        }
    }
    // Last in order: in an unfiltered search a window that needs painting holds timers back.
    if (InRange(WM_TIMER, first, last)) {
        if (auto timer = DueTimer(filter, remove)) {
            out = *timer;
            return true;
        }
    }
    return false;
}

// Characters of the US keyboard for the keys TranslateMessage turns into WM_CHAR.
int CharOfKey(int vk, bool shift, bool control, bool caps) {
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl+C gives 67 - 65 + 1 = 3.
        if (control)
            return vk - 'A' + 1;
        // Shift and Caps Lock cancel each other: with both on, 'A' (65) becomes 65 + 32 = 97, 'a'.
        bool upper = shift != caps;
        return upper ? vk : vk + ('a' - 'A');
    }
    // Settles every remaining key held with Ctrl, so Ctrl+Enter gives 10 where plain Enter gives
    // 13, and Ctrl with a digit gives nothing.
    if (control) {
        if (vk == VK_RETURN)
            return 10;
        if (vk == VK_BACK)
            return 127;
        if (vk == 0xDB)
            return 27;
        if (vk == 0xDD)
            return 29;
        if (vk == 0xDC)
            return 28;
        return -1;
    }
    // The digit indexes the shifted row: Shift+2 takes index 2, '@'.
    if (vk >= '0' && vk <= '9')
        return shift ? ")!@#$%^&*("[vk - '0'] : vk;
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return '0' + (vk - VK_NUMPAD0);
    switch (vk) {
        case VK_SPACE:
            return ' ';
        case VK_RETURN:
            return '\r';
        case VK_BACK:
            return 8;
        case VK_TAB:
            return 9;
        case VK_ESCAPE:
            return 27;
        case VK_MULTIPLY:
            return '*';
        case VK_ADD:
            return '+';
        case VK_SUBTRACT:
            return '-';
        case VK_DECIMAL:
            return '.';
        case VK_DIVIDE:
            return '/';
        case 0xBA:
            return shift ? ':' : ';';
        case 0xBB:
            return shift ? '+' : '=';
        case 0xBC:
            return shift ? '<' : ',';
        case 0xBD:
            return shift ? '_' : '-';
        case 0xBE:
            return shift ? '>' : '.';
        case 0xBF:
            return shift ? '?' : '/';
        case 0xC0:
            return shift ? '~' : '`';
        case 0xDB:
            return shift ? '{' : '[';
        case 0xDC:
            return shift ? '|' : '\\';
        case 0xDD:
            return shift ? '}' : ']';
        case 0xDE:
            return shift ? '"' : '\'';
        default:
            return -1;
    }
}

}  // namespace

// Posted messages are deleted, but an input item only loses its translation. It stays in the list,
// and the next search that reaches it cooks it anew unless it was dropped.
void RemoveMessagesOf(HWND hwnd) {
    State& s = S();
    s.posted.erase(std::remove_if(s.posted.begin(), s.posted.end(),
                                  [hwnd](const MSG& m) { return m.hwnd == hwnd; }),
                   s.posted.end());
    for (InputItem& item : s.input)
        if (item.cooked && item.cooked->hwnd == hwnd)
            item.cooked.reset();
}

void ResetQueue() {
    quitPending = false;
    quitCode = 0;
}

// Handles are gathered first because a window procedure may create or destroy windows. Each is
// looked up again before its send, which skips windows that have gone meanwhile.
void SendToTopLevels(UINT message, WPARAM wParam, LPARAM lParam) {
    std::vector<HWND> tops;
    for (Window* t : Desktop().children)
        if (t->created && !t->destroying)
            tops.push_back(t->handle);
    for (HWND h : tops)
        if (Window* w = W(h))
            Send(*w, message, wParam, lParam);
}

// Takes no message, yet the search can still cook input and discard dropped items.
bool HasQueuedMessage() {
    MSG m;
    return FindMessage(m, HWND(), 0, 0, false);
}

}  // namespace win16::user

using namespace win16::user;

// A broadcast returns 0 whatever the windows answer, and so does a handle that leads to no window.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        SendToTopLevels(message, wParam, lParam);
        win16::desktop::BroadcastRemote(message, wParam, lParam);
        return 0;
    }
    if (win16::desktop::IsProxy(hwnd))
        return win16::desktop::SendRemote(hwnd, message, wParam, lParam);
    Window* w = W(hwnd);
    return w ? Send(*w, message, wParam, lParam) : 0;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    State& s = S();
    if (hwnd == HWND_BROADCAST) {
        // One refusal makes the result FALSE, but the remaining windows still get their post.
        BOOL all = TRUE;
        std::vector<HWND> tops;
        for (Window* t : Desktop().children)
            if (t->created && !t->destroying)
                tops.push_back(t->handle);
        for (HWND h : tops)
            if (!PostMessage(h, message, wParam, lParam))
                all = FALSE;
        return all;
    }
    if (win16::desktop::IsProxy(hwnd))
        return win16::desktop::PostRemote(hwnd, message, wParam, lParam);
    // A null handle passes this test and is queued as a message without a window.
    if (hwnd && !IsWindow(hwnd))
        return FALSE;
    // Comes before the limit test, so a full queue here does not block a post to another task.
    if (hwnd && win16::PostToOtherTask(hwnd, message, wParam, lParam))
        return TRUE;
    if (s.posted.size() >= s.postLimit)
        return FALSE;
    s.posted.push_back(MSG{hwnd, message, wParam, lParam, Now(), s.cursor});
    return TRUE;
}

BOOL PostAppMessage(HTASK, UINT message, WPARAM wParam, LPARAM lParam) {
    return PostMessage(HWND(), message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    // The quit request is a flag beside the queue, so a full queue cannot lose it.
    quitPending = true;
    // A second call before WM_QUIT is retrieved replaces the code, which travels in wParam.
    quitCode = exitCode;
}

// Searches, lets other tasks run, and sleeps only when none did, at most until the next timer is
// due. FALSE comes with WM_QUIT alone, which ends the usual message loop.
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last) {
    MSG m;
    while (!FindMessage(m, hwnd, first, last, true))
        if (!win16::RunOtherTasks())
            WaitForInput(NextTimerDue());
    S().last = m;
    if (msg)
        *msg = m;
    return m.message != WM_QUIT;
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
    MSG m;
    bool take = (remove & PM_REMOVE) != 0;
    // Finding nothing yields to the other tasks, which may answer.
    while (!FindMessage(m, hwnd, first, last, take))
        if ((remove & PM_NOYIELD) || !win16::RunOtherTasks())
            return FALSE;
    // Recorded even when the message stays queued, so GetMessagePos and GetMessageTime then
    // describe the peeked one.
    S().last = m;
    if (msg)
        *msg = m;
    return TRUE;
}

void WaitMessage() {
    while (!HasQueuedMessage())
        if (!win16::RunOtherTasks())
            WaitForInput(NextTimerDue());
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    // A negative state means the key is down; the lowest bit, used for Caps Lock, means toggled
    // on.
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool control = GetKeyState(VK_CONTROL) < 0;
    bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
    int ch = CharOfKey(static_cast<int>(msg->wParam), shift, control, caps);
    if (ch < 0)
        return FALSE;
    UINT kind = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    // The character is the next message, ahead of anything already posted.
    S().posted.push_front(
        MSG{msg->hwnd, kind, static_cast<WPARAM>(ch), msg->lParam, msg->time, msg->pt});
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg)
        return 0;
    // A timer with a callback calls it directly, bypassing the window procedure.
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, static_cast<UINT>(msg->wParam), msg->time);
        return 0;
    }
    Window* w = W(msg->hwnd);
    return w ? Send(*w, msg->message, msg->wParam, msg->lParam) : 0;
}

// A message sent by another program is answered when its window procedure returns: there is
// nothing to reply early to.
BOOL InSendMessage() {
    return win16::desktop::InRemoteSend() ? TRUE : FALSE;
}
void ReplyMessage(LRESULT) {}

// x goes in the low word and y in the high word: (10, 20) gives 0x0014000A.
DWORD GetMessagePos() {
    const MSG& m = S().last;
    return MAKELONG(static_cast<WORD>(m.pt.x), static_cast<WORD>(m.pt.y));
}

LONG GetMessageTime() {
    return static_cast<LONG>(S().last.time);
}

BOOL SetMessageQueue(int size) {
    // A refused size leaves the queue and its messages as they were.
    if (size < 1 || size > 120)
        return FALSE;
    // As in Windows, the old queue and what it held are gone.
    S().posted.clear();
    S().postLimit = static_cast<std::size_t>(size);
    return TRUE;
}

// Mouse moves alone do not count. It reads the list as it stands, without pumping the display.
BOOL GetInputState() {
    for (const InputItem& item : S().input)
        if (item.raw.kind != RawInput::Kind::MouseMove)
            return TRUE;
    return FALSE;
}
