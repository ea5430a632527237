// Standard scroll bars (WS_HSCROLL, WS_VSCROLL): range and position, drawing, and tracking
// the mouse over arrows, page areas and the thumb with WM_HSCROLL/WM_VSCROLL and SB_ codes.
#include "user/draw.h"

#include <algorithm>

namespace win16::user {

namespace {

std::int16_t I16(int v) {
    return static_cast<std::int16_t>(v);
}

// The parts of a bar along its length: arrow, page areas, thumb.
struct BarGeometry {
    bool vertical = true;
    RECT bar{};
    RECT lineUp{};
    RECT lineDown{};
    RECT track{};
    RECT thumb{};  // empty when the range is empty or there is no room
};

// Any value but SB_HORZ selects vscroll. A scroll-bar control therefore keeps its state there even
// when it is horizontal, and its direction has to come from IsVertical.
ScrollBarState& StateOf(Window& w, int bar) {
    return bar == SB_HORZ ? w.hscroll : w.vscroll;
}

// Lays out the parts from the bar's rectangle and state. A trackPos replaces the stored position,
// so that a drag can show the thumb somewhere the program has not yet set.
BarGeometry Geometry(const ScrollBarState& s, const RECT& bar, bool vertical,
                     std::optional<int> trackPos = std::nullopt) {
    BarGeometry g;
    g.vertical = vertical;
    g.bar = bar;
    int len = vertical ? bar.bottom - bar.top : bar.right - bar.left;
    // On a short bar the arrows share the length: with 20 pixels and a metric of 16 each gets 10,
    // and the track is empty.
    int arrow = std::min(vertical ? GetSystemMetrics(SM_CYVSCROLL) : GetSystemMetrics(SM_CXHSCROLL),
                         len / 2);
    int thumb = vertical ? GetSystemMetrics(SM_CYVTHUMB) : GetSystemMetrics(SM_CXHTHUMB);
    auto span = [&](int from, int to) {
        return vertical ? RECT{bar.left, I16(from), bar.right, I16(to)}
                        : RECT{I16(from), bar.top, I16(to), bar.bottom};
    };
    int start = vertical ? bar.top : bar.left;
    int end = start + len;
    g.lineUp = span(start, start + arrow);
    g.lineDown = span(end - arrow, end);
    g.track = span(start + arrow, end - arrow);
    int trackLen = len - 2 * arrow;
    // The first test also keeps the division below from dividing by zero and gives clamp its
    // bounds in order. The second leaves out a thumb that does not fit.
    if (s.max > s.min && trackLen >= thumb) {
        int pos = std::clamp(trackPos.value_or(s.pos), s.min, s.max);
        // The thumb's leading edge travels over the track less the thumb's own length. With start
        // 0, arrows of 16, a track of 100, a thumb of 20 and range 0 to 100, position 50 gives 16
        // + 50 * 80 / 100 = 56.
        int at =
            start + arrow +
            static_cast<int>(static_cast<long>(pos - s.min) * (trackLen - thumb) / (s.max - s.min));
        g.thumb = span(at, at + thumb);
    }
    return g;
}

// Callers pass -1 when nothing is pressed; 0 would not do, because it is SB_LINEUP.
void DrawBar(HDC dc, const BarGeometry& g, int pressedPart) {
    FillSys(dc, g.bar, COLOR_SCROLLBAR);
    FrameSys(dc, g.bar, COLOR_WINDOWFRAME);
    Arrow up = g.vertical ? Arrow::Up : Arrow::Left;
    Arrow down = g.vertical ? Arrow::Down : Arrow::Right;
    DrawButtonFace(dc, g.lineUp, pressedPart == SB_LINEUP, true);
    DrawArrow(dc, g.lineUp, up, COLOR_BTNTEXT);
    DrawButtonFace(dc, g.lineDown, pressedPart == SB_LINEDOWN, true);
    DrawArrow(dc, g.lineDown, down, COLOR_BTNTEXT);
    if (!RectEmpty(g.thumb))
        DrawButtonFace(dc, g.thumb, false, true);
    if (pressedPart == SB_PAGEUP || pressedPart == SB_PAGEDOWN) {
        // The pressed page area runs from one end of the track to the near edge of the thumb.
        RECT page = g.track;
        if (!RectEmpty(g.thumb)) {
            if (g.vertical) {
                if (pressedPart == SB_PAGEUP)
                    page.bottom = g.thumb.top;
                else
                    page.top = g.thumb.bottom;
            } else {
                if (pressedPart == SB_PAGEUP)
                    page.right = g.thumb.left;
                else
                    page.left = g.thumb.right;
            }
        }
        // Leaves one pixel out on each long side, so that the inversion does not touch the frame
        // drawn there.
        if (g.vertical)
            InflateRect(&page, -1, 0);
        else
            InflateRect(&page, 0, -1);
        InvertRect(dc, &page);
    }
}

// Must stay apart from the SB_ codes, 0 to 8, because PartAt returns both kinds and the other
// parts are sent on unchanged as the notification code.
constexpr int kThumb = 100;  // the thumb as a part

int PartAt(const BarGeometry& g, POINT p) {
    if (PtInRect(&g.lineUp, p))
        return SB_LINEUP;
    if (PtInRect(&g.lineDown, p))
        return SB_LINEDOWN;
    // The thumb lies inside the track, so it has to be tested first.
    if (PtInRect(&g.thumb, p))
        return kThumb;
    if (!PtInRect(&g.track, p))
        return -1;
    // Without a thumb there is nothing to page around, and a press on the track does nothing.
    if (RectEmpty(g.thumb))
        return -1;
    int at = g.vertical ? p.y : p.x;
    int thumbStart = g.vertical ? g.thumb.top : g.thumb.left;
    return at < thumbStart ? SB_PAGEUP : SB_PAGEDOWN;
}

// The position the thumb would have with its leading edge at `edge` along the track.
int PosAt(const ScrollBarState& s, const BarGeometry& g, int edge) {
    // Reverses the calculation in Geometry. The thumb's length comes off the track because the
    // leading edge cannot go further than that.
    int thumb = g.vertical ? g.thumb.bottom - g.thumb.top : g.thumb.right - g.thumb.left;
    int start = g.vertical ? g.track.top : g.track.left;
    int len = (g.vertical ? g.track.bottom - g.track.top : g.track.right - g.track.left) - thumb;
    // A thumb as long as the track has no room to move, and the division below would be by zero.
    if (len <= 0)
        return s.min;
    int off = std::clamp(edge - start, 0, len);
    // Adding len / 2 rounds to the nearest position. With a track from 16 to 116, a thumb of 20
    // and range 0 to 100, edge 59 gives offset 43 and (4300 + 40) / 80 = 54, where plain division
    // gives 53.
    return s.min + static_cast<int>((static_cast<long>(off) * (s.max - s.min) + len / 2) / len);
}

bool IsVertical(const Window& w, int bar) {
    return bar == SB_VERT || (bar == SB_CTL && (w.style & SBS_VERT));
}

// Where the bar lies in window coordinates: in the frame, or a control's whole window.
RECT SiteRect(Window& w, int bar) {
    if (bar == SB_CTL)
        return RECT{0, 0, I16(w.window.right - w.window.left), I16(w.window.bottom - w.window.top)};
    FrameLayout f = LayoutFrame(w);
    return bar == SB_HORZ ? f.hscroll : f.vscroll;
}

BarGeometry SiteGeometry(Window& w, int bar, std::optional<int> trackPos = std::nullopt) {
    return Geometry(StateOf(w, bar), SiteRect(w, bar), IsVertical(w, bar), trackPos);
}

// Paints straight to the window's DC rather than waiting for WM_PAINT, so the change shows even
// while the modal loop is running.
void RedrawBar(Window& w, int bar, int pressedPart, std::optional<int> trackPos) {
    RECT r = SiteRect(w, bar);
    if (RectEmpty(r) || !IsVisibleOnScreen(w))
        return;
    HDC dc = MakeWindowDC(w, false, nullptr);
    DrawBar(dc, SiteGeometry(w, bar, trackPos), pressedPart);
    DeleteDC(dc);
}

// A window's own bars tell the window; a scroll-bar control tells its parent, naming itself in
// the high word.
void Notify(Window& w, int bar, WPARAM code, int pos) {
    UINT message = IsVertical(w, bar) ? WM_VSCROLL : WM_HSCROLL;
    // A control without a parent, or directly on the desktop, tells nobody. The position travels
    // as the low 16 bits of lParam in either case.
    if (bar == SB_CTL) {
        if (w.parent && w.parent != &Desktop())
            SendMessage(w.parent->handle, message, code,
                        MAKELPARAM(static_cast<WORD>(pos), static_cast<WORD>(w.handle.value)));
        return;
    }
    SendMessage(w.handle, message, code, MAKELPARAM(static_cast<WORD>(pos), 0));
}

bool ValidBar(int bar) {
    return bar == SB_HORZ || bar == SB_VERT || bar == SB_CTL;
}

}  // namespace

void DrawScrollBars(Window& w, HDC dc, const FrameLayout& f) {
    if (!RectEmpty(f.vscroll))
        DrawBar(dc, Geometry(w.vscroll, f.vscroll, true), -1);
    if (!RectEmpty(f.hscroll))
        DrawBar(dc, Geometry(w.hscroll, f.hscroll, false), -1);
    if (!RectEmpty(f.sizeBox))
        FillSys(dc, f.sizeBox, COLOR_BTNFACE);
}

// The modal loop of a press on a scroll bar: arrows and page areas repeat while held (after a
// first delay), the thumb follows the mouse with SB_THUMBTRACK and ends with SB_THUMBPOSITION;
// every press ends with SB_ENDSCROLL.
void ScrollBarButtonDown(Window& w, int bar, POINT screen) {
    // Each notification runs program code that may destroy the window, so the loop keeps the
    // handle and looks the window up again before using it.
    HWND h = w.handle;
    RECT origin = WindowScreenRect(w);
    POINT p{I16(screen.x - origin.left), I16(screen.y - origin.top)};
    BarGeometry g = SiteGeometry(w, bar);
    int part = PartAt(g, p);
    if (part < 0)
        return;
    // With the capture, moves and the button's release arrive here even when the mouse has left
    // the window.
    SetCapture(h);
    // The distance from the thumb's leading edge to the mouse, kept so that the thumb does not
    // jump when first moved. Thumb at 56 and press at 60 give 4; moving to 70 then puts the edge
    // at 66.
    int grab = (g.vertical ? p.y - g.thumb.top : p.x - g.thumb.left);
    // Starting from the stored position means that a press without movement sends no
    // SB_THUMBTRACK, and its SB_THUMBPOSITION reports the position unchanged.
    int trackPos = StateOf(w, bar).pos;
    // An arrow or page area acts once at the press itself, before any repeat delay.
    if (part != kThumb) {
        RedrawBar(w, bar, part, std::nullopt);
        Notify(w, bar, static_cast<WPARAM>(part), 0);
        if (!W(h)) {
            ReleaseCapture();
            return;
        }
    }
    DWORD nextRepeat = Now() + 400;
    bool inside = true;
    for (;;) {
        Window* still = W(h);
        if (!still)
            return;
        MSG m;
        if (!PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) {
            // The signed difference stays right when the clock wraps: with Now() at 0xFFFFFFF0 and
            // nextRepeat at 0x10 it is -32, so the time has not come yet.
            if (part != kThumb && inside && static_cast<LONG>(Now() - nextRepeat) >= 0) {
                // Keep repeating only while the press stays on its part.
                BarGeometry now = SiteGeometry(*still, bar);
                POINT c{I16(S().cursor.x - origin.left), I16(S().cursor.y - origin.top)};
                if (PartAt(now, c) == part)
                    Notify(*still, bar, static_cast<WPARAM>(part), 0);
                // The next time is set even when nothing was sent, or the loop would come straight
                // back here without waiting.
                nextRepeat = Now() + 50;
                continue;
            }
            // Dragging the thumb has no repeat to keep time for, so it waits for input alone.
            WaitForInput(part != kThumb ? std::optional<DWORD>(nextRepeat) : std::nullopt);
            continue;
        }
        POINT c{I16(m.pt.x - origin.left), I16(m.pt.y - origin.top)};
        if (m.message == WM_MOUSEMOVE) {
            if (part == kThumb) {
                int edge = (g.vertical ? c.y : c.x) - grab;
                int pos = PosAt(StateOf(*still, bar), g, edge);
                // Several pixels can map to one position, so the program hears only of real
                // changes.
                if (pos != trackPos) {
                    trackPos = pos;
                    // Draws the thumb at the dragged position without storing it. The stored
                    // position changes only if the program calls SetScrollPos.
                    RedrawBar(*still, bar, -1, trackPos);
                    Notify(*still, bar, SB_THUMBTRACK, pos);
                }
            } else {
                BarGeometry now = SiteGeometry(*still, bar);
                bool on = PartAt(now, c) == part;
                if (on != inside) {
                    // This also holds back the repeat above, so sliding off the part shows it
                    // released and pauses it, and sliding back resumes both.
                    inside = on;
                    RedrawBar(*still, bar, inside ? part : -1, std::nullopt);
                }
            }
        } else if (m.message == WM_LBUTTONUP) {
            break;
        } else if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
            // Escape leaves by the same path as releasing the button, closing notifications
            // included.
            break;
        } else if ((m.message < WM_KEYFIRST || m.message > WM_KEYLAST) &&
                   (m.message < WM_MOUSEFIRST || m.message > WM_MOUSELAST)) {
            // Painting, timers and the like go on during the press. Key and mouse messages not
            // handled above are dropped, so they reach no window.
            DispatchMessage(&m);
        }
    }
    // The capture is given up before the closing notifications, so program code that they run does
    // not find it still held.
    ReleaseCapture();
    // The window is looked up before each step, since the notification before it may have
    // destroyed it. SB_THUMBPOSITION has to come before SB_ENDSCROLL.
    if (Window* still = W(h); still && part == kThumb)
        Notify(*still, bar, SB_THUMBPOSITION, trackPos);
    if (Window* still = W(h))
        Notify(*still, bar, SB_ENDSCROLL, 0);
    // Draws from the stored position again: a thumb that was dragged goes back if the program did
    // not take over the new position.
    if (Window* still = W(h))
        RedrawBar(*still, bar, -1, std::nullopt);
}

}  // namespace win16::user

