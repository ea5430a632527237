/*
 * Converts field values between fixed-width text and numbers for the types C, D, L, N and T. Typed
 * text goes through ParseFieldInput, values from another source through FormatFieldValue, and
 * imported cells through StoreImportedValue, which writes into a buffer; all three rest on the
 * same number, date and time routines. Dates pass as day numbers, where 0 means no date. Numbers
 * are rounded before they are measured against the width.
 */
#include "data/fieldformat.h"

#include <kcalc/datetime.h>
#include <kstore/tables.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/messages.h"
#include "app/text.h"
#include "data/blocks.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view SkipBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    return text;
}

// The length of the number at the start of the text (after SkipBlanks), 0 for none.
std::size_t NumberLength(std::string_view text, bool fraction) {
    // A sign or a point alone is no number. "5." and ".5" both have length 2 when fractions are
    // allowed, and so has "12e", since an exponent without digits is left out.
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    const std::size_t digitsStart = i;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
    }
    bool digits = i > digitsStart;
    if (fraction && i < text.size() && text[i] == '.') {
        std::size_t j = i + 1;
        while (j < text.size() && IsDigit(text[j])) {
            ++j;
        }
        if (j > i + 1 || digits) {
            digits = digits || j > i + 1;
            i = j;
        }
    }
    if (!digits) {
        return 0;
    }
    if (fraction && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            ++j;
        }
        const std::size_t exponentStart = j;
        while (j < text.size() && IsDigit(text[j])) {
            ++j;
        }
        if (j > exponentStart) {
            i = j;
        }
    }
    return i;
}

double PowerOfTen(int decimals) {
    double p = 1;
    for (int i = 0; i < decimals; ++i) {
        p *= 10;
    }
    return p;
}

}  // namespace

bool IsTruthLetter(char c) {
    return c == 't' || c == 'T' || c == 'y' || c == 'Y' || c == '1';
}

bool IsTruthText(std::string_view text) {
    return !text.empty() && IsTruthLetter(text.front());
}

double ReadNumber(std::string_view text) {
    text = SkipBlanks(text);
    const std::size_t length = NumberLength(text, true);
    if (length == 0) {
        return 0;
    }
    // NumberLength has already fixed the extent, so strtod never sees other forms it would take,
    // such as hex or "inf". The copy gives it the terminator a view lacks.
    const std::string number(text.substr(0, length));
    const double value = std::strtod(number.c_str(), nullptr);
    return std::isfinite(value) ? value : 0;
}

long ReadWholeNumber(std::string_view text) {
    text = SkipBlanks(text);
    const std::size_t length = NumberLength(text, false);
    if (length == 0 || length > 10) {
        return 0;
    }
    // At most ten digits and a sign: always inside a long.
    const std::size_t sign = text.front() == '+' ? 1 : 0;
    long value = 0;
    // from_chars accepts a minus but no plus, hence the skipped sign. A number outside the range
    // of long leaves value at 0.
    std::from_chars(text.data() + sign, text.data() + length, value);
    return value;
}

std::string FitLeft(std::string_view text, int width) {
    if (width <= 0) {
        return {};
    }
    std::string out(text.substr(0, std::size_t(width)));
    out.resize(std::size_t(width), ' ');
    return out;
}

std::string FitRight(std::string_view text, int width) {
    if (width <= 0) {
        return {};
    }
    // Text that is too long loses its end, also when right-aligned: "12345" in 3 gives "123".
    // Numbers must therefore be measured before they come here, as FormatNumber does.
    text = text.substr(0, std::size_t(width));
    std::string out(std::size_t(width) - text.size(), ' ');
    return out.append(text);
}

namespace {

// The number rounded half away from zero to `decimals` decimals, in its shortest text; empty
// for a value that is not a finite number.
std::string PrintRounded(double value, int decimals) {
    decimals = decimals < 0 ? 0 : decimals > 15 ? 15 : decimals;
    const double scale = PowerOfTen(decimals);
    double rounded = std::round(value * scale) / scale;
    // A product that overflows, as for 1e300 with 15 decimals, becomes infinite and ends here as
    // an empty text, which the callers treat as a failure.
    if (!std::isfinite(rounded)) {
        return {};
    }
    if (rounded == 0) {
        rounded = 0;  // no "-0"
    }
    return FixedText(rounded, decimals);
}

}  // namespace

