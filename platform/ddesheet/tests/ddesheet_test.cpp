// The spreadsheet server: its cells and ranges read as a user writes them, its BIFF is read back
// record by record, and its conversations keep the protocol (in this process, served as another
// program's windows, and as a program of its own through the desktop service).
#include "cells.h"
#include "server.h"

#include <dde.h>
#include <win16/desktop.h>
#include <win16/kernel_testing.h>
#include <win16/testing.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

// Checks the spreadsheet parser and encoder directly, then plays a DDE client against a running
// server. The client's window procedure sorts what arrives: acknowledgements during an initiate
// become the list of answering windows, and later DDE messages queue up until a test awaits one by
// kind. Requests are posted, so each await gets a pump that lets the other side run, either in
// this process or in a spawned one. Atoms and blocks change hands with the messages, so the
// helpers that take a reply also release what it carried. The in-process test ends by comparing
// the number of live global blocks with the number at its start.
extern char** environ;

namespace ddesheet {
namespace {

namespace fs = std::filesystem;

TEST(DdeSheetCells, CsvAndRanges) {
    // CRLF and a bare LF both end a row, a doubled quote inside quotes stands for one, and the
    // empty line still counts as a row, so sheet row numbers keep step with these lines.
    Cells cells = ParseCsv("a,b\r\n\"x, \"\"y\"\"\",3.5\n\n,last");
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0], (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(cells[1], (std::vector<std::string>{"x, \"y\"", "3.5"}));
    EXPECT_EQ(cells[2], (std::vector<std::string>{""}));
    EXPECT_EQ(cells[3], (std::vector<std::string>{"", "last"}));
    // Ranges count from 1 and the used range takes the widest row: four rows by two columns here,
    // although the third row has a single field.
    EXPECT_EQ(UsedRange(cells), (Range{1, 1, 4, 2}));

    EXPECT_EQ(ParseRange("R1C1"), (Range{1, 1, 1, 1}));
    EXPECT_EQ(ParseRange("r2c1:r9c4"), (Range{2, 1, 9, 4}));
    EXPECT_EQ(RangeName(Range{2, 1, 9, 4}), "R2C1:R9C4");
    // Refused are zero indexes, corners in reverse order, a row or column alone, anything left
    // over after the reference, and a row number too large for 32 bits.
    for (const char* bad : {"", "R0C1", "R1C0", "R3C1:R2C1", "R1C3:R1C2", "R1", "C1", "R1C1:",
                            "R1C1x", "A1", "R99999999999C1"})
        EXPECT_FALSE(ParseRange(bad)) << bad;
}

// A BIFF record as a reader sees it.
struct Record {
    unsigned type;
    std::vector<BYTE> body;
};
// Each record is a type word and a length word, low byte first, then that many bytes. The bytes 09
// 00 04 00 give type 9 with a body of 4, so the next record starts 8 bytes further on.
std::vector<Record> Records(const std::vector<BYTE>& bytes) {
    std::vector<Record> out;
    std::size_t at = 0;
    while (at + 4 <= bytes.size()) {
        unsigned type = bytes[at] | bytes[at + 1] << 8, length = bytes[at + 2] | bytes[at + 3] << 8;
        EXPECT_LE(at + 4 + length, bytes.size());
        out.push_back({type, {bytes.begin() + long(at + 4), bytes.begin() + long(at + 4 + length)}});
        at += 4 + length;
    }
    // One to three stray bytes at the end are too few for a header and stop the loop, so they are
    // caught here.
    EXPECT_EQ(at, bytes.size());
    return out;
}

TEST(DdeSheetCells, BiffAndTextOfARange) {
    Cells cells = ParseCsv("Name,Price\nPump,12.5\nValve,");
    auto records = Records(BiffOfRange(cells, Range{2, 1, 3, 2}));
    // Two rows of two cells give four cell records, row by row, between the opening and the
    // closing record.
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[0].type, 9u);  // BOF
    EXPECT_EQ(records[5].type, 10u);
    EXPECT_TRUE(records[5].body.empty());
    // LABEL "Pump" at row 1, column 0: length byte at 7 of the body, text after it.
    EXPECT_EQ(records[1].type, 4u);
    // Records count rows and columns from 0 and by place in the sheet, not in the range: R2C1 is
    // row 1, column 0, though it is the first cell asked for.
    EXPECT_EQ(records[1].body[0] | records[1].body[1] << 8, 1);
    EXPECT_EQ(records[1].body[2] | records[1].body[3] << 8, 0);
    EXPECT_EQ(std::string(records[1].body.begin() + 8, records[1].body.end()), "Pump");
    EXPECT_EQ(records[1].body[7], 4);
    // NUMBER 12.5 at row 1, column 1: the double at 7 of the body.
    EXPECT_EQ(records[2].type, 3u);
    ASSERT_EQ(records[2].body.size(), 15u);
    // The double starts at the odd offset 7, so it is copied out rather than read through a cast
    // pointer; 7 bytes before it and 8 of its own make the 15 checked above.
    double value = 0;
    std::memcpy(&value, records[2].body.data() + 7, 8);
    EXPECT_EQ(value, 12.5);
    EXPECT_EQ(records[4].type, 1u);  // the empty cell is BLANK
    auto text = TextOfRange(cells, Range{1, 1, 2, 2});
    // The string is built up to the first zero byte, so this also relies on the text being
    // zero-terminated. The last row ends in CRLF like the others.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.data())), "Name\tPrice\r\nPump\t12.5\r\n");
}

// A client window that keeps what it receives.
struct Client {
    HWND window;
    std::vector<HWND> answers;
    // Tells the two kinds of WM_DDE_ACK apart: one answering an initiate holds two plain atoms in
    // lParam, any other holds a packed status and an atom or handle.
    bool initiating = false;
    std::vector<MSG> got;
    // A window procedure gets no object pointer, so the client is found through this one static.
    // Only one client can therefore live at a time.
    static Client*& Current() {
        static Client* c = nullptr;
        return c;
    }
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        Client* c = Current();
        if (!c || message < WM_DDE_FIRST || message > WM_DDE_LAST)
            return DefWindowProc(hwnd, message, wParam, lParam);
        if (message == WM_DDE_ACK && c->initiating) {
            c->answers.push_back(HWND(static_cast<DWORD>(wParam)));
            // The application and topic atoms of an initiate's answer belong to its receiver,
            // which must delete them.
            GlobalDeleteAtom(LOWORD(static_cast<DWORD>(lParam)));
            GlobalDeleteAtom(HIWORD(static_cast<DWORD>(lParam)));
            return 0;
        }
        // Stored still packed: whatever block or atom the message carries stays unreleased until
        // the test unpacks it.
        c->got.push_back(MSG{hwnd, message, wParam, lParam, 0, {}});
        return 0;
    }
    Client() {
        // Set before the window exists, so the procedure finds its client from the first message
        // on.
        Current() = this;
        WNDCLASS wc;
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = "SheetClient";
        RegisterClass(&wc);
        window = CreateWindow("SheetClient", "", 0, 0, 0, 0, 0, HWND(), HMENU(), HINSTANCE(), nullptr);
    }
    ~Client() {
        DestroyWindow(window);
        Current() = nullptr;
    }
    // A null name becomes atom 0, which matches any application or topic. The broadcast is sent,
    // not posted, so the answers are complete when it returns. Only the list is cleared here:
    // conversations from earlier calls stay open.
    std::vector<HWND> initiate(const char* application, const char* topic) {
        answers.clear();
        ATOM a = application ? GlobalAddAtom(application) : ATOM(0);
        ATOM t = topic ? GlobalAddAtom(topic) : ATOM(0);
        initiating = true;
        SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, window.value, MAKELPARAM(a, t));
        initiating = false;
        // The initiator keeps ownership of the atoms it broadcast, so they are deleted here, after
        // the servers have seen them.
        GlobalDeleteAtom(a);
        GlobalDeleteAtom(t);
        return answers;
    }
    // What the two values mean depends on the message: format and atom for a request, options
    // block and atom for an advise, nothing and the command block for an execute. A failed post
    // leaves only this function, not the calling test.
    void post(HWND server, UINT message, DWORD low, DWORD high) {
        ASSERT_TRUE(PostMessage(server, message, window.value, PackDDElParam(message, low, high)));
    }
    // The next message of that kind, taken off the list, after `pump` has let the server run.
    std::optional<MSG> await(UINT message, const std::function<void()>& pump) {
        // The list is searched before pumping, so a message that came earlier is returned at once.
        // The limit of 1000 rounds turns a missing answer into an empty result instead of a hang.
        for (int round = 0; round < 1000; ++round) {
            // Messages of other kinds stay queued in their order, so waiting for an
            // acknowledgement does not lose data that came before it.
            auto it = std::find_if(got.begin(), got.end(), [&](const MSG& m) { return m.message == message; });
            if (it != got.end()) {
                MSG m = *it;
                got.erase(it);
                return m;
            }
            pump();
        }
        return std::nullopt;
    }
};

