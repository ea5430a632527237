// The canvas driven as a user would: scripted presses, moves and releases on the test clock,
// with the screen checked before and after each gesture.
#include <gtest/gtest.h>
#include <win16/testing.h>
#include <win16/testing_dialogs.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/adapter.h"
#include "app/canvas.h"
#include "app/document.h"
#include "app/frame.h"
#include "app/grid.h"
#include "app/objects.h"
#include "app/tests/shell_fixture.h"
#include "app/undo.h"
#include "app/view.h"
#include "data/tables.h"
#include "draw/duplicate.h"
#include "draw/geometry.h"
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

class CanvasTest : public app_test::StartedShellTest {
  protected:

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

    // A logical point of the drawing on the canvas, and a point of the canvas in the drawing.
    POINT OnCanvas(POINT logical) const { return Convert(logical, true); }
    POINT Logical(POINT device) const { return Convert(device, false); }
    POINT Convert(POINT p, bool toDevice) const {
        HDC dc = GetDC(canvas);
        PrepareCanvasDC(dc);
        if (toDevice) {
            LPtoDP(dc, &p, 1);
        } else {
            DPtoLP(dc, &p, 1);
        }
        ReleaseDC(canvas, dc);
        return p;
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

// A horizontal or vertical line has a rectangle of no height or width: a click on it, two
// pixels before it or one after it picks it and shows its handles, a click further off does not;
// held, it moves.
TEST_F(CanvasTest, FlatLinesArePickedByAClickOnOrBesideThem) {
    struct Case {
        int tool;
        int dx, dy;  // the drag that draws the line from (100, 100)
    };
    for (const Case& c : {Case{TOOL_HORZ_VERT_LINE, 100, 0}, Case{TOOL_HORZ_VERT_LINE, 0, 80},
                          Case{TOOL_LINE, 100, 0}, Case{TOOL_LINE, 0, 80}}) {
        SCOPED_TRACE(testing::Message() << c.tool << " " << c.dx << "," << c.dy);
        Selection().Clear();  // the last case's line goes
        FreeObjectList(Wnd->objects);
        InvalidateRect(canvas, nullptr, TRUE);
        RunUntilIdle();
        Choose(c.tool);
        Run(Drag(100, 100, c.dx, c.dy));
        ASSERT_EQ(Wnd->objects.count, 1);
        DrawingObject* line = Wnd->objects.first;
        Choose(TOOL_SELECTOR);
        const std::vector<COLORREF> plain = Screen();
        const bool horizontal = c.dy == 0;
        for (int off = -3; off <= 2; ++off) {
            SCOPED_TRACE(off);
            const int x = horizontal ? 150 : 100 + off, y = horizontal ? 100 + off : 140;
            Run({D(x, y), U(x, y)});
            const bool hit = off >= -2 && off <= 1;
            EXPECT_EQ(Selection().GetLength(), hit ? 1u : 0u);
            if (hit) {
                EXPECT_EQ(Selection().GetFirst(), line);
                EXPECT_TRUE(Selection().handlesShown);
                EXPECT_GT(ChangedOutside(plain, Screen()), 0) << "the handles";
            }
            Run({D(5, 5), U(5, 5)});
            EXPECT_EQ(ChangedOutside(plain, Screen()), 0);
        }
        const RECT before = line->rect;
        Run({D(horizontal ? 150 : 101, horizontal ? 101 : 140), W(150), M(170, 160), M(190, 180),
             U(190, 180)});
        EXPECT_NE(line->rect.left, before.left) << "held and dragged, the line moves";
        EXPECT_NE(line->rect.top, before.top);
    }
}

TEST_F(CanvasTest, HoldingTheButton150MsStartsAMoveOfTheObjectUnderThePress) {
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
    // Let go where it was held: nothing moves and the outline goes.
    Run({U(inside.x, inside.y)});
    EXPECT_EQ(Wnd->gesture.moveActive, 0);
    EXPECT_EQ(box->rect.left, rect.left);
    EXPECT_EQ(box->rect.top, rect.top);
    EXPECT_TRUE(Selection().handlesShown);
    Run({D(5, 5), U(5, 5)});
    EXPECT_EQ(ChangedOutside(plain, Screen()), 0);
}

// Held and dragged, the selection moves by the outline's offset (on the grid when snapping is
// on); the screen then shows it only at its new place, as a full repaint does.
TEST_F(CanvasTest, DraggingAHeldObjectMovesItByTheOutlinesOffset) {
    for (bool snap : {false, true}) {
        SCOPED_TRACE(snap);
        FreeObjectList(Wnd->objects);
        if (snap) {
            SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_SNAP, 0);
            ASSERT_TRUE(statusFlags & STATUS_SNAP_ON);
        }
        InvalidateRect(canvas, nullptr, TRUE);
        RunUntilIdle();
        const std::vector<COLORREF> empty = Screen();
        DrawingObject* box = AddRectangle({100, 100, 300, 250});
        const RECT rect = box->rect;
        const POINT origin{box->originX, box->originY};
        const POINT inside = OnCanvas({200, 170});
        RecordUndo(0);
        Run({D(inside.x, inside.y), W(150), M(inside.x + 30, inside.y + 20),
             M(inside.x + 43, inside.y + 27), U(inside.x + 43, inside.y + 27)});
        const ToolGesture& g = CanvasGesture();
        const POINT from = Logical({g.rubberRect.left, g.rubberRect.top});
        const POINT to = Logical({g.pasteRect.left, g.pasteRect.top});
        const int dx = to.x - from.x, dy = to.y - from.y;
        EXPECT_NE(dx, 0);
        EXPECT_NE(dy, 0);
        if (!snap) {
            EXPECT_EQ(g.pasteRect.left - g.rubberRect.left, 43);
            EXPECT_EQ(g.pasteRect.top - g.rubberRect.top, 27);
        } else {
            EXPECT_FALSE(g.pasteRect.left - g.rubberRect.left == 43 &&
                         g.pasteRect.top - g.rubberRect.top == 27)
                << "the offset is on the grid";
        }
        EXPECT_EQ(box->rect.left, rect.left + dx);
        EXPECT_EQ(box->rect.top, rect.top + dy);
        EXPECT_EQ(box->rect.right, rect.right + dx);
        EXPECT_EQ(box->originX, origin.x + dx);
        EXPECT_EQ(box->originY, origin.y + dy);
        EXPECT_EQ(Wnd->objects.count, 1);
        EXPECT_EQ(UndoKind(), 1);
        EXPECT_TRUE(GetModified());
        EXPECT_EQ(Selection().GetFirst(), box);
        EXPECT_TRUE(Selection().handlesShown);
        EXPECT_EQ(Selection().rect.left, box->rect.left) << "the selection rectangle follows";
        const std::vector<COLORREF> moved = Screen();
        InvalidateRect(canvas, nullptr, TRUE);
        RunUntilIdle();
        EXPECT_EQ(ChangedOutside(moved, Screen()), 0);
        Run({D(5, 5), U(5, 5)});
        EXPECT_EQ(ChangedOutside(empty, Screen(), DeviceBounds(*box)), 0)
            << "nothing left at the old place";
    }
}

// Shift held as the drag ends: copies of the selection at the offset become the selection and
// the originals stay where they were.
TEST_F(CanvasTest, ShiftDragDuplicatesTheSelection) {
    DrawingObject* a = AddRectangle({100, 100, 200, 200});
    DrawingObject* b = AddRectangle({300, 100, 400, 180});
    const RECT ra = a->rect, rb = b->rect;
    const POINT p[2] = {OnCanvas({50, 50}), OnCanvas({600, 400})};
    Run({D(p[0].x, p[0].y), M(p[1].x, p[1].y), U(p[1].x, p[1].y)});
    ASSERT_EQ(Selection().GetLength(), 2u);
    const POINT inside = OnCanvas({150, 150});
    Run({D(inside.x, inside.y), W(150), M(inside.x + 20, inside.y + 50)});
    KeyDown(VK_SHIFT);
    RunUntilIdle();
    Run({M(inside.x + 40, inside.y + 60), U(inside.x + 40, inside.y + 60)});
    KeyUp(VK_SHIFT);
    RunUntilIdle();

    const POINT from = Logical({CanvasGesture().rubberRect.left, CanvasGesture().rubberRect.top});
    const POINT to = Logical({CanvasGesture().pasteRect.left, CanvasGesture().pasteRect.top});
    const int dx = to.x - from.x, dy = to.y - from.y;
    ASSERT_EQ(Wnd->objects.count, 4);
    EXPECT_EQ(a->rect.left, ra.left);
    EXPECT_EQ(b->rect.top, rb.top);
    DrawingObject* copyA = b->next;
    DrawingObject* copyB = copyA->next;
    EXPECT_EQ(copyA->rect.left, ra.left + dx);
    EXPECT_EQ(copyA->rect.top, ra.top + dy);
    EXPECT_EQ(copyB->rect.left, rb.left + dx);
    EXPECT_EQ(copyB->rect.bottom, rb.bottom + dy);
    EXPECT_EQ(Selection().GetLength(), 2u);
    EXPECT_TRUE(Selection().IsSelected(copyA));
    EXPECT_TRUE(Selection().IsSelected(copyB));
    EXPECT_FALSE(Selection().IsSelected(a));
    EXPECT_TRUE(Selection().handlesShown);
    EXPECT_EQ(UndoKind(), 15);
    const std::vector<COLORREF> shown = Screen();
    InvalidateRect(canvas, nullptr, TRUE);
    RunUntilIdle();
    EXPECT_EQ(ChangedOutside(shown, Screen()), 0);
}

// A table PARTS with one attribute and a template symbol (a rectangle of 80 x 40), current and
// chosen for table mode as a click in the object palette leaves it.
KceTable* ChoosePartsTable() {
    if (KceTable* table = FindTableByName(CurrentDocument, "PARTS")) {
        CurrentDocument->SelectTable(table);
        return table;
    }
    KceTable* table = NewTable(CurrentDocument, "PARTS");
    AddAttribute(HWND{}, table, "CODE", 'C', ' ', "", 8, 0);
    DrawingObject* prototype = NewDrawingObject();
    prototype->kind = KIND_RECORD_SYMBOL;
    prototype->rect = {0, 0, 80, 40};
    DrawingObject* box = NewRectObject(KIND_RECTANGLE, {0, 0, 80, 40}, 0, 0);
    box->penWidth = 1;
    box->parent = prototype;
    ObjectListAppend(prototype->area.record.members, box);
    table->prototype = prototype;
    CurrentDocument->SetCurrentTable(table);
    CurrentDocument->SelectTable(table);
    return table;
}

// A table dropped from the object palette, or placed by holding the button in table mode: a
// copy of its template symbol with its top-left at the point (on the grid when snapping is on)
// and a new record of the table.
TEST_F(CanvasTest, TableModePlacesTheTemplateSymbolWithARecord) {
    enum How { Dropped, DroppedSnapped, Held };
    for (How how : {Dropped, DroppedSnapped, Held}) {
        SCOPED_TRACE(int(how));
        if (how == DroppedSnapped) {
            SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_SNAP, 0);
        } else if (statusFlags & STATUS_SNAP_ON) {
            SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_SNAP, 0);
        }
        ASSERT_EQ((statusFlags & STATUS_SNAP_ON) != 0, how == DroppedSnapped);
        KceTable* table = ChoosePartsTable();
        ASSERT_EQ(Selection().kind, SELECTION_TABLE);
        RecordUndo(5);
        const std::vector<COLORREF> before = Screen();
        const int objects = Wnd->objects.count;
        const POINT at{std::int16_t(103 + 150 * how), 151};
        POINT expected = at;
        if (how == Held) {
            Run({D(at.x, at.y), W(150)});
            EXPECT_EQ(Wnd->gesture.moveActive, 1);
            EXPECT_GT(ChangedOutside(before, Screen()), 0) << "the template's outline";
            Run({U(at.x, at.y)});
        } else {
            if (how == DroppedSnapped) {
                expected = SnapToGrid(HDC{}, POINT{}, at.y, at.x, true);
                ASSERT_FALSE(expected.x == at.x && expected.y == at.y);
            }
            SendMessage(canvas, KCE_TABLE_DROPPED, 0, MAKELPARAM(at.x, at.y));
            RunUntilIdle();
        }
        ASSERT_EQ(Wnd->objects.count, objects + 1);
        DrawingObject* symbol = Wnd->objects.first->previous;
        EXPECT_EQ(symbol->kind, KIND_RECORD_SYMBOL);
        const POINT origin = Logical(expected);
        EXPECT_EQ(symbol->originX, origin.x);
        EXPECT_EQ(symbol->originY, origin.y);
        EXPECT_EQ(symbol->rect.left, origin.x);
        EXPECT_EQ(symbol->rect.bottom, origin.y + 40);
        EXPECT_EQ(symbol->area.record.members.first, table->prototype->area.record.members.first);
        KceObject* record = symbol->area.record.record;
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->table, table);
        EXPECT_EQ(record->symbol, symbol);
        EXPECT_EQ(record->state, '1');
        EXPECT_EQ(table->recordCount, DWORD(how) + 1);
        EXPECT_STRNE(record->name, "");
        EXPECT_EQ(Wnd->gesture.moveActive, 0);
        EXPECT_TRUE(GetModified());
        EXPECT_EQ(UndoKind(), 0) << "a dropped symbol cannot be undone";
        EXPECT_EQ(ChangedOutside(before, Screen(), DeviceBounds(*symbol)), 0)
            << "no outline left behind";
        EXPECT_GT(ChangedOutside(before, Screen()), 0) << "the symbol is drawn";
        const std::vector<COLORREF> shown = Screen();
        InvalidateRect(canvas, nullptr, TRUE);
        RunUntilIdle();
        EXPECT_EQ(ChangedOutside(shown, Screen()), 0);
    }
}

