// Reading and writing the engine's classes in its document format.
#include "persist.h"

#include <kstore/conditions.h>
#include <kstore/links.h>

#include <cstdint>
#include <cstring>

namespace kstore {

namespace {
constexpr DWORD kChunk = 0x10000;
}

// A block is stored as a presence byte, then its size in 32 bits and its bytes; a null handle is
// the byte 0 alone. In::Block reads the same layout, so the two must change together.
void Out::Block(HGLOBAL block) {
    if (!block) {
        U8(0);
        return;
    }
    // Read in place: nothing moves or frees the block while it is written.
    const std::span<const BYTE> bytes = win16::GlobalBytes(block);
    // A handle whose bytes cannot be reached fails the writing; storing it as a null block would
    // lose the data unnoticed.
    if (bytes.data() == nullptr) {
        Fail();
        return;
    }
    U8(1);
    U32(static_cast<DWORD>(bytes.size()));
    Bytes(bytes.data(), static_cast<DWORD>(bytes.size()));
}

// Overwrites a count written earlier at `place`. After a failure nothing is rewritten, and a
// failed rewrite marks the whole output as failed.
void Out::SetCount(DWORD place, DWORD count) {
    if (!ok_ || !stream_->Rewrite(place, count)) {
        ok_ = false;
    }
}

// Failure sticks: after the first short read the stream is not touched again and `data` is left as
// it was. Callers can therefore read a run of fields and test ok() once at the end. A count of
// zero succeeds without reading.
void In::Bytes(void* data, DWORD count) {
    if (!ok_ || !stream_ || (count && stream_->Read(data, count) != 0)) {
        ok_ = false;
    }
}

// The bytes come in chunks, so that a false size fails at the end of the data before much
// memory is taken.
HGLOBAL In::Block(bool owned) {
    const BYTE present = U8();
    if (!ok_ || present == 0) {
        return HGLOBAL{};
    }
    if (present != 1) {
        Fail();
        return HGLOBAL{};
    }
    const DWORD size = U32();
    std::vector<BYTE> bytes;
    while (ok_ && bytes.size() < size) {
        // A size of 0x28000 is read as 0x10000, 0x10000 and 0x8000 bytes.
        const DWORD part = std::min<DWORD>(kChunk, size - static_cast<DWORD>(bytes.size()));
        const std::size_t at = bytes.size();
        bytes.resize(at + part);
        Bytes(bytes.data() + at, part);
    }
    // A present block must hold at least one byte; an absent one is marked by its presence byte,
    // not by a zero size.
    if (!ok_ || size == 0) {
        Fail();
        return HGLOBAL{};
    }
    HGLOBAL block = NewBlock(bytes);
    if (!block) {
        Fail();
        return HGLOBAL{};
    }
    // An owned block is freed by Discard if the load fails. With `owned` false the caller must
    // free it until an object takes it over, as KceObject::Read does.
    if (owned && context_) {
        context_->blocks.push_back(block);
    }
    return block;
}

void In::Name(char (&name)[KCE_NAME_SIZE]) {
    Bytes(name, KCE_NAME_SIZE);
    // The bytes come from the file and may lack a terminator, so a name that fills the field loses
    // its last character.
    name[KCE_NAME_SIZE - 1] = 0;
}

// Undoes a load that failed. The condition chains go first, because they are reached through
// formula blocks that the next loop frees. The objects are deleted one by one from `made`, which
// holds members as well as their parents; disposing of whole trees here would delete the members
// twice.
void LoadContext::Discard() {
    // The formula records read own their chains; the blocks themselves are among `blocks`.
    for (auto& [block, records] : attachments) {
        if (auto* formula = static_cast<FormulaRecord*>(GlobalLock(block))) {
            FreeUncompiledChain(formula->conditions);
            formula->conditions = nullptr;
            GlobalUnlock(block);
        }
    }
    for (HGLOBAL block : blocks) {
        FreeBlock(block);
    }
    blocks.clear();
    for (KcgPersistent* object : made) {
        if (auto* symbol = dynamic_cast<DrawingObject*>(object);
            symbol && symbol->kind == KIND_LINK_SYMBOL) {
            // The symbol's destructor does not free its link record, and the record is in neither
            // `blocks` nor `made`, so it has to go here.
            delete symbol->area.link.link;
        }
        if (auto* table = dynamic_cast<KceTable*>(object)) {
            FreeUncompiledChain(table->conditions);
        }
        delete object;  // record destructors free their own field buffers
    }
    made.clear();
    claimed.clear();
}

// Decides whether a class name found in the data may be made into an object. The engine's own
// classes are admitted at once; another name passes only while sheets are being read and the
// program's hook accepts it.
Boolean DocumentReader::MakesClass(const char* className) const {
    for (const EngineClass& ours : kEngineClasses) {
        if (std::strcmp(className, ours.name()) == 0) {
            return 1;
        }
    }
    return readingSheets && SheetHooks().admits && SheetHooks().admits(className) ? 1 : 0;
}

namespace {
KceSheetHooks sheetHooks;
}  // namespace

const KceSheetHooks& SheetHooks() {
    return sheetHooks;
}

// WriteObjectList uses this test both to count and to write, and DrawingObject::Read uses it to
// refuse a kind, so the three agree on what a list may hold.
bool IsSavedKind(BYTE kind) {
    return kind <= KIND_CLOSED_BEZIER;  // every kind, link and formula symbols too
}

// Completes the formula records once the symbols have been read. ReadFormulaRecord can only note
// the attached records, since their symbols may come later in the data; here each record leads to
// its symbol through `symbol`. Three noted records of which one has no symbol give an array of two
// pointers and an attachedCount of 2.
bool ResolveAttachments(LoadContext& context) {
    for (auto& [block, records] : context.attachments) {
        std::vector<DrawingObject*> symbols;
        for (KceObject* record : records) {
            if (record && record->symbol && record->symbol->kind == KIND_RECORD_SYMBOL) {
                symbols.push_back(record->symbol);
            }
        }
        auto* formula = static_cast<FormulaRecord*>(GlobalLock(block));
        if (!formula) {
            return false;
        }
        bool ok = true;
        if (!symbols.empty()) {
            formula->attached =
                GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(symbols.size() * sizeof(void*)));
            auto* entries = static_cast<DrawingObject**>(GlobalLock(formula->attached));
            ok = entries != nullptr;
            if (ok) {
                std::copy(symbols.begin(), symbols.end(), entries);
                GlobalUnlock(formula->attached);
                // The new array joins the other blocks of the load, so a later failure frees it
                // through Discard.
                context.blocks.push_back(formula->attached);
            }
        }
        // The cast cuts nothing, as ReadFormulaRecord refuses more than 0xFFFF attached records.
        // Without an array the count is 0.
        formula->attachedCount = ok ? WORD(symbols.size()) : 0;
        GlobalUnlock(block);
        if (!ok) {
            return false;
        }
    }
    return true;
}

