// The functions as nodes over value units: kinds, list operands element by element, the whole
// set against the current record, and formula texts over a small document.
#include <cmath>
#include <ctime>
#include <limits>

#include "fn_math.h"
#include "fn_operations.h"
#include "fn_test_support.h"
#include "kcalc/datetime.h"

namespace {

using namespace fn_test;
namespace op = kcalc::op;

// ---- mathematical functions ---------------------------------------------------------------------

TEST(MathFunctions, KindsAndShapes) {
    // The operand's shape is kept: a list gives a list, an empty one included, and a single number
    // gives a number. NAN passes through, and !509 is the text of the error that a wrong kind
    // gives.
    EXPECT_EQ(Applied(op::Sqrt, Nums({1, 4, 9})), "(1,2,3)");
    EXPECT_EQ(Applied(op::Sqrt, Nums({})), "()");
    EXPECT_EQ(Applied(op::Trunc, Nums({-2.7, 2.7, 3e9 + 0.5})), "(-2,2,3e+09)");
    EXPECT_EQ(Applied(op::Abs, Num(-3)), "3");
    EXPECT_EQ(Applied(op::Sq, Num(-3)), "9");
    // An argument outside the open range from -1 to 1 gives -1 for its own element; the rest of
    // the list is still computed.
    EXPECT_EQ(Applied(op::Atanh, Nums({1, -1, 2})), "(-1,-1,-1)");
    EXPECT_EQ(Applied(op::Sin, Nan()), "NAN");
    EXPECT_EQ(Applied(op::Rand, Nan()), "NAN");
    // Texts and truth values are refused even where they could be read as numbers, and a list of
    // one is treated no differently from a single value.
    for (auto* operation :
         {op::Sqrt, op::Rand,  op::Sq,   op::Fact, op::Log,   op::Ln,    op::Exp,
          op::Abs,  op::Trunc, op::Sin,  op::Cos,  op::Tan,   op::Asin,  op::Acos,
          op::Atan, op::Sinh,  op::Cosh, op::Tanh, op::Asinh, op::Acosh, op::Atanh}) {
        EXPECT_EQ(Applied(operation, Str("4")), "!509");
        EXPECT_EQ(Applied(operation, Strs({"4"})), "!509");
        EXPECT_EQ(Applied(operation, Truth(1)), "!509");
        EXPECT_EQ(Applied(operation, Truths({1})), "!509");
    }
}

using MathFormulas = FormulaTest;

TEST_F(MathFormulas, Members) {
    EXPECT_EQ(Value("ABS(-3)"), "3");
    EXPECT_EQ(Value("SQ(-3)"), "9");
    EXPECT_EQ(Value("INT(-2.7)"), "-2");
    EXPECT_EQ(Value("trunc(2.7)"), "2");
    // Number compares the double itself, while Value compares a text that shows 3e9 + 0.5
    // truncated as 3e+09 and would hide lost digits.
    EXPECT_EQ(Number("INT(3000000000.5)"), 3e9);
    EXPECT_EQ(Number("INT(-5000000000000.25)"), -5e12);
    EXPECT_EQ(Value("FACT(5)"), "120");
    EXPECT_EQ(Value("FACT(5.9)"), "120");
    EXPECT_EQ(Value("FACT(-4)"), "1");
    // The product overflows to infinity long before 1e20 factors are multiplied, and the
    // evaluation has to end there.
    EXPECT_TRUE(std::isinf(Number("FACT(100000000000000000000)")));
    EXPECT_EQ(Value("ACOSH(0.5)"), "-1");
    EXPECT_EQ(Value("ACOSH(1)"), "0");
    EXPECT_NEAR(Number("ATANH(0.5)"), 0.5493061443340548, 1e-12);
    EXPECT_NEAR(Number("ASINH(-100000000)"), -19.11382792451231, 1e-9);
    EXPECT_DOUBLE_EQ(Number("LOG(1000)"), 3);
    EXPECT_DOUBLE_EQ(Number("LN(EXP(1))"), 1);
    EXPECT_NEAR(Number("SIN( PI / 2)"), 1, 1e-8);
}

TEST_F(MathFormulas, ListsAndWrongKinds) {
    EXPECT_EQ(Value("SQ(Items.Seq)"), "(1,4,9)");
    // The product is formed first, as (1.5,3,4.5), and then each element is truncated.
    EXPECT_EQ(Value("INT(Items.Seq * 1.5)"), "(1,3,4)");
    EXPECT_EQ(Value("SQRT(Empty.Num)"), "()");
    // With a current record the attribute is that record's single value, so the result is a number
    // and not a list of one.
    EXPECT_EQ(Value("SQ(Items.Seq)", third), "9");
    EXPECT_EQ(Value("SQRT(Items.Txt)"), "!509");
    EXPECT_EQ(Value("SIN(Items.Flag)"), "!509");
}

// The generator is shared, so an earlier formula may already have seeded it. The test therefore
// asks only that it is seeded after the first parse, and that a second parse leaves the state as
// it is: parsing neither seeds again nor draws. Drawing belongs to evaluation, which moves the
// state.
TEST_F(MathFormulas, RandIsSeededByTheFirstRandParsed) {
    auto& generator = kcalc::math::TheRandomGenerator();
    KcfFormula first("RAND(6)", doc.document, nullptr);
    ASSERT_TRUE(generator.seeded());
    const std::uint32_t state = generator.state();
    KcfFormula second("RAND(100000) + RAND(2)", doc.document, nullptr);
    EXPECT_EQ(generator.state(), state);
    for (int i = 0; i < 200; ++i) {
        // The caller owns the unit that evaluate returns, and the same parsed formula can be
        // evaluated again and again.
        std::unique_ptr<KcfUnit> unit(first.evaluate());
        double value = -1;
        ASSERT_TRUE(unit->getVal(value));
        EXPECT_TRUE(value >= 0 && value <= 5 && value == std::trunc(value)) << value;
    }
    EXPECT_NE(generator.state(), state);
    EXPECT_EQ(Value("RAND(1)"), "0");
    EXPECT_EQ(Value("RAND(0.5)"), "0");
    EXPECT_EQ(Value("RAND(-0.5)"), "0");
    // Each element is a limit of its own: 1 leaves only 0, 2 allows 0 or 1, and 3 allows 0 to 2.
    const std::vector<double> draws = Numbers("RAND(Items.Seq)");
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0], 0);
    EXPECT_LE(draws[1], 1);
    EXPECT_LE(draws[2], 2);
}

