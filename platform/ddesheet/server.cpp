// The spreadsheet's DDE windows.
#include "server.h"

#include <groups.h>  // progman's execute-command parser, shared by our servers

#include <dde.h>
#include <win16/kernel_files.h>

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <list>
#include <optional>

namespace ddesheet {

namespace {

// Answers DDE clients with the cells of open sheets, by window messages. The main window hears
// WM_DDE_INITIATE and makes one more window for each conversation; ConversationProc finds the
// conversation by that window and passes its messages to onMessage. Requests and advises get their
// bytes from dataOf, while Server::refresh rereads changed files and sends advised items whose
// bytes differ from the last ones. The window procedures reach the state through `served`, which
// the Server's constructor sets. Atoms and memory blocks change owner with the messages, so each
// handler settles who frees them, also when posting fails.
constexpr char kMainClass[] = "DdeSheet";
constexpr char kConversationClass[] = "DdeSheetConversation";
constexpr char kSystem[] = "System";

bool SameText(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

std::string AtomText(ATOM atom) {
    // The zeroed buffer makes atom 0, which stands for no name, read as an empty string.
    char name[256] = {};
    if (atom)
        GlobalGetAtomName(atom, name, sizeof name);
    return name;
}

// Registering the same name again gives the same number, so the format can be asked for on each
// use.
UINT BiffFormat() { return RegisterClipboardFormat("BIFF"); }

struct FileStamp {
    // No real file has size -1, so a file that cannot be looked up differs from one that can, and
    // both its going and its coming back count as a change.
    long long mtime = 0, size = -1;
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& hostPath) {
    struct stat st{};
    if (stat(hostPath.c_str(), &st) != 0)
        return {};
    return {static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
            static_cast<long long>(st.st_size)};
}

}  // namespace

struct Server::State {
    struct Sheet {
        std::string topic;  // the DOS name
        std::string hostPath;
        Cells cells;
        FileStamp stamp;
    };
    struct Advise {
        std::string item;
        UINT format = 0;
        DDEADVISE options;
        HGLOBAL block;  // the client's options, ours while the loop lasts
        // The bytes the client is taken to know: the item's data when the loop began, then
        // whatever was last announced. refresh sends only when the data differs from this.
        std::vector<BYTE> last;
    };
    struct Conversation {
        // The first window is ours and made for this conversation; the second is the client's, to
        // which the answers are posted.
        HWND window, client;
        std::string topic;  // a sheet's topic, or "System"
        std::vector<Advise> advises;
        std::vector<std::pair<ATOM, HGLOBAL>> awaitingAck;  // hot data sent with fAckReq
    };

    std::string application;
    bool otherTask = false;
    HWND main;
    // Lists keep references to their elements good while others are added: an execute command may
    // open a sheet, and an initiate may add a conversation, while others are in use.
    std::list<Sheet> sheets;
    std::list<Conversation> conversations;

    // A topic matches by the sheet's own topic or by the bare file name, in either case of
    // letters: a file /data/sales.csv is also found as SALES.CSV. When several match, the one
    // opened first is taken.
    Sheet* findSheet(const std::string& topic) {
        for (Sheet& s : sheets)
            if (SameText(s.topic, topic) ||
                SameText(std::filesystem::path(s.hostPath).filename().string(), topic))
                return &s;
        return nullptr;
    }
    // The pointer holds until end() removes the conversation. onInitiate also uses a null result
    // to tell that a window is not one of ours.
    Conversation* findConversation(HWND window) {
        for (Conversation& c : conversations)
            if (c.window == window)
                return &c;
        return nullptr;
    }

    std::string open(const std::string& name);
    std::optional<std::vector<BYTE>> dataOf(const Conversation& c, const std::string& item,
                                            UINT format);
    bool copyLink(const std::string& topic, const std::string& item);

