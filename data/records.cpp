// Field buffers and records.
#include <algorithm>
#include <charconv>
#include <cstring>

#include "app/text.h"
#include "data/blocks.h"
#include "data/fieldformat.h"
#include "data/internal.h"
#include "data/tables.h"

namespace {

// A copy of the bytes of a buffer up to its terminator (never past the block).
bool ReadBuffer(HGLOBAL buffer, std::string& bytes) {
    // The view is copied while the block is locked, so the caller may free or replace the buffer
    // afterwards.
    LockedBlock lock(buffer);
    if (!lock) {
        return false;
    }
    bytes.assign(lock.view());
    return true;
}

// Each field buffer is exactly the record length plus a terminator; shorter text is padded and
// longer text is cut.
HGLOBAL BlockOfFields(std::string_view fields, int recordLength) {
    const std::string fitted = FitLeft(fields, recordLength);
    return NewTextBlock(fitted, DWORD(recordLength) + 1);
}

// The piece of one attribute in a new record: its default, padded or cut to the width.
std::string DefaultPiece(const TableAttribute& attribute, bool blanksWithoutDefault) {
    if (attribute.type == 'L') {
        return FitLeft(attribute.defaultText.value ? "T" : "F", attribute.width);
    }
    const std::string text = DefaultValueText(attribute.type, attribute.defaultText);
    if (text.empty() && blanksWithoutDefault) {
        return std::string(attribute.width, ' ');
    }
    return attribute.type == 'N' ? FitRight(text, attribute.width) : FitLeft(text, attribute.width);
}

HGLOBAL DefaultsBuffer(const KceTable& table, bool blanksWithoutDefault) {
    std::string fields;
    fields.reserve(table.recordLength);
    // Pieces are joined in the order of the attribute list, so that order decides where each field
    // starts.
    for (TableAttribute* a = table.firstAttribute; a; a = a->next) {
        fields += DefaultPiece(*a, blanksWithoutDefault);
    }
    return BlockOfFields(fields, table.recordLength);
}

// The generated name of a record: the table's name cut so that the counter still fits in the
// 20 characters of a name.
std::string GeneratedName(const KceTable& table, LONG counter) {
    char digits[16];
    const char* end = std::to_chars(digits, digits + sizeof digits, static_cast<long>(counter)).ptr;
    const std::string_view number(digits, static_cast<std::size_t>(end - digits));
    // Counters of up to five digits leave 15 characters of the table's name. One of seven digits,
    // such as 1234567, leaves 20 - 7 = 13.
    const std::size_t room = std::min<std::size_t>(15, MAX_NAME_LENGTH - number.size());
    return std::string(std::string_view(table.name).substr(0, room)).append(number);
}

void AdvanceCounter(KceTable& table) {
    // Returns to 0 at the largest LONG, because adding one more would overflow.
    table.nameCounter = table.nameCounter == 0x7FFFFFFF ? 0 : table.nameCounter + 1;
}

}  // namespace

// Builds a new block from the text before the field, the new field and the text after it; the old
// buffer is not changed. With "AAABBBCC", offset 3, old width 3, text "X" and new width 5, the
// result is "AAA", "X" with four blanks, then "CC". Old width 0 inserts a field and new width 0
// removes one.
HGLOBAL ReplaceBufferField(HGLOBAL buffer, int newRecordLength, int fieldOffset, int oldWidth,
                           std::string_view text, int newWidth) {
    std::string old;
    if (!ReadBuffer(buffer, old) || fieldOffset < 0 || oldWidth < 0 || newWidth < 0) {
        return HGLOBAL{};
    }
    std::string fields(old.substr(0, std::size_t(fieldOffset)));
    // Pads a buffer that ends before the field, so the new text still lands at its offset.
    fields.resize(std::size_t(fieldOffset), ' ');
    fields += FitLeft(text, newWidth);
    // Nothing is appended when the field was the last one; substr with a start beyond the end
    // would throw.
    if (std::size_t(fieldOffset + oldWidth) < old.size()) {
        fields += old.substr(std::size_t(fieldOffset + oldWidth));
    }
    return BlockOfFields(fields, newRecordLength);
}

