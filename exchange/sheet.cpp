/*
 * Turns tables and their records into the rows, column widths and typed cells of a sheet, and
 * converts dates and times between field text and day numbers. Widths, headings and record cells
 * are each built separately, but they number columns alike: a table's attributes in list order,
 * then the chosen extras as name, height, width. A change to that order has to be made in all
 * three. Date conversion goes through a count of civil days, shifted to the spreadsheet's
 * numbering. The functions keep no state between calls beyond two constant day counts.
 */
#include "exchange/sheet.h"

#include <kcalc/datetime.h>
#include <win16/kernel_files.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/messages.h"
#include "data/attributes.h"
#include "data/fieldformat.h"

namespace {

// Strips blanks only, so tabs and other control characters stay. The result is a view into the
// caller's text and must not outlive it.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

// The first digit may be a blank, so " 7" reads as 7. `ok` is only ever cleared, which lets a
// caller read several parts and test once at the end.
int TwoDigits(std::string_view text, std::size_t at, bool& ok) {
    if (at + 2 > text.size()) {
        ok = false;
        return 0;
    }
    const char a = text[at], b = text[at + 1];
    if ((a != ' ' && (a < '0' || a > '9')) || b < '0' || b > '9') {
        ok = false;
        return 0;
    }
    return (a == ' ' ? 0 : a - '0') * 10 + (b - '0');
}

// Days from 03/01/0000 of the proleptic Gregorian calendar (the civil-days algorithm).
long DaysFromCivil(long y, int m, int d) {
    // The year is counted from March, so January and February belong to the year before and the
    // leap day falls at its end.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    // Day of that March-based year: March 1 gives 0, April 1 gives (153 * 1 + 2) / 5 = 31.
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}

// The inverse of DaysFromCivil: era of 400 years, year in the era, day of the year, then month
// counted from March (`mp`), turned back into calendar numbering.
void CivilFromDays(long z, int& year, int& month, int& day) {
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

const long kDay0 = DaysFromCivil(1899, 12, 31);     // serial 0
const long kMarch1900 = DaysFromCivil(1900, 3, 1);  // serial 61

}  // namespace

std::string ObjectExtentText(const KceObject& record, const char* column) {
    char type = 0;
    std::string text;
    GetRecordPseudoColumn(&record, column, type, text);
    char out[40];
    std::snprintf(out, sizeof out, "%.2f in", ReadNumber(text));
    return out;
}

int ExtraColumnCount(BYTE flags) {
    return ((flags & EXPORT_OBJECT_NAME) != 0) + ((flags & EXPORT_OBJECT_HEIGHT) != 0) +
           ((flags & EXPORT_OBJECT_WIDTH) != 0);
}

int Wk1SheetExtent(ExportTableList tables, BYTE flags, int& columns, long& rows) {
    columns = 0;
    rows = 0;
    // Two tables of 3 and 5 records take 4 + 1 + 6 = 11 rows, the 1 being the blank row before the
    // second heading.
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const KceTable* table = tables[i];
        if (!table) {
            return 1;
        }
        columns = std::max(columns, table->attributeCount + ExtraColumnCount(flags));
        rows += static_cast<long>(table->recordCount) + 1 + (i > 0 ? 1 : 0);
    }
    return 0;
}

int Wk1ColumnWidths(ExportTableList tables, BYTE flags, std::vector<BYTE>& widths) {
    int columns = 0;
    long rows = 0;
    const int failed = Wk1SheetExtent(tables, flags, columns, rows);
    // Sized before the failure test, so after a null table the caller gets zero widths for the
    // columns counted so far.
    widths.assign(static_cast<std::size_t>(columns), 0);
    if (failed) {
        return 1;
    }
    for (const KceTable* table : tables) {
        int column = 0;
        for (const TableAttribute* a = table->firstAttribute; a; a = a->next, ++column) {
            // The stored name may fill its array without a terminator, hence strnlen.
            int width =
                std::max<int>(static_cast<int>(strnlen(a->name, sizeof a->name)) + 1, a->width + 1);
            if (a->type == 'D') {
                width = std::max(width, 11);
            } else if (a->type == 'T') {
                width = std::max(width, 13);
            }
            // Capped before the narrowing to BYTE, where 256 would turn into 0.
            width = std::min(width, 255);
            widths[column] = std::max<BYTE>(widths[column], static_cast<BYTE>(width));
        }
        // `column` goes on from this table's own last attribute, so with tables of different
        // length the extras fall in different sheet columns. The index stays in range as long as
        // `attributeCount` agrees with the attribute list.
        const int extras[3] = {EXPORT_OBJECT_NAME, EXPORT_OBJECT_HEIGHT, EXPORT_OBJECT_WIDTH};
        for (int flag : extras) {
            if (flags & flag) {
                const BYTE least = flag == EXPORT_OBJECT_NAME ? 21 : 11;
                widths[column] = std::max(widths[column], least);
                ++column;
            }
        }
    }
    return 0;
}

