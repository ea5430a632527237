/*
 * Rewrites texts and reads numbers out of them by plain byte comparisons, keeping no state between
 * calls. Both readers move an index forward past white space, sign and digits, and check it
 * against the size before each access. LeadingNumber first marks out the decimal prefix, then
 * hands the part after the sign to std::from_chars. It reads the exponent through LeadingInteger
 * as well, but uses that value only when the result does not fit a double.
 */
#include <charconv>
#include <cmath>
#include <limits>

#include "fn_string.h"

namespace kcalc::text {

namespace {

constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t SkipSpace(std::string_view text, std::size_t i) {
    while (i < text.size() && IsSpace(text[i])) {
        ++i;
    }
    return i;
}

std::size_t SkipDigits(std::string_view text, std::size_t i) {
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
    }
    return i;
}

}  // namespace

std::string_view TrimLeading(std::string_view text) {
    // A text of blanks alone has no first character to keep, and substr at npos would throw, so it
    // gives an empty view. Otherwise the view points into the caller's text and must not outlive
    // it.
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string Upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return result;
}

std::string Lower(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

long LeadingInteger(std::string_view text) {
    std::size_t i = SkipSpace(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long value = 0;
    constexpr long kLimit = std::numeric_limits<long>::max() / 10 - 9;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        // Below the limit, value * 10 + 9 still fits a long, so the step cannot overflow. From the
        // limit on, further digits are passed over and value keeps the digits read so far.
        if (value < kLimit) {  // the engine reads at most four digits; longer runs saturate
            value = value * 10 + (text[i] - '0');
        }
    }
    return negative ? -value : value;
}

double LeadingNumber(std::string_view text) {
    const std::size_t start = SkipSpace(text, 0);
    std::size_t i = start;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t mantissa = i;
    const std::size_t integer_end = SkipDigits(text, i);
    std::size_t end = integer_end;
    std::size_t fraction_end = integer_end;
    if (end < text.size() && text[end] == '.') {
        fraction_end = SkipDigits(text, end + 1);
        end = fraction_end;
    }
    // Either side of the point may be empty, but not both: "5." and ".5" are numbers, while "."
    // leaves fraction_end just one past integer_end and gives 0.
    const bool has_digits = integer_end > mantissa || fraction_end > integer_end + 1;
    if (!has_digits) {
        return 0.0;
    }
    long exponent = 0;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t e = end + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) {
            ++e;
        }
        const std::size_t exponent_end = SkipDigits(text, e);
        // An exponent mark without digits is not part of the number, so "2e+" reads as 2.
        if (exponent_end > e) {
            // The substring starts right after the mark to include the sign, so "1e-3" passes
            // "-3"; it must be taken before end moves.
            exponent = LeadingInteger(text.substr(end + 1, exponent_end - end - 1));
            end = exponent_end;
        }
    }
    // from_chars takes no plus sign; the sign is applied afterwards.
    const std::string_view number = text.substr(mantissa, end - mantissa);
    double value = 0.0;
    const auto [stop, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for a double: which one the digits' place and the exponent tell.
        const std::string_view digits = text.substr(mantissa, fraction_end - mantissa);
        const std::size_t first = digits.find_first_not_of("0.");
        const long point = static_cast<long>(integer_end - mantissa);
        long place = 0;
        if (first != std::string_view::npos) {
            const long at = static_cast<long>(first);
            // This is the power of ten that puts the first nonzero digit just after the point: 3
            // for "123", -2 for "0.00123". Thus "1e400" gives 1 + 400, an infinity, and
            // "0.001e-400" gives -2 - 400, a zero.
            place = at < point ? point - at : point - at + 1;
        }
        value = place + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

}  // namespace kcalc::text