namespace {

constexpr WORD kMaxLinkText = 0xFFFF;

// The presence byte keeps a text that is not set apart from an empty one. The length takes 16
// bits, so a longer text fails the writing instead of being cut.
void WriteLinkText(Out& out, const std::optional<std::string>& text) {
    out.U8(text ? 1 : 0);
    if (text) {
        if (text->size() > kMaxLinkText) {
            out.Fail();
            return;
        }
        out.U16(WORD(text->size()));
        out.Bytes(text->data(), DWORD(text->size()));
    }
}

bool ReadLinkText(In& in, std::optional<std::string>& text) {
    const BYTE present = in.U8();
    if (!in.ok() || present > 1) {
        return false;
    }
    if (present) {
        // A 16-bit length bounds the memory taken before a short read is noticed to 65535 bytes.
        std::string read(in.U16(), '\0');
        in.Bytes(read.data(), DWORD(read.size()));
        text = std::move(read);
    }
    return in.ok();
}

// ReadLink takes these fields in the same order. A symbol without a link record is the byte 0
// alone.
void WriteLink(Out& out, const LinkRecord* link) {
    out.U8(link ? 1 : 0);
    if (!link) {
        return;
    }
    out.U8(BYTE(link->action));
    out.U8(link->flags);
    WriteLinkText(out, link->program);
    WriteLinkText(out, link->file);
    out.Bytes(link->tableName, KCE_NAME_SIZE);
    out.Bytes(link->attributeName, KCE_NAME_SIZE);
}

// A link record of the symbol, or null; `ok` false for a damaged body.
LinkRecord* ReadLink(In& in, bool& ok) {
    const BYTE present = in.U8();
    // A null result has two meanings that `ok` tells apart: true for a symbol without a link
    // record, false for damage.
    ok = in.ok() && present <= 1;
    if (!ok || !present) {
        return nullptr;
    }
    auto* link = new LinkRecord;
    link->action = char(in.U8());
    link->flags = in.U8();
    ok = ReadLinkText(in, link->program) && ReadLinkText(in, link->file);
    in.Name(link->tableName);
    in.Name(link->attributeName);
    // Both tests are needed: a presence byte of 2 makes ReadLinkText return false although the
    // stream itself has not failed.
    ok = ok && in.ok();
    if (!ok) {
        delete link;
        return nullptr;
    }
    return link;
}

}  // namespace

// The first function counts the objects to be saved ahead of the writing, the second writes them
// and returns how many it wrote. Both skip the same kinds. The list is a ring, so its count and
// not a null link ends each walk.
bool WriteObjectList(KcgObjectWriter& writer, const ObjectList& list) {
    Out out(writer.GetStream());
    WriteCounted(
        out,
        [&] {
            DWORD saved = 0;
            const DrawingObject* o = list.first;
            for (WORD i = 0; i < list.count && o; ++i, o = o->next) {
                saved += IsSavedKind(o->kind) ? 1 : 0;
            }
            return saved;
        },
        [&] {
            DWORD saved = 0;
            const DrawingObject* o = list.first;
            // Stops at the first failed object, so that nothing more is written behind it.
            for (WORD i = 0; i < list.count && o && out.ok(); ++i, o = o->next) {
                if (IsSavedKind(o->kind)) {
                    ++saved;
                    if (!writer.WriteObj(o, 1)) {
                        out.Fail();
                    }
                }
            }
            return saved;
        });
    return out.ok();
}

