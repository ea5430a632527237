// Tables, attributes and records of a document, and the engine's lists over them.
//
// The engine allocates tables, attributes and records (AllocateTable, the attribute classes'
// constructors, AllocateRecord) with every field 0; the program fills their fields in place and
// links them: a table's attributes chain through `next` from `firstAttribute`, its records
// through `next` from `firstRecord`, the document's tables through `next` from the program's
// first-table pointer. The engine's lists (KceTableList, KcePropertyList, KceObjectList) walk
// these chains as they stand, so the program's own edits of a chain are always what a cursor
// sees. Names are at most 20 characters in 21-byte fields, compared without regard to the case
// of ASCII letters after trailing blanks are removed.
//
// Ownership: a table owns nothing that the destructor frees: the program releases a table's
// attributes (with their default texts), display record, condition chain and icon before it
// releases the table, and a record's field buffer before ReleaseRecord. A record deleted with
// `delete` (as the spreadsheet does after RemoveObject) frees its field buffer.
#pragma once

#include <kbase/list.h>
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kstore {
class RecordIndex;

// Where the engine's index of a table holds one of its records: the index's stamp and the hash
// of the name it counts the record under. A copy of a record is in no index, so copying leaves
// the place empty.
struct RecordIndexPlace {
    std::uint64_t stamp = 0;
    std::uint32_t nameHash = 0;
    RecordIndexPlace() noexcept = default;
    RecordIndexPlace(const RecordIndexPlace&) noexcept {}
    RecordIndexPlace& operator=(const RecordIndexPlace&) noexcept { return *this; }
};
}  // namespace kstore

class DrawingObject;
class EngineCursor;
class KceDocument;
class KceObject;
class KceTable;
struct ConditionBlock;
class TableAttribute;

inline constexpr int KCE_NAME_SIZE = 21;  // 20 characters and the terminator

// The base of the engine's named properties.
class KceProperty : public KcgPersistent {
  public:
    const char* GetDynamicType() const override;
    Boolean IsA(const char* type) const override;
    static const char* GetType();
};

// An attribute of a table. One of the five classes below gives its type to the formula engine,
// which compares GetDynamicType() with their GetType() pointers.
class TableAttribute : public KceProperty {
  public:
    TableAttribute() noexcept = default;
    ~TableAttribute() override;

    DWORD GetVersion() const override;
    const char* GetDynamicType() const override;
    Boolean IsA(const char* type) const override;
    Boolean Read(KcgObjectReader& reader, DWORD version) override;
    Boolean Write(KcgObjectWriter& writer) const override;
    static const char* GetType();

    char name[KCE_NAME_SIZE] = {};
    char type = 0;      // C, N, D, L or T
    char position = 0;  // T, B, L, R, C or blank
    // For type L the truth value (1 or 0) in its value; otherwise a global block holding the
    // default text, null when there is none.
    HGLOBAL defaultText{};
    WORD width = 0;
    WORD decimals = 0;
    TableAttribute* next = nullptr;
};

#define KSTORE_ATTRIBUTE_CLASS(Name)                  \
    class Name : public TableAttribute {              \
      public:                                         \
        Name() noexcept;                              \
        const char* GetDynamicType() const override;  \
        Boolean IsA(const char* type) const override; \
        static const char* GetType();                 \
    }
KSTORE_ATTRIBUTE_CLASS(CharAttribute);
KSTORE_ATTRIBUTE_CLASS(NumberAttribute);
KSTORE_ATTRIBUTE_CLASS(DateAttribute);
KSTORE_ATTRIBUTE_CLASS(LogicalAttribute);
KSTORE_ATTRIBUTE_CLASS(TimeAttribute);
#undef KSTORE_ATTRIBUTE_CLASS

