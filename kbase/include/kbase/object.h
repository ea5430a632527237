// Root and persistent objects: run-time type names, the heap flag and the persistence hooks.
//
// Type identity is the address of a class's name text: every class owns one static text, its
// static GetType() returns that text's address, GetDynamicType() returns GetType() of the
// object's actual class, and IsA(type) compares pointers, never texts. A class derived in any
// module follows one pattern:
//
//     static const char* GetType() { return kMyClassName; }         // its own static text
//     const char* GetDynamicType() const override { return GetType(); }
//     Boolean IsA(const char* type) const override {
//         return type == GetType() || Base::IsA(type);
//     }
//
// Storage and destruction. An object made with `new` takes its block from KfgAlloc through
// KcgObject's class operator new, which never throws: when memory runs out the new-expression
// yields null and no constructor runs. An object built anywhere else (a member, a static, an
// automatic, or `new (storage) T(...)` on storage the caller provides) allocates nothing. The
// heap flag records which of the two an object is.
//
// The calling conventions of the library's callers map onto C++ like this:
//   - a constructor given "storage or null": null is `new T(...)` (the block comes from the
//     library's allocator), storage is `new (storage) T(...)`;
//   - a destructor given flags whose bit 0 frees the storage: flags with bit 0 set is
//     `delete object` (virtual destructor, then the block goes back to KfgFree), flags 0 is
//     `object->~T()` or the end of a member's or an automatic object's life.
#pragma once

#include <win16/types.h>

#include <cstddef>
#include <new>

// The 16-bit truth value of every interface: 0 false, nonzero true.
using Boolean = std::uint16_t;

class KcgObjectReader;
class KcgObjectWriter;

class KcgObject {
  public:
    // Allocation from the library's allocator; null (never an exception) when memory runs out.
    static void* operator new(std::size_t size) noexcept;
    // Placement on storage the caller provides: allocates nothing, the heap flag stays 0.
    static void* operator new(std::size_t size, void* storage) noexcept;
    static void operator delete(void* block) noexcept;
    static void operator delete(void* block, void* storage) noexcept;

    KcgObject() noexcept;
    // A copy is a new object: it records its own heap flag, never the source's.
    KcgObject(const KcgObject& other) noexcept;
    KcgObject& operator=(const KcgObject& other) noexcept;
    virtual ~KcgObject();

    virtual DWORD GetVersion() const;
    virtual const char* GetDynamicType() const;
    virtual Boolean IsA(const char* type) const;
    // A copy of the object; the library's classes have none and answer null.
    virtual KcgObject* Copy() const;

    static const char* GetType();

    // 1 when the object was made with `new`, 0 when it was built in place.
    Boolean IsOnHeap() const { return heapFlag_; }

    short GetError() const { return Error; }
    void SetError(short error) { Error = error; }

    // The error word shared by all objects; 0 at load. Set to 1 when a name server cannot
    // allocate; nothing in the library clears it.
    static short Error;

  private:
    Boolean heapFlag_;
};

// A class whose objects can be written into an object stream and read back (objectstream.h).
class KcgPersistent : public KcgObject {
  public:
    KcgPersistent() noexcept = default;
    ~KcgPersistent() override;

    DWORD GetVersion() const override;
    const char* GetDynamicType() const override;
    Boolean IsA(const char* type) const override;

    // Reads the object's body from the reader; `version` is the version of the class that
    // wrote it. The default reads nothing and succeeds.
    virtual Boolean Read(KcgObjectReader& reader, DWORD version);
    // Writes the object's body. The default writes nothing and succeeds.
    virtual Boolean Write(KcgObjectWriter& writer) const;

    static const char* GetType();
};
