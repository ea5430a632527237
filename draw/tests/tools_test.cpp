/*
 * Plays mouse gestures against the drawing tools and checks both the screen and the object that
 * comes out. The fixture keeps one gesture record: presses and releases edit its points and state,
 * moves draw bands on a noise-filled screen bitmap, and finishing turns the record into an object
 * in the drawing list, painted into the view bitmap. Order matters, because presses and releases
 * act on the tracking state that earlier calls left behind. A table of scripts runs the same
 * checks over many tools; the separate tests then pin down exact rectangles, snapping, point
 * storage, status values and shape bounds.
 */
#include <gtest/gtest.h>

#include "app/objects.h"
#include "draw/bounds.h"
#include "draw/curves.h"
#include "draw/geometry.h"
#include "draw/tests/shapes.h"
#include "draw/tools.h"

#include <win16/testing.h>

#include <vector>

namespace {

// The canvas's side of a gesture, as the canvas window drives the tools: the device bitmap shows
// the bands; the view bitmap, whose logical origin lies at (100, 50) of the device, receives the
// finished object.
class ToolTest : public ::testing::Test {
  protected:
    // The noise gives the band a varied background, so a band that is not removed exactly leaves a
    // difference from `before`. The snapshot has to be taken after the fill. With the window
    // origin at (100, 50), device point (5, 10) is logical (105, 60).
    ToolTest() {
        screen.fill_noise();
        before = screen.pixels();
        SetWindowOrg(view.dc(), 100, 50);
    }
    // Objects appended to the drawing are released here, so a test frees an object itself only
    // when it made one outside the list.
    ~ToolTest() override {
        FreePointBuffer(gesture.buffer);
        FreeObjectList(drawing);
    }

    // Starts a gesture or continues one. On the first press trackState is still 0 and only the
    // points are set; on a later press the polyline and the curve go to state 2. The curve also
    // stores the pressed point, which is why Finish has one point too many to drop.
    void Press(POINT p) {
        gesture.anchorPoint = gesture.pressPoint = gesture.lastPoint = p;
        gesture.rubberRect = {p.x, p.y, p.x, p.y};
        if (tool == TOOL_POLYLINE && gesture.trackState != 0) {
            gesture.trackState = 2;
        } else if (tool == TOOL_CURVE && gesture.trackState != 0) {
            AppendClickPoint(gesture.buffer, p);
            gesture.trackState = 2;
        }
    }
    // lastPoint is updated after TrackShape, so during the call it still holds the previous
    // position. `shown` stays true once a single move has changed the screen, even if a later move
    // restores it.
    void Move(POINT p) {
        TrackShape(screen.dc(), gesture, tool, p, false);
        gesture.lastPoint = p;
        shown |= screen.pixels() != before;
    }
    // A release that only advances a multi-step tool.
    void Step() {
        PointBuffer& b = gesture.buffer;
        const POINT last = gesture.lastPoint;
        switch (tool) {
            case TOOL_CURVE:
                if (gesture.trackState == 1) {
                    // Overwrites the newest stored point with the release position instead of
                    // adding another; the buffer must hold at least one point, or the index would
                    // be -1.
                    SetBufferPoints(b, std::span<const POINT>(&last, 1), b.count - 1);
                }
                break;
            case TOOL_ELLIPTICAL_ARC:
            case TOOL_PIE:
                if (gesture.trackState == 1) {
                    AppendClickPoint(b, last);
                    // The two dragged corners are replaced by the finished ellipse box, with its
                    // corners in order whatever way the drag went. The presses and moves that
                    // follow choose the arc's ends on that box.
                    if (tool == TOOL_ELLIPTICAL_ARC) {
                        POINT p[2];
                        GetBufferPoints(b, p, 0);
                        RECT r;
                        NormalizeRect(r, {p[0].x, p[0].y, p[1].x, p[1].y});
                        MakeTrackRectInclusive(r, r);
                        const POINT q[2] = {{r.left, r.top}, {r.right, r.bottom}};
                        SetBufferPoints(b, q, 0);
                    }
                    gesture.trackState = 2;
                }
                break;
            case TOOL_PARABOLA:
                if (gesture.trackState == 1) {
                    AppendClickPoint(b, last);
                    gesture.trackState = 2;
                }
                break;
            case TOOL_POLYLINE:
                // A release adds a vertex only in state 1; in another state the click leaves the
                // points as they are.
                if (gesture.trackState == 1) {
                    AppendClickPoint(b, last);
                }
                break;
            default:
                break;
        }
    }
    // Makes the object from the gesture as it stands, at the last position moved to or pressed.
    // The object belongs to `drawing`, so callers must not free it.
    DrawingObject* Finish() {
        // Press has stored the final press of a curve script as a point, (20, 80) in the Curve
        // case, and it is taken off again here. The polyline needs no such step, because its
        // presses store nothing.
        if (tool == TOOL_CURVE && gesture.buffer.count > 0) {
            --gesture.buffer.count;  // the double click's own point
        }
        return FinishDrawTool(screen.dc(), view.dc(), gesture, tool, drawing, gesture.lastPoint,
                              look, DrawSettings{});
    }
    // Presses (p), moves (m) and releases that advance a multi-step tool (s), in order.
    void Run(const std::vector<std::pair<char, POINT>>& script) {
        // The point of an 's' entry is ignored: a release works on gesture.lastPoint, so the
        // scripts leave it empty.
        for (const auto& [action, p] : script) {
            if (action == 'p') {
                Press(p);
            } else if (action == 'm') {
                Move(p);
            } else {
                Step();
            }
        }
    }
    // Compares every pixel, so one pixel left behind by a band is enough to fail.
    bool ScreenAsBefore() const { return screen.pixels() == before; }

