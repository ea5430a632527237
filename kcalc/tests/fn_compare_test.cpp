// The comparison operators: the kind matrix with its exceptions, the element tests, and the
// comparisons of formula texts over attributes.
#include <cmath>

#include "fn_compare.h"
#include "fn_test_support.h"

namespace {

using kcalc::Comparison;
using namespace fn_test;

// Checks the comparison operators twice: directly on pairs of values, and through formula texts
// over the test tables. A case holds an operator, two operands and the expected result as text,
// where T and F are single truth values, parentheses enclose a list, NAN is a not-a-number and an
// exclamation mark leads an error number. ExpectCases runs a table row by row through Compared,
// which leaves the operands to Applied.
struct Case {
    Comparison comparison;
    KcfUnit* left;
    KcfUnit* right;
    const char* expected;
};

std::string Compared(const Case& c) {
    return Applied({c.left, c.right}, [&c](const std::vector<KcfUnit*>& x) {
        return kcalc::Compare(c.comparison, x[0], x[1]);
    });
}

void ExpectCases(const std::vector<Case>& cases) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The index counts from 0 across the whole table and identifies the failing row.
        EXPECT_EQ(Compared(cases[i]), cases[i].expected) << "case " << i;
    }
}

constexpr Comparison Eq = Comparison::Eq;
constexpr Comparison NotEq = Comparison::NotEq;
constexpr Comparison Lt = Comparison::Lt;
constexpr Comparison Gt = Comparison::Gt;
constexpr Comparison LtEq = Comparison::LtEq;
constexpr Comparison GtEq = Comparison::GtEq;

// Lists are compared element by element up to the shorter length. A number against a text gives
// one F even when a list is involved. A truth value equals the numbers 1 or 0 and the texts "T" or
// "F" exactly, so 2 and "True" match neither. Order matters for truth values with lists of texts:
// on the left one element results, on the right there is one for each text.
TEST(ComparisonMatrix, EqualityOverEveryPairOfKinds) {
    ExpectCases({
        // Number on the left.
        {Eq, Num(2), Num(2.0), "T"},
        {Eq, Num(2), Nums({1, 2, 3}), "(F,T,F)"},
        {Eq, Num(5), Str("5"), "F"},
        {Eq, Num(1), Strs({"1", "2"}), "F"},
        {Eq, Num(1), Truth(1), "T"},
        {Eq, Num(0), Truth(0), "T"},
        {Eq, Num(2), Truth(1), "F"},
        {Eq, Num(0.5), Truth(0), "F"},
        {Eq, Num(1), Truths({1, 0, 1}), "(T,F,T)"},
        // List of numbers on the left.
        {Eq, Nums({1, 0, 2}), Num(2), "(F,F,T)"},
        {Eq, Nums({1, 2, 3}), Nums({1, 5}), "(T,F)"},
        {Eq, Nums({1, 2}), Str("1"), "F"},
        {Eq, Nums({1, 2}), Strs({"1", "2"}), "F"},
        {Eq, Nums({1, 0, 2}), Truth(1), "(T,F,F)"},
        {Eq, Nums({1, 0, 2}), Truth(0), "(F,T,F)"},
        {Eq, Nums({1, 0}), Truths({1, 1, 0}), "(T,F)"},
        // Text on the left.
        {Eq, Str("5"), Num(5), "F"},
        {Eq, Str("5"), Nums({5, 6}), "F"},
        {Eq, Str("abc"), Str("abc"), "T"},
        {Eq, Str("a"), Str("A"), "F"},
        {Eq, Str("a"), Strs({"a", "b", "a"}), "(T,F,T)"},
        {Eq, Str("T"), Truth(1), "T"},
        {Eq, Str("F"), Truth(0), "T"},
        {Eq, Str("t"), Truth(1), "F"},
        {Eq, Str("True"), Truth(1), "F"},
        {Eq, Str("T"), Truths({1, 0}), "(T,F)"},
        // List of texts on the left.
        {Eq, Strs({"1"}), Num(1), "F"},
        {Eq, Strs({"1"}), Nums({1}), "F"},
        {Eq, Strs({"a", "b"}), Str("b"), "(F,T)"},
        {Eq, Strs({"a", "b", "c"}), Strs({"a", "x"}), "(T,F)"},
        {Eq, Strs({"T", "F", "t"}), Truth(1), "(T,F,F)"},
        {Eq, Strs({"T", "F", "F"}), Truths({1, 1}), "(T,F)"},
        // Truth value on the left; against a list of texts only the first text counts.
        {Eq, Truth(1), Num(1), "T"},
        {Eq, Truth(1), Nums({1, 0, 2}), "(T,F,F)"},
        {Eq, Truth(1), Str("T"), "T"},
        {Eq, Truth(1), Strs({"T", "F", "x"}), "(T)"},
        {Eq, Truth(0), Strs({"T", "F"}), "(F)"},
        {Eq, Truth(1), Strs({}), "()"},
        {Eq, Truth(1), Truth(0), "F"},
        {Eq, Truth(1), Truths({1, 0, 1}), "(T,F,T)"},
        // List of truth values on the left.
        {Eq, Truths({1, 0}), Num(0), "(F,T)"},
        {Eq, Truths({1, 0, 1}), Nums({1, 1}), "(T,F)"},
        {Eq, Truths({1, 0}), Str("F"), "(F,T)"},
        {Eq, Truths({1, 0, 1}), Strs({"T", "T"}), "(T,F)"},
        {Eq, Truths({1, 0}), Truth(0), "(F,T)"},
        {Eq, Truths({1, 0, 1}), Truths({1, 1}), "(T,F)"},
        // Empty lists.
        {Eq, Nums({}), Num(1), "()"},
        {Eq, Num(1), Truths({}), "()"},
    });
}

