// The exact pixels every primitive sets, for a table of shapes, pens, brushes, raster ops and
// clips, kept as one hash per primitive. A faster rewrite of a primitive must set the same
// pixels: a changed hash names the primitive that drew differently.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gdi_fixture.h"

namespace {

using Draw = std::function<void(HDC)>;

// One row of the record: the shapes are drawn by record() under each setting and pen, and the
// outcome is folded into a single hash.
struct Primitive {
    const char* name;
    std::uint64_t hash;  // of the pixels the current code draws
    std::vector<Draw> shapes;
};

// Boxes of every shape of box: small, large, thin, reversed, partly outside the canvas.
struct Box {
    int l, t, r, b;
};
// Order and values are part of the recorded hashes, so adding, moving or changing an entry changes
// the hash of each primitive built from this table. The canvas is 64 by 48, so {30, 20, 70, 60}
// runs off its right and bottom edges.
const Box kBoxes[] = {{3, 2, 29, 26},   {5, 6, 6, 7},     {2, 2, 61, 45},   {40, 5, 10, 30},
                      {-9, -6, 20, 18}, {30, 20, 70, 60}, {10, 10, 13, 40}, {7, 9, 47, 12}};
// Start and end points of arcs, pies and chords: all quadrants, equal points, the centre.
struct Ends {
    int x3, y3, x4, y4;
};
// The first two entries swap start and end, which selects the opposite part of the outline. (16,
// 14) is the exact centre of the first box, where a start point gives no direction.
const Ends kEnds[] = {{30, 2, 0, 15}, {0, 15, 30, 2}, {16, 0, 16, 0},   {64, 24, 0, 24},
                      {16, 14, 0, 0}, {0, 40, 60, 0}, {17, 40, 16, 40}, {1, 1, 2, 1}};

// Wraps the call once per box. The closures run later, inside record(), so they hold copies of the
// box and the function, not references.
std::vector<Draw> box_shapes(std::function<void(HDC, const Box&)> draw) {
    std::vector<Draw> out;
    for (const Box& b : kBoxes) {
        out.push_back([draw, b](HDC dc) { draw(dc, b); });
    }
    return out;
}

// Pairs each box with each set of end points, giving 8 * 8 = 64 shapes for a primitive.
std::vector<Draw> arc_shapes(BOOL (*draw)(HDC, int, int, int, int, int, int, int, int)) {
    std::vector<Draw> out;
    for (const Box& b : kBoxes) {
        for (const Ends& e : kEnds) {
            out.push_back([=](HDC dc) { draw(dc, b.l, b.t, b.r, b.b, e.x3, e.y3, e.x4, e.y4); });
        }
    }
    return out;
}

const POINT kPoints[] = {{3, 4},  {50, 9},  {12, 40}, {40, 38}, {3, 20},  {60, 44},
                         {30, 1}, {-5, 30}, {33, 33}, {33, 12}, {20, 20}, {21, 21}};

std::vector<Draw> point_shapes(std::function<void(HDC, const POINT*, int)> draw) {
    std::vector<Draw> out;
    for (int n : {2, 3, 5, 8, 12}) {
        // Each count is used on the first n points and on the last n. For 2 that is (3, 4), (50,
        // 9) and then (20, 20), (21, 21); for 12 both are the whole table. The 12 in the offset is
        // the table's length and must change with it.
        out.push_back([draw, n](HDC dc) { draw(dc, kPoints, n); });
        out.push_back([draw, n](HDC dc) { draw(dc, kPoints + 12 - n, n); });
    }
    return out;
}

struct PenCase {
    int style;
    int width;
};
const PenCase kPens[] = {{PS_SOLID, 1}, {PS_SOLID, 0},   {PS_SOLID, 2},
                         {PS_SOLID, 3}, {PS_SOLID, 6},   {PS_INSIDEFRAME, 4},
                         {PS_DASH, 1},  {PS_DASHDOT, 1}, {PS_NULL, 1}};

struct Setting {
    int rop2;
    int bk_mode;
    int fill_mode;
    bool clipped;
};
const Setting kSettings[] = {{R2_COPYPEN, OPAQUE, ALTERNATE, false},
                             {R2_XORPEN, TRANSPARENT, WINDING, false},
                             {R2_NOTXORPEN, OPAQUE, WINDING, true},
                             {R2_COPYPEN, TRANSPARENT, ALTERNATE, true}};

// Callers pass a running counter, and the remainder picks solid, hatched or no fill.
HBRUSH make_brush(int i) {
    switch (i % 3) {
        case 0:
            return CreateSolidBrush(RGB(10, 200, 40));
        case 1:
            return CreateHatchBrush(HS_DIAGCROSS, RGB(250, 0, 90));
        default:
            return HBRUSH(GetStockObject(NULL_BRUSH));
    }
}

// Folds a value into the hash byte by byte, lowest first, by xor and then multiply as in FNV-1a.
// RGB(200, 30, 90) goes in as 200, 30, 90, 0. Shifting keeps the result the same whatever the byte
// order of the machine, and the unsigned product simply wraps.
void add(std::uint64_t& h, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        h = (h ^ ((v >> (8 * i)) & 0xFF)) * 0x100000001b3ull;
    }
}

