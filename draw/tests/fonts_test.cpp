// Size lists of the font table, the size enumeration callbacks, the text style bits of text
// objects and the re-mapping of stored font indexes from one table to another.
#include <gtest/gtest.h>
#include <win16/kernel_testing.h>
#include <windows.h>

#include <cstring>

#include "data/conditions.h"
#include "data/display.h"
#include "data/formularecord.h"
#include "draw/fonts.h"
#include "draw/fontuse.h"

namespace {

// `name` must fit the face field of a LOGFONT, 32 characters with the closing zero, as strcpy does
// not check.
LOGFONT Face(const char* name, int height = 13) {
    LOGFONT font;
    font.lfHeight = std::int16_t(height);
    std::strcpy(font.lfFaceName, name);
    return font;
}

// Height is three times the point size and width equals it, so a size list entry can be traced
// back to its text: 14 points give a height of 42. The caller deletes the object.
DrawingObject* Text(BYTE index, BYTE points) {
    auto* text = new DrawingObject;
    text->kind = KIND_TEXT;
    text->area.text.fontIndex = index;
    text->area.text.pointSize = points;
    text->area.text.charHeight = std::int16_t(points * 3);
    text->area.text.charWidth = std::int16_t(points);
    return text;
}

// A file's table with the faces Helv (index 7) and Gone (index 3), and a screen's with Arial
// and Helv.
void FileAndScreenTables(FontTable& old, FontTable& fresh) {
    // The file's faces carry given indexes, 7 at position 0 and 3 at position 1, so index and
    // position differ. The screen's entries take their position as index: Arial 0 and Helv 1.
    // Texts store the index, hence a remap has to turn 7 into 1.
    AddFontEntry(old, Face("Helv"), 0, RASTER_FONTTYPE, true, 7);
    AddFontEntry(old, Face("Gone"), 0, RASTER_FONTTYPE, true, 3);
    AddFontEntry(fresh, Face("Arial"), 0, 0, false, 0);
    AddFontEntry(fresh, Face("Helv"), 0, RASTER_FONTTYPE, false, 0);
}

TEST(FontSizes, ListsGrowByFiveBytesAndSkipSizesTheyHold) {
    // A null handle starts a new list. One entry takes 10 bytes and two take 15, so the block
    // holds five bytes more than its entries need. The handle may change as the list grows and has
    // to be taken from the result.
    HGLOBAL list = AddSizeEntry(HGLOBAL{}, {10, 30, 12});
    ASSERT_TRUE(list);
    EXPECT_EQ(GlobalSize(list), 10u);
    list = AddSizeEntry(list, {12, 36, 14});
    EXPECT_EQ(GlobalSize(list), 15u);
    EXPECT_EQ(SizeListCount(list), 2);
    // Positions count from 1, which leaves 0 free to mean that the size is not in the list.
    EXPECT_EQ(FindFontSize(list, 12), 2);
    EXPECT_EQ(FindFontSize(list, 11), 0);
    FontSize size;
    ASSERT_TRUE(ReadSizeEntry(list, 2, size));
    EXPECT_EQ(size.height, 36);
    EXPECT_EQ(size.width, 14);
    EXPECT_FALSE(ReadSizeEntry(list, 3, size));
    GlobalFree(list);

    // Only faces that do not scale keep sizes, each size once.
    FontTable table;
    ASSERT_EQ(AddFontEntry(table, Face("Helv"), 0, RASTER_FONTTYPE, false, 0), 0);
    ASSERT_EQ(AddFontEntry(table, Face("Arial"), 0, 0, false, 0), 1);
    // The second, equal call adds nothing, and the third is for Arial, whose font type 0 marks it
    // as scalable, so it gets no list at all.
    AddFontSize(table, 0, {8, 24, 9});
    AddFontSize(table, 0, {8, 24, 9});
    AddFontSize(table, 1, {8, 24, 9});
    EXPECT_EQ(SizeListCount(FontSizeList(table, 0)), 1);
    EXPECT_FALSE(FontSizeList(table, 1));
    FontEntry entry;
    ASSERT_TRUE(CopyFontEntry(entry, table, 0));
    // The copied entry carries the table's own list handle, so the list lives no longer than the
    // table.
    EXPECT_EQ(entry.sizes, FontSizeList(table, 0));
    EXPECT_TRUE(IsScalableFace(table, "Arial"));
    EXPECT_FALSE(IsScalableFace(table, "Helv"));
    EXPECT_FALSE(IsScalableFace(table, "Nowhere"));
    const DWORD live = win16::testing::LiveGlobalBlocks();
    FreeFontTable(table);
    EXPECT_EQ(win16::testing::LiveGlobalBlocks(), live - 3);  // entries, lists, one size list
}

TEST(FontSizes, TheTableStopsAtTheLimitOfItsCount) {
    FontTable table;
    // The same face is added again and again and gets a new position each time: AddFontEntry does
    // not look for duplicates.
    for (int i = 0; i < FONT_TABLE_MAX; ++i) {
        ASSERT_EQ(AddFontEntry(table, Face("Helv"), 0, 1, false, 0), i);
    }
    // A full table answers -1 and keeps its count.
    EXPECT_EQ(AddFontEntry(table, Face("Helv"), 0, 1, false, 0), -1);
    EXPECT_EQ(table.count, FONT_TABLE_MAX);
    FreeFontTable(table);
}

TEST(FontSizes, EnumSizesCollectsSixteenRasterFontsAtMost) {
    FontEnumBlock block;
    LOGFONT font = Face("Helv");
    int last = 1;
    // The callback returns nonzero to go on and 0 to stop. The bound of 17 is one more than the
    // block holds, so a callback that failed to stop would be caught by the count.
    for (int i = 0; i < 17 && last; ++i) {
        last = ENUMSIZES(&font, nullptr, RASTER_FONTTYPE, LPARAM(&block));
    }
    EXPECT_EQ(block.count, ENUM_BLOCK_FONTS);
    EXPECT_EQ(ENUMSIZES(&font, nullptr, RASTER_FONTTYPE, LPARAM(&block)), 0);
    // A scalable face stops after its one font.
    FontEnumBlock scalable;
    EXPECT_EQ(ENUMSIZES(&font, nullptr, 0, LPARAM(&scalable)), 0);
    EXPECT_EQ(scalable.count, 1);

    // Sizes in points from twips; a scalable face keeps its point size and stops.
    TEXTMETRIC metrics;
    // Height less internal leading is 260 - 40 = 220 twips, and at 20 twips to the point that
    // makes 11.
    metrics.tmHeight = 260;
    metrics.tmInternalLeading = 40;
    FontEnumBlock sizes;
    EXPECT_EQ(ENUMADDSIZES(&font, &metrics, 0, LPARAM(&sizes)), 0);
    EXPECT_EQ(sizes.pointSize, 11);
}

TEST(FontSizes, TextStyleBitsReportWhatChanged) {
    DrawingObject text;
    text.flags = 0x40;  // a bit of its own, kept
    struct Case {
        BYTE style;
        int result;
        BYTE flags;
    };
    // The cases build on each other through the same object, so their order matters. Result 1
    // means that a letter style changed, 2 that the opaque bit did, and 3 both: going from bold
    // and opaque to italic alone changes the two. The bit 0x40 survives throughout.
    for (const Case& c : {Case{TEXT_BOLD, 1, 0x41}, Case{TEXT_BOLD | TEXT_OPAQUE, 2, 0xC1},
                          Case{TEXT_ITALIC, 3, 0x42}, Case{TEXT_ITALIC, 0, 0x42}}) {
        EXPECT_EQ(SetTextStyle(text, c.style), c.result);
        EXPECT_EQ(text.flags, c.flags);
    }
}

TEST(FontRemap, IndexesMoveToTheNewTableAndMissingFacesStayWithTheirSizes) {
    FontTable old;
    FontTable fresh;
    FileAndScreenTables(old, fresh);

    ObjectList list;
    DrawingObject* helv = Text(7, 10);
    DrawingObject* gone = Text(3, 14);
    DrawingObject* group = new DrawingObject;
    group->kind = KIND_GROUP;
    // The text with the missing face sits inside a group, so marking and remapping must both go
    // down into members to reach it.
    LinkObjectAtEnd(group->area.group.members, gone);
    LinkObjectAtEnd(list, helv);
    LinkObjectAtEnd(list, group);

    ClearFontUsedMarks(old);
    MarkFontsUsed(old, list, false);
    FontEntry entry;
    // Position 1 is the face Gone, which is used by the grouped text alone.
    ASSERT_TRUE(ReadFontEntry(old, 1, entry));
    EXPECT_EQ(entry.used, 1);

    RemapListFonts(fresh, list, old, false);
    EXPECT_EQ(helv->area.text.fontIndex, 1);
    int position = -1;
    // The screen's table had no such face, so the remap has added it there and flagged it as
    // extra. The text then points at the new position.
    ASSERT_TRUE(FindFontByFace(fresh, "Gone", position));
    EXPECT_EQ(gone->area.text.fontIndex, position);
    ASSERT_TRUE(ReadFontEntry(fresh, position, entry));
    EXPECT_EQ(entry.extraFace, 1);
    const HGLOBAL sizes = FontSizeList(fresh, position);
    ASSERT_EQ(FindFontSize(sizes, 14), 1);
    FontSize size;
    ReadSizeEntry(sizes, 1, size);
    EXPECT_EQ(size.height, 42);
    EXPECT_EQ(FindFontSize(FontSizeList(fresh, 1), 10), 1);

    // Without an old table nothing moves.
    EXPECT_EQ(RemapFont(fresh, 9, {}, FontTable{}), 9);

    // Objects are taken out of their list before they are deleted, so that no neighbour or list
    // head is left pointing at freed memory.
    UnlinkObjectFromList(group->area.group.members, gone);
    delete gone;
    UnlinkObjectFromList(list, group);
    delete group;
    UnlinkObjectFromList(list, helv);
    delete helv;
    FreeFontTable(old);
    FreeFontTable(fresh);
}

TEST(FontRemap, FormulaLinesMoveWithTheTextsOfTheirSymbol) {
    FontTable old;
    FontTable fresh;
    FileAndScreenTables(old, fresh);

    // A formula symbol whose three lines use both faces, around a text of its own.
    DrawingObject symbol;
    symbol.kind = KIND_FORMULA_SYMBOL;
    symbol.area.formula = FormulaSymbolArea{};
    symbol.area.formula.formula = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, FORMULA_RECORD_SIZE);
    ASSERT_TRUE(symbol.area.formula.formula);
    {
        // The lock lasts for this block alone and is gone before the remap works on the same
        // record.
        FormulaLock record(&symbol);
        ASSERT_TRUE(record);
        const BYTE fonts[FORMULA_SLOTS] = {7, 3, 7};
        for (int i = 0; i < FORMULA_SLOTS; ++i) {
            record->slotFont[i] = fonts[i];
            // The three lines get 8, 12 and 16 points with heights 24, 36 and 48, so a size found
            // later tells which line it came from.
            record->slotPointSize[i] = BYTE(8 + 4 * i);
            record->slotHeight[i] = std::int16_t(24 + 12 * i);
            record->slotWidth[i] = 9;
        }
    }
    DrawingObject* member = Text(3, 10);
    LinkObjectAtEnd(symbol.area.formula.members, member);
    ObjectList list;
    LinkObjectAtEnd(list, &symbol);

