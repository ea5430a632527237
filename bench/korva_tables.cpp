// The table layer on 100,000 records in a table of 10 attributes: creating the records (also
// with names made unique, 5,000 and 50,000 of them), widening one attribute (every record's
// buffer rebuilt) and finding records by name.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/tables.h"
#include "figures.h"

namespace {

constexpr int kRecords = 100'000;
constexpr int kAttributes = 10;

// A document with one table of ten attributes, given back whole at the end.
struct Drawing {
    KceTable* firstTable = nullptr;
    KceTable* currentTable = nullptr;
    ObjectList objects{};
    DimensionRecord dimensions{};
    RulerGridSettings rulers{};
    KceDocument document{&firstTable, &currentTable, &objects, &dimensions, &rulers};
    KceTable* table = nullptr;

    Drawing() {
        table = NewTable(&document, "Pumps");
        const char types[] = "CNDLTCNCNC";
        for (int a = 0; a < kAttributes; ++a) {
            const char type = types[a];
            const int width = type == 'D' ? 10 : type == 'L' ? 1 : type == 'T' ? 8 : 12;
            AddAttribute(HWND{}, table, "Field" + std::to_string(a), type, ' ', "", width,
                         type == 'N' ? 2 : 0);
        }
    }
    ~Drawing() {
        while (KceObject* record = table->firstRecord) {
            table->firstRecord = record->next;
            GlobalFree(record->fieldBuffer);
            ReleaseRecord(record);
        }
        while (TableAttribute* attribute = table->firstAttribute) {
            table->firstAttribute = attribute->next;
            DisposeAttribute(attribute);
        }
        GlobalFree(table->displayRecord);
        firstTable = nullptr;
        ReleaseTable(table);
    }

    void Fill() {
        for (int r = 0; r < kRecords; ++r) {
            CreateRecord(table, nullptr, RECORD_SHOWN, "Record" + std::to_string(r), nullptr, true);
        }
    }
};

void BM_CreateRecords(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto* drawing = new Drawing;
        state.ResumeTiming();
        drawing->Fill();
        state.PauseTiming();
        delete drawing;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_CreateRecords)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same records made by the table layer alone (buffer of defaults, name), not entered in the
// table: what creating costs apart from the engine's entering of each record.
void BM_CreateRecordsNotEntered(benchmark::State& state) {
    Drawing drawing;
    std::vector<KceObject*> records;
    records.reserve(kRecords);
    for (auto _ : state) {
        for (int r = 0; r < kRecords; ++r) {
            records.push_back(CreateRecord(drawing.table, nullptr, RECORD_SHOWN,
                                           "Record" + std::to_string(r), nullptr, false));
        }
        state.PauseTiming();
        for (KceObject* record : records) {
            GlobalFree(record->fieldBuffer);
            ReleaseRecord(record);
        }
        records.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_CreateRecordsNotEntered)->Unit(benchmark::kMillisecond);

// Records made the way the program makes them: each name made unique in the table (one in ten
// asks for a name already taken and gets a generated one), then the record entered.
void BM_CreateUniquelyNamedRecords(benchmark::State& state) {
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto* drawing = new Drawing;
        state.ResumeTiming();
        for (int r = 0; r < count; ++r) {
            std::string name = r % 10 == 5 ? "Record0" : "Record" + std::to_string(r);
            UniqueRecordName(drawing->table, name);
            CreateRecord(drawing->table, nullptr, RECORD_SHOWN, name, nullptr, true);
        }
        state.PauseTiming();
        delete drawing;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CreateUniquelyNamedRecords)
    ->Arg(5'000)
    ->Arg(50'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Uniquely named records made on a new drawing; only the making is timed.
void MakeUniquelyNamed(korva_bench::Stopwatch& watch, int count) {
    watch.Pause();
    auto* drawing = new Drawing;
    watch.Resume();
    for (int r = 0; r < count; ++r) {
        std::string name = r % 10 == 5 ? "Record0" : "Record" + std::to_string(r);
        UniqueRecordName(drawing->table, name);
        CreateRecord(drawing->table, nullptr, RECORD_SHOWN, name, nullptr, true);
    }
    watch.Pause();
    delete drawing;
}

// The per-record cost of naming and entering 100,000 records beside that of 10,000 (ten runs).
void BM_UniquelyNamedRecordsLinearity(benchmark::State& state) {
    korva_bench::Ratio(
        state, [](korva_bench::Stopwatch& watch) { MakeUniquelyNamed(watch, 100'000); },
        [](korva_bench::Stopwatch& watch) {
            for (int i = 0; i < 10; ++i) {
                MakeUniquelyNamed(watch, 10'000);
            }
        },
        1.3);
}
BENCHMARK(BM_UniquelyNamedRecordsLinearity)->Unit(benchmark::kMillisecond);

void BM_WidenAttribute(benchmark::State& state) {
    Drawing drawing;
    drawing.Fill();
    int width = 12;
    for (auto _ : state) {
        std::string defaultText;
        width = width == 12 ? 20 : 12;
        ModifyAttribute(HWND{}, drawing.table, "Field1", 'N', ' ', defaultText, width, 2, 1);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_WidenAttribute)->Unit(benchmark::kMillisecond);

void BM_FindRecordByName(benchmark::State& state) {
    Drawing drawing;
    drawing.Fill();
    const std::vector<std::string> names = {"Record0", "record50000", "RECORD99999", "Missing"};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindRecord(drawing.table, names[i++ % names.size()]));
    }
}
BENCHMARK(BM_FindRecordByName)->Unit(benchmark::kMillisecond);

}  // namespace
