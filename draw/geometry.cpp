/*
 * Rectangle, length and mapping arithmetic for drawing objects and device contexts. Bounds are
 * built upward: GetObjectRect measures one object, and ListBoundingRect folds those results
 * through UnionRectSkipEmpty, whose all-zero case lets an empty total start the fold. The two
 * length conversions share one helper and differ only in the GDI call they pass in. Nothing is
 * kept between calls; only LineEndsFromRect changes an object and only ApplyFlipToDC changes a DC.
 */
#include "draw/geometry.h"
#include "app/objectwalk.h"

#include <algorithm>
#include <cmath>

namespace {

std::int16_t s16(int v) {
    return static_cast<std::int16_t>(v);
}

bool IsAllZero(const RECT& r) {
    return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
}

}  // namespace

void NormalizeRect(RECT& out, const RECT& rect) {
    // The copy lets out and rect be the same object, since left is overwritten before right is
    // computed.
    const RECT r = rect;
    out.left = std::min(r.left, r.right);
    out.right = std::max(r.left, r.right);
    out.top = std::min(r.top, r.bottom);
    out.bottom = std::max(r.top, r.bottom);
}

// The corners keep their drag order, so the result may still need NormalizeRect: a drag from (10,
// 20) to (4, 30) gives (11, 20, 4, 31). With different x but equal y, the y pair is left alone.
void MakeTrackRectInclusive(RECT& out, const RECT& rect) {
    RECT r = rect;
    if (r.left == r.right) {
        if (r.top >= r.bottom) {
            r.top = s16(r.top + 1);
        } else {
            r.bottom = s16(r.bottom + 1);
        }
    } else {
        if (r.left > r.right) {
            r.left = s16(r.left + 1);
        } else {
            r.right = s16(r.right + 1);
        }
        if (r.top > r.bottom) {
            r.top = s16(r.top + 1);
        } else if (r.bottom > r.top) {
            r.bottom = s16(r.bottom + 1);
        }
    }
    out = r;
}

void UnionRectSkipEmpty(RECT& out, const RECT& a, const RECT& b) {
    // Only four zeros mean absent; a zero-size rectangle elsewhere, such as (5, 5, 5, 5), still
    // counts. When one side is absent the other is returned as given, not normalized.
    if (IsAllZero(a)) {
        out = b;
        return;
    }
    if (IsAllZero(b)) {
        out = a;
        return;
    }
    // Both inputs are read into locals before out is written, because ListBoundingRect passes its
    // total as both a and out.
    RECT na, nb;
    NormalizeRect(na, a);
    NormalizeRect(nb, b);
    out.left = std::min(na.left, nb.left);
    out.top = std::min(na.top, nb.top);
    out.right = std::max(na.right, nb.right);
    out.bottom = std::max(na.bottom, nb.bottom);
}

void GetObjectRect(const DrawingObject& object, RECT& out) {
    RECT r = object.rect;
    // Integer division: a pen of width 1 adds nothing, one of width 3 adds 1 on each side.
    const int half = object.penWidth / 2;
    if (half != 0) {
        r.left = s16(r.left - half);
        r.top = s16(r.top - half);
        r.right = s16(r.right + half);
        r.bottom = s16(r.bottom + half);
    }
    if (object.kind == KIND_RECORD_SYMBOL || object.kind == KIND_FORMULA_SYMBOL) {
        for (const DrawingObject* p = object.parent; p; p = p->parent) {
            r.left = s16(r.left + p->rect.left);
            r.right = s16(r.right + p->rect.left);
            r.top = s16(r.top + p->rect.top);
            r.bottom = s16(r.bottom + p->rect.top);
        }
    }
    out = r;
}

void ListBoundingRect(const ObjectList& list, RECT& out) {
    RECT total{};
    ForEachInList(list, [&total](const DrawingObject& object) {
        RECT r;
        GetObjectRect(object, r);
        UnionRectSkipEmpty(total, total, r);
    });
    out = total;
}

