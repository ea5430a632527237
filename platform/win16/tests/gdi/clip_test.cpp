/*
 * Checks clipping on memory canvases, region arithmetic, and drawing through screen DCs. The tests
 * draw more than should be visible and then look at pixels on both sides of an edge; right and
 * bottom edges do not belong to a rectangle. The screen tests work on one shared framebuffer with
 * its own size and dirty rectangle, so that state is cleared before it is measured and the size is
 * set again at the end.
 */
#include <gtest/gtest.h>

#include "gdi_fixture.h"

TEST(Clipping, IntersectAndExcludeRectangles) {
    Canvas c(8, 6);
    // Covers columns 1 to 6 and rows 1 to 4. The exclusion then cuts out columns 3 and 4 of rows 2
    // and 3, which leaves a ring.
    IntersectClipRect(c.dc(), 1, 1, 7, 5);
    ExcludeClipRect(c.dc(), 3, 2, 5, 4);
    PatBlt(c.dc(), 0, 0, 8, 6, BLACKNESS);
    // A null region removes the clipping, so the next intersection starts from the whole canvas.
    SelectClipRgn(c.dc(), HRGN());
    EXPECT_EQ(c.picture(),
              rows({"........", ".######.", ".##..##.", ".##..##.", ".######.", "........"}));
    RECT box;
    IntersectClipRect(c.dc(), 2, 2, 4, 4);
    EXPECT_EQ(GetClipBox(c.dc(), &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{2, 2, 4, 4}));
}

TEST(Clipping, ClipRegionIsCopiedAndSavedWithTheDc) {
    Canvas c(6, 6);
    HRGN rgn = CreateEllipticRgn(0, 0, 6, 6);
    // Saved before the region is selected, so that RestoreDC brings back the unclipped state.
    SaveDC(c.dc());
    SelectClipRgn(c.dc(), rgn);
    DeleteObject(rgn);  // the DC keeps its own copy
    PatBlt(c.dc(), 0, 0, 6, 6, BLACKNESS);
    // The corner lies outside the ellipse, so it cannot even be read. After the restore it can,
    // and is still white because the fill never reached it.
    EXPECT_EQ(GetPixel(c.dc(), 0, 0), CLR_INVALID);
    EXPECT_FALSE(PtVisible(c.dc(), 0, 0));
    RestoreDC(c.dc(), -1);
    EXPECT_EQ(GetPixel(c.dc(), 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(c.dc(), 3, 3), RGB(0, 0, 0));
}

TEST(Regions, CombineTable) {
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    // CombineRgn writes into an existing region, so an empty one is made to receive the results.
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    struct Case {
        int mode;
        int kind;
        RECT box;
        POINT in;
        POINT out;
    };
    // The overlap is the square from 5 to 10, so (7, 7) is inside for AND and outside for XOR and
    // DIFF. COPY takes only the first region, and its corner (10, 10) is already outside.
    Case cases[] = {{RGN_AND, SIMPLEREGION, {5, 5, 10, 10}, {7, 7}, {2, 2}},
                    {RGN_OR, COMPLEXREGION, {0, 0, 15, 15}, {12, 12}, {12, 2}},
                    {RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}, {2, 2}, {7, 7}},
                    {RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}, {2, 7}, {7, 7}},
                    {RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}, {0, 0}, {10, 10}}};
    for (const Case& k : cases) {
        EXPECT_EQ(CombineRgn(r, a, b, k.mode), k.kind) << k.mode;
        RECT box;
        GetRgnBox(r, &box);
        EXPECT_EQ(box, k.box) << k.mode;
        EXPECT_TRUE(PtInRegion(r, k.in.x, k.in.y)) << k.mode;
        EXPECT_FALSE(PtInRegion(r, k.out.x, k.out.y)) << k.mode;
    }
    EXPECT_EQ(CombineRgn(r, a, a, RGN_DIFF), NULLREGION);
    // Equal areas are equal regions however they were made.
    HRGN c = CreateRectRgn(0, 0, 10, 5);
    HRGN d = CreateRectRgn(0, 5, 10, 10);
    // The upper and lower halves of a, joined again.
    CombineRgn(r, c, d, RGN_OR);
    EXPECT_TRUE(EqualRgn(r, a));
    OffsetRgn(r, 3, 4);
    // The region now spans 3 to 13 and 4 to 14, so this point is inside only because of the move.
    EXPECT_TRUE(PtInRegion(r, 12, 13));
    for (HRGN h : {a, b, r, c, d}) {
        DeleteObject(h);
    }
}

TEST(ScreenDc, OriginVisibleRegionAndDirtyRectangle) {
    using namespace win16::gdi;
    ASSERT_TRUE(SetScreenSize(200, 100));
    // Discards what was dirty so far, so that the next call reports only this test's drawing.
    TakeScreenDirty();
    HRGN vis = CreateRectRgn(50, 20, 80, 40);
    HDC dc = CreateScreenDC({50, 20}, vis);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    // On the screen this would run from (40, 10) to (140, 110); the visible region cuts it to (50,
    // 20) to (80, 40).
    PatBlt(dc, -10, -10, 100, 100, BLACKNESS);
    EXPECT_EQ(ScreenPixel(50, 20), RGB(0, 0, 0));
    EXPECT_EQ(ScreenPixel(79, 39), RGB(0, 0, 0));
    EXPECT_EQ(ScreenPixel(80, 39), RGB(0, 0, 0) + 0u);  // the screen starts black
    // Black on a black screen changes no pixel, so the dirty rectangle is what shows the extent of
    // the drawing. Taking it also clears it, hence the empty one next.
    EXPECT_EQ(TakeScreenDirty(), (RECT{50, 20, 80, 40}));
    EXPECT_EQ(TakeScreenDirty(), (RECT{}));
    // The update region narrows drawing further; moving the origin moves the drawing.
    PatBlt(dc, 0, 0, 30, 20, WHITENESS);
    HRGN update = CreateRectRgn(60, 25, 65, 30);
    SetScreenDCVisibleRegion(dc, update);
    SetScreenDCOrigin(dc, {60, 25});
    PatBlt(dc, 0, 0, 100, 100, BLACKNESS);
    EXPECT_EQ(ScreenPixel(60, 25), RGB(0, 0, 0));
    // One column past the update region, so it keeps the white of the earlier fill.
    EXPECT_EQ(ScreenPixel(65, 25), RGB(255, 255, 255));
    EXPECT_EQ(ScreenRow(25).size(), 200u);
    EXPECT_EQ(ScreenRow(25)[64], RGB(0, 0, 0));
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 200);
    DeleteDC(dc);
    DeleteObject(vis);
    DeleteObject(update);
    SetScreenSize(1024, 768);
}

TEST(ScreenDc, ScrollingBlitReadsTheOldPixels) {
    using namespace win16::gdi;
    HDC dc = CreateScreenDC({300, 200}, HRGN());
    for (int y = 0; y < 10; ++y) {
        // Every row gets its own shade, from 0 to 180 in steps of 20, so a row copied from the
        // wrong place shows.
        SetPixel(dc, 5, y, RGB(BYTE(y * 20), 0, 0));
    }
    // Source and destination share eight rows. Copying from the bottom up would read rows already
    // overwritten and spread the last shade, 180, over all of them.
    BitBlt(dc, 0, 0, 10, 9, dc, 0, 1, SRCCOPY);  // up by one line
    for (int y = 0; y < 9; ++y) {
        EXPECT_EQ(ScreenPixel(305, 200 + y), RGB(BYTE((y + 1) * 20), 0, 0)) << y;
    }
    DeleteDC(dc);
}
