// DDE client conversations: the "DDE" window, the initiate, posting and awaiting, the
// transactions and received data.
#include "exchange/ddeconv.h"

#include "app/adapter.h"
#include "app/document.h"
#include "draw/values.h"

#include <dde.h>
#include <win16/desktop.h>
#include <win16/kernel_modules.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

BYTE DdeState = 0;  // 0 idle, 1 initiating, 2 a server answered the initiate
// Its handle goes out as the sender of each DDE message posted here, and servers address their
// answers to it.
HWND ddeWindow;
// The first server that answered the current initiate; set by the window procedure while
// DdeInitiate is still inside its broadcast.
HWND initiateReply;

// Link items in the records name an entry by its zero-based position, so erasing one means
// renumbering them. FindConversation and AddConversation return that position plus one, which
// leaves 0 free for none.
std::vector<DdeConversation> conversations;
// Servers we posted WM_DDE_TERMINATE to and whose answering terminate has not come yet: that
// answer ends nothing more (the window may serve a newer conversation by then).
std::vector<HWND> terminating;

// The server is noted only if the message was posted: without it no answer would come, and
// FinishTerminations would wait for one in vain.
void PostTerminate(HWND server) {
    if (server && DdePost(server, WM_DDE_TERMINATE, ddeWindow.value, 0))
        terminating.push_back(server);
}

// Milliseconds. An unset, non-numeric, zero or negative setting gives the default of 5000.
int TimeoutMs() {
    const char* text = std::getenv("KORVA_DDE_TIMEOUT_MS");
    int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : 5000;
}

// DDE messages carry the sending window in wParam.
HWND Sender(WPARAM wParam) {
    return HWND(static_cast<DWORD>(wParam));
}

// An atom of 0 or one that cannot be read gives an empty name, as the buffer starts zeroed.
std::string AtomName(ATOM atom) {
    char name[256] = {};
    if (atom)
        GlobalGetAtomName(atom, name, sizeof name);
    return name;
}

UINT BiffFormat() {
    return RegisterClipboardFormat("BIFF");
}

// Registered formats get their numbers at run time, so they are compared one by one and cannot be
// switch cases. An unknown format gives 0xFFFF.
WORD KindOfFormat(UINT format) {
    if (format == BiffFormat())
        return DDE_KIND_BIFF;
    if (format == CF_TEXT)
        return DDE_KIND_TEXT;
    if (format == RegisterClipboardFormat("KORVA"))
        return DDE_KIND_KORVA;
    return 0xFFFF;
}

// Null for an index out of range. The pointer leads into the vector and goes stale when an entry
// is added or removed, so fetch it again after any wait or message handling.
DdeConversation* Entry(int index) {
    return index >= 0 && static_cast<std::size_t>(index) < conversations.size()
               ? &conversations[static_cast<std::size_t>(index)]
               : nullptr;
}

// The server of a connected entry, null when it has none or it has gone.
HWND ServerOf(int index) {
    DdeConversation* c = Entry(index);
    return c && c->server && IsWindow(c->server) ? c->server : HWND();
}

// Visits the records of `only`, or of every table in the current document when it is null; without
// a document nothing is visited. The next pointer is read after the call, so `f` must not free the
// record it is given.
template <typename F>
void ForEachRecord(KceTable* only, F&& f) {
    KceTable* first = only ? only : CurrentDocument ? CurrentDocument->GetFirstTable() : nullptr;
    for (KceTable* t = first; t; t = only ? nullptr : t->next)
        for (KceObject* r = t->firstRecord; r; r = r->next)
            f(*t, *r);
}

// Waits for a message from `server` in [first, last] to the DDE window. Other DDE messages for
// the window that arrive meanwhile are handled as the window procedure handles them. Nullopt
// when the server goes or terminates, or the time-out passes.
std::optional<MSG> DdeWaitReply(HWND server, UINT first, UINT last) {
    // Fixed once at the start, so handling messages from other servers does not extend the wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs());
    for (;;) {
        MSG m;
        // The reply is returned without being dispatched, and the caller must take it in: its
        // atom, and for data its block. Messages from other senders go to the window procedure as
        // usual.
        while (PeekMessage(&m, ddeWindow, first, last, PM_REMOVE)) {
            if (Sender(m.wParam) == server)
                return m;
            DispatchMessage(&m);
        }
        // Looked at only after the replies are drained, so an answer that came before the
        // terminate still counts. The message stays in the queue for DdeOnTerminate.
        if (PeekMessage(&m, ddeWindow, WM_DDE_TERMINATE, WM_DDE_TERMINATE,
                        PM_NOREMOVE | PM_NOYIELD) &&
            Sender(m.wParam) == server)
            return std::nullopt;  // it ends the conversation: the window procedure answers
        if (!IsWindow(server) || !win16::OnSharedDesktop())
            return std::nullopt;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0)
            return std::nullopt;
        // Waits in slices of at most 50 ms, so a server window that disappears is noticed long
        // before the time-out.
        win16::WaitForOtherPrograms(static_cast<int>(std::min<long long>(left, 50)));
    }
}