bool ReadObjectList(DocumentReader& reader, ObjectList& list, DrawingObject* parent) {
    In in(reader.GetStream(), &reader.context);
    const DWORD count = in.U32();
    // The list keeps its count in a WORD, so more than 0xFFFF members could not be represented.
    if (!in.ok() || count > 0xFFFF) {
        return false;
    }
    for (DWORD i = 0; i < count; ++i) {
        KcgPersistent* read = reader.ReadObj(nullptr);
        // A null reference is damage here, as a list is written without gaps. On this and the
        // later failures the members already linked stay in the list; they are also in the
        // context's `made`, through which Discard deletes them.
        if (!read || !read->IsA(DrawingObject::GetType())) {
            return false;
        }
        auto* object = static_cast<DrawingObject*>(read);
        // An object has one pair of links and one parent, so a reference to an object that already
        // has its place must not enter a second list: linking it again would break the first ring.
        if (object == parent || !reader.context.Claim(object)) {
            return false;
        }
        // An object still being read is an ancestor of this list. If path P holds group G,
        // `reading` holds P and G, and a reference to P among G's members is refused; accepted, it
        // would close a cycle that copying and disposal would follow down again and again.
        for (const DrawingObject* open : reader.context.reading) {
            if (open == object) {
                return false;
            }
        }
        object->parent = parent;
        LinkObjectAtEnd(list, object);
    }
    return true;
}

}  // namespace kstore

using namespace kstore;

