// dBASE files into tables: the preview of the linking dialogs, Update Table and Create Objects,
// and Create Table.
#include <cstdio>
#include <cstring>

#include "app/adapter.h"
#include "app/dialogs.h"
#include "app/document.h"
#include "app/messages.h"
#include "app/shell.h"
#include "data/fieldformat.h"
#include "data/tablebuild.h"
#include "data/tables.h"
#include "exchange/importrun.h"
#include "exchange/imports.h"
#include "exchange/newtable.h"

namespace {

// The source's stream with its header read; null (message `message`) when it cannot be had.
StreamPtr OpenDbf(HWND owner, ImportSource& source, DbfHeader& header, int message) {
    StreamPtr stream = source.Open();
    if (!stream) {
        ShowMessage(owner, message);
        return nullptr;
    }
    // A header that does not read is reported as message 5; the caller's message is only for a
    // source that does not open. On success the stream stands at the first record.
    if (ReadDbfHeader(*stream, header) != 0) {
        ShowMessage(owner, 5);
        return nullptr;
    }
    return stream;
}

// Looks at the deletion flag, the first byte of each record; an empty record counts as not
// deleted.
bool Deleted(std::string_view record) {
    return !record.empty() && record.front() == '*';
}

// Formats a value with the source field's own length and decimals, since no table column is chosen
// yet. A number \"12.5\" in a field of length 8 with 2 decimals shows as 12.50 with three blanks
// before it.
std::string PreviewValue(std::string_view value, const DbfField& field) {
    std::string text(value);
    if (field.type == 'D') {
        FormatStoredDate(text, 8);
    } else if (field.type == 'N') {
        char out[300];
        std::snprintf(out, sizeof out, "%*.*f", field.length, field.decimals, ReadNumber(text));
        text = out;
    }
    return text;
}

// Exact match, case included; the first field of that name wins. The pointer leads into
// preview.fields, so the preview must stay alive and unchanged while it is used.
const DbfField* FindField(const DbfPreview& preview, std::string_view name) {
    for (const DbfField& field : preview.fields) {
        if (field.name == name) {
            return &field;
        }
    }
    return nullptr;
}

// A source field and where its values go.
struct DbfColumn {
    // Points into the preview's field list and is not owned.
    const DbfField* field;
    ImportTarget target;
};

// Whether a number text already has the form of the field: blanks, an optional '-', digits and,
// with decimals, a point followed by exactly that many digits, right-aligned in the width.
bool InFieldForm(std::string_view text, int width, int decimals) {
    // Refusing a trailing blank also refuses an all-blank text, so the search below always finds a
    // character.
    if (static_cast<int>(text.size()) != width || text.empty() || text.back() == ' ') {
        return false;
    }
    std::size_t i = text.find_first_not_of(' ');
    if (text[i] == '-') {
        ++i;
    }
    // Where the decimal point must stand: width 8 with 2 decimals gives 8 - 2 - 1 = 5, which fits
    // \"   12.50\". Without decimals it lies past the end, so the digit loop skips nothing.
    const std::size_t point =
        decimals ? text.size() - static_cast<std::size_t>(decimals) - 1 : text.size();
    // At least one digit must come before the point, so \".50\" is not in the field's form and
    // goes through the full conversion.
    if (i >= point || (decimals && text[point] != '.')) {
        return false;
    }
    for (std::size_t j = i; j < text.size(); ++j) {
        if (j != point && (text[j] < '0' || text[j] > '9')) {
            return false;
        }
    }
    return true;
}

// The source field's text in the form of the target column, used for key and values alike.
std::string Converted(std::string_view record, const DbfColumn& column) {
    return DbfValueText(DbfFieldText(record, *column.field), *column.field, column.target.type,
                        column.target.width, column.target.decimals);
}

// The first column is the key and the rest are the values to store. The whole table is walked, so
// every record whose key matches is updated, and the result counts table records, not file rows.
int UpdateMatching(KceTable& table, std::string_view record,
                   const std::vector<DbfColumn>& columns) {
    const DbfColumn& keyColumn = columns.front();
    std::string key = Converted(record, keyColumn);
    int updated = 0;
    for (KceObject* candidate = table.firstRecord; candidate; candidate = candidate->next) {
        // A key held in the field text needs a buffer to compare with; a pseudo key such as the
        // object's name does not.
        if (!keyColumn.target.Pseudo() && !candidate->fieldBuffer) {
            continue;
        }
        // Pseudo attributes other than the object name are compared as numbers.
        const char valueType =
            keyColumn.target.Pseudo() && keyColumn.target.offset != FIELD_OBJECT_NAME
                ? 'N'
                : keyColumn.target.type;
        if (MatchFieldValue(key, keyColumn.field->type, RecordKeyText(*candidate, keyColumn.target),
                            valueType) != 0) {
            continue;
        }
        // Starts at 1 because the key column only selects records and is not written back.
        for (std::size_t i = 1; i < columns.size(); ++i) {
            StoreFieldValue(candidate, Converted(record, columns[i]), columns[i].target.offset,
                            columns[i].target.width);
        }
        ++updated;
    }
    return updated;
}

// Builds one new record from a file row. It starts from the table's default values, so attributes
// without a column keep their defaults.
bool AddFromRow(KceTable& table, std::string_view record, const std::vector<DbfColumn>& columns,
                RecordBatch& batch) {
    HGLOBAL defaults = NewRecordBuffer(&table);
    std::string fields;
    if (table.recordLength > 0) {
        // A missing buffer is a failure only when the table has field text; with a record length
        // of 0 none is needed.
        if (!defaults) {
            return false;
        }
        const char* text = static_cast<const char*>(GlobalLock(defaults));
        fields.assign(text, strnlen(text, table.recordLength));
        GlobalUnlock(defaults);
        GlobalFree(defaults);
    }
    // Defaults may end early at a zero byte; filling up to the full record length makes every
    // target offset valid for the replacements below.
    fields = FitLeft(fields, table.recordLength);
    std::string name;
    for (const DbfColumn& column : columns) {
        const std::string text = Converted(record, column);
        if (column.target.offset == FIELD_OBJECT_NAME) {
            name = text.substr(0, MAX_NAME_LENGTH);
        } else if (!column.target.Pseudo()) {
            // The new text is fitted to exactly the width it replaces, so the offsets of the other
            // fields stay true. Pseudo targets other than the name are passed over for new
            // records.
            fields.replace(static_cast<std::size_t>(column.target.offset),
                           static_cast<std::size_t>(column.target.width),
                           FitLeft(text, column.target.width));
        }
    }
    while (!name.empty() && name.back() == ' ') {
        name.pop_back();
    }
    // The record goes onto the batch's list; DbfLinkRun hands that list to the table at the end of
    // the run.
    return CreateRecordFromValues(fields, name, {}, &table, batch.List()) == 0;
}

}  // namespace

