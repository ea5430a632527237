// Menu bars and pop-up menus on the screen: layout and drawing, and the modal loop that pulls
// them down by mouse or keyboard (Alt, F10, mnemonics, arrows, Enter, Escape) and ends by
// posting the chosen command. Pop-ups are windows of their own class, so the windows beneath
// repaint when one closes.
#include "user/draw.h"
#include "user/menu.h"

#include <algorithm>

namespace win16::user {

namespace {

// Brings int sums down to the 16-bit coordinates used in the rectangles and points here.
std::int16_t I16(int v) {
    return static_cast<std::int16_t>(v);
}

constexpr int kBarPad = 8;       // either side of a bar title
constexpr int kPopupLeft = 16;   // room for the check mark
constexpr int kPopupRight = 16;  // room for a cascade arrow
constexpr int kTabGap = 16;      // between an item and its accelerator text
constexpr int kSeparator = 8;
constexpr char kPopupClass[] = "#32768";

// "&Close\tAlt+F4" gives "&Close" and "Alt+F4". Both results are views into the caller's text, so
// they must not outlive it or a change to it.
std::pair<std::string_view, std::string_view> SplitTab(std::string_view text) {
    // A tab or a backspace (what resource scripts write as \a) puts the accelerator text
    // at the right.
    auto tab = text.find_first_of("\t\b");
    if (tab == std::string_view::npos)
        return {text, {}};
    return {text.substr(0, tab), text.substr(tab + 1)};
}

int ItemHeight() {
    return LabelHeight() + 3;
}

// Titles go in one row, in whatever coordinates the bar rectangle uses: the DC's when drawing, the
// screen's when tracking. Both write the same item rectangles, so lay out again before reading
// them.
void LayoutBar(Menu& m, const RECT& bar) {
    int x = bar.left;
    for (MenuItem& i : m.items) {
        int w = LabelWidth(i.text) + 2 * kBarPad;
        i.rect = RECT{I16(x), bar.top, I16(x + w), bar.bottom};
        x += w;
    }
}

// Lays the items out inside a one-pixel border and gives the pop-up's whole size.
SIZE LayoutPopup(Menu& m) {
    // The widest label and the widest accelerator text are found separately, so that accelerators
    // line up in a column of their own.
    int left = 0, right = 0;
    for (const MenuItem& i : m.items) {
        auto [text, accel] = SplitTab(i.text);
        left = std::max(left, LabelWidth(text));
        if (!accel.empty())
            right = std::max(right, LabelWidth(accel));
    }
    // The gap is added only when some item has accelerator text. Labels up to 50 wide and
    // accelerators up to 40 give 16 + 50 + 16 + 40 + 16 = 138, and 140 with the border.
    int width = kPopupLeft + left + (right ? kTabGap + right : 0) + kPopupRight;
    int y = 1;
    for (MenuItem& i : m.items) {
        int h = (i.flags & MF_SEPARATOR) ? kSeparator : ItemHeight();
        // Rectangles are relative to the pop-up's window, starting at 1 to clear the border.
        i.rect = RECT{1, I16(y), I16(1 + width), I16(y + h)};
        y += h;
    }
    return SIZE{I16(width + 2), I16(y + 1)};
}

bool Disabled(const MenuItem& i) {
    return (i.flags & (MF_GRAYED | MF_DISABLED)) != 0;
}

void DrawCheck(HDC dc, const RECT& area, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    // The two strokes cover columns 4 to 11 of the row, inside the 16 pixels that kPopupLeft
    // reserves. The first goes down three steps, the second up five.
    int cx = area.left + 4, cy = (area.top + area.bottom) / 2;
    for (int i = 0; i < 3; ++i) {
        RECT r{I16(cx + i), I16(cy + i - 1), I16(cx + i + 1), I16(cy + i + 1)};
        FillRect(dc, &r, brush);
    }
    for (int i = 0; i < 5; ++i) {
        RECT r{I16(cx + 3 + i), I16(cy + 1 - i), I16(cx + 4 + i), I16(cy + 3 - i)};
        FillRect(dc, &r, brush);
    }
    DeleteObject(brush);
}

// Uses the item rectangles as they stand, so LayoutPopup must run just before. A selection of -1
// lights nothing.
void DrawPopup(HDC dc, Menu& m, int selected, const SIZE& size) {
    RECT all{0, 0, size.cx, size.cy};
    FillSys(dc, all, COLOR_MENU);
    FrameSys(dc, all, COLOR_WINDOWFRAME);
    for (std::size_t n = 0; n < m.items.size(); ++n) {
        const MenuItem& i = m.items[n];
        if (i.flags & MF_SEPARATOR) {
            int y = (i.rect.top + i.rect.bottom) / 2;
            FillSys(dc, RECT{i.rect.left, I16(y), i.rect.right, I16(y + 1)}, COLOR_MENUTEXT);
            continue;
        }
        bool hot = static_cast<int>(n) == selected;
        if (hot)
            FillSys(dc, i.rect, COLOR_HIGHLIGHT);
        // Gray wins over the highlight colour. An item with MF_DISABLED alone looks normal, though
        // Choose still refuses it.
        COLORREF color = GetSysColor(Disabled(i) && (i.flags & MF_GRAYED) ? COLOR_GRAYTEXT
                                     : hot                                ? COLOR_HIGHLIGHTTEXT
                                                                          : COLOR_MENUTEXT);
        auto [text, accel] = SplitTab(i.text);
        RECT t = i.rect;
        // Label and accelerator share this box, one at each side; the margins stay free for the
        // check mark and the arrow.
        t.left = I16(t.left + kPopupLeft);
        t.right = I16(t.right - kPopupRight);
        DrawLabel(dc, t, text, color, kAlignLeft);
        if (!accel.empty())
            DrawLabel(dc, t, accel, color, kAlignRight);
        if (i.flags & MF_CHECKED)
            DrawCheck(dc, i.rect, color);
        if (i.popup) {
            RECT a{I16(i.rect.right - kPopupRight), i.rect.top, i.rect.right, i.rect.bottom};
            DrawArrow(dc, a, Arrow::Right, hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
        }
    }
}

// The window carries what painting needs in its extra words: the menu handle at 0 and the selected
// index at 2. It therefore needs no pointer to the Tracker.
LRESULT PopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MOUSEACTIVATE:
            // A click must not activate the pop-up, so that the owner stays the active window.
            return MA_NOACTIVATE;
        case WM_ERASEBKGND:
            // Claims the erasing as done, since DrawPopup fills the whole area itself; a separate
            // erase would flicker.
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            // The menu may have been destroyed while its window is still up; then the paint is
            // just completed.
            Menu* m = M(HMENU(DWORD{GetWindowWord(hwnd, 0)}));
            if (m) {
                RECT r;
                GetClientRect(hwnd, &r);
                LayoutPopup(*m);
                // The signed cast turns the stored 0xFFFF back into -1, no selection.
                DrawPopup(dc, *m, static_cast<std::int16_t>(GetWindowWord(hwnd, 2)),
                          SIZE{r.right, r.bottom});
            }
            EndPaint(hwnd, &ps);
            return 0;
        }
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void RegisterPopupClass() {
    if (FindClass(kPopupClass))
        return;
    WNDCLASS wc;
    // CS_SAVEBITS asks for the covered screen to be kept and put back on closing. CS_GLOBALCLASS
    // makes the class usable by every module.
    wc.style = CS_GLOBALCLASS | CS_SAVEBITS;
    wc.lpfnWndProc = PopupProc;
    // Room for the two words that PopupProc reads.
    wc.cbWndExtra = 4;
    wc.lpszClassName = kPopupClass;
    RegisterClass(&wc);
}

// One open menu in the chain. Level 0 is the bar or the first pop-up, and each later level was
// opened from the one before it. A selected index of -1 means none.
struct Level {
    HMENU menu;
    int selected = -1;
    HWND window;  // the pop-up's window; none for the menu bar
    int parentItem = -1;
};

// One run of menu mode over a window's menu bar, its system menu or a free pop-up.
class Tracker {
  public:
    // Stores the handle, not the Window, because a message handler may destroy the window during
    // tracking.
    Tracker(Window& owner, bool system) : owner_(owner.handle), system_(system) {}