namespace {

// Null for a reader of another kind. The Read methods then return 0, as they cannot work without
// the load context that a DocumentReader carries.
DocumentReader* ContextOf(KcgObjectReader& reader) {
    return dynamic_cast<DocumentReader*>(&reader);
}

// Write and Read both ask this to decide whether a fill style and colour follow the common fields.
// Changing the set changes the stored layout, so existing data with the affected kinds would be
// read out of step.
bool IsFilledKind(BYTE kind) {
    switch (kind) {
        case KIND_ARC:
        case KIND_POLYGON:
        case KIND_ELLIPSE:
        case KIND_POLYLINE:
        case KIND_PIE:
        case KIND_RECTANGLE:
        case KIND_ROUND_RECTANGLE:
        case KIND_CHORD:
        case KIND_ARC_REVERSED:
        case KIND_CLOSED_PARABOLA:
        case KIND_CLOSED_CURVE:
        case KIND_CLOSED_PATH:
        case KIND_PARABOLA:
        case KIND_CURVE:
        case KIND_OPEN_PATH:
        case KIND_BEZIER:
        case KIND_CLOSED_BEZIER:
            return true;
        default:
            return false;
    }
}

// A condition chain (a table's or a formula symbol's): every length checked against the text
// field it fills. False (nothing kept) for a damaged chain.
bool ReadConditionChain(In& in, ConditionBlock*& head) {
    // The count needs no limit of its own: the loop ends when the stream fails, so a false count
    // makes no more blocks than the data can feed.
    const DWORD count = in.U32();
    ConditionBlock* last = nullptr;
    for (DWORD i = 0; in.ok() && i < count; ++i) {
        auto* block = new ConditionBlock;
        in.Bytes(block->head, CONDITION_HEAD_SIZE);
        const WORD length = in.U16();
        if (!in.ok() || length > CONDITION_TEXT_LIMIT) {
            // The block is not linked to the chain yet, so freeing the chain below would not reach
            // it.
            delete block;
            in.Fail();
            break;
        }
        block->text.resize(length);
        // A short read still lets the block be linked; the check after the loop then frees it with
        // the rest of the chain.
        in.Bytes(block->text.data(), length);
        (last ? last->next : head) = block;
        last = block;
    }
    if (!in.ok()) {
        FreeUncompiledChain(head);
        head = nullptr;
        return false;
    }
    return true;
}

// The count comes first, then for each block its fixed-size head, a 16-bit length and the text. A
// text over the limit fails here, since ReadConditionChain would refuse it.
void WriteConditionChain(Out& out, const ConditionBlock* conditions) {
    DWORD count = 0;
    for (const ConditionBlock* c = conditions; c; c = c->next) {
        ++count;
    }
    out.U32(count);
    for (const ConditionBlock* c = conditions; c && out.ok(); c = c->next) {
        if (c->text.size() > CONDITION_TEXT_LIMIT) {
            out.Fail();
            break;
        }
        out.Bytes(c->head, CONDITION_HEAD_SIZE);
        out.U16(WORD(c->text.size()));
        out.Bytes(c->text.data(), DWORD(c->text.size()));
    }
}


// Formula records: the name, the two texts, the scope and area, the value and its look, then
// the records of the attached symbols (references: records are written with their tables), then
// the Based On chain (from version 2 of the symbol's class). Compiled objects are not saved: the
// program compiles again from the texts.
bool WriteFormulaRecord(KcgObjectWriter& writer, HGLOBAL block) {
    Out out(writer.GetStream());
    // A block too small for a formula record, or one that cannot be locked, is written like an
    // absent record, so no field is read past its end.
    const auto* record = block && GlobalSize(block) >= FORMULA_RECORD_SIZE
                             ? static_cast<const FormulaRecord*>(GlobalLock(block))
                             : nullptr;
    out.U8(record ? 1 : 0);
    if (!record) {
        return out.ok();
    }
    out.Bytes(record->name, FORMULA_NAME_SIZE);
    out.Block(record->formulaText);
    out.Block(record->conditionText);
    out.U8(record->scope);
    for (std::int16_t v : record->area) {
        out.I16(v);
    }
    out.F64(record->lastValue);
    out.I16(record->precision);
    for (int i = 0; i < FORMULA_SLOTS; ++i) {
        out.I16(record->slotPosition[i]);
        out.U32(record->slotTextColor[i]);
        out.U32(record->slotBackground[i]);
        out.U8(record->slotFont[i]);
        out.I16(record->slotHeight[i]);
        out.I16(record->slotWidth[i]);
        out.U8(record->slotStyle[i]);
        out.U8(record->slotPointSize[i]);
    }
    // Only attached symbols whose records their tables wrote can be found again.
    std::vector<const KceObject*> records;
    // With a writer that is not a DocumentWriter there is no list of written records to ask, and
    // the `Wrote` test is left out.
    auto* document = dynamic_cast<DocumentWriter*>(&writer);
    const auto* entries =
        record->attached ? static_cast<DrawingObject* const*>(GlobalLock(record->attached)) : nullptr;
    if (entries) {
        // The array's real size bounds the walk as well as attachedCount: a block with room for 2
        // pointers gives 2 entries even if the count says 5.
        const std::size_t room = GlobalSize(record->attached) / sizeof(void*);
        for (std::size_t i = 0; i < std::min<std::size_t>(record->attachedCount, room); ++i) {
            const DrawingObject* symbol = entries[i];
            const KceObject* r = symbol && symbol->kind == KIND_RECORD_SYMBOL
                                     ? symbol->area.record.record
                                     : nullptr;
            // The record must point back at this symbol because ResolveAttachments finds the
            // symbol through its record when the file is read.
            if (r && r->symbol == symbol && (!document || document->Wrote(r))) {
                records.push_back(r);
            }
        }
        GlobalUnlock(record->attached);
    }
    // From here on `record` must not be used. The records were collected in a vector so that they
    // can be written with the block unlocked, and the condition chain is fetched under a new lock
    // below.
    GlobalUnlock(block);
    out.U32(DWORD(records.size()));
    bool ok = out.ok();
    for (const KceObject* r : records) {
        ok = ok && writer.WriteObj(r, 1);
    }
    const ConditionBlock* conditions = nullptr;
    if (const auto* again = static_cast<const FormulaRecord*>(GlobalLock(block))) {
        conditions = again->conditions;
        GlobalUnlock(block);
    }
    WriteConditionChain(out, conditions);
    return ok && out.ok();
}

// Builds the record in a local variable and moves it to a global block once all of it has been
// read and checked. On an early failure `out` stays as it was, and the text blocks already read
// are left to the context.
bool ReadFormulaRecord(DocumentReader& reader, HGLOBAL& out, DWORD version) {
    LoadContext& context = reader.context;
    In in(reader.GetStream(), &context);
    const BYTE present = in.U8();
    if (!in.ok() || present > 1) {
        return false;
    }
    if (!present) {
        return true;
    }
    FormulaRecord record{};
    in.Bytes(record.name, FORMULA_NAME_SIZE);
    record.name[FORMULA_NAME_SIZE - 1] = 0;
    record.formulaText = in.Block();
    record.conditionText = in.Block();
    record.scope = in.U8();
    for (std::int16_t& v : record.area) {
        v = in.I16();
    }
    record.lastValue = in.F64();
    record.precision = in.I16();
    for (int i = 0; i < FORMULA_SLOTS; ++i) {
        record.slotPosition[i] = in.I16();
        record.slotTextColor[i] = in.U32();
        record.slotBackground[i] = in.U32();
        record.slotFont[i] = in.U8();
        record.slotHeight[i] = in.I16();
        record.slotWidth[i] = in.I16();
        record.slotStyle[i] = in.U8();
        record.slotPointSize[i] = in.U8();
    }
    const DWORD count = in.U32();
    // The attached count must fit the record's WORD, and a precision outside 0 to 15 is taken as
    // damage.
    if (!in.ok() || count > 0xFFFF || record.precision < 0 || record.precision > 15) {
        return false;
    }
    std::vector<KceObject*> records;
    for (DWORD i = 0; i < count; ++i) {
        // The classes read here add themselves to `made` when their body is complete, so a larger
        // size after ReadObj shows that a body was read instead of a reference.
        const std::size_t before = context.made.size();
        KcgPersistent* read = reader.ReadObj(nullptr);
        // A reference to a record of a table read before, never a body.
        if (!read || context.made.size() != before || !read->IsA(KceObject::GetType())) {
            return false;
        }
        records.push_back(static_cast<KceObject*>(read));
    }
    // Data of version 1 has no chain at this place; `conditions` then stays null from the record's
    // initialisation.
    if (version >= 2 && !ReadConditionChain(in, record.conditions)) {
        return false;
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, FORMULA_RECORD_SIZE);
    auto* stored = block ? static_cast<FormulaRecord*>(GlobalLock(block)) : nullptr;
    if (!stored) {
        if (block) {
            GlobalFree(block);
        }
        // Until the record is stored, the chain hangs on the local variable alone and has to be
        // freed by hand. After the entry in `attachments` below, Discard finds it through the
        // block.
        FreeUncompiledChain(record.conditions);
        return false;
    }
    *stored = record;
    GlobalUnlock(block);
    context.blocks.push_back(block);
    context.attachments.emplace_back(block, std::move(records));
    out = block;
    return true;
}

}  // namespace

