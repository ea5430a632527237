// What the function library needs of the value model: the elements of a value unit read by
// kind, new units made from elements, and element-by-element mapping of one operand. A single
// value gives a single result and a list of n a list of n; a KcfNAN gives a new KcfNAN; every
// other kind raises 509.
#pragma once

#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "kcalc/unit.h"

namespace kcalc {

inline bool IsNumberKind(const KcfUnit* unit) {
    return unit->getType() == KtfFloat || unit->getType() == KtfFloatL;
}
inline bool IsTextKind(const KcfUnit* unit) {
    return unit->getType() == KtfString || unit->getType() == KtfStringL;
}
inline bool IsTruthKind(const KcfUnit* unit) {
    return unit->getType() == KtfBool || unit->getType() == KtfBoolL;
}
inline bool IsListKind(const KcfUnit* unit) {
    return unit->getType() == KtfFloatL || unit->getType() == KtfStringL ||
           unit->getType() == KtfBoolL;
}

// The elements of a unit of the kind named; call only for that kind.
inline std::span<const double> NumbersOf(const KcfUnit* unit) {
    return static_cast<const KcfNumbers*>(unit)->numbers();
}
inline std::span<const Boolean> TruthsOf(const KcfUnit* unit) {
    return static_cast<const KcfTruths*>(unit)->truths();
}
inline std::span<const std::string> TextsOf(const KcfUnit* unit) {
    if (unit->getType() == KtfString) {
        return {&static_cast<const KcfString*>(unit)->text(), 1};
    }
    return static_cast<const KcfStringL*>(unit)->texts();
}

// A single unit or a list of the elements.
KcfUnit* MakeNumbers(bool list, std::vector<double> values);
KcfUnit* MakeTexts(bool list, std::vector<std::string> texts);
KcfUnit* MakeTruths(bool list, std::vector<Boolean> truths);

inline KcfUnit* MakeResults(bool list, std::vector<double> values) {
    return MakeNumbers(list, std::move(values));
}
inline KcfUnit* MakeResults(bool list, std::vector<std::string> texts) {
    return MakeTexts(list, std::move(texts));
}

// f over every number of a KcfFloat or KcfFloatL, in element order.
template <class F>
KcfUnit* MapNumbers(KcfUnit* unit, F&& f) {
    if (unit->getType() == KtfNAN) {
        return new KcfNAN;
    }
    if (!IsNumberKind(unit)) {
        RaiseWrongKind();
    }
    const auto x = NumbersOf(unit);
    std::vector<double> results;
    results.reserve(x.size());
    for (const double value : x) {
        results.push_back(f(value));
    }
    return MakeNumbers(IsListKind(unit), std::move(results));
}

// f over every text of a KcfString or KcfStringL, in element order; f gives a double (a number
// result) or a std::string (a text result).
template <class F>
KcfUnit* MapTexts(KcfUnit* unit, F&& f) {
    using Result = std::decay_t<decltype(f(std::string()))>;
    if (unit->getType() == KtfNAN) {
        return new KcfNAN;
    }
    if (!IsTextKind(unit)) {
        RaiseWrongKind();
    }
    std::vector<Result> results;
    for (const std::string& text : TextsOf(unit)) {
        results.push_back(f(text));
    }
    return MakeResults(IsListKind(unit), std::move(results));
}

}  // namespace kcalc
