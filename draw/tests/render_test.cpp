#include <gtest/gtest.h>

#include "draw/fill.h"
#include "draw/fonts.h"
#include "draw/geometry.h"
#include "draw/render.h"
#include "draw/tests/png.h"
#include "draw/tests/shapes.h"

#include <cstdlib>
#include <functional>

namespace {

constexpr RECT kBox{12, 12, 52, 44};  // 40 x 32, origin at its top-left
constexpr COLORREF kRed = RGB(200, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 200);

// Builds the object of one kind in kBox; members and points come from `shapes`.
DrawingObject& MakeKind(Shapes& shapes, BYTE kind, int pen, HDC dc) {
    DrawingObject& o = shapes.Make(kind, kBox, pen, kBlue);
    const std::int16_t w = 40, h = 32;
    switch (kind) {
        case KIND_ARC:
        case KIND_PIE:
        case KIND_CHORD:
        case KIND_ARC_REVERSED:
            o.area.arc.ellipse = {0, 0, w, h};
            o.area.arc.start = {w, 4};
            o.area.arc.end = {4, 0};
            break;
        case KIND_POLYGON:
        case KIND_POLYLINE:
        case KIND_CLOSED_CURVE:
        case KIND_CURVE:
            // A spline overshoots its points, so the curve's points keep a margin.
            if (kind == KIND_CLOSED_CURVE || kind == KIND_CURVE) {
                shapes.SetPoints(o, {{4, 4}, {36, 8}, {20, 28}, {6, 24}});
            } else {
                shapes.SetPoints(o, {{0, 0}, {w, 8}, {20, h}, {0, 24}});
            }
            break;
        case KIND_BEZIER:
        case KIND_CLOSED_BEZIER:
            shapes.SetPoints(o, {{0, 0}, {10, h}, {30, h}, {w, 0}, {w, 20}, {20, 16}, {0, h}});
            break;
        case KIND_CLOSED_PARABOLA:
        case KIND_PARABOLA:
            o.area.parabola.start = {2, h};
            o.area.parabola.apex = {20, 2};
            o.area.parabola.end = {38, h};
            break;
        case KIND_ELLIPSE:
        case KIND_RECTANGLE:
        case KIND_ROUND_RECTANGLE:
            o.area.box.width = w;
            o.area.box.height = h;
            o.area.box.cornerWidth = 10;
            o.area.box.cornerHeight = 8;
            break;
        case KIND_LINE:
            o.area.line.first = {0, h};
            o.area.line.second = {w, 0};
            break;
        case KIND_TEXT:
        case KIND_TEXT_BLOCK:
            shapes.SetText(o, "Ab\rCd", 12);
            o.area.text.fontIndex = 0;
            (void)shapes.Fonts(dc);
            break;
        case KIND_BITMAP:
            o.area.bitmap.dib = shapes.Dib();
            break;
        case KIND_CLOSED_PATH:
        case KIND_OPEN_PATH: {
            DrawingObject& line = shapes.Make(KIND_LINE, {0, 0, w, h}, pen, kBlue);
            line.area.line.first = {0, 0};
            line.area.line.second = {w, h};
            DrawingObject& curve = shapes.Make(KIND_CURVE, {0, 0, w, h}, pen, kBlue);
            shapes.SetPoints(curve, {{36, 28}, {30, 6}, {4, 4}});
            shapes.AddMember(o.area.path.members, o, line);
            shapes.AddMember(o.area.path.members, o, curve);
            break;
        }
        default:
            break;
    }
    return o;
}

DrawSettings Settings(Shapes& shapes, HDC dc, BYTE preferences = PREF_DRAW_PATTERNS) {
    return {preferences, &shapes.Fonts(dc)};
}

struct Painted {
    std::vector<COLORREF> before, after;
};

Painted Paint(Canvas& c, DrawingObject& o, const DrawSettings& settings) {
    Painted p;
    p.before = c.pixels();
    DrawObjectAt(o, c.dc(), settings);
    p.after = c.pixels();
    return p;
}

const BYTE kAllKinds[] = {KIND_ARC,
                          KIND_POLYGON,
                          KIND_ELLIPSE,
                          KIND_TEXT_BLOCK,
                          KIND_TEXT,
                          KIND_LINE,
                          KIND_POLYLINE,
                          KIND_PIE,
                          KIND_RECTANGLE,
                          KIND_ROUND_RECTANGLE,
                          KIND_CHORD,
                          KIND_ARC_REVERSED,
                          KIND_CLOSED_PARABOLA,
                          KIND_CLOSED_CURVE,
                          KIND_PARABOLA,
                          KIND_CURVE,
                          KIND_BITMAP,
                          KIND_BEZIER,
                          KIND_CLOSED_BEZIER,
                          KIND_CLOSED_PATH,
                          KIND_OPEN_PATH};

}  // namespace