// The shortcut applies only between numeric fields of equal width and decimals; any other pairing
// goes through FormatFieldValue.
std::string DbfValueText(std::string_view field, const DbfField& source, char type, int width,
                         int decimals) {
    if (source.type == 'N' && type == 'N' && source.length == width &&
        source.decimals == decimals && InFieldForm(field, width, decimals)) {
        return std::string(field);  // already the field's text: reprinting would give it again
    }
    std::string text(field);
    FormatFieldValue(text, source.length, source.type, width, type, source.decimals, decimals);
    return text;
}

// Fills fields and lines in step: line i describes field i. Values come from the first record,
// even one marked deleted; with no records the header alone is enough and the values are formatted
// from empty text.
bool DbfFillPreview(HWND owner, ImportSource& source, DbfPreview& preview) {
    preview = {};
    StreamPtr stream = OpenDbf(owner, source, preview.header, 5);
    if (!stream) {
        return false;
    }
    std::string first;
    if (preview.header.recordCount > 0 && ReadDbfRecord(*stream, preview.header, first) != 0) {
        ShowMessage(owner, 5);
        return false;
    }
    for (const DbfField& field : preview.header.fields) {
        // Memo fields are left out here, so FindField cannot offer them later. The others keep the
        // offsets worked out from the complete header.
        if (field.type == 'M') {
            continue;
        }
        preview.fields.push_back(field);
        preview.lines.push_back(FitLeft(field.name, 10) + " |" +
                                PreviewValue(DbfFieldText(first, field), field));
    }
    if (preview.fields.empty()) {
        ShowMessage(owner, 5);
        return false;
    }
    return true;
}

