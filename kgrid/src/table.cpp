// The sheet's view of one engine table, and the small objects handed between model and views.
#include <kbase/alloc.h>
#include <kbase/objectstream.h>

#include <cstring>

#include "internal.h"

namespace {
// Presents one engine table as numbered columns and rows: attributes_ keeps the column order,
// records_ the row order, and shown_ the same records as a set for membership tests. Init and
// Rethink fill the columns, AddAllObjects and AddObject fill the rows, and the cell accessors turn
// 1-based numbers into pointers through GetAttribute and GetObject before they ask the engine.
// Names and defaults go out as copies made by KcsNewText. The destructors release what cells,
// attribute columns and selections own, and Write and Read carry the table with both lists through
// an object stream.
const char kTableClass[] = "kcsTable";
}  // namespace

// Null text becomes an empty string, so a null result can only mean that the allocation failed.
// The copy comes from KfgAlloc and must be released with KfgFree.
char* KcsNewText(const char* text) {
    if (!text) {
        text = "";
    }
    const std::size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(KfgAlloc(DWORD(length + 1)));
    if (copy) {
        std::memcpy(copy, text, length + 1);
    }
    return copy;
}

// A cell marked CELL_BORROWED points at text that someone else owns, so the flag must be set
// before such a cell is destroyed.
kcsCell::~kcsCell() {
    if (!(flags & CELL_BORROWED)) {
        KfgFree(text);
    }
}

// The list holds text pointers that SelectAttribs cast to KcgObject*, so they are released with
// KfgFree and must not be deleted as objects.
kcsAttributeColumn::~kcsAttributeColumn() {
    for (KcgListCursor_KcgObjectP c(values); c.IsValid(); c = c.GetNext()) {
        KfgFree(values.GetElement(c));
    }
}

// Only attribute columns belong to the selection, since SelectAttribs makes them for it. In the
// other kinds the items are the table's own records and outlive the list.
kcsSelection::~kcsSelection() {
    if (kind == SEL_ATTRIBUTES) {
        for (KcgListCursor_KcgObjectP c(items); c.IsValid(); c = c.GetNext()) {
            delete items.GetElement(c);
        }
    }
}

// Takes a record out of the selection and returns how many entries went. Attribute columns are
// left alone because their items are not records.
DWORD kcsSelection::Drop(const KceObject* record) {
    if (kind != SEL_RECORDS && kind != SEL_TABLE) {
        return 0;
    }
    DWORD dropped = 0;
    for (KcgListCursor_KcgObjectP c(items); c.IsValid();) {
        // The next position is taken before the removal, which ends the life of the current entry.
        KcgListCursor_KcgObjectP next = c.GetNext();
        if (items.GetElement(c) == record) {
            items.Remove(c);
            ++dropped;
        }
        c = next;
    }
    return dropped;
}

const char* kcsTable::GetType() {
    return kTableClass;
}

// Compares addresses, not letters: a type matches only when the caller passes the pointer that
// GetType returns.
Boolean kcsTable::IsA(const char* type) const {
    return type == GetType() || KcgPersistent::IsA(type);
}

Boolean kcsTable::Init(KceTable* table) {
    table_ = table;
    Rethink();
    return 1;
}

// Rebuilds the columns in the engine's order. attributes_ holds plain pointers into the property
// list, so it has to be rebuilt when that list changes. Without a table it stays empty.
void kcsTable::Rethink() {
    attributes_.clear();
    if (!table_) {
        return;
    }
    KcePropertyList& list = table_->GetPropertyList();
    for (EngineCursor c = list.GetHeadCursor(); c.IsValid(); c = c.GetNext()) {
        attributes_.push_back(list.GetElement(c));
    }
}

// The limit applies to the rows in total, not to those added here: with 8 rows shown and most at
// 10, at most 2 records join. Records already shown add 0 to the result.
DWORD kcsTable::AddAllObjects(DWORD most) {
    if (!table_) {
        return 0;
    }
    DWORD added = 0;
    KceObjectList& list = table_->GetObjectList();
    for (EngineCursor c = list.GetHeadCursor(); c.IsValid() && records_.size() < most;
         c = c.GetNext()) {
        added += AddObject(list.GetElement(c));
    }
    return added;
}

// The insertion into shown_ doubles as the duplicate test, so a record gets one row at most.
// Changes to records_ and shown_ have to go together.
Boolean kcsTable::AddObject(KceObject* record) {
    if (!record || !shown_.insert(record).second) {
        return 0;
    }
    records_.push_back(record);
    return 1;
}

Boolean kcsTable::Remove(KceObject* record) {
    if (!shown_.erase(record)) {
        return 0;
    }
    std::erase(records_, record);
    return 1;
}

