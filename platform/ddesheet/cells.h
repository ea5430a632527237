// The cells of a CSV file as a spreadsheet serves them: R1C1 ranges, and the "BIFF" records and
// the CF_TEXT of a range.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ddesheet {

// A sheet's cells by row, then column; a cell past the end of its row is empty.
using Cells = std::vector<std::vector<std::string>>;

// Reads CSV text: fields separated by commas, rows by line ends (CR LF or LF); a field in
// double quotes may hold commas, line ends and doubled quotes.
Cells ParseCsv(std::string_view text);
// The cells of a file; nullopt when it cannot be read.
std::optional<Cells> ReadCsvFile(const std::string& hostPath);

// A range of cells, 1-based and inclusive, as "R1C1" or "R2C1:R9C4" name it (letters in
// either case). Row or column 0, reversed corners and anything else are refused (nullopt).
struct Range {
    int firstRow = 1, firstColumn = 1, lastRow = 1, lastColumn = 1;
    bool operator==(const Range&) const = default;
};
std::optional<Range> ParseRange(std::string_view item);
std::string RangeName(const Range& range);
// The range every non-empty cell of the sheet lies in ("R1C1" for an empty sheet).
Range UsedRange(const Cells& cells);

// The range as a BIFF2 worksheet: BOF, one cell record per cell by rows (a NUMBER for a cell
// that reads wholly as a number, a LABEL of at most 255 characters otherwise, a BLANK for an
// empty cell), EOF.
std::vector<BYTE> BiffOfRange(const Cells& cells, const Range& range);
// The range as text: cells separated by tabs, rows ended by CR LF, zero-terminated.
std::vector<BYTE> TextOfRange(const Cells& cells, const Range& range);

}  // namespace ddesheet
