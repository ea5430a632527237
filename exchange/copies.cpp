/*
 * Turns drawing objects into fixed-size records in a slot heap and turns such records back into
 * objects. On the way out CopyObjectToHeap encodes an object into a slot, gives the record copies
 * of its points, text and id text, and recurses through CopyObjectListToHeap for groups and paths;
 * data symbols go through FlattenSymbol first. On the way back RecordToDrawingObject decodes the
 * bytes and moves the blocks out of the record, so FreeRecordBlocks afterwards finds just what was
 * not taken. Records point into heap slots, so the heap must outlive their use, while their blocks
 * are freed separately. UsedFontBodies works through used marks in the shared Fonts table.
 */
#include "exchange/copies.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "app/canvas.h"
#include "app/memory.h"
#include "app/objects.h"
#include "app/objectwalk.h"
#include "app/objrecord.h"
#include "app/shell.h"
#include "data/conditions.h"
#include "data/formularecord.h"
#include "draw/attributes.h"
#include "draw/duplicate.h"
#include "draw/fonts.h"
#include "draw/fontuse.h"
#include "draw/geometry.h"
#include "draw/groups.h"
#include "draw/rotate.h"
#include "draw/values.h"

// The heap ---------------------------------------------------------------------------------------

std::unique_ptr<ObjectHeap> NewObjectHeap(UINT flags, WORD slotsPerBlock) {
    std::unique_ptr<ObjectHeap> heap(new ObjectHeap(flags | GMEM_ZEROINIT, slotsPerBlock));
    // Zero slots per block is refused because used_ would equal slotsPerBlock_ at once and
    // AllocateSlot would hand out an address past an empty block.
    if (slotsPerBlock == 0 || !heap->AddBlock()) {
        return nullptr;
    }
    return heap;
}

// Every slot pointer dies here, including the bytes of records still in a list. The point, text
// and id blocks of those records are not touched and need FreeRecordBlocks.
ObjectHeap::~ObjectHeap() {
    for (HGLOBAL block : blocks_) {
        GlobalUnlock(block);
        GlobalFree(block);
    }
}

// Each block stays locked from here until the destructor, which keeps the addresses handed out by
// AllocateSlot fixed even for moveable memory. Members change only after both the allocation and
// the lock have succeeded, so a failure leaves the previous block current.
bool ObjectHeap::AddBlock() {
    HGLOBAL block = MemAlloc(flags_, DWORD(slotsPerBlock_) * MGX_SLOT_SIZE);
    if (!block) {
        return false;
    }
    BYTE* data = static_cast<BYTE*>(GlobalLock(block));
    if (!data) {
        GlobalFree(block);
        return false;
    }
    blocks_.push_back(block);
    current_ = data;
    used_ = 0;
    return true;
}

BYTE* ObjectHeap::AllocateSlot() {
    if (!current_ || used_ == slotsPerBlock_) {
        if (!AddBlock()) {
            return nullptr;
        }
    }
    // With 20 slots per block the calls return offsets 0, 81, 162 up to 1539, and the 21st call
    // starts a new block at offset 0.
    return current_ + MGX_SLOT_SIZE * used_++;
}

// Records -----------------------------------------------------------------------------------

WORD RecordWord(const MgxObjectRecord& record, std::size_t at) {
    // The result is unsigned; callers that need a coordinate or an angle cast it to std::int16_t,
    // so that FF FF reads as -1 and not 65535.
    return WORD(record.bytes[at] | (record.bytes[at + 1] << 8));
}

// Keeps the low 16 bits and drops the rest: -2 is stored as FE FF, and 65537 would be stored as 1.
void SetRecordWord(MgxObjectRecord& record, std::size_t at, int value) {
    record.bytes[at] = BYTE(value & 0xFF);
    record.bytes[at + 1] = BYTE((value >> 8) & 0xFF);
}

