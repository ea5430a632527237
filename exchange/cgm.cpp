/*
 * Turns the primitives that a CGM filter library reports into drawing objects, and runs the import
 * around that call-back. LoadCgmFile loads the library, hands it KRV_CREATESYMBOLFROMCGM as output
 * procedure and starts the import; each call then builds one object and appends it to the list
 * `pending` points to. That pointer and objectLost are the state the two functions share while the
 * import call runs. Afterwards the collected list is merged into the drawing or freed as a whole.
 */
#include "exchange/cgm.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

#include "app/adapter.h"
#include "app/memory.h"
#include "app/messages.h"
#include "app/objects.h"
#include "app/shell.h"
#include "draw/attributes.h"
#include "draw/bounds.h"
#include "draw/geometry.h"
#include "draw/rotate.h"
#include "draw/tools.h"
#include "exchange/copies.h"

namespace {

// Kept between imports, so that the next one can use the library already loaded.
HINSTANCE filter{};
// The objects of the import under way, and whether one of them could not be made.
ObjectList* pending = nullptr;
bool objectLost = false;

// A handle alone is not enough: the module's usage count must be above zero too, so a handle whose
// library has gone leads to a new load and not to a call into it.
bool FilterLoaded() {
    return filter && GetModuleUsage(filter) > 0;
}

// The two top bits give the kind and the six low bits the style: hatch style 3 becomes 192 + 3 =
// 195. A hollow fill leaves the top bits zero and takes its low bits from the window's current
// fill style.
BYTE FillByte(const CgmPrimitive& r) {
    switch (r.fillKind) {
        case CGM_FILL_SOLID:
            return 64;
        case CGM_FILL_HOLLOW:
            return BYTE((Wnd ? Wnd->newFillStyle : 0) & 0x3F);
        case CGM_FILL_HATCH:
            return BYTE(192 + (r.hatchStyle & 0x3F));
        default:
            return 0;
    }
}

void MakeRelative(POINT& p, POINT origin) {
    p.x -= origin.x;
    p.y -= origin.y;
}

// Works in drawing coordinates first and makes the parts relative to the bounds at the end: with
// bounds starting at (100, 50), an arc start of (130, 90) is stored as (30, 40).
DrawingObject* ArcObject(const CgmPrimitive& r) {
    DrawingObject* o = NewDrawingObject();
    if (!o) {
        return nullptr;
    }
    o->kind = BYTE(r.kind);
    ArcArea& arc = o->area.arc;
    arc.ellipse = {r.box[0], r.box[1], r.box[2], r.box[3]};
    arc.start = r.arcStart;
    arc.end = r.arcEnd;
    // Only the bounds are computed from the sorted box; the stored ellipse keeps the corner order
    // of the record.
    RECT box;
    NormalizeRect(box, arc.ellipse);
    ArcBounds(o->rect, box, arc.start, arc.end, r.kind == CGM_ARC ? 1 : 0);
    const POINT origin{o->rect.left, o->rect.top};
    o->originX = std::int16_t(origin.x);
    o->originY = std::int16_t(origin.y);
    MakeRelative(arc.start, origin);
    MakeRelative(arc.end, origin);
    OffsetRect(&arc.ellipse, -origin.x, -origin.y);
    return o;
}

DrawingObject* PointObject(const CgmPrimitive& r) {
    const std::span<const POINT> points(r.points, r.pointCount);
    HGLOBAL block = MemAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(points.size()) * 4);
    if (!block) {
        return nullptr;
    }
    DrawingObject* o = NewDrawingObject();
    if (!o) {
        // No object holds the block yet, so it has to be freed by hand here.
        MemFree(block);
        return nullptr;
    }
    o->kind = BYTE(r.kind);
    PointArrayBounds(o->rect, points);
    o->originX = std::int16_t(o->rect.left);
    o->originY = std::int16_t(o->rect.top);
    {
        MemLockGuard lock(block);
        BYTE* b = lock.get();
        // Four bytes a point, x before y, low byte first, relative to the origin: an x offset of
        // 300 (0x012C) is written as 2C 01.
        for (const POINT& p : points) {
            const int x = p.x - o->originX, y = p.y - o->originY;
            *b++ = BYTE(x & 0xFF);
            *b++ = BYTE((x >> 8) & 0xFF);
            *b++ = BYTE(y & 0xFF);
            *b++ = BYTE((y >> 8) & 0xFF);
        }
    }
    o->area.points.points = block;
    o->area.points.pointCount = r.pointCount;
    return o;
}

}  // namespace

