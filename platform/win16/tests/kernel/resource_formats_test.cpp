// The decoders of the 16-bit resource forms, on what korva_rc compiled from
// resource_fixture/fixture.rc and on damaged copies of it.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Has external linkage, so this declaration must stay outside the unnamed namespace below to refer
// to the generated table.
extern const win16::ResourceTable fixture_resources;

namespace {

// A made-up handle: no module is loaded, and the resources are tied to this number by
// AttachResources alone.
const HINSTANCE kModule(0x2001u);

// These general window styles lie in the high word of a style, while the low word belongs to the
// control's class. The OK button, for example, has 0x40000000 + 0x10000000 + 0x00010000 + 1 =
// 0x50010001.
constexpr DWORD kWsChild = 0x40000000;
constexpr DWORD kWsVisible = 0x10000000;
constexpr DWORD kWsGroup = 0x00020000;
constexpr DWORD kWsTabStop = 0x00010000;
constexpr DWORD kWsBorder = 0x00800000;
constexpr DWORD kWsVScroll = 0x00200000;

class ResourceFormats : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(AttachResources(kModule, fixture_resources)); }
    // Each test attaches the table to the same handle again, so it has to be detached in between.
    void TearDown() override { DetachResources(kModule); }

    // Returns a copy, because the lock ends with this function and a view of its bytes must not
    // outlive it. The check is an EXPECT since gtest's fatal assertions cannot be used in a
    // function that returns a value; a missing resource then shows up as a failed decode as well.
    static std::vector<BYTE> Bytes(LPCSTR name, LPCSTR type) {
        win16::LockedResource resource(kModule, name, type);
        EXPECT_TRUE(resource) << "resource missing";
        return {resource.bytes().begin(), resource.bytes().end()};
    }
};

