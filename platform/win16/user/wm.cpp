// The window manager: drawing frames, captions and their boxes the way Windows 3.0 does, the
// system commands, and moving and sizing windows by mouse or keyboard.
#include "user/draw.h"
#include "user/menu.h"

#include <algorithm>

namespace win16::user {

// Draws window frames and turns mouse and system commands on them into actions.
// NonClientButtonDown starts from a hit-test code and SysCommand from a command, and both lead to
// menus, scroll bars or the modal loops below. Those loops take the mouse capture and fetch
// messages themselves until the action ends, passing on what they don't use. Moves and sizes end
// in SetWindowPos, while the caption boxes send WM_SYSCOMMAND, which reaches the window procedure
// first. Frame drawing works in coordinates relative to the window's corner, and dragging works in
// screen coordinates.
void DrawMenuBarIn(Window& w, HDC dc, const RECT& bar);
void DrawScrollBars(Window& w, HDC dc, const FrameLayout& f);
void ScrollBarButtonDown(Window& w, int bar, POINT screen);
void MenuLoopFromKey(Window& w, char mnemonic);
void MenuLoopFromMouse(Window& w, int hit, POINT screen);

namespace {

std::int16_t I16(int v) {
    return static_cast<std::int16_t>(v);
}

RECT R(int l, int t, int r, int b) {
    return RECT{I16(l), I16(t), I16(r), I16(b)};
}

bool IsActiveFrame(const Window& w) {
    return w.frameActive;
}

void DrawSysBox(HDC dc, const RECT& r) {
    FillSys(dc, r, COLOR_BTNFACE);
    // The system box's bar, white with a dark outline and shadow, as in Windows 3.0.
    int h = r.bottom - r.top;
    // The bar is three rows high around the middle. In a box 18 by 18 at 0, 0 it covers 3, 7, 14,
    // 10, so the outline leaves one white row inside. The shadow is filled first so that the bar
    // covers all but its lower right edge.
    RECT bar = R(r.left + 3, r.top + h / 2 - 2, r.right - 4, r.top + h / 2 + 1);
    RECT shadow = bar;
    OffsetRect(&shadow, 1, 1);
    FillSys(dc, shadow, COLOR_BTNSHADOW);
    FillRect(dc, &bar, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FrameSys(dc, bar, COLOR_WINDOWFRAME);
    RECT edge = R(r.right - 1, r.top, r.right, r.bottom);
    FillSys(dc, edge, COLOR_WINDOWFRAME);
}

void DrawCaptionButton(HDC dc, const RECT& r, bool maximise, bool restore, bool pressed) {
    RECT face = r;
    RECT edge = R(r.left, r.top, r.left + 1, r.bottom);
    FillSys(dc, edge, COLOR_WINDOWFRAME);
    // The leftmost column is the dark dividing line, so the button face starts one pixel further
    // right.
    face.left = I16(face.left + 1);
    DrawButtonFace(dc, face, pressed, false);
    // The shift comes after the face is drawn, so only the arrow moves when the button is pressed.
    if (pressed)
        OffsetRect(&face, 1, 1);
    // The restore sign is an up arrow above a down arrow. Their halves overlap by two rows to sit
    // close together: a face 18 high from 0 gives the upper one rows 0 to 10 and the lower one 8
    // to 18.
    if (restore) {
        RECT up = face, down = face;
        up.bottom = I16(face.top + (face.bottom - face.top) / 2 + 1);
        down.top = I16(up.bottom - 2);
        DrawArrow(dc, up, Arrow::Up, COLOR_BTNTEXT);
        DrawArrow(dc, down, Arrow::Down, COLOR_BTNTEXT);
    } else {
        DrawArrow(dc, face, maximise ? Arrow::Up : Arrow::Down, COLOR_BTNTEXT);
    }
}

void DrawCaption(Window& w, HDC dc, const FrameLayout& f, int pressedHit) {
    bool active = IsActiveFrame(w);
    FillSys(dc, f.caption, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    RECT rule = R(f.caption.left, f.caption.bottom, f.caption.right, f.caption.bottom + 1);
    FillSys(dc, rule, COLOR_WINDOWFRAME);
    // The title gets what the boxes leave over. The minimise box is handled after the maximise box
    // because its left edge is the one that finally bounds the text.
    RECT text = f.caption;
    if (!RectEmpty(f.sysBox)) {
        DrawSysBox(dc, f.sysBox);
        text.left = f.sysBox.right;
    }
    if (!RectEmpty(f.maxBox)) {
        DrawCaptionButton(dc, f.maxBox, true, w.zoomed, pressedHit == HTMAXBUTTON);
        text.right = f.maxBox.left;
    }
    if (!RectEmpty(f.minBox)) {
        DrawCaptionButton(dc, f.minBox, false, false, pressedHit == HTMINBUTTON);
        text.right = f.minBox.left;
    }
    COLORREF color = GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_WINDOWTEXT);
    DrawLabel(dc, text, w.text, color, kAlignCenter | kPlainText);
}

// Draws nothing for a border of 0 and a single line for 1. Wider borders get an outer line, a
// coloured band and an inner line. A dialog frame takes the caption colours for its band, other
// frames the border colours.
void DrawBorder(Window& w, HDC dc, const FrameLayout& f) {
    int width = w.window.right - w.window.left, height = w.window.bottom - w.window.top;
    RECT outer = R(0, 0, width, height);
    if (f.border == 0)
        return;
    FrameSys(dc, outer, COLOR_WINDOWFRAME);
    if (f.border == 1)
        return;
    bool active = IsActiveFrame(w);
    int band = f.dialogFrame ? (active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION)
                             : (active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
    RECT in = outer;
    InflateRect(&in, -1, -1);
    // With a border of 4 on a window 100 by 80, the outer line is at the edge, the band fills two
    // pixels from 1 to 3, and the inner line runs round 3, 3, 97, 77.
    int b = f.border;
    // The band between the outer and the inner line, on four sides.
    FillSys(dc, R(in.left, in.top, in.right, b - 1), band);
    FillSys(dc, R(in.left, height - b + 1, in.right, in.bottom), band);
    FillSys(dc, R(in.left, b - 1, b - 1, height - b + 1), band);
    FillSys(dc, R(width - b + 1, b - 1, in.right, height - b + 1), band);
    RECT inner = R(b - 1, b - 1, width - b + 1, height - b + 1);
    FrameSys(dc, inner, COLOR_WINDOWFRAME);
    // A maximised window gets no notches, as it cannot be sized.
    if (f.thick && !w.zoomed) {
        // Notches across the frame mark where sizing from a corner begins.
        int c = GetSystemMetrics(SM_CXSIZE) + b;
        FillSys(dc, R(c, 0, c + 1, b), COLOR_WINDOWFRAME);
        FillSys(dc, R(width - c - 1, 0, width - c, b), COLOR_WINDOWFRAME);
        FillSys(dc, R(c, height - b, c + 1, height), COLOR_WINDOWFRAME);
        FillSys(dc, R(width - c - 1, height - b, width - c, height), COLOR_WINDOWFRAME);
        FillSys(dc, R(0, c, b, c + 1), COLOR_WINDOWFRAME);
        FillSys(dc, R(0, height - c - 1, b, height - c), COLOR_WINDOWFRAME);
        FillSys(dc, R(width - b, c, width, c + 1), COLOR_WINDOWFRAME);
        FillSys(dc, R(width - b, height - c - 1, width, height - c), COLOR_WINDOWFRAME);
    }
}

void DrawIconic(Window& w, HDC dc) {
    int width = w.window.right - w.window.left, height = w.window.bottom - w.window.top;
    RECT r = R(0, 0, width, height);
    HICON icon = w.cls->icon ? w.cls->icon : LoadIcon(HINSTANCE(), IDI_APPLICATION);
    FillSys(dc, r, COLOR_BACKGROUND);
    DrawIcon(dc, 0, 0, icon);
}

// Paints everything outside the client area. `pressedHit` names the caption box to draw pressed,
// or is HTNOWHERE for none. A minimised window shows its icon instead of a frame.
void PaintFrameWith(Window& w, int pressedHit) {
    if (!IsVisibleOnScreen(w))
        return;
    HDC dc = MakeWindowDC(w, false, nullptr);
    FrameLayout f = LayoutFrame(w);
    if (w.style & WS_MINIMIZE) {
        DrawIconic(w, dc);
        DeleteDC(dc);
        return;
    }
    RECT client = f.client;
    // Clipping the client area out keeps the frame drawing from touching the window's contents.
    ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
    DrawBorder(w, dc, f);
    if (!RectEmpty(f.caption))
        DrawCaption(w, dc, f, pressedHit);
    if (!RectEmpty(f.menuBar)) {
        DrawMenuBarIn(w, dc, f.menuBar);
        RECT rule = R(f.menuBar.left, f.menuBar.bottom, f.menuBar.right, f.menuBar.bottom + 1);
        FillSys(dc, rule, COLOR_WINDOWFRAME);
    }
    DrawScrollBars(w, dc, f);
    DeleteDC(dc);
}

// The outline a move or size drags, drawn by inverting so that drawing it again erases it.
void DrawDragOutline(const RECT& r, int thickness) {
    HDC dc = gdi::CreateScreenDC(POINT{}, HRGN());
    HBRUSH old = static_cast<HBRUSH>(SelectObject(dc, GetStockObject(GRAY_BRUSH)));
    int t = thickness, wdt = r.right - r.left, h = r.bottom - r.top;
    PatBlt(dc, r.left, r.top, wdt, t, PATINVERT);
    PatBlt(dc, r.left, r.bottom - t, wdt, t, PATINVERT);
    // The side strips start below the top strip and stop above the bottom one. If they overlapped,
    // the corners would be inverted twice and vanish from the outline.
    PatBlt(dc, r.left, r.top + t, t, h - 2 * t, PATINVERT);
    PatBlt(dc, r.right - t, r.top + t, t, h - 2 * t, PATINVERT);
    SelectObject(dc, old);
    DeleteDC(dc);
}

// Works from the rectangle at the start of the drag and the total distance, so a drag past the
// minimum size and back leaves no drift. A hit code that names no edge returns the rectangle
// unchanged.
RECT DragRect(const RECT& start, int hit, int dx, int dy, bool move) {
    RECT r = start;
    if (move) {
        OffsetRect(&r, dx, dy);
        return r;
    }
    int minW = GetSystemMetrics(SM_CXMINTRACK), minH = GetSystemMetrics(SM_CYMINTRACK);
    bool left = hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT;
    bool right = hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT || hit == HTGROWBOX;
    bool top = hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT;
    bool bottom =
        hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT || hit == HTGROWBOX;
    // The opposite edge stays fixed. With edges at 100 and 300, a minimum width of 100 and dx of
    // 250, the left edge stops at 200 instead of 350.
    if (left)
        r.left = I16(std::min(start.left + dx, start.right - minW));
    if (right)
        r.right = I16(std::max(start.right + dx, start.left + minW));
    if (top)
        r.top = I16(std::min(start.top + dy, start.bottom - minH));
    if (bottom)
        r.bottom = I16(std::max(start.bottom + dy, start.top + minH));
    return r;
}

// Runs the modal loop of a move or a size: the mouse (or the arrow keys) drags an outline
// until the button comes up or Enter is pressed; Escape leaves the window where it was.
void TrackMoveSize(Window& w, int hit, POINT start, bool byKeyboard) {
    // The handle is kept because messages dispatched in the loop may destroy the window, after
    // which the reference must not be used.
    HWND h = w.handle;
    bool move = hit == HTCAPTION;
    int thickness = move ? 1 : GetSystemMetrics(SM_CXFRAME);
    if (move && (w.style & WS_THICKFRAME))
        thickness = GetSystemMetrics(SM_CXFRAME);
    RECT startRect = WindowScreenRect(w);
    RECT r = startRect;
    POINT anchor = start;
    int keyDx = 0, keyDy = 0;
    SetCapture(h);
    DrawDragOutline(r, thickness);
    bool apply = false;
    for (;;) {
        MSG m;
        // With an empty queue the loop sleeps in WaitMessage until something arrives. The window
        // is checked first, so the loop does not wait on for one that is gone.
        if (!PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) {
            if (!IsWindow(h))
                break;
            WaitMessage();
            continue;
        }
        if (!IsWindow(h))
            break;
        bool finished = false;
        RECT next = r;
        switch (m.message) {
            case WM_MOUSEMOVE:
            case WM_NCMOUSEMOVE:
                // The pointer's distance and the steps made by arrow keys add up. A pointer 30 to
                // the right and one press of the right arrow give a dx of 38.
                next = DragRect(startRect, hit, m.pt.x - anchor.x + keyDx,
                                m.pt.y - anchor.y + keyDy, move);
                break;
            case WM_LBUTTONUP:
            case WM_NCLBUTTONUP:
                apply = true;
                finished = true;
                break;
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
                if (m.wParam == VK_ESCAPE)
                    finished = true;
                if (m.wParam == VK_RETURN) {
                    apply = true;
                    finished = true;
                }
                // The key that picks the edge does not move it. With no edge chosen, DragRect
                // returns the start rectangle, so moving the mouse has no effect yet either.
                if (hit == HTNOWHERE) {
                    // Sizing from the system menu: the first arrow picks the edge to move.
                    hit = m.wParam == VK_LEFT    ? HTLEFT
                          : m.wParam == VK_RIGHT ? HTRIGHT
                          : m.wParam == VK_UP    ? HTTOP
                          : m.wParam == VK_DOWN  ? HTBOTTOM
                                                 : HTNOWHERE;
                    break;
                }
                if (m.wParam == VK_LEFT)
                    keyDx -= 8;
                if (m.wParam == VK_RIGHT)
                    keyDx += 8;
                if (m.wParam == VK_UP)
                    keyDy -= 8;
                if (m.wParam == VK_DOWN)
                    keyDy += 8;
                // In keyboard mode the pointer's position is left out, so the outline moves by the
                // arrow steps alone. Two presses of the right arrow give 16.
                if (byKeyboard || m.wParam != VK_ESCAPE)
                    next =
                        DragRect(startRect, hit, (byKeyboard ? 0 : S().cursor.x - anchor.x) + keyDx,
                                 (byKeyboard ? 0 : S().cursor.y - anchor.y) + keyDy, move);
                break;
            // Key releases, characters and further button presses are swallowed, so that they
            // don't act on a window in the middle of the drag.
            case WM_KEYUP:
            case WM_SYSKEYUP:
            case WM_CHAR:
            case WM_SYSCHAR:
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
            case WM_RBUTTONUP:
                break;
            default:
                // Other messages go to their windows, so painting and timers carry on during the
                // drag.
                DispatchMessage(&m);
                break;
        }
        if (!(next == r)) {
            // The old outline must be inverted again at its old place before the new one is drawn,
            // or it would stay on the screen.
            DrawDragOutline(r, thickness);
            r = next;
            DrawDragOutline(r, thickness);
        }
        if (finished)
            break;
    }
    // The last outline is erased before SetWindowPos changes what lies beneath it, since inverting
    // again restores only an unchanged picture.
    DrawDragOutline(r, thickness);
    ReleaseCapture();
    Window* still = W(h);
    if (!still || !apply || r == startRect)
        return;
    // The outline was tracked in screen coordinates, but SetWindowPos expects the parent's client
    // coordinates.
    POINT origin = still->parent ? ClientOrigin(*still->parent) : POINT{};
    SetWindowPos(h, HWND(), r.left - origin.x, r.top - origin.y, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// Holds a caption box pressed while the button is down over it; true when released on it.
bool TrackCaptionButton(Window& w, int hit) {
    HWND h = w.handle;
    SetCapture(h);
    bool inside = true;
    PaintFrameWith(w, hit);
    bool released = false;
    while (!released) {
        MSG m;
        if (!PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) {
            if (!IsWindow(h))
                return false;
            WaitMessage();
            continue;
        }
        if (!IsWindow(h))
            return false;
        if (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP) {
            bool now = FrameHitTest(*W(h), m.pt) == hit;
            // The frame is repainted only when the pointer crosses the edge of the box, which
            // avoids flicker on each mouse move.
            if (now != inside) {
                inside = now;
                PaintFrameWith(*W(h), inside ? hit : HTNOWHERE);
            }
            if (m.message == WM_LBUTTONUP)
                released = true;
        } else if (m.message < WM_KEYFIRST || m.message > WM_KEYLAST) {
            // Keyboard messages are dropped while the button is held, and the rest are dispatched.
            DispatchMessage(&m);
        }
    }
    ReleaseCapture();
    if (Window* still = W(h))
        PaintFrameWith(*still, HTNOWHERE);
    return inside;
}

// Gives the starting point for a move begun without the mouse. The frame layout is relative to the
// window, so the screen corner is added: a window at x 50 with a caption from 4 to 296 gives 200.
POINT CaptionCentre(const Window& w) {
    RECT r = WindowScreenRect(w);
    FrameLayout f = LayoutFrame(w);
    return POINT{I16(r.left + (f.caption.left + f.caption.right) / 2),
                 I16(r.top + (f.caption.top + f.caption.bottom) / 2)};
}

}  // namespace

void PaintFrame(Window& w) {
    PaintFrameWith(w, HTNOWHERE);
}

void ResetWindowManager() {}

void SysCommand(Window& w, WPARAM command, LPARAM lParam) {
    HWND h = w.handle;
    POINT pt = UnpackPoint(lParam);
    switch (command) {
        case SC_CLOSE:
            SendMessage(h, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(h, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(h, SW_SHOWMAXIMIZED);
            break;
        case SC_RESTORE:
            ShowWindow(h, SW_RESTORE);
            break;
        case SC_MOVE:
            // A zero lParam means the command came without a pointer position, so the move starts
            // from the middle of the caption and is steered by the keyboard.
            if (!w.zoomed)
                TrackMoveSize(w, HTCAPTION, lParam ? pt : CaptionCentre(w), lParam == 0);
            break;
        case SC_SIZE: {
            if (!(w.style & WS_THICKFRAME) || w.zoomed || (w.style & WS_MINIMIZE))
                break;
            // HTNOWHERE tells the loop that no edge is chosen yet, and the first arrow key picks
            // one.
            TrackMoveSize(w, HTNOWHERE, S().cursor, true);
            break;
        }
        case SC_KEYMENU:
            // The low byte of lParam carries the mnemonic character.
            MenuLoopFromKey(w, static_cast<char>(lParam & 0xFF));
            break;
        case SC_MOUSEMENU:
            MenuLoopFromMouse(w, HTMENU, pt);
            break;
        case SC_VSCROLL:
            ScrollBarButtonDown(w, SB_VERT, pt);
            break;
        case SC_HSCROLL:
            ScrollBarButtonDown(w, SB_HORZ, pt);
            break;
        default:
            break;
    }
}

// Acts on a press of the left button in the frame according to the hit-test code. The mouse loops
// run inside this call, so it returns when the drag, the menu or the button press is over.
void NonClientButtonDown(Window& w, int hit, POINT screen) {
    HWND h = w.handle;
    switch (hit) {
        case HTCAPTION:
            // A maximised window cannot be dragged by its caption, but an icon can.
            if (!w.zoomed || (w.style & WS_MINIMIZE))
                TrackMoveSize(w, HTCAPTION, screen, false);
            break;
        case HTSYSMENU:
            MenuLoopFromMouse(w, HTSYSMENU, screen);
            break;
        case HTMENU:
            MenuLoopFromMouse(w, HTMENU, screen);
            break;
        case HTMINBUTTON:
            // The command goes out as a message, so the window procedure can handle or refuse it
            // before SysCommand carries it out.
            if (TrackCaptionButton(w, hit))
                SendMessage(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
            break;
        case HTMAXBUTTON:
            if (TrackCaptionButton(w, hit))
                SendMessage(h, WM_SYSCOMMAND, w.zoomed ? SC_RESTORE : SC_MAXIMIZE, 0);
            break;
        case HTVSCROLL:
            ScrollBarButtonDown(w, SB_VERT, screen);
            break;
        case HTHSCROLL:
            ScrollBarButtonDown(w, SB_HORZ, screen);
            break;
        case HTLEFT:
        case HTRIGHT:
        case HTTOP:
        case HTTOPLEFT:
        case HTTOPRIGHT:
        case HTBOTTOM:
        case HTBOTTOMLEFT:
        case HTBOTTOMRIGHT:
        case HTGROWBOX:
            // Edge drags need a sizing frame, so a press on a thin or dialog border does nothing.
            // Unlike sizing from the system menu, the edge is known from the start.
            if ((w.style & WS_THICKFRAME) && !w.zoomed)
                TrackMoveSize(w, hit, screen, false);
            break;
        default:
            break;
    }
}

}  // namespace win16::user
