// Reading the cells of a spreadsheet one record at a time: the reader state that the Lotus WK1
// and Excel BIFF readers share, and the status each read gives.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "exchange/stream.h"

// Interchange format codes of the spreadsheet sources.
inline constexpr int FORMAT_DBF = 3;
inline constexpr int FORMAT_WK1 = 4;
inline constexpr int FORMAT_XLS = 5;

// Results of a read.
inline constexpr int CELL_READ = 0;      // a record was read (a cell or any other record)
inline constexpr int CELL_END = 1;       // the end of the sheet's data
inline constexpr int CELL_INVALID = 2;   // invalid data or a failed read (message 5)
inline constexpr int CELL_PASSWORD = 3;  // password protected (message 9)
inline constexpr int CELL_NO_ROW = 4;    // the first wanted row lies beyond the sheet (message 8)

// Record kinds that are value cells and blank cells.
inline constexpr int BIFF_BLANK = 1;
inline constexpr int WK1_BLANK = 12;
bool IsValueCell(int format, int type);
bool IsBlankCell(int format, int type);

// One record read; the cell fields are set for cells.
struct SheetCell {
    int type = 0;    // the record type (BIFF3 cells are given as their BIFF2 kinds)
    int format = 0;  // the format byte (WK1) or format index (BIFF)
    long row = -1;   // the row of the last cell read; -1 before the first
    int column = 0;
    std::string text;
    long integer = 0;
    double value = 0;
};

struct CellReader {
    explicit CellReader(BufferedStream& source, HWND window = HWND{})
        : stream(source), owner(window) {}
    BufferedStream& stream;
    HWND owner;
    long firstWantedRow = 0;
    int biffState = 2;            // 2 BIFF2; 3 after a BIFF3 beginning-of-file; 4 reading BIFF3
    DWORD offset = 0;             // of the next record in the source
    DWORD sourceSize = 0;         // the source's length in bytes
    std::vector<BYTE> body;       // the last record's body
    std::vector<WORD> xfFormats;  // BIFF3: the format index of each XF record read
};
// The reader over a stream at its start (measuring the source).
void StartCellReader(CellReader& reader);

// Reads the next record's 16-bit type, 16-bit length and body into reader.body: CELL_READ, or
// CELL_INVALID when the data ends inside it.
int ReadSheetRecord(CellReader& reader, unsigned& type);

// The message for a reader status through the owner window, and the status as it stands after
// it: an end before any cell (row -1) is message 8 and becomes CELL_INVALID.
int ReportImportStatus(HWND owner, int status, long row);

// Reads the next record of a source of that format (FORMAT_WK1 or FORMAT_XLS).
int ReadSheetCell(int format, CellReader& reader, SheetCell& cell);

// A cell's number as "%f" prints it (six decimals), without the cost of printf.
std::string NumberText(double value);

// The attribute type letter of a cell of a source of that format.
char ImportCellType(int sourceFormat, int cellFormat, int recordType);
