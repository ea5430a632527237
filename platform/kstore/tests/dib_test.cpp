// Bitmap services over packed DIBs.
#include <gtest/gtest.h>

#include "fixture.h"

namespace {

// A packed DIB: header, colour table, bits.
std::vector<BYTE> PackedDib(LONG width, LONG height, WORD bits, DWORD colorsUsed = 0,
                            DWORD compression = 0, DWORD imageSize = 0) {
    // The header starts as 40 zero bytes, so a field that no put call sets reads as zero.
    std::vector<BYTE> dib(40, 0);
    auto put = [&](std::size_t at, DWORD v, int n) {
        for (int i = 0; i < n; ++i)
            dib[at + i] = BYTE(v >> (8 * i));
    };
    put(0, 40, 4);
    put(4, DWORD(width), 4);
    put(8, DWORD(height), 4);
    put(12, 1, 2);
    put(14, bits, 2);
    put(16, compression, 4);
    put(20, imageSize, 4);
    put(32, colorsUsed, 4);
    // The table size is worked out from the header bytes, so the fields above must be in place
    // before this call.
    const DWORD table = DibColorTableSize(dib.data());
    // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 gives 3, so 12
    // bytes a row and 24 for two rows.
    const DWORD stride = ((DWORD(width) * bits + 31) / 32) * 4;
    // A compressed image takes the size the caller states, since its rows have no fixed length. A
    // negative height counts by its magnitude: 5 by -4 at 32 bits is 20 * 4 = 80 bytes.
    dib.resize(
        40 + table + (compression ? imageSize : stride * DWORD(height < 0 ? -height : height)),
        0xAB);
    return dib;
}

TEST(DibTest, DescribesPackedDibs) {
    struct Case {
        LONG width, height;
        WORD bits;
        DWORD colorsUsed, table, image;
    };
    // Table sizes are 4 bytes an entry: 1 bit gives 2 entries and 8 bytes, while 8 bits with 16
    // colours used gives 64 rather than 1024.
    const Case cases[] = {
        {32, 32, 1, 0, 8, 128},    {32, 32, 4, 0, 64, 512}, {32, 32, 8, 0, 1024, 1024},
        {32, 32, 8, 16, 64, 1024}, {3, 2, 24, 0, 0, 24},    {5, -4, 32, 0, 0, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        const std::vector<BYTE> dib = PackedDib(c.width, c.height, c.bits, c.colorsUsed);
        DibInfo info;
        ASSERT_TRUE(DibGetInfo(dib.data(), DWORD(dib.size()), &info));
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.colorTableSize, c.table);
        EXPECT_EQ(info.bitsOffset, 40 + c.table);
        EXPECT_EQ(info.imageSize, c.image);
        EXPECT_EQ(DibBits(dib.data(), info), dib.data() + 40 + c.table);
    }
}

TEST(DibTest, RefusesDibsThatDoNotFitTheirBlock) {
    std::vector<BYTE> good = PackedDib(32, 32, 4);
    DibInfo info;
    EXPECT_FALSE(DibGetInfo(good.data(), DWORD(good.size() - 1), &info));  // bits cut short
    EXPECT_FALSE(DibGetInfo(good.data(), 39, &info));
    std::vector<BYTE> bad = good;
    bad[14] = 3;  // 3 bits per pixel
    EXPECT_FALSE(DibGetInfo(bad.data(), DWORD(bad.size()), &info));
    bad = good;
    bad[12] = 2;  // two planes
    EXPECT_FALSE(DibGetInfo(bad.data(), DWORD(bad.size()), &info));
    bad = good;
    bad[0] = 0xFF;  // a header larger than the block
    bad[1] = 0xFF;
    EXPECT_FALSE(DibGetInfo(bad.data(), DWORD(bad.size()), &info));
    bad = good;
    bad[16] = 3;  // bit fields are not kept here
    EXPECT_FALSE(DibGetInfo(bad.data(), DWORD(bad.size()), &info));
    const std::vector<BYTE> rle = PackedDib(32, 32, 8, 0, 1, 100);
    EXPECT_TRUE(DibGetInfo(rle.data(), DWORD(rle.size()), &info));
    EXPECT_EQ(info.imageSize, 100u);
    // The vector really holds the 100000 bytes. Only the length passed below is short, so the
    // refusal has to come from comparing the stated image size with that length.
    const std::vector<BYTE> huge = PackedDib(32, 32, 8, 0, 1, 100000);
    EXPECT_FALSE(DibGetInfo(huge.data(), 40 + 1024 + 100, &info));
    EXPECT_FALSE(DibGetInfo(nullptr, 100, &info));
}

TEST(DibTest, BlocksAreDescribedAndCopied) {
    const std::vector<BYTE> dib = PackedDib(8, 8, 1);
    // The string is built from an iterator pair because the DIB holds zero bytes, at which a C
    // string would end.
    HGLOBAL block = kstore_test::TextBlock(std::string(dib.begin(), dib.end()));
    DibInfo info;
    EXPECT_TRUE(DibGetInfo(block, &info));
    EXPECT_EQ(info.width, 8);
    EXPECT_FALSE(DibGetInfo(HGLOBAL{}, &info));
    HGLOBAL copy = CopyHandle(block);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, block);
    EXPECT_EQ(kstore_test::BlockBytes(copy), kstore_test::BlockBytes(block));
    EXPECT_FALSE(CopyHandle(HGLOBAL{}));
    GlobalFree(copy);
    GlobalFree(block);
}

}  // namespace
