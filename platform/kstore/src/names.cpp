/*
 * Compares and stores fixed-size names, trims blanks, and makes, copies and frees global memory
 * blocks. Comparison ignores trailing blanks and ASCII case, while TrimBlanks strips both ends.
 * NewBlock and CopyBlock give the caller a block of its own, to be released with FreeBlock, and
 * report failure as a null handle.
 */
#include "internal.h"

namespace {

std::size_t TrimmedLength(const char* text) {
    std::size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == ' ') {
        --length;
    }
    return length;
}

char FoldAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool KceNamesEqual(const char* a, const char* b) {
    if (!a || !b) {
        return false;
    }
    // "Ab  " equals "AB", but " AB" does not: leading blanks count.
    const std::size_t length = TrimmedLength(a);
    if (length != TrimmedLength(b)) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

void KceCopyName(char (&field)[KCE_NAME_SIZE], const char* source) {
    std::memset(field, 0, sizeof field);
    if (source) {
        // The last byte stays zero from the memset, so a longer name is cut but still terminated.
        std::strncpy(field, source, KCE_NAME_SIZE - 1);
    }
}

namespace kstore {

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

HGLOBAL NewBlock(std::span<const BYTE> bytes) {
    // An empty span still gets one zero byte, so success is a real block.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.empty() ? 1 : bytes.size());
    if (!block) {
        return block;
    }
    if (!bytes.empty()) {
        BlockLock lock(block);
        if (!lock) {
            GlobalFree(block);
            return HGLOBAL{};
        }
        std::memcpy(lock.data(), bytes.data(), bytes.size());
    }
    return block;
}

HGLOBAL CopyBlock(HGLOBAL block) {
    if (!block) {
        return HGLOBAL{};
    }
    BlockLock lock(block);
    if (!lock) {
        return HGLOBAL{};
    }
    return NewBlock({lock.data(), lock.size()});
}

void FreeBlock(HGLOBAL block) {
    if (block) {
        GlobalFree(block);
    }
}

}  // namespace kstore
