// The financial formulas. Where they agree with common spreadsheets the expected values were
// computed apart from these formulas (balances simulated period by period, present values
// summed term by term, payments found by bisection); the rest are the engine's own rules.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fn_finance.h"

namespace {

using namespace kcalc::finance;

// One row of a table. The result is a plain double, so all formulas of a table have already run
// when ExpectCases makes its first comparison; the name tells which row failed.
struct Case {
    const char* name;
    double result;
    double expected;
};

void ExpectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The absolute 1e-4 covers expected values written to four or five decimals and leaves a
        // margin where 0 is expected. The relative part grows with the amount, about 1.2e-6 for
        // the mortgage payment. A NaN result fails, since no comparison with NaN holds.
        EXPECT_NEAR(c.result, c.expected, 1e-4 + 1e-9 * std::abs(c.expected));
    }
}

TEST(Finance, AnnuitiesAgreeWithIndependentValues) {
    // Money received is positive and money paid negative, so a loan of 1000 has a negative
    // payment. Paying at the start saves one period of interest: 88.8488 / 1.01 = 87.9691. NPV
    // discounts even the first flow by a whole period: 100 / 1.1 + 100 / 1.21 = 173.55372. SYD
    // shares out 900 by the years left over 1 + 2 + ... + 9 = 45, so 900 * 9 / 45 = 180 at first
    // and 900 * 1 / 45 = 20 at last.
    ExpectCases({
        {"PMT end", Pmt(0.01, 12, 1000, 0, 0), -88.8488},
        {"PMT start", Pmt(0.01, 12, 1000, 0, 1), -87.9691},
        {"PMT mortgage", Pmt(0.005, 360, 200000, 0, 0), -1199.10105},
        {"FV end", Fv(0.05, 10, -100, 0, 0), 1257.78925},
        {"FV start", Fv(0.05, 10, -100, 0, 1), 1320.67872},
        {"FV with present value", Fv(0.01, 12, -50, 1000, 0), -492.69988},
        {"PV end", Pv(0.05, 10, -100, 0, 0), 772.17349},
        {"PV start", Pv(0.05, 10, -100, 0, 1), 810.78217},
        {"PV with future value", Pv(0.08, 20, -500, 1000, 0), 4694.52550},
        {"NPER", Nper(0.01, -100, 1000, 0, 0), 10.58864},
        {"NPV", Npv(0.1, std::vector<double>{100, 100}), 173.55372},
        {"NPV mixed flows", Npv(0.08, std::vector<double>{-1000, 300, 400, 500}), 16.32354},
        {"NPV empty", Npv(0.1, {}), 0},
        {"SLN", Sln(1000, 100, 9), 100},
        {"SYD", Syd(1000, 100, 9, 1), 180},
        {"SYD last year", Syd(1000, 100, 9, 9), 20},
    });
}

TEST(Finance, PaymentWithoutInterestRepaysInEqualParts) {
    // The general annuity formula divides by (1 + rate)^n - 1, which is 0 here, so the sum is
    // split evenly instead: -(1000 + 500) / 10 = -150. Timing makes no difference when no interest
    // accrues.
    ExpectCases({
        {"PMT rate 0", Pmt(0, 12, 1000, 0, 0), -1000.0 / 12},
        {"PMT rate 0 with future value", Pmt(0, 10, 1000, 500, 1), -150},
        {"PPMT rate 0 is all principal", Ppmt(0, 2, 12, 1000, 0, 0), -1000.0 / 12},
        {"PPMT rate 0, start", Ppmt(0, 3, 12, 1000, 0, 1), -1000.0 / 12},
    });
}

TEST(Finance, EngineRules) {
    // Principal is the payment less the interest on the open balance: 88.8488 - 10 = 78.8488, then
    // 1.01 times that in the second period. Paid at the start, the first payment bears no interest
    // and is all principal; the second owes 1% of 912.0309, leaving 87.9691 - 9.1203 = 78.8488.
    ExpectCases({
        {"PPMT first period", Ppmt(0.01, 1, 12, 1000, 0, 0), -78.8488},
        {"PPMT second period", Ppmt(0.01, 2, 12, 1000, 0, 0), -79.6373},
        {"PPMT first period, start", Ppmt(0.01, 1, 12, 1000, 0, 1), -87.9691},
        {"PPMT second period, start", Ppmt(0.01, 2, 12, 1000, 0, 1), -78.8488},
    });
}

