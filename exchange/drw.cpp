/*
 * Reads Micrografx drawings into the program's object lists and writes object lists back out as
 * such drawings. Reading loads the whole file, and Parser turns its records into a tree of
 * MgxObjectRecords whose bytes live in a temporary object heap; that tree becomes a detached
 * object list, which is merged into the target list only when everything succeeded. Writing runs
 * the other way: the objects are copied into heap records, Writer emits them after the header,
 * page, view and fonts, and the finished bytes replace the file in one step. Two globals carry
 * state between calls: one suppresses page and view changes, the other holds the export version.
 */
#include "exchange/drw.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/dialogs.h"
#include "app/memory.h"
#include "app/messages.h"
#include "app/objects.h"
#include "app/objectwalk.h"
#include "app/objrecord.h"
#include "app/oldfile.h"
#include "app/shell.h"
#include "draw/bounds.h"
#include "draw/fonts.h"
#include "draw/fontuse.h"
#include "exchange/copies.h"
#include "exchange/stream.h"
#include "resources/korva_ids.h"

// While true, InstallMicrografxDrawing merges the objects but leaves the window's page colour and
// view alone.
bool MgxReadingForLink = false;
// The version for the next export, where 0 means cancelled. ExportMgxDraw sets it back to 2 each
// time, so another value holds for one export.
BYTE MgxExportVersion = 2;

namespace {

constexpr BYTE kKindPage = 1;
constexpr BYTE kKindUnknown3 = 3;
constexpr BYTE kKindIdText = 4;
constexpr BYTE kKindPoints = 6;
constexpr BYTE kKindObject = 7;
constexpr BYTE kKindText = 8;
constexpr BYTE kKindView = 14;
constexpr BYTE kKindAttached20 = 20;
constexpr BYTE kKindFont = 21;
constexpr BYTE kKindAttached32 = 32;
constexpr BYTE kKindEnd = 254;
constexpr BYTE kKindHeader = 255;
constexpr std::size_t kFontBody = MGX_FONT_BODY_SIZE;
// Where the face name starts in a font body, whose byte 0 is the font's index. MapFont reads 31
// bytes from here, so kFontBody must be at least 50.
constexpr std::size_t kFaceAt = 19;

// The file's kinds with points: those of the drawing and the file's own Beziers.
bool HasPoints(BYTE kind) {
    return IsPointKind(kind) || kind == MGX_KIND_BEZIER || kind == MGX_KIND_CLOSED_BEZIER;
}

// The kinds whose object record is followed by its members. The number of members stands at
// MGX_GROUP_COUNT for a group and at MGX_PATH_COUNT for the others.
bool IsContainer(BYTE kind) {
    return kind == KIND_GROUP || kind == KIND_CLOSED_PATH || kind == KIND_OPEN_PATH ||
           kind == KIND_BEZIER || kind == KIND_CLOSED_BEZIER;
}

// Copies the bytes into a moveable block that the caller owns, or gives null when memory fails.
// The terminating zero comes from GMEM_ZEROINIT and the extra byte, not from the copy.
HGLOBAL BlockOf(std::span<const BYTE> bytes, bool terminate) {
    HGLOBAL block =
        MemAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(bytes.size() + (terminate ? 1 : 0)));
    if (block && !bytes.empty()) {
        MemLockGuard lock(block);
        if (!lock) {
            MemFree(block);
            return HGLOBAL{};
        }
        std::memcpy(lock.get(), bytes.data(), bytes.size());
    }
    return block;
}

// Reading ------------------------------------------------------------------------------------

struct Head {
    // The size of the body once decoded, which can differ from the bytes it takes in the file.
    WORD length = 0;
    BYTE kind = 0;
};

// Deferred means an object head was put back for the next read; Attached means a record that ends
// the search for data following a member. End covers both the end record and running out of bytes,
// which ended_ and eof_ tell apart.
enum class Outcome { Object, Deferred, Attached, End, Other, Failed };

// Walks the bytes once, front to back, with at_ at the next unread byte and at most one head held
// back in pending_. Every record decodes into the same body_, so a body must be used up before the
// next record is read.
class Parser {
  public:
    Parser(std::span<const BYTE> bytes, ObjectHeap& heap) : bytes_(bytes), heap_(heap) {}

