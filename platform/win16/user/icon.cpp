// Icons and cursors: images from a module's resources (and the standard icons the layer draws
// itself), kept as colour and mask pixels, and drawn with Windows' AND/XOR rule.
#include "user/icon.h"

#include <unordered_map>

namespace win16::user {

using win16::DecodeIconDirectory;
using win16::IconDirectory;
using win16::IconImage;
using win16::LockedResource;

namespace {

// Decodes icon and cursor resources into colour and mask pixels, keeps them in one table shared by
// the whole process, and draws them pixel by pixel. LoadIcon and LoadCursorResource go through
// LoadImageResource, which picks an image from the group and has FromImage unpack it; AddImage
// then stores the pixels, and their number becomes the handle. DrawIcon finds them again with
// ImageOf and passes them to DrawImage. Numbers count up from 0x100 until ResetImages empties the
// table.
struct ImageTable {
    std::unordered_map<DWORD, IconPixels> images;
    DWORD next = 0x100;
};

ImageTable& Images() {
    static ImageTable t;
    return t;
}

// The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1. Bits past the end of the data
// read as 1.
int Bit(std::span<const BYTE> bits, std::size_t stride, int row, int x) {
    std::size_t at = static_cast<std::size_t>(row) * stride + static_cast<std::size_t>(x / 8);
    return at < bits.size() ? (bits[at] >> (7 - (x & 7))) & 1 : 1;
}

// An entry is blue, green, red and a fourth byte that is not read. An index past the table gives
// black.
COLORREF TableColor(std::span<const BYTE> table, int index) {
    std::size_t at = static_cast<std::size_t>(index) * 4;
    if (at + 3 > table.size())
        return 0;
    return RGB(table[at + 2], table[at + 1], table[at]);
}

// The colour of one XOR pixel at (x, stored row).
COLORREF XorColor(const IconImage& image, int row, int x) {
    int bpp = image.bit_count;
    // Rows are padded to 32 bits: 20 pixels at 4 bits are 80 bits, so three units or 12 bytes.
    std::size_t stride = static_cast<std::size_t>((image.width * bpp + 31) / 32 * 4);
    std::size_t rowAt = static_cast<std::size_t>(row) * stride;
    auto byteAt = [&](std::size_t i) -> int {
        return rowAt + i < image.xor_bits.size() ? image.xor_bits[rowAt + i] : 0;
    };
    switch (bpp) {
        case 1:
            return TableColor(image.color_table, (byteAt(x / 8) >> (7 - (x & 7))) & 1);
        case 4:
            // Even pixels sit in the high half of the byte: x = 5 is the low half of byte 2.
            return TableColor(image.color_table, (byteAt(x / 2) >> ((x & 1) ? 0 : 4)) & 0xF);
        case 8:
            return TableColor(image.color_table, byteAt(static_cast<std::size_t>(x)));
        case 24: {
            std::size_t i = static_cast<std::size_t>(x) * 3;
            return RGB(byteAt(i + 2), byteAt(i + 1), byteAt(i));
        }
        case 32: {
            std::size_t i = static_cast<std::size_t>(x) * 4;
            // The fourth byte is ignored; transparency comes from the AND mask alone.
            return RGB(byteAt(i + 2), byteAt(i + 1), byteAt(i));
        }
        default:
            return 0;
    }
}

IconPixels FromImage(const IconImage& image) {
    IconPixels p;
    p.width = image.width;
    p.height = image.height;
    p.hotspot = image.hotspot;
    p.color.assign(static_cast<std::size_t>(p.width * p.height), 0);
    p.mask.assign(static_cast<std::size_t>(p.width * p.height), 0);
    // The mask has one bit per pixel and so its own row length: 8 bytes for a width of 40.
    std::size_t andStride = static_cast<std::size_t>((image.width + 31) / 32 * 4);
    for (int y = 0; y < p.height; ++y) {
        int row = p.height - 1 - y;  // the bits are stored bottom-up
        for (int x = 0; x < p.width; ++x) {
            std::size_t i = static_cast<std::size_t>(y * p.width + x);
            p.color[i] = XorColor(image, row, x);
            p.mask[i] = static_cast<BYTE>(Bit(image.and_bits, andStride, row, x));
        }
    }
    return p;
}

std::optional<IconPixels> LoadImageResource(HINSTANCE instance, LPCSTR name, bool cursor) {
    LockedResource group(instance, name, cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON);
    if (!group)
        return std::nullopt;
    IconDirectory dir;
    if (!DecodeIconDirectory(group.bytes(), dir))
        return std::nullopt;
    int size = GetSystemMetrics(cursor ? SM_CXCURSOR : SM_CXICON);
    int choice = ChooseIconImage(dir, size, size, 24);
    if (choice < 0)
        return std::nullopt;
    // The group only lists its images; the bits lie in a separate resource, found by this ordinal.
    WORD ordinal = dir.entries[static_cast<std::size_t>(choice)].ordinal;
    LockedResource bits(instance, MAKEINTRESOURCE(ordinal), cursor ? RT_CURSOR : RT_ICON);
    if (!bits)
        return std::nullopt;
    IconImage image;
    if (!DecodeIconImage(bits.bytes(), cursor, image))
        return std::nullopt;
    return FromImage(image);
}

}  // namespace

DWORD AddImage(IconPixels pixels) {
    ImageTable& t = Images();
    DWORD v = t.next++;
    t.images[v] = std::move(pixels);
    return v;
}

// Adding images does not move the stored ones, so the pointer holds until ResetImages. An unknown
// handle gives null.
const IconPixels* ImageOf(DWORD handle) {
    auto it = Images().images.find(handle);
    return it == Images().images.end() ? nullptr : &it->second;
}

void DrawImage(HDC dc, int x, int y, const IconPixels& p) {
    for (int row = 0; row < p.height; ++row) {
        for (int col = 0; col < p.width; ++col) {
            std::size_t i = static_cast<std::size_t>(row * p.width + col);
            COLORREF c = p.color[i];
            if (!p.mask[i]) {
                SetPixel(dc, x + col, y + row, c);
            } else if (c) {
                // XOR needs the pixel already there; where GetPixel can't read one, nothing is
                // drawn. White inverts: 0xFF0000 becomes 0x00FFFF.
                COLORREF under = GetPixel(dc, x + col, y + row);
                if (under != CLR_INVALID)
                    SetPixel(dc, x + col, y + row, (under ^ c) & 0x00FFFFFF);
            }
        }
    }
}

HCURSOR LoadCursorResource(HINSTANCE instance, LPCSTR name) {
    auto pixels = LoadImageResource(instance, name, true);
    return pixels ? HCURSOR(AddImage(std::move(*pixels))) : HCURSOR();
}

void ResetImages() {
    // Standard icons are drawn again on first use.
    Images().images.clear();
    // Numbers start over, so a handle kept from before the reset can come to name a different
    // image.
    Images().next = 0x100;
    ResetStandardIcons();
}

}  // namespace win16::user

using namespace win16::user;

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
    // Without an instance, `name` carries the number of a standard icon and is not read as a
    // string.
    if (!instance)
        return StandardIcon(reinterpret_cast<std::uintptr_t>(name));
    auto pixels = LoadImageResource(instance, name, false);
    return pixels ? HICON(AddImage(std::move(*pixels))) : HICON();
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    const IconPixels* p = ImageOf(icon.value);
    if (!p || !dc)
        return FALSE;
    DrawImage(dc, x, y, *p);
    return TRUE;
}
