// Compiles and evaluates arbitrary texts as formulas and searches against a small document:
// nothing may crash, leak or leave a tracked object alive.
#include <kbase/testing.h>
#include <win16/kernel_testing.h>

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
    // A formula is a line of a dialog: longer texts add nothing but a corpus (and the fuzzer's
    // own records of it) that grows without bound over a long run.
    if (size > 1024) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find('\0') != std::string::npos) {
        return 0;
    }
    const long live = KcfTracked::LiveCount();
    const std::size_t blocks = win16::testing::LiveGlobalBlocks();
    const std::size_t objects = kbase::testing::LiveObjects();
    {
        KcfFormula formula("Parts", text.c_str(), doc->document, "Fuzz");
        std::unique_ptr<KcfUnit> value(formula.evaluate());
        std::unique_ptr<KcfUnit> first(
            formula.evaluate(doc->document->GetFirstTable()->firstRecord));
        KcfSearch search(text.c_str(), doc->document, nullptr);
        std::unique_ptr<KcgList_KcgObjectP> found(search.evaluate());
    }
    if (KcfTracked::LiveCount() != live || win16::testing::LiveGlobalBlocks() != blocks ||
        kbase::testing::LiveObjects() != objects) {
        std::abort();
    }
    return 0;
}