// Drawing objects ----------------------------------------------------------------------------

Boolean DrawingObject::Write(KcgObjectWriter& writer) const {
    // Stores the common fields, then fill style and colour for the filled kinds, then what the
    // kind itself needs. Read takes the same fields in the same order; nothing in the data marks
    // where a field begins.
    Out out(writer.GetStream());
    out.U8(kind);
    out.U8(flags);
    out.I16(originX);
    out.I16(originY);
    out.Rect(rect);
    out.I16(angle);
    out.I16(stretchX);
    out.I16(stretchY);
    out.U32(penColor);
    // A borrowed id text is written out like an owned one, which is why Read clears the flag: the
    // object read back has a block of its own.
    out.Block(idText);
    out.U32(backgroundColor);
    out.I16(penWidth);
    out.U16(reserved);
    out.I16(centerX);
    out.I16(centerY);
    if (IsFilledKind(kind)) {
        out.U8(area.filled.fillStyle);
        out.U32(area.filled.fillColor);
    }
    bool ok = out.ok();
    switch (kind) {
        case KIND_POLYGON:
        case KIND_POLYLINE:
        case KIND_CLOSED_CURVE:
        case KIND_CURVE:
        case KIND_BEZIER:
        case KIND_CLOSED_BEZIER:
            out.Block(area.points.points);
            out.U16(area.points.pointCount);
            break;
        case KIND_ARC:
        case KIND_PIE:
        case KIND_CHORD:
        case KIND_ARC_REVERSED:
            out.Point(area.arc.start);
            out.Point(area.arc.end);
            out.Rect(area.arc.ellipse);
            break;
        case KIND_CLOSED_PARABOLA:
        case KIND_PARABOLA:
            out.Point(area.parabola.start);
            out.Point(area.parabola.apex);
            out.Point(area.parabola.end);
            break;
        case KIND_ELLIPSE:
        case KIND_RECTANGLE:
        case KIND_ROUND_RECTANGLE:
            out.U16(area.box.unused5);
            out.U16(area.box.unused7);
            out.I16(area.box.width);
            out.I16(area.box.height);
            out.I16(area.box.cornerWidth);
            out.I16(area.box.cornerHeight);
            break;
        case KIND_TEXT_BLOCK:
        case KIND_TEXT:
            out.Block(area.text.text);
            out.U8(area.text.fontIndex);
            out.U16(area.text.length);
            out.I16(area.text.charHeight);
            out.I16(area.text.charWidth);
            out.U8(area.text.pointSize);
            break;
        case KIND_LINE:
            out.Point(area.line.second);
            out.Point(area.line.first);
            break;
        case KIND_GROUP:
            out.Rect(area.group.memberBounds);
            // The members go to the same stream through another Out, so this one's state is tested
            // first; otherwise members would be written behind fields that had failed.
            ok = out.ok() && WriteObjectList(writer, area.group.members);
            break;
        case KIND_CLOSED_PATH:
        case KIND_OPEN_PATH:
            ok = out.ok() && WriteObjectList(writer, area.path.members);
            break;
        case KIND_BITMAP:
            out.Block(area.bitmap.dib);
            out.U16(area.bitmap.bitsPixel);
            out.U16(area.bitmap.widthBytes);
            out.U16(area.bitmap.planes);
            out.U16(area.bitmap.height);
            out.U16(area.bitmap.width);
            break;
        case KIND_LINK_SYMBOL:
            ok = WriteObjectList(writer, area.link.members);
            WriteLink(out, area.link.link);
            break;
        case KIND_RECORD_SYMBOL: {
            // A symbol that shares its template's members stores just the byte 1 in place of a
            // member list. Read then takes the list from the template, so the sharing survives
            // saving and loading.
            const bool shares = SharesTemplateMembers(*this);
            out.Rect(area.record.valueArea);
            out.U8(area.record.flip);
            out.U8(shares ? 1 : 0);
            ok = out.ok() && (shares || WriteObjectList(writer, area.record.members));
            // A record that its table did not write (it is in no table of the document), or
            // one that stands for another symbol, is left out: the symbol reads back without a
            // record, so that a record and its symbol always point at each other.
            const KceObject* record = area.record.record;
            auto* document = dynamic_cast<DocumentWriter*>(&writer);
            if (record &&
                ((document && !document->Wrote(record)) || record->symbol != this)) {
                record = nullptr;
            }
            // A null record is written too, because Read expects a reference at this place in each
            // record symbol.
            ok = ok && writer.WriteObj(record, 1);
            break;
        }
        case KIND_FORMULA_SYMBOL: {
            out.U8(area.formula.showArea);
            out.Rect(area.formula.valueArea);
            ok = out.ok() && WriteObjectList(writer, area.formula.members) &&
                 WriteFormulaRecord(writer, area.formula.formula);
            break;
        }
        default:
            break;
    }
    return ok && out.ok() ? 1 : 0;
}

