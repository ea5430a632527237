// Writing and reading the desktop's records, field by field.
#include "desktop/wire.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace win16::desktop {

namespace {

// Writes records as bytes, takes them back out of a stream, and finds and connects to the
// service's socket. Encode puts a length before the fields and DecodeBody reads the same fields in
// the same order, so a change to one must be made in the other. RecordReader gathers pieces as
// they come and hands DecodeBody one whole body at a time. Numbers are stored low byte first
// whatever the host's order. PrepareSocketDirectory belongs before connecting, as it makes the
// directory or refuses one that is not this user's alone.
class Writer {
  public:
    void u8(std::uint8_t v) { out_.push_back(v); }
    void u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    void u64(std::uint64_t v) {
        u32(static_cast<std::uint32_t>(v));
        u32(static_cast<std::uint32_t>(v >> 32));
    }
    void text(const std::string& s) {
        // Only the low 16 bits of the size are written, so Encode cuts both texts to kMaxText
        // before they get here.
        u16(static_cast<std::uint16_t>(s.size()));
        out_.insert(out_.end(), s.begin(), s.end());
    }
    void bytes(const std::vector<std::uint8_t>& b) {
        u32(static_cast<std::uint32_t>(b.size()));
        out_.insert(out_.end(), b.begin(), b.end());
    }
    std::vector<std::uint8_t>& out() { return out_; }

  private:
    std::vector<std::uint8_t> out_;
};

// A read that runs short returns false, but may have used up some bytes already, so the caller
// must give up at the first false.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}
    bool u8(std::uint8_t& v) {
        if (in_.size() - at_ < 1)
            return false;
        v = in_[at_++];
        return true;
    }
    bool u16(std::uint16_t& v) {
        std::uint8_t lo = 0, hi = 0;
        if (!u8(lo) || !u8(hi))
            return false;
        v = static_cast<std::uint16_t>(lo | (hi << 8));
        return true;
    }
    bool u32(std::uint32_t& v) {
        std::uint16_t lo = 0, hi = 0;
        if (!u16(lo) || !u16(hi))
            return false;
        v = lo | (std::uint32_t{hi} << 16);
        return true;
    }
    bool u64(std::uint64_t& v) {
        std::uint32_t lo = 0, hi = 0;
        if (!u32(lo) || !u32(hi))
            return false;
        v = lo | (std::uint64_t{hi} << 32);
        return true;
    }
    bool text(std::string& s) {
        std::uint16_t n = 0;
        if (!u16(n) || n > kMaxText || in_.size() - at_ < n)
            return false;
        s.assign(reinterpret_cast<const char*>(in_.data() + at_), n);
        at_ += n;
        return true;
    }
    bool bytes(std::vector<std::uint8_t>& b) {
        std::uint32_t n = 0;
        // The claimed length is checked against the bytes at hand before anything is allocated for
        // it.
        if (!u32(n) || in_.size() - at_ < n)
            return false;
        b.assign(in_.begin() + static_cast<std::ptrdiff_t>(at_),
                 in_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
        at_ += n;
        return true;
    }
    bool done() const { return at_ == in_.size(); }

  private:
    std::span<const std::uint8_t> in_;
    std::size_t at_ = 0;
};

}  // namespace

Record MakeRecord(Kind kind, std::initializer_list<std::uint32_t> numbers) {
    Record r;
    r.kind = kind;
    std::size_t i = 0;
    for (std::uint32_t v : numbers)
        if (i < r.n.size())
            r.n[i++] = v;
    return r;
}

