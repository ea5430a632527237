// The value lines of record symbols: their texts and the value area they take beside the
// symbol, which bounds, hit testing and repainting use. (Painting the lines is the renderer's.)
#pragma once

#include <kstore/drawing.h>
#include <windows.h>

#include <string>

// The text a record symbol shows at a display position: a pseudo-column's text, or the field
// the slot names, at most its width and never past the buffer, without leading and trailing
// blanks. Its length; 0 for an unused slot or when the buffer cannot be read.
int FormatValueField(const DrawingObject& symbol, HGLOBAL display, HGLOBAL fields, int position,
                     std::string& text);
// Where one value line stands beside the symbol in the DC (whose mapping gives the logical
// units) with the font; empty when no font can be made.
RECT MeasureValueLine(HDC dc, const DrawingObject& symbol, const std::string& text,
                      const LOGFONT& font, int position);
// Lays out the symbol's value lines from its table's display record and stores the value area
// (the symbol's rectangle joined with every line, relative to the symbol's top-left). A nonzero
// width or height replaces every line's font by (font index, style, width, height). A symbol
// whose record is missing or hidden keeps the area it had. Returns 0.
int LayoutRecordValues(DrawingObject& symbol, BYTE fontIndex = 0, BYTE style = 0, int width = 0,
                       int height = 0);
// Lays the symbol's values out again; the area it covered before and after, for repainting.
RECT RelayoutRecordValues(DrawingObject& symbol);
