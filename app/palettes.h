// The modeless Color and Pen palettes of the Graphics menu, with their swatch, line and pattern
// windows. OK hands the choice to the palette command (ApplyPaletteCommand), which applies it
// to the selection or, with nothing selected, to the look of new objects.
#pragma once

#include <windows.h>

#include <span>
#include <string>

#include "app/shell.h"

struct TextStyle;

// ---- Color ("COLPAL") ------------------------------------------------------------------------

// The six colour tables in the order the list shows them: Blues, Grays, Green, Pastels,
// Primary, Reds.
inline constexpr int COLOR_TABLE_COUNT = 6;
inline constexpr int PRIMARY_TABLE = 4;
std::span<const COLORREF> ColorTable(int index);
const char* ColorTableName(int index);
// The attribute code a target button of the Color dialog applies, 0 for another id.
WORD ColorTargetCode(int button);

// Strip messages (KRV_COL_PALETTE).
inline constexpr UINT STRIP_SET_LAYOUT = WM_USER;        // lParam: swatches shown, rows
inline constexpr UINT STRIP_SET_TABLE = WM_USER + 1;     // wParam count, lParam the colours
inline constexpr UINT STRIP_GET_COLOR = WM_USER + 3;     // wParam n: entry n - 1, 0 the selected
inline constexpr UINT STRIP_GET_SELECTED = WM_USER + 4;  // selected entry + 1, 0 for none
// What STRIP_GET_COLOR answers when there is no such entry (nothing selected, past the end).
inline constexpr COLORREF NO_COLOR = 0xFFFFFFFF;
inline constexpr int STRIP_SCROLL_HEIGHT = 16;

void ShowColorPalette(HWND frame);
BOOL KRV_COLOR_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT KRV_COLOR_WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Pen ("PAT") -----------------------------------------------------------------------------

inline constexpr int FIRST_LINE_CELL = 101;
inline constexpr int LAST_LINE_CELL = 112;
inline constexpr int FIRST_PATTERN_CELL = 243;
inline constexpr int LAST_PATTERN_CELL = 282;

// The pen of a line cell: 101-105 the dash styles at width 1, 106-111 solid widths of 1/64 to
// 1/8 inch (0.5 to 3 mm in centimetres), 112 no line; another cell an all-zero pen. `label`
// receives the width's text ("1/16 Inch", "1.5 mm"), empty for the cells without one.
PenRecord PenFromLineButton(int cell, std::string* label = nullptr);
// A width of 1/n inch (or `mm` millimetres) in logical units, with its label; n = 0 gives 1.
int PenWidthLabel(int n, double mm, std::string* label);
// The fill style of a pattern cell: None (the new objects' style without its fill bits),
// Solid, six hatches, 32 patterns.
BYTE FillStyleFromPatternCell(int cell);

void ShowPenPalette(HWND frame);
BOOL KRV_PATTERN_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT KRV_LINE_WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT KRV_PAT_WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Registers the palette window classes (style 0, arrow cursor, white background).
void RegisterPaletteClasses(HINSTANCE instance);

// ---- Font / Color ("FONTCOLPAL") ------------------------------------------------------------

// The colour last taken from a ColSelect strip, and the text and text background colours of the
// value display being edited.
struct ColorChoiceRecord {
    COLORREF current = 0;
    COLORREF text = 0;
    COLORREF background = 0x00FFFFFF;
};
extern ColorChoiceRecord ColorChoice;

// The eight colours of a ColSelect strip: red, green, blue, yellow, magenta, cyan, white, black.
COLORREF ColSelectColor(int index);
// The eight colours side by side, each `width` wide (positions cut to whole pixels), as tall
// as `height`.
void PaintColorSwatches(HDC dc, int height, double width);
// A ColSelect strip (id 120) over the dialog's placeholder control 115.
HWND CreateColSelect(HWND dialog);
LRESULT KRV_COLSELECT_WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The commands the Font / Color dialogs share: the font controls work on `style`, the Text and
// T-Bkgnd buttons choose what the colour strip colours. The button that ends the dialog: IDOK
// once a size could be taken, IDCANCEL; else 0.
int FontColorDialogCommand(HWND dialog, WPARAM wParam, LPARAM lParam, TextStyle& style);
// Edits the font and colours of value-display slot App->colorChoice (0-4) of the current
// table. OK stores them and leaves 1 in App->colorChoice when anything changed, else 0, and
// ends with 1; Cancel changes nothing and ends with 0.
BOOL KRV_FONTCOLOR_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
