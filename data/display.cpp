/*
 * Keeps the record of which fields a table symbol shows and with what look, as a struct in memory
 * and as 90 bytes in a global block. The block functions at the end load the whole record, let one
 * of its methods answer or change it, and store it again after a change. The byte offsets are
 * written out in both Encode and Decode, so the two must change together.
 */
#include "data/display.h"

#include "data/blocks.h"

namespace {

// The index of a letter here is the slot number in the record and in the stored bytes, so another
// order would reassign the places of existing records.
constexpr char kLetters[DISPLAY_SLOTS + 1] = "TBLRC";

void PutWord(BYTE* p, WORD value) {
    p[0] = BYTE(value & 0xFF);
    p[1] = BYTE(value >> 8);
}
// Low byte first and one byte at a time, since the 32-bit fields start at odd offsets such as 15
// and 35 of the packed record.
void PutLong(BYTE* p, DWORD value) {
    for (int i = 0; i < 4; ++i) {
        p[i] = BYTE(value >> (8 * i));
    }
}
WORD GetWord(const BYTE* p) {
    return WORD(p[0] | (p[1] << 8));
}
DWORD GetLong(const BYTE* p) {
    return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}

}  // namespace

void DisplaySlot::ResetLook() {
    const DisplaySlot empty;
    textColor = empty.textColor;
    backgroundColor = empty.backgroundColor;
    font = empty.font;
    fontHeight = empty.fontHeight;
    fontWidth = empty.fontWidth;
    style = empty.style;
    pointSize = empty.pointSize;
}

// Each attribute is stored as a run of five values, not slot by slot: the text colour of slot 2
// goes to 15 + 4 * 2 = 23.
void AttributeDisplayRecord::Encode(std::span<BYTE, DISPLAY_RECORD_SIZE> bytes) const {
    BYTE* p = bytes.data();
    for (int i = 0; i < DISPLAY_SLOTS; ++i) {
        const DisplaySlot& s = slots[std::size_t(i)];
        PutWord(p + 2 * i, WORD(s.offset));
        p[10 + i] = s.width;
        PutLong(p + 15 + 4 * i, s.textColor);
        PutLong(p + 35 + 4 * i, s.backgroundColor);
        p[55 + i] = s.font;
        PutWord(p + 60 + 2 * i, s.fontHeight);
        PutWord(p + 70 + 2 * i, s.fontWidth);
        p[80 + i] = s.style;
        p[85 + i] = s.pointSize;
    }
}

bool AttributeDisplayRecord::Decode(std::span<const BYTE> bytes) {
    // A short input is refused before the loop, so the record keeps its previous values; bytes
    // past 90 are ignored.
    if (bytes.size() < DISPLAY_RECORD_SIZE) {
        return false;
    }
    const BYTE* p = bytes.data();
    for (int i = 0; i < DISPLAY_SLOTS; ++i) {
        DisplaySlot& s = slots[std::size_t(i)];
        s.offset = std::int16_t(GetWord(p + 2 * i));
        s.width = p[10 + i];
        s.textColor = GetLong(p + 15 + 4 * i);
        s.backgroundColor = GetLong(p + 35 + 4 * i);
        s.font = p[55 + i];
        s.fontHeight = GetWord(p + 60 + 2 * i);
        s.fontWidth = GetWord(p + 70 + 2 * i);
        s.style = p[80 + i];
        s.pointSize = p[85 + i];
    }
    return true;
}

