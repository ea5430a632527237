// Placement of windows: showing, moving, sizing, minimising and maximising, z-order,
// coordinates and the visible area of each window.
#include "user/state.h"

#include <algorithm>
#include <optional>

namespace win16::user {

namespace {

// Keeps the window tree's geometry, stacking and visibility and serves the window calls built on
// them. A window's rectangles are relative to its parent's client area, so moving a parent carries
// its children without touching their numbers, and screen positions come from walking up the
// parents. Changes funnel into ApplyPosition, which updates the rectangles, recalculates the
// client area, restacks, marks exposed areas for painting and lastly sends WM_SIZE and WM_MOVE.
// Sibling lists run from front to back, and both clipping and hit testing rely on that order. Sent
// messages can destroy windows, so the public calls look the handle up again before going on.
std::int16_t I16(int v) {
    return static_cast<std::int16_t>(v);
}

RECT Offset(RECT r, POINT by) {
    OffsetRect(&r, by.x, by.y);
    return r;
}

POINT ParentClientOrigin(const Window& w) {
    return w.parent ? ClientOrigin(*w.parent) : POINT{};
}

bool IsIconicWindow(const Window& w) {
    return (w.style & WS_MINIMIZE) != 0;
}

// Moves a window within its parent's list, whose first entry is the frontmost. The window is taken
// out first, so that the place found for `after` is right for the list without it. An `after` that
// is not among the siblings puts the window in front.
void Restack(Window& w, HWND after) {
    if (!w.parent)
        return;
    auto& sib = w.parent->children;
    sib.erase(std::remove(sib.begin(), sib.end(), &w), sib.end());
    if (after == HWND_TOP) {
        sib.insert(sib.begin(), &w);
        if (IsTopLevel(w)) {
            // Windows a top-level window owns stay above it, in their own order.
            std::vector<Window*> owned;
            // The owned windows are copied out because the recursive calls below reorder the very
            // list being walked.
            for (Window* t : sib)
                if (t != &w && t->owner == w.handle)
                    owned.push_back(t);
            // Going backwards keeps their order, since each insertion lands in front. If A owns B
            // and C, the list A, B, C becomes C, A, B and then B, C, A. The recursion lifts what B
            // and C own in the same way.
            for (auto it = owned.rbegin(); it != owned.rend(); ++it)
                Restack(**it, HWND_TOP);
        }
    } else if (after == HWND_BOTTOM) {
        sib.push_back(&w);
    } else {
        auto it = std::find(sib.begin(), sib.end(), W(after));
        sib.insert(it == sib.end() ? sib.begin() : it + 1, &w);
    }
}

// Gives the wParam for WM_SIZE from the window's present state, so the style and zoomed flag must
// be up to date before ApplyPosition runs.
WPARAM SizeKind(const Window& w) {
    if (IsIconicWindow(w))
        return SIZEICONIC;
    if (w.zoomed)
        return SIZEFULLSCREEN;
    return SIZENORMAL;
}

// Picks the icon's place from the number of other minimised siblings. The window must have a
// parent. In a 640 by 480 client area with 32-pixel icons and two icons already there, x is 8 + 2
// * 64 = 136 and y is 480 - 32 - 20 = 428.
RECT IconRect(const Window& w) {
    // Icons line up along the bottom of the parent's client area.
    const Window& p = *w.parent;
    int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
    int slot = cx + 2 * GetSystemMetrics(SM_CXICON) / 2;
    int n = 0;
    for (Window* sib : p.children)
        if (sib != &w && IsIconicWindow(*sib))
            ++n;
    int x = 8 + n * slot;
    int y = p.client.bottom - p.client.top - cy - 20;
    return RECT{I16(x), I16(y), I16(x + cx), I16(y + cy)};
}

// Works in the parent's client coordinates, like the window rectangle it will replace. A 640 by
// 480 parent and a border of 4 give -4, -4, 644, 484, which leaves the client area the full width
// of the parent.
RECT ZoomRect(const Window& w) {
    const Window& p = *w.parent;
    RECT r{0, 0, I16(p.client.right - p.client.left), I16(p.client.bottom - p.client.top)};
    // The frame of a maximised window lies just outside its parent, as in Windows.
    FrameLayout f = LayoutFrame(w);
    InflateRect(&r, f.border, f.border);
    return r;
}

}  // namespace

// Adds up the client offsets from the window to the root by recursion through ParentClientOrigin.
// A client at 10, 30 inside a parent whose client origin is 100, 50 starts at 110, 80 on the
// screen.
POINT ClientOrigin(const Window& w) {
    POINT parent = ParentClientOrigin(w);
    return POINT{I16(parent.x + w.client.left), I16(parent.y + w.client.top)};
}

RECT WindowScreenRect(const Window& w) {
    return Offset(w.window, ParentClientOrigin(w));
}

RECT ClientScreenRect(const Window& w) {
    return Offset(w.client, ParentClientOrigin(w));
}

// Builds the region in screen coordinates: the window's own rectangle, cut to the client areas of
// its ancestors, less what lies in front of it. A hidden window, or one inside a minimised
// ancestor, gets an empty region.
RectRegion VisibleRegion(const Window& w, bool clientOnly) {
    RectRegion region;
    if (!IsVisibleOnScreen(w))
        return region;
    for (const Window* a = w.parent; a; a = a->parent)
        if (IsIconicWindow(*a))
            return region;
    region.add(clientOnly ? ClientScreenRect(w) : WindowScreenRect(w));
    for (const Window* a = w.parent; a; a = a->parent)
        region.intersect(ClientScreenRect(*a));
    // The walk repeats for the ancestors because a window in front of a parent also covers that
    // parent's children.
    for (const Window* node = &w; node->parent; node = node->parent) {
        bool clipSiblings = IsTopLevel(*node) || (node->style & WS_CLIPSIBLINGS);
        if (!clipSiblings)
            continue;
        for (const Window* sib : node->parent->children) {
            // Siblings are listed front to back, so those after this node lie behind it and cover
            // nothing of it.
            if (sib == node)
                break;
            if (sib->style & WS_VISIBLE)
                region.subtract(WindowScreenRect(*sib));
        }
    }
    // A whole-window region leaves the children out regardless of style, while a client region
    // does so only under WS_CLIPCHILDREN.
    if (!clientOnly || (w.style & WS_CLIPCHILDREN)) {
        // A child shows only inside this window's client area, however far it reaches: the
        // frame, its scroll bars and menu bar stay this window's own.
        const RECT client = ClientScreenRect(w);
        if (!IsIconicWindow(w))
            for (const Window* c : w.children)
                if (c->style & WS_VISIBLE)
                    region.subtract(RectIntersection(WindowScreenRect(*c), client));
    }
    return region;
}

// Lets the window procedure turn the window rectangle into the client rectangle through
// WM_NCCALCSIZE, both in the parent's client coordinates. A window smaller than its frame could
// come back inverted, so the far edges are pulled up to the near ones and the client area becomes
// empty.
void RecalcClient(Window& w) {
    RECT r = w.window;
    Send(w, WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&r));
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    w.client = r;
}

