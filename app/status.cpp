/*
 * Draws the fields of the status bar and runs the dialogs that choose its fields and the drawing's
 * unit and scale. New values come in through StatusBarUpdate, which drops them while the bar is
 * hidden and otherwise passes them to the routine for that field; that routine tests statusFlags
 * and the bar's width, forms the text and ends in DrawField. A repaint works the values out again
 * from the cursor, the free memory and the selection. Lengths pass through DeviceToUnits, which
 * applies the scale in Dimensions. Both dialogs edit copies and store them on OK.
 */
#include "app/status.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "app/adapter.h"
#include "app/canvas.h"
#include "app/dialogs.h"
#include "app/fields.h"
#include "app/frame.h"
#include "app/grid.h"
#include "app/messages.h"
#include "app/settings.h"
#include "app/shell.h"
#include "draw/geometry.h"
#include "resources/korva_ids.h"

namespace {

constexpr int CREATE_SNAP_BUTTON = 1205;
// Widths in character widths below which a field is not drawn.
constexpr int MIN_POSITION_WIDTH = 29;
constexpr int MIN_MEMORY_WIDTH = 45;
constexpr int MIN_SIZE_WIDTH = 74;
// The columns fit together at the width limits. The Snap box takes columns 24 to 32, and the
// memory field normally takes the last 12, so it starts at 33 in a bar of 45 and at 62 in a bar of
// 74. There a size text of 25 characters from column 34 ends at 59. Changing one of these numbers
// means checking the others.
constexpr int SIZE_COLUMN = 34;

// The fixed 8 here and the 16 in CharHeight serve while App is null, before start-up and after
// ReleaseBlocks.
double CharWidth() {
    return App ? App->charWidth : 8.0;
}

int CharHeight() {
    return App ? static_cast<int>(App->charHeight) : 16;
}

// Looked up by its id at each call, so no handle is kept that could outlive the window. Null while
// there is no frame.
HWND StatusWindow() {
    return Wnd && Wnd->frameWindow ? GetDlgItem(Wnd->frameWindow, ID_STATUS_BAR) : HWND{};
}

int BarWidth(HWND bar) {
    RECT r{};
    GetClientRect(bar, &r);
    return r.right;
}

// With a character width of 8, 29 characters need 232 pixels, and a client width of exactly 232 is
// enough.
bool WideEnough(HWND bar, int characters) {
    return BarWidth(bar) >= characters * CharWidth();
}

bool ShowsSizes() {
    return (statusFlags & STATUS_DIMENSIONS) && (statusFlags & STATUS_BAR_SHOWN);
}

// `text` padded with blanks (or cut) to `length` characters.
std::string Padded(std::string text, std::size_t length) {
    text.resize(length, ' ');
    return text;
}

// What each field last drew, by field code (the size fields share one place).
std::map<int, std::string> shownFields;
// The right end of the text last drawn at each field's left end.
std::map<int, int> shownEnds;

// Paints straight onto the window, outside WM_PAINT. The opaque white background covers the old
// text under the new one, so only a longer old tail needs wiping. A null StatusFont leaves the
// DC's own font in use, and then there is nothing to select back.
void DrawField(HWND bar, int field, int x, int y, const std::string& text) {
    shownFields[field] = text;
    HDC dc = GetDC(bar);
    HGDIOBJ old = StatusFont ? SelectObject(dc, StatusFont) : HGDIOBJ{};
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 255, 255));
    SetTextColor(dc, RGB(0, 0, 0));
    TextOut(dc, x, y, text.c_str(), static_cast<int>(text.size()));
    // Blanks are narrower than figures: what a longer text drew beyond this one is wiped.
    const DWORD extent = GetTextExtent(dc, text.c_str(), static_cast<int>(text.size()));
    // The extent holds the width in its low word and the height in its high word. It has to be
    // measured while the status font is still selected.
    const int end = x + LOWORD(extent);
    // Ends are kept by left edge, not by field. If the last text at this x ended at 180 and the
    // new one ends at 165, the strip from 165 to 180 is painted white.
    if (const auto it = shownEnds.find(x); it != shownEnds.end() && it->second > end) {
        RECT rest{static_cast<std::int16_t>(end), static_cast<std::int16_t>(y),
                  static_cast<std::int16_t>(it->second),
                  static_cast<std::int16_t>(y + HIWORD(extent))};
        FillRect(dc, &rest, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    shownEnds[x] = end;
    if (old) {
        SelectObject(dc, old);
    }
    ReleaseDC(bar, dc);
}

// The length is bounded by the array, so a name that fills it without a terminator is not read
// past its end.
std::string UnitName() {
    return std::string(Dimensions.unitName,
                       strnlen(Dimensions.unitName, sizeof Dimensions.unitName));
}

// Takes canvas pixels and turns them into logical units through the current view before they
// become dimension units.
void ShowPosition(HWND bar, int x, int y) {
    if (!(statusFlags & STATUS_COORDINATES) || !(statusFlags & STATUS_BAR_SHOWN) ||
        !WideEnough(bar, MIN_POSITION_WIDTH)) {
        return;
    }
    POINT p{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
    {
        // The inner block ends this DC before DeviceToUnits opens one of its own.
        const CanvasDC dc(ViewIndex);
        DPtoLP(dc.get(), &p, 1);
    }
    char text[96];
    std::snprintf(text, sizeof text, "(%.2f,%.2f) ", DeviceToUnits(Wnd->canvasWindow, p.x, true),
                  DeviceToUnits(Wnd->canvasWindow, p.y, false));
    // Blanks fill the text to 22 characters and a longer one is cut there. "(1.00,2.00) " has 12
    // characters; a two-letter unit and the 8 blanks make 22, the padding makes 23, and the cut
    // leaves 22.
    const std::string field = Padded(text + UnitName() + std::string(8, ' '), 23);
    DrawField(bar, STATUS_POSITION, 2, 0, field.substr(0, 22));
}

// Does not test STATUS_BAR_SHOWN, because both callers, PaintBar and StatusBarUpdate, have done
// so.
void ShowFreeMemory(HWND bar) {
    if (!(statusFlags & STATUS_MEMORY) || !WideEnough(bar, MIN_MEMORY_WIDTH)) {
        return;
    }
    char text[48];
    std::snprintf(text, sizeof text, "%.0fK free", GetFreeSpace(0) / 1024.0);
    // Eleven characters hold the figures of a small machine; a larger figure moves the field
    // left rather than losing its end.
    const std::size_t length = std::max<std::size_t>(11, std::strlen(text));
    // The field is set from the right edge with one column to spare. "512K free" has 9 characters,
    // is padded to 11 and starts 12 widths from the edge; "123456K free" has 12 and starts 13
    // widths from it.
    const int x = BarWidth(bar) - static_cast<int>((length + 1) * CharWidth());
    DrawField(bar, STATUS_FREE_MEMORY, x, 0,
              Padded(std::string(text) + std::string(7, ' '), length));
}

// Sizes and line lengths share this place and this field code, so each replaces the other. The
// text is padded or cut to 25 characters.
void DrawSizeField(HWND bar, const std::string& text) {
    DrawField(bar, STATUS_DEVICE_SIZE, static_cast<int>(SIZE_COLUMN * CharWidth()), 1,
              Padded(text, 26).substr(0, 25));
}

// A length (logical) in dimension units with its sign.
double Units(int length, bool alongX) {
    return DeviceToUnits(Wnd->canvasWindow, length, alongX);
}

// With a table or no objects selected the field keeps what it shows. Width and height both 0 is
// the request to blank it. `device` tells whether the lengths are pixels, still to be converted,
// or logical units.
void ShowSize(HWND bar, int width, int height, bool device) {
    if (!ShowsSizes() || !WideEnough(bar, MIN_SIZE_WIDTH)) {
        return;
    }
    const WORD kind = GetSelectionKind();
    if (kind == SELECTION_TABLE || kind == SELECTION_NO_OBJECTS) {
        return;
    }
    if (width == 0 && height == 0) {
        DrawField(bar, STATUS_DEVICE_SIZE, static_cast<int>(SIZE_COLUMN * CharWidth()), 1,
                  std::string(27, ' '));
        return;
    }
    if (device) {
        const CanvasDC dc(ViewIndex);
        // The conversion gets the length without its sign, which is put back afterwards: for -40
        // it converts 40 and negates the result.
        width = (width < 0 ? -1 : 1) * DeviceToLogicalLength(dc.get(), std::abs(width), 0);
        height = (height < 0 ? -1 : 1) * DeviceToLogicalLength(dc.get(), std::abs(height), 1);
    }
    const double w = Units(width, true);
    const double h = Units(height, false);
    // The blanks stay when both results are exactly 0, as when the conversion above gave 0 for
    // both lengths. A logical length shorter than a pixel is not 0 here and prints as 0.00.
    std::string text(17, ' ');
    if (w != 0 || h != 0) {
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "(%.2f X %.2f) ", w, h);
        text = buffer + UnitName();
    }
    DrawSizeField(bar, text);
}

// Each axis is converted before the two are combined, since a pixel need not be worth the same in
// both directions. The combined length is then expressed by the horizontal measure.
void ShowLineLength(HWND bar, int dx, int dy, bool logical) {
    if (!ShowsSizes() || !WideEnough(bar, MIN_SIZE_WIDTH)) {
        return;
    }
    if (!logical) {
        const CanvasDC dc(ViewIndex);
        dx = DeviceToLogicalLength(dc.get(), std::abs(dx), 0);
        dy = DeviceToLogicalLength(dc.get(), std::abs(dy), 1);
    }
    const double length = Units(Hypotenuse(dx, dy), true);
    std::string text(17, ' ');
    if (length != 0) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "(%.2f ) ", length);
        text = buffer + UnitName();
    }
    DrawSizeField(bar, text);
}

