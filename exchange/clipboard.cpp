/*
 * Puts the selection on the clipboard by delayed rendering and recognises it again when it comes
 * back. CopyToClipboard builds a private copy, detached from the drawing, and promises formats
 * with null handles; RenderClipboardFormat makes good one promise at a time, and
 * DestroyClipboardCopy frees the copy. The KORVA and ZEZ_UDOR blocks carry no objects, just a
 * serial and counts, which OwnClipboardCopy and OwnZezUdorCopy compare with the private copy. BIFF
 * data is built at copy time and merely handed over later. RegisterClipboardFormats has to run
 * first, since the other functions use its format numbers.
 */
#include "exchange/clipboard.h"

#include <kstore/kstore.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>

#include "app/adapter.h"
#include "app/canvas.h"
#include "app/document.h"
#include "app/files.h"
#include "app/memory.h"
#include "app/objects.h"
#include "app/objectwalk.h"
#include "app/messages.h"
#include "app/settings.h"
#include "app/shell.h"
#include "data/conditions.h"
#include "data/symbols.h"
#include "draw/metafile.h"
#include "exchange/biff.h"
#include "draw/duplicate.h"
#include "draw/render.h"
#include "draw/selection.h"
#include "resources/korva_ids.h"

ClipboardFormatNumbers ClipFormats;
WORD ClipFormatSetting = CLIP_FORMATS_AT_START;

