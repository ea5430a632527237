#include <gtest/gtest.h>

#include "gdi_fixture.h"

namespace {

int InkOf(const char* faceName, const char* text) {
    Canvas c(60, 40);
    HFONT font = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, faceName);
    SelectObject(c.dc(), font);
    TextOut(c.dc(), 4, 4, text, 1);
    int ink = 0;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            ink += GetPixel(c.dc(), x, y) == RGB(0, 0, 0);
    SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
    return ink;
}

}  // namespace

// Every face, raster or scalable, draws each character with its own glyph: a face whose
// character map was never selected draws the default glyph for all of them.
TEST(TextGlyphs, EachCharacterHasItsOwnShape) {
    for (const char* name : {"System", "Helv", "Courier", "Fixedsys", "Arial", "Times New Roman"}) {
        const int narrow = InkOf(name, "l");
        const int wide = InkOf(name, "W");
        EXPECT_GT(narrow, 0) << name;
        EXPECT_GT(wide, narrow) << name;
    }
}
