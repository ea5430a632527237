// File > Import and File > Export: the program's own file dialogs "IMPORTFILE" and "EXPORTFILE"
// with their format buttons, and the commands that run them and hand the chosen file to the
// interchange readers and writers.
//
// Format codes (AppBlock::formatCode; the format buttons are 1000 + code): 1 KRV, 2 DRW, 3 DBF,
// 4 WK1, 5 XLS, 6 CGM, 7 WMF. Tables leave as DBF (one table a file), WK1 and XLS inside the
// Export dialog; an imported DBF, WK1 or XLS file goes through the linking dialogs.
#pragma once

#include <windows.h>

inline constexpr WORD FORMAT_CODE_KRV = 1;
inline constexpr WORD FORMAT_CODE_DRW = 2;
inline constexpr WORD FORMAT_CODE_DBF = 3;
inline constexpr WORD FORMAT_CODE_WK1 = 4;
inline constexpr WORD FORMAT_CODE_XLS = 5;
inline constexpr WORD FORMAT_CODE_CGM = 6;
inline constexpr WORD FORMAT_CODE_WMF = 7;

BOOL KRV_IMPORTFILE_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL KRV_EXPORTFILE_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// File > Import (command 302).
void ImportCommand(HWND window);
// File > Export (command 305).
void ExportCommand(HWND window);

// The extension of a format code ("DBF"), or "KRV" for the codes without one.
const char* FormatExtension(WORD format);
