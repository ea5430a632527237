// The selection, and placing and removing record symbols.
#include <gtest/gtest.h>

#include "fixture.h"

using namespace kstore_test;

namespace {

// Checks how the selection classifies and measures what it holds, which records, formulas and
// table are found from it, and how symbols are given to records and taken away. Each test of this
// class gets a fresh drawing with one table, one record with its symbol and a line. What a test
// links into it is freed with that drawing, so it must be left in a state that FreeTree can walk.
// The last test does without this setup and follows the link between a document and its
// application object.
class SelectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pumps = drawing.AddTable("Pumps");
        drawing.AddAttribute(pumps, "Flow", 'N', 6);
        record = drawing.AddRecord(pumps, "Pumps1", "     1");
        symbol = drawing.AddSymbol(record, RECT{10, 10, 30, 20});
        line = drawing.AddObject(KIND_LINE, RECT{0, 0, 100, 100});
        // Half of 5, rounded down, is the 2 units by which the line's rectangle is widened on each
        // side: 0 to 100 becomes -2 to 102.
        line->penWidth = 5;
    }

    SelectionList& selection() { return *drawing.document->GetSelection(); }

    Drawing drawing;
    KceTable* pumps = nullptr;
    KceObject* record = nullptr;
    DrawingObject* symbol = nullptr;
    DrawingObject* line = nullptr;
};

TEST_F(SelectionTest, KindFollowsWhatIsSelected) {
    auto* formula = drawing.AddObject(KIND_FORMULA_SYMBOL, RECT{0, 0, 1, 1});
    auto* link = drawing.AddObject(KIND_LINK_SYMBOL, RECT{0, 0, 1, 1});
    struct Case {
        DrawingObject* object;
        WORD kind;
    };
    for (Case c : {Case{symbol, SELECTION_RECORD}, Case{formula, SELECTION_FORMULA},
                   Case{link, SELECTION_LINK}, Case{line, SELECTION_ONE}}) {
        selection().Clear();
        selection().Add(c.object);
        EXPECT_EQ(selection().kind, c.kind);
    }
    selection().Add(symbol);
    selection().Add(symbol);  // once only
    EXPECT_EQ(selection().kind, SELECTION_SEVERAL);
    EXPECT_EQ(selection().GetLength(), 2u);
    EXPECT_TRUE(selection().IsSelected(symbol));
    EXPECT_FALSE(selection().IsSelected(formula));
    EXPECT_EQ(selection().GetFirst(), line);

    // A new cursor stands on the first element, here the line; removing that element leaves the
    // cursor invalid.
    KcgListCursor_KcgObjectP cursor(selection());
    selection().RemoveAt(cursor);
    EXPECT_FALSE(cursor.IsValid());
    EXPECT_EQ(selection().GetFirst(), symbol);
    selection().Clear();
    EXPECT_EQ(selection().kind, SELECTION_NONE);
    EXPECT_EQ(selection().GetFirst(), nullptr);
}

TEST_F(SelectionTest, RectangleUnitesObjectsWidenedByTheirPens) {
    auto* group = drawing.AddObject(KIND_GROUP, RECT{200, 300, 400, 500});
    // The member's rectangle is relative to the group at 200, 300, so 5, 5, 10, 10 stands for 205,
    // 305, 210, 310.
    auto* inner = drawing.AddObject(KIND_RECORD_SYMBOL, RECT{5, 5, 10, 10},
                                    &group->area.group.members, group);
    selection().Add(line);
    EXPECT_EQ(selection().ComputeRect(), (RECT{-2, -2, 102, 102}));
    selection().Clear();
    selection().Add(inner);  // a symbol in a group counts in absolute coordinates
    EXPECT_EQ(selection().ComputeRect(), (RECT{205, 305, 210, 310}));
    EXPECT_EQ(selection().rect, (RECT{205, 305, 210, 310}));
    selection().Clear();
    EXPECT_EQ(selection().ComputeRect(), RECT{});
    // A horizontal line keeps its flat rectangle, alone and united with another.
    auto* flat = drawing.AddObject(KIND_LINE, RECT{10, 40, 90, 40});
    // Its top and bottom are both 40. The Windows UnionRect passes over a rectangle without
    // height, which would lose the line; here 10 and 40 must survive as left and top.
    selection().Add(flat);
    EXPECT_EQ(selection().ComputeRect(), (RECT{10, 40, 90, 40}));
    selection().Add(inner);
    EXPECT_EQ(selection().ComputeRect(), (RECT{10, 40, 210, 310}));
}

TEST_F(SelectionTest, SelectedRecordsFormulasAndTable) {
    KceDocument& d = *drawing.document;
    auto* group = drawing.AddObject(KIND_GROUP, RECT{0, 0, 50, 50});
    KceObject* other = drawing.AddRecord(pumps, "Pumps2", "     2");
    DrawingObject* nested =
        drawing.AddObject(KIND_RECORD_SYMBOL, RECT{0, 0, 5, 5}, &group->area.group.members, group);
    // AddSymbol places symbols only at the top level, so the nested one is tied to its record by
    // hand, in both directions.
    nested->area.record.record = other;
    other->symbol = nested;
    auto* formula = drawing.AddObject(KIND_FORMULA_SYMBOL, RECT{0, 0, 1, 1});
    formula->area.formula.formula = TextBlock("Total");  // the record starts with its name
    selection().Add(symbol);
    selection().Add(group);
    selection().Add(formula);

    KcgList_KcgObjectP* records = d.GetSelectedObjects();
    ASSERT_EQ(records->GetLength(), 2u);
    KcgListCursor_KcgObjectP c(*records);
    EXPECT_EQ(records->GetElement(c), record);
    EXPECT_EQ(records->GetElement(c.GetNext()), other);
    delete records;
    KcgList_KcgObjectP* formulas = d.GetSelectedFormulas();
    ASSERT_EQ(formulas->GetLength(), 1u);
    EXPECT_STREQ(
        reinterpret_cast<const char*>(formulas->GetElement(KcgListCursor_KcgObjectP(*formulas))),
        "Total");
    delete formulas;
    // The block holds only "Total" and its terminator, too little for a FormulaRecord. FreeTree
    // would take three handles from it, so it is freed here and the null handle makes FreeTree
    // skip it.
    GlobalFree(formula->area.formula.formula);
    formula->area.formula.formula = HGLOBAL{};

    EXPECT_EQ(d.GetSelectedTable(), pumps);
    KceTable* valves = drawing.AddTable("Valves");
    // Choosing a table empties the object selection: the kind says table while the length is 0.
    d.SelectTable(valves);
    EXPECT_EQ(selection().kind, SELECTION_TABLE);
    EXPECT_EQ(selection().GetLength(), 0u);
    EXPECT_EQ(d.GetSelectedTable(), valves);
}

