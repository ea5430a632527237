#include <algorithm>
#include <cmath>

#include "fn_stats.h"

namespace kcalc::stats {

namespace {

struct Sums {
    double count = 0;
    double s1 = 0;
    double s2 = 0;
};

Sums SumsOf(std::span<const double> values) {
    Sums sums;
    sums.count = static_cast<double>(values.size());
    for (const double x : values) {
        sums.s2 += x * x;
        sums.s1 += x;
    }
    return sums;
}

// Ascending order with every not-a-number after the numbers, so that the ordering stays strict
// whatever the values (sorting with a plain < over not-a-numbers is undefined).
bool Before(double a, double b) {
    return a < b || (std::isnan(b) && !std::isnan(a));
}

double Spread(const Sums& sums, double divisor) {
    return std::max(0.0, (sums.count * sums.s2 - sums.s1 * sums.s1) / divisor);
}

}  // namespace

double Sum(std::span<const double> values) {
    double total = 0;
    for (const double x : values) {
        total += x;
    }
    return total;
}

double Product(std::span<const double> values) {
    double product = 1;
    for (const double x : values) {
        product *= x;
    }
    return product;
}

double Average(std::span<const double> values) {
    return values.empty() ? 0.0 : Sum(values) / static_cast<double>(values.size());
}

double Largest(std::span<const double> values) {
    if (values.empty()) {
        return 0.0;
    }
    double largest = values[0];
    for (const double x : values.subspan(1)) {
        if (x > largest) {
            largest = x;
        }
    }
    return largest;
}

double Smallest(std::span<const double> values) {
    if (values.empty()) {
        return 0.0;
    }
    double smallest = values[0];
    for (const double x : values.subspan(1)) {
        if (x < smallest) {
            smallest = x;
        }
    }
    return smallest;
}

double SampleVariance(std::span<const double> values) {
    if (values.size() <= 1) {
        return 0.0;
    }
    const Sums sums = SumsOf(values);
    return Spread(sums, sums.count * (sums.count - 1));
}

double PopulationVariance(std::span<const double> values) {
    if (values.empty()) {
        return 0.0;
    }
    const Sums sums = SumsOf(values);
    return Spread(sums, sums.count * sums.count);
}

double SampleDeviation(std::span<const double> values) {
    return std::sqrt(SampleVariance(values));
}

double PopulationDeviation(std::span<const double> values) {
    return std::sqrt(PopulationVariance(values));
}

std::vector<double> Sorted(std::span<const double> values) {
    std::vector<double> sorted(values.begin(), values.end());
    std::sort(sorted.begin(), sorted.end(), Before);
    return sorted;
}

double Median(std::vector<double>& values) {
    if (values.empty()) {
        return 0.0;
    }
    const std::size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + middle, values.end(), Before);
    const double upper = values[middle];
    if (values.size() % 2 == 1) {
        return upper;
    }
    // After the selection every element before the middle is not greater than it.
    const double lower = *std::max_element(values.begin(), values.begin() + middle, Before);
    return (lower + upper) / 2.0;
}

}  // namespace kcalc::stats
