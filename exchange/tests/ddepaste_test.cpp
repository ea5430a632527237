// Paste Link from the spreadsheet server's "LINK": one record per row with the right values,
// each following its row's cells when the file changes; the message when nothing is offered.
#include "exchange/ddeconv.h"
#include "exchange/ddepaste.h"

#include "exchange/tests/dde_fixture.h"

#include <server.h>  // the spreadsheet server of our layer

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace {

using win16::testing::ClickControl;
using win16::testing::OnNextDialog;
using win16::testing::SelectListItem;

// Gives -1 when no line of the list equals the text exactly, spaces included, so a changed line
// format selects nothing instead of a near match.
int IndexIn(HWND dialog, int id, const std::string& text) {
    const auto count = SendDlgItemMessage(dialog, id, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char line[300] = {};
        SendDlgItemMessage(dialog, id, LB_GETTEXT, WPARAM(i), LPARAM(line));
        if (text == line)
            return int(i);
    }
    return -1;
}

class DdePasteLink : public dde_test::PartsTest {
  protected:
    void SetUp() override {
        PartsTest::SetUp();
        csv = PathOf("prices.csv");
        Write("Name,Price\nPump,12.5\nValve,3\n");
    }
    // Each call replaces the whole file, and the temporary stream closes it at the end of the
    // statement, so the server finds complete text.
    void Write(const std::string& text) {
        std::ofstream(csv, std::ios::binary | std::ios::trunc) << text;
    }
    // Answers the linking dialogs: the table, then columns A and B to Name and Price.
    void ScriptLinkDialogs() {
        // Both answers are queued before the command is sent, in the order the dialogs open,
        // because the send does not return while a dialog waits.
        OnNextDialog([](HWND dialog) {  // LINKOPTIONS
            win16::testing::RunUntilIdle();
            SelectListItem(dialog, IDC_TABLE_LIST, IndexIn(dialog, IDC_TABLE_LIST, "Parts"));
            ClickControl(dialog, IDC_LINK_OK);
        });
        OnNextDialog([](HWND dialog) {  // LINKUPDATE
            win16::testing::RunUntilIdle();
            // The lines show the first linked row, a column letter before each cell, and a number
            // with six decimals: 12.5 in the file is listed as 12.500000.
            for (auto [line, attribute] : {std::pair{"A  :Pump", "Name"}, std::pair{"B  :12.500000", "Price"}}) {
                SelectListItem(dialog, IDC_LINK_IMPORT_ATTRIBUTES,
                               IndexIn(dialog, IDC_LINK_IMPORT_ATTRIBUTES, line));
                SelectListItem(dialog, IDC_ATTRIBUTE_LIST, IndexIn(dialog, IDC_ATTRIBUTE_LIST, attribute));
                ClickControl(dialog, IDC_LINK_ADD);
            }
            ClickControl(dialog, IDC_LINK_OK);
        });
    }
    std::string csv;
};

TEST_F(DdePasteLink, RecordsFollowTheCells) {
    ddesheet::Server server("DDESHEET", true);
    std::string topic = server.open(csv);
    ASSERT_FALSE(topic.empty());
    // Rows 2 to 3 leave out the heading row, so two rows of two columns become two records.
    ASSERT_TRUE(server.copyLink(topic, "R2C1:R3C2"));
    ScriptLinkDialogs();
    SendMessage(Wnd->frameWindow, WM_COMMAND, IDM_PASTE_LINK, 0);
    win16::testing::RunUntilIdle();
    ASSERT_EQ(table->recordCount, 2u);
    KceObject* pump = table->firstRecord;
    KceObject* valve = pump->next;
    EXPECT_EQ(Fields(pump), "Pump    12.5");
    EXPECT_EQ(Fields(valve), "Valve    3.0");
    EXPECT_EQ(pump->symbol != nullptr, table->prototype != nullptr);  // placed with a template
    // One advise for each linked row, both carried by the single conversation checked next.
    EXPECT_EQ(server.advises(), 2);
    ASSERT_EQ(ConversationList().size(), 1u);

    // The file changes: the advised rows come by themselves.
    Write("Name,Price\nPump,14\nGate,3\n");
    EXPECT_TRUE(server.refresh());
    win16::testing::RunUntilIdle();
    // The pointers from before the change are read again: rows are matched by position, so the
    // record that held Valve now holds Gate and no record is added.
    EXPECT_EQ(Fields(pump), "Pump    14.0");
    EXPECT_EQ(Fields(valve), "Gate     3.0");
}

TEST_F(DdePasteLink, NothingOfferedOrNoServer) {
    // Row 0 and row 9999 are refused as a bad range with 25; the other texts and an empty
    // clipboard give 30.
    struct Case {
        const char* link;  // the LINK text, '|' for each zero; null for none on the clipboard
        int message;
    } cases[] = {
        {nullptr, 30},
        {"DDESHEET|NOSUCH.CSV|R1C1||", 30},
        {"DDESHEET|X|R0C1||", 25},
        {"DDESHEET|X|R1C1:R9999C1||", 25},
        {"DDESHEET|X|R1C1", 30},  // no terminator
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(OpenClipboard(Wnd->frameWindow));
        EmptyClipboard();
        if (c.link) {
            // The bars become zeros after the copy, since a zero in the literal would end the
            // string early. The block gets exactly these bytes, so the case without a terminator
            // has none.
            std::string text = c.link;
            for (char& ch : text)
                if (ch == '|')
                    ch = 0;
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, DWORD(text.size()));
            std::memcpy(GlobalLock(block), text.data(), text.size());
            GlobalUnlock(block);
            // The clipboard owns the block from here on, so the test does not free it.
            SetClipboardData(RegisterClipboardFormat("LINK"), block);
        }
        CloseClipboard();
        messages.Answer();
        PasteLink(Wnd->frameWindow);
        ASSERT_FALSE(messages.Numbers().empty()) << (c.link ? c.link : "none");
        EXPECT_EQ(messages.Numbers().back(), c.message) << (c.link ? c.link : "none");
        EXPECT_EQ(table->recordCount, 0u);
        EXPECT_TRUE(ConversationList().empty());
    }
    // The last link, which gave 30, was put on the clipboard and is not removed here, yet the
    // absent table is what gets reported.
    App->currentTable = nullptr;
    messages.Answer();
    PasteLink(Wnd->frameWindow);
    EXPECT_EQ(messages.Numbers().back(), 12);
}

}  // namespace
