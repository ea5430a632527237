// Input: raw mouse and key events become messages for the window with the capture, under the
// point or with the focus when the program takes them; capture, focus and activation; the key
// state; the keyboard hook.
#include "user/state.h"

#include "display/display.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace win16::user {

// Turns raw mouse and key events into window messages in stages, and keeps capture, focus and
// activation. QueueInput records an event as it arrives, updating the cursor and `asyncKeys`;
// CookInput later picks the target window and builds the message or drops the event; TakeInput
// applies it to `keys`, which GetKeyState reads. All of them work on the one State behind S().
// Send runs window procedures that may destroy windows or move the focus, so handles are looked up
// again with W() after such calls. ActivateWindow and SetFocus call each other and rely on their
// early returns to stop.
void ResetQueue();

namespace {

// These are the bits of a Windows key state byte: the high one while the key is down, the low one
// flipped by each new press.
constexpr BYTE kDown = 0x80;
constexpr BYTE kToggled = 0x01;

// Scan codes of the PC keyboard (set 1) by virtual key, for the lParam of key messages.
int ScanOfKey(int vk) {
    // Scan codes run on along each keyboard row: 'W' is second in the row starting at 0x10, so it
    // gets 0x11.
    static const char* const rows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const int starts[] = {0x02, 0x10, 0x1E, 0x2C};
    // strchr also finds the terminating zero, so without the test of `vk` key 0 would match the
    // first row.
    for (int r = 0; r < 4; ++r)
        if (const char* at = std::strchr(rows[r], vk); at && vk)
            return starts[r] + static_cast<int>(at - rows[r]);
    // F1 to F10 are consecutive, F5 being 0x3B + 4 = 0x3F. F11 and F12 lie elsewhere and are
    // listed below.
    if (vk >= VK_F1 && vk <= VK_F10)
        return 0x3B + (vk - VK_F1);
    switch (vk) {
        case VK_ESCAPE:
            return 0x01;
        case VK_BACK:
            return 0x0E;
        case VK_TAB:
            return 0x0F;
        case VK_RETURN:
            return 0x1C;
        case VK_CONTROL:
            return 0x1D;
        case VK_SHIFT:
            return 0x2A;
        case VK_MENU:
            return 0x38;
        case VK_SPACE:
            return 0x39;
        case VK_CAPITAL:
            return 0x3A;
        case VK_F11:
            return 0x57;
        case VK_F12:
            return 0x58;
        case VK_HOME:
            return 0x47;
        case VK_UP:
            return 0x48;
        case VK_PRIOR:
            return 0x49;
        case VK_LEFT:
            return 0x4B;
        case VK_RIGHT:
            return 0x4D;
        case VK_END:
            return 0x4F;
        case VK_DOWN:
            return 0x50;
        case VK_NEXT:
            return 0x51;
        case VK_INSERT:
            return 0x52;
        case VK_DELETE:
            return 0x53;
        default:
            return 0;
    }
}

bool IsExtendedKey(int vk) {
    switch (vk) {
        case VK_HOME:
        case VK_UP:
        case VK_PRIOR:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_END:
        case VK_DOWN:
        case VK_NEXT:
        case VK_INSERT:
        case VK_DELETE:
        case VK_DIVIDE:
            return true;
        default:
            return false;
    }
}

// A button other than 0 and 1 counts as the middle one, as in ButtonMessage.
int ButtonKey(int button) {
    return button == 0 ? VK_LBUTTON : button == 1 ? VK_RBUTTON : VK_MBUTTON;
}

WPARAM MouseKeys(const std::array<BYTE, 256>& keys) {
    WPARAM mk = 0;
    if (keys[VK_LBUTTON] & kDown)
        mk |= MK_LBUTTON;
    if (keys[VK_RBUTTON] & kDown)
        mk |= MK_RBUTTON;
    if (keys[VK_MBUTTON] & kDown)
        mk |= MK_MBUTTON;
    if (keys[VK_SHIFT] & kDown)
        mk |= MK_SHIFT;
    if (keys[VK_CONTROL] & kDown)
        mk |= MK_CONTROL;
    return mk;
}

void SetKey(std::array<BYTE, 256>& keys, int vk, bool down) {
    BYTE& k = keys[static_cast<std::size_t>(vk & 0xFF)];
    // Only the change from up to down flips the toggle, so auto-repeat leaves it alone. Starting
    // from 0x00, a press gives 0x81, a repeat 0x81, the release 0x01 and the next press 0x80.
    if (down && !(k & kDown))
        k ^= kToggled;
    k = static_cast<BYTE>(down ? (k | kDown) : (k & ~kDown));
}

UINT ButtonMessage(int button, RawInput::Kind kind) {
    // Each button's down, up and double-click messages are consecutive, which is why 1 is added
    // here and CookMouse adds 2.
    UINT base = button == 0 ? WM_LBUTTONDOWN : button == 1 ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
    if (kind == RawInput::Kind::ButtonUp)
        return base + 1;
    if (kind == RawInput::Kind::ButtonDown)
        return base;
    return WM_MOUSEMOVE;
}

LRESULT CallHookAt(std::size_t index, int code, WPARAM wParam, LPARAM lParam) {
    State& s = S();
    if (index >= s.keyboardHooks.size())
        return 0;
    // DefHookProc reads the top of this stack to find which hook is running, so the index must be
    // there for exactly the length of the call. Past the last hook the answer is 0, which CookKey
    // takes as "let the key through".
    s.hookCallStack.push_back(index);
    LRESULT r = s.keyboardHooks[index](code, wParam, lParam);
    s.hookCallStack.pop_back();
    return r;
}

// A second press counts if it has the same button, window and area, comes within the double-click
// time and lies at most 2 pixels away on each axis. A stored button of -1 cancels the pending
// click.
bool IsDoubleClick(const RawInput& r, HWND target, bool nonClient) {
    const auto& last = S().lastClick;
    return last.button == r.button && last.hwnd == target && last.nonClient == nonClient &&
           r.time - last.time <= S().doubleClickTime && std::abs(r.pt.x - last.pt.x) <= 2 &&
           std::abs(r.pt.y - last.pt.y) <= 2;
}

void CookMouse(InputItem& item) {
    State& s = S();
    const RawInput& r = item.raw;
    // With a capture there is no hit test and no WM_SETCURSOR: `hit` stays HTCLIENT, so the
    // capturing window gets client messages wherever the point is.
    Window* w = W(s.capture);
    int hit = HTCLIENT;
    UINT message = ButtonMessage(r.button, r.kind);
    if (!w) {
        w = WindowAtPoint(r.pt, &hit);
        if (!w) {
            w = &Desktop();
            // The cast to 16 bits keeps the sign of negative hit codes such as HTERROR.
            hit = static_cast<int>(
                static_cast<std::int16_t>(Send(*w, WM_NCHITTEST, 0, PackPoint(r.pt.x, r.pt.y))));
        }
        if (!W(w->handle)) {
            item.dropped = true;
            return;
        }
        Send(*w, WM_SETCURSOR, w->handle.value, MAKELPARAM(static_cast<WORD>(hit), message));
    }
    if (!W(w->handle)) {
        item.dropped = true;
        return;
    }
    HWND target = w->handle;
    bool nonClient = hit != HTCLIENT;
    if (r.kind == RawInput::Kind::ButtonDown) {
        Window* top = TopLevelOf(w);
        // A press on a disabled window, or inside a disabled top-level window, is dropped before
        // it can activate anything or count as a first click.
        if ((w->style & WS_DISABLED) || (top && (top->style & WS_DISABLED))) {
            item.dropped = true;
            return;
        }
        // The window under the press decides about activation. MA_NOACTIVATE leaves the active
        // window as it is and still delivers the press; MA_ACTIVATEANDEAT activates and drops it.
        // The press is also dropped if its target died on the way.
        if (top && top->handle != s.active && !s.capture) {
            LRESULT how = Send(*w, WM_MOUSEACTIVATE, top->handle.value,
                               MAKELPARAM(static_cast<WORD>(hit), message));
            if (how != MA_NOACTIVATE && W(top->handle))
                ActivateWindow(top, WA_CLICKACTIVE);
            if (how == MA_ACTIVATEANDEAT || !W(target)) {
                item.dropped = true;
                return;
            }
        }
        // In the client area a class must ask for double clicks with CS_DBLCLKS; outside it they
        // come regardless.
        bool wantsDouble = nonClient || (w->cls->style & CS_DBLCLKS);
        if (wantsDouble && IsDoubleClick(r, target, nonClient)) {
            message += 2;
            // Forgetting the click makes a third quick press a single one again.
            s.lastClick.button = -1;
        } else {
            s.lastClick.hwnd = target;
            s.lastClick.button = r.button;
            s.lastClick.time = r.time;
            s.lastClick.pt = r.pt;
            s.lastClick.nonClient = nonClient;
        }
    }
    MSG m{target, message, r.mouseKeys, 0, r.time, r.pt};
    if (nonClient) {
        // Non-client messages mirror the client ones at a fixed distance: 0x201 - 0x200 + 0xA0
        // gives 0xA1, WM_NCLBUTTONDOWN. They carry the hit code and screen coordinates, client
        // messages the key flags and client coordinates.
        m.message = message - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        m.wParam = static_cast<WPARAM>(hit);
        m.lParam = PackPoint(r.pt.x, r.pt.y);
    } else {
        POINT o = ClientOrigin(*w);
        m.lParam = PackPoint(r.pt.x - o.x, r.pt.y - o.y);
    }
    item.cooked = m;
}

void CookKey(InputItem& item) {
    State& s = S();
    const RawInput& r = item.raw;
    bool up = r.kind == RawInput::Kind::KeyUp;
    // Without a focus window the active window gets the keys, and `sys` below then makes them
    // system key messages. With neither, the key is dropped.
    HWND target = W(s.focus) ? s.focus : W(s.active) ? s.active : HWND();
    if (!target) {
        item.dropped = true;
        return;
    }
    bool control = (s.asyncKeys[VK_CONTROL] & kDown) != 0;
    // Ctrl+Alt combinations stay ordinary keys; F10 and Alt itself are system keys even when
    // pressed alone.
    bool sys = (r.altDown && !control) || r.vk == VK_F10 || r.vk == VK_MENU || !W(s.focus);
    // Repeat count 1, scan code from bit 16, then the extended, Alt, previously-down and release
    // flags. A first press of 'A' (scan 0x1E) gives 0x001E0001, its release 0xC01E0001.
    LPARAM lParam = static_cast<LPARAM>(1u | (static_cast<DWORD>(r.scan & 0xFF) << 16) |
                                        (r.extended ? 1u << 24 : 0u) | (r.altDown ? 1u << 29 : 0u) |
                                        (r.previouslyDown ? 1u << 30 : 0u) | (up ? 1u << 31 : 0u));
    // The newest hook runs first and reaches older ones through DefHookProc; a nonzero answer
    // swallows the key.
    if (!s.keyboardHooks.empty() &&
        CallHookAt(0, HC_ACTION, static_cast<WPARAM>(r.vk), lParam) != 0) {
        item.dropped = true;
        return;
    }
    // The hook may have destroyed the target.
    if (!W(target)) {
        item.dropped = true;
        return;
    }
    UINT message = sys ? (up ? WM_SYSKEYUP : WM_SYSKEYDOWN) : (up ? WM_KEYUP : WM_KEYDOWN);
    item.cooked = MSG{target, message, static_cast<WPARAM>(r.vk), lParam, r.time, s.cursor};
}

// WM_ACTIVATEAPP goes to every top-level window, one being destroyed included.
void TellApp(bool active) {
    // Handles are collected first because a window procedure may create or destroy windows and so
    // change the list being walked.
    std::vector<HWND> tops;
    for (Window* t : Desktop().children)
        if (t->created)
            tops.push_back(t->handle);
    for (HWND h : tops)
        if (Window* t = W(h))
            Send(*t, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
}

// True for the root itself as well as its descendants, and false for a null handle.
bool InSubtree(HWND hwnd, const Window& root) {
    return hwnd && (hwnd == root.handle || IsChild(root.handle, hwnd));
}

}  // namespace

void QueueInput(RawInput r) {
    State& s = S();
    r.time = Now();
    switch (r.kind) {
        case RawInput::Kind::MouseMove:
            s.cursor = r.pt;
            break;
        case RawInput::Kind::ButtonDown:
        case RawInput::Kind::ButtonUp:
            s.cursor = r.pt;
            SetKey(s.asyncKeys, ButtonKey(r.button), r.kind == RawInput::Kind::ButtonDown);
            break;
        case RawInput::Kind::KeyDown:
        case RawInput::Kind::KeyUp:
            r.pt = s.cursor;
            // This must be read before SetKey below overwrites the state.
            r.previouslyDown = (s.asyncKeys[static_cast<std::size_t>(r.vk & 0xFF)] & kDown) != 0;
            if (!r.scan)
                r.scan = ScanOfKey(r.vk);
            r.extended = r.extended || IsExtendedKey(r.vk);
            SetKey(s.asyncKeys, r.vk, r.kind == RawInput::Kind::KeyDown);
            break;
    }
    r.altDown = (s.asyncKeys[VK_MENU] & kDown) != 0;
    if (r.kind == RawInput::Kind::KeyUp && r.vk == VK_MENU)
        r.altDown = false;
    // Taken after SetKey, so a button press includes its own flag and a release no longer does.
    r.mouseKeys = MouseKeys(s.asyncKeys);
    // The modifiers are stored with the event, so the mouse flags and Alt state are those of its
    // arrival, however late it is cooked.
    s.input.push_back(InputItem{r, std::nullopt, false});
}

// A false result means the event yielded no message.
bool CookInput(InputItem& item) {
    if (item.raw.kind == RawInput::Kind::KeyDown || item.raw.kind == RawInput::Kind::KeyUp)
        CookKey(item);
    else
        CookMouse(item);
    return item.cooked.has_value();
}

// `keys` changes only here for input events, so GetKeyState follows the events the program has
// taken while GetAsyncKeyState may already be ahead.
void TakeInput(const InputItem& item) {
    State& s = S();
    const RawInput& r = item.raw;
    switch (r.kind) {
        case RawInput::Kind::ButtonDown:
        case RawInput::Kind::ButtonUp:
            SetKey(s.keys, ButtonKey(r.button), r.kind == RawInput::Kind::ButtonDown);
            if (r.kind == RawInput::Kind::ButtonDown)
                ForgetLoneAlt();
            break;
        case RawInput::Kind::KeyDown:
        case RawInput::Kind::KeyUp:
            SetKey(s.keys, r.vk, r.kind == RawInput::Kind::KeyDown);
            // Another key or a mouse button pressed in between means that Alt was not pressed
            // alone.
            if (r.kind == RawInput::Kind::KeyDown && r.vk != VK_MENU && r.vk != VK_F10)
                ForgetLoneAlt();
            break;
        default:
            break;
    }
}

void ResetInputState() {
    State& s = S();
    s.capture = s.focus = s.active = HWND();
    s.cursor = POINT{};
    s.keys.fill(0);
    s.asyncKeys.fill(0);
    s.doubleClickTime = 500;
    s.lastClick = {};
    // -1 matches no button, so the first click can't pass for a double click.
    s.lastClick.button = -1;
    ResetQueue();
}

// Prefers a visible, enabled owner, then the first suitable top-level window in the desktop's
// order. Windows owned by `w` are passed over, and null means nothing is left to activate.
Window* NextToActivate(const Window& w) {
    if (Window* o = W(w.owner);
        o && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED) && !o->destroying)
        return o;
    for (Window* t : Desktop().children)
        if (t != &w && t->created && !t->destroying && (t->style & WS_VISIBLE) &&
            !(t->style & WS_DISABLED) && t->owner != w.handle)
            return t;
    return nullptr;
}

