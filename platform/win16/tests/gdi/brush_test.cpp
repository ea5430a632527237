#include <gtest/gtest.h>

#include "gdi_fixture.h"

TEST(Brushes, HatchGapsFollowTheBackgroundMode) {
    for (int mode : {OPAQUE, TRANSPARENT}) {
        Canvas c(8, 8);
        HBRUSH brush = CreateHatchBrush(HS_CROSS, RGB(0, 0, 0));
        SetBkMode(c.dc(), mode);
        SetBkColor(c.dc(), RGB(0, 0, 255));
        RECT r{0, 0, 8, 8};
        FillRect(c.dc(), &r, brush);
        EXPECT_EQ(GetPixel(c.dc(), 4, 0), RGB(0, 0, 0));
        EXPECT_EQ(GetPixel(c.dc(), 0, 3), RGB(0, 0, 0));
        EXPECT_EQ(GetPixel(c.dc(), 1, 1), mode == OPAQUE ? RGB(0, 0, 255) : RGB(255, 255, 255));
        DeleteObject(brush);
    }
}

TEST(Brushes, SixHatchStyles) {
    const char* want[] = {
        "........\n........\n........\n########\n........\n........\n........\n........\n",
        "....#...\n....#...\n....#...\n....#...\n....#...\n....#...\n....#...\n....#...\n",
        "#.......\n.#......\n..#.....\n...#....\n....#...\n.....#..\n......#.\n.......#\n",
        ".......#\n......#.\n.....#..\n....#...\n...#....\n..#.....\n.#......\n#.......\n",
        "....#...\n....#...\n....#...\n########\n....#...\n....#...\n....#...\n....#...\n",
        "#......#\n.#....#.\n..#..#..\n...##...\n...##...\n..#..#..\n.#....#.\n#......#\n",
    };
    for (int style = HS_HORIZONTAL; style <= HS_DIAGCROSS; ++style) {
        Canvas c(8, 8);
        HBRUSH brush = CreateHatchBrush(style, RGB(0, 0, 0));
        RECT r{0, 0, 8, 8};
        FillRect(c.dc(), &r, brush);
        EXPECT_EQ(c.picture(), want[style]) << style;
        DeleteObject(brush);
    }
}

// Patterns are aligned to the device origin, wherever the shape starts and whatever the
// mapping does.
TEST(Brushes, PatternsAlignToTheDeviceOrigin) {
    BYTE bits[16] = {0x7F, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0};
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, bits);  // one 0 bit at (0, 0)
    HBRUSH brush = CreatePatternBrush(pattern);
    Canvas c(24, 24);
    SetTextColor(c.dc(), RGB(0, 0, 0));  // 0 bits
    SetBkColor(c.dc(), RGB(255, 255, 255));
    SetMapMode(c.dc(), MM_ANISOTROPIC);
    SetWindowOrg(c.dc(), 3, 5);
    RECT r{5, 6, 20, 22};
    FillRect(c.dc(), &r, brush);
    SetMapMode(c.dc(), MM_TEXT);
    SetWindowOrg(c.dc(), 0, 0);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            bool black = GetPixel(c.dc(), x, y) == RGB(0, 0, 0);
            EXPECT_EQ(black, x % 8 == 0 && y % 8 == 0 && x >= 2 && x < 17 && y >= 1 && y < 17)
                << x << "," << y;
        }
    }
    // SetBrushOrg moves the pattern.
    Canvas d(8, 8);
    SetBrushOrg(d.dc(), 3, 2);
    RECT all{0, 0, 8, 8};
    FillRect(d.dc(), &all, brush);
    EXPECT_EQ(GetPixel(d.dc(), 3, 2), RGB(0, 0, 0));
    DeleteObject(brush);
    DeleteObject(pattern);
}

TEST(Brushes, PatternBrushOnAScreenDcAlignsToItsOrigin) {
    HRGN vis = CreateRectRgn(100, 100, 140, 140);
    HDC dc = win16::gdi::CreateScreenDC({101, 102}, vis);
    HBRUSH brush = CreateHatchBrush(HS_FDIAGONAL, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    RECT r{0, 0, 16, 16};
    FillRect(dc, &r, brush);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(win16::gdi::ScreenPixel(101 + i, 102 + i), RGB(0, 0, 0));
        EXPECT_EQ(GetPixel(dc, i, i), RGB(0, 0, 0));
    }
    DeleteObject(brush);
    DeleteDC(dc);
    DeleteObject(vis);
}
