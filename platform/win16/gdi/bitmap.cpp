// Bitmaps, device-independent bitmaps and the blits between DCs.
#include <algorithm>
#include <cstring>

#include <win16/resource.h>

#include "dib.h"
#include "meta_hook.h"
#include "raster.h"

namespace win16::gdi {

namespace {

// Rounds planes times bits up to a depth that surfaces have: 3 planes of 1 bit give 4, and 1 plane
// of 16 bits gives 24. 0 means the combination is unusable, and CreateBitmap() refuses it.
int depth_for(int planes, int bits) {
    int b = planes * bits;
    if (b <= 0) {
        return 0;
    }
    return b == 1 ? 1 : b <= 4 ? 4 : b <= 8 ? 8 : 24;
}

// Bytes in a row of device-dependent bits: rounded up to a whole 16-bit word.
int ddb_stride(int width, int bpp) {
    // Ten pixels at 1 bit give (10 + 15) / 16 = 1 word, so 2 bytes; five pixels at 24 bits give 8
    // words, so 16 bytes.
    return ((width * bpp + 15) / 16) * 2;
}

// Bytes in a row of a DIB: rounded up to a whole 32-bit word.
int dib_stride(int width, int bpp) {
    // Ten pixels at 1 bit take 4 bytes here, against 2 in ddb_stride(), so the two kinds of rows
    // must not be mixed up.
    return ((width * bpp + 31) / 32) * 4;
}

HBITMAP add_bitmap(std::shared_ptr<Surface> surface) {
    auto obj = std::make_unique<BitmapObject>();
    obj->surface = std::move(surface);
    return HBITMAP(add_object(OBJ_BITMAP, std::move(obj)));
}

// Gives a palette index at 1, 4 and 8 bits, but a COLORREF at 24. It checks no bounds: the caller
// guarantees that x lies within the row.
std::uint32_t read_packed(const BYTE* row, int x, int bpp) {
    switch (bpp) {
        case 1:
            // The leftmost pixel sits in the highest bit. For x = 10 this reads byte 1 and shifts
            // by 5.
            return (row[x >> 3] >> (7 - (x & 7))) & 1;
        case 4:
            return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
        case 8:
            return row[x];
        default: {
            const BYTE* p = row + x * 3;  // blue, green, red
            return RGB(p[2], p[1], p[0]);
        }
    }
}

// The inverse of read_packed(). Below 8 bits it changes one pixel and keeps its neighbours in the
// same byte, so padding bits keep whatever the buffer held; callers clear the row first.
void write_packed(BYTE* row, int x, int bpp, std::uint32_t v) {
    switch (bpp) {
        case 1: {
            BYTE bit = BYTE(0x80 >> (x & 7));
            row[x >> 3] = BYTE((v & 1) ? row[x >> 3] | bit : row[x >> 3] & ~bit);
            break;
        }
        case 4: {
            // An even x is the high half of the byte and an odd x the low half: x = 3 lands in the
            // low half of byte 1.
            int shift = (x & 1) ? 0 : 4;
            row[x >> 1] = BYTE((row[x >> 1] & ~(0xF << shift)) | ((v & 0xF) << shift));
            break;
        }
        case 8:
            row[x] = BYTE(v);
            break;
        default: {
            BYTE* p = row + x * 3;
            p[0] = GetBValue(v);
            p[1] = GetGValue(v);
            p[2] = GetRValue(v);
            break;
        }
    }
}

// A DIB as the caller handed it: header, colour table and bits.
struct Dib {
    int width = 0;
    int height = 0;  // rows, always positive
    bool top_down = false;
    int bpp = 0;
    // Has 2^bpp entries after read_dib(), so a pixel value can index it without a check. It stays
    // empty at 24 bits.
    std::vector<COLORREF> colors;
    int stride = 0;
};

// Accepts uncompressed DIBs of 1, 4, 8 or 24 bits and fills in the description, without touching
// the pixel bits. The DC matters only for DIB_PAL_COLORS, whose table indexes the DC's palette;
// with no DC those colours come out black. After false, the description may be partly filled and
// is not to be used.
bool read_dib(DC* dc, const BITMAPINFO* info, UINT usage, Dib& dib) {
    if (info == nullptr) {
        return false;
    }
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // The range limits on the height come before it is negated below, so the negation cannot
    // overflow.
    if (h.biSize < 40 || h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1 ||
        h.biCompression != BI_RGB || h.biWidth > 32767 || h.biHeight > 32767 ||
        h.biHeight < -32767) {
        return false;
    }
    if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24) {
        return false;
    }
    dib.width = h.biWidth;
    dib.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (1LL * dib.width * dib.height > kMaxSurfacePixels) {
        return false;
    }
    dib.top_down = h.biHeight < 0;
    dib.bpp = h.biBitCount;
    dib.stride = dib_stride(dib.width, dib.bpp);
    if (dib.bpp <= 8) {
        // A count of 0 means a full table, and a larger count than the depth can address is cut:
        // at 4 bits, 300 becomes 16.
        DWORD count = h.biClrUsed ? std::min<DWORD>(h.biClrUsed, 1u << dib.bpp) : 1u << dib.bpp;
        const BYTE* table = reinterpret_cast<const BYTE*>(info) + h.biSize;
        std::vector<PALETTEENTRY> pal;
        if (usage == DIB_PAL_COLORS) {
            auto* p = dc ? find<PaletteObject>(dc->s.palette) : nullptr;
            if (p != nullptr) {
                pal = p->entries;
            }
        }
        for (DWORD i = 0; i < count; ++i) {
            if (usage == DIB_PAL_COLORS) {
                // The table holds 16-bit palette indexes here, low byte first. An index past the
                // end of the palette gives black.
                WORD index = WORD(table[i * 2] | (table[i * 2 + 1] << 8));
                PALETTEENTRY e = index < pal.size() ? pal[index] : PALETTEENTRY{};
                dib.colors.push_back(RGB(e.peRed, e.peGreen, e.peBlue));
            } else {
                const BYTE* q = table + i * 4;
                dib.colors.push_back(RGB(q[2], q[1], q[0]));
            }
        }
        // Fills a short table with black. A 4-bit DIB with 10 colours gets 6 more entries, so a
        // pixel value of 15 still finds one.
        dib.colors.resize(std::size_t(1) << dib.bpp, 0);
    }
    return true;
}

COLORREF dib_color(const Dib& dib, const BYTE* row, int x) {
    std::uint32_t v = read_packed(row, x, dib.bpp);
    return dib.bpp == 24 ? v : dib.colors[v];
}

// The DIB rows [first, first + count) counted from the bottom, as a 24-bit surface whose row
// 0 is the top one of those.
std::shared_ptr<Surface> dib_surface(const Dib& dib, const BYTE* bits, int count) {
    // The bits must hold count rows of dib.stride bytes. Going to 24 bits here lets the blit treat
    // DIBs of different depths alike.
    auto s = std::make_shared<Surface>(dib.width, count, 24);
    for (int i = 0; i < count; ++i) {
        // Row i of the surface is line first + count - 1 - i counted from the bottom; the bits
        // hold the lines handed over only, lowest first unless the DIB is top-down.
        int stored = dib.top_down ? i : count - 1 - i;
        // With three rows of a bottom-up DIB, surface row 0 comes from stored row 2 and surface
        // row 2 from stored row 0.
        const BYTE* row = bits + std::size_t(stored) * dib.stride;
        for (int x = 0; x < dib.width; ++x) {
            s->row(i)[x] = dib_color(dib, row, x);
        }
    }
    return s;
}

// Where source pixels come from and how they turn into destination pixels.
struct Source {
    // Not owned: the surface must outlive the blit that reads it.
    const Surface* surface = nullptr;
    // Added to a source coordinate to get the column in the surface; origin_y does the same for
    // rows.
    int origin_x = 0;
    int origin_y = 0;
    COLORREF bk_color = 0;     // the source DC's background colour: colour to monochrome
    bool device_rules = true;  // false for DIBs, whose colours stand for themselves
};

// Turns one source pixel into a destination pixel. The order of the tests matters: equal formats
// pass unchanged, so a monochrome to monochrome copy never looks at the text and background
// colours.
std::uint32_t convert(const Source& src, std::uint32_t v, const Surface& dest, DC& dest_dc) {
    const Surface& s = *src.surface;
    if (s.bpp == dest.bpp && s.palette == dest.palette) {
        return v;
    }
    if (src.device_rules && s.bpp == 1) {
        // Monochrome to colour: 0 takes the text colour, 1 the background colour.
        return dest.to_pixel((v & 1) ? dest_dc.s.bk_color : dest_dc.s.text_color);
    }
    COLORREF c = s.to_color(v);
    if (src.device_rules && dest.bpp == 1) {
        // Colour to monochrome: the source background colour becomes white, the rest black.
        return c == s.to_color(s.to_pixel(src.bk_color)) ? 1 : 0;
    }
    return dest.to_pixel(c);
}

// The 8x8 pattern of the DC's brush as destination pixels; false for a null brush.
bool pattern_pixels(DC& dc, std::array<std::uint32_t, 64>& out, int& org_x, int& org_y) {
    // With R2_COPYPEN the mask to be xored in is the brush's pixel itself, so it can be used as
    // the pattern value.
    Ink ink;
    if (!brush_ink(dc, dc.s.brush, R2_COPYPEN, ink)) {
        return false;
    }
    for (int i = 0; i < 64; ++i) {
        out[i] = ink.uniform ? ink.xor_mask : ink.cells->xor_mask[std::size_t(i)];
    }
    // A uniform brush looks the same from any origin, so 0 will do.
    org_x = ink.uniform ? 0 : ink.org_x;
    org_y = ink.uniform ? 0 : ink.org_y;
    return true;
}

// A rectangle of pixels [left, right) x [top, bottom), read or written backwards along an
// axis that is mirrored.
struct BlitRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool mirror_x = false;
    bool mirror_y = false;
};