// The old window is told first, while it is still the active one; then `active` changes and the
// new window is told. A null `w` deactivates the whole program.
void ActivateWindow(Window* w, WPARAM how) {
    State& s = S();
    Window* old = W(s.active);
    if (old == w)
        return;
    if (w && (!IsTopLevel(*w) || w->destroying))
        return;
    HWND oldHandle = old ? old->handle : HWND();
    HWND newHandle = w ? w->handle : HWND();
    if (old) {
        Send(*old, WM_NCACTIVATE, FALSE, 0);
        if (W(oldHandle))
            Send(*old, WM_ACTIVATE, WA_INACTIVE,
                 MAKELPARAM(static_cast<WORD>(newHandle.value), IsIconic(oldHandle) ? 1 : 0));
    }
    if (w && !W(newHandle))
        return;
    s.active = newHandle;
    if (!w) {
        // A null focus activates nothing, so this call does not lead back here.
        if (s.focus)
            SetFocus(HWND());
        TellApp(false);
        return;
    }
    // WM_ACTIVATEAPP is sent only when the program had no active window, not on a switch between
    // its own windows.
    if (!old)
        TellApp(true);
    if (!W(newHandle))
        return;
    // SWP_NOACTIVATE keeps the raise from starting another activation.
    if (Desktop().children.front() != w)
        SetWindowPos(newHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Send(*w, WM_NCACTIVATE, TRUE, 0);
    if (!W(newHandle))
        return;
    Send(*w, WM_ACTIVATE, how,
         MAKELPARAM(static_cast<WORD>(oldHandle.value), IsIconic(newHandle) ? 1 : 0));
    // The window may have placed the focus itself or activated another one while handling
    // WM_ACTIVATE; the default focus must not override that. A minimised window gets none.
    if (W(newHandle) && s.active == newHandle && !InSubtree(s.focus, *w))
        SetFocus(IsIconic(newHandle) ? HWND() : newHandle);
}

void OnWindowHidden(Window& w) {
    State& s = S();
    if (InSubtree(s.capture, w))
        s.capture = HWND();
    // For a child window the focus moves up to the parent; hiding a top-level window leaves it
    // alone here.
    if (InSubtree(s.focus, w) && (w.style & WS_CHILD))
        SetFocus(w.parent->handle);
}

void OnWindowDestroyed(Window& w) {
    State& s = S();
    if (InSubtree(s.capture, w))
        s.capture = HWND();
    if (s.lastClick.hwnd && InSubtree(s.lastClick.hwnd, w))
        s.lastClick.button = -1;
    if (IsTopLevel(w) && s.active == w.handle)
        ActivateWindow(NextToActivate(w), WA_ACTIVE);
    if (InSubtree(s.focus, w)) {
        // A parent that is itself being destroyed can't take the focus, so it is cleared instead.
        if ((w.style & WS_CHILD) && !w.parent->destroying)
            SetFocus(w.parent->handle);
        else
            SetFocus(HWND());
    }
    // ActivateWindow can return without changing `active`; the dying window must not remain there.
    if (s.active == w.handle)
        s.active = HWND();
}

}  // namespace win16::user