// Book values simulated period by period (depreciation = min(book x factor / life, book -
// salvage), or the straight line over the remaining life when that is more), and the worked
// examples of common spreadsheets' documentation.
TEST(Finance, DecliningBalanceAgreesWithIndependentValues) {
    // The last DDB year is capped: 2400 * 0.8^9 = 322.12255 may only fall to 300. Fractional VDB
    // ends take a share of their period: from 1.5 to 3.25 that is half of 240, all of 144 and a
    // quarter of 108. The 108 comes from the switch: a book value of 216 over two remaining years
    // beats 216 * 0.4 = 86.4. A last argument of 1 turns the switch off.
    ExpectCases({
        {"DDB second year", Ddb(2400, 300, 10, 2, 1.5), 306},
        {"DDB first year", Ddb(2400, 300, 10, 1, 2), 480},
        {"DDB first month", Ddb(2400, 300, 120, 1, 2), 40},
        {"DDB first day", Ddb(2400, 300, 3650, 1, 2), 1.31507},
        {"DDB factor 0 means 2", Ddb(2400, 300, 10, 1, 0), 480},
        {"DDB last year stops at the salvage", Ddb(2400, 300, 10, 10, 2), 22.12255},
        {"DDB after the salvage is reached", Ddb(2400, 300, 10, 11, 2), 0},
        {"DDB fractional period is the period it falls in", Ddb(1000, 0, 10, 1.5, 2), 160},
        {"DDB rate above 1 takes all but the salvage", Ddb(1000, 100, 1, 1, 3), 900},
        {"VDB first year", Vdb(2400, 300, 10, 0, 1, 2, 0), 480},
        {"VDB months 6 to 18", Vdb(2400, 300, 120, 6, 18, 2, 0), 396.30605},
        {"VDB months 6 to 18, factor 1.5", Vdb(2400, 300, 120, 6, 18, 1.5, 0), 311.80894},
        {"VDB fractional first year", Vdb(2400, 300, 10, 0, 0.875, 1.5, 0), 315},
        {"VDB fractional start and end", Vdb(1000, 0, 5, 1.5, 3.25, 2, 0), 120 + 144 + 27},
        {"VDB switches to straight line", Vdb(1000, 0, 5, 3, 4, 2, 0), 108},
        {"VDB switched, whole life", Vdb(1000, 0, 5, 0, 5, 2, 0), 1000},
        {"VDB without the switch", Vdb(1000, 0, 5, 3, 4, 2, 1), 86.4},
        {"VDB without the switch, whole life", Vdb(1000, 0, 5, 0, 5, 2, 1), 922.24},
        {"VDB empty span", Vdb(1000, 0, 5, 2, 2, 2, 0), 0},
    });
}

