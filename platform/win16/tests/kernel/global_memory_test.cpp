/*
 * Checks global memory handles through their life: allocating, locking, resizing, changing flags
 * and freeing. Most expectations depend on the lock count and on whether a block is fixed or
 * moveable, since these decide if it can be freed or moved. Stale handles must be refused, not
 * mistaken for newer blocks. The later tests drive the kernel's test switches, which make chosen
 * allocations fail and count live blocks to reveal leaks.
 */
#include <win16/kernel_testing.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Blocks, failure switches and the free-space setting are global to the process. Resetting on both
// sides keeps a test from seeing leftovers and from leaving its own.
class GlobalMemory : public ::testing::Test {
  protected:
    void SetUp() override { win16::testing::ResetKernel(); }
    void TearDown() override { win16::testing::ResetKernel(); }
};

TEST_F(GlobalMemory, MoveableBlockCountsLocksAndRefusesFreeWhileLocked) {
    // GHND combines moveable and zero-initialised, which the loop over the bytes relies on.
    HGLOBAL h = GlobalAlloc(GHND, 100);
    ASSERT_TRUE(h);
    EXPECT_EQ(GlobalSize(h), 100u);
    auto* p = static_cast<BYTE*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    // A second lock gives the same address and raises the count to 2. The unlocks below take it to
    // 1, then 0, then leave it at 0. A false result from GlobalUnlock means that no lock is left,
    // not necessarily an error.
    EXPECT_EQ(GlobalLock(h), p);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(p[i], 0) << i;
    }
    EXPECT_EQ(GlobalFree(h), h) << "a locked block stays";
    EXPECT_TRUE(GlobalUnlock(h)) << "still locked once";
    EXPECT_FALSE(GlobalUnlock(h)) << "lock count reached 0";
    EXPECT_FALSE(GlobalUnlock(h)) << "an unlocked block stays at 0";
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0);
    // GlobalFree reports success with null and refusal by handing the handle back.
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalFree(h), h) << "a freed handle is refused";
}

TEST_F(GlobalMemory, FixedZeroedBlockRoundTripsThroughGlobalHandle) {
    // Measured as a difference, so the test does not depend on how many blocks existed before.
    const std::size_t before = win16::testing::LiveGlobalBlocks();
    HGLOBAL h = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 24);
    void* p = GlobalLock(h);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0) << "fixed blocks keep lock count 0";
    // The address leads back to its handle, so a caller that kept just the pointer can still free
    // the block.
    EXPECT_EQ(GlobalHandle(p), h);
    EXPECT_EQ(win16::testing::LiveGlobalBlocks(), before + 1);
    EXPECT_EQ(GlobalFree(GlobalHandle(p)), nullptr);
    EXPECT_EQ(win16::testing::LiveGlobalBlocks(), before);
    EXPECT_EQ(GlobalHandle(nullptr), nullptr);
}

// A block's bytes are read in place without taking a lock, fixed or moveable alike.
TEST_F(GlobalMemory, BytesOfABlockAreSeenWithoutALock) {
    HGLOBAL moveable = GlobalAlloc(GHND, 5);
    HGLOBAL fixed = GlobalAlloc(GPTR, 3);
    ASSERT_TRUE(moveable && fixed);
    std::memcpy(GlobalLock(moveable), "abcde", 5);
    GlobalUnlock(moveable);
    const std::span<const BYTE> bytes = win16::GlobalBytes(moveable);
    // The five bytes have no terminator, so the string is built from the range and not from a
    // pointer.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abcde");
    EXPECT_EQ(GlobalFlags(moveable) & GMEM_LOCKCOUNT, 0) << "no lock taken";
    EXPECT_EQ(win16::GlobalBytes(fixed).data(), GlobalLock(fixed));
    EXPECT_EQ(win16::GlobalBytes(fixed).size(), 3u);
    ASSERT_EQ(GlobalFree(moveable), nullptr);
    EXPECT_EQ(win16::GlobalBytes(moveable).data(), nullptr) << "a freed block";
    EXPECT_EQ(win16::GlobalBytes(HGLOBAL{}).data(), nullptr);
    GlobalFree(fixed);
}