namespace {

// Four words from byte 41 to 48, meaningful in group records only. Points and paths keep their
// counts in the same bytes (41 and 43), so the kind has to be known before this offset is written.
constexpr std::size_t kGroupBounds = 41;

HGLOBAL NewTextBlock(const std::string& text);

void SetRecordRect(MgxObjectRecord& record, std::size_t at, const RECT& rect) {
    SetRecordWord(record, at, rect.left);
    SetRecordWord(record, at + 2, rect.top);
    SetRecordWord(record, at + 4, rect.right);
    SetRecordWord(record, at + 6, rect.bottom);
}

// The rectangle moved to (0, 0): {10, 20, 110, 70} gives {0, 0, 100, 50}.
RECT SizeRect(const RECT& rect) {
    return {0, 0, std::int16_t(rect.right - rect.left), std::int16_t(rect.bottom - rect.top)};
}

// The 68 bytes of the object in a new slot; the blocks and members are the caller's.
MgxObjectRecord* NewRecord(ObjectHeap& heap, const DrawingObject& object, MgxRecordList& out) {
    BYTE* slot = heap.AllocateSlot();
    if (!slot) {
        return nullptr;
    }
    // Only the first OBJECT_RECORD_SIZE bytes are written; the rest of the 78 keep the zeros the
    // heap filled in.
    EncodeObjectRecord(object, std::span<BYTE>(slot, OBJECT_RECORD_SIZE));
    out.push_back(MgxObjectRecord{});
    out.back().bytes = slot;
    // The pointer goes into the vector, so it is good only until the next record is appended to
    // the same list. Appending to the record's own members does not disturb it.
    return &out.back();
}

// A group record around the copies of `members`: its origin and rectangle those of `box`,
// relative bounds its size.
MgxObjectRecord* NewGroupRecord(ObjectHeap& heap, const DrawingObject& source, POINT origin,
                                const RECT& box, MgxRecordList& out) {
    // Only the pen style bits of the source's flags are carried over. The member count is left to
    // the caller, who knows it once the members have been copied.
    DrawingObject group;
    group.kind = KIND_GROUP;
    group.flags = source.flags & OBJECT_PEN_STYLE_MASK;
    group.originX = std::int16_t(origin.x);
    group.originY = std::int16_t(origin.y);
    group.rect = box;
    group.angle = source.angle;
    group.penColor = source.penColor;
    group.backgroundColor = source.backgroundColor;
    MgxObjectRecord* record = NewRecord(heap, group, out);
    if (record) {
        SetRecordRect(
            *record, kGroupBounds,
            {0, 0, std::int16_t(box.right - origin.x), std::int16_t(box.bottom - origin.y)});
    }
    return record;
}

// A value line as a text record, relative to the group's origin.
void ValueTextRecord(ObjectHeap& heap, const ValueLine& line, POINT origin, MgxRecordList& out) {
    // The length is encoded before the text block exists, so it is set back to 0 if the block
    // cannot be made; otherwise the record would promise characters it does not have. When no slot
    // can be had, the line is left out.
    DrawingObject text;
    text.kind = KIND_TEXT;
    text.flags = line.style & (TEXT_STYLE_BITS | TEXT_OPAQUE);
    text.rect = line.rect;
    OffsetRect(&text.rect, -origin.x, -origin.y);
    text.originX = std::int16_t(text.rect.left);
    text.originY = std::int16_t(text.rect.top);
    text.penColor = line.textColor;
    text.backgroundColor = line.background;
    text.area.text = {HGLOBAL{},
                      line.font,
                      WORD(line.text.size()),
                      std::int16_t(line.height),
                      std::int16_t(line.width),
                      0};
    MgxObjectRecord* record = NewRecord(heap, text, out);
    if (record) {
        record->text = NewTextBlock(line.text);
        if (!record->text) {
            SetRecordWord(*record, MGX_TEXT_LENGTH, 0);
        }
    }
}

// The applied Based On look of a table or formula symbol; false when it has none.
bool AppliedLook(const DrawingObject& symbol, ConditionLook& look) {
    // Other kinds leave the block null and so report no look.
    HGLOBAL block{};
    if (symbol.kind == KIND_RECORD_SYMBOL) {
        block = symbol.area.record.look;
    } else if (symbol.kind == KIND_FORMULA_SYMBOL) {
        block = symbol.area.formula.look;
    }
    return block && ReadLookBlock(block, look);
}

// The symbol's graphic copied with its applied look written in for good, so that the copy shows
// what the drawing shows without the conditions that made it.
void CopySymbolMembers(ObjectHeap& heap, const DrawingObject& symbol, const ObjectList& members,
                       MgxRecordList& out) {
    ConditionLook look;
    if (!AppliedLook(symbol, look)) {
        CopyObjectListToHeap(heap, members, out);
        return;
    }
    // The look is applied to a duplicate because it changes the objects, and the drawing's own
    // members must stay as they are. The duplicate can go once its records are made, since they
    // hold their own copies.
    ObjectList own{};
    DuplicateObjectList(own, members);
    ApplyLookToObjectList(own, look);
    CopyObjectListToHeap(heap, own, out);
    FreeDetachedObjectList(own);
}

// A data symbol as a group of its graphic: an outer group at its rectangle holding an inner
// group with the symbol's origin, rectangle and stretch, which holds the copied members.
bool FlattenSymbol(ObjectHeap& heap, const DrawingObject& symbol, MgxRecordList& out) {
    // Appends exactly one record to `out`; everything else goes into its members, which keeps
    // `outer` valid throughout and lets the caller find it with out.back(). Only failing to get
    // the outer record makes it return false; a missing inner group or value text just leaves the
    // group with fewer members.
    const RECT& r = symbol.rect;
    const POINT outerOrigin{r.left, r.top};
    MgxObjectRecord* outer = NewGroupRecord(heap, symbol, outerOrigin, r, out);
    if (!outer) {
        return false;
    }
    const ObjectList* members = symbol.Members();
    if (symbol.kind == KIND_LINK_SYMBOL) {
        // A link symbol keeps its own origin; its members are relative to it.
        outer->bytes[0] = KIND_GROUP;
        // Moves the group's origin from the rectangle's corner to the symbol's own, with the
        // bounds relative to it: for r.left 100 and originX 90 the left bound is 10. The members
        // can then be copied unshifted, with no inner group.
        SetRecordWord(*outer, 2, symbol.originX);
        SetRecordWord(*outer, 4, symbol.originY);
        SetRecordRect(
            *outer, kGroupBounds,
            {std::int16_t(r.left - symbol.originX), std::int16_t(r.top - symbol.originY),
             std::int16_t(r.right - symbol.originX), std::int16_t(r.bottom - symbol.originY)});
        if (members) {
            CopyObjectListToHeap(heap, *members, outer->members);
        }
        SetRecordWord(*outer, MGX_GROUP_COUNT, int(outer->members.size()));
        return true;
    }
    // A record or formula symbol that shows values: the group covers them, and they become texts.
    std::vector<ValueLine> lines;
    RECT area = r;
    POINT origin = outerOrigin;
    // Working out the value lines takes a canvas DC, so without a window the symbol is flattened
    // as its graphic alone.
    if ((symbol.kind == KIND_RECORD_SYMBOL || symbol.kind == KIND_FORMULA_SYMBOL) && Wnd) {
        const CanvasDC base(0);
        const bool formula = symbol.kind == KIND_FORMULA_SYMBOL;
        lines = formula ? FormulaValueLines(symbol, FormulaDisplayOf(symbol), base,
                                            CanvasDrawSettings())
                        : RecordValueLines(symbol, base, CanvasDrawSettings());
        if (!lines.empty()) {
            // The value area is stored relative to the symbol's top-left corner, hence the offset.
            // With r.left 100 and a stored left of -20, area.left and origin.x become 80.
            area = formula ? symbol.area.formula.valueArea : symbol.area.record.valueArea;
            OffsetRect(&area, r.left, r.top);
            origin = {area.left, area.top};
            SetRecordWord(*outer, 2, origin.x);
            SetRecordWord(*outer, 4, origin.y);
            SetRecordRect(*outer, 6, area);
            SetRecordRect(*outer, kGroupBounds, SizeRect(area));
        }
    }
    // Positions are taken relative to the outer origin, which may have moved to the value area.
    // With r.left 100 and origin.x 80 the inner rectangle starts at 20, so the graphic stays where
    // it was in the drawing.
    DrawingObject inner;
    inner.kind = KIND_GROUP;
    inner.originX = std::int16_t(symbol.originX - origin.x);
    inner.originY = std::int16_t(symbol.originY - origin.y);
    inner.rect = r;
    OffsetRect(&inner.rect, -origin.x, -origin.y);
    inner.stretchX = symbol.stretchX;
    inner.stretchY = symbol.stretchY;
    inner.penColor = symbol.penColor;
    inner.backgroundColor = symbol.backgroundColor;
    // `g` points into outer->members and must not be used after the value texts are appended
    // there, as that can move the vector's contents. Its count is therefore finished first.
    MgxObjectRecord* g = NewRecord(heap, inner, outer->members);
    if (g) {
        SetRecordRect(*g, kGroupBounds, SizeRect(r));
        if (members) {
            CopySymbolMembers(heap, symbol, *members, g->members);
        }
        SetRecordWord(*g, MGX_GROUP_COUNT, int(g->members.size()));
        // The stretch went to the inner group.
        SetRecordWord(*outer, 16, 0);
        SetRecordWord(*outer, 18, 0);
    }
    for (const ValueLine& line : lines) {
        ValueTextRecord(heap, line, origin, outer->members);
    }
    // Counted from the records really made, after the texts were added, so members lost to lack of
    // memory are not promised.
    SetRecordWord(*outer, MGX_GROUP_COUNT, int(outer->members.size()));
    return true;
}

HGLOBAL NewTextBlock(const std::string& text) {
    // One byte more than the text, and zero-filled, which supplies the terminating zero that the
    // copy below does not write.
    HGLOBAL block = MemAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(text.size() + 1));
    if (block) {
        MemLockGuard lock(block);
        if (lock) {
            std::memcpy(lock.get(), text.data(), text.size());
        }
    }
    return block;
}

}  // namespace

