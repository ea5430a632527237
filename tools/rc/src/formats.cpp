/*
 * Turns parsed dialogs, menus, accelerators and string blocks into little-endian byte blocks, and
 * repacks .ico, .cur and .bmp files the same way. Output goes through a Writer that appends field
 * after field, so the order of calls is the binary layout. File input goes through a Reader whose
 * getters do no checking, so a converter proves a range with Has before it reads there. The
 * encoders rely on the caller for limits on counts and lengths, while the converters test the file
 * and report failure through nullopt and `error`.
 */
#include "formats.h"

#include <limits>

namespace rc {
namespace {

class Writer {
  public:
    void U8(std::uint8_t v) { out_.push_back(v); }
    void U16(std::uint16_t v) {
        U8(static_cast<std::uint8_t>(v & 0xFF));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v) {
        U16(static_cast<std::uint16_t>(v & 0xFFFF));
        U16(static_cast<std::uint16_t>(v >> 16));
    }
    void Text(const std::string& s) {
        for (char c : s) {
            U8(static_cast<std::uint8_t>(c));
        }
        U8(0);
    }
    void Raw(std::span<const std::uint8_t> bytes) {
        out_.insert(out_.end(), bytes.begin(), bytes.end());
    }
    // The byte 0xFF tells a reader that an ordinal follows instead of text: ordinal 0x0102 is
    // written FF 02 01, the name "AB" as 41 42 00.
    void NameOrId(const NameOrOrdinal& value) {
        if (value.is_ordinal) {
            U8(0xFF);
            U16(value.ordinal);
        } else {
            Text(value.name);
        }
    }
    Bytes Take() { return std::move(out_); }

  private:
    Bytes out_;
};

// Reads little-endian fields at fixed offsets, refusing any that run past the end.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}

    // Subtracts instead of adding offset and count, so a huge count from a file cannot wrap
    // around: with 100 bytes, offset 90 and count 0xFFFFFFFF, the test is against 10 and fails. An
    // offset equal to the size passes with count 0.
    bool Has(std::size_t offset, std::size_t count) const {
        return offset <= data_.size() && count <= data_.size() - offset;
    }
    std::uint8_t U8(std::size_t at) const { return data_[at]; }
    std::uint16_t U16(std::size_t at) const {
        return static_cast<std::uint16_t>(data_[at] | (data_[at + 1] << 8));
    }
    std::uint32_t U32(std::size_t at) const {
        return static_cast<std::uint32_t>(U16(at)) |
               (static_cast<std::uint32_t>(U16(at + 2)) << 16);
    }
    std::span<const std::uint8_t> Slice(std::size_t at, std::size_t count) const {
        return data_.subspan(at, count);
    }
    std::size_t size() const { return data_.size(); }

