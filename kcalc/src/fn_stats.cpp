#include <algorithm>
#include <cmath>

#include "fn_stats.h"

namespace kcalc::stats {

namespace {

// The sum of the squared distances from the mean, by Welford's running update, so that values
// far from 0 but close together keep their spread and equal values have none.
double SquaredDeviations(std::span<const double> values) {
    double mean = 0;
    double total = 0;
    double count = 0;
    for (const double x : values) {
        count += 1;
        const double step = x - mean;
        mean += step / count;
        total += step * (x - mean);
    }
    return total;
}

// Ascending order with every not-a-number after the numbers, so that the ordering stays strict
// whatever the values (sorting with a plain < over not-a-numbers is undefined).
bool Before(double a, double b) {
    return a < b || (std::isnan(b) && !std::isnan(a));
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
    return SquaredDeviations(values) / static_cast<double>(values.size() - 1);
}

double PopulationVariance(std::span<const double> values) {
    if (values.empty()) {
        return 0.0;
    }
    return SquaredDeviations(values) / static_cast<double>(values.size());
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