TEST_F(CanvasTest, APaletteDropOutsideTableModePlacesNothing) {
    ChoosePartsTable();
    CurrentDocument->GetSelection()->Clear();
    SendMessage(canvas, KCE_TABLE_DROPPED, 0, MAKELPARAM(200, 150));
    RunUntilIdle();
    EXPECT_EQ(Wnd->objects.count, 0);
}

// Dimension units to logical units: a unit of drawing (inch or centimetre) holds so many
// dimension units (the scale).
TEST_F(CanvasTest, DimensionUnitsBecomeLogicalLengths) {
    constexpr BYTE INCHES = 0x02;  // RulerGrid.flags: the unit of drawing is the inch
    struct Case {
        bool inches;
        double scale, value;
        double units;  // the length in units of drawing
    };
    for (const Case& c :
         {Case{true, 1.0, 1.0, 1.0}, Case{true, 1.0, 0.5, 0.5}, Case{true, 100.0, 250.0, 2.5},
          Case{true, 0.0, 1.0, 0.0}, Case{false, 1.0, 3.0, 3.0}}) {
        SCOPED_TRACE(testing::Message() << c.inches << " " << c.scale << " " << c.value);
        RulerGrid.flags =
            c.inches ? BYTE(RulerGrid.flags | INCHES) : BYTE(RulerGrid.flags & ~INCHES);
        const int unit = int(UnitLength(0));  // an inch or a centimetre in logical units
        ASSERT_GT(unit, 10);
        Dimensions.scale = c.scale;
        EXPECT_EQ(UnitsToDevice(0, c.value), int(unit * c.units));
    }
    RulerGrid.flags |= INCHES;
    Dimensions.scale = 1.0;
}

