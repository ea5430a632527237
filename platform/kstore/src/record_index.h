// The engine's index of a table's records: which records the chain holds and how many of them
// bear each name, so that making a record's name unique and finding whether a record is in its
// table take constant time instead of a walk of the chain.
//
// It is built from the chain when first needed and trusted only while the chain's first record
// and the table's record count are those it last saw: the engine's own links, unlinks and
// renames keep it current, an edit of the chain by the program that changes either is noticed,
// and KceTable::RecordChainEdited drops it. A record renamed in place by the program is
// looked at again when the document hears of it (ObjectValuesChanged).
#pragma once

#include <kstore/tables.h>

#include <cstdint>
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

    bool Contains(const KceObject* record) const;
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
    // A name as names compare: ASCII letters in capitals, trailing blanks left off.
    struct Key {
        char text[KCE_NAME_SIZE] = {};
        std::uint8_t length = 0;
        bool operator==(const Key& other) const;
    };
    static Key KeyOf(const char* name);

    // The records that bear a name: how many, and one of them (null when the one remembered
    // left while others still bear it; the chain is walked for those).
    struct Bearers {
        DWORD count = 0;
        const KceObject* one = nullptr;
    };

    // A hash table that keeps its entries in one array (open addressing, at most half full),
    // so that a look-up in a large table costs one or two cache misses rather than a walk of
    // separately allocated nodes.
    template <class K, class V>
    class FlatMap {
      public:
        void Reserve(std::size_t count);
        V* Find(const K& key);
        const V* Find(const K& key) const { return const_cast<FlatMap*>(this)->Find(key); }
        // The key's value, made (value-initialised) when the key is new; `added` tells which.
        V& Emplace(const K& key, bool& added);
        void Erase(const K& key);
        std::size_t size() const { return used_; }
        template <class Visit>
        void ForEach(Visit&& visit) const {
            for (const Slot& slot : slots_) {
                if (slot.used) {
                    visit(slot.key, slot.value);
                }
            }
        }

      private:
        struct Slot {
            K key{};
            V value{};
            bool used = false;
        };
        std::size_t Home(const K& key) const;
        std::size_t PlaceOf(const K& key) const;
        void Rehash(std::size_t capacity);

        std::vector<Slot> slots_;
        std::size_t used_ = 0;
    };

    // The bearers are counted when first asked for (finding whether a record is in the table
    // needs only the records), and kept current from then on.
    void CountBearers() const;
    void Count(const Key& key, const KceObject* record) const;
    void Uncount(const Key& key, const KceObject* record);

    FlatMap<const KceObject*, Key> names_;  // record -> its name's key
    mutable FlatMap<Key, Bearers> bearers_;  // name's key -> its bearers
    mutable bool bearersCounted_ = false;
    const KceObject* first_ = nullptr;
    DWORD count_ = 0;
};

}  // namespace kstore
