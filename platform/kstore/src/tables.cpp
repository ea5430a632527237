// Tables, attributes, records, their values and the engine's lists.
#include <kbase/alloc.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "internal.h"
#include "record_index.h"

using kstore::BlockLock;
using kstore::RecordIndex;
using kstore::TrimBlanks;

// Keeps a table's attributes and records as singly linked chains and converts between the text in
// a record's buffer and typed values. A record's fields lie back to back in one block, so reading
// or writing one means finding its offset from the attribute widths, locking the block and
// checking that the field fits. AddObject and RemoveObject change the record chain and then bring
// the count, the remembered last record and the name index into step before the document is told.
// A record is made with its default buffer and a unique name first, and enters the chain only
// through AddObject.
KSTORE_TYPE_IDENTITY(KceProperty, KcgPersistent)
KSTORE_TYPE_IDENTITY(TableAttribute, KceProperty)
KSTORE_TYPE_IDENTITY(KceTable, KcgPersistent)
KSTORE_TYPE_IDENTITY(KceObject, KcgPersistent)
KSTORE_TYPE_IDENTITY(KceValue, KcgObject)
KSTORE_TYPE_IDENTITY(EngineCursor, KcgObject)

#define KSTORE_ATTRIBUTE_CLASS_BODY(Name, Letter) \
    Name::Name() noexcept {                       \
        type = Letter;                            \
    }                                             \
    KSTORE_TYPE_IDENTITY(Name, TableAttribute)
KSTORE_ATTRIBUTE_CLASS_BODY(CharAttribute, 'C')
KSTORE_ATTRIBUTE_CLASS_BODY(NumberAttribute, 'N')
KSTORE_ATTRIBUTE_CLASS_BODY(DateAttribute, 'D')
KSTORE_ATTRIBUTE_CLASS_BODY(LogicalAttribute, 'L')
KSTORE_ATTRIBUTE_CLASS_BODY(TimeAttribute, 'T')
#undef KSTORE_ATTRIBUTE_CLASS_BODY

TableAttribute::~TableAttribute() = default;
DWORD TableAttribute::GetVersion() const {
    return 1;
}

// Allocation ---------------------------------------------------------------------------------

KceTable* AllocateTable() {
    return new KceTable;
}

// An unknown letter gives null, which makes KceTable::Copy give up the whole copy.
TableAttribute* AllocateAttribute(char type) {
    switch (type) {
        case 'C':
            return new CharAttribute;
        case 'N':
            return new NumberAttribute;
        case 'D':
            return new DateAttribute;
        case 'L':
            return new LogicalAttribute;
        case 'T':
            return new TimeAttribute;
        default:
            return nullptr;
    }
}

KceObject* AllocateRecord() {
    return new KceObject;
}

// Deletes the table object alone. Its attributes, records and blocks are plain pointers and
// handles that are not followed here; kstore::FreeTable is the one that takes them along.
void ReleaseTable(KceTable* table) {
    delete table;
}
void ReleaseAttribute(TableAttribute* attribute) {
    delete attribute;
}
void ReleaseRecord(KceObject* record) {
    if (record) {
        // The destructor frees whatever buffer the record still holds, so the handle is cleared
        // first; otherwise the block would be freed twice.
        record->fieldBuffer = HGLOBAL{};  // the program has freed it already
        delete record;
    }
}

// Cursors and lists ------------------------------------------------------------------------

EngineCursor::EngineCursor(Over over, const void* list, KcgPersistent* current) noexcept
    : over_(over), list_(list), current_(current) {}

EngineCursor::EngineCursor(const KceTableList& list) noexcept
    : EngineCursor(Over::Tables, &list, list.GetFirst()) {}
EngineCursor::EngineCursor(const KcePropertyList& list) noexcept
    : EngineCursor(Over::Attributes, &list, list.GetFirst()) {}
EngineCursor::EngineCursor(const KceObjectList& list) noexcept
    : EngineCursor(Over::Records, &list, list.GetFirst()) {}

