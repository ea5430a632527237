// The program korva: its resources attached to the program's instance, then WinMain. The
// Windows layer shows the desktop in a real window when a display is there.
#include <win16/desktop.h>
#include <win16/resource.h>
#include <windows.h>

#include "app/shell.h"

#include <string>

extern const win16::ResourceTable korva_resources;

int main(int argc, char** argv) {
    HINSTANCE instance = win16::ProgramInstance();
    if (!AttachResources(instance, korva_resources)) {
        return 1;
    }
    // Other programs of the user (DDE servers, the installer's helpers) share our desktop.
    win16::JoinDesktop("korva");
    std::string commandLine = win16::ProgramCommandLine(argc, argv);
    return WinMain(instance, HINSTANCE{}, commandLine.data(), win16::ProgramShowCommand());
}
