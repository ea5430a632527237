// The "LISTBOX" class: a scrolling list of strings with single, multiple (LBS_MULTIPLESEL) or
// extended (LBS_EXTENDEDSEL) selection, sorted on request, telling its parent LBN_SELCHANGE and
// LBN_DBLCLK for the user's choices when it has LBS_NOTIFY.
#include "user/ctl_common.h"

#include <strings.h>
#include <algorithm>
#include <cstring>

namespace win16::user {

namespace {

// Keeps the strings of each list box and answers the window messages that fill, query, scroll,
// paint and select them. ListBoxProc finds the window's ListBox, lets HandleCommonMessage try the
// message first and then dispatches the rest. Keys, typed characters and drags lead to UserMoveTo,
// which applies the selection style and notifies the parent; the LB_ cases work on the same state
// without calling Notify. Changes that show on screen end in Changed, which corrects the scroll
// state before asking for a repaint. The state lives from WM_NCCREATE to WM_NCDESTROY.
struct Item {
    std::string text;
    DWORD data = 0;
    // Kept in the item itself, so inserting or erasing other items carries the selection along
    // without any index to adjust.
    bool selected = false;
};

struct ListBox : ControlBase {
    std::vector<Item> items;
    int caret = 0;   // the item with the focus rectangle
    int anchor = 0;  // where an extended selection starts
    // Index of the first row shown; UpdateScroll holds it between 0 and the last position that
    // still fills the window.
    int top = 0;
    // Row height in pixels, taken from the font. It is a divisor in Visible and ItemAt, so whoever
    // sets it must keep it at 1 or more.
    int itemHeight = 16;
    bool focus = false;
    // True from a button press that began a drag until the release; Multiple boxes toggle on the
    // press and do not set it.
    bool tracking = false;
    // Made with WS_VSCROLL: the bar comes and goes with the need for it, as the style bit
    // itself is cleared while the bar is hidden.
    bool scrollBar = false;
};

// One store serves all list boxes, built on the first call and looked up by window handle.
ControlStore<ListBox>& Lists() {
    static ControlStore<ListBox> store;
    return store;
}

DWORD StyleOf(HWND h) {
    return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
}
bool Multiple(HWND h) {
    return (StyleOf(h) & LBS_MULTIPLESEL) != 0;
}
// With both style bits set, LBS_MULTIPLESEL wins, so Multiple and Extended are not true together.
bool Extended(HWND h) {
    return (StyleOf(h) & LBS_EXTENDEDSEL) != 0 && !Multiple(h);
}
bool AnyMulti(HWND h) {
    return (StyleOf(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}
int Count(const ListBox& l) {
    return static_cast<int>(l.items.size());
}

// Counts whole rows only, and reports at least 1 so that paging and scrolling still work in a
// window lower than one row. A client height of 70 with rows of 16 gives 4.
int Visible(HWND h, const ListBox& l) {
    RECT r;
    GetClientRect(h, &r);
    return std::max(1, (r.bottom - r.top) / l.itemHeight);
}

// The top may go no further than the point where the last item sits on the last whole row: 10
// items with 4 visible give a maxTop of 6. The clamp applies without a scroll bar too; if
// everything fits, the range becomes 0 to 0.
void UpdateScroll(HWND h, ListBox& l) {
    int maxTop = std::max(0, Count(l) - Visible(h, l));
    l.top = std::clamp(l.top, 0, maxTop);
    if (l.scrollBar) {
        SetScrollRange(h, SB_VERT, 0, maxTop, FALSE);
        SetScrollPos(h, SB_VERT, l.top, TRUE);
    }
}

// Does nothing while redraw is off or the style has LBS_NOREDRAW; the range, the clamping of top
// and the repaint then wait for a later call.
void Changed(HWND h, ListBox& l) {
    if (l.redraw && !(StyleOf(h) & LBS_NOREDRAW)) {
        UpdateScroll(h, l);
        InvalidateRect(h, nullptr, TRUE);
    }
}

// Moves top by the least that brings the item into view. With 4 rows visible and top 0, index 5
// gives top 2, so rows 2 to 5 show. It ends in Changed even if top stays, so callers get a repaint
// from it.
void ShowItem(HWND h, ListBox& l, int index) {
    int visible = Visible(h, l);
    if (index < l.top)
        l.top = index;
    else if (index >= l.top + visible)
        l.top = index - visible + 1;
    Changed(h, l);
}

void Notify(HWND h, WORD code) {
    if (StyleOf(h) & LBS_NOTIFY)
        NotifyParent(h, code);
}

int Insert(HWND h, ListBox& l, int index, LPCSTR text) {
    // 0x7FFF is the largest signed 16-bit number, and ListBoxProc reads indexes from messages as
    // signed 16-bit values, so a longer list would have items that no message could name.
    if (Count(l) >= 0x7FFF)
        return static_cast<int>(LB_ERRSPACE);
    Item item;
    item.text = text ? text : "";
    // A negative index, such as the -1 from an unsorted LB_ADDSTRING, and one beyond the end both
    // append.
    if (index < 0 || index > Count(l))
        index = Count(l);
    l.items.insert(l.items.begin() + index, std::move(item));
    // Keeps the caret on the item it was on: with the caret at 2, an insertion at 1 moves it to 3.
    // The count is already the new one here, so the very first item leaves the caret at 0.
    if (l.caret >= index && Count(l) > 1 && index <= l.caret)
        ++l.caret;
    l.caret = std::clamp(l.caret, 0, Count(l) - 1);
    Changed(h, l);
    return index;
}

// Sorting puts names before "[directories]" and those before "[-drives-]", as Windows' collation
// orders a directory listing; within each, without regard to case.
int SortRank(const char* s) {
    if (s[0] != '[')
        return 0;
    return s[1] == '-' ? 2 : 1;
}

// Ranks decide first, so "zoo" comes before "[abc]" although a plain comparison would put the
// bracket first; strcasecmp only orders texts of equal rank.
int Compare(const char* a, const char* b) {
    int ra = SortRank(a), rb = SortRank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    return strcasecmp(a, b);
}

// Returns the place before the first greater item, which puts a text after its equals: adding
// "bob" to "apple", "Bob" gives 2. The linear scan counts on the items being in Compare's order
// already.
int SortedIndex(const ListBox& l, LPCSTR text) {
    const char* t = text ? text : "";
    int i = 0;
    while (i < Count(l) && Compare(l.items[static_cast<std::size_t>(i)].text.c_str(), t) <= 0)
        ++i;
    return i;
}

// Case-blind prefix search that starts behind `after`, wraps round and tries `after` itself last.
// With 5 items and `after` 3, the order is 4, 0, 1, 2, 3; `after` -1 starts at item 0.
int Find(const ListBox& l, int after, LPCSTR prefix) {
    std::size_t n = prefix ? std::strlen(prefix) : 0;
    int count = Count(l);
    for (int k = 1; k <= count; ++k) {
        int i = (after + k) % count;
        // The remainder of a negative number is negative or zero in C++, so a start below -1 has
        // to be lifted back into the list.
        if (i < 0)
            i += count;
        const std::string& t = l.items[static_cast<std::size_t>(i)].text;
        if (t.size() >= n && strncasecmp(t.c_str(), prefix, n) == 0)
            return i;
    }
    return static_cast<int>(LB_ERR);
}

// Gives the lowest selected index, which in a single-selection box is the only one.
int CurSel(const ListBox& l) {
    for (int i = 0; i < Count(l); ++i)
        if (l.items[static_cast<std::size_t>(i)].selected)
            return i;
    return static_cast<int>(LB_ERR);
}

// Selects `index` alone (none for -1); true when the selection changed.
bool SelectOnly(HWND h, ListBox& l, int index) {
    bool changed = false;
    for (int i = 0; i < Count(l); ++i) {
        bool want = i == index;
        if (l.items[static_cast<std::size_t>(i)].selected != want) {
            l.items[static_cast<std::size_t>(i)].selected = want;
            changed = true;
        }
    }
    // For -1 the caret stays where it was. Otherwise the item is scrolled into view even if it was
    // selected already, as the user may have scrolled away from it.
    if (index >= 0) {
        l.caret = index;
        ShowItem(h, l, index);
    }
    if (changed)
        Changed(h, l);
    return changed;
}

// Selects both ends and everything between, in either order, and deselects the rest; 5 to 2
// selects 2, 3, 4 and 5. The caret and the anchor are left to the caller. An anchor beyond the end
// is only compared with, not used to index.
bool SelectRange(HWND h, ListBox& l, int from, int to) {
    if (from > to)
        std::swap(from, to);
    bool changed = false;
    for (int i = 0; i < Count(l); ++i) {
        bool want = i >= from && i <= to;
        if (l.items[static_cast<std::size_t>(i)].selected != want) {
            l.items[static_cast<std::size_t>(i)].selected = want;
            changed = true;
        }
    }
    if (changed)
        Changed(h, l);
    return changed;
}

int ItemAt(HWND h, const ListBox& l, POINT p) {
    RECT r;
    GetClientRect(h, &r);
    // A point above the window counts as the row before top, so dragging there scrolls up; plain
    // division would turn -1 to -15 into row 0 with rows of 16. A point below gives a row past the
    // visible ones, which scrolls down. Inside, top 3 and y 40 give item 5.
    int i = l.top + (p.y < 0 ? -1 : p.y / l.itemHeight);
    // Space below the last item counts as that item. An empty list yields 0, which is no valid
    // index, so callers test the count first.
    return std::clamp(i, 0, std::max(0, Count(l) - 1));
}

// Client coordinates relative to top: with top 3 and rows of 16, item 5 spans 32 to 48. Items
// scrolled off above get a negative top edge.
RECT ItemRect(HWND h, const ListBox& l, int index) {
    RECT r;
    GetClientRect(h, &r);
    int y = (index - l.top) * l.itemHeight;
    return RECT{r.left, I16(y), r.right, I16(y + l.itemHeight)};
}

void Paint(HWND h, ListBox& l) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    HGDIOBJ oldFont = SelectControlFont(dc, l.font);
    RECT client;
    GetClientRect(h, &client);
    FillRect(dc, &client, ControlColors(h, dc, CTLCOLOR_LISTBOX));
    // Read after ControlColors has been given the DC, so a text colour set there is the one used
    // for unselected items.
    COLORREF text = IsWindowEnabled(h) ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    SetBkMode(dc, TRANSPARENT);
    // One row more than Visible counts, to draw the row that the bottom edge cuts off.
    int last = std::min(Count(l), l.top + Visible(h, l) + 1);
    for (int i = l.top; i < last; ++i) {
        const Item& item = l.items[static_cast<std::size_t>(i)];
        RECT r = ItemRect(h, l, i);
        if (item.selected) {
            FillSys(dc, r, COLOR_HIGHLIGHT);
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            SetTextColor(dc, text);
        }
        RECT tr = r;
        tr.left = I16(tr.left + 2);
        DrawText(dc, item.text.c_str(), static_cast<int>(item.text.size()), &tr,
                 DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (l.focus && i == l.caret)
            DrawFocusRect(dc, &r);
    }
    // An empty list still shows its focus, with the rectangle where the first item would be.
    if (l.focus && Count(l) == 0) {
        RECT r = ItemRect(h, l, 0);
        DrawFocusRect(dc, &r);
    }
    // The old font must be back in the DC before EndPaint gives the DC up.
    SelectObject(dc, oldFont);
    EndPaint(h, &ps);
}

// The user moves to `index`: selects as the style says and tells the parent.
void UserMoveTo(HWND h, ListBox& l, int index, bool shift, bool control) {
    if (Count(l) == 0)
        return;
    index = std::clamp(index, 0, Count(l) - 1);
    bool changed = false;
    // In a Multiple box, moving only takes the caret along; `changed` stays false, so the parent
    // hears nothing until a space or a click toggles an item.
    if (Multiple(h)) {
        l.caret = index;
        ShowItem(h, l, index);
    } else if (Extended(h)) {
        // Shift leaves the anchor alone, so the range can grow and shrink around it: from anchor
        // 2, going to 5 and then to 3 leaves 2 and 3 selected. The other two branches move the
        // anchor. Shift wins if control is held as well.
        if (shift)
            changed = SelectRange(h, l, l.anchor, index);
        else if (control) {
            l.items[static_cast<std::size_t>(index)].selected =
                !l.items[static_cast<std::size_t>(index)].selected;
            l.anchor = index;
            changed = true;
        } else {
            changed = SelectOnly(h, l, index);
            l.anchor = index;
        }
        l.caret = index;
        ShowItem(h, l, index);
    } else {
        changed = SelectOnly(h, l, index);
    }
    Changed(h, l);
    // Sent last, so a parent that asks for the selection from inside the notification gets the new
    // state.
    if (changed)
        Notify(h, LBN_SELCHANGE);
}

void OnKey(HWND h, ListBox& l, int vk) {
    // The parent may take over the key: -2 means it has dealt with it fully, 0 or more names the
    // item to go to, and -1 asks for the usual handling below.
    if (StyleOf(h) & LBS_WANTKEYBOARDINPUT) {
        LRESULT r = SendMessage(GetParent(h), WM_VKEYTOITEM, static_cast<WPARAM>(vk),
                                MAKELPARAM(static_cast<WORD>(h.value), static_cast<WORD>(l.caret)));
        if (r == -2)
            return;
        if (r >= 0) {
            UserMoveTo(h, l, static_cast<int>(r), false, false);
            return;
        }
    }
    bool shift = GetKeyState(VK_SHIFT) < 0;
    int page = Visible(h, l);
    int to = l.caret;
    switch (vk) {
        case VK_UP:
            to = l.caret - 1;
            break;
        case VK_DOWN:
            to = l.caret + 1;
            break;
        case VK_PRIOR:
            // A page is one row less than the visible count, so one row stays in view as context:
            // with 4 rows, caret 0 goes to 3. Targets outside the list are clamped by UserMoveTo.
            to = l.caret - page + 1;
            break;
        case VK_NEXT:
            to = l.caret + page - 1;
            break;
        case VK_HOME:
            to = 0;
            break;
        case VK_END:
            to = Count(l) - 1;
            break;
        case VK_SPACE:
            if (Multiple(h) && Count(l) > 0) {
                Item& item = l.items[static_cast<std::size_t>(l.caret)];
                item.selected = !item.selected;
                Changed(h, l);
                Notify(h, LBN_SELCHANGE);
            }
            return;
        default:
            return;
    }
    // Single selection moves from the selected item, or selects the first one.
    if (!AnyMulti(h) && CurSel(l) < 0 && (vk == VK_UP || vk == VK_DOWN))
        to = 0;
    UserMoveTo(h, l, to, shift, false);
}

// Searching from behind the caret makes a repeated letter walk through its matches: in "Ann",
// "Abe", "Bob" with the caret on "Ann", typing "a" twice goes to "Abe" and back to "Ann".
void OnChar(HWND h, ListBox& l, int ch) {
    if (ch < 0x20 || Count(l) == 0)
        return;
    char prefix[2] = {static_cast<char>(ch), 0};
    int found = Find(l, l.caret, prefix);
    if (found >= 0)
        UserMoveTo(h, l, found, false, false);
}

void OnVScroll(HWND h, ListBox& l, WPARAM code, int pos) {
    // An empty result means that there is nothing to scroll, and the repaint is saved.
    std::optional<int> top = ScrolledTop(code, l.top, Visible(h, l), pos, Count(l));
    if (!top)
        return;
    l.top = *top;
    Changed(h, l);
}

}  // namespace

LRESULT ListBoxProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        Lists().Make(h);
        if (ListBox* made = Lists().Get(h))
            made->scrollBar = (StyleOf(h) & WS_VSCROLL) != 0;
    }
    // Messages that arrive while the window has no state get the default handling.
    ListBox* l = Lists().Get(h);
    if (!l)
        return DefWindowProc(h, message, wParam, lParam);
    LRESULT result = 0;
    if (HandleCommonMessage(h, *l, message, wParam, lParam, result)) {
        if (message == WM_SETFONT) {
            // A new font changes the row height, and with it how many rows fit, so Changed must
            // follow to correct top and the scroll range.
            l->itemHeight = std::max<int>(1, FontCellSize(l->font).cy);
            Changed(h, *l);
        }
        return result;
    }
    // Only the low word counts, sign-extended: 0xFFFF becomes -1. Messages that use wParam as a
    // flag or a key ignore `index` and `valid`.
    int index = static_cast<std::int16_t>(wParam);
    auto text = reinterpret_cast<LPCSTR>(lParam);
    bool valid = index >= 0 && index < Count(*l);
    switch (message) {
        case WM_CREATE:
            l->itemHeight = std::max<int>(1, FontCellSize(l->font).cy);
            UpdateScroll(h, *l);
            return 0;
        case WM_NCDESTROY:
            // `l` must not be used after this.
            Lists().Drop(h);
            return DefWindowProc(h, message, wParam, lParam);
        case WM_SIZE:
            Changed(h, *l);
            return 0;
        case WM_PAINT:
            Paint(h, *l);
            return 0;
        case WM_ERASEBKGND:
            // Paint fills the whole client area itself, so erasing first would only add flicker.
            return 1;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFOCUS:
            l->focus = true;
            Changed(h, *l);
            Notify(h, LBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            l->focus = false;
            Changed(h, *l);
            Notify(h, LBN_KILLFOCUS);
            return 0;
        case WM_LBUTTONDOWN: {
            // Taking the focus comes first, so LBN_SETFOCUS reaches the parent ahead of
            // LBN_SELCHANGE. Even a click on an empty list takes it.
            if (GetFocus() != h)
                SetFocus(h);
            if (Count(*l) == 0)
                return 0;
            int at = ItemAt(h, *l, UnpackPoint(lParam));
            if (Multiple(h)) {
                Item& item = l->items[static_cast<std::size_t>(at)];
                item.selected = !item.selected;
                l->caret = at;
                Changed(h, *l);
                Notify(h, LBN_SELCHANGE);
                return 0;
            }
            UserMoveTo(h, *l, at, (wParam & MK_SHIFT) != 0, (wParam & MK_CONTROL) != 0);
            // The capture keeps mouse moves coming when the pointer leaves the window, which
            // ItemAt turns into scrolling.
            SetCapture(h);
            l->tracking = true;
            return 0;
        }
        case WM_MOUSEMOVE:
            if (l->tracking && Count(*l) > 0) {
                int at = ItemAt(h, *l, UnpackPoint(lParam));
                // Skips moves within the current item. In an Extended box the drag passes as shift
                // and so stretches the range from the anchor set by the press.
                if (at != l->caret || CurSel(*l) != at)
                    UserMoveTo(h, *l, at, Extended(h), false);
            }
            return 0;
        case WM_LBUTTONUP:
            if (l->tracking) {
                l->tracking = false;
                ReleaseCapture();
            }
            return 0;
        case WM_LBUTTONDBLCLK:
            if (Count(*l) > 0)
                Notify(h, LBN_DBLCLK);
            return 0;
        case WM_KEYDOWN:
            OnKey(h, *l, static_cast<int>(wParam));
            return 0;
        case WM_CHAR:
            OnChar(h, *l, static_cast<int>(wParam & 0xFF));
            return 0;
        case WM_VSCROLL:
            // The scroll code is in wParam and the thumb position in the low word of lParam.
            OnVScroll(h, *l, wParam, static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam))));
            return 0;
        case LB_ADDSTRING:
            // Only this message looks at LBS_SORT; LB_INSERTSTRING puts the text where it is told
            // to.
            return Insert(h, *l, (StyleOf(h) & LBS_SORT) ? SortedIndex(*l, text) : -1, text);
        case LB_INSERTSTRING:
            return Insert(h, *l, index, text);
        case LB_DELETESTRING:
            if (!valid)
                return LB_ERR;
            l->items.erase(l->items.begin() + index);
            // Keeps the caret a valid index after the last item goes, and 0 for an emptied list.
            if (l->caret >= Count(*l))
                l->caret = std::max(0, Count(*l) - 1);
            Changed(h, *l);
            return Count(*l);
        case LB_RESETCONTENT:
            l->items.clear();
            l->caret = l->anchor = l->top = 0;
            Changed(h, *l);
            return 0;
        case LB_GETCOUNT:
            return Count(*l);
        case LB_GETCURSEL:
            // With several selections possible there is no single answer, so the caret item is
            // reported, selected or not.
            if (AnyMulti(h))
                return Count(*l) ? l->caret : LB_ERR;
            return CurSel(*l);
        case LB_SETCURSEL:
            if (AnyMulti(h))
                return LB_ERR;
            // An invalid index clears the selection and still returns LB_ERR, so that result is
            // normal when -1 is passed to deselect.
            SelectOnly(h, *l, valid ? index : -1);
            return valid ? index : LB_ERR;
        case LB_GETSEL:
            return valid ? (l->items[static_cast<std::size_t>(index)].selected ? 1 : 0) : LB_ERR;
        case LB_SETSEL: {
            if (!AnyMulti(h))
                return LB_ERR;
            // Here wParam is the new state and the low word of lParam the item; -1 sets all items
            // and leaves the caret alone.
            int which = static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam)));
            if (which == -1) {
                for (Item& item : l->items)
                    item.selected = wParam != 0;
            } else if (which >= 0 && which < Count(*l)) {
                l->items[static_cast<std::size_t>(which)].selected = wParam != 0;
                l->caret = which;
            } else {
                return LB_ERR;
            }
            Changed(h, *l);
            return 0;
        }
        case LB_SELITEMRANGE: {
            if (!AnyMulti(h))
                return LB_ERR;
            int first = LOWORD(static_cast<DWORD>(lParam)),
                last = HIWORD(static_cast<DWORD>(lParam));
            // Both ends are included and the end is cut to the list; with first above last nothing
            // changes. Items outside the range keep their state.
            for (int i = first; i <= last && i < Count(*l); ++i)
                l->items[static_cast<std::size_t>(i)].selected = wParam != 0;
            Changed(h, *l);
            return 0;
        }
        case LB_GETSELCOUNT: {
            if (!AnyMulti(h))
                return LB_ERR;
            return std::count_if(l->items.begin(), l->items.end(),
                                 [](const Item& i) { return i.selected; });
        }
        case LB_GETSELITEMS: {
            if (!AnyMulti(h))
                return LB_ERR;
            auto* out = reinterpret_cast<int*>(lParam);
            int room = static_cast<int>(static_cast<WORD>(wParam)), n = 0;
            // Stops when the caller's array is full, so the result is the number written, which
            // may be less than LB_GETSELCOUNT reports.
            for (int i = 0; i < Count(*l) && n < room && out; ++i)
                if (l->items[static_cast<std::size_t>(i)].selected)
                    out[n++] = i;
            return n;
        }
        case LB_GETTEXT: {
            if (!valid || !text)
                return LB_ERR;
            const std::string& s = l->items[static_cast<std::size_t>(index)].text;
            // The terminator is copied too but not counted in the result, so the buffer needs one
            // byte more than LB_GETTEXTLEN returns.
            std::memcpy(reinterpret_cast<LPSTR>(lParam), s.c_str(), s.size() + 1);
            return static_cast<LRESULT>(s.size());
        }
        case LB_GETTEXTLEN:
            return valid
                       ? static_cast<LRESULT>(l->items[static_cast<std::size_t>(index)].text.size())
                       : LB_ERR;
        case LB_FINDSTRING:
            return Count(*l) ? Find(*l, index, text) : LB_ERR;
        case LB_SELECTSTRING: {
            if (!Count(*l))
                return LB_ERR;
            int found = Find(*l, index, text);
            if (found < 0)
                return LB_ERR;
            // Adds the found item to a multiple selection, but replaces a single one.
            if (AnyMulti(h)) {
                l->items[static_cast<std::size_t>(found)].selected = true;
                l->caret = found;
                ShowItem(h, *l, found);
            } else {
                SelectOnly(h, *l, found);
            }
            return found;
        }
        case LB_GETTOPINDEX:
            return l->top;
        case LB_SETTOPINDEX:
            if (!valid && !(index == 0 && Count(*l) == 0))
                return LB_ERR;
            // Changed may pull this back: with 10 items and 4 visible, asking for 9 ends at 6.
            l->top = index;
            Changed(h, *l);
            return LB_OKAY;
        case LB_GETITEMRECT:
            if (!valid || !lParam)
                return LB_ERR;
            *reinterpret_cast<LPRECT>(lParam) = ItemRect(h, *l, index);
            return LB_OKAY;
        case LB_GETITEMDATA:
            return valid ? static_cast<LRESULT>(l->items[static_cast<std::size_t>(index)].data)
                         : LB_ERR;
        case LB_SETITEMDATA:
            if (!valid)
                return LB_ERR;
            l->items[static_cast<std::size_t>(index)].data = static_cast<DWORD>(lParam);
            return LB_OKAY;
        case LB_DIR:
            return ListDirectory(h, static_cast<UINT>(wParam), text ? text : "", LB_ADDSTRING);
        default:
            return DefWindowProc(h, message, wParam, lParam);
    }
}

}  // namespace win16::user
