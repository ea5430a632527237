// Update regions and painting: invalidation, WM_PAINT, BeginPaint/EndPaint, erasing with the
// class brush and ScrollWindow.
#include "user/state.h"

#include <algorithm>

namespace win16::user {

HDC ClientDC(Window& w, const RectRegion* limit);
bool ReleaseClientDC(Window* w, HDC dc);
void HideCaretForPaint(HWND hwnd);
void ShowCaretAfterPaint(HWND hwnd);

namespace {

// An update region of many pieces (thousands of small invalidations before one paint) becomes
// the rectangle around them: adding to a region costs one step for each piece it holds, and the
// program repaints whatever the region covers, so a larger region paints the same pixels.
constexpr std::size_t kMostUpdatePieces = 64;

void AddToUpdate(Window& w, const RectRegion& add) {
    w.update.add(add);
    if (w.update.rects().size() > kMostUpdatePieces) {
        const RECT around = w.update.bounds();
        w.update.clear();
        w.update.add(around);
    }
}

RECT ClientBox(const Window& w) {
    return RECT{0, 0, static_cast<std::int16_t>(w.client.right - w.client.left),
                static_cast<std::int16_t>(w.client.bottom - w.client.top)};
}

Window* FindIn(Window& w) {
    if (!(w.style & WS_VISIBLE))
        return nullptr;
    if ((w.style & WS_MINIMIZE) && w.cls->icon && NeedsPaint(w)) {
        // Windows draws a minimised window's class icon itself; the program paints nothing.
        w.update.clear();
        w.erase = false;
        w.frameDirty = true;
        RedrawFrame(w);
        return nullptr;
    }
    if (NeedsPaint(w))
        return &w;
    if (w.style & WS_MINIMIZE)
        return nullptr;
    for (Window* c : w.children)
        if (Window* found = FindIn(*c))
            return found;
    return nullptr;
}

}  // namespace

bool NeedsPaint(const Window& w) {
    return !w.update.empty() || w.frameDirty;
}

Window* FindWindowToPaint(HWND filter) {
    if (filter) {
        Window* w = W(filter);
        return w && IsVisibleOnScreen(*w) && NeedsPaint(*w) ? w : nullptr;
    }
    return FindIn(Desktop());
}

void RedrawFrame(Window& w) {
    if (!w.frameDirty)
        return;
    w.frameDirty = false;
    if (IsVisibleOnScreen(w))
        Send(w, WM_NCPAINT, 0, 0);
}

void InvalidateClient(Window& w, const RECT* rect, bool erase) {
    RECT box = ClientBox(w);
    RECT r = rect ? RectIntersection(*rect, box) : box;
    if (RectEmpty(r))
        return;
    AddToUpdate(w, RectRegion(r));
    if (erase)
        w.erase = true;
}

LRESULT EraseBackground(Window& w, HDC dc) {
    HBRUSH brush = BrushOfBackground(w.cls->background);
    if (!brush || !dc)
        return 0;
    RECT r = ClientBox(w);
    if (w.style & WS_MINIMIZE)
        r = RECT{0, 0, static_cast<std::int16_t>(w.window.right - w.window.left),
                 static_cast<std::int16_t>(w.window.bottom - w.window.top)};
    UnrealizeObject(brush);
    FillRect(dc, &r, brush);
    return 1;
}

}  // namespace win16::user

using namespace win16::user;

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    Window* w = W(hwnd);
    if (!w || !ps)
        return HDC();
    *ps = PAINTSTRUCT{};
    RedrawFrame(*w);
    if (!W(hwnd))
        return HDC();
    HideCaretForPaint(hwnd);
    RectRegion region = w->update;
    bool erase = w->erase;
    w->update.clear();
    w->erase = false;
    ps->rcPaint = region.bounds();
    POINT o = ClientOrigin(*w);
    region.offset(o.x, o.y);
    HDC dc = ClientDC(*w, &region);
    ps->hdc = dc;
    ps->fErase = TRUE;
    if (erase)
        ps->fErase = Send(*w, WM_ERASEBKGND, dc.value, 0) ? FALSE : TRUE;
    return dc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (!ps)
        return;
    ReleaseClientDC(W(hwnd), ps->hdc);
    ShowCaretAfterPaint(hwnd);
}

void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (!hwnd) {
        SIZE s = win16::gdi::GetScreenSize();
        ExposeScreenRect(RECT{0, 0, s.cx, s.cy});
        return;
    }
    if (Window* w = W(hwnd))
        InvalidateClient(*w, rect, erase != 0);
}

