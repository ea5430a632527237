// The engine's index of a table's records: which records the chain holds and how many of them
// bear each name, so that making a record's name unique, finding a record by name and finding
// whether a record is in its table take constant time instead of a walk of the chain.
//
// It is built from the chain when first needed (or kept from the first record the engine links
// into an empty chain) and trusted only while the chain's first record and the table's record
// count are those it last saw: the engine's own links, unlinks and renames keep it current, an
// edit of the chain by the program that changes either is noticed, and
// KceTable::RecordChainEdited drops it. A record renamed in place by the program is looked at
// again when the document hears of it (ObjectValuesChanged).
//
// Which records it holds is marked in the records themselves (a stamp no other index bears), so
// that finding whether a record is in its table reads only the record. The names are counted
// when first asked for, into a hash table that holds each distinct name whole with how many
// records bear it and one of them, in 32 bytes: a look-up mostly reads one line of memory and
// no record.
#pragma once

#include <kstore/tables.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace kstore {

class RecordIndex {
  public:
    // The table's index, built from the chain when it has none or the one it has no longer
    // fits the chain.
    static RecordIndex& Of(const KceTable& table);
    // The table's index when it has one that fits the chain; null otherwise (an index that no
    // longer fits is dropped).
    static RecordIndex* Current(const KceTable& table);
    static void Drop(KceTable& table) { table.index_.reset(); }

    bool Contains(const KceObject* record) const { return record->indexPlace_.stamp == stamp_; }
    // Whether a record other than `self` bears the name.
    bool NameTaken(const char* name, const KceObject* self) const;
    // The first record of the chain that bears the name, or null.
    KceObject* Find(const KceTable& table, const char* name) const;

    // What the engine did to the chain, told after it did it.
    void Linked(const KceTable& table, const KceObject* record);
    void Unlinked(const KceTable& table, const KceObject* record);
    // The record's name may have changed.
    void Renamed(const KceObject* record);

  private:
    explicit RecordIndex(const KceTable& table);
    bool Fits(const KceTable& table) const {
        return first_ == table.firstRecord && count_ == table.recordCount;
    }
    void Remember(const KceTable& table) {
        first_ = table.firstRecord;
        count_ = table.recordCount;
    }

    // A place of the hash table: a name as names compare (ASCII letters in capitals, trailing
    // blanks left off; its first 20 characters, the rest zero), its length, how many records
    // bear it (0: a free place) and one of them (null when the one remembered left while others
    // still bear it; the chain is walked for those).
    struct alignas(32) Slot {
        char text[20] = {};
        std::uint32_t length : 5 = 0;
        std::uint32_t count : 27 = 0;  // a table has fewer records: each is a global block
        const KceObject* one = nullptr;
        bool SameName(const Slot& other) const {
            return length == other.length && std::memcmp(text, other.text, sizeof text) == 0;
        }
    };
    static Slot KeyOf(const char* name);
    static std::uint32_t HashOf(const Slot& key);

    // The names are counted when first asked for (finding whether a record is in the table
    // needs only the records), and kept current from then on.
    void CountNames() const;
    void Count(const Slot& key, std::uint32_t hash, const KceObject* record) const;
    // False when the record's place could not be told (see PlaceOf): the names were counted
    // again from the chain instead.
    bool Uncount(const KceObject* record) const;
    // The place of the key, or -1.
    long Place(const Slot& key, std::uint32_t hash) const;
    // The place of the name a record of the index is counted under, or -1 in the one case
    // that cannot tell it: the record is not the one remembered for its name and another name
    // of the same hash that others bear lies in the same run of places.
    long PlaceOf(const KceObject* record) const;
    void Reserve(std::size_t names) const;
    // Puts a name into the first free place from its home on.
    std::size_t Insert(const Slot& slot, std::uint32_t hash) const;
    void Erase(std::size_t place) const;

    // A power of two in size, at most half full.
    mutable std::vector<Slot> slots_;
    mutable std::size_t names_ = 0;
    mutable bool namesCounted_ = false;
    const KceTable& table_;
    std::uint64_t stamp_;
    const KceObject* first_ = nullptr;
    DWORD count_ = 0;
};

}  // namespace kstore
