// Drawing objects for the rendering tests, and the blocks they own, freed with the fixture.
#pragma once

#include "draw/fonts.h"
#include "platform/win16/tests/gdi/gdi_fixture.h"

#include <kstore/drawing.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

class Shapes {
  public:
    Shapes() = default;
    Shapes(const Shapes&) = delete;
    Shapes& operator=(const Shapes&) = delete;
    ~Shapes() {
        for (HGLOBAL block : blocks_) {
            GlobalFree(block);
        }
        FreeFontTable(fonts_);
    }

    // An object of `kind` with its origin at the rectangle's top-left.
    DrawingObject& Make(BYTE kind, RECT rect, int penWidth = 1, COLORREF pen = RGB(0, 0, 0)) {
        objects_.push_back(std::make_unique<DrawingObject>());
        DrawingObject& o = *objects_.back();
        o.kind = kind;
        o.rect = rect;
        o.originX = rect.left;
        o.originY = rect.top;
        o.penWidth = std::int16_t(penWidth);
        o.penColor = pen;
        o.backgroundColor = RGB(255, 255, 255);
        o.next = o.previous = &o;
        return o;
    }

    void SetFill(DrawingObject& o, BYTE style, COLORREF color) {
        o.area.filled.fillStyle = style;
        o.area.filled.fillColor = color;
    }

    // A block of `points` (relative to the origin) for kinds 1, 8, 16, 19, 27, 28, with room
    // for exactly the points given.
    void SetPoints(DrawingObject& o, std::vector<POINT> points) {
        HGLOBAL block = Block(points.size() * 4);
        auto* b = static_cast<BYTE*>(GlobalLock(block));
        for (std::size_t i = 0; i < points.size(); ++i) {
            b[4 * i] = BYTE(points[i].x & 0xFF);
            b[4 * i + 1] = BYTE((points[i].x >> 8) & 0xFF);
            b[4 * i + 2] = BYTE(points[i].y & 0xFF);
            b[4 * i + 3] = BYTE((points[i].y >> 8) & 0xFF);
        }
        GlobalUnlock(block);
        o.area.points.points = block;
        o.area.points.pointCount = WORD(points.size());
    }

    void SetText(DrawingObject& o, const std::string& text, int charHeight) {
        HGLOBAL block = Block(text.size() + 1);
        std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
        GlobalUnlock(block);
        o.area.text.text = block;
        o.area.text.length = WORD(text.size());
        o.area.text.charHeight = std::int16_t(charHeight);
    }

    // A packed 24-bit DIB of 2 x 2 pixels: red, green on top, blue, black below.
    HGLOBAL Dib() {
        HGLOBAL block = Block(40 + 2 * 8);
        BYTE* b = static_cast<BYTE*>(GlobalLock(block));
        const BYTE header[16] = {40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0};
        std::memcpy(b, header, sizeof header);
        const BYTE rows[16] = {255, 0, 0,   0, 0,   0, 0, 0,   // bottom row: blue, black
                               0,   0, 255, 0, 255, 0, 0, 0};  // top row: red, green
        std::memcpy(b + 40, rows, sizeof rows);
        GlobalUnlock(block);
        return block;
    }

    // Appends `member` to the member list of `group`, relative to the group's origin.
    void AddMember(ObjectList& members, DrawingObject& group, DrawingObject& member) {
        LinkObjectAtEnd(members, &member);
        member.parent = &group;
    }

    // The faces of the DC's device, as the program's font table lists them.
    const FontTable& Fonts(HDC dc) {
        if (fonts_.count == 0) {
            EnumFonts(dc, nullptr, ENUMPROC, LPARAM(&fonts_));
        }
        return fonts_;
    }

    HGLOBAL Block(std::size_t bytes) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(bytes));
        blocks_.push_back(block);
        return block;
    }

  private:
    std::vector<std::unique_ptr<DrawingObject>> objects_;
    std::vector<HGLOBAL> blocks_;
    FontTable fonts_;
};

// Every pixel that differs between two pictures of the same canvas lies inside `bounds`
// (right and bottom included); returns the first one that does not, as text, or "".
inline std::string PixelOutside(const std::vector<COLORREF>& before,
                                const std::vector<COLORREF>& after, int width, const RECT& bounds) {
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (before[i] == after[i]) {
            continue;
        }
        const int x = int(i) % width, y = int(i) / width;
        if (x < bounds.left || x > bounds.right || y < bounds.top || y > bounds.bottom) {
            return std::to_string(x) + "," + std::to_string(y);
        }
    }
    return "";
}

inline int ChangedPixels(const std::vector<COLORREF>& before, const std::vector<COLORREF>& after) {
    int n = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
        n += before[i] != after[i];
    }
    return n;
}
