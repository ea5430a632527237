#include <gtest/gtest.h>

#include "draw/selection.h"
#include "draw/tests/shapes.h"

#include <string>
#include <vector>

namespace {

// A drawing of objects in list order (the first at the bottom) on a small memory bitmap.
class SelectionTest : public ::testing::Test {
  protected:
    DrawingObject& Add(BYTE kind, RECT rect, int penWidth = 1) {
        DrawingObject& o = shapes.Make(kind, rect, penWidth);
        LinkObjectAtEnd(drawing, &o);
        return o;
    }
    DrawingObject* Hit(const DrawingObject* start, POINT p) {
        return HitTestObjects(canvas.dc(), drawing, start, p);
    }
    std::vector<DrawingObject*> Selected() const {
        std::vector<DrawingObject*> out;
        for (KcgListCursor_KcgObjectP c(selection); c.IsValid(); c = c.GetNext()) {
            out.push_back(selection.ElementAt(c));
        }
        return out;
    }

    Shapes shapes;
    Canvas canvas{80, 60};
    ObjectList drawing;
    SelectionList selection;
};

TEST_F(SelectionTest, RepeatedClicksWalkDownFromTheTopAndWrapRound) {
    DrawingObject& a = Add(KIND_RECTANGLE, {10, 10, 40, 40});
    DrawingObject& b = Add(KIND_RECTANGLE, {20, 20, 50, 50});
    DrawingObject& c = Add(KIND_RECTANGLE, {25, 25, 60, 55});
    const POINT inAll{30, 30};
    // Without a start object the bottom one is tested first.
    EXPECT_EQ(Hit(nullptr, inAll), &a);
    // From a start object: the one below it, wrapping round from the bottom to the top.
    EXPECT_EQ(Hit(&a, inAll), &c);
    EXPECT_EQ(Hit(&c, inAll), &b);
    EXPECT_EQ(Hit(&b, inAll), &a);
    // Where the bottom one is not under the point the test goes on from the top.
    EXPECT_EQ(Hit(nullptr, POINT{45, 45}), &c);
    EXPECT_EQ(Hit(nullptr, POINT{5, 5}), nullptr);

    // The Selector's click follows the same order through the selection.
    ASSERT_EQ(PickObjectAtPoint(canvas.dc(), drawing, selection, inAll), 1);
    EXPECT_EQ(Selected(), std::vector<DrawingObject*>{&a});
    PickObjectAtPoint(canvas.dc(), drawing, selection, inAll);
    EXPECT_EQ(Selected(), std::vector<DrawingObject*>{&c});
    EXPECT_EQ(selection.kind, SELECTION_ONE);
    EXPECT_EQ(PickObjectAtPoint(canvas.dc(), drawing, selection, POINT{5, 5}), 0);
    EXPECT_EQ(selection.GetLength(), 0u);
    EXPECT_EQ(selection.kind, SELECTION_NONE);
}

TEST_F(SelectionTest, FlatObjectsAreWidenedAlongOneAxisOnly) {
    DrawingObject& vertical = Add(KIND_LINE, {10, 5, 10, 30});
    for (int x = 6; x <= 13; ++x) {
        EXPECT_EQ(Hit(nullptr, POINT{std::int16_t(x), 20}) == &vertical, x >= 8 && x <= 11) << x;
    }
    drawing = {};
    DrawingObject& horizontal = Add(KIND_LINE, {5, 10, 40, 10});
    for (int y = 6; y <= 13; ++y) {
        EXPECT_EQ(Hit(nullptr, POINT{20, std::int16_t(y)}) == &horizontal, y >= 8 && y <= 11) << y;
    }
    // A point object is widened only across and so keeps no height.
    drawing = {};
    Add(KIND_LINE, {20, 20, 20, 20});
    EXPECT_EQ(Hit(nullptr, POINT{20, 20}), nullptr);
}

TEST_F(SelectionTest, HitTestingUsesTheViewOfTheDC) {
    DrawingObject& a = Add(KIND_RECTANGLE, {100, 100, 120, 120});
    SetWindowOrg(canvas.dc(), 90, 90);  // logical (100, 100) shows at device (10, 10)
    EXPECT_EQ(Hit(nullptr, POINT{15, 15}), &a);
    EXPECT_EQ(Hit(nullptr, POINT{105, 105}), nullptr);
}

TEST_F(SelectionTest, RubberBandTakesObjectsWhollyInsideExcludingItsFarEdges) {
    DrawingObject& a = Add(KIND_RECTANGLE, {10, 10, 20, 20});
    Add(KIND_RECTANGLE, {15, 15, 40, 30});
    DrawingObject& c = Add(KIND_RECTANGLE, {22, 5, 30, 12});
    // The band's right edge lies on the far edge of the second; its pen widens it too.
    EXPECT_EQ(SelectInRect(canvas.dc(), {5, 0, 40, 30}, drawing, selection, false), 2);
    EXPECT_EQ(Selected(), (std::vector<DrawingObject*>{&a, &c}));
    EXPECT_EQ(selection.kind, SELECTION_SEVERAL);
    EXPECT_EQ(SelectInRect(canvas.dc(), {5, 0, 41, 31}, drawing, selection, false), 3);
    EXPECT_EQ(SelectInRect(canvas.dc(), {0, 0, 0, 0}, drawing, selection, true), 3);
    EXPECT_EQ(SelectInRect(canvas.dc(), {50, 50, 60, 60}, drawing, selection, false), 0);
    EXPECT_EQ(selection.kind, SELECTION_NONE);

    ObjectList empty;
    EXPECT_EQ(SelectInRect(canvas.dc(), {}, empty, selection, true), 0);
    EXPECT_EQ(selection.GetLength(), 0u);
}

TEST_F(SelectionTest, ShiftClickAddsAndRemovesWithItsMark) {
    DrawingObject& a = Add(KIND_RECTANGLE, {5, 5, 20, 20});
    DrawingObject& b = Add(KIND_RECTANGLE, {30, 5, 45, 20});
    DrawingObject& c = Add(KIND_RECTANGLE, {50, 5, 65, 20});
    const std::string blank = canvas.picture();
    RECT mark{};

    // With nothing selected a Shift-click does nothing.
    ToggleObjectSelection(canvas.dc(), drawing, selection, {10, 10}, mark);
    EXPECT_EQ(selection.GetLength(), 0u);

    PickObjectAtPoint(canvas.dc(), drawing, selection, {10, 10});
    ToggleObjectSelection(canvas.dc(), drawing, selection, {35, 10}, mark);
    EXPECT_EQ(Selected(), (std::vector<DrawingObject*>{&a, &b}));
    EXPECT_EQ(mark, b.rect);
    EXPECT_EQ(GetPixel(canvas.dc(), 35, 10), RGB(0, 0, 0));  // the mark shows inverted
    ToggleObjectSelection(canvas.dc(), drawing, selection, {55, 10}, mark);
    EXPECT_EQ(mark, c.rect);
    EXPECT_EQ(GetPixel(canvas.dc(), 35, 10), RGB(255, 255, 255));  // the old mark is inverted back

    // Empty canvas: selection and mark stay.
    ToggleObjectSelection(canvas.dc(), drawing, selection, {40, 50}, mark);
    EXPECT_EQ(selection.GetLength(), 3u);
    EXPECT_EQ(mark, c.rect);

    // A selected object that is not the last added leaves and the mark stays.
    ToggleObjectSelection(canvas.dc(), drawing, selection, {10, 10}, mark);
    EXPECT_EQ(Selected(), (std::vector<DrawingObject*>{&b, &c}));
    EXPECT_EQ(mark, c.rect);
    // The last added leaves with its mark; one object left is kind 1 again.
    ToggleObjectSelection(canvas.dc(), drawing, selection, {55, 10}, mark);
    EXPECT_EQ(Selected(), std::vector<DrawingObject*>{&b});
    EXPECT_EQ(selection.kind, SELECTION_ONE);
    EXPECT_EQ(mark, RECT{});
    EXPECT_EQ(canvas.picture(), blank);
}

TEST_F(SelectionTest, HandlesSurroundTheRectangleAndDrawingThemTwiceRestores) {
    PatBlt(canvas.dc(), 0, 0, 40, 60, BLACKNESS);  // half black, half white
    const std::string before = canvas.picture();
    SelectionHandleRects handles{};
    ASSERT_EQ(DrawSelectionHandles(HWND(), canvas.dc(), {20, 20, 50, 40}, handles), 1);
    const RECT expected[8] = {{10, 10, 20, 20}, {30, 10, 40, 20}, {50, 10, 60, 20},
                              {50, 25, 60, 35}, {50, 40, 60, 50}, {30, 40, 40, 50},
                              {10, 40, 20, 50}, {10, 25, 20, 35}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(handles[i], expected[i]) << i;
    }
    EXPECT_NE(canvas.picture(), before);
    EXPECT_EQ(GetPixel(canvas.dc(), 12, 12), RGB(255, 255, 255));  // inverted from black
    EXPECT_EQ(GetPixel(canvas.dc(), 52, 42), RGB(0, 0, 0));        // inverted from white
    DrawSelectionHandles(HWND(), canvas.dc(), {20, 20, 50, 40}, handles);
    EXPECT_EQ(canvas.picture(), before);

    // The corners may come in either order; an all-zero rectangle draws nothing.
    DrawSelectionHandles(HWND(), canvas.dc(), {50, 40, 20, 20}, handles);
    EXPECT_EQ(handles[0], expected[0]);
    DrawSelectionHandles(HWND(), canvas.dc(), {50, 40, 20, 20}, handles);
    EXPECT_EQ(DrawSelectionHandles(HWND(), canvas.dc(), {0, 0, 0, 0}, handles), 0);
    EXPECT_EQ(canvas.picture(), before);
}

TEST_F(SelectionTest, ShowAndHideFollowTheSelectionsHandleState) {
    Add(KIND_RECTANGLE, {20, 20, 50, 40});
    const std::string before = canvas.picture();
    SelectionHandleRects handles{};
    SelectInRect(canvas.dc(), {}, drawing, selection, true);
    ShowSelectionHandles(HWND(), canvas.dc(), selection, handles);
    ShowSelectionHandles(HWND(), canvas.dc(), selection, handles);  // shown already
    EXPECT_EQ(selection.handlesShown, 1);
    EXPECT_NE(canvas.picture(), before);
    HideSelectionHandles(HWND(), canvas.dc(), selection, handles);
    HideSelectionHandles(HWND(), canvas.dc(), selection, handles);
    EXPECT_EQ(selection.handlesShown, 0);
    EXPECT_EQ(canvas.picture(), before);
}

TEST_F(SelectionTest, BoundsTakeInValueAreasOfSymbolsAtAnyDepth) {
    DrawingObject& plain = Add(KIND_RECTANGLE, {10, 10, 20, 20}, 4);
    RECT r;
    EXPECT_EQ(GetObjectBounds(r, plain), (RECT{8, 8, 22, 22}));

    DrawingObject& symbol = Add(KIND_RECORD_SYMBOL, {30, 30, 40, 40}, 0);
    symbol.area.record.valueArea = {0, 12, 30, 20};  // relative to the symbol
    EXPECT_EQ(GetObjectBounds(r, symbol), (RECT{30, 30, 60, 50}));

    // A group holding a group holding a formula symbol.
    DrawingObject& outer = Add(KIND_GROUP, {100, 100, 150, 150}, 0);
    DrawingObject& inner = shapes.Make(KIND_GROUP, {0, 0, 20, 20}, 0);
    DrawingObject& formula = shapes.Make(KIND_FORMULA_SYMBOL, {5, 5, 10, 10}, 0);
    formula.area.formula.valueArea = {0, 0, 60, 4};
    LinkObjectAtEnd(outer.area.group.members, &inner);
    LinkObjectAtEnd(inner.area.group.members, &formula);
    inner.parent = &outer;
    formula.parent = &inner;
    // The symbol's rectangle is shifted by its ancestors' top-left corners: (105, 105).
    EXPECT_EQ(GetObjectBounds(r, outer), (RECT{100, 100, 165, 150}));

    SelectInRect(canvas.dc(), {}, drawing, selection, true);
    RECT all, symbols{};
    EXPECT_NE(SelectionBounds(selection, all, symbols), 0);
    EXPECT_EQ(all, (RECT{8, 8, 150, 150}));
    EXPECT_EQ(symbols, (RECT{30, 30, 165, 150}));
    SelectInRect(canvas.dc(), {}, drawing, selection, false);
    selection.Add(&plain);
    symbols = {};
    EXPECT_EQ(SelectionBounds(selection, all, symbols), 0);
    EXPECT_EQ(symbols, RECT{});

    EXPECT_EQ(OutermostGroupIfUnselected(formula, selection), &outer);
    selection.Add(&outer);
    EXPECT_EQ(OutermostGroupIfUnselected(formula, selection), nullptr);
}

}  // namespace