// Every kind, pen width and fill style keeps what it paints inside its bounds (the rectangle
// widened by half the pen), and paints something.
TEST(Render, EveryKindStaysInsideItsBounds) {
    const int pens[] = {0, 1, 3, 6};
    const BYTE fills[] = {0, 70, 150, 197, 170, 250};
    for (BYTE kind : kAllKinds) {
        for (int pen : pens) {
            for (BYTE fill : fills) {
                for (BYTE flags : {BYTE(0), OBJECT_OPAQUE}) {
                    Canvas c(64, 56);
                    c.fill_noise();
                    Shapes shapes;
                    DrawingObject& o = MakeKind(shapes, kind, pen, c.dc());
                    if (kind != KIND_TEXT && kind != KIND_TEXT_BLOCK && kind != KIND_BITMAP &&
                        kind != KIND_LINE) {
                        shapes.SetFill(o, fill, kRed);
                    }
                    o.flags = flags;
                    Painted p = Paint(c, o, Settings(shapes, c.dc()));
                    RECT bounds;
                    GetObjectRect(o, bounds);
                    const std::string where =
                        " kind " + std::to_string(kind) + " pen " + std::to_string(pen) + " fill " +
                        std::to_string(fill) + " flags " + std::to_string(flags);
                    EXPECT_EQ(PixelOutside(p.before, p.after, c.width(), bounds), "") << where;
                    EXPECT_GT(ChangedPixels(p.before, p.after), 0) << where;
                }
            }
        }
    }
}

// Groups, link and formula symbols and record symbols paint their members placed by the
// group's origin, and nothing outside the members' bounds.
TEST(Render, ContainersPaintTheirMembersAtTheirOrigin) {
    for (BYTE kind : {KIND_GROUP, KIND_LINK_SYMBOL, KIND_FORMULA_SYMBOL, KIND_RECORD_SYMBOL}) {
        Canvas c(64, 56);
        Shapes shapes;
        DrawingObject& group = shapes.Make(kind, kBox);
        DrawingObject& rect = shapes.Make(KIND_RECTANGLE, {0, 0, 20, 10}, 1);
        DrawingObject& line = shapes.Make(KIND_LINE, {20, 10, 40, 32}, 1);
        line.area.line.first = {0, 0};
        line.area.line.second = {20, 22};
        shapes.AddMember(*group.Members(), group, rect);
        shapes.AddMember(*group.Members(), group, line);
        Painted p = Paint(c, group, Settings(shapes, c.dc()));
        EXPECT_EQ(PixelOutside(p.before, p.after, c.width(), kBox), "") << int(kind);
        EXPECT_EQ(GetPixel(c.dc(), 12, 12), RGB(0, 0, 0)) << int(kind);
        EXPECT_EQ(GetPixel(c.dc(), 31, 21), RGB(0, 0, 0)) << int(kind);
        EXPECT_EQ(GetPixel(c.dc(), 42, 33), RGB(0, 0, 0)) << int(kind);
        // Drawing put every field back.
        EXPECT_EQ(rect.originX, 0);
        EXPECT_EQ(rect.rect, (RECT{0, 0, 20, 10}));
        EXPECT_EQ(group.originX, kBox.left);
    }
}

// A group stretched to half its natural width squeezes its members towards its left edge.
TEST(Render, StretchedGroupScalesItsMembers) {
    Canvas c(64, 56);
    Shapes shapes;
    DrawingObject& group = shapes.Make(KIND_GROUP, {10, 10, 30, 30});
    group.stretchX = 20;  // natural width 40
    DrawingObject& rect = shapes.Make(KIND_RECTANGLE, {0, 0, 40, 20}, 1);
    shapes.AddMember(group.area.group.members, group, rect);
    Painted p = Paint(c, group, Settings(shapes, c.dc()));
    EXPECT_EQ(PixelOutside(p.before, p.after, c.width(), {10, 10, 30, 30}), "");
    EXPECT_EQ(GetPixel(c.dc(), 10, 10), RGB(0, 0, 0));
    // Scaled by (20 - pen) / (40 - pen) from the left edge, so a wide pen keeps its width.
    EXPECT_EQ(GetPixel(c.dc(), 28, 29), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(c.dc(), 29, 20), RGB(255, 255, 255));
    EXPECT_EQ(rect.stretchX, 0);
}

// A group turned by 90 degrees shows its members turned with it.
TEST(Render, RotatedGroupTurnsItsMembers) {
    Canvas c(64, 56);
    Shapes shapes;
    // Natural (10,10)-(50,30), turned by 90 about its centre (30, 20).
    DrawingObject& group = shapes.Make(KIND_GROUP, {20, 0, 40, 40});
    group.angle = 90;
    group.centerX = 20;
    group.centerY = 10;
    DrawingObject& rect = shapes.Make(KIND_RECTANGLE, {0, 0, 40, 20}, 1);
    shapes.AddMember(group.area.group.members, group, rect);
    Canvas want(64, 56);
    Rectangle(want.dc(), 20, 0, 40, 40);
    Paint(c, group, Settings(shapes, c.dc()));
    EXPECT_EQ(c.picture(), want.picture());
}

