// The Font / Color dialog of a table's value display and its eight-colour selector.
#include <algorithm>
#include <cmath>

#include "app/fontdialog.h"
#include "app/iconedit.h"
#include "app/palettes.h"
#include "data/display.h"
#include "draw/fonts.h"
#include "resources/korva_ids.h"

// Lets the user edit the font, size and two colours of one display slot of the current table,
// working on copies until OK. Init loads the slot into the edit record and into this shared
// record, clicks in the colour selector change the colours here at once, and Store writes both
// back to the table. The selector window finds its target through the radio buttons of its parent
// dialog, so it has to be a direct child of that dialog. Init must succeed before a command is
// handled, since Store relies on the slot number it sets.
ColorChoiceRecord ColorChoice;

namespace {

constexpr COLORREF SELECT_COLORS[8] = {RGB(255, 0, 0),     RGB(0, 255, 0),   RGB(0, 0, 255),
                                       RGB(255, 255, 0),   RGB(255, 0, 255), RGB(0, 255, 255),
                                       RGB(255, 255, 255), RGB(0, 0, 0)};

// What the dialog edits, and what it found, to tell whether anything changed.
struct FontColorEdit {
    // Index into the display record's slots, clamped by Init so that Store can use it unchecked.
    int slot = 0;
    TextStyle style;
    TextStyle before;
    ColorChoiceRecord colorsBefore;
};
FontColorEdit edit;

// Draws straight into the control's window instead of answering its paint message, so the colour
// has to be drawn again after the selector repaints or a colour changes.
void FillSample(HWND dialog, int item, COLORREF color) {
    HWND sample = GetDlgItem(dialog, item);
    if (!sample) {
        return;
    }
    RECT r{};
    GetClientRect(sample, &r);
    HDC dc = GetDC(sample);
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(sample, dc);
}

void ShowSamples(HWND dialog) {
    FillSample(dialog, IDC_FONTCOL_TEXT_SAMPLE, ColorChoice.text);
    FillSample(dialog, IDC_FONTCOL_BACK_SAMPLE, ColorChoice.background);
}

KceTable* EditedTable() {
    return App ? App->currentTable : nullptr;
}

bool Init(HWND dialog) {
    KceTable* table = EditedTable();
    AttributeDisplayRecord record;
    if (!table || !LoadDisplayRecord(table->displayRecord, record)) {
        return false;
    }
    edit = FontColorEdit{};
    // App->colorChoice carries the slot number in; OK later overwrites it with the changed flag,
    // so it is read here once and kept in the edit record.
    edit.slot = std::clamp<int>(App->colorChoice, 0, DISPLAY_SLOTS - 1);
    const DisplaySlot& slot = record.slots[static_cast<std::size_t>(edit.slot)];
    edit.style.style = slot.style;
    edit.style.position = slot.font;
    // The cast restores the sign: a stored 65524 becomes -12, and Store's cast to WORD turns it
    // back into 65524.
    edit.style.height = static_cast<std::int16_t>(slot.fontHeight);
    edit.style.width = static_cast<std::int16_t>(slot.fontWidth);
    edit.style.pointSize = slot.pointSize;
    ColorChoice.text = slot.textColor;
    ColorChoice.background = slot.backgroundColor;
    // Taken after the slot's colours are loaded, so Cancel returns to those and not to what the
    // record held before the dialog opened.
    edit.colorsBefore = ColorChoice;
    FontDialogInit(dialog, edit.style);
    edit.before = edit.style;
    CheckRadioButton(dialog, IDC_COLOR_TEXT, IDC_COLOR_TEXT_BACKGROUND, IDC_COLOR_TEXT);
    CreateColSelect(dialog);
    return true;
}

// OK: the style and the two colours into the slot; whether any of them changed.
bool Store() {
    KceTable* table = EditedTable();
    AttributeDisplayRecord record;
    if (!table || !LoadDisplayRecord(table->displayRecord, record)) {
        return false;
    }
    // The record is loaded afresh and one slot replaced, so the other slots are written back as
    // they were read.
    DisplaySlot& slot = record.slots[static_cast<std::size_t>(edit.slot)];
    // A copy, because slot refers into the record and the assignments below overwrite the old
    // values needed for the comparison.
    const DisplaySlot old = slot;
    slot.style = edit.style.style;
    slot.font = edit.style.position;
    slot.fontHeight = static_cast<WORD>(edit.style.height);
    slot.fontWidth = static_cast<WORD>(edit.style.width);
    slot.pointSize = edit.style.pointSize;
    slot.textColor = ColorChoice.text;
    slot.backgroundColor = ColorChoice.background;
    StoreDisplayRecord(table->displayRecord, record);
    return old.style != slot.style || old.font != slot.font || old.fontHeight != slot.fontHeight ||
           old.fontWidth != slot.fontWidth || old.pointSize != slot.pointSize ||
           old.textColor != slot.textColor || old.backgroundColor != slot.backgroundColor;
}

double SwatchWidth(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    // Dividing by 8.0 keeps the fraction: a client area 100 pixels wide gives 12.5 per swatch.
    return r.right / 8.0;
}

}  // namespace

