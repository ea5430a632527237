/*
 * Carries colours into a packed DIB and out again, and renders one drawing object into such a DIB,
 * judging both by single pixels read back. Pixels are addressed as y * 32 + x from the top left,
 * so the tests also fix the row order that callers see. The global block of a DIB belongs to the
 * test, which frees it after the last read.
 */
#include <gtest/gtest.h>
#include <kstore/dib.h>

#include <vector>

#include "draw/dib.h"
#include "draw/render.h"
#include "draw/tests/shapes.h"

namespace {

TEST(PackedDib, PixelsGoThereAndBack) {
    std::vector<COLORREF> pixels(32 * 32, RGB(255, 255, 255));
    pixels[0] = RGB(255, 0, 0);             // top left
    pixels[31 * 32 + 31] = RGB(0, 0, 255);  // bottom right
    pixels[5 * 32 + 7] = RGB(1, 2, 3);
    HGLOBAL dib = DibFromPixels(pixels.data(), 32, 32);
    ASSERT_TRUE(dib);
    DibInfo info;
    ASSERT_TRUE(DibGetInfo(dib, &info));
    EXPECT_EQ(info.width, 32);
    EXPECT_EQ(info.height, 32);
    EXPECT_EQ(info.bitCount, 24);
    std::vector<COLORREF> back(32 * 32, 0);
    ASSERT_TRUE(DibToPixels(dib, 32, 32, back.data()));
    EXPECT_EQ(back, pixels);
    GlobalFree(dib);
    EXPECT_FALSE(DibToPixels(HGLOBAL{}, 32, 32, back.data()));
    EXPECT_FALSE(DibFromBitmap(HBITMAP{}, false, 0, HPALETTE{}));
}

TEST(PackedDib, AnObjectRendersInTheDisplaysColours) {
    Shapes shapes;
    DrawingObject& box = shapes.Make(KIND_RECTANGLE, {100, 100, 300, 200}, 1, RGB(0, 0, 255));
    shapes.SetFill(box, 64, RGB(255, 0, 0));
    DrawSettings settings;
    HGLOBAL dib = RenderObjectToDib(box, 32, 32, settings);
    ASSERT_TRUE(dib);
    DibInfo info;
    ASSERT_TRUE(DibGetInfo(dib, &info));
    EXPECT_EQ(info.bitCount, 24) << "not the one bit of a plain memory DC";
    std::vector<COLORREF> pixels(32 * 32, 0);
    ASSERT_TRUE(DibToPixels(dib, 32, 32, pixels.data()));
    EXPECT_EQ(pixels[16 * 32 + 16], RGB(255, 0, 0)) << "the fill in the middle";
    // Row 16, column 0: the box of 200 by 100 units is fitted to the 32 by 32 picture, so its left
    // edge lands on the first column.
    EXPECT_EQ(pixels[16 * 32 + 0], RGB(0, 0, 255)) << "the pen along the left edge";
    GlobalFree(dib);
}

}  // namespace
