// Global memory: a table of handles with a free list, and a small header before each block that
// holds the block's handle, so that every call is O(1).

#include <win16/kernel_memory.h>
#include <win16/kernel_testing.h>

#include <sys/sysinfo.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "kernel/internal.h"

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

struct GlobalHeap {
    std::vector<Slot> slots{1};  // slot 0 is never used: no handle is 0
    std::vector<DWORD> freeSlots;
    std::size_t live = 0;
    // The failure switch: `skipLeft` allocations succeed, then `failuresLeft` fail (-1: every
    // one from then on); `refused` counts the failures since the switch was last set.
    int skipLeft = 0;
    int failuresLeft = 0;
    int refused = 0;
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

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
    auto& heap = Heap();
    if (AllocationRefused()) {
        return nullptr;
    }
    DWORD index;
    if (!heap.freeSlots.empty()) {
        index = heap.freeSlots.back();
    } else if (heap.slots.size() <= kIndexMask) {
        index = DWORD(heap.slots.size());
    } else {
        return nullptr;
    }
    BlockHeader* header = NewBlock(bytes, (flags & GMEM_ZEROINIT) != 0);
    if (header == nullptr) {
        return nullptr;
    }
    if (index == heap.slots.size()) {
        try {
            heap.slots.emplace_back();
            // Room for every slot on the free list, so that GlobalFree never allocates.
            heap.freeSlots.reserve(heap.slots.size());
        } catch (const std::bad_alloc&) {
            if (heap.slots.size() > index) {
                heap.slots.pop_back();
            }
            std::free(header);
            return nullptr;
        }
    } else {
        heap.freeSlots.pop_back();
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
        return nullptr;
    }
    if (bytes > slot->capacity) {
        // The block must move: a fixed one only when asked, a moveable one always.
        if (!IsMoveable(*slot) && !(flags & GMEM_MOVEABLE)) {
            return nullptr;
        }
        void* raw = std::realloc(slot->header, sizeof(BlockHeader) + std::size_t(bytes));
        if (raw == nullptr) {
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
    heap.freeSlots.push_back(mem.value & kIndexMask);
    --heap.live;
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
