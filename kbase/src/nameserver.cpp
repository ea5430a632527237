/*
 * Maps names to numeric ids and back through a hash table whose chained entries own copies of
 * their names. Look-up by name searches the one chain Hash picks, while look-up by id walks the
 * chains one after another. Hash answers with the bucket count itself when there is no chain to
 * use, and its callers test for that before touching the array. A result of 0 stands for no id.
 */
#include <kbase/alloc.h>
#include <kbase/nameserver.h>

#include <cstring>

namespace {

const char kNameServerName[] = "KcgNameServer";
constexpr WORD kDefaultBuckets = 31;

char* CopyText(const char* text) {
    std::size_t length = std::strlen(text);
    // The extra byte ends the text: KfgAlloc zero-fills, so only the characters are copied.
    auto* copy = static_cast<char*>(KfgAlloc(static_cast<DWORD>(length + 1)));
    if (copy != nullptr) {
        std::memcpy(copy, text, length);
    }
    return copy;
}

}  // namespace

KcgNameServer::KcgNameServer(WORD buckets) noexcept {
    // A failed allocation sets Error but leaves a usable empty server, in which look-ups find
    // nothing and registrations return 0.
    if (!AllocateBuckets(buckets == 0 ? kDefaultBuckets : buckets)) {
        Error = 1;
    }
}

KcgNameServer::KcgNameServer(const KcgNameServer& other) noexcept : KcgObject(other) {
    CopyFrom(other);
}

KcgNameServer& KcgNameServer::operator=(const KcgNameServer& other) noexcept {
    if (this != &other) {
        Release();
        CopyFrom(other);
    }
    return *this;
}

KcgNameServer::~KcgNameServer() {
    Release();
}

bool KcgNameServer::AllocateBuckets(WORD count) {
    buckets_ = static_cast<Entry**>(KfgAlloc(count * sizeof(Entry*)));
    // A count of 0 goes with a null array, which keeps Hash and the loops over the buckets away
    // from it.
    bucketCount_ = buckets_ != nullptr ? count : 0;
    return buckets_ != nullptr;
}

// Expects this server to hold nothing, so assignment calls Release first. The bucket count is the
// same as the source's, so each chain can be copied to the same index without hashing again. When
// memory runs out, the entries copied so far stay and Error is set.
void KcgNameServer::CopyFrom(const KcgNameServer& other) {
    lastId_ = other.lastId_;
    if (other.bucketCount_ == 0) {
        return;
    }
    if (!AllocateBuckets(other.bucketCount_)) {
        Error = 1;
        return;
    }
    for (WORD i = 0; i < bucketCount_; ++i) {
        Entry** link = &buckets_[i];
        for (const Entry* entry = other.buckets_[i]; entry != nullptr; entry = entry->next) {
            auto* copy = static_cast<Entry*>(KfgAlloc(sizeof(Entry)));
            char* name = copy != nullptr ? CopyText(entry->name) : nullptr;
            if (name == nullptr) {
                KfgFree(copy);
                Error = 1;
                return;
            }
            *copy = {entry->id, name, nullptr};
            *link = copy;
            // Moving on to the end of the chain keeps the entries in the source's order.
            link = &copy->next;
        }
    }
}

void KcgNameServer::Release() {
    for (WORD i = 0; i < bucketCount_; ++i) {
        Entry* entry = buckets_[i];
        while (entry != nullptr) {
            Entry* next = entry->next;
            KfgFree(entry->name);
            KfgFree(entry);
            entry = next;
        }
    }
    KfgFree(buckets_);
    buckets_ = nullptr;
    bucketCount_ = 0;
    // Numbering starts again at 1 unless CopyFrom then brings over the other server's last id.
    lastId_ = 0;
}