    int tool = TOOL_RECTANGLE;
    Canvas screen{160, 120};
    Canvas view{160, 120};
    std::vector<COLORREF> before;
    bool shown = false;
    ToolGesture gesture;
    ObjectList drawing;
    // The three colours differ from each other, so an object that mixed up its pen and background
    // colours would fail the comparison.
    NewObjectLook look{PS_DASH, 3, RGB(0, 0, 200), 70, RGB(200, 0, 0), RGB(0, 200, 0)};
};

// One row of the table: the tool to use, the kind of object it must produce and the gesture that
// leads there. The tool and the kind are separate because several tools share a kind, as Circle
// does with Ellipse.
struct ToolCase {
    const char* name;
    int tool;
    BYTE kind;
    // The gesture up to its finish.
    std::vector<std::pair<char, POINT>> script;
    // 0 skips the check of the point count.
    int points = 0;  // for the freeform kinds: the points the object keeps
};

// Most scripts have at least two moves, so a band must be redrawn at a new place and not just
// drawn once. Freehand has ten moves and keeps six points: the anchor and every second move.
const ToolCase kCases[] = {
    {"Rectangle",
     TOOL_RECTANGLE,
     KIND_RECTANGLE,
     {{'p', {10, 10}}, {'m', {30, 40}}, {'m', {5, 20}}}},
    {"Ellipse", TOOL_ELLIPSE, KIND_ELLIPSE, {{'p', {10, 10}}, {'m', {60, 50}}, {'m', {50, 40}}}},
    {"RoundRectangle",
     TOOL_ROUND_RECTANGLE,
     KIND_ROUND_RECTANGLE,
     {{'p', {10, 10}}, {'m', {60, 50}}, {'m', {70, 45}}}},
    {"Circle",
     TOOL_CIRCLE,
     KIND_ELLIPSE,
     {{'p', {60, 60}}, {'m', {80, 70}}, {'m', {70, 90}}, {'m', {72, 90}}}},
    {"Square", TOOL_SQUARE, KIND_RECTANGLE, {{'p', {60, 60}}, {'m', {80, 70}}, {'m', {50, 40}}}},
    {"Line", TOOL_LINE, KIND_LINE, {{'p', {10, 10}}, {'m', {60, 30}}, {'m', {50, 70}}}},
    {"HorzVertLine", TOOL_HORZ_VERT_LINE, KIND_LINE, {{'p', {10, 10}}, {'m', {110, 100}}}},
    {"Arc", TOOL_ARC, KIND_ARC, {{'p', {60, 60}}, {'m', {90, 80}}, {'m', {20, 30}}}},
    {"Freehand",
     TOOL_FREEHAND,
     KIND_POLYLINE,
     {{'p', {10, 10}},
      {'m', {12, 14}},
      {'m', {15, 20}},
      {'m', {20, 22}},
      {'m', {30, 30}},
      {'m', {40, 31}},
      {'m', {45, 40}},
      {'m', {50, 41}},
      {'m', {60, 60}},
      {'m', {62, 64}},
      {'m', {70, 70}}},
     6},
    {"Polyline",
     TOOL_POLYLINE,
     KIND_POLYLINE,
     {{'p', {10, 10}},
      {'m', {40, 12}},
      {'m', {60, 10}},
      {'s', {}},
      {'p', {60, 10}},
      {'m', {70, 50}},
      {'s', {}},
      {'p', {70, 50}}}},
    {"Curve",
     TOOL_CURVE,
     KIND_CURVE,
     {{'p', {10, 10}},
      {'m', {30, 20}},
      {'m', {50, 15}},
      {'s', {}},
      {'p', {50, 15}},
      {'m', {60, 40}},
      {'m', {70, 60}},
      {'s', {}},
      {'p', {70, 60}},
      {'m', {40, 90}},
      {'m', {20, 80}},
      {'s', {}},
      {'p', {20, 80}}}},
    {"EllipticalArc",
     TOOL_ELLIPTICAL_ARC,
     KIND_ARC,
     {{'p', {10, 10}},
      {'m', {60, 40}},
      {'m', {90, 70}},
      {'s', {}},
      {'p', {100, 40}},
      {'m', {100, 30}},
      {'m', {50, 5}},
      {'m', {20, 30}}}},
    {"Pie",
     TOOL_PIE,
     KIND_PIE,
     {{'p', {60, 60}},
      {'m', {70, 60}},
      {'m', {90, 60}},
      {'s', {}},
      {'p', {100, 60}},
      {'m', {100, 50}},
      {'m', {60, 20}}}},
    {"Parabola",
     TOOL_PARABOLA,
     KIND_PARABOLA,
     {{'p', {10, 80}},
      {'m', {40, 80}},
      {'m', {90, 80}},
      {'s', {}},
      {'p', {50, 20}},
      {'m', {50, 10}},
      {'m', {40, 30}}}},
};

class EveryTool : public ToolTest, public ::testing::WithParamInterface<ToolCase> {};

// Every tool shows its band while the gesture runs, leaves the screen exactly as it was when the
// object is made, and appends its kind of object with the new look, drawn into the view.
TEST_P(EveryTool, BandIsRemovedAndTheObjectAppended) {
    const ToolCase& c = GetParam();
    tool = c.tool;
    SetRectRoundSize(gesture, HDC(), 12, 12);
    // Taken before the script runs, so the last check proves that finishing painted something into
    // the view.
    const std::vector<COLORREF> viewBefore = view.pixels();
    Run(c.script);
    // Without this check a tool that never drew a band would pass the comparison of the screen
    // below.
    EXPECT_TRUE(shown);
    DrawingObject* object = Finish();
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(ScreenAsBefore());
    // Finishing must also reset the gesture: state 0 and no buffer handle, ready for the next
    // press.
    EXPECT_EQ(gesture.trackState, 0);
    EXPECT_EQ(gesture.buffer.handle, HGLOBAL{});
    EXPECT_EQ(drawing.count, 1);
    EXPECT_EQ(drawing.first, object);
    EXPECT_EQ(object->kind, c.kind);
    EXPECT_EQ(object->penWidth, 3);
    EXPECT_EQ(object->flags & OBJECT_PEN_STYLE_MASK, PS_DASH);
    EXPECT_EQ(object->penColor, RGB(0, 0, 200));
    EXPECT_EQ(object->backgroundColor, RGB(0, 200, 0));
    // A line's area holds its two end points, so the fill style is compared for the other kinds
    // only.
    if (c.kind != KIND_LINE) {
        EXPECT_EQ(object->area.filled.fillStyle, 70);
    }
    if (c.points) {
        EXPECT_EQ(object->area.points.pointCount, c.points);
        EXPECT_EQ(StoredPoints(*object).size(), std::size_t(c.points));
    }
    // The origin is the rectangle's corner, while the centre is relative to that corner. The
    // Rectangle case ends as 105 to 111 across, so centerX is 3 and not 108.
    EXPECT_EQ(object->originX, object->rect.left);
    EXPECT_EQ(object->originY, object->rect.top);
    EXPECT_EQ(object->centerX, (object->rect.right - object->rect.left) / 2);
    // The object lies in logical units: the device point (0, 0) is (100, 50).
    EXPECT_GE(object->rect.left, 100);
    EXPECT_GE(object->rect.top, 50);
    EXPECT_NE(view.pixels(), viewBefore);
}

// Cancelling a band part way removes it and leaves the screen as it was.
TEST_P(EveryTool, EraseOnlyRemovesTheBand) {
    const ToolCase& c = GetParam();
    tool = c.tool;
    Run(c.script);
    if (tool == TOOL_CURVE || tool == TOOL_POLYLINE || tool == TOOL_FREEHAND) {
        // The collected pieces stay until the whole shape is drawn once more.
        TrackShape(screen.dc(), gesture, tool, gesture.lastPoint, true);
        // These tools need two erasing calls: one in the state the script left, and one in state 3
        // for the pieces collected so far.
        gesture.trackState = 3;
    }
    TrackShape(screen.dc(), gesture, tool, gesture.lastPoint, true);
    EXPECT_TRUE(ScreenAsBefore());
}

// The row's name becomes the last part of the test's name. GoogleTest accepts only letters, digits
// and underscores there, and two rows must not share a name.
INSTANTIATE_TEST_SUITE_P(Tools, EveryTool, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The drag runs left and down, so the corners are put in order as (5, 10, 10, 20). One is added to
// the right and bottom, and the origin (100, 50) moves the result to (105, 60, 111, 71), which is
// 6 wide and 11 high.
TEST_F(ToolTest, RectangleIsNormalisedAndMadeInclusive) {
    tool = TOOL_RECTANGLE;
    Press({10, 10});
    Move({5, 20});
    EXPECT_EQ(gesture.status.field, STATUS_FIELD_SIZE);
    DrawingObject* o = Finish();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->rect, (RECT{105, 60, 111, 71}));  // (5, 10, 11, 21) on the device
    EXPECT_EQ(o->area.box.width, 6);
    EXPECT_EQ(o->area.box.height, 11);
}

// The ratio is the horizontal distance times 100 over the vertical one: 100 * 100 / 90 is 111 and
// 100 * 100 / 60 is 166. On the diagonal the vertical distance is stretched from 90 to 100; on the
// axis it drops to 0.
TEST_F(ToolTest, HorzVertLineSnapsToTheDiagonalOrAnAxis) {
    tool = TOOL_HORZ_VERT_LINE;
    Press({10, 10});
    Move({110, 100});  // ratio 111: the diagonal
    EXPECT_EQ(gesture.rubberRect, (RECT{10, 10, 110, 110}));
    EXPECT_EQ(gesture.status.field, STATUS_FIELD_EXTENT);
    EXPECT_EQ(gesture.status.a, 100);
    EXPECT_EQ(gesture.status.b, 100);
    // Takes the first band off, so the second gesture starts on an unchanged screen.
    TrackShape(screen.dc(), gesture, tool, gesture.lastPoint, true);

    Press({10, 10});
    Move({110, 70});  // ratio 166: horizontal
    EXPECT_EQ(gesture.rubberRect, (RECT{10, 10, 110, 10}));
    DrawingObject* o = Finish();
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(ScreenAsBefore());
    // The end point moves one unit on along the line, from 210 to 211. The flat direction gets no
    // extra unit, so top and bottom stay equal.
    EXPECT_EQ(o->rect, (RECT{110, 60, 211, 60}));
    EXPECT_EQ(o->area.line.first, (POINT{0, 0}));
    EXPECT_EQ(o->area.line.second, (POINT{101, 0}));
}

// The rectangle has its corners in order, but the end points keep the order they were drawn in,
// relative to its corner: (50, 10) becomes (30, 0) and (20, 40) becomes (0, 30).
TEST_F(ToolTest, LineKeepsItsDirection) {
    DrawingObject* o = NewLineObject(50, 10, 20, 40);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->rect, (RECT{20, 10, 50, 40}));
    EXPECT_EQ(o->area.line.first, (POINT{30, 0}));
    EXPECT_EQ(o->area.line.second, (POINT{0, 30}));
    // This object never entered the drawing, so the fixture would not free it.
    FreeDrawingObject(o);
}

