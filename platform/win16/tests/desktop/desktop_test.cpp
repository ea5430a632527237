// Programs of our layer on one desktop: this test process and desktop_peer programs started
// beside it, each with the test's own runtime directory, talk through a desktop service of
// their own. Every wait is bounded and ends on a message, never on a sleep.
#include <dde.h>
#include <win16/desktop.h>
#include <win16/testing.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace win16::test {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWaitMs = 10000;  // a bound that only a broken layer reaches

// A desktop_peer program with its input and output on pipes.
struct Peer {
    pid_t pid = 0;
    int in = -1;   // its standard input
    int out = -1;  // its standard output
    std::string pending;

    Peer(const std::vector<std::string>& args) {
        int toPeer[2], fromPeer[2];
        EXPECT_EQ(pipe2(toPeer, O_CLOEXEC), 0);
        EXPECT_EQ(pipe2(fromPeer, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toPeer[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromPeer[1], 1);
        std::vector<std::string> all{DESKTOP_PEER};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&pid, DESKTOP_PEER, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(toPeer[0]);
        close(fromPeer[1]);
        in = toPeer[1];
        out = fromPeer[0];
    }
    ~Peer() {
        if (in >= 0)
            close(in);
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        close(out);
    }

    // The next line the peer prints, taking in what other programs send meanwhile; empty when
    // none comes (the peer ended or the bound passed).
    std::string line() {
        auto deadline = Clock::now() + std::chrono::milliseconds(kWaitMs);
        for (;;) {
            if (auto nl = pending.find('\n'); nl != std::string::npos) {
                std::string l = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                return l;
            }
            if (Clock::now() > deadline)
                return "";
            pollfd p{out, POLLIN, 0};
            if (poll(&p, 1, 0) > 0) {
                char buffer[256];
                ssize_t n = read(out, buffer, sizeof buffer);
                if (n <= 0)
                    return "";
                pending.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            WaitForOtherPrograms(5);
        }
    }
    // Its exit status once it has ended.
    int exitCode() {
        int status = 0;
        waitpid(pid, &status, 0);
        pid = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

// Runs the queue and takes in the other programs' messages until `done` holds.
bool PumpUntil(const std::function<bool()>& done) {
    auto deadline = Clock::now() + std::chrono::milliseconds(kWaitMs);
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        MSG m;
        while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE))
            DispatchMessage(&m);
        if (!done())
            WaitForOtherPrograms(20);
    }
    return true;
}

struct Received {
    UINT message = 0;
    HWND from;
    DWORD low = 0, high = 0;
};

// The client: a window that keeps what it receives.
struct Client {
    HWND window;
    std::vector<HWND> answered;
    std::vector<Received> got;

    static Client*& Current() {
        static Client* c = nullptr;
        return c;
    }
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        Client* c = Current();
        if (!c || message < WM_DDE_FIRST || message > WM_DDE_LAST)
            return DefWindowProc(hwnd, message, wParam, lParam);
        HWND from(static_cast<DWORD>(wParam));
        if (message == WM_DDE_INITIATE) {
            // A peer asks for us while we wait for it (the nested case).
            char name[64] = {};
            GlobalGetAtomName(LOWORD(static_cast<DWORD>(lParam)), name, sizeof name);
            if (std::strcmp(name, "TESTCLIENT") == 0)
                SendMessage(from, WM_DDE_ACK, hwnd.value,
                            MAKELPARAM(GlobalAddAtom("TESTCLIENT"), GlobalAddAtom("System")));
            return 0;
        }
        if (message == WM_DDE_ACK && InSendMessage()) {
            c->answered.push_back(from);
            GlobalDeleteAtom(LOWORD(static_cast<DWORD>(lParam)));
            GlobalDeleteAtom(HIWORD(static_cast<DWORD>(lParam)));
            return 0;
        }
        Received r{message, from};
        UnpackDDElParam(message, lParam, &r.low, &r.high);
        c->got.push_back(r);
        return 0;
    }

    Client() {
        Current() = this;
        WNDCLASS wc;
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = "DeskClient";
        RegisterClass(&wc);
        window = CreateWindow("DeskClient", "Desk Client", 0, 0, 0, 0, 0, HWND(), HMENU(),
                              HINSTANCE(), nullptr);
    }
    ~Client() { Current() = nullptr; }

    HWND initiate(const char* application, const char* topic) {
        answered.clear();
        ATOM a = GlobalAddAtom(application), t = GlobalAddAtom(topic);
        SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, window.value, MAKELPARAM(a, t));
        GlobalDeleteAtom(a);
        GlobalDeleteAtom(t);
        return answered.empty() ? HWND() : answered.front();
    }
    void post(HWND server, UINT message, DWORD low, DWORD high) {
        ASSERT_TRUE(PostMessage(server, message, window.value, PackDDElParam(message, low, high)));
    }
    // The first message of that kind received, taken off the list.
    std::optional<Received> await(UINT message) {
        auto it = got.end();
        PumpUntil([&] {
            it = std::find_if(got.begin(), got.end(),
                              [message](const Received& r) { return r.message == message; });
            return it != got.end();
        });
        if (it == got.end())
            return std::nullopt;
        Received r = *it;
        got.erase(it);
        return r;
    }
};