// The pixels of a logical rectangle (x, y, w, h) on a DC; a negative extent w covers
// x + w + 1 .. x and mirrors, as does a mapping that flips an axis.
BlitRect device_blit_rect(const DcState& s, int x, int y, int w, int h) {
    // The result has left <= right and top <= bottom, with direction kept in the mirror flags
    // alone. For x = 10 and w = -3 the start becomes 8 and the width 3, covering 8, 9 and 10.
    BlitRect r;
    if (w < 0) {
        x += w + 1;
        w = -w;
        r.mirror_x = true;
    }
    if (h < 0) {
        y += h + 1;
        h = -h;
        r.mirror_y = true;
    }
    DevicePoint a = to_device(s, x, y);
    DevicePoint b = to_device(s, x + w, y + h);
    // The flag is toggled and not set: a negative extent on an axis that the mapping also flips
    // ends up unmirrored.
    if (b.x < a.x) {
        std::swap(a.x, b.x);
        r.mirror_x = !r.mirror_x;
    }
    if (b.y < a.y) {
        std::swap(a.y, b.y);
        r.mirror_y = !r.mirror_y;
    }
    r.left = a.x;
    r.top = a.y;
    r.right = b.x;
    r.bottom = b.y;
    return r;
}

// The source pixel for destination pixel i of n along an axis (nearest, by pixel centres).
int source_index(int i, int n, bool mirror, int s0, int s1) {
    if (mirror) {
        i = n - 1 - i;
    }
    // Stretching 2 source pixels over 4 gives 0, 0, 1, 1; shrinking 4 into 2 picks 1 and 3. n must
    // be above 0, and the 64-bit products keep large extents from overflowing.
    return s0 + int((2LL * i + 1) * (s1 - s0) / (2LL * n));
}

