#include "draw/fontuse.h"

#include "app/objects.h"
#include "app/objectwalk.h"
#include "data/conditions.h"
#include "data/display.h"
#include "data/formularecord.h"

#include <functional>

namespace {

FontSize SizeOf(const TextArea& t) {
    return {t.pointSize, t.charHeight, t.charWidth};
}

// A stored font: its index, which a visit may change, and the size that goes with it.
using FontVisit = std::function<void(BYTE& index, const FontSize& size)>;

// The three display lines of a formula symbol's record, whether shown or not.
void ForEachFormulaSlot(const DrawingObject& symbol, const FontVisit& visit) {
    FormulaLock record(&symbol);
    if (!record) {
        return;
    }
    for (int i = 0; i < FORMULA_SLOTS; ++i) {
        visit(record->slotFont[i],
              {record->slotPointSize[i], record->slotHeight[i], record->slotWidth[i]});
    }
}

// Each stored font of the list: text objects, the lines of formula symbols and, at any depth,
// their groups' members.
void ForEachFont(ObjectList& list, bool withTemplates, const FontVisit& visit) {
    ForEachInList(list, [&](DrawingObject& object) {
        if (object.kind == KIND_TEXT || object.kind == KIND_TEXT_BLOCK) {
            TextArea& t = object.area.text;
            visit(t.fontIndex, SizeOf(t));
            return;
        }
        if (object.kind == KIND_RECORD_SYMBOL && !withTemplates && object.area.record.record &&
            SharesTableGraphic(object)) {
            return;  // its table's template symbol holds them
        }
        if (object.kind == KIND_FORMULA_SYMBOL) {
            ForEachFormulaSlot(object, visit);
        }
        if (ObjectList* members = object.Members()) {
            ForEachFont(*members, withTemplates, visit);
        }
    });
}

FontSize SizeOf(const DisplaySlot& slot) {
    return {slot.pointSize, std::int16_t(slot.fontHeight), std::int16_t(slot.fontWidth)};
}

void Mark(FontTable& table, BYTE index, const FontSize& size, bool withSizes) {
    MarkFontUsed(table, index);
    if (withSizes) {
        LOGFONT unused;
        const int position = GetFontLogFont(table, index, unused);
        if (position >= 0) {
            AddFontSize(table, position, size);
        }
    }
}

// Each shown display slot of each table, with the table's template symbol.
void ForEachTable(KceTable* first, const std::function<void(DisplaySlot&)>& slot,
                  const std::function<void(DrawingObject&)>& prototype) {
    for (KceTable* table = first; table; table = table->next) {
        if (table->prototype) {
            prototype(*table->prototype);
        }
        AttributeDisplayRecord record;
        if (!LoadDisplayRecord(table->displayRecord, record)) {
            continue;
        }
        for (DisplaySlot& s : record.slots) {
            if (s.width != 0) {
                slot(s);
            }
        }
        StoreDisplayRecord(table->displayRecord, record);
    }
}

// The font of each Based On condition of each table that gives its symbols a font; the look is
// written back only when the index moved.
void ForEachConditionFont(KceTable* first, const FontVisit& visit) {
    for (KceTable* table = first; table; table = table->next) {
        for (ConditionBlock* c = table->conditions; c; c = c->next) {
            ConditionLook look = HeadLook(*c);
            if (!(look.parts & LOOK_PART_FONT) || (look.textFlags & LOOK_NO_FONT)) {
                continue;
            }
            BYTE index = look.fontIndex;
            visit(index, {c->head[CONDITION_HEAD_SIZE - 1], look.fontHeight, look.fontWidth});
            if (index != look.fontIndex) {
                look.fontIndex = index;
                SetHeadLook(*c, look);
            }
        }
    }
}

ObjectList ListOf(DrawingObject& object) {
    // The object alone, as a list of one (its own links are not followed for one).
    return ObjectList{&object, 1};
}

}  // namespace

void MarkTableFontsUsed(FontTable& table, KceTable* firstTable, bool withSizes) {
    ForEachTable(
        firstTable, [&](DisplaySlot& s) { Mark(table, s.font, SizeOf(s), withSizes); },
        [&](DrawingObject& prototype) {
            ObjectList one = ListOf(prototype);
            ForEachFont(one, true, [&](BYTE& index, const FontSize& size) {
                Mark(table, index, size, withSizes);
            });
        });
    ForEachConditionFont(firstTable, [&](BYTE& index, const FontSize& size) {
        Mark(table, index, size, withSizes);
    });
}

void MarkFontsUsed(FontTable& table, const ObjectList& list, bool withSizes) {
    ObjectList walk = list;
    ForEachFont(walk, false,
                [&](BYTE& index, const FontSize& size) { Mark(table, index, size, withSizes); });
}

BYTE RemapFont(FontTable& table, BYTE index, const FontSize& size, const FontTable& old) {
    if (!old.entries) {
        return index;
    }
    FontEntry entry;
    if (!CopyFontEntry(entry, old, index)) {
        return index;
    }
    int position = 0;
    if (!FindFontByFace(table, entry.logFont.lfFaceName, position)) {
        position = AddFontEntry(table, entry.logFont, 1, entry.fontType, false, 0);
        if (position < 0) {
            return index;  // the table is full: the index stays as it was
        }
    }
    AddFontSize(table, position, size);
    FontEntry now;
    return ReadFontEntry(table, position, now) ? now.index : BYTE(position);
}

void RemapTableFonts(FontTable& table, KceTable* firstTable, const FontTable& old) {
    ForEachTable(
        firstTable, [&](DisplaySlot& s) { s.font = RemapFont(table, s.font, SizeOf(s), old); },
        [&](DrawingObject& prototype) {
            ObjectList one = ListOf(prototype);
            RemapListFonts(table, one, old, true);
        });
    ForEachConditionFont(firstTable, [&](BYTE& index, const FontSize& size) {
        index = RemapFont(table, index, size, old);
    });
}

void RemapListFonts(FontTable& table, ObjectList& list, const FontTable& old, bool withTemplates) {
    ForEachFont(list, withTemplates, [&](BYTE& index, const FontSize& size) {
        index = RemapFont(table, index, size, old);
    });
}