// Takes the remainder after each byte, so the result stays below the bucket count. For "ab" and 31
// buckets: 97 % 31 = 4, then (4 * 256 + 98) % 31 = 6. Bytes are read as unsigned, so characters
// above 127 cannot make the sum negative.
WORD KcgNameServer::Hash(const char* name) const {
    if (name == nullptr || bucketCount_ == 0) {
        return bucketCount_;
    }
    WORD h = 0;
    for (const auto* c = reinterpret_cast<const unsigned char*>(name); *c != 0; ++c) {
        h = static_cast<WORD>((static_cast<WORD>(h << 8) + *c) % bucketCount_);
    }
    return h;
}

KcgNameServer::Entry* KcgNameServer::Find(const char* name) const {
    WORD bucket = Hash(name);
    if (bucket >= bucketCount_) {
        return nullptr;
    }
    for (Entry* entry = buckets_[bucket]; entry != nullptr; entry = entry->next) {
        if (std::strcmp(entry->name, name) == 0) {
            return entry;
        }
    }
    return nullptr;
}

bool KcgNameServer::IdInUse(DWORD id) const {
    return GetName(id) != nullptr;
}

// Callers must have ruled out a duplicate name or id. Nothing is linked until both the entry and
// its name are allocated, so a failure leaves the table unchanged.
DWORD KcgNameServer::Add(const char* name, DWORD id) {
    WORD bucket = Hash(name);
    if (bucket >= bucketCount_) {
        return 0;
    }
    auto* entry = static_cast<Entry*>(KfgAlloc(sizeof(Entry)));
    char* copy = entry != nullptr ? CopyText(name) : nullptr;
    if (copy == nullptr) {
        KfgFree(entry);
        return 0;
    }
    *entry = {id, copy, buckets_[bucket]};
    buckets_[bucket] = entry;
    // Tracks the highest id given, so automatic ids continue above explicit ones: after an
    // explicit 10 the next is 11. Removing a name does not lower it.
    if (id > lastId_) {
        lastId_ = id;
    }
    return id;
}

DWORD KcgNameServer::Register(const char* name) {
    if (name == nullptr || *name == '\0') {
        return 0;
    }
    // Registering a known name again returns the id it already has.
    if (const Entry* entry = Find(name)) {
        return entry->id;
    }
    return Add(name, lastId_ + 1);
}

DWORD KcgNameServer::Register(const char* name, DWORD id) {
    // Unlike the automatic form, this refuses a name already known, even with the same id.
    if (name == nullptr || *name == '\0' || id == 0 || IdInUse(id) || Find(name) != nullptr) {
        return 0;
    }
    return Add(name, id);
}

DWORD KcgNameServer::GetId(const char* name) const {
    const Entry* entry = Find(name);
    return entry != nullptr ? entry->id : 0;
}

const char* KcgNameServer::GetName(DWORD id) const {
    for (WORD i = 0; i < bucketCount_; ++i) {
        for (const Entry* entry = buckets_[i]; entry != nullptr; entry = entry->next) {
            if (entry->id == id) {
                return entry->name;
            }
        }
    }
    return nullptr;
}

void KcgNameServer::Remove(const char* name) {
    WORD bucket = Hash(name);
    if (bucket >= bucketCount_) {
        return;
    }
    // `link` is the pointer that leads to the entry, either the bucket or the previous entry's
    // next, so removing the first entry needs no special case.
    for (Entry** link = &buckets_[bucket]; *link != nullptr; link = &(*link)->next) {
        Entry* entry = *link;
        if (std::strcmp(entry->name, name) == 0) {
            *link = entry->next;
            KfgFree(entry->name);
            KfgFree(entry);
            return;
        }
    }
}

void KcgNameServer::Remove(DWORD id) {
    // The name belongs to the entry about to be freed; Remove is done comparing it by then.
    if (const char* name = GetName(id)) {
        Remove(name);
    }
}

const char* KcgNameServer::GetDynamicType() const {
    return GetType();
}

Boolean KcgNameServer::IsA(const char* type) const {
    return type == GetType() || KcgObject::IsA(type);
}

const char* KcgNameServer::GetType() {
    return kNameServerName;
}
