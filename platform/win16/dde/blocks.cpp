// The DDE status word, the blocks of shareable memory and the packing of lParam.
#include <dde.h>

#include <cstring>

namespace {

// Turns DDE structures into the bytes of shareable global blocks and back, and packs two 32-bit
// values into one lParam. The Make functions fold their flags into one word for MakeBlock, which
// lays down flags, format and value; the Read functions go through ReadBlock and test the same
// bits again. PackDDElParam and UnpackDDElParam mirror each other and must be given the same
// message, since WM_DDE_INITIATE has a layout of its own. No state is kept between calls.
constexpr DWORD kHeader = DDE_VALUE_OFFSET;

// Low byte first whatever the host's order: 0x8001 is stored as 01 80.
void PutWord(BYTE* at, WORD v) {
    at[0] = static_cast<BYTE>(v & 0xFF);
    at[1] = static_cast<BYTE>(v >> 8);
}

WORD GetWord(const BYTE* at) {
    return static_cast<WORD>(at[0] | (at[1] << 8));
}

WORD Bit(bool on, WORD bit) {
    return on ? bit : WORD{0};
}

// The block comes back unlocked, or as a null handle when it cannot be had. Only the low 16 bits
// of format are kept.
HGLOBAL MakeBlock(WORD flags, UINT format, std::span<const BYTE> value) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, kHeader + value.size());
    auto* p = static_cast<BYTE*>(GlobalLock(block));
    if (!p) {
        GlobalFree(block);
        return HGLOBAL();
    }
    PutWord(p, flags);
    PutWord(p + 2, format);
    if (!value.empty())
        std::memcpy(p + kHeader, value.data(), value.size());
    GlobalUnlock(block);
    return block;
}

// The flags and format of a block, and what follows them.
BOOL ReadBlock(HGLOBAL block, WORD& flags, UINT& format, std::vector<BYTE>* value) {
    // No length is stored in the block, so the value is whatever lies between the header and the
    // size GlobalSize reports. A block shorter than the header is refused before it is locked.
    DWORD size = GlobalSize(block);
    if (size < kHeader)
        return FALSE;
    auto* p = static_cast<const BYTE*>(GlobalLock(block));
    if (!p)
        return FALSE;
    flags = GetWord(p);
    format = GetWord(p + 2);
    if (value)
        value->assign(p + kHeader, p + size);
    GlobalUnlock(block);
    return TRUE;
}

}  // namespace

// The return code takes the low byte and the flags sit above it: code 5 with fAck set gives
// 0x8005.
WORD PackDdeAck(const DDEACK& ack) {
    return static_cast<WORD>(ack.bAppReturnCode | Bit(ack.fBusy, DDE_FBUSY) |
                             Bit(ack.fAck, DDE_FACK));
}

DDEACK UnpackDdeAck(WORD status) {
    return DDEACK{static_cast<BYTE>(status & DDE_FAPPSTATUS), (status & DDE_FBUSY) != 0,
                  (status & DDE_FACK) != 0};
}

HGLOBAL MakeDdeAdvise(const DDEADVISE& advise) {
    WORD flags = Bit(advise.fDeferUpd, DDE_FDEFERUPD) | Bit(advise.fAckReq, DDE_FACKREQ);
    return MakeBlock(flags, advise.cfFormat, {});
}

HGLOBAL MakeDdeData(const DDEDATA& header, std::span<const BYTE> value) {
    WORD flags = Bit(header.fResponse, DDE_FREQUESTED) | Bit(header.fRelease, DDE_FRELEASE) |
                 Bit(header.fAckReq, DDE_FACKREQ);
    return MakeBlock(flags, header.cfFormat, value);
}

HGLOBAL MakeDdePoke(const DDEPOKE& header, std::span<const BYTE> value) {
    return MakeBlock(Bit(header.fRelease, DDE_FRELEASE), header.cfFormat, value);
}

BOOL ReadDdeAdvise(HGLOBAL block, DDEADVISE* advise) {
    WORD flags = 0;
    UINT format = 0;
    if (!ReadBlock(block, flags, format, nullptr))
        return FALSE;
    if (advise)
        *advise = DDEADVISE{(flags & DDE_FDEFERUPD) != 0, (flags & DDE_FACKREQ) != 0, format};
    return TRUE;
}

BOOL ReadDdeData(HGLOBAL block, DDEDATA* header, std::vector<BYTE>* value) {
    WORD flags = 0;
    UINT format = 0;
    if (!ReadBlock(block, flags, format, value))
        return FALSE;
    if (header)
        *header = DDEDATA{(flags & DDE_FREQUESTED) != 0, (flags & DDE_FRELEASE) != 0,
                          (flags & DDE_FACKREQ) != 0, format};
    return TRUE;
}

BOOL ReadDdePoke(HGLOBAL block, DDEPOKE* header, std::vector<BYTE>* value) {
    WORD flags = 0;
    UINT format = 0;
    if (!ReadBlock(block, flags, format, value))
        return FALSE;
    if (header)
        *header = DDEPOKE{(flags & DDE_FRELEASE) != 0, format};
    return TRUE;
}

// WM_DDE_INITIATE is not packed: its two atoms are MAKELPARAM's words.
LPARAM PackDDElParam(UINT message, DWORD low, DWORD high) {
    static_assert(sizeof(LPARAM) >= 8, "a DDE lParam holds two 32-bit values");
    if (message == WM_DDE_INITIATE)
        return MAKELPARAM(static_cast<WORD>(low), static_cast<WORD>(high));
    // Low 0x12 and high 0x34 give 0x0000003400000012 here, while WM_DDE_INITIATE gives 0x00340012.
    return static_cast<LPARAM>((std::uint64_t{high} << 32) | low);
}

BOOL UnpackDDElParam(UINT message, LPARAM lParam, DWORD* low, DWORD* high) {
    auto v = static_cast<std::uint64_t>(lParam);
    DWORD lo = static_cast<DWORD>(v & 0xFFFFFFFFu), hi = static_cast<DWORD>(v >> 32);
    if (message == WM_DDE_INITIATE) {
        lo = LOWORD(static_cast<DWORD>(v));
        hi = HIWORD(static_cast<DWORD>(v));
    }
    if (low)
        *low = lo;
    if (high)
        *high = hi;
    return TRUE;
}

// Packing puts both values in the lParam itself and allocates nothing, so there is nothing to
// release.
BOOL FreeDDElParam(UINT, LPARAM) {
    return TRUE;
}

// Nothing of the old lParam is used; the outgoing message decides the layout.
LPARAM ReuseDDElParam(LPARAM, UINT, UINT messageOut, DWORD low, DWORD high) {
    return PackDDElParam(messageOut, low, high);
}
