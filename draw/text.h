// Text objects (kind 5 "Text", kind 4 "Text Blocks"): the font a text is drawn with at the
// current scale, measuring a text object and fitting its rectangle, and giving it a new text
// or a new style. The canvas's in-place editor (app/textedit.h) uses these.
//
// Texts hold lines separated by carriage returns. When the view is zoomed, a printer is
// chosen, or the text is stretched or rotated, a face that does not scale is replaced by a
// scalable face fitted to the text's rectangle.
#pragma once

#include "draw/fonts.h"
#include "draw/render.h"

#include <kstore/drawing.h>
#include <windows.h>

#include <string_view>

// True when the view is zoomed or the object has stretch deltas.
bool IsTextScaled(const DrawingObject* object, const DrawSettings& settings);

// Makes the font a text is drawn with in `dc` and selects it; 0 when none can be made.
// `width` and `height` are the text's box in logical units (its unturned frame); with
// `valueLine` the text is a value line of a symbol, scaled only for a zoomed view or a printer.
// The font may set the DC's character extra to spread the text over the box.
HFONT SelectScaledFont(HDC dc, const DrawingObject* object, LOGFONT font, std::string_view text,
                       int width, int height, bool valueLine, const DrawSettings& settings);

// Fits a font of the logical font's face (or "Modern" when that face does not fit) to the box;
// the font made is selected and returned, `font` left holding its logical font. A box or a
// measured text of zero size never divides: its factor is 1.
HFONT FitVectorFont(HDC dc, std::string_view text, LOGFONT& font, int width, int height);
// Up to 10 passes of resizing the font to the box; the last font made is selected.
HFONT FitFontToBox(HDC dc, std::string_view text, LOGFONT& font, int height, int width);
// Spreads the characters of the longest line over the width with the DC's character extra.
void SpreadCharacters(HDC dc, std::string_view text, int width);
// A scalable face of the table turned by the font's escapement and sized to the box (given in
// the text's own frame); 0 when the table has no scalable face.
HFONT FitRotatedFont(HDC dc, const LOGFONT& font, int width, int height, std::string_view text,
                     const FontTable& table);

// The object's text, as long as its length says and its block holds; the block stays locked
// while the view lives.
class LockedText {
  public:
    explicit LockedText(const DrawingObject& object);
    ~LockedText();
    LockedText(const LockedText&) = delete;
    LockedText& operator=(const LockedText&) = delete;
    std::string_view get() const { return text_; }

  private:
    HGLOBAL block_{};
    std::string_view text_;
};

// The extent of a text drawn with DrawText from (0, 0, 10, 10) in the DC's font.
SIZE MeasureDrawnText(HDC dc, std::string_view text);

// Re-measures the text object in `dc` (the canvas under its current view) and resizes its
// rectangle by its angle; stretch deltas follow the new size.
void FitTextObjectRect(DrawingObject& object, HDC dc, const DrawSettings& settings);

// Gives the object a new text (a block of its own, length + 1 bytes) and refits it. The kind
// becomes 5 for the Text tool, 4 otherwise. 0 when memory fails (the object keeps its text).
BOOL SetTextObjectText(DrawingObject& object, std::string_view text, bool textTool, HDC dc,
                       const DrawSettings& settings);

// The font index, point size, character size (when the style's height is set) and style bits
// of the style: 0 nothing changed, 1 the font or size changed (the rectangle must be refitted),
// 2 only the opacity changed.
int SetTextObjectFont(DrawingObject& object, const TextStyle& style, const FontTable& table);

// SetTextObjectFont, refitting the rectangle when the font changed (the rotation centre then
// goes to its middle); the object's rectangle is united into `rect`. True when refitted.
bool TextObjectExtent(DrawingObject& object, RECT& rect, const TextStyle& style, HDC dc,
                      const DrawSettings& settings);

// The text style applied to an object and, for groups, paths and symbols, to the texts among
// their members (a symbol sharing its table's graphic gets its own copy of the members first).
// `rect` receives the union of what changed; true when a text was refitted.
bool ApplyTextStyle(DrawingObject& object, RECT& rect, const TextStyle& style, HDC dc,
                    const DrawSettings& settings);
