// The connection to the desktop service: joining (and starting the service), the proxies of
// other programs' windows, posts and sends across programs, shared blocks, atoms and the
// clipboard's round trips.
#include "desktop/link.h"

#include <dde.h>
#include <win16/desktop.h>

#include "user/state.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

// Keeps one socket connection to the desktop service and carries window, DDE, atom and clipboard
// traffic over it as records. Outgoing calls either Write a record and go on, or use Request,
// which numbers the record and handles other incoming records until its answer comes. Incoming
// bytes go from ReadSome into the reader; HandleWhole then takes out whole records and Handle
// passes them on. These steps share the single Link, so a handler may run inside a Request and
// start another. Drop ends the connection, after which calls are refused until the next join.
extern char** environ;

namespace win16::user {
// The clipboard's side (clipboard.cpp).
void ClipboardTakenByPeer();
std::optional<std::vector<std::uint8_t>> RenderClipboardForPeer(UINT format);
}  // namespace win16::user

namespace win16::desktop {

namespace {

// A proxy's handle is this base plus its index in Link::proxies, so the third proxy is 0x40000002.
// Handles of local windows have to stay out of that range.
constexpr DWORD kProxyBase = 0x40000000;
constexpr int kStartWaitMs = 3000;

using Clock = std::chrono::steady_clock;

// A window of another program as seen here. Entries are marked dead but not removed, because the
// index is part of the handle given out.
struct Proxy {
    std::uint32_t program = 0;
    std::uint32_t window = 0;
    bool alive = true;
};

struct Origin {
    std::uint32_t program = 0;
    std::uint32_t handle = 0;
};

struct Link {
    int fd = -1;
    std::uint32_t program = 0;  // our number on the desktop
    RecordReader reader;
    std::uint32_t nextRequest = 1;
    std::map<std::uint32_t, Record> replies;  // come for a request that is still awaited
    std::set<std::uint32_t> awaited;
    std::vector<Proxy> proxies;
    std::unordered_map<std::uint64_t, std::size_t> proxyOf;
    // Blocks of ours copied to other programs, and copies here of other programs' blocks.
    std::unordered_map<DWORD, std::set<std::uint32_t>> originals;
    // Keyed by the copy's handle here, while originals is keyed by our own block and lists the
    // programs that were sent a copy.
    std::unordered_map<DWORD, Origin> copies;
    // Set while FreeQuietly runs, so that BlockFreed does not report a free the other side already
    // knows of.
    bool freeingQuietly = false;
    // A count rather than a flag, as a second remote send can arrive while the procedure for the
    // first is still running.
    int remoteSends = 0;
};

Link& L() {
    static Link link;
    return link;
}

// atoi gives 0 for text that is no number, so such a setting, like a zero or negative one, falls
// back to 3000 ms.
int SendTimeoutMs() {
    if (const char* v = std::getenv("KORVA_SEND_TIMEOUT_MS")) {
        int ms = std::atoi(v);
        if (ms > 0)
            return ms;
    }
    return 3000;
}

// Program in the upper half, window in the lower: program 2 and window 0x50 give
// 0x0000000200000050.
std::uint64_t Key(std::uint32_t program, std::uint32_t window) {
    return (std::uint64_t{program} << 32) | window;
}

void Drop();

// Sends the whole record or ends the connection, since after a partial send the other side could
// not tell where the next record starts.
bool Write(const Record& r) {
    Link& l = L();
    if (l.fd < 0)
        return false;
    std::vector<std::uint8_t> bytes = Encode(r);
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL makes a closed connection an error here instead of a SIGPIPE, which by
        // default ends the program.
        ssize_t n = send(l.fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            Drop();
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Gives one remote window the same handle each time, adding a proxy when it is first met and
// reviving one marked dead. A zero program or window gives a null handle, which is how
// FindRemoteWindow passes on an answer of zeros.
HWND ProxyFor(std::uint32_t program, std::uint32_t window) {
    Link& l = L();
    if (!program || !window)
        return HWND();
    std::uint64_t key = Key(program, window);
    if (auto it = l.proxyOf.find(key); it != l.proxyOf.end()) {
        Proxy& p = l.proxies[it->second];
        p.alive = true;
        return HWND(kProxyBase + static_cast<DWORD>(it->second));
    }
    l.proxies.push_back(Proxy{program, window, true});
    l.proxyOf[key] = l.proxies.size() - 1;
    return HWND(kProxyBase + static_cast<DWORD>(l.proxies.size() - 1));
}

Proxy* ProxyOf(HWND hwnd) {
    Link& l = L();
    if (hwnd.value < kProxyBase || hwnd.value - kProxyBase >= l.proxies.size())
        return nullptr;
    return &l.proxies[hwnd.value - kProxyBase];
}

void FreeQuietly(DWORD handle) {
    Link& l = L();
    l.freeingQuietly = true;
    GlobalFree(HGLOBAL(handle));
    l.freeingQuietly = false;
}

// Which half of a DDE lParam names a block that the message hands over.
int BlockHalf(UINT message) {
    // 1 is the low half, 2 the high, 0 neither. The same number travels in n[4] of a Post, so
    // OnPost must agree with it.
    switch (message) {
        case WM_DDE_DATA:
        case WM_DDE_POKE:
        case WM_DDE_ADVISE:
            return 1;
        case WM_DDE_EXECUTE:
            return 2;
        default:
            return 0;
    }
}

// In a received Post, n[0] and n[2] are the sending program and window and n[1] is our window. The
// message is queued with the other posted ones, not run here; without the window, or memory for
// the block, it is dropped.
void OnPost(const Record& r) {
    using namespace win16::user;
    Window* to = W(HWND(r.n[1]));
    if (!to)
        return;
    auto message = static_cast<UINT>(r.n[3]);
    DWORD low = 0, high = 0;
    UnpackDDElParam(message, static_cast<LPARAM>(r.param), &low, &high);
    // The block's bytes came along, so a local copy takes the place of the sender's handle. If
    // block 0x120 over there becomes 0x340 here, copies maps 0x340 to 0x120 and the half is
    // changed to 0x340.
    if (r.n[4] == 1 || r.n[4] == 2) {
        DWORD& half = r.n[4] == 1 ? low : high;
        HGLOBAL copy = SharedBlock(r.data);
        if (!copy)
            return;
        L().copies[copy.value] = Origin{r.n[0], r.n[5]};
        half = copy.value;
    }
    HWND from = ProxyFor(r.n[0], r.n[2]);
    S().posted.push_back(
        MSG{to->handle, message, from.value, PackDDElParam(message, low, high), Now(), S().cursor});
}

// Runs the window procedure now, inside whichever call was reading the socket. The reply goes out,
// with 0, even when the window is gone, so that the sender need not wait for its timeout. Window 0
// stands for the top-level windows together.
void OnSend(const Record& r) {
    using namespace win16::user;
    Link& l = L();
    HWND from = ProxyFor(r.n[1], r.n[3]);
    auto message = static_cast<UINT>(r.n[4]);
    auto lParam = static_cast<LPARAM>(r.param);
    LRESULT result = 0;
    ++l.remoteSends;
    if (r.n[2] == 0) {
        SendToTopLevels(message, from.value, lParam);
    } else if (Window* w = W(HWND(r.n[2]))) {
        result = Send(*w, message, from.value, lParam);
    }
    --l.remoteSends;
    Record reply = MakeRecord(Kind::SendReply, {r.n[0]});
    reply.param = static_cast<std::uint64_t>(result);
    Write(reply);
}

// n[2] says which side was freed: 0 for a copy of our block, otherwise an original that we hold a
// copy of.
void OnFreeBlock(const Record& r) {
    Link& l = L();
    if (r.n[2] == 0) {
        // Our block's copy over there went: ours goes with it.
        auto it = l.originals.find(r.n[1]);
        if (it == l.originals.end() || !it->second.erase(r.n[0]))
            return;
        if (it->second.empty())
            l.originals.erase(it);
        FreeQuietly(r.n[1]);
        return;
    }
    for (auto it = l.copies.begin(); it != l.copies.end(); ++it) {
        if (it->second.program == r.n[0] && it->second.handle == r.n[1]) {
            DWORD copy = it->first;
            l.copies.erase(it);
            FreeQuietly(copy);
            return;
        }
    }
}

// n[1] tells a rendering that succeeded with no bytes from one that failed; RenderRemote accepts
// only 1.
void OnRender(const Record& r) {
    Record done = MakeRecord(Kind::RenderDone, {r.n[0], 0});
    if (auto bytes = user::RenderClipboardForPeer(static_cast<UINT>(r.n[1]))) {
        done.n[1] = 1;
        done.data = std::move(*bytes);
    }
    Write(done);
}

void Handle(Record r) {
    Link& l = L();
    switch (r.kind) {
        case Kind::Post:
            OnPost(r);
            break;
        case Kind::Send:
            OnSend(r);
            break;
        case Kind::WindowGone:
            if (auto it = l.proxyOf.find(Key(r.n[1], r.n[0])); it != l.proxyOf.end())
                l.proxies[it->second].alive = false;
            break;
        case Kind::FreeBlock:
            OnFreeBlock(r);
            break;
        case Kind::ClipboardRender:
            OnRender(r);
            break;
        case Kind::ClipboardLost:
            user::ClipboardTakenByPeer();
            break;
        case Kind::Reply:
        case Kind::SendDone:
        case Kind::Welcome:
            // An answer is only stored here; the Request that waits for it picks it up, even when
            // a nested Request did the reading. One that comes after its Request gave up is thrown
            // away.
            if (l.awaited.contains(r.n[0]))
                l.replies[r.n[0]] = std::move(r);
            break;
        default:
            break;  // nothing else is sent to a program
    }
}

// Reads what is there; false when the connection has ended.
bool ReadSome() {
    Link& l = L();
    std::uint8_t buffer[65536];
    ssize_t n;
    do {
        n = recv(l.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return true;
    if (n <= 0) {
        Drop();
        return false;
    }
    l.reader.append({buffer, static_cast<std::size_t>(n)});
    return true;
}

// Handles every whole record that has come; true when there was one.
bool HandleWhole() {
    bool any = false;
    // A handler may end the connection, so this is checked again before each record.
    while (L().fd >= 0) {
        bool malformed = false;
        std::optional<Record> r = L().reader.next(malformed);
        if (malformed) {
            Drop();
            break;
        }
        if (!r)
            break;
        any = true;
        Handle(std::move(*r));
    }
    return any;
}

// A negative time waits without limit. A hang-up also ends the wait as readable, which lets
// ReadSome find the end of the connection.
bool WaitReadable(int timeoutMs) {
    pollfd p{L().fd, POLLIN, 0};
    int n;
    do {
        n = poll(&p, 1, timeoutMs);
    } while (n < 0 && errno == EINTR);
    return n > 0;
}

// Sends a request and waits for its answer, handling whatever else comes meanwhile.
std::optional<Record> Request(Record r, int timeoutMs) {
    Link& l = L();
    if (l.fd < 0)
        return std::nullopt;
    // Callers leave n[0] free for this number, and the answer brings it back there.
    std::uint32_t id = l.nextRequest++;
    r.n[0] = id;
    l.awaited.insert(id);
    std::optional<Record> answer;
    if (Write(r)) {
        auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (l.fd >= 0) {
            // Looked for before the clock is checked, so an answer read in the last pass still
            // counts at the deadline.
            if (auto it = l.replies.find(id); it != l.replies.end()) {
                answer = std::move(it->second);
                l.replies.erase(it);
                break;
            }
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            // This also keeps a negative time, which poll takes as forever, from reaching
            // WaitReadable.
            if (left.count() <= 0)
                break;
            if (WaitReadable(static_cast<int>(left.count())) && ReadSome())
                HandleWhole();
        }
    }
    l.awaited.erase(id);
    l.replies.erase(id);
    return answer;
}

// Does nothing when already dropped. The proxies stay in the vector, so handles the program still
// holds keep their index after a new join.
void Drop() {
    Link& l = L();
    if (l.fd < 0)
        return;
    close(l.fd);
    l.fd = -1;
    for (Proxy& p : l.proxies)
        p.alive = false;
    // Part of a record left in the reader must not be joined to the bytes of a later connection.
    l.reader = RecordReader{};
    l.originals.clear();
    l.copies.clear();
}

// A non-empty setting wins; otherwise the service is looked for beside the file that holds this
// code, so code in /opt/x/lib.so leads to /opt/x.
std::string ServiceProgram() {
    if (const char* v = std::getenv("KORVA_DESKTOP_SERVICE"); v && *v)
        return v;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&JoinDesktop), &info) && info.dli_fname) {
        std::string lib = info.dli_fname;
        auto slash = lib.rfind('/');
        return (slash == std::string::npos ? std::string(".") : lib.substr(0, slash)) +
               "/korva-desktop";
    }
    return "korva-desktop";
}

// Starts the service and waits (a bounded time) until it says it is listening.
bool StartService() {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0)
        return false;
    std::string program = ServiceProgram();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The service gets the pipe's write end as descriptor 3 and writes a byte there once it
    // listens. The pair itself is close-on-exec and does not reach it.
    posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // Our write end has to be closed, or the pipe would not show its end when the service quits
    // without writing.
    close(ready[1]);
    bool ok = false;
    if (error == 0) {
        pollfd p{ready[0], POLLIN, 0};
        char c = 0;
        ok = poll(&p, 1, kStartWaitMs) > 0 && read(ready[0], &c, 1) == 1;
        // The service leaves its first process at once, to run on its own.
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    close(ready[0]);
    return ok;
}

}  // namespace

std::vector<std::uint8_t> BlockBytes(HGLOBAL block) {
    std::vector<std::uint8_t> bytes;
    DWORD size = GlobalSize(block);
    if (const auto* p = static_cast<const std::uint8_t*>(GlobalLock(block))) {
        bytes.assign(p, p + size);
        GlobalUnlock(block);
    }
    return bytes;
}

HGLOBAL SharedBlock(const std::vector<std::uint8_t>& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(bytes.size()));
    if (!block)
        return HGLOBAL();
    if (auto* p = static_cast<std::uint8_t*>(GlobalLock(block))) {
        if (!bytes.empty())
            std::memcpy(p, bytes.data(), bytes.size());
        GlobalUnlock(block);
    }
    return block;
}

bool Joined() {
    return L().fd >= 0;
}

int Socket() {
    return L().fd;
}

bool Pump() {
    if (L().fd < 0 || !ReadSome())
        return false;
    return HandleWhole();
}

bool WaitAndPump(int timeoutMs) {
    if (L().fd < 0)
        return false;
    if (!WaitReadable(timeoutMs))
        return false;
    return Pump();
}

bool InRemoteSend() {
    return L().remoteSends > 0;
}

// True for a dead proxy too; ProxyAlive tells whether the window can still be reached.
bool IsProxy(HWND hwnd) {
    return ProxyOf(hwnd) != nullptr;
}

bool ProxyAlive(HWND hwnd) {
    Proxy* p = ProxyOf(hwnd);
    return p && p->alive && Joined();
}

void TopLevelCreated(HWND hwnd, const std::string& className, const std::string& title) {
    if (!Joined())
        return;
    Record r = MakeRecord(Kind::WindowAdd, {hwnd.value});
    r.a = className;
    r.b = title;
    Write(r);
}

void TopLevelRetitled(HWND hwnd, const std::string& title) {
    if (!Joined())
        return;
    Record r = MakeRecord(Kind::WindowText, {hwnd.value});
    r.b = title;
    Write(r);
}

void TopLevelDestroyed(HWND hwnd) {
    if (Joined())
        Write(MakeRecord(Kind::WindowGone, {hwnd.value}));
}

HWND FindRemoteWindow(LPCSTR className, LPCSTR title) {
    if (!Joined())
        return HWND();
    // An atom given as the class name (MAKEINTATOM) names a class of this program only.
    if (className && reinterpret_cast<std::uintptr_t>(className) < 0x10000)
        return HWND();
    // 1 says that a class was given and 2 a title, making 3 for both, so a null is not mistaken
    // for an empty string.
    Record r = MakeRecord(Kind::FindWindow, {0, (className ? 1u : 0u) | (title ? 2u : 0u)});
    if (className)
        r.a = className;
    if (title)
        r.b = title;
    std::optional<Record> answer = Request(std::move(r), SendTimeoutMs());
    if (!answer)
        return HWND();
    return ProxyFor(answer->n[1], answer->n[2]);
}

// Only messages from WM_DDE_FIRST to WM_DDE_LAST cross to other programs. TRUE means the record
// was sent, not that the window took it.
BOOL PostRemote(HWND to, UINT message, WPARAM wParam, LPARAM lParam) {
    Proxy* p = ProxyOf(to);
    if (!p || !p->alive || !Joined() || message < WM_DDE_FIRST || message > WM_DDE_LAST)
        return FALSE;
    Link& l = L();
    Proxy target = *p;
    DWORD low = 0, high = 0;
    UnpackDDElParam(message, lParam, &low, &high);
    Record r = MakeRecord(Kind::Post, {target.program, target.window, wParam, message});
    int half = BlockHalf(message);
    DWORD block = half == 1 ? low : half == 2 ? high : 0;
    // A half that names no block with bytes, such as the null of a data message without a value,
    // goes as it is and n[4] stays 0.
    if (block && GlobalSize(HGLOBAL(block)) > 0) {
        r.n[4] = static_cast<std::uint32_t>(half);
        r.n[5] = block;
        r.data = BlockBytes(HGLOBAL(block));
    }
    // With the handles from OnPost's example, our 0x340 goes back as 0x120, the one the sender
    // knows.
    if (message == WM_DDE_ACK) {
        // Acknowledging an execute hands its commands back: the sender's block, not our copy.
        if (auto it = l.copies.find(high);
            it != l.copies.end() && it->second.program == target.program)
            high = it->second.handle;
    }
    r.param = static_cast<std::uint64_t>(PackDDElParam(message, low, high));
    if (!Write(r))
        return FALSE;
    // Noted only after a successful Write, because a failed one has dropped the connection and
    // cleared this map.
    if (r.n[4])
        l.originals[block].insert(target.program);
    return TRUE;
}

LRESULT SendRemote(HWND to, UINT message, WPARAM wParam, LPARAM lParam) {
    Proxy* p = ProxyOf(to);
    if (!p || !p->alive || !Joined() || message < WM_DDE_FIRST || message > WM_DDE_LAST)
        return 0;
    // p is read out before Request runs, as records handled there may add proxies and move the
    // vector it points into.
    Record r = MakeRecord(Kind::Send, {0, p->program, p->window, wParam, message});
    r.param = static_cast<std::uint64_t>(lParam);
    std::optional<Record> answer = Request(std::move(r), SendTimeoutMs());
    return answer ? static_cast<LRESULT>(answer->param) : 0;
}

// The answer's value is not used, but the wait matters: acknowledgements the other programs send
// back meanwhile are handled inside this Request.
void BroadcastRemote(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!Joined() || message != WM_DDE_INITIATE)
        return;
    Record r = MakeRecord(Kind::Send, {0, 0, 0, wParam, message});
    r.param = static_cast<std::uint64_t>(lParam);
    Request(std::move(r), SendTimeoutMs());
}

