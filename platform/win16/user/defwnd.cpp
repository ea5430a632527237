// The default window procedure: what every window does with a message it does not handle.
#include "user/state.h"

#include <algorithm>
#include <cstring>

namespace win16::user {

void SysCommand(Window& w, WPARAM command, LPARAM lParam);
void NonClientButtonDown(Window& w, int hit, POINT screen);
void PaintFrame(Window& w);
LRESULT EraseBackground(Window& w, HDC dc);
HCURSOR CursorForHit(int hit);

namespace {

// Alt pressed and released alone (or F10) opens the menu bar, as in Windows.
bool altAlone = false;

// Keyboard commands typed in a child belong to the menu and system menu of its top-level window.
// The window itself stands in when none is found.
Window* MenuOwner(Window& w) {
    Window* top = TopLevelOf(&w);
    return top ? top : &w;
}

LRESULT OnSetCursor(Window& w, WPARAM wParam, LPARAM lParam) {
    // The hit code is the low word of lParam, sign-extended so that negative codes survive: 0xFFFE
    // becomes -2.
    int hit = static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam)));
    // The parent is asked first, and a nonzero answer means it has chosen the cursor, so the child
    // leaves it alone.
    if ((w.style & WS_CHILD) && w.parent) {
        if (SendMessage(w.parent->handle, WM_SETCURSOR, wParam, lParam))
            return TRUE;
    }
    if (hit == HTCLIENT) {
        if (w.cls->cursor) {
            SetCursor(w.cls->cursor);
            return TRUE;
        }
        // Without a class cursor nothing is changed, which leaves the program free to set its own.
        return FALSE;
    }
    SetCursor(CursorForHit(hit));
    return FALSE;
}

}  // namespace

void ResetDefaultProcState() {
    altAlone = false;
}

// Cancels a pending lone Alt, so that the coming key release does not open the menu bar.
void ForgetLoneAlt() {
    altAlone = false;
}

}  // namespace win16::user

