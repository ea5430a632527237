// DDE link items of records and the storing of received cells.
#include "exchange/ddeitems.h"

#include "app/document.h"
#include "app/memory.h"
#include "data/fieldformat.h"
#include "data/tables.h"
#include "exchange/biff.h"
#include "exchange/ddeconv.h"

#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Keeps the link items of a record in a packed memory block and turns received spreadsheet cells
// into field text. Received bytes go through ApplyItemData, which splits them with BiffReadRecord,
// finds the mapped attribute by the cell's column or row and lets FormatLinkedValue write the
// field through PutField; the result tells whether stored bytes really changed. Items are edited
// as a copy: RecordLinkItems decodes the block and SetRecordLinkItems replaces it. Releasing items
// or changing attributes also updates the advise loops and drops conversations left without use.
void PutWord(std::vector<BYTE>& out, unsigned value) {
    out.push_back(static_cast<BYTE>(value & 0xFF));
    out.push_back(static_cast<BYTE>((value >> 8) & 0xFF));
}

// Reads words and bytes of a span, every one checked against what is left.
struct Fields {
    std::span<const BYTE> bytes;
    std::size_t at = 0;
    // Stays false once a read has run past the end. Such reads give 0, so a caller can read
    // several values and test once afterwards.
    bool ok = true;
    unsigned Byte() {
        if (at + 1 > bytes.size()) {
            ok = false;
            return 0;
        }
        return bytes[at++];
    }
    WORD Word() {
        // Low byte first: 34 12 in hexadecimal reads as 0x1234. The two initialisers run in the
        // order written, which keeps the bytes in step.
        unsigned low = Byte(), high = Byte();
        return static_cast<WORD>(low | high << 8);
    }
};

// The caller must have checked that eight bytes are there. They are joined from the highest down,
// so the result does not depend on the machine's byte order.
double ReadDouble(std::span<const BYTE> bytes, std::size_t at) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | bytes[at + static_cast<std::size_t>(i)];
    return std::bit_cast<double>(bits);
}

// Writes `text` into the field: blanks, then the text from the start (left) or against the
// end (right), cut to the width. True when the field's bytes changed.
bool PutField(KceObject& record, int offset, int width, std::string_view text, bool right) {
    std::string field(static_cast<std::size_t>(width), ' ');
    // In a field of 6, "12.5" becomes two blanks and 12.5 on the right, or 12.5 and two blanks on
    // the left. "1234567" keeps its first six characters on either side.
    if (text.size() >= field.size())
        field.assign(text.substr(0, field.size()));
    else
        field.replace(right ? field.size() - text.size() : 0, text.size(), text);
    if (!record.fieldBuffer || offset < 0 || width <= 0)
        return false;
    if (static_cast<std::size_t>(offset + width) > GlobalSize(record.fieldBuffer))
        return false;
    MemLockGuard lock(record.fieldBuffer);
    if (!lock)
        return false;
    char* at = lock.get<char>() + offset;
    // Equal bytes count as no change, so a server repeating the same value does not make the
    // caller report an altered record.
    if (std::memcmp(at, field.data(), field.size()) == 0)
        return false;
    std::memcpy(at, field.data(), field.size());
    return true;
}

}  // namespace

// After the count word an item takes 6 bytes, a DDE_KIND_BIFF item 8 more plus 5 for each map
// entry. One such item with two entries makes 2 + 6 + 8 + 10 = 26 bytes. DecodeLinkItems must
// follow every change of this layout.
std::vector<BYTE> EncodeLinkItems(std::span<const DdeLinkItem> items) {
    std::vector<BYTE> out;
    PutWord(out, static_cast<unsigned>(items.size()));
    for (const DdeLinkItem& item : items) {
        PutWord(out, 0);
        PutWord(out, item.conversation);
        PutWord(out, item.kind);
        if (item.kind != DDE_KIND_BIFF)
            continue;
        PutWord(out, item.orientation);
        PutWord(out, item.fixed);
        PutWord(out, 0);
        PutWord(out, static_cast<unsigned>(item.map.size()));
        for (const DdeCellMapEntry& e : item.map) {
            out.push_back(0);
            PutWord(out, e.position);
            PutWord(out, e.attribute);
        }
    }
    return out;
}