// Marks what must be repainted inside a screen rectangle, without painting or sending messages. It
// walks the tree from the desktop, adds to update regions and sets the frame and erase flags. The
// order of the walk does not matter, since each window's visible region is worked out on its own.
void ExposeScreenRect(const RECT& screen) {
    if (RectEmpty(screen))
        return;
    std::vector<Window*> stack{&Desktop()};
    while (!stack.empty()) {
        Window* w = stack.back();
        stack.pop_back();
        // Skipping a hidden window here also skips its whole subtree, because its children have
        // not been pushed yet.
        if (!(w->style & WS_VISIBLE))
            continue;
        for (Window* c : w->children)
            stack.push_back(c);
        RectRegion whole = VisibleRegion(*w, false);
        whole.intersect(screen);
        if (whole.empty())
            continue;
        // The client part takes in the children's places unless the window clips them: a
        // parent paints its background under a transparent child such as a group box.
        RectRegion client = VisibleRegion(*w, true);
        client.intersect(screen);
        // The frame is what remains of the visible window once its client rectangle is taken away.
        RectRegion frame = whole;
        frame.subtract(ClientScreenRect(*w));
        if (!frame.empty())
            w->frameDirty = true;
        if (!client.empty()) {
            POINT o = ClientOrigin(*w);
            // Update regions are kept in client coordinates, so the screen region is shifted back
            // by the client origin before it is added.
            client.offset(-o.x, -o.y);
            w->update.add(client);
            w->erase = true;
        }
    }
}

