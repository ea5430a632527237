#include "app/sheetfuncs.h"

#include <kgrid/sheet.h>

#include "app/adapter.h"
#include "app/dialogs.h"
#include "app/document.h"
#include "app/objects.h"
#include "data/deftable.h"
#include "app/shell.h"
#include "data/tablebuild.h"
#include "data/tables.h"
#include "draw/dib.h"
#include "draw/groups.h"
#include "draw/render.h"
#include "draw/tools.h"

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
