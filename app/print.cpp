/*
 * Prints the drawing as a grid of page-sized tiles, one sheet for each tile that holds an object.
 * PrintDrawing fits the page setup to the paper, asks for pages and copies, and runs one print job
 * per copy; each job goes tile by tile, and each tile band by band as the driver asks for it.
 * Between bands waiting messages are handled, so the modeless progress box can react to Cancel.
 * Cancelling sets AbortFlag, which the loops test and which ends the job as aborted. The page
 * range passes from the dialog to the jobs through module state.
 */
#include "app/print.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/adapter.h"
#include "app/canvas.h"
#include "app/dialogs.h"
#include "app/fields.h"
#include "app/files.h"
#include "app/grid.h"
#include "app/messages.h"
#include "app/objectwalk.h"
#include "app/shell.h"
#include "app/view.h"
#include "draw/geometry.h"
#include "draw/printer.h"
#include "draw/render.h"
#include "draw/selection.h"
#include "resources/korva_ids.h"

PageSetupRecord PageSetup;
// Set by Cancel in the progress box and tested by the abort procedure and the print loops.
// PrintDrawing clears it before the first copy, so a cancelled job does not stop the next one.
bool AbortFlag = false;

namespace {

constexpr double CM_PER_INCH = 2.54;
constexpr double PRINTER_EDGE_INCHES = 0.25;  // the printer's unprintable edge
constexpr int MAX_COPIES = 99;

// Null when no box is open. Both Cancel and the end of PrintDrawing destroy the box and reset
// this, so the other one does not use a dead handle.
HWND progressBox{};

// The pages chosen in the Print dialog.
struct PrintRange {
    int from = 1;
    int to = 1;
};
// Written by AcceptRange once all fields are valid and read by PrintCopy; the dialog's own result
// carries just the number of copies.
PrintRange range;

int PageCount() {
    // At least 1 even while the tile counts are still 0.
    return std::max(1, PageSetup.across * PageSetup.down);
}

// Page measures are stored in the user's unit, inches or centimetres, as the flag says: 5.08 cm
// gives 2.
double InInches(double value, const PageSetupRecord& setup) {
    return (setup.flags & PAGE_INCHES) ? value : value / CM_PER_INCH;
}

// ---- Print dialog ----------------------------------------------------------------------

void SetNumber(HWND dialog, int item, int value) {
    SetDlgItemInt(dialog, item, static_cast<UINT>(value), FALSE);
}

void ChooseAll(HWND dialog) {
    SetNumber(dialog, IDC_PRINT_FROM, 1);
    SetNumber(dialog, IDC_PRINT_TO, PageCount());
    CheckRadioButton(dialog, IDC_PRINT_ALL, IDC_PRINT_RANGE, IDC_PRINT_ALL);
}

void SpinPrintField(HWND dialog, int code, LPARAM lParam) {
    const int item = ScrollBarItem(dialog, lParam,
                                   {IDC_PRINT_COPIES_SPIN, IDC_PRINT_FROM_SPIN, IDC_PRINT_TO_SPIN});
    const int field = item == IDC_PRINT_COPIES_SPIN ? IDC_PRINT_COPIES
                      : item == IDC_PRINT_FROM_SPIN ? IDC_PRINT_FROM
                                                    : IDC_PRINT_TO;
    // Without a match the field above falls through to IDC_PRINT_TO, so this test keeps an unknown
    // scroll bar from changing it.
    if (item != 0) {
        const double limit = item == IDC_PRINT_COPIES_SPIN ? MAX_COPIES : PageCount();
        SpinNumericField(dialog, code, GetDlgItem(dialog, item), field, item, 1, limit, 1, 0);
    }
}

// Reads a whole number within [low, high]; false (the message shown) for anything else.
bool ReadWhole(HWND dialog, int item, int low, int high, int& out) {
    const NumericField field = ReadNumericField(dialog, item);
    // A number that is out of range or has a fraction gets its message here; text that is no
    // number has been reported while reading. Both cases end with the focus on the field and out
    // unchanged.
    if (field.state < FIELD_LETTER &&
        (field.value < low || field.value > high || field.value != std::trunc(field.value))) {
        ShowMessage(dialog, MSG_INVALID_VALUE);
    } else if (field.state < FIELD_LETTER) {
        out = static_cast<int>(field.value);
        return true;
    }
    SetFocus(GetDlgItem(dialog, item));
    return false;
}

// OK: the pages and the number of copies, or -1 (a message shown) for a field out of range.
int AcceptRange(HWND dialog) {
    int copies = 0;
    PrintRange chosen;
    // The order matters, because the last page is checked against the first page just read. With 6
    // pages and a start of 3, an end of 2 is refused. The radio buttons are not consulted:
    // choosing All has written the full range into the fields.
    if (!ReadWhole(dialog, IDC_PRINT_FROM, 1, PageCount(), chosen.from) ||
        !ReadWhole(dialog, IDC_PRINT_TO, chosen.from, PageCount(), chosen.to) ||
        !ReadWhole(dialog, IDC_PRINT_COPIES, 1, MAX_COPIES, copies)) {
        return -1;
    }
    range = chosen;
    return copies;
}

// ---- Drawing a tile ----------------------------------------------------------------------

RECT WidenedBounds(const DrawingObject& object, int by) {
    RECT r{};
    GetObjectBounds(r, object);
    // IntersectRect treats a rectangle without width or height as empty, so a straight horizontal
    // or vertical line would never be found. A line from (10, 20) to (50, 20), widened by 2,
    // becomes 8 to 52 by 18 to 22.
    if (r.right == r.left || r.bottom == r.top) {
        InflateRect(&r, by, by);
    }
    return r;
}

bool TileHasObjects(const RECT& tile) {
    return AnyInList(Wnd->objects, [&tile](const DrawingObject& object) {
        const RECT bounds = WidenedBounds(object, 2);
        RECT meet{};
        return IntersectRect(&meet, &bounds, &tile) != FALSE;
    });
}

// The band's objects: all when the band starts at the page's corner, else those that reach
// below and right of the band's top-left corner (logical units).
void DrawBand(HDC dc, const RECT& band) {
    POINT corner{band.left, band.top};
    const bool whole = corner.x == 0 && corner.y == 0;
    if (!whole) {
        // The band comes in device pixels while objects use logical units. The conversion depends
        // on the mapping that PrintTile has set on the DC, so DrawBand must be called after it.
        DPtoLP(dc, &corner, 1);
    }
    DrawContext context;
    InitDrawContext(context, dc, CanvasDrawSettings());
    ForEachInList(Wnd->objects, [&](DrawingObject& object) {
        if (!whole) {
            const RECT bounds = WidenedBounds(object, 1);
            // Skips objects that lie wholly above or left of the band. Those beyond its other
            // edges are still drawn and left to clipping.
            if (bounds.bottom < corner.y || bounds.right < corner.x) {
                return;
            }
        }
        DrawObject(context, object);
    });
    ResetDrawTools(context);
}

// Resolutions in dots per inch and the shrink factors for one print run. A factor above 1 makes
// the print smaller, since it enlarges the window extent.
struct PrintScale {
    int screenX = 96;
    int screenY = 96;
    int printerX = 300;
    int printerY = 300;
    double sx = 1;
    double sy = 1;
    POINT offset{};  // the margins beyond the printer's edge, logical units
};

// One tile on one sheet, band by band. False when the driver failed or the job was cancelled.
bool PrintTile(HDC printer, int page, const PrintScale& scale) {
    // Pages are numbered from 1, row by row. With 3 across, page 5 is row 1, column 1, both
    // counted from 0.
    const int row = (page - 1) / PageSetup.across;
    const int column = (page - 1) % PageSetup.across;
    const int left = column * PageSetup.tileWidth;
    const int top = row * PageSetup.tileHeight;
    // Two units larger than the tile, so an object lying right on the edge counts for this tile as
    // well.
    const RECT tile{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                    static_cast<std::int16_t>(left + PageSetup.tileWidth + 2),
                    static_cast<std::int16_t>(top + PageSetup.tileHeight + 2)};
    // Tested before the first NEXTBAND, so the driver is not asked for a page that would stay
    // blank.
    if (!TileHasObjects(tile)) {
        return true;  // no sheet for an empty tile
    }
    RECT band{};
    // NEXTBAND supplies the area to draw next, and an empty rectangle means that the page is
    // complete. The same call at the end of the loop therefore both advances and finishes the
    // sheet.
    if (Escape(printer, NEXTBAND, 0, nullptr, &band) <= 0) {
        return false;
    }
    int draft = 0;
    Escape(printer, DRAFTMODE, sizeof draft, reinterpret_cast<LPCSTR>(&draft), nullptr);
    while (!IsRectEmpty(&band) && !AbortFlag) {
        // The mapping is saved and restored for each band, as ScaleWindowExt multiplies the
        // current extent and would otherwise add up from band to band.
        SaveDC(printer);
        ApplyViewToDC(printer, 0);
        // Puts the tile's corner at the margin: subtracting the offset from the origin moves the
        // drawing right and down by that much.
        SetWindowOrg(printer, left - scale.offset.x, top - scale.offset.y);
        // Scales from screen to printer resolution. At 96 and 300 dpi with sx = 1 the window
        // extent is multiplied by 960 / 3000, so the drawing covers about three times the pixels;
        // sx = 1.25 makes it 1200 / 3000 and the print a fifth smaller. The factor 10 keeps a
        // digit of sx that truncation to int would lose.
        ScaleWindowExt(printer, static_cast<int>(10 * scale.screenX * scale.sx),
                       scale.printerX * 10, static_cast<int>(10 * scale.screenY * scale.sy),
                       scale.printerY * 10);
        // Keeps parts of neighbouring tiles off this sheet. The rectangle is in logical units, so
        // it must come after the origin and extent are set.
        IntersectClipRect(printer, left, top, left + PageSetup.tileWidth + 1,
                          top + PageSetup.tileHeight + 1);
        DrawBand(printer, band);
        RestoreDC(printer, -1);
        // Called directly as well, so that Cancel works between bands even if the driver does not
        // call the procedure itself.
        KRV_ABORTPROC(printer, 0);
        if (Escape(printer, NEXTBAND, 0, nullptr, &band) <= 0) {
            return false;
        }
    }
    return !AbortFlag;
}

// One copy: a job of its own. False after a failure or a cancel.
bool PrintCopy(HDC printer, const PrintScale& scale) {
    SendMessage(progressBox, WM_USER + 1, 0, MAKELPARAM(range.from, range.to));
    // The abort procedure has to be in place before STARTDOC, so that the driver can call it
    // during the job.
    Escape(printer, SETABORTPROC, 0, reinterpret_cast<LPCSTR>(&KRV_ABORTPROC), nullptr);
    // 15 is the length of the job name and must change with the text.
    if (Escape(printer, STARTDOC, 15, "Korva: Printing", nullptr) <= 0) {
        return false;
    }
    bool ok = true;
    for (int page = range.from; page <= range.to && ok; ++page) {
        if (progressBox) {
            SendMessage(progressBox, WM_USER + 2, static_cast<WPARAM>(page), 0);
        }
        ok = PrintTile(printer, page, scale);
    }
    // A job that did not finish is ended as aborted, so that no part of it is written.
    if (ok && !AbortFlag) {
        ok = Escape(printer, ENDDOC, 0, nullptr, nullptr) > 0;
    } else {
        Escape(printer, ABORTDOC, 0, nullptr, nullptr);
        ok = false;
    }
    return ok;
}

// Asks about a page larger than the sheet; false when the user cancels.
bool FitToSheet(HDC printer, PageSetupRecord& setup, PrintScale& scale) {
    // Size of the page inside its margins, in inches, compared below with the printable area; the
    // whole page is compared with the physical paper.
    const double pw = InInches(setup.width - setup.left - setup.right, setup);
    const double ph = InInches(setup.height - setup.top - setup.bottom, setup);
    POINT physical{};
    Escape(printer, GETPHYSPAGESIZE, 0, nullptr, &physical);
    const double paperW = double(physical.x) / scale.printerX;
    const double paperH = double(physical.y) / scale.printerY;
    const double areaW = double(GetDeviceCaps(printer, HORZRES)) / scale.printerX;
    const double areaH = double(GetDeviceCaps(printer, VERTRES)) / scale.printerY;
    HWND frame = Wnd->frameWindow;
    if (pw > areaW || ph > areaH) {
        const int answer =
            MessageBox(frame, "Page Size is bigger than Paper Size\n          Shrink to fit",
                       "Korva - Print", MB_ICONQUESTION | MB_YESNOCANCEL);
        if (answer == IDCANCEL) {
            return false;
        }
        if (answer == IDYES) {
            // A page 10 inches wide on a printable width of 8 gives 1.25. Answering No leaves both
            // factors at 1 and prints at full size.
            scale.sx = pw / areaW;
            scale.sy = ph / areaH;
        }
    } else if (InInches(setup.width, setup) > paperW || InInches(setup.height, setup) > paperH) {
        const int answer = MessageBox(frame, "  Margins Overlap\nCenter the print Page",
                                      "Korva - Print", MB_ICONQUESTION | MB_YESNOCANCEL);
        if (answer == IDCANCEL) {
            return false;
        }
        if (answer == IDYES) {
            const double factor = (setup.flags & PAGE_INCHES) ? 1 : CM_PER_INCH;
            // Shares the free space equally: 7.5 inches on 8.5 inch paper leaves 0.5 on each side,
            // turned back into the unit of the setup. PrintDrawing passes a copy, so the stored
            // margins do not change.
            setup.left = setup.right = (paperW - pw) / 2 * factor;
            setup.top = setup.bottom = (paperH - ph) / 2 * factor;
        }
    }
    return true;
}

}  // namespace

