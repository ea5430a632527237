// Rotating, flipping and grouping a selection of up to 10,000 mixed objects: each operation
// touches every object once, so the time should grow linearly with the count.
#include <benchmark/benchmark.h>
#include <windows.h>

#include "app/memory.h"
#include "app/objects.h"
#include "draw/curves.h"
#include "draw/flip.h"
#include "draw/geometry.h"
#include "draw/groups.h"
#include "draw/rotate.h"

#include <vector>

namespace {

// Builds a repeatable drawing of five mixed kinds and times edits on it directly, without starting
// the program. Each object is held twice: linked in the list, which grouping works on, and as a
// pointer in the vector, which rotating, flipping and the final freeing walk. The bounding box is
// taken once, after the last object is linked, and serves as the fixed frame for turns and flips.
// Edits accumulate, since a pass starts from what the one before it left.
class Drawing {
  public:
    explicit Drawing(int count) {
        std::uint32_t seed = 12345;
        auto next = [&seed](int n) {
            // A linear congruential generator with a fixed seed; the unsigned product wraps by
            // design. The result comes from the upper bits, because the low ones repeat after
            // short periods, and lies in 0 to n - 1.
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 16) % std::uint32_t(n));
        };
        const BYTE kinds[] = {KIND_RECTANGLE, KIND_ELLIPSE, KIND_LINE, KIND_POLYLINE, KIND_ARC};
        for (int i = 0; i < count; ++i) {
            DrawingObject* o = NewDrawingObject();
            const std::int16_t x = std::int16_t(next(8000)), y = std::int16_t(next(6000));
            // The added 1 keeps every box at least one unit wide and high.
            const std::int16_t w = std::int16_t(1 + next(200)), h = std::int16_t(1 + next(150));
            o->kind = kinds[i % std::size(kinds)];
            o->rect = {x, y, std::int16_t(x + w), std::int16_t(y + h)};
            o->originX = x;
            o->originY = y;
            o->penWidth = std::int16_t(1 + next(4));
            o->centerX = std::int16_t(w / 2);
            o->centerY = std::int16_t(h / 2);
            if (o->kind == KIND_POLYLINE) {
                const std::vector<POINT> points = {{0, 0}, {w, std::int16_t(h / 2)}, {0, h}};
                // Three points of two 16-bit coordinates make 12 bytes. Block and count are in
                // place before StorePoints, which is given just the object and the points.
                o->area.points.points = MemAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 12);
                o->area.points.pointCount = 3;
                StorePoints(*o, points);
            } else if (o->kind == KIND_LINE) {
                // The end point is an offset from the origin, like the polyline's points, not a
                // position on the page.
                o->area.line.second = {w, h};
            }
            LinkObjectAtEnd(list, o);
            objects.push_back(o);
        }
        ListBoundingRect(list, box);
    }
    ~Drawing() {
        // Freeing goes through the vector because the list is replaced by the grouping benchmark,
        // while these pointers stay the same.
        for (DrawingObject* o : objects) {
            FreeDrawingObject(o);
        }
    }
    ObjectList list;
    std::vector<DrawingObject*> objects;
    RECT box{};
};

void BM_RotateSelection(benchmark::State& state) {
    Drawing drawing(int(state.range(0)));
    // Worked out once, outside the timing, so the loop measures the turning of the objects alone.
    const QuarterTurn turn = QuarterTurnOfBox(drawing.box, 90);
    for (auto _ : state) {
        for (DrawingObject* o : drawing.objects) {
            RotateObject(*o, turn);
        }
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RotateSelection)
    ->Arg(1000)
    ->Arg(10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

void BM_FlipSelection(benchmark::State& state) {
    Drawing drawing(int(state.range(0)));
    for (auto _ : state) {
        for (DrawingObject* o : drawing.objects) {
            FlipObjectInBox(*o, drawing.box, true);
        }
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FlipSelection)
    ->Arg(1000)
    ->Arg(10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// A group made around every object and taken apart again, as Group and Undo do.
void BM_GroupSelection(benchmark::State& state) {
    Drawing drawing(int(state.range(0)));
    for (auto _ : state) {
        DrawingObject* group = MakeGroupObject(KIND_GROUP, drawing.list);
        ObjectList drawingList;
        LinkObjectAtEnd(drawingList, group);
        UngroupObject(drawingList, group, RECT{});
        // The members come out of the group into the local list, so it has to be handed back;
        // otherwise the next pass would group from a list that no longer describes them.
        drawing.list = drawingList;
        benchmark::DoNotOptimize(drawing.list.count);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GroupSelection)
    ->Arg(1000)
    ->Arg(10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