// One blit from the source rectangle onto the destination rectangle, both in device units
// of their DCs; the image is mirrored along an axis when exactly one of the two is.
bool blit(DC& dest, const BlitRect& d, const Source* src, const BlitRect& s, DWORD rop) {
    // This byte of the operation is its truth table over pattern, source and destination; for
    // SRCCOPY (0x00CC0020) it is 0xCC.
    const BYTE table = BYTE(rop >> 16);
    const int dw = d.right - d.left, dh = d.bottom - d.top;
    if (dw <= 0 || dh <= 0) {
        return true;
    }
    Surface& ds = *dest.surface;
    std::array<std::uint32_t, 64> pattern{};
    int px = 0, py = 0;
    // A null brush does not stop the blit: its pattern counts as pixel value 0.
    if (rop3_uses_pattern(rop) && !pattern_pixels(dest, pattern, px, py)) {
        pattern.fill(0);
    }
    // A copy of the source rectangle when the source is the destination, so overlapping
    // blits (scrolling) read the old pixels.
    std::unique_ptr<Surface> copy;
    Source local;
    if (src != nullptr && src->surface == &ds) {
        // Only the part of the source rectangle that lies on the surface is copied. Coordinates
        // outside it stay outside the copy as well, and source_pixel() skips them.
        int l = std::clamp(s.left + src->origin_x, 0, ds.width);
        int r = std::clamp(s.right + src->origin_x, 0, ds.width);
        int t = std::clamp(s.top + src->origin_y, 0, ds.height);
        int b = std::clamp(s.bottom + src->origin_y, 0, ds.height);
        copy = std::make_unique<Surface>(r - l, b - t, ds.bpp);
        copy->palette = ds.palette;
        for (int y = t; y < b; ++y) {
            std::copy(ds.row(y) + l, ds.row(y) + r, copy->row(y - t));
        }
        // The caller's Source stays as it was, and a local one points at the copy with its origin
        // moved. With origin 5 and a rectangle from 10 to 20, l is 15 and the new origin -10, so
        // source column 10 reads column 0 of the copy.
        local = *src;
        local.surface = copy.get();
        local.origin_x -= l;
        local.origin_y -= t;
        src = &local;
    }
    const Surface* ss = src == nullptr ? nullptr : src->surface;
    // Two mirrored sides cancel out, so the image turns only when the flags differ.
    const bool mx = d.mirror_x != s.mirror_x, my = d.mirror_y != s.mirror_y;
    const Region& clip = dest.effective_clip();
    const std::uint32_t mask = ds.mask();
    const int ox = dest.origin.x, oy = dest.origin.y;
    // The source pixels behind each destination column and row: one (the nearest) when
    // stretching or in COLORONCOLOR mode; when shrinking in BLACKONWHITE or WHITEONBLACK mode
    // the whole run of source pixels, combined with AND or OR.
    const int mode = dest.s.stretch_mode;
    // Works out the source run [first, last) for each destination index along one axis, so the
    // pixel loop below only looks it up. Without a source the runs are computed but not read.
    auto runs = [&](int n, bool mirror, int s0, int s1) {
        std::vector<std::pair<int, int>> out(static_cast<std::size_t>(n));
        const int sn = s1 - s0;
        for (int i = 0; i < n; ++i) {
            int first = source_index(i, n, mirror, s0, s1);
            int last = first + 1;
            if (mode != COLORONCOLOR && sn > n) {
                int k = mirror ? n - 1 - i : i;
                // Shrinking 5 source pixels into 2 gives the runs [0, 2) and [2, 5): neighbours
                // meet without gap or overlap, so each source pixel counts once.
                first = s0 + int(1LL * k * sn / n);
                last = std::max(first + 1, s0 + int(1LL * (k + 1) * sn / n));
            }
            out[std::size_t(i)] = {first, last};
        }
        return out;
    };
    const auto cols = runs(dw, mx, s.left, s.right);
    const auto rows = runs(dh, my, s.top, s.bottom);
    // Combines the run of columns and the run of rows into one destination pixel. Source positions
    // off the surface are skipped, and false means that none was left, in which case the output is
    // not set.
    auto source_pixel = [&](std::pair<int, int> cx, std::pair<int, int> cy, std::uint32_t& out) {
        bool any = false;
        for (int yy = cy.first; yy < cy.second; ++yy) {
            int sy = yy + src->origin_y;
            if (sy < 0 || sy >= ss->height) {
                continue;
            }
            for (int xx = cx.first; xx < cx.second; ++xx) {
                int sx = xx + src->origin_x;
                if (sx < 0 || sx >= ss->width) {
                    continue;
                }
                std::uint32_t v = convert(*src, ss->row(sy)[sx], ds, dest);
                // Combining happens on values already converted to the destination's format. On a
                // monochrome surface OR keeps a white pixel of the run and AND keeps a black one.
                out = !any ? v : mode == WHITEONBLACK ? (out | v) : (out & v);
                any = true;
            }
        }
        return any;
    };
    for (int y = d.top; y < d.bottom; ++y) {
        // The clip region is in surface coordinates, hence the DC origin added to the row; null
        // means that nothing of this row may be drawn.
        const std::vector<Span>* spans = clip.row(y + oy);
        if (spans == nullptr) {
            continue;
        }
        const auto cy = rows[std::size_t(y - d.top)];
        std::uint32_t* drow = ds.row(y + oy);
        clip_span(*spans, d.left + ox, d.right + ox, [&](int a, int b) {
            for (int X = a; X < b; ++X) {
                std::uint32_t sv = 0;
                // X is a surface column, so the DC origin and the left edge come off to index the
                // runs. A pixel with no source keeps its old value, even if the operation also
                // uses the pattern.
                if (ss && !source_pixel(cols[std::size_t(X - ox - d.left)], cy, sv)) {
                    continue;  // outside the source
                }
                // The pattern is anchored at the brush origin and not at the rectangle, so
                // neighbouring blits join without a seam. The & 7 also works left of the origin: X
                // = 1 with px = 3 gives -2 & 7 = 6.
                std::uint32_t p = pattern[((y + oy - py) & 7) * 8 + ((X - px) & 7)];
                // The operation works on whole 32-bit values and can set bits that a pixel of this
                // depth does not have; the mask removes them.
                drow[X] = apply_rop3(table, p, sv, drow[X]) & mask;
            }
            ds.touch(a, y + oy, b, y + oy + 1);
        });
    }
    return true;
}

