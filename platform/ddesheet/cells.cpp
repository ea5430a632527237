// CSV cells, R1C1 ranges and the data of a range.
#include "cells.h"

#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <fstream>
#include <iterator>

namespace ddesheet {

namespace {

// Turns CSV text into rows of strings and writes a rectangle of those cells out as BIFF2 bytes or
// tab-separated text. ReadCsvFile takes a file in whole and passes it to ParseCsv; ParseRange
// turns a range's name into 1-based corners. BiffOfRange and TextOfRange then walk these corners
// row by row and fetch each text through CellAt, so a range may reach past the sheet and finds
// empty cells there. The functions share no changing state.
void PutWord(std::vector<BYTE>& out, unsigned value) {
    out.push_back(static_cast<BYTE>(value & 0xFF));
    out.push_back(static_cast<BYTE>((value >> 8) & 0xFF));
}

// A record is its type and its body's length, each as a little-endian word, then the body. The
// length has only 16 bits; the longest body built here is a full label, 7 + 1 + 255 = 263 bytes.
void PutRecord(std::vector<BYTE>& out, unsigned type, const std::vector<BYTE>& body) {
    PutWord(out, type);
    PutWord(out, static_cast<unsigned>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

// The cell's value when the whole text (blanks around it aside) reads as a number.
std::optional<double> NumberOf(const std::string& text) {
    std::size_t first = text.find_first_not_of(' ');
    // An empty text and one of blanks only have no first character to trim to, so they are no
    // number.
    if (first == std::string::npos)
        return std::nullopt;
    std::size_t last = text.find_last_not_of(' ');
    std::string trimmed = text.substr(first, last - first + 1);
    char* end = nullptr;
    double value = std::strtod(trimmed.c_str(), &end);
    // strtod must have used up the whole text, so "12 pcs" stays text, and isfinite turns away
    // what overflows a double, such as "1e999".
    if (end != trimmed.c_str() + trimmed.size() || !std::isfinite(value) ||
        std::isalpha(static_cast<unsigned char>(trimmed.front())) ||
        std::isalpha(static_cast<unsigned char>(trimmed.back())))
        return std::nullopt;  // "inf", "nan" and hex floats stay text
    return value;
}

// The shared empty string lets a missing cell be returned by reference like a real one. The
// reference holds only while the cells are left unchanged.
const std::string& CellAt(const Cells& cells, int row, int column) {
    static const std::string empty;
    if (row < 1 || static_cast<std::size_t>(row) > cells.size())
        return empty;
    const auto& r = cells[row - 1];
    return column >= 1 && static_cast<std::size_t>(column) <= r.size() ? r[column - 1] : empty;
}

// "R<digits>C<digits>" at the start of `text`; the rest is left in it.
bool ParseCorner(std::string_view& text, int& row, int& column) {
    auto number = [&text](char letter, int& value) {
        if (text.empty() || std::toupper(static_cast<unsigned char>(text.front())) != letter)
            return false;
        text.remove_prefix(1);
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars reads a minus sign, so the test for values below 1 refuses "R-3" as well as
        // "R0"; too many digits for an int come back as an error.
        if (error != std::errc() || end == text.data() || value < 1)
            return false;
        text.remove_prefix(static_cast<std::size_t>(end - text.data()));
        return true;
    };
    return number('R', row) && number('C', column);
}

}  // namespace

Cells ParseCsv(std::string_view text) {
    Cells cells;
    std::vector<std::string> row;
    std::string field;
    // `any` tells whether the row in progress has had a character, which is how the end of the
    // text is told from a row still open.
    bool quoted = false, any = false;
    auto endField = [&] {
        row.push_back(std::move(field));
        // A moved-from string has no promised content, so it is cleared before the next field is
        // added to it.
        field.clear();
    };
    auto endRow = [&] {
        endField();
        cells.push_back(std::move(row));
        row.clear();
        any = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            // Two quotes inside a quoted field stand for one, and the second is skipped here:
            // "a""b" in quotes reads as a"b.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
            continue;
        }
        any = true;
        if (c == '"')
            quoted = true;
        else if (c == ',')
            endField();
        else if (c == '\n')
            endRow();
        else if (c != '\r')
            field += c;
    }
    // Closes a last row that has no line end. After "a,b\n" nothing is pending and no row is
    // added, while "a,b" still gets its only row here.
    if (any || !field.empty() || !row.empty())
        endRow();
    return cells;
}

std::optional<Cells> ReadCsvFile(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        return std::nullopt;
    return ParseCsv(text);
}

std::optional<Range> ParseRange(std::string_view item) {
    Range r;
    if (!ParseCorner(item, r.firstRow, r.firstColumn))
        return std::nullopt;
    r.lastRow = r.firstRow;
    r.lastColumn = r.firstColumn;
    if (!item.empty()) {
        if (item.front() != ':')
            return std::nullopt;
        item.remove_prefix(1);
        // The second corner must use up the rest of the text, so "R1C1:R2C2x" is refused.
        if (!ParseCorner(item, r.lastRow, r.lastColumn) || !item.empty())
            return std::nullopt;
    }
    if (r.lastRow < r.firstRow || r.lastColumn < r.firstColumn)
        return std::nullopt;
    return r;
}

std::string RangeName(const Range& r) {
    std::string name = "R" + std::to_string(r.firstRow) + "C" + std::to_string(r.firstColumn);
    // A range of one cell gets the short name, R2C3 and not R2C3:R2C3; ParseRange reads both as
    // the same range.
    if (r.lastRow != r.firstRow || r.lastColumn != r.firstColumn)
        name += ":R" + std::to_string(r.lastRow) + "C" + std::to_string(r.lastColumn);
    return name;
}

Range UsedRange(const Cells& cells) {
    // The first corner stays at R1C1 and only the last one grows: a lone value in row 3, column 2
    // gives R1C1:R3C2.
    Range r;
    for (std::size_t row = 0; row < cells.size(); ++row)
        for (std::size_t column = 0; column < cells[row].size(); ++column)
            if (!cells[row][column].empty()) {
                r.lastRow = std::max(r.lastRow, static_cast<int>(row + 1));
                r.lastColumn = std::max(r.lastColumn, static_cast<int>(column + 1));
            }
    return r;
}

std::vector<BYTE> BiffOfRange(const Cells& cells, const Range& range) {
    std::vector<BYTE> out;
    PutRecord(out, 0x0009, {0x02, 0x00, 0x10, 0x00});  // BOF: BIFF2, a worksheet
    for (int row = range.firstRow; row <= range.lastRow; ++row)
        for (int column = range.firstColumn; column <= range.lastColumn; ++column) {
            const std::string& text = CellAt(cells, row, column);
            std::vector<BYTE> body;
            // The records count rows and columns from 0, so R1C1 is written as 0, 0.
            PutWord(body, static_cast<unsigned>(row - 1));
            PutWord(body, static_cast<unsigned>(column - 1));
            body.insert(body.end(), 3, 0);  // the cell's attributes
            if (text.empty()) {
                PutRecord(out, 0x0001, body);
            } else if (auto number = NumberOf(text)) {
                // The double goes out lowest byte first whatever the host's byte order: 1.0 is
                // 0x3FF0000000000000 and becomes six zero bytes, then F0 and 3F.
                auto bits = std::bit_cast<std::uint64_t>(*number);
                for (int i = 0; i < 8; ++i)
                    body.push_back(static_cast<BYTE>(bits >> (8 * i)));
                PutRecord(out, 0x0003, body);
            } else {
                // The label's length is a single byte, so a text of 300 characters is cut to its
                // first 255.
                std::size_t length = std::min<std::size_t>(text.size(), 255);
                body.push_back(static_cast<BYTE>(length));
                body.insert(body.end(), text.begin(), text.begin() + static_cast<long>(length));
                PutRecord(out, 0x0004, body);
            }
        }
    PutRecord(out, 0x000A, {});
    return out;
}

std::vector<BYTE> TextOfRange(const Cells& cells, const Range& range) {
    std::string text;
    for (int row = range.firstRow; row <= range.lastRow; ++row) {
        for (int column = range.firstColumn; column <= range.lastColumn; ++column) {
            if (column > range.firstColumn)
                text += '\t';
            text += CellAt(cells, row, column);
        }
        text += "\r\n";
    }
    std::vector<BYTE> out(text.begin(), text.end());
    // The terminating zero counts in the size: cells "a" and "b" in one row give a, tab, b, CR, LF
    // and zero, 6 bytes.
    out.push_back(0);
    return out;
}

}  // namespace ddesheet
