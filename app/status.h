// The status bar along the bottom of the frame (pointer position, size of the selection or
// length of a line, free memory, a Snap check box), the dimension units it shows lengths in,
// and the Status and Dimension dialogs.
//
// Fields are drawn in the status font straight onto the bar, each padded with blanks so that a
// shorter text covers a longer one; a field whose bar is too narrow is not drawn.
#pragma once

#include <windows.h>

#include <string>

// Field codes of StatusBarUpdate.
inline constexpr int STATUS_POSITION = 400;  // a, b: a canvas device point
inline constexpr int STATUS_FREE_MEMORY = 500;
inline constexpr int STATUS_DEVICE_SIZE = 600;   // a, b: a device extent
inline constexpr int STATUS_LOGICAL_SIZE = 601;  // a, b: a logical extent
inline constexpr int STATUS_LINE_LENGTH = 602;   // a, b: an extent; c nonzero when logical

// Bits of statusFlags the bar reads.
inline constexpr BYTE STATUS_COORDINATES = 0x01;
inline constexpr BYTE STATUS_DIMENSIONS = 0x02;
inline constexpr BYTE STATUS_MEMORY = 0x04;
inline constexpr BYTE STATUS_SNAP_BUTTON = 0x08;

// The Snap check box of the bar: child id 1.
inline constexpr int STATUS_SNAP_ID = 1;

// Moves the bar along the bottom of the frame, under the canvas, when it is not there yet.
void PlaceStatusBar(HWND bar);
LRESULT KRV_STATUS_WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Updates one field while the bar is shown and visible.
void StatusBarUpdate(int field, int a, int b, int c);
// The size of the selection (logical rectangle), or the length of one selected line; blank
// with nothing selected; nothing in table mode.
void StatusBarShowSelection(const RECT& rect);
// The text a field last drew (the size fields 600-602 share one place), empty before any; and
// forgetting them all.
std::string StatusBarText(int field);
void ForgetStatusBarTexts();
// The status bar window when it is visible, else 0.
HWND VisibleStatusBar();

// A logical length in dimension units: one pixel's worth less (never below 0), times the
// scale, per inch or centimetre of drawing, plus 0.0005 so that two decimals round up. The sign
// of the length is kept; 0 gives 0.
double DeviceToUnits(HWND window, int length, bool alongX);

// "ViewStatus": the bar's fields and whether it is shown.
BOOL KRV_VIEWSTATUS_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// "DIMENSION": the unit, the scale (above 0) and the unit of drawing (inch or cm).
BOOL KRV_DIMSELECT_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