// Arrays of the selection: rows and columns of copies whose steps are the selection's size
// plus the spacing, or with the edge flags the spacing alone.
TEST_F(CanvasTest, ArrayMakesCopiesAtTheSpacingsOfBothMeanings) {
    const int inch = int(UnitLength(0));
    struct Case {
        double across, down;
        BYTE flags;
        int stepX, stepY;  // in logical units; the selection is one inch by 60
    };
    const std::vector<Case> cases = {
        {0.5, 0.25, 0, inch + UnitsToDevice(0, 0.5), 60 + UnitsToDevice(1, 0.25)},
        {2.0, 1.0, ARRAY_ACROSS_EDGES | ARRAY_DOWN_EDGES, UnitsToDevice(0, 2.0),
         UnitsToDevice(1, 1.0)},
        {1.0, 0.0, ARRAY_ACROSS_EDGES, inch, 60},  // edge to edge, as a gap of 0
        {0.0, 0.0, 0, inch, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.across << " " << int(c.flags));
        FreeObjectList(Wnd->objects);
        DrawingObject* box = AddRectangle({40, 30, std::int16_t(40 + inch), 90});
        box->penWidth = 0;
        CurrentDocument->GetSelection()->Add(box);
        ComputeSelectionRect();
        MakeArray(HWND{}, 2, 3, c.across, c.down, c.flags);
        ASSERT_EQ(Wnd->objects.count, 6);
        const DrawingObject* copy = box->next;
        for (int i = 0; i < 2; ++i) {
            for (int j = 0; j < 3; ++j) {
                if (i == 0 && j == 0) {
                    continue;
                }
                SCOPED_TRACE(testing::Message() << i << "," << j);
                EXPECT_EQ(copy->rect.left, 40 + j * c.stepX);
                EXPECT_EQ(copy->rect.top, 30 + i * c.stepY);
                EXPECT_EQ(copy->rect.right - copy->rect.left, inch);
                copy = copy->next;
            }
        }
        EXPECT_EQ(Selection().GetLength(), 1u) << "the copies are not selected";
        EXPECT_EQ(Selection().GetFirst(), box);
        CurrentDocument->GetSelection()->Clear();
    }
    // One row and one column is the selection itself.
    FreeObjectList(Wnd->objects);
    DrawingObject* box = AddRectangle({40, 30, 140, 90});
    CurrentDocument->GetSelection()->Add(box);
    ComputeSelectionRect();
    MakeArray(HWND{}, 1, 1, 1.0, 1.0, 0);
    EXPECT_EQ(Wnd->objects.count, 1);
    // Beyond the drawing: message 13 and nothing made; also for a copy within the old limit of
    // 65536 whose far edge would pass the largest coordinate and wrap round.
    messages.Answer(2);
    MakeArray(HWND{}, 1, 400, 1.0, 0.0, 0);
    CurrentDocument->GetSelection()->Clear();
    FreeObjectList(Wnd->objects);
    CurrentDocument->GetSelection()->Add(AddRectangle({20000, 30, 20100, 90}));
    ComputeSelectionRect();
    MakeArray(HWND{}, 1, 2, 20000.0 / UnitLength(0), 0.0, ARRAY_ACROSS_EDGES);
    EXPECT_EQ(Wnd->objects.count, 1);
    EXPECT_EQ(messages.Numbers(), (std::vector<int>{13, 13}));
}