// A block is taken whole or refused whole; no partly read list is returned.
std::optional<std::vector<DdeLinkItem>> DecodeLinkItems(std::span<const BYTE> bytes) {
    Fields in{bytes};
    unsigned count = in.Word();
    // Each item takes 6 bytes at least: a count beyond what is left is refused before anything
    // is made for it.
    if (!in.ok || count > (bytes.size() - in.at) / 6)
        return std::nullopt;
    std::vector<DdeLinkItem> items;
    for (unsigned i = 0; i < count; ++i) {
        DdeLinkItem item;
        in.Word();
        item.conversation = in.Word();
        item.kind = in.Word();
        if (item.kind > DDE_KIND_TEXT)
            return std::nullopt;
        if (item.kind == DDE_KIND_BIFF) {
            item.orientation = in.Word();
            item.fixed = in.Word();
            in.Word();
            unsigned entries = in.Word();
            // Five bytes per entry are checked against what is left before the map grows, as with
            // the item count.
            if (!in.ok || entries > DDE_MAX_LINKED_CELLS || entries * 5 > bytes.size() - in.at)
                return std::nullopt;
            for (unsigned e = 0; e < entries; ++e) {
                in.Byte();
                WORD position = in.Word();
                item.map.push_back({position, in.Word()});
            }
        }
        if (!in.ok)
            return std::nullopt;
        items.push_back(std::move(item));
    }
    // Bytes left over refuse the block too, so its size must match the encoded items exactly.
    if (in.at != bytes.size())
        return std::nullopt;
    return items;
}

// Gives a copy; changes reach the record only through SetRecordLinkItems. A block that does not
// decode counts as no items.
std::vector<DdeLinkItem> RecordLinkItems(const KceObject& record) {
    if (!record.ddeItems)
        return {};
    std::vector<BYTE> bytes(GlobalSize(record.ddeItems));
    if (const void* p = GlobalLock(record.ddeItems)) {
        std::memcpy(bytes.data(), p, bytes.size());
        GlobalUnlock(record.ddeItems);
    }
    return DecodeLinkItems(bytes).value_or(std::vector<DdeLinkItem>{});
}

// The new block is complete before the old one is freed, so false leaves the record's items as
// they were. An empty list leaves a null handle.
bool SetRecordLinkItems(KceObject& record, std::span<const DdeLinkItem> items) {
    HGLOBAL block;
    if (!items.empty()) {
        std::vector<BYTE> bytes = EncodeLinkItems(items);
        block = MemAlloc(GMEM_MOVEABLE, static_cast<DWORD>(bytes.size()));
        if (!block)
            return false;
        MemLockGuard lock(block);
        if (!lock) {
            MemFree(block);
            return false;
        }
        std::memcpy(lock.get(), bytes.data(), bytes.size());
    }
    MemFree(record.ddeItems);
    record.ddeItems = block;
    return true;
}

// "R2C3:R5C4" gives rows 1 to 4 and columns 2 to 3, counted from 0. "R3" alone takes all 256
// columns of row 2, "C2" all 65536 rows of column 1. Letters may be in either case.
std::optional<LinkRange> ParseR1C1Range(std::string_view item) {
    // One part: R<n>[C<n>] or C<n>; numbers 1-based in the text.
    auto number = [&item](char letter, long& value) {
        if (item.empty() || std::toupper(static_cast<unsigned char>(item.front())) != letter)
            return false;
        item.remove_prefix(1);
        auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
        // A number too large for long sets error; zero and negative numbers fail the range test.
        if (error != std::errc() || end == item.data() || value < 1 || value > 65536)
            return false;
        item.remove_prefix(static_cast<std::size_t>(end - item.data()));
        return true;
    };
    auto starts = [&item](char letter) {
        return !item.empty() && std::toupper(static_cast<unsigned char>(item.front())) == letter;
    };
    long row1 = 0, row2 = 0, column1 = 0, column2 = 0;
    bool hasRow = starts('R');
    if (hasRow) {
        if (!number('R', row1))
            return std::nullopt;
        row2 = row1;
    } else {
        row1 = 1;
        row2 = 65536;
    }
    if (starts('C')) {
        if (!number('C', column1))
            return std::nullopt;
        column2 = column1;
    } else if (!hasRow) {
        return std::nullopt;
    } else {
        column1 = 1;
        column2 = 256;
    }
    if (!item.empty()) {
        if (item.front() != ':')
            return std::nullopt;
        item.remove_prefix(1);
        // A part missing after the colon keeps the end it already has: "R2C3:R5" ends at column 3,
        // and "R2C3:C5" stays in row 2.
        if (starts('R')) {
            if (!number('R', row2) || (starts('C') && !number('C', column2)))
                return std::nullopt;
        } else if (!number('C', column2)) {
            return std::nullopt;
        }
        if (!item.empty())
            return std::nullopt;
    }
    // The number reader allows up to 65536 for both parts, so the column limit of 256 is applied
    // here. Reversed ranges are refused, not swapped.
    if (row2 < row1 || column2 < column1 || column1 > 256 || column2 > 256)
        return std::nullopt;
    return LinkRange{static_cast<WORD>(row1 - 1), static_cast<WORD>(row2 - 1),
                     static_cast<WORD>(column1 - 1), static_cast<WORD>(column2 - 1)};
}

