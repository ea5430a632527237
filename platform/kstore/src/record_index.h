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

#include <string>
#include <unordered_map>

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

    bool Contains(const KceObject* record) const { return names_.contains(record); }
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
    void Count(const std::string& key, const KceObject* record);
    void Uncount(const std::string& key, const KceObject* record);

    // The records that bear a name: how many, and one of them (null when the one remembered
    // left while others still bear it; the chain is walked for those).
    struct Bearers {
        DWORD count = 0;
        const KceObject* one = nullptr;
    };
    std::unordered_map<const KceObject*, std::string> names_;  // record -> its name's key
    std::unordered_map<std::string, Bearers> bearers_;         // name's key -> its bearers
    const KceObject* first_ = nullptr;
    DWORD count_ = 0;
};

}  // namespace kstore