// A failed copy of points, text or members does not fail the object: the record stays, with its
// count or length matching what it really holds. Only a missing slot returns false.
bool CopyObjectToHeap(ObjectHeap& heap, const DrawingObject& object, MgxRecordList& out) {
    MgxObjectRecord* record = nullptr;
    switch (object.kind) {
        case KIND_RECORD_SYMBOL:
        case KIND_LINK_SYMBOL:
        case KIND_FORMULA_SYMBOL:
            if (!FlattenSymbol(heap, object, out)) {
                return false;
            }
            // The outer group. object.kind is still the symbol's kind, so the group branch below
            // does not run again on it, but the id text and the rotation are still added.
            record = &out.back();
            break;
        default:
            record = NewRecord(heap, object, out);
            if (!record) {
                return false;
            }
            break;
    }
    MgxObjectRecord& r = *record;
    const BYTE kind = object.kind;
    if (IsPointKind(kind)) {
        // Four bytes a point: two 16-bit coordinates.
        r.points =
            CopyBytes(object.area.points.points, DWORD(object.area.points.pointCount) * 4, false);
        if (!r.points) {
            SetRecordWord(r, MGX_POINT_COUNT, 0);
        }
    } else if (kind == KIND_TEXT || kind == KIND_TEXT_BLOCK) {
        // Both text kinds are written as plain text.
        r.bytes[0] = KIND_TEXT;
        r.text = CopyBytes(object.area.text.text, object.area.text.length, true);
        if (!r.text) {
            SetRecordWord(r, MGX_TEXT_LENGTH, 0);
        }
    } else if (kind == KIND_GROUP || kind == KIND_CLOSED_PATH || kind == KIND_OPEN_PATH) {
        CopyObjectListToHeap(heap, *object.Members(), r.members);
        SetRecordWord(r, kind == KIND_GROUP ? MGX_GROUP_COUNT : MGX_PATH_COUNT,
                      int(r.members.size()));
        // Paths must not get these bounds: the eight bytes from 41 would overwrite the path count
        // at 43.
        if (kind == KIND_GROUP) {
            SetRecordRect(r, kGroupBounds, SizeRect(object.rect));
        }
    } else if (kind == KIND_ROUND_RECTANGLE) {
        // The record carries a single corner measure, and the height is the one written.
        // RecordToDrawingObject sets the height from the width, so a corner that was 12 by 8 comes
        // back with both sides equal.
        SetRecordWord(r, MGX_CORNER_WIDTH, object.area.box.cornerHeight);
    }
    if (object.idText) {
        r.idText = CopyBytes(object.idText, TextLength(object.idText), true);
    }
    // Whole degrees become tenths, and a turned object also gets half its size as centre: 200 by
    // 100 at 90 degrees gives 900, 100 and 50. An unturned one must have a zero centre, because a
    // nonzero one makes the conversion back shift its geometry.
    const int tenths = object.angle * 10;
    SetRecordWord(r, MGX_ROTATION, tenths);
    SetRecordWord(r, MGX_CENTER_X, tenths ? (object.rect.right - object.rect.left) / 2 : 0);
    SetRecordWord(r, MGX_CENTER_X + 2, tenths ? (object.rect.bottom - object.rect.top) / 2 : 0);
    for (std::size_t at : {60, 62, 68, 70, 72}) {
        SetRecordWord(r, at, 0);
    }
    return true;
}

