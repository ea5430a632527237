// The canvas driven as a user would: scripted presses, moves and releases on the test clock,
// with the screen checked before and after each gesture.
#include <gtest/gtest.h>
#include <win16/testing.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/canvas.h"
#include "app/frame.h"
#include "app/grid.h"
#include "app/objects.h"
#include "app/tests/shell_fixture.h"
#include "app/undo.h"
#include "app/view.h"
#include "draw/selection.h"
#include "draw/tools.h"
#include "resources/korva_ids.h"

namespace {

using namespace win16::testing;

// One step of a scripted gesture, in canvas client coordinates.
struct Step {
    enum Kind { Down, Move, Up, Wait } kind;
    int x = 0;
    int y = 0;
};
using Script = std::vector<Step>;

Step D(int x, int y) {
    return {Step::Down, x, y};
}
Step M(int x, int y) {
    return {Step::Move, x, y};
}
Step U(int x, int y) {
    return {Step::Up, x, y};
}
Step W(int ms) {
    return {Step::Wait, ms, 0};
}

// A drag from (x, y) by (dx, dy) in a few moves.
Script Drag(int x, int y, int dx, int dy) {
    return {D(x, y), M(x + dx / 3, y + dy / 3), M(x + 2 * dx / 3, y + 2 * dy / 3),
            M(x + dx, y + dy), U(x + dx, y + dy)};
}

Script Join(std::initializer_list<Script> parts) {
    Script out;
    for (const Script& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

class CanvasTest : public app_test::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(Start());
        RunUntilIdle();
        canvas = Wnd->canvasWindow;
        GetClientRect(canvas, &client);
    }

    void Run(const Script& script) {
        for (const Step& step : script) {
            switch (step.kind) {
                case Step::Down:
                    // Far enough in time from the last press that it is no double click.
                    AdvanceClock(1000);
                    MouseDown(ClientPoint(canvas, step.x, step.y));
                    break;
                case Step::Move:
                    MouseMove(ClientPoint(canvas, step.x, step.y));
                    break;
                case Step::Up:
                    MouseUp(ClientPoint(canvas, step.x, step.y));
                    break;
                case Step::Wait:
                    AdvanceClock(DWORD(step.x));
                    break;
            }
            RunUntilIdle();
        }
    }

    std::vector<COLORREF> Screen() const {
        std::vector<COLORREF> pixels;
        pixels.reserve(std::size_t(client.right) * std::size_t(client.bottom));
        for (int y = 0; y < client.bottom; ++y) {
            for (int x = 0; x < client.right; ++x) {
                pixels.push_back(ClientPixel(canvas, x, y));
            }
        }
        return pixels;
    }

    // The pixels that differ between two screens, outside the device rectangle (none given:
    // all of them).
    int ChangedOutside(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b,
                       const RECT& inside = RECT{}) const {
        int changed = 0;
        for (int y = 0; y < client.bottom; ++y) {
            for (int x = 0; x < client.right; ++x) {
                const std::size_t i = std::size_t(y) * std::size_t(client.right) + std::size_t(x);
                if (a[i] != b[i] && !PtInRect(&inside, POINT{std::int16_t(x), std::int16_t(y)})) {
                    ++changed;
                }
            }
        }
        return changed;
    }

    // A logical point of the drawing on the canvas.
    POINT OnCanvas(POINT logical) const {
        HDC dc = GetDC(canvas);
        PrepareCanvasDC(dc);
        LPtoDP(dc, &logical, 1);
        ReleaseDC(canvas, dc);
        return logical;
    }

    // The object's full bounds on the canvas, two pixels wider all round.
    RECT DeviceBounds(const DrawingObject& object) const {
        RECT r;
        GetObjectBounds(r, object);
        const POINT p[2] = {OnCanvas({r.left, r.top}), OnCanvas({r.right, r.bottom})};
        RECT d{std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y), std::max(p[0].x, p[1].x),
               std::max(p[0].y, p[1].y)};
        InflateRect(&d, 2, 2);
        return d;
    }

    void Choose(int tool) {
        SendMessage(Wnd->frameWindow, WM_COMMAND, WPARAM(tool), 0);
        RunUntilIdle();
    }

    // A rectangle object in logical units, shown.
    DrawingObject* AddRectangle(const RECT& logical) {
        DrawingObject* object = NewRectObject(KIND_RECTANGLE, logical, 0, 0);
        object->penWidth = 1;
        ObjectListAppend(Wnd->objects, object);
        InvalidateRect(canvas, nullptr, TRUE);
        RunUntilIdle();
        return object;
    }

