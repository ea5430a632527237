// Mapping modes: window and viewport origins and extents, LPtoDP and DPtoLP.
#include <cstdlib>
#include <utility>

#include "dc.h"
#include "meta_hook.h"

namespace win16::gdi {

namespace {

// num / den rounded to the nearest integer, halves away from zero.
int div_round(long long num, long long den) {
    // The divisor must not be zero. A negative one hands its sign to the numerator, so the sign of
    // the result can be read from `num` alone. 7 / 2 gives (14 + 2) / 4 = 4, and -7 / 2 gives -4,
    // so mirrored shapes round alike.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    long long q = (std::llabs(num) * 2 + den) / (den * 2);
    return int(num < 0 ? -q : q);
}

// v * num / den rounded as div_round does; v itself, without dividing, for a scale of one (as
// in MM_TEXT), which is what most calls draw with.
int scale(int v, int num, int den) {
    // The 1LL widens the product to 64 bits before it is divided; v * num could overflow an int.
    return num == den ? v : div_round(1LL * v * num, den);
}

// The modes whose extents a program may set; in the others set_ext and scale_ext leave the extents
// as they are.
bool scalable(int mode) {
    return mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC;
}

// In MM_ISOTROPIC a logical unit has the same size along both axes: the viewport extent of
// the axis with the larger scale shrinks to match the other, keeping its sign.
void fix_isotropic(DcState& s) {
    if (s.map_mode != MM_ISOTROPIC) {
        return;
    }
    // Cross products compare the two scales without dividing. With window 100 x 100 and viewport
    // 200 x -50, sx is 20000 and sy is 5000, so vex shrinks to 5000 / 100 = 50 and vey keeps its
    // -50. The window extents are not touched.
    long long sx = std::llabs(1LL * s.vex * s.wey);  // compare |vex/wex| with |vey/wey|
    long long sy = std::llabs(1LL * s.vey * s.wex);
    if (sx > sy) {
        int v = div_round(std::llabs(1LL * s.vey * s.wex), std::llabs(s.wey));
        s.vex = s.vex < 0 ? -v : v;
    } else if (sy > sx) {
        int v = div_round(std::llabs(1LL * s.vex * s.wey), std::llabs(s.wex));
        s.vey = s.vey < 0 ? -v : v;
    }
}

// x goes into the low word and y into the high one. Both are cut to 16 bits first, so a negative x
// does not spill into y: (-1, 2) packs to 0x0002FFFF.
DWORD pack(int x, int y) {
    return MAKELONG(WORD(x), WORD(y));
}

// Keeps the low 16 bits with their sign, so 40000 wraps to -25536 and is not clamped.
std::int16_t s16(int v) {
    return std::int16_t(v);
}

}  // namespace

// The window origin is taken off in logical units and the viewport origin added in device units,
// so the scaling must come between the two. The result is a full int; callers that need 16 bits
// narrow it themselves.
DevicePoint to_device(const DcState& s, int x, int y) {
    return {s.vox + scale(x - s.wox, s.vex, s.wex), s.voy + scale(y - s.woy, s.vey, s.wey)};
}

// The reverse of to_device, with the extents swapped as multiplier and divisor. Both directions
// round, so a round trip can shift a point: at viewport 50 to window 100, logical 1 becomes device
// 1 and comes back as 2.
DevicePoint to_logical(const DcState& s, int x, int y) {
    return {s.wox + scale(x - s.vox, s.wex, s.vex), s.woy + scale(y - s.voy, s.wey, s.vey)};
}

// Lengths ignore the origins, and the sign is dropped because an extent may be negative.
int to_device_width(const DcState& s, int length) {
    return std::abs(scale(length, s.vex, s.wex));
}

int to_device_height(const DcState& s, int length) {
    return std::abs(scale(length, s.vey, s.wey));
}

// A negative extent mirrors its axis, as y is in the metric modes, so the corners are put back in
// order after the conversion. They are compared as full ints and narrowed last.
RECT to_device_rect(const DcState& s, int left, int top, int right, int bottom) {
    DevicePoint a = to_device(s, left, top);
    DevicePoint b = to_device(s, right, bottom);
    if (a.x > b.x) {
        std::swap(a.x, b.x);
    }
    if (a.y > b.y) {
        std::swap(a.y, b.y);
    }
    return {s16(a.x), s16(a.y), s16(b.x), s16(b.y)};
}

// Sets the extents that follow from the mode and leaves the origins alone. In MM_LOMETRIC at 96
// dots per inch, 254 logical units cover 96 pixels, and vey is -96 so that y grows upwards.
void apply_map_mode(DcState& s, int dpi_x, int dpi_y) {
    // Logical units per inch of each fixed mode; y grows upwards in all of them.
    int per_inch = 0;
    switch (s.map_mode) {
        case MM_LOMETRIC:
            per_inch = 254;
            break;
        case MM_HIMETRIC:
            per_inch = 2540;
            break;
        case MM_LOENGLISH:
            per_inch = 100;
            break;
        case MM_HIENGLISH:
            per_inch = 1000;
            break;
        case MM_TWIPS:
            per_inch = 1440;
            break;
        case MM_ISOTROPIC:
            per_inch = 254;
            break;  // starts as MM_LOMETRIC
        // MM_ANISOTROPIC ends here with per_inch 0 and so keeps the extents of the mode before it.
        default:
            break;
    }
    if (s.map_mode == MM_TEXT) {
        s.wex = s.wey = s.vex = s.vey = 1;
    } else if (per_inch != 0) {
        s.wex = s.wey = per_inch;
        s.vex = dpi_x;
        s.vey = -dpi_y;
    }
}

}  // namespace win16::gdi