void PlaceSnapButton(HWND bar) {
    HWND snap = GetDlgItem(bar, STATUS_SNAP_ID);
    if (!snap) {
        return;
    }
    if (!(statusFlags & STATUS_SNAP_BUTTON)) {
        ShowWindow(snap, SW_HIDE);
        return;
    }
    // With a character width of 8, a bar of 256 pixels or less puts the box at 2. In a wider bar
    // it stands at 192, right of the coordinates, or at 16 when they are off. It is 64 pixels
    // wide.
    const double cw = CharWidth();
    const int width = BarWidth(bar);
    const int x = 32 * cw >= width                     ? 2
                  : (statusFlags & STATUS_COORDINATES) ? static_cast<int>(24 * cw)
                                                       : static_cast<int>(2 * cw);
    MoveWindow(snap, x, 0, static_cast<int>(8 * cw), CharHeight(), TRUE);
    // SW_SHOWNA shows the box without activating it, so a repaint does not disturb the active
    // window.
    ShowWindow(snap, SW_SHOWNA);
}

}  // namespace

// The bar's place: along the bottom of the frame, right of the tool box and the ruler.
void PlaceStatusBar(HWND bar) {
    int x = 0;
    if (Wnd->toolButtons[0] && IsWindowVisible(Wnd->toolButtons[0])) {
        x += TOOL_BOX_WIDTH;
    }
    if (Wnd->verticalRuler && IsWindowVisible(Wnd->verticalRuler)) {
        x += RULER_WIDTH;
    }
    RECT frame{}, canvas{}, now{};
    GetClientRect(Wnd->frameWindow, &frame);
    GetClientRect(Wnd->canvasWindow, &canvas);
    const int y = frame.bottom - STATUS_HEIGHT;
    // The client rectangle leaves out the canvas's border, one pixel on each side, hence the 2.
    const int width = canvas.right + 2;
    // GetWindowRect answers in screen coordinates while MoveWindow wants those of the frame's
    // client area, so the corner is converted before the comparison.
    GetWindowRect(bar, &now);
    POINT topLeft{now.left, now.top};
    ScreenToClient(Wnd->frameWindow, &topLeft);
    // PaintBar calls this at each paint. Moving only on a difference, and without asking for a
    // repaint, keeps one paint from setting off the next.
    if (topLeft.x != x || topLeft.y != y || now.right - now.left != width ||
        now.bottom - now.top != STATUS_HEIGHT) {
        MoveWindow(bar, x, y, width, STATUS_HEIGHT, FALSE);
    }
}

