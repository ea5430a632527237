/*
 * Paints drawing objects through GDI: DrawObject picks the routine for an object's kind, and
 * groups and symbols come back to it for each member. A DrawContext carries the state between
 * objects: the selected pen and brush, the mix mode, the condition look in force and the flip
 * flags. InitDrawContext must run first and ResetDrawTools last, as DrawObjectAt does, because the
 * pens and brushes kept in DrawTools may be deleted only once stock ones are selected. Output goes
 * to the alternate DC when there is one, while text is still measured on the main DC.
 */
#include "draw/render.h"

#include "data/formularecord.h"
#include "draw/curves.h"
#include "draw/dib.h"
#include "draw/fill.h"
#include "draw/fonts.h"
#include "draw/geometry.h"
#include "draw/paths.h"
#include "draw/text.h"
#include "draw/transform.h"
#include "draw/values.h"

#include <bit>
#include <utility>
#include <vector>

namespace {

// With R2_MASKPEN white changes nothing, because each pixel becomes source AND destination:
// 0xFFFFFF & 0x0000FF is 0x0000FF again. Objects that are not opaque use it as background colour
// for that reason.
constexpr COLORREF kWhite = 0x00FFFFFF;

// Keeps the low 16 bits with their sign, so a sum outside the range wraps: 40000 becomes -25536.
std::int16_t s16(int v) {
    return static_cast<std::int16_t>(v);
}

HBRUSH StockBrush(int index) {
    return HBRUSH(GetStockObject(index));
}

HPEN StockPen(int index) {
    return HPEN(GetStockObject(index));
}

// The mix mode is touched only if SetContextRop2 changed it, which saves a GDI call for each
// ordinary object.
void ResetRopIfChanged(DrawContext& context) {
    if (context.ropChanged) {
        SetROP2(OutputDC(context), R2_COPYPEN);
        context.ropChanged = false;
    }
}

// Pen and brush must already be prepared. The fill mode is set just for closed shapes, since
// Polyline fills nothing.
void DrawPoints(HDC dc, const DrawingObject& object, const std::vector<POINT>& points,
                bool closed) {
    if (points.empty()) {
        return;
    }
    const int count = static_cast<int>(points.size());
    if (closed) {
        SetObjectFillMode(dc, object);
        Polygon(dc, points.data(), count);
    } else {
        Polyline(dc, points.data(), count);
    }
}

void DrawArcObject(DrawContext& context, const DrawingObject& object) {
    const ArcArea& arc = object.area.arc;
    const POINT origin = DrawingOrigin(object);
    // The ellipse is stored relative to the drawing origin, so the origin is added before the box
    // is turned. Stretching comes after the turn and works on the two corners of the turned box.
    RECT box{s16(arc.ellipse.left + origin.x), s16(arc.ellipse.top + origin.y),
             s16(arc.ellipse.right + origin.x), s16(arc.ellipse.bottom + origin.y)};
    if (object.angle != 0) {
        TurnRect(box, box, origin.x + object.centerX, origin.y + object.centerY, object.angle);
    }
    POINT corners[2] = {{box.left, box.top}, {box.right, box.bottom}};
    StretchPoints(object, corners);
    box = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    POINT ends[2] = {arc.start, arc.end};
    TransformPoints(object, ends);
    POINT first = ends[0], second = ends[1];
    // Mirroring on one axis reverses the direction in which the arc runs, so its ends change
    // places; mirroring on both is a half turn and keeps it. Flags 1 or 2 have one bit set and
    // swap, 3 has two and does not.
    if (std::popcount(unsigned(context.flipFlags & 3)) == 1) {
        std::swap(first, second);
    }
    const HDC dc = OutputDC(context);
    switch (object.kind) {
        case KIND_ARC:
            Arc(dc, box.left, box.top, box.right, box.bottom, first.x, first.y, second.x, second.y);
            break;
        case KIND_PIE:
            Pie(dc, box.left, box.top, box.right, box.bottom, first.x, first.y, second.x, second.y);
            break;
        case KIND_CHORD:
            // Drawn as an open arc and a line between its ends, so the brush paints nothing here,
            // unlike in the pie case.
            Arc(dc, box.left, box.top, box.right, box.bottom, first.x, first.y, second.x, second.y);
            MoveTo(dc, first.x, first.y);
            LineTo(dc, second.x, second.y);
            break;
        case KIND_ARC_REVERSED:
            // The ends are passed the other way round, which draws the rest of the ellipse's
            // outline: the part KIND_ARC leaves out.
            Arc(dc, box.left, box.top, box.right, box.bottom, second.x, second.y, first.x, first.y);
            break;
        default:
            break;
    }
}

void DrawLineObject(DrawContext& context, DrawingObject& object) {
    // A line has no fill of its own, so style 0 is passed and no fill brush is made unless the
    // look in force brings one.
    PrepareObjectPenBrush(context, object, 0, 0);
    POINT ends[2] = {object.area.line.first, object.area.line.second};
    TransformPoints(object, ends);
    const HDC dc = OutputDC(context);
    MoveTo(dc, ends[0].x, ends[0].y);
    LineTo(dc, ends[1].x, ends[1].y);
}

// The mapping of a DC, kept while a flipped symbol mirrors it.
struct Mapping {
    int mode;
    DWORD windowOrg, windowExt, viewportOrg, viewportExt;
};

Mapping SaveMapping(HDC dc) {
    return {GetMapMode(dc), GetWindowOrg(dc), GetWindowExt(dc), GetViewportOrg(dc),
            GetViewportExt(dc)};
}

void RestoreMapping(HDC dc, const Mapping& m) {
    // The mode comes first because extents can be set only in the two scalable modes; the fixed
    // modes bring their own. In MM_ISOTROPIC the window extent must also precede the viewport
    // extent, which GDI adjusts to match it.
    SetMapMode(dc, m.mode);
    if (m.mode == MM_ISOTROPIC || m.mode == MM_ANISOTROPIC) {
        SetWindowExt(dc, std::int16_t(LOWORD(m.windowExt)), std::int16_t(HIWORD(m.windowExt)));
        SetViewportExt(dc, std::int16_t(LOWORD(m.viewportExt)),
                       std::int16_t(HIWORD(m.viewportExt)));
    }
    // The getters pack two signed 16-bit values into a DWORD. The cast brings the sign back: an
    // origin of -100 is read as 65436 and becomes -100 again.
    SetWindowOrg(dc, std::int16_t(LOWORD(m.windowOrg)), std::int16_t(HIWORD(m.windowOrg)));
    SetViewportOrg(dc, std::int16_t(LOWORD(m.viewportOrg)), std::int16_t(HIWORD(m.viewportOrg)));
}

// The colours and font a painted look gives a symbol's value lines; their own without a look.
struct LookText {
    LookDrawStyle style;
    LOGFONT font{};
    bool fontTaken = false;
    int mode = VALUES_OWN;
};

// Font and colours are taken independently, and the mode tells the value drawing which of them to
// use. Without a look the mode stays VALUES_OWN and the other fields are not meant to be used.
LookText TextOfLook(const DrawContext& context, const DrawingObject& symbol,
                    const ConditionLook* look) {
    LookText text;
    if (look) {
        text.fontTaken =
            GetLookLogFont(text.style, *look, symbol, context.settings.fonts, text.font);
        const bool colors = GetLookTextColors(text.style, *look, true);
        text.mode = (colors ? VALUES_COLORS : VALUES_OWN) | (text.fontTaken ? VALUES_FONT : 0);
    }
    return text;
}

// The symbol's members drawn with the look it shows, or their own.
void DrawMembersWithLook(DrawContext& context, DrawingObject& symbol, const ConditionLook* look) {
    // A symbol without a look of its own leaves the outer one in force for its members. The outer
    // look is put back afterwards, both for the objects that follow and because `look` points to a
    // local of the caller.
    const ConditionLook* outer = context.look;
    if (look) {
        context.look = look;
    }
    DrawGroupChildren(context, symbol);
    context.look = outer;
}

void DrawRecordSymbol(DrawContext& context, DrawingObject& symbol) {
    ConditionLook look;
    bool hidden = false;
    const bool looked = GetPaintedLook(symbol, context.settings.preferences, look, hidden);
    // Leaves before the mapping is changed, so there is nothing to restore.
    if (hidden) {
        return;
    }
    const HDC dc = OutputDC(context);
    const Mapping saved = SaveMapping(dc);
    // The members are drawn through a mirrored mapping, which is undone before the value lines are
    // drawn so that the text is not mirrored with them.
    const bool flipped = ApplyFlipToDC(dc, symbol.rect, context.flipFlags) != 0;
    DrawMembersWithLook(context, symbol, looked ? &look : nullptr);
    if (flipped && GetDeviceCaps(dc, TECHNOLOGY) == DT_METAFILE) {
        // A metafile keeps the mapping its player gives it: only the window was mirrored.
        SetWindowOrg(dc, std::int16_t(LOWORD(saved.windowOrg)),
                     std::int16_t(HIWORD(saved.windowOrg)));
        SetWindowExt(dc, std::int16_t(LOWORD(saved.windowExt)),
                     std::int16_t(HIWORD(saved.windowExt)));
    } else if (flipped) {
        RestoreMapping(dc, saved);
    }
    if (symbol.area.record.record && !(context.settings.preferences & PREF_TEXT_HIDE)) {
        // The last member may have left R2_MASKPEN set; the values start from the normal copy
        // mode.
        ResetRopIfChanged(context);
        const LookText text = TextOfLook(context, symbol, looked ? &look : nullptr);
        DrawRecordValues(dc, symbol, text.mode, text.style.textStyle, text.style.textColor,
                         text.style.textBackground, text.fontTaken ? &text.font : nullptr,
                         context.settings);
    }
}

// As a record symbol: the look it shows changes its members and its three lines, or hides it.
void DrawFormulaSymbol(DrawContext& context, DrawingObject& symbol) {
    ConditionLook look;
    bool hidden = false;
    const bool looked = GetPaintedLook(symbol, context.settings.preferences, look, hidden);
    if (hidden) {
        return;
    }
    DrawMembersWithLook(context, symbol, looked ? &look : nullptr);
    if (!symbol.area.formula.formula) {
        return;
    }
    const HDC dc = OutputDC(context);
    if (!(context.settings.preferences & PREF_TEXT_HIDE)) {
        ResetRopIfChanged(context);
        const LookText text = TextOfLook(context, symbol, looked ? &look : nullptr);
        DrawFormulaText(dc, symbol, FormulaDisplayOf(symbol), text.mode, text.style.textStyle,
                        text.style.textColor, text.style.textBackground,
                        text.fontTaken ? &text.font : nullptr, context.settings);
    }
    // The area outline does not depend on PREF_TEXT_HIDE, but it is left out while an alternate DC
    // takes the output.
    if (symbol.area.formula.showArea && !context.alternateDC) {
        DrawFormulaAreaOutline(symbol, dc);
    }
}

void DrawBitmapObject(DrawContext& context, const DrawingObject& object) {
    if (context.alternateDC) {
        return;  // metafile pictures leave bitmaps out
    }
    const RECT& r = object.rect;
    // SRCAND lets whatever lies beneath show through the white parts of a bitmap that is not
    // opaque; SRCCOPY replaces it.
    DrawDib(context.dc, r.left, r.top, r.right - r.left, r.bottom - r.top, object.area.bitmap.dib,
            (object.flags & OBJECT_OPAQUE) ? SRCCOPY : SRCAND);
}

// A rectangle with a solid fill (or none) and a 1-pixel solid outline in `outline`.
void FramedRectangle(HDC dc, const RECT& r, HBRUSH fill, COLORREF outline) {
    HPEN pen = CreatePen(PS_SOLID, 1, outline);
    HGDIOBJ oldPen = SelectObject(dc, pen ? HGDIOBJ(pen) : GetStockObject(NULL_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, fill);
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    if (pen) {
        DeleteObject(pen);
    }
}

void DrawTextObject(DrawContext& context, const DrawingObject& object) {
    const TextArea& area = object.area.text;
    if (area.length == 0 || !area.text) {
        return;
    }
    ResetRopIfChanged(context);
    const HDC dc = OutputDC(context);
    const RECT& rect = object.rect;
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (object.angle == 90 || object.angle == 270) {
        std::swap(width, height);
    }
    RECT display;
    TextBoxForAngle(display, rect, object.angle);
    // Text too small to read becomes a bar. This is decided before any DC is saved, so the return
    // needs no restore.
    if (!TextFitsScale(context.dc, width, height)) {
        DrawTextBar(dc, object.penColor, rect);
        return;
    }
    const LockedText locked(object);
    const std::string_view text = locked.get();
    if (text.empty()) {
        return;
    }
    // The font is measured on the DC and selected into the output too.
    SaveDC(dc);
    if (dc != context.dc) {
        SaveDC(context.dc);
    }
    LOGFONT logFont;
    MakeTextObjectLogFont(logFont, context.settings.fonts, object);
    SetLogFontAngle(logFont, object.angle);
    // On success the font is left selected in the measuring DC and belongs to this function. When
    // the output is another DC, the font and its character spacing are carried over by hand, and
    // the measuring DC is then restored.
    HFONT font = SelectScaledFont(context.dc, &object, logFont, text, width, height, false,
                                  context.settings);
    if (font && dc != context.dc) {
        SelectObject(dc, font);
        SetTextCharacterExtra(dc, GetTextCharacterExtra(context.dc));
        RestoreDC(context.dc, -1);
    }
    if (font) {
        SetTextObjectColors(dc, object.penColor, object.backgroundColor,
                            (object.flags & OBJECT_OPAQUE) != 0);
        const bool opaque = (object.flags & OBJECT_OPAQUE) != 0;
        if (object.kind == KIND_TEXT_BLOCK && opaque) {
            HBRUSH fill = CreateSolidBrush(object.backgroundColor);
            // An opaque block is filled before its text. The outline is drawn again after the text
            // with a null brush, since the background of opaque text may cover part of the border.
            FramedRectangle(dc, rect, fill, object.penColor);
            DeleteObject(fill);
        }
        TEXTMETRIC metrics;
        GetTextMetrics(dc, &metrics);
        DrawTextLines(dc, text, {display.left, display.top}, object.angle, metrics.tmHeight);
        if (object.kind == KIND_TEXT_BLOCK) {
            FramedRectangle(dc, rect, StockBrush(NULL_BRUSH), object.penColor);
        }
        // Restoring deselects the font, which has to happen before it is deleted. It also brings
        // back the pen, brush and colours, so the pen and brush recorded in the context still
        // match the DC.
        RestoreDC(dc, -1);
        DeleteObject(font);
    } else {
        // Without a font both saves still have to be undone: the measuring DC at once, the output
        // DC after the bar is drawn.
        if (dc != context.dc) {
            RestoreDC(context.dc, -1);
        }
        DrawTextBar(dc, object.penColor, display);
        RestoreDC(dc, -1);
    }
}

}  // namespace

// The mode belongs to the DC and outlasts the object, so it is set again for each closed shape.
// WINDING also fills the overlaps of a self-crossing outline that ALTERNATE may leave open.
void SetObjectFillMode(HDC dc, const DrawingObject& object) {
    SetPolyFillMode(dc, (object.flags & OBJECT_WINDING_FILL) ? WINDING : ALTERNATE);
}

// Expects the pen and brush to be prepared, as DrawObject does before the call.
void DrawCurvePolygon(HDC dc, const DrawingObject& object) {
    DrawPoints(dc, object, BuildBezierPoints(object), object.kind == KIND_CLOSED_BEZIER);
}

void DrawSplinePolygon(HDC dc, const DrawingObject& object) {
    DrawPoints(dc, object, BuildSplinePoints(object), object.kind == KIND_CLOSED_CURVE);
}

// The alternate DC takes the output whenever it is set. Code that selects tools or draws should
// ask here, while font measuring stays on context.dc.
HDC OutputDC(const DrawContext& context) {
    return context.alternateDC ? context.alternateDC : context.dc;
}

BOOL DrawObjectAt(DrawingObject& object, HDC dc, const DrawSettings& settings) {
    DrawContext context;
    InitDrawContext(context, dc, settings);
    DrawObject(context, object);
    ResetDrawTools(context);
    return TRUE;
}

void InitDrawContext(DrawContext& context, HDC dc, const DrawSettings& settings) {
    // The assignment releases the tools the context kept before, so a context that has been drawn
    // with should go through ResetDrawTools first.
    context = DrawContext{};
    context.dc = dc;
    context.settings = settings;
    SelectContextBrush(context, StockBrush(WHITE_BRUSH), 0, 0, 0);
    SelectContextPen(context, StockPen(BLACK_PEN), 0, 0, 0);
}

// The order matters: selecting the stock brush and pen frees the kept ones from the DC, and only
// then can Release delete them. GDI does not delete a pen or brush that is still selected.
void ResetDrawTools(DrawContext& context) {
    SelectContextBrush(context, StockBrush(WHITE_BRUSH), 0, 0, 0);
    SelectContextPen(context, StockPen(BLACK_PEN), 0, 0, 0);
    ResetRopIfChanged(context);
    context.tools.Release();
}

// The source is left with empty tables, so its destructor deletes nothing and each handle has one
// owner.
DrawTools::DrawTools(DrawTools&& other) noexcept
    : patterns_(std::exchange(other.patterns_, {})),
      pens_(std::exchange(other.pens_, {})),
      nextPen_(other.nextPen_),
      brushes_(std::exchange(other.brushes_, {})),
      nextBrush_(other.nextBrush_) {}

DrawTools& DrawTools::operator=(DrawTools&& other) noexcept {
    // Assigning to itself would otherwise release the very handles that are to be kept.
    if (this != &other) {
        Release();
        patterns_ = std::exchange(other.patterns_, {});
        pens_ = std::exchange(other.pens_, {});
        nextPen_ = other.nextPen_;
        brushes_ = std::exchange(other.brushes_, {});
        nextBrush_ = other.nextBrush_;
    }
    return *this;
}

DrawTools::~DrawTools() {
    Release();
}

namespace {

// The slot to fill next in a table used round: the next one whose handle is not `inUse`.
template <typename Kept, typename Handle>
Kept& NextSlot(std::array<Kept, DrawTools::kKeptCount>& table, std::size_t& next,
               Handle Kept::*handle, Handle inUse) {
    // Just one handle can be in use, so stepping over one slot is enough, provided the table has
    // at least two. With `next` at 0 and slot 0 in use, slot 1 is given out and `next` moves on
    // from there.
    if (table[next].*handle && table[next].*handle == inUse) {
        next = (next + 1) % table.size();
    }
    Kept& slot = table[next];
    next = (next + 1) % table.size();
    return slot;
}

}  // namespace

// The pen returned stays the property of the tools and must not be deleted by the caller. `inUse`
// is the pen now selected, whose slot is not reused.
HPEN DrawTools::Pen(int style, int width, COLORREF color, HPEN inUse) {
    const std::uint64_t key = PenKey(style, width);
    for (const KeptPen& kept : pens_) {
        // The handle is tested as well, because an empty slot also holds a key and a colour and
        // must not match by them.
        if (kept.key == key && kept.color == color && kept.pen) {
            return kept.pen;
        }
    }
    HPEN pen = CreatePen(style, width, color);
    if (!pen) {
        return {};
    }
    // A slot is emptied only after the new pen exists, so a failed creation costs no kept pen.
    KeptPen& slot = NextSlot(pens_, nextPen_, &KeptPen::pen, inUse);
    if (slot.pen) {
        DeleteObject(slot.pen);
    }
    slot = {key, color, pen};
    return pen;
}

HBRUSH DrawTools::Brush(HDC dc, BYTE fillStyle, COLORREF fill, COLORREF background, HBRUSH inUse) {
    if (fillStyle >= FILL_PATTERN_FIRST && fillStyle < FILL_NONE_SECOND_FIRST) {
        // Patterns are kept by style alone: a second call with other colours gets the same brush.
        // PrepareObjectPenBrush sets the DC's text and background colours after selecting it. A
        // creation that failed leaves the slot null and is tried again next time.
        HBRUSH& pattern = patterns_[fillStyle - FILL_PATTERN_FIRST];
        if (!pattern) {
            pattern = CreateFillBrush(dc, fillStyle, fill, background);
        }
        return pattern;
    }
    // Every solid style paints the same brush.
    const BYTE style = fillStyle < FILL_PATTERN_FIRST ? FILL_SOLID_FIRST : fillStyle;
    // The background colour is not compared, so solid and hatch brushes that differ only in it
    // share one handle.
    for (const KeptBrush& kept : brushes_) {
        if (kept.brush && kept.style == style && kept.color == fill) {
            return kept.brush;
        }
    }
    HBRUSH brush = CreateFillBrush(dc, fillStyle, fill, background);
    if (!brush) {
        return {};
    }
    KeptBrush& slot = NextSlot(brushes_, nextBrush_, &KeptBrush::brush, inUse);
    if (slot.brush) {
        DeleteObject(slot.brush);  // a solid or hatch brush, with no bitmap of its own
    }
    slot = {style, fill, brush};
    return brush;
}

// None of the handles may still be selected in a DC. Patterns go through DeleteFillBrush, pens and
// the other brushes through DeleteObject. Slots are cleared, so a second call finds nothing to
// delete.
void DrawTools::Release() {
    for (HBRUSH& pattern : patterns_) {
        DeleteFillBrush(std::exchange(pattern, {}));
    }
    for (KeptPen& kept : pens_) {
        if (kept.pen) {
            DeleteObject(kept.pen);
        }
        kept = {};
    }
    for (KeptBrush& kept : brushes_) {
        if (kept.brush) {
            DeleteObject(kept.brush);
        }
        kept = {};
    }
    nextPen_ = nextBrush_ = 0;
}

// A pen passed in is borrowed and is never deleted here; a null pen asks for one of the given
// style, width and colour.
HPEN SelectContextPen(DrawContext& context, HPEN pen, int style, int width, COLORREF color) {
    // A pen of our own is borrowed from the tools, or owned while a metafile is recorded.
    bool borrowed = true;
    if (!pen) {
        style &= 0xFF;
        if (context.alternateDC) {
            pen = CreatePen(style, width, color);
            // If creation fails the stock null pen steps in, which must not be deleted and so
            // counts as borrowed.
            borrowed = !pen;
        } else {
            pen = context.tools.Pen(style, width, color, context.pen);
        }
        if (!pen) {
            pen = StockPen(NULL_PEN);
        }
    }
    const HDC dc = OutputDC(context);
    // A change of output DC forces a new selection even for the same pen, because the other DC
    // does not have it yet.
    if (pen != context.pen || dc != context.penDC) {
        SelectObject(dc, pen);
        context.penDC = dc;
    }
    // An owned pen is deleted only after its successor has been selected. The handle comparison
    // keeps a pen that is passed in again.
    if (context.pen && !context.penBorrowed && context.pen != pen) {
        DeleteObject(context.pen);
    }
    context.pen = pen;
    context.penBorrowed = borrowed;
    return pen;
}

HBRUSH SelectContextBrush(DrawContext& context, HBRUSH brush, BYTE fillStyle, COLORREF fill,
                          COLORREF background) {
    const HDC dc = OutputDC(context);
    bool borrowed = true;
    if (!brush) {
        if (context.alternateDC) {
            // Owned brushes are given back with DeleteFillBrush, the counterpart of
            // CreateFillBrush. A null result needs no special mark, because the deletion below
            // tests the handle first.
            brush = CreateFillBrush(dc, fillStyle, fill, background);
            borrowed = false;
        } else {
            brush = context.tools.Brush(dc, fillStyle, fill, background, context.brush);
        }
    }
    if (brush != context.brush || dc != context.brushDC) {
        // When no brush could be made, the stock null brush is selected but null is recorded, so
        // the shape is drawn unfilled.
        SelectObject(dc, brush ? brush : StockBrush(NULL_BRUSH));
        context.brushDC = dc;
    }
    if (context.brush && !context.brushBorrowed && context.brush != brush) {
        DeleteFillBrush(context.brush);
    }
    context.brush = brush;
    context.brushBorrowed = borrowed;
    return brush;
}

// Mix modes should be changed through here: the flag is what makes ResetRopIfChanged put
// R2_COPYPEN back for the next object.
void SetContextRop2(DrawContext& context, int mode) {
    SetROP2(OutputDC(context), mode);
    context.ropChanged = true;
}

void PrepareObjectPenBrush(DrawContext& context, const DrawingObject& object, BYTE fillStyle,
                           COLORREF fillColor) {
    // The previous object may have left R2_MASKPEN set, so copy mode comes first and is replaced
    // below only where this object needs it.
    ResetRopIfChanged(context);
    const HDC dc = OutputDC(context);
    const bool opaque = (object.flags & OBJECT_OPAQUE) != 0;
    LookDrawStyle style{BYTE(object.flags & OBJECT_PEN_STYLE_MASK),
                        object.penWidth,
                        object.penColor,
                        fillStyle,
                        fillColor,
                        object.backgroundColor};
    // The look may replace pen, fill and background, so it is applied before anything is selected.
    // The fill is copied back into the parameters because the code below tests those.
    if (context.look) {
        ApplyLookToDrawStyle(style, *context.look, false, dc);
        fillStyle = style.fillStyle;
        fillColor = style.fillColor;
        SetBkColor(dc, style.backgroundColor);
    }
    SelectContextPen(context, HPEN(), style.penStyle, style.penWidth, style.penColor);
    if (context.settings.preferences & PREF_DRAW_PATTERNS) {
        if (fillStyle != 0) {
            SelectContextBrush(context, HBRUSH(), fillStyle, fillColor, style.backgroundColor);
            SetTextColor(dc, fillColor);
            SetBkColor(dc, style.backgroundColor);
        } else {
            SelectContextBrush(context, StockBrush(opaque ? WHITE_BRUSH : NULL_BRUSH), 0, 0, 0);
        }
        if (opaque) {
            SetBkMode(dc, OPAQUE);
        } else {
            SetBkMode(dc, TRANSPARENT);
            if (fillStyle != 0) {
                // A fill that is not opaque is combined with what lies beneath: white parts of the
                // pattern leave it as it is, coloured parts darken it. The white set here replaces
                // the background colour set above.
                SetContextRop2(context, R2_MASKPEN);
                SetBkColor(dc, kWhite);
            }
        }
    } else {
        // With patterns switched off the brush is white. An opaque object therefore covers what is
        // under it, while for others R2_MASKPEN turns the white fill into no fill at all.
        SelectContextBrush(context, StockBrush(WHITE_BRUSH), 0, 0, 0);
        if (opaque) {
            SetBkMode(dc, OPAQUE);
        } else {
            SetContextRop2(context, R2_MASKPEN);
            SetBkColor(dc, kWhite);
        }
    }
}

BOOL DrawObject(DrawContext& context, DrawingObject& object) {
    const HDC dc = OutputDC(context);
    SetBkColor(dc, object.backgroundColor);
    // Just a reference for now; it is read only in the cases that pass a fill style and colour.
    const FilledArea& filled = object.area.filled;
    const RECT& r = object.rect;
    switch (object.kind) {
        case KIND_ARC:
        case KIND_PIE:
        case KIND_CHORD:
        case KIND_ARC_REVERSED:
            PrepareObjectPenBrush(context, object, filled.fillStyle, filled.fillColor);
            DrawArcObject(context, object);
            break;
        case KIND_POLYGON:
        case KIND_POLYLINE:
            PrepareObjectPenBrush(context, object, filled.fillStyle, filled.fillColor);
            DrawPoints(dc, object, BuildPolylinePoints(object), object.kind == KIND_POLYGON);
            break;
        case KIND_GROUP:
        case KIND_LINK_SYMBOL:
            // Groups select no pen or brush for themselves; each member prepares its own when it
            // comes through DrawObject.
            DrawGroupChildren(context, object);
            break;
        case KIND_FORMULA_SYMBOL:
            DrawFormulaSymbol(context, object);
            break;
        case KIND_ELLIPSE:
        case KIND_RECTANGLE:
        case KIND_ROUND_RECTANGLE:
            PrepareObjectPenBrush(context, object, filled.fillStyle, filled.fillColor);
            if (object.kind == KIND_ELLIPSE) {
                Ellipse(dc, r.left, r.top, r.right, r.bottom);
            } else if (object.kind == KIND_RECTANGLE) {
                Rectangle(dc, r.left, r.top, r.right, r.bottom);
            } else {
                RoundRect(dc, r.left, r.top, r.right, r.bottom, object.area.box.cornerWidth,
                          object.area.box.cornerHeight);
            }
            break;
        case KIND_TEXT_BLOCK:
        case KIND_TEXT:
            if (!(context.settings.preferences & PREF_TEXT_HIDE)) {
                DrawTextObject(context, object);
            }
            break;
        case KIND_LINE:
            DrawLineObject(context, object);
            break;
        case KIND_CLOSED_PARABOLA:
        case KIND_PARABOLA:
            PrepareObjectPenBrush(context, object, filled.fillStyle, filled.fillColor);
            DrawPoints(dc, object, BuildParabolaPoints(object),
                       object.kind == KIND_CLOSED_PARABOLA);
            break;
        case KIND_CLOSED_CURVE:
        case KIND_CURVE:
            PrepareObjectPenBrush(context, object, filled.fillStyle, filled.fillColor);
            DrawSplinePolygon(dc, object);
            break;
        case KIND_CLOSED_PATH:
        case KIND_OPEN_PATH:
            DrawConnectedPath(context, object);
            break;
        case KIND_BITMAP:
            DrawBitmapObject(context, object);
            break;
        case KIND_RECORD_SYMBOL:
            // Set for the whole symbol, since both the mirrored mapping and the arcs among its
            // members read it. It is cleared afterwards so that later arcs do not swap their ends.
            context.flipFlags = object.area.record.flip;
            DrawRecordSymbol(context, object);
            context.flipFlags = 0;
            break;
        case KIND_BEZIER:
        case KIND_CLOSED_BEZIER:
            PrepareObjectPenBrush(context, object, filled.fillStyle, filled.fillColor);
            DrawCurvePolygon(dc, object);
            break;
        default:
            break;
    }
    return TRUE;
}

void DrawGroupChildren(DrawContext& context, DrawingObject& group) {
    // Members go back through DrawObject with the same context, so groups may be nested and the
    // look and flip flags reach them.
    ForEachPlacedMember(group, [&context](DrawingObject& member) { DrawObject(context, member); });
}

void SetTextObjectColors(HDC dc, COLORREF text, COLORREF background, bool opaque) {
    SetBkMode(dc, opaque ? OPAQUE : TRANSPARENT);
    if (opaque) {
        SetBkColor(dc, background);
    }
    SetTextColor(dc, text);
}

// Both sides must measure more than 4 device units at the current scale: 5 by 5 is drawn as text,
// 5 by 4 as a bar.
bool TextFitsScale(HDC dc, int width, int height) {
    return LogicalToDeviceLength(dc, width, 0) > 4 && LogicalToDeviceLength(dc, height, 1) > 4;
}

void DrawTextBar(HDC dc, COLORREF color, const RECT& rect) {
    // The outline takes the text colour too, so the bar does not depend on what pen and mix
    // mode the previous object left selected.
    HBRUSH brush = CreateSolidBrush(color);
    FramedRectangle(dc, rect, brush, color);
    DeleteObject(brush);
}

void DrawTextLines(HDC dc, std::string_view text, POINT topLeft, int angle, int step) {
    int x = topLeft.x, y = topLeft.y;
    while (!text.empty()) {
        // A line ends at the next '\n'; '\r' counts as a break only when no '\n' is left in the
        // text. CountTextLines breaks the text by the same rule, so the two must be changed
        // together.
        std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            end = text.find('\r');
        }
        if (end == std::string_view::npos) {
            TextOut(dc, x, y, text.data(), static_cast<int>(text.size()));
            return;
        }
        // An empty line draws nothing but still moves the position on.
        if (end > 0) {
            TextOut(dc, x, y, text.data(), static_cast<int>(end));
        }
        // The next line lies across the direction of the text. With a step of 20, "ab\ncd" puts
        // "cd" 20 further down y at angle 0 and 20 back along x at 90.
        switch (angle) {
            case 0:
                y += step;
                break;
            case 90:
                x -= step;
                break;
            case 180:
                y -= step;
                break;
            case 270:
                x += step;
                break;
            default:
                break;
        }
        text.remove_prefix(end + 1);
    }
}