// Before a new initiate, the answers of the servers we terminated are taken in, so that a
// server serving us with the same window never takes our old terminate for the new
// conversation's. Bounded as every wait.
void FinishTerminations() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs());
    // A window that is gone cannot answer any more, so waiting for it would only use up the
    // time-out.
    std::erase_if(terminating, [](HWND w) { return !IsWindow(w); });
    while (!terminating.empty()) {
        MSG m;
        if (PeekMessage(&m, ddeWindow, WM_DDE_TERMINATE, WM_DDE_TERMINATE, PM_REMOVE)) {
            // Dispatching leads to DdeOnTerminate, which strikes the sender off `terminating`;
            // that is how this loop comes to its end.
            DispatchMessage(&m);
            continue;
        }
        std::erase_if(terminating, [](HWND w) { return !IsWindow(w); });
        if (terminating.empty() || !win16::OnSharedDesktop() ||
            std::chrono::steady_clock::now() > deadline) {
            // Gives up on the servers that did not answer, so that the next initiate does not wait
            // for them again.
            terminating.clear();
            return;
        }
        win16::WaitForOtherPrograms(20);
    }
}

// Takes a WM_DDE_ACK: its atom deleted, its positive flag.
bool TakeAck(const MSG& m) {
    // Only for answers that carry an atom. The answer to an execute carries the command block
    // instead, which DdeExecuteOpen unpacks itself.
    DWORD status = 0, atom = 0;
    UnpackDDElParam(WM_DDE_ACK, m.lParam, &status, &atom);
    GlobalDeleteAtom(static_cast<ATOM>(atom));
    return UnpackDdeAck(static_cast<WORD>(status)).fAck;
}

// Takes a WM_DDE_DATA as the protocol says: the value read, the server acknowledged when it
// asked, the block freed when it is ours, the atom deleted. Nullopt for a block that does not
// read (acknowledged negatively: the server keeps it).
std::optional<std::vector<BYTE>> TakeData(HWND from, DWORD block, DWORD atom, UINT* format) {
    DDEDATA header;
    std::vector<BYTE> value;
    bool read = block && ReadDdeData(HGLOBAL(block), &header, &value);
    if (block && !read) {
        // The atom travels back with the answer, so it is not deleted here.
        DdePost(from, WM_DDE_ACK, ddeWindow.value, PackDDElParam(WM_DDE_ACK, 0, atom));
        return std::nullopt;
    }
    // One atom, one owner: it either goes back with the acknowledgement or is deleted here, never
    // both.
    if (read && header.fAckReq)
        DdePost(from, WM_DDE_ACK, ddeWindow.value, PackDDElParam(WM_DDE_ACK, DDE_FACK, atom));
    else
        GlobalDeleteAtom(static_cast<ATOM>(atom));
    if (read && header.fRelease)
        GlobalFree(HGLOBAL(block));
    if (format)
        *format = read ? header.cfFormat : 0;
    // A message without a block gives an empty value, not nullopt, so callers must test for both.
    return read ? std::optional(std::move(value)) : std::vector<BYTE>{};
}

// Data that arrives outside a wait for it, such as the updates of an advised item.
void DdeOnData(HWND from, LPARAM lParam) {
    DWORD block = 0, atom = 0;
    UnpackDDElParam(WM_DDE_DATA, lParam, &block, &atom);
    int found = FindConversation(from);
    if (!found) {
        // Not a server of ours: refused when it asks for an answer (it keeps its data), else
        // its released data freed.
        DDEDATA header;
        bool read = block && ReadDdeData(HGLOBAL(block), &header, nullptr);
        if (read && header.fAckReq) {
            DdePost(from, WM_DDE_ACK, ddeWindow.value, PackDDElParam(WM_DDE_ACK, 0, atom));
            return;
        }
        if (read && header.fRelease)
            GlobalFree(HGLOBAL(block));
        GlobalDeleteAtom(static_cast<ATOM>(atom));
        return;
    }
    // The name is read first because TakeData gives the atom away or deletes it.
    std::string name = AtomName(static_cast<ATOM>(atom));
    UINT format = 0;
    if (auto value = TakeData(from, block, atom, &format); value && !value->empty())
        StoreReceivedData(found - 1, name, format, *value);
}

