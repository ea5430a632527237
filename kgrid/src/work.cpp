// The cell grid: painting, the active cell and the selection, keys, mouse and scrolling.
#include <kbase/alloc.h>
#include <kgrid/window.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "internal.h"

namespace {

// The text colour of a kind of cell; -1 leaves the context's colour.
long KindColour(WORD flags) {
    // The flags word also carries bits that are not a kind, such as CELL_BORROWED, so the mask
    // comes first. An RGB value fills at most 24 bits and is never negative, which keeps -1 free
    // as the answer for no colour.
    switch (flags & CELL_KIND_MASK) {
        case CELL_TABLE_NAME:
            return RGB(0, 0, 200);
        case CELL_ATTRIBUTE_NAME:
            return RGB(200, 0, 200);
        case CELL_RECORD_NAME:
            return RGB(0, 200, 0);
        case CELL_VALUE:
        case CELL_FORMULA_NO_TEXT:
            return RGB(0, 0, 0);
        case CELL_FORMULA_NAME:
            return RGB(200, 0, 0);
        case CELL_EMPTY:
            return RGB(50, 50, 50);
        default:
            return -1;
    }
}

// In a selection, left and top are the cell where it began and right and bottom the corner that
// moves, so they can be reversed. A drag from column 5 back to 2 is stored as 5 to 2 and comes out
// as 2 to 5.
KRVS_Region Normalised(const KRVS_Region& r) {
    return KRVS_Region{std::min(r.left, r.right), std::min(r.top, r.bottom),
                       std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

}  // namespace

Work::Work(SpreadSheet* frame) : View(KgridInstance()), frame_(frame), timer_(frame) {}

// Stops the auto-scroll timer, so that a drag cut short does not leave it running for a view that
// is gone.
Work::~Work() {
    timer_.Stop();
}

SSInfo& Work::Info() const {
    return frame_->GetInfo();
}

Boolean Work::CreateChildView(const char* className, DWORD style, short id, View* parent) {
    if (!CreateChild(className, style, id, parent)) {
        return 0;
    }
    // The scroll bars and the timer attach to this view, so its window has to exist first.
    horizontal_.Attach(this);
    horizontal_.SetOrientation(0);
    vertical_.Attach(this);
    vertical_.SetOrientation(1);
    timer_.Attach(this);
    return 1;
}

void Work::AdjustView() {
    if (frame_->IsIconic()) {
        // A minimised window has no useful size. Setting the sizes to 0 makes the next real size
        // count as new, so restoring the window repaints the whole grid.
        lastWidth_ = lastHeight_ = 0;
        return;
    }
    short w, h, s;
    frame_->Layout(w, h, s);
    const short wm = frame_->GetWidthMargin();
    const short hm = frame_->GetHeightMargin();
    Move(wm, short(2 * hm), short(w - wm), short(h - s * hm), 0);
    KRVS_PointSize area;
    GetClientArea(&area);
    if (lastWidth_ != area.width || lastHeight_ != area.height) {
        // A new size: the display range is computed again below and the whole grid repainted
        // with it (a move without repaint leaves the uncovered parts as they were).
        lastWidth_ = area.width;
        lastHeight_ = area.height;
        if (initialised_) {
            Info().ReCalcRowsCols(&area);
        } else {
            Initialize(&area);
        }
        Show();
        Invalidate();
        return;
    }
    lastWidth_ = area.width;
    lastHeight_ = area.height;
    // The size is unchanged, so the display range is brought up to date without a repaint.
    if (initialised_) {
        Info().ReCalcRowsCols(&area);
    } else {
        Initialize(&area);
    }
}

void Work::Initialize(const KRVS_PointSize* area) {
    // The range can only be computed once the client area is known, so the first call of
    // AdjustView with a real size comes here and later ones go to ReCalcRowsCols.
    initialised_ = 1;
    Info().SetLDisplayCol(area, 1);
    Info().SetTDisplayRow(area, 1);
    // Scroll-bar positions count from 0 and columns from 1: position 0 stands for column 1.
    // ScrollBy and ScrollCount convert between the two.
    horizontal_.SetRange(0, Info().columnRange, 1);
    vertical_.SetRange(0, Info().rowRange, 1);
}

// Painting ------------------------------------------------------------------------------------

short Work::PaintHandler(KRVS_PointSize* area) {
    const SSInfo& info = Info();
    HDC dc = GetDC(GetHandle());
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    short column = info.leftColumn;
    long x = 0;
    // Skips the columns that end before the damaged area. With widths of 60 and an area from 130,
    // x stops at 120, as the third column reaches 180.
    while (x + info.GetColWidth(column) <= area->x) {
        x += info.GetColWidth(column++);
    }
    for (; x < area->x + area->width; x += info.GetColWidth(column++)) {
        ::MoveTo(dc, short(x), area->y);
        LineTo(dc, short(x), short(area->y + area->height));
    }
    short row = info.topRow;
    long y = 0;
    while (y + info.GetRowHeight(row) <= area->y) {
        y += info.GetRowHeight(row++);
    }
    for (; y < area->y + area->height; y += info.GetRowHeight(row++)) {
        ::MoveTo(dc, area->x, short(y));
        LineTo(dc, short(area->x + area->width), short(y));
    }
    // GDI does not delete a pen that is still selected, so the old one goes back first.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    // The corners are moved in by one pixel, so an area that ends exactly on a grid line does not
    // pull in the next cell. With widths of 60, the area 60 to 120 is looked up at 61 and 119,
    // both in the same column.
    KRVS_Point first{short(area->x + 1), short(area->y + 1)};
    KRVS_Point last{short(area->x + area->width - 1), short(area->y + area->height - 1)};
    info.CalcCellFromPoint(&first);
    info.CalcCellFromPoint(&last);
    const KRVS_Region block{first.x, first.y, last.x, last.y};
    DisplayCellBlock(dc, &block);
    ReleaseDC(GetHandle(), dc);
    const KRVS_Region pixels{area->x, area->y, short(area->x + area->width),
                             short(area->y + area->height)};
    // The inversion works on what is already on the screen, so it comes after the grid lines and
    // the text; the active cell's frame goes on top last.
    PaintSelection(&pixels);
    ShowActiveCell(1);
    return 0;
}

// Draws a block of cells from the model, with both corners included. The model returns one array
// for the block, row after row, and this method owns it: each cell is deleted once drawn, then the
// array is freed with KfgFree.
void Work::DisplayCellBlock(HDC dc, const KRVS_Region* block) {
    kcsData* model = frame_->GetModel();
    if (!model || block->right < block->left || block->bottom < block->top) {
        return;
    }
    const WORD columns = WORD(block->right - block->left + 1);
    const WORD rows = WORD(block->bottom - block->top + 1);
    kcsCell** cells = model->GetCellArray2(WORD(block->left), WORD(block->top), columns, rows);
    if (!cells) {
        return;
    }
    const SSInfo& info = Info();
    KRVS_Point corner{block->left, block->top};
    KRVS_Point pos;
    info.CalcCellOffSet(&corner, &pos);
    SetBkMode(dc, TRANSPARENT);
    int y = pos.y;
    for (WORD r = 0; r < rows; ++r) {
        const short h = info.GetRowHeight(short(block->top + r));
        int x = pos.x;
        for (WORD c = 0; c < columns; ++c) {
            const short w = info.GetColWidth(short(block->left + c));
            // In a block 5 columns wide, the third cell of the second row has r = 1 and c = 2 and
            // lies at index 7.
            kcsCell* cell = cells[r * columns + c];
            if (cell && cell->text && *cell->text) {
                // IntersectClipRect can only shrink the clip area, so without the save and restore
                // the second cell would find nothing left to draw in. The restore also undoes the
                // text colour, so a kind without its own colour gets the context's.
                const int saved = SaveDC(dc);
                IntersectClipRect(dc, x + 2, y + 2, x + w - 2, y + h - 2);
                const long colour = KindColour(cell->flags);
                if (colour >= 0) {
                    SetTextColor(dc, COLORREF(colour));
                }
                TextOut(dc, x + 3, y + 2, cell->text, int(std::strlen(cell->text)));
                RestoreDC(dc, saved);
            }
            // Empty entries may be null, and deleting null does nothing, so no test is needed.
            delete cell;
            x += w;
        }
        y += h;
    }
    KfgFree(cells);
}

// Gives the active cell's place in pixels of this view. It does not test whether the cell is in
// view; ShowActiveCell does that for itself.
void Work::ActiveCellRect(short& x, short& y, short& w, short& h) const {
    const SSInfo& info = Info();
    KRVS_Point cell{info.activeColumn, info.activeRow};
    KRVS_Point pos;
    info.CalcCellOffSet(&cell, &pos);
    x = pos.x;
    y = pos.y;
    w = info.GetColWidth(info.activeColumn);
    h = info.GetRowHeight(info.activeRow);
}

// Draws the double frame round the active cell, or wipes it in white when flag is 0. Movers call
// it with 0 before they change the active cell, since it works from the current position, and with
// 1 afterwards. While the grid has the focus it also loads the edit box from the cell.
void Work::ShowActiveCell(short flag) {
    const SSInfo& info = Info();
    // One column and one row past the last are still accepted, because part of them can show at
    // the edge. Outside that range nothing happens, and the edit box is not loaded either.
    if (info.activeColumn < info.leftColumn || info.activeColumn > info.rightColumn + 1 ||
        info.activeRow < info.topRow || info.activeRow > info.bottomRow + 1) {
        return;
    }
    short x, y, w, h;
    ActiveCellRect(x, y, w, h);
    const COLORREF colour = flag ? RGB(0, 255, 0) : RGB(255, 255, 255);
    RectShape outer;
    outer.Set(short(x + 1), short(y + 1), short(w - 1), short(h - 1));
    outer.SetPen(PS_SOLID, 1, colour);
    outer.GetFill().SetColor(-1);
    RectShape inner;
    inner.Set(short(x + 2), short(y + 2), short(w - 3), short(h - 3));
    inner.SetPen(PS_SOLID, 1, colour);
    inner.GetFill().SetColor(-1);
    Painter painter;
    if (painter.Begin(this)) {
        painter.Draw(&outer);
        painter.Draw(&inner);
        painter.End();
    }
    // During an edit the focus is in the edit box, and this test keeps a repaint of the grid from
    // replacing the text being typed.
    if (HasFocus()) {
        Entry& entry = frame_->GetEntry();
        kcsData* model = frame_->GetModel();
        kcsCell* cell =
            model ? model->GetCell(WORD(info.activeColumn), WORD(info.activeRow)) : nullptr;
        if (cell) {
            entry.SetText(cell->text ? cell->text : "");
            if (cell->IsProtected()) {
                entry.Disable();
            } else {
                entry.Enable();
            }
            delete cell;
        } else {
            // Without a cell behind the position there is nothing to edit, so the box is emptied
            // and disabled.
            entry.SetText("");
            entry.Disable();
        }
    }
    if (flag) {
        frame_->GetStatus().DisplayStatus();
    }
}

void Work::DisplayActiveCellContents() {
    short x, y, w, h;
    ActiveCellRect(x, y, w, h);
    RegionShape clear;
    // Redraws one cell without repainting the grid. The old text is wiped inside the frame first,
    // then the frame and the new text are drawn.
    clear.SetCorners(short(x + 3), short(y + 3), short(x + w - 2), short(y + h - 2), 0);
    Painter painter;
    if (painter.Begin(this)) {
        painter.Draw(&clear);
        painter.End();
    }
    ShowActiveCell(1);
    kcsData* model = frame_->GetModel();
    kcsCell* cell =
        model ? model->GetCell(WORD(Info().activeColumn), WORD(Info().activeRow)) : nullptr;
    if (cell && cell->text && *cell->text) {
        HDC dc = GetDC(GetHandle());
        SetBkMode(dc, TRANSPARENT);
        const long colour = KindColour(cell->flags);
        if (colour >= 0) {
            SetTextColor(dc, COLORREF(colour));
        }
        TextOut(dc, x + 3, y + 2, cell->text, int(std::strlen(cell->text)));
        ReleaseDC(GetHandle(), dc);
    }
    delete cell;
}

// Selection ---------------------------------------------------------------------------------

void Work::UpdateSelection(const KRVS_Region* block) {
    // Inverts the block on the screen, so a second call with the same cells restores them. Callers
    // rely on this and have to keep count: each block shown must be inverted exactly once more to
    // hide it. A negative result of CellToPixel means there is nothing to invert.
    KRVS_Region pixels = Normalised(*block);
    if (Info().CellToPixel(&pixels) < 0) {
        return;
    }
    RegionShape invert;
    invert.SetRegion(&pixels, 1);
    Painter::DrawIn(this, &invert);
}

// Switches the look of the selection over, and with clear set also forgets it. With clear at 0 the
// same inversions draw a selection that has just been stored, as the mouse handler does after
// AreaSelect.
void Work::UnselectSelection(short clear) {
    SSInfo& info = Info();
    // Columns start at 1, so a left edge of 0 marks that there is no selection.
    if (info.selection.left == 0) {
        return;
    }
    UpdateSelection(&info.selection);
    // The active cell lies in the block but keeps its normal look, which takes a second inversion
    // of that cell, both when showing and when hiding.
    const KRVS_Region active{info.activeColumn, info.activeRow, info.activeColumn, info.activeRow};
    UpdateSelection(&active);
    if (clear) {
        info.selection = KRVS_Region{};
    }
}

void Work::PaintSelection(const KRVS_Region* pixels) {
    SSInfo& info = Info();
    if (info.selection.left == 0) {
        return;
    }
    // Inverts only where the cells meet the repainted pixels. Outside them the selection is still
    // inverted on the screen, and doing it again would make it vanish there.
    auto invertPart = [&](KRVS_Region cells) {
        KRVS_Region area = Normalised(cells);
        KRVS_Region part;
        if (info.CellToPixel(&area) >= 0 && RegionIntersect(&area, pixels, &part)) {
            RegionShape invert;
            invert.SetRegion(&part, 1);
            Painter::DrawIn(this, &invert);
        }
    };
    invertPart(info.selection);
    invertPart(KRVS_Region{info.activeColumn, info.activeRow, info.activeColumn, info.activeRow});
}

// Returns 1 for an existing selection. Otherwise it returns 0, but it has by then stored a
// one-cell selection at the active cell, so a caller that does not extend it has to clear it
// again.
short Work::GetCurrentSelection(KRVS_Region* out) {
    SSInfo& info = Info();
    if (info.selection.left == 0) {
        info.selection =
            KRVS_Region{info.activeColumn, info.activeRow, info.activeColumn, info.activeRow};
        *out = info.selection;
        return 0;
    }
    *out = info.selection;
    return 1;
}

// Moves the free corner of the selection to a cell and updates the screen. The corner where it
// began stays in left and top.
void Work::ProcessSelection(const KRVS_Point* cell) {
    KRVS_Region old;
    const bool had = GetCurrentSelection(&old) != 0;
    SSInfo& info = Info();
    if (!had) {
        // The first step of a drag: the block starts at the active cell, shown as selected
        // around the active cell's own look.
        if (cell->x == old.right && cell->y == old.bottom) {
            // The pointer has not left the active cell, so the one-cell selection just made by
            // GetCurrentSelection is taken back.
            info.selection = KRVS_Region{};
            return;
        }
    } else if (cell->x == old.right && cell->y == old.bottom) {
        return;
    }
    // Hide the old block, show the new: inverting twice restores, so the whole blocks are
    // redrawn once each and the cells both share come out as before.
    if (had) {
        UpdateSelection(&old);
    } else {
        const KRVS_Region active{info.activeColumn, info.activeRow, info.activeColumn,
                                 info.activeRow};
        // From active cell 2 to column 4 in one row: cell 2 is inverted here, then 2 to 4 below,
        // so 2 looks normal again and 3 and 4 are marked. Going back to 3 inverts 2 to 4 and then
        // 2 to 3, which clears just 4.
        UpdateSelection(&active);
    }
    info.selection.right = cell->x;
    info.selection.bottom = cell->y;
    UpdateSelection(&info.selection);
}

// Keys ----------------------------------------------------------------------------------------

void Work::MoveActiveCellHorizontal(short n) {
    const short column = short(Info().activeColumn + n);
    // Refuses a step before the first column. It also stops a step past 32767, where the short
    // wraps to a negative number.
    if (column <= 0) {
        return;
    }
    UnselectSelection(1);
    // The frame has to be wiped while activeColumn still names the old cell. ScrollToActiveCell
    // then brings the new cell into view and draws its frame.
    ShowActiveCell(0);
    Info().activeColumn = column;
    ScrollToActiveCell();
}

void Work::MoveActiveCellVertical(short n) {
    const short row = short(Info().activeRow + n);
    if (row <= 0) {
        return;
    }
    UnselectSelection(1);
    // As in the horizontal move, the old frame goes before activeRow changes.
    ShowActiveCell(0);
    Info().activeRow = row;
    ScrollToActiveCell();
}

void Work::NoShiftArrowKey(WORD key) {
    switch (key) {
        case VK_LEFT:
            MoveActiveCellHorizontal(-1);
            break;
        case VK_RIGHT:
            MoveActiveCellHorizontal(1);
            break;
        case VK_UP:
            MoveActiveCellVertical(-1);
            break;
        case VK_DOWN:
            MoveActiveCellVertical(1);
            break;
        default:
            break;
    }
}

void Work::ShiftArrowKey(WORD key) {
    KRVS_Region current;
    // Without a selection this makes one at the active cell, so the first Shift and arrow grows
    // the block from there.
    GetCurrentSelection(&current);
    KRVS_Point corner{current.right, current.bottom};
    switch (key) {
        case VK_LEFT:
            --corner.x;
            break;
        case VK_UP:
            --corner.y;
            break;
        case VK_RIGHT:
            ++corner.x;
            break;
        case VK_DOWN:
            ++corner.y;
            break;
        default:
            break;
    }
    if (corner.x <= 0 || corner.y <= 0) {
        // The corner would leave the sheet. A selection of one cell is dropped, because
        // GetCurrentSelection may have made it just now; a larger one stays.
        if (current.left == current.right && current.top == current.bottom) {
            Info().selection = KRVS_Region{};
        }
        return;
    }
    // Scrolling comes before the selection changes, so that the inversion works with the pixel
    // positions of the new display range.
    CheckIfScrollNeeded(&corner);
    Show();
    ProcessSelection(&corner);
}

// Handles grid keys on key down and returns 1 for each message, acted on or not. Entry also calls
// it to pass on the arrow that ended an edit.
short Work::KeyHandler(UINT message, WORD key) {
    if (message != WM_KEYDOWN) {
        return 1;
    }
    SSInfo& info = Info();
    switch (key) {
        case VK_TAB:
            NoShiftArrowKey(IsKeyDown(VK_SHIFT) ? VK_LEFT : VK_RIGHT);
            break;
        case VK_PRIOR:
        case VK_NEXT: {
            // The codes 2 and 3 are the ones ScrollCount reads as one page back and one page on.
            const WORD code = key == VK_PRIOR ? 2 : 3;
            UnselectSelection(1);
            ShowActiveCell(0);
            if (IsKeyDown(VK_CONTROL)) {
                ScrollHorizontal(code);
                // After a page the active cell moves to the first column in view, or below to the
                // first row, so it does not stay behind out of sight.
                info.activeColumn = info.leftColumn;
            } else {
                ScrollVertical(code);
                info.activeRow = info.topRow;
            }
            ShowActiveCell(1);
            break;
        }
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            if (IsKeyDown(VK_SHIFT)) {
                ShiftArrowKey(key);
            } else {
                NoShiftArrowKey(key);
            }
            break;
        case VK_DELETE:
            frame_->SetCell(info.activeColumn, info.activeRow, "");
            // The repaint is limited to the cell that was emptied.
            DisplayActiveCellContents();
            frame_->GetEntry().SetText("");
            frame_->GetStatus().DisplayStatus();
            break;
        case VK_F2:
            ScrollToActiveCell();
            // The letter is set before the focus moves, because Entry's FocusHandler reads it to
            // choose the mode.
            info.SetStatusBarState('M');
            UnselectSelection(1);
            frame_->GetEntry().SetFocus();
            break;
        default:
            break;
    }
    return 1;
}

short Work::CharHandler(WORD character) {
    const bool letterOrDigit = (character >= '0' && character <= '9') ||
                               (character >= 'A' && character <= 'Z') ||
                               (character >= 'a' && character <= 'z');
    // Just the plain letters and digits begin an entry; other characters typed on the grid do
    // nothing.
    if (!letterOrDigit) {
        return 1;
    }
    // This also loads the edit box with the cell's text, so it has to run before the typed
    // character is put there.
    ScrollToActiveCell();
    UnselectSelection(1);
    kcsData* model = frame_->GetModel();
    SSInfo& info = Info();
    kcsCell* cell = model ? model->GetCell(WORD(info.activeColumn), WORD(info.activeRow)) : nullptr;
    if (!cell) {
        return 1;
    }
    // A protected cell ignores typing. For the others the box gets the character and the state 'E'
    // before the focus, so that FocusHandler puts the caret after the character.
    if (!cell->IsProtected()) {
        char text[2] = {char(character), 0};
        Entry& entry = frame_->GetEntry();
        entry.Enable();
        entry.SetText(text);
        info.SetStatusBarState('E');
        entry.SetFocus();
    }
    // The cell from GetCell belongs to this method, so it is deleted whether or not an entry
    // began.
    delete cell;
    return 1;
}

// Mouse -------------------------------------------------------------------------------------

short Work::MouseClickHandler(UINT message, short x, short y, WORD) {
    SSInfo& info = Info();
    if (message == WM_LBUTTONDOWN) {
        // The old selection is hidden first, because that needs the old active cell to undo its
        // second inversion.
        UnselectSelection(1);
        KRVS_Point cell{x, y};
        info.CalcCellFromPoint(&cell);
        // A state other than 'R' means an edit is open. A click elsewhere stores its text and
        // closes it, just as Enter does.
        if (info.GetStatusBarState() != 'R') {
            frame_->GetEntry().UpdateCell();
            frame_->GetEntry().ExitEntryBox();
        }
        ShowActiveCell(0);
        // The cell under the pointer can come out below 1, so it is held at the first column and
        // row.
        info.activeColumn = std::max<short>(cell.x, 1);
        info.activeRow = std::max<short>(cell.y, 1);
        if (!HasFocus()) {
            SetFocus();
        }
        ScrollToActiveCell();
        // With the mouse captured, the release arrives here even when the button goes up outside
        // the grid. The drag itself is followed by the timer, which looks up the pointer at each
        // step.
        CaptureMouse();
        timer_.Start(50);
    } else if (message == WM_LBUTTONUP) {
        timer_.Stop();
        ReleaseMouse();
        KRVS_Region region = info.selection;
        // A selection of a single cell counts as a plain click and is cleared.
        if (region.left != 0 && (region.left != region.right || region.top != region.bottom)) {
            UnselectSelection(1);
            // The frame gets the region by address and can change it. The block is hidden before
            // the call, and the region that comes back is stored and drawn only if the frame
            // accepts it.
            if (frame_->AreaSelect(&region)) {
                info.selection = region;
                UnselectSelection(0);
            }
        } else {
            info.selection = KRVS_Region{};
        }
    }
    return 1;
}

// Scrolling ---------------------------------------------------------------------------------

short Work::ScrollHandler(UINT message, WORD code, View*, short position) {
    if (message == WM_VSCROLL) {
        ScrollVertical(code, position);
    } else {
        ScrollHorizontal(code, position);
    }
    return 1;
}

namespace {

// The number of columns (rows) a scroll-bar code moves by, from the first and last one in
// view, the first one of the previous page and the thumb's position; 0 for other codes.
short ScrollCount(WORD code, short first, short last, short previousPage, short position) {
    // The result is a distance from first. With first 5 and last 12, code 3 gives 8, so column 13
    // leads the next page; code 4 with the thumb at 9 gives 5, which leads to column 10, as
    // positions count from 0.
    switch (code) {
        case 0:
            return -1;
        case 1:
            return 1;
        case 2:
            return short(previousPage - first);
        case 3:
            return short(last + 1 - first);
        case 4:
            return short(position + 1 - first);
        default:
            return 0;
    }
}

}  // namespace

void Work::ScrollHorizontal(WORD code, short position) {
    KRVS_PointSize area;
    GetClientArea(&area);
    const SSInfo& info = Info();
    // The display range in info must still be the one on the screen, since the distances are
    // worked out from it.
    ScrollColsRelative(
        ScrollCount(code, info.leftColumn, info.rightColumn, info.GetPrePageCol(&area), position));
}

void Work::ScrollVertical(WORD code, short position) {
    KRVS_PointSize area;
    GetClientArea(&area);
    const SSInfo& info = Info();
    ScrollRowsRelative(
        ScrollCount(code, info.topRow, info.bottomRow, info.GetPrePageRow(&area), position));
}

namespace {

// The plan of a scroll by n columns (rows) from `first`, `last` being the last one counted as
// in view and `extent` the grid's width (height): the new first one, the pixel shift of the
// contents, and whether the move is so far that everything is painted anew. Moving on drops
// further columns at the near edge until the next one past the view shows whole.
template <class Size>
long PlanScroll(short& first, short n, short last, long extent, Size size, bool& full) {
    // Adds up the sizes from the first index up to, but not including, the last, so an empty range
    // gives 0.
    auto span = [&](short from, short to) {
        long sum = 0;
        for (short i = from; i < to; ++i) {
            sum += size(i);
        }
        return sum;
    };
    full = false;
    if (n < 0) {
        // Going back stops at 1: from first 3, n = -5 becomes -2. The result is positive, as the
        // contents move right or down by the size of the columns that come in.
        n = std::max<short>(n, short(1 - first));
        const long d = span(short(first + n), first);
        first = short(first + n);
        return d;
    }
    // When the new first one is the last in view or lies past it, hardly anything on the screen
    // can be kept.
    full = first + n >= last;
    long d = span(first, short(first + n));
    const long gap = extent - span(first, short(last + 1));
    // With an extent of 300 and four columns of 60 in view, the gap is 60. A fifth column of 150
    // then needs 90 more pixels to show whole.
    const long need = size(short(last + 1)) - gap;
    if (d >= need) {
        first = short(first + n);
    } else {
        // Here n = 1 would free only 60 of the 90 pixels needed, so columns are dropped until
        // there is room: 60, then 120. The first column goes from 1 to 3 and the shift is -120.
        for (d = 0; d < need; ++first) {
            d += size(first);
        }
    }
    return -d;
}

}  // namespace

void Work::ScrollColsRelative(short n) {
    ScrollBy(n, true);
}

void Work::ScrollRowsRelative(short n) {
    ScrollBy(n, false);
}

void Work::ScrollBy(short n, bool across) {
    SSInfo& info = Info();
    short first = across ? info.leftColumn : info.topRow;
    // At the first column or row there is nothing further back, and a scroll code without a
    // distance gives 0.
    if ((first == 1 && n <= 0) || n == 0) {
        return;
    }
    KRVS_PointSize area;
    GetClientArea(&area);
    const long extent = across ? area.width : area.height;
    bool full;
    // The plan is made from the old last column or row and changes first to the new one; only then
    // is the display range in info set anew.
    const long d = PlanScroll(
        first, n, across ? info.rightColumn : info.bottomRow, extent,
        [&](short i) { return across ? info.GetColWidth(i) : info.GetRowHeight(i); }, full);
    View& header = across ? static_cast<View&>(frame_->GetCol()) : frame_->GetRow();
    if (across) {
        info.SetLDisplayCol(&area, first);
        // The sheet can go on past the scroll bar's range, so the thumb stops at its end.
        horizontal_.SetPosition(std::min<short>(short(first - 1), info.columnRange), 1);
    } else {
        info.SetTDisplayRow(&area, first);
        vertical_.SetPosition(std::min<short>(short(first - 1), info.rowRange), 1);
    }
    // A shift as large as the view leaves nothing to reuse, so the grid and its header are
    // repainted whole.
    if (full || d <= -extent || d >= extent) {
        Invalidate();
        header.Invalidate();
    } else if (across) {
        // Work has a method of the same name that takes a scroll code, so View:: is needed to
        // reach the one that moves pixels. The header moves by the same distance to stay in line
        // with the cells.
        View::ScrollHorizontal(short(d));
        header.ScrollHorizontal(short(d));
    } else {
        View::ScrollVertical(short(d));
        header.ScrollVertical(short(d));
    }
    ShowActiveCell(1);
}

void Work::CheckIfScrollNeeded(const KRVS_Point* cell) {
    const SSInfo& info = Info();
    // Scrolls by as much as the cell lies outside the view: with column 8 the last in view, column
    // 10 gives 2, and with column 5 the first, column 3 gives -2. Columns and rows are handled one
    // after the other, so a cell off a corner is reached too.
    if (cell->x < info.leftColumn) {
        ScrollColsRelative(short(cell->x - info.leftColumn));
    } else if (cell->x > info.rightColumn) {
        ScrollColsRelative(short(cell->x - info.rightColumn));
    }
    if (cell->y < info.topRow) {
        ScrollRowsRelative(short(cell->y - info.topRow));
    } else if (cell->y > info.bottomRow) {
        ScrollRowsRelative(short(cell->y - info.bottomRow));
    }
}

void Work::ScrollToActiveCell() {
    const KRVS_Point cell{Info().activeColumn, Info().activeRow};
    CheckIfScrollNeeded(&cell);
    // Draws the frame even when no scroll was needed, which is why the movers call this right
    // after they change the active cell.
    ShowActiveCell(1);
}
