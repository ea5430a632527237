/*
 * Finds attributes by name, answers the record pseudo-columns, checks a changed attribute name and
 * converts field texts between types. Names given for lookup or checking pass through StoredName
 * before they are compared with the attributes' names, and the comparisons rest on KceNamesEqual.
 * Apart from the message shown for a name already in use, results go back through return values
 * and reference parameters, and no state is kept between calls.
 */
#include "data/attributes.h"

#include <cstdio>

#include "app/messages.h"
#include "data/fieldformat.h"
#include "data/internal.h"
#include "data/symbols.h"

namespace {

// A string_view need not end in a null, so both names are copied into strings before the C string
// comparison.
bool SameName(std::string_view a, std::string_view b) {
    return KceNamesEqual(std::string(a).c_str(), std::string(b).c_str());
}

TableAttribute* FindInTable(const KceTable& table, const std::string& name) {
    for (TableAttribute* a = table.firstAttribute; a; a = a->next) {
        if (KceNamesEqual(a->name, name.c_str())) {
            return a;
        }
    }
    return nullptr;
}

}  // namespace

TableAttribute* FindAttributeByName(std::string_view nameIn, const KceTable* table,
                                    const KceDocument* document) {
    const std::string name = StoredName(nameIn);
    if (name.empty()) {
        return nullptr;
    }
    if (table) {
        return FindInTable(*table, name);
    }
    // The document is searched just when no table is given; with neither, the loop does not run
    // and the result is null.
    for (KceTable* t = document ? document->GetFirstTable() : nullptr; t; t = t->next) {
        if (TableAttribute* a = FindInTable(*t, name)) {
            return a;
        }
    }
    return nullptr;
}

int GetRecordPseudoColumn(const KceObject* record, std::string_view column, char& type,
                          std::string& text) {
    if (!record || column.empty()) {
        return 1;
    }
    const bool height = SameName(column, PSEUDO_OBJECT_HEIGHT);
    const bool width = SameName(column, PSEUDO_OBJECT_WIDTH);
    if (SameName(column, PSEUDO_OBJECT_NAME)) {
        type = 'C';
        text = record->name;
        return 0;
    }
    // Set before the name is known to be a size column, so an unknown column also leaves the type
    // as 'N'.
    type = 'N';
    if (!height && !width) {
        return 1;
    }
    if (!record->symbol) {
        text.clear();  // no symbol, no size: never a number that could be taken for one
        return 0;
    }
    const double size = SymbolExtentInUnits(*record->symbol, width);
    char printed[64];
    // A size of 2.5 becomes "2.5000 ", with the trailing blank as part of the text.
    std::snprintf(printed, sizeof printed, "%.4f ", size);
    text = printed;
    return 0;
}

int CheckAttributeName(HWND owner, const KceTable* table, std::string_view newNameIn, int& width,
                       const TableAttribute* edited) {
    width = 0;
    if (!table) {
        return 0;
    }
    const std::string newName = StoredName(newNameIn);
    int result = 1;
    // The loop goes on past the edited attribute, since a later one may already bear the new name.
    // The edited attribute itself never counts as a duplicate, so keeping its name is accepted.
    for (TableAttribute* a = table->firstAttribute; a; a = a->next) {
        const bool same = KceNamesEqual(a->name, newName.c_str());
        if (a == edited) {
            if (same) {
                width = a->width;
            } else {
                result = 2;
            }
        } else if (same) {
            ShowMessage(owner, MSG_BAD_NAME);
            return 0;
        }
    }
    return result;
}

// Each known type leaves its value in text and the last line fits it to the new width. An unknown
// new type returns before that, with the text unchanged.
void FormatValueForType(std::string& text, char newType, int newWidth, int newDecimals,
                        char oldType) {
    switch (newType) {
        case 'D':
            if (oldType == 'D') {
                text = FormatDate(ValidateDateText(text), newWidth);
            } else {
                text = BLANK_LONG_DATE;
            }
            break;
        case 'L':
            if (oldType == 'N') {
                // Numbers above zero are true: "3" gives "T", while "0" and "-3" give "F".
                text = ReadNumber(text) > 0 ? "T" : "F";
            } else if (oldType == 'C') {
                text = IsTruthText(text) ? "T" : "F";
            } else if (oldType != 'L') {
                text = "F";
            }
            break;
        case 'N':
            // The text is both source and target; ReadNumber has finished before FormatNumber
            // starts to write.
            FormatNumber(ReadNumber(text), newWidth, newDecimals, text);
            break;
        case 'T':
            if (oldType == 'T') {
                NormalizeTimeText(text);
            } else {
                text = MIDNIGHT;
            }
            break;
        case 'C':
            break;
        default:
            return;
    }
    text = FitLeft(text, newWidth);
}
