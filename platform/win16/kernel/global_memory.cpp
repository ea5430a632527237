// Global memory: a table of handles with a free list, and a small header before each block that
// holds the block's handle, so that every call is O(1).

#include <win16/kernel_memory.h>
#include <win16/kernel_testing.h>

#include <sys/sysinfo.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "kernel/internal.h"
#include "desktop/link.h"

namespace {

// A handle holds the table index in its low 24 bits and the slot's generation in its high 8, so
// that a stale handle is refused for the next 255 uses of its slot.
constexpr DWORD kIndexBits = 24;
constexpr DWORD kIndexMask = (1u << kIndexBits) - 1;
constexpr DWORD kMagic = 0x4B47424Cu;

// Sits before every block, keeping the block's data at malloc's alignment.
struct alignas(alignof(std::max_align_t)) BlockHeader {
    DWORD handle;
    DWORD magic;
};

struct Slot {
    BlockHeader* header = nullptr;  // null while the slot is free
    DWORD size = 0;
    DWORD capacity = 0;
    UINT flags = 0;
    WORD lockCount = 0;
    BYTE generation = 1;
};

// The free slots as bits, with a summary bit per word of them. A new block takes the lowest free
// slot, so that blocks made one after another sit side by side in the table however their
// predecessors were freed (a last-freed-first list scrambles the table, and every handle look-up
// then misses the cache).
class FreeSlots {
  public:
    bool empty() const { return count_ == 0; }

    // Makes room for slots below `limit`, so that Add never allocates; may throw bad_alloc.
    void Reserve(std::size_t limit) {
        const std::size_t words = (limit + 63) / 64;
        if (words > bits_.size()) {
            summary_.resize((words + 63) / 64);
            bits_.resize(words);
        }
    }
    void Add(DWORD index) {
        const std::size_t word = index / 64;
        bits_[word] |= std::uint64_t{1} << (index % 64);
        summary_[word / 64] |= std::uint64_t{1} << (word % 64);
        lowestSummary_ = std::min(lowestSummary_, word / 64);
        ++count_;
    }
    // The lowest free slot, taken off the set; the set must not be empty.
    DWORD TakeLowest() {
        while (summary_[lowestSummary_] == 0) {
            ++lowestSummary_;
        }
        const std::size_t word = lowestSummary_ * 64 + std::countr_zero(summary_[lowestSummary_]);
        const int bit = std::countr_zero(bits_[word]);
        bits_[word] &= bits_[word] - 1;
        if (bits_[word] == 0) {
            summary_[word / 64] &= ~(std::uint64_t{1} << (word % 64));
        }
        --count_;
        return DWORD(word * 64 + std::size_t(bit));
    }

  private:
    std::vector<std::uint64_t> bits_;
    std::vector<std::uint64_t> summary_;
    std::size_t lowestSummary_ = 0;
    std::size_t count_ = 0;
};

struct GlobalHeap {
    std::vector<Slot> slots{1};  // slot 0 is never used: no handle is 0
    FreeSlots freeSlots;
    std::size_t live = 0;
    // The failure switch: `skipLeft` allocations succeed, then `failuresLeft` fail (-1: every
    // one from then on); `refused` counts the failures since the switch was last set.
    int skipLeft = 0;
    int failuresLeft = 0;
    int refused = 0;
    DWORD failed = 0;  // every allocation that failed, injected or not
    std::optional<DWORD> freeSpace;
};

// Never destroyed, so that blocks can still be freed by destructors of static objects.
GlobalHeap& Heap() {
    static GlobalHeap& heap = *new GlobalHeap;
    return heap;
}

void* DataOf(BlockHeader* header) {
    return header + 1;
}

Slot* Find(HGLOBAL mem) {
    auto& heap = Heap();
    const DWORD index = mem.value & kIndexMask;
    if (index == 0 || index >= heap.slots.size()) {
        return nullptr;
    }
    Slot& slot = heap.slots[index];
    if (slot.header == nullptr || slot.header->handle != mem.value) {
        return nullptr;
    }
    return &slot;
}

bool AllocationRefused() {
    auto& heap = Heap();
    if (heap.failuresLeft == 0) {
        return false;
    }
    if (heap.skipLeft > 0) {
        --heap.skipLeft;
        return false;
    }
    if (heap.failuresLeft > 0) {
        --heap.failuresLeft;
    }
    ++heap.refused;
    return true;
}

void SetFailureSwitch(int skip, int failures) {
    auto& heap = Heap();
    heap.skipLeft = skip > 0 ? skip : 0;
    heap.failuresLeft = failures;
    heap.refused = 0;
}

BlockHeader* NewBlock(DWORD bytes, bool zero) {
    const std::size_t total = sizeof(BlockHeader) + std::size_t(bytes);
    void* raw = zero ? std::calloc(1, total) : std::malloc(total);
    return static_cast<BlockHeader*>(raw);
}

bool IsMoveable(const Slot& slot) {
    return (slot.flags & GMEM_MOVEABLE) != 0;
}

constexpr UINT kKeptFlags = GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_DDESHARE | GMEM_NOT_BANKED;

}  // namespace

