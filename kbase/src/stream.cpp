/*
 * Moves bytes between callers and one of four places: a file, a read-only span, a growing memory
 * block or a host file writer. All share three pointers: start_ is the buffer, current_ the next
 * byte to read or write, and end_ the limit of the bytes read ahead or of the room for writing.
 * When current_ meets end_, Read calls Refill, while writing calls Flush or Grow according to the
 * kind. Calls that return BYTE give 0 for success, whereas the Boolean methods give 1.
 */
#include <kbase/alloc.h>
#include <kbase/stream.h>

#include <windows.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// The largest transfer one _lread or _lwrite can make.
constexpr DWORD kMaxDirectTransfer = 0xFFFF;

}  // namespace

KcgStream::KcgStream(const char* file_name, KcgOpenMode mode) : kind_(Kind::File) {
    UINT style = 0;
    switch (mode) {
        case KcgOpenMode::Read:
            style = OF_READ;
            break;
        case KcgOpenMode::Write:
            style = OF_WRITE;
            writeMode_ = true;
            break;
        case KcgOpenMode::Create:
            style = OF_CREATE;
            writeMode_ = true;
            break;
        default:
            // Reading and writing one file at once is not supported: the stream is not valid.
            return;
    }
    if (file_name == nullptr) {
        return;
    }
    // Without a buffer a file stream still works: Read and WriteBeyondBuffer then go straight to
    // the file.
    start_ = static_cast<BYTE*>(KfgAlloc(kBufferSize));
    ownsBuffer_ = start_ != nullptr;
    current_ = start_;
    // A writer begins with the whole buffer as room; a reader begins with current_ equal to end_,
    // so its first Read calls Refill.
    end_ = start_ != nullptr && writeMode_ ? start_ + kBufferSize : start_;
    OFSTRUCT record{};
    file_ = OpenFile(file_name, &record, style);
    open_ = file_ != HFILE_ERROR;
}

// The bytes are not copied and ownsBuffer_ is not set, so the caller's storage must outlive the
// reads.
KcgStream::KcgStream(std::span<const BYTE> bytes) : kind_(Kind::MemoryRead), open_(true) {
    // The bytes are only read; the pointers are not const because write streams share them.
    start_ = const_cast<BYTE*>(bytes.data());
    current_ = start_;
    end_ = start_ + bytes.size();
}

KcgStream::KcgStream() : kind_(Kind::MemoryWrite), writeMode_(true), open_(true) {}

KcgStream::KcgStream(win16::HostFileWriter& file)
    : kind_(Kind::HostFile), writeMode_(true), hostFile_(&file) {
    // Every byte is written before it is handed on: the buffer need not be zero-filled first.
    start_ = static_cast<BYTE*>(KfgAllocUnfilled(kHostBufferSize));
    ownsBuffer_ = start_ != nullptr;
    // A host file has no unbuffered path, so without a buffer the stream is not open.
    open_ = start_ != nullptr;
    current_ = start_;
    end_ = start_ != nullptr ? start_ + kHostBufferSize : nullptr;
}

KcgStream::~KcgStream() {
    Close();
    if (ownsBuffer_) {
        KfgFree(start_);
    }
}

Boolean KcgStream::Close() {
    if (!open_) {
        return 1;
    }
    Boolean written = 1;
    if ((kind_ == Kind::File || kind_ == Kind::HostFile) && writeMode_ && start_ != nullptr &&
        current_ != start_) {
        // Flush refuses a closed stream, so it has to run before open_ is cleared. The file is
        // closed even when this fails; the result reports the loss.
        written = Flush();
    }
    open_ = false;
    if (kind_ == Kind::File) {
        _lclose(file_);
        file_ = HFILE_ERROR;
    }
    return written;
}

Boolean KcgStream::IsValid() const {
    return open_ ? 1 : 0;
}

std::span<const BYTE> KcgStream::GetBytes() const {
    if (kind_ != Kind::MemoryWrite || start_ == nullptr) {
        return {};
    }
    // The view points into the stream's own block, so it holds only until a write makes the block
    // grow or the stream ends.
    return {start_, static_cast<std::size_t>(current_ - start_)};
}

