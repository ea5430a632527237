/*
 * Runs two dialogs: one edits the records of the current table one at a time, the other turns the
 * selected objects into a symbol for a new record. The first keeps its data in the file-wide
 * state: controls mark what is pending, Commit stores it, and ShowRecord loads the next record and
 * takes a copy for Cancel. Leaving a record follows a fixed order: Commit, write the display
 * choice, Relayout, Repaint, and only then move on. Each opening resets the state, so two of these
 * dialogs cannot run at once.
 */
#include "data/modobject.h"

#include <kstore/kstore.h>

#include <cstring>

#include "app/adapter.h"
#include "app/datacmd.h"
#include "app/document.h"
#include "app/memory.h"
#include "app/messages.h"
#include "app/objects.h"
#include "app/shell.h"
#include "app/text.h"
#include "app/view.h"
#include "data/dlgtools.h"
#include "data/fieldformat.h"
#include "data/lists.h"
#include "data/tablebuild.h"
#include "data/tables.h"
#include "draw/geometry.h"
#include "draw/groups.h"
#include "draw/selection.h"
#include "draw/values.h"
#include "resources/korva_ids.h"

namespace {

// A command the dialog sends to itself to show whatever state.record points to; no control stands
// behind it.
constexpr int CMD_SHOW_RECORD = 1026;
constexpr std::size_t ROW_VALUE_LIMIT = 39;

// What Commit has to store. The values work as bits, 1 + 2 = 3, and NAME also stands for a changed
// display box.
enum Pending : int { NOTHING = 0, VALUE = 1, NAME = 2, BOTH = 3 };

// One Modify Object dialog at a time.
struct DialogState {
    KceObject* record = nullptr;
    std::string original;  // the shown record's fields as they were when it was shown
    // The choice in the check box; the record gets it when the user leaves the record, changes
    // rows with edits pending or presses OK.
    char display = RECORD_SHOWN;
    int selectedRow = -1;
    int pending = NOTHING;
    // Grows with each area that changes until Repaint invalidates it and empties it.
    RECT repaint{};
};
DialogState state;

KceTable* Table() {
    return App->currentTable;
}

std::string BufferText(const KceObject* record) {
    if (!record || !record->fieldBuffer || !record->table) {
        return {};
    }
    MemLockGuard lock(record->fieldBuffer);
    if (!lock) {
        return {};
    }
    const std::size_t size = GlobalSize(record->fieldBuffer);
    // Bounded by the block as well as the record length, so a block shorter than the table's
    // layout is not read past its end. The text also stops at the first zero byte.
    const std::size_t length = std::min<std::size_t>(record->table->recordLength, size);
    return std::string(lock.get<const char>(), strnlen(lock.get<const char>(), length));
}

void WriteBuffer(KceObject* record, const std::string& text) {
    if (!record->fieldBuffer) {
        return;
    }
    MemLockGuard lock(record->fieldBuffer);
    if (!lock) {
        return;
    }
    const std::size_t size = GlobalSize(record->fieldBuffer);
    // The block's last byte is left alone, which keeps its terminator: a block of 31 bytes takes
    // at most 30 characters. No terminator is added after a shorter text.
    const std::size_t n = std::min(text.size(), size > 0 ? size - 1 : 0);
    std::memcpy(lock.get<char>(), text.data(), n);
}

std::string FieldOf(const KceObject* record, int offset, int width) {
    const std::string text = BufferText(record);
    // Text shorter than the layout gives an empty field; without this test substr would throw for
    // an offset beyond the end.
    if (offset < 0 || std::size_t(offset) >= text.size()) {
        return {};
    }
    return text.substr(std::size_t(offset), std::size_t(width));
}

std::string Trimmed(std::string_view text) {
    return std::string(TrimBlanks(text));
}

// Lays the symbol's values out again and keeps the area it covers, before and after.
void Relayout(KceObject* record) {
    DrawingObject* symbol = record ? record->symbol : nullptr;
    if (!symbol) {
        return;
    }
    // The union keeps earlier areas, so several changes can be repainted in one go.
    UnionRectSkipEmpty(state.repaint, state.repaint, RelayoutRecordValues(*symbol));
}

void Repaint() {
    if (!IsRectEmpty(&state.repaint)) {
        InvalidateLogicalRect(Wnd->canvasWindow, state.repaint);
    }
    state.repaint = RECT{};
}

void ShowRowValue(HWND dialog, int row) {
    int offset = 0;
    const TableAttribute* a = AttributeAt(Table(), row, offset);
    if (!a) {
        return;
    }
    const std::string value = Trimmed(FieldOf(state.record, offset, a->width));
    // The field's width is the limit for typing, so an entry cannot run into the next field of the
    // buffer.
    SendDlgItemMessage(dialog, IDC_MODOBJ_VALUE, EM_LIMITTEXT, a->width, 0);
    SetDlgItemText(dialog, IDC_MODOBJ_VALUE, value.c_str());
    // Start and end are packed into lParam in the 16-bit manner; the range covers the whole text,
    // so typing replaces it.
    SendDlgItemMessage(dialog, IDC_MODOBJ_VALUE, EM_SETSEL, 0, MAKELPARAM(0, 0x7FFF));
    SendDlgItemMessage(dialog, IDC_ATTRIBUTE_LIST, LB_SETCURSEL, WPARAM(row), 0);
}

void ShowRecord(HWND dialog) {
    KceObject* record = state.record;
    if (!record) {
        return;
    }
    SetDlgItemText(dialog, IDC_NAME_EDIT, record->name);
    state.display = record->state == RECORD_HIDDEN ? RECORD_HIDDEN : RECORD_SHOWN;
    if (!record->fieldBuffer) {
        return;
    }
    // Taken anew for each record shown, so Cancel undoes changes to the present record and not to
    // those left earlier.
    state.original = BufferText(record);
    HWND list = GetDlgItem(dialog, IDC_ATTRIBUTE_LIST);
    SendMessage(list, WM_SETREDRAW, 0, 0);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    int offset = 0;
    for (const TableAttribute* a = Table()->firstAttribute; a; a = a->next) {
        const std::string row = RecordRow(a->name, FieldOf(record, offset, a->width), a->type);
        SendMessage(list, LB_ADDSTRING, 0, LPARAM(row.c_str()));
        // Fields lie one after another in the buffer: widths of 8, 4 and 6 start at 0, 8 and 12.
        // The sum must run in chain order to match the offsets.
        offset += a->width;
    }
    SendMessage(list, WM_SETREDRAW, 1, 0);
    InvalidateRect(list, nullptr, TRUE);
    CheckDlgButton(dialog, IDC_MODOBJ_SHOW_DISPLAY, state.display == RECORD_SHOWN ? 1 : 0);
    state.selectedRow = 0;
    ShowRowValue(dialog, 0);
    // Cleared last, because filling the controls can itself send edit notifications.
    state.pending = NOTHING;
}

// Stores the pending edits of the shown record; false (the dialog stays) when one is refused.
bool Commit(HWND dialog, bool leaving) {
    KceObject* record = state.record;
    if (!record) {
        return true;
    }
    if (state.pending == NAME || state.pending == BOTH) {
        const std::string name = ControlText(dialog, IDC_NAME_EDIT, MAX_NAME_LENGTH);
        if (StoreFieldValue(record, name, FIELD_OBJECT_NAME, PSEUDO_COLUMN_WIDTH) != 0) {
            ShowMessage(dialog, MSG_BAD_NAME);
            // The refused name is replaced by the one the record still has.
            SetDlgItemText(dialog, IDC_NAME_EDIT, record->name);
            return false;
        }
    }
    if ((state.pending == VALUE || state.pending == BOTH) && state.selectedRow >= 0) {
        int offset = 0;
        const TableAttribute* a = AttributeAt(Table(), state.selectedRow, offset);
        if (a) {
            std::string text = ControlText(dialog, IDC_MODOBJ_VALUE, 255);
            if (ParseFieldInput(dialog, text, a->type, a->width, a->decimals) != 0) {
                return false;
            }
            StoreFieldValue(record, text, offset, a->width);
            // Shows what was stored. ChooseRow reads this control afterwards to rebuild the list
            // row, so the two agree.
            SetDlgItemText(dialog, IDC_MODOBJ_VALUE, Trimmed(text).c_str());
        }
    }
    if (state.pending != NOTHING) {
        SetModified();
    }
    if (leaving && GetSelectionCount() > 0) {
        // The handles come off before the caller lays the symbol out again.
        HideSelectionHandles();
        ComputeSelectionRect();
    }
    return true;
}

void ChooseRow(HWND dialog, int code) {
    const int row = ListSelection(dialog, IDC_ATTRIBUTE_LIST);
    // Clicking the row already shown discards a typed value and brings back the stored one. A
    // double click on it goes on below, stores the edit and moves to the value box.
    if (row == state.selectedRow && code == LBN_SELCHANGE) {
        ShowRowValue(dialog, row);
        state.pending = NOTHING;
        return;
    }
    if (state.pending != NOTHING) {
        const int previous = state.selectedRow;
        const bool valueEdited = state.pending != NAME;
        // Commit stores into state.selectedRow, which must still be the old row here. If it
        // refuses, the highlight goes back to that row.
        if (!Commit(dialog, false)) {
            SendDlgItemMessage(dialog, IDC_ATTRIBUTE_LIST, LB_SETCURSEL, WPARAM(previous), 0);
            return;
        }
        state.pending = NOTHING;
        if (valueEdited && previous >= 0) {
            int offset = 0;
            if (const TableAttribute* a = AttributeAt(Table(), previous, offset)) {
                const std::string value =
                    ControlText(dialog, IDC_MODOBJ_VALUE, 255).substr(0, ROW_VALUE_LIMIT);
                const std::string text = RecordRow(a->name, value, a->type);
                // A list box cannot change a string in place, so the row is deleted and inserted
                // again at its index. ShowRowValue sets the highlight again afterwards.
                SendDlgItemMessage(dialog, IDC_ATTRIBUTE_LIST, LB_DELETESTRING, WPARAM(previous),
                                   0);
                SendDlgItemMessage(dialog, IDC_ATTRIBUTE_LIST, LB_INSERTSTRING, WPARAM(previous),
                                   LPARAM(text.c_str()));
            }
        }
        state.record->state = state.display;
        Relayout(state.record);
        Repaint();
    }
    state.selectedRow = row;
    if (row < 0) {
        SetDlgItemText(dialog, IDC_MODOBJ_VALUE, "");
        return;
    }
    ShowRowValue(dialog, row);
    if (code == LBN_DBLCLK) {
        SetFocus(GetDlgItem(dialog, IDC_MODOBJ_VALUE));
    }
}

void Walk(HWND dialog, bool forward) {
    if (!Commit(dialog, true)) {
        return;
    }
    // These steps need the old record, so they come before state.record moves.
    state.record->state = state.display;
    Relayout(state.record);
    Repaint();
    state.pending = NOTHING;
    state.record = forward ? NextRecord(state.record) : PreviousRecord(state.record);
    SendMessage(dialog, WM_COMMAND, CMD_SHOW_RECORD, 0);
    SetFocus(GetDlgItem(dialog, IDC_ATTRIBUTE_LIST));
}

void DeleteSymbol(HWND dialog) {
    KceObject* record = state.record;
    DrawingObject* symbol = record ? record->symbol : nullptr;
    if (!symbol) {
        return;
    }
    RECT bounds;
    GetObjectBounds(bounds, *symbol);
    // The area is noted while the symbol still exists, and the document is told while the record
    // does.
    UnionRectSkipEmpty(state.repaint, state.repaint, bounds);
    if (KceDocument* document = GetCurrentDocument()) {
        document->ObjectDeleted(record);
    }
    // Asked before the record is freed. Getting the same record back means that it was the last
    // one, and the dialog then closes.
    KceObject* next = NextRecord(record);
    if (symbol->parent) {
        RemoveFromGroup(*symbol->parent, *symbol);
        SetModified();
    } else {
        RECT covered;
        RemoveObject(Wnd->objects, symbol, covered);
        UnionRectSkipEmpty(state.repaint, state.repaint, covered);
    }
    // The selection may hold the symbol, so it is emptied before the symbol is freed.
    ClearSelection();
    FreeDrawingObject(symbol);  // with its record
    Repaint();
    if (next == record) {
        EndDialog(dialog, 1);
        return;
    }
    state.record = next;
    SendMessage(dialog, WM_COMMAND, CMD_SHOW_RECORD, 0);
    state.pending = NOTHING;
}

// Cancel: the shown record's values go back to what they were when it was shown, and the
// engine and the canvas hear of it.
void Restore() {
    KceObject* record = state.record;
    // Equal text means nothing to undo, and then no change is reported. Only the fields are
    // compared and put back, not the name.
    if (!record || !record->fieldBuffer || BufferText(record) == state.original) {
        return;
    }
    WriteBuffer(record, state.original);
    if (KceDocument* document = GetCurrentDocument()) {
        document->ObjectValuesChanged(record->table, record);
    }
    Relayout(record);
    Repaint();
}

void Open(HWND dialog) {
    state = DialogState{};
    UseFixedFont(dialog, IDC_ATTRIBUTE_LIST);
    KceTable* table = Table();
    // A record chosen beforehand counts only if it belongs to the current table; otherwise the
    // table's first record is shown. With none at all, ShowRecord does nothing.
    state.record = RecordToModify && RecordToModify->table == table ? RecordToModify
                   : table                                          ? table->firstRecord
                                                                    : nullptr;
    if (table) {
        KceCopyName(App->tableName, table->name);
        SetDlgItemText(dialog, IDC_MODOBJ_TABLE, table->name);
    }
    SendMessage(dialog, WM_COMMAND, CMD_SHOW_RECORD, 0);
}

void Edited(HWND dialog, int id) {
    // Notifications such as a gain of focus arrive under the same id; the modify flag tells real
    // typing from those.
    if (!SendDlgItemMessage(dialog, id, EM_GETMODIFY, 0, 0)) {
        return;
    }
    if (id == IDC_NAME_EDIT) {
        // An edit joins what is already pending: a name typed after a value turns VALUE into BOTH.
        state.pending = state.pending == VALUE || state.pending == BOTH ? BOTH : NAME;
    } else {
        state.pending = state.pending == NAME || state.pending == BOTH ? BOTH : VALUE;
    }
}

}  // namespace

