#include "raster.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace win16::gdi {

namespace {

// The inner loops of solid fills, built for AVX2 as well where the processor has it (picked
// when the library loads), since filling is bound by how wide the stores are.
__attribute__((target_clones("avx2", "default"))) void fill_pixels(std::uint32_t* p, std::size_t n,
                                                                   std::uint32_t v) {
    // Up to a 32-byte boundary one by one, so that no store of the body straddles two cache
    // lines, then four vectors (two whole lines) a step.
    for (; n > 0 && (reinterpret_cast<std::uintptr_t>(p) & 31) != 0; --n) {
        *p++ = v;
    }
    using Vector = std::uint32_t __attribute__((vector_size(32)));
    const Vector w = {v, v, v, v, v, v, v, v};
    for (; n >= 32; n -= 32, p += 32) {
        std::memcpy(p, &w, sizeof w);
        std::memcpy(p + 8, &w, sizeof w);
        std::memcpy(p + 16, &w, sizeof w);
        std::memcpy(p + 24, &w, sizeof w);
    }
    for (; n >= 8; n -= 8, p += 8) {
        std::memcpy(p, &w, sizeof w);
    }
    for (; n > 0; --n) {
        *p++ = v;
    }
}

__attribute__((target_clones("avx2", "default"))) void mask_pixels(std::uint32_t* p, std::size_t n,
                                                                   std::uint32_t a,
                                                                   std::uint32_t x) {
    for (std::size_t i = 0; i < n; ++i) {
        p[i] = (p[i] & a) ^ x;
    }
}

// Pixels of one row of a pattern, the first at cell column `phase` of pattern row `row`.
void pattern_run(std::uint32_t* p, std::size_t n, const InkCells& cells, int phase, int row) {
    const std::uint32_t* pa = cells.fill_and[std::size_t(row)].data() + phase;
    const std::uint32_t* px = cells.fill_xor[std::size_t(row)].data() + phase;
    // The row's masks in locals, which the pixels cannot alias, so that eight pixels go as
    // whole vectors.
    std::uint32_t a[8], x[8];
    std::copy(pa, pa + 8, a);
    std::copy(px, px + 8, x);
    std::size_t i = 0;
    if (cells.copies[std::size_t(row)]) {
        for (; i + 8 <= n; i += 8) {
            for (int j = 0; j < 8; ++j) {
                p[i + j] = x[j];
            }
        }
        for (int j = 0; i < n; ++i, ++j) {
            p[i] = x[j];
        }
        return;
    }
    for (; i + 8 <= n; i += 8) {
        for (int j = 0; j < 8; ++j) {
            p[i + j] = (p[i + j] & a[j]) ^ x[j];
        }
    }
    for (int j = 0; i < n; ++i, ++j) {
        p[i] = (p[i] & a[j]) ^ x[j];
    }
}

}  // namespace

void rop2_masks(int rop2, std::uint32_t pen, std::uint32_t mask, std::uint32_t& and_mask,
                std::uint32_t& xor_mask) {
    // rop2 - 1 is a truth table: bit (P << 1 | D) is the result for pen bit P and dest bit D.
    unsigned t = unsigned(rop2 - 1) & 0xF;
    auto all = [mask](unsigned bit) { return bit ? mask : 0u; };
    std::uint32_t p = pen & mask;
    std::uint32_t np = ~pen & mask;
    and_mask = (p & all(((t >> 2) ^ (t >> 3)) & 1)) | (np & all((t ^ (t >> 1)) & 1));
    xor_mask = (p & all((t >> 2) & 1)) | (np & all(t & 1));
}

int rop3_to_rop2(DWORD rop) {
    // With the source bit 0: table bits (P << 2 | D) for P, D in {0, 1}.
    unsigned t = (rop >> 16) & 0xFF;
    unsigned r = (t & 1) | ((t >> 1) & 1) << 1 | ((t >> 4) & 1) << 2 | ((t >> 5) & 1) << 3;
    return int(r) + 1;
}