EngineCursor EngineCursor::GetHead() const {
    switch (over_) {
        case Over::Tables:
            return EngineCursor(*static_cast<const KceTableList*>(list_));
        case Over::Attributes:
            return EngineCursor(*static_cast<const KcePropertyList*>(list_));
        case Over::Records:
            break;
    }
    return EngineCursor(*static_cast<const KceObjectList*>(list_));
}

// The current element is held as its base class, so the kind of list decides which class to cast
// to before its next pointer can be read. A cursor already past the end stays there.
EngineCursor EngineCursor::GetNext() const {
    KcgPersistent* next = nullptr;
    if (current_) {
        switch (over_) {
            case Over::Tables:
                next = static_cast<KceTable*>(current_)->next;
                break;
            case Over::Attributes:
                next = static_cast<TableAttribute*>(current_)->next;
                break;
            case Over::Records:
                next = static_cast<KceObject*>(current_)->next;
                break;
        }
    }
    return EngineCursor(over_, list_, next);
}

KceTable* KceTableList::GetElement(const EngineCursor& cursor) const {
    // The cursor must have been made over this very list object and over tables; any other gives
    // null, so the cast below meets only a table. The other two lists check in the same way.
    if (cursor.list_ != this || cursor.over_ != EngineCursor::Over::Tables) {
        return nullptr;
    }
    return static_cast<KceTable*>(cursor.current_);
}

DWORD KceTableList::GetLength() const {
    DWORD count = 0;
    for (KceTable* t = GetFirst(); t; t = t->next) {
        ++count;
    }
    return count;
}

TableAttribute* KcePropertyList::GetFirst() const {
    return table_ ? table_->firstAttribute : nullptr;
}

TableAttribute* KcePropertyList::GetElement(const EngineCursor& cursor) const {
    if (cursor.list_ != this || cursor.over_ != EngineCursor::Over::Attributes) {
        return nullptr;
    }
    return static_cast<TableAttribute*>(cursor.current_);
}

DWORD KcePropertyList::GetLength() const {
    DWORD count = 0;
    for (TableAttribute* a = GetFirst(); a; a = a->next) {
        ++count;
    }
    return count;
}

KceObject* KceObjectList::GetFirst() const {
    return table_ ? table_->firstRecord : nullptr;
}

KceObject* KceObjectList::GetElement(const EngineCursor& cursor) const {
    if (cursor.list_ != this || cursor.over_ != EngineCursor::Over::Records) {
        return nullptr;
    }
    return static_cast<KceObject*>(cursor.current_);
}

DWORD KceObjectList::GetLength() const {
    // This is the kept count, not a walk of the chain as in the other two lists, so code that
    // edits the chain directly has to keep recordCount right as well.
    return table_ ? table_->recordCount : 0;
}

// Tables -------------------------------------------------------------------------------------

KceTable::KceTable() noexcept : attributes(this), records(this) {}

// Frees the table with all it owns. Each head is moved on before its element is deleted, because
// the next pointer goes with the element.
void kstore::FreeTable(KceTable* table) {
    if (!table) {
        return;
    }
    while (KceObject* r = table->firstRecord) {
        table->firstRecord = r->next;
        delete r;
    }
    while (TableAttribute* a = table->firstAttribute) {
        table->firstAttribute = a->next;
        // A logical attribute keeps its default as a plain value in this member, not as a block,
        // so it must not be freed as one.
        if (a->type != 'L') {
            kstore::FreeBlock(a->defaultText);
        }
        delete a;
    }
    kstore::FreeBlock(table->displayRecord);
    kstore::FreeBlock(table->icon);
    kstore::DisposeObjectTree(table->prototype);
    delete table;
}
KceTable::~KceTable() = default;
DWORD KceTable::GetVersion() const {
    return 2;  // 2: the condition chain follows the records
}

