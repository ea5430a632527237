/*
 * Wraps the global memory calls so that failures are reported to the user in one place, and holds
 * back a reserve block for the first shortage. MemAlloc takes the reserve on its first call and
 * frees it once to retry a failed request; allocating and freeing also refresh the free memory
 * shown in the status bar.
 */
#include "app/memory.h"

#include "app/messages.h"
#include "app/status.h"

namespace {

// Once givenUp is set, EnsureReserve takes no new block, so the reserve helps only once.
struct Reserve {
    HGLOBAL block{};
    bool givenUp = false;
};

Reserve reserve;
HWND messageOwner{};

void EnsureReserve() {
    if (!reserve.block && !reserve.givenUp) {
        reserve.block = GlobalAlloc(GMEM_FIXED, MEMORY_RESERVE_SIZE);
    }
}

void GiveUpReserve() {
    GlobalFree(reserve.block);
    reserve.block = HGLOBAL{};
    reserve.givenUp = true;
}

}  // namespace

void SetMemoryMessageOwner(HWND owner) {
    messageOwner = owner;
}

HGLOBAL MemAlloc(UINT flags, DWORD size) {
    EnsureReserve();
    HGLOBAL block = GlobalAlloc(flags, size);
    if (!block) {
        // Freeing the reserve can only be expected to help a request smaller than it; larger ones
        // fail at once.
        if (reserve.block && size < MEMORY_RESERVE_SIZE) {
            ShowMessage(messageOwner, MSG_MEMORY_LOW, CONTEXT_ALLOCATE);
            GiveUpReserve();
            block = GlobalAlloc(flags, size);
        }
        if (!block) {
            ShowMessage(messageOwner, MSG_NO_MEMORY, CONTEXT_ALLOCATE);
        }
    }
    StatusBarUpdate(STATUS_FREE_MEMORY, 0, 0, 0);
    return block;
}

HGLOBAL MemRealloc(HGLOBAL handle, DWORD size, UINT flags) {
    // Does not draw on the reserve. On failure the old block stays valid and still belongs to the
    // caller.
    HGLOBAL block = GlobalReAlloc(handle, size, flags);
    if (!block) {
        ShowMessage(messageOwner, MSG_NO_MEMORY, CONTEXT_ALLOCATE);
    }
    return block;
}

void* MemLock(HGLOBAL handle) {
    if (!handle) {
        ShowMessage(messageOwner, MSG_INTERNAL_ERROR, CONTEXT_LOCK);
        return nullptr;
    }
    void* data = GlobalLock(handle);
    if (!data) {
        ShowMessage(messageOwner, MSG_NO_MEMORY, CONTEXT_LOCK);
    }
    return data;
}

BOOL MemUnlock(HGLOBAL handle) {
    if (!handle) {
        return 0;
    }
    return GlobalUnlock(handle);
}

HGLOBAL MemFree(HGLOBAL handle) {
    if (!handle) {
        return HGLOBAL{};
    }
    // GlobalFree fails on a locked block, so all outstanding locks are undone first; pointers from
    // MemLock are dead afterwards.
    while ((GlobalFlags(handle) & GMEM_LOCKCOUNT) != 0) {
        if (!GlobalUnlock(handle)) {
            break;
        }
    }
    // GlobalFree returns null on success and the handle itself on failure.
    HGLOBAL left = GlobalFree(handle);
    if (left) {
        ShowMessage(messageOwner, MSG_INTERNAL_ERROR, CONTEXT_FREE);
    }
    StatusBarUpdate(STATUS_FREE_MEMORY, 0, 0, 0);
    return left;
}

// Here n is the count after appending. For n 1 a new block is made and the handle ignored. Value
// 0x1234 with n 3 grows the block to 6 bytes and puts 0x34 at 4 and 0x12 at 5.
HGLOBAL AppendWord(HGLOBAL handle, WORD value, int n) {
    if (n < 1) {
        return HGLOBAL{};
    }
    const DWORD bytes = 2 * static_cast<DWORD>(n);
    HGLOBAL block = n == 1 ? MemAlloc(GHND, bytes) : MemRealloc(handle, bytes, GHND);
    if (!block) {
        return HGLOBAL{};
    }
    MemLockGuard words(block);
    if (!words) {
        return HGLOBAL{};
    }
    words.get<BYTE>()[bytes - 2] = static_cast<BYTE>(value & 0xFF);
    words.get<BYTE>()[bytes - 1] = static_cast<BYTE>(value >> 8);
    return block;
}

namespace testing_memory {
// Also clears givenUp, so the next MemAlloc takes a reserve again.
void ResetReserve() {
    GlobalFree(reserve.block);
    reserve = Reserve{};
}
bool ReserveHeld() {
    return reserve.block != HGLOBAL{};
}
}  // namespace testing_memory
