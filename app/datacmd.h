// The Data and Formula menu commands of the frame, and the checks and selections they make on
// the data tools' behalf.
#pragma once

#include <kstore/kstore.h>
#include <windows.h>

#include <span>

// The record the Modify Object dialog edits: set by CheckTableData and by a double click on a
// data symbol; null when none was chosen.
extern KceObject* RecordToModify;

// Runs a command of the Data and Formula menus (551, 553-556, 558, 559, 561-563, 565, 777,
// 1102). Returns 0.
int DataCommand(HWND hwnd, UINT message, int command, LPARAM lParam);

// The command call-back of the frame: Edit > Select (359), Define Formula (557) and Modify
// Formula (725, with the formula symbol or null for the selected one). Returns 0.
WORD DialogCommandCallback(WORD command, void* object);

// Whether the current table can be edited record by record. With a data symbol selected, its
// record becomes the record to modify and its table the current table; in table mode the current
// table's first record becomes the record to modify. Then 0 with message 17 when there is no
// current table, 0 for a table without records (message 18 only when `wantRecords`), 0 with
// message 19 when the records hold no data; else 1. Messages are shown to `hwnd`.
int CheckTableData(HWND hwnd, bool wantRecords);

// Selects the objects a formula is attached to: the selection is cleared, each object (or the
// outermost group holding it) is added unless it is selected already, and the handles are shown
// around the new selection.
void SelectAttachedObjects(std::span<DrawingObject* const> attached);