int KRV_CREATESYMBOLFROMCGM(const CgmPrimitive* primitive) {
    if (!primitive || !Wnd) {
        return 0;
    }
    const CgmPrimitive& r = *primitive;
    const bool pointKind = r.kind == CGM_POLYGON || r.kind == CGM_POLYLINE;
    // Checked before the switch, because the cases and helpers read the points or the box without
    // testing them.
    if (pointKind ? !r.points || r.pointCount == 0 : !r.box) {
        return 0;  // a record without its geometry
    }
    DrawingObject* o = nullptr;
    switch (r.kind) {
        case CGM_ARC:
        case CGM_PIE:
        case CGM_CHORD:
            o = ArcObject(r);
            break;
        case CGM_POLYGON:
        case CGM_POLYLINE:
            o = PointObject(r);
            break;
        case CGM_ELLIPSE:
        case CGM_RECTANGLE: {
            RECT box;
            NormalizeRect(box, {r.box[0], r.box[1], r.box[2], r.box[3]});
            o = NewRectObject(BYTE(r.kind), box, 0, 0);
            break;
        }
        case CGM_LINE:
            // The ends go in as they come. Sorting them like a rectangle's corners could tip the
            // line over: (0,10)-(10,0) would become (0,0)-(10,10).
            o = NewLineObject(r.box[0], r.box[1], r.box[2], r.box[3]);
            break;
        default:
            return 0;
    }
    if (!o) {
        objectLost = true;  // memory ran out (MemAlloc told the user)
        return 0;
    }
    // Outside an import `pending` is null and the object joins the drawing directly.
    ObjectListAppend(pending ? *pending : Wnd->objects, o);
    const BYTE fill = FillByte(r);
    o->backgroundColor = r.background;
    SetFillAttributes(*o, fill, r.fillColor);
    OpaqueChoice = 1;
    const int result = SetPenAttributes(*o, r.penStyle, r.penWidth, r.penColor);
    ResetCenterOffsets(*o);
    ClearSelection();
    return result;
}

void LoadCgmFile(HWND window, const char* fileName) {
    const std::string_view name = fileName ? fileName : "";
    // The file record holds the name and its terminating zero; a longer name is not cut.
    if (name.empty() || name.size() >= CGM_FILE_NAME_SIZE) {
        ShowMessage(window, MSG_FILE_ERROR);
        return;
    }
    if (!FilterLoaded()) {
        const HINSTANCE loaded = LoadLibrary("cgmfiltr.dll");
        // LoadLibrary reports a failure as a value below 32, which must not be kept as a handle.
        filter = DWORD(loaded.value) >= 32 ? loaded : HINSTANCE{};
    }
    const auto setOutput =
        filter ? reinterpret_cast<CgmSetOutputProc>(GetProcAddress(filter, "SetOutputWndProc"))
               : nullptr;
    if (!setOutput) {
        ShowMessage(window, MSG_INVALID_FORMAT);
        InvalidateRect(window, nullptr, TRUE);
        return;
    }
    // Both are static and keep the last import's contents, so they are cleared each time. The
    // cleared record also supplies the name's terminating zero, which std::copy does not bring.
    static CgmFileRecord file;
    static BYTE picture[12];
    file = CgmFileRecord{};
    std::memset(picture, 0, sizeof picture);
    std::copy(name.begin(), name.end(), file.fileName);
    HGLOBAL preferences = MemAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 5 * sizeof(WORD));
    if (preferences) {
        MemLockGuard lock(preferences);
        if (lock) {
            // Sets the low byte of each of the five words; the high bytes are zero from the
            // allocation, so each word reads 1.
            for (int i = 0; i < 5; ++i) {
                lock.get<BYTE>()[2 * i] = 1;
            }
        }
    }
    const auto proc = MakeProcInstance(&KRV_CREATESYMBOLFROMCGM, App ? App->instance : HINSTANCE{});
    setOutput(proc, 1);
    // Stands if the library has no entry with ordinal 2, and then leads to the file error message.
    WORD result = CGM_IMPORT_NO_FILE;
    ObjectList imported;
    if (const auto import =
            reinterpret_cast<CgmImportProc>(GetProcAddress(filter, MAKEINTRESOURCE(2)))) {
        pending = &imported;
        objectLost = false;
        result = import(0, &file, picture, preferences);
        pending = nullptr;
    }
    MemFree(preferences);
    // The call-back is withdrawn before its instance is freed, so the filter is not left with a
    // dead pointer.
    setOutput(nullptr, 0);
    FreeProcInstance(proc);
    // All or nothing: a single lost object discards the others as well, and shows no second
    // message.
    if (result == CGM_IMPORT_OK && !objectLost && Wnd) {
        MergeObjectLists(Wnd->objects, imported);
    } else {
        FreeDetachedObjectList(imported);
        if (!objectLost) {
            ShowMessage(window, result == CGM_IMPORT_NO_FILE ? MSG_FILE_ERROR : MSG_INVALID_FORMAT);
        }
    }
    InvalidateRect(window, nullptr, TRUE);
}

void UnloadCgmFilter() {
    if (FilterLoaded()) {
        FreeLibrary(filter);
    }
    filter = HINSTANCE{};
}