  private:
    std::span<const std::uint8_t> data_;
};

constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;

struct DibHeader {
    std::uint32_t header_size = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint16_t planes = 0;
    std::uint16_t bits = 0;
    std::uint32_t compression = 0;
    std::uint32_t size_image = 0;
    std::uint64_t colors = 0;       // entries in the colour table
    std::uint64_t color_bytes = 0;  // bytes of the colour table
};

// Rounds a row up to whole 32-bit units, as DIB rows are stored: 5 pixels at 24 bits are 120 bits,
// (120 + 31) / 32 = 4 units, so 16 bytes.
std::uint64_t RowBytes(std::int64_t width, std::uint16_t bits) {
    return ((static_cast<std::uint64_t>(width) * bits + 31) / 32) * 4;
}

// Reads the DIB header at the start of `data` (a Windows 3.0 DIB: 1, 4, 8 or 24 bits, bottom-up,
// uncompressed or RLE).
std::optional<DibHeader> ReadDibHeader(std::span<const std::uint8_t> data, std::string& error) {
    Reader in(data);
    if (!in.Has(0, 4)) {
        error = "truncated bitmap header";
        return std::nullopt;
    }
    DibHeader h;
    h.header_size = in.U32(0);
    if (h.header_size == kInfoHeaderSize && in.Has(0, kInfoHeaderSize)) {
        // Goes through a signed 32-bit type so that the negative height of a top-down bitmap stays
        // negative and is refused below.
        h.width = static_cast<std::int32_t>(in.U32(4));
        h.height = static_cast<std::int32_t>(in.U32(8));
        h.planes = in.U16(12);
        h.bits = in.U16(14);
        h.compression = in.U32(16);
        h.size_image = in.U32(20);
        h.colors = in.U32(32);
    } else if (h.header_size == kCoreHeaderSize && in.Has(0, kCoreHeaderSize)) {
        h.width = in.U16(4);
        h.height = in.U16(6);
        h.planes = in.U16(8);
        h.bits = in.U16(10);
    } else {
        error = h.header_size == kInfoHeaderSize || h.header_size == kCoreHeaderSize
                    ? "truncated bitmap header"
                    : "unsupported bitmap header (size " + std::to_string(h.header_size) + ")";
        return std::nullopt;
    }
    if (h.width <= 0 || h.height <= 0) {
        error = "bitmap width and height must be positive";
        return std::nullopt;
    }
    if (h.planes != 1) {
        error = "bitmap must have one plane";
        return std::nullopt;
    }
    if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 24) {
        error = "unsupported bits per pixel " + std::to_string(h.bits);
        return std::nullopt;
    }
    bool rle_ok = (h.compression == 1 && h.bits == 8) || (h.compression == 2 && h.bits == 4);
    if (h.compression != 0 && !rle_ok) {
        error = "unsupported bitmap compression " + std::to_string(h.compression);
        return std::nullopt;
    }
    // A colour count of 0 stands for the full table, 16 entries at 4 bits. At 24 bits `full` is 0,
    // so no table is assumed, but a count given in the header still adds to the size.
    std::uint64_t full = h.bits <= 8 ? (1u << h.bits) : 0;
    if (h.colors == 0) {
        h.colors = full;
    } else if (h.bits <= 8 && h.colors > full) {
        error = "colour table larger than the bit depth allows";
        return std::nullopt;
    }
    // The 12-byte header is followed by 3-byte entries, the 40-byte one by 4-byte entries, so 16
    // colours take 48 or 64 bytes.
    h.color_bytes = h.colors * (h.header_size == kCoreHeaderSize ? 3 : 4);
    return h;
}

// The length of RLE data cannot be worked out from the dimensions, so it is taken from the header,
// where it may be 0. The uncompressed product fits in 64 bits even at the largest width and
// height.
std::uint64_t PixelBytes(const DibHeader& h) {
    return h.compression == 0 ? RowBytes(h.width, h.bits) * static_cast<std::uint64_t>(h.height)
                              : h.size_image;
}

}  // namespace

Bytes EncodeDialog(const Dialog& dialog) {
    Writer out;
    out.U32(dialog.style);
    // The count is one byte but the loop below writes the whole list, so the limit of 255 items
    // must hold: 300 items would be announced as 44.
    out.U8(static_cast<std::uint8_t>(dialog.items.size()));
    out.U16(static_cast<std::uint16_t>(dialog.x));
    out.U16(static_cast<std::uint16_t>(dialog.y));
    out.U16(static_cast<std::uint16_t>(dialog.cx));
    out.U16(static_cast<std::uint16_t>(dialog.cy));
    if (dialog.menu) {
        out.NameOrId(*dialog.menu);
    } else {
        out.U8(0);
    }
    out.Text(dialog.class_name);
    out.Text(dialog.caption);
    if (dialog.style & kDsSetFont) {
        out.U16(dialog.point_size);
        out.Text(dialog.face);
    }
    for (const DialogItem& item : dialog.items) {
        out.U16(static_cast<std::uint16_t>(item.x));
        out.U16(static_cast<std::uint16_t>(item.y));
        out.U16(static_cast<std::uint16_t>(item.cx));
        out.U16(static_cast<std::uint16_t>(item.cy));
        out.U16(item.id);
        out.U32(item.style);
        if (item.class_code != 0) {
            out.U8(item.class_code);
        } else {
            out.Text(item.class_name);
        }
        out.NameOrId(item.text);
        out.U8(0);
    }
    return out.Take();
}

