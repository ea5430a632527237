// Reconnecting the DDE links of a drawing that is opened.
#include "exchange/ddefile.h"

#include "app/dialogs.h"
#include "app/memory.h"
#include "app/messages.h"
#include "app/shell.h"
#include "exchange/ddeconv.h"
#include "resources/korva_ids.h"

#include <dde.h>
#include <win16/desktop.h>

#include <algorithm>
#include <chrono>
#include <cstring>

// Puts the conversations stored in a drawing back on live DDE servers and moves its link items
// onto the program's own conversation numbers. TakeDdeLinks pulls the names out of an opened
// document; ConnectDrawingLinks asks for the choice, connects the name pairs, then rewrites,
// advises and requests the items of the records. The dialog procedure returns its answer through
// DdeReadChoice and reads its program list from programsText, so both serve one drawing at a time.
// Saving goes the other way: the current conversation list is encoded into the document just for
// the length of the save.
BYTE DdeReadChoice = 0;

namespace {

constexpr int kMsgNotAccepting = 30;
constexpr int kMsgCannotExecute = 31;
// Fills the place table at the start, so a pair that could not be added leaves its items on this
// number.
constexpr WORD kNoConversation = 0xFFFF;

std::string programsText;  // what the DDE Options dialog names

// A program name the drawing may start: a bare name, never a path.
bool IsBareProgramName(const std::string& application) {
    // SHEET and SHEET.exe pass, ..\SHEET and C:SHEET do not. The cast to unsigned keeps characters
    // from 128 up from comparing below 32 where char is signed.
    return !application.empty() &&
           application.find_first_of("\\/:") == std::string::npos &&
           std::none_of(application.begin(), application.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 32; });
}

// A program just started needs a moment to make its window: its System topic is asked for
// again until it answers or the DDE time-out passes.
HWND InitiateStarted(const std::string& application) {
    const char* text = std::getenv("KORVA_DDE_TIMEOUT_MS");
    // Unset, zero, negative or non-numeric text gives 5000.
    int timeout = text && std::atoi(text) > 0 ? std::atoi(text) : 5000;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    for (;;) {
        if (HWND system = DdeInitiate(application.c_str(), "System"))
            return system;
        // Tested after the attempt, so the topic is asked for at least once however short the
        // time-out.
        if (!win16::OnSharedDesktop() || std::chrono::steady_clock::now() > deadline)
            return HWND();
        win16::WaitForOtherPrograms(50);
    }
}

// Opens the topic through the server's System conversation, then asks for the topic again.
HWND OpenThroughSystem(HWND system, const std::string& application, const std::string& topic) {
    bool opened = DdeExecuteOpen(system, topic);
    // The System conversation is not in ConversationList, so it has to be ended here, whether or
    // not the open succeeded.
    DdeTerminate(system);
    return opened ? DdeInitiate(application.c_str(), topic.c_str()) : HWND();
}

// Update: the server window of a connected link, or null (failed).
HWND Reconnect(HWND owner, const std::string& application, const std::string& topic) {
    if (HWND server = DdeInitiate(application.c_str(), topic.c_str()))
        return server;
    // A running server that cannot open the topic ends the attempt with null and no message; no
    // second copy is started.
    if (HWND system = DdeInitiate(application.c_str(), "System"))
        return OpenThroughSystem(system, application, topic);
    HCURSOR previous = SetCursor(LoadCursor(HINSTANCE(), IDC_WAIT));
    HWND server;
    // ConnectDrawingLinks marks a failed pair before it goes on to the next. With three pairs for
    // one missing program, only the first tries to start it; the other two find the failed entry
    // and just show the message.
    if (HasFailedConversation(application) || !IsBareProgramName(application)) {
        ShowMessage(owner, kMsgNotAccepting);
    } else if (!LaunchServerApp(application, "", SW_SHOWMINNOACTIVE)) {
        ShowMessage(owner, kMsgCannotExecute);
    } else if (HWND system = InitiateStarted(application)) {
        server = OpenThroughSystem(system, application, topic);
        if (!server)
            ShowMessage(owner, kMsgNotAccepting);
    }
    SetCursor(previous);
    return server;
}

}  // namespace