std::uint64_t record(const std::vector<Draw>& shapes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    // Counts on across settings. With nine pens and three brushes each pen meets the same brush in
    // each setting; a tenth pen would shift the pairs and change the hashes.
    int brush_turn = 0;
    for (const Setting& s : kSettings) {
        for (const PenCase& pc : kPens) {
            Canvas c(64, 48);
            // The raster ops combine the pen with what is already there, so a plain background
            // would hide many wrong results.
            c.fill_noise();
            HPEN pen = CreatePen(pc.style, pc.width, RGB(200, 30, 90));
            HBRUSH brush = make_brush(brush_turn++);
            SelectObject(c.dc(), pen);
            SelectObject(c.dc(), brush);
            SetBkColor(c.dc(), RGB(77, 77, 200));
            SetBkMode(c.dc(), s.bk_mode);
            SetROP2(c.dc(), s.rop2);
            SetPolyFillMode(c.dc(), s.fill_mode);
            if (s.clipped) {
                HRGN clip = CreateRectRgn(6, 4, 50, 37);
                HRGN hole = CreateRectRgn(20, 15, 28, 22);
                // Leaves a 44 by 33 box with an 8 by 7 hole, so that clipping must split spans in
                // the middle and not only trim their ends.
                CombineRgn(clip, clip, hole, RGN_DIFF);
                SelectClipRgn(c.dc(), clip);
                // Selecting a clip region copies it, so both regions can go before the drawing
                // starts.
                DeleteObject(clip);
                DeleteObject(hole);
            }
            // The shapes pile up on one canvas, so their order counts under the xor ops. A shape
            // must unselect any object it makes, since the next one draws with the same DC.
            for (const Draw& draw : shapes) {
                draw(c.dc());
            }
            for (COLORREF p : c.pixels()) {
                add(h, p);
            }
            // Stock objects replace the pen and brush first, because a selected object is not
            // deleted.
            SelectObject(c.dc(), GetStockObject(BLACK_PEN));
            SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
            DeleteObject(pen);
            DeleteObject(brush);
        }
    }
    return h;
}

std::vector<Draw> text_shapes(int height, int escapement, const char* face) {
    std::vector<Draw> out;
    for (int italic : {0, 1}) {
        out.push_back([=](HDC dc) {
            // The one flag switches weight, italic and underline together, so the two passes draw
            // plain text and bold, slanted, underlined text. Escapement is in tenths of a degree:
            // 300 turns the line by 30 degrees.
            HFONT font = CreateFont(height, 0, escapement, 0, italic ? FW_BOLD : FW_NORMAL,
                                    BYTE(italic), BYTE(italic), 0, 0, 0, 0, 0, 0, face);
            HGDIOBJ old = SelectObject(dc, font);
            SetTextColor(dc, RGB(20, 20, 220));
            TextOut(dc, 2, 3, "Room 12 gy", 10);
            TextOut(dc, -4, 30, "AVW", 3);
            RECT r{4, 20, 40, 30};
            // The text starts one unit above the rectangle, so its top is clipped, and the opaque
            // flag fills the rectangle behind it.
            ExtTextOut(dc, 5, 19, ETO_CLIPPED | ETO_OPAQUE, &r, "clip", 4, nullptr);
            SelectObject(dc, old);
            DeleteObject(font);
        });
    }
    return out;
}

