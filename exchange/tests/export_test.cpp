// The exporters: the files they write, read back by independent programs (dbfread, xlrd,
// libwps's wks2csv, gnumeric's ssconvert) and by the program's own readers; refusals and failed
// writes that leave the old file as it was.
#include <gtest/gtest.h>
#include <win16/kernel_testing.h>

#include "exchange/biff.h"
#include "exchange/dbf.h"
#include "exchange/tests/fixture.h"
#include "exchange/wk1.h"

namespace exchange_test {
namespace {

using ExportTest = ExchangeTest;

// Prints the field descriptors first and then one list per record. Values appear in Python's own
// notation, so a date, None and an empty string stay distinct in the expected text.
constexpr char kDbfRows[] = R"(
import sys, dbfread
t = dbfread.DBF(sys.argv[1])
print([(f.name, f.type, f.length, f.decimal_count) for f in t.fields])
for r in t: print(list(r.values()))
)";
// A date cell of 1 or more is a day number and prints as a date; below 1 it is a fraction of a
// day, so 12:30:00 prints as 0.520833. Other cells print through repr, which quotes text and shows
// numbers with a decimal point. The reader's log is sent away to keep it out of the compared
// output.
constexpr char kXlsRows[] = R"(
import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], logfile=open('/dev/null', 'w')); s = b.sheet_by_index(0)
for r in range(s.nrows):
    row = []
    for c in s.row(r):
        if c.ctype == xlrd.XL_CELL_DATE and c.value >= 1:
            row.append('%04d-%02d-%02d' % xlrd.xldate_as_tuple(c.value, b.datemode)[:3])
        elif c.ctype == xlrd.XL_CELL_DATE:
            row.append('time %.6f' % c.value)
        else:
            row.append(repr(c.value))
    print(' '.join(row))
)";

// The script is written beside the data file, so it disappears with the scratch directory.
// RunProgram drops the error stream, so a script that fails at once shows up as empty text in the
// comparison.
Output Python(const char* script, const std::filesystem::path& file) {
    const std::filesystem::path source = file.string() + ".py";
    std::ofstream(source) << script;
    return RunProgram("/usr/bin/python3 " + source.string() + " " + file.string());
}

// The converter writes a file instead of printing, so its own output is ignored and the CSV is
// read back. Here ok means that the CSV could be opened, not that the program ended with 0.
Output Ssconvert(const std::filesystem::path& file) {
    const std::string csv = file.string() + ".csv";
    RunProgram("ssconvert " + file.string() + " " + csv);
    std::ifstream in(csv);
    return {in.good(), {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}};
}

