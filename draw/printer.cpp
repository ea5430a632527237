/*
 * Cuts WIN.INI printer entries into device, driver and port, and builds printer DCs and
 * information contexts from them. The default printer goes from ReadDefaultEntry through
 * SplitDeviceEntry into a local entry, and only its title reaches the shared PrinterDevice record.
 * A chosen printer goes through ParsePrinterEntry, which fills the record's device, driver and
 * port but leaves the title alone. CreatePrinterIC reads those three fields, so they must be
 * filled before it is called.
 */
#include "draw/printer.h"

#include <cstdio>
#include <cstring>

PrinterDeviceRecord PrinterDevice{};
WORD printerChosen = 0;

namespace {

constexpr std::string_view SEPARATORS = ", ";

// The next token of `rest` ended by one of the separators (leading separators skipped).
std::string_view NextToken(std::string_view& rest, std::string_view separators) {
    const std::size_t start = rest.find_first_not_of(separators);
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    const std::size_t end = rest.find_first_of(separators);
    const std::string_view token = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
    return token;
}

// Strictly shorter than the field, to leave room for the NUL: a size of 32 admits 31 characters.
bool Fits(std::string_view text, std::size_t size) {
    return !text.empty() && text.size() < size;
}

// Does not check the length, so the text must have passed Fits first. Clearing the field
// beforehand supplies the NUL.
void Copy(char (&field)[PRINTER_NAME_SIZE], std::string_view text) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), text.size());
}

void SetTitle(const PrinterEntry& entry) {
    std::snprintf(PrinterDevice.title, sizeof PrinterDevice.title, "%s on %s", entry.device.c_str(),
                  entry.port.c_str());
}

}  // namespace

bool ReadDefaultEntry(PrinterEntry& entry) {
    char text[160] = {};
    GetProfileString("windows", "device", "", text, sizeof text);
    return SplitDeviceEntry(text, entry);
}

bool SplitDeviceEntry(std::string_view entry, PrinterEntry& out) {
    const std::size_t comma = entry.find(',');
    if (comma == std::string_view::npos) {
        return false;
    }
    // The name runs to the first comma and keeps its blanks, since printer names may contain them;
    // only driver and port are cut at blanks.
    const std::string_view device = entry.substr(0, comma);
    std::string_view rest = entry.substr(comma + 1);
    const std::string_view driver = NextToken(rest, SEPARATORS);
    const std::string_view port = NextToken(rest, SEPARATORS);
    if (!Fits(device, PRINTER_NAME_SIZE) || !Fits(driver, PRINTER_NAME_SIZE) ||
        !Fits(port, PRINTER_NAME_SIZE)) {
        return false;
    }
    out = {std::string(device), std::string(driver), std::string(port)};
    return true;
}

HDC CreateDefaultPrinterDC() {
    PrinterEntry entry;
    if (!ReadDefaultEntry(entry)) {
        return HDC{};
    }
    SetTitle(entry);
    return CreateDC(entry.driver.c_str(), entry.device.c_str(), entry.port.c_str(), nullptr);
}

bool ReadPrinterTitle() {
    PrinterEntry entry;
    if (!ReadDefaultEntry(entry)) {
        PrinterDevice.title[0] = 0;
        return false;
    }
    SetTitle(entry);
    return true;
}

HDC CreatePrinterIC() {
    return CreateIC(PrinterDevice.driver, PrinterDevice.device, PrinterDevice.port, nullptr);
}

int ParsePrinterEntry(const char* device) {
    const std::string name = device ? device : "";  // it may be PrinterDevice's own field
    if (!Fits(name, PRINTER_NAME_SIZE)) {
        return 1;
    }
    char text[64] = {};
    GetProfileString("devices", name.c_str(), "", text, sizeof text);
    std::string_view rest = text;
    const std::string_view driver = NextToken(rest, SEPARATORS);
    const std::string_view port = NextToken(rest, SEPARATORS);
    if (!Fits(driver, PRINTER_ENTRY_TOKEN) || !Fits(port, PRINTER_ENTRY_TOKEN)) {
        return 1;
    }
    // Copying starts only after all the parts have passed, so a refused entry never leaves a mixed
    // record.
    Copy(PrinterDevice.device, name);
    Copy(PrinterDevice.driver, driver);
    Copy(PrinterDevice.port, port);
    return 0;
}
