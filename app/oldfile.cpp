/*
 * Reads older drawing files and brings their contents into the current document. ReadDrawingFile
 * works in two halves: ReadOlderDrawingFile loads the bytes and has Reader build a separate
 * OlderDrawing, then InstallOlderDrawing moves its tables and objects over. Reader takes the
 * tagged records in file order, and later ones lean on earlier ones, such as the current table,
 * the fonts or a table's template. A refused file thus never reaches the current document, and the
 * OlderDrawing's destructor frees what was read. DocumentState is switched during both halves so
 * that linking objects does not count as an edit.
 */
#include "app/oldfile.h"
#include "app/fontdialog.h"

#include <kstore/dib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/document.h"
#include "app/files.h"
#include "app/lefields.h"
#include "app/memory.h"
#include "app/messages.h"
#include "app/objects.h"
#include "app/objrecord.h"
#include "app/shell.h"
#include "data/display.h"
#include "data/fieldformat.h"
#include "data/blocks.h"
#include "data/formularecord.h"
#include "data/internal.h"
#include "data/oldformula.h"
#include "data/oldrecords.h"
#include "data/tables.h"
#include "draw/fonts.h"
#include "data/conditions.h"
#include "data/links.h"
#include "draw/fontuse.h"
#include "draw/geometry.h"
#include "draw/printer.h"
#include "draw/rotate.h"
#include "exchange/ddefile.h"
#include "exchange/ddeitems.h"

namespace {

// Bytes of the file as it is read: every read is checked against what is left.
class ByteReader {
  public:
    explicit ByteReader(std::span<const BYTE> bytes) : bytes_(bytes) {}

    std::size_t Left() const { return bytes_.size() - at_; }
    std::size_t Position() const { return at_; }
    // The position is cut to the size of the file, so Left() cannot wrap below zero.
    void Rewind(std::size_t position) { at_ = std::min(position, bytes_.size()); }

    bool Take(std::size_t count, std::span<const BYTE>& out) {
        // Comparing with what is left, instead of adding the count to the position, cannot
        // overflow for a huge count from the file. A refused read moves nothing and leaves `out`
        // as it was.
        if (count > Left()) {
            return false;
        }
        out = bytes_.subspan(at_, count);
        at_ += count;
        return true;
    }
    bool Skip(std::size_t count) {
        std::span<const BYTE> unused;
        return Take(count, unused);
    }
    bool Byte(BYTE& out) {
        std::span<const BYTE> b;
        if (!Take(1, b)) {
            return false;
        }
        out = b[0];
        return true;
    }
    bool Word(WORD& out) {
        std::span<const BYTE> b;
        if (!Take(2, b)) {
            return false;
        }
        // The low byte comes first: the bytes 34 12 (hex) give 0x1234.
        out = WORD(b[0] | (b[1] << 8));
        return true;
    }
    bool Dword(DWORD& out) {
        WORD low = 0, high = 0;
        // When just the high word is beyond the end, the low word has been taken already. A failed
        // Dword therefore leaves the position moved, and the caller has to give up or rewind.
        if (!Word(low) || !Word(high)) {
            return false;
        }
        out = DWORD(low) | (DWORD(high) << 16);
        return true;
    }

  private:
    std::span<const BYTE> bytes_;
    std::size_t at_ = 0;
};

// Pointer form of the span helper, for writing into locked blocks. It hides the global Put16
// inside this namespace, which is why the call below needs the leading "::".
void Put16(BYTE* p, int value) {
    ::Put16(std::span<BYTE>(p, 2), 0, value);
}

// The view borrows the bytes and checks nothing: the caller guarantees that `at + count` lies
// within the span and that the file's bytes outlive the view.
std::string_view Chars(std::span<const BYTE> b, std::size_t at, std::size_t count) {
    return {reinterpret_cast<const char*>(b.data()) + at, count};
}

// A NUL- or blank-padded name field: up to its first zero byte, trailing blanks removed.
std::string FieldName(std::span<const BYTE> b, std::size_t at, std::size_t count) {
    std::string_view name = Chars(b, at, count);
    return StoredName(name.substr(0, name.find('\0')));
}

// A moveable block holding the bytes and a terminating zero; null (message 2) when memory fails.
HGLOBAL TextBlock(std::string_view text) {
    // The extra byte is never written; GMEM_ZEROINIT makes it the terminating zero.
    HGLOBAL block = MemAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(text.size() + 1));
    if (!block) {
        return block;
    }
    MemLockGuard lock(block);
    if (!lock) {
        MemFree(block);
        return HGLOBAL{};
    }
    std::copy(text.begin(), text.end(), lock.get<char>());
    return block;
}

// Also used for packed DIBs, whose blocks thus end in one zero byte more than their data. Zero
// bytes inside the data are copied like others, since the length comes from the span.
HGLOBAL BytesBlock(std::span<const BYTE> bytes) {
    return TextBlock(Chars(bytes, 0, bytes.size()));
}

