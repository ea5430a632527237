// Sort Table ("SORTFORM"): the records of a table re-linked in the order of one attribute or
// pseudo-column. The order of the record chain is the order that reports, exports, Modify
// Object and record walks follow.
#pragma once

#include <windows.h>

#include <string_view>

BOOL KRV_SORT_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Re-links the records of the named table by the attribute or pseudo-column ("[OBJECT_NAME]",
// "[OBJECT_HEIGHT]", "[OBJECT_WIDTH]"): ascending (1) or descending (-1). Text compares without
// regard to case, dates by their day number, times by their seconds, logical values false
// first, the rest as numbers. The sort is stable, and descending is exactly the reverse of
// ascending. Records whose key cannot be read (no field buffer, no symbol to measure) keep
// their order after all the others. 0; 1 for a table or attribute that does not exist.
int SortTableRecords(std::string_view tableName, std::string_view attribute, int direction);
