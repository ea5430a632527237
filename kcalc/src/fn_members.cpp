// The comparison and function-library operations as members of the value unit, as the engine
// exports them; each forwards to the one implementation the parse-tree nodes use.
#include "fn_compare.h"
#include "fn_operations.h"

using kcalc::Comparison;

// This unit is the left operand in all six comparisons, which matters for the order operators. The
// result is a new unit owned by the caller, and neither operand is deleted, whereas
// KcfComparisonNode deletes both after comparing.
KcfUnit* KcfUnit::Eq(KcfUnit* right) {
    return kcalc::Compare(Comparison::Eq, this, right);
}
KcfUnit* KcfUnit::NotEq(KcfUnit* right) {
    return kcalc::Compare(Comparison::NotEq, this, right);
}
KcfUnit* KcfUnit::Lt(KcfUnit* right) {
    return kcalc::Compare(Comparison::Lt, this, right);
}
KcfUnit* KcfUnit::Gt(KcfUnit* right) {
    return kcalc::Compare(Comparison::Gt, this, right);
}
KcfUnit* KcfUnit::LtEq(KcfUnit* right) {
    return kcalc::Compare(Comparison::LtEq, this, right);
}
KcfUnit* KcfUnit::GtEq(KcfUnit* right) {
    return kcalc::Compare(Comparison::GtEq, this, right);
}
// The full kcalc::op:: name is needed in these members, because a bare Sqrt would find the member
// itself. A call made here does not pass through AtThisNode, so no node adds its position to an
// error.
KcfUnit* KcfUnit::Sqrt() {
    return kcalc::op::Sqrt(this);
}
// Draws from the same generator as RAND in a formula, so a call here moves that sequence on.
// Nothing is seeded here; before SeedOnce has run, the state starts from 1.
KcfUnit* KcfUnit::Rand() {
    return kcalc::op::Rand(this);
}
KcfUnit* KcfUnit::Sq() {
    return kcalc::op::Sq(this);
}
// A fraction is ignored: 4.7 gives 24, and numbers below 2 give 1.
KcfUnit* KcfUnit::Fact() {
    return kcalc::op::Fact(this);
}
KcfUnit* KcfUnit::Log() {
    return kcalc::op::Log(this);
}
KcfUnit* KcfUnit::Ln() {
    return kcalc::op::Ln(this);
}
KcfUnit* KcfUnit::Exp() {
    return kcalc::op::Exp(this);
}
KcfUnit* KcfUnit::Abs() {
    return kcalc::op::Abs(this);
}
KcfUnit* KcfUnit::Trunc() {
    return kcalc::op::Trunc(this);
}
KcfUnit* KcfUnit::Sin() {
    return kcalc::op::Sin(this);
}
KcfUnit* KcfUnit::Cos() {
    return kcalc::op::Cos(this);
}
KcfUnit* KcfUnit::Tan() {
    return kcalc::op::Tan(this);
}
KcfUnit* KcfUnit::Asin() {
    return kcalc::op::Asin(this);
}
KcfUnit* KcfUnit::Acos() {
    return kcalc::op::Acos(this);
}
KcfUnit* KcfUnit::Atan() {
    return kcalc::op::Atan(this);
}
KcfUnit* KcfUnit::Sinh() {
    return kcalc::op::Sinh(this);
}
KcfUnit* KcfUnit::Cosh() {
    return kcalc::op::Cosh(this);
}
KcfUnit* KcfUnit::Tanh() {
    return kcalc::op::Tanh(this);
}
KcfUnit* KcfUnit::Asinh() {
    return kcalc::op::Asinh(this);
}
// Numbers below 1 give -1 here, as do those with |x| >= 1 in Atanh.
KcfUnit* KcfUnit::Acosh() {
    return kcalc::op::Acosh(this);
}
KcfUnit* KcfUnit::Atanh() {
    return kcalc::op::Atanh(this);
}
KcfUnit* KcfUnit::Std() {
    return kcalc::op::Std(this);
}
KcfUnit* KcfUnit::Stdp() {
    return kcalc::op::Stdp(this);
}
KcfUnit* KcfUnit::Var() {
    return kcalc::op::Var(this);
}
KcfUnit* KcfUnit::Varp() {
    return kcalc::op::Varp(this);
}
// Works on this unit alone. Reducing the whole set inside a per-record formula is the choice of
// KcfSumNode through Scope::Whole, and the same holds for Avg, Tmax and Tmin.
KcfUnit* KcfUnit::Sum() {
    return kcalc::op::Sum(this);
}
KcfUnit* KcfUnit::Avg() {
    return kcalc::op::Avg(this);
}
KcfUnit* KcfUnit::Product() {
    return kcalc::op::Product(this);
}
KcfUnit* KcfUnit::Count() {
    return kcalc::op::Count(this);
}
KcfUnit* KcfUnit::Sort() {
    return kcalc::op::Sort(this);
}
KcfUnit* KcfUnit::Median() {
    return kcalc::op::Median(this);
}
KcfUnit* KcfUnit::Tmax() {
    return kcalc::op::Tmax(this);
}
KcfUnit* KcfUnit::Tmin() {
    return kcalc::op::Tmin(this);
}
KcfUnit* KcfUnit::Value() {
    return kcalc::op::Value(this);
}
KcfUnit* KcfUnit::Len() {
    return kcalc::op::Len(this);
}
KcfUnit* KcfUnit::Trim() {
    return kcalc::op::Trim(this);
}
KcfUnit* KcfUnit::Upper() {
    return kcalc::op::Upper(this);
}
KcfUnit* KcfUnit::Lower() {
    return kcalc::op::Lower(this);
}
// As with Sum, reading the whole set is arranged by the node, here and for Timeval; the member
// passes on just the unit it is called on.
KcfUnit* KcfUnit::Dateval() {
    return kcalc::op::Dateval(this);
}
KcfUnit* KcfUnit::Timeval() {
    return kcalc::op::Timeval(this);
}