// Graphics > Array asks the engine's Array dialog and makes what it answers; the copies are
// drawn, as a repaint shows them.
TEST_F(CanvasTest, TheArrayCommandMakesWhatTheDialogAnswers) {
    DrawingObject* box = AddRectangle({40, 30, 140, 90});
    const POINT inside = OnCanvas({90, 60});
    Run({D(inside.x, inside.y), U(inside.x, inside.y)});
    ASSERT_EQ(Selection().GetFirst(), box);
    // The dialog starts from the last parameters: two rows and two columns, no spacing.
    ArrayParameters answer;
    answer.rows = 2;
    answer.columns = 2;
    CurrentDocument->GetMainKorva()->SetArrayParameters(answer);
    OnNextDialog([](HWND) { PressEnter(); });
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_ARRAY, 0);
    RunUntilIdle();
    ASSERT_EQ(Wnd->objects.count, 4);
    const DrawingObject* last = Wnd->objects.first->previous;
    EXPECT_EQ(last->rect.left, 140);
    EXPECT_EQ(last->rect.top, 90);
    const std::vector<COLORREF> shown = Screen();
    InvalidateRect(canvas, nullptr, TRUE);
    RunUntilIdle();
    EXPECT_EQ(ChangedOutside(shown, Screen()), 0);
    // Cancel makes nothing.
    OnNextDialog([](HWND) { PressEscape(); });
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_ARRAY, 0);
    RunUntilIdle();
    EXPECT_EQ(Wnd->objects.count, 4);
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