// A packed DIB of the screen's default palette from device-dependent bits of one plane (rows
// of `widthBytes` bytes, top row first); null when the layer cannot make such a bitmap.
HGLOBAL DeviceBitsToDib(std::span<const BYTE> bits, int width, int height, int widthBytes,
                        int planes, int bitsPixel) {
    if (planes != 1 || (bitsPixel != 1 && bitsPixel != 24) || width <= 0 || height <= 0 ||
        width > 0x7FFF || height > 0x7FFF) {
        return HGLOBAL{};
    }
    // CreateBitmap wants rows padded to 16 bits, while a DIB pads them to 32. A one-bit row of 33
    // pixels takes (33 + 15) / 16 * 2 = 6 bytes here and (33 + 31) / 32 * 4 = 8 in the DIB; the
    // file may use yet another width.
    const std::size_t stride = (std::size_t(width) * std::size_t(bitsPixel) + 15) / 16 * 2;
    const std::size_t stored = std::size_t(widthBytes);
    // Rows narrower than their pixels are not a bitmap of this width (and would make a bitmap
    // far larger than the file).
    if (stored < (std::size_t(width) * std::size_t(bitsPixel) + 7) / 8 ||
        bits.size() < stored * std::size_t(height)) {
        return HGLOBAL{};
    }
    std::vector<BYTE> rows(stride * std::size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        const std::size_t from = std::size_t(y) * stored;
        // A stored row longer than needed loses its padding, and a shorter one, which still holds
        // its pixels, is filled up with the zeros already in `rows`.
        const std::size_t n = std::min(stride, stored);
        std::copy_n(bits.begin() + std::ptrdiff_t(from), n,
                    rows.begin() + std::ptrdiff_t(std::size_t(y) * stride));
    }
    HBITMAP bitmap = CreateBitmap(width, height, 1, UINT(bitsPixel), rows.data());
    if (!bitmap) {
        return HGLOBAL{};
    }
    // A one-bit DIB carries two palette entries between header and bits; a 24-bit one has none, so
    // its bits start right after the header.
    const DWORD colors = bitsPixel == 1 ? 2 : 0;
    const DWORD dibStride = (DWORD(width) * DWORD(bitsPixel) + 31) / 32 * 4;
    const DWORD headerSize = DIB_HEADER_SIZE + colors * 4;
    const DWORD total = headerSize + dibStride * DWORD(height);
    HGLOBAL dib = MemAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, total);
    bool made = false;
    if (dib) {
        MemLockGuard lock(dib);
        HDC dc = CreateCompatibleDC(HDC{});
        if (lock && dc) {
            // BITMAPINFO declares a single palette entry, but GetDIBits writes two for a one-bit
            // bitmap. The buffer has room for four behind the header, so those writes stay inside
            // it.
            std::vector<BYTE> infoBytes(sizeof(BITMAPINFOHEADER) + 4 * sizeof(RGBQUAD), 0);
            auto* info = reinterpret_cast<BITMAPINFO*>(infoBytes.data());
            info->bmiHeader = BITMAPINFOHEADER{};
            info->bmiHeader.biWidth = width;
            info->bmiHeader.biHeight = height;
            info->bmiHeader.biPlanes = 1;
            info->bmiHeader.biBitCount = WORD(bitsPixel);
            // The bits go straight to their final place in the block. The positive biHeight makes
            // GetDIBits deliver the bottom row first, the usual DIB order, although the file had
            // the top row first. Fewer rows than asked for count as a failure.
            made = GetDIBits(dc, bitmap, 0, UINT(height), lock.get() + headerSize, info,
                             DIB_RGB_COLORS) == height;
            // The header is written field by field in little-endian order. Fields not set here,
            // such as the resolution, stay 0 from GMEM_ZEROINIT.
            BYTE* h = lock.get();
            const BITMAPINFOHEADER& bh = info->bmiHeader;
            const auto put32 = [](BYTE* p, DWORD v) {
                Put16(p, int(v & 0xFFFF));
                Put16(p + 2, int(v >> 16));
            };
            put32(h, DIB_HEADER_SIZE);
            put32(h + 4, DWORD(bh.biWidth));
            put32(h + 8, DWORD(bh.biHeight));
            Put16(h + 12, 1);
            Put16(h + 14, bitsPixel);
            put32(h + 16, BI_RGB);
            put32(h + 20, dibStride * DWORD(height));
            put32(h + 32, colors);
            for (DWORD c = 0; c < colors; ++c) {
                const RGBQUAD& q = info->bmiColors[c];
                BYTE* e = h + DIB_HEADER_SIZE + 4 * c;
                e[0] = q.rgbBlue;
                e[1] = q.rgbGreen;
                e[2] = q.rgbRed;
                e[3] = 0;
            }
        }
        if (dc) {
            DeleteDC(dc);
        }
    }
    DeleteObject(bitmap);
    // The lock guard has ended with its scope, so the block can be freed. A null `dib`, from a
    // failed allocation, passes through MemFree without a message.
    if (!made) {
        MemFree(dib);
        return HGLOBAL{};
    }
    return dib;
}

constexpr std::size_t kObjectRecord = 68;
constexpr std::size_t kKindArea = 34;
// Twenty bytes of table name, twenty of record name and one byte that tells whether the symbol has
// members of its own.
constexpr std::size_t kRecordLink = 41;
constexpr std::size_t kFormulaRecord = 109;
constexpr std::size_t kAttachedEntry = 40;
// Twenty bytes of settings followed by a face name of LF_FACESIZE (32) bytes.
constexpr std::size_t kNewFontRecord = 52;
constexpr std::size_t kPrinterName = 31;
constexpr std::size_t kIdTextChars = 19;

class Reader {
  public:
    Reader(std::span<const BYTE> bytes, const OldFileSettings& settings, OlderDrawing& drawing)
        : in_(bytes), settings_(settings), drawing_(drawing), document_(drawing.Document()) {}

    bool Run(OldFileFault& fault);

  private:
    // Where a failure happened decides its message.
    enum class Section { TopLevel, Palette, Objects };

    // Records start with a tag byte and a two-byte length. Some tags use the length word as a
    // count or ignore it, so what it means is up to the method for that tag.
    bool Header(BYTE& tag, WORD& length) { return in_.Byte(tag) && in_.Word(length); }
    bool Expect(BYTE tag, WORD& length) {
        BYTE read = 0;
        return Header(read, length) && read == tag;
    }
    // Reads `length` bytes of which the first `wanted` (at most) are kept.
    bool Body(WORD length, std::size_t wanted, std::span<const BYTE>& out) {
        // With a length of 60 and 52 wanted, 52 bytes are kept and 8 skipped. With a length of 40
        // the span has just 40 bytes, so a caller that reads fixed offsets must check the length
        // or the span's size as well.
        if (!in_.Take(std::min<std::size_t>(length, wanted), out)) {
            return false;
        }
        return in_.Skip(length - out.size());
    }
    // The next tag without taking it; 0 at the end of the file.
    BYTE PeekTag() {
        const std::size_t at = in_.Position();
        BYTE tag = 0;
        if (!in_.Byte(tag)) {
            tag = 0;
        }
        in_.Rewind(at);
        return tag;
    }

    bool FileHeader(OldFileFault& fault);
    bool ResolveAttachments();
    bool TopLevelRecord(BYTE tag, WORD length, bool& ended);
    bool TableRecord();
    bool TableCondition(BYTE tag, WORD length);
    bool FormulaCondition(BYTE tag, WORD length);
    bool Condition(ConditionBlock*& chain, bool isText, WORD length);
    bool DisplayRecord(WORD length);
    bool AttributeRecord();
    bool TableRecordChunk();
    bool PaletteEntry(WORD length);
    bool ObjectSection();
    bool FontRecord(WORD length);
    bool PrinterRecord(WORD length);
    bool SkipBody(WORD length, int& counter) {
        ++counter;
        return in_.Skip(length);
    }

    bool ReadObject(ObjectList& list, DrawingObject* parent, int depth);
    bool ReadMembers(ObjectList& list, WORD count, DrawingObject* parent, int depth);
    bool ReadKindRecords(DrawingObject& object, std::span<const BYTE> record, int depth);
    bool PointsRecord(DrawingObject& object);
    bool TextRecord(DrawingObject& object);
    bool BitmapRecord(DrawingObject& object);
    bool OldBitmap(DrawingObject& object);
    // `area` is the kind area of the object's record.
    bool RecordSymbol(DrawingObject& object, std::span<const BYTE> area, int depth);
    bool LinkSymbol(DrawingObject& object, std::span<const BYTE> area, int depth);
    bool FormulaSymbol(DrawingObject& object, std::span<const BYTE> area, int depth);
    bool DdeLink(WORD length);
    bool DdeItems(KceObject* record);
    bool IdText(DrawingObject& object);

    BYTE RemapRawFont(BYTE index) const;

    ByteReader in_;
    // The settings and the drawing are held by reference and have to outlive the reader;
    // ParseOlderDrawing keeps it as a local for this reason.
    const OldFileSettings& settings_;
    OlderDrawing& drawing_;
    KceDocument* document_;
    Section section_ = Section::TopLevel;
    // Set while a table's template is read. RecordSymbol lets a template keep members without a
    // record, which it refuses to an ordinary symbol.
    bool readingTemplate_ = false;
    // Older font records: the index byte and the face name of each.
    std::vector<std::pair<BYTE, std::string>> rawFonts_;
    // Formula symbols read and the records of their attached symbols, for ResolveAttachments.
    std::vector<std::pair<DrawingObject*, std::vector<KceObject*>>> attachments_;
};

