// Global memory of our Windows 3.0 layer.
#pragma once

#include <win16/types.h>

#include <span>

// ---------------------------------------------------------------------------------------------
// Global memory
//
// Every block has a handle (a 32-bit value, never 0, not reused while the block lives) and a
// native pointer. A fixed block keeps its address for its whole life and its lock count stays 0.
// A moveable block is locked and unlocked with a lock count (GlobalFlags' low byte); it may move
// when GlobalReAlloc grows it, so lock it again after a ReAlloc to learn its address. Every call
// is O(1). A locked moveable block cannot be freed (GlobalFree returns the handle).

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_NOCOMPACT = 0x0010;
inline constexpr UINT GMEM_NODISCARD = 0x0020;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GMEM_MODIFY = 0x0080;
inline constexpr UINT GMEM_DISCARDABLE = 0x0100;  // recorded and reported; we never discard
inline constexpr UINT GMEM_NOT_BANKED = 0x1000;
inline constexpr UINT GMEM_SHARE = 0x2000;
inline constexpr UINT GMEM_DDESHARE = 0x2000;
inline constexpr UINT GMEM_NOTIFY = 0x4000;
inline constexpr UINT GMEM_LOWER = GMEM_NOT_BANKED;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
// GlobalFlags results.
inline constexpr UINT GMEM_DISCARDED = 0x4000;
inline constexpr UINT GMEM_LOCKCOUNT = 0x00FF;

// A new block of `bytes` bytes, or null when memory cannot be had.
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
// Resizes a block (handle unchanged; a moveable block may move, even while locked; a fixed block
// moves only with GMEM_MOVEABLE in `flags`); GMEM_ZEROINIT zeroes the grown part. With
// GMEM_MODIFY only the block's attributes change: GMEM_DISCARDABLE, and GMEM_MOVEABLE turns a
// fixed block moveable. A size of 0 (which would discard the block) is refused. Null on
// failure, the block left as it was.
HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags);
// The block's address; a moveable block's lock count goes up by one. Null for a bad handle.
void* GlobalLock(HGLOBAL mem);
// Lowers a moveable block's lock count: nonzero while it is still locked, 0 when it reached 0
// (and for fixed and bad handles).
BOOL GlobalUnlock(HGLOBAL mem);
// Null when freed, else the handle (bad handle, or a locked moveable block).
HGLOBAL GlobalFree(HGLOBAL mem);
// The block's size in bytes, 0 for a bad handle.
DWORD GlobalSize(HGLOBAL mem);
// Lock count in the low byte, GMEM_DISCARDABLE, GMEM_DDESHARE; 0 for a bad handle.
UINT GlobalFlags(HGLOBAL mem);
// Our form takes the block's address (as GlobalLock returned it) in place of a selector.
// Null when `p` is not the address of a live block.
HGLOBAL GlobalHandle(const void* p);
// Bytes of memory free for new blocks (the flags are ignored).
DWORD GetFreeSpace(UINT flags);

namespace win16 {

// How many GlobalAlloc and GlobalReAlloc calls have failed for want of memory since the process
// started. A reader that failed compares it with its value before the read to tell memory
// running out from bad input.
DWORD FailedAllocations();

// The bytes of a live block (fixed or moveable, locked or not), for reading them at once without
// a lock: the view holds until the block is resized or freed. Empty with a null data pointer for
// a bad handle.
std::span<const BYTE> GlobalBytes(HGLOBAL mem);

}  // namespace win16
