// The engine as a module of the Windows layer: its instance and resources, and pointers kept in
// its windows.
#include <cstdint>

#include "internal.h"

extern const win16::ResourceTable kstore_resources;

namespace kstore {

HINSTANCE EngineInstance() {
    static const HINSTANCE instance = win16::RegisterModule("KSTORE.DLL");
    // Attached again when a test's reset of the layer let them go.
    if (instance && !FindResource(instance, "ARRAY", RT_DIALOG)) {
        AttachResources(instance, kstore_resources);
    }
    return instance;
}

void SetWindowPointer(HWND hwnd, int offset, void* pointer) {
    const auto bits = std::uint64_t(reinterpret_cast<std::uintptr_t>(pointer));
    SetWindowLong(hwnd, offset, LONG(std::uint32_t(bits)));
    SetWindowLong(hwnd, offset + 4, LONG(std::uint32_t(bits >> 32)));
}

void* GetWindowPointer(HWND hwnd, int offset) {
    const std::uint64_t low = std::uint32_t(GetWindowLong(hwnd, offset));
    const std::uint64_t high = std::uint32_t(GetWindowLong(hwnd, offset + 4));
    return reinterpret_cast<void*>(std::uintptr_t(low | high << 32));
}

}  // namespace kstore
