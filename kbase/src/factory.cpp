/*
 * Keeps the process-wide table that turns a class name into a function making an object of that
 * class. Registration takes the first free slot and grows the table when none is left; look-up
 * scans from slot 0, so the earliest entry of a name is the one found. The library's own two
 * classes enter themselves during static initialisation.
 */
#include <kbase/alloc.h>
#include <kbase/list.h>
#include <kbase/objectstream.h>

#include <cstring>

namespace {

struct FactoryEntry {
    Boolean inUse;
    const char* name;
    KcgFactory factory;
};

// kcgFactoryTable: one per process; it only grows, and entries are never removed. Plain data,
// so it is ready (empty) before any module's start-up registers into it.
struct FactoryTable {
    DWORD capacity;
    FactoryEntry* entries;
} kcgFactoryTable;

// Doubles the table: 16 slots, then 32, then 64. The old array is freed only after its entries are
// copied, so a failed allocation leaves the table as it was. The new slots count as free because
// KfgAlloc zero-fills them.
bool GrowFactoryTable() {
    DWORD capacity = kcgFactoryTable.capacity == 0 ? 16 : kcgFactoryTable.capacity * 2;
    auto* entries = static_cast<FactoryEntry*>(KfgAlloc(capacity * sizeof(FactoryEntry)));
    if (entries == nullptr) {
        return false;
    }
    if (kcgFactoryTable.entries != nullptr) {
        std::memcpy(entries, kcgFactoryTable.entries,
                    kcgFactoryTable.capacity * sizeof(FactoryEntry));
        KfgFree(kcgFactoryTable.entries);
    }
    kcgFactoryTable = {capacity, entries};
    return true;
}

FactoryEntry* FreeEntry() {
    for (DWORD i = 0; i < kcgFactoryTable.capacity; ++i) {
        if (!kcgFactoryTable.entries[i].inUse) {
            return &kcgFactoryTable.entries[i];
        }
    }
    // Read before growing, because the old capacity is the index of the first new slot: with 16
    // full slots, slot 16 is returned.
    DWORD first_new = kcgFactoryTable.capacity;
    return GrowFactoryTable() ? &kcgFactoryTable.entries[first_new] : nullptr;
}

KcgPersistent* NewPersistent() {
    return new KcgPersistent;
}

KcgPersistent* NewList() {
    return new KcgList_KcgObjectP;
}

// The library's own persistent classes, entered when the library is loaded.
const bool registered = [] {
    KfgRegister(KcgPersistent::GetType(), NewPersistent);
    KfgRegister(KcgList_KcgObjectP::GetType(), NewList);
    return true;
}();

}  // namespace

Boolean KfgRegister(const char* class_name, KcgFactory factory) {
    if (class_name == nullptr) {
        return 0;
    }
    FactoryEntry* entry = FreeEntry();
    if (entry == nullptr) {
        return 0;
    }
    *entry = {1, class_name, factory};
    return 1;
}

KcgFactory KfgFindFactory(const char* class_name) {
    for (DWORD i = 0; i < kcgFactoryTable.capacity; ++i) {
        const FactoryEntry& entry = kcgFactoryTable.entries[i];
        if (entry.inUse && std::strcmp(entry.name, class_name) == 0) {
            return entry.factory;
        }
    }
    return nullptr;
}
