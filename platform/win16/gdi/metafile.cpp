// Metafile DCs: drawing calls recorded as Windows 3.0 metafile records, and their playback.
#include <algorithm>
#include <cstring>
#include <memory>

#include <windows.h>

#include "dc.h"
#include "dib.h"
#include "dos_file.h"
#include "font.h"
#include "meta_hook.h"

namespace win16::gdi {

namespace {

// Pointers to the recorders now alive, not owned here. The constructor and destructor of
// MetaRecorder keep the list, and meta_forget walks it when an object is deleted.
std::vector<MetaRecorder*>& recorders() {
    static std::vector<MetaRecorder*> live;
    return live;
}

// A finished metafile in the handle table. Its bytes come from finish, from a block or file that
// passed valid_metafile, or from a copy of another such object.
struct MetaFileObject : Entry {
    static constexpr int kKind = OBJ_METAFILE;
    MetaFileObject() { kind = kKind; }
    std::vector<BYTE> bytes;  // header and records, as in a file
};

// The length of the header in 16-bit words, thus 18 bytes; the first record starts right after it.
constexpr WORD kHeaderWords = 9;

// Low byte first, whatever the byte order of the host.
void put_word(std::vector<BYTE>& out, WORD w) {
    out.push_back(LOBYTE(w));
    out.push_back(HIBYTE(w));
}

void put_dword(std::vector<BYTE>& out, DWORD d) {
    put_word(out, LOWORD(d));
    put_word(out, HIWORD(d));
}

// Builds the whole file image from a copy of the records, so the recorder itself is left
// unchanged. The type is 2 for a metafile on disk and 1 for one in memory.
std::vector<BYTE> finish(const MetaRecorder& m, WORD type) {
    std::vector<WORD> records = m.records;
    // The end record: three words, function 0.
    records.insert(records.end(), {3, 0, 0});
    std::vector<BYTE> out;
    put_word(out, type);
    put_word(out, kHeaderWords);
    put_word(out, 0x0300);
    // The size is in words and counts the header and the end record. A metafile with a single
    // SetMapMode record has 9 + 4 + 3 = 16.
    put_dword(out, DWORD(kHeaderWords + records.size()));
    put_word(out, WORD(m.most_objects));
    // The end record did not pass through add, so its three words are the least the maximum can
    // be.
    put_dword(out, std::max<DWORD>(m.max_record, 3));
    put_word(out, 0);
    for (WORD w : records) {
        put_word(out, w);
    }
    return out;
}

void set_type(std::vector<BYTE>& bytes, WORD type) {
    bytes[0] = LOBYTE(type);
    bytes[1] = HIBYTE(type);
}

// Does no bounds check: the caller must know that bytes i and i + 1 exist.
WORD word_at(const std::vector<BYTE>& b, std::size_t i) {
    return WORD(b[i] | (b[i + 1] << 8));
}

// The header is sound and the records fit: checked before a metafile is accepted.
bool valid_metafile(const std::vector<BYTE>& b) {
    // At least 18 bytes of header and 6 for one record. This has to come first, as the word_at
    // reads below rely on it.
    if (b.size() < kHeaderWords * 2 + 6) {
        return false;
    }
    WORD type = word_at(b, 0);
    WORD header = word_at(b, 2);
    WORD version = word_at(b, 4);
    // The sizes of the single records are not looked at here; PlayMetaFile tests each one as it
    // reaches it.
    return (type == 1 || type == 2) && header == kHeaderWords &&
           (version == 0x0300 || version == 0x0100);
}

HMETAFILE add_metafile(std::vector<BYTE> bytes) {
    auto mf = std::make_unique<MetaFileObject>();
    mf->bytes = std::move(bytes);
    return HMETAFILE(add_entry(std::move(mf)));
}

// Gives the handle the lowest free slot, the same choice Player::keep makes, so the indexes
// written into the records match the table built in playback. With slots {A, 0, C} a new object
// gets index 1.
int free_slot(MetaRecorder& m, DWORD handle) {
    for (std::size_t i = 0; i < m.slots.size(); ++i) {
        if (m.slots[i] == 0) {
            m.slots[i] = handle;
            return int(i);
        }
    }
    m.slots.push_back(handle);
    // Reusing a slot does not raise the count; the header needs the largest size the table
    // reached.
    m.most_objects = std::max(m.most_objects, m.slots.size());
    return int(m.slots.size() - 1);
}

// Five words, then eight single-byte fields and the face name packed two bytes to a word: 5 + 4 +
// 16 = 25 words. Player::create reads the same layout, so the two must change together.
std::vector<WORD> logfont_words(const LOGFONT& lf) {
    std::vector<WORD> w = {WORD(lf.lfHeight), WORD(lf.lfWidth), WORD(lf.lfEscapement),
                           WORD(lf.lfOrientation), WORD(lf.lfWeight)};
    BYTE bytes[8 + LF_FACESIZE] = {lf.lfItalic,  lf.lfUnderline,     lf.lfStrikeOut,
                                   lf.lfCharSet, lf.lfOutPrecision,  lf.lfClipPrecision,
                                   lf.lfQuality, lf.lfPitchAndFamily};
    std::memcpy(bytes + 8, lf.lfFaceName, LF_FACESIZE);
    meta_append_bytes(w, bytes, sizeof bytes);
    return w;
}

// An 8x8 monochrome pattern as a packed DIB: header, black and white, eight rows bottom-up.
std::vector<BYTE> pattern_dib(const BrushObject& b) {
    std::vector<BYTE> dib;
    put_dword(dib, 40);
    put_dword(dib, 8);
    put_dword(dib, 8);
    put_word(dib, 1);
    put_word(dib, 1);
    for (int i = 0; i < 6; ++i) {
        // The image size is 32: eight rows of one byte, each padded to four.
        put_dword(dib, i == 1 ? 32 : 0);  // compression, image size, resolution, colours
    }
    // Colour 0 is black and colour 1 white, so a 1 in the pattern stands for white.
    put_dword(dib, 0x00000000);
    put_dword(dib, 0x00FFFFFF);
    for (int y = 7; y >= 0; --y) {
        BYTE row = 0;
        for (int x = 0; x < 8; ++x) {
            // The brush holds one byte per pixel. The leftmost goes into the highest bit, so a row
            // with just x = 0 set becomes 0x80.
            row = BYTE(row | (b.bits[std::size_t(y * 8 + x)] << (7 - x)));
        }
        // Three zero bytes pad the row, as DIB rows are multiples of four bytes long.
        dib.insert(dib.end(), {row, 0, 0, 0});
    }
    return dib;
}

}  // namespace

// The list holds this object's address, which stays good because a recorder cannot be copied.
MetaRecorder::MetaRecorder() {
    recorders().push_back(this);
}

// Without this meta_forget would later write through a dangling pointer.
MetaRecorder::~MetaRecorder() {
    std::erase(recorders(), this);
}

// The size counts its own two words and the function word, so a record with one parameter is
// stored as 4, 0, function, parameter.
void MetaRecorder::add(WORD function, const std::vector<WORD>& params) {
    DWORD size = DWORD(3 + params.size());  // in words: size (2), function (1), parameters
    records.push_back(LOWORD(size));
    records.push_back(HIWORD(size));
    records.push_back(function);
    records.insert(records.end(), params.begin(), params.end());
    max_record = std::max(max_record, size);
}

// Each value is cut to its low 16 bits. A 32-bit value such as a colour must be passed as two
// parameters, low word first.
void MetaRecorder::add(WORD function, std::initializer_list<int> params) {
    std::vector<WORD> words;
    for (int p : params) {
        words.push_back(WORD(p));
    }
    add(function, words);
}

// The first byte of a pair is the low one, and an odd last byte gets a zero above it: 41 42 43
// becomes 4241 0043.
void meta_append_bytes(std::vector<WORD>& words, const BYTE* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; i += 2) {
        words.push_back(WORD(bytes[i] | (i + 1 < count ? bytes[i + 1] << 8 : 0)));
    }
}

