// A minimal PNG writer for looking at test pictures: 24-bit RGB, deflate in stored blocks.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace png_detail {

// CRC-32 of the bytes from `from` to the end, bit by bit with the low bit first.
inline DWORD Crc(const std::vector<BYTE>& bytes, std::size_t from) {
    DWORD crc = 0xFFFFFFFF;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k) {
            // The bracket is all ones when the low bit is set and zero otherwise, so the
            // polynomial is applied only for a set bit.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        }
    }
    return ~crc;
}

// High byte first, as PNG stores its numbers.
inline void Put32(std::vector<BYTE>& out, DWORD v) {
    for (int s = 24; s >= 0; s -= 8) {
        out.push_back(BYTE(v >> s));
    }
}

inline void Chunk(std::vector<BYTE>& out, const char* type, const std::vector<BYTE>& data) {
    Put32(out, DWORD(data.size()));
    // Taken after the length is written: the CRC covers type and data but not the length.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Put32(out, Crc(out, start));
}

}  // namespace png_detail

// Writes `pixels` (COLORREF, row by row) to `path`; false when the file cannot be written.
inline bool WritePng(const std::string& path, int width, int height,
                     const std::vector<COLORREF>& pixels) {
    using namespace png_detail;
    std::vector<BYTE> raw;
    for (int y = 0; y < height; ++y) {
        // Each row starts with its filter type; 0 leaves the bytes unfiltered.
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            const COLORREF c = pixels[std::size_t(y * width + x)];
            raw.push_back(GetRValue(c));
            raw.push_back(GetGValue(c));
            raw.push_back(GetBValue(c));
        }
    }
    std::vector<BYTE> z = {0x78, 0x01};
    // A stored block holds at most 65535 bytes, so 70000 become blocks of 65535 and 4465, the last
    // one flagged final. Testing for 0 gives empty data a block too.
    for (std::size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        z.push_back(at + n >= raw.size() ? 1 : 0);
        z.push_back(BYTE(n));
        z.push_back(BYTE(n >> 8));
        // The length again with its bits inverted, low byte first, as deflate requires.
        z.push_back(BYTE(~n));
        z.push_back(BYTE(~n >> 8));
        z.insert(z.end(), raw.begin() + std::ptrdiff_t(at), raw.begin() + std::ptrdiff_t(at + n));
        if (n == 0) {
            break;
        }
    }
    // Adler-32 over the uncompressed bytes, which ends the zlib stream.
    DWORD a = 1, b = 0;
    for (BYTE v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    Put32(z, (b << 16) | a);
    std::vector<BYTE> header;
    Put32(header, DWORD(width));
    Put32(header, DWORD(height));
    // 8 bits per sample, colour type 2 (RGB), then default compression and filtering, not
    // interlaced.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    std::vector<BYTE> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Chunk(out, "IHDR", header);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        return false;
    }
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // Closing comes first so that it happens even after a short write; it can also fail itself
    // when buffered bytes are flushed.
    return std::fclose(f) == 0 && ok;
}
