// progman: Program Manager of our layer. It joins the user's desktop and serves the "PROGMAN"
// DDE commands that installers send, making the groups and items as entries of the desktop's
// application menu, until its window is closed or it is ended.
#include "server.h"

#include <win16/desktop.h>
#include <win16/kernel_modules.h>

#include <cstdio>
#include <cstdlib>

int main() {
    setenv("KORVA_DISPLAY", "headless", 1);  // a service: nothing of it to see
    if (!win16::JoinDesktop("progman")) {
        std::fprintf(stderr, "progman: the desktop service cannot be reached\n");
        return 1;
    }
    progman::Groups groups(progman::MenuPlaces::FromEnvironment());
    HWND window = progman::CreateServerWindow(groups);
    if (!window)
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    MSG m;
    while (GetMessage(&m, HWND(), 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return 0;
}
