// The values of record and formula symbols: their texts, where each display position puts
// them, what a small scale shows, and the value area they give the symbol.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "data/display.h"
#include "data/symbols.h"
#include "data/tests/fixture.h"
#include "draw/tests/shapes.h"
#include "draw/values.h"

namespace {

// One colour for each slot, in slot order, so a pixel's colour tells which line painted it.
constexpr COLORREF kColors[VALUE_POSITIONS] = {RGB(255, 0, 0), RGB(0, 160, 0), RGB(0, 0, 255),
                                               RGB(200, 0, 200), RGB(0, 150, 150)};
// 130 wide and 80 high, with free space on all four sides of a 640 by 480 canvas for the outer
// lines.
constexpr RECT kSymbol{200, 180, 330, 260};

// Gives each test a table with one six-character field at each display position, a record holding
// a value for each, and the symbol that shows this record.
class ValuesTest : public data_test::TablesTest {
  protected:
    void SetUp() override {
        TablesTest::SetUp();
        table = MakeTable("Pumps");
        ASSERT_TRUE(table);
        // One field at each position: Top, Bottom, Left, Right, Center.
        const char positions[] = "TBLRC";
        const char* names[] = {"Top", "Bottom", "Left", "Right", "Middle"};
        for (int i = 0; i < VALUE_POSITIONS; ++i) {
            ASSERT_TRUE(AddAttribute(owner, table, names[i], 'C', positions[i], "", 6, 0));
        }
        SetLooks(16, 7);
        symbol = &shapes.Make(KIND_RECORD_SYMBOL, kSymbol);
        // Five fields of six characters in one string, padded with blanks. The first is " North"
        // with its blank in front, so the texts need trimming at both ends.
        const std::string_view fields = " NorthSouth West  East  Mid   ";
        record = CreateRecord(table, &fields, '1', "P1", symbol, true);
        ASSERT_TRUE(record);
        ASSERT_EQ(symbol->area.record.record, record);
    }
    // Every slot in its own colour, with the character size given (logical units).
    void SetLooks(int height, int width) {
        AttributeDisplayRecord display;
        ASSERT_TRUE(LoadDisplayRecord(table->displayRecord, display));
        for (int i = 0; i < VALUE_POSITIONS; ++i) {
            DisplaySlot& slot = display.slots[std::size_t(i)];
            slot.textColor = kColors[i];
            slot.fontHeight = WORD(height);
            slot.fontWidth = WORD(width);
        }
        ASSERT_TRUE(StoreDisplayRecord(table->displayRecord, display));
    }
    DisplaySlot& Slot(AttributeDisplayRecord& display, int position) {
        return display.slots[std::size_t(position)];
    }
    // The font table is obtained for the DC that will be drawn on, so settings are built anew for
    // each canvas.
    DrawSettings Settings(HDC dc) {
        DrawSettings settings;
        settings.fonts = &shapes.Fonts(dc);
        return settings;
    }

    // The pixels of the colour inside and outside the region (canvas pixels).
    struct Count {
        int inside = 0;
        int outside = 0;
    };
    // Counts exact matches of the colour. The region leaves out its right and bottom edges, so
    // neighbouring regions share no pixel, and an empty region puts every match in `outside`.
    // GetPixel takes logical coordinates, so the DC must be in a mapping where those equal pixels.
    static Count CountColor(const Canvas& canvas, COLORREF color, const RECT& region) {
        Count count;
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                if (GetPixel(canvas.dc(), x, y) == color) {
                    const bool in = x >= region.left && x < region.right && y >= region.top &&
                                    y < region.bottom;
                    ++(in ? count.inside : count.outside);
                }
            }
        }
        return count;
    }
    // Where each position's text must lie for a symbol at kSymbol.
    static RECT Region(int position) {
        const RECT& s = kSymbol;
        switch (position) {
            case 0:
                return {s.left, 0, s.right, s.top};
            case 1:
                return {s.left, s.bottom, s.right, 480};
            case 2:
                return {0, s.top, s.left, s.bottom};
            case 3:
                return {s.right, s.top, 640, s.bottom};
            default:
                return s;
        }
    }

    KceTable* table = nullptr;
    KceObject* record = nullptr;
    DrawingObject* symbol = nullptr;
    Shapes shapes;
};