// A DC counts as a metafile DC when it owns a recorder. The pointer belongs to the DC.
MetaRecorder* metafile_of(HDC dc) {
    DC* d = find_dc(dc);
    return d == nullptr ? nullptr : d->meta.get();
}

void meta_note(HDC dc, WORD function, std::initializer_list<int> params) {
    if (MetaRecorder* m = metafile_of(dc)) {
        m->add(function, params);
    }
}

// `m` must not be null, unlike the DC given to meta_note. The result is true in every case.
bool meta_record(MetaRecorder* m, WORD function, std::initializer_list<int> params) {
    m->add(function, params);
    return true;
}

// The count comes first and each point follows as x then y, not reversed as the parameters of most
// other records are.
bool meta_record_points(MetaRecorder* m, WORD function, const POINT* points, int count) {
    std::vector<WORD> words{WORD(count)};
    for (int i = 0; i < count; ++i) {
        words.push_back(WORD(points[i].x));
        words.push_back(WORD(points[i].y));
    }
    m->add(function, words);
    return true;
}

bool meta_record_polypolygon(MetaRecorder* m, const POINT* points, const int* counts,
                             int polygons) {
    // The layout is the number of polygons, then all the counts, then all the points in one run.
    // Polygons of 3 and 4 points take 1 + 2 + 14 = 17 words.
    std::vector<WORD> words{WORD(polygons)};
    int total = 0;
    for (int i = 0; i < polygons; ++i) {
        words.push_back(WORD(counts[i]));
        total += counts[i];
    }
    for (int i = 0; i < total; ++i) {
        words.push_back(WORD(points[i].x));
        words.push_back(WORD(points[i].y));
    }
    m->add(META_POLYPOLYGON, words);
    return true;
}

