// desktop_peer: a program of our layer that the desktop tests run beside themselves, as the
// other side of a conversation or of the clipboard.
//
//   desktop_peer server APPLICATION TOPIC [normal|die-on-request|hang|nested]
//   desktop_peer clipboard
//
// It prints "ready" once it has joined the desktop and made its window, then one line per
// thing a test looks at ("execute: ...", "nested answered N", "destroyed", "blocks N" at its
// end).
#include <dde.h>
#include <win16/desktop.h>
#include <win16/kernel_testing.h>
#include <windows.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs as a second process on the shared desktop, where one window procedure answers both DDE and
// clipboard messages. main picks the mode, creates the window and pumps messages until WM_DESTROY
// posts the quit. In between, ServerProc drives everything: an accepted initiate stores client,
// and Ack and PostData then send to that window, so both depend on an initiate having come first.
// Atoms and global blocks change hands with the messages, and each case keeps track of who has to
// free what.
std::string application, topic, behaviour = "normal";
HWND self, client;
// Set by ServerProc but acted on in main's loop, so the initiate is answered in full before the
// process stops taking messages.
bool hang = false;
int nestedAnswers = 0;
UINT peerFormat = 0;

// The flush matters because stdout is fully buffered on a pipe: without it a test waiting for a
// line would not see it, and _exit would drop it.
void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string AtomText(ATOM atom) {
    char name[256] = {};
    GlobalGetAtomName(atom, name, sizeof name);
    return name;
}

// The size includes the terminating zero, so "abc" takes 4 bytes. The block is returned unlocked,
// ready to be handed to the clipboard.
HGLOBAL TextBlock(const std::string& text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, DWORD(text.size() + 1));
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    return block;
}

// Sends text as CF_TEXT with its terminating zero, marked for the receiver to release and with no
// acknowledgement asked for. A successful post hands the block to the client; after a failed one
// it is still ours, so it is freed here.
void PostData(ATOM item, const std::string& text, bool response) {
    std::vector<BYTE> value(text.begin(), text.end());
    value.push_back(0);
    HGLOBAL data = MakeDdeData(DDEDATA{response, true, false, CF_TEXT}, value);
    if (!PostMessage(client, WM_DDE_DATA, self.value, PackDDElParam(WM_DDE_DATA, data.value, item)))
        GlobalFree(data);
}

// high goes back to the client as it came: the item's atom, or the command block for an execute. A
// status of 0 is a refusal.
void Ack(WORD status, DWORD high) {
    PostMessage(client, WM_DDE_ACK, self.value, PackDDElParam(WM_DDE_ACK, status, high));
}

