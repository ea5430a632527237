/*
 * Pastes the clipboard into the drawing, taking the first format that the setting allows.
 * PasteCommand sends BIFF data to the linking dialogs, merges a copy made of tables alone, and
 * otherwise only switches paste mode on; MeasureClipboardPaste gives the size of what would be
 * placed, and PasteAtPoint puts the objects down through PasteFromClipboard. ChooseSource and
 * PasteSource serve both measuring and pasting and need the clipboard open. In a paste of the
 * program's own objects, MergeClipTables settles the tables first, and mergeList carries its
 * results to the linking of record symbols.
 */
#include "exchange/paste.h"

#include <kstore/kstore.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/adapter.h"
#include "app/canvas.h"
#include "app/dialogs.h"
#include "app/document.h"
#include "app/files.h"
#include "app/memory.h"
#include "app/messages.h"
#include "app/objects.h"
#include "app/objectwalk.h"
#include "app/shell.h"
#include "app/textedit.h"
#include "app/undo.h"
#include "app/view.h"
#include "data/conditions.h"
#include "data/formularecord.h"
#include "data/formulas.h"
#include "data/tablebuild.h"
#include "data/tables.h"
#include "draw/dib.h"
#include "draw/duplicate.h"
#include "draw/geometry.h"
#include "draw/groups.h"
#include "draw/preferences.h"
#include "draw/render.h"
#include "draw/selection.h"
#include "draw/values.h"
#include "exchange/clipboard.h"
#include "exchange/links.h"

