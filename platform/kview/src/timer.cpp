// One-shot timers on the layer's clock, and keyed arrays.
#include <kbase/alloc.h>
#include <kview/view.h>

#include <unordered_map>

namespace {

// Running timers by the id the layer gave them.
std::unordered_map<UINT, Timer*>& RunningTimers() {
    // Built on first use and shared by all timers, because the callback receives an id and no
    // object.
    static std::unordered_map<UINT, Timer*> timers;
    return timers;
}

}  // namespace

Timer::Timer(HINSTANCE instance) noexcept : View(instance) {}

// Stopping also removes the table entry, so Fire cannot reach a destroyed timer.
Timer::~Timer() {
    Stop();
}

Boolean Timer::Start(WORD milliseconds) {
    Stop();
    // With no window, the system picks the id and calls Fire directly.
    UINT id = SetTimer(HWND(), 0, milliseconds, &Timer::Fire);
    if (!id)
        return 0;
    id_ = id;
    RunningTimers()[id] = this;
    return 1;
}

Boolean Timer::Stop() {
    if (!id_)
        return 0;
    KillTimer(HWND(), id_);
    RunningTimers().erase(id_);
    id_ = 0;
    return 1;
}

short Timer::TimerHandler() {
    return 0;
}

// An id that is no longer in the table belongs to a timer stopped meanwhile, and its late message
// is dropped.
void Timer::Fire(HWND, UINT, UINT id, DWORD) {
    auto found = RunningTimers().find(id);
    if (found == RunningTimers().end())
        return;
    Timer* timer = found->second;
    timer->Stop();  // one shot; the handler may start it again
    timer->TimerHandler();
}

KeyedArray::~KeyedArray() {
    Empty();
}

// On success the array owns the block and later releases it with KfgFree; a null block is refused
// and stays out of the table.
Boolean KeyedArray::Set(long key, void* block) {
    if (!block)
        return 0;
    auto [where, added] = blocks_.try_emplace(key, block);
    if (!added) {
        // Setting the same block again must not free it, as it stays stored.
        if (where->second != block)
            KfgFree(where->second);
        where->second = block;
    }
    return 1;
}

void* KeyedArray::Get(long key) const {
    auto found = blocks_.find(key);
    return found == blocks_.end() ? nullptr : found->second;
}

Boolean KeyedArray::Remove(long key) {
    auto found = blocks_.find(key);
    if (found == blocks_.end())
        return 0;
    KfgFree(found->second);
    blocks_.erase(found);
    return 1;
}

void KeyedArray::Empty() {
    for (auto& [key, block] : blocks_)
        KfgFree(block);
    blocks_.clear();
}