// The horizontal radius is the larger of the two distances from the centre: 60 across and 20 down
// give 60. On the 350-line screen the vertical radius shrinks to about 0.73 of that, 44, so the
// box runs from 56 to 144; with 480 lines both radii are equal.
TEST_F(ToolTest, CircleIsSquashedOnlyOnLowResolutionScreens) {
    win16::testing::ResetKernel();
    win16::testing::ResetDesktop(640, 350);
    SIZE radii;
    EXPECT_EQ(CircleRect({160, 120}, {100, 100}, radii), (RECT{40, 56, 160, 144}));
    EXPECT_EQ(radii, (SIZE{60, 44}));
    CircleRect({200, 100}, {100, 100}, radii);
    EXPECT_EQ(radii, (SIZE{100, 73}));
    win16::testing::ResetDesktop(640, 480);
    CircleRect({200, 100}, {100, 100}, radii);
    EXPECT_EQ(radii, (SIZE{100, 100}));
}

// The box is the whole ellipse, twice the drag each way: 20 by 20 gives 40 by 40. The point (50,
// 50) where the drag began is one end of the arc. Arcs run counterclockwise, so whether it is the
// start or the end depends on the direction.
TEST_F(ToolTest, QuarterArcFollowsTheDragDirection) {
    struct Case {
        RECT drag;
        RECT box;
        POINT start, end;
    };
    const Case cases[] = {
        {{50, 50, 30, 70}, {10, 30, 50, 70}, {30, 70}, {50, 50}},  // left and down
        {{50, 50, 30, 30}, {10, 30, 50, 70}, {50, 50}, {30, 30}},  // left and up
        {{50, 50, 70, 30}, {50, 30, 90, 70}, {70, 30}, {50, 50}},  // right and up
        {{50, 50, 70, 70}, {50, 30, 90, 70}, {50, 50}, {70, 70}},  // right and down
    };
    for (const Case& c : cases) {
        RECT box;
        POINT start, end;
        QuarterArcFromDrag(box, c.drag, start, end);
        EXPECT_EQ(box, c.box);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
}

TEST_F(ToolTest, PointBufferGrowsFourPointsAtATimeAndNeverReadsPastItsCount) {
    PointBuffer& b = gesture.buffer;
    AppendClickPoint(b, {1, 2});
    EXPECT_EQ(b.capacity, 4);
    const POINT two[2] = {{3, 4}, {5, 6}};
    AddBufferPoints(b, two);
    EXPECT_EQ(b.capacity, 4);
    // The fourth point already raises the capacity to 8, although four would fit. At 4 bytes a
    // point, the block is then 32 bytes.
    AppendClickPoint(b, {-7, 8});
    EXPECT_EQ(b.capacity, 8);
    EXPECT_EQ(GlobalSize(b.handle), 32u);
    EXPECT_EQ(BufferPoints(b), (std::vector<POINT>{{1, 2}, {3, 4}, {5, 6}, {-7, 8}}));
    POINT out[3] = {{9, 9}, {9, 9}, {9, 9}};
    GetBufferPoints(b, out, 3);
    EXPECT_EQ(out[0], (POINT{-7, 8}));
    EXPECT_EQ(out[1], (POINT{9, 9}));  // beyond the count: left as it was
    // Index 3 is the last one in use, so only the first of the two points is written; setting
    // points never extends the count.
    SetBufferPoints(b, two, 3);
    EXPECT_EQ(b.count, 4);
    EXPECT_EQ(BufferPoints(b).back(), (POINT{3, 4}));
}

TEST_F(ToolTest, FreehandTakesEverySecondPoint) {
    tool = TOOL_FREEHAND;
    Press({10, 10});
    for (int i = 1; i <= 10; ++i) {
        Move({std::int16_t(10 + 3 * i), std::int16_t(10 + i)});
    }
    EXPECT_EQ(gesture.buffer.count, 6);  // the anchor and 5 more
    DrawingObject* o = Finish();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->area.points.pointCount, 6);
    // Six points of 4 bytes each: the object's block is cut to what it keeps. The path runs right
    // and down, so the anchor is the corner and is stored as (0, 0).
    EXPECT_EQ(GlobalSize(o->area.points.points), 24u);
    std::vector<POINT> points = StoredPoints(*o);
    ASSERT_EQ(points.size(), 6u);
    EXPECT_EQ(points[0], (POINT{0, 0}));
    EXPECT_EQ(o->rect.left, 110);
    EXPECT_TRUE(ScreenAsBefore());
}