namespace {

// A table of the copy merged by the last table merge: the document table made from it, null
// when the user declined a new name.
struct MergedTable {
    KceTable* table;
    const KceTable* clip;
};
std::vector<MergedTable> mergeList;

enum class Source { None, Korva, ZezUdor, Bitmap, Text };

// The first format on offer that the setting allows; the clipboard is open. "KORVA" and
// "ZEZ_UDOR" data that are not this program's own copy are passed over; malformed "ZEZ_UDOR"
// records end the choice (with message 5 in `owner` unless it is null).
Source ChooseSource(const ClipboardCopy*& copy, HWND owner) {
    const WORD s = ClipFormatSetting;
    // Stays null for Bitmap, Text and None, so only Korva and ZezUdor give the caller a copy to
    // read.
    copy = nullptr;
    if ((s & CLIP_PASTE_KORVA) && ClipFormats.korva &&
        IsClipboardFormatAvailable(ClipFormats.korva) && (copy = OwnClipboardCopy())) {
        return Source::Korva;
    }
    if ((s & CLIP_PASTE_ZEZ_UDOR) && ClipFormats.zezUdor &&
        IsClipboardFormatAvailable(ClipFormats.zezUdor)) {
        bool malformed = false;
        if ((copy = OwnZezUdorCopy(owner, malformed))) {
            return Source::ZezUdor;
        }
        if (malformed) {
            return Source::None;
        }
    }
    if ((s & CLIP_PASTE_BITMAP) && IsClipboardFormatAvailable(CF_BITMAP)) {
        return Source::Bitmap;
    }
    if ((s & CLIP_PASTE_TEXT) && IsClipboardFormatAvailable(CF_TEXT)) {
        return Source::Text;
    }
    return Source::None;
}

// Compares addresses and never reads through `table`, so a pointer to a table deleted since the
// copy was made can be asked about.
bool InDocument(const KceTable* table) {
    for (KceTable* t = App->firstTable; t; t = t->next) {
        if (t == table) {
            return true;
        }
    }
    return false;
}

// The document table of exactly the clip table's name and of its definition, or null.
KceTable* MatchingTable(const KceTable& clip) {
    for (KceTable* t = App->firstTable; t; t = t->next) {
        if (std::strcmp(t->name, clip.name) == 0 && SameTableDefinition(*t, clip)) {
            return t;
        }
    }
    return nullptr;
}

const ClipTable* ClipTableOf(const ClipboardCopy& copy, const KceTable* clip) {
    for (const ClipTable& t : copy.tables) {
        if (t.copy == clip) {
            return &t;
        }
    }
    return nullptr;
}

std::string RecordFieldText(const KceObject& record) {
    std::string fields;
    const KceTable* table = record.table;
    if (record.fieldBuffer && table) {
        MemLockGuard lock(record.fieldBuffer);
        if (lock) {
            const auto size = static_cast<std::size_t>(GlobalSize(record.fieldBuffer));
            // The text ends at the record length, the block's size or the first null, whichever
            // comes first.
            const std::size_t length = std::min<std::size_t>(table->recordLength, size);
            fields.assign(lock.get<const char>(), strnlen(lock.get<const char>(), length));
        }
    }
    return fields;
}

// A pasted record symbol that no table takes: a plain group of its own members (a copy of the
// clip table's graphic when it shared it).
void MakePlainGroup(DrawingObject& symbol, const KceTable* clip, bool shared) {
    // The member list is taken out first, because resetting `area` below wipes it. The look's
    // memory is freed before that reset for the same reason: its handle would be lost.
    ObjectList members = symbol.area.record.members;
    if (shared && clip->prototype) {
        // Shared members belong to the clip table's prototype, so the group needs duplicates of
        // its own.
        DuplicateObjectList(members, clip->prototype->area.record.members);
    }
    SetObjectListParent(members, &symbol);
    MemFree(symbol.area.record.look);
    symbol.area = KindArea{};
    symbol.kind = KIND_GROUP;
    symbol.area.group.members = members;
    ListBoundingRect(members, symbol.area.group.memberBounds);
}

// The pasted symbol's table: the one the clip table came from, the one it was merged into, or
// one of its name and definition; null (and `declined` set) when no table takes it.
KceTable* TargetTable(const ClipTable& clip) {
    // Order matters. The original table wins while it is still in the document. A merge entry
    // comes next and is returned even when null, so a table the user declined does not go on to a
    // match by name.
    if (clip.origin && InDocument(clip.origin)) {
        return clip.origin;
    }
    for (const MergedTable& merged : mergeList) {
        if (merged.clip == clip.copy) {
            return merged.table;
        }
    }
    return MatchingTable(*clip.copy);
}

// Gives a pasted record symbol a new record in a document table. `clipRecord` keeps hold of the
// clip's record after the symbol's pointer is cleared, as the field text, state and name are still
// read from it. If no table takes the symbol or the record cannot be made, it becomes a plain
// group.
void LinkRecordSymbol(const ClipboardCopy& copy, DrawingObject& symbol) {
    const KceObject* clipRecord = symbol.area.record.record;
    const ClipTable* clip = clipRecord ? ClipTableOf(copy, clipRecord->table) : nullptr;
    const bool shared = clip && SharesTableGraphic(symbol);
    symbol.area.record.record = nullptr;
    if (!clip) {
        return;  // a symbol of no record stays one
    }
    KceTable* table = TargetTable(*clip);
    const std::string fields = table ? RecordFieldText(*clipRecord) : std::string();
    const std::string_view text(fields);
    if (!table || !CreateRecord(table, &text, clipRecord->state, clipRecord->name, &symbol, true)) {
        MakePlainGroup(symbol, clip->copy, shared);
        return;
    }
    if (shared) {
        symbol.area.record.members =
            table->prototype ? table->prototype->area.record.members : ObjectList{};
    }
    // The look from the clip is thrown away, then the values are laid out and the conditions
    // applied last, on the new record.
    MemFree(symbol.area.record.look);
    symbol.area.record.look = HGLOBAL{};
    LayoutRecordValues(symbol);
    ApplyConditionsForObject(&symbol);  // the look its new table's conditions give it
}

// The name is made unique before the symbol is registered and before the document is told of it,
// so that both see the final name. Recalculation comes last, once the formula is registered.
void RegisterPastedFormula(DrawingObject& symbol) {
    UniqueFormulaName(&symbol);
    RegisterFormulaObject(&symbol, true);
    if (preferenceFlags & PREF_DRAW_BASED_ON) {
        ApplyObjectConditions(&symbol);  // the look its own conditions give it
    }
    if (CurrentDocument) {
        CurrentDocument->FormulaSymbolChanged(FormulaNameOf(&symbol).c_str());
    }
    if (preferenceFlags & PREF_AUTO_CALC) {
        RecalcFormulaSymbols(true);
    }
}

void LinkPastedObject(const ClipboardCopy& copy, DrawingObject& object) {
    ForEachInGroupTree(object, [&copy](DrawingObject& o) {
        if (o.kind == KIND_RECORD_SYMBOL) {
            LinkRecordSymbol(copy, o);
        } else if (o.kind == KIND_FORMULA_SYMBOL) {
            RegisterPastedFormula(o);
        }
    });
}

POINT ToLogical(POINT device) {
    CanvasDC view(ViewIndex);
    DPtoLP(view, &device, 1);
    return device;
}

RECT ToDevice(RECT logical) {
    CanvasDC view(ViewIndex);
    LPtoDP(view, reinterpret_cast<POINT*>(&logical), 2);
    return logical;
}

// A size in logical units of the current view measured from (0, 0).
RECT DeviceSizeOf(const RECT& logical) {
    // Mapping (0, 0) as well takes out the view's offset. At a scale of 1 with the origin at
    // device (10, 20), a logical rectangle (100, 100, 150, 130) moves to (0, 0, 50, 30), maps to
    // (10, 20, 60, 50) and ends as (0, 0, 50, 30).
    RECT at = logical;
    OffsetRect(&at, -logical.left, -logical.top);
    RECT device = ToDevice(at);
    const RECT origin = ToDevice(RECT{});
    OffsetRect(&device, -origin.left, -origin.top);
    return device;
}

// The bitmap's pixel size as logical units of the base view.
SIZE BitmapLogicalSize(HBITMAP bitmap) {
    BITMAP info{};
    GetObject(bitmap, sizeof info, &info);
    POINT corner[2] = {{0, 0}, {std::int16_t(info.bmWidth), std::int16_t(info.bmHeight)}};
    CanvasDC base(0);
    DPtoLP(base, corner, 2);
    return {std::int16_t(corner[1].x - corner[0].x), std::int16_t(corner[1].y - corner[0].y)};
}

DrawingObject* BitmapObject(HBITMAP bitmap, POINT at) {
    BITMAP info{};
    if (!GetObject(bitmap, sizeof info, &info)) {
        return nullptr;
    }
    // The object gets a DIB of its own, as the bitmap handle belongs to the clipboard. If no
    // object can be made the DIB is freed here.
    HGLOBAL dib = DibFromBitmap(bitmap, false, 0, HPALETTE{});
    DrawingObject* object = dib ? NewDrawingObject() : nullptr;
    if (!object) {
        MemFree(dib);
        return nullptr;
    }
    const SIZE size = BitmapLogicalSize(bitmap);
    object->kind = KIND_BITMAP;
    object->flags = OBJECT_OPAQUE;
    object->area.bitmap = {dib,
                           WORD(info.bmBitsPixel),
                           WORD(info.bmWidthBytes),
                           WORD(info.bmPlanes),
                           WORD(info.bmHeight),
                           WORD(info.bmWidth)};
    object->originX = at.x;
    object->originY = at.y;
    object->rect = {at.x, at.y, std::int16_t(at.x + size.cx), std::int16_t(at.y + size.cy)};
    object->centerX = std::int16_t(size.cx / 2);
    object->centerY = std::int16_t(size.cy / 2);
    return object;
}

std::string ClipboardText() {
    HGLOBAL block = HGLOBAL(GetClipboardData(CF_TEXT));
    if (!block) {
        return {};
    }
    MemLockGuard lock(block);
    const char* text = lock.get<const char>();
    // Bounded by the block's size, in case no terminating null is in it. The block stays the
    // clipboard's and is not freed.
    return text ? std::string(text, strnlen(text, GlobalSize(block))) : std::string();
}

// What the paste would place, measured (logical units, from (0, 0)) or made into `out`.
RECT PasteSource(HWND window, Source source, const ClipboardCopy* copy, bool measure, POINT at,
                 ObjectList& out) {
    // Bitmap and text leave this empty when they are pasted, so PasteFromClipboard works out the
    // area from the objects themselves.
    RECT bounds{};
    switch (source) {
        case Source::Korva: {
            if (!measure) {
                // Has to run before the loop, because LinkPastedObject finds the tables through
                // mergeList. Measuring skips it, as it may open the name dialog and change the
                // document.
                MergeClipTables(window, false);
            }
            ListBoundingRect(copy->objects, bounds);
            if (measure) {
                break;
            }
            ForEachInList(copy->objects, [&](const DrawingObject& object) {
                DrawingObject* pasted = DuplicateObject(object, false);
                if (!pasted) {
                    return;
                }
                MoveObjectBy(*pasted, at.x, at.y);
                LinkPastedObject(*copy, *pasted);
                LinkObjectAtEnd(out, pasted);
            });
            break;
        }
        case Source::ZezUdor: {
            // The objects come back through the record form: plain shapes, groups and texts.
            std::unique_ptr<ObjectHeap> heap = NewObjectHeap(GMEM_MOVEABLE, 20);
            if (!heap) {
                break;
            }
            MgxRecordList records;
            CopyObjectListToHeap(*heap, copy->objects, records);
            const RECT at0 = RecordListBounds(records);
            // Brought to (0, 0) for the measure. Records at (40, 60, 140, 110) measure as (0, 0,
            // 100, 50), and pasted at (200, 300) their objects move by (160, 240).
            bounds = at0;
            OffsetRect(&bounds, -at0.left, -at0.top);
            if (!measure) {
                ObjectList made;
                RecordListToObjectList(records, made);
                while (DrawingObject* object = made.first) {
                    UnlinkObjectFromList(made, object);
                    MoveObjectBy(*object, at.x - at0.left, at.y - at0.top);
                    LinkObjectAtEnd(out, object);
                }
            }
            FreeRecordBlocks(records);
            break;
        }
        case Source::Bitmap: {
            HBITMAP bitmap = HBITMAP(GetClipboardData(CF_BITMAP));
            if (!bitmap) {
                break;
            }
            if (measure) {
                const SIZE size = BitmapLogicalSize(bitmap);
                bounds = {0, 0, std::int16_t(size.cx), std::int16_t(size.cy)};
            } else if (DrawingObject* object = BitmapObject(bitmap, at)) {
                LinkObjectAtEnd(out, object);
            }
            break;
        }
        case Source::Text: {
            const std::string text = ClipboardText();
            if (text.empty()) {
                break;
            }
            // The text's size is known only once the object exists, so measuring makes one as well
            // and frees it.
            if (DrawingObject* object = MakeTextObject(text, {at.x, at.y, at.x, at.y}, KIND_TEXT)) {
                if (measure) {
                    bounds = object->rect;
                    FreeDrawingObject(object);
                } else {
                    LinkObjectAtEnd(out, object);
                }
            }
            break;
        }
        case Source::None:
            break;
    }
    return bounds;
}

// The clipboard's BIFF data as the source of the linking dialogs: a copy of the bytes, so that
// the import reads them whatever happens to the clipboard meanwhile and never frees its data.
class ClipboardImportSource final : public ImportSource {
  public:
    explicit ClipboardImportSource(std::vector<BYTE> bytes) : bytes_(std::move(bytes)) {}
    int Format() const override { return FORMAT_XLS; }
    std::string Name() const override { return "Clipboard"; }
    // Each call starts a new stream over the kept bytes, so the dialogs can read the source more
    // than once.
    StreamPtr Open() override { return StreamOpenMemory(bytes_, 4096); }

