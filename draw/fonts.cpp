/*
 * Keeps the faces of the output device, with their sizes, in packed byte records inside moveable
 * global blocks. ENUMPROC fills a table through AddFontEntry, and WriteEntry and ReadEntry
 * translate between the packed form and FontEntry. Size lists hang off a second block that runs
 * parallel to the entries and is addressed by entry position. Position and index byte are
 * different keys: an entry added with a given index may carry a number unlike its position, so
 * callers must not exchange the two. The functions lock a block just while they touch it and hand
 * out copies or handles, not pointers into it.
 */
#include "draw/fonts.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr DWORD kLogFontAt = 1;
// The 18 bytes of numeric LOGFONT fields from byte 1 end before 19; the 32-byte face name then
// ends before 51.
constexpr DWORD kFaceAt = 19;
constexpr DWORD kExtraAt = 51;
constexpr DWORD kUsedAt = 52;
constexpr DWORD kTypeAt = 53;
constexpr DWORD kSizesAt = 54;

// Stores the low byte first, one byte at a time, so odd offsets in the packed records do no harm.
// Values beyond 16 bits lose their upper part; -12 is stored as F4 FF.
void Put16(BYTE* p, int v) {
    p[0] = BYTE(v & 0xFF);
    p[1] = BYTE((v >> 8) & 0xFF);
}

std::int16_t Get16(const BYTE* p) {
    // The cast restores the sign: F4 FF reads as 65524 and becomes -12.
    return std::int16_t(p[0] | (p[1] << 8));
}

void WriteEntry(BYTE* e, const FontEntry& entry) {
    const LOGFONT& f = entry.logFont;
    std::memset(e, 0, FONT_ENTRY_SIZE);
    e[0] = entry.index;
    BYTE* l = e + kLogFontAt;
    Put16(l + 0, f.lfHeight);
    Put16(l + 2, f.lfWidth);
    Put16(l + 4, f.lfEscapement);
    Put16(l + 6, f.lfOrientation);
    Put16(l + 8, f.lfWeight);
    l[10] = f.lfItalic;
    l[11] = f.lfUnderline;
    l[12] = f.lfStrikeOut;
    l[13] = f.lfCharSet;
    l[14] = f.lfOutPrecision;
    l[15] = f.lfClipPrecision;
    l[16] = f.lfQuality;
    l[17] = f.lfPitchAndFamily;
    std::memcpy(e + kFaceAt, f.lfFaceName, LF_FACESIZE);
    // The name is cut to 31 characters if need be, because FindFontByFace compares it as a
    // terminated string.
    e[kFaceAt + LF_FACESIZE - 1] = 0;
    e[kExtraAt] = entry.extraFace;
    e[kUsedAt] = entry.used;
    e[kTypeAt] = entry.fontType;
    Put16(e + kSizesAt, 0);
}

// Leaves entry.sizes as it was, since the list handle is not part of the packed record;
// CopyFontEntry fills it in.
void ReadEntry(const BYTE* e, FontEntry& entry) {
    LOGFONT& f = entry.logFont;
    entry.index = e[0];
    const BYTE* l = e + kLogFontAt;
    f.lfHeight = Get16(l + 0);
    f.lfWidth = Get16(l + 2);
    f.lfEscapement = Get16(l + 4);
    f.lfOrientation = Get16(l + 6);
    f.lfWeight = Get16(l + 8);
    f.lfItalic = l[10];
    f.lfUnderline = l[11];
    f.lfStrikeOut = l[12];
    f.lfCharSet = l[13];
    f.lfOutPrecision = l[14];
    f.lfClipPrecision = l[15];
    f.lfQuality = l[16];
    f.lfPitchAndFamily = l[17];
    std::memcpy(f.lfFaceName, e + kFaceAt, LF_FACESIZE);
    f.lfFaceName[LF_FACESIZE - 1] = 0;
    entry.extraFace = e[kExtraAt];
    entry.used = e[kUsedAt];
    entry.fontType = e[kTypeAt];
}

