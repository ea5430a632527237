// Reading and writing zip archives, field by field.
#include "zip_archive.h"

#include <zlib.h>

#include <limits>

namespace pkunzip {

namespace {

// Reads and builds zip archives in memory, with numbers in little-endian order. Open finds the end
// record from the back, follows it to the central directory and collects one ZipEntry per record;
// read later uses such an entry to find the local header, unpack the data and check it. ZipWriter
// works the other way: add appends the local part to one buffer and the matching central record to
// another, and finish joins them behind each other and closes with the end record. The signatures,
// type bits and the Unix marker serve both directions.
constexpr std::uint32_t kLocalSignature = 0x04034B50;
constexpr std::uint32_t kCentralSignature = 0x02014B50;
constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::size_t kEndSize = 22;
constexpr std::uint32_t kMaxEntrySize = 512u << 20;  // what one entry may unpack to
constexpr std::uint16_t kMadeByUnix = 3 << 8;

constexpr std::uint32_t kTypeMask = 0170000;
constexpr std::uint32_t kTypeDirectory = 0040000;
constexpr std::uint32_t kTypeLink = 0120000;

// A cursor over the archive. u16, u32 and skip check nothing, so callers must ask has, or know the
// room from elsewhere, before they read.
class In {
  public:
    In(std::span<const std::uint8_t> all, std::size_t at) : all_(all), at_(at) {}
    // The position is compared first, since skip may have moved it past the end and the
    // subtraction would then wrap to a huge number.
    bool has(std::size_t n) const { return at_ <= all_.size() && all_.size() - at_ >= n; }
    std::uint16_t u16() {
        std::uint16_t v = static_cast<std::uint16_t>(all_[at_] | (all_[at_ + 1] << 8));
        at_ += 2;
        return v;
    }
    std::uint32_t u32() {
        // The low half is read in a statement of its own, because two u16 calls in one expression
        // have no fixed order.
        std::uint32_t lo = u16();
        return lo | (std::uint32_t{u16()} << 16);
    }
    std::size_t at() const { return at_; }
    void skip(std::size_t n) { at_ += n; }