// A record symbol mirrored on one axis draws its arcs the other way round, so the arc
// appears mirrored rather than as its complement.
TEST(Render, FlippedRecordSymbolMirrorsItsArcs) {
    for (BYTE flip : {BYTE(0), BYTE(2)}) {
        Canvas c(64, 56);
        Shapes shapes;
        DrawingObject& symbol = shapes.Make(KIND_RECORD_SYMBOL, {12, 12, 52, 52});
        symbol.area.record.flip = flip;
        // The top-right quarter: counter-clockwise from the right to the top.
        DrawingObject& arc = shapes.Make(KIND_ARC, {0, 0, 40, 40}, 1);
        arc.area.arc.ellipse = {0, 0, 40, 40};
        arc.area.arc.start = {40, 20};
        arc.area.arc.end = {20, 0};
        shapes.AddMember(symbol.area.record.members, symbol, arc);
        Paint(c, symbol, Settings(shapes, c.dc()));
        int left = 0, right = 0, bottom = 0;
        for (int y = 0; y < 56; ++y) {
            for (int x = 0; x < 64; ++x) {
                if (GetPixel(c.dc(), x, y) == RGB(255, 255, 255)) {
                    continue;
                }
                if (y > 36) {
                    ++bottom;
                } else if (y < 30 && x < 30) {
                    ++left;
                } else if (y < 30 && x > 34) {
                    ++right;
                }
            }
        }
        EXPECT_EQ(bottom, 0) << int(flip);
        EXPECT_GT(flip ? left : right, 10) << int(flip);
        EXPECT_EQ(flip ? right : left, 0) << int(flip);
        EXPECT_EQ(GetMapMode(c.dc()), MM_TEXT);
        EXPECT_EQ(GetWindowOrg(c.dc()), 0u);
    }
}

// Opaque painting fills with the pattern's two colours; painting that is not opaque leaves
// what lies under the pattern's 1 bits and masks the rest with the fill colour.
TEST(Render, OpaqueAndNotOpaquePatternFills) {
    for (BYTE flags : {OBJECT_OPAQUE, BYTE(0)}) {
        Canvas c(40, 40);
        c.fill_noise();
        const std::vector<COLORREF> noise = c.pixels();
        Shapes shapes;
        DrawingObject& o = shapes.Make(KIND_RECTANGLE, {0, 0, 40, 40}, 0);
        o.flags = BYTE(flags | PS_NULL);
        o.backgroundColor = RGB(255, 255, 0);
        shapes.SetFill(o, 150, RGB(0, 128, 255));  // pattern 22
        Paint(c, o, Settings(shapes, c.dc()));
        const auto& rows = FillPatternRows(22);
        for (int y = 1; y < 39; ++y) {
            for (int x = 1; x < 39; ++x) {
                const bool one = (rows[std::size_t(y & 7)] << (x & 7)) & 0x80;
                const COLORREF under = noise[std::size_t(y * 40 + x)];
                COLORREF want = one ? RGB(255, 255, 0) : RGB(0, 128, 255);
                if (!flags) {
                    want = one ? under : (under & RGB(0, 128, 255));
                }
                ASSERT_EQ(GetPixel(c.dc(), x, y), want) << x << "," << y << " flags " << int(flags);
            }
        }
    }
}

// With Draw Patterns off shapes are filled white (opaque) or not at all.
TEST(Render, DrawPatternsOffFillsWhiteOrNothing) {
    for (BYTE flags : {OBJECT_OPAQUE, BYTE(0)}) {
        Canvas c(20, 20);
        c.fill_noise();
        const COLORREF under = GetPixel(c.dc(), 10, 10);
        Shapes shapes;
        DrawingObject& o = shapes.Make(KIND_ELLIPSE, {0, 0, 20, 20});
        o.flags = flags;
        shapes.SetFill(o, 70, kRed);
        Paint(c, o, Settings(shapes, c.dc(), 0));
        EXPECT_EQ(GetPixel(c.dc(), 10, 10), flags ? RGB(255, 255, 255) : under);
    }
}

// Each fill style paints the brush its range names: solid, the numbered pattern, the hatch of
// its low six bits, or nothing; a hatch beyond the six Windows has is no brush at all.
TEST(Render, FillStylesChooseTheirBrushes) {
    auto fillOf = [](BYTE style) {
        Canvas c(16, 16);
        Shapes shapes;
        DrawingObject& o = shapes.Make(KIND_RECTANGLE, {-1, -1, 17, 17}, 0);
        o.flags = OBJECT_OPAQUE | PS_NULL;
        shapes.SetFill(o, style, RGB(0, 0, 0));
        Paint(c, o, Settings(shapes, c.dc()));
        return c.picture();
    };
    auto brushPicture = [](HBRUSH brush) {
        Canvas c(16, 16);
        RECT all{0, 0, 16, 16};
        if (brush) {
            FillRect(c.dc(), &all, brush);
            DeleteFillBrush(brush);
        }
        return c.picture();
    };
    EXPECT_EQ(fillOf(70), fillOf(127));
    EXPECT_EQ(fillOf(100), brushPicture(CreateSolidBrush(RGB(0, 0, 0))));
    EXPECT_EQ(fillOf(197), brushPicture(CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 0))));
    EXPECT_EQ(fillOf(192), brushPicture(CreateHatchBrush(HS_HORIZONTAL, RGB(0, 0, 0))));
    const std::string blank = brushPicture(HBRUSH());
    for (BYTE none : {BYTE(0), BYTE(63), BYTE(160), BYTE(191), BYTE(198), BYTE(255)}) {
        EXPECT_EQ(fillOf(none), blank) << int(none);
    }
    EXPECT_FALSE(CreateFillBrush(HDC(), 250, 0, 0));
    // Each of the 32 patterns shows its rows, 1 bits in the background colour, aligned to
    // the device origin.
    for (int n = 0; n < FILL_PATTERN_COUNT; ++n) {
        std::string want;
        const auto& rows = FillPatternRows(n);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                want += ((rows[std::size_t(y & 7)] << (x & 7)) & 0x80) ? '.' : '#';
            }
            want += '\n';
        }
        EXPECT_EQ(fillOf(BYTE(128 + n)), want) << n;
    }
}