  private:
    std::vector<BYTE> bytes_;
};

std::vector<BYTE> ClipboardBytes(UINT format) {
    std::vector<BYTE> bytes;
    HGLOBAL block = HGLOBAL(GetClipboardData(format));
    if (!block) {
        return bytes;
    }
    MemLockGuard lock(block);
    if (const BYTE* p = lock.get<BYTE>()) {
        bytes.assign(p, p + GlobalSize(block));
    }
    return bytes;
}

}  // namespace

void PasteBiffFromClipboard(HWND window) {
    const WORD kind = GetSelectionKind();
    if (!App->currentTable && kind != SELECTION_ONE && kind != SELECTION_SEVERAL) {
        ShowMessage(window, 12);
        return;
    }
    if (!OpenClipboard(window)) {
        return;
    }
    std::vector<BYTE> bytes = ClipboardBytes(ClipFormats.biff);
    // Closed before the dialogs run, so that other programs can use the clipboard while they are
    // up.
    CloseClipboard();
    if (bytes.empty()) {
        return;
    }
    ClipboardImportSource source(std::move(bytes));
    App->formatCode = FORMAT_XLS;
    RunImportLinks(window, source);
}

// Compares attributes pair by pair, so the same ones in another order do not match. The table
// names are not looked at; MatchingTable compares those.
bool SameTableDefinition(const KceTable& a, const KceTable& b) {
    if (a.attributeCount != b.attributeCount || a.recordLength != b.recordLength) {
        return false;
    }
    const TableAttribute* x = a.firstAttribute;
    const TableAttribute* y = b.firstAttribute;
    for (; x && y; x = x->next, y = y->next) {
        if (std::strcmp(x->name, y->name) != 0 || x->type != y->type || x->width != y->width ||
            x->decimals != y->decimals) {
            return false;
        }
    }
    return !x && !y;
}

