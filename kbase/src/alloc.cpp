#include <kbase/alloc.h>

#include <windows.h>

void* KfgAlloc(DWORD size) noexcept {
    HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size == 0 ? 1 : size);
    if (!block) {
        return nullptr;
    }
    void* pointer = GlobalLock(block);
    if (pointer == nullptr) {
        GlobalFree(block);
    }
    return pointer;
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