std::string RecordRow(std::string_view name, std::string_view field, char type) {
    std::string row = Padded(name, MAX_NAME_LENGTH) + "|";
    std::string value(field);
    // Type 'D' keeps its trailing blanks. For other types the name "COST" with the field "12  "
    // gives the padded name, a bar and "12".
    if (type != 'D') {
        TrimRight(value);
        if (value == " ") {
            value.clear();
        }
    }
    return row + value;
}

BOOL KRV_EDITOBJECT_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        Open(dialog);
        return 1;
    }
    if (message != WM_COMMAND) {
        return 0;
    }
    const int id = int(LOWORD(wParam));
    // The notification code is read from the high word of lParam, where 16-bit Windows puts it.
    const int code = int(HIWORD(DWORD(lParam)));
    switch (id) {
        case CMD_SHOW_RECORD:
            ShowRecord(dialog);
            return 1;
        case IDC_NAME_EDIT:
        case IDC_MODOBJ_VALUE:
            Edited(dialog, id);
            return 1;
        case IDC_MODOBJ_SHOW_DISPLAY:
            state.display = state.display == RECORD_SHOWN ? RECORD_HIDDEN : RECORD_SHOWN;
            CheckDlgButton(dialog, id, state.display == RECORD_SHOWN ? 1 : 0);
            // Marked as a name edit so that Commit sets the drawing modified; the unchanged name
            // is simply stored again.
            state.pending = state.pending == VALUE || state.pending == BOTH ? BOTH : NAME;
            return 1;
        case IDC_ATTRIBUTE_LIST:
            if (code == LBN_SELCHANGE || code == LBN_DBLCLK) {
                ChooseRow(dialog, code);
            }
            return 1;
        case IDC_MODOBJ_NEXT:
        case IDC_MODOBJ_PREV:
            Walk(dialog, id == IDC_MODOBJ_NEXT);
            return 1;
        case IDC_MODOBJ_DELETE:
            DeleteSymbol(dialog);
            return 1;
        case IDC_OK_1003:
            if (Commit(dialog, true)) {
                if (state.record) {
                    state.record->state = state.display;
                    Relayout(state.record);
                    Repaint();
                }
                EndDialog(dialog, 1);
            }
            return 1;
        case IDCANCEL:
            Restore();
            EndDialog(dialog, 1);
            return 1;
        default:
            return 0;
    }
}

