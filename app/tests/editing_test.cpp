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
#include "app/textedit.h"
#include "app/undo.h"
#include "data/tables.h"
#include "draw/attributes.h"
#include "draw/curves.h"
#include "draw/duplicate.h"
#include "draw/flip.h"
#include "draw/geometry.h"
#include "draw/groups.h"
#include "draw/render.h"
#include "draw/resize.h"
#include "draw/rotate.h"
#include "draw/selection.h"
#include "draw/text.h"
#include "draw/tools.h"
#include "resources/korva_ids.h"

namespace {

using namespace win16::testing;

std::int16_t s16(int v) {
    return std::int16_t(v);
}

class EditingTest : public app_test::StartedShellTest {
  protected:
    void SetUp() override {
        StartedShellTest::SetUp();
        Settings.rotationAngle = 90;
        OpaqueChoice = 1;
    }
    // The program-wide choices the tests change go back for the tests that follow.
    void TearDown() override {
        Settings = savedSettings;
        OpaqueChoice = 1;
        DefaultTextStyle = savedTextStyle;
        ShellTest::TearDown();
    }
    const ProgramSettings savedSettings = Settings;
    const TextStyle savedTextStyle = DefaultTextStyle;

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
    // The objects (on the drawing) taken into a new group on top.
    DrawingObject* GroupOf(std::initializer_list<DrawingObject*> objects) {
        ObjectList members;
        for (DrawingObject* m : objects) {
            UnlinkObject(Wnd->objects, m);
            LinkObjectAtEnd(members, m);
        }
        return ObjectListAppend(Wnd->objects, MakeGroupObject(KIND_GROUP, members));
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
        group = GroupOf(
            {Add(KIND_RECTANGLE, {100, 60, 120, 80}), Add(KIND_RECTANGLE, {125, 70, 140, 85})});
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
        {"rotate, flip both ways, rotate back",
         {IDM_ROTATE, IDM_FLIP_HORIZ, IDM_FLIP_HORIZ, IDM_ROTATE, IDM_ROTATE, IDM_ROTATE}},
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
             ResizeSelection(out, old,
                             RECT{old.left, old.top, s16(old.right + 37), s16(old.bottom - 9)});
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

RECT R(int l, int t, int r, int b) {
    return {s16(l), s16(t), s16(r), s16(b)};
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

#define EXPECT_RECT(actual, l, t, r, b) EXPECT_EQ(Text(actual), Text(R(l, t, r, b)))

// Group: the members become relative to their bounds' top-left; UnGroup gives back their
// absolute rectangles, on top of the drawing.
TEST_F(EditingTest, GroupMakesMembersRelativeAndUngroupGivesThemBack) {
    DrawingObject* below = Add(KIND_RECTANGLE, {0, 0, 5, 5});
    DrawingObject* a = Add(KIND_RECTANGLE, {10, 10, 20, 20}, 0);
    DrawingObject* middle = Add(KIND_RECTANGLE, {0, 50, 5, 55});
    DrawingObject* b = Add(KIND_RECTANGLE, {30, 5, 40, 15}, 0);
    Select({b, a});
    Command(IDM_GROUP);
    ASSERT_EQ(ObjectCount(), 3);
    DrawingObject* g = Wnd->objects.first->previous;
    EXPECT_EQ(g->kind, KIND_GROUP);
    EXPECT_EQ(Selection().GetFirst(), g);
    EXPECT_EQ(Selection().GetLength(), 1);
    EXPECT_EQ(g->originX, 10);
    EXPECT_EQ(g->originY, 5);
    EXPECT_RECT(g->rect, 10, 5, 40, 20);
    EXPECT_RECT(g->area.group.memberBounds, 0, 0, 30, 15);
    EXPECT_EQ(g->area.group.members.first, a) << "drawing order, not selection order";
    EXPECT_RECT(a->rect, 0, 5, 10, 15);
    EXPECT_RECT(b->rect, 20, 0, 30, 10);
    EXPECT_EQ(a->parent, g);
    EXPECT_EQ(UndoKind(), UNDO_GROUP);

    Command(IDM_UNGROUP);
    EXPECT_EQ(Order(), (std::vector<DrawingObject*>{below, middle, a, b}));
    EXPECT_RECT(a->rect, 10, 10, 20, 20);
    EXPECT_RECT(b->rect, 30, 5, 40, 15);
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(Selection().GetLength(), 0);
    EXPECT_EQ(UndoKind(), UNDO_UNGROUP);
    Command(IDM_UNDO);  // grouped again
    ASSERT_EQ(ObjectCount(), 3);
    EXPECT_RECT(Wnd->objects.first->previous->rect, 10, 5, 40, 20);
}

// Ungrouping a rotated and stretched group turns and stretches its members as it showed them.
TEST_F(EditingTest, UngroupPlacesMembersAsTheGroupShowedThem) {
    DrawingObject* r = Add(KIND_RECTANGLE, {100, 100, 400, 200});
    DrawingObject* l = AddLine({500, 100, 700, 300}, {0, 0}, {200, 200});
    Select({r, l});
    Command(IDM_GROUP);
    Command(IDM_ROTATE);
    DrawingObject* g = Wnd->objects.first;
    RECT placed[2];
    RotatedObjectBounds(*r, placed[0]);
    RotatedObjectBounds(*l, placed[1]);
    EXPECT_RECT(g->rect, 300, -100, 500, 500);
    EXPECT_RECT(placed[0], 400, -100, 500, 200) << "turned with the group about its centre";
    Command(IDM_UNGROUP);
    EXPECT_TRUE(SameRect(r->rect, placed[0]));
    EXPECT_TRUE(SameRect(l->rect, placed[1]));
    EXPECT_EQ(r->angle, 90);
}

TEST_F(EditingTest, ConnectFollowsTheSelectionOrderOrTogglesOneShape) {
    Wnd->newPen = PenRecord{PS_DASH, 3, RGB(9, 8, 7)};
    Wnd->newFillStyle = 2;
    Wnd->newFillColor = RGB(1, 1, 1);
    DrawingObject* a = AddLine({0, 0, 10, 10}, {0, 0}, {10, 10});
    DrawingObject* b = AddLine({10, 10, 20, 0}, {0, 10}, {10, 0});
    DrawingObject* c = AddLine({20, 0, 30, 10}, {0, 0}, {10, 10});
    Select({c, a, b});
    Command(IDM_CONNECT_OPEN);
    ASSERT_EQ(ObjectCount(), 1);
    DrawingObject* path = Wnd->objects.first;
    EXPECT_EQ(path->kind, KIND_OPEN_PATH);
    const ObjectList& m = path->area.path.members;
    ASSERT_EQ(m.count, 3);
    EXPECT_EQ(m.first, c);
    EXPECT_EQ(m.first->next, a);
    EXPECT_EQ(m.first->next->next, b);
    EXPECT_EQ(path->penWidth, 3);
    EXPECT_EQ(path->flags & OBJECT_PEN_STYLE_MASK, PS_DASH);
    EXPECT_EQ(path->area.path.fillStyle, 2);
    EXPECT_EQ(Selection().GetFirst(), path);
    Command(IDM_UNDO);
    EXPECT_EQ(Order(), (std::vector<DrawingObject*>{a, b, c})) << "back where they stood";

    FreeObjectList(Wnd->objects);
    DrawingObject* polyline = AddPoints(KIND_POLYLINE, {0, 0, 10, 10}, {{0, 0}, {10, 10}});
    Select({polyline});
    Command(IDM_CONNECT_CLOSED);
    EXPECT_EQ(polyline->kind, KIND_POLYGON);
    EXPECT_EQ(UndoKind(), UNDO_GROUP);
    Command(IDM_CONNECT_CLOSED);
    EXPECT_EQ(polyline->kind, KIND_POLYGON) << "a polygon is closed already";
    EXPECT_EQ(UndoKind(), UNDO_NONE);
    Command(IDM_CONNECT_OPEN);
    Command(IDM_UNDO);
    EXPECT_EQ(polyline->kind, KIND_POLYGON);
    Command(IDM_UNDO);
    EXPECT_EQ(polyline->kind, KIND_POLYLINE) << "undo of the undo";

    // One closed path opened stays one path through its undo and redo.
    FreeObjectList(Wnd->objects);
    RecordUndo(0);
    DrawingObject* closed = GroupOf(
        {AddLine({0, 0, 10, 10}, {0, 0}, {10, 10}), AddLine({10, 10, 20, 0}, {0, 10}, {10, 0})});
    closed->kind = KIND_CLOSED_PATH;
    Select({closed});
    Command(IDM_CONNECT_OPEN);
    EXPECT_EQ(closed->kind, KIND_OPEN_PATH);
    Command(IDM_UNDO);
    ASSERT_EQ(ObjectCount(), 1);
    EXPECT_EQ(closed->kind, KIND_CLOSED_PATH);
    Command(IDM_UNDO);
    ASSERT_EQ(ObjectCount(), 1);
    EXPECT_EQ(closed->kind, KIND_OPEN_PATH);
}

TEST_F(EditingTest, RemovingTheSecondLastMemberDissolvesATopLevelGroup) {
    DrawingObject* a = Add(KIND_RECTANGLE, {10, 10, 20, 20}, 0);
    DrawingObject* b = Add(KIND_RECTANGLE, {30, 5, 40, 15}, 0);
    DrawingObject* c = Add(KIND_RECTANGLE, {50, 30, 60, 40}, 0);
    Select({a, b, c});
    Command(IDM_GROUP);
    DrawingObject* g = Wnd->objects.first;
    RemoveFromGroup(*g, *c);
    FreeDrawingObject(c);
    EXPECT_RECT(g->rect, 10, 5, 40, 20) << "the group shrinks to what is left";
    HideSelectionHandles();
    Selection().Clear();
    RemoveFromGroup(*g, *a);  // frees the group
    FreeDrawingObject(a);
    ASSERT_EQ(Order(), std::vector<DrawingObject*>{b});
    EXPECT_EQ(b->parent, nullptr);
    EXPECT_RECT(b->rect, 30, 5, 40, 15);
}

// Flip by kind: the stored points are negated along the axis and the origin goes to the other
// edge; the rectangle stays. Painted, each flip looks like the mirrored shape drawn directly.
TEST_F(EditingTest, FlipMirrorsEachKindAsDrawn) {
    struct Case {
        const char* name;
        std::function<DrawingObject*()> make;
        std::function<DrawingObject*()> mirrored;  // the expected look, made directly
    };
    const std::vector<Case> cases = {
        {"line",
         [this] {
             return AddLine({100, 100, 200, 150}, {0, 0}, {100, 50});
         },
         [this] {
             return AddLine({100, 100, 200, 150}, {100, 0}, {0, 50});
         }},
        {"polyline",
         [this] {
             return AddPoints(KIND_POLYLINE, {100, 100, 200, 160}, {{0, 0}, {100, 20}, {30, 60}});
         },
         [this] {
             return AddPoints(KIND_POLYLINE, {100, 100, 200, 160}, {{100, 0}, {0, 20}, {70, 60}});
         }},
        {"arc",
         [this] {
             DrawingObject* o = Add(KIND_ARC, {100, 100, 200, 200});
             o->area.arc = {0, 0, {100, 50}, {50, 0}, {0, 0, 100, 100}};
             return o;
         },
         [this] {
             DrawingObject* o = Add(KIND_ARC, {100, 100, 200, 200});
             o->area.arc = {0, 0, {50, 0}, {0, 50}, {0, 0, 100, 100}};
             return o;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeObjectList(Wnd->objects);
        const std::vector<COLORREF> expected = (c.mirrored(), Painted());
        FreeObjectList(Wnd->objects);
        DrawingObject* o = c.make();
        const RECT r = o->rect;
        Select({o});
        Command(IDM_FLIP_HORIZ);
        EXPECT_TRUE(SameRect(o->rect, r));
        EXPECT_EQ(o->originX, r.right);
        HideSelectionHandles();
        Selection().Clear();
        EXPECT_EQ(Painted(), expected);
    }
}

TEST_F(EditingTest, FlipInsideTheSelectionAndOfGroupsSymbolsAndBitmaps) {
    // The line of the edge cases: its points negated, its origin on the right edge.
    DrawingObject* line = AddLine({0, 0, 10, 5}, {0, 0}, {10, 5});
    EXPECT_TRUE(FlipObject(*line, true));
    EXPECT_EQ(line->area.line.second.x, -10);
    EXPECT_EQ(line->originX, 10);
    EXPECT_RECT(line->rect, 0, 0, 10, 5);

    // Two objects flipped together inside (0,0)-(100,50); a bitmap among them only moves.
    FreeObjectList(Wnd->objects);
    DrawingObject* a = Add(KIND_RECTANGLE, {10, 10, 30, 20}, 0);
    DrawingObject* edge = Add(KIND_RECTANGLE, {0, 0, 100, 50}, 0);
    DrawingObject* bitmap = Add(KIND_BITMAP, {0, 30, 20, 50}, 0);
    Select({a, edge, bitmap});
    Command(IDM_FLIP_HORIZ);
    EXPECT_RECT(a->rect, 70, 10, 90, 20);
    EXPECT_RECT(bitmap->rect, 80, 30, 100, 50);
    EXPECT_EQ(bitmap->originX, 80) << "a bitmap is moved, not mirrored";
    // Alone a bitmap does not change and nothing is repainted.
    Select({bitmap});
    ValidateRect(canvas, nullptr);
    Command(IDM_FLIP_HORIZ);
    RECT update{};
    EXPECT_FALSE(GetUpdateRect(canvas, &update, FALSE));
    EXPECT_EQ(bitmap->originX, 80);

    // A group mirrors its members inside its own box and keeps its rectangle; so does a link
    // symbol, whose members are placed from its origin as a group's are.
    for (BYTE kind : {BYTE(KIND_GROUP), BYTE(KIND_LINK_SYMBOL)}) {
        FreeObjectList(Wnd->objects);
        DrawingObject* m1 = Add(KIND_RECTANGLE, {10, 10, 20, 20}, 0);
        DrawingObject* m2 = Add(KIND_RECTANGLE, {30, 10, 60, 40}, 0);
        DrawingObject* g = GroupOf({m1, m2});
        g->kind = kind;  // a link symbol is made as a group
        if (kind == KIND_LINK_SYMBOL) {
            g->area.link.link = nullptr;  // the record field lies over the group's bounds
        }
        Select({g});
        Command(IDM_FLIP_HORIZ);
        EXPECT_EQ(g->originX, 10) << int(kind);
        EXPECT_RECT(g->rect, 10, 10, 60, 40);
        EXPECT_RECT(m1->rect, 40, 0, 50, 10) << int(kind);
        RECT placed;
        RotatedObjectBounds(*m1, placed);
        EXPECT_RECT(placed, 50, 10, 60, 20) << int(kind);
    }

    // A record symbol toggles its flip flags; twice gives them back.
    DrawingObject* symbol = Add(KIND_RECORD_SYMBOL, {0, 0, 10, 10});
    EXPECT_TRUE(FlipObject(*symbol, true));
    EXPECT_EQ(symbol->area.record.flip, 2);
    EXPECT_TRUE(FlipObject(*symbol, false));
    EXPECT_EQ(symbol->area.record.flip, 3);
    FlipObject(*symbol, true);
    FlipObject(*symbol, false);
    EXPECT_EQ(symbol->area.record.flip, 0);

    // At 90 degrees a horizontal flip mirrors the stored geometry vertically.
    DrawingObject* turned = AddLine({0, 0, 10, 5}, {0, 0}, {10, 5});
    turned->angle = 90;
    FlipObject(*turned, true);
    EXPECT_EQ(turned->area.line.second.x, 10);
    EXPECT_EQ(turned->area.line.second.y, -5);
}

TEST_F(EditingTest, RotateTurnsRectanglesAndKeepsBitmapsAndTextStretch) {
    DrawingObject* box = Add(KIND_RECTANGLE, {0, 0, 40, 20}, 0);
    Select({box});
    Command(IDM_ROTATE);
    EXPECT_RECT(box->rect, 10, -10, 30, 30);
    EXPECT_EQ(box->angle, 90);
    EXPECT_EQ(UndoKind(), UNDO_ROTATE);
    Settings.rotationAngle = 270;
    Command(IDM_ROTATE);
    EXPECT_EQ(box->angle, 0);
    EXPECT_RECT(box->rect, 0, 0, 40, 20);
    Settings.rotationAngle = 180;
    Command(IDM_ROTATE);
    EXPECT_RECT(box->rect, 0, 0, 40, 20);
    EXPECT_EQ(box->angle, 180);
    Settings.rotationAngle = 45;  // not a quarter turn: a profile value nothing checked
    Command(IDM_ROTATE);
    EXPECT_EQ(box->angle, 180);
    Settings.rotationAngle = 90;

    // A bitmap keeps its place and angle while the others turn about the selection's centre.
    FreeObjectList(Wnd->objects);
    DrawingObject* bitmap = Add(KIND_BITMAP, {0, 0, 20, 20}, 0);
    DrawingObject* other = Add(KIND_RECTANGLE, {60, 0, 80, 20}, 0);
    Select({bitmap, other});
    Command(IDM_ROTATE);
    EXPECT_RECT(bitmap->rect, 0, 0, 20, 20);
    EXPECT_EQ(bitmap->angle, 0);
    EXPECT_RECT(other->rect, 30, 30, 50, 50);

    // A stretched polyline has its stretch written into its points first.
    FreeObjectList(Wnd->objects);
    DrawingObject* polyline = AddPoints(KIND_POLYLINE, {0, 0, 20, 20}, {{0, 0}, {30, 30}});
    polyline->stretchX = 10;
    Select({polyline});
    Command(IDM_ROTATE);
    EXPECT_EQ(polyline->stretchX, 0);
    EXPECT_EQ(StoredPoints(*polyline)[1].x, 20) << "30 x 20 / 30";
    EXPECT_EQ(StoredPoints(*polyline)[1].y, 30);

    // A text keeps its stretch, the deltas exchanged.
    DrawingObject* text = Add(KIND_TEXT, {0, 0, 40, 10});
    text->stretchX = 4;
    text->stretchY = 6;
    RotateObject(*text, QuarterTurnOfBox(text->rect, 90));
    EXPECT_EQ(text->stretchX, 6);
    EXPECT_EQ(text->stretchY, 4);
}

// Rotated, each kind is painted as the same shape with its points turned, made directly.
TEST_F(EditingTest, RotatedShapesPaintAsTheirTurnedPoints) {
    struct Case {
        const char* name;
        std::function<void()> make;
        std::function<void()> turned;  // the expected look, turned by hand about its centre
    };
    const std::vector<Case> cases = {
        {"polyline",
         [this] {
             AddPoints(KIND_POLYLINE, {100, 100, 200, 140}, {{0, 0}, {100, 10}, {60, 40}});
         },
         // About (150, 120): (100,100) -> (170,70), (200,110) -> (160,170), (160,140) -> (130,130).
         [this] {
             AddPoints(KIND_POLYLINE, {130, 70, 170, 170}, {{40, 0}, {30, 100}, {0, 60}});
         }},
        {"line",
         [this] {
             AddLine({100, 100, 200, 150}, {0, 0}, {100, 50});
         },
         [this] {
             AddLine({125, 75, 175, 175}, {50, 0}, {0, 100});
         }},
        {"arc",
         [this] {
             Add(KIND_ARC, {100, 100, 200, 200})->area.arc = {
                 0, 0, {100, 50}, {50, 0}, {0, 0, 100, 100}};
         },
         [this] {
             Add(KIND_ARC, {100, 100, 200, 200})->area.arc = {
                 0, 0, {50, 100}, {100, 50}, {0, 0, 100, 100}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeObjectList(Wnd->objects);
        c.turned();
        const std::vector<COLORREF> expected = Painted();
        FreeObjectList(Wnd->objects);
        c.make();
        Command(IDM_SELECT_ALL);
        Command(IDM_ROTATE);
        HideSelectionHandles();
        Selection().Clear();
        EXPECT_EQ(Painted(), expected);
    }
}

// A corner handle of a flat selection (a horizontal line) moves only that corner.
TEST_F(EditingTest, AFlatSelectionIsResizedWithoutProportions) {
    Select({AddLine({100, 100, 300, 100}, {0, 0}, {200, 0})});
    RECT box = Selection().rect;
    TrackResize(canvas, 4, box, POINT{400, 180}, false);
    EXPECT_RECT(box, 100, 100, 400, 180);
    TrackResize(canvas, 4, box, POINT{}, true);
}

// The attribute codes on a mixed selection, and as the look of new objects.
TEST_F(EditingTest, AttributeCodesReachEverySelectedObjectAndTheDefaults) {
    DrawingObject* box = Add(KIND_RECTANGLE, {10, 10, 50, 40});
    DrawingObject* line = AddLine({60, 10, 90, 40}, {0, 0}, {30, 30});
    DrawingObject* text = Add(KIND_TEXT, {10, 60, 60, 75});
    DrawingObject* m1 = Add(KIND_RECTANGLE, {100, 10, 120, 30});
    DrawingObject* m2 = Add(KIND_RECTANGLE, {130, 10, 150, 30});
    Select({box, line, text, GroupOf({m1, m2})});

    const PenRecord pen{PS_DOT, 9, RGB(5, 5, 5)};
    ApplyPaletteCommand(canvas, ATTR_PEN_AND_FILL, 3, LPARAM(&pen));
    for (DrawingObject* o : {box, line, m1, m2}) {
        EXPECT_EQ(o->penWidth, 9);
        EXPECT_EQ(o->flags & OBJECT_PEN_STYLE_MASK, PS_DOT);
        EXPECT_EQ(o->penColor, RGB(0, 0, 0)) << "the colour is kept";
    }
    EXPECT_EQ(box->area.box.fillStyle, 3);
    EXPECT_EQ(text->penWidth, 1) << "text has no pen";
    EXPECT_EQ(UndoKind(), UNDO_PEN);
    EXPECT_RECT(Selection().rect, 6, 6, 150, 75) << "the selection grows by the new half width";

    OpaqueChoice = 0;
    ApplyPaletteCommand(canvas, ATTR_FILL_COLOR, 0, LPARAM(RGB(0, 0, 255)));
    EXPECT_EQ(box->area.box.fillColor, RGB(0, 0, 255));
    EXPECT_EQ(line->flags & OBJECT_OPAQUE, 0) << "a line takes only the opaque choice";
    EXPECT_EQ(line->area.line.first.x, 0) << "a line has no fill to change";
    EXPECT_EQ(UndoKind(), UNDO_COLOR);
    ApplyPaletteCommand(canvas, ATTR_TEXT_COLOR, 0, LPARAM(RGB(255, 0, 0)));
    EXPECT_EQ(text->penColor, RGB(255, 0, 0));
    EXPECT_EQ(box->penColor, RGB(0, 0, 0)) << "not a text";
    ApplyPaletteCommand(canvas, ATTR_BACKGROUND_COLOR, 0, LPARAM(RGB(7, 7, 7)));
    for (DrawingObject* o : {box, line, text, m1, m2}) {
        EXPECT_EQ(o->backgroundColor, RGB(7, 7, 7));
    }
    Command(IDM_UNDO);
    for (DrawingObject* o : {box, line, text, m1, m2}) {
        EXPECT_EQ(o->backgroundColor, RGB(255, 255, 255)) << "group members undone too";
    }

    // With nothing selected the codes become the look of new objects.
    HideSelectionHandles();
    Selection().Clear();
    ApplyPaletteCommand(canvas, ATTR_LINE_COLOR, 0, LPARAM(RGB(0, 200, 0)));
    EXPECT_EQ(UndoKind(), UNDO_NONE) << "nothing to undo";
    EXPECT_EQ(Wnd->newPen.color, RGB(0, 200, 0));
    const PenRecord wide{PS_SOLID, 4, RGB(1, 1, 1)};
    ApplyPaletteCommand(canvas, ATTR_PEN_AND_FILL, 0, LPARAM(&wide));
    EXPECT_EQ(Wnd->newPen.width, 4);
    EXPECT_EQ(Wnd->newPen.color, RGB(0, 200, 0)) << "the pen choice keeps the line colour";
    ApplyPaletteCommand(canvas, ATTR_TEXT_COLOR, 0, LPARAM(RGB(0, 0, 9)));
    ApplyPaletteCommand(canvas, ATTR_TEXT_BACKGROUND, 0, LPARAM(RGB(0, 0, 8)));
    EXPECT_EQ(DefaultTextStyle.textColor, RGB(0, 0, 9));
    EXPECT_EQ(DefaultTextStyle.background, RGB(0, 0, 8));
    ApplyPaletteCommand(canvas, ATTR_PAGE_COLOR, 0, LPARAM(RGB(0, 0, 128)));
    EXPECT_EQ(UndoKind(), UNDO_COLOR) << "the page colour is recorded with nothing selected";
    EXPECT_EQ(Wnd->pageColor, RGB(0, 0, 128));
}

// A table PARTS whose template symbol holds one rectangle, and a placed symbol sharing it.
DrawingObject* SharedSymbol(KceTable*& table) {
    table = NewTable(CurrentDocument, "PARTS");
    DrawingObject* prototype = NewDrawingObject();
    prototype->kind = KIND_RECORD_SYMBOL;
    prototype->rect = {0, 0, 80, 40};
    DrawingObject* box = NewRectObject(KIND_RECTANGLE, {0, 0, 80, 40}, 0, 0);
    box->parent = prototype;
    LinkObjectAtEnd(prototype->area.record.members, box);
    table->prototype = prototype;
    DrawingObject* symbol = DuplicateObject(*prototype, false);
    OffsetRect(&symbol->rect, 100, 100);
    symbol->originX = symbol->originY = 100;
    CreateRecord(table, nullptr, '1', {}, symbol, true);
    return ObjectListAppend(Wnd->objects, symbol);
}

// Undoing a turn, a mirror or a resize tells the data engine where each record symbol was.
TEST_F(EditingTest, UndoTellsTheEngineWhereRecordSymbolsWere) {
    KceTable* table = nullptr;
    DrawingObject* symbol = SharedSymbol(table);
    Select({symbol});
    Command(IDM_ROTATE);
    const RECT turned = symbol->rect;
    std::vector<RECT> previous;
    ChangeListener listener(
        CurrentDocument->GetNotifier(),
        [](const KcgChangeIds& change, void* context, void*) {
            if (change.changeClass == CHANGE_RECORD && change.detail == CHANGE_DETAIL_GEOMETRY) {
                static_cast<std::vector<RECT>*>(context)->push_back(change.previousRect);
            }
        },
        CHANGE_MASK_ALL, &previous);
    Command(IDM_UNDO);
    ASSERT_EQ(previous.size(), 1u);
    EXPECT_EQ(Text(previous[0]), Text(turned));
}

TEST_F(EditingTest, AnAttributeGivesASharedSymbolGraphicOfItsOwn) {
    KceTable* table = nullptr;
    DrawingObject* symbol = SharedSymbol(table);
    ASSERT_TRUE(SharesTableGraphic(*symbol));
    Select({symbol});
    ApplyPaletteCommand(canvas, ATTR_FILL_COLOR, 0, LPARAM(RGB(0, 0, 255)));
    EXPECT_FALSE(SharesTableGraphic(*symbol));
    DrawingObject* own = symbol->area.record.members.first;
    DrawingObject* shared = table->prototype->area.record.members.first;
    ASSERT_NE(own, shared);
    EXPECT_EQ(own->area.box.fillColor, RGB(0, 0, 255));
    EXPECT_EQ(own->parent, symbol);
    EXPECT_NE(shared->area.box.fillColor, RGB(0, 0, 255)) << "the template is unchanged";
    Command(IDM_UNDO);
    EXPECT_NE(own->area.box.fillColor, RGB(0, 0, 255));
}

// Clear keeps what it removed for Undo: the objects come back where they stood, a record
// symbol's record back in its table and a formula symbol in the formula list; Undo again takes
// them out, and the next command frees them.
TEST_F(EditingTest, ClearUndoRestoresRecordsAndFormulas) {
    KceTable* table = nullptr;
    DrawingObject* below = Add(KIND_RECTANGLE, {0, 0, 5, 5});
    DrawingObject* symbol = SharedSymbol(table);
    DrawingObject* formula = Add(KIND_FORMULA_SYMBOL, {300, 300, 340, 320});
    CurrentDocument->GetFormulaList()->Append(formula);
    DrawingObject* top = Add(KIND_RECTANGLE, {0, 10, 5, 15});
    KceObject* record = symbol->area.record.record;
    CreateRecord(table, nullptr, '1', {}, nullptr, true);  // a second record after it
    ASSERT_EQ(table->recordCount, 2u);
    const std::string before = SavedBytes();

    Select({formula, symbol});
    Command(IDM_CLEAR);
    EXPECT_EQ(Order(), (std::vector<DrawingObject*>{below, top}));
    EXPECT_EQ(table->recordCount, 1u) << "the record left its table";
    EXPECT_EQ(CurrentDocument->GetFormulaList()->GetLength(), 0u);
    EXPECT_NE(SavedBytes(), before);

    Command(IDM_UNDO);
    EXPECT_EQ(Order(), (std::vector<DrawingObject*>{below, symbol, formula, top}));
    EXPECT_EQ(table->firstRecord, record) << "in its place";
    EXPECT_EQ(table->recordCount, 2u);
    EXPECT_EQ(record->symbol, symbol);
    EXPECT_EQ(CurrentDocument->GetFormulaList()->GetLength(), 1u);
    EXPECT_EQ(SavedBytes(), before);

    Command(IDM_UNDO);
    EXPECT_EQ(ObjectCount(), 2);
    EXPECT_EQ(UndoKind(), UNDO_CLEAR);
    Command(IDM_SELECT_ALL);  // any command: the cleared objects are freed now, once
    EXPECT_EQ(UndoKind(), UNDO_NONE);
    EXPECT_EQ(table->recordCount, 1u);
}

// The font dialog records its undo before it gives the selected texts a new style; Undo gives
// back the text's font fields and rectangle, also inside a group.
TEST_F(EditingTest, FontUndoGivesBackTheTextsAsTheyWere) {
    DrawingObject* text = Add(KIND_TEXT, {10, 10, 60, 25});
    ASSERT_TRUE(SetTextObjectText(*text, "Korva", true, CanvasDC(ViewIndex), CanvasDrawSettings()));
    DrawingObject* inner = Add(KIND_TEXT, {100, 10, 160, 25});
    ASSERT_TRUE(SetTextObjectText(*inner, "Text", true, CanvasDC(ViewIndex), CanvasDrawSettings()));
    DrawingObject* g = GroupOf({inner});
    const std::string before = SavedBytes();
    Select({text, g});
    RecordUndo(UNDO_FONT);
    TextStyle bigger;
    bigger.pointSize = 24;
    bigger.height = 200;
    bigger.width = 90;
    for (DrawingObject* o : {text, g}) {
        RECT r{};
        ApplyTextStyle(*o, r, bigger, CanvasDC(ViewIndex), CanvasDrawSettings());
    }
    ASSERT_NE(SavedBytes(), before);
    Command(IDM_UNDO);
    HideSelectionHandles();
    Selection().Clear();
    EXPECT_EQ(SavedBytes(), before);
}

TEST_F(EditingTest, NewObjectAndMoveUndo) {
    // A text typed and entered is a new object that Undo takes away and gives back.
    ASSERT_TRUE(NewTextObject("Korva", R(10, 10, 50, 40)));
    ASSERT_EQ(ObjectCount(), 1);
    Command(IDM_UNDO);
    EXPECT_EQ(ObjectCount(), 0);
    FreeObjectList(Wnd->objects);
    RecordUndo(0);

    DrawingObject* box = Add(KIND_RECTANGLE, {10, 10, 50, 40});
    UndoData made;
    made.object = box;
    RecordUndo(UNDO_NEW_OBJECT, made);
    Command(IDM_UNDO);
    EXPECT_EQ(ObjectCount(), 0);
    Command(IDM_UNDO);
    ASSERT_EQ(ObjectCount(), 1);
    EXPECT_EQ(Wnd->objects.first, box) << "the same object comes back";

    Select({box});
    UndoData moved;
    moved.displacement = {5, 7};
    MoveObjectBy(*box, 5, 7);
    RecordUndo(UNDO_MOVE, moved);
    Command(IDM_UNDO);
    EXPECT_RECT(box->rect, 10, 10, 50, 40);
    Command(IDM_UNDO);
    EXPECT_RECT(box->rect, 15, 17, 55, 47) << "move, undo, undo: where the move put it";

    // Duplicates made by a Shift-drag go with Undo and come back with the next.
    const RECT from = R(10, 10, 60, 60), to = R(40, 10, 90, 60);
    MoveOrDuplicateSelection(canvas, Wnd->objects, from, to, true);
    ASSERT_EQ(ObjectCount(), 2);
    DrawingObject* copy = Wnd->objects.first->previous;
    EXPECT_EQ(UndoKind(), UNDO_DUPLICATE);
    Command(IDM_UNDO);
    EXPECT_EQ(Order(), std::vector<DrawingObject*>{box});
    EXPECT_EQ(Selection().GetLength(), 0u);
    Command(IDM_UNDO);
    EXPECT_EQ(Order(), (std::vector<DrawingObject*>{box, copy}));
    Command(IDM_UNDO);
    Command(IDM_SELECT_ALL);  // the copy, out of the drawing, is freed once
    EXPECT_EQ(Order(), std::vector<DrawingObject*>{box});
}

TEST_F(EditingTest, KeepAspectRatioFitsTheStoredProportions) {
    struct Case {
        int handle;
        RECT box;
        RECT expected;
    };
    const std::vector<Case> cases = {
        {4, R(0, 0, 300, 100), R(0, 0, 200, 100)},  // the width is reduced to fit
        {4, R(0, 0, 120, 200), R(0, 0, 120, 60)},
        {0, R(-200, -50, 100, 50), R(-100, -50, 100, 50)},  // the bottom-right corner stays
        {2, R(0, -100, 300, 50), R(0, -100, 300, 50)},
        {6, R(0, 0, 100, -60), R(0, 0, 100, -50)},  // upside down: the sign is kept
    };
    for (const Case& c : cases) {
        RECT box = c.box;
        KeepAspectRatio(0, 0, 100, 50, box, c.handle);
        EXPECT_TRUE(SameRect(box, c.expected)) << c.handle << ": " << box.left << "," << box.top
                                               << "," << box.right << "," << box.bottom;
    }
}

TEST_F(EditingTest, ResizeStretchesFromTheOldBoxIntoTheNew) {
    DrawingObject* box = Add(KIND_RECTANGLE, {0, 0, 100, 40}, 0);
    DrawingObject* polyline = AddPoints(KIND_POLYLINE, {0, 50, 100, 100}, {{0, 0}, {100, 50}});
    polyline->penWidth = 0;
    RECT out{};
    ResizeSelection(out, R(0, 0, 100, 100), R(0, 0, 50, 100));
    EXPECT_EQ(UndoKind(), UNDO_NONE) << "nothing selected, nothing recorded";
    EXPECT_RECT(out, 0, 0, 100, 100);

    Select({box, polyline});
    ResizeSelection(out, R(0, 0, 100, 100), R(20, 0, 70, 100));
    EXPECT_RECT(box->rect, 20, 0, 70, 40);
    EXPECT_EQ(box->stretchX, 50);
    EXPECT_EQ(StoredPoints(*polyline)[1].x, 100) << "the geometry stays";
    EXPECT_EQ(UndoKind(), UNDO_RESIZE);
    // Painted, the stretched polyline is the half-width one.
    HideSelectionHandles();
    Selection().Clear();
    FreeObjectList(Wnd->objects);
    RecordUndo(0);
    AddPoints(KIND_POLYLINE, {20, 50, 70, 100}, {{0, 0}, {100, 50}})->stretchX = 50;
    const std::vector<COLORREF> stretched = Painted();
    FreeObjectList(Wnd->objects);
    AddPoints(KIND_POLYLINE, {20, 50, 70, 100}, {{0, 0}, {50, 50}});
    EXPECT_EQ(Painted(), stretched);
}

// The handles on the headless canvas: hovering one shows its size cursor; dragging it resizes
// the selection (a corner keeping the proportions) and the outline leaves no marks.
TEST_F(EditingTest, DraggingAHandleResizesTheSelection) {
    DrawingObject* box = Add(KIND_RECTANGLE, {200, 200, 1000, 600});
    Select({box});
    ShowSelectionHandles();
    RunUntilIdle();
    auto centre = [](const RECT& r) {
        return POINT{s16((r.left + r.right) / 2), s16((r.top + r.bottom) / 2)};
    };
    struct Case {
        int handle;
        POINT by;  // device pixels
        int cursor;
    };
    for (const Case& c : {Case{4, {60, 10}, 32642}, Case{3, {-30, 25}, 32644}}) {
        SCOPED_TRACE(c.handle);
        const RECT before = box->rect;
        const POINT grab = centre(Wnd->handleRects[c.handle]);
        AdvanceClock(1000);
        MouseMove(ClientPoint(canvas, grab.x, grab.y));
        RunUntilIdle();
        EXPECT_EQ(Wnd->hotHandle, c.handle);
        EXPECT_EQ(CurrentCursorId(), c.cursor);
        MouseDown(ClientPoint(canvas, grab.x, grab.y));
        RunUntilIdle();
        EXPECT_EQ(Wnd->gesture.handleDrag, 1);
        for (int step = 1; step <= 3; ++step) {
            MouseMove(ClientPoint(canvas, grab.x + c.by.x * step / 3, grab.y + c.by.y * step / 3));
            RunUntilIdle();
        }
        MouseUp(ClientPoint(canvas, grab.x + c.by.x, grab.y + c.by.y));
        RunUntilIdle();
        EXPECT_EQ(Wnd->gesture.handleDrag, 0);
        EXPECT_EQ(UndoKind(), UNDO_RESIZE);
        const int w0 = before.right - before.left, h0 = before.bottom - before.top;
        const int w = box->rect.right - box->rect.left, h = box->rect.bottom - box->rect.top;
        EXPECT_EQ(box->rect.left, before.left);
        EXPECT_EQ(box->rect.top, before.top);
        if (c.handle == 4) {
            EXPECT_GT(w, w0);
            EXPECT_NEAR(double(w) / h, double(w0) / h0, 0.01) << "the proportions are kept";
        } else {
            EXPECT_LT(w, w0);
            EXPECT_EQ(h, h0) << "an edge handle moves one edge";
        }
        const std::vector<COLORREF> shown = Screen();
        EXPECT_EQ(Painted(), shown) << "no outline left behind";
        Command(IDM_UNDO);
        EXPECT_TRUE(SameRect(box->rect, before));
        ShowSelectionHandles();
        RunUntilIdle();
    }
    // Away from the handles the cursor is the arrow again.
    MouseMove(ClientPoint(canvas, 5, 5));
    RunUntilIdle();
    EXPECT_EQ(Wnd->hotHandle, NO_HOT_HANDLE);
}

}  // namespace
