#include <kbase/alloc.h>
#include <kbase/objectstream.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr DWORD kFirstCapacity = 32;
constexpr DWORD kFirstBucketCapacity = 2;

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
    if (index_ != nullptr) {
        for (DWORD i = 0; i < kBuckets; ++i) {
            KfgFree(index_[i].entries);
        }
        KfgFree(index_);
        index_ = nullptr;
    }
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

kcgObjectRegistry::Bucket& kcgObjectRegistry::BucketOf(Bucket* index, const KcgPersistent* object) {
    return index[reinterpret_cast<std::uintptr_t>(object) % kBuckets];
}

bool kcgObjectRegistry::AddToIndex(const KcgPersistent* object, DWORD id) {
    Bucket& bucket = BucketOf(index_, object);
    if (bucket.count == bucket.capacity) {
        DWORD capacity = Doubled(bucket.capacity, kFirstBucketCapacity, sizeof(Entry));
        Entry* entries =
            capacity == 0 ? nullptr : Reallocated(bucket.entries, bucket.count, capacity);
        if (entries == nullptr) {
            return false;
        }
        bucket.entries = entries;
        bucket.capacity = capacity;
    }
    bucket.entries[bucket.count++] = {object, id};
    return true;
}

bool kcgObjectRegistry::BuildIndex() {
    index_ = static_cast<Bucket*>(KfgAlloc(kBuckets * sizeof(Bucket)));
    if (index_ == nullptr) {
        indexFailed_ = true;
        return false;
    }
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
        const Bucket& bucket = BucketOf(index_, object);
        for (DWORD i = 0; i < bucket.count; ++i) {
            if (bucket.entries[i].object == object) {
                return bucket.entries[i].id;
            }
        }
        return kNoId;
    }
    for (DWORD id = 0; id < count_; ++id) {
        if (objects_[id] == object) {
            return id;
        }
    }
    return kNoId;
}

void kcgObjectRegistry::Forget(DWORD id) {
    if (id >= count_ || objects_[id] == nullptr) {
        return;
    }
    if (index_ != nullptr) {
        Bucket& bucket = BucketOf(index_, objects_[id]);
        for (DWORD i = 0; i < bucket.count; ++i) {
            if (bucket.entries[i].id == id) {
                bucket.entries[i] = bucket.entries[--bucket.count];
                break;
            }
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
