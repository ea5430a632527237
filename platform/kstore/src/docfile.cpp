// Saving and opening documents.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>

#include "persist.h"

using namespace kstore;

namespace {

// The size lists the program keeps beside a font table's entries: one handle an entry.
void FreeFontSizeLists(FontTable& fonts) {
    if (!fonts.sizeLists) {
        return;
    }
    if (const auto* lists = static_cast<const HGLOBAL*>(GlobalLock(fonts.sizeLists))) {
        // The number of lists comes from the block's own size, not from the table's entry count.
        const DWORD held = GlobalSize(fonts.sizeLists) / sizeof(HGLOBAL);
        for (DWORD i = 0; i < held; ++i) {
            FreeBlock(lists[i]);
        }
        GlobalUnlock(fonts.sizeLists);
    }
    FreeBlock(fonts.sizeLists);
    fonts.sizeLists = HGLOBAL{};
}

// The document's classes, entered in the factory table when the library is loaded.
struct Registration {
    Registration() {
        for (const EngineClass& engineClass : kEngineClasses) {
            KfgRegister(engineClass.name(), engineClass.make);
        }
    }
};
const Registration registration;

// ReadZoom takes these fields back in the same order and widths. There are no tags between them,
// so a change to one function needs the same change in the other.
void WriteZoom(Out& out, const STR_ZOOM& z) {
    out.I16(z.windowOrgX);
    out.I16(z.windowOrgY);
    out.I16(z.viewportOrgX);
    out.I16(z.viewportOrgY);
    out.I16(z.windowExtX);
    out.I16(z.windowExtY);
    out.I16(z.viewportExtX);
    out.I16(z.viewportExtY);
    out.U32(z.extra);
}

STR_ZOOM ReadZoom(In& in) {
    STR_ZOOM z;
    z.windowOrgX = in.I16();
    z.windowOrgY = in.I16();
    z.viewportOrgX = in.I16();
    z.viewportOrgY = in.I16();
    z.windowExtX = in.I16();
    z.windowExtY = in.I16();
    z.viewportExtX = in.I16();
    z.viewportExtY = in.I16();
    z.extra = in.U32();
    return z;
}

// The settings records as read, put in place only when the whole file was read.
struct Settings {
    bool hasDimensions = false;
    DimensionRecord dimensions;
    bool hasRulers = false;
    RulerGridSettings rulers;
    bool hasHistory = false;
    ViewHistory history;
    WORD historyIndex = 0;
    bool hasFonts = false;
    FontTable fonts;
    // Stays null when the file's version is below 2, since ReadSettings then finds no such block.
    HGLOBAL ddeLinks{};
};

// Writes the settings, the tables, the current table, the drawing, an end mark and any sheets, in
// the order in which ReadDocumentBytes takes them back. Each optional settings record follows a
// byte that is 1 when the record is there and 0 when it isn't. Nothing else marks the parts, so
// the order is the format.
bool WriteBody(const KceDocument& document, DocumentWriter& writer) {
    Out out(writer.GetStream());
    const DimensionRecord* dimensions = document.GetDimensions();
    out.U8(dimensions ? 1 : 0);
    if (dimensions) {
        out.U8(dimensions->unitButton);
        out.Bytes(dimensions->unitName, sizeof dimensions->unitName);
        out.F64(dimensions->scale);
    }
    const RulerGridSettings* rulers = document.GetRulers();
    out.U8(rulers ? 1 : 0);
    if (rulers) {
        out.U8(rulers->rulerAcross);
        out.U8(rulers->rulerDown);
        out.U8(rulers->gridAcross);
        out.U8(rulers->gridDown);
        out.U8(rulers->flags);
    }
    const ViewHistory* history = document.GetViewHistory();
    out.U8(history ? 1 : 0);
    if (history) {
        for (const STR_ZOOM& view : history->views) {
            WriteZoom(out, view);
        }
        // A history without an index is saved with index 0. ReadSettings refuses an index of
        // VIEW_HISTORY_SIZE or more.
        out.U16(document.GetViewIndex() ? *document.GetViewIndex() : 0);
    }
    const FontTable* fonts = document.GetFontTable();
    out.U8(fonts ? 1 : 0);
    if (fonts) {
        out.U8(fonts->count);
        out.U8(fonts->capacity);
        out.Block(fonts->entries);
    }
    out.Block(document.ddeLinks);
    // The tables form a linked chain, so they are counted in a pass of their own: the total has to
    // stand before the first table.
    DWORD tables = 0;
    for (const KceTable* t = document.GetFirstTable(); t; t = t->next) {
        ++tables;
    }
    out.U32(tables);
    for (const KceTable* t = document.GetFirstTable(); t && out.ok(); t = t->next) {
        if (!writer.WriteObj(t, 1)) {
            out.Fail();
        }
    }
    // The current table comes after all the tables because the reader accepts it only as a
    // reference to one it has already loaded, or as null.
    if (!out.ok() || !writer.WriteObj(document.GetCurrentTable(), 1)) {
        return false;
    }
    const ObjectList* drawing = document.GetDrawing();
    // A document without a drawing still writes an empty list, since the reader expects a list at
    // this place.
    if (!WriteObjectList(writer, drawing ? *drawing : ObjectList{})) {
        return false;
    }
    out.U32(kEndMark);
    // The sheets open on the document, after the end mark: a count, then each sheet.
    if (const KceSheetHooks& hooks = SheetHooks(); out.ok() && hooks.collect) {
        KcgList_KcgObjectP* sheets = hooks.collect(const_cast<KceDocument*>(&document));
        const DWORD count = sheets ? sheets->GetLength() : 0;
        // With no sheets nothing is written, not even a zero count, and the file ends at its end
        // mark. ReadSheets takes a failed read of the count to mean just that.
        if (count) {
            out.U32(count);
            for (KcgListCursor_KcgObjectP c(*sheets); c.IsValid() && out.ok(); c = c.GetNext()) {
                if (!writer.WriteObj(static_cast<KcgPersistent*>(sheets->GetElement(c)), 1)) {
                    out.Fail();
                }
            }
        }
        // Only the list made by the hook is deleted here, after the last sheet has been written
        // from it.
        delete sheets;
    }
    return out.ok();
}

// The sheets after the end mark, when there are any; false for a damaged trailer.
bool ReadSheets(DocumentReader& reader, KcgStream& stream, In& in,
                std::vector<KcgPersistent*>& sheets) {
    std::uint32_t count = 0;
    if (stream.Read(count) != 0) {
        return true;  // the file ends at its end mark: no sheets
    }
    // The flag is up only while sheets are read. The loop leaves by break on failure, so the line
    // that lowers it runs either way.
    reader.readingSheets = true;
    for (DWORD i = 0; in.ok() && i < count; ++i) {
        KcgPersistent* sheet = reader.ReadObj(nullptr);
        if (!sheet) {
            in.Fail();
            break;
        }
        // Sheets read before a failure stay in the vector, and the caller deletes them.
        sheets.push_back(sheet);
    }
    reader.readingSheets = false;
    return in.ok() && !stream.HasFailed();
}

// Takes back the settings part of WriteBody's layout. Values go into the local record only, so a
// false return leaves the open document as it was. Any change to the order or width of a field
// must be made in both functions.
bool ReadSettings(In& in, Settings& settings, WORD version) {
    settings.hasDimensions = in.U8() != 0;
    if (settings.hasDimensions) {
        settings.dimensions.unitButton = in.U8();
        in.Bytes(settings.dimensions.unitName, sizeof settings.dimensions.unitName);
        // The name comes from the file as raw bytes, so its last byte is forced to zero to make
        // sure the string ends inside the array.
        settings.dimensions.unitName[sizeof settings.dimensions.unitName - 1] = 0;
        settings.dimensions.scale = in.F64();
    }
    settings.hasRulers = in.U8() != 0;
    if (settings.hasRulers) {
        settings.rulers.rulerAcross = in.U8();
        settings.rulers.rulerDown = in.U8();
        settings.rulers.gridAcross = in.U8();
        settings.rulers.gridDown = in.U8();
        settings.rulers.flags = in.U8();
    }
    settings.hasHistory = in.U8() != 0;
    if (settings.hasHistory) {
        for (STR_ZOOM& view : settings.history.views) {
            view = ReadZoom(in);
        }
        settings.historyIndex = in.U16();
        // The index has to name one of the stored views, so a larger value makes the whole file
        // unreadable instead of being clamped.
        if (settings.historyIndex >= VIEW_HISTORY_SIZE) {
            return false;
        }
    }
    settings.hasFonts = in.U8() != 0;
    if (settings.hasFonts) {
        settings.fonts.count = in.U8();
        settings.fonts.capacity = in.U8();
        settings.fonts.entries = in.Block();
        // A missing block counts as size 0, which a table claiming entries then fails. With a
        // count of 3, the block must hold at least 3 * FONT_ENTRY_SIZE bytes; spare room at the
        // end is allowed.
        const DWORD size = settings.fonts.entries ? GlobalSize(settings.fonts.entries) : 0;
        if (settings.fonts.count > settings.fonts.capacity ||
            DWORD(settings.fonts.count) * FONT_ENTRY_SIZE > size) {
            return false;
        }
    }
    // Earlier files go straight on to the table count, so reading a block here would take the
    // wrong bytes.
    if (version >= 2) {
        settings.ddeLinks = in.Block();
    }
    return in.ok();
}

// A file that is there already must be a writable file: a read-only one stays, as DOS keeps it.
bool ReplaceFile(const std::string& hostPath,
                 const std::function<bool(win16::HostFileWriter&)>& write) {
    struct stat existing {};
    // If stat fails, the file is taken as not there and the write goes ahead. An existing
    // directory or device is refused as well as a file without the owner's write bit.
    if (::stat(hostPath.c_str(), &existing) == 0 &&
        (!S_ISREG(existing.st_mode) || !(existing.st_mode & S_IWUSR))) {
        return false;
    }
    return win16::ReplaceHostFile(hostPath, write);
}

// About how many objects the document's file holds: each table with its template, the
// template's members and the attributes, each record, each top-level drawing object (members of
// groups come on top).
DWORD ExpectedObjectCount(const KceDocument& document) {
    std::uint64_t objects = 0;
    for (const KceTable* t = document.GetFirstTable(); t; t = t->next) {
        // The 2 stands for the table and its template. A table with 5 attributes, 100 records and
        // a template of 3 members adds 2 + 5 + 100 + 3 = 110.
        objects += 2 + std::uint64_t{t->attributeCount} + t->recordCount;
        if (t->prototype && t->prototype->kind == KIND_RECORD_SYMBOL) {
            objects += t->prototype->area.record.members.count;
        }
    }
    if (const ObjectList* drawing = document.GetDrawing()) {
        objects += drawing->count;
    }
    // The sum is kept in 64 bits and capped at 16,777,216, so the conversion to DWORD loses
    // nothing. The figure is only a hint for reserving room, so a low estimate does no harm.
    return static_cast<DWORD>(std::min<std::uint64_t>(objects, 1u << 24));
}

// The bytes of a file, read in as few calls as its size allows.
bool ReadWholeFile(const std::string& hostPath, std::vector<BYTE>& bytes) {
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    if (ok) {
        // A file that grows while it is read is read to its end all the same.
        bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
        std::size_t done = 0;
        // The spare byte lets the end of file show without growing the buffer: for a file of 1000
        // bytes the buffer has 1001, one read can fill 1000 and the next, with one byte of room,
        // returns 0. Short reads just go round again.
        for (;;) {
            if (done == bytes.size()) {
                bytes.resize(bytes.size() * 2);
            }
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                // Zero is the normal end of the file; a negative result here is a real error, as
                // interrupted reads were retried above.
                ok = n == 0;
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        bytes.resize(done);
    }
    ::close(fd);
    return ok;
}

}  // namespace

int KceDocument::Save(const char* fileName) {
    if (!fileName || !*fileName) {
        return KCE_SAVE_FAILED;
    }
    const win16::HostPathResult target = win16::DosToHost(fileName);
    if (!target.ok) {
        return KCE_SAVE_FAILED;
    }
    // The new file is written as the document is, beside the old one, which it replaces only
    // once it is complete.
    const bool saved = ReplaceFile(target.hostPath, [this](win16::HostFileWriter& file) {
        KcgStream stream(file);
        if (stream.Write(kSignature, sizeof kSignature) != 0 || stream.Write(kFormatVersion) != 0) {
            return false;
        }
        // The inner block ends the writer's life before the stream is closed, while ok carries its
        // result out.
        bool ok;
        {
            DocumentWriter writer(&stream);
            writer.Reserve(ExpectedObjectCount(*this));  // only to spare regrowing
            ok = WriteBody(*this, writer);
        }
        // Closing counts towards the result, so a failure at that point also makes the callback
        // return false and Save report KCE_SAVE_FAILED.
        return ok && stream.Close() && !stream.HasFailed();
    });
    return saved ? KCE_SAVE_OK : KCE_SAVE_FAILED;
}

// The whole file is in memory before any of it is interpreted, so a path or read error returns
// with the document unchanged.
int KceDocument::Open(const char* fileName) {
    if (!fileName || !*fileName) {
        return KCE_OPEN_FAILED;
    }
    const win16::HostPathResult source = win16::DosToHost(fileName);
    if (!source.ok) {
        return KCE_OPEN_FAILED;
    }
    std::vector<BYTE> bytes;
    if (!ReadWholeFile(source.hostPath, bytes)) {
        return KCE_OPEN_FAILED;
    }
    return OpenBytes(bytes);
}

int KceDocument::OpenBytes(std::span<const BYTE> bytes) {
    // A read that fails while an allocation failed was refused for want of memory, not for
    // what the file holds.
    const DWORD failedBefore = win16::FailedAllocations();
    const int result = ReadDocumentBytes(bytes);
    // Only the general failure is turned into a memory error. KCE_OPEN_NOT_OURS and success are
    // passed on even if the allocation counter moved.
    if (result == KCE_OPEN_FAILED && win16::FailedAllocations() != failedBefore) {
        return KCE_OPEN_NO_MEMORY;
    }
    return result;
}

// Works in two stages. The first loads everything into local variables and the load context and
// checks it; any failure there discards it all and leaves the document alone. The second hands the
// loaded parts to the document and has no failure return. New checks therefore belong before the
// hand-over.
int KceDocument::ReadDocumentBytes(std::span<const BYTE> bytes) {
    constexpr std::size_t kHead = sizeof kSignature + 2;
    // The length test must come first, because the comparison and the version below read kHead
    // bytes without further checks.
    if (bytes.size() < kHead ||
        !std::equal(kSignature, kSignature + sizeof kSignature, bytes.begin())) {
        return KCE_OPEN_NOT_OURS;
    }
    const WORD version = WORD(bytes[sizeof kSignature] | (bytes[sizeof kSignature + 1] << 8));
    if (version < kOldestFormatVersion || version > kFormatVersion || !drawing_ || !firstTable_) {
        return KCE_OPEN_FAILED;
    }
    KcgStream stream(bytes.subspan(kHead));
    DocumentReader reader(&stream);
    LoadContext& context = reader.context;
    In in(&stream, &context);
    Settings settings;
    bool ok = reader.GetHeader() == 0 && ReadSettings(in, settings, version);

    KceTable* firstLoaded = nullptr;
    KceTable* lastLoaded = nullptr;
    const DWORD tableTotal = ok ? in.U32() : 0;
    for (DWORD i = 0; ok && in.ok() && i < tableTotal; ++i) {
        KcgPersistent* read = reader.ReadObj(nullptr);
        ok = read && read->IsA(KceTable::GetType()) && context.Claim(read);
        if (ok) {
            auto* table = static_cast<KceTable*>(read);
            // A loaded table may share its name with neither a table already in the document nor
            // one read earlier from this file, since FindTable returns just the first match.
            ok = !FindTable(table->name);
            for (KceTable* t = firstLoaded; ok && t; t = t->next) {
                ok = !KceNamesEqual(t->name, table->name);
            }
            (lastLoaded ? lastLoaded->next : firstLoaded) = table;
            lastLoaded = table;
        }
    }
    KceTable* current = nullptr;
    if (ok && in.ok()) {
        // If reading the current table adds to context.made, the file held a new object there
        // instead of a reference to a loaded table, and it is refused. Null is accepted and means
        // that no current table was saved.
        const std::size_t before = context.made.size();
        KcgPersistent* read = reader.ReadObj(nullptr);
        ok = context.made.size() == before && (!read || read->IsA(KceTable::GetType()));
        current = ok ? static_cast<KceTable*>(read) : nullptr;
    }
    ObjectList loaded;
    ok = ok && in.ok() && ReadObjectList(reader, loaded, nullptr);
    // The end mark shows that reader and file are still in step; any other value here means that
    // the parts before it were misread.
    ok = ok && in.U32() == kEndMark && in.ok() && !stream.HasFailed();
    std::vector<KcgPersistent*> sheets;
    ok = ok && ReadSheets(reader, stream, in, sheets);
    // Every object read must have found its place: records in tables, objects in lists or as
    // templates.
    for (KcgPersistent* object : context.made) {
        if (!ok) {
            break;
        }
        ok = context.claimed.contains(object);
    }
    // Attachments are resolved once all objects exist, and before the hand-over, so that a failure
    // can still be undone.
    ok = ok && ResolveAttachments(context);
    if (!ok) {
        if (lastLoaded) {
            lastLoaded->next = nullptr;
        }
        for (KcgPersistent* sheet : sheets) {
            delete sheet;  // before the tables its blocks name
        }
        context.Discard();
        return KCE_OPEN_FAILED;
    }

    // Everything was read: hand it over.
    for (KceTable* t = firstLoaded; t;) {
        // The next pointer is saved first because AddTable, adding at the end, resets table->next
        // to null.
        KceTable* next = t->next;
        AddTable(t, 1);
        t = next;
    }
    // A file without a current table leaves the document's current table as it was.
    if (current && currentTable_) {
        *currentTable_ = current;
    }
    DrawingObject* o = loaded.first;
    for (WORD i = 0; i < loaded.count; ++i) {
        // Linking the object into the drawing may change its next pointer, so it is read
        // beforehand. The walk is bounded by the list's count.
        DrawingObject* next = o->next;
        LinkObjectAtEnd(*drawing_, o);
        o = next;
    }
    if (settings.hasDimensions && dimensions_) {
        *dimensions_ = settings.dimensions;
    }
    if (settings.hasRulers && rulers_) {
        *rulers_ = settings.rulers;
    }
    if (settings.hasHistory && history_) {
        *history_ = settings.history;
        if (historyIndex_) {
            *historyIndex_ = settings.historyIndex;
        }
    }
    if (settings.hasFonts && fonts_) {
        // The old size lists and entries go before the assignment overwrites their only handles
        // here.
        FreeFontSizeLists(*fonts_);
        FreeBlock(fonts_->entries);
        *fonts_ = settings.fonts;
    } else {
        // With no font table to receive them, the entries just read have no owner and are freed.
        FreeBlock(settings.fonts.entries);
    }
    // The links are replaced even when the file has none, so opening a file below version 2 leaves
    // the document with a null handle.
    FreeBlock(ddeLinks);
    ddeLinks = settings.ddeLinks;
    // The blocks and objects now belong to the document, so the load context must forget them
    // before it goes out of scope.
    context.blocks.clear();
    context.made.clear();
    KcgChangeIds change;
    change.changeClass = CHANGE_DOCUMENT;
    change.operation = CHANGE_CHANGED;
    // One report covers the whole load. It goes out before the sheets reopen, when tables, drawing
    // and settings are already in place.
    notifier_.Send(change);
    for (KcgPersistent* sheet : sheets) {
        if (SheetHooks().reopen) {
            SheetHooks().reopen(this, sheet);
        } else {
            delete sheet;
        }
    }
    return KCE_OPEN_OK;
}
