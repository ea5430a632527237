// Link items: pasted ranges and item names read and written as the servers use them, the byte
// form of a record's items refusing what does not hold together, and received cells stored by
// the type of their field.
#include "exchange/ddeitems.h"

#include "data/tests/fixture.h"
#include "data/tables.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace {

// Link items are checked from three sides: the text that names a range of cells, the bytes that
// store a record's items, and the received BIFF records that end up in table fields. The first two
// need no table and compare plain values. For the third, small builders nest a value in a cell and
// a cell in a record, and ApplyItemData writes the result to a record made for the test. Positions
// in the structures are zero-based, while the R1C1 names count from one.
TEST(DdeItems, PastedRanges) {
    // A range lists first row, last row, first column and last column, so R2C1:R9C4 becomes 1, 8,
    // 0, 3. A part left out means the whole extent: columns 0 to 255 for R3, rows 0 to 65535 for
    // C2:C5. Zero, reversed ends, a column past 256 and trailing text each give no range.
    struct Case {
        const char* item;
        std::optional<LinkRange> range;
    } cases[] = {
        {"R2C1:R9C4", LinkRange{1, 8, 0, 3}},
        {"r1c1:r5c3", LinkRange{0, 4, 0, 2}},
        {"R3", LinkRange{2, 2, 0, 255}},
        {"C2:C5", LinkRange{0, 65535, 1, 4}},
        {"R4C2", LinkRange{4 - 1, 4 - 1, 1, 1}},
        {"R0C1", std::nullopt},
        {"R1C0", std::nullopt},
        {"R5C1:R2C1", std::nullopt},
        {"R1C4:R1C2", std::nullopt},
        {"R1C300", std::nullopt},
        {"R1C1:", std::nullopt},
        {"A1", std::nullopt},
        {"", std::nullopt},
        {"R1C1junk", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseR1C1Range(c.item), c.range) << c.item;
}

TEST(DdeItems, NamesSpanTheMappedCells) {
    // The name spans the lowest to the highest mapped column, in whatever order the pairs stand:
    // columns 2, 5 and 3 give c3:c6, and the unmapped column 4 lies inside the span.
    DdeLinkItem row{0, DDE_KIND_BIFF, 0, 7, {{2, 0}, {5, 1}, {3, 2}}};
    EXPECT_EQ(ItemName(row), "r8c3:r8c6");
    row.map = {{2, 0}};
    EXPECT_EQ(ItemName(row), "r8c3");
    // The third value turns the item round: 4 is now the fixed column, c5, and the pairs hold
    // rows, so 9 and 11 give r10 to r12.
    DdeLinkItem column{0, DDE_KIND_BIFF, 1, 4, {{9, 0}, {11, 1}}};
    EXPECT_EQ(ItemName(column), "r10c5:r12c5");
    // Long names are whole: a range far down the sheet still has its full name.
    DdeLinkItem far{0, DDE_KIND_BIFF, 0, 65000, {{100, 0}, {200, 1}}};
    EXPECT_EQ(ItemName(far), "r65001c101:r65001c201");
    // Without mapped cells there is nothing to span, and the name is empty.
    EXPECT_EQ(ItemName(DdeLinkItem{0, DDE_KIND_TEXT, 0, 0, {}}), "");
}

TEST(DdeItems, ByteFormRoundTripsAndRefusesMalformed) {
    std::vector<DdeLinkItem> items{{1, DDE_KIND_BIFF, 0, 3, {{0, 0}, {1, 2}, {4, 1}}},
                                   {0, DDE_KIND_TEXT, 0, 0, {}}};
    std::vector<BYTE> bytes = EncodeLinkItems(items);
    // Two bytes of count, six for each item's head, and for the BIFF item eight more plus five for
    // each of its three pairs. The text item has its head alone, which makes 37 bytes.
    EXPECT_EQ(bytes.size(), 2u + 6 + 8 + 15 + 6);
    EXPECT_EQ(DecodeLinkItems(bytes), items);

    // The cuts end inside the count, the first item's fixed part, its first pair and the last
    // item. A single byte too many is refused as well, so the length must match the content
    // exactly.
    auto cut = [&](std::size_t n) { return std::vector<BYTE>(bytes.begin(), bytes.begin() + long(n)); };
    std::vector<BYTE> longer = bytes;
    longer.push_back(0);
    std::vector<BYTE> hugeCount = bytes;
    hugeCount[0] = hugeCount[1] = 0xFF;
    std::vector<BYTE> badKind = bytes;
    // Byte 6 lies in the first item's six-byte head, which starts at byte 2.
    badKind[6] = 7;
    std::vector<BYTE> hugeMap = bytes;
    hugeMap[14] = 0xFF;
    for (const auto& bad : {cut(0), cut(1), cut(9), cut(20), cut(bytes.size() - 1), longer, hugeCount,
                            badKind, hugeMap})
        EXPECT_FALSE(DecodeLinkItems(bad)) << bad.size();
}

std::vector<BYTE> Record(unsigned type, std::vector<BYTE> body) {
    std::vector<BYTE> out{BYTE(type), BYTE(type >> 8), BYTE(body.size()), BYTE(body.size() >> 8)};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}
// Seven bytes come before the value: row, column and three attribute bytes. With the four-byte
// record header the value starts at byte 11, which the malformed cases rely on.
std::vector<BYTE> Cell(unsigned type, WORD row, WORD column, std::vector<BYTE> value) {
    std::vector<BYTE> body{BYTE(row), BYTE(row >> 8), BYTE(column), BYTE(column >> 8), 0, 0, 0};
    body.insert(body.end(), value.begin(), value.end());
    return Record(type, body);
}
std::vector<BYTE> Double(double v) {
    auto bits = std::bit_cast<std::uint64_t>(v);
    std::vector<BYTE> out;
    for (int i = 0; i < 8; ++i)
        out.push_back(BYTE(bits >> (8 * i)));
    return out;
}
std::vector<BYTE> Label(const std::string& text) {
    std::vector<BYTE> out{BYTE(text.size())};
    for (char c : text)
        out.push_back(BYTE(c));
    return out;
}

class DdeStore : public data_test::TablesTest {};

TEST_F(DdeStore, CellsIntoFieldsByType) {
    KceTable* table = MakeTable("Parts");
    ASSERT_TRUE(AddAttribute(owner, table, "Name", 'C', 'C', "", 6, 0));
    ASSERT_TRUE(AddAttribute(owner, table, "Price", 'N', 'C', "", 8, 2));
    ASSERT_TRUE(AddAttribute(owner, table, "Count", 'N', 'C', "", 8, 0));
    ASSERT_TRUE(AddAttribute(owner, table, "Ok", 'L', 'C', "", 1, 0));
    KceObject* record = CreateRecord(table, nullptr, RECORD_SHOWN, "P1", nullptr, true);
    ASSERT_TRUE(record);
    // Sheet columns 0 to 3 go to the fields of the same index. The data below has no BOF or EOF
    // around the cells, and it is stored all the same.
    DdeLinkItem item{0, DDE_KIND_BIFF, 0, 0, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}};
    auto fields = [&] { return Fields(record); };

    // The cases run in order on one record, so each expected text carries what the earlier ones
    // stored; moving a case changes those after it. Values take the form of their field: a label
    // is cut to six characters, and 3.14159 becomes 3.14 with two decimals and 3 with none. The RK
    // value 7 << 2 | 2 is 30, whose second bit marks an integer held in the bits above it.
    struct Case {
        std::vector<BYTE> data;
        const char* expected;
    } cases[] = {
        {Cell(4, 0, 0, Label("Pumps and valves")), "Pumps     0.00       0F"},
        {Cell(4, 0, 0, Label("Gate")), "Gate      0.00       0F"},
        {Cell(3, 0, 1, Double(3.14159)), "Gate      3.14       0F"},
        {Cell(3, 0, 2, Double(3.14159)), "Gate      3.14       3F"},
        {Cell(4, 0, 3, Label("yes")), "Gate      3.14       3T"},
        {Cell(4, 0, 3, Label("no")), "Gate      3.14       3F"},
        {Cell(3, 0, 3, Double(2.0)), "Gate      3.14       3T"},
        {Cell(3, 0, 3, Double(0.0)), "Gate      3.14       3F"},
        {Record(0x27E, {0, 0, 1, 0, 0, 0, BYTE(7 << 2 | 2), 0, 0, 0}), "Gate      7.00       3F"},  // RK 7
        {Cell(4, 0, 2, Label("12")), "Gate      7.00      12F"},  // a label read as a number
        {Cell(2, 5, 2, {42, 0}), "Gate      7.00      42F"},  // the fixed row is not compared
        {Cell(3, 0, 0, Double(9)), "Gate      7.00      42F"},  // a number leaves a C field
        {Cell(3, 0, 9, Double(9)), "Gate      7.00      42F"},  // an unmapped column
        {Cell(5, 0, 3, {1}), "Gate      7.00      42T"},
    };
    for (const Case& c : cases) {
        ApplyItemData(c.data, *table, *record, item);
        EXPECT_EQ(fields(), c.expected);
    }
}