bool rop3_uses_source(DWORD rop) {
    unsigned t = (rop >> 16) & 0xFF;
    return ((t >> 2) & 0x33) != (t & 0x33);
}

bool rop3_uses_pattern(DWORD rop) {
    unsigned t = (rop >> 16) & 0xFF;
    return ((t >> 4) & 0x0F) != (t & 0x0F);
}

bool rop3_uses_dest(DWORD rop) {
    unsigned t = (rop >> 16) & 0xFF;
    return ((t >> 1) & 0x55) != (t & 0x55);
}

std::uint32_t apply_rop3(BYTE table, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    switch (table) {
        case 0xCC:
            return s;
        case 0x88:
            return s & d;
        case 0xEE:
            return s | d;
        case 0x66:
            return s ^ d;
        case 0x00:
            return 0;
        case 0xFF:
            return ~0u;
        default:
            break;
    }
    std::uint32_t out = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if ((table >> i) & 1) {
            out |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
        }
    }
    return out;
}

Ink solid_ink(const Surface& surface, COLORREF color, int rop2) {
    Ink ink;
    rop2_masks(rop2, surface.to_pixel(color), surface.mask(), ink.and_mask, ink.xor_mask);
    return ink;
}

struct BrushInk {
    int rop2 = 0;
    int bk_mode = 0;
    COLORREF bk_color = 0;
    COLORREF text_color = 0;
    std::shared_ptr<InkCells> cells;
};

namespace {

// The cells of a brush's pattern for a DC's colours and raster op.
void make_cells(const DC& dc, const BrushObject& b, int rop2, InkCells& cells) {
    const Surface& s = *dc.surface;
    const bool hatched = b.log.lbStyle == BS_HATCHED;
    const std::array<std::uint8_t, 64>& bits = hatched ? hatch_cells(int(b.log.lbHatch)) : b.bits;
    struct Cell {
        std::uint32_t and_mask, xor_mask;  // the raster op's masks for the cell's colour
        std::uint32_t fill_and, fill_xor;  // what a fill applies
    };
    auto cell = [&](COLORREF color, bool draws) {
        Cell c;
        rop2_masks(rop2, s.to_pixel(color), s.mask(), c.and_mask, c.xor_mask);
        c.fill_and = draws ? c.and_mask : ~0u;
        c.fill_xor = draws ? c.xor_mask : 0u;
        return c;
    };
    // Each pattern row is put together in locals, the cells chosen side by side, and stored
    // whole (twice over for the fill masks).
    auto put_row = [&](std::size_t row, auto&& cell_of) {
        std::uint32_t x[8], fa[8], fx[8];
        for (std::size_t column = 0; column < 8; ++column) {
            const Cell& c = cell_of(row * 8 + column);
            x[column] = c.xor_mask;
            fa[column] = c.fill_and;
            fx[column] = c.fill_xor;
        }
        std::copy(x, x + 8, cells.xor_mask.begin() + std::ptrdiff_t(row * 8));
        std::copy(fa, fa + 8, cells.fill_and[row].begin());
        std::copy(fa, fa + 8, cells.fill_and[row].begin() + 8);
        std::copy(fx, fx + 8, cells.fill_xor[row].begin());
        std::copy(fx, fx + 8, cells.fill_xor[row].begin() + 8);
        std::uint32_t any = 0;
        for (std::uint32_t m : fa) {
            any |= m;
        }
        cells.copies[row] = any == 0;
    };
    if (hatched || b.mono) {
        // Two colours: each cell takes one of two cells made once. A hatch's gaps draw only in
        // OPAQUE mode.
        COLORREF on_color = RGB(255, 255, 255), off_color = RGB(0, 0, 0);
        if (hatched) {
            on_color = b.log.lbColor;
            off_color = dc.s.bk_color;
        } else if (s.bpp != 1) {
            on_color = dc.s.bk_color;
            off_color = dc.s.text_color;
        }
        const Cell two[2] = {cell(off_color, !hatched || dc.s.bk_mode == OPAQUE),
                             cell(on_color, true)};
        for (std::size_t row = 0; row < 8; ++row) {
            put_row(row, [&](std::size_t i) -> const Cell& { return two[bits[i] ? 1 : 0]; });
        }
    } else {
        COLORREF last_color = 0;
        Cell last{};
        for (std::size_t row = 0; row < 8; ++row) {
            put_row(row, [&](std::size_t i) -> const Cell& {
                if (i == 0 || b.colors[i] != last_color) {
                    last = cell(b.colors[i], true);
                    last_color = b.colors[i];
                }
                return last;
            });
        }
    }
}

}  // namespace