// Reads the header, then records until the end record. When it returns false, `fault` holds the
// message to show; after success `fault` still has the header's default value and means nothing.
bool Reader::Run(OldFileFault& fault) {
    if (!FileHeader(fault)) {
        return false;
    }
    for (;;) {
        BYTE tag = 0;
        WORD length = 0;
        bool ended = false;
        // Set back for each record, so a palette or object section that went well does not lend
        // its message to a later failure. A bad tag after the objects is again reported as no
        // Korva file.
        section_ = Section::TopLevel;
        if (!Header(tag, length) || !TopLevelRecord(tag, length, ended)) {
            switch (section_) {
                case Section::Palette:
                    fault = {MSG_INTERNAL_ERROR, CONTEXT_OLD_PALETTE};
                    break;
                case Section::Objects:
                    fault = {MSG_INTERNAL_ERROR, CONTEXT_OLD_OBJECTS};
                    break;
                default:
                    fault = {MSG_NOT_KORVA_FILE, CONTEXT_NONE};
                    break;
            }
            return false;
        }
        // The end record alone finishes the reading. A file that stops without one fails in
        // Header, and bytes behind it are never looked at.
        if (ended) {
            return ResolveAttachments();
        }
    }
}

// The attached records of the formulas read become their symbols, now that every symbol is.
bool Reader::ResolveAttachments() {
    for (auto& [symbol, records] : attachments_) {
        std::vector<DrawingObject*> symbols;
        for (KceObject* record : records) {
            // A record without a symbol in the drawing has nothing to attach and is dropped, so
            // the final count may be lower than the file's.
            if (record->symbol) {
                symbols.push_back(record->symbol);
            }
        }
        FormulaLock formula(symbol);
        // A formula with nothing attached keeps its null array and the count 0 set by
        // FormulaSymbol.
        if (!formula || symbols.empty()) {
            continue;
        }
        formula->attached = NewBlock(DWORD(symbols.size() * sizeof(DrawingObject*)));
        if (!formula->attached) {
            return false;
        }
        MemLockGuard lock(formula->attached);
        std::copy(symbols.begin(), symbols.end(), lock.get<DrawingObject*>());
        formula->attachedCount = WORD(symbols.size());
    }
    return true;
}

bool Reader::FileHeader(OldFileFault& fault) {
    BYTE head = 0;
    WORD length = 0;
    // Set ahead of the checks, so each early return below reports it. It also stays in place for a
    // failure in ResolveAttachments, which sets no fault itself; ParseOlderDrawing replaces it
    // when memory ran out.
    fault = {MSG_NOT_KORVA_FILE, CONTEXT_NONE};
    if (!in_.Byte(head) || head != OLD_FILE_HEAD || !in_.Word(length)) {
        return false;
    }
    std::span<const BYTE> header;
    if (!Body(length, OLD_FILE_HEADER_BLOCK, header)) {
        return false;
    }
    static constexpr std::string_view kVersions[] = {".01", ".02", ".03", ".04"};
    const std::string_view version = Chars(header, 0, std::min<std::size_t>(header.size(), 3));
    const auto found = std::find(std::begin(kVersions), std::end(kVersions), version);
    // A known version is told apart from a foreign file by its own message. A header of fewer than
    // three bytes matches no version and ends here too.
    if (found == std::end(kVersions)) {
        fault = {MSG_BAD_FILE_VERSION, CONTEXT_NONE};
        return false;
    }
    // Three bytes of version and four of page colour are needed.
    if (header.size() < 7) {
        return false;
    }
    // The place in the list gives the number: ".03" is found at index 2 and becomes 3. Later
    // methods choose the layout of lines, bitmaps and icons by it.
    drawing_.version = int(found - std::begin(kVersions)) + 1;
    drawing_.pageColor = U32(header, 3);
    return true;
}

// Sends a record to its method with the header already taken. The method must consume exactly the
// body, because the next header is read from where it stops; one byte too many or too few derails
// the rest of the file. An unknown tag is refused.
bool Reader::TopLevelRecord(BYTE tag, WORD length, bool& ended) {
    switch (tag) {
        case OLD_TAG_TABLE:
            return TableRecord();
        case OLD_TAG_DISPLAY:
            return DisplayRecord(length);
        case OLD_TAG_ATTRIBUTE:
            return AttributeRecord();
        case OLD_TAG_UNUSED:
            // Four bytes are passed over whatever the length word says.
            return in_.Skip(4);
        case OLD_TAG_PALETTE:
            section_ = Section::Palette;
            return PaletteEntry(length);
        case OLD_TAG_RECORD:
            return TableRecordChunk();
        case OLD_TAG_OBJECTS:
            // The section is noted before the reading starts, so that a failure anywhere in the
            // object tree gets the message for objects.
            section_ = Section::Objects;
            return in_.Skip(length) && ObjectSection();
        case OLD_TAG_DDE:
            return DdeLink(length);
        case OLD_TAG_FONT:
            return FontRecord(length);
        case OLD_TAG_PRINTER:
            return PrinterRecord(length);
        case OLD_TAG_TABLE_LOOK:
        case OLD_TAG_TABLE_CONDITION:
            return TableCondition(tag, length);
        case OLD_TAG_FORMULA_LOOK:
        case OLD_TAG_FORMULA_CONDITION:
            return FormulaCondition(tag, length);
        case OLD_TAG_END:
            ended = true;
            return true;
        default:
            return false;
    }
}

// Tables ---------------------------------------------------------------------------------------

// A condition of the current table: its head (the look) or its text. A body of another length
// than a head's, a text longer than the text field, or a text without a head is refused.
bool Reader::TableCondition(BYTE tag, WORD length) {
    KceTable* table = document_->GetCurrentTable();
    return table && Condition(table->conditions, tag == OLD_TAG_TABLE_CONDITION, length);
}

// A condition of the formula symbol read last, checked as a table's.
bool Reader::FormulaCondition(BYTE tag, WORD length) {
    // FormulaSymbol adds an entry for a symbol before its conditions are read, so the last entry
    // names the symbol. Before the first formula there is none, and the record is refused by way
    // of the empty lock.
    DrawingObject* symbol = attachments_.empty() ? nullptr : attachments_.back().first;
    FormulaLock formula(symbol);
    return formula && Condition(formula->conditions, tag == OLD_TAG_FORMULA_CONDITION, length);
}

// Shared by tables and formulas: `chain` is the owner's list of conditions. A head adds a block at
// the end of the chain, and a text goes to the block whose head came last, so a head must come
// before its text.
bool Reader::Condition(ConditionBlock*& chain, bool isText, WORD length) {
    std::span<const BYTE> body;
    if (!in_.Take(length, body)) {
        return false;
    }
    if (isText) {
        return SetLastConditionText(chain, body);
    }
    if (!AppendConditionHead(chain, body)) {
        return false;
    }
    // The head just added is the last block. Its font index is still the file's, so it is moved to
    // the program's fonts here.
    ConditionBlock* last = chain;
    while (last->next) {
        last = last->next;
    }
    ConditionLook look = HeadLook(*last);
    look.fontIndex = RemapRawFont(look.fontIndex);
    SetHeadLook(*last, look);
    return true;
}

bool Reader::TableRecord() {
    std::span<const BYTE> body;
    // The body has a fixed size; the length word in the header is not used.
    return in_.Take(DRAWING_TABLE_BODY, body) && ReadTableRecord(document_, body);
}

