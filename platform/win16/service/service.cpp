// The desktop service: one per user, holding what the programs of our layer share (their
// top-level windows, the global atoms, the clipboard) and carrying their DDE messages to one
// another. It answers on a Unix socket in a directory only the user can open, takes only
// connections of its own user, and ends a short while after its last program has gone.
#include "service/service.h"

#include <windows.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <strings.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <set>

namespace win16::desktop {

namespace {

// 64 MiB of unsent bytes for one client; flush gives up a client whose queue stays above it.
constexpr std::size_t kMaxOutbox = 64u << 20;

// One connection. Bytes received wait in reader until they make a whole record, and bytes the
// socket would not take wait in out. Setting closing only marks the client: run removes it at the
// start of a later pass, so references to it stay valid while a record is handled.
struct Client {
    int fd = -1;
    std::uint32_t id = 0;
    bool greeted = false;
    RecordReader reader;
    std::vector<std::uint8_t> out;
    bool closing = false;
};

struct TopWindow {
    std::uint32_t program = 0;
    std::uint32_t window = 0;
    std::string className;
    std::string title;
};

// A Send that has not been answered in full. request is the number the origin gave it, and waiting
// holds the ids of the programs that still owe a reply. An entry is stored only with at least one
// id in waiting.
struct PendingSend {
    std::uint32_t origin = 0;
    std::uint32_t request = 0;
    bool broadcast = false;
    std::set<std::uint32_t> waiting;
};

// A request for delayed clipboard data that was passed on to the owner. generation records which
// clipboard contents were asked for, so that a late answer is not stored in newer ones.
struct PendingRender {
    std::uint32_t requester = 0;
    std::uint32_t request = 0;
    std::uint32_t owner = 0;
    std::uint32_t format = 0;
    std::uint32_t generation = 0;
};

// An owner of 0 means that no connected program owns the contents. generation goes up with each
// ClipboardSet.
struct Clipboard {
    std::uint32_t owner = 0;
    std::uint32_t window = 0;
    std::uint32_t generation = 0;
    std::vector<ClipItem> items;
};

class Service {
  public:
    explicit Service(int listener) : listener_(listener) {}
    int run(int lingerMs);

  private:
    void accept();
    void readFrom(Client& c);
    void handle(Client& c, Record& r);
    void write(std::uint32_t to, const Record& r);
    void flush(Client& c);
    void gone(Client& c);
    Client* find(std::uint32_t id);
    void finishSend(std::map<std::uint32_t, PendingSend>::iterator it, bool answered,
                    std::uint64_t result);

    void onSend(Client& c, const Record& r);
    void onSendReply(Client& c, const Record& r);
    void onAtom(Client& c, const Record& r);
    void onFind(Client& c, const Record& r);
    void onRender(Client& c, const Record& r);
    void onRenderDone(Client& c, Record& r);