    void onInitiate(HWND from, ATOM applicationAtom, ATOM topicAtom);
    void answerInitiate(HWND client, const std::string& topic);
    void onMessage(Conversation& c, UINT message, LPARAM lParam);
    void onRequest(Conversation& c, LPARAM lParam);
    void onAdvise(Conversation& c, LPARAM lParam);
    void onUnadvise(Conversation& c, LPARAM lParam);
    void onExecute(Conversation& c, LPARAM lParam);
    void onAck(Conversation& c, LPARAM lParam);
    bool sendHot(Conversation& c, Advise& a, const std::vector<BYTE>& data);
    void end(Conversation& c, bool answer);
    // The answer is packed into the incoming lParam, which must not be unpacked again afterwards.
    // `high` goes back to the client: the item's atom or, for an execute, the handle of the
    // commands. If posting fails nobody will receive the atom, so it is deleted here; an execute's
    // handle is left out because it is no atom.
    void ack(const Conversation& c, UINT in, LPARAM lParam, bool positive, DWORD high) {
        LPARAM answer = ReuseDDElParam(lParam, in, WM_DDE_ACK,
                                       PackDdeAck(DDEACK{0, false, positive}), high);
        if (!PostMessage(c.client, WM_DDE_ACK, c.window.value, answer) && in != WM_DDE_EXECUTE &&
            high)
            GlobalDeleteAtom(static_cast<ATOM>(high));
    }
};

namespace {

// A window procedure gets no pointer to its server, so the state is found here. There is one slot:
// a Server built later takes it over.
Server::State* served = nullptr;

LRESULT MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // An initiate carries its two atoms directly in the words of lParam, the application low and
    // the topic high, unlike the later messages that go through UnpackDDElParam.
    if (message == WM_DDE_INITIATE && served) {
        auto value = static_cast<DWORD>(lParam);
        served->onInitiate(HWND(static_cast<DWORD>(wParam)), LOWORD(value), HIWORD(value));
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT ConversationProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // An initiate is left to the default procedure here, so that only the main window answers one,
    // even when a broadcast reaches the conversation windows too.
    if (message < WM_DDE_FIRST || message > WM_DDE_LAST || message == WM_DDE_INITIATE ||
        !served)
        return DefWindowProc(hwnd, message, wParam, lParam);
    Server::State::Conversation* c = served->findConversation(hwnd);
    if (!c || HWND(static_cast<DWORD>(wParam)) != c->client) {
        // Not our client's: refuse what carries an item, take nothing else.
        return 0;
    }
    served->onMessage(*c, message, lParam);
    return 0;
}

}  // namespace

// Returns the topic under which the sheet is served, or an empty string when the file cannot be
// found or read; callers take the empty string as failure.
std::string Server::State::open(const std::string& name) {
    std::string hostPath = name;
    // The name is tried as a host path first, and only when nothing exists there is it translated
    // as a DOS path.
    if (!std::filesystem::exists(hostPath)) {
        auto host = win16::DosToHost(name);
        if (!host.ok)
            return "";
        hostPath = host.hostPath;
    }
    std::error_code error;
    hostPath = std::filesystem::absolute(hostPath, error).string();
    auto cells = ReadCsvFile(hostPath);
    if (!cells)
        return "";
    // A file that has no DOS name is served under its bare file name.
    std::string topic = win16::HostToDos(hostPath);
    if (topic.empty())
        topic = std::filesystem::path(hostPath).filename().string();
    // A sheet already open under this topic is kept, and the cells just read are dropped; its own
    // changes come in through refresh.
    if (Sheet* s = findSheet(topic))
        return s->topic;
    sheets.push_back(Sheet{topic, hostPath, std::move(*cells), StampOf(hostPath)});
    return topic;
}

// Builds the bytes of one item for requests, new advises and refresh alike. One nullopt covers
// every refusal: an unknown item or topic, a bad range, too many cells or a format not served.
std::optional<std::vector<BYTE>> Server::State::dataOf(const Conversation& c,
                                                       const std::string& item, UINT format) {
    if (c.topic == kSystem) {
        if (format != CF_TEXT)
            return std::nullopt;
        std::string text;
        if (SameText(item, "Topics")) {
            text = kSystem;
            for (const Sheet& s : sheets)
                text += "\t" + s.topic;
        } else if (SameText(item, "SysItems")) {
            text = "SysItems\tTopics\tFormats";
        } else if (SameText(item, "Formats")) {
            text = "BIFF\tTEXT";
        } else {
            return std::nullopt;
        }
        // The added 1 takes in the string's terminating zero, as CF_TEXT needs it.
        return std::vector<BYTE>(text.c_str(), text.c_str() + text.size() + 1);
    }
    Sheet* sheet = findSheet(c.topic);
    auto range = ParseRange(item);
    if (!sheet || !range)
        return std::nullopt;
    // The client may name a range far larger than the sheet, and cells beyond it are served as
    // empty ones, so the count is checked before anything is built. R1C1:R10C3 counts 10 * 3 = 30.
    // ParseRange refuses reversed corners, so both factors are at least 1.
    long cells = long(range->lastRow - range->firstRow + 1) *
                 long(range->lastColumn - range->firstColumn + 1);
    if (cells > kMaxCells)
        return std::nullopt;
    if (format == CF_TEXT)
        return TextOfRange(sheet->cells, *range);
    if (format == BiffFormat())
        return BiffOfRange(sheet->cells, *range);
    return std::nullopt;
}

// Atom 0 is a wildcard: no application matches any server, and no topic asks for a conversation on
// each topic, "System" included. When nothing matches, no answer is sent at all, which is how DDE
// refuses an initiate.
void Server::State::onInitiate(HWND from, ATOM applicationAtom, ATOM topicAtom) {
    if (!from || findConversation(from) || from == main)
        return;  // our own windows never start a conversation with us
    if (applicationAtom && !SameText(AtomText(applicationAtom), application))
        return;
    if (!topicAtom) {
        answerInitiate(from, kSystem);
        for (const Sheet& s : sheets)
            answerInitiate(from, s.topic);
        return;
    }
    std::string topic = AtomText(topicAtom);
    if (SameText(topic, kSystem))
        answerInitiate(from, kSystem);
    else if (Sheet* s = findSheet(topic))
        answerInitiate(from, s->topic);
}

void Server::State::answerInitiate(HWND client, const std::string& topic) {
    HWND window = CreateWindow(kConversationClass, application.c_str(), 0, 0, 0, 0, 0, HWND(),
                               HMENU(), HINSTANCE(), nullptr);
    if (!window)
        return;
    if (otherTask)
        win16::ServeAsOtherTask(window);
    // The conversation must be listed before the client hears of it, because the client may write
    // to the new window while SendMessage is still running, and ConversationProc drops messages
    // for a window it cannot find.
    conversations.push_back(Conversation{window, client, topic, {}, {}});
    // The acknowledgement of an initiate is sent, not posted, since the client collects the
    // answers while its own initiate call is still running. The two atoms are added anew for each
    // answer and pass to the client.
    SendMessage(client, WM_DDE_ACK, window.value,
                MAKELPARAM(GlobalAddAtom(application.c_str()), GlobalAddAtom(topic.c_str())));
}

void Server::State::onMessage(Conversation& c, UINT message, LPARAM lParam) {
    switch (message) {
        case WM_DDE_REQUEST:
            return onRequest(c, lParam);
        case WM_DDE_ADVISE:
            return onAdvise(c, lParam);
        case WM_DDE_UNADVISE:
            return onUnadvise(c, lParam);
        case WM_DDE_EXECUTE:
            return onExecute(c, lParam);
        case WM_DDE_ACK:
            return onAck(c, lParam);
        case WM_DDE_TERMINATE:
            // end() destroys the conversation, so `c` must not be touched after this call.
            return end(c, true);
        case WM_DDE_POKE: {
            DWORD low = 0, high = 0;
            UnpackDDElParam(message, lParam, &low, &high);
            ack(c, message, lParam, false, high);  // read-only: the data stays the client's
            return;
        }
        default:
            return;
    }
}

void Server::State::onRequest(Conversation& c, LPARAM lParam) {
    DWORD format = 0, atom = 0;
    UnpackDDElParam(WM_DDE_REQUEST, lParam, &format, &atom);
    // The atom's text is read first, since the atom itself travels back with the answer.
    auto data = dataOf(c, AtomText(static_cast<ATOM>(atom)), format);
    HGLOBAL block;
    if (data)
        block = MakeDdeData(DDEDATA{true, true, false, static_cast<UINT>(format)}, *data);
    // No data and no memory for the block end the same way, in a negative answer.
    if (!block) {
        ack(c, WM_DDE_REQUEST, lParam, false, atom);
        return;
    }
    LPARAM answer = ReuseDDElParam(lParam, WM_DDE_REQUEST, WM_DDE_DATA, block.value, atom);
    // Once posted, the block and the atom are the client's to free. If posting fails, both are
    // still ours.
    if (!PostMessage(c.client, WM_DDE_DATA, c.window.value, answer)) {
        GlobalFree(block);
        GlobalDeleteAtom(static_cast<ATOM>(atom));
    }
}

// Starts an advise loop, or replaces one. The options block changes hands only with a positive
// answer, so each refusal must come before the block is stored.
void Server::State::onAdvise(Conversation& c, LPARAM lParam) {
    DWORD low = 0, atom = 0;
    UnpackDDElParam(WM_DDE_ADVISE, lParam, &low, &atom);
    HGLOBAL block(low);
    DDEADVISE options;
    std::string item = AtomText(static_cast<ATOM>(atom));
    std::optional<std::vector<BYTE>> data;
    // The data is built at once, both to prove that the item can be served and to have something
    // to compare later data with.
    if (ReadDdeAdvise(block, &options))
        data = dataOf(c, item, options.cfFormat);
    if (!data || c.topic == kSystem) {
        ack(c, WM_DDE_ADVISE, lParam, false, atom);  // the options stay the client's
        return;
    }
    // Item and format together identify a loop, so one client can have the same range advised as
    // text and as BIFF side by side.
    auto same = std::find_if(c.advises.begin(), c.advises.end(), [&](const Advise& a) {
        return SameText(a.item, item) && a.format == options.cfFormat;
    });
    if (same != c.advises.end()) {
        GlobalFree(same->block);  // a new advise of the same item takes the old one's place
        c.advises.erase(same);
    }
    // The present data is stored as known and not sent; the first message of the loop comes with
    // the first change.
    c.advises.push_back(Advise{item, options.cfFormat, options, block, std::move(*data)});
    ack(c, WM_DDE_ADVISE, lParam, true, atom);
}

void Server::State::onUnadvise(Conversation& c, LPARAM lParam) {
    DWORD format = 0, atom = 0;
    UnpackDDElParam(WM_DDE_UNADVISE, lParam, &format, &atom);
    std::string item = AtomText(static_cast<ATOM>(atom));
    bool any = false;
    std::erase_if(c.advises, [&](const Advise& a) {
        // A zero atom matches every item and a zero format every format, so a message with both
        // zero ends all loops of the conversation.
        bool match = (!atom || SameText(a.item, item)) && (!format || a.format == format);
        if (match)
            GlobalFree(a.block);
        any = any || match;
        return match;
    });
    // The answer is positive when at least one loop was ended.
    ack(c, WM_DDE_UNADVISE, lParam, any, atom);
}

void Server::State::onExecute(Conversation& c, LPARAM lParam) {
    DWORD low = 0, high = 0;
    UnpackDDElParam(WM_DDE_EXECUTE, lParam, &low, &high);
    std::string text;
    if (const char* p = static_cast<const char*>(GlobalLock(HGLOBAL(high)))) {
        // The search for the terminating zero stops at the block's size, so commands without one
        // are not read past their end.
        text.assign(p, strnlen(p, GlobalSize(HGLOBAL(high))));
        GlobalUnlock(HGLOBAL(high));
    }
    auto commands = progman::ParseCommands(text);
    // Text that does not parse, or holds no command, is answered negatively.
    bool done = commands && !commands->empty();
    if (commands)
        for (const progman::Command& command : *commands) {
            // The call stands left of && so that a command still runs after an earlier one has
            // failed; the single answer is positive only when all succeeded.
            if (SameText(command.name, "OPEN") && command.arguments.size() == 1)
                done = !open(command.arguments[0]).empty() && done;
            else if (SameText(command.name, "COPY") && command.arguments.size() == 1 &&
                     c.topic != kSystem)
                done = copyLink(c.topic, command.arguments[0]) && done;
            else
                done = false;
        }
    ack(c, WM_DDE_EXECUTE, lParam, done, high);  // the commands go back to the client
}

void Server::State::onAck(Conversation& c, LPARAM lParam) {
    DWORD status = 0, atom = 0;
    UnpackDDElParam(WM_DDE_ACK, lParam, &status, &atom);
    // Data sent twice for one item carries the same atom, so the search takes the oldest entry
    // still waiting. An answer that matches none is ignored.
    auto it = std::find_if(c.awaitingAck.begin(), c.awaitingAck.end(),
                           [&](const auto& p) { return p.first == atom; });
    if (it == c.awaitingAck.end())
        return;
    if (!UnpackDdeAck(static_cast<WORD>(status)).fAck && it->second)
        GlobalFree(it->second);  // refused: the data is ours again
    // Gives back the use of the atom that sendHot added for this message.
    GlobalDeleteAtom(static_cast<ATOM>(atom));
    c.awaitingAck.erase(it);
}

// Tells the client that an item has changed. It returns false when the block cannot be made or the
// message not posted, and then `last` stays as it was, so the next refresh finds the difference
// again and retries.
bool Server::State::sendHot(Conversation& c, Advise& a, const std::vector<BYTE>& data) {
    HGLOBAL block;
    // With fDeferUpd the client wants only the notice: the block stays null, and the client
    // fetches the data with a request when it needs it.
    if (!a.options.fDeferUpd) {
        block = MakeDdeData(DDEDATA{false, true, a.options.fAckReq, a.format}, data);
        if (!block)
            return false;
    }
    ATOM atom = GlobalAddAtom(a.item.c_str());
    if (!PostMessage(c.client, WM_DDE_DATA, c.window.value,
                     PackDDElParam(WM_DDE_DATA, block.value, atom))) {
        if (block)
            GlobalFree(block);
        GlobalDeleteAtom(atom);
        return false;
    }
    a.last = data;
    // The atom and the block are kept until onAck, which alone learns whether the client took the
    // data. The block is null for a deferred update.
    if (a.options.fAckReq)
        c.awaitingAck.emplace_back(atom, block);
    return true;
}

void Server::State::end(Conversation& c, bool answer) {
    // The terminate is posted while the conversation's window still exists, since it names that
    // window as the sender.
    if (answer)
        PostMessage(c.client, WM_DDE_TERMINATE, c.window.value, 0);
    for (Advise& a : c.advises)
        GlobalFree(a.block);
    for (auto& [atom, block] : c.awaitingAck)
        GlobalDeleteAtom(atom);  // the data went with fRelease: the client's now
    // The handle is copied because remove_if destroys `c`. The conversation leaves the list before
    // its window goes, so nothing that arrives during DestroyWindow can find it.
    HWND window = c.window;
    conversations.remove_if([&](const Conversation& x) { return x.window == window; });
    DestroyWindow(window);
}

bool Server::State::copyLink(const std::string& topic, const std::string& item) {
    Sheet* sheet = findSheet(topic);
    if (!sheet)
        return false;
    // An empty item stands for the whole used range.
    auto range = item.empty() ? std::optional<Range>(UsedRange(sheet->cells)) : ParseRange(item);
    if (!range)
        return false;
    // The link format is application, topic and item, each ended by a zero, with one more zero at
    // the end: DDESHEET, the topic, R1C1:R2C2 and then two zeros. The zeros are added as
    // characters because a "\0" literal would add nothing.
    std::string link = application + '\0' + sheet->topic + '\0' + RangeName(*range) + '\0' + '\0';
    std::vector<BYTE> biff = BiffOfRange(sheet->cells, *range),
                      text = TextOfRange(sheet->cells, *range);
    // The clipboard wants each format in a movable global block of its own.
    auto block = [](const BYTE* bytes, std::size_t size) {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(size));
        if (void* p = h ? GlobalLock(h) : nullptr) {
            std::memcpy(p, bytes, size);
            GlobalUnlock(h);
        }
        return h;
    };
    if (!OpenClipboard(main))
        return false;
    // Emptying makes our main window the clipboard's owner. The blocks set afterwards belong to
    // the clipboard, so they are not freed here.
    EmptyClipboard();
    // Formats are listed to readers in the order they were set, so the link comes first and plain
    // text last.
    SetClipboardData(RegisterClipboardFormat("LINK"),
                     block(reinterpret_cast<const BYTE*>(link.data()), link.size()));
    SetClipboardData(BiffFormat(), block(biff.data(), biff.size()));
    SetClipboardData(CF_TEXT, block(text.data(), text.size()));
    CloseClipboard();
    return true;
}

Server::Server(std::string application, bool otherTask) : state_(std::make_unique<State>()) {
    state_->application = std::move(application);
    state_->otherTask = otherTask;
    // Set before the windows are made, so that MainProc can answer as soon as the main window
    // exists.
    served = state_.get();
    WNDCLASS wc;
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = kMainClass;
    RegisterClass(&wc);
    wc.lpfnWndProc = ConversationProc;
    wc.lpszClassName = kConversationClass;
    RegisterClass(&wc);
    // The window is never shown, but it must be a top-level one, since those are what a client's
    // broadcast initiate reaches.
    state_->main = CreateWindow(kMainClass, state_->application.c_str(), WS_OVERLAPPEDWINDOW, 0,
                                0, 0, 0, HWND(), HMENU(), HINSTANCE(), nullptr);
    if (otherTask && state_->main)
        win16::ServeAsOtherTask(state_->main);
}

Server::~Server() {
    // Each call of end() removes the first conversation and tells its client, so the loop runs
    // until the list is empty. The main window goes only after that.
    while (!state_->conversations.empty())
        state_->end(state_->conversations.front(), true);
    if (state_->main)
        DestroyWindow(state_->main);
    // A Server built later may hold the slot by now, and then it is left alone.
    if (served == state_.get())
        served = nullptr;
}

HWND Server::window() const { return state_->main; }
std::string Server::open(const std::string& name) { return state_->open(name); }
bool Server::copyLink(const std::string& topic, const std::string& item) {
    return state_->copyLink(topic, item);
}
int Server::conversations() const { return static_cast<int>(state_->conversations.size()); }
int Server::advises() const {
    int n = 0;
    for (const auto& c : state_->conversations)
        n += static_cast<int>(c.advises.size());
    return n;
}

// Meant to be called again and again: it rereads the files whose stamp has changed, then sends
// advised data that differs. It returns true when at least one message was posted.
bool Server::refresh() {
    bool sent = false;
    for (State::Sheet& s : state_->sheets) {
        FileStamp now = StampOf(s.hostPath);
        if (now == s.stamp)
            continue;
        // The stamp is taken over even if the reading then fails. The old cells stay in service,
        // and the file is read again only when its stamp changes once more.
        s.stamp = now;
        if (auto cells = ReadCsvFile(s.hostPath))
            s.cells = std::move(*cells);
    }
    // All loops are compared, not only those on files just reread, which gives a send that failed
    // earlier its next try.
    for (State::Conversation& c : state_->conversations)
        for (State::Advise& a : c.advises) {
            auto data = state_->dataOf(c, a.item, a.format);
            // sendHot stands left of || so that it runs for each changed item, also after one has
            // been sent.
            if (data && *data != a.last)
                sent = state_->sendHot(c, a, *data) || sent;
        }
    return sent;
}

}  // namespace ddesheet
