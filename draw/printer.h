// The printer the program prints to: the WIN.INI entries that name it, the printer DC and
// information context made from them, and the record of the chosen printer that the print
// dialogs, the font table and older drawing files read and set.
//
// WIN.INI names a printer as Windows does: [windows] device=NAME,DRIVER,PORT gives the default
// printer, [devices] NAME=DRIVER,PORT every installed one. Tokens after the name are ended by a
// comma or a blank. A name longer than the record's field is refused as no printer, never cut
// into another printer's name.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

inline constexpr int PRINTER_NAME_SIZE = 32;    // device, driver and port fields, NUL included
inline constexpr int PRINTER_ENTRY_TOKEN = 16;  // a [devices] driver or port is shorter

struct PrinterDeviceRecord {
    char device[PRINTER_NAME_SIZE];
    char driver[PRINTER_NAME_SIZE];
    char port[PRINTER_NAME_SIZE];
    char title[2 * PRINTER_NAME_SIZE + 8];  // "NAME on PORT"
};
extern PrinterDeviceRecord PrinterDevice;
// 1 when a printer is chosen, 0 for "None"; one higher while a print job runs.
extern WORD printerChosen;

// The three parts of a printer entry.
struct PrinterEntry {
    std::string device;
    std::string driver;
    std::string port;
};
// Splits "NAME,DRIVER,PORT" (the [windows] device= form): false when a part is missing or does
// not fit its field.
bool SplitDeviceEntry(std::string_view entry, PrinterEntry& out);
// The default printer of WIN.INI's [windows] device= entry; false when it names none whole.
bool ReadDefaultEntry(PrinterEntry& entry);

// A printer DC of the [windows] device= entry (0 when it is incomplete or the driver refuses),
// with PrinterDevice's title set to "NAME on PORT". Callers delete it with DeleteDC.
HDC CreateDefaultPrinterDC();
// The title of the default printer without making a DC; false (title empty) without one.
bool ReadPrinterTitle();
// CreateIC of PrinterDevice's driver, device and port; 0 when it cannot be made.
HDC CreatePrinterIC();
// Takes the driver and port of `device` from its [devices] entry into PrinterDevice, with the
// name: 0 done, 1 when the entry is missing or a part is empty or too long (PrinterDevice kept).
int ParsePrinterEntry(const char* device);

// The printer DC of a whole print run, deleted when it goes.
class PrinterDC {
  public:
    PrinterDC() : dc_(CreateDefaultPrinterDC()) {}
    ~PrinterDC() {
        if (dc_) {
            DeleteDC(dc_);
        }
    }
    PrinterDC(const PrinterDC&) = delete;
    PrinterDC& operator=(const PrinterDC&) = delete;
    explicit operator bool() const { return dc_ != HDC{}; }
    HDC get() const { return dc_; }

  private:
    HDC dc_;
};