void ComputePageTiles(PageSetupRecord& setup) {
    // The lower limit keeps margins that use up the whole page from giving a zero or negative
    // divisor below.
    const double pw = std::max(InInches(setup.width - setup.left - setup.right, setup), 0.01);
    const double ph = std::max(InInches(setup.height - setup.top - setup.bottom, setup), 0.01);
    // Counts the whole pages that fit across the drawing, at least one and no more than a BYTE can
    // hold. The tile sizes are likewise capped at 32767, the largest signed 16-bit coordinate.
    setup.across = static_cast<BYTE>(std::clamp(std::trunc(DRAWING_WIDTH_INCHES / pw), 1.0, 255.0));
    setup.down = static_cast<BYTE>(std::clamp(std::trunc(DRAWING_HEIGHT_INCHES / ph), 1.0, 255.0));
    setup.tileWidth = static_cast<WORD>(std::clamp(std::trunc(UnitsPerInch(0) * pw), 1.0, 32767.0));
    setup.tileHeight =
        static_cast<WORD>(std::clamp(std::trunc(UnitsPerInch(1) * ph), 1.0, 32767.0));
    // Only the live record updates the canvas, so tiles can be computed for another record without
    // changing the view.
    if (&setup == &PageSetup) {
        SetPageSize(setup.tileWidth, setup.tileHeight);
        Page.across = setup.across;
        Page.down = setup.down;
    }
}

