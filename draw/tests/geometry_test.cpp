/*
 * Checks the arithmetic under the drawing code: curves turned into points, rectangles and object
 * bounds, rotation and stretching, and the table that maps font indexes to faces. Most expected
 * values are small enough to work out by hand and include the truncation of whole-number division.
 * Stored points are relative to an object's origin, and the builders return absolute ones. Empty,
 * short and oversized input is tested along with the ordinary cases, since callers depend on a
 * plain refusal there.
 */
#include <gtest/gtest.h>

#include "draw/curves.h"
#include "draw/fonts.h"
#include "draw/geometry.h"
#include "draw/tests/shapes.h"
#include "draw/transform.h"

#include <array>

// A segment yields as many points as there are steps, both ends included, so with 11 steps index 5
// is the middle and index 10 the end point.
TEST(Curves, SplineThroughTwoPoints) {
    const POINT p[2] = {{0, 0}, {100, 0}};
    std::array<POINT, 11> out{};
    EXPECT_EQ(SplinePoints(p, out, 11, false), 11);
    EXPECT_EQ(out[0], (POINT{0, 0}));
    EXPECT_EQ(out[5], (POINT{50, 0}));  // (500*0 + 500*100 + 125*40 - 125*40) / 1000
    EXPECT_EQ(out[10], (POINT{100, 0}));
    // Row 1: (972*0 + 28*100 + 81*40 - 9*40) / 1000 = 5 (tangent 40 at both ends).
    EXPECT_EQ(out[1], (POINT{5, 0}));
}

TEST(Curves, SplinePassesThroughEveryStoredPoint) {
    const POINT p[5] = {{0, 0}, {30, 40}, {-20, 70}, {90, 10}, {5, 5}};
    std::array<POINT, 44> out{};
    EXPECT_EQ(SplinePoints(p, out, 11, false), 44);
    for (int i = 0; i < 4; ++i) {
        // Four segments of 11 points make 44. Segment i fills 11i to 11i + 10, so an inner stored
        // point appears twice, as the end of one segment and the start of the next.
        EXPECT_EQ(out[std::size_t(11 * i)], p[i]);
        EXPECT_EQ(out[std::size_t(11 * i + 10)], p[i + 1]);
    }
}

TEST(Curves, SplineLastSegmentsOnly) {
    const POINT p[4] = {{0, 0}, {30, 40}, {60, 0}, {90, 40}};
    std::array<POINT, 33> all{};
    SplinePoints(p, all, 11, false);
    std::array<POINT, 22> last{};
    // With true just the last two segments are computed, which are points 11 to 32 of the full
    // curve. They must equal those of the full run, so that a partial redraw covers the old line
    // exactly.
    EXPECT_EQ(SplinePoints(p, last, 11, true), 22);
    for (std::size_t i = 0; i < 22; ++i) {
        EXPECT_EQ(last[i], all[11 + i]) << i;
    }
    // Two points have a single segment, so the last two cannot be given and the result is 0.
    EXPECT_EQ(SplinePoints(std::span(p, 2), last, 11, true), 0);
    EXPECT_EQ(SplinePoints(p, last, 1, false), 0);  // fewer than 2 steps
    // One point is no curve, and nothing past it is read.
    EXPECT_EQ(SplinePoints(std::span(p, 1), last, 11, false), 0);
    // Too little room is refused rather than overrun.
    EXPECT_EQ(SplinePoints(p, std::span(last.data(), 21), 11, false), 0);
}

TEST(Curves, BezierSegment) {
    const POINT p[4] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
    std::array<POINT, 11> out{};
    BezierPoints(p, out);
    EXPECT_EQ(out[0], (POINT{0, 0}));
    // Halfway the weights are 1, 3, 3 and 1 eighths: x = (300 + 100) / 8 = 50 and y = (300 + 300)
    // / 8 = 75.
    EXPECT_EQ(out[5], (POINT{50, 75}));
    EXPECT_EQ(out[10], (POINT{100, 0}));
    // Symmetric control points give a symmetric curve, up to the truncating division.
    for (std::size_t i = 0; i < 11; ++i) {
        EXPECT_NEAR(out[i].x + out[10 - i].x, 100, 1) << i;
        EXPECT_EQ(out[i].y, out[10 - i].y) << i;
    }
}

