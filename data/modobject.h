// The Modify Object dialog ("MODOBJECT"): one record of the current table at a time, its name,
// its values and whether its symbol shows them; the user edits, walks to the next or previous
// record, deletes the record's symbol, and keeps the edits with Ok or takes back the shown
// record's values with Cancel. And the Create Object dialog ("CREATEOBJECT"): the selected
// objects become a symbol with a new record of a chosen table.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

BOOL KRV_EDITOBJECT_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL KRV_CREATEOBJECT_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// A row of the attribute list: the attribute's name in 20 characters, "|", the field's text
// (trailing blanks removed, except for dates).
std::string RecordRow(std::string_view name, std::string_view field, char type);