    SelectionList& Selection() const { return *CurrentDocument->GetSelection(); }
    WORD Tool() const { return Wnd->gesture.currentTool; }
    bool Checked(int item) const {
        return (GetMenuState(GetMenu(Wnd->frameWindow), UINT(item), MF_BYCOMMAND) & MF_CHECKED) !=
               0;
    }

    HWND canvas{};
    RECT client{};
};

struct ToolCase {
    int tool;
    BYTE kind;
    Script script;
};

// Every drawing tool but the text tools, with the gesture that makes its kind of object.
std::vector<ToolCase> ToolCases() {
    return {
        {TOOL_ARC, KIND_ARC, Drag(100, 100, 90, 60)},
        {TOOL_CIRCLE, KIND_ELLIPSE, Drag(150, 150, 50, 30)},
        {TOOL_ELLIPSE, KIND_ELLIPSE, Drag(100, 100, 90, 60)},
        {TOOL_FREEHAND,
         KIND_POLYLINE,
         {D(100, 100), M(110, 104), M(120, 112), M(130, 125), M(140, 120), M(150, 110), M(160, 130),
          U(160, 130)}},
        {TOOL_HORZ_VERT_LINE, KIND_LINE, Drag(100, 100, 100, 20)},
        {TOOL_LINE, KIND_LINE, Drag(100, 100, 90, 60)},
        {TOOL_ROUND_RECTANGLE, KIND_ROUND_RECTANGLE, Drag(100, 100, 90, 60)},
        {TOOL_RECTANGLE, KIND_RECTANGLE, Drag(100, 100, 90, 60)},
        {TOOL_SQUARE, KIND_RECTANGLE, Drag(150, 150, 40, 20)},
        // The vertices dragged one by one; a click ends the polyline.
        {TOOL_POLYLINE, KIND_POLYLINE,
         Join({Drag(100, 100, 50, 30), Drag(150, 130, 60, -40), {D(210, 90), U(210, 90)}})},
        {TOOL_CURVE, KIND_CURVE,
         Join({Drag(100, 100, 50, 40),
               Drag(150, 140, 50, -40),
               Drag(200, 100, 40, 50),
               {D(240, 150), U(240, 150)}})},
        // The box first, then a drag from the start to the end of the arc.
        {TOOL_ELLIPTICAL_ARC, KIND_ARC,
         Join({Drag(100, 100, 100, 80),
               {D(200, 140), M(210, 140), M(180, 90), M(150, 80), U(150, 80)}})},
        {TOOL_PIE, KIND_PIE,
         Join({Drag(150, 150, 50, 0),
               {D(200, 150), M(205, 140), M(170, 110), M(150, 100), U(150, 100)}})},
        // The chord, then the apex.
        {TOOL_PARABOLA, KIND_PARABOLA,
         Join({Drag(100, 150, 100, 0), {D(150, 150), M(150, 140), M(150, 100), U(150, 100)}})},
    };
}

TEST_F(CanvasTest, EveryToolMakesItsObjectAndLeavesTheRestOfTheScreen) {
    for (const ToolCase& c : ToolCases()) {
        SCOPED_TRACE(c.tool);
        FreeObjectList(Wnd->objects);
        InvalidateRect(canvas, nullptr, TRUE);
        RunUntilIdle();
        Choose(c.tool);
        ASSERT_EQ(Tool(), c.tool);
        const std::vector<COLORREF> before = Screen();
        Run(c.script);
        ASSERT_EQ(Wnd->objects.count, 1);
        const DrawingObject& object = *Wnd->objects.first;
        EXPECT_EQ(object.kind, c.kind);
        EXPECT_EQ(CanvasGesture().trackState, 0);
        EXPECT_EQ(CanvasGesture().buffer.handle, HGLOBAL{});
        EXPECT_EQ(UndoKind(), 5);
        EXPECT_EQ(Selection().GetLength(), 0u);
        EXPECT_EQ(Tool(), c.tool) << "the tool stays for the next shape";
        const std::vector<COLORREF> after = Screen();
        EXPECT_GT(ChangedOutside(before, after), 0) << "the object is drawn";
        EXPECT_EQ(ChangedOutside(before, after, DeviceBounds(object)), 0);
        // What the gesture drew is what a repaint draws.
        InvalidateRect(canvas, nullptr, TRUE);
        RunUntilIdle();
        EXPECT_EQ(ChangedOutside(after, Screen()), 0);
    }
}

