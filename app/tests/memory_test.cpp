/*
 * Drives the global memory wrappers through a test kernel that refuses allocations on request, and
 * checks the handles that come back together with the message boxes shown. The reserve outlives a
 * single call: the first successful MemAlloc puts it aside, and a small allocation that fails
 * gives it up for one retry. Tests that need it held therefore make and free a throwaway block
 * first, then arm the failure and queue the answer to its box before the call under test.
 */
#include "app/memory.h"

#include <gtest/gtest.h>
#include <win16/kernel_testing.h>

#include "app/tests/fixture.h"

namespace {

using app_test::MessageBoxes;

class MemoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        win16::testing::ResetKernel();
        testing_memory::ResetReserve();
    }
    void TearDown() override {
        // A failure that a test armed but did not use up would otherwise hit the first allocations
        // of the next one.
        win16::testing::FailNextAllocations(0);
        testing_memory::ResetReserve();
    }
    MessageBoxes messages;
};

TEST_F(MemoryTest, FirstAllocationPutsTheReserveAside) {
    EXPECT_FALSE(testing_memory::ReserveHeld());
    HGLOBAL block = MemAlloc(GHND, 100);
    ASSERT_TRUE(block);
    EXPECT_TRUE(testing_memory::ReserveHeld());
    EXPECT_EQ(GlobalSize(block), 100u);
    EXPECT_EQ(MemFree(block), HGLOBAL{});
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(MemoryTest, SmallFailureGivesUpTheReserveOnceThenReportsShortage) {
    ASSERT_EQ(MemFree(MemAlloc(GHND, 16)), HGLOBAL{});  // the reserve exists now
    // One refusal fails the first attempt and lets the retry through, so a block comes back along
    // with the warning.
    win16::testing::FailNextAllocations(1);
    messages.Answer();
    HGLOBAL block = MemAlloc(GHND, 100);
    ASSERT_TRUE(block) << "the retry after giving up the reserve succeeds";
    EXPECT_FALSE(testing_memory::ReserveHeld());
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Warning: Memory Getting Low - Save Changes."});
    MemFree(block);

    // With the reserve gone there is no retry, so the same single refusal now gives a null handle.
    // The numbers below include the first warning because the boxes were not cleared.
    win16::testing::FailNextAllocations(1);
    messages.Answer();
    EXPECT_FALSE(MemAlloc(GHND, 100));
    EXPECT_EQ(messages.Numbers(), (std::vector<int>{MSG_MEMORY_LOW, MSG_NO_MEMORY}));
    EXPECT_FALSE(testing_memory::ReserveHeld()) << "never made again in the run";
}

TEST_F(MemoryTest, LargeFailureNeverTouchesTheReserve) {
    ASSERT_EQ(MemFree(MemAlloc(GHND, 16)), HGLOBAL{});
    win16::testing::FailNextAllocations(1);
    messages.Answer();
    // 10000 bytes counts as large: the one refusal is final, with no retry and no warning before
    // the shortage message.
    EXPECT_FALSE(MemAlloc(GHND, 10000));
    EXPECT_TRUE(testing_memory::ReserveHeld());
    EXPECT_EQ(messages.Numbers(), std::vector<int>{MSG_NO_MEMORY});
}

TEST_F(MemoryTest, LockUnlockFreeAndTheirFailures) {
    messages.Answer();
    EXPECT_EQ(MemLock(HGLOBAL{}), nullptr);
    EXPECT_EQ(MemUnlock(HGLOBAL{}), 0);
    EXPECT_EQ(MemFree(HGLOBAL{}), HGLOBAL{});
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_TRUE(messages.Texts()[0].ends_with("X00301F")) << "the lock's place";

    HGLOBAL block = MemAlloc(GHND, 8);
    ASSERT_TRUE(MemLock(block));
    ASSERT_TRUE(MemLock(block));
    EXPECT_NE(MemUnlock(block), 0) << "still locked once";
    // This brings the lock count back to two, so MemFree has more than one lock to undo.
    ASSERT_TRUE(MemLock(block));
    const auto before = win16::testing::LiveGlobalBlocks();
    EXPECT_EQ(MemFree(block), HGLOBAL{}) << "a locked block is unlocked, then freed";
    EXPECT_EQ(win16::testing::LiveGlobalBlocks(), before - 1);
    EXPECT_EQ(messages.Shown().size(), 1u);
}

TEST_F(MemoryTest, ReallocFailureKeepsTheBlock) {
    HGLOBAL block = MemAlloc(GHND, 8);
    win16::testing::FailNextAllocations(1);
    messages.Answer();
    EXPECT_FALSE(MemRealloc(block, 64, GHND));
    EXPECT_EQ(messages.Numbers(), std::vector<int>{MSG_NO_MEMORY});
    EXPECT_EQ(GlobalSize(block), 8u);
    MemFree(block);
}

TEST_F(MemoryTest, AppendWordGrowsTheArray) {
    // The last argument is the length in words after the append, so a null handle with 1 starts
    // the array.
    HGLOBAL words = AppendWord(HGLOBAL{}, 0x1234, 1);
    words = AppendWord(words, 0xBEEF, 2);
    ASSERT_TRUE(words);
    EXPECT_EQ(GlobalSize(words), 4u);
    {
        MemLockGuard lock(words);
        ASSERT_TRUE(lock);
        const BYTE* b = lock.get();
        EXPECT_EQ(b[0], 0x34);
        EXPECT_EQ(b[1], 0x12);
        EXPECT_EQ(b[2], 0xEF);
        EXPECT_EQ(b[3], 0xBE);
    }
    win16::testing::FailNextAllocations(1);
    messages.Answer();
    EXPECT_FALSE(AppendWord(words, 1, 3));
    EXPECT_EQ(messages.Numbers(), std::vector<int>{MSG_NO_MEMORY});
    EXPECT_EQ(GlobalSize(words), 4u);
    MemFree(words);
}

}  // namespace
