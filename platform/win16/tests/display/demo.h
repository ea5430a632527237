// A small program of the layer: a frame window with a menu, a child window and a timer. The
// child shows how many ticks the timer gave, in green on even and red on odd counts.
#pragma once

#include <windows.h>

#include <cstdio>

namespace win16::demo {

// Start registers both window classes and creates the frame, whose WM_CREATE makes the child and
// starts a 100 ms timer. Each WM_TIMER raises the count in the shared State and invalidates the
// child, which reads the count when it paints. The menu arrives as WM_COMMAND and either zeroes
// the count or destroys the frame, which stops the timer and posts the quit message.
inline constexpr UINT kReset = 100;
inline constexpr UINT kExit = 101;
inline constexpr COLORREF kEven = RGB(0, 160, 0);
inline constexpr COLORREF kOdd = RGB(200, 0, 0);

struct State {
    HWND frame;
    HWND child;
    int ticks = 0;
};

// A static in an inline function is one object for the whole program, so each source file that
// includes this header sees the same state.
inline State& Demo() {
    static State s;
    return s;
}

inline LRESULT ChildProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT)
        return DefWindowProc(hwnd, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    // The parity picks the colour: 0 ticks gives green, 3 gives red.
    HBRUSH brush = CreateSolidBrush(Demo().ticks % 2 ? kOdd : kEven);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    char text[32];
    int n = std::snprintf(text, sizeof text, "Ticks: %d", Demo().ticks);
    // Keeps the fill visible behind the letters instead of a box in the background colour.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    TextOut(dc, 8, 8, text, n);
    EndPaint(hwnd, &ps);
    return 0;
}

inline LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    State& s = Demo();
    switch (message) {
        case WM_CREATE:
            s.child = CreateWindow("DemoChild", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 200,
                                   80, hwnd, HMENU(DWORD{1}), HINSTANCE(), nullptr);
            SetTimer(hwnd, 1, 100, nullptr);
            // Returning -1 makes CreateWindow fail, so Start returns null when the child could not
            // be made.
            return s.child ? 0 : -1;
        case WM_TIMER:
            ++s.ticks;
            InvalidateRect(s.child, nullptr, TRUE);
            return 0;
        case WM_COMMAND:
            if (wParam == kReset) {
                s.ticks = 0;
                InvalidateRect(s.child, nullptr, TRUE);
            }
            if (wParam == kExit)
                DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY:
            KillTimer(hwnd, 1);
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// Registers the classes and shows the frame; null on failure.
inline HWND Start() {
    // Must come before CreateWindow, because WM_CREATE already stores the child here; clearing it
    // later would lose that handle. It also lets a second Start begin at 0 ticks.
    Demo() = State{};
    WNDCLASS wc;
    wc.lpfnWndProc = FrameProc;
    wc.hbrBackground = HBRUSH(DWORD{COLOR_WINDOW + 1});
    wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
    wc.lpszClassName = "DemoFrame";
    if (!RegisterClass(&wc))
        return HWND();
    // The same structure is reused, so the child class shares the frame's cursor and background.
    // It has to be registered before the frame is created, as the frame's WM_CREATE needs it.
    wc.lpfnWndProc = ChildProc;
    wc.lpszClassName = "DemoChild";
    if (!RegisterClass(&wc))
        return HWND();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, kReset, "&Reset");
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    AppendMenu(file, MF_STRING, kExit, "E&xit");
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_POPUP, PopupItem(file), "&File");
    HWND frame = CreateWindow("DemoFrame", "Ticker", WS_OVERLAPPEDWINDOW, 40, 40, 320, 200, HWND(),
                              bar, HINSTANCE(), nullptr);
    if (!frame)
        return HWND();
    Demo().frame = frame;
    ShowWindow(frame, SW_SHOWNORMAL);
    UpdateWindow(frame);
    return frame;
}

}  // namespace win16::demo
