/*
 * Checks how a device context maps logical to device coordinates and back, how its state is saved
 * and restored, and what it reports about devices and objects. Tests that map or draw use a small
 * Canvas of their own, so no state passes between them. Within a test order matters: the mapping
 * mode is set before the extents, because the fixed modes ignore extents.
 */
#include <gtest/gtest.h>

#include "gdi_fixture.h"

TEST(Mapping, RoundTripsWithNegativeExtents) {
    struct Case {
        int wex, wey, vex, vey;
    };
    // In size, no viewport extent is below its window extent, so a logical step spans at least one
    // pixel and rounding cannot merge two points. A shrinking case would not survive the round
    // trip.
    Case cases[] = {
        {100, 100, 300, 300}, {100, -100, 250, 170}, {-50, 70, 200, -350}, {7, -3, 7, -3}};
    for (const Case& k : cases) {
        Canvas c(4, 4);
        SetMapMode(c.dc(), MM_ANISOTROPIC);
        SetWindowOrg(c.dc(), -40, 25);
        SetWindowExt(c.dc(), k.wex, k.wey);
        SetViewportExt(c.dc(), k.vex, k.vey);
        SetViewportOrg(c.dc(), 13, -9);
        for (int x = -300; x <= 300; x += 37) {
            // With extents 100, -100 to 250, 170, the point (-300, 150) maps to (-637, -222): y is
            // 125 * -1.7 = -212.5, rounded to -213, less 9. Back again, 213 / 1.7 rounds to 125,
            // and adding 25 gives 150.
            POINT p{std::int16_t(x), std::int16_t(-x / 2)};
            POINT q = p;
            LPtoDP(c.dc(), &q, 1);
            DPtoLP(c.dc(), &q, 1);
            EXPECT_EQ(q, p) << k.wex << " " << k.vex << " x " << x;
        }
    }
}

TEST(Mapping, RoundsHalvesAwayFromZero) {
    Canvas c(4, 4);
    SetMapMode(c.dc(), MM_ANISOTROPIC);
    SetWindowExt(c.dc(), 2, 2);
    SetViewportExt(c.dc(), 1, -1);
    // The scale is a half with y flipped, so 1 gives 0.5 and rounds to 1, and 3 gives 1.5 and
    // rounds to 2.
    POINT p[] = {{1, 1}, {-1, -1}, {3, 2}};
    LPtoDP(c.dc(), p, 3);
    EXPECT_EQ(p[0], (POINT{1, -1}));
    EXPECT_EQ(p[1], (POINT{-1, 1}));
    EXPECT_EQ(p[2], (POINT{2, -1}));
}

TEST(Mapping, MetricModesGrowUpwards) {
    Canvas c(4, 4);
    SetMapMode(c.dc(), MM_LOENGLISH);  // 100 units an inch, 96 pixels an inch
    POINT p{100, -200};
    LPtoDP(c.dc(), &p, 1);
    EXPECT_EQ(p, (POINT{96, 192}));
    // Extents are fixed outside the scalable modes.
    SetWindowExt(c.dc(), 5, 5);
    EXPECT_EQ(GetWindowExt(c.dc()), MAKELONG(100, 100));
}

TEST(Mapping, IsotropicKeepsUnitsSquare) {
    Canvas c(4, 4);
    SetMapMode(c.dc(), MM_ISOTROPIC);
    SetWindowExt(c.dc(), 100, 100);
    // The scales would be 4 and 2, so the larger is cut to the smaller: x drops to 200 and y keeps
    // its sign.
    SetViewportExt(c.dc(), 400, -200);
    EXPECT_EQ(GetViewportExt(c.dc()), MAKELONG(200, WORD(-200)));
}

TEST(Mapping, ScaleAndOffset) {
    Canvas c(4, 4);
    SetMapMode(c.dc(), MM_ANISOTROPIC);
    SetWindowExt(c.dc(), 96, 96);
    ScaleWindowExt(c.dc(), 96, 300, 96, 300);
    // 96 * 96 / 300 is 30.72, which is rounded to 31, not cut to 30.
    EXPECT_EQ(GetWindowExt(c.dc()), MAKELONG(31, 31));
    OffsetWindowOrg(c.dc(), 5, -6);
    OffsetWindowOrg(c.dc(), 1, 1);
    EXPECT_EQ(GetWindowOrg(c.dc()), MAKELONG(6, WORD(-5)));
}

