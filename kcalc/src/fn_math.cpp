/*
 * Computes the numeric rules of the mathematical functions on plain doubles and keeps the
 * pseudo-random state behind RAND. The generator is one shared object, so each draw depends on the
 * draws before it. Seeding has to come before the first draw to govern the whole sequence, because
 * drawing does not check for it.
 */
#include <cmath>

#include "fn_math.h"

namespace kcalc::math {

double Trunc(double x) {
    return std::trunc(x);
}

double Fact(double x) {
    double product = 1.0;
    // 4.7 gives 2 x 3 x 4 = 24. The infinity test keeps a huge x from looping on after 171 has
    // overflowed the product.
    for (double i = 2; i <= x && !std::isinf(product); ++i) {
        product *= i;
    }
    return product;
}

namespace {

// Beyond this x^2 would overflow; there sqrt(x^2 +- 1) is x to the last bit, and ln(x + x) is
// taken as ln 2 + ln x.
constexpr double kSquareLimit = 1e150;

}  // namespace

double Asinh(double x) {
    return std::asinh(x);
}

double Acosh(double x) {
    if (x < 1) {
        return kOutOfDomain;
    }
    if (x > kSquareLimit) {
        return std::log(2.0) + std::log(x);
    }
    return std::log(x + std::sqrt(std::pow(x, 2.0) - 1));
}

double Atanh(double x) {
    if (std::fabs(x) >= 1) {
        return kOutOfDomain;
    }
    return 0.5 * std::log((x + 1) / (1 - x));
}

void RandomGenerator::SeedOnce(std::uint16_t seed) {
    if (!seeded_) {
        state_ = seed;
        seeded_ = true;
    }
}

int RandomGenerator::Draw() {
    // Unsigned arithmetic wraps modulo 2^32, as the recurrence needs. From state 1 the next state
    // is 22695478, whose draw is 346.
    state_ = state_ * 22695477u + 1u;
    return static_cast<int>((state_ >> 16) & 0x7FFFu);
}

double RandomGenerator::Below(double x) {
    const int draw = Draw();
    const double m = std::fabs(std::trunc(x));
    if (m < 1) {
        return 0.0;
    }
    // A draw of 346 with x = 10 or -10 gives 6.
    return std::fmod(static_cast<double>(draw), m);
}

RandomGenerator& TheRandomGenerator() {
    static RandomGenerator generator;
    return generator;
}

}  // namespace kcalc::math