TEST(Curves, ObjectsExpandByTheirPointCount) {
    Shapes shapes;
    DrawingObject& bezier = shapes.Make(KIND_BEZIER, {10, 20, 110, 120});
    shapes.SetPoints(bezier, {{0, 0}, {0, 100}, {100, 100}, {100, 0}});
    std::vector<POINT> four = BuildBezierPoints(bezier);
    ASSERT_EQ(four.size(), 11u);
    // The middle (50, 75) plus the origin (10, 20).
    EXPECT_EQ(four[5], (POINT{60, 95}));  // made absolute by the origin
    // Seven points are two segments that share the fourth point, hence 2 * 11 results.
    shapes.SetPoints(bezier, {{0, 0}, {0, 100}, {100, 100}, {100, 0}, {100, 50}, {50, 50}, {0, 0}});
    std::vector<POINT> seven = BuildBezierPoints(bezier);
    ASSERT_EQ(seven.size(), 22u);
    EXPECT_EQ(seven[10], seven[11]);  // the joint appears twice
    // Five points make one segment; the sixth point a second segment would need is not read.
    shapes.SetPoints(bezier, {{0, 0}, {0, 100}, {100, 100}, {100, 0}, {100, 50}});
    EXPECT_EQ(BuildBezierPoints(bezier).size(), 11u);
    shapes.SetPoints(bezier, {{0, 0}, {0, 100}, {100, 100}});
    EXPECT_TRUE(BuildBezierPoints(bezier).empty());

    DrawingObject& curve = shapes.Make(KIND_CURVE, {0, 0, 100, 100});
    shapes.SetPoints(curve, {{0, 0}, {50, 50}, {100, 0}});
    EXPECT_EQ(BuildSplinePoints(curve).size(), 22u);
    shapes.SetPoints(curve, {{7, 7}});
    EXPECT_TRUE(BuildSplinePoints(curve).empty());

    DrawingObject& parabola = shapes.Make(KIND_PARABOLA, {5, 5, 105, 105});
    // Start, top and end are stored relative to the origin (5, 5). Two halves of 11 points are
    // built, the first ending at the top, which is therefore index 10.
    parabola.area.parabola = {0, 0, {0, 100}, {50, 0}, {100, 100}};
    std::vector<POINT> arch = BuildParabolaPoints(parabola);
    ASSERT_EQ(arch.size(), 22u);
    EXPECT_EQ(arch[0], (POINT{5, 105}));
    EXPECT_EQ(arch[10], (POINT{55, 5}));
    EXPECT_EQ(arch[21], (POINT{105, 105}));
}

TEST(Curves, StoredPointsNeverPassTheirBlock) {
    Shapes shapes;
    DrawingObject& line = shapes.Make(KIND_POLYLINE, {0, 0, 10, 10});
    shapes.SetPoints(line, {{1, 2}, {3, 4}});
    // A count of 9 over a block of two points yields two, and a count of 1 yields one: the smaller
    // of count and block decides.
    line.area.points.pointCount = 9;
    EXPECT_EQ(StoredPoints(line).size(), 2u);
    line.area.points.pointCount = 1;
    EXPECT_EQ(StoredPoints(line), (std::vector<POINT>{{1, 2}}));
}

TEST(Geometry, Rectangles) {
    RECT r;
    // The larger side of an axis grows by one, even when the rectangle is drawn backwards: left 10
    // over right 5 becomes 11. With equal sides the x axis stays as it is, while on the y axis the
    // top grows.
    MakeTrackRectInclusive(r, {10, 10, 5, 20});
    EXPECT_EQ(r, (RECT{11, 10, 5, 21}));
    MakeTrackRectInclusive(r, {5, 7, 5, 7});
    EXPECT_EQ(r, (RECT{5, 8, 5, 7}));
    MakeTrackRectInclusive(r, {5, 7, 5, 9});
    EXPECT_EQ(r, (RECT{5, 7, 5, 10}));
    // The all-zero rectangle counts as empty and the other is returned unsorted. In the next union
    // both count, so (8, 0)-(4, 3) is sorted first and spans x 4 to 8 and y 0 to 3.
    UnionRectSkipEmpty(r, {0, 0, 0, 0}, {5, 5, 1, 1});
    EXPECT_EQ(r, (RECT{5, 5, 1, 1}));
    UnionRectSkipEmpty(r, {1, 1, 2, 2}, {8, 0, 4, 3});
    EXPECT_EQ(r, (RECT{1, 0, 8, 3}));
    NormalizeRect(r, {9, 8, 1, 2});
    EXPECT_EQ(r, (RECT{1, 2, 9, 8}));
    EXPECT_EQ(Hypotenuse(3, 4), 5);
    EXPECT_EQ(Hypotenuse(1, 1), 1);
}

