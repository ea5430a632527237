// The document format: the signature, the scalar reader and writer, and the load context.
//
// A document file is the signature, then one object stream:
//   settings: dimension record, ruler and grid settings, view history, font table
//   u32 table count, each table (name, counters, display record, icon, template symbol,
//       its attributes, its records with their field buffers)
//   the current table (a reference to one of them, or null)
//   u32 object count, each top-level drawing object (members nested in their groups)
//   u32 end mark
// Every part is checked on reading; anything out of place refuses the whole file.
#pragma once

#include <kbase/objectstream.h>
#include <kbase/stream.h>

#include <unordered_set>
#include <vector>

#include "internal.h"

namespace kstore {

inline constexpr BYTE kSignature[8] = {'K', 'S', 'T', 'O', 'R', 'E', 0x1A, 0x00};
inline constexpr WORD kFormatVersion = 2;  // 2: the document's DDE conversations
inline constexpr WORD kOldestFormatVersion = 1;
inline constexpr DWORD kEndMark = 0x21444E45;  // "END!"
inline constexpr int kMaxObjectNesting = 64;

// Field-by-field writing on a stream; the first failure sticks.
class Out {
  public:
    explicit Out(KcgStream* stream) : stream_(stream), ok_(stream != nullptr) {}
    bool ok() const { return ok_; }
    void Fail() { ok_ = false; }

    void U8(BYTE v) { Put(stream_ ? stream_->Write(v) : 1); }
    void U16(WORD v) { Put(stream_ ? stream_->Write(v) : 1); }
    void I16(std::int16_t v) { Put(stream_ ? stream_->Write(v) : 1); }
    void U32(DWORD v) { Put(stream_ ? stream_->Write(v) : 1); }
    void I32(LONG v) { Put(stream_ ? stream_->Write(v) : 1); }
    void F64(double v) { Put(stream_ ? stream_->Write(v) : 1); }
    void Bytes(const void* data, DWORD count) {
        Put(stream_ && count ? stream_->Write(data, count) : (stream_ ? 0 : 1));
    }
    void Point(const POINT& p) {
        I16(p.x);
        I16(p.y);
    }
    void Rect(const RECT& r) {
        I16(r.left);
        I16(r.top);
        I16(r.right);
        I16(r.bottom);
    }
    // A global block: a present byte, then its size and bytes.
    void Block(HGLOBAL block);

    // A u32 whose value is known only once what follows it is written (a count of a chain
    // walked once): CountLater() writes its place, SetCount() fills it in. Only where
    // CanCountLater(): a stream in memory or into a new file, as a document is saved.
    bool CanCountLater() const { return stream_ && stream_->CanRewrite(); }
    DWORD CountLater() {
        const DWORD place = stream_->GetWritten();
        U32(0);
        return place;
    }
    void SetCount(DWORD place, DWORD count);

  private:
    void Put(BYTE status) {
        if (status != 0) {
            ok_ = false;
        }
    }
    KcgStream* stream_;
    bool ok_;
};

// A u32 count, then what it counts (`writeAll` writes it and returns how many it wrote). A long
// chain is walked once where the count can be filled in afterwards (as a document is saved);
// elsewhere `count` walks it first.
template <class Count, class WriteAll>
void WriteCounted(Out& out, Count&& count, WriteAll&& writeAll) {
    if (!out.CanCountLater()) {
        out.U32(count());
        writeAll();
        return;
    }
    const DWORD place = out.CountLater();
    out.SetCount(place, writeAll());
}

// What one Open has made so far, to be handed over on success or freed on failure.
struct LoadContext {
    std::vector<HGLOBAL> blocks;              // blocks owned by loaded objects (not field buffers)
    std::vector<KcgPersistent*> made;         // every object whose body was read completely
    std::unordered_set<const void*> claimed;  // objects already linked somewhere
    std::vector<const DrawingObject*> reading;  // drawing objects whose bodies are being read
    KceTable* table = nullptr;                  // the table whose records are being read
    // Formula records whose attached record symbols are found once every object is read: the
    // record's block and the records of its attached symbols, in order.
    std::vector<std::pair<HGLOBAL, std::vector<KceObject*>>> attachments;

