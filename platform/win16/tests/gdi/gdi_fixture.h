// Small memory bitmaps to draw on, and pictures of their pixels.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// A memory DC with a bitmap of its own, cleared to white.
class Canvas {
  public:
    Canvas(int width, int height, int bpp = 24) : width_(width), height_(height) {
        dc_ = CreateCompatibleDC(HDC());
        bitmap_ = CreateBitmap(width, height, 1, UINT(bpp), nullptr);
        old_ = HBITMAP(SelectObject(dc_, bitmap_));
        PatBlt(dc_, 0, 0, width, height, WHITENESS);
    }
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // The pixels in device units: one row per line, '.' for white, '#' for black, 'o' for
    // anything else.
    std::string picture() const {
        SaveDC(dc_);
        SetMapMode(dc_, MM_TEXT);
        SetWindowOrg(dc_, 0, 0);
        SetViewportOrg(dc_, 0, 0);
        SelectClipRgn(dc_, HRGN());
        std::string out;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                COLORREF c = GetPixel(dc_, x, y);
                out += c == RGB(255, 255, 255) ? '.' : c == RGB(0, 0, 0) ? '#' : 'o';
            }
            out += '\n';
        }
        RestoreDC(dc_, -1);
        return out;
    }

    std::vector<COLORREF> pixels() const {
        std::vector<COLORREF> out;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                out.push_back(GetPixel(dc_, x, y));
            }
        }
        return out;
    }

    // A busy background: every pixel a different colour.
    void fill_noise() {
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                SetPixel(dc_, x, y, RGB(BYTE(x * 37 + y * 11), BYTE(x * 5 + y * 71), BYTE(x ^ y)));
            }
        }
    }

  private:
    int width_;
    int height_;
    HDC dc_;
    HBITMAP bitmap_;
    HBITMAP old_;
};

// Joins picture rows written one per argument.
inline std::string rows(std::initializer_list<const char*> lines) {
    std::string out;
    for (const char* l : lines) {
        out += l;
        out += '\n';
    }
    return out;
}
