// The resource tables of module instances and the blocks of loaded resources.
//
// A resource handle (HRSRC) is the module's attachment number in its high word and the entry's
// index plus one in its low word, so a handle of a detached or replaced table is never taken
// for one of its successor. A loaded resource is a moveable global memory block holding a copy
// of the table's bytes (a program may write into what it locked without touching the module), so
// GlobalLock, GlobalSize and the memory switches of the tests apply to it as in Windows; this
// file keeps its use count.
#include <win16/kernel_memory.h>
#include <win16/resource.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string_view>

namespace {

constexpr DWORD kMaxAttachment = 0x7FFF;
constexpr DWORD kMaxEntries = 0xFFFF;
constexpr WORD kStringType = 6;

struct Module {
    HINSTANCE instance;
    win16::ResourceTable table;
    DWORD attachment = 0;
};

// A loaded resource, by the value of its global memory handle.
struct Block {
    DWORD attachment = 0;
    std::size_t index = 0;
    int uses = 0;
};

struct ResourceState {
    std::vector<Module> modules;
    std::map<DWORD, Block> blocks;
    DWORD next_attachment = 1;
};

ResourceState& State() {
    static ResourceState state;
    return state;
}

const Module* ModuleOf(HINSTANCE instance) {
    for (const Module& m : State().modules) {
        if (m.instance == instance) {
            return &m;
        }
    }
    return nullptr;
}

// What a caller asks for: an ordinal, or a name.
struct Wanted {
    bool is_ordinal = false;
    WORD ordinal = 0;
    std::string_view name;
};

std::optional<Wanted> ParseWanted(LPCSTR text) {
    auto value = reinterpret_cast<std::uintptr_t>(text);
    if (value == 0) {
        return std::nullopt;
    }
    if (value <= 0xFFFF) {
        return Wanted{true, static_cast<WORD>(value), {}};
    }
    std::string_view name(text);
    if (name.size() > 1 && name[0] == '#') {
        unsigned long n = 0;
        for (char c : name.substr(1)) {
            if (!std::isdigit(static_cast<unsigned char>(c)) || n > 0xFFFF) {
                return Wanted{false, 0, name};
            }
            n = n * 10 + static_cast<unsigned long>(c - '0');
        }
        if (n >= 1 && n <= 0xFFFF) {
            return Wanted{true, static_cast<WORD>(n), {}};
        }
    }
    return Wanted{false, 0, name};
}

bool Matches(const win16::ResourceKey& key, const Wanted& wanted) {
    if (key.name == nullptr) {
        return wanted.is_ordinal && key.ordinal == wanted.ordinal;
    }
    if (wanted.is_ordinal) {
        return false;
    }
    std::string_view have(key.name);
    return have.size() == wanted.name.size() &&
           std::equal(have.begin(), have.end(), wanted.name.begin(), [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) ==
                      std::toupper(static_cast<unsigned char>(b));
           });
}

// The module and entry a resource handle names, when it is one of `instance`'s.
const win16::ResourceEntry* EntryOf(HINSTANCE instance, HRSRC resource, DWORD* attachment,
                                    std::size_t* index) {
    const Module* module = ModuleOf(instance);
    DWORD low = resource.value & 0xFFFF;
    if (module == nullptr || (resource.value >> 16) != module->attachment || low == 0 ||
        low > module->table.entries.size()) {
        return nullptr;
    }
    if (attachment != nullptr) {
        *attachment = module->attachment;
    }
    if (index != nullptr) {
        *index = low - 1;
    }
    return &module->table.entries[low - 1];
}

// The block of a loaded resource; a block freed behind our back (by GlobalFree) is forgotten.
Block* BlockOf(HGLOBAL data) {
    auto found = State().blocks.find(data.value);
    if (found == State().blocks.end()) {
        return nullptr;
    }
    if (GlobalSize(data) == 0) {
        State().blocks.erase(found);
        return nullptr;
    }
    return &found->second;
}

// Frees a loaded resource's memory whatever its locks, as Windows does on the last FreeResource.
void Release(HGLOBAL data) {
    while (GlobalUnlock(data)) {
    }
    GlobalFree(data);
    State().blocks.erase(data.value);
}

void FreeBlocksOf(DWORD attachment) {
    std::vector<HGLOBAL> doomed;
    for (const auto& [handle, block] : State().blocks) {
        if (block.attachment == attachment) {
            doomed.push_back(HGLOBAL(handle));
        }
    }
    for (HGLOBAL data : doomed) {
        Release(data);
    }
}

}  // namespace

BOOL AttachResources(HINSTANCE instance, const win16::ResourceTable& table) {
    ResourceState& state = State();
    if (!instance || table.entries.size() > kMaxEntries || state.next_attachment > kMaxAttachment) {
        return FALSE;
    }
    DetachResources(instance);
    state.modules.push_back(Module{instance, table, state.next_attachment++});
    return TRUE;
}