// Closing the drawing (New) goes back to the Selector with its button pressed and its menu
// item checked, and Esc stays with it.
TEST_F(CanvasTest, ClosingTheDrawingPressesTheSelectorsButton) {
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_SHOW_TOOLS, 0);
    RunUntilIdle();
    auto pressed = [&] {
        std::vector<int> tools;
        for (int i = 0; i <= TOOL_LINE - TOOL_SELECTOR; ++i) {
            if (ClientPixel(Wnd->toolButtons[i], 12, 4) != RGB(192, 192, 192)) {
                tools.push_back(TOOL_SELECTOR + i);
            }
        }
        return tools;
    };
    Choose(TOOL_LINE);
    ASSERT_EQ(pressed(), std::vector<int>{TOOL_LINE});
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_NEW, 0);
    RunUntilIdle();
    EXPECT_EQ(Tool(), TOOL_SELECTOR);
    EXPECT_EQ(Wnd->currentToolButton, Wnd->toolButtons[0]);
    EXPECT_EQ(pressed(), std::vector<int>{TOOL_SELECTOR});
    EXPECT_TRUE(Checked(TOOL_SELECTOR));
    EXPECT_FALSE(Checked(TOOL_LINE));
    Key(VK_ESCAPE);
    RunUntilIdle();
    EXPECT_EQ(Tool(), TOOL_SELECTOR);
    Choose(TOOL_LINE);
    Choose(TOOL_SELECTOR);
    EXPECT_EQ(pressed(), std::vector<int>{TOOL_SELECTOR});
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

