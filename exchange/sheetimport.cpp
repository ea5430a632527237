// Spreadsheet cells into tables: the preview of the range's first row, and Update Table and
// Create Objects from its rows.
#include <cstring>
#include <map>

#include "app/adapter.h"
#include "app/document.h"
#include "app/messages.h"
#include "app/shell.h"
#include "data/blocks.h"
#include "data/fieldformat.h"
#include "data/tables.h"
#include "exchange/importrun.h"
#include "exchange/imports.h"

namespace {

// Reads every value cell of the range, row by row (a worksheet may hold its cells in any order).
// False when the source could not be read (reported).
bool ReadRange(HWND owner, ImportSource& source, const ImportRange& range, long firstRow,
               std::map<long, std::vector<SheetCell>>& rows) {
    // The source is opened afresh for each call and the stream closes when the function returns,
    // so nothing read here may point into it later.
    StreamPtr stream = source.Open();
    if (!stream) {
        ShowMessage(owner, 5);
        return false;
    }
    CellReader reader(*stream, owner);
    StartCellReader(reader);
    reader.firstWantedRow = firstRow;
    const int format = source.Format();
    SheetCell cell;
    for (;;) {
        const int status = ReadSheetCell(format, reader, cell);
        if (status == CELL_END) {
            return true;
        }
        // Any status other than a read cell or the end gives up the whole range. The caller must
        // then ignore `rows`, which may already hold the cells read before the failure.
        if (status != CELL_READ) {
            return false;
        }
        if (!IsValueCell(format, cell.type) || cell.row < firstRow ||
            cell.column < range.firstColumn || cell.column > range.lastColumn) {
            continue;
        }
        if (cell.row > range.lastRow) {
            if (format == FORMAT_XLS) {
                return true;  // its rows come in order
            }
            continue;
        }
        // The map sorts the rows by number whatever order they were read in. A row without a value
        // cell gets no entry: with cells in rows 2 and 5 only, the caller sees just those two.
        // Cells within a row keep their reading order.
        rows[cell.row].push_back(cell);
    }
}

// The kind StoreImportedValue takes for a cell.
int StoreKind(int format, int type) {
    // Only WK1 types need translating; the other formats' types pass through as they are. A WK1
    // type not listed below is stored the way type 15 is.
    if (format != FORMAT_WK1) {
        return type;
    }
    switch (type) {
        case 16:
            return 6;
        case 15:
            return 4;
        case 14:
            return 3;
        default:
            return 4;
    }
}

// One cross reference resolved: a column of the sheet and the place in the record its cells go to.
// The order follows the references, and for Update Table the first entry is the key.
struct SheetColumn {
    int column;
    ImportTarget target;
};

// One sheet row ready for the table. `fields` is the text of the record buffer, addressed by the
// targets' offsets, while name, height and width are held apart because their offsets are markers
// rather than positions in that text.
struct RowValues {
    std::string fields;
    std::string name, height, width;
};

// Writes one sheet row into every record whose key equals the row's and returns how many it wrote.
// All records are scanned, since several may share a key. `map` must not be empty; SheetLinkRun
// ensures that by refusing an empty list of references.
long UpdateMatchingRows(KceTable& table, const RowValues& row,
                        const std::vector<SheetColumn>& map) {
    const ImportTarget& key = map.front().target;
    std::string keyText;
    switch (key.offset) {
        case FIELD_OBJECT_NAME:
            keyText = row.name;
            break;
        case FIELD_OBJECT_HEIGHT:
            keyText = row.height;
            break;
        case FIELD_OBJECT_WIDTH:
            keyText = row.width;
            break;
        default:
            // `row.fields` must reach at least to `key.offset`, or substr throws. When the row has
            // no cell for the key column, this is the attribute's default text.
            keyText = row.fields.substr(static_cast<std::size_t>(key.offset),
                                        static_cast<std::size_t>(key.width));
            break;
    }
    // Blanks at either end are dropped on both sides of the comparison, so a field padded to its
    // width, "BOLT      ", equals the cell text "BOLT". A text of blanks alone becomes empty.
    auto trimmed = [](std::string text) {
        while (!text.empty() && text.back() == ' ') {
            text.pop_back();
        }
        while (!text.empty() && text.front() == ' ') {
            text.erase(0, 1);
        }
        return text;
    };
    keyText = trimmed(keyText);
    long updated = 0;
    for (KceObject* record = table.firstRecord; record; record = record->next) {
        if (!key.Pseudo() && !record->fieldBuffer) {
            continue;
        }
        const std::string value = trimmed(RecordKeyText(*record, key));
        const bool numeric = key.offset == FIELD_OBJECT_HEIGHT || key.offset == FIELD_OBJECT_WIDTH;
        // Height and width are compared as numbers, so the two texts need not be written alike.
        // Other keys go by KceNamesEqual, with the extra test making two empty texts a match
        // whatever it says of them.
        if (numeric ? ReadNumber(value) != ReadNumber(keyText)
                    : !KceNamesEqual(value.c_str(), keyText.c_str()) &&
                          !(value.empty() && keyText.empty())) {
            continue;
        }
        // Starts at 1 because entry 0 is the key, which already matches. A mapped column without a
        // cell in this row still writes, and what it writes is the default text.
        for (std::size_t i = 1; i < map.size(); ++i) {
            const ImportTarget& target = map[i].target;
            if (!target.Pseudo()) {
                StoreFieldValue(record,
                                row.fields.substr(static_cast<std::size_t>(target.offset),
                                                  static_cast<std::size_t>(target.width)),
                                target.offset, target.width);
            }
        }
        // The loop above passes over pseudo targets, so the name is stored here. An empty name
        // leaves the record's own name in place.
        if (!row.name.empty() && key.offset != FIELD_OBJECT_NAME) {
            StoreFieldValue(record, row.name, FIELD_OBJECT_NAME, PSEUDO_COLUMN_WIDTH);
        }
        ++updated;
    }
    return updated;
}

}  // namespace

