// The display record of a table: which fields a table symbol shows at its five places (Top,
// Bottom, Left, Right, Center) and with what look. It is a 90-byte moveable block, also the body
// of the drawing file's display record:
//
//   offset  0  field offset    5 x 16-bit signed (an attribute's field, or a pseudo-column)
//          10  field width     5 x 8-bit; 0: the slot is unused
//          15  text colour     5 x 32-bit            default 0 (black)
//          35  background      5 x 32-bit            default 0x00FFFFFF (white)
//          55  font index      5 x 8-bit             default 0
//          60  font height     5 x 16-bit            default 86
//          70  font width      5 x 16-bit            default 38
//          80  style flags     5 x 8-bit             default 0
//          85  point size      5 x 8-bit             default 10
//
// Pseudo-columns have negative offsets and width 20; they never move when attributes change.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <span>

inline constexpr int DISPLAY_SLOTS = 5;
inline constexpr DWORD DISPLAY_RECORD_SIZE = 90;

struct DisplaySlot {
    std::int16_t offset = 0;
    BYTE width = 0;
    COLORREF textColor = 0;
    COLORREF backgroundColor = 0x00FFFFFF;
    BYTE font = 0;
    WORD fontHeight = 86;
    WORD fontWidth = 38;
    BYTE style = 0;
    BYTE pointSize = 10;

    // Offset and width stay; the look goes back to the defaults.
    void ResetLook();
};

struct AttributeDisplayRecord {
    std::array<DisplaySlot, DISPLAY_SLOTS> slots{};

    // The 90-byte form and back; Decode is false when the bytes are fewer than 90.
    void Encode(std::span<BYTE, DISPLAY_RECORD_SIZE> bytes) const;
    bool Decode(std::span<const BYTE> bytes);

    // The operations below, on the record in memory.
    void SetSlot(char oldLetter, char newLetter, int fieldOffset, int width);
    void ShiftOffsets(int fieldOffset, int delta, bool clear);
    char PositionOf(int fieldOffset, int width) const;
};

// T, B, L, R, C give 0-4; every other letter -1.
int PositionIndex(char letter);
// A new block with every slot empty; null when memory fails.
HGLOBAL NewDisplayRecord();
// Reads or writes a display record block; false when it cannot be locked or is too short.
bool LoadDisplayRecord(HGLOBAL block, AttributeDisplayRecord& record);
bool StoreDisplayRecord(HGLOBAL block, const AttributeDisplayRecord& record);

// The old letter's slot is emptied, the new letter's slot shows the field; moving between two
// places carries the look along and resets the old slot's look. 0, or 1 when the block cannot
// be locked.
int SetDisplaySlot(HGLOBAL block, char oldLetter, char newLetter, int fieldOffset, int width);
// Slots at or beyond the offset move by delta; with `clear` the slot at exactly the offset is
// emptied instead. Pseudo-columns never move.
void ShiftDisplayOffsets(HGLOBAL block, int fieldOffset, int delta, bool clear);
// The letter of the last slot that shows exactly that field; blank for none.
char DisplayPositionOf(int fieldOffset, int width, HGLOBAL block);
