// The "COMBOBOX" class: an edit field over a list that always shows (CBS_SIMPLE), an edit field
// with a list that drops down (CBS_DROPDOWN), or a field showing the selection with a list that
// drops down (CBS_DROPDOWNLIST). The edit field and the list are controls of their own; the
// combo box passes its CB_ messages on to them and their notifications on as CBN_ codes.
#include "user/ctl_common.h"

#include <algorithm>
#include <cstring>

namespace win16::user {

namespace {

// A frame window that passes messages between a parent and two inner controls. Requests go down to
// the list or the edit field by SendMessage; notifications come back as WM_COMMAND and leave as
// CBN_ codes. The list alone holds the items and the selection: ShowSelection copies the choice
// into the edit field, and a field without one is painted from the list directly. For the
// drop-down kinds the list is a popup with its own procedure, ComboListProc, which finds its combo
// box through a handle that Create stores in the list's window word. ShowList alone opens and
// closes it.
constexpr int kEditId = 1001;
// Only the simple kind's list is given this number. The popup list has none, which is why
// WM_COMMAND recognises the list by its window handle.
constexpr int kListId = 1000;

struct Combo : ControlBase {
    // Stays null for CBS_DROPDOWNLIST, and much of the code tests it to learn whether the text is
    // in an edit control or has to come from the list.
    HWND edit;
    HWND list;
    int fieldHeight = 20;
    // The full height asked for at creation, field included; ShowList takes the field's part off
    // to size the list.
    int droppedHeight = 100;
    bool dropped = false;
    // True while the combo box or its edit field has the focus, so ShowSelection and Paint know
    // when to mark the text.
    bool focus = false;
};

ControlStore<Combo>& Combos() {
    static ControlStore<Combo> store;
    return store;
}

// The low two style bits tell the three kinds apart: CBS_SIMPLE is 1, CBS_DROPDOWN 2 and
// CBS_DROPDOWNLIST 3.
DWORD Kind(HWND h) {
    return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & 0x3;
}

HWND ComboOfList(HWND list) {
    return HWND(static_cast<DWORD>(GetWindowWord(list, 0)));
}

void Notify(HWND h, WORD code) {
    NotifyParent(h, code);
}

// Asks for the length first, and a negative answer, such as LB_ERR for a bad index, gives an empty
// string. The buffer has one extra byte for the closing zero that LB_GETTEXT writes: text of 5
// characters uses 6 bytes and is then cut back to 5.
std::string ListText(const Combo& c, int index) {
    LRESULT len = SendMessage(c.list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (len < 0)
        return {};
    std::string s(static_cast<std::size_t>(len) + 1, '\0');
    SendMessage(c.list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<std::size_t>(len));
    return s;
}

// The field shows the selected item.
void ShowSelection(HWND h, Combo& c) {
    int sel = static_cast<int>(SendMessage(c.list, LB_GETCURSEL, 0, 0));
    if (c.edit) {
        // With nothing selected the index is negative and the edit field is emptied.
        std::string s = sel >= 0 ? ListText(c, sel) : std::string();
        SetWindowText(c.edit, s.c_str());
        // The range 0 to 0xFFFF takes in the whole text, so the next key typed replaces it.
        // Without the focus no selection is made.
        if (c.focus)
            SendMessage(c.edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    }
    Refresh(h, c);
}

RECT ButtonRect(HWND h, const Combo& c) {
    RECT r;
    GetClientRect(h, &r);
    int w = GetSystemMetrics(SM_CXVSCROLL);
    return RECT{I16(r.right - w), 0, r.right, I16(c.fieldHeight)};
}

void ShowList(HWND h, Combo& c, bool show) {
    // A simple list cannot drop, and a request for the state it is already in is ignored. Callers
    // can therefore close without checking first, and CBN_DROPDOWN is not repeated for an open
    // list.
    if (Kind(h) == CBS_SIMPLE || c.dropped == show)
        return;
    if (show) {
        // Sent before the list is sized and shown, which gives the parent the chance to fill it
        // first.
        Notify(h, CBN_DROPDOWN);
        RECT wr;
        // The list is a popup and is placed in screen coordinates, so the window rectangle is
        // needed here and not the client one. With a dropped height of 100 and a field of 22 it
        // appears 22 below the top and is 78 high; it is never made lower than one field.
        GetWindowRect(h, &wr);
        SetWindowPos(c.list, HWND_TOP, wr.left, wr.top + c.fieldHeight, wr.right - wr.left,
                     std::max(c.droppedHeight - c.fieldHeight, c.fieldHeight),
                     SWP_SHOWWINDOW | SWP_NOACTIVATE);
        c.dropped = true;
    } else {
        c.dropped = false;
        ShowWindow(c.list, SW_HIDE);
    }
    Refresh(h, c);
}

void Layout(HWND h, Combo& c) {
    RECT r;
    GetClientRect(h, &r);
    // The edit field gives up the button's width and a gap of two pixels: at a width of 120 and a
    // scroll bar width of 17 it gets 101.
    int button = Kind(h) == CBS_SIMPLE ? 0 : GetSystemMetrics(SM_CXVSCROLL);
    if (c.edit)
        MoveWindow(c.edit, 0, 0, r.right - button - (button ? 2 : 0), c.fieldHeight, TRUE);
    // Only the simple list is placed here, as it is a child inside the frame. A popup list gets
    // its position from ShowList each time it opens. The height is held at 0 when the window is
    // too small for it.
    if (Kind(h) == CBS_SIMPLE)
        MoveWindow(c.list, 0, c.fieldHeight + 2, r.right, std::max(0, r.bottom - c.fieldHeight - 2),
                   TRUE);
}

void Paint(HWND h, Combo& c) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    HGDIOBJ oldFont = SelectControlFont(dc, c.font);
    RECT r;
    GetClientRect(h, &r);
    HBRUSH back = ControlColors(h, dc, CTLCOLOR_EDIT);
    RECT field{0, 0, r.right, I16(c.fieldHeight)};
    // The edit field and the list paint themselves, so the simple kind needs only a background
    // around them.
    if (Kind(h) == CBS_SIMPLE) {
        FillRect(dc, &r, back);
    } else {
        RECT b = ButtonRect(h, c);
        if (Kind(h) == CBS_DROPDOWNLIST) {
            // The field ends two pixels before the button, and the gap is filled separately below.
            RECT box{0, 0, I16(b.left - 2), I16(c.fieldHeight)};
            FillRect(dc, &box, back);
            FrameSys(dc, box, COLOR_WINDOWFRAME);
            int sel = static_cast<int>(SendMessage(c.list, LB_GETCURSEL, 0, 0));
            RECT text = box;
            InflateRect(&text, -2, -2);
            if (c.focus) {
                FillSys(dc, text, COLOR_HIGHLIGHT);
                SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            }
            // The text is read from the list at each paint, so a repaint is enough to show a new
            // selection.
            if (sel >= 0) {
                std::string s = ListText(c, sel);
                SetBkMode(dc, TRANSPARENT);
                RECT t = text;
                t.left = I16(t.left + 1);
                DrawText(dc, s.c_str(), static_cast<int>(s.size()), &t,
                         DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            }
            if (c.focus)
                DrawFocusRect(dc, &text);
            RECT gap{I16(b.left - 2), 0, b.left, I16(c.fieldHeight)};
            FillRect(dc, &gap, ControlColors(h, dc, CTLCOLOR_BTN));
        } else {
            // Next to an edit control the gap takes the field's colour, so that it looks like part
            // of the field.
            RECT gap{I16(b.left - 2), 0, b.left, I16(c.fieldHeight)};
            FillRect(dc, &gap, back);
        }
        DrawButtonFace(dc, b, c.dropped, true);
        RECT arrow = b;
        DrawArrow(dc, arrow, Arrow::Down, COLOR_BTNTEXT);
        // The arrow sits over a bar, as in Windows.
        RECT bar{I16((b.left + b.right) / 2 - 3), I16(b.bottom - 5),
                 I16((b.left + b.right) / 2 + 4), I16(b.bottom - 4)};
        // With the button from 83 to 100 the middle is 91, and the bar covers 88 to 94: seven
        // pixels wide and one high.
        FillSys(dc, bar, COLOR_BTNTEXT);
        (void)field;
    }
    SelectObject(dc, oldFont);
    EndPaint(h, &ps);
}

// Moves the selection by the keyboard in a drop-down list whose list is closed.
void Step(HWND h, Combo& c, int delta) {
    int count = static_cast<int>(SendMessage(c.list, LB_GETCOUNT, 0, 0));
    if (count <= 0)
        return;
    int sel = static_cast<int>(SendMessage(c.list, LB_GETCURSEL, 0, 0));
    // With no selection either key picks the first item. Otherwise the step stops at both ends:
    // with 5 items, down from item 4 stays at 4, and the next test returns without telling the
    // parent.
    int to = std::clamp(sel < 0 ? 0 : sel + delta, 0, count - 1);
    if (to == sel)
        return;
    // LB_SETCURSEL sends no notification, so the parent is told here, after the list and the field
    // both hold the new choice.
    SendMessage(c.list, LB_SETCURSEL, static_cast<WPARAM>(to), 0);
    ShowSelection(h, c);
    Notify(h, CBN_SELCHANGE);
}

LRESULT Create(HWND h, Combo& c, const CREATESTRUCT* cs) {
    // The field is as high as a line of the font plus 6 pixels for border and margin; WM_SETFONT
    // uses the same sum.
    c.fieldHeight = FontCellSize(c.font).cy + 6;
    c.droppedHeight = cs->cy;
    DWORD kind = cs->style & 0x3;
    // LBS_NOTIFY makes the list report selection changes and double clicks, which the WM_COMMAND
    // handling relies on.
    DWORD listStyle = WS_BORDER | WS_VSCROLL | LBS_NOTIFY | ((cs->style & CBS_SORT) ? LBS_SORT : 0);
    if (kind != CBS_DROPDOWNLIST) {
        DWORD editStyle = WS_CHILD | WS_VISIBLE | WS_BORDER |
                          ((cs->style & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0);
        c.edit = CreateWindow("Edit", "", editStyle, 0, 0, cs->cx, c.fieldHeight, h,
                              HMENU(DWORD{kEditId}), cs->hInstance, nullptr);
    }
    if (kind == CBS_SIMPLE) {
        c.list =
            CreateWindow("ListBox", "", WS_CHILD | WS_VISIBLE | listStyle, 0, c.fieldHeight, cs->cx,
                         cs->cy - c.fieldHeight, h, HMENU(DWORD{kListId}), cs->hInstance, nullptr);
    } else {
        // A popup can reach beyond the parent's client area, where a child would be cut off. It is
        // created without WS_VISIBLE and stays hidden until ShowList shows it.
        c.list = CreateWindow("ComboLBox", "", WS_POPUP | listStyle, 0, 0, cs->cx, cs->cy, h,
                              HMENU(), cs->hInstance, nullptr);
        if (c.list)
            SetWindowWord(c.list, 0, static_cast<WORD>(h.value));
        // The combo box itself is as tall as its field; the list drops below it.
        SetWindowPos(h, HWND(), 0, 0, cs->cx, c.fieldHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Returning -1 from WM_CREATE makes the creation of the combo box fail. Later code sends to
    // the list without testing it, so the window must not live on without one.
    if (!c.list || (kind != CBS_DROPDOWNLIST && !c.edit))
        return -1;
    Layout(h, c);
    return 0;
}

}  // namespace

// The dropped list: a list box of its own that closes when a choice is made.
LRESULT ComboListProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND combo = ComboOfList(h);
    switch (message) {
        case WM_MOUSEACTIVATE:
            // Clicking in the list leaves the combo box's own window active, so the drop-down does
            // not take the activation from it.
            return MA_NOACTIVATE;
        case WM_LBUTTONUP: {
            // The list box deals with the release first, so that the selection is settled before
            // the list closes, the field copies it and the parent is told.
            LRESULT r = ListBoxProc(h, message, wParam, lParam);
            // The lookup comes after the call and covers a list whose combo box has no state,
            // either not yet or no longer.
            if (Combo* c = Combos().Get(combo)) {
                ShowList(combo, *c, false);
                ShowSelection(combo, *c);
                Notify(combo, CBN_SELCHANGE);
            }
            return r;
        }
        default:
            return ListBoxProc(h, message, wParam, lParam);
    }
}

LRESULT ComboBoxProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        Combos().Make(h);
        // The scroll bar and border styles are the list's and the field's, not the frame's.
        DWORD style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
        SetWindowLong(h, GWL_STYLE,
                      static_cast<LONG>(style & ~(WS_VSCROLL | WS_HSCROLL | WS_BORDER)));
    }
    Combo* c = Combos().Get(h);
    if (!c)
        return DefWindowProc(h, message, wParam, lParam);
    LRESULT result = 0;
    if (message == WM_SETFONT) {
        // The shared handler runs first, since the height below is measured from the font it
        // records. The message is caught before the general call because the inner controls and
        // the layout have to follow the new font.
        HandleCommonMessage(h, *c, message, wParam, lParam, result);
        if (c->edit)
            SendMessage(c->edit, WM_SETFONT, wParam, lParam);
        SendMessage(c->list, WM_SETFONT, wParam, lParam);
        c->fieldHeight = FontCellSize(c->font).cy + 6;
        // A drop-down kind is only as tall as its field, so the window itself is resized and keeps
        // its width. A simple one keeps its size, and Layout shares the space out anew.
        if (Kind(h) != CBS_SIMPLE) {
            RECT r;
            GetClientRect(h, &r);
            SetWindowPos(h, HWND(), 0, 0, r.right, c->fieldHeight,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        Layout(h, *c);
        return 0;
    }
    if (HandleCommonMessage(h, *c, message, wParam, lParam, result))
        return result;
    auto text = reinterpret_cast<LPCSTR>(lParam);
    switch (message) {
        case WM_CREATE:
            return Create(h, *c, reinterpret_cast<const CREATESTRUCT*>(lParam));
        case WM_DESTROY:
            // The popup is not a child and is destroyed here by hand; a simple list goes with its
            // parent. Clearing the handle afterwards keeps later messages from being sent to a
            // window that is gone.
            if (c->list && Kind(h) != CBS_SIMPLE)
                DestroyWindow(c->list);
            c->list = HWND();
            return 0;
        case WM_NCDESTROY:
            Combos().Drop(h);
            return DefWindowProc(h, message, wParam, lParam);
        case WM_SIZE:
            Layout(h, *c);
            return 0;
        case WM_PAINT:
            Paint(h, *c);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_GETDLGCODE:
            // In a dialog this keeps the arrow keys and characters for the combo box, where they
            // would otherwise move between controls.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFOCUS:
            // The focus goes on to the edit field, and the parent hears of it when EN_SETFOCUS
            // comes back through WM_COMMAND. Notifying here as well would tell it twice.
            if (c->edit) {
                SetFocus(c->edit);
                return 0;
            }
            c->focus = true;
            Refresh(h, *c);
            Notify(h, CBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            if (!c->edit) {
                c->focus = false;
                ShowList(h, *c, false);
                Refresh(h, *c);
                Notify(h, CBN_KILLFOCUS);
            }
            return 0;
        case WM_SETTEXT:
            if (c->edit)
                SetWindowText(c->edit, text);
            return TRUE;
        case WM_GETTEXT:
            if (c->edit)
                return GetWindowText(c->edit, reinterpret_cast<LPSTR>(lParam),
                                     static_cast<int>(wParam));
            else {
                int sel = static_cast<int>(SendMessage(c->list, LB_GETCURSEL, 0, 0));
                std::string s = sel >= 0 ? ListText(*c, sel) : std::string();
                auto* buffer = reinterpret_cast<LPSTR>(lParam);
                if (!buffer || wParam == 0)
                    return 0;
                // wParam counts the closing zero: a buffer of 5 bytes for "Monday" gets "Mond" and
                // the zero, and 4 is returned.
                std::size_t n = std::min<std::size_t>(wParam - 1, s.size());
                std::memcpy(buffer, s.data(), n);
                buffer[n] = 0;
                return static_cast<LRESULT>(n);
            }
        case WM_GETTEXTLENGTH:
            if (c->edit)
                return GetWindowTextLength(c->edit);
            else {
                int sel = static_cast<int>(SendMessage(c->list, LB_GETCURSEL, 0, 0));
                return sel >= 0 ? static_cast<LRESULT>(ListText(*c, sel).size()) : 0;
            }
        case WM_LBUTTONDOWN: {
            POINT p = UnpackPoint(lParam);
            RECT b = ButtonRect(h, *c);
            if (Kind(h) == CBS_DROPDOWNLIST && GetFocus() != h)
                SetFocus(h);
            // Without an edit control the whole field acts as the button; with one, only the arrow
            // button does. A second click closes the list again.
            if (Kind(h) == CBS_DROPDOWNLIST || PtInRect(&b, p))
                ShowList(h, *c, !c->dropped);
            return 0;
        }
        case WM_KEYDOWN:
            if (wParam == VK_F4) {
                ShowList(h, *c, !c->dropped);
            } else if (wParam == VK_UP || wParam == VK_DOWN) {
                // An open list handles the arrow keys itself, while a closed one is moved by Step,
                // which also tells the parent.
                if (c->dropped)
                    SendMessage(c->list, WM_KEYDOWN, wParam, lParam);
                else
                    Step(h, *c, wParam == VK_UP ? -1 : 1);
            } else if (wParam == VK_RETURN && c->dropped) {
                ShowList(h, *c, false);
            }
            return 0;
        case WM_SYSKEYDOWN:
            // Alt with an arrow key opens or closes the list. Other Alt keys go to the default
            // procedure, which needs them for the menus.
            if (wParam == VK_DOWN || wParam == VK_UP) {
                ShowList(h, *c, !c->dropped);
                return 0;
            }
            return DefWindowProc(h, message, wParam, lParam);
        case WM_CHAR:
            if (!c->edit)
                SendMessage(c->list, WM_CHAR, wParam, lParam);
            return 0;
        case WM_COMMAND: {
            // The 16-bit form of WM_COMMAND carries the control's number in wParam, its window
            // handle in the low word of lParam and the notification code in the high word.
            WORD code = HIWORD(static_cast<DWORD>(lParam));
            if (static_cast<int>(wParam) == kEditId) {
                if (code == EN_CHANGE)
                    Notify(h, CBN_EDITCHANGE);
                else if (code == EN_UPDATE)
                    Notify(h, CBN_EDITUPDATE);
                else if (code == EN_SETFOCUS) {
                    c->focus = true;
                    Notify(h, CBN_SETFOCUS);
                } else if (code == EN_KILLFOCUS) {
                    c->focus = false;
                    // Leaving the edit field closes an open list before the parent learns of the
                    // loss, so the popup is not left standing.
                    ShowList(h, *c, false);
                    Notify(h, CBN_KILLFOCUS);
                }
            } else if (HWND(static_cast<DWORD>(LOWORD(static_cast<DWORD>(lParam)))) == c->list) {
                // For the popup list the release of the mouse is reported by ComboListProc, and
                // passing this on too would send CBN_SELCHANGE twice for one click.
                if (code == LBN_SELCHANGE && (Kind(h) == CBS_SIMPLE)) {
                    ShowSelection(h, *c);
                    Notify(h, CBN_SELCHANGE);
                } else if (code == LBN_DBLCLK) {
                    Notify(h, CBN_DBLCLK);
                }
            }
            return 0;
        }
        case CB_ADDSTRING:
            return SendMessage(c->list, LB_ADDSTRING, 0, lParam);
        case CB_INSERTSTRING:
            return SendMessage(c->list, LB_INSERTSTRING, wParam, lParam);
        case CB_DELETESTRING:
            return SendMessage(c->list, LB_DELETESTRING, wParam, 0);
        case CB_RESETCONTENT:
            SendMessage(c->list, LB_RESETCONTENT, 0, 0);
            if (c->edit)
                SetWindowText(c->edit, "");
            Refresh(h, *c);
            return CB_OKAY;
        case CB_GETCOUNT:
            return SendMessage(c->list, LB_GETCOUNT, 0, 0);
        case CB_GETCURSEL:
            return SendMessage(c->list, LB_GETCURSEL, 0, 0);
        case CB_SETCURSEL: {
            LRESULT r = SendMessage(c->list, LB_SETCURSEL, wParam, 0);
            // Runs whatever the result, so an index of -1, which removes the selection, also
            // empties the field. The parent gets no CBN_SELCHANGE for a change that the program
            // makes itself.
            ShowSelection(h, *c);
            return r;
        }
        case CB_GETLBTEXT:
            return SendMessage(c->list, LB_GETTEXT, wParam, lParam);
        case CB_GETLBTEXTLEN:
            return SendMessage(c->list, LB_GETTEXTLEN, wParam, 0);
        case CB_FINDSTRING:
            return SendMessage(c->list, LB_FINDSTRING, wParam, lParam);
        case CB_SELECTSTRING: {
            LRESULT r = SendMessage(c->list, LB_SELECTSTRING, wParam, lParam);
            // When nothing matches, the field keeps its text.
            if (r >= 0)
                ShowSelection(h, *c);
            return r;
        }
        case CB_GETITEMDATA:
            return SendMessage(c->list, LB_GETITEMDATA, wParam, 0);
        case CB_SETITEMDATA:
            return SendMessage(c->list, LB_SETITEMDATA, wParam, lParam);
        case CB_DIR:
            return SendMessage(c->list, LB_DIR, wParam, lParam);
        case CB_SHOWDROPDOWN:
            ShowList(h, *c, wParam != 0);
            return TRUE;
        case CB_LIMITTEXT:
            if (!c->edit)
                return CB_ERR;
            SendMessage(c->edit, EM_LIMITTEXT, wParam, 0);
            return TRUE;
        case CB_GETEDITSEL:
            return c->edit ? SendMessage(c->edit, EM_GETSEL, 0, 0) : CB_ERR;
        case CB_SETEDITSEL:
            // lParam holds the start in its low word and the end in its high word, the form
            // EM_SETSEL takes, so it passes through unchanged.
            return c->edit ? SendMessage(c->edit, EM_SETSEL, 0, lParam) : CB_ERR;
        default:
            return DefWindowProc(h, message, wParam, lParam);
    }
}

}  // namespace win16::user
