// The testing API's scriptable DDE peer.
#include <win16/testing_dde.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_map>

namespace win16::testing {

namespace {

// Plays the far end of a DDE conversation for a test, as a window whose procedure finds its peer
// in a map keyed by window handle. An initiate that fits the peer's names sets `client_`, and from
// then on transactions from that window are recorded, matched with a scripted reply, carried out
// and answered by posted messages. Advise links and data awaiting acknowledgement are kept until
// the conversation ends, because their global blocks must be freed by the right side. Replies and
// items are to be set before the client's message is dispatched, since they are looked up at that
// moment.
constexpr char kClass[] = "KorvaTestDdePeer";

// Keyed by raw handle value. The map doesn't own the peers: an entry goes when the peer is
// destructed or when its window is destroyed, whichever comes first.
std::unordered_map<DWORD, DdePeer*>& Peers() {
    static std::unordered_map<DWORD, DdePeer*> peers;
    return peers;
}

// Ignores case, as DDE names do. The sizes are compared first because `std::equal` reads as many
// characters of `b` as `a` has.
bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

std::string AtomText(ATOM atom) {
    // Zeroed, so that an atom whose name can't be read gives an empty string.
    char buffer[256] = {};
    GlobalGetAtomName(atom, buffer, sizeof buffer);
    return buffer;
}

std::string CommandText(HGLOBAL block) {
    DWORD size = GlobalSize(block);
    auto* p = static_cast<const char*>(GlobalLock(block));
    if (!p)
        return {};
    // Bounded by the block's size, so a command without a terminating zero is not read past its
    // end.
    std::string text(p, strnlen(p, size));
    GlobalUnlock(block);
    return text;
}

DdeReceived Got(UINT message, HWND from) {
    DdeReceived r;
    r.message = message;
    r.from = from;
    return r;
}

// Does nothing if the class exists already, so each peer may call it. The class has the default
// procedure; a peer puts `Proc` on its own window afterwards.
void EnsureClass() {
    WNDCLASS existing;
    if (GetClassInfo(HINSTANCE(), kClass, &existing))
        return;
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = kClass;
    RegisterClass(&wc);
}

}  // namespace

// If the window can't be created, `window_` stays null and the peer is in no map, so no message
// reaches it and the destructor has no window to destroy.
DdePeer::DdePeer(std::string application, std::string topic)
    : application_(std::move(application)), topic_(std::move(topic)) {
    EnsureClass();
    window_ = CreateWindow(kClass, application_.c_str(), 0, 0, 0, 0, 0, HWND(), HMENU(),
                           HINSTANCE(), nullptr);
    if (!window_)
        return;
    // Entered before `Proc` is installed, because `Proc` passes messages for an unknown handle to
    // the default procedure.
    Peers()[window_.value] = this;
    SetWindowLong(window_, GWL_WNDPROC, WndProcToLong(Proc));
    ServeAsOtherTask(window_);
}

DdePeer::~DdePeer() {
    endConversation();
    if (window_) {
        // Erased before the window is destroyed, so the WM_NCDESTROY that follows finds no peer
        // and gets only default handling.
        Peers().erase(window_.value);
        DestroyWindow(window_);
    }
}

// Holds one reply per message; a second call for the same message replaces the first. A reply
// isn't used up, so it serves each later message of that kind.
void DdePeer::setReply(UINT message, DdeReply reply) {
    for (auto& r : replies_)
        if (r.first == message) {
            r.second = reply;
            return;
        }
    replies_.emplace_back(message, reply);
}

DdeReply DdePeer::replyFor(UINT message) const {
    for (const auto& r : replies_)
        if (r.first == message)
            return r.second;
    return DdeReply::Accept;
}

// Names are unique apart from case: setting "Price" and then "PRICE" leaves one item, with the
// second spelling, format and value.
void DdePeer::setItem(const std::string& item, UINT format, std::vector<BYTE> value) {
    for (Item& i : items_)
        if (SameText(i.name, item)) {
            i = Item{item, format, std::move(value)};
            return;
        }
    items_.push_back(Item{item, format, std::move(value)});
}

// The pointer leads into `items_`, so it must not be kept across a `setItem` that adds an item.
const DdePeer::Item* DdePeer::findItem(const std::string& name) const {
    for (const Item& i : items_)
        if (SameText(i.name, name))
            return &i;
    return nullptr;
}

// Gives one entry for each link, so an item advised twice is listed twice.
std::vector<std::string> DdePeer::advised() const {
    std::vector<std::string> out;
    for (const Advise& a : advises_)
        out.push_back(a.item);
    return out;
}

LRESULT DdePeer::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto it = Peers().find(hwnd.value);
    if (it != Peers().end() && message == WM_NCDESTROY) {
        // Destroyed under the peer (a desktop reset): the handle may come back for another window.
        it->second->window_ = HWND();
        // The peer is cleaned up through `it` before the entry is erased, as erasing invalidates
        // the iterator.
        it->second->endConversation();
        Peers().erase(it);
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    if (it == Peers().end() || message < WM_DDE_FIRST || message > WM_DDE_LAST)
        return DefWindowProc(hwnd, message, wParam, lParam);
    return it->second->handle(message, wParam, lParam);
}

LRESULT DdePeer::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND from(static_cast<DWORD>(wParam));
    switch (message) {
        case WM_DDE_INITIATE:
            onInitiate(from, LOWORD(static_cast<DWORD>(lParam)),
                       HIWORD(static_cast<DWORD>(lParam)));
            break;
        case WM_DDE_ACK:
            onAck(from, lParam);
            break;
        case WM_DDE_TERMINATE:
            onTerminate(from);
            break;
        default:
            onTransaction(message, from, lParam);
            break;
    }
    return 0;
}