// For {1, 0, 2} against true, equality gives (T,F,F) and inequality the reverse. A number against
// a text gives F under both operators, so <> cannot be written as a plain negation of the whole =
// result.
TEST(ComparisonMatrix, InequalityNegatesEachElementButNotTheNumberTextFalse) {
    ExpectCases({
        {NotEq, Num(2), Num(3), "T"},
        {NotEq, Num(5), Str("5"), "F"},
        {NotEq, Str("5"), Nums({5, 6}), "F"},
        {NotEq, Nums({1, 0, 2}), Truth(1), "(F,T,T)"},
        {NotEq, Strs({"T", "F", "t"}), Truth(0), "(T,F,T)"},
        {NotEq, Truth(1), Truths({1, 0, 1}), "(F,T,F)"},
        {NotEq, Truth(1), Truth(0), "T"},
        {NotEq, Truth(1), Strs({"F", "T"}), "(T)"},
        {NotEq, Str("a"), Str("A"), "T"},
    });
}

// Texts compare by byte value, so "ABC" comes before "abc", 65 being less than 97. The byte 0xE9
// is 233 and sorts after z at 122; as a signed char it would be negative and sort before it. A
// number holding NaN gives F under >= too, so that operator cannot be computed as the negation of
// <.
TEST(ComparisonMatrix, OrderOperatorsOverNumbersAndTexts) {
    ExpectCases({
        {Lt, Str("abc"), Str("abd"), "T"},
        {Lt, Str("ABC"), Str("abc"), "T"},
        {Lt, Str(""), Str("a"), "T"},
        {Lt, Str("\xE9"), Str("z"), "F"},  // bytes compare unsigned
        {Gt, Str("b"), Strs({"a", "b", "c"}), "(T,F,F)"},
        {LtEq, Strs({"a", "b", "c"}), Str("b"), "(T,T,F)"},
        {GtEq, Strs({"a", "b"}), Strs({"b", "a", "c"}), "(F,T)"},
        {Lt, Num(2), Nums({1, 2, 3}), "(F,F,T)"},
        {Gt, Nums({1, 2, 3}), Num(2), "(F,F,T)"},
        {LtEq, Nums({1, 2, 3}), Nums({2, 2}), "(T,T)"},
        {GtEq, Num(2), Num(2), "T"},
        {Lt, Num(5), Str("5"), "F"},
        {Gt, Str("5"), Num(5), "F"},
        {LtEq, Nums({1, 2}), Strs({"a"}), "F"},
        {GtEq, Strs({"a"}), Nums({1, 2}), "F"},
        {Lt, Num(std::nan("")), Num(1), "F"},
        {GtEq, Num(std::nan("")), Num(std::nan("")), "F"},
        {Eq, Num(std::nan("")), Num(std::nan("")), "F"},
    });
}

