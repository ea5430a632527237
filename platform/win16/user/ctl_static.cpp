// The "STATIC" class: text (left, centred, right, or one line without wrapping), system icons,
// and filled or framed rectangles in the window frame, shadow and background colours.
#include "user/ctl_common.h"

#include <cstdlib>

namespace win16::user {

namespace {

struct Static : ControlBase {};

ControlStore<Static>& Statics() {
    static ControlStore<Static> store;
    return store;
}

// "#32513" or an ordinal text names a system icon.
WORD IconOrdinal(const std::string& text) {
    if (text.size() > 1 && text[0] == '#')
        return static_cast<WORD>(std::strtoul(text.c_str() + 1, nullptr, 10));
    return 0;
}

void Paint(HWND h, Static& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    HGDIOBJ oldFont = SelectControlFont(dc, s.font);
    RECT r;
    GetClientRect(h, &r);
    DWORD style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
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
            DrawSystemIcon(dc, 0, 0, IconOrdinal(text));
            break;
        }
        default: {
            HBRUSH back = ControlColors(h, dc, CTLCOLOR_STATIC);
            FillRect(dc, &r, back);
            if (!IsWindowEnabled(h))
                SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
            SetBkMode(dc, TRANSPARENT);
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
    SelectObject(dc, oldFont);
    EndPaint(h, &ps);
}

void Circle(HDC dc, int x, int y, int size, COLORREF fill) {
    HBRUSH b = CreateSolidBrush(fill);
    HGDIOBJ oldB = SelectObject(dc, b);
    HGDIOBJ oldP = SelectObject(dc, GetStockObject(BLACK_PEN));
    Ellipse(dc, x, y, x + size, y + size);
    SelectObject(dc, oldP);
    SelectObject(dc, oldB);
    DeleteObject(b);
}

// A bold character centred in the icon's cell.
void Glyph(HDC dc, int x, int y, char c, COLORREF color) {
    HFONT f =
        CreateFont(-22, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Times New Roman");
    HGDIOBJ old = SelectObject(dc, f);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color);
    RECT r{I16(x), I16(y), I16(x + 32), I16(y + 30)};
    char s[2] = {c, 0};
    DrawText(dc, s, 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteObject(f);
}

}  // namespace

bool DrawSystemIcon(HDC dc, int x, int y, WORD ordinal) {
    switch (ordinal) {
        case 32513: {  // the hand: a red stop sign
            POINT oct[8];
            const int d[8][2] = {{10, 1},  {22, 1},  {31, 10}, {31, 22},
                                 {22, 31}, {10, 31}, {1, 22},  {1, 10}};
            for (int i = 0; i < 8; ++i)
                oct[i] = POINT{I16(x + d[i][0]), I16(y + d[i][1])};
            HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
            HGDIOBJ oldB = SelectObject(dc, red);
            HGDIOBJ oldP = SelectObject(dc, GetStockObject(BLACK_PEN));
            Polygon(dc, oct, 8);
            SelectObject(dc, oldP);
            SelectObject(dc, oldB);
            DeleteObject(red);
            HPEN white = CreatePen(PS_SOLID, 3, RGB(255, 255, 255));
            oldP = SelectObject(dc, white);
            MoveTo(dc, x + 10, y + 10);
            LineTo(dc, x + 22, y + 22);
            MoveTo(dc, x + 22, y + 10);
            LineTo(dc, x + 10, y + 22);
            SelectObject(dc, oldP);
            DeleteObject(white);
            return true;
        }
        case 32514:  // the question mark in a white balloon
            Circle(dc, x + 1, y + 1, 30, RGB(255, 255, 255));
            Glyph(dc, x, y + 1, '?', RGB(0, 0, 0));
            return true;
        case 32515:  // the exclamation mark in a yellow balloon
            Circle(dc, x + 1, y + 1, 30, RGB(255, 255, 0));
            Glyph(dc, x, y + 1, '!', RGB(0, 0, 0));
            return true;
        case 32516:  // the information "i" in a white balloon
            Circle(dc, x + 1, y + 1, 30, RGB(255, 255, 255));
            Glyph(dc, x, y + 1, 'i', RGB(0, 0, 255));
            return true;
        case 32512: {  // the application: a white window with a blue caption
            RECT r{I16(x + 1), I16(y + 3), I16(x + 31), I16(y + 29)};
            FillRect(dc, &r, HBRUSH(GetStockObject(WHITE_BRUSH)));
            FrameRect(dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
            RECT cap{I16(x + 2), I16(y + 4), I16(x + 30), I16(y + 9)};
            HBRUSH blue = CreateSolidBrush(RGB(0, 0, 128));
            FillRect(dc, &cap, blue);
            DeleteObject(blue);
            return true;
        }
        default:
            return false;
    }
}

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
            DefWindowProc(h, message, wParam, lParam);
            Refresh(h, *s);
            return TRUE;
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case WM_NCHITTEST:
            return HTTRANSPARENT;
        default:
            return DefWindowProc(h, message, wParam, lParam);
    }
}

}  // namespace win16::user