// A cursor over one of the engine's lists: on an element, or invalid past the end.
class EngineCursor : public KcgObject {
  public:
    EngineCursor(const class KceTableList& list) noexcept;
    EngineCursor(const class KcePropertyList& list) noexcept;
    EngineCursor(const class KceObjectList& list) noexcept;
    EngineCursor(const EngineCursor& other) noexcept = default;
    EngineCursor& operator=(const EngineCursor& other) noexcept = default;

    Boolean IsValid() const { return current_ != nullptr; }
    // A new cursor on the first element of the same list.
    EngineCursor GetHead() const;
    // A new cursor on the element after this one; invalid after the last (and for an invalid
    // cursor).
    EngineCursor GetNext() const;

    const char* GetDynamicType() const override;
    Boolean IsA(const char* type) const override;
    static const char* GetType();

  private:
    friend class KceTableList;
    friend class KcePropertyList;
    friend class KceObjectList;
    enum class Over : BYTE { Tables, Attributes, Records };
    EngineCursor(Over over, const void* list, KcgPersistent* current) noexcept;

    Over over_;
    const void* list_;
    KcgPersistent* current_;
};

// The document's tables in chain order.
class KceTableList {
  public:
    explicit KceTableList(KceTable** firstTable) : firstTable_(firstTable) {}
    KceTable* GetFirst() const { return firstTable_ ? *firstTable_ : nullptr; }
    EngineCursor GetHeadCursor() const { return EngineCursor(*this); }
    // The element at a cursor of this list; null for an invalid cursor or one of another list.
    KceTable* GetElement(const EngineCursor& cursor) const;
    DWORD GetLength() const;

  private:
    KceTable** firstTable_;
};

// A table's attributes in field order.
class KcePropertyList {
  public:
    explicit KcePropertyList(const KceTable* table) : table_(table) {}
    TableAttribute* GetFirst() const;
    EngineCursor GetHeadCursor() const { return EngineCursor(*this); }
    TableAttribute* GetElement(const EngineCursor& cursor) const;
    DWORD GetLength() const;

  private:
    const KceTable* table_;
};

// A table's records in chain order.
class KceObjectList {
  public:
    explicit KceObjectList(const KceTable* table) : table_(table) {}
    KceObject* GetFirst() const;
    EngineCursor GetHeadCursor() const { return EngineCursor(*this); }
    KceObject* GetElement(const EngineCursor& cursor) const;
    DWORD GetLength() const;
    const KceTable* GetTable() const { return table_; }

  private:
    const KceTable* table_;
};

class KceTable : public KcgPersistent {
  public:
    KceTable() noexcept;
    ~KceTable() override;
    KceTable(const KceTable&) = delete;
    KceTable& operator=(const KceTable&) = delete;

    DWORD GetVersion() const override;
    const char* GetDynamicType() const override;
    Boolean IsA(const char* type) const override;
    Boolean Read(KcgObjectReader& reader, DWORD version) override;
    Boolean Write(KcgObjectWriter& writer) const override;
    // A new table outside any document with the table's definition: name, flag letter, table
    // number, copies of its attributes (with their defaults), of its display record, of its
    // icon and of its template symbol (a deep copy). No records, no condition chain, no next
    // table, a record-name counter of 0. Null when memory runs out.
    KcgObject* Copy() const override;
    static const char* GetType();

