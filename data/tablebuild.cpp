/*
 * Turns a selection of drawn objects into a table with a template symbol, and renames existing
 * tables. DefineNewTable drives the build: AskNewTable gets a name and creates the table,
 * CreateTableSymbol takes the selected objects as the template, and PlaceTableSymbol puts a copy
 * with a new record into the drawing. The dialogs report through shared state rather than through
 * their results alone: the new-name dialog through App->scratchName and App->tableName, the rename
 * dialog through the NameRequest it is opened with. App->currentTable must be set before a rename
 * or the Define Table dialog starts.
 */
#include "data/tablebuild.h"

#include <cstring>

#include "app/adapter.h"
#include "app/canvas.h"
#include "app/dialogs.h"
#include "app/memory.h"
#include "app/messages.h"
#include "app/objects.h"
#include "app/shell.h"
#include "app/view.h"
#include "data/deftable.h"
#include "data/dlgtools.h"
#include "data/internal.h"
#include "data/tables.h"
#include "draw/dib.h"
#include "draw/duplicate.h"
#include "draw/groups.h"
#include "draw/selection.h"
#include "draw/values.h"
#include "resources/korva_ids.h"

namespace {

constexpr int CMD_SELECT_ALL = 1026;
// The request arrives only with WM_INITDIALOG, so it is kept here for the later messages. One
// pointer means one rename dialog at a time.
NameRequest* openRequest = nullptr;

// The text of the name edit in the OEM character set, as the dialogs show names.
void ShowName(HWND dialog, const char* name) {
    // Twice the name size, zero-filled, to hold the converted text.
    char oem[KCE_NAME_SIZE * 2] = {};
    AnsiToOem(name, oem);
    SetDlgItemText(dialog, IDC_TABLE_NAME, oem);
}

// Cuts the name to KCE_NAME_SIZE - 1 characters and always ends it with a null. The view need not
// be terminated, but it must not point into the field itself, since memcpy does not allow overlap.
void CopyName(char (&field)[KCE_NAME_SIZE], std::string_view name) {
    const std::size_t n = std::min<std::size_t>(name.size(), KCE_NAME_SIZE - 1);
    std::memcpy(field, name.data(), n);
    field[n] = '\0';
}

}  // namespace

BOOL KRV_TABLENAME_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            UseFixedFont(dialog, IDC_TABLE_NAME);
            if (App->scratchName[0]) {
                ShowName(dialog, App->scratchName);
            }
            return 1;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDCANCEL) {
                // Both ways out end the dialog with 1, so the empty scratch name is what tells
                // AskNewTable that the user cancelled.
                App->scratchName[0] = '\0';
                EndDialog(dialog, 1);
                return 1;
            }
            if (LOWORD(wParam) == IDC_OK_1003) {
                const std::string name = ControlText(dialog, IDC_TABLE_NAME, MAX_NAME_LENGTH);
                // The typed name is stored before it is checked. A refusal leaves the dialog open,
                // and App->tableName changes only after both checks have passed.
                CopyName(App->scratchName, name);
                if (!ValidateName(dialog, name, true)) {
                    return 1;
                }
                if (FindNameOwner(GetCurrentDocument(), name)) {
                    ShowMessage(dialog, MSG_BAD_NAME);
                    return 1;
                }
                CopyName(App->tableName, App->scratchName);
                EndDialog(dialog, 1);
                return 1;
            }
            return 0;
        default:
            return 0;
    }
}

BOOL KRV_ENTERNAMEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            openRequest = reinterpret_cast<NameRequest*>(lParam);
            UseFixedFont(dialog, IDC_TABLE_NAME);
            if (openRequest) {
                SetWindowText(dialog, openRequest->caption);
                ShowName(dialog, openRequest->oldName);
            }
            PostMessage(dialog, WM_COMMAND, CMD_SELECT_ALL, 0);
            return 1;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case CMD_SELECT_ALL:
                    // Selects characters 0 to 20 of the old name, so typing replaces it. The range
                    // is packed into lParam, as 16-bit Windows expects for EM_SETSEL.
                    SendDlgItemMessage(dialog, IDC_TABLE_NAME, EM_SETSEL, 0, MAKELPARAM(0, 20));
                    return 1;
                case IDCANCEL:
                    if (openRequest) {
                        openRequest->cancelled = 1;
                    }
                    EndDialog(dialog, 2);
                    return 1;
                case IDC_OK_1003:
                    // Without a request or a check the name is accepted as it is. A check that
                    // returns 0 keeps the dialog open for another try.
                    if (!openRequest || !openRequest->check ||
                        openRequest->check(dialog, openRequest)) {
                        EndDialog(dialog, 1);
                    }
                    return 1;
                default:
                    return 0;
            }
        default:
            return 0;
    }
}

WORD RenameTableCheck(HWND dialog, NameRequest* request) {
    // Set first so that every early return below counts as no rename; it is cleared only at the
    // end, once the name has been taken.
    request->cancelled = 1;
    const std::string name = ControlText(dialog, IDC_TABLE_NAME, MAX_NAME_LENGTH);
    if (!ValidateName(dialog, name, true)) {
        return 0;
    }
    KceTable* current = App->currentTable;
    const NameOwner owner = FindNameOwner(GetCurrentDocument(), name);
    // The current table may own the name already. Any other owner is a clash.
    if (owner && owner.table != current) {
        ShowMessage(dialog, MSG_BAD_NAME);
        return 0;
    }
    // Returning 1 closes the dialog while cancelled stays 1, so RenameCurrentTable reports that
    // nothing was renamed.
    if (owner.table == current && current && std::string_view(current->name) == StoredName(name)) {
        return 1;  // its own name: nothing changes
    }
    const std::string stored = StoredName(name);
    if (request->copyName == 1) {
        CopyName(App->tableName, stored);
    }
    CopyName(request->newName, stored);
    if (KceDocument* document = GetCurrentDocument(); document && current) {
        // The engine is given the new name here; this function does not write current->name
        // itself.
        document->TableChanged(current, stored.c_str());
    }
    request->cancelled = 0;
    return 1;
}