TEST(Mapping, DrawingFollowsMirroredMapping) {
    Canvas c(10, 10);
    SetMapMode(c.dc(), MM_ANISOTROPIC);
    SetWindowExt(c.dc(), 10, 10);
    SetViewportExt(c.dc(), -10, -10);
    // Device x is 10 minus logical x, and y likewise, so logical 0 lands one past the last pixel
    // and reads as invalid.
    SetViewportOrg(c.dc(), 10, 10);
    SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
    SelectObject(c.dc(), GetStockObject(NULL_PEN));
    PatBlt(c.dc(), 0, 0, 3, 2, BLACKNESS);  // device (7..10, 8..10)
    EXPECT_EQ(GetPixel(c.dc(), 1, 1), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(c.dc(), 0, 0), CLR_INVALID);
    SetMapMode(c.dc(), MM_TEXT);
    // Going back to MM_TEXT leaves the viewport origin alone, so it is cleared separately.
    SetViewportOrg(c.dc(), 0, 0);
    EXPECT_EQ(GetPixel(c.dc(), 9, 9), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(c.dc(), 7, 8), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(c.dc(), 6, 8), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(c.dc(), 7, 7), RGB(255, 255, 255));
}

TEST(DcState, SaveAndRestore) {
    Canvas c(4, 4);
    HPEN pen = CreatePen(PS_DOT, 1, RGB(1, 2, 3));
    int level = SaveDC(c.dc());
    EXPECT_EQ(level, 1);
    SelectObject(c.dc(), pen);
    SetROP2(c.dc(), R2_XORPEN);
    SetMapMode(c.dc(), MM_TWIPS);
    EXPECT_EQ(SaveDC(c.dc()), 2);
    SetBkColor(c.dc(), RGB(9, 9, 9));
    // Undoes only the second save: the colour set after it is lost, the twips mode set before it
    // stays.
    EXPECT_TRUE(RestoreDC(c.dc(), -1));
    EXPECT_EQ(GetBkColor(c.dc()), RGB(255, 255, 255));
    EXPECT_EQ(GetMapMode(c.dc()), MM_TWIPS);
    // A pen still selected is not deleted.
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_TRUE(RestoreDC(c.dc(), level));
    EXPECT_EQ(GetROP2(c.dc()), R2_COPYPEN);
    EXPECT_EQ(GetMapMode(c.dc()), MM_TEXT);
    // The restore above used up level 1 and also freed the pen for deletion.
    EXPECT_FALSE(RestoreDC(c.dc(), 1));
    EXPECT_TRUE(DeleteObject(pen));
}

TEST(DcState, DeviceCaps) {
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_TRUE(ic);
    SIZE screen = win16::gdi::GetScreenSize();
    EXPECT_EQ(GetDeviceCaps(ic, HORZRES), screen.cx);
    EXPECT_EQ(GetDeviceCaps(ic, VERTRES), screen.cy);
    EXPECT_EQ(GetDeviceCaps(ic, BITSPIXEL), 24);
    EXPECT_EQ(GetDeviceCaps(ic, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSX), 96);
    // Millimetres at 96 pixels an inch, rounded to nearest: 1024 pixels give 271.
    EXPECT_EQ(GetDeviceCaps(ic, HORZSIZE), (screen.cx * 254 + 480) / 960);
    EXPECT_TRUE(GetDeviceCaps(ic, RASTERCAPS) & RC_STRETCHDIB);
    // An information context draws nothing.
    EXPECT_FALSE(Rectangle(ic, 0, 0, 5, 5));
    DeleteDC(ic);
    Canvas mono(3, 3, 1);
    EXPECT_EQ(GetDeviceCaps(mono.dc(), BITSPIXEL), 1);
}

TEST(Objects, GetObjectGivesBackWhatWasMade) {
    HPEN pen = CreatePen(PS_DASH, 3, RGB(4, 5, 6));
    LOGPEN lp;
    EXPECT_EQ(GetObject(pen, sizeof lp, &lp), int(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, PS_DASH);
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(lp.lopnColor, RGB(4, 5, 6));
    BYTE bits[16] = {};
    HBITMAP bm = CreateBitmap(8, 8, 1, 1, bits);
    HBRUSH brush = CreatePatternBrush(bm);
    LOGBRUSH lb;
    GetObject(brush, sizeof lb, &lb);
    EXPECT_EQ(lb.lbStyle, BS_PATTERN);
    EXPECT_EQ(HBITMAP(lb.lbHatch), bm);
    BITMAP info;
    GetObject(bm, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 8);
    // Eight one-bit pixels fill one byte, but rows are padded to a word.
    EXPECT_EQ(info.bmWidthBytes, 2);
    EXPECT_EQ(info.bmBitsPixel, 1);
    EXPECT_EQ(GetStockObject(BLACK_PEN), GetStockObject(BLACK_PEN));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(bm));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(pen));
}
