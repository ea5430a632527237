#include "app/grid.h"

#include <gtest/gtest.h>
#include <win16/testing.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "app/frame.h"
#include "app/settings.h"
#include "app/shell.h"
#include "app/tests/shell_fixture.h"
#include "app/view.h"
#include "resources/korva_ids.h"

namespace {

// A white memory bitmap whose DC maps logical to device units one to one.
class MemoryCanvas {
  public:
    MemoryCanvas(int width, int height) {
        HDC screen = GetDC(HWND{});
        dc_ = CreateCompatibleDC(screen);
        bitmap_ = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(HWND{}, screen);
        old_ = SelectObject(dc_, bitmap_);
        RECT all{0, 0, static_cast<std::int16_t>(width), static_cast<std::int16_t>(height)};
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~MemoryCanvas() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;
    HDC dc() const { return dc_; }
    bool Black(int x, int y) const { return GetPixel(dc_, x, y) == RGB(0, 0, 0); }

  private:
    HDC dc_{};
    HBITMAP bitmap_{};
    HGDIOBJ old_{};
};

class GridTest : public ::testing::Test {
  protected:
    void SetUp() override {
        win16::testing::ResetKernel();
        win16::testing::ResetDesktop(640, 480);
        RulerGrid = RulerGridSettings{};
        statusFlags = 0;
        ViewReset(false);
        perInch = UnitsPerInch(0);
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
    RulerGrid.flags &= static_cast<BYTE>(~VIEW_INCHES);
    EXPECT_DOUBLE_EQ(UnitLength(0), perInch / 2.54);
}

TEST_F(GridTest, AbsoluteSnapMovesForwardOnlyWithinAThirdOfTheSpacing) {
    MemoryCanvas canvas(64, 64);  // one to one: the device point is the logical point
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
        const POINT snapped = SnapToGrid(canvas.dc(), POINT{}, 0, x, true);
        const int expected = c.base + static_cast<int>(c.line * m);
        EXPECT_EQ(snapped.x, expected) << "base " << c.base << " fraction " << c.fraction;
    }
}

TEST_F(GridTest, RelativeSnapCountsFromTheReference) {
    MemoryCanvas canvas(64, 64);
    const double m = perInch / 16.0;
    const double my = UnitsPerInch(1) / 16.0;
    const POINT anchor{7, 11};  // off the page's grid
    struct Case {
        double fraction;
        int lines;
    };
    // Truncation goes toward zero, so leftwards and upwards a point snaps back only once it
    // is two thirds of a spacing past a line.
    for (const Case c : {Case{2.2, 2}, Case{2.8, 3}, Case{-1.2, 0}, Case{-1.8, -1}}) {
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
    RulerGrid.gridAcross = 0;
    const POINT snapped =
        SnapToGrid(canvas.dc(), POINT{}, 10, static_cast<int>(perInch * 0.8), true);
    EXPECT_EQ(snapped.x, perInch);
}

TEST(ReduceDivisions, HalvesUntilLegible) {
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
    RECT rect{0, 0, 32767, 100};
    ClampToLogicalRange(canvas.dc(), rect);
    EXPECT_EQ(rect.right, 32767);
    EXPECT_EQ(rect.bottom, 100);
    // Under the base view logical 32767 lies at device 32767 x 525 / 2820.
    ApplyViewToDC(canvas.dc(), 0);
    RECT wide{0, 0, 30000, 30000};
    ClampToLogicalRange(canvas.dc(), wide);
    POINT far{32767, 32767};
    LPtoDP(canvas.dc(), &far, 1);
    EXPECT_EQ(wide.right, far.x);
    EXPECT_EQ(wide.bottom, far.y);
    EXPECT_LT(wide.right, 6200);
}

// ---- With the program running -------------------------------------------------------------

class GridShellTest : public app_test::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(Start());
    }
    // The device position of a logical point under the base view.
    static POINT Device(HDC dc, double x, double y) {
        POINT p{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
        LPtoDP(dc, &p, 1);
        return p;
    }
};

TEST_F(GridShellTest, DragSnapsFromTheAnchorAndReportsNoChange) {
    WORD first = 0;
    POINT point{100, 100};
    ASSERT_TRUE(SnapDragPoint(Wnd->canvasWindow, point, first));
    EXPECT_EQ(first, 0) << "snapping is off: the point stays";
    EXPECT_EQ(point.x, 100);

    statusFlags |= STATUS_SNAP_ON;
    Wnd->anchorPoint = POINT{40, 40};
    point = POINT{41, 41};
    ASSERT_TRUE(SnapDragPoint(Wnd->canvasWindow, point, first));
    EXPECT_EQ(first, 1);
    const POINT kept = point;
    point = POINT{42, 42};  // within the same grid cell
    EXPECT_FALSE(SnapDragPoint(Wnd->canvasWindow, point, first)) << "nothing to redraw";
    EXPECT_EQ(point.x, kept.x);
    point = POINT{kept.x + 30, kept.y + 30};
    EXPECT_TRUE(SnapDragPoint(Wnd->canvasWindow, point, first));
    EXPECT_GT(point.x, kept.x);

    WORD handleFirst = 0;
    POINT handle{kept.x + 30, kept.y};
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
    win16::testing::MouseMove(screen);
    const POINT snapped = SnapCursorToGrid(Wnd->canvasWindow, POINT{97, 53});
    POINT cursor{};
    GetCursorPos(&cursor);
    ScreenToClient(Wnd->canvasWindow, &cursor);
    EXPECT_EQ(cursor.x, snapped.x);
    EXPECT_EQ(cursor.y, snapped.y);
}

TEST_F(GridShellTest, GridDotsAtTheIntersectionsAndHalfwayAlongUnits) {
    RECT client{};
    GetClientRect(Wnd->canvasWindow, &client);
    MemoryCanvas canvas(client.right, client.bottom);
    ApplyViewToDC(canvas.dc(), 0);
    PaintGrid(Wnd->canvasWindow, canvas.dc());
    const double mx = UnitsPerInch(0) / 16.0;
    const double my = UnitsPerInch(1) / 16.0;
    ApplyViewToDC(canvas.dc(), 0);
    struct Case {
        double col, row;  // in grid spacings
        bool dot;
    } cases[] = {{0, 0, true},    {1, 0, true},     {3, 2, true},
                 {0.5, 0, true},  {0.5, 1, false},  {16, 0.5, true},
                 {1, 0.5, false}, {16.5, 16, true}, {0.5, 0.5, false}};
    std::vector<POINT> devices;
    for (const Case& c : cases) {
        devices.push_back(Device(canvas.dc(), c.col * mx, c.row * my));
    }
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
    PaintGrid(Wnd->canvasWindow, canvas.dc());
    SetMapMode(canvas.dc(), MM_TEXT);
    int black = 0;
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
    SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
    PaintPageBounds(canvas.dc());
    const POINT corner = Device(canvas.dc(), Page.width, Page.height);
    const POINT inside = Device(canvas.dc(), Page.width / 2, Page.height / 2);
    const POINT end = Device(canvas.dc(), Page.width * Page.across, Page.height * Page.down);
    SetMapMode(canvas.dc(), MM_TEXT);
    EXPECT_TRUE(canvas.Black(corner.x, inside.y)) << "the first vertical boundary";
    EXPECT_TRUE(canvas.Black(inside.x, corner.y)) << "the first horizontal boundary";
    EXPECT_FALSE(canvas.Black(inside.x, inside.y));
    EXPECT_TRUE(canvas.Black(end.x, inside.y)) << "the drawing's right edge";
    EXPECT_FALSE(canvas.Black(end.x + 3, inside.y));
}

}  // namespace
