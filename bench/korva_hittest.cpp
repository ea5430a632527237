// Hit testing a point against a drawing of 10,000 mixed objects on a 1024 x 768 canvas: a point
// that misses every object (the whole ring is walked) and a click again at a place where many
// objects overlap (the walk starts below the first selected one).
#include <benchmark/benchmark.h>
#include <windows.h>

#include "draw/selection.h"

#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kObjects = 10000;

class Drawing {
  public:
    Drawing() {
        std::uint32_t seed = 12345;
        auto next = [&seed](int n) {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 16) % std::uint32_t(n));
        };
        const BYTE kinds[] = {KIND_RECTANGLE, KIND_ELLIPSE,        KIND_LINE,
                              KIND_POLYLINE,  KIND_CURVE,          KIND_ARC,
                              KIND_PIE,       KIND_TEXT,           KIND_PARABOLA,
                              KIND_GROUP,     KIND_ROUND_RECTANGLE};
        for (int i = 0; i < kObjects; ++i) {
            auto o = std::make_unique<DrawingObject>();
            // Everything lies in the right part of the canvas, so (5, 5) hits nothing.
            const std::int16_t x = std::int16_t(100 + next(kWidth - 160)),
                               y = std::int16_t(100 + next(kHeight - 140));
            const std::int16_t w = std::int16_t(next(50)), h = std::int16_t(next(30));
            o->kind = kinds[i % std::size(kinds)];
            o->rect = {x, y, std::int16_t(x + w), std::int16_t(y + h)};
            if (o->kind == KIND_LINE && next(2)) {
                o->rect.bottom = y;  // a horizontal line
            }
            o->originX = x;
            o->originY = y;
            o->penWidth = std::int16_t(1 + next(4));
            LinkObjectAtEnd(list, o.get());
            objects_.push_back(std::move(o));
        }
    }
    ObjectList list;

  private:
    std::vector<std::unique_ptr<DrawingObject>> objects_;
};

class Screen {
  public:
    Screen() {
        dc_ = CreateCompatibleDC(HDC());
        bitmap_ = CreateBitmap(kWidth, kHeight, 1, 24, nullptr);
        old_ = SelectObject(dc_, bitmap_);
        SetMapMode(dc_, MM_ANISOTROPIC);  // a zoomed view, as the canvas has
        SetWindowExt(dc_, 4, 4);
        SetViewportExt(dc_, 3, 3);
    }
    ~Screen() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    HDC dc() const { return dc_; }

  private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

void BM_HitTestMiss(benchmark::State& state) {
    Drawing drawing;
    Screen screen;
    for (auto _ : state) {
        benchmark::DoNotOptimize(HitTestObjects(screen.dc(), drawing.list, nullptr, {5, 5}));
    }
}
BENCHMARK(BM_HitTestMiss)->Unit(benchmark::kMicrosecond);

void BM_HitTestClickAgain(benchmark::State& state) {
    Drawing drawing;
    Screen screen;
    const POINT point{400, 300};
    const DrawingObject* start = HitTestObjects(screen.dc(), drawing.list, nullptr, point);
    for (auto _ : state) {
        start = HitTestObjects(screen.dc(), drawing.list, start, point);
        benchmark::DoNotOptimize(start);
    }
}
BENCHMARK(BM_HitTestClickAgain)->Unit(benchmark::kMicrosecond);

}  // namespace
