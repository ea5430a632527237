// Copies of drawing objects as Micrografx object records, for the Micrografx Draw reader and
// writer and the clipboard's copy: a heap of fixed-size slots in global memory thrown away as a
// whole, the record (the 78-byte object record of the Micrografx Draw format, whose first 68
// bytes are the object's record form, app/objrecord.h), copying objects into records with the
// data symbols flattened into plain groups and texts, and converting records back.
//
// Ownership: a record's point array, text and id text are global blocks of their own, not part
// of the heap. RecordToDrawingObject hands them to the object it makes; FreeRecordBlocks frees
// those of records that are dropped.
#pragma once

#include <kstore/drawing.h>
#include <windows.h>

#include <cstddef>
#include <memory>
#include <vector>

inline constexpr std::size_t MGX_RECORD_SIZE = 78;
inline constexpr std::size_t MGX_SLOT_SIZE = 81;
inline constexpr WORD MGX_READER_SLOTS = 30;
inline constexpr WORD MGX_WRITER_SLOTS = 20;

// Record offsets the users read.
inline constexpr std::size_t MGX_FLAGS = 1;
inline constexpr std::size_t MGX_ROTATION = 14;
inline constexpr std::size_t MGX_ID = 24;
inline constexpr std::size_t MGX_GROUP_COUNT = 38;
inline constexpr std::size_t MGX_POINT_COUNT = 41;
inline constexpr std::size_t MGX_TEXT_LENGTH = 37;
inline constexpr std::size_t MGX_PATH_COUNT = 43;
inline constexpr std::size_t MGX_CORNER_WIDTH = 47;
inline constexpr std::size_t MGX_CENTER_X = 64;
inline constexpr BYTE MGX_NUMERIC_ID = 0x40;
// The file's kinds of open and closed Beziers.
inline constexpr BYTE MGX_KIND_BEZIER = 23;
inline constexpr BYTE MGX_KIND_CLOSED_BEZIER = 24;

class ObjectHeap {
  public:
    ~ObjectHeap();
    ObjectHeap(const ObjectHeap&) = delete;
    ObjectHeap& operator=(const ObjectHeap&) = delete;
    // The next zero-filled slot; a new block is made when the current one is full. Null, the
    // heap unchanged, when that block cannot be allocated. Slots live as long as the heap.
    BYTE* AllocateSlot();

  private:
    friend std::unique_ptr<ObjectHeap> NewObjectHeap(UINT flags, WORD slotsPerBlock);
    ObjectHeap(UINT flags, WORD slotsPerBlock) : flags_(flags), slotsPerBlock_(slotsPerBlock) {}
    bool AddBlock();
    UINT flags_;
    WORD slotsPerBlock_;
    WORD used_ = 0;
    std::vector<HGLOBAL> blocks_;
    BYTE* current_ = nullptr;
};

// A heap with its first block made (zero-fill is always added to the flags); null when memory
// fails.
std::unique_ptr<ObjectHeap> NewObjectHeap(UINT flags, WORD slotsPerBlock);

struct MgxObjectRecord;
using MgxRecordList = std::vector<MgxObjectRecord>;

struct MgxObjectRecord {
    BYTE* bytes = nullptr;  // MGX_RECORD_SIZE bytes in a slot of the heap
    HGLOBAL points{};       // count x 4 bytes
    HGLOBAL text{};         // the text and a terminating zero
    HGLOBAL idText{};       // the id text and a terminating zero
    MgxRecordList members;  // of a group or connected path
    bool dropped = false;   // read from a file but not kept (kinds 0, 22 and 25)
};

// Little-endian fields of a record.
WORD RecordWord(const MgxObjectRecord& record, std::size_t at);
void SetRecordWord(MgxObjectRecord& record, std::size_t at, int value);

// A deep copy of the object into a new record appended to `out`; false when no slot could be
// had (nothing is appended). Record symbols, link symbols and formula symbols become groups.
bool CopyObjectToHeap(ObjectHeap& heap, const DrawingObject& object, MgxRecordList& out);
void CopyObjectListToHeap(ObjectHeap& heap, const ObjectList& list, MgxRecordList& out);

// A new object taking over the record's blocks, or null for a link record (kind 25) or when no
// object can be made (the record keeps its blocks).
DrawingObject* RecordToDrawingObject(MgxObjectRecord& record);
// The converted records appended to `out` in order, dropped ones and link records skipped.
// False when an object could not be made (what was made is in `out`).
bool RecordListToObjectList(MgxRecordList& records, ObjectList& out);
// Frees the blocks that the records (and their members) still hold.
void FreeRecordBlocks(MgxRecordList& records);

// The rotation of a record (tenths of a degree, any value) as the quarter turn an object takes,
// in degrees: taken modulo 360 degrees, then 0 from 0 to 45 and from 315, 90 to 135, 180 to
// 230 and 270 up to 315.
int SnapRecordRotation(int tenths);

// The fonts the list uses, marked in the program's font table: the bodies (font index byte and
// 50-byte LOGFONT) of the marked entries in table order, as the font records of the Micrografx
// file and of the "ZEZ_UDOR" data carry them.
inline constexpr std::size_t MGX_FONT_BODY_SIZE = 51;
std::vector<std::vector<BYTE>> UsedFontBodies(const ObjectList& list);

// Appends the other list's ring at the end of the target's; the other list ends empty.
void MergeObjectLists(ObjectList& target, ObjectList& other);
// The union of the records' rectangles (all-zero ones skipped); all zero for none.
RECT RecordListBounds(const MgxRecordList& records);
