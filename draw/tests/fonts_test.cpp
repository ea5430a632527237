// Size lists of the font table, the size enumeration callbacks, the text style bits of text
// objects and the re-mapping of stored font indexes from one table to another.
#include <gtest/gtest.h>
#include <win16/kernel_testing.h>
#include <windows.h>

#include <cstring>

#include "draw/fonts.h"
#include "draw/fontuse.h"

namespace {

LOGFONT Face(const char* name, int height = 13) {
    LOGFONT font;
    font.lfHeight = std::int16_t(height);
    std::strcpy(font.lfFaceName, name);
    return font;
}

DrawingObject* Text(BYTE index, BYTE points) {
    auto* text = new DrawingObject;
    text->kind = KIND_TEXT;
    text->area.text.fontIndex = index;
    text->area.text.pointSize = points;
    text->area.text.charHeight = std::int16_t(points * 3);
    text->area.text.charWidth = std::int16_t(points);
    return text;
}

TEST(FontSizes, ListsGrowByFiveBytesAndSkipSizesTheyHold) {
    HGLOBAL list = AddSizeEntry(HGLOBAL{}, {10, 30, 12});
    ASSERT_TRUE(list);
    EXPECT_EQ(GlobalSize(list), 10u);
    list = AddSizeEntry(list, {12, 36, 14});
    EXPECT_EQ(GlobalSize(list), 15u);
    EXPECT_EQ(SizeListCount(list), 2);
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
    AddFontSize(table, 0, {8, 24, 9});
    AddFontSize(table, 0, {8, 24, 9});
    AddFontSize(table, 1, {8, 24, 9});
    EXPECT_EQ(SizeListCount(FontSizeList(table, 0)), 1);
    EXPECT_FALSE(FontSizeList(table, 1));
    FontEntry entry;
    ASSERT_TRUE(CopyFontEntry(entry, table, 0));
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
    for (int i = 0; i < FONT_TABLE_MAX; ++i) {
        ASSERT_EQ(AddFontEntry(table, Face("Helv"), 0, 1, false, 0), i);
    }
    EXPECT_EQ(AddFontEntry(table, Face("Helv"), 0, 1, false, 0), -1);
    EXPECT_EQ(table.count, FONT_TABLE_MAX);
    FreeFontTable(table);
}

TEST(FontSizes, EnumSizesCollectsSixteenRasterFontsAtMost) {
    FontEnumBlock block;
    LOGFONT font = Face("Helv");
    int last = 1;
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
    for (const Case& c : {Case{TEXT_BOLD, 1, 0x41}, Case{TEXT_BOLD | TEXT_OPAQUE, 2, 0xC1},
                          Case{TEXT_ITALIC, 3, 0x42}, Case{TEXT_ITALIC, 0, 0x42}}) {
        EXPECT_EQ(SetTextStyle(text, c.style), c.result);
        EXPECT_EQ(text.flags, c.flags);
    }
}

TEST(FontRemap, IndexesMoveToTheNewTableAndMissingFacesStayWithTheirSizes) {
    FontTable old;
    AddFontEntry(old, Face("Helv"), 0, RASTER_FONTTYPE, true, 7);
    AddFontEntry(old, Face("Gone"), 0, RASTER_FONTTYPE, true, 3);
    FontTable fresh;
    AddFontEntry(fresh, Face("Arial"), 0, 0, false, 0);
    AddFontEntry(fresh, Face("Helv"), 0, RASTER_FONTTYPE, false, 0);

    ObjectList list;
    DrawingObject* helv = Text(7, 10);
    DrawingObject* gone = Text(3, 14);
    DrawingObject* group = new DrawingObject;
    group->kind = KIND_GROUP;
    LinkObjectAtEnd(group->area.group.members, gone);
    LinkObjectAtEnd(list, helv);
    LinkObjectAtEnd(list, group);

    ClearFontUsedMarks(old);
    MarkFontsUsed(old, list, false);
    FontEntry entry;
    ASSERT_TRUE(ReadFontEntry(old, 1, entry));
    EXPECT_EQ(entry.used, 1);

    RemapListFonts(fresh, list, old, false);
    EXPECT_EQ(helv->area.text.fontIndex, 1);
    int position = -1;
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

    UnlinkObjectFromList(group->area.group.members, gone);
    delete gone;
    UnlinkObjectFromList(list, group);
    delete group;
    UnlinkObjectFromList(list, helv);
    delete helv;
    FreeFontTable(old);
    FreeFontTable(fresh);
}

}  // namespace
