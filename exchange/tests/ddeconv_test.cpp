// Conversations of the program with DDE servers: the scriptable peer of the testing API for the
// protocol's edge cases, every block accounted for, and the spreadsheet server as a program of
// its own through the desktop service.
#include "exchange/ddeconv.h"

#include "exchange/tests/dde_fixture.h"

#include <dde.h>
#include <win16/desktop.h>
#include <win16/kernel_testing.h>
#include <win16/testing_dde.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

// These tests drive the program's DDE client against two kinds of server: a scripted peer inside
// the test, and a real server process reached through the desktop service. The usual path is to
// initiate, register the server with AddConversation, link a record to sheet cells, then advise or
// request, after which the arriving BIFF data is stored in the record's fields. Posted messages
// act only once they are dispatched, so checks on hot data follow RunUntilIdle or a pump loop. A
// conversation entry lasts as long as a record's link uses it, so tests release their links or
// delete the linked attributes, and most check that the list empties. Several also compare counts
// of live global blocks to catch a leak.
extern char** environ;

namespace {

using win16::testing::DdePeer;
using win16::testing::DdeReply;

UINT Biff() { return RegisterClipboardFormat("BIFF"); }

// A BIFF2 stream of one row: a LABEL in column 0 and a NUMBER in column 1.
std::vector<BYTE> RowData(WORD row, const std::string& label, double number) {
    std::vector<BYTE> out{9, 0, 4, 0, 2, 0, 0x10, 0};
    auto cell = [&](BYTE type, WORD column, std::vector<BYTE> value) {
        std::vector<BYTE> body{BYTE(row), BYTE(row >> 8), BYTE(column), 0, 0, 0, 0};
        body.insert(body.end(), value.begin(), value.end());
        out.insert(out.end(), {type, 0, BYTE(body.size()), 0});
        out.insert(out.end(), body.begin(), body.end());
    };
    std::vector<BYTE> text{BYTE(label.size())};
    text.insert(text.end(), label.begin(), label.end());
    cell(4, 0, text);
    // The double goes out as its eight raw bytes, lowest first, whatever the byte order of the
    // host.
    auto bits = std::bit_cast<std::uint64_t>(number);
    std::vector<BYTE> value;
    for (int i = 0; i < 8; ++i)
        value.push_back(BYTE(bits >> (8 * i)));
    cell(3, 1, value);
    out.insert(out.end(), {10, 0, 0, 0});
    return out;
}

class DdeConversations : public dde_test::PartsTest {
  protected:
    // A record linked to columns 0 and 1 of a row of conversation 0.
    KceObject* Linked(const char* name, WORD row) {
        KceObject* record = AddRecord(table, name);
        DdeLinkItem item{0, DDE_KIND_BIFF, 0, row, {{0, 0}, {1, 1}}};
        EXPECT_TRUE(SetRecordLinkItems(*record, std::span(&item, 1)));
        return record;
    }
    static DdeLinkItem ItemOf(const KceObject* record) { return RecordLinkItems(*record).at(0); }
    // Counts over everything the peer has received since it was made, not since the last check.
    static int Count(const DdePeer& peer, UINT message) {
        return int(std::count_if(peer.received().begin(), peer.received().end(),
                                 [&](const auto& r) { return r.message == message; }));
    }
};

TEST_F(DdeConversations, WithAPeer) {
    // Declared outside the inner scope because the final comparison runs after both peers are
    // destroyed.
    std::size_t blocks = 0;
    {
        // Two servers answer the same initiate, and the test accepts either as the winner. The
        // loser must get a TERMINATE, or it would go on believing it has a client.
        DdePeer first("SHEET", "PRICES.CSV"), second("SHEET", "PRICES.CSV");
        HWND server = DdeInitiate("SHEET", "PRICES.CSV");
        ASSERT_TRUE(server == first.window() || server == second.window());
        DdePeer& peer = server == first.window() ? first : second;
        DdePeer& extra = server == first.window() ? second : first;
        win16::testing::RunUntilIdle();
        EXPECT_EQ(Count(extra, WM_DDE_TERMINATE), 1);  // the extra answer is ended
        EXPECT_FALSE(extra.client());
        // The second call finds the same conversation and returns 1 again, and the list still has
        // a single entry further down.
        ASSERT_EQ(AddConversation(server, "SHEET", "PRICES.CSV"), 1);
        EXPECT_EQ(AddConversation(server, "SHEET", "PRICES.CSV"), 1);

        KceObject* pump = Linked("Pump", 1);
        KceObject* again = Linked("Again", 1);  // the same cells
        KceObject* valve = Linked("Valve", 2);
        std::string before = Fields(valve);
        // The three linked records hold one block each for their items, and all three are released
        // before the end, so they are taken off the expected count.
        blocks = win16::testing::LiveGlobalBlocks() - 3;  // without the records' items
        for (KceObject* r : {pump, again, valve})
            EXPECT_TRUE(AdviseItem(ItemOf(r)));
        // Three advises leave two names, since Pump and Again share r2c1:r2c2 and the server needs
        // to watch it just once.
        EXPECT_EQ(peer.advised(), (std::vector<std::string>{"r2c1:r2c2", "r3c1:r3c2"}));

        // The current cells, asked for at once, reach every record of the item.
        peer.setItem("r2c1:r2c2", Biff(), RowData(1, "Pump", 12.5));
        EXPECT_TRUE(RequestRecordItem(ItemOf(pump)));
        // The text is the record's fields at full width: "Pump" padded to six characters, then
        // 12.5 right-aligned in six.
        EXPECT_EQ(Fields(pump), "Pump    12.5");
        EXPECT_EQ(Fields(again), "Pump    12.5");
        EXPECT_EQ(Fields(valve), before);

        // Hot data: stored, and acknowledged when the server asks.
        peer.setAckRequested(true);
        ASSERT_TRUE(peer.sendData("r3c1:r3c2", RowData(2, "Valve", 3)));
        win16::testing::RunUntilIdle();
        EXPECT_EQ(Fields(valve), "Valve    3.0");
        // The count covers the whole conversation, so it also shows that the data requested
        // earlier, sent before acknowledgement was switched on, got no ACK.
        ASSERT_EQ(Count(peer, WM_DDE_ACK), 1);
        EXPECT_EQ(peer.received().back().flags, DDE_FACK);

        // Data from a window that is no server of ours is refused or freed, and stored nowhere.
        HWND stranger = CreateWindow("STATIC", "", 0, 0, 0, 0, 0, HWND(), HMENU(), HINSTANCE(), nullptr);
        // The item name and the data are valid and name cells that are being watched; only the
        // sending window is wrong. Storing this would therefore show in Pump's fields, and keeping
        // the block would show in the final count.
        std::vector<BYTE> value = RowData(1, "Evil", 666);
        HGLOBAL data = MakeDdeData(DDEDATA{false, true, false, Biff()}, value);
        PostMessage(DdeWindow(), WM_DDE_DATA, stranger.value,
                    PackDDElParam(WM_DDE_DATA, data.value, GlobalAddAtom("r2c1:r2c2")));
        win16::testing::RunUntilIdle();
        EXPECT_EQ(Fields(pump), "Pump    12.5");
        DestroyWindow(stranger);

        // The record's release unadvises its name only when no other record uses it.
        ReleaseRecordLinkItems(*again, table);
        EXPECT_EQ(Count(peer, WM_DDE_UNADVISE), 0);
        EXPECT_FALSE(again->ddeItems);
        ReleaseRecordLinkItems(*pump, table);
        EXPECT_EQ(peer.advised(), (std::vector<std::string>{"r3c1:r3c2"}));
        EXPECT_EQ(ConversationList().size(), 1u);  // the valve still uses it

        // The server ends first: answered, its entry kept without a server.
        ASSERT_TRUE(peer.terminate());
        win16::testing::RunUntilIdle();
        ASSERT_EQ(ConversationList().size(), 1u);
        // Only the window handle is cleared. The state stays DDE_CONNECTED, so code that wants to
        // post must look at the server handle and not at the state alone.
        EXPECT_FALSE(ConversationList()[0].server);
        EXPECT_EQ(ConversationList()[0].state, DDE_CONNECTED);
        EXPECT_FALSE(peer.client());
        EXPECT_FALSE(AdviseItem(ItemOf(valve)));  // nothing is posted to a server that went
        // The last link to the conversation goes, and the entry goes with it even though no server
        // is left to be told.
        ReleaseRecordLinkItems(*valve, table);
        EXPECT_TRUE(ConversationList().empty());
    }
    EXPECT_EQ(win16::testing::LiveGlobalBlocks(), blocks);
}

// The sweep runs the same round again and again, refusing one allocation at a time, until a round
// completes with none refused. Whatever fails, no block may be left over and the record must hold
// one of three whole states.
TEST_F(DdeConversations, ReceivedDataWithoutMemoryLeavesNothingBehind) {
    DdePeer peer("SHEET", "PRICES.CSV");
    ASSERT_EQ(AddConversation(DdeInitiate("SHEET", "PRICES.CSV"), "SHEET", "PRICES.CSV"), 1);
    KceObject* record = Linked("Pump", 1);
    ASSERT_TRUE(AdviseItem(ItemOf(record)));
    peer.setItem("r2c1:r2c2", Biff(), RowData(1, "Gate", 7));
    int round = 0;
    std::string before;
    std::size_t blocks = 0;
    using win16::testing::AllocationFailure;
    const int runs = win16::testing::SweepAllocationFailures(
        AllocationFailure::Once,
        [&] {
            // Each round starts from the same record and the same blocks.
            std::memcpy(GlobalLock(record->fieldBuffer), "Pump    12.5", 12);
            GlobalUnlock(record->fieldBuffer);
            before = Fields(record);
            blocks = win16::testing::LiveGlobalBlocks();
            messages.Answer(4);
            // The hot data and the request carry different values for the same item, which tells
            // the outcomes apart: "Valve" means only the hot data arrived, "Gate" means the later
            // request was stored over it, and the old text means neither was.
            const bool sent = peer.sendData("r2c1:r2c2", RowData(1, "Valve", 3 + round++));
            win16::testing::RunUntilIdle();
            const bool requested = RequestRecordItem(ItemOf(record));
            return sent && requested;
        },
        [&](bool whole, bool refused) {
            EXPECT_EQ(win16::testing::LiveGlobalBlocks(), blocks) << round;
            const std::string now = Fields(record);
            EXPECT_TRUE(now == before || now.rfind("Valve", 0) == 0 || now == "Gate     7.0") << now;
            // With nothing refused both steps must succeed, and the request comes last, so its
            // value is the one that remains.
            if (!refused) {
                EXPECT_TRUE(whole);
                EXPECT_EQ(now, "Gate     7.0");
            }
            win16::testing::ResetDialogScripts();
        });
    EXPECT_GT(runs, 2);  // the data's blocks and the atoms' are refused in turn
    ReleaseRecordLinkItems(*record, table);
}

TEST_F(DdeConversations, DeletedAttributesLeaveTheLinks) {
    DdePeer peer("SHEET", "PRICES.CSV");
    ASSERT_EQ(AddConversation(DdeInitiate("SHEET", "PRICES.CSV"), "SHEET", "PRICES.CSV"), 1);
    KceObject* record = Linked("Pump", 1);
    ASSERT_TRUE(AdviseItem(ItemOf(record)));
    // Deleting field 0 drops the pair {0, 0} and renumbers {1, 1} to {1, 0}: the sheet column
    // stays the same while the field index moves down. The item's name shrinks from r2c1:r2c2 to
    // r2c2, so the old name has to be unadvised and the new one advised.
    ASSERT_EQ(DeleteAttributeByName(table, "Name"), 0);
    // Price moved to index 0; the server now sends only its cell, under the new name.
    EXPECT_EQ(RecordLinkItems(*record),
              (std::vector<DdeLinkItem>{{0, DDE_KIND_BIFF, 0, 1, {{1, 0}}}}));
    EXPECT_EQ(peer.advised(), (std::vector<std::string>{"r2c2"}));
    // The data still has a label in column 0. That column is no longer mapped, so only 4.5 is
    // stored.
    peer.setItem("r2c2", Biff(), RowData(1, "Pump", 4.5));
    EXPECT_TRUE(RequestRecordItem(ItemOf(record)));
    EXPECT_EQ(Fields(record), "   4.5");
    // The last mapped attribute goes: the item, the list and the conversation go.
    ASSERT_EQ(DeleteAttributeByName(table, "Price"), 0);
    EXPECT_FALSE(record->ddeItems);
    EXPECT_TRUE(ConversationList().empty());
    EXPECT_TRUE(peer.advised().empty());
}

TEST_F(DdeConversations, SilentRefusingAndMalformedServersChangeNothing) {
    // The two flags are what AdviseItem and RequestRecordItem should return. They follow the
    // server's answer and not the content: the malformed cases are accepted and so return true,
    // though no cell is stored. The first of those claims 0x7FFF bytes with four present; the
    // other has a three-byte cell body, too short for a position, followed by an incomplete
    // header.
    struct Case {
        const char* name;
        DdeReply reply;
        std::vector<BYTE> data;
        bool advised, requested;
    } cases[] = {
        {"silent", DdeReply::Silent, RowData(1, "Pump", 1), false, false},
        {"refusing", DdeReply::Refuse, RowData(1, "Pump", 1), false, false},
        {"busy", DdeReply::Busy, RowData(1, "Pump", 1), false, false},
        {"malformed", DdeReply::Accept, {4, 0, 0xFF, 0x7F, 1, 0, 0, 0}, true, true},
        {"short cells", DdeReply::Accept, {4, 0, 3, 0, 1, 0, 0, 3, 0, 0}, true, true},
    };
    for (const Case& c : cases) {
        DdePeer peer("SHEET", c.name);
        ASSERT_EQ(AddConversation(DdeInitiate("SHEET", c.name), "SHEET", c.name), 1) << c.name;
        KceObject* record = Linked(c.name, 1);
        std::string before = Fields(record);
        std::size_t blocks = win16::testing::LiveGlobalBlocks();
        // The peer answers UNADVISE in the same way, so releasing the link must empty the list
        // even when the server is silent or refuses.
        for (UINT m : {WM_DDE_ADVISE, WM_DDE_REQUEST, WM_DDE_UNADVISE})
            peer.setReply(m, c.reply);
        peer.setItem("r2c1:r2c2", Biff(), c.data);
        EXPECT_EQ(AdviseItem(ItemOf(record)), c.advised) << c.name;
        EXPECT_EQ(RequestRecordItem(ItemOf(record)), c.requested) << c.name;
        if (c.advised) {
            EXPECT_TRUE(peer.sendData("r2c1:r2c2", c.data));
        }
        win16::testing::RunUntilIdle();
        EXPECT_EQ(Fields(record), before) << c.name;
        ReleaseRecordLinkItems(*record, table);
        EXPECT_TRUE(ConversationList().empty()) << c.name;
        win16::testing::RunUntilIdle();
        // The count was taken while the record held its item block, so one block fewer is expected
        // once the link is released.
        EXPECT_EQ(win16::testing::LiveGlobalBlocks(), blocks - 1) << c.name;  // its items went
    }
}

TEST_F(DdeConversations, ExecuteOpenQuotesTheName) {
    DdePeer system("SHEET", "System");
    HWND server = DdeInitiate("SHEET", "System");
    ASSERT_TRUE(server);
    // A quote inside the name is doubled, so that it does not end the quoted argument of the
    // command.
    EXPECT_TRUE(DdeExecuteOpen(server, "C:\\A \"B\".CSV"));
    ASSERT_FALSE(system.received().empty());
    EXPECT_EQ(system.received().back().command, "[OPEN(\"C:\\A \"\"B\"\".CSV\")]");
    std::size_t sent = system.received().size();
    // Doubling is not applied to every name: one that would close the command and begin another,
    // or one with a line break, is refused outright. The unchanged message count shows that
    // nothing reached the server.
    EXPECT_FALSE(DdeExecuteOpen(server, "X.CSV\")][FORMAT.C:(\""));
    EXPECT_FALSE(DdeExecuteOpen(server, "X\nY"));
    EXPECT_EQ(system.received().size(), sent);
    system.setReply(WM_DDE_EXECUTE, DdeReply::Refuse);
    EXPECT_FALSE(DdeExecuteOpen(server, "C:\\B.CSV"));
    // This conversation was never added to the list, so releasing links would not end it and the
    // test must do so itself.
    DdeTerminate(server);
    win16::testing::RunUntilIdle();
}

TEST_F(DdeConversations, ShutDownTerminatesEveryConversation) {
    DdePeer peer("SHEET", "PRICES.CSV");
    ASSERT_EQ(AddConversation(DdeInitiate("SHEET", "PRICES.CSV"), "SHEET", "PRICES.CSV"), 1);
    ASSERT_TRUE(IsWindow(DdeWindow()));
    // The handle is kept from before the close, because the last check asks whether that very
    // window is gone.
    HWND window = DdeWindow();
    char name[16] = {};
    GetClassName(window, name, sizeof name);
    EXPECT_STREQ(name, "DDE");
    ClearModified();
    SendMessage(Wnd->frameWindow, WM_CLOSE, 0, 0);
    win16::RunOtherTasks();
    EXPECT_EQ(Count(peer, WM_DDE_TERMINATE), 1);
    EXPECT_TRUE(ConversationList().empty());
    EXPECT_FALSE(IsWindow(window));
}

// The spreadsheet server as a program of its own, through the desktop service.
TEST_F(DdeConversations, WithTheServerProgram) {
    const std::string runtime = PathOf("run");
    std::filesystem::create_directories(runtime);
    // These variables must be set before the desktop is joined. The server is spawned with the
    // same environment, so it inherits them and both programs meet at the same service.
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("KORVA_DESKTOP_SERVICE", KORVA_DESKTOP, 1);
    setenv("KORVA_DESKTOP_LINGER_MS", "300", 1);
    ASSERT_TRUE(win16::JoinDesktop("ddeconv_test"));
    const std::string csv = PathOf("prices.csv");
    // The temporary stream is destroyed at the end of the statement, so the text is flushed and
    // the file closed before the next step runs.
    auto write = [&](const char* text) { std::ofstream(csv, std::ios::binary | std::ios::trunc) << text; };
    write("Name,Price\nPump,12.5\nValve,3\n");
    int out[2];
    // Both ends close on exec, while the copy that dup2 makes on descriptor 1 stays open, so the
    // server keeps the pipe only as its standard output.
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::string program = DDESHEET, file = csv;
    char* argv[] = {program.data(), file.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, DDESHEET, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    // One deadline serves every wait below: ten seconds for the test's waits together, not for
    // each.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waiting has to dispatch messages, since the server's data and TERMINATE take effect only
    // when they are handled here. The condition is evaluated once more after the loop, so a
    // success at the deadline still counts.
    auto pumpUntil = [&](const std::function<bool()>& done) {
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            MSG m;
            while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE))
                DispatchMessage(&m);
            win16::WaitForOtherPrograms(20);
        }
        return done();
    };
    std::string line;
    pumpUntil([&] {
        pollfd p{out[0], POLLIN, 0};
        char buffer[256];
        // A zero timeout keeps the poll from blocking the message loop. The line may arrive in
        // pieces, so it is gathered until a newline appears.
        if (poll(&p, 1, 0) > 0) {
            ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n > 0)
                line.append(buffer, std::size_t(n));
        }
        return line.find('\n') != std::string::npos;
    });
    close(out[0]);
    ASSERT_EQ(line.rfind("ready ", 0), 0u) << line;
    // Cuts the six characters of "ready " and the final newline: a line of 15 characters leaves a
    // topic of 8.
    const std::string topic = line.substr(6, line.size() - 7);

    ASSERT_EQ(AddConversation(DdeInitiate("DDESHEET", topic.c_str()), "DDESHEET", topic), 1);
    KceObject* pump = Linked("Pump", 1);
    EXPECT_TRUE(AdviseItem(ItemOf(pump)));
    EXPECT_TRUE(RequestRecordItem(ItemOf(pump)));
    EXPECT_EQ(Fields(pump), "Pump    12.5");
    // A refusal ends the wait at once.
    EXPECT_FALSE(DdeRequest(0, "r0c1", Biff()));

    // No request follows this write, so the new cells can reach the record only through the advise
    // link.
    write("Name,Price\nGate,7\nValve,3\n");
    EXPECT_TRUE(pumpUntil([&] { return Fields(pump) == "Gate     7.0"; })) << Fields(pump);

    // The server ends first: its entry stays without a server.
    kill(pid, SIGTERM);
    // Pump's link keeps entry 0 in the list, so indexing it is valid while the server goes. The
    // pump runs before waitpid because a blocked wait would leave the server's TERMINATE
    // undispatched.
    EXPECT_TRUE(pumpUntil([&] { return !ConversationList()[0].server; }));
    int status = 0;
    waitpid(pid, &status, 0);
    // A normal exit with status 0 shows that the server handled the signal and closed down by
    // itself instead of being killed by it.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ReleaseRecordLinkItems(*pump, table);
    win16::LeaveDesktop();
}

}  // namespace