// Rows count from 1, which leaves 0 free to mean that the record is not shown.
DWORD kcsTable::GetRow(const KceObject* record) const {
    if (!IsOwner(record)) {
        return 0;
    }
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (records_[i] == record) {
            return DWORD(i + 1);
        }
    }
    return 0;
}

// The new record goes in front of row n, so n must name an existing row; an empty sheet and the
// place after the last row are refused.
Boolean kcsTable::CreateObjectBefore(DWORD n) {
    if (n == 0 || n > records_.size() || !table_) {
        return 0;
    }
    auto* record = new KceObject(table_, nullptr);
    if (!record) {
        return 0;
    }
    // Until the engine table accepts the record it belongs to this method, which deletes it on
    // refusal.
    if (!table_->AddObject(record)) {
        delete record;
        return 0;
    }
    // Row n sits at index n - 1: for n = 3 the record lands at index 2 and the old third row
    // becomes the fourth.
    records_.insert(records_.begin() + (n - 1), record);
    shown_.insert(record);
    return 1;
}

TableAttribute* kcsTable::GetAttribute(DWORD k) const {
    return k >= 1 && k <= attributes_.size() ? attributes_[k - 1] : nullptr;
}

KceObject* kcsTable::GetObject(DWORD n) const {
    return n >= 1 && n <= records_.size() ? records_[n - 1] : nullptr;
}

char* kcsTable::GetTableNameChar() const {
    return table_ ? KcsNewText(table_->name) : nullptr;
}

// The document hears of the change only once the engine has taken the name, so a refused name
// leaves everything as it was.
Boolean kcsTable::SetTableNameChar(const char* text) {
    if (!table_ || !KcsNameAllowed(text, true)) {
        return 0;
    }
    // Tables and formulas share one name space.
    if (KcsFormulaNamed(table_->document, text) || !table_->SetName(text)) {
        KcsReportBadName();
        return 0;
    }
    if (table_->document) {
        table_->document->TableChanged(table_);
    }
    return 1;
}

char* kcsTable::GetNthPropNameChar(DWORD k) const {
    const TableAttribute* attribute = GetAttribute(k);
    return attribute ? KcsNewText(attribute->name) : nullptr;
}

Boolean kcsTable::SetNthPropNameChar(const char* text, DWORD k) {
    TableAttribute* attribute = GetAttribute(k);
    if (!attribute || !KcsNameAllowed(text, true)) {
        return 0;
    }
    // The rename replaces the attribute's name, but the document needs the old one to follow the
    // change, so it is copied first.
    char oldName[KCE_NAME_SIZE];
    KceCopyName(oldName, attribute->name);
    if (!table_->RenameProperty(attribute, text)) {
        KcsReportBadName();
        return 0;
    }
    if (table_->document) {
        table_->document->PropertyModified(table_, attribute, oldName);
    }
    return 1;
}

char* kcsTable::GetNthPropDefaultChar(DWORD k) const {
    const TableAttribute* attribute = GetAttribute(k);
    if (!attribute) {
        return nullptr;
    }
    // For this type defaultText is read as a plain value, not as a memory handle, so it must be
    // dealt with before the GlobalLock below.
    if (attribute->type == 'L') {
        return KcsNewText(attribute->defaultText.value ? "T" : "F");
    }
    if (!attribute->defaultText) {
        return KcsNewText("");
    }
    const char* text = static_cast<const char*>(GlobalLock(attribute->defaultText));
    // The search for the end of the text stops at the size of the memory block, so a default
    // without a terminating zero is not read past its end. The copy is made before the unlock,
    // while the pointer still holds.
    const std::string value =
        text ? std::string(text, strnlen(text, GlobalSize(attribute->defaultText))) : "";
    char* copy = KcsNewText(value.c_str());
    GlobalUnlock(attribute->defaultText);
    return copy;
}

char* kcsTable::GetNthObjectNameChar(DWORD n) const {
    const KceObject* record = GetObject(n);
    return record ? KcsNewText(record->name) : nullptr;
}

Boolean kcsTable::SetNthObjectNameChar(const char* text, DWORD n) {
    KceObject* record = GetObject(n);
    if (!record || !KcsNameAllowed(text, false)) {
        return 0;
    }
    if (!record->SetName(text)) {
        KcsReportBadName();
        return 0;
    }
    return 1;
}

char* kcsTable::GetObjectPropChar(DWORD n, DWORD k) const {
    const TableAttribute* attribute = GetAttribute(k);
    const KceObject* record = GetObject(n);
    if (!attribute || !record) {
        return nullptr;
    }
    return record->GetValueText(attribute->name);
}

// Null text is stored as an empty value. The engine reports success as 0, which is turned round
// here into 1.
Boolean kcsTable::SetObjectPropChar(const char* text, DWORD n, DWORD k) {
    const TableAttribute* attribute = GetAttribute(k);
    KceObject* record = GetObject(n);
    if (!attribute || !record) {
        return 0;
    }
    // The engine checks the whole text before it stores anything: a value that does not
    // convert leaves the field as it was.
    return record->SetValueText(attribute->name, text ? text : "") == 0 ? 1 : 0;
}