TEST(Finance, UndefinedCasesGiveMinusOne) {
    // An undefined case comes back as the plain number -1. A payment of 5 never clears a loan
    // whose interest is 10 a period, and a growth of 2^2000 lies beyond the range of a double.
    // PPMT hands on the -1 of its payment instead of subtracting interest from it.
    ExpectCases({
        {"PMT rate 0 and no periods", Pmt(0, 0, 1000, 0, 0), -1},
        {"PV rate 0", Pv(0, 10, -100, 0, 0), -1},
        {"NPER rate 0", Nper(0, -100, 1000, 0, 0), -1},
        {"NPER never paid off", Nper(0.01, -5, 1000, 0, 0), -1},
        {"NPER rate -1", Nper(-1, -100, 1000, 0, 0), -1},
        {"SLN life 0", Sln(1000, 100, 0), -1},
        {"SYD negative salvage", Syd(1000, -1, 9, 1), -1},
        {"SYD life 0", Syd(1000, 1, 0, 1), -1},
        {"SYD period 0", Syd(1000, 1, 9, 0), -1},
        {"DDB period 0", Ddb(1000, 0, 10, 0, 2), -1},
        {"DDB negative period", Ddb(1000, 0, 10, -3, 2), -1},
        {"DDB life 0", Ddb(1000, 0, 0, 1, 2), -1},
        {"DDB negative factor", Ddb(1000, 0, 10, 1, -2), -1},
        {"VDB negative start", Vdb(1000, 0, 10, -1, 2, 2, 0), -1},
        {"VDB end before start", Vdb(1000, 0, 10, 3, 2, 2, 0), -1},
        {"VDB life 0", Vdb(1000, 0, 0, 0, 1, 2, 0), -1},
        {"PMT growth overflows", Pmt(1, 2000, 1000, 0, 0), -1},
        {"PV growth overflows", Pv(1, 2000, -100, 0, 0), -1},
        {"FV growth overflows", Fv(1, 2000, -100, 0, 0), -1},
        {"PPMT of an undefined payment", Ppmt(0.01, 2, 12, 1000, 0, 2), -1},
    });
}

TEST(Finance, TimingMustBeZeroOrOne) {
    // Besides small wrong values, the list holds one beyond 32 bits, whose low 16 bits are 54784,
    // and NaN, which has no integer value at all.
    for (const double t : {2.0, -1.0, 1.5e10, std::nan("")}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(Nper(0.01, -100, 1000, 0, t), -1);
        EXPECT_EQ(Pmt(0.01, 12, 1000, 0, t), -1);
        EXPECT_EQ(Pv(0.05, 10, -100, 0, t), -1);
        EXPECT_EQ(Fv(0.05, 10, -100, 0, t), -1);
        EXPECT_EQ(Ppmt(0.01, 1, 12, 1000, 0, t), -1);
    }
    // Truncated toward zero, then its low 16 bits.
    EXPECT_DOUBLE_EQ(Pmt(0.01, 12, 1000, 0, 0.5), Pmt(0.01, 12, 1000, 0, 0));
    // 65537 is 65536 + 1, so its low 16 bits leave 1, payment at the start.
    EXPECT_DOUBLE_EQ(Pmt(0.01, 12, 1000, 0, 65537), Pmt(0.01, 12, 1000, 0, 1));
}

TEST(Finance, FutureValueTakesTheZeroRateBranchOnlyNearZero) {
    // The branch must look at the size of the rate, not its sign. At 1e-15 the sum 1 + rate rounds
    // to about 1 + 1.11e-15, so the general quotient would come out near 1110 instead of 1000.
    EXPECT_DOUBLE_EQ(Fv(0, 10, -100, 0, 0), 1000);
    EXPECT_DOUBLE_EQ(Fv(1e-15, 10, -100, 0, 0), 1000);
    EXPECT_DOUBLE_EQ(Fv(-1e-15, 10, -100, 0, 0), 1000);
    // A negative rate is an ordinary rate: 100 a period losing 5% each period.
    EXPECT_NEAR(Fv(-0.05, 10, -100, 0, 0), 802.52612, 1e-4);
}

TEST(Finance, DecliningBalanceLoopsEndForHugePeriods) {
    // A count of periods held in a double stops growing at 2^53, so a walk towards 1e300 must end
    // once nothing is left to write off. The expected values are exact: 0 after that point, and
    // 1000 - 100 = 900 in total.
    EXPECT_EQ(Ddb(1000, 0, 10, 1e300, 2), 0);
    EXPECT_EQ(Ddb(1000, 0, 1e7, 1e300, 2), 0);
    EXPECT_EQ(Vdb(1000, 100, 10, 0, 1e300, 2, 0), 900);
    EXPECT_EQ(Vdb(1000, 100, 10, 0, 1e300, 2, 1), 900);
    EXPECT_EQ(Vdb(1000, 0, 1e300, 0, 1e300, 2, 0), -1);  // too long to walk
}

}  // namespace