void CopyObjectListToHeap(ObjectHeap& heap, const ObjectList& list, MgxRecordList& out) {
    // Results are ignored on purpose of the counts: an object without a slot is skipped and the
    // rest still copied, so callers count the records in `out`, not the objects in `list`.
    ForEachInList(list, [&](const DrawingObject& object) { CopyObjectToHeap(heap, object, out); });
}

// Conversion back -----------------------------------------------------------------------------

int SnapRecordRotation(int tenths) {
    // The remainder of a negative number is negative in C++, hence the second step: -900 becomes
    // 2700 and gives 270. The limits are not symmetric: 2300 still gives 180 and 2301 gives 270.
    const int t = ((tenths % 3600) + 3600) % 3600;
    if (t <= 450 || t >= 3150) {
        return 0;
    }
    if (t <= 1350) {
        return 90;
    }
    if (t <= 2300) {
        return 180;
    }
    return 270;
}

namespace {

// Asked only about kinds that are not fillable and so have no fill style to check; true makes
// RecordToDrawingObject clear the opaque flag. Kinds 22, 27 and 28 answer false and keep it.
bool KeepsNoFill(BYTE kind) {
    return kind == 7 || kind == 12 || kind == 21 || (kind >= 23 && kind <= 26) || kind > 28;
}

void ShiftPoints(HGLOBAL points, WORD count, int dx, int dy) {
    if (!points) {
        return;  // a record whose point array the file never supplied
    }
    MemLockGuard lock(points);
    // The count comes from the record and the block may be smaller; in that case no point is moved
    // at all.
    if (!lock || GlobalSize(points) < DWORD(count) * 4) {
        return;
    }
    BYTE* p = lock.get();
    for (WORD i = 0; i < count; ++i, p += 4) {
        for (int axis = 0; axis < 2; ++axis) {
            // Read as signed so that negative coordinates move correctly: FF FF is -1, and a shift
            // of 3 stores 02 00. A sum beyond 16 bits wraps.
            const int v = std::int16_t(p[2 * axis] | (p[2 * axis + 1] << 8)) + (axis ? dy : dx);
            p[2 * axis] = BYTE(v & 0xFF);
            p[2 * axis + 1] = BYTE((v >> 8) & 0xFF);
        }
    }
}

void Shift(POINT& p, int dx, int dy) {
    p.x += dx;
    p.y += dy;
}

// An unrotated record's geometry given relative to a rotation centre.
void ShiftByCentreOffsets(DrawingObject& o, int dx, int dy) {
    if (IsPointKind(o.kind)) {
        ShiftPoints(o.area.points.points, o.area.points.pointCount, dx, dy);
    } else if (ObjectList* members = o.Members()) {
        OffsetObjectList(*members, dx, dy);
    } else if (o.kind == KIND_ARC || o.kind == KIND_PIE || o.kind == KIND_CHORD ||
               o.kind == KIND_ARC_REVERSED) {
        Shift(o.area.arc.start, dx, dy);
        Shift(o.area.arc.end, dx, dy);
    } else if (o.kind == KIND_PARABOLA || o.kind == KIND_CLOSED_PARABOLA) {
        Shift(o.area.parabola.start, dx, dy);
        Shift(o.area.parabola.apex, dx, dy);
        Shift(o.area.parabola.end, dx, dy);
    }
}

}  // namespace

