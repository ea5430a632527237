/*
 * Checks the order in which the walkers visit a small tree of nested objects and where they stop.
 * Each visit adds the object's letter to a string, so a single comparison shows the order, the
 * depth reached and what was left out. The list walkers stay on one level, the group tree walkers
 * descend into groups and paths but not into symbols, and the general tree walker asks the caller
 * what to enter.
 */
#include "app/objectwalk.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A small tree of objects on the stack, each named by a letter kept in `reserved`:
// group G holds a, path P (b, c), record symbol S (d) and e.
class ObjectWalkTest : public ::testing::Test {
  protected:
    // The objects live in the fixture and are linked but not allocated, so nothing here may be
    // freed through the object functions.
    DrawingObject g{}, a{}, p{}, b{}, c{}, s{}, d{}, e{};

    void SetUp() override {
        Name(g, 'G', KIND_GROUP);
        Name(a, 'a', KIND_LINE);
        Name(p, 'P', KIND_OPEN_PATH);
        Name(b, 'b', KIND_LINE);
        Name(c, 'c', KIND_RECTANGLE);
        Name(s, 'S', KIND_RECORD_SYMBOL);
        Name(d, 'd', KIND_TEXT);
        Name(e, 'e', KIND_ELLIPSE);
        for (DrawingObject* o : {&a, &p, &s, &e}) {
            LinkObjectAtEnd(g.area.group.members, o);
        }
        // Members are linked in drawing order, which is the order the expected strings rely on.
        LinkObjectAtEnd(p.area.path.members, &b);
        LinkObjectAtEnd(p.area.path.members, &c);
        LinkObjectAtEnd(s.area.record.members, &d);
    }

    static void Name(DrawingObject& o, char name, BYTE kind) {
        o.kind = kind;
        o.reserved = WORD(name);
    }
    static char NameOf(const DrawingObject& o) { return char(o.reserved); }
};

TEST_F(ObjectWalkTest, GroupTreesAreWalkedDepthFirstWithoutEnteringSymbols) {
    std::string seen;
    ForEachInGroupTree(g, [&](const DrawingObject& o) { seen += NameOf(o); });
    // The letter d is missing: S is visited but its member is not.
    EXPECT_EQ(seen, "GaPbcSe");

    seen.clear();
    ForEachInList(g.area.group.members, [&](const DrawingObject& o) { seen += NameOf(o); });
    EXPECT_EQ(seen, "aPSe");
}

TEST_F(ObjectWalkTest, AnyAndAllStopAtTheFirstObjectThatDecides) {
    std::string seen;
    EXPECT_TRUE(AnyInGroupTree(g, [&](const DrawingObject& o) {
        seen += NameOf(o);
        return o.kind == KIND_RECTANGLE;
    }));
    // The walk ends at c, the first rectangle, so S and e are not visited.
    EXPECT_EQ(seen, "GaPbc");

    seen.clear();
    EXPECT_FALSE(AllInGroupTree(g, [&](const DrawingObject& o) {
        seen += NameOf(o);
        return o.kind != KIND_RECORD_SYMBOL;
    }));
    // S is the first object to fail the test, and its letter is recorded before the walk stops.
    EXPECT_EQ(seen, "GaPbcS");

    // The tree's one text is d, which lies inside the symbol and so is not found.
    EXPECT_FALSE(AnyInGroupTree(g, [](const DrawingObject& o) { return o.kind == KIND_TEXT; }));
    EXPECT_TRUE(AnyInList(g.area.group.members,
                          [](const DrawingObject& o) { return o.kind == KIND_ELLIPSE; }));
}

TEST_F(ObjectWalkTest, EnterIsAskedAfterTheVisitAndMayEnterSymbols) {
    // The visit decides which objects are entered: here only the symbol, marked as it is met.
    std::string seen;
    ForEachInTree(
        g, [](const DrawingObject& o) { return o.kind == KIND_GROUP || o.flags == 1; },
        [&](DrawingObject& o) {
            seen += NameOf(o);
            if (o.kind == KIND_RECORD_SYMBOL) {
                // The mark is set during the visit and works at once, which proves that the
                // question about entering comes afterwards. P has no mark and is no group, so b
                // and c stay out.
                o.flags = 1;
            }
        });
    EXPECT_EQ(seen, "GaPSde");
}

TEST_F(ObjectWalkTest, AListVisitMayMoveTheObjectItIsGiven) {
    ObjectList& list = g.area.group.members;
    ObjectList moved;
    std::string seen;
    ForEachInList(list, [&](DrawingObject& o) {
        seen += NameOf(o);
        // Unlinking and appending rewrite the object's links, so the walk has to know the next
        // object before the visit and cannot read it from the moved one.
        UnlinkObjectFromList(list, &o);
        LinkObjectAtEnd(moved, &o);
    });
    EXPECT_EQ(seen, "aPSe");
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(moved.count, 4);
    EXPECT_EQ(moved.first, &a);
    // The moved objects form a proper ring again, with e last.
    EXPECT_EQ(moved.first->previous, &e);
}

}  // namespace
