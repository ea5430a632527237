// Edit > Paste Link: the application, topic and item a spreadsheet put on the clipboard in the
// "LINK" format are asked once for their cells in "BIFF"; the linking dialogs then pair its
// columns with attributes of the current table, and Link makes one record per row of the item,
// each hot-linked to its row's cells.
#pragma once

#include <windows.h>

#include <span>
#include <string>
#include <vector>

#include "exchange/ddeitems.h"
#include "exchange/imports.h"

// The most rows one Paste Link makes records for (each an advise loop of the server).
inline constexpr long DDE_MAX_LINKED_ROWS = 2000;

// The data of a one-time request as the linking dialogs' source.
class DdeImportSource final : public ImportSource {
  public:
    DdeImportSource(int conversation, LinkRange range, std::vector<BYTE> data)
        : conversation_(conversation), range_(range), data_(std::move(data)) {}
    int Format() const override { return FORMAT_XLS; }
    std::string Name() const override { return "Clipboard"; }
    StreamPtr Open() override;
    bool FromDde() const override { return true; }
    int Conversation() const { return conversation_; }
    const LinkRange& Range() const { return range_; }

  private:
    int conversation_;
    LinkRange range_;
    std::vector<BYTE> data_;
};

// Command 357.
void PasteLink(HWND owner);
// The Link button for DDE data: one record per row of the source's range in the table, each
// with an item on its row mapping the cross-referenced columns to their attributes, entered in
// the table with its symbol, advised and given the server's current cells. The records made.
long LinkUpdateFromDde(HWND owner, const DdeImportSource& source, KceTable* table,
                       std::span<const CrossReference> references);
