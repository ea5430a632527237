// The look a Based On condition gives a symbol, and how the painters use it. A look is 52 bytes
// (the head of a condition, and the block applied to a record or formula symbol); it changes
// only the parts its parts byte enables, and within them only what no keep bit keeps.
#pragma once

#include <kstore/drawing.h>
#include <windows.h>
#include "draw/fonts.h"

#include <cstdint>
#include <span>

inline constexpr std::size_t LOOK_SIZE = 52;

// Text flags: bits 0-3 the text style; keep the text background, keep the text colour, no font
// change, opaque text.
inline constexpr BYTE LOOK_TEXT_STYLE_MASK = 0x0F;
inline constexpr BYTE LOOK_KEEP_TEXT_BACKGROUND = 0x10;
inline constexpr BYTE LOOK_KEEP_TEXT_COLOR = 0x20;
inline constexpr BYTE LOOK_NO_FONT = 0x40;
inline constexpr BYTE LOOK_OPAQUE_TEXT = 0x80;
// Line flags: bits 0-2 the pen style; hide the symbol, keep the line colour, keep the pen.
inline constexpr BYTE LOOK_PEN_STYLE_MASK = 0x07;
inline constexpr BYTE LOOK_HIDE = 0x10;
inline constexpr BYTE LOOK_KEEP_LINE_COLOR = 0x20;
inline constexpr BYTE LOOK_KEEP_PEN = 0x40;
// Parts: pen and pattern, colours, font, size; the size rule.
inline constexpr BYTE LOOK_PART_PEN = 0x80;
inline constexpr BYTE LOOK_PART_COLORS = 0x40;
inline constexpr BYTE LOOK_PART_FONT = 0x20;
inline constexpr BYTE LOOK_PART_SIZE = 0x10;
inline constexpr BYTE LOOK_SIZE_VARIABLE = 0x08;
inline constexpr BYTE LOOK_SIZE_BOTH = 0x04;
inline constexpr BYTE LOOK_SIZE_HEIGHT = 0x02;
inline constexpr BYTE LOOK_SIZE_WIDTH = 0x01;
// Fill flags: keep the fill pattern, keep the fill colour, keep the background colour.
inline constexpr BYTE LOOK_KEEP_PATTERN = 0x40;
inline constexpr BYTE LOOK_KEEP_FILL_COLOR = 0x20;
inline constexpr BYTE LOOK_KEEP_BACKGROUND = 0x10;

struct ConditionLook {
    BYTE textFlags = 0;
    BYTE lineFlags = 0;
    BYTE parts = 0;
    BYTE fillFlags = 0;
    BYTE fillPattern = 0;
    std::int16_t penWidth = 0;  // device units
    COLORREF lineColor = 0;
    COLORREF fillColor = 0;
    COLORREF backgroundColor = 0;
    COLORREF textColor = 0;
    COLORREF textBackground = 0;
    double factor = 0;  // the fixed factor, or the Variable divisor
    RECT savedArea{};   // working fields of the size rule
    std::int16_t savedStretchX = 0;
    std::int16_t savedStretchY = 0;
    BYTE fontIndex = 0;
    std::int16_t fontWidth = 0;
    std::int16_t fontHeight = 0;
};

// Field by field, little-endian. `bytes` of LookFromBytes holds at least 47 bytes (the older
// form ends before the font); missing font fields stay 0.
ConditionLook LookFromBytes(std::span<const BYTE> bytes);
void LookToBytes(const ConditionLook& look, std::span<BYTE, LOOK_SIZE> out);
// A look block (52 bytes or more) read, or written into a new block; false / 0 on failure.
bool ReadLookBlock(HGLOBAL block, ConditionLook& look);
HGLOBAL NewLookBlock(const ConditionLook& look);
bool WriteLookBlock(HGLOBAL block, const ConditionLook& look);

// What a painter draws an object with, which a look may change.
struct LookDrawStyle {
    BYTE penStyle = 0;
    int penWidth = 0;
    COLORREF penColor = 0;
    BYTE fillStyle = 0;
    COLORREF fillColor = 0;
    COLORREF backgroundColor = 0;
    COLORREF textColor = 0;
    COLORREF textBackground = 0x00FFFFFF;
    BYTE textStyle = 0;
};

// 0 when the look hides its symbol.
bool IsLookVisible(const ConditionLook& look);
// The applied look of a record or formula symbol that the painters use: none when the Draw
// Based On preference is off or the symbol has none. `hidden` tells a look that hides it.
bool GetPaintedLook(const DrawingObject& symbol, BYTE preferences, ConditionLook& look,
                    bool& hidden);
// The style's fields changed where the look enables them; the pen width converted from device
// units to the DC's logical units along x (no DC: unchanged).
void ApplyLookToDrawStyle(LookDrawStyle& style, const ConditionLook& look, bool withText,
                          HDC dc = HDC{});
// The text flags always, with `withColors` the two text colours where enabled; true when a colour
// was taken.
bool GetLookTextColors(LookDrawStyle& style, const ConditionLook& look, bool withColors);
// The font a look gives the symbol's texts: with its font part on and both a font width and
// height, the face of its font index in `table` with the look's style bits, the symbol's angle
// and the look's height and width (the style takes the look's text flags); false when the look
// changes no font.
bool GetLookLogFont(LookDrawStyle& style, const ConditionLook& look, const DrawingObject& symbol,
                    const FontTable* table, LOGFONT& out);