// Adds the clip's tables to the document. With `all` false, those that TargetTable can find by
// origin or by name and definition are passed over; with `all` true each one is taken, even next
// to its original. A name already in use brings up the name dialog, and an empty answer leaves the
// table out.
void MergeClipTables(HWND window, bool all) {
    mergeList.clear();
    const ClipboardCopy* copy = OwnClipboardCopy();
    const std::vector<ClipTable> tables = copy ? copy->tables : std::vector<ClipTable>{};
    for (const ClipTable& clip : tables) {
        if (!all && ((clip.origin && InDocument(clip.origin)) || MatchingTable(*clip.copy))) {
            continue;
        }
        std::string name = clip.copy->name;
        if (FindNameOwner(CurrentDocument, name)) {
            KceCopyName(App->scratchName, name.c_str());
            RunModalDialog(window, App->instance, KRV_TABLENAME_DLGPROC, "BLDTABLE");
            name = App->scratchName[0] ? App->tableName : "";
        }
        KceTable* table = nullptr;
        if (!name.empty()) {
            table = static_cast<KceTable*>(CloneObject(clip.copy));
            if (table) {
                KceCopyName(table->name, name.c_str());
                // Detached from the clip's chain and given its own conditions before it joins the
                // document. FreeTableChain below thus frees this one table and no others.
                table->next = nullptr;
                table->conditions = CopyConditionChain(clip.copy->conditions);
                if (!AddTableToDocument(CurrentDocument, table)) {
                    KceTable* alone = table;
                    FreeTableChain(alone);
                    table = nullptr;
                }
            }
        }
        // Recorded even when null, which is how TargetTable learns that the table was declined or
        // could not be added.
        mergeList.push_back({table, clip.copy});
    }
}

