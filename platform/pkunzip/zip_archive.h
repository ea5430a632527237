// Zip archives as the archive tool reads them and as the distribution's sets are made: the
// central directory, stored (0) and deflated (8) entries with their CRC checked, and the Unix
// mode of each entry (a symbolic link is an entry whose mode says so, its target the data).
// Read field by field from memory; every offset and length is checked against the archive.
// Not supported, and refused: zip64, encryption, archives spread over disks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pkunzip {

struct ZipEntry {
    std::string name;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint32_t packedSize = 0;
    std::uint32_t size = 0;
    std::uint32_t localHeader = 0;
    std::uint32_t mode = 0;  // Unix mode (file type and permissions), 0 when not recorded

    bool isDirectory() const;
    bool isSymlink() const;
};

class ZipReader {
  public:
    // The archive's entries; nullopt with `error` set when the archive is malformed.
    static std::optional<ZipReader> Open(std::span<const std::uint8_t> archive, std::string* error);
    const std::vector<ZipEntry>& entries() const { return entries_; }
    // The entry's bytes, unpacked and checked against its size and CRC.
    std::optional<std::vector<std::uint8_t>> read(const ZipEntry& entry, std::string* error) const;

  private:
    std::span<const std::uint8_t> archive_;
    std::vector<ZipEntry> entries_;
};

// Builds an archive in memory.
class ZipWriter {
  public:
    // `mode` as in ZipEntry (0100644 for a plain file, 0120777 for a link); deflated unless
    // `store`.
    void add(const std::string& name, std::span<const std::uint8_t> data, std::uint32_t mode,
             bool store = false);
    std::vector<std::uint8_t> finish();

  private:
    std::vector<std::uint8_t> out_;
    std::vector<std::uint8_t> central_;
    std::uint16_t count_ = 0;
};

}  // namespace pkunzip