// Counts breaks plus one, so empty text gives 1 and a trailing break counts as a further line:
// "a\nb\n" gives 3.
int CountTextLines(std::string_view text) {
    int lines = 1;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            end = text.find('\r');
        }
        if (end == std::string_view::npos) {
            break;
        }
        ++lines;
        text.remove_prefix(end + 1);
    }
    return lines;
}

void MakeTextObjectLogFont(LOGFONT& out, const FontTable* table, const DrawingObject& object) {
    const TextArea& t = object.area.text;
    if (table) {
        GetFontLogFont(*table, t.fontIndex, out);
    } else {
        out = LOGFONT{};
    }
    FontStyleToLogFont(object.flags & 0x0F, out);
    // A character size of the object's own overrides the font table's; zero means it has none.
    const int h = t.charHeight ? t.charHeight : out.lfHeight;
    const int w = t.charWidth ? t.charWidth : out.lfWidth;
    const int width = object.rect.right - object.rect.left;
    const int height = object.rect.bottom - object.rect.top;
    // The current size divided by the size before stretching. A height of 150 with stretchY -50
    // gives 150 / 100 = 1.5, so characters 20 high become 30. A zero divisor counts as
    // unstretched.
    const double sx =
        width + object.stretchX == 0 ? 1.0 : double(width) / (width + object.stretchX);
    const double sy =
        height + object.stretchY == 0 ? 1.0 : double(height) / (height + object.stretchY);
    // In text turned by a quarter the character height lies along x, so the two factors change
    // places.
    if (object.angle == 90 || object.angle == 270) {
        out.lfHeight = s16(int(h * sx));
        out.lfWidth = s16(int(w * sy));
    } else {
        out.lfWidth = s16(int(w * sx));
        out.lfHeight = s16(int(h * sy));
    }
    // The angle is left at zero here; DrawTextObject sets it afterwards with SetLogFontAngle.
    out.lfEscapement = 0;
    out.lfOrientation = 0;
}
