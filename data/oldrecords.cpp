/*
 * Rebuilds tables from the record bodies of the older drawing file. The table definition comes
 * first: it makes the table and sets it as the document's current one, and the other readers work
 * on that table. Attributes must precede the records, because a record's field bytes are measured
 * by the record length the table has by then. Each reader checks the body's size before it takes
 * pieces from it.
 */
#include "data/oldrecords.h"

#include <string>
#include <string_view>

#include "app/lefields.h"
#include "data/display.h"
#include "data/fieldformat.h"
#include "data/internal.h"
#include "data/tables.h"

namespace {

constexpr std::size_t kNameBytes = 20;
constexpr std::size_t kAttributeHead = 33;  // name, letters, three numbers, 2 bytes
constexpr std::size_t kRecordHead = 23;     // name, state, 2 bytes

// Does no bounds check of its own; the caller must have compared offset and length with the body's
// size.
std::string_view Piece(std::span<const BYTE> body, std::size_t offset, std::size_t length) {
    return std::string_view(reinterpret_cast<const char*>(body.data()) + offset, length);
}

// A blank-padded name: up to its first zero byte, without trailing blanks.
std::string PaddedName(std::span<const BYTE> body) {
    std::string_view name = Piece(body, 0, kNameBytes);
    // Without a zero byte find gives npos, and the name keeps all 20 characters.
    name = name.substr(0, name.find('\0'));
    return StoredName(name);
}

// Field buffers are read up to their first zero byte, so a zero inside the text would hide
// everything after it.
bool HoldsZero(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

// Where the fields of the five slots lie in one of the two layouts of a display record.
struct DisplayLayout {
    std::size_t offsets, widths, textColors, backgrounds, fonts, heights, fontWidths, styles,
        pointSizes;
};
constexpr DisplayLayout kDisplayLayout{0, 10, 15, 35, 55, 60, 70, 80, 85};
// Here the widths have ten bytes instead of five, which moves each later field by 5.
constexpr DisplayLayout kOldDisplayLayout{0, 10, 20, 40, 60, 65, 75, 85, 90};

}  // namespace

KceTable* ReadTableRecord(KceDocument* document, std::span<const BYTE> body) {
    if (!document || body.size() < DRAWING_TABLE_BODY) {
        return nullptr;
    }
    KceTable* table = NewTable(document, PaddedName(body));
    if (!table) {
        return nullptr;
    }
    const long number = ReadWholeNumber(Piece(body, 55, 5));
    const long counter = ReadWholeNumber(Piece(body, 81, 5));
    // Numbers outside 1 to 65535 become 0. Five digits can exceed a WORD: 70000 would otherwise be
    // cut to 4464.
    table->tableNumber = WORD(number > 0 && number <= 0xFFFF ? number : 0);
    table->flag = char(body[80]);
    table->nameCounter = counter > 0 ? counter : 0;
    // The table starts empty whatever the body says; the attribute and record bodies that follow
    // fill it.
    table->attributeCount = 0;
    table->recordLength = 0;
    table->recordCount = 0;
    document->SetCurrentTable(table);
    return table;
}

int ReadDisplayRecord(KceDocument* document, std::span<const BYTE> body) {
    KceTable* table = document ? document->GetCurrentTable() : nullptr;
    const bool current = body.size() == DRAWING_DISPLAY_BODY;
    // Sizes from 91 to 99 fit neither layout and are refused, as is anything below 90.
    if (!table || (!current && body.size() < DRAWING_OLD_DISPLAY_BODY)) {
        return 1;
    }
    const DisplayLayout& at = current ? kDisplayLayout : kOldDisplayLayout;
    AttributeDisplayRecord record;
    for (int i = 0; i < DISPLAY_SLOTS; ++i) {
        DisplaySlot& slot = record.slots[std::size_t(i)];
        const std::size_t n = std::size_t(i);
        slot.offset = std::int16_t(U16(body, at.offsets + 2 * n));
        slot.width = body[at.widths + n];
        slot.textColor = U32(body, at.textColors + 4 * n);
        slot.backgroundColor = U32(body, at.backgrounds + 4 * n);
        slot.font = body[at.fonts + n];
        slot.fontHeight = U16(body, at.heights + 2 * n);
        slot.fontWidth = U16(body, at.fontWidths + 2 * n);
        slot.style = body[at.styles + n];
        slot.pointSize = body[at.pointSizes + n];
        // Both sizes must be 0 for the default look. Offset, width, text colour, font and style
        // stay as they were read.
        if (slot.fontHeight == 0 && slot.fontWidth == 0) {
            slot.fontHeight = 86;
            slot.fontWidth = 38;
            slot.pointSize = 10;
            slot.backgroundColor = 0x00FFFFFF;
        }
    }
    return StoreDisplayRecord(table->displayRecord, record) ? 0 : 1;
}

int ReadAttributeRecord(KceDocument* document, std::span<const BYTE> body) {
    KceTable* table = document ? document->GetCurrentTable() : nullptr;
    if (!table || body.size() < kAttributeHead) {
        return 1;
    }
    const std::string name = PaddedName(body);
    const char type = char(body[20]);
    const char position = char(body[21]);
    const long width = ReadWholeNumber(Piece(body, 22, 3));
    const long decimals = ReadWholeNumber(Piece(body, 25, 3));
    std::string defaultText;
    // For type L byte 28 is the default itself; for the others a length starts there.
    if (type == 'L') {
        defaultText.assign(1, char(body[28]));
    } else {
        const long length = ReadWholeNumber(Piece(body, 28, 3));
        // The size check above keeps this subtraction from wrapping. A body of 40 bytes has room
        // for 7 characters of default, so a length of 8 is refused.
        if (length < 0 || std::size_t(length) > body.size() - kAttributeHead) {
            return 1;
        }
        defaultText.assign(Piece(body, kAttributeHead, std::size_t(length)));
        if (HoldsZero(defaultText)) {
            return 1;
        }
    }
    if (width < 0 || decimals < 0 || decimals > width) {
        return 1;
    }
    return AddAttribute(document->GetCanvasWindow(), table, name, type, position, defaultText,
                        int(width), int(decimals))
               ? 0
               : 1;
}

int ReadRecordChunk(KceDocument* document, std::span<const BYTE> body) {
    KceTable* table = document ? document->GetCurrentTable() : nullptr;
    if (!table || body.size() < kRecordHead) {
        return 1;
    }
    const std::string name = PaddedName(body);
    const char state = char(body[20]);
    const std::size_t length = table->recordLength;
    if (length > body.size() - kRecordHead) {
        return 1;
    }
    const std::string_view fields = Piece(body, kRecordHead, length);
    if (HoldsZero(fields)) {
        return 1;
    }
    // A record length of 0 passes no field text. With no symbol given, CreateRecord keeps the name
    // from the file without making it unique.
    return CreateRecord(table, length ? &fields : nullptr, state, name, nullptr, true) ? 0 : 1;
}
