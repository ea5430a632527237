// The list boxes of tables and attributes that the data dialogs share: tables in list 1401,
// attributes in list 1402.
#pragma once

#include <windows.h>

#include <string_view>

// Every table's name in chain order, then "[ALL]" when asked.
void FillTableList(HWND dialog, bool withAll);
// The attributes of the table of that name (any case), or of every table for "[ALL]", each name
// once; then "[OBJECT_NAME]" for level 1 or 2, and "[OBJECT_HEIGHT]", "[OBJECT_WIDTH]" for 2.
void FillAttributeList(HWND dialog, std::string_view table, int pseudoLevel);
