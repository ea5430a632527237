// The Color palette: a strip of swatches fed from six colour tables, the list of the tables,
// six targets and Stay Up.
#include <algorithm>
#include <array>
#include <map>

#include "data/basedon.h"
#include "app/dialogs.h"
#include "app/editing.h"
#include "app/frame.h"
#include "app/palettes.h"
#include "draw/attributes.h"
#include "resources/korva_ids.h"

namespace {

// COLORREF keeps red in its lowest byte, so a literal written red first has to be swapped.
// Hex(0x0066FF) takes 0x00, 0x66 and 0xFF as red, green and blue and yields the value 0x00FF6600.
constexpr COLORREF Hex(DWORD rrggbb) {
    return RGB((rrggbb >> 16) & 0xFF, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF);
}

constexpr std::array<COLORREF, 21> BLUES = {
    Hex(0x000080), Hex(0x000099), Hex(0x0000B3), Hex(0x0000CC), Hex(0x0000E6), Hex(0x0000FF),
    Hex(0x001AFF), Hex(0x0033FF), Hex(0x004DFF), Hex(0x0066FF), Hex(0x0080FF), Hex(0x0099FF),
    Hex(0x00B3FF), Hex(0x00CCFF), Hex(0x00E6FF), Hex(0x00FFFF), Hex(0x1AFFFF), Hex(0x33FFFF),
    Hex(0x4DFFFF), Hex(0x66FFFF), Hex(0x80FFFF)};
constexpr std::array<COLORREF, 21> GRAYS = {
    Hex(0xFFFFFF), Hex(0xF2F2F2), Hex(0xE6E6E6), Hex(0xD9D9D9), Hex(0xCCCCCC), Hex(0xBFBFBF),
    Hex(0xB3B3B3), Hex(0xA6A6A6), Hex(0x999999), Hex(0x8C8C8C), Hex(0x808080), Hex(0x737373),
    Hex(0x666666), Hex(0x595959), Hex(0x4D4D4D), Hex(0x404040), Hex(0x333333), Hex(0x262626),
    Hex(0x1A1A1A), Hex(0x101010), Hex(0x000000)};
constexpr std::array<COLORREF, 20> GREEN = {
    Hex(0x004000), Hex(0x008000), Hex(0x00BF00), Hex(0x00FF00), Hex(0x00FF1A),
    Hex(0x00FF33), Hex(0x00FF4D), Hex(0x00FF66), Hex(0x00FF80), Hex(0x1AFF80),
    Hex(0x33FF80), Hex(0x4DFF80), Hex(0x66FF80), Hex(0x80FF80), Hex(0x80FF66),
    Hex(0x80FF4D), Hex(0x80FF33), Hex(0x80FF1A), Hex(0x80FF00), Hex(0x40FF00)};
constexpr std::array<COLORREF, 21> PASTELS = {
    Hex(0xFF8000), Hex(0xFF801A), Hex(0xFF8033), Hex(0xFF804D), Hex(0xFF8066), Hex(0xFF8080),
    Hex(0xFF8099), Hex(0xFF80B3), Hex(0xFF80CC), Hex(0xFF80E6), Hex(0xFF80FF), Hex(0xE680FF),
    Hex(0xCC80FF), Hex(0xB380FF), Hex(0x9980FF), Hex(0x8080FF), Hex(0x6680FF), Hex(0x4D80FF),
    Hex(0x3380FF), Hex(0x1A80FF), Hex(0x0080FF)};
constexpr std::array<COLORREF, 16> PRIMARY = {
    Hex(0x000000), Hex(0x0000FF), Hex(0xFF0000), Hex(0xFF00FF), Hex(0x00FF00), Hex(0x00FFFF),
    Hex(0xFFFF00), Hex(0x000080), Hex(0x008000), Hex(0x008080), Hex(0x800000), Hex(0x800080),
    Hex(0x808000), Hex(0xC0C0C0), Hex(0x808080), Hex(0xFFFFFF)};
constexpr std::array<COLORREF, 21> REDS = {
    Hex(0x8000FF), Hex(0x9900FF), Hex(0xB300FF), Hex(0xCC00FF), Hex(0xE600FF), Hex(0xFF00FF),
    Hex(0xFF00E6), Hex(0xFF00CC), Hex(0xFF00B3), Hex(0xFF0099), Hex(0xFF0080), Hex(0xFF0066),
    Hex(0xFF004D), Hex(0xFF0033), Hex(0xFF001A), Hex(0xFF0000), Hex(0xFF0000), Hex(0xE60000),
    Hex(0xCC0000), Hex(0xB30000), Hex(0x990000)};

// In the order of the cases in ColorTable. The dialog fills its list from this array and passes
// the list index on as the table index, so a table moved in one place must be moved in the other.
constexpr const char* TABLE_NAMES[COLOR_TABLE_COUNT] = {"Blues",   "Grays",   "Green",
                                                        "Pastels", "Primary", "Reds"};

// One strip of swatches.
struct Strip {
    // A view only: the strip does not copy the colours, so whoever sends STRIP_SET_TABLE must keep
    // the array alive while the strip shows it.
    std::span<const COLORREF> table;
    // Taken once in WM_CREATE; the layout and the scroll bar are measured from it.
    RECT client{};
    RECT area{};  // where the swatches are
    // Swatches visible at once, at least 1, since the layout divides by it.
    int shown = 1;
    int rows = 1;
    int width = 25;
    // Table index of the leftmost visible swatch. Scrolling keeps it between 0 and the table size
    // less `shown`.
    int first = 0;
    int gap = 2;
    // An index into the whole table, not a position on screen, so the choice survives scrolling.
    // -1 means nothing is chosen.
    int selected = -1;
};
// State of each live strip window by its handle, added in WM_CREATE and erased in WM_DESTROY. Map
// entries do not move when others come or go, so a pointer from StripOf holds until its own window
// is destroyed.
std::map<DWORD, Strip> strips;

Strip* StripOf(HWND hwnd) {
    const auto it = strips.find(hwnd.value);
    return it == strips.end() ? nullptr : &it->second;
}

// Replaces the colours and forgets both the scroll position and the choice, since both are indices
// into the old table. The scroll bar is made, reused or destroyed according to whether the new
// table fits in `shown`, so the layout must be set before the table.
void SetTable(HWND hwnd, Strip& strip, std::span<const COLORREF> table) {
    strip.table = table;
    strip.first = 0;
    strip.selected = -1;
    // Starting from the full client area each time keeps the height of the scroll bar from being
    // subtracted again at every change of table.
    strip.area = strip.client;
    HWND bar = GetDlgItem(hwnd, 1);
    const int count = static_cast<int>(table.size());
    if (count > strip.shown) {
        if (!bar) {
            bar = CreateWindow("scrollbar", "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 0,
                               strip.client.bottom - STRIP_SCROLL_HEIGHT, strip.client.right,
                               STRIP_SCROLL_HEIGHT, hwnd, HMENU(1u), HINSTANCE{}, nullptr);
        }
        strip.area.bottom = static_cast<std::int16_t>(strip.area.bottom - STRIP_SCROLL_HEIGHT);
        // The highest position is the one that puts the last swatch at the right end: 21 colours
        // with 8 shown give 0 to 13, and position 13 shows entries 13 to 20.
        SetScrollRange(bar, SB_CTL, 0, count - strip.shown, FALSE);
        SetScrollPos(bar, SB_CTL, 0, TRUE);
    } else if (bar) {
        DestroyWindow(bar);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
}

void PaintStrip(HWND hwnd, const Strip& strip) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    const int count = static_cast<int>(strip.table.size());
    // Both limits are needed: a table shorter than `shown` ends at its size, a longer one at the
    // edge of the strip.
    for (int i = strip.first; i < count && i < strip.first + strip.shown; ++i) {
        const int left = strip.area.left + (i - strip.first) * strip.width;
        HBRUSH brush = CreateSolidBrush(strip.table[static_cast<std::size_t>(i)]);
        HGDIOBJ old = SelectObject(dc, brush);
        // The null pen leaves the right and bottom edges out: one more on each.
        Rectangle(dc, left + 1, strip.area.top + 1, left + strip.width - strip.gap + 1,
                  strip.area.bottom);
        // A brush must be out of the DC before it is deleted.
        SelectObject(dc, old);
        DeleteObject(brush);
    }
    // `first` is never negative, so this test also rules out -1, the state with no choice.
    if (strip.selected >= strip.first && strip.selected < strip.first + strip.shown) {
        const int left = strip.area.left + (strip.selected - strip.first) * strip.width;
        SelectObject(dc, GetStockObject(BLACK_PEN));
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        // With a black pen this mode inverts what is under it, so the frame comes out white on a
        // black swatch and black on a white one.
        const int oldRop = SetROP2(dc, R2_NOTXORPEN);
        Rectangle(dc, left + 3, strip.area.top + 3, left + strip.width - strip.gap - 3,
                  strip.area.bottom - 4);
        SetROP2(dc, oldRop);
        SelectObject(dc, oldBrush);
    }
    // `oldPen` is the DC's original pen, so this one call restores it whether the null pen or the
    // black pen is selected now.
    SelectObject(dc, oldPen);
    EndPaint(hwnd, &ps);
}

// Moves `first` by one swatch, by a page or to the thumb's position, then repaints and sets the
// bar to match. Other codes, such as those sent while the thumb is being dragged, change nothing.
void Scroll(HWND hwnd, Strip& strip, int code, int position) {
    const int count = static_cast<int>(strip.table.size());
    switch (code) {
        case SB_LINEUP:
            strip.first = std::max(strip.first - 1, 0);
            break;
        case SB_LINEDOWN:
            if (strip.first + strip.shown < count) {
                ++strip.first;
            }
            break;
        case SB_PAGEUP:
            strip.first = std::max(strip.first - strip.shown, 0);
            break;
        case SB_PAGEDOWN:
            if (strip.first + strip.shown < count) {
                // The last page is cut short so that the strip stays full: with 21 colours and 8
                // shown, paging from 8 goes to 13, not 16.
                strip.first = std::min(strip.first + strip.shown, count - strip.shown);
            }
            break;
        case SB_THUMBPOSITION:
            strip.first = std::clamp(position, 0, std::max(count - strip.shown, 0));
            break;
        default:
            return;
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    SetScrollPos(GetDlgItem(hwnd, 1), SB_CTL, strip.first, TRUE);
}

// Turns a click into a table index and tells the parent. Clicking the swatch already chosen sends
// nothing.
void Click(HWND hwnd, Strip& strip, POINT p) {
    if (!PtInRect(&strip.area, p) || strip.width <= 0) {
        return;
    }
    // With swatches 25 wide, `first` at 3 and the area starting at 0, a click at x = 60 gives 60 /
    // 25 = 2, plus 3, so entry 5. The gap to the right of a swatch counts as part of it.
    const int entry = (p.x - strip.area.left) / strip.width + strip.first;
    // Past the last swatch there is nothing to choose.
    if (entry >= static_cast<int>(strip.table.size()) || entry == strip.selected) {
        return;
    }
    // Set before the message goes out, because the dialog answers it by asking the strip for its
    // colour.
    strip.selected = entry;
    // No erasing is needed: repainting the swatches covers the old frame.
    InvalidateRect(hwnd, &strip.area, FALSE);
    SendMessage(GetParent(hwnd), WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(hwnd)),
                MAKELPARAM(static_cast<WORD>(hwnd.value), 1));
}

// ---- The dialog ---------------------------------------------------------------------------

bool stayUp = false;
// Clicking a swatch writes Wnd->lastColorChoice at once, before OK, so the earlier value is kept
// here for Cancel.
COLORREF choiceAtOpening = 0;

// CheckRadioButton treats the range from IDC_COLOR_LINE to IDC_COLOR_TEXT_BACKGROUND as one group,
// so the ids of these buttons must lie within it.
constexpr std::pair<int, WORD> TARGETS[] = {
    {IDC_COLOR_LINE, ATTR_LINE_COLOR},   {IDC_COLOR_PATTERN, ATTR_FILL_COLOR},
    {IDC_COLOR_SCREEN, ATTR_PAGE_COLOR}, {IDC_COLOR_BACKGROUND, ATTR_BACKGROUND_COLOR},
    {IDC_COLOR_TEXT, ATTR_TEXT_COLOR},   {IDC_COLOR_TEXT_BACKGROUND, ATTR_TEXT_BACKGROUND},
};

void CloseColorPalette(HWND) {
    ClosePalette(WINDOW_COLOR_PALETTE, Wnd->colorPalette);
}

// Gives NO_COLOR while nothing is chosen. Zero cannot serve for that, as it is black.
COLORREF SelectedColor(HWND dialog) {
    return static_cast<COLORREF>(
        SendDlgItemMessage(dialog, IDC_COLOR_STRIP, STRIP_GET_COLOR, 0, 0));
}

void ShowTable(HWND dialog, int index) {
    const std::span<const COLORREF> table = ColorTable(index);
    SendDlgItemMessage(dialog, IDC_COLOR_STRIP, STRIP_SET_TABLE, table.size(),
                       reinterpret_cast<LPARAM>(table.data()));
}

void InitColorDialog(HWND dialog) {
    windowFlags |= WINDOW_COLOR_PALETTE;
    choiceAtOpening = Wnd->lastColorChoice;
    // Eight swatches in one row. This comes before ShowTable, which decides on the scroll bar from
    // the number shown.
    SendDlgItemMessage(dialog, IDC_COLOR_STRIP, STRIP_SET_LAYOUT, 0, MAKELPARAM(8, 1));
    for (const char* name : TABLE_NAMES) {
        SendDlgItemMessage(dialog, IDC_COLOR_TABLES, LB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(name));
    }
    ShowTable(dialog, PRIMARY_TABLE);
    SendDlgItemMessage(dialog, IDC_COLOR_TABLES, LB_SETCURSEL, PRIMARY_TABLE, 0);
    // `stayUp` outlives the dialog, so a reopened palette shows the setting it was left with.
    CheckDlgButton(dialog, IDC_COLOR_STAY_UP, stayUp ? 1 : 0);
    Wnd->colorTarget = IDC_COLOR_PATTERN;
    CheckRadioButton(dialog, IDC_COLOR_LINE, IDC_COLOR_TEXT_BACKGROUND, IDC_COLOR_PATTERN);
}

// OK: the chosen colour to the chosen target; nothing while no swatch is chosen.
void ApplyColor(HWND dialog) {
    // Colour and target are read first, because the palette may be closed before they are applied.
    const COLORREF color = SelectedColor(dialog);
    const WORD code = ColorTargetCode(Wnd->colorTarget);
    if (color != NO_COLOR) {
        Wnd->lastColorChoice = color;
    }
    if (!stayUp) {
        CloseColorPalette(dialog);
    }
    // While the Based On dialog is open its condition takes the colour.
    if (color != NO_COLOR && code != 0 && !SetConditionColor(code, color)) {
        ApplyPaletteCommand(Wnd->canvasWindow, code, 0, static_cast<LPARAM>(color));
    }
}

}  // namespace

