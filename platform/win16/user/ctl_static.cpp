// The "STATIC" class: text (left, centred, right, or one line without wrapping), system icons,
// and filled or framed rectangles in the window frame, shadow and background colours.
#include "user/ctl_common.h"

#include <cstdlib>

namespace win16::user {

namespace {

// Paints text, an icon or a plain rectangle, as the low bits of the window style say, and takes no
// input. StaticProc keeps one Static per window from WM_NCCREATE to WM_NCDESTROY and lets
// HandleCommonMessage try each message before its own cases. Paint reads the window text afresh
// each time; for an icon, that text is the name which IconOf resolves.
struct Static : ControlBase {
    // An icon is loaded once for the text that names it.
    std::string iconText;
    HICON icon;
};

// One store for all static controls, built on first use and looked up by window handle.
ControlStore<Static>& Statics() {
    static ControlStore<Static> store;
    return store;
}

// "#32513" names a standard icon by its IDI_ number; another text, an icon of the module.
HICON IconOf(HWND h, const std::string& text) {
    if (text.size() > 1 && text[0] == '#') {
        unsigned long n = std::strtoul(text.c_str() + 1, nullptr, 10);
        // The five standard icons. Any other number, such as "#7", is looked up in the module
        // under the text as it stands.
        if (n >= 32512 && n <= 32516)
            return LoadIcon(HINSTANCE(), MAKEINTRESOURCE(static_cast<WORD>(n)));
    }
    HINSTANCE module(static_cast<DWORD>(GetWindowWord(h, GWW_HINSTANCE)));
    // A window without a module gets an empty icon, and Paint then draws only the background.
    return module ? LoadIcon(module, text.c_str()) : HICON();
}

void Paint(HWND h, Static& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    HGDIOBJ oldFont = SelectControlFont(dc, s.font);
    RECT r;
    GetClientRect(h, &r);
    DWORD style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
    // The low four bits hold one kind, not separate flags, so they are compared as a number;
    // SS_NOPREFIX lies outside them and is tested on the full style.
    DWORD kind = style & 0x0F;
    std::string text = WindowTextOf(h);
    switch (kind) {
        case SS_BLACKRECT:
            FillSys(dc, r, COLOR_WINDOWFRAME);
            break;
        case SS_GRAYRECT:
            FillSys(dc, r, COLOR_BTNSHADOW);
            break;
        case SS_WHITERECT:
            FillSys(dc, r, COLOR_WINDOW);
            break;
        case SS_BLACKFRAME:
            FrameSys(dc, r, COLOR_WINDOWFRAME);
            break;
        case SS_GRAYFRAME:
            FrameSys(dc, r, COLOR_BTNSHADOW);
            break;
        case SS_WHITEFRAME:
            FrameSys(dc, r, COLOR_WINDOW);
            break;
        case SS_ICON: {
            FillRect(dc, &r, ControlColors(h, dc, CTLCOLOR_STATIC));
            // Loads again when the text has changed, and on each paint for as long as loading has
            // failed.
            if (s.iconText != text || !s.icon) {
                s.iconText = text;
                s.icon = IconOf(h, text);
            }
            if (s.icon)
                DrawIcon(dc, 0, 0, s.icon);
            break;
        }
        default: {
            HBRUSH back = ControlColors(h, dc, CTLCOLOR_STATIC);
            FillRect(dc, &r, back);
            // Comes after ControlColors so that grey replaces whatever text colour was set there.
            if (!IsWindowEnabled(h))
                SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
            SetBkMode(dc, TRANSPARENT);
            // Without DT_NOPREFIX, DrawText takes "&" as a mark to underline the next character
            // and does not show it.
            UINT format = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
            if (kind == SS_CENTER)
                format |= DT_CENTER | DT_WORDBREAK;
            else if (kind == SS_RIGHT)
                format |= DT_RIGHT | DT_WORDBREAK;
            else if (kind == SS_SIMPLE || kind == SS_LEFTNOWORDWRAP)
                format |= DT_LEFT | DT_SINGLELINE;
            else
                format |= DT_LEFT | DT_WORDBREAK;
            format |= DT_EXPANDTABS;
            DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
            break;
        }
    }
    // Puts the old font back while the DC is still valid; EndPaint gives it up.
    SelectObject(dc, oldFont);
    EndPaint(h, &ps);
}

}  // namespace

LRESULT StaticProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE)
        Statics().Make(h);
    Static* s = Statics().Get(h);
    if (!s)
        return DefWindowProc(h, message, wParam, lParam);
    LRESULT result = 0;
    if (HandleCommonMessage(h, *s, message, wParam, lParam, result))
        return result;
    switch (message) {
        case WM_NCDESTROY:
            Statics().Drop(h);
            return DefWindowProc(h, message, wParam, lParam);
        case WM_PAINT:
            Paint(h, *s);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_SETTEXT:
            // The default handling has to store the text first, because Paint fetches it from the
            // window.
            DefWindowProc(h, message, wParam, lParam);
            Refresh(h, *s);
            return TRUE;
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case WM_NCHITTEST:
            // Lets the mouse through to the window beneath, so clicks on a label go to its parent.
            return HTTRANSPARENT;
        default:
            return DefWindowProc(h, message, wParam, lParam);
    }
}

}  // namespace win16::user
