// DDE conversations between a client window and the testing API's scriptable peer, with every
// atom and block accounted for; and the packing of lParam and the blocks.
#include <win16/testing.h>
#include <win16/testing_dde.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace win16::test {
namespace {

using win16::testing::DdePeer;
using win16::testing::DdeReply;

std::vector<BYTE> Bytes(const char* text) {
    return std::vector<BYTE>(text, text + std::strlen(text) + 1);
}

// The client side, written the way a program's DDE client keeps the protocol.
struct Client {
    HWND window;
    std::vector<HWND> answered;  // servers that acknowledged the initiate

    static Client*& Current() {
        static Client* c = nullptr;
        return c;
    }
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_DDE_ACK && Current()) {
            // Only the answers to an initiate arrive by SendMessage; they are atoms of the
            // server's, ours to delete.
            Current()->answered.push_back(HWND(static_cast<DWORD>(wParam)));
            GlobalDeleteAtom(LOWORD(static_cast<DWORD>(lParam)));
            GlobalDeleteAtom(HIWORD(static_cast<DWORD>(lParam)));
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    }

    Client() {
        Current() = this;
        WNDCLASS wc;
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = "DdeClient";
        RegisterClass(&wc);
        window =
            CreateWindow("DdeClient", "DDE", 0, 0, 0, 0, 0, HWND(), HMENU(), HINSTANCE(), nullptr);
    }
    ~Client() { Current() = nullptr; }

    HWND Initiate(const char* application, const char* topic) {
        answered.clear();
        ATOM a = application ? GlobalAddAtom(application) : ATOM{0};
        ATOM t = topic ? GlobalAddAtom(topic) : ATOM{0};
        SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, window.value,
                    PackDDElParam(WM_DDE_INITIATE, a, t));
        if (a)
            GlobalDeleteAtom(a);
        if (t)
            GlobalDeleteAtom(t);
        return answered.empty() ? HWND() : answered.front();
    }
    // The next message of that kind for the client; false when none comes.
    bool Await(UINT message, MSG& m) {
        return PeekMessage(&m, window, message, message, PM_REMOVE) != FALSE;
    }
    void Post(HWND server, UINT message, DWORD low, DWORD high) {
        PostMessage(server, message, window.value, PackDDElParam(message, low, high));
    }
    // Posts a transaction on the item and takes the acknowledgement: its status word. The
    // atom comes back in the answer (or is ours again when refused) and is deleted here.
    WORD Transact(HWND server, UINT message, DWORD low, const char* item) {
        ATOM atom = GlobalAddAtom(item);
        Post(server, message, low, atom);
        MSG m;
        if (!Await(WM_DDE_ACK, m))
            return 0xFFFF;
        DWORD status = 0, high = 0;
        UnpackDDElParam(WM_DDE_ACK, m.lParam, &status, &high);
        FreeDDElParam(WM_DDE_ACK, m.lParam);
        GlobalDeleteAtom(static_cast<ATOM>(high));
        return static_cast<WORD>(status);
    }
    // Takes one WM_DDE_DATA: its text; acknowledges when asked and frees what is ours.
    std::string TakeData(bool* response = nullptr) {
        MSG m;
        if (!Await(WM_DDE_DATA, m))
            return "<none>";
        DWORD low = 0, high = 0;
        UnpackDDElParam(WM_DDE_DATA, m.lParam, &low, &high);
        HGLOBAL data(low);
        DDEDATA header;
        std::vector<BYTE> value;
        EXPECT_TRUE(ReadDdeData(data, &header, &value));
        if (response)
            *response = header.fResponse;
        if (header.fAckReq)
            PostMessage(HWND(static_cast<DWORD>(m.wParam)), WM_DDE_ACK, window.value,
                        ReuseDDElParam(m.lParam, WM_DDE_DATA, WM_DDE_ACK, DDE_FACK, high));
        else
            GlobalDeleteAtom(static_cast<ATOM>(high));
        if (header.fRelease)
            GlobalFree(data);
        return value.empty() ? "" : reinterpret_cast<const char*>(value.data());
    }
};

class DdeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        win16::testing::ResetKernel();
        win16::testing::ResetDesktop(640, 480);
        blocks = win16::testing::LiveGlobalBlocks();
    }
    void TearDown() override { win16::testing::ResetDesktop(640, 480); }
    // Every block is freed and no atom of the conversation is left.
    void ExpectAllReleased() {
        EXPECT_EQ(win16::testing::LiveGlobalBlocks(), blocks);
        for (const char* name : {"SHEET", "BOOK1.XLS", "R1C1", "R2C1", "System"})
            EXPECT_EQ(GlobalFindAtom(name), 0) << name;
    }
    std::size_t blocks = 0;
};