void DetachResources(HINSTANCE instance) {
    std::vector<Module>& modules = State().modules;
    auto found = std::find_if(modules.begin(), modules.end(),
                              [&](const Module& m) { return m.instance == instance; });
    if (found == modules.end()) {
        return;
    }
    FreeBlocksOf(found->attachment);
    modules.erase(found);
}

HRSRC FindResource(HINSTANCE instance, LPCSTR name, LPCSTR type) {
    const Module* module = ModuleOf(instance);
    std::optional<Wanted> wanted_name = ParseWanted(name);
    std::optional<Wanted> wanted_type = ParseWanted(type);
    if (module == nullptr || !wanted_name || !wanted_type) {
        return HRSRC();
    }
    const auto& entries = module->table.entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (Matches(entries[i].type, *wanted_type) && Matches(entries[i].name, *wanted_name)) {
            return HRSRC((module->attachment << 16) | static_cast<DWORD>(i + 1));
        }
    }
    return HRSRC();
}

HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource) {
    DWORD attachment = 0;
    std::size_t index = 0;
    const win16::ResourceEntry* entry = EntryOf(instance, resource, &attachment, &index);
    if (entry == nullptr) {
        return HGLOBAL();
    }
    ResourceState& state = State();
    auto loaded = std::find_if(state.blocks.begin(), state.blocks.end(), [&](const auto& item) {
        return item.second.attachment == attachment && item.second.index == index;
    });
    if (loaded != state.blocks.end()) {
        HGLOBAL data(loaded->first);
        if (Block* block = BlockOf(data)) {
            ++block->uses;
            return data;
        }
    }
    // At least one byte, so that even an empty resource locks to an address.
    auto size = static_cast<DWORD>(std::max<std::size_t>(entry->data.size(), 1));
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* bytes = data ? static_cast<BYTE*>(GlobalLock(data)) : nullptr;
    if (bytes == nullptr) {
        GlobalFree(data);
        return HGLOBAL();
    }
    std::copy(entry->data.begin(), entry->data.end(), bytes);
    GlobalUnlock(data);
    state.blocks[data.value] = Block{attachment, index, 1};
    return data;
}

LPSTR LockResource(HGLOBAL data) {
    if (BlockOf(data) == nullptr) {
        return nullptr;
    }
    return static_cast<LPSTR>(GlobalLock(data));
}

BOOL UnlockResource(HGLOBAL data) {
    if (BlockOf(data) == nullptr) {
        return FALSE;
    }
    return GlobalUnlock(data) ? TRUE : FALSE;
}

BOOL FreeResource(HGLOBAL data) {
    Block* block = BlockOf(data);
    if (block == nullptr) {
        return TRUE;
    }
    if (--block->uses == 0) {
        Release(data);
    }
    return FALSE;
}

DWORD SizeofResource(HINSTANCE instance, HRSRC resource) {
    const win16::ResourceEntry* entry = EntryOf(instance, resource, nullptr, nullptr);
    return entry == nullptr ? 0 : static_cast<DWORD>(entry->data.size());
}

int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int buffer_max) {
    if (buffer == nullptr || buffer_max <= 0) {
        return 0;
    }
    buffer[0] = '\0';
    HRSRC block = FindResource(instance, MAKEINTRESOURCE(static_cast<WORD>((id >> 4) + 1)),
                               MAKEINTRESOURCE(kStringType));
    const win16::ResourceEntry* entry = EntryOf(instance, block, nullptr, nullptr);
    if (entry == nullptr) {
        return 0;
    }
    std::span<const BYTE> bytes = entry->data;
    std::size_t at = 0;
    for (UINT i = 0; i < (id & 15u); ++i) {
        if (at >= bytes.size()) {
            return 0;
        }
        at += 1 + bytes[at];
    }
    if (at >= bytes.size()) {
        return 0;
    }
    std::size_t length = bytes[at];
    if (length > bytes.size() - at - 1) {
        return 0;  // a block cut short: nothing rather than bytes beyond it
    }
    std::size_t copied = std::min(length, static_cast<std::size_t>(buffer_max - 1));
    std::copy_n(bytes.data() + at + 1, copied, buffer);
    buffer[copied] = '\0';
    return static_cast<int>(copied);
}

namespace win16 {

LockedResource::LockedResource(HINSTANCE instance, LPCSTR name, LPCSTR type) {
    HRSRC found = FindResource(instance, name, type);
    handle_ = found ? LoadResource(instance, found) : HGLOBAL();
    if (handle_) {
        data_ = reinterpret_cast<const BYTE*>(LockResource(handle_));
        size_ = SizeofResource(instance, found);
    }
}

LockedResource::~LockedResource() {
    if (handle_) {
        UnlockResource(handle_);
        FreeResource(handle_);
    }
}

}  // namespace win16
