// The icon editor: a window over the canvas in which a table's 32 x 32 icon is painted cell by
// cell with the mouse (left and right buttons each with a colour of eight, pens of 1 to 7
// cells, straight strokes, a grid), and saved as the table's icon, which the object palette
// shows.
//
// The editor keeps the icon's pixels itself: it reads the icon into them through a memory
// bitmap and makes the saved icon from them, never from the screen.
#pragma once

#include <kstore/kstore.h>
#include <windows.h>

#include <array>

inline constexpr int ICON_SIZE = 32;
inline constexpr int ICON_CELL = 8;  // screen pixels a cell
inline constexpr int ICON_PIXEL_WINDOW = ICON_CELL * ICON_SIZE + 1;
inline constexpr int ICON_COLOR_COUNT = 8;
inline constexpr int ICON_PALETTE_BUTTON = 1001;
inline constexpr int ICON_PAIR_BUTTON = 898;

// The colours of the colour menu and buttons: red, green, blue, yellow, magenta, cyan, white,
// black.
COLORREF IconColor(int index);

struct IconEditorState {
    std::array<COLORREF, ICON_SIZE * ICON_SIZE> pixels{};  // row by row from the top
    HWND editor{};
    HWND pixelWindow{};
    KceTable* table = nullptr;
    RECT sample{276, 50, 340, 114};
    BYTE straight = 0;  // 0 off, 1 armed, 2 keeps its rows, 3 keeps its columns
    BYTE penSize = 0;   // a square of 2n + 1 cells
    BYTE grid = 1;
    int firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;  // the stroke's cells
    WORD colorItem = 1008;
    WORD sizeItem = 901;
    bool moved = false;
    bool buttonDown = false;
    HWND paletteButton{};
    HWND pairButton{};
    int leftColor = 7;
    int rightColor = 6;

    COLORREF& Pixel(int row, int column) { return pixels[std::size_t(row * ICON_SIZE + column)]; }
};

// The open editor's state, null while none is open.
IconEditorState* IconEditor();

// Opens the editor over the canvas for the table's icon: 1, or 0 when one is open already.
int OpenIconEditor(HWND unused, KceTable* table);

LRESULT KRV_IE_WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT KRV_IE_PIXEL_WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT KRV_COLBUTTON_WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// "KRV_ICONEDIT" (with the menu "KRV_Icon_Edit"), "KRV_IE_PIXEL" and "ColButton".
void RegisterIconEditClasses(HINSTANCE instance);
