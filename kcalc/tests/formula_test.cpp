// Formulas and searches over a small document: name resolution, the data references with their
// three evaluation paths and the area test, the formula and search objects, and the release of
// everything a failed compilation made.
#include <gtest/gtest.h>

#include <win16/kernel_testing.h>

#include <memory>

#include "document_fixture.h"
#include "kcalc/formula.h"
#include "value_text.h"

namespace {

class Formulas : public testing::Test {
  protected:
    Formulas() {
        parts = doc.AddTable("Parts");
        doc.AddAttribute(parts, "Name", 'C', 10);
        doc.AddAttribute(parts, "Price", 'N', 8);
        doc.AddAttribute(parts, "InStock", 'L', 1);
        doc.AddAttribute(parts, "Bought", 'D', 8);
        doc.AddAttribute(parts, "Qty", 'N', 4);
        bolt = doc.AddRecord(parts, "Bolt", {"Bolt", "2.5", "T", "01/02/99", "4"});
        nut = doc.AddRecord(parts, "Nut", {"Nut", "1", "F", "03/04/99", "10"});
        gear = doc.AddRecord(parts, "Gear", {"Gear", "10", "T", "05/06/99", "1"});
        tools = doc.AddTable("Tools");
        doc.AddAttribute(tools, "Qty", 'C', 4);
        doc.AddAttribute(tools, "Kind", 'C', 6);
        saw = doc.AddRecord(tools, "Saw", {"many", "hand"});
        doc.AddFormula("F1", 7);
    }

    // The value of a formula as text, or "!code@position" after an error.
    static std::string Value(KcfFormula& formula, KceObject* record = nullptr,
                             bool with_record = false) {
        std::unique_ptr<KcfUnit> unit(with_record ? formula.evaluate(record) : formula.evaluate());
        if (formula.GetErr() != 0) {
            return "!" + std::to_string(formula.GetErr()) + "@" + std::to_string(formula.GetPos());
        }
        return ValueText(unit.get());
    }

    std::string Value(const char* text, const char* default_table = nullptr) {
        KcfFormula formula(default_table, text, doc.document, nullptr);
        if (formula.GetErr() != 0) {
            return "!" + std::to_string(formula.GetErr()) + "@" + std::to_string(formula.GetPos());
        }
        return Value(formula);
    }

    // The names of the records in a list, which is deleted.
    static std::string Names(KcgList_KcgObjectP* list) {
        if (list == nullptr) {
            return "null";
        }
        std::string out;
        for (KcgListCursor_KcgObjectP c(*list); c.IsValid(); c = c.GetNext()) {
            out += (out.empty() ? "" : ",") +
                   std::string(static_cast<KceObject*>(list->GetElement(c))->name);
        }
        delete list;
        return out;
    }

    KcgList_KcgObjectP* ListOf(std::initializer_list<KceObject*> records) {
        auto* list = new KcgList_KcgObjectP;
        for (KceObject* record : records) {
            list->Append(static_cast<KcgObject*>(record));
        }
        return list;
    }

