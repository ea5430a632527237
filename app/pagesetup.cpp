// The Page Setup and Printer Setup dialogs and the driver's own set-up.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include "app/dialogs.h"
#include "app/fields.h"
#include "app/fontdialog.h"
#include "app/frame.h"
#include "app/messages.h"
#include "app/print.h"
#include "app/shell.h"
#include "draw/printer.h"
#include "resources/korva_ids.h"

namespace {

constexpr double CM_PER_INCH = 2.54;
constexpr double SPIN_STEP = 0.25;
constexpr double OVERLAP_MARGIN = 0.025;

struct Paper {
    int button;
    double width;  // inches, portrait
    double height;
};
constexpr Paper PAPERS[] = {
    {IDC_PAPER_A, 8.5, 11}, {IDC_PAPER_B, 11, 17}, {IDC_PAPER_C, 17, 22},
    {IDC_PAPER_D, 22, 34},  {IDC_PAPER_E, 34, 44},
};

struct Limits {
    double width;
    double height;
    double margin;
};

PageSetupRecord edited;

bool Inches() {
    return (edited.flags & PAGE_INCHES) != 0;
}

Limits LimitsOf() {
    return Inches() ? Limits{DRAWING_WIDTH_INCHES, DRAWING_HEIGHT_INCHES, 0.25}
                    : Limits{DRAWING_WIDTH_INCHES * CM_PER_INCH,
                             DRAWING_HEIGHT_INCHES * CM_PER_INCH, 0.25 * CM_PER_INCH};
}

struct Field {
    int item;
    double PageSetupRecord::*value;
};
constexpr Field FIELDS[] = {
    {IDC_PAGE_HEIGHT, &PageSetupRecord::height}, {IDC_PAGE_WIDTH, &PageSetupRecord::width},
    {IDC_MARGIN_LEFT, &PageSetupRecord::left},   {IDC_MARGIN_RIGHT, &PageSetupRecord::right},
    {IDC_MARGIN_TOP, &PageSetupRecord::top},     {IDC_MARGIN_BOTTOM, &PageSetupRecord::bottom},
};

void WriteNumber(HWND dialog, int item, double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    SetDlgItemText(dialog, item, text);
}

void WriteFields(HWND dialog) {
    for (const Field& f : FIELDS) {
        WriteNumber(dialog, f.item, edited.*f.value);
    }
}

// Takes what the fields hold into the edited record; false (message shown) for a field that is
// not a number.
bool ReadFields(HWND dialog) {
    for (const Field& f : FIELDS) {
        const NumericField field = ReadNumericField(dialog, f.item);
        if (field.state >= FIELD_LETTER) {
            SetFocus(GetDlgItem(dialog, f.item));
            return false;
        }
        edited.*f.value = field.value;
    }
    return true;
}

bool Near(double a, double b) {
    return std::fabs(a - b) < 0.005;
}

// The paper button the size matches, in either orientation as the flags say; Custom else.
int PaperButton() {
    const double factor = Inches() ? 1 : CM_PER_INCH;
    const bool landscape = (edited.flags & PAGE_LANDSCAPE) != 0;
    for (const Paper& p : PAPERS) {
        const double w = (landscape ? p.height : p.width) * factor;
        const double h = (landscape ? p.width : p.height) * factor;
        if (Near(edited.width, w) && Near(edited.height, h)) {
            return p.button;
        }
    }
    return IDC_PAPER_CUSTOM;
}

void Fill(HWND dialog) {
    WriteFields(dialog);
    CheckRadioButton(dialog, IDC_PAPER_A, IDC_PAPER_CUSTOM, PaperButton());
    CheckRadioButton(dialog, IDC_PORTRAIT, IDC_LANDSCAPE,
                     (edited.flags & PAGE_LANDSCAPE) ? IDC_LANDSCAPE : IDC_PORTRAIT);
    CheckRadioButton(dialog, IDC_PAGE_INCH, IDC_PAGE_CM, Inches() ? IDC_PAGE_INCH : IDC_PAGE_CM);
}

void ChoosePaper(HWND dialog, int button) {
    CheckRadioButton(dialog, IDC_PAPER_A, IDC_PAPER_CUSTOM, button);
    for (const Paper& p : PAPERS) {
        if (p.button == button) {
            const double factor = Inches() ? 1 : CM_PER_INCH;
            const bool landscape = (edited.flags & PAGE_LANDSCAPE) != 0;
            edited.width = (landscape ? p.height : p.width) * factor;
            edited.height = (landscape ? p.width : p.height) * factor;
            WriteNumber(dialog, IDC_PAGE_WIDTH, edited.width);
            WriteNumber(dialog, IDC_PAGE_HEIGHT, edited.height);
        }
    }
}

void ChooseOrientation(HWND dialog, bool landscape) {
    CheckRadioButton(dialog, IDC_PORTRAIT, IDC_LANDSCAPE, landscape ? IDC_LANDSCAPE : IDC_PORTRAIT);
    if (landscape == ((edited.flags & PAGE_LANDSCAPE) != 0)) {
        return;
    }
    edited.flags = static_cast<BYTE>(landscape ? edited.flags | PAGE_LANDSCAPE
                                               : edited.flags & ~PAGE_LANDSCAPE);
    ReadFields(dialog);
    std::swap(edited.width, edited.height);
    WriteNumber(dialog, IDC_PAGE_WIDTH, edited.width);
    WriteNumber(dialog, IDC_PAGE_HEIGHT, edited.height);
}

void ChooseUnit(HWND dialog, bool inches) {
    CheckRadioButton(dialog, IDC_PAGE_INCH, IDC_PAGE_CM, inches ? IDC_PAGE_INCH : IDC_PAGE_CM);
    if (inches == Inches() || !ReadFields(dialog)) {
        return;
    }
    for (const Field& f : FIELDS) {
        edited.*f.value = inches ? edited.*f.value / CM_PER_INCH : edited.*f.value * CM_PER_INCH;
    }
    edited.flags =
        static_cast<BYTE>(inches ? edited.flags | PAGE_INCHES : edited.flags & ~PAGE_INCHES);
    WriteFields(dialog);
}

void Spin(HWND dialog, int code, LPARAM lParam) {
    const Limits limits = LimitsOf();
    struct Bar {
        int bar;
        int field;
        double low;
        double high;
    };
    ReadFields(dialog);
    const Bar bars[] = {
        {IDC_PAGE_HEIGHT_SPIN, IDC_PAGE_HEIGHT, 0, limits.height},
        {IDC_PAGE_WIDTH_SPIN, IDC_PAGE_WIDTH, 0, limits.width},
        {IDC_MARGIN_TOP_SPIN, IDC_MARGIN_TOP, limits.margin, edited.height},
        {IDC_MARGIN_BOTTOM_SPIN, IDC_MARGIN_BOTTOM, limits.margin, edited.height},
        {IDC_MARGIN_LEFT_SPIN, IDC_MARGIN_LEFT, limits.margin, edited.width},
        {IDC_MARGIN_RIGHT_SPIN, IDC_MARGIN_RIGHT, limits.margin, edited.width},
    };
    const int item =
        ScrollBarItem(dialog, lParam,
                      {IDC_PAGE_HEIGHT_SPIN, IDC_PAGE_WIDTH_SPIN, IDC_MARGIN_TOP_SPIN,
                       IDC_MARGIN_BOTTOM_SPIN, IDC_MARGIN_LEFT_SPIN, IDC_MARGIN_RIGHT_SPIN});
    for (const Bar& b : bars) {
        if (b.bar == item) {
            SpinNumericField(dialog, code, GetDlgItem(dialog, b.bar), b.field, b.bar, b.low, b.high,
                             SPIN_STEP, 2);
        }
    }
    ReadFields(dialog);
}

// The sheet size kept within its limits, margins that overlap made small; a margin of 0 or
// less is refused (the printable part would be larger than the sheet).
bool Accept(HWND dialog) {
    if (!ReadFields(dialog)) {
        return false;
    }
    for (const Field& f : std::span(FIELDS).subspan(2)) {  // the four margins
        if (!(edited.*f.value > 0)) {
            ShowMessage(dialog, MSG_INVALID_VALUE);
            SetFocus(GetDlgItem(dialog, f.item));
            return false;
        }
    }
    const Limits limits = LimitsOf();
    edited.height = edited.height <= 1 ? 1 : std::min(edited.height, limits.height);
    edited.width = edited.width <= 1 ? 1 : std::min(edited.width, limits.width);
    if (edited.top + edited.bottom >= edited.height) {
        edited.top = edited.bottom = OVERLAP_MARGIN;
    }
    if (edited.left + edited.right >= edited.width) {
        edited.left = edited.right = OVERLAP_MARGIN;
    }
    ComputePageTiles(edited);
    const bool changed = std::memcmp(&edited, &PageSetup, sizeof edited) != 0;
    PageSetup = edited;
    ComputePageTiles(PageSetup);  // the canvas's page follows
    if (changed) {
        InvalidateRect(Wnd->canvasWindow, nullptr, TRUE);
        InvalidateRect(Wnd->horizontalRuler, nullptr, TRUE);
        InvalidateRect(Wnd->verticalRuler, nullptr, TRUE);
    }
    return true;
}

// ---- Printer Setup --------------------------------------------------------------------------

constexpr UINT FILL_PRINTERS = WM_USER + 100;

void FillPrinters(HWND dialog) {
    std::string keys(4096, '\0');
    const int n =
        GetProfileString("devices", nullptr, "", keys.data(), static_cast<int>(keys.size()));
    keys.resize(static_cast<std::size_t>(std::max(n, 0)));
    int chosen = -1;
    int index = 0;
    for (std::size_t at = 0; at < keys.size();) {
        const std::size_t end = keys.find('\0', at);
        const std::string name = keys.substr(at, end == std::string::npos ? end : end - at);
        if (!name.empty()) {
            SendDlgItemMessage(dialog, IDC_PRINTER_LIST, LB_ADDSTRING, 0,
                               reinterpret_cast<LPARAM>(name.c_str()));
            if (name == PrinterDevice.device) {
                chosen = index;
            }
            ++index;
        }
        if (end == std::string::npos) {
            break;
        }
        at = end + 1;
    }
    SendDlgItemMessage(dialog, IDC_PRINTER_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("None"));
    SendDlgItemMessage(dialog, IDC_PRINTER_LIST, LB_SETCURSEL,
                       static_cast<WPARAM>(chosen < 0 ? index : chosen), 0);
}

// The chosen printer: "None" (its first four letters) chooses none; a name too long for the
// record is refused.
int TakePrinter(HWND dialog, bool setup) {
    const auto at = SendDlgItemMessage(dialog, IDC_PRINTER_LIST, LB_GETCURSEL, 0, 0);
    char name[128] = {};
    if (at < 0 || SendDlgItemMessage(dialog, IDC_PRINTER_LIST, LB_GETTEXT, static_cast<WPARAM>(at),
                                     reinterpret_cast<LPARAM>(name)) < 0) {
        return -1;
    }
    if (std::strncmp(name, "None", 4) == 0) {
        printerChosen = 0;
        InvalidateRect(Wnd->canvasWindow, nullptr, TRUE);
        RefreshFontTable();
        return 0;
    }
    if (std::strlen(name) >= sizeof PrinterDevice.device) {
        ShowMessage(dialog, MSG_INVALID_VALUE);
        return -1;
    }
    std::snprintf(PrinterDevice.device, sizeof PrinterDevice.device, "%s", name);
    if (setup) {
        return 9;
    }
    ParsePrinterEntry(PrinterDevice.device);
    printerChosen = 1;
    InvalidateRect(Wnd->canvasWindow, nullptr, TRUE);
    RefreshFontTable();
    return 0;
}

}  // namespace

