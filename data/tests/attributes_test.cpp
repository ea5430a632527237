/*
 * Checks attribute lookup and name checking, the bracketed pseudo-columns of a record, and the
 * conversion of field text between types. The first three groups share a fixture that builds two
 * tables afresh for each test, with one attribute name present in both. The conversion cases need
 * no document, so they run as a plain table of inputs and expected texts.
 */
#include "data/attributes.h"

#include <cstdio>
#include <cstdlib>

#include "app/status.h"
#include "data/tests/fixture.h"

namespace data_test {
namespace {

class AttributeLookup : public TablesTest {
  protected:
    void SetUp() override {
        TablesTest::SetUp();
        pumps = MakeTable("Pumps");
        valves = MakeTable("Valves");
        ASSERT_NE(AddAttribute(HWND{}, pumps, "Code", 'C', ' ', "", 4, 0), nullptr);
        // Qty enters Valves before QTY enters Pumps, and the two differ in case and width (4
        // against 6), so a lookup that picks the wrong table shows up.
        ASSERT_NE(AddAttribute(HWND{}, valves, "Size", 'N', ' ', "", 4, 0), nullptr);
        ASSERT_NE(AddAttribute(HWND{}, valves, "Qty", 'N', ' ', "", 4, 0), nullptr);
        ASSERT_NE(AddAttribute(HWND{}, pumps, "QTY", 'N', ' ', "", 6, 0), nullptr);
    }
    KceTable* pumps = nullptr;
    KceTable* valves = nullptr;
};

TEST_F(AttributeLookup, FindsByNameInOneTableOrInAll) {
    EXPECT_EQ(FindAttributeByName("qty", valves), valves->firstAttribute->next);
    // With a null table the document's tables are searched. Pumps wins although its QTY was added
    // last: the order of the tables decides, not that of the attributes.
    EXPECT_EQ(FindAttributeByName("qty", nullptr, document), pumps->firstAttribute->next);
    EXPECT_EQ(FindAttributeByName("size  ", nullptr, document), valves->firstAttribute);
    EXPECT_EQ(FindAttributeByName("none", nullptr, document), nullptr);
    EXPECT_EQ(FindAttributeByName("", pumps), nullptr);
}

TEST_F(AttributeLookup, CheckAttributeName) {
    TableAttribute* qty = valves->firstAttribute->next;
    int width = -1;
    boxes.Answer();
    // The last argument is the attribute being edited. Another attribute's name is refused with 0,
    // its own name in any case gives 1 and its width, and an unused name gives 2 and width 0.
    EXPECT_EQ(CheckAttributeName(owner, valves, "SIZE", width, qty), 0);
    EXPECT_EQ(boxes.Numbers(), std::vector<int>{MSG_BAD_NAME});
    EXPECT_EQ(CheckAttributeName(HWND{}, valves, "qty", width, qty), 1);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(CheckAttributeName(HWND{}, valves, "Count", width, qty), 2);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(CheckAttributeName(HWND{}, nullptr, "Count", width, qty), 0);
}

TEST_F(AttributeLookup, PseudoColumns) {
    KceObject* record = AddRecord(pumps, "P1");
    char type = 0;
    std::string text = "untouched";
    EXPECT_EQ(GetRecordPseudoColumn(record, "[object_name]", type, text), 0);
    EXPECT_EQ(type, 'C');
    EXPECT_EQ(text, "P1");
    EXPECT_EQ(GetRecordPseudoColumn(record, "[OBJECT_HEIGHT]", type, text), 0);
    EXPECT_EQ(type, 'N');
    EXPECT_EQ(text, "");  // no symbol: no size, and no rectangle read through it

    DrawingObject symbol;
    symbol.kind = KIND_RECORD_SYMBOL;
    symbol.rect = RECT{10, 20, 110, 70};
    record->symbol = &symbol;
    // In the drawing's dimension units, as the canvas (here the screen) measures them.
    char expected[64];
    // The rectangle is 110 - 10 = 100 wide and 70 - 20 = 50 high. The expected text ends in a
    // blank, which is part of the column's value.
    std::snprintf(expected, sizeof expected, "%.4f ", DeviceToUnits(HWND{}, 100, true));
    EXPECT_EQ(GetRecordPseudoColumn(record, "[Object_Width]", type, text), 0);
    EXPECT_EQ(text, expected);
    EXPECT_GT(std::atof(text.c_str()), 0.0);
    std::snprintf(expected, sizeof expected, "%.4f ", DeviceToUnits(HWND{}, 50, false));
    EXPECT_EQ(GetRecordPseudoColumn(record, "[OBJECT_HEIGHT]", type, text), 0);
    EXPECT_EQ(text, expected);
    // The symbol is a local variable, so the record must let go of it before the test ends.
    record->symbol = nullptr;

    text = "untouched";
    // An ordinary attribute is no pseudo-column: the result is 1 and the text stays, but the type
    // is still set to 'N'.
    EXPECT_EQ(GetRecordPseudoColumn(record, "Code", type, text), 1);
    EXPECT_EQ(type, 'N');
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(GetRecordPseudoColumn(nullptr, "[OBJECT_NAME]", type, text), 1);
}

TEST(FormatValueForType, ConvertsBetweenTypesAndSizes) {
    struct Case {
        const char* text;
        char oldType;
        char newType;
        int width;
        int decimals;
        const char* result;
    };
    // Halves round away from zero: 12.5 gives 13, -2.5 gives -3. Rounding comes before the width
    // check, so 99999.6 becomes 100000, six characters for a width of 5, and fills with stars. For
    // dates the width picks the year form, 8 for two digits and 10 for four; an impossible date
    // such as 02/30 turns blank.
    const Case cases[] = {
        {"12.5", 'N', 'N', 5, 0, "   13"},
        {"12.4", 'N', 'N', 5, 0, "   12"},
        {"123456", 'N', 'N', 5, 0, "*****"},  // too wide: never 0
        {"99999.6", 'N', 'N', 5, 0, "*****"},
        {"3.14159", 'N', 'N', 8, 2, "    3.14"},
        {"-2.5", 'N', 'N', 4, 0, "  -3"},
        {"yes", 'C', 'L', 1, 0, "T"},
        {"no", 'C', 'L', 1, 0, "F"},
        {"0.00", 'N', 'L', 1, 0, "F"},
        {"0.01", 'N', 'L', 1, 0, "T"},
        {"T", 'L', 'L', 3, 0, "T  "},
        {"12/31/91", 'D', 'L', 1, 0, "F"},
        {"12/31/1999", 'D', 'D', 8, 0, "12/31/99"},
        {"12/31/99", 'D', 'D', 10, 0, "12/31/1999"},
        {"02/30/1999", 'D', 'D', 10, 0, "  /  /    "},
        {"text", 'C', 'D', 10, 0, "  /  /    "},
        {"text", 'C', 'D', 8, 0, "  /  /  "},
        {"13:45:10", 'T', 'C', 5, 0, "13:45"},
        {"9:5", 'T', 'T', 8, 0, "09:05:00"},
        {"abc", 'C', 'T', 8, 0, "00:00:00"},
        {"  42", 'N', 'C', 6, 0, "  42  "},
        {"abc", 'C', 'N', 4, 1, " 0.0"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        // The new type comes before the old one here, the reverse of their order in Case; the text
        // is converted in place.
        FormatValueForType(text, c.newType, c.width, c.decimals, c.oldType);
        EXPECT_EQ(text, c.result) << c.text << " " << c.oldType << " to " << c.newType;
    }
}

}  // namespace
}  // namespace data_test
