// Sort Table: the order of a table's record chain by each type and pseudo-column, and the
// dialog's checks.
#include <gtest/gtest.h>

#include <cstring>

#include "data/sort.h"
#include "data/tests/program_fixture.h"

namespace data_test {
namespace {

class SortTest : public ProgramTest {
  protected:
    // Follows the next links themselves, so a record lost from the chain shows as a shorter list
    // and a wrong link as a wrong order.
    std::vector<std::string> Order(const KceTable* t) const {
        std::vector<std::string> names;
        for (const KceObject* r = t->firstRecord; r; r = r->next) {
            names.push_back(r->name);
        }
        return names;
    }
    // A table with one attribute of the type and a record per value, named r0, r1, ...
    KceTable* TableOf(char type, int width, std::initializer_list<const char*> values,
                      const char* name = "Items") {
        // The name is a parameter because two tables of one document cannot share one, and a test
        // that builds several has to keep them apart.
        KceTable* t = MakeTable(name);
        EXPECT_TRUE(AddAttribute(HWND{}, t, "Key", type, ' ', "", width, 0));
        int i = 0;
        for (const char* value : values) {
            AddRecord(t, ("r" + std::to_string(i++)).c_str(), value);
        }
        return t;
    }
};

TEST_F(SortTest, EachTypeSortsByItsOwnOrderAndDescendingIsTheExactReverse) {
    struct Case {
        char type;
        int width;
        std::initializer_list<const char*> values;
        std::vector<std::string> ascending;
    };
    // Text is compared without regard to case, so "apple" and "Apple" tie and keep their order.
    // Numbers go by value (-40, 2.5, 10, 10), dates by year before month (12/31/91 ahead of
    // 01/01/92) with the blank date first, and F comes ahead of T.
    const Case cases[] = {
        {'C', 6, {"Banana", "apple ", "Apple ", "cherry"}, {"r1", "r2", "r0", "r3"}},
        {'N', 5, {"   10", "  2.5", "  -40", "   10"}, {"r2", "r1", "r0", "r3"}},
        {'D', 8, {"01/01/92", "12/31/91", "  /  /  ", "02/29/92"}, {"r2", "r1", "r0", "r3"}},
        {'T', 8, {"13:00:00", "09:30:00", "09:05:00"}, {"r2", "r1", "r0"}},
        {'L', 1, {"T", "F", "T", "F"}, {"r1", "r3", "r0", "r2"}},
        {'C', 4, {"solo"}, {"r0"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "Items" + std::to_string(n++);
        KceTable* t = TableOf(c.type, c.width, c.values, name.c_str());
        ASSERT_EQ(SortTableRecords(name, "Key", 1), 0);
        EXPECT_EQ(Order(t), c.ascending) << c.type;
        // Both names are given in another case here, so the lookup must ignore case; substr(5)
        // keeps just the number behind "Items".
        ASSERT_EQ(SortTableRecords("ITEMS" + name.substr(5), "key", -1), 0);
        // Equal keys are reversed too: the L case goes from r1, r3, r0, r2 to r2, r0, r3, r1,
        // where a sort that kept ties in place would give r0, r2, r1, r3.
        const std::vector<std::string> reversed(c.ascending.rbegin(), c.ascending.rend());
        EXPECT_EQ(Order(t), reversed) << c.type << " descending, equal keys included";
        EXPECT_EQ(t->recordCount, c.values.size());
    }
}

// By name and by the symbol's height; a record without a symbol (no height) and one without a
// field buffer keep their order after the others, whichever the direction.
TEST_F(SortTest, PseudoColumnsAndUnreadableKeys) {
    KceTable* t = TableOf('N', 3, {"  3", "  1", "  2"});
    KceObject* r0 = FindRecord(t, "r0");
    KceObject* r1 = FindRecord(t, "r1");
    KceObject* r2 = FindRecord(t, "r2");
    std::strcpy(r0->name, "Charlie");
    std::strcpy(r1->name, "alpha");
    std::strcpy(r2->name, "Bravo");
    // The names were overwritten in the records directly, so the table has to be told before its
    // names are relied on again.
    t->RecordChainEdited();
    ASSERT_EQ(SortTableRecords("Items", "[OBJECT_NAME]", 1), 0);
    EXPECT_EQ(Order(t), (std::vector<std::string>{"alpha", "Bravo", "Charlie"}));

    // Ties record and symbol in both directions; the rectangles differ in height alone, the width
    // being 50 each time.
    auto place = [&](KceObject* record, int height) {
        DrawingObject* symbol = AddRectangle({100, 100, 150, std::int16_t(100 + height)});
        symbol->kind = KIND_RECORD_SYMBOL;
        symbol->area.record = RecordSymbolArea{};
        symbol->area.record.record = record;
        record->symbol = symbol;
    };
    place(r0, 40);
    place(r2, 10);  // r1 has no symbol
    ASSERT_EQ(SortTableRecords("Items", "[OBJECT_HEIGHT]", 1), 0);
    EXPECT_EQ(Order(t), (std::vector<std::string>{"Bravo", "Charlie", "alpha"}));
    ASSERT_EQ(SortTableRecords("Items", "[OBJECT_HEIGHT]", -1), 0);
    EXPECT_EQ(Order(t), (std::vector<std::string>{"Charlie", "Bravo", "alpha"}));

    // The chain now stands Charlie, Bravo, alpha with the keys 3, none and 1, so an ascending sort
    // gives alpha, Charlie and then the unreadable Bravo.
    GlobalFree(r2->fieldBuffer);
    r2->fieldBuffer = HGLOBAL{};
    ASSERT_EQ(SortTableRecords("Items", "Key", 1), 0);
    EXPECT_EQ(Order(t), (std::vector<std::string>{"alpha", "Charlie", "Bravo"}));
    EXPECT_EQ(t->recordCount, 3u) << "no record leaves the chain";
    EXPECT_EQ(SortTableRecords("Items", "Missing", 1), 1);
    EXPECT_EQ(SortTableRecords("Nothing", "Key", 1), 1);
    // Cutting the link on both sides leaves neither a record nor a symbol pointing at the other
    // once one of them is released.
    for (KceObject* r : {r0, r2}) {
        r->symbol->area.record.record = nullptr;
        r->symbol = nullptr;
    }
}

TEST_F(SortTest, TheDialogChecksItsChoicesThenSorts) {
    KceTable* empty = MakeTable("Empty");
    KceTable* t = TableOf('C', 4, {"pear", "fig ", "kiwi"});
    HWND dialog = OpenDialog("SORTFORM", KRV_SORT_DLGPROC);
    EXPECT_EQ(Entries(dialog, IDC_TABLE_LIST), (std::vector<std::string>{"Empty", "Items"}));
    // Until a table is chosen the list offers the pseudo-columns alone.
    EXPECT_EQ(Entries(dialog, IDC_ATTRIBUTE_LIST),
              (std::vector<std::string>{"[OBJECT_NAME]", "[OBJECT_HEIGHT]", "[OBJECT_WIDTH]"}));
    messages.Answer(3);
    Click(dialog, IDOK);  // no table
    Choose(dialog, IDC_TABLE_LIST, 0);
    Click(dialog, IDOK);  // no records
    Choose(dialog, IDC_TABLE_LIST, 1);
    EXPECT_EQ(Entries(dialog, IDC_ATTRIBUTE_LIST).front(), "Key");
    Click(dialog, IDOK);  // no attribute
    // One message for each refused OK, in the order of the clicks: no table, no records, no
    // attribute.
    EXPECT_EQ(messages.Numbers(), (std::vector<int>{14, 18, 6}));
    Choose(dialog, IDC_ATTRIBUTE_LIST, 0);
    Click(dialog, IDC_SORT_DESCEND);
    Click(dialog, IDOK);
    // Descending by text: pear (r0), kiwi (r2), fig (r1).
    EXPECT_EQ(Order(t), (std::vector<std::string>{"r0", "r2", "r1"}));
    EXPECT_FALSE(IsWindowVisible(dialog));
    DestroyWindow(dialog);
    (void)empty;
}

}  // namespace
}  // namespace data_test
