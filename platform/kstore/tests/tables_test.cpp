// Tables, attributes, records, values and the engine's cursors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fixture.h"

using namespace kstore_test;

namespace {

class TablesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pumps = drawing.AddTable("Pumps");
        name = drawing.AddAttribute(pumps, "Name", 'C', 8, "none");
        flow = drawing.AddAttribute(pumps, "Flow", 'N', 6, "12", 2);
        on = drawing.AddAttribute(pumps, "On", 'L', 1, "T");
        made = drawing.AddAttribute(pumps, "Made", 'D', 8);
    }

    Drawing drawing;
    KceTable* pumps = nullptr;
    TableAttribute *name = nullptr, *flow = nullptr, *on = nullptr, *made = nullptr;
};

TEST_F(TablesTest, AttributeClassesCarryTheirTypes) {
    struct Case {
        char letter;
        const char* type;
    };
    for (Case c : {Case{'C', CharAttribute::GetType()}, Case{'N', NumberAttribute::GetType()},
                   Case{'D', DateAttribute::GetType()}, Case{'L', LogicalAttribute::GetType()},
                   Case{'T', TimeAttribute::GetType()}}) {
        TableAttribute* a = AllocateAttribute(c.letter);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->GetDynamicType(), c.type);
        EXPECT_EQ(a->type, c.letter);
        EXPECT_TRUE(a->IsA(TableAttribute::GetType()));
        EXPECT_TRUE(a->IsA(KceProperty::GetType()));
        EXPECT_TRUE(a->IsA(KcgPersistent::GetType()));
        ReleaseAttribute(a);
    }
    EXPECT_EQ(AllocateAttribute('X'), nullptr);
    EXPECT_STREQ(CharAttribute::GetType(), "CharAttribute");
}

TEST_F(TablesTest, CursorsWalkEmptyAndLongListsOnce) {
    KceTable* empty = drawing.AddTable("Empty");
    EngineCursor none(empty->GetObjectList());
    EXPECT_FALSE(none.IsValid());
    EXPECT_FALSE(none.GetNext().IsValid());
    EXPECT_FALSE(EngineCursor(empty->GetPropertyList()).IsValid());

    for (int i = 0; i < 5000; ++i) {
        drawing.AddRecord(pumps, ("P" + std::to_string(i)).c_str(), "");
    }
    int seen = 0;
    KceObjectList& records = pumps->GetObjectList();
    for (EngineCursor c(records); c.IsValid(); c = c.GetNext()) {
        KceObject* r = records.GetElement(c);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(std::string(r->name), "P" + std::to_string(seen));
        ++seen;
    }
    EXPECT_EQ(seen, 5000);
    EXPECT_EQ(records.GetLength(), 5000u);

    std::string names;
    KcePropertyList& attributes = pumps->GetPropertyList();
    for (EngineCursor c = attributes.GetHeadCursor(); c.IsValid(); c = c.GetNext()) {
        names += attributes.GetElement(c)->name;
        names += ',';
    }
    EXPECT_EQ(names, "Name,Flow,On,Made,");

    int tables = 0;
    KceTableList& list = drawing.document->GetTableList();
    for (EngineCursor c(list); c.IsValid(); c = c.GetNext()) {
        ++tables;
    }
    EXPECT_EQ(tables, 2);
    // A cursor of one list gives nothing from another.
    EngineCursor onTables(list);
    EXPECT_EQ(records.GetElement(onTables), nullptr);
    EXPECT_EQ(onTables.GetNext().GetHead().IsValid(), 1);
}

TEST_F(TablesTest, FindsNamesWithoutCaseAndTrailingBlanks) {
    EXPECT_EQ(drawing.document->FindTable("pumps  "), pumps);
    EXPECT_EQ(drawing.document->LookupTable("PUMPS"), pumps);
    EXPECT_EQ(drawing.document->FindTable("Pump"), nullptr);
    EXPECT_EQ(pumps->FindProperty("flow "), flow);
    EXPECT_EQ(pumps->FindProperty("Flows"), nullptr);
    EXPECT_EQ(pumps->FieldOffset(on), 14);
}

