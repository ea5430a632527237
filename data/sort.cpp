/*
 * Sorts a table's record chain in two phases: every record's key is first read into a vector and
 * sorted there, and then the next pointers are rewritten from the result. SortTableRecords does
 * this without any window; the dialog code takes a table, an attribute and a direction from its
 * controls and passes them on. Records without a readable key are gathered apart and linked in at
 * the tail for both directions. The dialog marks the document modified when the sort returns 0,
 * and closes after the sort whatever it returned.
 */
#include "data/sort.h"

#include <kstore/kstore.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/adapter.h"
#include "app/document.h"
#include "app/messages.h"
#include "app/shell.h"
#include "data/attributes.h"
#include "data/dlgtools.h"
#include "data/fieldformat.h"
#include "data/lists.h"
#include "data/tables.h"
#include "resources/korva_ids.h"

namespace {

constexpr int CMD_FILL = 1205;

// Both forms of the value are kept because CompareFieldValues is handed both. For type C the
// number stays 0.
struct Key {
    KceObject* record;
    std::string text;
    double number = 0;
};

// The key of one record; false when it cannot be read.
bool ReadKey(Key& key, std::string_view column, const FieldPlace& place, bool pseudo, char& type) {
    if (pseudo) {
        // A numeric pseudo-column with empty text has nothing to compare by, so its record counts
        // as unreadable. Empty text of another type is still a key.
        if (GetRecordPseudoColumn(key.record, column, type, key.text) != 0 ||
            (type == 'N' && key.text.empty())) {
            return false;
        }
    } else if (!key.record->fieldBuffer ||
               GetFieldText(key.record, place.offset, place.width, key.text) != 0) {
        return false;
    }
    switch (type) {
        case 'C':
            break;
        case 'L':
            key.number = IsTruthText(key.text) ? 1 : 0;
            break;
        default:
            key.number = FieldSortValue(key.text, type);
            break;
    }
    return true;
}

}  // namespace

int SortTableRecords(std::string_view tableName, std::string_view attribute, int direction) {
    KceTable* table = FindTableByName(GetCurrentDocument(), tableName);
    if (!table) {
        return 1;
    }
    const bool pseudo = !attribute.empty() && attribute.front() == '[';
    FieldPlace place;
    char type = 'C';
    if (!pseudo) {
        place = FindAttribute(table, attribute);
        if (place.width == 0) {
            return 1;
        }
        type = place.type;
    } else {
        // The object name is the one pseudo-column sorted as text; any other name that starts with
        // a bracket is treated as a number.
        type = KceNamesEqual(std::string(attribute).c_str(), PSEUDO_OBJECT_NAME) ? 'C' : 'N';
    }
    std::vector<Key> keys;
    std::vector<KceObject*> unreadable;
    keys.reserve(table->recordCount);
    for (KceObject* record = table->firstRecord; record; record = record->next) {
        Key key{record, {}, 0};
        // ReadKey can overwrite the type passed to it, so each record gets a fresh copy and the
        // comparison below keeps one type for the whole sort.
        char keyType = type;
        if (ReadKey(key, attribute, place, pseudo, keyType)) {
            keys.push_back(std::move(key));
        } else {
            unreadable.push_back(record);
        }
    }
    // With fewer than two records there is nothing to reorder, so the chain stays untouched and
    // the engine gets no notice.
    if (keys.size() + unreadable.size() < 2) {
        return 0;
    }
    std::stable_sort(keys.begin(), keys.end(), [type](const Key& a, const Key& b) {
        return CompareFieldValues(type, a.text, b.text, a.number, b.number) < 0;
    });
    // Example: A=3, B unreadable, C=1, D=3 sorts to C, A, D, and reversed to D, A, C; B is linked
    // last either way. Equal keys therefore swap their order when descending.
    if (direction < 0) {
        std::reverse(keys.begin(), keys.end());
    }
    // The link is the address of the pointer to fill next, so the head needs no special case. Old
    // next pointers may be overwritten here because the two vectors already hold every record.
    KceObject** link = &table->firstRecord;
    for (Key& key : keys) {
        *link = key.record;
        link = &key.record->next;
    }
    for (KceObject* record : unreadable) {
        *link = record;
        link = &record->next;
    }
    *link = nullptr;
    // The notice comes after the chain is complete and ends in null.
    table->RecordChainEdited();
    return 0;
}

namespace {

void Sort(HWND dialog) {
    const int tableRow = ListSelection(dialog, IDC_TABLE_LIST);
    const std::string tableName = ListEntry(dialog, IDC_TABLE_LIST, tableRow);
    const KceTable* table =
        tableRow < 0 ? nullptr : FindTableByName(GetCurrentDocument(), tableName);
    if (!table) {
        ShowMessage(dialog, MSG_NO_TABLE);
        return;
    }
    if (!table->firstRecord) {
        ShowMessage(dialog, MSG_NO_RECORDS);
        return;
    }
    const int attributeRow = ListSelection(dialog, IDC_ATTRIBUTE_LIST);
    if (attributeRow < 0) {
        ShowMessage(dialog, MSG_NO_ATTRIBUTE);
        return;
    }
    const int direction = IsDlgButtonChecked(dialog, IDC_SORT_ASCEND) ? 1 : -1;
    if (SortTableRecords(tableName, ListEntry(dialog, IDC_ATTRIBUTE_LIST, attributeRow),
                         direction) == 0) {
        SetModified();
    }
    EndDialog(dialog, 0);
}

}  // namespace

BOOL KRV_SORT_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // Posted rather than sent, so the lists are filled after WM_INITDIALOG has returned.
        PostMessage(dialog, WM_COMMAND, CMD_FILL, 0);
        CheckRadioButton(dialog, IDC_SORT_ASCEND, IDC_SORT_DESCEND, IDC_SORT_ASCEND);
        return 1;
    }
    if (message != WM_COMMAND) {
        return 0;
    }
    switch (LOWORD(wParam)) {
        case CMD_FILL:
            SendDlgItemMessage(dialog, IDC_TABLE_LIST, LB_RESETCONTENT, 0, 0);
            SendDlgItemMessage(dialog, IDC_ATTRIBUTE_LIST, LB_RESETCONTENT, 0, 0);
            FillTableList(dialog, false);
            FillAttributeList(dialog, "", 2);
            return 1;
        case IDC_TABLE_LIST:
            // The notification code is taken from the high word of lParam, which is how 16-bit
            // Windows packs WM_COMMAND.
            if (HIWORD(DWORD(lParam)) == LBN_SELCHANGE) {
                SendDlgItemMessage(dialog, IDC_ATTRIBUTE_LIST, LB_RESETCONTENT, 0, 0);
                FillAttributeList(
                    dialog,
                    ListEntry(dialog, IDC_TABLE_LIST, ListSelection(dialog, IDC_TABLE_LIST)), 2);
            }
            return 1;
        case IDOK:
            Sort(dialog);
            return 1;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return 1;
        default:
            return 0;
    }
}
