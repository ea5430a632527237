// Test helpers of the function library: value units made in one expression, and operations
// applied inside an error frame, written as text ("!509" when they raise). Every operand is
// deleted again and nothing made may stay alive.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document_fixture.h"
#include "kcalc/formula.h"
#include "kcalc/tracked.h"
#include "kcalc/unit.h"
#include "value_text.h"

namespace fn_test {

inline KcfUnit* Num(double value) {
    return new KcfFloat(value);
}
inline KcfUnit* Nums(std::vector<double> values) {
    return new KcfFloatL(std::move(values));
}
inline KcfUnit* Str(const char* text) {
    return new KcfString(text);
}
inline KcfUnit* Strs(std::vector<std::string> texts) {
    return new KcfStringL(std::move(texts));
}
inline KcfUnit* Truth(Boolean value) {
    return new KcfBool(value);
}
inline KcfUnit* Truths(std::vector<Boolean> values) {
    return new KcfBoolL(std::move(values));
}
inline KcfUnit* Nan() {
    return new KcfNAN;
}

// The operation's result as text; the operands are deleted.
inline std::string Applied(const std::vector<KcfUnit*>& operands,
                           const std::function<KcfUnit*(const std::vector<KcfUnit*>&)>& operation) {
    const long live = KcfTracked::LiveCount();
    std::string out;
    {
        KcfErrorFrame frame;
        try {
            std::unique_ptr<KcfUnit> result(operation(operands));
            out = ValueText(result.get());
        } catch (const KcfFormulaError& error) {
            out = "!" + std::to_string(error.record.code);
        }
        for (KcfUnit* operand : operands) {
            delete operand;
        }
    }
    EXPECT_EQ(KcfTracked::LiveCount(), live - static_cast<long>(operands.size()));
    return out;
}

inline std::string Applied(KcfUnit* (*operation)(KcfUnit*), KcfUnit* operand) {
    return Applied({operand},
                   [operation](const std::vector<KcfUnit*>& x) { return operation(x[0]); });
}

// A document with a table of three records, one of two records and one without records.
class FormulaTest : public testing::Test {
  protected:
    FormulaTest() {
        items = doc.AddTable("Items");
        doc.AddAttribute(items, "Num", 'N', 6);
        doc.AddAttribute(items, "Seq", 'N', 6);
        doc.AddAttribute(items, "Txt", 'C', 8);
        doc.AddAttribute(items, "Flag", 'L', 1);
        doc.AddAttribute(items, "Day", 'C', 10);
        doc.AddAttribute(items, "Code", 'C', 6);
        first = doc.AddRecord(items, "I1", {"1", "1", "T", "T", "01/01/90", "1"});
        second = doc.AddRecord(items, "I2", {"0", "2", "F", "F", "02/29/2000", "x"});
        third = doc.AddRecord(items, "I3", {"2", "3", "t", "T", "13/01/90", "2.5"});
        small = doc.AddTable("Small");
        doc.AddAttribute(small, "Seq", 'N', 6);
        doc.AddRecord(small, "S1", {"5"});
        doc.AddRecord(small, "S2", {"1"});
        empty = doc.AddTable("Empty");
        doc.AddAttribute(empty, "Num", 'N', 6);
    }

    // The value of a formula text as text, "!code" after a failed compilation or evaluation.
    std::string Value(const char* text, KceObject* record = nullptr) {
        const long live = KcfTracked::LiveCount();
        std::string out;
        {
            KcfFormula formula(text, doc.document, nullptr);
            if (formula.GetErr() != 0) {
                return "!" + std::to_string(formula.GetErr());
            }
            std::unique_ptr<KcfUnit> unit(record ? formula.evaluate(record) : formula.evaluate());
            out = formula.GetErr() != 0 ? "!" + std::to_string(formula.GetErr())
                                        : ValueText(unit.get());
        }
        EXPECT_EQ(KcfTracked::LiveCount(), live) << text;
        return out;
    }

    // The number a formula text gives; not-a-number when it gives no single number.
    double Number(const char* text, KceObject* record = nullptr) {
        KcfFormula formula(text, doc.document, nullptr);
        std::unique_ptr<KcfUnit> unit(record ? formula.evaluate(record) : formula.evaluate());
        double value = std::nan("");
        if (unit != nullptr) {
            unit->getVal(value);
        }
        return value;
    }

    // The numbers a formula text gives as a list; empty when it gives no list.
    std::vector<double> Numbers(const char* text, KceObject* record = nullptr) {
        KcfFormula formula(text, doc.document, nullptr);
        std::unique_ptr<KcfUnit> unit(record ? formula.evaluate(record) : formula.evaluate());
        double* values = nullptr;
        if (unit == nullptr || !unit->getVal(values)) {
            return {};
        }
        return std::vector<double>(values, values + unit->getSize());
    }

    TestDocument doc;
    KceTable* items;
    KceTable* small;
    KceTable* empty;
    KceObject* first;
    KceObject* second;
    KceObject* third;
};

}  // namespace fn_test