    TestDocument doc;
    KceTable* parts;
    KceTable* tools;
    KceObject* bolt;
    KceObject* nut;
    KceObject* gear;
    KceObject* saw;
};

struct NameCase {
    const char* text;
    const char* default_table;
    const char* value;
};

class NameResolution : public Formulas, public testing::WithParamInterface<NameCase> {};

TEST_P(NameResolution, ValueOrError) {
    EXPECT_EQ(Value(GetParam().text, GetParam().default_table), GetParam().value)
        << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameResolution,
    testing::Values(
        // Members of the default table may stand alone.
        NameCase{"Price * 2", "Parts", "(5,2,20)"}, NameCase{"Price * 2", nullptr, "!503@7"},
        NameCase{"Cost", "Parts", "!504@0"}, NameCase{"Cost", "Nothing", "!502@0"},
        NameCase{"Parts.Price - 1", nullptr, "(1.5,0,9)"},
        NameCase{"Nope.Price", nullptr, "!502@0"}, NameCase{"Parts.Nope", nullptr, "!504@0"},
        NameCase{"parts.price", nullptr, "(2.5,1,10)"},
        // A bare table name is an object set; [ALL] does not check the member.
        NameCase{"Parts", nullptr, "kind 1"}, NameCase{"[ALL]", nullptr, "kind 1"},
        NameCase{"[ALL].Anything", nullptr, "!504@5"},
        // Formulas by name: [VALUE] and the members formulas have.
        NameCase{"F1.[VALUE] * 2", nullptr, "14"}, NameCase{"F1.[value]", nullptr, "7"},
        NameCase{"F1.[OBJECT_NAME] + 1", nullptr, "8"},
        NameCase{"Parts.[VALUE]", nullptr, "!502@13"}, NameCase{"F1.Price", nullptr, "!502@0"},
        NameCase{"f1.[VALUE]", nullptr, "!502@10"},
        // Special members of a table.
        NameCase{"Parts.[OBJECT_NAME]", nullptr, R"(("Bolt","Nut","Gear"))"},
        NameCase{"Parts.[OBJECT_WIDTH]", nullptr, "(0,0,0)"},
        // Texts, truth values and dates of attributes.
        NameCase{"Parts.Name & \"!\"", nullptr, R"(("Bolt!","Nut!","Gear!"))"},
        NameCase{"Parts.InStock AND T", nullptr, "!501@17"},
        NameCase{"Parts.Bought", nullptr, "!504@0"},
        // Numbers and texts of the same name in two tables: the first table's class wins.
        NameCase{"[ALL].Qty", nullptr, "(4,10,1)"},
        // An operation on a value kind that does not take it fails where its node stands.
        NameCase{"1 + (Parts.Name * 2)", nullptr, "!509@20"},
        NameCase{"(Parts.Name * 2) + 1", nullptr, "!509@16"},
        // The scanner's and the parser's errors come first.
        NameCase{"Parts.Price + FOO(1)", nullptr, "!508@13"}, NameCase{"(T)", nullptr, "!503@3"},
        NameCase{" NOT T", nullptr, "!506@6"}));

TEST_F(Formulas, AreaCountsRecordsInsideAndRecordsWithoutSymbol) {
    doc.AddSymbol(bolt, RECT{10, 10, 20, 20});
    doc.AddSymbol(nut, RECT{30, 10, 40, 20});
    KcfFormula formula("Parts.Price", doc.document, nullptr);
    EXPECT_EQ(Value(formula), "(2.5,1,10)");
    const KtshRect area{0, 0, 25, 25};  // Bolt inside, Nut outside, Gear has no symbol
    EXPECT_EQ(formula.SetArea(&area), 1);
    EXPECT_EQ(Value(formula), "(2.5,10)");
    const KtshRect border{10, 10, 40, 20};  // borders count as inside
    formula.SetArea(&border);
    EXPECT_EQ(Value(formula), "(2.5,1,10)");
    formula.DelArea();
    EXPECT_EQ(formula.GetArea(), nullptr);
    EXPECT_EQ(Value(formula), "(2.5,1,10)");
}

TEST_F(Formulas, OneRecordAtATime) {
    KcfFormula price("Parts.Price * 2", doc.document, nullptr);
    EXPECT_EQ(Value(price, nut, true), "2");
    EXPECT_EQ(Value(price, saw, true), "NAN");  // a record of another table
    KcfFormula all("[ALL].Kind", doc.document, nullptr);
    EXPECT_EQ(Value(all, saw, true), R"("hand")");
    EXPECT_EQ(Value(all, bolt, true), "!504@5");  // its table lacks the attribute
    KcfFormula name("Parts.[OBJECT_NAME]", doc.document, nullptr);
    EXPECT_EQ(Value(name, gear, true), R"("Gear")");
    doc.AddSymbol(gear, RECT{50, 50, 60, 60});
    const KtshRect area{0, 0, 10, 10};
    name.SetArea(&area);
    EXPECT_EQ(Value(name, gear, true), "()");  // outside the area: an empty list
    KcfFormula logical("Parts.InStock", doc.document, nullptr);
    EXPECT_EQ(Value(logical, bolt, true), "T");
    // A missing record is refused with an error, not read.
    KcfFormula refused("Parts.Price", doc.document, nullptr);
    EXPECT_EQ(Value(refused, nullptr, true), "!504@0");
}

TEST_F(Formulas, ObjectListGivesTheRecordsOfTheReferencedTable) {
    KcfFormula formula("Parts.Price", doc.document, nullptr);
    EXPECT_EQ(formula.SetObjList(ListOf({saw, gear, bolt})), 1);
    EXPECT_EQ(Value(formula), "(10,2.5)");
    EXPECT_EQ(formula.SetObjList(ListOf({saw})), 1);  // the first list is deleted
    EXPECT_EQ(Value(formula), "()");
    KcfFormula special("Parts.[OBJECT_NAME]", doc.document, nullptr);
    special.SetObjList(ListOf({bolt}));
    EXPECT_EQ(Value(special), "!504@19");
    KcfFormula dates("Parts.Bought", doc.document, nullptr);
    dates.SetObjList(ListOf({nut}));
    EXPECT_EQ(Value(dates), R"(("03/04/99"))");
    KcfFormula all("[ALL].Qty", doc.document, nullptr);
    all.SetObjList(ListOf({saw, bolt}));
    EXPECT_EQ(Value(all), R"(("many"))");
    KcfFormula records("Parts.Price + 0", doc.document, nullptr);
    records.SetObjList(&parts->GetObjectList());
    EXPECT_EQ(Value(records), "(2.5,1,10)");
}

TEST_F(Formulas, TheFormulaObject) {
    KcfFormula formula("Parts.Price * 2", doc.document, "Double");
    EXPECT_EQ(formula.GetErr(), 0);
    EXPECT_EQ(formula.IsDirty(), 1);
    EXPECT_STREQ(formula.GetStr(), "Parts.Price * 2");
    EXPECT_STREQ(formula.getName(), "Double");
    EXPECT_EQ(Value(formula), "(5,2,20)");
    EXPECT_EQ(formula.IsDirty(), 0);
    formula.changeName("Twice");
    EXPECT_STREQ(formula.getName(), "Twice");
    formula.DelObjList();
    EXPECT_EQ(formula.IsDirty(), 1);

    // Nothing to compile: no tree, no error, a zero, and still dirty.
    KcfFormula empty("   ", doc.document, nullptr);
    EXPECT_EQ(empty.GetErr(), 0);
    EXPECT_EQ(Value(empty), "0");
    EXPECT_EQ(empty.IsDirty(), 1);

    // A failed compilation: no text, no name, no tree; the context calls do nothing.
    KcfFormula failed("Parts.Price +", doc.document, "Bad");
    EXPECT_EQ(failed.GetErr(), 501);
    EXPECT_EQ(failed.GetStr(), nullptr);
    EXPECT_EQ(failed.getName(), nullptr);
    EXPECT_EQ(failed.IsDirty(), 0);
    KcgList_KcgObjectP* list = ListOf({bolt});
    EXPECT_EQ(failed.SetObjList(list), 0);  // the list stays the caller's
    delete list;
    const KtshRect area{0, 0, 1, 1};
    EXPECT_EQ(failed.SetArea(&area), 0);
    EXPECT_EQ(Value(failed), "!501@13");
}

TEST_F(Formulas, AnEvaluationErrorStays) {
    KcfFormula formula("Parts.Name * 2", doc.document, nullptr);
    EXPECT_EQ(Value(formula), "!509@14");
    EXPECT_EQ(formula.IsDirty(), 0);
    // The tree survives the error: evaluating again works, and the code is still reported.
    std::unique_ptr<KcfUnit> again(formula.evaluate(bolt));
    EXPECT_EQ(formula.GetErr(), 509);

    // A later evaluation that succeeds does not reset the code.
    KcfFormula names("Parts.[OBJECT_NAME]", doc.document, nullptr);
    names.SetObjList(ListOf({bolt}));
    EXPECT_EQ(Value(names), "!504@19");
    names.DelObjList();
    std::unique_ptr<KcfUnit> list(names.evaluate());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ValueText(list.get()), R"(("Bolt","Nut","Gear"))");
    EXPECT_EQ(names.GetErr(), 504);

