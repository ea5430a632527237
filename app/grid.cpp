/*
 * Works out the ruler and grid unit in logical units, snaps device points to multiples of its
 * divisions, paints the dots and page lines, and runs the dialog that edits those divisions.
 * Snapping and painting both start from UnitLength and PageExtent, which measure in the canvas's
 * base view, so zooming does not alter the spacing. Points go from device to logical units, are
 * truncated to a grid line there, and go back. The last snapped points and the dialog's working
 * copy are file-level state, so the code supports one drag of each kind and one open dialog at a
 * time. RulerGrid itself changes only when the dialog is accepted.
 */
#include "app/grid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/frame.h"
#include "app/settings.h"
#include "app/shell.h"
#include "app/view.h"
#include "draw/geometry.h"
#include "resources/korva_ids.h"

namespace {

// The last snapped points of a move (or shape) drag and of a handle drag.
POINT dragKept{};
POINT handleKept{};

bool Inches() {
    return (RulerGrid.flags & VIEW_INCHES) != 0;
}

// A divisor that turns the length of an inch into the length of the current unit: 96 logical units
// per inch give 96 for inches and about 37.8 for centimetres.
double UnitFactor() {
    return Inches() ? 1.0 : CENTIMETRES_PER_INCH;
}

// Guards the divisions below: a stored 0 counts as one division instead of dividing by zero.
int AtLeastOne(int divisions) {
    return divisions > 0 ? divisions : 1;
}

// The grid spacing along the axis in logical units.
double GridSpacing(int axis) {
    // The result stays fractional so that rounding happens once, at the final position. With 96
    // units per inch and 4 divisions it is 24 in inches, but about 9.45 in centimetres.
    const int divisions = AtLeastOne(axis == 0 ? RulerGrid.gridAcross : RulerGrid.gridDown);
    return UnitLength(axis) / divisions;
}

// Grid lines counted from the page holding `v`.
int SnapAbsolute(int v, int page, double spacing) {
    // `page` must not be 0, which PageExtent ensures. With a page of 800 and a spacing of 32, v =
    // 821 has offset 21, and (21 + 10.67) / 32 truncates to 0, giving 800; v = 822 reaches 1 and
    // gives 832.
    const int index = v / page;
    const int offset = v % page;
    const double snapped = spacing * std::trunc((offset + spacing / SNAP_FRACTION) / spacing);
    return index * page + static_cast<int>(snapped);
}

// Grid lines counted from `reference`.
int SnapRelative(int v, int reference, double spacing) {
    // Truncation goes toward zero, so the two directions differ. With a spacing of 32 and
    // reference 100 the added third is 10: v = 122 gives a sum of 32 and steps forward to 132,
    // while going back the result stays 100 until v = 58, where the sum is -32 and the result 68.
    // The sum is narrowed to 16 bits, the width of the coordinates.
    const auto sum = static_cast<std::int16_t>(
        v + static_cast<int>(std::trunc(spacing / SNAP_FRACTION)) - reference);
    return static_cast<int>(spacing * std::trunc(sum / spacing)) + reference;
}

// Shared by both kinds of drag, each passing its own `kept`. The return value tells the caller
// whether to redraw. With snapping off neither `kept` nor `firstSnap` is touched, so if snapping
// is switched on in the middle of a drag, the next call still counts as the first and measures
// from the anchor.
BOOL SnapKept(POINT& point, WORD& firstSnap, POINT& kept) {
    if (!(statusFlags & STATUS_SNAP_ON)) {
        return 1;
    }
    if (!firstSnap) {
        // SnapToGrid takes y before x, here and in every other call. The empty DC makes it open
        // one for the current view.
        kept = SnapToGrid(HDC{}, Wnd->anchorPoint, point.y, point.x, false);
        firstSnap = 1;
        point = kept;
        return 1;
    }
    const POINT snapped = SnapToGrid(HDC{}, kept, point.y, point.x, false);
    // The caller's point is replaced even when 0 is returned, so it holds the snapped position
    // either way.
    point = snapped;
    if (snapped.x == kept.x && snapped.y == kept.y) {
        return 0;
    }
    kept = snapped;
    return 1;
}

// ---- Grid strips ---------------------------------------------------------------------------

// Logical positions along one axis, from `from` (inclusive) to `to` (exclusive), at page
// origin + trunc((k + phase) x step) within each page.
std::vector<int> PagePositions(int from, int to, int page, int pages, double step, double phase) {
    std::vector<int> out;
    if (page <= 0 || step <= 0) {
        return out;
    }
    // Only pages that meet the range are walked. `to` is exclusive, hence to - 1: with pages of
    // 800 and to = 1600, the last page is 1, not 2.
    const int first = std::max(from, 0) / page;
    const int last = std::min((to - 1) / page, pages - 1);
    for (int p = first; p <= last; ++p) {
        const int origin = p * page;
        for (int k = 0;; ++k) {
            // Each position is computed from k rather than by adding up rounded steps, so errors
            // do not accumulate: a step of 37.8 gives 0, 37, 75, 113. Counting restarts at each
            // page origin, so the last gap on a page may be shorter than a step.
            const int v = origin + static_cast<int>((k + phase) * step);
            if (v >= origin + page || v >= to) {
                break;
            }
            if (v >= from) {
                out.push_back(v);
            }
        }
    }
    return out;
}

// Converts one point at a time under the DC's current mapping, so it has to run before PaintGrid
// resets that mapping to pixels.
std::vector<int> ToDevice(HDC dc, const std::vector<int>& logical, int axis) {
    std::vector<int> out;
    out.reserve(logical.size());
    for (int v : logical) {
        POINT p = axis == 0 ? POINT{static_cast<std::int16_t>(v), 0}
                            : POINT{0, static_cast<std::int16_t>(v)};
        LPtoDP(dc, &p, 1);
        out.push_back(axis == 0 ? p.x : p.y);
    }
    return out;
}

// A one-bit strip `length` pixels long (across when `horizontal`, else down), white but for
// black dots at the given offsets.
HBITMAP MakeStrip(int length, bool horizontal, const std::vector<int>& dots) {
    const int width = horizontal ? length : 1;
    const int height = horizontal ? 1 : length;
    // CreateBitmap expects rows padded to 16 bits: a width of 17 takes 4 bytes, and each one-pixel
    // row of a vertical strip takes 2.
    const int rowBytes = ((width + 15) / 16) * 2;
    std::vector<BYTE> bits(static_cast<std::size_t>(rowBytes) * height, 0xFF);
    for (int d : dots) {
        if (d < 0 || d >= length) {
            continue;
        }
        const int x = horizontal ? d : 0;
        const int y = horizontal ? 0 : d;
        // A set bit is white, and the leftmost pixel is the high bit of its byte. Offset 10 in a
        // horizontal strip clears bit 0x20 of byte 1.
        bits[static_cast<std::size_t>(y) * rowBytes + x / 8] &=
            static_cast<BYTE>(~(0x80 >> (x % 8)));
    }
    return CreateBitmap(width, height, 1, 1, bits.data());
}

// Repeats one strip at each position in `at`; all coordinates are device pixels. The previous
// bitmap is selected back at the end so that the caller can delete both the strip and the memory
// DC.
void BlitStrip(HDC dc, HDC memory, HBITMAP strip, int length, bool horizontal,
               const std::vector<int>& at, int start) {
    HGDIOBJ old = SelectObject(memory, strip);
    for (int v : at) {
        if (horizontal) {
            BitBlt(dc, start, v, length, 1, memory, 0, 0, ROP_DSXN);
        } else {
            BitBlt(dc, v, start, 1, length, memory, 0, 0, ROP_DSXN);
        }
    }
    SelectObject(memory, old);
}

// Makes device positions relative to the strip's first pixel; MakeStrip skips those that fall
// outside it.
std::vector<int> Offsets(const std::vector<int>& device, int start) {
    std::vector<int> out;
    out.reserve(device.size());
    for (int v : device) {
        out.push_back(v - start);
    }
    return out;
}

}  // namespace