void PasteCommand(HWND window) {
    const bool korva = (ClipFormatSetting & CLIP_PASTE_KORVA) && ClipFormats.korva &&
                       IsClipboardFormatAvailable(ClipFormats.korva);
    // BIFF yields to KORVA data. It is handled before the clipboard is opened here, because
    // PasteBiffFromClipboard opens it itself.
    if (!korva && (ClipFormatSetting & CLIP_PASTE_BIFF) && ClipFormats.biff &&
        IsClipboardFormatAvailable(ClipFormats.biff)) {
        PasteBiffFromClipboard(window);
        return;
    }
    if (OpenClipboard(window)) {
        const ClipboardCopy* copy = nullptr;
        // The null window keeps this first look quiet; PasteFromClipboard passes the real one, so
        // a message about malformed records comes at the paste.
        const Source source = ChooseSource(copy, HWND{});
        const bool tablesOnly =
            source == Source::Korva && copy->objects.count == 0 && !copy->tables.empty();
        // With no objects there is nothing to place, so the tables go in at once and paste mode is
        // not entered.
        if (tablesOnly) {
            MergeClipTables(window, true);
            CloseClipboard();
            SetModified();
            return;
        }
        CloseClipboard();
    }
    Wnd->gesture.pasteMode = 1;
}