namespace {

// Its contents count only while haveCopy is set.
ClipboardCopy privateCopy;
bool haveCopy = false;
// Raised for each new copy, so that a block left from an earlier copy no longer matches.
std::uint32_t lastSerial = 0;
// While everything is rendered at the end, emptying the clipboard must not destroy the copy.
bool renderingAll = false;
// The setting as edited in the open dialog; it reaches ClipFormatSetting only through OK.
WORD workingSetting = 0;

struct BoxBit {
    int id;
    WORD bit;
};
// The dialog procedure uses this table both to fill the boxes and to find the one clicked, so a
// box missing here would neither show nor change its bit.
constexpr BoxBit kBoxes[] = {
    {IDC_PASTE_ZEZ_UDOR, CLIP_PASTE_ZEZ_UDOR}, {IDC_COPY_ZEZ_UDOR, CLIP_COPY_ZEZ_UDOR},
    {IDC_PASTE_KORVA, CLIP_PASTE_KORVA},       {IDC_COPY_KORVA, CLIP_COPY_KORVA},
    {IDC_PASTE_BIFF, CLIP_PASTE_BIFF},         {IDC_COPY_BIFF, CLIP_COPY_BIFF},
    {IDC_PASTE_BITMAP, CLIP_PASTE_BITMAP},     {IDC_COPY_BITMAP, CLIP_COPY_BITMAP},
    {IDC_PASTE_TEXT, CLIP_PASTE_TEXT},         {IDC_COPY_PICTURE, CLIP_COPY_PICTURE},
};

// Low byte first: 0x1234 is written as 34 12. Going byte by byte allows odd addresses, which the
// ZEZ_UDOR records have.
void PutWord(BYTE* p, unsigned v) {
    p[0] = BYTE(v & 0xFF);
    p[1] = BYTE((v >> 8) & 0xFF);
}
void PutDword(BYTE* p, std::uint32_t v) {
    PutWord(p, v & 0xFFFF);
    PutWord(p + 2, v >> 16);
}
unsigned GetWord(const BYTE* p) {
    return unsigned(p[0]) | (unsigned(p[1]) << 8);
}
// The counterpart of PutDword: the bytes 78 56 34 12 give 0x12345678.
std::uint32_t GetDword(const BYTE* p) {
    return GetWord(p) | (std::uint32_t(GetWord(p + 2)) << 16);
}

// A block the clipboard will own, filled with the bytes.
HGLOBAL ClipboardBlock(const void* bytes, DWORD size) {
    // The clipboard takes movable global memory. Once SetClipboardData has accepted the block it
    // belongs to the clipboard and must not be freed here.
    HGLOBAL block = MemAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
    if (!block) {
        return HGLOBAL{};
    }
    {
        MemLockGuard lock(block);
        if (!lock) {
            MemFree(block);
            return HGLOBAL{};
        }
        std::memcpy(lock.get<BYTE>(), bytes, size);
    }
    return block;
}

// The table copy of the private copy for a document table, made when first needed.
ClipTable* ClipTableFor(KceTable* origin) {
    // Looking up by the document's table makes all symbols of one table share one copy.
    for (ClipTable& t : privateCopy.tables) {
        if (t.origin == origin) {
            return &t;
        }
    }
    auto* copy = static_cast<KceTable*>(CloneObject(origin));
    if (!copy) {
        return nullptr;
    }
    // The clone must not keep the document's links. Its record chain stays empty, too: the record
    // copies hang on their symbols and point back to this table, but are not chained to it.
    copy->next = nullptr;
    copy->firstRecord = nullptr;
    copy->recordCount = 0;
    copy->nameCounter = 0;
    copy->document = nullptr;
    copy->conditions = CopyConditionChain(origin->conditions);  // the table's own copy does not
    privateCopy.tables.push_back({copy, origin});
    // Points into the vector, so it holds only until the next table is added.
    return &privateCopy.tables.back();
}

// A record symbol of the copy gets its own copy of the record, tied to the table copy; false
// when memory failed (the symbol then has no record and no members of the table's).
bool CopySymbolRecord(DrawingObject& symbol) {
    // At this point the duplicate still refers to the drawing's own record.
    const KceObject* source = symbol.area.record.record;
    if (!source || !source->table) {
        symbol.area.record.record = nullptr;
        return true;
    }
    ClipTable* table = ClipTableFor(source->table);
    auto* record = table ? static_cast<KceObject*>(CloneObject(source)) : nullptr;
    if (!record) {
        return false;
    }
    // Asked before the swap below, while the symbol still refers to the drawing's record and
    // table.
    const bool shared = SharesTableGraphic(symbol);
    // Cleared so that the DDE items stay with the drawing's record alone.
    record->ddeItems = HGLOBAL{};
    record->next = nullptr;
    record->table = table->copy;
    record->symbol = &symbol;
    symbol.area.record.record = record;
    // A symbol that shares its table's graphic must share that of the table copy; otherwise the
    // private copy would go on using members of the drawing's table.
    if (shared && table->copy->prototype) {
        symbol.area.record.members = table->copy->prototype->area.record.members;
    }
    return true;
}

// Reaches the record symbols nested in groups. Other kinds pass unchanged, and one record that
// cannot be copied fails the whole object.
bool CopySymbolRecords(DrawingObject& object) {
    return AllInGroupTree(object, [](DrawingObject& o) {
        return o.kind != KIND_RECORD_SYMBOL || CopySymbolRecord(o);
    });
}

// A duplicate whose record symbols failed half-way: the ones not yet given a record of their
// own still point to the drawing's records, which freeing never touches.
void MakePrivateObjectCopy() {
    const RECT selection = GetSelectionRect();
    const std::vector<DrawingObject*> chosen = SelectedObjects();
    // The walk below follows the drawing's list, so the copies keep the drawing's order whatever
    // the order of selection; the set makes each membership test cheap.
    const std::unordered_set<const DrawingObject*> selected(chosen.begin(), chosen.end());
    ForEachInList(Wnd->objects, [&](DrawingObject& object) {
        if (!selected.contains(&object)) {
            return;
        }
        DrawingObject* copy = DuplicateObject(object, false);
        if (!copy) {
            return;
        }
        // An object that fails is left out, and the rest of the selection is still copied.
        if (!CopySymbolRecords(*copy)) {
            FreeDrawingObject(copy);
            return;
        }
        // Puts the selection's top left corner at (0, 0): with a selection starting at (200, 100),
        // an object at (250, 130) moves to (50, 30).
        MoveObjectBy(*copy, -selection.left, -selection.top);
        LinkObjectAtEnd(privateCopy.objects, copy);
    });
}

// Any copy still held is freed first, since overwriting the structure alone would lose its objects
// and tables. The new serial then sets this copy apart from blocks rendered for earlier ones.
void StartPrivateCopy() {
    DestroyClipboardCopy();
    privateCopy = ClipboardCopy{};
    privateCopy.serial = ++lastSerial;
    haveCopy = true;
}

// The union of the objects' full bounds; all zero for none.
RECT CopyBounds(const ObjectList& list) {
    // For example, bounds of (10, 10, 20, 20) and (30, 5, 40, 15) give (10, 5, 40, 20). Empty
    // bounds add nothing.
    RECT area{};
    ForEachInList(list, [&area](const DrawingObject& object) {
        RECT bounds;
        GetObjectBounds(bounds, object);
        if (IsRectEmpty(&area)) {
            area = bounds;
        } else if (!IsRectEmpty(&bounds)) {
            UnionRect(&area, &area, &bounds);
        }
    });
    return area;
}

// Writes the serial at offset 0, the object count at 4 and the table count at 6. OwnClipboardCopy
// reads the same offsets, so the two must change together.
void RenderKorva(UINT format) {
    BYTE bytes[KORVA_BLOCK_SIZE];
    PutDword(bytes, privateCopy.serial);
    PutWord(bytes + 4, privateCopy.objects.count);
    PutDword(bytes + 6, std::uint32_t(privateCopy.tables.size()));
    if (HGLOBAL block = ClipboardBlock(bytes, sizeof bytes)) {
        SetClipboardData(format, HANDLE(block));
    }
}

// The copy drawn white-backed into a bitmap of the display, the size of its bounds under the
// base view.
void RenderBitmap() {
    const RECT logical = CopyBounds(privateCopy.objects);
    if (IsRectEmpty(&logical)) {
        return;
    }
    RECT device = logical;
    {
        CanvasDC base(0);
        // A RECT is laid out as two points, so one call converts both corners in place.
        LPtoDP(base, reinterpret_cast<POINT*>(&device), 2);
    }
    // A tiny or flat copy can round to no pixels at all; one is kept each way.
    const int width = std::max<int>(1, device.right - device.left);
    const int height = std::max<int>(1, device.bottom - device.top);
    HDC screen = GetDC(HWND{});
    // Made for the screen and not for the memory DC: a fresh memory DC holds a monochrome bitmap,
    // and one compatible with it would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HDC memory = bitmap ? CreateCompatibleDC(screen) : HDC{};
    ReleaseDC(HWND{}, screen);
    if (!memory) {
        if (bitmap) {
            DeleteObject(bitmap);
        }
        return;
    }
    HGDIOBJ old = SelectObject(memory, bitmap);
    // Cleared before the mapping is set, while one unit is still one pixel.
    PatBlt(memory, 0, 0, width, height, WHITENESS);
    // The mode comes first, because the fixed mapping modes ignore the extents. With bounds 400
    // units wide from x = 100 and a bitmap 200 pixels wide, x = 300 lands on pixel (300 - 100) *
    // 200 / 400 = 100.
    SetMapMode(memory, MM_ANISOTROPIC);
    SetWindowOrg(memory, logical.left, logical.top);
    SetWindowExt(memory, logical.right - logical.left, logical.bottom - logical.top);
    SetViewportOrg(memory, 0, 0);
    SetViewportExt(memory, width, height);
    const DrawSettings settings = CanvasDrawSettings();
    ForEachInList(privateCopy.objects,
                  [&](DrawingObject& object) { DrawObjectAt(object, memory, settings); });
    // The bitmap has to be out of the DC before the clipboard gets it; after that it is the
    // clipboard's and is not deleted here.
    SelectObject(memory, old);
    DeleteDC(memory);
    SetClipboardData(CF_BITMAP, HANDLE(bitmap));
}

// The "ZEZ_UDOR" block: a font record for each font the copy uses, the list record naming the
// record copy by the private copy's serial and its count, then the end record.
void RenderZezUdor(UINT format) {
    // The object records stay in this program, in the heap and privateCopy.records; the block only
    // names them. They therefore have to outlive this call, until the private copy is destroyed or
    // the format is rendered anew.
    privateCopy.heap = NewObjectHeap(GMEM_MOVEABLE, 20);
    if (!privateCopy.heap) {
        return;
    }
    FreeRecordBlocks(privateCopy.records);
    privateCopy.records.clear();
    CopyObjectListToHeap(*privateCopy.heap, privateCopy.objects, privateCopy.records);
    // A record's length counts its own head of three bytes, which are the 16-bit length and the
    // kind; ReadZezUdorRecords steps by that length.
    constexpr std::size_t kFontRecord = 3 + MGX_FONT_BODY_SIZE;
    std::vector<BYTE> bytes;
    for (const std::vector<BYTE>& font : UsedFontBodies(privateCopy.objects)) {
        const BYTE head[3] = {BYTE(kFontRecord), 0, ZEZ_UDOR_FONT};
        bytes.insert(bytes.end(), head, head + 3);
        bytes.insert(bytes.end(), font.begin(), font.end());
    }
    // Two records in one array. Bytes 0 to 8 are the list record: length 9, kind, serial at 3,
    // count at 7. Bytes 9 to 11 are the end record: length 3 and its kind.
    BYTE tail[12] = {9, 0, ZEZ_UDOR_LIST};
    PutDword(tail + 3, privateCopy.serial);
    PutWord(tail + 7, WORD(privateCopy.records.size()));
    tail[9] = 3;
    tail[11] = ZEZ_UDOR_END;
    bytes.insert(bytes.end(), tail, tail + sizeof tail);
    if (HGLOBAL block = ClipboardBlock(bytes.data(), DWORD(bytes.size()))) {
        SetClipboardData(format, HANDLE(block));
    }
}

void FreeZezUdorCopy() {
    FreeRecordBlocks(privateCopy.records);
    privateCopy.records.clear();
    privateCopy.heap.reset();
}

bool HoldsRecordSymbol(const DrawingObject& object) {
    return ContainsSymbolKind(&object, true, false, false);
}

// Goes into groups as well and keeps the order of the walk, which becomes the order of the rows in
// PrepareClipboardBiff's sheet.
void CollectRecordSymbols(DrawingObject& object, std::vector<DrawingObject*>& out) {
    ForEachInGroupTree(object, [&out](DrawingObject& o) {
        if (o.kind == KIND_RECORD_SYMBOL) {
            out.push_back(&o);
        }
    });
}

// A table of the copy for the BIFF data: the definition of `table` with copies of the chosen
// records in order, so that the sheet shows only those.
KceTable* SheetOfRecords(const KceTable& table, const std::vector<const KceObject*>& records) {
    auto* sheet = static_cast<KceTable*>(CloneObject(&table));
    if (!sheet) {
        return nullptr;
    }
    sheet->next = nullptr;
    sheet->document = nullptr;
    // Points to the pointer that the next record goes into, first the table's and then the last
    // copy's, so records are appended without a special case for the first.
    KceObject** link = &sheet->firstRecord;
    *link = nullptr;
    sheet->recordCount = 0;
    for (const KceObject* record : records) {
        auto* copy = static_cast<KceObject*>(CloneObject(record));
        // A record that cannot be cloned is skipped. The count rises only for records really
        // linked, so count and chain agree.
        if (!copy) {
            continue;
        }
        copy->table = sheet;
        copy->ddeItems = HGLOBAL{};
        copy->next = nullptr;
        *link = copy;
        link = &copy->next;
        ++sheet->recordCount;
    }
    return sheet;
}

// Frees a table made by SheetOfRecords: its record copies, then the table.
void FreeSheet(KceTable* sheet) {
    while (KceObject* record = sheet->firstRecord) {
        // The head moves on before the record is released, as its next pointer cannot be read
        // afterwards.
        sheet->firstRecord = record->next;
        // SheetOfRecords leaves the symbol pointer as cloned, so it may name a symbol of the
        // drawing; clearing it keeps that symbol out of the release.
        record->symbol = nullptr;
        MemFree(record->fieldBuffer);
        // The buffer is already freed, so ReleaseRecord must not find its handle.
        record->fieldBuffer = HGLOBAL{};
        ReleaseRecord(record);
    }
    sheet->recordCount = 0;
    FreeTableChain(sheet);
}

void OfferDisplayText(const char* tableName) {
    const std::string text = std::string("Table ") + tableName;
    // The size takes in the terminating zero, which text on the clipboard needs.
    if (HGLOBAL block = ClipboardBlock(text.c_str(), DWORD(text.size() + 1))) {
        SetClipboardData(CF_DSPTEXT, HANDLE(block));
    }
}

}  // namespace