bool Reader::DisplayRecord(WORD length) {
    // Read by its declared length: a body longer than its layout is skipped past, a shorter
    // one refused, and never is the next record read as part of it.
    const std::size_t size =
        length == DRAWING_DISPLAY_BODY ? DRAWING_DISPLAY_BODY : DRAWING_OLD_DISPLAY_BODY;
    std::span<const BYTE> body;
    if (length < size || !Body(length, size, body) || ReadDisplayRecord(document_, body) != 0) {
        return false;
    }
    // Without older font records there is nothing to translate yet. In files with a printer record
    // the indexes stay as stored until RebuildFontTable moves them over.
    if (rawFonts_.empty()) {
        return true;
    }
    KceTable* table = document_->GetCurrentTable();
    AttributeDisplayRecord record;
    if (!LoadDisplayRecord(table->displayRecord, record)) {
        return false;
    }
    for (DisplaySlot& slot : record.slots) {
        slot.font = RemapRawFont(slot.font);
    }
    return StoreDisplayRecord(table->displayRecord, record);
}

// Attribute records are measured from their content, not from the length word. The first 33 bytes
// are read to find the size, then the reader goes back and takes the whole record in one piece for
// ReadAttributeRecord.
bool Reader::AttributeRecord() {
    const std::size_t start = in_.Position();
    std::span<const BYTE> head;
    if (!in_.Take(33, head)) {
        return false;
    }
    std::size_t size = head.size();
    if (head[20] != 'L') {
        const std::string_view digits = Chars(head, 28, 3);
        // Anything but digits and blanks would make the size meaningless, and the following
        // records would be read from the wrong place.
        if (!std::all_of(digits.begin(), digits.end(),
                         [](char c) { return c == ' ' || std::isdigit(BYTE(c)); })) {
            return false;
        }
        const long n = ReadWholeNumber(digits);
        // A length field of " 12" adds 12 + 2 bytes, so the record is 33 + 14 = 47 bytes long.
        // Blank or 0 adds nothing.
        if (n > 0) {
            size += std::size_t(n) + 2;
        }
    }
    in_.Rewind(start);
    std::span<const BYTE> body;
    return in_.Take(size, body) && document_->GetCurrentTable() &&
           ReadAttributeRecord(document_, body) == 0;
}

bool Reader::TableRecordChunk() {
    KceTable* table = document_->GetCurrentTable();
    if (!table) {
        return false;
    }
    // The size follows from the table's record length: 50 gives 23 + 50 + 2 = 75 bytes, while 0
    // gives just the 23. The attributes that make up that length must therefore have been read
    // first.
    const std::size_t length = table->recordLength;
    std::span<const BYTE> body;
    return in_.Take(23 + (length ? length + 2 : 0), body) && ReadRecordChunk(document_, body) == 0;
}

// Reads a table's icon and then its template symbol. Version 4 stores the icon as a packed DIB in
// the record's own body; earlier versions put it into a nested record with a header of its own.
// The table receives both only after the template was read in full.
bool Reader::PaletteEntry(WORD length) {
    KceTable* table = document_->GetCurrentTable();
    // A second entry would free a template whose members symbols may share already.
    if (!table || table->prototype) {
        return false;
    }
    HGLOBAL icon{};
    std::span<const BYTE> bits;
    if (drawing_.version == 4) {
        if (!in_.Take(length, bits)) {
            return false;
        }
        if (!bits.empty()) {
            DibInfo info;
            // The bytes come from the file, so they must make a valid DIB before a block of them
            // becomes the table's icon. An empty body is allowed and means no icon.
            if (!DibGetInfo(bits.data(), DWORD(bits.size()), &info)) {
                return false;
            }
            icon = BytesBlock(bits);
            if (!icon) {
                return false;
            }
        }
    } else {
        BYTE unusedTag = 0;
        WORD size = 0;
        if (!Header(unusedTag, size) || !in_.Take(size, bits)) {
            return false;
        }
        // A 32 x 32 bitmap of four planes, taken only on a screen of that format. Our bitmaps
        // have one plane, so DeviceBitsToDib leaves it out and the table has no icon.
        if (!bits.empty() && settings_.screen.planes == 4 && settings_.screen.bitsPixel == 1) {
            icon = DeviceBitsToDib(bits, 32, 32, 4, 4, 1);
        }
    }
    // The template is read into a list of its own, so that it does not land among the drawing's
    // objects. The list goes away here, and the table keeps the object by its pointer.
    ObjectList symbol;
    readingTemplate_ = true;
    const bool read = ReadObject(symbol, nullptr, 0);
    readingTemplate_ = false;
    if (!read) {
        // ReadObject links an object before reading its parts, so a half-read template is in this
        // list and is freed with it.
        FreeObjectList(symbol);
        MemFree(icon);
        return false;
    }
    table->prototype = symbol.first;
    // Without a new icon the table keeps the one it may already have.
    if (icon) {
        MemFree(table->icon);
        table->icon = icon;
    }
    return true;
}

// Fonts ----------------------------------------------------------------------------------------

bool Reader::FontRecord(WORD length) {
    std::span<const BYTE> body;
    // The printer record decides the form of the fonts after it. Behind one, a font is a full
    // 52-byte record kept for RebuildFontTable; without one, it is an index byte and a face name,
    // used while reading. Fonts must come before what refers to them in the second form.
    if (drawing_.printerSeen) {
        if (length < kNewFontRecord || !Body(length, kNewFontRecord, body)) {
            return false;
        }
        OldFileFont font;
        font.index = body[0];
        font.keepsSizes = body[1];
        LOGFONT& f = font.logFont;
        f.lfHeight = S16(body, 2);
        f.lfWidth = S16(body, 4);
        f.lfEscapement = S16(body, 6);
        f.lfOrientation = S16(body, 8);
        f.lfWeight = S16(body, 10);
        f.lfItalic = body[12];
        f.lfUnderline = body[13];
        f.lfStrikeOut = body[14];
        f.lfCharSet = body[15];
        f.lfOutPrecision = body[16];
        f.lfClipPrecision = body[17];
        f.lfQuality = body[18];
        f.lfPitchAndFamily = body[19];
        const std::string_view face = Chars(body, 20, LF_FACESIZE);
        // A face without a zero byte is cut to 31 characters, which leaves room for the
        // terminator.
        const std::size_t n = std::min<std::size_t>(face.find('\0'), LF_FACESIZE - 1);
        std::copy_n(face.begin(), n, f.lfFaceName);
        f.lfFaceName[n] = 0;
        drawing_.fileFonts.push_back(font);
        return true;
    }
    if (length == 0 || !in_.Take(length, body)) {
        return false;
    }
    const std::string_view face = Chars(body, 1, body.size() - 1);
    rawFonts_.emplace_back(body[0], std::string(face.substr(0, face.find('\0'))));
    return true;
}

bool Reader::PrinterRecord(WORD length) {
    std::span<const BYTE> body;
    if (!Body(length, kPrinterName, body)) {
        return false;
    }
    const std::string_view name = Chars(body, 0, body.size());
    drawing_.printerDevice = std::string(name.substr(0, name.find('\0')));
    // From here on, font records are read in the longer form, and InstallOlderDrawing will set the
    // printer and rebuild the font table.
    drawing_.printerSeen = true;
    return true;
}