// The bytes of a packed DIB: header, colour table and bits.
std::vector<BYTE> packed_dib(const BITMAPINFO* info, const void* bits, UINT usage) {
    // Meant for a header that read_dib() has accepted; it makes no checks of its own.
    const BITMAPINFOHEADER& h = info->bmiHeader;
    std::size_t colours = h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : 1u << h.biBitCount) : 0;
    std::size_t table = colours * (usage == DIB_PAL_COLORS ? 2 : 4);
    std::size_t rows = std::size_t(h.biHeight < 0 ? -h.biHeight : h.biHeight);
    // A 10 x 4 DIB at 8 bits with a full RGB table needs 40 + 1024 + 48 bytes: the 10-byte rows
    // are padded to 12.
    std::size_t image = std::size_t(dib_stride(h.biWidth, h.biBitCount)) * rows;
    std::vector<BYTE> out(40 + table + image);
    std::memcpy(out.data(), info, 40 + table);
    std::memcpy(out.data() + 40 + table, bits, image);
    return out;
}

// A blit from a DC onto a metafile: the source pixels go into the record as a 24-bit DIB.
bool record_blit(MetaRecorder* m, int x, int y, int w, int h, HDC hsrc, int xs, int ys, int ws,
                 int hs, DWORD rop) {
    // Without a source there are no pixels to store, so a short pattern record is enough, and the
    // source DC may be null.
    if (!rop3_uses_source(rop)) {
        return meta_record(m, META_PATBLT, {LOWORD(rop), HIWORD(rop), h, w, y, x});
    }
    DC* src = find_dc(hsrc);
    if (src == nullptr || !src->surface) {
        return false;
    }
    BlitRect s = device_blit_rect(src->s, xs, ys, ws, hs);
    int sw = s.right - s.left, sh = s.bottom - s.top;
    // An empty source rectangle succeeds and adds no record.
    if (sw <= 0 || sh <= 0) {
        return true;
    }
    HDC mem = CreateCompatibleDC(HDC());
    HBITMAP bm = CreateBitmap(sw, sh, 1, 24, nullptr);
    HGDIOBJ old = SelectObject(mem, bm);
    // The copy starts at the lowest coordinate of the rectangle, found as in device_blit_rect():
    // xs = 10 with ws = -3 covers 8 to 10 and so starts at 8.
    BitBlt(mem, 0, 0, sw, sh, hsrc, xs < xs + ws ? xs : xs + ws + 1,
           ys < ys + hs ? ys : ys + hs + 1, SRCCOPY);
    std::vector<BYTE> dib(40 + std::size_t(dib_stride(sw, 24)) * sh);
    auto* info = reinterpret_cast<BITMAPINFO*>(dib.data());
    info->bmiHeader = BITMAPINFOHEADER{};
    info->bmiHeader.biBitCount = 24;
    // Only the depth was set by hand: GetDIBits() fills in the size, planes and compression. The
    // height comes out positive, so the rows are stored bottom-up.
    GetDIBits(mem, bm, 0, UINT(sh), dib.data() + 40, info, DIB_RGB_COLORS);
    // The old bitmap goes back into the DC first, because GDI does not let a bitmap be deleted
    // while it is selected.
    SelectObject(mem, old);
    DeleteObject(bm);
    DeleteDC(mem);
    // A mirrored source becomes a mirrored destination.
    if (s.mirror_x) {
        // Keeps the same pixels while turning the direction: x = 0, w = 10 becomes x = 9, w = -10,
        // which again covers 0 to 9.
        x += w - (w > 0 ? 1 : -1);
        w = -w;
    }
    if (s.mirror_y) {
        y += h - (h > 0 ? 1 : -1);
        h = -h;
    }
    // Metafile records list a call's parameters from last to first. The two zeros are the source
    // corner, as the stored DIB holds only the pixels in use; the DIB itself follows these words.
    std::vector<WORD> words{LOWORD(rop), HIWORD(rop), WORD(sh), WORD(sw), 0,
                            0,           WORD(h),     WORD(w),  WORD(y),  WORD(x)};
    meta_append_bytes(words, dib.data(), dib.size());
    m->add(META_DIBSTRETCHBLT, words);
    return true;
}