bool meta_select(MetaRecorder* m, HGDIOBJ object) {
    auto* obj = find<GdiObject>(object);
    if (obj == nullptr) {
        return false;
    }
    // Objects are told apart by handle value. That works because meta_forget clears the slot of a
    // deleted object, so a handle value used again is not taken for the old one.
    auto it = std::find(m->slots.begin(), m->slots.end(), object.value);
    int slot = it == m->slots.end() ? -1 : int(it - m->slots.begin());
    // The first selection writes a create record ahead of the select record; later ones write just
    // the select record with the slot found.
    if (slot < 0) {
        if (auto* pen = dynamic_cast<PenObject*>(obj)) {
            const LOGPEN& lp = pen->log;
            m->add(META_CREATEPENINDIRECT, {lp.lopnStyle, lp.lopnWidth.x, lp.lopnWidth.y,
                                            LOWORD(lp.lopnColor), HIWORD(lp.lopnColor)});
        } else if (auto* brush = dynamic_cast<BrushObject*>(obj)) {
            const LOGBRUSH& lb = brush->log;
            if (lb.lbStyle == BS_PATTERN) {
                // The pattern travels as a DIB, with the style and the colour usage in the first
                // two words. Player::create therefore looks for the DIB at word 2.
                std::vector<WORD> w{WORD(BS_DIBPATTERN), WORD(DIB_RGB_COLORS)};
                std::vector<BYTE> dib = pattern_dib(*brush);
                meta_append_bytes(w, dib.data(), dib.size());
                m->add(META_DIBCREATEPATTERNBRUSH, w);
            } else {
                m->add(META_CREATEBRUSHINDIRECT,
                       {lb.lbStyle, LOWORD(lb.lbColor), HIWORD(lb.lbColor), int(lb.lbHatch)});
            }
        } else if (auto* font = dynamic_cast<FontObject*>(obj)) {
            m->add(META_CREATEFONTINDIRECT, logfont_words(font->log));
        } else if (auto* pal = dynamic_cast<PaletteObject*>(obj)) {
            // A version word and the entry count, then two words for each entry.
            std::vector<WORD> w{0x0300, WORD(pal->entries.size())};
            for (const PALETTEENTRY& e : pal->entries) {
                BYTE b[4] = {e.peRed, e.peGreen, e.peBlue, e.peFlags};
                meta_append_bytes(w, b, 4);
            }
            m->add(META_CREATEPALETTE, w);
        } else {
            // Returning before free_slot leaves both the records and the table as they were.
            return false;  // bitmaps and regions are not selected into metafiles
        }
        // The create record holds no index: playback derives it from the free slots. Creating and
        // taking a slot must therefore go together, in this order.
        slot = free_slot(*m, object.value);
    }
    // A palette has a select record of its own; pens, brushes and fonts share the other.
    m->add(obj->kind == OBJ_PAL ? META_SELECTPALETTE : META_SELECTOBJECT, {slot});
    return true;
}

// One object may be held by several metafiles at once, so each recorder is searched. The slot is
// zeroed and not erased, because erasing it would move the indexes of the objects behind it.
void meta_forget(DWORD handle) {
    for (MetaRecorder* m : recorders()) {
        auto it = std::find(m->slots.begin(), m->slots.end(), handle);
        if (it != m->slots.end()) {
            m->add(META_DELETEOBJECT, {int(it - m->slots.begin())});
            *it = 0;
        }
    }
}

namespace {

// Reads the words of one record's parameters, refusing reads past its end.
class Params {
  public:
    // Keeps a pointer into the caller's bytes without owning them, so they must outlive this
    // object. `words` leaves out the three words of the record's head.
    Params(const BYTE* p, std::size_t words) : p_(p), words_(words) {}
    std::size_t size() const { return words_; }
    bool has(std::size_t n) const { return n <= words_; }
    // Sign-extends, so 0xFFFF reads as -1; coordinates are read this way.
    int s(std::size_t i) const { return std::int16_t(u(i)); }
    // A word past the end reads as 0. A record cut short thus plays with zeros for what it lacks,
    // unless its case asks `has` first.
    WORD u(std::size_t i) const { return i < words_ ? WORD(p_[i * 2] | (p_[i * 2 + 1] << 8)) : 0; }
    // The low word comes first, as LOWORD and HIWORD were recorded.
    DWORD d(std::size_t i) const { return MAKELONG(u(i), u(i + 1)); }
    // Unlike u, this checks nothing: ask `has` or bytes_left before reading through the pointer.
    const BYTE* bytes(std::size_t i) const { return p_ + i * 2; }
    std::size_t bytes_left(std::size_t i) const { return i < words_ ? (words_ - i) * 2 : 0; }

