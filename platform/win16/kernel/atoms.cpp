// The global atom table: slots for string atoms with a free list, and a map from the
// upper-case text to its atom.

#include <win16/kernel_atoms.h>

#include <charconv>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/internal.h"
#include "desktop/link.h"

namespace {

// Registers names as atoms and answers the four global atom calls. Integer atoms are settled
// first, without any table. A string atom then goes to the desktop service through AtomCall, and
// only when that returns no value does the local Table() answer. The local table counts uses: an
// add raises the count, a delete lowers it, and at zero the slot is freed for another name.
constexpr ATOM kFirstStringAtom = 0xC000;
constexpr std::size_t kMaxName = 255;

struct Entry {
    std::string name;
    int uses = 0;  // 0: a free slot
};

struct AtomTable {
    // Slot i belongs to atom 0xC000 + i, so slot 5 is atom 0xC005. Freed slots stay in place,
    // because removing one would shift the atoms after it.
    std::vector<Entry> entries;
    std::vector<ATOM> freeAtoms;
    // Keyed by the upper-case name, while Entry::name keeps the spelling of the first add.
    std::unordered_map<std::string, ATOM> byName;
};

AtomTable& Table() {
    static AtomTable table;
    return table;
}

// An integer atom named by `name` (MAKEINTATOM, or "#n" with n below 0xC000); 0 when `name` is
// a text of another form, -1 when it is an integer form out of range.
int IntegerAtom(LPCSTR name) {
    const auto value = reinterpret_cast<std::uintptr_t>(name);
    // A value below 0x10000 is the number itself and not an address, so this test has to come
    // before name[0] is read.
    if (value < 0x10000) {
        return value > 0 && value < kFirstStringAtom ? int(value) : -1;
    }
    if (name[0] != '#') {
        return 0;
    }
    unsigned number = 0;
    const char* end = name + std::strlen(name);
    const auto [at, error] = std::from_chars(name + 1, end, number);
    if (error != std::errc() || at != end || at == name + 1) {
        return 0;
    }
    // "#12" gives 12, while "#49152" is 0xC000, the first string atom, and gives -1.
    return number > 0 && number < kFirstStringAtom ? int(number) : -1;
}

// The pointer leads into a vector that GlobalAddAtom can grow, so do not keep it across an add.
Entry* Find(ATOM atom) {
    auto& table = Table();
    if (atom < kFirstStringAtom || std::size_t(atom - kFirstStringAtom) >= table.entries.size()) {
        return nullptr;
    }
    Entry& entry = table.entries[atom - kFirstStringAtom];
    return entry.uses > 0 ? &entry : nullptr;
}

}  // namespace

ATOM GlobalAddAtom(LPCSTR name) {
    if (name == nullptr) {
        return 0;
    }
    if (const int integer = IntegerAtom(name)) {
        return integer > 0 ? ATOM(integer) : 0;
    }
    const std::size_t length = std::strlen(name);
    if (length == 0 || length > kMaxName) {
        return 0;
    }
    // On the shared desktop the service keeps the one table of every program.
    if (auto atom = win16::desktop::AtomCall(win16::desktop::AtomOp::Add, 0, name, nullptr)) {
        return ATOM(*atom);
    }
    auto& table = Table();
    const std::string key = win16::kernel::AnsiUpperString(name);
    if (const auto it = table.byName.find(key); it != table.byName.end()) {
        ++table.entries[it->second - kFirstStringAtom].uses;
        return it->second;
    }
    ATOM atom;
    if (!table.freeAtoms.empty()) {
        atom = table.freeAtoms.back();
        table.freeAtoms.pop_back();
    } else if (table.entries.size() < 0x10000u - kFirstStringAtom) {
        // The table holds at most 0x4000 atoms, 0xC000 to 0xFFFF; one more would not fit in an
        // ATOM.
        atom = ATOM(kFirstStringAtom + table.entries.size());
        table.entries.emplace_back();
    } else {
        return 0;
    }
    table.entries[atom - kFirstStringAtom] = Entry{name, 1};
    table.byName.emplace(key, atom);
    return atom;
}

ATOM GlobalFindAtom(LPCSTR name) {
    if (name == nullptr) {
        return 0;
    }
    if (const int integer = IntegerAtom(name)) {
        return integer > 0 ? ATOM(integer) : 0;
    }
    if (auto atom = win16::desktop::AtomCall(win16::desktop::AtomOp::Find, 0, name, nullptr)) {
        return ATOM(*atom);
    }
    const auto& byName = Table().byName;
    const auto it = byName.find(win16::kernel::AnsiUpperString(name));
    return it == byName.end() ? 0 : it->second;
}

ATOM GlobalDeleteAtom(ATOM atom) {
    if (atom > 0 && atom < kFirstStringAtom) {
        return 0;
    }
    if (auto left = win16::desktop::AtomCall(win16::desktop::AtomOp::Delete, atom, nullptr,
                                              nullptr)) {
        return ATOM(*left);
    }
    Entry* entry = Find(atom);
    if (entry == nullptr) {
        return atom;
    }
    if (--entry->uses == 0) {
        auto& table = Table();
        // The key is made from the name, so the map entry must go before the name is cleared.
        table.byName.erase(win16::kernel::AnsiUpperString(entry->name));
        entry->name.clear();
        table.freeAtoms.push_back(atom);
    }
    return 0;
}

UINT GlobalGetAtomName(ATOM atom, LPSTR buffer, int size) {
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    std::string name;
    if (atom > 0 && atom < kFirstStringAtom) {
        name = "#" + std::to_string(atom);
    } else if (win16::desktop::AtomCall(win16::desktop::AtomOp::Name, atom, nullptr, &name)) {
        if (name.empty()) {
            buffer[0] = '\0';
            return 0;
        }
    } else if (const Entry* entry = Find(atom)) {
        name = entry->name;
    } else {
        buffer[0] = '\0';
        return 0;
    }
    // One byte is kept for the terminator: "#1234" with size 4 is cut to "#12" and returns 3.
    const std::size_t length = std::min<std::size_t>(name.size(), std::size_t(size - 1));
    std::memcpy(buffer, name.data(), length);
    buffer[length] = '\0';
    return UINT(length);
}

namespace win16::kernel {

void ResetAtoms() {
    Table() = AtomTable{};
}

}  // namespace win16::kernel
