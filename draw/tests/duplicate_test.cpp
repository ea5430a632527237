// Deep copies of drawing objects: what a copy owns, what it shares, and the records that placed
// copies of record symbols get. No canvas: the copies are made and placed in lists of the test.
#include "draw/duplicate.h"

#include <gtest/gtest.h>
#include <kstore/kstore.h>
#include <win16/kernel_testing.h>

#include <cstring>
#include <string>
#include <string_view>

#include "app/document.h"
#include "app/memory.h"
#include "app/objects.h"
#include "app/tests/document_fixture.h"
#include "data/tables.h"

namespace {

// Builders for the objects, tables and records that the tests copy. Most objects come from Make,
// which gives a known rectangle, so that a copy's position and order can be checked against its
// source. The tests free what they build, and several compare record or block counts afterwards.
class DuplicateTest : public app_test::DocumentTest {
  protected:
    // GHND clears the block and one byte more than the text is asked for, so the text ends in a
    // zero without a separate store. The block belongs to the caller, or to the object whose field
    // it is put in.
    static HGLOBAL Text(std::string_view text) {
        HGLOBAL block = MemAlloc(GHND, DWORD(text.size() + 1));
        MemLockGuard lock(block);
        std::memcpy(lock.get(), text.data(), text.size());
        return block;
    }
    // A block that cannot be locked reads as an empty string, so a lost block shows up as a failed
    // comparison and not as a crash. `length` must not exceed the size of the block.
    static std::string Read(HGLOBAL block, std::size_t length) {
        MemLockGuard lock(block);
        return lock ? std::string(lock.get<const char>(), length) : std::string();
    }
    // A square of 10 units whose origin follows its left edge, so a placed copy can be checked for
    // having moved both the rectangle and the origin.
    static DrawingObject* Make(BYTE kind, int left = 0) {
        DrawingObject* object = NewDrawingObject();
        object->kind = kind;
        object->rect = RECT{std::int16_t(left), 0, std::int16_t(left + 10), 10};
        object->originX = std::int16_t(left);
        return object;
    }
    // The members stand at left 20, 40, 60 and so on, which lets a test tell them apart and see
    // their order. `kind` must be one for which Members() gives a list, and the parent is set
    // here, after the append.
    static DrawingObject* WithMembers(BYTE kind, std::initializer_list<BYTE> kinds) {
        DrawingObject* object = Make(kind);
        int left = 0;
        for (BYTE member : kinds) {
            DrawingObject* m = ObjectListAppend(*object->Members(), Make(member, left += 20));
            m->parent = object;
        }
        return object;
    }