    int Run(MgxRecordList& top, MgxDrawing& out) {
        Head head;
        // The file has to start with the bytes 01 FF 02: length 1, kind 255, value 2. Any failure
        // up to here means "not a drawing", whereas later ones report malformed data or lack of
        // memory.
        if (!ReadHead(head) || head.kind != kKindHeader || head.length != 1 ||
            at_ >= bytes_.size() || bytes_[at_] != 2) {
            return MGX_STATUS_NOT_DRAWING;
        }
        ++at_;
        for (;;) {
            // Points, text and ID text arrive as separate records after their object, so each call
            // may add to the last object of `top` instead of appending one.
            const Outcome outcome = ReadRecord(top, true, 0);
            if (outcome == Outcome::Failed) {
                return status_;
            }
            if (outcome == Outcome::End) {
                break;
            }
        }
        if (!ended_) {
            return MGX_STATUS_MALFORMED;  // cut short before the end record
        }
        // Set only on success, so a failed parse leaves the caller's page colour and view as they
        // were. Of several page or view records the last one counts.
        out.pageColor = pageColor_;
        out.view = view_;
        return MGX_STATUS_OK;
    }

  private:
    bool Fail(int status) {
        status_ = status;
        return false;
    }

    // False at the end of the bytes (`eof_`) or inside a head (malformed).
    bool ReadHead(Head& head) {
        if (pending_) {
            head = *pending_;
            pending_.reset();
            return true;
        }
        if (at_ >= bytes_.size()) {
            eof_ = true;
            return false;
        }
        // A first byte of FF announces a 16-bit length, low byte first: FF 2C 01 07 is an object
        // record of 300 bytes. Otherwise the first byte is the length itself, 0 to 254.
        std::size_t need = bytes_[at_] == 0xFF ? 4 : 2;
        if (bytes_.size() - at_ < need) {
            return Fail(MGX_STATUS_MALFORMED);
        }
        if (need == 4) {
            head.length = WORD(bytes_[at_ + 1] | (bytes_[at_ + 2] << 8));
        } else {
            head.length = bytes_[at_];
        }
        head.kind = bytes_[at_ + need - 1];
        at_ += need;
        return true;
    }

    // Decodes a body of `length` bytes; a run reaching past it stores only what fits.
    bool Body(WORD length, std::vector<BYTE>& out) {
        out.clear();
        out.reserve(length);
        while (out.size() < length) {
            if (at_ >= bytes_.size()) {
                return Fail(MGX_STATUS_MALFORMED);
            }
            // FF starts a run of a count and a value, so FF 05 00 yields five zeros and a literal
            // FF has to be stored as a run too. Other bytes stand for themselves.
            const BYTE b = bytes_[at_++];
            if (b != 0xFF) {
                out.push_back(b);
                continue;
            }
            if (bytes_.size() - at_ < 2) {
                return Fail(MGX_STATUS_MALFORMED);
            }
            const std::size_t count = std::min<std::size_t>(bytes_[at_], length - out.size());
            out.insert(out.end(), count, bytes_[at_ + 1]);
            at_ += 2;
        }
        return true;
    }

    static MgxObjectRecord* Last(MgxRecordList& list) {
        return list.empty() ? nullptr : &list.back();
    }