TEST_F(ResourceFormats, DialogTemplateReadsBackAsWritten) {
    win16::DialogTemplate dialog;
    // The truncation test asks for the same dialog as "SORTFORM": names are matched without regard
    // to case.
    ASSERT_TRUE(win16::DecodeDialogTemplate(Bytes("SortForm", RT_DIALOG), dialog));
    // The sum of 0x80000000, 0x00C00000, 0x00080000, 0x80 and 0x40.
    EXPECT_EQ(dialog.style,
              0x80C800C0u);  // DS_MODALFRAME|DS_SETFONT|WS_POPUP|WS_CAPTION|WS_SYSMENU
    EXPECT_EQ(dialog.x, 10);
    EXPECT_EQ(dialog.y, 20);
    EXPECT_EQ(dialog.cx, 180);
    EXPECT_EQ(dialog.cy, 90);
    ASSERT_TRUE(dialog.menu);
    EXPECT_FALSE(dialog.menu->is_ordinal);
    EXPECT_EQ(dialog.menu->name, "FORMULAMENU");
    EXPECT_EQ(dialog.class_name, "");
    EXPECT_EQ(dialog.caption, "Korva - Sort Table");
    EXPECT_EQ(dialog.point_size, 8);
    EXPECT_EQ(dialog.face_name, "Helv");

    struct Expected {
        WORD id;
        const char* class_name;
        DWORD style;
        const char* text;
    };
    const DWORD base = kWsChild | kWsVisible;
    // In template order. The id 0xFFFF is -1 as a WORD, the usual id for a label that is not
    // addressed. Predefined classes come back under their names although the template stores them
    // as codes, and "ColButton", a class of the program's own, keeps its name.
    const Expected expected[] = {
        {0xFFFF, "Static", base | kWsGroup | 0x00, "&Name:"},
        {101, "Edit", base | kWsBorder | kWsTabStop | 0x0080 | 0x0008, ""},
        {102, "ListBox", base | kWsVScroll | 0x0001 | 0x0002, ""},  // NOT WS_BORDER
        {103, "ComboBox", base | kWsTabStop | kWsVScroll | 0x0003, ""},
        {201, "Button", base | 0x07, "&Order"},
        {202, "Button", base | kWsTabStop | kWsGroup | 0x09, "&Ascending"},
        {203, "Button", base | kWsTabStop | 0x04, "&Descending"},
        {204, "Button", base | kWsTabStop | 0x02, "&Plain"},
        {205, "Button", base | kWsTabStop | 0x03, "&Auto"},
        {206, "Static", base | kWsGroup | 0x02, "right"},
        {207, "Static", base | 0x01, "centre"},
        {208, "ScrollBar", base | 0x00, ""},
        {209, "Static", base | 0x03, "KorvaIcon"},
        {1, "Button", base | kWsTabStop | 0x01, "OK"},
        {2, "Button", base | kWsTabStop | 0x00, "Cancel"},
        {210, "ColButton", kWsChild | kWsTabStop, ""},
        {211, "Button", base | kWsTabStop | 0x03, "Check"},
    };
    // Fatal on purpose: the loop indexes expected by the number of decoded items and would run
    // past its end if there were more.
    ASSERT_EQ(dialog.items.size(), std::size(expected));
    for (std::size_t i = 0; i < dialog.items.size(); ++i) {
        const win16::DialogItemTemplate& item = dialog.items[i];
        EXPECT_EQ(item.id, expected[i].id) << i;
        EXPECT_EQ(item.class_name, expected[i].class_name) << i;
        EXPECT_EQ(item.style, expected[i].style) << i;
        EXPECT_FALSE(item.text.is_ordinal) << i;
        EXPECT_EQ(item.text.name, expected[i].text) << i;
        EXPECT_TRUE(item.creation_data.empty()) << i;
    }
    EXPECT_EQ(dialog.items[1].x, 40);
    EXPECT_EQ(dialog.items[1].y, 4);
    EXPECT_EQ(dialog.items[1].cx, 80);
    EXPECT_EQ(dialog.items[1].cy, 12);

    win16::DialogTemplate numbered;
    // This dialog is named by number and leaves out the optional parts, so the decoder has to cope
    // with no menu and supply the rest from defaults.
    ASSERT_TRUE(win16::DecodeDialogTemplate(Bytes(MAKEINTRESOURCE(100), RT_DIALOG), numbered));
    EXPECT_EQ(numbered.style, 0x80880000u);  // the default WS_POPUP|WS_BORDER|WS_SYSMENU
    EXPECT_FALSE(numbered.menu);
    EXPECT_EQ(numbered.caption, "");
    ASSERT_EQ(numbered.items.size(), 1u);
    // The control's text is a number here, not a string: 7 is also the ordinal of the second icon
    // group read further down.
    EXPECT_TRUE(numbered.items[0].text.is_ordinal);
    EXPECT_EQ(numbered.items[0].text.ordinal, 7);
}

TEST_F(ResourceFormats, MenuTemplateKeepsPopupsOptionsAndSeparators) {
    using Item = win16::MenuTemplateItem;
    std::vector<Item> menu;
    ASSERT_TRUE(win16::DecodeMenuTemplate(Bytes("FORMULAMENU", RT_MENU), menu));
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_TRUE(menu[0].IsPopup());
    EXPECT_EQ(menu[0].text, "&Edit");
    EXPECT_EQ(menu[1].text, "&Help");
    EXPECT_EQ(menu[1].id, 40);
    // The whole value is compared: the mark that the file format sets on the last item of a level
    // must not show up in the options.
    EXPECT_EQ(menu[1].options, Item::kHelp);

    const std::vector<Item>& edit = menu[0].items;
    ASSERT_EQ(edit.size(), 7u);
    struct Expected {
        WORD id;
        WORD options;
        const char* text;
    };
    // A separator reads back with id 0 and no options, which is how IsSeparator can tell it from
    // the grayed "&Undo" above it.
    const Expected expected[] = {
        {18, Item::kGrayed, "&Undo"},        {0, 0, ""},
        {20, 0, "&Cut\tShift+Del"},          {25, Item::kChecked | Item::kDisabled, "Co&py"},
        {30, Item::kGrayed, "&Paste"},       {0, 0, ""},
        {35, Item::kMenuBarBreak, "C&lear"},
    };
    for (std::size_t i = 0; i < edit.size(); ++i) {
        EXPECT_EQ(edit[i].id, expected[i].id) << i;
        EXPECT_EQ(edit[i].options, expected[i].options) << i;
        EXPECT_EQ(edit[i].text, expected[i].text) << i;
    }
    EXPECT_TRUE(edit[1].IsSeparator());
    EXPECT_FALSE(edit[0].IsSeparator());
}

