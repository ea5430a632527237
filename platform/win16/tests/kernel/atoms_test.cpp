/*
 * Exercises the global atom table: adding a name counts a use, deleting takes one away, and the
 * name disappears with the last use. Integer atoms bypass that counting and stand for their own
 * number. Expected values depend on the order of calls within a test, because the table is shared
 * state.
 */
#include "kernel_fixture.h"

namespace {

using Atoms = KernelTest;

TEST_F(Atoms, SharedRegardlessOfCaseAndFreedAfterTheLastDelete) {
    const ATOM a = GlobalAddAtom("Excel");
    ASSERT_GE(a, 0xC000);
    // A different spelling finds the existing entry and adds a second use, so it takes two deletes
    // to remove it.
    EXPECT_EQ(GlobalAddAtom("EXCEL"), a);
    EXPECT_EQ(GlobalFindAtom("excel"), a);
    char name[32];
    EXPECT_EQ(GlobalGetAtomName(a, name, sizeof name), 5u);
    EXPECT_STREQ(name, "Excel") << "the text as first added";

    // Delete returns 0 on success and the atom itself when it is refused.
    EXPECT_EQ(GlobalDeleteAtom(a), 0);
    EXPECT_EQ(GlobalFindAtom("Excel"), a) << "one use is left";
    EXPECT_EQ(GlobalDeleteAtom(a), 0);
    EXPECT_EQ(GlobalFindAtom("Excel"), 0);
    EXPECT_EQ(GlobalGetAtomName(a, name, sizeof name), 0u);
    EXPECT_EQ(GlobalDeleteAtom(a), a) << "no longer an atom";

    const ATOM system = GlobalAddAtom("System");
    EXPECT_NE(GlobalAddAtom("Topic"), system);
    EXPECT_EQ(GlobalFindAtom("Excel"), 0);
}

TEST_F(Atoms, AnsiLettersMatchRegardlessOfCase) {
    // 0xC4 and 0xE4 are the two cases of one letter in the ANSI character set, so folding limited
    // to A to Z would miss the match.
    const ATOM a = GlobalAddAtom("K\xC4SE");  // KÄSE
    EXPECT_EQ(GlobalFindAtom("k\xE4se"), a);
}

TEST_F(Atoms, IntegerAtomsAreTheirOwnNumber) {
    EXPECT_EQ(GlobalAddAtom(MAKEINTATOM(1234)), 1234);
    EXPECT_EQ(GlobalAddAtom("#1234"), 1234);
    EXPECT_EQ(GlobalFindAtom("#99"), 99);
    char name[16];
    EXPECT_EQ(GlobalGetAtomName(1234, name, sizeof name), 5u);
    EXPECT_STREQ(name, "#1234");
    EXPECT_EQ(GlobalDeleteAtom(1234), 0);
    // 49152 is 0xC000, where the range of string atoms begins; integer atoms end one below it.
    EXPECT_EQ(GlobalAddAtom("#49152"), 0) << "0xC000 is out of range";
    EXPECT_EQ(GlobalAddAtom(MAKEINTATOM(0)), 0);
}

TEST_F(Atoms, BadNamesAndShortBuffers) {
    EXPECT_EQ(GlobalAddAtom(""), 0);
    EXPECT_EQ(GlobalAddAtom(std::string(256, 'x').c_str()), 0);
    // 255 characters is the longest name accepted, one less than the refused name above.
    const ATOM longest = GlobalAddAtom(std::string(255, 'x').c_str());
    EXPECT_NE(longest, 0);
    char small[4];
    // A buffer of 4 holds three characters and the terminator, and the count returned leaves the
    // terminator out.
    EXPECT_EQ(GlobalGetAtomName(longest, small, sizeof small), 3u);
    EXPECT_STREQ(small, "xxx");
    win16::testing::ResetKernel();
    EXPECT_EQ(GlobalFindAtom(std::string(255, 'x').c_str()), 0) << "reset empties the table";
}

}  // namespace
