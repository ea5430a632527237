// Plays arbitrary bytes as a metafile into a small bitmap: malformed metafiles must be
// refused or stop cleanly, never read or write out of bounds.
#include <win16/kernel_testing.h>
#include <windows.h>

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const BYTE* data, std::size_t size) {
    if (size == 0 || size > 1 << 16) {
        return 0;
    }
    const std::size_t blocks = win16::testing::LiveGlobalBlocks();
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, DWORD(size));
    if (!mem) {
        return 0;
    }
    std::memcpy(GlobalLock(mem), data, size);
    GlobalUnlock(mem);
    HMETAFILE mf = SetMetaFileBits(mem);
    if (!mf) {
        GlobalFree(mem);
        return 0;
    }
    HDC dc = CreateCompatibleDC(HDC());
    HBITMAP bm = CreateBitmap(64, 64, 1, 24, nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    PlayMetaFile(dc, mf);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
    DeleteMetaFile(mf);
    if (win16::testing::LiveGlobalBlocks() != blocks) {
        __builtin_trap();  // a block of the play left behind
    }
    return 0;
}
