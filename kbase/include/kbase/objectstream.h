// The object stream: object graphs written to and read back from a KcgStream.
//
// Byte format. Every marker is one value code: a value v below 2^28 with two flags a and b, in
// n = 1 to 4 bytes (the fewest with v < 2^(8n-4)): first byte a<<7 | b<<6 | (n-1)<<4 | the top
// four bits of v, then the n-1 lower bytes of v, most significant first. A stream starts with the
// header value 0 (byte 00). An object record is one of
//   - C0 (0, a 1, b 1): a null object;
//   - (id, a 1, b 0): a back reference to the tracked object with that id;
//   - [C1 (1, a 1, b 1): untracked marker] then a class record, then the object's body:
//       (index, a 0, b 1) for a class this stream has named before, or
//       (version, a 0, b 0), one length byte (1 to 255) and the class name's bytes.
// Tracked objects and classes are numbered from 0 in order of first appearance, on both sides,
// so a stream written by one writer is read by one reader, from its start, in the order written.
// An object is registered before its body, so cycles end in back references. Bodies write and
// read raw scalars through GetStream() between objects (skipped when there is no stream).
//
// Limits. Tables grow without a fixed limit (ids go up to 2^28 - 1, as far as the value code
// carries). Objects nest at most kMaxNesting bodies deep: a deeper graph fails to write and a
// stream that nests deeper fails to read, so a hostile stream cannot exhaust the call stack;
// long chains of objects belong in lists. A reader refuses bad input with null: it never reads
// beyond the data, and every table grows only with bytes actually read.
#pragma once

#include <kbase/object.h>
#include <kbase/stream.h>

inline constexpr DWORD kMaxNesting = 1024;
inline constexpr DWORD kNoId = 0xFFFFFFFF;

// A factory makes a new, empty object of its class, or null when it cannot allocate.
using KcgFactory = KcgPersistent* (*)();

// Enters a class name and its factory in the process-wide factory table that readers search by
// name (the first entry of a name wins; a name may be entered twice). The name text is kept, not
// copied. 0 when the table cannot grow.
Boolean KfgRegister(const char* class_name, KcgFactory factory);
// The factory of the first entry whose name equals the text byte for byte, or null.
KcgFactory KfgFindFactory(const char* class_name);

// The objects of one writer or reader, numbered in order of registration.
class kcgObjectRegistry {
  public:
    kcgObjectRegistry() = default;
    ~kcgObjectRegistry();
    kcgObjectRegistry(const kcgObjectRegistry&) = delete;
    kcgObjectRegistry& operator=(const kcgObjectRegistry&) = delete;

    // Gives the object the next id. 0 when memory runs out (nothing registered).
    Boolean Register(KcgPersistent* object);
    // The object with that id, or null (unknown id, or an object forgotten after a failed read).
    KcgPersistent* LookupObj(DWORD id) const;
    // The id of the object, or kNoId.
    DWORD LookupID(const KcgPersistent* object);
    // LookupID and, for an object without an id, Register in one look-up: the object's id, with
    // `added` telling whether it got it now. kNoId when memory runs out (nothing registered).
    DWORD Enter(const KcgPersistent* object, bool& added);
    // Makes room for `count` objects in all, so that registering that many allocates no more.
    // 1 on success; 0 (nothing changed) when memory runs out.
    Boolean Reserve(DWORD count);
    // Keeps the id but forgets its object: later lookups of the id give null.
    void Forget(DWORD id);
    DWORD GetCount() const { return count_; }
    Boolean Grow();

  private:
    struct Entry {
        const KcgPersistent* object;  // null in an empty place
        DWORD id;
    };

    // The hash index (open addressing, kept at most half full) is built on the first LookupID,
    // so readers, which never look objects up by pointer, do not pay for it.
    bool BuildIndex();
    void FreeIndex();
    // Grows the index to `capacity` places (a power of 2), its entries moved to their new places.
    bool RebuildIndex(DWORD capacity);
    // Room for one more entry in a half-full index.
    bool IndexRoomForOne();
    bool AddToIndex(const KcgPersistent* object, DWORD id);
    Entry* PlaceOf(const KcgPersistent* object) const;

    DWORD count_ = 0;
    DWORD capacity_ = 0;
    KcgPersistent** objects_ = nullptr;
    Entry* index_ = nullptr;
    DWORD indexCapacity_ = 0;  // a power of 2
    DWORD indexUsed_ = 0;
    bool indexFailed_ = false;  // the index could not be allocated: lookups scan the array
};

