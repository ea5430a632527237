/*
 * Carries a palette value to the objects it is meant for, or to the settings for new ones.
 * ApplyAttributeToSelection passes each selected object to ApplyAttribute, which sends fonts to
 * ApplyTextStyle, goes through ApplyAttributeToMembers and back into itself for objects with
 * members, and changes other objects by the setters or directly. Two results travel back up: the
 * area to repaint, shifted by the group's origin at each level, and whether a size changed. Shared
 * state is OpaqueChoice, read at each fill, and the defaults in Wnd and DefaultTextStyle.
 */
#include "draw/attributes.h"

#include <kstore/kstore.h>

#include "app/adapter.h"
#include "app/canvas.h"
#include "app/objects.h"
#include "app/objectwalk.h"
#include "app/shell.h"
#include "app/textedit.h"
#include "draw/duplicate.h"
#include "draw/geometry.h"
#include "draw/groups.h"
#include "draw/text.h"

WORD OpaqueChoice = 1;

namespace {

std::int16_t s16(int v) {
    return static_cast<std::int16_t>(v);
}

bool IsText(BYTE kind) {
    return kind == KIND_TEXT || kind == KIND_TEXT_BLOCK;
}

// The pen is taken to straddle the outline, so half its width is added on each side, rounded down:
// a width of 5 adds 2.
RECT InflatedRect(const DrawingObject& o) {
    RECT r = o.rect;
    const int half = o.penWidth / 2;
    InflateRect(&r, half, half);
    return r;
}

void ApplyToDefaults(WORD code, const AttributeValue& value) {
    switch (code) {
        case ATTR_PEN_AND_FILL:
            // Without a pen record the earlier style and width choice stays, yet newPen is still
            // set from the whole of penChoice, colour included.
            if (value.pen) {
                Wnd->penChoice.style = value.pen->style;
                Wnd->penChoice.width = value.pen->width;
            }
            Wnd->newPen = Wnd->penChoice;
            Wnd->newFillStyle = value.fillStyle;
            break;
        case ATTR_LINE_COLOR:
            Wnd->penChoice.color = value.color;
            Wnd->newPen.color = value.color;
            break;
        case ATTR_BACKGROUND_COLOR:
            Wnd->newBackground = value.color;
            break;
        case ATTR_FILL_COLOR:
            Wnd->newFillColor = value.color;
            break;
        case ATTR_TEXT_COLOR:
            DefaultTextStyle.textColor = value.color;
            break;
        case ATTR_TEXT_BACKGROUND:
            DefaultTextStyle.background = value.color;
            break;
        default:
            // The default text style's font is the font dialog's to keep.
            break;
    }
}

bool ApplyAttributeToMembers(DrawingObject& group, RECT& changed, WORD code,
                             const AttributeValue& value) {
    if (group.kind == KIND_RECORD_SYMBOL) {
        if (code == ATTR_FONT && !ListHoldsText(group.area.record.members)) {
            return false;
        }
        // Must come before Members() is read, because it may replace the member list; otherwise
        // the members of the shared template graphic would be changed.
        MakeSymbolGraphicPrivate(group);
    }
    ObjectList* members = group.Members();
    if (!members) {
        return false;
    }
    bool sized = false;
    RECT united{};
    ForEachInList(*members, [&](DrawingObject& member) {
        // Taken before the change, and kept unless the member reports a new size. Members the
        // attribute does not touch count too, so the area covers the whole group.
        RECT r = InflatedRect(member);
        RECT reported;
        if (ApplyAttribute(&member, reported, code, value)) {
            sized = true;
            r = reported;
        }
        UnionRectSkipEmpty(united, united, r);
    });
    // Members lie in the group's own coordinates. The stretch is taken off right and bottom, then
    // the origin is added: members spanning 0 to 100 with stretchX 20 and originX 50 give 50 to
    // 130.
    united.right = s16(united.right - group.stretchX);
    united.bottom = s16(united.bottom - group.stretchY);
    OffsetRect(&united, group.originX, group.originY);
    UnionRectSkipEmpty(changed, changed, united);
    return sized;
}

}  // namespace