RECT MeasureClipboardPaste(HWND canvas) {
    // Reset first, so each failure below leaves an empty rectangle.
    Wnd->pasteRect = RECT{};
    HWND window = GetParent(canvas) ? GetParent(canvas) : canvas;
    if (!OpenClipboard(window)) {
        return Wnd->pasteRect;
    }
    const ClipboardCopy* copy = nullptr;
    const Source source = ChooseSource(copy, HWND{});
    ObjectList none;
    const RECT logical = PasteSource(window, source, copy, true, POINT{}, none);
    CloseClipboard();
    if (!IsRectEmpty(&logical)) {
        Wnd->pasteRect = DeviceSizeOf(logical);
    }
    return Wnd->pasteRect;
}

void PasteAtPoint(HWND canvas) {
    Wnd->gesture.pasteMode = 0;
    const WORD kind = GetSelectionKind();
    if (kind != SELECTION_NONE && kind != SELECTION_TABLE && kind != SELECTION_NO_OBJECTS) {
        ClearSelection();
    }
    HWND window = GetParent(canvas) ? GetParent(canvas) : canvas;
    // The rectangle's top left corner gives the place, in device units.
    PasteFromClipboard(window, Wnd->objects, Wnd->pasteRect.left, Wnd->pasteRect.top);
}

void PasteFromClipboard(HWND window, ObjectList& target, int x, int y) {
    if (!OpenClipboard(window)) {
        return;
    }
    const POINT at = ToLogical(POINT{std::int16_t(x), std::int16_t(y)});
    const ClipboardCopy* copy = nullptr;
    const Source source = ChooseSource(copy, window);
    // The new objects are gathered in a list of their own, then moved to `target` one by one, so
    // that the undo data and the redrawn area cover them alone.
    ObjectList pasted;
    PasteSource(window, source, copy, false, at, pasted);
    CloseClipboard();
    UndoData data;
    RECT area{};
    while (DrawingObject* object = pasted.first) {
        UnlinkObjectFromList(pasted, object);
        ObjectListAppend(target, object);
        data.objects.push_back(object);
        RECT bounds;
        GetObjectBounds(bounds, *object);
        UnionRectSkipEmpty(area, area, bounds);
    }
    if (!data.objects.empty()) {
        SetModified();
        // From here on the rectangle is in logical units, unlike the device units that
        // MeasureClipboardPaste leaves in it.
        Wnd->pasteRect = area;
        InvalidateLogicalRect(Wnd->canvasWindow, area);
    }
    RecordUndo(UNDO_PASTE, data);
}
