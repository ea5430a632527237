// DDE: the Dynamic Data Exchange messages between windows, the status and option words, the
// layouts of the blocks they hand over in shareable memory (GMEM_DDESHARE), and the packing of
// lParam.
//
// A DDE lParam carries two values. Our handles are 32 bits and lParam is 64, so every DDE
// lParam except WM_DDE_INITIATE's (and the WM_DDE_ACK that answers it, both MAKELPARAM of the
// application and topic atoms) is made with PackDDElParam: the low value in the low 32 bits,
// the high value in the high 32 bits. UnpackDDElParam takes it apart; FreeDDElParam releases
// nothing, as the packing allocates nothing, and exists so that code written for the Windows
// protocol keeps its shape.
//
// Blocks are read and written field by field through the helpers below: a 16-bit flags word,
// a 16-bit clipboard format, then (for DDEDATA and DDEPOKE) the value.
#pragma once

#include <windows.h>

#include <span>
#include <vector>

inline constexpr UINT WM_DDE_FIRST = 0x03E0;
inline constexpr UINT WM_DDE_INITIATE = WM_DDE_FIRST;
inline constexpr UINT WM_DDE_TERMINATE = WM_DDE_FIRST + 1;
inline constexpr UINT WM_DDE_ADVISE = WM_DDE_FIRST + 2;
inline constexpr UINT WM_DDE_UNADVISE = WM_DDE_FIRST + 3;
inline constexpr UINT WM_DDE_ACK = WM_DDE_FIRST + 4;
inline constexpr UINT WM_DDE_DATA = WM_DDE_FIRST + 5;
inline constexpr UINT WM_DDE_REQUEST = WM_DDE_FIRST + 6;
inline constexpr UINT WM_DDE_POKE = WM_DDE_FIRST + 7;
inline constexpr UINT WM_DDE_EXECUTE = WM_DDE_FIRST + 8;
inline constexpr UINT WM_DDE_LAST = WM_DDE_EXECUTE;

// The DDEACK status word (the low value of a WM_DDE_ACK).
inline constexpr WORD DDE_FACK = 0x8000;
inline constexpr WORD DDE_FBUSY = 0x4000;
inline constexpr WORD DDE_FAPPSTATUS = 0x00FF;  // the application's return code
// The flags word of DDEADVISE.
inline constexpr WORD DDE_FACKREQ = 0x8000;
inline constexpr WORD DDE_FDEFERUPD = 0x4000;
// The flags word of DDEDATA and DDEPOKE (DDEDATA also uses DDE_FACKREQ).
inline constexpr WORD DDE_FRELEASE = 0x2000;
inline constexpr WORD DDE_FREQUESTED = 0x1000;  // fResponse: the answer to WM_DDE_REQUEST

struct DDEACK {
    BYTE bAppReturnCode = 0;
    bool fBusy = false;
    bool fAck = false;
};
WORD PackDdeAck(const DDEACK& ack);
DDEACK UnpackDdeAck(WORD status);

struct DDEADVISE {
    bool fDeferUpd = false;
    bool fAckReq = false;
    UINT cfFormat = 0;
};

// The header of DDEDATA; the value follows it at DDE_VALUE_OFFSET.
struct DDEDATA {
    bool fResponse = false;
    bool fRelease = false;
    bool fAckReq = false;
    UINT cfFormat = 0;
};

// The header of DDEPOKE; the value follows it at DDE_VALUE_OFFSET.
struct DDEPOKE {
    bool fRelease = false;
    UINT cfFormat = 0;
};

inline constexpr DWORD DDE_VALUE_OFFSET = 4;

// A new 4-byte shareable, moveable DDEADVISE block; null when memory cannot be had.
HGLOBAL MakeDdeAdvise(const DDEADVISE& advise);
// A new shareable, moveable DDEDATA or DDEPOKE block: the header, then `value`.
HGLOBAL MakeDdeData(const DDEDATA& header, std::span<const BYTE> value);
HGLOBAL MakeDdePoke(const DDEPOKE& header, std::span<const BYTE> value);
// Read a block written by another window; FALSE for a bad handle or a block too short for
// its header. `value` (optional) receives the bytes after the header.
BOOL ReadDdeAdvise(HGLOBAL block, DDEADVISE* advise);
BOOL ReadDdeData(HGLOBAL block, DDEDATA* header, std::vector<BYTE>* value);
BOOL ReadDdePoke(HGLOBAL block, DDEPOKE* header, std::vector<BYTE>* value);

LPARAM PackDDElParam(UINT message, DWORD low, DWORD high);
BOOL UnpackDDElParam(UINT message, LPARAM lParam, DWORD* low, DWORD* high);
BOOL FreeDDElParam(UINT message, LPARAM lParam);
// Packs new values for a reply made from a received message.
LPARAM ReuseDDElParam(LPARAM lParam, UINT messageIn, UINT messageOut, DWORD low, DWORD high);

namespace win16 {

// Every window of our layer lives in the program's one task. A window that stands for another
// program (a DDE server such as the Program Manager stand-in, or the testing API's DDE peer)
// is served as that program's task would serve it: messages posted to it wait in a queue of
// its own, which runs whenever the program yields (PeekMessage finding nothing without
// PM_NOYIELD, GetMessage or WaitMessage waiting), as Windows would let the other program run.
// Messages sent to it call its procedure at once, as a send to another task does. It stays so
// until it is destroyed. FALSE when `hwnd` is not a window.
BOOL ServeAsOtherTask(HWND hwnd);
// Delivers what waits in the queues of windows served as other tasks; TRUE when anything ran.
BOOL RunOtherTasks();

}  // namespace win16