using namespace win16::user;

HWND SetCapture(HWND hwnd) {
    HWND old = S().capture;
    // An invalid handle leaves the capture unchanged; ReleaseCapture clears it.
    if (IsWindow(hwnd))
        S().capture = hwnd;
    return old;
}

void ReleaseCapture() {
    S().capture = HWND();
}

HWND GetCapture() {
    // A handle whose window is gone is reported as null.
    return W(S().capture) ? S().capture : HWND();
}

void GetCursorPos(LPPOINT point) {
    if (point)
        *point = S().cursor;
}

void SetCursorPos(int x, int y) {
    int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    RawInput r;
    r.kind = RawInput::Kind::MouseMove;
    // Clamped to the screen: on one 640 wide, x = 700 becomes 639.
    r.pt = POINT{static_cast<std::int16_t>(std::clamp(x, 0, cx - 1)),
                 static_cast<std::int16_t>(std::clamp(y, 0, cy - 1))};
    // Queued like a real move, so the program gets a mouse message, while GetCursorPos shows the
    // new position at once.
    QueueInput(r);
    win16::display::Current().movePointer(r.pt);
}

WORD GetDoubleClickTime() {
    return S().doubleClickTime;
}

void SetDoubleClickTime(WORD milliseconds) {
    // Zero restores the default.
    S().doubleClickTime = milliseconds ? milliseconds : 500;
}

