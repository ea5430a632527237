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
            Count(at->second, r);
        }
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

bool RecordIndex::NameTaken(const char* name, const KceObject* self) const {
    const std::string key = Key(name);
    const auto found = bearers_.find(key);
    if (found == bearers_.end()) {
        return false;
    }
    const auto own = self ? names_.find(self) : names_.end();
    const DWORD own_share = own != names_.end() && own->second == key ? 1 : 0;
    return found->second.count > own_share;
}

KceObject* RecordIndex::Find(const KceTable& table, const char* name) const {
    const auto found = bearers_.find(Key(name));
    if (found == bearers_.end()) {
        return nullptr;
    }
    if (found->second.count == 1 && found->second.one) {
        return const_cast<KceObject*>(found->second.one);
    }
    for (KceObject* r = table.firstRecord; r; r = r->next) {  // a name borne twice
        if (KceNamesEqual(r->name, name)) {
            return r;
        }
    }
    return nullptr;
}

void RecordIndex::Linked(const KceTable& table, const KceObject* record) {
    auto [at, added] = names_.try_emplace(record, Key(record->name));
    if (added) {
        Count(at->second, record);
    }
    Remember(table);
}

void RecordIndex::Unlinked(const KceTable& table, const KceObject* record) {
    if (const auto found = names_.find(record); found != names_.end()) {
        Uncount(found->second, record);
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
        Uncount(found->second, record);
        found->second = std::move(key);
        Count(found->second, record);
    }
}

void RecordIndex::Count(const std::string& key, const KceObject* record) {
    Bearers& bearers = bearers_[key];
    if (++bearers.count == 1) {
        bearers.one = record;
    }
}

void RecordIndex::Uncount(const std::string& key, const KceObject* record) {
    const auto found = bearers_.find(key);
    if (found == bearers_.end()) {
        return;
    }
    if (--found->second.count == 0) {
        bearers_.erase(found);
    } else if (found->second.one == record) {
        found->second.one = nullptr;
    }
}

}  // namespace kstore
