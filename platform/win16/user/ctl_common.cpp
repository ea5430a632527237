// What the standard controls share, and their registration at start-up.
#include "user/ctl_common.h"

#include <strings.h>

#include <algorithm>

namespace win16::user {

// Registers the standard control classes while static objects are initialised, and does the work
// their window procedures have in common. A procedure can offer a message to HandleCommonMessage
// and goes on with its own handling when that returns false. The font and redraw flag live in the
// caller's ControlBase, which is passed in by reference and not kept here. Notifications and
// colour requests go out through SendMessage, so the receiver's handler has finished by the time
// these helpers return.
LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);

namespace {

// A background below zero leaves the class without a brush of its own. Otherwise the brush is a
// system colour index plus one, the Windows convention that keeps index 0 distinct from no brush.
void Register(LPCSTR name, WNDPROC proc, WORD style, int extra, int background) {
    WNDCLASS wc;
    wc.style = static_cast<WORD>(style | CS_GLOBALCLASS);
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = extra;
    wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
    if (background >= 0)
        wc.hbrBackground = HBRUSH(static_cast<DWORD>(background + 1));
    wc.lpszClassName = name;
    RegisterClass(&wc);
}

// The control classes belong to every program, as in Windows; being global, they survive the
// desktop's reset between tests.
const bool registered = [] {
    // The list of a combo box asks for 2 extra bytes because NotifyTarget reads its combo box's
    // handle from window word 0.
    Register("Button", ButtonProc, CS_DBLCLKS | CS_PARENTDC, 0, -1);
    Register("Static", StaticProc, CS_PARENTDC, 0, -1);
    Register("Edit", EditProc, CS_DBLCLKS, 0, -1);
    Register("ListBox", ListBoxProc, CS_DBLCLKS, 0, -1);
    Register("ComboBox", ComboBoxProc, CS_DBLCLKS, 0, -1);
    Register("ComboLBox", ComboListProc, CS_DBLCLKS | CS_SAVEBITS, 2, -1);
    Register("#32770", DefDlgProc, CS_SAVEBITS, DLGWINDOWEXTRA, COLOR_WINDOW);
    return true;
}();

}  // namespace

bool HandleCommonMessage(HWND hwnd, ControlBase& base, UINT message, WPARAM wParam, LPARAM lParam,
                         LRESULT& result) {
    // The result is cleared first, so a message without an answer of its own returns 0.
    result = 0;
    switch (message) {
        case WM_SETFONT:
            base.font = HFONT(static_cast<DWORD>(wParam));
            if (lParam)
                Refresh(hwnd, base);
            return true;
        case WM_GETFONT:
            result = static_cast<LRESULT>(base.font.value);
            return true;
        case WM_SETREDRAW:
            base.redraw = wParam != 0;
            // Changes made while redraw was off were never invalidated, so turning it on repaints
            // the whole control.
            if (base.redraw)
                InvalidateRect(hwnd, nullptr, TRUE);
            return true;
        case WM_ENABLE:
            Refresh(hwnd, base);
            return true;
        default:
            return false;
    }
}

void Refresh(HWND hwnd, const ControlBase& base) {
    if (base.redraw)
        InvalidateRect(hwnd, nullptr, TRUE);
}

// A combo box's dropped list is a pop-up; it tells the combo box (kept in its first word).
HWND NotifyTarget(HWND control) {
    char name[16] = {};
    GetClassName(control, name, sizeof name);
    if (strcasecmp(name, "ComboLBox") == 0)
        return HWND(static_cast<DWORD>(GetWindowWord(control, 0)));
    return GetParent(control);
}

void NotifyParent(HWND control, WORD code) {
    HWND parent = NotifyTarget(control);
    if (!parent)
        return;
    // The handler runs before this returns, so the control's state must already be consistent when
    // a notification is sent.
    SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(control)),
                MAKELPARAM(static_cast<WORD>(control.value), code));
}

HBRUSH ControlColors(HWND control, HDC dc, WORD kind) {
    // The defaults go in before the parent is asked, so a parent that answers can replace them and
    // one that returns 0 leaves them standing.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    HWND parent = GetParent(control);
    if (parent) {
        LRESULT r = SendMessage(parent, WM_CTLCOLOR, dc.value,
                                MAKELPARAM(static_cast<WORD>(control.value), kind));
        if (r)
            return HBRUSH(static_cast<DWORD>(r));
    }
    return SysColorBrush(COLOR_WINDOW);
}

HGDIOBJ SelectControlFont(HDC dc, HFONT font) {
    return SelectObject(dc, font ? HGDIOBJ(font) : GetStockObject(SYSTEM_FONT));
}

SIZE FontCellSize(HFONT font) {
    HDC dc = GetDC(HWND());
    HGDIOBJ old = SelectControlFont(dc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // The DC gets its former font back before release, so the control's font is not left selected
    // in it.
    SelectObject(dc, old);
    ReleaseDC(HWND(), dc);
    return SIZE{static_cast<std::int16_t>(tm.tmAveCharWidth),
                static_cast<std::int16_t>(tm.tmHeight)};
}

std::string WindowTextOf(HWND hwnd) {
    int n = GetWindowTextLength(hwnd);
    // One extra byte makes room for the terminating NUL; the resize below cuts the string to the
    // count really copied.
    std::string s(static_cast<std::size_t>(n) + 1, '\0');
    int got = GetWindowText(hwnd, s.data(), n + 1);
    s.resize(static_cast<std::size_t>(std::max(0, got)));
    return s;
}

// The result is not held in range: SB_LINEUP at top 0 gives -1. The caller must clamp it.
std::optional<int> ScrolledTop(WPARAM code, int top, int page, int pos, int last) {
    switch (code) {
        case SB_LINEUP:
            return top - 1;
        case SB_LINEDOWN:
            return top + 1;
        case SB_PAGEUP:
            return top - page;
        case SB_PAGEDOWN:
            return top + page;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            return pos;
        case SB_TOP:
            return 0;
        case SB_BOTTOM:
            return last;
        default:
            return std::nullopt;
    }
}

int TextWidth(HDC dc, std::string_view text) {
    if (text.empty())
        return 0;
    return LOWORD(GetTextExtent(dc, text.data(), static_cast<int>(text.size())));
}

}  // namespace win16::user
