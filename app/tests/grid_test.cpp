/*
 * Checks snapping, rulers, grid dots, page bounds, scrolling and the Grid / Rulers dialog, mostly
 * by comparing pixels, scroll origins and settings with values worked out from page and unit
 * sizes. The first tests draw into a memory bitmap and rest on global settings that their fixture
 * sets; the later ones start the whole program and send it messages or mouse and key input.
 * Positions are worked out in logical units and turned into pixels through the current view, so
 * the view must be set before a position is converted. Where a bitmap was drawn under a view, its
 * DC goes back to plain pixel mapping before the pixels are read.
 */
#include "app/grid.h"

#include <gtest/gtest.h>
#include <win16/testing.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/document.h"
#include "app/frame.h"
#include "app/settings.h"
#include "app/shell.h"
#include "app/tests/shell_fixture.h"
#include "app/view.h"
#include "draw/geometry.h"
#include "draw/selection.h"
#include "resources/korva_ids.h"

namespace {

// A white memory bitmap whose DC maps logical to device units one to one.
class MemoryCanvas {
  public:
    MemoryCanvas(int width, int height) {
        HDC screen = GetDC(HWND{});
        dc_ = CreateCompatibleDC(screen);
        // Made from the screen DC and not from dc_: a new memory DC holds a monochrome bitmap, and
        // a bitmap compatible with that would be monochrome too.
        bitmap_ = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(HWND{}, screen);
        // The bitmap the DC came with is kept, because the destructor must select it again before
        // bitmap_ can be deleted.
        old_ = SelectObject(dc_, bitmap_);
        RECT all{0, 0, static_cast<std::int16_t>(width), static_cast<std::int16_t>(height)};
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~MemoryCanvas() {
        // The order matters: a bitmap still selected into a DC cannot be deleted, so the old one
        // goes back in first.
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    // A copy would own the same handles and delete them a second time.
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;
    HDC dc() const { return dc_; }
    // GetPixel takes logical coordinates. After a view has been applied to the DC, x and y are
    // pixels only once the DC is back in MM_TEXT with its origins at 0.
    bool Black(int x, int y) const { return GetPixel(dc_, x, y) == RGB(0, 0, 0); }

  private:
    HDC dc_{};
    HBITMAP bitmap_{};
    HGDIOBJ old_{};
};

class GridTest : public ::testing::Test {
  protected:
    // Resets the globals the grid code reads: ruler and grid settings, status flags, view and page
    // layout. The tests that follow change them freely and count on this reset.
    void SetUp() override {
        win16::testing::ResetKernel();
        win16::testing::ResetDesktop(640, 480);
        RulerGrid = RulerGridSettings{};
        statusFlags = 0;
        ViewReset(false);
        perInch = UnitsPerInch(0);
        // Pages of 8 by 10.5 inches. The half inch matters to the ruler test that looks at a unit
        // cut off by the page's end. Six pages across come to about 24,750 logical units, which
        // still fits a 16-bit coordinate.
        SetPageSize(8 * perInch, static_cast<int>(10.5 * UnitsPerInch(1)));
        Page.across = 6;
        Page.down = 4;
    }
    int perInch = 0;
};

TEST_F(GridTest, UnitsAndSpacingComeFromTheScreen) {
    // 96 pixels per inch under the base view's 2820 / 525 scale.
    EXPECT_NEAR(perInch, 96.0 * 2820 / 525, 1.0);
    EXPECT_DOUBLE_EQ(UnitLength(0), perInch);
    // With the inches flag cleared the unit is the centimetre, about 515.7 / 2.54 = 203 logical
    // units.
    RulerGrid.flags &= static_cast<BYTE>(~VIEW_INCHES);
    EXPECT_DOUBLE_EQ(UnitLength(0), perInch / 2.54);
}

TEST_F(GridTest, AbsoluteSnapMovesForwardOnlyWithinAThirdOfTheSpacing) {
    MemoryCanvas canvas(64, 64);  // one to one: the device point is the logical point
    // The default of 16 divisions to the inch gives a spacing of about 32.2 logical units.
    const double m = perInch / 16.0;
    const int page = Page.width;
    struct Case {
        int base;         // a page origin
        double fraction;  // spacings past grid line 3 of that page
        int line;         // the grid line expected
    };
    for (const Case c : {Case{0, 0.3, 3}, Case{0, 0.7, 4}, Case{0, 0.0, 3}, Case{page, 0.3, 3},
                         Case{page, 0.7, 4}}) {
        const int x = c.base + static_cast<int>((3 + c.fraction) * m);
        // Mind the order of the arguments: y comes before x. With true the reference point plays
        // no part and lines count from the page.
        const POINT snapped = SnapToGrid(canvas.dc(), POINT{}, 0, x, true);
        // The line's distance is cut to a whole number before the base is added, as one rounding
        // of the sum could differ by a unit.
        const int expected = c.base + static_cast<int>(c.line * m);
        EXPECT_EQ(snapped.x, expected) << "base " << c.base << " fraction " << c.fraction;
    }
}

TEST_F(GridTest, RelativeSnapCountsFromTheReference) {
    MemoryCanvas canvas(64, 64);
    const double m = perInch / 16.0;
    const double my = UnitsPerInch(1) / 16.0;
    // A reference on neither a column nor a row of the page's grid, so a snap to page lines would
    // give other points than a snap counted from here.
    const POINT anchor{7, 11};  // off the page's grid
    struct Case {
        double fraction;
        int lines;
    };
    // Truncation goes toward zero, so leftwards and upwards a point snaps back only once it
    // is two thirds of a spacing past a line.
    for (const Case c : {Case{2.2, 2}, Case{2.8, 3}, Case{-1.2, 0}, Case{-1.8, -1}}) {
        // Rounded to the nearest unit, on the negative side too. The fractions lie well away from
        // the limit of two thirds, so a rounding of half a unit cannot change the expected line.
        const int x = anchor.x + static_cast<int>(std::lround(c.fraction * m));
        const int y = anchor.y + static_cast<int>(std::lround(c.fraction * my));
        const POINT snapped = SnapToGrid(canvas.dc(), anchor, y, x, false);
        EXPECT_EQ(snapped.x, anchor.x + static_cast<int>(c.lines * m)) << c.fraction;
        EXPECT_EQ(snapped.y, anchor.y + static_cast<int>(c.lines * my)) << c.fraction;
    }
    // The anchor itself stays where it is, on a grid of its own.
    const POINT same = SnapToGrid(canvas.dc(), anchor, anchor.y, anchor.x, false);
    EXPECT_EQ(same.x, anchor.x);
    EXPECT_EQ(same.y, anchor.y);
}

TEST_F(GridTest, GridDivisionsZeroCountAsOne) {
    MemoryCanvas canvas(64, 64);
    // With 0 taken as 1 the spacing is a whole inch. The point at 0.8 inch is within a third of
    // the next line and snaps to one inch; no division by zero may happen.
    RulerGrid.gridAcross = 0;
    const POINT snapped =
        SnapToGrid(canvas.dc(), POINT{}, 10, static_cast<int>(perInch * 0.8), true);
    EXPECT_EQ(snapped.x, perInch);
}

TEST(ReduceDivisions, HalvesUntilLegible) {
    // Divisions are halved while one of them would be narrower than three pixels. For 40 pixels,
    // 40 / 16 = 2.5 is too narrow and 40 / 8 = 5 will do. The last two cases sit on the limit: 30
    // / 10 = 3 stays, 29 / 10 = 2.9 becomes 5. A count of 0 gives 1.
    struct Case {
        int pixels, divisions, expected;
    } cases[] = {{96, 16, 16}, {40, 16, 8}, {20, 16, 4},  {5, 16, 1},
                 {96, 1, 1},   {96, 0, 1},  {30, 10, 10}, {29, 10, 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(ReduceDivisions(c.pixels, c.divisions), c.expected)
            << c.pixels << " px, " << c.divisions;
    }
}

TEST_F(GridTest, ClampToLogicalRangeLowersRightAndBottom) {
    MemoryCanvas canvas(64, 64);
    // In a one to one DC logical and device limits are the same, so even 32767 stays as it is.
    RECT rect{0, 0, 32767, 100};
    ClampToLogicalRange(canvas.dc(), rect);
    EXPECT_EQ(rect.right, 32767);
    EXPECT_EQ(rect.bottom, 100);
    // Under the base view logical 32767 lies at device 32767 x 525 / 2820.
    ApplyViewToDC(canvas.dc(), 0);
    // The base view shrinks logical units, so the largest logical value lands at about device
    // 32767 x 525 / 2820 = 6100. A device edge at 30000 would have no 16-bit logical counterpart
    // and is lowered to that point.
    RECT wide{0, 0, 30000, 30000};
    ClampToLogicalRange(canvas.dc(), wide);
    POINT far{32767, 32767};
    LPtoDP(canvas.dc(), &far, 1);
    EXPECT_EQ(wide.right, far.x);
    EXPECT_EQ(wide.bottom, far.y);
    EXPECT_LT(wide.right, 6200);
}

// ---- Rulers --------------------------------------------------------------------------------

TEST(RulerTicks, HeightsFollowTheTable) {
    // The height depends on the divisor as well as on the fraction: 1 of 2 and 8 of 16 give 22,
    // but 5 of 10 and 3 of 6 give 17. A tick that ends the unit, i equal to d, is 30 high, the
    // full ruler.
    struct Case {
        int i, d, height;
    } cases[] = {{1, 32, 3},   {2, 32, 6},   {16, 32, 22}, {32, 32, 30}, {8, 16, 22}, {4, 16, 17},
                 {16, 16, 30}, {2, 4, 22},   {1, 4, 17},   {1, 1, 30},   {1, 2, 22},  {5, 10, 17},
                 {4, 10, 12},  {10, 10, 30}, {1, 3, 17},   {3, 3, 30},   {6, 6, 30},  {3, 6, 17}};
    for (const Case& c : cases) {
        EXPECT_EQ(RulerTickHeight(c.i, c.d), c.height) << c.i << " of " << c.d;
    }
}

// The length of the black run from the ruler's inner edge at `at`.
int TickLength(const MemoryCanvas& ruler, bool horizontal, int at) {
    // Walks from pixel 29, the inner edge, towards 0 and stops at the first pixel that is not
    // black. A number in the outer half is therefore not counted with a short tick. The bound of
    // 30 keeps the walk inside the ruler and is the result for a full mark.
    int n = 0;
    while (n < 30 && ruler.Black(horizontal ? at : 29 - n, horizontal ? 29 - n : at)) {
        ++n;
    }
    return n;
}

// Adds a conversion from logical positions to ruler pixels and a zoom. Pixel() follows ViewIndex,
// so a test has to zoom before it asks for positions.
class RulerTest : public GridTest {
  protected:
    // The ruler pixel of a logical position under the current view, shift 0.
    static int Pixel(double logical, int axis) {
        // The screen DC serves only for its mapping; nothing is drawn on it.
        HDC dc = GetDC(HWND{});
        ApplyViewToDC(dc, ViewIndex);
        POINT p{};
        (axis == 0 ? p.x : p.y) = static_cast<std::int16_t>(logical);
        LPtoDP(dc, &p, 1);
        ReleaseDC(HWND{}, dc);
        return axis == 0 ? p.x : p.y;
    }
    // Copies the base view to slot 1, enlarges its window extents and makes it current. More
    // logical units then share the same pixels, so a factor of 2 shows everything at half size.
    // Slot 0 stays as it was.
    void Zoom(int factor) {
        Views.views[1] = Views.views[0];
        Views.views[1].windowExtX = static_cast<std::int16_t>(BASE_WINDOW_EXTENT_X * factor);
        Views.views[1].windowExtY = static_cast<std::int16_t>(BASE_WINDOW_EXTENT_Y * factor);
        ViewIndex = 1;
    }
    // ViewIndex is global and would otherwise leave the zoomed view current after the test.
    void TearDown() override { ViewIndex = 0; }
};

TEST_F(RulerTest, HorizontalTicksOfEveryUnitFollowTheTable) {
    MemoryCanvas ruler(620, 30);
    PaintRuler(ruler.dc(), true, 620, 0);
    const double unit = UnitLength(0);
    for (int k = 0; k < 5; ++k) {
        // Starts at 1 because the position of tick 0 is the end of the unit before, where a full
        // mark stands.
        for (int i = 1; i <= 16; ++i) {
            const int x = Pixel(k * unit + i * unit / 16, 0);
            EXPECT_EQ(TickLength(ruler, true, x), RulerTickHeight(i, 16))
                << "unit " << k + 1 << " tick " << i;
        }
        // Ticks are 96 / 16 = 6 pixels apart, so a place one and a half ticks along is about three
        // pixels from either neighbour, too far for rounding to hit one.
        const int between = Pixel(k * unit + 1.5 * unit / 16, 0);
        EXPECT_EQ(TickLength(ruler, true, between), 0);
    }
    // "%2d" right-aligned before the unit's end, in the upper half.
    int ink = 0;
    const int end = Pixel(unit, 0);
    // Looks at the 16 columns before the unit's end and leaves out the column of the mark itself,
    // whose ink would make the check pass without a number.
    for (int x = end - 16; x < end; ++x) {
        for (int y = 0; y < 14; ++y) {
            ink += ruler.Black(x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 0) << "unit number 1";
}

TEST_F(RulerTest, CentimetresAndReducedDivisions) {
    RulerGrid.flags &= static_cast<BYTE>(~VIEW_INCHES);
    // A centimetre is about 37.8 pixels wide, so ten divisions of 3.8 pixels each are kept and not
    // halved.
    RulerGrid.rulerAcross = 10;
    MemoryCanvas ruler(620, 30);
    PaintRuler(ruler.dc(), true, 620, 0);
    const double cm = UnitLength(0);
    EXPECT_EQ(TickLength(ruler, true, Pixel(cm * 5 / 10, 0)), 17);
    EXPECT_EQ(TickLength(ruler, true, Pixel(cm * 4 / 10, 0)), 12);
    EXPECT_EQ(TickLength(ruler, true, Pixel(cm, 0)), 30);

    // Zoomed out until an inch is 12 pixels: 16 divisions become 4 and no numbers are drawn.
    RulerGrid = RulerGridSettings{};
    Zoom(8);
    MemoryCanvas small(620, 30);
    PaintRuler(small.dc(), true, 620, 0);
    const double unit = UnitLength(0);
    // 12 / 16 and 12 / 8 are under three pixels and 12 / 4 is exactly three, so the quarter is
    // drawn as tick 1 of 4 and not as 4 of 16.
    EXPECT_EQ(TickLength(small, true, Pixel(unit / 4, 0)), RulerTickHeight(1, 4));
    EXPECT_EQ(TickLength(small, true, Pixel(unit / 2, 0)), RulerTickHeight(2, 4));
    int ink = 0;
    for (int x = 0; x < 620; ++x) {
        // The half-unit tick is 22 high and ends at row 8, so in rows 0 to 6 there can be only
        // full marks or digits. Six pages of 8 inches at 12 pixels take 576 columns, so all 48
        // marks fit into the 620.
        for (int y = 0; y < 7; ++y) {
            ink += small.Black(x, y) ? 1 : 0;
        }
    }
    // Seven pixels of each 30-pixel mark at the end of the 8 inches of every page.
    EXPECT_EQ(ink, 7 * Page.across * 8) << "only the unit marks reach the top: no numbers";
}

TEST_F(RulerTest, PagesRestartAndAPartialUnitIsCut) {
    // 10.5 inches a page down: the eleventh unit is cut at its half.
    Zoom(2);
    // The zoom to half size is what brings the page's end and the first unit of the next page into
    // 620 pixels.
    MemoryCanvas ruler(30, 620);
    PaintRuler(ruler.dc(), false, 620, 0);
    const double unit = UnitLength(1);
    const int page = Page.height;
    EXPECT_EQ(TickLength(ruler, false, Pixel(10 * unit + unit / 4, 1)), 17);
    // The place is also the half of the eleventh unit, whose tick would be 22 high. The full 30
    // shows that the page's end is marked as a unit's end.
    EXPECT_EQ(TickLength(ruler, false, Pixel(page, 1)), 30) << "the cut";
    EXPECT_EQ(TickLength(ruler, false, Pixel(page + unit / 2, 1)), 22) << "the next page";
    EXPECT_EQ(TickLength(ruler, false, Pixel(page + unit, 1)), 30);
}

// ---- With the program running -------------------------------------------------------------

class GridShellTest : public app_test::ShellTest {
  protected:
    void SetUp() override {
        // The base class has to be set up before Start() can run. If Start() fails, the fatal
        // assertion keeps the test body from running without a window.
        ShellTest::SetUp();
        ASSERT_TRUE(Start());
    }
    // The device position of a logical point under the base view.
    static POINT Device(HDC dc, double x, double y) {
        // Coordinates are cut to 16 bits, so a position has to stay below 32768 logical units.
        POINT p{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
        LPtoDP(dc, &p, 1);
        return p;
    }
};

TEST_F(GridShellTest, DragSnapsFromTheAnchorAndReportsNoChange) {
    // `first` belongs to the caller and lives through one drag. It is 0 until a point has been
    // snapped; from then on the function can answer false when the snapped point is the same as
    // before.
    WORD first = 0;
    POINT point{100, 100};
    ASSERT_TRUE(SnapDragPoint(Wnd->canvasWindow, point, first));
    EXPECT_EQ(first, 0) << "snapping is off: the point stays";
    EXPECT_EQ(point.x, 100);

    statusFlags |= STATUS_SNAP_ON;
    // Snapping counts from this anchor, not from the page, and here it lies one pixel from the
    // point.
    Wnd->anchorPoint = POINT{40, 40};
    point = POINT{41, 41};
    ASSERT_TRUE(SnapDragPoint(Wnd->canvasWindow, point, first));
    EXPECT_EQ(first, 1);
    const POINT kept = point;
    // Grid lines are about six pixels apart, so a move of one pixel snaps to the same place. The
    // point is still set to the snapped position although the result is false.
    point = POINT{42, 42};  // within the same grid cell
    EXPECT_FALSE(SnapDragPoint(Wnd->canvasWindow, point, first)) << "nothing to redraw";
    EXPECT_EQ(point.x, kept.x);
    // Thirty pixels are about five spacings, far enough to reach another grid point for certain.
    point = POINT{static_cast<std::int16_t>(kept.x + 30), static_cast<std::int16_t>(kept.y + 30)};
    EXPECT_TRUE(SnapDragPoint(Wnd->canvasWindow, point, first));
    EXPECT_GT(point.x, kept.x);

    WORD handleFirst = 0;
    POINT handle{static_cast<std::int16_t>(kept.x + 30), kept.y};
    // The function gives the snapped handle twice, as the device point in `handle` and in logical
    // units here. The lines below convert the logical one back to show that the two agree.
    POINT logical{};
    EXPECT_TRUE(SnapHandlePoint(Wnd->canvasWindow, handle, handleFirst, logical));
    EXPECT_EQ(handleFirst, 1);
    HDC dc = GetDC(Wnd->canvasWindow);
    ApplyViewToDC(dc, ViewIndex);
    POINT back = logical;
    LPtoDP(dc, &back, 1);
    ReleaseDC(Wnd->canvasWindow, dc);
    EXPECT_EQ(back.x, handle.x);
    EXPECT_EQ(back.y, handle.y);
}

TEST_F(GridShellTest, CursorSnapMovesTheMouse) {
    POINT screen = win16::testing::ClientPoint(Wnd->canvasWindow, 97, 53);
    // Puts the cursor at the unsnapped point first, so that the position read back afterwards
    // comes from the snap.
    win16::testing::MouseMove(screen);
    const POINT snapped = SnapCursorToGrid(Wnd->canvasWindow, POINT{97, 53});
    POINT cursor{};
    GetCursorPos(&cursor);
    // GetCursorPos reports screen coordinates, while the snapped point is relative to the canvas.
    ScreenToClient(Wnd->canvasWindow, &cursor);
    EXPECT_EQ(cursor.x, snapped.x);
    EXPECT_EQ(cursor.y, snapped.y);
}

TEST_F(GridShellTest, GridDotsAtTheIntersectionsAndHalfwayAlongUnits) {
    RECT client{};
    GetClientRect(Wnd->canvasWindow, &client);
    // As large as the canvas window, whose client area is what PaintGrid is asked to fill.
    MemoryCanvas canvas(client.right, client.bottom);
    ApplyViewToDC(canvas.dc(), 0);
    PaintGrid(Wnd->canvasWindow, canvas.dc());
    const double mx = UnitsPerInch(0) / 16.0;
    const double my = UnitsPerInch(1) / 16.0;
    // Applied again so that the conversions below use the base view, whatever mapping PaintGrid
    // leaves in the DC.
    ApplyViewToDC(canvas.dc(), 0);
    // Sixteen spacings make an inch. Whole positions have a dot; halfway dots appear only along
    // the lines of whole inches. So column 0.5 has one on rows 0 and 16 but not on row 1, and row
    // 0.5 has one in column 16 but not in column 1.
    struct Case {
        double col, row;  // in grid spacings
        bool dot;
    } cases[] = {{0, 0, true},    {1, 0, true},     {3, 2, true},
                 {0.5, 0, true},  {0.5, 1, false},  {16, 0.5, true},
                 {1, 0.5, false}, {16.5, 16, true}, {0.5, 0.5, false}};
    // All positions are converted while the view is still applied. After the change to MM_TEXT
    // below, the same conversion would return the logical values unchanged.
    std::vector<POINT> devices;
    for (const Case& c : cases) {
        devices.push_back(Device(canvas.dc(), c.col * mx, c.row * my));
    }
    // From here logical coordinates equal bitmap pixels, which is what Black() needs.
    SetMapMode(canvas.dc(), MM_TEXT);
    SetWindowOrg(canvas.dc(), 0, 0);
    SetViewportOrg(canvas.dc(), 0, 0);
    for (std::size_t i = 0; i < devices.size(); ++i) {
        EXPECT_EQ(canvas.Black(devices[i].x, devices[i].y), cases[i].dot)
            << "column " << cases[i].col << " row " << cases[i].row;
    }
}

TEST_F(GridShellTest, TooDenseAGridIsNotDrawn) {
    RECT client{};
    GetClientRect(Wnd->canvasWindow, &client);
    MemoryCanvas canvas(client.right, client.bottom);
    ApplyViewToDC(canvas.dc(), 0);
    // One inch below 6 pixels.
    SetWindowExt(canvas.dc(), BASE_WINDOW_EXTENT_X * 20, BASE_WINDOW_EXTENT_Y * 20);
    // An inch is now 96 / 20 = 4.8 pixels, under the limit, so not even the dots at whole inches
    // may appear.
    PaintGrid(Wnd->canvasWindow, canvas.dc());
    SetMapMode(canvas.dc(), MM_TEXT);
    int black = 0;
    // Sixty pixels cover about twelve inches at this scale, so this corner would hold many dots if
    // the grid were drawn at all.
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) {
            black += canvas.Black(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(black, 0);
}

TEST_F(GridShellTest, PageBoundsAtEveryPageEdge) {
    MemoryCanvas canvas(620, 420);
    ApplyViewToDC(canvas.dc(), 0);
    SetWindowExt(canvas.dc(), BASE_WINDOW_EXTENT_X * 8, BASE_WINDOW_EXTENT_Y * 8);
    // Black() accepts pure black only, so the pen is set to black here. It is a stock object and
    // need not be deleted.
    SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
    PaintPageBounds(canvas.dc());
    // Worked out before the mapping is changed, like the other two points, since they depend on
    // the enlarged extents.
    const POINT corner = Device(canvas.dc(), Page.width, Page.height);
    // The middle of the first page. Joined with a corner coordinate it gives a place on one
    // boundary and far from the other.
    const POINT inside = Device(canvas.dc(), Page.width / 2, Page.height / 2);
    const POINT end = Device(canvas.dc(), Page.width * Page.across, Page.height * Page.down);
    SetMapMode(canvas.dc(), MM_TEXT);
    EXPECT_TRUE(canvas.Black(corner.x, inside.y)) << "the first vertical boundary";
    EXPECT_TRUE(canvas.Black(inside.x, corner.y)) << "the first horizontal boundary";
    EXPECT_FALSE(canvas.Black(inside.x, inside.y));
    EXPECT_TRUE(canvas.Black(end.x, inside.y)) << "the drawing's right edge";
    EXPECT_FALSE(canvas.Black(end.x + 3, inside.y));
}

// ---- Rulers in the frame -------------------------------------------------------------------

class RulerShellTest : public GridShellTest {
  protected:
    void SetUp() override {
        GridShellTest::SetUp();
        // The command toggles, so it may only be sent when the rulers are hidden; otherwise it
        // would take them away.
        if (!IsWindowVisible(Wnd->horizontalRuler)) {
            ToggleRulers();
        }
        win16::testing::RunUntilIdle();
    }
    // The ruler's client x of a canvas client x.
    static int RulerX(int canvasX) {
        // Goes through screen coordinates because canvas and ruler are separate windows, each with
        // its own origin.
        POINT p{static_cast<std::int16_t>(canvasX), 0};
        ClientToScreen(Wnd->canvasWindow, &p);
        ScreenToClient(Wnd->horizontalRuler, &p);
        return p.x;
    }
    // Counts the black pixels of the whole column wherever they are, unlike TickLength, so a
    // dashed marker with gaps still changes the result.
    static int InkInColumn(int x) {
        int n = 0;
        for (int y = 0; y < 30; ++y) {
            n += win16::testing::ClientPixel(Wnd->horizontalRuler, x, y) == RGB(0, 0, 0) ? 1 : 0;
        }
        return n;
    }
};

TEST_F(RulerShellTest, RulerWindowsPaintTheirTicksAndCaptureTheMouse) {
    // The one-inch mark of the horizontal ruler sits over the canvas's one-inch position.
    HDC dc = GetDC(Wnd->canvasWindow);
    // The current view of the canvas gives the place of one inch, and the ruler must show a full
    // column of 30 at the same screen position.
    ApplyViewToDC(dc, ViewIndex);
    POINT inch{static_cast<std::int16_t>(UnitsPerInch(0)), 0};
    LPtoDP(dc, &inch, 1);
    ReleaseDC(Wnd->canvasWindow, dc);
    EXPECT_EQ(InkInColumn(RulerX(inch.x)), 30);

    // The capture has to last from the press to the release, and the release must leave no window
    // holding it.
    SendMessage(Wnd->verticalRuler, WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(GetCapture(), Wnd->verticalRuler);
    SendMessage(Wnd->verticalRuler, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(GetCapture(), HWND{});
}

TEST_F(RulerShellTest, MarkersFollowThePointerAndAreErased) {
    const int x1 = RulerX(53);
    const int x2 = RulerX(81);
    // The ink of both columns before any marker is drawn. Ticks may already stand there, so
    // erasing is checked against these counts and not against 0.
    const int plain1 = InkInColumn(x1);
    const int plain2 = InkInColumn(x2);
    MoveRulerMarkers(Wnd->canvasWindow, POINT{53, 70}, true);
    // Only a difference is asked for, since the column may hold tick ink already and the marker's
    // effect on it is not laid down.
    EXPECT_NE(InkInColumn(x1), plain1) << "a dashed marker at the pointer";
    MoveRulerMarkers(Wnd->canvasWindow, POINT{81, 70}, true);
    EXPECT_EQ(InkInColumn(x1), plain1) << "the old marker is erased";
    EXPECT_NE(InkInColumn(x2), plain2);
    EXPECT_EQ(RulerMarkerPoint().x, 81);

    // A repaint of the ruler keeps the marker, so the next move still erases it cleanly.
    InvalidateRect(Wnd->horizontalRuler, nullptr, TRUE);
    win16::testing::RunUntilIdle();
    // With false the markers are taken away, the point given plays no part, and the remembered
    // position goes back to 0, 0.
    MoveRulerMarkers(Wnd->canvasWindow, POINT{}, false);
    EXPECT_EQ(InkInColumn(x2), plain2);
    EXPECT_EQ(RulerMarkerPoint().x, 0);
    EXPECT_EQ(RulerMarkerPoint().y, 0);
}

// ---- Scrolling -----------------------------------------------------------------------------

class ScrollShellTest : public GridShellTest {
  protected:
    static int OriginX() {
        int x = 0, y = 0;
        GetViewOrigin(x, y);
        return x;
    }
    static int OriginY() {
        int x = 0, y = 0;
        GetViewOrigin(x, y);
        return y;
    }
};

TEST_F(ScrollShellTest, ScrollPositionKeepsExactly1000AndTurnsMoreInto999) {
    const int drawing = Page.across * Page.width;
    const int v = 2000;
    // Up to the middle the position is 1000 x origin / drawing, so a quarter gives 250. Past it
    // the far side of the visible part counts, 1000 x (origin + v) / drawing, which is exactly
    // 1000 when the origin is drawing - v. Half an extent further would give more than 1000 and is
    // turned into 999.
    struct Case {
        int origin, position;
    } cases[] = {
        {0, 0},
        {drawing / 4, 250},                                 // before the middle: the origin
        {drawing - v, 1000},                                // the far edge shows exactly 1000
        {drawing - v / 2, 999},                             // past it: 999, never above 1000
        {drawing / 2, 1000 * (drawing / 2 + v) / drawing},  // past the middle: the far side
    };
    for (const Case& c : cases) {
        // The returned value, the position of the window's scroll bar and the one the program
        // remembers must be the same.
        EXPECT_EQ(SetScrollPositions(SB_HORZ, c.origin, v, true), c.position) << c.origin;
        EXPECT_EQ(GetScrollPos(Wnd->frameWindow, SB_HORZ), c.position);
        EXPECT_EQ(ScrollPosition(SB_HORZ), c.position);
    }
    // A visible extent taller than the drawing counts as the drawing's height.
    EXPECT_EQ(SetScrollPositions(SB_VERT, 10, 30000, false), 1000);
}

TEST_F(ScrollShellTest, LineScrollingStopsAtBothEdges) {
    const int v = VisibleExtent(0);
    // The origin at which the drawing's far edge meets the edge of the window. No scrolling may go
    // beyond it.
    const int largest = Page.across * Page.width - v;
    // A line is an eighth of the visible extent. This makes sure that the 100 steps below are
    // enough to cross the whole drawing.
    ASSERT_LT(largest / (v / 8), 99);
    SendMessage(Wnd->frameWindow, WM_HSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(OriginX(), 0);
    SendMessage(Wnd->frameWindow, WM_HSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(OriginX(), v / 8);
    for (int i = 0; i < 100; ++i) {  // more than the lines across the drawing
        SendMessage(Wnd->frameWindow, WM_HSCROLL, SB_LINEDOWN, 0);
    }
    EXPECT_LE(OriginX(), largest);
    // A line step that would pass the edge is not taken, so the origin may stop short of it by
    // less than one step. The page step that follows closes the gap exactly.
    EXPECT_GT(OriginX(), largest - v / 8);
    SendMessage(Wnd->frameWindow, WM_HSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(OriginX(), largest) << "a page stops at the far edge";
    for (int i = 0; i < 100; ++i) {  // more than the lines across the drawing
        SendMessage(Wnd->frameWindow, WM_HSCROLL, SB_LINEUP, 0);
    }
    EXPECT_EQ(OriginX(), 0);
    // Back at the start the remembered scroll position has to be 0 as well, not just the origin.
    EXPECT_EQ(ScrollPosition(SB_HORZ), 0);
}

TEST_F(ScrollShellTest, ThumbPageKeysAndTheMatchingRuler) {
    if (!IsWindowVisible(Wnd->horizontalRuler)) {
        ToggleRulers();
    }
    // Lets the windows paint first, so that an update area found below can only come from the
    // scroll.
    win16::testing::RunUntilIdle();
    const int drawingX = Page.across * Page.width;
    // The low word of the last parameter is the thumb's place in thousandths of the drawing, here
    // a quarter.
    SendMessage(Wnd->frameWindow, WM_HSCROLL, SB_THUMBPOSITION, MAKELPARAM(250, 0));
    EXPECT_EQ(OriginX(), drawingX * 250 / 1000);
    RECT update{};
    // A horizontal scroll shifts only the horizontal ruler, so the vertical one must have nothing
    // to repaint. FALSE asks for no erasing and leaves the update area pending.
    EXPECT_TRUE(GetUpdateRect(Wnd->horizontalRuler, &update, FALSE));
    EXPECT_FALSE(GetUpdateRect(Wnd->verticalRuler, &update, FALSE));
    // Uses up the pending repaints, so that the check on the vertical ruler below starts clean.
    win16::testing::RunUntilIdle();

    const int v = VisibleExtent(1);
    SendMessage(Wnd->frameWindow, WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_EQ(OriginY(), v);
    EXPECT_TRUE(GetUpdateRect(Wnd->verticalRuler, &update, FALSE));
    SendMessage(Wnd->frameWindow, WM_KEYDOWN, VK_PRIOR, 0);
    // One Page Up already returns to 0; the second one has to leave the origin there and not make
    // it negative.
    SendMessage(Wnd->frameWindow, WM_KEYDOWN, VK_PRIOR, 0);
    EXPECT_EQ(OriginY(), 0) << "Page Up stops at the top";

    // In page view one page is the visible extent.
    PageViewFlag = 1;
    EXPECT_EQ(VisibleExtent(1), Page.height);
    // The flag is global, so it is put back for whatever runs next.
    PageViewFlag = 0;
}

TEST_F(ScrollShellTest, ScrollingMovesThePixelsAndTheScrollBoxes) {
    HDC dc = GetDC(Wnd->canvasWindow);
    const RECT mark{200, 200, 210, 210};
    // The square is drawn straight on the window and is no part of the drawing. It can appear at
    // the new place only if scrolling copies the pixels; a full repaint would lose it.
    FillRect(dc, &mark, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(Wnd->canvasWindow, dc);
    SendMessage(Wnd->frameWindow, WM_VSCROLL, SB_LINEDOWN, 0);
    HDC view = GetDC(Wnd->canvasWindow);
    ApplyViewToDC(view, 0);
    // One line step, an eighth of the visible height, in device pixels.
    const int shift = LogicalToDeviceLength(view, VisibleExtent(1) / 8, 1);
    ReleaseDC(Wnd->canvasWindow, view);
    // Looks at the centre of the ten-pixel square, which leaves a few pixels for rounding in the
    // shift.
    EXPECT_EQ(win16::testing::ClientPixel(Wnd->canvasWindow, 205, 205 - shift), RGB(0, 0, 0));
    EXPECT_EQ(GetScrollPos(Wnd->frameWindow, SB_VERT), ScrollPosition(SB_VERT));
    ViewReset(true);
    EXPECT_EQ(GetScrollPos(Wnd->frameWindow, SB_VERT), 0) << "UpdateScrollBars follows the view";
}

TEST_F(ScrollShellTest, ScrollingHidesTheHandlesOfAnEditableSelection) {
    // Lives on the stack while the selection refers to it, so the selection must be cleared before
    // the test returns.
    DrawingObject object{};
    object.rect = RECT{100, 100, 600, 400};
    SelectionList& selection = *CurrentDocument->GetSelection();
    selection.Add(&object);
    selection.ComputeRect();
    HDC dc = GetDC(Wnd->canvasWindow);
    ApplyViewToDC(dc, ViewIndex);
    ShowSelectionHandles(Wnd->canvasWindow, dc, selection, Wnd->handleRects);
    ASSERT_EQ(selection.handlesShown, 1);
    SendMessage(Wnd->frameWindow, WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(selection.handlesShown, 1) << "no step at the top: nothing hidden";
    // Only the kind is changed; the same object stays selected and its handles stay shown.
    selection.kind = SELECTION_TABLE;
    SendMessage(Wnd->frameWindow, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(selection.handlesShown, 1) << "table mode keeps its handles";
    selection.kind = SELECTION_ONE;
    // A copy of the first handle before the scroll. Scrolling down moves the picture up, so the
    // redrawn handle must have a smaller top.
    const RECT before = Wnd->handleRects[0];
    SendMessage(Wnd->frameWindow, WM_VSCROLL, SB_LINEDOWN, 0);
    // Hidden for the scroll, then shown again by the canvas's repaint where the scroll moved them.
    EXPECT_EQ(selection.handlesShown, 1);
    EXPECT_LT(Wnd->handleRects[0].top, before.top);
    ReleaseDC(Wnd->canvasWindow, dc);
    // Takes the stack object out of the document's selection before it goes out of scope.
    selection.Clear();
}

// ---- Grid / Rulers dialog ------------------------------------------------------------------

TEST(GridRulerRepaints, OnlyWhatChangedAndIsShown) {
    RulerGridSettings shown{};
    shown.flags = VIEW_INCHES | VIEW_SHOW_POSITION | RULERS_SHOWN | GRID_SHOWN;
    // Takes the settings by value, so each case changes one thing in a copy and `shown` stays the
    // common start.
    auto with = [](RulerGridSettings s, auto change) {
        change(s);
        return s;
    };
    // A changed spacing of a hidden grid must ask for no repaint, which needs both sides of that
    // case to have the grid off.
    RulerGridSettings hiddenGrid = shown;
    hiddenGrid.flags &= static_cast<BYTE>(~GRID_SHOWN);
    // A grid change touches the canvas and a ruler change only its own ruler. The unit is shared
    // by the grid and both rulers, so it repaints all three. Turning the position off removes the
    // markers as well and leaves the canvas alone.
    struct Case {
        const char* what;
        RulerGridSettings before, after;
        int repaint;
    } cases[] = {
        {"nothing", shown, shown, 0},
        {"grid", shown, with(shown, [](auto& s) { s.gridDown = 8; }), REPAINT_CANVAS},
        {"grid while hidden", hiddenGrid, with(hiddenGrid, [](auto& s) { s.gridAcross = 4; }), 0},
        {"ruler across", shown, with(shown, [](auto& s) { s.rulerAcross = 8; }),
         REPAINT_HORIZONTAL_RULER},
        {"ruler down", shown, with(shown, [](auto& s) { s.rulerDown = 8; }),
         REPAINT_VERTICAL_RULER},
        {"unit", shown, with(shown, [](auto& s) { s.flags &= ~VIEW_INCHES; }),
         REPAINT_CANVAS | REPAINT_HORIZONTAL_RULER | REPAINT_VERTICAL_RULER},
        {"position off", shown, with(shown, [](auto& s) { s.flags &= ~VIEW_SHOW_POSITION; }),
         REPAINT_MARKERS | REPAINT_HORIZONTAL_RULER | REPAINT_VERTICAL_RULER},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GridRulerRepaints(c.before, c.after), c.repaint) << c.what;
    }
}

class GridDialogTest : public GridShellTest {
  protected:
    // Opens Grid/Rulers from the View menu's command, with `script` run in the dialog.
    void RunDialog(std::function<void(HWND)> script) {
        // Has to be set before the command is sent: the dialog is modal, so SendMessage returns
        // only when it has closed. The script must therefore end by closing it.
        win16::testing::OnNextDialog([this, script](HWND dialog) {
            char caption[64] = {};
            GetWindowText(dialog, caption, sizeof caption);
            captions.push_back(caption);
            script(dialog);
        });
        SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_GRID_RULERS, 0);
        win16::testing::RunUntilIdle();
    }
    // Clicks the upper (adds 1) or lower arrow of a spin bar.
    static void ClickSpin(HWND dialog, int id, bool up) {
        // Clicks two pixels inside the bar's upper or lower end. The bottom of a window rectangle
        // lies one pixel outside, hence 2 on one side and 3 on the other.
        RECT r{};
        GetWindowRect(GetDlgItem(dialog, id), &r);
        const int x = (r.left + r.right) / 2;
        win16::testing::Click(POINT{static_cast<std::int16_t>(x),
                                    static_cast<std::int16_t>(up ? r.top + 2 : r.bottom - 3)});
    }
    // The caption of each dialog opened, in order. Its length also shows that the script has run
    // at all.
    std::vector<std::string> captions;
};

TEST_F(GridDialogTest, OutOfRangeEntriesAreCorrected) {
    RunDialog([](HWND dialog) {
        // Typed input goes to the focus when it is taken, so one field is typed into and the
        // others are filled at once.
        SetDlgItemText(dialog, IDC_RULER_ACROSS, "40");
        // Entries are brought to the nearest limit: the rulers take 1 to 32, so 40 becomes 32 and
        // 0 becomes 1, while the grid ends at 16 and 17 becomes 16. The letter typed into the last
        // field leaves it at 1.
        SetDlgItemText(dialog, IDC_RULER_DOWN, "0");
        SetDlgItemText(dialog, IDC_GRID_ACROSS, "17");
        win16::testing::TypeInto(dialog, IDC_GRID_DOWN, "x");
        win16::testing::ClickControl(dialog, IDOK);
    });
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_EQ(captions[0], "Korva - Grid / Rulers");
    EXPECT_EQ(RulerGrid.rulerAcross, 32);
    EXPECT_EQ(RulerGrid.rulerDown, 1);
    EXPECT_EQ(RulerGrid.gridAcross, 16);
    EXPECT_EQ(RulerGrid.gridDown, 1);
}

TEST_F(GridDialogTest, SpinBarsStepWithinTheLimits) {
    RunDialog([](HWND dialog) {
        // Puts this field at its lower limit, so that the click downwards below has nowhere to go.
        SetDlgItemText(dialog, IDC_GRID_DOWN, "1");
        ClickSpin(dialog, IDC_RULER_ACROSS_SPIN, false);  // 16 -> 15
        ClickSpin(dialog, IDC_GRID_ACROSS_SPIN, true);    // 16 stays: the grid's limit
        ClickSpin(dialog, IDC_GRID_DOWN_SPIN, false);     // 1 stays
        ClickSpin(dialog, IDC_RULER_DOWN_SPIN, true);     // 16 -> 17
        win16::testing::ClickControl(dialog, IDOK);
    });
    EXPECT_EQ(RulerGrid.rulerAcross, 15);
    EXPECT_EQ(RulerGrid.gridAcross, 16);
    EXPECT_EQ(RulerGrid.gridDown, 1);
    // The ruler may pass 16 because its limit is 32, while the same click on the grid stays at 16.
    EXPECT_EQ(RulerGrid.rulerDown, 17);
}

TEST_F(GridDialogTest, CentimetresLowerTheRulerDivisionsAndCancelKeepsAll) {
    // Both dialogs get the same two clicks and differ only in the button that closes them, so a
    // change after the second one is due to OK.
    RunDialog([](HWND dialog) {
        win16::testing::ClickControl(dialog, IDC_SHOW_POSITION);
        win16::testing::ClickControl(dialog, IDC_RULER_CENTIMETERS);
        win16::testing::ClickControl(dialog, IDCANCEL);
    });
    EXPECT_EQ(RulerGrid.rulerAcross, 16);
    // The mask compares both flags at once: inches still set and the position display still off.
    EXPECT_EQ(RulerGrid.flags & (VIEW_INCHES | VIEW_SHOW_POSITION), VIEW_INCHES);

    RunDialog([](HWND dialog) {
        win16::testing::ClickControl(dialog, IDC_SHOW_POSITION);
        win16::testing::ClickControl(dialog, IDC_RULER_CENTIMETERS);
        win16::testing::ClickControl(dialog, IDOK);
    });
    // Nothing was typed into the field: choosing centimetres alone lowers the ruler's 16 divisions
    // to 10, in both directions.
    EXPECT_EQ(RulerGrid.rulerAcross, 10);
    EXPECT_EQ(RulerGrid.rulerDown, 10);
    EXPECT_EQ(RulerGrid.gridAcross, 16) << "the grid keeps its divisions";
    EXPECT_EQ(RulerGrid.flags & (VIEW_INCHES | VIEW_SHOW_POSITION), VIEW_SHOW_POSITION);
}

}  // namespace
