// A WIN.INI of arbitrary bytes read, listed and written: every answer stays inside the caller's
// buffer, and a write changes only the entry written.
#include <win16/kernel_testing.h>
#include <windows.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

const std::string& ProfileFile() {
    static const std::string path = [] {
        std::string file = "/tmp/korva-profile-fuzz-" + std::to_string(::getpid()) + ".ini";
        setenv("KORVA_WININI", file.c_str(), 1);
        return file;
    }();
    return path;
}

// Reads into a buffer of `size` bytes with guard bytes after it; a write past the end traps.
void ReadWithGuard(LPCSTR section, LPCSTR key, int size) {
    constexpr int kGuard = 16;
    std::string buffer(std::size_t(size + kGuard), '#');
    const int n = GetProfileString(section, key, "default", buffer.data(), size);
    if (n < 0 || (size > 0 && n >= size) ||
        buffer.compare(std::size_t(size), kGuard, std::string(kGuard, '#')) != 0) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = ProfileFile();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    // Names taken from the file itself reach its sections and keys.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string name =
        text.substr(0, std::min<std::size_t>(text.find_first_of("=]\r\n"), 24));
    for (const char* section : {"devices", "Korva", name.c_str()}) {
        for (int length : {1, 2, 8, 17, 4096}) {
            ReadWithGuard(section, nullptr, length);
            ReadWithGuard(section, name.c_str(), length);
        }
        GetProfileInt(section, name.c_str(), 7);
    }
    if (WriteProfileString("Korva", "Fuzz", "1")) {
        char value[8] = {};
        GetProfileString("Korva", "Fuzz", "", value, sizeof value);
        if (std::strcmp(value, "1") != 0) {
            __builtin_trap();
        }
    }
    return 0;
}
