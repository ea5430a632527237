/*
 * Exports tables as a worksheet built wholly in memory and then written at once, and reads
 * worksheets back one record a call. BuildBiff checks the sizes, writes the fixed head and gathers
 * each row's cells in a buffer, because a block's ROW records come before its cells yet hold
 * offsets that depend on their sizes. ReadBiffCell picks a reader by biffState: reading starts as
 * BIFF2 and moves to BIFF3 when that version's opening record turns up. Both readers share the
 * CellReader, whose offset must stay in step with its stream, and fill a copy that replaces the
 * caller's cell at the end.
 */
#include "exchange/biff.h"

#include <bit>
#include <cmath>
#include <cstdio>

#include "app/messages.h"
#include "data/fieldformat.h"
#include "exchange/bytes.h"

namespace {

// A cell's format byte is an index into this table, so the order is fixed: 12 is the date and 19
// the time the export uses, and the import tests 12 to 15 and 20 for dates and 18 and 19 for
// times.
constexpr const char* kFormats[] = {"General",
                                    "0",
                                    "0.00",
                                    "#,##0",
                                    "#,##0.00",
                                    "$#,##0 ;($#,##0)",
                                    "$#,##0 ;[Red]($#,##0)",
                                    "$#,##0.00 ;($#,##0.00)",
                                    "$#,##0.00 ;[Red]($#,##0.00)",
                                    "0%",
                                    "0.00%",
                                    "0.00E+00",
                                    "m/d/yy",
                                    "d-mmm-yy",
                                    "d-mmm",
                                    "mmm-yy",
                                    "h:mm AM/PM",
                                    "h:mm:ss AM/PM",
                                    "h:mm",
                                    "h:mm:ss",
                                    "m/d/yy h:mm"};
constexpr const char* kNames[] = {"Criteria",   "Database",     "Data_Form",
                                  "Print_Area", "Print_Titles", "Recorder"};
constexpr int kDateIndex = 12;
constexpr int kTimeIndex = 19;
// The reader divides a row number by the same 32 to find its block in an INDEX record.
constexpr int kBlockRows = 32;

// Each record states its body length ahead of the body, so a field added or dropped here must
// change that number too. `widths` needs an entry for each of the `columns`.
void WriteHeader(ByteWriter& out, int columns, long rows, const std::vector<BYTE>& widths) {
    out.Record(0x09, 4);  // BOF
    out.Word(2);
    out.Word(0x0010);
    const std::pair<unsigned, unsigned> words[] = {{0x0C, 100}, {0x0D, 1}, {0x0E, 1}, {0x0F, 1}};
    for (auto [type, value] : words) {
        out.Record(type, 2);
        out.Word(value);
    }
    out.Record(0x10, 8);  // DELTA
    out.Double(0.001);
    const std::pair<unsigned, unsigned> more[] = {
        {0x11, 0}, {0x22, 0}, {0x2A, 1}, {0x2B, 1}, {0x25, 0x80FF}};
    for (auto [type, value] : more) {
        out.Record(type, 2);
        out.Word(value);
    }
    // Four fonts that differ in the attribute word alone, 0 to 3. The length 9 is two words, the
    // name's length byte and its 4 letters.
    for (unsigned attributes = 0; attributes < 4; ++attributes) {  // FONT
        out.Record(0x31, 9);
        out.Word(200);
        out.Word(attributes);
        out.Byte(4);
        out.Text("Helv");
    }
    out.Record(0x14, 3);  // HEADER
    out.Byte(2);
    out.Text("&f");
    out.Record(0x15, 8);  // FOOTER
    out.Byte(7);
    out.Text("Page &p");
    const double margins[] = {0.75, 0.75, 1.0, 1.0};
    for (unsigned i = 0; i < 4; ++i) {
        out.Record(0x26 + i, 8);
        out.Double(margins[i]);
    }
    for (int c = 0; c < columns; ++c) {
        // A width outside 10 to 127 gets no record, which leaves the column at the default width.
        // The unit is 1/256 of a character: 10 gives 10 * 256 + 182 = 2742.
        if (widths[c] >= 10 && widths[c] <= 127) {
            out.Record(0x24, 4);  // COLWIDTH
            out.Byte(c);
            out.Byte(c);
            out.Word(widths[c] * 256 + 182);
        }
    }
    out.Record(0x1F, 2);  // FORMATCOUNT
    // Must equal the number of entries in kFormats.
    out.Word(21);
    for (std::string_view format : kFormats) {
        out.Record(0x1E, static_cast<unsigned>(format.size()) + 1);
        out.Byte(static_cast<unsigned>(format.size()));
        out.Text(format);
    }
    // One XF record per cell look (general, date, time): readers that take a cell's number
    // format from its XF rather than from the cell find the same format there.
    for (int format : {0, kDateIndex, kTimeIndex}) {
        out.Record(0x43, 4);
        out.Byte(0);
        out.Byte(0);
        // The low six bits hold the format: 0x4C for date 12, 0x53 for time 19. The order of the
        // loop makes these XF 0, 1 and 2, the numbers CellStart puts into its cells.
        out.Byte(0x40 | format);
        out.Byte(0);
    }
    for (std::string_view name : kNames) {
        // Six single bytes go with the name: "Criteria" has 8 letters and gives a body of 14.
        out.Record(0x18, static_cast<unsigned>(name.size()) + 6);
        out.Byte(0x00);
        out.Byte(0x6D);
        out.Byte(0x2F);
        out.Byte(static_cast<unsigned>(name.size()));
        out.Byte(0);
        out.Text(name);
        out.Byte(0);
    }
    out.Record(0x00, 8);  // DIMENSIONS
    // Each pair is a first index and the one past the last, so the counts go in unchanged.
    out.Word(0);
    out.Word(static_cast<unsigned>(rows));
    out.Word(0);
    out.Word(columns);
}

// Writes the record head and the seven bytes that begin a cell's body: row, column and three
// attribute bytes. `length` is the whole body, these seven included. A date cell gets the
// attributes 0x41, 12, 0 and so names its format twice, through XF 1 and directly.
void CellStart(ByteWriter& out, unsigned type, unsigned length, long row, int column, int format) {
    out.Record(type, length);
    out.Word(static_cast<unsigned>(row));
    out.Word(column);
    out.Byte(0x40 | (format == kDateIndex ? 1 : format == kTimeIndex ? 2 : 0));
    out.Byte(format);
    out.Byte(0);
}

void WriteLabel(ByteWriter& out, long row, int column, std::string_view text) {
    // The length is stored in one byte, so the text is cut before either length is computed. The
    // body is then 7 + 1 + text: 5 letters give 13.
    text = text.substr(0, BIFF_MAX_LABEL);
    CellStart(out, 0x04, static_cast<unsigned>(text.size()) + 8, row, column, 0);
    out.Byte(static_cast<unsigned>(text.size()));
    out.Text(text);
}

// `value` must lie in 0 to 65535, since Word drops the higher bits; WriteCells tests this before
// it converts a number.
void WriteInteger(ByteWriter& out, long row, int column, int format, unsigned value) {
    CellStart(out, 0x02, 9, row, column, format);
    out.Word(value);
}

void WriteNumber(ByteWriter& out, long row, int column, int format, double value) {
    CellStart(out, 0x03, 15, row, column, format);
    out.Double(value);
}

void WriteCells(ByteWriter& out, const std::vector<ExportCell>& cells, long row) {
    for (const ExportCell& cell : cells) {
        switch (cell.kind) {
            case ExportCell::Label:
                WriteLabel(out, row, cell.column, cell.text);
                break;
            case ExportCell::Logical:
                CellStart(out, 0x05, 9, row, cell.column, 0);
                out.Byte(cell.value != 0);
                out.Byte(0);
                break;
            case ExportCell::Number:
                // INTEGER holds an unsigned 16-bit value: 40000 marked as whole goes there, while
                // -1, 2.5 and 70000 become NUMBER records.
                if (cell.whole && cell.value >= 0 && cell.value <= 65535) {
                    WriteInteger(out, row, cell.column, 0, static_cast<unsigned>(cell.value));
                } else {
                    WriteNumber(out, row, cell.column, 0, cell.value);
                }
                break;
            case ExportCell::Date:
                // Day 65535 is the last that fits an INTEGER; later dates keep the same format in
                // a NUMBER.
                if (cell.value <= 65535) {
                    WriteInteger(out, row, cell.column, kDateIndex,
                                 static_cast<unsigned>(cell.value));
                } else {
                    WriteNumber(out, row, cell.column, kDateIndex, cell.value);
                }
                break;
            case ExportCell::Time:
                WriteNumber(out, row, cell.column, kTimeIndex, cell.value);
                break;
        }
    }
}

// One row of the sheet as written: its cells' bytes and column count (both 0 for a blank row).
struct RowBytes {
    ByteWriter cells;
    int columns = 0;
};

// Writes a block's ROW records, then its cells.
void WriteBlock(ByteWriter& out, long firstRow, std::vector<RowBytes>& block) {
    // Counted ahead of the writing because the first ROW record's offset spans all the ROW records
    // after it.
    int rowRecords = 0;
    for (const RowBytes& row : block) {
        rowRecords += row.cells.Size() != 0;
    }
    bool first = true;
    std::size_t previous = 0;
    for (std::size_t i = 0; i < block.size(); ++i) {
        const std::size_t size = block[i].cells.Size();
        // A blank row gets no ROW record but still takes its index, so the rows below it keep
        // their sheet row numbers.
        if (size) {
            out.Record(0x08, 13);
            out.Word(static_cast<unsigned>(firstRow + static_cast<long>(i)));
            out.Word(0);
            out.Word(block[i].columns);
            out.Word(0x80FF);
            out.Word(0);
            out.Byte(0);
            // The first offset leads from the end of its own record to the block's first cell. A
            // ROW record takes 4 + 13 = 17 bytes, so with three of them it is 17 * 2 = 34. A later
            // record gives the byte size of the cells in the row above.
            out.Word(first ? 17u * (rowRecords - 1) : static_cast<unsigned>(previous));
            first = false;
        }
        previous = size;
    }
    // The cells must follow in the order of the ROW records, or the offsets just written would
    // point at other rows.
    for (RowBytes& row : block) {
        out.Text({reinterpret_cast<const char*>(row.cells.Bytes().data()), row.cells.Size()});
    }
    // The caller goes on filling the same vector with the next block.
    block.clear();
}

}  // namespace