int SetPenAttributes(DrawingObject& o, int style, int width, COLORREF color) {
    if (IsText(o.kind)) {
        return 0;
    }
    bool styleChanged = false, widthChanged = false, colorChanged = false;
    // The keep value must be tested first, since -1 masked to three bits would be taken for style
    // 7. Comparing masked bits means that a style differing only in higher bits is no change.
    if (style != KEEP_STYLE &&
        (o.flags & OBJECT_PEN_STYLE_MASK) != (style & OBJECT_PEN_STYLE_MASK)) {
        o.flags = BYTE((o.flags & ~OBJECT_PEN_STYLE_MASK) | (style & OBJECT_PEN_STYLE_MASK));
        styleChanged = true;
    }
    if (width != KEEP_WIDTH && width != o.penWidth) {
        o.penWidth = s16(width);
        widthChanged = true;
    }
    if (color != KEEP_COLOR && color != o.penColor) {
        o.penColor = color;
        colorChanged = true;
    }
    // A colour change hides a width change: width and colour together return 1. A caller that
    // needs to see the width must pass KEEP_COLOR, as ApplyAttribute does for code 1024.
    return colorChanged ? 1 : widthChanged ? 2 : styleChanged ? 1 : 0;
}

bool IsFillableKind(BYTE kind) {
    switch (kind) {
        case KIND_ARC:
        case KIND_POLYGON:
        case KIND_ELLIPSE:
        case KIND_POLYLINE:
        case KIND_PIE:
        case KIND_RECTANGLE:
        case KIND_ROUND_RECTANGLE:
        case KIND_BEZIER:
        case KIND_CLOSED_BEZIER:
            return true;
        default:
            // Relies on the numeric order of the kind constants: a kind numbered between these two
            // becomes fillable without being named here.
            return kind >= KIND_CHORD && kind <= KIND_OPEN_PATH;
    }
}

int SetFillAttributes(DrawingObject& o, int fillStyle, COLORREF color) {
    if (IsText(o.kind)) {
        return 0;
    }
    // Runs even when only a colour is being set, and before the kind check, so an object that
    // takes no fill still follows the current choice.
    o.flags = BYTE(OpaqueChoice ? (o.flags | OBJECT_OPAQUE) : (o.flags & ~OBJECT_OPAQUE));
    if (!IsFillableKind(o.kind)) {
        return 0;
    }
    if (fillStyle != KEEP_STYLE) {
        o.area.filled.fillStyle = BYTE(fillStyle);
    }
    if (color != KEEP_COLOR) {
        o.area.filled.fillColor = color;
    }
    // Unlike the pen setter, this does not compare old and new values; setting the same fill again
    // also returns 1 and causes a repaint.
    return 1;
}

int SetBackgroundAttributes(DrawingObject& o, int opaque, COLORREF color) {
    o.flags = BYTE(opaque ? (o.flags | OBJECT_OPAQUE) : (o.flags & ~OBJECT_OPAQUE));
    o.backgroundColor = color;
    return 1;
}

bool HoldsAttributeMembers(BYTE kind) {
    switch (kind) {
        case KIND_GROUP:
        case KIND_CLOSED_PATH:
        case KIND_OPEN_PATH:
        case KIND_RECORD_SYMBOL:
        case KIND_LINK_SYMBOL:  // made as a group: its members carry its look
        case KIND_FORMULA_SYMBOL:
            return true;
        default:
            return false;
    }
}

bool EntersAttributeMembers(const DrawingObject& o) {
    return HoldsAttributeMembers(o.kind) &&
           !(o.kind == KIND_RECORD_SYMBOL && SharesTableGraphic(o));
}

// Descends by HoldsAttributeMembers rather than EntersAttributeMembers, so text inside a graphic
// still shared with the table counts as well.
bool HoldsText(const DrawingObject& o) {
    return AnyInTree(
        o, [](const DrawingObject& x) { return HoldsAttributeMembers(x.kind); },
        [](const DrawingObject& x) { return IsText(x.kind); });
}

bool ListHoldsText(const ObjectList& list) {
    return AnyInList(list, HoldsText);
}