HWND SetFocus(HWND hwnd) {
    State& s = S();
    HWND old = W(s.focus) ? s.focus : HWND();
    Window* w = W(hwnd);
    // Refusal returns null and changes nothing. A null `hwnd` passes, since it clears the focus.
    if (hwnd && (!w || w == S().desktop || (w->style & WS_DISABLED) || w->destroying))
        return HWND();
    if (old == hwnd)
        return old;
    if (w) {
        Window* top = TopLevelOf(w);
        // Activation comes first and may itself give `hwnd` the focus; then the messages have been
        // sent and must not be repeated.
        if (top && top->handle != s.active) {
            ActivateWindow(top, WA_ACTIVE);
            if (!W(hwnd))
                return HWND();
            if (s.focus == hwnd)
                return old;
        }
    }
    // Read again because activation may have moved the focus.
    old = W(s.focus) ? s.focus : HWND();
    if (old)
        Send(*W(old), WM_KILLFOCUS, hwnd.value, 0);
    if (hwnd && !W(hwnd))
        return HWND();
    // Set between the two messages, so GetFocus names the old window during WM_KILLFOCUS and the
    // new one during WM_SETFOCUS.
    s.focus = hwnd;
    if (w)
        Send(*w, WM_SETFOCUS, old.value, 0);
    return old;
}

