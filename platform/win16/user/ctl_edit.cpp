// The "EDIT" class: single-line and multi-line text fields with a caret, selection by mouse and
// Shift-keys, a text limit, one level of undo, scrolling, and the case, password and alignment
// styles. Lines of a multi-line control end with "\r\n"; without ES_AUTOHSCROLL its lines wrap
// at the control's width.
#include "user/ctl_common.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace win16::user {

namespace {

// Keeps each edit window's text in one string and treats caret, selection and lines as offsets
// into it. EditProc finds the window's state and dispatches the message. Typing, pasting and
// deleting meet in ReplaceSelection, which enforces the limits, records the undo state and calls
// Changed to lay out, scroll, notify and repaint. Plain caret moves go through SelectionMoved,
// which leaves the layout alone. The lines depend on text, font and width, so Layout must run
// after one of these changes and before positions are mapped to points. Text is drawn only in
// Paint; the other paths just invalidate.
constexpr int kMaxText = 32766;
// Pixels left blank at the left and right edges; FormatRect takes them off.
constexpr int kMargin = 2;

// A half-open range of offsets into the text. The break or spaces between two lines belong to
// neither range: "ab\r\ncd" gives 0 to 2 and 4 to 6.
struct Line {
    int start = 0;
    int end = 0;  // past the last character shown (before "\r\n" or the wrap's spaces)
};

struct Edit : ControlBase {
    std::string text;
    // The end of the selection that stays put while the caret moves. It may lie before or after
    // the caret; when the two are equal nothing is selected.
    int anchor = 0;
    int caret = 0;
    int limit = kMaxText;
    bool modified = false;
    bool canUndo = false;
    // The whole text as it was before the last edit, not a difference; it counts only while
    // canUndo is set.
    std::string undoText;
    int undoAnchor = 0;
    int undoCaret = 0;
    int scrollX = 0;  // pixels scrolled to the left
    // Index into lines of the first line shown; a single-line control leaves it at 0.
    int topLine = 0;
    bool focus = false;
    // Set from the button press until its release, while mouse moves extend the selection.
    bool tracking = false;
    char passwordChar = '*';
    // Filled by Layout, which leaves at least one entry even for empty text. Other functions index
    // it with LineOf's result unchecked and rely on that.
    std::vector<Line> lines;
    // Kept at 1 or more by Layout, because it is used as a divisor.
    int lineHeight = 16;
};

// A static inside the function is built on first use, so the store does not depend on the order in
// which static objects are initialised.
ControlStore<Edit>& Edits() {
    static ControlStore<Edit> store;
    return store;
}

DWORD StyleOf(HWND h) {
    return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
}
bool Multi(HWND h) {
    return (StyleOf(h) & ES_MULTILINE) != 0;
}

// Dragging or Shift+Left can put the caret before the anchor, so code that needs an ordered range
// uses this and SelEnd.
int SelStart(const Edit& e) {
    return std::min(e.anchor, e.caret);
}
int SelEnd(const Edit& e) {
    return std::max(e.anchor, e.caret);
}

// A DC on the control with its font selected; measures and draws.
class EditDC {
  public:
    // Members are initialised in the order they are declared, so dc_ must stay declared before
    // old_, whose initialiser selects the font into it.
    EditDC(HWND h, const Edit& e) : h_(h), dc_(GetDC(h)), old_(SelectControlFont(dc_, e.font)) {}
    ~EditDC() {
        // The former font goes back first, while the DC is still held.
        SelectObject(dc_, old_);
        ReleaseDC(h_, dc_);
    }
    // A copy would restore the font and release the same DC a second time.
    EditDC(const EditDC&) = delete;
    EditDC& operator=(const EditDC&) = delete;
    HDC get() const { return dc_; }