// A terminate is either the answer to ours, which only clears the note, or the server ending the
// conversation itself, which must be answered.
void DdeOnTerminate(HWND from) {
    if (auto it = std::find(terminating.begin(), terminating.end(), from); it != terminating.end()) {
        terminating.erase(it);
        return;
    }
    int found = FindConversation(from);
    if (!found)
        return;
    DdeConversation& c = conversations[static_cast<std::size_t>(found - 1)];
    // Posted directly and not through PostTerminate, because this is already the answer and no
    // further one is expected.
    DdePost(from, WM_DDE_TERMINATE, ddeWindow.value, 0);
    // The entry stays in the list without a server, so the positions held by link items remain
    // right; clearing the advised names makes a later unadvise find nothing to stop.
    c.server = HWND();
    c.advised.clear();
}

}  // namespace

// The live list, not a copy; adding or removing entries through it shifts positions just as it
// does here.
std::vector<DdeConversation>& ConversationList() {
    return conversations;
}

BOOL RegisterDdeWindowClass(HINSTANCE instance) {
    WNDCLASS wc;
    wc.lpfnWndProc = KRV_DDEWINPROC;
    wc.hInstance = instance;
    wc.lpszClassName = DDE_WINDOW_CLASS;
    return RegisterClass(&wc) != 0;
}

// Returns the existing window while it lives. The result of registering is not checked: on a later
// call the class is already registered, and CreateWindow shows whether it can be used.
HWND CreateDdeWindow() {
    if (ddeWindow && IsWindow(ddeWindow))
        return ddeWindow;
    RegisterDdeWindowClass(HINSTANCE());
    ddeWindow =
        CreateWindow(DDE_WINDOW_CLASS, "DDE", 0, 0, 0, 0, 0, HWND(), HMENU(), HINSTANCE(), nullptr);
    return ddeWindow;
}

HWND DdeWindow() {
    return ddeWindow;
}

LRESULT KRV_DDEWINPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DDE_TERMINATE:
            DdeOnTerminate(Sender(wParam));
            return 0;
        case WM_DDE_ACK: {
            // Only an initiate in progress expects acknowledgements here; those for transactions
            // are normally taken from the queue by DdeWaitReply.
            if (DdeState != 1 && DdeState != 2)
                return 0;  // a late answer to a transaction that ended
            // The answer to an initiate holds the application and topic atoms as two plain words,
            // not packed as in later messages, and the receiver deletes both.
            auto value = static_cast<DWORD>(lParam);
            GlobalDeleteAtom(LOWORD(value));
            GlobalDeleteAtom(HIWORD(value));
            if (DdeState == 1) {
                initiateReply = Sender(wParam);
                DdeState = 2;
            } else {
                // A second server answered: that conversation is not used, so it is ended.
                PostTerminate(Sender(wParam));
            }
            return 0;
        }
        case WM_DDE_DATA:
            DdeOnData(Sender(wParam), lParam);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// Returns the answering server or null, and adds nothing to the conversation list. A null
// application or topic is sent as atom 0, which asks for any.
HWND DdeInitiate(const char* application, const char* topic) {
    if (!CreateDdeWindow())
        return HWND();
    // Must come before the state changes to 1, so that old terminates are settled before a new
    // conversation can begin.
    FinishTerminations();
    ATOM a = application ? GlobalAddAtom(application) : ATOM(0);
    ATOM t = topic ? GlobalAddAtom(topic) : ATOM(0);
    initiateReply = HWND();
    DdeState = 1;
    // SendMessage returns only when the receiving windows have handled the message, and servers
    // answer within it. So the state is needed just for this call, and the atoms can be deleted
    // right after it.
    SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, ddeWindow.value, MAKELPARAM(a, t));
    DdeState = 0;
    GlobalDeleteAtom(a);
    GlobalDeleteAtom(t);
    return initiateReply;
}

