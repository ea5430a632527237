// Fills, lines, polygons, ellipses and text on a 1024 x 768 true-colour bitmap, each beside
// cairo (anti-aliasing off) drawing the same shapes, so the ratio comes from one run.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <windows.h>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

struct GdiCanvas {
    HDC dc = CreateCompatibleDC(HDC());
    HBITMAP bm = CreateBitmap(kWidth, kHeight, 1, 24, nullptr);
    GdiCanvas() { SelectObject(dc, bm); }
    ~GdiCanvas() {
        DeleteDC(dc);
        DeleteObject(bm);
    }
};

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

void BM_Gdi_FillRect(benchmark::State& state) {
    GdiCanvas c;
    HBRUSH brush = CreateSolidBrush(RGB(50, 100, 150));
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            RECT r{std::int16_t(i * 3), std::int16_t(i * 2), std::int16_t(i * 3 + 400),
                   std::int16_t(i * 2 + 300)};
            FillRect(c.dc, &r, brush);
        }
    }
    DeleteObject(brush);
}

void BM_Cairo_FillRect(benchmark::State& state) {
    CairoCanvas c;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            cairo_rectangle(c.cr, i * 3, i * 2, 400, 300);
            cairo_fill(c.cr);
        }
    }
}

void BM_Gdi_Lines(benchmark::State& state) {
    GdiCanvas c;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            MoveTo(c.dc, (i * 7) % kWidth, 0);
            LineTo(c.dc, (i * 13) % kWidth, kHeight - 1);
        }
    }
}

void BM_Cairo_Lines(benchmark::State& state) {
    CairoCanvas c;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            cairo_move_to(c.cr, (i * 7) % kWidth + 0.5, 0.5);
            cairo_line_to(c.cr, (i * 13) % kWidth + 0.5, kHeight - 0.5);
            cairo_stroke(c.cr);
        }
    }
}

const POINT kStar[] = {{512, 40}, {700, 700}, {200, 260}, {824, 260}, {324, 700}};

void BM_Gdi_Polygon(benchmark::State& state) {
    GdiCanvas c;
    SelectObject(c.dc, GetStockObject(GRAY_BRUSH));
    SetPolyFillMode(c.dc, WINDING);
    for (auto _ : state) {
        Polygon(c.dc, kStar, 5);
    }
}

void BM_Cairo_Polygon(benchmark::State& state) {
    CairoCanvas c;
    for (auto _ : state) {
        cairo_move_to(c.cr, kStar[0].x, kStar[0].y);
        for (int i = 1; i < 5; ++i) {
            cairo_line_to(c.cr, kStar[i].x, kStar[i].y);
        }
        cairo_close_path(c.cr);
        cairo_fill_preserve(c.cr);
        cairo_set_source_rgb(c.cr, 0, 0, 0);
        cairo_stroke(c.cr);
    }
}

void BM_Gdi_Ellipse(benchmark::State& state) {
    GdiCanvas c;
    SelectObject(c.dc, GetStockObject(GRAY_BRUSH));
    for (auto _ : state) {
        Ellipse(c.dc, 100, 50, 900, 700);
    }
}

void BM_Cairo_Ellipse(benchmark::State& state) {
    CairoCanvas c;
    for (auto _ : state) {
        cairo_save(c.cr);
        cairo_translate(c.cr, 500, 375);
        cairo_scale(c.cr, 400, 325);
        cairo_arc(c.cr, 0, 0, 1, 0, 6.283185307);
        cairo_restore(c.cr);
        cairo_fill_preserve(c.cr);
        cairo_stroke(c.cr);
    }
}

void BM_Gdi_Text(benchmark::State& state) {
    GdiCanvas c;
    HFONT font = CreateFont(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    SelectObject(c.dc, font);
    SetBkMode(c.dc, TRANSPARENT);
    for (auto _ : state) {
        for (int i = 0; i < 40; ++i) {
            TextOut(c.dc, 10, i * 18, "The quick brown fox jumps over the lazy dog", 43);
        }
    }
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

void BM_Cairo_Text(benchmark::State& state) {
    CairoCanvas c;
    cairo_select_font_face(c.cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(c.cr, 14);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(c.cr, options);
    for (auto _ : state) {
        for (int i = 0; i < 40; ++i) {
            cairo_move_to(c.cr, 10, i * 18 + 14);
            cairo_show_text(c.cr, "The quick brown fox jumps over the lazy dog");
        }
    }
    cairo_font_options_destroy(options);
}

}  // namespace

BENCHMARK(BM_Gdi_FillRect);
BENCHMARK(BM_Cairo_FillRect);
BENCHMARK(BM_Gdi_Lines);
BENCHMARK(BM_Cairo_Lines);
BENCHMARK(BM_Gdi_Polygon);
BENCHMARK(BM_Cairo_Polygon);
BENCHMARK(BM_Gdi_Ellipse);
BENCHMARK(BM_Cairo_Ellipse);
BENCHMARK(BM_Gdi_Text);
BENCHMARK(BM_Cairo_Text);