// Leaves the packed value as it is, so the same message can be unpacked more than once, as the
// execute checks do.
std::pair<DWORD, DWORD> Unpack(const MSG& m) {
    DWORD low = 0, high = 0;
    UnpackDDElParam(m.message, m.lParam, &low, &high);
    return {low, high};
}

// Takes a WM_DDE_DATA as the protocol says: the value, the block freed and the atom deleted.
std::vector<BYTE> TakeData(const MSG& m, DDEDATA* header = nullptr) {
    auto [low, high] = Unpack(m);
    DDEDATA h;
    std::vector<BYTE> value;
    EXPECT_TRUE(ReadDdeData(HGLOBAL(low), &h, &value));
    // With fRelease set the receiver must free the block, which is done below once the value has
    // been copied out.
    EXPECT_TRUE(h.fRelease);
    GlobalFree(HGLOBAL(low));
    GlobalDeleteAtom(static_cast<ATOM>(high));
    if (header)
        *header = h;
    return value;
}

// Fits only acknowledgements that return an atom. The one for an execute returns the command
// block's handle in that place, so those are unpacked by hand.
bool TakeAck(const MSG& m) {
    auto [low, high] = Unpack(m);
    GlobalDeleteAtom(static_cast<ATOM>(high));
    return UnpackDdeAck(static_cast<WORD>(low)).fAck;
}