TEST_F(TablesTest, ValuesReadAndWriteByType) {
    KceObject* r = drawing.AddRecord(pumps, "Pumps1", "North     3.50T12/24/90");
    KceValue* value = r->GetValue("Flow");
    ASSERT_NE(value, nullptr);
    EXPECT_DOUBLE_EQ(value->GetValueNumber(), 3.5);
    EXPECT_EQ(value->GetValueType(), 'N');
    delete value;
    value = r->GetValue("On");
    EXPECT_EQ(value->GetValueLogical(), 1);
    delete value;
    char* text = r->GetValueText("name");
    EXPECT_STREQ(text, "North");
    KfgFree(text);
    EXPECT_EQ(r->GetValueText("Missing"), nullptr);

    EXPECT_EQ(r->SetValueText("Flow", "7"), 0);
    EXPECT_EQ(r->SetValueText("On", "no"), 0);
    EXPECT_EQ(r->SetValueText("Name", "South"), 0);
    EXPECT_EQ(BlockText(r->fieldBuffer), "South     7.00F12/24/90");
    EXPECT_EQ(r->SetValueText("Flow", "lots"), 2);
    EXPECT_EQ(r->SetValueText("Flow", "1234567"), 2);
    EXPECT_EQ(r->SetValueText("Name", "far too long"), 2);
    EXPECT_EQ(r->SetValueText("Missing", "x"), 1);
    EXPECT_EQ(BlockText(r->fieldBuffer), "South     7.00F12/24/90");
}

