// Moveable global blocks as the data tools use them, through the program's memory routines
// (app/memory.h): the emergency reserve, the numbered messages (60 and 2 when memory runs out,
// 1 for a block that is not there), and a lock that lasts exactly as long as the object that
// holds it.
#pragma once

#include <windows.h>

#include <string_view>

#include "app/memory.h"

// A new moveable zero-filled block of `bytes` bytes; null when memory fails
// (MemAlloc has shown its messages).
HGLOBAL NewBlock(DWORD bytes);
// A new block of `size` bytes (at least the text and its terminator) holding the text.
HGLOBAL NewTextBlock(std::string_view text, DWORD size = 0);
// Frees a block; a null handle does nothing.
void FreeBlock(HGLOBAL block);

// A block locked for the life of the object. A null handle shows message 1 (context 301), a
// failed lock message 2; the lock is then false.
class LockedBlock {
  public:
    explicit LockedBlock(HGLOBAL block);
    LockedBlock(const LockedBlock&) = delete;
    LockedBlock& operator=(const LockedBlock&) = delete;

    explicit operator bool() const { return bool(lock_); }
    char* text() const { return lock_.get<char>(); }
    DWORD size() const { return size_; }
    // The zero-terminated text the block holds, never reading past its end.
    std::string_view view() const;

  private:
    MemLockGuard lock_;
    DWORD size_;
};
