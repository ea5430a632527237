// A full repaint of a drawing of 10,000 mixed objects (twelve kinds, six fill styles, opaque
// and not) on a 1024 x 768 true-colour memory bitmap, with one DrawContext for the run as the
// canvas paints it.
#include <benchmark/benchmark.h>
#include <windows.h>

#include "draw/fonts.h"
#include "draw/render.h"
#include "figures.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kObjects = 10000;

class Drawing {
  public:
    // Pens are 1 to `maxPen` units wide.
    Drawing(HDC dc, int maxPen) {
        EnumFonts(dc, nullptr, ENUMPROC, LPARAM(&fonts_));
        std::uint32_t seed = 12345;
        auto next = [&seed](int n) {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 16) % std::uint32_t(n));
        };
        const BYTE kinds[] = {KIND_RECTANGLE,       KIND_ELLIPSE, KIND_LINE,   KIND_POLYLINE,
                              KIND_POLYGON,         KIND_CURVE,   KIND_ARC,    KIND_PIE,
                              KIND_ROUND_RECTANGLE, KIND_TEXT,    KIND_BEZIER, KIND_PARABOLA};
        for (int i = 0; i < kObjects; ++i) {
            auto o = std::make_unique<DrawingObject>();
            const std::int16_t x = std::int16_t(next(kWidth - 60)),
                               y = std::int16_t(next(kHeight - 40));
            const std::int16_t w = std::int16_t(8 + next(50)), h = std::int16_t(8 + next(30));
            o->kind = kinds[i % std::size(kinds)];
            o->rect = {x, y, std::int16_t(x + w), std::int16_t(y + h)};
            o->originX = x;
            o->originY = y;
            o->penWidth = std::int16_t(1 + next(maxPen));
            o->penColor = RGB(BYTE(next(256)), BYTE(next(256)), BYTE(next(256)));
            o->backgroundColor = RGB(255, 255, 255);
            o->flags = next(2) ? OBJECT_OPAQUE : 0;
            const BYTE fills[] = {0, 70, 140, 150, 194, 197};
            o->area.filled.fillStyle = fills[next(6)];
            o->area.filled.fillColor = RGB(BYTE(next(256)), BYTE(next(256)), 128);
            switch (o->kind) {
                case KIND_LINE:
                    o->area.line = {{w, h}, {0, 0}};
                    break;
                case KIND_POLYLINE:
                case KIND_POLYGON:
                case KIND_CURVE:
                    SetPoints(*o, {{0, 0},
                                   {w, std::int16_t(h / 3)},
                                   {std::int16_t(w / 2), h},
                                   {0, std::int16_t(h / 2)}});
                    break;
                case KIND_BEZIER:
                    SetPoints(
                        *o,
                        {{0, 0}, {std::int16_t(w / 3), h}, {std::int16_t(2 * w / 3), h}, {w, 0}});
                    break;
                case KIND_ARC:
                case KIND_PIE:
                    o->area.arc.ellipse = {0, 0, w, h};
                    o->area.arc.start = {w, std::int16_t(h / 2)};
                    o->area.arc.end = {std::int16_t(w / 2), 0};
                    break;
                case KIND_PARABOLA:
                    o->area.parabola.start = {0, h};
                    o->area.parabola.apex = {std::int16_t(w / 2), 0};
                    o->area.parabola.end = {w, h};
                    break;
                case KIND_ROUND_RECTANGLE:
                    o->area.box.cornerWidth = 6;
                    o->area.box.cornerHeight = 6;
                    break;
                case KIND_TEXT: {
                    o->flags = 0;
                    o->area.text = TextArea{};
                    const char text[] = "Room 12";
                    HGLOBAL block = Block(sizeof text);
                    std::memcpy(GlobalLock(block), text, sizeof text);
                    GlobalUnlock(block);
                    o->area.text.text = block;
                    o->area.text.length = sizeof text - 1;
                    o->area.text.charHeight = std::int16_t(h / 2);
                    o->area.text.fontIndex = BYTE(next(fonts_.count ? fonts_.count : 1));
                    break;
                }
                default:
                    break;
            }
            LinkObjectAtEnd(list_, o.get());
            objects_.push_back(std::move(o));
        }
    }
    ~Drawing() {
        for (HGLOBAL b : blocks_) {
            GlobalFree(b);
        }
        FreeFontTable(fonts_);
    }

    const ObjectList& list() const { return list_; }
    const FontTable& fonts() const { return fonts_; }

  private:
    HGLOBAL Block(DWORD bytes) {
        HGLOBAL b = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
        blocks_.push_back(b);
        return b;
    }
    void SetPoints(DrawingObject& o, std::vector<POINT> points) {
        HGLOBAL b = Block(DWORD(points.size() * 4));
        std::memcpy(GlobalLock(b), points.data(), points.size() * 4);
        GlobalUnlock(b);
        o.area.points.points = b;
        o.area.points.pointCount = WORD(points.size());
    }

    std::vector<std::unique_ptr<DrawingObject>> objects_;
    std::vector<HGLOBAL> blocks_;
    ObjectList list_;
    FontTable fonts_;
};

// A 1024 x 768 bitmap in a memory DC with the drawing, pens up to `maxPen` wide.
struct Canvas {
    explicit Canvas(int maxPen)
        : dc(CreateCompatibleDC(HDC())),
          bitmap(CreateBitmap(kWidth, kHeight, 1, 24, nullptr)),
          old(SelectObject(dc, bitmap)),
          drawing(dc, maxPen),
          settings{PREF_DRAW_PATTERNS, &drawing.fonts()} {}
    ~Canvas() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }

    // One repaint of the objects for which draws(i) holds (i counts from 0 in drawing order).
    template <class Draws>
    void Repaint(Draws&& draws) {
        PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
        DrawContext context;
        InitDrawContext(context, dc, settings);
        DrawingObject* o = drawing.list().first;
        for (WORD i = 0; i < drawing.list().count; ++i, o = o->next) {
            if (draws(i)) {
                DrawObject(context, *o);
            }
        }
        ResetDrawTools(context);
    }

    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    Drawing drawing;
    DrawSettings settings;
};

// The full repaint's best time beside its goal: 8 ms with hairlines only, 12 ms with wide pens.
void BM_Render_FullRepaint(benchmark::State& state) {
    const int maxPen = int(state.range(0));
    Canvas canvas(maxPen);
    korva_bench::Within(
        state, [&](korva_bench::Stopwatch&) { canvas.Repaint([](WORD) { return true; }); },
        maxPen == 1 ? 8.0 : 12.0);
    state.SetItemsProcessed(state.iterations() * kObjects);
}

// The same repaint with only the objects of one kind (every twelfth object), to show where the
// time of the full repaint goes. The first argument is the kind's place in the drawing's
// cycle of twelve, the second the widest pen.
void BM_Render_OneKind(benchmark::State& state) {
    const int kind = int(state.range(0));
    Canvas canvas(int(state.range(1)));
    for (auto _ : state) {
        canvas.Repaint([kind](WORD i) { return i % 12 == kind; });
    }
}

}  // namespace

// The argument is the widest pen: 1 (hairlines only) or 3 (a third of the shapes 3 wide).
BENCHMARK(BM_Render_FullRepaint)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render_OneKind)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 11, 1), {1, 3}})
    ->Unit(benchmark::kMillisecond);
