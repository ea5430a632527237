#include "record_index.h"

#include <cstring>
#include <functional>

namespace kstore {

namespace {

std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDu;
    x ^= x >> 33;
    return x;
}

// Records made one after another lie side by side in memory and are mostly visited in chain
// order: their places stay side by side too, while the higher address bits folded in spread
// records that lie a page or more apart.
std::uint64_t HashOf(const KceObject* record) {
    const std::uintptr_t key = reinterpret_cast<std::uintptr_t>(record) >> 4;
    return key ^ (key >> 9) ^ (key >> 18);
}

// FNV-1a over the key's characters.
template <class Key>
std::uint64_t HashOf(const Key& key) {
    std::uint64_t hash = 0xCBF29CE484222325u;
    for (std::uint8_t i = 0; i < key.length; ++i) {
        hash = (hash ^ std::uint8_t(key.text[i])) * 0x100000001B3u;
    }
    return Mix(hash);
}

}  // namespace

bool RecordIndex::Key::operator==(const Key& other) const {
    return length == other.length && std::memcmp(text, other.text, length) == 0;
}

RecordIndex::Key RecordIndex::KeyOf(const char* name) {
    Key key;
    std::size_t length = strnlen(name, KCE_NAME_SIZE);
    while (length > 0 && name[length - 1] == ' ') {
        --length;
    }
    for (std::size_t i = 0; i < length; ++i) {
        const char c = name[i];
        key.text[i] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    }
    key.length = std::uint8_t(length);
    return key;
}

template <class K, class V>
std::size_t RecordIndex::FlatMap<K, V>::Home(const K& key) const {
    return std::size_t(HashOf(key)) & (slots_.size() - 1);
}

template <class K, class V>
std::size_t RecordIndex::FlatMap<K, V>::PlaceOf(const K& key) const {
    std::size_t place = Home(key);
    while (slots_[place].used && !(slots_[place].key == key)) {
        place = (place + 1) & (slots_.size() - 1);
    }
    return place;
}

template <class K, class V>
void RecordIndex::FlatMap<K, V>::Rehash(std::size_t capacity) {
    std::vector<Slot> old(capacity);
    old.swap(slots_);
    for (Slot& slot : old) {
        if (slot.used) {
            slots_[PlaceOf(slot.key)] = std::move(slot);
        }
    }
}

template <class K, class V>
void RecordIndex::FlatMap<K, V>::Reserve(std::size_t count) {
    std::size_t capacity = slots_.empty() ? 16 : slots_.size();
    while (capacity < 2 * count) {
        capacity *= 2;
    }
    if (capacity > slots_.size()) {
        Rehash(capacity);
    }
}

template <class K, class V>
V* RecordIndex::FlatMap<K, V>::Find(const K& key) {
    if (used_ == 0) {
        return nullptr;
    }
    Slot& slot = slots_[PlaceOf(key)];
    return slot.used ? &slot.value : nullptr;
}

template <class K, class V>
V& RecordIndex::FlatMap<K, V>::Emplace(const K& key, bool& added) {
    Reserve(used_ + 1);
    Slot& slot = slots_[PlaceOf(key)];
    added = !slot.used;
    if (added) {
        slot.key = key;
        slot.value = V{};
        slot.used = true;
        ++used_;
    }
    return slot.value;
}

// Linear probing without tombstones: the entries after the erased one that would no longer be
// reached from their home place move back into the gap.
template <class K, class V>
void RecordIndex::FlatMap<K, V>::Erase(const K& key) {
    if (used_ == 0) {
        return;
    }
    const std::size_t mask = slots_.size() - 1;
    std::size_t gap = PlaceOf(key);
    if (!slots_[gap].used) {
        return;
    }
    for (std::size_t next = (gap + 1) & mask; slots_[next].used; next = (next + 1) & mask) {
        const std::size_t home = Home(slots_[next].key);
        // Whether home lies cyclically in (gap, next]: then the entry stays where it is.
        const bool stays = gap <= next ? (gap < home && home <= next) : (gap < home || home <= next);
        if (!stays) {
            slots_[gap] = std::move(slots_[next]);
            gap = next;
        }
    }
    slots_[gap] = Slot{};
    --used_;
}

RecordIndex::RecordIndex(const KceTable& table) {
    names_.Reserve(table.recordCount);
    for (const KceObject* r = table.firstRecord; r; r = r->next) {
        bool added = false;
        Key& key = names_.Emplace(r, added);
        if (added) {
            key = KeyOf(r->name);
        }
    }
    Remember(table);
}

void RecordIndex::CountBearers() const {
    if (bearersCounted_) {
        return;
    }
    bearersCounted_ = true;
    bearers_.Reserve(names_.size());
    names_.ForEach([this](const KceObject* record, const Key& key) { Count(key, record); });
}

RecordIndex& RecordIndex::Of(const KceTable& table) {
    if (!Current(table)) {
        table.index_.reset(new RecordIndex(table));
    }
    return *table.index_;
}

RecordIndex* RecordIndex::Current(const KceTable& table) {
    if (table.index_ && !table.index_->Fits(table)) {
        table.index_.reset();
    }
    return table.index_.get();
}

bool RecordIndex::Contains(const KceObject* record) const {
    return names_.Find(record) != nullptr;
}

bool RecordIndex::NameTaken(const char* name, const KceObject* self) const {
    CountBearers();
    const Key key = KeyOf(name);
    const Bearers* found = bearers_.Find(key);
    if (found == nullptr) {
        return false;
    }
    const Key* own = self ? names_.Find(self) : nullptr;
    const DWORD own_share = own != nullptr && *own == key ? 1 : 0;
    return found->count > own_share;
}

KceObject* RecordIndex::Find(const KceTable& table, const char* name) const {
    CountBearers();
    const Bearers* found = bearers_.Find(KeyOf(name));
    if (found == nullptr) {
        return nullptr;
    }
    if (found->count == 1 && found->one) {
        return const_cast<KceObject*>(found->one);
    }
    for (KceObject* r = table.firstRecord; r; r = r->next) {  // a name borne twice
        if (KceNamesEqual(r->name, name)) {
            return r;
        }
    }
    return nullptr;
}

void RecordIndex::Linked(const KceTable& table, const KceObject* record) {
    bool added = false;
    Key& key = names_.Emplace(record, added);
    if (added) {
        key = KeyOf(record->name);
        Count(key, record);
    }
    Remember(table);
}

void RecordIndex::Unlinked(const KceTable& table, const KceObject* record) {
    if (const Key* found = names_.Find(record)) {
        Uncount(*found, record);
        names_.Erase(record);
    }
    Remember(table);
}

void RecordIndex::Renamed(const KceObject* record) {
    Key* found = names_.Find(record);
    if (found == nullptr) {
        return;
    }
    const Key key = KeyOf(record->name);
    if (!(key == *found)) {
        Uncount(*found, record);
        *found = key;
        Count(key, record);
    }
}

void RecordIndex::Count(const Key& key, const KceObject* record) const {
    if (!bearersCounted_) {
        return;
    }
    bool added = false;
    Bearers& bearers = bearers_.Emplace(key, added);
    if (++bearers.count == 1) {
        bearers.one = record;
    }
}

void RecordIndex::Uncount(const Key& key, const KceObject* record) {
    if (!bearersCounted_) {
        return;
    }
    Bearers* found = bearers_.Find(key);
    if (found == nullptr) {
        return;
    }
    if (--found->count == 0) {
        bearers_.Erase(key);
    } else if (found->one == record) {
        found->one = nullptr;
    }
}

}  // namespace kstore
