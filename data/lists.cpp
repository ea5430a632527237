/*
 * Fills the table and attribute list boxes of a dialog from the chain of tables that starts at
 * App->firstTable. Names are added to what a list already holds; nothing is cleared here, so a
 * caller that refills a list must empty it first.
 */
#include "data/lists.h"

#include <kstore/kstore.h>

#include "app/shell.h"
#include "data/attributes.h"
#include "resources/korva_ids.h"

namespace {

bool Listed(HWND list, const char* name) {
    const LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char entry[256] = {};
        // LB_GETTEXT writes the text and a terminator without knowing the buffer's size, so
        // entries of 256 characters or more are passed over.
        if (SendMessage(list, LB_GETTEXTLEN, WPARAM(i), 0) >= LRESULT(sizeof entry)) {
            continue;
        }
        SendMessage(list, LB_GETTEXT, WPARAM(i), LPARAM(entry));
        if (KceNamesEqual(entry, name)) {
            return true;
        }
    }
    return false;
}

void AddAttributeNames(HWND list, const KceTable& table) {
    for (const TableAttribute* a = table.firstAttribute; a; a = a->next) {
        // Tables may share attribute names; the list itself serves as the record of what was
        // added.
        if (!Listed(list, a->name)) {
            SendMessage(list, LB_ADDSTRING, 0, LPARAM(a->name));
        }
    }
}

}  // namespace

void FillTableList(HWND dialog, bool withAll) {
    HWND list = GetDlgItem(dialog, IDC_TABLE_LIST);
    for (const KceTable* table = App->firstTable; table; table = table->next) {
        SendMessage(list, LB_ADDSTRING, 0, LPARAM(table->name));
    }
    if (withAll) {
        SendMessage(list, LB_ADDSTRING, 0, LPARAM("[ALL]"));
    }
}

void FillAttributeList(HWND dialog, std::string_view tableName, int pseudoLevel) {
    HWND list = GetDlgItem(dialog, IDC_ATTRIBUTE_LIST);
    // Drawing is off while names are added, to avoid flicker, and must be turned on again below.
    SendMessage(list, WM_SETREDRAW, 0, 0);
    const std::string name(tableName);
    const bool all = name == "[ALL]";
    for (const KceTable* table = App->firstTable; table; table = table->next) {
        if (all || KceNamesEqual(table->name, name.c_str())) {
            AddAttributeNames(list, *table);
            if (!all) {
                break;
            }
        }
    }
    // The levels add up: 2 passes both tests and gets all three names.
    if (pseudoLevel >= 1) {
        SendMessage(list, LB_ADDSTRING, 0, LPARAM(PSEUDO_OBJECT_NAME));
    }
    if (pseudoLevel >= 2) {
        SendMessage(list, LB_ADDSTRING, 0, LPARAM(PSEUDO_OBJECT_HEIGHT));
        SendMessage(list, LB_ADDSTRING, 0, LPARAM(PSEUDO_OBJECT_WIDTH));
    }
    SendMessage(list, WM_SETREDRAW, 1, 0);
    InvalidateRect(list, nullptr, TRUE);
}