// Copies the structure of the table: attributes, display record, icon and template symbol. The
// copy has no records and belongs to no document. Null means that some part could not be copied.
KcgObject* KceTable::Copy() const {
    auto* copy = new KceTable;
    if (!copy) {
        return nullptr;
    }
    std::memcpy(copy->name, name, sizeof name);
    copy->flag = flag;
    copy->tableNumber = tableNumber;
    bool ok = true;
    // The link points at the place where the next attribute is to be hung, first the head and then
    // each next pointer, so the order is kept without a special case for the first.
    TableAttribute** link = &copy->firstAttribute;
    for (const TableAttribute* a = firstAttribute; ok && a; a = a->next) {
        TableAttribute* attribute = AllocateAttribute(a->type);
        ok = attribute != nullptr;
        if (ok) {
            std::memcpy(attribute->name, a->name, sizeof a->name);
            attribute->position = a->position;
            attribute->width = a->width;
            attribute->decimals = a->decimals;
            attribute->defaultText =
                a->type == 'L' ? a->defaultText : kstore::CopyBlock(a->defaultText);
            // A null result is a failure only where there was a default to copy. The attribute is
            // linked even after a failure, so that FreeTable below finds it and frees it.
            ok = a->type == 'L' || !a->defaultText || attribute->defaultText;
            *link = attribute;
            link = &attribute->next;
            ++copy->attributeCount;
        }
    }
    copy->recordLength = recordLength;
    copy->displayRecord = kstore::CopyBlock(displayRecord);
    copy->icon = kstore::CopyBlock(icon);
    ok = ok && (!displayRecord || copy->displayRecord) && (!icon || copy->icon);
    if (ok && prototype) {
        copy->prototype = kstore::CopyObjectTree(*prototype);
        ok = copy->prototype != nullptr;
    }
    if (!ok) {
        kstore::FreeTable(copy);
        return nullptr;
    }
    return copy;
}

// The remembered record is trusted only while the count is the one it was remembered with (it
// is not looked at otherwise: the program may have unlinked and freed it) and it ends the chain.
KceObject* KceTable::LastRecord() {
    if (!firstRecord) {
        RememberLastRecord(nullptr);
        return nullptr;
    }
    if (lastRecord_ && lastRecordCount_ == recordCount && !lastRecord_->next) {
        return lastRecord_;
    }
    KceObject* last = firstRecord;
    while (last->next) {
        last = last->next;
    }
    RememberLastRecord(last);
    return last;
}

// To be called after the chain is edited directly. Swapping one record in the middle for another
// leaves both the first record and the count as they were, so the index would still seem to fit.
void KceTable::RecordChainEdited() {
    lastRecord_ = nullptr;
    RecordIndex::Drop(*this);
}

Boolean KceTable::IsNameTaken(const char* name, const KceObject* self) const {
    return name && RecordIndex::Of(*this).NameTaken(name, self) ? 1 : 0;
}

KceObject* KceTable::FindRecord(const char* name) const {
    return name ? RecordIndex::Of(*this).Find(*this, name) : nullptr;
}

void KceTable::RecordRenamed(const KceObject* record) {
    // Only an existing index needs to hear of the new name. One built later reads the names from
    // the chain, so none is built here.
    if (RecordIndex* index = record ? RecordIndex::Current(*this) : nullptr) {
        index->Renamed(record);
    }
}

