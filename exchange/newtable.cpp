/*
 * Makes the table that an import creates. BuildTableFromImport reads the source once to learn each
 * chosen column's type, width and decimals, hands the columns to MakeImportTable, which asks the
 * name and adds the attributes, and then reports which column goes with which attribute. Only the
 * definition is made here; the rows are left to the caller's link run.
 */
#include "exchange/newtable.h"

#include <algorithm>
#include <map>

#include "app/adapter.h"
#include "app/dialogs.h"
#include "app/messages.h"
#include "app/shell.h"
#include "app/view.h"
#include "data/attributes.h"
#include "data/fieldformat.h"
#include "data/tablebuild.h"
#include "data/tables.h"
#include "exchange/importrun.h"
#include "exchange/imports.h"

std::string UniqueAttrName(const KceTable& table) {
    // Counts from 1 at each call, so with "attr1" and "attr2" taken the result is "attr3". Nothing
    // reserves the name: it has to be added before the next call.
    for (int n = 1;; ++n) {
        const std::string name = "attr" + std::to_string(n);
        if (!FindAttributeByName(name, &table)) {
            return name;
        }
    }
}

int MakeImportTable(HWND owner, std::span<NewColumn> columns, KceTable*& table) {
    App->scratchName[0] = '\0';
    RunModalDialog(owner, App->instance, KRV_TABLENAME_DLGPROC, "BLDTABLE");
    // An empty name after the dialog means that none was given; the document has not been changed
    // by then and `table` is untouched.
    if (!App->scratchName[0]) {
        return 3;
    }
    KceDocument* document = GetCurrentDocument();
    document->BeginChange();
    table = NewTable(document, App->tableName);
    if (!table) {
        document->EndChange();
        return 4;
    }
    App->currentTable = table;
    document->TableAdded(table);
    // Taken before the symbol is made and the selection cleared, since the old area has to be
    // redrawn afterwards.
    const RECT rect = GetSelectionRect();
    CreateTableSymbol(table);
    ClearSelection();
    if (Wnd && Wnd->canvasWindow) {
        InvalidateLogicalRect(Wnd->canvasWindow, rect);
    }
    int result = 0;
    for (NewColumn& column : columns) {
        // "Unit price " becomes "Unit_price": cut to length, blanks turned to '_', then those at
        // the end taken off.
        std::string name = column.name.substr(0, MAX_NAME_LENGTH);
        std::replace(name.begin(), name.end(), ' ', '_');
        while (!name.empty() && name.back() == '_') {
            name.pop_back();
        }
        if (name.empty() || !ValidateName(HWND{}, name, true) || FindAttributeByName(name, table)) {
            name = UniqueAttrName(*table);
        }
        // Written back so that BuildTableFromImport can find the attribute by its final name.
        column.name = name;
        std::string defaultText;
        if (column.type == 'L') {
            defaultText = "F";
        }
        TableAttribute* attribute = AddAttribute(owner, table, name, column.type, ' ', defaultText,
                                                 std::clamp(column.width, 1, 255), column.decimals);
        if (!attribute) {
            result = 5;
            break;
        }
        document->PropertyAdded(table, attribute);
    }
    document->EndChange();
    return result;
}