BYTE KcgStream::Fail() {
    failed_ = true;
    return 1;
}

Boolean KcgStream::Refill() {
    if (kind_ != Kind::File || !open_) {
        return 0;
    }
    // This overwrites the buffer from its start, so every byte up to end_ must have been used.
    UINT got = _lread(file_, start_, static_cast<UINT>(kBufferSize));
    if (got == 0 || got == static_cast<UINT>(HFILE_ERROR)) {
        return 0;
    }
    current_ = start_;
    end_ = start_ + got;
    return 1;
}

Boolean KcgStream::Flush() {
    if (!open_) {
        return 0;
    }
    const auto pending = static_cast<DWORD>(current_ - start_);
    if (kind_ == Kind::HostFile) {
        if (!hostFile_->Write({start_, pending})) {
            return 0;
        }
    } else if (_lwrite(file_, reinterpret_cast<LPCSTR>(start_), static_cast<UINT>(pending)) !=
               pending) {  // a file stream's buffer fits one _lwrite
        return 0;
    }
    // Counted and emptied only after the write succeeded, so written_ is the file offset of
    // start_, which Rewrite relies on.
    written_ += pending;
    current_ = start_;
    return 1;
}

Boolean KcgStream::Grow() {
    if (!open_) {
        return 0;
    }
    DWORD capacity = static_cast<DWORD>(end_ - start_);
    DWORD grown = capacity == 0 ? 256 : capacity * 2;
    // Doubling 0x80000000 wraps to 0 in 32 bits, which this test turns into a refusal.
    if (grown <= capacity) {
        return 0;
    }
    return GrowTo(grown);
}

// The capacity must be at least the bytes in use. All three pointers are set again because the old
// block is freed.
Boolean KcgStream::GrowTo(DWORD capacity) {
    auto used = static_cast<DWORD>(current_ - start_);
    // Every byte is written before it is read: the block need not be zero-filled first.
    auto* block = static_cast<BYTE*>(KfgAllocUnfilled(capacity));
    if (block == nullptr) {
        return 0;
    }
    if (used != 0) {
        std::memcpy(block, start_, used);
    }
    KfgFree(start_);
    ownsBuffer_ = true;
    start_ = block;
    current_ = block + used;
    end_ = block + capacity;
    return 1;
}

Boolean KcgStream::Reserve(DWORD bytes) {
    if (kind_ != Kind::MemoryWrite || !open_) {
        return 0;
    }
    // The argument is the total capacity wanted, not an addition to what is already stored.
    if (bytes <= static_cast<DWORD>(end_ - start_)) {
        return 1;
    }
    return GrowTo(bytes);
}

Boolean KcgStream::Rewrite(DWORD offset, std::uint32_t value) {
    const DWORD total = CanRewrite() && start_ != nullptr ? GetWritten() : 0;
    // Testing offset first keeps total - offset from wrapping. With 10 bytes written, offset 6 is
    // accepted and 7 refused.
    if (offset > total || sizeof value > total - offset) {
        return 0;
    }
    BYTE bytes[sizeof value];
    for (BYTE& byte : bytes) {
        byte = static_cast<BYTE>(value & 0xFF);
        value >>= 8;
    }
    // The part already handed on to the file is written there again, the rest in the buffer.
    const DWORD handedOn = offset < written_ ? std::min<DWORD>(written_ - offset, sizeof bytes) : 0;
    // With written_ at 100 and offset 98, two bytes go to the file at 98 and the other two to the
    // start of the buffer.
    if (handedOn != 0 && !hostFile_->WriteAt(offset, {bytes, handedOn})) {
        return 0;
    }
    if (handedOn < sizeof bytes) {
        std::memcpy(start_ + (offset + handedOn - written_), bytes + handedOn,
                    sizeof bytes - handedOn);
    }
    return 1;
}

BYTE KcgStream::ReadUnbuffered(void* buffer, DWORD count) {
    if (count > kMaxDirectTransfer) {
        return Fail();
    }
    UINT got = _lread(file_, buffer, static_cast<UINT>(count));
    return got == count ? 0 : Fail();
}