// Windows gives every program the same number for the same name, which lets programs exchange
// these formats. A number of 0 means that registration failed; the paste functions test for it.
void RegisterClipboardFormats() {
    ClipFormats.zezUdor = RegisterClipboardFormat("ZEZ_UDOR");
    ClipFormats.korva = RegisterClipboardFormat("KORVA");
    ClipFormats.link = RegisterClipboardFormat("LINK");
    ClipFormats.biff = RegisterClipboardFormat("BIFF");
    DestroyClipboardCopy();
}

BOOL KRV_CLIPFORMATS_DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            workingSetting = ClipFormatSetting;
            for (const BoxBit& box : kBoxes) {
                CheckDlgButton(dialog, box.id, (workingSetting & box.bit) ? 1 : 0);
            }
            return 1;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (id == IDOK) {
                ClipFormatSetting = workingSetting;
                EndDialog(dialog, 1);
                return 1;
            }
            if (id == IDCANCEL) {
                EndDialog(dialog, 0);
                return 1;
            }
            for (const BoxBit& box : kBoxes) {
                if (box.id == id) {
                    // The bit is flipped first and the box then set from it, so the two cannot
                    // drift apart.
                    workingSetting ^= box.bit;
                    CheckDlgButton(dialog, id, (workingSetting & box.bit) ? 1 : 0);
                    return 1;
                }
            }
            return 0;
        }
        default:
            return 0;
    }
}