    int listener_;
    // Ids start at 1, which leaves 0 free to mean no clipboard owner, or every other program as
    // the target of a Send.
    std::uint32_t nextId_ = 1;
    // Numbers both the sends and the renders.
    std::uint32_t nextSend_ = 1;
    // A map keeps references to its clients valid while others are added or removed.
    std::map<std::uint32_t, Client> clients_;
    std::deque<TopWindow> windows_;  // the newest first
    std::map<std::uint32_t, PendingSend> sends_;
    std::map<std::uint32_t, PendingRender> renders_;
    Clipboard clipboard_;
};

bool Pending(int listener);

bool SameText(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Clients that are closing or have not sent Hello count as absent, so they receive no records and
// their windows are not found.
Client* Service::find(std::uint32_t id) {
    auto it = clients_.find(id);
    return it == clients_.end() || it->second.closing || !it->second.greeted ? nullptr
                                                                             : &it->second;
}

// Drops the record when the receiver is absent. It may mark the receiver as closing but never
// removes it, which is why callers can use it while they walk clients_.
void Service::write(std::uint32_t to, const Record& r) {
    Client* c = find(to);
    if (!c)
        return;
    std::vector<std::uint8_t> bytes = Encode(r);
    c->out.insert(c->out.end(), bytes.begin(), bytes.end());
    flush(*c);
}

void Service::flush(Client& c) {
    while (!c.out.empty()) {
        // MSG_NOSIGNAL makes a vanished reader show up as an error here instead of a signal that
        // would end the service. MSG_DONTWAIT keeps one slow program from holding up the others.
        ssize_t n = send(c.fd, c.out.data(), c.out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n <= 0) {
            c.closing = true;
            return;
        }
        // The socket may take just part of the queue. The rest stays in order and goes out when
        // run sees POLLOUT.
        c.out.erase(c.out.begin(), c.out.begin() + n);
    }
    // A program that reads nothing while others fill its queue is given up.
    if (c.out.size() > kMaxOutbox)
        c.closing = true;
}

void Service::accept() {
    int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return;
    ucred peer{};
    socklen_t size = sizeof peer;
    // The kernel supplies the peer's user id, so the check does not depend on anything the program
    // says about itself.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != geteuid()) {
        close(fd);
        return;
    }
    Client c;
    c.fd = fd;
    c.id = nextId_++;
    clients_.emplace(c.id, std::move(c));
}

// Makes one successful read of up to 64 KiB, then handles each whole record the reader can give.
// An incomplete record stays there until more bytes arrive.
void Service::readFrom(Client& c) {
    std::uint8_t buffer[65536];
    ssize_t n;
    do {
        n = recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return;
    // Zero means the other side has closed its end. Other errors end the connection in the same
    // way.
    if (n <= 0) {
        c.closing = true;
        return;
    }
    c.reader.append({buffer, static_cast<std::size_t>(n)});
    // Handling a record can mark the client as closing, and the records still in the reader are
    // then left unhandled.
    while (!c.closing) {
        bool malformed = false;
        std::optional<Record> r = c.reader.next(malformed);
        if (malformed) {
            c.closing = true;
            break;
        }
        if (!r)
            break;
        handle(c, *r);
    }
}

void Service::handle(Client& c, Record& r) {
    // Hello has to come first; a connection that starts with another record is closed.
    if (!c.greeted && r.kind != Kind::Hello) {
        c.closing = true;
        return;
    }
    switch (r.kind) {
        case Kind::Hello:
            // Must be set before the Welcome is written, because find hides clients that have not
            // been greeted.
            c.greeted = true;
            write(c.id, MakeRecord(Kind::Welcome, {r.n[0], c.id}));
            break;
        case Kind::WindowAdd:
            // Adding a known window again replaces its entry and moves it to the front. Window
            // numbers are compared together with the program, since two programs may use the same
            // number.
            std::erase_if(windows_, [&](const TopWindow& w) {
                return w.program == c.id && w.window == r.n[0];
            });
            windows_.push_front(TopWindow{c.id, r.n[0], r.a, r.b});
            break;
        case Kind::WindowText:
            for (TopWindow& w : windows_)
                if (w.program == c.id && w.window == r.n[0])
                    w.title = r.b;
            break;
        case Kind::WindowGone:
            std::erase_if(windows_, [&](const TopWindow& w) {
                return w.program == c.id && w.window == r.n[0];
            });
            for (auto& [id, other] : clients_)
                if (id != c.id)
                    write(id, MakeRecord(Kind::WindowGone, {r.n[0], c.id}));
            break;
        case Kind::FindWindow:
            onFind(c, r);
            break;
        case Kind::Post:
        case Kind::FreeBlock: {
            // On the way in n[0] names the receiver, on the way out the sender. A record addressed
            // to its own sender is dropped.
            std::uint32_t to = r.n[0];
            r.n[0] = c.id;
            if (to != c.id)
                write(to, r);
            break;
        }
        case Kind::Send:
            onSend(c, r);
            break;
        case Kind::SendReply:
            onSendReply(c, r);
            break;
        case Kind::Atom:
            onAtom(c, r);
            break;
        case Kind::ClipboardSet:
            // The former owner is told that it lost the clipboard, unless the same program sets it
            // again.
            if (clipboard_.owner && clipboard_.owner != c.id)
                write(clipboard_.owner, MakeRecord(Kind::ClipboardLost));
            clipboard_.owner = c.id;
            clipboard_.window = r.n[0];
            clipboard_.items = std::move(r.items);
            ++clipboard_.generation;
            break;
        case Kind::ClipboardGet: {
            Record reply = MakeRecord(Kind::Reply, {r.n[0], 0, 0, clipboard_.owner,
                                                    clipboard_.window, clipboard_.generation});
            reply.items = clipboard_.items;
            write(c.id, reply);
            break;
        }
        case Kind::ClipboardRender:
            onRender(c, r);
            break;
        case Kind::RenderDone:
            onRenderDone(c, r);
            break;
        default:
            c.closing = true;  // a record only the service sends
            break;
    }
}

void Service::onFind(Client& c, const Record& r) {
    // Bit 1 of n[1] asks for a class match and bit 2 for a title match, both without regard to
    // case. With neither set the newest window of another program matches.
    bool byClass = (r.n[1] & 1) != 0, byTitle = (r.n[1] & 2) != 0;
    Record reply = MakeRecord(Kind::Reply, {r.n[0]});
    for (const TopWindow& w : windows_) {
        // The asker's own windows are passed over, as are those of programs on their way out.
        if (w.program == c.id || !find(w.program))
            continue;
        if ((byClass && !SameText(w.className, r.a)) || (byTitle && !SameText(w.title, r.b)))
            continue;
        reply.n[1] = w.program;
        reply.n[2] = w.window;
        break;
    }
    write(c.id, reply);
}

void Service::onSend(Client& c, const Record& r) {
    // A target of 0 in n[1] makes this a broadcast to the other greeted programs.
    PendingSend pending{c.id, r.n[0], r.n[1] == 0, {}};
    for (auto& [id, other] : clients_)
        if (id != c.id && find(id) && (pending.broadcast || id == r.n[1]))
            pending.waiting.insert(id);
    // With nobody to answer, the origin gets its SendDone at once, marked as unanswered.
    if (pending.waiting.empty()) {
        write(c.id, MakeRecord(Kind::SendDone, {r.n[0], 0}));
        return;
    }
    std::uint32_t id = nextSend_++;
    Record out = r;
    // Receivers see the service's own number, since two origins may use the same request number.
    // finishSend puts the origin's number back.
    out.n[0] = id;
    out.n[1] = c.id;
    for (std::uint32_t target : pending.waiting)
        write(target, out);
    // Storing the entry after the writes is in time, because replies are read later on the same
    // thread. A target that failed during its write is still in waiting, and gone settles it.
    sends_.emplace(id, std::move(pending));
}

// Erases the entry, so a caller that walks sends_ must fetch the next iterator first.
void Service::finishSend(std::map<std::uint32_t, PendingSend>::iterator it, bool answered,
                         std::uint64_t result) {
    Record done = MakeRecord(Kind::SendDone, {it->second.request, answered ? 1u : 0u});
    done.param = result;
    write(it->second.origin, done);
    sends_.erase(it);
}

void Service::onSendReply(Client& c, const Record& r) {
    auto it = sends_.find(r.n[0]);
    // A reply counts once and only from a program that was asked; unknown numbers and repeated
    // replies are ignored.
    if (it == sends_.end() || !it->second.waiting.erase(c.id))
        return;
    // A single target's result goes back to the origin. A broadcast ends with the last reply and
    // reports 0, whatever the replies held.
    if (!it->second.broadcast)
        finishSend(it, true, r.param);
    else if (it->second.waiting.empty())
        finishSend(it, true, 0);
}

// The calls below work on the atom and format tables of the service's own process, which is how
// programs come to share them. n[2] brings the atom or format in and takes the result out.
void Service::onAtom(Client& c, const Record& r) {
    Record reply = MakeRecord(Kind::Reply, {r.n[0]});
    // Zeroed, so a lookup that writes nothing returns an empty name.
    char name[256] = {};
    switch (static_cast<AtomOp>(r.n[1])) {
        case AtomOp::Add:
            reply.n[2] = r.a.empty() ? 0 : GlobalAddAtom(r.a.c_str());
            break;
        case AtomOp::Find:
            reply.n[2] = r.a.empty() ? 0 : GlobalFindAtom(r.a.c_str());
            break;
        case AtomOp::Delete:
            reply.n[2] = GlobalDeleteAtom(static_cast<ATOM>(r.n[2]));
            break;
        case AtomOp::Name:
            reply.n[2] = GlobalGetAtomName(static_cast<ATOM>(r.n[2]), name, sizeof name);
            reply.a = name;
            break;
        case AtomOp::RegisterFormat:
            reply.n[2] = r.a.empty() ? 0 : RegisterClipboardFormat(r.a.c_str());
            break;
        case AtomOp::FormatName:
            reply.n[2] = static_cast<std::uint32_t>(
                GetClipboardFormatName(static_cast<UINT>(r.n[2]), name, sizeof name));
            reply.a = name;
            break;
        default:
            c.closing = true;
            return;
    }
    write(c.id, reply);
}

void Service::onRender(Client& c, const Record& r) {
    Record reply = MakeRecord(Kind::Reply, {r.n[0], 0});
    for (const ClipItem& item : clipboard_.items) {
        if (item.format != r.n[1])
            continue;
        if (!item.delayed) {
            // Data already present is answered straight away.
            reply.n[1] = 1;
            reply.data = item.bytes;
        } else if (find(clipboard_.owner) && clipboard_.owner != c.id) {
            // The owner must produce the data first, so the requester gets no reply yet:
            // onRenderDone sends it, or gone does if the owner leaves. An owner asking for its own
            // delayed data gets 0 instead of being sent its own request.
            std::uint32_t id = nextSend_++;
            renders_[id] =
                PendingRender{c.id, r.n[0], clipboard_.owner, r.n[1], clipboard_.generation};
            write(clipboard_.owner,
                  MakeRecord(Kind::ClipboardRender, {id, r.n[1], clipboard_.window}));
            return;
        }
        break;
    }
    write(c.id, reply);
}

void Service::onRenderDone(Client& c, Record& r) {
    auto it = renders_.find(r.n[0]);
    // Accepts the answer from the program that was asked and from no other.
    if (it == renders_.end() || it->second.owner != c.id)
        return;
    PendingRender pending = it->second;
    renders_.erase(it);
    bool ok = r.n[1] == 1;
    // Stored, the data serves later requests without asking the owner again. If the request was
    // made at generation 4 and the clipboard is now at 5, the requester still gets its bytes, but
    // the new contents are left alone.
    if (ok && pending.generation == clipboard_.generation) {
        for (ClipItem& item : clipboard_.items)
            if (item.format == pending.format) {
                item.delayed = false;
                // Copied here, because the reply below takes r.data over.
                item.bytes = r.data;
            }
    }
    Record reply = MakeRecord(Kind::Reply, {pending.request, ok ? 1u : 0u});
    reply.data = std::move(r.data);
    write(pending.requester, reply);
}

// Settles everything the program leaves behind. run calls it for clients marked as closing, so
// find no longer returns this one and no write reaches the closed socket. The caller erases the
// client afterwards.
void Service::gone(Client& c) {
    std::uint32_t id = c.id;
    close(c.fd);
    c.fd = -1;
    // Collected before the entries are erased, as the other programs must still be told about each
    // window.
    std::vector<std::uint32_t> windows;
    for (const TopWindow& w : windows_)
        if (w.program == id)
            windows.push_back(w.window);
    std::erase_if(windows_, [id](const TopWindow& w) { return w.program == id; });
    for (auto& [other, client] : clients_)
        if (other != id)
            for (std::uint32_t w : windows)
                write(other, MakeRecord(Kind::WindowGone, {w, id}));
    for (auto it = sends_.begin(); it != sends_.end();) {
        // Fetched first, because both branches below can erase the current entry.
        auto next = std::next(it);
        // With the origin gone nobody is left to inform, so the entry just goes.
        if (it->second.origin == id)
            sends_.erase(it);
        else if (it->second.waiting.erase(id) &&
                 (!it->second.broadcast || it->second.waiting.empty()))
            finishSend(it, it->second.broadcast, 0);
        it = next;
    }
    for (auto it = renders_.begin(); it != renders_.end();) {
        auto next = std::next(it);
        // The requester is still waiting for its data, so it is told that none will come.
        if (it->second.owner == id)
            write(it->second.requester, MakeRecord(Kind::Reply, {it->second.request, 0}));
        if (it->second.owner == id || it->second.requester == id)
            renders_.erase(it);
        it = next;
    }
    if (clipboard_.owner == id) {
        clipboard_.owner = 0;
        clipboard_.window = 0;
        // Delayed items can no longer be produced without their owner. Items that have their bytes
        // stay available to the other programs.
        std::erase_if(clipboard_.items, [](const ClipItem& item) { return item.delayed; });
    }
}

int Service::run(int lingerMs) {
    using Clock = std::chrono::steady_clock;
    auto lonelySince = Clock::now();
    for (;;) {
        // Ids are gathered first because gone walks clients_ itself, and erasing an entry would
        // break the loop that finds them.
        std::vector<std::uint32_t> closing;
        for (auto& [id, c] : clients_)
            if (c.closing)
                closing.push_back(id);
        for (std::uint32_t id : closing) {
            gone(clients_[id]);
            clients_.erase(id);
        }
        if (clients_.empty()) {
            auto idle =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lonelySince);
            // A program that is connecting just as the time runs out keeps the service alive.
            if (idle.count() >= lingerMs && !Pending(listener_))
                return 0;
        } else {
            // Renewed while there are clients, so the idle time counts from the last pass that had
            // one.
            lonelySince = Clock::now();
        }
        std::vector<pollfd> fds{{listener_, POLLIN, 0}};
        std::vector<std::uint32_t> ids;
        for (auto& [id, c] : clients_) {
            // POLLOUT is asked for only with bytes queued; otherwise poll would return at once for
            // each writable socket and the loop would spin.
            fds.push_back({c.fd, static_cast<short>(POLLIN | (c.out.empty() ? 0 : POLLOUT)), 0});
            ids.push_back(id);
        }
        // With clients connected there is no time limit. Without them poll must wake up so that
        // the idle time can be checked.
        int timeout = clients_.empty() ? lingerMs : -1;
        // An interrupted poll leaves revents at the 0 set above, so the pass does nothing and the
        // loop goes round again.
        if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR)
            return 1;
        if (fds[0].revents & POLLIN)
            accept();
        // Entry i of ids belongs to fds[i + 1], as the listener comes first. A client accepted in
        // this pass is in neither list and is served from the next one.
        for (std::size_t i = 0; i < ids.size(); ++i) {
            auto it = clients_.find(ids[i]);
            if (it == clients_.end())
                continue;
            Client& c = it->second;
            if (fds[i + 1].revents & POLLOUT)
                flush(c);
            // A hang-up or error is also handled by reading: recv reports it and the client is
            // marked as closing.
            if (fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR))
                readFrom(c);
        }
    }
}

