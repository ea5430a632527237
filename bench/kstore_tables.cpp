// Building a table record by record: 100,000 appends through KceTable::AddObject, each one
// announced to the document's listeners.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "../platform/kstore/tests/fixture.h"

namespace {

void BM_AppendRecords(benchmark::State& state) {
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto* drawing = new kstore_test::Drawing;
        KceTable* table = drawing->AddTable("Parts");
        drawing->AddAttribute(table, "Price", 'N', 8);
        state.ResumeTiming();
        for (int i = 0; i < count; ++i) {
            KceObject* record = AllocateRecord();
            std::snprintf(record->name, sizeof record->name, "Parts%d", i);
            record->state = RECORD_SHOWN;
            record->fieldBuffer = kstore_test::TextBlock("    1.00");
            table->AddObject(record);
        }
        benchmark::DoNotOptimize(table->recordCount);
        state.PauseTiming();  // giving the document back is not part of building it
        delete drawing;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AppendRecords)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
