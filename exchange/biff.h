// Excel worksheets in the Binary Interchange File Format: the export of tables as a BIFF2
// (Excel 2.x) worksheet, and the reading of BIFF2 and BIFF3 cells one record at a time.
//
// The export has the sheet layout of the WK1 export; after the fixed records of an Excel 2.1
// worksheet it gives the rows in blocks of 32, each block's ROW records before its cells, and
// ends with WINDOW1 and EOF. Dates are whole days of the 1900 system with the format "m/d/yy".
#pragma once

#include "exchange/cells.h"
#include "exchange/sheet.h"

// An Excel 2.x worksheet holds 256 columns and 16384 rows.
inline constexpr int BIFF_MAX_COLUMNS = 256;
inline constexpr long BIFF_MAX_ROWS = 16384;
inline constexpr std::size_t BIFF_MAX_LABEL = 255;

// The worksheet's bytes: 0, or the message to refuse it with (19 a null table, no columns or a
// first table without records, 18 no first table, 8 more rows or columns than a sheet holds).
int BuildBiff(ExportTableList tables, BYTE flags, std::vector<BYTE>& bytes);
// Writes the file at once: 0 done, 1 refused or failed (its message shown in `owner`).
int ExportTablesToExcel(ExportTableList tables, BYTE flags, HWND owner, const char* fileName);

// Reads one record into `cell` (BIFF2, or BIFF3 after a BIFF3 beginning-of-file record): its
// status, reported through ReportImportStatus.
int ReadBiffCell(CellReader& reader, SheetCell& cell);
// Whether a BIFF2 format index is one of the built-in date formats (12-15, 20).
bool IsBiffDateFormat(int format);
// The value of an RK number.
double DecodeRkNumber(std::int32_t rk);
