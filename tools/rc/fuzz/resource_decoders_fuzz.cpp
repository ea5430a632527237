// Feeds arbitrary bytes to every decoder of the 16-bit resource forms in win16, which must refuse
// what is malformed without reading past the end.
#include <windows.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const BYTE> bytes(data, size);
    win16::DialogTemplate dialog;
    win16::DecodeDialogTemplate(bytes, dialog);
    std::vector<win16::MenuTemplateItem> menu;
    win16::DecodeMenuTemplate(bytes, menu);
    std::vector<win16::AcceleratorEntry> accelerators;
    win16::DecodeAcceleratorTable(bytes, accelerators);
    win16::IconDirectory directory;
    if (win16::DecodeIconDirectory(bytes, directory)) {
        win16::ChooseIconImage(directory, 32, 32, 4);
    }
    win16::IconImage image;
    win16::DecodeIconImage(bytes, false, image);
    win16::DecodeIconImage(bytes, true, image);
    std::vector<std::string> list;
    win16::DecodeStringList(bytes, list);
    return 0;
}
