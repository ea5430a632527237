// Little-endian fields of a byte block whose size the caller has checked: the older drawing file
// and the 68-byte object record read and write through these.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <span>

inline WORD U16(std::span<const BYTE> b, std::size_t at) {
    return WORD(b[at] | (b[at + 1] << 8));
}
inline std::int16_t S16(std::span<const BYTE> b, std::size_t at) {
    return std::int16_t(U16(b, at));
}
inline DWORD U32(std::span<const BYTE> b, std::size_t at) {
    return DWORD(U16(b, at)) | (DWORD(U16(b, at + 2)) << 16);
}
inline void Put16(std::span<BYTE> b, std::size_t at, int value) {
    b[at] = BYTE(value & 0xFF);
    b[at + 1] = BYTE((value >> 8) & 0xFF);
}
inline void Put32(std::span<BYTE> b, std::size_t at, DWORD value) {
    Put16(b, at, int(value & 0xFFFF));
    Put16(b, at + 2, int(value >> 16));
}
