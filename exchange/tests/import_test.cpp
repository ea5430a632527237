// The imports: dBASE, WK1 and BIFF files into new and existing tables, files built byte by byte
// from the published formats, malformed files refused with the table unchanged, and every
// allocation of a run failing in turn.
#include <gtest/gtest.h>
#include <win16/kernel_testing.h>

#include "app/memory.h"
#include "exchange/biff.h"
#include "exchange/dbf.h"
#include "exchange/tests/program_fixture.h"
#include "exchange/wk1.h"

namespace exchange_test {
namespace {

// A parts table: Name C 8, Qty N 5, Due D 10, Paid L 1.
class TableImportTest : public ImportTest {
  protected:
    // Each record is 24 characters, the four fields at their full widths with nothing between
    // them. The values include the largest signed 16-bit number, a zero and a blank date, which
    // the round trips have to bring back unchanged.
    KceTable* MakeParts(const char* name = "Parts") {
        KceTable* table = MakeTable(name);
        AddAttribute(Wnd->frameWindow, table, "Name", 'C', ' ', "", 8, 0);
        AddAttribute(Wnd->frameWindow, table, "Qty", 'N', ' ', "", 5, 0);
        AddAttribute(Wnd->frameWindow, table, "Due", 'D', ' ', "", 10, 0);
        AddAttribute(Wnd->frameWindow, table, "Paid", 'L', ' ', "", 1, 0);
        AddRecord(table, "r1", (std::string("Bolt    ") + "   12" + "07/04/1995" + "T").c_str());
        AddRecord(table, "r2", (std::string("Nut     ") + "32767" + "02/29/2000" + "F").c_str());
        AddRecord(table, "r3", (std::string("Washer  ") + "    0" + "  /  /    " + "F").c_str());
        return table;
    }
    // Writes p.dbf, p.wk1 and p.xls into the scratch directory; tests call it before they open any
    // of them. A failed assertion leaves this helper, not the calling test.
    void ExportAll(KceTable* table) {
        KceTable* list[] = {table};
        ASSERT_EQ(ExportDbf(list, 0, Wnd->frameWindow, Dos("p.dbf").c_str()), 0);
        ASSERT_EQ(ExportWk1(list, 0, Wnd->frameWindow, Dos("p.wk1").c_str()), 0);
        ASSERT_EQ(ExportTablesToExcel(list, 0, Wnd->frameWindow, Dos("p.xls").c_str()), 0);
    }
    // Opens the file through a source of its own and returns the field layout, which the dBASE
    // build and link calls take as their last argument. It uses EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    DbfPreview Preview(const std::string& name) {
        FileImportSource source(Dos(name), FORMAT_DBF);
        DbfPreview preview;
        EXPECT_TRUE(DbfFillPreview(Wnd->frameWindow, source, preview));
        return preview;
    }
    // Both ends are included and counting starts at 0, so 0 to 3 means four rows or columns.
    const ImportRange kSheet{0, 3, 0, 3};  // A1:D4, the heading and three records
};

TEST_F(TableImportTest, NewTablesFromExportedFilesHoldTheSameRecords) {
    KceTable* parts = MakeParts();
    ExportAll(parts);
    const std::vector<std::string> expected = AllFields(parts);

    DbfPreview preview = Preview("p.dbf");
    // A preview line is the field's name padded to eleven characters and its value in the first
    // record. The date shows a two-digit year here, although the table built below gets the full
    // one.
    EXPECT_EQ(preview.lines, (std::vector<std::string>{"NAME       |Bolt    ", "QTY        |   12",
                                                       "DUE        |07/04/95", "PAID       |T"}));
    // The name has to be set before the build, which takes it for the table it makes; the test
    // then finds the table by that name.
    NameNextTable("FromDbf");
    const std::string names[] = {"NAME", "QTY", "DUE", "PAID"};
    // The source is a temporary that lives until the end of the full expression, long enough for
    // the call that reads through it.
    ASSERT_EQ(DbfBuildTable(Wnd->frameWindow,
                            *std::make_unique<FileImportSource>(Dos("p.dbf"), FORMAT_DBF), names,
                            preview),
              0);
    KceTable* fromDbf = FindTableByName(CurrentDocument, "FromDbf");
    ASSERT_TRUE(fromDbf);
    // The names come back in capitals, as the file holds them, and Due is ten wide again although
    // the file stores a date in eight characters.
    EXPECT_EQ(AttributeList(fromDbf),
              (std::vector<std::string>{"NAME C8.0", "QTY N5.0", "DUE D10.0", "PAID L1.0"}));
    EXPECT_EQ(AllFields(fromDbf), expected);

    for (int format : {FORMAT_WK1, FORMAT_XLS}) {
        const std::string file = format == FORMAT_WK1 ? "p.wk1" : "p.xls";
        FileImportSource source(Dos(file), format);
        std::vector<std::string> lines;
        ASSERT_TRUE(SheetFillPreview(Wnd->frameWindow, source, kSheet, lines));
        EXPECT_EQ(lines, (std::vector<std::string>{"A  :Name", "B  :Qty", "C  :Due", "D  :Paid"}));
        NameNextTable("From" + std::to_string(format));
        std::vector<CrossReference> references;
        const int columns[] = {0, 1, 2, 3};
        // Building makes just the table and fills in the references between columns and
        // attributes. The records come from the SheetLinkRun call below, which needs those
        // references.
        ASSERT_EQ(BuildTableFromImport(Wnd->frameWindow, source, columns, kSheet, true, references),
                  0);
        KceTable* made = App->currentTable;
        ASSERT_TRUE(made);
        // Text, whole numbers, dates (four-digit years), and logicals as BOOLERR (BIFF) or
        // integers (WK1).
        EXPECT_EQ(AttributeList(made),
                  (std::vector<std::string>{"Name C6.0", "Qty N5.0", "Due D10.0",
                                            format == FORMAT_XLS ? "Paid L1.0" : "Paid N1.0"}))
            << format;
        // Four rows give three records, because the first row is taken as the heading.
        EXPECT_EQ(SheetLinkRun(Wnd->frameWindow, source, made, LINK_CREATE_OBJECTS, references,
                               kSheet, true),
                  3);
        const std::vector<std::string> fields = AllFields(made);
        ASSERT_EQ(fields.size(), 3u);
        const std::string paid[] = {format == FORMAT_XLS ? "T" : "1",
                                    format == FORMAT_XLS ? "F" : "0"};
        // Name is now six wide and Qty five, so the first record begins with "Bolt" and two
        // blanks, then three blanks and "12".
        EXPECT_EQ(fields, (std::vector<std::string>{"Bolt     1207/04/1995" + paid[0],
                                                    "Nut   3276702/29/2000" + paid[1],
                                                    "Washer    0  /  /    " + paid[1]}))
            << format;
    }
}

TEST_F(TableImportTest, UpdateTableChangesEveryMatchingRecordAndCreateObjectsAddsRows) {
    KceTable* parts = MakeParts();
    ExportAll(parts);
    KceTable* stock = MakeTable("Stock");
    AddAttribute(Wnd->frameWindow, stock, "Item", 'C', ' ', "", 8, 0);
    AddAttribute(Wnd->frameWindow, stock, "Count", 'N', ' ', "", 6, 0);
    // Two records share the key, to show that an update does not stop at the first match, and Gear
    // has no row in the files.
    AddRecord(stock, "s1", "Bolt         0");
    AddRecord(stock, "s2", "Bolt         0");
    AddRecord(stock, "s3", "Gear         0");
    // The worksheets name a column by its letter and dBASE by its field name; both lead to the
    // same two attributes.
    const CrossReference sheetReferences[] = {{"A", "Item"}, {"B", "Count"}};
    const CrossReference dbfReferences[] = {{"NAME", "Item"}, {"QTY", "Count"}};
    for (int format : {FORMAT_DBF, FORMAT_WK1, FORMAT_XLS}) {
        for (KceObject* r = stock->firstRecord; r; r = r->next) {
            // Puts Count, at offset 8 with width 6, back to zero. Otherwise the 12 left by the
            // previous format would let the next one pass without updating anything.
            StoreFieldValue(r, "     0", 8, 6);
        }
        const std::string file = format == FORMAT_DBF   ? "p.dbf"
                                 : format == FORMAT_WK1 ? "p.wk1"
                                                        : "p.xls";
        FileImportSource source(Dos(file), format);
        messages.Answer();  // the count box
        const long updated = format == FORMAT_DBF
                                 ? DbfLinkRun(Wnd->frameWindow, source, stock, LINK_UPDATE_TABLE,
                                              dbfReferences, Preview(file))
                                 : SheetLinkRun(Wnd->frameWindow, source, stock, LINK_UPDATE_TABLE,
                                                sheetReferences, kSheet, true);
        // Counts changed records, not rows read: the Bolt row changes two, while Nut and Washer
        // match nothing and add nothing.
        EXPECT_EQ(updated, 2) << format;
        EXPECT_EQ(AllFields(stock),
                  (std::vector<std::string>{"Bolt        12", "Bolt        12", "Gear         0"}))
            << format;
        ASSERT_FALSE(messages.Texts().empty());
        EXPECT_EQ(messages.Texts().back(), "Number of Objects Updated : 2");
    }
    const DWORD before = stock->recordCount;
    FileImportSource source(Dos("p.xls"), FORMAT_XLS);
    // Creating does not look for matches, so Bolt is added again although the table already has it
    // twice.
    EXPECT_EQ(SheetLinkRun(Wnd->frameWindow, source, stock, LINK_CREATE_OBJECTS, sheetReferences,
                           kSheet, true),
              3);
    EXPECT_EQ(stock->recordCount, before + 3);
}

TEST_F(TableImportTest, DbaseFilesAsPublished) {
    // A file with a memo field (version 0x83) and a deleted record: the memo is not listed, the
    // field after it is read at its true offset, the deleted record is not imported.
    DbfBytes file;
    file.version = 0x83;
    // After the deletion mark, CODE and NOTES take 4 and 10 characters, so PRICE starts at offset
    // 15. Leaving the memo out of the sum would read it from offset 5.
    file.fields = {{"CODE", 'C', 4, 0}, {"NOTES", 'M', 10, 0}, {"PRICE", 'N', 7, 2}};
    // The first character of a record is its mark, a blank for a live record and a star for a
    // deleted one.
    file.records = {std::string(" A100") + "         1" + "  12.50",
                    std::string("*B200") + "         2" + "   1.00",
                    std::string(" C300") + "         3" + " 100.25"};
    Write("m.dbf", file.Build());
    DbfPreview preview = Preview("m.dbf");
    EXPECT_EQ(preview.lines, (std::vector<std::string>{"CODE       |A100", "PRICE      |  12.50"}));
    NameNextTable("Memo");
    // One name for each listed field, in the order of the preview; the memo gets none.
    const std::string names[] = {"CODE", "PRICE"};
    FileImportSource source(Dos("m.dbf"), FORMAT_DBF);
    ASSERT_EQ(DbfBuildTable(Wnd->frameWindow, source, names, preview), 0);
    KceTable* made = FindTableByName(CurrentDocument, "Memo");
    ASSERT_TRUE(made);
    EXPECT_EQ(AllFields(made), (std::vector<std::string>{"A100  12.50", "C300 100.25"}));
}

TEST_F(TableImportTest, MalformedFilesAreRefusedAndTheTableStays) {
    KceTable* parts = MakeParts();
    const std::vector<std::string> before = AllFields(parts);
    DbfBytes good;
    good.fields = {{"NAME", 'C', 8, 0}};
    good.records = {" Bolt    ", " Nut     "};
    const std::vector<BYTE> valid = good.Build();
    // Changes some bytes in a copy of the valid file, so a case differs from a readable file in
    // one respect. The checked access throws if a patch would fall outside the file.
    auto patched = [&](std::size_t at, std::initializer_list<BYTE> bytes) {
        std::vector<BYTE> copy = valid;
        std::size_t place = at;
        for (BYTE b : bytes) {
            copy.at(place++) = b;
        }
        return copy;
    };
    // The patches hit header fields by their offset: 0 the version, 4 the record count, 8 the
    // header length, 10 the record length, 15 the encryption mark. In the case of the field past
    // the record, a record of 4 bytes is too short for the mark and the eight characters of NAME.
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"truncated header", std::vector<BYTE>(valid.begin(), valid.begin() + 20)},
        {"header under 33 bytes", patched(8, {32, 0})},
        {"more fields than the map holds", patched(8, {0x41, 0x1A})},  // 6721 bytes: 208 fields
        {"field past the record", patched(10, {4, 0})},
        {"huge record count, records cut short", patched(4, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"not dBASE III", patched(0, {0x30})},
        {"encrypted", patched(15, {1})},
    };
    const CrossReference references[] = {{"NAME", "Name"}};
    // Describes the valid layout by hand, with NAME at offset 1 behind the deletion mark. The
    // import is thus tried even where the preview fails, and has to find the damage itself.
    DbfPreview preview;
    preview.fields = {{"NAME", 'C', 8, 0, 1}};
    for (const Case& c : cases) {
        Write("bad.dbf", c.bytes);
        FileImportSource source(Dos("bad.dbf"), FORMAT_DBF);
        messages.Clear();
        messages.Answer(3);
        DbfPreview seen;
        const bool previewed = DbfFillPreview(Wnd->frameWindow, source, seen);
        const long made =
            DbfLinkRun(Wnd->frameWindow, source, parts, LINK_CREATE_OBJECTS, references, preview);
        EXPECT_TRUE(!previewed || made == -1) << c.what;
        EXPECT_EQ(made, -1) << c.what;
        EXPECT_FALSE(messages.Numbers().empty()) << c.what;
        // With the huge count, two good records come before the data runs out, and neither may
        // stay in the table.
        EXPECT_EQ(AllFields(parts), before) << c.what;
    }
}