// Moves, sizes, restacks, shows or hides a window, sending WM_MOVE and WM_SIZE when its client
// area moved or changed size, and repainting what it uncovered and where it now is.
bool ApplyPosition(Window& w, HWND after, int x, int y, int cx, int cy, UINT flags) {
    // The old screen area and visibility are taken before anything changes, as they tell later
    // what the window uncovered.
    RECT oldScreen = WindowScreenRect(w);
    RECT oldClient = w.client;
    bool wasVisible = IsVisibleOnScreen(w);
    RECT r = w.window;
    // Moving shifts both corners and so keeps the size. From 10, 10, 110, 60 a move to x 30 gives
    // 30, 10, 130, 60, and a width of 80 then sets the right edge to 110.
    if (!(flags & SWP_NOMOVE))
        OffsetRect(&r, x - r.left, y - r.top);
    if (!(flags & SWP_NOSIZE)) {
        r.right = I16(r.left + std::max(cx, 0));
        r.bottom = I16(r.top + std::max(cy, 0));
    }
    bool geometry = !(r == w.window);
    w.window = r;
    // SWP_FRAMECHANGED forces a new client area although the outer rectangle is the same, as when
    // the style has altered the frame.
    if (geometry || (flags & SWP_FRAMECHANGED))
        RecalcClient(w);
    if (!(flags & SWP_NOZORDER))
        Restack(w, after);
    if (flags & SWP_SHOWWINDOW)
        w.style |= WS_VISIBLE;
    if (flags & SWP_HIDEWINDOW)
        w.style &= ~WS_VISIBLE;
    bool isVisible = IsVisibleOnScreen(w);
    if (!(flags & SWP_NOREDRAW)) {
        bool changed = geometry || !(flags & SWP_NOZORDER) || wasVisible != isVisible ||
                       (flags & SWP_FRAMECHANGED);
        // Both areas are exposed after the new rectangle, order and visibility are in place,
        // because the visible regions are computed from the current tree.
        if (changed && wasVisible)
            ExposeScreenRect(oldScreen);
        if (changed && isVisible)
            ExposeScreenRect(WindowScreenRect(w));
    }
    if (wasVisible && !isVisible)
        OnWindowHidden(w);
    HWND h = w.handle;
    bool moved = oldClient.left != w.client.left || oldClient.top != w.client.top;
    bool sized = (oldClient.right - oldClient.left) != (w.client.right - w.client.left) ||
                 (oldClient.bottom - oldClient.top) != (w.client.bottom - w.client.top);
    // The messages come last, so a handler sees the finished position. WM_SIZE may destroy the
    // window, hence the fresh lookup of the handle before WM_MOVE. Both report the client area,
    // not the outer rectangle.
    if (sized && W(h))
        Send(w, WM_SIZE, SizeKind(w),
             MAKELPARAM(w.client.right - w.client.left, w.client.bottom - w.client.top));
    if (moved && W(h))
        Send(w, WM_MOVE, 0, PackPoint(w.client.left, w.client.top));
    return true;
}