namespace {

void PaintBar(HWND bar) {
    PAINTSTRUCT ps;
    // The pair comes first and draws nothing beyond the erased background: it marks the bar as
    // painted even when the function returns early, since otherwise WM_PAINT would keep coming.
    // The fields are then drawn through DCs of their own.
    BeginPaint(bar, &ps);
    EndPaint(bar, &ps);
    if (!(statusFlags & STATUS_BAR_SHOWN) || !Wnd || !Wnd->canvasWindow) {
        return;
    }
    PlaceStatusBar(bar);
    CheckDlgButton(bar, STATUS_SNAP_ID, (statusFlags & STATUS_SNAP_ON) ? 1 : 0);
    PlaceSnapButton(bar);
    if (!WideEnough(bar, MIN_POSITION_WIDTH)) {
        return;
    }
    // No last mouse position is kept, so the cursor is asked for. Outside the canvas it gives
    // coordinates beyond the edges, possibly negative.
    POINT cursor{};
    GetCursorPos(&cursor);
    ScreenToClient(Wnd->canvasWindow, &cursor);
    ShowPosition(bar, cursor.x, cursor.y);
    ShowFreeMemory(bar);
    if (ShowsSizes() && WideEnough(bar, MIN_SIZE_WIDTH)) {
        if (GetSelectionCount() > 0) {
            StatusBarShowSelection(GetSelectionRect());
        } else {
            ShowSize(bar, 0, 0, false);
        }
    }
}

// The place and size given here are provisional; PlaceSnapButton sets the real ones at the next
// paint. BS_CHECKBOX does not change its own mark on a click: PaintBar sets it from
// STATUS_SNAP_ON.
void CreateSnapButton(HWND bar) {
    const double cw = CharWidth();
    HWND snap = CreateWindow("button", "Snap", WS_CHILD | WS_VISIBLE | BS_CHECKBOX,
                             5 * CharHeight(), 0, static_cast<int>(36 * cw), CharHeight() + 1, bar,
                             HMENU(static_cast<DWORD>(STATUS_SNAP_ID)),
                             App ? App->instance : HINSTANCE{}, nullptr);
    if (snap) {
        ShowWindow(snap, SW_HIDE);
    }
}

}  // namespace