// The common path of BitBlt() and StretchBlt(). A metafile gets a record; any other DC is drawn on
// through blit(), with each rectangle mapped by its own DC.
bool stretch(HDC hdest, int x, int y, int w, int h, HDC hsrc, int xs, int ys, int ws, int hs,
             DWORD rop) {
    if (MetaRecorder* m = metafile_of(hdest)) {
        return record_blit(m, x, y, w, h, hsrc, xs, ys, ws, hs, rop);
    }
    DC* dest = drawing_dc(hdest);
    if (dest == nullptr) {
        return false;
    }
    BlitRect d = device_blit_rect(dest->s, x, y, w, h);
    // The source DC is not looked up for such an operation, so callers may pass a null handle with
    // it.
    if (!rop3_uses_source(rop)) {
        return blit(*dest, d, nullptr, BlitRect{}, rop);
    }
    DC* src = find_dc(hsrc);
    if (src == nullptr || !src->surface) {
        return false;
    }
    BlitRect s = device_blit_rect(src->s, xs, ys, ws, hs);
    Source source{src->surface.get(), src->origin.x, src->origin.y, src->s.bk_color, true};
    return blit(*dest, d, &source, s, rop);
}

}  // namespace

}  // namespace win16::gdi

using namespace win16::gdi;

// Rows of the initial bits are padded to 16-bit words, as SetBitmapBits() reads them. A size or
// depth out of range gives a null handle.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits) {
    int bpp = depth_for(planes, bits_per_pixel);
    if (width < 0 || height < 0 || width > 32767 || height > 32767 || bpp == 0 ||
        1LL * width * height > kMaxSurfacePixels) {
        return {};
    }
    // A zero extent is not an error: the caller gets the shared stock bitmap, which
    // SetBitmapBits() and SetDIBits() refuse to change.
    if (width == 0 || height == 0) {
        return stock_bitmap();
    }
    HBITMAP bm = add_bitmap(std::make_shared<Surface>(width, height, bpp));
    if (bits != nullptr) {
        SetBitmapBits(bm, DWORD(ddb_stride(width, bpp)) * height, bits);
    }
    return bm;
}