Boolean DrawingObject::Read(KcgObjectReader& reader, DWORD version) {
    DocumentReader* document = ContextOf(reader);
    // The nesting limit keeps deeply nested data from exhausting the stack, since each level of
    // members calls this method again.
    if (!document || version < 1 || version > 2 ||
        document->context.reading.size() >= kMaxObjectNesting) {
        return 0;
    }
    LoadContext& context = document->context;
    In in(reader.GetStream(), &context);
    kind = in.U8();
    flags = in.U8() & ~OBJECT_BORROWED_ID;  // the text read is the object's own
    originX = in.I16();
    originY = in.I16();
    rect = in.Rect();
    angle = in.I16();
    stretchX = in.I16();
    stretchY = in.I16();
    penColor = in.U32();
    idText = in.Block();
    backgroundColor = in.U32();
    penWidth = in.I16();
    reserved = in.U16();
    centerX = in.I16();
    centerY = in.I16();
    // The kind decides how the remaining bytes are laid out, so it is checked before more is read.
    if (!in.ok() || kind > KIND_CLOSED_BEZIER || !IsSavedKind(kind)) {
        return 0;
    }
    if (IsFilledKind(kind)) {
        area.filled.fillStyle = in.U8();
        area.filled.fillColor = in.U32();
    }
    // While on this stack the object is known to nested lists as an ancestor and counts towards
    // the nesting limit. The switch reports trouble through `ok` instead of returning, so that the
    // pop below is always reached.
    context.reading.push_back(this);
    bool ok = true;
    switch (kind) {
        case KIND_POLYGON:
        case KIND_POLYLINE:
        case KIND_CLOSED_CURVE:
        case KIND_CURVE:
        case KIND_BEZIER:
        case KIND_CLOSED_BEZIER: {
            area.points.points = in.Block();
            area.points.pointCount = in.U16();
            const DWORD size = area.points.points ? GlobalSize(area.points.points) : 0;
            // A point takes 4 bytes, so 3 points need a block of at least 12. Without a block the
            // size is 0 and only a count of 0 passes.
            ok = DWORD(area.points.pointCount) * 4 <= size;
            break;
        }
        case KIND_ARC:
        case KIND_PIE:
        case KIND_CHORD:
        case KIND_ARC_REVERSED:
            area.arc.start = in.Point();
            area.arc.end = in.Point();
            area.arc.ellipse = in.Rect();
            break;
        case KIND_CLOSED_PARABOLA:
        case KIND_PARABOLA:
            area.parabola.start = in.Point();
            area.parabola.apex = in.Point();
            area.parabola.end = in.Point();
            break;
        case KIND_ELLIPSE:
        case KIND_RECTANGLE:
        case KIND_ROUND_RECTANGLE:
            area.box.unused5 = in.U16();
            area.box.unused7 = in.U16();
            area.box.width = in.I16();
            area.box.height = in.I16();
            area.box.cornerWidth = in.I16();
            area.box.cornerHeight = in.I16();
            break;
        case KIND_TEXT_BLOCK:
        case KIND_TEXT: {
            area.text.text = in.Block();
            area.text.fontIndex = in.U8();
            area.text.length = in.U16();
            area.text.charHeight = in.I16();
            area.text.charWidth = in.I16();
            area.text.pointSize = in.U8();
            const DWORD size = area.text.text ? GlobalSize(area.text.text) : 0;
            // The length may not exceed the block, so that later use of the text stays inside it;
            // without a block it must be 0.
            ok = area.text.length <= size;
            break;
        }
        case KIND_LINE:
            area.line.second = in.Point();
            area.line.first = in.Point();
            break;
        case KIND_GROUP:
            area.group.memberBounds = in.Rect();
            ok = in.ok() && ReadObjectList(*document, area.group.members, this);
            break;
        case KIND_CLOSED_PATH:
        case KIND_OPEN_PATH:
            ok = in.ok() && ReadObjectList(*document, area.path.members, this);
            break;
        case KIND_BITMAP:
            area.bitmap.dib = in.Block();
            area.bitmap.bitsPixel = in.U16();
            area.bitmap.widthBytes = in.U16();
            area.bitmap.planes = in.U16();
            area.bitmap.height = in.U16();
            area.bitmap.width = in.U16();
            break;
        case KIND_LINK_SYMBOL:
            ok = in.ok() && ReadObjectList(*document, area.link.members, this);
            // ReadLink sets `ok` itself, so a missing link record leaves it true and a damaged one
            // turns it false.
            area.link.link = ok ? ReadLink(in, ok) : nullptr;
            break;
        case KIND_RECORD_SYMBOL: {
            area.record.valueArea = in.Rect();
            area.record.flip = in.U8();
            const BYTE shares = in.U8();
            // With `shares` at 1 no member list follows in the data. The members are then set
            // further down, once the record and through it the template are known.
            ok = in.ok() && shares <= 1 &&
                 (shares || ReadObjectList(*document, area.record.members, this));
            KcgPersistent* read = nullptr;
            if (ok) {
                // A record's table is complete before any symbol refers to it, so this is a
                // reference (or null), never a record's body.
                const std::size_t before = context.made.size();
                read = reader.ReadObj(nullptr);
                ok = context.made.size() == before;
            }
            if (ok && read) {
                ok = read->IsA(KceObject::GetType());
                auto* record = ok ? static_cast<KceObject*>(read) : nullptr;
                // A record that already has a symbol is refused, so two symbols cannot stand for
                // one record. Its table must be set because the template is found through it.
                ok = ok && !record->symbol && record->table;
                if (ok) {
                    record->symbol = this;
                    area.record.record = record;
                }
            }
            if (ok && shares) {
                const KceObject* record = area.record.record;
                const DrawingObject* prototype = record ? record->table->prototype : nullptr;
                // A symbol cannot share with itself, and without a record there is no template to
                // share with, so either case counts as damage.
                ok = prototype && prototype != this;
                if (ok) {
                    // Copies the list's head and count, not the objects. The members keep the
                    // template symbol as their parent, and SharesTemplateMembers recognises the
                    // equal heads from now on.
                    area.record.members = prototype->area.record.members;
                }
            }
            break;
        }
        case KIND_FORMULA_SYMBOL:
            area.formula.showArea = in.U8() ? 1 : 0;
            area.formula.valueArea = in.Rect();
            ok = in.ok() && ReadObjectList(*document, area.formula.members, this) &&
                 ReadFormulaRecord(*document, area.formula.formula, version);
            break;
        default:
            break;
    }
    context.reading.pop_back();
    if (!ok || !in.ok()) {
        if (kind == KIND_RECORD_SYMBOL && area.record.record) {
            // The record was read with its table and outlasts this failed symbol, so it must not
            // go on pointing at it.
            area.record.record->symbol = nullptr;
        }
        if (kind == KIND_LINK_SYMBOL) {
            // A failed symbol does not enter `made`, so Discard would not find its link record.
            delete area.link.link;
            area.link.link = nullptr;
        }
        return 0;
    }
    // Only a complete object is entered. Members finish before the object that holds them, so they
    // stand ahead of it in `made`.
    context.made.push_back(this);
    return 1;
}

