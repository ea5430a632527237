// System metrics and system colours, with the values of Windows 3.0 on a VGA screen.
#include "user/state.h"

#include <array>

namespace win16::user {

namespace {

// Windows 3.0's default colour scheme.
constexpr std::array<COLORREF, COLOR_ENDCOLORS + 1> kDefaultColors = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(192, 192, 192),  // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_INACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(255, 255, 255),  // COLOR_INACTIVEBORDER
    RGB(255, 255, 255),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
};

// A cached brush matches its colour only as of the moment it was made, so whoever changes values
// must also call DropBrushes. COLOR_ENDCOLORS is itself a valid index, hence the one extra
// element.
struct Colors {
    std::array<COLORREF, COLOR_ENDCOLORS + 1> values = kDefaultColors;
    std::array<HBRUSH, COLOR_ENDCOLORS + 1> brushes{};
};

Colors& C() {
    static Colors c;
    return c;
}

void DropBrushes() {
    // The loop takes references so that the cached handles themselves are cleared. Brushes handed
    // out earlier by SysColorBrush die here, so callers should ask again rather than keep one.
    for (HBRUSH& b : C().brushes) {
        if (b)
            DeleteObject(b);
        b = HBRUSH();
    }
}

}  // namespace

// Brushes are made on first use and stay owned by the cache; a caller that deleted one would leave
// a dead handle behind for the next caller.
HBRUSH SysColorBrush(int index) {
    if (index < 0 || index > COLOR_ENDCOLORS)
        return HBRUSH();
    HBRUSH& b = C().brushes[static_cast<std::size_t>(index)];
    if (!b)
        b = CreateSolidBrush(C().values[static_cast<std::size_t>(index)]);
    return b;
}

// A class background of a system colour index + 1, as Windows allows, or the brush itself.
HBRUSH BrushOfBackground(HBRUSH background) {
    // Index 0 arrives as 1, so that a null handle can still mean no brush and is returned
    // unchanged. This relies on real brush handles having values above COLOR_ENDCOLORS + 1.
    if (background && background.value <= COLOR_ENDCOLORS + 1)
        return SysColorBrush(static_cast<int>(background.value) - 1);
    return background;
}

// Unlike SetSysColors, this neither tells the windows nor repaints them.
void ResetSysColors() {
    DropBrushes();
    C().values = kDefaultColors;
}

}  // namespace win16::user

using namespace win16::user;

int GetSystemMetrics(int index) {
    SIZE screen = win16::gdi::GetScreenSize();
    switch (index) {
        case SM_CXSCREEN:
            return screen.cx;
        case SM_CYSCREEN:
            return screen.cy;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CYVSCROLL:
        case SM_CXHSCROLL:
        case SM_CYVTHUMB:
        case SM_CXHTHUMB:
            return 17;
        case SM_CYCAPTION:
            return 20;
        case SM_CXBORDER:
        case SM_CYBORDER:
            return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            return 4;
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR:
            return 32;
        case SM_CYMENU:
            return 18;
        case SM_CXFULLSCREEN:
            return screen.cx;
        // The screen height less the caption height given above, so 480 lines leave 460; the two
        // numbers must change together.
        case SM_CYFULLSCREEN:
            return screen.cy - 20;
        case SM_CYKANJIWINDOW:
            return 0;
        case SM_MOUSEPRESENT:
            return 1;
        case SM_DEBUG:
        case SM_SWAPBUTTON:
            return 0;
        case SM_CXMIN:
        case SM_CXMINTRACK:
            return 100;
        case SM_CYMIN:
        case SM_CYMINTRACK:
            return 27;
        case SM_CXSIZE:
        case SM_CYSIZE:
            return 18;
        case SM_CXFRAME:
        case SM_CYFRAME:
            return 4;
        default:
            return 0;
    }
}

// A bad index gives 0, which is also the value of black, so the result alone does not show an
// error.
DWORD GetSysColor(int index) {
    if (index < 0 || index > COLOR_ENDCOLORS)
        return 0;
    return C().values[static_cast<std::size_t>(index)];
}

void SetSysColors(int count, const int* indexes, const COLORREF* colors) {
    if (count <= 0 || !indexes || !colors)
        return;
    // A bad index is skipped by itself; the other pairs still take effect.
    for (int i = 0; i < count; ++i)
        if (indexes[i] >= 0 && indexes[i] <= COLOR_ENDCOLORS)
            C().values[static_cast<std::size_t>(indexes[i])] = colors[i];
    // The brushes must go before the broadcast: a window that asks for a system brush while
    // handling WM_SYSCOLORCHANGE would otherwise get the old colour. Repainting is requested last,
    // once the windows have had the message.
    DropBrushes();
    SendMessage(HWND_BROADCAST, WM_SYSCOLORCHANGE, 0, 0);
    InvalidateRect(HWND(), nullptr, TRUE);
}