BOOL KRV_CREATEOBJECT_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        FillTableList(dialog, false);
        return 1;
    }
    if (message != WM_COMMAND) {
        return 0;
    }
    switch (LOWORD(wParam)) {
        case IDC_TABLE_LIST:
            if (HIWORD(DWORD(lParam)) == LBN_SELCHANGE) {
                // OK depends on a chosen table, since the new record must belong to one.
                EnableItem(dialog, IDC_OK_1003, ListSelection(dialog, IDC_TABLE_LIST) >= 0);
            }
            return 1;
        case IDC_OK_1003: {
            const std::string name =
                ListEntry(dialog, IDC_TABLE_LIST, ListSelection(dialog, IDC_TABLE_LIST));
            KceTable* table = FindTableByName(GetCurrentDocument(), name);
            if (table && GetSelectionCount() > 0) {
                // The rectangle must be read first, because the selection is emptied just below
                // and the symbol is placed by it.
                const RECT rect = GetSelectionRect();
                ObjectList members{};
                CollectSelection(members, true);
                ClearSelection();
                if (DrawingObject* symbol = MakeGroupObject(KIND_RECORD_SYMBOL, members)) {
                    PlaceTableSymbol(table, rect, symbol);
                } else {
                    FreeObjectList(members);
                }
            }
            EndDialog(dialog, 1);
            return 1;
        }
        case IDCANCEL:
            EndDialog(dialog, 0);
            return 1;
        default:
            return 0;
    }
}