using namespace win16::user;

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = W(hwnd);
    if (!w)
        return 0;
    switch (message) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
            // A null name leaves the window's text as it is.
            if (cs && cs->lpszName)
                w->text = cs->lpszName;
            return TRUE;
        }
        case WM_NCCALCSIZE: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!r)
                return 0;
            FrameLayout f = LayoutFrame(*w);
            // The client rectangle is relative to the window's corner, and r is overwritten field
            // by field, so the sums need a copy. With outer.left 100 and a client from 4 to 196,
            // the result is 104 to 296; reading r->left again for the right edge would give 300.
            RECT outer = *r;
            r->left = static_cast<std::int16_t>(outer.left + f.client.left);
            r->top = static_cast<std::int16_t>(outer.top + f.client.top);
            r->right = static_cast<std::int16_t>(outer.left + f.client.right);
            r->bottom = static_cast<std::int16_t>(outer.top + f.client.bottom);
            return 0;
        }
        case WM_NCHITTEST:
            return FrameHitTest(*w, UnpackPoint(lParam));
        case WM_NCPAINT:
            PaintFrame(*w);
            return 0;
        case WM_NCACTIVATE:
            w->frameActive = wParam != 0;
            // The frame is only marked here, not painted. Returning TRUE lets the change of
            // activation go on.
            w->frameDirty = true;
            return TRUE;
        case WM_SETTEXT: {
            auto* text = reinterpret_cast<LPCSTR>(lParam);
            w->text = text ? text : "";
            // WS_CAPTION is made of two bits that also occur alone as border styles, so the test
            // compares the whole value. Without a caption or an icon title, the text does not show
            // in the frame.
            if ((w->style & WS_CAPTION) == WS_CAPTION || (w->style & WS_MINIMIZE))
                w->frameDirty = true;
            return TRUE;
        }
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<LPSTR>(lParam);
            // A zero size must leave here, because wParam - 1 below would wrap to a huge number.
            if (!buffer || wParam == 0)
                return 0;
            // wParam counts the terminating 0. With a size of 5 and the text "Window", four
            // characters are copied, "Wind", and 4 is returned.
            std::size_t n = std::min<std::size_t>(wParam - 1, w->text.size());
            std::memcpy(buffer, w->text.data(), n);
            buffer[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->text.size());
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // The empty pair validates the update region; without it WM_PAINT would keep coming
            // back.
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            return EraseBackground(*w, HDC(static_cast<DWORD>(wParam)));
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_QUERYENDSESSION:
        case WM_QUERYOPEN:
            return TRUE;
        case WM_SETCURSOR:
            return OnSetCursor(*w, wParam, lParam);
        case WM_MOUSEACTIVATE:
            // Any nonzero answer from the parent is passed on, so a parent can refuse activation
            // on behalf of its children.
            if ((w->style & WS_CHILD) && w->parent) {
                if (LRESULT r = SendMessage(w->parent->handle, WM_MOUSEACTIVATE, wParam, lParam))
                    return r;
            }
            return MA_ACTIVATE;
        case WM_ACTIVATE:
            // The high word of lParam is nonzero for a minimized window, which is not given the
            // focus.
            if (LOWORD(static_cast<DWORD>(wParam)) != WA_INACTIVE &&
                !HIWORD(static_cast<DWORD>(lParam)))
                SetFocus(hwnd);
            return 0;
        case WM_CANCELMODE:
            if (GetCapture() == hwnd)
                ReleaseCapture();
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits of a system command are used by the system itself, so they are
            // masked off before commands are compared.
            SysCommand(*w, wParam & 0xFFF0, lParam);
            return 0;
        case WM_NCLBUTTONDOWN:
            NonClientButtonDown(*w, static_cast<int>(wParam), UnpackPoint(lParam));
            return 0;
        case WM_NCLBUTTONDBLCLK:
            // A double click on the caption toggles: a maximized or minimized window is restored,
            // any other is maximized. On the system menu box it closes the window unless the class
            // forbids it.
            if (wParam == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
                SendMessage(hwnd, WM_SYSCOMMAND,
                            w->zoomed || (w->style & WS_MINIMIZE) ? SC_RESTORE : SC_MAXIMIZE,
                            lParam);
            else if (wParam == HTSYSMENU && !(w->cls->style & CS_NOCLOSE))
                SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
            return 0;
        case WM_KEYDOWN:
            altAlone = false;
            return 0;
        case WM_SYSKEYDOWN:
            if (wParam == VK_MENU || wParam == VK_F10) {
                // Bit 30 is set when the key was already down, so auto-repeat does not arm the
                // flag again after something has cleared it.
                if (!(static_cast<DWORD>(lParam) & (1u << 30)))
                    altAlone = true;
                return 0;
            }
            // Another key pressed with Alt means that Alt was not alone.
            altAlone = false;
            // Bit 29 is set while Alt is held, so F4 closes only as Alt+F4.
            if (wParam == VK_F4 && (static_cast<DWORD>(lParam) & (1u << 29))) {
                Window* top = MenuOwner(*w);
                if (!(top->cls->style & CS_NOCLOSE))
                    SendMessage(top->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            if ((wParam == VK_MENU || wParam == VK_F10) && altAlone) {
                // Cleared before the send, so that messages handled during the menu command start
                // without a pending Alt.
                altAlone = false;
                SendMessage(MenuOwner(*w)->handle, WM_SYSCOMMAND, SC_KEYMENU, 0);
            }
            return 0;
        case WM_SYSCHAR:
            altAlone = false;
            // Alt with a letter passes the character in lParam, so the menu can open at that
            // letter; the lone Alt above passes 0.
            if (static_cast<DWORD>(lParam) & (1u << 29))
                SendMessage(MenuOwner(*w)->handle, WM_SYSCOMMAND, SC_KEYMENU,
                            static_cast<LPARAM>(wParam & 0xFF));
            return 0;
        case WM_CTLCOLOR: {
            HDC dc = HDC(static_cast<DWORD>(wParam));
            if (HIWORD(static_cast<DWORD>(lParam)) == CTLCOLOR_SCROLLBAR) {
                SetBkColor(dc, RGB(255, 255, 255));
                SetTextColor(dc, RGB(0, 0, 0));
                // Unrealizing makes GDI set the brush's origin afresh when it is next selected,
                // which keeps a patterned scroll bar aligned.
                UnrealizeObject(SysColorBrush(COLOR_SCROLLBAR));
                return static_cast<LRESULT>(SysColorBrush(COLOR_SCROLLBAR).value);
            }
            SetBkColor(dc, GetSysColor(COLOR_WINDOW));
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            return static_cast<LRESULT>(SysColorBrush(COLOR_WINDOW).value);
        }
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
            // -1 tells the list box to carry out its own default action for the key.
            return -1;
        default:
            return 0;
    }
}