  private:
    const BYTE* p_;
    std::size_t words_;
};

// Callers test the length with `has` beforehand; otherwise a large count would yield as many
// points at (0, 0).
std::vector<POINT> points(const Params& p, std::size_t at, std::size_t count) {
    std::vector<POINT> out;
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back({std::int16_t(p.s(at + 2 * i)), std::int16_t(p.s(at + 2 * i + 1))});
    }
    return out;
}

// A packed DIB inside a record, from parameter word `at` to the record's end.
bool record_dib(const Params& p, std::size_t at, PackedDib& dib, UINT usage = DIB_RGB_COLORS) {
    // When the record ends at or before `at` the length passed is 0.
    return dib.read({p.bytes(at), p.bytes_left(at)}, usage);
}

// Plays records into `dc` one at a time. The table mirrors the slots of MetaRecorder: creation
// fills it, selection looks it up by index, and deletion opens a slot again.
struct Player {
    // `used` is kept apart from the handle because a slot can be taken while its object is null.
    // Treating null as free would give the next object the wrong index.
    struct Slot {
        HGDIOBJ object;  // null for an object that could not be made
        bool used = false;
    };
    HDC dc;
    std::vector<Slot> table;

    // A new object goes into the first free slot, as when the metafile was recorded.
    void keep(HGDIOBJ object) {
        for (auto& slot : table) {
            if (!slot.used) {
                slot = {object, true};
                return;
            }
        }
        table.push_back({object, true});
    }
    // The index comes from the record, so a negative or too large one gives a null handle, which
    // callers skip.
    HGDIOBJ at(int i) const {
        return i >= 0 && std::size_t(i) < table.size() ? table[std::size_t(i)].object : HGDIOBJ();
    }

    void text_out(const Params& p, bool ext) {
        if (!ext) {
            std::size_t n = p.u(0);
            // The string is padded to whole words, and y and x follow it. With n = 5 it fills
            // words 1 to 3, y is word 4 and x word 5, so the record needs 6 words.
            std::size_t words = (n + 1) / 2;
            if (!p.has(1 + words + 2)) {
                return;
            }
            std::string s(reinterpret_cast<const char*>(p.bytes(1)), n);
            TextOut(dc, p.s(1 + words + 1), p.s(1 + words), s.c_str(), int(n));
            return;
        }
        int y = p.s(0), x = p.s(1);
        std::size_t n = p.u(2);
        UINT options = p.u(3);
        std::size_t at = 4;
        RECT r{};
        // The four words of the rectangle are present when one of these options is set, and the
        // string then starts at word 8 instead of 4.
        bool has_rect = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
        if (has_rect) {
            r = {std::int16_t(p.s(4)), std::int16_t(p.s(5)), std::int16_t(p.s(6)),
                 std::int16_t(p.s(7))};
            at = 8;
        }
        std::size_t words = (n + 1) / 2;
        if (!p.has(at + words)) {
            return;
        }
        std::string s(reinterpret_cast<const char*>(p.bytes(at)), n);
        std::vector<int> dx;
        // The character spacings are optional. They are used if the record has a word for each
        // character after the string; if not, a null pointer is passed.
        if (p.has(at + words + n)) {
            for (std::size_t i = 0; i < n; ++i) {
                dx.push_back(p.s(at + words + i));
            }
        }
        ExtTextOut(dc, x, y, options, has_rect ? &r : nullptr, s.c_str(), UINT(n),
                   dx.empty() ? nullptr : dx.data());
    }

