// The buffered stream of the interchange readers and writers: a file opened with OpenFile, or a
// block of bytes in memory, read and written through a buffer in global memory, with an optional
// run-length coding of the bytes.
//
// Run-length coding: a byte other than 0xFF stands for itself; 0xFF, count, value stands for
// count copies of value. Runs of 4 to 255 equal bytes are coded, and every 0xFF.
//
// Results: STREAM_OK, or STREAM_END (reading: no byte left; writing: the write failed). A read
// delivers only bytes the file or the memory really holds: the end of the data is reported by
// the read that asks past it, never by one that ends exactly at the end of the buffer.
#pragma once

#include <windows.h>

#include <memory>
#include <span>
#include <vector>

inline constexpr int STREAM_OK = 0;
inline constexpr int STREAM_END = 2;

inline constexpr UINT STREAM_READ = 0;
inline constexpr UINT STREAM_WRITE = 0x0001;   // OF_WRITE
inline constexpr UINT STREAM_CREATE = 0x1000;  // OF_CREATE

struct BufferedStream {
    HFILE file = HFILE_ERROR;  // HFILE_ERROR for a stream over memory
    UINT mode = STREAM_READ;
    HGLOBAL bufferHandle{};
    BYTE* buffer = nullptr;
    WORD size = 0;
    WORD position = 0;             // reading: the next byte; writing: the bytes waiting
    WORD filled = 0;               // reading: the bytes the last refill delivered
    std::span<const BYTE> memory;  // the bytes of a stream over memory
    DWORD memoryPosition = 0;      // the next of them to go into the buffer
    ~BufferedStream();
};
using StreamPtr = std::unique_ptr<BufferedStream>;

// Opens a file for reading (STREAM_READ), writing or creating, with a buffer of `bufferSize`
// bytes; null for any other mode, a file that cannot be opened or no memory.
StreamPtr StreamOpen(const char* fileName, OFSTRUCT& info, UINT mode, WORD bufferSize);
// A stream that reads the bytes (which must outlive it); null when memory fails.
StreamPtr StreamOpenMemory(std::span<const BYTE> bytes, WORD bufferSize);
// Flushes what waits to be written, closes the file and frees the buffer; STREAM_END when the
// last flush failed.
int StreamClose(StreamPtr& stream);

int StreamRead(BufferedStream& stream, void* destination, DWORD count);
// Delivers `count` decoded bytes; a null destination drops them (skips a coded body). A run
// reaching past `count` stores only what was asked for.
int StreamReadRle(BufferedStream& stream, void* destination, DWORD count);
int StreamWrite(BufferedStream& stream, const void* source, DWORD count);
// Appends the coding of the bytes; each call codes its bytes alone.
int StreamWriteRle(BufferedStream& stream, const void* source, DWORD count);
int StreamFill(BufferedStream& stream);
int StreamFlush(BufferedStream& stream);
// Reading goes on at `offset` bytes from the start of the data.
int StreamSeek(BufferedStream& stream, DWORD offset);

// The run-length coding of a byte string, as StreamWriteRle writes it.
void EncodeRle(std::span<const BYTE> bytes, std::vector<BYTE>& out);
