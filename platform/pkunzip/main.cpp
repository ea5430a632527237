// pkunzip: the archive tool of our layer that the installer runs through its PIF file.
//
//   pkunzip [-o] [-d] ARCHIVE [DIRECTORY]
//
// Unpacks the zip archive (DOS names) into the directory (the current one when left out):
// -o replaces existing files, -d recreates the archive's directories. While it works its
// top-level window, titled as its PIF file says ("KRVPKUNZIP"), is on the desktop, so that the
// program that started it can wait for the window to go. Exit status 0 when every entry was
// unpacked; 1 for a bad command line, 2 for an archive that cannot be read, 3 for an entry
// that would land outside the directory, 4 when a file cannot be written.
#include "unpack.h"

#include <win16/desktop.h>
#include <win16/kernel_files.h>
#include <win16/kernel_modules.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int Usage(const char* why) {
    std::fprintf(stderr, "pkunzip: %s\nusage: pkunzip [-o] [-d] ARCHIVE [DIRECTORY]\n", why);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    pkunzip::UnpackOptions options;
    std::string archive, target;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-o")
            options.overwrite = true;
        else if (arg == "-d")
            options.directories = true;
        else if (arg.size() > 1 && arg[0] == '-')
            return Usage(("unknown option " + arg).c_str());
        else if (archive.empty())
            archive = arg;
        else if (target.empty())
            target = arg;
        else
            return Usage("too many names");
    }
    if (archive.empty())
        return Usage("no archive named");
    win16::HostPathResult from = win16::DosToHost(archive);
    win16::HostPathResult to = win16::DosToHost(target.empty() ? "." : target);
    if (!from.ok || !to.ok)
        return Usage("a name does not lead anywhere");

    int show = win16::ProgramShowCommand();
    if (show == SW_HIDE)
        setenv("KORVA_DISPLAY", "headless", 1);  // nothing to see: no window of the host
    win16::JoinDesktop("pkunzip");
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = HBRUSH(DWORD{COLOR_WINDOW + 1});
    wc.lpszClassName = "PkunzipWindow";
    RegisterClass(&wc);
    std::string title = win16::ProgramWindowTitle("KRVPKUNZIP");
    HWND window = CreateWindow("PkunzipWindow", title.c_str(), WS_OVERLAPPED | WS_CAPTION, 100, 100,
                               320, 80, HWND(), HMENU(), HINSTANCE(), nullptr);
    ShowWindow(window, show);
    UpdateWindow(window);

    pkunzip::UnpackResult result = pkunzip::Unpack(from.hostPath, to.hostPath, options);

    DestroyWindow(window);
    win16::LeaveDesktop();
    if (result.status != pkunzip::UnpackStatus::Done) {
        std::fprintf(stderr, "pkunzip: %s\n", result.message.c_str());
        return static_cast<int>(result.status);
    }
    return 0;
}