// The atoms stay the sender's, so they are read but not deleted. The message is recorded even when
// the names don't fit or the script leaves it unanswered.
void DdePeer::onInitiate(HWND from, ATOM application, ATOM topic) {
    DdeReceived r = Got(WM_DDE_INITIATE, from);
    r.item = application ? AtomText(application) : "";
    r.topic = topic ? AtomText(topic) : "";
    received_.push_back(r);
    // A zero atom matches any name: application 0 with topic "system" reaches a peer whose topic
    // is "System".
    if ((application && !SameText(r.item, application_)) || (topic && !SameText(r.topic, topic_)))
        return;
    DdeReply reply = replyFor(WM_DDE_INITIATE);
    if (reply != DdeReply::Accept && reply != DdeReply::Twice)
        return;
    // Set before the acknowledgement is sent, because the client's window procedure runs inside
    // SendMessage and later messages are checked against `client_`.
    client_ = from;
    // The window is tested again for each answer, as the client may destroy it while handling the
    // first. Each answer adds its own two atoms, since the receiver deletes those it gets.
    for (int n = reply == DdeReply::Twice ? 2 : 1; n > 0 && IsWindow(from); --n)
        SendMessage(from, WM_DDE_ACK, window_.value,
                    MAKELPARAM(GlobalAddAtom(application_.c_str()), GlobalAddAtom(topic_.c_str())));
}

void DdePeer::post(UINT message, DWORD low, DWORD high) {
    PostMessage(client_, message, window_.value, PackDDElParam(message, low, high));
}

void DdePeer::ack(WORD status, DWORD high) {
    post(WM_DDE_ACK, status, high);
}

// Unpacks and records the message, then lets the scripted reply decide who ends up owning the atom
// and the block. The atom is either deleted here or handed back in the answer.
void DdePeer::onTransaction(UINT message, HWND from, LPARAM lParam) {
    DWORD low = 0, high = 0;
    UnpackDDElParam(message, lParam, &low, &high);
    // Done only after `low` and `high` are read, since the packed parameter may be a block of its
    // own.
    FreeDDElParam(message, lParam);
    DdeReceived r = Got(message, from);
    // An execute carries its command block in this half, so it must not be read or deleted as an
    // atom.
    ATOM atom = message == WM_DDE_EXECUTE ? ATOM{0} : static_cast<ATOM>(high);
    if (atom)
        r.item = AtomText(atom);
    HGLOBAL block;
    DDEADVISE options;
    DDEPOKE poke;
    switch (message) {
        case WM_DDE_ADVISE:
            block = HGLOBAL(low);
            ReadDdeAdvise(block, &options);
            r.format = options.cfFormat;
            r.flags = static_cast<WORD>((options.fAckReq ? DDE_FACKREQ : 0) |
                                        (options.fDeferUpd ? DDE_FDEFERUPD : 0));
            break;
        case WM_DDE_REQUEST:
        case WM_DDE_UNADVISE:
            r.format = static_cast<UINT>(low);
            break;
        case WM_DDE_POKE:
            block = HGLOBAL(low);
            ReadDdePoke(block, &poke, &r.value);
            r.format = poke.cfFormat;
            r.flags = poke.fRelease ? DDE_FRELEASE : 0;
            break;
        case WM_DDE_EXECUTE:
            block = HGLOBAL(high);
            r.command = CommandText(block);
            break;
        default:
            return;
    }
    received_.push_back(r);
    if (from != client_)
        return;  // not our conversation: a real server would not know the window either

    DdeReply reply = replyFor(message);
    // Only a request needs a known item. An unknown one is refused even where the script says
    // Accept, Twice or Busy; Silent stays silent.
    const Item* item = message == WM_DDE_REQUEST ? findItem(r.item) : nullptr;
    if (message == WM_DDE_REQUEST && reply != DdeReply::Silent && !item)
        reply = DdeReply::Refuse;
    WORD refusal = reply == DdeReply::Busy ? DDE_FBUSY : WORD{0};
    // The second of two answers carries an atom of its own.
    auto again = [&](int n) { return n == 0 || !atom ? atom : GlobalAddAtom(r.item.c_str()); };
    int answers = reply == DdeReply::Twice ? 2 : 1;

    if (reply == DdeReply::Silent) {
        if (atom)
            GlobalDeleteAtom(atom);
        // A silent peer still takes over what a receiver would own: the advise options, and poked
        // data only if the sender set `fRelease`. An execute's block remains the client's.
        if (message == WM_DDE_ADVISE || (message == WM_DDE_POKE && poke.fRelease))
            GlobalFree(block);
        return;
    }
    if (reply == DdeReply::Refuse || reply == DdeReply::Busy) {
        // The sender frees what it sent when it is refused.
        ack(refusal, message == WM_DDE_EXECUTE ? block.value : atom);
        return;
    }
    switch (message) {
        case WM_DDE_ADVISE:
            // The link keeps the options block until an unadvise or the end of the conversation
            // frees it.
            advises_.push_back(Advise{r.item, options, block});
            break;
        case WM_DDE_UNADVISE:
            // An empty item or a zero format matches any. No item with CF_TEXT, for instance, ends
            // the text links of every item and leaves the rest. `erase` already gives the next
            // link, so only the other branch steps on.
            for (auto it = advises_.begin(); it != advises_.end();) {
                bool match = (r.item.empty() || SameText(it->item, r.item)) &&
                             (!r.format || it->options.cfFormat == r.format);
                if (match) {
                    GlobalFree(it->block);
                    it = advises_.erase(it);
                } else {
                    ++it;
                }
            }
            break;
        case WM_DDE_POKE:
            if (poke.fRelease)
                GlobalFree(block);
            break;
        default:
            break;
    }
    for (int n = 0; n < answers; ++n) {
        if (message == WM_DDE_REQUEST) {
            // The first flag marks the data as the answer to a request; `sendData` passes false
            // there. The format is the stored item's, whatever format was asked for.
            DDEDATA header{true, true, ackRequested_, item->format};
            HGLOBAL data = MakeDdeData(header, item->value);
            // Remembered only when an acknowledgement is asked for, because `onAck` needs the
            // handle if the client refuses the data.
            if (ackRequested_)
                dataOut_.emplace_back(r.item, data);
            post(WM_DDE_DATA, data.value, again(n));
        } else {
            ack(DDE_FACK, message == WM_DDE_EXECUTE ? block.value : again(n));
        }
    }
}

