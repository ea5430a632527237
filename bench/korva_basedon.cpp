// Applying the Based On looks of a table: 2,500 to 10,000 record symbols, each tested against a
// chain of three conditions (the last one holds for a third of them), inside the program started
// on the headless desktop. Each condition compiles once, so the time should grow linearly.
#include <benchmark/benchmark.h>
#include <win16/kernel_testing.h>
#include <win16/resource.h>
#include <win16/testing.h>

#include <random>
#include <string>

#include "bench/program.h"
#include "app/document.h"
#include "app/memory.h"
#include "app/objects.h"
#include "app/shell.h"
#include "data/conditions.h"
#include "data/tables.h"
#include "draw/tools.h"

namespace {

void AddCondition(KceTable* table, const char* test, COLORREF fill, BYTE size) {
    ConditionBlock* block = NewCondition();
    block->text = std::string(table->name) + "." + test;
    ConditionLook look = HeadLook(*block);
    look.parts = BYTE(0xC0 | size);
    look.fillColor = fill;
    look.fillFlags = 0;
    look.factor = 1.5;
    SetHeadLook(*block, look);
    ConditionBlock** end = &table->conditions;
    while (*end) {
        end = &(*end)->next;
    }
    *end = block;
}

void ApplyLooks(benchmark::State& state) {
    if (!StartProgram()) {
        state.SkipWithError("the program did not start");
        return;
    }
    const int count = int(state.range(0));
    static int run = 0;  // each run makes a table of its own
    KceTable* table = NewTable(CurrentDocument, "Looks" + std::to_string(++run));
    AddAttribute(HWND{}, table, "Flow", 'N', ' ', "", 10, 2);
    std::mt19937 random(5);
    for (int i = 0; i < count; ++i) {
        DrawingObject* box = NewRectObject(KIND_RECTANGLE, {0, 0, 40, 20}, 0, 0);
        auto* symbol = new DrawingObject;
        symbol->kind = KIND_RECORD_SYMBOL;
        ObjectListAppend(symbol->area.record.members, box);
        box->parent = symbol;
        symbol->rect = {0, 0, 40, 20};
        ObjectListAppend(Wnd->objects, symbol);
        char fields[16];
        std::snprintf(fields, sizeof fields, "%10.2f", double(random() % 300));
        const std::string_view text = fields;
        CreateRecord(table, &text, RECORD_SHOWN, "", symbol, true);
    }
    AddCondition(table, "Flow > 250", RGB(255, 0, 0), LOOK_PART_SIZE | LOOK_SIZE_WIDTH);
    AddCondition(table, "Flow > 200", RGB(0, 0, 255), 0);
    AddCondition(table, "Flow > 100", RGB(0, 255, 0), LOOK_PART_SIZE | LOOK_SIZE_BOTH);
    for (auto _ : state) {
        ApplyTableConditionsAll(table);
        state.PauseTiming();
        ApplyBasedOnAll(false);
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
    FreeObjectList(Wnd->objects);
}

}  // namespace

BENCHMARK(ApplyLooks)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