// The old buffer is freed only on success, so the caller must then keep the returned handle in its
// place. On null the old buffer is still valid and still the caller's.
HGLOBAL ReplaceFieldBytes(HGLOBAL buffer, int newRecordLength, int fieldOffset, int oldWidth,
                          std::string_view text, int newWidth) {
    HGLOBAL block =
        ReplaceBufferField(buffer, newRecordLength, fieldOffset, oldWidth, text, newWidth);
    if (block) {
        FreeBlock(buffer);
    }
    return block;
}

// The text is cleared first and stays empty on failure, so callers tell a failure from a blank
// field by the result: 0 is success.
int GetFieldText(const KceObject* record, int fieldOffset, int length, std::string& text) {
    text.clear();
    if (!record || fieldOffset < 0 || length < 0) {
        return 1;
    }
    LockedBlock lock(record->fieldBuffer);
    if (!lock) {
        return 1;
    }
    const std::string_view fields = lock.view();
    if (std::size_t(fieldOffset) + std::size_t(length) > fields.size()) {
        return 1;
    }
    text.assign(fields.substr(std::size_t(fieldOffset), std::size_t(length)));
    TrimRight(text);
    return 0;
}

int StoreFieldValue(KceObject* record, std::string_view text, int fieldOffset, int length) {
    if (!record) {
        return 1;
    }
    // This special offset stands for the record's name rather than a place in the buffer, so it is
    // handled before offsets are tested.
    if (fieldOffset == FIELD_OBJECT_NAME) {
        // The engine refuses a name another record of the table bears and tells of the new one.
        const std::string name = StoredName(text);
        return ValidateName(HWND{}, name, false) && record->SetName(name.c_str()) ? 0 : 1;
    }
    if (fieldOffset >= 0 && record->fieldBuffer && length > 0) {
        LockedBlock lock(record->fieldBuffer);
        const std::size_t fieldsEnd = lock ? lock.view().size() : 0;
        // The whole field must end before the terminator. Exactly length bytes are written,
        // padding included, so old characters do not remain and neighbouring fields do not move.
        if (std::size_t(fieldOffset) + std::size_t(length) <= fieldsEnd) {
            const std::string field = FitLeft(text, length);
            std::memcpy(lock.text() + fieldOffset, field.data(), field.size());
        }
    }
    // A record without a table or document has nobody to tell. The lock above has gone out of
    // scope by now.
    if (record->table && record->table->document) {
        record->table->document->ObjectValuesChanged(record->table, record);
    }
    return 0;
}

HGLOBAL NewRecordBuffer(const KceTable* table) {
    return table ? DefaultsBuffer(*table, true) : HGLOBAL{};
}

HGLOBAL BuildRecordBuffer(const KceTable* table, const std::string_view* fieldText) {
    if (!table) {
        return HGLOBAL{};
    }
    // Given text is taken as the complete field area, already laid out by offset; it is not split
    // by attribute.
    if (fieldText) {
        return BlockOfFields(*fieldText, table->recordLength);
    }
    return DefaultsBuffer(*table, false);
}

// Gives null on failure, with the half-made record released. With insert false the record knows
// its table but is not in the table's list, and the caller must keep track of it.
KceObject* CreateRecord(KceTable* table, const std::string_view* fieldText, char state,
                        std::string_view nameIn, DrawingObject* symbol, bool insert) {
    if (!table) {
        return nullptr;
    }
    KceObject* record = AllocateRecord();
    if (!record) {
        return nullptr;
    }
    // A table without attributes gives records with no field buffer, so a null buffer is not a
    // failure there.
    if (table->firstAttribute) {
        record->fieldBuffer = BuildRecordBuffer(table, fieldText);
        if (!record->fieldBuffer) {
            ReleaseRecord(record);
            return nullptr;
        }
    }
    std::string name = StoredName(nameIn);
    // Only a record with a symbol gets a unique name here. Other callers settle the name
    // beforehand, as CreateRecordFromValues does.
    if (symbol) {
        UniqueRecordName(table, name);
    }
    KceCopyName(record->name, name.c_str());
    record->table = table;
    record->state = state;
    record->symbol = symbol;
    // Links the symbol back to the record, which is how SymbolRecord finds it.
    if (symbol && symbol->kind == KIND_RECORD_SYMBOL) {
        symbol->area.record.record = record;
    }
    if (insert) {
        record->table = nullptr;  // AddObject enters it
        table->AddObject(record);
    }
    return record;
}