// Gives nullopt when not joined, 0 when no answer came, else the number from the service. nameOut
// is left as it was unless an answer came.
std::optional<std::uint32_t> AtomCall(AtomOp op, std::uint32_t value, const char* name,
                                      std::string* nameOut) {
    if (!Joined())
        return std::nullopt;
    Record r = MakeRecord(Kind::Atom, {0, static_cast<std::uint32_t>(op), value});
    if (name)
        r.a = name;
    std::optional<Record> answer = Request(std::move(r), SendTimeoutMs());
    if (!answer)
        return 0u;
    if (nameOut)
        *nameOut = answer->a;
    return answer->n[2];
}

void BlockFreed(HGLOBAL block) {
    Link& l = L();
    if (l.freeingQuietly || l.fd < 0)
        return;
    // The last number is what OnFreeBlock reads as n[2]: 0 for a freed copy, 1 below for a freed
    // original. Both parts can apply, since a received copy may itself have been posted on.
    if (auto it = l.copies.find(block.value); it != l.copies.end()) {
        Origin origin = it->second;
        l.copies.erase(it);
        Write(MakeRecord(Kind::FreeBlock, {origin.program, origin.handle, 0}));
    }
    if (auto it = l.originals.find(block.value); it != l.originals.end()) {
        // Taken out of the map first, because a failing Write drops the connection and clears the
        // map.
        std::set<std::uint32_t> programs = std::move(it->second);
        l.originals.erase(it);
        for (std::uint32_t program : programs)
            Write(MakeRecord(Kind::FreeBlock, {program, block.value, 1}));
    }
}

