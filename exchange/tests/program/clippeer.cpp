// Another program of our layer on the clipboard, for the clipboard tests:
//
//   clippeer read FORMAT...   prints, per format (a registered name, or CF_DSPTEXT, CF_TEXT,
//                             CF_BITMAP), "FORMAT SIZE HEX" of its data, or "FORMAT none"
//   clippeer put HEX TEXT     puts the bytes as "KORVA" data and TEXT as CF_TEXT, prints
//                             "ready", and keeps the clipboard until its input closes
#include <windows.h>
#include <win16/desktop.h>

#include <sys/select.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

UINT FormatOf(const std::string& name) {
    if (name == "CF_DSPTEXT")
        return CF_DSPTEXT;
    if (name == "CF_TEXT")
        return CF_TEXT;
    if (name == "CF_BITMAP")
        return CF_BITMAP;
    return RegisterClipboardFormat(name.c_str());
}

HGLOBAL Block(const void* bytes, std::size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, DWORD(size));
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    return block;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !win16::JoinDesktop("clippeer")) {
        std::printf("alone\n");
        return 2;
    }
    const std::string mode = argv[1];
    if (mode == "read") {
        OpenClipboard(HWND());
        for (int i = 2; i < argc; ++i) {
            HGLOBAL data = HGLOBAL(GetClipboardData(FormatOf(argv[i])));
            if (!data || FormatOf(argv[i]) == CF_BITMAP) {
                std::printf("%s %s\n", argv[i], data ? "bitmap" : "none");
                continue;
            }
            const auto* p = static_cast<const unsigned char*>(GlobalLock(data));
            std::string hex;
            for (DWORD k = 0; p && k < GlobalSize(data); ++k) {
                char two[3];
                std::snprintf(two, sizeof two, "%02x", p[k]);
                hex += two;
            }
            GlobalUnlock(data);
            std::printf("%s %lu %s\n", argv[i], static_cast<unsigned long>(GlobalSize(data)),
                        hex.c_str());
        }
        CloseClipboard();
        std::fflush(stdout);
        win16::LeaveDesktop();
        return 0;
    }
    if (mode == "put" && argc == 4) {
        std::vector<unsigned char> bytes;
        for (const char* h = argv[2]; h[0] && h[1]; h += 2) {
            unsigned v = 0;
            std::sscanf(h, "%2x", &v);
            bytes.push_back(static_cast<unsigned char>(v));
        }
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "ClipPeer";
        RegisterClass(&wc);
        HWND self = CreateWindow("ClipPeer", "Clip Peer", 0, 0, 0, 0, 0, HWND(), HMENU(),
                                 HINSTANCE(), nullptr);
        OpenClipboard(self);
        EmptyClipboard();
        SetClipboardData(RegisterClipboardFormat("KORVA"), HANDLE(Block(bytes.data(), bytes.size())));
        SetClipboardData(CF_TEXT, HANDLE(Block(argv[3], std::strlen(argv[3]) + 1)));
        CloseClipboard();
        std::printf("ready\n");
        std::fflush(stdout);
        // Serves the desktop until the test closes our input.
        for (;;) {
            MSG m;
            while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE))
                DispatchMessage(&m);
            win16::WaitForOtherPrograms(20);
            char c;
            fd_set set;
            FD_ZERO(&set);
            FD_SET(0, &set);
            timeval none{0, 0};
            if (select(1, &set, nullptr, nullptr, &none) > 0 && read(0, &c, 1) <= 0)
                break;
        }
        win16::LeaveDesktop();
        return 0;
    }
    return 2;
}