    // Reads one record and applies it to the last object of `list`. With `wanted` true an object
    // is read and appended; with false the caller is looking for data of the object it just got,
    // so an object head is put back instead.
    Outcome ReadRecord(MgxRecordList& list, bool wanted, int depth) {
        Head head;
        if (!ReadHead(head)) {
            return eof_ ? Outcome::End : Outcome::Failed;
        }
        if (head.kind == kKindObject && !wanted) {
            pending_ = head;
            return Outcome::Deferred;
        }
        if (head.kind == kKindObject) {
            return ObjectRecord(list, head, depth) ? Outcome::Object : Outcome::Failed;
        }
        if (!Body(head.length, body_)) {
            return Outcome::Failed;
        }
        MgxObjectRecord* last = Last(list);
        switch (head.kind) {
            case kKindEnd:
                ended_ = true;
                return Outcome::End;
            case kKindPage:
                if (body_.size() >= 4) {
                    pageColor_ = Dword(0);
                }
                return Outcome::Other;
            // Reported as Other even when no object is wanted, so the search in ObjectRecord goes
            // on past the ID text to the points or text behind it.
            case kKindIdText:
                if (last) {
                    if (last->idText) {
                        MemFree(last->idText);
                    }
                    last->idText = BlockOf(body_, true);
                    if (!last->idText) {
                        return Failed(MGX_STATUS_NO_MEMORY);
                    }
                }
                return Outcome::Other;
            case kKindPoints:
                if (!PointsRecord(last)) {
                    return Outcome::Failed;
                }
                return wanted ? Outcome::Other : Outcome::Attached;
            case kKindText:
                if (!TextRecord(last)) {
                    return Outcome::Failed;
                }
                return wanted ? Outcome::Other : Outcome::Attached;
            case kKindView:
                if (body_.size() >= 8) {
                    STR_ZOOM view;
                    view.windowOrgX = Word(0);
                    view.windowOrgY = Word(2);
                    view.windowExtX = Word(4);
                    view.windowExtY = Word(6);
                    view_ = view;
                }
                return wanted ? Outcome::Other : Outcome::Attached;
            case kKindFont:
                if (body_.size() >= kFontBody) {
                    // Kept in file order, because MapFont falls back on the first one. Shorter
                    // bodies are ignored, which lets MapFont read at fixed offsets.
                    fonts_.emplace_back(body_.begin(), body_.begin() + kFontBody);
                }
                return wanted ? Outcome::Other : Outcome::Attached;
            case kKindAttached20:
            case kKindAttached32:
                return wanted ? Outcome::Other : Outcome::Attached;
            default:
                return Outcome::Other;
        }
    }

    Outcome Failed(int status) {
        status_ = status;
        return Outcome::Failed;
    }

    // Reads a signed little-endian word; the caller has to check that body_ reaches at + 1.
    std::int16_t Word(std::size_t at) const {
        return std::int16_t(body_[at] | (body_[at + 1] << 8));
    }
    DWORD Dword(std::size_t at) const {
        // The casts to WORD stop sign extension: bytes FF FF 00 00 give 0x0000FFFF, where a plain
        // widening of -1 would set the upper half as well.
        return DWORD(WORD(Word(at))) | (DWORD(WORD(Word(at + 2))) << 16);
    }

    // The points of the last object: a body of exactly its point count.
    bool PointsRecord(MgxObjectRecord* last) {
        // Points after an object that has none are skipped, not treated as an error.
        if (!last || !HasPoints(last->bytes[0])) {
            return true;
        }
        const WORD count = RecordWord(*last, MGX_POINT_COUNT);
        // Each point is two 16-bit words, so a count of 3 needs exactly 12 bytes. A mismatch is
        // refused, since later code sizes its access to the block by the count.
        if (body_.size() != std::size_t(count) * 4) {
            return Fail(MGX_STATUS_MALFORMED);
        }
        if (last->points) {
            MemFree(last->points);
        }
        last->points = BlockOf(body_, false);
        // With a count of 0 a null block is no failure.
        return last->points || count == 0 ? true : Fail(MGX_STATUS_NO_MEMORY);
    }

    // The text of the last object: a body of exactly its text length.
    bool TextRecord(MgxObjectRecord* last) {
        if (!last || (last->bytes[0] != KIND_TEXT && last->bytes[0] != KIND_TEXT_BLOCK)) {
            return true;
        }
        if (body_.size() != RecordWord(*last, MGX_TEXT_LENGTH)) {
            return Fail(MGX_STATUS_MALFORMED);
        }
        if (last->text) {
            MemFree(last->text);
        }
        last->text = BlockOf(body_, true);
        if (!last->text) {
            return Fail(MGX_STATUS_NO_MEMORY);
        }
        // Byte 36 changes from the file's font index to the program's table position. This happens
        // when the text arrives, so the font records must come before it in the file.
        last->bytes[36] = MapFont(last->bytes[36]);
        return true;
    }

    // The program's font-table position of the face the file gives the font index.
    BYTE MapFont(BYTE index) const {
        if (fonts_.empty()) {
            return 0;
        }
        // An index that no font record carries takes the first font. Position 0 is the answer when
        // the file has no fonts or the program lacks the face.
        const std::vector<BYTE>* font = &fonts_.front();
        for (const auto& f : fonts_) {
            if (f[0] == index) {
                font = &f;
                break;
            }
        }
        char face[LF_FACESIZE] = {};
        std::memcpy(face, font->data() + kFaceAt, LF_FACESIZE - 1);
        int position = 0;
        return FindFontByFace(Fonts, face, position) ? BYTE(position) : 0;
    }

