// Data > Reports: the Report Builder dialog ("REPORT") and the columnar report of the current
// table's records printed on the default printer.
//
// A report has columns of attributes or pseudo-attributes ("[OBJECT_NAME]", "[OBJECT_HEIGHT]",
// "[OBJECT_WIDTH]"), each with a heading, a width in characters, decimals and a total and an
// average for numbers. The widths and one separator between each two columns fill at most the
// width of the printer's page in characters. A value too wide for its column prints as a row of
// '*'.
#pragma once

#include <kstore/kstore.h>

#include <string>
#include <string_view>
#include <vector>

struct ReportColumn {
    std::string attribute;  // at most 20 characters, no trailing blanks
    std::string heading;    // at most 255 characters
    int width = 0;
    int precision = 0;
    BYTE flags = 0;  // REPORT_TOTAL, REPORT_AVERAGE
    double sum = 0;  // while printing
    char type = 'C';
};
inline constexpr BYTE REPORT_TOTAL = 1;
inline constexpr BYTE REPORT_AVERAGE = 2;

// What the Report Features ask of a print run.
struct ReportOptions {
    std::string heading;
    BYTE footer = 0;  // REPORT_DATE, REPORT_TIME, REPORT_PAGE_NUMBER
    bool doubleSpaced = false;
    int copies = 1;
};
inline constexpr BYTE REPORT_DATE = 1;
inline constexpr BYTE REPORT_TIME = 2;
inline constexpr BYTE REPORT_PAGE_NUMBER = 4;

BOOL KRV_REPORT_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The characters of a line of the default printer, from its driver's paper and the average
// width of its default font; 0 when there is no printer, no driver or no width.
int ReportPageWidth();
// Characters across a paper of the size code (or of a width in tenths of a millimetre, when
// nonzero) at `dpi` dots per inch, in the DC's font, and at most what the printable width
// (`horizontalRes` dots, when nonzero) holds. 0 for an unknown size.
int PaperWidthInCharacters(HDC dc, int paperSize, int paperWidth, int dpi, int horizontalRes);
// The left part of the foot line: the long date or 8 blanks, 10 blanks, the time or 8 blanks,
// padded with blanks to 70 characters.
std::string ReportHeaderLine(BYTE flags);
// A value as its column prints it: numbers right-aligned with the column's decimals (heights
// and widths followed by the unit's name), other texts cut to the width; a number too wide for
// the column, of either sign, is a row of '*'.
std::string ReportCell(const ReportColumn& column, std::string_view text, double number);

// Prints the records of the table as the columns say: 0 printed (or nothing to print); 1 when
// no printer could be opened (message 26) or the job failed.
int PrintReport(HWND owner, const KceTable& table, std::vector<ReportColumn>& columns,
                int usedWidth, int pageWidth, const ReportOptions& options);

// The steps of the Report Builder, on its dialog, as its handlers run them.
// Fills the column entries from the attribute chosen in the list: width, decimals and heading.
void ChooseReportAttribute(HWND dialog, int available, char& type);
// Shows the column chosen in the column list; its width, or 0 without one.
int ShowReportColumn(HWND dialog);
// Adds a column of the chosen attribute; the width it takes (with its separator), 0 when none
// was added (message 6 without an attribute).
int AddReportColumn(HWND dialog, int freeWidth, char type);
// Deletes the chosen column; the width given back (with a separator when columns remain).
int DeleteReportColumn(HWND dialog);
// Changes the chosen column from the entries; the change of the used width.
int ModifyReportColumn(HWND dialog, int freeWidth);
