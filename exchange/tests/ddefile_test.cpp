// A drawing with DDE links saved and opened again: Update reconnects and brings the server's
// current cells, Ignore keeps the links without a word to the server, Clear drops them.
#include "exchange/ddeconv.h"
#include "exchange/ddefile.h"

#include "app/files.h"
#include "data/tests/program_fixture.h"

#include <win16/desktop.h>
#include <win16/kernel_files.h>
#include <win16/kernel_modules.h>
#include <win16/testing_dde.h>

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>

#include <signal.h>
#include <sys/wait.h>

namespace {

using win16::testing::DdePeer;

std::vector<BYTE> Row(WORD row, const std::string& label) {
    std::vector<BYTE> out{9, 0, 4, 0, 2, 0, 0x10, 0};
    std::vector<BYTE> body{BYTE(row), BYTE(row >> 8), 0, 0, 0, 0, 0, BYTE(label.size())};
    body.insert(body.end(), label.begin(), label.end());
    out.insert(out.end(), {4, 0, BYTE(body.size()), 0});
    out.insert(out.end(), body.begin(), body.end());
    out.insert(out.end(), {10, 0, 0, 0});
    return out;
}

class DdeDrawingFile : public data_test::ProgramTest {
  protected:
    // A drawing of one table whose record Pump is linked to row 2 of the peer's sheet, saved.
    void SaveLinkedDrawing(DdePeer& peer) {
        KceTable* table = MakeTable("Parts");
        ASSERT_TRUE(AddAttribute(Wnd->frameWindow, table, "Name", 'C', 'C', "", 6, 0));
        ASSERT_EQ(AddConversation(DdeInitiate("SHEET", "PRICES.CSV"), "SHEET", "PRICES.CSV"), 1);
        KceObject* record = AddRecord(table, "Pump");
        DdeLinkItem item{0, DDE_KIND_BIFF, 0, 1, {{0, 0}}};
        ASSERT_TRUE(SetRecordLinkItems(*record, std::span(&item, 1)));
        ASSERT_TRUE(AdviseItem(item));
        peer.setItem("r2c1", RegisterClipboardFormat("BIFF"), Row(1, "Pump"));
        ASSERT_TRUE(RequestRecordItem(item));
        ASSERT_EQ(Fields(record), "Pump  ");
        path = PathOf("links.krv");
        ASSERT_EQ(WriteDocumentFile(Wnd->frameWindow, path.c_str()), 0);
    }
    // Opens the saved drawing answering the DDE Options question with `choice`.
    KceObject* OpenWith(int choice) {
        win16::testing::OnNextDialog([choice](HWND dialog) {
            win16::testing::ClickControl(dialog, choice);
            win16::testing::ClickControl(dialog, IDOK);
        });
        ClearModified();
        EXPECT_NE(CloseDocument(nullptr), 2);
        EXPECT_TRUE(ConversationList().empty());  // the closed drawing's links went with it
        EXPECT_TRUE(SetCurrentPath(path));
        OpenDrawingCommand(Wnd->frameWindow, false);
        win16::testing::RunUntilIdle();
        return App->firstTable ? App->firstTable->firstRecord : nullptr;
    }
    std::string path;
};

TEST_F(DdeDrawingFile, UpdateReconnectsAndBringsTheCurrentCells) {
    DdePeer peer("SHEET", "PRICES.CSV");
    SaveLinkedDrawing(peer);
    peer.setItem("r2c1", RegisterClipboardFormat("BIFF"), Row(1, "Gate"));
    KceObject* record = OpenWith(IDC_DDE_UPDATE);
    ASSERT_TRUE(record);
    EXPECT_EQ(Fields(record), "Gate  ");
    ASSERT_EQ(ConversationList().size(), 1u);
    EXPECT_EQ(ConversationList()[0].state, DDE_CONNECTED);
    EXPECT_EQ(ConversationList()[0].server, peer.window());
    EXPECT_EQ(peer.advised(), (std::vector<std::string>{"r2c1"}));
    // Hot data reaches the record read back.
    ASSERT_TRUE(peer.sendData("r2c1", Row(1, "Valve")));
    win16::testing::RunUntilIdle();
    EXPECT_EQ(Fields(record), "Valve ");
}

TEST_F(DdeDrawingFile, IgnoreKeepsTheLinksSilently) {
    DdePeer peer("SHEET", "PRICES.CSV");
    SaveLinkedDrawing(peer);
    std::size_t received = peer.received().size();
    KceObject* record = OpenWith(IDC_DDE_IGNORE);
    ASSERT_TRUE(record);
    ASSERT_EQ(ConversationList().size(), 1u);
    EXPECT_EQ(ConversationList()[0].state, DDE_IGNORED);
    EXPECT_FALSE(ConversationList()[0].server);
    EXPECT_EQ(RecordLinkItems(*record).size(), 1u);
    // What the server got since the save is the end of the old drawing's links, nothing more.
    for (std::size_t i = received; i < peer.received().size(); ++i)
        EXPECT_TRUE(peer.received()[i].message == WM_DDE_UNADVISE ||
                    peer.received()[i].message == WM_DDE_TERMINATE)
            << peer.received()[i].message;
    EXPECT_TRUE(peer.advised().empty());
}

TEST_F(DdeDrawingFile, ClearDropsThem) {
    DdePeer peer("SHEET", "PRICES.CSV");
    SaveLinkedDrawing(peer);
    KceObject* record = OpenWith(IDC_DDE_CLEAR);
    ASSERT_TRUE(record);
    EXPECT_TRUE(ConversationList().empty());
    EXPECT_FALSE(record->ddeItems);
    EXPECT_EQ(Fields(record), "Pump  ");
}

// Update starts the server a drawing names when none answers, through its System topic, and
// the records get the cells of the file again; across programs, through the desktop service.
TEST_F(DdeDrawingFile, UpdateStartsTheServer) {
    const std::string runtime = PathOf("run");
    std::filesystem::create_directories(runtime);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("KORVA_DESKTOP_SERVICE", KORVA_DESKTOP, 1);
    setenv("KORVA_DESKTOP_LINGER_MS", "300", 1);
    ASSERT_TRUE(win16::JoinDesktop("ddefile_test"));
    const std::string csv = PathOf("prices.csv");
    std::ofstream(csv, std::ios::binary) << "Name,Price\nGate,7\n";
    const std::string topic = win16::HostToDos(csv);
    ASSERT_FALSE(topic.empty());
    // The server is started through a script that notes its process, so that the test ends it.
    const std::string script = PathOf("ddesheet.sh"), pidFile = PathOf("pid");
    std::ofstream(script) << "#!/bin/sh\necho $$ > '" << pidFile << "'\nexec '" << DDESHEET
                          << "' \"$@\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    win16::RegisterProgram("DDESHEET.exe", script);

    KceTable* table = MakeTable("Parts");
    ASSERT_TRUE(AddAttribute(Wnd->frameWindow, table, "Name", 'C', 'C', "", 6, 0));
    ASSERT_EQ(AddConversation(HWND(), "DDESHEET", topic), 1);
    KceObject* record = AddRecord(table, "Pump");
    DdeLinkItem item{0, DDE_KIND_BIFF, 0, 1, {{0, 0}}};
    ASSERT_TRUE(SetRecordLinkItems(*record, std::span(&item, 1)));
    path = PathOf("links.krv");
    ASSERT_EQ(WriteDocumentFile(Wnd->frameWindow, path.c_str()), 0);
    TerminateAllConversations(FALSE);

    record = OpenWith(IDC_DDE_UPDATE);
    ASSERT_TRUE(record);
    EXPECT_EQ(Fields(record), "Gate  ");
    ASSERT_EQ(ConversationList().size(), 1u);
    EXPECT_EQ(ConversationList()[0].state, DDE_CONNECTED);
    EXPECT_TRUE(ConversationList()[0].server);

    TerminateAllConversations(FALSE);
    pid_t pid = 0;
    std::ifstream(pidFile) >> pid;
    ASSERT_GT(pid, 0);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    win16::RegisterProgram("DDESHEET.exe", "");
    win16::LeaveDesktop();
}

}  // namespace
