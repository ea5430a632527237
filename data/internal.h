// Helpers shared by the table layer's sources.
#pragma once

#include <kstore/kstore.h>

#include <string>
#include <string_view>
#include <vector>

// A name as it is stored: trailing blanks removed, at most 20 characters.
std::string StoredName(std::string_view name);

// A new buffer of newRecordLength + 1 bytes: the old buffer with the field at the offset (old
// width) replaced by exactly newWidth characters of the text (padded with blanks). The old
// buffer is left as it is; null when memory fails.
HGLOBAL ReplaceBufferField(HGLOBAL buffer, int newRecordLength, int fieldOffset, int oldWidth,
                           std::string_view text, int newWidth);

// The record chain of a table, in order.
std::vector<KceObject*> TableRecords(const KceTable& table);

// New field buffers made for every record of a table before a change of its layout: either
// all of them are made and handed over, or none is kept.
class BufferSet {
  public:
    BufferSet() = default;
    ~BufferSet();
    BufferSet(const BufferSet&) = delete;
    BufferSet& operator=(const BufferSet&) = delete;

    void Reserve(std::size_t count) { blocks_.reserve(count); }
    void Add(HGLOBAL block) { blocks_.push_back(block); }
    // Gives the records their new buffers (a null block takes the buffer away), frees the old
    // ones and tells the engine that their values changed.
    void Commit(KceTable& table, const std::vector<KceObject*>& records);

  private:
    std::vector<HGLOBAL> blocks_;
};