COLORREF ColSelectColor(int index) {
    return IconColor(std::clamp(index, 0, ICON_COLOR_COUNT - 1));
}

void PaintColorSwatches(HDC dc, int height, double width) {
    for (int i = 0; i < ICON_COLOR_COUNT; ++i) {
        // Each edge is computed from the index, so neighbours share it and no rounding error
        // builds up: with width 12.5 the swatches span 0 to 12, 12 to 25, 25 to 37. FillRect
        // leaves out the right edge, so they do not overlap.
        const RECT swatch{static_cast<std::int16_t>(i * width), 0,
                          static_cast<std::int16_t>((i + 1) * width),
                          static_cast<std::int16_t>(height)};
        HBRUSH brush = CreateSolidBrush(IconColor(i));
        FillRect(dc, &swatch, brush);
        DeleteObject(brush);
    }
}

HWND CreateColSelect(HWND dialog) {
    HWND place = GetDlgItem(dialog, IDC_FONTCOL_SELECT_PLACE);
    RECT r{};
    GetWindowRect(place, &r);
    POINT topLeft{r.left, r.top};
    // Only the corner needs converting from screen to dialog coordinates; width and height are the
    // same in both.
    ScreenToClient(dialog, &topLeft);
    return CreateWindow("ColSelect", "", WS_CHILD | WS_VISIBLE | WS_BORDER, topLeft.x, topLeft.y,
                        r.right - r.left, r.bottom - r.top, dialog,
                        HMENU(static_cast<DWORD>(IDC_FONTCOL_SELECT)),
                        App ? App->instance : HINSTANCE{}, nullptr);
}

LRESULT KRV_COLSELECT_WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT r{};
            GetClientRect(hwnd, &r);
            PaintColorSwatches(dc, r.bottom, SwatchWidth(hwnd));
            EndPaint(hwnd, &ps);
            // Also gives the samples their first drawing, once the new selector is painted.
            ShowSamples(GetParent(hwnd));
            return 0;
        }
        case WM_LBUTTONUP: {
            const double width = SwatchWidth(hwnd);
            // The low word is read as signed, so 65535 means -1, left of the window, and is
            // ignored below. The width test also prevents a division by zero.
            const int x = static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam)));
            if (width <= 0 || x < 0) {
                return 0;
            }
            // With width 12.5 a click at x = 30 gives 2.4, cut to swatch 2; an index past the end
            // is clamped to the last colour.
            const COLORREF color = ColSelectColor(static_cast<int>(std::trunc(x / width)));
            ColorChoice.current = color;
            HWND dialog = GetParent(hwnd);
            if (IsDlgButtonChecked(dialog, IDC_COLOR_TEXT) == 1) {
                ColorChoice.text = color;
            } else {
                ColorChoice.background = color;
            }
            ShowSamples(dialog);
            return 0;
        }
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

int FontColorDialogCommand(HWND dialog, WPARAM wParam, LPARAM lParam, TextStyle& style) {
    const int id = LOWORD(wParam);
    // Uses the 16-bit layout of WM_COMMAND, with the notification code in the high word of lParam.
    const int notification = HIWORD(static_cast<DWORD>(lParam));
    // Runs for every command, before the switch, so the font controls can update the style; the
    // result matters only for OK, where false returns 0 and keeps the dialog open.
    const bool sized = FontDialogCommand(dialog, id, notification, style);
    switch (id) {
        case IDOK:
            return sized ? IDOK : 0;
        case IDCANCEL:
            return IDCANCEL;
        case IDC_COLOR_TEXT:
        case IDC_COLOR_TEXT_BACKGROUND:
            CheckRadioButton(dialog, IDC_COLOR_TEXT, IDC_COLOR_TEXT_BACKGROUND, id);
            return 0;
        default:
            return 0;
    }
}

BOOL KRV_FONTCOLOR_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            if (!Init(dialog)) {
                EndDialog(dialog, 0);  // no table, or its display record cannot be read
            }
            return TRUE;
        case WM_COMMAND:
            switch (FontColorDialogCommand(dialog, wParam, lParam, edit.style)) {
                case IDOK:
                    App->colorChoice = Store() ? 1 : 0;
                    EndDialog(dialog, 1);
                    break;
                case IDCANCEL:
                    // Needed because clicks write the shared colours immediately; the style lives
                    // in the edit record and reaches the table only through Store.
                    ColorChoice = edit.colorsBefore;  // Cancel changes nothing
                    EndDialog(dialog, 0);
                    break;
                default:
                    break;
            }
            return TRUE;
        default:
            return FALSE;
    }
}
