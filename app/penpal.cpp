// The Pen palette: five dash styles, six widths and "None" in the line palette, forty fills in
// the pattern palette, samples of both, Opaque or Transparent, and Stay Up.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "app/canvas.h"
#include "app/dialogs.h"
#include "app/editing.h"
#include "app/frame.h"
#include "app/grid.h"
#include "app/palettes.h"
#include "app/settings.h"
#include "data/basedon.h"
#include "draw/attributes.h"
#include "draw/fill.h"
#include "draw/geometry.h"
#include "resources/korva_ids.h"

namespace {

constexpr int PEN_FRACTIONS[] = {64, 32, 16, 12, 10, 8};  // of an inch, cells 106-111
constexpr double PEN_MILLIMETRES[] = {0.5, 1.0, 1.5, 2.0, 2.5, 3.0};
// The value of PS_NULL, so CreatePen can take it as a style and the resulting pen draws nothing.
constexpr int NULL_PEN_STYLE = 5;
// Cells are numbered down each column before moving to the next one, so painting, clicking and
// FillStyleFromPatternCell must all keep the same 5 by 8 order.
constexpr int PATTERN_COLUMNS = 5;
constexpr int PATTERN_ROWS = 8;

// Kept for the module, not for a dialog, so the choice outlives a closed palette; WM_INITDIALOG
// shows it again in the check box.
bool stayUp = false;

// Geometry of the line palette, measured once in WM_CREATE and shared by PaintLines and
// LineCellAt, so that a click picks the band that was drawn there. The band heights stay
// fractional to spread the rounding over the bands.
struct LineBands {
    int top = 0;
    int middle = 0;
    double upper = 1;  // the heights of the seven upper and five lower bands
    double lower = 1;
};
// Keyed by window handle: WM_CREATE fills the entry and WM_DESTROY erases it. A lookup for a
// window without an entry would insert the defaults, whose sizes of 1 keep the divisions defined.
std::map<DWORD, LineBands> lineBands;

struct PatternCells {
    int width = 1;
    int height = 1;
    // Pixels left blank at the right and bottom of each cell; a click in the gap still counts for
    // the cell.
    int gap = 2;
};
std::map<DWORD, PatternCells> patternCells;

HWND PenDialog() {
    return Wnd ? Wnd->penPalette : HWND{};
}

// A pen width in logical units as device pixels of the canvas's base view.
int DevicePenWidth(int width) {
    // Widths 0 and 1 skip the conversion. The dash styles rely on this, since GDI draws a
    // CreatePen dash pattern at a width of 1 and turns wider ones solid.
    if (width <= 1) {
        return width;
    }
    const CanvasDC dc(0);
    return LogicalToDeviceLength(dc.get(), width, 0);
}

// Outlines the rectangle without touching its inside, because the null brush fills nothing.
// Rectangle leaves out the right and bottom edges, so a client rectangle can be passed as it is
// and the frame still shows on all four sides.
void FrameClient(HDC dc, const RECT& r) {
    HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, brush);
    SelectObject(dc, pen);
}

// Draws straight into the sample control through GetDC, so it can follow a click as well as a
// paint. It does nothing while the palette is closed, and the label is updated even if the sample
// control cannot be found.
void ShowPenSample(int cell) {
    HWND dialog = PenDialog();
    if (!dialog) {
        return;
    }
    std::string label;
    const PenRecord pen = PenFromLineButton(cell, &label);
    SetDlgItemText(dialog, IDC_PEN_LABEL, label.c_str());
    HWND sample = GetDlgItem(dialog, IDC_PEN_SAMPLE);
    if (!sample) {
        return;
    }
    const int width = DevicePenWidth(pen.width);
    RECT r{};
    GetClientRect(sample, &r);
    HDC dc = GetDC(sample);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FrameClient(dc, r);
    // The record for an unknown cell has width 0, which is raised to 1 here. For the "None" cell
    // the null style draws nothing and the sample stays an empty frame.
    HPEN line = CreatePen(pen.style, std::max(width, 1), RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, line);
    const int y = (r.top + r.bottom) / 2;
    // Wide pens have round ends that reach half a width past the end points, so both ends are
    // pulled in to stay inside the frame. A width of 10 starts the line at left + 7 and ends it at
    // right - 6.
    MoveTo(dc, r.left + width / 2 + 2, y);
    LineTo(dc, r.right - width / 2 - 1, y);
    // The pen must leave the DC before DeleteObject, which cannot delete a selected pen.
    SelectObject(dc, old);
    DeleteObject(line);
    ReleaseDC(sample, dc);
}