int BuildBiff(ExportTableList tables, BYTE flags, std::vector<BYTE>& bytes) {
    int columns = 0;
    long rows = 0;
    std::vector<BYTE> widths;
    // A null table is refused here; the loops below dereference each table with no test of their
    // own.
    if (Wk1ColumnWidths(tables, flags, widths) != 0) {
        return 19;
    }
    Wk1SheetExtent(tables, flags, columns, rows);
    if (columns == 0 || rows == 0) {
        return 19;
    }
    if (tables.empty() || !tables[0]) {
        return 18;
    }
    if (tables[0]->recordCount == 0 || !tables[0]->firstRecord) {
        return 19;
    }
    // Must come before any writing: row and column numbers go out as 16-bit words, and COLWIDTH
    // has one byte for a column.
    if (columns > BIFF_MAX_COLUMNS || rows > BIFF_MAX_ROWS) {
        return 8;
    }
    ByteWriter out;
    WriteHeader(out, columns, rows, widths);
    std::vector<RowBytes> block;
    long blockStart = 0;
    long row = 0;
    // The one place where `row` advances, so that blockStart plus an index in the block is the
    // row's number on the sheet. A full block is written at once, and the next starts at the row
    // after it.
    auto finishRow = [&](RowBytes&& written) {
        block.push_back(std::move(written));
        ++row;
        if (block.size() == kBlockRows) {
            WriteBlock(out, blockStart, block);
            blockStart = row;
        }
    };
    std::vector<std::string> names;
    std::vector<ExportCell> cells;
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const KceTable* table = tables[t];
        // One blank row separates a table from the one before.
        if (t > 0) {
            finishRow({});
        }
        HeadingCells(*table, flags, names);
        RowBytes heading;
        heading.columns = static_cast<int>(names.size());
        for (std::size_t c = 0; c < names.size(); ++c) {
            // The row number is stored in the cell itself, so cells are written before finishRow
            // moves `row` on.
            WriteLabel(heading.cells, row, static_cast<int>(c), names[c]);
        }
        finishRow(std::move(heading));
        DWORD written = 0;
        // Stops at the end of the chain or at recordCount, whichever comes first, so a longer
        // chain cannot add rows.
        for (const KceObject* record = table->firstRecord; record && written < table->recordCount;
             record = record->next, ++written) {
            RecordCells(*table, *record, flags, cells);
            RowBytes line;
            line.columns = table->attributeCount + ExtraColumnCount(flags);
            WriteCells(line.cells, cells, row);
            finishRow(std::move(line));
        }
        // A chain shorter than recordCount is filled up with blank rows: a count of 5 with 3
        // records gives 2. The table thus takes the same number of rows either way.
        for (; written < table->recordCount; ++written) {
            finishRow({});
        }
    }
    // The last block is usually short: 70 rows make blocks of 32, 32 and 6.
    if (!block.empty()) {
        WriteBlock(out, blockStart, block);
    }
    out.Record(0x3D, 9);  // WINDOW1
    for (BYTE b : {0x78, 0x00, 0x3C, 0x00, 0x72, 0x24, 0x65, 0x13, 0x00}) {
        out.Byte(b);
    }
    out.Record(0x0A, 0);  // EOF
    bytes = std::move(out.Bytes());
    return 0;
}