// ---- Units ---------------------------------------------------------------------------------

int UnitsPerInch(int axis) {
    // View 0 is the base view, whatever view is current. The result is never below 1, since the
    // callers divide by it or by lengths derived from it.
    const CanvasDC dc(0);
    const int pixels = GetDeviceCaps(dc.get(), axis == 0 ? LOGPIXELSX : LOGPIXELSY);
    const int units = DeviceToLogicalLength(dc.get(), pixels, axis);
    return units > 0 ? units : 1;
}

double UnitLength(int axis) {
    return UnitsPerInch(axis) / UnitFactor();
}

// The unit is truncated before the multiplication. With 96 units per inch, a value of 5 at scale 2
// gives 240 in inches, but in centimetres 37 x 5 / 2 = 92. The negated test also catches a scale
// that is not a number, and the clamp keeps the result within 16 bits.
int UnitsToDevice(int axis, double value) {
    if (!(Dimensions.scale > 0)) {
        return 0;
    }
    const double perUnit = std::trunc(UnitLength(axis));
    const double logical = std::trunc(perUnit * value / Dimensions.scale);
    return static_cast<int>(std::clamp(logical, -32768.0, 32767.0));
}

int PageExtent(int axis) {
    const int extent = axis == 0 ? Page.width : Page.height;
    if (extent > 0) {
        return extent;
    }
    // Until the canvas has measured the page: 8 x 10.5 inches.
    return axis == 0 ? 8 * UnitsPerInch(0) : static_cast<int>(10.5 * UnitsPerInch(1));
}