// Attributes ---------------------------------------------------------------------------------

Boolean TableAttribute::Write(KcgObjectWriter& writer) const {
    Out out(writer.GetStream());
    out.Bytes(name, KCE_NAME_SIZE);
    out.U8(static_cast<BYTE>(type));
    out.U8(static_cast<BYTE>(position));
    out.U16(width);
    out.U16(decimals);
    // For type 'L' the default is a truth value kept in the handle itself, so there is no block to
    // write and one byte is stored.
    if (type == 'L') {
        out.U8(defaultText.value ? 1 : 0);
    } else {
        out.Block(defaultText);
    }
    return out.ok() ? 1 : 0;
}

Boolean TableAttribute::Read(KcgObjectReader& reader, DWORD version) {
    DocumentReader* document = ContextOf(reader);
    if (!document || version != 1) {
        return 0;
    }
    In in(reader.GetStream(), &document->context);
    in.Name(name);
    const char typeRead = static_cast<char>(in.U8());
    position = static_cast<char>(in.U8());
    width = in.U16();
    decimals = in.U16();
    if (!in.ok() || typeRead != type || width == 0) {
        return 0;  // the class gives the type; a record of another type is out of place
    }
    if (type == 'L') {
        const BYTE truth = in.U8();
        // This handle is the number 0 or 1 and not a block, so it must not be locked or freed. The
        // check below refuses a stored byte above 1.
        defaultText = HGLOBAL(DWORD(truth ? 1 : 0));
        if (truth > 1) {
            return 0;
        }
    } else {
        defaultText = in.Block();
    }
    if (!in.ok()) {
        return 0;
    }
    document->context.made.push_back(this);
    return 1;
}

// Records ------------------------------------------------------------------------------------

Boolean KceObject::Write(KcgObjectWriter& writer) const {
    Out out(writer.GetStream());
    out.Bytes(name, KCE_NAME_SIZE);
    out.U8(static_cast<BYTE>(state));
    out.Block(fieldBuffer);
    out.Block(ddeItems);  // version 2
    return out.ok() ? 1 : 0;
}

Boolean KceObject::Read(KcgObjectReader& reader, DWORD version) {
    DocumentReader* document = ContextOf(reader);
    if (!document || version < 1 || version > 2 || !document->context.table) {
        return 0;  // records are read only inside their table
    }
    // The record's table gives the record length that the field buffer is checked against.
    KceTable& owner = *document->context.table;
    In in(reader.GetStream(), &document->context);
    in.Name(name);
    state = static_cast<char>(in.U8());
    // The buffer is kept out of the context's blocks because the record's destructor frees it;
    // listed there as well, it would be freed twice when a load is discarded.
    HGLOBAL buffer = in.Block(false);
    // The DDE link items, the program's to read (version 2); freed with the load if it fails.
    HGLOBAL items = version >= 2 ? in.Block() : HGLOBAL{};
    bool ok = in.ok();
    if (ok && buffer) {
        // The fields and their terminator; nothing else may end them early.
        BlockLock lock(buffer);
        // For a record length of 20 the block needs at least 21 bytes, and none of the first 20
        // may be zero. A record without a buffer skips this check.
        ok = lock && owner.recordLength > 0 && lock.size() >= DWORD(owner.recordLength) + 1 &&
             strnlen(lock.text(), owner.recordLength) == owner.recordLength;
        if (ok) {
            lock.data()[owner.recordLength] = 0;
        }
    }
    if (!ok) {
        // No object owns the buffer yet, so it is freed here; the DDE items are already in the
        // context's blocks.
        FreeBlock(buffer);
        return 0;
    }
    fieldBuffer = buffer;
    ddeItems = items;
    document->context.made.push_back(this);
    return 1;
}

// Tables -------------------------------------------------------------------------------------


