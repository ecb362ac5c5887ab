// The tick count and the calendar time, real and under a test clock.
#include <gtest/gtest.h>

#include "win/kernel.h"

namespace {

// Checks the tick count and the calendar under win::TestClock, which replaces both while the
// object lives. One Advance, given in milliseconds, moves the two together, though their starting
// values are set separately. Clocks follow scope: the inner one answers until it is destroyed,
// then the outer one again.
constexpr std::time_t kNoon = 1700049600;  // 2023-11-15 12:00:00 UTC

TEST(ClockTest, ATestClockMovesTickCountAndCalendar) {
    win::TestClock clock(1000, kNoon);
    EXPECT_EQ(GetTickCount(), 1000u);
    EXPECT_EQ(GetCurrentTime(), 1000u);
    EXPECT_EQ(win::CalendarTime(), kNoon);
    clock.Advance(2500);
    EXPECT_EQ(GetTickCount(), 3500u);
    // 2500 ms are two whole seconds; the remaining 500 ms are kept and complete the third second
    // after the next Advance.
    EXPECT_EQ(win::CalendarTime(), kNoon + 2);
    clock.Advance(500);
    EXPECT_EQ(win::CalendarTime(), kNoon + 3);  // the milliseconds add up
    std::time_t expected = kNoon + 3;
    std::tm want{};
    // Converting the expected value with localtime_r keeps the test independent of the machine's
    // time zone.
    localtime_r(&expected, &want);
    std::tm got = win::LocalTime();
    EXPECT_EQ(got.tm_year, want.tm_year);
    EXPECT_EQ(got.tm_yday, want.tm_yday);
    EXPECT_EQ(got.tm_hour, want.tm_hour);
    EXPECT_EQ(got.tm_sec, want.tm_sec);
}

TEST(ClockTest, InYieldModeEachYieldMovesTheClockByItsStep) {
    win::TestClock clock(0, kNoon);
    Yield();
    EXPECT_EQ(GetTickCount(), 0u) << "no step: Yield leaves the clock alone";
    clock.SetYieldStep(250);
    for (int i = 0; i < 4; ++i) Yield();
    EXPECT_EQ(GetTickCount(), 1000u);
    EXPECT_EQ(win::CalendarTime(), kNoon + 1);
    clock.SetYieldStep(0);
    Yield();
    EXPECT_EQ(GetTickCount(), 1000u);
}

TEST(ClockTest, TheTickCountWrapsAt32Bits) {
    win::TestClock clock(0xFFFFFF00u, kNoon);
    DWORD start = GetTickCount();
    clock.Advance(0x200);
    EXPECT_EQ(GetTickCount(), 0x100u);
    // Unsigned arithmetic wraps as the counter does: 0x100 - 0xFFFFFF00 gives 0x200.
    EXPECT_EQ(static_cast<DWORD>(GetTickCount() - start), 0x200u);  // elapsed survives the wrap
}

TEST(ClockTest, ClocksNestAndTheInnermostAnswers) {
    win::TestClock outer(100, kNoon);
    {
        win::TestClock inner(5000, kNoon + 3600);
        EXPECT_EQ(GetTickCount(), 5000u);
        // The outer clock moves unseen: its 10 ms show up as 110 once the inner one is gone, too
        // little to change the calendar second.
        outer.Advance(10);
        EXPECT_EQ(GetTickCount(), 5000u);
        EXPECT_EQ(win::CalendarTime(), kNoon + 3600);
    }
    EXPECT_EQ(GetTickCount(), 110u);
    EXPECT_EQ(win::CalendarTime(), kNoon);
}

TEST(ClockTest, WithoutATestClockTheRealClocksRun) {
    DWORD a = GetTickCount();
    std::time_t now = std::time(nullptr);
    {
        win::TestClock clock;  // calendar from now
        EXPECT_EQ(GetTickCount(), 0u);
        // Leaves room for a second passing between the two readings.
        EXPECT_LE(std::abs(win::CalendarTime() - now), 2);
    }
    DWORD b = GetTickCount();
    EXPECT_GE(b, a);
    EXPECT_LT(b - a, 60000u);
    EXPECT_LE(std::abs(win::CalendarTime() - std::time(nullptr)), 1);
}

}  // namespace
