// KcgStream: the buffered byte stream under the object stream.
//
// A stream reads or writes a file strictly from its start through one 32 KB buffer (so one-byte
// transfers cost no system call each), writes the new file of a ReplaceHostFile through a larger
// one, or works on bytes in memory. Scalars move least
// significant byte first. Every transfer returns 0 on success and nonzero on failure.
//
// A failed transfer (the data ends, the file cannot be read or written) also marks the stream
// failed for good: HasFailed() tells a reader that a document ended early even where a
// persistent class went on and reported success. A stream moves one way: reads of a write
// stream and writes to a read stream fail.
#pragma once

#include <kbase/object.h>
#include <win16/kernel_files.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

// How a file stream opens its file.
enum class KcgOpenMode : WORD {
    Read = 0,       // an existing file, for reading
    Write = 1,      // an existing file, written from its start
    ReadWrite = 2,  // not supported: gives a stream that is not valid
    Create = 3,     // a new or truncated file, for writing
};

class KcgStream {
  public:
    static constexpr DWORD kBufferSize = 0x8000;
    static constexpr DWORD kHostBufferSize = 0x40000;  // large writes: few system calls

    // Opens the named file in the given mode. A null name, an unsupported mode or a failed
    // open gives a stream that is not valid.
    KcgStream(const char* file_name, KcgOpenMode mode);
    // Reads the given bytes, which must outlive the stream.
    explicit KcgStream(std::span<const BYTE> bytes);
    // Writes into a block of memory that grows as needed; GetBytes() shows what was written.
    KcgStream();
    // Writes through a buffer into the new file of a ReplaceHostFile, which must outlive the
    // stream; Close() writes the bytes still in the buffer.
    explicit KcgStream(win16::HostFileWriter& file);
    ~KcgStream();

    KcgStream(const KcgStream&) = delete;
    KcgStream& operator=(const KcgStream&) = delete;

    // Writes the pending bytes of a write stream and closes the file. 1 on success, 0 when the
    // pending bytes could not all be written. Afterwards the stream is not valid; closing again
    // does nothing.
    Boolean Close();
    Boolean IsValid() const;
    Boolean HasFailed() const { return failed_; }

    // The bytes written so far into a memory stream (empty for a file stream).
    std::span<const BYTE> GetBytes() const;
    // How many bytes a write stream has taken so far.
    DWORD GetWritten() const { return written_ + static_cast<DWORD>(current_ - start_); }
    // Whether bytes already written can be written again in place (a memory write stream or
    // one into a new host file).
    Boolean CanRewrite() const {
        return (kind_ == Kind::MemoryWrite || kind_ == Kind::HostFile) && open_ ? 1 : 0;
    }
    // Writes a 32-bit value again, as Write(value) does, at `offset` from the first byte written.
    // 1 on success; 0 (nothing changed) when the stream cannot rewrite or the four bytes lie
    // beyond those written.
    Boolean Rewrite(DWORD offset, std::uint32_t value);
    // Makes room for `bytes` in all in a memory write stream, so that writing that much moves
    // the written bytes no more. 1 on success; 0 (nothing changed) for another stream or when
    // memory runs out.
    Boolean Reserve(DWORD bytes);

    BYTE Read(void* buffer, DWORD count);
    // The common write, bytes that fit in the buffer of a write stream, is one copy here; the
    // rest (the first write, a full buffer, a stream that cannot be written) goes out of line.
    BYTE Write(const void* buffer, DWORD count) {
        if (writeMode_ && open_ && current_ != nullptr &&
            count <= static_cast<std::size_t>(end_ - current_)) {
            std::memcpy(current_, buffer, count);
            current_ += count;
            return 0;
        }
        return WriteBeyondBuffer(buffer, count);
    }

    // A scalar read stores its result even when it fails; the value is then unspecified.
    BYTE Read(std::int8_t& value);
    BYTE Read(std::uint8_t& value);
    BYTE Read(std::int16_t& value);
    BYTE Read(std::uint16_t& value);  // also Boolean
    BYTE Read(std::int32_t& value);
    BYTE Read(std::uint32_t& value);
    BYTE Read(float& value);
    BYTE Read(double& value);
    BYTE Write(std::int8_t value) { return WriteLittleEndian(static_cast<std::uint8_t>(value)); }
    BYTE Write(std::uint8_t value) { return WriteLittleEndian(value); }
    BYTE Write(std::int16_t value) { return WriteLittleEndian(static_cast<std::uint16_t>(value)); }
    BYTE Write(std::uint16_t value) { return WriteLittleEndian(value); }  // also Boolean
    BYTE Write(std::int32_t value) { return WriteLittleEndian(static_cast<std::uint32_t>(value)); }
    BYTE Write(std::uint32_t value) { return WriteLittleEndian(value); }
    BYTE Write(float value) { return WriteLittleEndian(std::bit_cast<std::uint32_t>(value)); }
    BYTE Write(double value) { return WriteLittleEndian(std::bit_cast<std::uint64_t>(value)); }

  private:
    enum class Kind : BYTE { File, MemoryRead, MemoryWrite, HostFile };

    Boolean Refill();
    Boolean Flush();
    Boolean Grow();
    Boolean GrowTo(DWORD capacity);
    BYTE ReadUnbuffered(void* buffer, DWORD count);
    BYTE WriteUnbuffered(const void* buffer, DWORD count);
    BYTE WriteBeyondBuffer(const void* buffer, DWORD count);
    BYTE Fail();
    template <class Unsigned>
    BYTE ReadLittleEndian(Unsigned& value);
    template <class Unsigned>
    BYTE WriteLittleEndian(Unsigned value) {
        BYTE bytes[sizeof(Unsigned)];
        for (BYTE& byte : bytes) {
            byte = static_cast<BYTE>(value & 0xFF);
            value = static_cast<Unsigned>(value >> 8);
        }
        return Write(bytes, sizeof bytes);
    }

    Kind kind_;
    HFILE file_ = HFILE_ERROR;
    bool writeMode_ = false;
    bool open_ = false;  // memory streams are open until closed
    bool failed_ = false;
    BYTE* start_ = nullptr;
    BYTE* current_ = nullptr;
    BYTE* end_ = nullptr;
    bool ownsBuffer_ = false;
    win16::HostFileWriter* hostFile_ = nullptr;
    DWORD written_ = 0;  // bytes handed on from the buffer
};