// A context that met a fill style without a brush keeps none, selects the null brush and
// deletes nothing it did not make.
TEST(Render, ContextReleasesWhatItMade) {
    Canvas c(16, 16);
    DrawContext context;
    InitDrawContext(context, c.dc(), {});
    EXPECT_FALSE(SelectContextBrush(context, HBRUSH(), 250, 0, 0));
    EXPECT_FALSE(context.brush);
    HBRUSH pattern = SelectContextBrush(context, HBRUSH(), 140, 0, 0);
    LOGBRUSH log;
    ASSERT_TRUE(GetObject(pattern, sizeof log, &log));
    const HBITMAP bits(log.lbHatch);
    SelectContextPen(context, HPEN(), PS_DASH, 1, 0);
    // A pen style beyond Windows' seven draws no outline rather than keeping the last pen.
    EXPECT_EQ(SelectContextPen(context, HPEN(), 7, 1, 0), HPEN(GetStockObject(NULL_PEN)));
    ResetDrawTools(context);
    EXPECT_EQ(GetObject(pattern, sizeof log, &log), 0);
    BITMAP bm;
    EXPECT_EQ(GetObject(bits, sizeof bm, &bm), 0);
    EXPECT_EQ(SelectObject(c.dc(), GetStockObject(WHITE_BRUSH)), GetStockObject(WHITE_BRUSH));
}

// Text smaller than 5 device pixels is a bar in the text colour, whatever pen and mix mode
// the object before it left behind.
TEST(Render, TinyTextIsABarInTheTextColour) {
    Canvas c(32, 16);
    Shapes shapes;
    DrawContext context;
    InitDrawContext(context, c.dc(), Settings(shapes, c.dc()));
    DrawingObject& shape = shapes.Make(KIND_RECTANGLE, {0, 0, 2, 2}, 1, RGB(0, 255, 0));
    shapes.SetFill(shape, 70, RGB(0, 255, 0));  // leaves R2_MASKPEN and a green pen behind
    DrawObject(context, shape);
    DrawingObject& text = shapes.Make(KIND_TEXT, {4, 4, 24, 7}, 1, kRed);  // 3 pixels high
    shapes.SetText(text, "Hello", 3);
    DrawObject(context, text);
    ResetDrawTools(context);
    for (int y = 0; y < 16; ++y) {
        for (int x = 3; x < 32; ++x) {
            const bool inBar = x >= 4 && x < 24 && y >= 4 && y < 7;
            EXPECT_EQ(GetPixel(c.dc(), x, y), inBar ? kRed : RGB(255, 255, 255)) << x << "," << y;
        }
    }
}

// Text draws glyphs in its colour inside its rectangle; Text Hide leaves it out; a text block
// that is opaque is filled and framed.
TEST(Render, TextObjects) {
    Canvas c(64, 40);
    Shapes shapes;
    DrawingObject& text = shapes.Make(KIND_TEXT, {2, 2, 60, 36}, 1, kRed);
    shapes.SetText(text, "Ab\rCd", 14);
    Painted hidden = Paint(c, text, Settings(shapes, c.dc(), PREF_TEXT_HIDE));
    EXPECT_EQ(ChangedPixels(hidden.before, hidden.after), 0);
    Painted shown = Paint(c, text, Settings(shapes, c.dc()));
    EXPECT_GT(ChangedPixels(shown.before, shown.after), 20);
    for (std::size_t i = 0; i < shown.after.size(); ++i) {
        EXPECT_TRUE(shown.after[i] == shown.before[i] || shown.after[i] == kRed);
    }
    // Two lines: glyph pixels in the top half and in the bottom half.
    int top = 0, bottom = 0;
    for (int y = 2; y < 36; ++y) {
        for (int x = 2; x < 60; ++x) {
            (y < 17 ? top : bottom) += GetPixel(c.dc(), x, y) == kRed;
        }
    }
    EXPECT_GT(top, 10);
    EXPECT_GT(bottom, 10);

    Canvas d(64, 40);
    DrawingObject& block = shapes.Make(KIND_TEXT_BLOCK, {2, 2, 60, 36}, 1, kRed);
    block.flags = OBJECT_OPAQUE;
    block.backgroundColor = RGB(255, 255, 0);
    shapes.SetText(block, "Ab", 14);
    Paint(d, block, Settings(shapes, d.dc()));
    EXPECT_EQ(GetPixel(d.dc(), 2, 2), kRed);
    EXPECT_EQ(GetPixel(d.dc(), 59, 35), kRed);
    EXPECT_EQ(GetPixel(d.dc(), 50, 30), RGB(255, 255, 0));
    EXPECT_EQ(GetPixel(d.dc(), 60, 36), RGB(255, 255, 255));
}

