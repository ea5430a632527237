// The financial formulas of the formula language over plain numbers. An undefined or
// overflowing case is no error: it gives -1, which callers cannot tell from a result of -1.
//
// r is the rate per period, n the number of periods, pmt the payment per period, pv the present
// and fv the future value, t the timing: 1 puts every payment at the start of its period, 0 at
// its end; t is truncated toward zero and its low 16 bits must be 0 or 1.
#pragma once

#include <span>

namespace kcalc::finance {

inline constexpr double kUndefined = -1.0;

double Nper(double r, double pmt, double pv, double fv, double t);
// At a rate of 0 the payment is -(pv + fv) / n.
double Pmt(double r, double n, double pv, double fv, double t);
// The principal part of the payment of period `per`.
double Ppmt(double r, double per, double n, double pv, double fv, double t);
double Pv(double r, double n, double pmt, double fv, double t);
double Fv(double r, double n, double pmt, double pv, double t);
// The sum of flows[i] / (1 + r)^(i + 1), in list order; 0 for no flows.
double Npv(double r, std::span<const double> flows);

// Straight-line and sum-of-years'-digits depreciation.
double Sln(double cost, double salvage, double life);
double Syd(double cost, double salvage, double life, double period);
// Declining balance at the rate g = factor / life (a factor of 0 means 2): the depreciation of a
// period is min(book value x g, book value - salvage), so the book value never falls below the
// salvage. DDB gives the depreciation of one period (a fractional period counts as the period it
// falls in, 1 the first). VDB gives the depreciation from time `start` to time `end`, counted in
// periods from the start of the life (0 to 1 is the first period); within a period it accrues
// evenly. Unless `no_switch` is nonzero, VDB goes over to straight line (the book value less the
// salvage spread over the life that remains) in the first period where that gives more.
// A life or factor below 0, a period not above 0, a start below 0 or an end before the start
// gives -1.
double Ddb(double cost, double salvage, double life, double period, double factor);
double Vdb(double cost, double salvage, double life, double start, double end, double factor,
           double no_switch);

}  // namespace kcalc::finance