TEST_F(ToolTest, AFreeformOfOnePointMakesNothing) {
    tool = TOOL_CURVE;
    Press({10, 10});
    // No move has run, so the state is set by hand. FinishDrawTool is called directly, because
    // Finish would take the only point off first.
    gesture.trackState = 1;
    AppendClickPoint(gesture.buffer, {10, 10});
    EXPECT_EQ(FinishDrawTool(screen.dc(), view.dc(), gesture, tool, drawing, {10, 10}, look,
                             DrawSettings{}),
              nullptr);
    EXPECT_EQ(drawing.count, 0);
    EXPECT_EQ(gesture.buffer.handle, HGLOBAL{});
    EXPECT_TRUE(ScreenAsBefore());
}

TEST_F(ToolTest, MoveOutlineReportsOffsetsMovedAwayFromZero) {
    gesture.anchorPoint = {50, 50};
    gesture.rubberRect = gesture.pasteRect = {40, 40, 70, 60};
    XorMoveOutline(screen.dc(), gesture, {50, 50}, true);  // the first outline
    // Three up from the anchor is reported as -4, and 30 to the left as -31 further on; an offset
    // of 0 stays 0. The rectangle itself moves by the true distance.
    XorMoveOutline(screen.dc(), gesture, {50, 47}, false);
    EXPECT_EQ(gesture.pasteRect, (RECT{40, 37, 70, 57}));
    EXPECT_EQ(gesture.status.a, 0);
    EXPECT_EQ(gesture.status.b, -4);
    XorMoveOutline(screen.dc(), gesture, {20, 47}, false);
    EXPECT_EQ(gesture.status.a, -31);
    // The outline is removed from where it last stood; the point given with this call does not
    // matter.
    XorMoveOutline(screen.dc(), gesture, {0, 0}, true);
    EXPECT_TRUE(ScreenAsBefore());

    Press({10, 10});
    XorRubberBand(screen.dc(), gesture, {40, 30}, false);
    EXPECT_FALSE(ScreenAsBefore());
    XorRubberBand(screen.dc(), gesture, {60, 10}, false);  // flat: a line
    XorRubberBand(screen.dc(), gesture, {0, 0}, true);
    EXPECT_TRUE(ScreenAsBefore());
}