// An index without a case of its own gives the reds, so the result is never empty. The spans refer
// to constant arrays that last as long as the program.
std::span<const COLORREF> ColorTable(int index) {
    switch (index) {
        case 0:
            return BLUES;
        case 1:
            return GRAYS;
        case 2:
            return GREEN;
        case 3:
            return PASTELS;
        case PRIMARY_TABLE:
            return PRIMARY;
        default:
            return REDS;
    }
}

// Out-of-range indices are clamped: -1 gives the first name, a large index the last.
const char* ColorTableName(int index) {
    return TABLE_NAMES[std::clamp(index, 0, COLOR_TABLE_COUNT - 1)];
}

// Returns 0 for an id that is not a target button; the dialog procedure uses that to tell target
// buttons from other controls.
WORD ColorTargetCode(int button) {
    for (const auto& [id, code] : TARGETS) {
        if (id == button) {
            return code;
        }
    }
    return 0;
}

LRESULT KRV_COLOR_WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        Strip strip;
        GetClientRect(hwnd, &strip.client);
        strip.area = strip.client;
        // A provisional count from the default width of 25, replaced when STRIP_SET_LAYOUT
        // arrives.
        strip.shown = std::max(strip.client.right / strip.width, 1);
        strips[hwnd.value] = strip;
        return 0;
    }
    // Messages that arrive before WM_CREATE or after WM_DESTROY find no strip and get the default
    // handling.
    Strip* strip = StripOf(hwnd);
    if (!strip) {
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    switch (message) {
        case STRIP_SET_LAYOUT:
            strip->shown = std::max<int>(LOWORD(static_cast<DWORD>(lParam)), 1);
            strip->rows = std::max<int>(HIWORD(static_cast<DWORD>(lParam)), 1);
            // Whole pixels only: a client width of 205 with 8 swatches gives 25 each.
            strip->width = strip->client.right / strip->shown;
            return 0;
        case STRIP_SET_TABLE:
            SetTable(hwnd, *strip,
                     std::span<const COLORREF>(reinterpret_cast<const COLORREF*>(lParam),
                                               static_cast<std::size_t>(wParam)));
            return 0;
        case WM_USER + 2:
            return 0;
        case STRIP_GET_COLOR: {
            // wParam 0 asks for the chosen swatch, n for entry n - 1. With nothing chosen the
            // index is -1, which fails the range test and gives NO_COLOR.
            const int entry = wParam == 0 ? strip->selected : static_cast<int>(wParam) - 1;
            return entry >= 0 && entry < static_cast<int>(strip->table.size())
                       ? static_cast<LRESULT>(strip->table[static_cast<std::size_t>(entry)])
                       : static_cast<LRESULT>(NO_COLOR);
        }
        // Counted from 1, as in STRIP_GET_COLOR, so 0 means that nothing is chosen.
        case STRIP_GET_SELECTED:
            return strip->selected + 1;
        case WM_LBUTTONUP:
            Click(hwnd, *strip,
                  POINT{static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam))),
                        static_cast<std::int16_t>(HIWORD(static_cast<DWORD>(lParam)))});
            return 0;
        case WM_HSCROLL:
            Scroll(hwnd, *strip, static_cast<int>(wParam),
                   static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam))));
            return 0;
        case WM_PAINT:
            PaintStrip(hwnd, *strip);
            return 0;
        case WM_DESTROY:
            strips.erase(hwnd.value);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