TEST(Geometry, ObjectRectsAndLists) {
    Shapes shapes;
    DrawingObject& thin = shapes.Make(KIND_RECTANGLE, {10, 10, 20, 20}, 1);
    RECT r;
    GetObjectRect(thin, r);
    EXPECT_EQ(r, (RECT{10, 10, 20, 20}));
    // Half the pen width is added on each side in whole numbers: 5 / 2 = 2 here, and 1 / 2 = 0 for
    // the thin one above.
    DrawingObject& wide = shapes.Make(KIND_RECTANGLE, {30, 10, 40, 20}, 5);
    GetObjectRect(wide, r);
    EXPECT_EQ(r, (RECT{28, 8, 42, 22}));
    // A symbol inside a group is shifted by its ancestors' corners.
    DrawingObject& group = shapes.Make(KIND_GROUP, {100, 200, 150, 250});
    DrawingObject& symbol = shapes.Make(KIND_RECORD_SYMBOL, {1, 2, 11, 12}, 0);
    shapes.AddMember(group.area.group.members, group, symbol);
    GetObjectRect(symbol, r);
    EXPECT_EQ(r, (RECT{101, 202, 111, 212}));

    ObjectList list;
    ListBoundingRect(list, r);
    EXPECT_EQ(r, (RECT{}));
    LinkObjectAtEnd(list, &thin);
    LinkObjectAtEnd(list, &wide);
    // The union uses the widened rectangle of the second object, so its top 8 and right 42 appear
    // in the result.
    ListBoundingRect(list, r);
    EXPECT_EQ(r, (RECT{10, 8, 42, 22}));
    // The list is a ring, so with two objects the other one is both next and previous.
    EXPECT_EQ(NextObject(thin), &wide);
    EXPECT_EQ(PrevObject(thin), &wide);
    EXPECT_EQ(GroupChildList(group), &group.area.group.members);
    EXPECT_EQ(GroupChildList(symbol), nullptr);
}

TEST(Geometry, LineEndsKeepTheirDirection) {
    Shapes shapes;
    DrawingObject& line = shapes.Make(KIND_LINE, {10, 10, 30, 20}, 3);
    line.area.line.first = {0, 10};   // bottom-left
    line.area.line.second = {20, 0};  // top-right
    // The rectangle alone is replaced. The old ends still tell which diagonal the line follows, so
    // they must be intact when LineEndsFromRect reads them.
    line.rect = {0, 0, 40, 40};
    LineEndsFromRect(line);
    // Shrunk by 1 on every side, relative to the origin (10, 10).
    EXPECT_EQ(line.area.line.first, (POINT{-9, 29}));
    EXPECT_EQ(line.area.line.second, (POINT{29, -9}));
    line.area.line.first = {0, 0};
    // Equal x values count as running left to right, so a vertical line in a wide box becomes the
    // falling diagonal.
    line.area.line.second = {0, 5};  // vertical: top-left to bottom-right
    LineEndsFromRect(line);
    EXPECT_EQ(line.area.line.first, (POINT{-9, -9}));
    EXPECT_EQ(line.area.line.second, (POINT{29, 29}));
}

TEST(Geometry, LengthsFollowTheMapping) {
    Canvas c(8, 8);
    // The mode comes first, because the extents are ignored in modes with a fixed scale. Across, 4
    // logical units make 1 pixel, so 40 become 10; down, 1 unit makes 2 pixels, so 40 become 80.
    // The last argument picks the axis, 0 for x and 1 for y.
    SetMapMode(c.dc(), MM_ANISOTROPIC);
    SetWindowExt(c.dc(), 4, 1);
    SetViewportExt(c.dc(), 1, 2);
    EXPECT_EQ(LogicalToDeviceLength(c.dc(), 40, 0), 10);
    EXPECT_EQ(LogicalToDeviceLength(c.dc(), 40, 1), 80);
    EXPECT_EQ(DeviceToLogicalLength(c.dc(), 10, 0), 40);
    EXPECT_EQ(DeviceToLogicalLength(c.dc(), 80, 1), 40);
}

