// The table layer: the program's fields of the engine's tables, attributes and records, the
// fixed-width field buffer of a record, and the operations that create, find, rename, widen,
// narrow and convert them.
//
// A record's fields lie in one moveable block of record length + 1 bytes: the fields in
// attribute order, each exactly its attribute's width, then one zero byte; a field's offset is
// the sum of the widths before it. No zero byte stands inside the record length. Besides its
// fields a record has three pseudo-columns with negative offsets: its name (-1), its symbol's
// height (-2) and width (-3).
//
// Names have at most 20 characters and are compared without regard to ASCII case after
// trailing blanks; tables and formulas share one name space. A bad or duplicate name shows
// message 15 "Invalid or Duplicate Name." in the window given (none for a null window).
//
// Changes to the structure of a table (AddAttribute, ModifyAttribute, DeleteAttributeByName)
// make every new buffer first and change the table only when all of them exist, so a failure
// leaves the table and every record as they were. Record values changed here are told to the
// engine (KceDocument::ObjectValuesChanged); telling it of added and modified attributes
// (PropertyAdded, PropertyModified) is left to the dialog that asked for them.
#pragma once

#include <kstore/kstore.h>

#include <span>
#include <string>
#include <string_view>

// Pseudo-columns: their field offsets and their width.
inline constexpr int FIELD_OBJECT_NAME = -1;
inline constexpr int FIELD_OBJECT_HEIGHT = -2;
inline constexpr int FIELD_OBJECT_WIDTH = -3;
inline constexpr int PSEUDO_COLUMN_WIDTH = 20;

inline constexpr int MAX_NAME_LENGTH = KCE_NAME_SIZE - 1;
// A field is 1-255 characters (the display record keeps a width in a byte); a record at most
// 32767, so that every field offset is a positive 16-bit value apart from the pseudo-columns.
inline constexpr int MAX_FIELD_WIDTH = 255;
inline constexpr int MAX_RECORD_LENGTH = 32767;

// Names and tables -----------------------------------------------------------------------------

// The length of a valid name, or 0 (message 15 in `window`). Strict names (tables, attributes,
// formulas) hold ASCII letters, digits, '_' and OEM codes 128-168 and start with a letter or
// such a code; loose ones (records) may also hold blanks and '.'.
int ValidateName(HWND window, std::string_view name, bool strict);

// A new table of that name entered in the document, with an empty display record; 0 (message
// 15 in the canvas window) for an invalid name or one the name space already holds, 0 when
// memory fails.
KceTable* NewTable(KceDocument* document, std::string_view name);
// Takes a table out of the chain that starts at `firstTable`; nothing is freed.
void UnlinkTable(KceTable*& firstTable, KceTable* table);
// The document's table of that name, or 0.
KceTable* FindTableByName(const KceDocument* document, std::string_view name);
// The document's formula symbol whose formula record bears that name, or 0.
DrawingObject* FindFormulaSymbol(KceDocument* document, std::string_view name);
// What bears a name in the shared name space of tables and formulas: at most one of the two.
struct NameOwner {
    KceTable* table = nullptr;
    DrawingObject* formula = nullptr;
    explicit operator bool() const { return table || formula; }
};
NameOwner FindNameOwner(KceDocument* document, std::string_view name);
// Nonzero when the table exists, has a record and a nonzero record length.
bool TableHasRecords(const KceTable* table);

// Attributes -----------------------------------------------------------------------------------

// The stored form of a default: for L the truth value (a handle whose value is 1 or 0, never a
// block); for the other types a block of width + 1 bytes (at least the text) holding the text,
// null for an empty text. An empty N default becomes 0 in its field form, an empty D the blank
// date, an empty T "00:00:00"; the text is updated in place. `failed` is set when memory fails.
HGLOBAL NormalizeFieldValue(std::string& text, char type, int width, int decimals, bool& failed);
// Frees a default as NormalizeFieldValue made it.
void FreeDefaultValue(char type, HGLOBAL defaultField);
// The default as text: for L "T" or "F".
std::string DefaultValueText(char type, HGLOBAL defaultField);

// A new unlinked attribute of the class of the type letter, or 0.
TableAttribute* NewTableAttribute(std::string_view name, char type, char position,
                                  std::string_view defaultText, int width, int decimals);
// Frees an unlinked attribute with its default.
void DisposeAttribute(TableAttribute* attribute);