// Returns the number of records updated or created, or -1. The references are resolved before the
// file is opened, so an unknown name stops the run before anything is changed. With
// LINK_UPDATE_TABLE the first reference is the key.
long DbfLinkRun(HWND owner, ImportSource& source, KceTable* table, int choice,
                std::span<const CrossReference> references, const DbfPreview& preview) {
    if (!table || references.empty()) {
        return -1;
    }
    std::vector<DbfColumn> columns;
    for (const CrossReference& reference : references) {
        DbfColumn column{FindField(preview, reference.source), {}};
        if (!column.field || !ResolveImportTarget(*table, reference.attribute, column.target)) {
            ShowMessage(owner, 7);
            return -1;
        }
        columns.push_back(column);
    }
    DbfHeader header;
    StreamPtr stream = OpenDbf(owner, source, header, 20);
    if (!stream) {
        return -1;
    }
    RecordBatch batch;
    if (!batch) {
        ShowMessage(owner, 2);
        return -1;
    }
    KceDocument* document = GetCurrentDocument();
    long total = 0;
    std::string record;
    bool failed = false;
    document->BeginChange();
    // The header's count decides how many records are read, so the end byte is not looked at and a
    // file that stops early is a read error.
    for (DWORD i = 0; i < header.recordCount && !failed; ++i) {
        if (ReadDbfRecord(*stream, header, record) != 0) {
            ShowMessage(owner, 5);
            failed = true;
        } else if (Deleted(record)) {
            continue;
        } else if (choice == LINK_UPDATE_TABLE) {
            total += UpdateMatching(*table, record, columns);
        } else if (AddFromRow(*table, record, columns, batch)) {
            ++total;
        } else {
            failed = true;
        }
    }
    // Failures inside the loop set `failed` instead of returning, so that this call always pairs
    // with BeginChange.
    document->EndChange();
    if (choice == LINK_UPDATE_TABLE) {
        if (!failed) {
            SetModified();
            ShowUpdateCount(owner, total);
        }
        return failed ? -1 : total;
    }
    if (failed) {
        return -1;
    }
    // Reached only when the whole file was read and each live row gave a record.
    batch.HandOver(table);
    return total;
}

// Returns 0 when done, the result of MakeImportTable if that fails, -1 after a message shown by
// this code, and 1 without one when the batch or a record cannot be made.
int DbfBuildTable(HWND owner, ImportSource& source, std::span<const std::string> fields,
                  const DbfPreview& preview) {
    std::vector<NewColumn> columns;
    std::vector<const DbfField*> chosen;
    for (const std::string& name : fields) {
        const DbfField* field = FindField(preview, name);
        if (!field) {
            continue;
        }
        // `chosen` and `columns` grow together and share an index, which the record loop relies
        // on; a name not in the preview is added to neither.
        chosen.push_back(field);
        NewColumn column;
        column.name = field->name;
        column.type = field->type;
        // A date takes 8 characters in the file but 10 in the table, and a logical value takes 1;
        // the other types keep the file's length.
        column.width = field->type == 'D' ? 10 : field->type == 'L' ? 1 : field->length;
        column.decimals = field->type == 'N' ? field->decimals : 0;
        columns.push_back(std::move(column));
    }
    KceTable* table = nullptr;
    if (const int result = MakeImportTable(owner, columns, table); result != 0) {
        return result;
    }
    DbfHeader header;
    StreamPtr stream = OpenDbf(owner, source, header, 5);
    if (!stream) {
        return -1;
    }
    RecordBatch batch;
    if (!batch) {
        return 1;
    }
    std::string record;
    for (DWORD i = 0; i < header.recordCount; ++i) {
        if (ReadDbfRecord(*stream, header, record) != 0) {
            ShowMessage(owner, 5);
            return -1;
        }
        if (Deleted(record)) {
            continue;
        }
        std::string values;
        // The values are joined without separators in column order, so each must fill its column's
        // width for the next to start at the right offset.
        for (std::size_t c = 0; c < chosen.size(); ++c) {
            values += DbfValueText(DbfFieldText(record, *chosen[c]), *chosen[c], columns[c].type,
                                   columns[c].width, columns[c].decimals);
        }
        std::string name;
        if (CreateRecordFromValues(values, name, {}, table, batch.List()) != 0) {
            return 1;
        }
    }
    batch.HandOver(table);
    return 0;
}