    // Makes the object of a create record and stores it in the table. Each case that cannot use
    // its record leaves the switch early and still reaches `keep`.
    void create(WORD function, const Params& p) {
        HGDIOBJ made;
        switch (function) {
            case META_CREATEPENINDIRECT: {
                LOGPEN lp;
                lp.lopnStyle = p.u(0);
                lp.lopnWidth = {std::int16_t(p.s(1)), std::int16_t(p.s(2))};
                lp.lopnColor = p.d(3);
                made = CreatePenIndirect(&lp);
                break;
            }
            case META_CREATEBRUSHINDIRECT: {
                LOGBRUSH lb;
                lb.lbStyle = p.u(0);
                lb.lbColor = p.d(1);
                lb.lbHatch = p.u(3);
                // For BS_PATTERN the hatch field would be a bitmap handle, which has no meaning
                // outside the session that recorded it, so the slot stays null.
                made = lb.lbStyle == BS_PATTERN ? HGDIOBJ() : HGDIOBJ(CreateBrushIndirect(&lb));
                break;
            }
            case META_DIBCREATEPATTERNBRUSH: {
                PackedDib dib;
                // Just DIBs with one bit per pixel become brushes. The bitmap is a temporary
                // holder for the pixels and is deleted once the brush is made.
                if (record_dib(p, 2, dib) && dib.header().biBitCount == 1) {
                    HBITMAP bm = CreateBitmap(int(dib.header().biWidth), dib.rows(), 1, 1, nullptr);
                    SetDIBits(dc, bm, 0, UINT(dib.rows()), dib.bits(), dib.info(), DIB_RGB_COLORS);
                    made = CreatePatternBrush(bm);
                    DeleteObject(bm);
                }
                break;
            }
            case META_CREATEFONTINDIRECT: {
                // The full 25 words must be there, since the byte fields and the name are read
                // through bytes(), which has no check.
                if (!p.has(5 + 4 + LF_FACESIZE / 2)) {
                    break;
                }
                LOGFONT lf;
                lf.lfHeight = std::int16_t(p.s(0));
                lf.lfWidth = std::int16_t(p.s(1));
                lf.lfEscapement = std::int16_t(p.s(2));
                lf.lfOrientation = std::int16_t(p.s(3));
                lf.lfWeight = std::int16_t(p.s(4));
                const BYTE* b = p.bytes(5);
                lf.lfItalic = b[0];
                lf.lfUnderline = b[1];
                lf.lfStrikeOut = b[2];
                lf.lfCharSet = b[3];
                lf.lfOutPrecision = b[4];
                lf.lfClipPrecision = b[5];
                lf.lfQuality = b[6];
                lf.lfPitchAndFamily = b[7];
                std::memcpy(lf.lfFaceName, b + 8, LF_FACESIZE);
                // The name may fill all its bytes without a terminator, so the last one is forced
                // to zero.
                lf.lfFaceName[LF_FACESIZE - 1] = 0;
                made = CreateFontIndirect(&lf);
                break;
            }
            case META_CREATEPALETTE: {
                std::size_t n = p.u(1);
                // Each entry takes two words after the version and the count: 16 entries need 2 +
                // 32 = 34. An empty palette is refused.
                if (n == 0 || !p.has(2 + 2 * n)) {
                    break;
                }
                // Room for the two words ahead of the entries and four bytes for each entry, as
                // LOGPALETTE is a structure of variable length.
                std::vector<BYTE> buf(4 + 4 * n);
                auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
                lp->palVersion = 0x300;
                lp->palNumEntries = WORD(n);
                std::memcpy(&lp->palPalEntry[0], p.bytes(2), 4 * n);
                made = CreatePalette(lp);
                break;
            }
            default:
                break;
        }
        // A slot is taken even when the object could not be made, so later indexes stay right.
        keep(made);
    }