TEST_F(DdeTest, AConversationWithThePeerReleasesEveryAtomAndBlock) {
    DdePeer peer("SHEET", "BOOK1.XLS");
    peer.setItem("R2C1", CF_TEXT, Bytes("17"));
    Client client;

    HWND server = client.Initiate("sheet", "book1.xls");
    ASSERT_EQ(server, peer.window());
    EXPECT_EQ(peer.client(), client.window);

    // A hot link that asks for acknowledgements.
    HGLOBAL options = MakeDdeAdvise(DDEADVISE{false, true, CF_TEXT});
    ATOM item = GlobalAddAtom("R1C1");
    client.Post(server, WM_DDE_ADVISE, options.value, item);
    MSG m;
    ASSERT_TRUE(client.Await(WM_DDE_ACK, m));
    DWORD status = 0, high = 0;
    UnpackDDElParam(WM_DDE_ACK, m.lParam, &status, &high);
    EXPECT_TRUE(UnpackDdeAck(static_cast<WORD>(status)).fAck);
    EXPECT_EQ(high, item);
    GlobalDeleteAtom(item);
    EXPECT_EQ(peer.advised(), std::vector<std::string>{"R1C1"});

    ASSERT_TRUE(peer.sendData("r1c1", Bytes("42")));
    EXPECT_EQ(client.TakeData(), "42");
    win16::testing::RunUntilIdle();  // the peer takes the acknowledgement
    ASSERT_FALSE(peer.received().empty());
    EXPECT_EQ(peer.received().back().message, WM_DDE_ACK);
    EXPECT_EQ(peer.received().back().item, "R1C1");
    EXPECT_EQ(peer.received().back().flags, DDE_FACK);

    // A one-time request.
    ATOM request = GlobalAddAtom("R2C1");
    client.Post(server, WM_DDE_REQUEST, CF_TEXT, request);
    bool response = false;
    EXPECT_EQ(client.TakeData(&response), "17");
    EXPECT_TRUE(response);

    EXPECT_EQ(client.Transact(server, WM_DDE_UNADVISE, CF_TEXT, "R1C1"), DDE_FACK);
    EXPECT_TRUE(peer.advised().empty());

    // An execute's commands come back with the acknowledgement and are the client's to free.
    HGLOBAL commands = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 32);
    std::strcpy(static_cast<char*>(GlobalLock(commands)), "[OPEN(\"BOOK1.XLS\")]");
    GlobalUnlock(commands);
    client.Post(server, WM_DDE_EXECUTE, 0, commands.value);
    ASSERT_TRUE(client.Await(WM_DDE_ACK, m));
    UnpackDDElParam(WM_DDE_ACK, m.lParam, &status, &high);
    EXPECT_EQ(status, DDE_FACK);
    EXPECT_EQ(high, commands.value);
    GlobalFree(commands);
    EXPECT_EQ(peer.received().back().command, "[OPEN(\"BOOK1.XLS\")]");

    // A poke with fRelease: accepted, the peer frees the data.
    HGLOBAL poke = MakeDdePoke(DDEPOKE{true, CF_TEXT}, Bytes("99"));
    EXPECT_EQ(client.Transact(server, WM_DDE_POKE, poke.value, "R1C1"), DDE_FACK);
    EXPECT_EQ(peer.received().back().message, WM_DDE_POKE);
    EXPECT_EQ(peer.received().back().value, Bytes("99"));

    client.Post(server, WM_DDE_TERMINATE, 0, 0);
    ASSERT_TRUE(client.Await(WM_DDE_TERMINATE, m));
    EXPECT_EQ(HWND(static_cast<DWORD>(m.wParam)), server);
    EXPECT_FALSE(peer.client());
    ExpectAllReleased();
}

