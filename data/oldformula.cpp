/*
 * Turns the bytes of an older formula body into a FormulaRecord, whatever the body's length.
 * Fields are picked by fixed offsets through little-endian readers that give 0 beyond the end, so
 * only the choices between layouts and the raw copies test the size. The result also tells the
 * caller which records come next.
 */
#include "data/oldformula.h"

#include <cstring>

namespace {

// Both bytes must lie inside the body: with 46 bytes, offset 45 gives 0 rather than half a number.
WORD Word(std::span<const BYTE> b, std::size_t at) {
    return at + 2 <= b.size() ? WORD(b[at] | (b[at + 1] << 8)) : WORD(0);
}
DWORD Long(std::span<const BYTE> b, std::size_t at) {
    return DWORD(Word(b, at)) | (DWORD(Word(b, at + 2)) << 16);
}
BYTE Byte(std::span<const BYTE> b, std::size_t at) {
    return at < b.size() ? b[at] : BYTE(0);
}

void DefaultSlot(FormulaRecord& r, int i, std::int16_t position) {
    r.slotPosition[i] = position;
    r.slotTextColor[i] = 0;
    r.slotBackground[i] = 0x00FFFFFF;
    r.slotFont[i] = 0;
    r.slotHeight[i] = 86;
    r.slotWidth[i] = 38;
    r.slotStyle[i] = 0;
    r.slotPointSize[i] = 10;
}

}  // namespace

OldFormulaFollows DecodeOldFormulaRecord(std::span<const BYTE> body, BYTE objectScope,
                                         FormulaRecord& out) {
    out = FormulaRecord{};
    const std::size_t n = body.size();
    // The copy stops one byte short of the field, which leaves room for the terminator set next.
    std::memcpy(out.name, body.data(), std::min<std::size_t>(n, FORMULA_NAME_SIZE - 1));
    out.name[FORMULA_NAME_SIZE - 1] = 0;
    out.attachedCount = Word(body, 21);
    for (int i = 0; i < 4; ++i) {
        out.area[i] = std::int16_t(Word(body, 29 + 2 * i));
    }
    // The double fills bytes 37 to 44, so it is copied only when all eight are there.
    if (n >= 45) {
        std::memcpy(&out.lastValue, body.data() + 37, sizeof out.lastValue);
    }
    // The limit is applied while the number is unsigned: a stored 0xFFFF counts as 65535 and
    // becomes 15, not -1.
    out.precision = std::int16_t(std::min<WORD>(Word(body, 45), 15));
    if (n > 66) {
        for (int i = 0; i < FORMULA_SLOTS; ++i) {
            out.slotPosition[i] = std::int16_t(Word(body, 47 + 2 * i));
            out.slotTextColor[i] = Long(body, 53 + 4 * i);
            out.slotBackground[i] = Long(body, 65 + 4 * i);
            out.slotFont[i] = Byte(body, 77 + i);
            out.slotHeight[i] = std::int16_t(Word(body, 80 + 2 * i));
            out.slotWidth[i] = std::int16_t(Word(body, 86 + 2 * i));
            out.slotStyle[i] = Byte(body, 92 + i);
            out.slotPointSize[i] = Byte(body, 95 + i);
        }
    } else {
        // All three slots get defaults first, so a body without any slot data is already complete
        // here.
        DefaultSlot(out, 0, -1);
        DefaultSlot(out, 1, -1);
        DefaultSlot(out, 2, 4);
        if (n > 47) {
            out.slotPosition[2] = std::int16_t(Word(body, 47));
            out.slotTextColor[2] = Long(body, 49);
            out.slotBackground[2] = Long(body, 53);
            out.slotFont[2] = Byte(body, 57);
            out.slotHeight[2] = std::int16_t(Word(body, 58));
            out.slotWidth[2] = std::int16_t(Word(body, 60));
            out.slotStyle[2] = Byte(body, 62);
            out.slotPointSize[2] = Byte(body, 63);
        }
    }
    out.scope = n > 100 ? body[100] : objectScope;
    return OldFormulaFollows{Word(body, 23) != 0, Word(body, 25) != 0, Word(body, 27) != 0};
}