// Appends the record to the chain. The result is 0, with nothing changed, for null and for a
// record found to be in this table already.
Boolean KceTable::AddObject(KceObject* record) {
    if (!record) {
        return 0;
    }
    KceObject* last = LastRecord();
    // The last record has no next one, so the membership test further down would pass it by; it
    // has to be caught here.
    if (record == last) {
        return 0;
    }
    // A chain built from empty by the engine keeps its index from the first record on.
    RecordIndex* index = firstRecord ? RecordIndex::Current(*this) : &RecordIndex::Of(*this);
    if (record->next) {  // only a record inside a chain has a next record
        // The index answers from the stamp in the record itself; without an index the chain has to
        // be walked.
        if (index) {
            if (index->Contains(record)) {
                return 0;
            }
        } else {
            for (KceObject* r = firstRecord; r; r = r->next) {
                if (r == record) {
                    return 0;
                }
            }
        }
    }
    record->table = this;
    record->next = nullptr;
    (last ? last->next : firstRecord) = record;
    ++recordCount;
    // This comes after the count is raised, since LastRecord trusts the remembered record only
    // with the count it was remembered at.
    RememberLastRecord(record);
    if (index) {
        // The index takes over the first record and count as they now stand, so it must be told
        // after both have changed; otherwise it would no longer fit and be dropped at its next
        // use.
        index->Linked(*this, record);
    }
    // Sent last, so that whoever receives the change finds the record linked, counted and indexed.
    if (document) {
        KcgChangeIds change;
        change.changeClass = CHANGE_RECORD;
        change.operation = CHANGE_ADDED;
        change.recordTable = this;
        change.record = record;
        document->GetNotifier()->Send(change);
    }
    return 1;
}

// Takes the record out of the chain without deleting it here. The chain has no back links, so the
// record before it is found by walking from the head, which also proves that the record is in this
// table.
Boolean KceTable::RemoveObject(KceObject* record) {
    if (!record) {
        return 0;
    }
    KceObject* previous = nullptr;
    KceObject* r = firstRecord;
    while (r && r != record) {
        previous = r;
        r = r->next;
    }
    if (!r) {
        return 0;
    }
    // Fetched before the chain changes: Current compares the first record and the count with those
    // the index last saw, and after the unlinking it would drop the index instead of returning it.
    RecordIndex* index = RecordIndex::Current(*this);
    const bool wasLast = record->next == nullptr;
    (previous ? previous->next : firstRecord) = record->next;
    record->next = nullptr;
    if (recordCount > 0) {
        --recordCount;
    }
    if (wasLast) {
        RememberLastRecord(previous);
    } else if (lastRecord_ && lastRecordCount_ == recordCount + 1) {
        // With five records and the last remembered at 5, removing one from the middle leaves 4;
        // moving the remembered count to 4 as well spares the next LastRecord a walk.
        lastRecordCount_ = recordCount;  // the remembered last record is still the last
    }
    if (recordCount == 0) {
        // An empty table has no names left to clash with, so generated names start at 1 again.
        nameCounter = 1;
    }
    if (index) {
        index->Unlinked(*this, record);
    }
    if (document) {
        document->ObjectDeleted(record);
    }
    return 1;
}

// Refuses an empty name and one that another table of the document bears; the table's own present
// name passes. A table outside a document has nothing to be compared with.
Boolean KceTable::SetName(const char* newName) {
    if (!newName || !*newName) {
        return 0;
    }
    if (document) {
        KceTable* other = document->FindTable(newName);
        if (other && other != this) {
            return 0;
        }
    }
    KceCopyName(name, newName);
    if (document) {
        KcgChangeIds change;
        change.changeClass = CHANGE_TABLE;
        change.operation = CHANGE_CHANGED;
        change.table = this;
        change.recordTable = this;
        document->GetNotifier()->Send(change);
    }
    return 1;
}

Boolean KceTable::RenameProperty(TableAttribute* attribute, const char* newName) {
    // A negative offset means that the attribute is not in this table's chain.
    if (!attribute || !newName || !*newName || FieldOffset(attribute) < 0) {
        return 0;
    }
    TableAttribute* other = FindProperty(newName);
    if (other && other != attribute) {
        return 0;
    }
    char oldName[KCE_NAME_SIZE];
    // The document is told after the change and needs the old name as well, so it is saved before
    // being overwritten. The record buffers stay as they are, because fields are found by
    // position.
    std::memcpy(oldName, attribute->name, sizeof oldName);
    KceCopyName(attribute->name, newName);
    if (document) {
        document->PropertyModified(this, attribute, oldName);
    }
    return 1;
}