void HeadingCells(const KceTable& table, BYTE flags, std::vector<std::string>& names) {
    names.clear();
    for (const TableAttribute* a = table.firstAttribute; a; a = a->next) {
        names.emplace_back(a->name, strnlen(a->name, sizeof a->name));
    }
    if (flags & EXPORT_OBJECT_NAME) {
        names.emplace_back("O_NAME");
    }
    if (flags & EXPORT_OBJECT_HEIGHT) {
        names.emplace_back("O_HEIGHT");
    }
    if (flags & EXPORT_OBJECT_WIDTH) {
        names.emplace_back("O_WIDTH");
    }
}

void RecordCells(const KceTable& table, const KceObject& record, BYTE flags,
                 std::vector<ExportCell>& cells) {
    cells.clear();
    std::string_view fields;
    const char* locked = nullptr;
    if (record.fieldBuffer) {
        locked = static_cast<const char*>(GlobalLock(record.fieldBuffer));
        if (locked) {
            // The record text ends at the first zero byte, the block's size or the record length,
            // whichever comes first. Without a buffer `fields` stays empty and every attribute
            // below sees an empty field.
            fields = {locked, strnlen(locked, std::min<std::size_t>(GlobalSize(record.fieldBuffer),
                                                                    table.recordLength))};
        }
    }
    std::size_t offset = 0;
    int column = 0;
    for (const TableAttribute* a = table.firstAttribute; a; a = a->next, ++column) {
        // The bound test keeps substr from throwing when the record text is shorter than the
        // attributes need.
        const std::string_view field =
            offset < fields.size() ? fields.substr(offset, a->width) : std::string_view{};
        // Advanced before the switch, because the `continue` of a skipped cell must not shift the
        // fields after it; `column` likewise moves on in the loop header and leaves a gap.
        offset += a->width;
        ExportCell cell;
        cell.column = column;
        switch (a->type) {
            case 'C': {
                const std::string_view text = Trim(field);
                if (text.empty()) {
                    continue;
                }
                cell.text = text;
                break;
            }
            case 'D': {
                int y = 0, m = 0, d = 0;
                if (!ReadFieldDate(field, y, m, d)) {
                    continue;
                }
                // Such a date has no day number (SheetDateSerial gives 0), so its text is kept
                // instead.
                if (y < 1900) {
                    cell.text = Trim(field);
                    break;
                }
                cell.kind = ExportCell::Date;
                cell.year = y;
                cell.month = m;
                cell.day = d;
                cell.value = SheetDateSerial(y, m, d);
                break;
            }
            case 'L':
                cell.kind = ExportCell::Logical;
                cell.value = !field.empty() && IsTruthLetter(field.front());
                break;
            case 'N': {
                cell.kind = ExportCell::Number;
                cell.value = ReadNumber(field);
                cell.whole = a->decimals == 0;
                break;
            }
            case 'T': {
                std::string text(field);
                // The fixed positions 0, 3 and 6 below count on the normalized layout.
                NormalizeTimeText(text);
                cell.kind = ExportCell::Time;
                cell.year = std::atoi(text.substr(0, 2).c_str());
                cell.month = std::atoi(text.substr(3, 2).c_str());
                cell.day = std::atoi(text.substr(6, 2).c_str());
                cell.value = TimeTextToFraction(text);
                break;
            }
            default:
                continue;
        }
        cells.push_back(std::move(cell));
    }
    // `field` and `fields` point into the locked block; the cells hold copies by now.
    if (locked) {
        GlobalUnlock(record.fieldBuffer);
    }
    if (flags & EXPORT_OBJECT_NAME) {
        ExportCell cell;
        cell.column = column++;
        cell.text = Trim(std::string_view(record.name, strnlen(record.name, sizeof record.name)));
        if (!cell.text.empty()) {
            cells.push_back(std::move(cell));
        }
    }
    if (flags & EXPORT_OBJECT_HEIGHT) {
        cells.push_back(
            {ExportCell::Label, column++, ObjectExtentText(record, PSEUDO_OBJECT_HEIGHT)});
    }
    if (flags & EXPORT_OBJECT_WIDTH) {
        cells.push_back(
            {ExportCell::Label, column++, ObjectExtentText(record, PSEUDO_OBJECT_WIDTH)});
    }
}

