/*
 * One turn, worked out from the selection's rectangle, is applied to every selected object, so
 * they keep their places relative to each other. For each object a pending stretch is first
 * written into its points and members, then its rectangle is turned, its angle added and its
 * origin put back on the same side. BakeStretch and BakeMembers call each other down through
 * nested groups. Text is the exception: it keeps its stretch deltas, which change places at 90 and
 * 270.
 */
#include "draw/rotate.h"

#include <kstore/kstore.h>

#include <cmath>
#include <vector>

#include "app/adapter.h"
#include "app/document.h"
#include "app/objects.h"
#include "app/objectwalk.h"
#include "app/settings.h"
#include "app/shell.h"
#include "app/undo.h"
#include "app/view.h"
#include "draw/attributes.h"
#include "draw/curves.h"
#include "draw/fonts.h"
#include "draw/geometry.h"
#include "draw/groups.h"
#include "draw/selection.h"
#include "draw/transform.h"
#include "draw/values.h"

namespace {

std::int16_t s16(int v) {
    return static_cast<std::int16_t>(v);
}

// The second remainder brings negative angles into 0 to 359: -90 gives 270, and 450 gives 90.
int NormalAngle(int angle) {
    return ((angle % 360) + 360) % 360;
}

bool IsQuarter(int angle) {
    return angle == 90 || angle == 180 || angle == 270;
}

bool IsText(BYTE kind) {
    return kind == KIND_TEXT || kind == KIND_TEXT_BLOCK;
}

int AddAngle(int a, int b) {
    return NormalAngle(a + b);
}

// The scale of a stretch: displayed / natural extent, 1 when the natural extent is 0.
struct Scale {
    float fx = 1, fy = 1;
};

// The natural extent is the shown one plus its delta. A width of 150 with stretchX -50 has the
// natural width 100, so fx is 1.5.
Scale ScaleOf(const DrawingObject& o) {
    const int w = o.rect.right - o.rect.left, h = o.rect.bottom - o.rect.top;
    Scale s;
    if (w + o.stretchX != 0) {
        s.fx = float(w) / float(w + o.stretchX);
    }
    if (h + o.stretchY != 0) {
        s.fy = float(h) / float(h + o.stretchY);
    }
    return s;
}

// Relative points scaled about the origin, as StretchPoints scales them about the origin's
// edge.
void ScaleRelative(POINT& p, const Scale& s) {
    // Cutting towards zero treats both sides of the origin alike, so points at equal distances
    // left and right of it stay at equal distances.
    p.x = s16(int(std::trunc(float(p.x) * s.fx)));
    p.y = s16(int(std::trunc(float(p.y) * s.fy)));
}

void BakeMembers(DrawingObject& group, int angle) {
    ObjectList* members = group.Members();
    if (!members) {
        return;
    }
    ForEachInList(*members, [&](DrawingObject& member) {
        // Members are stored relative to the group's origin. They are moved into the group's own
        // coordinates for the stretch and moved back afterwards. The group's rectangle and deltas
        // must still be in place here, which is why BakeStretch clears them only at its end.
        OffsetObject(member, group.originX, group.originY);
        ApplyParentStretch(member, group);
        // A text keeps its stretch as deltas; the turn exchanges them (SwapTextStretchInTree).
        if (!IsText(member.kind)) {
            BakeStretch(member, angle);
        }
        OffsetObject(member, -group.originX, -group.originY);
    });
}

void BakeText(DrawingObject& o, const Scale& s) {
    TextArea& t = o.area.text;
    int h = t.charHeight, w = t.charWidth;
    // A zero size means the text uses that of its font-table entry. The missing dimension is
    // fetched so there is something to scale, and the result becomes the text's own size.
    if (h == 0 || w == 0) {
        LOGFONT font{};
        GetFontLogFont(Fonts, t.fontIndex, font);
        h = h ? h : font.lfHeight;
        w = w ? w : font.lfWidth;
    }
    t.charWidth = s16(int(std::trunc(float(w) * s.fx)));
    t.charHeight = s16(int(std::trunc(float(h) * s.fy)));
}

}  // namespace

