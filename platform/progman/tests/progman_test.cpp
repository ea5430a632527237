// Program Manager: its commands read as written (and a quoted path never adds one), the menu
// files it makes pass desktop-file-validate, and its DDE service acknowledges each execute.
#include "groups.h"
#include "server.h"

#include <dde.h>
#include <win16/kernel_files.h>
#include <win16/testing.h>

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

// Handed to posix_spawn so that the validator runs with this process's environment.
extern char** environ;

namespace progman {
namespace {

namespace fs = std::filesystem;

// Names and arguments are compared one by one, after the sizes are asserted equal, so the index
// stays inside both vectors.
TEST(ProgmanCommands, ReadAsWritten) {
    struct Case {
        const char* text;
        std::vector<Command> expected;
    } cases[] = {
        {"[CreateGroup(Korva)]", {{"CreateGroup", {"Korva"}}}},
        {" [CreateGroup(Korva)] [ShowGroup(1)]\r\n",
         {{"CreateGroup", {"Korva"}}, {"ShowGroup", {"1"}}}},
        {"[AddItem(c:\\windows\\krvbeta\\korva.exe, Korva Beta Release)]",
         {{"AddItem", {"c:\\windows\\krvbeta\\korva.exe", "Korva Beta Release"}}}},
        {"[AddItem(\"c:\\a,b)]\\k.exe\",\"Say \"\"hi\"\"\")]",
         {{"AddItem", {"c:\\a,b)]\\k.exe", "Say \"hi\""}}}},
        {"[ExitProgman]", {{"ExitProgman", {}}}},
    };
    for (const Case& c : cases) {
        auto got = ParseCommands(c.text);
        ASSERT_TRUE(got) << c.text;
        ASSERT_EQ(got->size(), c.expected.size()) << c.text;
        for (std::size_t i = 0; i < got->size(); ++i) {
            EXPECT_EQ((*got)[i].name, c.expected[i].name) << c.text;
            EXPECT_EQ((*got)[i].arguments, c.expected[i].arguments) << c.text;
        }
    }
    // Each text breaks one rule, among them a missing bracket, a command without a name, an
    // unclosed parenthesis or quote, text after the last command and a bare parenthesis inside an
    // argument. One fault must refuse the whole string, even when a good command precedes it, as
    // in "[A(x)] junk".
    for (const char* bad : {"", "CreateGroup(x)", "[CreateGroup(x)", "[(x)]", "[A(x]", "[A(\"x)]",
                            "[A(x)] junk", "[A(x])]", "[A(b(c))]"})
        EXPECT_FALSE(ParseCommands(bad)) << bad;
}

// The path holds the characters that would close AddItem and open a CreateGroup, and a quote that
// would end the quoting early unless it is doubled. One command with both arguments unchanged
// shows that QuoteArgument and ParseCommands agree.
TEST(ProgmanCommands, AQuotedTextNeverAddsACommand) {
    std::string path = "c:\\evil)][CreateGroup(Evil\"";
    auto got = ParseCommands("[AddItem(" + QuoteArgument(path) + "," + QuoteArgument("a]b") + ")]");
    ASSERT_TRUE(got);
    ASSERT_EQ(got->size(), 1u);
    EXPECT_EQ((*got)[0].arguments, (std::vector<std::string>{path, "a]b"}));
}

// Gives each test a fresh kernel and a temporary directory of its own. The data and config
// directories are only named, not created, so Groups has to make whatever it needs below them.
class ProgmanFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        win16::testing::ResetKernel();
        std::string pattern = (fs::temp_directory_path() / "progman-test-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so it needs the string's own
        // writable buffer, and the path is taken from it only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        places_ = MenuPlaces{(dir_ / "data").string(), (dir_ / "config").string()};
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Makes a program file and answers its DOS name.
    std::string program(const std::string& subdir) {
        fs::create_directories(dir_ / subdir);
        std::ofstream(dir_ / subdir / "korva.exe") << "program";
        return win16::HostToDos((dir_ / subdir / "korva.exe").string());
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Answers the validator's exit code, or -1 when it could not be started or did not exit
    // normally. A machine without the tool therefore fails the check instead of skipping it.
    static int validate(const fs::path& file) {
        std::string tool = "/usr/bin/desktop-file-validate", f = file.string();
        char* argv[] = {tool.data(), f.data(), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv, environ) != 0)
            return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir_;
    MenuPlaces places_;
};

TEST_F(ProgmanFiles, GroupAndItemAreValidMenuEntries) {
    Groups groups(places_);
    // The blank and the dollar in the directory's name force the Exec value to be quoted and
    // escaped.
    std::string exe = program("inst $dir");
    ASSERT_TRUE(groups.run({"CreateGroup", {"Korva"}}));
    // A lone number is a show command, not a group's name, and is accepted here because
    // CreateGroup has just made a group current.
    ASSERT_TRUE(groups.run({"ShowGroup", {"1"}}));
    ASSERT_TRUE(groups.run({"AddItem", {exe, "Korva Beta Release"}}));

    // The file names come from the group's and the item's names in lower case with hyphens for
    // blanks, so "Korva" and "Korva Beta Release" give progman-korva-korva-beta-release.
    fs::path entry = dir_ / "data/applications/progman-korva-korva-beta-release.desktop";
    fs::path directory = dir_ / "data/desktop-directories/progman-korva.directory";
    fs::path menu = dir_ / "config/menus/applications-merged/progman-korva.menu";
    ASSERT_TRUE(fs::exists(entry));
    ASSERT_TRUE(fs::exists(directory));
    ASSERT_TRUE(fs::exists(menu));
    EXPECT_EQ(validate(entry), 0) << read(entry);
    EXPECT_EQ(validate(directory), 0) << read(directory);
    std::string text = read(entry);
    // The program's host path, quoted for its blank and dollar.
    std::string host = (fs::canonical(dir_) / "inst $dir/korva.exe").string();
    // The file must hold two backslashes before the dollar. The desktop entry's string escapes
    // turn the two into one, and the Exec quoting then reads the remaining backslash and dollar as
    // a plain dollar.
    std::string quoted =
        "\"" + host.substr(0, host.find('$')) + "\\\\$" + host.substr(host.find('$') + 1) + "\"";
    EXPECT_NE(text.find("Exec=" + quoted + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Categories=X-Progman-korva;"), std::string::npos);
    EXPECT_NE(read(menu).find("<Category>X-Progman-korva</Category>"), std::string::npos);
}

TEST_F(ProgmanFiles, RefusedCommandsMakeNothing) {
    Groups groups(places_);
    std::string exe = program("inst");
    EXPECT_FALSE(groups.run({"AddItem", {exe, "No Group"}}));  // no group yet
    // The same command succeeds in the test above; here it is refused because no group is current.
    EXPECT_FALSE(groups.run({"ShowGroup", {"1"}}));
    EXPECT_FALSE(groups.run({"ShowGroup", {"Missing", "1"}}));
    EXPECT_FALSE(groups.run({"CreateGroup", {""}}));
    EXPECT_FALSE(groups.run({"Reboot", {}}));
    ASSERT_TRUE(groups.run({"CreateGroup", {"Korva"}}));
    EXPECT_FALSE(groups.run({"AddItem", {"c:\\no\\such\\program.exe", "Ghost"}}));
    // Even the successful CreateGroup leaves this directory unmade, so its absence shows that no
    // refused AddItem got as far as writing.
    EXPECT_FALSE(fs::exists(dir_ / "data/applications"));
}

// The service in one program: a client window initiates, executes and terminates.
struct Client {
    HWND window, server;
    // The DDE messages that reached the window after the first acknowledgement, in order of
    // arrival, for execute to look into.
    std::vector<MSG> posted;
    // The window procedure gets no object pointer, so it finds the client here. That allows one
    // living Client at a time.
    static Client*& Current() {
        static Client* c = nullptr;
        return c;
    }
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        Client* c = Current();
        // While no server is known, an acknowledgement is the answer to the initiate: wParam is
        // the server's window and lParam the two atoms it added, which the client must delete.
        // Later acknowledgements answer an execute and are kept below.
        if (c && message == WM_DDE_ACK && !c->server) {
            c->server = HWND(static_cast<DWORD>(wParam));
            GlobalDeleteAtom(LOWORD(static_cast<DWORD>(lParam)));
            GlobalDeleteAtom(HIWORD(static_cast<DWORD>(lParam)));
            return 0;
        }
        if (c && message >= WM_DDE_FIRST && message <= WM_DDE_LAST) {
            c->posted.push_back(MSG{hwnd, message, wParam, lParam, 0, {}});
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    Client() {
        // Set before the window is made, so that the procedure already finds the client for
        // messages sent during creation.
        Current() = this;
        WNDCLASS wc;
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = "ProgmanClient";
        RegisterClass(&wc);
        window =
            CreateWindow("ProgmanClient", "", 0, 0, 0, 0, 0, HWND(), HMENU(), HINSTANCE(), nullptr);
    }
    ~Client() { Current() = nullptr; }
    // The acknowledgement's positive flag, the block handed back freed.
    bool execute(const std::string& text) {
        // One byte more than the text, for the closing zero that the copy below takes along.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, DWORD(text.size() + 1));
        std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
        GlobalUnlock(block);
        // Drops what came before, such as the client's own broadcast initiate, so that the count
        // below covers this execute alone.
        posted.clear();
        PostMessage(server, WM_DDE_EXECUTE, window.value,
                    PackDDElParam(WM_DDE_EXECUTE, 0, block.value));
        // Client and server share this thread, so neither the posted execute nor its posted answer
        // arrives until messages are dispatched.
        win16::testing::RunUntilIdle();
        EXPECT_EQ(posted.size(), 1u);
        if (posted.empty())
            return false;
        DWORD low = 0, high = 0;
        UnpackDDElParam(WM_DDE_ACK, posted[0].lParam, &low, &high);
        // The server must hand back the very block it was given. Freeing it here keeps the
        // caller's count of live blocks level.
        EXPECT_EQ(high, block.value);
        GlobalFree(HGLOBAL(high));
        return UnpackDdeAck(static_cast<WORD>(low)).fAck;
    }
};

TEST_F(ProgmanFiles, ServiceAcknowledgesEachExecute) {
    win16::testing::ResetDesktop();
    Groups groups(places_);
    ASSERT_TRUE(CreateServerWindow(groups));
    Client c;
    ATOM a = GlobalAddAtom("PROGMAN");
    // A broadcast send returns after the windows have handled it, and the server answers with a
    // send of its own, so c.server is set by the next assertion without running the message loop.
    SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, c.window.value, MAKELPARAM(a, a));
    GlobalDeleteAtom(a);
    ASSERT_TRUE(c.server);
    // Counted once the conversation is open. The equal count after five executes shows that none
    // leaks a block, the refused ones included.
    std::size_t blocks = win16::testing::LiveGlobalBlocks();
    EXPECT_TRUE(c.execute("[CreateGroup(Korva)]"));
    EXPECT_TRUE(c.execute("[ShowGroup(1)]"));
    EXPECT_TRUE(c.execute("[AddItem(" + QuoteArgument(program("inst")) + ",Korva Beta Release)]"));
    // A well-formed but unknown command and then a text that does not parse: both must still be
    // acknowledged, negatively.
    EXPECT_FALSE(c.execute("[Reboot]"));
    EXPECT_FALSE(c.execute("CreateGroup(Korva)"));
    EXPECT_EQ(win16::testing::LiveGlobalBlocks(), blocks);
    EXPECT_TRUE(fs::exists(dir_ / "data/applications/progman-korva-korva-beta-release.desktop"));
    win16::testing::ResetDesktop();
}

}  // namespace
}  // namespace progman