void PublishClipboard(HWND owner, std::vector<ClipItem> items) {
    if (!Joined())
        return;
    Record r = MakeRecord(Kind::ClipboardSet, {owner.value});
    r.items = std::move(items);
    Write(r);
}

std::optional<ClipboardContents> FetchClipboard() {
    if (!Joined())
        return std::nullopt;
    std::optional<Record> answer = Request(MakeRecord(Kind::ClipboardGet), SendTimeoutMs());
    if (!answer)
        return std::nullopt;
    ClipboardContents contents;
    contents.generation = answer->n[5];
    contents.items = std::move(answer->items);
    // An owner in this program is left null; only another program's window gets a proxy.
    if (answer->n[3] != L().program)
        contents.owner = ProxyFor(answer->n[3], answer->n[4]);
    return contents;
}

std::optional<std::vector<std::uint8_t>> RenderRemote(UINT format) {
    std::optional<Record> answer =
        Request(MakeRecord(Kind::ClipboardRender, {0, format}), SendTimeoutMs());
    if (!answer || answer->n[1] != 1)
        return std::nullopt;
    return std::move(answer->data);
}

}  // namespace win16::desktop

using namespace win16::desktop;

BOOL win16::JoinDesktop(const char* programName) {
    Link& l = L();
    if (l.fd >= 0)
        return TRUE;
    std::string directory = SocketDirectory();
    if (!PrepareSocketDirectory(directory))
        return FALSE;
    std::string path = SocketPath();
    int fd = ConnectToSocket(path);
    // A running service is tried first; one is started only when that fails, and then the
    // connection is tried once more.
    if (fd < 0 && StartService())
        fd = ConnectToSocket(path);
    if (fd < 0)
        return FALSE;
    // Write and Request work on Link::fd, so it is set before the greeting, and Drop undoes it
    // when no welcome comes.
    l.fd = fd;
    Record hello = MakeRecord(Kind::Hello, {0, static_cast<std::uint32_t>(getpid())});
    hello.a = programName ? programName : "";
    std::optional<Record> welcome = Request(std::move(hello), SendTimeoutMs());
    if (!welcome) {
        Drop();
        return FALSE;
    }
    l.program = welcome->n[1];
    // Windows made before joining are announced now.
    using namespace win16::user;
    // TopLevelCreated sent nothing for these while the program was not joined, so the service does
    // not know them yet.
    for (Window* t : Desktop().children)
        if (t->created && !t->destroying)
            TopLevelCreated(t->handle, t->cls ? t->cls->name : "", t->text);
    return TRUE;
}

BOOL win16::OnSharedDesktop() {
    return Joined() ? TRUE : FALSE;
}

void win16::LeaveDesktop() {
    Drop();
}

BOOL win16::WaitForOtherPrograms(int timeoutMs) {
    return WaitAndPump(timeoutMs) ? TRUE : FALSE;
}