    // Appends a record to the record chain (its table becomes this one, its next null) and
    // tells the listeners that a record was added. 0 for a null record or one that is in this
    // table already. Takes constant time: the engine remembers the chain's last record.
    Boolean AddObject(KceObject* record);
    // Takes a record out of the record chain (the record is not freed) and tells the listeners;
    // when the last record goes the record-name counter starts again at 1. 0 when the record is
    // not in this table.
    Boolean RemoveObject(KceObject* record);
    // Renames the table; 0 for an empty name or one that another table of the document has.
    Boolean SetName(const char* newName);
    // Renames an attribute of this table; 0 for an empty name, a name another attribute of the
    // table has, or an attribute that is not this table's.
    Boolean RenameProperty(TableAttribute* attribute, const char* newName);
    // The attribute of that name, or null.
    TableAttribute* FindProperty(const char* attributeName) const;
    // The offset of an attribute's field in the record buffer; -1 when it is not this table's.
    int FieldOffset(const TableAttribute* attribute) const;
    // Appends the number of the attribute's field of every record of the chain, in order, each
    // as the record's GetValueNumber answers it: a whole column read with one offset lookup.
    void AppendNumbers(const TableAttribute* attribute, std::vector<double>& numbers) const;
    // The program calls this after it has linked or unlinked records of the chain itself
    // (sorting the chain, unlinking the record of a removed symbol, appending by hand): the
    // engine forgets the chain's last record and its index of the records and their names, and
    // finds them again, by one walk of the chain, when next it needs them. Edits that change
    // the record count are noticed without it; an edit that keeps the count (a sort, a record
    // unlinked and another linked) needs it.
    void RecordChainEdited();
    // Whether a record of the chain other than `self` bears the name (names compare as
    // KceNamesEqual compares them). Takes constant time through the engine's index.
    Boolean IsNameTaken(const char* name, const KceObject* self = nullptr) const;
    // The first record of the chain that bears the name, or null.
    KceObject* FindRecord(const char* name) const;
    // The program calls this after it has renamed a record of the chain in place, so that the
    // engine's index of the names knows the new name (KceDocument::ObjectValuesChanged does it
    // for a table of a document).
    void RecordRenamed(const KceObject* record);

    KcePropertyList& GetPropertyList() { return attributes; }
    KceObjectList& GetObjectList() { return records; }

    char name[KCE_NAME_SIZE] = {};
    TableAttribute* firstAttribute = nullptr;
    WORD attributeCount = 0;
    WORD recordLength = 0;
    KceObject* firstRecord = nullptr;
    DWORD recordCount = 0;
    char flag = 0;
    WORD tableNumber = 0;
    LONG nameCounter = 0;  // the next number for generated record names
    HGLOBAL displayRecord{};
    ConditionBlock* conditions = nullptr;  // the Based On chain, owned by the program
    KceTable* next = nullptr;
    DrawingObject* prototype = nullptr;  // the template symbol, a record symbol
    HGLOBAL icon{};                      // a packed DIB, null for none
    KcePropertyList attributes;
    KceObjectList records;
    KceDocument* document = nullptr;

  private:
    // The chain's last record, as the engine last linked or found it, and the record count at
    // that time.
    KceObject* LastRecord();
    void RememberLastRecord(KceObject* record) {
        lastRecord_ = record;
        lastRecordCount_ = recordCount;
    }
    KceObject* lastRecord_ = nullptr;
    DWORD lastRecordCount_ = 0;
    // Which records the chain holds and their names, made when first needed.
    friend class kstore::RecordIndex;
    mutable std::unique_ptr<kstore::RecordIndex> index_;
};

// One value of a record, as GetValue gives it; the caller deletes it.
class KceValue : public KcgObject {
  public:
    KceValue(char type, const char* text);
    KceValue(char type, std::string_view text);
    ~KceValue() override;

    char GetValueType() const { return type_; }
    // The field's text with leading and trailing blanks removed; owned by the value.
    const char* GetValueText() const { return text_ ? text_ : ""; }
    // The number the text begins with, as strtod reads it (0 when it holds none).
    double GetValueNumber() const;
    // 1 for a text starting with T, t, Y, y or 1; else 0.
    Boolean GetValueLogical() const;

    const char* GetDynamicType() const override;
    Boolean IsA(const char* type) const override;
    static const char* GetType();

  private:
    char type_;
    char* text_;
};

// Display states of a record.
inline constexpr char RECORD_SHOWN = '1';
inline constexpr char RECORD_HIDDEN = '0';

