// Drawings of 10,000 objects leaving and entering the program started on the headless desktop:
// exported as a metafile and as a Micrografx Draw file, a Micrografx Draw file read back, and a
// CGM file of 10,000 primitives read by the filter's reader into drawing objects. Each should
// take well under a second on one core.
#include <benchmark/benchmark.h>
#include <win16/kernel_testing.h>
#include <win16/resource.h>
#include <win16/testing.h>

#include <string>
#include <vector>

#include "bench/program.h"
#include "app/memory.h"
#include "app/objects.h"
#include "app/shell.h"
#include "cgm_reader.h"
#include "draw/metafile.h"
#include "draw/tools.h"
#include "exchange/cgm.h"
#include "exchange/drw.h"

namespace {

// Two generators feed four benchmarks: one links drawing objects into a list, the other writes the
// bytes of a CGM file. Both derive positions and shapes from the index alone, so repeated runs
// work on the same input. The exporters build one list before timing and reuse it for all passes,
// while the importers check that exactly kObjects objects come back. The Micrografx reader fills a
// drawing local to the pass, but the CGM primitives go through a callback into the program's own
// object list, which has to be emptied between passes.
constexpr int kObjects = 10'000;

// Points are relative to the object's origin and stored as x, y pairs of 16 bits, low byte first,
// so four points take 16 bytes. For w = 13 and h = 11 they are (0,0), (13,5), (6,11) and (0,11).
// The caller takes over the returned handle.
HGLOBAL PointsBlock(int w, int h) {
    const std::int16_t p[8] = {0,
                               0,
                               std::int16_t(w),
                               std::int16_t(h / 2),
                               std::int16_t(w / 2),
                               std::int16_t(h),
                               0,
                               std::int16_t(h)};
    HGLOBAL block = MemAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
    auto* b = static_cast<BYTE*>(GlobalLock(block));
    for (int i = 0; i < 8; ++i) {
        b[2 * i] = BYTE(p[i] & 0xFF);
        b[2 * i + 1] = BYTE((p[i] >> 8) & 0xFF);
    }
    GlobalUnlock(block);
    return block;
}

// The drawing: rectangles, ellipses, lines, polygons and polylines of four points, filled or
// not, spread over the page.
void MakeDrawing(ObjectList& list) {
    // Worked example: i = 3 gives a polygon at (111, 159), 13 wide and 11 high, so its rectangle
    // is {111, 159, 124, 170}. The modulo comes before the narrowing cast, as i * 53 alone would
    // soon outgrow 16 bits.
    for (int i = 0; i < kObjects; ++i) {
        const std::int16_t x = std::int16_t((i * 37) % 2000), y = std::int16_t((i * 53) % 1500);
        const int w = 10 + i % 50, h = 8 + i % 30;
        DrawingObject* o = nullptr;
        switch (i % 5) {
            case 0:
            case 1:
                o = NewRectObject(i % 5 ? KIND_ELLIPSE : KIND_RECTANGLE,
                                  {x, y, std::int16_t(x + w), std::int16_t(y + h)}, 0, 0);
                break;
            case 2:
                o = NewLineObject(x, y, x + w, y + h);
                break;
            default:
                o = NewDrawingObject();
                o->kind = i % 5 == 3 ? KIND_POLYGON : KIND_POLYLINE;
                o->rect = {x, y, std::int16_t(x + w), std::int16_t(y + h)};
                o->originX = x;
                o->originY = y;
                o->area.points.points = PointsBlock(w, h);
                o->area.points.pointCount = 4;
                break;
        }
        // The red part steps with the index, so neighbouring objects never share a pen colour.
        o->penColor = RGB(i % 256, 0, 0);
        // The fill cycles by three against five kinds, so within 15 objects each kind has had both
        // values.
        o->area.filled.fillStyle = i % 3 ? 64 : 0;
        LinkObjectAtEnd(list, o);
    }
}

void BM_ExportMetafile(benchmark::State& state) {
    if (!StartProgram()) {
        state.SkipWithError("the program did not start");
        return;
    }
    ObjectList list;
    MakeDrawing(list);
    HDC dc = GetDC(Wnd->canvasWindow);
    for (auto _ : state) {
        const HMETAFILE metafile = RenderListToMetafile(list, dc, nullptr, FALSE);
        benchmark::DoNotOptimize(metafile);
        // Each pass makes a new metafile, so it is deleted inside the loop; that cost is part of
        // the measured time.
        DeleteMetaFile(metafile);
    }
    ReleaseDC(Wnd->canvasWindow, dc);
    FreeObjectList(list);
}
BENCHMARK(BM_ExportMetafile)->Unit(benchmark::kMillisecond);

void BM_ExportMicrografxDraw(benchmark::State& state) {
    if (!StartProgram()) {
        state.SkipWithError("the program did not start");
        return;
    }
    ObjectList list;
    MakeDrawing(list);
    std::vector<BYTE> bytes;
    for (auto _ : state) {
        BuildMicrografxDrawing(list, 2, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    // The total multiplies the size left by the last pass by the number of passes, which holds as
    // long as every pass yields the same number of bytes.
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes.size()));
    FreeObjectList(list);
}
BENCHMARK(BM_ExportMicrografxDraw)->Unit(benchmark::kMillisecond);

void BM_ImportMicrografxDraw(benchmark::State& state) {
    if (!StartProgram()) {
        state.SkipWithError("the program did not start");
        return;
    }
    ObjectList list;
    MakeDrawing(list);
    std::vector<BYTE> bytes;
    BuildMicrografxDrawing(list, 2, bytes);
    // Only the bytes are needed from here on, so the source objects go before the timing starts.
    FreeObjectList(list);
    for (auto _ : state) {
        // Declared inside the loop so that each pass parses into an empty drawing and the count
        // check cannot see objects of an earlier one.
        MgxDrawing drawing;
        if (ParseMicrografxDrawing(bytes, drawing) != MGX_STATUS_OK ||
            drawing.objects.count != kObjects) {
            state.SkipWithError("the file did not read back");
            break;
        }
    }
}
BENCHMARK(BM_ImportMicrografxDraw)->Unit(benchmark::kMillisecond);

// A CGM of 10,000 primitives: rectangles, circles, polygons and polylines, filled or hollow.
std::vector<BYTE> CgmOfPrimitives() {
    std::vector<BYTE> b;
    // CGM's binary encoding puts the high byte first, the reverse of the point blocks above.
    const auto word = [&b](int v) {
        b.push_back(BYTE((v >> 8) & 0xFF));
        b.push_back(BYTE(v & 0xFF));
    };
    // An element is a header word of class, id and parameter length in bytes, then the parameters.
    // A circle has three words, so its header is 4 << 12 | 12 << 5 | 6 = 0x4186. Parameters are
    // whole words, so the length is even and needs no padding byte.
    const auto element = [&](int cls, int id, std::initializer_list<int> words) {
        const int n = int(words.size()) * 2;
        if (n < 31) {
            word(cls << 12 | id << 5 | n);
        } else {
            // A length field of 31 is the mark of the long form, where the real length follows in
            // a word of its own; hence the short form ends at 30.
            word(cls << 12 | id << 5 | 31);
            word(n);
        }
        for (int v : words) {
            word(v);
        }
    };
    element(0, 1, {});
    element(0, 3, {});
    // The extent leaves room for every primitive: x reaches at most 18999 + 300 and y at most
    // 13999 + 300.
    element(2, 6, {0, 0, 20000, 15000});
    element(0, 4, {});
    for (int i = 0; i < kObjects; ++i) {
        const int x = (i * 37) % 19000, y = (i * 53) % 14000;
        element(5, 22, {i % 2});
        switch (i % 4) {
            case 0:
                element(4, 11, {x, y, x + 300, y + 200});
                break;
            case 1:
                element(4, 12, {x + 100, y + 100, 100});
                break;
            case 2:
                element(4, 7, {x, y, x + 200, y, x + 100, y + 300});
                break;
            default:
                element(4, 1, {x, y, x + 100, y + 50, x + 200, y, x + 300, y + 80});
                break;
        }
    }
    element(0, 5, {});
    element(0, 2, {});
    return b;
}

void BM_ImportCgm(benchmark::State& state) {
    if (!StartProgram()) {
        state.SkipWithError("the program did not start");
        return;
    }
    const std::vector<BYTE> bytes = CgmOfPrimitives();
    std::vector<CgmSkipped> skipped;
    for (auto _ : state) {
        ReadCgm(
            bytes, [](const CgmPrimitive& p) { KRV_CREATESYMBOLFROMCGM(&p); }, skipped);
        state.PauseTiming();
        if (Wnd->objects.count != kObjects) {
            state.SkipWithError("the primitives did not all arrive");
        }
        // The next pass counts from zero again only because the list is emptied here, outside the
        // timing.
        FreeObjectList(Wnd->objects);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportCgm)->Unit(benchmark::kMillisecond);

}  // namespace