HBITMAP CreateBitmapIndirect(const BITMAP* bitmap) {
    if (bitmap == nullptr) {
        return {};
    }
    // The structure's row width in bytes is not consulted: rows are taken as padded to 16-bit
    // words.
    return CreateBitmap(bitmap->bmWidth, bitmap->bmHeight, bitmap->bmPlanes, bitmap->bmBitsPixel,
                        bitmap->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    DC* d = find_dc(dc);
    if (d == nullptr || width < 0 || height < 0) {
        return {};
    }
    // The depth follows the surface now in the DC, so a memory DC that holds a monochrome bitmap
    // yields a monochrome one. A DC without a surface and an information DC count as 24 bits.
    int bpp = d->surface ? d->surface->bpp : 24;
    if (d->type == DC::Type::info) {
        bpp = 24;
    }
    return CreateBitmap(width, height, 1, UINT(bpp), nullptr);
}

HBITMAP CreateDiscardableBitmap(HDC dc, int width, int height) {
    return CreateCompatibleBitmap(dc, width, height);
}

// Returns the number of bytes used, or 0 for a bad handle, null bits or a stock bitmap.
LONG SetBitmapBits(HBITMAP bitmap, DWORD count, const void* bits) {
    auto* bm = find<BitmapObject>(bitmap);
    if (bm == nullptr || bits == nullptr || bm->stock) {
        return 0;
    }
    Surface& s = *bm->surface;
    const int stride = ddb_stride(s.width, s.bpp);
    // Only whole rows are taken: 7 bytes at a stride of 2 set 3 rows, the last byte is ignored and
    // the result is 6. Bytes beyond the bitmap's height are ignored too.
    const int rows = std::min<long long>(s.height, count / DWORD(stride));
    const BYTE* p = static_cast<const BYTE*>(bits);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < s.width; ++x) {
            s.row(y)[x] = read_packed(p + std::size_t(y) * stride, x, s.bpp);
        }
    }
    s.touch(0, 0, s.width, rows);
    return LONG(rows) * stride;
}

LONG GetBitmapBits(HBITMAP bitmap, LONG count, void* bits) {
    auto* bm = find<BitmapObject>(bitmap);
    if (bm == nullptr || bits == nullptr || count < 0) {
        return 0;
    }
    const Surface& s = *bm->surface;
    const int stride = ddb_stride(s.width, s.bpp);
    const int rows = std::min<long long>(s.height, count / stride);
    BYTE* p = static_cast<BYTE*>(bits);
    // write_packed() sets pixel bits only, so the row padding must be cleared here or it would
    // keep the caller's old bytes.
    std::memset(p, 0, std::size_t(rows) * stride);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < s.width; ++x) {
            write_packed(p + std::size_t(y) * stride, x, s.bpp, s.row(y)[x]);
        }
    }
    return LONG(rows) * stride;
}

DWORD SetBitmapDimension(HBITMAP bitmap, int x, int y) {
    auto* bm = find<BitmapObject>(bitmap);
    if (bm == nullptr) {
        return 0;
    }
    // The dimension is a note kept for the program and does not resize the surface. The old pair
    // is returned with the width in the low word, so a first call returns the initial value.
    SIZE old = std::exchange(bm->dimension, SIZE{std::int16_t(x), std::int16_t(y)});
    return MAKELONG(WORD(old.cx), WORD(old.cy));
}

DWORD GetBitmapDimension(HBITMAP bitmap) {
    auto* bm = find<BitmapObject>(bitmap);
    return bm == nullptr ? 0 : MAKELONG(WORD(bm->dimension.cx), WORD(bm->dimension.cy));
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xsrc, int ysrc, DWORD rop) {
    // Both sides get the same logical size, but each DC maps it by itself, so the image is still
    // scaled when their mappings differ.
    return stretch(dest, x, y, width, height, src, xsrc, ysrc, width, height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xsrc, int ysrc,
                int src_width, int src_height, DWORD rop) {
    return stretch(dest, x, y, width, height, src, xsrc, ysrc, src_width, src_height, rop);
}

// The header gives the size of the new bitmap, while info describes the bits; they are read only
// with CBM_INIT. The depth comes from the DC and not from the DIB.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
    if (header == nullptr || header->biWidth <= 0 || header->biHeight == 0) {
        return {};
    }
    int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    HBITMAP bm = CreateCompatibleBitmap(dc, header->biWidth, height);
    if (bm && (init & CBM_INIT) && bits != nullptr) {
        if (SetDIBits(dc, bm, 0, UINT(height), bits, info, usage) == 0) {
            // The caller never gets the handle after a failure, so the bitmap has to be deleted
            // here.
            DeleteObject(bm);
            return {};
        }
    }
    return bm;
}

