#include "record_index.h"

#include <cstring>

namespace kstore {

namespace {

// A name as names compare: ASCII letters in capitals, trailing blanks left off.
std::string Key(const char* name) {
    std::size_t length = strnlen(name, KCE_NAME_SIZE);
    while (length > 0 && name[length - 1] == ' ') {
        --length;
    }
    std::string key(name, length);
    for (char& c : key) {
        if (c >= 'a' && c <= 'z') {
            c = char(c - 'a' + 'A');
        }
    }
    return key;
}

}  // namespace

RecordIndex::RecordIndex(const KceTable& table) {
    names_.reserve(table.recordCount);
    for (const KceObject* r = table.firstRecord; r; r = r->next) {
        auto [at, added] = names_.try_emplace(r, Key(r->name));
        if (added) {
            Count(at->second);
        }
    }
    Remember(table);
}

RecordIndex& RecordIndex::Of(KceTable& table) {
    if (!Current(table)) {
        table.index_.reset(new RecordIndex(table));
    }
    return *table.index_;
}

RecordIndex* RecordIndex::Current(KceTable& table) {
    if (table.index_ && !table.index_->Fits(table)) {
        table.index_.reset();
    }
    return table.index_.get();
}

bool RecordIndex::NameTaken(const char* name, const KceObject* self) const {
    const std::string key = Key(name);
    const auto found = bearers_.find(key);
    if (found == bearers_.end()) {
        return false;
    }
    const auto own = self ? names_.find(self) : names_.end();
    const DWORD own_share = own != names_.end() && own->second == key ? 1 : 0;
    return found->second > own_share;
}

void RecordIndex::Linked(const KceTable& table, const KceObject* record) {
    auto [at, added] = names_.try_emplace(record, Key(record->name));
    if (added) {
        Count(at->second);
    }
    Remember(table);
}

void RecordIndex::Unlinked(const KceTable& table, const KceObject* record) {
    if (const auto found = names_.find(record); found != names_.end()) {
        Uncount(found->second);
        names_.erase(found);
    }
    Remember(table);
}

void RecordIndex::Renamed(const KceObject* record) {
    const auto found = names_.find(record);
    if (found == names_.end()) {
        return;
    }
    std::string key = Key(record->name);
    if (key != found->second) {
        Uncount(found->second);
        found->second = std::move(key);
        Count(found->second);
    }
}

void RecordIndex::Count(const std::string& key) {
    ++bearers_[key];
}

void RecordIndex::Uncount(const std::string& key) {
    const auto found = bearers_.find(key);
    if (found != bearers_.end() && --found->second == 0) {
        bearers_.erase(found);
    }
}

}  // namespace kstore