BYTE KcgStream::WriteUnbuffered(const void* buffer, DWORD count) {
    if (count > kMaxDirectTransfer) {
        return Fail();
    }
    UINT put = _lwrite(file_, static_cast<LPCSTR>(buffer), static_cast<UINT>(count));
    return put == count ? 0 : Fail();
}

BYTE KcgStream::Read(void* buffer, DWORD count) {
    // One direction per stream: a read would take bytes still waiting to be written.
    if (!open_ || writeMode_) {
        return Fail();
    }
    if (kind_ == Kind::File && start_ == nullptr) {
        return ReadUnbuffered(buffer, count);
    }
    auto* out = static_cast<BYTE*>(buffer);
    while (count > 0) {
        // When the data runs out, the bytes copied so far stay in the caller's buffer and stay
        // consumed.
        if (current_ == end_ && !Refill()) {
            return Fail();
        }
        auto chunk = static_cast<DWORD>(std::min<std::ptrdiff_t>(end_ - current_, count));
        std::memcpy(out, current_, chunk);
        out += chunk;
        current_ += chunk;
        count -= chunk;
    }
    return 0;
}

BYTE KcgStream::WriteBeyondBuffer(const void* buffer, DWORD count) {
    // One direction per stream: a write would land in the buffer of bytes read ahead.
    if (!open_ || !writeMode_) {
        return Fail();
    }
    if (kind_ == Kind::File && start_ == nullptr) {
        return WriteUnbuffered(buffer, count);
    }
    const auto* in = static_cast<const BYTE*>(buffer);
    while (count > 0) {
        // Room is made only when another byte needs it, so a buffer filled to its last byte waits
        // for the next write or Close.
        if (current_ == end_) {
            const bool made_room = kind_ == Kind::MemoryWrite ? Grow() : Flush();
            if (!made_room) {
                return Fail();
            }
        }
        auto chunk = static_cast<DWORD>(std::min<std::ptrdiff_t>(end_ - current_, count));
        std::memcpy(current_, in, chunk);
        in += chunk;
        current_ += chunk;
        count -= chunk;
    }
    return 0;
}

// The first byte is the least significant, whatever the host's order: 02 01 gives 0x0102. After a
// failed read the bytes that did not arrive count as zero, and value is set all the same.
template <class Unsigned>
BYTE KcgStream::ReadLittleEndian(Unsigned& value) {
    BYTE bytes[sizeof(Unsigned)] = {};
    BYTE status = Read(bytes, sizeof bytes);
    value = 0;
    for (std::size_t i = sizeof bytes; i-- > 0;) {
        value = static_cast<Unsigned>((value << 8) | bytes[i]);
    }
    return status;
}

BYTE KcgStream::Read(std::uint8_t& value) {
    return ReadLittleEndian(value);
}

BYTE KcgStream::Read(std::uint16_t& value) {
    return ReadLittleEndian(value);
}

BYTE KcgStream::Read(std::uint32_t& value) {
    return ReadLittleEndian(value);
}

// Read as unsigned and then converted, so that the shifts work on unsigned values; 0xFF becomes
// -1.
BYTE KcgStream::Read(std::int8_t& value) {
    std::uint8_t raw = 0;
    BYTE status = ReadLittleEndian(raw);
    value = static_cast<std::int8_t>(raw);
    return status;
}

BYTE KcgStream::Read(std::int16_t& value) {
    std::uint16_t raw = 0;
    BYTE status = ReadLittleEndian(raw);
    value = static_cast<std::int16_t>(raw);
    return status;
}

BYTE KcgStream::Read(std::int32_t& value) {
    std::uint32_t raw = 0;
    BYTE status = ReadLittleEndian(raw);
    value = static_cast<std::int32_t>(raw);
    return status;
}

BYTE KcgStream::Read(float& value) {
    std::uint32_t raw = 0;
    BYTE status = ReadLittleEndian(raw);
    // Keeps the bit pattern rather than converting the number: 0x3F800000 becomes 1.0f.
    value = std::bit_cast<float>(raw);
    return status;
}

BYTE KcgStream::Read(double& value) {
    std::uint64_t raw = 0;
    BYTE status = ReadLittleEndian(raw);
    value = std::bit_cast<double>(raw);
    return status;
}