void LineEndsFromRect(DrawingObject& line) {
    RECT r = line.rect;
    const int half = line.penWidth / 2;
    if (half != 0) {
        r.left = s16(r.left + half);
        r.top = s16(r.top + half);
        r.right = s16(r.right - half);
        r.bottom = s16(r.bottom - half);
    }
    // Only the direction is taken from the old ends. With origin 0 and pen width 1, old ends (10,
    // 0) and (0, 10) in the rectangle (0, 0, 20, 40) become (20, 0) and (0, 40). A line that was
    // horizontal or vertical has no diagonal to keep and runs from top-left to bottom-right.
    const POINT oldFirst = line.area.line.first;
    const POINT oldSecond = line.area.line.second;
    POINT first{r.left, r.top};
    POINT second{r.right, r.bottom};
    if (oldFirst.x != oldSecond.x && oldFirst.y != oldSecond.y) {
        first.x = oldFirst.x < oldSecond.x ? r.left : r.right;
        second.x = oldFirst.x < oldSecond.x ? r.right : r.left;
        first.y = oldFirst.y < oldSecond.y ? r.top : r.bottom;
        second.y = oldFirst.y < oldSecond.y ? r.bottom : r.top;
    }
    line.area.line.first = {s16(first.x - line.originX), s16(first.y - line.originY)};
    line.area.line.second = {s16(second.x - line.originX), s16(second.y - line.originY)};
}

namespace {

int ConvertLength(HDC dc, int length, int axis, BOOL (*convert)(HDC, LPPOINT, int)) {
    // Two points are converted and subtracted so that the DC's origin cancels out; a positive
    // length comes back negative on a mirrored axis.
    POINT p[2] = {{0, 0}, {0, 0}};
    if (axis == 0) {
        p[1].x = s16(length);
    } else {
        p[1].y = s16(length);
    }
    if (!convert(dc, p, 2)) {
        return length;
    }
    return axis == 0 ? p[1].x - p[0].x : p[1].y - p[0].y;
}

}  // namespace

int DeviceToLogicalLength(HDC dc, int length, int axis) {
    return ConvertLength(dc, length, axis, DPtoLP);
}

int LogicalToDeviceLength(HDC dc, int length, int axis) {
    return ConvertLength(dc, length, axis, LPtoDP);
}

WORD Hypotenuse(int a, int b) {
    // Doubles keep the squares from overflowing an int; a result above 65535 wraps in the cast to
    // WORD.
    const double h = std::sqrt(double(a) * a + double(b) * b);
    return static_cast<WORD>(static_cast<long long>(h));
}

ObjectList* GroupChildList(DrawingObject& object) {
    return const_cast<ObjectList*>(GroupChildList(static_cast<const DrawingObject&>(object)));
}

const ObjectList* GroupChildList(const DrawingObject& object) {
    switch (object.kind) {
        case KIND_GROUP:
            return &object.area.group.members;
        case KIND_CLOSED_PATH:
        case KIND_OPEN_PATH:
            return &object.area.path.members;
        default:
            return nullptr;
    }
}

DrawingObject* NextObject(const DrawingObject& object) {
    return object.next;
}

DrawingObject* PrevObject(const DrawingObject& object) {
    return object.previous;
}

DWORD TextExtent(HDC dc, LPCSTR text, int length) {
    return GetTextExtent(dc, text, length);
}

BOOL ApplyFlipToDC(HDC dc, const RECT& rect, BYTE flags) {
    if ((flags & 3) == 0) {
        return FALSE;
    }
    if (GetMapMode(dc) == MM_TEXT && GetDeviceCaps(dc, TECHNOLOGY) != DT_METAFILE) {
        // MM_TEXT ignores extents; the same 1:1 mapping in MM_ANISOTROPIC can be mirrored. A
        // metafile's window is mirrored alone: its player gives the mapping.
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExt(dc, 1, 1);
        SetViewportExt(dc, 1, 1);
    }
    const DWORD org = GetWindowOrg(dc);
    const DWORD ext = GetWindowExt(dc);
    // x is in the low word and y in the high word; the signed casts keep negative values.
    int ox = std::int16_t(LOWORD(org)), oy = std::int16_t(HIWORD(org));
    int ex = std::int16_t(LOWORD(ext)), ey = std::int16_t(HIWORD(ext));
    if (flags & 2) {
        // Reflects the window about the rectangle's middle: with left 10, right 30, origin 0 and
        // extent 1, the origin becomes 40 and the extent -1, so x = 10 lands where 30 did.
        ox = rect.left + rect.right - ox;
        ex = -ex;
    }
    if (flags & 1) {
        oy = rect.top + rect.bottom - oy;
        ey = -ey;
    }
    SetWindowOrg(dc, ox, oy);
    SetWindowExt(dc, ex, ey);
    return TRUE;
}