void MakeSymbolGraphicPrivate(DrawingObject& symbol) {
    // A symbol without a record has no graphic of its own to be given.
    if (symbol.kind != KIND_RECORD_SYMBOL || !symbol.area.record.members.first ||
        !symbol.area.record.record || !SharesTableGraphic(symbol)) {
        return;
    }
    ObjectList copy;
    DuplicateObjectList(copy, symbol.area.record.members);
    // The copies must name this symbol as their parent before they become its members. The old
    // list is replaced and not freed, because the table still uses it.
    SetObjectListParent(copy, &symbol);
    symbol.area.record.members = copy;
}

bool ApplyAttribute(DrawingObject* object, RECT& changed, WORD code, const AttributeValue& value) {
    // Cleared before any return, so callers may pass an uninitialised rectangle and read an empty
    // one when nothing was touched.
    changed = RECT{};
    if (!object) {
        ApplyToDefaults(code, value);
        return false;
    }
    DrawingObject& o = *object;
    // Tested before the member branch, so a group reaches ApplyTextStyle whole instead of member
    // by member. A missing text style changes nothing and returns false.
    if (code == ATTR_FONT) {
        // Texts are measured again in their new font, on the canvas.
        const CanvasDC view(ViewIndex);
        return value.textStyle &&
               ApplyTextStyle(o, changed, *value.textStyle, view, CanvasDrawSettings());
    }
    if (HoldsAttributeMembers(o.kind)) {
        return ApplyAttributeToMembers(o, changed, code, value);
    }
    bool touched = false;
    bool sized = false;
    switch (code) {
        case ATTR_PEN_AND_FILL: {
            const int pen =
                value.pen ? SetPenAttributes(o, value.pen->style, value.pen->width, KEEP_COLOR) : 0;
            const int fill = SetFillAttributes(o, value.fillStyle, KEEP_COLOR);
            touched = pen != 0 || fill != 0;
            // Dependable because KEEP_COLOR was passed: a new width returns 2 even when the style
            // changes with it, while a new style alone returns 1 and only asks for a repaint.
            sized = pen == 2;
            break;
        }
        case ATTR_LINE_COLOR:
            touched = SetPenAttributes(o, KEEP_STYLE, KEEP_WIDTH, value.color) != 0;
            break;
        case ATTR_BACKGROUND_COLOR:
            o.backgroundColor = value.color;
            touched = true;
            break;
        case ATTR_FILL_COLOR:
            touched = SetFillAttributes(o, KEEP_STYLE, value.color) != 0;
            break;
        case ATTR_TEXT_COLOR:
            // A text keeps its letter colour in penColor. SetPenAttributes refuses texts, so the
            // field is written directly.
            if (IsText(o.kind)) {
                o.penColor = value.color;
                touched = true;
            }
            break;
        case ATTR_TEXT_BACKGROUND:
            if (IsText(o.kind)) {
                o.backgroundColor = value.color;
                touched = true;
            }
            break;
        default:
            break;
    }
    if (touched) {
        GetObjectRect(o, changed);
    }
    return sized;
}

bool ApplyAttributeToSelection(RECT& changed, WORD code, const AttributeValue& value) {
    const SelectionList* selection = GetSelection();
    if (!selection || selection->GetLength() == 0) {
        RECT ignored;
        ApplyAttribute(nullptr, ignored, code, value);
        return false;
    }
    bool sized = false;
    RECT united{};
    for (KcgListCursor_KcgObjectP c(*selection); c.IsValid(); c = c.GetNext()) {
        DrawingObject* object = selection->ElementAt(c);
        // An empty entry must be skipped here, because ApplyAttribute takes null to mean the
        // defaults and would change the look of new objects.
        if (!object) {
            continue;
        }
        RECT r;
        // The call stands left of || so that it runs for every object; the other way round, the
        // first size change would stop the rest from getting the attribute.
        sized = ApplyAttribute(object, r, code, value) || sized;
        UnionRectSkipEmpty(united, united, r);
    }
    if (sized) {
        changed = united;
    }
    return sized;
}