DrawingObject* RecordToDrawingObject(MgxObjectRecord& record) {
    // Works on a copy of the bytes, so translating the file's Bezier kinds to the program's does
    // not alter the record.
    BYTE bytes[MGX_RECORD_SIZE];
    std::memcpy(bytes, record.bytes, MGX_RECORD_SIZE);
    if (bytes[0] == KIND_LINK_SYMBOL) {
        return nullptr;
    }
    if (bytes[0] == MGX_KIND_CLOSED_BEZIER) {
        bytes[0] = KIND_CLOSED_BEZIER;
    } else if (bytes[0] == MGX_KIND_BEZIER) {
        bytes[0] = KIND_BEZIER;
    }
    DrawingObject* o = NewDrawingObject();
    if (!o) {
        return nullptr;
    }
    DecodeObjectRecord(*o, bytes);
    if (o->kind == KIND_ROUND_RECTANGLE) {
        o->area.box.cornerHeight = o->area.box.cornerWidth;
    }
    // The id is a number in the record itself, for example 42 becoming "42". An id text block the
    // record may also hold stays with it, for FreeRecordBlocks.
    if (bytes[MGX_FLAGS] & MGX_NUMERIC_ID) {
        // A numeric symbol id is kept as the text of its number.
        o->idText = NewTextBlock(std::to_string(RecordWord(record, MGX_ID)));
        if (!o->idText) {
            FreeDrawingObject(o);
            return nullptr;
        }
    } else {
        o->idText = std::exchange(record.idText, HGLOBAL{});
    }
    if (IsPointKind(o->kind)) {
        // The exchange leaves null in the record, so the block has one owner and a later
        // FreeRecordBlocks cannot free it a second time. Without a block the decoded count is
        // cleared, or the object would claim points that do not exist.
        o->area.points.points = std::exchange(record.points, HGLOBAL{});
        if (!o->area.points.points) {
            o->area.points.pointCount = 0;
        }
    } else if (o->kind == KIND_TEXT || o->kind == KIND_TEXT_BLOCK) {
        o->area.text.text = std::exchange(record.text, HGLOBAL{});
        if (!o->area.text.text) {
            o->area.text.length = 0;
        }
    }
    if (ObjectList* members = o->Members()) {
        if (o->kind == KIND_GROUP || o->kind == KIND_CLOSED_PATH || o->kind == KIND_OPEN_PATH) {
            // One member that cannot be made gives up the whole group or path; a partly filled one
            // is never returned.
            if (!RecordListToObjectList(record.members, *members)) {
                SetObjectListParent(*members, o);
                FreeDrawingObject(o);
                return nullptr;
            }
            SetObjectListParent(*members, o);
        }
    }
    // The opaque flag is cleared when there is nothing to fill: a fillable kind with fill style 0,
    // or a kind named by KeepsNoFill.
    if (o->flags & OBJECT_OPAQUE) {
        const bool noFill =
            IsFillableKind(o->kind) ? o->area.filled.fillStyle == 0 : KeepsNoFill(o->kind);
        if (noFill) {
            o->flags &= ~OBJECT_OPAQUE;
        }
    }
    // The sign matters: the word 64636 is -900 and snaps to 270, whereas read unsigned it would
    // reduce to 3436 and snap to 0.
    const int tenths = std::int16_t(RecordWord(record, MGX_ROTATION));
    if (tenths == 0) {
        // An unrotated record with a centre has its geometry relative to that centre, so the
        // offsets are added here, before they are reset below. For a rotated record the geometry
        // is left alone and only the angle is taken.
        if (o->centerX != 0 || o->centerY != 0) {
            ShiftByCentreOffsets(*o, o->centerX, o->centerY);
        }
        o->angle = 0;
    } else {
        o->angle = std::int16_t(SnapRecordRotation(tenths));
    }
    ResetCenterOffsets(*o);
    if (o->kind == KIND_LINE) {
        LineEndsFromRect(*o);
    }
    return o;
}

