// Formula symbols inside the program started on the headless desktop, each beside the engine's
// own figure for the same formulas: recalculating a drawing of 1,000 formula symbols over a
// table of 10,000 records after one record edit, and Edit > Select's search
// "Parts.Price > AVG(Parts.Price)" over the 10,000 records with the hits selected. The program's
// figures should stay within a few times the engine's.
#include <benchmark/benchmark.h>
#include <kcalc/formula.h>
#include <win16/kernel_testing.h>
#include <win16/resource.h>
#include <win16/testing.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/adapter.h"
#include "app/document.h"
#include "app/memory.h"
#include "app/objects.h"
#include "app/shell.h"
#include "data/formuladefine.h"
#include "data/formularecord.h"
#include "data/formulas.h"
#include "data/formulasearch.h"
#include "data/tables.h"
#include "draw/groups.h"
#include "draw/tools.h"

extern const win16::ResourceTable korva_resources;

namespace {

constexpr int RECORDS = 10'000;
constexpr int FORMULAS = 1'000;
const char* const TEXTS[] = {"SUM(Parts.Price)", "AVG(Parts.Price)", "TMAX(Parts.Price)",
                             "COUNT(Parts.Price)"};

// The program with a table Parts of 10,000 records with symbols and 1,000 formula symbols,
// made once for the whole run.
bool Drawing() {
    static const bool made = [] {
        win16::testing::ResetKernel();
        win16::testing::ResetDesktop(1024, 768);
        testing_memory::ResetReserve();
        const HINSTANCE instance = win16::ProgramInstance();
        AttachResources(instance, korva_resources);
        if (AppInit(KRV_KORVA_WNDPROC, instance, HINSTANCE{}, "", SW_SHOWMAXIMIZED) == HWND{}) {
            return false;
        }
        KceTable* table = NewTable(CurrentDocument, "Parts");
        AddAttribute(HWND{}, table, "Price", 'N', ' ', "", 10, 2);
        std::mt19937 random(7);
        for (int i = 0; i < RECORDS; ++i) {
            DrawingObject* box = NewRectObject(KIND_RECTANGLE, RECT{0, 0, 20, 20}, 0, 0);
            ObjectList members{};
            LinkObjectAtEnd(members, box);
            DrawingObject* symbol = MakeGroupObject(KIND_RECORD_SYMBOL, members);
            ObjectListAppend(Wnd->objects, symbol);
            char fields[16];
            std::snprintf(fields, sizeof fields, "%10.2f", double(random() % 100000) / 100.0);
            const std::string_view text = fields;
            CreateRecord(table, &text, RECORD_SHOWN, "", symbol, true);
        }
        for (int i = 0; i < FORMULAS; ++i) {
            DrawingObject* box = NewRectObject(KIND_RECTANGLE, RECT{0, 0, 20, 20}, 0, 0);
            ObjectListAppend(Wnd->objects, box);
            ClearSelection();
            AddToSelection(box);
            DrawingObject* symbol = BuildFormulaSymbol();
            FormulaLock record(symbol);
            ReplaceTextBlock(record->formulaText, TEXTS[i % 4]);
            record->scope = SCOPE_ALL;
        }
        ClearSelection();
        RecalcFormulaSymbols(false);
        return true;
    }();
    return made;
}

// One record's price changed, as the Modify Object dialog changes it.
void EditOneRecord(int round) {
    KceObject* record = App->firstTable->firstRecord;
    const FieldPlace place = FindAttribute(App->firstTable, "Price");
    char price[16];
    std::snprintf(price, sizeof price, "%10.2f", double(round % 1000));
    StoreFieldValue(record, price, place.offset, place.width);
}

void BM_RecalculateAfterOneEdit(benchmark::State& state) {
    if (!Drawing()) {
        state.SkipWithError("the program did not start");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        EditOneRecord(++round);
        state.ResumeTiming();
        RecalcFormulaSymbols(false);
    }
}
BENCHMARK(BM_RecalculateAfterOneEdit)->Unit(benchmark::kMillisecond);

// The engine's own figure: the same 1,000 formulas compiled once, each evaluated after the edit.
void BM_EngineFormulasAfterOneEdit(benchmark::State& state) {
    if (!Drawing()) {
        state.SkipWithError("the program did not start");
        return;
    }
    std::vector<std::unique_ptr<KcfFormula>> formulas;
    for (int i = 0; i < FORMULAS; ++i) {
        formulas.emplace_back(new KcfFormula(TEXTS[i % 4], CurrentDocument, nullptr));
    }
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        EditOneRecord(++round);
        state.ResumeTiming();
        for (auto& formula : formulas) {
            delete formula->evaluate();
        }
    }
}
BENCHMARK(BM_EngineFormulasAfterOneEdit)->Unit(benchmark::kMillisecond);

const char* const ABOVE_AVERAGE = "Parts.Price > AVG(Parts.Price)";

// What the search dialog's OK does: the condition compiled, evaluated, its hits selected.
void BM_SelectAboveAverage(benchmark::State& state) {
    if (!Drawing()) {
        state.SkipWithError("the program did not start");
        return;
    }
    for (auto _ : state) {
        KcfSearch search(ABOVE_AVERAGE, CurrentDocument, nullptr);
        std::unique_ptr<KcgList_KcgObjectP> hits(search.evaluate());
        SelectSearchHits(*hits);
        state.PauseTiming();
        ClearSelection();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SelectAboveAverage)->Unit(benchmark::kMillisecond);

void BM_EngineSearchAboveAverage(benchmark::State& state) {
    if (!Drawing()) {
        state.SkipWithError("the program did not start");
        return;
    }
    for (auto _ : state) {
        KcfSearch search(ABOVE_AVERAGE, CurrentDocument, nullptr);
        delete search.evaluate();
    }
}
BENCHMARK(BM_EngineSearchAboveAverage)->Unit(benchmark::kMillisecond);

}  // namespace
