// The Define Table dialog ("BLDATTR"): the attributes of the current table, added, modified
// and deleted at once, and what a table symbol shows at each of its five places.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

BOOL KRV_DEFTABLE_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// A row of the attribute list: the name in 20 characters, "|   ", the position letter, "  |",
// the default as text.
std::string AttributeRow(std::string_view name, char letter, std::string_view defaultText);
