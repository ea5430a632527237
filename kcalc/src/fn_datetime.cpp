// The shared date and time routines.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <ctime>

#include "fn_string.h"
#include "kcalc/datetime.h"

namespace kcalc {

namespace {

// DayNumber multiplies the year by this, so most serials carry a fraction: 2001 alone gives
// 730870.2525. Changing it moves the serial of every date with a nonzero year.
constexpr double kYearFactor = 365.2525;
// The last year DateTextToSerial accepts, itself included. FormatLongDate does not apply this
// limit.
constexpr long kLastYear = 5000;

// Indexed from 0, like tm_mon. Each name ends in a space because FormatLongDate puts the day
// directly after it.
constexpr std::array<const char*, 12> kMonthNames{
    "January ", "February ", "March ",     "April ",   "May ",      "June ",
    "July ",    "August ",   "September ", "October ", "November ", "December ",
};

// The piece of `text` at 1-based places first .. first + count - 1, read as an integer.
long NumberAt(const std::string& text, std::size_t first, std::size_t count) {
    // substr throws std::out_of_range when the start lies past the end, so callers first pad their
    // copy to at least 8 characters.
    return text::LeadingInteger(std::string_view(text).substr(first - 1, count));
}

// A number of at least `width` digits, filled with leading zeros.
std::string Digits(long value, int width) {
    char buffer[24];
    // to_chars writes no terminating null, so the string is built from the start and the returned
    // end.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string digits(buffer, error == std::errc() ? end : buffer);
    // Digits(7, 2) gives "07". A negative number or one already wide enough stays unpadded, so a
    // five-digit year keeps all its digits.
    if (value >= 0 && digits.size() < static_cast<std::size_t>(width)) {
        digits.insert(0, width - digits.size(), '0');
    }
    return digits;
}

std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// Copies a routine's text back into a caller's buffer of `size` bytes, cut to fit, with a null.
void CopyOut(const std::string& text, char* out, std::size_t size) {
    // Size 0 has to be caught here, since size - 1 below would wrap around to a huge length.
    if (out == nullptr || size == 0) {
        return;
    }
    const std::size_t length = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}

// Runs a routine on a caller's null-terminated text in a buffer of `size` bytes.
template <class Routine>
double OnBuffer(Routine routine, char* text, std::size_t size) {
    // strnlen stops at `size`, so a buffer without a null is not read past its end. A null pointer
    // counts as an empty text.
    std::string working = text == nullptr ? std::string() : std::string(text, strnlen(text, size));
    const double result = routine(working);
    // The routine may lengthen the text: "12" in a 3-byte buffer becomes "12:00:00", of which only
    // "12" fits back. The result still comes from the full text.
    CopyOut(working, text, size);
    return result;
}

// Runs a routine that makes a text, into a caller's buffer of `size` bytes.
template <class Routine>
double IntoBuffer(Routine routine, char* out, std::size_t size) {
    std::string text;
    const double result = routine(text);
    CopyOut(text, out, size);
    return result;
}

}  // namespace

// The pivot is 69: 69 gives 1969 and 68 gives 2068.
int TwoDigitYear(int twoDigits) {
    return twoDigits >= 69 ? 1900 + twoDigits : 2000 + twoDigits;
}

bool IsLeapYear(long year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// A month outside 1 to 12 gives 0 instead of reading beyond the table.
int MonthLength(long year, int month) {
    static constexpr std::array<int, 12> kLengths{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        return 0;
    }
    return month == 2 && IsLeapYear(year) ? 29 : kLengths[month - 1];
}

// The year's share plus the days of the full months before plus the day. 1 March 2024 is 2024 x
// 365.2525 = 739271.06, plus 31 + 29 + 1, so 739332.06. The arguments are not checked here;
// DateTextToSerial does that before calling.
double DayNumber(long year, int month, int day) {
    double number = static_cast<double>(year) * kYearFactor;
    for (int m = 1; m < month; ++m) {
        number += MonthLength(year, m);
    }
    return number + day;
}

}  // namespace kcalc

double DateTextToSerial(std::string& text) {
    using kcalc::NumberAt;
    // Taken before the padding, because only a text of exactly ten characters has its year read
    // from four places. Any other length reads two places and goes through TwoDigitYear.
    const std::size_t length = text.size();
    std::string copy = text;
    if (copy.size() < 8) {
        // Only the copy is padded, so all the reads below stay in range while the caller's text
        // keeps its length.
        copy.resize(8, ' ');
    }
    const long month = NumberAt(copy, 1, 2);
    const long day = NumberAt(copy, 4, 2);
    const long year = length == 10 ? NumberAt(copy, 7, 4) : kcalc::TwoDigitYear(int(NumberAt(copy, 7, 2)));
    // The slashes go only where the text has places; a short text is not written beyond.
    for (const std::size_t place : {2u, 5u}) {
        if (place < text.size()) {
            // Whatever separator stood there is replaced: "12-31-99" comes back as "12/31/99",
            // with the serial 1999 x 365.2525 + 365 = 730504.7475.
            text[place] = '/';
        }
    }
    const bool valid = month >= 1 && month <= 12 && day >= 0 &&
                       day <= kcalc::MonthLength(year, static_cast<int>(month)) && year >= 0 &&
                       year <= kcalc::kLastYear;
    const double number =
        valid ? kcalc::DayNumber(year, static_cast<int>(month), static_cast<int>(day)) : 0.0;
    // 0 is the mark for no usable date, and the caller's text is then replaced as well.
    if (number == 0.0) {
        text = kcalc::kEmptyDateText;
    }
    return number;
}

double DateTextToSerial(char* text, std::size_t size) {
    // The lambda is needed because the overloaded name alone would not tell the template which
    // routine to take.
    return kcalc::OnBuffer([](std::string& t) { return DateTextToSerial(t); }, text, size);
}

double TimeTextToSeconds(std::string& text) {
    using kcalc::NumberAt;
    std::string copy = text;
    if (copy.size() < 8) {
        // Missing places count as zeros: "12:30" becomes "12:30000", and the colon set at index 5
        // makes it "12:30:00", or 45000 seconds.
        copy.resize(8, '0');
    }
    copy[2] = ':';
    copy[5] = ':';
    // Anything after the seconds is dropped, so the text handed back has exactly eight characters.
    copy.resize(8);
    const long hours = NumberAt(copy, 1, 2);
    const long minutes = NumberAt(copy, 4, 2);
    const long seconds = NumberAt(copy, 7, 2);
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59) {
        // The number 0 is also the answer for midnight; the replaced text is what tells the two
        // apart.
        text = kcalc::kInvalidTimeText;
        return 0.0;
    }
    text = copy;
    return static_cast<double>(hours * 3600 + minutes * 60 + seconds);
}

