// ksetup: the installer, run from the distribution disk. The directory it runs from is drive
// A: unless A: is mapped already, as when it is started from a floppy.
#include "install.h"

#include <win16/desktop.h>
#include <win16/kernel_files.h>
#include <win16/kernel_modules.h>
#include <win16/resource.h>

#include <filesystem>
#include <string>

extern const win16::ResourceTable ksetup_resources;

int main(int argc, char** argv) {
    HINSTANCE instance = win16::ProgramInstance();
    if (!AttachResources(instance, ksetup_resources))
        return 1;
    if (win16::GetDriveMapping('A').empty()) {
        std::error_code ec;
        auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec)
            win16::SetDriveMapping('A', self.parent_path().string());
    }
    // Program Manager and the archive tool are other programs of the desktop.
    win16::JoinDesktop("ksetup");
    std::string commandLine = win16::ProgramCommandLine(argc, argv);
    return WinMain(instance, HINSTANCE(), commandLine.data(), win16::ProgramShowCommand());
}
