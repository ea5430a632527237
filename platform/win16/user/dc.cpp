// Display contexts of windows: GetDC, GetWindowDC and ReleaseDC over GDI's screen DCs, and the
// conversions between USER's rectangle lists and GDI regions.
#include "user/state.h"

#include "gdi/objects.h"

#include <algorithm>

namespace win16::user {

namespace {

// Ties a DC to the window it was issued for, so that the window's DCs can be deleted with it. A DC
// kept in a window's ownDC is not listed here.
struct IssuedDC {
    HDC dc;
    HWND hwnd;
};

std::vector<IssuedDC>& Issued() {
    static std::vector<IssuedDC> v;
    return v;
}

// Builds the common part from subtraction alone, as a - (a - b). With a spanning 0..10 and b
// spanning 5..15, outside is 0..5 and the result is 5..10.
RectRegion Intersection(const RectRegion& a, const RectRegion& b) {
    RectRegion outside = a;
    outside.subtract(b);
    RectRegion r = a;
    r.subtract(outside);
    return r;
}

}  // namespace

// The caller owns the returned region and must delete it. A region without rectangles gives an
// empty region, not a null handle.
HRGN MakeRegionHandle(const RectRegion& region) {
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& r : region.rects()) {
        HRGN piece = CreateRectRgnIndirect(&r);
        CombineRgn(rgn, rgn, piece, RGN_OR);
        DeleteObject(piece);
    }
    return rgn;
}

// A handle that is not a region gives an empty list. Each span of each band becomes one rectangle,
// narrowed to the 16-bit fields of RECT.
RectRegion RegionOfHandle(HRGN rgn) {
    RectRegion out;
    auto* obj = gdi::find<gdi::RegionObject>(rgn);
    if (!obj)
        return out;
    for (const gdi::Band& band : obj->region.bands())
        for (const gdi::Span& span : band.spans)
            out.add(RECT{static_cast<std::int16_t>(span.x0), static_cast<std::int16_t>(band.y0),
                         static_cast<std::int16_t>(span.x1), static_cast<std::int16_t>(band.y1)});
    return out;
}

// The caller owns the DC and has to record it in Issued() if ReleaseDC is to find it. The origin
// is the top left of the client or window area, so (0, 0) in the DC is that corner.
HDC MakeWindowDC(const Window& w, bool client, const RectRegion* limit) {
    RectRegion visible = VisibleRegion(w, client);
    if (limit)
        visible = Intersection(visible, *limit);
    RECT area = client ? ClientScreenRect(w) : WindowScreenRect(w);
    HRGN rgn = MakeRegionHandle(visible);
    HDC dc = gdi::CreateScreenDC(POINT{area.left, area.top}, rgn);
    DeleteObject(rgn);
    return dc;
}

void ReleaseWindowDCs(Window& w) {
    auto& v = Issued();
    // The DCs are deleted before their records are erased, because the records hold the only
    // handles this code has to them.
    for (const IssuedDC& i : v)
        if (i.hwnd == w.handle)
            DeleteDC(i.dc);
    v.erase(
        std::remove_if(v.begin(), v.end(), [&](const IssuedDC& i) { return i.hwnd == w.handle; }),
        v.end());
    if (w.ownDC)
        DeleteDC(w.ownDC);
    // Clearing the handle makes a later ClientDC create a new DC instead of using the deleted one.
    w.ownDC = HDC();
}

void ResetDCs() {
    for (const IssuedDC& i : Issued())
        DeleteDC(i.dc);
    Issued().clear();
}

// A window whose class has CS_OWNDC or CS_CLASSDC gets one lasting DC, kept in ownDC. Other
// windows get a new DC per call, recorded until it is released.
HDC ClientDC(Window& w, const RectRegion* limit) {
    if (w.cls->style & (CS_OWNDC | CS_CLASSDC)) {
        RectRegion visible = VisibleRegion(w, true);
        if (limit)
            visible = Intersection(visible, *limit);
        RECT area = ClientScreenRect(w);
        HRGN rgn = MakeRegionHandle(visible);
        if (!w.ownDC) {
            w.ownDC = gdi::CreateScreenDC(POINT{area.left, area.top}, rgn);
        } else {
            // The window may have moved or been covered since the last call, so the kept DC is
            // given the present origin and visible region. Its handle stays the same.
            gdi::SetScreenDCOrigin(w.ownDC, POINT{area.left, area.top});
            gdi::SetScreenDCVisibleRegion(w.ownDC, rgn);
        }
        DeleteObject(rgn);
        return w.ownDC;
    }
    HDC dc = MakeWindowDC(w, true, limit);
    Issued().push_back(IssuedDC{dc, w.handle});
    return dc;
}

bool ReleaseClientDC(Window* w, HDC dc) {
    // Releasing the lasting DC succeeds but deletes nothing; it lives until ReleaseWindowDCs.
    if (w && dc == w->ownDC)
        return true;
    auto& v = Issued();
    // The search goes by DC alone, so a recorded DC can be released even when the window is no
    // longer found and w is null.
    auto it = std::find_if(v.begin(), v.end(), [dc](const IssuedDC& i) { return i.dc == dc; });
    if (it == v.end())
        return false;
    DeleteDC(dc);
    v.erase(it);
    return true;
}

}  // namespace win16::user

using namespace win16::user;

// A null handle means the desktop, while a handle that names no window gives a null DC.
HDC GetDC(HWND hwnd) {
    Window* w = hwnd ? W(hwnd) : &Desktop();
    return w ? ClientDC(*w, nullptr) : HDC();
}

HDC GetWindowDC(HWND hwnd) {
    Window* w = hwnd ? W(hwnd) : &Desktop();
    if (!w)
        return HDC();
    // Even a CS_OWNDC window gets a new DC here, since the lasting one covers only the client
    // area. It has to be released like any other.
    HDC dc = MakeWindowDC(*w, false, nullptr);
    Issued().push_back(IssuedDC{dc, w->handle});
    return dc;
}

int ReleaseDC(HWND hwnd, HDC dc) {
    Window* w = hwnd ? W(hwnd) : &Desktop();
    return ReleaseClientDC(w, dc) ? 1 : 0;
}