// Fills the sample with the brush of the cell, black on white. It takes the dialog from Wnd, as
// ShowPenSample does, and returns quietly without one.
void ShowPatternSample(int cell) {
    HWND dialog = PenDialog();
    HWND sample = dialog ? GetDlgItem(dialog, IDC_PEN_PATTERN_SAMPLE) : HWND{};
    if (!sample) {
        return;
    }
    RECT r{};
    GetClientRect(sample, &r);
    HDC dc = GetDC(sample);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    HBRUSH brush =
        CreateFillBrush(dc, FillStyleFromPatternCell(cell), RGB(0, 0, 0), RGB(255, 255, 255));
    // White stands in when no brush could be made. That one is a stock object, so just the created
    // brush goes to DeleteFillBrush.
    FillRect(dc, &r, brush ? brush : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (brush) {
        DeleteFillBrush(brush);
    }
    FrameClient(dc, r);
    ReleaseDC(sample, dc);
}

void ClosePenPalette(HWND) {
    ClosePalette(WINDOW_PEN_PALETTE, Wnd->penPalette);
}

// Reads the chosen cells from Wnd, which the two palette windows keep up to date, and closes the
// palette first unless it is to stay up. SetConditionPen is given the width in device pixels,
// while the drawing command gets the record with its width in logical units.
void ApplyPen(HWND dialog) {
    const BYTE fill = FillStyleFromPatternCell(Wnd->patternCell);
    PenRecord pen = PenFromLineButton(Wnd->lineCell);
    if (!stayUp) {
        ClosePenPalette(dialog);
    }
    // While the Based On dialog is open its condition takes the pen.
    if (!SetConditionPen(fill, pen.style, DevicePenWidth(pen.width))) {
        // The LPARAM is the address of a local record, valid only until ApplyPen returns, so the
        // receiver must not keep the pointer.
        ApplyPaletteCommand(Wnd->canvasWindow, ATTR_PEN_AND_FILL, fill,
                            reinterpret_cast<LPARAM>(&pen));
    }
}

void ChooseOpaque(HWND dialog, bool opaque) {
    OpaqueChoice = opaque ? 1 : 0;
    CheckRadioButton(dialog, IDC_PEN_OPAQUE, IDC_PEN_TRANSPARENT,
                     opaque ? IDC_PEN_OPAQUE : IDC_PEN_TRANSPARENT);
}

// ---- Line palette -------------------------------------------------------------------------

void PaintLines(HWND hwnd, const LineBands& bands) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r{};
    GetClientRect(hwnd, &r);
    struct Band {
        int style;
        int width;
    };
    // Widths here are fixed screen pixels chosen for display, not the real pen widths. The last
    // two upper bands and the four lower ones stand for the six widths in PEN_FRACTIONS.
    constexpr Band upper[] = {{PS_SOLID, 1},      {PS_DASH, 1},  {PS_DOT, 1},  {PS_DASHDOT, 1},
                              {PS_DASHDOTDOT, 1}, {PS_SOLID, 2}, {PS_SOLID, 3}};
    constexpr int lower[] = {6, 8, 10, 12};
    const auto line = [&](int style, int width, int y) {
        HPEN pen = CreatePen(style, width, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(dc, pen);
        MoveTo(dc, r.left, y);
        LineTo(dc, r.right, y);
        SelectObject(dc, old);
        DeleteObject(pen);
    };
    for (int k = 1; k <= 7; ++k) {
        // Each edge is computed from the start and not added to the previous one, so truncation
        // does not build up. With top 0 and a height of 100 / 7, the third band runs from 28 to 42
        // and its line lies at 35.
        const int top = bands.top + static_cast<int>((k - 1) * bands.upper);
        const int bottom = bands.top + static_cast<int>(k * bands.upper);
        line(upper[k - 1].style, upper[k - 1].width, (top + bottom) / 2);
    }
    const int start = bands.middle + 1;
    for (int k = 1; k <= 4; ++k) {
        const int top = start + static_cast<int>((k - 1) * bands.lower);
        const int bottom = start + static_cast<int>(k * bands.lower);
        line(PS_SOLID, lower[k - 1], (top + bottom) / 2);
    }
    // The fifth lower band runs to the bottom of the window and so takes up what rounding left
    // over.
    RECT none{r.left, static_cast<std::int16_t>(start + static_cast<int>(4 * bands.lower)), r.right,
              r.bottom};
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, "None", -1, &none, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // Drawn last, because the lines run from edge to edge and would otherwise cut through the
    // frame.
    FrameClient(dc, r);
    EndPaint(hwnd, &ps);
    ShowPenSample(Wnd->lineCell);
}

// Turns a vertical position into a cell number, the reverse of the layout in PaintLines. In a
// window 200 high the upper bands are 100 / 7 and the lower ones 19.8 high: y = 50 gives index 3,
// the dash-dot line, and y = 130 gives 30 / 19.8, so 1 + 7 = 8. The clamp covers positions above
// or below the window.
int LineCellAt(const LineBands& bands, int y) {
    int index = 0;
    if (y < static_cast<int>(7 * bands.upper)) {
        index = static_cast<int>(y / bands.upper);
    } else {
        index = static_cast<int>((y - 7 * bands.upper) / bands.lower) + 7;
    }
    return FIRST_LINE_CELL + std::clamp(index, 0, 11);
}

// ---- Pattern palette ----------------------------------------------------------------------

void PaintPatterns(HWND hwnd, const PatternCells& cells) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    HFONT roman = CreateFont(6, 4, 0, 0, 400, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FF_ROMAN, "Roman");
    HGDIOBJ oldFont = SelectObject(dc, roman);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    for (int n = 0; n < PATTERN_COLUMNS * PATTERN_ROWS; ++n) {
        // With cells of 20 by 20, n = 11 is column 1, row 3: left 20, top 60, and with the gap of
        // 2 the cell ends at 38 and 78.
        const int left = (n / PATTERN_ROWS) * cells.width;
        const int top = (n % PATTERN_ROWS) * cells.height;
        RECT cell{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                  static_cast<std::int16_t>(left + cells.width - cells.gap),
                  static_cast<std::int16_t>(top + cells.height - cells.gap)};
        if (n < 2) {
            DrawText(dc, n == 0 ? "None" : "Solid", -1, &cell,
                     DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            continue;
        }
        // Cells 2 to 7 are the six GDI hatches 0 to 5, and from 8 on come the pattern fills.
        // FillStyleFromPatternCell splits the numbers at the same places, so a change here must be
        // made there too.
        HBRUSH brush =
            n < 8 ? CreateHatchBrush(n - 2, RGB(0, 0, 0))
                  : CreatePatternFillBrush(dc, static_cast<FillStyle>(FILL_PATTERN_FIRST + n - 8),
                                           RGB(0, 0, 0), RGB(255, 255, 255));
        FillRect(dc, &cell, brush);
        DeleteFillBrush(brush);
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldFont);
    DeleteObject(roman);
    RECT r{};
    GetClientRect(hwnd, &r);
    FrameClient(dc, r);
    EndPaint(hwnd, &ps);
    ShowPatternSample(Wnd->patternCell);
}

// The halves are sign-extended, so a point left of or above the window stays negative (0xFFFE
// becomes -2) and the callers clamp it to the first cell instead of the last.
POINT PointOf(LPARAM lParam) {
    return {static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam))),
            static_cast<std::int16_t>(HIWORD(static_cast<DWORD>(lParam)))};
}

}  // namespace