TEST_F(GlobalMemory, HandlesOfLiveBlocksAreDistinctAndStaleOnesRefused) {
    std::vector<HGLOBAL> handles;
    for (int i = 0; i < 1000; ++i) {
        handles.push_back(GlobalAlloc(GMEM_FIXED, 8));
    }
    HGLOBAL freed = handles[500];
    ASSERT_EQ(GlobalFree(freed), nullptr);
    // The freed slot may be used again, but the handle must differ. Otherwise the old handle would
    // silently refer to the new block.
    HGLOBAL reused = GlobalAlloc(GMEM_FIXED, 8);
    EXPECT_NE(reused, freed) << "a slot's new handle differs from the freed one";
    EXPECT_EQ(GlobalSize(freed), 0u);
    handles[500] = reused;
    // Sorting by value brings equal handles next to each other, which adjacent_find needs to
    // detect a duplicate. The freed handle was replaced above, so the list holds live blocks
    // alone.
    std::sort(handles.begin(), handles.end(),
              [](HGLOBAL a, HGLOBAL b) { return a.value < b.value; });
    EXPECT_EQ(std::adjacent_find(handles.begin(), handles.end()), handles.end());
    for (HGLOBAL h : handles) {
        EXPECT_EQ(GlobalFree(h), nullptr);
    }
}

TEST_F(GlobalMemory, MoveableBlockKeepsContentAndHandleThroughReAlloc) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
    auto* p = static_cast<char*>(GlobalLock(h));
    // Fifteen characters and the terminator fill the 16 bytes exactly.
    std::memcpy(p, "sixteen bytes!!", 16);
    // Growing may move the bytes even while the block is locked, so p must not be used after this.
    // The handle stays valid, and a new lock supplies the current address.
    EXPECT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    EXPECT_EQ(GlobalSize(h), DWORD(1 << 20));
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1) << "the lock survives the move";
    GlobalUnlock(h);
    auto* q = static_cast<char*>(GlobalLock(h));
    EXPECT_STREQ(q, "sixteen bytes!!");
    // Index 16 is the first byte added and 2^20 - 1 the last; both must be zero because of
    // GMEM_ZEROINIT.
    EXPECT_EQ(q[16], 0);
    EXPECT_EQ(q[(1 << 20) - 1], 0);
    EXPECT_EQ(GlobalHandle(q), h);
    EXPECT_EQ(GlobalReAlloc(h, 4, 0), h) << "shrinking";
    EXPECT_EQ(GlobalSize(h), 4u);
    GlobalUnlock(h);
    GlobalFree(h);
}

TEST_F(GlobalMemory, FixedBlockGrowsOnlyWhenAllowedToMove) {
    HGLOBAL h = GlobalAlloc(GMEM_FIXED, 16);
    // Without GMEM_MOVEABLE the block may not change its address, so growth from 16 to 4096 is
    // refused.
    EXPECT_EQ(GlobalReAlloc(h, 4096, 0), nullptr);
    EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MOVEABLE), nullptr) << "nothing is discarded";
    EXPECT_EQ(GlobalSize(h), 16u) << "a refused ReAlloc leaves the block";
    EXPECT_EQ(GlobalReAlloc(h, 8, 0), h);
    // The block shrank to 8 but keeps room for its original 16 bytes, so this growth needs no
    // move.
    EXPECT_EQ(GlobalReAlloc(h, 16, 0), h) << "regrowth within the old size stays in place";
    EXPECT_EQ(GlobalReAlloc(h, 4096, GMEM_MOVEABLE), h);
    EXPECT_EQ(GlobalSize(h), 4096u);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0) << "it stays a fixed block";
    GlobalFree(h);
}

TEST_F(GlobalMemory, FlagsReportSharingAndModify) {
    HGLOBAL h = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, 10);
    // The low byte of the flags is the lock count, 0 here, so the whole value can be compared.
    // Being moveable is not reported.
    EXPECT_EQ(GlobalFlags(h), GMEM_DDESHARE);
    // With GMEM_MODIFY the size argument is ignored, so the 0 does not empty the block.
    EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MODIFY | GMEM_DISCARDABLE), h);
    EXPECT_EQ(GlobalFlags(h), GMEM_DDESHARE | GMEM_DISCARDABLE);
    EXPECT_EQ(GlobalSize(h), 10u) << "GMEM_MODIFY keeps the size";
    GlobalFree(h);

    HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 4);
    GlobalReAlloc(fixed, 0, GMEM_MODIFY | GMEM_MOVEABLE);
    GlobalLock(fixed);
    EXPECT_EQ(GlobalFlags(fixed) & GMEM_LOCKCOUNT, 1) << "now moveable, so locks count";
    GlobalUnlock(fixed);
    GlobalFree(fixed);
}