// The name spans the lowest to the highest mapped position. With orientation 0, fixed 4 and
// positions 1 and 3 it is "r5c2:r5c4"; with another orientation it is "r2c5:r4c5". The cell
// between is also sent, and ApplyItemData passes over it for want of a map entry.
std::string ItemName(const DdeLinkItem& item) {
    if (item.kind != DDE_KIND_BIFF || item.map.empty())
        return "";
    unsigned smallest = 0xFFFF, largest = 0;
    for (const DdeCellMapEntry& e : item.map) {
        smallest = std::min<unsigned>(smallest, e.position);
        largest = std::max<unsigned>(largest, e.position);
    }
    unsigned fixed = item.fixed + 1u;
    char name[64];
    // The single-cell format uses just the first two arguments; printf ignores the surplus ones.
    if (item.orientation == 0)
        std::snprintf(name, sizeof name, smallest == largest ? "r%uc%u" : "r%uc%u:r%uc%u", fixed,
                      smallest + 1, fixed, largest + 1);
    else if (smallest == largest)
        std::snprintf(name, sizeof name, "r%uc%u", smallest + 1, fixed);
    else
        std::snprintf(name, sizeof name, "r%uc%u:r%uc%u", smallest + 1, fixed, largest + 1, fixed);
    return name;
}

// A null result has two meanings that size tells apart: 0 means the record is not complete in the
// data, any other value that it holds no usable cell and can be stepped over.
std::optional<BiffCell> BiffReadRecord(std::span<const BYTE> data, std::size_t& size, WORD& type) {
    size = 0;
    type = 0;
    if (data.size() < 4)
        return std::nullopt;
    type = static_cast<WORD>(data[0] | data[1] << 8);
    std::size_t length = data[2] | data[3] << 8;
    if (length > data.size() - 4)
        return std::nullopt;
    // Set before the contents are examined, so the caller can skip unknown or short records. A
    // length of 9 gives a size of 13, header included.
    size = length + 4;
    std::span<const BYTE> r = data.first(size);
    auto need = [&r](std::size_t end) { return r.size() >= end; };
    BiffCell cell;
    if (!need(8))
        return std::nullopt;
    cell.row = static_cast<WORD>(r[4] | r[5] << 8);
    cell.column = static_cast<WORD>(r[6] | r[7] << 8);
    // Types below 0x200 have three bytes between the cell address and the value, the others two,
    // which is why values start at 11 or at 10.
    switch (type) {
        case 2:  // INTEGER
            if (!need(13))
                return std::nullopt;
            cell.number = r[11] | r[12] << 8;
            return cell;
        case 3:  // NUMBER
        case 6:  // FORMULA: its result
            if (!need(19))
                return std::nullopt;
            cell.number = ReadDouble(r, 11);
            return cell;
        case 0x203:
        case 0x206:
            if (!need(18))
                return std::nullopt;
            cell.number = ReadDouble(r, 10);
            return cell;
        case 0x27E:
            if (!need(14))
                return std::nullopt;
            // The top byte is widened to unsigned before its shift by 24; shifted as an int, a
            // byte from 128 up would not fit.
            cell.number = DecodeRkNumber(static_cast<std::int32_t>(
                static_cast<std::uint32_t>(r[10] | r[11] << 8 | r[12] << 16) |
                static_cast<std::uint32_t>(r[13]) << 24));
            return cell;
        case 4:        // LABEL: its length byte at 11
        case 0x204: {  // the low byte of its length word at 10
            std::size_t at = type == 4 ? 11 : 10;
            if (!need(at + 1))
                return std::nullopt;
            std::size_t n = r[at];
            // The text starts at 12 in both layouts: after one length byte at 11, or after a
            // length word at 10 and 11.
            if (!need(12 + n))
                return std::nullopt;
            cell.kind = BiffCell::Label;
            cell.text.assign(reinterpret_cast<const char*>(r.data() + 12), n);
            return cell;
        }
        case 5:
        case 0x205: {
            std::size_t at = type == 5 ? 11 : 10;
            if (!need(at + 1))
                return std::nullopt;
            cell.kind = BiffCell::BoolErr;
            cell.byte = r[at];
            return cell;
        }
        default:
            return std::nullopt;
    }
}

