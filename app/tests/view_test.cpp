/*
 * Checks the stack of canvas views: the base view in entry 0 and the zoomed views pushed above it.
 * The fixture sets the page size and a 6 by 4 page grid, then resets the views. Tests fill the
 * global ZoomRect, which ViewPush reads, and look at ViewIndex and Views afterwards. All this
 * state is global, so the reset keeps one test's pushes out of the next.
 */
#include "app/view.h"

#include <gtest/gtest.h>

#include "app/shell.h"
#include "draw/geometry.h"

namespace {

class ViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetPageSize(4000, 5000);
        Page.across = 6;
        Page.down = 4;
        ViewReset(false);
    }
    void Push(int left, int width) {
        ZoomRect =
            RECT{static_cast<std::int16_t>(left), 0, static_cast<std::int16_t>(left + width), 1000};
        ViewPush(false, VIEW_ZOOM);
    }
};

TEST_F(ViewTest, BaseView) {
    EXPECT_EQ(ViewIndex, 0);
    EXPECT_EQ(Views.views[0].windowExtX, 2820);
    EXPECT_EQ(Views.views[0].windowExtY, 1650);
    EXPECT_EQ(Views.views[0].viewportExtX, 525);
    EXPECT_EQ(Views.views[0].viewportExtY, 525);
    EXPECT_FALSE(IsViewZoomed());
}

TEST_F(ViewTest, SixteenEntriesKeepTheBaseAndDropTheOldest) {
    // Fifteen pushes put origins 10 to 150 into entries 1 to 15. One more push moves them down by
    // one, so 20 takes the place of 10.
    for (int i = 1; i <= 15; ++i) {
        Push(i * 10, 500);
    }
    EXPECT_EQ(ViewIndex, 15);
    EXPECT_EQ(Views.views[1].windowOrgX, 10);
    EXPECT_EQ(Views.views[15].windowOrgX, 150);
    Push(160, 500);  // the seventeenth view
    EXPECT_EQ(ViewIndex, 15);
    EXPECT_EQ(Views.views[0].windowExtX, 2820) << "the base view stays";
    EXPECT_EQ(Views.views[1].windowOrgX, 20) << "the oldest pushed view is gone";
    EXPECT_EQ(Views.views[15].windowOrgX, 160);
    EXPECT_TRUE(IsViewZoomed());
}

TEST_F(ViewTest, PreviousStopsAtTheBase) {
    Push(100, 500);
    Push(200, 500);
    ViewPrevious();
    EXPECT_EQ(ViewIndex, 1);
    EXPECT_EQ(Views.views[ViewIndex].windowOrgX, 100);
    ViewPrevious();
    // One call more than there are pushed views: with the index at 0 it must change nothing.
    ViewPrevious();
    EXPECT_EQ(ViewIndex, 0);
    EXPECT_EQ(PageViewFlag, 0);
}

TEST_F(ViewTest, ZoomLimitsClampAndFlag) {
    int w = 0;
    int h = 0;
    // The drawing is 4000 * 6 = 24000 wide and 5000 * 4 = 20000 high, the upper bounds tested
    // below.
    EXPECT_EQ(ZoomLimits(10, 10, &w, &h), ZOOM_CAN_REDUCE | ZOOM_CAN_ENLARGE);
    EXPECT_EQ(w, 88);
    EXPECT_EQ(h, 51);
    EXPECT_EQ(ZoomLimits(88, 400), ZOOM_CAN_REDUCE) << "at the smallest width";
    EXPECT_EQ(ZoomLimits(24000, 400, &w, &h), ZOOM_CAN_ENLARGE) << "the whole drawing across";
    ZoomLimits(30000, 30000, &w, &h);
    EXPECT_EQ(w, 24000);
    EXPECT_EQ(h, 20000);
    ZoomLimits(89, 52, &w, &h);
    EXPECT_EQ(w, 89);
    EXPECT_EQ(h, 52);
}

TEST_F(ViewTest, ZoomFixScalesAboutTheCentreAndActualKeepsTheOrigin) {
    Views.views[0].windowOrgX = 1000;
    Views.views[0].windowOrgY = 1000;
    // Half the size about the same centre: the width goes from 2820 to 1410, so the left edge
    // moves in by 705.
    ZoomFixApply(1, 2);
    EXPECT_EQ(ZoomRect.left, 1000 + (2820 - 1410) / 2);
    EXPECT_EQ(ZoomRect.top, 1000 + (1650 - 825) / 2);
    EXPECT_EQ(ZoomRect.right - ZoomRect.left, 1410);
    ViewPush(false, VIEW_ZOOM);
    ViewPush(true, VIEW_ZOOM);
    EXPECT_EQ(Views.views[ViewIndex].windowExtX, 2820);
    EXPECT_EQ(Views.views[ViewIndex].windowOrgX, 1000 + 705);
}

TEST_F(ViewTest, RestoreLeavesTwoViews) {
    Push(100, 500);
    Push(200, 500);
    STR_ZOOM saved{};
    SaveViewRecord(&saved);
    // Two pushed views existed at the save; the one that was current, with origin 200, comes back
    // above the base.
    ViewReset(false);
    RestoreViewRecord(&saved);
    EXPECT_EQ(ViewIndex, 1);
    EXPECT_EQ(Views.views[1].windowOrgX, 200);
    EXPECT_EQ(Views.views[0].windowExtX, 2820);
}

// Flipped objects are drawn through a mapping mirrored about their rectangle: each flag mirrors
// its axis of the current view, and no flag leaves the DC as it was.
TEST_F(ViewTest, FlipMirrorsTheViewAboutTheRectangle) {
    Views.views[0].windowOrgX = 100;
    Views.views[0].windowOrgY = 50;
    HDC dc = CreateCompatibleDC(HDC{});
    const RECT rect{200, 300, 400, 700};
    struct Case {
        BYTE flags;
        BOOL result;
        int orgX, orgY, extX, extY;
    };
    // A mirrored axis gets left + right - origin as its origin and a negated extent, so x = 200
    // lands where 400 did.
    for (const Case& c :
         {Case{0, FALSE, 100, 50, 2820, 1650}, Case{2, TRUE, 200 + 400 - 100, 50, -2820, 1650},
          Case{1, TRUE, 100, 300 + 700 - 50, 2820, -1650}, Case{3, TRUE, 500, 950, -2820, -1650}}) {
        // Puts back the unflipped mapping, as one DC serves all four cases.
        ApplyViewToDC(dc, 0);
        EXPECT_EQ(ApplyFlipToDC(dc, rect, c.flags), c.result) << int(c.flags);
        const DWORD org = GetWindowOrg(dc);
        const DWORD ext = GetWindowExt(dc);
        // LOWORD and HIWORD are unsigned; without the cast an extent of -2820 would read as 62716.
        EXPECT_EQ(std::int16_t(LOWORD(org)), c.orgX) << int(c.flags);
        EXPECT_EQ(std::int16_t(HIWORD(org)), c.orgY) << int(c.flags);
        EXPECT_EQ(std::int16_t(LOWORD(ext)), c.extX) << int(c.flags);
        EXPECT_EQ(std::int16_t(HIWORD(ext)), c.extY) << int(c.flags);
    }
    DeleteDC(dc);
}

}  // namespace