// A BIFF2 worksheet of the given records after its beginning-of-file record.
std::vector<BYTE> Biff(std::initializer_list<std::vector<BYTE>> records, unsigned bof = 0x0009) {
    ByteWriter out;
    // The bof argument lets a case claim another BIFF version while the body stays the same.
    out.Record(bof, 4);
    out.Word(2);
    out.Word(0x10);
    for (const std::vector<BYTE>& record : records) {
        // The records arrive complete with their headers and are copied as they are, so a case can
        // also pass a malformed one.
        out.Text({reinterpret_cast<const char*>(record.data()), record.size()});
    }
    out.Record(0x0A, 0);
    return out.Bytes();
}
// Takes the length from the body, so the header is right and an error can lie only inside the
// record. The case that is cut short therefore spells out its bytes instead.
std::vector<BYTE> Record(unsigned type, std::initializer_list<BYTE> body) {
    ByteWriter out;
    out.Record(type, static_cast<unsigned>(body.size()));
    for (BYTE b : body) {
        out.Byte(b);
    }
    return out.Bytes();
}

// The first value cell of a sheet as "type letter:text", or the messages its reading showed.
std::string FirstCell(int format, const std::vector<BYTE>& bytes) {
    StreamPtr stream = StreamOpenMemory(bytes, 5000);
    CellReader reader(*stream);
    StartCellReader(reader);
    SheetCell cell;
    // Each turn reads one more cell and passes over those without a value. It ends at the first
    // value, or at the first status that is not CELL_READ, whether that means damage, a password
    // or a sheet with nothing in it.
    for (;;) {
        const int status = ReadSheetCell(format, reader, cell);
        if (status != CELL_READ) {
            return "status " + std::to_string(status);
        }
        if (IsValueCell(format, cell.type)) {
            // The letter is the attribute type an import would choose for the cell, drawn from its
            // number format as well as its kind: that is how a plain integer can come back as D.
            return std::string(1, ImportCellType(format, cell.format, cell.type)) + ":" + cell.text;
        }
    }
}

