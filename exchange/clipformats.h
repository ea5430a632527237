// The clipboard formats of the program's own and of the exchange with spreadsheets, registered
// once when the canvas is made and kept for the whole run, and the Clip Format setting that
// chooses which formats Copy offers and Paste accepts.
#pragma once

#include <windows.h>

// The registered numbers of "KORVA", "ZEZ_UDOR", "LINK" and "BIFF"; 0 until registered.
struct ClipboardFormatNumbers {
    UINT korva = 0;
    UINT zezUdor = 0;
    UINT link = 0;
    UINT biff = 0;
};
extern ClipboardFormatNumbers ClipFormats;

// Registers the four names (RegisterClipboardFormat) and forgets any private copy.
void RegisterClipboardFormats();

// The Clip Format setting: every bit on at start, changed only by the dialog, not saved.
inline constexpr WORD CLIP_PASTE_ZEZ_UDOR = 0x0001;
inline constexpr WORD CLIP_COPY_ZEZ_UDOR = 0x0002;
inline constexpr WORD CLIP_PASTE_KORVA = 0x0004;
inline constexpr WORD CLIP_COPY_KORVA = 0x0008;
inline constexpr WORD CLIP_PASTE_BIFF = 0x0010;
inline constexpr WORD CLIP_COPY_BIFF = 0x0020;
inline constexpr WORD CLIP_PASTE_BITMAP = 0x0040;
inline constexpr WORD CLIP_COPY_BITMAP = 0x0080;
inline constexpr WORD CLIP_PASTE_TEXT = 0x0100;
inline constexpr WORD CLIP_COPY_PICTURE = 0x0400;
inline constexpr WORD CLIP_FORMATS_AT_START = 0x0FFF;
extern WORD ClipFormatSetting;

// The Clipboard Formats dialog ("CLIPFORM"): each box toggles its bit of a working copy, Ok
// stores it as the setting, Cancel keeps the setting.
BOOL KRV_CLIPFORMATS_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Whether the clipboard offers a format that Paste may take under the setting (the Edit menu's
// Paste).
bool CanPasteFromClipboard();