// Makes a record that goes into the given list, not into the table. The name is passed by
// reference and returns as the one really used. An empty map takes the text as the whole record;
// otherwise the mapped columns are laid over the defaults.
int CreateRecordFromValues(std::string_view text, std::string& name,
                           std::span<const ColumnMapEntry> map, KceTable* table,
                           KcgList_KcgObjectP* records) {
    if (!table || !records) {
        return 1;
    }
    UniqueRecordName(table, name);
    std::string fields;
    if (map.empty()) {
        fields = FitLeft(text, table->recordLength);
    } else {
        HGLOBAL defaults = NewRecordBuffer(table);
        const bool read = defaults && ReadBuffer(defaults, fields);
        FreeBlock(defaults);
        if (!read) {
            return 1;
        }
        // Brings the copy back to the full record length, so the bounds test below measures
        // against the whole record.
        fields = FitLeft(fields, table->recordLength);
        for (const ColumnMapEntry& entry : map) {
            const std::size_t end = std::size_t(entry.offset) + entry.length;
            if (end > fields.size() || end > text.size()) {
                continue;  // a column outside the record or the text is skipped
            }
            // The same offset serves the text and the record, so the text must be laid out like
            // the record.
            fields.replace(entry.offset, entry.length, text.substr(entry.offset, entry.length));
        }
    }
    const std::string_view view(fields);
    KceObject* record = CreateRecord(table, &view, RECORD_SHOWN, name, nullptr, false);
    if (!record) {
        return 1;
    }
    const DWORD listed = records->GetLength();
    records->Append(record);
    // Append's success is judged by the list's length. If it did not grow, nobody else holds the
    // record, so its buffer and then the record are released here.
    if (records->GetLength() == listed) {  // no memory for the list's entry
        if (record->fieldBuffer) {
            GlobalFree(record->fieldBuffer);
        }
        ReleaseRecord(record);
        return 1;
    }
    return 0;
}

// Keeps a valid, free name; an empty, invalid or taken one is replaced entirely by a generated
// name. For table "PART" with counter 3 and an empty name, "PART3" is tried; if that is taken,
// "PART4" follows and the counter is left at 5.
void UniqueRecordName(KceTable* table, std::string& name) {
    if (!table) {
        return;
    }
    name = StoredName(name);
    if (!name.empty() && !ValidateName(HWND{}, name, false)) {
        name.clear();
    }
    if (name.empty()) {
        name = GeneratedName(*table, table->nameCounter);
        AdvanceCounter(*table);
    }
    while (table->IsNameTaken(name.c_str())) {
        name = GeneratedName(*table, table->nameCounter);
        AdvanceCounter(*table);
    }
}

// The name is brought to its stored form first, so trailing blanks or excess length in typed text
// do not prevent a match.
KceObject* FindRecord(const KceTable* table, std::string_view name) {
    if (!table) {
        return nullptr;
    }
    return table->FindRecord(StoredName(name).c_str());
}

// Walks in a circle: after the last record comes the first, and a single record follows itself.
KceObject* NextRecord(const KceObject* record) {
    if (!record || !record->table) {
        return nullptr;
    }
    return record->next ? record->next : record->table->firstRecord;
}

// The list has only forward links, so it is walked from the start. The first record has no
// predecessor and gets the last one instead.
KceObject* PreviousRecord(const KceObject* record) {
    if (!record || !record->table) {
        return nullptr;
    }
    KceObject* previous = nullptr;
    KceObject* last = nullptr;
    for (KceObject* r = record->table->firstRecord; r; r = r->next) {
        if (r->next == record) {
            previous = r;
        }
        last = r;
    }
    return previous ? previous : last;
}

void RepairRecordNames(KceDocument* document) {
    if (!document) {
        return;
    }
    for (KceTable* t = document->GetCurrentTable(); t; t = t->next) {
        for (KceObject* r = t->firstRecord; r; r = r->next) {
            if (!ValidateName(HWND{}, r->name, false)) {
                std::string name;
                // The empty name makes UniqueRecordName generate one from the table's name and
                // counter.
                UniqueRecordName(t, name);
                KceCopyName(r->name, name.c_str());
                // The name was written straight into the record, so the table has to be told of
                // the change.
                t->RecordRenamed(r);
            }
        }
    }
}

// The record area is read only after the kind is checked.
KceObject* SymbolRecord(const DrawingObject* symbol) {
    if (!symbol || symbol->kind != KIND_RECORD_SYMBOL) {
        return nullptr;
    }
    return symbol->area.record.record;
}