// Gives the text as drawn, padding included, or an empty string for a field not drawn since the
// last ForgetStatusBarTexts. Hiding the bar does not clear it.
std::string StatusBarText(int field) {
    const int place =
        field == STATUS_LOGICAL_SIZE || field == STATUS_LINE_LENGTH ? STATUS_DEVICE_SIZE : field;
    const auto it = shownFields.find(place);
    return it == shownFields.end() ? std::string() : it->second;
}

// The ends go together with the texts, so that DrawField does not wipe by the measure of a text
// that is forgotten.
void ForgetStatusBarTexts() {
    shownFields.clear();
    shownEnds.clear();
}

// Asks the window and not STATUS_BAR_SHOWN. IsWindowVisible also says no while the frame itself is
// hidden.
HWND VisibleStatusBar() {
    HWND bar = StatusWindow();
    return bar && IsWindowVisible(bar) ? bar : HWND{};
}

LRESULT KRV_STATUS_WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            // Posted, so the box is made after WM_CREATE has returned. Until then PlaceSnapButton
            // finds no box and leaves quietly.
            PostMessage(hwnd, WM_COMMAND, CREATE_SNAP_BUTTON, 0);
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) == CREATE_SNAP_BUTTON) {
                CreateSnapButton(hwnd);
            } else if (LOWORD(wParam) == STATUS_SNAP_ID && IsWindowVisible(hwnd) && Wnd) {
                // The box leaves the switching to the frame's own Snap command. The click gave the
                // box the keyboard focus, so the frame gets it back.
                SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_SNAP, 0);
                SetFocus(Wnd->frameWindow);
            }
            return 0;
        case WM_PAINT:
            PaintBar(hwnd);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// The meaning of a, b and c depends on the field: canvas pixels x and y for the position, width
