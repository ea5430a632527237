// The Based On dialog ("BASEDON"): edits a copy of a table's condition chain one condition at a
// time (its formula text with the assembly kit, its parts, hiding, and the colours the Color
// palette sends while the dialog is open) and hands the chain to the table on OK.
#pragma once

#include <windows.h>

// Data > Based On...: the table of the selected record symbol, or the current table in table
// mode; any other selection does nothing.
void BasedOnCommand();
// The Based On dialog's window while it is open, else 0.
HWND BasedOnWindow();
// A colour from the Color palette for the edited condition, by the palette's attribute code
// (line, fill, background, text, text background): the colours part is enabled and the part's
// keep bit cleared. False when the dialog is not open or the code is none of these.
bool SetConditionColor(WORD code, COLORREF color);