// The in-place readers answer what the value object answers, for every form a field can take.
TEST_F(TablesTest, InPlaceReadersAgreeWithTheValueObject) {
    struct Case {
        std::string flow;  // the 6-character number field
        std::string on;    // the 1-character logical field
        double number;
        Boolean logical;
    };
    const Case cases[] = {
        {"  3.50", "T", 3.5, 1},      {"-12   ", "y", -12, 1},
        {"  +5.5", "1", 5.5, 1},      {"0x1A  ", "F", 26, 0},
        {" 2e3x ", "n", 2000, 0},     {"abc   ", " ", 0, 0},
        {"      ", "t", 0, 1},        {std::string("4\0 9  ", 6), std::string(1, '\0'), 4, 0},
        {"1e999 ", "Y", HUGE_VAL, 1}, {"\t 7   ", "N", 7, 0},
        {std::string("\0 12  ", 6), "T", 0, 1},  // the field ends at its terminator
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string recordName = "R" + std::to_string(++n);
        KceObject* r =
            drawing.AddRecord(pumps, recordName.c_str(), "North   " + c.flow + c.on + "12/24/90");
        SCOPED_TRACE(c.flow);
        KceValue* value = r->GetValue("Flow");
        ASSERT_NE(value, nullptr);
        EXPECT_DOUBLE_EQ(r->GetValueNumber(flow), c.number);
        EXPECT_DOUBLE_EQ(value->GetValueNumber(), c.number);
        delete value;
        value = r->GetValue("On");
        EXPECT_EQ(r->GetValueLogical(on), c.logical);
        EXPECT_EQ(value->GetValueLogical(), c.logical);
        delete value;
        std::string text = "stale";
        EXPECT_TRUE(r->ReadValueText(flow, text));
        char* copied = r->GetValueText("Flow");
        EXPECT_EQ(text, copied);
        KfgFree(copied);
    }

    // No field to read: another table's attribute, no attribute, no buffer, a short buffer.
    KceTable* valves = drawing.AddTable("Valves");
    TableAttribute* size = drawing.AddAttribute(valves, "Size", 'N', 4);
    KceObject* r = drawing.AddRecord(pumps, "Bare", "North     3.50T12/24/90");
    std::string text = "stale";
    EXPECT_EQ(r->GetValueNumber(size), 0);
    EXPECT_FALSE(r->ReadValueText(size, text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(r->GetValueLogical(nullptr), 0);
    GlobalFree(r->fieldBuffer);
    r->fieldBuffer = TextBlock("North   ");  // ends inside the Flow field
    EXPECT_EQ(r->GetValueNumber(flow), 0);
    EXPECT_EQ(r->GetValue("Flow"), nullptr);
    char* copied = r->GetValueText("Name");
    EXPECT_STREQ(copied, "North");
    KfgFree(copied);
    GlobalFree(r->fieldBuffer);
    r->fieldBuffer = HGLOBAL{};
    EXPECT_FALSE(r->ReadValueText(name, text));
    EXPECT_EQ(r->GetValue("Name"), nullptr);

    // The whole column read at once answers each record's reader, in chain order, the records
    // without a field included; another table's attribute reads as zeros.
    std::vector<double> expected;
    for (const KceObject* record = pumps->firstRecord; record; record = record->next) {
        expected.push_back(record->GetValueNumber(flow));
    }
    ASSERT_EQ(expected.size(), std::size(cases) + 1);
    std::vector<double> column = {99.0};  // appended to, not replaced
    pumps->AppendNumbers(flow, column);
    expected.insert(expected.begin(), 99.0);
    EXPECT_EQ(column, expected);
    column.clear();
    pumps->AppendNumbers(size, column);
    EXPECT_EQ(column, std::vector<double>(expected.size() - 1, 0.0));
}

TEST_F(TablesTest, NewRecordsTakeDefaultsAndUniqueNames) {
    pumps->nameCounter = 7;
    drawing.AddRecord(pumps, "Pumps7", "");
    KceObject* r = new KceObject(pumps, nullptr);
    EXPECT_STREQ(r->name, "Pumps8");  // Pumps7 is taken
    EXPECT_EQ(BlockText(r->fieldBuffer), "none        12T        ");
    EXPECT_EQ(r->state, RECORD_SHOWN);
    EXPECT_TRUE(pumps->AddObject(r));
    EXPECT_FALSE(pumps->AddObject(r));  // once only
    EXPECT_EQ(pumps->recordCount, 2u);

    KceTable* long_ = drawing.AddTable("WaterPumpStations1");
    long_->nameCounter = 3;
    KceObject* named = new KceObject(long_, "");
    EXPECT_STREQ(named->name, "WaterPumpStatio3");
    delete named;

    auto* copy = static_cast<KceObject*>(r->Copy());
    EXPECT_STREQ(copy->name, r->name);
    EXPECT_NE(copy->fieldBuffer, r->fieldBuffer);
    EXPECT_EQ(BlockText(copy->fieldBuffer), BlockText(r->fieldBuffer));
    EXPECT_EQ(copy->next, nullptr);
    delete copy;
}

// The engine keeps the names of a table's records at hand; what the program does to the chain
// and to names in place (told as a change of values, as the program tells every rename) must
// still give names that no other record of the table bears.
TEST_F(TablesTest, MadeNamesStayUniqueThroughTheProgramsEdits) {
    auto made = [&](const char* wanted = nullptr) {
        KceObject* record = new KceObject(pumps, wanted);
        pumps->AddObject(record);
        return std::string(record->name);
    };
    pumps->nameCounter = 1;
    KceObject* first = drawing.AddRecord(pumps, "Pumps1", "");
    drawing.AddRecord(pumps, "pumps2 ", "");  // names compare without case and trailing blanks
    EXPECT_EQ(made(), "Pumps3");
    EXPECT_EQ(made("PUMPS3"), "Pumps4");  // a wanted name that is taken gives way
    EXPECT_EQ(made("Spare"), "Spare");

    // Renamed in place and told: the old name is free, the new one taken.
    KceCopyName(first->name, "Pumps6");
    drawing.document->ObjectValuesChanged(pumps, first);
    pumps->nameCounter = 1;
    EXPECT_EQ(made(), "Pumps1");
    pumps->nameCounter = 5;
    EXPECT_EQ(made(), "Pumps5");
    EXPECT_EQ(made(), "Pumps7");
    EXPECT_FALSE(first->SetName("spare"));
    EXPECT_TRUE(first->SetName("Pumps9"));
    EXPECT_EQ(made(), "Pumps8");
    EXPECT_EQ(made(), "Pumps10");

    // Appended by hand and counted; then one record swapped for another and announced.
    KceObject* last = pumps->firstRecord;
    while (last->next) {
        last = last->next;
    }
    KceObject* byHand = AllocateRecord();
    KceCopyName(byHand->name, "Pumps11");
    byHand->table = pumps;
    last->next = byHand;
    ++pumps->recordCount;
    EXPECT_EQ(made(), "Pumps12");
    KceCopyName(byHand->name, "Pumps13");  // stands for another record in its place
    pumps->RecordChainEdited();
    EXPECT_EQ(made(), "Pumps14");

    // A record taken out frees its name.
    EXPECT_TRUE(pumps->RemoveObject(first));
    delete first;
    pumps->nameCounter = 9;
    EXPECT_EQ(made(), "Pumps9");

    // Long table names are cut so that the counter fits; the counter wraps to 0 after its end.
    struct Case {
        LONG counter;
        const char* name;
        LONG next;
    };
    KceTable* stations = drawing.AddTable("WaterPumpStations1");
    for (const Case& c :
         {Case{3, "WaterPumpStatio3", 4}, Case{123456, "WaterPumpStati123456", 123457},
          Case{0x7FFFFFFF, "WaterPumpS2147483647", 0}}) {
        stations->nameCounter = c.counter;
        KceObject* record = new KceObject(stations, nullptr);
        EXPECT_STREQ(record->name, c.name);
        EXPECT_EQ(stations->nameCounter, c.next);
        delete record;
    }
}

// The table's own lookups answer from its index: renames of a table outside any document are
// heard too, and a name borne twice (as an old file may hold) is found in the chain's order
// while any record bears it.
TEST_F(TablesTest, LookupsByNameFollowRenamesAndNamesBorneTwice) {
    auto* loose = static_cast<KceTable*>(pumps->Copy());
    ASSERT_NE(loose, nullptr);
    ASSERT_EQ(loose->document, nullptr);
    KceObject* a = new KceObject(loose, "A");
    KceObject* b = new KceObject(loose, "B");
    KceObject* d1 = new KceObject(loose, "D1");
    KceObject* d2 = new KceObject(loose, "D2");
    for (KceObject* r : {a, b, d1, d2}) {
        ASSERT_TRUE(loose->AddObject(r));
    }
    EXPECT_TRUE(a->SetName("c"));
    KceCopyName(d1->name, "D");  // two records renamed in place to one name, and told
    KceCopyName(d2->name, "d ");
    loose->RecordRenamed(d1);
    loose->RecordRenamed(d2);
    struct Case {
        const char* name;
        const KceObject* self;
        bool taken;
        const KceObject* found;
    };
    for (const Case& c :
         {Case{"A", nullptr, false, nullptr}, Case{"C ", nullptr, true, a}, Case{"c", a, false, a},
          Case{"B", a, true, b}, Case{"D", d1, true, d1}, Case{"d", nullptr, true, d1}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bool(loose->IsNameTaken(c.name, c.self)), c.taken);
        EXPECT_EQ(loose->FindRecord(c.name), c.found);
    }
    EXPECT_TRUE(loose->RemoveObject(d1));
    EXPECT_EQ(loose->FindRecord("D"), d2);
    EXPECT_FALSE(loose->IsNameTaken("D", d2));
    EXPECT_TRUE(loose->RemoveObject(d2));
    EXPECT_EQ(loose->FindRecord("D"), nullptr);
    EXPECT_FALSE(loose->IsNameTaken("D"));
    EXPECT_EQ(loose->FindRecord(nullptr), nullptr);
    for (KceObject* r : {a, b}) {
        loose->RemoveObject(r);
    }
    for (KceObject* r : {a, b, d1, d2}) {
        delete r;
    }
    delete loose;
}

// Thousands of records in and out of one table: every record still in it is found by its name
// and only those, however the removals fell among them.
TEST_F(TablesTest, LookupsStayExactThroughManyRemovals) {
    auto* loose = static_cast<KceTable*>(pumps->Copy());
    ASSERT_NE(loose, nullptr);
    std::vector<KceObject*> records;
    for (int i = 0; i < 3000; ++i) {
        records.push_back(new KceObject(loose, ("N" + std::to_string(i * 7919 % 3001)).c_str()));
        ASSERT_TRUE(loose->AddObject(records.back()));
    }
    std::vector<bool> kept(records.size(), true);
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i % 3 == 0 || i % 7 == 2) {
            ASSERT_TRUE(loose->RemoveObject(records[i]));
            kept[i] = false;
        }
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(records[i]->name);
        EXPECT_EQ(loose->FindRecord(records[i]->name), kept[i] ? records[i] : nullptr);
        EXPECT_EQ(bool(loose->IsNameTaken(records[i]->name)), bool(kept[i]));
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (kept[i]) {
            loose->RemoveObject(records[i]);
        }
        delete records[i];
    }
    EXPECT_EQ(loose->recordCount, 0u);
    delete loose;
}