TEST_F(CanvasTest, ThreePixelsIsAClickAndFourADrag) {
    struct Case {
        int dx, dy;
        bool drag;
    };
    for (const Case& c : {Case{3, 3, false}, Case{-3, 2, false}, Case{4, 0, true},
                          Case{0, -4, true}, Case{3, 4, true}}) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        FreeObjectList(Wnd->objects);
        InvalidateRect(canvas, nullptr, TRUE);
        Choose(TOOL_RECTANGLE);
        const std::vector<COLORREF> before = Screen();
        Run({D(100, 100), M(100 + c.dx, 100 + c.dy), U(100 + c.dx, 100 + c.dy)});
        EXPECT_EQ(Wnd->objects.count, c.drag ? 1 : 0);
        // A click with a drawing tool goes back to the Selector.
        EXPECT_EQ(Tool(), c.drag ? TOOL_RECTANGLE : TOOL_SELECTOR);
        if (!c.drag) {
            EXPECT_EQ(ChangedOutside(before, Screen()), 0);
        }
    }
}

TEST_F(CanvasTest, DrawingClearsTheSelectionWithItsHandles) {
    AddRectangle({100, 100, 300, 250});
    const POINT inside = OnCanvas({200, 170});
    Choose(TOOL_LINE);
    const std::vector<COLORREF> plain = Screen();
    Choose(TOOL_SELECTOR);
    Run({D(inside.x, inside.y), U(inside.x, inside.y)});
    ASSERT_EQ(Selection().GetLength(), 1u);
    Choose(TOOL_LINE);  // the switch itself drops the selection
    EXPECT_EQ(Selection().GetLength(), 0u);
    EXPECT_EQ(ChangedOutside(plain, Screen()), 0);
    Run(Drag(300, 200, 60, 40));
    ASSERT_EQ(Wnd->objects.count, 2);
    EXPECT_EQ(ChangedOutside(plain, Screen(), DeviceBounds(*Wnd->objects.first->previous)), 0);
}

TEST_F(CanvasTest, ClickPicksAndAClickBesideDropsWithTheScreenRestored) {
    DrawingObject* box = AddRectangle({100, 100, 300, 250});
    const std::vector<COLORREF> plain = Screen();
    const POINT inside = OnCanvas({200, 170});
    Run({D(inside.x, inside.y), U(inside.x, inside.y)});
    ASSERT_EQ(Selection().GetLength(), 1u);
    EXPECT_EQ(Selection().GetFirst(), box);
    EXPECT_TRUE(Selection().handlesShown);
    const std::vector<COLORREF> handles = Screen();
    EXPECT_GT(ChangedOutside(plain, handles), 0);
    // A repaint shows the same handles.
    InvalidateRect(canvas, nullptr, TRUE);
    RunUntilIdle();
    EXPECT_EQ(ChangedOutside(handles, Screen()), 0);
    Run({D(5, 5), U(5, 5)});
    EXPECT_EQ(Selection().GetLength(), 0u);
    EXPECT_EQ(ChangedOutside(plain, Screen()), 0);
}

TEST_F(CanvasTest, HoldingTheButton150MsStartsAMoveThatEndsWithoutChangingTheDrawing) {
    DrawingObject* box = AddRectangle({100, 100, 300, 250});
    const RECT rect = box->rect;
    const std::vector<COLORREF> plain = Screen();
    const POINT inside = OnCanvas({200, 170});

    // 149 ms is still a click: the object is picked, no move.
    Run({D(inside.x, inside.y), W(149), U(inside.x, inside.y)});
    EXPECT_EQ(Selection().GetFirst(), box);
    EXPECT_EQ(Wnd->gesture.moveActive, 0);
    Run({D(5, 5), U(5, 5)});
    ASSERT_EQ(ChangedOutside(plain, Screen()), 0);

    Run({D(inside.x, inside.y), W(150)});
    EXPECT_EQ(Wnd->gesture.moveActive, 1);
    EXPECT_EQ(Selection().GetFirst(), box);
    EXPECT_FALSE(Selection().handlesShown);
    EXPECT_GT(ChangedOutside(plain, Screen()), 0) << "the move outline";
    Run({M(inside.x + 30, inside.y + 20), M(inside.x + 40, inside.y + 25)});
    EXPECT_EQ(CanvasGesture().pasteRect.left - CanvasGesture().rubberRect.left, 40);
    Run({U(inside.x + 40, inside.y + 25)});
    EXPECT_EQ(Wnd->gesture.moveActive, 0);
    EXPECT_EQ(box->rect.left, rect.left);
    EXPECT_EQ(box->rect.top, rect.top);
    EXPECT_TRUE(Selection().handlesShown);
    Run({D(5, 5), U(5, 5)});
    EXPECT_EQ(ChangedOutside(plain, Screen()), 0);
}

