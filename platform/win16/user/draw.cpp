/*
 * Draws small pieces of window furniture straight onto a device context and keeps no changing
 * state between calls. FillSys and FrameSys turn a system colour index into a brush, and
 * DrawButtonFace uses both before laying its edges over the face. DrawFocusRect, in the global
 * namespace, drops null and empty rectangles and hands the others to DrawDottedFrame. MnemonicOf
 * draws nothing and just scans a label's text.
 */
#include "user/draw.h"

#include <algorithm>
#include <cctype>

namespace win16::user {

void FillSys(HDC dc, const RECT& r, int colorIndex) {
    if (RectEmpty(r))
        return;
    FillRect(dc, &r, SysColorBrush(colorIndex));
}

void FrameSys(HDC dc, const RECT& r, int colorIndex) {
    if (RectEmpty(r))
        return;
    FrameRect(dc, &r, SysColorBrush(colorIndex));
}

void DrawButtonFace(HDC dc, const RECT& r, bool pressed, bool outline) {
    RECT in = r;
    if (outline) {
        FrameSys(dc, in, COLOR_WINDOWFRAME);
        InflateRect(&in, -1, -1);
    }
    FillSys(dc, in, COLOR_BTNFACE);
    // The outline takes a pixel from each side, so a button 2 pixels wide has no face left; the
    // edge strips below would then fall outside it.
    if (RectEmpty(in))
        return;
    HBRUSH light = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    HBRUSH shadow = SysColorBrush(COLOR_BTNSHADOW);
    RECT top{in.left, in.top, in.right, static_cast<std::int16_t>(in.top + 1)};
    RECT left{in.left, in.top, static_cast<std::int16_t>(in.left + 1), in.bottom};
    RECT bottom{in.left, static_cast<std::int16_t>(in.bottom - 1), in.right, in.bottom};
    RECT right{static_cast<std::int16_t>(in.right - 1), in.top, in.right, in.bottom};
    if (pressed) {
        FillRect(dc, &top, shadow);
        FillRect(dc, &left, shadow);
    } else {
        FillRect(dc, &top, light);
        FillRect(dc, &left, light);
        // Drawn after the light strips, so shadow wins in the top right and bottom left corners
        // they share.
        FillRect(dc, &bottom, shadow);
        FillRect(dc, &right, shadow);
    }
}

void DrawArrow(HDC dc, const RECT& r, Arrow dir, int colorIndex) {
    int w = r.right - r.left, h = r.bottom - r.top;
    // A 16 by 16 rectangle gives size 4 and centre (8, 8): Up fills y 6 to 9 with rows 1, 3, 5 and
    // 7 pixels wide. The minimum of 1 leaves a dot in tiny rectangles.
    int size = std::max(1, std::min(w, h) / 4);  // rows of the triangle
    int cx = r.left + w / 2, cy = r.top + h / 2;
    HBRUSH brush = SysColorBrush(colorIndex);
    for (int i = 0; i < size; ++i) {
        RECT row;
        int half = i;  // a row i pixels either side of the middle
        switch (dir) {
            case Arrow::Up:
                SetRect(&row, cx - half, cy - size / 2 + i, cx + half + 1, cy - size / 2 + i + 1);
                break;
            case Arrow::Down:
                SetRect(&row, cx - half, cy + size / 2 - i, cx + half + 1, cy + size / 2 - i + 1);
                break;
            case Arrow::Left:
                SetRect(&row, cx - size / 2 + i, cy - half, cx - size / 2 + i + 1, cy + half + 1);
                break;
            case Arrow::Right:
                SetRect(&row, cx + size / 2 - i, cy - half, cx + size / 2 - i + 1, cy + half + 1);
                break;
        }
        FillRect(dc, &row, brush);
    }
}

char MnemonicOf(std::string_view text) {
    // Stopping one short means a trailing '&' marks nothing, and adding to i rather than
    // subtracting from size() keeps empty text from wrapping around.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            // Skips both halves of "&&", so "A&&B&C" yields 'c', not 'b'.
            ++i;
            continue;
        }
        return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

// Inverts a dotted line around the rectangle: drawing it again takes it away.
void DrawDottedFrame(HDC dc, const RECT& r) {
    static const WORD rows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    HBITMAP bits = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH brush = CreatePatternBrush(bits);
    HGDIOBJ old = SelectObject(dc, brush);
    int w = r.right - r.left, h = r.bottom - r.top;
    PatBlt(dc, r.left, r.top, w, 1, PATINVERT);
    PatBlt(dc, r.left, r.bottom - 1, w, 1, PATINVERT);
    // The sides leave out the corner pixels, which the top and bottom lines have already inverted;
    // a second inversion would cancel them.
    PatBlt(dc, r.left, r.top + 1, 1, h - 2, PATINVERT);
    PatBlt(dc, r.right - 1, r.top + 1, 1, h - 2, PATINVERT);
    // The brush has to leave the DC before it is deleted.
    SelectObject(dc, old);
    DeleteObject(brush);
    DeleteObject(bits);
}

}  // namespace win16::user

void DrawFocusRect(HDC dc, const RECT* rect) {
    if (rect && !win16::user::RectEmpty(*rect))
        win16::user::DrawDottedFrame(dc, *rect);
}