TEST_F(ValuesTest, EachPositionPaintsItsFieldBesideTheSymbol) {
    Canvas canvas(640, 480);
    ASSERT_TRUE(DrawRecordValues(canvas.dc(), *symbol, VALUES_OWN, 0, 0, 0, nullptr,
                                 Settings(canvas.dc())));
    // Both counts matter: the first proves that the line was painted at all, the second that none
    // of it strayed from its strip.
    for (int i = 0; i < VALUE_POSITIONS; ++i) {
        const Count count = CountColor(canvas, kColors[i], Region(i));
        EXPECT_GT(count.inside, 10) << "position " << i;
        EXPECT_EQ(count.outside, 0) << "position " << i;
    }
    // Turned by 180 degrees, Top and Bottom and Left and Right change places.
    Canvas turned(640, 480);
    symbol->angle = 180;
    // The centre is relative to the symbol's corner, here (65, 40), and must be set before
    // drawing, as the turn goes round it.
    symbol->centerX = (kSymbol.right - kSymbol.left) / 2;
    symbol->centerY = (kSymbol.bottom - kSymbol.top) / 2;
    DrawRecordValues(turned.dc(), *symbol, VALUES_OWN, 0, 0, 0, nullptr, Settings(turned.dc()));
    // Entry i names the region where slot i must now appear: Top, slot 0, is looked for in region
    // 1 below the symbol. Center keeps its place.
    const int swapped[VALUE_POSITIONS] = {1, 0, 3, 2, 4};
    for (int i = 0; i < VALUE_POSITIONS; ++i) {
        EXPECT_EQ(CountColor(turned, kColors[i], Region(swapped[i])).outside, 0) << i;
        EXPECT_GT(CountColor(turned, kColors[i], Region(swapped[i])).inside, 10) << i;
    }
}

TEST_F(ValuesTest, GivenColoursReplaceEachLinesOwn) {
    Canvas canvas(640, 480);
    DrawRecordValues(canvas.dc(), *symbol, VALUES_COLORS, 0, RGB(10, 20, 30), RGB(255, 255, 255),
                     nullptr, Settings(canvas.dc()));
    // The region is empty, so `outside` is the count over the whole canvas: none of the five own
    // colours may appear, and the given text colour must.
    for (COLORREF own : kColors) {
        EXPECT_EQ(CountColor(canvas, own, RECT{}).outside, 0);
    }
    EXPECT_GT(CountColor(canvas, RGB(10, 20, 30), RECT{}).outside, 50);
}

TEST_F(ValuesTest, AtASmallScaleEachLineIsABarInItsColour) {
    Canvas canvas(640, 480);
    HDC dc = canvas.dc();
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExt(dc, 4, 4);
    SetViewportExt(dc, 1, 1);  // 16 logical units are 4 pixels
    SetLooks(16, 7);
    DrawRecordValues(dc, *symbol, VALUES_OWN, 0, 0, 0, nullptr, Settings(dc));
    // Back to plain pixels, because GetPixel would otherwise read its coordinates through the
    // scaled mapping.
    SetMapMode(dc, MM_TEXT);
    // The top line: a solid bar over the symbol, nothing but its colour inside its box.
    RECT box{640, 480, 0, 0};
    int pixels = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (GetPixel(dc, x, y) == kColors[0]) {
                box = {std::min<std::int16_t>(box.left, std::int16_t(x)),
                       std::min<std::int16_t>(box.top, std::int16_t(y)),
                       std::max<std::int16_t>(box.right, std::int16_t(x + 1)),
                       std::max<std::int16_t>(box.bottom, std::int16_t(y + 1))};
                ++pixels;
            }
        }
    }
    ASSERT_GT(pixels, 0);
    // As many pixels as the box has room for means a solid bar; letters would leave gaps.
    EXPECT_EQ(pixels, (box.right - box.left) * (box.bottom - box.top));
    // The symbol's top at 180 is pixel 45 at this scale, and one more pixel is allowed for
    // rounding.
    EXPECT_LE(box.bottom, kSymbol.top / 4 + 1);
}

