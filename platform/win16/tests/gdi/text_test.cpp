/*
 * Draws and measures text through the GDI calls on small in-memory canvases, then judges the
 * result by the pixels left behind or by the metrics, extents and face names that come back. Pixel
 * checks go through one scan that finds the bounding box of a colour, so text and background need
 * different colours where both are measured. Tests that create fonts follow one order: create,
 * select, draw or measure, put the stock font back, delete. Enumeration tests gather what the
 * callback receives in a struct passed through its data argument.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gdi_fixture.h"

namespace {

struct Box {
    // The start values are inside out, so the first matching pixel replaces all four. If no pixel
    // matches they stay that way, with right at -1 and left at 1048576, and a check such as right
    // > left fails instead of passing on an empty box.
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
};

// Finds the smallest box around the pixels of exactly this colour; a blended shade does not count.
// Right and bottom are exclusive, so a single pixel at (3, 4) gives left 3, top 4, right 4, bottom
// 5, and right - left is the width without a correction.
Box ink_box(const Canvas& c, COLORREF color) {
    Box b;
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            if (GetPixel(c.dc(), x, y) == color) {
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x + 1);
                b.bottom = std::max(b.bottom, y + 1);
            }
        }
    }
    return b;
}

// A positive height asks for the height of the whole cell, a negative one for the character height
// without internal leading. Escapement is in tenths of a degree. The caller owns the font and must
// select it out of the DC before deleting it.
HFONT face(const char* name, int height, int escapement = 0) {
    return CreateFont(height, 0, escapement, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, name);
}

}  // namespace

// Red marks the background cells and black the glyphs, so one call to TextOut yields two boxes.
// The red box must match GetTextExtent in both directions from the origin (10, 5), and the black
// one must exist and not run past the right edge of the cells.
TEST(Text, OpaqueCellsCoverExactlyTheExtent) {
    for (const char* name : {"System", "Helv", "Courier", "Arial", "Times New Roman"}) {
        Canvas c(200, 60);
        HFONT font = face(name, -12);
        SelectObject(c.dc(), font);
        SetBkMode(c.dc(), OPAQUE);
        SetBkColor(c.dc(), RGB(255, 0, 0));
        TextOut(c.dc(), 10, 5, "Korva Wg", 8);
        DWORD extent = GetTextExtent(c.dc(), "Korva Wg", 8);
        Box red = ink_box(c, RGB(255, 0, 0));
        Box black = ink_box(c, RGB(0, 0, 0));
        EXPECT_EQ(red.left, 10) << name;
        EXPECT_EQ(red.top, 5) << name;
        EXPECT_EQ(red.right - red.left, LOWORD(extent)) << name;
        EXPECT_EQ(red.bottom - red.top, HIWORD(extent)) << name;
        EXPECT_GT(black.right, black.left) << name;
        EXPECT_LE(black.right, 10 + LOWORD(extent)) << name;
        // A font must not be deleted while a DC has it selected, so the stock font takes its place
        // first.
        SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
    }
}

TEST(Text, CharacterExtraWidensTheExtent) {
    Canvas c(10, 10);
    DWORD plain = GetTextExtent(c.dc(), "abcd", 4);
    // The setter returns the previous extra, which is 0 on a fresh DC.
    EXPECT_EQ(SetTextCharacterExtra(c.dc(), 3), 0);
    EXPECT_EQ(GetTextCharacterExtra(c.dc()), 3);
    // The extra is added after each of the four characters, the last one included: 4 * 3 = 12.
    EXPECT_EQ(LOWORD(GetTextExtent(c.dc(), "abcd", 4)), LOWORD(plain) + 12);
}

TEST(Text, MetricsOfTheSystemFont) {
    Canvas c(10, 10);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(c.dc(), &tm));
    EXPECT_EQ(tm.tmHeight, 16);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    EXPECT_GT(tm.tmAveCharWidth, 0);
    char name[32];
    GetTextFace(c.dc(), sizeof name, name);
    EXPECT_STREQ(name, "System");
}

TEST(Text, MapperPicksNearestRasterSizeOrScales) {
    Canvas c(10, 10);
    struct Case {
        const char* asked;
        int height;
        const char* got;
        int tm_height;
    };
    // With raster sizes 13, 16 and 20 for Helv, a request for 15 goes to 16, which is 1 away, and
    // not to 13, which is 2 away. A height of 60 is far beyond 20, so the scalable face takes
    // over. The lower-case name shows that matching ignores case, and an unknown name falls back
    // to Helv.
    Case cases[] = {{"Helv", 13, "Helv", 13},
                    {"helv", 15, "Helv", 16},
                    {"Helv", 60, "Arial", 60},
                    {"Tms Rmn", 20, "Tms Rmn", 20},
                    {"NoSuch", 16, "Helv", 16}};
    for (const Case& k : cases) {
        HFONT f = face(k.asked, k.height);
        SelectObject(c.dc(), f);
        char name[32];
        GetTextFace(c.dc(), sizeof name, name);
        TEXTMETRIC tm;
        GetTextMetrics(c.dc(), &tm);
        EXPECT_STREQ(name, k.got) << k.asked << " " << k.height;
        // Scaling to a requested cell height may round, so one pixel of difference is accepted.
        EXPECT_NEAR(tm.tmHeight, k.tm_height, 1) << k.asked << " " << k.height;
        SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
        DeleteObject(f);
    }
}

namespace {

struct Seen {
    std::vector<std::string> faces;
    std::vector<int> types;
    std::vector<int> heights;
};

// The data argument carries the address of a Seen, which must outlive the enumeration. The three
// vectors grow together, so one index describes one font in all of them. Returning 1 keeps the
// enumeration going; 0 would stop it.
int collect(const LOGFONT* lf, const TEXTMETRIC* tm, int type, LPARAM data) {
    auto* seen = reinterpret_cast<Seen*>(data);
    seen->faces.push_back(lf->lfFaceName);
    seen->types.push_back(type);
    seen->heights.push_back(tm->tmHeight);
    return 1;
}

}  // namespace

// The font a DC realises follows its font, its scales and the fonts selected in between.
TEST(Text, RealisedFontFollowsTheFontAndTheMapping) {
    Canvas c(10, 10);
    HFONT helv = face("Helv", 13);
    HFONT courier = face("Courier", 13);
    // Asks the DC anew on each call, so a realised font kept from an earlier mapping or selection
    // would show up as a wrong name.
    auto face_now = [&c] {
        char name[32];
        GetTextFace(c.dc(), sizeof name, name);
        return std::string(name);
    };
    SelectObject(c.dc(), helv);
    EXPECT_EQ(face_now(), "Helv");
    // Five times larger on the device: beyond the raster sizes, the scalable twin.
    SetMapMode(c.dc(), MM_ANISOTROPIC);
    // One logical unit becomes five device pixels, so the 13 unit font needs 65 pixels. The
    // extents are set after the mode because MM_TEXT ignores them.
    SetWindowExt(c.dc(), 1, 1);
    SetViewportExt(c.dc(), 5, 5);
    EXPECT_EQ(face_now(), "Arial");
    // Going back to MM_TEXT restores one pixel per unit, and the same selected font must become
    // the raster face again without a new SelectObject.
    SetMapMode(c.dc(), MM_TEXT);
    EXPECT_EQ(face_now(), "Helv");
    SelectObject(c.dc(), courier);
    EXPECT_EQ(face_now(), "Courier");
    SelectObject(c.dc(), helv);
    EXPECT_EQ(face_now(), "Helv");
    SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(helv);
    DeleteObject(courier);
}

TEST(Text, EnumFontsListsFacesAndRasterSizes) {
    Canvas c(10, 10);
    Seen all;
    // EnumFonts hands back the last value the callback returned, here 1.
    EXPECT_EQ(EnumFonts(c.dc(), nullptr, collect, LPARAM(&all)), 1);
    // Gives the type of the first entry with this name. A missing face yields -1, which keeps it
    // apart from 0, the type expected of the scalable faces.
    auto type_of = [&](const char* name) {
        for (std::size_t i = 0; i < all.faces.size(); ++i) {
            if (all.faces[i] == name) {
                return all.types[i];
            }
        }
        return -1;
    };
    EXPECT_EQ(type_of("System"), RASTER_FONTTYPE);
    EXPECT_EQ(type_of("Helv"), RASTER_FONTTYPE);
    EXPECT_EQ(type_of("Arial"), 0);
    EXPECT_EQ(type_of("Roman"), 0);
    Seen helv;
    EnumFonts(c.dc(), "Helv", collect, LPARAM(&helv));
    EXPECT_EQ(helv.heights, (std::vector<int>{13, 16, 20}));
}

TEST(Text, DrawTextLinesAndAlignment) {
    Canvas c(200, 80);
    RECT r{0, 0, 200, 0};
    // DT_CALCRECT measures without drawing and writes the size into the rectangle. Its bottom
    // starts at 0 and grows to two lines, while right shrinks from 200 to the width of the longer
    // line.
    int h = DrawText(c.dc(), "one\ntwo three", -1, &r, DT_CALCRECT);
    TEXTMETRIC tm;
    GetTextMetrics(c.dc(), &tm);
    EXPECT_EQ(h, 2 * tm.tmHeight);
    EXPECT_EQ(r.bottom, 2 * tm.tmHeight);
    EXPECT_EQ(r.right, LOWORD(GetTextExtent(c.dc(), "two three", 9)));
    RECT three{0, 0, 10, 10};
    // A lone carriage return breaks the line, and the pair \r\n counts as one break, so the text
    // has three lines and not four.
    EXPECT_EQ(DrawText(c.dc(), "a\rb\r\nc", -1, &three, DT_CALCRECT | DT_NOPREFIX),
              3 * tm.tmHeight);
    SetBkMode(c.dc(), TRANSPARENT);
    RECT box{0, 0, 200, 80};
    DrawText(c.dc(), "R", 1, &box, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
    Box ink = ink_box(c, RGB(0, 0, 0));
    EXPECT_LE(ink.right, 200);
    EXPECT_GT(ink.right, 190);
    // The text cell ends at 80, so its ink cannot start above 80 - tmHeight; the extra 1 turns
    // that limit into a strict comparison.
    EXPECT_GT(ink.top, 80 - tm.tmHeight - 1);
    // Without DT_NOCLIP the text stays in the rectangle.
    Canvas d(100, 40);
    RECT small{0, 0, 20, 40};
    DrawText(d.dc(), "WWWWWWWW", -1, &small, DT_SINGLELINE);
    EXPECT_LE(ink_box(d, RGB(0, 0, 0)).right, 20);
    RECT same{0, 0, 20, 40};
    // This draws on the same canvas as the clipped call. The check before it showed no ink beyond
    // x = 20, so whatever lies there now comes from this call.
    DrawText(d.dc(), "WWWWWWWW", -1, &same, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(ink_box(d, RGB(0, 0, 0)).right, 20);
}

TEST(Text, PrefixUnderlinesUnlessNoPrefix) {
    Canvas a(60, 20);
    Canvas b(60, 20);
    RECT r{0, 0, 60, 20};
    // The ampersand is taken out and underlines the F, so both canvases hold the same letters and
    // the underline accounts for the difference.
    DrawText(a.dc(), "&File", -1, &r, DT_SINGLELINE);
    DrawText(b.dc(), "File", -1, &r, DT_SINGLELINE);
    EXPECT_NE(a.pixels(), b.pixels());
    Canvas c(60, 20);
    DrawText(c.dc(), "&File", -1, &r, DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_NE(c.pixels(), b.pixels());  // the '&' itself is drawn
}

TEST(Text, EscapementRotatesScalableText) {
    Canvas c(80, 80);
    // 900 tenths of a degree is a quarter turn counter-clockwise, so the text starts near the
    // bottom of the canvas at y = 75 and runs towards the top.
    HFONT up = face("Arial", -14, 900);
    SelectObject(c.dc(), up);
    SetBkMode(c.dc(), TRANSPARENT);
    TextOut(c.dc(), 40, 75, "Hello", 5);
    Box ink = ink_box(c, RGB(0, 0, 0));
    EXPECT_GT(ink.bottom - ink.top, ink.right - ink.left);  // runs upwards
    EXPECT_LE(ink.bottom, 76);
    char name[32];
    GetTextFace(c.dc(), sizeof name, name);
    EXPECT_STREQ(name, "Arial");
    SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(up);
}

TEST(Text, LogFontComesBackFromGetObject) {
    LOGFONT lf;
    lf.lfHeight = -20;
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = 1;
    std::strcpy(lf.lfFaceName, "Roman");
    HFONT f = CreateFontIndirect(&lf);
    LOGFONT back;
    EXPECT_EQ(GetObject(f, sizeof back, &back), int(sizeof back));
    EXPECT_EQ(back.lfHeight, -20);
    EXPECT_STREQ(back.lfFaceName, "Roman");
    Canvas c(10, 10);
    SelectObject(c.dc(), f);
    TEXTMETRIC tm;
    GetTextMetrics(c.dc(), &tm);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    EXPECT_EQ(tm.tmItalic, 1);
    // The negative height asked for 20 units of character height, which is the cell height less
    // the internal leading.
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 20);
    SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

// Draws the same letters upright and italic from the same origin and compares the right edges of
// the ink. The slant may push ink to the right by up to tmOverhang, while the extent used to
// advance the text stays that of the upright face.
TEST(Text, RasterItalicLeansWithinItsOverhang) {
    Canvas up(100, 30);
    Canvas lean(100, 30);
    HFONT upright = CreateFont(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Helv");
    HFONT italic = CreateFont(16, 0, 0, 0, FW_NORMAL, 1, 0, 0, 0, 0, 0, 0, 0, "Helv");
    SelectObject(up.dc(), upright);
    SelectObject(lean.dc(), italic);
    SetBkMode(up.dc(), TRANSPARENT);
    SetBkMode(lean.dc(), TRANSPARENT);
    TextOut(up.dc(), 0, 0, "lll", 3);
    TextOut(lean.dc(), 0, 0, "lll", 3);
    TEXTMETRIC tm;
    GetTextMetrics(lean.dc(), &tm);
    EXPECT_EQ(tm.tmItalic, 1);
    // The lean is one pixel for every two rows above the lowest, rounded down: a height of 16
    // gives 15 / 2 = 7.
    EXPECT_EQ(tm.tmOverhang, (tm.tmHeight - 1) / 2);
    EXPECT_EQ(GetTextExtent(lean.dc(), "lll", 3), GetTextExtent(up.dc(), "lll", 3));
    Box a = ink_box(up, RGB(0, 0, 0));
    Box b = ink_box(lean, RGB(0, 0, 0));
    EXPECT_GT(b.right, a.right);
    EXPECT_LE(b.right, a.right + tm.tmOverhang);
    for (Canvas* c : {&up, &lean}) {
        SelectObject(c->dc(), GetStockObject(SYSTEM_FONT));
    }
    DeleteObject(upright);
    DeleteObject(italic);
}