BOOL KRV_PAGESETUP_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            edited = PageSetup;
            Fill(dialog);
            return TRUE;
        case WM_VSCROLL:
            Spin(dialog, static_cast<int>(wParam), lParam);
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (id >= IDC_PAPER_A && id <= IDC_PAPER_E) {
                ReadFields(dialog);
                ChoosePaper(dialog, id);
                return TRUE;
            }
            switch (id) {
                case IDC_PAPER_CUSTOM:
                    CheckRadioButton(dialog, IDC_PAPER_A, IDC_PAPER_CUSTOM, id);
                    return TRUE;
                case IDC_PORTRAIT:
                case IDC_LANDSCAPE:
                    ChooseOrientation(dialog, id == IDC_LANDSCAPE);
                    return TRUE;
                case IDC_PAGE_INCH:
                case IDC_PAGE_CM:
                    ChooseUnit(dialog, id == IDC_PAGE_INCH);
                    return TRUE;
                default:
                    return EndOkOrCancel(dialog, id, IDOK, Accept);
            }
        }
        default:
            return FALSE;
    }
}

BOOL KRV_PRINTSET_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            PostMessage(dialog, FILL_PRINTERS, 0, 0);
            return TRUE;
        case FILL_PRINTERS:
            FillPrinters(dialog);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:
                case IDC_PRINTER_SETUP: {
                    const int result = TakePrinter(dialog, LOWORD(wParam) == IDC_PRINTER_SETUP);
                    if (result >= 0) {
                        EndDialog(dialog, result);
                    }
                    return TRUE;
                }
                case IDCANCEL:
                    EndDialog(dialog, 0);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

