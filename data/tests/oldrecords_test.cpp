/*
 * Feeds hand-built byte bodies to the readers for tables, attributes, records and display
 * settings, then checks the table they fill or the refusal they return. Apart from the table
 * reader, which makes its new table current, they work on whichever table is current and refuse
 * when there is none. Attributes have to be read before records, because their widths decide how
 * many field characters a record needs. The table reader returns the table or null; the others
 * return 0 when the body was taken and 1 when it was refused.
 */
#include "data/oldrecords.h"

#include <vector>

#include "data/display.h"
#include "data/tests/fixture.h"

namespace data_test {
namespace {

std::vector<BYTE> Bytes(const std::string& text) {
    // Copies by length and not up to the first zero, so the bodies with a zero byte inside reach
    // the readers whole.
    return std::vector<BYTE>(text.begin(), text.end());
}

std::string AttributeBody(const char* name, char type, char position, const char* width,
                          const char* decimals, const char* length, const std::string& rest) {
    char head[64];
    // The head is 33 characters: name 20, type 1, position 1, three numbers of 3 each and two
    // blanks. The default text follows it. The arguments must fit their columns, since a longer
    // one would push the rest to the right.
    std::snprintf(head, sizeof head, "%-20s%c%c%3s%3s%3s  ", name, type, position, width, decimals,
                  length);
    return std::string(head) + rest;
}

class OldRecords : public TablesTest {
  protected:
    void SetUp() override {
        TablesTest::SetUp();
        table = MakeTable("Pumps");
    }
    KceTable* table = nullptr;
};

TEST_F(OldRecords, AttributesAndRecordsAreRead) {
    // The length 2 takes only "ab" from "ab--"; what follows the default is ignored.
    EXPECT_EQ(ReadAttributeRecord(document,
                                  Bytes(AttributeBody("Code", 'C', 'T', "4", "0", "2", "ab--"))),
              0);
    // For a logical attribute the default sits in the length column itself: "Y  " is read as the
    // value 1.
    EXPECT_EQ(
        ReadAttributeRecord(document, Bytes(AttributeBody("Ok", 'L', ' ', "1", "0", "Y  ", ""))),
        0);
    EXPECT_EQ(
        ReadAttributeRecord(document, Bytes(AttributeBody("Qty", 'N', ' ', " 5", " 1", "  0", ""))),
        0);
    ASSERT_EQ(table->attributeCount, 3);
    EXPECT_STREQ(table->firstAttribute->name, "Code");
    EXPECT_EQ(DefaultValueText('C', table->firstAttribute->defaultText), "ab");
    EXPECT_EQ(table->firstAttribute->next->defaultText.value, 1u);
    EXPECT_EQ(table->firstAttribute->next->next->width, 5);
    EXPECT_EQ(table->firstAttribute->next->next->decimals, 1);
    // Code starts at field offset 0 and is 4 wide, and that pair is what finds its display
    // position.
    EXPECT_EQ(DisplayPositionOf(0, 4, table->displayRecord), 'T');

    // After the 20-character name come the state and two more characters, then the fields: "abcd",
    // "T" and " 12.5" are 4 + 1 + 5 = 10. The trailing "--" is not part of the record.
    const std::string record =
        std::string("Pump one            ") + "1" + "--" + "abcdT 12.5" + "--";
    EXPECT_EQ(ReadRecordChunk(document, Bytes(record)), 0);
    ASSERT_NE(table->firstRecord, nullptr);
    EXPECT_STREQ(table->firstRecord->name, "Pump one");
    EXPECT_EQ(table->firstRecord->state, '1');
    EXPECT_EQ(Fields(table->firstRecord), "abcdT 12.5");
}

TEST_F(OldRecords, MalformedBodiesAreRefused) {
    // A body the table layer refuses as an attribute also shows its message.
    struct Malformed {
        // A std::string and not a char pointer, because one body has a zero byte inside.
        std::string body;
        int message;
    };
    const Malformed attributes[] = {
        {"", 0},
        {"Code", 0},
        {AttributeBody("Code", 'C', ' ', "4", "0", "2", "").substr(0, 32), 0},  // head cut short
        {AttributeBody("Code", 'C', ' ', "4", "0", "9", "ab"), 0},              // default beyond
        {AttributeBody("Code", 'C', ' ', "4", "0", "999", "ab"), 0},
        {AttributeBody("Code", 'X', ' ', "4", "0", "0", ""), 0},  // no such type
        {AttributeBody("Code", 'C', ' ', "0", "0", "0", ""), MSG_BAD_ATTRIBUTE_LENGTH},  // no width
        {AttributeBody("Code", 'C', ' ', "999", "0", "0", ""),
         MSG_BAD_ATTRIBUTE_LENGTH},  // too wide
        {AttributeBody("Code", 'C', ' ', "4", "0", "2", std::string("a\0", 2)), 0},
        {AttributeBody("2Bad", 'C', ' ', "4", "0", "0", ""), MSG_BAD_NAME},
    };
    for (const Malformed& c : attributes) {
        boxes.Clear();
        // An answer is queued only where a box is expected, and the list of boxes is compared even
        // for the silent refusals.
        if (c.message) {
            boxes.Answer();
        }
        EXPECT_EQ(ReadAttributeRecord(document, Bytes(c.body)), 1) << c.body;
        EXPECT_EQ(boxes.Numbers(), c.message ? std::vector<int>{c.message} : std::vector<int>{})
            << c.body;
    }
    // A refused body must not leave a half-made attribute in the table.
    EXPECT_EQ(table->attributeCount, 0);

    ASSERT_EQ(
        ReadAttributeRecord(document, Bytes(AttributeBody("Code", 'C', ' ', "4", "0", "0", ""))),
        0);
    // The attribute just read is 4 wide, so "ab" is two characters short. The last body has the
    // right length but is refused for the zero byte inside its field.
    const std::vector<std::string> records = {
        "",
        "Pump",
        std::string(20, 'P') + "1-",          // head cut short
        std::string(20, 'P') + "1--" + "ab",  // fields cut short
        std::string(20, 'P') + "1--" + std::string("ab\0d", 4),
    };
    for (const std::string& body : records) {
        EXPECT_EQ(ReadRecordChunk(document, Bytes(body)), 1) << body.size();
    }
    EXPECT_EQ(table->firstRecord, nullptr);

    currentTable = nullptr;
    // This body would fit the table above; it is refused only because no table is current.
    EXPECT_EQ(ReadRecordChunk(document, Bytes(std::string(20, 'P') + "1--abcd--")), 1);
    EXPECT_EQ(
        ReadAttributeRecord(document, Bytes(AttributeBody("More", 'C', ' ', "4", "0", "0", ""))),
        1);
}

TEST_F(OldRecords, TableDefinitionsAndDisplayRecords) {
    std::string definition = "Valves";
    // The resizes put each part at its fixed column: five numbers of 5 characters start at 35, the
    // last being the table number 512, and at 80 come the flag F and the name counter 00042.
    definition.resize(35, ' ');
    definition += "    1    2    3    4  512";
    definition.resize(80, ' ');
    definition += "F00042";
    definition.resize(DRAWING_TABLE_BODY, ' ');
    KceTable* valves = ReadTableRecord(document, Bytes(definition));
    ASSERT_NE(valves, nullptr);
    EXPECT_EQ(currentTable, valves);
    EXPECT_STREQ(valves->name, "Valves");
    EXPECT_EQ(valves->tableNumber, 512);
    EXPECT_EQ(valves->flag, 'F');
    EXPECT_EQ(valves->nameCounter, 42);
    // The short body is refused without a message box, before its taken name could matter; the
    // only box comes from the full body below.
    EXPECT_EQ(ReadTableRecord(document, Bytes(definition.substr(0, 124))), nullptr);
    boxes.Answer();
    EXPECT_EQ(ReadTableRecord(document, Bytes(definition)), nullptr) << "the name is taken";
    EXPECT_EQ(boxes.Numbers(), std::vector<int>{MSG_BAD_NAME});

    // Both layouts put the same look into the slots; a slot without height and width gets the
    // default look.
    for (const std::size_t size : {DRAWING_DISPLAY_BODY, DRAWING_OLD_DISPLAY_BODY}) {
        // The older layout has 5 more bytes ahead of the colours, so the later groups start at 20,
        // 65 and 90 instead of 15, 60 and 85. Within a group slot 2 lies at twice the item size: 8
        // for 4-byte colours, 4 for 2-byte heights and 2 for single-byte point sizes.
        const bool older = size == DRAWING_OLD_DISPLAY_BODY;
        std::vector<BYTE> body(size, 0);
        body[4] = 20;                        // slot 2 field offset
        body[12] = 6;                        // slot 2 width
        body[(older ? 20 : 15) + 8] = 0x7F;  // slot 2 text colour, red
        body[(older ? 65 : 60) + 4] = 100;   // slot 2 height
        body[(older ? 90 : 85) + 2] = 14;    // slot 2 point size
        ASSERT_EQ(ReadDisplayRecord(document, body), 0) << size;
        AttributeDisplayRecord record;
        ASSERT_TRUE(LoadDisplayRecord(valves->displayRecord, record));
        EXPECT_EQ(record.slots[2].offset, 20);
        EXPECT_EQ(record.slots[2].width, 6);
        EXPECT_EQ(record.slots[2].textColor, 0x7Fu);
        EXPECT_EQ(record.slots[2].fontHeight, 100);
        EXPECT_EQ(record.slots[2].pointSize, 14);
        // Slot 2 has a height, so its zero background is kept as black. Slot 0 has neither height
        // nor width, so its zeros are replaced by the default look, including the white
        // background.
        EXPECT_EQ(record.slots[2].backgroundColor, 0u);
        EXPECT_EQ(record.slots[0].fontHeight, 86);
        EXPECT_EQ(record.slots[0].fontWidth, 38);
        EXPECT_EQ(record.slots[0].backgroundColor, 0x00FFFFFFu);
    }
    EXPECT_EQ(ReadDisplayRecord(document, std::vector<BYTE>(95, 0)), 1);
    currentTable = nullptr;
    EXPECT_EQ(ReadDisplayRecord(document, std::vector<BYTE>(90, 0)), 1);
}

}  // namespace
}  // namespace data_test