// False covers both a cell that does not suit the attribute type and one whose text is already in
// the field.
bool FormatLinkedValue(const TableAttribute& attribute, int fieldOffset, KceObject& record,
                       const BiffCell& cell) {
    const int width = attribute.width;
    const bool isNumber = cell.kind == BiffCell::Number;
    switch (attribute.type) {
        case 'C':
            return cell.kind == BiffCell::Label &&
                   PutField(record, fieldOffset, width, cell.text, false);
        case 'N': {
            if (cell.kind == BiffCell::BoolErr)
                return false;
            // Label text is read up to the first character that is no part of a number, so "12
            // pcs" gives 12 and "none" gives 0.
            double value = isNumber ? cell.number : std::atof(cell.text.c_str());
            // Keeps infinities and NaN out of the field; a label such as "inf" would produce one.
            if (!std::isfinite(value))
                return false;
            char text[400];
            // With two decimals 12.5 becomes "12.50". Without decimals the bare point in the
            // format means precision 0, so 12.6 in a width of 5 becomes 13 after three blanks.
            if (attribute.decimals)
                std::snprintf(text, sizeof text, "%.*f", int(attribute.decimals), value);
            else
                std::snprintf(text, sizeof text, "%*.f", width, value);
            return PutField(record, fieldOffset, width, text, true);
        }
        case 'D': {
            if (!isNumber)
                return false;
            std::string text = FormatDate(cell.number, width);
            // Drops characters 6 and 7 so that a ten-character date fits: 12/31/1999 becomes
            // 12/31/99.
            if (text.size() == 10 && width == 8)
                text.erase(6, 2);
            return PutField(record, fieldOffset, width, text, false);
        }
        case 'L': {
            // The test for empty text is needed because strchr would find the terminating zero and
            // count an empty label as true.
            bool truth = cell.kind == BiffCell::Label
                             ? !cell.text.empty() && std::strchr("tTyY1", cell.text[0])
                         : isNumber ? cell.number != 0
                                    : cell.byte != 0;
            // One character is written, whatever the attribute's width.
            return PutField(record, fieldOffset, 1, truth ? "T" : "F", false);
        }
        case 'T':
            return isNumber && PutField(record, fieldOffset, width, FormatTime(cell.number), false);
        default:
            return false;
    }
}

