/*
 * Checks a table that maps names to numeric ids and back. Registering a name gives it the id
 * supplied or the next one above the highest handled so far, and 0 means refused or absent. Names
 * are hashed into buckets of chained entries, and copies hold their own text and continue the
 * numbering. The last test starves the table of memory at different points.
 */
#include "helpers.h"

namespace kbase_test {
namespace {

using NameServer = KbaseTest;

// Each character does h = (h * 256 + c) % buckets, with 31 buckets by default. "A" gives 65 % 31 =
// 3, and "AB" gives (3 * 256 + 66) % 31 = 28. Null gives 31, one past the last bucket index.
TEST_F(NameServer, HashesNamesInSixteenBitArithmetic) {
    KcgNameServer names;
    EXPECT_EQ(names.Hash("A"), 3);
    EXPECT_EQ(names.Hash("AB"), 28);
    EXPECT_EQ(names.Hash(nullptr), 31) << "no bucket";
    KcgNameServer big(65521);
    // ((((0x61 << 8) + 0x62) % 65521 << 8) kept to 16 bits ...
    WORD h = 0;
    for (unsigned char c : std::string("abcdef")) {
        // The inner cast drops the high byte: after "ab" h is 0x6162, and "c" makes it 0x6263.
        h = static_cast<WORD>((static_cast<WORD>(h << 8) + c) % 65521);
    }
    EXPECT_EQ(big.Hash("abcdef"), h);
}

TEST_F(NameServer, HandsOutIdsAboveEveryIdSeen) {
    KcgNameServer names;
    EXPECT_EQ(names.Register("x"), 1u);
    EXPECT_EQ(names.Register("x"), 1u);
    EXPECT_EQ(names.Register("y"), 2u);
    EXPECT_EQ(names.Register("z", 10), 10u);
    EXPECT_EQ(names.Register("w"), 11u);
    EXPECT_EQ(names.Register("v", 10), 0u) << "id in use";
    EXPECT_EQ(names.Register("z", 12), 0u) << "name present";
    EXPECT_EQ(names.Register("u", 5), 5u) << "a lower id is fine";
    // The highest id was 11, from w. The refused request for 12 did not raise it and the 5 for u
    // did not lower it, so t gets 12.
    EXPECT_EQ(names.Register("t"), 12u);
    EXPECT_EQ(names.Register(""), 0u);
    EXPECT_EQ(names.Register(nullptr), 0u);
    EXPECT_EQ(names.Register("", 20), 0u);
    EXPECT_EQ(names.GetId("absent"), 0u);
    EXPECT_EQ(names.GetName(99), nullptr);
    EXPECT_STREQ(names.GetName(10), "z");
}

TEST_F(NameServer, RemovedNamesComeBackWithNewIds) {
    KcgNameServer names;
    names.Register("x");
    names.Register("y");
    names.Remove("x");
    EXPECT_EQ(names.GetId("x"), 0u);
    // Id 1 is free again but is not handed out a second time.
    EXPECT_EQ(names.Register("x"), 3u);
    names.Remove(2u);
    EXPECT_EQ(names.GetName(2), nullptr);
    EXPECT_EQ(names.GetId("y"), 0u);
    names.Remove("absent");
    names.Remove(77u);
    EXPECT_EQ(names.GetId("x"), 3u);
}

TEST_F(NameServer, CopiesAreDeepAndKeepChainOrder) {
    KcgNameServer names(1);  // one bucket: every name in one chain
    names.Register("first");
    names.Register("second");
    names.Register("third", 40);
    KcgNameServer copy(names);
    KcgNameServer assigned(7);
    assigned.Register("gone");
    assigned = names;
    for (const KcgNameServer* server : {&copy, &assigned}) {
        EXPECT_EQ(server->GetId("first"), 1u);
        EXPECT_EQ(server->GetId("second"), 2u);
        EXPECT_EQ(server->GetId("third"), 40u);
        EXPECT_EQ(server->GetId("gone"), 0u);
        EXPECT_NE(server->GetName(1), names.GetName(1)) << "its own copy of the text";
    }
    // In the single chain second sits between first and third, so this unlinks an entry from the
    // middle, in the copy alone.
    copy.Remove("second");
    EXPECT_EQ(names.GetId("second"), 2u);
    EXPECT_EQ(copy.Register("fourth"), 41u) << "the copy took the last id";
    assigned = assigned;
    EXPECT_EQ(assigned.GetId("third"), 40u);
}

TEST_F(NameServer, RunningOutOfMemorySetsTheErrorWord) {
    EXPECT_EQ(KcgObject::Error, 0);
    win16::testing::FailNextAllocations(1);
    KcgNameServer without_buckets;
    EXPECT_EQ(without_buckets.GetError(), 1);
    EXPECT_EQ(without_buckets.Register("x"), 0u);
    EXPECT_EQ(without_buckets.GetId("x"), 0u);
    EXPECT_EQ(without_buckets.Hash("x"), 0);

    // The error word is shared by all objects and still holds 1 from the first half.
    KcgObject::Error = 0;
    KcgNameServer names;
    win16::testing::FailNextAllocations(1);
    EXPECT_EQ(names.Register("x"), 0u) << "half-made entry given back";
    // The failed attempt used up no id: x still gets 1.
    EXPECT_EQ(names.Register("x"), 1u);
    EXPECT_EQ(KcgObject::Error, 0) << "a failed Register does not set the error";
    win16::testing::FailNextAllocations(2);  // the bucket array copies, the entry does not
    KcgNameServer copy(names);
    // A constructor has no result to return, so a failed copy is reported through the shared error
    // word, unlike a failed Register.
    EXPECT_EQ(KcgObject::Error, 1);
    EXPECT_EQ(copy.GetId("x"), 0u);
}

}  // namespace
}  // namespace kbase_test
