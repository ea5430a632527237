// The installer's DDE client: the Program Manager group.
#include "install.h"

#include <dde.h>

#include <cstring>

namespace {

constexpr UINT kWaitTimer = 3;
constexpr DWORD kAnswerMs = 10000;  // how long a silent Program Manager is waited for
constexpr int kPostTries = 100;

std::string Quoted(const std::string& text) {
    std::string q = "\"";
    for (char c : text)
        q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

}  // namespace

std::string ProgmanArgument(const std::string& text) {
    bool plain = !text.empty() && text.find_first_of("[](),\"") == std::string::npos &&
                 text.front() != ' ' && text.back() != ' ';
    return plain ? text : Quoted(text);
}

void OnDdeAck(HWND window, WPARAM wParam, LPARAM lParam) {
    InstallState& s = Installer();
    HWND server(static_cast<DWORD>(wParam));
    auto atoms = static_cast<DWORD>(lParam);
    if (s.ddeState == 1) {
        s.ddeServer = server;
        s.ddeState = 2;
    } else if (s.ddeState == 2) {
        // A further server answered: its conversation is ended at once.
        PostMessage(server, WM_DDE_TERMINATE, window.value, 0);
    } else {
        return;  // not the answer to an initiate (those are taken by WaitForDdeMessage)
    }
    GlobalDeleteAtom(LOWORD(atoms));
    GlobalDeleteAtom(HIWORD(atoms));
}

HWND DdeConnect(HWND window, const char* application, const char* topic) {
    InstallState& s = Installer();
    ATOM a = application ? GlobalAddAtom(application) : ATOM{0};
    ATOM t = topic ? GlobalAddAtom(topic) : ATOM{0};
    s.ddeState = 1;
    s.ddeServer = HWND();
    SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, window.value, MAKELPARAM(a, t));
    if (a)
        GlobalDeleteAtom(a);
    if (t)
        GlobalDeleteAtom(t);
    HWND server = s.ddeState == 2 ? s.ddeServer : HWND();
    s.ddeState = 0;
    return server;
}

BOOL DdePost(HWND window, HWND to, UINT message, WPARAM wParam, LPARAM lParam) {
    for (int tries = 0; tries < kPostTries; ++tries) {
        if (!IsWindow(to))
            return FALSE;
        if (PostMessage(to, message, wParam, lParam))
            return TRUE;
        // The queue is full: what DDE has for us goes first, then the post is tried again.
        MSG m;
        while (PeekMessage(&m, window, WM_DDE_FIRST, WM_DDE_LAST, PM_REMOVE))
            DispatchMessage(&m);
    }
    return FALSE;
}

// Waits for the message from the server; for WM_DDE_ACK the answer is its positive flag. The
// wait ends without one when the server goes, ends the conversation, or stays silent.
BOOL WaitForDdeMessage(HWND window, UINT message, HWND server) {
    DWORD started = GetTickCount();
    SetTimer(window, kWaitTimer, 500, nullptr);
    BOOL answer = FALSE;
    for (;;) {
        MSG m;
        if (PeekMessage(&m, window, message, message, PM_REMOVE)) {
            if (message == WM_DDE_ACK) {
                DWORD low = 0, high = 0;
                UnpackDDElParam(WM_DDE_ACK, m.lParam, &low, &high);
                answer = UnpackDdeAck(static_cast<WORD>(low)).fAck ? TRUE : FALSE;
                FreeDDElParam(WM_DDE_ACK, m.lParam);
            } else {
                answer = TRUE;
            }
            break;
        }
        if (message != WM_DDE_TERMINATE &&
            PeekMessage(&m, window, WM_DDE_TERMINATE, WM_DDE_TERMINATE, PM_REMOVE))
            break;
        if (!IsWindow(server) || GetTickCount() - started >= kAnswerMs)
            break;
        // Only our wake-up ticks are taken, and paints done; everything else waits.
        while (PeekMessage(&m, window, WM_TIMER, WM_TIMER, PM_REMOVE)) {
        }
        while (PeekMessage(&m, HWND(), WM_PAINT, WM_PAINT, PM_REMOVE))
            DispatchMessage(&m);
        WaitMessage();
    }
    KillTimer(window, kWaitTimer);
    return answer;
}

BOOL DdeExecute(HWND window, HWND server, const std::string& command) {
    HGLOBAL block =
        GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, static_cast<DWORD>(command.size() + 1));
    auto* p = static_cast<char*>(GlobalLock(block));
    if (!p) {
        GlobalFree(block);
        return FALSE;
    }
    std::memcpy(p, command.c_str(), command.size() + 1);
    GlobalUnlock(block);
    BOOL accepted = FALSE;
    if (DdePost(window, server, WM_DDE_EXECUTE, window.value,
                PackDDElParam(WM_DDE_EXECUTE, 0, block.value)))
        accepted = WaitForDdeMessage(window, WM_DDE_ACK, server);
    // The commands are the client's to free, answered or not.
    GlobalFree(block);
    return accepted;
}

void MakeProgramGroup(HWND window) {
    HWND server = DdeConnect(window, "PROGMAN", "PROGMAN");
    if (!server)
        return;
    const InstallState& s = Installer();
    std::string item = "[AddItem(" + ProgmanArgument(JoinPath(s.target, "korva.exe")) + ", " +
                       ProgmanArgument("Korva Beta Release") + ")]";
    for (const std::string& command :
         {std::string("[CreateGroup(Korva)]"), std::string("[ShowGroup(1)]"), item})
        DdeExecute(window, server, command);
    if (DdePost(window, server, WM_DDE_TERMINATE, window.value, 0))
        WaitForDdeMessage(window, WM_DDE_TERMINATE, server);
}