// A format counts when its paste bit is set and the clipboard offers it. The registered formats
// must have a number as well; the predefined ones have theirs from Windows.
bool CanPasteFromClipboard() {
    const WORD s = ClipFormatSetting;
    return (ClipFormats.korva && (s & CLIP_PASTE_KORVA) &&
            IsClipboardFormatAvailable(ClipFormats.korva)) ||
           (ClipFormats.zezUdor && (s & CLIP_PASTE_ZEZ_UDOR) &&
            IsClipboardFormatAvailable(ClipFormats.zezUdor)) ||
           (ClipFormats.biff && (s & CLIP_PASTE_BIFF) &&
            IsClipboardFormatAvailable(ClipFormats.biff)) ||
           ((s & CLIP_PASTE_BITMAP) && IsClipboardFormatAvailable(CF_BITMAP)) ||
           ((s & CLIP_PASTE_TEXT) && IsClipboardFormatAvailable(CF_TEXT));
}

void CopyToClipboard(HWND window) {
    HCURSOR previous = SetCursor(LoadCursor(HINSTANCE{}, IDC_WAIT));
    if (!OpenClipboard(window)) {
        SetCursor(previous);
        return;
    }
    EmptyClipboard();  // the earlier private copy goes with WM_DESTROYCLIPBOARD
    // Has to follow EmptyClipboard: the message that call sends would otherwise destroy the copy
    // just started.
    StartPrivateCopy();
    // A null handle is a promise that the owner is asked to keep when the data is wanted. For this
    // format no data follows; the owner paints the viewer's window through PaintClipboardCopy.
    SetClipboardData(CF_OWNERDISPLAY, HANDLE{});
    const WORD s = ClipFormatSetting;
    if (GetSelectionKind() != SELECTION_TABLE) {
        if (s & CLIP_COPY_KORVA) {
            SetClipboardData(ClipFormats.korva, HANDLE{});
        }
        if (s & CLIP_COPY_ZEZ_UDOR) {
            SetClipboardData(ClipFormats.zezUdor, HANDLE{});
        }
        if (s & CLIP_COPY_PICTURE) {
            SetClipboardData(CF_METAFILEPICT, HANDLE{});
        }
        if (s & CLIP_COPY_BITMAP) {
            SetClipboardData(CF_BITMAP, HANDLE{});
        }
        if (s & CLIP_COPY_BIFF) {
            // BIFF is built now because it depends on the selection, which may be another by the
            // time a program asks. It is offered only if a record symbol is selected and the data
            // could be made.
            const std::vector<DrawingObject*> selected = SelectedObjects();
            if (std::any_of(selected.begin(), selected.end(),
                            [](DrawingObject* o) { return HoldsRecordSymbol(*o); }) &&
                (privateCopy.biff = PrepareClipboardBiff(window))) {
                SetClipboardData(ClipFormats.biff, HANDLE{});
            }
        }
        // May come after the promises, since other programs cannot ask for data until
        // CloseClipboard.
        MakePrivateObjectCopy();
    } else if (s & (CLIP_COPY_KORVA | CLIP_COPY_BIFF)) {
        KceTable* table = App->currentTable;
        if (table) {
            OfferDisplayText(table->name);
        }
        if ((s & CLIP_COPY_BIFF) && table && (privateCopy.biff = PrepareClipboardBiff(window))) {
            SetClipboardData(ClipFormats.biff, HANDLE{});
        }
        if ((s & CLIP_COPY_KORVA) && table) {
            SetClipboardData(ClipFormats.korva, HANDLE{});
            // A table alone is copied without objects, so its KORVA block will hold an object
            // count of 0 and a table count of 1.
            ClipTableFor(table);
        }
    }
    CloseClipboard();
    SetCursor(previous);
}