TEST(Transform, RotatePointsAndRects) {
    POINT p[2] = {{10, 0}, {10, 10}};
    // A quarter turn takes (x, y) to (-y, x), which is clockwise where y grows downwards.
    RotatePoints(0, 0, p, 90);
    EXPECT_EQ(p[0], (POINT{0, 10}));
    EXPECT_EQ(p[1], (POINT{-10, 10}));  // quarter turns are exact
    RotatePoints(0, 0, p, 0);
    EXPECT_EQ(p[1], (POINT{-10, 10}));
    RECT r;
    // Turned about its middle (20, 10), the box swaps its half sides of 20 and 10: x runs from 10
    // to 30 and y from -10 to 30. An angle that is no quarter turn, such as 45 below, leaves the
    // rectangle as it is.
    TurnRect(r, {0, 0, 40, 20}, 20, 10, 90);
    EXPECT_EQ(r, (RECT{10, -10, 30, 30}));
    TurnRect(r, {0, 0, 40, 20}, 20, 10, 180);
    EXPECT_EQ(r, (RECT{0, 0, 40, 20}));
    TurnRect(r, {0, 0, 40, 20}, 20, 10, 270);
    EXPECT_EQ(r, (RECT{10, -10, 30, 30}));
    TurnRect(r, {0, 0, 40, 20}, 20, 10, 45);
    EXPECT_EQ(r, (RECT{0, 0, 40, 20}));
    // The box of 20 by 40 is moved and not turned: right by its width at 90, right and down at
    // 180, and down by its height at 270.
    TextBoxForAngle(r, {10, 20, 30, 60}, 90);
    EXPECT_EQ(r, (RECT{30, 20, 50, 60}));
    TextBoxForAngle(r, {10, 20, 30, 60}, 180);
    EXPECT_EQ(r, (RECT{30, 60, 50, 100}));
    TextBoxForAngle(r, {10, 20, 30, 60}, 270);
    EXPECT_EQ(r, (RECT{10, 60, 30, 100}));
}

// A rotated object's points are placed from the origin it would have unrotated and turned
// about its rotation centre; a stretched object's are scaled from its origin's edge.
TEST(Transform, ObjectPointsAreTurnedAndStretched) {
    Shapes shapes;
    // The rectangle (0,0)-(40,20) turned by 90 about (20, 10).
    DrawingObject& o = shapes.Make(KIND_POLYLINE, {10, -10, 30, 30});
    o.angle = 90;
    o.centerX = 20;
    o.centerY = 10;
    EXPECT_EQ(UnrotatedOrigin(o), (POINT{0, 0}));
    RECT natural;
    UnrotatedRect(natural, o);
    EXPECT_EQ(natural, (RECT{0, 0, 40, 20}));
    POINT corners[2] = {{0, 0}, {40, 20}};
    // The corner (0, 0) lies (-20, -10) from the centre. Turned, that is (10, -20), which gives
    // (30, -10).
    TransformPoints(o, corners);
    EXPECT_EQ(corners[0], (POINT{30, -10}));
    EXPECT_EQ(corners[1], (POINT{10, 30}));

    DrawingObject& s = shapes.Make(KIND_POLYLINE, {0, 0, 20, 10});
    // The stretch is the natural width less the present one: 20 + 10 = 30. A point at 30 is scaled
    // by 20 / 30 and lands on 20.
    s.stretchX = 10;  // natural width 30
    POINT far[1] = {{30, 10}};
    TransformPoints(s, far);
    EXPECT_EQ(far[0], (POINT{20, 10}));
    s.originX = 20;  // anchored at the right edge
    POINT near[1] = {{-30, 0}};
    TransformPoints(s, near);
    EXPECT_EQ(near[0], (POINT{0, 0}));
    // A box with no natural extent is left as it is.
    s.stretchX = -20;
    POINT flat[1] = {{5, 5}};
    StretchPoints(s, flat);
    EXPECT_EQ(flat[0], (POINT{5, 5}));
}