LRESULT ServerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD low = 0, high = 0;
    // An initiate and the answer to it carry two plain atoms in lParam, so those paths read lParam
    // itself instead of low and high.
    if (message >= WM_DDE_FIRST && message <= WM_DDE_LAST)
        UnpackDDElParam(message, lParam, &low, &high);
    switch (message) {
        case WM_DDE_INITIATE: {
            ATOM a = LOWORD(static_cast<DWORD>(lParam)), t = HIWORD(static_cast<DWORD>(lParam));
            // A zero atom is a wildcard and matches any name; given names are compared without
            // regard to case. Returning without an ACK is how an initiate is declined.
            if ((a && strcasecmp(AtomText(a).c_str(), application.c_str()) != 0) ||
                (t && strcasecmp(AtomText(t).c_str(), topic.c_str()) != 0))
                return 0;
            if (behaviour == "nested") {
                // While the initiator waits for us, we ask it something in turn.
                ATOM mine = GlobalAddAtom("TESTCLIENT");
                // SendMessage returns only after the receivers have handled the broadcast, so the
                // count is complete when it is printed. In a first conversation client is still
                // null here, so even an ACK from the initiator itself is counted as a nested
                // answer.
                SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, hwnd.value, MAKELPARAM(mine, 0));
                GlobalDeleteAtom(mine);
                Say("nested answered " + std::to_string(nestedAnswers));
            }
            client = HWND(static_cast<DWORD>(wParam));
            // The two atoms added for this answer are not deleted here, because the receiver of
            // the ACK deletes them, as our own WM_DDE_ACK case does for a nested answer.
            SendMessage(
                client, WM_DDE_ACK, hwnd.value,
                MAKELPARAM(GlobalAddAtom(application.c_str()), GlobalAddAtom(topic.c_str())));
            if (behaviour == "hang") {
                // A sent message is handled inside GetMessage without making it return, so the
                // flag alone would not wake main's loop.
                hang = true;
                PostMessage(hwnd, WM_USER, 0, 0);  // ends the wait for a message
            }
            return 0;
        }
        case WM_DDE_ACK:
            if (HWND(static_cast<DWORD>(wParam)) == client && client) {
                GlobalDeleteAtom(static_cast<ATOM>(high));
            } else {
                // The answer to our own nested initiate: its atoms are ours to delete.
                ++nestedAnswers;
                GlobalDeleteAtom(LOWORD(static_cast<DWORD>(lParam)));
                GlobalDeleteAtom(HIWORD(static_cast<DWORD>(lParam)));
            }
            return 0;
        case WM_DDE_REQUEST:
            // Ends the process at once, with no WM_DDE_TERMINATE and no answer, so the client is
            // left with a partner that has vanished.
            if (behaviour == "die-on-request")
                _exit(3);
            // The request's atom travels back in the data message, so none is added or deleted
            // here. An item "Price" yields "value of Price".
            PostData(static_cast<ATOM>(high), "value of " + AtomText(static_cast<ATOM>(high)),
                     true);
            return 0;
        case WM_DDE_ADVISE: {
            ATOM item = static_cast<ATOM>(high);
            // The name is read before the ACK, since the ACK gives the atom back to the client,
            // which may delete it. The data message then needs an atom of its own.
            std::string name = AtomText(item);
            GlobalFree(HGLOBAL(low));  // a positive answer makes the options ours
            Ack(DDE_FACK, item);
            PostData(GlobalAddAtom(name.c_str()), "advised " + name, false);
            return 0;
        }
        case WM_DDE_UNADVISE:
            Ack(DDE_FACK, high);
            return 0;
        case WM_DDE_POKE: {
            DDEPOKE header;
            std::vector<BYTE> value;
            // The value is copied out first, because the block may be freed below. The printed
            // text stops at the first zero byte, or at the end of the value if there is none.
            ReadDdePoke(HGLOBAL(low), &header, &value);
            Say("poke: " + std::string(value.begin(), std::find(value.begin(), value.end(), 0)));
            if (header.fRelease)
                GlobalFree(HGLOBAL(low));  // a positive answer makes released data ours
            Ack(DDE_FACK, high);
            return 0;
        }
        case WM_DDE_EXECUTE: {
            HGLOBAL commands(high);
            std::string text;
            if (const char* p = static_cast<const char*>(GlobalLock(commands))) {
                // The length is bounded by the block's size, so text without a terminating zero is
                // not read past its end.
                text.assign(p, strnlen(p, GlobalSize(commands)));
                GlobalUnlock(commands);
            }
            Say("execute: " + text);
            // Only commands that open with a bracket are accepted: "[Open]" gets DDE_FACK, "Open"
            // gets 0. The block goes back to the client either way.
            Ack(text.starts_with("[") ? DDE_FACK : 0, high);
            return 0;
        }
        case WM_DDE_TERMINATE:
            // The TERMINATE is answered while the window still exists. Destroying it then leads
            // through WM_DESTROY to the end of main's loop.
            PostMessage(HWND(static_cast<DWORD>(wParam)), WM_DDE_TERMINATE, hwnd.value, 0);
            DestroyWindow(hwnd);
            return 0;
        case WM_RENDERFORMAT:
            // The clipboard is already open on behalf of whoever asked for the data, so it must
            // not be opened again here.
            SetClipboardData(static_cast<UINT>(wParam), HANDLE(TextBlock("rendered by peer")));
            return 0;
        case WM_DESTROYCLIPBOARD:
            Say("destroyed");
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    // A server call without both names fails this test and ends at the usage message, since its
    // mode is not "clipboard" either.
    if (mode == "server" && argc >= 4) {
        application = argv[2];
        topic = argv[3];
        if (argc > 4)
            behaviour = argv[4];
    } else if (mode != "clipboard") {
        std::fprintf(stderr, "usage: desktop_peer server APP TOPIC [behaviour] | clipboard\n");
        return 2;
    }
    if (!win16::JoinDesktop("desktop_peer")) {
        Say("alone");
        return 2;
    }
    WNDCLASS wc;
    wc.lpfnWndProc = ServerProc;
    wc.lpszClassName = "PeerServer";
    RegisterClass(&wc);
    self = CreateWindow("PeerServer", mode == "server" ? application.c_str() : "Clipboard Peer", 0,
                        0, 0, 0, 0, HWND(), HMENU(), HINSTANCE(), nullptr);
    if (mode == "clipboard") {
        OpenClipboard(self);
        // Emptying makes self the clipboard's owner, the window that later gets WM_RENDERFORMAT
        // and WM_DESTROYCLIPBOARD.
        EmptyClipboard();
        SetClipboardData(CF_TEXT, HANDLE(TextBlock("text from peer")));
        peerFormat = RegisterClipboardFormat("PeerFormat");
        // A null handle only promises the format; the text is made in WM_RENDERFORMAT when someone
        // asks for it.
        SetClipboardData(peerFormat, HANDLE());
        CloseClipboard();
    }
    Say("ready");
    MSG m;
    while (GetMessage(&m, HWND(), 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
        if (hang) {
            // Stops taking anything in until the test closes our input.
            char c;
            // Blocks on standard input without pumping messages, until end of input or an error.
            // This way out prints no "blocks" line.
            while (read(0, &c, 1) > 0) {
            }
            return 4;
        }
    }
    // Counted after the loop, so a block that the exchanges left unfreed shows in the number.
    Say("blocks " + std::to_string(win16::testing::LiveGlobalBlocks()));
    return 0;
}
