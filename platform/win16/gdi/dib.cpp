/*
 * Turns the bytes of a packed DIB into a header with colour table and a separate block of pixel
 * bits. PackedDib::read walks the input once with a Reader, checking the remaining length before
 * each part, and refuses unsupported headers before it allocates anything. The accessors are
 * meaningful only after read has returned true.
 */
#include "dib.h"

#include <cstring>

namespace win16::gdi {

namespace {

class Reader {
  public:
    explicit Reader(std::span<const BYTE> b) : b_(b) {}
    // Compares with what is left instead of adding to the position, so a huge n cannot wrap round.
    // The reading methods do not check for themselves: call this first.
    bool has(std::size_t n) const { return n <= b_.size() - at_; }
    WORD word() {
        WORD v = WORD(b_[at_] | (b_[at_ + 1] << 8));
        at_ += 2;
        return v;
    }
    DWORD dword() {
        WORD lo = word();
        return MAKELONG(lo, word());
    }
    std::span<const BYTE> take(std::size_t n) {
        auto s = b_.subspan(at_, n);
        at_ += n;
        return s;
    }
    void skip(std::size_t n) { at_ += n; }

  private:
    std::span<const BYTE> b_;
    std::size_t at_ = 0;
};

}  // namespace

int PackedDib::rows() const {
    LONG h = header().biHeight;
    return int(h < 0 ? -h : h);
}

bool PackedDib::read(std::span<const BYTE> bytes, UINT usage) {
    Reader r(bytes);
    if (!r.has(40)) {
        return false;
    }
    BITMAPINFOHEADER h;
    h.biSize = r.dword();
    h.biWidth = LONG(r.dword());
    h.biHeight = LONG(r.dword());
    h.biPlanes = r.word();
    h.biBitCount = r.word();
    h.biCompression = r.dword();
    h.biSizeImage = r.dword();
    h.biXPelsPerMeter = LONG(r.dword());
    h.biYPelsPerMeter = LONG(r.dword());
    h.biClrUsed = r.dword();
    h.biClrImportant = r.dword();
    if (h.biSize < 40 || !r.has(h.biSize - 40)) {
        return false;
    }
    r.skip(h.biSize - 40);
    h.biSize = 40;
    bool depth_ok =
        h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 24;
    if (!depth_ok || h.biPlanes != 1 || h.biCompression != BI_RGB || h.biWidth <= 0 ||
        h.biWidth > 32767 || h.biHeight == 0 || h.biHeight > 32767 || h.biHeight < -32767) {
        return false;
    }
    std::size_t colours = 0;
    if (h.biBitCount <= 8) {
        // Zero colours used means the full table for the depth, such as 16 at 4 bits.
        colours = h.biClrUsed ? h.biClrUsed : 1u << h.biBitCount;
        if (colours > (1u << h.biBitCount)) {
            return false;
        }
    }
    std::size_t entry = usage == DIB_PAL_COLORS ? 2 : 4;
    if (!r.has(colours * entry)) {
        return false;
    }
    // Room for at least one entry is kept, since BITMAPINFO includes one even when a 24-bit image
    // has no table.
    info_.assign(sizeof(BITMAPINFOHEADER) + std::max<std::size_t>(colours, 1) * sizeof(RGBQUAD), 0);
    std::memcpy(info_.data(), &h, sizeof h);
    std::span<const BYTE> table = r.take(colours * entry);
    std::memcpy(info_.data() + sizeof h, table.data(), table.size());
    // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8 words, 32
    // bytes.
    std::size_t stride = ((std::size_t(h.biWidth) * h.biBitCount + 31) / 32) * 4;
    std::size_t image = stride * std::size_t(h.biHeight < 0 ? -h.biHeight : h.biHeight);
    if (!r.has(image)) {
        return false;
    }
    std::span<const BYTE> bits = r.take(image);
    bits_.assign(bits.begin(), bits.end());
    return true;
}

}  // namespace win16::gdi