    HWND owner() const { return owner_; }

    // Starts on the menu bar, or on a pop-up shown at a screen point.
    void StartOnBar(HMENU bar) {
        levels_.push_back(Level{bar, -1, HWND(), -1});
        barMode_ = true;
    }
    void StartOnPopup(HMENU popup, POINT at, int parentItem) {
        // The program hears of the pop-up before it is measured, so changes it makes to the items
        // still count in the size.
        InitPopup(popup, parentItem);
        levels_.push_back(Level{popup, -1, ShowPopup(popup, at), parentItem});
    }

    void Run();
    void SelectBar(int item, bool open, bool selectFirst);
    bool done() const { return done_; }
    // Called before Run, it makes Run skip the loop and do just the cleaning up.
    void Finish() { done_ = true; }
    // A button released over this screen rectangle (the system box that the press at `time`
    // opened the menu from) leaves the menu open, as a click on the box drops it; a second
    // press on it within the double-click time closes the window.
    void KeepOpenOnReleaseIn(const RECT& r, DWORD time) {
        opener_ = r;
        openedAt_ = time;
    }

  private:
    Window* Owner() const { return W(owner_); }
    RECT BarScreenRect() const;
    void InitPopup(HMENU popup, int index);
    HWND ShowPopup(HMENU popup, POINT at);
    void Select(std::size_t level, int item);
    void OpenSelected(std::size_t level, bool selectFirst);
    void CloseAbove(std::size_t level);
    void Choose(std::size_t level, int item);
    void RedrawLevel(std::size_t level);
    int Step(std::size_t level, int from, int dir) const;
    bool OnKey(const MSG& m);
    void OnChar(char c);
    void OnMouse(const MSG& m);
    // The deepest level and item under a screen point: {-1, -1} outside every menu.
    std::pair<int, int> HitTest(POINT p) const;

