// The records that programs of our layer and the desktop service exchange on the desktop's
// socket, and where that socket lives.
//
// A record is a 32-bit length (of what follows) and a body of one shape for every kind:
//   kind u16 | n[0..5] u32 each | param u64 | a: u16 length + bytes | b: u16 length + bytes |
//   data: u32 length + bytes | item count u16 | per item: format u32, delayed u8,
//   u32 length + bytes
// all little-endian. What each number and text means depends on the kind (see Kind). Every
// length is checked against what is left and against the limits below; a record that breaks
// any of them is malformed, and the side that reads it closes the connection.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace win16::desktop {

inline constexpr std::size_t kMaxRecord = 16u << 20;  // the body, all fields together
inline constexpr std::size_t kMaxText = 1024;         // a and b
inline constexpr std::size_t kMaxItems = 256;         // clipboard formats

enum class Kind : std::uint16_t {
    // program -> service
    Hello = 1,        // n0 request; n1 pid; a program name
    WindowAdd,        // n0 window; a class; b title
    WindowText,       // n0 window; b title
    WindowGone,       // n0 window (both ways: service -> program adds n1 program)
    FindWindow,       // n0 request; n1 bit 0 class given, bit 1 title given; a class; b title
    Post,             // n0 to program (service -> program: from program); n1 to window;
                      // n2 from window; n3 message; param lParam; n4 block half (0 none, 1 low,
                      // 2 high); n5 the block's handle in its program; data its bytes
    Send,             // n0 request; n1 to program (0: every other program; service ->
                      // program: from program); n2 to window (0: every top-level window);
                      // n3 from window; n4 message; param lParam
    SendReply,        // n0 request (as the service numbered it); param result
    Atom,             // n0 request; n1 operation (AtomOp); n2 atom or format; a name
    FreeBlock,        // n0 program; n1 the handle in that program
    ClipboardSet,     // n0 owner window; items
    ClipboardGet,     // n0 request
    ClipboardRender,  // n0 request; n1 format (service -> owner: n2 owner window)
    RenderDone,       // n0 request (the service's); n1 1 rendered; data
    // service -> program
    Welcome,        // n0 request; n1 the program's number
    Reply,          // n0 request; n1 program; n2 value; a text; items (clipboard contents,
                    // n3 owner program, n4 owner window, n5 generation); data (rendered)
    SendDone,       // n0 request; n1 1 answered; param result
    ClipboardLost,  // another program owns the clipboard now
    Last = ClipboardLost,
};

enum class AtomOp : std::uint32_t { Add = 1, Find, Delete, Name, RegisterFormat, FormatName };

struct ClipItem {
    std::uint32_t format = 0;
    bool delayed = false;
    std::vector<std::uint8_t> bytes;
};

struct Record {
    Kind kind = Kind::Hello;
    std::array<std::uint32_t, 6> n{};
    std::uint64_t param = 0;
    std::string a, b;
    std::vector<std::uint8_t> data;
    std::vector<ClipItem> items;
};

// The record with its length in front.
std::vector<std::uint8_t> Encode(const Record& record);
// A record of the kind with its first numbers set.
Record MakeRecord(Kind kind, std::initializer_list<std::uint32_t> numbers = {});

// One body (without its length); nullopt when it is malformed.
std::optional<Record> DecodeBody(std::span<const std::uint8_t> body);

// Collects bytes from a stream and hands out whole records.
class RecordReader {
  public:
    void append(std::span<const std::uint8_t> bytes);
    // The next whole record; nullopt when it has not all come yet. `malformed` is set when
    // the stream holds a bad length or body: nothing more can be read from it.
    std::optional<Record> next(bool& malformed);

  private:
    std::vector<std::uint8_t> buffer_;
    std::size_t start_ = 0;
};

// The directory of the desktop's socket: $XDG_RUNTIME_DIR/korva, else /tmp/korva-<uid>.
std::string SocketDirectory();
std::string SocketPath();
// Makes the directory when missing (mode 0700) and checks that it is ours alone: a directory
// of another user, or one that others may enter, is refused.
bool PrepareSocketDirectory(const std::string& directory);
// A connected stream socket (close-on-exec), or -1.
int ConnectToSocket(const std::string& path);

}  // namespace win16::desktop
