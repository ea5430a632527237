// Test switches of the kernel services. Only tests (and test fixtures of other layers) call these.
#pragma once

#include <win16/types.h>

#include <cstddef>
#include <optional>

namespace win16::testing {

// Puts every kernel service but global memory back into its start-up state, with the test
// settings of each service; live memory blocks stay (their owners still hold them), while the
// memory switches below are cleared. Call it first in every test fixture.
void ResetKernel();

// The next `count` allocations fail as if memory had run out. An allocation is a GlobalAlloc, or
// a GlobalReAlloc that changes a block's size. 0 turns the switch off.
void FailNextAllocations(int count);
// How many global memory blocks are alive.
std::size_t LiveGlobalBlocks();
// Makes GetFreeSpace answer `bytes`; nullopt returns it to the machine's figure.
void SetFreeSpace(std::optional<DWORD> bytes);

}  // namespace win16::testing