void ValidateRect(HWND hwnd, const RECT* rect) {
    Window* w = W(hwnd);
    if (!w)
        return;
    if (!rect) {
        w->update.clear();
        w->erase = false;
    } else {
        w->update.subtract(*rect);
    }
    if (w->update.empty())
        w->erase = false;
}

void InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
    Window* w = W(hwnd);
    if (!w)
        return;
    if (!region) {
        InvalidateClient(*w, nullptr, erase != 0);
        return;
    }
    RectRegion add = RegionOfHandle(region);
    add.intersect(RECT{0, 0, static_cast<std::int16_t>(w->client.right - w->client.left),
                       static_cast<std::int16_t>(w->client.bottom - w->client.top)});
    if (add.empty())
        return;
    AddToUpdate(*w, add);
    if (erase)
        w->erase = true;
}

void ValidateRgn(HWND hwnd, HRGN region) {
    Window* w = W(hwnd);
    if (!w)
        return;
    if (!region) {
        ValidateRect(hwnd, nullptr);
        return;
    }
    w->update.subtract(RegionOfHandle(region));
    if (w->update.empty())
        w->erase = false;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
    Window* w = W(hwnd);
    if (!w)
        return FALSE;
    if (rect)
        *rect = w->update.bounds();
    if (erase && w->erase && !w->update.empty()) {
        RectRegion region = w->update;
        POINT o = ClientOrigin(*w);
        region.offset(o.x, o.y);
        HDC dc = ClientDC(*w, &region);
        w->erase = false;
        Send(*w, WM_ERASEBKGND, dc.value, 0);
        ReleaseClientDC(W(hwnd), dc);
    }
    return w->update.empty() ? FALSE : TRUE;
}

int GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase) {
    Window* w = W(hwnd);
    if (!w || !region)
        return ERROR;
    GetUpdateRect(hwnd, nullptr, erase);
    HRGN made = MakeRegionHandle(w->update);
    int kind = CombineRgn(region, made, made, RGN_COPY);
    DeleteObject(made);
    return kind;
}

void UpdateWindow(HWND hwnd) {
    Window* w = W(hwnd);
    if (!w || !IsVisibleOnScreen(*w))
        return;
    if (!w->update.empty()) {
        Send(*w, WM_PAINT, 0, 0);
    } else {
        RedrawFrame(*w);
    }
    if (!W(hwnd))
        return;
    std::vector<HWND> kids;
    for (Window* c : w->children)
        kids.push_back(c->handle);
    for (HWND k : kids)
        UpdateWindow(k);
}

// Moves the pixels of the client area (or of `scroll` within it) by (dx, dy) and invalidates
// what that uncovers, and the parts whose pixels were not on the screen to move. Without a
// scroll rectangle the child windows move too.
void ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
    Window* w = W(hwnd);
    if (!w || (dx == 0 && dy == 0))
        return;
    RECT area = scroll ? RectIntersection(*scroll, ClientBox(*w)) : ClientBox(*w);
    if (clip)
        area = RectIntersection(area, *clip);
    if (RectEmpty(area))
        return;
    RECT moved = area;
    OffsetRect(&moved, dx, dy);
    RECT dest = RectIntersection(moved, area);

    // What shows of the area now, in client coordinates.
    RectRegion shown = VisibleRegion(*w, true);
    POINT o = ClientOrigin(*w);
    shown.offset(-o.x, -o.y);
    shown.intersect(area);

    HideCaretForPaint(hwnd);
    if (!RectEmpty(dest)) {
        RectRegion limit(dest);
        limit.offset(o.x, o.y);
        HDC dc = MakeWindowDC(*w, true, &limit);
        BitBlt(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, dc,
               dest.left - dx, dest.top - dy, SRCCOPY);
        DeleteDC(dc);
    }
    // Invalidate the area less the pixels that moved from a shown place to a shown place.
    RectRegion good = shown;
    good.offset(dx, dy);
    good.intersect(dest);
    RectRegion stale(area);
    stale.subtract(good);
    // The pending update moves with the pixels.
    RectRegion inside = w->update;
    inside.intersect(area);
    w->update.subtract(area);
    inside.offset(dx, dy);
    inside.intersect(area);
    w->update.add(inside);
    w->update.add(stale);
    if (!stale.empty())
        w->erase = true;
    ShowCaretAfterPaint(hwnd);

    if (!scroll) {
        for (Window* c : w->children) {
            OffsetRect(&c->window, dx, dy);
            OffsetRect(&c->client, dx, dy);
            Send(*c, WM_MOVE, 0, PackPoint(c->client.left, c->client.top));
        }
    }
}