HWND GetFocus() {
    return W(S().focus) ? S().focus : HWND();
}

HWND SetActiveWindow(HWND hwnd) {
    HWND old = GetActiveWindow();
    Window* w = W(hwnd);
    if (!w)
        return old;
    // A child handle activates the top-level window it belongs to, unless that is disabled.
    Window* top = TopLevelOf(w);
    if (top && !(top->style & WS_DISABLED))
        ActivateWindow(top, WA_ACTIVE);
    return old;
}

HWND GetActiveWindow() {
    return W(S().active) ? S().active : HWND();
}

int GetKeyState(int virtualKey) {
    BYTE k = S().keys[static_cast<std::size_t>(virtualKey & 0xFF)];
    // A key that is down gives a negative number: down and toggled is 0xFF81, or -127.
    return static_cast<std::int16_t>(((k & kDown) ? 0xFF80 : 0) | (k & kToggled));
}

int GetAsyncKeyState(int virtualKey) {
    BYTE k = S().asyncKeys[static_cast<std::size_t>(virtualKey & 0xFF)];
    return static_cast<std::int16_t>((k & kDown) ? 0x8000 : 0);
}

void GetKeyboardState(BYTE* states) {
    if (states)
        std::copy(S().keys.begin(), S().keys.end(), states);
}

