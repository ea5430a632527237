#include "data/oldrecords.h"

#include <string>
#include <string_view>

#include "data/fieldformat.h"
#include "data/internal.h"
#include "data/tables.h"

namespace {

constexpr std::size_t kNameBytes = 20;
constexpr std::size_t kAttributeHead = 33;  // name, letters, three numbers, 2 bytes
constexpr std::size_t kRecordHead = 23;     // name, state, 2 bytes

std::string_view Piece(std::span<const BYTE> body, std::size_t offset, std::size_t length) {
    return std::string_view(reinterpret_cast<const char*>(body.data()) + offset, length);
}

// A blank-padded name: up to its first zero byte, without trailing blanks.
std::string PaddedName(std::span<const BYTE> body) {
    std::string_view name = Piece(body, 0, kNameBytes);
    name = name.substr(0, name.find('\0'));
    return StoredName(name);
}

bool HoldsZero(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

}  // namespace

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
    if (type == 'L') {
        defaultText.assign(1, char(body[28]));
    } else {
        const long length = ReadWholeNumber(Piece(body, 28, 3));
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
    return CreateRecord(table, length ? &fields : nullptr, state, name, nullptr, true) ? 0 : 1;
}