// The number of whole entries the table's block really holds, at most its count.
int HeldEntries(const FontTable& table) {
    if (!table.entries) {
        return 0;
    }
    const DWORD held = GlobalSize(table.entries) / FONT_ENTRY_SIZE;
    return int(held < table.count ? held : table.count);
}

// The block of lists grows when a list is stored, not when a face is added, so it may be shorter
// than the table. A position past its end just means that there is no list.
HGLOBAL SizeListAt(const FontTable& table, int position) {
    if (!table.sizeLists || position < 0) {
        return HGLOBAL{};
    }
    if ((DWORD(position) + 1) * sizeof(HGLOBAL) > GlobalSize(table.sizeLists)) {
        return HGLOBAL{};
    }
    const auto* lists = static_cast<const HGLOBAL*>(GlobalLock(table.sizeLists));
    const HGLOBAL list = lists ? lists[position] : HGLOBAL{};
    GlobalUnlock(table.sizeLists);
    return list;
}

bool SetSizeListAt(FontTable& table, int position, HGLOBAL list) {
    // Slots up to and including the position are needed: position 4 takes five handles.
    const DWORD needed = (DWORD(position) + 1) * sizeof(HGLOBAL);
    if (!table.sizeLists) {
        table.sizeLists = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, needed);
    } else if (GlobalSize(table.sizeLists) < needed) {
        // Zero-filled growth: the new slots hold no list.
        if (!GlobalReAlloc(table.sizeLists, needed, GMEM_MOVEABLE | GMEM_ZEROINIT)) {
            return false;
        }
    }
    auto* lists = table.sizeLists ? static_cast<HGLOBAL*>(GlobalLock(table.sizeLists)) : nullptr;
    if (!lists) {
        return false;
    }
    lists[position] = list;
    GlobalUnlock(table.sizeLists);
    return true;
}

// The head is as long as an entry, so multiplying a number counted from 1 by this size gives the
// entry's offset directly.
constexpr DWORD kSizeEntry = 5;

}  // namespace

BOOL GrowCountedArray(BYTE& count, BYTE& capacity, HGLOBAL& handle, DWORD elementSize) {
    // The count is a single byte, and one more would wrap it to 0.
    if (count == 0xFF) {
        return FALSE;
    }
    if (count == 0) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 2 * elementSize);
        if (!block) {
            return FALSE;
        }
        handle = block;
        capacity = 2;
    } else if (count >= capacity) {
        // Capacity climbs 2, 4, 6 and so on to 254; the next step would be 256, which a byte
        // cannot hold, so it stops at 255.
        const int grown = capacity + 2 > 0xFF ? 0xFF : capacity + 2;
        if (!GlobalReAlloc(handle, DWORD(grown) * elementSize, GMEM_MOVEABLE | GMEM_ZEROINIT)) {
            return FALSE;
        }
        capacity = BYTE(grown);
    }
    // Raised last, so that a failed allocation above leaves count and capacity as they were. The
    // new element is the one at count - 1.
    ++count;
    return TRUE;
}

int AddFontEntry(FontTable& table, const LOGFONT& font, BYTE extraFace, BYTE fontType,
                 bool givenIndex, BYTE index) {
    if (!GrowCountedArray(table.count, table.capacity, table.entries, FONT_ENTRY_SIZE)) {
        return -1;
    }
    const int position = table.count - 1;
    FontEntry entry;
    entry.logFont = font;
    entry.fontType = fontType;
    entry.index = givenIndex ? index : BYTE(position);
    // The extra-face flag is kept just for entries numbered by position; with a given index the
    // argument is ignored.
    entry.extraFace = givenIndex ? 0 : extraFace;
    auto* bytes = static_cast<BYTE*>(GlobalLock(table.entries));
    if (!bytes) {
        // Takes back the element that GrowCountedArray has counted, as nothing was written to it.
        --table.count;
        return -1;
    }
    WriteEntry(bytes + DWORD(position) * FONT_ENTRY_SIZE, entry);
    GlobalUnlock(table.entries);
    return position;
}

