#include "dos_file.h"

#include <windows.h>

namespace win16::gdi {

bool write_dos_file(const std::string& name, std::span<const BYTE> bytes) {
    // Written beside the file and renamed over it, so a failed write keeps the old file.
    const win16::HostPathResult where = win16::DosToHost(name);
    return where.ok && win16::ReplaceHostFile(where.hostPath, bytes);
}

bool read_dos_file(LPCSTR name, std::vector<BYTE>& bytes) {
    HFILE f = _lopen(name, OF_READ);
    if (f == HFILE_ERROR) {
        return false;
    }
    BYTE buffer[32768];
    for (;;) {
        UINT n = _lread(f, buffer, sizeof buffer);
        if (n == 0xFFFF) {
            _lclose(f);
            return false;
        }
        if (n == 0) {
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    _lclose(f);
    return true;
}

}  // namespace win16::gdi