// ---- statistical functions ----------------------------------------------------------------------

TEST(StatisticalFunctions, KindsAndShapes) {
    // An even count has no middle element, so the median is the mean of 2 and 3. VARP divides by
    // the full count: (2.25 + 0.25 + 0.25 + 2.25) / 4 = 1.25.
    EXPECT_EQ(Applied(op::Sum, Nums({1, 2, 3, 4})), "10");
    EXPECT_EQ(Applied(op::Avg, Nums({1, 2, 3, 4})), "2.5");
    EXPECT_EQ(Applied(op::Product, Nums({1, 2, 3, 4})), "24");
    EXPECT_EQ(Applied(op::Count, Nums({1, 2, 3, 4})), "4");
    EXPECT_EQ(Applied(op::Median, Nums({1, 2, 3, 4})), "2.5");
    EXPECT_EQ(Applied(op::Tmax, Nums({1, 2, 3, 4})), "4");
    EXPECT_EQ(Applied(op::Tmin, Nums({1, 2, 3, 4})), "1");
    EXPECT_EQ(Applied(op::Varp, Nums({1, 2, 3, 4})), "1.25");
    EXPECT_EQ(Applied(op::Sort, Nums({5, 1, 3})), "(1,3,5)");
    EXPECT_EQ(Applied(op::Median, Nums({5, 1, 3})), "3");
    // A single number counts as a set of one and comes back unchanged, which is what a formula
    // evaluated for one record relies on.
    for (auto* operation :
         {op::Sum, op::Avg, op::Tmax, op::Tmin, op::Median, op::Product, op::Sort}) {
        EXPECT_EQ(Applied(operation, Num(4)), "4");
        EXPECT_EQ(Applied(operation, Nan()), "NAN");
        EXPECT_EQ(Applied(operation, Str("4")), "!509");
        EXPECT_EQ(Applied(operation, Truths({1})), "!509");
    }
    // These three refuse a single number but accept a list of one, whose spread is 0; for the
    // sample forms a divisor of count - 1 would be 0 there. An empty list of texts is still the
    // wrong kind.
    for (auto* operation : {op::Std, op::Stdp, op::Var}) {
        EXPECT_EQ(Applied(operation, Num(4)), "!509");
        EXPECT_EQ(Applied(operation, Nums({7})), "0");
        EXPECT_EQ(Applied(operation, Strs({})), "!509");
    }
    // VARP, unlike the three above, takes a single number.
    EXPECT_EQ(Applied(op::Varp, Num(4)), "0");
    // Rounding in the mean of equal values must leave no residue, since the text would show even a
    // tiny one, and a slightly negative variance would have no real root.
    EXPECT_EQ(Applied(op::Std, Nums({0.7, 0.7, 0.7, 0.7, 0.7})), "0");
    // Empty lists.
    EXPECT_EQ(Applied(op::Sum, Nums({})), "0");
    // An empty product is 1, the neutral factor; the other reductions of an empty list give 0, and
    // SORT gives an empty list.
    EXPECT_EQ(Applied(op::Product, Nums({})), "1");
    EXPECT_EQ(Applied(op::Median, Nums({})), "0");
    EXPECT_EQ(Applied(op::Tmax, Nums({})), "0");
    EXPECT_EQ(Applied(op::Tmin, Nums({})), "0");
    EXPECT_EQ(Applied(op::Sort, Nums({})), "()");
}

