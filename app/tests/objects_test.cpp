/*
 * Checks how drawing objects are linked into lists, taken out of them and freed with what they
 * own. Lists are rings with a first pointer and a count, and appending or removing also marks the
 * document as modified. Freeing is judged by counting live global blocks before and after, so a
 * leaked or wrongly freed block shows as a difference. The later fixture adds a table with a
 * template symbol, because a record symbol may share the template's members and takes its record
 * out of the table when it is freed.
 */
#include "app/objects.h"

#include <gtest/gtest.h>
#include <kstore/kstore.h>
#include <win16/kernel_testing.h>

#include <vector>

#include "app/document.h"
#include "app/memory.h"
#include "app/tests/document_fixture.h"

namespace {

class ObjectsTest : public app_test::DocumentTest {
  protected:
    // The object belongs to no list yet: the caller has to append it to one or free it.
    DrawingObject* Make(BYTE kind) {
        DrawingObject* object = NewDrawingObject();
        object->kind = kind;
        object->rect = RECT{0, 0, 10, 10};
        return object;
    }
    // A block standing for whatever an object owns; its 16 bytes let a test recognise it by size.
    static HGLOBAL Block() { return MemAlloc(GHND, 16); }
};

TEST_F(ObjectsTest, AppendKeepsDrawingOrderInARing) {
    DrawingObject* a = ObjectListAppend(drawing, Make(KIND_LINE));
    // A ring of one is linked to itself in both directions, so neither link is null once an object
    // is in a list.
    EXPECT_EQ(a->next, a);
    EXPECT_EQ(a->previous, a);
    DrawingObject* b = ObjectListAppend(drawing, Make(KIND_LINE));
    DrawingObject* c = ObjectListAppend(drawing, Make(KIND_LINE));
    EXPECT_EQ(drawing.first, a);
    EXPECT_EQ(drawing.count, 3);
    // The first object's previous link is the last object, which makes the end of the list
    // reachable in one step.
    EXPECT_EQ(a->previous, c);
    EXPECT_EQ(c->next, a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(GetModified(), DOCUMENT_MODIFIED);

    // Taking out the first object moves the list's first pointer to b and closes the ring around
    // the gap. The object itself is not freed, hence the call at the end.
    UnlinkObject(drawing, a);
    EXPECT_EQ(drawing.first, b);
    EXPECT_EQ(c->next, b);
    EXPECT_EQ(b->previous, c);
    EXPECT_EQ(drawing.count, 2);
    FreeDrawingObject(a);
}

TEST_F(ObjectsTest, UnlinkingTheOnlyObjectLeavesItsLinks) {
    DrawingObject* a = ObjectListAppend(drawing, Make(KIND_LINE));
    UnlinkObject(drawing, a);
    EXPECT_EQ(drawing.first, nullptr);
    EXPECT_EQ(drawing.count, 0);
    EXPECT_EQ(a->next, a);
    EXPECT_EQ(a->previous, a);
    FreeDrawingObject(a);
}

TEST_F(ObjectsTest, AppendLeavesTheStateOfAnOlderFileDrawing) {
    // This state tells that the drawing came from an older file. Appending must not overwrite it
    // with the plain modified state, or that origin would be lost.
    DocumentState = DOCUMENT_FROM_OLD_FILE;
    ObjectListAppend(drawing, Make(KIND_LINE));
    EXPECT_EQ(GetModified(), DOCUMENT_FROM_OLD_FILE);
}

TEST_F(ObjectsTest, RemoveGivesTheCoveredAreaWithHalfThePen) {
    DrawingObject* a = ObjectListAppend(drawing, Make(KIND_RECTANGLE));
    a->rect = RECT{10, 20, 30, 40};
    a->penWidth = 4;
    // The append has already marked the document, so the mark is cleared to show that the removal
    // sets it by itself.
    ClearModified();
    RECT covered{};
    EXPECT_EQ(RemoveObject(drawing, a, covered), a);
    EXPECT_EQ(drawing.count, 0);
    EXPECT_EQ(GetModified(), DOCUMENT_MODIFIED);
    // Half of the pen width 4 is added on each side: 10 - 2 = 8, 20 - 2 = 18, 30 + 2 = 32 and 40 +
    // 2 = 42.
    EXPECT_EQ(covered.left, 8);
    EXPECT_EQ(covered.top, 18);
    EXPECT_EQ(covered.right, 32);
    EXPECT_EQ(covered.bottom, 42);
    FreeDrawingObject(a);
}

// Every kind made with the blocks it owns, nested in groups and paths, then freed: no block
// is left (the sanitizers watch the objects themselves).
TEST_F(ObjectsTest, FreeingReleasesWhatEveryKindOwns) {
    const auto before = win16::testing::LiveGlobalBlocks();
    auto withPoints = [&](BYTE kind) {
        DrawingObject* o = Make(kind);
        o->area.points.points = Block();
        // Four points at four bytes each fill the 16-byte block exactly.
        o->area.points.pointCount = 4;
        return o;
    };
    for (BYTE kind : {KIND_POLYGON, KIND_POLYLINE, KIND_CLOSED_CURVE, KIND_CURVE, KIND_BEZIER,
                      KIND_CLOSED_BEZIER}) {
        ObjectListAppend(drawing, withPoints(kind));
    }
    for (BYTE kind : {KIND_TEXT, KIND_TEXT_BLOCK}) {
        DrawingObject* text = Make(kind);
        text->area.text.text = Block();
        ObjectListAppend(drawing, text);
    }
    DrawingObject* bitmap = Make(KIND_BITMAP);
    bitmap->area.bitmap.dib = Block();
    ObjectListAppend(drawing, bitmap);
    for (BYTE kind :
         {KIND_ARC, KIND_ELLIPSE, KIND_LINE, KIND_PIE, KIND_RECTANGLE, KIND_ROUND_RECTANGLE,
          KIND_CHORD, KIND_ARC_REVERSED, KIND_CLOSED_PARABOLA, KIND_PARABOLA}) {
        DrawingObject* shape = Make(kind);
        // These kinds get no block in their area here, so an id text gives the release something
        // to find.
        shape->idText = Block();
        ObjectListAppend(drawing, shape);
    }
    DrawingObject* group = Make(KIND_GROUP);
    ObjectListAppend(group->area.group.members, withPoints(KIND_CURVE));
    DrawingObject* path = Make(KIND_OPEN_PATH);
    ObjectListAppend(path->area.path.members, withPoints(KIND_POLYLINE));
    // The path goes inside the group, so its polyline's points are reached only by descending two
    // levels.
    ObjectListAppend(group->area.group.members, path);
    ObjectListAppend(drawing, group);
    for (BYTE kind : {KIND_LINK_SYMBOL, KIND_FORMULA_SYMBOL}) {
        DrawingObject* symbol = Make(kind);
        ObjectListAppend(*symbol->Members(), withPoints(KIND_POLYGON));
        ObjectListAppend(drawing, symbol);
    }
    // Without this check the test could pass with nothing allocated at all.
    EXPECT_GT(win16::testing::LiveGlobalBlocks(), before);

    FreeObjectList(drawing);
    EXPECT_EQ(drawing.first, nullptr);
    EXPECT_EQ(drawing.count, 0);
    EXPECT_EQ(win16::testing::LiveGlobalBlocks(), before);
    EXPECT_TRUE(messages.Shown().empty());
}

// A formula symbol freed anywhere (at the top or inside a group) leaves the document's formula
// list with it, so that the list never holds a freed object.
TEST_F(ObjectsTest, AFreedFormulaSymbolLeavesTheFormulaList) {
    CurrentDocument = document;
    DrawingObject* top = Make(KIND_FORMULA_SYMBOL);
    DrawingObject* inner = Make(KIND_FORMULA_SYMBOL);
    DrawingObject* group = Make(KIND_GROUP);
    ObjectListAppend(group->area.group.members, inner);
    ObjectListAppend(drawing, top);
    ObjectListAppend(drawing, group);
    document->GetFormulaList()->Append(top);
    document->GetFormulaList()->Append(inner);
    // One symbol is at the top and the other is reached through the group, so both ways of freeing
    // have to update the formula list.
    FreeObjectList(drawing);
    EXPECT_EQ(document->GetFormulaList()->GetLength(), 0);
    CurrentDocument = nullptr;
}

TEST_F(ObjectsTest, BorrowedIdTextSurvives) {
    HGLOBAL id = Block();
    DrawingObject* a = Make(KIND_LINE);
    a->idText = id;
    // The flag is what keeps the block alive; the shapes freed in the test above own their id
    // texts and lose them.
    a->flags = OBJECT_BORROWED_ID;
    FreeDrawingObject(a);
    EXPECT_EQ(GlobalSize(id), 16u);
    MemFree(id);
}

// A table with a template symbol of one rectangle, to which tests add records and their symbols. A
// symbol either shares the template's member list or has an ellipse of its own, and that decides
// what freeing it may release.
class RecordSymbolTest : public ObjectsTest {
  protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        table = AllocateTable();
        std::snprintf(table->name, sizeof table->name, "PARTS");
        document->AddTable(table);
        table->prototype = Make(KIND_RECORD_SYMBOL);
        ObjectListAppend(table->prototype->area.record.members, Make(KIND_RECTANGLE));
    }
    void TearDown() override {
        FreeDrawingObject(table->prototype);  // no record: its members stay, free them here
        ObjectsTest::TearDown();
    }
    KceObject* AddRecord() {
        KceObject* record = AllocateRecord();
        record->fieldBuffer = Block();
        table->AddObject(record);
        // A value other than 1, so that the reset to 1 after the last record is visible.
        table->nameCounter = 7;
        return record;
    }
    DrawingObject* SymbolOf(KceObject* record, bool shared) {
        DrawingObject* symbol = Make(KIND_RECORD_SYMBOL);
        symbol->area.record.record = record;
        symbol->area.record.look = Block();
        // Record and symbol point at each other, and freeing the symbol follows its side of the
        // link to the record.
        record->symbol = symbol;
        if (shared) {
            // Copying the list copies its first pointer and count but not the members, so both
            // symbols now refer to the same rectangle.
            symbol->area.record.members = table->prototype->area.record.members;
        } else {
            ObjectListAppend(symbol->area.record.members, Make(KIND_ELLIPSE));
        }
        return symbol;
    }
    KceTable* table = nullptr;
};

TEST_F(RecordSymbolTest, SharedTemplateMembersStayAndTheRecordLeavesItsTable) {
    KceObject* first = AddRecord();
    KceObject* middle = AddRecord();
    KceObject* last = AddRecord();
    DrawingObject* symbol = SymbolOf(middle, true);
    EXPECT_TRUE(SharesTableGraphic(*symbol));
    const auto before = win16::testing::LiveGlobalBlocks();
    FreeDrawingObject(symbol);
    // The look, the field buffer, and the symbol and the record themselves (library objects
    // are global blocks too).
    EXPECT_EQ(win16::testing::LiveGlobalBlocks(), before - 4);
    EXPECT_EQ(table->recordCount, 2u);
    EXPECT_EQ(table->firstRecord, first);
    // The chain is closed over the middle record, which has been freed.
    EXPECT_EQ(first->next, last);
    EXPECT_EQ(table->nameCounter, 7) << "records remain";
    ASSERT_NE(table->prototype->area.record.members.first, nullptr);
    EXPECT_EQ(table->prototype->area.record.members.first->kind, KIND_RECTANGLE);
    // These symbols have members of their own, and freeing them removes the last two records from
    // the table.
    for (KceObject* record : {first, last}) {
        FreeDrawingObject(SymbolOf(record, false));
    }
    EXPECT_EQ(table->recordCount, 0u);
    EXPECT_EQ(table->firstRecord, nullptr);
    EXPECT_EQ(table->nameCounter, 1) << "the last record gone, names start again at 1";
}

}  // namespace