QuarterTurn QuarterTurnOfBox(const RECT& box, int angle) {
    QuarterTurn t;
    t.angle = NormalAngle(angle);
    t.pivot = {box.left, box.top};
    if (!IsQuarter(t.angle)) {
        return t;
    }
    const int w = box.right - box.left, h = box.bottom - box.top;
    RECT turned;
    TurnRect(turned, box, box.left, box.top, t.angle);
    // Where the turned box's top-left belongs: the box turned about its centre, a half unit cut
    // towards zero, which cancels between a turn and the turn back.
    POINT target{box.left, box.top};
    // A half turn leaves the box where it is. For the others, a box from (0,0) to (100,40) has its
    // target at (30,-30); turned it is 40 by 100 and ends at (70,70), so the centre stays at
    // (50,20).
    if (t.angle != 180) {
        target = {s16(box.left + (w - h) / 2), s16(box.top + (h - w) / 2)};
    }
    t.shift = {s16(target.x - turned.left), s16(target.y - turned.top)};
    return t;
}

void ApplyQuarterTurn(RECT& rect, const QuarterTurn& t) {
    if (!IsQuarter(t.angle)) {
        return;
    }
    // The pivot is in coordinates from before the turn, so the shift has to come second.
    TurnRect(rect, rect, t.pivot.x, t.pivot.y, t.angle);
    OffsetRect(&rect, t.shift.x, t.shift.y);
}

void SwapTextStretch(DrawingObject& text, int angle) {
    // A quarter turn makes the width the height, so each delta has to follow its side. At 180 both
    // sides keep their axes.
    if (IsText(text.kind) && (angle == 90 || angle == 270)) {
        std::swap(text.stretchX, text.stretchY);
    }
}

void SwapTextStretchInTree(DrawingObject& o, int angle) {
    // A link symbol's members are left as they are, and the table's template graphic is not a
    // record symbol's to change.
    auto enter = [](const DrawingObject& x) {
        return x.kind != KIND_LINK_SYMBOL && EntersAttributeMembers(x);
    };
    ForEachInTree(o, enter, [angle](DrawingObject& x) { SwapTextStretch(x, angle); });
}

void ResetCenterOffsets(DrawingObject& o) {
    // With a rectangle from 10 to 70 and stretchX 20 the natural width is 80, so centerX is 40, or
    // -40 when the origin is on the right.
    const int w = o.rect.right + o.stretchX - o.rect.left;
    const int h = o.rect.bottom + o.stretchY - o.rect.top;
    o.centerX = s16(o.originX != o.rect.left ? -(w / 2) : w / 2);
    o.centerY = s16(o.originY != o.rect.top ? -(h / 2) : h / 2);
}

void BakeStretch(DrawingObject& o, int angle) {
    if ((o.stretchX == 0 && o.stretchY == 0) || o.kind == KIND_BITMAP) {
        return;
    }
    // The shown position and size are put back at the end; in between, the rectangle and origin
    // may describe the unrotated object.
    const std::int16_t savedX = o.originX, savedY = o.originY;
    const RECT savedRect = o.rect;
    // Which edges hold the origin must be read now, before the unrotated frame replaces both the
    // origin and the rectangle.
    const bool onRight = o.originX != o.rect.left;
    const bool onBottom = o.originY != o.rect.top;
    if (o.angle == 90 || o.angle == 270) {
        // Work in the unrotated frame.
        RECT natural{o.rect.left, o.rect.top, s16(o.rect.right + o.stretchX),
                     s16(o.rect.bottom + o.stretchY)};
        // The points are stored unturned while the rectangle and deltas are as shown. A 40 by 100
        // rectangle with deltas 10 and 20 is naturally 50 by 120; turned back it is 120 by 50. The
        // exchanged deltas 20 and 10 then leave a working rectangle of 100 by 40.
        TurnRect(natural, natural, o.originX + o.centerX, o.originY + o.centerY, 360 - o.angle);
        o.originX = natural.left;
        o.originY = natural.top;
        std::swap(o.stretchX, o.stretchY);
        o.rect = {natural.left, natural.top, s16(natural.right - o.stretchX),
                  s16(natural.bottom - o.stretchY)};
    }
    if (o.stretchX != 0) {
        // The stretched size is about to become the natural one, so the centre moves to its
        // middle. An axis without a delta keeps its offset.
        const int half = (o.rect.right - o.rect.left) / 2;
        o.centerX = s16(onRight ? -half : half);
    }
    if (o.stretchY != 0) {
        const int half = (o.rect.bottom - o.rect.top) / 2;
        o.centerY = s16(onBottom ? -half : half);
    }
    // The scale needs the deltas and the working rectangle together, so it is taken before either
    // is reset.
    const Scale s = ScaleOf(o);
    MapGeometryPoints(o, [&s](POINT& p) { ScaleRelative(p, s); });
    switch (o.kind) {
        case KIND_ELLIPSE:
        case KIND_RECTANGLE:
        case KIND_ROUND_RECTANGLE:
            // Sizes are copied from the working rectangle, not scaled, so they match it without
            // rounding. For an object at 90 or 270 they are the unrotated width and height.
            o.area.box.width = s16(o.rect.right - o.rect.left);
            o.area.box.height = s16(o.rect.bottom - o.rect.top);
            break;
        case KIND_TEXT_BLOCK:
        case KIND_TEXT:
            BakeText(o, s);
            break;
        case KIND_RECORD_SYMBOL:
            // A graphic that is still shared with the table after this call is not scaled, as its
            // members do not belong to this object alone.
            MakeSymbolGraphicPrivate(o);
            if (!SharesTableGraphic(o)) {
                BakeMembers(o, angle);
            }
            break;
        case KIND_GROUP:
        case KIND_CLOSED_PATH:
        case KIND_OPEN_PATH:
        case KIND_LINK_SYMBOL:
        case KIND_FORMULA_SYMBOL:
            BakeMembers(o, angle);
            break;
        default:
            break;
    }
    // The shown rectangle is unchanged by baking; with both deltas at 0 it now also gives the
    // natural size.
    o.originX = savedX;
    o.originY = savedY;
    o.rect = savedRect;
    o.stretchX = 0;
    o.stretchY = 0;
}

