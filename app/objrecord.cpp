/*
 * Converts a drawing object to and from its 68-byte record. DecodeObjectRecord and
 * EncodeObjectRecord mirror each other: both treat the common fields at fixed offsets and then
 * switch on the kind for the 22 bytes from 34 to 55, so an offset changed in one must change in
 * the other. Neither checks the length of its span. Points, texts and members are left to the
 * caller, who also still needs the raw record after decoding, because member counts are not taken
 * over into the object.
 */
#include "app/objrecord.h"

#include "app/lefields.h"

#include <algorithm>

bool IsPointKind(BYTE kind) {
    return kind == KIND_POLYGON || kind == KIND_POLYLINE || kind == KIND_CLOSED_CURVE ||
           kind == KIND_CURVE || kind == KIND_BEZIER || kind == KIND_CLOSED_BEZIER;
}

void DecodeObjectRecord(DrawingObject& o, std::span<const BYTE> r) {
    o.kind = r[0];
    o.flags = r[1] & ~OBJECT_BORROWED_ID;
    o.originX = S16(r, 2);
    o.originY = S16(r, 4);
    o.rect = {S16(r, 6), S16(r, 8), S16(r, 10), S16(r, 12)};
    o.angle = S16(r, 14);
    o.stretchX = S16(r, 16);
    o.stretchY = S16(r, 18);
    o.penColor = U32(r, 20);
    // The common fields stop after byte 23 and go on at 56, behind the kind area. Bytes 24 to 33
    // are not decoded; a reader that needs them, such as the mark at 24 for a following id text,
    // looks into the raw record.
    o.backgroundColor = U32(r, 56);
    o.penWidth = S16(r, 60);
    o.reserved = U16(r, 62);
    o.centerX = S16(r, 64);
    o.centerY = S16(r, 66);
    // Offsets below count from the start of the kind area, so the point count at 7 is byte 41 of
    // the record.
    const std::span<const BYTE> a = r.subspan(OBJECT_RECORD_KIND_AREA, 22);
    const auto point = [&a](std::size_t at) { return POINT{S16(a, at), S16(a, at + 2)}; };
    const auto rect = [&a](std::size_t at) {
        return RECT{S16(a, at), S16(a, at + 2), S16(a, at + 4), S16(a, at + 6)};
    };
    KindArea& k = o.area;
    switch (o.kind) {
        case KIND_POLYGON:
        case KIND_POLYLINE:
        case KIND_CLOSED_CURVE:
        case KIND_CURVE:
        case KIND_BEZIER:
        case KIND_CLOSED_BEZIER:
            // The style is byte 0, the colour bytes 1 to 4 and the count bytes 7 and 8. The handle
            // starts empty, so until the points are read the count speaks of points the object
            // does not hold yet.
            k.points = {a[0], U32(a, 1), HGLOBAL{}, U16(a, 7)};
            break;
        case KIND_ARC:
        case KIND_PIE:
        case KIND_CHORD:
        case KIND_ARC_REVERSED:
            k.arc = {a[0], U32(a, 1), point(5), point(9), rect(13)};
            break;
        case KIND_CLOSED_PARABOLA:
        case KIND_PARABOLA:
            k.parabola = {a[0], U32(a, 1), point(5), point(9), point(13)};
            break;
        case KIND_ELLIPSE:
        case KIND_RECTANGLE:
        case KIND_ROUND_RECTANGLE:
            k.box = {a[0], U32(a, 1), 0, 0, S16(a, 9), S16(a, 11), S16(a, 13), S16(a, 15)};
            break;
        case KIND_TEXT_BLOCK:
        case KIND_TEXT:
            // The length is taken over although there is no text yet: the file reader uses it to
            // check and cut the text record that follows.
            k.text = {HGLOBAL{}, a[2], U16(a, 3), S16(a, 5), S16(a, 7), a[18]};
            break;
        case KIND_LINE:
            k.line = {point(0), point(4)};
            break;
        case KIND_GROUP:
            // The stored member count is deliberately not put into the list. The list's own count
            // grows as members are linked, and a count set here would claim objects that are not
            // in it.
            k.group = {ObjectList{}, 0, rect(7)};
            break;
        case KIND_CLOSED_PATH:
        case KIND_OPEN_PATH:
            k.path = {a[0], U32(a, 1), ObjectList{}};
            break;
        case KIND_BITMAP:
            k.bitmap = {HGLOBAL{}, U16(a, 10), U16(a, 12), U16(a, 14), U16(a, 16), U16(a, 18)};
            break;
        case KIND_RECORD_SYMBOL:
            k.record = {ObjectList{}, rect(7), nullptr, HGLOBAL{}, a[21]};
            break;
        case KIND_LINK_SYMBOL:
            k.link = {ObjectList{}, nullptr};
            break;
        case KIND_FORMULA_SYMBOL:
            k.formula = {ObjectList{}, a[6], rect(7), HGLOBAL{}, HGLOBAL{}};
            break;
        default:
            // A kind without a case of its own, an unknown one included, is not refused; just its
            // fill is read.
            k.filled = {a[0], U32(a, 1)};
            break;
    }
}

