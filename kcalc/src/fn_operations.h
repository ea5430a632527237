// The operations of the function library over value units. Each returns a new unit owned by the
// caller and leaves its operands as they are; an operand of a kind the operation does not take
// raises 509.
#pragma once

#include <span>

#include "kcalc/unit.h"

namespace kcalc::op {

// Mathematical functions: a number or a list of numbers, element by element.
KcfUnit* Sqrt(KcfUnit* x);
KcfUnit* Rand(KcfUnit* x);
KcfUnit* Sq(KcfUnit* x);
KcfUnit* Fact(KcfUnit* x);
KcfUnit* Log(KcfUnit* x);
KcfUnit* Ln(KcfUnit* x);
KcfUnit* Exp(KcfUnit* x);
KcfUnit* Abs(KcfUnit* x);
KcfUnit* Trunc(KcfUnit* x);
KcfUnit* Sin(KcfUnit* x);
KcfUnit* Cos(KcfUnit* x);
KcfUnit* Tan(KcfUnit* x);
KcfUnit* Asin(KcfUnit* x);
KcfUnit* Acos(KcfUnit* x);
KcfUnit* Atan(KcfUnit* x);
KcfUnit* Sinh(KcfUnit* x);
KcfUnit* Cosh(KcfUnit* x);
KcfUnit* Tanh(KcfUnit* x);
KcfUnit* Asinh(KcfUnit* x);
KcfUnit* Acosh(KcfUnit* x);
KcfUnit* Atanh(KcfUnit* x);

// Statistical functions: a list of numbers reduced to one number (SORT: a new sorted list); a
// single number stands for a list of one, except under STD, STDP and VAR (509). COUNT also
// counts texts, truth values and the records of an object set.
KcfUnit* Sum(KcfUnit* x);
KcfUnit* Avg(KcfUnit* x);
KcfUnit* Product(KcfUnit* x);
KcfUnit* Count(KcfUnit* x);
KcfUnit* Sort(KcfUnit* x);
KcfUnit* Median(KcfUnit* x);
KcfUnit* Tmax(KcfUnit* x);
KcfUnit* Tmin(KcfUnit* x);
KcfUnit* Std(KcfUnit* x);
KcfUnit* Stdp(KcfUnit* x);
KcfUnit* Var(KcfUnit* x);
KcfUnit* Varp(KcfUnit* x);

// String functions: a text or a list of texts, element by element. VALUE also takes numbers,
// which it gives back unchanged.
KcfUnit* Value(KcfUnit* x);
KcfUnit* Len(KcfUnit* x);
KcfUnit* Trim(KcfUnit* x);
KcfUnit* Upper(KcfUnit* x);
KcfUnit* Lower(KcfUnit* x);

// Date and time values of texts; a KcfNAN is refused too (509).
KcfUnit* Dateval(KcfUnit* x);
KcfUnit* Timeval(KcfUnit* x);
// Today's day number and the seconds since midnight now.
KcfUnit* Date();
KcfUnit* Time();

// Financial functions: every argument a KcfFloat (the cash flows of NPV a KcfFloatL), in the
// order the formula writes them.
KcfUnit* Nper(std::span<KcfUnit* const> arguments);
KcfUnit* Pmt(std::span<KcfUnit* const> arguments);
KcfUnit* Ppmt(std::span<KcfUnit* const> arguments);
KcfUnit* Pv(std::span<KcfUnit* const> arguments);
KcfUnit* Fv(std::span<KcfUnit* const> arguments);
KcfUnit* Npv(std::span<KcfUnit* const> arguments);
KcfUnit* Sln(std::span<KcfUnit* const> arguments);
KcfUnit* Syd(std::span<KcfUnit* const> arguments);
KcfUnit* Ddb(std::span<KcfUnit* const> arguments);
KcfUnit* Vdb(std::span<KcfUnit* const> arguments);

}  // namespace kcalc::op
