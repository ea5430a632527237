#include <algorithm>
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

// Periods are walked one by one up to this many; a schedule without the switch to straight line
// takes the rest at once, one with it gives no value beyond.
constexpr double kPeriodLimit = 1 << 20;

// The declining-balance schedule of one asset.
class Schedule {
  public:
    Schedule(double cost, double salvage, double life, double rate, bool switches)
        : cost_(cost), salvage_(salvage), life_(life), rate_(rate), switches_(switches) {}

    // The depreciation of period `period` (1 the first) on the book value at its start.
    double Depreciation(double period, double book) const {
        const double rest = book - salvage_;
        if (rest <= 0) {
            return 0.0;
        }
        double amount = book * rate_;
        if (switches_) {
            const double remaining = life_ - (period - 1);
            amount = std::max(amount, remaining > 1 ? rest / remaining : rest);
        }
        return std::min(amount, rest);
    }

    // The book value after `periods` whole periods; not-a-number past the period limit.
    double BookAfter(double periods) const {
        double book = cost_;
        double k = 0;
        for (; k < periods && k < kPeriodLimit; ++k) {
            const double amount = Depreciation(k + 1, book);
            if (amount == 0) {
                return book;
            }
            book -= amount;
        }
        if (k == periods) {
            return book;
        }
        if (switches_) {
            return std::nan("");
        }
        return std::max(salvage_, book * std::pow(1 - rate_, periods - k));
    }

    // The book value at time t, counted in periods; within a period it falls evenly.
    double BookAt(double t) const {
        const double whole = std::floor(t);
        const double book = BookAfter(whole);
        return t == whole ? book : book - (t - whole) * Depreciation(whole + 1, book);
    }

  private:
    double cost_;
    double salvage_;
    double life_;
    double rate_;
    bool switches_;
};

// The schedule's rate, or not-a-number for a life or factor the schedule cannot take.
double DecliningRate(double life, double factor) {
    if (!(life > 0) || !(factor >= 0)) {
        return std::nan("");
    }
    return (factor == 0 ? 2.0 : factor) / life;
}

double OrUndefined(double value) {
    return std::isfinite(value) ? value : kUndefined;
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
    // Without interest the payments repay the values in equal parts.
    if (r == 0) {
        return n == 0 ? kUndefined : -(pv + fv) / n;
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

double Ddb(double cost, double salvage, double life, double period, double factor) {
    const double rate = DecliningRate(life, factor);
    if (std::isnan(rate) || !(period > 0)) {
        return kUndefined;
    }
    const Schedule schedule(cost, salvage, life, rate, false);
    const double whole = std::ceil(period);
    return OrUndefined(schedule.Depreciation(whole, schedule.BookAfter(whole - 1)));
}

double Vdb(double cost, double salvage, double life, double start, double end, double factor,
           double no_switch) {
    const double rate = DecliningRate(life, factor);
    if (std::isnan(rate) || !(start >= 0) || !(end >= start)) {
        return kUndefined;
    }
    const Schedule schedule(cost, salvage, life, rate, no_switch == 0);
    return OrUndefined(schedule.BookAt(start) - schedule.BookAt(end));
}

}  // namespace kcalc::finance