// Posts a message, trying again while the target's queue is full. On FALSE nothing was handed
// over, so the caller still owns the atoms and blocks it packed. Waiting messages may be
// dispatched meanwhile, which can change conversation entries.
BOOL DdePost(HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!target || !IsWindow(target))
        return FALSE;
    // With 5 ms a try, 1000 tries come to about 5 seconds of waiting before it gives up.
    for (int tries = 0; tries < 1000; ++tries) {
        if (PostMessage(target, message, wParam, lParam))
            return TRUE;
        MSG m;  // its queue is full: take in one of the answers waiting for us
        if (PeekMessage(&m, HWND(), WM_DDE_FIRST, WM_DDE_LAST, PM_REMOVE))
            DispatchMessage(&m);
        else if (win16::OnSharedDesktop())
            win16::WaitForOtherPrograms(5);
    }
    return FALSE;
}

// Returns the position plus one, or 0 when the list is full. A server already listed under the
// same application and topic gives its existing entry; an entry without a server is always added
// anew.
int AddConversation(HWND server, const std::string& application, const std::string& topic) {
    if (server)
        if (int found = FindConversation(server)) {
            const DdeConversation& c = conversations[static_cast<std::size_t>(found - 1)];
            if (c.application == application && c.topic == topic)
                return found;
        }
    // Keeps the returned position within 16 bits.
    if (conversations.size() >= 0xFFFF)
        return 0;
    conversations.push_back(DdeConversation{server, application, topic, DDE_CONNECTED, {}});
    return static_cast<int>(conversations.size());
}

int FindConversation(HWND server) {
    // Entries whose server has gone hold a null handle, so a null search would otherwise match one
    // of them.
    if (!server)
        return 0;
    for (std::size_t i = 0; i < conversations.size(); ++i)
        if (conversations[i].server == server)
            return static_cast<int>(i + 1);
    return 0;
}

// The state alone is not enough: DdeOnTerminate clears the server but leaves the state as it was.
bool IsConversationConnected(int index) {
    const DdeConversation* c = Entry(index);
    return c && c->state == DDE_CONNECTED && c->server;
}

bool HasFailedConversation(const std::string& application) {
    return std::any_of(conversations.begin(), conversations.end(), [&](const DdeConversation& c) {
        return c.state == DDE_FAILED && c.application == application;
    });
}

// Takes a zero-based index. Later entries move down by one, and the link items in the whole
// document follow: removing 1 turns items of 2 and 3 into items of 1 and 2.
void RemoveConversation(int index) {
    DdeConversation* c = Entry(index);
    if (!c)
        return;
    PostTerminate(c->server);
    conversations.erase(conversations.begin() + index);
    ForEachRecord(nullptr, [index](KceTable&, KceObject& record) {
        if (!record.ddeItems)
            return;
        // Works on a copy of the items and writes it back only when a number changed, so other
        // records are left untouched.
        std::vector<DdeLinkItem> items = RecordLinkItems(record);
        bool changed = false;
        for (DdeLinkItem& item : items)
            if (item.conversation > index) {
                --item.conversation;
                changed = true;
            }
        if (changed)
            SetRecordLinkItems(record, items);
    });
}

// With a table given, only its records are asked; with null, the whole document. Only BIFF items
// count as use.
void ReleaseConversationIfUnused(KceTable* table, int index) {
    bool used = false;
    ForEachRecord(table, [&](KceTable&, KceObject& record) {
        if (!used && record.ddeItems)
            for (const DdeLinkItem& item : RecordLinkItems(record))
                used = used || (item.kind == DDE_KIND_BIFF && item.conversation == index);
    });
    if (!used)
        RemoveConversation(index);
}

// Without `destroy` the window and the notes of pending answers remain, so late terminates are
// still recognised. With it no window is left to receive them, and the notes are dropped.
void TerminateAllConversations(BOOL destroy) {
    for (DdeConversation& c : conversations)
        PostTerminate(c.server);
    conversations.clear();
    if (destroy && ddeWindow) {
        terminating.clear();
        DestroyWindow(ddeWindow);
        ddeWindow = HWND();
    }
}