  private:
    HWND h_;
    HDC dc_;
    HGDIOBJ old_;
};

// What is drawn for text[from, to): the text itself, or password characters.
std::string Shown(HWND h, const Edit& e, int from, int to) {
    // One password character stands for each byte, so offsets into the text and into what is drawn
    // stay the same.
    if (StyleOf(h) & ES_PASSWORD)
        return std::string(static_cast<std::size_t>(to - from), e.passwordChar);
    return e.text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

// Measures what is drawn rather than the raw text, so the caret and hit testing also match in a
// password field.
int Width(HWND h, const Edit& e, HDC dc, int from, int to) {
    return TextWidth(dc, Shown(h, e, from, to));
}

// The area for text, in client coordinates: the margins come off both sides, and a multi-line
// control also starts one pixel lower.
RECT FormatRect(HWND h) {
    RECT r;
    GetClientRect(h, &r);
    InflateRect(&r, -kMargin, 0);
    if (!Multi(h)) {
        // A single line sits in the middle of the control's height.
        return r;
    }
    r.top = I16(r.top + 1);
    return r;
}

// Rebuilds the lines from the start of the text. Each pass finds the end of the current paragraph,
// then either emits one wrapped row and stays in the paragraph, or emits the rest of it and steps
// over the line break. Topline, scrollX and caret are not touched, so callers scroll afterwards
// where needed.
void Layout(HWND h, Edit& e) {
    EditDC dc(h, e);
    TEXTMETRIC tm{};
    GetTextMetrics(dc.get(), &tm);
    e.lineHeight = std::max<int>(1, tm.tmHeight);
    e.lines.clear();
    int n = static_cast<int>(e.text.size());
    if (!Multi(h)) {
        e.lines.push_back(Line{0, n});
        return;
    }
    bool wrap = !(StyleOf(h) & ES_AUTOHSCROLL);
    RECT fr = FormatRect(h);
    // A control narrower than its margins still gets one pixel of room.
    int room = std::max(1, fr.right - fr.left);
    int start = 0;
    while (true) {
        int hard = start;
        while (hard < n && e.text[static_cast<std::size_t>(hard)] != '\r' &&
               e.text[static_cast<std::size_t>(hard)] != '\n')
            ++hard;
        int end = hard;
        int next = hard;
        if (wrap && Width(h, e, dc.get(), start, hard) > room) {
            // Break after the last space that fits, or inside a word too long for a line.
            int fit = start + 1;
            // Counting starts at one character, so a row takes at least one even when it is wider
            // than the room, and the loop always moves forward.
            while (fit < hard && Width(h, e, dc.get(), start, fit + 1) <= room)
                ++fit;
            int space = fit;
            // Steps back from the longest fit to a word boundary. With room for five equal-width
            // characters, "one two" fits up to "one t"; stepping back from 5 to 4 leaves "two"
            // whole for the next row.
            while (space > start && e.text[static_cast<std::size_t>(space - 1)] != ' ' &&
                   space < hard && e.text[static_cast<std::size_t>(space)] != ' ')
                --space;
            // No boundary was found in the row, so the word is cut where it stops fitting: with
            // room for four, "abcdefgh" becomes 0 to 4 and 4 to 8.
            if (space <= start)
                space = fit;
            end = space;
            next = space;
            // Spaces at the break are skipped so the next row does not begin with them; they stay
            // in the text and count as positions of the row above.
            while (next < hard && e.text[static_cast<std::size_t>(next)] == ' ')
                ++next;
            e.lines.push_back(Line{start, end});
            start = next;
            // The rest of the paragraph is measured again from the new start, without stepping
            // over a line break.
            continue;
        }
        e.lines.push_back(Line{start, end});
        // The test comes after the push, so empty text has one line and text ending in a break
        // gets an empty last one: "ab\r\n" gives 0 to 2 and 4 to 4.
        if (hard >= n)
            break;
        next = hard + 1;
        // "\r\n" counts as one break, and a lone '\r' or '\n' is accepted as a break too.
        if (e.text[static_cast<std::size_t>(hard)] == '\r' && next < n &&
            e.text[static_cast<std::size_t>(next)] == '\n')
            ++next;
        start = next;
    }
}

int LineOf(const Edit& e, int pos) {
    for (std::size_t i = e.lines.size(); i-- > 0;)
        if (e.lines[i].start <= pos)
            return static_cast<int>(i);
    return 0;
}

// Counts whole lines only: 50 pixels at a line height of 16 give 3. A control lower than one line
// still counts as showing one, so paging moves.
int VisibleLines(HWND h, const Edit& e) {
    RECT fr = FormatRect(h);
    return std::max(1, (fr.bottom - fr.top) / e.lineHeight);
}

// The x of the line's first character. Only left-aligned and single-line text follows scrollX;
// centred and right-aligned lines are placed by their own width.
int LineLeft(HWND h, const Edit& e, HDC dc, const Line& l) {
    RECT fr = FormatRect(h);
    DWORD align = StyleOf(h) & 0x3;
    if (!Multi(h) || align == ES_LEFT)
        return fr.left - e.scrollX;
    int w = Width(h, e, dc, l.start, l.end);
    return align == ES_CENTER ? (fr.left + fr.right - w) / 2 : fr.right - w;
}

// A single line is centred: a height of 24 with 16-pixel text puts it at 4. When the text is
// taller than the control, the maximum keeps its top in view. A multi-line result may lie outside
// the client area for a line scrolled out of sight.
int LineTop(HWND h, const Edit& e, int line) {
    RECT fr = FormatRect(h);
    if (!Multi(h))
        return std::max<int>(fr.top, (fr.top + fr.bottom - e.lineHeight) / 2);
    return fr.top + (line - e.topLine) * e.lineHeight;
}

POINT PosToPoint(HWND h, const Edit& e, int pos) {
    EditDC dc(h, e);
    int line = LineOf(e, pos);
    const Line& l = e.lines[static_cast<std::size_t>(line)];
    // A position in a line break or in the spaces of a wrap has no place of its own and is shown
    // at the line's end.
    int at = std::min(pos, l.end);
    int x = LineLeft(h, e, dc.get(), l) + Width(h, e, dc.get(), l.start, at);
    return POINT{I16(x), I16(LineTop(h, e, line))};
}

int PointToPos(HWND h, const Edit& e, POINT p) {
    EditDC dc(h, e);
    int line = 0;
    if (Multi(h)) {
        RECT fr = FormatRect(h);
        line = e.topLine + (p.y - fr.top) / e.lineHeight - (p.y < fr.top ? 1 : 0);
        // A point below the last line or above the first still picks an existing line, as when the
        // mouse is dragged outside the control.
        line = std::clamp(line, 0, static_cast<int>(e.lines.size()) - 1);
    }
    const Line& l = e.lines[static_cast<std::size_t>(line)];
    int left = LineLeft(h, e, dc.get(), l);
    int best = l.start;
    // Between two character boundaries the nearer one is taken: with boundaries at 10 and 18, x 13
    // gives the first and x 15 the second. A point past the last character gives the line's end.
    for (int i = l.start; i <= l.end; ++i) {
        int x = left + Width(h, e, dc.get(), l.start, i);
        if (x <= p.x)
            best = i;
        if (x > p.x) {
            int prev = left + Width(h, e, dc.get(), l.start, i - 1);
            if (p.x - prev > x - p.x)
                best = i;
            break;
        }
    }
    return best;
}

void UpdateScrollBars(HWND h, const Edit& e) {
    if (!Multi(h) || !(StyleOf(h) & WS_VSCROLL))
        return;
    // The last line may be scrolled up to the top of the control, so the range ends at its index,
    // not a page earlier.
    int maxTop = std::max(0, static_cast<int>(e.lines.size()) - 1);
    // The range is set without redrawing because the position set next redraws the bar. It is at
    // least 0 to 1, since Windows hides a bar whose range is empty.
    SetScrollRange(h, SB_VERT, 0, std::max(1, maxTop), FALSE);
    SetScrollPos(h, SB_VERT, e.topLine, TRUE);
}

void PlaceCaret(HWND h, const Edit& e) {
    // The caret is shared between windows, so a control without the focus must not move it.
    if (!e.focus)
        return;
    POINT p = PosToPoint(h, e, e.caret);
    SetCaretPos(p.x, p.y);
}

// Scrolls so that the caret shows; true when the view moved.
bool ScrollToCaret(HWND h, Edit& e) {
    bool moved = false;
    RECT fr = FormatRect(h);
    int room = fr.right - fr.left;
    if (Multi(h)) {
        int line = LineOf(e, e.caret);
        int visible = VisibleLines(h, e);
        if (line < e.topLine) {
            e.topLine = line;
            moved = true;
        } else if (line >= e.topLine + visible) {
            e.topLine = line - visible + 1;
            moved = true;
        }
    }
    // A multi-line control that wraps does not scroll sideways, as its rows are broken to fit the
    // width.
    if (!Multi(h) || (StyleOf(h) & ES_AUTOHSCROLL)) {
        EditDC dc(h, e);
        const Line& l = e.lines[static_cast<std::size_t>(LineOf(e, e.caret))];
        int x = Width(h, e, dc.get(), l.start, std::min(e.caret, l.end));
        if (x < e.scrollX) {
            // Goes a third of the width beyond the caret so that the next few moves need no
            // scrolling. With 90 pixels of room and the caret at 100, the view starts at 70.
            e.scrollX = std::max(0, x - room / 3);
            moved = true;
        } else if (x > e.scrollX + room - 1) {
            // The same on the right: with 90 pixels of room and the caret at 200, the view starts
            // at 140, which leaves 30 pixels after the caret.
            e.scrollX = x - room + room / 3;
            moved = true;
        }
    }
    return moved;
}

// The order matters. Layout comes first because scrolling and caret placement read the lines.
// EN_UPDATE goes out when the new lines are ready but before the repaint is requested, and
// EN_CHANGE after everything else. The caller must already have put anchor and caret inside the
// new text.
void Changed(HWND h, Edit& e, bool notify) {
    Layout(h, e);
    ScrollToCaret(h, e);
    if (notify)
        NotifyParent(h, EN_UPDATE);
    UpdateScrollBars(h, e);
    Refresh(h, e);
    PlaceCaret(h, e);
    if (notify)
        NotifyParent(h, EN_CHANGE);
}

// The text is unchanged, so the lines stay valid and no layout is needed. The control is repainted
// even without scrolling, because the highlight may have changed.
void SelectionMoved(HWND h, Edit& e) {
    if (ScrollToCaret(h, e))
        UpdateScrollBars(h, e);
    Refresh(h, e);
    PlaceCaret(h, e);
}

// Inserts `insert` in place of the selection, as typing or EM_REPLACESEL does: case styles
// apply, a single line keeps to its first line, and the limit cuts what does not fit (EN_MAXTEXT).
void ReplaceSelection(HWND h, Edit& e, std::string insert) {
    DWORD style = StyleOf(h);
    if (!Multi(h)) {
        // "ab\r\ncd" pasted into a single line inserts "ab".
        auto stop = insert.find_first_of("\r\n");
        if (stop != std::string::npos)
            insert.resize(stop);
    }
    for (char& c : insert) {
        // The cast to unsigned char is needed because toupper and tolower are undefined for
        // negative values, which characters above 127 can have.
        if (style & ES_UPPERCASE)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        else if (style & ES_LOWERCASE)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    int start = SelStart(e), end = SelEnd(e);
    // The selection is about to go, so its length counts as free: a limit of 10 with 9 characters,
    // 3 of them selected, leaves room for 4. The result is negative when the limit was set below
    // the present length, hence the maximum with 0 below.
    int room = e.limit - (static_cast<int>(e.text.size()) - (end - start));
    bool full = false;
    if (static_cast<int>(insert.size()) > room) {
        insert.resize(static_cast<std::size_t>(std::max(0, room)));
        // Never split a line break.
        if (!insert.empty() && insert.back() == '\r')
            insert.pop_back();
        full = true;
    }
    // Nothing to insert and nothing to remove: the undo state and the modified flag stay as they
    // are, and only a cut insertion is reported.
    if (insert.empty() && start == end) {
        if (full)
            NotifyParent(h, EN_MAXTEXT);
        return;
    }
    // The old text serves twice: to take back an edit that proves too wide, and as the undo text.
    std::string before = e.text;
    int beforeAnchor = e.anchor, beforeCaret = e.caret;
    e.text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), insert);
    // A single line without ES_AUTOHSCROLL takes no more than its width shows.
    if (!Multi(h) && !(style & ES_AUTOHSCROLL)) {
        EditDC dc(h, e);
        RECT fr = FormatRect(h);
        if (TextWidth(dc.get(), Shown(h, e, 0, static_cast<int>(e.text.size()))) >
            fr.right - fr.left) {
            // Anchor, caret, undo state and modified flag have not been touched yet, so putting
            // the text back is enough to refuse the edit.
            e.text = before;
            NotifyParent(h, EN_MAXTEXT);
            return;
        }
    }
    // Recorded only once the edit is certain to stand, so a refused one does not lose the earlier
    // undo state.
    e.undoText = std::move(before);
    e.undoAnchor = beforeAnchor;
    e.undoCaret = beforeCaret;
    e.canUndo = true;
    e.anchor = e.caret = start + static_cast<int>(insert.size());
    e.modified = true;
    Changed(h, e, true);
    // Sent last, when the part that did fit is already in the text.
    if (full)
        NotifyParent(h, EN_MAXTEXT);
}

void Undo(HWND h, Edit& e) {
    if (!e.canUndo)
        return;
    // Swapping rather than copying keeps the undone state, so a second undo brings the edit back.
    // canUndo therefore stays set.
    std::swap(e.text, e.undoText);
    std::swap(e.anchor, e.undoAnchor);
    std::swap(e.caret, e.undoCaret);
    e.modified = true;
    Changed(h, e, true);
}

// Replaces everything, as WM_SETTEXT asks. Unlike ReplaceSelection it applies neither the case
// styles nor the limit set by EM_LIMITTEXT, only kMaxText, and a null pointer gives empty text.
void SetText(HWND h, Edit& e, LPCSTR text) {
    e.text = text ? text : "";
    if (!Multi(h)) {
        auto stop = e.text.find_first_of("\r\n");
        if (stop != std::string::npos)
            e.text.resize(stop);
    }
    if (static_cast<int>(e.text.size()) > kMaxText)
        e.text.resize(kMaxText);
    // Reset before Changed, whose layout and scrolling would otherwise work with offsets into the
    // old text. The undo state is dropped as well, so replaced text cannot be brought back.
    e.anchor = e.caret = 0;
    e.scrollX = 0;
    e.topLine = 0;
    e.canUndo = false;
    e.modified = false;
    Changed(h, e, true);
}

// Clamps the position, so callers may pass one step too far, such as -1 for Left at the start.
// Extending leaves the anchor in place, which grows or shrinks the selection.
void MoveCaret(HWND h, Edit& e, int pos, bool extend) {
    pos = std::clamp(pos, 0, static_cast<int>(e.text.size()));
    e.caret = pos;
    if (!extend)
        e.anchor = pos;
    SelectionMoved(h, e);
}

int LineEndOf(const Edit& e, int line) {
    return e.lines[static_cast<std::size_t>(line)].end;
}

// The position one line up or down at the caret's x.
int VerticalMove(HWND h, Edit& e, int delta) {
    int line = LineOf(e, e.caret);
    // Page keys pass a whole page as delta, so the target is held within the lines that exist.
    int target = std::clamp(line + delta, 0, static_cast<int>(e.lines.size()) - 1);
    POINT p = PosToPoint(h, e, e.caret);
    p.y = I16(LineTop(h, e, target));
    return PointToPos(h, e, p);
}

// Only blanks, tabs and line-break characters separate words; punctuation does not, so "foo,bar"
// is one word.
bool IsWordChar(char c) {
    return c != ' ' && c != '\t' && c != '\r' && c != '\n';
}

// Puts the selection on the clipboard as CF_TEXT (a password field gives nothing away).
void CopySelection(HWND h, const Edit& e) {
    int start = SelStart(e), end = SelEnd(e);
    // Opening comes last in the condition, so the clipboard is opened only when there is something
    // to copy, and from here on it has to be closed.
    if (start == end || (StyleOf(h) & ES_PASSWORD) || !OpenClipboard(h))
        return;
    EmptyClipboard();
    std::size_t n = static_cast<std::size_t>(end - start);
    // One byte more than the selection, for the NUL that ends CF_TEXT.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(n + 1));
    if (auto* p = block ? static_cast<char*>(GlobalLock(block)) : nullptr) {
        std::memcpy(p, e.text.data() + start, n);
        p[n] = 0;
        // Unlocked before it is handed over. Once SetClipboardData accepts the block it belongs to
        // the clipboard, so it must not be freed here.
        GlobalUnlock(block);
        SetClipboardData(CF_TEXT, block);
    }
    CloseClipboard();
}

// Replaces the selection with the clipboard's CF_TEXT, read no further than its block.
void Paste(HWND h, Edit& e) {
    if (!OpenClipboard(h))
        return;
    HGLOBAL block = HGLOBAL(GetClipboardData(CF_TEXT));
    std::string text;
    if (auto* p = block ? static_cast<const char*>(GlobalLock(block)) : nullptr) {
        std::size_t room = GlobalSize(block);
        // The size of the block bounds the search for the NUL, so data without one is not read
        // past its end. The text is copied because the block stays the clipboard's.
        text.assign(p, strnlen(p, room));
        GlobalUnlock(block);
    }
    // Closed before ReplaceSelection, whose notifications run the parent's code while the
    // clipboard would still be held open.
    CloseClipboard();
    if (!text.empty())
        ReplaceSelection(h, e, std::move(text));
}

void OnKeyDown(HWND h, Edit& e, int vk) {
    // GetKeyState reports a key held down in its top bit, which makes the value negative.
    bool shift = GetKeyState(VK_SHIFT) < 0;
    int len = static_cast<int>(e.text.size());
    switch (vk) {
        case VK_LEFT: {
            // Without Shift, Left on a selection only collapses it to its start; otherwise it goes
            // one character back.
            int to = (!shift && e.anchor != e.caret) ? SelStart(e) : e.caret - 1;
            // Keeps the caret from landing between '\r' and '\n': in "ab\r\ncd" Left from 4
            // reaches 3 and then steps on to 2.
            if (to > 0 && e.text[static_cast<std::size_t>(to)] == '\n' &&
                e.text[static_cast<std::size_t>(to - 1)] == '\r')
                --to;
            MoveCaret(h, e, to, shift);
            break;
        }
        case VK_RIGHT: {
            int to = (!shift && e.anchor != e.caret) ? SelEnd(e) : e.caret + 1;
            // The same going forward: in "ab\r\ncd" Right from 2 reaches 3 and then steps on to 4.
            if (to < len && to > 0 && e.text[static_cast<std::size_t>(to - 1)] == '\r' &&
                e.text[static_cast<std::size_t>(to)] == '\n')
                ++to;
            MoveCaret(h, e, to, shift);
            break;
        }
        case VK_HOME:
            MoveCaret(h, e, e.lines[static_cast<std::size_t>(LineOf(e, e.caret))].start, shift);
            break;
        case VK_END:
            MoveCaret(h, e, LineEndOf(e, LineOf(e, e.caret)), shift);
            break;
        case VK_UP:
        case VK_DOWN:
            // In a single-line control Up and Down act as Left and Right.
            if (Multi(h))
                MoveCaret(h, e, VerticalMove(h, e, vk == VK_UP ? -1 : 1), shift);
            else
                MoveCaret(h, e, vk == VK_UP ? e.caret - 1 : e.caret + 1, shift);
            break;
        case VK_PRIOR:
        case VK_NEXT:
            if (Multi(h)) {
                int page = VisibleLines(h, e);
                MoveCaret(h, e, VerticalMove(h, e, vk == VK_PRIOR ? -page : page), shift);
            }
            break;
        case VK_INSERT:
            // Ctrl+Ins copies, Shift+Ins pastes.
            if (GetKeyState(VK_CONTROL) < 0)
                SendMessage(h, WM_COPY, 0, 0);
            else if (shift)
                SendMessage(h, WM_PASTE, 0, 0);
            break;
        case VK_DELETE:
            if (shift) {
                SendMessage(h, WM_CUT, 0, 0);
                break;
            }
            // With nothing selected, the next character, or a whole "\r\n", is selected by moving
            // the anchor and then deleted like any selection. Undo restores that anchor too, so
            // the character comes back selected.
            if (e.anchor == e.caret) {
                if (e.caret >= len)
                    break;
                int to = e.caret + 1;
                if (e.text[static_cast<std::size_t>(e.caret)] == '\r' && to < len &&
                    e.text[static_cast<std::size_t>(to)] == '\n')
                    ++to;
                e.anchor = to;
            }
            ReplaceSelection(h, e, "");
            break;
        default:
            break;
    }
}

void OnChar(HWND h, Edit& e, int ch) {
    if (ch == VK_BACK) {
        // Backspace works like Delete but moves the anchor backwards, again taking "\r\n" as one.
        if (e.anchor == e.caret) {
            if (e.caret == 0)
                return;
            int from = e.caret - 1;
            if (from > 0 && e.text[static_cast<std::size_t>(from)] == '\n' &&
                e.text[static_cast<std::size_t>(from - 1)] == '\r')
                --from;
            e.anchor = from;
        }
        ReplaceSelection(h, e, "");
        return;
    }
    // Either code is stored as the full "\r\n" pair; a single-line control ignores it.
    if (ch == '\r' || ch == '\n') {
        if (Multi(h))
            ReplaceSelection(h, e, "\r\n");
        return;
    }
    if (ch == '\t') {
        if (Multi(h))
            ReplaceSelection(h, e, "\t");
        return;
    }
    // Drops the remaining control codes, such as the 3 that Ctrl+C produces, so they do not end up
    // in the text.
    if (ch < 0x20)
        return;
    ReplaceSelection(h, e, std::string(1, static_cast<char>(ch)));
}

void Paint(HWND h, Edit& e) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    HGDIOBJ oldFont = SelectControlFont(dc, e.font);
    RECT client;
    GetClientRect(h, &client);
    HBRUSH back = ControlColors(h, dc, CTLCOLOR_EDIT);
    // Fills the whole client area, margins included, because WM_ERASEBKGND leaves the background
    // undrawn.
    FillRect(dc, &client, back);
    bool enabled = IsWindowEnabled(h);
    // Set after ControlColors, so a disabled control is grey whatever text colour the parent
    // chose.
    if (!enabled)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    // Remembered so that it can be put back after a highlighted run, including a colour set by the
    // parent.
    COLORREF textColor = GetTextColor(dc);
    RECT fr = FormatRect(h);
    // Text scrolled sideways would otherwise run into the margins.
    IntersectClipRect(dc, fr.left, client.top, fr.right, client.bottom);
    // The selection is kept without the focus but shown only with ES_NOHIDESEL.
    bool showSel = e.focus || (StyleOf(h) & ES_NOHIDESEL);
    int s0 = SelStart(e), s1 = SelEnd(e);
    SetBkMode(dc, TRANSPARENT);
    int first = Multi(h) ? e.topLine : 0;
    // One line more than fits whole, so that a line partly visible at the bottom is drawn too.
    int last = Multi(h)
                   ? std::min<int>(static_cast<int>(e.lines.size()), first + VisibleLines(h, e) + 1)
                   : 1;
    for (int i = first; i < last; ++i) {
        const Line& l = e.lines[static_cast<std::size_t>(i)];
        int x = LineLeft(h, e, dc, l);
        int y = LineTop(h, e, i);
        // Up to three runs: before, inside and after the selection.
        int cuts[4] = {l.start, std::clamp(s0, l.start, l.end), std::clamp(s1, l.start, l.end),
                       l.end};
        // For a line from 10 to 20 and a selection from 14 to 30 the cuts are 10, 14, 20, 20: a
        // plain run, a highlighted one and an empty one that is skipped. A line outside the
        // selection comes out as one plain run.
        for (int run = 0; run < 3; ++run) {
            if (cuts[run + 1] <= cuts[run])
                continue;
            std::string s = Shown(h, e, cuts[run], cuts[run + 1]);
            bool selected = run == 1 && showSel;
            if (selected) {
                SetBkMode(dc, OPAQUE);
                SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
                SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            }
            TextOut(dc, x, y, s.c_str(), static_cast<int>(s.size()));
            if (selected) {
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, textColor);
            }
            // The next run starts where this one ended, measured in the same font.
            x += TextWidth(dc, s);
        }
    }
    SelectObject(dc, oldFont);
    EndPaint(h, &ps);
}