    KcfFormula gone("Tools.Kind", doc.document, nullptr);
    doc.RemoveTable(tools);
    EXPECT_EQ(Value(gone), "!505@0");
}

TEST_F(Formulas, FailedCompilationReleasesEverything) {
    const long live = KcfTracked::LiveCount();
    for (const char* text :
         {"Parts.Price + F1.[VALUE] * (2 + Nope.X)", "Parts.Price * 2 + ROUND(Parts.Qty, 1) 3",
          "1 + 2 * 3 + FOO(1)", "\"a\" & Parts.Name & \"b\" & \"c\" & \"d\"", "F1.[VALUE] + ;"}) {
        KcfFormula formula(text, doc.document, "Failing");
        EXPECT_NE(formula.GetErr(), 0) << text;
        EXPECT_EQ(formula.GetFormDep(), nullptr) << text;
        EXPECT_EQ(KcfTracked::LiveCount(), live) << text;
    }
    // The listeners of the released references are gone: changes reach nobody.
    doc.document->ObjectValuesChanged(parts, bolt);

    // A compiled tree stays alive across another formula's failure and is then released.
    {
        KcfFormula kept("Parts.Price * 2", doc.document, nullptr);
        const long with_tree = KcfTracked::LiveCount();
        EXPECT_GT(with_tree, live);
        KcfFormula failing("Parts.Price * 2 +", doc.document, nullptr);
        EXPECT_EQ(KcfTracked::LiveCount(), with_tree);
        EXPECT_EQ(Value(kept), "(5,2,20)");
        KcfFormula wrong("Parts.Name * 2 + 1", doc.document, nullptr);
        const long with_trees = KcfTracked::LiveCount();
        std::unique_ptr<KcfUnit> none(wrong.evaluate());
        EXPECT_EQ(none, nullptr);
        EXPECT_EQ(KcfTracked::LiveCount(), with_trees);  // the intermediate values are gone
    }
    EXPECT_EQ(KcfTracked::LiveCount(), live);
}

