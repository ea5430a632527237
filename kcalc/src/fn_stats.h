// The statistical kernels over lists of numbers. An empty list gives 0 for every reduction but
// PRODUCT (1); a list of one number has no spread.
#pragma once

#include <span>
#include <vector>

namespace kcalc::stats {

// Running total from 0 and running product from 1, in list order.
double Sum(std::span<const double> values);
double Product(std::span<const double> values);
double Average(std::span<const double> values);
// The first of the largest (smallest) values.
double Largest(std::span<const double> values);
double Smallest(std::span<const double> values);

// The sum of the squared distances from the mean, divided by n - 1 (sample) or n (population),
// taken by a running update of the mean so that a large common offset cancels nothing.
double SampleVariance(std::span<const double> values);
double PopulationVariance(std::span<const double> values);
double SampleDeviation(std::span<const double> values);
double PopulationDeviation(std::span<const double> values);

std::vector<double> Sorted(std::span<const double> values);
// The middle value, or the mean of the two middle ones; reorders `values`.
double Median(std::vector<double>& values);

}  // namespace kcalc::stats