std::string FixedText(double value, int decimals) {
    // A value that is a whole number of units of the last decimal, divided by its scale (as a
    // rounded number is), prints as that whole number with the point put in: the double lies
    // within half its ulp of it, far less than half a unit while the count stays below 2^52.
    const double scale = PowerOfTen(decimals);
    const double units = std::round(value * scale);
    // The division back must give the very same double: 1.234 with 2 decimals makes 123 units,
    // 1.23 is not 1.234, and to_chars prints the value instead.
    if (decimals >= 0 && decimals <= 15 && std::fabs(units) < 1e15 && units / scale == value) {
        char digits[24];
        char* end = digits + sizeof digits;
        char* start = end;
        auto count = static_cast<unsigned long long>(std::fabs(units));
        // Digits are written from the right. 0.05 with 2 decimals has the count 5, which gives
        // '5', '0', the point and '0'. The second condition keeps the loop going after the count
        // reaches 0, so that the zero before the point is there.
        for (int written = 0; count != 0 || written <= decimals; ++written) {
            if (written == decimals && decimals > 0) {
                *--start = '.';
            }
            *--start = static_cast<char>('0' + count % 10);
            count /= 10;
        }
        if (std::signbit(value)) {
            *--start = '-';
        }
        return std::string(start, end);
    }
    // to_chars prints the fixed form exactly as "%.*f" does, without the cost of printf.
    char text[400];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return error == std::errc{} ? std::string(text, end) : std::string();
}

bool FormatNumber(double value, int width, int decimals, std::string& out) {
    width = width < 0 ? 0 : width;
    const std::string printed = PrintRounded(value, decimals);
    // A number that does not fit fills the whole field with the mark, because a cut number would
    // read as a different one.
    if (printed.empty() || int(printed.size()) > width) {
        out.assign(std::size_t(width), TOO_WIDE_MARK);
        return false;
    }
    out = FitRight(printed, width);
    return true;
}

int FormatNumberField(HWND owner, std::string& text, int width, int decimals, bool report) {
    auto fail = [&](int message) {
        if (report) {
            ShowMessage(owner, message);
        }
        return 1;
    };
    if (decimals == 0 && text.find('.') != std::string::npos) {
        return fail(MSG_BAD_ATTRIBUTE_FORMAT);
    }
    const std::string printed = PrintRounded(ReadNumber(text), decimals);
    if (printed.empty()) {
        return fail(MSG_BAD_ATTRIBUTE_LENGTH);
    }
    if (decimals != 0) {
        const std::size_t point = printed.find('.');
        const std::size_t integerPart = point == std::string::npos ? printed.size() : point;
        // Width 6 with 2 decimals leaves 6 - 2 - 1 = 3 characters before the point, the sign
        // included: -12.50 fits, -123.50 does not.
        if (int(integerPart) > width - decimals - 1) {
            return fail(MSG_BAD_ATTRIBUTE_FORMAT);
        }
    }
    if (int(printed.size()) > width) {
        return fail(MSG_BAD_ATTRIBUTE_LENGTH);
    }
    text = FitRight(printed, width);
    return 0;
}

// Trailing zeros after the point do not count: "12.500" gives length 4 and 1 decimal, while
// "12.00" loses its point too and gives 2 and 0. The length includes sign and point.
void CountDigits(std::string_view text, int& length, int& decimals) {
    std::string_view number = SkipBlanks(text);
    const std::size_t point = number.find('.');
    decimals = 0;
    if (point != std::string_view::npos) {
        while (number.size() > point + 1 && number.back() == '0') {
            number.remove_suffix(1);
        }
        if (number.size() == point + 1) {
            number.remove_suffix(1);
        } else {
            decimals = int(number.size() - point - 1);
        }
    }
    length = int(number.size());
}

