// The numeric rules of the mathematical functions and RAND's generator.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fn_math.h"

namespace {

using namespace kcalc::math;

// 3e9 and -5e12 do not fit a 32-bit integer, so a detour through one would spoil them. 1e300 has
// no fraction and must come back unchanged.
TEST(MathRules, TruncStaysInDoublesBeyond32Bits) {
    EXPECT_EQ(Trunc(-2.7), -2);
    EXPECT_EQ(Trunc(2.7), 2);
    EXPECT_EQ(Trunc(3e9 + 0.5), 3e9);
    EXPECT_EQ(Trunc(-5e12 - 0.25), -5e12);
    EXPECT_EQ(Trunc(1e300), 1e300);
}

// Below 1 there is nothing to multiply, so 0 and negative arguments give the empty product 1. 170!
// is the largest factorial a double holds, hence the relative tolerance.
TEST(MathRules, FactorialCountsUpToTheLargestIntegerNotAboveX) {
    EXPECT_EQ(Fact(5), 120);
    EXPECT_EQ(Fact(5.9), 120);
    EXPECT_EQ(Fact(1), 1);
    EXPECT_EQ(Fact(0), 1);
    EXPECT_EQ(Fact(-4), 1);
    EXPECT_NEAR(Fact(170), 7.257415615307999e306, 1e-12 * 7.257415615307999e306);
}

// 171! exceeds the range of a double. For 1e300 and infinity, counting up to the argument would
// never finish, so the loop must stop once the product is infinite.
TEST(MathRules, FactorialOfAHugeArgumentEndsAtInfinity) {
    EXPECT_TRUE(std::isinf(Fact(171)));
    EXPECT_TRUE(std::isinf(Fact(1e300)));
    EXPECT_TRUE(std::isinf(Fact(std::numeric_limits<double>::infinity())));
}

TEST(MathRules, InverseHyperbolics) {
    EXPECT_EQ(Acosh(0.5), -1);
    EXPECT_EQ(Acosh(1), 0);
    EXPECT_NEAR(Acosh(2), 1.3169578969248166, 1e-12);
    EXPECT_EQ(Atanh(1), -1);
    EXPECT_EQ(Atanh(-1), -1);
    EXPECT_EQ(Atanh(2), -1);
    EXPECT_NEAR(Atanh(0.5), 0.5493061443340548, 1e-12);
    EXPECT_NEAR(Asinh(-2.5), -1.6472311463710958, 1e-12);
    EXPECT_EQ(Asinh(0), 0);
}

TEST(MathRules, AsinhKeepsLargeNegativeArguments) {
    // ln(x + sqrt(x^2 + 1)) taken as it stands cancels to ln(0) here.
    EXPECT_NEAR(Asinh(-1e8), -19.11382792451231, 1e-9);
    EXPECT_NEAR(Asinh(-1e100), -std::asinh(1e100), 1e-9);
    EXPECT_DOUBLE_EQ(Asinh(-3), -Asinh(3));
}

TEST(MathRules, AsinhKeepsEveryDigitNearZero) {
    // asinh(x) = x - x^3 / 6 + ...; ln(x + sqrt(x^2 + 1)) keeps only half the digits here.
    for (const double x : {1e-10, -3e-9, 1e-300, 2.5e-5}) {
        SCOPED_TRACE(x);
        // The next term of the series is 3x^5 / 40, far below the tolerance even for 2.5e-5.
        EXPECT_NEAR(Asinh(x), x - x * x * x / 6, 1e-15 * std::fabs(x));
    }
}

TEST(MathRules, InverseHyperbolicsOfArgumentsTooLargeToSquare) {
    // The square overflows from about 1.3e154 on, and at 1e308 even 2x does, so ln(2x) must be
    // taken as ln(x) + ln(2).
    for (const double x : {1e151, 1e200, 1e308}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(Asinh(x), std::asinh(x), 1e-12 * std::asinh(x));
        EXPECT_NEAR(Asinh(-x), -std::asinh(x), 1e-12 * std::asinh(x));
        EXPECT_NEAR(Acosh(x), std::acosh(x), 1e-12 * std::acosh(x));
    }
    // On either side of the switch the two forms agree.
    EXPECT_NEAR(Asinh(1e150), Asinh(1.0000001e150), 1e-6);
}

TEST(MathRules, GeneratorDrawsBits16To30OfTheCongruence) {
    RandomGenerator generator;
    generator.SeedOnce(1);
    // Seed 1 has no bits from 16 up and would yield 0, so the state advances before the bits are
    // taken.
    EXPECT_EQ(generator.Draw(), 346);
    EXPECT_EQ(generator.Draw(), 130);
    EXPECT_EQ(generator.Draw(), 10982);
}

TEST(MathRules, GeneratorIsSeededOnlyOnce) {
    RandomGenerator generator;
    EXPECT_FALSE(generator.seeded());
    generator.SeedOnce(1);
    generator.SeedOnce(2);
    EXPECT_TRUE(generator.seeded());
    // The second seed is ignored, and seeding draws nothing.
    EXPECT_EQ(generator.state(), 1u);
}

// 6.9 counts as 6, giving 0 to 5, and the sign of the limit does not matter. A draw has 15 bits,
// so even a limit of 100000 yields at most 32767.
TEST(MathRules, RandLiesBelowTheTruncatedArgument) {
    RandomGenerator generator;
    generator.SeedOnce(7);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(generator.Below(1), 0);
        const double six = generator.Below(6.9);
        EXPECT_TRUE(six >= 0 && six <= 5 && six == std::trunc(six)) << six;
        const double negative = generator.Below(-6);
        EXPECT_TRUE(negative >= 0 && negative <= 5) << negative;
        EXPECT_LE(generator.Below(100000), 32767);
    }
}

TEST(MathRules, RandBelowOneGivesZero) {
    RandomGenerator generator;
    generator.SeedOnce(7);
    // All three truncate to 0, by which no remainder can be taken.
    for (const double x : {0.0, 0.5, -0.99}) {
        EXPECT_EQ(generator.Below(x), 0) << x;
    }
}

}  // namespace