  private:
    std::span<const std::uint8_t> all_;
    std::size_t at_;
};

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

bool Fail(std::string* error, const char* why) {
    if (error)
        *error = why;
    return false;
}

}  // namespace

bool ZipEntry::isDirectory() const {
    // Either sign is enough: archives without Unix modes mark a directory only by the slash at the
    // end of its name.
    return (mode & kTypeMask) == kTypeDirectory || (!name.empty() && name.back() == '/');
}

bool ZipEntry::isSymlink() const {
    return (mode & kTypeMask) == kTypeLink;
}

std::optional<ZipReader> ZipReader::Open(std::span<const std::uint8_t> archive,
                                         std::string* error) {
    if (archive.size() < kEndSize) {
        Fail(error, "not a zip archive");
        return std::nullopt;
    }
    // The end record is the last thing, followed at most by a comment of 65535 bytes.
    std::size_t end = archive.size() - kEndSize;
    // In a 100-byte archive the search runs from 78 down to 0; in a large one it stops 65535 bytes
    // below the last possible place. The test on the size keeps the subtraction from wrapping.
    std::size_t lowest = archive.size() > kEndSize + 0xFFFF ? end - 0xFFFF : 0;
    for (;; --end) {
        In probe(archive, end);
        if (probe.u32() == kEndSignature)
            break;
        if (end == lowest) {
            Fail(error, "not a zip archive");
            return std::nullopt;
        }
    }
    In e(archive, end + 4);
    std::uint16_t disk = e.u16(), centralDisk = e.u16(), onDisk = e.u16(), count = e.u16();
    std::uint32_t centralSize = e.u32(), centralOffset = e.u32();
    // The directory must end at or before the end record. The sum is made in std::size_t so that
    // two large 32-bit fields don't wrap to a small one. An offset of all ones is the mark of
    // zip64.
    if (disk != 0 || centralDisk != 0 || onDisk != count || centralOffset == 0xFFFFFFFF ||
        std::size_t{centralOffset} + centralSize > end) {
        Fail(error, "unsupported or damaged zip archive");
        return std::nullopt;
    }
    ZipReader reader;
    reader.archive_ = archive;
    In c(archive, centralOffset);
    for (std::uint16_t i = 0; i < count; ++i) {
        // 46 bytes is the fixed part of a central record, which covers all the reads and skips
        // down to the local header offset.
        if (!c.has(46) || c.u32() != kCentralSignature) {
            Fail(error, "damaged central directory");
            return std::nullopt;
        }
        std::uint16_t madeBy = c.u16();
        c.skip(2);  // version needed
        std::uint16_t flags = c.u16();
        ZipEntry entry;
        entry.method = c.u16();
        c.skip(4);  // time and date
        entry.crc = c.u32();
        entry.packedSize = c.u32();
        entry.size = c.u32();
        std::uint16_t nameLength = c.u16(), extraLength = c.u16(), commentLength = c.u16();
        c.skip(4);  // disk number, internal attributes
        std::uint32_t external = c.u32();
        entry.localHeader = c.u32();
        if ((flags & 1) != 0) {
            Fail(error, "encrypted entries are not supported");
            return std::nullopt;
        }
        // The three variable fields must fit in the archive, and the name must also end within the
        // directory's stated size, before the name is copied.
        if (!c.has(std::size_t{nameLength} + extraLength + commentLength) ||
            c.at() + nameLength > std::size_t{centralOffset} + centralSize) {
            Fail(error, "damaged central directory");
            return std::nullopt;
        }
        entry.name.assign(reinterpret_cast<const char*>(archive.data() + c.at()), nameLength);
        c.skip(std::size_t{nameLength} + extraLength + commentLength);
        // The high byte names the system that made the entry. Only for Unix, 3, does the upper
        // half of the external attributes hold a mode; otherwise it stays 0.
        if ((madeBy >> 8) == 3)
            entry.mode = external >> 16;
        if (entry.method != 0 && entry.method != 8) {
            Fail(error, "unsupported compression method");
            return std::nullopt;
        }
        // `size` comes from the archive and read allocates that much for a deflated entry, so it
        // is limited here, before any unpacking.
        if (entry.size > kMaxEntrySize || entry.packedSize == 0xFFFFFFFF) {
            Fail(error, "entry too large");
            return std::nullopt;
        }
        reader.entries_.push_back(std::move(entry));
    }
    return reader;
}

std::optional<std::vector<std::uint8_t>> ZipReader::read(const ZipEntry& entry,
                                                         std::string* error) const {
    In h(archive_, entry.localHeader);
    if (!h.has(30) || h.u32() != kLocalSignature) {
        Fail(error, "damaged entry header");
        return std::nullopt;
    }
    // Skips from behind the signature to the two lengths at offset 26. Sizes and CRC are taken
    // from the central directory, not from here.
    h.skip(22);
    // The local extra field may differ in length from the central one, so the start of the data
    // has to be worked out from these lengths.
    std::uint16_t nameLength = h.u16(), extraLength = h.u16();
    std::size_t dataAt = h.at() + nameLength + extraLength;
    if (dataAt > archive_.size() || archive_.size() - dataAt < entry.packedSize) {
        Fail(error, "entry beyond the end of the archive");
        return std::nullopt;
    }
    std::span<const std::uint8_t> packed = archive_.subspan(dataAt, entry.packedSize);
    std::vector<std::uint8_t> data;
    if (entry.method == 0) {
        // Stored data is its own unpacked form, so unequal sizes mean damage.
        if (entry.packedSize != entry.size) {
            Fail(error, "damaged entry");
            return std::nullopt;
        }
        data.assign(packed.begin(), packed.end());
    } else {
        data.resize(entry.size);
        z_stream z{};
        // Negative window bits select raw deflate, as zip entries carry no zlib header or
        // checksum.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
            Fail(error, "out of memory");
            return std::nullopt;
        }
        z.next_in = const_cast<Bytef*>(packed.data());
        z.avail_in = static_cast<uInt>(packed.size());
        z.next_out = data.data();
        z.avail_out = static_cast<uInt>(data.size());
        int status = inflate(&z, Z_FINISH);
        // One byte of room more would be filled by an entry longer than it says.
        std::uint8_t extra = 0;
        // The output is full but the end of the stream has not been seen. For an entry of 5 bytes,
        // a second call that just reads the end mark leaves total_out at 5 and passes; a sixth
        // byte makes it 6 and fails.
        if (status == Z_BUF_ERROR && z.avail_out == 0) {
            z.next_out = &extra;
            z.avail_out = 1;
            status = inflate(&z, Z_FINISH);
        }
        bool whole = status == Z_STREAM_END && z.total_out == entry.size;
        inflateEnd(&z);
        if (!whole) {
            Fail(error, "damaged entry");
            return std::nullopt;
        }
    }
    // The CRC is over the unpacked bytes, for stored and deflated entries alike.
    uLong crc = crc32(0, data.data(), static_cast<uInt>(data.size()));
    if (crc != entry.crc) {
        Fail(error, "damaged entry (CRC)");
        return std::nullopt;
    }
    return data;
}