long SheetDateSerial(int year, int month, int day) {
    if (year < 1900) {
        return 0;
    }
    const long days = DaysFromCivil(year, month, day);
    // From March 1, 1900 on, numbers are one higher to leave room for day 60: February 28 is 59,
    // March 1 is 61.
    return days >= kMarch1900 ? days - kDay0 + 1 : days - kDay0;
}

bool SheetSerialToDate(long serial, int& year, int& month, int& day) {
    if (serial < 1 || serial > SheetDateSerial(9999, 12, 31)) {
        return false;
    }
    // Days 59 and 60 both give February 28, so 60 does not survive a round trip.
    if (serial == 60) {  // the day the system counts for February 29, 1900
        year = 1900;
        month = 2;
        day = 28;
        return true;
    }
    CivilFromDays(serial < 60 ? kDay0 + serial : kDay0 + serial - 1, year, month, day);
    return true;
}

std::string SheetDateText(double serial) {
    int y = 0, m = 0, d = 0;
    // The range is tested on the double first, since converting a NaN or a huge value to long is
    // undefined. Any time of day is then dropped by floor.
    if (!std::isfinite(serial) || serial < 1 || serial > 3e6 ||
        !SheetSerialToDate(static_cast<long>(std::floor(serial)), y, m, d)) {
        return BLANK_DATE;
    }
    // Month 1-12, day 1-31 and year 1900-9999: "%02d/%02d/%04d" without the cost of printf.
    const auto digit = [](int value) { return static_cast<char>('0' + value % 10); };
    return {digit(m / 10), digit(m),       '/',           digit(d / 10), digit(d),
            '/',           digit(y / 1000), digit(y / 100), digit(y / 10), digit(y)};
}

// The separators at positions 2 and 5 are not checked. The outputs may be changed even when the
// result is false.
bool ReadFieldDate(std::string_view text, int& year, int& month, int& day) {
    bool ok = text.size() >= 8;
    month = TwoDigits(text, 0, ok);
    day = TwoDigits(text, 3, ok);
    if (!ok) {
        return false;
    }
    // Four-digit years need both last places filled: "07/04/1995" gives 19 * 100 + 95, while
    // "07/04/95  " takes the two-digit branch.
    if (text.size() >= 10 && text[8] != ' ' && text[9] != ' ') {
        const int high = TwoDigits(text, 6, ok);
        const int low = TwoDigits(text, 8, ok);
        year = high * 100 + low;
    } else {
        year = kcalc::TwoDigitYear(TwoDigits(text, 6, ok));
    }
    // The month is tested before MonthLength is asked about it.
    return ok && month >= 1 && month <= 12 && day >= 1 && day <= kcalc::MonthLength(year, month);
}

std::string SheetTimeText(double days) {
    // fmod keeps the fraction, so 2.75 is formatted as 0.75; infinities and NaN count as 0.
    return FormatTime(std::isfinite(days) ? std::fmod(days, 1.0) : 0.0);
}

double TimeTextToFraction(std::string_view text) {
    std::string padded(text);
    // Padded to 8 so that substr stays in range; missing parts read as 0. "12:30" gives 45000 /
    // 86400, about 0.5208.
    padded.resize(std::max<std::size_t>(padded.size(), 8), ' ');
    const double hours = std::atof(padded.substr(0, 2).c_str());
    const double minutes = std::atof(padded.substr(3, 2).c_str());
    const double seconds = std::atof(padded.substr(6, 2).c_str());
    return (hours * 3600 + minutes * 60 + seconds) / 86400;
}

bool WriteExportFile(HWND owner, const char* fileName, std::span<const BYTE> bytes) {
    const win16::HostPathResult place = win16::DosToHost(fileName ? fileName : "");
    // A null name is treated as an empty one. A name that cannot be converted and a failed write
    // end in the same message, and nothing is written in the first case.
    if (!place.ok || !win16::ReplaceHostFile(place.hostPath, bytes)) {
        ShowMessage(owner, 20);
        return false;
    }
    return true;
}