TEST(StatisticalFunctions, CountTakesEveryValueKind) {
    // COUNT looks at how many values there are and not at what they hold, so a false truth value
    // counts as one. NAN is passed on and not counted.
    EXPECT_EQ(Applied(op::Count, Num(7)), "1");
    EXPECT_EQ(Applied(op::Count, Str("a")), "1");
    EXPECT_EQ(Applied(op::Count, Truth(0)), "1");
    EXPECT_EQ(Applied(op::Count, Strs({"a", "b", "c"})), "3");
    EXPECT_EQ(Applied(op::Count, Truths({1, 0})), "2");
    EXPECT_EQ(Applied(op::Count, Nums({})), "0");
    EXPECT_EQ(Applied(op::Count, Nan()), "NAN");
}

using StatisticalFormulas = FormulaTest;

TEST_F(StatisticalFormulas, WholeSetAgainstTheCurrentRecord) {
    // SUM, AVG, TMAX and TMIN work on the whole set even when a record is current. PRODUCT,
    // MEDIAN, COUNT and the variance functions then see only that record's value: PRODUCT gives 2
    // for the second record, not 6. VAR, STD and STDP thus get a single number and refuse it,
    // while VARP gives 0.
    EXPECT_EQ(Value("SUM(Items.Seq)"), "6");
    EXPECT_EQ(Value("SUM(Items.Seq)", second), "6");
    EXPECT_EQ(Value("AVG(Items.Seq)", second), "2");
    EXPECT_EQ(Value("TMAX(Items.Seq)", first), "3");
    EXPECT_EQ(Value("TMIN(Items.Seq)", third), "1");
    EXPECT_EQ(Value("PRODUCT(Items.Seq)"), "6");
    EXPECT_EQ(Value("PRODUCT(Items.Seq)", second), "2");
    EXPECT_EQ(Value("MEDIAN(Items.Seq)", third), "3");
    EXPECT_EQ(Value("VAR(Items.Seq)", second), "!509");
    EXPECT_EQ(Value("STD(Items.Seq)", second), "!509");
    EXPECT_EQ(Value("STDP(Items.Seq)", second), "!509");
    EXPECT_EQ(Value("VARP(Items.Seq)", second), "0");
    EXPECT_EQ(Value("COUNT(Items.Txt)"), "3");
    EXPECT_EQ(Value("COUNT(Items.Txt)", second), "1");
}

TEST_F(StatisticalFormulas, ListsOfAttributes) {
    EXPECT_EQ(Value("SORT(Items.Num)"), "(0,1,2)");
    EXPECT_EQ(Value("MEDIAN(Items.Num)"), "1");
    // STD and VAR divide by count - 1: 1, 2, 3 give 2 / 2 = 1, and the doubled values give 8 / 2 =
    // 4. Dividing by the count would give 8 / 3 for the latter.
    EXPECT_EQ(Value("STD(Items.Seq)"), "1");
    EXPECT_EQ(Value("VAR(Items.Seq * 2)"), "4");
    EXPECT_EQ(Value("TMAX(Empty.Num)"), "0");
    EXPECT_EQ(Value("MEDIAN(Empty.Num)"), "0");
    EXPECT_EQ(Value("SUM(Items.Txt)"), "!509");
}