using namespace win16::gdi;

// On a metafile DC the call is recorded and also changes the DC's own state, so GetMapMode answers
// there too. Setting a mode again resets its extents, except in MM_ANISOTROPIC.
int SetMapMode(HDC dc, int mode) {
    meta_note(dc, META_SETMAPMODE, {mode});
    DC* d = find_dc(dc);
    if (d == nullptr || mode < MM_TEXT || mode > MM_ANISOTROPIC) {
        return 0;
    }
    int old = std::exchange(d->s.map_mode, mode);
    apply_map_mode(d->s, d->dpi_x, d->dpi_y);
    return old;
}

int GetMapMode(HDC dc) {
    DC* d = find_dc(dc);
    return d == nullptr ? 0 : d->s.map_mode;
}

namespace {

// Packs the old pair before `apply` overwrites it. A result of 0 can mean an unknown DC or an old
// origin of (0, 0).
template <class Change>
DWORD change(HDC dc, int DcState::*fx, int DcState::*fy, Change&& apply) {
    DC* d = find_dc(dc);
    if (d == nullptr) {
        return 0;
    }
    DWORD old = pack(d->s.*fx, d->s.*fy);
    apply(d->s);
    return old;
}

// Zero is refused because extents serve as divisors. In a fixed mode the call still returns the
// current pair but changes nothing. Setting the window extent can also alter the viewport extent,
// through fix_isotropic.
DWORD set_ext(HDC dc, int DcState::*fx, int DcState::*fy, int x, int y) {
    DC* d = find_dc(dc);
    if (d == nullptr || x == 0 || y == 0) {
        return 0;
    }
    DWORD old = pack(d->s.*fx, d->s.*fy);
    if (scalable(d->s.map_mode)) {
        d->s.*fx = s16(x);
        d->s.*fy = s16(y);
        fix_isotropic(d->s);
    }
    return old;
}

DWORD scale_ext(HDC dc, int DcState::*fx, int DcState::*fy, int xn, int xd, int yn, int yd) {
    DC* d = find_dc(dc);
    if (d == nullptr || xd == 0 || yd == 0) {
        return 0;
    }
    DWORD old = pack(d->s.*fx, d->s.*fy);
    if (scalable(d->s.map_mode)) {
        int x = div_round(1LL * (d->s.*fx) * xn, xd);
        int y = div_round(1LL * (d->s.*fy) * yn, yd);
        // If either axis rounds to zero, both stay as they were: an extent of 1 scaled by 1 / 3
        // gives 0 and is dropped.
        if (x != 0 && y != 0) {
            d->s.*fx = s16(x);
            d->s.*fy = s16(y);
            fix_isotropic(d->s);
        }
    }
    return old;
}

DWORD get_pair(HDC dc, int DcState::*fx, int DcState::*fy) {
    DC* d = find_dc(dc);
    return d == nullptr ? 0 : pack(d->s.*fx, d->s.*fy);
}

}  // namespace

