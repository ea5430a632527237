// The "SCROLLBAR" class: a horizontal or vertical bar of its own (SBS_VERT), driven by the mouse
// like a window's scroll bars and by the arrow, page and Home/End keys when it has the focus.
#include "user/ctl_common.h"

namespace win16::user {

// Runs a scroll bar that is a window of its own, leaving drawing and mouse presses to the two
// functions declared here and turning keys into scroll messages for the parent. ScrollBarCtlProc
// handles the window messages, and Tell sends the requests. A key does not move the bar: the
// parent gets the code with the current position and has to set a new one itself. Range and
// position start out in the window's vscroll state, for a horizontal bar as well.
void DrawScrollBarControl(Window& w);
void ScrollBarButtonDown(Window& w, int bar, POINT screen);

namespace {

// The style picks the message, while the codes are shared: SB_LINEUP has the same value as
// SB_LINELEFT. The handle in the high word of lParam tells the parent which bar is speaking.
void Tell(HWND h, WPARAM code) {
    HWND parent = GetParent(h);
    bool vertical = (GetWindowLong(h, GWL_STYLE) & SBS_VERT) != 0;
    SendMessage(parent, vertical ? WM_VSCROLL : WM_HSCROLL, code,
                MAKELPARAM(static_cast<WORD>(GetScrollPos(h, SB_CTL)), static_cast<WORD>(h.value)));
}

}  // namespace

LRESULT ScrollBarCtlProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = W(h);
    if (!w)
        return 0;
    switch (message) {
        case WM_CREATE:
            // A new bar's range is 0 to 0, as in Windows.
            w->vscroll = ScrollBarState{0, 0, 0};
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // The empty pair marks the window as painted; without it WM_PAINT would keep coming.
            // The drawing follows outside it and takes only the window.
            BeginPaint(h, &ps);
            EndPaint(h, &ps);
            DrawScrollBarControl(*w);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_LBUTTONDOWN:
        // The second press of a quick pair arrives as a double click, and must scroll like any
        // other press.
        case WM_LBUTTONDBLCLK: {
            POINT p = UnpackPoint(lParam);
            ClientToScreen(h, &p);
            ScrollBarButtonDown(*w, SB_CTL, p);
            return 0;
        }
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS;
        case WM_KEYDOWN: {
            switch (wParam) {
                case VK_UP:
                case VK_LEFT:
                    Tell(h, SB_LINEUP);
                    break;
                case VK_DOWN:
                case VK_RIGHT:
                    Tell(h, SB_LINEDOWN);
                    break;
                case VK_PRIOR:
                    Tell(h, SB_PAGEUP);
                    break;
                case VK_NEXT:
                    Tell(h, SB_PAGEDOWN);
                    break;
                case VK_HOME:
                    Tell(h, SB_TOP);
                    break;
                case VK_END:
                    Tell(h, SB_BOTTOM);
                    break;
                default:
                    return 0;
            }
            return 0;
        }
        case WM_KEYUP:
            // Closes the series that the key presses began; holding a key sends many requests but
            // one SB_ENDSCROLL.
            if (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_LEFT || wParam == VK_RIGHT ||
                wParam == VK_PRIOR || wParam == VK_NEXT || wParam == VK_HOME || wParam == VK_END)
                Tell(h, SB_ENDSCROLL);
            return 0;
        case WM_ENABLE:
            InvalidateRect(h, nullptr, FALSE);
            return 0;
        default:
            return DefWindowProc(h, message, wParam, lParam);
    }
}

}  // namespace win16::user