    // A table PARTS with one 8-character attribute and a template symbol with one rectangle.
    KceTable* MakeTable() {
        // The template made here must be released with FreeTemplate, after the symbols that share
        // its graphic.
        KceTable* table = NewTable(document, "PARTS");
        EXPECT_NE(AddAttribute(HWND{}, table, "CODE", 'C', ' ', "", 8, 0), nullptr);
        table->prototype = Make(KIND_RECORD_SYMBOL);
        ObjectListAppend(table->prototype->area.record.members, Make(KIND_RECTANGLE));
        return table;
    }
    // The member list is freed before the symbol that holds it, and the pointer is then cleared so
    // that the table does not keep the address of a freed template.
    void FreeTemplate(KceTable* table) {
        FreeObjectList(table->prototype->area.record.members);
        FreeDrawingObject(table->prototype);
        table->prototype = nullptr;
    }
    // A record symbol of the table with its record "P1" holding `code`.
    DrawingObject* RecordSymbol(KceTable* table, bool shared, std::string_view code) {
        DrawingObject* symbol = Make(KIND_RECORD_SYMBOL);
        if (shared) {
            // Copies the list head alone, so the symbol and the template run over the same ring of
            // members. The members' parent is left as it was.
            symbol->area.record.members = table->prototype->area.record.members;
        } else {
            // An ellipse, where the template has a rectangle, owned by this symbol and therefore
            // naming it as parent.
            ObjectListAppend(symbol->area.record.members, Make(KIND_ELLIPSE))->parent = symbol;
        }
        // The table has one attribute, so the address of `code` serves as an array of one field
        // value. The state '2' is what a placed copy's record is later compared with.
        CreateRecord(table, &code, '2', "P1", symbol, true);
        return symbol;
    }
};

// The block an object of a kind with one owns besides its id text, or null.
HGLOBAL* KindBlock(DrawingObject& object) {
    // Gives the address of the handle, so a test can store a block through it as well as read it.
    // Kinds not named here are taken to hold points, so a rectangle or a group must not be passed.
    switch (object.kind) {
        case KIND_TEXT:
        case KIND_TEXT_BLOCK:
            return &object.area.text.text;
        case KIND_BITMAP:
            return &object.area.bitmap.dib;
        case KIND_LINE:
            return nullptr;
        default:
            return &object.area.points.points;
    }
}

// Every kind that owns a block: the copy has a block of its own with the same bytes, which
// outlives the source; freeing both gives every block back.
TEST_F(DuplicateTest, ACopyOfEveryKindOwnsItsOwnBlocks) {
    // The line is in the list for the case without a block of its own: just its id text is copied.
    for (BYTE kind : {KIND_POLYGON, KIND_POLYLINE, KIND_CLOSED_CURVE, KIND_CURVE, KIND_BEZIER,
                      KIND_CLOSED_BEZIER, KIND_TEXT, KIND_TEXT_BLOCK, KIND_BITMAP, KIND_LINE}) {
        SCOPED_TRACE(int(kind));
        // Counted before the first allocation of the round and compared after both objects are
        // gone, so a block that a copy leaks changes the number.
        const auto before = win16::testing::LiveGlobalBlocks();
        DrawingObject* source = Make(kind);
        source->idText = Text("Pump 7");
        // The twelve bytes stand for three points of four bytes, in step with the point count of 3
        // set below.
        const std::string bytes = kind == KIND_BITMAP ? "BM-bits"
                                  : kind == KIND_TEXT || kind == KIND_TEXT_BLOCK
                                      ? "Valve"
                                      : std::string(12, '\x07');
        if (HGLOBAL* block = KindBlock(*source)) {
            *block = Text(bytes);
            if (kind == KIND_TEXT || kind == KIND_TEXT_BLOCK) {
                // The length counts the characters without the closing zero: 5 for "Valve", in a
                // block of 6 bytes.
                source->area.text.length = WORD(bytes.size());
            } else if (kind != KIND_BITMAP) {
                source->area.points.pointCount = 3;
            }
        }
        DrawingObject* copy = DuplicateObject(*source, false);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->kind, kind);
        EXPECT_EQ(copy->rect.right, source->rect.right);
        EXPECT_NE(copy->idText, source->idText);
        HGLOBAL* own = KindBlock(*copy);
        if (own) {
            ASSERT_TRUE(*own);
            EXPECT_NE(*own, *KindBlock(*source));
        }
        // The source goes first. If the copy shared a block with it, the reads below would meet
        // freed memory and the second free would release the same block twice.
        FreeDrawingObject(source);
        EXPECT_EQ(Read(copy->idText, 6), "Pump 7");
        if (own) {
            EXPECT_EQ(Read(*own, bytes.size()), bytes);
        }
        FreeDrawingObject(copy);
        EXPECT_EQ(win16::testing::LiveGlobalBlocks(), before);
    }
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(DuplicateTest, GroupsAndPathsCopyTheirMembersInOrderWithTheCopyAsParent) {
    for (BYTE kind :
         {KIND_GROUP, KIND_CLOSED_PATH, KIND_OPEN_PATH, KIND_LINK_SYMBOL, KIND_FORMULA_SYMBOL}) {
        SCOPED_TRACE(int(kind));
        DrawingObject* source = WithMembers(kind, {KIND_LINE, KIND_RECTANGLE, KIND_ELLIPSE});
        // Text on an inner object shows that the members are copied with their own blocks and not
        // just as structures.
        source->Members()->first->idText = Text("inner");
        DrawingObject* copy = DuplicateObject(*source, false);
        ASSERT_NE(copy, nullptr);
        const ObjectList& members = *copy->Members();
        ASSERT_EQ(members.count, 3);
        const DrawingObject* m = members.first;
        const DrawingObject* s = source->Members()->first;
        // Walks both rings in step. After three steps `m` must be back at the first member, which
        // is checked after the loop.
        for (int i = 0; i < 3; ++i, m = m->next, s = s->next) {
            EXPECT_NE(m, s);
            EXPECT_EQ(m->kind, s->kind);
            EXPECT_EQ(m->rect.left, s->rect.left);
            EXPECT_EQ(m->parent, copy);
        }
        EXPECT_EQ(m, members.first) << "a ring of three";
        FreeDrawingObject(source);
        EXPECT_EQ(Read(members.first->idText, 5), "inner");
        FreeDrawingObject(copy);
    }
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(DuplicateTest, ABorrowedIdTextIsNotCopiedButTheFlagStays) {
    // This block stays the test's own: the borrowed flag keeps both objects from freeing it, so it
    // can still be read after they are gone and is freed here at the end.
    HGLOBAL id = Text("shared");
    DrawingObject* source = Make(KIND_RECTANGLE);
    source->idText = id;
    source->flags = OBJECT_BORROWED_ID | OBJECT_OPAQUE;
    DrawingObject* copy = DuplicateObject(*source, false);
    EXPECT_EQ(copy->idText, HGLOBAL{});
    EXPECT_EQ(copy->flags, OBJECT_BORROWED_ID | OBJECT_OPAQUE);
    FreeDrawingObject(copy);
    FreeDrawingObject(source);
    EXPECT_EQ(Read(id, 6), "shared");
    MemFree(id);
}

TEST_F(DuplicateTest, RecordSymbolsShareTheTemplateGraphicOnlyWhenTheSourceDoes) {
    KceTable* table = MakeTable();
    for (bool shared : {true, false}) {
        SCOPED_TRACE(shared);
        DrawingObject* source = RecordSymbol(table, shared, "A-100");
        // The false passed to DuplicateObject below asks for a copy without the look, so the
        // source needs one for the null result to mean anything.
        source->area.record.look = MemAlloc(GHND, 52);
        DrawingObject* copy = DuplicateObject(*source, false);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->area.record.look, HGLOBAL{}) << "a copy never shares the look block";
        EXPECT_EQ(copy->area.record.record, source->area.record.record) << "until it is placed";
        if (shared) {
            EXPECT_EQ(copy->area.record.members.first, table->prototype->area.record.members.first);
        } else {
            ASSERT_EQ(copy->area.record.members.count, 1);
            EXPECT_NE(copy->area.record.members.first, source->area.record.members.first);
            EXPECT_EQ(copy->area.record.members.first->parent, copy);
        }
        // An unplaced copy is not its source's record's owner.
        FreeDrawingObject(copy);
        // The copy still points at the source's record, yet the record names the source as its
        // symbol. Freeing the copy must therefore leave the count at 1, and freeing the source
        // brings it to 0.
        EXPECT_EQ(table->recordCount, 1u);
        EXPECT_EQ(table->firstRecord->symbol, source);
        FreeDrawingObject(source);
        EXPECT_EQ(table->recordCount, 0u);
    }
    // Kept looks are the copy's own block.
    DrawingObject* source = RecordSymbol(table, true, "A-100");
    source->area.record.look = Text("look");
    // With true the look is carried over, into a block of the copy's own.
    DrawingObject* copy = DuplicateObject(*source, true);
    ASSERT_TRUE(copy->area.record.look);
    EXPECT_NE(copy->area.record.look, source->area.record.look);
    EXPECT_EQ(Read(copy->area.record.look, 4), "look");
    FreeDrawingObject(copy);
    FreeDrawingObject(source);
    FreeTemplate(table);
    EXPECT_TRUE(messages.Shown().empty());
}

// A placed copy of a record symbol, also one inside a group, stands for a record of its own:
// the source's fields and state in the same table, under a new name.
TEST_F(DuplicateTest, PlacedRecordSymbolCopiesGetRecordsOfTheirOwn) {
    KceTable* table = MakeTable();
    // One symbol has a graphic of its own at the top level, the other shares the template's and
    // sits in a group, so both sorts of record symbol and both depths are placed.
    DrawingObject* symbol = RecordSymbol(table, false, "A-100");
    DrawingObject* group = Make(KIND_GROUP);
    ObjectListAppend(group->area.group.members, RecordSymbol(table, true, "B-200"))->parent = group;
    ObjectListAppend(group->area.group.members, Make(KIND_LINE))->parent = group;
    ASSERT_EQ(table->recordCount, 2u);

    ObjectList placed;
    // The source stands at (0, 0), so the copy's left edge and origin come to 30 and its top to
    // -5.
    DrawingObject* copy = DuplicateAt(placed, *symbol, 30, -5);
    DrawingObject* groupCopy = DuplicateAt(placed, *group, 100, 0);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(groupCopy, nullptr);
    EXPECT_EQ(placed.count, 2);
    EXPECT_EQ(placed.first, copy);
    EXPECT_EQ(copy->rect.left, symbol->rect.left + 30);
    EXPECT_EQ(copy->rect.top, symbol->rect.top - 5);
    EXPECT_EQ(copy->originX, symbol->originX + 30);
    EXPECT_TRUE(GetModified());

    struct Pair {
        DrawingObject* copy;
        DrawingObject* source;
        std::string code;
    };
    // The second pair is reached through the group and its copy, whose first members are the
    // record symbols.
    for (const Pair& p :
         {Pair{copy, symbol, "A-100"},
          Pair{groupCopy->area.group.members.first, group->area.group.members.first, "B-200"}}) {
        SCOPED_TRACE(p.code);
        KceObject* record = p.copy->area.record.record;
        ASSERT_NE(record, nullptr);
        EXPECT_NE(record, p.source->area.record.record);
        EXPECT_EQ(record->symbol, p.copy);
        EXPECT_EQ(record->table, table);
        EXPECT_EQ(record->state, '2');
        // The names must differ although the fields are the same, since both records live in one
        // table.
        EXPECT_STRNE(record->name, p.source->area.record.record->name);
        std::string text;
        GetFieldText(record, 0, 8, text);
        EXPECT_EQ(text, p.code);
    }
    EXPECT_EQ(groupCopy->area.group.members.first->parent, groupCopy);
    // Two records of the sources and two of the copies. Freeing the sources leaves 2, and freeing
    // the placed list, with the symbol inside the group copy, leaves none.
    EXPECT_EQ(table->recordCount, 4u);

    // The sources go first; the copies keep their records until they go too.
    FreeDrawingObject(symbol);
    FreeDrawingObject(group);
    EXPECT_EQ(table->recordCount, 2u);
    FreeObjectList(placed);
    EXPECT_EQ(table->recordCount, 0u);
    FreeTemplate(table);
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(DuplicateTest, AListCopyKeepsTheOrderAndOwnsItsObjects) {
    ObjectList source;
    for (BYTE kind : {KIND_LINE, KIND_ELLIPSE, KIND_RECTANGLE}) {
        // The kind also serves as the left edge, which gives the three objects different places.
        ObjectListAppend(source, Make(kind, kind));
    }
    ObjectList copy;
    DuplicateObjectList(copy, source);
    ASSERT_EQ(copy.count, 3);
    const DrawingObject* c = copy.first;
    const DrawingObject* s = source.first;
    for (int i = 0; i < 3; ++i, c = c->next, s = s->next) {
        EXPECT_NE(c, s);
        EXPECT_EQ(c->kind, s->kind);
    }
    // Both lists are freed in full, which works because no object is linked into both of them.
    FreeObjectList(source);
    FreeObjectList(copy);
}

}  // namespace