// A slot's offset chooses its text: from 0 up it is a place in the record's field buffer, and the
// negative values tried here stand for data about the record or its symbol.
TEST_F(ValuesTest, FieldTextsArePseudoColumnsOrTrimmedFieldsWithinTheBuffer) {
    EXPECT_EQ(FormatValueField(*symbol, table->displayRecord, record->fieldBuffer, 0), "North");
    EXPECT_EQ(FormatValueField(*symbol, table->displayRecord, record->fieldBuffer, 4), "Mid");
    AttributeDisplayRecord display;
    LoadDisplayRecord(table->displayRecord, display);
    Slot(display, 0).offset = -1;  // the record's name
    Slot(display, 1).offset = -2;  // the symbol's height
    Slot(display, 2).offset = -3;  // and width
    // A slot reaching past the field buffer takes what the buffer holds.
    Slot(display, 3).offset = std::int16_t(GlobalSize(record->fieldBuffer) - 3);
    // The slot begins three bytes before the end of the buffer and asks for 200, so at most three
    // characters may come back. The next slot begins past the end and must give an empty text.
    Slot(display, 3).width = 200;
    Slot(display, 4).offset = 4000;
    // FormatValueField is handed the stored display record, so the changed slots must be written
    // back before the calls below.
    StoreDisplayRecord(table->displayRecord, display);
    EXPECT_EQ(FormatValueField(*symbol, table->displayRecord, record->fieldBuffer, 0),
              std::string(record->name));
    char height[32], width[32];
    // In the drawing's dimension units as the canvas measures them.
    std::snprintf(height, sizeof height, "%.2f in", SymbolExtentInUnits(*symbol, false));
    std::snprintf(width, sizeof width, "%.2f in", SymbolExtentInUnits(*symbol, true));
    EXPECT_EQ(FormatValueField(*symbol, table->displayRecord, record->fieldBuffer, 1), height);
    EXPECT_EQ(FormatValueField(*symbol, table->displayRecord, record->fieldBuffer, 2), width);
    EXPECT_LE(FormatValueField(*symbol, table->displayRecord, record->fieldBuffer, 3).size(), 3u);
    EXPECT_EQ(FormatValueField(*symbol, table->displayRecord, record->fieldBuffer, 4), "");
}

// The value area is relative to the symbol's corner. Lines to the left and above give it negative
// edges, and lines to the right and below carry it past the width of 130 and the height of 80.
TEST_F(ValuesTest, TheValueAreaCoversTheLinesOrOnlyTheSymbol) {
    Canvas canvas(640, 480);
    LayoutRecordValues(*symbol, canvas.dc(), Settings(canvas.dc()));
    const RECT area = symbol->area.record.valueArea;
    const int w = kSymbol.right - kSymbol.left, h = kSymbol.bottom - kSymbol.top;
    EXPECT_LT(area.left, 0);
    EXPECT_LT(area.top, 0);
    EXPECT_GT(area.right, w);
    EXPECT_GT(area.bottom, h);

    // No slot in use: the symbol's own rectangle, relative to its corner.
    AttributeDisplayRecord display;
    LoadDisplayRecord(table->displayRecord, display);
    for (DisplaySlot& slot : display.slots) {
        // A width of 0 takes a slot out of use; with all five out, the area shrinks to (0, 0, 130,
        // 80).
        slot.width = 0;
    }
    StoreDisplayRecord(table->displayRecord, display);
    LayoutRecordValues(*symbol, canvas.dc(), Settings(canvas.dc()));
    EXPECT_EQ(symbol->area.record.valueArea, (RECT{0, 0, std::int16_t(w), std::int16_t(h)}));

    // A record no longer in use lays out and draws nothing.
    record->state = '0';
    // Marker values that no layout would give: finding them unchanged proves that the layout left
    // the area alone.
    symbol->area.record.valueArea = RECT{1, 2, 3, 4};
    LayoutRecordValues(*symbol, canvas.dc(), Settings(canvas.dc()));
    EXPECT_EQ(symbol->area.record.valueArea, (RECT{1, 2, 3, 4}));
    EXPECT_FALSE(DrawRecordValues(canvas.dc(), *symbol, VALUES_OWN, 0, 0, 0, nullptr,
                                  Settings(canvas.dc())));
}

