// The statistical kernels. The expected values of the well-conditioned lists were computed with
// an independent statistics library.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "fn_stats.h"

namespace {

using namespace kcalc::stats;

// Checks the statistical kernels against known results, from ordinary lists through empty,
// constant, offset and long ones to lists holding not-a-numbers. Median gets a mutable vector of
// its own in each test, while the other kernels read const lists. Exact comparison is used where
// the result is representable, a tolerance where rounding may differ.
TEST(StatsKernels, WellConditionedLists) {
    const std::vector<double> four{1, 2, 3, 4};
    EXPECT_EQ(Sum(four), 10);
    EXPECT_EQ(Average(four), 2.5);
    EXPECT_EQ(Product(four), 24);
    EXPECT_EQ(Largest(four), 4);
    EXPECT_EQ(Smallest(four), 1);
    // The squared deviations from 2.5 add up to 5; the sample form divides by 3, the population
    // form by 4.
    EXPECT_NEAR(SampleVariance(four), 1.6666666666666667, 1e-12);
    EXPECT_NEAR(PopulationVariance(four), 1.25, 1e-12);
    EXPECT_NEAR(SampleDeviation(four), 1.2909944487358056, 1e-12);
    EXPECT_NEAR(PopulationDeviation(four), 1.118033988749895, 1e-12);
    std::vector<double> copy = four;
    EXPECT_EQ(Median(copy), 2.5);

    const std::vector<double> six{2.5, 3.7, 1.2, 9.8, 4.4, 6.1};
    EXPECT_NEAR(Average(six), 4.616666666666667, 1e-12);
    EXPECT_NEAR(SampleVariance(six), 9.221666666666668, 1e-12);
    EXPECT_NEAR(PopulationVariance(six), 7.684722222222224, 1e-12);
    EXPECT_NEAR(SampleDeviation(six), 3.036719721453837, 1e-12);
    EXPECT_NEAR(PopulationDeviation(six), 2.772133153768452, 1e-12);
    copy = six;
    // In order, the two middle values are 3.7 and 4.4, and their mean is 4.05.
    EXPECT_NEAR(Median(copy), 4.05, 1e-12);
}

TEST(StatsKernels, EmptyAndSingleLists) {
    const std::vector<double> none;
    EXPECT_EQ(Sum(none), 0);
    EXPECT_EQ(Average(none), 0);
    // An empty product is 1, the neutral factor; the other numeric results for an empty list are
    // 0.
    EXPECT_EQ(Product(none), 1);
    EXPECT_EQ(Largest(none), 0);
    EXPECT_EQ(Smallest(none), 0);
    EXPECT_EQ(SampleVariance(none), 0);
    EXPECT_EQ(PopulationVariance(none), 0);
    EXPECT_EQ(SampleDeviation(none), 0);
    EXPECT_EQ(PopulationDeviation(none), 0);
    EXPECT_TRUE(Sorted(none).empty());
    std::vector<double> empty;
    EXPECT_EQ(Median(empty), 0);

    const std::vector<double> seven{7};
    std::vector<double> copy = seven;
    EXPECT_EQ(Median(copy), 7);
    // With one value the divisor n - 1 is 0, so the result must be a defined 0 and not 0/0.
    EXPECT_EQ(SampleVariance(seven), 0);
    EXPECT_EQ(SampleDeviation(seven), 0);
    EXPECT_EQ(PopulationVariance(seven), 0);
}

TEST(StatsKernels, EqualValuesHaveNoSpread) {
    // A one-pass n x S2 - S1^2 rounds below 0 for these, and its square root is not-a-number.
    for (const auto& [value, count] : {std::pair{0.7, 5}, std::pair{3.3, 6}, std::pair{9.9, 9}}) {
        SCOPED_TRACE(value);
        const std::vector<double> alike(count, value);
        EXPECT_EQ(SampleVariance(alike), 0);
        EXPECT_EQ(PopulationVariance(alike), 0);
        EXPECT_EQ(SampleDeviation(alike), 0);
        EXPECT_EQ(PopulationDeviation(alike), 0);
    }
}

TEST(StatsKernels, ACommonOffsetKeepsTheSpread) {
    // A sum of squares taken in one pass cancels to 0 here; 4, 7, 13, 16 have sample variance 30.
    const std::vector<double> offset{1e9 + 4, 1e9 + 7, 1e9 + 13, 1e9 + 16};
    // The mean is 1e9 + 10 and the deviations are -6, -3, 3, 6: their squares total 90, giving
    // 90/3 and 90/4.
    EXPECT_EQ(SampleVariance(offset), 30);
    EXPECT_EQ(PopulationVariance(offset), 22.5);
    EXPECT_DOUBLE_EQ(SampleDeviation(offset), std::sqrt(30.0));
    EXPECT_DOUBLE_EQ(PopulationDeviation(offset), std::sqrt(22.5));
}

TEST(StatsKernels, VarianceOfALongListUsesTheFullDivisor) {
    // For n = 300 this is 7525; dividing by n instead of n - 1 would give about 7499.92.
    std::vector<double> values(300);
    std::iota(values.begin(), values.end(), 1.0);
    // 1..n has sample variance n (n + 1) / 12.
    EXPECT_NEAR(SampleVariance(values), 300.0 * 301.0 / 12.0, 1e-9);
}

TEST(StatsKernels, SortAndMedianOrderAscending) {
    const std::vector<double> values{5, 1, 3};
    EXPECT_EQ(Sorted(values), (std::vector<double>{1, 3, 5}));
    std::vector<double> copy = values;
    EXPECT_EQ(Median(copy), 3);

    // Ascending input is the worst case for a quicksort that pivots on an end element, so length
    // and order both matter here.
    std::vector<double> sorted(200001);
    std::iota(sorted.begin(), sorted.end(), 0.0);
    EXPECT_EQ(Sorted(sorted), sorted);
    copy = sorted;
    EXPECT_EQ(Median(copy), 100000);
    // Without the last element 200000 values remain, and the middle pair is 99999 and 100000.
    std::vector<double> even(sorted.begin(), sorted.end() - 1);
    EXPECT_EQ(Median(even), 99999.5);
}

TEST(StatsKernels, TiesAndNotANumbersKeepTheOrderingSound) {
    std::vector<double> values{2, std::nan(""), 1, 2, std::nan(""), 0};
    const std::vector<double> sorted = Sorted(values);
    EXPECT_EQ(std::vector<double>(sorted.begin(), sorted.begin() + 4),
              (std::vector<double>{0, 1, 2, 2}));
    // Not-a-numbers go last. They are tested with isnan because they never equal themselves.
    EXPECT_TRUE(std::isnan(sorted[4]) && std::isnan(sorted[5]));

    std::mt19937 random(5);
    std::vector<double> many(5000);
    for (double& x : many) {
        x = random() % 3 == 0 ? std::nan("") : static_cast<double>(random() % 10);
    }
    // Plain < is no valid sort ordering once not-a-numbers are present. Only the size is compared,
    // since equality of the lists would fail on them.
    EXPECT_EQ(Sorted(many).size(), many.size());
}

}  // namespace