TEST_F(StatisticalFormulas, CountOfObjectSets) {
    EXPECT_EQ(Value("COUNT(Items)"), "3");
    EXPECT_EQ(Value("COUNT(Empty)"), "0");
    // The whole document holds more than the three Items, so [ALL] must not stop at one object
    // set.
    EXPECT_EQ(Value("COUNT([ALL])"), "5");

    // Records without a symbol always count; one whose symbol lies outside the area does not.
    doc.AddSymbol(first, RECT{100, 100, 110, 110});
    doc.AddSymbol(second, RECT{1, 1, 5, 5});
    // The third record has no symbol and the second lies within the area, so two of the three
    // remain.
    KcfFormula formula("COUNT(Items)", doc.document, nullptr);
    const KtshRect area{0, 0, 50, 50};
    ASSERT_TRUE(formula.SetArea(&area));
    std::unique_ptr<KcfUnit> inside(formula.evaluate());
    EXPECT_EQ(ValueText(inside.get()), "2");

    // A list handed to the formula is counted as it stands.
    auto* list = new KcgList_KcgObjectP;
    // The list holds just the record whose symbol lies outside the area that is still set. A count
    // of 1 shows that the area does not filter a list handed in.
    list->Append(first);
    ASSERT_TRUE(formula.SetObjList(list));
    std::unique_ptr<KcfUnit> listed(formula.evaluate());
    EXPECT_EQ(ValueText(listed.get()), "1");
}

// ---- string functions ---------------------------------------------------------------------------

TEST(StringFunctions, KindsAndShapes) {
    // LEN leaves trailing blanks out, so "ab  " has length 2.
    EXPECT_EQ(Applied(op::Len, Strs({"abc", "", "ab  "})), "(3,0,2)");
    EXPECT_EQ(Applied(op::Trim, Strs({"   Hello World", "abc", "   "})),
              R"(("Hello World","abc",""))");
    EXPECT_EQ(Applied(op::Upper, Str("abc 1a!")), R"("ABC 1A!")");
    // Only the ASCII letter changes; the byte C9 on either side stays. The expected text is an
    // ordinary literal because a raw one would not turn the escapes into bytes.
    EXPECT_EQ(Applied(op::Lower, Strs({"ABC", "\xC9T\xC9"})), "(\"abc\",\"\xC9t\xC9\")");
    // VALUE reads the number at the front of a text, after any leading blanks and with an
    // exponent, and ignores what follows. A text with no number there gives 0, not an error.
    EXPECT_EQ(Applied(op::Value, Strs({"12.5kg", " -3e2", "abc", ""})), "(12.5,-300,0,0)");
    EXPECT_EQ(Applied(op::Value, Nums({1, 2})), "(1,2)");
    EXPECT_EQ(Applied(op::Value, Num(4)), "4");
    // VALUE is missing from this loop because it takes numbers and returns them unchanged.
    for (auto* operation : {op::Len, op::Trim, op::Upper, op::Lower}) {
        EXPECT_EQ(Applied(operation, Num(1)), "!509");
        EXPECT_EQ(Applied(operation, Nums({1})), "!509");
        EXPECT_EQ(Applied(operation, Nan()), "NAN");
    }
    for (auto* operation : {op::Len, op::Trim, op::Upper, op::Lower, op::Value}) {
        EXPECT_EQ(Applied(operation, Truth(1)), "!509");
        EXPECT_EQ(Applied(operation, Truths({1})), "!509");
    }
    EXPECT_EQ(Applied(op::Value, Nan()), "NAN");
}

using StringFormulas = FormulaTest;

