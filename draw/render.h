// Painting drawing objects into a device context: the canvas, a printer, a bitmap or a
// metafile.
//
// Callers that paint one object use DrawObjectAt; painters of a whole list keep one
// DrawContext for the run, call DrawObject per object and end with ResetDrawTools, so that no
// pen or brush the run made stays selected or leaks. While a run lasts, the pen and brush
// selected in its DC are the context's: a caller that selects others between objects puts
// them back. Drawing never changes an object: fields
// that a group, a rotation or a stretch shifts for the time of drawing are put back.
//
// Record symbols show their value lines (draw/values.h). With the Draw Based On preference, a
// record symbol's applied look changes the pens, fills and value colours of its drawing, and a
// look that hides the symbol leaves it unpainted.
#pragma once

#include "draw/fill.h"
#include "draw/looks.h"
#include "draw/preferences.h"

#include <kstore/drawing.h>
#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>


// What the program's settings give a painting run: its preference flags and the font table
// that text objects index.
struct DrawSettings {
    BYTE preferences = PREF_DRAW_PATTERNS;
    const FontTable* fonts = nullptr;
    // Text is fitted to its rectangle when a printer is chosen or the view is zoomed.
    bool printerChosen = false;
    bool viewZoomed = false;
};

// The pens and brushes one painting run made, kept for the objects that follow and deleted
// by Release or with the run. A pattern brush takes its colours from the DC it paints in, so
// one brush per pattern serves every colour; pens and the other brushes are kept by what they
// were made from, the least recently made giving way when a table is full.
class DrawTools {
  public:
    DrawTools() = default;
    DrawTools(const DrawTools&) = delete;
    DrawTools& operator=(const DrawTools&) = delete;
    DrawTools(DrawTools&& other) noexcept;
    DrawTools& operator=(DrawTools&& other) noexcept;
    ~DrawTools();

    // CreatePen(style, width, colour), made once; 0 when it cannot be made. A pen that gives
    // way is never `inUse`.
    HPEN Pen(int style, int width, COLORREF color, HPEN inUse);
    // CreateFillBrush for the style, made once; 0 for a style without a brush. A brush that
    // gives way is never `inUse`.
    HBRUSH Brush(HDC dc, BYTE fillStyle, COLORREF fill, COLORREF background, HBRUSH inUse);
    // Deletes everything made; none of it may still be selected.
    void Release();

    static constexpr std::size_t kKeptCount = 16;

  private:
    // A pen's style and width as one number, so that a look-up compares two numbers a pen.
    static std::uint64_t PenKey(int style, int width) {
        return std::uint64_t(std::uint32_t(style)) << 32 | std::uint32_t(width);
    }
    struct KeptPen {
        std::uint64_t key = 0;  // PenKey(style, width)
        COLORREF color = 0;
        HPEN pen{};
    };
    struct KeptBrush {
        BYTE style = 0;
        COLORREF color = 0;
        HBRUSH brush{};
    };
    std::array<HBRUSH, FILL_PATTERN_COUNT> patterns_{};
    std::array<KeptPen, kKeptCount> pens_{};
    std::size_t nextPen_ = 0;
    std::array<KeptBrush, kKeptCount> brushes_{};
    std::size_t nextBrush_ = 0;
};

// One painting run. Output goes to the alternate DC when one is set (a metafile being
// recorded), else to the DC; measuring always uses the DC.
struct DrawContext {
    HDC alternateDC;
    HDC dc;
    HBRUSH brush;
    bool brushBorrowed = false;
    HDC brushDC{};  // where `brush` was last selected
    HPEN pen;
    bool penBorrowed = false;
    HDC penDC{};  // where `pen` was last selected
    bool ropChanged = false;
    // Bit 0 and bit 1: the mirrored axes of the record symbol whose members are being drawn.
    BYTE flipFlags = 0;
    // The Based On look of the symbol whose members are being drawn, or null.
    const ConditionLook* look = nullptr;
    DrawSettings settings;
    // What the run made for the DC; a metafile being recorded gets pens and brushes of its
    // own for each object instead, so that the picture holds no more objects at once.
    DrawTools tools;
};

HDC OutputDC(const DrawContext& context);

// Paints one object with a context of its own. Returns 1.
BOOL DrawObjectAt(DrawingObject& object, HDC dc, const DrawSettings& settings);

// Clears the context, stores the DC and selects the white brush and black pen as borrowed.
void InitDrawContext(DrawContext& context, HDC dc, const DrawSettings& settings);
// Selects the white brush and black pen again and deletes what the context made.
void ResetDrawTools(DrawContext& context);

// Selects `pen` as borrowed, or with 0 the pen CreatePen(style AND 0xFF, width, colour) gives,
// taken from the context's tools (or, while a metafile is recorded, made anew and deleted
// when the next pen is selected); a pen that cannot be made selects the null pen.
HPEN SelectContextPen(DrawContext& context, HPEN pen, int style, int width, COLORREF color);
// Selects `brush` as borrowed, or with 0 the fill style's brush, kept as a pen is; a style
// without one selects the null brush (and the context keeps 0).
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

// The text colour, and the background colour and OPAQUE mode for an opaque text (else
// TRANSPARENT).
void SetTextObjectColors(HDC dc, COLORREF text, COLORREF background, bool opaque);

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
