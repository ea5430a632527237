// The preprocessor and the lexer: what headers, conditionals, macros, comments and string
// escapes contribute to a script.
#include <gtest/gtest.h>

#include "rc_test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using rc_test::Files;

// The headers are parsed for directives alone: the typedef and prototype in ids.h yield no
// resource and no error. Only "main.rc" style keys exist in the map, so the compile must also get
// by without windows.h.
TEST(RcScript, HeadersGiveTheirDefinesOnlyAndPathsTakeBackslashes) {
    Files files{{
        {"main.rc",
         "#include \"ids.h\"\n"
         "#include <windows.h>\n"
         "#include <common.h>\n"
         "#include \"sub\\more.h\"\n"
         "f RCDATA \"sub\\\\data.bin\"\n"
         "d RCDATA { ID_A, ID_B, ID_C, COMMON }\n"},
        {"ids.h",
         "#ifndef IDS_H\n#define IDS_H\n"
         "#define ID_A 10\n"
         "#define ID_B (ID_A + \\\n 1)\n"
         "#define ID_C ID_B * 2 /* a comment */ // and another\n"
         "typedef struct { int x; } Ignored;\n"
         "int also_ignored(void);\n"
         "#endif\n"
         "#pragma once\n"},
        {"inc/common.h", "#define COMMON 0x40\n"},
        {"sub/more.h", "#define MORE 1\n"},
        {"sub/data.bin", "xyz"},
    }};
    rc::CompileResult result = files.Compile();
    // ASSERT rather than EXPECT, so that a failed compile stops here before the resources are
    // indexed.
    ASSERT_TRUE(result.ok) << result.error.where.line << ": " << result.error.message;
    // ID_C is ID_B * 2 with ID_B = (ID_A + 1): the macro's text, not its value, is substituted.
    EXPECT_EQ(result.resources[0].data, (Bytes{'x', 'y', 'z'}));
    // Each plain number takes one 16-bit word, low byte first. ID_B is joined across the
    // backslash-newline to (10 + 1) = 11, and ID_C becomes (10 + 1) * 2 = 22.
    EXPECT_EQ(result.resources[1].data, (Bytes{10, 0, 11, 0, 22, 0, 0x40, 0}));
    // Paths are listed in the order read and in resolved form: common.h is found under inc/,
    // backslashes have become slashes, and windows.h does not appear.
    EXPECT_EQ(result.files_read, (std::vector<std::string>{"main.rc", "ids.h", "inc/common.h",
                                                           "sub/more.h", "sub/data.bin"}));
}

// The lone apostrophe would upset a lexer that tokenized skipped lines, and the nested #if 0
// checks that its #else is paired with the inner level, not the outer one.
TEST(RcScript, ConditionalsChooseOneBranch) {
    rc::CompileResult result = rc_test::CompileScript(
        "#define TWO 2\n"
        "#if TWO > 3\n"
        "never ' this line is not read\n"
        "#unknown directives in skipped branches are not read either\n"
        "#elif defined(TWO) && !defined MISSING\n"
        "#  if 0\n"
        "never\n"
        "#  else\n"
        "a RCDATA { 1 }\n"
        "#  endif\n"
        "#else\n"
        "never\n"
        "#endif\n"
        "#ifdef MISSING\nnever\n#endif\n"
        "#if !defined(MISSING) && UNDEFINED_IS_ZERO == 0\nb RCDATA { 2 }\n#endif\n"
        "#undef TWO\n"
        "#if TWO\nnever\n#endif\n");
    ASSERT_TRUE(result.ok) << result.error.where.line << ": " << result.error.message;
    ASSERT_EQ(result.resources.size(), 2u);
    // Names that are words are stored in upper case, so a script's "a" is looked up as "A".
    EXPECT_EQ(result.resources[0].name.name, "A");
    EXPECT_EQ(result.resources[1].name.name, "B");
}

TEST(RcScript, StringEscapesAndSymbols) {
    rc::CompileResult result =
        rc_test::CompileScript("s RCDATA { \"\\t\\x41\\101\"\"q\\\\\\n\\0\" }\n");
    ASSERT_TRUE(result.ok) << result.error.message;
    // Hex 41 and octal 101 are both 65, 'A', and a doubled quote gives one quote. The last zero
    // comes from the script's \0; no terminator is added.
    EXPECT_EQ(result.resources[0].data, (Bytes{'\t', 'A', 'A', '"', 'q', '\\', '\n', 0}));
    rc::CompileResult words = rc_test::CompileScript(
        "n RCDATA { (WS_CHILD | WS_VISIBLE) >> 16, VK_F12, LBS_STANDARD & 0xFF, 7 / 2, -7 % 3,"
        " 1 << 4, 5L }\n");
    ASSERT_TRUE(words.ok) << words.error.message;
    // The two window styles give 0x50000000, shifted to 0x5000. Division truncates toward zero, so
    // -7 % 3 is -1, stored as FF FF. The L suffix widens 5 to four bytes.
    EXPECT_EQ(words.resources[0].data,
              (Bytes{0x00, 0x50, 0x7B, 0, 0x03, 0, 3, 0, 0xFF, 0xFF, 16, 0, 5, 0, 0, 0}));
}

TEST(RcScript, BlockCommentsKeepLineNumbers) {
    rc::CompileResult result = rc_test::CompileScript(
        "/* one\n two\n three */ a RCDATA { 1 }\n"
        "// four\n"
        "b RCDATA { NOPE }\n");
    ASSERT_FALSE(result.ok);
    EXPECT_EQ(result.error.where.line, 5);
    EXPECT_EQ(result.error.message, "undefined symbol 'NOPE'");
}

TEST(RcScript, FaultsInHeadersNameTheHeader) {
    Files files{{
        {"main.rc", "\n#include \"bad.h\"\n"},
        {"bad.h", "#define OK 1\n\n#if OK\n"},
    }};
    rc::CompileResult result = files.Compile();
    ASSERT_FALSE(result.ok);
    EXPECT_EQ(result.error.where.file, "bad.h");
    // The position is that of the unclosed #if itself, within the header's own numbering.
    EXPECT_EQ(result.error.where.line, 3);
    EXPECT_EQ(result.error.message, "#if without #endif");

    Files looping{{{"main.rc", "#include \"main.rc\"\n"}}};
    result = looping.Compile();
    ASSERT_FALSE(result.ok);
    EXPECT_EQ(result.error.message, "#include nested too deeply");

    // Each level doubles the one below: A0 holds two numbers, A1 four, and A30 2^31. The
    // definitions stay small, so the limit has to act while the macro is being expanded.
    std::string bomb = "#define A0 1, 1\n";
    for (int i = 1; i <= 30; ++i) {
        bomb += "#define A" + std::to_string(i) + " A" + std::to_string(i - 1) + ", A" +
                std::to_string(i - 1) + "\n";
    }
    result = rc_test::CompileScript(bomb + "x RCDATA { A30 }\n");
    ASSERT_FALSE(result.ok);
    EXPECT_EQ(result.error.message, "the script expands to too many tokens");

    // A expands to B and B back to A, which is not expanded again. The leftover A is then an
    // ordinary undefined symbol, reported where it is used.
    Files self_macro{{{"main.rc", "#define A B\n#define B A\nx RCDATA { A }\n"}}};
    result = self_macro.Compile();
    ASSERT_FALSE(result.ok);
    EXPECT_EQ(result.error.where.line, 3);
    EXPECT_EQ(result.error.message, "undefined symbol 'A'");
}

}  // namespace