int SetDIBits(HDC dc, HBITMAP bitmap, UINT start_scan, UINT scans, const void* bits,
              const BITMAPINFO* info, UINT usage) {
    auto* bm = find<BitmapObject>(bitmap);
    Dib dib;
    if (bm == nullptr || bm->stock || bits == nullptr || !read_dib(find_dc(dc), info, usage, dib)) {
        return 0;
    }
    Surface& s = *bm->surface;
    int first = int(start_scan);
    // Asking for more lines than the DIB has is allowed, and the surplus is cut off. A start
    // beyond the last line leaves a count of 0 or less and fails.
    int count = std::min<int>(int(scans), dib.height - first);
    if (first < 0 || count <= 0) {
        return 0;
    }
    const BYTE* p = static_cast<const BYTE*>(bits);
    for (int i = 0; i < count; ++i) {
        int line = first + i;           // from the bottom
        int y = dib.height - 1 - line;  // bitmap row, top first
        // The DIB's top row lines up with the bitmap's top row, so lines below a shorter bitmap
        // are passed over. They still count in the returned number.
        if (y < 0 || y >= s.height) {
            continue;
        }
        // The bits hold the lines handed over only, in the DIB's order.
        int stored = dib.top_down ? count - 1 - i : i;
        const BYTE* row = p + std::size_t(stored) * dib.stride;
        for (int x = 0; x < std::min(dib.width, s.width); ++x) {
            s.row(y)[x] = s.to_pixel(dib_color(dib, row, x));
        }
    }
    s.touch(0, 0, s.width, s.height);
    return count;
}

// Serves as a query as well: with null bits it fills in the header and colour table and returns
// the height. The info block must have room for the table whenever the depth is 8 bits or less.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start_scan, UINT scans, void* bits, BITMAPINFO* info,
              UINT usage) {
    auto* bm = find<BitmapObject>(bitmap);
    if (bm == nullptr || info == nullptr || info->bmiHeader.biSize < 40) {
        return 0;
    }
    (void)dc;
    const Surface& s = *bm->surface;
    BITMAPINFOHEADER& h = info->bmiHeader;
    int bpp = h.biBitCount;
    // A depth of 0 asks for the bitmap's own depth.
    if (bpp == 0) {
        bpp = s.bpp;
    }
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) {
        return 0;
    }
    h.biWidth = s.width;
    // The sign the caller left in the height chooses the row order, negative for top-down, and it
    // survives while the size is overwritten.
    if (h.biHeight >= 0) {
        h.biHeight = s.height;
    } else {
        h.biHeight = -s.height;
    }
    h.biPlanes = 1;
    h.biBitCount = WORD(bpp);
    h.biCompression = BI_RGB;
    const int stride = dib_stride(s.width, bpp);
    h.biSizeImage = DWORD(stride) * s.height;
    std::vector<COLORREF> table;
    if (bpp <= 8) {
        // At the bitmap's own depth its palette is handed out, so pixel values can be copied as
        // they are. At another depth the default palette is used and pixels are matched to it.
        table = bpp == s.bpp ? s.palette : default_palette(bpp);
        h.biClrUsed = 0;
        BYTE* q = reinterpret_cast<BYTE*>(info) + h.biSize;
        for (std::size_t i = 0; i < table.size(); ++i) {
            if (usage == DIB_PAL_COLORS) {
                // With DIB_PAL_COLORS entry i simply holds the index i, as 16 bits with the low
                // byte first.
                q[i * 2] = BYTE(i);
                q[i * 2 + 1] = BYTE(i >> 8);
            } else {
                q[i * 4] = GetBValue(table[i]);
                q[i * 4 + 1] = GetGValue(table[i]);
                q[i * 4 + 2] = GetRValue(table[i]);
                q[i * 4 + 3] = 0;
            }
        }
    }
    if (bits == nullptr) {
        return s.height;
    }
    int first = int(start_scan);
    int count = std::min<int>(int(scans), s.height - first);
    if (first < 0 || count <= 0) {
        return 0;
    }
    // A one-pixel surface that is never drawn on: it lends its to_pixel() to turn colours into
    // indexes of the table just written.
    Surface as_dib(1, 1, bpp == 24 ? 24 : bpp);
    as_dib.palette = table;
    BYTE* p = static_cast<BYTE*>(bits);
    for (int i = 0; i < count; ++i) {
        int line = first + i;
        int y = s.height - 1 - line;
        // The buffer holds the requested lines only. For 3 lines of a top-down DIB, the lowest
        // line goes into the last stored row, 2.
        int stored = h.biHeight < 0 ? count - 1 - i : i;
        BYTE* row = p + std::size_t(stored) * stride;
        std::memset(row, 0, std::size_t(stride));
        for (int x = 0; x < s.width; ++x) {
            std::uint32_t v = s.row(y)[x];
            // Equal palette depths copy the index itself, so two entries with the same colour stay
            // distinct.
            std::uint32_t out = bpp == s.bpp && bpp != 24 ? v : as_dib.to_pixel(s.to_color(v));
            write_packed(row, x, bpp, out);
        }
    }
    return count;
}