using namespace win16::user;

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    Window* w = W(hwnd);
    if (!w || !ValidBar(bar))
        return 0;
    ScrollBarState& s = StateOf(*w, bar);
    int old = s.pos;
    // SetScrollRange stores its limits as given, so they may be in reverse order; clamp needs the
    // lower one first. In a range of 0 to 10, position 15 is stored as 10.
    s.pos = std::clamp(pos, std::min(s.min, s.max), std::max(s.min, s.max));
    if (redraw)
        RedrawBar(*w, bar, -1, std::nullopt);
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    Window* w = W(hwnd);
    if (!w || !ValidBar(bar))
        return 0;
    return StateOf(*w, bar).pos;
}

void SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
    Window* w = W(hwnd);
    if (!w || !ValidBar(bar))
        return;
    ScrollBarState& s = StateOf(*w, bar);
    s.min = minPos;
    s.max = maxPos;
    // A narrower range pulls the position in: 80 becomes 50 when the range changes to 0 to 50.
    s.pos = std::clamp(s.pos, std::min(minPos, maxPos), std::max(minPos, maxPos));
    // As in Windows, an empty range hides a window's own scroll bar and a real one shows it.
    if (bar != SB_CTL)
        ShowScrollBar(hwnd, bar, minPos != maxPos);
    if (redraw)
        RedrawBar(*w, bar, -1, std::nullopt);
}

