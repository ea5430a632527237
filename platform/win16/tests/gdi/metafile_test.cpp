/*
 * Records drawings as metafiles and checks them by playback, by their raw words and by giving the
 * file to an outside converter. One scene routine draws on a canvas, into memory and into a disk
 * file, so the results can be compared. Handles change owner on the way: taking the bits of a
 * metafile uses up its handle, and setting bits makes a new one from the block. Other tests cover
 * damaged bytes and a write that fails.
 */
#include <gtest/gtest.h>
#include <win16/kernel_testing.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "gdi_fixture.h"

namespace {

// A drawing that uses what the program puts into metafiles.
void draw_scene(HDC dc) {
    // The mapping set here is left in place, so a caller that reads pixels afterwards must save
    // and restore the DC. Logical -10 to 190 becomes device 0 to 100, which fits a canvas of 120.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExt(dc, 200, 200);
    SetViewportExt(dc, 100, 100);
    SetWindowOrg(dc, -10, -10);
    HPEN pen = CreatePen(PS_DASH, 1, RGB(200, 0, 0));
    HPEN wide = CreatePen(PS_SOLID, 6, RGB(0, 90, 0));
    HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 200));
    // Rows are padded to a word, hence the zero after each pattern byte. 0xAA and 0x55 alternate
    // to make a one-pixel checkerboard.
    BYTE bits[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, bits);
    HBRUSH checker = CreatePatternBrush(pattern);
    HGDIOBJ old_pen = SelectObject(dc, pen);
    HGDIOBJ old_brush = SelectObject(dc, hatch);
    SetBkColor(dc, RGB(255, 255, 0));
    Rectangle(dc, 0, 0, 120, 80);
    SelectObject(dc, wide);
    SelectObject(dc, checker);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    Ellipse(dc, 60, 40, 180, 150);
    POINT pts[] = {{10, 100}, {90, 170}, {30, 190}};
    // The fill mode and grey brush apply to the polygon alone. The restore brings back the checker
    // brush, and the wide pen stays selected throughout.
    SaveDC(dc);
    SetPolyFillMode(dc, WINDING);
    SelectObject(dc, GetStockObject(GRAY_BRUSH));
    Polygon(dc, pts, 3);
    RestoreDC(dc, -1);
    // The DC's own pen and brush return here, so the line and pie below use them, and the objects
    // made above are no longer selected when they are deleted.
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    MoveTo(dc, 0, 190);
    LineTo(dc, 190, 100);
    Pie(dc, 100, 100, 180, 180, 180, 140, 140, 100);
    RECT r{130, 10, 170, 30};
    FillRect(dc, &r, hatch);
    HFONT font = CreateFont(-24, 0, 0, 0, FW_BOLD, 0, 1, 0, 0, 0, 0, 0, 0, "Arial");
    HGDIOBJ old_font = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 20, 120, "Korva", 5);
    RECT lines{20, 150, 200, 200};
    SetTextAlign(dc, TA_BASELINE);
    DrawText(dc, "one\ntwo", -1, &lines, DT_RIGHT);
    SetTextAlign(dc, TA_TOP);
    SelectObject(dc, old_font);
    // A 40-byte header and two 4-byte colours. The zero fill leaves the compression field at
    // BI_RGB and the colour count at its default, two for one-bit pixels.
    std::vector<BYTE> info(40 + 8);
    auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
    bi->bmiHeader.biSize = 40;
    bi->bmiHeader.biWidth = 2;
    bi->bmiHeader.biHeight = 2;
    bi->bmiHeader.biPlanes = 1;
    bi->bmiHeader.biBitCount = 1;
    bi->bmiColors[0] = {0, 0, 255, 0};
    // BITMAPINFO declares a single colour, so the second is reached through the raw buffer.
    // RGBQUAD runs blue, green, red: entry 0 is red and entry 1 is blue.
    reinterpret_cast<RGBQUAD*>(info.data() + 40)[1] = {255, 0, 0, 0};
    // Each row takes four bytes and the bottom row comes first. 0x40 starts with bits 01, so the
    // bottom row is red, blue; 0x80 makes the top row blue, red.
    BYTE dib_bits[8] = {0x40, 0, 0, 0, 0x80, 0, 0, 0};
    StretchDIBits(dc, 150, 150, 40, 40, 0, 0, 2, 2, dib_bits, bi, DIB_RGB_COLORS, SRCCOPY);
    DeleteObject(font);
    DeleteObject(pen);
    DeleteObject(wide);
    DeleteObject(hatch);
    DeleteObject(checker);
    DeleteObject(pattern);
}

