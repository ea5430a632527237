// Printing the drawing: the page set-up the drawing's area is cut into tiles by, the Page
// Setup, Printer Setup and Print dialogs, and the print loop that sends a range of tiles to
// the printer, one sheet each, band by band, with a progress box whose Cancel stops the job.
//
// The drawing area is 51 x 44 inches; a tile is the printable part of one sheet (the sheet
// less its margins), in the canvas's logical units; page n (from 1) is the tile in row
// (n - 1) / across and column (n - 1) % across.
#pragma once

#include <windows.h>

struct PageSetupRecord {
    double height = 11.0;  // in the record's unit
    double width = 8.5;
    double left = 0.25;
    double right = 0.25;
    double top = 0.25;
    double bottom = 0.25;
    BYTE across = 6;
    BYTE down = 4;
    WORD tileWidth = 0;  // logical units; 0 until first worked out
    WORD tileHeight = 0;
    BYTE flags = 0x01;
};
inline constexpr BYTE PAGE_INCHES = 0x01;
inline constexpr BYTE PAGE_LANDSCAPE = 0x02;
inline constexpr double DRAWING_WIDTH_INCHES = 51;
inline constexpr double DRAWING_HEIGHT_INCHES = 44;

// The live page set-up.
extern PageSetupRecord PageSetup;
// Set when the user cancels the progress box of a print job.
extern bool AbortFlag;

// Works out the pages across and down (1 to 255) and the tile size from the sheet and margins
// (the printable size is taken at least 0.01 inch), and makes them the canvas's page.
void ComputePageTiles(PageSetupRecord& setup);

// File > Print: 0 when every copy printed, 1 otherwise (no printer, cancelled, or failed; a
// failure after the start shows message 26).
int PrintDrawing(HWND canvas);

BOOL KRV_PAGESETUP_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Ends with 9 when Setup was pressed on a printer, else 0.
BOOL KRV_PRINTSET_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The driver's own set-up dialog for the device.
void PrinterSetup(HWND window, const char* device);
BOOL KRV_PRINTRANGE_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PRINTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The abort procedure given to the driver (the name ABORTPROC is the type of such procedures).
BOOL KRV_ABORTPROC(HDC dc, int code);
// The open progress box, 0 when none.
HWND PrintProgressBox();

// File > Page Setup, Print and Printer Setup as the menu runs them.
void PageSetupCommand(HWND frame);
void PrinterSetupCommand(HWND frame);
