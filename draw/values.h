// The values shown beside data symbols: the field values of a record symbol (kind 24), one at
// each display position of its table's display record, and the name, formula text and value
// of a formula symbol (kind 26), each at the position its display slot gives.
//
// Laying the lines out gives the symbol its value area (the union of its rectangle and its
// lines, relative to its rectangle's top-left), which bounds, hit testing and repainting use.
// Painting draws each line in its own font and colours, or in those the caller gives (a Based
// On look). A line too small on the screen is a filled bar in its text colour. Positions: 0 Top,
// 1 Bottom, 2 Left, 3 Right, 4 Center; a symbol turned by 180 or 270 degrees exchanges Top and
// Bottom and Left and Right, one turned by 90 or 270 exchanges the axes.
#pragma once

#include "draw/render.h"

#include <kstore/kstore.h>
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

inline constexpr int VALUE_POSITIONS = 5;
inline constexpr int FORMULA_LINES = 3;

// How one value line is painted.
struct ValueLineStyle {
    COLORREF textColor = 0;
    COLORREF background = 0x00FFFFFF;
    BYTE style = 0;  // text style bits, 0x80 opaque
    int width = 0;   // character width and height, logical units
    int height = 0;
    int position = 0;
};

// What a formula symbol shows: its name, formula text and last value with the precision, and
// the display slot of each line (slot 0 the name, 1 the text, 2 the value; a negative position
// hides the line).
struct FormulaLineSlot {
    std::int16_t position = -1;
    COLORREF textColor = 0;
    COLORREF background = 0x00FFFFFF;
    BYTE font = 0;
    std::int16_t height = 86;
    std::int16_t width = 38;
    BYTE style = 0;
};
struct FormulaDisplay {
    std::string name;
    std::string text;
    double value = 0;
    int precision = 2;
    FormulaLineSlot slots[FORMULA_LINES];
};

// A font every line takes instead of its own, when width or height is nonzero.
struct ValueFontOverride {
    BYTE fontIndex = 0;
    BYTE style = 0;
    int width = 0;
    int height = 0;
};

// How DrawRecordValues and DrawFormulaText take colours and font: each line's own (0), the
// given colours (1), the given font (2), both (3).
enum ValueDrawMode : int { VALUES_OWN = 0, VALUES_COLORS = 1, VALUES_FONT = 2, VALUES_BOTH = 3 };

// The text of the record's field at a display position: the record's name, or the symbol's
// height or width, for a pseudo attribute; else at most the slot's width of characters of the
// field buffer (never past its end), blanks trimmed at both ends.
std::string FormatValueField(const DrawingObject& symbol, HGLOBAL displayRecord,
                             HGLOBAL fieldBuffer, int position);

// The value line of a formula: exponent form with width 9 when its magnitude is 1.0e10 or more,
// else fixed; the precision bounded to 0..15; leading blanks removed.
std::string FormatFormulaValue(double value, int precision);

// The rectangle of a value text of `extent` (logical units) at its position beside the
// symbol's rectangle. ValueBarRect keeps every coordinate at 0 or more.
RECT PlaceValueRect(const DrawingObject& symbol, SIZE extent, int position);
RECT ValueBarRect(const DrawingObject& symbol, SIZE extent, int position);
// PlaceValueRect by the text's extent in the DC's font.
RECT ValueTextRect(HDC dc, const DrawingObject& symbol, std::string_view text, int position);

// The extent of a text in a font made from the logical font, measured in the DC.
SIZE MeasureTextWithLogFont(HDC dc, std::string_view text, const LOGFONT& font);
// The rectangle of one line at its position; empty when no font can be made.
RECT MeasureValueLine(HDC dc, const DrawingObject& symbol, std::string_view text,
                      const LOGFONT& font, int position, const DrawSettings& settings);

// Draws the text at `at` in the colours: OPAQUE on the background with style bit 0x80, else
// TRANSPARENT; the DC's colours and mode are put back.
void DrawTextColored(HDC dc, std::string_view text, BYTE style, COLORREF textColor,
                     COLORREF background, POINT at);
// Paints one value line beside the symbol; the DC's state (font, character extra, colours) is
// as it was afterwards.
void PaintValueLine(HDC dc, const LOGFONT& font, std::string_view text, const DrawingObject& symbol,
                    const ValueLineStyle& style, const DrawSettings& settings);

// One value line of a record symbol as the canvas shows it: its text, its rectangle (logical
// units) and how it is drawn.
struct ValueLine {
    std::string text;
    RECT rect{};
    BYTE font = 0;
    BYTE style = 0;  // text style bits, 0x80 opaque
    COLORREF textColor = 0;
    COLORREF background = 0;
    int width = 0;
    int height = 0;
    int position = 0;
};
// The lines of a record symbol laid out in `dc` (the canvas under its base view); none for a
// symbol without a usable record.
std::vector<ValueLine> RecordValueLines(const DrawingObject& symbol, HDC dc,
                                        const DrawSettings& settings);

// Lays out the record symbol's lines in `dc` (the canvas under its base view) and stores its
// value area. Nothing for a symbol without a usable record (its value area stays).
void LayoutRecordValues(DrawingObject& symbol, HDC dc, const DrawSettings& settings,
                        const ValueFontOverride& override = {});
// The same in the canvas's base view with the canvas's settings, for the data tools that make and
// change records away from any painting. RelayoutRecordValues gives the area the symbol and its
// lines covered before and after, for repainting.
void LayoutRecordValues(DrawingObject& symbol, const ValueFontOverride& override = {});
RECT RelayoutRecordValues(DrawingObject& symbol);
// Paints the record symbol's lines; 0 when it has no usable record.
BOOL DrawRecordValues(HDC dc, const DrawingObject& symbol, int mode, BYTE style, COLORREF textColor,
                      COLORREF background, const LOGFONT* font, const DrawSettings& settings);

// The same for the three lines of a formula symbol; 0 when the object is not kind 26.
void LayoutFormulaText(DrawingObject& symbol, const FormulaDisplay& formula, HDC dc,
                       const DrawSettings& settings, const ValueFontOverride& override = {});
BOOL DrawFormulaText(HDC dc, const DrawingObject& symbol, const FormulaDisplay& formula, int mode,
                     BYTE style, COLORREF textColor, COLORREF background, const LOGFONT* font,
                     const DrawSettings& settings);
// The shown lines of a formula symbol laid out in `dc`; none when the object is not kind 26.
std::vector<ValueLine> FormulaValueLines(const DrawingObject& symbol, const FormulaDisplay& formula,
                                         HDC dc, const DrawSettings& settings);