// Translates a font index of the older form. The first record with that index gives the face, and
// its position in the program's font table is the result; a face not found there gives 0. An index
// without a record comes back unchanged, which also covers files of the longer form.
BYTE Reader::RemapRawFont(BYTE index) const {
    for (const auto& [stored, face] : rawFonts_) {
        if (stored != index) {
            continue;
        }
        int position = 0;
        if (settings_.fonts && FindFontByFace(*settings_.fonts, face.c_str(), position)) {
            return BYTE(position);
        }
        return 0;
    }
    return index;
}

// Objects --------------------------------------------------------------------------------------

bool Reader::ObjectSection() {
    WORD count = 0;
    return Expect(OLD_TAG_OBJECT_COUNT, count) && ReadMembers(drawing_.objects, count, nullptr, 0);
}

bool Reader::ReadMembers(ObjectList& list, WORD count, DrawingObject* parent, int depth) {
    for (WORD i = 0; i < count; ++i) {
        if (!ReadObject(list, parent, depth)) {
            return false;
        }
    }
    return true;
}

// Reads one object with everything that belongs to it: its fixed record, then the records of its
// kind, members included, and last its id text. The three have to be read in this order, because
// that is how they follow each other in the file.
bool Reader::ReadObject(ObjectList& list, DrawingObject* parent, int depth) {
    WORD length = 0;
    std::span<const BYTE> record;
    // The depth limit keeps a file of endlessly nested groups from using up the stack, since
    // members are read by recursion.
    if (depth > OLD_FILE_MAX_DEPTH || !Expect(OLD_TAG_OBJECT, length) || length < kObjectRecord ||
        !Body(length, kObjectRecord, record)) {
        return false;
    }
    DrawingObject* object = NewDrawingObject();
    if (!object) {
        return false;
    }
    DecodeObjectRecord(*object, record);
    if (object->centerX == 0 && object->centerY == 0) {
        ResetCenterOffsets(*object);
    }
    // Linked before its parts are read: if one of them fails, the object already belongs to the
    // list and is freed with it, so the returns below need no clean-up.
    ObjectListAppend(list, object);
    object->parent = parent;
    // A nonzero word at byte 24 of the record says that an id text follows; its value is not used
    // otherwise.
    return ReadKindRecords(*object, record, depth) && (U16(record, 24) == 0 || IdText(*object));
}

bool Reader::ReadKindRecords(DrawingObject& object, std::span<const BYTE> record, int depth) {
    // The decoded object has no member counts, so the raw kind area is passed on and the counts
    // are taken from it.
    const std::span<const BYTE> area = record.subspan(kKindArea, 22);
    switch (object.kind) {
        case KIND_POLYGON:
        case KIND_POLYLINE:
        case KIND_CLOSED_CURVE:
        case KIND_CURVE:
        case KIND_BEZIER:
        case KIND_CLOSED_BEZIER:
            return PointsRecord(object);
        case KIND_TEXT_BLOCK:
        case KIND_TEXT:
            return TextRecord(object);
        case KIND_LINE:
            // Versions 1 and 2 have their line ends worked out from the object's rectangle instead
            // of taken from the kind area.
            if (drawing_.version <= 2) {
                LineEndsFromRect(object);
            }
            return true;
        case KIND_ROUND_RECTANGLE:
            // A corner height of 0 stands for round corners as high as they are wide.
            if (object.area.box.cornerHeight == 0) {
                object.area.box.cornerHeight = object.area.box.cornerWidth;
            }
            return true;
        case KIND_GROUP:
            return ReadMembers(object.area.group.members, U16(area, 4), &object, depth + 1);
        case KIND_CLOSED_PATH:
        case KIND_OPEN_PATH:
            return ReadMembers(object.area.path.members, U16(area, 9), &object, depth + 1);
        case KIND_BITMAP:
            return drawing_.version == 4 ? BitmapRecord(object) : OldBitmap(object);
        case KIND_RECORD_SYMBOL:
            return RecordSymbol(object, area, depth);
        case KIND_LINK_SYMBOL:
            return LinkSymbol(object, area, depth);
        case KIND_FORMULA_SYMBOL:
            return FormulaSymbol(object, area, depth);
        default:
            return true;
    }
}

bool Reader::PointsRecord(DrawingObject& object) {
    PointsArea& area = object.area.points;
    // Four bytes a point. The length word cannot exceed 65535, so an object of more than 16383
    // points (65532 bytes) fails the length check below and is refused.
    const std::size_t size = std::size_t(area.pointCount) * 4;
    WORD length = 0;
    std::span<const BYTE> bytes;
    if (!Expect(OLD_TAG_POINTS, length) || length < size || !Body(length, size, bytes)) {
        return false;
    }
    if (size == 0) {
        return true;
    }
    // The block goes into the object before it is locked, so a failed lock leaves it to be freed
    // with the object.
    area.points = MemAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(size));
    MemLockGuard lock(area.points);
    if (!lock) {
        return false;
    }
    BYTE* out = lock.get();
    for (std::size_t i = 0; i < size; i += 2) {
        Put16(out + i, U16(bytes, i));
    }
    return true;
}

bool Reader::TextRecord(DrawingObject& object) {
    TextArea& area = object.area.text;
    WORD length = 0;
    std::span<const BYTE> bytes;
    if (!Expect(OLD_TAG_TEXT, length) || length < area.length ||
        !Body(length, area.length, bytes)) {
        return false;
    }
    // Translated even when the text is empty, so the object never keeps an index of the file's
    // older fonts.
    area.fontIndex = RemapRawFont(area.fontIndex);
    if (area.length == 0) {
        return true;
    }
    area.text = BytesBlock(bytes);
    return area.text != HGLOBAL{};
}

bool Reader::BitmapRecord(DrawingObject& object) {
    WORD unused = 0;
    DWORD size = 0;
    std::span<const BYTE> bits;
    // The size is a double word of its own, because a bitmap may be larger than the 65535 bytes a
    // length word can express. The length word is read over.
    if (!Expect(OLD_TAG_BITMAP, unused) || !in_.Dword(size) || !in_.Take(size, bits)) {
        return false;
    }
    // An empty bitmap is accepted; the object stays in the drawing without a picture.
    if (bits.empty()) {
        return true;
    }
    DibInfo info;
    if (!DibGetInfo(bits.data(), size, &info)) {
        return false;
    }
    object.area.bitmap.dib = BytesBlock(bits);
    return object.area.bitmap.dib != HGLOBAL{};
}

// Reads a bitmap of versions 1 to 3, stored as raw device bits without a size. A bitmap that
// cannot be shown here does not end the reading: its bytes are passed over, the object stays
// without a picture and the bitmap is counted for the message ReadOlderDrawingFile shows.
bool Reader::OldBitmap(DrawingObject& object) {
    const BitmapArea& area = object.area.bitmap;
    BYTE unusedTag = 0;
    WORD unusedLength = 0;
    // The size comes from the object's own fields: rows of 300 bytes, 50 rows and one plane make
    // 15000 bytes. Wrong fields can ask for far more than the file has, and Take then refuses.
    const std::size_t size = std::size_t(area.widthBytes) * area.height * area.planes;
    std::span<const BYTE> bits;
    if (!Header(unusedTag, unusedLength) || !in_.Take(size, bits)) {
        return false;
    }
    // Device bits make sense only on a screen laid out like the one they came from, so planes and
    // bits per pixel must both agree.
    if (settings_.screen.planes == area.planes && settings_.screen.bitsPixel == area.bitsPixel) {
        object.area.bitmap.dib = DeviceBitsToDib(bits, area.width, area.height, area.widthBytes,
                                                 area.planes, area.bitsPixel);
    }
    if (!object.area.bitmap.dib) {
        ++drawing_.skippedBitmaps;
    }
    return true;
}