BOOL KRV_COLOR_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            InitColorDialog(dialog);
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            // The notification code travels in the high word of lParam, where Click puts its 1 and
            // its own handle in the low word.
            const WORD notification = HIWORD(static_cast<DWORD>(lParam));
            switch (id) {
                case IDOK:
                    ApplyColor(dialog);
                    return TRUE;
                case IDCANCEL:
                    Wnd->lastColorChoice = choiceAtOpening;  // Cancel changes nothing
                    CloseColorPalette(dialog);
                    return TRUE;
                case IDC_COLOR_STRIP:
                    if (notification == 1 && SelectedColor(dialog) != NO_COLOR) {
                        Wnd->lastColorChoice = SelectedColor(dialog);
                    }
                    return TRUE;
                case IDC_COLOR_TABLES:
                    if (notification == LBN_SELCHANGE) {
                        const auto index =
                            SendDlgItemMessage(dialog, IDC_COLOR_TABLES, LB_GETCURSEL, 0, 0);
                        SendDlgItemMessage(dialog, IDC_COLOR_TABLES, LB_SETCURSEL,
                                           static_cast<WPARAM>(index), 0);
                        ShowTable(dialog, static_cast<int>(index));
                    }
                    return TRUE;
                case IDC_COLOR_STAY_UP:
                    stayUp = !stayUp;
                    CheckDlgButton(dialog, IDC_COLOR_STAY_UP, stayUp ? 1 : 0);
                    return TRUE;
                default:
                    // Reached by every id without a case; only target buttons are taken, the rest
                    // are reported as not handled.
                    if (ColorTargetCode(id) != 0) {
                        CheckRadioButton(dialog, IDC_COLOR_LINE, IDC_COLOR_TEXT_BACKGROUND, id);
                        Wnd->colorTarget = static_cast<WORD>(id);
                        return TRUE;
                    }
                    return FALSE;
            }
        }
        default:
            return FALSE;
    }
}

void ShowColorPalette(HWND frame) {
    OpenOrFocusPalette(frame, WINDOW_COLOR_PALETTE, Wnd->colorPalette, "COLPAL", KRV_COLOR_DLGPROC);
}