// Does not open the clipboard, because the program asking for the data already has it open. Format
// 0 is turned away first, as it would match a format that could not be registered.
void RenderClipboardFormat(HWND window, UINT format) {
    if (!haveCopy || !format) {
        return;
    }
    if (format == ClipFormats.korva) {
        RenderKorva(format);
    } else if (format == ClipFormats.zezUdor) {
        RenderZezUdor(format);
    } else if (format == ClipFormats.biff) {
        if (privateCopy.biff) {
            SetClipboardData(format, HANDLE(privateCopy.biff));
            privateCopy.biff = HGLOBAL{};  // the clipboard's now
        }
    } else if (format == CF_BITMAP) {
        RenderBitmap();
    } else if (format == CF_METAFILEPICT) {
        SetClipboardMetafile(window, privateCopy.objects);
    }
}

// Leaves behind only the pictures, which stand on their own. KORVA and ZEZ_UDOR blocks would name
// a private copy that is gone at the end of this function.
void RenderAllClipboardFormats(HWND window) {
    if (!haveCopy || !OpenClipboard(window)) {
        return;
    }
    // Asked before EmptyClipboard, which removes the promised formats along with everything else.
    const bool bitmap = IsClipboardFormatAvailable(CF_BITMAP);
    const bool picture = IsClipboardFormatAvailable(CF_METAFILEPICT);
    renderingAll = true;
    EmptyClipboard();
    renderingAll = false;
    if (picture) {
        SetClipboardMetafile(window, privateCopy.objects);
    }
    if (bitmap) {
        RenderBitmap();
    }
    CloseClipboard();
    DestroyClipboardCopy();
}