TEST_F(DdeTest, ThePeerAnswersAnInitiateAsScripted) {
    struct Case {
        const char* application;
        const char* topic;
        DdeReply reply;
        std::size_t answers;
    };
    const Case cases[] = {
        {"SHEET", "BOOK1.XLS", DdeReply::Accept, 1},  {nullptr, nullptr, DdeReply::Accept, 1},
        {"SHEET", nullptr, DdeReply::Accept, 1},      {"SHEET", "OTHER.XLS", DdeReply::Accept, 0},
        {"WRITER", "BOOK1.XLS", DdeReply::Accept, 0}, {"SHEET", "BOOK1.XLS", DdeReply::Refuse, 0},
        {"SHEET", "BOOK1.XLS", DdeReply::Silent, 0},  {"SHEET", "BOOK1.XLS", DdeReply::Twice, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.application ? c.application : "*") + " " +
                     (c.topic ? c.topic : "*"));
        DdePeer peer("SHEET", "BOOK1.XLS");
        peer.setReply(WM_DDE_INITIATE, c.reply);
        Client client;
        client.Initiate(c.application, c.topic);
        EXPECT_EQ(client.answered.size(), c.answers);
        ASSERT_FALSE(peer.received().empty());
        EXPECT_EQ(peer.received().front().message, WM_DDE_INITIATE);
        ExpectAllReleased();
        DestroyWindow(client.window);
    }
}

TEST_F(DdeTest, ThePeerRefusesStaysSilentOrAnswersTwice) {
    DdePeer peer("SHEET", "BOOK1.XLS");
    peer.setItem("R1C1", CF_TEXT, Bytes("5"));
    Client client;
    HWND server = client.Initiate("SHEET", "BOOK1.XLS");
    ASSERT_TRUE(server);

    // Refused: the options block and the atom are the client's again.
    peer.setReply(WM_DDE_ADVISE, DdeReply::Refuse);
    HGLOBAL options = MakeDdeAdvise(DDEADVISE{false, false, CF_TEXT});
    EXPECT_EQ(client.Transact(server, WM_DDE_ADVISE, options.value, "R1C1"), 0);
    GlobalFree(options);
    EXPECT_TRUE(peer.advised().empty());

    peer.setReply(WM_DDE_ADVISE, DdeReply::Busy);
    options = MakeDdeAdvise(DDEADVISE{false, false, CF_TEXT});
    EXPECT_EQ(client.Transact(server, WM_DDE_ADVISE, options.value, "R1C1"), DDE_FBUSY);
    GlobalFree(options);

    // A request for an item the peer has no value for is refused.
    EXPECT_EQ(client.Transact(server, WM_DDE_REQUEST, CF_TEXT, "R9C9"), 0);

    // Silent: nothing comes back however long the client looks; the peer took the atom.
    peer.setReply(WM_DDE_ADVISE, DdeReply::Silent);
    options = MakeDdeAdvise(DDEADVISE{false, false, CF_TEXT});
    EXPECT_EQ(client.Transact(server, WM_DDE_ADVISE, options.value, "R1C1"), 0xFFFF);
    EXPECT_EQ(GlobalFindAtom("R1C1"), 0);

    // Twice: two answers, each with its own atom and data.
    peer.setReply(WM_DDE_REQUEST, DdeReply::Twice);
    client.Post(server, WM_DDE_REQUEST, CF_TEXT, GlobalAddAtom("R1C1"));
    EXPECT_EQ(client.TakeData(), "5");
    EXPECT_EQ(client.TakeData(), "5");
    EXPECT_EQ(client.TakeData(), "<none>");

    client.Post(server, WM_DDE_TERMINATE, 0, 0);
    MSG m;
    EXPECT_TRUE(client.Await(WM_DDE_TERMINATE, m));
    ExpectAllReleased();
}

TEST_F(DdeTest, ThePeerEndsTheConversationAndFreesWhatItKept) {
    std::size_t before = blocks;
    {
        DdePeer peer("SHEET", "BOOK1.XLS");
        Client client;
        HWND server = client.Initiate("SHEET", "BOOK1.XLS");
        HGLOBAL options = MakeDdeAdvise(DDEADVISE{true, false, CF_TEXT});
        EXPECT_EQ(client.Transact(server, WM_DDE_ADVISE, options.value, "R1C1"), DDE_FACK);
        // With fDeferUpd the data message carries no data, only the item.
        ASSERT_TRUE(peer.sendData("R1C1", Bytes("1")));
        MSG m;
        ASSERT_TRUE(client.Await(WM_DDE_DATA, m));
        DWORD low = 1, high = 0;
        UnpackDDElParam(WM_DDE_DATA, m.lParam, &low, &high);
        EXPECT_EQ(low, 0u);
        GlobalDeleteAtom(static_cast<ATOM>(high));
        EXPECT_FALSE(peer.sendData("R2C1", Bytes("1")));

        ASSERT_TRUE(peer.terminate());
        ASSERT_TRUE(client.Await(WM_DDE_TERMINATE, m));
        PostMessage(server, WM_DDE_TERMINATE, client.window.value, 0);
        win16::testing::RunUntilIdle();
        EXPECT_FALSE(peer.client());
        EXPECT_FALSE(client.Await(WM_DDE_TERMINATE, m));  // the peer does not answer its own
    }
    EXPECT_EQ(win16::testing::LiveGlobalBlocks(), before);
    {
        // A peer that goes with an advise still standing frees the options it kept.
        DdePeer peer("SHEET", "BOOK1.XLS");
        Client client;
        HWND server = client.Initiate("SHEET", "BOOK1.XLS");
        HGLOBAL options = MakeDdeAdvise(DDEADVISE{false, false, CF_TEXT});
        EXPECT_EQ(client.Transact(server, WM_DDE_ADVISE, options.value, "R1C1"), DDE_FACK);
    }
    ExpectAllReleased();
}