TEST(Render, TextLinesStepByTheAngle) {
    EXPECT_EQ(CountTextLines("A"), 1);
    EXPECT_EQ(CountTextLines("A\rB\r"), 3);
    EXPECT_EQ(CountTextLines("A\rB\nC"), 2);  // a line feed, when there is one, ends a line
    // "A" LF "B" at angle 90: "B" one step to the left of "A".
    Canvas c(80, 80);
    HFONT font = CreateFont(-12, 0, 2700, 2700, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    SelectObject(c.dc(), font);
    SetBkMode(c.dc(), TRANSPARENT);
    DrawTextLines(c.dc(), "A\nB", {60, 10}, 90, 20);
    Canvas a(80, 80), b(80, 80);
    for (Canvas* k : {&a, &b}) {
        SelectObject(k->dc(), font);
        SetBkMode(k->dc(), TRANSPARENT);
    }
    TextOut(a.dc(), 60, 10, "A", 1);
    TextOut(a.dc(), 40, 10, "B", 1);
    EXPECT_EQ(c.picture(), a.picture());
    for (Canvas* k : {&c, &a, &b}) {
        SelectObject(k->dc(), GetStockObject(SYSTEM_FONT));
    }
    DeleteObject(font);
}

// A bitmap is drawn stretched over its rectangle; not opaque it is ANDed with what is below;
// a metafile picture leaves it out.
TEST(Render, BitmapObjects) {
    Canvas c(20, 20);
    Shapes shapes;
    DrawingObject& bitmap = shapes.Make(KIND_BITMAP, {0, 0, 20, 20});
    bitmap.area.bitmap.dib = shapes.Dib();
    bitmap.flags = OBJECT_OPAQUE;
    Paint(c, bitmap, {});
    EXPECT_EQ(GetPixel(c.dc(), 2, 2), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(c.dc(), 17, 2), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(c.dc(), 2, 17), RGB(0, 0, 255));
    bitmap.flags = 0;
    bitmap.rect = {10, 0, 30, 20};
    Paint(c, bitmap, {});
    EXPECT_EQ(GetPixel(c.dc(), 12, 2), RGB(0, 0, 0));  // red AND green

    HDC meta = CreateMetaFile(nullptr);
    DrawContext context;
    InitDrawContext(context, c.dc(), {});
    context.alternateDC = meta;
    Canvas d(20, 20);
    DrawObject(context, bitmap);
    ResetDrawTools(context);
    HMETAFILE picture = CloseMetaFile(meta);
    PlayMetaFile(d.dc(), picture);
    DeleteMetaFile(picture);
    EXPECT_EQ(d.picture(), Canvas(20, 20).picture());
}

// A DIB block shorter than its header says is not drawn.
TEST(Render, TruncatedBitmapIsNotDrawn) {
    Canvas c(20, 20);
    Shapes shapes;
    DrawingObject& bitmap = shapes.Make(KIND_BITMAP, {0, 0, 20, 20});
    HGLOBAL full = shapes.Dib();
    HGLOBAL shortBlock = shapes.Block(40 + 8);
    std::memcpy(GlobalLock(shortBlock), GlobalLock(full), 40 + 8);
    GlobalUnlock(shortBlock);
    GlobalUnlock(full);
    bitmap.area.bitmap.dib = shortBlock;
    bitmap.flags = OBJECT_OPAQUE;
    Painted p = Paint(c, bitmap, {});
    EXPECT_EQ(ChangedPixels(p.before, p.after), 0);
}

// Shapes whose box has no size, curves of one point and point counts beyond their block draw
// without dividing by zero or reading past their points.
TEST(Render, DegenerateShapesAreSafe) {
    Canvas c(32, 32);
    Shapes shapes;
    DrawingObject& flat = shapes.Make(KIND_POLYLINE, {10, 10, 10, 10});
    flat.stretchY = 4;
    shapes.SetPoints(flat, {{0, 0}, {0, 4}});
    DrawObjectAt(flat, c.dc(), {});
    DrawingObject& squeezed = shapes.Make(KIND_POLYGON, {10, 10, 20, 20});
    squeezed.stretchX = -10;  // natural width 0
    squeezed.stretchY = -10;
    shapes.SetPoints(squeezed, {{0, 0}, {10, 0}, {10, 10}});
    DrawObjectAt(squeezed, c.dc(), {});
    for (BYTE kind :
         {KIND_CURVE, KIND_CLOSED_CURVE, KIND_BEZIER, KIND_CLOSED_BEZIER, KIND_POLYLINE}) {
        DrawingObject& one = shapes.Make(kind, {5, 5, 6, 6});
        shapes.SetPoints(one, {{0, 0}});
        DrawObjectAt(one, c.dc(), {});
        DrawingObject& none = shapes.Make(kind, {5, 5, 6, 6});
        DrawObjectAt(none, c.dc(), {});
        DrawingObject& overstated = shapes.Make(kind, {5, 5, 25, 25});
        shapes.SetPoints(overstated, {{0, 0}, {20, 20}});
        overstated.area.points.pointCount = 1000;
        DrawObjectAt(overstated, c.dc(), {});
    }
    DrawingObject& text = shapes.Make(KIND_TEXT, {5, 5, 5, 5});
    shapes.SetText(text, "x", 0);
    DrawObjectAt(text, c.dc(), Settings(shapes, c.dc()));
    text.rect = {0, 0, 10, 10};
    text.stretchX = -10;  // natural width 0
    LOGFONT font;
    MakeTextObjectLogFont(font, &shapes.Fonts(c.dc()), text);
    text.stretchX = 0;
    text.area.text.length = 500;  // more than its block holds
    text.rect = {0, 0, 30, 30};
    DrawObjectAt(text, c.dc(), Settings(shapes, c.dc()));
    // Kinds that are never made draw nothing.
    for (BYTE kind : {BYTE(7), BYTE(12), BYTE(21), BYTE(23), BYTE(200)}) {
        Canvas d(8, 8);
        DrawingObject& o = shapes.Make(kind, {0, 0, 8, 8});
        Painted p = Paint(d, o, {});
        EXPECT_EQ(ChangedPixels(p.before, p.after), 0);
    }
}

// Every kind side by side, each in a cell of its own, with fills, a wide pen, a turned text and
// containers; with KORVA_RENDER_PNG naming a file the picture is written there to look at.
TEST(Render, EveryKindOnOnePicture) {
    constexpr int kCellW = 64, kCellH = 56, kColumns = 6;
    std::vector<std::function<DrawingObject&(Shapes&, HDC, int)>> cells;
    const BYTE fills[] = {70, 128, 150, 197, 131, 193, 0};
    int n = 0;
    for (BYTE kind : kAllKinds) {
        const BYTE fill = fills[n++ % std::size(fills)];
        cells.push_back([kind, fill](Shapes& shapes, HDC dc, int) -> DrawingObject& {
            DrawingObject& o = MakeKind(shapes, kind, kind == KIND_RECTANGLE ? 4 : 1, dc);
            if (kind != KIND_TEXT && kind != KIND_TEXT_BLOCK && kind != KIND_BITMAP &&
                kind != KIND_LINE) {
                shapes.SetFill(o, fill, RGB(0, 150, 0));
            }
            o.flags = OBJECT_OPAQUE;
            return o;
        });
    }
    // A group and a record symbol flipped left to right, each of a rectangle and an arc.
    for (BYTE kind : {KIND_GROUP, KIND_RECORD_SYMBOL}) {
        cells.push_back([kind](Shapes& shapes, HDC, int) -> DrawingObject& {
            DrawingObject& group = shapes.Make(kind, kBox);
            if (kind == KIND_RECORD_SYMBOL) {
                group.area.record.flip = 2;
            }
            DrawingObject& rect = shapes.Make(KIND_RECTANGLE, {0, 16, 16, 32}, 1, kRed);
            shapes.SetFill(rect, 136, kRed);
            rect.flags = OBJECT_OPAQUE;
            DrawingObject& arc = shapes.Make(KIND_ARC, {0, 0, 40, 32}, 2, kBlue);
            arc.area.arc.ellipse = {0, 0, 40, 32};
            arc.area.arc.start = {40, 16};
            arc.area.arc.end = {20, 0};
            shapes.AddMember(*group.Members(), group, rect);
            shapes.AddMember(*group.Members(), group, arc);
            return group;
        });
    }
    // A text turned by 90 degrees and one too small to read.
    cells.push_back([](Shapes& shapes, HDC dc, int) -> DrawingObject& {
        DrawingObject& text = shapes.Make(KIND_TEXT, {20, 4, 44, 52}, 1, kRed);
        shapes.SetText(text, "Up\rOn", 12);
        text.angle = 90;
        (void)shapes.Fonts(dc);
        return text;
    });
    cells.push_back([](Shapes& shapes, HDC, int) -> DrawingObject& {
        DrawingObject& text = shapes.Make(KIND_TEXT, {8, 24, 56, 27}, 1, kBlue);
        shapes.SetText(text, "tiny", 3);
        return text;
    });
    const int rowsOf = int(cells.size() + kColumns - 1) / kColumns;
    Canvas picture(kColumns * kCellW, rowsOf * kCellH);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        Canvas cell(kCellW, kCellH);
        Shapes shapes;
        DrawingObject& o = cells[i](shapes, cell.dc(), int(i));
        Painted p = Paint(cell, o, Settings(shapes, cell.dc()));
        EXPECT_GT(ChangedPixels(p.before, p.after), 0) << i;
        EXPECT_EQ(PixelOutside(p.before, p.after, kCellW, {1, 1, kCellW - 2, kCellH - 2}), "") << i;
        BitBlt(picture.dc(), int(i % kColumns) * kCellW, int(i / kColumns) * kCellH, kCellW, kCellH,
               cell.dc(), 0, 0, SRCCOPY);
    }
    if (const char* path = std::getenv("KORVA_RENDER_PNG")) {
        EXPECT_TRUE(WritePng(path, picture.width(), picture.height(), picture.pixels()));
    }
}