    ClearFontUsedMarks(old);
    MarkFontsUsed(old, list, false);
    FontEntry entry;
    for (int position : {0, 1}) {
        ASSERT_TRUE(ReadFontEntry(old, position, entry));
        EXPECT_EQ(entry.used, 1) << position;
    }

    RemapListFonts(fresh, list, old, false);
    int gone = -1;
    ASSERT_TRUE(FindFontByFace(fresh, "Gone", gone));
    {
        FormulaLock record(&symbol);
        EXPECT_EQ(record->slotFont[0], 1);
        EXPECT_EQ(record->slotFont[1], gone);
        EXPECT_EQ(record->slotFont[2], 1);
    }
    EXPECT_EQ(member->area.text.fontIndex, gone) << "the members follow the lines";
    // Each line's size joins its face's size list.
    EXPECT_EQ(FindFontSize(FontSizeList(fresh, 1), 8), 1);
    EXPECT_EQ(FindFontSize(FontSizeList(fresh, 1), 16), 2);
    const HGLOBAL goneSizes = FontSizeList(fresh, gone);
    // The member's 10 points go into the same list, so the test asks just for the presence of 12
    // and looks up its position before reading it.
    ASSERT_GT(FindFontSize(goneSizes, 12), 0);
    FontSize size;
    ReadSizeEntry(goneSizes, FindFontSize(goneSizes, 12), size);
    EXPECT_EQ(size.height, 36);