    HWND owner_;
    bool system_ = false;
    bool barMode_ = false;
    // Run and the input handlers need at least one entry. The Start functions push it, and
    // CloseAbove leaves it in place.
    std::vector<Level> levels_;
    bool done_ = false;
    // Has meaning only with haveChoice_ set, because 0 is a possible command id.
    UINT chosen_ = 0;
    bool haveChoice_ = false;
    // Set by a press on a title whose pop-up is already down, so that the release closes the menu.
    // The press that first drops a pop-up leaves it open on release.
    bool pressOnOpenTitle_ = false;
    // Empty unless KeepOpenOnReleaseIn was called. PtInRect finds no point in an empty rectangle,
    // so the tests on it then fail.
    RECT opener_{};
    DWORD openedAt_ = 0;
    bool closeAsked_ = false;  // the system box was double-clicked
};

RECT Tracker::BarScreenRect() const {
    Window* w = Owner();
    if (!w)
        return RECT{};
    // The frame layout is relative to the window, so it is shifted to the screen. A destroyed
    // owner gives an empty rectangle.
    RECT bar = LayoutFrame(*w).menuBar;
    RECT wr = WindowScreenRect(*w);
    OffsetRect(&bar, wr.left, wr.top);
    return bar;
}

void Tracker::InitPopup(HMENU popup, int index) {
    // The handler may change or destroy menus, or destroy the owner. Look handles up again
    // afterwards.
    SendMessage(owner_, WM_INITMENUPOPUP, popup.value,
                MAKELPARAM(static_cast<WORD>(index), system_ ? 1 : 0));
}

HWND Tracker::ShowPopup(HMENU popup, POINT at) {
    Menu* m = M(popup);
    if (!m)
        return HWND();
    SIZE size = LayoutPopup(*m);
    SIZE screen = gdi::GetScreenSize();
    // Pushes the pop-up back onto the screen: 140 wide at x 600 on a 640 screen lands at 500. The
    // inner max keeps the upper bound from dropping below 0, which std::clamp does not allow, when
    // the pop-up is larger than the screen.
    int x = std::clamp<int>(at.x, 0, std::max(0, screen.cx - size.cx));
    int y = std::clamp<int>(at.y, 0, std::max(0, screen.cy - size.cy));
    RegisterPopupClass();
    HWND h = CreateWindow(kPopupClass, "", WS_POPUP | WS_CLIPSIBLINGS, x, y, size.cx, size.cy,
                          owner_, HMENU(), HINSTANCE(), nullptr);
    if (!h)
        return HWND();
    // Both words must be in place before the window is shown, as painting reads them.
    SetWindowWord(h, 0, static_cast<WORD>(popup.value));
    SetWindowWord(h, 2, 0xFFFF);
    SetWindowPos(h, HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Paints at once instead of waiting for the queue to run dry.
    UpdateWindow(h);
    return h;
}

void Tracker::RedrawLevel(std::size_t level) {
    Level& l = levels_[level];
    // A pop-up learns its selection from its window word. The bar is drawn from MF_HILITE, so that
    // flag is set on the selected title and cleared on the others; -1 clears them all.
    if (l.window) {
        SetWindowWord(l.window, 2, static_cast<WORD>(l.selected));
        InvalidateRect(l.window, nullptr, FALSE);
        UpdateWindow(l.window);
    } else if (Window* w = Owner()) {
        if (Menu* m = M(l.menu))
            for (std::size_t i = 0; i < m->items.size(); ++i) {
                UINT& f = m->items[i].flags;
                f = static_cast<int>(i) == l.selected ? (f | MF_HILITE) : (f & ~MF_HILITE);
            }
        w->frameDirty = true;
        RedrawFrame(*w);
    }
}

void Tracker::Select(std::size_t level, int item) {
    Level& l = levels_[level];
    // Without this, each mouse move over the same item would redraw it and send WM_MENUSELECT
    // again.
    if (l.selected == item)
        return;
    l.selected = item;
    RedrawLevel(level);
    Menu* m = M(l.menu);
    // Clearing the selection has been drawn by now, but sends no message.
    if (!m || item < 0 || static_cast<std::size_t>(item) >= m->items.size())
        return;
    const MenuItem& i = m->items[static_cast<std::size_t>(item)];
    UINT flags =
        (i.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR)) | MF_HILITE;
    if (system_)
        flags |= MF_SYSMENU;
    // A pop-up item has no command id, so its handle is reported instead. The send comes last
    // because the handler may change the menu under these references.
    WPARAM id = i.popup ? i.popup.value : i.id;
    SendMessage(owner_, WM_MENUSELECT, id,
                MAKELPARAM(static_cast<WORD>(flags), static_cast<WORD>(l.menu.value)));
}

void Tracker::CloseAbove(std::size_t level) {
    // Closes from the deepest level up and keeps the given one, so CloseAbove(0) leaves the bar or
    // first pop-up.
    while (levels_.size() > level + 1) {
        if (levels_.back().window)
            DestroyWindow(levels_.back().window);
        levels_.pop_back();
    }
}

int Tracker::Step(std::size_t level, int from, int dir) const {
    Menu* m = M(levels_[level].menu);
    if (!m || m->items.empty())
        return -1;
    int n = static_cast<int>(m->items.size());
    int at = from;
    for (int tries = 0; tries < n; ++tries) {
        // Adding n keeps the remainder from going negative. Of five items, from -1 going down
        // gives (-1 + 1 + 5) % 5 = 0. Going up, -1 is first taken as 0 and gives 4, the last;
        // without that it would give 3. Disabled items are stepped on, separators skipped.
        at = ((at < 0 && dir < 0 ? 0 : at) + dir + n) % n;
        if (!(m->items[static_cast<std::size_t>(at)].flags & MF_SEPARATOR))
            return at;
    }
    return -1;
}

void Tracker::OpenSelected(std::size_t level, bool selectFirst) {
    // Whatever hung below this level goes first, so a single chain of pop-ups is open at a time.
    CloseAbove(level);
    Level& l = levels_[level];
    Menu* m = M(l.menu);
    if (!m || l.selected < 0)
        return;
    MenuItem& i = m->items[static_cast<std::size_t>(l.selected)];
    if (!i.popup || !M(i.popup))
        return;
    POINT at;
    if (!l.window) {
        RECT bar = BarScreenRect();
        // Places the titles in screen coordinates, so the title's left edge can serve directly as
        // the pop-up's.
        LayoutBar(*m, bar);
        at = POINT{i.rect.left, I16(bar.bottom + 1)};
    } else {
        RECT wr;
        GetWindowRect(l.window, &wr);
        // The cascade overlaps its parent by two pixels. Going up by one makes up for its border,
        // so its first row lines up with the parent item.
        at = POINT{I16(wr.right - 2), I16(wr.top + i.rect.top - 1)};
    }
    // Copied first: the handler run by InitPopup may change the items, and push_back may move the
    // levels, leaving the references above stale.
    HMENU popup = i.popup;
    int parentItem = l.selected;
    InitPopup(popup, parentItem);
    if (!IsWindow(owner_) || !M(popup))
        return;
    levels_.push_back(Level{popup, -1, ShowPopup(popup, at), parentItem});
    // Stepping on from -1 finds the first item that is not a separator.
    if (selectFirst)
        Select(levels_.size() - 1, Step(levels_.size() - 1, -1, 1));
}

void Tracker::Choose(std::size_t level, int item) {
    Menu* m = M(levels_[level].menu);
    if (!m || item < 0 || static_cast<std::size_t>(item) >= m->items.size())
        return;
    const MenuItem& i = m->items[static_cast<std::size_t>(item)];
    if (i.flags & MF_SEPARATOR)
        return;
    if (Disabled(i)) {
        // A disabled item leaves the menu open, as does a separator, which makes no sound.
        MessageBeep(0);
        return;
    }
    if (i.popup) {
        Select(level, item);
        OpenSelected(level, true);
        return;
    }
    // The choice is just noted here. Run posts the command once the menus are closed.
    chosen_ = i.id;
    haveChoice_ = true;
    done_ = true;
}

void Tracker::SelectBar(int item, bool open, bool selectFirst) {
    if (levels_.empty())
        return;
    // The old pop-up closes before the highlight moves to another title. An item of -1 leaves no
    // title lit, and OpenSelected then opens nothing.
    CloseAbove(0);
    Select(0, item);
    if (open)
        OpenSelected(0, selectFirst);
}

// Returns false for a key it does not use, which tells Run to translate it into a character for
// OnChar.
bool Tracker::OnKey(const MSG& m) {
    std::size_t top = levels_.size() - 1;
    bool onBar = barMode_ && top == 0;
    switch (m.wParam) {
        case VK_MENU:
        case VK_F10:
            done_ = true;
            return true;
        case VK_ESCAPE:
            // Escape goes back one level and ends menu mode at the last one. From a pop-up under
            // the bar it returns to the lit title.
            if (top == 0) {
                done_ = true;
            } else {
                CloseAbove(top - 1);
            }
            return true;
        case VK_LEFT:
        case VK_RIGHT: {
            int dir = m.wParam == VK_LEFT ? -1 : 1;
            if (onBar) {
                Select(0, Step(0, levels_[0].selected, dir));
            } else if (barMode_ && top >= 1) {
                // A cascade opens to the right and closes to the left; otherwise the next title.
                Menu* menu = M(levels_[top].menu);
                int sel = levels_[top].selected;
                bool cascade =
                    dir > 0 && menu && sel >= 0 && menu->items[static_cast<std::size_t>(sel)].popup;
                if (cascade) {
                    OpenSelected(top, true);
                } else if (dir < 0 && top >= 2) {
                    CloseAbove(top - 1);
                } else {
                    // Moves along the bar with wrap-around: Left from the first of three titles
                    // opens the third, with its first item selected.
                    SelectBar(Step(0, levels_[0].selected, dir), true, true);
                }
            } else if (dir > 0) {
                // A free pop-up has no neighbouring titles, so Right can just open a cascade and
                // Left close one.
                OpenSelected(top, true);
            } else if (top >= 1) {
                CloseAbove(top - 1);
            }
            return true;
        }
        case VK_UP:
        case VK_DOWN:
            if (onBar) {
                OpenSelected(0, true);
            } else {
                Select(top, Step(top, levels_[top].selected, m.wParam == VK_UP ? -1 : 1));
            }
            return true;
        case VK_RETURN:
            // On the bar, a title with a pop-up opens it and any other is chosen like a command.
            // With nothing selected, Choose does nothing.
            if (onBar) {
                Menu* bar = M(levels_[0].menu);
                int sel = levels_[0].selected;
                if (bar && sel >= 0 && bar->items[static_cast<std::size_t>(sel)].popup)
                    OpenSelected(0, true);
                else
                    Choose(0, sel);
            } else {
                Choose(top, levels_[top].selected);
            }
            return true;
        default:
            return false;
    }
}

void Tracker::OnChar(char c) {
    if (static_cast<unsigned char>(c) < ' ')
        return;
    std::size_t top = levels_.size() - 1;
    Menu* m = M(levels_[top].menu);
    if (!m)
        return;
    // Through unsigned char, because std::tolower is undefined for the negative values that
    // characters above 127 may have.
    char want = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        if (MnemonicOf(m->items[i].text) != want)
            continue;
        if (barMode_ && top == 0) {
            // This drops the title's pop-up; a title without one is then chosen as a command.
            SelectBar(static_cast<int>(i), true, true);
            if (!m->items[i].popup)
                Choose(0, static_cast<int>(i));
        } else {
            Select(top, static_cast<int>(i));
            Choose(top, static_cast<int>(i));
        }
        return;
    }
    // No item matches, so the owner decides. A high word of 1 in the reply ends the menu, 2
    // chooses the item whose index is in the low word, and other replies beep.
    LRESULT r = SendMessage(
        owner_, WM_MENUCHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)),
        MAKELPARAM(levels_[top].window ? MF_POPUP : 0, static_cast<WORD>(m->handle.value)));
    switch (HIWORD(static_cast<DWORD>(r))) {
        case 1:
            done_ = true;
            break;
        case 2:
            Choose(top, LOWORD(static_cast<DWORD>(r)));
            break;
        default:
            MessageBeep(0);
            break;
    }
}