// Appends the rows first to last, clipped to those that exist: with 5 rows, 0 to 9 selects 1 to 5.
// An empty selection takes the kind SEL_RECORDS; one that holds attributes is left unchanged.
void kcsTable::SelectObjects(DWORD first, DWORD last, kcsSelection* selection) const {
    for (DWORD n = std::max<DWORD>(first, 1); n <= last && n <= records_.size(); ++n) {
        if (selection->kind == SEL_NONE) {
            selection->kind = SEL_RECORDS;
        }
        if (selection->kind == SEL_RECORDS || selection->kind == SEL_TABLE) {
            selection->items.Append(records_[n - 1]);
        }
    }
}

// Each selected column carries the texts of its values in row order, taken now, so later edits to
// the records do not show in it.
void kcsTable::SelectAttribs(DWORD first, DWORD last, kcsSelection* selection) const {
    for (DWORD k = std::max<DWORD>(first, 1); k <= last && k <= attributes_.size(); ++k) {
        auto* column = new kcsAttributeColumn(table_, attributes_[k - 1]);
        if (!column) {
            return;
        }
        for (const KceObject* record : records_) {
            column->values.Append(
                reinterpret_cast<KcgObject*>(record->GetValueText(attributes_[k - 1]->name)));
        }
        if (selection->kind == SEL_NONE) {
            selection->kind = SEL_ATTRIBUTES;
        }
        if (selection->kind == SEL_ATTRIBUTES) {
            selection->items.Append(column);
        } else {
            // A selection of another kind cannot take the column; deleting it also frees the texts
            // gathered above.
            delete column;
        }
    }
}

Boolean kcsTable::ReturnObjectsToKorva(KceDocument* document) const {
    if (!document || !table_) {
        return 0;
    }
    auto* list = new KcgList_KcgObjectP;
    if (!list) {
        return 0;
    }
    // Only records without a symbol are passed on. If none is left, the list is deleted and the
    // result is 0, so the document is not asked to place nothing.
    for (KceObject* record : records_) {
        if (!record->GetSymbol()) {
            list->Append(record);
        }
    }
    if (list->GetLength() == 0) {
        delete list;
        return 0;
    }
    document->PlaceObjects(table_, list);
    return 1;
}

// The engine table, then the attribute list and the record list, each as objects. The lists
// are made for the write, so they go untracked: a later list at the same address must not be
// taken for a back reference to this one.
Boolean kcsTable::Write(KcgObjectWriter& writer) const {
    // Read takes the three objects back in this same order, so both methods must change together.
    writer.WriteObj(table_, 1);
    KcgList_KcgObjectP attributes;
    for (TableAttribute* a : attributes_) {
        attributes.Append(a);
    }
    writer.WriteObj(&attributes, 0);
    KcgList_KcgObjectP records;
    for (KceObject* r : records_) {
        records.Append(r);
    }
    writer.WriteObj(&records, 0);
    return 1;
}

Boolean kcsTable::Read(KcgObjectReader& reader, DWORD /*version*/) {
    KcgPersistent* table = reader.ReadObj(nullptr);
    // An object of another type counts as no table, since the cast is valid only after the IsA
    // test.
    table_ = table && table->IsA(KceTable::GetType()) ? static_cast<KceTable*>(table) : nullptr;
    KcgList_KcgObjectP attributes;
    KcgList_KcgObjectP records;
    // Both lists are read even when the table is missing, so that the stream stands behind this
    // object for whatever is read next.
    reader.ReadObj(&attributes);
    reader.ReadObj(&records);
    attributes_.clear();
    records_.clear();
    shown_.clear();
    if (!table_) {
        return 1;
    }
    for (KcgListCursor_KcgObjectP c(attributes); c.IsValid(); c = c.GetNext()) {
        KcgObject* a = attributes.GetElement(c);
        // Only the table's own attributes and records: a stream may name others.
        if (a && static_cast<KcgPersistent*>(a)->IsA(TableAttribute::GetType()) &&
            table_->FieldOffset(static_cast<TableAttribute*>(a)) >= 0) {
            attributes_.push_back(static_cast<TableAttribute*>(a));
        }
    }
    for (KcgListCursor_KcgObjectP c(records); c.IsValid(); c = c.GetNext()) {
        KcgObject* r = records.GetElement(c);
        if (r && static_cast<KcgPersistent*>(r)->IsA(KceObject::GetType()) &&
            static_cast<KceObject*>(r)->table == table_) {
            // AddObject also drops a record that the stream names twice, which keeps records_ and
            // shown_ in step.
            AddObject(static_cast<KceObject*>(r));
        }
    }
    return 1;
}
