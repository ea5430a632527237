// The program's settings in the profile section "Korva": read once at start-up, written only
// when the user asks (Save Settings).
#pragma once

#include "draw/preferences.h"

#include <windows.h>

// Settings beside the blocks, with their start values.
struct ProgramSettings {
    BYTE exportFlags = 0;
    WORD crosshairs = 0;
    WORD rotationAngle = 90;
    WORD cornerWidth = 32;
    WORD cornerHeight = 32;
};
extern ProgramSettings Settings;

// Bits of RulerGridSettings::flags.
inline constexpr BYTE VIEW_SHOW_POSITION = 0x01;
inline constexpr BYTE VIEW_INCHES = 0x02;
// Bits of statusFlags.
inline constexpr BYTE STATUS_FIELDS = 0x0F;
inline constexpr BYTE STATUS_BAR_SHOWN = 0x10;
inline constexpr BYTE STATUS_PAGES_SHOWN = 0x40;

// Reads the seven keys and applies them: on/off settings are only switched on, numbers are
// taken when the value is long enough to hold them.
void LoadSettings();
// Writes the seven keys.
void SaveSettings();

// "PREFERENCES": the preference flags, the export columns, the rotation step and the corner
// size of new rounded rectangles, for the running program.
BOOL KRV_PREFERENCES_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The rotation step a typed angle gives: above 270 taken modulo 270 first, then 90 up to 135,
// 270 above 225, else 180.
int SnapRotationAngle(int angle);
// Item 653 reads "&Snap Off" while snapping is on and "&Snap On" while it is off; a visible
// status bar's Snap box shows the state.
void UpdateSnapMenu(HWND window);
