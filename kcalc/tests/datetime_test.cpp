// The shared date and time routines.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "kcalc/datetime.h"

namespace {

// Pins down how fixed-place date and time texts become day numbers and seconds, and how a point in
// time becomes text. The reading routines also rewrite their argument, so the tables give the text
// afterwards beside the number, and the loops pass a fresh copy of each text. The tests with char
// arrays check that the given buffer size is kept.
struct DateCase {
    const char* text;
    double expected;     // 0: invalid
    const char* result;  // the text afterwards
};

// A day number is year * 365.2525 plus the day of the year: 01/01/90 gives 726852.475 + 1. Day 0
// is accepted, so 02/00/91 counts as day 31, the last of January.
TEST(DateText, DayNumbers) {
    const DateCase cases[] = {
        {"01/01/90", 726853.475, "01/01/90"},
        {"01/01/1990", 726853.475, "01/01/1990"},
        {"12/31/90", 1990 * 365.2525 + 334 + 31, "12/31/90"},
        {"01/01/91", 1991 * 365.2525 + 1, "01/01/91"},
        {"12/31/5000", 5000 * 365.2525 + 334 + 31, "12/31/5000"},
        {"02/00/91", 1991 * 365.2525 + 31, "02/00/91"},
        // Nine and eleven places read a two-digit year from places 7-8 ("19" is 2019).
        {"01/02/1990x", 2019 * 365.2525 + 2, "01/02/1990x"},
        {"01/02/199", 2019 * 365.2525 + 2, "01/02/199"},
        // Read at the fixed places: month 1, day 0 from "/9", year 2000 from appended blanks.
        {"1/5/90", 2000 * 365.2525, "1///9/"},
        // Two-digit years pivot at 69.
        {"03/01/68", 2068 * 365.2525 + 61, "03/01/68"},
        {"03/01/69", 1969 * 365.2525 + 60, "03/01/69"},
        {"01-01-90", 726853.475, "01/01/90"},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        EXPECT_DOUBLE_EQ(DateTextToSerial(text), c.expected);
        EXPECT_EQ(text, c.result);
    }
}

// A result of 0 marks an invalid date, and 01/00/0000 would come to 0 * 365.2525 + 0, the same 0.
// Even an empty text grows to the eight places of the empty date.
TEST(DateText, InvalidDatesBecomeTheEmptyDate) {
    for (const char* invalid : {"01/01/5001", "13/01/90", "00/10/90", "02/30/91", "01/-1/90",
                                "02/29/1900", "02/29/2100", "01/00/0000", "", "x", "ab/cd/ef"}) {
        SCOPED_TRACE(invalid);
        std::string text = invalid;
        EXPECT_EQ(DateTextToSerial(text), 0);
        EXPECT_EQ(text, "  /  /  ");
    }
}

// The century rule shows on March 1: it is day 31 + 29 + 1 = 61 in 2000, which 400 divides, but
// day 60 in 1900, which it does not.
TEST(DateText, GregorianLeapYears) {
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"02/29/2000", 2000 * 365.2525 + 31 + 29},
        {"03/01/2000", 2000 * 365.2525 + 31 + 29 + 1},
        {"03/01/1900", 694039.75},  // 1900 has no February 29
        {"02/29/1996", 1996 * 365.2525 + 31 + 29},
        {"02/29/2024", 2024 * 365.2525 + 31 + 29},
        {"02/28/2100", 2100 * 365.2525 + 31 + 28},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        EXPECT_DOUBLE_EQ(DateTextToSerial(text), c.expected);
        EXPECT_EQ(text, c.text);
    }
    EXPECT_TRUE(kcalc::IsLeapYear(2000));
    EXPECT_TRUE(kcalc::IsLeapYear(2024));
    EXPECT_FALSE(kcalc::IsLeapYear(1900));
    EXPECT_FALSE(kcalc::IsLeapYear(2023));
}

TEST(DateText, ShortTextsAreReadPaddedAndNotWrittenBeyondTheirEnd) {
    // "1/5" reads as "1/5     ": month 1, day 0 from the blanks, year 2000.
    char buffer[9] = "1/5\0WXYZ";
    // WXYZ lies behind the terminator yet inside the stated size, so it shows a write past the
    // text's own end. The slash for place 3 replaces the 5; the one for place 6 is left out.
    EXPECT_DOUBLE_EQ(DateTextToSerial(buffer, sizeof buffer), 2000 * 365.2525);
    EXPECT_STREQ(buffer, "1//");
    EXPECT_EQ(std::memcmp(buffer + 4, "WXYZ", 4), 0);

    // An invalid date in a buffer too small for the empty date is cut to fit.
    char small[5] = "99/9";
    EXPECT_EQ(DateTextToSerial(small, sizeof small), 0);
    EXPECT_STREQ(small, "  / ");
}

struct TimeCase {
    const char* text;
    double expected;
    const char* result;
};