// A negative line means the one with the caret; a line past the end gives -1.
int LineIndex(const Edit& e, int line, int caretLine) {
    if (line < 0)
        line = caretLine;
    if (line >= static_cast<int>(e.lines.size()))
        return -1;
    return e.lines[static_cast<std::size_t>(line)].start;
}

void OnVScroll(HWND h, Edit& e, WPARAM code, int pos) {
    int maxTop = std::max(0, static_cast<int>(e.lines.size()) - 1);
    std::optional<int> moved = ScrolledTop(code, e.topLine, VisibleLines(h, e), pos, maxTop);
    if (!moved)
        return;
    int top = *moved;
    // ScrolledTop may go past either end, so the result is clamped here. If the top line then
    // stays the same, nothing is repainted and the parent is not told.
    top = std::clamp(top, 0, maxTop);
    if (top == e.topLine)
        return;
    e.topLine = top;
    UpdateScrollBars(h, e);
    Refresh(h, e);
    // The caret keeps its text position and moves with the text, even out of view; scrolling does
    // not change the selection.
    PlaceCaret(h, e);
    NotifyParent(h, EN_VSCROLL);
}

// Extends both ways from pos to the nearest separators. Just after a word it still takes that
// word: in "ab cd" position 2 selects 0 to 2. Between two separators the selection is empty.
void SelectWord(HWND h, Edit& e, int pos) {
    int len = static_cast<int>(e.text.size());
    int a = pos, b = pos;
    while (a > 0 && IsWordChar(e.text[static_cast<std::size_t>(a - 1)]))
        --a;
    while (b < len && IsWordChar(e.text[static_cast<std::size_t>(b)]))
        ++b;
    e.anchor = a;
    e.caret = b;
    SelectionMoved(h, e);
}

}  // namespace