TEST_F(ResourceFormats, AcceleratorTableReadsEveryEntry) {
    using Entry = win16::AcceleratorEntry;
    std::vector<Entry> table;
    ASSERT_TRUE(win16::DecodeAcceleratorTable(Bytes("FormulaKeys", RT_ACCELERATOR), table));
    struct Expected {
        BYTE flags;
        WORD key;
        WORD id;
    };
    // A caret makes a control character: 'Z' is 90, and 90 - 64 = 26. Such character entries have
    // no flags, while key codes carry kVirtKey. The last entry also has just its own flags,
    // without the format's end-of-table mark.
    const Expected expected[] = {
        {0, 26, 18},                                  // "^Z"
        {Entry::kVirtKey | Entry::kShift, 0x2E, 20},  // VK_DELETE
        {Entry::kVirtKey | Entry::kControl | Entry::kNoInvert, 'C', 25},
        {0, 'p', 30},
        {Entry::kVirtKey | Entry::kAlt, 0x70, 40},  // VK_F1
    };
    ASSERT_EQ(table.size(), std::size(expected));
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].flags, expected[i].flags) << i;
        EXPECT_EQ(table[i].key, expected[i].key) << i;
        EXPECT_EQ(table[i].id, expected[i].id) << i;
    }
}

TEST_F(ResourceFormats, IconGroupChoosesTheImageThatSuitsTheDisplay) {
    win16::IconDirectory group;
    ASSERT_TRUE(win16::DecodeIconDirectory(Bytes("KORVAICON", RT_GROUP_ICON), group));
    EXPECT_EQ(group.type, 1);
    ASSERT_EQ(group.entries.size(), 2u);
    // The entries keep the order of the file, so the index that ChooseIconImage returns can be
    // used on them directly.
    EXPECT_EQ(group.entries[0].width, 16);
    EXPECT_EQ(group.entries[0].bit_count, 1);  // filled in from the image header
    // Follows from the depth: 1 bit gives 2 colours, and 4 bits give 16 for the other entry.
    EXPECT_EQ(group.entries[0].color_count, 2);
    EXPECT_EQ(group.entries[1].width, 32);
    EXPECT_EQ(group.entries[1].height, 32);
    EXPECT_EQ(group.entries[1].bit_count, 4);
    EXPECT_EQ(group.entries[1].color_count, 16);
    EXPECT_EQ(group.entries[1].planes, 1);

    EXPECT_EQ(win16::ChooseIconImage(group, 32, 32, 4), 1);
    // The 16-pixel image would match the depth exactly, but the 32-pixel one wins on its size.
    EXPECT_EQ(win16::ChooseIconImage(group, 32, 32, 1), 1);  // size before depth
    EXPECT_EQ(win16::ChooseIconImage(group, 16, 16, 8), 0);
    // An empty group gives -1, so callers must check the result before they use it as an index.
    EXPECT_EQ(win16::ChooseIconImage(win16::IconDirectory{}, 32, 32, 4), -1);

    // Planes and bit counts come from the file: absurd ones rank last without overflowing.
    win16::IconDirectory odd = group;
    // Both entries are now 32 by 32, which leaves the depth to decide. The product 65410 * 65279 =
    // 4269899390 is more than a signed 32-bit integer holds; if it wrapped, the entry could seem a
    // better match than it is.
    odd.entries[0] = {32, 32, 0, 65410, 65279, 0, 9};
    odd.entries[1].width = 32;
    EXPECT_EQ(win16::ChooseIconImage(odd, 32, 32, 4), 1);

    const win16::IconDirectoryEntry& chosen = group.entries[1];
    // The group holds no pixels. Its entry gives the ordinal of a separate RT_ICON resource, whose
    // length must equal the size stated in the entry.
    std::vector<BYTE> bytes = Bytes(MAKEINTRESOURCE(chosen.ordinal), RT_ICON);
    EXPECT_EQ(bytes.size(), chosen.bytes);
    win16::IconImage image;
    ASSERT_TRUE(win16::DecodeIconImage(bytes, false, image));
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.height, 32);
    EXPECT_EQ(image.bit_count, 4);
    // Sixteen colours of 4 bytes make 64. A row of 32 pixels takes 16 bytes at 4 bits each and 4
    // bytes in the one-bit mask.
    EXPECT_EQ(image.color_table.size(), 64u);
    EXPECT_EQ(image.xor_bits.size(), 16u * 32u);
    EXPECT_EQ(image.and_bits.size(), 4u * 32u);
    // At 4 bits the left pixel is in the high half of the byte. In the mask the highest bit is the
    // leftmost column, so 0xC0 sets the first two.
    EXPECT_EQ(image.xor_bits[0], 0x01);  // pixels (0,0)=0 and (1,0)=1
    EXPECT_EQ(image.and_bits[0], 0xC0);  // columns 0 and 1 transparent
    // An icon image has nothing before its header, so the DIB is the entire resource.
    EXPECT_EQ(image.dib.size(), bytes.size());

    // The same file under an ordinal name made images of its own.
    win16::IconDirectory numbered;
    ASSERT_TRUE(win16::DecodeIconDirectory(Bytes(MAKEINTRESOURCE(7), RT_GROUP_ICON), numbered));
    ASSERT_EQ(numbered.entries.size(), 2u);
    // Image ordinals are shared by the whole module, so two groups that used the same number would
    // overwrite each other's images.
    EXPECT_NE(numbered.entries[0].ordinal, group.entries[0].ordinal);
}