std::vector<std::uint8_t> Encode(const Record& r) {
    Writer w;
    w.u32(0);  // the length, filled in below
    w.u16(static_cast<std::uint16_t>(r.kind));
    for (std::uint32_t v : r.n)
        w.u32(v);
    w.u64(r.param);
    w.text(r.a.size() > kMaxText ? r.a.substr(0, kMaxText) : r.a);
    w.text(r.b.size() > kMaxText ? r.b.substr(0, kMaxText) : r.b);
    w.bytes(r.data);
    std::size_t count = std::min(r.items.size(), kMaxItems);
    w.u16(static_cast<std::uint16_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        w.u32(r.items[i].format);
        w.u8(r.items[i].delayed ? 1 : 0);
        w.bytes(r.items[i].bytes);
    }
    auto& out = w.out();
    // The length leaves out its own four bytes: 260 bytes in all are 256 of body, stored as 00 01
    // 00 00.
    std::uint32_t length = static_cast<std::uint32_t>(out.size() - 4);
    for (int i = 0; i < 4; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
    // out is a reference into w, so without the move the bytes would be copied.
    return std::move(out);
}

// Holds the input to the form Encode writes, so an accepted body encodes back to the same bytes.
// That is why a delayed flag other than 0 or 1, a delayed item with bytes and anything left over
// at the end are refused.
std::optional<Record> DecodeBody(std::span<const std::uint8_t> body) {
    if (body.size() > kMaxRecord)
        return std::nullopt;
    Reader in(body);
    Record r;
    std::uint16_t kind = 0;
    if (!in.u16(kind) || kind < static_cast<std::uint16_t>(Kind::Hello) ||
        kind > static_cast<std::uint16_t>(Kind::Last))
        return std::nullopt;
    r.kind = static_cast<Kind>(kind);
    for (std::uint32_t& v : r.n)
        if (!in.u32(v))
            return std::nullopt;
    std::uint16_t count = 0;
    if (!in.u64(r.param) || !in.text(r.a) || !in.text(r.b) || !in.bytes(r.data) || !in.u16(count) ||
        count > kMaxItems)
        return std::nullopt;
    r.items.resize(count);
    for (ClipItem& item : r.items) {
        std::uint8_t delayed = 0;
        if (!in.u32(item.format) || !in.u8(delayed) || delayed > 1 || !in.bytes(item.bytes))
            return std::nullopt;
        item.delayed = delayed == 1;
        if (item.delayed && !item.bytes.empty())
            return std::nullopt;
    }
    if (!in.done())
        return std::nullopt;
    return r;
}

void RecordReader::append(std::span<const std::uint8_t> bytes) {
    if (start_ > 0 && start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

// Gives at most one record per call, so callers loop. An empty result with malformed false means
// that more bytes are needed; with malformed true the stream is not to be read further.
std::optional<Record> RecordReader::next(bool& malformed) {
    malformed = false;
    std::size_t left = buffer_.size() - start_;
    if (left < 4)
        return std::nullopt;
    const std::uint8_t* p = buffer_.data() + start_;
    std::uint32_t length = p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
    // Checked as soon as the four bytes are in, so an oversized length is refused without
    // gathering its body.
    if (length > kMaxRecord) {
        malformed = true;
        return std::nullopt;
    }
    if (left - 4 < length)
        return std::nullopt;
    std::optional<Record> r = DecodeBody({p + 4, length});
    start_ += 4 + length;
    // Used bytes are cut off only when they pass 64 KiB and are over half the buffer, which keeps
    // the moving rare: with 70000 of 100000 used, the last 30000 move to the front.
    if (start_ > (1u << 16) && start_ * 2 > buffer_.size()) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    if (!r)
        malformed = true;
    return r;
}

std::string SocketDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative or empty value is passed over; user 1000 then gets a directory under /tmp whose
    // name ends in 1000.
    if (runtime && runtime[0] == '/')
        return std::string(runtime) + "/korva";
    return "/tmp/korva-" + std::to_string(getuid());
}

std::string SocketPath() {
    return SocketDirectory() + "/desktop";
}

bool PrepareSocketDirectory(const std::string& directory) {
    if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    // lstat does not follow a symbolic link, so a link in the directory's place is refused.
    if (lstat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    // Mode 0700 passes, while 0755 leaves 055 after the mask and is refused.
    return st.st_uid == getuid() && (st.st_mode & 0077) == 0;
}

int ConnectToSocket(const std::string& path) {
    sockaddr_un address{};
    // sun_path must also hold the ending zero, so a path of exactly its size is already too long.
    if (path.size() >= sizeof address.sun_path)
        return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        fd = -1;
    }
    return fd;
}

}  // namespace win16::desktop