TableAttribute* KceTable::FindProperty(const char* attributeName) const {
    for (TableAttribute* a = firstAttribute; a; a = a->next) {
        if (KceNamesEqual(a->name, attributeName)) {
            return a;
        }
    }
    return nullptr;
}

// The offset is the sum of the widths before the attribute: with widths 10, 5 and 8 the third
// field starts at 15. Changing a width or the order therefore shifts the later fields, and
// existing buffers must be laid out again to match. An attribute not in the chain gives -1.
int KceTable::FieldOffset(const TableAttribute* attribute) const {
    int offset = 0;
    for (TableAttribute* a = firstAttribute; a; a = a->next) {
        if (a == attribute) {
            return offset;
        }
        offset += a->width;
    }
    return -1;
}

// Values -------------------------------------------------------------------------------------

namespace {

// The view need not end in a 0, so one is added. The block comes from KfgAlloc and is to be
// released with KfgFree; null means that memory failed.
char* CopyToLibraryBlock(std::string_view text) {
    char* copy = static_cast<char*>(KfgAlloc(static_cast<DWORD>(text.size() + 1)));
    if (copy) {
        std::memcpy(copy, text.data(), text.size());
        copy[text.size()] = 0;
    }
    return copy;
}

bool IsTrueLetter(char c) {
    return c == 'T' || c == 't' || c == 'Y' || c == 'y' || c == '1';
}

// Calls read(text) with the attribute's field of the record while its buffer is locked: the
// field's bytes up to the first 0, blanks at both ends removed. False when the record has no
// table or buffer, the attribute is not its table's, or the buffer is too short for the field.
template <class Read>
bool VisitField(const KceObject& record, const TableAttribute* attribute, Read&& read) {
    if (!record.table || !record.fieldBuffer || !attribute) {
        return false;
    }
    const int offset = record.table->FieldOffset(attribute);
    BlockLock lock(record.fieldBuffer);
    // The sign is tested before the offset is made unsigned: -1 plus a width of 5 would wrap round
    // to 4 and seem to fit.
    if (!lock || offset < 0 || DWORD(offset) + attribute->width > lock.size()) {
        return false;
    }
    const char* field = lock.text() + offset;
    // Fields follow each other without terminators, so the search for a 0 must stop at the width.
    // The view points into the locked block, and a caller that wants to keep the text must copy it
    // inside read.
    read(TrimBlanks(std::string_view(field, strnlen(field, attribute->width))));
    return true;
}

// The number a text begins with, as strtod reads it: the plain decimal forms through
// from_chars (no copy, no locale), anything else (a sign "+", hexadecimal, out of range)
// through strtod itself.
double LeadingNumber(std::string_view text) {
    std::size_t start = 0;
    // Unlike strtod, from_chars does not skip leading white space.
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) {
        ++start;
    }
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, last, value);
    // For "0x1F" from_chars reads the 0 and stops at the x, while strtod reads 31, so a stop at an
    // x goes on to strtod.
    if (error == std::errc() && (end == last || (*end != 'x' && *end != 'X'))) {
        return value;
    }
    if (error == std::errc::invalid_argument && (first == last || *first != '+')) {
        return 0.0;  // no number at all
    }
    const std::string copy(first, last);
    // The view may lack a terminator, which strtod needs, hence the copy. "+5" comes this way, as
    // from_chars does not accept the plus sign.
    return std::strtod(copy.c_str(), nullptr);
}

