// KcgNameServer: names mapped to 32-bit ids and back.
//
// Ids start at 1; 0 means "no id" in every result. Names and ids are unique within a server.
// Register(name) hands out ids above every id seen so far, so they never collide with ids chosen
// by callers, and ids of removed names are not reused. The server owns its copies of the names.
// When memory runs out, Register returns 0 and the constructor or a copy sets KcgObject::Error
// to 1 (a server without buckets registers nothing and finds nothing).
#pragma once

#include <kbase/object.h>

class KcgNameServer : public KcgObject {
  public:
    // `buckets` 0 means 31.
    explicit KcgNameServer(WORD buckets = 0) noexcept;
    KcgNameServer(const KcgNameServer& other) noexcept;
    KcgNameServer& operator=(const KcgNameServer& other) noexcept;
    ~KcgNameServer() override;

    // The bucket of a name; the bucket count itself for a null name, 0 without buckets.
    WORD Hash(const char* name) const;
    // The name's id, adding it with the next id when absent. 0 for a null or empty name or when
    // memory runs out.
    DWORD Register(const char* name);
    // Adds the name with the given id. 0 (nothing added) for a null or empty name, an id in
    // use, a name present, or no memory.
    DWORD Register(const char* name, DWORD id);
    DWORD GetId(const char* name) const;
    // The server's copy of the name with that id (valid until it is removed), or null.
    const char* GetName(DWORD id) const;
    void Remove(const char* name);
    void Remove(DWORD id);

    const char* GetDynamicType() const override;
    Boolean IsA(const char* type) const override;
    static const char* GetType();

  private:
    struct Entry {
        DWORD id;
        char* name;
        Entry* next;
    };

    bool AllocateBuckets(WORD count);
    void CopyFrom(const KcgNameServer& other);
    void Release();
    Entry* Find(const char* name) const;
    bool IdInUse(DWORD id) const;
    DWORD Add(const char* name, DWORD id);

    DWORD lastId_ = 0;
    WORD bucketCount_ = 0;
    Entry** buckets_ = nullptr;
};
