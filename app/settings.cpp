/*
 * Keeps the program's options between runs in the "Korva" section of the Windows profile.
 * LoadSettings reads one key after another and applies it to the shared flags, grid, dimension and
 * preference records, partly through the same toggles and commands the user has; SaveSettings
 * writes the keys back. Most values are strings of digits read by character position, so a format
 * in SaveSettings and the positions in its loader must change together.
 */
#include "app/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/canvas.h"
#include "app/frame.h"
#include "app/shell.h"
#include "resources/korva_ids.h"

ProgramSettings Settings;

namespace {

constexpr const char* SECTION = "Korva";

std::string ReadKey(const char* key) {
    // Room for 30 characters and the end; a longer value is cut.
    char value[31] = {};
    GetProfileString(SECTION, key, " ", value, sizeof value);
    return value;
}

// A position past the end counts as off, so short values are accepted.
bool On(const std::string& value, std::size_t position) {
    return position < value.size() && value[position] == '1';
}

// The number in value[position, position + width), when the value holds all of it.
bool NumberAt(const std::string& value, std::size_t position, std::size_t width, int& out) {
    if (value.size() < position + width) {
        return false;
    }
    // atoi skips leading blanks, so a field padded by %2d such as " 8" reads as 8. When the value
    // is too short, out keeps what it had.
    out = std::atoi(value.substr(position, width).c_str());
    return true;
}

void LoadOptions() {
    const std::string value = ReadKey("Options");
    // The call flips the state, so it is made only when the tool box is not up yet.
    if (On(value, 1) && !(RulerGrid.flags & TOOL_BOX_SHOWN)) {
        ToggleToolBox();
    }
    if (On(value, 0)) {
        statusFlags |= STATUS_PAGES_SHOWN;
        SetMenuItemPrefix(Wnd->frameWindow, IDM_SHOW_PAGES, "Hide");
        InvalidateRect(Wnd->canvasWindow, nullptr, TRUE);
    }
    if (On(value, 2)) {
        SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_SHOW_CROSSHAIRS, 0);
    }
}

void LoadStatus() {
    const std::string value = ReadKey("Status");
    if (value.empty()) {
        statusFlags |= STATUS_FIELDS;
    }
    // Digits 1 to 4 set bits 0 to 3: "10110" shows the bar and sets 0x02 and 0x04. A 0 leaves its
    // bit as it was.
    for (int bit = 0; bit < 4; ++bit) {
        if (On(value, static_cast<std::size_t>(bit) + 1)) {
            statusFlags |= static_cast<BYTE>(1 << bit);
        }
    }
    if (On(value, 0)) {
        // Flips the bit, so this counts on the bar being hidden when the settings are loaded.
        statusFlags ^= STATUS_BAR_SHOWN;
        HWND status = GetDlgItem(Wnd->frameWindow, ID_STATUS_BAR);
        ShowWindow(status, SW_SHOWNA);
        SendMessage(Wnd->frameWindow, WM_SIZE, 0, 0);
    }
}

void LoadRulers() {
    const std::string value = ReadKey("Rulers");
    int n = 0;
    if (NumberAt(value, 2, 2, n)) {
        RulerGrid.rulerAcross = static_cast<BYTE>(n);
    }
    if (NumberAt(value, 5, 2, n)) {
        RulerGrid.rulerDown = static_cast<BYTE>(n);
    }
    // In "1  8 16 1 0" the units flag is at 8 and the position flag at 10, each read with the
    // blank before it. The length test also protects substr(9, 2), which throws when the start
    // lies past the end.
    if (value.size() >= 9) {
        if (NumberAt(value, 7, 2, n)) {
            RulerGrid.flags =
                static_cast<BYTE>((RulerGrid.flags & ~VIEW_INCHES) | ((n & 1) ? VIEW_INCHES : 0));
        }
        n = std::atoi(value.substr(9, 2).c_str());  // empty past the end: 0
        RulerGrid.flags = static_cast<BYTE>((RulerGrid.flags & ~VIEW_SHOW_POSITION) |
                                            ((n & 1) ? VIEW_SHOW_POSITION : 0));
    }
    // Comes last, so the divisions are already set when the rulers appear.
    if (On(value, 0) && !(RulerGrid.flags & RULERS_SHOWN)) {
        ToggleRulers();
    }
}

void LoadGrids() {
    const std::string value = ReadKey("Grids");
    int n = 0;
    if (NumberAt(value, 2, 2, n)) {
        RulerGrid.gridAcross = static_cast<BYTE>(n);
    }
    if (NumberAt(value, 5, 2, n)) {
        RulerGrid.gridDown = static_cast<BYTE>(n);
    }
    if (On(value, 0) && !(RulerGrid.flags & GRID_SHOWN)) {
        ToggleGrid(Wnd->frameWindow);
    }
}

