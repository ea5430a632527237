// The financial functions over value units.
#include <array>

#include "fn_finance.h"
#include "fn_operations.h"
#include "fn_units.h"

namespace kcalc::op {

namespace {

// The numbers of the arguments, every one a KcfFloat; checked all before anything is computed.
template <std::size_t N>
std::array<double, N> Numbers(std::span<KcfUnit* const> arguments) {
    // N is the number of leading arguments read; further ones are ignored, which lets Npv take its
    // rate here and its list separately.
    std::array<double, N> numbers{};
    for (std::size_t i = 0; i < N; ++i) {
        // The index is tested first, so a missing argument raises the error instead of being read.
        // The line after the check relies on RaiseWrongKind not returning.
        if (i >= arguments.size() || arguments[i]->getType() != KtfFloat) {
            RaiseWrongKind();
        }
        numbers[i] = NumbersOf(arguments[i])[0];
    }
    return numbers;
}

}  // namespace

KcfUnit* Nper(std::span<KcfUnit* const> arguments) {
    // The names bind by position, so their order here is the argument order of the formula. An
    // undefined case arrives as -1 in an ordinary KcfFloat.
    const auto [r, pmt, pv, fv, t] = Numbers<5>(arguments);
    return new KcfFloat(finance::Nper(r, pmt, pv, fv, t));
}

KcfUnit* Pmt(std::span<KcfUnit* const> arguments) {
    const auto [r, n, pv, fv, t] = Numbers<5>(arguments);
    return new KcfFloat(finance::Pmt(r, n, pv, fv, t));
}

KcfUnit* Ppmt(std::span<KcfUnit* const> arguments) {
    const auto [r, per, n, pv, fv, t] = Numbers<6>(arguments);
    return new KcfFloat(finance::Ppmt(r, per, n, pv, fv, t));
}

KcfUnit* Pv(std::span<KcfUnit* const> arguments) {
    const auto [r, n, pmt, fv, t] = Numbers<5>(arguments);
    return new KcfFloat(finance::Pv(r, n, pmt, fv, t));
}

KcfUnit* Fv(std::span<KcfUnit* const> arguments) {
    const auto [r, n, pmt, pv, t] = Numbers<5>(arguments);
    return new KcfFloat(finance::Fv(r, n, pmt, pv, t));
}

KcfUnit* Npv(std::span<KcfUnit* const> arguments) {
    const auto [r] = Numbers<1>(arguments);
    // The flows must be a number list, even when there is only one. At a rate of 0.1 the flows 110
    // and 121 give 100 + 100 = 200.
    if (arguments.size() < 2 || arguments[1]->getType() != KtfFloatL) {
        RaiseWrongKind();
    }
    return new KcfFloat(finance::Npv(r, NumbersOf(arguments[1])));
}

KcfUnit* Sln(std::span<KcfUnit* const> arguments) {
    // A cost of 1000, a salvage of 100 and a life of 5 give (1000 - 100) / 5 = 180.
    const auto [cost, salvage, life] = Numbers<3>(arguments);
    return new KcfFloat(finance::Sln(cost, salvage, life));
}

KcfUnit* Syd(std::span<KcfUnit* const> arguments) {
    const auto [cost, salvage, life, period] = Numbers<4>(arguments);
    return new KcfFloat(finance::Syd(cost, salvage, life, period));
}

KcfUnit* Ddb(std::span<KcfUnit* const> arguments) {
    // With cost 1000, salvage 100, life 5, period 1 and factor 0, the rate is 2 / 5 and the result
    // 400.
    const auto [cost, salvage, life, period, factor] = Numbers<5>(arguments);
    return new KcfFloat(finance::Ddb(cost, salvage, life, period, factor));
}

KcfUnit* Vdb(std::span<KcfUnit* const> arguments) {
    // no_switch is a required number like the others; 0 allows the change to straight line.
    const auto [cost, salvage, life, start, end, factor, no_switch] = Numbers<7>(arguments);
    return new KcfFloat(finance::Vdb(cost, salvage, life, start, end, factor, no_switch));
}

}  // namespace kcalc::op