void PrinterSetup(HWND window, const char* device) {
    if (ParsePrinterEntry(device) != 0) {
        return;
    }
    const std::string module = std::string(PrinterDevice.driver) + ".drv";
    HINSTANCE driver = LoadLibrary(module.c_str());
    if (driver.value < 32) {
        return;
    }
    char deviceName[PRINTER_NAME_SIZE];
    char port[PRINTER_NAME_SIZE];
    std::memcpy(deviceName, PrinterDevice.device, sizeof deviceName);
    std::memcpy(port, PrinterDevice.port, sizeof port);
    if (auto extended =
            reinterpret_cast<LPFNDEVMODE>(GetProcAddress(driver, LPCSTR(std::uintptr_t(90))))) {
        const int size = extended(window, driver, nullptr, deviceName, port, nullptr, nullptr, 0);
        if (size > 0) {
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<DWORD>(size));
            if (auto* out = static_cast<DEVMODE*>(GlobalLock(block))) {
                extended(window, driver, out, deviceName, port, nullptr, nullptr,
                         DM_UPDATE | DM_COPY | DM_PROMPT);
                GlobalUnlock(block);
            }
            if (block) {
                GlobalFree(block);
            }
        }
    } else if (auto older = reinterpret_cast<BOOL (*)(HWND, HINSTANCE, LPSTR, LPSTR)>(
                   GetProcAddress(driver, "DEVICEMODE"))) {
        older(window, driver, deviceName, port);
    }
    FreeLibrary(driver);
}

void PageSetupCommand(HWND frame) {
    RunModalDialog(frame, App->instance, KRV_PAGESETUP_DLGPROC, "PAGESETUP");
}

void PrinterSetupCommand(HWND frame) {
    if (RunModalDialog(frame, App->instance, KRV_PRINTSET_DLGPROC, "PRINTSETUP") == 9) {
        PrinterSetup(frame, PrinterDevice.device);
        printerChosen = 1;
        InvalidateRect(Wnd->canvasWindow, nullptr, TRUE);
        RefreshFontTable();
        if ((windowFlags & WINDOW_FONT_PALETTE) && Wnd->fontPalette) {
            SendMessage(Wnd->fontPalette, WM_USER + 1, 0, 0);
        }
    }
}