void DestroyClipboardCopy() {
    if (renderingAll || !haveCopy) {
        return;
    }
    // Cleared before the freeing starts, so that a second call in the meantime returns at once.
    haveCopy = false;
    // The copy is no part of the drawing: freeing it changes nothing the user would save.
    const KeepDocumentState kept;
    // The objects first: their records refer to the table copies.
    FreeObjectList(privateCopy.objects);
    // The table copies are chained here just to be freed in one call. Going backwards and linking
    // in front keeps their order: tables A and B become A, then B.
    KceTable* chain = nullptr;
    for (auto it = privateCopy.tables.rbegin(); it != privateCopy.tables.rend(); ++it) {
        it->copy->next = chain;
        chain = it->copy;
    }
    FreeTableChain(chain);
    FreeZezUdorCopy();
    MemFree(privateCopy.biff);  // prepared but never rendered
    privateCopy = ClipboardCopy{};
}

// Gives the private copy if the ZEZ_UDOR block on the clipboard names it, otherwise null.
// `malformed` tells a block that cannot be read from one that is absent or another program's;
// without an owner window no message is shown.
const ClipboardCopy* OwnZezUdorCopy(HWND owner, bool& malformed) {
    malformed = false;
    if (!ClipFormats.zezUdor || !Wnd) {
        return nullptr;
    }
    // GetClipboardData works only on an open clipboard, so the caller must have opened it.
    HGLOBAL block = HGLOBAL(GetClipboardData(ClipFormats.zezUdor));
    if (!block) {
        return nullptr;
    }
    std::vector<ZezUdorRecord> records;
    {
        MemLockGuard lock(block);
        // GlobalSize may exceed the bytes written, as blocks are rounded up; the end record and
        // not the size marks where the data stops.
        malformed = !ReadZezUdorRecords(lock.get<BYTE>(), GlobalSize(block), records);
    }
    if (malformed) {
        if (owner) {
            ShowMessage(owner, 5);
        }
        return nullptr;
    }
    // The list record names a record copy of the copying program's: ours only.
    if (!haveCopy || GetClipboardOwner() != Wnd->frameWindow) {
        return nullptr;
    }
    for (const ZezUdorRecord& record : records) {
        // The body lacks the three-byte head, so the serial at 3 and the count at 7 are found at 0
        // and 4. The reader accepts list records of 9 bytes only, so the body has the 6 bytes read
        // here.
        if (record.kind == ZEZ_UDOR_LIST && GetDword(record.body.data()) == privateCopy.serial &&
            GetWord(record.body.data() + 4) == privateCopy.records.size()) {
            return &privateCopy;
        }
    }
    return nullptr;
}