void SetKeyboardState(const BYTE* states) {
    // Reads 256 bytes and replaces only the state behind GetKeyState; `asyncKeys` is untouched.
    if (states)
        std::copy(states, states + 256, S().keys.begin());
}

HOOKPROC SetWindowsHook(int kind, HOOKPROC proc) {
    if (kind != WH_KEYBOARD || !proc)
        return nullptr;
    auto& hooks = S().keyboardHooks;
    // The caller gets the hook that was first until now, which it can later hand to DefHookProc.
    HOOKPROC next = hooks.empty() ? nullptr : hooks.front();
    hooks.insert(hooks.begin(), proc);
    return next;
}

BOOL UnhookWindowsHook(int kind, HOOKPROC proc) {
    if (kind != WH_KEYBOARD)
        return FALSE;
    auto& hooks = S().keyboardHooks;
    // A procedure installed twice loses only its newest entry.
    auto it = std::find(hooks.begin(), hooks.end(), proc);
    if (it == hooks.end())
        return FALSE;
    hooks.erase(it);
    return TRUE;
}

// Passes the call to the hook after the one that is running; `next` is what SetWindowsHook
// returned to it and, when no hook is running, names where to start.
LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, HOOKPROC* next) {
    State& s = S();
    std::size_t index;
    if (!s.hookCallStack.empty()) {
        // A running hook at index 0 passes on to index 1; after the last one CallHookAt answers 0.
        index = s.hookCallStack.back() + 1;
    } else {
        if (!next || !*next)
            return 0;
        auto it = std::find(s.keyboardHooks.begin(), s.keyboardHooks.end(), *next);
        if (it == s.keyboardHooks.end())
            return 0;
        index = static_cast<std::size_t>(it - s.keyboardHooks.begin());
    }
    return CallHookAt(index, code, wParam, lParam);
}
