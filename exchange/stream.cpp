/*
 * Moves bytes between a caller and a file or memory block through one fixed buffer, whose
 * `position` and `filled` carry the state between calls. Reads refill the buffer when it runs out;
 * writes collect in it and reach the file when it is full or the stream is closed. The run-length
 * functions sit on top of the plain ones, so coded and plain data can follow each other in one
 * stream. A written stream must end with StreamClose, because destroying it alone drops the bytes
 * still waiting.
 */
#include "exchange/stream.h"

#include <algorithm>
#include <cstring>

#include "app/memory.h"

namespace {

bool Writing(UINT mode) {
    return (mode & (STREAM_WRITE | STREAM_CREATE)) != 0;
}

// Allocates and locks the buffer. On either failure the half-built stream is destroyed on return,
// and its destructor releases just what was obtained.
StreamPtr NewStream(WORD bufferSize) {
    auto stream = std::make_unique<BufferedStream>();
    stream->bufferHandle = MemAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bufferSize ? bufferSize : 1);
    if (!stream->bufferHandle) {
        return nullptr;
    }
    stream->buffer = static_cast<BYTE*>(MemLock(stream->bufferHandle));
    if (!stream->buffer) {
        return nullptr;
    }
    stream->size = bufferSize;
    return stream;
}

}  // namespace

// Unlocks before freeing and closes the file, but flushes nothing. Each step is guarded, so a
// stream that was only partly set up can be destroyed too.
BufferedStream::~BufferedStream() {
    if (buffer) {
        MemUnlock(bufferHandle);
    }
    if (bufferHandle) {
        MemFree(bufferHandle);
    }
    if (file != HFILE_ERROR) {
        _lclose(file);
    }
}

StreamPtr StreamOpen(const char* fileName, OFSTRUCT& info, UINT mode, WORD bufferSize) {
    if (mode != STREAM_READ && !Writing(mode)) {
        return nullptr;
    }
    // Any further mode bit is refused. So is an empty buffer, with which StreamWrite would loop
    // forever, neither storing a byte nor failing.
    if ((mode & ~(STREAM_WRITE | STREAM_CREATE)) != 0 || bufferSize == 0) {
        return nullptr;
    }
    StreamPtr stream = NewStream(bufferSize);
    if (!stream) {
        return nullptr;
    }
    stream->file = OpenFile(fileName, &info, mode);
    if (stream->file == HFILE_ERROR) {
        return nullptr;
    }
    stream->mode = mode;
    return stream;
}

StreamPtr StreamOpenMemory(std::span<const BYTE> bytes, WORD bufferSize) {
    if (bufferSize == 0) {
        return nullptr;
    }
    StreamPtr stream = NewStream(bufferSize);
    if (stream) {
        stream->memory = bytes;
    }
    return stream;
}

int StreamClose(StreamPtr& stream) {
    int status = STREAM_OK;
    // Only a written stream is flushed, since in a reading one `position` counts bytes already
    // consumed. A null stream closes as STREAM_OK, and the stream is freed even when the flush
    // fails.
    if (stream && Writing(stream->mode) && stream->position != 0) {
        status = StreamFlush(*stream);
    }
    stream.reset();
    return status;
}

int StreamFill(BufferedStream& stream) {
    UINT count = 0;
    if (stream.file != HFILE_ERROR) {
        count = _lread(stream.file, stream.buffer, stream.size);
        // _lread reports failure as HFILE_ERROR, which as an unsigned count exceeds any buffer
        // size. It is turned into 0 and so reads as the end of the data.
        if (count > stream.size) {
            count = 0;  // a failed read
        }
    } else {
        // A stream over memory refills from its bytes only, never from a file.
        const DWORD left = static_cast<DWORD>(stream.memory.size()) - stream.memoryPosition;
        count = std::min<DWORD>(left, stream.size);
        if (count) {
            std::memcpy(stream.buffer, stream.memory.data() + stream.memoryPosition, count);
        }
        stream.memoryPosition += count;
    }
    stream.filled = static_cast<WORD>(count);
    stream.position = 0;
    return count == 0 ? STREAM_END : STREAM_OK;
}