std::string TextOfData(HGLOBAL data) {
    DDEDATA header;
    std::vector<BYTE> value;
    if (!ReadDdeData(data, &header, &value))
        return "?";
    return std::string(value.begin(), std::find(value.begin(), value.end(), BYTE{0}));
}

std::string AtomText(ATOM atom) {
    char name[256] = {};
    GlobalGetAtomName(atom, name, sizeof name);
    return name;
}

class Desktop : public ::testing::Test {
  protected:
    void SetUp() override {
        char dir[] = "/tmp/korva-desktop-test-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        runtime_ = dir;
        setenv("XDG_RUNTIME_DIR", dir, 1);
        setenv("KORVA_DESKTOP_SERVICE", KORVA_DESKTOP, 1);
        setenv("KORVA_DESKTOP_LINGER_MS", "300", 1);
        setenv("KORVA_SEND_TIMEOUT_MS", "5000", 1);
        testing::ResetKernel();
        testing::ResetDesktop();
        ASSERT_TRUE(JoinDesktop("desktop_test"));
    }
    void TearDown() override {
        LeaveDesktop();
        testing::ResetDesktop();
        testing::ResetKernel();
        std::filesystem::remove_all(runtime_);
    }
    std::string socketDir() const { return runtime_ + "/korva"; }

    std::string runtime_;
};