TEST_F(ResourceFormats, CursorKeepsItsHotspot) {
    win16::IconDirectory group;
    ASSERT_TRUE(win16::DecodeIconDirectory(Bytes("HelpCursor", RT_GROUP_CURSOR), group));
    EXPECT_EQ(group.type, 2);
    ASSERT_EQ(group.entries.size(), 1u);
    EXPECT_EQ(group.entries[0].width, 32);
    EXPECT_EQ(group.entries[0].height, 32);
    std::vector<BYTE> bytes = Bytes(MAKEINTRESOURCE(group.entries[0].ordinal), RT_CURSOR);
    EXPECT_EQ(bytes.size(), group.entries[0].bytes);
    win16::IconImage image;
    // The flag says that the bytes start with the hotspot, two words that come before the bitmap
    // header. An icon has none, so a wrong flag would shift every field.
    ASSERT_TRUE(win16::DecodeIconImage(bytes, true, image));
    EXPECT_EQ(image.hotspot, (POINT{3, 5}));
    EXPECT_EQ(image.bit_count, 1);
    // At one bit per pixel the highest bit is the leftmost pixel.
    EXPECT_EQ(image.xor_bits[0], 0x80);  // the diagonal
}

TEST_F(ResourceFormats, BitmapIsAPackedDib) {
    std::vector<BYTE> dib = Bytes("PATTERN", RT_BITMAP);
    // 40-byte header, 16 colours, three rows of 4 bytes straight after the colour table.
    ASSERT_EQ(dib.size(), 40u + 64u + 12u);
    EXPECT_EQ(dib[0], 40);
    EXPECT_EQ(dib[4], 5);       // width
    EXPECT_EQ(dib[8], 3);       // height
    EXPECT_EQ(dib[14], 4);      // bits per pixel
    // The pixels start at 40 + 64 = 104, bottom row first, and the next row follows 4 bytes later
    // at 108.
    EXPECT_EQ(dib[104], 0x01);  // pixels 0 and 1 of the bottom row
    EXPECT_EQ(dib[108], 0x56);  // pixels 5 and 6 of the next row
}

