// A search whose condition holds a whole-column aggregate: the aggregate is worked out once for
// each evaluation, and never carried over into the next one.
#include <gtest/gtest.h>

#include <string>

#include "document_fixture.h"
#include "kcalc/formula.h"

namespace {

std::string Names(KcgList_KcgObjectP* found) {
    std::string names;
    for (KcgListCursor_KcgObjectP c(*found); c.IsValid(); c = c.GetNext()) {
        names += static_cast<KceObject*>(found->GetElement(c))->name;
        names += ' ';
    }
    delete found;
    return names;
}

// Parts with the prices 1, 2 and 9; gives back the last record.
KceObject* AddParts(TestDocument& doc) {
    KceTable* parts = doc.AddTable("Parts");
    doc.AddAttribute(parts, "Price", 'N', 6);
    doc.AddRecord(parts, "Bolt", {"1"});
    doc.AddRecord(parts, "Nut", {"2"});
    return doc.AddRecord(parts, "Gear", {"9"});
}

TEST(SearchAggregate, AboveTheAverageFollowsEveryChangeOfTheColumn) {
    TestDocument doc;
    KceObject* gear = AddParts(doc);

    KcfSearch search("Parts.Price > AVG(Parts.Price)", doc.document, nullptr);
    ASSERT_EQ(search.GetErr(), 0);
    EXPECT_EQ(Names(search.evaluate()), "Gear ");
    // With Gear at 0 the average is 1, and only Nut lies above it.
    ASSERT_EQ(gear->SetValueText("Price", "0"), 0);
    EXPECT_EQ(Names(search.evaluate()), "Nut ");
}

// The comparisons a search makes record by record, over a number column, a text column of the
// same name in another table, and both under [ALL].
TEST(SearchAggregate, RecordByRecordComparisonsKeepEveryKindRule) {
    TestDocument doc;
    AddParts(doc);
    KceTable* tools = doc.AddTable("Tools");
    doc.AddAttribute(tools, "Price", 'C', 6);
    doc.AddRecord(tools, "Saw", {"5"});
    doc.AddRecord(tools, "Drill", {"3"});
    const struct {
        const char* text;
        const char* found;
    } cases[] = {
        {"Parts.Price > 1", "Nut Gear "},
        {"2 <= Parts.Price", "Nut Gear "},
        {"Parts.Price = 2", "Nut "},
        {"Parts.Price <> 2", "Bolt Gear "},  // the tools' records give no number at all
        {"[ALL].Price > 1", "Nut Gear "},    // a text never compares with a number
        {"Tools.Price > 1", ""},
        {"Parts.Price < SUM(Parts.Price) / 4", "Bolt Nut "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        KcfSearch search(c.text, doc.document, nullptr);
        ASSERT_EQ(search.GetErr(), 0);
        EXPECT_EQ(Names(search.evaluate()), c.found);
    }
}

}  // namespace
