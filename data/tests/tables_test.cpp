/*
 * Exercises tables, their attributes and their records without a drawing window's dialogs: names
 * are checked, attributes added, changed and deleted, and each record's field buffer is compared
 * as one string of fixed-width fields. An attribute has no stored offset in these checks; its
 * place is the sum of the widths before it, so a change of one attribute moves the fields behind
 * it in every record and the display slots with them. Message boxes are answered in advance and
 * their numbers compared afterwards. Name lookups are checked against a plain walk of the record
 * chain, because records may be renamed or relinked directly and the table then has to be told.
 */
#include "data/tables.h"

#include <cstring>

#include "data/attributes.h"
#include "data/display.h"
#include "data/internal.h"
#include "data/tests/fixture.h"

namespace data_test {
namespace {

// The result is the name's length, or 0 when it is refused. A strict name starts with a letter and
// takes no blank or dot, while a loose one takes both; an empty name gives 0 even when loose.
TEST(ValidateName, StrictAndLooseNames) {
    struct Case {
        const char* name;
        bool strict;
        int length;
    };
    const Case cases[] = {
        {"Pump_2", true, 6},   {"Pump 2", true, 0}, {"Pump 2", false, 6}, {"2Pumps", true, 0},
        {"_x", true, 0},       {"", false, 0},      {"a.b", false, 3},    {"a.b", true, 0},
        {"\xE9tude", true, 5},  // an accented letter (OEM 128-168)
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValidateName(HWND{}, c.name, c.strict), c.length) << c.name;
    }
}

TEST_F(TablesTest, TablesShareOneNameSpaceWithFormulas) {
    KceTable* pumps = MakeTable("Pumps");
    ASSERT_NE(pumps, nullptr);
    // Lookups ignore case and trailing blanks, which is also why "pumps" is refused as a second
    // table below.
    EXPECT_EQ(FindTableByName(document, "PUMPS  "), pumps);
    // Two answers are queued for two refusals: a name already borne, and one with a blank, which a
    // table's name may not have.
    boxes.Answer(2);
    EXPECT_EQ(MakeTable("pumps"), nullptr);
    EXPECT_EQ(MakeTable("Bad Name"), nullptr);
    EXPECT_EQ(boxes.Numbers(), (std::vector<int>{MSG_BAD_NAME, MSG_BAD_NAME}));

    // A formula symbol whose record is named Total.
    DrawingObject formula;
    // This object lives on the stack while the document's formula list points to it, so it must
    // leave the list before the test ends.
    formula.kind = KIND_FORMULA_SYMBOL;
    formula.area.formula.formula = GlobalAlloc(GHND, 109);
    // The name stands at the start of the block; GHND clears the block, and the lock is needed
    // because the handle is not itself a pointer.
    std::strcpy(static_cast<char*>(GlobalLock(formula.area.formula.formula)), "Total");
    GlobalUnlock(formula.area.formula.formula);
    document->GetFormulaList()->Append(&formula);

    // An owner is either a table or a formula symbol, with the other pointer null; when nobody
    // bears the name, the result tests as false.
    const NameOwner table = FindNameOwner(document, "pumps");
    EXPECT_EQ(table.table, pumps);
    EXPECT_EQ(table.formula, nullptr);
    const NameOwner symbol = FindNameOwner(document, "TOTAL");
    EXPECT_EQ(symbol.table, nullptr);
    EXPECT_EQ(symbol.formula, &formula);
    EXPECT_FALSE(FindNameOwner(document, "Other"));
    // This lookup sees tables only, yet the formula's name still blocks a new table below.
    EXPECT_EQ(FindTableByName(document, "Total"), nullptr);
    boxes.Clear();
    boxes.Answer();
    EXPECT_EQ(MakeTable("Total"), nullptr);
    EXPECT_EQ(boxes.Numbers(), std::vector<int>{MSG_BAD_NAME});

    // The list is emptied first, then the block freed and the handle cleared, so nothing refers to
    // the local object or its block when it goes out of scope.
    document->GetFormulaList()->Empty();
    GlobalFree(formula.area.formula.formula);
    formula.area.formula.formula = HGLOBAL{};
}

TEST_F(TablesTest, UnlinkTableTakesAnyTableOutOfTheChain) {
    KceTable* a = MakeTable("A");
    KceTable* b = MakeTable("B");
    KceTable* c = MakeTable("C");
    // Taking out the middle table leaves the head alone and joins a to c; taking out the first one
    // has to move the head, which is why the head itself is passed.
    UnlinkTable(firstTable, b);
    EXPECT_EQ(firstTable, a);
    EXPECT_EQ(a->next, c);
    UnlinkTable(firstTable, a);
    EXPECT_EQ(firstTable, c);
    // Unlinking does not free: a and b are the test's to release, while c stays in the chain.
    FreeTable(a);
    FreeTable(b);
}

// A table with one C attribute (width 3) and two records.
class AttributeTest : public TablesTest {
  protected:
    // The base set-up has to run first, as the table is made in its document. Code takes offsets 0
    // to 2, so the next attribute a test adds starts at offset 3.
    void SetUp() override {
        TablesTest::SetUp();
        table = MakeTable("Pumps");
        ASSERT_NE(AddAttribute(HWND{}, table, "Code", 'C', ' ', "", 3, 0), nullptr);
        first = AddRecord(table, "P1", "abc");
        second = AddRecord(table, "P2", "xyz");
    }
    KceTable* table = nullptr;
    KceObject* first = nullptr;
    KceObject* second = nullptr;
};

// A default is converted to the field's own form: numbers are rounded and set to the right, text
// is cut or padded on the right, and yes or no becomes T or F. An empty default gives 0 for a
// number, a date with blank parts and a time of zeros.
TEST_F(AttributeTest, AddAttributeGivesEveryRecordTheDefault) {
    struct Case {
        char type;
        const char* defaultText;
        int width;
        int decimals;
        const char* field;
    };
    const Case cases[] = {
        {'N', "12.7", 5, 0, "   13"},   {'N', "3", 5, 2, " 3.00"},   {'N', "", 4, 1, " 0.0"},
        {'L', "yes", 1, 0, "T"},        {'L', "no", 3, 0, "F  "},    {'C', "abcdef", 4, 0, "abcd"},
        {'D', "", 10, 0, "  /  /    "}, {'T', "", 8, 0, "00:00:00"}, {'N', "-12.7", 5, 0, "  -13"},
    };
    int n = 0;
    // The cases share one table, so the record grows from case to case, and each new field must
    // appear behind the unchanged text of the earlier ones.
    for (const Case& c : cases) {
        const std::string name = "A" + std::to_string(n++);
        const std::string before = Fields(first);
        ASSERT_NE(
            AddAttribute(HWND{}, table, name, c.type, ' ', c.defaultText, c.width, c.decimals),
            nullptr)
            << name;
        EXPECT_EQ(Fields(first), before + c.field) << c.type << " " << c.defaultText;
        // The second record is checked by length alone: its buffer has to match the table's record
        // length after each addition.
        EXPECT_EQ(int(Fields(second).size()), table->recordLength);
    }
    EXPECT_EQ(table->attributeCount, 1 + n);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(AttributeTest, RefusedAttributesChangeNothing) {
    struct Case {
        const char* name;
        char type;
        const char* defaultText;
        int width;
        int message;
    };
    // Names collide without regard to case or trailing blanks. A width of 0 or 256 is refused, and
    // so is a default of six digits for a field of five.
    const Case cases[] = {
        {"CODE", 'C', "", 4, MSG_BAD_NAME},    // differs only by case
        {"code  ", 'N', "", 4, MSG_BAD_NAME},  // and by trailing blanks
        {"Bad Name", 'C', "", 4, MSG_BAD_NAME},
        {"Wide", 'C', "", 256, MSG_BAD_ATTRIBUTE_LENGTH},
        {"Empty", 'C', "", 0, MSG_BAD_ATTRIBUTE_LENGTH},
        {"Count", 'N', "123456", 5, MSG_BAD_ATTRIBUTE_LENGTH},
    };
    for (const Case& c : cases) {
        boxes.Clear();
        boxes.Answer();
        // A display position is asked for as well, so that the check below can show that a refused
        // attribute leaves no slot behind.
        EXPECT_EQ(AddAttribute(owner, table, c.name, c.type, 'T', c.defaultText, c.width, 0),
                  nullptr)
            << c.name;
        EXPECT_EQ(boxes.Numbers(), std::vector<int>{c.message}) << c.name;
        EXPECT_EQ(table->attributeCount, 1);
        EXPECT_EQ(table->recordLength, 3);
        EXPECT_EQ(Fields(first), "abc");
        // Offset 3 is where the new attribute would have started; a blank means that nothing is
        // displayed from there.
        EXPECT_EQ(DisplayPositionOf(3, c.width, table->displayRecord), ' ');
    }
}

// The pseudo-columns are addressed through the same offset argument as real fields, so a record
// must not grow into their values.
TEST_F(AttributeTest, RecordLengthStaysClearOfThePseudoColumns) {
    for (int i = 0; i < 128; ++i) {
        ASSERT_NE(AddAttribute(HWND{}, table, "F" + std::to_string(i), 'C', ' ', "", 255, 0),
                  nullptr);
    }
    EXPECT_EQ(table->recordLength, 3 + 128 * 255);  // 32643
    boxes.Answer();
    // 32643 + 200 would be 32843, beyond the limit; 124 more characters give 32767, which is
    // exactly MAX_RECORD_LENGTH and still accepted.
    EXPECT_EQ(AddAttribute(owner, table, "Over", 'C', ' ', "", 200, 0), nullptr);
    EXPECT_EQ(boxes.Numbers(), std::vector<int>{MSG_BAD_ATTRIBUTE_LENGTH});
    EXPECT_NE(AddAttribute(HWND{}, table, "Last", 'C', ' ', "", 124, 0), nullptr);
    EXPECT_EQ(table->recordLength, MAX_RECORD_LENGTH);
    EXPECT_EQ(int(Fields(second).size()), MAX_RECORD_LENGTH);
}

// A change of layout fails when memory runs out (the emergency reserve is given up with its
// warning, and the allocation tried once more fails as well), or part-way through the records
// when one record's buffer cannot be locked: the table and every record stay as they were.
TEST_F(AttributeTest, AFailedRebuildLeavesEveryRecordAsItWas) {
    ASSERT_NE(AddAttribute(HWND{}, table, "Qty", 'N', ' ', "7", 4, 0), nullptr);
    // A third record stands behind the one that will be made to fail, so the failure comes neither
    // at the first record nor at the last.
    AddRecord(table, "P3", "ghi   8");
    const std::string before1 = Fields(first), before2 = Fields(second);
    const HGLOBAL buffer1 = first->fieldBuffer, buffer2 = second->fieldBuffer;
    enum class Failure { Memory, LockedOut };
    // Runs one change under a forced failure, then compares table and records with the state from
    // before. An ASSERT in here leaves just this lambda, not the whole test.
    auto failing = [&](Failure failure, const char* step, auto operation) {
        boxes.Clear();
        std::vector<int> expected;
        if (failure == Failure::Memory) {
            testing_memory::ResetReserve();
            MemFree(MemAlloc(GHND, 16));  // the reserve stands again
            ASSERT_TRUE(testing_memory::ReserveHeld());
            // Adding makes the engine's attribute object first, which does not come from the
            // program's blocks and so never touches the reserve.
            const bool engineFirst = std::string_view(step) == "add";
            // As many allocations fail as messages are expected. Modify and delete lose the first
            // try, which gives up the reserve with a warning, and then the second; add already
            // stops at its first allocation.
            expected = engineFirst ? std::vector<int>{MSG_NO_MEMORY}
                                   : std::vector<int>{MSG_MEMORY_LOW, MSG_NO_MEMORY};
            boxes.Answer(int(expected.size()));
            win16::testing::FailNextAllocations(int(expected.size()));
        } else {
            boxes.Answer();
            // The first record can still be locked and converted, so the work already done for it
            // has to be dropped when the second one fails.
            second->fieldBuffer = HGLOBAL(DWORD(0x7FFFFFF0));  // not a block
            expected = {MSG_NO_MEMORY};                        // the lock fails
        }
        operation();
        // Failure is switched off and the real handle put back before the checks, which themselves
        // read the second record's buffer.
        win16::testing::FailNextAllocations(0);
        second->fieldBuffer = buffer2;
        EXPECT_EQ(boxes.Numbers(), expected) << step;
        EXPECT_EQ(table->recordLength, 7) << step;
        EXPECT_EQ(table->attributeCount, 2) << step;
        EXPECT_EQ(table->firstAttribute->width, 3) << step;
        EXPECT_EQ(table->firstAttribute->next->width, 4) << step;
        EXPECT_EQ(table->firstAttribute->next->next, nullptr) << step;
        // The handle is compared as well as the text: a failed change must leave the very same
        // buffer in place, not an equal copy.
        EXPECT_EQ(first->fieldBuffer, buffer1) << step;
        EXPECT_EQ(Fields(first), before1) << step;
        EXPECT_EQ(Fields(second), before2) << step;
        std::string text;
        EXPECT_EQ(GetFieldText(first, 3, 4, text), 0) << step;
        EXPECT_EQ(text, "   7") << step;
    };
    // Nothing may change in a failed step, so the same table serves all six combinations one after
    // the other.
    for (Failure failure : {Failure::Memory, Failure::LockedOut}) {
        failing(failure, "add", [&] {
            EXPECT_EQ(AddAttribute(HWND{}, table, "More", 'C', ' ', "", 5, 0), nullptr);
        });
        failing(failure, "modify", [&] {
            std::string defaultText = "1";
            EXPECT_EQ(ModifyAttribute(HWND{}, table, "Qty", 'N', ' ', defaultText, 6, 0, 1),
                      nullptr);
        });
        failing(failure, "delete",
                [&] { EXPECT_EQ(DeleteAttributeByName(table, "Code                "), 1); });
    }
    // With memory available the same deletion succeeds, so the failures left nothing behind that
    // blocks it; only Qty's four characters remain.
    EXPECT_EQ(DeleteAttributeByName(table, "Code"), 0);
    EXPECT_EQ(Fields(first), "   7");
}

TEST_F(AttributeTest, ModifyConvertsEveryRecordsField) {
    ASSERT_NE(AddAttribute(HWND{}, table, "Qty", 'N', ' ', "12.5", 5, 1), nullptr);
    ASSERT_NE(AddAttribute(HWND{}, table, "Tail", 'C', ' ', "zz", 2, 0), nullptr);
    EXPECT_EQ(Fields(first), "abc 12.5zz");
    std::string defaultText = "";
    // The last argument is the attribute's index, here 1 for the second one. The type is accepted
    // in lower case, and the name is stored as given, so the attribute is called qty afterwards.
    ASSERT_NE(ModifyAttribute(HWND{}, table, "qty", 'n', ' ', defaultText, 3, 0, 1), nullptr);
    EXPECT_EQ(Fields(first), "abc 13zz");  // rounded, narrowed, the tail moved up
    // The default text is passed in and out: the empty text comes back as a zero formatted for the
    // new width of 3.
    EXPECT_EQ(defaultText, "  0");
    // Code 3, Qty 3 and Tail 2 make 8.
    EXPECT_EQ(table->recordLength, 8);
    EXPECT_STREQ(table->firstAttribute->next->name, "qty");
    // A number other than 0 becomes T. The way back does not restore it: T read as a number gives
    // 0, not 1 or 13.
    ASSERT_NE(ModifyAttribute(HWND{}, table, "Qty", 'L', ' ', defaultText, 1, 0, 1), nullptr);
    EXPECT_EQ(Fields(second), "xyzTzz");
    ASSERT_NE(ModifyAttribute(HWND{}, table, "Qty", 'N', ' ', defaultText, 2, 0, 1), nullptr);
    EXPECT_EQ(Fields(second), "xyz 0zz");
    boxes.Answer();
    // Attribute 1 may not take the name of attribute 0, even in another case.
    EXPECT_EQ(ModifyAttribute(owner, table, "CODE", 'N', ' ', defaultText, 2, 0, 1), nullptr);
    EXPECT_EQ(boxes.Numbers(), std::vector<int>{MSG_BAD_NAME});
    // There is no attribute with index 7, so nothing is modified and null comes back.
    EXPECT_EQ(ModifyAttribute(HWND{}, table, "Qty", 'N', ' ', defaultText, 2, 0, 7), nullptr);
}

TEST_F(AttributeTest, APseudoColumnSlotSurvivesWidenNarrowAndDelete) {
    // Qty is displayed at B and starts at offset 3. Its slot is found by offset and width, so it
    // has to be rewritten whenever Code's width changes.
    ASSERT_NE(AddAttribute(HWND{}, table, "Qty", 'N', 'B', "1", 4, 0), nullptr);
    ASSERT_EQ(SetDisplaySlot(table->displayRecord, ' ', 'T', FIELD_OBJECT_NAME, 20), 0);
    ASSERT_EQ(SetDisplaySlot(table->displayRecord, ' ', 'C', FIELD_OBJECT_WIDTH, 20), 0);
    // Both pseudo-columns' positions in one string; "TC" means that neither slot moved or
    // vanished.
    auto slots = [&] {
        return std::string{DisplayPositionOf(FIELD_OBJECT_NAME, 20, table->displayRecord),
                           DisplayPositionOf(FIELD_OBJECT_WIDTH, 20, table->displayRecord)};
    };
    std::string defaultText = "1";
    // Widening Code from 3 to 9 moves Qty from offset 3 to 9. The same shift of 6 applied to the
    // pseudo-columns' values would lose their slots.
    ASSERT_NE(ModifyAttribute(HWND{}, table, "Code", 'C', ' ', defaultText, 9, 0, 0), nullptr);
    EXPECT_EQ(slots(), "TC");
    EXPECT_EQ(DisplayPositionOf(9, 4, table->displayRecord), 'B');  // Qty moved along
    ASSERT_NE(ModifyAttribute(HWND{}, table, "Code", 'C', ' ', defaultText, 1, 0, 0), nullptr);
    EXPECT_EQ(slots(), "TC");
    EXPECT_EQ(DisplayPositionOf(1, 4, table->displayRecord), 'B');
    // With Code gone, Qty starts at offset 0 and keeps its position B.
    EXPECT_EQ(DeleteAttributeByName(table, "Code"), 0);
    EXPECT_EQ(slots(), "TC");
    EXPECT_EQ(DisplayPositionOf(0, 4, table->displayRecord), 'B');
    EXPECT_EQ(Fields(first), "   1");
}

TEST_F(AttributeTest, DeletingAttributes) {
    ASSERT_NE(AddAttribute(HWND{}, table, "Qty", 'N', ' ', "42", 4, 0), nullptr);
    ASSERT_NE(AddAttribute(HWND{}, table, "Ok", 'L', ' ', "y", 1, 0), nullptr);
    EXPECT_EQ(DeleteAttributeByName(table, "nothing"), 1);
    EXPECT_EQ(DeleteAttributeByName(table, "QTY                 "), 0);
    // The record was "abc  42T"; the four characters of Qty drop out of the middle and the T moves
    // up.
    EXPECT_EQ(Fields(first), "abcT");
    EXPECT_EQ(table->recordLength, 4);
    EXPECT_EQ(DeleteAttributeByName(table, "Code"), 0);
    EXPECT_EQ(Fields(second), "T");
    EXPECT_EQ(DeleteAttributeByName(table, "Ok"), 0);  // the last one
    // Without attributes a record has no fields, so its buffer is freed and its handle cleared
    // instead of keeping a block of length 0.
    EXPECT_EQ(first->fieldBuffer, HGLOBAL{});
    EXPECT_EQ(second->fieldBuffer, HGLOBAL{});
    EXPECT_EQ(table->recordLength, 0);
    EXPECT_EQ(table->firstAttribute, nullptr);
    // The two record objects are still in the chain, but without fields the table counts as having
    // no records.
    EXPECT_FALSE(TableHasRecords(table));
    // A table without attributes takes a new one; the records get a buffer again.
    ASSERT_NE(AddAttribute(HWND{}, table, "Again", 'C', ' ', "q", 2, 0), nullptr);
    EXPECT_EQ(Fields(first), "q ");
}

TEST_F(AttributeTest, FindAttributeAndAttributeAt) {
    ASSERT_NE(AddAttribute(HWND{}, table, "Qty", 'N', ' ', "", 6, 2), nullptr);
    const FieldPlace qty = FindAttribute(table, "qty  ");
    EXPECT_EQ(qty.offset, 3);
    EXPECT_EQ(qty.width, 6);
    EXPECT_EQ(qty.type, 'N');
    EXPECT_EQ(qty.decimals, 2);
    const FieldPlace none = FindAttribute(table, "None");
    // A missing attribute is told by its width of 0; the offset is then the end of the record,
    // where the search ran out.
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.offset, table->recordLength);
    int offset = -1;
    EXPECT_EQ(AttributeAt(table, 1, offset), table->firstAttribute->next);
    EXPECT_EQ(offset, 3);
    // Index 2 is one past the last attribute: null comes back, and the offset still advances over
    // both widths, 3 + 6 = 9.
    EXPECT_EQ(AttributeAt(table, 2, offset), nullptr);
    EXPECT_EQ(offset, 9);
}

TEST_F(AttributeTest, ChangesAreToldToTheEngine) {
    int changes = 0;
    // The callback captures nothing and counts through its context pointer. The counter is
    // declared before the listener, so it outlives it.
    ChangeListener listener(
        document->GetNotifier(),
        [](const KcgChangeIds& change, void* context, void*) {
            if (change.changeClass == CHANGE_RECORD && change.operation == CHANGE_CHANGED) {
                ++*static_cast<int*>(context);
            }
        },
        CHANGE_MASK_ALL, &changes);
    ASSERT_NE(AddAttribute(HWND{}, table, "Qty", 'N', ' ', "1", 3, 0), nullptr);
    // Adding an attribute rewrites both records, and each of them sends its own notice; storing
    // one field sends one more.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(StoreFieldValue(first, "9", 3, 3), 0);
    EXPECT_EQ(changes, 3);
    std::string text;
    EXPECT_EQ(GetFieldText(first, 3, 3, text), 0);
    EXPECT_EQ(text, "9");  // stored blank-padded, read without trailing blanks
}

TEST_F(AttributeTest, BuffersOfNewRecords) {
    ASSERT_NE(AddAttribute(HWND{}, table, "Qty", 'N', ' ', "12", 6, 0), nullptr);
    ASSERT_NE(AddAttribute(HWND{}, table, "Ok", 'L', ' ', "yes", 1, 0), nullptr);
    ASSERT_NE(AddAttribute(HWND{}, table, "When", 'D', ' ', "12/25/1991", 10, 0), nullptr);
    // Without a text of its own a record takes the defaults: three blanks, 12 set to the right in
    // six, T and the date, 20 characters together.
    KceObject* made = AddRecord(table, "P3");
    EXPECT_EQ(Fields(made), "       12T12/25/1991");
    // The caller owns this buffer and frees it. Comparing it as a C string also shows that a zero
    // byte follows the last field.
    HGLOBAL fresh = NewRecordBuffer(table);
    const char* p = static_cast<const char*>(GlobalLock(fresh));
    EXPECT_STREQ(p, "       12T12/25/1991");
    GlobalUnlock(fresh);
    GlobalFree(fresh);
    const std::string_view shortText = "ab";
    KceObject* padded = AddRecord(table, "P4", "ab");
    (void)shortText;
    // A text that is too short is filled up with blanks and not with the attributes' defaults, so
    // Qty, Ok and When are blank here.
    EXPECT_EQ(Fields(padded), std::string("ab") + std::string(18, ' '));
    std::string text;
    // Offset 15 with a width of 10 would end at 25, past the record's 20 characters, so the read
    // is refused, as it is for a null record.
    EXPECT_EQ(GetFieldText(padded, 15, 10, text), 1);  // beyond the record
    EXPECT_EQ(GetFieldText(nullptr, 0, 1, text), 1);
}

TEST_F(AttributeTest, RecordNamesAreUniqueWithinTheTable) {
    KceTable* stations = MakeTable("WaterPumpStations1");
    stations->nameCounter = 3;
    std::string name;
    UniqueRecordName(stations, name);
    // An empty name asks for one made of the table's name and its counter. The table's part is cut
    // to 15 characters here, giving 16 with the 3.
    EXPECT_EQ(name, "WaterPumpStatio3");
    stations->nameCounter = 1234567890;
    name = "bad/name";
    UniqueRecordName(stations, name);
    // Ten digits leave room for just ten letters within the 20 characters of a record name; an
    // invalid name is replaced in the same way as an empty one.
    EXPECT_EQ(name, "WaterPumpS1234567890");
    EXPECT_LE(name.size(), 20u);

    table->nameCounter = 7;
    AddRecord(table, "Pumps7");
    name.clear();
    UniqueRecordName(table, name);
    EXPECT_EQ(name, "Pumps8");  // Pumps7 is taken
    name = "p1";
    UniqueRecordName(table, name);
    // "p1" belongs to P1, so a name is generated. Pumps8 was handed out without a record being
    // made of it, yet the counter has passed it.
    EXPECT_EQ(name, "Pumps9");
    name = "Fresh";
    UniqueRecordName(table, name);
    EXPECT_EQ(name, "Fresh");
}

TEST_F(AttributeTest, RenamingUsesTheRecordsOwnTable) {
    KceTable* other = MakeTable("Other");
    AddRecord(other, "Elsewhere");
    // The current table is set to the wrong one on purpose: a check against it would miss P2 and
    // refuse ELSEWHERE, the opposite of what is expected.
    currentTable = other;
    EXPECT_EQ(StoreFieldValue(first, "p2", FIELD_OBJECT_NAME, 20), 1);  // P2 is in its table
    EXPECT_STREQ(first->name, "P1");
    EXPECT_EQ(StoreFieldValue(first, "ELSEWHERE", FIELD_OBJECT_NAME, 20), 0);
    EXPECT_STREQ(first->name, "ELSEWHERE");
    // The name found is the record's own, so storing it again is no clash.
    EXPECT_EQ(StoreFieldValue(first, "ELSEWHERE  ", FIELD_OBJECT_NAME, 20), 0);  // its own
    EXPECT_EQ(StoreFieldValue(first, "bad/name", FIELD_OBJECT_NAME, 20), 1);
    // A long name is cut to 20 characters and accepted, whereas one with an invalid character is
    // refused.
    EXPECT_EQ(StoreFieldValue(first, "A name longer than twenty", FIELD_OBJECT_NAME, 20), 0);
    EXPECT_STREQ(first->name, "A name longer than t");
    // The height is not a stored field: the call reports success and the text is dropped.
    EXPECT_EQ(StoreFieldValue(first, "ignored", FIELD_OBJECT_HEIGHT, 20), 0);
    EXPECT_EQ(FindRecord(table, "a NAME longer than t  "), first);
}

TEST_F(AttributeTest, NeighboursWrapRound) {
    KceObject* third = AddRecord(table, "P3", "ghi");
    EXPECT_EQ(NextRecord(first), second);
    // The chain ends at the last record; the neighbour functions close it to a ring, first
    // following third and third preceding first.
    EXPECT_EQ(NextRecord(third), first);
    EXPECT_EQ(PreviousRecord(first), third);
    EXPECT_EQ(PreviousRecord(third), second);
    EXPECT_EQ(PreviousRecord(nullptr), nullptr);
}

TEST_F(AttributeTest, RepairRecordNamesReplacesOnlyInvalidNames) {
    std::strcpy(second->name, "bad/name");
    // With the counter at 1 the replacement is predictable, Pumps1; the valid name P1 must not be
    // touched.
    table->nameCounter = 1;
    RepairRecordNames(document);
    EXPECT_STREQ(first->name, "P1");
    EXPECT_STREQ(second->name, "Pumps1");
}

// The table layer asks the engine's index of the names; whatever the program does to the
// records (new ones, renames in place, the chain relinked by hand, records taken out, invalid
// names repaired) its answers must be those of a walk of the chain.
TEST_F(AttributeTest, NameLookupsFollowEveryEditOfTheRecords) {
    // Steps: "+Name" makes a record (the name made unique; "+" alone asks for a generated one),
    // "=i:Name" renames record i, "~" reverses the chain by hand, "^i:Name" puts a new record in
    // the place of record i by hand, "-i" takes record i out, "#i" gives record i an invalid
    // name in place and "R" repairs the invalid names.
    struct Case {
        const char* what;
        std::vector<std::string> steps;
    };
    // Indexes count along the chain as it stands at that step. In the third case P1, P2, A, B is
    // reversed, so "=0:b" gives B its own name in another case and is allowed.
    const Case cases[] = {
        {"generated and wanted names", {"+", "+", "+P1", "+pumps1 ", "+Spare", "+SPARE", "+"}},
        {"renames free the old name",
         {"=0:Spare", "+P1", "=1:spare", "=1:Other", "+Spare", "=2:p2", "=0:SPARE  "}},
        {"relinked chains", {"+A", "+B", "~", "=0:b", "=0:C", "+A", "~", "^1:B", "+B", "+"}},
        {"a record put in place keeps the count", {"^0:Z", "+Z", "+P1", "^2:Q", "+Q", "+Pumps1"}},
        {"records taken out", {"+A", "-0", "+P1", "-1", "+A", "+", "-0", "-0", "+P2", "=0:A"}},
        {"repaired names", {"#0", "+", "R", "+", "=1:Pumps1", "#1", "R", "+P2"}},
    };
    // Removed records are kept until the end, so their addresses are not reused during the cases
    // and a lookup that still returns one cannot match a new record by chance.
    std::vector<KceObject*> gone;
    auto take = [&](KceObject* record) {
        GlobalFree(record->fieldBuffer);
        record->fieldBuffer = HGLOBAL{};
        gone.push_back(record);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an emptied table with P1 and P2 alone and the counter at 1, so the
        // generated names do not depend on the case before.
        while (table->firstRecord) {
            KceObject* record = table->firstRecord;
            table->RemoveObject(record);
            take(record);
        }
        first = AddRecord(table, "P1", "abc");
        second = AddRecord(table, "P2", "xyz");
        table->nameCounter = 1;
        // The names to look up grow with each step and are not dropped when a record loses its
        // name, so a name that has become free must be reported as free.
        std::vector<std::string> probes = {"P1", "P2", "Pumps1", "Pumps2", "bad/name"};
        for (const std::string& step : c.steps) {
            SCOPED_TRACE(step);
            // A copy of the chain taken before the step: the steps below rewrite the next links
            // while still using these positions.
            const std::vector<KceObject*> records = TableRecords(*table);
            // Only one digit is read, so a step can address records 0 to 9; for "+" steps the
            // value means nothing and is not used.
            const std::size_t at = step.size() > 1 ? std::size_t(step[1] - '0') : 0;
            const std::string given = step.size() > 3 ? step.substr(3) : "";
            switch (step[0]) {
                case '+': {
                    std::string name = step.substr(1);
                    UniqueRecordName(table, name);
                    probes.push_back(name);
                    ASSERT_NE(AddRecord(table, name.c_str()), nullptr);
                    break;
                }
                case '=': {
                    // The expected answer comes from a walk: a rename is refused when the first
                    // bearer of the name is another record, and allowed when it is the record
                    // itself or nobody.
                    const KceObject* holder = nullptr;
                    for (KceObject* r : records) {
                        holder = !holder && KceNamesEqual(r->name, StoredName(given).c_str())
                                     ? r
                                     : holder;
                    }
                    const int refused = holder && holder != records[at] ? 1 : 0;
                    EXPECT_EQ(StoreFieldValue(records[at], given, FIELD_OBJECT_NAME, 20), refused);
                    probes.push_back(given);
                    break;
                }
                case '~': {
                    KceObject* reversed = nullptr;
                    // Putting each record in front of those already passed turns A, B, C into C,
                    // B, A; the table is told afterwards, since it took no part.
                    for (KceObject* r : records) {
                        r->next = reversed;
                        reversed = r;
                    }
                    table->firstRecord = reversed;
                    table->RecordChainEdited();
                    break;
                }
                case '^': {
                    KceObject* record =
                        CreateRecord(table, nullptr, RECORD_SHOWN, given, nullptr, false);
                    ASSERT_NE(record, nullptr);
                    // The new record takes over the successor of the old one and the link that led
                    // to it, which is the head for position 0. The number of records stays the
                    // same, so a count alone would not reveal the exchange.
                    record->next = records[at]->next;
                    (at == 0 ? table->firstRecord : records[at - 1]->next) = record;
                    records[at]->next = nullptr;
                    table->RecordChainEdited();
                    take(records[at]);
                    probes.push_back(given);
                    break;
                }
                case '-':
                    ASSERT_TRUE(table->RemoveObject(records[at]));
                    take(records[at]);
                    break;
                case '#':
                    // The old name is remembered before it is overwritten, as it must be free
                    // afterwards.
                    probes.push_back(records[at]->name);
                    std::strcpy(records[at]->name, "bad/name");
                    table->RecordRenamed(records[at]);
                    break;
                case 'R':
                    RepairRecordNames(document);
                    break;
            }
            // A walk of the chain: every name borne once, and each lookup its answer.
            const std::vector<KceObject*> now = TableRecords(*table);
            // Checked after each step: no two records may bear names that compare as equal.
            for (std::size_t i = 0; i < now.size(); ++i) {
                probes.push_back(now[i]->name);
                for (std::size_t j = i + 1; j < now.size(); ++j) {
                    EXPECT_FALSE(KceNamesEqual(now[i]->name, now[j]->name)) << now[i]->name;
                }
            }
            for (const std::string& probe : probes) {
                KceObject* walked = nullptr;
                for (KceObject* r : now) {
                    walked =
                        !walked && KceNamesEqual(r->name, StoredName(probe).c_str()) ? r : walked;
                }
                // FindRecord gets the name as typed, while IsNameTaken gets its stored form; both
                // have to agree with the walk.
                EXPECT_EQ(FindRecord(table, probe), walked) << probe;
                EXPECT_EQ(bool(table->IsNameTaken(StoredName(probe).c_str())), walked != nullptr)
                    << probe;
            }
        }
    }
    for (KceObject* record : gone) {
        ReleaseRecord(record);
    }
}

TEST_F(AttributeTest, RecordsFromValues) {
    ASSERT_NE(AddAttribute(HWND{}, table, "Qty", 'N', ' ', "5", 3, 0), nullptr);
    KcgList_KcgObjectP list;
    std::string name = "";
    // With an empty map the text is taken as the record's fields in their order, and the empty
    // name is replaced by a generated one.
    EXPECT_EQ(CreateRecordFromValues("abc  1", name, {}, table, &list), 0);
    // The first entry covers Qty at offset 3 with a width of 3; offset 40 is beyond the record's 6
    // characters, so the second is passed over.
    const ColumnMapEntry map[] = {{3, 3, 0}, {40, 5, 1}};  // the second lies outside
    std::string mapped = "P1";
    EXPECT_EQ(CreateRecordFromValues("zzz  9", mapped, map, table, &list), 0);
    ASSERT_EQ(list.GetLength(), 2u);
    KcgListCursor_KcgObjectP c(list);
    auto* one = static_cast<KceObject*>(list.GetElement(c));
    auto* two = static_cast<KceObject*>(list.GetElement(c.GetNext()));
    EXPECT_EQ(Fields(one), "abc  1");
    // Code is not in the map, so "zzz" does not reach it; Qty takes the 9 from the text and not
    // its default of 5.
    EXPECT_EQ(Fields(two), "     9");  // Code has no default: blanks
    EXPECT_STRNE(two->name, "P1");     // made unique
    // The name is passed in and out: P1 is taken, and the caller gets back the name the record
    // really received.
    EXPECT_EQ(mapped, two->name);
    // The test releases both records itself, each field buffer first and its handle cleared before
    // the record goes.
    for (KceObject* r : {one, two}) {
        GlobalFree(r->fieldBuffer);
        r->fieldBuffer = HGLOBAL{};
        ReleaseRecord(r);
    }
}

}  // namespace
}  // namespace data_test
