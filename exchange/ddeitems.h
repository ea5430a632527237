// DDE link items: the hot links of a record to a range of cells of one row (or one column) of a
// spreadsheet conversation, each cell mapped to one attribute of the record's table.
//
// A record's items live in one moveable block named by its ddeItems handle, in the byte form
// that the drawing file keeps them in (all numbers 16-bit little-endian): the item count, then
// per item a word 0, the conversation index (0-based, into the conversation list) and the kind
// (DdeItemKind); a kind-1 item is followed by its orientation, fixed row or column, a word 0,
// the cell-map count and 5 bytes per entry (a byte 0, the position, the attribute index).
// Only kind-1 items ("BIFF" ranges) are advised, requested, named and stored; items of the
// other kinds are carried along.
#pragma once

#include <kstore/kstore.h>
#include <windows.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum DdeItemKind : WORD { DDE_KIND_KORVA = 0, DDE_KIND_BIFF = 1, DDE_KIND_TEXT = 2 };

struct DdeCellMapEntry {
    WORD position = 0;   // the column (orientation 0), else the row; 0-based
    WORD attribute = 0;  // 0-based position in the table's attribute chain
    bool operator==(const DdeCellMapEntry&) const = default;
};

struct DdeLinkItem {
    WORD conversation = 0;
    WORD kind = DDE_KIND_BIFF;
    WORD orientation = 0;  // 0: along one row (fixed is the row); else along one column
    WORD fixed = 0;
    std::vector<DdeCellMapEntry> map;
    bool operator==(const DdeLinkItem&) const = default;
};

// The most cells of one row that a link maps: an item is one advise of the server.
inline constexpr std::size_t DDE_MAX_LINKED_CELLS = 256;

// The byte form above, and back; nullopt for bytes that are short, too long or hold an unknown
// kind or an item over DDE_MAX_LINKED_CELLS cells.
std::vector<BYTE> EncodeLinkItems(std::span<const DdeLinkItem> items);
std::optional<std::vector<DdeLinkItem>> DecodeLinkItems(std::span<const BYTE> bytes);
// A record's items (none for a record without a block, or one that does not read);
// SetRecordLinkItems puts them in a new block (freeing the old one), or frees the block and
// sets the handle to 0 for none. False when memory fails (the old items stay).
std::vector<DdeLinkItem> RecordLinkItems(const KceObject& record);
bool SetRecordLinkItems(KceObject& record, std::span<const DdeLinkItem> items);

// The cells of a pasted item, 0-based: "R2C1:R9C4" gives rows 1 to 8 and columns 0 to 3, "R3"
// row 2 and columns 0 to 255, "C2:C5" rows 0 to 65535 and columns 1 to 4. Nullopt for a text of
// another form, a row or column 0, and reversed corners.
struct LinkRange {
    WORD firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
    bool operator==(const LinkRange&) const = default;
};
std::optional<LinkRange> ParseR1C1Range(std::string_view item);
// The item's DDE name in lower case, spanning its smallest to its largest mapped position
// ("r8c3:r8c6"); "" for an item of another kind or without cells.
std::string ItemName(const DdeLinkItem& item);

// One cell record of received BIFF data (BIFF2 INTEGER, NUMBER, LABEL, BOOLERR, FORMULA; BIFF3
// NUMBER, LABEL, BOOLERR, FORMULA, RK), its length checked against what is left.
struct BiffCell {
    enum Kind { Number, Label, BoolErr } kind = Number;
    WORD row = 0, column = 0;
    double number = 0;
    std::string text;
    BYTE byte = 0;
};
// The record at the start of `data`: its size (4 + its length; 0 when not even its header
// fits or its body runs past the data), its type, and the cell when it is one.
std::optional<BiffCell> BiffReadRecord(std::span<const BYTE> data, std::size_t& size, WORD& type);
// Stores the cell into the attribute's field of the record by the attribute's type letter
// (C from labels; N from numbers and labels; D and T from numbers; L from all three); a cell
// the field cannot take leaves it as it was. True when the field changed.
bool FormatLinkedValue(const TableAttribute& attribute, int fieldOffset, KceObject& record,
                       const BiffCell& cell);
// Stores the BIFF records of received data (after the DDEDATA header) into the record through
// the item's cell map, up to the EOF record or the end of the data. True when a field changed.
bool ApplyItemData(std::span<const BYTE> data, KceTable& table, KceObject& record,
                   const DdeLinkItem& item);

// The attribute at a 0-based position of the table's chain with its field offset; null past
// the end.
TableAttribute* AttributeAtIndex(int& fieldOffset, const KceTable& table, int index);
// The 1-based position of the attribute with exactly that name; 0 for none.
int AttributeOrdinal(const KceTable& table, std::string_view name);

// When a record goes: every kind-1 item is unadvised, the record's items freed (the handle set
// to 0), and each conversation that no record of the document uses any more is ended. A record
// of a table outside the current document (a drawing read aside) only has its items freed.
void ReleaseRecordLinkItems(KceObject& record, KceTable* table);
// After an attribute was added (mode 1) or before one is deleted (mode 2): the cell maps of the
// table's records follow; an item left without cells goes, and a conversation left unused ends.
void AdjustAttributeLinkItems(KceTable& table, std::string_view attributeName, int mode);