void LoadPreferences() {
    // Characters 0 to 3 are preference bits, 4 to 6 export bits, 7 the text mode, then the angle
    // in three and the corner sizes in two each. "10110102 45 8 8" gives preference bits 0x0D,
    // export bit 0x02, hidden text, angle 45 and corners of 8 by 8.
    const std::string value = ReadKey("Preferences");
    for (int bit = 0; bit < 4; ++bit) {
        if (On(value, static_cast<std::size_t>(bit))) {
            preferenceFlags |= static_cast<BYTE>(1 << bit);
        }
    }
    if (value.size() > 7) {
        const char mode = value[7];
        const BYTE modeBit = mode == '2'   ? PREF_TEXT_HIDE
                             : mode == '1' ? PREF_TEXT_DRAFT
                             : mode == '0' ? PREF_TEXT_PROOF
                                           : 0;
        if (modeBit) {
            // The three text modes exclude one another, so the old one is cleared first; an
            // unknown character keeps it.
            preferenceFlags = static_cast<BYTE>(
                (preferenceFlags & ~(PREF_TEXT_HIDE | PREF_TEXT_DRAFT | PREF_TEXT_PROOF)) |
                modeBit);
        }
    }
    for (int bit = 0; bit < 3; ++bit) {
        if (On(value, static_cast<std::size_t>(bit) + 4)) {
            Settings.exportFlags |= static_cast<BYTE>(1 << bit);
        }
    }
    int n = 0;
    if (NumberAt(value, 8, 3, n)) {
        Settings.rotationAngle = static_cast<WORD>(n);
    }
    int width = 0;
    int height = 0;
    // Both sizes are taken or neither, and the canvas is told as well because it is set separately
    // from Settings.
    if (NumberAt(value, 11, 2, width) && NumberAt(value, 13, 2, height)) {
        Settings.cornerWidth = static_cast<WORD>(width);
        Settings.cornerHeight = static_cast<WORD>(height);
        SetCanvasCornerSize(width, height);
    }
}

void LoadDimensions() {
    const std::string value = ReadKey("Dimensions");
    int scale = 0;
    if (NumberAt(value, 0, 3, scale)) {
        Dimensions.unitButton = static_cast<BYTE>(scale);
    }
    // The scale starts at character 4, after the three-character button field and a blank, and
    // runs to the end.
    if (value.size() > 4) {
        Dimensions.scale = std::atof(value.c_str() + 4);
    }
    const std::string name = ReadKey("DimensionName");
    if (name != " ") {
        std::snprintf(Dimensions.unitName, sizeof Dimensions.unitName, "%s", name.c_str());
    }
}

// Turns a flag of whatever bit value into a single digit, which the fixed positions depend on.
int Bit(unsigned flags, unsigned bit) {
    return (flags & bit) ? 1 : 0;
}

}  // namespace

// The frame and canvas windows must exist already, since the loaders send them messages and
// repaint them.
void LoadSettings() {
    LoadOptions();
    LoadStatus();
    LoadRulers();
    LoadGrids();
    LoadPreferences();
    LoadDimensions();
}

void SaveSettings() {
    char text[64];
    // The divisions must stay below 100: a third digit would push the later fields out of place.
    std::snprintf(text, sizeof text, "%d %2d %2d %d %d", Bit(RulerGrid.flags, RULERS_SHOWN),
                  RulerGrid.rulerAcross, RulerGrid.rulerDown, Bit(RulerGrid.flags, VIEW_INCHES),
                  Bit(RulerGrid.flags, VIEW_SHOW_POSITION));
    WriteProfileString(SECTION, "Rulers", text);
    std::snprintf(text, sizeof text, "%d %2d %2d", Bit(RulerGrid.flags, GRID_SHOWN),
                  RulerGrid.gridAcross, RulerGrid.gridDown);
    WriteProfileString(SECTION, "Grids", text);
    std::snprintf(text, sizeof text, "%d%d%d", Bit(statusFlags, STATUS_PAGES_SHOWN),
                  Bit(RulerGrid.flags, TOOL_BOX_SHOWN), Settings.crosshairs ? 1 : 0);
    WriteProfileString(SECTION, "Options", text);
    std::snprintf(text, sizeof text, "%d%d%d%d%d", Bit(statusFlags, STATUS_BAR_SHOWN),
                  Bit(statusFlags, 0x01), Bit(statusFlags, 0x02), Bit(statusFlags, 0x04),
                  Bit(statusFlags, 0x08));
    WriteProfileString(SECTION, "Status", text);
    // Hide wins over draft if both are set; with neither, 0 is written, which loads as proof.
    const int mode = (preferenceFlags & PREF_TEXT_HIDE)    ? 2
                     : (preferenceFlags & PREF_TEXT_DRAFT) ? 1
                                                           : 0;
    // The remainders hold the numbers to their field widths so nothing after them shifts; a corner
    // width of 120 is stored as 20.
    std::snprintf(text, sizeof text, "%d%d%d%d%d%d%d%d%3d%2d%2d", Bit(preferenceFlags, 0x01),
                  Bit(preferenceFlags, 0x02), Bit(preferenceFlags, 0x04),
                  Bit(preferenceFlags, 0x08), Bit(Settings.exportFlags, 0x01),
                  Bit(Settings.exportFlags, 0x02), Bit(Settings.exportFlags, 0x04), mode,
                  Settings.rotationAngle % 1000, Settings.cornerWidth % 100,
                  Settings.cornerHeight % 100);
    WriteProfileString(SECTION, "Preferences", text);
    // %f keeps six decimals, so finer parts of the scale are lost on saving.
    std::snprintf(text, sizeof text, "%3d %f", Dimensions.unitButton % 1000, Dimensions.scale);
    WriteProfileString(SECTION, "Dimensions", text);
    WriteProfileString(SECTION, "DimensionName", Dimensions.unitName);
}