TEST_F(Desktop, ConversationWithAnotherProgram) {
    Peer peer({"server", "SHEET", "prices.csv"});
    ASSERT_EQ(peer.line(), "ready");
    Client c;
    std::size_t blocksBefore = testing::LiveGlobalBlocks();

    // The other program's window is found by title and by class, as a proxy.
    HWND found = FindWindow(nullptr, "sheet");
    ASSERT_TRUE(found);
    EXPECT_EQ(FindWindow("PeerServer", nullptr), found);
    EXPECT_TRUE(IsWindow(found));
    EXPECT_FALSE(IsWindowVisible(found));  // no other call accepts it

    HWND server = c.initiate("SHEET", "prices.csv");
    ASSERT_EQ(server, found);
    EXPECT_FALSE(c.initiate("SHEET", "other.csv"));

    // Request: the data comes in a block of our own, with the item atom reused.
    ATOM item = GlobalAddAtom("R1C1");
    c.post(server, WM_DDE_REQUEST, CF_TEXT, item);
    auto data = c.await(WM_DDE_DATA);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->from, server);
    EXPECT_EQ(TextOfData(HGLOBAL(data->low)), "value of R1C1");
    EXPECT_EQ(AtomText(static_cast<ATOM>(data->high)), "R1C1");
    GlobalFree(HGLOBAL(data->low));  // fRelease: ours to free
    GlobalDeleteAtom(static_cast<ATOM>(data->high));

    // Advise: acknowledged, the options block taken over by the server, then hot data.
    HGLOBAL options = MakeDdeAdvise(DDEADVISE{false, false, CF_TEXT});
    c.post(server, WM_DDE_ADVISE, options.value, GlobalAddAtom("R2C2"));
    auto ack = c.await(WM_DDE_ACK);
    ASSERT_TRUE(ack);
    EXPECT_TRUE(UnpackDdeAck(static_cast<WORD>(ack->low)).fAck);
    GlobalDeleteAtom(static_cast<ATOM>(ack->high));
    auto hot = c.await(WM_DDE_DATA);
    ASSERT_TRUE(hot);
    EXPECT_EQ(TextOfData(HGLOBAL(hot->low)), "advised R2C2");
    GlobalFree(HGLOBAL(hot->low));
    GlobalDeleteAtom(static_cast<ATOM>(hot->high));

    // Poke: the released data goes to the server, which frees it; unadvise: acknowledged.
    const char* poked = "42";
    HGLOBAL poke = MakeDdePoke(DDEPOKE{true, CF_TEXT},
                               std::vector<BYTE>(poked, poked + std::strlen(poked) + 1));
    c.post(server, WM_DDE_POKE, poke.value, GlobalAddAtom("R3C3"));
    EXPECT_EQ(peer.line(), "poke: 42");
    for (UINT message : {WM_DDE_POKE, WM_DDE_UNADVISE}) {
        if (message == WM_DDE_UNADVISE)
            c.post(server, WM_DDE_UNADVISE, CF_TEXT, GlobalAddAtom("R2C2"));
        auto answer = c.await(WM_DDE_ACK);
        ASSERT_TRUE(answer);
        EXPECT_TRUE(UnpackDdeAck(static_cast<WORD>(answer->low)).fAck);
        GlobalDeleteAtom(static_cast<ATOM>(answer->high));
    }

    // Execute: the acknowledgement hands back our own commands block, ours to free; a
    // command the server refuses is acknowledged negatively.
    struct {
        const char* command;
        bool accepted;
    } executes[] = {{"[Beep]", true}, {"Beep", false}};
    for (const auto& e : executes) {
        HGLOBAL commands = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 16);
        std::strcpy(static_cast<char*>(GlobalLock(commands)), e.command);
        GlobalUnlock(commands);
        c.post(server, WM_DDE_EXECUTE, 0, commands.value);
        EXPECT_EQ(peer.line(), std::string("execute: ") + e.command);
        auto done = c.await(WM_DDE_ACK);
        ASSERT_TRUE(done);
        EXPECT_EQ(UnpackDdeAck(static_cast<WORD>(done->low)).fAck, e.accepted) << e.command;
        EXPECT_EQ(done->high, commands.value);
        EXPECT_EQ(GlobalFree(commands), nullptr);
    }
    EXPECT_EQ(testing::LiveGlobalBlocks(), blocksBefore);

    // Terminate: answered, and the server ends with none of the blocks it was handed left.
    c.post(server, WM_DDE_TERMINATE, 0, 0);
    ASSERT_TRUE(c.await(WM_DDE_TERMINATE));
    EXPECT_EQ(peer.line(), "blocks 0");
    EXPECT_EQ(peer.exitCode(), 0);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(server); }));
    EXPECT_FALSE(PostMessage(server, WM_DDE_TERMINATE, c.window.value, 0));
}

TEST_F(Desktop, PeerDyingMidConversationLeavesItsWindowGone) {
    Peer peer({"server", "SHEET", "prices.csv", "die-on-request"});
    ASSERT_EQ(peer.line(), "ready");
    Client c;
    HWND server = c.initiate("SHEET", "prices.csv");
    ASSERT_TRUE(server);
    c.post(server, WM_DDE_REQUEST, CF_TEXT, GlobalAddAtom("R1C1"));
    EXPECT_EQ(peer.exitCode(), 3);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(server); }));
    EXPECT_TRUE(c.got.empty());
    EXPECT_FALSE(PostMessage(server, WM_DDE_REQUEST, c.window.value, 0));
    EXPECT_FALSE(FindWindow(nullptr, "SHEET"));
}

TEST_F(Desktop, SendToAProgramThatNeverAnswersEndsWithTheTimeOut) {
    Peer peer({"server", "SHEET", "prices.csv", "hang"});
    ASSERT_EQ(peer.line(), "ready");
    Client c;
    ASSERT_TRUE(c.initiate("SHEET", "prices.csv"));
    // The peer takes nothing in any more: a new broadcast comes back unanswered.
    setenv("KORVA_SEND_TIMEOUT_MS", "300", 1);
    EXPECT_FALSE(c.initiate("SHEET", "prices.csv"));
    // And the desktop still serves this program.
    EXPECT_TRUE(FindWindow(nullptr, "SHEET"));
}