// Copies the metafile's bytes out and frees their block. The handle is used up by this, so the
// caller must not play or delete it afterwards. The result is empty if no bits could be had.
std::vector<BYTE> bits_of(HMETAFILE mf) {
    HGLOBAL mem = GetMetaFileBits(mf);
    std::vector<BYTE> out;
    if (!mem) {
        return out;
    }
    auto* p = static_cast<BYTE*>(GlobalLock(mem));
    out.assign(p, p + GlobalSize(mem));
    GlobalUnlock(mem);
    GlobalFree(mem);
    return out;
}

// Reads a little-endian word, so bytes 00 03 give 0x0300. The caller must make sure that at + 1 is
// inside the buffer.
WORD word(const std::vector<BYTE>& b, std::size_t at) {
    return WORD(b[at] | (b[at + 1] << 8));
}

}  // namespace

TEST(Metafiles, PlayedBackEqualsDirectDrawing) {
    Canvas direct(120, 120);
    SaveDC(direct.dc());
    draw_scene(direct.dc());
    // pixels() reads through the current mapping, so the scene's scaling must be undone before the
    // two canvases are compared.
    RestoreDC(direct.dc(), -1);
    HDC meta = CreateMetaFile(nullptr);
    ASSERT_TRUE(meta);
    draw_scene(meta);
    HMETAFILE mf = CloseMetaFile(meta);
    ASSERT_TRUE(mf);
    Canvas played(120, 120);
    HGDIOBJ pen = SelectObject(played.dc(), GetStockObject(BLACK_PEN));
    SaveDC(played.dc());
    EXPECT_TRUE(PlayMetaFile(played.dc(), mf));
    RestoreDC(played.dc(), -1);
    EXPECT_EQ(played.pixels(), direct.pixels());
    // The DC's own objects are selected again afterwards.
    EXPECT_EQ(SelectObject(played.dc(), pen), GetStockObject(BLACK_PEN));
    EXPECT_TRUE(DeleteMetaFile(mf));
}

TEST(Metafiles, HeaderAndObjectTableReuseFreedSlots) {
    HDC meta = CreateMetaFile(nullptr);
    HPEN first = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HPEN second = CreatePen(PS_SOLID, 2, RGB(4, 5, 6));
    // An object gets its slot when first selected: this pen takes slot 0 and the stock pen slot 1.
    // Deleting the first pen frees slot 0, which the second pen then takes, while the stock pen is
    // selected again from slot 1 without a new create record.
    SelectObject(meta, first);
    SelectObject(meta, GetStockObject(BLACK_PEN));
    DeleteObject(first);
    SelectObject(meta, second);
    LineTo(meta, 5, 5);
    SelectObject(meta, GetStockObject(BLACK_PEN));
    DeleteObject(second);
    std::vector<BYTE> b = bits_of(CloseMetaFile(meta));
    ASSERT_GE(b.size(), 18u);
    EXPECT_EQ(word(b, 0), 1);       // in memory
    EXPECT_EQ(word(b, 2), 9);       // header words
    EXPECT_EQ(word(b, 4), 0x0300);  // version
    EXPECT_EQ(word(b, 6) | (word(b, 8) << 16), b.size() / 2);
    EXPECT_EQ(word(b, 10), 2);                 // two slots were ever in use
    std::vector<std::pair<WORD, WORD>> calls;  // function, first parameter
    // A record is a two-word size counted in words, a function word, then parameters. Three words,
    // or 6 bytes, is the smallest, and the closing record is just that, so its parameter is listed
    // as 0.
    for (std::size_t at = 18; at + 6 <= b.size();) {
        DWORD size = word(b, at) | (word(b, at + 2) << 16);
        calls.push_back({word(b, at + 4), size > 3 ? word(b, at + 6) : WORD(0)});
        at += size * 2;
    }
    std::vector<std::pair<WORD, WORD>> want = {{META_CREATEPENINDIRECT, PS_SOLID},
                                               {META_SELECTOBJECT, 0},
                                               {META_CREATEPENINDIRECT, PS_SOLID},
                                               {META_SELECTOBJECT, 1},
                                               {META_DELETEOBJECT, 0},
                                               {META_CREATEPENINDIRECT, PS_SOLID},
                                               {META_SELECTOBJECT, 0},
                                               {META_LINETO, 5},
                                               {META_SELECTOBJECT, 1},
                                               {META_DELETEOBJECT, 0},
                                               {0, 0}};
    EXPECT_EQ(calls, want);
}

