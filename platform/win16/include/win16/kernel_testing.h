// Test switches of the kernel services. Only tests (and test fixtures of other layers) call these.
#pragma once

#include <win16/types.h>

#include <sys/resource.h>

#include <csignal>
#include <cstddef>
#include <ctime>
#include <optional>

namespace win16::testing {

// Puts the kernel services back into a known state, to be called first in every test fixture:
// the test clock at tick 0 and 1 June 1990 09:00:00 local time, the start-up mode flags, drive
// C: at / and no other drive, the Windows directory at its default, no atoms, no open files, no
// shared libraries loaded, no programs registered, started programs ended (killed when still
// running) and forgotten, the memory switches below cleared. What the process image holds
// stays: live memory blocks, the modules registered with win16::RegisterModule (their use count
// back to 1) and the program's instance. The profile has no state: point $KORVA_WININI at a
// file of the test's.
void ResetKernel();

// The clock (see <win16/kernel_system.h>). Until the first ResetKernel the layer runs on the real
// clock; afterwards on the test clock, which moves only when set or advanced. The local time
// moves with it, a second per 1000 ticks.
void SetTickCount(DWORD ticks);
void AdvanceClock(DWORD milliseconds);
void SetLocalTime(const std::tm& local);
void UseRealClock();

// What GetWinFlags answers (WF_ENHANCED decides how the installer shows its unpacker).
void SetWinFlags(DWORD flags);

// The next `count` allocations fail as if memory had run out. An allocation is a GlobalAlloc, or
// a GlobalReAlloc that changes a block's size. 0 turns the switch off.
void FailNextAllocations(int count);
// The next `skip` allocations succeed and the one after them fails: that one alone (Once), or it
// and every later one until the switch is turned off (FromThenOn).
enum class AllocationFailure { Once, FromThenOn };
void FailAllocationAfter(int skip, AllocationFailure mode);
// How many allocations the switch has refused since it was last set.
int AllocationsRefused();
// Runs `run` with its first allocation failing, then again with its second failing, and so on,
// until a run reaches no failing allocation. After each run the switch is off again and
// `check(result, refused)` looks at what the run left: `result` is what `run` returned, `refused`
// whether an allocation of that run failed (false only for the last, whole run). Returns the
// number of runs.
template <class Run, class Check>
int SweepAllocationFailures(AllocationFailure mode, Run&& run, Check&& check);
// How many global memory blocks are alive.
std::size_t LiveGlobalBlocks();
// Makes GetFreeSpace answer `bytes`; nullopt returns it to the machine's figure.
void SetFreeSpace(std::optional<DWORD> bytes);

// Runs `step` as on a full disk: no file the process writes grows beyond `bytes` (the signal of
// a write past the limit ignored, so the write fails). Returns what `step` returned.
template <class Step>
auto WithFileSizeLimit(rlim_t bytes, Step&& step) {
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit limit{}, saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    limit = saved;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
    const auto result = step();
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);
    return result;
}

template <class Run, class Check>
int SweepAllocationFailures(AllocationFailure mode, Run&& run, Check&& check) {
    for (int skip = 0;; ++skip) {
        FailAllocationAfter(skip, mode);
        const auto result = run();
        const bool refused = AllocationsRefused() > 0;
        FailNextAllocations(0);
        check(result, refused);
        if (!refused) {
            return skip + 1;
        }
    }
}

}  // namespace win16::testing
