/*
 * Builds paths from a few members with known coordinates and checks them at two levels. The
 * chained points and polygon sets are compared with lists worked out by hand, and DrawObjectAt's
 * pictures with the same figure drawn by plain GDI calls on a second canvas. Chain runs the steps
 * in the order they need: the members' points are joined into runs, an open path's runs are turned
 * to start after the widest gap, and the runs are then flattened into points.
 */
#include <gtest/gtest.h>

#include "draw/paths.h"
#include "draw/render.h"
#include "draw/tests/shapes.h"

namespace {

// The box is sorted but the ends keep their order, so a line can be drawn in any direction. From
// (20, 5) to (10, 1) the box is (10, 1, 20, 5), and with its origin at (10, 1) the ends are stored
// as (10, 4) and (0, 0).
DrawingObject& Line(Shapes& shapes, POINT a, POINT b) {
    DrawingObject& line = shapes.Make(KIND_LINE, {std::min(a.x, b.x), std::min(a.y, b.y),
                                                  std::max(a.x, b.x), std::max(a.y, b.y)});
    line.area.line.first = {std::int16_t(a.x - line.originX), std::int16_t(a.y - line.originY)};
    line.area.line.second = {std::int16_t(b.x - line.originX), std::int16_t(b.y - line.originY)};
    return line;
}

// A path at the origin, so that its members' coordinates are drawing coordinates.
DrawingObject& Path(Shapes& shapes, BYTE kind, std::initializer_list<DrawingObject*> members) {
    DrawingObject& path = shapes.Make(kind, {0, 0, 60, 60});
    for (DrawingObject* m : members) {
        shapes.AddMember(path.area.path.members, path, *m);
    }
    return path;
}

std::vector<POINT> Chain(DrawingObject& path) {
    RunList runs = JoinSegments(PathPoints(path));
    // Only an open path has a gap to leave open, so a closed one keeps the order in which its
    // segments were joined.
    if (path.kind == KIND_OPEN_PATH) {
        StartAtWidestGap(runs);
    }
    return RunsToPoints(runs);
}

}  // namespace

TEST(Paths, OpenPathChainsByNearestEnds) {
    Shapes shapes;
    DrawingObject& path = Path(shapes, KIND_OPEN_PATH,
                               {&Line(shapes, {0, 0}, {10, 0}), &Line(shapes, {20, 5}, {10, 1})});
    // From (10, 0) the second line's end (10, 1) is 1 away and its start (20, 5) about 11, so that
    // line is taken backwards. The chain repeats its first point at the end; the drawn polyline
    // leaves that point out.
    EXPECT_EQ(Chain(path), (std::vector<POINT>{{0, 0}, {10, 0}, {10, 1}, {20, 5}, {0, 0}}));
    // Drawn as one 4-point polyline.
    Canvas c(32, 16), want(32, 16);
    DrawObjectAt(path, c.dc(), {});
    const POINT line[] = {{0, 0}, {10, 0}, {10, 1}, {20, 5}};
    Polyline(want.dc(), line, 4);
    EXPECT_EQ(c.picture(), want.picture());
}

TEST(Paths, OpenPathLeavesItsWidestGapOpen) {
    Shapes shapes;
    // Three lines in a row with gaps of 5 and 40; closing round from the last to the first
    // leaves a gap of 75 ...
    DrawingObject& a = Line(shapes, {0, 0}, {10, 0});
    DrawingObject& b = Line(shapes, {15, 0}, {25, 0});  // 5 after a
    DrawingObject& c = Line(shapes, {65, 0}, {75, 0});  // 40 after b
    DrawingObject& path = Path(shapes, KIND_OPEN_PATH, {&a, &b, &c});
    std::vector<POINT> chain = Chain(path);
    // Two ends for each of the three lines, plus the repeated first point.
    ASSERT_EQ(chain.size(), 7u);
    // ... the widest, so the chain starts at the first line.
    EXPECT_EQ(chain.front(), (POINT{0, 0}));
    // Gaps of 5, 40 and (closing round) 31: the chain starts after the gap of 40.
    DrawingObject& loop = Path(shapes, KIND_OPEN_PATH,
                               {&Line(shapes, {0, 0}, {10, 0}), &Line(shapes, {15, 0}, {15, 30}),
                                &Line(shapes, {15, 70}, {-30, -10})});
    chain = Chain(loop);
    // The closing gap from (-30, -10) to (0, 0) is the root of 1000, about 31.6, so the 40 between
    // (15, 30) and (15, 70) is the widest. The third line therefore leads, and that gap falls
    // where the chain would close.
    EXPECT_EQ(chain, (std::vector<POINT>{
                         {15, 70}, {-30, -10}, {0, 0}, {10, 0}, {15, 0}, {15, 30}, {15, 70}}));
}

