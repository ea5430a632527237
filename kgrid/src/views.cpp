// The grid's companions: column and row headers, the status line, the edit box, the auto-scroll
// timer and the row/column size dialog.
#include <kbase/alloc.h>
#include <kgrid/window.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "internal.h"

namespace {

// One number of a header, centred in its cell (an offset of at least 1).
void HeaderNumber(HDC dc, short number, short x, short y, short size, bool across) {
    char text[8];
    const int length = std::snprintf(text, sizeof text, "%d", number);
    const DWORD extent = GetTextExtent(dc, text, length);
    const short used = short(across ? LOWORD(extent) : HIWORD(extent));
    // A cell of 60 with text 16 wide gives (60 - 16) / 2 = 22. A cell of 10 would give -3, so the
    // text starts at 1 and runs over the far edge instead of the near one.
    const short offset = std::max<short>(short((size - used) / 2), 1);
    if (across) {
        TextOut(dc, x + offset, 2, text, length);
    } else {
        TextOut(dc, 2, y + offset, text, length);
    }
}

}  // namespace

// Headers -------------------------------------------------------------------------------------

void Col::AdjustView() {
    short w, h, s;
    frame_->Layout(w, h, s);
    const short wm = frame_->GetWidthMargin();
    const short hm = frame_->GetHeightMargin();
    // The column header sits under the edit box, which takes the first hm pixels, and starts right
    // of the row header's width wm.
    Move(wm, hm, short(w - wm), hm, 0);
    Invalidate();
    Show();
}

short Col::PaintHandler(KRVS_PointSize* area) {
    const SSInfo& info = frame_->GetInfo();
    HDC dc = GetDC(GetHandle());
    SetBkMode(dc, TRANSPARENT);
    short column = info.leftColumn;
    long x = 0;
    if (area->x > 0) {
        // Walks past the start of the damaged area and then takes one column back, so a partly
        // covered column is drawn whole. With widths of 60 and an area from 130, x runs 60, 120,
        // 180 and steps back to 120.
        while (x < area->x) {
            x += info.GetColWidth(column++);
        }
        --column;
        x -= info.GetColWidth(column);
    }
    // The test on column ends the loop if the short wraps to a negative number after 32767.
    while (x < area->x + area->width && column > 0) {
        const short width = info.GetColWidth(column);
        HeaderNumber(dc, column, short(x), 0, width, true);
        x += width;
        ++column;
    }
    ReleaseDC(GetHandle(), dc);
    return 0;
}

void Row::AdjustView() {
    short w, h, s;
    frame_->Layout(w, h, s);
    const short wm = frame_->GetWidthMargin();
    const short hm = frame_->GetHeightMargin();
    // The row header starts below the edit box and the column header, and s * hm is the height
    // that the strips take together. With h = 300, hm = 20 and s = 3 it covers 40 to 280, where
    // the status line begins.
    Move(0, short(2 * hm), wm, short(h - s * hm), 0);
    Invalidate();
    Show();
}

short Row::PaintHandler(KRVS_PointSize* area) {
    const SSInfo& info = frame_->GetInfo();
    HDC dc = GetDC(GetHandle());
    SetBkMode(dc, TRANSPARENT);
    short row = info.topRow;
    long y = 0;
    // The same walk as in the column header, with heights: go past the start of the area, then one
    // row back.
    if (area->y > 0) {
        while (y < area->y) {
            y += info.GetRowHeight(row++);
        }
        --row;
        y -= info.GetRowHeight(row);
    }
    while (y < area->y + area->height && row > 0) {
        const short height = info.GetRowHeight(row);
        HeaderNumber(dc, row, 0, short(y), height, false);
        y += height;
        ++row;
    }
    ReleaseDC(GetHandle(), dc);
    return 0;
}

// Status line ---------------------------------------------------------------------------------

std::string Status::StatusText(char state, short column, short row) {
    const char* word = state == 'E' ? "Enter" : state == 'M' ? "Edit" : "Ready";
    char text[64];
    // The word is padded to 16 characters so that a shorter one paints over the rest of a longer
    // one: "Edit" has to cover all of "Ready".
    std::snprintf(text, sizeof text, "%3d,%3d   %-16s", column, row, word);
    return text;
}

void Status::AdjustView() {
    if (!frame_->IsStatusShown()) {
        return;
    }
    short w, h, s;
    frame_->Layout(w, h, s);
    const short hm = frame_->GetHeightMargin();
    Move(0, short(h - hm), w, hm, 0);
    Invalidate();
    Show();
}

