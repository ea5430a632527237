/*
 * Draws GDI primitives on small canvases and checks exactly which pixels they set. Results are
 * read as a text picture (# for black, . for white), pixel by pixel with GetPixel, or by comparing
 * two bitmaps. Pen, brush, raster op and background mode are state of the DC, so a test sets them
 * before it draws, and tests that loop over cases give each case its own Canvas. Pens and brushes
 * created here are selected out of the DC before DeleteObject, since a GDI object must not be
 * deleted while a DC holds it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "gdi_fixture.h"

TEST(Primitives, LineToLeavesOutItsEndPoint) {
    Canvas c(6, 4);
    MoveTo(c.dc(), 1, 1);
    LineTo(c.dc(), 5, 1);
    LineTo(c.dc(), 5, 3);
    // The first line sets x = 1 to 4 on row 1; (5,1) is black only because the second line starts
    // there. That one sets (5,1) and (5,2) and stops short of (5,3), so row 3 stays empty.
    EXPECT_EQ(c.picture(), rows({"......", ".#####", ".....#", "......"}));
    // The position moves to the full end point although that pixel is not drawn, which lets
    // chained LineTo calls join without setting the corner twice.
    EXPECT_EQ(GetCurrentPosition(c.dc()), MAKELONG(5, 3));
}

TEST(Primitives, DiagonalAndBackwardLines) {
    Canvas c(5, 5);
    MoveTo(c.dc(), 0, 0);
    LineTo(c.dc(), 4, 4);
    MoveTo(c.dc(), 4, 0);
    LineTo(c.dc(), 1, 0);
    // The diagonal sets (0,0) to (3,3). The backward line sets x = 4, 3 and 2 on row 0: the pixel
    // left out is the last one in drawing direction, here x = 1, not the rightmost.
    EXPECT_EQ(c.picture(), rows({"#.###", ".#...", "..#..", "...#.", "....."}));
}

TEST(Primitives, RectangleLeavesOutRightAndBottomEdges) {
    Canvas c(7, 6);
    SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
    // Without a pen the box 1,1,5,4 fills x = 1 to 3 and y = 1 to 2. With a pen its border would
    // also take x = 4 and y = 3.
    SelectObject(c.dc(), GetStockObject(NULL_PEN));
    Rectangle(c.dc(), 1, 1, 5, 4);  // without a pen one pixel smaller still
    SelectObject(c.dc(), GetStockObject(BLACK_PEN));
    SelectObject(c.dc(), GetStockObject(NULL_BRUSH));
    // This box is two rows high, so row 4 is its top border and row 5 its bottom one. It comes out
    // solid black although the brush is null.
    Rectangle(c.dc(), 0, 4, 7, 6);
    EXPECT_EQ(c.picture(),
              rows({".......", ".###...", ".###...", ".......", "#######", "#######"}));
}

TEST(Primitives, FillRectFrameRectInvertRect) {
    Canvas c(6, 5);
    HBRUSH black = HBRUSH(GetStockObject(BLACK_BRUSH));
    RECT fill{1, 1, 3, 3};
    FillRect(c.dc(), &fill, black);
    RECT frame{0, 0, 6, 5};
    FrameRect(c.dc(), &frame, black);
    RECT inv{2, 2, 5, 4};
    InvertRect(c.dc(), &inv);
    // The inverted box covers x = 2 to 4 and y = 2 to 3. At (2,2) it meets the filled square and
    // turns black back to white; its other five pixels turn from white to black.
    EXPECT_EQ(c.picture(), rows({"######", "###..#", "##.###", "#.####", "######"}));
}

TEST(Primitives, EllipseIsSymmetricAndInsideItsBox) {
    Canvas c(12, 10);
    SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
    Ellipse(c.dc(), 1, 1, 11, 9);
    std::string pic = c.picture();
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 12; ++x) {
            // A row of the picture takes 13 characters, 12 pixels and a separator. The box spans x
            // = 1 to 10 and y = 1 to 8, so the mirror of x is 11 - x and that of y is 9 - y.
            char p = pic[std::size_t(y * 13 + x)];
            EXPECT_EQ(p, pic[std::size_t(y * 13 + (11 - x))]) << x << "," << y;
            EXPECT_EQ(p, pic[std::size_t((9 - y) * 13 + x)]) << x << "," << y;
            if (x == 0 || x == 11 || y == 0 || y == 9) {
                EXPECT_EQ(p, '.');
            }
        }
    }
    // Symmetry alone would also hold for an empty picture. This middle row proves that the ellipse
    // is filled and reaches both sides of its box.
    EXPECT_EQ(pic.substr(5 * 13, 12), ".##########.");
}

TEST(Primitives, PolygonFillModes) {
    // A five-pointed star: its centre is filled only in winding mode.
    POINT star[] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
    for (int mode : {ALTERNATE, WINDING}) {
        Canvas c(21, 21);
        SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
        SelectObject(c.dc(), GetStockObject(NULL_PEN));
        SetPolyFillMode(c.dc(), mode);
        Polygon(c.dc(), star, 5);
        // The outline winds round the centre twice. ALTERNATE counts an even number of crossings
        // there and leaves it white, while WINDING fills wherever the count is not zero.
        EXPECT_EQ(GetPixel(c.dc(), 10, 10), mode == WINDING ? RGB(0, 0, 0) : RGB(255, 255, 255));
        // This point lies in the top tip, which the outline winds round once, so both modes fill
        // it.
        EXPECT_EQ(GetPixel(c.dc(), 10, 3), RGB(0, 0, 0));
    }
}

TEST(Primitives, ArcRunsCounterClockwiseFromStartToEnd) {
    Canvas c(21, 21);
    // From the ray to the right round to the ray upwards: the upper right quarter only.
    Arc(c.dc(), 0, 0, 21, 21, 20, 10, 10, 0);
    // The circle has its centre at (10,10) and a radius of about 10; (17,3) is 7 right and 7 up, a
    // distance of 9.9, so it lies on the arc.
    EXPECT_EQ(GetPixel(c.dc(), 17, 3), RGB(0, 0, 0));
    for (int x = 0; x < 21; ++x) {
        for (int y = 0; y < 21; ++y) {
            // Everything left of or below the quarter must stay white. The limits 9 and 11 leave a
            // pixel of tolerance round the centre lines, where the arc's ends lie.
            if (x < 9 || y > 11) {
                EXPECT_EQ(GetPixel(c.dc(), x, y), RGB(255, 255, 255)) << x << "," << y;
            }
        }
    }
}

TEST(Primitives, PieFillsItsSectorOnly) {
    Canvas c(21, 21);
    SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
    Pie(c.dc(), 0, 0, 21, 21, 0, 10, 20,
        10);  // the lower half: from the left ray round to the right
    EXPECT_EQ(GetPixel(c.dc(), 10, 15), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(c.dc(), 10, 5), RGB(255, 255, 255));
}

TEST(Primitives, SetPixelGivesTheColourSet) {
    Canvas mono(4, 4, 1);
    // A monochrome bitmap can hold only black or white, so SetPixel returns the colour it really
    // stored: the light grey becomes white, and the dark blue below becomes black.
    EXPECT_EQ(SetPixel(mono.dc(), 1, 1, RGB(200, 200, 200)), RGB(255, 255, 255));
    EXPECT_EQ(SetPixel(mono.dc(), 2, 1, RGB(20, 20, 90)), RGB(0, 0, 0));
    // A point outside the 4 x 4 bitmap has no colour, and GetPixel reports that with CLR_INVALID.
    EXPECT_EQ(GetPixel(mono.dc(), 9, 9), CLR_INVALID);
    Canvas rgb(4, 4);
    EXPECT_EQ(SetPixel(rgb.dc(), 1, 1, RGB(1, 2, 3)), RGB(1, 2, 3));
}

// Every binary raster op on a monochrome bitmap: bit (P << 1 | D) of op - 1 is the result.
TEST(RasterOps, AllSixteenBinaryOps) {
    // The R2 codes run from 1 to 16, so op - 1 covers each four-bit truth table once. The two
    // inner loops try the four combinations of pen and destination.
    for (int op = R2_BLACK; op <= R2_WHITE; ++op) {
        for (int pen = 0; pen < 2; ++pen) {
            for (int dest = 0; dest < 2; ++dest) {
                Canvas c(1, 1, 1);
                SetPixel(c.dc(), 0, 0, dest ? RGB(255, 255, 255) : RGB(0, 0, 0));
                HPEN p = CreatePen(PS_SOLID, 1, pen ? RGB(255, 255, 255) : RGB(0, 0, 0));
                HGDIOBJ old = SelectObject(c.dc(), p);
                SetROP2(c.dc(), op);
                MoveTo(c.dc(), 0, 0);
                // The end point is left out, so this line draws the single pixel (0,0) and applies
                // the raster op exactly once.
                LineTo(c.dc(), 1, 0);
                // R2_XORPEN is 7, so op - 1 is binary 0110: bits 1 and 2 are set, and the result
                // is white just when pen and destination differ.
                int want = ((op - 1) >> (pen << 1 | dest)) & 1;
                EXPECT_EQ(GetPixel(c.dc(), 0, 0), want ? RGB(255, 255, 255) : RGB(0, 0, 0))
                    << "op " << op << " pen " << pen << " dest " << dest;
                SelectObject(c.dc(), old);
                DeleteObject(p);
            }
        }
    }
}

TEST(RasterOps, XorOnColourWorksOnEveryBit) {
    Canvas c(1, 1);
    SetPixel(c.dc(), 0, 0, RGB(0x12, 0x34, 0x56));
    HPEN p = CreatePen(PS_SOLID, 1, RGB(0xFF, 0x0F, 0x01));
    SelectObject(c.dc(), p);
    SetROP2(c.dc(), R2_XORPEN);
    MoveTo(c.dc(), 0, 0);
    LineTo(c.dc(), 1, 0);
    // The channels come to 0xED, 0x3B and 0x57. Each has a different mask, so swapped channels or
    // an operation on whole colours would show.
    EXPECT_EQ(GetPixel(c.dc(), 0, 0), RGB(0x12 ^ 0xFF, 0x34 ^ 0x0F, 0x56 ^ 0x01));
    SelectObject(c.dc(), GetStockObject(BLACK_PEN));
    DeleteObject(p);
}

// Drawing a shape twice with R2_NOTXORPEN leaves the bitmap as it was, for every primitive
// and every kind of pen and brush.
TEST(RubberBand, DrawingTwiceRestoresTheBitmap) {
    using Draw = std::function<void(HDC)>;
    POINT pts[] = {{3, 4}, {30, 9}, {12, 28}, {25, 25}, {3, 20}};
    // PolyPolygon splits the five points into a triangle and a figure of two points; the counts
    // must add up to the points available.
    int counts[] = {3, 2};
    std::vector<std::pair<const char*, Draw>> shapes = {
        {"line",
         [](HDC dc) {
             MoveTo(dc, 2, 3);
             LineTo(dc, 29, 17);
         }},
        {"polyline", [&](HDC dc) { Polyline(dc, pts, 5); }},
        {"polygon", [&](HDC dc) { Polygon(dc, pts, 5); }},
        {"polypolygon", [&](HDC dc) { PolyPolygon(dc, pts, counts, 2); }},
        {"rectangle", [](HDC dc) { Rectangle(dc, 4, 5, 27, 22); }},
        {"roundrect", [](HDC dc) { RoundRect(dc, 4, 5, 27, 22, 9, 7); }},
        {"ellipse", [](HDC dc) { Ellipse(dc, 3, 2, 29, 26); }},
        {"arc", [](HDC dc) { Arc(dc, 3, 2, 29, 26, 30, 2, 0, 15); }},
        {"pie", [](HDC dc) { Pie(dc, 3, 2, 29, 26, 30, 2, 0, 15); }},
        {"chord", [](HDC dc) { Chord(dc, 3, 2, 29, 26, 30, 2, 0, 15); }},
    };
    struct PenCase {
        int style;
        int width;
    };
    // The widths include 0 and both odd and even values, and the styles include dashes, no pen and
    // a frame kept inside the shape. Each of the ten shapes is drawn with each of these seven
    // pens.
    PenCase pens[] = {{PS_SOLID, 1}, {PS_DASH, 1}, {PS_DOT, 0},        {PS_SOLID, 5},
                      {PS_SOLID, 4}, {PS_NULL, 1}, {PS_INSIDEFRAME, 3}};
    for (const auto& [name, draw] : shapes) {
        for (const PenCase& pc : pens) {
            Canvas c(32, 32);
            c.fill_noise();
            auto before = c.pixels();
            HPEN pen = CreatePen(pc.style, pc.width, RGB(200, 30, 90));
            HBRUSH brush = CreateHatchBrush(HS_DIAGCROSS, RGB(10, 250, 40));
            SelectObject(c.dc(), pen);
            SelectObject(c.dc(), brush);
            // In the default opaque mode this colour fills the gaps of dashed lines and hatches.
            // It passes through the raster op too, so those pixels must be restored as well.
            SetBkColor(c.dc(), RGB(77, 77, 200));
            // This op turns D into NOT (P XOR D), and applying it again gives D back. Restoring
            // therefore works only if the second call touches the same pixels with the same
            // colours as the first.
            SetROP2(c.dc(), R2_NOTXORPEN);
            draw(c.dc());
            bool outline_only = std::string(name) == "line" || std::string(name) == "polyline" ||
                                std::string(name) == "arc";
            // A drawing that does nothing would also pass the restore check, so a visible change
            // is required first. Only open outlines with a null pen may leave the bitmap as it
            // was.
            if (pc.style != PS_NULL || !outline_only) {
                EXPECT_NE(c.pixels(), before) << name << " style " << pc.style;
            }
            draw(c.dc());
            EXPECT_EQ(c.pixels(), before) << name << " style " << pc.style << " width " << pc.width;
            SelectObject(c.dc(), GetStockObject(BLACK_PEN));
            SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
            DeleteObject(pen);
            DeleteObject(brush);
        }
    }
}

TEST(RubberBand, SameCallSetsSamePixels) {
    Canvas a(40, 40);
    Canvas b(40, 40);
    for (Canvas* c : {&a, &b}) {
        HPEN pen = CreatePen(PS_SOLID, 3, RGB(0, 0, 0));
        SelectObject(c->dc(), pen);
        Ellipse(c->dc(), 2, 3, 37, 31);
        Pie(c->dc(), 5, 5, 35, 35, 1, 1, 39, 30);
        SelectObject(c->dc(), GetStockObject(BLACK_PEN));
        DeleteObject(pen);
    }
    // Shapes depend only on their arguments and the DC state, not on earlier calls elsewhere;
    // drawing twice to erase relies on that.
    EXPECT_EQ(a.pixels(), b.pixels());
}

TEST(Pens, StyledGapsFollowTheBackgroundMode) {
    for (int mode : {OPAQUE, TRANSPARENT}) {
        Canvas c(30, 1);
        HPEN pen = CreatePen(PS_DASH, 1, RGB(0, 0, 0));
        SelectObject(c.dc(), pen);
        SetBkMode(c.dc(), mode);
        SetBkColor(c.dc(), RGB(255, 0, 0));
        MoveTo(c.dc(), 0, 0);
        LineTo(c.dc(), 30, 0);
        EXPECT_EQ(GetPixel(c.dc(), 0, 0), RGB(0, 0, 0));
        EXPECT_EQ(GetPixel(c.dc(), 17, 0), RGB(0, 0, 0));
        // The dash covers x = 0 to 17 and the gap 18 to 23, and the next dash starts at 24. Pixel
        // 20 is in the gap: it takes the background colour in opaque mode and keeps the canvas
        // white in transparent mode.
        EXPECT_EQ(GetPixel(c.dc(), 20, 0), mode == OPAQUE ? RGB(255, 0, 0) : RGB(255, 255, 255));
        EXPECT_EQ(GetPixel(c.dc(), 24, 0), RGB(0, 0, 0));
        SelectObject(c.dc(), GetStockObject(BLACK_PEN));
        DeleteObject(pen);
    }
}

TEST(Pens, WidePenCoversItsWidth) {
    Canvas c(20, 12);
    HPEN pen = CreatePen(PS_SOLID, 4, RGB(0, 0, 0));
    SelectObject(c.dc(), pen);
    MoveTo(c.dc(), 5, 6);
    LineTo(c.dc(), 15, 6);
    int covered = 0;
    for (int y = 0; y < 12; ++y) {
        // Counts the black pixels of column 10, midway between the end points, where the round
        // ends do not reach. The sum checks the thickness without fixing how four rows lie around
        // y = 6.
        covered += GetPixel(c.dc(), 10, y) == RGB(0, 0, 0);
    }
    EXPECT_EQ(covered, 4);
    // Round ends reach past the end points.
    EXPECT_EQ(GetPixel(c.dc(), 16, 6), RGB(0, 0, 0));
    SelectObject(c.dc(), GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}

// Styled pens dash the outlines of curved shapes as well, along the outline.
TEST(Pens, StyledOutlinesOfShapesAreDashed) {
    Canvas solid(60, 60);
    Canvas dashed(60, 60);
    HPEN line = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HPEN dash = CreatePen(PS_DASH, 1, RGB(0, 0, 0));
    SelectObject(solid.dc(), line);
    SelectObject(dashed.dc(), dash);
    for (Canvas* c : {&solid, &dashed}) {
        SelectObject(c->dc(), GetStockObject(NULL_BRUSH));
        // With no fill and transparent gaps, black pixels can come only from the outline, and gaps
        // stay white.
        SetBkMode(c->dc(), TRANSPARENT);
        Ellipse(c->dc(), 2, 2, 58, 50);
    }
    // The solid outline is the reference: each of its pixels counts as dash or gap in the other
    // bitmap, and outside it the dashed one must be white.
    int on = 0, off = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) {
            if (GetPixel(solid.dc(), x, y) == RGB(0, 0, 0)) {
                (GetPixel(dashed.dc(), x, y) == RGB(0, 0, 0) ? on : off) += 1;
            } else {
                EXPECT_EQ(GetPixel(dashed.dc(), x, y), RGB(255, 255, 255));
            }
        }
    }
    // Dashes of 18 pixels and gaps of 6.
    EXPECT_GT(on, 2 * off);
    // The pattern gives three dash pixels to one gap pixel. Asking for more than two to one leaves
    // room for an outline that ends partway through a pattern.
    EXPECT_GT(off, 0);
    for (Canvas* c : {&solid, &dashed}) {
        SelectObject(c->dc(), GetStockObject(BLACK_PEN));
    }
    DeleteObject(line);
    DeleteObject(dash);
}

// A shape cut by the clip, or by the edge of the bitmap, has the pixels it has uncut where it
// is seen: its frame is drawn only where the shape ends, never along the cut.
TEST(Primitives, CutShapesKeepTheirPixelsInsideTheCut) {
    using Draw = std::function<void(HDC)>;
    // Coordinates are relative to the 32 x 32 square, and each shape reaches past it on at least
    // one side. Moved by 20, the farthest values, -12 and 44, become 8 and 64, so the uncut shape
    // fits the 72 x 72 bitmap.
    const std::pair<const char*, Draw> shapes[] = {
        {"Rectangle", [](HDC dc) { Rectangle(dc, -10, 5, 30, 40); }},
        {"Ellipse", [](HDC dc) { Ellipse(dc, 4, -12, 44, 20); }},
        {"RoundRect", [](HDC dc) { RoundRect(dc, -6, -6, 26, 30, 12, 9); }},
        {"Pie", [](HDC dc) { Pie(dc, -8, 2, 30, 36, 30, 2, -8, 36); }},
        {"Chord", [](HDC dc) { Chord(dc, 6, -9, 40, 30, 40, 0, 6, 30); }},
        {"Arc", [](HDC dc) { Arc(dc, -9, -9, 30, 30, 30, 10, 10, 30); }},
        {"FrameRect",
         [](HDC dc) {
             RECT r{-5, 3, 25, 28};
             FrameRect(dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
         }},
    };
    const int widths[] = {1, 3};
    for (const auto& [name, draw] : shapes) {
        for (int width : widths) {
            for (bool byClip : {false, true}) {
                // The whole shape on a larger bitmap, then the same cut to the 32 x 32 square at
                // (20, 20): by a clip region, or by a bitmap of that size with the drawing moved.
                Canvas whole(72, 72), cut(byClip ? 72 : 32, byClip ? 72 : 32);
                for (Canvas* c : {&whole, &cut}) {
                    HPEN pen = CreatePen(PS_SOLID, width, RGB(0, 0, 0));
                    SelectObject(c->dc(), pen);
                    SelectObject(c->dc(), GetStockObject(GRAY_BRUSH));
                    SetViewportOrg(c->dc(), 20, 20);
                    if (c == &cut && byClip) {
                        // Clip regions are in device units and do not move with the viewport,
                        // hence 20 to 52. SelectClipRgn takes a copy, so the region can be deleted
                        // at once.
                        HRGN clip = CreateRectRgn(20, 20, 52, 52);
                        SelectClipRgn(c->dc(), clip);
                        DeleteObject(clip);
                    }
                    if (c == &cut && !byClip) {
                        SetViewportOrg(c->dc(), 0, 0);
                    }
                    draw(c->dc());
                    SelectClipRgn(c->dc(), HRGN());
                    // GetPixel takes logical coordinates, so the origin goes back to zero and the
                    // comparison below can use bitmap positions.
                    SetViewportOrg(c->dc(), 0, 0);
                    SelectObject(c->dc(), GetStockObject(BLACK_PEN));
                    DeleteObject(pen);
                }
                const int at = byClip ? 20 : 0;
                for (int y = 0; y < 32; ++y) {
                    for (int x = 0; x < 32; ++x) {
                        // Square pixel (0,0) is (20,20) on the whole bitmap, and (20,20) or (0,0)
                        // on the cut one. The assertion stops at the first difference instead of
                        // reporting up to 1024 of them.
                        ASSERT_EQ(GetPixel(cut.dc(), at + x, at + y),
                                  GetPixel(whole.dc(), 20 + x, 20 + y))
                            << name << " width " << width << (byClip ? " clipped" : " at the edge")
                            << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}
