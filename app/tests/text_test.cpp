// The shell's text helpers and the reading and writing of blocks larger than one file call
// takes.
#include <gtest/gtest.h>
#include <win16/kernel_testing.h>

#include <filesystem>
#include <vector>

#include <unistd.h>

#include "app/text.h"

namespace {

TEST(TextHelpers, TrimAppendAndFind) {
    struct Trim {
        const char* text;
        const char* left;
        const char* right;
        const char* both;
    };
    // The all-blank text is the odd case: TrimRight leaves one blank, while TrimLeft and
    // TrimBlanks leave nothing.
    for (const Trim& c : {Trim{"ab  ", "ab  ", "ab", "ab"}, Trim{"   ", "", " ", ""},
                          Trim{"  a b ", "a b ", "  a b", "a b"}, Trim{"", "", "", ""}}) {
        std::string left = c.text, right = c.text;
        TrimLeft(left);
        TrimRight(right);
        EXPECT_EQ(left, c.left) << '"' << c.text << '"';
        EXPECT_EQ(right, c.right) << '"' << c.text << '"';
        EXPECT_EQ(TrimBlanks(c.text), c.both) << '"' << c.text << '"';
    }
    std::string text = "ab";
    // The explicit length of 4 keeps the zero byte in the view; a plain literal would end at it.
    AppendChars(text, std::string_view("c\0de", 4), 3);
    EXPECT_EQ(text, std::string("abc\0d", 5)) << "exactly n bytes, a zero byte among them";
    AppendChars(text, "xy", 10);
    EXPECT_EQ(text.size(), 7u) << "never past the source";
    // Positions count from 1 and the first match wins, which leaves 0 free to mean not found.
    EXPECT_EQ(CharPosition("a.b.c", '.'), 2);
    EXPECT_EQ(CharPosition("abc", '.'), 0);
    EXPECT_EQ(CharPosition("", '.'), 0);
}

TEST(TextHelpers, HugeBlocksGoThroughTheFileInPieces) {
    win16::testing::ResetKernel();
    const auto dir =
        std::filesystem::temp_directory_path() / ("korva_huge_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(win16::SetDriveMapping('D', dir.string()));
    // More bytes than a 16-bit count can hold, so one file call cannot move them all.
    std::vector<BYTE> out(100'000);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Adding i / 256 makes neighboring runs of 256 bytes differ: byte 0 is 0, byte 256 is 1.
        out[i] = BYTE(i * 7 + i / 256);
    }
    HFILE file = _lcreat("D:\\HUGE.BIN", 0);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(HugeWrite(file, out), out.size());
    _lclose(file);
    EXPECT_EQ(std::filesystem::file_size(dir / "HUGE.BIN"), out.size());
    // Ten bytes more than the file holds, so the read has to stop short and report 100000. The
    // spare bytes are cut off before the comparison.
    std::vector<BYTE> in(out.size() + 10);
    file = _lopen("D:\\HUGE.BIN", OF_READ);
    EXPECT_EQ(HugeRead(file, in), out.size()) << "the end of the file ends the reading";
    _lclose(file);
    in.resize(out.size());
    EXPECT_EQ(in, out);
    std::filesystem::remove_all(dir);
}

}  // namespace