void DdePeer::onAck(HWND from, LPARAM lParam) {
    DWORD status = 0, high = 0;
    UnpackDDElParam(WM_DDE_ACK, lParam, &status, &high);
    FreeDDElParam(WM_DDE_ACK, lParam);
    DdeReceived r = Got(WM_DDE_ACK, from);
    auto atom = static_cast<ATOM>(high);
    r.item = AtomText(atom);
    r.flags = static_cast<WORD>(status);
    received_.push_back(r);
    if (atom)
        GlobalDeleteAtom(atom);
    // An acknowledgement answers the oldest data of its item sent with fAckReq; refused data
    // is ours to free.
    auto it = std::find_if(dataOut_.begin(), dataOut_.end(),
                           [&](const auto& sent) { return SameText(sent.first, r.item); });
    if (it != dataOut_.end()) {
        // A client that accepts the data frees it, so only a refusal leaves the block here. The
        // entry is dropped either way, and the next acknowledgement of that item meets the next
        // oldest data.
        if (!(status & DDE_FACK))
            GlobalFree(it->second);
        dataOut_.erase(it);
    }
}

void DdePeer::onTerminate(HWND from) {
    received_.push_back(Got(WM_DDE_TERMINATE, from));
    if (from != client_)
        return;
    // If this side began the ending, the message is the client's answer and gets none in return;
    // otherwise it is answered once before the state is cleared.
    if (!terminating_ && IsWindow(client_))
        PostMessage(client_, WM_DDE_TERMINATE, window_.value, 0);
    endConversation();
}

// Posts to each link on the item and returns FALSE if there is no client or no such link. Every
// link gets a block of its own in its own format, as the client frees each one separately.
BOOL DdePeer::sendData(const std::string& item, std::vector<BYTE> value) {
    if (!client_)
        return FALSE;
    bool sent = false;
    for (const Advise& a : advises_) {
        if (!SameText(a.item, item))
            continue;
        HGLOBAL data;
        bool askAck = a.options.fAckReq || ackRequested_;
        // A deferred link is told of the change without a block being made, so there is nothing to
        // remember for `onAck`.
        if (!a.options.fDeferUpd) {
            data = MakeDdeData(DDEDATA{false, true, askAck, a.options.cfFormat}, value);
            if (askAck)
                dataOut_.emplace_back(a.item, data);
        }
        post(WM_DDE_DATA, data.value, GlobalAddAtom(a.item.c_str()));
        sent = true;
    }
    return sent ? TRUE : FALSE;
}

BOOL DdePeer::terminate() {
    if (!client_ || !IsWindow(client_))
        return FALSE;
    // Keeps `onTerminate` from replying to the client's answer. Links and `client_` remain until
    // that answer arrives.
    terminating_ = true;
    PostMessage(client_, WM_DDE_TERMINATE, window_.value, 0);
    return TRUE;
}

// May be called with no conversation open, as the destructor does after the window has already
// gone.
void DdePeer::endConversation() {
    for (Advise& a : advises_)
        GlobalFree(a.block);
    advises_.clear();
    dataOut_.clear();
    client_ = HWND();
    terminating_ = false;
}

}  // namespace win16::testing