// Uses the fraction n when the ruler shows inches, otherwise mm, and truncates to whole units. If
// an inch had 100 units, n = 12 would give 8 with the label "1/12 Inch", and 2.0 mm would give 7
// with "2.0 mm". The label may be null, and n = 0 means a width of 1 with an empty label.
int PenWidthLabel(int n, double mm, std::string* label) {
    if (n == 0) {
        if (label) {
            label->clear();
        }
        return 1;
    }
    char text[32];
    int width = 0;
    if (RulerGrid.flags & VIEW_INCHES) {
        width = UnitsPerInch(0) / n;
        std::snprintf(text, sizeof text, "1/%2d Inch", n);
    } else {
        width = static_cast<int>(UnitsPerInch(0) * mm / 25.4);
        std::snprintf(text, sizeof text, "%1.1f mm", mm);
    }
    if (label) {
        *label = text;
    }
    // A fine pen on a coarse unit can truncate to 0; it is kept at 1.
    return std::max(width, 1);
}

// Maps a line cell to a black pen. The label is cleared first, so it has text for the width cells
// and is empty for dash styles, "None" and unknown numbers.
PenRecord PenFromLineButton(int cell, std::string* label) {
    if (label) {
        label->clear();
    }
    if (cell >= FIRST_LINE_CELL && cell <= 105) {
        // The offset in the palette is itself the GDI style, from PS_SOLID (0) to PS_DASHDOTDOT
        // (4).
        return PenRecord{static_cast<BYTE>(cell - FIRST_LINE_CELL), 1, RGB(0, 0, 0)};
    }
    if (cell >= 106 && cell <= 111) {
        // Cell 108, for example, gives i = 2: 1/16 inch or 1.5 mm.
        const int i = cell - 106;
        return PenRecord{
            PS_SOLID, static_cast<WORD>(PenWidthLabel(PEN_FRACTIONS[i], PEN_MILLIMETRES[i], label)),
            RGB(0, 0, 0)};
    }
    if (cell == LAST_LINE_CELL) {
        return PenRecord{NULL_PEN_STYLE, 1, RGB(0, 0, 0)};
    }
    return PenRecord{0, 0, 0};
}