BOOL KRV_DDEREADDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            CheckRadioButton(dialog, IDC_DDE_UPDATE, IDC_DDE_CLEAR, IDC_DDE_UPDATE);
            SetDlgItemText(dialog, IDC_DDE_PROGRAMS, programsText.c_str());
            // Matches the button checked above, so pressing OK at once means Update.
            DdeReadChoice = 'd';
            return TRUE;
        case WM_COMMAND: {
            const int id = static_cast<int>(LOWORD(static_cast<DWORD>(wParam)));
            if (id >= IDC_DDE_UPDATE && id <= IDC_DDE_CLEAR) {
                CheckRadioButton(dialog, IDC_DDE_UPDATE, IDC_DDE_CLEAR, id);
                // The low byte of the button id becomes the choice, so the three ids must end in
                // the values 'd', 'e' and 'f' that ConnectDrawingLinks tests.
                DdeReadChoice = static_cast<BYTE>(id);
                return TRUE;
            }
            // Cancel keeps the checked choice just as OK does; the result of EndDialog does not
            // tell them apart.
            if (id == IDOK || id == IDCANCEL) {
                EndDialog(dialog, 1);
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

void ConnectDrawingLinks(HWND owner, const DdeLinkNames& links, std::span<KceTable* const> tables) {
    DdeReadChoice = 0;
    // Maps the drawing's conversation numbers to the program's. If the list already holds two
    // other entries, the first pair gets index 3 from AddConversation and place[0] becomes 2.
    std::vector<WORD> place(links.size(), kNoConversation);
    if (!links.empty()) {
        programsText = "Update may start:";
        std::vector<std::string> named;
        for (const auto& [application, topic] : links)
            if (std::find(named.begin(), named.end(), application) == named.end()) {
                named.push_back(application);
                programsText += " " + application;
            }
        RunModalDialog(owner, App ? App->instance : HINSTANCE(), KRV_DDEREADDLG, "DDE");
        // WM_INITDIALOG sets a choice, so 0 here means the dialog never came up; that counts as
        // Update.
        if (DdeReadChoice == 0)
            DdeReadChoice = 'd';
        for (std::size_t i = 0; i < links.size() && DdeReadChoice != 'f'; ++i) {
            const auto& [application, topic] = links[i];
            // Ignore still adds an entry, with a null server, so the items keep their conversation
            // and the next save writes the pair again.
            HWND server = DdeReadChoice == 'd' ? Reconnect(owner, application, topic) : HWND();
            int index = AddConversation(server, application, topic);
            if (!index)
                continue;
            ConversationList()[static_cast<std::size_t>(index - 1)].state =
                DdeReadChoice == 'e' ? DDE_IGNORED : server ? DDE_CONNECTED : DDE_FAILED;
            place[i] = static_cast<WORD>(index - 1);
        }
    }
    // Runs for a drawing without conversations too: place is then empty and its items all get
    // kNoConversation.
    for (KceTable* table : tables)
        for (KceObject* record = table ? table->firstRecord : nullptr; record; record = record->next) {
            if (!record->ddeItems)
                continue;
            std::vector<DdeLinkItem> items = RecordLinkItems(*record);
            if (DdeReadChoice == 'f')
                items.clear();
            for (DdeLinkItem& item : items)
                item.conversation = item.conversation < place.size() ? place[item.conversation]
                                                                     : kNoConversation;
            // Stored before advising, so the record already carries the new number when data
            // arrives. An empty list frees the record's block.
            SetRecordLinkItems(*record, items);
            for (const DdeLinkItem& item : items)
                if (item.kind == DDE_KIND_BIFF && IsConversationConnected(item.conversation) &&
                    AdviseItem(item))
                    RequestRecordItem(item);
        }
}

std::vector<BYTE> EncodeDdeLinks(const DdeLinkNames& links) {
    std::vector<BYTE> out;
    for (const auto& [application, topic] : links) {
        out.insert(out.end(), application.begin(), application.end());
        out.push_back(0);
        out.insert(out.end(), topic.begin(), topic.end());
        out.push_back(0);
    }
    return out;
}

// All or nothing: one bad entry discards the whole list, since item numbers depend on the position
// of every pair.
DdeLinkNames DecodeDdeLinks(std::span<const BYTE> bytes) {
    DdeLinkNames links;
    const char* text = reinterpret_cast<const char*>(bytes.data());
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t application = strnlen(text + at, bytes.size() - at);
        // Either the application has no terminating zero or nothing follows it.
        if (at + application + 1 >= bytes.size())
            return {};
        std::size_t topicAt = at + application + 1;
        std::size_t topic = strnlen(text + topicAt, bytes.size() - topicAt);
        // An empty topic is accepted, an empty application is not.
        if (topicAt + topic >= bytes.size() || application == 0)
            return {};
        links.emplace_back(std::string(text + at, application), std::string(text + topicAt, topic));
        at = topicAt + topic + 1;
    }
    return links;
}

DdeLinkNames CurrentDdeLinks() {
    DdeLinkNames links;
    for (const DdeConversation& c : ConversationList())
        links.emplace_back(c.application, c.topic);
    return links;
}

// The bytes for SHEET and A.XLS come to 12, six for each name with its zero. When their block
// cannot be allocated, 1 is returned with the document untouched and nothing saved.
int SaveWithDdeLinks(KceDocument& document, const char* fileName) {
    std::vector<BYTE> bytes = EncodeDdeLinks(CurrentDdeLinks());
    HGLOBAL block;
    if (!bytes.empty()) {
        block = MemAlloc(GMEM_MOVEABLE, static_cast<DWORD>(bytes.size()));
        if (!block)
            return 1;
        if (MemLockGuard lock(block); lock)
            std::memcpy(lock.get(), bytes.data(), bytes.size());
    }
    MemFree(document.ddeLinks);
    document.ddeLinks = block;
    const int result = document.Save(fileName);
    MemFree(document.ddeLinks);
    document.ddeLinks = HGLOBAL();
    return result;
}

// Ownership moves out of the document: the block is freed and the handle cleared, so a second call
// returns an empty list.
DdeLinkNames TakeDdeLinks(KceDocument& document) {
    DdeLinkNames links;
    if (HGLOBAL block = document.ddeLinks) {
        std::vector<BYTE> bytes(GlobalSize(block));
        if (MemLockGuard lock(block); lock)
            std::memcpy(bytes.data(), lock.get(), bytes.size());
        links = DecodeDdeLinks(bytes);
        MemFree(block);
        document.ddeLinks = HGLOBAL();
    }
    return links;
}