    // Appends one object and, for a container, reads its members recursively into a list of its
    // own. It returns false with status_ set on failure, but what was read so far stays in `list`
    // so the caller can free it.
    bool ObjectRecord(MgxRecordList& list, const Head& head, int depth) {
        if (!Body(head.length, body_)) {
            return false;
        }
        BYTE* slot = heap_.AllocateSlot();
        if (!slot) {
            return Fail(MGX_STATUS_NO_MEMORY);
        }
        // A body longer than the record keeps the record's bytes; a shorter one leaves the rest 0.
        std::copy_n(body_.begin(), std::min(body_.size(), MGX_RECORD_SIZE), slot);
        list.push_back(MgxObjectRecord{});
        const std::size_t index = list.size() - 1;
        list[index].bytes = slot;
        const BYTE kind = slot[0];
        // These kinds are only marked here and still parsed in full, which keeps the member count
        // and the position in the bytes right.
        list[index].dropped = kind == KIND_ARC || kind == KIND_BITMAP || kind == KIND_LINK_SYMBOL;
        if (!IsContainer(kind)) {
            return true;
        }
        // Top-level objects have depth 0. The limit keeps nested containers in a file from driving
        // the recursion without bound.
        if (depth >= MGX_MAX_DEPTH) {
            return Fail(MGX_STATUS_MALFORMED);
        }
        Head next;
        // A container's own ID text stands directly behind its record. It has to be taken here,
        // because once members are being read an ID text goes to the last member. Any other head
        // is put back.
        if (ReadHead(next)) {
            if (next.kind == kKindIdText) {
                if (!Body(next.length, body_)) {
                    return false;
                }
                list[index].idText = BlockOf(body_, true);
                if (!list[index].idText) {
                    return Fail(MGX_STATUS_NO_MEMORY);
                }
            } else {
                pending_ = next;
            }
        } else if (!eof_) {
            return false;
        }
        const WORD count =
            RecordWord(list[index], kind == KIND_GROUP ? MGX_GROUP_COUNT : MGX_PATH_COUNT);
        MgxRecordList members;
        bool ok = true;
        // The count covers direct members; a nested container consumes its own inside ReadRecord.
        // Records that are not objects pass without raising n.
        for (WORD n = 0; ok && n < count && !ended_ && !eof_;) {
            Outcome outcome = ReadRecord(members, true, depth + 1);
            if (outcome == Outcome::Failed) {
                ok = false;
                break;
            }
            if (outcome == Outcome::Object || outcome == Outcome::End) {
                ++n;
            }
            if (outcome == Outcome::End) {
                break;
            }
            if (outcome != Outcome::Object) {
                continue;
            }
            // Fetches the data that follows the member just read. Without this the last member's
            // points or text would be read after the loop has ended, when the container is the
            // last object of its list, and would be lost to the member.
            do {
                outcome = ReadRecord(members, false, depth + 1);
            } while (outcome == Outcome::Other);
            if (outcome == Outcome::Failed) {
                ok = false;
            }
        }
        // Done on failure too, so that the members' blocks hang on the tree that FreeRecordBlocks
        // walks.
        list[index].members = std::move(members);
        return ok;
    }

    std::span<const BYTE> bytes_;
    std::size_t at_ = 0;
    ObjectHeap& heap_;
    // A head already read but not yet used; at_ is past it, and the next ReadHead returns it
    // first.
    std::optional<Head> pending_;
    std::vector<BYTE> body_;
    std::vector<std::vector<BYTE>> fonts_;
    std::optional<COLORREF> pageColor_;
    std::optional<STR_ZOOM> view_;
    bool ended_ = false;
    bool eof_ = false;
    // The default covers failures that set no status of their own.
    int status_ = MGX_STATUS_MALFORMED;
};

}  // namespace

MgxDrawing::~MgxDrawing() {
    FreeDetachedObjectList(objects);
}

