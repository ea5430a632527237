/*
 * Turns menu command ids into calls on the data, formula and dialog code, and passes callback
 * commands it does not claim on to the link handler. Several commands change meaning with the
 * selection kind, which is read afresh each time. CheckTableData guards record editing and, as a
 * side effect, picks the record and table to work on, through RecordToModify and
 * App->currentTable. SelectAttachedObjects rebuilds the selection from a list of objects.
 */
#include "app/datacmd.h"

#include "app/adapter.h"
#include "app/dialogs.h"
#include "app/messages.h"
#include "app/replace.h"
#include "app/shell.h"
#include "app/sheetfuncs.h"
#include "data/callbacks.h"
#include "data/attach.h"
#include "data/formuladefine.h"
#include "data/formulas.h"
#include "data/formulasearch.h"
#include "data/modobject.h"
#include "data/report.h"
#include "data/sort.h"
#include "data/tablebuild.h"
#include "data/tables.h"
#include "draw/selection.h"
#include "resources/korva_ids.h"

KceObject* RecordToModify = nullptr;

namespace {


bool IsTableOrRecordKind(WORD kind) {
    return kind == SELECTION_TABLE || kind == SELECTION_RECORD;
}

}  // namespace

int DataCommand(HWND hwnd, UINT /*message*/, int command, LPARAM /*lParam*/) {
    switch (command) {
        case IDM_DEFINE_TABLE:
            if (IsTableOrRecordKind(GetSelectionKind())) {
                DefineAttributes(hwnd);
            } else {
                DefineNewTable(hwnd);
            }
            break;
        case IDM_DEFINE_ATTRIBUTES:
            DefineAttributes(hwnd);
            break;
        case IDM_SORT_TABLE:
            RunModalDialog(hwnd, App->instance, KRV_SORT_DLGPROC, "SORTFORM");
            break;
        case IDM_REPORTS:
            // With no table in the program the command does nothing, without a message.
            if (App->firstTable) {
                RunModalDialog(hwnd, App->instance, KRV_REPORT_DLGPROC, "REPORT");
            }
            break;
        case IDM_RENAME_TABLE:
            RenameCurrentTable(hwnd);
            break;
        case IDM_MODIFY_OBJECT:
            // With neither a table nor a record symbol selected, the command creates an object
            // instead. Otherwise CheckTableData must run first, since it sets RecordToModify, and
            // a 0 from it keeps the edit dialog closed.
            if (!IsTableOrRecordKind(GetSelectionKind())) {
                RunModalDialog(hwnd, App->instance, KRV_CREATEOBJECT_DLGPROC, "CREATEOBJECT");
            } else if (CheckTableData(hwnd, true)) {
                RunModalDialog(hwnd, App->instance, KRV_EDITOBJECT_DLGPROC, "MODOBJECT");
            }
            break;
        case IDM_MODIFY_DATA:
            OpenDataEditor();
            break;
        case IDM_REPLACE_ICON:
            OpenReplaceObject(Wnd->frameWindow);
            break;
        case IDM_ATTACH_AREA:
            Wnd->gesture.areaMode = 1;  // the next drag on the canvas gives the area
            break;
        case IDM_SHOW_AREA:
            ToggleShowArea();
            break;
        case IDM_RECALCULATE:
            RecalcFormulaSymbols(false);
            break;
        case IDM_ATTACH_OBJECTS:
            RunModalDialog(hwnd, App->instance, KRV_ATTOBJ_DLGPROC, "ATTACHOBJ");
            break;
        case IDM_SHOW_ATTACHED_OBJ:
            ShowAttachedObjects();
            break;
        default:
            // Each other command comes with its own part of the program.
            break;
    }
    return 0;
}

WORD DialogCommandCallback(WORD command, void* object) {
    switch (command) {
        case IDM_SELECT:
            SearchByFormula();
            break;
        case IDM_DEFINE_FORMULA:
            if (GetSelectionKind() == SELECTION_FORMULA) {
                ModifyFormula(GetFirstSelected());
            } else {
                DefineFormula();
            }
            break;
        case IDM_MODIFY_FORMULA:
            // The cast is unchecked, so a nonnull object must really point to a DrawingObject for
            // this command.
            ModifyFormula(object ? static_cast<DrawingObject*>(object) : GetFirstSelected());
            break;
        default:
            LinkDialogCommand(command, object);
            break;
    }
    return 0;
}

int CheckTableData(HWND hwnd, bool wantRecords) {
    const WORD kind = GetSelectionKind();
    if (kind == SELECTION_RECORD) {
        // RecordToModify is overwritten even when the symbol has no record; the current table then
        // stays as it was, and the checks below judge that table.
        RecordToModify = SymbolRecord(GetFirstSelected());
        if (RecordToModify && RecordToModify->table) {
            App->currentTable = RecordToModify->table;
        }
    } else if (kind == SELECTION_TABLE) {
        RecordToModify = App->currentTable ? App->currentTable->firstRecord : nullptr;
    }
    // For other selection kinds neither branch has run, and RecordToModify keeps its earlier
    // value.
    const KceTable* table = App->currentTable;
    if (!table) {
        ShowMessage(hwnd, MSG_NO_TABLES);
        return 0;
    }
    if (!table->firstRecord) {
        if (wantRecords) {
            ShowMessage(hwnd, MSG_NO_RECORDS);
        }
        return 0;
    }
    // Reached only with at least one record, so this message means records of zero length, not an
    // empty table.
    if (table->recordLength == 0) {
        ShowMessage(hwnd, MSG_NO_DATA);
        return 0;
    }
    return 1;
}

void SelectAttachedObjects(std::span<DrawingObject* const> attached) {
    ClearSelection();
    const SelectionList* selection = GetSelection();
    if (!selection) {
        return;
    }
    for (DrawingObject* object : attached) {
        if (!object) {
            continue;
        }
        // The selection is consulted again for each object, so that two members of one group lead
        // to that group being added once.
        if (DrawingObject* outer = OutermostGroupIfUnselected(*object, *selection)) {
            AddToSelection(outer);
        }
    }
    // The handles stand around the stored rectangle, which adding does not renew.
    ComputeSelectionRect();
    ShowSelectionHandles();
}
