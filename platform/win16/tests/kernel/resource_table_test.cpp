// Finding, loading, locking and freeing resources, and LoadString, on the table that korva_rc
// compiles from resource_fixture/fixture.rc and on small tables made here.
#include <win16/kernel_testing.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <string>

// The tests depend on what this table holds: a ten-byte RCDATA with the ordinal 7, a dialog with
// the ordinal 100, a resource FUNCS of the named type LISTBOX, and the strings 1, 15, 16 and 1000.
// A change to the fixture needs a matching change to the expected values here.
extern const win16::ResourceTable fixture_resources;

namespace {

// Two distinct non-null instances. kOther has no table until a test attaches one, so until then it
// stands for an instance that the kernel does not know.
const HINSTANCE kModule(0x1001u);
const HINSTANCE kOther(0x1002u);

// Each test starts from a reset kernel with the fixture attached to kModule. TearDown detaches
// both instances although many tests never attach kOther and some have already detached kModule,
// so DetachResources has to accept an instance without a table.
class ResourceTable : public ::testing::Test {
  protected:
    void SetUp() override {
        win16::testing::ResetKernel();
        ASSERT_TRUE(AttachResources(kModule, fixture_resources));
    }
    void TearDown() override {
        DetachResources(kModule);
        DetachResources(kOther);
        win16::testing::ResetKernel();
    }
};

TEST_F(ResourceTable, FindsByNameOrdinalAndNamedTypeIgnoringCase) {
    EXPECT_TRUE(FindResource(kModule, "SORTFORM", RT_DIALOG));
    EXPECT_TRUE(FindResource(kModule, "sortForm", RT_DIALOG));
    EXPECT_TRUE(FindResource(kModule, MAKEINTRESOURCE(100), RT_DIALOG));
    // A string of '#' and digits spells an ordinal, so this finds the same dialog as
    // MAKEINTRESOURCE(100).
    EXPECT_TRUE(FindResource(kModule, "#100", RT_DIALOG));
    EXPECT_TRUE(FindResource(kModule, "FormulaMenu", RT_MENU));
    // The type can be a string too, and its case is ignored just as the name's is.
    EXPECT_TRUE(FindResource(kModule, "funcs", "ListBox"));
    EXPECT_TRUE(FindResource(kModule, MAKEINTRESOURCE(7), RT_RCDATA));
    EXPECT_TRUE(FindResource(kModule, "KorvaIcon", RT_GROUP_ICON));

    // Type and name must both match, and the name as a whole: one extra letter, as in SORTFORMS,
    // finds nothing.
    EXPECT_FALSE(FindResource(kModule, "SORTFORM", RT_MENU));
    EXPECT_FALSE(FindResource(kModule, "SORTFORMS", RT_DIALOG));
    EXPECT_FALSE(FindResource(kModule, MAKEINTRESOURCE(101), RT_DIALOG));
    // A '#' without digits spells no ordinal.
    EXPECT_FALSE(FindResource(kModule, "#", RT_DIALOG));
    EXPECT_FALSE(FindResource(kModule, nullptr, RT_DIALOG));
    EXPECT_FALSE(FindResource(kModule, "SORTFORM", nullptr));
    EXPECT_FALSE(FindResource(kOther, "SORTFORM", RT_DIALOG));
    EXPECT_FALSE(FindResource(HINSTANCE(), "SORTFORM", RT_DIALOG));
}

TEST_F(ResourceTable, LoadCountsUsesAndLockGivesTheModuleBytes) {
    HRSRC found = FindResource(kModule, MAKEINTRESOURCE(7), RT_RCDATA);
    ASSERT_TRUE(found);
    EXPECT_EQ(SizeofResource(kModule, found), 10u);
    HGLOBAL data = LoadResource(kModule, found);
    ASSERT_TRUE(data);
    // The use count is now 2, so the block must survive the first FreeResource below and go with
    // the second.
    EXPECT_EQ(LoadResource(kModule, found), data);  // a second use of the same block

    auto* bytes = reinterpret_cast<BYTE*>(LockResource(data));
    ASSERT_NE(bytes, nullptr);
    const std::array<BYTE, 10> expected = {0x01, 0x00, 0x34, 0x12, 0xBC,
                                           0x9A, 0x78, 0x56, 'a',  'b'};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes));
    EXPECT_FALSE(UnlockResource(data));
    bytes[0] = 0xEE;  // writes reach only the loaded copy

    // FreeResource returns zero for success, so EXPECT_FALSE here means that the call worked.
    EXPECT_FALSE(FreeResource(data));
    EXPECT_NE(LockResource(data), nullptr);  // one use is left
    EXPECT_TRUE(UnlockResource(HGLOBAL(data)) == FALSE);
    EXPECT_FALSE(FreeResource(data));
    EXPECT_EQ(LockResource(data), nullptr);
    EXPECT_TRUE(FreeResource(data));  // no longer a resource: failure

    // This load starts from the table's bytes again: the first byte is 0x01, not the 0xEE written
    // into the freed copy.
    HGLOBAL again = LoadResource(kModule, found);
    EXPECT_EQ(reinterpret_cast<BYTE*>(LockResource(again))[0], 0x01);
    FreeResource(again);
}

