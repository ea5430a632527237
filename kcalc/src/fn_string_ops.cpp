// The string, date and time functions over value units.
#include <string>

#include "fn_operations.h"
#include "fn_string.h"
#include "fn_units.h"
#include "kcalc/datetime.h"

namespace kcalc::op {

KcfUnit* Value(KcfUnit* x) {
    if (IsNumberKind(x)) {
        // The numbers are copied because the new unit needs its own. A KcfNAN is not a number kind
        // and goes on to MapTexts, which answers it with a new KcfNAN.
        const auto numbers = NumbersOf(x);
        return MakeNumbers(IsListKind(x), std::vector<double>(numbers.begin(), numbers.end()));
    }
    return MapTexts(x, [](const std::string& t) { return text::LeadingNumber(t); });
}

KcfUnit* Len(KcfUnit* x) {
    // The length is in bytes, so a character stored as two bytes counts 2.
    return MapTexts(x, [](const std::string& t) { return static_cast<double>(t.size()); });
}

KcfUnit* Trim(KcfUnit* x) {
    // TrimLeading gives a view into t, and the result list needs texts of its own.
    return MapTexts(x, [](const std::string& t) { return std::string(text::TrimLeading(t)); });
}

KcfUnit* Upper(KcfUnit* x) {
    return MapTexts(x, [](const std::string& t) { return text::Upper(t); });
}

KcfUnit* Lower(KcfUnit* x) {
    return MapTexts(x, [](const std::string& t) { return text::Lower(t); });
}

// The texts of the argument stay as they are: each routine works on a copy.
KcfUnit* Dateval(KcfUnit* x) {
    // MapTexts alone would let a KcfNAN through as a new KcfNAN, so the kind is checked first.
    if (!IsTextKind(x)) {
        RaiseWrongKind();
    }
    return MapTexts(x, [](std::string copy) { return DateTextToSerial(copy); });
}

KcfUnit* Timeval(KcfUnit* x) {
    if (!IsTextKind(x)) {
        RaiseWrongKind();
    }
    return MapTexts(x, [](std::string copy) { return TimeTextToSeconds(copy); });
}

KcfUnit* Date() {
    std::string scratch;
    // Only the returned number becomes the result; the scratch text is dropped.
    return new KcfFloat(FormatLongDate(scratch));
}

KcfUnit* Time() {
    std::string scratch;
    return new KcfFloat(FormatCurrentTime(scratch));
}

}  // namespace kcalc::op
