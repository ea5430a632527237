// How drawing calls on a metafile DC become records instead of pixels.
#pragma once

#include <win16/gdi.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace win16::gdi {

// The records of a metafile being made, and its object table: slot i holds the handle value
// of the object created in it, 0 when the slot is free for reuse.
class MetaRecorder {
  public:
    MetaRecorder();
    ~MetaRecorder();
    MetaRecorder(const MetaRecorder&) = delete;
    MetaRecorder& operator=(const MetaRecorder&) = delete;

    std::vector<WORD> records;  // the records, one after the other, as stored in the file
    std::vector<DWORD> slots;
    std::size_t most_objects = 0;
    DWORD max_record = 0;  // in words
    std::string file;      // the DOS name to write at the end; empty for memory

    void add(WORD function, std::initializer_list<int> params);
    void add(WORD function, const std::vector<WORD>& params);
};

// The recorder of a metafile DC, null for any other DC.
MetaRecorder* metafile_of(HDC dc);
// Appends a record of 16-bit parameters, given in their order in the file.
bool meta_record(MetaRecorder* m, WORD function, std::initializer_list<int> params);
bool meta_record_points(MetaRecorder* m, WORD function, const POINT* points, int count);
bool meta_record_polypolygon(MetaRecorder* m, const POINT* points, const int* counts, int polygons);
// Records a call when `dc` is a metafile DC; nothing for any other DC.
void meta_note(HDC dc, WORD function, std::initializer_list<int> params);
// Records the selection of an object, creating it in the table first when it is not there.
bool meta_select(MetaRecorder* m, HGDIOBJ object);
// An object is being deleted: every metafile being recorded that holds it frees its slot.
void meta_forget(DWORD handle);
// Text as the words of a record: the bytes, padded to an even count.
void meta_append_bytes(std::vector<WORD>& words, const BYTE* bytes, std::size_t count);

}  // namespace win16::gdi