// The text of an attribute's default as it stands in a new record's field.
std::string DefaultFieldText(const TableAttribute& attribute) {
    std::string text;
    if (attribute.type == 'L') {
        text = attribute.defaultText.value ? "T" : "F";
    } else if (attribute.defaultText) {
        BlockLock lock(attribute.defaultText);
        if (lock) {
            text.assign(lock.text(), strnlen(lock.text(), lock.size()));
        }
    }
    // Cutting comes first, because the unsigned subtraction below would wrap for a text longer
    // than the field.
    if (text.size() > attribute.width) {
        text.resize(attribute.width);
    }
    const std::string pad(attribute.width - text.size(), ' ');
    // Numbers stand at the right of their field and all else at the left: "12" in a width of 5
    // becomes three blanks and 12 for type N, 12 and three blanks otherwise.
    return attribute.type == 'N' ? pad + text : text + pad;
}

}  // namespace

KceValue::KceValue(char type, const char* text)
    : KceValue(type, std::string_view(text ? text : "")) {}

KceValue::KceValue(char type, std::string_view text)
    : type_(type), text_(CopyToLibraryBlock(TrimBlanks(text))) {}

KceValue::~KceValue() {
    KfgFree(text_);
}

double KceValue::GetValueNumber() const {
    return LeadingNumber(GetValueText());
}

Boolean KceValue::GetValueLogical() const {
    // For an empty text this looks at the terminator, which counts as false.
    return IsTrueLetter(GetValueText()[0]) ? 1 : 0;
}

// Records ------------------------------------------------------------------------------------

namespace kstore {

// Joins the default fields in chain order, the order that FieldOffset adds up. A table without
// attributes gives a null handle, so its records have no buffer.
HGLOBAL NewDefaultBuffer(const KceTable& table) {
    if (!table.firstAttribute) {
        return HGLOBAL{};
    }
    std::string fields;
    for (TableAttribute* a = table.firstAttribute; a; a = a->next) {
        fields += DefaultFieldText(*a);
    }
    // The block holds exactly recordLength bytes and a closing 0: fields of 10 and 5 with a record
    // length of 15 make 16 bytes.
    fields.resize(table.recordLength, ' ');
    fields.push_back('\0');
    return NewBlock({reinterpret_cast<const BYTE*>(fields.data()), fields.size()});
}

// The generated name of a record: the table's name (at most 15 characters) cut so that the
// counter still fits in the 20 characters of a name, then the counter.
void GeneratedRecordName(const KceTable& table, char (&name)[KCE_NAME_SIZE]) {
    char digits[16];
    const char* end = std::to_chars(digits, digits + sizeof digits, long(table.nameCounter)).ptr;
    const std::size_t length = std::size_t(end - digits);
    // Up to five digits leave room for all 15 characters; a counter of seven digits leaves 13 of
    // the table's name.
    const std::size_t stem =
        strnlen(table.name, std::min<std::size_t>(15, KCE_NAME_SIZE - 1 - length));
    std::memset(name, 0, sizeof name);
    std::memcpy(name, table.name, stem);
    std::memcpy(name + stem, digits, length);
}

// Keeps a wanted name that is free. An empty or taken one is replaced outright by a generated
// name, not extended with a number.
void MakeUniqueRecordName(KceTable& table, char (&name)[KCE_NAME_SIZE], const KceObject* self) {
    const RecordIndex& index = RecordIndex::Of(table);
    if (name[0] && !index.NameTaken(name, self)) {
        return;
    }
    do {
        GeneratedRecordName(table, name);
        // The counter moves on after every try, so the next record does not start over with
        // numbers just used. It goes back to 0 at the largest 32-bit signed value rather than
        // overflow.
        table.nameCounter = table.nameCounter == 0x7FFFFFFF ? 0 : table.nameCounter + 1;
    } while (index.NameTaken(name, self));
}

}  // namespace kstore

KceObject::KceObject(KceTable* owner, const char* recordName) {
    // The wanted name must be in place before MakeUniqueRecordName, which reads it and may replace
    // it. Without an owner it is kept unchecked and there is no buffer.
    KceCopyName(name, recordName);
    state = RECORD_SHOWN;
    if (owner) {
        fieldBuffer = kstore::NewDefaultBuffer(*owner);
        kstore::MakeUniqueRecordName(*owner, name, this);
    }
    table = owner;  // AddObject enters it in the chain
}