DWORD SetWindowOrg(HDC dc, int x, int y) {
    // Parameters are recorded last argument first, y before x, which is the order Player::play
    // reads them in.
    meta_note(dc, META_SETWINDOWORG, {y, x});
    return change(dc, &DcState::wox, &DcState::woy, [&](DcState& s) {
        s.wox = s16(x);
        s.woy = s16(y);
    });
}
DWORD GetWindowOrg(HDC dc) {
    return get_pair(dc, &DcState::wox, &DcState::woy);
}
DWORD SetViewportOrg(HDC dc, int x, int y) {
    meta_note(dc, META_SETVIEWPORTORG, {y, x});
    return change(dc, &DcState::vox, &DcState::voy, [&](DcState& s) {
        s.vox = s16(x);
        s.voy = s16(y);
    });
}
DWORD GetViewportOrg(HDC dc) {
    return get_pair(dc, &DcState::vox, &DcState::voy);
}
// Moving the window origin by dx shifts later drawing the opposite way, since to_device subtracts
// it. The sum wraps at 16 bits.
DWORD OffsetWindowOrg(HDC dc, int dx, int dy) {
    meta_note(dc, META_OFFSETWINDOWORG, {dy, dx});
    return change(dc, &DcState::wox, &DcState::woy, [&](DcState& s) {
        s.wox = s16(s.wox + dx);
        s.woy = s16(s.woy + dy);
    });
}
DWORD OffsetViewportOrg(HDC dc, int dx, int dy) {
    meta_note(dc, META_OFFSETVIEWPORTORG, {dy, dx});
    return change(dc, &DcState::vox, &DcState::voy, [&](DcState& s) {
        s.vox = s16(s.vox + dx);
        s.voy = s16(s.voy + dy);
    });
}
DWORD SetWindowExt(HDC dc, int x, int y) {
    meta_note(dc, META_SETWINDOWEXT, {y, x});
    return set_ext(dc, &DcState::wex, &DcState::wey, x, y);
}
DWORD GetWindowExt(HDC dc) {
    return get_pair(dc, &DcState::wex, &DcState::wey);
}
DWORD SetViewportExt(HDC dc, int x, int y) {
    meta_note(dc, META_SETVIEWPORTEXT, {y, x});
    return set_ext(dc, &DcState::vex, &DcState::vey, x, y);
}
DWORD GetViewportExt(HDC dc) {
    return get_pair(dc, &DcState::vex, &DcState::vey);
}
DWORD ScaleWindowExt(HDC dc, int xn, int xd, int yn, int yd) {
    // Recorded in reverse too: Player::play takes xn from word 3 and yd from word 0.
    meta_note(dc, META_SCALEWINDOWEXT, {yd, yn, xd, xn});
    return scale_ext(dc, &DcState::wex, &DcState::wey, xn, xd, yn, yd);
}
DWORD ScaleViewportExt(HDC dc, int xn, int xd, int yn, int yd) {
    meta_note(dc, META_SCALEVIEWPORTEXT, {yd, yn, xd, xn});
    return scale_ext(dc, &DcState::vex, &DcState::vey, xn, xd, yn, yd);
}

// Converts in place. A count of zero or less succeeds without touching `points`, which may then be
// null.
BOOL LPtoDP(HDC dc, LPPOINT points, int count) {
    DC* d = find_dc(dc);
    if (d == nullptr || (points == nullptr && count > 0)) {
        return FALSE;
    }
    for (int i = 0; i < count; ++i) {
        DevicePoint p = to_device(d->s, points[i].x, points[i].y);
        points[i] = {s16(p.x), s16(p.y)};
    }
    return TRUE;
}

BOOL DPtoLP(HDC dc, LPPOINT points, int count) {
    DC* d = find_dc(dc);
    if (d == nullptr || (points == nullptr && count > 0)) {
        return FALSE;
    }
    for (int i = 0; i < count; ++i) {
        DevicePoint p = to_logical(d->s, points[i].x, points[i].y);
        points[i] = {s16(p.x), s16(p.y)};
    }
    return TRUE;
}
