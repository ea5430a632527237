#include <cmath>
#include <cstdlib>

#include "fn_finance.h"

namespace kcalc::finance {

namespace {

// The base-2 exponent of x as frexp gives it (0 for 0): the overflow guard of the formulas.
int E(double x) {
    int exponent = 0;
    std::frexp(x, &exponent);
    return exponent;
}

// The timing as an integer: truncated toward zero, its low 16 bits; -1 when that is not 0 or 1.
int Timing(double t) {
    double low = std::fmod(std::trunc(t), 65536.0);
    if (low < 0) {
        low += 65536.0;
    }
    return low == 0.0 ? 0 : low == 1.0 ? 1 : -1;
}

// Whether (1 + r)^n is out of the range the formulas trust.
bool GrowthOverflows(double r, double n) {
    return std::abs(E(1 + r)) * std::fabs(n) >= 1000;
}

// How many of the integers 0, 1, 2, ... are less than `limit`.
double StepsBelow(double limit) {
    return limit > 0 ? std::ceil(limit) : 0.0;
}

// Steps beyond this many are taken at once; the loops stay exact for every smaller count.
constexpr double kStepLimit = 1 << 20;

// value x g^steps, one multiplication per step.
double Compound(double value, double g, double steps) {
    double i = 0;
    for (; i < steps && i < kStepLimit; ++i) {
        value *= g;
    }
    if (i < steps) {
        value *= std::pow(g, steps - i);
    }
    return value;
}

// value x g + value x g^2 + ... + value x g^steps.
double CompoundSum(double value, double g, double steps) {
    double total = 0;
    double i = 0;
    for (; i < steps && i < kStepLimit; ++i) {
        value *= g;
        total += value;
    }
    if (i < steps) {
        const double rest = steps - i;
        total += g == 1.0 ? value * rest : value * g * (std::pow(g, rest) - 1) / (g - 1);
    }
    return total;
}

double DecliningFactor(double life, double factor) {
    return (1 / life) * (factor == 0 ? 2.0 : factor);
}

}  // namespace

double Nper(double r, double pmt, double pv, double fv, double t) {
    const int timing = Timing(t);
    if (r == 0 || timing < 0) {
        return kUndefined;
    }
    if (E(r) + E(pmt) + E(pv) + E(fv) > 1000) {
        return kUndefined;
    }
    const double k = (1 + timing * r) * pmt / r;
    if (1 + r <= 0 || pv + k == 0) {
        return kUndefined;
    }
    const double w = (k - fv) / (pv + k);
    if (w <= 0 || E(w) >= 1000) {
        return kUndefined;
    }
    return std::log(w) / std::log(1 + r);
}

double Pmt(double r, double n, double pv, double fv, double t) {
    const int timing = Timing(t);
    if (timing < 0 || E(r) + E(n) + E(pv) + E(fv) > 1000 || GrowthOverflows(r, n)) {
        return kUndefined;
    }
    const double q = std::pow(1 + r, n);
    const double d = q - 1 - timing * r + timing * r * q;
    if (d == 0) {
        return kUndefined;
    }
    return -(fv * r + pv * r * q) / d;
}

double Pv(double r, double n, double pmt, double fv, double t) {
    const int timing = Timing(t);
    if (timing < 0 || GrowthOverflows(r, n)) {
        return kUndefined;
    }
    const double q = std::pow(1 + r, n);
    if (E(q) + E(r) + E(pmt) + E(fv) >= 1000 || r * q == 0) {
        return kUndefined;
    }
    return -(-pmt + fv * r + pmt * q - pmt * r * timing + pmt * r * q * timing) / (r * q);
}

double Fv(double r, double n, double pmt, double pv, double t) {
    const int timing = Timing(t);
    if (timing < 0 || E(r) + E(pmt) + E(pv) + E(n) > 1000) {
        return kUndefined;
    }
    // A rate too close to 0 to divide by, of either sign.
    if (std::fabs(r) < 1e-14) {
        return -(pmt * n + pv);
    }
    if (GrowthOverflows(r, n)) {
        return kUndefined;
    }
    const double q = std::pow(1 + r, n);
    return -pv * q - (1 + timing * r) * pmt * (q - 1) / r;
}

double Ppmt(double r, double per, double n, double pv, double fv, double t) {
    const double payment = Pmt(r, n, pv, fv, t);
    if (payment == kUndefined) {
        return kUndefined;
    }
    if (Timing(t) == 1) {
        if (per == 1) {
            return payment;
        }
        const double balance = Fv(r, per - 2, payment, pv, 1);
        return balance == kUndefined ? kUndefined : payment - r * (balance - payment);
    }
    const double balance = per == 1 ? -pv : Fv(r, per - 1, payment, pv, 0);
    return balance == kUndefined ? kUndefined : payment - r * balance;
}

double Npv(double r, std::span<const double> flows) {
    double total = 0;
    for (std::size_t i = 0; i < flows.size(); ++i) {
        total += flows[i] / std::pow(1 + r, static_cast<double>(i + 1));
    }
    return total;
}

double Sln(double cost, double salvage, double life) {
    return life == 0 ? kUndefined : (cost - salvage) / life;
}

double Syd(double cost, double salvage, double life, double period) {
    if (salvage < 0 || life == 0 || period == 0) {
        return kUndefined;
    }
    return (cost - salvage) * (life - period + 1) / (life * (life + 1) / 2);
}

double Ddb(double cost, double life, double period, double factor) {
    if (period == 0) {
        return kUndefined;
    }
    return Compound(cost, DecliningFactor(life, factor), StepsBelow(period));
}

double Vdb(double cost, double life, double start, double end, double factor) {
    if (start == 0) {
        start = 1;
    }
    const double g = DecliningFactor(life, factor);
    const double value = Compound(cost, g, StepsBelow(start - 1));
    // The periods trunc(start), trunc(start) + 1, ... below end + 1.
    const double steps = StepsBelow(end + 1 - std::trunc(start));
    return CompoundSum(value, g, steps);
}

}  // namespace kcalc::finance