bool Pending(int listener) {
    // A timeout of 0 only looks, without waiting or accepting.
    pollfd p{listener, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
}

}  // namespace

// Returns a listening socket, or -1 with alreadyServed telling whether a running service is the
// reason. The caller owns the socket.
int ListenOnDesktop(bool& alreadyServed) {
    alreadyServed = false;
    std::string directory = SocketDirectory();
    std::string path = SocketPath();
    // The path must leave room for its terminating zero, which the memcpy below copies too.
    if (!PrepareSocketDirectory(directory) || path.size() >= sizeof(sockaddr_un{}.sun_path))
        return -1;
    // One service at a time makes the socket: a second one finds the first answering.
    int lock = open((directory + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // Waits while another starter holds the lock. Once it gets through, that starter is either
    // listening or has failed, so the connection attempt below gives a clear answer.
    if (lock < 0 || flock(lock, LOCK_EX) != 0) {
        if (lock >= 0)
            close(lock);
        return -1;
    }
    int listener = -1;
    if (int existing = ConnectToSocket(path); existing >= 0) {
        close(existing);
        alreadyServed = true;
    } else {
        // Nothing answers, so a socket file still there is a leftover, and bind would fail on an
        // existing path. The lock keeps this from removing the file of a service that is just
        // starting.
        unlink(path.c_str());
        listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        if (listener < 0 ||
            bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            chmod(path.c_str(), 0600) != 0 || listen(listener, 64) != 0) {
            if (listener >= 0)
                close(listener);
            listener = -1;
        }
    }
    // Releases the lock, and must come after listen so that the next starter can connect.
    close(lock);
    return listener;
}

// Takes over the listener and closes it at the end. Gives 0 after the idle time and 1 when poll
// fails.
int ServeDesktop(int listener, int lingerMs) {
    Service service(listener);
    int result = service.run(lingerMs);
    close(listener);
    return result;
}

}  // namespace win16::desktop