    // Turns one record back into the call it came from. Most parameters lie in reverse order of
    // the arguments, so for a pair x is word 1 and y word 0. Records of variable length check
    // their size before they draw.
    void play(WORD function, const Params& p) {
        switch (function) {
            case META_SETBKCOLOR:
                SetBkColor(dc, p.d(0));
                break;
            case META_SETBKMODE:
                SetBkMode(dc, p.s(0));
                break;
            case META_SETMAPMODE:
                SetMapMode(dc, p.s(0));
                break;
            case META_SETROP2:
                SetROP2(dc, p.s(0));
                break;
            case META_SETPOLYFILLMODE:
                SetPolyFillMode(dc, p.s(0));
                break;
            case META_SETSTRETCHBLTMODE:
                SetStretchBltMode(dc, p.s(0));
                break;
            case META_SETTEXTCHAREXTRA:
                SetTextCharacterExtra(dc, p.s(0));
                break;
            case META_SETTEXTCOLOR:
                SetTextColor(dc, p.d(0));
                break;
            case META_SETTEXTALIGN:
                SetTextAlign(dc, p.u(0));
                break;
            case META_SETWINDOWORG:
                SetWindowOrg(dc, p.s(1), p.s(0));
                break;
            case META_SETWINDOWEXT:
                SetWindowExt(dc, p.s(1), p.s(0));
                break;
            case META_SETVIEWPORTORG:
                SetViewportOrg(dc, p.s(1), p.s(0));
                break;
            case META_SETVIEWPORTEXT:
                SetViewportExt(dc, p.s(1), p.s(0));
                break;
            case META_OFFSETWINDOWORG:
                OffsetWindowOrg(dc, p.s(1), p.s(0));
                break;
            case META_OFFSETVIEWPORTORG:
                OffsetViewportOrg(dc, p.s(1), p.s(0));
                break;
            case META_SCALEWINDOWEXT:
                ScaleWindowExt(dc, p.s(3), p.s(2), p.s(1), p.s(0));
                break;
            case META_SCALEVIEWPORTEXT:
                ScaleViewportExt(dc, p.s(3), p.s(2), p.s(1), p.s(0));
                break;
            case META_LINETO:
                LineTo(dc, p.s(1), p.s(0));
                break;
            case META_MOVETO:
                MoveTo(dc, p.s(1), p.s(0));
                break;
            case META_EXCLUDECLIPRECT:
                ExcludeClipRect(dc, p.s(3), p.s(2), p.s(1), p.s(0));
                break;
            case META_INTERSECTCLIPRECT:
                IntersectClipRect(dc, p.s(3), p.s(2), p.s(1), p.s(0));
                break;
            case META_OFFSETCLIPRGN:
                OffsetClipRgn(dc, p.s(1), p.s(0));
                break;
            case META_ARC:
            case META_PIE:
            case META_CHORD: {
                // The three calls take the same eight coordinates, so one reversed argument list
                // serves them all.
                auto f = function == META_ARC ? Arc : function == META_PIE ? Pie : Chord;
                f(dc, p.s(7), p.s(6), p.s(5), p.s(4), p.s(3), p.s(2), p.s(1), p.s(0));
                break;
            }
            case META_ELLIPSE:
                Ellipse(dc, p.s(3), p.s(2), p.s(1), p.s(0));
                break;
            case META_RECTANGLE:
                Rectangle(dc, p.s(3), p.s(2), p.s(1), p.s(0));
                break;
            case META_ROUNDRECT:
                RoundRect(dc, p.s(5), p.s(4), p.s(3), p.s(2), p.s(1), p.s(0));
                break;
            case META_PATBLT:
                // The raster operation fills words 0 and 1, so the reversed height, width, y and x
                // start at word 2.
                PatBlt(dc, p.s(5), p.s(4), p.s(3), p.s(2), p.d(0));
                break;
            case META_SAVEDC:
                SaveDC(dc);
                break;
            case META_RESTOREDC:
                RestoreDC(dc, p.s(0));
                break;
            case META_SETPIXEL:
                SetPixel(dc, p.s(3), p.s(2), p.d(0));
                break;
            case META_POLYGON:
            case META_POLYLINE: {
                std::size_t n = p.u(0);
                // A shape needs two points or more, and all of them must be in the record;
                // otherwise nothing is drawn.
                if (n < 2 || !p.has(1 + 2 * n)) {
                    break;
                }
                auto pts = points(p, 1, n);
                (function == META_POLYGON ? Polygon : Polyline)(dc, pts.data(), int(n));
                break;
            }
            case META_POLYPOLYGON: {
                std::size_t n = p.u(0);
                std::vector<int> counts;
                std::size_t total = 0;
                // Stops at the end of the record, so `counts` may come out shorter than n. The
                // test below sees this and refuses the record.
                for (std::size_t i = 0; i < n && p.has(1 + i + 1); ++i) {
                    counts.push_back(p.u(1 + i));
                    total += counts.back();
                }
                // The points are checked against the sum of the counts, which is known just now.
                // PolyPolygon reads that many, so this must come before the call.
                if (n == 0 || counts.size() != n || !p.has(1 + n + 2 * total)) {
                    break;
                }
                auto pts = points(p, 1 + n, total);
                PolyPolygon(dc, pts.data(), counts.data(), int(n));
                break;
            }
            case META_TEXTOUT:
                text_out(p, false);
                break;
            case META_EXTTEXTOUT:
                text_out(p, true);
                break;
            case META_STRETCHDIB: {
                PackedDib dib;
                // Word 2 is the colour usage, needed to read the DIB as well as to draw it. Words
                // 3 to 10 hold source and destination in reverse, and the DIB starts at word 11.
                if (record_dib(p, 11, dib, p.u(2))) {
                    StretchDIBits(dc, p.s(10), p.s(9), p.s(8), p.s(7), p.s(6), p.s(5), p.s(4),
                                  p.s(3), dib.bits(), dib.info(), p.u(2), p.d(0));
                }
                break;
            }
            case META_DIBSTRETCHBLT:
            case META_DIBBITBLT: {
                bool stretch = function == META_DIBSTRETCHBLT;
                // The stretching record has two more words, the height and width of the source.
                // This moves the DIB from word 8 to word 10 and the destination fields from word 4
                // to word 6.
                std::size_t at = stretch ? 10 : 8;
                PackedDib dib;
                bool has_dib = record_dib(p, at, dib);
                int sh = stretch ? p.s(2) : p.s(at - 4), sw = stretch ? p.s(3) : p.s(at - 3);
                int ys = stretch ? p.s(4) : p.s(2), xs = stretch ? p.s(5) : p.s(3);
                int o = stretch ? 6 : 4;
                int dh = p.s(o), dw = p.s(o + 1), y = p.s(o + 2), x = p.s(o + 3);
                // Without stretching the source has the size of the destination, so the same
                // StretchDIBits call copies one to one.
                if (!stretch) {
                    sh = dh;
                    sw = dw;
                }
                if (has_dib) {
                    StretchDIBits(dc, x, y, dw, dh, xs, ys, sw, sh, dib.bits(), dib.info(),
                                  DIB_RGB_COLORS, p.d(0));
                } else if (p.size() == at) {
                    PatBlt(dc, x, y, dw, dh, p.d(0));
                }
                break;
            }
            case META_SELECTOBJECT: {
                // A slot whose object could not be made is passed over, and the current selection
                // stays.
                if (HGDIOBJ h = at(p.s(0))) {
                    SelectObject(dc, h);
                }
                break;
            }
            case META_SELECTPALETTE: {
                if (HGDIOBJ h = at(p.s(0))) {
                    SelectPalette(dc, HPALETTE(h.value), FALSE);
                }
                break;
            }
            case META_REALIZEPALETTE:
                RealizePalette(dc);
                break;
            case META_DELETEOBJECT: {
                int i = p.s(0);
                // The slot opens again even if its object is null, because the recorder freed its
                // own slot at this point. Later creations would otherwise land one index off.
                if (i >= 0 && std::size_t(i) < table.size()) {
                    table[std::size_t(i)].used = false;
                }
                if (HGDIOBJ h = at(i)) {
                    // The DC keeps drawing with stock objects while the deleted one is gone.
                    auto* obj = find<GdiObject>(h);
                    // An object in use is first replaced in the DC by the stock object of its
                    // kind, with the white brush for kinds not named.
                    if (obj != nullptr && obj->selected > 0) {
                        int kind = obj->kind;
                        SelectObject(dc, GetStockObject(kind == OBJ_PEN    ? BLACK_PEN
                                                        : kind == OBJ_FONT ? SYSTEM_FONT
                                                        : kind == OBJ_PAL  ? DEFAULT_PALETTE
                                                                           : WHITE_BRUSH));
                    }
                    DeleteObject(h);
                    // Clearing the handle keeps the clean-up at the end of PlayMetaFile from
                    // deleting it a second time.
                    table[std::size_t(i)].object = HGDIOBJ();
                }
                break;
            }
            case META_CREATEPENINDIRECT:
            case META_CREATEBRUSHINDIRECT:
            case META_DIBCREATEPATTERNBRUSH:
            case META_CREATEFONTINDIRECT:
            case META_CREATEPALETTE:
                create(function, p);
                break;
            // These records are not turned into objects, yet the recorder of the file gave them an
            // index.
            case META_CREATEREGION:
            case META_CREATEPATTERNBRUSH:
                keep(HGDIOBJ());  // not made here, but the slot is taken
                break;
            default:
                break;  // records we do not play (escapes and the like) are skipped
        }
    }
};

}  // namespace

}  // namespace win16::gdi