// Offset 1 is solid, 2 to 7 are hatches and 8 upward are patterns, so offset 9 gives
// FILL_PATTERN_FIRST + 1. Offset 0 or less has no constant of its own and takes the low six bits
// of the window's newFillStyle. Offsets past the last pattern give the last pattern.
BYTE FillStyleFromPatternCell(int cell) {
    const int n = cell - FIRST_PATTERN_CELL;
    if (n <= 0) {
        return static_cast<BYTE>(Wnd ? Wnd->newFillStyle & 0x3F : 0);
    }
    if (n == 1) {
        return FILL_SOLID_FIRST;
    }
    if (n < 8) {
        return static_cast<BYTE>(FILL_HATCH_FIRST + n - 2);
    }
    return static_cast<BYTE>(FILL_PATTERN_FIRST + std::min(n - 8, FILL_PATTERN_COUNT - 1));
}

BOOL KRV_PATTERN_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            windowFlags |= WINDOW_PEN_PALETTE;
            CheckDlgButton(dialog, IDC_PEN_STAY_UP, stayUp ? 1 : 0);
            // Every opening starts as Opaque. Posting the command runs it through the normal
            // WM_COMMAND branch after initialisation has finished.
            PostMessage(dialog, WM_COMMAND, IDC_PEN_OPAQUE, 0);
            return TRUE;
        // Forces the palette to stay up and disables the check box, so the user cannot turn it off
        // there.
        case WM_USER + 1:
            stayUp = true;
            CheckDlgButton(dialog, IDC_PEN_STAY_UP, 1);
            EnableWindow(GetDlgItem(dialog, IDC_PEN_STAY_UP), FALSE);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:
                    ApplyPen(dialog);
                    return TRUE;
                case IDCANCEL:
                    ClosePenPalette(dialog);
                    return TRUE;
                case IDC_PEN_STAY_UP:
                    stayUp = !stayUp;
                    CheckDlgButton(dialog, IDC_PEN_STAY_UP, stayUp ? 1 : 0);
                    return TRUE;
                case IDC_PEN_OPAQUE:
                case IDC_PEN_TRANSPARENT:
                    ChooseOpaque(dialog, LOWORD(wParam) == IDC_PEN_OPAQUE);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

