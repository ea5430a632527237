/*
 * Checks blits, device-dependent bitmaps, DIBs, bitmap resources and palettes by drawing on small
 * canvases and comparing the pixels read back. A new canvas is white, so the tests set only the
 * pixels that differ. Expected values are worked out by hand from row padding, row order and
 * colour conversion. Objects are taken out of their DCs before they are deleted, since a selected
 * bitmap cannot be deleted.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "gdi_fixture.h"

// Every one of the 256 ternary raster ops on monochrome bitmaps: for each pattern, source
// and destination bit, bit (P << 2 | S << 1 | D) of the op's table is the result.
TEST(Blits, AllTernaryRasterOps) {
    // Eight pixels are enough for the eight combinations of pattern, source and destination bit,
    // so one blit checks a whole table.
    Canvas src(8, 1, 1);
    Canvas dst(8, 1, 1);
    BYTE pat_bits[16];
    for (int i = 0; i < 8; ++i) {
        pat_bits[i * 2] = 0xF0;  // P: 1 1 1 1 0 0 0 0
        // Rows of a monochrome bitmap are padded to 16 bits, so each row has a second, unused
        // byte.
        pat_bits[i * 2 + 1] = 0;
    }
    HBITMAP pat = CreateBitmap(8, 8, 1, 1, pat_bits);
    HBRUSH brush = CreatePatternBrush(pat);
    SelectObject(dst.dc(), brush);
    for (int table = 0; table < 256; ++table) {
        for (int x = 0; x < 8; ++x) {
            int i = 7 - x;  // pixel x carries index i = P S D
            SetPixel(src.dc(), x, 0, (i & 2) ? RGB(255, 255, 255) : RGB(0, 0, 0));
            // The destination is an input as well and the last blit overwrote it, so it is set
            // again for every table.
            SetPixel(dst.dc(), x, 0, (i & 1) ? RGB(255, 255, 255) : RGB(0, 0, 0));
        }
        // The table sits in bits 16 to 23 of the raster op. Table 0xCC, for example, has bits 7,
        // 6, 3 and 2 set, the indexes where S is 1, and so copies the source.
        BitBlt(dst.dc(), 0, 0, 8, 1, src.dc(), 0, 0, DWORD(table) << 16);
        for (int x = 0; x < 8; ++x) {
            int i = 7 - x;
            bool white = GetPixel(dst.dc(), x, 0) == RGB(255, 255, 255);
            EXPECT_EQ(white, ((table >> i) & 1) != 0) << "table " << table << " index " << i;
        }
    }
    // The brush has to leave the DC before it is deleted.
    SelectObject(dst.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
    DeleteObject(pat);
}

TEST(Blits, MonochromeAndColourConversion) {
    Canvas mono(2, 1, 1);
    // Pixel 1 is left white, so the bitmap holds one 0 bit and one 1 bit.
    SetPixel(mono.dc(), 0, 0, RGB(0, 0, 0));
    Canvas colour(2, 1);
    SetTextColor(colour.dc(), RGB(200, 0, 0));
    SetBkColor(colour.dc(), RGB(0, 0, 200));
    BitBlt(colour.dc(), 0, 0, 2, 1, mono.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(colour.dc(), 0, 0), RGB(200, 0, 0));  // 0 bits: text colour
    EXPECT_EQ(GetPixel(colour.dc(), 1, 0), RGB(0, 0, 200));  // 1 bits: background colour
    // Colour to monochrome: the source's background colour becomes white, all else black.
    SetBkColor(colour.dc(), RGB(200, 0, 0));
    BitBlt(mono.dc(), 0, 0, 2, 1, colour.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(mono.dc(), 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(mono.dc(), 1, 0), RGB(0, 0, 0));
}

TEST(Blits, StretchAndMirror) {
    Canvas src(2, 1);
    SetPixel(src.dc(), 0, 0, RGB(0, 0, 0));
    Canvas dst(4, 2);
    // Each source pixel becomes two columns, and the single row is drawn twice.
    StretchBlt(dst.dc(), 0, 0, 4, 2, src.dc(), 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(dst.picture(), rows({"##..", "##.."}));
    // A width of -4 from x = 3 runs leftwards over columns 3 to 0, so the black source pixel lands
    // on 3 and 2. The height of 1 leaves the second row as it was.
    StretchBlt(dst.dc(), 3, 0, -4, 1, src.dc(), 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(dst.picture(), rows({"..##", "##.."}));
}

TEST(Blits, OverlappingCopyOnOneBitmap) {
    Canvas c(6, 1);
    SetPixel(c.dc(), 0, 0, RGB(0, 0, 0));
    SetPixel(c.dc(), 1, 0, RGB(1, 1, 1));
    // Source and destination overlap by four pixels. A plain left-to-right copy would read pixel 1
    // after overwriting it and carry black into pixel 2.
    BitBlt(c.dc(), 1, 0, 5, 1, c.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(c.dc(), 1, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(c.dc(), 2, 0), RGB(1, 1, 1));
}

TEST(Bitmaps, BitsRoundTripAndWordAlignedRows) {
    BYTE bits[4] = {0xA0, 0x00, 0x40, 0x00};  // 3 x 2, rows of two bytes
    HBITMAP bm = CreateBitmap(3, 2, 1, 1, bits);
    // Filled with ones, so that the comparison also proves the padding bytes were written.
    BYTE back[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(GetBitmapBits(bm, 4, back), 4);
    EXPECT_EQ(std::memcmp(back, bits, 4), 0);
    DeleteObject(bm);
}

// Packed DIBs of 1, 4, 8 and 24 bits: set into a bitmap and read back, bottom-up rows.
TEST(Dibs, RoundTripEveryDepth) {
    // The four colours go top left, top right, bottom left, bottom right. Each set uses colours
    // its depth can hold exactly, as the round trip compares for equality.
    const COLORREF colours[3][4] = {
        {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 255, 255), RGB(0, 0, 0)},
        {RGB(128, 0, 0), RGB(0, 0, 255), RGB(255, 255, 0), RGB(192, 192, 192)},
        {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)}};
    for (int bpp : {1, 4, 8, 24}) {
        const COLORREF* want = colours[bpp == 1 ? 0 : bpp == 4 ? 1 : 2];
        Canvas c(2, 2);
        for (int i = 0; i < 4; ++i) {
            SetPixel(c.dc(), i % 2, i / 2, want[i]);
        }
        // Room for the 40-byte header and the largest colour table, 256 entries of 4 bytes at 8
        // bits.
        std::vector<BYTE> info(40 + 256 * 4);
        auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
        bi->bmiHeader.biSize = 40;
        bi->bmiHeader.biBitCount = WORD(bpp);
        // With no buffer the call only fills in the header, and its biSizeImage then sizes the
        // buffer for the second call.
        ASSERT_EQ(GetDIBits(c.dc(), c.bitmap(), 0, 2, nullptr, bi, DIB_RGB_COLORS), 2);
        // DIB rows are padded to 4 bytes. At 24 bits two pixels take 6 bytes, padded to 8, so two
        // rows make 16; at the smaller depths a row takes 4 and the image 8.
        EXPECT_EQ(bi->bmiHeader.biSizeImage, bpp == 24 ? 16u : 8u);
        std::vector<BYTE> bits(bi->bmiHeader.biSizeImage);
        ASSERT_EQ(GetDIBits(c.dc(), c.bitmap(), 0, 2, bits.data(), bi, DIB_RGB_COLORS), 2);
        if (bpp == 24) {
            // The bottom row comes first: blue, green, red.
            EXPECT_EQ(bits[0], 0);
            // The first pixel is the bottom left one, green, stored as 0, 255, 0. Byte 3 is the
            // blue part of its neighbour.
            EXPECT_EQ(bits[2], 0);
            EXPECT_EQ(bits[3], 255);
        }
        Canvas d(2, 2);
        EXPECT_EQ(SetDIBits(d.dc(), d.bitmap(), 0, 2, bits.data(), bi, DIB_RGB_COLORS), 2);
        EXPECT_EQ(d.pixels(), c.pixels()) << bpp;
        Canvas e(4, 4);
        StretchDIBits(e.dc(), 0, 0, 4, 4, 0, 0, 2, 2, bits.data(), bi, DIB_RGB_COLORS, SRCCOPY);
        // Each DIB pixel covers a 2 x 2 square, so the corners show that the bottom-up rows were
        // turned the right way: (3, 0) is top right and (0, 3) bottom left.
        EXPECT_EQ(GetPixel(e.dc(), 3, 0), want[1]) << bpp;
        EXPECT_EQ(GetPixel(e.dc(), 0, 3), want[2]) << bpp;
        HBITMAP made =
            CreateDIBitmap(d.dc(), &bi->bmiHeader, CBM_INIT, bits.data(), bi, DIB_RGB_COLORS);
        ASSERT_TRUE(made);
        DeleteObject(made);
    }
}

TEST(Dibs, MalformedHeadersAreRefused) {
    std::vector<BYTE> info(40 + 8);
    auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
    bi->bmiHeader.biSize = 40;
    bi->bmiHeader.biPlanes = 1;
    bi->bmiHeader.biWidth = 2;
    bi->bmiHeader.biHeight = 2;
    // The other fields are valid, so only the depth of 7 can cause the refusal.
    bi->bmiHeader.biBitCount = 7;
    BYTE bits[16] = {};
    Canvas c(2, 2);
    EXPECT_EQ(SetDIBits(c.dc(), c.bitmap(), 0, 2, bits, bi, DIB_RGB_COLORS), 0);
    // The depth is made valid again, which leaves the compression as the only reason to refuse.
    bi->bmiHeader.biBitCount = 1;
    bi->bmiHeader.biCompression = 1;
    EXPECT_EQ(StretchDIBits(c.dc(), 0, 0, 2, 2, 0, 0, 2, 2, bits, bi, DIB_RGB_COLORS, SRCCOPY), 0);
}

TEST(Bitmaps, ABitmapLivesInOneMemoryDcAtATime) {
    HBITMAP bm = CreateBitmap(4, 4, 1, 24, nullptr);
    HDC a = CreateCompatibleDC(HDC());
    HDC b = CreateCompatibleDC(HDC());
    EXPECT_TRUE(SelectObject(a, bm));
    EXPECT_FALSE(SelectObject(b, bm));
    EXPECT_FALSE(DeleteObject(bm));
    // A memory DC still holding its first bitmap makes monochrome compatible bitmaps.
    HBITMAP compat = CreateCompatibleBitmap(b, 3, 3);
    BITMAP info;
    GetObject(compat, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 1);
    // Deleting the DC releases the bitmap, so the DeleteObject that failed above succeeds below.
    DeleteDC(a);
    DeleteDC(b);
    EXPECT_TRUE(DeleteObject(bm));
    DeleteObject(compat);
}

TEST(Palettes, AcceptedOnTheTrueColourScreen) {
    std::vector<BYTE> buf(4 + 2 * 4);
    auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 2;
    lp->palPalEntry[0] = {10, 20, 30, 0};
    // LOGPALETTE declares a single entry; the second lies right behind it in the 4 + 2 * 4 bytes
    // of the buffer.
    reinterpret_cast<PALETTEENTRY*>(&lp->palPalEntry[0])[1] = {200, 0, 0, 0};
    HPALETTE pal = CreatePalette(lp);
    ASSERT_TRUE(pal);
    Canvas c(2, 2);
    HPALETTE old = SelectPalette(c.dc(), pal, FALSE);
    EXPECT_TRUE(old);
    EXPECT_NE(RealizePalette(c.dc()), 0xFFFFu);
    // Entry 1 differs by only 10 in red and 10 in green, while entry 0 is 180 away in red alone.
    EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(190, 10, 0)), 1u);
    PALETTEENTRY e[2];
    // Five entries are asked for but the palette has two, and e has room for just two, so the
    // count must be cut.
    EXPECT_EQ(GetPaletteEntries(pal, 0, 5, e), 2u);
    EXPECT_EQ(e[1].peRed, 200);
    SelectPalette(c.dc(), old, FALSE);
    EXPECT_TRUE(DeleteObject(pal));
}

namespace {

// A 2 x 2 DIB of 4 bits: bottom row red, blue; top row green, white.
std::vector<BYTE> four_bit_dib() {
    std::vector<BYTE> d = {40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 4, 0};
    d.resize(40, 0);
    const BYTE colours[4][4] = {{0, 0, 255, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}, {255, 255, 255, 0}};
    // A 4-bit DIB has a table of 16 colours; the 12 that are not used are filled with black.
    for (int i = 0; i < 16; ++i) {
        for (int k = 0; k < 4; ++k) {
            d.push_back(i < 4 ? colours[i][k] : 0);
        }
    }
    // Two pixels share a byte, the left one in the high half: 0x01 is colour 0, then colour 1.
    // Three zero bytes pad each row to 4.
    d.insert(d.end(), {0x01, 0, 0, 0, 0x23, 0, 0, 0});
    return d;
}

}  // namespace

TEST(Bitmaps, LoadBitmapFromTheModulesResources) {
    static const std::vector<BYTE> good = four_bit_dib();
    // The header and colour table stay whole, but the last row is three bytes short.
    static const std::vector<BYTE> cut(good.begin(), good.end() - 3);
    static const win16::ResourceEntry entries[] = {
        {{2, nullptr}, {0, "PALETTE"}, good},
        {{2, nullptr}, {0, "BROKEN"}, cut},
    };
    HINSTANCE module = win16::RegisterModule("GDIBMP.DLL");
    ASSERT_TRUE(AttachResources(module, win16::ResourceTable{entries}));
    // The resource is named "PALETTE", so this also checks that the lookup ignores case.
    HBITMAP bm = LoadBitmap(module, "palette");
    ASSERT_TRUE(bm);
    HDC dc = CreateCompatibleDC(HDC());
    HGDIOBJ old = SelectObject(dc, bm);
    // The first row in the data is the bottom one, so red is expected at y = 1.
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 255, 255));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
    // This resource is found but its pixels are incomplete; the next name is not found at all.
    // Both must give null.
    EXPECT_FALSE(LoadBitmap(module, "BROKEN"));
    EXPECT_FALSE(LoadBitmap(module, "MISSING"));
    DetachResources(module);
}

// Shrinking four pixels (black, white, white, white) to one, by stretch mode.
TEST(Blits, ShrinkingFollowsTheStretchMode) {
    Canvas src(4, 1);
    SetPixel(src.dc(), 0, 0, RGB(0, 0, 0));
    struct Case {
        int mode;
        COLORREF want;
    };
    // BLACKONWHITE combines the merged pixels with AND, so one black pixel wins; WHITEONBLACK uses
    // OR, so one white pixel does.
    Case cases[] = {{BLACKONWHITE, RGB(0, 0, 0)}, {WHITEONBLACK, RGB(255, 255, 255)}};
    for (const Case& k : cases) {
        Canvas dst(1, 1);
        SetStretchBltMode(dst.dc(), k.mode);
        StretchBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, 4, 1, SRCCOPY);
        EXPECT_EQ(GetPixel(dst.dc(), 0, 0), k.want) << k.mode;
    }
    Canvas dst(2, 1);
    SetStretchBltMode(dst.dc(), COLORONCOLOR);
    StretchBlt(dst.dc(), 0, 0, 2, 1, src.dc(), 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(GetPixel(dst.dc(), 0, 0), RGB(255, 255, 255));  // the nearest of (0, 1) is 1
}

TEST(Bitmaps, HugeBitmapsAreRefused) {
    // At 3 bytes a pixel this would take about 3.2 billion bytes, more than a signed 32-bit size
    // can hold.
    EXPECT_FALSE(CreateBitmap(32767, 32767, 1, 24, nullptr));
    Canvas c(2, 2);
    EXPECT_FALSE(CreateCompatibleBitmap(c.dc(), 30000, 30000));
    std::vector<BYTE> info(40 + 8);
    auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
    bi->bmiHeader.biSize = 40;
    bi->bmiHeader.biWidth = 32000;
    bi->bmiHeader.biHeight = 32000;
    bi->bmiHeader.biPlanes = 1;
    bi->bmiHeader.biBitCount = 1;
    BYTE bits[4] = {};
    // Such a DIB needs 4000 bytes a row, 128,000,000 in all, while bits holds 4. The refusal must
    // therefore come from the header, before any pixel is read, although only a 2 x 2 part is
    // asked for.
    EXPECT_EQ(StretchDIBits(c.dc(), 0, 0, 2, 2, 0, 0, 2, 2, bits, bi, DIB_RGB_COLORS, SRCCOPY), 0);
}