int ParseMicrografxDrawing(std::span<const BYTE> bytes, MgxDrawing& out) {
    // The records of `top` point into this heap, so it has to outlive them and their conversion to
    // objects.
    std::unique_ptr<ObjectHeap> heap = NewObjectHeap(GMEM_MOVEABLE, MGX_READER_SLOTS);
    if (!heap) {
        return MGX_STATUS_NO_MEMORY;
    }
    MgxRecordList top;
    Parser parser(bytes, *heap);
    int status = parser.Run(top, out);
    if (status == MGX_STATUS_OK && !RecordListToObjectList(top, out.objects)) {
        FreeDetachedObjectList(out.objects);
        status = MGX_STATUS_NO_MEMORY;
    }
    // Runs for every outcome, since a failed parse also leaves blocks on the records it had read.
    FreeRecordBlocks(top);
    return status;
}

// Shows the message for each failure itself, so callers need only act on the status.
int LoadMicrografxDrawing(HWND owner, const char* fileName, MgxDrawing& drawing) {
    std::vector<BYTE> bytes;
    if (!ReadWholeFile(fileName, bytes, MGX_MAX_FILE)) {
        ShowMessage(owner, MSG_FILE_ERROR);
        return MGX_STATUS_NO_FILE;
    }
    HCURSOR previous = SetCursor(LoadCursor(HINSTANCE{}, IDC_WAIT));
    const int status = ParseMicrografxDrawing(bytes, drawing);
    SetCursor(previous);
    if (status != MGX_STATUS_OK) {
        ShowMessage(owner, status == MGX_STATUS_NO_MEMORY ? MSG_NO_MEMORY : MSG_INVALID_FORMAT);
    }
    return status;
}

void InstallMicrografxDrawing(MgxDrawing& drawing, ObjectList& list, bool append) {
    if (!append) {
        FreeObjectList(list);
    }
    // The drawing frees its list when it is destroyed, so the merge must leave none of the moved
    // objects in it.
    MergeObjectLists(list, drawing.objects);
    if (!MgxReadingForLink && Wnd) {
        if (drawing.pageColor) {
            Wnd->pageColor = *drawing.pageColor;
        }
        if (drawing.view) {
            const STR_ZOOM& v = *drawing.view;
            // A view of four zeros selects entry 0 instead of being stored as a window without
            // extent.
            if (v.windowOrgX == 0 && v.windowOrgY == 0 && v.windowExtX == 0 && v.windowExtY == 0) {
                ViewIndex = 0;
            } else {
                STR_ZOOM& entry = Views.views[1];
                entry.windowOrgX = v.windowOrgX;
                entry.windowOrgY = v.windowOrgY;
                entry.windowExtX = v.windowExtX;
                entry.windowExtY = v.windowExtY;
                // The file holds only the window origin and extent, so the viewport extent is
                // taken from entry 0.
                entry.viewportExtX = Views.views[0].viewportExtX;
                entry.viewportExtY = Views.views[0].viewportExtY;
                ViewIndex = 1;
            }
        }
        if (Wnd->canvasWindow) {
            InvalidateRect(Wnd->canvasWindow, nullptr, TRUE);
        }
    }
}

int ReadMicrografxDrawing(HWND owner, const char* fileName, ObjectList& list, bool append) {
    MgxDrawing drawing;
    const int status = LoadMicrografxDrawing(owner, fileName, drawing);
    // The old list is freed inside the install, so a file that cannot be read leaves the drawing
    // untouched.
    if (status == MGX_STATUS_OK) {
        InstallMicrografxDrawing(drawing, list, append);
    }
    return status;
}

// Writing ------------------------------------------------------------------------------------

void WriteMgxRecord(std::vector<BYTE>& out, std::span<const BYTE> body, BYTE kind) {
    const std::size_t length = body.size();
    // One byte can state lengths up to 254, since FF marks the long form; a body of 300 bytes
    // starts FF 2C 01. The length is that of the body before encoding.
    if (length <= 254) {
        out.push_back(BYTE(length));
    } else {
        out.insert(out.end(), {BYTE(0xFF), BYTE(length & 0xFF), BYTE((length >> 8) & 0xFF)});
    }
    out.push_back(kind);
    // Bodies of these kinds go out as they are; the others are run-length encoded.
    if (kind >= 96 && kind <= 160) {
        out.insert(out.end(), body.begin(), body.end());
    } else {
        EncodeRle(body, out);
    }
}

namespace {

// Writes each record in the order Parser expects: object, ID text, points or text, then members.
// It may change the records it is given, so they have to be copies.
class Writer {
  public:
    Writer(std::vector<BYTE>& out, BYTE version) : out_(out), version_(version) {}