int RenameCurrentTable(HWND owner) {
    KceTable* table = App->currentTable;
    if (!table) {
        return 0;
    }
    NameRequest request{};
    CopyName(request.oldName, table->name);
    CopyName(request.newName, table->name);
    std::strcpy(request.caption, "Korva - Change Table Name");
    request.copyName = 1;
    // 2 means no answer yet. Success needs both a dialog result of 1 and cancelled at 0, so a
    // dialog that fails to open does not count as a rename.
    request.cancelled = 2;
    request.check = RenameTableCheck;
    EnableToolWindows(FALSE);
    const int result = int(
        DialogBoxParam(App->instance, "NEWNAME", owner, KRV_ENTERNAMEDLGPROC, LPARAM(&request)));
    EnableToolWindows(TRUE);
    // The request lives on this function's stack, so the pointer must not outlast the call.
    openRequest = nullptr;
    return result == 1 && request.cancelled == 0 ? 1 : 0;
}

KceTable* AskNewTable(HWND owner) {
    // Emptied beforehand, so a dialog that never opens looks the same as a cancelled one.
    App->scratchName[0] = '\0';
    RunModalDialog(owner, App->instance, KRV_TABLENAME_DLGPROC, "BLDTABLE");
    if (!App->scratchName[0]) {
        return nullptr;
    }
    KceTable* table = NewTable(GetCurrentDocument(), App->tableName);
    if (!table) {
        return nullptr;
    }
    // Made current before the Define Table dialog opens over it.
    App->currentTable = table;
    RunModalDialog(owner, App->instance, KRV_DEFTABLE_DLGPROC, "BLDATTR");
    return table;
}

KceTable* DefineNewTable(HWND owner) {
    KceTable* table = AskNewTable(owner);
    if (!table) {
        return nullptr;
    }
    // Must be read before CreateTableSymbol, which takes the selected objects out of the drawing;
    // the copy is placed at this rectangle.
    const RECT rect = GetSelectionRect();
    if (DrawingObject* prototype = CreateTableSymbol(table)) {
        ClearSelection();
        // The template stays with the table and only a duplicate enters the drawing. If either
        // step fails the new table is still returned, just without a symbol on the canvas.
        if (DrawingObject* copy = DuplicateObject(*prototype, false)) {
            PlaceTableSymbol(table, rect, copy);
        }
    }
    ShowObjectPalette();
    return table;
}

int DefineAttributes(HWND owner) {
    if (App->currentTable) {
        RunModalDialog(owner, App->instance, KRV_DEFTABLE_DLGPROC, "BLDATTR");
    }
    return 1;
}

DrawingObject* CreateTableSymbol(KceTable* table) {
    if (!table || GetSelectionCount() == 0) {
        return nullptr;
    }
    ObjectList members{};
    CollectSelection(members, true);
    DrawingObject* symbol = MakeGroupObject(KIND_RECORD_SYMBOL, members);
    if (!symbol) {
        // The group was not made, so the collected objects have no other owner and are freed here.
        FreeObjectList(members);
        return nullptr;
    }
    // Templates stand at (0, 0): a copy is placed by moving its origin and rectangle.
    OffsetRect(&symbol->rect, -symbol->originX, -symbol->originY);
    // Cleared after the shift above, which is computed from the origin. Example: a rectangle (100,
    // 50)-(180, 90) with origin (100, 50) becomes (0, 0)-(80, 40).
    symbol->originX = 0;
    symbol->originY = 0;
    table->prototype = symbol;
    // The object palette shows the table by this picture of its template.
    SetTableIcon(table, RenderObjectToDib(*symbol, 32, 32, CanvasDrawSettings()), true);
    return symbol;
}

bool PlaceTableSymbol(KceTable* table, const RECT& rect, DrawingObject* symbol) {
    if (!table || !symbol) {
        return false;
    }
    // Past the null test the symbol belongs to this function: it ends up in the drawing or is
    // freed, and the caller must not use it after a false result.
    if (Wnd->objects.count == 0xFFFF) {
        ShowMessage(Wnd->frameWindow, MSG_NO_MEMORY);  // the drawing's count is 16 bits
        FreeDrawingObject(symbol);
        return false;
    }
    symbol->rect = rect;
    symbol->originX = rect.left;
    symbol->originY = rect.top;
    symbol->parent = nullptr;
    ObjectListAppend(Wnd->objects, symbol);
    if (!CreateRecord(table, nullptr, RECORD_SHOWN, {}, symbol, true)) {
        RECT covered;
        // The symbol was appended before its record was made, so a failed record takes it out of
        // the list before it is freed.
        RemoveObject(Wnd->objects, symbol, covered);
        FreeDrawingObject(symbol);
        return false;
    }
    // Values are laid out before the bounds are measured, so the redrawn area is taken from the
    // finished symbol.
    LayoutRecordValues(*symbol);
    RECT bounds;
    GetObjectBounds(bounds, *symbol);
    InvalidateLogicalRect(Wnd->canvasWindow, bounds);
    return true;
}

void SetTableIcon(KceTable* table, HGLOBAL icon, bool freeOld) {
    if (!table) {
        return;
    }
    // When freeOld is false the old handle is simply replaced, and the caller must already hold it
    // or have freed it.
    if (freeOld && table->icon) {
        MemFree(table->icon);
    }
    table->icon = icon;
}
