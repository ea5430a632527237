// Copying a selection to the clipboard and pasting it back: 10,000 objects of which 1,000 are
// record symbols of one table, inside the program started on the headless desktop. Copy makes
// the private copy (with copies of the records and the table); Paste duplicates it into the
// drawing with a new record for each symbol. Both should grow linearly with the count.
#include <benchmark/benchmark.h>
#include <win16/kernel_testing.h>
#include <win16/resource.h>
#include <win16/testing.h>

#include <string>

#include "bench/program.h"
#include "app/adapter.h"
#include "app/document.h"
#include "app/memory.h"
#include "app/objects.h"
#include "app/shell.h"
#include "app/undo.h"
#include "data/tables.h"
#include "draw/duplicate.h"
#include "draw/tools.h"
#include "exchange/clipboard.h"
#include "exchange/paste.h"

namespace {

// `count` objects selected, every tenth a record symbol of the table "Parts".
void SelectedDrawing(int count) {
    RecordUndo(0);
    ClearSelection();
    FreeObjectList(Wnd->objects);
    KceTable* table = FindTableByName(CurrentDocument, "Parts");
    if (!table) {
        table = NewTable(CurrentDocument, "Parts");
        AddAttribute(HWND{}, table, "Name", 'C', ' ', "", 12, 0);
        DrawingObject* prototype = NewDrawingObject();
        prototype->kind = KIND_RECORD_SYMBOL;
        prototype->rect = {0, 0, 60, 30};
        DrawingObject* box = NewRectObject(KIND_RECTANGLE, {0, 0, 60, 30}, 0, 0);
        box->parent = prototype;
        LinkObjectAtEnd(prototype->area.record.members, box);
        table->prototype = prototype;
    }
    for (int i = 0; i < count; ++i) {
        const std::int16_t x = std::int16_t((i * 37) % 8000), y = std::int16_t((i * 53) % 6000);
        DrawingObject* o = nullptr;
        if (i % 10 == 0) {
            o = DuplicateObject(*table->prototype, false);
            OffsetRect(&o->rect, x, y);
            o->originX = x;
            o->originY = y;
            const std::string fields = "part" + std::to_string(i);
            const std::string_view text = fields;
            CreateRecord(table, &text, RECORD_SHOWN, {}, o, true);
        } else {
            o = NewRectObject(KIND_RECTANGLE, {x, y, std::int16_t(x + 40), std::int16_t(y + 20)},
                              0, 0);
        }
        ObjectListAppend(Wnd->objects, o);
        AddToSelection(o);
    }
    ComputeSelectionRect();
    SetSelectionKind(SELECTION_SEVERAL);
}

void BM_CopySelection(benchmark::State& state) {
    if (!StartProgram()) {
        state.SkipWithError("the program did not start");
        return;
    }
    SelectedDrawing(int(state.range(0)));
    for (auto _ : state) {
        CopyToClipboard(Wnd->frameWindow);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CopySelection)
    ->Arg(1000)
    ->Arg(10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// The paste into the drawing, taken away again (untimed) before the next one.
void BM_PasteSelection(benchmark::State& state) {
    if (!StartProgram()) {
        state.SkipWithError("the program did not start");
        return;
    }
    SelectedDrawing(int(state.range(0)));
    CopyToClipboard(Wnd->frameWindow);
    ClearSelection();
    for (auto _ : state) {
        PasteFromClipboard(Wnd->frameWindow, Wnd->objects, 10, 10);
        state.PauseTiming();
        state.counters["drawing"] = Wnd->objects.count;
        PerformUndo();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PasteSelection)
    ->Arg(1000)
    ->Arg(10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