std::pair<int, int> Tracker::HitTest(POINT p) const {
    // Deepest first, because a cascade lies over the edge of its parent.
    for (int level = static_cast<int>(levels_.size()) - 1; level >= 0; --level) {
        const Level& l = levels_[static_cast<std::size_t>(level)];
        Menu* m = M(l.menu);
        if (!m)
            continue;
        RECT area;
        POINT origin{};
        if (l.window) {
            GetWindowRect(l.window, &area);
            // Pop-up items are placed relative to their window, so the point is shifted by its
            // corner. Bar titles are laid out in screen coordinates, and the origin stays 0.
            origin = POINT{area.left, area.top};
            LayoutPopup(*m);
        } else {
            area = BarScreenRect();
            LayoutBar(*m, area);
        }
        if (!PtInRect(&area, p))
            continue;
        POINT local{I16(p.x - origin.x), I16(p.y - origin.y)};
        for (std::size_t i = 0; i < m->items.size(); ++i)
            if (PtInRect(&m->items[i].rect, local))
                return {level, static_cast<int>(i)};
        // On the menu but on no item, such as the border: not the same as outside, which would end
        // the menu.
        return {level, -1};
    }
    return {-1, -1};
}

void Tracker::OnMouse(const MSG& m) {
    auto [level, item] = HitTest(m.pt);
    bool down = (m.wParam & MK_LBUTTON) != 0 || m.message == WM_LBUTTONDOWN;
    if (m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN) {
        // A press outside every menu ends menu mode.
        if (level < 0) {
            done_ = true;
            return;
        }
        if (barMode_ && level == 0) {
            // A second press on the open title changes nothing yet; the release decides.
            bool open = levels_.size() > 1 && levels_[0].selected == item;
            pressOnOpenTitle_ = open;
            if (!open)
                SelectBar(item, true, false);
            return;
        }
        // In a pop-up the press just selects. The choice falls on release, so the user can still
        // slide to another item.
        CloseAbove(static_cast<std::size_t>(level));
        Select(static_cast<std::size_t>(level), item);
        return;
    }
    if (m.message == WM_MOUSEMOVE) {
        if (level < 0)
            return;
        if (barMode_ && level == 0) {
            // Passing over the bar changes titles only while a pop-up is down or the button is
            // held.
            if (item >= 0 && item != levels_[0].selected && (levels_.size() > 1 || down))
                SelectBar(item, true, false);
            return;
        }
        if (item >= 0 && item != levels_[static_cast<std::size_t>(level)].selected) {
            // Cascades opened from the earlier item close before the selection moves on.
            CloseAbove(static_cast<std::size_t>(level));
            Select(static_cast<std::size_t>(level), item);
        }
        return;
    }
    if (m.message == WM_LBUTTONUP || m.message == WM_RBUTTONUP) {
        if (level < 0) {
            // Over a bar with a pop-up down, a release outside is ignored. Otherwise it ends the
            // menu, unless it falls on the box that opened it.
            if ((!barMode_ || levels_.size() == 1) && !PtInRect(&opener_, m.pt))
                done_ = true;
            return;
        }
        if (barMode_ && level == 0) {
            if (pressOnOpenTitle_)
                done_ = true;
            pressOnOpenTitle_ = false;
            return;
        }
        if (item >= 0)
            Choose(static_cast<std::size_t>(level), item);
    }
}

