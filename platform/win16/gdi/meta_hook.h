// How drawing calls on a metafile DC become records instead of pixels.
#pragma once

#include <win16/gdi.h>

#include <initializer_list>
#include <vector>

namespace win16::gdi {

// The records of a metafile being made, and its object table: slot i holds the handle value
// of the object created in it, 0 when the slot is free for reuse.
class MetaRecorder {
  public:
    std::vector<WORD> records;  // the records, one after the other, as stored in the file
    std::vector<DWORD> slots;
    DWORD max_record = 0;  // in words

    void add(WORD function, std::initializer_list<int> params);
    void add(WORD function, const std::vector<WORD>& params);
};

// The recorder of a metafile DC, null for any other DC.
MetaRecorder* metafile_of(HDC dc);
// Appends a record of 16-bit parameters, given in their order in the file.
bool meta_record(MetaRecorder* m, WORD function, std::initializer_list<int> params);
bool meta_record_points(MetaRecorder* m, WORD function, const POINT* points, int count);
bool meta_record_polypolygon(MetaRecorder* m, const POINT* points, const int* counts, int polygons);

}  // namespace win16::gdi