// A failure does not stop the loop; later records are still converted. Blocks of skipped and
// failed records that were not taken over remain in `records`, so the caller should still pass the
// list to FreeRecordBlocks.
bool RecordListToObjectList(MgxRecordList& records, ObjectList& out) {
    bool whole = true;
    for (MgxObjectRecord& record : records) {
        if (record.dropped || record.bytes[0] == KIND_LINK_SYMBOL) {
            continue;
        }
        DrawingObject* object = RecordToDrawingObject(record);
        if (!object) {
            whole = false;
            continue;
        }
        LinkObjectAtEnd(out, object);
    }
    return whole;
}

// Can be called on a converted list and more than once, because handles already taken or freed are
// null. The slots are left to the heap.
void FreeRecordBlocks(MgxRecordList& records) {
    for (MgxObjectRecord& record : records) {
        for (HGLOBAL* block : {&record.points, &record.text, &record.idText}) {
            if (*block) {
                MemFree(*block);
                *block = HGLOBAL{};
            }
        }
        FreeRecordBlocks(record.members);
    }
}

// Lists and bounds ----------------------------------------------------------------------------

void MergeObjectLists(ObjectList& target, ObjectList& other) {
    if (other.count == 0 || !other.first) {
        return;
    }
    if (target.count == 0 || !target.first) {
        target = other;
    } else {
        DrawingObject* targetLast = target.first->previous;
        DrawingObject* otherLast = other.first->previous;
        targetLast->next = other.first;
        other.first->previous = targetLast;
        otherLast->next = target.first;
        target.first->previous = otherLast;
        target.count = WORD(target.count + other.count);
    }
    other = ObjectList{};
}