Boolean KceTable::Write(KcgObjectWriter& writer) const {
    // The order matters to the reader: the attributes come before the records because their widths
    // give the record length that KceObject::Read needs, and the template comes before both.
    Out out(writer.GetStream());
    out.Bytes(name, KCE_NAME_SIZE);
    out.U8(static_cast<BYTE>(flag));
    out.U16(tableNumber);
    out.I32(nameCounter);
    out.Block(displayRecord);
    out.Block(icon);
    if (!out.ok() || !writer.WriteObj(prototype, 1)) {
        return 0;
    }
    DWORD attributes = 0;
    for (const TableAttribute* a = firstAttribute; a; a = a->next) {
        ++attributes;
    }
    out.U32(attributes);
    for (const TableAttribute* a = firstAttribute; a && out.ok(); a = a->next) {
        if (!writer.WriteObj(a, 1)) {
            out.Fail();
        }
    }
    WriteCounted(
        out,
        [&] {
            DWORD count = 0;
            for (const KceObject* r = firstRecord; r; r = r->next) {
                ++count;
            }
            return count;
        },
        [&] {
            DWORD count = 0;
            for (const KceObject* r = firstRecord; r && out.ok(); r = r->next, ++count) {
                if (!writer.WriteObj(r, 1)) {
                    out.Fail();
                }
            }
            return count;
        });
    WriteConditionChain(out, conditions);
    return out.ok() ? 1 : 0;
}

Boolean KceTable::Read(KcgObjectReader& reader, DWORD version) {
    DocumentReader* document = ContextOf(reader);
    // A table met while another table's records are being read is refused, since `context.table`
    // can name one owner at a time.
    if (!document || (version != 1 && version != 2) || document->context.table) {
        return 0;
    }
    LoadContext& context = document->context;
    In in(reader.GetStream(), &context);
    in.Name(name);
    flag = static_cast<char>(in.U8());
    tableNumber = in.U16();
    nameCounter = in.I32();
    displayRecord = in.Block();
    icon = in.Block();
    if (!in.ok()) {
        return 0;
    }
    // The template symbol: a new record symbol (or none) that belongs to this table alone. A
    // symbol whose body failed also reads as none: what it had read (its members) must not be
    // left without an owner.
    const std::size_t madeBefore = context.made.size();
    if (KcgPersistent* read = reader.ReadObj(nullptr)) {
        if (!read->IsA(DrawingObject::GetType())) {
            return 0;
        }
        auto* symbol = static_cast<DrawingObject*>(read);
        // The claim keeps a symbol that already has an owner from becoming the template of a
        // second table.
        if (symbol->kind != KIND_RECORD_SYMBOL || !context.Claim(symbol)) {
            return 0;
        }
        prototype = symbol;
    } else if (!reader.GetStream() || reader.GetStream()->HasFailed() ||
               context.made.size() != madeBefore) {
        return 0;
    }
    const DWORD attributeTotal = in.U32();
    DWORD length = 0;
    TableAttribute* lastAttribute = nullptr;
    for (DWORD i = 0; in.ok() && i < attributeTotal; ++i) {
        KcgPersistent* read = reader.ReadObj(nullptr);
        if (!read || !read->IsA(TableAttribute::GetType()) || !context.Claim(read)) {
            return 0;
        }
        auto* attribute = static_cast<TableAttribute*>(read);
        (lastAttribute ? lastAttribute->next : firstAttribute) = attribute;
        lastAttribute = attribute;
        // A record holds its fields one after another, so its length is the sum of the widths: 10,
        // 20 and 5 give 35.
        length += attribute->width;
        // The length stays at 0xFFFE or less, so it fits a WORD even with the terminator added,
        // and so does the number of attributes.
        if (i >= 0xFFFF || length >= 0xFFFF) {
            return 0;
        }
    }
    attributeCount = static_cast<WORD>(attributeTotal);
    recordLength = static_cast<WORD>(length);
    const DWORD total = in.U32();
    if (!in.ok()) {
        return 0;
    }
    // KceObject::Read takes the owning table from here and fails without it. The loop ends through
    // `ok` instead of returning, so that the pointer is cleared on failure too.
    context.table = this;
    KceObject* lastRecord = nullptr;
    bool ok = true;
    for (DWORD i = 0; ok && i < total; ++i) {
        KcgPersistent* read = reader.ReadObj(nullptr);
        // A null, an object of another class or a record that already has its place ends the load
        // of this table.
        ok = read && read->IsA(KceObject::GetType()) && context.Claim(read);
        if (ok) {
            auto* record = static_cast<KceObject*>(read);
            record->table = this;
            (lastRecord ? lastRecord->next : firstRecord) = record;
            lastRecord = record;
        }
    }
    context.table = nullptr;
    if (!ok) {
        return 0;
    }
    // The chain comes last and from version 2 on; a table of version 1 ends with its records.
    if (version >= 2 && !ReadConditionChain(in, conditions)) {
        return 0;
    }
    // Set only now, when the loop has linked exactly this many records.
    recordCount = total;
    // Hands over the end of the chain just built, or null for a table without records.
    RememberLastRecord(lastRecord);
    context.made.push_back(this);
    return 1;
}

// Replaces the hooks as a whole: a member left null in `hooks` also removes the hook set before.
// Without an `admits` hook, MakesClass accepts the engine's own classes alone.
void KceSetSheetHooks(const KceSheetHooks& hooks) {
    kstore::sheetHooks = hooks;
}
