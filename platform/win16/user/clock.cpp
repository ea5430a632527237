// The layer's clock as USER reads it: milliseconds since start-up, or the time a test set.
#include "user/state.h"

#include <chrono>

namespace win16::user {

namespace {

struct Clock {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::optional<DWORD> testTime;
};

Clock& C() {
    static Clock c;
    return c;
}

}  // namespace

DWORD Now() {
    if (C().testTime)
        return *C().testTime;
    auto elapsed = std::chrono::steady_clock::now() - C().start;
    return static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

bool ClockIsSet() {
    return C().testTime.has_value();
}

void SetClock(std::optional<DWORD> time) {
    C().testTime = time;
}

}  // namespace win16::user
