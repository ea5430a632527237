// Helpers the import runs share: where a cross reference's attribute lies in the record, and
// the records a run makes, dropped unless the run hands them to the drawing.
#pragma once

#include <kstore/kstore.h>

#include <string>
#include <string_view>

// Where the values of an import column go: an attribute's field, or a pseudo-column (offset
// -1 the name, -2 the height, -3 the width).
struct ImportTarget {
    int offset = 0;
    int width = 0;
    char type = 0;
    int decimals = 0;
    const TableAttribute* attribute = nullptr;
    bool Pseudo() const { return offset < 0; }
};
// False when the table has no attribute of that name and it is no pseudo-column.
bool ResolveImportTarget(const KceTable& table, std::string_view name, ImportTarget& target);

// The records of one run, not yet in their table.
class RecordBatch {
  public:
    RecordBatch();
    ~RecordBatch();  // drops the records unless handed over
    RecordBatch(const RecordBatch&) = delete;
    RecordBatch& operator=(const RecordBatch&) = delete;
    explicit operator bool() const { return list_ != nullptr; }
    KcgList_KcgObjectP* List() { return list_; }
    long Count() const;
    // Enters the records in the table with symbols on the drawing.
    void HandOver(KceTable* table);

  private:
    KcgList_KcgObjectP* list_;
};

// The text of a record's value for a key: its field, its name or its symbol's extent "%.2f".
std::string RecordKeyText(const KceObject& record, const ImportTarget& key);
