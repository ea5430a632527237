// The text rules of TRIM, UPPER, LOWER and the number readers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "fn_string.h"

namespace {

using namespace kcalc::text;

// Pins down how text is trimmed, changed in case and read as a number. The readers take the
// longest valid prefix and ignore what follows, so text without a leading number gives 0 and not
// an error.
TEST(TextRules, TrimRemovesOnlyLeadingBlanks) {
    EXPECT_EQ(TrimLeading("   Hello World"), "Hello World");
    EXPECT_EQ(TrimLeading("abc"), "abc");
    EXPECT_EQ(TrimLeading("   "), "");
    EXPECT_EQ(TrimLeading(""), "");
    // Only spaces are trimmed: a leading tab stays and also shields the space behind it.
    EXPECT_EQ(TrimLeading("\t x"), "\t x");
    EXPECT_EQ(TrimLeading("  a  b"), "a  b");
}

TEST(TextRules, CaseChangesOnlyUnaccentedLatinLetters) {
    EXPECT_EQ(Upper("abc 1a!"), "ABC 1A!");
    EXPECT_EQ(Lower("ABC"), "abc");
    // Bytes above 0x7F pass through unchanged in both directions.
    EXPECT_EQ(Upper("\xE9t\xE9"), "\xE9T\xE9");
    EXPECT_EQ(Lower("\xC9T\xC9"), "\xC9t\xC9");
}

TEST(TextRules, LeadingNumberReadsTheLongestDecimalPrefix) {
    // An exponent counts only if digits follow, so "1e+" reads as 1. Hexadecimal and named values
    // are not recognised: "0x1A" stops after its 0.
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"12.5kg", 12.5}, {" -3e2", -300}, {"abc", 0},    {"", 0},        {"+4", 4},
        {"5.", 5},        {".5", 0.5},     {".", 0},      {"-", 0},       {"1e", 1},
        {"1e+", 1},       {"2E-2x", 0.02}, {"\t\n 7", 7}, {"1.2.3", 1.2}, {"inf", 0},
        {"nan", 0},       {"0x1A", 0},     {"- 5", 0},    {"007", 7},     {"1,5", 1},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(TextRules, LeadingNumberOutOfRange) {
    // Overflow gives an infinity with the sign of the text, underflow gives 0.
    EXPECT_EQ(LeadingNumber("1e999"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(LeadingNumber("-1e999"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(LeadingNumber("1e-999"), 0);
    EXPECT_EQ(LeadingNumber("0.0001e-999"), 0);
}

TEST(TextRules, LeadingIntegerReadsLikeAtol) {
    EXPECT_EQ(LeadingInteger("12"), 12);
    EXPECT_EQ(LeadingInteger(" 9"), 9);
    EXPECT_EQ(LeadingInteger("-1"), -1);
    EXPECT_EQ(LeadingInteger("+3"), 3);
    // '/' is the character just before '0' in ASCII, which catches a digit test that is off by
    // one.
    EXPECT_EQ(LeadingInteger("/9"), 0);
    EXPECT_EQ(LeadingInteger("9/"), 9);
    EXPECT_EQ(LeadingInteger("  "), 0);
    EXPECT_EQ(LeadingInteger(""), 0);
}

}  // namespace