using namespace win16::gdi;

HDC CreateMetaFile(LPCSTR file) {
    auto dc = std::make_unique<DC>();
    dc->type = DC::Type::metafile;
    dc->tech = DT_METAFILE;
    // Owning a recorder is what makes metafile_of, and so meta_note, record calls on this DC.
    dc->meta = std::make_unique<MetaRecorder>();
    if (file != nullptr) {
        dc->meta->file = file;
    }
    // The metafile DC keeps a state of its own for the Get calls, starting with the stock
    // objects (not recorded: a metafile starts on whatever the playing DC has selected).
    for (int stock : {BLACK_PEN, WHITE_BRUSH, SYSTEM_FONT, DEFAULT_PALETTE}) {
        select_into(*dc, GetStockObject(stock));
    }
    return HDC(add_entry(std::move(dc)));
}

HMETAFILE CloseMetaFile(HDC dc) {
    DC* d = find_dc(dc);
    if (d == nullptr || !d->meta) {
        return {};
    }
    // `m` lives inside the DC, so the image is built and the file written before DeleteDC. The DC
    // is given up even when writing fails, and the caller then gets a null handle.
    const MetaRecorder& m = *d->meta;
    bool disk = !m.file.empty();
    std::vector<BYTE> bytes = finish(m, disk ? 2 : 1);
    bool ok = !disk || write_dos_file(m.file, bytes);
    DeleteDC(dc);
    return ok ? add_metafile(std::move(bytes)) : HMETAFILE();
}

