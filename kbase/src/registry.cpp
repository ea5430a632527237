#include <kbase/alloc.h>
#include <kbase/objectstream.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr DWORD kFirstCapacity = 32;

// A doubled capacity, or 0 when the array would no longer fit the allocator's 32-bit sizes.
DWORD Doubled(DWORD capacity, DWORD first, std::size_t element_size) {
    std::uint64_t grown = capacity == 0 ? first : std::uint64_t{capacity} * 2;
    if (grown * element_size > 0xFFFFFFFFu) {
        return 0;
    }
    return static_cast<DWORD>(grown);
}

// Moves `count` elements into a new zero-filled array of `capacity`; null when out of memory.
template <class T>
T* Reallocated(T* old, DWORD count, DWORD capacity) {
    auto* array = static_cast<T*>(KfgAlloc(static_cast<DWORD>(capacity * sizeof(T))));
    if (array == nullptr) {
        return nullptr;
    }
    if (count != 0) {
        std::memcpy(static_cast<void*>(array), old, count * sizeof(T));
    }
    KfgFree(old);
    return array;
}

}  // namespace

// ---- object registry ----

kcgObjectRegistry::~kcgObjectRegistry() {
    FreeIndex();
    KfgFree(objects_);
}

void kcgObjectRegistry::FreeIndex() {
    KfgFree(index_);
    index_ = nullptr;
    indexCapacity_ = 0;
    indexUsed_ = 0;
}

Boolean kcgObjectRegistry::Grow() {
    DWORD capacity = Doubled(capacity_, kFirstCapacity, sizeof(KcgPersistent*));
    if (capacity == 0) {
        return 0;
    }
    KcgPersistent** objects = Reallocated(objects_, count_, capacity);
    if (objects == nullptr) {
        return 0;
    }
    objects_ = objects;
    capacity_ = capacity;
    return 1;
}

// The object's place in the index, or the empty place where it would go. Objects made one after
// another lie side by side in memory and are mostly written in that order: within each 64 KB of
// addresses the places keep the objects' order (so a write walks the index forward as it walks
// memory, and the processor can fetch ahead), and neighbouring spans get places of their own, so
// that even objects packed in an array never pile up; the span number's higher bits are folded
// in, which spreads spans that lie a multiple of the index's reach apart.
inline kcgObjectRegistry::Entry* kcgObjectRegistry::PlaceOf(const KcgPersistent* object) const {
    const std::uint64_t key = reinterpret_cast<std::uintptr_t>(object) >> 4;
    const std::uint64_t span = key >> 12;
    const std::uint64_t folded = span ^ (span >> 6) ^ (span >> 12);
    const DWORD mask = indexCapacity_ - 1;
    DWORD place = static_cast<DWORD>((folded << 12) | (key & 0xFFF)) & mask;
    while (index_[place].object != nullptr && index_[place].object != object) {
        place = (place + 1) & mask;
    }
    return &index_[place];
}

bool kcgObjectRegistry::RebuildIndex(DWORD capacity) {
    auto* grown = static_cast<Entry*>(KfgAlloc(capacity * sizeof(Entry)));  // every place empty
    if (grown == nullptr) {
        return false;
    }
    Entry* old = index_;
    const DWORD oldCapacity = indexCapacity_;
    index_ = grown;
    indexCapacity_ = capacity;
    for (DWORD i = 0; i < oldCapacity; ++i) {
        if (old[i].object != nullptr) {
            *PlaceOf(old[i].object) = old[i];
        }
    }
    KfgFree(old);
    return true;
}

bool kcgObjectRegistry::IndexRoomForOne() {
    if (std::uint64_t{indexUsed_ + 1} * 2 <= indexCapacity_) {
        return true;
    }
    const DWORD capacity = Doubled(indexCapacity_, kFirstCapacity, sizeof(Entry));
    return capacity != 0 && RebuildIndex(capacity);
}

bool kcgObjectRegistry::AddToIndex(const KcgPersistent* object, DWORD id) {
    if (!IndexRoomForOne()) {
        return false;
    }
    Entry* place = PlaceOf(object);
    if (place->object == nullptr) {
        ++indexUsed_;
    }
    *place = {object, id};  // an object registered again is found by its latest id
    return true;
}

bool kcgObjectRegistry::BuildIndex() {
    for (DWORD id = 0; id < count_; ++id) {
        if (objects_[id] != nullptr && !AddToIndex(objects_[id], id)) {
            // A partial index would miss objects: fall back to scanning the array.
            FreeIndex();
            indexFailed_ = true;
            return false;
        }
    }
    return true;
}

Boolean kcgObjectRegistry::Register(KcgPersistent* object) {
    if (count_ == capacity_ && !Grow()) {
        return 0;
    }
    if (index_ != nullptr && !AddToIndex(object, count_)) {
        return 0;
    }
    objects_[count_++] = object;
    return 1;
}