bool Reader::RecordSymbol(DrawingObject& object, std::span<const BYTE> area, int depth) {
    WORD unused = 0;
    std::span<const BYTE> link;
    if (!Expect(OLD_TAG_RECORD_LINK, unused) || !in_.Take(kRecordLink, link)) {
        return false;
    }
    RecordSymbolArea& symbol = object.area.record;
    KceTable* table = FindTableByName(document_, FieldName(link, 0, 20));
    KceObject* record = table ? FindRecord(table, FieldName(link, 20, 20)) : nullptr;
    // The first symbol that names a record gets it. A later one with the same names, or one whose
    // names are not found, is kept without a record, because a record points back to a single
    // symbol.
    if (record && !record->symbol) {
        record->symbol = &object;
        symbol.record = record;
    }
    symbol.look = HGLOBAL{};
    if (link[40] == 'C') {
        const bool read = ReadMembers(symbol.members, U16(area, 4), &object, depth + 1);
        if (!read && !symbol.record) {
            // A symbol without a record counts as sharing its members: freeing it would not
            // free the ones read so far.
            FreeObjectList(symbol.members);
        }
        if (!read) {
            return false;
        }
        // The members had to be read even when they are dropped, since they stand in the file
        // before the next record.
        if (!symbol.record && !(readingTemplate_ && depth == 0)) {
            // A symbol without a record counts as sharing its table's graphic and would never
            // free members of its own: they are left out. (A template has no record.)
            FreeObjectList(symbol.members);
        }
    } else if (table && table->prototype && table->prototype->kind == KIND_RECORD_SYMBOL) {
        // The list is copied, not the objects: the symbol now shares the template's members.
        // SharesTableGraphic recognises this by the same first member and keeps them from being
        // freed with the symbol.
        symbol.members = table->prototype->area.record.members;
    }
    // The link items are optional and have no mark in the symbol's record, so the next tag is
    // looked at without taking it.
    return PeekTag() != OLD_TAG_DDE_ITEMS || DdeItems(symbol.record);
}

// Record 36: a DDE conversation, its application and topic each zero-terminated.
bool Reader::DdeLink(WORD length) {
    std::span<const BYTE> body;
    if (!in_.Take(length, body)) {
        return false;
    }
    const auto* text = reinterpret_cast<const char*>(body.data());
    const std::size_t application = strnlen(text, body.size());
    // The body "App", zero, "Top", zero has 8 bytes: the application ends at 3, and 3 + 1 + 3 = 7
    // is the topic's zero, still inside. Without that last zero the body has 7 bytes and is
    // refused below, as is an empty application name.
    if (application + 1 >= body.size()) {
        return false;
    }
    const std::size_t topic = strnlen(text + application + 1, body.size() - application - 1);
    if (application == 0 || application + 1 + topic >= body.size()) {
        return false;
    }
    drawing_.ddeLinks.emplace_back(std::string(text, application),
                                   std::string(text + application + 1, topic));
    return true;
}

// Record 37: the DDE link items of the record just read, read by their counts.
bool Reader::DdeItems(KceObject* record) {
    WORD unused = 0;
    WORD count = 0;
    if (!Expect(OLD_TAG_DDE_ITEMS, unused)) {
        return false;
    }
    // The items are gone through twice. The first pass follows the counts to find where they end,
    // as the length word is not used; then the reader goes back and takes the whole stretch for
    // DecodeLinkItems.
    const std::size_t start = in_.Position();
    if (!in_.Word(count)) {
        return false;
    }
    for (WORD i = 0; i < count; ++i) {
        std::span<const BYTE> item;
        if (!in_.Take(6, item)) {
            return false;
        }
        // An item is 6 bytes long, and one of kind 1 has 8 more and then 5 for each entry counted
        // at their end. One such item with 3 entries takes 6 + 8 + 15 = 29 bytes, or 31 with the
        // leading count.
        if (U16(item, 4) == 1) {
            std::span<const BYTE> range;
            if (!in_.Take(8, range) || !in_.Skip(std::size_t(U16(range, 6)) * 5)) {
                return false;
            }
        }
    }
    const std::size_t end = in_.Position();
    std::span<const BYTE> body;
    in_.Rewind(start);
    if (!in_.Take(end - start, body)) {
        return false;
    }
    // Items the program cannot hold (an unknown kind, a row of more cells than a link maps)
    // are left out; the drawing reads on.
    auto items = DecodeLinkItems(body);
    // Items are dropped when the symbol got no record or the record has items already, so a second
    // set never replaces the first.
    if (record && items && !items->empty() && !record->ddeItems) {
        return SetRecordLinkItems(*record, *items);
    }
    return true;
}

bool Reader::LinkSymbol(DrawingObject& object, std::span<const BYTE> area, int depth) {
    // Only whether this stored value is nonzero counts: it tells that a link record follows. With
    // 0 the symbol goes straight on to its members.
    if (U32(area, 15) != 0) {
        WORD length = 0;
        std::span<const BYTE> body;
        // A shorter body is refused; a longer one gives its first bytes and is read over.
        if (!Expect(OLD_TAG_LINK, length) || length < LINK_RECORD_BODY ||
            !Body(length, LINK_RECORD_BODY, body)) {
            return false;
        }
        object.area.link.link = LinkRecordFromBody(body);
        LinkRecord& link = *object.area.link.link;
        // LinkRecordFromBody marks the texts that follow by giving them a value; one without a
        // value has no record in the file. The program must be read before the file, in their
        // stored order.
        for (std::optional<std::string>* text : {&link.program, &link.file}) {
            if (!*text) {
                continue;
            }
            std::span<const BYTE> chars;
            if (!Expect(OLD_TAG_LINK_TEXT, length) || !in_.Take(length, chars)) {
                return false;
            }
            // An empty file text becomes no file at all, while an empty program text stays as an
            // empty string.
            if (length == 0 && text == &link.file) {
                text->reset();
            } else {
                text->emplace(chars.begin(), chars.end());
                // The text ends at its first terminator, as the file's readers saw it.
                (*text)->erase(std::min((*text)->find('\0'), (*text)->size()));
            }
        }
    }
    return ReadMembers(object.area.link.members, U16(area, 4), &object, depth + 1);
}