// Looks at the top-level rectangles only, at bytes 6 to 13, not at members. Each is read as signed
// and normalized first, since its corners may be stored in reverse order.
RECT RecordListBounds(const MgxRecordList& records) {
    RECT bounds{};
    for (const MgxObjectRecord& record : records) {
        const auto word = [&record](std::size_t at) {
            return std::int16_t(RecordWord(record, at));
        };
        const RECT r{word(6), word(8), word(10), word(12)};
        RECT normal;
        NormalizeRect(normal, r);
        UnionRectSkipEmpty(bounds, bounds, normal);
    }
    return bounds;
}

std::vector<std::vector<BYTE>> UsedFontBodies(const ObjectList& list) {
    std::vector<std::vector<BYTE>> bodies;
    // Old marks must go first, or fonts marked by an earlier call would be reported too. The marks
    // stay set in the shared table after the return.
    ClearFontUsedMarks(Fonts);
    MarkFontsUsed(Fonts, list, false);
    if (!Fonts.entries || Fonts.count == 0) {
        return bodies;
    }
    MemLockGuard entries(Fonts.entries);
    // The loop stops at the smaller of the table's count and the entries its block has room for; a
    // failed lock counts as none and gives an empty result.
    const DWORD held = entries ? DWORD(GlobalSize(Fonts.entries) / FONT_ENTRY_SIZE) : 0;
    for (DWORD i = 0; i < held && i < Fonts.count; ++i) {
        const BYTE* entry = entries.get() + i * FONT_ENTRY_SIZE;
        if (entry[52]) {  // the used mark
            // The body is copied out, as the entry's address is good only while the table is
            // locked.
            bodies.emplace_back(entry, entry + MGX_FONT_BODY_SIZE);
        }
    }
    return bodies;
}