// Exponent form begins at a magnitude of 1e10, for either sign, and 9999999999 is still written
// out. The precision is kept between 0 and 15 decimals: -4 acts as 0, which turns 2.5 into "2"
// because the tie goes to the even digit, and 400 acts as 15.
TEST(FormulaValues, NumbersShowInFixedOrExponentForm) {
    struct Case {
        double value;
        int precision;
        const char* text;
    };
    for (const Case& c : {Case{12345678901.5, 2, "1.23e+10"}, Case{-1.0e10, 2, "-1.00e+10"},
                          Case{9999999999.0, 0, "9999999999"}, Case{3.14159, 3, "3.142"},
                          Case{2.5, -4, "2"}, Case{1.0, 400, "1.000000000000000"}}) {
        EXPECT_EQ(FormatFormulaValue(c.value, c.precision), c.text) << c.value;
    }
}

TEST(FormulaValues, TheThreeLinesPaintAtTheirPositions) {
    Shapes shapes;
    Canvas canvas(640, 480);
    DrawingObject& symbol = shapes.Make(KIND_FORMULA_SYMBOL, kSymbol);
    FormulaDisplay formula;
    formula.name = "Total";
    formula.text = "SUM(Pumps.Flow)";
    formula.value = 42.5;
    formula.precision = 1;
    // The name goes above the symbol, the formula's text below it and the value in the middle,
    // with the same position numbers as for records.
    const std::int16_t positions[FORMULA_LINES] = {0, 1, 4};
    for (int i = 0; i < FORMULA_LINES; ++i) {
        formula.slots[i].position = positions[i];
        formula.slots[i].textColor = kColors[i];
        formula.slots[i].height = 16;
        formula.slots[i].width = 7;
    }
    DrawSettings settings;
    settings.fonts = &shapes.Fonts(canvas.dc());
    ASSERT_TRUE(
        DrawFormulaText(canvas.dc(), symbol, formula, VALUES_OWN, 0, 0, 0, nullptr, settings));
    // Unlike the strips for records, these reach 40 units past each side of the symbol, so a wider
    // line still counts as inside.
    const RECT above{kSymbol.left - 40, 0, kSymbol.right + 40, kSymbol.top};
    const RECT below{kSymbol.left - 40, kSymbol.bottom, kSymbol.right + 40, 480};
    const RECT regions[FORMULA_LINES] = {above, below, kSymbol};
    for (int i = 0; i < FORMULA_LINES; ++i) {
        int inside = 0, outside = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                if (GetPixel(canvas.dc(), x, y) == kColors[i]) {
                    const POINT p{std::int16_t(x), std::int16_t(y)};
                    // PtInRect leaves out the right and bottom edges, so a pixel on the symbol's
                    // top row belongs to the symbol and not to the region above.
                    ++(PtInRect(&regions[i], p) ? inside : outside);
                }
            }
        }
        EXPECT_GT(inside, 10) << i;
        EXPECT_EQ(outside, 0) << i;
    }
    // A hidden line leaves no trace, and the value area covers what shows.
    formula.slots[0].position = -1;
    LayoutFormulaText(symbol, formula, canvas.dc(), settings);
    EXPECT_EQ(symbol.area.formula.valueArea.top, 0);
    EXPECT_GT(symbol.area.formula.valueArea.bottom, kSymbol.bottom - kSymbol.top);
    // A record symbol is refused: the call returns false for a kind other than the formula's.
    DrawingObject& other = shapes.Make(KIND_RECORD_SYMBOL, kSymbol);
    EXPECT_FALSE(
        DrawFormulaText(canvas.dc(), other, formula, VALUES_OWN, 0, 0, 0, nullptr, settings));
}

}  // namespace