LRESULT KRV_LINE_WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: {
            RECT r{};
            GetClientRect(hwnd, &r);
            LineBands bands;
            bands.top = r.top;
            bands.middle = (r.top + r.bottom) / 2;
            // At least 1, since LineCellAt divides by both heights. The extra 1 taken off the
            // lower half matches PaintLines, which starts that half at middle + 1.
            bands.upper = std::max((bands.middle - r.top) / 7.0, 1.0);
            bands.lower = std::max((r.bottom - bands.middle - 1) / 5.0, 1.0);
            lineBands[hwnd.value] = bands;
            // A new line palette starts at the solid line; the pattern window leaves its last
            // choice alone.
            Wnd->lineCell = FIRST_LINE_CELL;
            return 0;
        }
        case WM_PAINT:
            PaintLines(hwnd, lineBands[hwnd.value]);
            return 0;
        case WM_LBUTTONUP:
            Wnd->lineCell = static_cast<WORD>(LineCellAt(lineBands[hwnd.value], PointOf(lParam).y));
            ShowPenSample(Wnd->lineCell);
            return 0;
        case WM_KEYDOWN:
            return 0;
        case WM_DESTROY:
            lineBands.erase(hwnd.value);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

LRESULT KRV_PAT_WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: {
            RECT r{};
            GetClientRect(hwnd, &r);
            // Integer division can leave a strip at the right and bottom, and the clamps in
            // WM_LBUTTONUP give it to the last column or row. At 103 wide a cell is 20, so x = 102
            // gives 5, clamped to 4. The minimum of 1 prevents a division by zero.
            patternCells[hwnd.value] = {std::max(r.right / PATTERN_COLUMNS, 1),
                                        std::max(r.bottom / PATTERN_ROWS, 1), 2};
            return 0;
        }
        case WM_PAINT:
            PaintPatterns(hwnd, patternCells[hwnd.value]);
            return 0;
        case WM_LBUTTONUP: {
            const PatternCells& cells = patternCells[hwnd.value];
            const POINT p = PointOf(lParam);
            const int row = std::clamp(p.y / cells.height, 0, PATTERN_ROWS - 1);
            const int column = std::clamp(p.x / cells.width, 0, PATTERN_COLUMNS - 1);
            // With cells of 20 by 20, a click at (45, 70) is column 2, row 3, so offset 19.
            Wnd->patternCell = static_cast<WORD>(column * PATTERN_ROWS + row + FIRST_PATTERN_CELL);
            ShowPatternSample(Wnd->patternCell);
            return 0;
        }
        case WM_DESTROY:
            patternCells.erase(hwnd.value);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void ShowPenPalette(HWND frame) {
    OpenOrFocusPalette(frame, WINDOW_PEN_PALETTE, Wnd->penPalette, "PAT", KRV_PATTERN_DLGPROC);
}

namespace {

// The two samples of the Pen palette draw themselves whenever they are painted.
LRESULT SampleProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) {
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    PAINTSTRUCT ps;
    // The empty paint validates the window, as otherwise WM_PAINT would come again without end.
    // The sample is then drawn through its own DC, not clipped to the update region.
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    // The drawing functions find their control through Wnd->penPalette, so a sample in another
    // dialog, or one painted before that handle is stored, draws nothing.
    if (Wnd && GetParent(hwnd) == Wnd->penPalette) {
        if (GetDlgCtrlID(hwnd) == IDC_PEN_SAMPLE) {
            ShowPenSample(Wnd->lineCell);
        } else {
            ShowPatternSample(Wnd->patternCell);
        }
    }
    return 0;
}

}  // namespace

// Must run before a dialog whose template names one of these classes is created, since creating
// the control fails for an unregistered class.
void RegisterPaletteClasses(HINSTANCE instance) {
    const std::pair<const char*, WNDPROC> classes[] = {{"KRV_COL_PALETTE", KRV_COLOR_WNDPROC},
                                                       {"KRV_LINE_PALETTE", KRV_LINE_WNDPROC},
                                                       {"KRV_PATTERN_PALETTE", KRV_PAT_WNDPROC},
                                                       {"KRV_PEN_SAMPLE", SampleProc},
                                                       {"ColSelect", KRV_COLSELECT_WNDPROC}};
    for (const auto& [name, proc] : classes) {
        WNDCLASS wc{};
        wc.lpfnWndProc = proc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursor(HINSTANCE{}, IDC_ARROW);
        // The white background is what PaintLines and PaintPatterns draw on; they do not fill the
        // ground themselves.
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = name;
        RegisterClass(&wc);
    }
}
