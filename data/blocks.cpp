#include "data/blocks.h"

#include <cstring>

#include "app/messages.h"

HGLOBAL NewBlock(DWORD bytes) {
    HGLOBAL block = GlobalAlloc(GHND, bytes);
    if (!block) {
        ShowMessage(HWND{}, MSG_NO_MEMORY, CONTEXT_ALLOCATE);
    }
    return block;
}

HGLOBAL NewTextBlock(std::string_view text, DWORD size) {
    const DWORD needed = DWORD(text.size() + 1);
    HGLOBAL block = NewBlock(size > needed ? size : needed);
    if (!block) {
        return block;
    }
    LockedBlock lock(block);
    if (!lock) {
        GlobalFree(block);
        return HGLOBAL{};
    }
    std::memcpy(lock.text(), text.data(), text.size());
    return block;
}

void FreeBlock(HGLOBAL block) {
    if (!block) {
        return;
    }
    while (GlobalFlags(block) & GMEM_LOCKCOUNT) {
        if (!GlobalUnlock(block)) {
            break;
        }
    }
    if (GlobalFree(block)) {
        ShowMessage(HWND{}, MSG_INTERNAL_ERROR, CONTEXT_FREE);
    }
}

LockedBlock::LockedBlock(HGLOBAL block) : block_(block), data_(nullptr), size_(0) {
    if (!block) {
        ShowMessage(HWND{}, MSG_INTERNAL_ERROR, CONTEXT_LOCK);
        return;
    }
    data_ = static_cast<char*>(GlobalLock(block));
    if (!data_) {
        ShowMessage(HWND{}, MSG_NO_MEMORY, CONTEXT_LOCK);
        return;
    }
    size_ = GlobalSize(block);
}

LockedBlock::~LockedBlock() {
    if (data_) {
        GlobalUnlock(block_);
    }
}

std::string_view LockedBlock::view() const {
    if (!data_) {
        return {};
    }
    return std::string_view(data_, strnlen(data_, size_));
}