LRESULT EditProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    // The state must exist before the lookup below. Messages that arrive before WM_NCCREATE or
    // after WM_NCDESTROY find none and get the default handling.
    if (message == WM_NCCREATE)
        Edits().Make(h);
    Edit* e = Edits().Get(h);
    if (!e)
        return DefWindowProc(h, message, wParam, lParam);
    LRESULT result = 0;
    // WM_SETFONT is held back because a new font also needs a new layout and caret; its case below
    // calls the common handler itself.
    if (message != WM_SETFONT && HandleCommonMessage(h, *e, message, wParam, lParam, result))
        return result;
    switch (message) {
        // Only stores the initial text; the lines are first laid out at WM_CREATE.
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
            e->text = cs && cs->lpszName ? cs->lpszName : "";
            if (!(cs->style & ES_MULTILINE)) {
                auto stop = e->text.find_first_of("\r\n");
                if (stop != std::string::npos)
                    e->text.resize(stop);
            }
            return TRUE;
        }
        case WM_CREATE:
            Layout(h, *e);
            UpdateScrollBars(h, *e);
            return 0;
        case WM_NCDESTROY:
            // This frees the state that e points to, so nothing after it may use e.
            Edits().Drop(h);
            return DefWindowProc(h, message, wParam, lParam);
        case WM_SIZE:
            // A new width can change where lines wrap, and a smaller control can leave the caret
            // outside the view.
            Layout(h, *e);
            ScrollToCaret(h, *e);
            Refresh(h, *e);
            return 0;
        case WM_SETFONT:
            // Stores the font first, since Layout measures with it.
            HandleCommonMessage(h, *e, message, wParam, lParam, result);
            Layout(h, *e);
            if (e->focus) {
                // The caret is as high as a line, so a new font needs a new caret. A caret is
                // created hidden and has to be shown again.
                CreateCaret(h, HBITMAP(), 1, e->lineHeight);
                PlaceCaret(h, *e);
                ShowCaret(h);
            }
            return 0;
        case WM_PAINT:
            Paint(h, *e);
            return 0;
        case WM_ERASEBKGND:
            // Reports the background as erased; Paint fills it.
            return 1;
        case WM_SETTEXT:
            SetText(h, *e, reinterpret_cast<LPCSTR>(lParam));
            return TRUE;
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<LPSTR>(lParam);
            if (!buffer || wParam == 0)
                return 0;
            // wParam counts the NUL: a buffer of 5 receives "abcd" from "abcdef". The zero check
            // above keeps the subtraction from wrapping round.
            std::size_t n = std::min<std::size_t>(wParam - 1, e->text.size());
            std::memcpy(buffer, e->text.data(), n);
            buffer[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(e->text.size());
        case WM_GETDLGCODE:
            // DLGC_WANTALLKEYS lets Enter and Tab reach a multi-line control; in a single-line one
            // the dialog manager keeps them.
            return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS |
                   (Multi(h) ? DLGC_WANTALLKEYS : 0);
        case WM_SETFOCUS:
            // Must be set before PlaceCaret, which does nothing without the focus.
            e->focus = true;
            CreateCaret(h, HBITMAP(), 1, e->lineHeight);
            PlaceCaret(h, *e);
            ShowCaret(h);
            Refresh(h, *e);
            NotifyParent(h, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            e->focus = false;
            e->tracking = false;
            DestroyCaret();
            Refresh(h, *e);
            NotifyParent(h, EN_KILLFOCUS);
            return 0;
        case WM_LBUTTONDOWN: {
            // Taking the focus first creates the caret, so the move below can place it.
            if (GetFocus() != h)
                SetFocus(h);
            int pos = PointToPos(h, *e, UnpackPoint(lParam));
            MoveCaret(h, *e, pos, (wParam & MK_SHIFT) != 0);
            // With the mouse captured, moves outside the window still arrive and the drag can go
            // on there.
            SetCapture(h);
            e->tracking = true;
            return 0;
        }
        case WM_LBUTTONDBLCLK:
            SelectWord(h, *e, PointToPos(h, *e, UnpackPoint(lParam)));
            return 0;
        case WM_MOUSEMOVE:
            // Extending keeps the anchor where the button went down.
            if (e->tracking)
                MoveCaret(h, *e, PointToPos(h, *e, UnpackPoint(lParam)), true);
            return 0;
        case WM_LBUTTONUP:
            if (e->tracking) {
                e->tracking = false;
                ReleaseCapture();
            }
            return 0;
        case WM_KEYDOWN:
            OnKeyDown(h, *e, static_cast<int>(wParam));
            return 0;
        case WM_CHAR:
            OnChar(h, *e, static_cast<int>(wParam & 0xFF));
            return 0;
        case WM_VSCROLL:
            OnVScroll(h, *e, wParam, static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam))));
            return 0;
        case WM_CLEAR:
            if (e->anchor != e->caret)
                ReplaceSelection(h, *e, "");
            return 0;
        case WM_COPY:
            CopySelection(h, *e);
            return 0;
        case WM_CUT:
            // CopySelection copies nothing from a password field, so cutting there would simply
            // lose the text.
            if (e->anchor != e->caret && !(StyleOf(h) & ES_PASSWORD)) {
                CopySelection(h, *e);
                ReplaceSelection(h, *e, "");
            }
            return 0;
        case WM_PASTE:
            Paste(h, *e);
            return 0;
        case WM_UNDO:
        case EM_UNDO:
            Undo(h, *e);
            return e->canUndo;
        case EM_CANUNDO:
            return e->canUndo;
        case EM_EMPTYUNDOBUFFER:
            e->canUndo = false;
            e->undoText.clear();
            return 0;
        case EM_GETSEL:
            // The low word is the start and the high word the position after the last selected
            // character: characters 2 to 4 give 2 and 5.
            return static_cast<LRESULT>(
                MAKELONG(static_cast<WORD>(SelStart(*e)), static_cast<WORD>(SelEnd(*e))));
        case EM_SETSEL: {
            int len = static_cast<int>(e->text.size());
            int start = static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam)));
            int end = static_cast<std::int16_t>(HIWORD(static_cast<DWORD>(lParam)));
            if (start < 0) {
                // No selection: the caret stays where it is.
                e->anchor = e->caret;
            } else {
                // A negative or too large end means the end of the text, so 0 and -1 select
                // everything. The caret goes to the end of the range.
                if (end < 0 || end > len)
                    end = len;
                e->anchor = std::min(start, len);
                e->caret = end;
            }
            SelectionMoved(h, *e);
            return TRUE;
        }
        case EM_REPLACESEL:
            // A null pointer counts as empty text, which deletes the selection.
            ReplaceSelection(
                h, *e, reinterpret_cast<LPCSTR>(lParam) ? reinterpret_cast<LPCSTR>(lParam) : "");
            return 0;
        case EM_LIMITTEXT: {
            int limit = static_cast<int>(static_cast<WORD>(wParam));
            // Zero, or a value above the maximum such as 40000, means kMaxText. Text already
            // longer than the new limit is not cut; the limit applies to later insertions.
            e->limit = (limit <= 0 || limit > kMaxText) ? kMaxText : limit;
            return 0;
        }
        case EM_GETMODIFY:
            return e->modified;
        case EM_SETMODIFY:
            e->modified = wParam != 0;
            return 0;
        case EM_GETLINECOUNT:
            return static_cast<LRESULT>(e->lines.size());
        case EM_LINEINDEX:
            // The cast to 16 bits turns 0xFFFF into -1, which asks for the caret's line.
            return LineIndex(*e, static_cast<std::int16_t>(wParam), LineOf(*e, e->caret));
        case EM_LINEFROMCHAR: {
            int pos = static_cast<std::int16_t>(wParam);
            return LineOf(*e, pos < 0 ? e->caret : pos);
        }
        case EM_LINELENGTH: {
            int pos = static_cast<std::int16_t>(wParam);
            // wParam is a character position, not a line number; a negative one means the caret.
            // The length leaves out the line break and the spaces skipped at a wrap.
            const Line& l =
                e->lines[static_cast<std::size_t>(LineOf(*e, pos < 0 ? e->caret : pos))];
            return l.end - l.start;
        }
        case EM_GETLINE: {
            auto* buffer = reinterpret_cast<LPSTR>(lParam);
            int line = static_cast<std::int16_t>(wParam);
            if (!buffer || line < 0 || line >= static_cast<int>(e->lines.size()))
                return 0;
            // The caller puts the buffer's size in its first two bytes, low byte first: 0x2C, 0x01
            // is 300. It must be read before the text overwrites it. No NUL is added, so the
            // caller relies on the returned count.
            int room = static_cast<BYTE>(buffer[0]) | (static_cast<BYTE>(buffer[1]) << 8);
            const Line& l = e->lines[static_cast<std::size_t>(line)];
            int n = std::min(room, l.end - l.start);
            std::memcpy(buffer, e->text.data() + l.start, static_cast<std::size_t>(n));
            return n;
        }
        case EM_LINESCROLL: {
            int lines = static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam)));
            if (Multi(h))
                OnVScroll(h, *e, SB_THUMBPOSITION, e->topLine + lines);
            return TRUE;
        }
        case EM_GETRECT: {
            if (auto* r = reinterpret_cast<LPRECT>(lParam))
                *r = FormatRect(h);
            return 0;
        }
        case EM_SETPASSWORDCHAR:
            // Zero leaves the present password character in place.
            if (wParam) {
                e->passwordChar = static_cast<char>(wParam);
                Refresh(h, *e);
            }
            return 0;
        default:
            return DefWindowProc(h, message, wParam, lParam);
    }
}

}  // namespace win16::user
