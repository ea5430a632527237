// Numeric fields of the program's dialogs (dimensions, page set-up, preferences, reports,
// tables): a number typed as a decimal or as a fraction, read with its state, and a field
// stepped by its spin bar within limits.
#pragma once

#include <windows.h>

#include <initializer_list>

// States of a field that was read. Below FIELD_LETTER the value is good; from FIELD_LETTER on
// message 23 "Invalid Value." has been shown to the dialog.
inline constexpr int FIELD_OK = 0;
inline constexpr int FIELD_UNCHANGED = 1;  // a spin that did nothing
inline constexpr int FIELD_LETTER = 3;
inline constexpr int FIELD_SLASHES = 4;  // two or more '/'
inline constexpr int FIELD_DOTS = 5;     // two or more '.'
inline constexpr int FIELD_ZERO_DENOMINATOR = 6;

struct NumericField {
    double value = 0;
    int state = FIELD_OK;
};

// Reads at most 19 characters of the edit control: a decimal number, or a fraction with one '/'
// (numerator / denominator). A letter, two slashes or two dots give the value 0 and their
// state; a zero denominator leaves the value at the numerator.
NumericField ReadNumericField(HWND dialog, int item);

// For scroll codes SB_LINEUP, SB_LINEDOWN, SB_PAGEUP and SB_PAGEDOWN of the dialog's scroll bar
// `scrollItem` (`scrollBar` is the window the scroll message names): the field is read and, when
// it is good, moved up or down by `step`, kept within [minimum, maximum] (the maximum wins when
// they cross) and written back with `decimals` decimals. Anything else does nothing and gives
// {0, FIELD_UNCHANGED}.
NumericField SpinNumericField(HWND dialog, int code, HWND scrollBar, int fieldItem, int scrollItem,
                              double minimum, double maximum, double step, int decimals);

// The item among `items` whose scroll bar a dialog's WM_VSCROLL or WM_HSCROLL names (the bar's
// handle in the high word of lParam), or 0 when none does.
int ScrollBarItem(HWND dialog, LPARAM lParam, std::initializer_list<int> items);