TEST_F(ResourceFormats, ListResourceAndRawData) {
    std::vector<std::string> list;
    // "LISTBOX" is a resource type given by name, not one of the numbered ones. The list ends at
    // an "@END" entry, which is not returned.
    ASSERT_TRUE(win16::DecodeStringList(Bytes("FUNCS", "LISTBOX"), list));
    EXPECT_EQ(list, (std::vector<std::string>{"SUM", "PRODUCT", "AVG"}));
}

// Every decoder refuses each shortened copy of a good resource, and never reads past it.
TEST_F(ResourceFormats, EveryTruncationIsRefused) {
    // One shape for decoders with different output types: each lambda makes a fresh output, drops
    // it and passes on the verdict alone.
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        std::function<BOOL(std::span<const BYTE>)> decode;
    };
    std::vector<Case> cases;
    cases.push_back({"dialog", Bytes("SORTFORM", RT_DIALOG), [](std::span<const BYTE> b) {
                         win16::DialogTemplate d;
                         return win16::DecodeDialogTemplate(b, d);
                     }});
    cases.push_back({"menu", Bytes("FORMULAMENU", RT_MENU), [](std::span<const BYTE> b) {
                         std::vector<win16::MenuTemplateItem> m;
                         return win16::DecodeMenuTemplate(b, m);
                     }});
    cases.push_back(
        {"accelerators", Bytes("FORMULAKEYS", RT_ACCELERATOR), [](std::span<const BYTE> b) {
             std::vector<win16::AcceleratorEntry> a;
             return win16::DecodeAcceleratorTable(b, a);
         }});
    cases.push_back({"icon group", Bytes("KORVAICON", RT_GROUP_ICON), [](std::span<const BYTE> b) {
                         win16::IconDirectory d;
                         return win16::DecodeIconDirectory(b, d);
                     }});
    cases.push_back(
        {"cursor image", Bytes(MAKEINTRESOURCE(1), RT_CURSOR), [](std::span<const BYTE> b) {
             win16::IconImage i;
             return win16::DecodeIconImage(b, true, i);
         }});
    cases.push_back({"list", Bytes("FUNCS", "LISTBOX"), [](std::span<const BYTE> b) {
                         std::vector<std::string> l;
                         return win16::DecodeStringList(b, l);
                     }});
    for (const Case& c : cases) {
        // The full resource has to decode first, or the refusals below would prove nothing.
        ASSERT_TRUE(c.decode(c.bytes)) << c.what;
        // Runs from no bytes at all up to one byte short. The last step also shows that the
        // compiler adds no spare bytes at the end, since cutting one of those would go unnoticed.
        for (std::size_t size = 0; size < c.bytes.size(); ++size) {
            // A copy of exactly `size` bytes, so that a read past it is caught by the sanitizer.
            std::vector<BYTE> cut(c.bytes.begin(), c.bytes.begin() + static_cast<long>(size));
            EXPECT_FALSE(c.decode(cut)) << c.what << " cut to " << size;
        }
    }
}

