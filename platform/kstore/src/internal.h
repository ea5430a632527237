// Helpers shared inside the engine.
#pragma once

#include <kstore/kstore.h>

#include <cstring>
#include <span>
#include <string_view>

// The type-identity members of a class: GetType, GetDynamicType and IsA by name-text address.
#define KSTORE_TYPE_IDENTITY(Class, Base)            \
    const char* Class::GetType() {                   \
        static const char name[] = #Class;           \
        return name;                                 \
    }                                                \
    const char* Class::GetDynamicType() const {      \
        return GetType();                            \
    }                                                \
    Boolean Class::IsA(const char* type) const {     \
        return type == GetType() || Base::IsA(type); \
    }

namespace kstore {

// A global block locked for the life of the object.
class BlockLock {
  public:
    explicit BlockLock(HGLOBAL block)
        : block_(block), data_(block ? static_cast<BYTE*>(GlobalLock(block)) : nullptr) {}
    ~BlockLock() {
        if (data_) {
            GlobalUnlock(block_);
        }
    }
    BlockLock(const BlockLock&) = delete;
    BlockLock& operator=(const BlockLock&) = delete;

    BYTE* data() const { return data_; }
    char* text() const { return reinterpret_cast<char*>(data_); }
    DWORD size() const { return data_ ? GlobalSize(block_) : 0; }
    explicit operator bool() const { return data_ != nullptr; }

  private:
    HGLOBAL block_;
    BYTE* data_;
};

// The text without blanks at either end.
std::string_view TrimBlanks(std::string_view text);

// A new moveable zero-filled block holding the bytes, or null.
HGLOBAL NewBlock(std::span<const BYTE> bytes);
// A copy of a block, or null (also for a null block).
HGLOBAL CopyBlock(HGLOBAL block);
void FreeBlock(HGLOBAL block);

// Frees an object tree that the engine made or took apart: the object's blocks and members
// (not a record symbol's members shared with its table's template), then the object. Records
// are left alone; a record that pointed at the symbol forgets it.
void DisposeObjectTree(DrawingObject* object);
// The same for every object of a list, which ends empty.
void DisposeObjectList(ObjectList& list);

// A deep copy of an object tree: its own blocks, id text (a borrowed one stays borrowed) and
// members; a record symbol's copy stands for no record, and formula and link symbols' records
// are left to their owners. Null when memory runs out (nothing of the copy is left then).
DrawingObject* CopyObjectTree(const DrawingObject& source, int depth = 0);

// Frees a table that is in no document's chain: its records (with their field buffers), its
// attributes with their default texts, its display record, icon and template symbol.
void FreeTable(KceTable* table);

// A record's default field buffer for its table, or null.
HGLOBAL NewDefaultBuffer(const KceTable& table);
// Gives an empty record name the table's generated name, and makes it unique in the table.
void MakeUniqueRecordName(KceTable& table, char (&name)[KCE_NAME_SIZE], const KceObject* self);

// The engine's module instance ("KSTORE.DLL"), its resources attached; null when there is none.
HINSTANCE EngineInstance();
// A pointer kept in a window's longs at `offset` and `offset` + 4 (its extra bytes, or a
// dialog's DWL_USER); null when none was kept.
void SetWindowPointer(HWND hwnd, int offset, void* pointer);
void* GetWindowPointer(HWND hwnd, int offset);

// The symbol of a record symbol whose members are its table's template's.
bool SharesTemplateMembers(const DrawingObject& symbol);

}  // namespace kstore