void PaintClipboardCopy(HGLOBAL paintStruct) {
    MemLockGuard lock(paintStruct);
    // The size is tested before the structure is read for its device context.
    if (haveCopy && lock && GlobalSize(paintStruct) >= sizeof(PAINTSTRUCT)) {
        PaintClipboardPicture(privateCopy.objects, lock.get<PAINTSTRUCT>()->hdc);
    }
}

// Builds the BIFF block from the selection, or gives null when there is nothing to export. The
// first table found decides the sheet: if symbols of tables A and B are selected in that order,
// the sheet shows just the chosen records of A, while B follows in the list as it is.
HGLOBAL PrepareClipboardBiff(HWND) {
    std::vector<KceTable*> tables;
    std::vector<const KceObject*> records;
    const WORD kind = GetSelectionKind();
    if (kind == SELECTION_TABLE || kind == SELECTION_ONE) {
        if (App->currentTable) {
            tables.push_back(App->currentTable);
        }
    }
    if (kind != SELECTION_TABLE) {
        std::vector<DrawingObject*> symbols;
        for (DrawingObject* object : SelectedObjects()) {
            CollectRecordSymbols(*object, symbols);
        }
        for (DrawingObject* symbol : symbols) {
            KceObject* record = symbol->area.record.record;
            if (record && record->table &&
                std::find(tables.begin(), tables.end(), record->table) == tables.end()) {
                tables.push_back(record->table);
            }
        }
        for (DrawingObject* symbol : symbols) {
            const KceObject* record = symbol->area.record.record;
            if (record && !tables.empty() && record->table == tables.front()) {
                records.push_back(record);
            }
        }
    }
    if (tables.empty()) {
        return HGLOBAL{};
    }
    KceTable* sheet = nullptr;
    if (kind != SELECTION_TABLE) {
        sheet = SheetOfRecords(*tables.front(), records);
        if (!sheet) {
            return HGLOBAL{};
        }
        // The cut-down sheet takes the place of the real table, so the export sees only the chosen
        // records; it is freed once the bytes are written.
        tables.front() = sheet;
    }
    std::vector<BYTE> bytes;
    // A first table without records is refused without calling BuildBiff.
    const int refused = tables.front()->recordCount == 0
                            ? 1
                            : BuildBiff(ExportTableList(tables), Settings.exportFlags, bytes);
    if (sheet) {
        FreeSheet(sheet);
    }
    return refused || bytes.empty() ? HGLOBAL{} : ClipboardBlock(bytes.data(), DWORD(bytes.size()));
}

