// The non-client area the window manager gives each window: frame, caption with its boxes,
// menu bar and scroll bars, and hit testing over them.
#include "user/state.h"

#include <strings.h>

namespace win16::user {

namespace {

std::int16_t I16(int v) {
    return static_cast<std::int16_t>(v);
}

RECT R(int l, int t, int r, int b) {
    return RECT{I16(l), I16(t), I16(r), I16(b)};
}

// Right and bottom edges are outside, so two parts that touch never both claim a point.
bool In(const RECT& r, POINT p) {
    return PtInRect(&r, p) != 0;
}

}  // namespace

// A dialog with DS_MODALFRAME (0x80, a style bit of the dialog class) has the dialog frame
// beside its caption.
bool IsModalFrameDialog(const Window& w) {
    // WS_CAPTION windows of other classes can carry the same bit, so the class name must match as
    // well, in any case.
    return (w.style & 0x80) && w.cls && strcasecmp(w.cls->name.c_str(), "#32770") == 0;
}

// Works from the outside in: `in` starts inside the border, each part cuts its strip off, and what
// remains is the client area. Coordinates count from the window's own top left corner.
FrameLayout LayoutFrame(const Window& w) {
    FrameLayout f;
    int width = w.window.right - w.window.left;
    int height = w.window.bottom - w.window.top;
    // A minimised window has no frame parts; its client area is everything.
    if (w.style & WS_MINIMIZE) {
        f.client = R(0, 0, width, height);
        return f;
    }
    // The first match wins. WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so a plain captioned
    // window fails the second test and gets the thin border.
    if (w.style & WS_THICKFRAME) {
        f.border = GetSystemMetrics(SM_CXFRAME);
        f.thick = true;
    } else if ((w.style & WS_CAPTION) == WS_DLGFRAME || IsModalFrameDialog(w)) {
        f.border = GetSystemMetrics(SM_CXDLGFRAME);
        f.dialogFrame = true;
    } else if (w.style & WS_BORDER) {
        f.border = GetSystemMetrics(SM_CXBORDER);
    }
    int b = f.border;
    RECT in = R(b, b, width - b, height - b);
    // Both bits are needed; a test for nonzero would give a caption to a window with just
    // WS_BORDER.
    if ((w.style & WS_CAPTION) == WS_CAPTION) {
        int box = GetSystemMetrics(SM_CXSIZE);
        int bar = GetSystemMetrics(SM_CYCAPTION) - 2;  // the bar, less the top border and rule
        f.caption = R(in.left, in.top, in.right, in.top + bar);
        // Without a maximise box the minimise box takes the corner.
        int right = in.right;
        if (w.style & WS_SYSMENU)
            f.sysBox = R(in.left, in.top, in.left + box, in.top + bar);
        if (w.style & WS_MAXIMIZEBOX) {
            f.maxBox = R(right - box, in.top, right, in.top + bar);
            right -= box;
        }
        if (w.style & WS_MINIMIZEBOX)
            f.minBox = R(right - box, in.top, right, in.top + bar);
        // The extra pixel is the rule under the bar: a caption metric of 20 gives a bar of 18 and
        // moves the top by 19.
        in.top = I16(in.top + bar + 1);
    }
    if (!(w.style & WS_CHILD) && w.menu) {
        int bar = GetSystemMetrics(SM_CYMENU) - 1;
        f.menuBar = R(in.left, in.top, in.right, in.top + bar);
        in.top = I16(in.top + bar + 1);
    }
    int vs = GetSystemMetrics(SM_CXVSCROLL), hs = GetSystemMetrics(SM_CYHSCROLL);
    // A bar that does not fit is left out. Both are decided before either is cut, as each one's
    // length depends on the other.
    bool hasV = (w.style & WS_VSCROLL) && in.right - in.left >= vs;
    bool hasH = (w.style & WS_HSCROLL) && in.bottom - in.top >= hs;
    if (hasV) {
        // With 16-pixel bars in a 100 by 80 interior, this spans y 0 to 64, the horizontal bar x 0
        // to 84, and the size box the last 16 by 16.
        f.vscroll = R(in.right - vs, in.top, in.right, in.bottom - (hasH ? hs : 0));
        in.right = I16(in.right - vs);
    }
    if (hasH) {
        f.hscroll = R(in.left, in.bottom - hs, in.right, in.bottom);
        in.bottom = I16(in.bottom - hs);
    }
    if (hasH && hasV)
        f.sizeBox = R(in.right, in.bottom, in.right + vs, in.bottom + hs);
    // Keeps the client area of a very small window empty, never negative.
    if (in.right < in.left)
        in.right = in.left;
    if (in.bottom < in.top)
        in.bottom = in.top;
    f.client = in;
    return f;
}

int FrameHitTest(const Window& w, POINT screen) {
    RECT wr = WindowScreenRect(w);
    if (!In(wr, screen))
        return HTNOWHERE;
    POINT p{I16(screen.x - wr.left), I16(screen.y - wr.top)};
    FrameLayout f = LayoutFrame(w);
    // Must precede the client test, since a minimised window's client area covers all of it.
    if (w.style & WS_MINIMIZE)
        return HTCAPTION;
    if (In(f.client, p))
        return HTCLIENT;
    // The boxes lie within the caption rectangle, so they are tested before it.
    if (In(f.sysBox, p))
        return HTSYSMENU;
    if (In(f.minBox, p))
        return HTMINBUTTON;
    if (In(f.maxBox, p))
        return HTMAXBUTTON;
    if (In(f.caption, p))
        return HTCAPTION;
    if (In(f.menuBar, p))
        return HTMENU;
    if (In(f.vscroll, p))
        return HTVSCROLL;
    if (In(f.hscroll, p))
        return HTHSCROLL;
    if (In(f.sizeBox, p))
        return (w.style & WS_THICKFRAME) ? HTGROWBOX : HTNOWHERE;
    // Only a thick frame that is not maximised goes on to the sizing codes.
    if (!f.thick || w.zoomed)
        return f.border ? HTBORDER : HTNOWHERE;
    int width = wr.right - wr.left, height = wr.bottom - wr.top;
    // Corners reach along the edges by this length: with a border of 4 and a corner of 18, (2, 10)
    // is top left and (2, 50) is plain left.
    int corner = GetSystemMetrics(SM_CXSIZE);
    bool left = p.x < f.border, right = p.x >= width - f.border;
    bool top = p.y < f.border, bottom = p.y >= height - f.border;
    bool nearLeft = p.x < corner, nearRight = p.x >= width - corner;
    bool nearTop = p.y < corner, nearBottom = p.y >= height - corner;
    // Corners come before edges, which would otherwise claim these points.
    if ((top && nearLeft) || (left && nearTop))
        return HTTOPLEFT;
    if ((top && nearRight) || (right && nearTop))
        return HTTOPRIGHT;
    if ((bottom && nearLeft) || (left && nearBottom))
        return HTBOTTOMLEFT;
    if ((bottom && nearRight) || (right && nearBottom))
        return HTBOTTOMRIGHT;
    if (top)
        return HTTOP;
    if (bottom)
        return HTBOTTOM;
    if (left)
        return HTLEFT;
    if (right)
        return HTRIGHT;
    // Reached by inner lines that belong to no part, such as the rule under the caption.
    return HTBORDER;
}

}  // namespace win16::user