bool brush_ink(DC& dc, HBRUSH brush, int rop2, Ink& ink) {
    auto* b = find<BrushObject>(brush);
    if (b == nullptr || b->log.lbStyle == BS_NULL || !dc.surface) {
        return false;
    }
    const Surface& s = *dc.surface;
    if (b->log.lbStyle == BS_SOLID) {
        ink = solid_ink(s, b->log.lbColor, rop2);
        return true;
    }
    // As in Windows 3.0, a display DC's patterns line up with the screen's origin, whatever
    // window it draws in (a program that wants them to follow its window sets the brush
    // origin); a bitmap's, a printer's and a metafile's with the DC's own origin.
    const bool screen = dc.type == DC::Type::display;
    const int org_x = (screen ? 0 : dc.origin.x) + dc.s.brush_org.x;
    const int org_y = (screen ? 0 : dc.origin.y) + dc.s.brush_org.y;
    // On a true-colour surface the ink depends on nothing else (a palette may change).
    if (s.bpp != 24) {
        auto cells = std::make_shared<InkCells>();
        make_cells(dc, *b, rop2, *cells);
        ink = Ink{false, 0, 0, std::move(cells), org_x, org_y};
        return true;
    }
    if (!b->ink) {
        b->ink = std::make_shared<BrushInk>();
    }
    BrushInk& k = *b->ink;
    if (!k.cells || k.rop2 != rop2 || k.bk_mode != dc.s.bk_mode || k.bk_color != dc.s.bk_color ||
        k.text_color != dc.s.text_color) {
        // The kept cells are remade in place unless an ink made from them is still held.
        if (!k.cells || k.cells.use_count() > 1) {
            k.cells = std::make_shared<InkCells>();
        }
        make_cells(dc, *b, rop2, *k.cells);
        k.rop2 = rop2;
        k.bk_mode = dc.s.bk_mode;
        k.bk_color = dc.s.bk_color;
        k.text_color = dc.s.text_color;
    }
    ink = Ink{false, 0, 0, k.cells, org_x, org_y};
    return true;
}

Painter::Painter(DC& dc)
    : surface_(*dc.surface), clip_(dc.effective_clip()), ox_(dc.origin.x), oy_(dc.origin.y) {}

void Painter::raw_span(int y, int x0, int x1, const Ink& ink) {
    put_run(y, x0, x1, ink);
    surface_.touch(x0, y, x1, y + 1);
}

void Painter::fill_span(int y, int x0, int x1, const Ink& ink) {
    std::uint32_t* row = surface_.row(y);
    if (ink.uniform) {
        const std::uint32_t a = ink.and_mask;
        const std::uint32_t x = ink.xor_mask;
        if (a == 0) {
            fill_pixels(row + x0, std::size_t(x1 - x0), x);
        } else {
            mask_pixels(row + x0, std::size_t(x1 - x0), a, x);
        }
    } else {
        pattern_run(row + x0, std::size_t(x1 - x0), *ink.cells, (x0 - ink.org_x) & 7,
                    (y - ink.org_y) & 7);
    }
}