// Asks the server to send an item whenever it changes. Uses are counted by name, so the server is
// asked once for each name: a second use only raises the count to 2, and only the second
// DdeUnadvise then reaches the server.
BOOL DdeAdvise(int index, const std::string& item, UINT format) {
    DdeConversation* c = Entry(index);
    HWND server = ServerOf(index);
    if (!server || item.empty())
        return FALSE;
    auto held = std::find_if(c->advised.begin(), c->advised.end(),
                             [&](const auto& a) { return a.first == item; });
    if (held != c->advised.end()) {
        ++held->second;  // the server sends this name already
        return TRUE;
    }
    HGLOBAL options = MakeDdeAdvise(DDEADVISE{false, false, format});
    if (!options)
        return FALSE;
    ATOM atom = GlobalAddAtom(item.c_str());
    // Nothing was handed over, so the block and the atom are still ours to release.
    if (!DdePost(server, WM_DDE_ADVISE, ddeWindow.value,
                 PackDDElParam(WM_DDE_ADVISE, options.value, atom))) {
        GlobalFree(options);
        GlobalDeleteAtom(atom);
        return FALSE;
    }
    auto answer = DdeWaitReply(server, WM_DDE_ACK, WM_DDE_ACK);
    if (!answer)
        return FALSE;  // no answer: what it was handed is its own to drop
    // A server that refuses leaves the options block with us; one that accepts takes it over.
    if (!TakeAck(*answer)) {
        GlobalFree(options);
        return FALSE;
    }
    c = Entry(index);  // the list may have changed while we waited
    // The name is recorded only if the position still belongs to the same server; otherwise the
    // count would land on another conversation.
    if (c && c->server == server)
        c->advised.emplace_back(item, 1);
    return TRUE;
}

// TRUE also when there was nothing to stop: no entry, no server, a name not advised or one still
// in use elsewhere.
BOOL DdeUnadvise(int index, const std::string& item) {
    DdeConversation* c = Entry(index);
    if (!c || !c->server)
        return TRUE;
    auto held = std::find_if(c->advised.begin(), c->advised.end(),
                             [&](const auto& a) { return a.first == item; });
    if (held == c->advised.end())
        return TRUE;
    if (--held->second > 0)
        return TRUE;  // another item still uses the name
    // Removed before the server is asked, so the iterator is not used after a wait, and a later
    // advise asks the server afresh whatever it answers now.
    c->advised.erase(held);
    HWND server = ServerOf(index);
    if (!server)
        return TRUE;
    ATOM atom = GlobalAddAtom(item.c_str());
    // Format 0 withdraws the name in every format, which fits a list that counts by name alone.
    if (!DdePost(server, WM_DDE_UNADVISE, ddeWindow.value,
                 PackDDElParam(WM_DDE_UNADVISE, 0, atom))) {
        GlobalDeleteAtom(atom);
        return FALSE;
    }
    auto answer = DdeWaitReply(server, WM_DDE_ACK, WM_DDE_ACK);
    return answer && TakeAck(*answer);
}

// Waits for the answer and returns the value, or nullopt on refusal, time-out, empty data or a
// format other than the one asked for.
std::optional<std::vector<BYTE>> DdeRequest(int index, const std::string& item, UINT format) {
    HWND server = ServerOf(index);
    if (!server || item.empty())
        return std::nullopt;
    ATOM atom = GlobalAddAtom(item.c_str());
    if (!DdePost(server, WM_DDE_REQUEST, ddeWindow.value,
                 PackDDElParam(WM_DDE_REQUEST, format, atom))) {
        GlobalDeleteAtom(atom);
        return std::nullopt;
    }
    // The data, or a refusal.
    auto answer = DdeWaitReply(server, WM_DDE_ACK, WM_DDE_DATA);
    if (!answer)
        return std::nullopt;
    if (answer->message == WM_DDE_ACK) {
        // The refusal is already certain; this call is for deleting the atom that came with it.
        TakeAck(*answer);
        return std::nullopt;
    }
    DWORD block = 0, replyAtom = 0;
    UnpackDDElParam(WM_DDE_DATA, answer->lParam, &block, &replyAtom);
    UINT got = 0;
    // From here the block and atom are dealt with, so the checks below can return without
    // releasing anything.
    auto value = TakeData(server, block, replyAtom, &got);
    if (!value || value->empty() || got != format)
        return std::nullopt;
    return value;
}

