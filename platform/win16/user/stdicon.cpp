// The standard icons of message boxes and windows without an icon of their own, drawn by the
// layer: an application window, a red stop, and question, exclamation and information marks.
#include "user/icon.h"

#include <array>

namespace win16::user {

namespace {

// 8 x 12 marks, one string per row, '#' a pixel; drawn at twice the size.
constexpr std::array<const char*, 12> kQuestion = {"  ####  ", " ##  ## ", " ##  ## ", "     ## ",
                                                   "    ##  ", "   ##   ", "   ##   ", "   ##   ",
                                                   "        ", "   ##   ", "   ##   ", "        "};
constexpr std::array<const char*, 12> kExclamation = {
    "   ##   ", "   ##   ", "   ##   ", "   ##   ", "   ##   ", "   ##   ",
    "   ##   ", "        ", "   ##   ", "   ##   ", "        ", "        "};
constexpr std::array<const char*, 12> kInformation = {
    "   ##   ", "   ##   ", "        ", "  ###   ", "   ##   ", "   ##   ",
    "   ##   ", "   ##   ", "   ##   ", "  ####  ", "        ", "        "};

// Every pixel starts transparent and becomes opaque only through Set, which writes colour and mask
// together so the two arrays stay in step.
struct Canvas {
    IconPixels p;
    Canvas() {
        p.width = p.height = 32;
        p.color.assign(32 * 32, 0);
        p.mask.assign(32 * 32, 1);  // transparent
    }
    void Set(int x, int y, COLORREF c) {
        // Points outside are dropped because the index alone would not catch them: x = 32 in row 0
        // would land on the first pixel of row 1.
        if (x < 0 || y < 0 || x >= 32 || y >= 32)
            return;
        p.color[static_cast<std::size_t>(y * 32 + x)] = c;
        p.mask[static_cast<std::size_t>(y * 32 + x)] = 0;
    }
    void Disc(COLORREF fill, COLORREF edge) {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // The centre lies between pixels 15 and 16, so coordinates are doubled to make it
                // the whole number 31. In row 15, x = 1 gives 842, beyond 841, and stays clear; x
                // = 2 gives 730, above 676, and is edge; x = 3 gives 626 and is fill.
                int dx = 2 * x - 31, dy = 2 * y - 31, d = dx * dx + dy * dy;
                if (d <= 29 * 29)
                    Set(x, y, d > 26 * 26 ? edge : fill);
            }
    }
    // Each '#' becomes a 2 x 2 block, the low bit of k choosing the column and the high bit the
    // row. The 16 x 24 result is centred by the offsets 8 and 4. Every row string needs at least 8
    // characters, since the terminator is not looked for.
    void Mark(const std::array<const char*, 12>& rows, COLORREF c) {
        for (int r = 0; r < 12; ++r)
            for (int col = 0; col < 8; ++col)
                if (rows[static_cast<std::size_t>(r)][col] == '#')
                    for (int k = 0; k < 4; ++k)
                        Set(8 + col * 2 + (k & 1), 4 + r * 2 + (k >> 1), c);
    }
};

IconPixels Draw(std::uintptr_t id) {
    Canvas c;
    const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
    switch (id) {
        case 32513:  // IDI_HAND
            c.Disc(RGB(255, 0, 0), black);
            for (int y = 13; y < 19; ++y)
                for (int x = 7; x < 25; ++x)
                    c.Set(x, y, white);
            break;
        case 32514:
            c.Disc(white, black);
            c.Mark(kQuestion, black);
            break;  // IDI_QUESTION
        case 32515:
            c.Disc(RGB(255, 255, 0), black);
            c.Mark(kExclamation, black);
            break;  // IDI_EXCLAMATION
        case 32516:
            c.Disc(white, black);
            c.Mark(kInformation, RGB(0, 0, 255));
            break;  // IDI_ASTERISK
        default:    // IDI_APPLICATION: a window with a caption
            for (int y = 3; y < 29; ++y)
                for (int x = 2; x < 30; ++x) {
                    // Row 9 divides the caption, rows 4 to 8, from the white body.
                    bool edge = y == 3 || y == 28 || x == 2 || x == 29 || y == 9;
                    c.Set(x, y, edge ? black : y < 9 ? RGB(0, 0, 128) : white);
                }
            break;
    }
    return c.p;
}

std::array<DWORD, 5>& Made() {
    static std::array<DWORD, 5> made{};
    return made;
}

}  // namespace

HICON StandardIcon(std::uintptr_t id) {
    if (id < 32512 || id > 32516)
        return HICON();
    // The reference lets the new handle land in the cache: id 32514 uses slot 2. Zero means not
    // made yet.
    DWORD& h = Made()[id - 32512];
    if (!h)
        h = AddImage(Draw(id));
    return HICON(h);
}

// Frees no image, only forgets the handles, so the next request for each icon draws and adds it
// again.
void ResetStandardIcons() {
    Made().fill(0);
}

}  // namespace win16::user