TEST_F(ResourceTable, LoadedResourcesAreGlobalMemoryBlocks) {
    HRSRC found = FindResource(kModule, "FUNCS", "LISTBOX");
    ASSERT_TRUE(found);
    // The baseline for the leak checks: each later comparison with it shows that a failed load, a
    // last free or a detach left no block behind.
    const std::size_t before = win16::testing::LiveGlobalBlocks();

    win16::testing::FailNextAllocations(1);
    EXPECT_FALSE(LoadResource(kModule, found));  // out of memory
    EXPECT_EQ(win16::testing::LiveGlobalBlocks(), before);

    HGLOBAL data = LoadResource(kModule, found);
    ASSERT_TRUE(data);
    EXPECT_EQ(GlobalSize(data), SizeofResource(kModule, found));
    EXPECT_EQ(static_cast<void*>(LockResource(data)), GlobalLock(data));
    // One lock comes from LockResource and one from GlobalLock, which share a single count. The
    // mask is needed because GlobalFlags also returns other bits beside the count.
    EXPECT_EQ(GlobalFlags(data) & GMEM_LOCKCOUNT, 2u);
    // The last FreeResource frees the block even while it is locked.
    EXPECT_FALSE(FreeResource(data));
    // A size of 0 is how a handle that no longer names a block shows itself.
    EXPECT_EQ(GlobalSize(data), 0u);
    EXPECT_EQ(win16::testing::LiveGlobalBlocks(), before);

    // A block freed behind the resource's back is not handed out again.
    data = LoadResource(kModule, found);
    // GlobalFree returns null on success. It bypasses FreeResource, so the resource side still has
    // a use on record and must notice by itself that the block is gone.
    ASSERT_EQ(GlobalFree(data), HGLOBAL());
    EXPECT_EQ(LockResource(data), nullptr);
    HGLOBAL fresh = LoadResource(kModule, found);
    ASSERT_TRUE(fresh);
    EXPECT_NE(LockResource(fresh), nullptr);

    // Detaching the module frees what it had loaded.
    DetachResources(kModule);
    EXPECT_EQ(GlobalSize(fresh), 0u);
    EXPECT_EQ(win16::testing::LiveGlobalBlocks(), before);
}

TEST_F(ResourceTable, HandlesBelongToTheirInstanceAndAttachment) {
    HRSRC found = FindResource(kModule, "SORTFORM", RT_DIALOG);
    ASSERT_TRUE(found);
    // A resource handle is good only with the instance it was found in, although the value itself
    // is valid.
    EXPECT_FALSE(LoadResource(kOther, found));
    EXPECT_EQ(SizeofResource(kOther, found), 0u);
    EXPECT_FALSE(LoadResource(kModule, HRSRC(found.value + 0x1000)));
    EXPECT_FALSE(LoadResource(kModule, HRSRC()));
    EXPECT_EQ(LockResource(HGLOBAL(0x1234u)), nullptr);
    // Nonzero means failure: a null handle is not a loaded resource.
    EXPECT_TRUE(FreeResource(HGLOBAL()));

    HGLOBAL data = LoadResource(kModule, found);
    ASSERT_TRUE(data);
    // Attaching again replaces the table: old handles and blocks no longer count.
    ASSERT_TRUE(AttachResources(kModule, fixture_resources));
    // The same table is attached again, yet the old handle is refused. Callers have to call
    // FindResource anew after each attach.
    EXPECT_FALSE(LoadResource(kModule, found));
    EXPECT_EQ(LockResource(data), nullptr);
    EXPECT_TRUE(FindResource(kModule, "SORTFORM", RT_DIALOG));

    DetachResources(kModule);
    EXPECT_FALSE(FindResource(kModule, "SORTFORM", RT_DIALOG));
    EXPECT_FALSE(AttachResources(HINSTANCE(), fixture_resources));
}