BOOL DeleteMetaFile(HMETAFILE metafile) {
    if (find<MetaFileObject>(metafile) == nullptr) {
        return FALSE;
    }
    remove_entry(metafile.value);
    return TRUE;
}

HMETAFILE CopyMetaFile(HMETAFILE metafile, LPCSTR file) {
    auto* mf = find<MetaFileObject>(metafile);
    if (mf == nullptr) {
        return {};
    }
    std::vector<BYTE> bytes = mf->bytes;
    // Works on the copy, so the type word of the source metafile stays as it was. With a file name
    // the copy is written first, and no handle is made if that fails.
    set_type(bytes, file != nullptr ? 2 : 1);
    if (file != nullptr && !write_dos_file(file, bytes)) {
        return {};
    }
    return add_metafile(std::move(bytes));
}

HMETAFILE GetMetaFile(LPCSTR file) {
    std::vector<BYTE> bytes;
    // The order matters: the name is tested before it is used, and the bytes are read before they
    // are checked.
    if (file == nullptr || !read_dos_file(file, bytes) || !valid_metafile(bytes)) {
        return {};
    }
    return add_metafile(std::move(bytes));
}

HGLOBAL GetMetaFileBits(HMETAFILE metafile) {
    auto* mf = find<MetaFileObject>(metafile);
    if (mf == nullptr) {
        return {};
    }
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, DWORD(mf->bytes.size()));
    void* p = mem ? GlobalLock(mem) : nullptr;
    // On failure the metafile keeps its handle; the block, if there is one, is freed.
    if (p == nullptr) {
        if (mem) {
            GlobalFree(mem);
        }
        return {};
    }
    std::memcpy(p, mf->bytes.data(), mf->bytes.size());
    GlobalUnlock(mem);
    // The metafile has become the memory block, so its handle ends here and the caller owns the
    // block.
    remove_entry(metafile.value);
    return mem;
}

// Takes over the block on success alone. If it is empty, cannot be locked or fails valid_metafile,
// the result is null and the caller still owns it.
HMETAFILE SetMetaFileBits(HGLOBAL bits) {
    DWORD size = GlobalSize(bits);
    const BYTE* p = size ? static_cast<const BYTE*>(GlobalLock(bits)) : nullptr;
    if (p == nullptr) {
        return {};
    }
    std::vector<BYTE> bytes(p, p + size);
    // The bytes are already copied, so the block can be unlocked before they are checked.
    GlobalUnlock(bits);
    if (!valid_metafile(bytes)) {
        return {};
    }
    GlobalFree(bits);
    return add_metafile(std::move(bytes));
}

BOOL PlayMetaFile(HDC dc, HMETAFILE metafile) {
    auto* mf = find<MetaFileObject>(metafile);
    DC* d = find_dc(dc);
    if (mf == nullptr || d == nullptr || !valid_metafile(mf->bytes)) {
        return FALSE;
    }
    // Copied: a record may not change the metafile it is played from.
    const std::vector<BYTE> bytes = mf->bytes;
    // Remembered before the first record, since select records replace these in the DC.
    HGDIOBJ pen = d->s.pen, brush = d->s.brush, font = d->s.font, palette = d->s.palette;
    Player player{dc, {}};
    std::size_t at = kHeaderWords * 2;
    bool ok = false;
    // Six bytes are the head of a record, a size of two words and the function; fewer left over
    // end the play.
    while (at + 6 <= bytes.size()) {
        DWORD size = MAKELONG(word_at(bytes, at), word_at(bytes, at + 2));
        WORD function = word_at(bytes, at + 4);
        // Sizes are in words and include the head. One below 3 would wrap the `size - 3` passed
        // on, and a size of 0 would not move `at` forward. The upper limit keeps the parameters
        // inside the buffer.
        if (size < 3 || size > (bytes.size() - at) / 2) {
            break;
        }
        // Reaching the end record is what makes the result TRUE. A bad size or missing end record
        // gives FALSE, though what was played before it stays drawn.
        if (function == 0) {
            ok = true;
            break;
        }
        player.play(function, Params(bytes.data() + at + 6, size - 3));
        at += std::size_t(size) * 2;
    }
    // The DC's own objects come back; what the metafile made is deleted.
    SelectObject(dc, pen);
    SelectObject(dc, brush);
    SelectObject(dc, font);
    SelectObject(dc, palette);
    // Comes after the old objects are selected again, so that the DC is not left drawing with a
    // deleted one. Slots emptied by META_DELETEOBJECT are skipped.
    for (const auto& slot : player.table) {
        if (slot.object) {
            DeleteObject(slot.object);
        }
    }
    return ok;
}