double TimeTextToSeconds(char* text, std::size_t size) {
    return kcalc::OnBuffer([](std::string& t) { return TimeTextToSeconds(t); }, text, size);
}

double FormatLongDate(const std::tm& now, std::string& out) {
    // The clamp keeps the index inside the month table whatever the caller's tm holds.
    const int month = std::clamp(now.tm_mon, 0, 11);
    const long year = now.tm_year + 1900L;
    // The year always shows all its digits (at least four).
    out = std::string(kcalc::kMonthNames[month]) + kcalc::Digits(now.tm_mday, 2) + ", " +
          kcalc::Digits(year, 4);
    return kcalc::DayNumber(year, month + 1, now.tm_mday);
}

double FormatLongDate(std::string& out) {
    // The clock is read once, so the text and the number describe the same moment.
    return FormatLongDate(kcalc::LocalNow(), out);
}

double FormatLongDate(char* out, std::size_t size) {
    return kcalc::IntoBuffer([](std::string& t) { return FormatLongDate(t); }, out, size);
}

double FormatCurrentTime(const std::tm& now, std::string& out) {
    // Turns 0 to 23 into a 12-hour clock: 0 shows as 12 A.M., 12 stays 12 with P.M., and 13:05
    // gives " 1:05 P.M.". The leading space keeps one-digit hours as wide as two-digit ones.
    int hour = now.tm_hour;
    if (hour > 12) {
        hour -= 12;
    }
    if (hour == 0) {
        hour = 12;
    }
    out = (hour < 10 ? " " : "") + kcalc::Digits(hour, 1) + ":" + kcalc::Digits(now.tm_min, 2) +
          (now.tm_hour > 11 ? " P.M." : " A.M.");
    // Built from the untouched tm_hour, not the reduced hour. The seconds count here although the
    // text leaves them out.
    return now.tm_hour * 3600.0 + now.tm_min * 60.0 + now.tm_sec;
}

double FormatCurrentTime(std::string& out) {
    return FormatCurrentTime(kcalc::LocalNow(), out);
}

double FormatCurrentTime(char* out, std::size_t size) {
    return kcalc::IntoBuffer([](std::string& t) { return FormatCurrentTime(t); }, out, size);
}