TEST_F(CanvasTest, RubberBandSelectsWhatLiesInsideAndShiftClickToggles) {
    DrawingObject* a = AddRectangle({100, 100, 200, 200});
    DrawingObject* b = AddRectangle({400, 100, 500, 200});
    DrawingObject* far = AddRectangle({1500, 1000, 1600, 1100});
    const std::vector<COLORREF> plain = Screen();
    const POINT p[4] = {OnCanvas({50, 50}), OnCanvas({700, 400}), OnCanvas({150, 150}),
                        OnCanvas({450, 150})};

    Run({D(p[0].x, p[0].y), M(p[1].x, p[1].y), U(p[1].x, p[1].y)});
    EXPECT_EQ(Selection().GetLength(), 2u);
    EXPECT_TRUE(Selection().IsSelected(a));
    EXPECT_TRUE(Selection().IsSelected(b));
    EXPECT_FALSE(Selection().IsSelected(far));
    EXPECT_EQ(Selection().kind, SELECTION_SEVERAL);
    Run({D(5, 5), U(5, 5)});
    EXPECT_EQ(ChangedOutside(plain, Screen()), 0) << "band and handles gone";

    // Shift-click adds to a selection and takes a selected object out again.
    Run({D(p[2].x, p[2].y), U(p[2].x, p[2].y)});
    KeyDown(VK_SHIFT);
    RunUntilIdle();
    Run({D(p[3].x, p[3].y), U(p[3].x, p[3].y)});
    EXPECT_EQ(Selection().GetLength(), 2u);
    EXPECT_TRUE(Selection().IsSelected(b));
    Run({D(p[2].x, p[2].y), U(p[2].x, p[2].y)});
    EXPECT_EQ(Selection().GetLength(), 1u);
    EXPECT_FALSE(Selection().IsSelected(a));
    KeyUp(VK_SHIFT);
    RunUntilIdle();
}

// Escape, the right button and any menu command end a gesture and take its feedback off the
// screen.
TEST_F(CanvasTest, EscapeAndTheRightButtonCancelWithTheScreenRestored) {
    AddRectangle({600, 600, 700, 700});
    const std::vector<COLORREF> plain = Screen();
    struct Case {
        int tool;
        Script script;  // left with the gesture open
    };
    const std::vector<Case> cases = {
        {TOOL_RECTANGLE, {D(100, 100), M(150, 140), M(180, 160)}},
        {TOOL_CIRCLE, {D(150, 150), M(170, 160), M(190, 170)}},
        {TOOL_SELECTOR, {D(100, 100), M(150, 140), M(180, 160)}},
        {TOOL_FREEHAND, {D(100, 100), M(110, 110), M(120, 115), M(130, 130)}},
        {TOOL_POLYLINE, Join({Drag(100, 100, 50, 30), {D(150, 130), M(180, 100), M(200, 90)}})},
        {TOOL_CURVE, Join({Drag(100, 100, 50, 40), {D(150, 140), M(180, 100), M(200, 90)}})},
        {TOOL_PIE, Join({Drag(150, 150, 40, 0), {D(190, 150), M(195, 140), M(170, 110)}})},
    };
    enum Ending { Escape, RightButton, MenuCommand };
    for (Ending ending : {Escape, RightButton, MenuCommand}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.tool << " ended by " << ending);
            Choose(c.tool);
            Run(c.script);
            EXPECT_GT(ChangedOutside(plain, Screen()), 0);
            if (ending == RightButton) {
                MouseDown(ClientPoint(canvas, 200, 90), 1);
                MouseUp(ClientPoint(canvas, 200, 90), 1);
            } else if (ending == Escape) {
                Key(VK_ESCAPE);
            } else {
                SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_LINK_MODE_EDIT, 0);
            }
            RunUntilIdle();
            EXPECT_EQ(ChangedOutside(plain, Screen()), 0);
            EXPECT_EQ(Tool(), c.tool) << "a gesture ended: the tool stays";
            EXPECT_EQ(CanvasGesture().trackState, 0);
            Run({U(200, 90)});  // the left button let go: nothing more happens
            EXPECT_EQ(Wnd->objects.count, 1);
            EXPECT_EQ(ChangedOutside(plain, Screen()), 0);
        }
    }
}