BOOL ReadFontEntry(const FontTable& table, int position, FontEntry& out) {
    if (position < 0 || position >= HeldEntries(table)) {
        return FALSE;
    }
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(table.entries));
    if (!bytes) {
        return FALSE;
    }
    ReadEntry(bytes + DWORD(position) * FONT_ENTRY_SIZE, out);
    GlobalUnlock(table.entries);
    return TRUE;
}

// Takes the first match and respects case. The face must not be null, and position is left alone
// when nothing matches.
BOOL FindFontByFace(const FontTable& table, LPCSTR face, int& position) {
    const int held = HeldEntries(table);
    for (int i = 0; i < held; ++i) {
        FontEntry entry;
        if (ReadFontEntry(table, i, entry) && std::strcmp(entry.logFont.lfFaceName, face) == 0) {
            position = i;
            return TRUE;
        }
    }
    return FALSE;
}

int GetFontLogFont(const FontTable& table, BYTE index, LOGFONT& out) {
    const int held = HeldEntries(table);
    // A held count above 0 also guarantees that entry 0 exists for the fallback below.
    const auto* bytes = held ? static_cast<const BYTE*>(GlobalLock(table.entries)) : nullptr;
    if (!bytes) {
        out = LOGFONT{};
        return -1;
    }
    int found = -1;
    for (int i = 0; i < held && found < 0; ++i) {
        if (bytes[DWORD(i) * FONT_ENTRY_SIZE] == index) {
            found = i;
        }
    }
    FontEntry entry;
    ReadEntry(bytes + DWORD(found < 0 ? 0 : found) * FONT_ENTRY_SIZE, entry);
    GlobalUnlock(table.entries);
    out = entry.logFont;
    return found;
}

void FontStyleToLogFont(BYTE style, LOGFONT& font) {
    // Weight 0 is FW_DONTCARE, which leaves the weight to the font mapper. All four fields are
    // overwritten, so nothing of the face's own style remains.
    font.lfWeight = (style & TEXT_BOLD) ? FW_BOLD : 0;
    font.lfItalic = (style & TEXT_ITALIC) ? 1 : 0;
    font.lfStrikeOut = (style & TEXT_STRIKEOUT) ? 1 : 0;
    font.lfUnderline = (style & TEXT_UNDERLINE) ? 1 : 0;
}

void SetLogFontAngle(LOGFONT& font, int angle) {
    // Windows counts tenths of a degree counterclockwise. Clockwise 90 gives (90 + 180) * 10 =
    // 2700, and 270 gives 4500, a full turn plus 900. The formula holds for these two angles; 0
    // and 180 would come out half a turn wrong and are handled apart.
    const int tenths = angle == 0 ? 0 : angle == 180 ? 1800 : (angle + 180) * 10;
    font.lfEscapement = std::int16_t(tenths);
    font.lfOrientation = std::int16_t(tenths);
}

void MakeObjectLogFont(LOGFONT& out, const FontTable& table, BYTE index, BYTE style, int width,
                       int height, int angle) {
    // Has to come first, as it replaces the whole structure. An unknown index silently yields the
    // font of entry 0.
    GetFontLogFont(table, index, out);
    FontStyleToLogFont(style, out);
    out.lfWidth = std::int16_t(width);
    out.lfHeight = std::int16_t(height);
    SetLogFontAngle(out, angle);
}

BOOL CopyFontEntry(FontEntry& out, const FontTable& table, BYTE index) {
    LOGFONT unused;
    const int found = GetFontLogFont(table, index, unused);
    const int position = found < 0 ? 0 : found;
    if (!ReadFontEntry(table, position, out)) {
        return FALSE;
    }
    // This is the table's own handle, not a copy: the caller must not free it, and it is dead
    // after FreeFontSizes.
    out.sizes = SizeListAt(table, position);
    out.extraFace = 0;
    return TRUE;
}

bool IsScalableFace(const FontTable& table, LPCSTR face) {
    int position = 0;
    FontEntry entry;
    // Bits other than raster and device do not matter, so a TrueType face reported as type 4
    // counts as scalable. A null or unknown face gives false.
    return face && FindFontByFace(table, face, position) &&
           ReadFontEntry(table, position, entry) &&
           (entry.fontType & (RASTER_FONTTYPE | DEVICE_FONTTYPE)) == 0;
}

