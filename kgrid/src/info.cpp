// Sheet geometry: sizes of rows and columns, what is in view, cells to pixels and back.
#include <kbase/alloc.h>
#include <kgrid/window.h>

#include <algorithm>

namespace {

// Works out which rows and columns are in view and converts between cells and pixels by adding up
// sizes. The keyed arrays hold a heap copy of a size for the rows and columns given their own; the
// others use the defaults, and a failed allocation leaves the earlier size in force. The display
// setters fix leftColumn to rightColumn and topRow to bottomRow, and the conversions measure from
// that left column and top row, so the view has to be set first.
void StoreSize(KeyedArray& sizes, short key, short size) {
    auto* block = static_cast<short*>(KfgAlloc(sizeof(short)));
    if (block) {
        *block = size;
        sizes.Set(key, block);
    }
}

}  // namespace

// Without an application a character counts as 8 by 16 pixels, giving columns of 9 * 8 = 72 and
// rows of 16 + 8 = 24.
SSInfo::SSInfo(const MainKorvaPart* application)
    : defaultWidth(short(9 * (application ? application->charWidth : 8))),
      defaultHeight(short((application ? application->charHeight : 16) +
                          (application ? application->charHeight : 16) / 2)) {}

short SSInfo::GetColWidth(short column) const {
    const auto* own = static_cast<const short*>(widths_.Get(column));
    return own ? *own : defaultWidth;
}

short SSInfo::GetRowHeight(short row) const {
    const auto* own = static_cast<const short*>(heights_.Get(row));
    return own ? *own : defaultHeight;
}

void SSInfo::SetColWidth(short column, short width) {
    StoreSize(widths_, column, width);
}

void SSInfo::SetRowHeight(short row, short height) {
    StoreSize(heights_, row, height);
}

// The column (row) whose addition reaches the area's edge is not counted as in view, unless it
// is the only one.
void SSInfo::SetLDisplayCol(const KRVS_PointSize* area, short column) {
    leftColumn = rightColumn = std::max<short>(column, 1);
    long sum = GetColWidth(leftColumn);
    // With 72-pixel columns and an area 300 wide, the sum reaches 360 at the fifth column, which
    // is then dropped, leaving 1 to 4 in view. The 0x7FFF bound keeps the short from overflowing.
    while (sum < area->width && rightColumn < 0x7FFF) {
        ++rightColumn;
        sum += GetColWidth(rightColumn);
    }
    if (rightColumn != leftColumn) {
        --rightColumn;
    }
}

void SSInfo::SetTDisplayRow(const KRVS_PointSize* area, short row) {
    topRow = bottomRow = std::max<short>(row, 1);
    long sum = GetRowHeight(topRow);
    while (sum < area->height && bottomRow < 0x7FFF) {
        ++bottomRow;
        sum += GetRowHeight(bottomRow);
    }
    if (bottomRow != topRow) {
        --bottomRow;
    }
}

void SSInfo::ReCalcRowsCols(const KRVS_PointSize* area) {
    SetTDisplayRow(area, topRow);
    SetLDisplayCol(area, leftColumn);
}

// Walks left from the wanted right column. For column 10, 72-pixel columns and a width of 300, the
// sum passes the edge at column 6 and c ends at 5. Adding 2 undoes the last step and drops the
// column that reached the edge: 7, so 7 to 10 are in view.
short SSInfo::CalcLColFromRCol(const KRVS_PointSize* area, short column) const {
    long sum = 0;
    short c = column;
    while (sum < area->width && c >= 1) {
        sum += GetColWidth(c);
        --c;
    }
    return std::max<short>(short(c + 2), 1);
}

short SSInfo::CalcTRowFromBRow(const KRVS_PointSize* area, short row) const {
    long sum = 0;
    short r = row;
    while (sum < area->height && r >= 1) {
        sum += GetRowHeight(r);
        --r;
    }
    return std::max<short>(short(r + 2), 1);
}

