// Micrografx Draw files: written and read back object for object, files built byte by byte
// from the record layout, malformed and truncated files refused with the drawing unchanged, and
// memory failing anywhere in a read.
#include <gtest/gtest.h>
#include <win16/kernel_testing.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/memory.h"
#include "app/objects.h"
#include "app/shell.h"
#include "app/tests/shell_fixture.h"
#include "data/display.h"
#include "data/formularecord.h"
#include "data/tablebuild.h"
#include "data/tables.h"
#include "draw/fonts.h"
#include "draw/groups.h"
#include "draw/looks.h"
#include "draw/tools.h"
#include "draw/values.h"
#include "exchange/copies.h"
#include "exchange/drw.h"
#include "exchange/tests/objects.h"
#include "resources/korva_ids.h"

namespace {

using app_test::Live;
using app_test::LiveNow;
using namespace exchange_test;

// A file built byte by byte: heads, and bodies coded in the simplest way the coding allows:
// every byte as itself but 0xFF, which is the run FF 01 FF.
struct DrwBytes {
    std::vector<BYTE> data;
    // The header is the record of kind 255 with the version as its body, so each file starts with
    // 01 FF 02. Code that appends records to another file has to clear it first.
    DrwBytes() { Record(255, {2}); }
    DrwBytes& Record(BYTE kind, const std::vector<BYTE>& body) {
        // A length up to 254 takes one byte. A longer one is marked by FF and follows as two
        // bytes, low byte first, so 300 is FF 2C 01. The length counts the body before coding: a
        // body of one FF has length 1 although three bytes follow the kind.
        if (body.size() <= 254) {
            data.push_back(BYTE(body.size()));
        } else {
            data.insert(data.end(), {0xFF, BYTE(body.size() & 0xFF), BYTE(body.size() >> 8)});
        }
        data.push_back(kind);
        for (BYTE b : body) {
            if (b == 0xFF) {
                data.insert(data.end(), {0xFF, 1, 0xFF});
            } else {
                data.push_back(b);
            }
        }
        // The record itself is returned so that calls chain into one expression that lists a file
        // from top to bottom.
        return *this;
    }
    // The end record has an empty body, so it is just the two bytes 00 FE.
    DrwBytes& End() { return Record(254, {}); }
};

// A 78-byte object record of the kind at the rectangle, origin its top-left.
std::vector<BYTE> ObjectBody(BYTE kind, RECT r) {
    std::vector<BYTE> b(78, 0);
    // Coordinates are 16-bit with the low byte first, and a negative one is stored in two's
    // complement. The fields not set here stay zero until a test patches them by offset.
    const auto put = [&b](std::size_t at, int v) {
        b[at] = BYTE(v & 0xFF);
        b[at + 1] = BYTE((v >> 8) & 0xFF);
    };
    b[0] = kind;
    // The top-left corner is stored twice, once as the origin and once as the start of the
    // rectangle.
    put(2, r.left);
    put(4, r.top);
    put(6, r.left);
    put(8, r.top);
    put(10, r.right);
    put(12, r.bottom);
    return b;
}
// The body is taken by value, so one base record can serve several cases without being changed,
// and calls can be nested to patch more than one field. The offset must leave room for two bytes.
std::vector<BYTE> With(std::vector<BYTE> b, std::size_t at, int v) {
    b[at] = BYTE(v & 0xFF);
    b[at + 1] = BYTE((v >> 8) & 0xFF);
    return b;
}

class DrwTest : public exchange_test::DrawingTest {
  protected:
    // The bytes are written through the host path, but the result is the path on drive D, which is
    // the form the program's reader takes.
    std::string Write(const std::vector<BYTE>& bytes, const char* name = "in.drw") {
        std::ofstream(PathOf(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return std::string("D:\\") + name;
    }
    // A file that cannot be opened gives an empty vector, which no comparison with expected
    // contents would accept.
    std::vector<BYTE> Read(const char* name) {
        std::ifstream in(PathOf(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The symbol written alone and read back: one group, whose members are returned.
    std::vector<DrawingObject*> WrittenSymbolMembers(DrawingObject* symbol, MgxDrawing& back) {
        // The members returned belong to the drawing passed in, so the caller has to keep it alive
        // for as long as it looks at them.
        std::vector<BYTE> bytes;
        ObjectList one;
        LinkObjectAtEnd(one, symbol);  // the drawing's object, listed alone for the copy
        // The tests run in this order so that the first object is looked at only after the parse
        // succeeded and gave exactly one. A failure is recorded and an empty list returned, so
        // callers check the size before they index.
        if (!BuildMicrografxDrawing(one, 2, bytes) ||
            ParseMicrografxDrawing(bytes, back) != MGX_STATUS_OK || back.objects.count != 1 ||
            back.objects.first->kind != KIND_GROUP) {
            ADD_FAILURE() << "the symbol did not come back as one group";
            return {};
        }
        return Objects(back.objects.first->area.group.members);
    }
};

TEST_F(DrwTest, EveryKindComesBackObjectForObject) {
    ObjectList list;
    DrawingObject* rect = Shape(list, KIND_RECTANGLE, {10, 20, 110, 80});
    rect->area.box.fillStyle = 64;
    rect->area.box.fillColor = RGB(200, 0, 0);
    rect->flags = OBJECT_OPAQUE | 2;
    rect->idText = Text("R-1");
    Shape(list, KIND_ELLIPSE, {0, 0, 30, 40})->angle = 90;
    DrawingObject* round = Shape(list, KIND_ROUND_RECTANGLE, {5, 5, 60, 60});
    // Unequal corners do not survive the trip: 10 by 20 is written, and 20 by 20 is expected back.
    round->area.box.cornerWidth = 10;
    round->area.box.cornerHeight = 20;
    DrawingObject* poly = Shape(list, KIND_POLYGON, {10, 10, 30, 40});
    // Points are offsets from the top-left corner of the rectangle: the far corner 20, 30 of this
    // one lies at 30, 40 in the drawing. The count is kept apart from the block and has to match
    // it.
    poly->area.points.points = Points({{0, 0}, {20, 0}, {10, 30}});
    poly->area.points.pointCount = 3;
    DrawingObject* line = Shape(list, KIND_LINE, {100, 100, 150, 120});
    line->area.line = {{50, 20}, {0, 0}};
    DrawingObject* text = Shape(list, KIND_TEXT, {200, 200, 260, 216});
    // At 300 characters the text is over the 254 bytes a short head can state, so it also takes
    // the long form of the record head through both directions.
    const std::string longText(300, 'x');
    text->area.text.text = Text(longText);
    text->area.text.length = WORD(longText.size());
    text->area.text.charHeight = 16;
    text->area.text.charWidth = 7;
    Shape(list, KIND_ARC, {0, 0, 10, 10});  // arcs are read but not kept
    DrawingObject* bezier = Shape(list, KIND_BEZIER, {300, 300, 340, 330});
    bezier->area.points.points = Points({{0, 0}, {10, 30}, {30, 30}, {40, 0}});
    bezier->area.points.pointCount = 4;
    DrawingObject* closed = Shape(list, KIND_CLOSED_BEZIER, {400, 300, 440, 330});
    closed->area.points.points = Points({{0, 0}, {10, 30}, {30, 30}, {40, 0}});
    closed->area.points.pointCount = 4;
    DrawingObject* group = Shape(list, KIND_GROUP, {50, 50, 150, 150});
    group->idText = Text("G");
    // Members are placed relative to the top-left corner of their group, so the nested group at
    // 50, 50 stands at 100, 100 in the drawing.
    ObjectList& members = group->area.group.members;
    Shape(members, KIND_RECTANGLE, {0, 0, 40, 40})->idText = Text("inner");
    DrawingObject* nested = Shape(members, KIND_GROUP, {50, 50, 100, 100});
    Shape(nested->area.group.members, KIND_ELLIPSE, {0, 0, 50, 50});
    Shape(list, KIND_RECTANGLE, {1, 2, 3, 4});  // after the group, at the top level

    for (BYTE version : {BYTE(2), BYTE(1)}) {
        SCOPED_TRACE(version);
        std::vector<BYTE> bytes;
        ASSERT_TRUE(BuildMicrografxDrawing(list, version, bytes));
        MgxDrawing back;
        ASSERT_EQ(ParseMicrografxDrawing(bytes, back), MGX_STATUS_OK);
        const auto o = Objects(back.objects);
        // Eleven objects went in and the arc is dropped, so objects after the text are found one
        // place earlier: the open Bezier is number 6, not 7.
        ASSERT_EQ(o.size(), 10u);
        EXPECT_EQ(o[0]->kind, KIND_RECTANGLE);
        EXPECT_EQ(o[0]->rect, (RECT{10, 20, 110, 80}));
        EXPECT_EQ(o[0]->area.box.fillStyle, 64);
        EXPECT_EQ(o[0]->area.box.fillColor, RGB(200, 0, 0));
        EXPECT_EQ(o[0]->flags, OBJECT_OPAQUE | 2);
        EXPECT_EQ(o[0]->penColor, RGB(10, 20, 30));
        EXPECT_EQ(TextOf(o[0]->idText), "R-1");
        EXPECT_EQ(o[1]->angle, 90);
        EXPECT_EQ(o[2]->area.box.cornerWidth, 20);
        EXPECT_EQ(o[2]->area.box.cornerHeight, 20);
        EXPECT_EQ(PointsOf(*o[3]), (std::vector<POINT>{{0, 0}, {20, 0}, {10, 30}}));
        EXPECT_EQ(o[4]->kind, KIND_LINE);
        EXPECT_EQ(o[4]->rect, (RECT{100, 100, 150, 120}));
        EXPECT_EQ(o[5]->kind, KIND_TEXT);
        EXPECT_EQ(TextOf(o[5]->area.text.text), longText);
        EXPECT_EQ(o[5]->area.text.charHeight, 16);
        // The open Bezier always becomes a polyline; the closed one a polygon for version 1.
        EXPECT_EQ(o[6]->kind, KIND_POLYLINE);
        EXPECT_EQ(o[6]->rect, (RECT{300, 300, 340, 330}));
        EXPECT_EQ(PointsOf(*o[6]).size(), 4u);
        EXPECT_EQ(o[7]->kind, version == 1 ? KIND_POLYGON : KIND_CLOSED_BEZIER);
        EXPECT_EQ(o[8]->kind, KIND_GROUP);
        EXPECT_EQ(TextOf(o[8]->idText), "G");
        const auto m = Objects(o[8]->area.group.members);
        ASSERT_EQ(m.size(), 2u);
        // The reader has to set the link from a member back to its group, since the file only
        // gives the order and the counts.
        EXPECT_EQ(m[0]->parent, o[8]);
        EXPECT_EQ(TextOf(m[0]->idText), "inner");
        ASSERT_EQ(m[1]->kind, KIND_GROUP);
        // The nested group takes just its own member. Had its count not ended there, the rectangle
        // after the outer group would have landed inside it.
        EXPECT_EQ(m[1]->area.group.members.count, 1);
        EXPECT_EQ(o[9]->rect, (RECT{1, 2, 3, 4}));
    }
    FreeObjectList(list);
}

TEST_F(DrwTest, TheWriterLaysOutHeadsAndRecordsAsTheFormatHasThem) {
    ObjectList list;
    std::vector<BYTE> bytes;
    // An empty list still gives a complete file, which leaves only the fixed records to compare.
    ASSERT_TRUE(BuildMicrografxDrawing(list, 2, bytes));
    // Header, record 3, page colour, view, then (no fonts used) the end record.
    const std::vector<BYTE> start{1, 255, 2, 4, 3, 0, 0, 1, 0, 4, 1};
    // The expected bytes are the header 01 FF 02, record 3 with the body 00 00 01 00, and the head
    // 04 01 of the page colour, whose body is not compared. The size is checked first, so that
    // neither the comparison nor the look at the last two bytes can leave the buffer.
    ASSERT_GE(bytes.size(), start.size() + 2);
    EXPECT_TRUE(std::equal(start.begin(), start.end(), bytes.begin()));
    EXPECT_EQ(bytes[bytes.size() - 2], 0x00);
    EXPECT_EQ(bytes.back(), 0xFE);

    std::vector<BYTE> out;
    const std::vector<BYTE> runs{0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0xFF, 0x42, 0x42};
    WriteMgxRecord(out, runs, 9);
    // The head states the ten bytes of the uncoded body, though only eight follow. Seven 41s
    // become the run FF 07 41. A single FF must also be a run, because a plain FF would be read as
    // the start of one. The two 42s stay plain, since a run would take three bytes.
    EXPECT_EQ(out, (std::vector<BYTE>{10, 9, 0xFF, 7, 0x41, 0xFF, 1, 0xFF, 0x42, 0x42}));
    out.clear();
    WriteMgxRecord(out, std::vector<BYTE>(254, 1), 120);  // kinds 96 to 160 stay uncoded
    // These 254 equal bytes would shrink to one run if they were coded. The size 256 is the two
    // head bytes and the body unchanged.
    EXPECT_EQ(out.size(), 256u);
    out.clear();
    WriteMgxRecord(out, std::vector<BYTE>(300, 'x'), 8);
    // A run's count is one byte, so 300 equal bytes are split into runs of 255 and 45. The head
    // holds 300 as 2C 01.
    EXPECT_EQ(out, (std::vector<BYTE>{0xFF, 0x2C, 0x01, 8, 0xFF, 255, 'x', 0xFF, 45, 'x'}));
}

TEST_F(DrwTest, FilesBuiltFromTheRecordLayoutReadAsTheyShould) {
    // The two lists run in parallel over the top-level objects. A member count is looked at only
    // where the object is a group and is 0 elsewhere.
    struct Case {
        const char* name;
        DrwBytes file;
        std::vector<BYTE> kinds;  // top level
        std::vector<WORD> members;
    };
    const auto rect = [](std::int16_t x) {
        return ObjectBody(KIND_RECTANGLE, {x, 0, std::int16_t(x + 10), 10});
    };
    // A group has no closing record: its count alone says how many of the following objects are
    // its members. With a count of 2, the first two rectangles go into the group and the third
    // returns to the top level. Records that make no object must not disturb the ones that do.
    const std::vector<Case> cases{
        {"header and end only", DrwBytes().End(), {}, {}},
        {"a group of two, then a third rectangle",
         DrwBytes()
             .Record(7, With(ObjectBody(KIND_GROUP, {0, 0, 50, 10}), MGX_GROUP_COUNT, 2))
             .Record(7, rect(0))
             .Record(7, rect(20))
             .Record(7, rect(40))
             .End(),
         {KIND_GROUP, KIND_RECTANGLE},
         {2, 0}},
        {"arcs, bitmaps and link records are read over",
         DrwBytes()
             .Record(7, ObjectBody(KIND_ARC, {0, 0, 5, 5}))
             .Record(4, {'a'})
             .Record(7, ObjectBody(KIND_BITMAP, {0, 0, 5, 5}))
             .Record(7, rect(0))
             .End(),
         {KIND_RECTANGLE},
         {0}},
        {"Beziers of the file",
         DrwBytes()
             .Record(7, ObjectBody(MGX_KIND_BEZIER, {0, 0, 5, 5}))
             .Record(7, ObjectBody(MGX_KIND_CLOSED_BEZIER, {0, 0, 5, 5}))
             .End(),
         {KIND_BEZIER, KIND_CLOSED_BEZIER},
         {0, 0}},
        {"skipped and unknown records",
         DrwBytes()
             .Record(3, {0, 0, 1, 0})
             .Record(77, {1, 2, 3})
             .Record(7, rect(0))
             .Record(20, {9})
             .End(),
         {KIND_RECTANGLE},
         {0}},
        {"a record body longer than the record keeps the record",
         DrwBytes()
             .Record(7,
                     [&] {
                         auto b = rect(0);
                         // The record grows from 78 to 200 bytes. The 122 added bytes are not
                         // zero, so they would show if they were taken for more data.
                         b.resize(200, 7);
                         return b;
                     }())
             .End(),
         {KIND_RECTANGLE},
         {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MgxDrawing d;
        ASSERT_EQ(ParseMicrografxDrawing(c.file.data, d), MGX_STATUS_OK);
        const auto o = Objects(d.objects);
        ASSERT_EQ(o.size(), c.kinds.size());
        for (std::size_t i = 0; i < o.size(); ++i) {
            EXPECT_EQ(o[i]->kind, c.kinds[i]);
            if (o[i]->kind == KIND_GROUP) {
                EXPECT_EQ(o[i]->area.group.members.count, c.members[i]);
            }
        }
    }

    // Id texts go to the object before them: a rectangle, or a group.
    MgxDrawing ids;
    // The text g comes after the group's record but before its first member, so it names the group
    // even though the group is still being filled. The text m then names the member.
    ASSERT_EQ(ParseMicrografxDrawing(
                  DrwBytes()
                      .Record(7, rect(0))
                      .Record(4, {'r', '1'})
                      .Record(7, With(ObjectBody(KIND_GROUP, {0, 0, 50, 10}), MGX_GROUP_COUNT, 1))
                      .Record(4, {'g'})
                      .Record(7, rect(0))
                      .Record(4, {'m'})
                      .End()
                      .data,
                  ids),
              MGX_STATUS_OK);
    const auto o = Objects(ids.objects);
    ASSERT_EQ(o.size(), 2u);
    EXPECT_EQ(TextOf(o[0]->idText), "r1");
    EXPECT_EQ(TextOf(o[1]->idText), "g");
    EXPECT_EQ(TextOf(o[1]->area.group.members.first->idText), "m");

    // A numeric id is kept as the text of its number.
    MgxDrawing numeric;
    // Here the id is a number inside the object record itself, and the flag tells the reader to
    // use it. No text record follows, so the 7 can only come from that field.
    auto body = With(rect(0), MGX_ID, 7);
    body[MGX_FLAGS] = MGX_NUMERIC_ID;
    ASSERT_EQ(ParseMicrografxDrawing(DrwBytes().Record(7, body).End().data, numeric),
              MGX_STATUS_OK);
    EXPECT_EQ(TextOf(numeric.objects.first->idText), "7");
}

TEST_F(DrwTest, RotationsSnapToQuarterTurnsModuloAFullTurn) {
    // Angles are in tenths of a degree and wrap at 3600, so 4500 counts as 900 and -900 as 2700.
    // The steps are not evenly spaced: 2300 still gives 180 and 2301 gives 270, while 3150 already
    // gives 0. The pairs sit on both sides of each step to hold these limits.
    const std::vector<std::pair<int, int>> cases{{450, 0},    {451, 90},   {1350, 90},  {1351, 180},
                                                 {2300, 180}, {2301, 270}, {3149, 270}, {3150, 0},
                                                 {-10, 0},    {-900, 270}, {4500, 90},  {7200, 0}};
    for (const auto& [tenths, degrees] : cases) {
        EXPECT_EQ(SnapRecordRotation(tenths), degrees) << tenths;
        MgxDrawing d;
        // The same angles go through a whole file to show that the reader applies the snapping and
        // takes the field as signed. Read as unsigned, -10 would be 65526, which wraps to 726 and
        // would snap to 90 instead of 0.
        ASSERT_EQ(
            ParseMicrografxDrawing(DrwBytes()
                                       .Record(7, With(ObjectBody(KIND_RECTANGLE, {0, 0, 40, 20}),
                                                       MGX_ROTATION, tenths))
                                       .End()
                                       .data,
                                   d),
            MGX_STATUS_OK);
        EXPECT_EQ(d.objects.first->angle, degrees) << tenths;
    }
}

TEST_F(DrwTest, MalformedFilesAreRefusedWithTheDrawingUnchanged) {
    const auto rect = ObjectBody(KIND_RECTANGLE, {0, 0, 10, 10});
    // Two points need eight bytes, four for each. The cases give this record four and then twelve,
    // so too little and too much are both refused.
    const auto poly = With(ObjectBody(KIND_POLYGON, {0, 0, 10, 10}), MGX_POINT_COUNT, 2);
    const auto text = With(ObjectBody(KIND_TEXT, {0, 0, 10, 10}), MGX_TEXT_LENGTH, 5);
    std::vector<BYTE> deep = DrwBytes().data;
    // Every level claims one member, so each group opens inside the one before it. The loop adds
    // two levels more than the limit.
    for (int i = 0; i <= MGX_MAX_DEPTH + 1; ++i) {
        DrwBytes level;
        // Only the file as a whole starts with a header, so the one the constructor puts into each
        // level is removed.
        level.data.clear();
        level.Record(7, With(ObjectBody(KIND_GROUP, {0, 0, 10, 10}), MGX_GROUP_COUNT, 1));
        deep.insert(deep.end(), level.data.begin(), level.data.end());
    }
    struct Case {
        const char* name;
        std::vector<BYTE> file;
        int status;
    };
    // The first two differ from a good header in one byte each, the kind and the version. In the
    // run case the file ends after the count 20, before the byte to repeat. In the long head the
    // second length byte and the kind are absent.
    const std::vector<Case> cases{
        {"not a drawing", {1, 254, 2, 0, 254}, MGX_STATUS_NOT_DRAWING},
        {"header of another version", {1, 255, 3, 0, 254}, MGX_STATUS_NOT_DRAWING},
        {"empty", {}, MGX_STATUS_NOT_DRAWING},
        {"no end record", DrwBytes().Record(7, rect).data, MGX_STATUS_MALFORMED},
        {"points fewer than the count",
         DrwBytes().Record(7, poly).Record(6, {1, 0, 1, 0}).End().data, MGX_STATUS_MALFORMED},
        {"points more than the count",
         DrwBytes().Record(7, poly).Record(6, std::vector<BYTE>(12, 1)).End().data,
         MGX_STATUS_MALFORMED},
        {"text shorter than its length",
         DrwBytes().Record(7, text).Record(8, {'a', 'b'}).End().data, MGX_STATUS_MALFORMED},
        {"groups nested too deep", deep, MGX_STATUS_MALFORMED},
        {"a run past the end", {1, 255, 2, 78, 7, 0xFF, 20}, MGX_STATUS_MALFORMED},
        {"a long head cut short", {1, 255, 2, 0xFF, 0x10}, MGX_STATUS_MALFORMED},
    };
    // One ellipse stands in the drawing beforehand, so a refused read that added or removed
    // something would change the count from 1.
    ObjectListAppend(Wnd->objects, NewDrawingObject())->kind = KIND_ELLIPSE;
    const COLORREF page = Wnd->pageColor;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MgxDrawing d;
        EXPECT_EQ(ParseMicrografxDrawing(c.file, d), c.status);
        // A refused parse must also leave its own result empty, even when objects were read before
        // the bad record.
        EXPECT_EQ(d.objects.count, 0);
        messages.Clear();
        messages.Answer();
        // Reading into the existing list is asked for, so an object kept from a bad file would
        // raise the count to 2. The reader passes on the parser's status and shows message 5 for
        // every one of these files.
        EXPECT_EQ(ReadMicrografxDrawing(frame, Write(c.file).c_str(), Wnd->objects, true),
                  c.status);
        EXPECT_EQ(messages.Numbers(), std::vector<int>{5});
        EXPECT_EQ(Wnd->objects.count, 1);
        EXPECT_EQ(Wnd->pageColor, page);
    }

    // Cut at every byte: refused, the drawing as it was.
    ObjectList list;
    Shape(list, KIND_RECTANGLE, {0, 0, 5, 5})->idText = Text("id");
    DrawingObject* p = Shape(list, KIND_POLYLINE, {0, 0, 5, 5});
    p->area.points.points = Points({{0, 0}, {5, 5}});
    p->area.points.pointCount = 2;
    std::vector<BYTE> whole;
    ASSERT_TRUE(BuildMicrografxDrawing(list, 2, whole));
    FreeObjectList(list);
    // The longest cut still lacks the last byte of the end record, so no beginning of the file can
    // pass for a whole one. Cuts that fall exactly between two records are refused for the same
    // reason.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        MgxDrawing d;
        EXPECT_NE(ParseMicrografxDrawing({whole.data(), n}, d), MGX_STATUS_OK) << n;
    }
    messages.Clear();
    messages.Answer();
    // A file that is not there has its own status and its own message, 20, apart from the 5 of a
    // file that cannot be understood.
    EXPECT_EQ(ReadMicrografxDrawing(frame, "D:\\MISSING.DRW", Wnd->objects, true),
              MGX_STATUS_NO_FILE);
    EXPECT_EQ(messages.Numbers(), std::vector<int>{20});
    EXPECT_EQ(Wnd->objects.count, 1);
}

TEST_F(DrwTest, MemoryRunningOutAnywhereInAReadIsRefusedAndLeavesNothing) {
    ObjectList list;
    // The file holds a group with an id, a text inside the group and a polygon with points, so a
    // failure can strike while any of these is being built and others are already finished.
    DrawingObject* group = Shape(list, KIND_GROUP, {0, 0, 50, 50});
    group->idText = Text("g");
    DrawingObject* t = Shape(group->area.group.members, KIND_TEXT, {0, 0, 20, 10});
    t->area.text.text = Text("hello");
    t->area.text.length = 5;
    DrawingObject* p = Shape(list, KIND_POLYGON, {0, 0, 5, 5});
    p->area.points.points = Points({{0, 0}, {5, 5}, {0, 5}});
    p->area.points.pointCount = 3;
    std::vector<BYTE> bytes;
    ASSERT_TRUE(BuildMicrografxDrawing(list, 2, bytes));
    FreeObjectList(list);
    // The file is built and written before the sweep starts, so that only allocations of the read
    // itself are made to fail.
    const std::string file = Write(bytes);

    using win16::testing::AllocationFailure;
    for (const AllocationFailure mode : {AllocationFailure::Once, AllocationFailure::FromThenOn}) {
        ObjectList target;
        Shape(target, KIND_ELLIPSE, {0, 0, 9, 9});
        // This comes before the live memory is counted and again after each run, so every run
        // starts from the same state and can be compared with one count.
        app_test::HoldReserve();
        const Live before = LiveNow();
        int refusals = 0;
        const int runs = win16::testing::SweepAllocationFailures(
            mode,
            [&] {
                messages.Clear();
                // Answers are set up again for each run, because a read that fails may show a
                // message and would otherwise wait for the user.
                messages.Answer(4);
                return ReadMicrografxDrawing(frame, file.c_str(), target, true);
            },
            [&](int status, bool refused) {
                if (status != MGX_STATUS_OK) {
                    ++refusals;
                    // A read may fail only when an allocation was really refused. The list then
                    // holds just its ellipse, live memory is back at the count taken before, and
                    // the messages speak of memory, not of a bad file.
                    EXPECT_TRUE(refused);
                    EXPECT_EQ(target.count, 1);
                    EXPECT_EQ(LiveNow(), before);
                    for (int number : messages.Numbers()) {
                        EXPECT_TRUE(number == MSG_NO_MEMORY || number == MSG_MEMORY_LOW) << number;
                    }
                } else {
                    // A run that succeeds must be complete: the ellipse, the group and the
                    // polygon. Nothing is asked about refusals here, so a read that got over one
                    // is accepted too.
                    ASSERT_EQ(target.count, 3);
                    EXPECT_EQ(TextOf(target.first->next->area.group.members.first->area.text.text),
                              "hello");
                    for (int i = 0; i < 2; ++i) {
                        // The first object's previous link leads to the last one. Taking off the
                        // two objects just read, from the end, leaves the ellipse alone for the
                        // next run.
                        DrawingObject* last = target.first->previous;
                        UnlinkObjectFromList(target, last);
                        FreeDrawingObject(last);
                    }
                }
                app_test::HoldReserve();
            });
        // These two keep the sweep from passing without testing anything: it has to reach several
        // allocations, and at least one refusal has to make the read fail.
        EXPECT_GT(runs, 5);
        EXPECT_GT(refusals, 0);
        FreeObjectList(target);
    }
}

TEST_F(DrwTest, ExportAsksForTheVersionFirstAndACancelKeepsTheOldFile) {
    std::ofstream(PathOf("old.drw")) << "old contents";
    // This is a reference to the window's own list, so the import further down replaces these
    // objects as well, and the curve must not be used after it.
    ObjectList& list = Wnd->objects;
    DrawingObject* b = Shape(list, KIND_CLOSED_BEZIER, {0, 0, 40, 30});
    b->area.points.points = Points({{0, 0}, {10, 30}, {30, 30}, {40, 0}});
    b->area.points.pointCount = 4;

    win16::testing::OnNextDialog(
        [](HWND dialog) { win16::testing::ClickControl(dialog, IDCANCEL); });
    // The old contents are still there after the cancel, so the question has to be answered before
    // the file is touched. The result 1 means nothing was written.
    EXPECT_EQ(ExportMgxDraw(frame, "D:\\OLD.DRW", list), 1);
    EXPECT_EQ(Read("old.drw"),
              (std::vector<BYTE>{'o', 'l', 'd', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't', 's'}));
    EXPECT_EQ(MgxExportVersion, 2);

    win16::testing::OnNextDialog([](HWND dialog) {
        win16::testing::ClickControl(dialog, IDC_MGX_VERSION_1);
        win16::testing::ClickControl(dialog, IDOK);
    });
    EXPECT_EQ(ExportMgxDraw(frame, "D:\\OLD.DRW", list), 0);
    MgxDrawing back;
    ASSERT_EQ(ParseMicrografxDrawing(Read("old.drw"), back), MGX_STATUS_OK);
    // The closed curve comes back as a polygon, which proves that version 1 was really used for
    // the file.
    EXPECT_EQ(back.objects.first->kind, KIND_POLYGON);
    // The choice holds for one export only: version 1 was written, yet the setting still says 2.
    EXPECT_EQ(MgxExportVersion, 2);

    // Read back through File > Import's reader, replacing the drawing.
    ASSERT_EQ(ReadMicrografxDrawing(frame, "D:\\OLD.DRW", Wnd->objects, false), MGX_STATUS_OK);
    // The last argument was false, so the file's one object takes the place of the old one. Had it
    // been added, there would be two.
    EXPECT_EQ(Wnd->objects.count, 1);
    EXPECT_EQ(Wnd->objects.first->kind, KIND_POLYGON);
    // Nothing is left beside the file.
    int files = 0;
    // Each entry that is not an .ini file adds 1, so a temporary file left over from either export
    // would make the count 2.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        files += entry.path().extension() != ".ini";
    }
    EXPECT_EQ(files, 1);

    // A file that cannot be written: message 5.
    messages.Answer();
    // A failed write gives the same result 1 as a cancel, and only the message tells the two
    // apart.
    EXPECT_EQ(ExportMgxDraw(frame, "D:\\NO\\SUCH\\DIR.DRW", list), 1);
    EXPECT_EQ(messages.Numbers(), std::vector<int>{5});
}

}  // namespace

namespace {

// The host file of the test's directory whose name matches, regardless of case.
std::filesystem::path FindFile(const std::filesystem::path& dir, std::string name) {
    // The comparison takes both ends of both names, so a name that is only the beginning of
    // another does not match. If nothing matches, the path is empty, which the callers check
    // before they open it.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string found = entry.path().filename().string();
        if (std::equal(found.begin(), found.end(), name.begin(), name.end(),
                       [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
            return entry.path();
        }
    }
    return {};
}

TEST_F(DrwTest, FileExportWritesDrawAndMetafileFilesThatReadBack) {
    Shape(Wnd->objects, KIND_RECTANGLE, {10, 10, 90, 60})->area.box.fillStyle = 64;
    Shape(Wnd->objects, KIND_ELLIPSE, {100, 20, 160, 80});
    const auto exportAs = [&](int format, const char* name) {
        RunCommandDialog(IDM_EXPORT, [format, name](HWND dialog) {
            win16::testing::ClickControl(dialog, format);
            // The name goes in after the format is chosen, so it is what the box holds when OK is
            // pressed.
            SetDlgItemText(dialog, IDC_NAME_EDIT, name);
            win16::testing::ClickControl(dialog, IDOK);
        });
    };
    exportAs(IDC_FORMAT_DRW, "D:\\PIC.DRW");
    const std::filesystem::path drw = FindFile(dir, "pic.drw");
    ASSERT_FALSE(drw.empty());
    // The file is opened by the path that was found, since the export may have written the name in
    // another case than the one typed.
    std::ifstream in(drw, std::ios::binary);
    const std::vector<BYTE> bytes{std::istreambuf_iterator<char>(in), {}};
    MgxDrawing back;
    ASSERT_EQ(ParseMicrografxDrawing(bytes, back), MGX_STATUS_OK);
    const auto o = Objects(back.objects);
    ASSERT_EQ(o.size(), 2u);
    EXPECT_EQ(o[0]->kind, KIND_RECTANGLE);
    EXPECT_EQ(o[1]->rect, (RECT{100, 20, 160, 80}));

    exportAs(IDC_FORMAT_WMF, "D:\\PIC.WMF");
    const std::filesystem::path wmf = FindFile(dir, "pic.wmf");
    ASSERT_FALSE(wmf.empty());
    EXPECT_TRUE(GetMetaFile("D:\\PIC.WMF"));
    // Neither export may have shown a message, even if its file turned out readable.
    EXPECT_TRUE(messages.Shown().empty());
}

}  // namespace

namespace {

TEST_F(DrwTest, ATableSymbolShowingTwoValuesIsWrittenAsAGroupOfThree) {
    KceTable* table = NewTable(CurrentDocument, "Parts");
    ASSERT_TRUE(AddAttribute(frame, table, "Code", 'C', ' ', "", 6, 0));
    ASSERT_TRUE(AddAttribute(frame, table, "Size", 'C', ' ', "", 4, 0));
    // The second slot starts at 6 because Code takes the first six characters, and Size takes the
    // four after them. The slot letters place the values: the T slot ends up above the graphic.
    SetDisplaySlot(table->displayRecord, ' ', 'T', 0, 6);
    SetDisplaySlot(table->displayRecord, ' ', 'C', 6, 4);
    ObjectList members;
    LinkObjectAtEnd(members, NewRectObject(KIND_RECTANGLE, {0, 0, 200, 100}, 0, 0));
    DrawingObject* symbol = MakeGroupObject(KIND_RECORD_SYMBOL, members);
    ASSERT_TRUE(PlaceTableSymbol(table, {300, 300, 500, 400}, symbol));
    // The record is reached through the symbol, so values are set only after it is placed. The
    // layout comes last because it works from the values.
    symbol->area.record.record->SetValueText("Code", "AB-12");
    symbol->area.record.record->SetValueText("Size", "XL");
    RelayoutRecordValues(*symbol);

    MgxDrawing back;
    const auto m = WrittenSymbolMembers(symbol, back);
    const DrawingObject* group = back.objects.first;
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0]->kind, KIND_GROUP);
    EXPECT_EQ(m[0]->area.group.members.first->kind, KIND_RECTANGLE);
    EXPECT_EQ(m[1]->kind, KIND_TEXT);
    EXPECT_EQ(TextOf(m[1]->area.text.text), "AB-12");
    EXPECT_EQ(TextOf(m[2]->area.text.text), "XL");
    // The group covers the values: the top line lies above the graphic.
    EXPECT_LT(group->rect.top, 300);
    // The graphic's position is relative to the new group. If the group's top moved up to 280, for
    // instance, the graphic would have to lie at 20 inside it, so that it stays at 300 in the
    // drawing.
    EXPECT_EQ(group->rect.top + m[0]->rect.top, 300);
    // The value's bottom may touch the top of the graphic but not reach below it.
    EXPECT_LT(m[1]->rect.bottom, m[0]->rect.top + 1);
}

// A formula symbol showing its name, formula and value is written as its graphic and three texts.
TEST_F(DrwTest, AFormulaSymbolIsWrittenWithItsShownLinesAsTexts) {
    ObjectList members;
    LinkObjectAtEnd(members, NewRectObject(KIND_RECTANGLE, {300, 300, 500, 400}, 0, 0));
    DrawingObject* symbol = MakeGroupObject(KIND_FORMULA_SYMBOL, members);
    // The formula block has to be in place before the defaults and the name are set, since both
    // calls are given only the symbol and work on its record.
    symbol->area.formula.formula = MemAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, FORMULA_RECORD_SIZE);
    InitFormulaDisplayDefaults(symbol);
    SetFormulaName(symbol, "Total");
    {
        // The lock lives only in this block, so it is released before the layout needs the record.
        FormulaLock record(symbol);
        ASSERT_TRUE(record);
        ASSERT_TRUE(ReplaceTextBlock(record->formulaText, "A+B"));
        // With a precision of 2 the value 12.5 is written as 12.50. Its slot is not set here, so
        // it appears where the defaults put it.
        record->lastValue = 12.5;
        record->precision = 2;
        record->slotPosition[0] = 0;  // the name on top
        record->slotPosition[1] = 1;  // the formula below
    }
    RelayoutFormulaText(*symbol);

    MgxDrawing back;
    const auto m = WrittenSymbolMembers(symbol, back);
    const DrawingObject* group = back.objects.first;
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0]->kind, KIND_GROUP);
    std::vector<std::string> texts;
    // Counting starts at 1 because member 0 is the graphic. The texts must follow in the order
    // name, formula, value.
    for (std::size_t i = 1; i < m.size(); ++i) {
        ASSERT_EQ(m[i]->kind, KIND_TEXT);
        texts.push_back(TextOf(m[i]->area.text.text));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Total", "A+B", "12.50"}));
    // The name above the graphic widens the group upwards.
    EXPECT_LT(group->rect.top, 300);
}

// A Based On look applied to a table or formula symbol is written into the copy's graphic for
// good; the drawing's own members keep their colours.
TEST_F(DrwTest, AnAppliedLookIsMadePermanentInTheCopy) {
    for (const BYTE kind : {KIND_RECORD_SYMBOL, KIND_FORMULA_SYMBOL}) {
        SCOPED_TRACE(int(kind));
        ObjectList members;
        DrawingObject* shape = NewRectObject(KIND_RECTANGLE, {300, 300, 500, 400}, 0, 0);
        // Black is set explicitly so that the red of the look can be told apart in the copy, and
        // so that a change to the original would be noticed.
        shape->penColor = RGB(0, 0, 0);
        LinkObjectAtEnd(members, shape);
        DrawingObject* symbol = MakeGroupObject(kind, members);
        ConditionLook look;
        look.parts = LOOK_PART_COLORS;
        look.lineColor = RGB(255, 0, 0);
        look.fillColor = RGB(0, 0, 255);
        // Each kind keeps its look in its own part of the area, so the field is picked by kind and
        // one body of test code serves both.
        HGLOBAL& field =
            kind == KIND_RECORD_SYMBOL ? symbol->area.record.look : symbol->area.formula.look;
        field = NewLookBlock(look);
        ASSERT_TRUE(field);

        MgxDrawing back;
        const auto m = WrittenSymbolMembers(symbol, back);
        ASSERT_FALSE(m.empty());
        ASSERT_EQ(m[0]->kind, KIND_GROUP);
        // The coloured shape is one level further down: the symbol becomes a group, its first
        // member is the graphic's group, and the rectangle is inside that.
        const DrawingObject* copied = m[0]->area.group.members.first;
        ASSERT_TRUE(copied);
        EXPECT_EQ(copied->penColor, RGB(255, 0, 0));
        EXPECT_EQ(copied->area.filled.fillColor, RGB(0, 0, 255));
        // The look is applied to the copied members only. If the writer coloured the originals,
        // exporting would change the drawing for good.
        EXPECT_EQ(shape->penColor, RGB(0, 0, 0));
        EXPECT_NE(shape->area.filled.fillColor, RGB(0, 0, 255));
    }
}

}  // namespace
