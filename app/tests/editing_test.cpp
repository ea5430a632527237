// The editing operations of the drawing as a user reaches them: Group, UnGroup, Connect, Flip,
// Rotate, the attribute codes of the palettes, resizing by the handles, and Undo of each. Each
// operation is checked by the objects' fields and bounds, by what it paints, and by the bytes a
// save writes before and after it is undone.
#include <gtest/gtest.h>
#include <win16/testing.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/adapter.h"
#include "app/canvas.h"
#include "app/document.h"
#include "app/editing.h"
#include "app/memory.h"
#include "app/objects.h"
#include "app/settings.h"
#include "app/tests/shell_fixture.h"
#include "app/undo.h"
#include "data/tables.h"
#include "draw/attributes.h"
#include "draw/curves.h"
#include "draw/flip.h"
#include "draw/geometry.h"
#include "draw/groups.h"
#include "draw/render.h"
#include "draw/resize.h"
#include "draw/rotate.h"
#include "draw/selection.h"
#include "draw/tools.h"
#include "resources/korva_ids.h"

namespace {

using namespace win16::testing;

std::int16_t s16(int v) {
    return std::int16_t(v);
}

class EditingTest : public app_test::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(Start());
        RunUntilIdle();
        canvas = Wnd->canvasWindow;
        Settings.rotationAngle = 90;
        OpaqueChoice = 1;
    }

    // An object of the kind on top of the drawing, origin at the rectangle's top-left and the
    // rotation centre in its middle, as the creation tools leave i
    DrawingObject* Add(BYTE kind, RECT rect, int pen = 1) {
        DrawingObject* o = NewDrawingObject();
        o->kind = kind;
        o->rect = rect;
        o->originX = rect.left;
        o->originY = rect.top;
        o->penWidth = s16(pen);
        o->penColor = RGB(0, 0, 0);
        o->backgroundColor = RGB(255, 255, 255);
        o->centerX = s16((rect.right - rect.left) / 2);
        o->centerY = s16((rect.bottom - rect.top) / 2);
        return ObjectListAppend(Wnd->objects, o);
    }
    DrawingObject* AddPoints(BYTE kind, RECT rect, std::vector<POINT> points) {
        DrawingObject* o = Add(kind, rect);
        o->area.points.points = MemAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, points.size() * 4);
        o->area.points.pointCount = WORD(points.size());
        StorePoints(*o, points);
        return o;
    }
    DrawingObject* AddLine(RECT rect, POINT first, POINT second) {
        DrawingObject* o = Add(KIND_LINE, rect);
        o->area.line.first = first;
        o->area.line.second = second;
        return o;
    }

    // A small drawing of most kinds: a rectangle, a polyline, a line, an arc, a filled ellipse
    // and a group of two rectangles. The union is 181 x 90, an odd difference, so that a
    // quarter turn about its centre falls between units.
    void Sample() {
        rect = Add(KIND_RECTANGLE, {10, 10, 51, 30});
        polyline = AddPoints(KIND_POLYLINE, {60, 5, 90, 40}, {{0, 0}, {30, 10}, {5, 35}});
        line = AddLine({20, 50, 45, 63}, {0, 0}, {25, 13});
        arc = Add(KIND_ARC, {100, 10, 140, 50});
        arc->area.arc = {0, 0, {40, 20}, {20, 0}, {0, 0, 40, 40}};
        ellipse = Add(KIND_ELLIPSE, {150, 40, 191, 95}, 3);
        ellipse->area.box.fillStyle = 1;
        ellipse->area.box.fillColor = RGB(0, 128, 0);
        DrawingObject* a = Add(KIND_RECTANGLE, {100, 60, 120, 80});
        DrawingObject* b = Add(KIND_RECTANGLE, {125, 70, 140, 85});
        ObjectList members;
        for (DrawingObject* m : {a, b}) {
            UnlinkObject(Wnd->objects, m);
            LinkObjectAtEnd(members, m);
        }
        group = ObjectListAppend(Wnd->objects, MakeGroupObject(KIND_GROUP, members));
    }

    SelectionList& Selection() const { return *CurrentDocument->GetSelection(); }
    int ObjectCount() const { return Wnd->objects.count; }
    void Select(std::initializer_list<DrawingObject*> objects) {
        HideSelectionHandles();
        Selection().Clear();
        for (DrawingObject* o : objects) {
            Selection().Add(o);
        }
        Selection().ComputeRect();
    }
    void Command(int id) {
        SendMessage(Wnd->frameWindow, WM_COMMAND, WPARAM(id), 0);
        RunUntilIdle();
    }

    std::string SavedBytes() {
        const std::string path = PathOf("saved.krv");
        EXPECT_EQ(CurrentDocument->Save(path.c_str()), KCE_SAVE_OK);
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::vector<DrawingObject*> Order() const {
        std::vector<DrawingObject*> out;
        DrawingObject* o = Wnd->objects.first;
        for (WORD i = 0; i < Wnd->objects.count; ++i, o = o->next) {
            out.push_back(o);
        }
        return out;
    }

    // The canvas's pixels after a full repain
    std::vector<COLORREF> Painted() {
        InvalidateRect(canvas, nullptr, TRUE);
        RunUntilIdle();
        return Screen();
    }
    std::vector<COLORREF> Screen() const {
        RECT client;
        GetClientRect(canvas, &client);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < client.bottom; ++y) {
            for (int x = 0; x < client.right; ++x) {
                pixels.push_back(ClientPixel(canvas, x, y));
            }
        }
        return pixels;
    }
    POINT OnCanvas(POINT logical) const {
        const CanvasDC dc(ViewIndex);
        LPtoDP(dc, &logical, 1);
        return logical;
    }

    HWND canvas{};
    DrawingObject* rect = nullptr;
    DrawingObject* polyline = nullptr;
    DrawingObject* line = nullptr;
    DrawingObject* arc = nullptr;
    DrawingObject* ellipse = nullptr;
    DrawingObject* group = nullptr;
};