int ParseFieldInput(HWND owner, std::string& text, char type, int width, int decimals) {
    switch (type) {
        case 'C':
            text = FitLeft(text, width);
            return 0;
        case 'D': {
            // A bad date is no error here: ValidateDateText gives 0, FormatDate turns that into
            // the blank date, and the result is still 0.
            const double day = ValidateDateText(text);
            text = FormatDate(day, width);
            return 0;
        }
        case 'L':
            text = FitLeft(IsTruthText(text) ? "T" : "F", width);
            return 0;
        case 'N':
            return FormatNumberField(owner, text, width, decimals, true);
        case 'T':
            NormalizeTimeText(text);
            text = FitLeft(text, width);
            return 0;
        default:
            return 1;
    }
}

// Dates and times -----------------------------------------------------------------------------

namespace {

constexpr long kLastYear = 5000;

// The last two digits of a number not below 0.
void PutTwoDigits(char* at, long value) {
    at[0] = char('0' + value / 10 % 10);
    at[1] = char('0' + value % 10);
}

// Two digits, the first a '0' when the number has one digit (as "%02ld" of value % 100).
std::string TwoDigits(long value) {
    value %= 100;
    if (value < 0) {
        return std::to_string(value);
    }
    std::string text(2, '0');
    PutTwoDigits(text.data(), value);
    return text;
}

}  // namespace

// Reads month, day and year at the fixed columns 0, 3 and 6 and puts slashes at 2 and 5, so
// "03-15-99" is read as March 15 while "3/5/99" becomes the blank date. Ten characters mean a
// four-digit year; any other length is cut or padded to 8, which keeps the column accesses in
// range.
double ValidateDateText(std::string& text) {
    long year = 0;
    if (text.size() == 10) {
        year = ReadWholeNumber(std::string_view(text).substr(6, 4));
    } else {
        text = FitLeft(text, 8);
        year = kcalc::TwoDigitYear(int(ReadWholeNumber(std::string_view(text).substr(6, 2))));
    }
    text[2] = '/';
    text[5] = '/';
    const long month = ReadWholeNumber(std::string_view(text).substr(0, 2));
    const long day = ReadWholeNumber(std::string_view(text).substr(3, 2));
    if (month < 1 || month > 12 || day < 1 || day > kcalc::MonthLength(year, int(month)) ||
        year < 0 || year > kLastYear) {
        text = BLANK_DATE;
        return 0;
    }
    return kcalc::DayNumber(year, int(month), int(day));
}

std::string FormatDate(double dayNumber, int width) {
    const auto blank = [width] { return FitLeft(BLANK_DATE, width); };
    if (!(dayNumber > 0) || !std::isfinite(dayNumber)) {
        return blank();
    }
    // The day number of January 0 in year 1 serves as the length of a year, so the quotient below
    // estimates the year.
    const double yearLength = kcalc::DayNumber(1, 1, 0);
    // A day number past any year a date field shows (a stored or received value) is no date.
    constexpr double kLastYear = 1e9;
    if (dayNumber / yearLength > kLastYear) {
        return blank();
    }
    long year = long(dayNumber / yearLength);
    // A day number is the year's start plus a whole count of days; only December 31 of a leap
    // year lies past the next year's start, by 366 - 365.2525 days.
    if (dayNumber - kcalc::DayNumber(year, 1, 0) < 0.875) {
        // Measured from the next year's start, December 31 of a leap year gives about 0.75 and
        // January 1 gives 1, so 0.875 parts the two.
        --year;
    }
    if (year < 0 || year > kLastYear) {
        return blank();
    }
    long day = std::lround(dayNumber - kcalc::DayNumber(year, 1, 0));
    int month = 1;
    // Day 60 of a common year: less 31 for January leaves 29, less 28 for February leaves 1, which
    // is March 1.
    while (month <= 12 && day > kcalc::MonthLength(year, month)) {
        day -= kcalc::MonthLength(year, month);
        ++month;
    }
    if (month > 12 || day < 1) {
        return blank();
    }
    // MM/DD/YY, or MM/DD/YYYY in a field of 10 (the year lies in 0..5000 here).
    char text[10];
    PutTwoDigits(text, month);
    text[2] = '/';
    PutTwoDigits(text + 3, day);
    text[5] = '/';
    // 1999 in a field of 10 puts 19 here and 99 at the next two places. In other widths 99 goes
    // here, and the next two are written but not used.
    PutTwoDigits(text + 6, width == 10 ? year / 100 : year);
    PutTwoDigits(text + 8, year);
    return FitLeft(std::string_view(text, width == 10 ? 10 : 8), width);
}

