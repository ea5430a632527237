/*
 * Hands out fixed global memory blocks, zero-filled or not, and frees them by the bare pointer,
 * which GlobalHandle turns back into the block's handle.
 */
#include <kbase/alloc.h>

#include <windows.h>

namespace {

void* FixedBlock(UINT flags, DWORD size) {
    // A request for 0 bytes still takes a one-byte block.
    HGLOBAL block = GlobalAlloc(GMEM_FIXED | flags, size == 0 ? 1 : size);
    if (!block) {
        return nullptr;
    }
    void* pointer = GlobalLock(block);
    if (pointer == nullptr) {
        GlobalFree(block);
    }
    return pointer;
}

}  // namespace

void* KfgAlloc(DWORD size) noexcept {
    return FixedBlock(GMEM_ZEROINIT, size);
}

void* KfgAllocUnfilled(DWORD size) noexcept {
    return FixedBlock(0, size);
}

void KfgFree(void* block) noexcept {
    if (block == nullptr) {
        return;
    }
    HGLOBAL handle = GlobalHandle(block);
    if (handle) {
        GlobalFree(handle);
    }
}
