// Building a table record by record: appends through KceTable::AddObject, records named by the
// engine (new KceObject(table, name) with no name, then AddObject), and giving new records
// their symbols on the drawing (KceDocument::PlaceObjects); each step announced to the
// document's listeners. Each should take time in proportion to the number of records.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "../platform/kstore/tests/fixture.h"

namespace {

// Times `work(drawing, table, count)` on a new drawing with a table "Parts" of one number
// attribute, after `prepare(drawing, table, count)`; neither preparing nor giving the drawing
// back is timed.
template <class Prepare, class Work>
void Measure(benchmark::State& state, Prepare prepare, Work work) {
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto* drawing = new kstore_test::Drawing;
        KceTable* table = drawing->AddTable("Parts");
        drawing->AddAttribute(table, "Price", 'N', 8, "1.00", 2);
        prepare(*drawing, table, count);
        state.ResumeTiming();
        work(*drawing, table, count);
        state.PauseTiming();
        delete drawing;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void NothingToPrepare(kstore_test::Drawing&, KceTable*, int) {}

void BM_AppendRecords(benchmark::State& state) {
    Measure(state, NothingToPrepare, [](kstore_test::Drawing&, KceTable* table, int count) {
        for (int i = 0; i < count; ++i) {
            KceObject* record = AllocateRecord();
            std::snprintf(record->name, sizeof record->name, "Parts%d", i);
            record->state = RECORD_SHOWN;
            record->fieldBuffer = kstore_test::TextBlock("    1.00");
            table->AddObject(record);
        }
        benchmark::DoNotOptimize(table->recordCount);
    });
}
BENCHMARK(BM_AppendRecords)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Records named by the engine, as the spreadsheet makes them: each name must be one that no
// other record of the table bears.
void BM_NewNamedRecords(benchmark::State& state) {
    Measure(state, NothingToPrepare, [](kstore_test::Drawing&, KceTable* table, int count) {
        for (int i = 0; i < count; ++i) {
            table->AddObject(new KceObject(table, nullptr));
        }
        benchmark::DoNotOptimize(table->recordCount);
    });
}
BENCHMARK(BM_NewNamedRecords)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

// Symbols for records already in their table (an import's new records): each record is looked
// for in its table before it gets its symbol.
void BM_PlaceObjects(benchmark::State& state) {
    KcgList_KcgObjectP* records = nullptr;
    Measure(
        state,
        [&](kstore_test::Drawing& drawing, KceTable* table, int count) {
            auto* prototype = new DrawingObject;
            prototype->kind = KIND_RECORD_SYMBOL;
            prototype->rect = RECT{0, 0, 20, 10};
            table->prototype = prototype;
            records = new KcgList_KcgObjectP;
            for (int i = 0; i < count; ++i) {
                char name[32];
                std::snprintf(name, sizeof name, "Parts%d", i);
                records->Append(drawing.AddRecord(table, name, "    1.00"));
            }
        },
        [&](kstore_test::Drawing& drawing, KceTable* table, int) {
            benchmark::DoNotOptimize(drawing.document->PlaceObjects(table, records));
        });
}
BENCHMARK(BM_PlaceObjects)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

}  // namespace