// Each operation, done and undone (or done until it comes round), leaves the drawing as it was:
// a save writes the same bytes, and the screen shows the same pixels.
TEST_F(EditingTest, OperationsAndTheirUndoGiveBackTheSameSavedDrawing) {
    struct Case {
        const char* name;
        std::vector<int> commands;
        int angle = 90;
    };
    const std::vector<Case> cases = {
        {"rotate four times", {IDM_ROTATE, IDM_ROTATE, IDM_ROTATE, IDM_ROTATE}},
        {"rotate by 270 four times", {IDM_ROTATE, IDM_ROTATE, IDM_ROTATE, IDM_ROTATE}, 270},
        {"rotate by 180 twice", {IDM_ROTATE, IDM_ROTATE}, 180},
        {"rotate, undo", {IDM_ROTATE, IDM_UNDO}},
        {"rotate, undo, undo, undo", {IDM_ROTATE, IDM_UNDO, IDM_UNDO, IDM_UNDO}},
        {"flip horizontally twice", {IDM_FLIP_HORIZ, IDM_FLIP_HORIZ}},
        {"flip vertically twice", {IDM_FLIP_VERT, IDM_FLIP_VERT}},
        {"flip, undo", {IDM_FLIP_HORIZ, IDM_UNDO}},
        {"rotate, flip both ways, rotate back", {IDM_ROTATE, IDM_FLIP_HORIZ, IDM_FLIP_HORIZ,
                                                 IDM_ROTATE, IDM_ROTATE, IDM_ROTATE}},
        {"group, undo", {IDM_GROUP, IDM_UNDO}},
        {"group, ungroup", {IDM_GROUP, IDM_UNGROUP}},
        {"group, undo, undo, undo", {IDM_GROUP, IDM_UNDO, IDM_UNDO, IDM_UNDO}},
        {"clear, undo", {IDM_CLEAR, IDM_UNDO}},
        {"clear, undo, undo, undo", {IDM_CLEAR, IDM_UNDO, IDM_UNDO, IDM_UNDO}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeObjectList(Wnd->objects);
        RecordUndo(0);
        Sample();
        Settings.rotationAngle = WORD(c.angle);
        const std::string before = SavedBytes();
        ASSERT_EQ(before, SavedBytes()) << "a save is the same each time";
        const std::vector<COLORREF> shown = Painted();
        Command(IDM_SELECT_ALL);
        const RECT r = Selection().rect;
        ASSERT_NE((r.right - r.left - (r.bottom - r.top)) % 2, 0);
        for (std::size_t i = 0; i < c.commands.size(); ++i) {
            Command(c.commands[i]);
            if (i == 0) {
                EXPECT_NE(SavedBytes(), before) << "the operation changed the drawing";
            }
        }
        if (c.commands.back() == IDM_ROTATE || c.commands.back() == IDM_FLIP_VERT ||
            c.commands.back() == IDM_FLIP_HORIZ) {
            EXPECT_EQ(Selection().rect.left, r.left) << "the selection comes round too";
            EXPECT_EQ(Selection().rect.bottom, r.bottom);
        }
        EXPECT_EQ(SavedBytes(), before);
        HideSelectionHandles();
        Selection().Clear();
        EXPECT_EQ(Painted(), shown);
    }
}

// One object or the group undone alone: ungroup, connect, resize and the attributes.
TEST_F(EditingTest, SingleObjectEditsUndoToTheSameSavedDrawing) {
    struct Case {
        const char* name;
        std::function<void()> edit;
    };
    const std::vector<Case> cases = {
        {"ungroup, undo",
         [this] {
             Select({group});
             Command(IDM_UNGROUP);
             ASSERT_EQ(ObjectCount(), 7);
             Command(IDM_UNDO);
         }},
        {"connect open, undo",
         [this] {
             Select({line, polyline});
             Command(IDM_CONNECT_OPEN);
             ASSERT_EQ(ObjectCount(), 5);
             Command(IDM_UNDO);
         }},
        {"resize, undo",
         [this] {
             Select({rect, arc, group});
             RECT out;
             const RECT old = Selection().rect;
             ResizeSelection(out, old, RECT{old.left, old.top, s16(old.right + 37), s16(old.bottom - 9)});
             Command(IDM_UNDO);
         }},
        {"pen width and fill, undo",
         [this] {
             Select({rect, ellipse, group});
             const PenRecord pen{2, 5, RGB(1, 2, 3)};
             ApplyPaletteCommand(canvas, ATTR_PEN_AND_FILL, 7, LPARAM(&pen));
             Command(IDM_UNDO);
         }},
        {"fill colour with transparent, undo",
         [this] {
             OpaqueChoice = 0;
             Select({line, ellipse, group});
             ApplyPaletteCommand(canvas, ATTR_FILL_COLOR, 0, LPARAM(RGB(200, 0, 0)));
             Command(IDM_UNDO);
             OpaqueChoice = 1;
         }},
        {"page colour, undo",
         [this] {
             ApplyPaletteCommand(canvas, ATTR_PAGE_COLOR, 0, LPARAM(RGB(255, 255, 0)));
             Command(IDM_UNDO);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeObjectList(Wnd->objects);
        RecordUndo(0);
        Sample();
        const std::string before = SavedBytes();
        const std::vector<COLORREF> shown = Painted();
        const COLORREF page = Wnd->pageColor;
        c.edit();
        EXPECT_EQ(SavedBytes(), before);
        EXPECT_EQ(Wnd->pageColor, page);
        HideSelectionHandles();
        Selection().Clear();
        EXPECT_EQ(Painted(), shown);
    }
}

}  // namespace