// Minimises, maximises or restores a window without showing or activating it.
void SetPlacement(Window& w, int command) {
    RECT target;
    bool wasIconic = IsIconicWindow(w);
    if (command == SW_MINIMIZE) {
        if (wasIconic)
            return;
        // A maximised window already has its normal rectangle in `restore`, and saving the present
        // one would lose it. `iconicRestoreZoomed` remembers that restoring the icon should lead
        // back to the maximised state.
        if (!w.zoomed)
            w.restore = w.window;
        w.iconicRestoreZoomed = w.zoomed;
        w.zoomed = false;
        w.style = (w.style | WS_MINIMIZE) & ~WS_MAXIMIZE;
        target = IconRect(w);
    } else if (command == SW_MAXIMIZE) {
        if (w.zoomed)
            return;
        // An icon's rectangle must not be saved as the normal one. Minimising has already stored
        // the right value.
        if (!wasIconic)
            w.restore = w.window;
        w.style = (w.style | WS_MAXIMIZE) & ~WS_MINIMIZE;
        w.zoomed = true;
        target = ZoomRect(w);
    } else {
        if (!wasIconic && !w.zoomed)
            return;
        w.style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
        // An icon made from a maximised window returns to maximised, and a second restore then
        // brings back the normal rectangle.
        if (wasIconic && w.iconicRestoreZoomed) {
            w.iconicRestoreZoomed = false;
            w.style |= WS_MAXIMIZE;
            w.zoomed = true;
            target = ZoomRect(w);
        } else {
            w.zoomed = false;
            target = w.restore;
        }
    }
    // The style and zoomed flag are already set, so the frame layout and the WM_SIZE code match
    // the new state. SWP_FRAMECHANGED recalculates the client area even if the rectangle happens
    // to stay the same.
    ApplyPosition(w, HWND(), target.left, target.top, target.right - target.left,
                  target.bottom - target.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    w.frameDirty = true;
}

}  // namespace win16::user

using namespace win16::user;