// The arrow keys move the pointer one pixel, the one the person sees as well; the canvas
// hears the move (the crosshair follows). Other keys leave it where it is.
TEST_F(CanvasTest, ArrowKeysMoveThePointerByAPixel) {
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_SHOW_CROSSHAIRS, 0);
    Run({M(100, 80)});
    const POINT start = ClientPoint(canvas, 100, 80);
    struct Case {
        int key;
        int dx, dy;
    };
    POINT expected = start;
    for (const Case& c :
         {Case{VK_RIGHT, 1, 0}, Case{VK_RIGHT, 1, 0}, Case{VK_DOWN, 0, 1}, Case{VK_LEFT, -1, 0},
          Case{VK_UP, 0, -1}, Case{VK_UP, 0, -1}, Case{VK_HOME, 0, 0}}) {
        SCOPED_TRACE(c.key);
        Key(c.key);
        RunUntilIdle();
        expected.x = std::int16_t(expected.x + c.dx);
        expected.y = std::int16_t(expected.y + c.dy);
        POINT read{};
        GetCursorPos(&read);
        EXPECT_EQ(read.x, expected.x);
        EXPECT_EQ(read.y, expected.y);
        const POINT shown = ShownPointer();
        EXPECT_EQ(shown.x, expected.x);
        EXPECT_EQ(shown.y, expected.y);
    }
    EXPECT_EQ(CrosshairPoint.x, 101);
    EXPECT_EQ(CrosshairPoint.y, 79);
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