// Both results are 0 for an invalid window or bar, and either pointer may be null.
void GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
    Window* w = W(hwnd);
    int lo = 0, hi = 0;
    if (w && ValidBar(bar)) {
        lo = StateOf(*w, bar).min;
        hi = StateOf(*w, bar).max;
    }
    if (minPos)
        *minPos = lo;
    if (maxPos)
        *maxPos = hi;
}

void ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    Window* w = W(hwnd);
    if (!w)
        return;
    // A control is a window of its own, so it is shown or hidden as one instead of through style
    // bits.
    if (bar == SB_CTL) {
        ShowWindow(hwnd, show ? SW_SHOWNA : SW_HIDE);
        return;
    }
    // Any value other than SB_HORZ and SB_VERT here means both bars.
    DWORD bits = bar == SB_HORZ   ? WS_HSCROLL
                 : bar == SB_VERT ? WS_VSCROLL
                                  : WS_HSCROLL | WS_VSCROLL;
    DWORD style = show ? (w->style | bits) : (w->style & ~bits);
    // Nothing changes, so the frame is not laid out again. SetScrollRange relies on this, as it
    // calls here on each change of range.
    if (style == w->style)
        return;
    w->style = style;
    // Size, place and order stay as they are; SWP_FRAMECHANGED makes the window work out its frame
    // again, with or without room for the bar.
    SetWindowPos(hwnd, HWND(), 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

namespace win16::user {

namespace {

// The code a key gives a focused scroll-bar control: the arrows step a line, Page Up and Page
// Down a page, Home and End go to the ends; other keys give none.
std::optional<WPARAM> KeyScrollCode(int key) {
    switch (key) {
        case VK_UP:
        case VK_LEFT:
            return SB_LINEUP;
        case VK_DOWN:
        case VK_RIGHT:
            return SB_LINEDOWN;
        case VK_PRIOR:
            return SB_PAGEUP;
        case VK_NEXT:
            return SB_PAGEDOWN;
        case VK_HOME:
            return SB_TOP;
        case VK_END:
            return SB_BOTTOM;
        default:
            return std::nullopt;
    }
}

// The scroll-bar control: the whole window is one bar (SBS_VERT or horizontal) that tells its
// parent with WM_VSCROLL/WM_HSCROLL, its own handle in lParam's high word.
LRESULT ScrollBarControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = W(hwnd);
    switch (message) {
        // Reports the background as erased because DrawBar fills the whole window; erasing first
        // would only flicker.
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            DrawBar(dc, SiteGeometry(*w, SB_CTL), -1);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_LBUTTONDOWN:
        // The class has CS_DBLCLKS, so the second of two quick presses arrives as a double click
        // and has to scroll like the first.
        case WM_LBUTTONDBLCLK: {
            POINT p = UnpackPoint(lParam);
            // ScrollBarButtonDown expects screen coordinates. It returns only when the press is
            // over.
            ClientToScreen(hwnd, &p);
            ScrollBarButtonDown(*w, SB_CTL, p);
            return 0;
        }
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        // Tells a dialog to leave the arrow keys to this control instead of moving the focus with
        // them.
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS;
        case WM_KEYDOWN:
            // The control does not move its own thumb; the parent does that with SetScrollPos when
            // it handles the message.
            if (const std::optional<WPARAM> code = KeyScrollCode(static_cast<int>(wParam)))
                Notify(*w, SB_CTL, *code, GetScrollPos(hwnd, SB_CTL));
            return 0;
        case WM_KEYUP:
            // Releasing a scrolling key closes the series, as releasing the mouse button does.
            if (KeyScrollCode(static_cast<int>(wParam)))
                Notify(*w, SB_CTL, SB_ENDSCROLL, GetScrollPos(hwnd, SB_CTL));
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

void RegisterScrollBarClass() {
    // Makes a repeated call harmless, as the class is registered only once.
    if (FindClass("ScrollBar"))
        return;
    WNDCLASS wc;
    // Every part's place depends on the window's size, so a change in either direction has to
    // repaint the whole bar.
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ScrollBarControlProc;
    wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
    wc.lpszClassName = "ScrollBar";
    RegisterClass(&wc);
}

}  // namespace win16::user