// The stored form is YYYYMMDD, taken by place and not validated: "19991231" becomes "12/31/1999"
// for width 10 and "12/31/99" for any other. Padding to 8 first keeps each substr in range when
// the text is short or empty.
void FormatStoredDate(std::string& text, int width) {
    const std::string stored = FitLeft(text, 8);
    const std::string year = width == 10 ? stored.substr(0, 4) : stored.substr(2, 2);
    text = stored.substr(4, 2) + "/" + stored.substr(6, 2) + "/" + year;
}

// Fills in single digits before parsing: "9:5" becomes "09:5" by the first step and "09:05" by the
// last, where a length of 4 or 7 means a final part of one digit. The hour must come first,
// because those lengths assume it has two digits. The text is then rebuilt from the parsed
// seconds.
void NormalizeTimeText(std::string& text) {
    if (text.size() > 1 && text[1] == ':') {
        text.insert(0, 1, '0');
    }
    if (text.size() > 8) {
        text.resize(8);
    }
    if (text.size() == 1) {
        text.insert(0, 1, '0');
    } else if (text.size() == 4 || text.size() == 7) {
        text.insert(text.size() - 1, 1, '0');
    }
    const double seconds = TimeTextToSeconds(text);
    const long whole = long(seconds);
    text = TwoDigits(whole / 3600) + ":" + TwoDigits(whole / 60 % 60) + ":" + TwoDigits(whole % 60);
}

std::string FormatTime(double days) {
    if (!std::isfinite(days)) {
        return MIDNIGHT;
    }
    // floor instead of truncation keeps the fraction from 0 up for negative values too: -0.25
    // gives 0.75, which is 18:00:00.
    const double fraction = days - std::floor(days);
    // The added 0.0005 lifts a product just below a whole second over it before the cast cuts. The
    // remainder turns 86400 into 0 when that reaches the next midnight.
    const long seconds = long(fraction * 86400 + 0.0005) % 86400;
    return TwoDigits(seconds / 3600) + ":" + TwoDigits(seconds / 60 % 60) + ":" +
           TwoDigits(seconds % 60);
}

double FieldSortValue(std::string_view text, char type) {
    std::string copy(text);
    switch (type) {
        case 'D':
            return ValidateDateText(copy);
        case 'T':
            return TimeTextToSeconds(copy);
        default:
            return ReadNumber(text);
    }
}

int CompareFieldValues(char type, std::string_view text1, std::string_view text2, double number1,
                       double number2) {
    if (type == 'C') {
        const int order = lstrcmpi(std::string(text1).c_str(), std::string(text2).c_str());
        return order > 0 ? 1 : order < 0 ? -1 : 0;
    }
    return number1 > number2 ? 1 : number1 < number2 ? -1 : 0;
}

// 0 is a match and 1 a difference. N fields compare by value, so "1.0" matches "1", and text
// without a number counts as 0. A field type without a case, T among them, matches nothing.
int MatchFieldValue(std::string_view value, char valueType, std::string_view field,
                    char fieldType) {
    value = TrimBlanks(value);
    field = TrimBlanks(field);
    auto sameText = [&] {
        return lstrcmpi(std::string(value).c_str(), std::string(field).c_str()) == 0 ? 0 : 1;
    };
    switch (fieldType) {
        case 'C':
            return valueType == 'C' ? sameText() : 1;
        case 'D':
            return sameText();
        case 'L': {
            if (value.empty() || field.empty()) {
                return value.empty() && field.empty() ? 0 : 1;
            }
            const bool valueTrue = IsTruthLetter(value.front());
            const bool fieldTrue = IsTruthLetter(field.front());
            if (valueTrue && fieldTrue) {
                return value.front() == field.front() ? 0 : 1;
            }
            return !valueTrue && !fieldTrue ? 0 : 1;
        }
        case 'N':
            return ReadNumber(value) == ReadNumber(field) ? 0 : 1;
        default:
            return 1;
    }
}

