// What the three table exporters share: the list of tables to export and the extra object
// columns, the sheet layout of the spreadsheet formats (a heading row per table, a row per
// record, a blank row between tables), each field's value as a typed cell, dates in the 1900
// day numbers of the spreadsheets, and writing a file at once.
#pragma once

#include <kstore/kstore.h>
#include <windows.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The tables to export, in order; entries may be null (refused with message 18).
using ExportTableList = std::span<KceTable* const>;

// The extra columns after a table's attributes (the export column preferences).
inline constexpr BYTE EXPORT_OBJECT_NAME = 0x01;
inline constexpr BYTE EXPORT_OBJECT_HEIGHT = 0x02;
inline constexpr BYTE EXPORT_OBJECT_WIDTH = 0x04;
int ExtraColumnCount(BYTE flags);

// The sheet's column count (the widest table with its extra columns) and row count (every
// table's heading and records, a blank row between tables). 1 when the list holds a null table
// (the outputs then as far as computed), else 0.
int Wk1SheetExtent(ExportTableList tables, BYTE flags, int& columns, long& rows);
// One width per sheet column: the widest of name + 1 and width + 1 over the tables, at least
// 11 for dates, 13 for times, 21 for the name column and 11 for height and width. 1 for a null
// table.
int Wk1ColumnWidths(ExportTableList tables, BYTE flags, std::vector<BYTE>& widths);

// One value of a record row as a spreadsheet cell.
struct ExportCell {
    enum Kind { Label, Number, Date, Time, Logical } kind = Label;
    int column = 0;
    std::string text;    // Label: the text, trimmed
    double value = 0;    // Number: the value; Date: the day number; Time: the fraction of a day
    bool whole = false;  // Number: written with 0 decimals (a whole number)
    int year = 0, month = 0, day = 0;  // Date; Time: hours, minutes, seconds
};
// The cells of a record's row: the attributes in order (an empty C value and a D value that is
// no date give no cell; a date before 1900 is a label), then the chosen extra columns as labels.
void RecordCells(const KceTable& table, const KceObject& record, BYTE flags,
                 std::vector<ExportCell>& cells);
// The heading labels: the attribute names, then O_NAME, O_HEIGHT, O_WIDTH as chosen.
void HeadingCells(const KceTable& table, BYTE flags, std::vector<std::string>& names);

// The record's symbol height or width (PSEUDO_OBJECT_HEIGHT or _WIDTH) as "%.2f in".
std::string ObjectExtentText(const KceObject& record, const char* column);

// Dates of the spreadsheets: whole days of the 1900 date system (1 is 01/01/1900; the system
// counts a day 60 for the February 29 that 1900 did not have). 0 for dates before 1900.
long SheetDateSerial(int year, int month, int day);
// The date of a day number of that system; false for numbers below 1 or beyond 12/31/9999.
bool SheetSerialToDate(long serial, int& year, int& month, int& day);
// A day number of that system as a field date text MM/DD/YYYY; the blank date when it is none.
std::string SheetDateText(double serial);
// The time of day of a number of days as HH:MM:SS (any number: its whole days are dropped).
std::string SheetTimeText(double days);
// The date of a field text MM/DD/YY (two-digit years through the one pivot) or MM/DD/YYYY;
// false for the blank date or no date.
bool ReadFieldDate(std::string_view text, int& year, int& month, int& day);
// A time text HH:MM:SS as a fraction of a day.
double TimeTextToFraction(std::string_view text);

// Puts the bytes in the place of the file at once (written beside it and renamed over it):
// true, or false with message 20 "File Creation Error." in `owner` and the old file as it was.
bool WriteExportFile(HWND owner, const char* fileName, std::span<const BYTE> bytes);
