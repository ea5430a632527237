// Decoders of the 16-bit resource forms described in win16/resource.h.
#include <win16/resource.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace win16 {
namespace {

// The top level is depth 0 and depth 32 is still accepted, so a menu may have 33 nested levels.
// The bound keeps a resource made of popups inside popups from using up the stack through
// recursion.
constexpr int kMaxMenuDepth = 32;
// Style bit that tells DecodeDialogTemplate a point size and a face name follow the caption.
// Without it the items start right after the caption.
constexpr DWORD kDsSetFont = 0x40;
constexpr DWORD kInfoHeaderSize = 40;

// Reads fields in order; once a read runs past the end every later read fails too.
class Reader {
  public:
    explicit Reader(std::span<const BYTE> bytes) : bytes_(bytes) {}

    bool ok() const { return ok_; }
    std::size_t left() const { return bytes_.size() - pos_; }
    // The next byte without reading it; -1 at the end.
    int Peek() const { return ok_ && left() > 0 ? bytes_[pos_] : -1; }
    std::size_t position() const { return pos_; }

    // A failed read gives 0, which looks like a genuine zero byte, so callers must check ok()
    // before they rely on what they read.
    BYTE U8() {
        if (!Need(1)) {
            return 0;
        }
        return bytes_[pos_++];
    }
    WORD U16() {
        if (!Need(2)) {
            return 0;
        }
        // The low byte comes first: bytes 34 12 give 0x1234.
        WORD v = static_cast<WORD>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    DWORD U32() {
        // Two statements fix the order of the reads. As operands of one expression the halves
        // could be read in either order.
        DWORD low = U16();
        DWORD high = U16();
        return low | (high << 16);
    }
    // Takes the bytes up to a zero and steps over that zero as well, so an empty string still uses
    // one byte. Text with no zero before the end counts as a failed read.
    std::string Text() {
        if (!ok_) {
            return {};
        }
        auto rest = bytes_.subspan(pos_);
        auto end = std::find(rest.begin(), rest.end(), BYTE(0));
        if (end == rest.end()) {
            ok_ = false;
            return {};
        }
        std::string text(rest.begin(), end);
        pos_ += text.size() + 1;
        return text;
    }
    // A first byte of 0xFF announces an ordinal in the next word: FF 05 00 gives ordinal 5. Other
    // bytes are read as text, so a lone zero byte gives an empty name.
    NameOrOrdinal NameOrId() {
        if (Peek() == 0xFF) {
            ++pos_;
            NameOrOrdinal value{true, U16(), {}};
            return value;
        }
        return NameOrOrdinal{false, 0, Text()};
    }
    // The result is a view into the caller's bytes, not a copy, and is valid only as long as they
    // are.
    std::span<const BYTE> Bytes(std::size_t count) {
        if (!Need(count)) {
            return {};
        }
        auto part = bytes_.subspan(pos_, count);
        pos_ += count;
        return part;
    }

  private:
    // Compares count with what is left instead of adding it to pos_, so a huge count cannot wrap
    // round. A failed check leaves pos_ alone and clears ok_ for good.
    bool Need(std::size_t count) {
        if (!ok_ || count > left()) {
            ok_ = false;
            return false;
        }
        return true;
    }

    std::span<const BYTE> bytes_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// An empty result means the code is unknown, and DecodeDialogTemplate then refuses the whole
// template.
std::string PredefinedClass(BYTE code) {
    switch (code) {
        case 0x80:
            return "Button";
        case 0x81:
            return "Edit";
        case 0x82:
            return "Static";
        case 0x83:
            return "ListBox";
        case 0x84:
            return "ScrollBar";
        case 0x85:
            return "ComboBox";
        default:
            return {};
    }
}

// Reads the items of one level until one carries kEnd. A level therefore holds at least one item,
// and one that never sets kEnd fails when the bytes run out.
bool DecodeMenuLevel(Reader& in, std::vector<MenuTemplateItem>& items, int depth) {
    if (depth > kMaxMenuDepth) {
        return false;
    }
    while (true) {
        MenuTemplateItem item;
        WORD options = in.U16();
        // The end mark belongs to the file form, so it is kept out of the stored item. The raw
        // word in options is tested for it below.
        item.options = static_cast<WORD>(options & ~MenuTemplateItem::kEnd);
        if (!item.IsPopup()) {
            item.id = in.U16();
        }
        item.text = in.Text();
        if (!in.ok()) {
            return false;
        }
        // The children of a popup follow its text directly, so they must be read before the next
        // item of this level.
        if (item.IsPopup() && !DecodeMenuLevel(in, item.items, depth + 1)) {
            return false;
        }
        items.push_back(std::move(item));
        if (options & MenuTemplateItem::kEnd) {
            return true;
        }
    }
}

// Rows are padded to a multiple of four bytes. A 33 pixel row at 1 bit gives (33 + 31) / 32 * 4 =
// 8 bytes, a 32 pixel row gives 4.
std::size_t RowBytes(std::int64_t width, int bits) {
    return static_cast<std::size_t>(((width * bits + 31) / 32) * 4);
}

}  // namespace

BOOL DecodeDialogTemplate(std::span<const BYTE> bytes, DialogTemplate& dialog) {
    Reader in(bytes);
    // Filled apart and moved to the caller at the end, so a failed decode leaves the caller's
    // dialog as it was.
    DialogTemplate out;
    out.style = in.U32();
    BYTE count = in.U8();
    out.x = static_cast<std::int16_t>(in.U16());
    out.y = static_cast<std::int16_t>(in.U16());
    out.cx = static_cast<std::int16_t>(in.U16());
    out.cy = static_cast<std::int16_t>(in.U16());
    NameOrOrdinal menu = in.NameOrId();
    // A single zero byte stands for no menu, and out.menu then keeps its initial value.
    if (menu.is_ordinal || !menu.name.empty()) {
        out.menu = std::move(menu);
    }
    out.class_name = in.Text();
    out.caption = in.Text();
    if (out.style & kDsSetFont) {
        out.point_size = in.U16();
        out.face_name = in.Text();
    }
    // Stops at the first failed read. The half-read item may already be in out, but the check
    // after the loop discards out as a whole.
    for (int i = 0; i < count && in.ok(); ++i) {
        DialogItemTemplate item;
        item.x = static_cast<std::int16_t>(in.U16());
        item.y = static_cast<std::int16_t>(in.U16());
        item.cx = static_cast<std::int16_t>(in.U16());
        item.cy = static_cast<std::int16_t>(in.U16());
        item.id = in.U16();
        item.style = in.U32();
        // A byte from 0x80 up is a class code, a lower one starts a class name. At the end Peek
        // gives -1, which takes the name branch, where Text leaves the failed state in place or
        // sets it.
        if (in.Peek() >= 0x80) {
            BYTE code = in.U8();
            item.class_name = PredefinedClass(code);
            if (item.class_name.empty()) {
                return FALSE;
            }
        } else {
            item.class_name = in.Text();
        }
        item.text = in.NameOrId();
        BYTE extra = in.U8();
        std::span<const BYTE> data = in.Bytes(extra);
        item.creation_data.assign(data.begin(), data.end());
        out.items.push_back(std::move(item));
    }
    if (!in.ok()) {
        return FALSE;
    }
    dialog = std::move(out);
    return TRUE;
}

BOOL DecodeMenuTemplate(std::span<const BYTE> bytes, std::vector<MenuTemplateItem>& items) {
    Reader in(bytes);
    WORD version = in.U16();
    WORD header = in.U16();
    // Skips as many bytes as the header field gives, so the items are found whatever its size.
    in.Bytes(header);
    std::vector<MenuTemplateItem> out;
    if (!in.ok() || version != 0 || !DecodeMenuLevel(in, out, 0)) {
        return FALSE;
    }
    items = std::move(out);
    return TRUE;
}

BOOL DecodeAcceleratorTable(std::span<const BYTE> bytes, std::vector<AcceleratorEntry>& entries) {
    Reader in(bytes);
    std::vector<AcceleratorEntry> out;
    while (true) {
        BYTE flags = in.U8();
        // Braces evaluate their values from left to right, so the two words are taken in file
        // order. The end mark is removed from the stored flags and tested on the raw byte.
        AcceleratorEntry entry{static_cast<BYTE>(flags & ~AcceleratorEntry::kEnd), in.U16(),
                               in.U16()};
        if (!in.ok()) {
            return FALSE;
        }
        out.push_back(entry);
        if (flags & AcceleratorEntry::kEnd) {
            break;
        }
    }
    entries = std::move(out);
    return TRUE;
}

BOOL DecodeIconDirectory(std::span<const BYTE> bytes, IconDirectory& directory) {
    Reader in(bytes);
    WORD reserved = in.U16();
    IconDirectory out;
    out.type = in.U16();
    WORD count = in.U16();
    if (!in.ok() || reserved != 0 || (out.type != 1 && out.type != 2)) {
        return FALSE;
    }
    bool cursor = out.type == 2;
    for (WORD i = 0; i < count; ++i) {
        IconDirectoryEntry entry;
        if (cursor) {
            entry.width = in.U16();
            // A cursor entry counts both of its masks in the height: 64 in the file means an image
            // 32 high.
            entry.height = static_cast<WORD>(in.U16() / 2);
        } else {
            entry.width = in.U8();
            entry.height = in.U8();
            entry.color_count = in.U8();
            // This byte is dropped, but it must be read for planes to start at the right place.
            in.U8();
        }
        entry.planes = in.U16();
        entry.bit_count = in.U16();
        entry.bytes = in.U32();
        entry.ordinal = in.U16();
        if (!in.ok()) {
            return FALSE;
        }
        out.entries.push_back(entry);
    }
    directory = std::move(out);
    return TRUE;
}

int ChooseIconImage(const IconDirectory& directory, int width, int height, int bits_per_pixel) {
    // Stays -1 when the directory has no entries.
    int best = -1;
    auto distance = [&](const IconDirectoryEntry& e) {
        return std::abs(e.width - width) + std::abs(e.height - height);
    };
    // Lower is better: images at or under the wanted depth before those above it, deeper first
    // among the former and shallower first among the latter.
    // Planes and bit counts are 16-bit words of the file: their product is taken in 64 bits.
    auto depth_rank = [&](const IconDirectoryEntry& e) {
        const std::int64_t bits = std::int64_t(e.bit_count) * std::max<int>(e.planes, 1);
        // With 8 wanted, images of 8, 4, 16 and 24 bits rank 0, 4, 1016 and 1024.
        return bits <= bits_per_pixel ? bits_per_pixel - bits : 1000 + bits;
    };
    for (std::size_t i = 0; i < directory.entries.size(); ++i) {
        const IconDirectoryEntry& e = directory.entries[i];
        if (best < 0) {
            best = static_cast<int>(i);
            continue;
        }
        const IconDirectoryEntry& b = directory.entries[static_cast<std::size_t>(best)];
        // Size decides first and depth only breaks ties. On a full tie the earlier entry stays.
        if (distance(e) < distance(b) ||
            (distance(e) == distance(b) && depth_rank(e) < depth_rank(b))) {
            best = static_cast<int>(i);
        }
    }
    return best;
}

BOOL DecodeIconImage(std::span<const BYTE> bytes, bool cursor, IconImage& image) {
    Reader in(bytes);
    IconImage out;
    if (cursor) {
        out.hotspot.x = static_cast<std::int16_t>(in.U16());
        out.hotspot.y = static_cast<std::int16_t>(in.U16());
    }
    // Taken after the hotspot, so the dib view below begins at the bitmap header for cursors too.
    std::size_t dib_start = in.position();
    DWORD header_size = in.U32();
    auto width = static_cast<std::int32_t>(in.U32());
    auto height = static_cast<std::int32_t>(in.U32());
    WORD planes = in.U16();
    WORD bits = in.U16();
    DWORD compression = in.U32();
    in.Bytes(12);  // image size and resolution
    DWORD colors_used = in.U32();
    in.U32();  // important colours
    // The height covers the colour image and the mask below it, so it must be even and may reach
    // 512 for an image 256 high. These limits also keep the sizes computed below small.
    if (!in.ok() || header_size != kInfoHeaderSize || width <= 0 || width > 256 || height <= 0 ||
        height > 512 || height % 2 != 0 || planes != 1 || compression != 0 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24)) {
        return FALSE;
    }
    // A colour count of 0 means the full table up to 8 bits, 16 entries at 4 bits, and no table at
    // 24 bits.
    DWORD full = bits <= 8 ? (1u << bits) : 0;
    DWORD colors = colors_used != 0 ? colors_used : full;
    if (bits <= 8 && colors > full) {
        return FALSE;
    }
    out.width = width;
    out.height = height / 2;
    out.bit_count = bits;
    out.color_table = in.Bytes(static_cast<std::size_t>(colors) * 4);
    // For 32 by 32 at 4 bits the table takes 64 bytes, the colour rows 16 * 32 = 512 and the mask
    // rows 4 * 32 = 128.
    out.xor_bits = in.Bytes(RowBytes(out.width, bits) * static_cast<std::size_t>(out.height));
    out.and_bits = in.Bytes(RowBytes(out.width, 1) * static_cast<std::size_t>(out.height));
    if (!in.ok()) {
        return FALSE;
    }
    out.dib = bytes.subspan(dib_start, in.position() - dib_start);
    image = out;
    return TRUE;
}

BOOL DecodeStringList(std::span<const BYTE> bytes, std::vector<std::string>& entries) {
    Reader in(bytes);
    std::vector<std::string> out;
    while (true) {
        std::string entry = in.Text();
        if (!in.ok()) {
            return FALSE;
        }
        // The list must end with this entry, which is not stored. Without it the next Text fails
        // and the caller's entries stay unchanged.
        if (entry == "@END") {
            break;
        }
        out.push_back(std::move(entry));
    }
    entries = std::move(out);
    return TRUE;
}

}  // namespace win16
