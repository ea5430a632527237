// The text rules of the formula language, over plain texts: TRIM, UPPER, LOWER and the readers
// of numbers out of texts. Every reader works the same whatever the program's locale.
#pragma once

#include <string>
#include <string_view>

namespace kcalc::text {

// White space as the C library's isspace has it in the C locale.
constexpr bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The text without its leading blanks (character 32 only; tabs and other white space stay).
std::string_view TrimLeading(std::string_view text);
// The text with a-z turned into A-Z, or A-Z into a-z; every other byte stays.
std::string Upper(std::string_view text);
std::string Lower(std::string_view text);

// An integer read like atol: leading white space, an optional sign, the digits up to the first
// non-digit; 0 when there are none.
long LeadingInteger(std::string_view text);
// A number read like "%lf" of sscanf, restricted to decimal forms: leading white space, then the
// longest prefix that is a decimal number (optional sign, digits, optional point and fraction,
// optional exponent); the rest is ignored. 0 when no number can be read; a number too large for
// a double gives an infinity of its sign, one too small a zero.
double LeadingNumber(std::string_view text);

}  // namespace kcalc::text
