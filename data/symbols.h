// Symbols and their records: tests for symbols in objects and in the selection, the notices an
// edit of the drawing owes the data engine for the record and formula symbols it touched, and
// the queries that the layout of symbol values and the exporters make of a record symbol.
#pragma once

#include <kstore/kstore.h>

#include <span>
#include <string>
#include <vector>

// Whether the selection holds a record, formula or link symbol.
bool SelectionHasSymbols();
// Whether the object, or a member at any depth of its groups and paths, is a symbol of a kind
// asked for.
bool ContainsSymbolKind(const DrawingObject* object, bool tables, bool formulas, bool links);

// What an edit did to the symbols of an object tree.
enum SymbolEdit : int {
    SYMBOL_MOVED = 10,     // moved or resized, flipped, turned (also when undone)
    SYMBOL_COPIED = 11,    // a copy dragged into place
    SYMBOL_RESTORED = 12,  // in the drawing again (12-14)
    SYMBOL_DELETED = 15,   // left the drawing
};
// The rectangles of the record symbols of an object tree in depth-first order, as seen through
// their rotated ancestors: taken before an edit that moves them.
void CollectSymbolRects(const DrawingObject& object, std::vector<RECT>& rects);
// Tells the engine what the edit did to each record and formula symbol of the tree: codes 10
// and 11 hand each record symbol its rectangle from before the edit (the next of `rects` from
// `index`, which advances; a symbol without one is told without a rectangle), 12-14 restore
// and 15 delete records and formulas. Link symbols and other kinds send nothing.
void SyncSymbolRecords(DrawingObject& object, int code, std::span<const RECT> rects,
                       std::size_t& index);

// What a record symbol shows: its record, its table's display record and its field buffer,
// and its rectangle. 0 when the record's values are shown; 1 (display and buffer not set) when
// they are hidden or the symbol has no record.
struct SymbolData {
    KceObject* record = nullptr;
    HGLOBAL display{};
    HGLOBAL fields{};
    RECT rect{};
};
int GetSymbolData(const DrawingObject& symbol, SymbolData& data);
// The symbol's height or width (its rectangle's bottom less top, right less left) in the
// drawing's dimension units, as the canvas measures them.
double SymbolExtentInUnits(const DrawingObject& symbol, bool alongX);
// The text of a pseudo-column of the symbol's record: the name (-1), or the symbol's height
// (-2) or width (any other value) as "%.2f " and the dimension unit's name. 0; 1 without record.
int GetSymbolPseudoColumn(const DrawingObject& symbol, int which, std::string& text);