// Painting into a metafile being recorded (the alternate DC) and playing it back gives the
// pixels that painting directly gives.
TEST(Render, MetafileOutputPlaysBackAsPainted) {
    for (BYTE kind : kAllKinds) {
        if (kind == KIND_BITMAP || kind == KIND_TEXT || kind == KIND_TEXT_BLOCK) {
            continue;  // bitmaps are left out of pictures; text goes through the font mapper
        }
        Canvas direct(64, 56), played(64, 56);
        Shapes shapes;
        DrawingObject& o = MakeKind(shapes, kind, 2, direct.dc());
        if (kind != KIND_LINE) {
            shapes.SetFill(o, BYTE(128 + kind), kRed);
        }
        o.flags = kind % 2 ? OBJECT_OPAQUE : 0;
        DrawObjectAt(o, direct.dc(), Settings(shapes, direct.dc()));

        HDC meta = CreateMetaFile(nullptr);
        DrawContext context;
        InitDrawContext(context, played.dc(), Settings(shapes, played.dc()));
        context.alternateDC = meta;
        DrawObject(context, o);
        ResetDrawTools(context);
        HMETAFILE picture = CloseMetaFile(meta);
        ASSERT_TRUE(picture);
        EXPECT_TRUE(PlayMetaFile(played.dc(), picture));
        DeleteMetaFile(picture);
        EXPECT_EQ(played.picture(), direct.picture()) << int(kind);
        EXPECT_EQ(played.pixels(), direct.pixels()) << int(kind);
    }
}

