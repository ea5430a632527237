// What the program does for the spreadsheet library: its sheet call-back (define a table from
// the sheet, define the attributes of a table the sheet shows, define or modify a formula through
// the formula dialogs), and closing a document's sheets before the document ends.
#pragma once

#include <kstore/kstore.h>

// The sheet call-back handed to kgrid at start-up: 1 a new table (Define Table from the sheet;
// the table, or null when cancelled), 2 the attribute dialog over the given table (null), 3 a
// new formula symbol defined through the Define Formula command (its formula record, or null
// when cancelled), 4 Modify Formula on the formula of the given record's name (null).
void* KRV_PROCESSSHEETFUNCS(short code, void* data);
// Data > Define Table from the sheet: asks the name ("BLDTABLE"), makes the table current, runs
// "BLDATTR" and gives it a rectangle as template symbol with its icon; no record is made.
KceTable* CreateTableFromSheet(HWND owner);
// Hands kgrid its call-back (start-up).
void HookSheetFunctions();
// Data > Modify Data: a new Data Editor on the current document.
void OpenDataEditor();
// Closes every Data Editor open on the document (before the document and its tables end).
void CloseDocumentSheets(KceDocument* document);