namespace {

HGLOBAL Allocate(UINT flags, DWORD bytes) {
    auto& heap = Heap();
    if (AllocationRefused()) {
        return nullptr;
    }
    DWORD index;
    const bool reuse = !heap.freeSlots.empty();
    if (reuse) {
        index = heap.freeSlots.TakeLowest();
    } else if (heap.slots.size() <= kIndexMask) {
        index = DWORD(heap.slots.size());
    } else {
        return nullptr;
    }
    BlockHeader* header = NewBlock(bytes, (flags & GMEM_ZEROINIT) != 0);
    if (header == nullptr) {
        if (reuse) {
            heap.freeSlots.Add(index);
        }
        return nullptr;
    }
    if (!reuse) {
        try {
            heap.slots.emplace_back();
            // Room for every slot in the free set, so that GlobalFree never allocates.
            heap.freeSlots.Reserve(heap.slots.size());
        } catch (const std::bad_alloc&) {
            if (heap.slots.size() > index) {
                heap.slots.pop_back();
            }
            std::free(header);
            return nullptr;
        }
    }
    Slot& slot = heap.slots[index];
    header->handle = (DWORD(slot.generation) << kIndexBits) | index;
    header->magic = kMagic;
    slot.header = header;
    slot.size = bytes;
    slot.capacity = bytes;
    slot.flags = flags & kKeptFlags;
    slot.lockCount = 0;
    ++heap.live;
    return HGLOBAL(header->handle);
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
    HGLOBAL mem = Allocate(flags, bytes);
    if (!mem) {
        ++Heap().failed;
    }
    return mem;
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags) {
    Slot* slot = Find(mem);
    if (slot == nullptr) {
        return nullptr;
    }
    if (flags & GMEM_MODIFY) {
        slot->flags = (slot->flags & ~GMEM_DISCARDABLE) | (flags & GMEM_DISCARDABLE);
        if (flags & GMEM_MOVEABLE) {
            slot->flags |= GMEM_MOVEABLE;
        }
        return mem;
    }
    if (bytes == 0) {
        return nullptr;  // Windows would discard the block; we never discard
    }
    if (bytes != slot->size && AllocationRefused()) {
        ++Heap().failed;
        return nullptr;
    }
    if (bytes > slot->capacity) {
        // The block must move: a fixed one only when asked, a moveable one always.
        if (!IsMoveable(*slot) && !(flags & GMEM_MOVEABLE)) {
            ++Heap().failed;  // no room where it is
            return nullptr;
        }
        void* raw = std::realloc(slot->header, sizeof(BlockHeader) + std::size_t(bytes));
        if (raw == nullptr) {
            ++Heap().failed;
            return nullptr;
        }
        slot->header = static_cast<BlockHeader*>(raw);
        slot->capacity = bytes;
    }
    if ((flags & GMEM_ZEROINIT) && bytes > slot->size) {
        std::memset(static_cast<BYTE*>(DataOf(slot->header)) + slot->size, 0, bytes - slot->size);
    }
    slot->size = bytes;
    return mem;
}

void* GlobalLock(HGLOBAL mem) {
    Slot* slot = Find(mem);
    if (slot == nullptr) {
        return nullptr;
    }
    if (IsMoveable(*slot)) {
        if (slot->lockCount == std::numeric_limits<WORD>::max()) {
            return nullptr;
        }
        ++slot->lockCount;
    }
    return DataOf(slot->header);
}

BOOL GlobalUnlock(HGLOBAL mem) {
    Slot* slot = Find(mem);
    if (slot == nullptr || slot->lockCount == 0) {
        return FALSE;
    }
    --slot->lockCount;
    return slot->lockCount != 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
    Slot* slot = Find(mem);
    if (slot == nullptr || slot->lockCount != 0) {
        return mem;
    }
    auto& heap = Heap();
    slot->header->magic = 0;
    std::free(slot->header);
    slot->header = nullptr;
    ++slot->generation;
    if (slot->generation == 0) {
        slot->generation = 1;
    }
    heap.freeSlots.Add(mem.value & kIndexMask);
    --heap.live;
    // A block handed to another program goes there too.
    win16::desktop::BlockFreed(mem);
    return nullptr;
}

DWORD GlobalSize(HGLOBAL mem) {
    const Slot* slot = Find(mem);
    return slot != nullptr ? slot->size : 0;
}

UINT GlobalFlags(HGLOBAL mem) {
    const Slot* slot = Find(mem);
    if (slot == nullptr) {
        return 0;
    }
    const UINT locks = slot->lockCount > GMEM_LOCKCOUNT ? GMEM_LOCKCOUNT : slot->lockCount;
    return UINT(locks | (slot->flags & (GMEM_DISCARDABLE | GMEM_DDESHARE)));
}

HGLOBAL GlobalHandle(const void* p) {
    if (p == nullptr) {
        return nullptr;
    }
    const auto* header = static_cast<const BlockHeader*>(p) - 1;
    if (header->magic != kMagic) {
        return nullptr;
    }
    const HGLOBAL mem(header->handle);
    const Slot* slot = Find(mem);
    return slot != nullptr && slot->header == header ? mem : nullptr;
}

DWORD GetFreeSpace(UINT /*flags*/) {
    if (Heap().freeSpace) {
        return *Heap().freeSpace;
    }
    struct sysinfo info {};
    if (sysinfo(&info) != 0) {
        return 0;
    }
    const unsigned long long bytes =
        (unsigned long long)(info.freeram + info.bufferram) * info.mem_unit;
    return bytes > std::numeric_limits<DWORD>::max() ? std::numeric_limits<DWORD>::max()
                                                     : DWORD(bytes);
}

std::span<const BYTE> win16::GlobalBytes(HGLOBAL mem) {
    const Slot* slot = Find(mem);
    if (slot == nullptr) {
        return {};
    }
    return {static_cast<const BYTE*>(DataOf(slot->header)), slot->size};
}

DWORD win16::FailedAllocations() {
    return Heap().failed;
}

namespace win16::kernel {

void ResetMemorySwitches() {
    SetFailureSwitch(0, 0);
    Heap().freeSpace.reset();
}

}  // namespace win16::kernel

namespace win16::testing {

void FailNextAllocations(int count) {
    SetFailureSwitch(0, count > 0 ? count : 0);
}

void FailAllocationAfter(int skip, AllocationFailure mode) {
    SetFailureSwitch(skip, mode == AllocationFailure::Once ? 1 : -1);
}

int AllocationsRefused() {
    return Heap().refused;
}

std::size_t LiveGlobalBlocks() {
    return Heap().live;
}

void SetFreeSpace(std::optional<DWORD> bytes) {
    Heap().freeSpace = bytes;
}

}  // namespace win16::testing