// and height for the two sizes, dx and dy for a line, with c nonzero when those are logical. Free
// memory uses none of them, and an unknown field is ignored.
void StatusBarUpdate(int field, int a, int b, int c) {
    if (!Wnd || !Wnd->canvasWindow || !(statusFlags & STATUS_BAR_SHOWN)) {
        return;
    }
    HWND bar = VisibleStatusBar();
    if (!bar) {
        return;
    }
    switch (field) {
        case STATUS_POSITION:
            ShowPosition(bar, a, b);
            break;
        case STATUS_FREE_MEMORY:
            ShowFreeMemory(bar);
            break;
        case STATUS_DEVICE_SIZE:
        case STATUS_LOGICAL_SIZE:
            ShowSize(bar, a, b, field == STATUS_DEVICE_SIZE);
            break;
        case STATUS_LINE_LENGTH:
            ShowLineLength(bar, a, b, c != 0);
            break;
        default:
            break;
    }
}

// The rectangle is in logical units and its corners may come in either order. An empty selection
// blanks the size field, a table leaves it alone, and a single line shows its length in place of
// width and height.
void StatusBarShowSelection(const RECT& rect) {
    const SelectionList* selection = GetSelection();
    if (!selection || selection->GetLength() == 0) {
        StatusBarUpdate(STATUS_LOGICAL_SIZE, 0, 0, 0);
        return;
    }
    if (selection->kind == SELECTION_TABLE || selection->kind == SELECTION_NO_OBJECTS) {
        return;
    }
    const DrawingObject* first = selection->GetFirst();
    const int width = std::abs(rect.right - rect.left);
    const int height = std::abs(rect.bottom - rect.top);
    if (selection->GetLength() == 1 && first && first->kind == KIND_LINE) {
        StatusBarUpdate(STATUS_LINE_LENGTH, width, height, 1);
        return;
    }
    StatusBarUpdate(STATUS_LOGICAL_SIZE, width, height, 0);
}

// The length is in logical units, as both ShowPosition and Units pass it. With 960 units to the
// inch, 96 pixels to the inch, a unit length of 960 and a scale of 1, a length of 970 loses one
// pixel's worth, 10, and gives 1.0005, printed as 1.00; -970 gives -1.0005.
double DeviceToUnits(HWND, int length, bool alongX) {
    if (length == 0) {
        return 0;
    }
    const int axis = alongX ? 0 : 1;
    const int perInch = UnitsPerInch(axis);
    int pixels = 0;
    {
        const CanvasDC dc(0);
        pixels = GetDeviceCaps(dc.get(), alongX ? LOGPIXELSX : LOGPIXELSY);
    }
    const int perPixel = pixels > 0 ? perInch / pixels : 0;
    // The unit length is cut to a whole number, so one below 1 becomes 0; the test that follows
    // then returns 0 and avoids a division by zero.
    const double perUnit = std::trunc(UnitLength(axis));
    if (perUnit <= 0) {
        return 0;
    }
    // Less than a pixel's worth is no length at all, not a wrapped one.
    const int magnitude = std::max(std::abs(length) - perPixel, 0);
    const double units = magnitude * Dimensions.scale / perUnit + 0.0005;
    return length < 0 ? -units : units;
}

