// One record edit in a document with 1,000 formulas of three references each: what the change
// listeners do, and how many of them are called.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "document_fixture.h"
#include "kcalc/formula.h"

namespace {

struct Counter {
    static void Heard(const KcgChangeIds&, void* context, void*) { ++*static_cast<long*>(context); }
};

void EditOneRecord(benchmark::State& state) {
    TestDocument doc;
    KceTable* table = doc.AddTable("Parts");
    doc.AddAttribute(table, "Price", 'N', 8);
    doc.AddAttribute(table, "Qty", 'N', 8);
    doc.AddNumberRecords(table, 100);
    KceTable* other = doc.AddTable("Tools");
    doc.AddAttribute(other, "Price", 'N', 8);
    doc.AddNumberRecords(other, 10);
    std::vector<std::unique_ptr<KcfFormula>> formulas;
    for (int i = 0; i < 1000; ++i) {
        const std::string name = "F" + std::to_string(i);
        const char* text = i % 2 ? "Parts.Price * Parts.Qty + Parts.Price"
                                 : "Tools.Price + Tools.Price * Tools.Price";
        formulas.push_back(std::make_unique<KcfFormula>(text, doc.document, name.c_str()));
    }
    long heard = 0;
    // Every listener of the document hears what this one hears: all records and formulas.
    ChangeListener counter(doc.document->GetNotifier(), Counter::Heard, 0x2C0F, &heard);
    KceObject* record = table->firstRecord;
    long edits = 0;
    for (auto _ : state) {
        for (auto& formula : formulas) {
            formula->Clean();
        }
        doc.document->ObjectValuesChanged(table, record);
        ++edits;
    }
    long dirty = 0;
    for (auto& formula : formulas) {
        dirty += formula->IsDirty();
    }
    state.counters["changes_sent"] = double(heard) / double(edits);
    state.counters["formulas_dirty"] = double(dirty);
}
BENCHMARK(EditOneRecord)->Unit(benchmark::kMicrosecond);

}  // namespace
