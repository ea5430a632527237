// The binary forms the compiler writes for each kind of statement, byte for byte.
#include <gtest/gtest.h>

#include "rc_test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using rc_test::CompileScript;
using rc_test::Find;

// Uses EXPECT because gtest's ASSERT macros need a void function. If the resource is absent the
// result is empty, so the caller's comparison fails without a null dereference. The name must be
// in the stored upper-case form.
Bytes DataOf(const std::string& script, const std::string& name) {
    rc::CompileResult result = CompileScript(script);
    EXPECT_TRUE(result.ok) << result.error.where.line << ": " << result.error.message;
    const rc::Resource* r = Find(result, name);
    return r == nullptr ? Bytes{} : r->data;
}

TEST(RcStatements, DialogTemplate) {
    // Numbers are little-endian and text is single-byte with a zero terminator. The item stores
    // its rectangle before its id, although the statement gives the id first. Byte 0x80 stands for
    // the button class, and a zero byte follows the text's terminator.
    Bytes expected = {0x00, 0x00, 0x88, 0x80,  // WS_POPUP | WS_BORDER | WS_SYSMENU
                      0x01,                    // one item
                      0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00,
                      0x00,                                                        // no menu
                      0x00,                                                        // dialog class
                      0x00,                                                        // no caption
                      0x05, 0x00, 0x06, 0x00, 0x07, 0x00, 0x08, 0x00, 0x01, 0x00,  // id
                      0x00, 0x00, 0x01, 0x50,  // WS_CHILD | WS_VISIBLE | WS_TABSTOP
                      0x80, 'O',  'K',  0x00, 0x00};
    EXPECT_EQ(DataOf("D DIALOG 1, 2, 3, 4\nBEGIN\n PUSHBUTTON \"OK\", 1, 5, 6, 7, 8\nEND\n", "D"),
              expected);

    Bytes with_header = DataOf(
        "D DIALOG 0, 0, 1, 1\n"
        "STYLE WS_POPUP | WS_VISIBLE | NOT WS_POPUP | WS_CHILD\n"
        "CAPTION \"Hi\"\nMENU 3\nCLASS \"MyDlg\"\nFONT 10, \"Tms Rmn\"\n"
        "BEGIN CONTROL 5, -1, \"Custom\", 0x0001, 0, 0, 1, 1 END\n",
        "D");
    // NOT removes the WS_POPUP set earlier in the expression, leaving 0x50000000; CAPTION adds
    // 0x00C00000 and FONT adds 0x40, giving 0x50C00040. Menu, class, caption and font are written
    // in that fixed order, not the script's.
    Bytes header = {
        0x40, 0x00, 0xC0, 0x50,  // WS_CHILD|WS_VISIBLE|WS_CAPTION|DS_SETFONT
        0x01, 0,    0,    0,    0,   1,   0,   1,   0, 0xFF, 0x03, 0x00,  // menu ordinal 3
        'M',  'y',  'D',  'l',  'g', 0,   'H', 'i', 0, 10,   0,    'T',
        'm',  's',  ' ',  'R',  'm', 'n', 0};
    // The iterators below step header.size() bytes into the data, so a shorter result must stop
    // the test first.
    ASSERT_GT(with_header.size(), header.size());
    EXPECT_EQ(Bytes(with_header.begin(), with_header.begin() + header.size()), header);
    Bytes item(with_header.begin() + header.size(), with_header.end());
    // The given style 0x0001 gains WS_CHILD and WS_VISIBLE, making 0x50000001. Id -1 is stored as
    // FF FF, and the numeric text 5 as FF followed by a word instead of a string.
    Bytes expected_item = {0,    0,   0,   0,   1,   0,   1,   0, 0xFF, 0xFF, 0x01, 0, 0,
                           0x50, 'C', 'u', 's', 't', 'o', 'm', 0, 0xFF, 5,    0,    0};
    EXPECT_EQ(item, expected_item);
}

TEST(RcStatements, MenuTemplate) {
    // Bit 0x80 marks the last entry of each level, so the popup (0x10) lacks it because "X"
    // follows. A popup has no id word; a separator has zero flags, zero id and empty text.
    Bytes expected = {0x00, 0x00, 0x00, 0x00,                   // header
                      0x10, 0x00, '&',  'F',  0x00,             // popup
                      0x00, 0x00, 0x00, 0x00, 0x00,             // separator
                      0x88, 0x00, 0x05, 0x00, '&',  'O', 0x00,  // CHECKED, last of the popup
                      0x80, 0x00, 0x06, 0x00, 'X',  0x00};      // last of the bar
    EXPECT_EQ(DataOf("M MENU\nBEGIN\n POPUP \"&F\"\n BEGIN\n  MENUITEM SEPARATOR\n"
                     "  MENUITEM \"&O\", 5, CHECKED\n END\n MENUITEM \"X\", 6\nEND\n",
                     "M"),
              expected);
    Bytes options = DataOf("M MENU { MENUITEM \"a\", 1, GRAYED INACTIVE, MENUBREAK HELP }", "M");
    ASSERT_EQ(options.size(), 10u);
    // The flags follow the four-byte header. Options combine whether split by spaces or commas,
    // and 0x80 is there because the only item is also the last: 0x40C3 in total.
    EXPECT_EQ(options[4] | (options[5] << 8), 0x4000 | 0x80 | 0x40 | 0x02 | 0x01);
}