std::string Text(const std::vector<BYTE>& v) {
    return std::string(v.begin(), std::find(v.begin(), v.end(), BYTE{0}));
}

HGLOBAL Commands(const std::string& text) {
    // One byte more than the text, for the closing zero. The caller keeps the block and frees it
    // once the execute is acknowledged.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, DWORD(text.size() + 1));
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    return block;
}

class DdeSheetServer : public ::testing::Test {
  protected:
    void SetUp() override {
        win16::testing::ResetKernel();
        win16::testing::ResetDesktop();
        std::string pattern = (fs::temp_directory_path() / "ddesheet-test-XXXXXX").string();
        // mkdtemp writes the final name over the X characters in place, so it needs the string's
        // own writable buffer.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        write("prices.csv", "Name,Price\nPump,12.5\nValve,3\n");
        write("other.csv", "x\n");
    }
    void TearDown() override {
        win16::testing::ResetDesktop();
        fs::remove_all(dir_);
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary | std::ios::trunc) << text;
    }
    fs::path dir_;
};

TEST_F(DdeSheetServer, ConversationInOneProgram) {
    // Counted before the server exists. The inner scope ends the client and the server before the
    // second count, so blocks they still hold do not blur the comparison.
    std::size_t blocks = win16::testing::LiveGlobalBlocks();
    {
        Server server("DDESHEET", true);
        std::string topic = server.open((dir_ / "prices.csv").string());
        ASSERT_FALSE(topic.empty());
        Client c;
        auto pump = [] { win16::testing::RunUntilIdle(); };
        EXPECT_TRUE(c.initiate("DDESHEET", "nosuch.csv").empty());
        EXPECT_TRUE(c.initiate("OTHER", "prices.csv").empty());
        EXPECT_EQ(c.initiate(nullptr, nullptr).size(), 2u);  // System and the sheet
        // Names match whatever their case, and the bare file name is enough.
        auto answered = c.initiate("ddesheet", "PRICES.CSV");
        ASSERT_EQ(answered.size(), 1u);
        HWND s = answered[0];
        // The wildcard initiate opened two conversations that were never ended; this one is the
        // third.
        EXPECT_EQ(server.conversations(), 3);

        // Requests in both formats; a bad range, a huge one and an unknown format are refused.
        UINT biff = RegisterClipboardFormat("BIFF");
        // The atom travels with the message and is not deleted here; the reply carries one back,
        // and taking the reply deletes it.
        c.post(s, WM_DDE_REQUEST, CF_TEXT, GlobalAddAtom("R2C1:R3C2"));
        auto data = c.await(WM_DDE_DATA, pump);
        ASSERT_TRUE(data);
        DDEDATA header;
        EXPECT_EQ(Text(TakeData(*data, &header)), "Pump\t12.5\r\nValve\t3\r\n");
        EXPECT_TRUE(header.fResponse);
        c.post(s, WM_DDE_REQUEST, biff, GlobalAddAtom("R2C2"));
        data = c.await(WM_DDE_DATA, pump);
        ASSERT_TRUE(data);
        // A single cell gives three records: the opening one, the cell and the closing one.
        EXPECT_EQ(Records(TakeData(*data)).size(), 3u);
        // The third item covers 65535 x 256 = 16,776,960 cells, far above kMaxCells, and "Topics"
        // is an item of System, not of a sheet.
        for (const char* bad : {"R0C1", "R2C2:R1C1", "R1C1:R65535C256", "Topics"}) {
            c.post(s, WM_DDE_REQUEST, biff, GlobalAddAtom(bad));
            auto refused = c.await(WM_DDE_ACK, pump);
            ASSERT_TRUE(refused) << bad;
            EXPECT_FALSE(TakeAck(*refused)) << bad;
        }

        // Advise, then a change of the file: the advised cells come by themselves, once.
        HGLOBAL options = MakeDdeAdvise(DDEADVISE{false, true, CF_TEXT});
        // The options ask for an acknowledgement of every update, which is why the hot data below
        // must arrive with fAckReq set. An accepted advise hands the options block to the server,
        // so it is not freed here.
        c.post(s, WM_DDE_ADVISE, options.value, GlobalAddAtom("R2C2"));
        auto ack = c.await(WM_DDE_ACK, pump);
        ASSERT_TRUE(ack);
        EXPECT_TRUE(TakeAck(*ack));
        EXPECT_FALSE(server.refresh());  // nothing changed yet
        // R2C2 goes from 12.5 to 14. The added third field lies outside the advised cell.
        write("prices.csv", "Name,Price\nPump,14\nValve,3,extra\n");
        EXPECT_TRUE(server.refresh());
        EXPECT_FALSE(server.refresh());
        data = c.await(WM_DDE_DATA, pump);
        ASSERT_TRUE(data);
        // Unpacked by hand rather than taken: the refusal below gives the block and atom back, so
        // the client must not release them.
        auto [hotBlock, hotAtom] = Unpack(*data);
        ReadDdeData(HGLOBAL(hotBlock), &header, nullptr);
        EXPECT_TRUE(header.fAckReq);
        EXPECT_FALSE(header.fResponse);
        // The client refuses it: the server takes its data back.
        c.post(s, WM_DDE_ACK, PackDdeAck(DDEACK{}), hotAtom);
        pump();
        // Refusing one update does not end the advise loop; only the unadvise below does.
        EXPECT_EQ(server.advises(), 1);
        // Format 0 ends the item's loops in whatever format they were set up.
        c.post(s, WM_DDE_UNADVISE, 0, GlobalAddAtom("R2C2"));
        ack = c.await(WM_DDE_ACK, pump);
        ASSERT_TRUE(ack);
        EXPECT_TRUE(TakeAck(*ack));
        EXPECT_EQ(server.advises(), 0);

        // Execute: COPY puts the link on the clipboard; a poke is refused.
        HGLOBAL commands = Commands("[COPY(\"R2C1:R3C2\")]");
        c.post(s, WM_DDE_EXECUTE, 0, commands.value);
        ack = c.await(WM_DDE_ACK, pump);
        ASSERT_TRUE(ack);
        EXPECT_TRUE(UnpackDdeAck(static_cast<WORD>(Unpack(*ack).first)).fAck);
        EXPECT_EQ(Unpack(*ack).second, commands.value);
        GlobalFree(commands);
        ASSERT_TRUE(OpenClipboard(c.window));
        // The block belongs to the clipboard: it is locked and read, never freed here.
        HGLOBAL link(GetClipboardData(RegisterClipboardFormat("LINK")).value);
        ASSERT_TRUE(link);
        const char* p = static_cast<const char*>(GlobalLock(link));
        // Three zero-terminated strings in a row: with an application of 8 characters and a topic
        // of 10, the topic starts at 9 and the item at 8 + 10 + 2 = 20. They are copied before the
        // block is unlocked.
        std::string app = p, linkTopic = p + app.size() + 1,
                    item = p + app.size() + linkTopic.size() + 2;
        GlobalUnlock(link);
        CloseClipboard();
        EXPECT_EQ(app, "DDESHEET");
        EXPECT_EQ(linkTopic, topic);
        EXPECT_EQ(item, "R2C1:R3C2");
        HGLOBAL poke = MakeDdePoke(DDEPOKE{true, CF_TEXT}, std::vector<BYTE>{'1', 0});
        c.post(s, WM_DDE_POKE, poke.value, GlobalAddAtom("R1C1"));
        ack = c.await(WM_DDE_ACK, pump);
        ASSERT_TRUE(ack);
        EXPECT_FALSE(TakeAck(*ack));
        // A refused poke leaves its block with the client, which has to free it.
        GlobalFree(poke);

        // System: OPEN makes another file a topic; a command it does not know is refused.
        auto system = c.initiate("DDESHEET", "System");
        ASSERT_EQ(system.size(), 1u);
        // The list needs one element type, so the plain literals are wrapped as std::string to
        // match the first, concatenated entry.
        for (auto [text, accepted] : {std::pair{"[OPEN(\"" + (dir_ / "other.csv").string() + "\")]", true},
                                      std::pair{std::string("[OPEN(\"/no/such.csv\")]"), false},
                                      std::pair{std::string("[FORMAT.C:()]"), false}}) {
            commands = Commands(text);
            c.post(system[0], WM_DDE_EXECUTE, 0, commands.value);
            ack = c.await(WM_DDE_ACK, pump);
            ASSERT_TRUE(ack);
            EXPECT_EQ(UnpackDdeAck(static_cast<WORD>(Unpack(*ack).first)).fAck, accepted) << text;
            GlobalFree(commands);
        }
        EXPECT_EQ(c.initiate("DDESHEET", "other.csv").size(), 1u);

        // Terminate: answered, the conversation's window gone.
        c.post(s, WM_DDE_TERMINATE, 0, 0);
        ASSERT_TRUE(c.await(WM_DDE_TERMINATE, pump));
        EXPECT_FALSE(IsWindow(s));
        c.got.clear();
    }
    // The server's going terminated the rest; every block handed over is gone.
    ASSERT_TRUE(OpenClipboard(HWND()));
    // The link that COPY put there still occupies global blocks, which would otherwise show up in
    // the count below.
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(win16::testing::LiveGlobalBlocks(), blocks);
}