KcgPersistent* kcgObjectRegistry::LookupObj(DWORD id) const {
    return id < count_ ? objects_[id] : nullptr;
}

DWORD kcgObjectRegistry::LookupID(const KcgPersistent* object) {
    if (index_ == nullptr && !indexFailed_ && count_ != 0) {
        BuildIndex();
    }
    if (index_ != nullptr) {
        const Entry* place = PlaceOf(object);
        return place->object != nullptr ? place->id : kNoId;
    }
    for (DWORD id = 0; id < count_; ++id) {
        if (objects_[id] == object) {
            return id;
        }
    }
    return kNoId;
}

DWORD kcgObjectRegistry::Enter(const KcgPersistent* object, bool& added) {
    added = false;
    if (index_ == nullptr) {
        // No index yet (or none to be had): as LookupID and Register do it apart.
        const DWORD id = LookupID(object);
        if (index_ == nullptr) {
            if (id != kNoId) {
                return id;
            }
            if (!Register(const_cast<KcgPersistent*>(object))) {
                return kNoId;
            }
            added = true;
            return count_ - 1;
        }
    }
    Entry* place = PlaceOf(object);
    if (place->object != nullptr && place->id != kNoId) {
        return place->id;
    }
    if (count_ == capacity_ && !Grow()) {
        return kNoId;
    }
    if (place->object == nullptr) {
        if (std::uint64_t{indexUsed_ + 1} * 2 > indexCapacity_) {
            if (!IndexRoomForOne()) {
                return kNoId;
            }
            place = PlaceOf(object);  // in the grown index
        }
        ++indexUsed_;
    }
    *place = {object, count_};
    objects_[count_] = const_cast<KcgPersistent*>(object);
    added = true;
    return count_++;
}

Boolean kcgObjectRegistry::Reserve(DWORD count) {
    if (count > capacity_) {
        KcgPersistent** objects = Reallocated(objects_, count_, count);
        if (objects == nullptr) {
            return 0;
        }
        objects_ = objects;
        capacity_ = count;
    }
    if (indexFailed_ || (index_ == nullptr && count_ != 0 && !BuildIndex())) {
        return 1;  // lookups scan the array
    }
    std::uint64_t capacity = indexCapacity_ == 0 ? kFirstCapacity : indexCapacity_;
    while (capacity < std::uint64_t{count} * 2) {
        capacity *= 2;
    }
    if (capacity * sizeof(Entry) > 0xFFFFFFFFu) {
        return 0;
    }
    return capacity == indexCapacity_ || RebuildIndex(static_cast<DWORD>(capacity)) ? 1 : 0;
}

void kcgObjectRegistry::Forget(DWORD id) {
    if (id >= count_ || objects_[id] == nullptr) {
        return;
    }
    if (index_ != nullptr) {
        // The place stays taken, so that the probe sequences through it still hold.
        Entry* place = PlaceOf(objects_[id]);
        if (place->object != nullptr && place->id == id) {
            place->id = kNoId;
        }
    }
    objects_[id] = nullptr;
}

// ---- class registry ----

kcgClassRegistry::~kcgClassRegistry() {
    for (DWORD i = 0; i < count_; ++i) {
        KfgFree(entries_[i].name);
    }
    KfgFree(entries_);
}

Boolean kcgClassRegistry::Grow() {
    DWORD capacity = Doubled(capacity_, kFirstCapacity, sizeof(Entry));
    if (capacity == 0) {
        return 0;
    }
    Entry* entries = Reallocated(entries_, count_, capacity);
    if (entries == nullptr) {
        return 0;
    }
    entries_ = entries;
    capacity_ = capacity;
    return 1;
}

Boolean kcgClassRegistry::Register(const char* name, DWORD version, KcgFactory factory) {
    if (count_ == capacity_ && !Grow()) {
        return 0;
    }
    std::size_t length = std::strlen(name);
    auto* copy = static_cast<char*>(KfgAlloc(static_cast<DWORD>(length + 1)));
    if (copy == nullptr) {
        return 0;
    }
    std::memcpy(copy, name, length);
    entries_[count_++] = {copy, version, factory};
    return 1;
}

DWORD kcgClassRegistry::LookupID(const char* name, DWORD& version) const {
    for (DWORD i = 0; i < count_; ++i) {
        if (std::strcmp(entries_[i].name, name) == 0) {
            version = entries_[i].version;
            return i;
        }
    }
    return kNoId;
}

const char* kcgClassRegistry::LookupByIndex(DWORD index, DWORD& version,
                                            KcgFactory& factory) const {
    if (index >= count_) {
        return nullptr;
    }
    version = entries_[index].version;
    factory = entries_[index].factory;
    return entries_[index].name;
}