// Works on a server window directly, so the server needs no entry in the conversation list.
BOOL DdeExecuteOpen(HWND server, const std::string& file) {
    if (!server || !IsWindow(server) || !CreateDdeWindow())
        return FALSE;
    std::string quoted;
    // A quote in the name is doubled, so a\"b is sent as [OPEN(\"a\"\"b\")].
    for (char ch : file) {
        if (ch == ']' || static_cast<unsigned char>(ch) < 32)
            return FALSE;  // no way to write it that every server reads as one name
        quoted += ch;
        if (ch == '"')
            quoted += '"';
    }
    std::string command = "[OPEN(\"" + quoted + "\")]";
    // One byte more than the command, for the closing zero that is copied with it.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, DWORD(command.size() + 1));
    if (!block)
        return FALSE;
    std::memcpy(GlobalLock(block), command.c_str(), command.size() + 1);
    GlobalUnlock(block);
    if (!DdePost(server, WM_DDE_EXECUTE, ddeWindow.value,
                 PackDDElParam(WM_DDE_EXECUTE, 0, block.value))) {
        GlobalFree(block);
        return FALSE;
    }
    // Without an answer the block is not freed, as the server may still be reading it.
    auto answer = DdeWaitReply(server, WM_DDE_ACK, WM_DDE_ACK);
    if (!answer)
        return FALSE;
    // The second value here is the command block, not an atom, so TakeAck would delete the wrong
    // thing.
    DWORD status = 0, back = 0;
    UnpackDDElParam(WM_DDE_ACK, answer->lParam, &status, &back);
    if (back == block.value)
        GlobalFree(block);  // the commands come back to us with the answer
    return UnpackDdeAck(static_cast<WORD>(status)).fAck;
}

// Only says goodbye: the conversation list is not changed, so an entry for this server must be
// removed separately. Without a DDE window there is no sender to name.
void DdeTerminate(HWND server) {
    if (ddeWindow)
        PostTerminate(server);
}

// An item without a name cannot be advised and gives FALSE, while UnadviseName treats the same
// case as already done.
BOOL AdviseItem(const DdeLinkItem& item) {
    std::string name = ItemName(item);
    return !name.empty() && DdeAdvise(item.conversation, name, BiffFormat());
}

BOOL UnadviseItem(const DdeLinkItem& item) {
    return UnadviseName(item.conversation, ItemName(item));
}

BOOL UnadviseName(int conversation, const std::string& name) {
    return name.empty() || DdeUnadvise(conversation, name);
}

// The value goes to every item with this conversation and name, not just the one passed. TRUE
// means that data came, even if no record took it.
BOOL RequestRecordItem(const DdeLinkItem& item) {
    std::string name = ItemName(item);
    auto value = DdeRequest(item.conversation, name, BiffFormat());
    if (!value)
        return FALSE;
    StoreReceivedData(item.conversation, name, BiffFormat(), *value);
    return TRUE;
}

// Hands data to every matching item in the current document and returns the number of records
// changed. The received name is lowered and then compared exactly, so ItemName must give its names
// in lower case.
int StoreReceivedData(int conversation, std::string_view itemName, UINT format,
                      std::span<const BYTE> data) {
    std::string name(itemName);
    for (char& ch : name)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    WORD kind = KindOfFormat(format);
    int changed = 0;
    ForEachRecord(nullptr, [&](KceTable& table, KceObject& record) {
        if (!record.ddeItems)
            return;
        bool matched = false;
        for (const DdeLinkItem& item : RecordLinkItems(record))
            if (item.conversation == conversation && item.kind == kind && ItemName(item) == name) {
                // The call stands on the left of the || so that it runs for each matching item;
                // the other way round, the first success would skip the rest.
                matched = ApplyItemData(data, table, record, item) || matched;
            }
        if (!matched)
            return;
        // Counting, layout and notice happen once for a record, however many of its items took the
        // data.
        ++changed;
        if (record.symbol)
            LayoutRecordValues(*record.symbol);
        if (CurrentDocument)
            CurrentDocument->ObjectValuesChanged(&table, &record);
    });
    return changed;
}

// A name without a dot gets .exe added: \"server\" becomes \"server.exe\", while \"server.com\"
// stays as it is.
BOOL LaunchServerApp(const std::string& application, const char* commandLine, int show) {
    std::string program = application;
    if (program.find('.') == std::string::npos)
        program += ".exe";
    // LoadModule expects two words here: a fixed 2, then the show command.
    WORD showWords[2] = {2, static_cast<WORD>(show)};
    LOADPARMS parameters;
    // 0 lets the new program inherit our environment.
    parameters.segEnv = 0;
    parameters.lpszCmdLine = commandLine ? commandLine : "";
    parameters.lpShow = showWords;
    HINSTANCE started = LoadModule(program.c_str(), &parameters);
    // LoadModule returns an error code in the low values and an instance handle above 32.
    return started.value > 32;
}
