// Compiles and evaluates arbitrary texts as formulas and searches against a small document:
// nothing may crash, leak or leave a tracked object alive.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "document_fixture.h"
#include "kcalc/formula.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TestDocument* doc = [] {
        auto* d = new TestDocument;
        KceTable* parts = d->AddTable("Parts");
        d->AddAttribute(parts, "Name", 'C', 8);
        d->AddAttribute(parts, "Price", 'N', 8);
        d->AddAttribute(parts, "InStock", 'L', 1);
        d->AddRecord(parts, "Bolt", {"Bolt", "2.5", "T"});
        d->AddRecord(parts, "Nut", {"Nut", "1", "F"});
        d->AddFormula("F1", 3);
        return d;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find('\0') != std::string::npos) {
        return 0;
    }
    const long live = KcfTracked::LiveCount();
    {
        KcfFormula formula("Parts", text.c_str(), doc->document, "Fuzz");
        std::unique_ptr<KcfUnit> value(formula.evaluate());
        std::unique_ptr<KcfUnit> first(
            formula.evaluate(doc->document->GetFirstTable()->firstRecord));
        KcfSearch search(text.c_str(), doc->document, nullptr);
        std::unique_ptr<KcgList_KcgObjectP> found(search.evaluate());
    }
    if (KcfTracked::LiveCount() != live) {
        std::abort();
    }
    return 0;
}
