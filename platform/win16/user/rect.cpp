// The rectangle helpers of USER. Rectangles exclude their right and bottom edges.
#include <windows.h>

#include "user/region.h"

#include <algorithm>

namespace {

// Keeps the low 16 bits, so sums that leave the signed 16-bit range wrap: 32767 + 1 becomes
// -32768. The explicit cast is also what lets an int stand in the braced RECT initialiser.
std::int16_t I16(int v) {
    return static_cast<std::int16_t>(v);
}

}  // namespace

void SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (rect)
        *rect = RECT{I16(left), I16(top), I16(right), I16(bottom)};
}

void SetRectEmpty(LPRECT rect) {
    if (rect)
        *rect = RECT{};
}

void CopyRect(LPRECT dst, const RECT* src) {
    if (dst && src)
        *dst = *src;
}

BOOL IsRectEmpty(const RECT* rect) {
    return !rect || win16::user::RectEmpty(*rect);
}

BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && *a == *b;
}

BOOL PtInRect(const RECT* rect, POINT p) {
    return rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom;
}

void OffsetRect(LPRECT rect, int dx, int dy) {
    if (!rect)
        return;
    // The four sums are worked out as int before SetRect writes anything, so reading and writing
    // the same rectangle is fine.
    SetRect(rect, rect->left + dx, rect->top + dy, rect->right + dx, rect->bottom + dy);
}

void InflateRect(LPRECT rect, int dx, int dy) {
    if (!rect)
        return;
    // Negative amounts shrink. Shrinking too far turns the edges round: left 10 and right 20 with
    // dx -6 give 16 and 14, which RectEmpty counts as empty.
    SetRect(rect, rect->left - dx, rect->top - dy, rect->right + dx, rect->bottom + dy);
}

BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b)
        return FALSE;
    *dst = win16::user::RectIntersection(*a, *b);
    return !win16::user::RectEmpty(*dst);
}

BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b)
        return FALSE;
    // Both tests come before the first write, since dst may be the same rectangle as a or b.
    bool emptyA = win16::user::RectEmpty(*a);
    bool emptyB = win16::user::RectEmpty(*b);
    if (emptyA && emptyB) {
        *dst = RECT{};
        return FALSE;
    }
    // An empty operand is left out, or its coordinates would stretch the result: {0,0,0,0} with
    // {50,50,60,60} gives the second, not {0,0,60,60}.
    if (emptyA) {
        *dst = *b;
    } else if (emptyB) {
        *dst = *a;
    } else {
        *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top),
                    std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
    }
    return TRUE;
}

// The part of a outside b, when that is a rectangle; otherwise a itself.
BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b)
        return FALSE;
    win16::user::RectRegion rest(*a);
    rest.subtract(*b);
    if (rest.empty()) {
        *dst = RECT{};
        return FALSE;
    }
    // The remainder is a rectangle exactly when it fills its own bounds. Taking {5,0,20,10} from
    // {0,0,10,10} leaves {0,0,5,10}, which does; taking {5,5,20,20} leaves an L whose bounds have
    // a gap.
    RECT bounds = rest.bounds();
    win16::user::RectRegion check(bounds);
    check.subtract(rest);
    *dst = check.empty() ? bounds : *a;
    return TRUE;
}