void Status::DisplayStatus() {
    // Callers need not check whether the status line is shown or its window exists yet; in both
    // cases the call does nothing.
    if (!frame_->IsStatusShown() || !GetHandle()) {
        return;
    }
    const SSInfo& info = frame_->GetInfo();
    const std::string text =
        StatusText(info.GetStatusBarState(), info.activeColumn, info.activeRow);
    HDC dc = GetDC(GetHandle());
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    TextOut(dc, 2, 2, text.c_str(), int(text.size()));
    ReleaseDC(GetHandle(), dc);
}

short Status::PaintHandler(KRVS_PointSize*) {
    DisplayStatus();
    return 0;
}

// Edit box ------------------------------------------------------------------------------------

Entry::~Entry() {
    KfgFree(saved_);
}

void Entry::AdjustView() {
    short w, h, s;
    frame_->Layout(w, h, s);
    Move(0, 0, w, frame_->GetHeightMargin(), 0);
    Invalidate();
    Show();
}

// Starts an edit. The status letter tells how it began, so callers set it before they move the
// focus here: 'E' after typing on the grid, 'M' after F2. Any other letter means the box was
// entered directly, and the state becomes 'M'.
short Entry::FocusHandler(Boolean gained) {
    if (!gained) {
        return 0;
    }
    SSInfo& info = frame_->GetInfo();
    switch (info.GetStatusBarState()) {
        case 'E':
            // After typing over a cell the arrow keys finish the entry and move on; in the other
            // modes they move the caret within the text.
            arrowsLeave_ = 1;
            break;
        case 'M':
            arrowsLeave_ = 0;
            SelectAll();
            break;
        default:
            arrowsLeave_ = 0;
            info.SetStatusBarState('M');
            break;
    }
    if (info.GetStatusBarState() == 'E') {
        // The character typed on the grid stays, with the caret after it.
        const short length = GetTextLength();
        SetSelection(length, length);
    }
    info.selection = KRVS_Region{};
    frame_->GetStatus().DisplayStatus();
    // The cell is remembered here, so the text goes back to where the edit began even if the
    // active cell changes meanwhile.
    cell_.x = info.activeColumn;
    cell_.y = info.activeRow;
    // An old text already held is kept, so regaining the focus during an edit does not replace
    // what Esc restores. The fallback to an empty text marks the edit as begun when the cell has
    // none.
    if (!saved_) {
        saved_ = frame_->GetCell(cell_.x, cell_.y);
        if (!saved_) {
            saved_ = KcsNewText("");
        }
    }
    return 0;
}

// Stores the box's text in the remembered cell and repaints the grid. It does not end the edit;
// callers follow it with ExitEntryBox.
void Entry::UpdateCell() {
    char text[80];
    GetText(text, 79);
    frame_->SetCell(cell_.x, cell_.y, text);
    frame_->GetWork().Invalidate();
}

// Leaves the edit without storing anything. The saved text is freed and cleared here, so Esc has
// to use it first and the next edit reads a fresh one.
void Entry::ExitEntryBox() {
    frame_->GetInfo().SetStatusBarState('R');
    KfgFree(saved_);
    saved_ = nullptr;
    frame_->GetWork().SetFocus();
    frame_->GetStatus().DisplayStatus();
}

short Entry::KeyHandler(UINT message, WORD key) {
    switch (key) {
        case VK_RETURN:
            // Key up is swallowed too, but acts on nothing, so one press stores the text once.
            if (message == WM_KEYDOWN) {
                UpdateCell();
                ExitEntryBox();
            }
            return 1;
        case VK_ESCAPE:
            if (message == WM_KEYDOWN) {
                // Only the box needs its old text back, because the cell is not written until
                // UpdateCell.
                SetText(saved_ ? saved_ : "");
                ExitEntryBox();
            }
            return 1;
        case VK_END:
        case VK_HOME:
            // Moving the caret with Home or End shows that the text is being edited, so from then
            // on the arrows stay in the box.
            arrowsLeave_ = 0;
            return 0;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            if (arrowsLeave_ && message == WM_KEYDOWN) {
                UpdateCell();
                ExitEntryBox();
                // The same key press is passed to the grid, so one arrow both ends the entry and
                // moves the active cell.
                frame_->GetWork().KeyHandler(WM_KEYDOWN, key);
                return 1;
            }
            return 0;
        default:
            return 0;
    }
}

short Entry::CharHandler(WORD character) {
    // Enter and Esc end the edit on key down; their characters are not typed.
    return character == '\r' || character == 27 ? 1 : 0;
}

// Auto-scroll -------------------------------------------------------------------------------

