/*
 * Checks the reported Windows version, the mode flags and the two clocks. Tests drive a clock that
 * stands still until it is advanced or set, and that also moves the local time; UseRealClock
 * switches to the running one.
 */
#include "kernel_fixture.h"

namespace {

using System = KernelTest;

TEST_F(System, VersionIsWindows30) {
    EXPECT_EQ(LOBYTE(LOWORD(GetVersion())), 3);
    EXPECT_EQ(HIBYTE(LOWORD(GetVersion())), 0);
    EXPECT_TRUE(GetWinFlags() & WF_ENHANCED);
    win16::testing::SetWinFlags(WF_PMODE | WF_STANDARD);
    EXPECT_FALSE(GetWinFlags() & WF_ENHANCED);
    win16::testing::ResetKernel();
    EXPECT_TRUE(GetWinFlags() & WF_ENHANCED);
}

TEST_F(System, TestClockMovesOnlyWhenTold) {
    EXPECT_EQ(GetTickCount(), 0u);
    win16::testing::AdvanceClock(150);
    EXPECT_EQ(GetTickCount(), 150u);
    EXPECT_EQ(GetCurrentTime(), 150u);
    win16::testing::SetTickCount(1000);
    EXPECT_EQ(GetTickCount(), 1000u);
}

TEST_F(System, LocalTimeFollowsTheTestClock) {
    std::tm t = win16::LocalTimeNow();
    EXPECT_EQ(t.tm_year, 90);
    EXPECT_EQ(t.tm_mon, 5);
    EXPECT_EQ(t.tm_mday, 1);
    EXPECT_EQ(t.tm_hour, 9);
    std::tm set{};
    set.tm_year = 99;
    set.tm_mon = 11;
    set.tm_mday = 31;
    set.tm_hour = 23;
    set.tm_min = 59;
    set.tm_sec = 59;
    win16::testing::SetLocalTime(set);
    // 1500 ms after 23:59:59 on 31 December 1999 is 00:00:00 on 1 January 2000. tm_year counts
    // from 1900 and tm_mon from 0, hence 100 and 0.
    win16::testing::AdvanceClock(1500);
    t = win16::LocalTimeNow();
    EXPECT_EQ(t.tm_year, 100);
    EXPECT_EQ(t.tm_mon, 0);
    EXPECT_EQ(t.tm_mday, 1);
    EXPECT_EQ(t.tm_sec, 0);
    EXPECT_EQ(t.tm_yday, 0);
}

TEST_F(System, RealClockRuns) {
    win16::testing::UseRealClock();
    const DWORD before = GetTickCount();
    EXPECT_GE(GetTickCount(), before);
    EXPECT_GE(win16::LocalTimeNow().tm_year, 126);
}

}  // namespace