TEST_F(DdeStore, MalformedDataChangesNothing) {
    KceTable* table = MakeTable("Parts");
    ASSERT_TRUE(AddAttribute(owner, table, "Name", 'C', 'C', "", 6, 0));
    KceObject* record = CreateRecord(table, nullptr, RECORD_SHOWN, "P1", nullptr, true);
    DdeLinkItem item{0, DDE_KIND_BIFF, 0, 0, {{0, 0}}};
    std::vector<BYTE> label = Cell(4, 0, 0, Label("Gate"));
    std::string before = Fields(record);
    std::vector<BYTE> overlong = label;
    // Byte 11 is the label's own length, 200 against the four characters that follow.
    overlong[11] = 200;  // a label longer than its record
    std::vector<BYTE> pastEnd = label;
    // Byte 2 is the low byte of the record length, raised to 240 when only 12 bytes follow.
    pastEnd[2] = 0xF0;  // a record longer than the data
    // The label itself is valid, but it stands after an EOF record, where reading has to stop.
    std::vector<BYTE> afterEof = Record(10, {});
    afterEof.insert(afterEof.end(), label.begin(), label.end());
    for (const auto& bad : {std::vector<BYTE>{}, std::vector<BYTE>{4, 0, 1}, overlong, pastEnd,
                            afterEof, Record(4, {0, 0, 0, 0})}) {
        EXPECT_FALSE(ApplyItemData(bad, *table, *record, item));
        EXPECT_EQ(Fields(record), before);
    }
}

}  // namespace
