// Raster operations and the painter every primitive draws through.
//
// A binary raster op (R2_*) with a fixed pen pixel P is one AND mask and one XOR mask:
// D' = (D & and) ^ xor. An ink holds those masks (for a pen), or those of each of the 8x8
// cells of a brush pattern and which cells draw at all (a hatch's gaps in TRANSPARENT mode
// do not).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "dc.h"
#include "region.h"
#include "shapes.h"
#include "surface.h"

namespace win16::gdi {

// The 8x8 cells of a patterned ink.
struct InkCells {
    std::array<std::uint32_t, 64> xor_mask{};  // each cell's XOR mask, row by row
    // The masks a fill applies to each cell: the cell's where it draws, ones that leave the
    // pixel as it is where it does not (a hatch's gaps in TRANSPARENT mode). Each pattern row is
    // laid out twice over, so that eight pixels from any cell column are one run; `copies` marks
    // the rows whose cells all replace the pixel.
    std::array<std::array<std::uint32_t, 16>, 8> fill_and{};
    std::array<std::array<std::uint32_t, 16>, 8> fill_xor{};
    std::array<bool, 8> copies{};
};

struct Ink {
    bool uniform = true;  // one pair of masks for every pixel
    std::uint32_t and_mask = 0;
    std::uint32_t xor_mask = 0;
    std::shared_ptr<const InkCells> cells;  // the pattern, when not uniform
    int org_x = 0;                          // the pattern origin in surface coordinates
    int org_y = 0;
};

// The AND and XOR masks of a binary raster op for pen pixel `pen` (mask bits wide).
void rop2_masks(int rop2, std::uint32_t pen, std::uint32_t mask, std::uint32_t& and_mask,
                std::uint32_t& xor_mask);
// The binary op (R2_*) a ternary op amounts to when it does not use its source.
int rop3_to_rop2(DWORD rop);
bool rop3_uses_source(DWORD rop);
bool rop3_uses_pattern(DWORD rop);
bool rop3_uses_dest(DWORD rop);
// A ternary op on pixel values, bit by bit.
std::uint32_t apply_rop3(BYTE table, std::uint32_t p, std::uint32_t s, std::uint32_t d);

Ink solid_ink(const Surface& surface, COLORREF color, int rop2);
// The ink a DC's brush paints with; false for a null brush. Hatch gaps and the 1 bits of
// monochrome patterns take the background colour (gaps only in OPAQUE mode). A brush keeps
// the last patterned ink it made for a true-colour surface, for the next fill with the same
// raster op, colours and origin.
bool brush_ink(DC& dc, HBRUSH brush, int rop2, Ink& ink);

// Draws spans and pixels in device coordinates of one DC, clipped to its effective clip.
class Painter {
  public:
    explicit Painter(DC& dc);
    void span(int y, int x0, int x1, const Ink& ink);
    void pixel(int x, int y, const Ink& ink);
    // Fills the rectangle [left, right) x [top, bottom).
    void rect(int left, int top, int right, int bottom, const Ink& ink);
    // Fills a shape given row by row in device coordinates.
    void rows(const Rows& rows, const Ink& ink);
    // True when the device rectangle [left, right) x [top, bottom) is wholly drawable, so that
    // pixels in it may be written directly (at(), then mark()).
    bool unclipped(int left, int top, int right, int bottom) const;
    std::uint32_t* at(int x, int y) { return surface_.row(y + oy_) + (x + ox_); }
    void mark(int left, int top, int right, int bottom) {
        surface_.touch(left + ox_, top + oy_, right + ox_, bottom + oy_);
    }
    Surface& surface() { return surface_; }
    int origin_x() const { return ox_; }
    int origin_y() const { return oy_; }

  private:
    friend class SpanPainter;
    void raw_span(int y, int x0, int x1, const Ink& ink);
    // Paints surface pixels [x0, x1) of row y, unclipped and unrecorded.
    void fill_span(int y, int x0, int x1, const Ink& ink);
    // The same, with a run of a few pixels (an outline's side) painted in place, without the
    // call a long run is worth.
    void put_run(int y, int x0, int x1, const Ink& ink) {
        const int n = x1 - x0;
        if (!ink.uniform || n > kShort) {
            fill_span(y, x0, x1, ink);
            return;
        }
        std::uint32_t* p = surface_.row(y) + x0;
        if (ink.and_mask == 0) {
            for (int i = 0; i < n; ++i) {
                p[i] = ink.xor_mask;
            }
        } else {
            for (int i = 0; i < n; ++i) {
                p[i] = (p[i] & ink.and_mask) ^ ink.xor_mask;
            }
        }
    }
    static constexpr int kShort = 8;
    Surface& surface_;
    const Region& clip_;
    int ox_;
    int oy_;
};

// Paints the spans of a shape one by one as they are found, with the pixels and changed area
// Painter::rows gives for the same spans as rows. The shape lies in the device rectangle
// [left, right) x [top, bottom); finish() marks the changed area.
class SpanPainter {
  public:
    SpanPainter(Painter& painter, const Ink& ink, int left, int top, int right, int bottom)
        : painter_(painter), ink_(ink), direct_(painter.unclipped(left, top, right, bottom)) {}
    void span(int y, int x0, int x1) {
        if (x0 >= x1) {
            return;
        }
        if (!direct_) {
            painter_.span(y, x0, x1, ink_);
            return;
        }
        painter_.put_run(y + painter_.oy_, x0 + painter_.ox_, x1 + painter_.ox_, ink_);
        include(x0, y, x1, y + 1);
    }
    // Whether the shape is wholly drawable, so that pixels in it may be written directly (and
    // their box given to include()).
    bool direct() const { return direct_; }
    void include(int left, int top, int right, int bottom) {
        box_.left = std::min(box_.left, left);
        box_.right = std::max(box_.right, right);
        box_.top = std::min(box_.top, top);
        box_.bottom = std::max(box_.bottom, bottom);
    }
    void finish() {
        if (direct_ && box_.left < box_.right) {
            painter_.mark(box_.left, box_.top, box_.right, box_.bottom);
        }
    }

  private:
    Painter& painter_;
    const Ink& ink_;
    bool direct_;
    Bounds box_{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
};

}  // namespace win16::gdi