TEST(PixelRecord, EveryPrimitiveSetsTheRecordedPixels) {
    std::vector<Primitive> primitives = {
        {"Rectangle", 0xa97c91e231aff480ull,
         box_shapes([](HDC dc, const Box& b) { Rectangle(dc, b.l, b.t, b.r, b.b); })},
        {"Ellipse", 0x1528be6d75594b7dull,
         box_shapes([](HDC dc, const Box& b) { Ellipse(dc, b.l, b.t, b.r, b.b); })},
        {"RoundRect", 0x51cc77b2c41e036ull, box_shapes([](HDC dc, const Box& b) {
             RoundRect(dc, b.l, b.t, b.r, b.b, 9, 7);
             // A corner 60 wide is wider than any box in the table, so this call covers corners
             // that have to be limited to the box.
             RoundRect(dc, b.l + 1, b.t, b.r, b.b - 2, 60, 3);
         })},
        {"Arc", 0x292712ae2dfe0fbcull, arc_shapes(&Arc)},
        {"Pie", 0xb19a7662fb95d3c2ull, arc_shapes(&Pie)},
        {"Chord", 0x93c5afe64dbb4696ull, arc_shapes(&Chord)},
        {"Polygon", 0x1230e4dd68143e7aull,
         point_shapes([](HDC dc, const POINT* p, int n) { Polygon(dc, p, n); })},
        {"PolyPolygon", 0xf2ed3a17386955d1ull, point_shapes([](HDC dc, const POINT* p, int n) {
             // Splits the points into two polygons whose counts add up to n: 5 becomes 2 and 3.
             // For 2 and 3 points the first part would have a single point, so those are skipped.
             int counts[] = {n / 2, n - n / 2};
             if (counts[0] >= 2) {
                 PolyPolygon(dc, p, counts, 2);
             }
         })},
        {"Polyline", 0x89cbee02fdfe7fbfull,
         point_shapes([](HDC dc, const POINT* p, int n) { Polyline(dc, p, n); })},
        {"LineTo", 0xbfd815ffb9094e16ull, point_shapes([](HDC dc, const POINT* p, int n) {
             // The same points as Polyline, but one call per segment, each starting from the
             // current position that the last one left.
             MoveTo(dc, p[0].x, p[0].y);
             for (int i = 1; i < n; ++i) {
                 LineTo(dc, p[i].x, p[i].y);
             }
         })},
        {"TextOut raster", 0x450c6b9ad412b514ull, text_shapes(13, 0, "Helv")},
        {"TextOut scalable", 0x28618a0f5ac3c1f9ull, text_shapes(-17, 0, "Arial")},
        {"TextOut rotated", 0xc8d4ce52a700fcc9ull, text_shapes(-15, 300, "Times New Roman")},
    };
    for (const Primitive& p : primitives) {
        std::uint64_t h = record(p.shapes);
        // A mismatch prints the primitive's name and the new hash in hex, in the form the table
        // holds.
        EXPECT_EQ(h, p.hash) << p.name << ": 0x" << std::hex << h;
    }
}

}  // namespace

namespace {

// Brushes of every kind: all six hatches, a monochrome and a colour pattern, and solid.
HBRUSH make_any_brush(int i) {
    // The six hatch styles are numbered 0 to 5, so the index serves as the style.
    if (i < 6) {
        return CreateHatchBrush(i, RGB(250, 0, 90));
    }
    if (i == 6) {
        const BYTE bits[16] = {0x81, 0, 0x42, 0, 0x24, 0, 0x18, 0,
                               0xF0, 0, 0x0F, 0, 0xAA, 0, 0x55, 0};
        HBITMAP mono = CreateBitmap(8, 8, 1, 1, bits);
        HBRUSH b = CreatePatternBrush(mono);
        // The bitmap goes before the brush is ever used, so the brush has to keep the pattern by
        // itself. The colour pattern below relies on the same, as its canvas is destroyed on
        // return.
        DeleteObject(mono);
        return b;
    }
    if (i == 7) {
        Canvas pattern(8, 8);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // The largest values are 210, 210 and 140, so nothing wraps and the 64 pixels all
                // differ in colour.
                SetPixel(pattern.dc(), x, y, RGB(BYTE(x * 30), BYTE(y * 30), BYTE((x ^ y) * 20)));
            }
        }
        SelectObject(pattern.dc(), GetStockObject(BLACK_BRUSH));
        return CreatePatternBrush(pattern.bitmap());
    }
    return CreateSolidBrush(RGB(10, 200, 40));
}

