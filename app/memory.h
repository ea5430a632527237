// The program's global-memory routines. All variable-size data of the program lives in moveable
// global blocks locked only around each use; every failure is shown as a numbered message to
// the frame window (see messages.h) and comes back as 0 or null, never an exception.
//
// The first allocation also puts aside an 8192-byte emergency reserve. When a small allocation
// (under 8192 bytes) fails, the reserve is given up for good, message 60 warns the user to save,
// and the allocation is tried once more; so the warning and the save after it can still run.
#pragma once

#include <windows.h>

inline constexpr DWORD MEMORY_RESERVE_SIZE = 8192;

// The window that owns the messages of the memory routines (the frame; 0 before it exists).
void SetMemoryMessageOwner(HWND owner);

// GlobalAlloc with the reserve and the messages 60 and 2 (context 302); 0 on failure.
HGLOBAL MemAlloc(UINT flags, DWORD size);
// GlobalReAlloc; failure shows message 2 (context 302) and returns 0, the block left as it was.
HGLOBAL MemRealloc(HGLOBAL handle, DWORD size, UINT flags);
// GlobalLock; a null handle shows message 1 (context 301), a failed lock message 2 (301).
void* MemLock(HGLOBAL handle);
// GlobalUnlock's result (nonzero while still locked); 0 for a null handle.
BOOL MemUnlock(HGLOBAL handle);
// Unlocks the block fully, then frees it: 0 when freed (or for a null handle); a failure shows
// message 1 (context 303) and returns the handle GlobalFree gave back.
HGLOBAL MemFree(HGLOBAL handle);
// Grows a word array to n words (n = 1 makes a new block) and stores `value` as word n (1-based);
// the new handle, or 0 when memory fails (the old array is then left as it was).
HGLOBAL AppendWord(HGLOBAL handle, WORD value, int n);

// A moveable block locked for the life of the object (MemLock / MemUnlock); false when the
// lock failed (the message was shown).
class MemLockGuard {
  public:
    explicit MemLockGuard(HGLOBAL handle) : handle_(handle), data_(MemLock(handle)) {}
    ~MemLockGuard() {
        if (data_) {
            MemUnlock(handle_);
        }
    }
    MemLockGuard(const MemLockGuard&) = delete;
    MemLockGuard& operator=(const MemLockGuard&) = delete;

    explicit operator bool() const { return data_ != nullptr; }
    template <typename T = BYTE>
    T* get() const {
        return static_cast<T*>(data_);
    }

  private:
    HGLOBAL handle_;
    void* data_;
};

namespace testing_memory {
// Forgets the reserve and its given-up flag, as at the start of a run (tests only).
void ResetReserve();
// Whether the reserve block exists now.
bool ReserveHeld();
}  // namespace testing_memory