void AttributeDisplayRecord::SetSlot(char oldLetter, char newLetter, int fieldOffset, int width) {
    const int from = PositionIndex(oldLetter);
    const int to = PositionIndex(newLetter);
    // Emptying comes before filling, so with equal letters the field is put back into the same
    // slot and its look survives.
    if (from >= 0) {
        slots[std::size_t(from)].offset = 0;
        slots[std::size_t(from)].width = 0;
    }
    if (to >= 0) {
        slots[std::size_t(to)].offset = std::int16_t(fieldOffset);
        slots[std::size_t(to)].width = BYTE(width);
    }
    // From T to L, slot 2 takes the look of slot 0, which must happen before slot 0 is reset
    // below.
    if (from >= 0 && to >= 0 && from != to) {
        DisplaySlot& target = slots[std::size_t(to)];
        const DisplaySlot& source = slots[std::size_t(from)];
        target.textColor = source.textColor;
        target.backgroundColor = source.backgroundColor;
        target.font = source.font;
        target.fontHeight = source.fontHeight;
        target.fontWidth = source.fontWidth;
        target.pointSize = source.pointSize;
        target.style = source.style;
    }
    if (from >= 0 && from != to) {
        slots[std::size_t(from)].ResetLook();
    }
}

void AttributeDisplayRecord::ShiftOffsets(int fieldOffset, int delta, bool clear) {
    for (DisplaySlot& slot : slots) {
        if (slot.width == 0 || slot.offset < 0) {
            continue;
        }
        // With offset 10, delta -5 and clear, a slot at 10 is emptied, one at 15 moves to 10 and
        // one at 4 stays. Without clear the slot at 10 moves too.
        if (clear && slot.offset == fieldOffset) {
            slot.offset = 0;
            slot.width = 0;
        } else if (slot.offset >= fieldOffset) {
            slot.offset = std::int16_t(slot.offset + delta);
        }
    }
}

char AttributeDisplayRecord::PositionOf(int fieldOffset, int width) const {
    char letter = ' ';
    for (int i = 0; i < DISPLAY_SLOTS; ++i) {
        const DisplaySlot& s = slots[std::size_t(i)];
        if (s.offset == fieldOffset && s.width == width) {
            letter = kLetters[i];
        }
    }
    return letter;
}

int PositionIndex(char letter) {
    for (int i = 0; i < DISPLAY_SLOTS; ++i) {
        if (kLetters[i] == letter) {
            return i;
        }
    }
    return -1;
}

bool LoadDisplayRecord(HGLOBAL block, AttributeDisplayRecord& record) {
    LockedBlock lock(block);
    return lock && record.Decode({reinterpret_cast<const BYTE*>(lock.text()), lock.size()});
}

bool StoreDisplayRecord(HGLOBAL block, const AttributeDisplayRecord& record) {
    LockedBlock lock(block);
    // The size is tested here because the span built below is given a fixed length, whatever the
    // block holds.
    if (!lock || lock.size() < DISPLAY_RECORD_SIZE) {
        return false;
    }
    record.Encode(std::span<BYTE, DISPLAY_RECORD_SIZE>(reinterpret_cast<BYTE*>(lock.text()),
                                                       DISPLAY_RECORD_SIZE));
    return true;
}

// The default record is written at once because an empty slot is not all zeros: background, font
// height and width and point size have other defaults.
HGLOBAL NewDisplayRecord() {
    HGLOBAL block = NewBlock(DISPLAY_RECORD_SIZE);
    if (block && !StoreDisplayRecord(block, AttributeDisplayRecord{})) {
        FreeBlock(block);
        return HGLOBAL{};
    }
    return block;
}

int SetDisplaySlot(HGLOBAL block, char oldLetter, char newLetter, int fieldOffset, int width) {
    AttributeDisplayRecord record;
    if (!LoadDisplayRecord(block, record)) {
        return 1;
    }
    record.SetSlot(oldLetter, newLetter, fieldOffset, width);
    return StoreDisplayRecord(block, record) ? 0 : 1;
}

void ShiftDisplayOffsets(HGLOBAL block, int fieldOffset, int delta, bool clear) {
    AttributeDisplayRecord record;
    if (LoadDisplayRecord(block, record)) {
        record.ShiftOffsets(fieldOffset, delta, clear);
        StoreDisplayRecord(block, record);
    }
}

char DisplayPositionOf(int fieldOffset, int width, HGLOBAL block) {
    AttributeDisplayRecord record;
    return LoadDisplayRecord(block, record) ? record.PositionOf(fieldOffset, width) : ' ';
}