TEST(ResourceDecoders, RefuseMalformedContent) {
    // A dialog item whose class byte is no predefined class.
    const std::vector<BYTE> dialog = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,    0, 0, 0,
                                      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x86, 0, 0};
    win16::DialogTemplate d;
    // The predefined classes run from 0x80 to 0x85, so 0x86 is the first value past them.
    EXPECT_FALSE(win16::DecodeDialogTemplate(dialog, d));

    // Popups nested far deeper than any menu: refused without exhausting the stack.
    std::vector<BYTE> menu = {0, 0, 0, 0};
    // Each round opens a popup inside the one before, and none is closed. A decoder that called
    // itself for each level without a limit would go 100000 calls deep.
    for (int i = 0; i < 100000; ++i) {
        menu.insert(menu.end(), {0x10, 0, 'P', 0});
    }
    std::vector<win16::MenuTemplateItem> m;
    EXPECT_FALSE(win16::DecodeMenuTemplate(menu, m));
    EXPECT_FALSE(win16::DecodeMenuTemplate(std::vector<BYTE>{1, 0, 0, 0, 0x80, 0, 1, 0, 0}, m));

    // Group directories of an unknown type.
    win16::IconDirectory g;
    // Types 1 and 2 are icons and cursors, as the groups above show, so 3 is refused. The next
    // line differs in that byte alone and passes: a group without entries is valid, if empty.
    EXPECT_FALSE(win16::DecodeIconDirectory(std::vector<BYTE>{0, 0, 3, 0, 0, 0}, g));
    EXPECT_TRUE(win16::DecodeIconDirectory(std::vector<BYTE>{0, 0, 1, 0, 0, 0}, g));
    EXPECT_TRUE(g.entries.empty());

    // Icon images whose header contradicts itself.
    auto header = [](DWORD size, int width, int height, WORD bits, DWORD colors) {
        std::vector<BYTE> b;
        // Writes the lowest byte first, as the resource formats do: 16 becomes 0x10, 0, 0, 0.
        auto u32 = [&](DWORD v) {
            for (int i = 0; i < 4; ++i)
                b.push_back(static_cast<BYTE>(v >> (8 * i)));
        };
        auto u16 = [&](WORD v) {
            b.push_back(static_cast<BYTE>(v));
            b.push_back(static_cast<BYTE>(v >> 8));
        };
        u32(size);
        u32(static_cast<DWORD>(width));
        u32(static_cast<DWORD>(height));
        u16(1);
        u16(bits);
        for (int i = 0; i < 4; ++i)
            u32(0);
        u32(colors);
        u32(0);
        b.resize(b.size() + 4096);
        return b;
    };
    win16::IconImage image;
    // The sound case that the others vary by one field. The height of 16 counts the colour image
    // and the mask together, so the icon is 8 by 8. It needs 64 bytes of colours, 32 of pixels and
    // 32 of mask.
    EXPECT_TRUE(win16::DecodeIconImage(header(40, 8, 16, 4, 0), false, image));
    // An odd height cannot be halved between the image and the mask.
    EXPECT_FALSE(win16::DecodeIconImage(header(40, 8, 15, 4, 0), false, image));   // odd height
    // Four bits can tell 16 colours apart, so a table of 17 contradicts the depth.
    EXPECT_FALSE(win16::DecodeIconImage(header(40, 8, 16, 4, 17), false, image));  // colours
    EXPECT_FALSE(win16::DecodeIconImage(header(12, 8, 16, 4, 0), false, image));   // core header
    // The width is stored as 0xFFFFFFF8. Taken as unsigned it would be a huge size, so it has to
    // be refused before row lengths are worked out from it.
    EXPECT_FALSE(win16::DecodeIconImage(header(40, -8, 16, 4, 0), false, image));
    // Three bits per pixel is not a depth that bitmaps have.
    EXPECT_FALSE(win16::DecodeIconImage(header(40, 8, 16, 3, 0), false, image));

    std::vector<std::string> l;
    // Both strings are complete, but without the "@END" entry the list might have been cut short,
    // so it is refused.
    EXPECT_FALSE(win16::DecodeStringList(std::vector<BYTE>{'A', 0, 'B', 0}, l));
    // Decoding stops at "@END", so the stray byte after it does no harm. The list is then empty,
    // which is a success and not an error.
    EXPECT_TRUE(win16::DecodeStringList(std::vector<BYTE>{'@', 'E', 'N', 'D', 0, 'x'}, l));
    EXPECT_TRUE(l.empty());
}

}  // namespace