namespace {

// What the scan learns of a chosen column.
struct ColumnFacts {
    char type = 0;  // 0 no data yet, else C, N, D, L or T
    int width = 0;
    int decimals = 0;
    std::string name;  // its cell in the names row
};

// The first cell fixes the type; later ones can only widen the column or turn it to text. A text
// cell makes it C, and so does a number in a column that is not N. A D, T or L cell in a column
// that already has a type changes nothing. An N column with length 3 and 3 decimals gets width 5.
void Learn(ColumnFacts& facts, char type, const std::string& text) {
    if (facts.type == 0) {
        facts.type = type;
        facts.width = type == 'D' ? 10 : type == 'T' ? 8 : type == 'L' ? 1 : 0;
        facts.decimals = 0;
    }
    if (type == 'N' && facts.type == 'N') {
        int length = 0, decimals = 0;
        CountDigits(text, length, decimals);
        facts.width = std::max(facts.width, length);
        facts.decimals = std::max(facts.decimals, decimals);
        // The integer part and the decimals both keep their room.
        facts.width = std::max(facts.width, facts.decimals ? facts.decimals + 2 : 1);
        return;
    }
    if (type == 'C' || (type == 'N' && facts.type != 'N')) {
        facts.type = 'C';
        facts.decimals = 0;
        facts.width = std::max<int>(facts.width, static_cast<int>(text.size()));
    }
}

}  // namespace

int BuildTableFromImport(HWND owner, ImportSource& source, std::span<const int> columns,
                         const ImportRange& range, bool namesRow,
                         std::vector<CrossReference>& references) {
    references.clear();
    std::map<int, ColumnFacts> facts;
    // The map drops duplicates and puts the columns in ascending order, whatever order they were
    // chosen in; an index outside 0 to 255 is left out.
    for (int column : columns) {
        if (column >= 0 && column <= 255) {
            facts[column];
        }
    }
    StreamPtr stream = source.Open();
    if (!stream) {
        return 2;
    }
    CellReader reader(*stream, owner);
    StartCellReader(reader);
    reader.firstWantedRow = range.firstRow;
    SheetCell cell;
    const int format = source.Format();
    for (;;) {
        const int status = ReadSheetCell(format, reader, cell);
        if (status == CELL_END) {
            break;
        }
        // A read failure gives up before a table is made.
        if (status != CELL_READ) {
            return -1;
        }
        if (!IsValueCell(format, cell.type)) {
            continue;
        }
        if (cell.row > range.lastRow) {
            if (format == FORMAT_XLS) {
                break;  // the rows come in order
            }
            continue;
        }
        const auto entry = facts.find(cell.column);
        if (cell.row < range.firstRow || entry == facts.end()) {
            continue;
        }
        if (namesRow && cell.row == range.firstRow) {
            entry->second.name = cell.text.substr(0, MAX_NAME_LENGTH);
            continue;
        }
        Learn(entry->second, ImportCellType(format, cell.format, cell.type), cell.text);
    }
    // The source is closed before the name dialog opens.
    stream.reset();
    std::vector<NewColumn> made;
    std::vector<int> madeColumns;
    for (auto& [column, learnt] : facts) {
        if (learnt.type == 0) {
            // A chosen column without data is a short text column.
            learnt.type = 'C';
            learnt.width = 5;
        }
        NewColumn newColumn;
        newColumn.name = namesRow ? learnt.name : std::string(1, ColumnLetters(column)[0]);
        if (!namesRow) {
            newColumn.name = ColumnLetters(column);
            while (!newColumn.name.empty() && newColumn.name.back() == ' ') {
                newColumn.name.pop_back();
            }
        }
        newColumn.type = learnt.type;
        newColumn.width = std::clamp(learnt.width, 1, 255);
        // Decimals must leave at least one character of the width: width 255 allows 254.
        newColumn.decimals = std::min(learnt.decimals, newColumn.width - 1);
        made.push_back(std::move(newColumn));
        madeColumns.push_back(column);
    }
    KceTable* table = nullptr;
    const int result = MakeImportTable(owner, made, table);
    // After result 5 the table exists with some of its attributes, so each column is looked up and
    // only those found are paired.
    if (table) {
        for (std::size_t i = 0; i < made.size(); ++i) {
            if (FindAttributeByName(made[i].name, table)) {
                std::string letters = ColumnLetters(madeColumns[i]);
                while (!letters.empty() && letters.back() == ' ') {
                    letters.pop_back();
                }
                references.push_back({letters, made[i].name});
            }
        }
    }
    return result;
}