TEST_F(TableImportTest, SheetCellsAsPublishedAndMalformed) {
    // Prepared once for the whole table of cases, since many of them may show a message.
    messages.Answer(20);
    // Two failures are told apart: status 2 for a file that is damaged, of another version or
    // without any value, and status 3 for one protected by a password. A date out of range is
    // neither; its cell is read and becomes a blank date.
    struct Case {
        const char* what;
        int format;
        std::vector<BYTE> bytes;
        std::string cell;
    } cases[] = {
        {"date INTEGER", FORMAT_XLS, Biff({Record(0x02, {0, 0, 0, 0, 0x40, 12, 0, 0xD7, 0x81})}),
         "D:01/01/1991"},
        {"NUMBER General", FORMAT_XLS,
         Biff({Record(0x03, {0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F})}),
         "N:1.500000"},
        {"LABEL", FORMAT_XLS, Biff({Record(0x04, {1, 0, 2, 0, 0, 0, 0, 3, 'A', 'B', 'C'})}),
         "C:ABC"},
        {"LABEL longer than its record", FORMAT_XLS,
         Biff({Record(0x04, {1, 0, 2, 0, 0, 0, 0, 9, 'A', 'B', 'C'})}), "status 2"},
        {"ROW offset past the file", FORMAT_XLS,
         Biff({Record(0x08, {0, 0, 0, 0, 1, 0, 0xFF, 0x80, 0, 0, 0, 0xFF, 0x7F})}), "status 2"},
        {"FILEPASS", FORMAT_XLS, Biff({Record(0x2F, {})}), "status 3"},
        {"BIFF4", FORMAT_XLS, Biff({}, 0x0409), "status 2"},
        {"no cell", FORMAT_XLS, Biff({}), "status 2"},
        {"record cut short",
         FORMAT_XLS,
         {0x09, 0, 4, 0, 2, 0, 0x10, 0, 0x02, 0, 9, 0, 1},
         "status 2"},
        {"WK1 LABEL",
         FORMAT_WK1,
         {0, 0, 2, 0, 6, 4, 0x0F, 0, 10, 0, 0, 2, 0, 5, 0, 0x27, 'A', 'B', 'C', 0, 1, 0, 0, 0},
         "C:ABC"},
        {"WK1 date INTEGER",
         FORMAT_WK1,
         {0, 0, 2, 0, 6, 4, 0x0D, 0, 7, 0, 0xF9, 0, 0, 0, 0, 0x30, 0x75, 1, 0, 0, 0},
         "D:02/18/1982"},
        {"WK1 date too large for a day",
         FORMAT_WK1,
         {0, 0,    2,    0,    6,    4,    0x0E, 0,    13,   0, 0xF9, 0, 0, 0,
          0, 0x20, 0x3A, 0xD0, 0xF0, 0xFB, 0x4D, 0x4D, 0x65, 1, 0,    0, 0},
         "D:  /  /  "},
        {"WK1 unknown records skipped",
         FORMAT_WK1,
         {0, 0, 2,    0, 6, 4, 0x34, 0x12, 2, 0, 9, 9, 0x0D, 0,
          7, 0, 0xFF, 0, 0, 0, 0,    5,    0, 1, 0, 0, 0},
         "N:5"},
        {"WK1 short LABEL",
         FORMAT_WK1,
         {0, 0, 2, 0, 6, 4, 0x0F, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0},
         "status 2"},
        {"WK1 password", FORMAT_WK1, {0, 0, 2, 0, 6, 4, 0x4B, 0, 0, 0}, "status 3"},
        {"WK1 without cells", FORMAT_WK1, {0, 0, 2, 0, 6, 4, 1, 0, 0, 0}, "status 2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FirstCell(c.format, c.bytes), c.cell) << c.what;
    }
}

TEST(RkNumbers, DecodeAsExcelWritesThem) {
    // The two low bits say how to read the rest: 2 marks an integer in the upper 30 bits, and 1034
    // is 258 * 4 + 2.
    EXPECT_EQ(DecodeRkNumber(1034), 258);
    // The lowest bit is set too, so the same 258 is divided by 100. The quotient is not exact in
    // binary, hence the comparison with a tolerance.
    EXPECT_DOUBLE_EQ(DecodeRkNumber(1035), 2.58);
    // The shift has to keep the sign: -2 is -1 * 4 + 2.
    EXPECT_EQ(DecodeRkNumber(-2), -1);
    // With both bits clear the value is the upper half of a double whose lower half is zero.
    EXPECT_EQ(DecodeRkNumber(1072693248), 1.0);
}

// Repeats the import with one allocation refused in each run. A run has to end in one of two ways:
// refused, with the table and the number of memory blocks as before, or complete with three new
// records.
TEST_F(TableImportTest, EveryFailingAllocationLeavesTheTableAndNoBlock) {
    KceTable* parts = MakeParts();
    ExportAll(parts);
    // Taken before the sweep, so the refused allocations fall in the link run and not in the
    // preview.
    const DbfPreview preview = Preview("p.dbf");
    const CrossReference dbfReferences[] = {{"NAME", "Name"}, {"QTY", "Qty"}};
    const CrossReference sheetReferences[] = {{"A", "Name"}, {"B", "Qty"}};
    const std::vector<std::string> before = AllFields(parts);
    for (int format : {FORMAT_DBF, FORMAT_WK1, FORMAT_XLS}) {
        const std::string file = format == FORMAT_DBF   ? "p.dbf"
                                 : format == FORMAT_WK1 ? "p.wk1"
                                                        : "p.xls";
        FileImportSource source(Dos(file), format);
        std::size_t blocks = 0;
        // Takes the added records off the end until the first three remain, so the next run starts
        // from the same table. A record is unlinked before it is freed, and its field buffer goes
        // first because the pointer to it is in the record.
        auto dropAdded = [&] {
            while (parts->recordCount > before.size()) {
                KceObject* last = parts->firstRecord;
                while (last->next) {
                    last = last->next;
                }
                parts->RemoveObject(last);
                GlobalFree(last->fieldBuffer);
                ReleaseRecord(last);
            }
        };
        const int runs = win16::testing::SweepAllocationFailures(
            win16::testing::AllocationFailure::Once,
            [&] {
                messages.Clear();
                messages.Answer(10);
                // Counted anew in each run, right before the import, so blocks that existed
                // earlier do not count as leaks.
                blocks = win16::testing::LiveGlobalBlocks();
                return format == FORMAT_DBF
                           ? DbfLinkRun(Wnd->frameWindow, source, parts, LINK_CREATE_OBJECTS,
                                        dbfReferences, preview)
                           : SheetLinkRun(Wnd->frameWindow, source, parts, LINK_CREATE_OBJECTS,
                                          sheetReferences, kSheet, true);
            },
            [&](long result, bool refused) {
                if (result == -1) {
                    // A failure is accepted only if an allocation was in fact refused; any other
                    // reason for -1 fails the test.
                    EXPECT_TRUE(refused) << format;
                    EXPECT_EQ(AllFields(parts), before) << format;
                    EXPECT_EQ(win16::testing::LiveGlobalBlocks(), blocks) << format;
                } else {
                    // A failure the memory reserve made good, or the whole run.
                    EXPECT_EQ(result, 3) << format;
                    EXPECT_EQ(parts->recordCount, before.size() + 3) << format;
                    // Comes after the checks, which need the added records still in place.
                    dropAdded();
                }
            });
        // Guards the test itself: a sweep that ended after a few runs would have tried hardly any
        // of the import's allocations.
        EXPECT_GT(runs, 3) << format;
    }
}

}  // namespace
}  // namespace exchange_test