int ExportTablesToExcel(ExportTableList tables, BYTE flags, HWND owner, const char* fileName) {
    std::vector<BYTE> bytes;
    // The sheet is complete before the file is touched, so a refused export writes nothing.
    if (const int message = BuildBiff(tables, flags, bytes); message != 0) {
        ShowMessage(owner, message);
        return 1;
    }
    return WriteExportFile(owner, fileName, bytes) ? 0 : 1;
}

bool IsBiffDateFormat(int format) {
    return (format >= 12 && format <= 15) || format == 20;
}

// Bit 1 says that the upper 30 bits are a signed integer, otherwise they are the top of a double
// whose other bits are 0; bit 0 divides by 100. 0x134B is 4939: both bits are set, 4939 >> 2 is
// 1234, and the result is 12.34. 0x3FF00000 has neither and gives 1.0.
double DecodeRkNumber(std::int32_t rk) {
    double value = 0;
    if (rk & 0x02) {
        value = static_cast<double>(rk >> 2);
    } else {
        const std::uint64_t high = static_cast<std::uint32_t>(rk) & 0xFFFFFFFCu;
        value = std::bit_cast<double>(high << 32);
    }
    return (rk & 0x01) ? value / 100 : value;
}

namespace {

// Converting a double that does not fit a long is undefined, so such values, infinities and NaN
// give 0. Others lose their fraction towards zero: -2.7 gives -2.
long Truncated(double value) {
    return std::isfinite(value) && std::fabs(value) < 2147483647.0 ? static_cast<long>(value) : 0;
}

// Reading goes on at an offset that must lie after the record just read and inside the source.
int JumpTo(CellReader& reader, std::uint64_t offset) {
    // Going back is refused because offsets in a damaged file could otherwise make the reading
    // loop for ever. The 64-bit parameter keeps the caller's sum from wrapping past this test.
    if (offset < reader.offset || offset > reader.sourceSize) {
        return CELL_INVALID;
    }
    if (offset == reader.offset) {
        return CELL_READ;
    }
    if (StreamSeek(reader.stream, static_cast<DWORD>(offset)) != STREAM_OK) {
        return CELL_INVALID;
    }
    reader.offset = static_cast<DWORD>(offset);
    return CELL_READ;
}

// A record whose fields lay inside its body is taken; a cell's fields then become the cell.
int FinishRecord(const ByteReader& body, int status, bool isCell, SheetCell& read,
                 SheetCell& cell) {
    // A field outside the body reads as 0 and clears ok(), so this one test covers all the reads
    // of a record. A status other than CELL_READ, such as a password, is kept as it is.
    if (status == CELL_READ && !body.ok()) {
        return CELL_INVALID;
    }
    // Other records leave the caller's cell as it was apart from its type, so its row still names
    // the last cell read.
    if (isCell) {
        cell = std::move(read);
    }
    return status;
}

// A formula's cached result at `at`: a number, or with FF FF at at + 6 a logical (type 1) or
// another result read as 0.
void FormulaResult(ByteReader& body, std::size_t at, SheetCell& read) {
    read.value = body.Double(at);
    // These two bytes are the top of the double; FF FF there would be a NaN, so no ordinary number
    // is mistaken for the marker. The bytes 01 00 01 00 00 00 FF FF give the logical value 1.
    if (body.Byte(at + 6) == 0xFF && body.Byte(at + 7) == 0xFF) {
        read.value = body.Byte(at) == 1 ? static_cast<signed char>(body.Byte(at + 2)) : 0;
    }
    if (!std::isfinite(read.value)) {
        read.value = 0;
    }
    read.integer = Truncated(read.value);
    read.text = NumberText(read.value);
    read.format = 0;
}

void CellPlace(ByteReader& body, SheetCell& cell) {
    cell.row = body.Word(0);
    cell.column = static_cast<int>(body.Word(2));
}

int ReadBiff2Cell(CellReader& reader, SheetCell& cell) {
    unsigned type = 0;
    int status = ReadSheetRecord(reader, type);
    if (status != CELL_READ) {
        return status;
    }
    // The next call goes to ReadBiff3Cell because biffState is no longer 2. Type 9 is outside the
    // value cells' 2 to 6, so the caller does not take this record for data.
    if (type == 0x0209) {  // a BIFF3 worksheet: the BIFF3 reader goes on
        reader.biffState = 3;
        cell.type = 9;
        return CELL_READ;
    }
    if (type > 0x200) {
        return CELL_INVALID;
    }
    cell.type = static_cast<int>(type);
    ByteReader body(reader.body);
    // The fields go into a copy so that a record cut short cannot leave a half-filled cell behind.
    SheetCell read = cell;
    bool isCell = false;
    switch (type) {
        case 0x02: {  // INTEGER
            CellPlace(body, read);
            // The format is in the low six bits; the two above hold protection flags.
            read.format = body.Byte(5) & 0x3F;
            read.integer = body.Word(7);
            read.value = static_cast<double>(read.integer);
            if (IsBiffDateFormat(read.format)) {
                read.text = SheetDateText(read.value);
            } else if (read.format == 18 || read.format == 19) {
                read.text = SheetTimeText(read.value);
            } else {
                read.text = std::to_string(read.integer);
            }
            isCell = true;
            break;
        }
        case 0x03: {  // NUMBER
            CellPlace(body, read);
            read.format = body.Byte(5) & 0x3F;
            read.value = body.Double(7);
            if (!std::isfinite(read.value)) {
                read.value = 0;
            }
            read.integer = Truncated(read.value);
            // Excel writes most dates as NUMBER records: a date format makes them dates too.
            read.text = IsBiffDateFormat(read.format)            ? SheetDateText(read.value)
                        : read.format == 18 || read.format == 19 ? SheetTimeText(read.value)
                                                                 : NumberText(read.value);
            isCell = true;
            break;
        }
        case 0x04: {  // LABEL
            CellPlace(body, read);
            read.text = body.Text(8, body.Byte(7));
            read.format = 0;
            isCell = true;
            break;
        }
        case 0x05: {  // BOOLERR
            CellPlace(body, read);
            read.text = body.Byte(7) ? "T" : "F";
            read.integer = body.Byte(7);
            read.value = static_cast<double>(read.integer);
            read.format = 0;
            isCell = true;
            break;
        }
        case 0x06: {  // FORMULA: its cached result
            CellPlace(body, read);
            FormulaResult(body, 7, read);
            isCell = true;
            break;
        }
        case 0x08:  // ROW: the cells of the block follow at the offset
            if (body.Size() >= 13) {
                // reader.offset is already past this record, which is where the offset counts
                // from. In a block of three rows, 34 skips the other two ROW records and lands on
                // the first cell.
                status = JumpTo(reader, std::uint64_t(reader.offset) + body.Word(11));
            } else {
                status = CELL_INVALID;
            }
            break;
        case 0x0B: {  // INDEX: straight to the block of the first wanted row
            const unsigned rowLimit = body.Word(6);
            // Tested here as well as at the end: a missing limit reads as 0 and would be reported
            // as a row that does not exist.
            if (!body.ok()) {
                status = CELL_INVALID;
                break;
            }
            if (reader.firstWantedRow > static_cast<long>(rowLimit)) {
                status = CELL_NO_ROW;
                break;
            }
            // After 8 bytes comes one 4-byte offset for each block of 32 rows: row 70 is in block
            // 2, at 8 + 4 * 2 = 16. Without such an entry, reading just goes on with the next
            // record.
            const std::size_t entry = 8 + 4 * static_cast<std::size_t>(reader.firstWantedRow / 32);
            if (body.Has(entry, 4)) {
                status = JumpTo(reader, body.Dword(entry));
            }
            break;
        }
        case 0x2F:  // FILEPASS
            status = CELL_PASSWORD;
            break;
        case 0x0A:  // EOF and the records that follow the cells
        case 0x1D:
        case 0x3D:
        case 0x3E:
        case 0x41:
            status = CELL_END;
            break;
        // Other records count as read, and the caller tells from the type that they hold no value.
        default:
            break;
    }
    return FinishRecord(body, status, isCell, read, cell);
}

// Turns a cell's XF number into a BIFF2 format index, 15 for dates, 19 for times and 0 for the
// rest, so that ImportCellType can treat both versions alike. An XF number that was never stored
// gives 0.
int XfFormatClass(const CellReader& reader, unsigned xf) {
    if (xf >= reader.xfFormats.size()) {
        return 0;
    }
    const unsigned format = reader.xfFormats[xf];
    if ((format >= 14 && format <= 17) || format == 22) {
        return 15;
    }
    if (format >= 18 && format <= 21) {
        return 19;
    }
    return 0;
}

int ReadBiff3Cell(CellReader& reader, SheetCell& cell) {
    // State 3 lasts for one call: it drops the formats of an earlier sheet before this sheet's XF
    // records are gathered.
    if (reader.biffState == 3) {
        reader.biffState = 4;
        reader.xfFormats.clear();
    }
    unsigned type = 0;
    int status = ReadSheetRecord(reader, type);
    if (status != CELL_READ) {
        return status;
    }
    cell.type = static_cast<int>(type);
    ByteReader body(reader.body);
    SheetCell read = cell;
    bool isCell = false;
    switch (type) {
        case 0x000A:
            reader.xfFormats.clear();
            status = CELL_END;
            break;
        case 0x0243:  // XF
            // A cell refers to an XF by its position, so each is stored in file order, whatever
            // its format. The limit bounds the memory a file can claim; cells that refer past it
            // read as general.
            if (reader.xfFormats.size() < 4096) {
                reader.xfFormats.push_back(static_cast<WORD>(body.Byte(1)));
            }
            break;
        case 0x0203:    // NUMBER
        case 0x027E: {  // RK
            CellPlace(body, read);
            const unsigned xf = body.Word(4);
            // Both records have row, column and XF in their first six bytes and differ in the
            // value alone: 4 bytes for RK, 8 for NUMBER.
            read.value = type == 0x027E ? DecodeRkNumber(static_cast<std::int32_t>(body.Dword(6)))
                                        : body.Double(6);
            if (!std::isfinite(read.value)) {
                read.value = 0;
            }
            read.integer = Truncated(read.value);
            const int kind = XfFormatClass(reader, xf);
            if (kind == 15) {
                // The types become the BIFF2 ones, since IsValueCell and ImportCellType know just
                // those. Type 2 with format 15 is imported as a date.
                read.type = 2;
                read.format = 15;
                read.text = SheetDateText(read.value);
            } else {
                read.type = 3;
                read.format = kind == 19 ? 19 : 0;
                read.text = kind == 19 ? SheetTimeText(read.value) : NumberText(read.value);
            }
            isCell = true;
            break;
        }
        case 0x0204: {  // LABEL
            CellPlace(body, read);
            read.type = 4;
            // The length is a word here, where BIFF2 has a byte; the text starts at 8 in both.
            read.text = body.Text(8, body.Word(6));
            read.format = 0;
            isCell = true;
            break;
        }
        case 0x0205: {  // BOOLERR
            CellPlace(body, read);
            read.type = 5;
            read.text = body.Byte(6) ? "T" : "F";
            read.format = 0;
            isCell = true;
            break;
        }
        case 0x0206: {  // FORMULA
            CellPlace(body, read);
            read.type = 6;
            // The result starts one byte earlier than in BIFF2, as a 2-byte XF number replaces the
            // three attribute bytes.
            FormulaResult(body, 6, read);
            isCell = true;
            break;
        }
        case 0x002F:  // FILEPASS
            status = CELL_PASSWORD;
            break;
        default:
            break;
    }
    return FinishRecord(body, status, isCell, read, cell);
}

}  // namespace

int ReadBiffCell(CellReader& reader, SheetCell& cell) {
    const int status =
        reader.biffState == 2 ? ReadBiff2Cell(reader, cell) : ReadBiff3Cell(reader, cell);
    // cell.row lets the report tell an end after some cells from a sheet in which none was found.
    return status == CELL_READ ? CELL_READ : ReportImportStatus(reader.owner, status, cell.row);
}
