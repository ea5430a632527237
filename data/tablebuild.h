// Making tables: the New Table Name dialog ("BLDTABLE"), the Rename dialog ("NEWNAME") with its
// name check for Change Table Name, and the flows that build a table from the selection: the
// table is named, made current and defined in the Define Table dialog, the selected objects
// become its template symbol, and a copy of it stands where they stood with a new record.
#pragma once

#include <kstore/kstore.h>

BOOL KRV_TABLENAME_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL KRV_ENTERNAMEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// What the Rename dialog is asked for (the long parameter of its WM_INITDIALOG).
struct NameRequest {
    char oldName[KCE_NAME_SIZE];
    char newName[KCE_NAME_SIZE];  // written when the check accepts
    char caption[30];
    WORD copyName;   // 1: the accepted name also becomes the application block's table name
    WORD cancelled;  // 1 after Cancel or a refused name, 0 after an accepted one
    WORD (*check)(HWND dialog, NameRequest* request);  // nonzero accepts
};
// The check of Change Table Name: the name typed must be valid and no other table's or
// formula's; the engine renames the current table. 1 accepted, 0 refused (message 15).
WORD RenameTableCheck(HWND dialog, NameRequest* request);
// Data > Change Table Name: the Rename dialog over the current table. 1 when it was renamed.
int RenameCurrentTable(HWND owner);

// The New Table Name dialog, then the table of that name made current and defined in the
// Define Table dialog; 0 when the name was cancelled or refused.
KceTable* AskNewTable(HWND owner);
// Data > Define Table with objects selected: the new table, or 0 when the name was cancelled
// or refused.
KceTable* DefineNewTable(HWND owner);
// Data > Define Table on a table or a record symbol: the Define Table dialog over the current
// table. 1.
int DefineAttributes(HWND owner);
// The selected objects moved out of the drawing into the table's new template symbol (kind
// 24), which stands at (0, 0). Null when nothing is selected or memory fails.
DrawingObject* CreateTableSymbol(KceTable* table);
// Puts the symbol at the rectangle, appends it to the drawing and gives it a new record of the
// table with a generated name; its values are laid out and drawn. False (message 2) when the
// drawing holds all the objects it can, or memory fails: the symbol is then freed.
bool PlaceTableSymbol(KceTable* table, const RECT& rect, DrawingObject* symbol);
// The table's icon becomes `icon` (0 for none); with `freeOld` the old one is freed.
void SetTableIcon(KceTable* table, HGLOBAL icon, bool freeOld);