void Painter::span(int y, int x0, int x1, const Ink& ink) {
    y += oy_;
    x0 += ox_;
    x1 += ox_;
    if (x0 >= x1) {
        return;
    }
    const std::vector<Span>* spans = clip_.row(y);
    if (spans == nullptr) {
        return;
    }
    clip_span(*spans, x0, x1, [&](int a, int b) { raw_span(y, a, b, ink); });
}

void Painter::pixel(int x, int y, const Ink& ink) {
    span(y, x, x + 1, ink);
}

bool Painter::unclipped(int left, int top, int right, int bottom) const {
    left += ox_;
    right += ox_;
    top += oy_;
    bottom += oy_;
    for (const Band& b : clip_.bands()) {
        if (b.y0 <= top && b.y1 >= bottom) {
            return std::any_of(b.spans.begin(), b.spans.end(),
                               [&](const Span& s) { return s.x0 <= left && s.x1 >= right; });
        }
    }
    return false;
}

void Painter::rect(int left, int top, int right, int bottom, const Ink& ink) {
    left += ox_;
    right += ox_;
    top += oy_;
    bottom += oy_;
    // The changed area is marked once, as the box of the spans painted.
    int l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
    for (const Band& band : clip_.bands()) {
        const int y0 = std::max(band.y0, top);
        const int y1 = std::min(band.y1, bottom);
        if (y0 >= y1) {
            continue;
        }
        clip_span(band.spans, left, right, [&](int a, int c) {
            for (int y = y0; y < y1; ++y) {
                put_run(y, a, c, ink);
            }
            l = std::min(l, a);
            r = std::max(r, c);
            t = std::min(t, y0);
            b = std::max(b, y1);
        });
    }
    if (l < r) {
        surface_.touch(l, t, r, b);
    }
}

void Painter::rows(const Rows& rows, const Ink& ink) {
    // A shape wholly inside the clip is painted without clipping each span.
    int left = INT32_MAX, right = INT32_MIN;
    bool all_drawn = true;
    for (const Span& s : rows.spans) {
        left = std::min(left, s.x0);
        right = std::max(right, s.x1);
        all_drawn = all_drawn && s.x0 < s.x1;
    }
    if (!all_drawn) {
        // Some spans are empty: the box and rows are those of the others.
        left = INT32_MAX;
        right = INT32_MIN;
        for (const Span& s : rows.spans) {
            if (s.x0 < s.x1) {
                left = std::min(left, s.x0);
                right = std::max(right, s.x1);
            }
        }
    }
    if (left >= right) {
        return;
    }
    // The first and last rows with a span that draws.
    const std::uint32_t* ends = rows.ends.data();
    const int count = rows.count();
    auto drawn = [&](int i) {
        for (const Span& s : rows.row(i)) {
            if (s.x0 < s.x1) {
                return true;
            }
        }
        return false;
    };
    int first = 0, last = count - 1;
    while (first < count &&
           (ends[first] == (first > 0 ? ends[first - 1] : 0) || (!all_drawn && !drawn(first)))) {
        ++first;
    }
    while (last > first && (ends[last] == ends[last - 1] || (!all_drawn && !drawn(last)))) {
        --last;
    }
    const int top = rows.top;
    if (!unclipped(left, top + first, right, top + last + 1)) {
        for (int i = first; i <= last; ++i) {
            for (const Span& s : rows.row(i)) {
                span(top + i, s.x0, s.x1, ink);
            }
        }
        return;
    }
    const Span* spans = rows.spans.data();
    std::uint32_t k = first > 0 ? ends[first - 1] : 0;
    for (int i = first; i <= last; ++i) {
        const int y = top + i + oy_;
        for (; k < ends[i]; ++k) {
            if (spans[k].x0 < spans[k].x1) {
                put_run(y, spans[k].x0 + ox_, spans[k].x1 + ox_, ink);
            }
        }
    }
    mark(left, top + first, right, top + last + 1);
}

}  // namespace win16::gdi