TEST(Paths, ClosedTriangleOfLinesDrawnEitherWay) {
    Shapes shapes;
    // The second line runs towards (30, 2), where the first one ends, so it has to be reversed to
    // continue the outline.
    DrawingObject& path = Path(shapes, KIND_CLOSED_PATH,
                               {&Line(shapes, {2, 2}, {30, 2}), &Line(shapes, {16, 28}, {30, 2}),
                                &Line(shapes, {16, 28}, {2, 2})});
    path.area.path.fillStyle = 70;
    path.area.path.fillColor = RGB(0, 0, 0);
    path.flags = OBJECT_OPAQUE;
    Canvas c(32, 32), want(32, 32);
    DrawObjectAt(path, c.dc(), {});
    SelectObject(want.dc(), GetStockObject(BLACK_BRUSH));
    // Each line contributes both its ends, so the corners where two lines meet appear twice.
    const POINT triangle[] = {{2, 2}, {30, 2}, {30, 2}, {16, 28}, {16, 28}, {2, 2}};
    Polygon(want.dc(), triangle, 6);
    SelectObject(want.dc(), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(c.picture(), want.picture());
}

TEST(Paths, OpenAndClosedMembersFillAsOnePolyPolygon) {
    Shapes shapes;
    DrawingObject& polyline = shapes.Make(KIND_POLYLINE, {0, 0, 30, 30});
    shapes.SetPoints(polyline, {{0, 0}, {30, 0}, {30, 30}});
    DrawingObject& polygon = shapes.Make(KIND_POLYGON, {40, 0, 60, 20});
    shapes.SetPoints(polygon, {{0, 0}, {20, 0}, {10, 20}});
    DrawingObject& path = Path(shapes, KIND_CLOSED_PATH, {&polyline, &polygon});
    // The open polyline arrives through the chain, closed by repeating its first point: 3 + 1 = 4.
    // The polygon is collected from the path itself and closed the same way.
    PolygonSet set = CollectClosedPolygons(path, Chain(path));
    EXPECT_EQ(set.counts, (std::vector<int>{4, 4}));
    // `points` is one flat array divided by `counts`: indices 0 to 3 are the polyline, 4 to 7 the
    // polygon. The latter starts at (40, 0) because its points are offset by its box's corner.
    EXPECT_EQ(set.points[3], set.points[0]);
    EXPECT_EQ(set.points[4], (POINT{40, 0}));
    EXPECT_EQ(set.points[7], (POINT{40, 0}));
    path.area.path.fillStyle = 70;
    path.flags = OBJECT_OPAQUE;
    Canvas c(64, 32), want(64, 32);
    DrawObjectAt(path, c.dc(), {});
    SelectObject(want.dc(), GetStockObject(BLACK_BRUSH));
    PolyPolygon(want.dc(), set.points.data(), set.counts.data(), 2);
    SelectObject(want.dc(), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(c.picture(), want.picture());
}

// A member that is no outline is drawn as itself; a closed path whose only member is one
// closed shape draws that shape rather than an empty polygon.
TEST(Paths, OtherMembersAndALoneClosedMember) {
    Shapes shapes;
    DrawingObject& rect = shapes.Make(KIND_RECTANGLE, {4, 4, 20, 12});
    DrawingObject& line = Line(shapes, {0, 20}, {30, 20});
    DrawingObject& path = Path(shapes, KIND_OPEN_PATH, {&rect, &line});
    Canvas c(32, 32), want(32, 32);
    DrawObjectAt(path, c.dc(), {});
    Rectangle(want.dc(), 4, 4, 20, 12);
    MoveTo(want.dc(), 0, 20);
    LineTo(want.dc(), 30, 20);
    EXPECT_EQ(c.picture(), want.picture());

    DrawingObject& polygon = shapes.Make(KIND_POLYGON, {2, 2, 22, 22});
    shapes.SetPoints(polygon, {{0, 0}, {20, 0}, {0, 20}});
    DrawingObject& lone = Path(shapes, KIND_CLOSED_PATH, {&polygon});
    Canvas d(32, 32), wantD(32, 32);
    DrawObjectAt(lone, d.dc(), {});
    // The polygon's points moved by its corner (2, 2).
    const POINT triangle[] = {{2, 2}, {22, 2}, {2, 22}};
    Polygon(wantD.dc(), triangle, 3);
    EXPECT_EQ(d.picture(), wantD.picture());

    // A path without members must leave the canvas as it was, so it is compared with an untouched
    // one.
    DrawingObject& empty = Path(shapes, KIND_CLOSED_PATH, {});
    Canvas e(8, 8);
    DrawObjectAt(empty, e.dc(), {});
    EXPECT_EQ(e.picture(), Canvas(8, 8).picture());
}

// Nested paths: an open path inside an open path joins the chain as one run; a closed path
// inside a closed path adds its polygons.
TEST(Paths, NestedPaths) {
    Shapes shapes;
    DrawingObject& inner =
        Path(shapes, KIND_OPEN_PATH,
             {&Line(shapes, {10, 0}, {20, 0}), &Line(shapes, {20, 0}, {20, 10})});
    DrawingObject& outer = Path(shapes, KIND_OPEN_PATH, {&Line(shapes, {0, 0}, {10, 0}), &inner});
    // The inner path's run goes from (10, 0) to (20, 10) and joins at distance 0. Points where
    // ends meet are kept twice.
    EXPECT_EQ(Chain(outer),
              (std::vector<POINT>{{0, 0}, {10, 0}, {10, 0}, {20, 0}, {20, 0}, {20, 10}, {0, 0}}));

    DrawingObject& square = shapes.Make(KIND_POLYGON, {0, 0, 10, 10});
    shapes.SetPoints(square, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    DrawingObject& closedInner = Path(shapes, KIND_CLOSED_PATH, {&square});
    DrawingObject& triangle = shapes.Make(KIND_POLYGON, {20, 0, 30, 10});
    shapes.SetPoints(triangle, {{0, 0}, {10, 0}, {0, 10}});
    DrawingObject& closedOuter = Path(shapes, KIND_CLOSED_PATH, {&closedInner, &triangle});
    // No member is open, so the chain is empty. The square gives 4 + 1 points and the triangle 3 +
    // 1, in member order.
    PolygonSet set = CollectClosedPolygons(closedOuter, {});
    EXPECT_EQ(set.counts, (std::vector<int>{5, 4}));
}

TEST(Paths, NearestRunPrefersEarlierRunsAndStarts) {
    RunList runs(2);
    runs[0].start = {10, 0};
    runs[0].end = {0, 10};
    runs[1].start = {0, 10};
    runs[1].end = {20, 20};
    EXPECT_EQ(NearestRun({0, 0}, runs), 0);  // all tie at 10: the first run, its start
    EXPECT_FALSE(runs[0].reversed);
    EXPECT_EQ(runs[0].distance, 10);
    // The first run's end and the second run's start are both (0, 10), so they tie and the earlier
    // run wins. It is met at its end, which NearestRun records by setting `reversed` in the run.
    EXPECT_EQ(NearestRun({1, 11}, runs), 0);
    EXPECT_TRUE(runs[0].reversed);
    RunList none;
    // With no runs there is no index to return, hence -1.
    EXPECT_EQ(NearestRun({0, 0}, none), -1);
    EXPECT_EQ(PointDistance({0, 0}, {3, 4}), 5);
}