const ClipboardCopy* OwnClipboardCopy() {
    // Each running program counts its serials from 1, so a serial could match by chance in a
    // second one; the owner window rules that out.
    if (!haveCopy || !ClipFormats.korva || !Wnd || GetClipboardOwner() != Wnd->frameWindow) {
        return nullptr;
    }
    HGLOBAL block = HGLOBAL(GetClipboardData(ClipFormats.korva));
    if (!block || GlobalSize(block) < KORVA_BLOCK_SIZE) {
        return nullptr;
    }
    MemLockGuard lock(block);
    const BYTE* bytes = lock.get<BYTE>();
    // The counts are compared as well as the serial, so a block matches only the copy in the state
    // it was rendered from.
    if (!bytes || GetDword(bytes) != privateCopy.serial ||
        GetWord(bytes + 4) != privateCopy.objects.count ||
        GetDword(bytes + 6) != privateCopy.tables.size()) {
        return nullptr;
    }
    return &privateCopy;
}

// Unlike OwnClipboardCopy, this does not ask whether the clipboard still names the copy.
const ClipboardCopy* CurrentClipboardCopy() {
    return haveCopy ? &privateCopy : nullptr;
}

// Afterwards ClipTableFor finds none of these entries, so a new table that happens to get an old
// one's address is not taken for it. The table copies themselves stay usable.
void ForgetClipTableOrigins() {
    for (ClipTable& table : privateCopy.tables) {
        table.origin = nullptr;
    }
}

// Splits the block into records and succeeds only on reaching the end record. A 9-byte list record
// followed by the end record gives one entry and true. On failure, the records read so far remain
// in the vector.
bool ReadZezUdorRecords(const BYTE* bytes, DWORD size, std::vector<ZezUdorRecord>& records) {
    DWORD at = 0;
    // `at` cannot pass `size`, because each length is checked against what is left, so the
    // unsigned subtraction does not wrap.
    while (bytes && size - at >= 3 && at < size) {
        const unsigned length = GetWord(bytes + at);
        const BYTE kind = bytes[at + 2];
        const unsigned expected = kind == ZEZ_UDOR_END    ? 3
                                  : kind == ZEZ_UDOR_FONT ? 54
                                  : kind == ZEZ_UDOR_LIST ? 9
                                                          : 0;
        // A length below 3 would not cover the head, and 0 would keep the loop in place for ever.
        // Kinds not listed above have no expected length and pass with any that fits the block.
        if (length < 3 || length > size - at || (expected && length != expected)) {
            return false;
        }
        if (kind == ZEZ_UDOR_END) {
            return true;
        }
        records.push_back({kind, std::vector<BYTE>(bytes + at + 3, bytes + at + length)});
        at += length;
    }
    return false;
}