TEST(RcStatements, AcceleratorTable) {
    // An entry is a flag byte, a key word and an id word. "^c" becomes control code 3, a plain
    // ASCII key keeps its case, and a VIRTKEY letter is raised to upper case. The last entry adds
    // 0x80: 0x01 + 0x04 + 0x10 + 0x80 = 0x95.
    Bytes expected = {0x00, 0x03, 0x00, 0x0A, 0x00,   // "^C"
                      0x02, 'a',  0x00, 0x0B, 0x00,   // "a", ASCII, NOINVERT
                      0x19, 'B',  0x00, 0x0C, 0x00,   // "b", VIRTKEY, CONTROL, ALT
                      0x95, 0x41, 0x00, 0x0D, 0x00};  // 65, VIRTKEY, SHIFT, ALT, last
    EXPECT_EQ(DataOf("A ACCELERATORS\nBEGIN\n \"^c\", 10\n \"a\", 11, ASCII, NOINVERT\n"
                     " \"b\", 12, VIRTKEY, CONTROL, ALT\n 65, 13, VIRTKEY, SHIFT, ALT\nEND\n",
                     "A"),
              expected);
}

TEST(RcStatements, StringTableBlocksOfSixteen) {
    rc::CompileResult result = CompileScript(
        "STRINGTABLE\nBEGIN\n 0, \"a\"\n 17 \"bc\"\nEND\n"
        "STRINGTABLE { 0x20 \"\" }\n");
    ASSERT_TRUE(result.ok) << result.error.message;
    ASSERT_EQ(result.resources.size(), 3u);
    // A string goes to block id / 16 + 1, slot id % 16. Every slot has a length byte and its
    // characters, with no terminator, so block 1 takes 16 + 1 bytes.
    Bytes first(17, 0);
    first[0] = 1;
    first[1] = 'a';
    // Id 17 is block 2, slot 1: slot 0 keeps a zero length, then come length 2 and "bc", 18 bytes
    // in all.
    Bytes second(18, 0);
    second[1] = 2;
    second[2] = 'b';
    second[3] = 'c';
    EXPECT_EQ(result.resources[0].type.ordinal, rc::kRtString);
    EXPECT_EQ(result.resources[0].name.ordinal, 1);
    EXPECT_EQ(result.resources[0].data, first);
    EXPECT_EQ(result.resources[1].name.ordinal, 2);
    EXPECT_EQ(result.resources[1].data, second);
    EXPECT_EQ(result.resources[2].name.ordinal, 3);
    // Id 32 opens block 3 even though its string is empty; its slot looks the same as an unused
    // one.
    EXPECT_EQ(result.resources[2].data, Bytes(16, 0));
}

TEST(RcStatements, UserDataAndNames) {
    rc::CompileResult result = CompileScript(
        "x MyType PRELOAD { \"ab\\0\", 1, -1, 0x10000L, 2 + 3 * 4, }\n"
        "\"Spaced Name\" 300 { 7 }\n"
        "9 \"quoted type\" BEGIN \"\" END\n"
        "r RCDATA { 0xFFFF }\n");
    ASSERT_TRUE(result.ok) << result.error.message;
    ASSERT_EQ(result.resources.size(), 4u);
    const rc::Resource& x = result.resources[0];
    EXPECT_FALSE(x.type.is_ordinal);
    EXPECT_EQ(x.type.name, "MYTYPE");
    EXPECT_EQ(x.name.name, "X");
    // The three string bytes are not padded, so the words after them start at an odd offset.
    // 0x10000L takes four bytes, 2 + 3 * 4 is 14, and neither PRELOAD nor the trailing comma adds
    // data.
    EXPECT_EQ(x.data, (Bytes{'a', 'b', 0, 1, 0, 0xFF, 0xFF, 0, 0, 1, 0, 14, 0}));
    EXPECT_EQ(result.resources[1].name.name, "SPACED NAME");
    EXPECT_TRUE(result.resources[1].type.is_ordinal);
    EXPECT_EQ(result.resources[1].type.ordinal, 300);
    EXPECT_EQ(result.resources[2].type.name, "QUOTED TYPE");
    EXPECT_EQ(result.resources[2].name.ordinal, 9);
    // An empty string contributes no bytes, yet the resource still exists.
    EXPECT_TRUE(result.resources[2].data.empty());
    EXPECT_EQ(result.resources[3].type.ordinal, rc::kRtRcData);
}

}  // namespace
