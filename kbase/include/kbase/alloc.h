// The class library's allocator: the one heap that every module of Korva shares.
//
// KfgAlloc hands out one fixed, zero-filled block of global memory (GlobalAlloc with GMEM_FIXED |
// GMEM_ZEROINIT, then GlobalLock) and returns null when the system cannot supply it; it never
// throws. KfgFree gives a block back (GlobalHandle of the pointer, then GlobalFree); null does
// nothing. A block may be freed by another module than the one that allocated it.
//
// KcgObject's class operator new and delete use these two; modules call them directly for the
// plain blocks they keep with the library (texts, arrays, small records). The process-wide
// ::operator new is not replaced: the C++ runtime keeps its own heap.
#pragma once

#include <win16/types.h>

// A block of `size` bytes, all zero, or null. A size of 0 gives a block of one byte.
void* KfgAlloc(DWORD size) noexcept;

// The same block with its bytes left as they are, for a caller that writes each byte before it
// reads it.
void* KfgAllocUnfilled(DWORD size) noexcept;

// Gives back a block from KfgAlloc or KfgAllocUnfilled; null does nothing.
void KfgFree(void* block) noexcept;