// A long run of links, unlinks and renames (in place and told, or through SetName), with names
// of few stems and numbers that repeat, so that many are borne twice and many share their
// places: after every step each name answers as a walk of the chain answers.
TEST_F(TablesTest, LookupsAgreeWithTheChainThroughMixedEdits) {
    auto* loose = static_cast<KceTable*>(pumps->Copy());
    ASSERT_NE(loose, nullptr);
    std::uint32_t seed = 7;
    auto next = [&](std::uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    };
    auto someName = [&] {
        static const char* const stems[] = {"P", "p ", "Pump", "PUMP", "Valve"};
        return std::string(stems[next(5)]) + std::to_string(next(300));
    };
    auto chainFind = [&](const std::string& wanted) -> KceObject* {
        for (KceObject* r = loose->firstRecord; r; r = r->next) {
            if (KceNamesEqual(r->name, wanted.c_str())) {
                return r;
            }
        }
        return nullptr;
    };
    std::vector<KceObject*> in, out;
    for (int step = 0; step < 6000; ++step) {
        const std::uint32_t what = next(10);
        if (what < 4 || in.empty()) {
            KceObject* record = out.empty() || next(2) ? new KceObject : out.back();
            if (!out.empty() && record == out.back()) {
                out.pop_back();
            }
            KceCopyName(record->name, someName().c_str());  // borne twice, as an old file may
            ASSERT_TRUE(loose->AddObject(record));
            in.push_back(record);
        } else if (what < 6) {
            const std::size_t i = next(std::uint32_t(in.size()));
            ASSERT_TRUE(loose->RemoveObject(in[i]));
            out.push_back(in[i]);
            in.erase(in.begin() + long(i));
        } else if (what < 8) {
            KceObject* record = in[next(std::uint32_t(in.size()))];
            KceCopyName(record->name, someName().c_str());
            loose->RecordRenamed(record);
        } else {
            KceObject* record = in[next(std::uint32_t(in.size()))];
            const std::string wanted = someName();
            const KceObject* holder = chainFind(wanted);
            EXPECT_EQ(bool(record->SetName(wanted.c_str())), !holder || holder == record);
        }
        for (int probe = 0; probe < 4; ++probe) {
            const std::string wanted = someName();
            SCOPED_TRACE(std::to_string(step) + " " + wanted);
            KceObject* found = chainFind(wanted);
            ASSERT_EQ(loose->FindRecord(wanted.c_str()), found);
            const KceObject* self = in.empty() ? nullptr : in[next(std::uint32_t(in.size()))];
            bool other = false;
            for (KceObject* r = loose->firstRecord; r; r = r->next) {
                other = other || (r != self && KceNamesEqual(r->name, wanted.c_str()));
            }
            ASSERT_EQ(bool(loose->IsNameTaken(wanted.c_str(), self)), other);
        }
    }
    for (KceObject* r : in) {
        loose->RemoveObject(r);
    }
    for (KceObject* r : in) {
        delete r;
    }
    for (KceObject* r : out) {
        delete r;
    }
    delete loose;
}

