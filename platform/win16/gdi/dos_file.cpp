#include "dos_file.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace win16::gdi {

bool write_dos_file(const std::string& name, std::span<const BYTE> bytes) {
    // Written beside the file and renamed over it, so a failed write keeps the old file.
    win16::HostPathResult where = win16::DosToHost(name);
    if (!where.ok) {
        return false;
    }
    const std::string temp = where.hostPath + ".korva-new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        out.close();
        if (!out) {
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), where.hostPath.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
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
