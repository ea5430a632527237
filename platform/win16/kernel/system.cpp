// Version, mode flags and the layer's clock, real or set by a test.

#include <win16/kernel_system.h>
#include <win16/kernel_testing.h>

#include <chrono>
#include <optional>

#include "kernel/internal.h"

namespace {

constexpr DWORD kStartFlags = WF_PMODE | WF_CPU386 | WF_ENHANCED | WF_80x87;

struct Clock {
    std::optional<DWORD> testTicks;  // set: the test clock
    std::optional<std::time_t> testLocalTime;
    // The tick count when testLocalTime was set. LocalTimeNow adds the ticks passed since then.
    DWORD ticksAtLocalTime = 0;
    DWORD winFlags = kStartFlags;
};

Clock& State() {
    static Clock clock;
    return clock;
}

std::chrono::steady_clock::time_point Start() {
    // The first call fixes the zero point of the real tick count.
    static const auto start = std::chrono::steady_clock::now();
    return start;
}

// The test settings ResetKernel starts from: tick 0 at 1 June 1990, 09:00:00 local time.
Clock TestClock() {
    Clock clock;
    clock.testTicks = 0;
    std::tm start{};
    start.tm_year = 90;
    start.tm_mon = 5;
    start.tm_mday = 1;
    start.tm_hour = 9;
    start.tm_isdst = -1;
    clock.testLocalTime = std::mktime(&start);
    return clock;
}

}  // namespace

DWORD GetVersion() {
    return 0x05000003u;
}

DWORD GetWinFlags() {
    return State().winFlags;
}

DWORD GetTickCount() {
    if (State().testTicks) {
        return *State().testTicks;
    }
    const auto elapsed = std::chrono::steady_clock::now() - Start();
    // The cast keeps the low 32 bits, so the count wraps to 0 after about 49.7 days.
    return DWORD(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

DWORD GetCurrentTime() {
    return GetTickCount();
}

namespace win16 {

std::tm LocalTimeNow() {
    const Clock& clock = State();
    std::time_t now;
    if (clock.testLocalTime) {
        // Set at tick 5000 and read at 7999, the time has moved by 2999 / 1000 = 2 seconds. The
        // unsigned difference stays right when the count wraps once.
        now = *clock.testLocalTime + std::time_t((GetTickCount() - clock.ticksAtLocalTime) / 1000);
    } else {
        now = std::time(nullptr);
    }
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

}  // namespace win16

namespace win16::kernel {

void ResetSystem() {
    Start();
    // Replaces the whole state, so flags set by SetWinFlags go back to kStartFlags too.
    State() = TestClock();
}

}  // namespace win16::kernel

namespace win16::testing {

void SetTickCount(DWORD ticks) {
    State().testTicks = ticks;
}

void AdvanceClock(DWORD milliseconds) {
    // While the real clock runs, this freezes the ticks at the current reading plus the step.
    State().testTicks = GetTickCount() + milliseconds;
}

void SetLocalTime(const std::tm& local) {
    std::tm copy = local;
    // Lets mktime work out whether daylight saving time applies.
    copy.tm_isdst = -1;
    State().testLocalTime = std::mktime(&copy);
    State().ticksAtLocalTime = GetTickCount();
}

void UseRealClock() {
    // Leaves winFlags as they are.
    State().testTicks.reset();
    State().testLocalTime.reset();
}

void SetWinFlags(DWORD flags) {
    State().winFlags = flags;
}

}  // namespace win16::testing