// Sets the placement first, then the visibility, then the activation, so a hidden window appears
// directly in its new place. The result is whether the window's own WS_VISIBLE bit was set before,
// not whether the call succeeded.
BOOL ShowWindow(HWND hwnd, int command) {
    Window* w = W(hwnd);
    if (!w || w == S().desktop)
        return FALSE;
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    bool show = command != SW_HIDE;
    bool activate = false;
    switch (command) {
        case SW_HIDE:
            break;
        case SW_SHOWMINIMIZED:
            SetPlacement(*w, SW_MINIMIZE);
            activate = true;
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            SetPlacement(*w, SW_MINIMIZE);
            break;
        case SW_SHOWMAXIMIZED:
            SetPlacement(*w, SW_MAXIMIZE);
            activate = true;
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
            SetPlacement(*w, SW_RESTORE);
            activate = true;
            break;
        case SW_SHOWNOACTIVATE:
            SetPlacement(*w, SW_RESTORE);
            break;
        case SW_SHOW:
            activate = true;
            break;
        case SW_SHOWNA:
            break;
        default:
            return FALSE;
    }
    if (!W(hwnd))
        return FALSE;
    // ApplyPosition is called directly, as SetWindowPos would send WM_SHOWWINDOW a second time.
    if (show != wasVisible) {
        Send(*w, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        if (!W(hwnd))
            return FALSE;
        ApplyPosition(
            *w, HWND(), 0, 0, 0, 0,
            SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    }
    if (!W(hwnd))
        return FALSE;
    bool topLevel = IsTopLevel(*w);
    // An active top-level window that is hidden, or minimised by SW_MINIMIZE, hands activation to
    // the next candidate.
    if (topLevel && !show && S().active == hwnd)
        ActivateWindow(NextToActivate(*w), WA_ACTIVE);
    if (topLevel && command == SW_MINIMIZE && S().active == hwnd)
        ActivateWindow(NextToActivate(*w), WA_ACTIVE);
    if (topLevel && show && activate && !(w->style & WS_DISABLED))
        ActivateWindow(w, WA_ACTIVE);
    return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) {
    Window* w = W(hwnd);
    return w && IsVisibleOnScreen(*w);
}

BOOL IsIconic(HWND hwnd) {
    Window* w = W(hwnd);
    return w && IsIconicWindow(*w);
}

BOOL IsZoomed(HWND hwnd) {
    Window* w = W(hwnd);
    return w && w->zoomed;
}

// Returns whether the window was disabled before, and sends WM_ENABLE only when the state really
// changes. Disabling also releases the capture and drops the focus if this window or one of its
// descendants holds it.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = W(hwnd);
    if (!w)
        return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        Send(*w, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        w->style |= WS_DISABLED;
        if (S().capture == hwnd)
            ReleaseCapture();
        if (S().focus && (S().focus == hwnd || IsChild(hwnd, S().focus)))
            SetFocus(HWND());
        Send(*w, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = W(hwnd);
    return w && !(w->style & WS_DISABLED);
}

void MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    SetWindowPos(hwnd, HWND(), x, y, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Announces a change of visibility before making it, then applies the position and settles
// activation. Showing an already visible window sends no WM_SHOWWINDOW.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = W(hwnd);
    if (!w || w == S().desktop)
        return FALSE;
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    if ((flags & SWP_SHOWWINDOW) && !wasVisible)
        Send(*w, WM_SHOWWINDOW, TRUE, 0);
    if ((flags & SWP_HIDEWINDOW) && wasVisible)
        Send(*w, WM_SHOWWINDOW, FALSE, 0);
    if (!W(hwnd))
        return FALSE;
    ApplyPosition(*w, insertAfter, x, y, cx, cy, flags);
    if (!W(hwnd))
        return FALSE;
    // Unless SWP_NOACTIVATE is given, even a plain move activates a visible top-level window.
    if (IsTopLevel(*w) && !(flags & SWP_NOACTIVATE) && (w->style & WS_VISIBLE))
        ActivateWindow(w, WA_ACTIVE);
    if (IsTopLevel(*w) && (flags & SWP_HIDEWINDOW) && S().active == hwnd)
        ActivateWindow(NextToActivate(*w), WA_ACTIVE);
    return TRUE;
}

// A visible top-level window is raised through activation. Child and hidden windows are just
// restacked, without activation.
void BringWindowToTop(HWND hwnd) {
    Window* w = W(hwnd);
    if (!w)
        return;
    if (IsTopLevel(*w) && (w->style & WS_VISIBLE)) {
        ActivateWindow(w, WA_ACTIVE);
    } else {
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void CloseWindow(HWND hwnd) {
    ShowWindow(hwnd, SW_MINIMIZE);
}

BOOL OpenIcon(HWND hwnd) {
    if (!IsIconic(hwnd))
        return FALSE;
    // This takes the restore path of SetPlacement, so a window that was maximised before it became
    // an icon is maximised again.
    ShowWindow(hwnd, SW_SHOWNORMAL);
    return TRUE;
}

void GetClientRect(HWND hwnd, LPRECT rect) {
    if (!rect)
        return;
    Window* w = W(hwnd);
    *rect =
        w ? RECT{0, 0, I16(w->client.right - w->client.left), I16(w->client.bottom - w->client.top)}
          : RECT{};
}

void GetWindowRect(HWND hwnd, LPRECT rect) {
    if (!rect)
        return;
    Window* w = W(hwnd);
    *rect = w ? WindowScreenRect(*w) : RECT{};
}

void ClientToScreen(HWND hwnd, LPPOINT point) {
    Window* w = W(hwnd);
    if (!w || !point)
        return;
    POINT o = ClientOrigin(*w);
    point->x = I16(point->x + o.x);
    point->y = I16(point->y + o.y);
}

void ScreenToClient(HWND hwnd, LPPOINT point) {
    Window* w = W(hwnd);
    if (!w || !point)
        return;
    POINT o = ClientOrigin(*w);
    point->x = I16(point->x - o.x);
    point->y = I16(point->y - o.y);
}

// Shifts the points by the difference of the two client origins. A null or unknown handle counts
// as the screen, with origin 0, 0. From origin 100, 50 to origin 30, 20, the point 5, 5 becomes
// 75, 35.
void MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    if (!points)
        return;
    POINT a = from && W(from) ? ClientOrigin(*W(from)) : POINT{};
    POINT b = to && W(to) ? ClientOrigin(*W(to)) : POINT{};
    for (UINT i = 0; i < count; ++i) {
        points[i].x = I16(points[i].x + a.x - b.x);
        points[i].y = I16(points[i].y + a.y - b.y);
    }
}

// The window under a screen point, as mouse input finds it. Child windows are asked
// WM_NCHITTEST on the way down; one that answers HTTRANSPARENT (a group box, a static) lets the
// point through to the windows beneath it. With `hit` given, it gets the found window's code
// (the window is asked once at most).
Window* win16::user::WindowAtPoint(POINT pt, int* hit) {
    Window* found = nullptr;
    std::optional<int> foundHit;
    Window* level = &Desktop();
    for (;;) {
        Window* next = nullptr;
        std::optional<int> nextHit;
        for (Window* c : level->children) {
            if (!(c->style & WS_VISIBLE) || !c->created)
                continue;
            // Disabled children let the point pass to what lies behind them, but a disabled
            // top-level window is still found.
            if (level != S().desktop && (c->style & WS_DISABLED))
                continue;
            RECT r = WindowScreenRect(*c);
            if (!PtInRect(&r, pt))
                continue;
            if (level != S().desktop) {
                // The answer is narrowed to a signed 16-bit value so that the negative
                // HTTRANSPARENT compares equal.
                int code = static_cast<std::int16_t>(
                    Send(*c, WM_NCHITTEST, 0, MAKELPARAM(WORD(pt.x), WORD(pt.y))));
                if (code == HTTRANSPARENT)
                    continue;
                nextHit = code;
            }
            next = c;
            break;
        }
        if (!next)
            break;
        found = next;
        foundHit = nextHit;
        RECT cr = ClientScreenRect(*next);
        // The search goes deeper only through the client area. On a frame or an icon the window
        // itself is the answer.
        if (IsIconicWindow(*next) || !PtInRect(&cr, pt))
            break;
        level = next;
    }
    // Only a top-level window reaches this point without a code, since children were asked on the
    // way down.
    if (hit && found) {
        *hit = foundHit ? *foundHit
                        : static_cast<std::int16_t>(
                              Send(*found, WM_NCHITTEST, 0, MAKELPARAM(WORD(pt.x), WORD(pt.y))));
    }
    return found;
}

HWND WindowFromPoint(POINT pt) {
    Window* found = WindowAtPoint(pt, nullptr);
    return found ? found->handle : HWND();
}

// Takes a point in the parent's client coordinates, the same system as the children's window
// rectangles, so nothing is converted. Hidden and disabled children count too. Outside the client
// area the result is null, and where no child matches it is the parent.
HWND ChildWindowFromPoint(HWND parent, POINT pt) {
    Window* p = W(parent);
    if (!p)
        return HWND();
    RECT client{0, 0, I16(p->client.right - p->client.left), I16(p->client.bottom - p->client.top)};
    if (!PtInRect(&client, pt))
        return HWND();
    for (Window* c : p->children)
        if (PtInRect(&c->window, pt))
            return c->handle;
    return parent;
}

void AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) {
    if (!rect)
        return;
    // Measures the frame on a trial window of 1000 by 1000 and widens the rectangle by what the
    // frame takes on each side. If the trial client area is 4, 24, 996, 996, the rectangle grows
    // by 4 at the left, right and bottom and by 24 at the top. Scroll bars are left out of the
    // measurement.
    Window probe;
    probe.style = style & ~(WS_HSCROLL | WS_VSCROLL);
    probe.window = RECT{0, 0, 1000, 1000};
    if (menu && !(style & WS_CHILD))
        probe.menu = HMENU(DWORD{1});
    FrameLayout f = LayoutFrame(probe);
    rect->left = I16(rect->left - f.client.left);
    rect->top = I16(rect->top - f.client.top);
    rect->right = I16(rect->right + (1000 - f.client.right));
    rect->bottom = I16(rect->bottom + (1000 - f.client.bottom));
}

namespace win16::user {

// The screen changed size: the desktop follows and maximised windows fill it again.
void OnScreenResized() {
    Window& d = Desktop();
    SIZE s = gdi::GetScreenSize();
    d.window = d.client = RECT{0, 0, s.cx, s.cy};
    // Handles are collected instead of pointers because the messages sent while resizing one
    // window may destroy another.
    std::vector<HWND> zoomed;
    for (Window* t : d.children)
        if (t->zoomed)
            zoomed.push_back(t->handle);
    for (HWND h : zoomed) {
        Window* w = W(h);
        if (!w)
            continue;
        RECT r = ZoomRect(*w);
        ApplyPosition(*w, HWND(), r.left, r.top, r.right - r.left, r.bottom - r.top,
                      SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ExposeScreenRect(d.window);
}

}  // namespace win16::user