int SetTextStyle(DrawingObject& object, BYTE style) {
    const BYTE old = object.flags;
    // The bits 0x70 belong to something other than style and are kept. Flags 0x11 with style 0x82
    // become 0x92, and the result is 3 because both the style and the opacity changed.
    object.flags = BYTE((old & 0x70) | (style & TEXT_STYLE_BITS) | (style & TEXT_OPAQUE));
    int changed = 0;
    if ((old & TEXT_STYLE_BITS) != (object.flags & TEXT_STYLE_BITS)) {
        changed |= 1;
    }
    if ((old & TEXT_OPAQUE) != (object.flags & TEXT_OPAQUE)) {
        changed |= 2;
    }
    return changed;
}

int SizeListCount(HGLOBAL list) {
    if (!list) {
        return 0;
    }
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(list));
    if (!bytes) {
        return 0;
    }
    const DWORD size = GlobalSize(list);
    // Read as unsigned, or a count above 32767 would turn negative.
    int count = size >= kSizeEntry ? WORD(Get16(bytes + 3)) : 0;
    // Never more entries than the block holds.
    const int held = int(size / kSizeEntry) - 1;
    GlobalUnlock(list);
    // A block shorter than the head makes held -1, and the result is then 0.
    return count < held ? count : (held > 0 ? held : 0);
}

BOOL ReadSizeEntry(HGLOBAL list, int number, FontSize& out) {
    if (number < 1 || number > SizeListCount(list)) {
        return FALSE;
    }
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(list));
    if (!bytes) {
        return FALSE;
    }
    const BYTE* e = bytes + kSizeEntry * DWORD(number);
    out.pointSize = e[0];
    out.height = Get16(e + 1);
    out.width = Get16(e + 3);
    GlobalUnlock(list);
    return TRUE;
}

int FindFontSize(HGLOBAL list, BYTE pointSize) {
    const int count = SizeListCount(list);
    for (int k = 1; k <= count; ++k) {
        FontSize size;
        if (ReadSizeEntry(list, k, size) && size.pointSize == pointSize) {
            return k;
        }
    }
    // Numbers start at 1, so 0 is free to mean absent and AddFontSize can use the result as a
    // condition.
    return 0;
}

HGLOBAL AddSizeEntry(HGLOBAL list, const FontSize& size) {
    const int count = SizeListCount(list);
    // The head stores the count in 16 bits, so a full list takes no more.
    if (count >= 0xFFFF) {
        return HGLOBAL{};
    }
    // Room for the head, the present entries and the new one: with 3 entries that is 25 bytes, and
    // the new entry starts at byte 20.
    const DWORD bytesNeeded = kSizeEntry * DWORD(count + 2);
    HGLOBAL grown = list ? GlobalReAlloc(list, bytesNeeded, GMEM_MOVEABLE | GMEM_ZEROINIT)
                         : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytesNeeded);
    if (!grown) {
        return HGLOBAL{};
    }
    auto* bytes = static_cast<BYTE*>(GlobalLock(grown));
    if (!bytes) {
        // The block has already been resized, so it is returned for the caller to keep; its count
        // is unchanged and the new size is not in it.
        return grown;
    }
    Put16(bytes + 3, count + 1);
    BYTE* e = bytes + kSizeEntry * DWORD(count + 1);
    e[0] = size.pointSize;
    Put16(e + 1, size.height);
    Put16(e + 3, size.width);
    GlobalUnlock(grown);
    return grown;
}

void AddFontSize(FontTable& table, int position, const FontSize& size) {
    FontEntry entry;
    if (!ReadFontEntry(table, position, entry) || entry.fontType == 0) {
        return;
    }
    const HGLOBAL list = SizeListAt(table, position);
    // A point size is listed once; a second one with another height or width is dropped.
    if (FindFontSize(list, size.pointSize)) {
        return;
    }
    // The handle is stored back because the first size creates the list. When memory fails, the
    // slot keeps the old one.
    if (const HGLOBAL grown = AddSizeEntry(list, size)) {
        SetSizeListAt(table, position, grown);
    }
}