// ---- Status dialog -------------------------------------------------------------------------

namespace {

BYTE editedStatus = 0;

constexpr FlagBox STATUS_BOXES[] = {
    {IDC_STATUS_COORDINATES, STATUS_COORDINATES}, {IDC_STATUS_DIMENSIONS, STATUS_DIMENSIONS},
    {IDC_STATUS_FREE_MEMORY, STATUS_MEMORY},      {IDC_STATUS_SNAP, STATUS_SNAP_BUTTON},
    {IDC_STATUS_SHOW, STATUS_BAR_SHOWN},
};

// Returns true in each case, which lets the dialog close. A change of visibility goes on to the
// frame as WM_SIZE, because the space for the other windows changes. If the bar simply stays
// visible, it is erased and repainted, which removes fields that were switched off.
bool StoreStatus(HWND) {
    statusFlags = editedStatus;
    HWND bar = StatusWindow();
    if (!bar) {
        return true;
    }
    const bool visible = IsWindowVisible(bar) != 0;
    const bool on = (statusFlags & STATUS_BAR_SHOWN) != 0;
    if (visible != on) {
        ShowWindow(bar, on ? SW_SHOWNA : SW_HIDE);
        SendMessage(Wnd->frameWindow, WM_SIZE, 0, 0);
    } else if (on) {
        InvalidateRect(bar, nullptr, TRUE);
    }
    return true;
}

}  // namespace

BOOL KRV_VIEWSTATUS_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            // The copy takes all bits, so those without a box, such as STATUS_PAGES_SHOWN, come
            // back unchanged on OK.
            editedStatus = statusFlags;
            ShowFlagBoxes(dialog, STATUS_BOXES, editedStatus);
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            // An id that belongs to a box is used up by the first call; other ids go on to OK or
            // Cancel. Cancel needs no undoing, since statusFlags is written in StoreStatus alone.
            return ToggleFlagBox(dialog, id, STATUS_BOXES, editedStatus) ||
                   EndOkOrCancel(dialog, id, IDOK, StoreStatus);
        }
        default:
            return FALSE;
    }
}

// ---- Dimension dialog ----------------------------------------------------------------------