void Tracker::Run() {
    // Capture sends mouse input to the owner even when the pointer is elsewhere, so this loop sees
    // presses outside the menus.
    SetCapture(owner_);
    while (!done_) {
        MSG m;
        if (!PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) {
            HWND top = levels_.back().window;
            // Tells the owner that the menu is waiting, each time the queue runs dry.
            SendMessage(owner_, WM_ENTERIDLE, MSGF_MENU,
                        MAKELPARAM(static_cast<WORD>(top.value), 0));
            // The handler may have taken time or posted something, so the queue is checked once
            // more before sleeping.
            if (!PeekMessage(&m, HWND(), 0, 0, PM_NOREMOVE))
                WaitMessage();
            continue;
        }
        // Handlers run by the last round may have destroyed the owner, and the message is then
        // dropped.
        if (!IsWindow(owner_))
            break;
        switch (m.message) {
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
                // Translation posts a character message that this same loop picks up.
                if (!OnKey(m))
                    TranslateMessage(&m);
                break;
            case WM_CHAR:
            case WM_SYSCHAR:
                OnChar(static_cast<char>(m.wParam));
                break;
            case WM_KEYUP:
            case WM_SYSKEYUP:
                // Swallowed, so the owner does not see the release of a key whose press the menu
                // used.
                break;
            case WM_MOUSEMOVE:
            case WM_LBUTTONDOWN:
            case WM_LBUTTONUP:
            case WM_RBUTTONDOWN:
            case WM_RBUTTONUP:
            case WM_LBUTTONDBLCLK:
            case WM_NCMOUSEMOVE:
            case WM_NCLBUTTONDOWN:
            case WM_NCLBUTTONUP: {
                MSG mouse = m;
                const bool press = m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONDBLCLK ||
                                   m.message == WM_NCLBUTTONDOWN;
                // The unsigned difference stays right when the millisecond clock wraps around.
                if (press && PtInRect(&opener_, m.pt) &&
                    m.time - openedAt_ <= GetDoubleClickTime()) {
                    // A double click on the system box closes the window, as in Windows 3.0.
                    closeAsked_ = true;
                    done_ = true;
                    break;
                }
                // A quick second press counts as an ordinary one, so fast clicking on items still
                // works.
                if (m.message == WM_LBUTTONDBLCLK)
                    mouse.message = WM_LBUTTONDOWN;
                // The non-client messages come in the same order as the client ones, so the
                // distance from the first carries over: WM_NCLBUTTONDOWN becomes WM_LBUTTONDOWN.
                if (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCLBUTTONUP)
                    mouse.message = m.message - WM_NCMOUSEMOVE + WM_MOUSEMOVE;
                OnMouse(mouse);
                break;
            }
            case WM_QUIT:
                // Posted again so that the program's own message loop also sees it and ends.
                PostQuitMessage(static_cast<int>(m.wParam));
                done_ = true;
                break;
            default:
                // Painting, timers and other messages go on as usual while the menu is open.
                DispatchMessage(&m);
                break;
        }
        if (levels_.empty())
            done_ = true;
    }
    CloseAbove(0);
    if (!levels_.empty() && levels_[0].window)
        DestroyWindow(levels_[0].window);
    // A handler may have given the capture to another window, which must then keep it.
    if (GetCapture() == owner_)
        ReleaseCapture();
    if (!IsWindow(owner_))
        return;
    if (barMode_) {
        // Takes the highlight off the bar, which unlike a pop-up stays on the screen.
        levels_[0].selected = -1;
        RedrawLevel(0);
    }
    // Flags of 0xFFFF with no menu are the standard sign that the menu has closed.
    SendMessage(owner_, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
    // Posted, not sent, so the command runs after this loop has returned. A chosen item wins over
    // a double click on the box, and CS_NOCLOSE blocks the latter.
    if (haveChoice_)
        PostMessage(owner_, system_ ? WM_SYSCOMMAND : WM_COMMAND, chosen_, 0);
    else if (closeAsked_ && !(W(owner_)->cls->style & CS_NOCLOSE))
        PostMessage(owner_, WM_SYSCOMMAND, SC_CLOSE, 0);
}

POINT BelowSysBox(Window& w) {
    RECT wr = WindowScreenRect(w);
    FrameLayout f = LayoutFrame(w);
    if (w.style & WS_MINIMIZE)
        return POINT{wr.left, I16(wr.top - 1)};
    return POINT{I16(wr.left + f.sysBox.left), I16(wr.top + f.sysBox.bottom + 1)};
}

// Drops the window's system menu; `fromBox` when a press on the system box opened it.
void RunSystemMenu(Window& w, bool fromBox) {
    HMENU sys = SystemMenuOf(w);
    Tracker t(w, true);
    if (fromBox) {
        RECT box = LayoutFrame(w).sysBox;
        RECT wr = WindowScreenRect(w);
        OffsetRect(&box, wr.left, wr.top);
        // The time of the press being handled, which Run compares with the time of the next press
        // to recognise a double click.
        t.KeepOpenOnReleaseIn(box, static_cast<DWORD>(GetMessageTime()));
    }
    // SystemMenuOf has set the states by now, so the program can still adjust the items in reply.
    SendMessage(w.handle, WM_INITMENU, sys.value, 0);
    if (!IsWindow(w.handle))
        return;
    t.StartOnPopup(sys, BelowSysBox(w), 0);
    t.Run();
}

}  // namespace