namespace {

// Writes a level depth first, a popup's children straight after its text. A popup File with Open
// and Exit, followed by Help, gives options 0x10, 0, 0x80 and 0x80: Exit ends the inner level and
// Help the outer one.
void EncodeMenuLevel(const std::vector<MenuItem>& items, Writer& out) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItem& item = items[i];
        std::uint16_t options = item.options;
        if (item.popup) {
            options |= kMfPopup;
        }
        // The end mark sits on an item, so an empty level has none. A popup without children would
        // make a reader take the items after it as its own.
        if (i + 1 == items.size()) {
            options |= kMfEnd;
        }
        out.U16(options);
        if (!item.popup) {
            out.U16(item.id);
        }
        out.Text(item.text);
        if (item.popup) {
            EncodeMenuLevel(item.children, out);
        }
    }
}

}  // namespace

Bytes EncodeMenu(const std::vector<MenuItem>& items) {
    Writer out;
    out.U16(0);
    out.U16(0);
    EncodeMenuLevel(items, out);
    return out.Take();
}

Bytes EncodeAccelerators(const std::vector<Accelerator>& entries) {
    Writer out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::uint8_t flags = entries[i].flags;
        // The table has no count; a reader stops at this bit. An empty list gives an empty block.
        if (i + 1 == entries.size()) {
            flags |= 0x80;
        }
        out.U8(flags);
        out.U16(entries[i].key);
        out.U16(entries[i].id);
    }
    return out.Take();
}

Bytes EncodeStringBlock(const std::array<std::optional<std::string>, 16>& strings) {
    Writer out;
    for (const std::optional<std::string>& s : strings) {
        // Absent and empty strings both become a single 0 byte, so sixteen entries are written in
        // every case and the position alone gives the id.
        std::string text = s.value_or("");
        out.U8(static_cast<std::uint8_t>(text.size()));
        for (char c : text) {
            out.U8(static_cast<std::uint8_t>(c));
        }
    }
    return out.Take();
}

