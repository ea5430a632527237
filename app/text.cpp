/*
 * Trims and searches short texts, where a blank means the space character alone, and moves whole
 * buffers to and from files piece by piece.
 */
#include "app/text.h"

#include <algorithm>

namespace {

constexpr std::size_t PIECE = 32767;
constexpr UINT FILE_FAILED = 0xFFFF;  // what _lread and _lwrite give for a failure

}  // namespace

void TrimLeft(std::string& text) {
    // For an empty text or blanks alone the search gives npos, which the minimum turns into the
    // text's size, so everything is erased.
    text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
}

void TrimRight(std::string& text) {
    while (text.size() > 1 && text.back() == ' ') {
        text.pop_back();
    }
}

std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void AppendChars(std::string& text, std::string_view source, std::size_t count) {
    text.append(source.data(), std::min(count, source.size()));
}

int CharPosition(std::string_view text, char c) {
    const auto at = text.find(c);
    return at == std::string_view::npos ? 0 : int(at + 1);
}

std::size_t HugeRead(HFILE file, std::span<BYTE> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        // A buffer of 40000 bytes goes as 32767 and then 7233.
        const auto piece = UINT(std::min(PIECE, buffer.size() - done));
        const UINT read = _lread(file, buffer.data() + done, piece);
        if (read == FILE_FAILED || read == 0) {
            break;
        }
        done += read;
        // A short piece means the end of the file; its bytes are already counted.
        if (read < piece) {
            break;
        }
    }
    return done;
}

std::size_t HugeWrite(HFILE file, std::span<const BYTE> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const auto piece = UINT(std::min(PIECE, buffer.size() - done));
        const UINT written = _lwrite(file, buffer.data() + done, piece);
        // A piece written in part is not counted, so the result is a sum of whole pieces.
        if (written != piece) {
            break;
        }
        done += written;
    }
    return done;
}
