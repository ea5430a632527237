// The text forms of field values: what stands in a record's fixed-width field for each of the
// five attribute types, made from typed input, imported values, day numbers and times of day,
// read back as numbers for sorting, and compared.
//
//   C  the text, left-aligned, padded with blanks or cut to the width
//   N  the number with its decimals, right-aligned; rounded half away from zero; a number too
//      wide for its field is shown as a field of '*' (it never turns into another number)
//   D  MM/DD/YY (width 8) or MM/DD/YYYY (width 10); the blank date "  /  /  " for no date
//   L  "T" or "F", padded with blanks
//   T  HH:MM:SS on a 24-hour clock
//
// Two-digit years are read through one pivot everywhere (TwoDigitYear): 69-99 are 1969-1999,
// 00-68 are 2000-2068, the rule of POSIX strptime's %y.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

class TableAttribute;

inline constexpr char BLANK_DATE[] = "  /  /  ";
inline constexpr char BLANK_LONG_DATE[] = "  /  /    ";
inline constexpr char MIDNIGHT[] = "00:00:00";
inline constexpr char TOO_WIDE_MARK = '*';

// A truth text starts with one of "tTyY1".
bool IsTruthLetter(char c);
bool IsTruthText(std::string_view text);

// The number a text begins with: leading blanks, an optional sign, digits, a point with digits,
// an exponent; 0 when it holds none. ReadWholeNumber takes no point or exponent.
double ReadNumber(std::string_view text);
long ReadWholeNumber(std::string_view text);

// Exactly `width` characters: the text cut or padded with blanks behind (left) or in front.
std::string FitLeft(std::string_view text, int width);
std::string FitRight(std::string_view text, int width);

// The number with `decimals` (0-15) decimals exactly as "%.*f" prints it; empty when it does not
// fit in 400 characters.
std::string FixedText(double value, int decimals);

// The number right-aligned in exactly `width` characters with `decimals` decimals, rounded half
// away from zero. False when it does not fit; `out` is then `width` times TOO_WIDE_MARK.
bool FormatNumber(double value, int width, int decimals, std::string& out);

// What the user typed for an attribute of that type, turned into its field text (0), or 1
// when a number does not fit (message shown in `owner`) or the type is unknown.
int ParseFieldInput(HWND owner, std::string& text, char type, int width, int decimals);
// A number text right-aligned in the width (0); 1 when it does not fit: message 16 "Invalid
// Attribute Format." for a point with no decimals or too long an integer part, 28 "Invalid
// Attribute Length." for too long a whole; messages only with `report`.
int FormatNumberField(HWND owner, std::string& text, int width, int decimals, bool report);
// The length (point included) and decimals of a number text without its trailing zeros.
void CountDigits(std::string_view text, int& length, int& decimals);

// Normalizes a date text in place (places 2 and 5 become '/') and gives its day number, or
// makes it the blank date and gives 0 when it is no date.
double ValidateDateText(std::string& text);
// The date of a day number in the field form of the width; the blank date (padded to the
// width) for 0 or a day number out of range.
std::string FormatDate(double dayNumber, int width);
// YYYYMMDD (the dBASE date form) as MM/DD/YYYY for width 10, MM/DD/YY otherwise.
void FormatStoredDate(std::string& text, int width);
// A typed time as HH:MM:SS ("9:5" gives 09:05:00), or "00:00:00" when it is no time.
void NormalizeTimeText(std::string& text);
// The time of day of the fraction of a number of days, as HH:MM:SS.
std::string FormatTime(double days);

// A field text as a number for sorting: D its day number, T its seconds, others the number.
double FieldSortValue(std::string_view text, char type);
// C compares the texts (lstrcmpi), the other types the numbers: -1, 0 or 1.
int CompareFieldValues(char type, std::string_view text1, std::string_view text2, double number1,
                       double number2);
// 0 when an imported value matches a field value of the field's type, else nonzero.
int MatchFieldValue(std::string_view value, char valueType, std::string_view field, char fieldType);
// A value read from a dBASE field (its type, width and decimals) as the text of an attribute.
void FormatFieldValue(std::string& text, int sourceWidth, char sourceType, int fieldWidth,
                      char fieldType, int sourceDecimals, int fieldDecimals);

// Spreadsheet cell kinds for StoreImportedValue.
inline constexpr int CELL_INTEGER = 2;
inline constexpr int CELL_NUMBER_TEXT = 4;
// Writes one spreadsheet cell into a record buffer at the field's offset, exactly the width;
// nothing when the field does not lie inside the block. 0 done, 1 failed.
int StoreImportedValue(HGLOBAL buffer, const TableAttribute& attribute, std::string_view cell,
                       int cellKind, WORD integer, double number, int offset);
// Fills the first `count` bytes of a block with the byte and ends them with a zero; nothing
// beyond the block. 0 done, 1 failed.
int FillFieldBuffer(HGLOBAL buffer, DWORD count, char byte);

// Spreadsheet column letters: 0 "A ", 25 "Z ", 26 "AA", 255 "IV"; ColumnIndex is the inverse.
std::string ColumnLetters(int column);
int ColumnIndex(std::string_view letters);
