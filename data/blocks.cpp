/*
 * Makes, fills and frees moveable global blocks, with text read and written under a lock bound to
 * a scope.
 */
#include "data/blocks.h"

#include <cstring>

#include "app/memory.h"

HGLOBAL NewBlock(DWORD bytes) {
    return MemAlloc(GHND, bytes);
}

HGLOBAL NewTextBlock(std::string_view text, DWORD size) {
    const DWORD needed = DWORD(text.size() + 1);
    HGLOBAL block = NewBlock(size > needed ? size : needed);
    if (!block) {
        return block;
    }
    {
        // This scope ends before the MemFree below, so the block is unlocked when freed. The
        // terminator comes from the zero fill: "abc" needs 4 bytes.
        LockedBlock lock(block);
        if (lock) {
            std::memcpy(lock.text(), text.data(), text.size());
            return block;
        }
    }
    MemFree(block);
    return HGLOBAL{};
}

void FreeBlock(HGLOBAL block) {
    MemFree(block);
}

LockedBlock::LockedBlock(HGLOBAL block)
    : lock_(block), size_(lock_ ? DWORD(GlobalSize(block)) : 0) {}

std::string_view LockedBlock::view() const {
    if (!lock_) {
        return {};
    }
    return std::string_view(text(), strnlen(text(), size_));
}
