// Paste Link and the records it makes.
#include "exchange/ddepaste.h"

#include "app/messages.h"
#include "app/shell.h"
#include "data/fieldformat.h"
#include "data/tables.h"
#include "exchange/ddeconv.h"
#include "exchange/importrun.h"
#include "exchange/links.h"

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

constexpr int kMsgNoTable = 12;
constexpr int kMsgNotAccepting = 30;
constexpr int kMsgBadRange = 25;

// The three strings of the clipboard block; ReadLinkClipboard accepts an empty topic but not an
// empty application or item.
struct PastedLink {
    std::string application, topic, item;
};

// The "LINK" data: application, topic and item, each zero-terminated.
std::optional<PastedLink> ReadLinkClipboard(HWND owner) {
    if (!OpenClipboard(owner))
        return std::nullopt;
    std::optional<PastedLink> link;
    // The handle belongs to the clipboard, so it is unlocked but not freed, and the strings are
    // copied out before CloseClipboard.
    HGLOBAL block(GetClipboardData(RegisterClipboardFormat("LINK")).value);
    if (const char* p = block ? static_cast<const char*>(GlobalLock(block)) : nullptr) {
        const std::size_t size = GlobalSize(block);
        std::string parts[3];
        std::size_t at = 0;
        int read = 0;
        for (; read < 3 && at < size; ++read) {
            // The search stops at the end of the block, so a string counts only if its zero lies
            // inside. Six bytes "A", 0, "B", 0, "C", 0 give three parts; without the last zero the
            // third has 4 + 1 >= 5, the loop breaks with read at 2, and no link is returned.
            std::size_t n = strnlen(p + at, size - at);
            if (at + n >= size)
                break;  // no terminator within the block
            parts[read].assign(p + at, n);
            at += n + 1;
        }
        GlobalUnlock(block);
        if (read == 3 && !parts[0].empty() && !parts[2].empty())
            link = PastedLink{parts[0], parts[1], parts[2]};
    }
    CloseClipboard();
    return link;
}

}  // namespace

StreamPtr DdeImportSource::Open() { return StreamOpenMemory(data_, 512); }

void PasteLink(HWND owner) {
    if (!App->currentTable) {
        ShowMessage(owner, kMsgNoTable);
        return;
    }
    auto link = ReadLinkClipboard(owner);
    if (!link) {
        ShowMessage(owner, kMsgNotAccepting);
        return;
    }
    auto range = ParseR1C1Range(link->item);
    // Both ends of a range are included, hence the + 1. "C2:C5" means 65536 rows and is refused,
    // while "R3" is one row of 256 columns and just fits.
    if (!range || long(range->lastRow) - range->firstRow + 1 > DDE_MAX_LINKED_ROWS ||
        long(range->lastColumn) - range->firstColumn + 1 > long(DDE_MAX_LINKED_CELLS)) {
        ShowMessage(owner, kMsgBadRange);
        return;
    }
    HWND server = DdeInitiate(link->application.c_str(), link->topic.c_str());
    // AddConversation counts from 1 so that 0 can mean failure; requests, the source and the
    // stored items take the 0-based index, hence index - 1 below.
    const int index = server ? AddConversation(server, link->application, link->topic) : 0;
    if (!index) {
        ShowMessage(owner, kMsgNotAccepting);
        return;
    }
    SetCurrentPath(link->topic);
    auto data = DdeRequest(index - 1, link->item, RegisterClipboardFormat("BIFF"));
    if (!data) {
        ShowMessage(owner, kMsgNotAccepting);
    } else {
        DdeImportSource source(index - 1, *range, std::move(*data));
        // The dialogs read the rows and columns of the item itself.
        const std::string extents = ColumnLetters(range->firstColumn) +
                                    ColumnLetters(range->lastColumn);
        // Rows are shown 1-based, each right-aligned in 8 characters: range rows 1 to 8 become 2
        // and 9.
        std::snprintf(App->extentsText, sizeof App->extentsText, "%s%8u%8u", extents.c_str(),
                      unsigned(range->firstRow) + 1, unsigned(range->lastRow) + 1);
        App->formatCode = FORMAT_XLS;
        RunImportLinks(owner, source);
    }
    ReleaseConversationIfUnused(nullptr, index - 1);  // nothing was linked to it
}

long LinkUpdateFromDde(HWND owner, const DdeImportSource& source, KceTable* table,
                       std::span<const CrossReference> references) {
    if (!table)
        return 0;
    // Shared by all the new records; only the fixed row is filled in per record below.
    DdeLinkItem pattern{static_cast<WORD>(source.Conversation()), DDE_KIND_BIFF, 0, 0, {}};
    for (const CrossReference& reference : references) {
        // An unknown attribute has ordinal 0 and so becomes -1 here, which drops the pair, as does
        // a source that is not a column.
        const int attribute = AttributeOrdinal(*table, reference.attribute) - 1;
        const int column = ColumnIndex(reference.source);
        if (attribute >= 0 && column >= 0 && pattern.map.size() < DDE_MAX_LINKED_CELLS)
            pattern.map.push_back({static_cast<WORD>(column), static_cast<WORD>(attribute)});
    }
    if (pattern.map.empty())
        return 0;
    RecordBatch batch;
    if (!batch)
        return 0;
    // The counter is a long because a WORD would wrap to 0 after row 65535 and the loop would not
    // end.
    for (long row = source.Range().firstRow; row <= source.Range().lastRow; ++row) {
        std::string name;
        UniqueRecordName(table, name);
        KceObject* record = CreateRecord(table, nullptr, RECORD_SHOWN, name, nullptr, false);
        DdeLinkItem item = pattern;
        item.fixed = static_cast<WORD>(row);
        if (!record || !SetRecordLinkItems(*record, std::span(&item, 1)))
            return 0;  // the batch drops what it made
        batch.List()->Append(record);
    }
    const long made = batch.Count();
    // In their table before the first reply is matched, so the reply finds them.
    batch.HandOver(table);
    // The walk covers the whole table, so the items are recognised by conversation, cell map and
    // row. Cells are requested only for an item whose advise succeeded.
    for (KceObject* record = table->firstRecord; record; record = record->next)
        for (const DdeLinkItem& item : RecordLinkItems(*record))
            if (item.conversation == pattern.conversation && item.map == pattern.map &&
                item.fixed >= source.Range().firstRow && item.fixed <= source.Range().lastRow &&
                AdviseItem(item))
                RequestRecordItem(item);
    (void)owner;
    return made;
}