void DrawMenuBarIn(Window& w, HDC dc, const RECT& bar) {
    FillSys(dc, bar, COLOR_MENU);
    Menu* m = M(w.menu);
    if (!m)
        return;
    // The rectangles are placed anew in the DC's coordinates, as tracking may have left screen
    // coordinates in them.
    LayoutBar(*m, bar);
    for (const MenuItem& i : m->items) {
        bool hot = (i.flags & MF_HILITE) != 0;
        if (hot)
            FillSys(dc, i.rect, COLOR_HIGHLIGHT);
        int color = (i.flags & MF_GRAYED) ? COLOR_GRAYTEXT
                    : hot                 ? COLOR_HIGHLIGHTTEXT
                                          : COLOR_MENUTEXT;
        DrawLabel(dc, i.rect, i.text, GetSysColor(color), kAlignCenter);
    }
}

void MenuLoopFromKey(Window& w, char mnemonic) {
    Window* top = TopLevelOf(&w);
    if (!top)
        return;
    Window& owner = *top;
    bool hasBar = owner.menu && M(owner.menu) && !(owner.style & WS_MINIMIZE);
    // A mnemonic of 0 means no letter was given. Space asks for the system menu, which also stands
    // in for a missing bar; a letter without a bar does nothing.
    if (mnemonic == ' ' || !hasBar) {
        if ((owner.style & WS_SYSMENU) && (mnemonic == ' ' || mnemonic == 0))
            RunSystemMenu(owner, false);
        return;
    }
    Menu* bar = M(owner.menu);
    int start = 0;
    if (mnemonic) {
        char want = static_cast<char>(std::tolower(static_cast<unsigned char>(mnemonic)));
        start = -1;
        for (std::size_t i = 0; i < bar->items.size(); ++i)
            if (MnemonicOf(bar->items[i].text) == want)
                start = static_cast<int>(i);
        if (start < 0) {
            LRESULT r = SendMessage(owner.handle, WM_MENUCHAR, static_cast<WPARAM>(mnemonic),
                                    MAKELPARAM(0, static_cast<WORD>(owner.menu.value)));
            // Only a reply of 2 goes on, taking the title's index from the low word.
            if (HIWORD(static_cast<DWORD>(r)) != 2) {
                MessageBeep(0);
                return;
            }
            start = LOWORD(static_cast<DWORD>(r));
        }
    }
    if (bar->items.empty())
        return;
    Tracker t(owner, false);
    SendMessage(owner.handle, WM_INITMENU, owner.menu.value, 0);
    // The handler may have destroyed the window or its menu, so the menu is looked up again from
    // here on.
    if (!IsWindow(owner.handle) || !M(owner.menu))
        return;
    t.StartOnBar(owner.menu);
    // With no letter the first title is just lit and waits for a key; a letter drops its pop-up at
    // once.
    t.SelectBar(start, mnemonic != 0, true);
    if (mnemonic && !M(owner.menu)->items[static_cast<std::size_t>(start)].popup) {
        // Read before Run, whose messages let handlers change the menu.
        UINT id = M(owner.menu)->items[static_cast<std::size_t>(start)].id;
        // A title without a pop-up acts as a command. Run then has no loop to make and just clears
        // the bar, after which the command is posted unless the title is disabled.
        t.Finish();
        t.Run();
        if (!(GetMenuState(owner.menu, static_cast<UINT>(start), MF_BYPOSITION) &
              (MF_GRAYED | MF_DISABLED)))
            PostMessage(owner.handle, WM_COMMAND, id, 0);
        return;
    }
    t.Run();
}