TEST_F(Formulas, RunningOutOfMemoryIsAnErrorAndLeaksNothing) {
    using win16::testing::FailNextAllocations;
    using win16::testing::LiveGlobalBlocks;
    for (const char* text : {"Parts.Price * 2", "ROUND(-Parts.Price, 1) & \"x\"", "1 + 2"}) {
        const std::size_t blocks = LiveGlobalBlocks();
        const long live = KcfTracked::LiveCount();
        {
            FailNextAllocations(1);
            KcfFormula failing(text, doc.document, nullptr);
            FailNextAllocations(0);
            EXPECT_EQ(failing.GetErr(), 501) << text;
            EXPECT_EQ(KcfTracked::LiveCount(), live) << text;

            KcfFormula formula(text, doc.document, nullptr);
            const std::size_t compiled = LiveGlobalBlocks();
            FailNextAllocations(1);
            std::unique_ptr<KcfUnit> none(formula.evaluate());
            FailNextAllocations(0);
            EXPECT_EQ(none, nullptr) << text;
            EXPECT_EQ(formula.GetErr(), 501) << text;
            EXPECT_EQ(LiveGlobalBlocks(), compiled) << text;
        }
        EXPECT_EQ(LiveGlobalBlocks(), blocks) << text;
    }
    KcfSearch search(" T", doc.document, nullptr);
    FailNextAllocations(1);
    EXPECT_EQ(search.evaluate(), nullptr);  // the result list itself could not be made
    FailNextAllocations(0);
    EXPECT_EQ(search.GetErr(), 501);
    FailNextAllocations(1);
    EXPECT_EQ(new KcfFormula("1", doc.document, nullptr), nullptr);
    FailNextAllocations(0);
}

TEST_F(Formulas, ANameOfATableAndAFormula) {
    doc.AddFormula("Parts", 5);
    // Alone it is the table; with a member that formulas have, the formula.
    EXPECT_EQ(Value("Parts"), "kind 1");
    EXPECT_EQ(Value("Parts.[OBJECT_NAME] * 2"), "10");
    EXPECT_EQ(Value("Parts.[VALUE]"), "5");
    EXPECT_EQ(Value("Parts.Price"), "(2.5,1,10)");
}