// Cells are applied in the order received, so a later cell for the same position overwrites an
// earlier one.
bool ApplyItemData(std::span<const BYTE> data, KceTable& table, KceObject& record,
                   const DdeLinkItem& item) {
    if (item.kind != DDE_KIND_BIFF)
        return false;
    bool changed = false;
    while (!data.empty()) {
        std::size_t size = 0;
        WORD type = 0;
        auto cell = BiffReadRecord(data, size, type);
        if (size == 0)
            break;  // a record that runs past the data ends the walk
        data = data.subspan(size);
        if (cell) {
            // With orientation 0 the item lies along a row and the column selects the entry;
            // otherwise the row does. The cell's other coordinate is not compared with item.fixed.
            WORD position = item.orientation == 0 ? cell->column : cell->row;
            // The first entry for a position wins; a second one with the same position is never
            // reached.
            for (const DdeCellMapEntry& e : item.map)
                if (e.position == position) {
                    int offset = 0;
                    // An index without an attribute is passed over. The formatter stands before
                    // the earlier result in the expression, so it runs even when something has
                    // already changed.
                    if (const TableAttribute* a = AttributeAtIndex(offset, table, e.attribute))
                        changed = FormatLinkedValue(*a, offset, record, *cell) || changed;
                    break;
                }
        }
        // A record whose low type byte is 10 ends the walk, and bytes after it are not read.
        if ((type & 0xFF) == 10)
            break;
    }
    return changed;
}

TableAttribute* AttributeAtIndex(int& fieldOffset, const KceTable& table, int index) {
    return AttributeAt(&table, index, fieldOffset);
}

// Counts from 1 so that 0 can mean not found, while map entries count from 0. Names must match
// exactly, including case.
int AttributeOrdinal(const KceTable& table, std::string_view name) {
    int n = 1;
    for (const TableAttribute* a = table.firstAttribute; a; a = a->next, ++n)
        if (name == a->name)
            return n;
    return 0;
}

void ReleaseRecordLinkItems(KceObject& record, KceTable* table) {
    std::vector<DdeLinkItem> items = RecordLinkItems(record);
    // The record is emptied before the conversations are released, as its own items would
    // otherwise still count as a use. The copy above keeps what has to be unadvised.
    SetRecordLinkItems(record, {});
    if (!table || !CurrentDocument || table->document != CurrentDocument)
        return;  // a drawing read aside: its items name the file's conversations, not ours
    for (const DdeLinkItem& item : items) {
        if (item.kind == DDE_KIND_BIFF)
            UnadviseItem(item);
        // Any table's records may share the conversation, not only this one's.
        ReleaseConversationIfUnused(nullptr, item.conversation);
    }
}

// The attribute must be in the table's list when this is called, or nothing happens. For index 2
// and entries on 1, 2 and 4, mode 1 gives 1, 3 and 5, and mode 2 gives 1 and 3.
void AdjustAttributeLinkItems(KceTable& table, std::string_view attributeName, int mode) {
    int index = AttributeOrdinal(table, attributeName) - 1;
    if (index < 0)
        return;
    for (KceObject* record = table.firstRecord; record; record = record->next) {
        if (!record->ddeItems)
            continue;
        std::vector<DdeLinkItem> items = RecordLinkItems(*record), kept;
        std::vector<WORD> touched;
        for (DdeLinkItem& item : items) {
            if (item.kind == DDE_KIND_BIFF) {
                std::string before = ItemName(item);
                // Removal comes before the shift; afterwards the next attribute's entry would
                // carry this index and be removed in its place.
                std::erase_if(item.map, [&](const DdeCellMapEntry& e) {
                    return mode == 2 && e.attribute == index;
                });
                for (DdeCellMapEntry& e : item.map)
                    if (e.attribute > index || (mode == 1 && e.attribute == index))
                        e.attribute =
                            static_cast<WORD>(mode == 1 ? e.attribute + 1 : e.attribute - 1);
                std::string after = ItemName(item);
                // Removing an entry from the middle keeps the name, as with positions 1, 2 and 3
                // losing 2, and the advise loop stays. Losing an end position changes it.
                if (after != before) {
                    // The server sends the cells of the new name, not of the old one.
                    UnadviseName(item.conversation, before);
                    if (!after.empty())
                        AdviseItem(item);
                }
                // An item without cells is dropped from the record, and its conversation is
                // remembered for the check after the items are stored.
                if (item.map.empty()) {
                    touched.push_back(item.conversation);
                    continue;
                }
            }
            kept.push_back(std::move(item));
        }
        // Stored before any release, since the release searches the records' stored items and may
        // renumber them; written later, this list would put the old numbers back.
        SetRecordLinkItems(*record, kept);
        for (WORD conversation : touched)
            ReleaseConversationIfUnused(nullptr, conversation);
    }
}