TEST(Fonts, TableEntriesAndLogicalFonts) {
    FontTable table;
    LOGFONT helv;
    helv.lfHeight = 13;
    std::strcpy(helv.lfFaceName, "Helv");
    LOGFONT arial;
    arial.lfHeight = -12;
    arial.lfWidth = 5;
    std::strcpy(arial.lfFaceName, "Arial");
    EXPECT_EQ(AddFontEntry(table, helv, 0, RASTER_FONTTYPE, false, 0), 0);
    EXPECT_EQ(AddFontEntry(table, arial, 1, 0, false, 0), 1);
    // The given index 9 is stored at position 2. Lookups by index therefore have to search and
    // cannot use the index as a position.
    EXPECT_EQ(AddFontEntry(table, arial, 0, 0, true, 9), 2);
    EXPECT_EQ(table.count, 3);
    EXPECT_EQ(table.capacity, 4);
    // The block is sized by the capacity and not by the count, so one more entry fits without
    // growing it.
    EXPECT_EQ(GlobalSize(table.entries), 4 * FONT_ENTRY_SIZE);
    // The face sits at entry byte 19 of the 56-byte entry.
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(table.entries));
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + FONT_ENTRY_SIZE + 19), "Arial");
    EXPECT_EQ(bytes[FONT_ENTRY_SIZE + 51], 1);  // extra face
    EXPECT_EQ(bytes[2 * FONT_ENTRY_SIZE], 9);   // given index
    GlobalUnlock(table.entries);
    int position = -1;
    EXPECT_TRUE(FindFontByFace(table, "Arial", position));
    EXPECT_EQ(position, 1);
    // Faces are compared with regard to case.
    EXPECT_FALSE(FindFontByFace(table, "arial", position));

    LOGFONT out;
    EXPECT_EQ(GetFontLogFont(table, 9, out), 2);
    EXPECT_STREQ(out.lfFaceName, "Arial");
    EXPECT_EQ(GetFontLogFont(table, 77, out), -1);  // no such index: entry 0's font
    EXPECT_STREQ(out.lfFaceName, "Helv");
    EXPECT_EQ(out.lfHeight, 13);

    MakeObjectLogFont(out, table, 1, TEXT_BOLD | TEXT_UNDERLINE, 7, 20, 90);
    EXPECT_EQ(out.lfWeight, FW_BOLD);
    EXPECT_EQ(out.lfUnderline, 1);
    EXPECT_EQ(out.lfItalic, 0);
    EXPECT_EQ(out.lfWidth, 7);
    EXPECT_EQ(out.lfHeight, 20);
    // Object angles run clockwise and escapement counts tenths of a degree the other way, so 90
    // gives 3600 - 900 = 2700. The 4500 for 270 below points the same way as 900, a full turn
    // being 3600.
    EXPECT_EQ(out.lfEscapement, 2700);
    for (auto [angle, tenths] : {std::pair{0, 0}, {90, 2700}, {180, 1800}, {270, 4500}}) {
        SetLogFontAngle(out, angle);
        EXPECT_EQ(out.lfEscapement, tenths);
        EXPECT_EQ(out.lfOrientation, tenths);
    }
    FreeFontTable(table);
    EXPECT_EQ(table.count, 0);
    EXPECT_FALSE(table.entries);
    // An empty table gives the default font instead of reading an entry that is not there.
    EXPECT_EQ(GetFontLogFont(table, 0, out), -1);
    EXPECT_EQ(out.lfFaceName[0], 0);
}

TEST(Fonts, EnumeratedTableAndGrowthFailure) {
    Canvas c(8, 8);
    FontTable table;
    // Without a face name EnumFonts calls back once for each face of the device, and the table
    // travels to the callback as the LPARAM.
    EnumFonts(c.dc(), nullptr, ENUMPROC, LPARAM(&table));
    ASSERT_GT(table.count, 3);
    int position = -1;
    EXPECT_TRUE(FindFontByFace(table, "Arial", position));
    FontEntry entry;
    ASSERT_TRUE(ReadFontEntry(table, position, entry));
    // Entries from the enumeration get their position as index, and the font type 0 marks Arial as
    // scalable. A position equal to the count is already past the end and is refused.
    EXPECT_EQ(entry.index, position);
    EXPECT_EQ(entry.fontType, 0);
    EXPECT_FALSE(ReadFontEntry(table, table.count, entry));
    FreeFontTable(table);

    BYTE count = 0xFF, capacity = 0xFF;
    HGLOBAL handle;
    // The refusal must leave the count untouched, as wrapping round to 0 would lose the entries
    // already held.
    EXPECT_FALSE(GrowCountedArray(count, capacity, handle, 4));  // a byte count cannot pass 255
    EXPECT_EQ(count, 0xFF);
}
