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

TEST(SearchAggregate, AboveTheAverageFollowsEveryChangeOfTheColumn) {
    TestDocument doc;
    KceTable* parts = doc.AddTable("Parts");
    doc.AddAttribute(parts, "Price", 'N', 6);
    doc.AddRecord(parts, "Bolt", {"1"});
    doc.AddRecord(parts, "Nut", {"2"});
    KceObject* gear = doc.AddRecord(parts, "Gear", {"9"});

    KcfSearch search("Parts.Price > AVG(Parts.Price)", doc.document, nullptr);
    ASSERT_EQ(search.GetErr(), 0);
    EXPECT_EQ(Names(search.evaluate()), "Gear ");
    // With Gear at 0 the average is 1, and only Nut lies above it.
    ASSERT_EQ(gear->SetValueText("Price", "0"), 0);
    EXPECT_EQ(Names(search.evaluate()), "Nut ");
}

}  // namespace