// Draws the rectangle of a DIB through blit(), or records it in a metafile. Returns src_height as
// given, sign included, or 0 when the DC, the bits or the header cannot be used.
int StretchDIBits(HDC hdc, int x, int y, int width, int height, int xsrc, int ysrc, int src_width,
                  int src_height, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
    Dib dib;
    if (MetaRecorder* m = metafile_of(hdc)) {
        // Here read_dib() only checks the header. No DC is needed, because the record keeps the
        // usage along with the untouched colour table.
        if (bits == nullptr || !read_dib(nullptr, info, usage, dib)) {
            return 0;
        }
        std::vector<WORD> words{LOWORD(rop),     HIWORD(rop), WORD(usage), WORD(src_height),
                                WORD(src_width), WORD(ysrc),  WORD(xsrc),  WORD(height),
                                WORD(width),     WORD(y),     WORD(x)};
        std::vector<BYTE> packed = packed_dib(info, bits, usage);
        meta_append_bytes(words, packed.data(), packed.size());
        m->add(META_STRETCHDIB, words);
        return src_height;
    }
    DC* dc = drawing_dc(hdc);
    if (dc == nullptr || bits == nullptr || !read_dib(dc, info, usage, dib)) {
        return 0;
    }
    auto surface = dib_surface(dib, static_cast<const BYTE*>(bits), dib.height);
    // The false turns the device rules off: on a monochrome destination the DIB's colours are
    // converted themselves and not compared with a background colour.
    Source source{surface.get(), 0, 0, 0, false};
    BlitRect d = device_blit_rect(dc->s, x, y, width, height);
    // Source rows of a DIB count from its bottom: ysrc is the lowest line used.
    BlitRect s;
    s.mirror_x = src_width < 0;
    s.mirror_y = src_height < 0;
    int sw = std::abs(src_width), sh = std::abs(src_height);
    s.left = s.mirror_x ? xsrc + src_width + 1 : xsrc;
    int low = s.mirror_y ? ysrc + src_height + 1 : ysrc;
    s.top = dib.height - low - sh;
    s.right = s.left + sw;
    s.bottom = s.top + sh;
    blit(*dc, d, &source, s, rop);
    return src_height;
}

int SetDIBitsToDevice(HDC hdc, int x, int y, int width, int height, int xsrc, int ysrc,
                      UINT start_scan, UINT scans, const void* bits, const BITMAPINFO* info,
                      UINT usage) {
    DC* dc = drawing_dc(hdc);
    Dib dib;
    if (dc == nullptr || bits == nullptr || !read_dib(dc, info, usage, dib)) {
        return 0;
    }
    int first = int(start_scan);
    int count = std::min<int>(int(scans), dib.height - first);
    if (first < 0 || count <= 0) {
        return 0;
    }
    auto surface = dib_surface(dib, static_cast<const BYTE*>(bits), count);
    Source source{surface.get(), 0, 0, 0, false};
    DevicePoint at = to_device(dc->s, x, y);
    // Only the corner goes through the mapping. Width and height are device pixels already, so
    // this call does not scale.
    BlitRect d{at.x, at.y, at.x + width, at.y + height};
    // The band holds lines first .. first + count - 1; the source rectangle's lowest line
    // is ysrc, so in the band's rows (top first) it starts at first + count - (ysrc + height).
    int top = first + count - (ysrc + height);
    blit(*dc, d, &source, BlitRect{xsrc, top, xsrc + width, top + height}, SRCCOPY);
    return count;
}

HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name) {
    win16::LockedResource resource(instance, name, RT_BITMAP);
    PackedDib dib;
    if (!resource || !dib.read(resource.bytes())) {
        return {};
    }
    // A bitmap for the screen: 24 bits, whatever the DIB's depth.
    HDC screen = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    // The information DC is what brings about the 24 bits, through CreateCompatibleBitmap(). It
    // serves only to create the bitmap and is deleted right after, while the bitmap belongs to the
    // caller.
    HBITMAP bm =
        CreateDIBitmap(screen, &dib.header(), CBM_INIT, dib.bits(), dib.info(), DIB_RGB_COLORS);
    DeleteDC(screen);
    return bm;
}