TEST_F(CanvasTest, EscapeBetweenThePressesFinishesAMultiStepShape) {
    Choose(TOOL_POLYLINE);
    Run(Join({Drag(100, 100, 50, 30), Drag(150, 130, 60, -40)}));
    EXPECT_NE(CanvasGesture().trackState, 0);
    Key(VK_ESCAPE);
    RunUntilIdle();
    ASSERT_EQ(Wnd->objects.count, 1);
    EXPECT_EQ(Wnd->objects.first->kind, KIND_POLYLINE);
    EXPECT_EQ(Wnd->objects.first->area.points.pointCount, 3);
    // Any menu command ends the next one the same way.
    Run(Join({Drag(300, 100, 50, 30), Drag(350, 130, 60, -40)}));
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_REDRAW, 0);
    RunUntilIdle();
    EXPECT_EQ(Wnd->objects.count, 2);
}

TEST_F(CanvasTest, PressAndHoldAddsAPolylineVertexWithoutMoving) {
    Choose(TOOL_POLYLINE);
    Run(Drag(100, 100, 50, 30));
    Run({D(150, 130), W(150), U(150, 130)});  // held: a vertex where the press was
    Run({D(150, 130), M(200, 90), U(200, 90), D(200, 90), U(200, 90)});
    ASSERT_EQ(Wnd->objects.count, 1);
    EXPECT_EQ(Wnd->objects.first->area.points.pointCount, 4);
}

TEST_F(CanvasTest, ToolsSwitchFromTheButtonsTheMenuAndEscape) {
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_SHOW_TOOLS, 0);
    RunUntilIdle();
    HWND line = Wnd->toolButtons[TOOL_LINE - TOOL_SELECTOR];
    ASSERT_TRUE(IsWindowVisible(line));
    // Something to undo: a command reaching the frame would clear it.
    Choose(TOOL_RECTANGLE);
    Run(Drag(100, 100, 50, 50));
    ASSERT_EQ(UndoKind(), 5);
    Click(ClientPoint(line, 10, 10));
    RunUntilIdle();
    EXPECT_EQ(Tool(), TOOL_LINE);
    EXPECT_EQ(Wnd->currentToolButton, line);
    EXPECT_TRUE(Checked(TOOL_LINE));
    EXPECT_FALSE(Checked(TOOL_RECTANGLE));
    EXPECT_EQ(UndoKind(), 5) << "the button switched by itself, not through a command";
    EXPECT_EQ(SavedTool(), TOOL_SELECTOR);

    Choose(TOOL_PIE);
    EXPECT_EQ(Tool(), TOOL_PIE);
    EXPECT_EQ(Wnd->currentToolButton, Wnd->toolButtons[TOOL_PIE - TOOL_SELECTOR]);
    EXPECT_FALSE(Checked(TOOL_LINE));
    Key(VK_ESCAPE);
    RunUntilIdle();
    EXPECT_EQ(Tool(), TOOL_SELECTOR);
    Key(VK_ESCAPE);
    RunUntilIdle();
    EXPECT_EQ(Tool(), TOOL_PIE);
    Key(VK_F2);
    RunUntilIdle();
    EXPECT_EQ(Tool(), TOOL_SELECTOR);
    // The right button with nothing in progress goes back too.
    MouseDown(ClientPoint(canvas, 50, 50), 1);
    MouseUp(ClientPoint(canvas, 50, 50), 1);
    RunUntilIdle();
    EXPECT_EQ(Tool(), TOOL_PIE);
}