TEST_F(Desktop, SendsThatReachAWaitingProgramAreAnswered) {
    Peer peer({"server", "SHEET", "prices.csv", "nested"});
    ASSERT_EQ(peer.line(), "ready");
    Client c;
    // While our initiate waits, the peer initiates with us; both are answered.
    EXPECT_TRUE(c.initiate("SHEET", "prices.csv"));
    EXPECT_EQ(peer.line(), "nested answered 1");
}

TEST_F(Desktop, ClipboardOfAnotherProgram) {
    Peer peer({"clipboard"});
    ASSERT_EQ(peer.line(), "ready");
    Client c;
    UINT format = RegisterClipboardFormat("peerformat");
    char name[32] = {};
    GetClipboardFormatName(format, name, sizeof name);
    EXPECT_STREQ(name, "PeerFormat");  // the same number and name in every program

    ASSERT_TRUE(OpenClipboard(c.window));
    EXPECT_TRUE(IsWindow(GetClipboardOwner()));
    auto text = [](HANDLE h) {
        const char* p = static_cast<const char*>(GlobalLock(HGLOBAL(h)));
        std::string s = p ? p : "";
        GlobalUnlock(HGLOBAL(h));
        return s;
    };
    EXPECT_EQ(text(GetClipboardData(CF_TEXT)), "text from peer");
    // A delayed format is rendered by its owner when asked for.
    EXPECT_EQ(text(GetClipboardData(format)), "rendered by peer");
    // Taking the clipboard over tells the other program its contents went.
    EmptyClipboard();
    HGLOBAL mine = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 8);
    std::strcpy(static_cast<char*>(GlobalLock(mine)), "mine");
    GlobalUnlock(mine);
    SetClipboardData(CF_TEXT, HANDLE(mine));
    CloseClipboard();
    EXPECT_EQ(peer.line(), "destroyed");
}

TEST_F(Desktop, StrangersAndMalformedRecordsAreRefusedOnlyThemselves) {
    Peer peer({"server", "SHEET", "prices.csv"});
    ASSERT_EQ(peer.line(), "ready");
    std::string socket = socketDir() + "/desktop";
    auto connectTo = [&] {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socket.c_str());
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    };
    // Closed by the service: the connection reads its end before the bound.
    auto closedByService = [](int fd) {
        pollfd p{fd, POLLIN, 0};
        char c;
        return poll(&p, 1, kWaitMs) > 0 && read(fd, &c, 1) == 0;
    };

    // A record with an impossible length.
    int bad = connectTo();
    ASSERT_GE(bad, 0);
    const unsigned char huge[] = {0xFF, 0xFF, 0xFF, 0x7F, 1, 0};
    ASSERT_EQ(write(bad, huge, sizeof huge), static_cast<ssize_t>(sizeof huge));
    EXPECT_TRUE(closedByService(bad));
    close(bad);

    // Another user, let in by the directory's mode, is refused by the socket's credentials.
    if (geteuid() == 0) {
        chmod(runtime_.c_str(), 0711);
        chmod(socketDir().c_str(), 0711);
        chmod(socket.c_str(), 0666);
        pid_t child = fork();
        if (child == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(10);
            int fd = connectTo();
            _exit(fd < 0 ? 11 : closedByService(fd) ? 0 : 12);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        chmod(socketDir().c_str(), 0700);
    }

    // The others go on as before.
    Client c;
    EXPECT_TRUE(c.initiate("SHEET", "prices.csv"));
}

TEST_F(Desktop, ProgramAloneWhenTheServiceCannotStart) {
    LeaveDesktop();
    std::filesystem::remove_all(socketDir());
    setenv("KORVA_DESKTOP_SERVICE", "/nonexistent/korva-desktop", 1);
    EXPECT_FALSE(JoinDesktop("desktop_test"));
    EXPECT_FALSE(OnSharedDesktop());
    // Everything stays in the program: atoms, windows and the broadcast.
    Client c;
    EXPECT_EQ(FindWindow(nullptr, "Desk Client"), c.window);
    EXPECT_FALSE(FindWindow(nullptr, "SHEET"));
    ATOM a = GlobalAddAtom("Alone");
    EXPECT_EQ(AtomText(a), "Alone");
    GlobalDeleteAtom(a);
    EXPECT_FALSE(c.initiate("SHEET", "prices.csv"));
}

}  // namespace
}  // namespace win16::test
