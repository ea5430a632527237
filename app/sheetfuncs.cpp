#include "app/sheetfuncs.h"

#include <kgrid/sheet.h>

#include <cstring>
#include <string>

#include "app/adapter.h"
#include "app/dialogs.h"
#include "app/document.h"
#include "app/frame.h"
#include "app/objects.h"
#include "app/shell.h"
#include "data/deftable.h"
#include "data/formularecord.h"
#include "data/tablebuild.h"
#include "data/tables.h"
#include "draw/dib.h"
#include "draw/groups.h"
#include "draw/render.h"
#include "draw/tools.h"
#include "resources/korva_ids.h"

KceTable* CreateTableFromSheet(HWND owner) {
    KceTable* table = AskNewTable(owner);
    if (!table) {
        return nullptr;
    }
    if (DrawingObject* rectangle = NewRectObject(KIND_RECTANGLE, RECT{0, 0, 520, 260}, 0, 0)) {
        ObjectList members{};
        ObjectListAppend(members, rectangle);
        if (DrawingObject* symbol = MakeGroupObject(KIND_RECORD_SYMBOL, members)) {
            table->prototype = symbol;
            DrawSettings settings;
            SetTableIcon(table, RenderObjectToDib(*symbol, 32, 32, settings), true);
        } else {
            FreeObjectList(members);
        }
    }
    ShowObjectPalette();
    return table;
}

namespace {

// A new rectangle, the only selection, defined as a formula by the Define Formula command; its
// formula record, or null when the naming was given up (or no command call-back is wired yet).
FormulaRecord* DefineFormulaFromSheet() {
    if (!HasCommandCallback()) {
        return nullptr;
    }
    DrawingObject* rectangle = NewRectObject(KIND_RECTANGLE, RECT{100, 100, 620, 360}, 0, 0);
    if (!rectangle) {
        return nullptr;
    }
    ObjectListAppend(Wnd->objects, rectangle);
    ClearSelection();
    AddToSelection(rectangle);
    ComputeSelectionRect();
    ShowSelectionHandles();
    CallCommandCallback(IDM_DEFINE_FORMULA, nullptr);
    DrawingObject* symbol = GetFirstSelected();
    if (!IsFormulaSymbol(symbol)) {
        return nullptr;
    }
    FormulaLock record(symbol);
    return record.get();  // the block stays where it is; the sheet keeps its address
}

// Modify Formula on the formula of that record's name; an unknown name or no record changes
// nothing.
void ModifyFormulaFromSheet(const FormulaRecord* record) {
    if (!record) {
        return;
    }
    const std::string name(record->name, strnlen(record->name, FORMULA_NAME_SIZE));
    if (DrawingObject* symbol = FindFormulaByName(name); IsFormulaSymbol(symbol)) {
        CallCommandCallback(725, symbol);
    }
}

}  // namespace

void* KRV_PROCESSSHEETFUNCS(short code, void* data) {
    switch (code) {
        case 1:
            return CreateTableFromSheet(Wnd->canvasWindow);
        case 2: {
            KceTable* previous = App->currentTable;
            App->currentTable = static_cast<KceTable*>(data);
            DefineAttributes(Wnd->canvasWindow);
            App->currentTable = previous;
            return nullptr;
        }
        case 3:
            return DefineFormulaFromSheet();
        case 4:
            ModifyFormulaFromSheet(static_cast<const FormulaRecord*>(data));
            return nullptr;
        default:
            return nullptr;
    }
}

void HookSheetFunctions() {
    KFSSETSHEETFUNCS(KRV_PROCESSSHEETFUNCS);
}

void OpenDataEditor() {
    KfsNewSheet(CurrentDocument);  // the window owns the sheet
}

void CloseDocumentSheets(KceDocument* document) {
    KfsCloseSheets(document);
}