    bool Claim(const void* object) { return claimed.insert(object).second; }
    void Discard();
};

// Field-by-field reading; the first failure sticks and every later value reads as 0.
class In {
  public:
    In(KcgStream* stream, LoadContext* context) : stream_(stream), context_(context) {}
    bool ok() const { return ok_; }
    void Fail() { ok_ = false; }

    BYTE U8() { return Get<BYTE>(); }
    WORD U16() { return Get<WORD>(); }
    std::int16_t I16() { return Get<std::int16_t>(); }
    DWORD U32() { return Get<DWORD>(); }
    LONG I32() { return Get<LONG>(); }
    double F64() { return Get<double>(); }
    void Bytes(void* data, DWORD count);
    POINT Point() {
        POINT p;
        p.x = I16();
        p.y = I16();
        return p;
    }
    RECT Rect() {
        RECT r;
        r.left = I16();
        r.top = I16();
        r.right = I16();
        r.bottom = I16();
        return r;
    }
    // A block written by Out::Block; with `owned` it is recorded in the load context.
    HGLOBAL Block(bool owned = true);
    void Name(char (&name)[KCE_NAME_SIZE]);

  private:
    template <class T>
    T Get() {
        T value{};
        if (ok_ && (!stream_ || stream_->Read(value) != 0)) {
            ok_ = false;
        }
        return ok_ ? value : T{};
    }
    KcgStream* stream_;
    LoadContext* context_;
    bool ok_ = true;
};

class DocumentWriter : public KcgObjectWriter {
  public:
    using KcgObjectWriter::KcgObjectWriter;
    // Whether the record has been written. Records are written with their tables: a record
    // symbol or a formula record names a record only when it has been, so only those have ids.
    bool Wrote(const KceObject* record) { return GetId(record) != kNoId; }
};

// The engine's persistent classes: the name of each and the factory that makes a new object.
template <class T>
KcgPersistent* MakeEngineObject() {
    return new T;
}
struct EngineClass {
    const char* (*name)();
    KcgFactory make;
};
inline constexpr EngineClass kEngineClasses[] = {
    {&DrawingObject::GetType, &MakeEngineObject<DrawingObject>},
    {&KceTable::GetType, &MakeEngineObject<KceTable>},
    {&KceObject::GetType, &MakeEngineObject<KceObject>},
    {&CharAttribute::GetType, &MakeEngineObject<CharAttribute>},
    {&NumberAttribute::GetType, &MakeEngineObject<NumberAttribute>},
    {&DateAttribute::GetType, &MakeEngineObject<DateAttribute>},
    {&LogicalAttribute::GetType, &MakeEngineObject<LogicalAttribute>},
    {&TimeAttribute::GetType, &MakeEngineObject<TimeAttribute>},
};

// Makes only objects of the engine's own classes, which the load context frees when the read
// fails: a file naming another class (the class library's own persistent classes are known to
// every reader) reads it as an unknown class.
class DocumentReader : public KcgObjectReader {
  public:
    using KcgObjectReader::KcgObjectReader;
    Boolean MakesClass(const char* className) const override;
    LoadContext context;
    bool readingSheets = false;  // the sheets' classes are made too
};

// The hooks of the spreadsheet library (KceSetSheetHooks).
const KceSheetHooks& SheetHooks();

// Whether the engine saves objects of this kind (link symbols wait for their records' format).
bool IsSavedKind(BYTE kind);
// Gives each formula record read its attached array: the symbols of the records it named (a
// record without a symbol is left out). False when memory fails.
bool ResolveAttachments(LoadContext& context);
// Writes a member list or the drawing: the count of saved objects, then each of them.
bool WriteObjectList(KcgObjectWriter& writer, const ObjectList& list);
// Reads a list written by WriteObjectList into an empty ring; members get `parent`.
bool ReadObjectList(DocumentReader& reader, ObjectList& list, DrawingObject* parent);

}  // namespace kstore
