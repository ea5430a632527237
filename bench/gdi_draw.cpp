// Fills, lines, polygons, ellipses and text on a 1024 x 768 true-colour bitmap, each beside
// cairo (anti-aliasing off) drawing the same shapes: the two are timed alternately in one run
// and printed as the ratio of our time to cairo's.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <windows.h>

#include "figures.h"

namespace {

// Both canvases take this size, and the fixed coordinates below are chosen to fit it: the ellipse
// reaches x 900 and y 700, so a smaller bitmap would clip shapes and change the work measured.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Members are initialised in declaration order, so both handles exist when the constructor selects
// the bitmap.
struct GdiCanvas {
    HDC dc = CreateCompatibleDC(HDC());
    HBITMAP bm = CreateBitmap(kWidth, kHeight, 1, 24, nullptr);
    GdiCanvas() { SelectObject(dc, bm); }
    ~GdiCanvas() {
        // The DC goes first because GDI does not delete a bitmap that is still selected into a DC.
        DeleteDC(dc);
        DeleteObject(bm);
    }
};

// The surface must stay declared before the context, which is created on it.
struct CairoCanvas {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    CairoCanvas() {
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_source_rgb(cr, 0.2, 0.4, 0.6);
        cairo_set_line_width(cr, 1);
    }
    ~CairoCanvas() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
};

constexpr double kGoal = 0.5;  // at most half of cairo's time

// Canvases and brush are made outside the callables, so the ratio covers drawing only. Neither
// callable pauses its stopwatch, so each is timed whole.
void BM_FillRect(benchmark::State& state) {
    GdiCanvas g;
    CairoCanvas c;
    HBRUSH brush = CreateSolidBrush(RGB(50, 100, 150));
    korva_bench::Ratio(
        state,
        [&](korva_bench::Stopwatch&) {
            for (int i = 0; i < 100; ++i) {
                // RECT takes edges where cairo takes a width and height: for i = 99 this is 297,
                // 198, 697, 498, the same 400 by 300 area.
                RECT r{std::int16_t(i * 3), std::int16_t(i * 2), std::int16_t(i * 3 + 400),
                       std::int16_t(i * 2 + 300)};
                FillRect(g.dc, &r, brush);
            }
        },
        [&](korva_bench::Stopwatch&) {
            for (int i = 0; i < 100; ++i) {
                cairo_rectangle(c.cr, i * 3, i * 2, 400, 300);
                cairo_fill(c.cr);
            }
        },
        kGoal);
    DeleteObject(brush);
}

void BM_Lines(benchmark::State& state) {
    GdiCanvas g;
    CairoCanvas c;
    korva_bench::Ratio(
        state,
        [&](korva_bench::Stopwatch&) {
            for (int i = 0; i < 1000; ++i) {
                MoveTo(g.dc, (i * 7) % kWidth, 0);
                LineTo(g.dc, (i * 13) % kWidth, kHeight - 1);
            }
        },
        [&](korva_bench::Stopwatch&) {
            for (int i = 0; i < 1000; ++i) {
                // The added 0.5 puts the one-unit line on pixel centres; the end y of 767.5 is the
                // centre of row 767, the last one.
                cairo_move_to(c.cr, (i * 7) % kWidth + 0.5, 0.5);
                cairo_line_to(c.cr, (i * 13) % kWidth + 0.5, kHeight - 0.5);
                // Stroking clears the path, so each line is drawn by its own call, as with LineTo.
                cairo_stroke(c.cr);
            }
        },
        kGoal);
}

// Joined in this order the edges cross and form a five-pointed star.
const POINT kStar[] = {{512, 40}, {700, 700}, {200, 260}, {824, 260}, {324, 700}};

void BM_Polygon(benchmark::State& state) {
    GdiCanvas g;
    CairoCanvas c;
    SelectObject(g.dc, GetStockObject(GRAY_BRUSH));
    // Winding matches cairo's default fill rule; GDI's default, ALTERNATE, would leave the middle
    // of the star empty.
    SetPolyFillMode(g.dc, WINDING);
    korva_bench::Ratio(
        state,
        [&](korva_bench::Stopwatch&) {
            for (int i = 0; i < 10; ++i) {
                Polygon(g.dc, kStar, 5);
            }
        },
        [&](korva_bench::Stopwatch&) {
            for (int i = 0; i < 10; ++i) {
                cairo_move_to(c.cr, kStar[0].x, kStar[0].y);
                for (int k = 1; k < 5; ++k) {
                    cairo_line_to(c.cr, kStar[k].x, kStar[k].y);
                }
                // Polygon joins the last point to the first itself; here the closing edge must be
                // added for the stroke.
                cairo_close_path(c.cr);
                cairo_fill_preserve(c.cr);
                cairo_set_source_rgb(c.cr, 0, 0, 0);
                cairo_stroke(c.cr);
            }
        },
        kGoal);
}

void BM_Ellipse(benchmark::State& state) {
    GdiCanvas g;
    CairoCanvas c;
    SelectObject(g.dc, GetStockObject(GRAY_BRUSH));
    korva_bench::Ratio(
        state,
        [&](korva_bench::Stopwatch&) {
            for (int i = 0; i < 10; ++i) {
                Ellipse(g.dc, 100, 50, 900, 700);
            }
        },
        [&](korva_bench::Stopwatch&) {
            for (int i = 0; i < 10; ++i) {
                cairo_save(c.cr);
                // Centre and radii come from the GDI box: (100 + 900) / 2 = 500, (50 + 700) / 2 =
                // 375, 800 / 2 = 400 and 650 / 2 = 325.
                cairo_translate(c.cr, 500, 375);
                cairo_scale(c.cr, 400, 325);
                cairo_arc(c.cr, 0, 0, 1, 0, 6.283185307);
                // Restoring before the stroke keeps the line one unit wide instead of scaled by
                // 400 and 325; the path survives, since it is not part of the saved state.
                cairo_restore(c.cr);
                cairo_fill_preserve(c.cr);
                cairo_stroke(c.cr);
            }
        },
        kGoal);
}

void BM_Text(benchmark::State& state) {
    GdiCanvas g;
    CairoCanvas c;
    // A negative height asks for the character height without internal leading, which corresponds
    // to cairo's font size of 14.
    HFONT font = CreateFont(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    SelectObject(g.dc, font);
    SetBkMode(g.dc, TRANSPARENT);
    cairo_select_font_face(c.cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(c.cr, 14);
    cairo_font_options_t* options = cairo_font_options_create();
    // Text has its own anti-aliasing setting, which the canvas's cairo_set_antialias does not
    // reach.
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(c.cr, options);
    korva_bench::Ratio(
        state,
        [&](korva_bench::Stopwatch&) {
            for (int i = 0; i < 40; ++i) {
                TextOut(g.dc, 10, i * 18, "The quick brown fox jumps over the lazy dog", 43);
            }
        },
        [&](korva_bench::Stopwatch&) {
            for (int i = 0; i < 40; ++i) {
                // TextOut places the top of the text at y by default, cairo its baseline, hence
                // the extra 14.
                cairo_move_to(c.cr, 10, i * 18 + 14);
                cairo_show_text(c.cr, "The quick brown fox jumps over the lazy dog");
            }
        },
        kGoal);
    cairo_font_options_destroy(options);
    // The font must be out of the DC before it is deleted, as g outlives this call.
    SelectObject(g.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

}  // namespace

// The time column covers subject and baseline together, since each iteration runs both; compare
// the counters instead.
BENCHMARK(BM_FillRect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Polygon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ellipse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Text)->Unit(benchmark::kMillisecond);
