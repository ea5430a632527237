#include "record_index.h"

#include <algorithm>
#include <cstring>

namespace kstore {

RecordIndex::Slot RecordIndex::KeyOf(const char* name) {
    Slot key;
    std::size_t length = strnlen(name, KCE_NAME_SIZE);
    while (length > 0 && name[length - 1] == ' ') {
        --length;
    }
    for (std::size_t i = 0; i < length && i < sizeof key.text; ++i) {
        const char c = name[i];
        key.text[i] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    }
    key.length = std::uint32_t(length);
    return key;
}

// Names are mostly a stem and a number (the names the engine makes, an import's numbered rows),
// and are mostly made and looked for in the numbers' order. Names of one stem whose numbers
// differ only in the last three bits take neighbouring places, so that such a run of names is
// read and written in order rather than all over the table; the runs themselves, and names
// without a number, are spread by FNV-1a over the stem, mixed.
std::uint32_t RecordIndex::HashOf(const Slot& key) {
    constexpr std::size_t maxDigits = 9;  // a number that fits 32 bits
    const std::size_t length = std::min<std::size_t>(key.length, sizeof key.text);
    std::size_t stem = length;
    while (stem > 0 && length - stem < maxDigits && key.text[stem - 1] >= '0' &&
           key.text[stem - 1] <= '9') {
        --stem;
    }
    std::uint32_t number = 0;
    for (std::size_t i = stem; i < length; ++i) {
        number = number * 10 + std::uint32_t(key.text[i] - '0');
    }
    constexpr std::uint64_t prime = 0x100000001B3u;
    std::uint64_t hash = 0xCBF29CE484222325u;
    for (std::size_t i = 0; i < stem; ++i) {
        hash = (hash ^ std::uint8_t(key.text[i])) * prime;
    }
    hash = (hash ^ (key.length - stem)) * prime;  // "A01" and "A1" are runs of their own
    hash ^= std::uint64_t(number >> 3) * 0x9E3779B97F4A7C15u;
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDu;
    hash ^= hash >> 33;
    return std::uint32_t(hash) + (number & 7);
}

// Every index bears a stamp of its own, so that a record stamped by an index since dropped is
// in none.
RecordIndex::RecordIndex(const KceTable& table) : table_(table) {
    static std::uint64_t lastStamp = 0;
    stamp_ = ++lastStamp;
    for (const KceObject* r = table.firstRecord; r; r = r->next) {
        r->indexPlace_.stamp = stamp_;
    }
    Remember(table);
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

void RecordIndex::CountNames() const {
    if (namesCounted_) {
        return;
    }
    namesCounted_ = true;
    slots_.clear();
    names_ = 0;
    Reserve(count_);
    for (const KceObject* r = table_.firstRecord; r; r = r->next) {
        const Slot key = KeyOf(r->name);
        Count(key, HashOf(key), r);
    }
}

bool RecordIndex::NameTaken(const char* name, const KceObject* self) const {
    CountNames();
    const Slot key = KeyOf(name);
    const std::uint32_t hash = HashOf(key);
    const long place = Place(key, hash);
    if (place < 0) {
        return false;
    }
    const Slot& slot = slots_[place];
    const bool own = self && Contains(self) &&
                     (slot.one == self ||
                      (self->indexPlace_.nameHash == hash && KeyOf(self->name).SameName(key)));
    return slot.count > (own ? 1u : 0u);
}

KceObject* RecordIndex::Find(const KceTable& table, const char* name) const {
    CountNames();
    const Slot key = KeyOf(name);
    const long place = Place(key, HashOf(key));
    if (place < 0) {
        return nullptr;
    }
    const Slot& slot = slots_[place];
    if (slot.count == 1 && slot.one) {
        return const_cast<KceObject*>(slot.one);
    }
    for (KceObject* r = table.firstRecord; r; r = r->next) {  // a name borne twice
        if (KceNamesEqual(r->name, name)) {
            return r;
        }
    }
    return nullptr;
}

void RecordIndex::Linked(const KceTable& table, const KceObject* record) {
    if (!Contains(record)) {
        record->indexPlace_.stamp = stamp_;
        if (namesCounted_) {
            const Slot key = KeyOf(record->name);
            Count(key, HashOf(key), record);
        }
    }
    Remember(table);
}

void RecordIndex::Unlinked(const KceTable& table, const KceObject* record) {
    if (Contains(record)) {
        record->indexPlace_.stamp = 0;
        if (namesCounted_) {
            Uncount(record);
        }
    }
    Remember(table);
}

void RecordIndex::Renamed(const KceObject* record) {
    if (!namesCounted_ || !Contains(record)) {
        return;
    }
    const Slot key = KeyOf(record->name);
    const std::uint32_t hash = HashOf(key);
    if (hash == record->indexPlace_.nameHash && Place(key, hash) == PlaceOf(record)) {
        return;  // the name it is counted under
    }
    if (Uncount(record)) {
        Count(key, hash, record);
    }
}

void RecordIndex::Count(const Slot& key, std::uint32_t hash, const KceObject* record) const {
    long place = Place(key, hash);
    if (place < 0) {
        Reserve(names_ + 1);
        place = long(Insert(key, hash));
        ++names_;
    }
    Slot& slot = slots_[place];
    if (++slot.count == 1) {
        slot.one = record;
    }
    record->indexPlace_.nameHash = hash;
}

bool RecordIndex::Uncount(const KceObject* record) const {
    const long place = PlaceOf(record);
    if (place < 0) {
        namesCounted_ = false;  // the record is no longer counted under its old name
        CountNames();
        return false;
    }
    Slot& slot = slots_[place];
    if (--slot.count == 0) {
        Erase(std::size_t(place));
        --names_;
    } else if (slot.one == record) {
        slot.one = nullptr;
    }
    return true;
}

long RecordIndex::Place(const Slot& key, std::uint32_t hash) const {
    if (slots_.empty()) {
        return -1;
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t place = hash & mask; slots_[place].count; place = (place + 1) & mask) {
        if (slots_[place].SameName(key)) {
            return long(place);
        }
    }
    return -1;
}

// The record's name lies in the run of places from its hash's home to the next free place:
// either as the one remembered for it, or among the names of that hash that are borne by more
// than one record or whose remembered one left.
long RecordIndex::PlaceOf(const KceObject* record) const {
    if (slots_.empty()) {
        return -1;
    }
    const std::uint32_t hash = record->indexPlace_.nameHash;
    const std::size_t mask = slots_.size() - 1;
    long candidate = -1;
    int candidates = 0;
    for (std::size_t place = hash & mask; slots_[place].count; place = (place + 1) & mask) {
        const Slot& slot = slots_[place];
        if (slot.one == record) {
            return long(place);
        }
        if ((slot.count > 1 || !slot.one) && HashOf(slot) == hash) {
            candidate = long(place);
            ++candidates;
        }
    }
    return candidates == 1 ? candidate : -1;
}

void RecordIndex::Reserve(std::size_t names) const {
    std::size_t capacity = slots_.empty() ? 16 : slots_.size();
    while (capacity < 2 * names) {
        capacity *= 2;
    }
    if (capacity > slots_.size()) {
        std::vector<Slot> old(capacity);
        old.swap(slots_);
        for (const Slot& slot : old) {
            if (slot.count) {
                Insert(slot, HashOf(slot));
            }
        }
    }
}

std::size_t RecordIndex::Insert(const Slot& slot, std::uint32_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t place = hash & mask;
    while (slots_[place].count) {
        place = (place + 1) & mask;
    }
    slots_[place] = slot;
    return place;
}

// Linear probing without tombstones: the names after the erased one that would no longer be
// reached from their home place move back into the gap.
void RecordIndex::Erase(std::size_t gap) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t next = (gap + 1) & mask; slots_[next].count; next = (next + 1) & mask) {
        const std::size_t home = HashOf(slots_[next]) & mask;
        // Whether home lies cyclically in (gap, next]: then the name stays where it is.
        const bool stays =
            gap <= next ? (gap < home && home <= next) : (gap < home || home <= next);
        if (!stays) {
            slots_[gap] = slots_[next];
            gap = next;
        }
    }
    slots_[gap] = Slot{};
}

}  // namespace kstore
