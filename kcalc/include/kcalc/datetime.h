// Dates and times as plain numbers, shared by the formula engine and the program's table layer.
//
// A date is a day number: year x 365.2525 + the days of the months before the date's month +
// the day of the month. The numbers order dates; within one year their differences are day
// counts, across a year boundary they carry the fraction of the factor. A time is the count of
// seconds since midnight, 0 to 86399. Years follow the Gregorian calendar.
//
// Date texts are MM/DD/YY (two-digit years through TwoDigitYear's pivot) or MM/DD/YYYY; time texts are HH:MM:SS on
// the 24-hour clock. The routines read these at fixed places (month in characters 1-2, day in
// 4-5, year in 7-8 or 7-10) and never read or write beyond the text they are given. Every number
// is read and written the same way whatever the program's locale.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>

namespace kcalc {

// The empty date text and the invalid time text.
inline constexpr const char* kEmptyDateText = "  /  /  ";
inline constexpr const char* kInvalidTimeText = "00:00:00";

// The year of two digits, read through the program's one pivot: 69-99 are 1969-1999 and 00-68
// are 2000-2068, so that dates written with two digits after 1999 read back as they were.
int TwoDigitYear(int twoDigits);
// Whether February of `year` has 29 days (the Gregorian rule).
bool IsLeapYear(long year);
// The days of `month` (1 to 12) in `year`.
int MonthLength(long year, int month);
// The day number of a date; `day` may be 0.
double DayNumber(long year, int month, int day);

}  // namespace kcalc

// The day number of a date text, 0 for an invalid date. The text gets slashes at places 3 and 6
// (where it has them); an invalid date text becomes "  /  /  ". A date is invalid when the
// month is not 1 to 12, the day is negative or beyond the month, or the year is not 0 to 5000.
double DateTextToSerial(std::string& text);
// The same on a null-terminated text in a buffer of `size` bytes; what is written stays inside
// the buffer and ends with a null.
double DateTextToSerial(char* text, std::size_t size);

// The seconds of a time text, 0 for an invalid time. The text is completed to eight places with
// zeros, gets colons at places 3 and 6, and keeps its first eight places; an invalid time (hours
// beyond 23, minutes or seconds beyond 59) becomes "00:00:00".
double TimeTextToSeconds(std::string& text);
double TimeTextToSeconds(char* text, std::size_t size);

// The long date of `now` (a local time), for example "March 05, 1991"; returns its day number.
double FormatLongDate(const std::tm& now, std::string& out);
// The same for today; a buffer of 20 bytes holds every long date.
double FormatLongDate(std::string& out);
double FormatLongDate(char* out, std::size_t size);

// The time of `now` on the 12-hour clock, for example " 1:05 P.M."; returns the seconds since
// midnight on the 24-hour clock.
double FormatCurrentTime(const std::tm& now, std::string& out);
// The same for the present moment; a buffer of 11 bytes holds every time.
double FormatCurrentTime(std::string& out);
double FormatCurrentTime(char* out, std::size_t size);