TEST_F(DdeTest, MessagesToAnotherTaskWaitForTheProgramToYield) {
    DdePeer peer("SHEET", "BOOK1.XLS");
    Client client;
    HWND server = client.Initiate("SHEET", "BOOK1.XLS");
    PostMessage(server, WM_DDE_TERMINATE, client.window.value, 0);
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, HWND(), WM_DDE_FIRST, WM_DDE_LAST, PM_NOREMOVE | PM_NOYIELD));
    EXPECT_EQ(peer.received().size(), 1u);  // only the initiate so far
    EXPECT_TRUE(PeekMessage(&m, client.window, WM_DDE_TERMINATE, WM_DDE_TERMINATE, PM_REMOVE));
    EXPECT_EQ(peer.received().size(), 2u);
}

TEST(DdeLParam, PacksTwoFullValuesAndInitiateAsWords) {
    LPARAM p = PackDDElParam(WM_DDE_DATA, 0x12345678u, 0xC001u);
    DWORD low = 0, high = 0;
    ASSERT_TRUE(UnpackDDElParam(WM_DDE_DATA, p, &low, &high));
    EXPECT_EQ(low, 0x12345678u);
    EXPECT_EQ(high, 0xC001u);
    EXPECT_TRUE(FreeDDElParam(WM_DDE_DATA, p));
    // The status word of an acknowledgement stays in the low word.
    EXPECT_EQ(LOWORD(static_cast<DWORD>(PackDDElParam(WM_DDE_ACK, DDE_FACK, 0xC002u))), DDE_FACK);
    EXPECT_EQ(PackDDElParam(WM_DDE_INITIATE, 0xC001u, 0xC002u), MAKELPARAM(0xC001, 0xC002));
    EXPECT_EQ(PackDdeAck(DDEACK{7, true, false}), DDE_FBUSY | 7);
}

TEST(DdeBlocks, AreWrittenAndReadFieldByField) {
    win16::testing::ResetKernel();
    const BYTE value[] = {'h', 'i', 0};
    HGLOBAL data = MakeDdeData(DDEDATA{true, true, false, CF_TEXT}, value);
    ASSERT_EQ(GlobalSize(data), 7u);
    auto* raw = static_cast<const BYTE*>(GlobalLock(data));
    EXPECT_EQ(raw[0], 0x00);
    EXPECT_EQ(raw[1], 0x30);  // fRelease and fResponse in the flags' high byte
    EXPECT_EQ(raw[2], CF_TEXT);
    GlobalUnlock(data);
    DDEDATA header;
    std::vector<BYTE> got;
    ASSERT_TRUE(ReadDdeData(data, &header, &got));
    EXPECT_TRUE(header.fResponse && header.fRelease && !header.fAckReq);
    EXPECT_EQ(got, std::vector<BYTE>(value, value + 3));
    GlobalFree(data);

    HGLOBAL advise = MakeDdeAdvise(DDEADVISE{true, true, 0xC005});
    DDEADVISE options;
    ASSERT_TRUE(ReadDdeAdvise(advise, &options));
    EXPECT_TRUE(options.fDeferUpd && options.fAckReq);
    EXPECT_EQ(options.cfFormat, 0xC005);
    GlobalFree(advise);

    HGLOBAL tooShort = GlobalAlloc(GMEM_MOVEABLE, 3);
    EXPECT_FALSE(ReadDdePoke(tooShort, nullptr, nullptr));
    GlobalFree(tooShort);
    EXPECT_FALSE(ReadDdeData(HGLOBAL(), nullptr, nullptr));
}

}  // namespace
}  // namespace win16::test