// A unit of 20 pixels with 8 divisions leaves 2 pixels each, so it is halved to 4 divisions of 5
// pixels. A single division is halved to 0, which ends the loop and returns 1.
int ReduceDivisions(int unitPixels, int divisions) {
    divisions = AtLeastOne(divisions);
    while (unitPixels / divisions < 3 || divisions == 1) {
        divisions /= 2;
        if (divisions == 0) {
            return 1;
        }
    }
    return divisions;
}

// ---- Snapping ------------------------------------------------------------------------------

POINT SnapToGrid(HDC dc, POINT reference, int y, int x, bool absolute) {
    // Owns the DC opened here until the function returns, since `dc` is still needed for the
    // conversion back; a DC given by the caller is not released.
    std::unique_ptr<CanvasDC> own;
    if (!dc) {
        own = std::make_unique<CanvasDC>(ViewIndex);
        dc = own->get();
    }
    POINT p{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
    DPtoLP(dc, &p, 1);
    const double mx = GridSpacing(0);
    const double my = GridSpacing(1);
    if (absolute) {
        p.x = static_cast<std::int16_t>(SnapAbsolute(p.x, PageExtent(0), mx));
        p.y = static_cast<std::int16_t>(SnapAbsolute(p.y, PageExtent(1), my));
    } else {
        DPtoLP(dc, &reference, 1);
        p.x = static_cast<std::int16_t>(SnapRelative(p.x, reference.x, mx));
        p.y = static_cast<std::int16_t>(SnapRelative(p.y, reference.y, my));
    }
    LPtoDP(dc, &p, 1);
    return p;
}

POINT SnapCursorToGrid(HWND canvas, POINT point) {
    const POINT snapped = SnapToGrid(HDC{}, POINT{}, point.y, point.x, true);
    MSG msg{};
    // Moves already queued carry positions from before the jump and would pull the pointer off the
    // grid point again.
    while (PeekMessage(&msg, canvas, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
    POINT screen = snapped;
    ClientToScreen(canvas, &screen);
    SetCursorPos(screen.x, screen.y);
    return snapped;
}

BOOL SnapDragPoint(HWND, POINT& point, WORD& firstSnap) {
    return SnapKept(point, firstSnap, dragKept);
}

BOOL SnapHandlePoint(HWND, POINT& point, WORD& firstSnap, POINT& logical) {
    const BOOL changed = SnapKept(point, firstSnap, handleKept);
    const CanvasDC dc(ViewIndex);
    // Filled on every call, also when snapping is off or the point has not changed.
    logical = point;
    DPtoLP(dc.get(), &logical, 1);
    return changed;
}

// ---- Painting ------------------------------------------------------------------------------

void ClampToLogicalRange(HDC dc, RECT& rect) {
    POINT corners[2] = {{0, 0}, {32767, 32767}};
    LPtoDP(dc, corners, 2);
    // A zoom that puts logical 32767 beyond the 16-bit device range leaves nothing to clamp.
    if (corners[1].x > corners[0].x && rect.right > corners[1].x) {
        rect.right = corners[1].x;
    }
    if (corners[1].y > corners[0].y && rect.bottom > corners[1].y) {
        rect.bottom = corners[1].y;
    }
}

// Runs in two stages: dot positions are computed in logical units and converted under the view's
// mapping, then the DC is switched to plain pixels and one-pixel strips are copied along them.
// Blitting a whole row at once saves drawing each dot separately.
void PaintGrid(HWND canvas, HDC dc) {
    const double unitX = UnitLength(0);
    const double unitY = UnitLength(1);
    const int pixelsX = LogicalToDeviceLength(dc, static_cast<int>(unitX), 0);
    const int pixelsY = LogicalToDeviceLength(dc, static_cast<int>(unitY), 1);
    if (pixelsX < 6 || pixelsY < 6) {
        return;
    }
    const double stepX = unitX / ReduceDivisions(pixelsX, RulerGrid.gridAcross);
    const double stepY = unitY / ReduceDivisions(pixelsY, RulerGrid.gridDown);

    // The visible part of the drawing area in logical units.
    RECT client{};
    GetClientRect(canvas, &client);
    // Clamped before DPtoLP, because a corner beyond logical 32767 has no valid 16-bit logical
    // coordinate.
    ClampToLogicalRange(dc, client);
    POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
    DPtoLP(dc, corners, 2);
    const int pageW = PageExtent(0);
    const int pageH = PageExtent(1);
    const int left = std::max<int>(corners[0].x, 0);
    const int top = std::max<int>(corners[0].y, 0);
    const int right = std::min<int>(corners[1].x, Page.across * pageW);
    const int bottom = std::min<int>(corners[1].y, Page.down * pageH);
    if (left >= right || top >= bottom) {
        return;
    }

    // Every grid row gets dots at the columns. Rows and columns on whole units get further dots
    // halfway between, which makes the unit lines look denser: with a 96-unit inch in 4 divisions,
    // the columns are 0, 24, 48 and the half columns 12, 36.
    const auto columns = ToDevice(dc, PagePositions(left, right, pageW, Page.across, stepX, 0), 0);
    const auto halfColumns =
        ToDevice(dc, PagePositions(left, right, pageW, Page.across, stepX, 0.5), 0);
    const auto unitColumns =
        ToDevice(dc, PagePositions(left, right, pageW, Page.across, unitX, 0), 0);
    const auto rows = ToDevice(dc, PagePositions(top, bottom, pageH, Page.down, stepY, 0), 1);
    const auto halfRows = ToDevice(dc, PagePositions(top, bottom, pageH, Page.down, stepY, 0.5), 1);
    const auto unitRows = ToDevice(dc, PagePositions(top, bottom, pageH, Page.down, unitY, 0), 1);

    POINT area[2] = {{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top)},
                     {static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom)}};
    LPtoDP(dc, area, 2);
    const int x0 = area[0].x;
    const int y0 = area[0].y;
    const int width = area[1].x - x0;
    const int height = area[1].y - y0;
    // A range that is not empty in logical units can still shrink to no pixels when zoomed out,
    // and there would be no strip to create.
    if (width <= 0 || height <= 0) {
        return;
    }

    const int saved = SaveDC(dc);
    // The positions are device pixels by now, so the mapping and both origins are neutralised.
    // Black text and white background colours make the strip's 0 and 1 bits come out as black and
    // white, which the inverting raster operation depends on. RestoreDC gives the caller its view
    // back.
    SetMapMode(dc, MM_TEXT);
    SetWindowOrg(dc, 0, 0);
    SetViewportOrg(dc, 0, 0);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP dots = MakeStrip(width, true, Offsets(columns, x0));
    HBITMAP across = MakeStrip(width, true, Offsets(halfColumns, x0));
    HBITMAP down = MakeStrip(height, false, Offsets(halfRows, y0));
    BlitStrip(dc, memory, dots, width, true, rows, x0);
    BlitStrip(dc, memory, across, width, true, unitRows, x0);
    BlitStrip(dc, memory, down, height, false, unitColumns, y0);
    DeleteDC(memory);
    DeleteObject(dots);
    DeleteObject(across);
    DeleteObject(down);
    RestoreDC(dc, saved);
}

// Works in the DC's logical units, as GetClipBox does. The loops include the far edge of the last
// page, so two pages 800 wide get lines at 0, 800 and 1600. The lines run up to 5 units beyond the
// outer corner.
void PaintPageBounds(HDC dc) {
    RECT visible{};
    GetClipBox(dc, &visible);
    const int pageW = PageExtent(0);
    const int pageH = PageExtent(1);
    const int margin = 5;
    const int right = Page.across * pageW + margin;
    const int bottom = Page.down * pageH + margin;
    const int top = std::max<int>(visible.top, 0);
    const int lowest = std::min<int>(visible.bottom, bottom);
    const int left = std::max<int>(visible.left, 0);
    const int farthest = std::min<int>(visible.right, right);
    for (int k = 0; k <= Page.across; ++k) {
        const int x = k * pageW;
        if (x >= visible.left && x <= visible.right && top < lowest) {
            MoveTo(dc, x, top);
            LineTo(dc, x, lowest);
        }
    }
    for (int k = 0; k <= Page.down; ++k) {
        const int y = k * pageH;
        if (y >= visible.top && y <= visible.bottom && left < farthest) {
            MoveTo(dc, left, y);
            LineTo(dc, farthest, y);
        }
    }
}

// ---- Grid / Rulers dialog ------------------------------------------------------------------

namespace {

// The copy of the settings the open dialog edits.
RulerGridSettings edited;

int RulerLimit(const RulerGridSettings& settings) {
    return (settings.flags & VIEW_INCHES) ? MAX_RULER_DIVISIONS_INCH : MAX_RULER_DIVISIONS_CM;
}

// Clamps while the value is still an int; narrowing to a byte first would turn 256 into 0.
BYTE Corrected(int value, int limit) {
    return static_cast<BYTE>(std::clamp(value, 1, limit));
}

void FillFields(HWND dialog) {
    SetDlgItemInt(dialog, IDC_RULER_ACROSS, edited.rulerAcross, FALSE);
    SetDlgItemInt(dialog, IDC_RULER_DOWN, edited.rulerDown, FALSE);
    SetDlgItemInt(dialog, IDC_GRID_ACROSS, edited.gridAcross, FALSE);
    SetDlgItemInt(dialog, IDC_GRID_DOWN, edited.gridDown, FALSE);
    CheckDlgButton(dialog, IDC_SHOW_POSITION, (edited.flags & VIEW_SHOW_POSITION) ? 1 : 0);
    CheckRadioButton(dialog, IDC_RULER_CENTIMETERS, IDC_RULER_INCHES,
                     (edited.flags & VIEW_INCHES) ? IDC_RULER_INCHES : IDC_RULER_CENTIMETERS);
}

// The four fields into the copy, each corrected into its range (0 and what is not a number
// become 1).
void ReadFields(HWND dialog) {
    const auto field = [dialog](int id) {
        // Capped at 255 while still unsigned, so a huge entry cannot turn negative in the cast and
        // be corrected to 1 instead of the limit.
        return static_cast<int>(std::min<UINT>(GetDlgItemInt(dialog, id, nullptr, FALSE), 255));
    };
    const int limit = RulerLimit(edited);
    edited.rulerAcross = Corrected(field(IDC_RULER_ACROSS), limit);
    edited.rulerDown = Corrected(field(IDC_RULER_DOWN), limit);
    edited.gridAcross = Corrected(field(IDC_GRID_ACROSS), MAX_GRID_DIVISIONS);
    edited.gridDown = Corrected(field(IDC_GRID_DOWN), MAX_GRID_DIVISIONS);
}

// The up arrow raises the value and the down arrow lowers it; other scroll codes do nothing. The
// fields are read first so that numbers typed but not yet stored survive the refill. At a limit
// the value stays: 16 grid divisions plus one is 17, corrected back to 16.
void Spin(HWND dialog, int code, WORD control) {
    const int delta = code == SB_LINEUP ? 1 : code == SB_LINEDOWN ? -1 : 0;
    if (!delta) {
        return;
    }
    ReadFields(dialog);
    const int limit = RulerLimit(edited);
    const auto is = [dialog, control](int id) {
        return static_cast<WORD>(GetDlgItem(dialog, id).value) == control;
    };
    if (is(IDC_RULER_ACROSS_SPIN)) {
        edited.rulerAcross = Corrected(edited.rulerAcross + delta, limit);
    } else if (is(IDC_RULER_DOWN_SPIN)) {
        edited.rulerDown = Corrected(edited.rulerDown + delta, limit);
    } else if (is(IDC_GRID_ACROSS_SPIN)) {
        edited.gridAcross = Corrected(edited.gridAcross + delta, MAX_GRID_DIVISIONS);
    } else if (is(IDC_GRID_DOWN_SPIN)) {
        edited.gridDown = Corrected(edited.gridDown + delta, MAX_GRID_DIVISIONS);
    }
    FillFields(dialog);
}

// The fields are read under the old unit's limit, and the ruler divisions are corrected again
// under the new one. 32 divisions per inch become 10 on switching to centimetres, and switching
// back leaves them at 10.
void ChooseUnit(HWND dialog, bool inches) {
    ReadFields(dialog);
    edited.flags =
        static_cast<BYTE>(inches ? (edited.flags | VIEW_INCHES) : (edited.flags & ~VIEW_INCHES));
    const int limit = RulerLimit(edited);
    edited.rulerAcross = Corrected(edited.rulerAcross, limit);
    edited.rulerDown = Corrected(edited.rulerDown, limit);
    FillFields(dialog);
}

void Accept(HWND dialog) {
    ReadFields(dialog);
    // The old settings are kept for the comparison. The new ones are stored even when there is no
    // window to repaint.
    const RulerGridSettings before = RulerGrid;
    RulerGrid = edited;
    const int repaint = GridRulerRepaints(before, RulerGrid);
    if (!Wnd) {
        return;
    }
    if (repaint & REPAINT_MARKERS) {
        MoveRulerMarkers(Wnd->canvasWindow, POINT{}, false);
    }
    if (repaint & REPAINT_CANVAS) {
        InvalidateRect(Wnd->canvasWindow, nullptr, TRUE);
    }
    if (repaint & REPAINT_HORIZONTAL_RULER) {
        InvalidateRect(Wnd->horizontalRuler, nullptr, TRUE);
    }
    if (repaint & REPAINT_VERTICAL_RULER) {
        InvalidateRect(Wnd->verticalRuler, nullptr, TRUE);
    }
}

}  // namespace

// Whether the grid and rulers are shown is judged by the new settings. With Show Position off, the
// last test applies even when nothing changed or the rulers are hidden.
int GridRulerRepaints(const RulerGridSettings& before, const RulerGridSettings& after) {
    const bool unit = (before.flags & VIEW_INCHES) != (after.flags & VIEW_INCHES);
    const bool grid =
        unit || before.gridAcross != after.gridAcross || before.gridDown != after.gridDown;
    const bool across = unit || before.rulerAcross != after.rulerAcross;
    const bool down = unit || before.rulerDown != after.rulerDown;
    const bool rulers = (after.flags & RULERS_SHOWN) != 0;
    int repaint = 0;
    if (grid && (after.flags & GRID_SHOWN)) {
        repaint |= REPAINT_CANVAS;
    }
    if (across && rulers) {
        repaint |= REPAINT_HORIZONTAL_RULER;
    }
    if (down && rulers) {
        repaint |= REPAINT_VERTICAL_RULER;
    }
    if (!(after.flags & VIEW_SHOW_POSITION)) {
        repaint |= REPAINT_MARKERS | REPAINT_HORIZONTAL_RULER | REPAINT_VERTICAL_RULER;
    }
    return repaint;
}

BOOL KRV_VIEWRULER_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            // Reloaded at each opening, so edits from a cancelled dialog do not reappear.
            edited = RulerGrid;
            FillFields(dialog);
            return TRUE;
        case WM_VSCROLL:
            Spin(dialog, static_cast<int>(wParam), HIWORD(static_cast<DWORD>(lParam)));
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDC_SHOW_POSITION:
                    // The flag in the copy decides, not the check box: ReadFields never reads the
                    // box, so it has to be redrawn from the flag here.
                    edited.flags ^= VIEW_SHOW_POSITION;
                    CheckDlgButton(dialog, IDC_SHOW_POSITION,
                                   (edited.flags & VIEW_SHOW_POSITION) ? 1 : 0);
                    return TRUE;
                case IDC_RULER_INCHES:
                    ChooseUnit(dialog, true);
                    return TRUE;
                case IDC_RULER_CENTIMETERS:
                    ChooseUnit(dialog, false);
                    return TRUE;
                case IDOK:
                    Accept(dialog);
                    EndDialog(dialog, IDOK);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(dialog, IDCANCEL);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

void GridRulersCommand(HWND frame) {
    DialogBox(App ? App->instance : HINSTANCE{}, "ViewRuler", frame, KRV_VIEWRULER_DLGPROC);
}
