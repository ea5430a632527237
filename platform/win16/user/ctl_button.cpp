// The "BUTTON" class: push and default push buttons, check boxes (two- and three-state, plain or
// automatic), radio buttons (plain or automatic), group boxes and owner-drawn buttons.
#include "user/ctl_common.h"

namespace win16::user {

namespace {

// Each button's state is made at WM_NCCREATE and dropped at WM_NCDESTROY, and ButtonProc looks it
// up by window for the messages in between. Mouse, space bar and focus messages change that state
// through SetHighlight, and a press that is completed ends in Clicked, which updates the automatic
// kinds before it tells the parent. Check marks change through SetCheck alone, whether the cause
// is a click, a key or BM_SETCHECK. Paint chooses a drawing routine by the low four style bits,
// which are read from the window each time, so a new style needs no copy in the state.
constexpr WORD kHighlight = 0x0004;
// BM_GETSTATE ORs these two bits onto the check value, which is at most 2 and so stays clear of
// them. A checked button that is pressed and has the focus answers 1 | 4 | 8 = 13.
constexpr WORD kFocus = 0x0008;
constexpr int kBoxSize = 12;

struct Button : ControlBase {
    WORD check = 0;
    bool highlight = false;
    bool focus = false;
    bool tracking = false;  // the mouse was pressed on it and is captured
    bool spaceDown = false;
    // Why the next paint happens, handed to the parent of an owner-drawn button as itemAction.
    // Paint sets it back to ODA_DRAWENTIRE, so a repaint with no recorded cause asks for the whole
    // button.
    UINT lastAction = ODA_DRAWENTIRE;
};

ControlStore<Button>& Buttons() {
    static ControlStore<Button> store;
    return store;
}

DWORD Kind(HWND h) {
    return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & 0x0F;
}

bool IsPush(DWORD kind) {
    return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON || kind == BS_USERBUTTON;
}
bool IsCheck(DWORD kind) {
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE ||
           kind == BS_AUTO3STATE;
}
bool IsRadio(DWORD kind) {
    return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

// The text's rectangle when drawn in r with the given alignment, for the focus rectangle.
RECT TextBox(HDC dc, const RECT& r, const std::string& text, UINT align) {
    RECT calc{0, 0, 0, 0};
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &calc, DT_CALCRECT | DT_SINGLELINE);
    int w = calc.right - calc.left, h = calc.bottom - calc.top;
    // Centred in a rectangle from 0 to 100, text 40 wide starts at 30; the returned box then runs
    // from 29 to 71, with one spare pixel at each side so the focus rectangle does not touch the
    // letters.
    int left = align == DT_CENTER  ? (r.left + r.right - w) / 2
               : align == DT_RIGHT ? r.right - w
                                   : r.left;
    int top = (r.top + r.bottom - h) / 2;
    return RECT{I16(left - 1), I16(top), I16(left + w + 1), I16(top + h)};
}

void DrawText1(HDC dc, RECT r, const std::string& text, UINT align, bool enabled, int color) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(enabled ? color : COLOR_GRAYTEXT));
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r,
             align | DT_SINGLELINE | DT_VCENTER);
}

// x1 is exclusive, as in FillRect: x0 = 1 and x1 = 49 paint pixels 1 to 48.
void HLine(HDC dc, int x0, int x1, int y, HBRUSH b) {
    RECT r{I16(x0), I16(y), I16(x1), I16(y + 1)};
    FillRect(dc, &r, b);
}
void VLine(HDC dc, int x, int y0, int y1, HBRUSH b) {
    RECT r{I16(x), I16(y0), I16(x + 1), I16(y1)};
    FillRect(dc, &r, b);
}

