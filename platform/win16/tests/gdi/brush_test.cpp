/*
 * Checks how hatch and pattern brushes fill: which pixels of the 8 x 8 cell are drawn, what
 * happens to the gaps, and where the cell is anchored. The first tests fill memory canvases, and
 * the last one fills screen DCs with different origins. Expected pixels come from coordinates
 * modulo 8, so a brush anchored to the shape or the window instead of the device would fail.
 */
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
        // The cross has its vertical line in column 4 and its horizontal line in row 3; (1, 1)
        // lies in a gap. An opaque gap takes the background colour, a transparent one leaves the
        // canvas white.
        EXPECT_EQ(GetPixel(c.dc(), 4, 0), RGB(0, 0, 0));
        EXPECT_EQ(GetPixel(c.dc(), 0, 3), RGB(0, 0, 0));
        EXPECT_EQ(GetPixel(c.dc(), 1, 1), mode == OPAQUE ? RGB(0, 0, 255) : RGB(255, 255, 255));
        DeleteObject(brush);
    }
}

TEST(Brushes, SixHatchStyles) {
    // Indexed by the style's value, from HS_HORIZONTAL to HS_DIAGCROSS, so the order of the
    // pictures matters.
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
    // The window origin moves the logical rectangle: x from 5 to 20 becomes 2 to 17 on the device,
    // and y from 6 to 22 becomes 1 to 17.
    SetWindowOrg(c.dc(), 3, 5);
    RECT r{5, 6, 20, 22};
    FillRect(c.dc(), &r, brush);
    // Back to plain device coordinates, which the loop below needs for its GetPixel calls.
    SetMapMode(c.dc(), MM_TEXT);
    SetWindowOrg(c.dc(), 0, 0);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            bool black = GetPixel(c.dc(), x, y) == RGB(0, 0, 0);
            // Of the multiples of 8 only 8 and 16 lie inside the filled area on each axis, which
            // leaves four black pixels. A pattern anchored to the rectangle would start at (2, 1)
            // instead.
            EXPECT_EQ(black, x % 8 == 0 && y % 8 == 0 && x >= 2 && x < 17 && y >= 1 && y < 17)
                << x << "," << y;
        }
    }
    // SetBrushOrg moves the pattern.
    Canvas d(8, 8);
    // Set before the fill, so the pattern's one black pixel moves from (0, 0) to (3, 2).
    SetBrushOrg(d.dc(), 3, 2);
    RECT all{0, 0, 8, 8};
    FillRect(d.dc(), &all, brush);
    EXPECT_EQ(GetPixel(d.dc(), 3, 2), RGB(0, 0, 0));
    DeleteObject(brush);
    DeleteObject(pattern);
}

// As in Windows 3.0, a window's DC lines its patterns up with the screen, not with the window:
// two windows side by side at origins off the 8-pixel grid show one continuous hatch, and the
// brush origin shifts it.
TEST(Brushes, PatternBrushOnAScreenDcAlignsToTheScreenOrigin) {
    HBRUSH brush = CreateHatchBrush(HS_FDIAGONAL, RGB(0, 0, 0));
    auto fill = [&](POINT origin, POINT brushOrg) {
        // The visible region is in screen coordinates, while the rectangle filled below is
        // relative to the DC's origin.
        HRGN vis = CreateRectRgn(origin.x, origin.y, origin.x + 20, origin.y + 20);
        HDC dc = win16::gdi::CreateScreenDC(origin, vis);
        SetBkColor(dc, RGB(255, 255, 255));
        SetBrushOrg(dc, brushOrg.x, brushOrg.y);
        RECT r{0, 0, 20, 20};
        FillRect(dc, &r, brush);
        DeleteDC(dc);
        DeleteObject(vis);
    };
    auto expectHatch = [](int left, int top, int shift) {
        for (int y = top; y < top + 20; ++y) {
            for (int x = left; x < left + 20; ++x) {
                const bool black = win16::gdi::ScreenPixel(x, y) == RGB(0, 0, 0);
                // Masking with 7 also works for negative differences. With no shift, (101, 102)
                // gives -1, masked to 7, so it is white; (102, 102) gives 0 and is black.
                EXPECT_EQ(black, ((x - y - shift) & 7) == 0) << x << "," << y;
            }
        }
    };
    fill({101, 102}, {0, 0});
    // Starts where the first area ends, 101 + 20, so the diagonals must run on across the seam.
    fill({121, 102}, {0, 0});
    expectHatch(101, 102, 0);
    expectHatch(121, 102, 0);
    // With the brush origin at 3, the corner (101, 130) gives 101 - 130 - 3 = -32, a multiple of
    // 8, and is black.
    fill({101, 130}, {3, 0});
    expectHatch(101, 130, 3);
    DeleteObject(brush);
}