// Equality accepts truth values, but the order operators raise error 509 for them. The right side
// is judged first: a truth value there is refused even beside a not-a-number, while the mirrored
// pair gives NAN.
TEST(ComparisonMatrix, TruthValuesHaveNoOrder) {
    ExpectCases({
        {Lt, Num(1), Truth(1), "!509"},
        {Gt, Nums({1}), Truths({1}), "!509"},
        {LtEq, Truth(1), Num(1), "!509"},
        {GtEq, Truths({1, 0}), Str("T"), "!509"},
        {Lt, Truth(1), Truth(1), "!509"},
        // A truth value on the right refuses whatever stands on the left, not-a-number too.
        {Lt, Nan(), Truth(1), "!509"},
        {Gt, Nan(), Truths({1}), "!509"},
        // A truth value on the left with not-a-number on the right gives not-a-number.
        {Lt, Truth(1), Nan(), "NAN"},
    });
}

// One not-a-number outweighs a list on the other side: the result is a single NAN and not a list.
// Two of them are not equal or unequal but NAN again.
TEST(ComparisonMatrix, NotANumberOnEitherSide) {
    ExpectCases({
        {Eq, Nan(), Num(1), "NAN"},
        {Eq, Num(1), Nan(), "NAN"},
        {NotEq, Nan(), Truths({1}), "NAN"},
        {Eq, Truth(1), Nan(), "NAN"},
        {Lt, Nan(), Str("a"), "NAN"},
        {GtEq, Strs({"a"}), Nan(), "NAN"},
        {Eq, Nan(), Nan(), "NAN"},
    });
}

using ComparisonFormulas = FormulaTest;

// Sums are formed before comparing, so 3 >= 2 + 2 tests 3 against 4. Numbers are compared exactly,
// without a tolerance: 0.1 + 0.2 is slightly more than 0.3 as a double and gives F.
TEST_F(ComparisonFormulas, Constants) {
    EXPECT_EQ(Value("2 = 2.0"), "T");
    EXPECT_EQ(Value("0.1 + 0.2 = 0.3"), "F");
    EXPECT_EQ(Value(R"("abc" < "abd")"), "T");
    EXPECT_EQ(Value(R"("ABC" < "abc")"), "T");
    EXPECT_EQ(Value(R"("" < "a")"), "T");
    EXPECT_EQ(Value(R"("a" = "A")"), "F");
    EXPECT_EQ(Value("T = F"), "F");
    EXPECT_EQ(Value("T <> F"), "T");
    EXPECT_EQ(Value("2 <= 2"), "T");
    EXPECT_EQ(Value("3 >= 2 + 2"), "F");
    // The last text puts a whole attribute against a text and still expects one F instead of a
    // list.
    for (const char* text : {R"(5 = "5")", R"(5 <> "5")", R"(5 < "5")", R"(5 > "5")", R"(5 <= "5")",
                             R"(5 >= "5")", R"(Items.Num = "5")"}) {
        EXPECT_EQ(Value(text), "F") << text;
    }
}

// Without a record, an attribute stands for the list of its values over the table, so an empty
// table gives an empty list. Items.Seq has three values, but the comparison with Small.Seq ends
// after two. With second passed along, the same attribute is a single value and gives a single T.
TEST_F(ComparisonFormulas, AttributesElementByElement) {
    EXPECT_EQ(Value("Items.Num = T"), "(T,F,F)");
    EXPECT_EQ(Value("Items.Num = F"), "(F,T,F)");
    EXPECT_EQ(Value("Items.Num <> T"), "(F,T,T)");
    EXPECT_EQ(Value("Items.Txt = T"), "(T,F,F)");
    EXPECT_EQ(Value("Items.Txt <> F"), "(T,F,T)");
    EXPECT_EQ(Value("Items.Seq = 2"), "(F,T,F)");
    EXPECT_EQ(Value("2 < Items.Seq"), "(F,F,T)");
    EXPECT_EQ(Value("Items.Seq < Small.Seq"), "(T,F)");
    EXPECT_EQ(Value("Empty.Num < 1"), "()");
    EXPECT_EQ(Value("Items.Flag = T"), "(T,F,T)");
    EXPECT_EQ(Value(" T <> Items.Flag"), "(F,T,F)");
    EXPECT_EQ(Value(" T = Items.Txt"), "(T)");
    EXPECT_EQ(Value("Items.Num < Items.Flag"), "!509");
    EXPECT_EQ(Value("Items.Seq = 2", second), "T");
}

// Evaluated from left to right this would be T. The expected error is 501 and not the 509 of
// operands of the wrong kind, so the chain itself is refused.
TEST_F(ComparisonFormulas, ChainedTruthComparisonsAreNoFormula) {
    EXPECT_EQ(Value("T = T = T"), "!501");
}

}  // namespace
