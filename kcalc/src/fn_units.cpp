/*
 * Wraps computed elements in new units; the list flag, not the element count, picks the kind, so a
 * list of one stays a list.
 */
#include "fn_units.h"

namespace kcalc {

KcfUnit* MakeNumbers(bool list, std::vector<double> values) {
    if (list) {
        return new KcfFloatL(std::move(values));
    }
    // An empty vector makes at throw here.
    return new KcfFloat(values.at(0));
}

KcfUnit* MakeTexts(bool list, std::vector<std::string> texts) {
    if (list) {
        return new KcfStringL(std::move(texts));
    }
    return new KcfString(std::move(texts.at(0)));
}

KcfUnit* MakeTruths(bool list, std::vector<Boolean> truths) {
    if (list) {
        return new KcfBoolL(std::move(truths));
    }
    return new KcfBool(truths.at(0));
}

}  // namespace kcalc