TEST_F(CanvasTest, ZoomAreaPushesTheDraggedViewAndReturnsToTheSelector) {
    Choose(TOOL_ZOOM_AREA);
    EXPECT_TRUE(Checked(IDM_ZOOM_AREA));
    const std::vector<COLORREF> plain = Screen();
    Run({D(100, 100), M(150, 140), M(200, 160)});
    EXPECT_GT(ChangedOutside(plain, Screen()), 0);
    Run({U(200, 160)});
    EXPECT_EQ(ViewIndex, 1);
    EXPECT_EQ(Tool(), TOOL_SELECTOR);
    EXPECT_FALSE(Checked(IDM_ZOOM_AREA));
    // A click without a drag only returns to the Selector.
    Choose(TOOL_ZOOM_AREA);
    Run({D(100, 100), U(100, 100)});
    EXPECT_EQ(ViewIndex, 1);
    EXPECT_EQ(Tool(), TOOL_SELECTOR);
}

TEST_F(CanvasTest, SnappingAnchorsTheShapeOnTheGridAndSnapsItsCorner) {
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_SHOW_GRID, 0);
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_SNAP, 0);
    RunUntilIdle();
    ASSERT_TRUE(statusFlags & STATUS_SNAP_ON);
    const POINT anchor = SnapToGrid(HDC{}, POINT{}, 103, 101, true);
    const POINT corner = SnapToGrid(HDC{}, anchor, 147, 150, false);
    ASSERT_FALSE(anchor.x == 101 && anchor.y == 103) << "the test needs a point off the grid";
    Choose(TOOL_RECTANGLE);
    const std::vector<COLORREF> before = Screen();
    Run({D(101, 103), M(120, 120), M(150, 147), U(150, 147)});
    EXPECT_EQ(CanvasGesture().pressPoint.x, anchor.x);
    EXPECT_EQ(CanvasGesture().pressPoint.y, anchor.y);
    EXPECT_EQ(CanvasGesture().lastPoint.x, corner.x);
    EXPECT_EQ(CanvasGesture().lastPoint.y, corner.y);
    ASSERT_EQ(Wnd->objects.count, 1);
    EXPECT_EQ(ChangedOutside(before, Screen(), DeviceBounds(*Wnd->objects.first)), 0);
}

TEST_F(CanvasTest, CrosshairFollowsThePointerAndSurvivesARepaintOnce) {
    const std::vector<COLORREF> plain = Screen();
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_SHOW_CROSSHAIRS, 0);
    ASSERT_TRUE(CrosshairShown);
    Run({M(100, 80), M(120, 90)});
    EXPECT_EQ(ClientPixel(canvas, 50, 90), RGB(0, 0, 0));
    EXPECT_EQ(ClientPixel(canvas, 120, 40), RGB(0, 0, 0));
    EXPECT_EQ(ClientPixel(canvas, 50, 80), RGB(255, 255, 255)) << "the old one is gone";
    const std::vector<COLORREF> shown = Screen();
    InvalidateRect(canvas, nullptr, TRUE);
    RunUntilIdle();
    EXPECT_EQ(ChangedOutside(shown, Screen()), 0);
    // A shape drawn with the crosshair on: hidden again, only the shape is left.
    Choose(TOOL_RECTANGLE);
    Run(Drag(200, 150, 80, 60));
    ASSERT_EQ(Wnd->objects.count, 1);
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_SHOW_CROSSHAIRS, 0);
    RunUntilIdle();
    EXPECT_FALSE(CrosshairShown);
    EXPECT_EQ(ChangedOutside(plain, Screen(), DeviceBounds(*Wnd->objects.first)), 0);
}

// One object of every kind the tools make, one of them selected; the screen goes to the file
// KORVA_CANVAS_PNG names.
TEST_F(CanvasTest, DrawingOfEveryKind) {
    for (int command : {IDM_SHOW_TOOLS, IDM_SHOW_GRID, IDM_SHOW_PAGES, IDM_SHOW_RULERS}) {
        SendMessage(Wnd->frameWindow, WM_COMMAND, WPARAM(command), 0);
    }
    RunUntilIdle();
    int n = 0;
    for (ToolCase c : ToolCases()) {
        const int dx = (n % 4) * 130 - 70, dy = (n / 4) * 100 - 80;
        for (Step& s : c.script) {
            if (s.kind != Step::Wait) {
                s.x += dx;
                s.y += dy;
            }
        }
        Choose(c.tool);
        Run(c.script);
        ++n;
        ASSERT_EQ(Wnd->objects.count, n) << c.tool;
    }
    Choose(TOOL_SELECTOR);
    Run({D(80, 50), U(80, 50)});
    if (const char* path = std::getenv("KORVA_CANVAS_PNG")) {
        EXPECT_TRUE(SaveScreenPng(path));
    }
}

}  // namespace