void PaintPush(HWND h, HDC dc, const Button& b, bool isDefault) {
    RECT r;
    GetClientRect(h, &r);
    HBRUSH black = SysColorBrush(COLOR_WINDOWFRAME);
    HBRUSH light = HBRUSH(GetStockObject(WHITE_BRUSH));
    HBRUSH shadow = SysColorBrush(COLOR_BTNSHADOW);
    // The parent's background shows at the rounded corners.
    FillRect(dc, &r, ControlColors(h, dc, CTLCOLOR_BTN));
    // A black outline without its corner pixels; the default button's is two pixels thick.
    int thick = isDefault ? 2 : 1;
    // Both the horizontal and vertical lines start one pixel in and stop one pixel short, which
    // leaves the four corner pixels in the parent's background. The second pass for a default
    // button moves inward but keeps the same length.
    for (int i = 0; i < thick; ++i) {
        HLine(dc, r.left + 1, r.right - 1, r.top + i, black);
        HLine(dc, r.left + 1, r.right - 1, r.bottom - 1 - i, black);
        VLine(dc, r.left + i, r.top + 1, r.bottom - 1, black);
        VLine(dc, r.right - 1 - i, r.top + 1, r.bottom - 1, black);
    }
    RECT face{I16(r.left + thick), I16(r.top + thick), I16(r.right - thick), I16(r.bottom - thick)};
    FillSys(dc, face, COLOR_BTNFACE);
    // A pressed face has only a thin shadow at the top and left. A raised one has a white top and
    // left edge and a shadow two pixels thick at the bottom and right.
    if (b.highlight) {
        HLine(dc, face.left, face.right, face.top, shadow);
        VLine(dc, face.left, face.top, face.bottom, shadow);
    } else {
        HLine(dc, face.left, face.right - 1, face.top, light);
        VLine(dc, face.left, face.top, face.bottom - 1, light);
        // The second shadow line starts one pixel further in than the first, so the two meet the
        // white edges on a slant and do not paint over their ends.
        for (int i = 0; i < 2; ++i) {
            HLine(dc, face.left + i, face.right, face.bottom - 1 - i, shadow);
            VLine(dc, face.right - 1 - i, face.top + i, face.bottom, shadow);
        }
    }
    RECT text = face;
    // The label moves with the face when pressed; the focus rectangle is worked out from the same
    // shifted rectangle and so follows it.
    if (b.highlight)
        OffsetRect(&text, 1, 1);
    std::string s = WindowTextOf(h);
    DrawText1(dc, text, s, DT_CENTER, IsWindowEnabled(h), COLOR_BTNTEXT);
    if (b.focus && !s.empty()) {
        RECT fr = TextBox(dc, text, s, DT_CENTER);
        DrawFocusRect(dc, &fr);
    }
}