namespace {

// These limits hold for the spin arrows. For a typed scale AcceptDimensions asks just that it be
// above 0.
constexpr double MIN_SCALE_SPIN = 0.25;
constexpr double MAX_SCALE_SPIN = 99;

DimensionRecord editedDimensions;
// Kept beside the record because the choice of inches is stored in RulerGrid.flags, not in
// Dimensions.
bool editedInches = true;

void ChooseDrawingUnit(HWND dialog, bool inches) {
    editedInches = inches;
    CheckRadioButton(dialog, IDC_DIM_INCHES, IDC_DIM_CENTIMETERS,
                     inches ? IDC_DIM_INCHES : IDC_DIM_CENTIMETERS);
    SetDlgItemText(dialog, IDC_DIM_SCALE_LABEL, inches ? "&per inch" : "&per cm");
}

// The caption of the button is itself the unit name. The buffer starts zeroed and takes at most 15
// characters, so the 16 bytes copied hold a terminator. The button ids must run without gaps and
// fit in a byte, because the id is stored in one and compared with the same range when the dialog
// opens again.
void ChooseUnitButton(HWND dialog, int button) {
    char text[16] = {};
    GetDlgItemText(dialog, button, text, sizeof text);
    std::memcpy(editedDimensions.unitName, text, sizeof text);
    editedDimensions.unitButton = static_cast<BYTE>(button);
    CheckRadioButton(dialog, IDC_UNIT_IN, IDC_UNIT_YR, button);
}

void InitDimensions(HWND dialog) {
    editedDimensions = Dimensions;
    editedInches = (RulerGrid.flags & VIEW_INCHES) != 0;
    if (editedDimensions.unitButton >= IDC_UNIT_IN && editedDimensions.unitButton <= IDC_UNIT_YR) {
        // Posted, so the button is chosen after WM_INITDIALOG has finished, by the same path as a
        // click. A stored button outside the range leaves the unit name as it is.
        PostMessage(dialog, WM_COMMAND, editedDimensions.unitButton, 0);
    }
    ChooseDrawingUnit(dialog, editedInches);
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", editedDimensions.scale);
    SetDlgItemText(dialog, IDC_DIM_SCALE, text);
}

// Reads the scale: false, with the dialog kept open, for a scale of 0 or less (which would
// divide every length by nothing); a field that is not a number keeps the old scale.
bool AcceptDimensions(HWND dialog) {
    const NumericField scale = ReadNumericField(dialog, IDC_DIM_SCALE);
    if (scale.state < FIELD_LETTER) {
        // Written as a negation so that a value that is not a number, for which each comparison is
        // false, is refused as well.
        if (!(scale.value > 0)) {
            ShowMessage(dialog, MSG_INVALID_VALUE);
            SetFocus(GetDlgItem(dialog, IDC_DIM_SCALE));
            return false;
        }
        editedDimensions.scale = scale.value;
    }
    // Has to come before Dimensions is overwritten, as it compares the old record with the edited
    // one.
    const bool unitsChanged = std::strncmp(editedDimensions.unitName, Dimensions.unitName,
                                           sizeof Dimensions.unitName) != 0 ||
                              editedDimensions.scale != Dimensions.scale;
    if (unitsChanged) {
        InvalidateRect(Wnd->canvasWindow, nullptr, TRUE);
    }
    Dimensions = editedDimensions;
    if (editedInches != ((RulerGrid.flags & VIEW_INCHES) != 0)) {
        // Replaces the inches bit and keeps the rest: flags of 0x03 become 0x01 when centimeters
        // are chosen. Rulers and grid are repainted only if they are shown.
        RulerGrid.flags =
            static_cast<BYTE>((RulerGrid.flags & ~VIEW_INCHES) | (editedInches ? VIEW_INCHES : 0));
        if (RulerGrid.flags & RULERS_SHOWN) {
            InvalidateRect(Wnd->horizontalRuler, nullptr, TRUE);
            InvalidateRect(Wnd->verticalRuler, nullptr, TRUE);
        }
        if (RulerGrid.flags & GRID_SHOWN) {
            InvalidateRect(Wnd->canvasWindow, nullptr, TRUE);
        }
    }
    if (HWND bar = VisibleStatusBar(); bar && (statusFlags & STATUS_BAR_SHOWN)) {
        InvalidateRect(bar, nullptr, TRUE);
    }
    return true;
}

}  // namespace

BOOL KRV_DIMSELECT_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            InitDimensions(dialog);
            return TRUE;
        case WM_VSCROLL:
            if (ScrollBarItem(dialog, lParam, {IDC_DIM_SCALE_SPIN}) == IDC_DIM_SCALE_SPIN) {
                const NumericField field = SpinNumericField(
                    dialog, static_cast<int>(wParam), GetDlgItem(dialog, IDC_DIM_SCALE_SPIN),
                    IDC_DIM_SCALE, IDC_DIM_SCALE_SPIN, MIN_SCALE_SPIN, MAX_SCALE_SPIN, 0.25, 2);
                // Any other state leaves the copy alone. OK reads the field again, so the value
                // stored here counts when the field holds no number by then.
                if (field.state == FIELD_OK) {
                    editedDimensions.scale = field.value;
                }
            }
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (id >= IDC_UNIT_IN && id <= IDC_UNIT_YR) {
                ChooseUnitButton(dialog, id);
                return TRUE;
            }
            switch (id) {
                case IDC_DIM_INCHES:
                case IDC_DIM_CENTIMETERS:
                    ChooseDrawingUnit(dialog, id == IDC_DIM_INCHES);
                    return TRUE;
                default:
                    return EndOkOrCancel(dialog, id, IDOK, AcceptDimensions);
            }
        }
        default:
            return FALSE;
    }
}