KceObject::~KceObject() {
    kstore::FreeBlock(fieldBuffer);
}

DWORD KceObject::GetVersion() const {
    return 2;
}

// The copy has a buffer of its own but shares the table and symbol pointers and bears the same
// name. It is not in the table's chain.
KcgObject* KceObject::Copy() const {
    KceObject* copy = new KceObject;
    if (!copy) {
        return nullptr;
    }
    std::memcpy(copy->name, name, sizeof name);
    copy->table = table;
    copy->state = state;
    copy->symbol = symbol;
    if (fieldBuffer) {
        copy->fieldBuffer = kstore::CopyBlock(fieldBuffer);
        if (!copy->fieldBuffer) {
            delete copy;
            return nullptr;
        }
    }
    return copy;
}

// Null means that the attribute or its field could not be found; an empty field still gives a
// value with empty text. The new object belongs to the caller.
KceValue* KceObject::GetValue(const char* attributeName) const {
    const TableAttribute* attribute = table ? table->FindProperty(attributeName) : nullptr;
    KceValue* value = nullptr;
    VisitField(*this, attribute,
               [&](std::string_view text) { value = new KceValue(attribute->type, text); });
    return value;
}

// The text is a library block that the caller releases with KfgFree.
char* KceObject::GetValueText(const char* attributeName) const {
    char* copy = nullptr;
    VisitField(*this, table ? table->FindProperty(attributeName) : nullptr,
               [&](std::string_view text) { copy = CopyToLibraryBlock(text); });
    return copy;
}

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The number a field of `width` bytes begins with. The common field, blanks and a plain decimal
// number, is read where it lies: the number ends before any blank or terminator, so cutting the
// field at its terminator and trimming it changes nothing. Every other field takes the general
// path.
double FieldNumber(const char* field, std::size_t width) {
    const char* end = field + width;
    const char* first = field;
    // Blanks and digits are told apart first, so that the library's isspace is asked only about
    // other characters.
    while (first < end && (*first == ' ' || (!IsDigit(*first) &&
                                              std::isspace(static_cast<unsigned char>(*first))))) {
        ++first;
    }
    double value = 0.0;
    const auto [stop, error] = std::from_chars(first, end, value);
    // In a field of two blanks, 42 and two blanks, the read stops at the blank after 42 and is
    // accepted. A stop at an x may be a hexadecimal number and takes the general path.
    if (error == std::errc() && (stop == end || (*stop != 'x' && *stop != 'X'))) {
        return value;
    }
    return LeadingNumber(TrimBlanks(std::string_view(field, strnlen(field, width))));
}

// The number of the field at `offset` of a record buffer; 0 without a buffer or when the field
// does not fit in it.
double BufferNumber(HGLOBAL buffer, int offset, std::size_t width) {
    if (!buffer || offset < 0) {
        return 0.0;
    }
    BlockLock lock(buffer);
    if (!lock || DWORD(offset) + width > lock.size()) {
        return 0.0;
    }
    return FieldNumber(lock.text() + offset, width);
}

}  // namespace

double KceObject::GetValueNumber(const TableAttribute* attribute) const {
    if (!table || !attribute) {
        return 0.0;
    }
    return BufferNumber(fieldBuffer, table->FieldOffset(attribute), attribute->width);
}

// Adds exactly one number for each record, 0 where the field cannot be read, so that the numbers
// keep step with the chain. The offset is found once instead of anew for each record as
// GetValueNumber does.
void KceTable::AppendNumbers(const TableAttribute* attribute,
                             std::vector<double>& numbers) const {
    const int offset = attribute ? FieldOffset(attribute) : -1;
    for (const KceObject* record = firstRecord; record != nullptr; record = record->next) {
        // A record that names another table, or none, has its offset looked up there, so the one
        // found above does not apply.
        if (record->table != this) {
            numbers.push_back(record->GetValueNumber(attribute));
        } else {
            numbers.push_back(offset < 0 ? 0.0
                                         : BufferNumber(record->fieldBuffer, offset,
                                                        attribute->width));
        }
    }
}