// One table goes out in three formats and comes back through several unrelated readers, so an
// error shared by the program's writer and reader cannot hide. The third record holds blanks and
// zeros, to show how each format keeps an empty value.
TEST_F(ExportTest, IndependentReadersSeeTheTableValues) {
    KceTable* table = MakeMixedTable();
    KceTable* list[] = {table};
    ASSERT_EQ(ExportDbf(list, 0, owner, Dos("t.dbf").c_str()), 0);
    ASSERT_EQ(ExportWk1(list, 0, owner, Dos("t.wk1").c_str()), 0);
    ASSERT_EQ(ExportTablesToExcel(list, 0, owner, Dos("t.xls").c_str()), 0);
    EXPECT_TRUE(boxes.Shown().empty());

    // A logical field is one byte wide, a date eight; a blank date reads as no date.
    EXPECT_EQ(
        Python(kDbfRows, Host("t.dbf")).text,
        "[('NAME', 'C', 12, 0), ('QTY', 'N', 5, 0), ('PRICE', 'N', 8, 2), ('DUE', 'D', 8, 0), "
        "('SHIP', 'D', 8, 0), ('PAID', 'L', 1, 0), ('AT', 'C', 8, 0)]\n"
        "['Bolt', 12, -3.25, datetime.date(1995, 7, 4), datetime.date(1999, 12, 31), True, "
        "'12:30:00']\n"
        "['Nut', 32768, 1234.5, datetime.date(2000, 2, 29), datetime.date(2031, 1, 15), False, "
        "'00:00:01']\n"
        "['', 0, 0.0, None, None, False, '23:59:59']\n");
    // One second after midnight is 1/86400 of a day, 0.000012, and one second before it is
    // 0.999988. Blank dates are empty cells, not day 0.
    EXPECT_EQ(Python(kXlsRows, Host("t.xls")).text,
              "'Name' 'Qty' 'Price' 'Due' 'Ship' 'Paid' 'At'\n"
              "'Bolt' 12.0 -3.25 1995-07-04 1999-12-31 1 time 0.520833\n"
              "'Nut' 32768.0 1234.5 2000-02-29 2031-01-15 0 time 0.000012\n"
              "'' 0.0 0.0 '' '' 0 time 0.999988\n");
    // This reader names the columns itself and prints years with two digits, so 01/15/31 leaves
    // the century open; the next reader settles it.
    EXPECT_EQ(RunProgram("wks2csv " + Host("t.wk1").string()).text,
              "Col1,Col2,Col3,Col4,Col5,Col6,Col7\n"
              "\"Name\",\"Qty\",\"Price\",\"Due\",\"Ship\",\"Paid\",\"At\"\n"
              "\"Bolt\",\"12\",\"-3.25\",\"07/04/95\",\"12/31/99\",\"1\",\"12:30:00\"\n"
              "\"Nut\",\"32768\",\"1234.5\",\"02/29/00\",\"01/15/31\",\"0\",\"00:00:01\"\n"
              "\"\",\"0\",\"0\",\"\",\"\",\"0\",\"23:59:59\"\n\n");
    // gnumeric shows the four-digit years: 2000 and 2031 are not 1900 and 1931.
    const std::string sheetRows =
        "Bolt,12,-3.25,1995/07/04,1999/12/31,%L,12:30:00\n"
        "Nut,32768,1234.5,2000/02/29,2031/01/15,%l,00:00:01\n";
    // Fills the two placeholders on a copy of the rows, because the logical field reads as TRUE
    // and FALSE from dBASE and BIFF but as 1 and 0 from WK1. The search heeds case, so %L and %l
    // are separate marks.
    auto rows = [&](const char* truth, const char* falsity) {
        std::string text = sheetRows;
        text.replace(text.find("%L"), 2, truth);
        text.replace(text.find("%l"), 2, falsity);
        return text;
    };
    EXPECT_EQ(Ssconvert(Host("t.xls")).text, "Name,Qty,Price,Due,Ship,Paid,At\n" +
                                                 rows("TRUE", "FALSE") + ",0,0,,,FALSE,23:59:59\n");
    EXPECT_EQ(Ssconvert(Host("t.wk1")).text,
              "Name,Qty,Price,Due,Ship,Paid,At\n" + rows("1", "0") + ",0,0,,,0,23:59:59\n");
    // The blank dates are the difference here: dBASE stores eight blanks and the reader hands them
    // on quoted, where the worksheets gave nothing.
    EXPECT_EQ(Ssconvert(Host("t.dbf")).text, "NAME,QTY,PRICE,DUE,SHIP,PAID,AT\n" +
                                                 rows("TRUE", "FALSE") +
                                                 ",0,0,\"        \",\"        \",FALSE,23:59:59\n");
}

TEST_F(ExportTest, ExtraObjectColumnsFollowTheAttributes) {
    KceTable* table = MakeMixedTable();
    KceTable* list[] = {table};
    const BYTE all = EXPORT_OBJECT_NAME | EXPORT_OBJECT_HEIGHT | EXPORT_OBJECT_WIDTH;
    std::vector<BYTE> bytes;
    ASSERT_EQ(BuildDbf(list, all, bytes), 0);
    // Seven attributes and three extra columns make ten descriptors of 32 bytes; with the fixed
    // part and the terminator the header is 353 bytes, low byte first.
    EXPECT_EQ(bytes[8] | (bytes[9] << 8), 32 * 10 + 33);   // three more descriptors
    // The 1 is the deletion mark and 50 the sum of the attribute widths, with both dates counted
    // as eight: 12 + 5 + 8 + 8 + 8 + 1 + 8. The record is 91 bytes in all.
    EXPECT_EQ(bytes[10] | (bytes[11] << 8), 1 + 50 + 40);  // and 40 more characters
    ASSERT_EQ(ExportTablesToExcel(list, all, owner, Dos("o.xls").c_str()), 0);
    const std::string text = Python(kXlsRows, Host("o.xls")).text;
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "'Name' 'Qty' 'Price' 'Due' 'Ship' 'Paid' 'At' 'O_NAME' 'O_HEIGHT' 'O_WIDTH'");
    EXPECT_NE(text.find("'r1' '0.00 in' '0.00 in'"), std::string::npos) << text;
}