TEST_F(StringFormulas, TextsAndAttributes) {
    EXPECT_EQ(Value(R"(LEN("abc"))"), "3");
    EXPECT_EQ(Value(R"(LEN(""))"), "0");
    EXPECT_EQ(Value(R"(LEN("ab  "))"), "2");
    EXPECT_EQ(Value(R"(TRIM("   Hello World"))"), R"("Hello World")");
    EXPECT_EQ(Value(R"(UPPER("abc 1a!"))"), R"("ABC 1A!")");
    EXPECT_EQ(Value(R"(VALUE("12.5kg"))"), "12.5");
    // The second code does not begin with a number and so gives 0 in its place; the list keeps its
    // length.
    EXPECT_EQ(Value("VALUE(Items.Code)"), "(1,0,2.5)");
    EXPECT_EQ(Value("VALUE(Items.Seq)"), "(1,2,3)");
    EXPECT_EQ(Value("LEN(UPPER(Items.Code))"), "(1,1,3)");
    // Items.Txt holds texts that merely look like truth values, as the quotes in the result show.
    // The truth values of Items.Flag are refused.
    EXPECT_EQ(Value("UPPER(Items.Txt)"), R"(("T","F","T"))");
    EXPECT_EQ(Value("UPPER(Items.Seq)"), "!509");
    EXPECT_EQ(Value("TRIM(Items.Flag)"), "!509");
}

// ---- dates and times ----------------------------------------------------------------------------

TEST(DateFunctions, KindsAndTheArgumentStaysAsItIs) {
    KcfUnit* text = Str("1/5/90");
    EXPECT_EQ(Applied({text},
                      [](const std::vector<KcfUnit*>& x) {
                          // The result is held here while the argument's text is read back, then
                          // released to Applied. A conversion that cut or overwrote the text while
                          // parsing it would fail the comparison.
                          std::unique_ptr<KcfUnit> result(op::Dateval(x[0]));
                          char* argument = nullptr;
                          x[0]->getVal(argument);
                          EXPECT_STREQ(argument, "1/5/90");
                          return result.release();
                      }),
              "730505");
    EXPECT_EQ(Applied(op::Timeval, Strs({"23:59:59", "9:30", "24:00:00"})), "(86399,32400,0)");
    // Unlike the string functions, these two do not pass NAN on but refuse it as a wrong kind.
    for (auto* operation : {op::Dateval, op::Timeval}) {
        EXPECT_EQ(Applied(operation, Num(1)), "!509");
        EXPECT_EQ(Applied(operation, Nums({1})), "!509");
        EXPECT_EQ(Applied(operation, Truth(1)), "!509");
        EXPECT_EQ(Applied(operation, Nan()), "!509");
    }
}

using DateFormulas = FormulaTest;

TEST_F(DateFormulas, DateValuesOfTextsAndAttributes) {
    // A date value is the year times 365.2525 plus a day count, so the first is 1990 * 365.2525 +
    // 1. The third record gives 0. The lists are compared without tolerance.
    const std::vector<double> days{726853.475, 2000 * 365.2525 + 60, 0};
    EXPECT_EQ(Numbers("DATEVALUE(Items.Day)"), days);
    // Never for a single record: the whole column.
    EXPECT_EQ(Numbers("DATEVALUE(Items.Day)", second), days);
    EXPECT_EQ(Value("DATEVALUE(5)"), "!509");
    EXPECT_EQ(Value("TIMEVALUE(Items.Seq)"), "!509");
}

TEST_F(DateFormulas, TodayAndNow) {
    // Read the clock on both sides of the formula; retry when midnight falls between.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string text;
        const double before = FormatLongDate(text);
        const double date = Number("DATE()");
        // Only when both readings agree is the day known to have stayed the same during the
        // evaluation, so only then is DATE compared.
        if (FormatLongDate(text) == before) {
            EXPECT_EQ(date, before);
            break;
        }
    }
    // TIME counts seconds within the day, so 86400 itself is already out of range.
    const double now = Number("TIME()");
    EXPECT_GE(now, 0);
    EXPECT_LT(now, 86400);
    EXPECT_EQ(Value("DATE() > 2000 * 365.2525"), "T");
}

// ---- financial functions ------------------------------------------------------------------------

std::string Financial(KcfUnit* (*operation)(std::span<KcfUnit* const>),
                      std::vector<KcfUnit*> arguments) {
    // The vector converts to the span that these functions take, so one helper serves argument
    // counts from two (NPV) to seven (VDB).
    return Applied(arguments, [operation](const std::vector<KcfUnit*>& x) { return operation(x); });
}