    bool Record(MgxObjectRecord& record) {
        // A reference into the record, so the new kind is both written out and seen by the point
        // test below.
        BYTE& kind = record.bytes[0];
        // An open Bezier becomes a polyline in either version, a closed one a polygon only in
        // version 1. The point block itself goes out unchanged.
        if (kind == KIND_BEZIER || (kind == KIND_CLOSED_BEZIER && version_ == 1)) {
            kind = kind == KIND_BEZIER ? KIND_POLYLINE : KIND_POLYGON;
            BoundsFromPoints(record);
        }
        WriteMgxRecord(out_, {record.bytes, MGX_RECORD_SIZE}, kKindObject);
        if (record.idText) {
            MemLockGuard id(record.idText);
            if (!id) {
                return false;
            }
            const auto size = std::size_t(GlobalSize(record.idText));
            // Written up to its terminator and without it; the reader adds the zero again.
            WriteMgxRecord(out_, {id.get(), strnlen(id.get<const char>(), size)}, kKindIdText);
        }
        if (IsPointKind(kind)) {
            const std::size_t bytes = std::size_t(RecordWord(record, MGX_POINT_COUNT)) * 4;
            if (!Block(record.points, bytes, kKindPoints)) {
                return false;
            }
        } else if (kind == KIND_TEXT) {
            if (!Block(record.text, RecordWord(record, MGX_TEXT_LENGTH), kKindText)) {
                return false;
            }
        }
        for (MgxObjectRecord& member : record.members) {
            if (!Record(member)) {
                return false;
            }
        }
        return true;
    }

  private:
    bool Block(HGLOBAL block, std::size_t bytes, BYTE kind) {
        // An empty record is written without looking at the block, so a null handle is allowed for
        // a count of 0.
        if (bytes == 0) {
            WriteMgxRecord(out_, {}, kind);
            return true;
        }
        MemLockGuard lock(block);
        if (!lock || GlobalSize(block) < bytes) {
            return false;
        }
        WriteMgxRecord(out_, {lock.get(), bytes}, kind);
        return true;
    }

    // A Bezier written as a polyline or polygon: its rectangle is the box of its points, at
    // its origin on the side of the origin the rectangle had.
    static void BoundsFromPoints(MgxObjectRecord& record) {
        const WORD count = RecordWord(record, MGX_POINT_COUNT);
        if (!record.points || count == 0) {
            return;
        }
        MemLockGuard lock(record.points);
        if (!lock || GlobalSize(record.points) < DWORD(count) * 4) {
            return;
        }
        std::vector<POINT> points(count);
        const BYTE* p = lock.get();
        for (WORD i = 0; i < count; ++i, p += 4) {
            // The casts keep negative coordinates: FF FF is -1, not 65535.
            points[i] = {std::int16_t(p[0] | (p[1] << 8)), std::int16_t(p[2] | (p[3] << 8))};
        }
        RECT box;
        PointArrayBounds(box, points);
        const auto word = [&record](std::size_t at) {
            return std::int16_t(RecordWord(record, at));
        };
        const int ox = word(2), oy = word(4);
        const int w = box.right - box.left, h = box.bottom - box.top;
        // Words 2 and 4 are the origin, 6 and 8 one corner, 10 and 12 the opposite one. With
        // origin x 100 and a box 40 wide, word 6 equal to 100 gives 100 to 140; any other value
        // gives 60 to 100.
        const bool left = ox == word(6), top = oy == word(8);
        SetRecordWord(record, 6, left ? ox : ox - w);
        SetRecordWord(record, 10, left ? ox + w : ox);
        SetRecordWord(record, 8, top ? oy : oy - h);
        SetRecordWord(record, 12, top ? oy + h : oy);
    }

    std::vector<BYTE>& out_;
    BYTE version_;
};

// Low byte first; a negative value is stored in two's complement, so -2 becomes FE FF.
void PutWord(std::vector<BYTE>& out, int value) {
    out.push_back(BYTE(value & 0xFF));
    out.push_back(BYTE((value >> 8) & 0xFF));
}

bool HasTopLevelBezier(const ObjectList& list) {
    return AnyInList(list, [](const DrawingObject& object) {
        return object.kind == KIND_BEZIER || object.kind == KIND_CLOSED_BEZIER;
    });
}

}  // namespace

