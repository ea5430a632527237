// The DDE side of Program Manager.
#include "server.h"

#include <dde.h>

#include <strings.h>

#include <cstring>
#include <string>

namespace progman {

namespace {

constexpr char kClass[] = "Progman";
constexpr char kService[] = "PROGMAN";

// Not owned; CreateServerWindow sets it and WM_DESTROY clears it. While it is null RunAll refuses
// every text.
Groups* served = nullptr;

// A zero atom stands for a name left open and matches. The buffer starts zeroed, so an atom whose
// name was not filled in compares as empty and does not match.
bool Names(ATOM atom) {
    if (!atom)
        return true;
    char name[64] = {};
    GlobalGetAtomName(atom, name, sizeof name);
    return strcasecmp(name, kService) == 0;
}

std::string CommandText(HGLOBAL block) {
    std::string text;
    if (const char* p = static_cast<const char*>(GlobalLock(block))) {
        // The length is bounded by the block's size, since the client may have left out the
        // closing zero.
        text.assign(p, strnlen(p, GlobalSize(block)));
        GlobalUnlock(block);
    }
    return text;
}

bool RunAll(const std::string& text) {
    auto commands = ParseCommands(text);
    if (!commands || !served)
        return false;
    bool all = true;
    // The run comes before the && so that a refused command does not stop those after it:
    // [Reboot][CreateGroup(Korva)] still makes the group, and the answer is false.
    for (const Command& c : *commands)
        all = served->run(c) && all;
    return all;
}

LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND from(static_cast<DWORD>(wParam));
    switch (message) {
        case WM_DDE_INITIATE: {
            auto value = static_cast<DWORD>(lParam);
            // The answer is sent, not posted, so the client has it before its own send returns.
            // Both atoms are added afresh for the client to delete.
            if (Names(LOWORD(value)) && Names(HIWORD(value)) && from != hwnd)
                SendMessage(from, WM_DDE_ACK, hwnd.value,
                            MAKELPARAM(GlobalAddAtom(kService), GlobalAddAtom(kService)));
            return 0;
        }
        case WM_DDE_EXECUTE: {
            DWORD low = 0, high = 0;
            UnpackDDElParam(message, lParam, &low, &high);
            bool done = RunAll(CommandText(HGLOBAL(high)));
            WORD status = PackDdeAck(DDEACK{0, false, done});
            // The execute's lParam is packed again with the status and the same block handle,
            // which hands the block back to the client to free.
            LPARAM answer = ReuseDDElParam(lParam, WM_DDE_EXECUTE, WM_DDE_ACK, status, high);
            PostMessage(from, WM_DDE_ACK, hwnd.value, answer);
            return 0;
        }
        case WM_DDE_TERMINATE:
            PostMessage(from, WM_DDE_TERMINATE, hwnd.value, 0);
            return 0;
        case WM_DDE_REQUEST:
        case WM_DDE_ADVISE:
        case WM_DDE_POKE: {
            // Nothing is served but the commands: refused, the item atom the client's again.
            DWORD low = 0, high = 0;
            UnpackDDElParam(message, lParam, &low, &high);
            PostMessage(from, WM_DDE_ACK, hwnd.value,
                        PackDDElParam(WM_DDE_ACK, PackDdeAck(DDEACK{}), high));
            return 0;
        }
        case WM_DESTROY:
            served = nullptr;
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

HWND CreateServerWindow(Groups& groups) {
    WNDCLASS wc;
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = kClass;
    RegisterClass(&wc);
    served = &groups;
    return CreateWindow(kClass, "Program Manager", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, HWND(), HMENU(),
                        HINSTANCE(), nullptr);
}

}  // namespace progman
