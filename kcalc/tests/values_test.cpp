// The value model: kinds and counts, getVal, list shapes, not-a-number, and the arithmetic, logic
// and concatenation families over them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "kcalc/tracked.h"
#include "kcalc/unit.h"
#include "parser.h"
#include "value_text.h"

namespace {

// Applies one operation inside a frame; the result as text, or "!509" when it raised. Operands
// are deleted and the live count must come back to where it was.
std::string Apply(KcfUnit* left, KcfUnit* right,
                  const std::function<KcfUnit*(KcfUnit*, KcfUnit*)>& operation) {
    // Both operands exist already when this is called, so they are part of the count; that is why
    // it must end exactly two lower. A partial result left behind by an operation that raised
    // would show up here as well.
    const long live = KcfTracked::LiveCount();
    std::string out;
    {
        // The frame sits in an inner block so that it is closed before the count is compared.
        KcfErrorFrame frame;
        try {
            KcfUnit* result = operation(left, right);
            out = ValueText(result);
            // Result and operands are deleted separately, so an operation must return a new unit:
            // handing back one of its operands would free it twice.
            delete result;
        } catch (const KcfFormulaError& error) {
            // Only the code is kept; the position plays no part in these cases.
            out = "!" + std::to_string(error.record.code);
        }
        delete left;
        delete right;
    }
    EXPECT_EQ(KcfTracked::LiveCount(), live - 2);
    return out;
}

KcfUnit* Numbers(std::vector<double> values) {
    return new KcfFloatL(std::move(values));
}
KcfUnit* Number(double value) {
    return new KcfFloat(value);
}
KcfUnit* Text(const char* text) {
    return new KcfString(text);
}
KcfUnit* Texts(std::vector<std::string> texts) {
    return new KcfStringL(std::move(texts));
}
// Takes any Boolean, not just 0 and 1, so that cases can check how a 2 is treated.
KcfUnit* Truth(Boolean value) {
    return new KcfBool(value);
}
KcfUnit* Truths(std::vector<Boolean> values) {
    return new KcfBoolL(std::move(values));
}
KcfUnit* Nan() {
    return new KcfNAN;
}

// The wrappers give every operation one signature for the case table. The method is called on the
// left operand, which is why the cases try mixed kinds in both orders.
KcfUnit* Add(KcfUnit* a, KcfUnit* b) {
    return a->Add(b);
}
KcfUnit* Sub(KcfUnit* a, KcfUnit* b) {
    return a->Sub(b);
}
KcfUnit* Div(KcfUnit* a, KcfUnit* b) {
    return a->Div(b);
}
KcfUnit* Min(KcfUnit* a, KcfUnit* b) {
    return a->Min(b);
}
KcfUnit* Max(KcfUnit* a, KcfUnit* b) {
    return a->Max(b);
}
KcfUnit* Round(KcfUnit* a, KcfUnit* b) {
    return a->Round(b);
}
KcfUnit* And(KcfUnit* a, KcfUnit* b) {
    return a->And(b);
}
KcfUnit* Or(KcfUnit* a, KcfUnit* b) {
    return a->Or(b);
}
KcfUnit* Cat(KcfUnit* a, KcfUnit* b) {
    return a->Cat(b);
}
// The second operand is ignored but still has to be a real unit, because Apply deletes it and
// counts it; the cases pass N(0).
KcfUnit* Neg(KcfUnit* a, KcfUnit*) {
    return a->USub();
}

// The operands are functions rather than units because cases are built once at registration, while
// Apply deletes what it gets. Each run therefore makes its own pair. The result is in the notation
// of ValueText, or "!" and the error code.
struct OperationCase {
    const char* name;
    std::function<KcfUnit*()> left;
    std::function<KcfUnit*()> right;
    KcfUnit* (*operation)(KcfUnit*, KcfUnit*);
    const char* result;
};

class Operations : public testing::TestWithParam<OperationCase> {};

TEST_P(Operations, Result) {
    const OperationCase& c = GetParam();
    EXPECT_EQ(Apply(c.left(), c.right(), c.operation), c.result) << c.name;
}

// The function keeps its own copy of the numbers and passes on another, so it can be called more
// than once.
auto L(std::vector<double> v) {
    return [v] { return Numbers(v); };
}
auto N(double v) {
    return [v] { return Number(v); };
}

// A single number is paired with every element of a list, and two lists stop at the shorter one:
// (1,2,3) + (10,20) is (11,22). Dividing by zero gives 0 for that element only. The rounding cases
// agree with floor(x + 0.5) at the chosen decimal: -2.5 gives floor(-2) = -2, and -2.7 gives
// floor(-2.2) = -3. With -2 decimals, 1234.5 becomes 12.345, then 12, then 1200; 2.9 decimals
// count as 2.
INSTANTIATE_TEST_SUITE_P(
    Shapes, Operations,
    testing::Values(
        OperationCase{"zero divisor", N(7), N(0), Div, "0"},
        OperationCase{"zero divisor in a list", L({1, 2, 3}), L({1, 0, 3}), Div, "(1,0,1)"},
        OperationCase{"number minus list", N(10), L({1, 2, 3}), Sub, "(9,8,7)"},
        OperationCase{"list minus number", L({1, 2, 3}), N(10), Sub, "(-9,-8,-7)"},
        OperationCase{"shorter list wins", L({1, 2, 3}), L({10, 20}), Add, "(11,22)"},
        OperationCase{"empty list", L({}), N(3), Add, "()"},
        OperationCase{"empty list right", N(3), L({}), Add, "()"},
        OperationCase{"min of equals", N(3), N(3), Min, "3"},
        OperationCase{"max of equals", N(3), N(3), Max, "3"},
        OperationCase{"min of list", L({1, 5, 9}), N(4), Min, "(1,4,4)"},
        OperationCase{"round half up", N(2.5), N(0), Round, "3"},
        OperationCase{"round negative half", N(-2.5), N(0), Round, "-2"},
        OperationCase{"round negative", N(-2.2), N(0), Round, "-2"},
        OperationCase{"round negative down", N(-2.7), N(0), Round, "-3"},
        OperationCase{"round to hundreds", N(1234.5), N(-2), Round, "1200"},
        OperationCase{"round truncates decimals", N(3.14159), N(2.9), Round, "3.14"},
        OperationCase{"round beyond 32 bits", N(5e9 + 0.4), N(0), Round, "5e+09"},
        OperationCase{"round list", L({1.25, -0.4}), N(1), Round, "(1.3,-0.4)"},
        OperationCase{"number with text", N(1), [] { return Text("x"); }, Add, "!509"},
        OperationCase{"text with number", [] { return Text("x"); }, N(1), Add, "!509"},
        OperationCase{"truth in arithmetic", [] { return Truth(1); }, N(1), Add, "!509"},
        OperationCase{"negative list", L({1, -2}), N(0), Neg, "(-1,2)"},
        OperationCase{"negative text", [] { return Text("x"); }, N(0), Neg, "!509"}));

// Not-a-number takes over in arithmetic, And and concatenation, but text in arithmetic still
// raises. Or differs: the other operand decides the result, and two not-a-numbers raise because no
// truth value is left.
INSTANTIATE_TEST_SUITE_P(
    NotANumber, Operations,
    testing::Values(OperationCase{"nan right", N(1), Nan, Add, "NAN"},
                    OperationCase{"nan left", Nan, L({1, 2}), Sub, "NAN"},
                    OperationCase{"nan negated", Nan, N(0), Neg, "NAN"},
                    OperationCase{"nan with text", Nan, [] { return Text("x"); }, Add, "!509"},
                    OperationCase{"nan and truth", Nan, [] { return Truth(1); }, And, "NAN"},
                    OperationCase{"truth and nan", [] { return Truth(1); }, Nan, And, "NAN"},
                    OperationCase{"nan or true", Nan, [] { return Truth(1); }, Or, "T"},
                    OperationCase{"truths or nan",
                                  [] {
                                      // The 2 is no true value, so the last element comes out as
                                      // F.
                                      return Truths({1, 0, 2});
                                  },
                                  Nan, Or, "(T,F,F)"},
                    OperationCase{"nan or nan", Nan, Nan, Or, "!509"},
                    OperationCase{"nan in concatenation", [] { return Text("x"); }, Nan, Cat,
                                  "NAN"},
                    OperationCase{"nan concatenated", Nan, N(1), Cat, "NAN"}));

// Lists follow the same pairing as in arithmetic: (1,0,1) with a single truth gives three
// elements, with a list of two it gives two. A number is never taken as a truth value, on either
// side.
INSTANTIATE_TEST_SUITE_P(
    Logic, Operations,
    testing::Values(
        OperationCase{"and", [] { return Truth(1); }, [] { return Truth(0); }, And, "F"},
        OperationCase{"or", [] { return Truth(1); }, [] { return Truth(0); }, Or, "T"},
        OperationCase{"only 1 is true", [] { return Truth(2); }, [] { return Truth(1); }, And, "F"},
        OperationCase{"list and true",
                      [] {
                          return Truths({1, 0, 1});
                      },
                      [] { return Truth(1); }, And, "(T,F,T)"},
        OperationCase{"lists or",
                      [] {
                          return Truths({1, 0, 1});
                      },
                      [] {
                          return Truths({0, 0});
                      },
                      Or, "(T,F)"},
        OperationCase{"number in and", N(1), [] { return Truth(1); }, And, "!509"},
        OperationCase{"and with number", [] { return Truth(1); }, N(1), And, "!509"}));

// Numbers are written with six decimals and truths as True or False before they are joined. One
// list element is enough to make the result a list of texts.
INSTANTIATE_TEST_SUITE_P(
    Concatenation, Operations,
    testing::Values(
        OperationCase{"numbers", N(1), N(2), Cat, "\"1.0000002.000000\""},
        OperationCase{"negative", N(-0.5), [] { return Text("kg"); }, Cat, "\"-0.500000kg\""},
        OperationCase{"text and truth", [] { return Text("x"); }, [] { return Truth(1); }, Cat,
                      "\"xTrue\""},
        OperationCase{"truths", [] { return Truth(1); }, [] { return Truth(0); }, Cat,
                      "\"TrueFalse\""},
        OperationCase{"trailing blank removed first", [] { return Text("ab  "); }, N(5), Cat,
                      "\"ab5.000000\""},
        OperationCase{"list and text", L({1, 2, 3}), [] { return Text("kg"); }, Cat,
                      "(\"1.000000kg\",\"2.000000kg\",\"3.000000kg\")"},
        OperationCase{"truths and number",
                      [] {
                          return Truths({1, 0, 1});
                      },
                      N(1), Cat, "(\"True1.000000\",\"False1.000000\",\"True1.000000\")"},
        OperationCase{"two and three", L({1, 2}),
                      [] {
                          // The third truth has no partner among the two numbers and is dropped.
                          return Truths({1, 0, 1});
                      },
                      Cat, "(\"1.000000True\",\"2.000000False\")"},
        OperationCase{"texts",
                      [] {
                          // "b " loses its trailing blank while " c" keeps its leading one, so the
                          // joined text has one blank, not two.
                          return Texts({"a", "b "});
                      },
                      [] { return Text(" c"); }, Cat, "(\"a c\",\"b c\")"}));

TEST(Values, KindsCountsAndReading) {
    // Declared first, so the frame outlives the units created on the stack below it.
    KcfErrorFrame frame;
    // The smallest concrete unit: it adds no getSize of its own, so the counts below are those
    // KcfUnit gives for the kind alone.
    struct Probe : KcfUnit {
        using KcfUnit::KcfUnit;
        KcfUnit* evaluate() override { return nullptr; }
        KcfUnit* evaluate(KceObject*) override { return nullptr; }
    };
    EXPECT_EQ(Probe(KtfFloat).getSize(), 1);
    EXPECT_EQ(Probe(KtfBool).getSize(), 0);
    EXPECT_EQ(KcfNAN().getSize(), 0);

    KcfFloatL list({1, 2});
    KcfBool truth(1);
    double number = 42;
    // A getVal that does not fit the unit's kind returns 0 and leaves the target alone, so the 42
    // must survive both calls.
    EXPECT_EQ(list.getVal(number), 0);
    EXPECT_EQ(truth.getVal(number), 0);
    EXPECT_EQ(number, 42);
    Boolean flag = 7;
    // A list of one element is still a list and does not read as a single truth.
    EXPECT_EQ(KcfBoolL({1}).getVal(flag), 0);
    EXPECT_EQ(flag, 7);
    EXPECT_EQ(truth.getVal(flag), 1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(list.getSize(), 2);
}

// Only blanks at the very end go. In "ab \t  " the tab stops the trimming, so the blank before it
// stays too.
TEST(Values, TextsLoseTrailingBlanksOnly) {
    KcfErrorFrame frame;
    EXPECT_EQ(KcfString("ab \t  ").text(), "ab \t");
    EXPECT_EQ(KcfString("    ").text(), "");
    EXPECT_EQ(KcfStringL({"x  ", "  "}).texts(), (std::vector<std::string>{"x", ""}));
}

// Constants of the text, evaluated: numbers read with "%lf", strings trimmed.
std::string Evaluate(const std::string& text) {
    KcfErrorFrame frame;
    std::string out;
    try {
        KcfNode* root = kcalc::ParseFormula(text);
        KcfUnit* value = root->evaluate();
        out = ValueText(value);
        // The value is separate from the tree even when the formula is a lone constant, so both
        // are deleted. Its text is taken first.
        delete value;
        delete root;
    } catch (const KcfFormulaError& error) {
        // The tree and the value are local to the try block, so there is nothing here to delete by
        // hand; the frame is unwound instead.
        frame.Unwind();
        out = "!" + std::to_string(error.record.code) + "@" + std::to_string(error.record.position);
    }
    return out;
}

TEST(Values, ConstantsAndExpressions) {
    EXPECT_EQ(Evaluate("5."), "5");
    EXPECT_EQ(Evaluate(".5"), "0.5");
    // The sign binds tighter than the power: (-2)^2 is 4, not -4.
    EXPECT_EQ(Evaluate("-2^2"), "4");
    // Powers group from the left: (2^3)^2 is 64, where grouping from the right would give 512.
    EXPECT_EQ(Evaluate("2^3^2"), "64");
    // to_string gives "1.414214"; its first seven characters, "1.41421", match the six significant
    // digits ValueText writes.
    EXPECT_EQ(Evaluate("2^0.5"), std::to_string(std::sqrt(2.0)).substr(0, 7));
    // Each constant is trimmed before joining: "abc" and " x" give "abc x", with the leading blank
    // kept.
    EXPECT_EQ(Evaluate(R"("abc  " & " x ")"), R"("abc x")");
    EXPECT_EQ(Evaluate(R"("   ")"), R"("")");
    EXPECT_EQ(Evaluate(" T AND F"), "F");
    EXPECT_EQ(Evaluate("1 & 2"), R"("1.0000002.000000")");
    // Counted from 0, the "&" is at 3, so the reported position lies just behind it.
    EXPECT_EQ(Evaluate(" T & F"), "!501@4");  // truth values reach "&" only from data
    EXPECT_EQ(Evaluate("1 / 0"), "0");
    EXPECT_EQ(Evaluate("ROUND(-2.2, 0)"), "-2");
}

}  // namespace