class KceObject : public KcgPersistent {
  public:
    KceObject() noexcept = default;
    // A new record of the table, in state '1', with a field buffer holding every attribute's
    // default and the given name, or one made unique from the table's name and counter when
    // the name is null or empty. Not yet entered in the table (AddObject does that). Without
    // memory for the buffer the record has none.
    KceObject(KceTable* table, const char* name);
    // Frees the field buffer.
    ~KceObject() override;

    DWORD GetVersion() const override;
    const char* GetDynamicType() const override;
    Boolean IsA(const char* type) const override;
    // A new record with the same name, table, state, symbol and a copy of the field buffer; not
    // entered in any table. Null when memory runs out.
    KcgObject* Copy() const override;
    Boolean Read(KcgObjectReader& reader, DWORD version) override;
    Boolean Write(KcgObjectWriter& writer) const override;
    static const char* GetType();

    // The value of the named attribute (a new object the caller deletes), or null when the
    // record has no table, no buffer, or its table no such attribute.
    KceValue* GetValue(const char* attributeName) const;
    // The value's text without leading and trailing blanks, in a block from KfgAlloc that the
    // caller gives back with KfgFree; null as for GetValue.
    char* GetValueText(const char* attributeName) const;
    // The same values read in place from the field buffer, without allocating: for reading a
    // column of many records with one FindProperty. `attribute` is one of the record's table's;
    // each call answers what GetValue's value object would.
    // The number the field begins with; 0 when it holds none, when the record has no buffer or
    // the attribute is not its table's.
    double GetValueNumber(const TableAttribute* attribute) const;
    // 1 when the field starts with T, t, Y, y or 1 (after blanks); else 0, also as above.
    Boolean GetValueLogical(const TableAttribute* attribute) const;
    // Puts the field's text without leading and trailing blanks into `text` (reusing its
    // storage); false, with `text` empty, as above.
    bool ReadValueText(const TableAttribute* attribute, std::string& text) const;
    // Stores a text into the named attribute's field, formatted for its type and width, and
    // tells the listeners. 0 stored; 1 no such attribute or no buffer; 2 a text that is not a
    // number for a number attribute, or that does not fit the width.
    int SetValueText(const char* attributeName, const char* text);
    // The record's symbol, null when it is not placed. The flag is not used.
    DrawingObject* GetSymbol(int flag = 0) const;
    void SetSymbol(DrawingObject* newSymbol) { symbol = newSymbol; }
    // Renames the record (at most 20 characters) and tells the listeners; 0 for an empty name
    // or one another record of its table has.
    Boolean SetName(const char* newName);

    char name[KCE_NAME_SIZE] = {};
    KceTable* table = nullptr;
    HGLOBAL ddeItems{};
    WORD spare1 = 0;
    char state = 0;
    WORD spare2 = 0;
    HGLOBAL fieldBuffer{};  // record length + 1 bytes, the fields in attribute order
    DrawingObject* symbol = nullptr;
    KceObject* next = nullptr;

  private:
    friend class kstore::RecordIndex;
    mutable kstore::RecordIndexPlace indexPlace_;
};

// Empty objects for the program to fill, or null when memory runs out.
KceTable* AllocateTable();
// An attribute of the class of the type letter (C, N, D, L, T); null for any other letter.
TableAttribute* AllocateAttribute(char type);
KceObject* AllocateRecord();
// Free an object that never entered a document. The program frees what the object holds
// (default text, field buffer, display record, ...) first; these free only the object.
void ReleaseTable(KceTable* table);
void ReleaseAttribute(TableAttribute* attribute);
void ReleaseRecord(KceObject* record);

// Name comparison of tables, attributes, records and formulas: ASCII letters without regard to
// case, trailing blanks of either name ignored. Null equals nothing.
bool KceNamesEqual(const char* a, const char* b);
// Copies at most 20 characters of a name into a 21-byte field.
void KceCopyName(char (&field)[KCE_NAME_SIZE], const char* source);
