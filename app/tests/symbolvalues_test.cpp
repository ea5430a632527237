// A table symbol placed on the canvas shows the values of its new record beside its graphic.
#include <gtest/gtest.h>
#include <win16/testing.h>

#include "app/canvas.h"
#include "app/document.h"
#include "app/objects.h"
#include "app/tests/shell_fixture.h"
#include "app/view.h"
#include "data/tables.h"
#include "draw/preferences.h"
#include "draw/selection.h"
#include "draw/tools.h"
#include "resources/korva_ids.h"

namespace {

using namespace win16::testing;

// Builds a table, places its symbol with a message and looks for the values as black pixels around
// and inside the graphic.
class SymbolValuesTest : public app_test::StartedShellTest {
  protected:
    // A table whose template is a rectangle, with a field shown at each of the five places.
    KceTable* PumpTable() {
        // The fourth argument's letters T, B, L, R and C put the fields at the top, bottom, left,
        // right and center. The texts after them are the values a new record starts with, which is
        // why a symbol just placed has something to show.
        KceTable* table = NewTable(CurrentDocument, "PUMPS");
        AddAttribute(HWND{}, table, "NAME", 'C', 'T', "Pump", 8, 0);
        AddAttribute(HWND{}, table, "FLOW", 'N', 'B', "12.5", 6, 1);
        AddAttribute(HWND{}, table, "INLET", 'C', 'L', "In", 4, 0);
        AddAttribute(HWND{}, table, "OUTLET", 'C', 'R', "Out", 4, 0);
        AddAttribute(HWND{}, table, "STATE", 'C', 'C', "On", 4, 0);
        DrawingObject* prototype = NewDrawingObject();
        prototype->kind = KIND_RECORD_SYMBOL;
        prototype->rect = {0, 0, 600, 300};
        DrawingObject* box = NewRectObject(KIND_RECTANGLE, {0, 0, 600, 300}, 0, 0);
        box->penWidth = 1;
        // A blue outline keeps the box itself out of Ink, which counts only pure black.
        box->penColor = RGB(0, 0, 255);
        box->parent = prototype;
        ObjectListAppend(prototype->area.record.members, box);
        table->prototype = prototype;
        // The drop message names no table, so the new one has to be made current and selected
        // beforehand.
        CurrentDocument->SetCurrentTable(table);
        CurrentDocument->SelectTable(table);
        return table;
    }
    // Black pixels of the canvas inside the device rectangle.
    int Ink(const RECT& device) const {
        // Negative edges are raised to 0 because a band left of or above the symbol can begin
        // outside the canvas.
        int ink = 0;
        for (int y = std::max<int>(device.top, 0); y < device.bottom; ++y) {
            for (int x = std::max<int>(device.left, 0); x < device.right; ++x) {
                ink += ClientPixel(canvas, x, y) == RGB(0, 0, 0);
            }
        }
        return ink;
    }
    // The mapping has to be set by PrepareCanvasDC before LPtoDP, or the points would come back
    // unscaled.
    RECT Device(const RECT& logical) const {
        HDC dc = GetDC(canvas);
        PrepareCanvasDC(dc);
        POINT p[2] = {{logical.left, logical.top}, {logical.right, logical.bottom}};
        LPtoDP(dc, p, 2);
        ReleaseDC(canvas, dc);
        return {p[0].x, p[0].y, p[1].x, p[1].y};
    }
};

TEST_F(SymbolValuesTest, APlacedSymbolShowsItsRecordsValuesAtTheirPlaces) {
    PumpTable();
    // The drop point travels in lParam, x in the low word and y in the high word.
    SendMessage(canvas, KCE_TABLE_DROPPED, 0, MAKELPARAM(200, 150));
    RunUntilIdle();
    ASSERT_EQ(Wnd->objects.count, 1);
    DrawingObject* symbol = Wnd->objects.first;
    ASSERT_TRUE(symbol->area.record.record);
    // The value area reaches beyond the graphic on every side.
    const RECT area = symbol->area.record.valueArea;
    const int w = symbol->rect.right - symbol->rect.left;
    const int h = symbol->rect.bottom - symbol->rect.top;
    // The value area is measured from the symbol's own top left corner, so it is compared with 0
    // and the symbol's width and height, not with its rect.
    EXPECT_LT(area.left, 0);
    EXPECT_LT(area.top, 0);
    EXPECT_GT(area.right, w);
    EXPECT_GT(area.bottom, h);

    InvalidateRect(canvas, nullptr, TRUE);
    RunUntilIdle();
    const RECT s = Device(symbol->rect);
    // More than ten black pixels in a band count as text. The casts are needed because RECT has
    // 16-bit members here while the sums are int.
    EXPECT_GT(Ink({s.left, std::int16_t(s.top - 30), s.right, s.top}), 10) << "Top";
    EXPECT_GT(Ink({s.left, std::int16_t(s.bottom + 1), s.right, std::int16_t(s.bottom + 30)}), 10)
        << "Bottom";
    EXPECT_GT(Ink({std::int16_t(s.left - 40), s.top, std::int16_t(s.left - 1), s.bottom}), 10)
        << "Left";
    EXPECT_GT(Ink({std::int16_t(s.right + 1), s.top, std::int16_t(s.right + 40), s.bottom}), 10)
        << "Right";
    EXPECT_GT(Ink({std::int16_t(s.left + 2), std::int16_t(s.top + 2), std::int16_t(s.right - 2),
                   std::int16_t(s.bottom - 2)}),
              10)
        << "Center";

    // Text Hide takes the values off with the texts.
    preferenceFlags |= PREF_TEXT_HIDE;
    // Changing the flag alone paints nothing, so the canvas is invalidated before the pixels are
    // counted again.
    InvalidateRect(canvas, nullptr, TRUE);
    RunUntilIdle();
    EXPECT_EQ(Ink({s.left, std::int16_t(s.top - 30), s.right, s.top}), 0);
    // The flag is global and is cleared again so that it does not outlast this test.
    preferenceFlags &= BYTE(~PREF_TEXT_HIDE);
}

}  // namespace