// Walks the file's directory once and fills both outputs in step: an image is checked, copied to
// `images` and described in `group`, so the two lists keep the same order. A bad image discards
// what was built so far.
std::optional<IconResources> ConvertIconFile(std::span<const std::uint8_t> file, bool cursor,
                                             std::uint16_t first_ordinal, std::string& error) {
    const char* what = cursor ? "cursor file" : "icon file";
    Reader in(file);
    if (!in.Has(0, 6) || in.U16(0) != 0 || in.U16(2) != (cursor ? 2 : 1)) {
        error = cursor ? "not a cursor file" : "not an icon file";
        return std::nullopt;
    }
    std::uint16_t count = in.U16(4);
    if (count == 0) {
        error = std::string(what) + " holds no images";
        return std::nullopt;
    }
    if (!in.Has(6, static_cast<std::size_t>(count) * 16)) {
        error = std::string("truncated ") + what + " directory";
        return std::nullopt;
    }
    // Added in 32 bits because a 16-bit sum could wrap. Even the ordinal after the last one must
    // fit: from 65530, five images pass and six are refused.
    if (static_cast<std::uint32_t>(first_ordinal) + count > 0xFFFF) {
        error = "too many icon or cursor images";
        return std::nullopt;
    }
    IconResources result;
    Writer group;
    group.U16(0);
    group.U16(cursor ? 2 : 1);
    group.U16(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        std::size_t entry = 6 + static_cast<std::size_t>(i) * 16;
        std::uint32_t size = in.U32(entry + 8);
        std::uint32_t offset = in.U32(entry + 12);
        std::string image = std::string(what) + " image " + std::to_string(i + 1);
        if (!in.Has(offset, size)) {
            error = image + " lies outside the file";
            return std::nullopt;
        }
        std::span<const std::uint8_t> dib = in.Slice(offset, size);
        if (dib.size() >= 4 && dib[0] == 0x89 && dib[1] == 'P') {
            error = image + " is PNG-compressed, which Windows 3.0 cannot read";
            return std::nullopt;
        }
        std::optional<DibHeader> h = ReadDibHeader(dib, error);
        if (!h) {
            error = image + ": " + error;
            return std::nullopt;
        }
        if (h->header_size != kInfoHeaderSize || h->compression != 0 || h->height % 2 != 0) {
            error = image + " is not an uncompressed DIB with stacked masks";
            return std::nullopt;
        }
        // The header's height covers both the colour rows and the mask rows: a 32x32 icon says 64.
        std::int64_t height = h->height / 2;
        // A 32x32 image at 4 bits needs 40 + 64 + 16 * 32 + 4 * 32 = 744 bytes. Extra bytes after
        // that are accepted and copied too.
        std::uint64_t needed = h->header_size + h->color_bytes +
                               RowBytes(h->width, h->bits) * height +
                               RowBytes(h->width, 1) * height;
        if (needed > size) {
            error = image + " is shorter than its header says";
            return std::nullopt;
        }
        if (h->width > 255 || height > 255) {
            error = image + " is larger than 255 pixels";
            return std::nullopt;
        }
        Writer data;
        if (cursor) {
            data.U16(in.U16(entry + 4));  // hotspot x
            data.U16(in.U16(entry + 6));  // hotspot y
        }
        data.Raw(dib);
        Bytes bytes = data.Take();

        // The size includes the 4 hotspot bytes of a cursor and must be read before `bytes` is
        // moved into the result.
        auto bytes_size = static_cast<std::uint32_t>(bytes.size());
        if (cursor) {
            group.U16(static_cast<std::uint16_t>(h->width));
            group.U16(static_cast<std::uint16_t>(height * 2));
        } else {
            group.U8(static_cast<std::uint8_t>(h->width));
            group.U8(static_cast<std::uint8_t>(height));
            group.U8(static_cast<std::uint8_t>(h->colors >= 256 ? 0 : h->colors));
            group.U8(0);
        }
        group.U16(h->planes);
        group.U16(h->bits);
        group.U32(bytes_size);
        group.U16(static_cast<std::uint16_t>(first_ordinal + i));
        result.images.push_back(std::move(bytes));
    }
    result.group = group.Take();
    return result;
}

std::optional<Bytes> ConvertBitmapFile(std::span<const std::uint8_t> file, std::string& error) {
    Reader in(file);
    if (!in.Has(0, 14) || in.U8(0) != 'B' || in.U8(1) != 'M') {
        error = "not a bitmap file";
        return std::nullopt;
    }
    std::uint32_t bits_offset = in.U32(10);
    std::optional<DibHeader> h = ReadDibHeader(file.subspan(14), error);
    if (!h) {
        return std::nullopt;
    }
    std::uint64_t head = h->header_size + h->color_bytes;
    std::uint64_t pixels = PixelBytes(*h);
    // Has to come before the copy, which uses plain iterators. It refuses RLE data of unstated
    // length and bits that overlap the colour table or run past the end. With a 40-byte header and
    // 2 colours, bits may start at 14 + 48 = 62 or later.
    if (pixels == 0 || 14 + head > bits_offset || !in.Has(bits_offset, pixels) ||
        !in.Has(14, head)) {
        error = "bitmap file is shorter than its header says";
        return std::nullopt;
    }
    // The bits follow the colour table directly in a packed DIB, whatever gap the file has.
    Bytes dib(file.begin() + 14, file.begin() + 14 + static_cast<std::ptrdiff_t>(head));
    auto bits = in.Slice(bits_offset, pixels);
    dib.insert(dib.end(), bits.begin(), bits.end());
    return dib;
}

}  // namespace rc
