// The Data Editor on one table of many records: opening it (the sheet, its block of the whole
// table, its windows and the first paint) and paging down a screen at a time. The open should
// stay within a second for 100,000 records and a page within one 60 Hz frame (16 ms), a page
// costing the same whatever the table's size.
#include <benchmark/benchmark.h>
#include <kgrid/window.h>
#include <win16/kernel_testing.h>
#include <win16/testing.h>

#include <cstdio>
#include <memory>

#include "../platform/kstore/tests/fixture.h"

namespace {

std::unique_ptr<kstore_test::Drawing> TableOf(int records, KceTable*& table) {
    win16::testing::ResetKernel();
    win16::testing::ResetDesktop(1024, 768);
    auto drawing = std::make_unique<kstore_test::Drawing>();
    table = drawing->AddTable("Parts");
    drawing->AddAttribute(table, "Name", 'C', 10);
    drawing->AddAttribute(table, "Qty", 'N', 6);
    drawing->AddAttribute(table, "Cost", 'N', 8, nullptr, 2);
    char name[24];
    char fields[32];
    for (int i = 0; i < records; ++i) {
        std::snprintf(name, sizeof name, "P%d", i);
        std::snprintf(fields, sizeof fields, "part%-6d%6d%8.2f", i % 100000, i % 1000, i * 0.25);
        drawing->AddRecord(table, name, fields);
    }
    drawing->document->SelectTable(table);
    return drawing;
}

void OpenDataEditor(benchmark::State& state) {
    KceTable* table = nullptr;
    auto drawing = TableOf(int(state.range(0)), table);
    for (auto _ : state) {
        KcsSpreadSheet* sheet = KfsNewSheet(drawing->document);
        sheet->GetWindow()->Resize(800, 600);
        win16::testing::RunUntilIdle();
        state.PauseTiming();
        KfsCloseSheets(drawing->document);
        state.ResumeTiming();
    }
    state.SetLabel("goal: under 1 s at 100,000 records");
}
BENCHMARK(OpenDataEditor)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void PageDown(benchmark::State& state) {
    KceTable* table = nullptr;
    auto drawing = TableOf(int(state.range(0)), table);
    KcsSpreadSheet* sheet = KfsNewSheet(drawing->document);
    SpreadSheet* frame = sheet->GetWindow();
    frame->Resize(800, 600);
    win16::testing::RunUntilIdle();
    Work& grid = frame->GetWork();
    for (auto _ : state) {
        if (frame->GetInfo().topRow > 30000) {
            state.PauseTiming();
            grid.ScrollVertical(4, 0);  // back to the top, untimed
            state.ResumeTiming();
        }
        grid.KeyHandler(WM_KEYDOWN, VK_NEXT);
    }
    KfsCloseSheets(drawing->document);
    state.SetLabel("goal: under 16 ms a page, the same at every size");
}
BENCHMARK(PageDown)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