void EncodeObjectRecord(const DrawingObject& o, std::span<BYTE> r) {
    // Clearing first makes the gaps and the places of handles come out as 0 whatever the buffer
    // held before.
    std::fill_n(r.begin(), OBJECT_RECORD_SIZE, BYTE{0});
    r[0] = o.kind;
    r[1] = o.flags & ~OBJECT_BORROWED_ID;
    Put16(r, 2, o.originX);
    Put16(r, 4, o.originY);
    Put16(r, 6, o.rect.left);
    Put16(r, 8, o.rect.top);
    Put16(r, 10, o.rect.right);
    Put16(r, 12, o.rect.bottom);
    Put16(r, 14, o.angle);
    Put16(r, 16, o.stretchX);
    Put16(r, 18, o.stretchY);
    Put32(r, 20, o.penColor);
    Put32(r, 56, o.backgroundColor);
    Put16(r, 60, o.penWidth);
    Put16(r, 62, o.reserved);
    Put16(r, 64, o.centerX);
    Put16(r, 66, o.centerY);
    const std::span<BYTE> a = r.subspan(OBJECT_RECORD_KIND_AREA, 22);
    const auto point = [&a](std::size_t at, POINT p) {
        Put16(a, at, p.x);
        Put16(a, at + 2, p.y);
    };
    const auto rect = [&a](std::size_t at, const RECT& q) {
        Put16(a, at, q.left);
        Put16(a, at + 2, q.top);
        Put16(a, at + 4, q.right);
        Put16(a, at + 6, q.bottom);
    };
    const KindArea& k = o.area;
    switch (o.kind) {
        case KIND_POLYGON:
        case KIND_POLYLINE:
        case KIND_CLOSED_CURVE:
        case KIND_CURVE:
        case KIND_BEZIER:
        case KIND_CLOSED_BEZIER:
            a[0] = k.points.fillStyle;
            Put32(a, 1, k.points.fillColor);
            Put16(a, 7, k.points.pointCount);
            break;
        case KIND_ARC:
        case KIND_PIE:
        case KIND_CHORD:
        case KIND_ARC_REVERSED:
            a[0] = k.arc.fillStyle;
            Put32(a, 1, k.arc.fillColor);
            point(5, k.arc.start);
            point(9, k.arc.end);
            rect(13, k.arc.ellipse);
            break;
        case KIND_CLOSED_PARABOLA:
        case KIND_PARABOLA:
            a[0] = k.parabola.fillStyle;
            Put32(a, 1, k.parabola.fillColor);
            point(5, k.parabola.start);
            point(9, k.parabola.apex);
            point(13, k.parabola.end);
            break;
        case KIND_ELLIPSE:
        case KIND_RECTANGLE:
        case KIND_ROUND_RECTANGLE:
            a[0] = k.box.fillStyle;
            Put32(a, 1, k.box.fillColor);
            Put16(a, 9, k.box.width);
            Put16(a, 11, k.box.height);
            Put16(a, 13, k.box.cornerWidth);
            Put16(a, 15, k.box.cornerHeight);
            break;
        case KIND_TEXT_BLOCK:
        case KIND_TEXT:
            a[2] = k.text.fontIndex;
            Put16(a, 3, k.text.length);
            Put16(a, 5, k.text.charHeight);
            Put16(a, 7, k.text.charWidth);
            a[18] = k.text.pointSize;
            break;
        case KIND_LINE:
            // The second end is stored ahead of the first, so swapping these two lines would
            // reverse lines in written records.
            point(0, k.line.second);
            point(4, k.line.first);
            break;
        case KIND_GROUP:
            // Groups and symbols keep their member count at byte 4 of the kind area, connected
            // paths at byte 9, behind their fill.
            Put16(a, 4, k.group.members.count);
            rect(7, k.group.memberBounds);
            break;
        case KIND_CLOSED_PATH:
        case KIND_OPEN_PATH:
            a[0] = k.path.fillStyle;
            Put32(a, 1, k.path.fillColor);
            Put16(a, 9, k.path.members.count);
            break;
        case KIND_BITMAP:
            Put16(a, 10, k.bitmap.bitsPixel);
            Put16(a, 12, k.bitmap.widthBytes);
            Put16(a, 14, k.bitmap.planes);
            Put16(a, 16, k.bitmap.height);
            Put16(a, 18, k.bitmap.width);
            break;
        case KIND_RECORD_SYMBOL:
            Put16(a, 4, k.record.members.count);
            rect(7, k.record.valueArea);
            a[21] = k.record.flip;
            break;
        case KIND_LINK_SYMBOL:
            Put16(a, 4, k.link.members.count);
            break;
        case KIND_FORMULA_SYMBOL:
            Put16(a, 4, k.formula.members.count);
            a[6] = k.formula.showArea;
            rect(7, k.formula.valueArea);
            break;
        default:
            a[0] = k.filled.fillStyle;
            Put32(a, 1, k.filled.fillColor);
            break;
    }
}