// Reads a formula symbol: its fixed record, up to two texts, the names of attached records, the
// members and last its conditions. The fixed record tells which texts follow. The formula goes
// into a block of the object, while the attached records wait in attachments_ until all symbols
// are read.
bool Reader::FormulaSymbol(DrawingObject& object, std::span<const BYTE> area, int depth) {
    WORD length = 0;
    std::span<const BYTE> body;
    if (!Expect(OLD_TAG_FORMULA, length) || !Body(length, kFormulaRecord, body)) {
        return false;
    }
    FormulaRecord record;
    const OldFormulaFollows follows = DecodeOldFormulaRecord(body, area[15], record);
    std::span<const BYTE> searchText, formulaText;
    bool formulaTextRead = false;
    // The search text may be announced and still not be there. Then the record just taken must be
    // the formula text, and formulaTextRead keeps it from being read a second time.
    if (follows.searchText) {
        BYTE tag = 0;
        std::span<const BYTE> text;
        if (!Header(tag, length) || !in_.Take(length, text)) {
            return false;
        }
        if (tag == OLD_TAG_SEARCH_TEXT) {
            searchText = text;
        } else {
            // No search text after all: what was read is the formula text.
            if (tag != OLD_TAG_FORMULA_TEXT || !follows.formulaText) {
                return false;
            }
            formulaText = text;
            formulaTextRead = true;
        }
    }
    if (follows.formulaText && !formulaTextRead &&
        (!Expect(OLD_TAG_FORMULA_TEXT, length) || !in_.Take(length, formulaText))) {
        return false;
    }
    std::vector<KceObject*> attached;
    if (record.scope == SCOPE_ATTACHED) {
        WORD entries = 0;
        // For this tag the length word is the number of entries of 40 bytes, not a byte count.
        if (!Expect(OLD_TAG_ATTACHED, entries)) {
            return false;
        }
        for (WORD i = 0; follows.attached && i < entries; ++i) {
            std::span<const BYTE> entry;
            if (!in_.Take(kAttachedEntry, entry)) {
                return false;
            }
            KceTable* table = FindTableByName(document_, FieldName(entry, 0, 20));
            // A name that no longer leads to a record is left out, and the formula keeps the
            // others.
            if (KceObject* found = table ? FindRecord(table, FieldName(entry, 20, 20)) : nullptr) {
                attached.push_back(found);
            }
        }
    }
    // No array exists yet, so the count must be 0 until ResolveAttachments fills both. A count
    // without its array would send readers through a null handle.
    record.attachedCount = 0;
    const auto text = [](std::span<const BYTE> bytes) {
        const std::string_view all = Chars(bytes, 0, bytes.size());
        return all.substr(0, all.find('\0'));
    };
    object.area.formula.formula = NewBlock(FORMULA_RECORD_SIZE);
    if (!object.area.formula.formula || !ReplaceTextBlock(record.formulaText, text(formulaText)) ||
        !ReplaceTextBlock(record.conditionText, text(searchText))) {
        // The texts still belong to the local record at this point, so freeing the symbol would
        // not reach them. Once the record is copied into the block below, they go with the symbol.
        FreeBlock(record.formulaText);
        FreeBlock(record.conditionText);
        return false;
    }
    {
        MemLockGuard lock(object.area.formula.formula);
        *lock.get<FormulaRecord>() = record;
    }
    // Added even when nothing is attached, because FormulaCondition finds its symbol at the end of
    // this list. Objects are allocated one by one, so the pointer stays good while lists grow.
    attachments_.emplace_back(&object, std::move(attached));
    if (!ReadMembers(object.area.formula.members, U16(area, 4), &object, depth + 1)) {
        return false;
    }
    // The number of conditions is not stored; they are read for as long as the next tag is one of
    // theirs.
    for (BYTE tag = PeekTag(); tag == OLD_TAG_FORMULA_LOOK || tag == OLD_TAG_FORMULA_CONDITION;
         tag = PeekTag()) {
        if (!Header(tag, length) || !FormulaCondition(tag, length)) {
            return false;
        }
    }
    return true;
}

bool Reader::IdText(DrawingObject& object) {
    BYTE length = 0;
    std::span<const BYTE> bytes;
    if (!in_.Byte(length) || !in_.Take(length, bytes)) {
        return false;
    }
    std::string_view text = Chars(bytes, 0, bytes.size());
    // Cut at the first zero byte or at 19 characters, whichever comes first: a stored text of 25
    // characters keeps 19. All bytes have been taken from the file by then, so the cut does not
    // disturb the next record.
    text = text.substr(0, std::min(text.find('\0'), kIdTextChars));
    object.idText = TextBlock(text);
    return object.idText != HGLOBAL{};
}

// The file's whole bytes; false when it cannot be opened or read, or is beyond reason large.

ScreenFormat CurrentScreenFormat() {
    ScreenFormat screen;
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    // When no information context can be had, the format keeps the values it was constructed with.
    if (ic) {
        screen.planes = WORD(GetDeviceCaps(ic, PLANES));
        screen.bitsPixel = WORD(GetDeviceCaps(ic, BITSPIXEL));
        DeleteDC(ic);
    }
    return screen;
}

// The file's font records as a table of their own: each entry carries the index the file's
// objects store, and a face that keeps sizes takes them along when it is added as extra.
FontTable FileFontTable(const std::vector<OldFileFont>& fileFonts) {
    FontTable table;
    for (const OldFileFont& font : fileFonts) {
        AddFontEntry(table, font.logFont, 0, font.keepsSizes ? RASTER_FONTTYPE : 0, true,
                     font.index);
    }
    return table;
}

// The screen's faces, and every font index of the drawing moved over from the file's records;
// faces the screen lacks stay as extra faces with the sizes the drawing uses.
void RebuildFontTable(OlderDrawing& drawing) {
    FontTable file = FileFontTable(drawing.fileFonts);
    FontTable fresh;
    EnumFontsForView(Wnd ? Wnd->canvasWindow : HWND{}, ENUMPROC, nullptr, 0, LPARAM(&fresh));
    // The file's table must still exist while the indexes are moved, because they are looked up in
    // it. It and the old program table are freed only afterwards.
    RemapTableFonts(fresh, drawing.firstTable, file);
    RemapListFonts(fresh, drawing.objects, file, false);
    FreeFontTable(file);
    FreeFontTable(Fonts);
    // The table is copied as it is and takes over what `fresh` holds, so `fresh` must not be
    // freed.
    Fonts = fresh;
}

}  // namespace

bool ReadWholeFile(const char* fileName, std::vector<BYTE>& bytes, DWORD maxSize) {
    const HFILE file = _lopen(fileName, OF_READ);
    if (file == HFILE_ERROR) {
        return false;
    }
    const LONG size = _llseek(file, 0, 2);
    // The size is tested for an error before it is compared as unsigned, where -1 would look huge.
    // The last part goes back to the start of the file for reading.
    bool ok = size >= 0 && DWORD(size) <= maxSize && _llseek(file, 0, 0) == 0;
    if (ok) {
        bytes.resize(std::size_t(size));
        // In pieces of at most 32767 bytes, as reads of the 16-bit interface go.
        for (std::size_t at = 0; ok && at < bytes.size();) {
            // A file of 70000 bytes is read as 32767, 32767 and 4466. A piece that comes back
            // shorter, or an error, ends the loop and fails the whole read.
            const UINT piece = UINT(std::min<std::size_t>(bytes.size() - at, 32767));
            const UINT read = _lread(file, bytes.data() + at, piece);
            ok = read == piece;
            at += piece;
        }
    }
    _lclose(file);
    return ok;
}

// The document works directly on this object's own lists, current table and font table through
// their addresses, so an OlderDrawing has to stay where it was made for as long as its document
// lives.
OlderDrawing::OlderDrawing(HWND window)
    : document_(std::make_unique<KceDocument>(&firstTable, &currentTable, &objects, &dimensions_,
                                              &rulers_)) {
    canvas_.window = window;
    if (!document_) {
        return;  // memory ran out: nothing can be read into it
    }
    document_->SetCanvasWindow(&canvas_);
    document_->SetViewHistory(&views_, &viewIndex_);
    document_->SetFontTable(&fonts_);
}

