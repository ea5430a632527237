// Which fonts of the font table a drawing uses, and moving every stored font index from one
// font table to another (a new device's, or a table built from a file's font records).
//
// Fonts are stored as a font index with a point size, character height and width: in text
// objects (kinds 4, 5, also inside groups, paths and symbols), in the three display lines of
// formula symbols, in the display slots of tables, in the members of their template symbols and
// in the Based On conditions of tables that set a font. A record symbol that shares its
// table's template graphic is reached through the table, once.
#pragma once

#include "draw/fonts.h"

#include <kstore/kstore.h>

// Marks the entries used by the tables' shown display slots, template symbols and conditions;
// with `withSizes` each use also enters its size in the entry's size list.
void MarkTableFontsUsed(FontTable& table, KceTable* firstTable, bool withSizes);
// Marks the entries used by the texts and formula lines of the list, at any depth.
void MarkFontsUsed(FontTable& table, const ObjectList& list, bool withSizes);

// The new table's index for a font of the old one: the old entry's face, added to the new
// table as an extra face when it lacks it; the size joins that entry's size list. Without an
// old table the index stays.
BYTE RemapFont(FontTable& table, BYTE index, const FontSize& size, const FontTable& old);
// Every display slot, template symbol and font-setting condition of the tables.
void RemapTableFonts(FontTable& table, KceTable* firstTable, const FontTable& old);
// Every text and formula line of the list; with `withTemplates` also the members of record
// symbols that share their table's graphic.
void RemapListFonts(FontTable& table, ObjectList& list, const FontTable& old, bool withTemplates);