// An arc object turned by 180 degrees, or squeezed to half its width, is drawn as the arc of
// its turned or squeezed box and points.
TEST(Render, RotatedAndStretchedArcs) {
    struct Case {
        std::int16_t angle, stretchX;
        RECT rect;
        RECT box;
        POINT first, second;
    };
    const Case cases[] = {
        {180, 0, {10, 10, 50, 50}, {10, 10, 50, 50}, {10, 30}, {30, 50}},
        {0, 20, {10, 10, 30, 50}, {10, 10, 30, 50}, {30, 30}, {20, 10}},
    };
    for (const Case& k : cases) {
        Canvas c(64, 64), want(64, 64);
        Shapes shapes;
        DrawingObject& pie = shapes.Make(KIND_PIE, k.rect);
        pie.angle = k.angle;
        pie.stretchX = k.stretchX;
        pie.centerX = 20;
        pie.centerY = 20;
        pie.area.arc.ellipse = {0, 0, 40, 40};
        pie.area.arc.start = {40, 20};
        pie.area.arc.end = {20, 0};
        DrawObjectAt(pie, c.dc(), {});
        SelectObject(want.dc(), GetStockObject(NULL_BRUSH));
        Pie(want.dc(), k.box.left, k.box.top, k.box.right, k.box.bottom, k.first.x, k.first.y,
            k.second.x, k.second.y);
        SelectObject(want.dc(), GetStockObject(WHITE_BRUSH));
        EXPECT_EQ(c.picture(), want.picture()) << k.angle;
    }
}

