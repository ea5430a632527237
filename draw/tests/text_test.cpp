// The font a text is drawn with at a scale, and the rectangle of a text object.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <tuple>

#include "draw/tests/shapes.h"
#include "draw/text.h"

namespace {

LOGFONT FaceOf(const FontTable& table, const char* face, int height) {
    int position = 0;
    EXPECT_TRUE(FindFontByFace(table, face, position)) << face;
    FontEntry entry;
    ReadFontEntry(table, position, entry);
    LOGFONT font = entry.logFont;
    font.lfHeight = std::int16_t(height);
    font.lfWidth = 0;
    return font;
}

std::string FaceSelected(HDC dc) {
    char face[LF_FACESIZE] = {};
    GetTextFace(dc, sizeof face, face);
    return face;
}

TEST(ScaledFonts, AFaceThatDoesNotScaleIsFittedToItsBoxWhenZoomed) {
    Canvas canvas(400, 200);
    Shapes shapes;
    DrawSettings settings;
    settings.fonts = &shapes.Fonts(canvas.dc());
    const char* text = "Scaled text";
    // Not zoomed: the face as asked.
    const LOGFONT helv = FaceOf(*settings.fonts, "Helv", 13);
    HFONT plain = SelectScaledFont(canvas.dc(), nullptr, helv, text, 300, 60, false, settings);
    ASSERT_TRUE(plain);
    EXPECT_EQ(FaceSelected(canvas.dc()), "Helv");
    SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(plain);

    // Zoomed: fitted to a box far wider and taller than the raster sizes go.
    settings.viewZoomed = true;
    HFONT fitted = SelectScaledFont(canvas.dc(), nullptr, helv, text, 300, 60, false, settings);
    ASSERT_TRUE(fitted);
    RECT r{0, 0, 300, 60};
    DrawText(canvas.dc(), text, -1, &r, DT_CALCRECT | DT_NOCLIP | DT_NOPREFIX);
    const int width = r.right + GetTextCharacterExtra(canvas.dc()) * int(std::strlen(text));
    EXPECT_GT(width, 300 / 1.25 - 1);
    EXPECT_LE(r.bottom, 66);
    EXPECT_GT(r.bottom, 54);
    SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(fitted);

    // A scalable face is taken as it is; a turned text gets a scalable face.
    const LOGFONT arial = FaceOf(*settings.fonts, "Arial", 20);
    HFONT scalable = SelectScaledFont(canvas.dc(), nullptr, arial, text, 300, 60, false, settings);
    EXPECT_EQ(FaceSelected(canvas.dc()), "Arial");
    SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(scalable);
    settings.viewZoomed = false;
    LOGFONT turned = helv;
    turned.lfEscapement = 2700;
    HFONT rotated = SelectScaledFont(canvas.dc(), nullptr, turned, text, 200, 20, false, settings);
    ASSERT_TRUE(rotated);
    EXPECT_TRUE(IsScalableFace(*settings.fonts, FaceSelected(canvas.dc()).c_str()));
    SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(rotated);
}

TEST(ScaledFonts, EmptyBoxesAndTextsNeverDivide) {
    Canvas canvas(100, 100);
    Shapes shapes;
    LOGFONT font = FaceOf(shapes.Fonts(canvas.dc()), "Helv", 13);
    for (auto [text, w, h] : {std::tuple{"abc", 0, 0}, std::tuple{"", 40, 12},
                              std::tuple{"abc", 0, 12}, std::tuple{"", 0, 0}}) {
        LOGFONT f = font;
        HFONT made = FitVectorFont(canvas.dc(), text, f, w, h);
        ASSERT_TRUE(made) << text << w << h;
        if (w == 0 && *text) {
            EXPECT_EQ(f.lfWidth, 1) << "the narrowest font a box of no width takes";
        }
        SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT));
        DeleteObject(made);
    }

    // A text object of no width keeps its stretch when refitted.
    DrawSettings settings;
    settings.fonts = &shapes.Fonts(canvas.dc());
    DrawingObject& text = shapes.Make(KIND_TEXT, RECT{10, 10, 10, 10});
    shapes.SetText(text, "Wide", 0);
    text.stretchX = 5;
    text.stretchY = 3;
    FitTextObjectRect(text, canvas.dc(), settings);
    EXPECT_EQ(text.stretchX, 5);
    EXPECT_EQ(text.stretchY, 3);
    EXPECT_GT(text.rect.right, 10);
    // Once it has a size, the stretch follows the new size.
    text.rect.right = std::int16_t(text.rect.left + (text.rect.right - text.rect.left) / 2);
    FitTextObjectRect(text, canvas.dc(), settings);
    EXPECT_EQ(text.stretchX, 10);
}

}  // namespace
