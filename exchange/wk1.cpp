/*
 * Turns tables into a worksheet byte stream in memory and, in the other direction, decodes a
 * worksheet one record at a time into a cell. On export, all refusals are settled first, then the
 * fixed header records, the cells row by row and an end record go into one buffer, which reaches
 * the disk only when complete. Each record states its length ahead of its body, so the writers
 * must emit exactly the bytes they announce. On import, the cell's format byte decides whether its
 * number becomes date or time text.
 */
#include "exchange/wk1.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/messages.h"
#include "data/fieldformat.h"
#include "exchange/bytes.h"

namespace {

// Eight bytes, the four-byte cell pattern twice over. The record lengths below count on these
// sizes: six cell patterns and one extra byte make 25.
constexpr BYTE kUndefinedRange[] = {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00};
constexpr BYTE kUndefinedCell[] = {0xFF, 0xFF, 0x00, 0x00};
constexpr BYTE kProtected = 0xFF;
constexpr BYTE kDateFormat = 0xF9;
constexpr BYTE kTimeFormat = 0xF7;

// Needs at least one column and one row, because the range record stores the last index of each: 3
// columns and 10 rows give 2 and 9. `widths` must hold an entry for every column.
void WriteHeader(ByteWriter& out, int columns, long rows, const std::vector<BYTE>& widths) {
    out.Record(0x00, 2);  // BOF
    out.Word(0x0406);
    out.Record(0x06, 8);  // RANGE
    out.Word(0);
    out.Word(0);
    out.Word(columns - 1);
    out.Word(static_cast<unsigned>(rows - 1));
    out.Record(0x96, 6 * columns);
    for (int c = 0; c < columns; ++c) {
        out.Word(c);
        out.Word(0);
        out.Word(static_cast<unsigned>(rows));
    }
    const std::pair<unsigned, unsigned> bytes[] = {
        {0x2F, 1}, {0x02, 0xFF}, {0x03, 0x00}, {0x04, 0x00}, {0x05, 0xFF}};
    for (auto [type, value] : bytes) {
        out.Record(type, 1);
        out.Byte(value);
    }
    out.Record(0x07, 32);  // WINDOW1
    out.Word(0);
    out.Word(0);
    out.Byte(0x71);
    out.Byte(0);
    for (unsigned word : {9, 6, 20, 0, 0, 0, 0, 0, 0, 4, 4, 72, 0}) {
        out.Word(word);
    }
    for (int c = 0; c < columns; ++c) {
        // A column whose width lies outside 10 to 127 gets no width record at all.
        if (widths[c] >= 10 && widths[c] <= 127) {
            out.Record(0x08, 3);  // COLW1
            out.Word(c);
            out.Byte(widths[c]);
        }
    }
    out.Record(0x64, 32);
    out.Zeros(32);
    out.Record(0x18, 25);  // TABLE
    out.Byte(0);
    out.Repeat(kUndefinedCell, 6);
    out.Record(0x19, 25);  // QRANGE
    out.Repeat(kUndefinedCell, 6);
    out.Byte(0);
    out.Record(0x1A, 8);  // PRANGE
    out.Repeat(kUndefinedRange, 1);
    out.Record(0x30, 1);
    out.Byte(0);
    for (unsigned type : {0x1C, 0x1B}) {  // FRANGE, SRANGE
        out.Record(type, 8);
        out.Repeat(kUndefinedRange, 1);
    }
    for (unsigned type : {0x1D, 0x23}) {  // KRANGE, KRANGE2
        out.Record(type, 9);
        out.Repeat(kUndefinedRange, 1);
        out.Byte(0);
    }
    out.Record(0x67, 25);  // RRANGES
    out.Repeat(kUndefinedCell, 6);
    out.Byte(0);
    out.Record(0x69, 40);  // MRANGES
    out.Repeat(kUndefinedCell, 10);
    for (unsigned type : {0x20, 0x66}) {  // HRANGE, PARSERANGES
        out.Record(type, 16);
        out.Repeat(kUndefinedCell, 4);
    }
    out.Record(0x24, 1);  // PROTEC
    out.Byte(0);
    for (unsigned type : {0x25, 0x26}) {  // FOOTER, HEADER
        out.Record(type, 242);
        out.Zeros(242);
    }
    out.Record(0x27, 40);  // SETUP
    out.Zeros(40);
    out.Record(0x28, 10);  // MARGINS
    for (unsigned word : {4, 76, 66, 2, 2}) {
        out.Word(word);
    }
    out.Record(0x29, 1);  // LABELFMT
    out.Byte(0x27);
    out.Record(0x2A, 16);  // TITLES
    out.Repeat(kUndefinedCell, 4);
    // The body adds up to the announced 439: 13 ranges of 8 bytes are 104, then 3 + 6 + 320 + 3 +
    // 3. Changing a part means changing the total.
    out.Record(0x2D, 439);  // GRAPH
    out.Repeat(kUndefinedRange, 13);
    out.Byte(4);
    out.Byte(0);
    out.Byte(0);
    for (int i = 0; i < 6; ++i) {
        out.Byte(3);
    }
    out.Zeros(320);
    out.Byte(0x71);
    out.Byte(0x71);
    out.Byte(1);
    out.Zeros(3);
}

// The five bytes that open each cell record: format at offset 0, column at 1, row at 3.
// Wk1ReadCell picks them up at the same offsets.
void CellAddress(ByteWriter& out, BYTE format, int column, long row) {
    out.Byte(format);
    out.Word(column);
    out.Word(static_cast<unsigned>(row));
}

void WriteLabel(ByteWriter& out, int column, long row, std::string_view text) {
    text = text.substr(0, WK1_MAX_LABEL);
    // The extra 7 are the five address bytes, the prefix character and the closing zero. A text of
    // 300 bytes is cut to 239 and gives a body of 246.
    out.Record(0x0F, static_cast<unsigned>(text.size()) + 7);
    CellAddress(out, kProtected, column, row);
    out.Byte('\'');
    out.Text(text);
    out.Byte(0);
}

void WriteInteger(ByteWriter& out, int column, long row, int value) {
    out.Record(0x0D, 7);
    CellAddress(out, kProtected, column, row);
    out.Word(static_cast<unsigned>(value) & 0xFFFF);
}

void WriteNumber(ByteWriter& out, int column, long row, double value) {
    out.Record(0x0E, 13);
    CellAddress(out, kProtected, column, row);
    out.Double(value);
}

// DATE(year - 1900, month, day) or TIME(hours, minutes, seconds) with its value.
void WriteFormula(ByteWriter& out, const ExportCell& cell, long row) {
    const bool date = cell.kind == ExportCell::Date;
    // 26 is 5 for the address, 8 for the cached value, 2 for the formula's length and 11 for the
    // formula: three constants of 3 bytes, the function and the end byte.
    out.Record(0x10, 26);
    CellAddress(out, date ? kDateFormat : kTimeFormat, cell.column, row);
    out.Double(cell.value);
    out.Word(11);
    // For a time, the year, month and day fields carry hours, minutes and seconds and go out
    // unchanged. For a date the year is made relative to 1900, so 2024 is written as 124.
    for (int part : {date ? cell.year - 1900 : cell.year, cell.month, cell.day}) {
        out.Byte(0x05);
        out.Word(static_cast<unsigned>(part));
    }
    out.Byte(date ? 0x36 : 0x40);
    out.Byte(0x03);
}

void WriteRecordRow(ByteWriter& out, const std::vector<ExportCell>& cells, long row) {
    for (const ExportCell& cell : cells) {
        switch (cell.kind) {
            case ExportCell::Label:
                WriteLabel(out, cell.column, row, cell.text);
                break;
            case ExportCell::Logical:
                WriteInteger(out, cell.column, row, cell.value != 0);
                break;
            case ExportCell::Number:
                // The integer record holds 16 bits that are read back as signed, so 40000 would
                // return as -25536. Larger, negative and fractional values therefore go out as
                // doubles.
                if (cell.whole && cell.value >= 0 && cell.value <= 32767) {
                    WriteInteger(out, cell.column, row, static_cast<int>(cell.value));
                } else {
                    WriteNumber(out, cell.column, row, cell.value);
                }
                break;
            case ExportCell::Date:
            case ExportCell::Time:
                WriteFormula(out, cell, row);
                break;
        }
    }
}

}  // namespace