namespace {

// FNV-1a over the canvas's pixels, row by row.
std::uint64_t PixelHash(const Canvas& c) {
    std::uint64_t hash = 14695981039346656037ull;
    for (COLORREF pixel : c.pixels()) {
        for (int shift = 0; shift < 32; shift += 8) {
            hash = (hash ^ ((pixel >> shift) & 0xFF)) * 1099511628211ull;
        }
    }
    return hash;
}

// Paints every kind in every pen width, pen style, fill style and opacity through one context,
// each cell shifted by the viewport so that neighbours overlap, and the colours of pens and
// fills repeating so that objects meet the tools of the ones before them.
std::uint64_t MixedDrawingHash(BYTE preferences, bool throughMetafile) {
    const int pens[] = {0, 1, 3};
    const BYTE penStyles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_NULL};
    const BYTE fills[] = {0, 70, 128, 135, 150, 159, 192, 197, 170, 198};
    const COLORREF penColors[] = {RGB(0, 0, 0), kRed, kBlue};
    const COLORREF fillColors[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 160, 60)};
    constexpr int kStep = 36;
    const int columns = int(std::size(pens) * std::size(fills) * 2);
    Canvas c(columns * kStep + 24, int(std::size(kAllKinds)) * 30 + 24);
    Shapes shapes;
    const DrawSettings settings = Settings(shapes, c.dc(), preferences);
    HDC meta = throughMetafile ? CreateMetaFile(nullptr) : HDC();
    DrawContext context;
    InitDrawContext(context, c.dc(), settings);
    context.alternateDC = meta;
    const HDC out = OutputDC(context);
    int cell = 0;
    for (std::size_t row = 0; row < std::size(kAllKinds); ++row) {
        int column = 0;
        for (int pen : pens) {
            for (BYTE fill : fills) {
                for (BYTE flags : {BYTE(0), OBJECT_OPAQUE}) {
                    DrawingObject& o = MakeKind(shapes, kAllKinds[row], pen, c.dc());
                    o.flags = BYTE(flags | penStyles[cell % std::size(penStyles)]);
                    if (o.kind == KIND_TEXT || o.kind == KIND_TEXT_BLOCK) {
                        o.flags = flags;
                    }
                    o.penColor = cell % 7 == 6 ? RGB(BYTE(cell), 0, 0)
                                               : penColors[cell % std::size(penColors)];
                    o.backgroundColor = cell % 5 == 0 ? RGB(255, 255, 0) : RGB(255, 255, 255);
                    // Every fourth fill colour is new, so that kept brushes give way.
                    const COLORREF fillColor = cell % 4 == 3
                                                   ? RGB(0, BYTE(cell), 60)
                                                   : fillColors[(cell / 2) % std::size(fillColors)];
                    if (o.kind == KIND_CLOSED_PATH || o.kind == KIND_OPEN_PATH) {
                        o.area.path.fillStyle = fill;
                        o.area.path.fillColor = fillColor;
                    } else if (o.kind != KIND_TEXT && o.kind != KIND_TEXT_BLOCK &&
                               o.kind != KIND_BITMAP) {
                        shapes.SetFill(o, fill, fillColor);
                    }
                    SetViewportOrg(out, column * kStep - 8, int(row) * 30 - 8);
                    DrawObject(context, o);
                    ++column;
                    ++cell;
                }
            }
        }
    }
    ResetDrawTools(context);
    SetViewportOrg(out, 0, 0);
    if (meta) {
        HMETAFILE picture = CloseMetaFile(meta);
        PlayMetaFile(c.dc(), picture);
        DeleteMetaFile(picture);
    }
    return PixelHash(c);
}

}  // namespace

// The exact pixels of a mixed drawing painted through one context, with and without fills
// and patterns, directly and through a metafile: how painting looks must not move.
TEST(Render, MixedDrawingKeepsItsPixels) {
    EXPECT_EQ(MixedDrawingHash(PREF_DRAW_PATTERNS, false), 3130718284141315108u);
    EXPECT_EQ(MixedDrawingHash(0, false), 16575066691559449781u);
    EXPECT_EQ(MixedDrawingHash(PREF_DRAW_PATTERNS, true), 13821101204040024972u);
}

// A run makes each pen and brush once: one brush per pattern whatever its colours, pens and
// other brushes by what they are made from; the pen in use never gives way to new ones, and
// what gave way is deleted.
TEST(Render, ContextKeepsThePensAndBrushesItMade) {
    Canvas c(16, 16);
    DrawContext context;
    InitDrawContext(context, c.dc(), {});
    const HBRUSH pattern = SelectContextBrush(context, HBRUSH(), 140, kRed, kBlue);
    EXPECT_EQ(SelectContextBrush(context, HBRUSH(), 70, kRed, 0),
              SelectContextBrush(context, HBRUSH(), 100, kRed, 0));
    EXPECT_EQ(SelectContextBrush(context, HBRUSH(), 140, kBlue, kRed), pattern);
    EXPECT_NE(SelectContextBrush(context, HBRUSH(), 194, kRed, 0),
              SelectContextBrush(context, HBRUSH(), 194, kBlue, 0));
    const HPEN pen = SelectContextPen(context, HPEN(), PS_DASH, 1, kRed);
    EXPECT_EQ(SelectContextPen(context, HPEN(), PS_DASH, 1, kRed), pen);
    EXPECT_NE(SelectContextPen(context, HPEN(), PS_DASH, 2, kRed), pen);
    const HPEN first = SelectContextPen(context, HPEN(), PS_SOLID, 1, RGB(1, 0, 0));
    SelectContextPen(context, HPEN(GetStockObject(BLACK_PEN)), 0, 0, 0);
    LOGPEN log;
    const HPEN inUse = context.tools.Pen(PS_SOLID, 1, RGB(2, 0, 0), HPEN());
    for (int i = 0; i < 40; ++i) {
        EXPECT_NE(context.tools.Pen(PS_SOLID, 1, RGB(3, BYTE(i), 0), inUse), inUse);
    }
    EXPECT_NE(GetObject(inUse, sizeof log, &log), 0);
    EXPECT_EQ(GetObject(first, sizeof log, &log), 0);
    ResetDrawTools(context);
    EXPECT_EQ(GetObject(inUse, sizeof log, &log), 0);
}