OlderDrawing::~OlderDrawing() {
    // Freeing what was read is no edit of the current drawing.
    const WORD state = DocumentState;
    // Link items name the file's conversations, not the program's: they go without a word to
    // any server.
    for (KceTable* table = firstTable; table; table = table->next) {
        for (KceObject* record = table->firstRecord; record; record = record->next) {
            SetRecordLinkItems(*record, {});
        }
    }
    // Objects go before tables: freeing a record symbol takes its record out of the table, which
    // must still exist. After InstallOlderDrawing both lists are empty and nothing of the
    // installed drawing is freed here.
    FreeObjectList(objects);
    // The table chain's disposal frees neither icons nor the members of a template symbol
    // (which has no record, so counts as sharing them).
    for (KceTable* table = firstTable; table; table = table->next) {
        MemFree(table->icon);
        table->icon = HGLOBAL{};
        DrawingObject* prototype = table->prototype;
        if (prototype && prototype->kind == KIND_RECORD_SYMBOL && !prototype->area.record.record) {
            FreeObjectList(prototype->area.record.members);
        }
    }
    FreeTableChain(firstTable);
    currentTable = nullptr;
    // Removing objects marks the document modified, so the saved state is put back last.
    DocumentState = state;
}

bool ParseOlderDrawing(std::span<const BYTE> bytes, const OldFileSettings& settings,
                       OlderDrawing& drawing, OldFileFault& fault) {
    if (!drawing.Document()) {
        fault = {MSG_NO_MEMORY, CONTEXT_ALLOCATE};
        return false;
    }
    // Objects enter the drawing read aside; the current drawing's state is not theirs.
    const WORD state = DocumentState;
    DocumentState = DOCUMENT_READING_OLD_FILE;
    // The count of failed allocations is compared afterwards, because the reader's methods return
    // a plain false and cannot say whether memory or the file was at fault.
    const DWORD failedBefore = win16::FailedAllocations();
    Reader reader(bytes, settings, drawing);
    const bool read = reader.Run(fault);
    DocumentState = state;
    if (!read && win16::FailedAllocations() != failedBefore) {
        fault = {MSG_NO_MEMORY, CONTEXT_ALLOCATE};  // memory ran out, the file may be sound
    }
    return read;
}

// Reads a file into a drawing of its own and shows the message for any failure, so a caller that
// gets null has nothing left to report. The state of the current document is the same afterwards
// on each way out.
std::unique_ptr<OlderDrawing> ReadOlderDrawingFile(HWND window, const char* fileName) {
    const WORD state = DocumentState;
    DocumentState = DOCUMENT_READING_OLD_FILE;
    std::vector<BYTE> bytes;
    if (!ReadWholeFile(fileName, bytes)) {
        DocumentState = state;
        ShowMessage(window, MSG_INTERNAL_ERROR, CONTEXT_OLD_OPEN);
        return nullptr;
    }
    auto drawing = std::make_unique<OlderDrawing>(window);
    OldFileSettings settings;
    settings.window = window;
    settings.fonts = &Fonts;
    settings.screen = CurrentScreenFormat();
    OldFileFault fault;
    // Taken before the parse, so that the test below can see whether message 2 appeared during it.
    const DWORD memoryMessages = NoMemoryMessagesShown();
    const bool read = ParseOlderDrawing(bytes, settings, *drawing, fault);
    if (read && drawing->skippedBitmaps > 0) {
        MessageBox(window, BITMAP_CONVERSION_TEXT, BITMAP_CONVERSION_CAPTION,
                   MB_OK | MB_ICONEXCLAMATION);
    }
    if (!read) {
        // Freed before the message appears, so the memory is available again while the box is
        // open.
        drawing.reset();
        DocumentState = state;
        // A memory failure the allocator has already shown is not shown a second time.
        if (fault.message != MSG_NO_MEMORY || NoMemoryMessagesShown() == memoryMessages) {
            ShowMessage(window, fault.message, fault.context);
        }
        return nullptr;
    }
    DocumentState = state;
    return drawing;
}

int InstallOlderDrawing(HWND window, OlderDrawing& drawing, const char* fileName) {
    // Names are checked before anything is changed. A single table whose name is taken refuses the
    // whole drawing, and the caller still owns it untouched; past this loop there is no way back.
    for (KceTable* table = drawing.firstTable; table; table = table->next) {
        if (FindNameOwner(CurrentDocument, table->name)) {
            ShowMessage(window, MSG_BAD_NAME);
            return 1;
        }
    }
    DocumentState = DOCUMENT_READING_OLD_FILE;
    CurrentDocument->BeginLoad();
    if (drawing.printerSeen) {
        // The drawing keeps the printer it was made for when WIN.INI still names it.
        const std::string& device = drawing.printerDevice;
        std::snprintf(PrinterDevice.device, sizeof PrinterDevice.device, "%s", device.c_str());
        printerChosen = ParsePrinterEntry(device.c_str()) == 0 ? 1 : 0;
        // Must run while the tables and objects are still in the older drawing, because it moves
        // the font indexes of exactly those lists. Later, objects of the current drawing with
        // other indexes would be among them.
        RebuildFontTable(drawing);
    }
    // Keeps the tables in the order of the file for ConnectDrawingLinks, since they can no longer
    // be told from the document's others once they are added.
    std::vector<KceTable*> tables;
    while (KceTable* table = drawing.firstTable) {
        // Unlinked first, as the chain runs through the tables themselves. Taking the first one
        // each time ends the loop when the older drawing owns none, so its destructor cannot free
        // an installed table.
        UnlinkTable(drawing.firstTable, table);
        CurrentDocument->AddTable(table, 1);
        tables.push_back(table);
    }
    drawing.currentTable = nullptr;
    while (DrawingObject* object = drawing.objects.first) {
        UnlinkObject(drawing.objects, object);
        // Taken from the bottom and linked on top, the objects keep their order among themselves
        // and lie above what the window already shows.
        ObjectListAppend(Wnd->objects, object);
        RegisterFormulaTree(object, true);
    }
    App->currentTable = App->firstTable;
    RepairRecordNames(CurrentDocument);
    Wnd->pageColor = drawing.pageColor;
    std::string name = fileName;
    for (char& c : name) {
        c = char(std::tolower(BYTE(c)));
    }
    SetFileName(name.c_str());
    // Set after the objects are linked and the name is given, and replaces the reading state that
    // was in force since the start of the installation.
    DocumentState = DOCUMENT_FROM_OLD_FILE;
    CurrentDocument->EndLoad();
    CurrentDocument->GetSelection()->Clear();
    // Comes last, when tables and objects are in their final place and the load is closed.
    ConnectDrawingLinks(Wnd->canvasWindow, drawing.ddeLinks, tables);
    return 0;
}

// Returns 0 when the drawing was read and installed, 1 otherwise, with the message already shown.
// If the installation is refused, the drawing is freed on return.
int ReadDrawingFile(HWND window, const char* fileName) {
    std::unique_ptr<OlderDrawing> drawing = ReadOlderDrawingFile(window, fileName);
    return drawing && InstallOlderDrawing(window, *drawing, fileName) == 0 ? 0 : 1;
}