// Every cell of a worksheet as "row,column:text", read with the program's own reader.
std::vector<std::string> ReadAllCells(int format, const std::vector<BYTE>& bytes) {
    StreamPtr stream = StreamOpenMemory(bytes, 5000);
    CellReader reader(*stream);
    // The reader has to be started once before the first cell is asked for.
    StartCellReader(reader);
    SheetCell cell;
    std::vector<std::string> cells;
    int status = CELL_READ;
    while ((status = ReadSheetCell(format, reader, cell)) == CELL_READ) {
        // Records that carry no value are passed over, so the list holds nothing but cells with
        // content.
        if (IsValueCell(format, cell.type)) {
            cells.push_back(std::to_string(cell.row) + "," + std::to_string(cell.column) + ":" +
                            cell.text);
        }
    }
    // The closing status is kept as a last entry. Without it, a read that broke off after the
    // final cell would look the same as one that reached the end.
    cells.push_back("status " + std::to_string(status));
    return cells;
}

TEST_F(ExportTest, SheetRowsRoundTripThroughTheOwnReaders) {
    // A first table of 40 records (two blocks of 32 rows) and a second of 2 behind a blank row.
    KceTable* first = MakeTable("Big");
    AddAttribute(owner, first, "N", 'N', ' ', "", 5, 0);
    for (int i = 0; i < 40; ++i) {
        // A record is given as its fields' characters side by side, so each number is padded to
        // the attribute's width of five.
        char field[8];
        std::snprintf(field, sizeof field, "%5d", i);
        AddRecord(first, "", field);
    }
    KceTable* second = MakeTable("Small");
    AddAttribute(owner, second, "When", 'D', ' ', "", 10, 0);
    AddAttribute(owner, second, "Label", 'C', ' ', "", 4, 0);
    AddRecord(second, "", "12/31/2099abcd");
    // The blank label gives no cell at all, which is why the expected list has 44,0 but no 44,1.
    AddRecord(second, "", "01/01/1900    ");
    KceTable* list[] = {first, second};
    std::vector<std::string> expected = {"0,0:N"};
    for (int i = 0; i < 40; ++i) {
        expected.push_back(std::to_string(i + 1) + ",0:" + std::to_string(i));
    }
    // The heading and 40 records fill rows 0 to 40 and row 41 is the blank one, so the second
    // table's heading lands on row 42.
    expected.insert(expected.end(), {"42,0:When", "42,1:Label", "43,0:12/31/2099", "43,1:abcd",
                                     "44,0:01/01/1900", "status 1"});
    for (int format : {FORMAT_WK1, FORMAT_XLS}) {
        std::vector<BYTE> bytes;
        ASSERT_EQ(format == FORMAT_WK1 ? BuildWk1(list, 0, bytes) : BuildBiff(list, 0, bytes), 0);
        std::vector<std::string> cells = ReadAllCells(format, bytes);
        // Cuts the decimals off so that both formats share one expected list: "7,0:6.000000"
        // becomes "7,0:6". Dates and labels do not contain that text and stay as they are.
        for (std::string& cell : cells) {  // numbers come back as "%f"
            if (const auto dot = cell.find(".000000"); dot != std::string::npos) {
                cell.erase(dot);
            }
        }
        // A mismatch prints from entry 38 on, where the first table ends and the second begins.
        // The min keeps the start inside the vector when fewer cells were read.
        EXPECT_EQ(cells, expected)
            << "format " << format << ": "
            << ::testing::PrintToString(std::vector<std::string>(
                   cells.begin() + std::min<std::size_t>(cells.size(), 38), cells.end()));
    }
}