int BuildWk1(ExportTableList tables, BYTE flags, std::vector<BYTE>& bytes) {
    int columns = 0;
    long rows = 0;
    std::vector<BYTE> widths;
    // The empty check comes first, so the width calculation never sees an empty table list.
    if (tables.empty() || Wk1ColumnWidths(tables, flags, widths) != 0) {
        return 18;
    }
    Wk1SheetExtent(tables, flags, columns, rows);
    if (columns == 0) {
        return 18;
    }
    for (const KceTable* table : tables) {
        if (table->recordCount == 0 || !table->firstRecord) {
            return 19;
        }
    }
    // Must precede the header: within these limits each row and column number fits the 16-bit
    // words it is narrowed to.
    if (columns > WK1_MAX_COLUMNS || rows > WK1_MAX_ROWS) {
        return 8;
    }
    ByteWriter out;
    WriteHeader(out, columns, rows, widths);
    long row = 0;
    std::vector<std::string> names;
    std::vector<ExportCell> cells;
    for (const KceTable* table : tables) {
        HeadingCells(*table, flags, names);
        for (std::size_t c = 0; c < names.size(); ++c) {
            WriteLabel(out, static_cast<int>(c), row, names[c]);
        }
        ++row;
        DWORD written = 0;
        // Ends at the stated record count or at the end of the chain, whichever comes first.
        for (const KceObject* record = table->firstRecord; record && written < table->recordCount;
             record = record->next, ++written, ++row) {
            RecordCells(*table, *record, flags, cells);
            WriteRecordRow(out, cells, row);
        }
        // Skips the blank row plus a row for each record the chain lacked. With a count of 5 but 3
        // records from row 1, `row` goes from 4 to 7, just where five records would have put the
        // next heading.
        row += 1 + static_cast<long>(table->recordCount - written);
    }
    out.Record(0x01, 0);  // EOF
    // Assigned only on success, so a refused export leaves the caller's vector as it was.
    bytes = std::move(out.Bytes());
    return 0;
}