void ZipWriter::add(const std::string& name, std::span<const std::uint8_t> data, std::uint32_t mode,
                    bool store) {
    std::vector<std::uint8_t> packed;
    std::uint16_t method = 0;
    // Empty data is always stored, which gives method 0 and two sizes of zero.
    if (!store && !data.empty()) {
        // The buffer is sized for the worst case, so that one deflate call can finish the stream;
        // it is cut to the real length afterwards.
        uLong bound = compressBound(static_cast<uLong>(data.size()));
        packed.resize(bound);
        z_stream z{};
        deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        z.next_in = const_cast<Bytef*>(data.data());
        z.avail_in = static_cast<uInt>(data.size());
        z.next_out = packed.data();
        z.avail_out = static_cast<uInt>(packed.size());
        deflate(&z, Z_FINISH);
        packed.resize(z.total_out);
        deflateEnd(&z);
        method = 8;
    } else {
        packed.assign(data.begin(), data.end());
    }
    auto crc = static_cast<std::uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
    // Taken before the header is appended, as this is where the central record must point. After a
    // first entry "a" with 5 stored bytes, the next one starts at 30 + 1 + 5 = 36.
    auto offset = static_cast<std::uint32_t>(out_.size());
    Put32(out_, kLocalSignature);
    Put16(out_, 20);
    Put16(out_, 0);
    Put16(out_, method);
    // A fixed time stamp keeps the clock out of the archive.
    Put32(out_, 0x00210000);  // 1 January 1980
    Put32(out_, crc);
    Put32(out_, static_cast<std::uint32_t>(packed.size()));
    Put32(out_, static_cast<std::uint32_t>(data.size()));
    Put16(out_, static_cast<std::uint32_t>(name.size()));
    Put16(out_, 0);
    out_.insert(out_.end(), name.begin(), name.end());
    out_.insert(out_.end(), packed.begin(), packed.end());

    Put32(central_, kCentralSignature);
    // The high byte says Unix, without which Open would ignore the mode.
    Put16(central_, kMadeByUnix | 20);
    Put16(central_, 20);
    Put16(central_, 0);
    Put16(central_, method);
    Put32(central_, 0x00210000);
    Put32(central_, crc);
    Put32(central_, static_cast<std::uint32_t>(packed.size()));
    Put32(central_, static_cast<std::uint32_t>(data.size()));
    Put16(central_, static_cast<std::uint32_t>(name.size()));
    Put16(central_, 0);
    Put16(central_, 0);
    Put16(central_, 0);
    Put16(central_, 0);
    // The mode goes into the upper half, where Open looks for it: 0100644 is 0x81A4 and is written
    // as 0x81A40000.
    Put32(central_, mode << 16);
    Put32(central_, offset);
    central_.insert(central_.end(), name.begin(), name.end());
    ++count_;
}

std::vector<std::uint8_t> ZipWriter::finish() {
    // The central directory begins where the local entries end, so the offset is taken before the
    // buffer is moved away.
    auto offset = static_cast<std::uint32_t>(out_.size());
    std::vector<std::uint8_t> archive = std::move(out_);
    archive.insert(archive.end(), central_.begin(), central_.end());
    Put32(archive, kEndSignature);
    Put16(archive, 0);
    Put16(archive, 0);
    Put16(archive, count_);
    Put16(archive, count_);
    Put32(archive, static_cast<std::uint32_t>(central_.size()));
    Put32(archive, offset);
    Put16(archive, 0);
    // A moved-from vector has no promised content; clearing it, the directory and the count lets
    // the writer start a new archive.
    out_.clear();
    central_.clear();
    count_ = 0;
    return archive;
}

}  // namespace pkunzip