// The missing tail is taken from 00:00:00, so 9:30 becomes 9:300:00, and the colon at place 3 then
// replaces the 3: hour 9, minute 0. Midnight and invalid times give the same result.
TEST(TimeText, Seconds) {
    const TimeCase cases[] = {
        {"23:59:59", 86399, "23:59:59"},
        {"00:00:00", 0, "00:00:00"},
        {"12:30:15", 45015, "12:30:15"},
        {"9:30", 32400, "9::00:00"},  // completed with zeros, colons at places 3 and 6
        {"", 0, "00:00:00"},
        {"10.20.30", 37230, "10:20:30"},
        {"01:02:03 and more", 3723, "01:02:03"},
        {"24:00:00", 0, "00:00:00"},
        {"12:60:00", 0, "00:00:00"},
        {"12:00:60", 0, "00:00:00"},
        {"-1:00:00", 0, "00:00:00"},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        EXPECT_EQ(TimeTextToSeconds(text), c.expected);
        EXPECT_EQ(text, c.result);
    }
}

TEST(TimeText, BuffersAreNeverOverrun) {
    char buffer[12] = "1";
    EXPECT_EQ(TimeTextToSeconds(buffer, sizeof buffer), 10 * 3600);
    EXPECT_STREQ(buffer, "10:00:00");
    // The completed text is cut to the buffer.
    char small[6] = "1:2";
    EXPECT_EQ(TimeTextToSeconds(small, sizeof small), 3600);
    EXPECT_STREQ(small, "1::00");
}

// Takes the calendar year and months from 1, where std::tm counts from 1900 and from 0. timegm and
// gmtime_r both work in UTC, so the local time zone cannot shift the day.
std::tm At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    std::tm when{};
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_sec = second;
    // Let the C library fill in the day of the week and of the year.
    const std::time_t t = timegm(&when);
    gmtime_r(&t, &when);
    return when;
}

TEST(LongDate, TextAndDayNumber) {
    std::string text;
    EXPECT_DOUBLE_EQ(FormatLongDate(At(1991, 3, 5), text), 1991 * 365.2525 + 31 + 28 + 5);
    EXPECT_EQ(text, "March 05, 1991");
    FormatLongDate(At(1994, 1, 5), text);
    EXPECT_EQ(text, "January 05, 1994");
    FormatLongDate(At(2005, 3, 1), text);
    EXPECT_EQ(text, "March 01, 2005");
    FormatLongDate(At(2026, 12, 21), text);
    EXPECT_EQ(text, "December 21, 2026");
    FormatLongDate(At(2100, 9, 30), text);
    EXPECT_EQ(text, "September 30, 2100");
    // The longest month name makes 18 characters here, which leaves room for the terminator in a
    // 20-byte buffer.
    EXPECT_LT(text.size(), 20u);
}

TEST(LongDate, AgreesWithTheDateTextOfTheSameDay) {
    // The calendar of the C library and the date texts count the same leap days.
    for (const std::tm& day : {At(2000, 3, 1), At(2000, 12, 31), At(1900, 3, 1), At(2024, 2, 29),
                               At(2100, 3, 1), At(1999, 12, 31)}) {
        std::string longDate;
        const double number = FormatLongDate(day, longDate);
        auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
        std::string text =
            two(day.tm_mon + 1) + "/" + two(day.tm_mday) + "/" + std::to_string(day.tm_year + 1900);
        SCOPED_TRACE(text);
        EXPECT_EQ(number, DateTextToSerial(text));
        // tm_yday counts from 0, so January 1 needs the + 1 to be day 1.
        EXPECT_DOUBLE_EQ(number, (day.tm_year + 1900) * 365.2525 + day.tm_yday + 1);
    }
}

// Hours 0 and 12 both read 12, and a leading blank keeps one-digit hours at ten characters.
// Seconds appear in the number alone: 13:05:30 gives 46800 + 300 + 30 = 47130.
TEST(CurrentTime, TwelveHourClock) {
    const struct {
        int hour, minute, second;
        const char* text;
    } cases[] = {
        {0, 15, 0, "12:15 A.M."}, {12, 15, 0, "12:15 P.M."},  {13, 5, 30, " 1:05 P.M."},
        {9, 5, 0, " 9:05 A.M."},  {11, 59, 59, "11:59 A.M."}, {23, 0, 1, "11:00 P.M."},
    };
    for (const auto& c : cases) {
        std::string text;
        EXPECT_EQ(FormatCurrentTime(At(2026, 1, 1, c.hour, c.minute, c.second), text),
                  c.hour * 3600 + c.minute * 60 + c.second);
        EXPECT_EQ(text, c.text);
    }
}

TEST(CurrentTime, BuffersOfTheDocumentedSizesHoldTheTexts) {
    char time[11];
    // This overload reads the clock, so ranges are checked instead of exact values. Ten characters
    // and the terminator fill the array completely.
    const double seconds = FormatCurrentTime(time, sizeof time);
    EXPECT_EQ(std::strlen(time), 10u);
    EXPECT_GE(seconds, 0);
    EXPECT_LT(seconds, 86400);
    char date[20];
    EXPECT_GT(FormatLongDate(date, sizeof date), 2000 * 365.2525);
    EXPECT_GT(std::strlen(date), 10u);
}

}  // namespace