TEST_F(SelectionTest, PlaceObjectsGivesSymbolsToRecordsWithout) {
    // The template stays out of drawing.objects; its table owns it, and FreeDrawing frees it from
    // there.
    auto* prototype = new DrawingObject;
    prototype->kind = KIND_RECORD_SYMBOL;
    prototype->rect = RECT{0, 0, 100, 50};
    drawing.AddObject(KIND_RECTANGLE, RECT{0, 0, 100, 50}, &prototype->area.record.members,
                      prototype);
    pumps->prototype = prototype;

    KceObject* loose = new KceObject(pumps, "Loose");  // in no table yet
    KceObject* unplaced = drawing.AddRecord(pumps, "Unplaced", "     3");
    auto* list = new KcgList_KcgObjectP;
    list->Append(record);  // has a symbol already
    list->Append(loose);
    list->Append(unplaced);
    // Two objects so far, the symbol and the line, as the rectangle went into the template.
    // Placing makes four, and removing one symbol leaves three.
    const WORD before = drawing.objects.count;
    EXPECT_EQ(drawing.document->PlaceObjects(pumps, list), 2);  // the list goes with the call
    EXPECT_EQ(drawing.objects.count, before + 2);
    ASSERT_NE(loose->symbol, nullptr);
    ASSERT_NE(unplaced->symbol, nullptr);
    EXPECT_EQ(loose->symbol->area.record.record, loose);
    EXPECT_EQ(loose->symbol->area.record.members.first, prototype->area.record.members.first);
    EXPECT_NE(loose->symbol->rect, unplaced->symbol->rect);
    EXPECT_EQ(loose->table, pumps);
    EXPECT_EQ(pumps->recordCount, 3u);
    // The first object's previous link leads to the last one, which is the topmost.
    EXPECT_EQ(drawing.objects.first->previous, unplaced->symbol);  // on top

    // Removing a symbol that shares its template's members leaves the template whole.
    drawing.document->GetSelection()->Add(loose->symbol);
    drawing.document->RemoveSymbol(loose->symbol);
    EXPECT_EQ(loose->symbol, nullptr);
    EXPECT_EQ(drawing.objects.count, before + 1);
    EXPECT_EQ(drawing.document->GetSelection()->GetLength(), 0u);
    EXPECT_EQ(prototype->area.record.members.count, 1);
    EXPECT_EQ(drawing.document->GetObjectWidth(unplaced), 100.0);
    drawing.document->SetUnitsPerInch(100, 50);
    // Width is 100 / 100 * 2 = 2 and height 50 / 50 * 2 = 2; a record without a symbol measures 0.
    drawing.dimensions.scale = 2;
    EXPECT_EQ(drawing.document->GetObjectWidth(unplaced), 2.0);
    EXPECT_EQ(drawing.document->GetObjectHeight(unplaced), 2.0);
    EXPECT_EQ(drawing.document->GetObjectWidth(loose), 0.0);

    // A drawing holding as many objects as its 16-bit count can tell takes no more symbols.
    KceObject* late = drawing.AddRecord(pumps, "Late", "     3");
    const WORD real = drawing.objects.count;
    drawing.objects.count = 0xFFFF;
    auto* more = new KcgList_KcgObjectP;
    more->Append(late);
    EXPECT_EQ(drawing.document->PlaceObjects(pumps, more), 0);
    EXPECT_EQ(late->symbol, nullptr);
    // FreeMembers walks as many objects as the count says, so the real count must be back before
    // teardown. The checks above are EXPECT, which carry on after a failure, so this line is still
    // reached.
    drawing.objects.count = real;
}

TEST(ApplicationObject, LeadsFromTheDocumentAndBack) {
    Drawing drawing;
    MainKorvaPart* own = drawing.document->GetMainKorva();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetDocument(), drawing.document);
    MainKorvaPart program;
    ArrayParameters array;
    array.rows = 3;
    array.horizontalSpacing = 1.5;
    program.SetArrayParameters(array);
    drawing.document->SetMainKorva(&program);
    EXPECT_EQ(drawing.document->GetMainKorva(), &program);
    EXPECT_EQ(program.GetDocument(), drawing.document);
    EXPECT_EQ(program.GetArrayParameters().rows, 3);
    delete drawing.document;  // the program's object forgets the document that ends
    // The destructor of Drawing clears through its document and then deletes it, so it needs a
    // live one in place of the one deleted above.
    drawing.document = new KceDocument(&drawing.firstTable, &drawing.currentTable, &drawing.objects,
                                       &drawing.dimensions, &drawing.rulers);
    EXPECT_EQ(program.GetDocument(), nullptr);
}

}  // namespace