bool BuildMicrografxDrawing(const ObjectList& list, BYTE version, std::vector<BYTE>& out) {
    std::unique_ptr<ObjectHeap> heap = NewObjectHeap(0, MGX_WRITER_SLOTS);
    if (!heap) {
        return false;
    }
    MgxRecordList records;
    CopyObjectListToHeap(*heap, list, records);
    // Fewer records than objects means the copy is incomplete. The bytes are still built, but the
    // result is false and they must not be used.
    const bool whole = records.size() == list.count;
    out.clear();
    WriteMgxRecord(out, std::vector<BYTE>{2}, kKindHeader);
    WriteMgxRecord(out, std::vector<BYTE>{0, 0, 1, 0}, kKindUnknown3);
    std::vector<BYTE> body;
    const COLORREF page = Wnd ? Wnd->pageColor : RGB(255, 255, 255);
    PutWord(body, int(page & 0xFFFF));
    PutWord(body, int(page >> 16));
    WriteMgxRecord(out, body, kKindPage);
    body.clear();
    const STR_ZOOM& view = Views.views[ViewIndex < VIEW_HISTORY_SIZE ? ViewIndex : 0];
    for (int v : {view.windowOrgX, view.windowOrgY, view.windowExtX, view.windowExtY}) {
        PutWord(body, v);
    }
    WriteMgxRecord(out, body, kKindView);
    // Before the objects, because the reader translates a text's font index as soon as it meets
    // the text.
    for (const std::vector<BYTE>& font : UsedFontBodies(list)) {
        WriteMgxRecord(out, font, kKindFont);
    }
    bool ok = whole;
    for (MgxObjectRecord& record : records) {
        // Record stands left of the && so that it still runs after an earlier failure.
        ok = Writer(out, version).Record(record) && ok;
    }
    // The reader rejects a file without this record as cut short.
    WriteMgxRecord(out, {}, kKindEnd);
    FreeRecordBlocks(records);
    return ok;
}

// Returns 0 when the file was written and 1 for a failure or a cancel; a cancel shows no message.
int ExportMgxDraw(HWND window, const char* fileName, const ObjectList& list) {
    // The version is asked for before the file is touched, so a cancel leaves it as it was.
    if (HasTopLevelBezier(list)) {
        RunModalDialog(window, App ? App->instance : HINSTANCE{}, KRV_MGXVERSION_DLGPROC,
                       "MGXVERSION");
        MgxExportVersion = BYTE(App ? App->linkChoice : 2);
    }
    const BYTE version = MgxExportVersion;
    MgxExportVersion = 2;
    if (version == 0) {
        return 1;
    }
    HCURSOR previous = SetCursor(LoadCursor(HINSTANCE{}, IDC_WAIT));
    std::vector<BYTE> bytes;
    const bool built = BuildMicrografxDrawing(list, version, bytes);
    const win16::HostPathResult path = win16::DosToHost(fileName);
    // The file is replaced only once the whole drawing has been built in memory, so a failed build
    // leaves the old file in place.
    const bool written = built && path.ok && win16::ReplaceHostFile(path.hostPath, bytes);
    SetCursor(previous);
    if (!written) {
        ShowMessage(window, MSG_INVALID_FORMAT);
        return 1;
    }
    return 0;
}

BOOL KRV_MGXVERSION_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    constexpr int kVersion1 = IDC_MGX_VERSION_1;
    constexpr int kVersion2 = IDC_MGX_VERSION_2;
    switch (message) {
        case WM_INITDIALOG:
            CheckRadioButton(dialog, kVersion1, kVersion2, kVersion2);
            // Matches the button checked above, so OK without a click means version 2.
            App->linkChoice = 2;
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case kVersion1:
                    App->linkChoice = 1;
                    CheckRadioButton(dialog, kVersion1, kVersion2, kVersion1);
                    return TRUE;
                case kVersion2:
                    App->linkChoice = 2;
                    CheckRadioButton(dialog, kVersion1, kVersion2, kVersion2);
                    return TRUE;
                default:
                    // The last callback sets the choice to 0, which ExportMgxDraw takes as a
                    // cancel.
                    return EndOkOrForget(
                        dialog, LOWORD(wParam), IDOK, [](HWND) { return true; },
                        [] { App->linkChoice = 0; });
            }
    }
    return FALSE;
}