HWND PrintProgressBox() {
    return progressBox;
}

BOOL KRV_PRINTRANGE_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            ReadPrinterTitle();
            SetDlgItemText(dialog, IDC_PRINT_DEVICE, PrinterDevice.title);
            ChooseAll(dialog);
            SetNumber(dialog, IDC_PRINT_COPIES, 1);
            return TRUE;
        case WM_VSCROLL:
            SpinPrintField(dialog, static_cast<int>(wParam), lParam);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDC_PRINT_ALL:
                    ChooseAll(dialog);
                    return TRUE;
                case IDC_PRINT_RANGE:
                    CheckRadioButton(dialog, IDC_PRINT_ALL, IDC_PRINT_RANGE, IDC_PRINT_RANGE);
                    return TRUE;
                default:
                    // A cancelled dialog yields 0, which PrintDrawing takes as no copies.
                    return EndWithResult(dialog, LOWORD(wParam), IDOK, AcceptRange, 0);
            }
        default:
            return FALSE;
    }
}

BOOL PRINTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            SetWindowText(dialog, "Korva - Print");
            const std::string file = "Printing " + GetFileName() + " on the";
            SetDlgItemText(dialog, IDC_PRINTING_FILE, file.c_str());
            SetDlgItemText(dialog, IDC_PRINTING_PRINTER, PrinterDevice.title);
            // Closing from the system menu is greyed out, so ending the box goes through the
            // IDCANCEL branch, which sets AbortFlag.
            EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
            return TRUE;
        }
        case WM_USER + 1: {
            char text[48];
            std::snprintf(text, sizeof text, "Printing Pages %d to %d",
                          LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam)));
            SetDlgItemText(dialog, IDC_PRINTING_PAGES, text);
            return TRUE;
        }
        case WM_USER + 2: {
            char text[32];
            std::snprintf(text, sizeof text, "Printing Page : %d", static_cast<int>(wParam));
            SetDlgItemText(dialog, IDC_PRINTING_PAGE, text);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDCANCEL) {
                AbortFlag = true;
                // The frame is enabled before the box is destroyed; Windows would otherwise look
                // for another window to activate and could bring a different program to the front.
                EnableWindow(Wnd->frameWindow, TRUE);
                DestroyWindow(dialog);
                progressBox = HWND{};
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

// Empties the message queue while a job runs and returns 0 to stop it. AbortFlag is tested again
// before each message, so the loop ends right after Cancel. The progress box gets the first look
// at each message, which makes its keyboard handling work.
BOOL KRV_ABORTPROC(HDC, int) {
    MSG msg;
    while (!AbortFlag && PeekMessage(&msg, HWND{}, 0, 0, PM_REMOVE)) {
        if (!progressBox || !IsDialogMessage(progressBox, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    return AbortFlag ? 0 : 1;
}

// Returns 0 when all copies were printed and 1 otherwise, including when the user backs out of a
// dialog.
int PrintDrawing(HWND canvas) {
    PrinterDC printer;
    if (!printer) {
        return 1;
    }
    PrintScale scale;
    scale.printerX = GetDeviceCaps(printer.get(), LOGPIXELSX);
    scale.printerY = GetDeviceCaps(printer.get(), LOGPIXELSY);
    PageSetupRecord setup = PageSetup;
    if (setup.tileWidth == 0 || setup.tileHeight == 0) {
        ComputePageTiles(PageSetup);  // never set up: the tiles of the start values
        setup = PageSetup;
    }
    if (!FitToSheet(printer.get(), setup, scale)) {
        return 1;
    }
    const int copies =
        RunModalDialog(Wnd->frameWindow, App->instance, KRV_PRINTRANGE_DLGPROC, "PRINT");
    if (copies <= 0) {
        return 1;
    }
    {
        CanvasDC dc(ViewIndex);
        scale.screenX = GetDeviceCaps(dc.get(), LOGPIXELSX);
        scale.screenY = GetDeviceCaps(dc.get(), LOGPIXELSY);
        // The printer's origin already lies a quarter inch inside the paper, so just the rest of
        // the margin is added. A 1 inch margin at 96 dpi gives 0.75 * 96 = 72 pixels, then turned
        // into logical units. A margin below a quarter inch gives a negative offset, whose sign is
        // put back after converting the absolute length.
        const double left = InInches(setup.left, setup) - PRINTER_EDGE_INCHES;
        const double top = InInches(setup.top, setup) - PRINTER_EDGE_INCHES;
        const int dx = static_cast<int>(left * scale.screenX);
        const int dy = static_cast<int>(top * scale.screenY);
        scale.offset = {static_cast<std::int16_t>((dx < 0 ? -1 : 1) *
                                                  DeviceToLogicalLength(dc.get(), std::abs(dx), 0)),
                        static_cast<std::int16_t>(
                            (dy < 0 ? -1 : 1) * DeviceToLogicalLength(dc.get(), std::abs(dy), 1))};
    }
    (void)canvas;
    HWND frame = Wnd->frameWindow;
    // The progress box is modeless, so disabling the frame is what keeps the user from editing the
    // drawing during the job.
    EnableWindow(frame, FALSE);
    AbortFlag = false;
    progressBox = CreateDialog(App->instance, "PRINTDLGBOX", frame, PRINTDLGPROC);
    if (progressBox) {
        ShowWindow(progressBox, SW_SHOW);
    }
    // Raised for the length of the run and lowered again below; a return added in between would
    // have to restore it.
    ++printerChosen;
    bool ok = true;
    for (int copy = 0; copy < copies && ok && !AbortFlag; ++copy) {
        ok = PrintCopy(printer.get(), scale);
    }
    EnableWindow(frame, TRUE);
    if (progressBox) {
        DestroyWindow(progressBox);
        progressBox = HWND{};
    }
    // A cancelled run shows the same message as a failed one.
    if (!ok || AbortFlag) {
        ShowMessage(frame, MSG_PRINT_FAILED);
    }
    --printerChosen;
    return ok && !AbortFlag ? 0 : 1;
}
