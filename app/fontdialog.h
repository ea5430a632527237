// The program's font table and the Font dialog ("FONTDIALOG", caption "Korva - Fonts").
//
// The table lists the faces of the output device; RefreshFontTable builds it again and moves
// every stored font index over to the new table, keeping faces the drawing uses that the device
// lacks as extra faces. The modeless Font dialog edits a working text style: the face, size,
// style bits and opacity given to the selected texts, or to new text with nothing selected.
#pragma once

#include "draw/fonts.h"

#include <windows.h>

// Enumerates the fonts of the chosen printer (else of the window's device) into `data` (the font table for ENUMPROC, which
// is emptied first, a FontEnumBlock for the size callbacks). Mapping 0: device units; 1 and -1
// the base view, -1 then giving the default text style the first font's height and width;
// 2 twips. After ENUMADDSIZES on a scalable face the sizes 2 to 142 go into the block's list
// box. 1.
BOOL EnumFontsForView(HWND window, FONTENUMPROC callback, LPCSTR face, int mapping, LPARAM data);

// Rebuilds the program's font table for the output device and re-maps every stored index.
void RefreshFontTable();

// The controls of the Font dialog, filled from and read into a text style.
void FontDialogInit(HWND dialog, TextStyle& style);
// A control's command on the style; for OK (1) the chosen size is read into it. False when
// OK found no size to take (a message was shown).
bool FontDialogCommand(HWND dialog, int control, int notification, TextStyle& style);

// The selection notification 606 hears when its size is to be selected again.
inline constexpr int FONT_SIZE_RESELECT = 1650;

BOOL KRV_FONT_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Graphics > Text: opens the Font dialog, or focuses it when it is open.
void ShowFontPalette(HWND frame);