TEST(Metafiles, BitsRoundTripAndBadBytesAreRefused) {
    // Counted before anything is allocated, so that the last check catches a block lost on any
    // path in between.
    const std::size_t blocks = win16::testing::LiveGlobalBlocks();
    HDC meta = CreateMetaFile(nullptr);
    Rectangle(meta, 1, 1, 5, 5);
    HMETAFILE mf = CloseMetaFile(meta);
    HGLOBAL mem = GetMetaFileBits(mf);
    ASSERT_TRUE(mem);
    EXPECT_FALSE(DeleteMetaFile(mf));  // the handle went with the bits
    // On success the block belongs to the new metafile and must not be freed here. When the call
    // refuses a block, as with the junk below, the caller still owns it.
    HMETAFILE again = SetMetaFileBits(mem);
    ASSERT_TRUE(again);
    Canvas c(6, 6);
    EXPECT_TRUE(PlayMetaFile(c.dc(), again));
    EXPECT_EQ(GetPixel(c.dc(), 1, 1), RGB(0, 0, 0));
    HGLOBAL junk = GlobalAlloc(GMEM_MOVEABLE, 30);
    std::memset(GlobalLock(junk), 0x5A, 30);
    GlobalUnlock(junk);
    EXPECT_FALSE(SetMetaFileBits(junk));
    EXPECT_EQ(GlobalSize(junk), 30u);  // left alone
    GlobalFree(junk);
    // A record claiming more than the file holds ends the playback without harm.
    std::vector<BYTE> b = bits_of(CopyMetaFile(again, nullptr));
    // Bytes 18 and 19 follow the 18-byte header and hold the low word of the first record's size.
    // It now claims 0x7FFF words, or 65534 bytes. The header is intact, so the bits are accepted
    // and only playback fails.
    b[18] = 0xFF;
    b[19] = 0x7F;
    HGLOBAL bad = GlobalAlloc(GMEM_MOVEABLE, DWORD(b.size()));
    std::memcpy(GlobalLock(bad), b.data(), b.size());
    GlobalUnlock(bad);
    HMETAFILE broken = SetMetaFileBits(bad);
    ASSERT_TRUE(broken);
    EXPECT_FALSE(PlayMetaFile(c.dc(), broken));
    DeleteMetaFile(broken);
    DeleteMetaFile(again);
    EXPECT_EQ(win16::testing::LiveGlobalBlocks(), blocks) << "every block given back";
}

TEST(Metafiles, FileThatOtherProgramsRead) {
    win16::testing::ResetKernel();
    const std::string dir = ::testing::TempDir();
    // The process id keeps test runs at the same time from writing to one file.
    const std::string base = "korva_gdi_" + std::to_string(::getpid());
    const std::string dos = "C:" + dir + base + ".wmf";
    HDC meta = CreateMetaFile(dos.c_str());
    SetMapMode(meta, MM_ANISOTROPIC);
    SetWindowOrg(meta, 0, 0);
    SetWindowExt(meta, 400, 300);
    draw_scene(meta);
    HMETAFILE mf = CloseMetaFile(meta);
    ASSERT_TRUE(mf);
    HMETAFILE read = GetMetaFile(dos.c_str());
    ASSERT_TRUE(read);
    // This uses up the handle from GetMetaFile, so only mf is left to delete at the end.
    std::vector<BYTE> b = bits_of(read);
    EXPECT_EQ(word(b, 0), 2);  // on disk
    EXPECT_FALSE(GetMetaFile(("C:" + dir + "no_such_file.wmf").c_str()));
    const std::string svg = dir + base + ".svg";
    std::string cmd = "wmf2svg -o " + svg + " " + dir + base + ".wmf 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(svg);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("<svg"), std::string::npos);
    EXPECT_NE(text.str().find("ellipse"), std::string::npos);
    EXPECT_NE(text.str().find("Korva"), std::string::npos);
    std::remove(svg.c_str());
    std::remove((dir + base + "-1.png").c_str());  // wmf2svg's copy of the DIB
    // After a failure the metafile stays on disk for a closer look.
    if (!::testing::Test::HasFailure()) {
        std::remove((dir + base + ".wmf").c_str());
    }
    DeleteMetaFile(mf);
}

TEST(Metafiles, AFailedWriteKeepsTheOldFile) {
    win16::testing::ResetKernel();
    const std::string file =
        ::testing::TempDir() + "korva_gdi_keep_" + std::to_string(::getpid()) + ".wmf";
    // The temporary stream closes at the end of this statement, so the old text is on disk before
    // recording starts.
    std::ofstream(file) << "old";
    // A full disk: the new file cannot grow beyond a few bytes.
    HDC meta = CreateMetaFile(("C:" + file).c_str());
    Rectangle(meta, 0, 0, 5, 5);
    // Only the close runs under the limit. 16 bytes is less than even the 18-byte header, so the
    // write cannot complete.
    const HMETAFILE closed =
        win16::testing::WithFileSizeLimit(16, [meta] { return CloseMetaFile(meta); });
    EXPECT_FALSE(closed);
    std::ifstream in(file);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "old");
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    // A failed close must also remove its partly written new file, so the folder is searched for
    // the target's name with that suffix.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().filename().string().find(
                      std::filesystem::path(file).filename().string() + ".korva-new"),
                  std::string::npos)
            << "nothing left beside the file";
    }
    std::remove(file.c_str());
}