TEST_F(TablesTest, RemovingTheLastRecordRestartsTheNameCounter) {
    KceObject* a = drawing.AddRecord(pumps, "A", "");
    KceObject* b = drawing.AddRecord(pumps, "B", "");
    KceObject* c = drawing.AddRecord(pumps, "C", "");
    pumps->nameCounter = 9;
    EXPECT_TRUE(pumps->RemoveObject(b));
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(pumps->recordCount, 2u);
    EXPECT_EQ(pumps->nameCounter, 9);
    EXPECT_FALSE(pumps->RemoveObject(b));
    EXPECT_TRUE(pumps->RemoveObject(a));
    EXPECT_TRUE(pumps->RemoveObject(c));
    EXPECT_EQ(pumps->firstRecord, nullptr);
    EXPECT_EQ(pumps->nameCounter, 1);
    delete a;
    delete b;
    delete c;
}

// Appending takes the end the engine remembers; the program's own edits of the chain (counted,
// or announced with RecordChainEdited) make it find the end again.
TEST_F(TablesTest, AppendingFollowsTheProgramsOwnEditsOfTheChain) {
    auto chain = [&] {
        std::string names;
        for (KceObject* r = pumps->firstRecord; r; r = r->next) {
            names += r->name;
        }
        return names;
    };
    auto fresh = [](const char* name) {
        KceObject* record = AllocateRecord();
        KceCopyName(record->name, name);
        return record;
    };
    KceObject* a = drawing.AddRecord(pumps, "A", "");
    KceObject* b = drawing.AddRecord(pumps, "B", "");
    EXPECT_FALSE(pumps->AddObject(a));  // inside the chain
    EXPECT_FALSE(pumps->AddObject(b));  // its end

    // The program appends by hand and counts the record.
    KceObject* c = fresh("C");
    c->table = pumps;
    b->next = c;
    ++pumps->recordCount;
    EXPECT_TRUE(pumps->AddObject(fresh("D")));
    EXPECT_EQ(chain(), "ABCD");

    // The program unlinks the last record itself and frees it.
    KceObject* d = c->next;
    c->next = nullptr;
    --pumps->recordCount;
    delete d;
    EXPECT_TRUE(pumps->AddObject(fresh("E")));
    EXPECT_EQ(chain(), "ABCE");
    EXPECT_EQ(pumps->recordCount, 4u);

    // The program sorts the chain (E C B A): the count stays, so it says so.
    KceObject* e = c->next;
    pumps->firstRecord = e;
    e->next = c;
    c->next = b;
    b->next = a;
    a->next = nullptr;
    pumps->RecordChainEdited();
    EXPECT_TRUE(pumps->AddObject(fresh("F")));
    EXPECT_EQ(chain(), "ECBAF");

    // The engine's own removals keep the end: the last, a middle one, all of them.
    KceObject* f = a->next;
    EXPECT_TRUE(pumps->RemoveObject(f));
    EXPECT_TRUE(pumps->RemoveObject(c));
    EXPECT_TRUE(pumps->AddObject(f));
    EXPECT_EQ(chain(), "EBAF");
    for (KceObject* r : {e, b, a, f}) {
        EXPECT_TRUE(pumps->RemoveObject(r));
    }
    EXPECT_TRUE(pumps->AddObject(c));
    EXPECT_EQ(chain(), "C");
    EXPECT_EQ(pumps->recordCount, 1u);
    for (KceObject* r : {e, b, a, f}) {
        delete r;
    }
}