TEST_F(ExportTest, RefusedAndFailedExportsLeaveTheOldFile) {
    const std::vector<BYTE> old = {'o', 'l', 'd'};
    // Checks the content and also counts the directory: the three old files and nothing more, so a
    // temporary file left behind would be noticed.
    auto oldFileStays = [&](const char* name) {
        EXPECT_EQ(ReadBytes(Host(name)), old) << name;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                                std::filesystem::directory_iterator()),
                  3)
            << "nothing left beside " << name;
    };
    for (const char* name : {"x.dbf", "x.wk1", "x.xls"}) {
        WriteBytes(Host(name), old);
    }
    KceTable* wide = MakeTable("Wide");
    for (int i = 0; i < DBF_MAX_FIELDS + 1; ++i) {
        AddAttribute(owner, wide, ("a" + std::to_string(i)).c_str(), 'C', ' ', "", 1, 0);
    }
    // With a record present the table is not refused for being empty, so the message can come from
    // the number of fields.
    AddRecord(wide, "");
    KceTable* wideList[] = {wide};
    boxes.Answer();
    EXPECT_EQ(ExportDbf(wideList, 0, owner, Dos("x.dbf").c_str()), 1);
    EXPECT_EQ(boxes.Numbers(), std::vector<int>{28});
    oldFileStays("x.dbf");

    // A sheet longer than a worksheet holds is refused, not wrapped.
    boxes.Clear();
    KceTable* tall = MakeTable("Tall");
    AddAttribute(owner, tall, "A", 'C', ' ', "", 1, 0);
    // The records alone would fill the sheet; the heading row above them makes it one row too
    // long.
    for (long i = 0; i < WK1_MAX_ROWS; ++i) {
        AddRecord(tall, "", "x");
    }
    KceTable* tallList[] = {tall};
    boxes.Answer();
    EXPECT_EQ(ExportWk1(tallList, 0, owner, Dos("x.wk1").c_str()), 1);
    EXPECT_EQ(boxes.Numbers(), std::vector<int>{8});
    oldFileStays("x.wk1");

    // A write that fails (a full disk) reports message 20 and leaves no partial file.
    boxes.Clear();
    KceTable* table = MakeMixedTable();
    KceTable* list[] = {table};
    boxes.Answer();
    // The limit holds just while the lambda runs, so the checks that follow can use files freely.
    const int result = win16::testing::WithFileSizeLimit(
        100, [&] { return ExportTablesToExcel(list, 0, owner, Dos("x.xls").c_str()); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(boxes.Numbers(), std::vector<int>{20});
    oldFileStays("x.xls");

    // A file that cannot be made is a failure, never an empty success.
    boxes.Clear();
    boxes.Answer();
    // The same list was exported up to the size limit above, so here the missing directory is what
    // makes the export fail.
    EXPECT_EQ(ExportWk1(list, 0, owner, Dos("no\\such\\dir.wk1").c_str()), 1);
    EXPECT_EQ(boxes.Numbers(), std::vector<int>{20});
}

TEST_F(ExportTest, TablesWithoutDataAreRefused) {
    KceTable* empty = MakeTable("Empty");
    AddAttribute(owner, empty, "A", 'C', ' ', "", 4, 0);
    KceTable* noAttributes = MakeTable("Bare");
    KceTable* emptyList[] = {empty};
    KceTable* bareList[] = {noAttributes};
    KceTable* nullList[] = {nullptr};
    std::vector<BYTE> bytes;
    // The codes differ by exporter: dBASE gives 18 for no records and 19 for no fields, WK1 has
    // them the other way round, and BIFF uses 19 for both. A null table counts as one without
    // fields. The spans just view the arrays above, which therefore have to outlive the loop.
    struct Case {
        const char* what;
        int dbf, wk1, biff;
        std::span<KceTable* const> list;
    } cases[] = {{"no records", 18, 19, 19, emptyList},
                 {"no fields", 19, 18, 19, bareList},
                 {"null table", 19, 18, 19, nullList}};
    for (const Case& c : cases) {
        EXPECT_EQ(BuildDbf(c.list, 0, bytes), c.dbf) << c.what;
        EXPECT_EQ(BuildWk1(c.list, 0, bytes), c.wk1) << c.what;
        EXPECT_EQ(BuildBiff(c.list, 0, bytes), c.biff) << c.what;
    }
}

}  // namespace
}  // namespace exchange_test