TEST_F(Formulas, DependencyListNamesTheReferencedFormulas) {
    doc.AddFormula("F2", 1);
    KcfFormula formula("F1.[VALUE] + F2.[VALUE] + Parts.Price", doc.document, nullptr);
    ASSERT_NE(formula.GetFormDep(), nullptr);
    EXPECT_STREQ(formula.GetFormDep()->name(), "F2");  // newest first
    ASSERT_NE(formula.GetFormDep()->next(), nullptr);
    EXPECT_STREQ(formula.GetFormDep()->next()->name(), "F1");
    EXPECT_EQ(formula.GetFormDep()->next()->previous(), formula.GetFormDep());
    EXPECT_EQ(formula.GetFormDep()->next()->next(), nullptr);
}

TEST_F(Formulas, Searches) {
    doc.AddSymbol(bolt, RECT{10, 10, 20, 20});
    doc.AddSymbol(nut, RECT{15, 15, 40, 40});
    KcfSearch cheap("Price - 2", "Parts.Price - 2", doc.document, nullptr);
    EXPECT_EQ(cheap.GetErr(), 0);
    EXPECT_EQ(cheap.IsDirty(), 1);
    EXPECT_EQ(Names(cheap.evaluate()), "Bolt,Gear");
    EXPECT_EQ(cheap.IsDirty(), 0);
    // Partly outside the area: left out; without a symbol: kept.
    const KtshRect area{0, 0, 30, 30};
    cheap.SetArea(&area);
    EXPECT_EQ(Names(cheap.evaluate()), "Bolt,Gear");
    KcfSearch any(" T", doc.document, nullptr);
    any.SetArea(&area);
    EXPECT_EQ(Names(any.evaluate()), "Bolt,Gear,Saw");
    any.DelArea();
    EXPECT_EQ(Names(any.evaluate()), "Bolt,Nut,Gear,Saw");
    // The tree's object list, and the lists and record lists given to evaluate.
    EXPECT_EQ(any.SetObjList(ListOf({saw, nut})), 1);
    EXPECT_EQ(Names(any.evaluate()), "Saw,Nut");
    KcgList_KcgObjectP* given = ListOf({gear, bolt});
    EXPECT_EQ(Names(cheap.evaluate(given)), "Gear,Bolt");
    delete given;
    EXPECT_EQ(Names(cheap.evaluate(&parts->GetObjectList())), "Bolt,Gear");
    // Truth values decide by being 1; a text selects nothing.
    KcfSearch stocked("Parts.InStock", doc.document, nullptr);
    EXPECT_EQ(Names(stocked.evaluate()), "Bolt,Gear");
    KcfSearch texts("Parts.Name", doc.document, nullptr);
    EXPECT_EQ(Names(texts.evaluate()), "");
    // A record outside the tree's area yields an empty list, which does not hold.
    KcfSearch named("Parts.[OBJECT_NAME]", doc.document, nullptr);
    EXPECT_EQ(Names(named.evaluate()), "");
    EXPECT_EQ(named.EvalObj(nullptr), 0);
    // Nothing to search with: null; an evaluation error: null and the code.
    KcfSearch empty("", doc.document, nullptr);
    EXPECT_EQ(empty.GetErr(), 0);
    EXPECT_EQ(empty.evaluate(), nullptr);
    KcfSearch wrong("Parts.Name * 2", doc.document, nullptr);
    EXPECT_EQ(wrong.evaluate(), nullptr);
    EXPECT_EQ(wrong.GetErr(), 509);
    // Called on their own, the record tests keep their errors the same way.
    KcfSearch direct("Parts.Name * 2", doc.document, nullptr);
    EXPECT_EQ(direct.EvalObj(bolt), 0);
    EXPECT_EQ(direct.GetErr(), 509);
    EXPECT_EQ(direct.GetEntireList(), nullptr);
    EXPECT_EQ(Names(cheap.GetSubList(nullptr)), "");
    EXPECT_EQ(cheap.EvalObj(gear), 1);
}

}  // namespace