// The classes of one writer or reader, numbered in order of registration.
class kcgClassRegistry {
  public:
    kcgClassRegistry() = default;
    ~kcgClassRegistry();
    kcgClassRegistry(const kcgClassRegistry&) = delete;
    kcgClassRegistry& operator=(const kcgClassRegistry&) = delete;

    // Appends a copy of the name with its version and factory. 0 when memory runs out.
    Boolean Register(const char* name, DWORD version, KcgFactory factory);
    // The index of the first entry with that name and its version, or kNoId.
    DWORD LookupID(const char* name, DWORD& version) const;
    // The name (null when the index is not below the count), its version and factory.
    const char* LookupByIndex(DWORD index, DWORD& version, KcgFactory& factory) const;
    DWORD GetCount() const { return count_; }
    Boolean Grow();

  private:
    struct Entry {
        char* name;
        DWORD version;
        KcgFactory factory;
    };

    DWORD count_ = 0;
    DWORD capacity_ = 0;
    Entry* entries_ = nullptr;
};

class KcgObjectWriter : public KcgObject {
  public:
    // Writes the header (00) on the stream; the stream is not owned and may be null.
    explicit KcgObjectWriter(KcgStream* stream);
    ~KcgObjectWriter() override;

    // One value code. 0 without a stream, for a value of 2^28 or more (nothing written), or
    // when the stream fails.
    Boolean WriteValue(DWORD value, Boolean a, Boolean b);
    // One object record. 0 without a stream, when a write fails, when memory runs out or the
    // graph nests too deep; else the object's own Write result.
    Boolean WriteObj(const KcgPersistent* object, Boolean tracked);

    // Makes room for `objects` tracked objects in all, so that writing them allocates no more
    // for their ids. 1 on success, 0 when memory runs out (the writer works on as before).
    Boolean Reserve(DWORD objects);
    // The id of a tracked object this writer has written, or kNoId (also for null).
    DWORD GetId(const KcgPersistent* object);

    KcgStream* GetStream() const { return stream_; }

    const char* GetDynamicType() const override;
    Boolean IsA(const char* type) const override;
    static const char* GetType();

  private:
    Boolean WriteClassRecord(const KcgPersistent& object);

    KcgStream* stream_;
    kcgClassRegistry classes_;
    kcgObjectRegistry objects_;
    DWORD nesting_ = 0;
    // The class last written, by its type text (each class's text has one address): a graph of
    // many objects of one class finds its number without comparing names.
    const char* lastClassName_ = nullptr;
    DWORD lastClassIndex_ = 0;
};

class KcgObjectReader : public KcgObject {
  public:
    // Reads the header value; the stream is not owned and may be null.
    explicit KcgObjectReader(KcgStream* stream);
    ~KcgObjectReader() override;

    // One value code. 0 without a stream or when the stream ends or fails.
    virtual Boolean ReadValue(DWORD& value, Boolean& a, Boolean& b);
    // One object record. With `into` null the object is made by its class's factory and
    // belongs to the caller; with `into` given the record's class must be into's class and the
    // body is read into it. Null on a null record, bad or truncated input, an unknown class, a
    // back reference read into `into`, or a failed body Read (a factory-made object is then
    // destroyed and its id forgotten).
    virtual KcgPersistent* ReadObj(KcgPersistent* into);
    // Whether ReadObj may make an object of the class named in the stream; a class refused
    // reads as an unknown one (null, nothing made). The library's reader makes every class that
    // has a factory; a reader that frees only objects of its own classes refuses the others.
    virtual Boolean MakesClass(const char* className) const;

    KcgStream* GetStream() const { return stream_; }
    DWORD GetHeader() const { return header_; }

    const char* GetDynamicType() const override;
    Boolean IsA(const char* type) const override;
    static const char* GetType();

  private:
    struct ClassRecord {
        const char* name;
        DWORD version;
        KcgFactory factory;
    };
    bool ReadClassRecord(DWORD value, Boolean b, ClassRecord& record);

    DWORD header_ = 0;
    KcgStream* stream_;
    kcgClassRegistry classes_;
    kcgObjectRegistry objects_;
    DWORD nesting_ = 0;
    // The class last written, by its type text (each class's text has one address): a graph of
    // many objects of one class finds its number without comparing names.
    const char* lastClassName_ = nullptr;
    DWORD lastClassIndex_ = 0;
};