bool SheetFillPreview(HWND owner, ImportSource& source, const ImportRange& range,
                      std::vector<std::string>& lines) {
    lines.clear();
    ImportRange first = range;
    // Narrowing the range to one row lets ReadRange do the work; for XLS it also stops at the
    // first value cell below that row.
    first.lastRow = range.firstRow;
    std::map<long, std::vector<SheetCell>> rows;
    if (!ReadRange(owner, source, first, range.firstRow, rows)) {
        return false;
    }
    std::map<int, std::string> cells;
    for (const SheetCell& cell : rows[range.firstRow]) {
        // Sorts the cells by column for the list. If a column occurs twice, emplace keeps the
        // first cell read, and a row without cells gives an empty list and still succeeds.
        cells.emplace(cell.column, cell.text);
    }
    for (const auto& [column, text] : cells) {
        lines.push_back(ColumnLetters(column) + " :" + text);
    }
    return true;
}

// Returns the number of records updated or created, or -1 when nothing could be run or creating
// failed. Any `choice` other than LINK_UPDATE_TABLE creates records.
long SheetLinkRun(HWND owner, ImportSource& source, KceTable* table, int choice,
                  std::span<const CrossReference> references, const ImportRange& range,
                  bool namesRow) {
    if (!table || references.empty()) {
        return -1;
    }
    std::vector<SheetColumn> map;
    for (const CrossReference& reference : references) {
        SheetColumn column{ColumnIndex(FitLeft(reference.source, 2)), {}};
        // All references are resolved before the sheet is opened, so one unknown attribute ends
        // the run with the document untouched.
        if (!ResolveImportTarget(*table, reference.attribute, column.target)) {
            ShowMessage(owner, 7);
            return -1;
        }
        map.push_back(column);
    }
    // With a names row, a range of rows 1 to 5 has its data in 2 to 5. A range holding only the
    // names row leaves nothing to do and gives 0.
    const long firstData = range.firstRow + (namesRow ? 1 : 0);
    std::map<long, std::vector<SheetCell>> rows;
    if (!ReadRange(owner, source, range, firstData, rows)) {
        return -1;
    }
    if (firstData <= range.lastRow) {
        rows[firstData];  // the first data row is taken even when it holds no cell
    }
    // Each row starts from the table's defaults: a value the row lacks stays a valid field.
    HGLOBAL defaults = NewRecordBuffer(table);
    std::string defaultFields;
    if (defaults) {
        LockedBlock text(defaults);
        defaultFields = FitLeft(text ? text.view() : std::string_view{}, table->recordLength);
    }
    // The same block serves as the buffer for every row, which is why its default text was copied
    // out first.
    HGLOBAL rowBuffer = defaults;
    RecordBatch batch;
    // A table whose records have no fields may go on without a buffer; the null tests in the loop
    // below allow for that.
    if ((table->recordLength > 0 && !rowBuffer) || !batch) {
        FreeBlock(rowBuffer);
        return -1;
    }
    std::vector<ColumnMapEntry> entries;
    for (const SheetColumn& column : map) {
        if (!column.target.Pseudo()) {
            entries.push_back({static_cast<WORD>(column.target.offset),
                               static_cast<WORD>(column.target.width),
                               static_cast<WORD>(column.column)});
        }
    }
    const int format = source.Format();
    KceDocument* document = GetCurrentDocument();
    // Must be paired with EndChange, so a failure inside the loop breaks out instead of returning;
    // the buffer is freed on the same path.
    document->BeginChange();
    long total = 0;
    bool failed = false;
    for (const auto& [number, cells] : rows) {
        if (rowBuffer) {
            LockedBlock text(rowBuffer);
            if (text) {
                // Without this, a cell missing from this row would take the value of the row
                // before.
                std::memcpy(text.text(), defaultFields.data(), defaultFields.size());
            }
        }
        RowValues row;
        for (const SheetCell& cell : cells) {
            // The whole map is searched for each cell, because one sheet column may feed several
            // attributes.
            for (const SheetColumn& column : map) {
                if (column.column != cell.column) {
                    continue;
                }
                switch (column.target.offset) {
                    case FIELD_OBJECT_NAME:
                        row.name = cell.text.substr(0, MAX_NAME_LENGTH);
                        break;
                    case FIELD_OBJECT_HEIGHT:
                        row.height = cell.text;
                        break;
                    case FIELD_OBJECT_WIDTH:
                        row.width = cell.text;
                        break;
                    default:
                        StoreImportedValue(rowBuffer, *column.target.attribute, cell.text,
                                           StoreKind(format, cell.type),
                                           static_cast<WORD>(cell.integer), cell.value,
                                           column.target.offset);
                        break;
                }
            }
        }
        if (rowBuffer) {
            LockedBlock text(rowBuffer);
            row.fields = FitLeft(text ? text.view() : std::string_view{}, table->recordLength);
        }
        if (choice == LINK_UPDATE_TABLE) {
            // An update goes through all rows, and a record matched by two of them is counted
            // twice and keeps the later values. Creating stops at the first row that fails.
            total += UpdateMatchingRows(*table, row, map);
        } else if (CreateRecordFromValues(row.fields, row.name, entries, table, batch.List()) ==
                   0) {
            ++total;
        } else {
            failed = true;
            break;
        }
    }
    document->EndChange();
    FreeBlock(rowBuffer);
    if (choice == LINK_UPDATE_TABLE) {
        // The document is marked as modified even when no record matched.
        SetModified();
        ShowUpdateCount(owner, total);
        if (Wnd && Wnd->canvasWindow) {
            InvalidateRect(Wnd->canvasWindow, nullptr, TRUE);
        }
        return total;
    }
    if (failed) {
        return -1;
    }
    // Reached only when every row gave a record; a failed run returns before the batch is handed
    // to the table.
    batch.HandOver(table);
    return total;
}
