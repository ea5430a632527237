// The font table: the faces of the output device, each with its logical font. Text objects,
// value lines and condition looks store a one-byte font index into it.
//
// The table ({count, capacity, entry block}, declared by the data engine) holds 56-byte entries
// in a moveable global block, written and read field by field:
//   byte 0 font index, 1-50 LOGFONT (face name at byte 19), 51 extra-face flag, 52 used mark,
//   53 font type as enumerated (bit 0 raster, bit 1 device; 0 a scalable face), 54-55 size list.
// Size lists of extra faces are not kept yet: bytes 54-55 are always 0.
#pragma once

#include <kstore/drawing.h>
#include <windows.h>

struct FontEntry {
    BYTE index = 0;
    LOGFONT logFont;
    BYTE extraFace = 0;
    BYTE used = 0;
    BYTE fontType = 0;
};

// Style bits of text objects and of TextStyle.
inline constexpr BYTE TEXT_BOLD = 0x01;
inline constexpr BYTE TEXT_ITALIC = 0x02;
inline constexpr BYTE TEXT_STRIKEOUT = 0x04;
inline constexpr BYTE TEXT_UNDERLINE = 0x08;

// Grows a counted array {count, capacity, handle} of `elementSize`-byte elements by one
// element: with count 0 a new zero-filled block of 2 elements, when full 2 elements more.
// 0 (nothing changed) when memory cannot be had or the count would pass 255.
BOOL GrowCountedArray(BYTE& count, BYTE& capacity, HGLOBAL& handle, DWORD elementSize);

// Appends an entry and returns its position, -1 when the table cannot grow. With givenIndex
// the entry's index byte is `index`; otherwise it is the new position.
int AddFontEntry(FontTable& table, const LOGFONT& font, BYTE extraFace, BYTE fontType,
                 bool givenIndex, BYTE index);

// The entry at `position`; 0 when there is none.
BOOL ReadFontEntry(const FontTable& table, int position, FontEntry& out);

// 1 and the position of the entry whose face equals `face` exactly, else 0.
BOOL FindFontByFace(const FontTable& table, LPCSTR face, int& position);

// The logical font of the first entry carrying `index`, and its position. When none does,
// entry 0's font and -1; an empty table gives the default logical font and -1.
int GetFontLogFont(const FontTable& table, BYTE index, LOGFONT& out);

// Weight, italic, strike-out and underline from the style bits.
void FontStyleToLogFont(BYTE style, LOGFONT& font);

// Escapement and orientation for a text turned by `angle` degrees clockwise.
void SetLogFontAngle(LOGFONT& font, int angle);

// The logical font of a font index with the style bits, width, height and angle.
void MakeObjectLogFont(LOGFONT& out, const FontTable& table, BYTE index, BYTE style, int width,
                       int height, int angle);

// Frees the entry block; the table ends empty.
void FreeFontTable(FontTable& table);

// EnumFonts callback that appends each face to the FontTable that `data` points to.
int ENUMPROC(const LOGFONT* font, const TEXTMETRIC* metrics, int fontType, LPARAM data);
