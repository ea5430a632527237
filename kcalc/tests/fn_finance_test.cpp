// The financial formulas. Where they agree with common spreadsheets the expected values were
// computed apart from these formulas (balances simulated period by period, present values
// summed term by term, payments found by bisection); the rest are the engine's own rules.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fn_finance.h"

namespace {

using namespace kcalc::finance;

struct Case {
    const char* name;
    double result;
    double expected;
};

void ExpectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.result, c.expected, 1e-4 + 1e-9 * std::abs(c.expected));
    }
}

TEST(Finance, AnnuitiesAgreeWithIndependentValues) {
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

TEST(Finance, EngineRules) {
    ExpectCases({
        {"PPMT first period", Ppmt(0.01, 1, 12, 1000, 0, 0), -78.8488},
        {"PPMT second period", Ppmt(0.01, 2, 12, 1000, 0, 0), -79.6373},
        {"PPMT first period, start", Ppmt(0.01, 1, 12, 1000, 0, 1), -87.9691},
        {"PPMT second period, start", Ppmt(0.01, 2, 12, 1000, 0, 1), -78.8488},
        {"DDB default factor", Ddb(1000, 10, 1, 0), 200},
        {"DDB", Ddb(1000, 10, 2, 2), 40},
        {"DDB fractional period rounds up", Ddb(1000, 10, 1.5, 2), 40},
        {"DDB negative period", Ddb(1000, 10, -3, 2), 1000},
        {"VDB one period", Vdb(1000, 10, 1, 1, 2), 200},
        {"VDB two periods", Vdb(1000, 10, 1, 2, 2), 240},
        {"VDB start 0 means 1", Vdb(1000, 10, 0, 2, 0), 240},
        {"VDB later start", Vdb(1000, 10, 2, 3, 2), 40 + 8},
    });
}

TEST(Finance, UndefinedCasesGiveMinusOne) {
    ExpectCases({
        {"PMT rate 0", Pmt(0, 12, 1000, 0, 0), -1},
        {"PV rate 0", Pv(0, 10, -100, 0, 0), -1},
        {"NPER rate 0", Nper(0, -100, 1000, 0, 0), -1},
        {"NPER never paid off", Nper(0.01, -5, 1000, 0, 0), -1},
        {"NPER rate -1", Nper(-1, -100, 1000, 0, 0), -1},
        {"SLN life 0", Sln(1000, 100, 0), -1},
        {"SYD negative salvage", Syd(1000, -1, 9, 1), -1},
        {"SYD life 0", Syd(1000, 1, 0, 1), -1},
        {"SYD period 0", Syd(1000, 1, 9, 0), -1},
        {"DDB period 0", Ddb(1000, 10, 0, 2), -1},
        {"PMT growth overflows", Pmt(1, 2000, 1000, 0, 0), -1},
        {"PV growth overflows", Pv(1, 2000, -100, 0, 0), -1},
        {"FV growth overflows", Fv(1, 2000, -100, 0, 0), -1},
        {"PPMT of an undefined payment", Ppmt(0, 2, 12, 1000, 0, 0), -1},
    });
}

TEST(Finance, TimingMustBeZeroOrOne) {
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
    EXPECT_DOUBLE_EQ(Pmt(0.01, 12, 1000, 0, 65537), Pmt(0.01, 12, 1000, 0, 1));
}

TEST(Finance, FutureValueTakesTheZeroRateBranchOnlyNearZero) {
    EXPECT_DOUBLE_EQ(Fv(0, 10, -100, 0, 0), 1000);
    EXPECT_DOUBLE_EQ(Fv(1e-15, 10, -100, 0, 0), 1000);
    EXPECT_DOUBLE_EQ(Fv(-1e-15, 10, -100, 0, 0), 1000);
    // A negative rate is an ordinary rate: 100 a period losing 5% each period.
    EXPECT_NEAR(Fv(-0.05, 10, -100, 0, 0), 802.52612, 1e-4);
}

TEST(Finance, DecliningBalanceLoopsEndForHugePeriods) {
    EXPECT_EQ(Ddb(1000, 10, 1e300, 2), 0);
    EXPECT_EQ(Ddb(1000, 2, 1e300, 2), 1000);  // g = 1 keeps the cost
    EXPECT_EQ(Vdb(1000, 10, 1, 1e300, 2), Vdb(1000, 10, 1, 1000, 2));
    EXPECT_DOUBLE_EQ(Vdb(1000, 2, 1, 3e6, 2), 1000 * 3e6);  // g = 1: every period adds the cost
}

}  // namespace