void SSInfo::SetRDisplayCol(const KRVS_PointSize* area, short column) {
    SetLDisplayCol(area, CalcLColFromRCol(area, column));
}

void SSInfo::SetBDisplayRow(const KRVS_PointSize* area, short row) {
    SetTDisplayRow(area, CalcTRowFromBRow(area, row));
}

// Pages back so that the new view ends just before the old one: from left column 10, with 72-pixel
// columns and width 300, it returns 6, which shows 6 to 9. Column 1 is the lower limit.
short SSInfo::GetPrePageCol(const KRVS_PointSize* area) const {
    short c = leftColumn;
    long sum = GetColWidth(c);
    while (sum < area->width && c > 1) {
        --c;
        sum += GetColWidth(c);
    }
    return c;
}

short SSInfo::GetPrePageRow(const KRVS_PointSize* area) const {
    short r = topRow;
    long sum = GetRowHeight(r);
    while (sum < area->height && r > 1) {
        --r;
        sum += GetRowHeight(r);
    }
    return r;
}

void SSInfo::CalcCellFromPoint(KRVS_Point* point) const {
    short column = leftColumn;
    // 0 is set apart because the loop would not run and c - 1 would lie left of the view. With
    // 72-pixel columns, x = 72 still belongs to the first column in view and x = 73 to the second.
    if (point->x != 0) {
        long sum = 0;
        short c = leftColumn;
        while (sum < point->x) {
            sum += GetColWidth(c);
            ++c;
        }
        column = short(c - 1);
    }
    short row = topRow;
    if (point->y != 0) {
        long sum = 0;
        short r = topRow;
        while (sum < point->y) {
            sum += GetRowHeight(r);
            ++r;
        }
        row = short(r - 1);
    }
    point->x = column;
    point->y = row;
}

// Counts from up to but not including to, so a cell at or before from gives 0.
long SSInfo::CalcColDif(short from, short to) const {
    long sum = 0;
    for (short c = from; c < to; ++c) {
        sum += GetColWidth(c);
    }
    return sum;
}

long SSInfo::CalcRowDif(short from, short to) const {
    long sum = 0;
    for (short r = from; r < to; ++r) {
        sum += GetRowHeight(r);
    }
    return sum;
}

void SSInfo::CalcCellOffSet(const KRVS_Point* cell, KRVS_Point* out) const {
    out->x = short(std::clamp<long>(CalcColDif(leftColumn, cell->x), 0, 0x7FFF));
    out->y = short(std::clamp<long>(CalcRowDif(topRow, cell->y), 0, 0x7FFF));
}

short SSInfo::CellToPixel(KRVS_Region* r) const {
    auto fail = [&] {
        r->left = r->top = r->right = r->bottom = -1;
        return short(-1);
    };
    // One column or row past the view still counts, since the setters leave out the one that
    // reaches the edge although part of it may show.
    if (r->left > rightColumn + 1 || r->right < leftColumn || r->top > bottomRow + 1 ||
        r->bottom < topRow) {
        return fail();
    }
    const long left = r->left < leftColumn ? 0 : CalcColDif(leftColumn, r->left);
    // Edges beyond the view are cut a cell past it: enough to draw, and the cost stays that of
    // the cells in view however far the block reaches.
    const long right =
        CalcColDif(leftColumn, std::min<short>(short(r->right + 1), short(rightColumn + 3)));
    const long top = r->top < topRow ? 0 : CalcRowDif(topRow, r->top);
    const long bottom =
        CalcRowDif(topRow, std::min<short>(short(r->bottom + 1), short(bottomRow + 3)));
    r->left = short(std::min<long>(left, 0x7FFF));
    r->right = short(std::min<long>(right, 0x7FFF));
    r->top = short(std::min<long>(top, 0x7FFF));
    r->bottom = short(std::min<long>(bottom, 0x7FFF));
    return r->bottom;
}