void FormatFieldValue(std::string& text, [[maybe_unused]] int sourceWidth, char sourceType,
                      int fieldWidth, char fieldType, [[maybe_unused]] int sourceDecimals,
                      int fieldDecimals) {
    text = std::string(SkipBlanks(text));
    switch (fieldType) {
        case 'C':
            if (sourceType == 'N') {
                FormatNumber(ReadNumber(text), fieldWidth, fieldDecimals, text);
            } else if (sourceType == 'L') {
                text = text.substr(0, 1);
            } else if (sourceType == 'D') {
                FormatStoredDate(text, fieldWidth);
            }
            break;
        case 'D':
            if (sourceType == 'D') {
                FormatStoredDate(text, fieldWidth);
            } else {
                text = BLANK_DATE;
            }
            break;
        case 'L':
            text = IsTruthText(text) ? "T" : "F";
            break;
        case 'N':
            // A dBASE field wider than the attribute may hold numbers that do not fit: each
            // is judged by itself and one that does not fit shows as too wide, never as 0.
            FormatNumber(ReadNumber(text), fieldWidth, fieldDecimals, text);
            break;
        case 'T':
            NormalizeTimeText(text);
            break;
        default:
            break;
    }
    text = FitLeft(text, fieldWidth);
}

int StoreImportedValue(HGLOBAL buffer, const TableAttribute& attribute, std::string_view cell,
                       int cellKind, WORD integer, double number, int offset) {
    const int width = attribute.width;
    LockedBlock lock(buffer);
    if (!lock || offset < 0 || DWORD(offset) + DWORD(width) > lock.size()) {
        return 1;
    }
    if (cellKind == CELL_INTEGER) {
        number = integer;
    } else if (cellKind == CELL_NUMBER_TEXT) {
        number = ReadNumber(cell);
    }
    // Declared outside the switch because value may point into it until the copy at the end.
    std::string text;
    std::string_view value = cell;  // text and other types: the cell's text as it is
    switch (attribute.type) {
        case 'D':
            text = cell;
            text = FormatDate(ValidateDateText(text), width);
            value = text;
            break;
        case 'L':
            value = IsTruthText(cell) ? "T" : "F";
            break;
        case 'N':
            FormatNumber(number, width, attribute.decimals, text);
            value = text;
            break;
        case 'T':
            text = cell;
            NormalizeTimeText(text);
            value = text;
            break;
        default:
            break;
    }
    // Exactly the width: cut, or filled out with blanks.
    const std::size_t length = std::min(value.size(), std::size_t(width));
    // Exactly width bytes are written and no terminator, so the neighbouring fields stay as they
    // are.
    std::memcpy(lock.text() + offset, value.data(), length);
    std::memset(lock.text() + offset + length, ' ', std::size_t(width) - length);
    return 0;
}

int FillFieldBuffer(HGLOBAL buffer, DWORD count, char byte) {
    LockedBlock lock(buffer);
    // One byte beyond count is needed for the terminator: a block of 10 bytes takes a count of at
    // most 9.
    if (!lock || count >= lock.size()) {
        return 1;
    }
    std::memset(lock.text(), byte, count);
    lock.text()[count] = '\0';
    return 0;
}

// 0 is "A ", 25 "Z ", 26 "AA" and 701 "ZZ", the last that two letters can name; a negative column
// gives two blanks.
std::string ColumnLetters(int column) {
    if (column < 0) {
        return "  ";
    }
    if (column < 26) {
        return std::string{char('A' + column), ' '};
    }
    return std::string{char('A' - 1 + column / 26), char('A' + column % 26)};
}

int ColumnIndex(std::string_view letters) {
    if (letters.empty()) {
        return 0;
    }
    // The blank that ColumnLetters puts after a single letter counts as no second letter. "AB"
    // gives 26 * 1 + 1 = 27. Capital letters are expected.
    if (letters.size() > 1 && letters[1] > ' ') {
        return 26 * (letters[0] - 'A' + 1) + (letters[1] - 'A');
    }
    return letters[0] - 'A';
}