TEST(FinancialFunctions, EveryArgumentMustBeANumber) {
    // A list of one is not a number here, and NAN gives the error instead of passing through. The
    // second year of the VDB case is 20% of the remaining 800, which is 160.
    EXPECT_EQ(Financial(op::Sln, {Num(1000), Num(100), Num(9)}), "100");
    EXPECT_EQ(Financial(op::Sln, {Num(1000), Nums({100}), Num(9)}), "!509");
    EXPECT_EQ(Financial(op::Fv, {Num(0.05), Num(10), Nan(), Num(0), Num(0)}), "!509");
    EXPECT_EQ(Financial(op::Pmt, {Str("0.01"), Num(12), Num(1000), Num(0), Num(0)}), "!509");
    EXPECT_EQ(Financial(op::Ddb, {Num(1000), Truth(1), Num(10), Num(2), Num(2)}), "!509");
    EXPECT_EQ(Financial(op::Vdb, {Num(1000), Num(0), Num(10), Num(1), Num(2), Num(2), Str("x")}),
              "!509");
    EXPECT_EQ(Financial(op::Vdb, {Num(1000), Num(0), Num(10), Num(1), Num(2), Num(2), Num(0)}),
              "160");
    // NPV alone takes a list, and only as its flows: a single number there, or a list as the rate,
    // is refused.
    EXPECT_EQ(Financial(op::Npv, {Num(0.1), Nums({100, 100})}), "173.554");
    EXPECT_EQ(Financial(op::Npv, {Num(0.1), Num(100)}), "!509");
    EXPECT_EQ(Financial(op::Npv, {Nums({0.1}), Nums({100})}), "!509");
}

using FinancialFormulas = FormulaTest;

TEST_F(FinancialFormulas, Members) {
    EXPECT_NEAR(Number("PMT(0.01, 12, 1000, 0, 0)"), -88.8488, 1e-4);
    EXPECT_NEAR(Number("PMT(0.01, 12, 1000, 0, 1)"), -87.9691, 1e-4);
    EXPECT_EQ(Number("PMT(0, 12, 1200, 0, 0)"), -100);
    EXPECT_NEAR(Number("FV(0.05, 10, -100, 0, 0)"), 1257.7893, 1e-4);
    EXPECT_EQ(Number("FV(0, 10, -100, 0, 0)"), 1000);
    EXPECT_NEAR(Number("PV(0.05, 10, -100, 0, 0)"), 772.1735, 1e-4);
    EXPECT_NEAR(Number("NPER(0.01, -100, 1000, 0, 0)"), 10.5886, 1e-4);
    EXPECT_NEAR(Number("PPMT(0.01, 2, 12, 1000, 0, 0)"), -79.6373, 1e-4);
    // An undefined case is still a number in a formula, so it is read with Number; !509 is kept
    // for operands of the wrong kind.
    EXPECT_EQ(Number("PMT(0.01, 12, 1000, 0, 2)"), -1);
    EXPECT_EQ(Number("SLN(1000, 100, 0)"), -1);
    EXPECT_EQ(Number("SYD(1000, 100, 9, 1)"), 180);
    // A factor of 0 stands for 2, so the first year takes 1000 * 2 / 10 = 200.
    EXPECT_EQ(Number("DDB(1000, 0, 10, 1, 0)"), 200);
    EXPECT_NEAR(Number("DDB(2400, 300, 10, 2, 1.5)"), 306, 1e-9);
    EXPECT_EQ(Number("DDB(1000, 0, 10, 0, 2)"), -1);
    EXPECT_EQ(Number("VDB(1000, 0, 5, 3, 4, 2, 0)"), 108);
    EXPECT_NEAR(Number("VDB(1000, 0, 5, 3, 4, 2, 1)"), 86.4, 1e-9);
}

TEST_F(FinancialFormulas, CashFlowsOfAnAttribute) {
    EXPECT_NEAR(Number("NPV(0.1, Items.Seq)"), 1 / 1.1 + 2 / 1.21 + 3 / 1.331, 1e-12);
    EXPECT_EQ(Number("NPV(0.1, Empty.Num)"), 0);
    // The current record turns the attribute into one number, which NPV does not accept as flows.
    EXPECT_EQ(Value("NPV(0.1, Items.Seq)", second), "!509");
}

}  // namespace
