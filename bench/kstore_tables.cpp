// Building a table record by record: appends through KceTable::AddObject, records named by the
// engine (new KceObject(table, name) with no name, then AddObject), giving new records their
// symbols on the drawing (KceDocument::PlaceObjects) and finding records by name
// (KceTable::FindRecord); each step announced to the document's listeners. Each should take
// time in proportion to the number of records.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "../platform/kstore/tests/fixture.h"
#include "figures.h"

namespace {

// Deletes the drawing, and has the allocator finish giving back its many small blocks now: it
// would otherwise do so at its next large request, inside the next timed run.
void GiveBack(kstore_test::Drawing* drawing) {
    delete drawing;
    malloc_trim(0);
}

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
        GiveBack(drawing);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void NothingToPrepare(kstore_test::Drawing&, KceTable*, int) {}

// Writes over more memory than the processor's caches hold, so that the timed work finds none of
// what was made before it in a cache: a small table just made would otherwise be read from the
// cache while a large one comes from memory, and the per-record figures would compare the
// caches rather than the work.
void EvictCaches() {
    static const std::vector<std::uint64_t> sweep((64u << 20) / sizeof(std::uint64_t), 1);
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < sweep.size(); i += 8) {  // one read a line: nothing to write back
        sum += sweep[i];
    }
    benchmark::DoNotOptimize(sum);
}

// Runs prepare and work on a new drawing as Measure does, timing only the work, which starts
// with nothing in the caches.
template <class Prepare, class Work>
void TimedOnce(korva_bench::Stopwatch& watch, int count, Prepare& prepare, Work& work) {
    watch.Pause();
    auto* drawing = new kstore_test::Drawing;
    KceTable* table = drawing->AddTable("Parts");
    drawing->AddAttribute(table, "Price", 'N', 8, "1.00", 2);
    prepare(*drawing, table, count);
    EvictCaches();
    watch.Resume();
    work(*drawing, table, count);
    watch.Pause();
    GiveBack(drawing);
}