Scroll::Scroll(SpreadSheet* frame) : Timer(KgridInstance()), frame_(frame) {}

// One step of a drag: scroll if the pointer is outside the grid, then stretch the selection to the
// cell under it. The timer is stopped first and started again at the end, so no step can begin
// while another runs.
short Scroll::TimerHandler() {
    Stop();
    Work& work = frame_->GetWork();
    const SSInfo& info = frame_->GetInfo();
    KRVS_Point pointer;
    work.GetCursorPosition(&pointer);
    KRVS_PointSize area;
    work.GetClientArea(&area);
    KRVS_Point cell = pointer;
    info.CalcCellFromPoint(&cell);
    if (info.leftColumn > 1 && pointer.x < 0) {
        // Near the start there is a single column left to go back, so the step of two shrinks to
        // one; the rows below do the same.
        work.ScrollColsRelative(info.leftColumn == 2 ? -1 : -2);
    } else if (pointer.x > area.width) {
        work.ScrollColsRelative(2);
    }
    if (info.topRow > 1 && pointer.y < 0) {
        work.ScrollRowsRelative(info.topRow == 2 ? -1 : -2);
    } else if (pointer.y > area.height) {
        work.ScrollRowsRelative(2);
    }
    work.Show();
    // A point left of or above the grid can give a cell below 1, but cell numbers start at 1 and a
    // left edge of 0 means no selection.
    cell.x = std::max<short>(cell.x, 1);
    cell.y = std::max<short>(cell.y, 1);
    work.ProcessSelection(&cell);
    Start(50);
    return 1;
}

// Row height and column width dialog --------------------------------------------------------

namespace {

struct RowColDialog;

struct RowColButton : Button {
    // The button just keeps the pointer here, as the dialog is still being built when it passes
    // itself in.
    explicit RowColButton(RowColDialog* dialog) : Button(KgridInstance()), dialog(dialog) {}
    short ButtonHandler(short item) override;
    RowColDialog* dialog;
};

struct RowColDialog : DialogBoxView {
    RowColDialog(char kind, short defaultSize, short currentSize)
        : DialogBoxView(KgridInstance()),
          label(KgridInstance()),
          value(KgridInstance()),
          ok(this),
          cancel(this),
          standard(this),
          defaultSize(defaultSize),
          currentSize(currentSize),
          kind(kind) {}

    // The numbers tie each member to its control in the dialog resource. ButtonHandler tests for
    // the same 106, so the two must agree.
    short DialogBoxStartUp() override {
        label.AttachToDialogItem(this, 105);
        value.AttachToDialogItem(this, 107);
        ok.AttachToDialogItem(this, IDOK);
        cancel.AttachToDialogItem(this, IDCANCEL);
        standard.AttachToDialogItem(this, 106);
        SetDlgItemText(GetHandle(), 105, kind == 'R' ? "Row Height" : "Column Width");
        // Without a positive current size the field is not filled in.
        if (currentSize > 0) {
            ShowSize(currentSize);
        }
        value.SelectAll();
        return 1;
    }
    void ShowSize(short size) {
        char text[8];
        std::snprintf(text, sizeof text, "%d", size);
        value.SetText(text);
        value.SelectAll();
    }

    EditBox label;
    EditBox value;
    RowColButton ok;
    RowColButton cancel;
    RowColButton standard;
    short defaultSize;
    short currentSize;
    char kind;
    // Stays -1 unless OK accepts a size, so closing the dialog in some other way counts as
    // cancelled.
    short result = -1;
};

short RowColButton::ButtonHandler(short item) {
    switch (item) {
        case IDOK: {
            char text[4];
            dialog->value.GetText(text, 3);
            const int size = std::atoi(text);
            // Text that is not a number gives 0 and is refused like any size up to 10; 11 is the
            // smallest accepted.
            if (size <= 10) {
                MessageBeep(0);  // refused: the dialog stays open
                return 1;
            }
            dialog->result = short(size);
            dialog->Close();
            return 1;
        }
        case IDCANCEL:
            dialog->result = -1;
            dialog->Close();
            return 1;
        case 106:
            // Puts the default size in the field and keeps the dialog open; it takes effect only
            // through OK.
            dialog->ShowSize(dialog->defaultSize);
            return 1;
        default:
            return item;
    }
}

}  // namespace

// Returns the accepted size, or -1 when there is none, so callers must test for -1 before they use
// it.
short RunRowColDialog(char kind, short defaultSize, short currentSize) {
    RowColDialog dialog(kind, defaultSize, currentSize);
    dialog.Run(1, "ROWCOL");
    return dialog.result;
}