TEST(ShapeBounds, ArcsPiesAndDegenerateShapes) {
    RECT r;
    // The ellipse's centre is (50, 30). Arcs run counterclockwise, so right to top covers one
    // quarter, while swapping the ends covers the other three and fills the box.
    const RECT box{0, 0, 100, 60};
    // A quarter from the right to the top.
    ArcBounds(r, box, {100, 30}, {50, 0}, 1);
    EXPECT_EQ(r, (RECT{50, 0, 100, 30}));
    ArcBounds(r, box, {100, 30}, {50, 0}, 0);
    EXPECT_EQ(r, (RECT{50, 0, 100, 30}));
    // From the top round to the right passes the left and the bottom.
    ArcBounds(r, box, {50, 0}, {100, 30}, 1);
    EXPECT_EQ(r, box);
    // Start equal to end: the whole ellipse.
    ArcBounds(r, box, {90, 10}, {90, 10}, 1);
    EXPECT_EQ(r, box);
    // A box of no size is its own bounds rather than a division by zero.
    ArcBounds(r, {10, 10, 10, 10}, {20, 10}, {10, 0}, 0);
    EXPECT_EQ(r, (RECT{10, 10, 10, 10}));

    const POINT one[1] = {{7, 8}};
    SplineBounds(r, one);
    EXPECT_EQ(r, (RECT{7, 8, 7, 8}));
    PointArrayBounds(r, {});
    EXPECT_EQ(r, RECT{});
    // The first point lies below and to the right of the second, so the bounds must come out with
    // their corners in order.
    const POINT line[2] = {{10, 20}, {0, 5}};
    SplineBounds(r, line);
    EXPECT_EQ(r, (RECT{0, 5, 10, 20}));
}

}  // namespace
