// The function library's costs: SORT and MEDIAN of long lists, sorted ones included (the input
// that makes a last-element quicksort quadratic), a comparison and a reduction over a column of
// 60,000 records, and DDB with a period far beyond its step-by-step range.
#include <benchmark/benchmark.h>

#include <charconv>

#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "document_fixture.h"
#include "figures.h"
#include "fn_finance.h"
#include "fn_operations.h"
#include "kcalc/formula.h"

namespace {

std::vector<double> Values(std::size_t count, bool sorted) {
    std::vector<double> values(count);
    std::iota(values.begin(), values.end(), 0.0);
    if (!sorted) {
        std::shuffle(values.begin(), values.end(), std::mt19937(1));
    }
    return values;
}

void SortList(benchmark::State& state) {
    KcfFloatL list(Values(std::size_t(state.range(0)), state.range(1) != 0));
    for (auto _ : state) {
        std::unique_ptr<KcfUnit> sorted(kcalc::op::Sort(&list));
        benchmark::DoNotOptimize(sorted->getSize());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SortList)
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->ArgNames({"n", "sorted"})
    ->Unit(benchmark::kMillisecond);

void MedianOfList(benchmark::State& state) {
    KcfFloatL list(Values(std::size_t(state.range(0)), state.range(1) != 0));
    for (auto _ : state) {
        std::unique_ptr<KcfUnit> median(kcalc::op::Median(&list));
        benchmark::DoNotOptimize(median->getSize());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(MedianOfList)
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->ArgNames({"n", "sorted"})
    ->Unit(benchmark::kMillisecond);

struct Column {
    explicit Column(int records) {
        table = doc.AddTable("Parts");
        doc.AddAttribute(table, "Price", 'N', 8);
        doc.AddNumberRecords(table, records);
    }
    TestDocument doc;
    KceTable* table = nullptr;
};

void FormulaOverColumn(benchmark::State& state, const char* text) {
    Column column(60000);
    KcfFormula formula(text, column.doc.document, nullptr);
    for (auto _ : state) {
        std::unique_ptr<KcfUnit> result(formula.evaluate());
        benchmark::DoNotOptimize(result->getSize());
    }
}
BENCHMARK_CAPTURE(FormulaOverColumn, compare, "Parts.Price < 50")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FormulaOverColumn, median, "MEDIAN(Parts.Price)")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FormulaOverColumn, stdev, "STD(Parts.Price)")->Unit(benchmark::kMillisecond);

// A whole-column reduction over 10,000 and 60,000 records.
void ColumnReduction(benchmark::State& state, const char* text) {
    Column column(int(state.range(0)));
    KcfFormula formula(text, column.doc.document, nullptr);
    for (auto _ : state) {
        std::unique_ptr<KcfUnit> result(formula.evaluate());
        benchmark::DoNotOptimize(result->getSize());
    }
}
BENCHMARK_CAPTURE(ColumnReduction, sum, "SUM(Parts.Price)")
    ->Arg(10000)
    ->Arg(60000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ColumnReduction, avg, "AVG(Parts.Price)")
    ->Arg(10000)
    ->Arg(60000)
    ->Unit(benchmark::kMillisecond);

// A search whose condition holds a whole-column aggregate: the aggregate is computed once per
// evaluation, so the cost grows linearly with the records.
void SearchAboveAverage(benchmark::State& state) {
    Column column(int(state.range(0)));
    KcfSearch search("Parts.Price > AVG(Parts.Price)", column.doc.document, nullptr);
    for (auto _ : state) {
        std::unique_ptr<KcgList_KcgObjectP> found(search.evaluate());
        benchmark::DoNotOptimize(found->GetLength());
    }
}
BENCHMARK(SearchAboveAverage)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The baseline of a column reduction: each record's field read where it lies (its buffer
// locked), its leading blanks skipped and its number taken with std::from_chars.
double FromCharsSum(KceTable* table) {
    double total = 0;
    for (KceObject* record = table->firstRecord; record != nullptr; record = record->next) {
        const char* field = static_cast<const char*>(GlobalLock(record->fieldBuffer));
        const char* end = field + table->recordLength;
        while (field < end && *field == ' ') {
            ++field;
        }
        double value = 0;
        std::from_chars(field, end, value);
        total += value;
        GlobalUnlock(record->fieldBuffer);
    }
    return total;
}

// SUM and AVG over 60,000 records beside the from_chars loop over the same fields.
void ReductionVersusFromChars(benchmark::State& state, const char* text) {
    Column column(60000);
    KceTable* table = column.table;
    KcfFormula formula(text, column.doc.document, nullptr);
    korva_bench::Ratio(
        state,
        [&](korva_bench::Stopwatch&) {
            std::unique_ptr<KcfUnit> result(formula.evaluate());
            benchmark::DoNotOptimize(result->getSize());
        },
        [&](korva_bench::Stopwatch&) { benchmark::DoNotOptimize(FromCharsSum(table)); }, 1.5);
}
BENCHMARK_CAPTURE(ReductionVersusFromChars, sum, "SUM(Parts.Price)")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReductionVersusFromChars, avg, "AVG(Parts.Price)")
    ->Unit(benchmark::kMillisecond);

// The search X > AVG(X) over 10,000 records beside the SUM over the same records. Giving back
// the list found is not part of searching (as giving back a document is not part of opening it).
void SearchVersusSum(benchmark::State& state) {
    Column column(10000);
    KcfSearch search("Parts.Price > AVG(Parts.Price)", column.doc.document, nullptr);
    KcfFormula sum("SUM(Parts.Price)", column.doc.document, nullptr);
    korva_bench::Ratio(
        state,
        [&](korva_bench::Stopwatch& watch) {
            std::unique_ptr<KcgList_KcgObjectP> found(search.evaluate());
            benchmark::DoNotOptimize(found->GetLength());
            watch.Pause();
        },
        [&](korva_bench::Stopwatch&) {
            std::unique_ptr<KcfUnit> result(sum.evaluate());
            benchmark::DoNotOptimize(result->getSize());
        },
        3.0);
}
BENCHMARK(SearchVersusSum)->Unit(benchmark::kMillisecond);

void DecliningBalanceHugePeriod(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(kcalc::finance::Ddb(1000, 0, 1e7, 1e300, 2));
    }
}
BENCHMARK(DecliningBalanceHugePeriod)->Unit(benchmark::kMillisecond);

}  // namespace