// The per-record cost at 100,000 records beside that at 10,000 (ten runs of 10,000): linear
// work keeps the ratio near 1.
template <class Prepare, class Work>
void Linearity(benchmark::State& state, Prepare prepare, Work work) {
    korva_bench::Ratio(
        state, [&](korva_bench::Stopwatch& watch) { TimedOnce(watch, 100'000, prepare, work); },
        [&](korva_bench::Stopwatch& watch) {
            for (int i = 0; i < 10; ++i) {
                TimedOnce(watch, 10'000, prepare, work);
            }
        },
        1.3);
}

void AppendRecords(kstore_test::Drawing&, KceTable* table, int count) {
    for (int i = 0; i < count; ++i) {
        KceObject* record = AllocateRecord();
        std::snprintf(record->name, sizeof record->name, "Parts%d", i);
        record->state = RECORD_SHOWN;
        record->fieldBuffer = kstore_test::TextBlock("    1.00");
        table->AddObject(record);
    }
    benchmark::DoNotOptimize(table->recordCount);
}

void BM_AppendRecords(benchmark::State& state) {
    Measure(state, NothingToPrepare, AppendRecords);
}
BENCHMARK(BM_AppendRecords)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_AppendRecordsLinearity(benchmark::State& state) {
    Linearity(state, NothingToPrepare, AppendRecords);
}
BENCHMARK(BM_AppendRecordsLinearity)->Unit(benchmark::kMillisecond);

// Records named by the engine, as the spreadsheet makes them: each name must be one that no
// other record of the table bears.
void NewNamedRecords(kstore_test::Drawing&, KceTable* table, int count) {
    for (int i = 0; i < count; ++i) {
        table->AddObject(new KceObject(table, nullptr));
    }
    benchmark::DoNotOptimize(table->recordCount);
}

void BM_NewNamedRecords(benchmark::State& state) {
    Measure(state, NothingToPrepare, NewNamedRecords);
}
BENCHMARK(BM_NewNamedRecords)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

void BM_NewNamedRecordsLinearity(benchmark::State& state) {
    Linearity(state, NothingToPrepare, NewNamedRecords);
}
BENCHMARK(BM_NewNamedRecordsLinearity)->Unit(benchmark::kMillisecond);

// Symbols for records already in their table (an import's new records): each record is looked
// for in its table before it gets its symbol. The drawing holds at most 65,535 objects, so the
// list holds the first `placed` of every thousand records of the table: at every size each
// record of the list gets its symbol.
struct Placing {
    KcgList_KcgObjectP* records = nullptr;
    int placed = 1000;

    void Prepare(kstore_test::Drawing& drawing, KceTable* table, int count) {
        auto* prototype = new DrawingObject;
        prototype->kind = KIND_RECORD_SYMBOL;
        prototype->rect = RECT{0, 0, 20, 10};
        table->prototype = prototype;
        records = new KcgList_KcgObjectP;
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Parts%d", i);
            KceObject* record = drawing.AddRecord(table, name, "    1.00");
            if (i % 1000 < placed) {
                records->Append(record);
            }
        }
    }
    void Work(kstore_test::Drawing& drawing, KceTable* table) {
        benchmark::DoNotOptimize(drawing.document->PlaceObjects(table, records));
        records = nullptr;
    }
};

void BM_PlaceObjects(benchmark::State& state) {
    Placing placing;
    Measure(
        state,
        [&](kstore_test::Drawing& drawing, KceTable* table, int count) {
            placing.Prepare(drawing, table, count);
        },
        [&](kstore_test::Drawing& drawing, KceTable* table, int) { placing.Work(drawing, table); });
}
BENCHMARK(BM_PlaceObjects)->Arg(5'000)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_PlaceObjectsLinearity(benchmark::State& state) {
    Placing placing;
    placing.placed = 650;  // 65,000 of 100,000 records: as many as the drawing holds
    Linearity(
        state,
        [&](kstore_test::Drawing& drawing, KceTable* table, int count) {
            placing.Prepare(drawing, table, count);
        },
        [&](kstore_test::Drawing& drawing, KceTable* table, int) { placing.Work(drawing, table); });
}
BENCHMARK(BM_PlaceObjectsLinearity)->Unit(benchmark::kMillisecond);

// Records found by name (a formula's or an import's look-ups): the names of every record of the
// table, asked for in an order unrelated to the chain's.
struct Finding {
    std::vector<std::string> names;

    void Prepare(kstore_test::Drawing& drawing, KceTable* table, int count) {
        names.clear();
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Parts%d", i);
            drawing.AddRecord(table, name, "    1.00");
            names.push_back(name);
        }
        std::uint32_t seed = 1;
        for (std::size_t i = names.size(); i > 1; --i) {
            seed = seed * 1103515245u + 12345u;
            std::swap(names[i - 1], names[(seed >> 8) % i]);
        }
        benchmark::DoNotOptimize(table->FindRecord(""));  // the index is made before the timing
    }
    void Work(KceTable* table) {
        int found = 0;
        for (const std::string& name : names) {
            found += table->FindRecord(name.c_str()) != nullptr;
        }
        benchmark::DoNotOptimize(found);
    }
};

void BM_FindRecords(benchmark::State& state) {
    Finding finding;
    Measure(
        state,
        [&](kstore_test::Drawing& drawing, KceTable* table, int count) {
            finding.Prepare(drawing, table, count);
        },
        [&](kstore_test::Drawing&, KceTable* table, int) { finding.Work(table); });
}
BENCHMARK(BM_FindRecords)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_FindRecordsLinearity(benchmark::State& state) {
    Finding finding;
    Linearity(
        state,
        [&](kstore_test::Drawing& drawing, KceTable* table, int count) {
            finding.Prepare(drawing, table, count);
        },
        [&](kstore_test::Drawing&, KceTable* table, int) { finding.Work(table); });
}
BENCHMARK(BM_FindRecordsLinearity)->Unit(benchmark::kMillisecond);

}  // namespace
