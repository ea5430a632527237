// The comparison operators = <> < > <= >= over the kinds of the value model.
//
// Numbers compare with numbers, texts with texts (byte by byte as unsigned characters, like
// strcmp), and for = and <> truth values with truth values, numbers (1 and 0) and texts ("T" and
// "F"). A number with a text gives one false truth value whatever the shapes. A KcfNAN on either
// side gives a KcfNAN. The order operators take no truth value: 509.
#pragma once

#include "kcalc/unit.h"

namespace kcalc {

enum class Comparison { Eq, NotEq, Lt, Gt, LtEq, GtEq };

// A new KcfBool, KcfBoolL or KcfNAN owned by the caller; the operands are left as they are.
KcfUnit* Compare(Comparison comparison, KcfUnit* left, KcfUnit* right);
// The truth value Compare gives for two single numbers.
bool NumbersHold(Comparison comparison, double x, double y);

}  // namespace kcalc