TEST_F(GlobalMemory, InjectedFailuresRefuseTheNextAllocationsOnly) {
    HGLOBAL grow = GlobalAlloc(GMEM_MOVEABLE, 8);
    // The switch counts GlobalAlloc and growth through GlobalReAlloc alike: one of each uses up
    // the two failures.
    win16::testing::FailNextAllocations(2);
    EXPECT_EQ(GlobalAlloc(GMEM_FIXED, 10), nullptr);
    EXPECT_EQ(GlobalReAlloc(grow, 64, GMEM_MOVEABLE), nullptr);
    EXPECT_EQ(GlobalSize(grow), 8u);
    HGLOBAL h = GlobalAlloc(GMEM_FIXED, 10);
    EXPECT_TRUE(h) << "the third allocation succeeds";
    win16::testing::FailNextAllocations(5);
    win16::testing::ResetKernel();
    HGLOBAL after = GlobalAlloc(GMEM_FIXED, 10);
    EXPECT_TRUE(after) << "ResetKernel clears the switch";
    GlobalFree(h);
    GlobalFree(after);
    GlobalFree(grow);
}

TEST_F(GlobalMemory, SkipCountFailsTheNthAllocationOnceOrFromThenOn) {
    using win16::testing::AllocationFailure;
    std::vector<HGLOBAL> blocks;
    // Draws the outcome as text, with + for a block and - for a refusal, and keeps the blocks so
    // that they can be freed at the end.
    const auto allocate = [&blocks](int count) {
        std::string made;
        for (int i = 0; i < count; ++i) {
            HGLOBAL h = GlobalAlloc(GMEM_FIXED, 4);
            made += h ? '+' : '-';
            if (h) {
                blocks.push_back(h);
            }
        }
        return made;
    };
    // Two allocations pass, the third fails, and with Once the rest pass again: "++-++".
    win16::testing::FailAllocationAfter(2, AllocationFailure::Once);
    EXPECT_EQ(allocate(5), "++-++");
    EXPECT_EQ(win16::testing::AllocationsRefused(), 1);
    win16::testing::FailAllocationAfter(1, AllocationFailure::FromThenOn);
    EXPECT_EQ(allocate(4), "+---");
    // Three and not four: the count of refusals starts again with each new setting.
    EXPECT_EQ(win16::testing::AllocationsRefused(), 3);
    win16::testing::FailNextAllocations(0);
    EXPECT_EQ(allocate(1), "+");
    EXPECT_EQ(win16::testing::AllocationsRefused(), 0);

    // A step of three allocations that frees what it made when one fails: four runs, the last
    // one whole, and nothing left behind by any of them.
    const std::size_t live = win16::testing::LiveGlobalBlocks();
    std::vector<std::string> runs;
    // The sweep moves the failure one allocation further on each run: the 1st, 2nd and 3rd are
    // refused in turn, and the fourth run meets no refusal and ends the sweep.
    const int count = win16::testing::SweepAllocationFailures(
        AllocationFailure::Once,
        [] {
            std::vector<HGLOBAL> made;
            for (int i = 0; i < 3; ++i) {
                if (HGLOBAL h = GlobalAlloc(GMEM_FIXED, 4)) {
                    made.push_back(h);
                } else {
                    break;
                }
            }
            const bool whole = made.size() == 3;
            for (HGLOBAL h : made) {
                GlobalFree(h);
            }
            return whole;
        },
        [&](bool whole, bool refused) {
            // A run is either whole or had a refusal, never both or neither. The live count must
            // return to its start value each time, which shows that the step cleaned up after a
            // partial result.
            EXPECT_NE(whole, refused);
            EXPECT_EQ(win16::testing::LiveGlobalBlocks(), live);
            runs.push_back(refused ? "refused" : "whole");
        });
    EXPECT_EQ(count, 4);
    EXPECT_EQ(runs, (std::vector<std::string>{"refused", "refused", "refused", "whole"}));
    for (HGLOBAL h : blocks) {
        GlobalFree(h);
    }
}

TEST_F(GlobalMemory, FreeSpaceCanBeSetForTests) {
    EXPECT_GT(GetFreeSpace(0), 0u);
    // The figure set here is returned as it stands, so tests can depend on a known amount of free
    // memory.
    win16::testing::SetFreeSpace(123456);
    EXPECT_EQ(GetFreeSpace(0), 123456u);
}

}  // namespace
