// Names, tables and the shared name space of tables and formulas.
#include <cstring>

#include "app/messages.h"
#include "data/blocks.h"
#include "data/display.h"
#include "data/internal.h"
#include "data/tables.h"

namespace {

// The ranges are spelled out, so the answer does not change with the locale, as isalpha's could.
bool IsAsciiLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Takes a code of the OEM set, not the ANSI one, so text has to pass through AnsiToOem first.
// Codes from 169 up are refused.
bool IsOemNameCode(unsigned char c) {
    return c >= 128 && c <= 168;
}

}  // namespace

// Blanks come off the end before the cut, so padding does not use up the permitted length. Longer
// names are cut silently; two that differ only after MAX_NAME_LENGTH characters become the same
// name.
std::string StoredName(std::string_view name) {
    while (!name.empty() && name.back() == ' ') {
        name.remove_suffix(1);
    }
    return std::string(name.substr(0, MAX_NAME_LENGTH));
}

// Gives the name's length when it is good and 0 when it is not, so callers can use it as a truth
// value. A null window makes the check silent.
int ValidateName(HWND window, std::string_view name, bool strict) {
    const std::string ansi(name);
    std::string oem(ansi.size(), '\0');
    AnsiToOem(ansi.c_str(), oem.data());
    auto fail = [&] {
        if (window) {
            ShowMessage(window, MSG_BAD_NAME);
        }
        return 0;
    };
    // AnsiToOem stops at the first zero byte and leaves the rest of the buffer zero. A length
    // shorter than the buffer therefore means a zero inside the name.
    if (oem.empty() || std::strlen(oem.c_str()) != oem.size()) {
        return fail();
    }
    const auto first = static_cast<unsigned char>(oem[0]);
    if (!IsAsciiLetter(first) && !IsOemNameCode(first)) {
        return fail();
    }
    for (const char ch : oem) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain =
            IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_' || IsOemNameCode(c);
        // Record names are checked with strict off and may hold blanks and dots after the first
        // character; table and formula names may not.
        const bool loose = !strict && (c == ' ' || c == '.');
        if (!plain && !loose) {
            return fail();
        }
    }
    return int(oem.size());
}

KceTable* NewTable(KceDocument* document, std::string_view nameIn) {
    if (!document) {
        return nullptr;
    }
    const HWND canvas = document->GetCanvasWindow();
    const std::string name = StoredName(nameIn);
    if (!ValidateName(canvas, name, true)) {
        return nullptr;
    }
    if (FindNameOwner(document, name)) {
        ShowMessage(canvas, MSG_BAD_NAME);
        return nullptr;
    }
    KceTable* table = AllocateTable();
    if (!table) {
        ShowMessage(canvas, MSG_NO_MEMORY, CONTEXT_ALLOCATE);
        return nullptr;
    }
    KceCopyName(table->name, name.c_str());
    table->flag = ' ';
    // The display record is made before the table enters the document, so a failure here only has
    // to release an unlinked table.
    table->displayRecord = NewDisplayRecord();
    if (!table->displayRecord) {
        ReleaseTable(table);
        return nullptr;
    }
    document->AddTable(table, 1);
    return table;
}

// The head is taken by reference because removing the first table must move it. The table itself
// is neither freed nor changed, and one that is not in the list leaves the list as it was.
void UnlinkTable(KceTable*& firstTable, KceTable* table) {
    if (!table) {
        return;
    }
    if (firstTable == table) {
        firstTable = table->next;
        return;
    }
    for (KceTable* t = firstTable; t; t = t->next) {
        if (t->next == table) {
            t->next = table->next;
            return;
        }
    }
}

KceTable* FindTableByName(const KceDocument* document, std::string_view name) {
    if (!document || name.empty()) {
        return nullptr;
    }
    const std::string sought(name);
    for (KceTable* t = document->GetFirstTable(); t; t = t->next) {
        if (KceNamesEqual(t->name, sought.c_str())) {
            return t;
        }
    }
    return nullptr;
}

DrawingObject* FindFormulaSymbol(KceDocument* document, std::string_view name) {
    if (!document || !ValidateName(HWND{}, StoredName(name), true)) {
        return nullptr;
    }
    const std::string sought = StoredName(name);
    const KcgList_KcgObjectP& formulas = *document->GetFormulaList();
    for (KcgListCursor_KcgObjectP c(formulas); c.IsValid(); c = c.GetNext()) {
        auto* symbol = static_cast<DrawingObject*>(formulas.GetElement(c));
        // The kind is tested before the formula area is read, since the list may hold other
        // objects.
        if (!symbol || symbol->kind != KIND_FORMULA_SYMBOL || !symbol->area.formula.formula) {
            continue;
        }
        // A formula record starts with its 21-byte name.
        LockedBlock record(symbol->area.formula.formula);
        if (!record) {
            continue;
        }
        const std::string_view stored = record.view().substr(0, MAX_NAME_LENGTH);
        if (KceNamesEqual(std::string(stored).c_str(), sought.c_str())) {
            return symbol;
        }
    }
    return nullptr;
}

NameOwner FindNameOwner(KceDocument* document, std::string_view name) {
    NameOwner owner;
    owner.table = FindTableByName(document, name);
    // Formulas are searched only when no table has the name, so at most one of the two owners is
    // set.
    if (!owner.table) {
        owner.formula = FindFormulaSymbol(document, name);
    }
    return owner;
}

bool TableHasRecords(const KceTable* table) {
    // A table without attributes has record length 0 and counts as having no records, even when
    // its list is not empty.
    return table && table->firstRecord && table->recordLength != 0;
}