TEST_F(ResourceTable, EachInstanceHasItsOwnTable) {
    // These arrays are static because the table stays attached until TearDown, after the test body
    // has returned.
    static const BYTE menu[] = {0, 0, 0, 0, 0x80, 0, 1, 0, 'X', 0};
    // The type is given by ordinal, 4 being RT_MENU, and the name by string, with 0 in place of
    // the ordinal.
    static const win16::ResourceEntry entries[] = {{{4, nullptr}, {0, "FORMULAMENU"}, menu}};
    ASSERT_TRUE(AttachResources(kOther, win16::ResourceTable{entries}));
    HRSRC mine = FindResource(kModule, "FormulaMenu", RT_MENU);
    HRSRC theirs = FindResource(kOther, "FormulaMenu", RT_MENU);
    ASSERT_TRUE(mine);
    ASSERT_TRUE(theirs);
    EXPECT_NE(mine, theirs);
    // The two sizes show that each handle reads its own table: this menu has 10 bytes, while the
    // fixture's menu of the same name is larger.
    EXPECT_EQ(SizeofResource(kOther, theirs), sizeof menu);
    EXPECT_GT(SizeofResource(kModule, mine), sizeof menu);
}

TEST_F(ResourceTable, LockedResourceReleasesItsBlock) {
    HGLOBAL seen;
    {
        win16::LockedResource bytes(kModule, "FUNCS", "LISTBOX");
        ASSERT_TRUE(bytes);
        EXPECT_EQ(bytes.bytes().size(),
                  SizeofResource(kModule, FindResource(kModule, "FUNCS", "LISTBOX")));
        // The wrapper still holds its use, so this load returns the same block and the free after
        // it gives back only the second use. If the lock after the scope fails, it was the
        // destructor that released the last one.
        seen = LoadResource(kModule, FindResource(kModule, "FUNCS", "LISTBOX"));
        FreeResource(seen);
    }
    EXPECT_EQ(LockResource(seen), nullptr);
    win16::LockedResource missing(kModule, "NONE", "LISTBOX");
    EXPECT_FALSE(missing);
    EXPECT_TRUE(missing.bytes().empty());
}

TEST_F(ResourceTable, LoadStringCopiesTruncatesAndTerminates) {
    struct Case {
        UINT id;
        int buffer_max;
        std::string text;
    };
    // Strings are stored in blocks of 16, where id / 16 + 1 is the block and id % 16 the slot. So
    // 15 is slot 15 of block 1, 16 is slot 0 of block 2, and 1000 is slot 8 of block 63.
    const Case cases[] = {
        {1, 64, "Korva"},
        {15, 64, "fifteen"},  // last of block 1
        {16, 64, "sixteen"},  // first of block 2
        {1000, 64, "a \"quoted\" word"},
        {1, 4, "Kor"},  // truncated to fit with its terminator
        {1, 1, ""},
        {2, 64, ""},  // an empty slot of a present block
        {17, 64, ""},
        {4000, 64, ""},  // no such block
    };
    for (const Case& c : cases) {
        std::array<char, 64> buffer;
        // The filler makes a write past buffer_max visible. With a limit of 4, "Kor" and its
        // terminator take bytes 0 to 3, and byte 4 must still be '#'.
        buffer.fill('#');
        int copied = LoadString(kModule, c.id, buffer.data(), c.buffer_max);
        EXPECT_EQ(copied, static_cast<int>(c.text.size())) << "id " << c.id;
        EXPECT_EQ(std::string(buffer.data()), c.text) << "id " << c.id;
        if (c.buffer_max < 64) {
            EXPECT_EQ(buffer[static_cast<std::size_t>(c.buffer_max)], '#') << "id " << c.id;
        }
    }
    EXPECT_EQ(LoadString(kModule, 1, nullptr, 10), 0);
    char one = '#';
    // With no room at all, not even the terminator may be written.
    EXPECT_EQ(LoadString(kModule, 1, &one, 0), 0);
    EXPECT_EQ(one, '#');
    EXPECT_EQ(LoadString(kOther, 1, &one, 1), 0);
}

TEST_F(ResourceTable, LoadStringRefusesBlocksCutShort) {
    // Block 1: string 0 "ab", then string 1 claims 9 characters but only 2 follow.
    static const BYTE block[] = {2, 'a', 'b', 9, 'x', 'y'};
    // Type 6 is RT_STRING and block 1 covers the ids 0 to 15.
    static const win16::ResourceEntry entries[] = {{{6, nullptr}, {1, nullptr}, block}};
    ASSERT_TRUE(AttachResources(kOther, win16::ResourceTable{entries}));
    char buffer[16];
    EXPECT_EQ(LoadString(kOther, 0, buffer, sizeof buffer), 2);
    EXPECT_STREQ(buffer, "ab");
    // String 1 has its length byte at offset 3 and would end at offset 13 of a 6-byte block. The
    // call must also empty the buffer, which still holds "ab" from the call before.
    EXPECT_EQ(LoadString(kOther, 1, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(LoadString(kOther, 5, buffer, sizeof buffer), 0);  // past the block's end
}

}  // namespace