TEST_F(TablesTest, RenamesRefuseDuplicates) {
    KceTable* valves = drawing.AddTable("Valves");
    EXPECT_FALSE(valves->SetName("PUMPS"));
    EXPECT_TRUE(valves->SetName("Gates"));
    EXPECT_STREQ(valves->name, "Gates");
    EXPECT_FALSE(pumps->RenameProperty(flow, "name"));
    EXPECT_TRUE(pumps->RenameProperty(flow, "Rate"));
    EXPECT_STREQ(flow->name, "Rate");
    KceObject* a = drawing.AddRecord(pumps, "A", "");
    drawing.AddRecord(pumps, "B", "");
    EXPECT_FALSE(a->SetName("b"));
    EXPECT_TRUE(a->SetName("a"));  // its own name, another case
    EXPECT_TRUE(a->SetName("A Long Record Name That Is Cut"));
    EXPECT_EQ(std::strlen(a->name), 20u);
}

}  // namespace

namespace {

TEST_F(TablesTest, ACopyOfATableIsItsOwn) {
    pumps->displayRecord = TextBlock(std::string(89, 'd'));
    pumps->tableNumber = 5;
    auto* prototype = new DrawingObject;
    prototype->kind = KIND_RECORD_SYMBOL;
    prototype->rect = RECT{0, 0, 10, 10};
    DrawingObject* text =
        drawing.AddObject(KIND_TEXT, RECT{0, 0, 5, 5}, &prototype->area.record.members, prototype);
    text->area.text.text = TextBlock("Label");
    text->idText = TextBlock("id");
    pumps->prototype = prototype;
    drawing.AddRecord(pumps, "Pumps1", "");

    auto* copy = static_cast<KceTable*>(pumps->Copy());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->name, "Pumps");
    EXPECT_EQ(copy->tableNumber, 5);
    EXPECT_EQ(copy->firstRecord, nullptr);
    EXPECT_EQ(copy->recordCount, 0u);
    EXPECT_EQ(copy->next, nullptr);
    EXPECT_EQ(copy->document, nullptr);
    EXPECT_EQ(copy->recordLength, pumps->recordLength);
    EXPECT_EQ(copy->attributeCount, 4);
    EXPECT_EQ(copy->GetPropertyList().GetLength(), 4u);
    const TableAttribute* a = copy->firstAttribute;
    EXPECT_NE(a, name);
    EXPECT_EQ(a->GetDynamicType(), CharAttribute::GetType());
    EXPECT_NE(a->defaultText, name->defaultText);
    EXPECT_EQ(BlockText(a->defaultText), "none");
    EXPECT_EQ(a->next->next->defaultText.value, 1u);  // the logical default is a value
    EXPECT_NE(copy->displayRecord, pumps->displayRecord);
    EXPECT_EQ(BlockBytes(copy->displayRecord), BlockBytes(pumps->displayRecord));
    ASSERT_NE(copy->prototype, nullptr);
    EXPECT_NE(copy->prototype, prototype);
    const DrawingObject* member = copy->prototype->area.record.members.first;
    ASSERT_NE(member, nullptr);
    EXPECT_NE(member, text);
    EXPECT_EQ(member->parent, copy->prototype);
    EXPECT_EQ(BlockText(member->area.text.text), "Label");
    EXPECT_NE(member->area.text.text, text->area.text.text);
    EXPECT_EQ(BlockText(member->idText), "id");

    Drawing other;  // the copy is freed as a table of its own
    other.firstTable = copy;
}

}  // namespace
