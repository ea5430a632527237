// The basic types of our Windows 3.0 layer: integer widths, handles, points and rectangles.
//
// Widths follow Windows 3.0 where they are data: WORD, UINT, ATOM and coordinates are 16 bits,
// DWORD, LONG and COLORREF 32 bits. Handles are typed 32-bit values: a handle converts
// implicitly to a more general handle (HPEN to HGDIOBJ to HANDLE) and only explicitly back.
// WPARAM is 32 bits and LPARAM pointer-sized.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint16_t;
using LONG = std::int32_t;
using BOOL = int;
using ATOM = WORD;
using COLORREF = DWORD;
using WPARAM = std::uint32_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPBYTE = BYTE*;

using FARPROC = void (*)();

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

#ifndef NULL
#define NULL nullptr
#endif

namespace win16 {

// Handle tags form a hierarchy: a handle converts implicitly to a handle of any base tag.
struct HandleTag {};

template <class Tag>
struct Handle {
    DWORD value = 0;

    constexpr Handle() = default;
    constexpr Handle(std::nullptr_t) {}
    constexpr explicit Handle(DWORD v) : value(v) {}
    template <class Other>
    constexpr explicit(!std::is_base_of_v<Tag, Other>) Handle(Handle<Other> other)
        : value(other.value) {}

    constexpr explicit operator bool() const { return value != 0; }
    constexpr bool operator!() const { return value == 0; }
    friend constexpr bool operator==(Handle, Handle) = default;
    friend constexpr bool operator==(Handle h, std::nullptr_t) { return h.value == 0; }
};

struct InstanceTag : HandleTag {};
struct GlobalTag : HandleTag {};
struct LocalTag : HandleTag {};
struct FileTag : HandleTag {};
struct ResourceTag : HandleTag {};
struct TaskTag : HandleTag {};
struct WindowTag : HandleTag {};
struct MenuTag : HandleTag {};
struct IconTag : HandleTag {};
struct CursorTag : HandleTag {};
struct AccelTag : HandleTag {};
struct DcTag : HandleTag {};
struct MetaFileTag : HandleTag {};
struct GdiObjTag : HandleTag {};
struct PenTag : GdiObjTag {};
struct BrushTag : GdiObjTag {};
struct FontTag : GdiObjTag {};
struct BitmapTag : GdiObjTag {};
struct RgnTag : GdiObjTag {};
struct PaletteTag : GdiObjTag {};

}  // namespace win16

template <class Tag>
struct std::hash<win16::Handle<Tag>> {
    std::size_t operator()(win16::Handle<Tag> h) const noexcept { return h.value; }
};

using HANDLE = win16::Handle<win16::HandleTag>;
using HINSTANCE = win16::Handle<win16::InstanceTag>;
using HMODULE = HINSTANCE;
using HGLOBAL = win16::Handle<win16::GlobalTag>;
using HLOCAL = win16::Handle<win16::LocalTag>;
using HRSRC = win16::Handle<win16::ResourceTag>;
using HTASK = win16::Handle<win16::TaskTag>;
using HWND = win16::Handle<win16::WindowTag>;
using HMENU = win16::Handle<win16::MenuTag>;
using HICON = win16::Handle<win16::IconTag>;
using HCURSOR = win16::Handle<win16::CursorTag>;
using HACCEL = win16::Handle<win16::AccelTag>;
using HDC = win16::Handle<win16::DcTag>;
using HMETAFILE = win16::Handle<win16::MetaFileTag>;
using HGDIOBJ = win16::Handle<win16::GdiObjTag>;
using HPEN = win16::Handle<win16::PenTag>;
using HBRUSH = win16::Handle<win16::BrushTag>;
using HFONT = win16::Handle<win16::FontTag>;
using HBITMAP = win16::Handle<win16::BitmapTag>;
using HRGN = win16::Handle<win16::RgnTag>;
using HPALETTE = win16::Handle<win16::PaletteTag>;

// A DOS file handle is a small integer, -1 (HFILE_ERROR) on failure.
using HFILE = int;
inline constexpr HFILE HFILE_ERROR = -1;

struct POINT {
    std::int16_t x = 0;
    std::int16_t y = 0;
    friend constexpr bool operator==(const POINT&, const POINT&) = default;
};

struct SIZE {
    std::int16_t cx = 0;
    std::int16_t cy = 0;
    friend constexpr bool operator==(const SIZE&, const SIZE&) = default;
};

struct RECT {
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t right = 0;
    std::int16_t bottom = 0;
    friend constexpr bool operator==(const RECT&, const RECT&) = default;
};

using LPPOINT = POINT*;
using LPRECT = RECT*;

constexpr WORD LOWORD(DWORD v) {
    return static_cast<WORD>(v & 0xFFFF);
}
constexpr WORD HIWORD(DWORD v) {
    return static_cast<WORD>(v >> 16);
}
constexpr BYTE LOBYTE(WORD v) {
    return static_cast<BYTE>(v & 0xFF);
}
constexpr BYTE HIBYTE(WORD v) {
    return static_cast<BYTE>(v >> 8);
}
constexpr DWORD MAKELONG(WORD low, WORD high) {
    return DWORD(low) | (DWORD(high) << 16);
}
constexpr LPARAM MAKELPARAM(WORD low, WORD high) {
    return LPARAM(MAKELONG(low, high));
}
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) {
    return BYTE(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c) {
    return BYTE((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c) {
    return BYTE((c >> 16) & 0xFF);
}
