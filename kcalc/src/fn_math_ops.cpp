// The mathematical functions over value units.
#include <cmath>

#include "fn_math.h"
#include "fn_operations.h"
#include "fn_units.h"

namespace kcalc::op {

KcfUnit* Sqrt(KcfUnit* x) {
    // std::sqrt is overloaded, so a lambda fixes the double version. A negative number yields
    // not-a-number, not the -1 that Acosh uses.
    return MapNumbers(x, [](double v) { return std::sqrt(v); });
}

KcfUnit* Rand(KcfUnit* x) {
    // Each call of the lambda advances the one shared generator, even when |v| is below 1 and the
    // result is 0.
    return MapNumbers(x, [](double v) { return math::TheRandomGenerator().Below(v); });
}

KcfUnit* Sq(KcfUnit* x) {
    return MapNumbers(x, [](double v) { return v * v; });
}

KcfUnit* Fact(KcfUnit* x) {
    // The math:: prefix matters: a bare Fact would name the function being defined here.
    return MapNumbers(x, math::Fact);
}

KcfUnit* Log(KcfUnit* x) {
    // Base 10, so 1000 gives 3; Ln below is the natural logarithm.
    return MapNumbers(x, [](double v) { return std::log10(v); });
}

KcfUnit* Ln(KcfUnit* x) {
    return MapNumbers(x, [](double v) { return std::log(v); });
}

KcfUnit* Exp(KcfUnit* x) {
    return MapNumbers(x, [](double v) { return std::exp(v); });
}

KcfUnit* Abs(KcfUnit* x) {
    return MapNumbers(x, [](double v) { return v < 0 ? -v : v; });
}

KcfUnit* Trunc(KcfUnit* x) {
    return MapNumbers(x, math::Trunc);
}

KcfUnit* Sin(KcfUnit* x) {
    // Angles are in radians, here and in the other trigonometric functions.
    return MapNumbers(x, [](double v) { return std::sin(v); });
}

KcfUnit* Cos(KcfUnit* x) {
    return MapNumbers(x, [](double v) { return std::cos(v); });
}

KcfUnit* Tan(KcfUnit* x) {
    return MapNumbers(x, [](double v) { return std::tan(v); });
}

KcfUnit* Asin(KcfUnit* x) {
    // Outside -1 to 1 both asin and acos give not-a-number.
    return MapNumbers(x, [](double v) { return std::asin(v); });
}

KcfUnit* Acos(KcfUnit* x) {
    return MapNumbers(x, [](double v) { return std::acos(v); });
}

KcfUnit* Atan(KcfUnit* x) {
    return MapNumbers(x, [](double v) { return std::atan(v); });
}

KcfUnit* Sinh(KcfUnit* x) {
    return MapNumbers(x, [](double v) { return std::sinh(v); });
}

KcfUnit* Cosh(KcfUnit* x) {
    return MapNumbers(x, [](double v) { return std::cosh(v); });
}

KcfUnit* Tanh(KcfUnit* x) {
    return MapNumbers(x, [](double v) { return std::tanh(v); });
}

KcfUnit* Asinh(KcfUnit* x) {
    return MapNumbers(x, math::Asinh);
}

KcfUnit* Acosh(KcfUnit* x) {
    // Below 1 the answer is -1, an ordinary number that later steps cannot tell from a computed
    // one.
    return MapNumbers(x, math::Acosh);
}

KcfUnit* Atanh(KcfUnit* x) {
    return MapNumbers(x, math::Atanh);
}

}  // namespace kcalc::op
