// Little-endian byte strings of the interchange formats: a writer that appends fields to a
// growing string, and a reader over a span that checks every field against what is left.
#pragma once

#include <windows.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

class ByteWriter {
  public:
    void Byte(unsigned value) { bytes_.push_back(static_cast<BYTE>(value)); }
    void Word(unsigned value) {
        Byte(value & 0xFF);
        Byte((value >> 8) & 0xFF);
    }
    void Dword(std::uint32_t value) {
        Word(value & 0xFFFF);
        Word(value >> 16);
    }
    void Double(double value) {
        const auto bits = std::bit_cast<std::uint64_t>(value);
        Dword(static_cast<std::uint32_t>(bits));
        Dword(static_cast<std::uint32_t>(bits >> 32));
    }
    // The head of a record of the spreadsheet formats: its 16-bit type and body length.
    void Record(unsigned type, unsigned length) {
        Word(type);
        Word(length);
    }
    void Text(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
    void Zeros(std::size_t count) { bytes_.insert(bytes_.end(), count, 0); }
    void Repeat(std::span<const BYTE> pattern, int times) {
        for (int i = 0; i < times; ++i) {
            bytes_.insert(bytes_.end(), pattern.begin(), pattern.end());
        }
    }
    // Overwrites a word written before at `offset`.
    void PatchWord(std::size_t offset, unsigned value) {
        bytes_[offset] = static_cast<BYTE>(value & 0xFF);
        bytes_[offset + 1] = static_cast<BYTE>((value >> 8) & 0xFF);
    }
    std::size_t Size() const { return bytes_.size(); }
    std::vector<BYTE>& Bytes() { return bytes_; }
    const std::vector<BYTE>& Bytes() const { return bytes_; }

  private:
    std::vector<BYTE> bytes_;
};

// Reads fields at offsets of a record body; a field that does not lie inside the body makes
// ok() false and reads as 0.
class ByteReader {
  public:
    explicit ByteReader(std::span<const BYTE> bytes) : bytes_(bytes) {}
    bool Has(std::size_t offset, std::size_t count) const {
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }
    unsigned Byte(std::size_t offset) {
        if (!Has(offset, 1)) {
            ok_ = false;
            return 0;
        }
        return bytes_[offset];
    }
    unsigned Word(std::size_t offset) {
        if (!Has(offset, 2)) {
            ok_ = false;
            return 0;
        }
        return bytes_[offset] | (bytes_[offset + 1] << 8);
    }
    std::uint32_t Dword(std::size_t offset) {
        if (!Has(offset, 4)) {
            ok_ = false;
            return 0;
        }
        return Word(offset) | (static_cast<std::uint32_t>(Word(offset + 2)) << 16);
    }
    double Double(std::size_t offset) {
        if (!Has(offset, 8)) {
            ok_ = false;
            return 0;
        }
        const std::uint64_t bits =
            Dword(offset) | (static_cast<std::uint64_t>(Dword(offset + 4)) << 32);
        return std::bit_cast<double>(bits);
    }
    std::string_view Text(std::size_t offset, std::size_t count) {
        if (!Has(offset, count)) {
            ok_ = false;
            return {};
        }
        return {reinterpret_cast<const char*>(bytes_.data() + offset), count};
    }
    std::size_t Size() const { return bytes_.size(); }
    bool ok() const { return ok_; }

  private:
    std::span<const BYTE> bytes_;
    bool ok_ = true;
};
