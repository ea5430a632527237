// Attributes of a table: defaults, adding, modifying and deleting with every record's buffer.
#include "data/tables.h"

#include <cstring>

#include "app/messages.h"
#include "data/attributes.h"
#include "data/blocks.h"
#include "data/display.h"
#include "data/fieldformat.h"
#include "data/internal.h"
#include "exchange/ddeitems.h"

namespace {

// The field text of a default as every record of a new attribute receives it.
std::string DefaultFieldText(const TableAttribute& attribute) {
    // AddAttribute copies the result whole into the new field, so it must not be longer than the
    // attribute's width. Numbers are formatted again with the attribute's decimals; a logical
    // default arrives here as "T" or "F".
    const std::string text = DefaultValueText(attribute.type, attribute.defaultText);
    if (attribute.type == 'N') {
        std::string field;
        FormatNumber(ReadNumber(text), attribute.width, attribute.decimals, field);
        return field;
    }
    return FitLeft(text, attribute.width);
}

// The record length passed in is the one the table would have after the change, so the limit is
// tested before anything is altered.
bool WidthAllowed(HWND window, int width, int recordLength) {
    if (width < 1 || width > MAX_FIELD_WIDTH || recordLength > MAX_RECORD_LENGTH) {
        ShowMessage(window, MSG_BAD_ATTRIBUTE_LENGTH);
        return false;
    }
    return true;
}

// An N default must fit its field, or every record would receive a field of '*'.
bool DefaultFits(HWND window, char type, std::string_view text, int width, int decimals) {
    // A trial run: the formatted text is thrown away and only the success of FormatNumber counts.
    // Types other than N pass without a test.
    std::string field;
    if (type == 'N' && !FormatNumber(ReadNumber(text), width, decimals, field)) {
        ShowMessage(window, MSG_BAD_ATTRIBUTE_LENGTH);
        return false;
    }
    return true;
}

// Changes a to z only; every other character comes back as it was.
char UpperLetter(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

}  // namespace

// A snapshot in chain order. BufferSet::Commit pairs it with the new buffers by index, so buffers
// must be added in this same order, one per record.
std::vector<KceObject*> TableRecords(const KceTable& table) {
    std::vector<KceObject*> records;
    records.reserve(table.recordCount);
    for (KceObject* r = table.firstRecord; r; r = r->next) {
        records.push_back(r);
    }
    return records;
}

// Frees whatever was not committed. This is why the functions below can return in the middle of
// their loops without releasing the buffers built so far.
BufferSet::~BufferSet() {
    for (HGLOBAL block : blocks_) {
        FreeBlock(block);
    }
}

// Hands the new buffers to the records and frees the old ones. No step here can refuse, so callers
// finish everything that may fail beforehand, and also bring the table's layout up to date, since
// the engine is told of each record's new values from inside the loop.
void BufferSet::Commit(KceTable& table, const std::vector<KceObject*>& records) {
    KceDocument* document = table.document;
    if (document) {
        document->BeginChange();
    }
    for (std::size_t i = 0; i < records.size() && i < blocks_.size(); ++i) {
        FreeBlock(records[i]->fieldBuffer);
        records[i]->fieldBuffer = blocks_[i];
        if (document) {
            document->ObjectValuesChanged(&table, records[i]);
        }
    }
    // The records own the blocks now; without this the destructor would free them a second time.
    blocks_.clear();
    if (document) {
        document->EndChange();
    }
}

// Defaults ---------------------------------------------------------------------------------

HGLOBAL NormalizeFieldValue(std::string& text, char type, int width, int decimals, bool& failed) {
    // Fills in the default for empty text and returns it as a handle; the caller's text changes
    // too. A null handle alone is not a failure, because an empty C value has no block, so failure
    // is reported through the flag.
    failed = false;
    switch (type) {
        case 'N':
            if (text.empty()) {
                FormatNumber(0, width, decimals, text);
            }
            break;
        case 'D':
            if (text.empty()) {
                text = FitLeft(BLANK_DATE, width);
            }
            break;
        case 'T':
            if (text.empty()) {
                text = MIDNIGHT;
            }
            break;
        case 'L':
            // A logical default is stored in the handle itself as 0 or 1. It refers to no memory
            // and must never be locked or freed, which is why FreeDefaultValue and
            // DefaultValueText both ask for the type.
            return HGLOBAL(DWORD(IsTruthText(text) ? 1 : 0));
        default:
            break;
    }
    if (text.empty()) {
        return HGLOBAL{};
    }
    // One byte more than the width leaves room for the terminator; a negative width counts as 0.
    HGLOBAL block = NewTextBlock(text, DWORD(width > 0 ? width : 0) + 1);
    failed = !block;
    return block;
}

void FreeDefaultValue(char type, HGLOBAL defaultField) {
    // The type must be the one the default was made with, or a logical 1 would be freed as if it
    // were a block.
    if (type != 'L') {
        FreeBlock(defaultField);
    }
}

std::string DefaultValueText(char type, HGLOBAL defaultField) {
    if (type == 'L') {
        return defaultField.value ? "T" : "F";
    }
    if (!defaultField) {
        return {};
    }
    // The text is copied out while the block is locked, so the result does not depend on the lock.
    LockedBlock lock(defaultField);
    return std::string(lock.view());
}

// Attributes -------------------------------------------------------------------------------

TableAttribute* NewTableAttribute(std::string_view name, char type, char position,
                                  std::string_view defaultText, int width, int decimals) {
    TableAttribute* attribute = AllocateAttribute(type);
    if (!attribute) {
        // Allocation also fails for an unknown type, so the memory message is kept for the five
        // known ones.
        if (type == 'C' || type == 'N' || type == 'D' || type == 'L' || type == 'T') {
            ShowMessage(HWND{}, MSG_NO_MEMORY, CONTEXT_ALLOCATE);
        }
        return nullptr;
    }
    KceCopyName(attribute->name, StoredName(name).c_str());
    attribute->type = type;
    attribute->position = position;
    attribute->width = WORD(width);
    attribute->decimals = WORD(decimals);
    std::string text(defaultText);
    bool failed = false;
    attribute->defaultText = NormalizeFieldValue(text, type, width, decimals, failed);
    if (failed) {
        // No default exists yet, so only the attribute itself is released. On success the caller
        // gets an attribute that is not linked into any table.
        ReleaseAttribute(attribute);
        return nullptr;
    }
    return attribute;
}

// Frees an attribute that is in no chain: callers either never linked it or have unlinked it
// first. A null pointer is ignored.
void DisposeAttribute(TableAttribute* attribute) {
    if (attribute) {
        FreeDefaultValue(attribute->type, attribute->defaultText);
        attribute->defaultText = HGLOBAL{};
        ReleaseAttribute(attribute);
    }
}

TableAttribute* AddAttribute(HWND window, KceTable* table, std::string_view nameIn, char type,
                             char position, std::string_view defaultText, int width, int decimals) {
    if (!table) {
        return nullptr;
    }
    const std::string name = StoredName(nameIn);
    if (!ValidateName(window, name, true)) {
        return nullptr;
    }
    TableAttribute* last = nullptr;
    int offset = 0;
    // One pass does three jobs: it refuses a duplicate name, finds the last attribute to link
    // behind, and adds up the widths. Example: fields 10 and 5 wide put the new field at offset
    // 15.
    for (TableAttribute* a = table->firstAttribute; a; a = a->next) {
        if (KceNamesEqual(a->name, name.c_str())) {
            ShowMessage(window, MSG_BAD_NAME);
            return nullptr;
        }
        offset += a->width;
        last = a;
    }
    if (!WidthAllowed(window, width, table->recordLength + width) ||
        !DefaultFits(window, type, defaultText, width, decimals)) {
        return nullptr;
    }
    AttributeDisplayRecord display;
    // Loaded ahead of any change, so a display record that cannot be read leaves the table as it
    // was.
    if (!LoadDisplayRecord(table->displayRecord, display)) {
        return nullptr;
    }
    TableAttribute* attribute =
        NewTableAttribute(name, type, position, defaultText, width, decimals);
    if (!attribute) {
        return nullptr;
    }

    // Every record's new buffer first: the old fields, then the new field's default.
    const std::string field = DefaultFieldText(*attribute);
    const int oldLength = table->recordLength;
    // Example: an old length of 15 and a width of 8 give 23, so each block has 24 bytes: old
    // fields at 0 to 14, the new one at 15 to 22, and one byte beyond.
    const int newLength = oldLength + width;
    const std::vector<KceObject*> records = TableRecords(*table);
    BufferSet buffers;
    buffers.Reserve(records.size());
    for (KceObject* record : records) {
        HGLOBAL block = NewBlock(DWORD(newLength + 1));
        if (!block) {
            DisposeAttribute(attribute);
            return nullptr;
        }
        // Added to the set before it is locked, so a failed lock still gets the block freed.
        buffers.Add(block);
        LockedBlock target(block);
        if (!target) {
            DisposeAttribute(attribute);
            return nullptr;
        }
        // Blanks go in first, so a record with no buffer, or with one shorter than the record
        // length, ends up with blank fields rather than leftover bytes.
        std::memset(target.text(), ' ', std::size_t(oldLength));
        if (record->fieldBuffer && oldLength > 0) {
            LockedBlock source(record->fieldBuffer);
            if (!source) {
                DisposeAttribute(attribute);
                return nullptr;
            }
            const std::string_view old = source.view();
            std::memcpy(target.text(), old.data(), std::min<std::size_t>(old.size(), oldLength));
        }
        std::memcpy(target.text() + oldLength, field.data(), field.size());
    }

    // Everything exists: change the table.
    (last ? last->next : table->firstAttribute) = attribute;
    // A new attribute has no earlier display position, so a blank stands where ModifyAttribute
    // passes the old one.
    display.SetSlot(' ', position, offset, width);
    StoreDisplayRecord(table->displayRecord, display);
    table->recordLength = WORD(newLength);
    ++table->attributeCount;
    buffers.Commit(*table, records);
    return attribute;
}

TableAttribute* ModifyAttribute(HWND window, KceTable* table, std::string_view nameIn, char type,
                                char position, std::string& defaultText, int width, int decimals,
                                int index) {
    if (!table) {
        return nullptr;
    }
    int offset = 0;
    // The index counts from 0 along the chain, and the offset of the field comes back with the
    // attribute.
    TableAttribute* attribute = AttributeAt(table, index, offset);
    if (!attribute) {
        return nullptr;
    }
    const std::string name = StoredName(nameIn);
    type = UpperLetter(type);
    int unusedWidth = 0;
    // A result of 0 from CheckAttributeName is a refusal. The width it delivers is not needed
    // here.
    if (!ValidateName(window, name, true) ||
        CheckAttributeName(window, table, name, unusedWidth, attribute) == 0) {
        return nullptr;
    }
    if (type != 'C' && type != 'N' && type != 'D' && type != 'L' && type != 'T') {
        ShowMessage(window, MSG_BAD_ATTRIBUTE_FORMAT);
        return nullptr;
    }
    // The old width and type are kept because the attribute is overwritten further down, while the
    // conversion and the freeing of the old default still depend on them.
    const int oldWidth = attribute->width;
    const char oldType = attribute->type;
    // Example: a record of 40 whose field goes from 10 to 15 becomes 45.
    const int newLength = table->recordLength - oldWidth + width;
    if (!WidthAllowed(window, width, newLength) ||
        !DefaultFits(window, type, defaultText, width, decimals)) {
        return nullptr;
    }
    AttributeDisplayRecord display;
    if (!LoadDisplayRecord(table->displayRecord, display)) {
        return nullptr;
    }
    // Works on a copy, so the caller's text is replaced only when the whole change succeeds.
    std::string normalized = defaultText;
    bool failed = false;
    HGLOBAL newDefault = NormalizeFieldValue(normalized, type, width, decimals, failed);
    if (failed) {
        return nullptr;
    }

    // Every record's field converted into a new buffer first.
    const std::vector<KceObject*> records = TableRecords(*table);
    BufferSet buffers;
    buffers.Reserve(records.size());
    for (KceObject* record : records) {
        std::string text;
        if (record->fieldBuffer) {
            LockedBlock source(record->fieldBuffer);
            if (!source) {
                // The new default does not belong to the attribute yet, so each early return frees
                // it by its new type.
                FreeDefaultValue(type, newDefault);
                return nullptr;
            }
            const std::string_view old = source.view();
            // substr throws when it starts beyond the end, so a buffer too short to reach the
            // field yields empty text instead.
            if (std::size_t(offset) < old.size()) {
                text = std::string(old.substr(std::size_t(offset), std::size_t(oldWidth)));
            }
        }
        FormatValueForType(text, type, width, decimals, oldType);
        // A record without a buffer stays without one. Its null entry is still added, to keep the
        // set in step with the records, and the test below tells it apart from a failed
        // replacement.
        HGLOBAL block = record->fieldBuffer ? ReplaceBufferField(record->fieldBuffer, newLength,
                                                                 offset, oldWidth, text, width)
                                            : HGLOBAL{};
        if (record->fieldBuffer && !block) {
            FreeDefaultValue(type, newDefault);
            return nullptr;
        }
        buffers.Add(block);
    }

    // Everything exists: redefine the attribute.
    display.ShiftOffsets(offset, width - oldWidth, true);
    // Uses the old position to find the slot, so it must run before attribute->position is
    // overwritten. The shift above moves the fields behind this one: a width going from 10 to 15
    // moves them by 5.
    display.SetSlot(attribute->position, position, offset, width);
    StoreDisplayRecord(table->displayRecord, display);
    KceCopyName(attribute->name, name.c_str());
    attribute->type = type;
    attribute->position = position;
    table->recordLength = WORD(newLength);
    attribute->width = WORD(width);
    attribute->decimals = WORD(decimals);
    // Freed by the old type, since attribute->type already holds the new one.
    FreeDefaultValue(oldType, attribute->defaultText);
    attribute->defaultText = newDefault;
    buffers.Commit(*table, records);
    defaultText = normalized;
    return attribute;
}

// Takes the attribute out of the chain and the display record, but does not free it or touch any
// record's buffer. DeleteAttributeByName does both around this call.
void DeleteAttribute(TableAttribute* attribute, KceTable* table, int fieldOffset) {
    if (!attribute || !table) {
        return;
    }
    ShiftDisplayOffsets(table->displayRecord, fieldOffset, -int(attribute->width), true);
    // Walks by the address of each link, so removing the first attribute works like removing any
    // other.
    TableAttribute** link = &table->firstAttribute;
    while (*link && *link != attribute) {
        link = &(*link)->next;
    }
    if (!*link) {
        return;
    }
    *link = attribute->next;
    attribute->next = nullptr;
    --table->attributeCount;
    table->recordLength = WORD(table->recordLength - attribute->width);
}

int DeleteAttributeByName(KceTable* table, std::string_view nameIn) {
    if (!table) {
        return 1;
    }
    const std::string name = StoredName(nameIn.substr(0, MAX_NAME_LENGTH));
    TableAttribute* attribute = FindAttributeByName(name, table);
    if (!attribute) {
        return 1;
    }
    const FieldPlace place = FindAttribute(table, name);
    const int newLength = table->recordLength - place.width;
    // When no field would remain, each record gets a null handle in place of an empty buffer.
    const bool lastGoes = table->attributeCount <= 1 || newLength <= 0;

    const std::vector<KceObject*> records = TableRecords(*table);
    BufferSet buffers;
    buffers.Reserve(records.size());
    for (KceObject* record : records) {
        if (lastGoes) {
            buffers.Add(HGLOBAL{});
            continue;
        }
        if (!record->fieldBuffer) {
            // Nothing in the table has changed up to here, so returning 1 leaves it whole; the set
            // frees the buffers already built.
            return 1;
        }
        HGLOBAL block =
            ReplaceBufferField(record->fieldBuffer, newLength, place.offset, place.width, {}, 0);
        if (!block) {
            return 1;
        }
        buffers.Add(block);
    }

    // The records' DDE links let go of the attribute's cells while it is still in the chain.
    AdjustAttributeLinkItems(*table, attribute->name, 2);
    if (table->document) {
        // Sent while the attribute is still in the chain and the records still have their old
        // buffers.
        table->document->TableChanged(table);
    }
    DeleteAttribute(attribute, table, place.offset);
    // Comes after DeleteAttribute, so the shortened record length is in place when the engine
    // hears about the new values.
    buffers.Commit(*table, records);
    // The caller told the engine while the attribute was still linked; nothing holds it now.
    DisposeAttribute(attribute);
    return 0;
}

TableAttribute* AttributeAt(const KceTable* table, int index, int& fieldOffset) {
    // The offset is the sum of the widths before the attribute. Example: widths 10, 5 and 8 with
    // index 2 give 15. When the result is null for a bad index, the offset holds the width of all
    // fields and is of no use as a place.
    fieldOffset = 0;
    if (!table) {
        return nullptr;
    }
    int i = 0;
    for (TableAttribute* a = table->firstAttribute; a; a = a->next, ++i) {
        if (i == index) {
            return a;
        }
        fieldOffset += a->width;
    }
    return nullptr;
}

FieldPlace FindAttribute(const KceTable* table, std::string_view name) {
    FieldPlace place;
    if (!table || name.empty()) {
        // Callers such as SortTableRecords recognise an attribute that was not found by a width of
        // 0. WidthAllowed refuses widths below 1, so the two cases do not mix; the offset of a
        // failed search has no meaning.
        return place;
    }
    const std::string sought = StoredName(name);
    for (TableAttribute* a = table->firstAttribute; a; a = a->next) {
        if (KceNamesEqual(a->name, sought.c_str())) {
            place.width = a->width;
            place.type = a->type;
            place.decimals = a->decimals;
            return place;
        }
        place.offset += a->width;
    }
    return place;
}
