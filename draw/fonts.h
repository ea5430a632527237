// The font table: the faces of the output device, each with its logical font. Text objects,
// value lines and condition looks store a one-byte font index into it.
//
// The table ({count, capacity, entry block}, declared by the data engine) holds 56-byte entries
// in a moveable global block, written and read field by field:
//   byte 0 font index, 1-50 LOGFONT (face name at byte 19), 51 extra-face flag, 52 used mark,
//   53 font type as enumerated (bit 0 raster, bit 1 device; 0 a scalable face), 54-55 size list.
// Bytes 54-55 stay 0 in the entry block: an entry's size list is kept in the table's
// `sizeLists` block beside it, as a 32-bit handle does not fit there.
//
// A size list (moveable block) is a 5-byte head whose bytes 3-4 hold the entry count, then
// 5-byte entries numbered from 1 (entry k at byte 5 x k): point size (8), character height (16)
// and character width (16).
#pragma once

#include <kstore/drawing.h>
#include <windows.h>

#include <cstdint>

struct FontEntry {
    BYTE index = 0;
    LOGFONT logFont;
    BYTE extraFace = 0;
    BYTE used = 0;
    BYTE fontType = 0;
    HGLOBAL sizes{};
};

// One entry of a size list.
struct FontSize {
    BYTE pointSize = 0;
    std::int16_t height = 0;
    std::int16_t width = 0;
};

// The style of new text and the working copy of the font dialogs (18 bytes in the original
// layout): style bits and opacity (0x80), character height (0: the font's) and width, the
// face's font type, point size, colours and the face's font-table position.
struct TextStyle {
    BYTE style = 0;
    std::int16_t height = 0;
    std::int16_t width = 0;
    BYTE fontType = 0;
    BYTE pointSize = 0;
    COLORREF textColor = 0;
    COLORREF background = 0;
    BYTE position = 0;
};

// Style bits of text objects and of TextStyle.
inline constexpr BYTE TEXT_BOLD = 0x01;
inline constexpr BYTE TEXT_ITALIC = 0x02;
inline constexpr BYTE TEXT_STRIKEOUT = 0x04;
inline constexpr BYTE TEXT_UNDERLINE = 0x08;
inline constexpr BYTE TEXT_STYLE_BITS = 0x0F;
inline constexpr BYTE TEXT_OPAQUE = 0x80;

// The most faces a table holds: its count is one byte.
inline constexpr int FONT_TABLE_MAX = 255;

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

// The entry carrying `index` (entry 0 when none does) with its size list; extra-face flag 0.
// False for an empty table.
BOOL CopyFontEntry(FontEntry& out, const FontTable& table, BYTE index);

// True when the face is in the table and its font type has neither the raster nor the device
// bit: it draws well at any size and angle.
bool IsScalableFace(const FontTable& table, LPCSTR face);

// The style bits (low four) and opacity (0x80) of a text object from `style`. Bit 0 of the
// result: the style bits changed; bit 1: the opacity changed.
int SetTextStyle(DrawingObject& object, BYTE style);

// Size lists. AddSizeEntry appends to a list (0: a new one) and returns it (0 when memory
// fails, the old list kept); FindFontSize gives the entry number 1..count, 0 when absent.
HGLOBAL AddSizeEntry(HGLOBAL list, const FontSize& size);
int FindFontSize(HGLOBAL list, BYTE pointSize);
int SizeListCount(HGLOBAL list);
BOOL ReadSizeEntry(HGLOBAL list, int number, FontSize& out);
// For the entry at `position` of a face that is not scalable, adds the size unless present.
void AddFontSize(FontTable& table, int position, const FontSize& size);
// The size list of the entry at `position` (0 for none).
HGLOBAL FontSizeList(const FontTable& table, int position);
// Frees every entry's size list.
void FreeFontSizes(FontTable& table);

// The used marks: cleared for every entry, or set on the entry carrying `index`.
void ClearFontUsedMarks(FontTable& table);
void MarkFontUsed(FontTable& table, BYTE index);

// Frees the size lists and the entry block; the table ends empty.
void FreeFontTable(FontTable& table);

// The block the size enumerations share: the logical fonts collected (16 at most), the list
// box to fill (0: none), the point size found for a scalable face, the last face's font type.
inline constexpr int ENUM_BLOCK_FONTS = 16;
struct FontEnumBlock {
    WORD count = 0;
    HWND listBox{};
    WORD pointSize = 0;
    LOGFONT fonts[ENUM_BLOCK_FONTS];
    BYTE fontType = 0;
};

// EnumFonts callbacks. ENUMPROC appends each face to the FontTable that `data` points to.
// ENUMSIZES collects each size of a face into the FontEnumBlock, up to 16, going on only over
// raster fonts. ENUMADDSIZES lists the point size of each raster size in the block's list box,
// and for a scalable face keeps its point size in the block and stops.
int ENUMPROC(const LOGFONT* font, const TEXTMETRIC* metrics, int fontType, LPARAM data);
int ENUMSIZES(const LOGFONT* font, const TEXTMETRIC* metrics, int fontType, LPARAM data);
int ENUMADDSIZES(const LOGFONT* font, const TEXTMETRIC* metrics, int fontType, LPARAM data);
