// The DDE links of a drawing being opened: its conversations (application and topic, in the
// order the drawing keeps them) are reconnected, ignored or dropped as the user chooses once
// per drawing in the DDE Options dialog, which names the programs that Update may start; the
// link items of its records, which name those conversations by that order, are then put on
// the program's conversations and advised again, or cleared.
#pragma once

#include <kstore/kstore.h>
#include <windows.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

using DdeLinkNames = std::vector<std::pair<std::string, std::string>>;

// The choice for the drawing being read: 0 not asked yet, 'd' Update, 'e' Ignore, 'f' Clear.
extern BYTE DdeReadChoice;
BOOL KRV_DDEREADDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Acts on the links of a drawing just read into `tables`: asks (owner `owner`) when there are
// any, connects, then renumbers, advises and requests the records' items. Items naming no
// conversation of the drawing keep no link to any other.
void ConnectDrawingLinks(HWND owner, const DdeLinkNames& links, std::span<KceTable* const> tables);

// The conversations as the drawing file keeps them, and back: per entry the application and
// the topic, each zero-terminated. Malformed bytes give nothing.
std::vector<BYTE> EncodeDdeLinks(const DdeLinkNames& links);
DdeLinkNames DecodeDdeLinks(std::span<const BYTE> bytes);
DdeLinkNames CurrentDdeLinks();
// The document's Save with the program's conversations in it: the engine's result.
int SaveWithDdeLinks(KceDocument& document, const char* fileName);
// The conversations a document just opened holds, taken from it.
DdeLinkNames TakeDdeLinks(KceDocument& document);
