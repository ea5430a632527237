// Painting drawing objects into a device context: the canvas, a printer, a bitmap or a
// metafile.
//
// Callers that paint one object use DrawObjectAt; painters of a whole list keep one
// DrawContext for the run, call DrawObject per object and end with ResetDrawTools, so that no
// pen or brush the run made stays selected or leaks. Drawing never changes an object: fields
// that a group, a rotation or a stretch shifts for the time of drawing are put back.
//
// Not painted yet: the value lines of record and formula
// symbols, the area outline of formula symbols, and Based On looks; they come with their own
// routines.
#pragma once

#include <kstore/drawing.h>
#include <windows.h>

#include <string_view>

// Bits of the program's preference flags that steer painting.
inline constexpr BYTE PREF_DRAW_PATTERNS = 0x04;  // fills and patterns are painted
inline constexpr BYTE PREF_DRAW_BASED_ON = 0x08;  // applied condition looks are used
inline constexpr BYTE PREF_TEXT_HIDE = 0x10;      // text objects are not painted

// What the program's settings give a painting run: its preference flags and the font table
// that text objects index.
struct DrawSettings {
    BYTE preferences = PREF_DRAW_PATTERNS;
    const FontTable* fonts = nullptr;
};

// One painting run. Output goes to the alternate DC when one is set (a metafile being
// recorded), else to the DC; measuring always uses the DC.
struct DrawContext {
    HDC alternateDC;
    HDC dc;
    HBRUSH brush;
    bool brushBorrowed = false;
    HPEN pen;
    bool penBorrowed = false;
    bool ropChanged = false;
    // Bit 0 and bit 1: the mirrored axes of the record symbol whose members are being drawn.
    BYTE flipFlags = 0;
    DrawSettings settings;
};

HDC OutputDC(const DrawContext& context);

// Paints one object with a context of its own. Returns 1.
BOOL DrawObjectAt(DrawingObject& object, HDC dc, const DrawSettings& settings);

// Clears the context, stores the DC and selects the white brush and black pen as borrowed.
void InitDrawContext(DrawContext& context, HDC dc, const DrawSettings& settings);
// Selects the white brush and black pen again and deletes what the context made.
void ResetDrawTools(DrawContext& context);

// Selects `pen` as borrowed, or with 0 a new pen CreatePen(style AND 0xFF, width, colour); a
// pen that cannot be made selects the null pen. The previous pen is deleted unless borrowed.
HPEN SelectContextPen(DrawContext& context, HPEN pen, int style, int width, COLORREF color);
// Selects `brush` as borrowed, or with 0 the fill style's brush; a style without one selects
// the null brush (and the context keeps 0). The previous brush is released unless borrowed.
HBRUSH SelectContextBrush(DrawContext& context, HBRUSH brush, BYTE fillStyle, COLORREF fill,
                          COLORREF background);
void SetContextRop2(DrawContext& context, int mode);

// Paints one object of any kind. Returns 1.
BOOL DrawObject(DrawContext& context, DrawingObject& object);

// Pen, brush, colours, background mode and mix mode for a shape with the given fill.
void PrepareObjectPenBrush(DrawContext& context, const DrawingObject& object, BYTE fillStyle,
                           COLORREF fillColor);

// Winding polygon fill when the object's flag 0x08 is set, else alternate.
void SetObjectFillMode(HDC dc, const DrawingObject& object);

// A Bezier object (27 open, 28 closed) or a spline object (19 open, 16 closed) drawn with the
// DC's current pen and brush: Polygon for the closed kind, Polyline for the open one.
void DrawCurvePolygon(HDC dc, const DrawingObject& object);
void DrawSplinePolygon(HDC dc, const DrawingObject& object);

// Members of a group, connected path or symbol, each placed by the group's transform.
void DrawGroupChildren(DrawContext& context, DrawingObject& group);

// True when the logical width along x and height along y are both above 4 device pixels.
bool TextFitsScale(HDC dc, int width, int height);

// A filled bar in `color` over the rectangle: how text too small to read is shown.
void DrawTextBar(HDC dc, COLORREF color, const RECT& rect);

// The lines of a text from `topLeft`, each `step` further along the direction the angle
// gives; a line ends at the first line feed, or when there is none at the first carriage
// return.
void DrawTextLines(HDC dc, std::string_view text, POINT topLeft, int angle, int step);
int CountTextLines(std::string_view text);

// The logical font a text object is drawn with: its font-table entry, its style bits, its own
// character size when set, scaled by its stretch. Escapement 0.
void MakeTextObjectLogFont(LOGFONT& out, const FontTable* table, const DrawingObject& object);
