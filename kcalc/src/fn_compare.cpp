/*
 * Carries out the comparison operators on formula values. Compare checks the kinds, settles
 * not-a-number and number-with-text operands, then wraps both sides in Elements and tests them
 * pair by pair through Holds. Holds uses Equal for = and <>, and Order with OrderHolds for the
 * rest. Two single values give a KcfBool, and a list on either side otherwise gives a KcfBoolL.
 * NumbersHold applies the same number rules to two plain doubles without making units.
 */
#include "fn_compare.h"

#include <algorithm>
#include <cstring>

#include "fn_units.h"

namespace kcalc {

namespace {

bool IsOrder(Comparison comparison) {
    return comparison != Comparison::Eq && comparison != Comparison::NotEq;
}

bool IsValueKind(const KcfUnit* unit) {
    return IsNumberKind(unit) || IsTextKind(unit) || IsTruthKind(unit);
}

// The right operands each operator takes.
bool TakesRight(Comparison comparison, const KcfUnit* right) {
    // Not-a-number passes for every operator, so that Compare can answer it with a new KcfNAN
    // instead of an error.
    if (right->getType() == KtfNAN || IsNumberKind(right) || IsTextKind(right)) {
        return true;
    }
    return !IsOrder(comparison) && IsTruthKind(right);
}

// One element of an operand, read by the operand's kind.
class Elements {
  public:
    explicit Elements(const KcfUnit* unit) : unit_(unit) {}

    bool list() const { return IsListKind(unit_); }
    std::size_t size() const {
        if (IsNumberKind(unit_)) {
            return NumbersOf(unit_).size();
        }
        // Whatever is neither number nor text is read as truth values, so Compare must have ruled
        // out the other kinds before it builds an Elements.
        return IsTextKind(unit_) ? TextsOf(unit_).size() : TruthsOf(unit_).size();
    }
    bool numbers() const { return IsNumberKind(unit_); }
    bool texts() const { return IsTextKind(unit_); }
    double number(std::size_t i) const { return NumbersOf(unit_)[i]; }
    const std::string& text(std::size_t i) const { return TextsOf(unit_)[i]; }
    Boolean truth(std::size_t i) const { return TruthsOf(unit_)[i]; }

  private:
    const KcfUnit* unit_;
};

bool TextMatchesTruth(const std::string& text, Boolean truth) {
    // Only the exact one-letter texts match: "T" equals true, but "t" and "TRUE" equal neither
    // truth value.
    return (text == "T" && truth == 1) || (text == "F" && truth == 0);
}

bool NumberMatchesTruth(double number, Boolean truth) {
    // Only 1 and 0 have a counterpart: 2 = T is false, and so is 2 = F, which makes <> true for
    // both.
    return (number == 1.0 && truth == 1) || (number == 0.0 && truth == 0);
}

// Element i of the left with element j of the right under =, for every pair of kinds but
// number with text.
bool Equal(const Elements& left, std::size_t i, const Elements& right, std::size_t j) {
    if (left.numbers() && right.numbers()) {
        return left.number(i) == right.number(j);
    }
    if (left.texts() && right.texts()) {
        return std::strcmp(left.text(i).c_str(), right.text(j).c_str()) == 0;
    }
    // Like kinds are done, and Compare has already answered number with text, so the other side of
    // a number can only be a truth value here.
    if (left.numbers()) {
        return NumberMatchesTruth(left.number(i), right.truth(j));
    }
    if (right.numbers()) {
        return NumberMatchesTruth(right.number(j), left.truth(i));
    }
    if (left.texts()) {
        return TextMatchesTruth(left.text(i), right.truth(j));
    }
    if (right.texts()) {
        return TextMatchesTruth(right.text(j), left.truth(i));
    }
    return left.truth(i) == right.truth(j);
}

int NumberOrder(double x, double y) {
    // The separate value 2 keeps every order operator false when an operand is a floating-point
    // NaN; folding it into 0 would make <= and >= true.
    return x < y ? -1 : x > y ? 1 : x == y ? 0 : 2;  // 2: unordered (not-a-number)
}

// Whether an order (-1, 0, 1 or 2 for unordered) satisfies an order operator.
bool OrderHolds(Comparison comparison, int order) {
    switch (comparison) {
        case Comparison::Lt:
            return order == -1;
        case Comparison::Gt:
            return order == 1;
        case Comparison::LtEq:
            return order == -1 || order == 0;
        default:
            return order == 1 || order == 0;
    }
}

// The order of two numbers or two texts as strcmp gives it: below, at or above 0.
int Order(const Elements& left, std::size_t i, const Elements& right, std::size_t j) {
    // Both sides have the same kind here: Compare rejects truth values for order operators and
    // settles number with text itself.
    if (left.numbers()) {
        return NumberOrder(left.number(i), right.number(j));
    }
    const int c = std::strcmp(left.text(i).c_str(), right.text(j).c_str());
    // strcmp promises only a sign, while OrderHolds tests for exactly -1 and 1.
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool Holds(Comparison comparison, const Elements& left, std::size_t i, const Elements& right,
           std::size_t j) {
    switch (comparison) {
        case Comparison::Eq:
            return Equal(left, i, right, j);
        case Comparison::NotEq:
            return !Equal(left, i, right, j);
        default:
            break;
    }
    return OrderHolds(comparison, Order(left, i, right, j));
}

}  // namespace

bool NumbersHold(Comparison comparison, double x, double y) {
    switch (comparison) {
        case Comparison::Eq:
            return x == y;
        case Comparison::NotEq:
            return !(x == y);
        default:
            return OrderHolds(comparison, NumberOrder(x, y));
    }
}

KcfUnit* Compare(Comparison comparison, KcfUnit* left, KcfUnit* right) {
    // This check comes before the not-a-number answer, so a not-a-number < T raises the error,
    // while a not-a-number = T gives a new KcfNAN.
    if (!TakesRight(comparison, right)) {
        RaiseWrongKind();
    }
    if (left->getType() == KtfNAN || right->getType() == KtfNAN) {
        return new KcfNAN;
    }
    // The reference kinds compare with nothing, and truth values have no order.
    if (!IsValueKind(left) || (IsOrder(comparison) && IsTruthKind(left))) {
        RaiseWrongKind();
    }
    const Elements x(left);
    const Elements y(right);
    // One single false answers the whole comparison, even when an operand is a list. Equal and
    // Order rely on never being given such a pair.
    if ((x.numbers() && y.texts()) || (x.texts() && y.numbers())) {
        return new KcfBool(0);
    }
    if (!x.list() && !y.list()) {
        return new KcfBool(Holds(comparison, x, 0, y, 0) ? 1 : 0);
    }
    // Lists of 3 and 5 elements give 3 results; a single value against a list of 4 gives 4. An
    // empty list gives an empty result.
    std::size_t count = x.list() && y.list() ? std::min(x.size(), y.size())
                        : x.list()           ? x.size()
                                             : y.size();
    // A single truth value against a list of texts tests the list's first text only.
    if (left->getType() == KtfBool && right->getType() == KtfStringL) {
        // Taking the minimum keeps the count at 0 for an empty list, so no first text is read that
        // does not exist.
        count = std::min<std::size_t>(1, count);
    }
    std::vector<Boolean> results(count);
    for (std::size_t k = 0; k < count; ++k) {
        // A single operand stays at index 0 and so meets each element of the list.
        results[k] = Holds(comparison, x, x.list() ? k : 0, y, y.list() ? k : 0) ? 1 : 0;
    }
    return new KcfBoolL(std::move(results));
}

}  // namespace kcalc
