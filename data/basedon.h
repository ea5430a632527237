// The Based On dialog ("BASEDON"): edits a copy of a table's condition chain one condition at a
// time (its formula text with the assembly kit, its parts, hiding, and what the Color, Pen and
// Font palettes send while the dialog is open) and hands the chain to the table on OK.
#pragma once

#include <windows.h>

#include "draw/fonts.h"
#include "draw/looks.h"

// Data > Based On...: the table of the selected record symbol, or the current table in table
// mode; any other selection does nothing.
void BasedOnCommand();
// The Based On dialog's window while it is open, else 0.
HWND BasedOnWindow();
// A colour from the Color palette for the edited condition, by the palette's attribute code
// (line, fill, background, text, text background): the colours part is enabled and the part's
// keep bit cleared. False when the dialog is not open or the code is none of these.
bool SetConditionColor(WORD code, COLORREF color);
// The Pen palette's fill pattern, pen style and pen width (device units) for the edited
// condition: the pen part is enabled and the pattern and pen are no longer kept. False when the
// dialog is not open.
bool SetConditionPen(BYTE fill, BYTE penStyle, int penWidth);
// The Font dialog's choice for the edited condition (face, size, point size, style bits and
// opacity), also kept as the last font chosen; the font part is enabled. False when the dialog
// is not open.
bool SetConditionFont(const TextStyle& style);
const TextStyle& BasedOnTextStyle();
// The edited condition's look while the dialog is open (the Size Based dialog edits its size
// rule); false / nothing when it is closed.
bool GetEditedConditionLook(ConditionLook& look);
void SetEditedConditionLook(const ConditionLook& look);
