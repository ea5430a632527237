// Choosing the display backend, the headless backend, and how USER's queue waits on them.
#include "display/display.h"

#include "user/state.h"

#include "desktop/link.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace win16::user {
bool InputIsScripted();
void TickCaret();
std::optional<DWORD> NextCaretBlink();
}  // namespace win16::user

namespace win16::display {

std::function<bool()>& Idle() {
    static std::function<bool()> handler;
    return handler;
}

namespace {

std::unique_ptr<Backend>& Slot() {
    static std::unique_ptr<Backend> backend;
    return backend;
}

// Shows nothing and delivers only what tests inject; waiting runs the test's idle handler,
// or, outside tests, sleeps until the next timer.
class Headless final : public Backend {
  public:
    void pump() override { gdi::TakeScreenDirty(); }
    bool wait(std::optional<DWORD> timeoutMs) override {
        // A copy runs, so that the handler may replace itself.
        if (auto idle = Idle(); idle && idle())
            return true;
        if (timeoutMs && !user::InputIsScripted()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(*timeoutMs));
            return true;
        }
        return false;
    }
    void beep() override { ++beeps; }
    // Nobody's pointer is shown: only where the program last put it is kept.
    void movePointer(POINT screen) override { pointer = screen; }
    std::optional<POINT> shownPointer() override { return pointer; }
    const char* name() const override { return "headless"; }
    int beeps = 0;
    std::optional<POINT> pointer;
};

std::unique_ptr<Backend> Choose() {
    const char* wanted = std::getenv("KORVA_DISPLAY");
    bool hasDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    bool trySdl = wanted ? std::strcmp(wanted, "sdl") == 0 : hasDisplay;
    if (trySdl) {
        if (auto sdl = MakeSdl())
            return sdl;
        if (wanted)
            std::fprintf(stderr, "win16: no SDL2 window could be opened; running headless\n");
    }
    return MakeHeadless();
}

}  // namespace

Backend& Current() {
    if (!Slot())
        Slot() = Choose();
    return *Slot();
}

void Use(std::unique_ptr<Backend> backend) {
    Slot() = std::move(backend);
}

std::unique_ptr<Backend> MakeHeadless() {
    return std::make_unique<Headless>();
}

int HeadlessBeeps() {
    auto* h = dynamic_cast<Headless*>(Slot().get());
    return h ? h->beeps : 0;
}

void SetIdleHandler(std::function<bool()> handler) {
    Idle() = std::move(handler);
}

}  // namespace win16::display

namespace win16::user {

void PumpDisplay() {
    TickCaret();
    display::Current().pump();
}

bool WaitForInput(std::optional<DWORD> until) {
    PumpDisplay();
    std::optional<DWORD> blink = NextCaretBlink();
    if (blink && (!until || static_cast<LONG>(*blink - *until) < 0))
        until = blink;
    std::optional<DWORD> timeout;
    if (until) {
        LONG left = static_cast<LONG>(*until - Now());
        timeout = static_cast<DWORD>(left > 0 ? left : 0);
    }
    if (desktop::Joined()) {
        // Other programs may post or send at any time: the socket is watched beside the
        // display's own events (the headless display has none of its own).
        if (std::string_view(display::Current().name()) == "headless") {
            // A test's idle handler scripts what happens next; else the other programs do.
            auto idle = display::Idle();
            if (!(idle && idle()))
                desktop::WaitAndPump(timeout ? static_cast<int>(*timeout) : -1);
        } else if (!desktop::Pump()) {
            constexpr DWORD kSlice = 10;
            display::Current().wait(timeout ? std::min(*timeout, kSlice) : kSlice);
            desktop::Pump();
        }
        PumpDisplay();
        return true;
    }
    if (display::Current().wait(timeout)) {
        PumpDisplay();
        return true;
    }
    std::fprintf(stderr,
                 "win16: the message loop is waiting for input that the %s display will never "
                 "deliver\n",
                 display::Current().name());
    std::abort();
}

void ResetDisplay() {
    display::SetIdleHandler(nullptr);
}

}  // namespace win16::user

void MessageBeep(UINT) {
    win16::display::Current().beep();
}

namespace win16::user {}  // namespace win16::user
