// The filter's entries: the output call-back, the import and the list of what it read over.
#include <cgmfiltr/cgmfiltr.h>

#include <cstring>
#include <string>
#include <vector>

#include "cgm_reader.h"

namespace {

// Imports a CGM file for a program through a stored call-back. SetOutputWndProc has to install it
// before IMPORTGR, which loads the whole file and lets ReadCgm drive the call-back. The text in
// lastSkipped outlives the import, so GetSkippedElements can fetch it until the next one clears
// it.
CgmOutputProc output = nullptr;
std::string lastSkipped;

constexpr DWORD kMaxFile = 64u << 20;

bool ReadFile(const char* name, std::vector<BYTE>& bytes) {
    const HFILE file = _lopen(name, OF_READ);
    if (file == HFILE_ERROR) {
        return false;
    }
    const LONG size = _llseek(file, 0, 2);
    bool ok = size >= 0 && DWORD(size) <= kMaxFile && _llseek(file, 0, 0) == 0;
    if (ok) {
        bytes.resize(std::size_t(size));
        // Reads in pieces of at most 32767 bytes, so 70000 bytes take 32767, 32767 and 4466; a
        // short read fails the whole load.
        for (std::size_t at = 0; ok && at < bytes.size();) {
            const UINT piece = UINT(std::min<std::size_t>(bytes.size() - at, 32767));
            ok = _lread(file, bytes.data() + at, piece) == piece;
            at += piece;
        }
    }
    _lclose(file);
    return ok;
}

void SetOutputWndProc(CgmOutputProc proc, WORD mode) {
    output = mode != 0 ? proc : nullptr;
}

WORD IMPORTGR(WORD, const CgmFileRecord* file, BYTE*, HGLOBAL) {
    lastSkipped.clear();
    if (!output) {
        return CGM_IMPORT_NO_CALLBACK;
    }
    if (!file) {
        return CGM_IMPORT_NO_FILE;
    }
    // The name is bounded by its record, whatever the caller put there.
    char name[sizeof file->fileName + 1] = {};
    std::memcpy(name, file->fileName, sizeof file->fileName);
    std::vector<BYTE> bytes;
    if (!ReadFile(name, bytes)) {
        return CGM_IMPORT_NO_FILE;
    }
    std::vector<CgmSkipped> skipped;
    // A copy, so a call-back that calls SetOutputWndProc midway doesn't change where this import's
    // remaining primitives go.
    const CgmOutputProc to = output;
    const WORD result = ReadCgm(
        bytes, [to](const CgmPrimitive& primitive) { to(&primitive); }, skipped);
    lastSkipped = DescribeSkipped(skipped);
    return result;
}

// Without a usable buffer, returns the full length, terminator not counted. Otherwise cuts the
// text to fit: size 5 gets at most 4 characters and the zero.
int GetSkippedElements(LPSTR buffer, int size) {
    if (!buffer || size <= 0) {
        return int(lastSkipped.size());
    }
    const std::size_t n = std::min<std::size_t>(lastSkipped.size(), std::size_t(size - 1));
    std::memcpy(buffer, lastSkipped.data(), n);
    buffer[n] = 0;
    return int(n);
}

}  // namespace

extern "C" const ModuleExport win16_exports[] = {
    {"IMPORTGR", 2, reinterpret_cast<FARPROC>(IMPORTGR)},
    {"SetOutputWndProc", 4, reinterpret_cast<FARPROC>(SetOutputWndProc)},
    {"GetSkippedElements", 5, reinterpret_cast<FARPROC>(GetSkippedElements)},
    {nullptr, 0, nullptr},
};