    UnlinkObjectFromList(symbol.area.formula.members, member);
    delete member;
    UnlinkObjectFromList(list, &symbol);
    GlobalFree(symbol.area.formula.formula);
    FreeFontTable(old);
    FreeFontTable(fresh);
}

TEST(FontRemap, TheConditionsOfATableThatSetAFontFollowTheirFaces) {
    FontTable old;
    FontTable fresh;
    FileAndScreenTables(old, fresh);
    // Every condition of the chain that gives a font moves; one that keeps the symbol's own does
    // not.
    struct Case {
        BYTE index;
        BYTE parts;
        BYTE textFlags;
        int expected;  // -1: the position of "Gone" in the new table
    } cases[] = {
        {7, LOOK_PART_FONT, 0, 1},
        {3, LOOK_PART_FONT, 0, -1},
        {3, 0, 0, 3},
        {3, LOOK_PART_FONT, LOOK_NO_FONT, 3},
    };
    KceTable table;
    table.displayRecord = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DISPLAY_RECORD_SIZE);
    // `end` is the address of the link to fill next, first the table's head and then the last
    // block's `next`. The chain thus keeps the order of the cases, which the check below relies on
    // as it walks both together.
    ConditionBlock** end = &table.conditions;
    for (const Case& c : cases) {
        auto* block = new ConditionBlock;
        ConditionLook look;
        look.fontIndex = c.index;
        look.parts = c.parts;
        look.textFlags = c.textFlags;
        look.fontHeight = 30;
        look.fontWidth = 10;
        SetHeadLook(*block, look);
        // The last byte of the head holds the size in points. It is this 11 that must turn up in
        // the size list of the face.
        block->head[CONDITION_HEAD_SIZE - 1] = 11;
        *end = block;
        end = &block->next;
    }
    // A condition moves when it has the font part and lacks the no-font flag. The third case fails
    // the first test and the fourth the second, so both keep index 3.
    RemapTableFonts(fresh, &table, old);
    int gone = -1;
    ASSERT_TRUE(FindFontByFace(fresh, "Gone", gone));
    const ConditionBlock* block = table.conditions;
    for (const Case& c : cases) {
        ASSERT_TRUE(block);
        EXPECT_EQ(HeadLook(*block).fontIndex, c.expected < 0 ? gone : c.expected)
            << int(c.index) << " " << int(c.parts) << " " << int(c.textFlags);
        block = block->next;
    }
    EXPECT_EQ(FindFontSize(FontSizeList(fresh, gone), 11), 1) << "the condition's size is kept";
    FreeUncompiledChain(table.conditions);
    table.conditions = nullptr;
    GlobalFree(table.displayRecord);
    FreeFontTable(old);
    FreeFontTable(fresh);
}

}  // namespace
