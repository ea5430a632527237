/*
 * Checks the conversions between typed or imported values and the fixed-width text a field holds:
 * numbers, dates, times, logicals and characters. Most tests run a table of cases through one
 * function and compare the resulting text exactly, padding included. Several of those functions
 * rewrite the string they are given, so the loops hand them a fresh copy of the input. The fixture
 * supplies an owner window and a message box recorder; where a refusal with a message is expected,
 * the answer is queued before the call that opens the box.
 */
#include "data/fieldformat.h"

#include <gtest/gtest.h>
#include <kcalc/datetime.h>
#include <kstore/kstore.h>
#include <win16/kernel_testing.h>

#include <cstdio>
#include <vector>

#include "app/messages.h"
#include "app/tests/fixture.h"

namespace {

class FieldFormat : public ::testing::Test {
  protected:
    void SetUp() override {
        // Kernel and desktop are reset before the window is created, so the owner belongs to the
        // fresh desktop and nothing carries over from the previous test.
        win16::testing::ResetKernel();
        win16::testing::ResetDesktop(640, 480);
        owner = CreateWindow("STATIC", "Fields", WS_OVERLAPPEDWINDOW, 0, 0, 320, 200, HWND{},
                             HMENU{}, HINSTANCE{}, nullptr);
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(owner);
    }
    void TearDown() override { DestroyWindow(owner); }
    HWND owner{};
    app_test::MessageBoxes boxes;
};

// fits is the expected return value. The text is checked even when it is false, because a number
// that does not fit still yields a full field of asterisks.
struct NumberCase {
    double value;
    int width;
    int decimals;
    const char* text;
    bool fits;
};

// Whether a number fits is decided after rounding: 99999.6 has five whole digits but rounds to
// 100000, six, so a width of 5 gives asterisks. Added decimals count too: 1234.5 with two becomes
// 1234.50, seven characters for a width of 6. A negative value that rounds to zero loses its sign,
// so -0.3 gives a plain 0.
TEST_F(FieldFormat, NumbersRoundHalfAwayFromZeroAndNeverTurnIntoAnotherNumber) {
    const NumberCase cases[] = {
        {12.7, 5, 0, "   13", true},     {12.2, 5, 0, "   12", true},
        {3.47, 5, 0, "    3", true},     {-12.7, 5, 0, "  -13", true},
        {12.5, 5, 0, "   13", true},     {-0.3, 5, 0, "    0", true},
        {3, 5, 2, " 3.00", true},        {3.14159, 8, 2, "    3.14", true},
        {123456, 5, 0, "*****", false},  {99999.6, 5, 0, "*****", false},
        {1234.5, 6, 2, "******", false},
    };
    for (const NumberCase& c : cases) {
        std::string out;
        EXPECT_EQ(FormatNumber(c.value, c.width, c.decimals, out), c.fits) << c.value;
        EXPECT_EQ(out, c.text) << c.value << " width " << c.width;
    }
}

// FixedText prints what printf's "%.*f" prints, on its whole-units path and off it alike.
TEST_F(FieldFormat, FixedTextIsPrintfFixed) {
    // Signs of zero count here: -0.25 without decimals prints as -0, where FormatNumber drops the
    // minus. 2.675 is stored slightly below its decimal value, so two decimals give 2.67.
    const double values[] = {0,       -0.0,     0.25,      -0.25,   0.05,     1234.25, -7,
                             0.1,     1.0 / 3,  2.675,     1e15,    4e15 + 1, 1e-7,    -1e-7,
                             12345.6, 1e300,    -99999.99, 0.0005,  0.125,    65535,   1e-320};
    for (double value : values) {
        for (int decimals : {0, 1, 2, 6, 15}) {
            // The longest text comes from 1e300 with 15 decimals: 301 digits, the point and 15
            // more make 317 characters, within the 400.
            char expected[400];
            std::snprintf(expected, sizeof expected, "%.*f", decimals, value);
            EXPECT_EQ(FixedText(value, decimals), expected) << value << " " << decimals;
        }
    }
}

struct FieldCase {
    const char* input;
    int width;
    int decimals;
    int result;
    const char* text;  // when the result is 0
    int message;       // when it is 1
};

// Typed input is refused where FormatNumber would round: 12.5 in a field without decimals is a
// format error, not 13. 1234.5 is six characters as typed, but needs seven once padded to two
// decimals, which is also reported as a format error. Too many whole digits, as in 123456 for a
// width of 5, report the length instead. The minus sign takes one place of the width, so -12 just
// fits 3.
TEST_F(FieldFormat, FormatNumberFieldReportsWhatDoesNotFit) {
    const FieldCase cases[] = {
        {"12.5", 5, 0, 1, nullptr, MSG_BAD_ATTRIBUTE_FORMAT},
        {"1234.5", 6, 2, 1, nullptr, MSG_BAD_ATTRIBUTE_FORMAT},
        {"3", 6, 2, 0, "  3.00", 0},
        {"7", 4, 0, 0, "   7", 0},
        {"123456", 5, 0, 1, nullptr, MSG_BAD_ATTRIBUTE_LENGTH},
        {"-12", 3, 0, 0, "-12", 0},
    };
    for (const FieldCase& c : cases) {
        boxes.Clear();
        if (c.result != 0) {
            boxes.Answer();
        }
        std::string text = c.input;
        EXPECT_EQ(FormatNumberField(owner, text, c.width, c.decimals, true), c.result) << c.input;
        if (c.result == 0) {
            EXPECT_EQ(text, c.text);
            EXPECT_TRUE(boxes.Shown().empty());
        } else {
            EXPECT_EQ(boxes.Numbers(), std::vector<int>{c.message}) << c.input;
        }
    }
    // With the last argument false the same refusal is returned but no box appears, so no answer
    // is queued.
    boxes.Clear();
    std::string quiet = "12.5";
    EXPECT_EQ(FormatNumberField(owner, quiet, 5, 0, false), 1);
    EXPECT_TRUE(boxes.Shown().empty());
}

// The length includes the decimal point but not leading blanks: 12.500 shrinks to 12.5, four
// characters with one decimal. When only zeros follow the point, the point goes as well, while
// zeros before it stay: 100.0 counts as 100.
TEST_F(FieldFormat, CountDigitsDropsTrailingZeros) {
    int length = 0, decimals = 0;
    CountDigits("12.500", length, decimals);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(decimals, 1);
    CountDigits("  100.0", length, decimals);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(decimals, 0);
    CountDigits("42", length, decimals);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(decimals, 0);
}

struct DateCase {
    const char* input;
    const char* normalized;
    long year;  // 0: no date
    int month;
    int day;
};

// Two-digit years up to 68 fall in the 2000s and 69 starts the 1900s. Dashes are accepted and
// rewritten as slashes. A refused date becomes the eight-character blank form even when ten
// characters were typed, and its day number is 0.
TEST_F(FieldFormat, DatesFollowTheGregorianRuleAndOnePivot) {
    const DateCase cases[] = {
        {"12/31/91", "12/31/91", 1991, 12, 31},
        {"02/29/2000", "02/29/2000", 2000, 2, 29},
        {"02/29/1900", "  /  /  ", 0, 0, 0},  // 1900 is no leap year
        {"02/29/96", "02/29/96", 1996, 2, 29},
        {"13/01/91", "  /  /  ", 0, 0, 0},
        {"1/5/91", "  /  /  ", 0, 0, 0},  // the parts stand at fixed places
        {"01/05/26", "01/05/26", 2026, 1, 5},
        {"01/05/68", "01/05/68", 2068, 1, 5},
        {"01/05/69", "01/05/69", 1969, 1, 5},
        {"04/31/1991", "  /  /  ", 0, 0, 0},
        {"12-25-1991", "12/25/1991", 1991, 12, 25},
    };
    for (const DateCase& c : cases) {
        std::string text = c.input;
        const double day = ValidateDateText(text);
        EXPECT_EQ(text, c.normalized) << c.input;
        if (c.year == 0) {
            EXPECT_EQ(day, 0) << c.input;
        } else {
            EXPECT_EQ(day, kcalc::DayNumber(c.year, c.month, c.day)) << c.input;
        }
    }
}

TEST_F(FieldFormat, FormatDateIsTheInverseOfTheDayNumber) {
    struct Case {
        long year;
        int month;
        int day;
        int width;
        const char* text;
    };
    const Case cases[] = {
        {1991, 12, 31, 8, "12/31/91"},    {1991, 12, 31, 10, "12/31/1991"},
        {2000, 12, 31, 10, "12/31/2000"}, {2000, 2, 29, 10, "02/29/2000"},
        {2000, 3, 1, 8, "03/01/00"},      {1992, 1, 1, 8, "01/01/92"},
        {5, 6, 7, 10, "06/07/0005"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDate(kcalc::DayNumber(c.year, c.month, c.day), c.width), c.text);
        std::string back = c.text;
        // Eight-character text has lost its century, so the year expected back comes from the
        // pivot rule; only the ten-character form returns the full year.
        const long year = c.width == 10 ? c.year : kcalc::TwoDigitYear(int(c.year % 100));
        EXPECT_EQ(ValidateDateText(back), kcalc::DayNumber(year, c.month, c.day)) << c.text;
    }
    EXPECT_EQ(FormatDate(0, 10), "  /  /    ");
    EXPECT_EQ(FormatDate(0, 8), "  /  /  ");
    EXPECT_EQ(FormatDate(-4, 8), "  /  /  ");
    // A double this large fits no integer type, and converting it would be undefined behaviour, so
    // the range has to be checked before any conversion.
    EXPECT_EQ(FormatDate(3.29e254, 8), "  /  /  ") << "beyond any year";
}

// Compared as text, 12/31/91 would sort after 01/01/92; the sort value has to put the year first.
// The second pair also crosses the century, 1999 to 2000.
TEST_F(FieldFormat, DatesSortAcrossYears) {
    EXPECT_LT(FieldSortValue("12/31/91", 'D'), FieldSortValue("01/01/92", 'D'));
    EXPECT_LT(FieldSortValue("12/31/99", 'D'), FieldSortValue("01/01/00", 'D'));
    EXPECT_LT(FieldSortValue("09:05:00", 'T'), FieldSortValue("10:00:00", 'T'));
    EXPECT_EQ(FieldSortValue("  12.5", 'N'), 12.5);
}

// Missing parts count as zero, and an invalid part discards the whole time: 12:60 becomes midnight
// rather than 13:00. FormatTime uses only the fraction of the day, so 3.75 drops three days and
// 0.75 of 24 hours gives 18:00:00.
TEST_F(FieldFormat, TimesAreNormalized) {
    const std::pair<const char*, const char*> cases[] = {
        {"7", "07:00:00"},     {"9:5", "09:05:00"},     {"24:00", "00:00:00"},
        {"12:3", "12:03:00"},  {"12:03:4", "12:03:04"}, {"23:59:59", "23:59:59"},
        {"12:60", "00:00:00"}, {"", "00:00:00"},        {"9:05", "09:05:00"},
    };
    for (const auto& [input, expected] : cases) {
        std::string text = input;
        NormalizeTimeText(text);
        EXPECT_EQ(text, expected) << input;
    }
    EXPECT_EQ(FormatTime(0.5), "12:00:00");
    EXPECT_EQ(FormatTime(3.75), "18:00:00");
    EXPECT_EQ(FormatTime(0), "00:00:00");
}

// Types differ in how they treat bad input: characters are cut to the width and an impossible date
// turns blank, both with result 0, while a number that does not fit returns 1.
TEST_F(FieldFormat, ParseFieldInputGivesFieldTextOfEveryType) {
    struct Case {
        const char* input;
        char type;
        int width;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {"abc", 'C', 5, 0, "abc  "},
        {"abcdef", 'C', 3, 0, "abc"},
        {"12/25/1991", 'D', 10, 0, "12/25/1991"},
        {"12/25/1991", 'D', 8, 0, "12/25/91"},
        {"02/30/91", 'D', 8, 0, "  /  /  "},
        {"yes", 'L', 1, 0, "T"},
        {"", 'L', 3, 0, "F  "},
        {"3", 'N', 6, 2, "  3.00"},
        {"9:5", 'T', 8, 0, "09:05:00"},
    };
    for (const Case& c : cases) {
        std::string text = c.input;
        EXPECT_EQ(ParseFieldInput(HWND{}, text, c.type, c.width, c.decimals), 0) << c.input;
        EXPECT_EQ(text, c.text) << c.input << " as " << c.type;
    }
    // An unknown type is refused without a message: the recorder is not cleared before the number
    // case, yet it ends up holding that case's message alone.
    std::string text = "x";
    EXPECT_EQ(ParseFieldInput(HWND{}, text, 'Q', 3, 0), 1);
    text = "12.5";
    boxes.Answer();
    EXPECT_EQ(ParseFieldInput(HWND{}, text, 'N', 5, 0), 1);
    EXPECT_EQ(boxes.Numbers(), std::vector<int>{MSG_BAD_ATTRIBUTE_FORMAT});
}

// Zero means a match. Numbers match by value, so 12 equals 12.00, and characters match regardless
// of case and trailing blanks. CompareFieldValues orders characters by their text, but numbers and
// dates by the two values passed last, which is why their texts are empty here.
TEST_F(FieldFormat, MatchAndCompare) {
    EXPECT_EQ(MatchFieldValue("", 'L', "", 'L'), 0);
    EXPECT_NE(MatchFieldValue("Y", 'L', "y", 'L'), 0);
    EXPECT_EQ(MatchFieldValue(" T ", 'L', "T", 'L'), 0);
    EXPECT_EQ(MatchFieldValue("no", 'L', "F", 'L'), 0);
    EXPECT_EQ(MatchFieldValue("12", 'N', "  12.00", 'N'), 0);
    EXPECT_NE(MatchFieldValue("abc", 'N', "abc", 'C'), 0);
    EXPECT_EQ(MatchFieldValue("ABC ", 'C', "abc", 'C'), 0);
    EXPECT_NE(MatchFieldValue("09:00:00", 'T', "09:00:00", 'T'), 0);
    EXPECT_EQ(CompareFieldValues('C', "apple", "BANANA", 0, 0), -1);
    EXPECT_EQ(CompareFieldValues('C', "Same", "same", 0, 0), 0);
    EXPECT_EQ(CompareFieldValues('N', "", "", 3, 2), 1);
    EXPECT_EQ(CompareFieldValues('D', "", "", 2, 2), 0);
}

TEST_F(FieldFormat, DbaseValuesBecomeAttributeText) {
    struct Case {
        const char* input;
        int sourceWidth;
        char sourceType;
        int fieldWidth;
        char fieldType;
        int sourceDecimals;
        int fieldDecimals;
        const char* text;
    };
    // Import never refuses a value in these cases: decimals beyond the field's are rounded, source
    // dates arrive as year, month, day without separators, and text that is no date becomes a
    // blank date of the field's own width.
    const Case cases[] = {
        {"  12.7", 6, 'N', 5, 'N', 1, 0, "   13"},
        {"123456", 10, 'N', 5, 'N', 0, 0, "*****"},  // not 0: too wide shows as such
        {"3.14159", 8, 'N', 8, 'N', 5, 2, "    3.14"},
        {"19910105", 8, 'D', 8, 'D', 0, 0, "01/05/91"},
        {"19910105", 8, 'D', 10, 'D', 0, 0, "01/05/1991"},
        {"abc", 3, 'C', 10, 'D', 0, 0, "  /  /    "},
        {"T", 1, 'L', 4, 'C', 0, 0, "T   "},
        {"y", 1, 'L', 1, 'L', 0, 0, "T"},
        {"", 1, 'L', 1, 'L', 0, 0, "F"},
        {"9:5", 5, 'C', 8, 'T', 0, 0, "09:05:00"},
        {"  12.5", 6, 'N', 6, 'C', 1, 0, "    13"},
    };
    for (const Case& c : cases) {
        std::string text = c.input;
        FormatFieldValue(text, c.sourceWidth, c.sourceType, c.fieldWidth, c.fieldType,
                         c.sourceDecimals, c.fieldDecimals);
        EXPECT_EQ(text, c.text) << c.input << " to " << c.fieldType;
    }
}

TEST_F(FieldFormat, ImportedCellsStayInsideTheBuffer) {
    // Ten bytes of fields plus one for the terminator.
    HGLOBAL buffer = GlobalAlloc(GHND, 11);
    FillFieldBuffer(buffer, 10, ' ');
    NumberAttribute number;
    number.width = 5;
    // The last argument is the offset in the buffer. The number fills bytes 0 to 4, the refused
    // date leaves its bytes blank, and the logical takes byte 9, the last before the terminator.
    EXPECT_EQ(StoreImportedValue(buffer, number, "", CELL_INTEGER, 42, 0, 0), 0);
    DateAttribute date;
    date.width = 10;
    EXPECT_EQ(StoreImportedValue(buffer, date, "", 0, 0, 0, 5), 1);  // 5 + 10 > 10 bytes
    LogicalAttribute logical;
    logical.width = 1;
    EXPECT_EQ(StoreImportedValue(buffer, logical, "yes", 0, 0, 0, 9), 0);
    const char* p = static_cast<const char*>(GlobalLock(buffer));
    EXPECT_STREQ(p, "   42    T");
    GlobalUnlock(buffer);
    EXPECT_EQ(FillFieldBuffer(buffer, 11, 'x'), 1);  // the terminator would fall outside
    GlobalFree(buffer);
}

// Indexes start at 0 and single letters are padded to two characters. 255 is 9 times 26 plus 21:
// the ninth letter, I, then V, which is letter 21 counted from 0.
TEST_F(FieldFormat, ColumnLetters) {
    const std::pair<int, const char*> cases[] = {
        {0, "A "}, {25, "Z "}, {26, "AA"}, {27, "AB"}, {255, "IV"}};
    for (const auto& [index, letters] : cases) {
        EXPECT_EQ(ColumnLetters(index), letters);
        EXPECT_EQ(ColumnIndex(letters), index);
    }
}

}  // namespace