HGLOBAL FontSizeList(const FontTable& table, int position) {
    return SizeListAt(table, position);
}

void FreeFontSizes(FontTable& table) {
    if (!table.sizeLists) {
        return;
    }
    if (auto* lists = static_cast<HGLOBAL*>(GlobalLock(table.sizeLists))) {
        const DWORD held = GlobalSize(table.sizeLists) / sizeof(HGLOBAL);
        for (DWORD i = 0; i < held; ++i) {
            if (lists[i]) {
                GlobalFree(lists[i]);
                // Clearing the slot keeps a second call from freeing the list again. The block of
                // slots itself stays with the table.
                lists[i] = HGLOBAL{};
            }
        }
        GlobalUnlock(table.sizeLists);
    }
}

void ClearFontUsedMarks(FontTable& table) {
    auto* bytes = table.entries ? static_cast<BYTE*>(GlobalLock(table.entries)) : nullptr;
    if (!bytes) {
        return;
    }
    for (int i = 0; i < HeldEntries(table); ++i) {
        bytes[DWORD(i) * FONT_ENTRY_SIZE + kUsedAt] = 0;
    }
    GlobalUnlock(table.entries);
}

// Marks the first entry with this index and does nothing for an unknown one, unlike
// GetFontLogFont, which falls back to entry 0.
void MarkFontUsed(FontTable& table, BYTE index) {
    auto* bytes = table.entries ? static_cast<BYTE*>(GlobalLock(table.entries)) : nullptr;
    if (!bytes) {
        return;
    }
    for (int i = 0; i < HeldEntries(table); ++i) {
        if (bytes[DWORD(i) * FONT_ENTRY_SIZE] == index) {
            bytes[DWORD(i) * FONT_ENTRY_SIZE + kUsedAt] = 1;
            break;
        }
    }
    GlobalUnlock(table.entries);
}

void FreeFontTable(FontTable& table) {
    // The lists go first, since their handles are stored in the block freed next.
    FreeFontSizes(table);
    if (table.sizeLists) {
        GlobalFree(table.sizeLists);
    }
    if (table.entries) {
        GlobalFree(table.entries);
    }
    table = FontTable{};
}

int ENUMPROC(const LOGFONT* font, const TEXTMETRIC*, int fontType, LPARAM data) {
    auto* table = reinterpret_cast<FontTable*>(data);
    if (table && font) {
        AddFontEntry(*table, *font, 0, BYTE(fontType), false, 0);
    }
    // Enumeration goes on even when an entry could not be added, so faces beyond the table's limit
    // are passed over.
    return 1;
}

int ENUMSIZES(const LOGFONT* font, const TEXTMETRIC*, int fontType, LPARAM data) {
    auto* block = reinterpret_cast<FontEnumBlock*>(data);
    // Returning 0 ends the enumeration; the test comes before the store, so a 17th font is not
    // written past the array.
    if (!block || !font || block->count >= ENUM_BLOCK_FONTS) {
        return 0;
    }
    block->fonts[block->count++] = *font;
    return (fontType & RASTER_FONTTYPE) ? 1 : 0;
}

// Expects metrics measured in twips. Height 280 with internal leading 40 gives (280 - 40 + 10) /
// 20 = 12 points, the 10 rounding to the nearest point.
int ENUMADDSIZES(const LOGFONT*, const TEXTMETRIC* metrics, int fontType, LPARAM data) {
    auto* block = reinterpret_cast<FontEnumBlock*>(data);
    if (!block || !metrics) {
        return 0;
    }
    block->fontType = BYTE(fontType);
    // Twips: twenty to the point.
    const int points = (metrics->tmHeight - metrics->tmInternalLeading + 10) / 20;
    if (!(fontType & RASTER_FONTTYPE)) {
        block->pointSize = WORD(points);
        return 0;
    }
    if (block->listBox) {
        char text[8];
        std::snprintf(text, sizeof text, "%d", points);
        SendMessage(block->listBox, LB_ADDSTRING, 0, LPARAM(text));
    }
    return 1;
}