Boolean KceObject::GetValueLogical(const TableAttribute* attribute) const {
    Boolean value = 0;
    VisitField(*this, attribute, [&](std::string_view text) {
        value = !text.empty() && IsTrueLetter(text.front()) ? 1 : 0;
    });
    return value;
}

bool KceObject::ReadValueText(const TableAttribute* attribute, std::string& text) const {
    // Cleared first, so that a failed read leaves no text from an earlier call.
    text.clear();
    return VisitField(*this, attribute, [&](std::string_view field) { text.assign(field); });
}

// Returns 0 when the value is stored, 1 when there is no such field or the buffer cannot take it,
// and 2 when the text does not suit the type or width. The buffer is untouched unless the result
// is 0.
int KceObject::SetValueText(const char* attributeName, const char* text) {
    if (!table || !fieldBuffer) {
        return 1;
    }
    const TableAttribute* attribute = table->FindProperty(attributeName);
    const int offset = attribute ? table->FieldOffset(attribute) : -1;
    if (offset < 0) {
        return 1;
    }
    const std::string_view given = TrimBlanks(text ? text : "");
    const int width = attribute->width;
    std::string field;
    switch (attribute->type) {
        case 'N': {
            const std::string number(given);
            char* end = nullptr;
            const double value = std::strtod(number.c_str(), &end);
            // The whole text has to be a number, where reading takes just its beginning: "12a" is
            // refused. Empty text is tested by itself, because strtod would stop at its terminator
            // and it would pass as 0.
            if (number.empty() || *end != 0) {
                return 2;
            }
            char formatted[512];
            std::snprintf(formatted, sizeof formatted, "%*.*f", width, int(attribute->decimals),
                          value);
            field = formatted;
            // With width 6 and 2 decimals, 3.14159 is stored as two blanks and 3.14, while 12345.6
            // becomes 12345.60, eight characters, and is refused.
            if (static_cast<int>(field.size()) > width) {
                return 2;
            }
            break;
        }
        case 'L':
            // Logical input is not refused: whatever does not begin with a true letter, empty text
            // included, is stored as F.
            field = IsTrueLetter(given.empty() ? 'F' : given.front()) ? "T" : "F";
            break;
        default:
            if (static_cast<int>(given.size()) > width) {
                return 2;
            }
            field = given;
            break;
    }
    // Filling up to the full width overwrites what a longer earlier value left in the field.
    field.resize(width, ' ');
    {
        // The block around the lock ends before the document is told, so the buffer is no longer
        // locked here when others read the new value.
        BlockLock lock(fieldBuffer);
        if (!lock || DWORD(offset + width) > lock.size()) {
            return 1;
        }
        std::memcpy(lock.data() + offset, field.data(), width);
    }
    if (table->document) {
        table->document->ObjectValuesChanged(table, this);
    }
    return 0;
}

// A record holds one symbol, so the argument chooses nothing.
DrawingObject* KceObject::GetSymbol(int) const {
    return symbol;
}

Boolean KceObject::SetName(const char* newName) {
    if (!newName || !*newName) {
        return 0;
    }
    char wanted[KCE_NAME_SIZE];
    KceCopyName(wanted, newName);
    // The name is checked in the form in which it will be stored. Passing the record itself lets
    // it keep its own name or change only the case of its letters.
    if (table && table->IsNameTaken(wanted, this)) {
        return 0;
    }
    std::memcpy(name, wanted, sizeof name);
    if (table && table->document) {
        table->document->ObjectValuesChanged(table, this);
    } else if (table) {
        // In a document the index learns of the new name through ObjectValuesChanged; a table
        // without one has to tell it directly, or the record would stay counted under the old
        // name.
        table->RecordRenamed(this);
    }
    return 1;
}