void RotateObject(DrawingObject& o, const QuarterTurn& turn) {
    if (o.kind == KIND_BITMAP || !IsQuarter(turn.angle)) {
        return;
    }
    if (o.kind == KIND_RECORD_SYMBOL && CurrentDocument && o.area.record.record) {
        CurrentDocument->SymbolGeometryChanged(o.area.record.record->table, o.area.record.record);
    }
    // These compare with the rectangle before the turn, and decide below which corner of the
    // turned one becomes the origin.
    const bool onRight = o.originX != o.rect.left;
    const bool onBottom = o.originY != o.rect.top;
    if (!IsText(o.kind)) {
        BakeStretch(o, turn.angle);
    }
    // Offsets are taken from the rectangle only while it is unturned. At 90 or 270 its width and
    // height have changed places, so the stored offsets stay.
    if (o.angle == 0) {
        o.centerX = s16((o.rect.right - o.rect.left) / 2);
        o.centerY = s16((o.rect.bottom - o.rect.top) / 2);
    }
    ApplyQuarterTurn(o.rect, turn);
    // The sum wraps: 270 and a turn of 180 give 90.
    o.angle = s16(AddAngle(o.angle, turn.angle));
    o.originX = onRight ? o.rect.right : o.rect.left;
    o.originY = onBottom ? o.rect.bottom : o.rect.top;
    SwapTextStretchInTree(o, turn.angle);
    if (o.kind == KIND_RECORD_SYMBOL) {
        LayoutRecordValues(o);
    }
    // A formula symbol's text is laid out again with the formula symbols of the data tools.
}

void RotateSelection() {
    SelectionList* selection = GetSelection();
    // Normalized before the test, so that a setting of -90 turns by 270 instead of being refused.
    const int angle = NormalAngle(Settings.rotationAngle);
    if (!selection || selection->GetLength() == 0 || !IsQuarter(angle)) {
        return;
    }
    // Computed once, before any object moves. Working it out per object would turn each about its
    // own centre and pull the selection apart.
    const QuarterTurn turn = QuarterTurnOfBox(GetSelectionRect(), angle);
    if (CurrentDocument) {
        CurrentDocument->BeginChange();
    }
    // Handles go first, while the selection's rectangle is still the one they were drawn around.
    HideSelectionHandles();
    RECT area{};
    for (KcgListCursor_KcgObjectP c(*selection); c.IsValid(); c = c.GetNext()) {
        DrawingObject* object = selection->ElementAt(c);
        if (!object) {
            continue;
        }
        RECT bounds;
        // Both the old and the new place of the object have to be repainted.
        UnionRectSkipEmpty(area, area, GetObjectBounds(bounds, *object));
        RotateObject(*object, turn);
        UnionRectSkipEmpty(area, area, GetObjectBounds(bounds, *object));
    }
    if (CurrentDocument) {
        CurrentDocument->EndChange();
    }
    // The selection's rectangle is stale once its objects have turned.
    ComputeSelectionRect();
    InvalidateLogicalRect(Wnd ? Wnd->canvasWindow : HWND{}, area);
    UndoData undo;
    // The record is given the normalized angle, not the objects' former geometry.
    undo.angle = angle;
    RecordUndo(UNDO_ROTATE, undo);
}
