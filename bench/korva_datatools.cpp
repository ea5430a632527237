// The data tools on large tables, inside the program started on the headless desktop: sorting
// the records of a table by a number and by a text attribute (25,000 to 100,000 records, which
// should grow as n log n), and placing a table's record symbols, each with a new record and its
// value laid out (2,500 to 10,000 symbols, which should grow linearly).
#include <benchmark/benchmark.h>
#include <win16/kernel_testing.h>
#include <win16/resource.h>
#include <win16/testing.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "bench/program.h"
#include "app/document.h"
#include "app/memory.h"
#include "app/objects.h"
#include "app/shell.h"
#include "data/display.h"
#include "data/sort.h"
#include "data/tablebuild.h"
#include "data/tables.h"
#include "draw/duplicate.h"
#include "draw/groups.h"
#include "draw/tools.h"

namespace {

// A table of `count` records with a number and a text attribute of random values.
KceTable* FilledTable(const std::string& name, int count) {
    KceTable* table = NewTable(CurrentDocument, name);
    AddAttribute(HWND{}, table, "Flow", 'N', ' ', "", 10, 2);
    AddAttribute(HWND{}, table, "Kind", 'C', ' ', "", 12, 0);
    std::mt19937 random(7);
    for (int i = 0; i < count; ++i) {
        char fields[32];
        std::snprintf(fields, sizeof fields, "%10.2f%-12.12s", double(random() % 1000000) / 100.0,
                      ("k" + std::to_string(random() % 50000)).c_str());
        const std::string_view text = fields;
        CreateRecord(table, &text, RECORD_SHOWN, "", nullptr, true);
    }
    return table;
}

// The record chain put back in a random order, as before a first sort.
void Shuffle(KceTable& table) {
    std::vector<KceObject*> records;
    for (KceObject* r = table.firstRecord; r; r = r->next) {
        records.push_back(r);
    }
    std::shuffle(records.begin(), records.end(), std::mt19937(11));
    KceObject** link = &table.firstRecord;
    for (KceObject* r : records) {
        *link = r;
        link = &r->next;
    }
    *link = nullptr;
    table.RecordChainEdited();
}

void SortBy(benchmark::State& state, const char* attribute) {
    if (!StartProgram()) {
        state.SkipWithError("the program did not start");
        return;
    }
    const int count = int(state.range(0));
    const std::string name = std::string("Sort") + attribute + std::to_string(count);
    KceTable* table = FindTableByName(CurrentDocument, name);
    if (!table) {
        table = FilledTable(name, count);
    }
    for (auto _ : state) {
        state.PauseTiming();
        Shuffle(*table);
        state.ResumeTiming();
        SortTableRecords(name, attribute, 1);
    }
    state.SetComplexityN(count);
}

void BM_SortByNumber(benchmark::State& state) {
    SortBy(state, "Flow");
}
void BM_SortByText(benchmark::State& state) {
    SortBy(state, "Kind");
}
BENCHMARK(BM_SortByNumber)
    ->Arg(25'000)
    ->Arg(50'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_SortByText)
    ->Arg(25'000)
    ->Arg(50'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

// Placing `count` record symbols of a table whose template shows the number at Top.
void BM_PlaceRecordSymbols(benchmark::State& state) {
    if (!StartProgram()) {
        state.SkipWithError("the program did not start");
        return;
    }
    const int count = int(state.range(0));
    const std::string name = "Place" + std::to_string(count);
    KceTable* table = FindTableByName(CurrentDocument, name);
    if (!table) {
        table = FilledTable(name, 0);
        SetDisplaySlot(table->displayRecord, ' ', 'T', 0, 10);
        DrawingObject* box = NewRectObject(KIND_RECTANGLE, RECT{0, 0, 60, 40}, 0, 0);
        ObjectList members{};
        LinkObjectAtEnd(members, box);
        table->prototype = MakeGroupObject(KIND_RECORD_SYMBOL, members);
    }
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            const std::int16_t x = std::int16_t(100 + (i % 100) * 70);
            const std::int16_t y = std::int16_t(100 + (i / 100) * 50);
            PlaceTableSymbol(table, RECT{x, y, std::int16_t(x + 60), std::int16_t(y + 40)},
                             DuplicateObject(*table->prototype, false));
        }
        state.PauseTiming();
        FreeObjectList(Wnd->objects);
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_PlaceRecordSymbols)
    ->Arg(2'500)
    ->Arg(5'000)
    ->Arg(10'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