// Appends an attribute and gives every record its default in the new field. 0 with message 15
// for a bad or duplicate name, message 28 for a width outside 1-255, a record that would grow
// beyond 32767 or an N default that does not fit its field; 0 when memory fails.
TableAttribute* AddAttribute(HWND window, KceTable* table, std::string_view name, char type,
                             char position, std::string_view defaultText, int width, int decimals);
// Redefines the attribute at `index` and converts its field in every record. The default text
// comes back in its stored form. 0 as for AddAttribute, or when there is no such attribute.
TableAttribute* ModifyAttribute(HWND window, KceTable* table, std::string_view name, char type,
                                char position, std::string& defaultText, int width, int decimals,
                                int index);
// Unlinks an attribute from its table and empties its display slot; the records are untouched
// and the attribute is not freed.
void DeleteAttribute(TableAttribute* attribute, KceTable* table, int fieldOffset);
// Deletes the named attribute (blank-padded names allowed) and cuts its field out of every
// record; the last attribute takes every record's buffer with it. 0 done, 1 failed (no such
// attribute, a record without buffer, memory): then nothing changed.
int DeleteAttributeByName(KceTable* table, std::string_view name);

// The attribute at `index` (from 0) and its field offset; 0 past the end, with the offset the
// record length.
TableAttribute* AttributeAt(const KceTable* table, int index, int& fieldOffset);
// Where an attribute's field lies: width 0 when no attribute bears the name (the offset is then
// the record length, type and decimals 0).
struct FieldPlace {
    int offset = 0;
    int width = 0;
    char type = 0;
    int decimals = 0;
};
FieldPlace FindAttribute(const KceTable* table, std::string_view name);

// Field values ---------------------------------------------------------------------------------

// The field's text without trailing blanks (the first character always stays). 0, or 1 with an
// empty text for a null record, a missing buffer or a field outside it.
int GetFieldText(const KceObject* record, int fieldOffset, int length, std::string& text);
// Writes exactly `length` characters of the text (padded with blanks) at the offset; -1
// renames the record (refused with 1 for an invalid name or one another record of the
// record's table bears), -2 and -3 store nothing. The engine is told unless refused. A field
// outside the buffer stores nothing.
int StoreFieldValue(KceObject* record, std::string_view text, int fieldOffset, int length);

// A new buffer holding every attribute's default (blanks, for L "F", where there is none).
HGLOBAL NewRecordBuffer(const KceTable* table);
// A new buffer holding the field text (cut or padded with blanks to the record length), or the
// defaults when there is none.
HGLOBAL BuildRecordBuffer(const KceTable* table, const std::string_view* fieldText);
// A new buffer of newRecordLength + 1 bytes: the old one with the field at the offset (old
// width) replaced by exactly newWidth characters of the text. The old buffer is freed on
// success and kept on failure (0).
HGLOBAL ReplaceFieldBytes(HGLOBAL buffer, int newRecordLength, int fieldOffset, int oldWidth,
                          std::string_view text, int newWidth);

// Records --------------------------------------------------------------------------------------

// A new record of the table: its buffer from the field text (or the defaults), the name given
// (made unique when a symbol is given), the symbol tied to it; entered in the table with
// `insert`. 0 for a null table or when memory fails.
KceObject* CreateRecord(KceTable* table, const std::string_view* fieldText, char state,
                        std::string_view name, DrawingObject* symbol, bool insert);
// One entry of a column map: `length` bytes at `offset` of the text go to the same offset of
// the record.
struct ColumnMapEntry {
    WORD offset;
    WORD length;
    WORD column;
};
// A record made from a text in record layout (the whole text, or only the mapped columns over
// the defaults), with a unique name, appended to `records` and not entered in the table. The
// name comes back as given to the record. 0, or 1 when the record could not be made.
int CreateRecordFromValues(std::string_view text, std::string& name,
                           std::span<const ColumnMapEntry> map, KceTable* table,
                           KcgList_KcgObjectP* records);
// The name made unique in the table: an invalid or empty name becomes the table's name followed
// by the record-name counter (cut so that the whole stays within 20 characters).
void UniqueRecordName(KceTable* table, std::string& name);
KceObject* FindRecord(const KceTable* table, std::string_view name);
// The neighbours in the table's chain, wrapping round; 0 for a record without table.
KceObject* NextRecord(const KceObject* record);
KceObject* PreviousRecord(const KceObject* record);
// Gives every record with an invalid name a generated one, from the current table along the
// chain (after an older drawing file was read).
void RepairRecordNames(KceDocument* document);
// The record of a table symbol, 0 for a null symbol or another kind.
KceObject* SymbolRecord(const DrawingObject* symbol);
