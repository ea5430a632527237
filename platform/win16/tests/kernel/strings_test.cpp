/*
 * Checks string comparison, copying, case conversion and translation between the Windows and OEM
 * character sets, with text written as single bytes of code page 1252 or 437. The tests share no
 * state and need no kernel reset.
 */
#include "kernel_fixture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(Strings, CompareAsWindowsSorts) {
    struct Case {
        const char* a;
        const char* b;
        int cmp;
        int cmpi;
    };
    // Case only breaks ties: "abc" sorts before "ABC", but "ABC" sorts before "abd" because the
    // letters differ first.
    const Case cases[] = {
        {"abc", "abc", 0, 0},       {"abc", "ABC", -1, 0},
        {"ABC", "abd", -1, -1},     {"ab", "abc", -1, -1},
        {"", "a", -1, -1},          {"_x", "1", -1, -1},         // punctuation before digits
        {"9", "a", -1, -1},                                      // digits before letters
        {"Zebra", "apple", 1, 1},   {"\xE9t\xE9", "ete", 1, 1},  // été after ete, before f
        {"\xE9t\xE9", "f", -1, -1}, {"\xC9T\xC9", "\xE9t\xE9", 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lstrcmp(c.a, c.b), c.cmp) << c.a << " " << c.b;
        // Swapping the arguments must flip the sign, so each row tests both directions.
        EXPECT_EQ(lstrcmp(c.b, c.a), -c.cmp) << c.b << " " << c.a;
        EXPECT_EQ(lstrcmpi(c.a, c.b), c.cmpi) << c.a << " " << c.b;
    }
}

TEST(Strings, CopyConcatenateAndLength) {
    char buffer[16];
    EXPECT_EQ(lstrcpy(buffer, "Kor"), buffer);
    EXPECT_EQ(lstrcat(buffer, "va"), buffer);
    EXPECT_STREQ(buffer, "Korva");
    EXPECT_EQ(lstrlen(buffer), 5);
    EXPECT_EQ(lstrlen(nullptr), 0);
}

TEST(Strings, AnsiCaseConversion) {
    // The literal is split because a hex escape takes in every hex digit after it: "\xDFe" would
    // be read as one character.
    char text[] =
        "Stra\xDF"
        "e \xE9t\xE9 \xFF";
    EXPECT_EQ(AnsiUpper(text), text);
    EXPECT_STREQ(text,
                 "STRA\xDF"
                 "E \xC9T\xC9 \x9F");
    AnsiLower(text);
    EXPECT_STREQ(text,
                 "stra\xDF"
                 "e \xE9t\xE9 \xFF");
    // A pointer value whose high part is zero is taken as a character, not an address, and the
    // result comes back the same way.
    const auto one = reinterpret_cast<std::uintptr_t>(AnsiUpper(reinterpret_cast<LPSTR>(0xE4)));
    EXPECT_EQ(one, 0xC4u) << "the one-character form";
}

TEST(Strings, AnsiAndOemTranslate) {
    char oem[16];
    AnsiToOem("Caf\xE9 \xD1", oem);  // "Café Ñ"
    EXPECT_STREQ(oem, "Caf\x82 \xA5");
    AnsiToOem("\xC0", oem);  // À is not in code page 437
    EXPECT_STREQ(oem, "A");
    char ansi[16];
    OemToAnsi("\x82\xC4\xB3\xDB", ansi);
    EXPECT_STREQ(ansi, "\xE9-|_");
    char same[] = "\xFC";
    // Source and destination may be the same buffer.
    AnsiToOem(same, same);
    EXPECT_STREQ(same, "\x81");
}

TEST(Strings, EveryOemLetterRoundTrips) {
    for (int c = 128; c <= 168; ++c) {
        if (c == 0x9E) {
            continue;  // the peseta sign, which code page 1252 lacks
        }
        const char oem[2] = {char(c), 0};
        char ansi[2], back[2];
        OemToAnsi(oem, ansi);
        AnsiToOem(ansi, back);
        EXPECT_EQ(BYTE(back[0]), c) << c;
    }
}

}  // namespace
