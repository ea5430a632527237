// The formula engine's costs: compiling a long formula, reading a number column of 10,000 and
// 60,000 records, and a search record by record over 1,000 to 10,000 records.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "document_fixture.h"
#include "kcalc/formula.h"

namespace {

// One table "Parts" with a number attribute "Price" of `records` records.
struct Parts {
    explicit Parts(int records) {
        KceTable* table = doc.AddTable("Parts");
        doc.AddAttribute(table, "Price", 'N', 8);
        doc.AddNumberRecords(table, records);
    }
    TestDocument doc;
};

void CompileLongFormula(benchmark::State& state) {
    Parts parts(10);
    std::string text = "Parts.Price";
    for (int i = 0; text.size() < 5000; ++i) {
        text += i % 3 == 0 ? " + ROUND(Parts.Price * 1.5, 2)" : i % 3 == 1 ? " - (2 ^ 3)" : " / 7";
    }
    for (auto _ : state) {
        KcfFormula formula(text.c_str(), parts.doc.document, nullptr);
        benchmark::DoNotOptimize(formula.GetErr());
    }
    state.counters["characters"] = double(text.size());
}
BENCHMARK(CompileLongFormula)->Unit(benchmark::kMicrosecond);

// Every value of the column, as the column functions read it.
void ReadNumberColumn(benchmark::State& state) {
    Parts parts(int(state.range(0)));
    KcfFormula formula("Parts.Price * 2", parts.doc.document, nullptr);
    for (auto _ : state) {
        std::unique_ptr<KcfUnit> values(formula.evaluate());
        benchmark::DoNotOptimize(values->getSize());
    }
}
BENCHMARK(ReadNumberColumn)->Arg(10000)->Arg(60000)->Unit(benchmark::kMillisecond);

// The condition is evaluated once for each record of the table.
void SearchRecordByRecord(benchmark::State& state) {
    Parts parts(int(state.range(0)));
    KcfSearch search("Parts.Price - 50", parts.doc.document, nullptr);
    for (auto _ : state) {
        std::unique_ptr<KcgList_KcgObjectP> found(search.evaluate());
        benchmark::DoNotOptimize(found->GetLength());
    }
}
BENCHMARK(SearchRecordByRecord)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