// The server as a program of its own, through the desktop service.
TEST_F(DdeSheetServer, ProgramThroughTheDesktop) {
    // Set before joining and before the spawn: the child is given environ, so both programs look
    // for the desktop in the same place.
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    setenv("KORVA_DESKTOP_SERVICE", KORVA_DESKTOP, 1);
    setenv("KORVA_DESKTOP_LINGER_MS", "300", 1);
    ASSERT_TRUE(win16::JoinDesktop("ddesheet_test"));
    int fromServer[2];
    // Close-on-exec keeps the pipe's own descriptors out of the child; the copy made onto
    // descriptor 1 does not inherit that flag and becomes its standard output.
    ASSERT_EQ(pipe2(fromServer, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fromServer[1], 1);
    std::string program = DDESHEET, csv = (dir_ / "prices.csv").string();
    char* argv[] = {program.data(), csv.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, DDESHEET, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy closed, the server's exit shows up as end of file, and the loop below stops
    // instead of waiting out the deadline.
    close(fromServer[1]);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Dispatches this program's messages, then waits a little for the others. Its result stops
    // only the loop reading the ready line; await ignores it and relies on its own round limit.
    auto pump = [&] {
        MSG m;
        while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE))
            DispatchMessage(&m);
        win16::WaitForOtherPrograms(20);
        return std::chrono::steady_clock::now() < deadline;
    };
    std::string line;
    while (line.find('\n') == std::string::npos && pump()) {
        pollfd pf{fromServer[0], POLLIN, 0};
        char buffer[256];
        // Polls without waiting, so the pump keeps running between looks at the pipe.
        if (poll(&pf, 1, 0) > 0) {
            ssize_t n = read(fromServer[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            line.append(buffer, std::size_t(n));
        }
    }
    close(fromServer[0]);
    ASSERT_EQ(line.rfind("ready ", 0), 0u) << line;
    // Drops the 6 characters of "ready " and the newline: a line of 12 characters leaves 12 - 7 =
    // 5 for the topic.
    std::string topic = line.substr(6, line.size() - 7);
    {
        Client c;
        auto answered = c.initiate("DDESHEET", topic.c_str());
        ASSERT_EQ(answered.size(), 1u);
        HWND s = answered[0];
        // The link it put on the clipboard at its start: every used cell.
        ASSERT_TRUE(OpenClipboard(c.window));
        HGLOBAL link(GetClipboardData(RegisterClipboardFormat("LINK")).value);
        ASSERT_TRUE(link);
        const char* p = static_cast<const char*>(GlobalLock(link));
        EXPECT_STREQ(p + std::strlen(p) + 1 + topic.size() + 1, "R1C1:R3C2");
        GlobalUnlock(link);
        CloseClipboard();

        c.post(s, WM_DDE_ADVISE, MakeDdeAdvise(DDEADVISE{false, false, CF_TEXT}).value,
               GlobalAddAtom("R3C1:R3C2"));
        auto ack = c.await(WM_DDE_ACK, pump);
        ASSERT_TRUE(ack);
        EXPECT_TRUE(TakeAck(*ack));
        // Only row 3 changes, the one advised. Nothing here calls refresh, so the server program
        // has to notice the new file by itself.
        write("prices.csv", "Name,Price\nPump,12.5\nGate,7\n");
        auto hot = c.await(WM_DDE_DATA, pump);
        ASSERT_TRUE(hot);
        EXPECT_EQ(Text(TakeData(*hot)), "Gate\t7\r\n");
        // The server ends first: its terminate comes.
        kill(pid, SIGTERM);
        ASSERT_TRUE(c.await(WM_DDE_TERMINATE, pump));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // The server has to end by its own exit with code 0; being killed by the signal would fail
    // WIFEXITED.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    win16::LeaveDesktop();
}

}  // namespace
}  // namespace ddesheet