void PaintBox(HWND h, HDC dc, const Button& b, DWORD kind, bool leftText) {
    RECT r;
    GetClientRect(h, &r);
    HBRUSH back = ControlColors(h, dc, CTLCOLOR_BTN);
    FillRect(dc, &r, back);
    // The box is centred on the height: in a control 24 high, it starts at (24 - 12) / 2 = 6.
    int top = (r.top + r.bottom - kBoxSize) / 2;
    int left = leftText ? r.right - kBoxSize : r.left;
    RECT box{I16(left), I16(top), I16(left + kBoxSize), I16(top + kBoxSize)};
    // The caller's pen and brush are kept here and put back after the box is drawn. The black
    // brush selected for a radio button's dot needs no saving of its own, because restoring
    // oldBrush replaces it too.
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    if (IsRadio(kind)) {
        Ellipse(dc, box.left, box.top, box.right, box.bottom);
        if (b.highlight)
            Ellipse(dc, box.left + 1, box.top + 1, box.right - 1, box.bottom - 1);
        if (b.check) {
            SelectObject(dc, GetStockObject(BLACK_BRUSH));
            Ellipse(dc, box.left + 3, box.top + 3, box.right - 3, box.bottom - 3);
        }
    } else {
        Rectangle(dc, box.left, box.top, box.right, box.bottom);
        // A pressed box gets a second outline just inside the first, which makes the border look
        // two pixels thick.
        if (b.highlight) {
            RECT in = box;
            InflateRect(&in, -1, -1);
            FrameRect(dc, &in, HBRUSH(GetStockObject(BLACK_BRUSH)));
        }
        // LineTo leaves out its end point, so both strokes aim one pixel past the box. For a box
        // from 0 to 12 the first covers 0,0 to 11,11 and the second 11,0 to 0,11.
        if (b.check == 1) {
            MoveTo(dc, box.left, box.top);
            LineTo(dc, box.right, box.bottom);
            MoveTo(dc, box.right - 1, box.top);
            LineTo(dc, box.left - 1, box.bottom);
        } else if (b.check == 2) {
            RECT in = box;
            InflateRect(&in, -1, -1);
            FillRect(dc, &in, HBRUSH(GetStockObject(GRAY_BRUSH)));
        }
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    RECT text = r;
    if (leftText)
        text.right = I16(box.left - 4);
    else
        text.left = I16(box.right + 4);
    std::string s = WindowTextOf(h);
    DrawText1(dc, text, s, DT_LEFT, IsWindowEnabled(h), COLOR_WINDOWTEXT);
    if (b.focus && !s.empty()) {
        RECT fr = TextBox(dc, text, s, leftText ? DT_RIGHT : DT_LEFT);
        DrawFocusRect(dc, &fr);
    }
}

void PaintGroup(HWND h, HDC dc) {
    RECT r;
    GetClientRect(h, &r);
    HBRUSH back = ControlColors(h, dc, CTLCOLOR_BTN);
    std::string s = WindowTextOf(h);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // The frame's top line runs through the middle of the title's line: with text 16 high it lies
    // at 8.
    int mid = r.top + tm.tmHeight / 2;
    RECT frame{r.left, I16(mid), r.right, r.bottom};
    FrameRect(dc, &frame, SysColorBrush(COLOR_WINDOWFRAME));
    // The frame is drawn first, and the strip behind the title is then filled with the background
    // to break the line. Filling before framing would leave the line running through the text.
    if (!s.empty()) {
        RECT text{I16(r.left + 8), r.top, r.right, I16(r.top + tm.tmHeight)};
        RECT box = TextBox(dc, text, s, DT_LEFT);
        box.left = I16(box.left - 1);
        box.right = I16(box.right + 1);
        FillRect(dc, &box, back);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(IsWindowEnabled(h) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        DrawText(dc, s.c_str(), static_cast<int>(s.size()), &text, DT_LEFT | DT_SINGLELINE);
    }
}

// Leaves the drawing to the parent. SendMessage returns only after the parent has handled
// WM_DRAWITEM, so the structure can live on the stack and the device context is still open while
// the parent uses it.
void PaintOwner(HWND h, HDC dc, const Button& b) {
    DRAWITEMSTRUCT di;
    di.CtlType = ODT_BUTTON;
    di.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
    di.itemAction = b.lastAction;
    di.itemState = (b.highlight ? ODS_SELECTED : 0) | (b.focus ? ODS_FOCUS : 0) |
                   (IsWindowEnabled(h) ? 0 : ODS_DISABLED);
    di.hwndItem = h;
    di.hDC = dc;
    GetClientRect(h, &di.rcItem);
    SendMessage(GetParent(h), WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
}

// Runs between BeginPaint and EndPaint, which also validates the window so that WM_PAINT does not
// keep coming. A kind that no other branch claims is drawn as a push button.
void Paint(HWND h, Button& b) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    HGDIOBJ oldFont = SelectControlFont(dc, b.font);
    DWORD style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
    DWORD kind = style & 0x0F;
    if (kind == BS_OWNERDRAW)
        PaintOwner(h, dc, b);
    else if (kind == BS_GROUPBOX)
        PaintGroup(h, dc);
    else if (IsCheck(kind) || IsRadio(kind))
        PaintBox(h, dc, b, kind, (style & BS_LEFTTEXT) != 0);
    else
        PaintPush(h, dc, b, kind == BS_DEFPUSHBUTTON);
    b.lastAction = ODA_DRAWENTIRE;
    SelectObject(dc, oldFont);
    EndPaint(h, &ps);
}

// Does nothing when the state is already right, so mouse moves within the button cause no
// repainting. UpdateWindow has the pending paint done at once, which lets a short press be seen
// before the click is handled.
void SetHighlight(HWND h, Button& b, bool on) {
    if (b.highlight == on)
        return;
    b.highlight = on;
    b.lastAction = ODA_SELECT;
    Refresh(h, b);
    UpdateWindow(h);
}

void SetCheck(HWND h, Button& b, WORD check) {
    DWORD kind = Kind(h);
    if (!IsCheck(kind) && !IsRadio(kind))
        return;
    // Values are capped to what the kind can show: 2 stays 2 for a three-state box but becomes 1
    // for a plain check box or radio button.
    WORD limit = (kind == BS_3STATE || kind == BS_AUTO3STATE) ? 2 : 1;
    check = std::min(check, limit);
    if (IsRadio(kind)) {
        // A checked radio button is the tab stop of its group.
        DWORD style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
        // This happens before the comparison below, so setting a radio button to the value it
        // already has still brings its tab stop into line.
        style = check ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
        SetWindowLong(h, GWL_STYLE, static_cast<LONG>(style));
    }
    if (b.check != check) {
        b.check = check;
        Refresh(h, b);
    }
}

// The siblings of h's group: from the last sibling at or before h with WS_GROUP up to the next
// one with WS_GROUP.
std::vector<HWND> GroupOf(HWND h) {
    HWND parent = GetParent(h);
    std::vector<HWND> all;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        all.push_back(c);
    std::size_t at = 0;
    while (at < all.size() && all[at] != h)
        ++at;
    // A window not found among its parent's children forms a group by itself.
    if (at == all.size())
        return {h};
    // With siblings A (WS_GROUP), B, C and D (WS_GROUP), asking for C walks back from 2 to 0 and
    // forward to 3, giving A, B and C. Without a WS_GROUP before it, the group starts at the first
    // sibling.
    std::size_t start = at;
    while (start > 0 && !(GetWindowLong(all[start], GWL_STYLE) & WS_GROUP))
        --start;
    // The search starts after h, so that h's own WS_GROUP opens the group and does not close it.
    std::size_t end = at + 1;
    while (end < all.size() && !(GetWindowLong(all[end], GWL_STYLE) & WS_GROUP))
        ++end;
    return {all.begin() + static_cast<std::ptrdiff_t>(start),
            all.begin() + static_cast<std::ptrdiff_t>(end)};
}

// Automatic kinds change their mark here, a three-state box going 0, 1, 2 and back to 0. For the
// other kinds the mark is left alone, and changing it is up to the parent.
void Clicked(HWND h, Button& b) {
    DWORD kind = Kind(h);
    if (kind == BS_AUTOCHECKBOX)
        SetCheck(h, b, b.check ? 0 : 1);
    else if (kind == BS_AUTO3STATE)
        SetCheck(h, b, static_cast<WORD>((b.check + 1) % 3));
    else if (kind == BS_AUTORADIOBUTTON) {
        // The others are cleared by message because each keeps its own state; their SetCheck also
        // takes away their tab stop. Only automatic radio buttons are touched, so other controls
        // in the group keep their marks.
        for (HWND other : GroupOf(h))
            if (other != h && Kind(other) == BS_AUTORADIOBUTTON)
                SendMessage(other, BM_SETCHECK, 0, 0);
        SetCheck(h, b, 1);
    }
    // Sent last, so the parent reads the new mark. Its handler may destroy the button, and neither
    // this function nor its callers use b afterwards.
    NotifyParent(h, BN_CLICKED);
}

// lParam is in client coordinates. PtInRect counts the left and top edges as inside but not the
// right and bottom ones.
bool Inside(HWND h, LPARAM lParam) {
    RECT r;
    GetClientRect(h, &r);
    POINT p = UnpackPoint(lParam);
    return PtInRect(&r, p) != 0;
}

// Tells the dialog code how to treat the button, such as which one can be the default. Owner-drawn
// buttons answer like push buttons here, although IsPush leaves them out and they get no
// DialogButtonFocus call.
LRESULT DlgCode(DWORD kind) {
    switch (kind) {
        case BS_DEFPUSHBUTTON:
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
        case BS_USERBUTTON:
        case BS_OWNERDRAW:
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX:
            return DLGC_STATIC;
        default:
            return DLGC_BUTTON;
    }
}

}  // namespace

LRESULT ButtonProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE)
        Buttons().Make(h);
    Button* b = Buttons().Get(h);
    // Messages that come before WM_NCCREATE or after WM_NCDESTROY find no state and get the
    // default handling.
    if (!b)
        return DefWindowProc(h, message, wParam, lParam);
    LRESULT result = 0;
    if (HandleCommonMessage(h, *b, message, wParam, lParam, result))
        return result;
    DWORD kind = Kind(h);
    switch (message) {
        case WM_NCDESTROY:
            // After this b must not be used; the default handling needs only the window handle.
            Buttons().Drop(h);
            return DefWindowProc(h, message, wParam, lParam);
        case WM_PAINT:
            Paint(h, *b);
            return 0;
        // Claims the background is done. The push button and check box painters fill the whole
        // client area themselves, and erasing first would only add flicker.
        case WM_ERASEBKGND:
            return 1;
        case WM_SETTEXT:
            // The default procedure stores the new text, so it has to run before the repaint that
            // reads it.
            DefWindowProc(h, message, wParam, lParam);
            Refresh(h, *b);
            return TRUE;
        case WM_GETDLGCODE:
            return DlgCode(kind);
        case WM_NCHITTEST:
            // Being transparent to the mouse, a group box lets clicks reach the sibling controls
            // it surrounds.
            return kind == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
        case WM_SETFOCUS:
            b->focus = true;
            b->lastAction = ODA_FOCUS;
            if (IsPush(kind))
                DialogButtonFocus(h, true);
            Refresh(h, *b);
            return 0;
        case WM_KILLFOCUS:
            b->focus = false;
            b->lastAction = ODA_FOCUS;
            // Losing the focus in mid-press cancels it without a click. With the flags cleared,
            // the button or key release that follows finds nothing to complete.
            if (b->tracking || b->spaceDown) {
                b->tracking = b->spaceDown = false;
                if (GetCapture() == h)
                    ReleaseCapture();
                SetHighlight(h, *b, false);
            }
            if (IsPush(kind))
                DialogButtonFocus(h, false);
            Refresh(h, *b);
            return 0;
        case WM_LBUTTONDBLCLK:
            // For these kinds a double click is reported by itself and starts no press, so the
            // release after it is ignored. For the rest it counts as another press, and quick
            // clicking toggles a check box each time.
            if (IsRadio(kind) || kind == BS_OWNERDRAW || kind == BS_USERBUTTON) {
                NotifyParent(h, BN_DOUBLECLICKED);
                return 0;
            }
            [[fallthrough]];
        case WM_LBUTTONDOWN:
            if (kind == BS_GROUPBOX)
                return 0;
            // The focus moves before tracking starts, so the messages that the move sends out are
            // dealt with before the press begins.
            if (GetFocus() != h)
                SetFocus(h);
            SetCapture(h);
            b->tracking = true;
            SetHighlight(h, *b, true);
            return 0;
        // The capture keeps these messages coming when the mouse is outside. Dragging off lifts
        // the button and dragging back presses it again.
        case WM_MOUSEMOVE:
            if (b->tracking)
                SetHighlight(h, *b, Inside(h, lParam));
            return 0;
        case WM_LBUTTONUP:
            if (!b->tracking)
                return 0;
            b->tracking = false;
            ReleaseCapture();
            // The highlight still on means that the mouse was last seen inside, so only then does
            // the release count as a click.
            if (b->highlight) {
                SetHighlight(h, *b, false);
                Clicked(h, *b);
            }
            return 0;
        case WM_KEYDOWN:
            // The spaceDown test drops the repeated WM_KEYDOWN messages of a held key. The click
            // itself comes when the key is released.
            if (wParam == VK_SPACE && kind != BS_GROUPBOX && !b->spaceDown) {
                b->spaceDown = true;
                SetHighlight(h, *b, true);
            }
            return 0;
        case WM_KEYUP:
            if (wParam == VK_SPACE && b->spaceDown) {
                b->spaceDown = false;
                SetHighlight(h, *b, false);
                Clicked(h, *b);
            }
            return 0;
        case WM_CHAR:
            // The check box keys: '+' or '=' checks, '-' clears.
            if (kind == BS_AUTOCHECKBOX || kind == BS_AUTO3STATE) {
                if (wParam == '+' || wParam == '=')
                    SetCheck(h, *b, 1);
                else if (wParam == '-')
                    SetCheck(h, *b, 0);
                else
                    return 0;
                NotifyParent(h, BN_CLICKED);
            }
            return 0;
        case BM_GETCHECK:
            return b->check;
        case BM_SETCHECK:
            SetCheck(h, *b, static_cast<WORD>(wParam));
            return 0;
        case BM_GETSTATE:
            return b->check | (b->highlight ? kHighlight : 0) | (b->focus ? kFocus : 0);
        case BM_SETSTATE:
            SetHighlight(h, *b, wParam != 0);
            return 0;
        case BM_SETSTYLE: {
            DWORD style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
            // Only the low 16 bits, where the button styles live, are replaced; the window's own
            // styles above them stay. A style of 0x50010000 with wParam 1 becomes 0x50010001.
            style = (style & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFF);
            SetWindowLong(h, GWL_STYLE, static_cast<LONG>(style));
            if (lParam)
                Refresh(h, *b);
            return 0;
        }
        default:
            return DefWindowProc(h, message, wParam, lParam);
    }
}

}  // namespace win16::user