// Copies piece by piece across refills; a null destination skips the bytes. If the data end early,
// the bytes before the end have already been delivered although the result is STREAM_END.
int StreamRead(BufferedStream& stream, void* destination, DWORD count) {
    BYTE* out = static_cast<BYTE*>(destination);
    if (count == 0 && stream.position >= stream.filled) {
        // As a request of nothing still refills an exhausted buffer.
        return StreamFill(stream);
    }
    while (count > 0) {
        if (stream.position >= stream.filled) {
            const int status = StreamFill(stream);
            if (status != STREAM_OK) {
                return status;
            }
        }
        const DWORD take = std::min<DWORD>(count, stream.filled - stream.position);
        if (out) {
            std::memcpy(out, stream.buffer + stream.position, take);
            out += take;
        }
        stream.position = static_cast<WORD>(stream.position + take);
        count -= take;
    }
    return STREAM_OK;
}

int StreamReadRle(BufferedStream& stream, void* destination, DWORD count) {
    BYTE* out = static_cast<BYTE*>(destination);
    while (count > 0) {
        BYTE item = 0;
        if (int status = StreamRead(stream, &item, 1); status != STREAM_OK) {
            return status;
        }
        if (item != 0xFF) {
            if (out) {
                *out++ = item;
            }
            --count;
            continue;
        }
        BYTE run[2] = {};
        if (int status = StreamRead(stream, run, 2); status != STREAM_OK) {
            return status;
        }
        // The part of a run beyond `count` is lost, not kept for the next call: asking for 3 bytes
        // of FF 05 41 gives three 41s, and the next read starts after the code.
        const DWORD take = std::min<DWORD>(run[0], count);
        if (out) {
            std::memset(out, run[1], take);
            out += take;
        }
        count -= take;
    }
    return STREAM_OK;
}

int StreamFlush(BufferedStream& stream) {
    const WORD waiting = stream.position;
    // Cleared before the write, so bytes of a failed flush are not tried again by StreamClose. A
    // short write, as on a full disk, counts as failure.
    stream.position = 0;
    if (waiting == 0) {
        return STREAM_OK;
    }
    const UINT written = _lwrite(stream.file, stream.buffer, waiting);
    return written == waiting ? STREAM_OK : STREAM_END;
}

int StreamWrite(BufferedStream& stream, const void* source, DWORD count) {
    const BYTE* in = static_cast<const BYTE*>(source);
    while (count > 0) {
        // A full buffer is flushed only when more bytes come, so a failed write may show up in a
        // later call or at the close.
        if (stream.position >= stream.size) {
            if (int status = StreamFlush(stream); status != STREAM_OK) {
                return status;
            }
        }
        const DWORD take = std::min<DWORD>(count, stream.size - stream.position);
        std::memcpy(stream.buffer + stream.position, in, take);
        stream.position = static_cast<WORD>(stream.position + take);
        in += take;
        count -= take;
    }
    return STREAM_OK;
}

// The count must fit one byte, so 300 bytes of 41 become FF FF 41 and FF 2D 41 (255 and 45). Two
// or three equal ordinary bytes stay plain, as a code of three bytes would save nothing, while FF
// FF becomes FF 02 FF.
void EncodeRle(std::span<const BYTE> bytes, std::vector<BYTE>& out) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const BYTE current = bytes[i];
        std::size_t run = 1;
        while (i + run < bytes.size() && run < 255 && bytes[i + run] == current) {
            ++run;
        }
        if (run > 3 || (run >= 2 && current == 0xFF)) {
            out.insert(out.end(), {0xFF, static_cast<BYTE>(run), current});
            i += run;
        } else if (current == 0xFF) {
            out.insert(out.end(), {0xFF, 1, 0xFF});
            ++i;
        } else {
            out.push_back(current);
            ++i;
        }
    }
}

int StreamWriteRle(BufferedStream& stream, const void* source, DWORD count) {
    std::vector<BYTE> coded;
    EncodeRle({static_cast<const BYTE*>(source), count}, coded);
    return StreamWrite(stream, coded.data(), static_cast<DWORD>(coded.size()));
}

// Dropping the buffer makes the next read refill from the new place. In memory, an offset equal to
// the size is accepted and the next read reports the end; a larger one fails and leaves the stream
// at the end.
int StreamSeek(BufferedStream& stream, DWORD offset) {
    stream.position = 0;
    stream.filled = 0;
    if (stream.file != HFILE_ERROR) {
        return _llseek(stream.file, static_cast<LONG>(offset), 0) == static_cast<LONG>(offset)
                   ? STREAM_OK
                   : STREAM_END;
    }
    if (offset > stream.memory.size()) {
        stream.memoryPosition = static_cast<DWORD>(stream.memory.size());
        return STREAM_END;
    }
    stream.memoryPosition = offset;
    return STREAM_OK;
}