int ExportWk1(ExportTableList tables, BYTE flags, HWND owner, const char* fileName) {
    std::vector<BYTE> bytes;
    if (const int message = BuildWk1(tables, flags, bytes); message != 0) {
        ShowMessage(owner, message);
        return 1;
    }
    return WriteExportFile(owner, fileName, bytes) ? 0 : 1;
}

// Includes 0xF9, the format the export gives its dates, so they read back as dates. The plain
// format 0xFF is in neither this set nor the time set.
bool Wk1IsDateFormat(int format) {
    switch (format) {
        case 0xE2:
        case 0xE3:
        case 0xE4:
        case 0xE9:
        case 0xEA:
        case 0xF2:
        case 0xF3:
        case 0xF4:
        case 0xF9:
        case 0xFA:
            return true;
        default:
            return false;
    }
}

bool Wk1IsTimeFormat(int format) {
    switch (format) {
        case 0xE7:
        case 0xE8:
        case 0xEB:
        case 0xEC:
        case 0xF7:
        case 0xF8:
        case 0xFB:
        case 0xFC:
            return true;
        default:
            return false;
    }
}

// The caller fills `text` with the plain number first, since other formats leave it untouched.
void Wk1FormatDateTime(int format, std::string& text, double value) {
    if (Wk1IsDateFormat(format)) {
        text = SheetDateText(value);
    } else if (Wk1IsTimeFormat(format)) {
        text = SheetTimeText(value);
    }
}

namespace {

long Signed16(unsigned word) {
    // Narrows to 16 bits and then reinterprets the sign: 0xFFFF becomes -1.
    return static_cast<short>(static_cast<WORD>(word));
}

}  // namespace

// A record without a cell still returns CELL_READ with only `type` updated, so callers must check
// the type before using the other fields.
int Wk1ReadCell(CellReader& reader, SheetCell& cell) {
    unsigned type = 0;
    int status = ReadSheetRecord(reader, type);
    ByteReader body(reader.body);
    if (status == CELL_READ) {
        cell.type = static_cast<int>(type);
        switch (type) {
            case 0x01:  // EOF
                status = CELL_END;
                break;
            case 0x0D:  // INTEGER
                cell.format = body.Byte(0);
                cell.column = body.Word(1);
                cell.row = body.Word(3);
                cell.integer = Signed16(body.Word(5));
                cell.value = static_cast<double>(cell.integer);
                cell.text = std::to_string(cell.integer);
                Wk1FormatDateTime(cell.format, cell.text, cell.value);
                break;
            case 0x0E:    // NUMBER
            case 0x10: {  // FORMULA: its cached value
                cell.format = body.Byte(0);
                cell.column = body.Word(1);
                cell.row = body.Word(3);
                cell.value = body.Double(5);
                // Infinities and NaN become 0 before the text and the integer are derived from the
                // value.
                if (!std::isfinite(cell.value)) {
                    cell.value = 0;
                }
                cell.text = NumberText(cell.value);
                // Converting a double that does not fit the integer is undefined, so a large value
                // such as 3e9 leaves `integer` at 0 while `value` keeps it.
                cell.integer =
                    std::fabs(cell.value) < 2147483647.0 ? static_cast<long>(cell.value) : 0;
                Wk1FormatDateTime(cell.format, cell.text, cell.value);
                break;
            }
            case 0x0F: {  // LABEL: the prefix character dropped, up to its zero
                cell.column = body.Word(1);
                cell.row = body.Word(3);
                // Offset 5 holds the prefix character. A shorter body must stop here, before the
                // subtraction below could go under zero.
                if (body.Size() < 6) {
                    status = CELL_INVALID;
                    break;
                }
                std::string_view text = body.Text(6, body.Size() - 6);
                // Without a zero byte, find gives npos and the whole remainder is kept.
                cell.text = text.substr(0, text.find('\0'));
                cell.format = 0;
                break;
            }
            case 0x4B:  // a password-protected worksheet
                status = CELL_PASSWORD;
                break;
            default:  // every other record is skipped by its length
                break;
        }
        // One check covers all the field reads above: a body too short for its record type makes
        // the cell invalid.
        if (status == CELL_READ && !body.ok()) {
            status = CELL_INVALID;
        }
    }
    if (status != CELL_READ) {
        // The end of the sheet is reported this way too. If the record failed before its row was
        // read, the row passed on is the one the caller left in `cell`.
        return ReportImportStatus(reader.owner, status, cell.row);
    }
    return CELL_READ;
}