void MenuLoopFromMouse(Window& w, int hit, POINT screen) {
    Window* top = TopLevelOf(&w);
    if (!top)
        return;
    Window& owner = *top;
    if (hit == HTSYSMENU || !owner.menu || !M(owner.menu)) {
        if (owner.style & WS_SYSMENU)
            RunSystemMenu(owner, hit == HTSYSMENU);
        return;
    }
    Tracker t(owner, false);
    SendMessage(owner.handle, WM_INITMENU, owner.menu.value, 0);
    if (!IsWindow(owner.handle) || !M(owner.menu))
        return;
    t.StartOnBar(owner.menu);
    RECT bar = LayoutFrame(owner).menuBar;
    RECT wr = WindowScreenRect(owner);
    OffsetRect(&bar, wr.left, wr.top);
    Menu* m = M(owner.menu);
    // In screen coordinates, so the pressed point can be compared as it is.
    LayoutBar(*m, bar);
    int item = -1;
    for (std::size_t i = 0; i < m->items.size(); ++i)
        if (PtInRect(&m->items[i].rect, screen))
            item = static_cast<int>(i);
    // A press on the empty part of the bar stops here, before any capture or highlight.
    if (item < 0)
        return;
    // Opens without selecting an item, since the mouse will do that.
    t.SelectBar(item, true, false);
    t.Run();
}

}  // namespace win16::user

using namespace win16::user;

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    Window* w = W(owner);
    Menu* m = M(menu);
    if (!w || !m)
        return FALSE;
    // Measured for the alignment alone. For a pop-up 140 wide at x 300, centring gives 230 and
    // right alignment 160.
    SIZE size = LayoutPopup(*m);
    if (flags & TPM_CENTERALIGN)
        x -= size.cx / 2;
    if (flags & TPM_RIGHTALIGN)
        x -= size.cx;
    Tracker t(*w, false);
    SendMessage(owner, WM_INITMENU, menu.value, 0);
    if (!IsWindow(owner) || !M(menu))
        return FALSE;
    t.StartOnPopup(menu, POINT{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)}, 0);
    t.Run();
    // Says that the menu was run, not that something was chosen; a choice reaches the owner as
    // WM_COMMAND.
    return TRUE;
}
