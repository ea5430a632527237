// The table that Create Table makes for an import: its name asked with "BLDTABLE", its symbol
// made from the selection, one attribute per import column.
#pragma once

#include <kstore/kstore.h>
#include <windows.h>

#include <span>
#include <string>

struct NewColumn {
    std::string name;  // as read (a field name, or a first-row cell text); fixed up here
    char type = 'C';
    int width = 1;
    int decimals = 0;
};
// Asks the name, makes the table the current table with the selection as its symbol and adds
// the columns as attributes; each column's name becomes the attribute's (blanks turned into
// '_'; one the name rules refuse, or a second of the same name, "attr1", "attr2" ...). 0 done
// (`table` set), 3 no name given, 4 no table made, 5 an attribute could not be added (the table
// stays with the attributes made before).
int MakeImportTable(HWND owner, std::span<NewColumn> columns, KceTable*& table);
// The first of "attr1", "attr2" ... that no attribute of the table bears.
std::string UniqueAttrName(const KceTable& table);
