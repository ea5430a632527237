// Lotus 1-2-3 Release 2 worksheets (WK1): the export of tables as a worksheet, and the reading of
// a worksheet's cells one record at a time.
//
// Every record is a 16-bit type, a 16-bit body length and the body, little-endian. The export
// writes a heading row per table, a row per record and a blank row between tables, with labels,
// integers, numbers and DATE/TIME formulas; dates are whole days of the 1900 system.
#pragma once

#include "exchange/cells.h"
#include "exchange/sheet.h"

// A worksheet holds 256 columns and 8192 rows.
inline constexpr int WK1_MAX_COLUMNS = 256;
inline constexpr long WK1_MAX_ROWS = 8192;
inline constexpr std::size_t WK1_MAX_LABEL = 239;

// The worksheet's bytes: 0, or the message to refuse it with (18 a null table or no columns,
// 19 a table without records, 8 more rows or columns than a worksheet holds).
int BuildWk1(ExportTableList tables, BYTE flags, std::vector<BYTE>& bytes);
// Writes the file at once: 0 done, 1 refused or failed (its message shown in `owner`).
int ExportWk1(ExportTableList tables, BYTE flags, HWND owner, const char* fileName);

// Reads one record into `cell`: its status (reported through ReportImportStatus).
int Wk1ReadCell(CellReader& reader, SheetCell& cell);
// The text of a cell with a date or time format byte: the date as MM/DD/YYYY, the time as
// HH:MM:SS; any other format keeps the text.
void Wk1FormatDateTime(int format, std::string& text, double value);
bool Wk1IsDateFormat(int format);
bool Wk1IsTimeFormat(int format);