// Every brush under every raster op, background mode and brush origin, through the fills of
// shapes, PatBlt and FillRect, on true-colour and palette surfaces.
std::uint64_t record_brushes(int bpp) {
    const int rops[] = {R2_COPYPEN, R2_MASKPEN, R2_XORPEN, R2_NOTXORPEN, R2_MERGENOTPEN, R2_NOT};
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (int brush_kind = 0; brush_kind < 9; ++brush_kind) {
        for (int rop : rops) {
            // The mode decides whether the gaps of a hatch are filled with the background colour
            // or left showing the noise.
            for (int bk_mode : {OPAQUE, TRANSPARENT}) {
                Canvas c(64, 48, bpp);
                c.fill_noise();
                HBRUSH brush = make_any_brush(brush_kind);
                EXPECT_TRUE(brush) << brush_kind;
                SelectObject(c.dc(), brush);
                SelectObject(c.dc(), GetStockObject(NULL_PEN));
                SetBkColor(c.dc(), RGB(77, 77, 200));
                // A monochrome pattern has no colours of its own: it takes them from the text and
                // background colours, so both are set to values that stand out.
                SetTextColor(c.dc(), RGB(0, 120, 250));
                SetBkMode(c.dc(), bk_mode);
                SetROP2(c.dc(), rop);
                // Derives a different origin for each raster op, within the 8 by 8 pattern.
                // R2_COPYPEN is 13, which gives 5 and 39 % 8 = 7.
                SetBrushOrg(c.dc(), rop % 8, (rop * 3) % 8);
                Rectangle(c.dc(), 1, 2, 40, 20);
                Ellipse(c.dc(), 20, 10, 63, 47);
                Pie(c.dc(), -5, 20, 30, 50, 30, 20, 0, 50);
                // The outline crosses itself, so the winding mode set next decides which inner
                // parts are filled.
                const POINT star[] = {{5, 40}, {30, 3}, {55, 40}, {2, 15}, {60, 15}};
                SetPolyFillMode(c.dc(), WINDING);
                Polygon(c.dc(), star, 5);
                // PatBlt takes its own raster op and ignores the ROP2 mode. Odd modes such as
                // R2_COPYPEN, 13, use the inverting form and even ones such as R2_NOT, 6, the
                // copying one.
                PatBlt(c.dc(), 3, 30, 25, 9, rop % 2 ? PATINVERT : PATCOPY);
                RECT r{41, 1, 63, 9};
                FillRect(c.dc(), &r, brush);
                for (COLORREF p : c.pixels()) {
                    add(h, p);
                }
                SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
                DeleteObject(brush);
            }
        }
    }
    return h;
}

// Wide pens of every width along long and shallow segments, short curve-like steps, caps that
// touch pixel rows exactly, and single points.
std::uint64_t record_wide_pens() {
    std::uint64_t h = 0xcbf29ce484222325ull;
    // The third path repeats points to make segments of no length, and the fourth runs outside the
    // canvas on several sides. The 6 passed to Polyline is the length of these rows.
    const POINT paths[][6] = {
        {{2, 3}, {61, 5}, {60, 44}, {3, 40}, {40, 20}, {41, 21}},
        {{30, 24}, {31, 24}, {31, 25}, {33, 27}, {36, 28}, {40, 28}},
        {{5, 10}, {5, 10}, {50, 10}, {50, 10}, {50, 40}, {5, 41}},
        {{-20, -10}, {90, 70}, {10, 60}, {64, -3}, {0, 24}, {64, 25}},
    };
    for (int width = 2; width <= 11; ++width) {
        // The xor pass shows pixels set twice where a stroke overlaps itself or another, which a
        // plain copy would hide.
        for (int rop : {R2_COPYPEN, R2_XORPEN}) {
            Canvas c(64, 48);
            c.fill_noise();
            HPEN pen = CreatePen(PS_SOLID, width, RGB(200, 30, 90));
            SelectObject(c.dc(), pen);
            SetROP2(c.dc(), rop);
            for (const auto& path : paths) {
                Polyline(c.dc(), path, 6);
            }
            MoveTo(c.dc(), 20, 20);
            // Start and end are the same, so any pixels set come from the pen's round shape and
            // not from a line's length.
            LineTo(c.dc(), 20, 20);
            MoveTo(c.dc(), 7, 7);
            LineTo(c.dc(), 8, 8);
            for (COLORREF p : c.pixels()) {
                add(h, p);
            }
            SelectObject(c.dc(), GetStockObject(BLACK_PEN));
            DeleteObject(pen);
        }
    }
    return h;
}

}  // namespace

// Each hash covers a whole sweep, so a mismatch tells which sweep changed but not which brush,
// width or raster op. The brushes are recorded at two depths because a palette surface can store
// only the colours its palette has.
TEST(PixelRecord, BrushesAndWidePensSetTheRecordedPixels) {
    EXPECT_EQ(record_brushes(24), 0xe940784571daf474ull);
    EXPECT_EQ(record_brushes(8), 0x24ff58364a0f3b85ull);
    EXPECT_EQ(record_wide_pens(), 0x20ff9fd18dde8a55ull);
}
