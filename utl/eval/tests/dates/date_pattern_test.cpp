// Julian day numbers and the default patterns built from WIN.INI "intl".
#include <cstring>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "kvtest/env.h"
#include "kvutl/dates.h"

namespace {

// Checks the conversion between calendar dates and day numbers in both directions, then the
// default date and time patterns derived from the [intl] settings. The day-number tests pair a few
// fixed anchors with a walk over 2401 years, which takes its month lengths from a separate
// leap-year rule here: 1900 has 28 days in February, 2000 and year 0 have 29. The pattern tests
// write win.ini before each refresh call, because the result depends on the settings in force at
// that moment.
int MonthDays(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return days[m - 1] + (m == 2 && leap ? 1 : 0);
}

// These fixed numbers pin the count to the calendar. The day-by-day walk starts from the
// function's own result, so it would not notice if every number were shifted equally.
TEST(Julian, KnownDaysAndInvalidDates) {
    EXPECT_EQ(KV_CNVDTTOLONG(1, 1, 1), 1721426);
    EXPECT_EQ(KV_CNVDTTOLONG(1992, 2, 9), 2448662);
    EXPECT_EQ(KV_CNVDTTOLONG(1970, 1, 1), 2440588);
    EXPECT_EQ(KV_CNVDTTOLONG(2000, 2, 29) + 1, KV_CNVDTTOLONG(2000, 3, 1));
    EXPECT_EQ(KV_CNVDTTOLONG(0, 12, 31) + 1, KV_CNVDTTOLONG(1, 1, 1));  // year 0 is a leap year of its own
    // Only the first element names its type; the bare braces after it convert to the same tuple.
    // 1900 fails because it divides by 100 but not by 400.
    for (auto [y, m, d] : {std::tuple{1993, 2, 29},
                           {1900, 2, 29},
                           {1994, 4, 31},
                           {1994, 0, 1},
                           {1994, 13, 1},
                           {1994, 1, 0},
                           {-1, 1, 1}}) {
        EXPECT_EQ(KV_CNVDTTOLONG(static_cast<int16_t>(y), static_cast<int16_t>(m), static_cast<int16_t>(d)), -1)
            << y << "-" << m << "-" << d;
    }
}

TEST(Julian, NumbersNotAboveZeroGiveMinusOneAndZeros) {
    for (int32_t n : {0, -1, -1000}) {
        // The nines show that a failing call really stores zeros in all three outputs.
        int16_t y = 9, m = 9, d = 9;
        EXPECT_EQ(KV_CNVLONGTODT(n, &y, &m, &d), -1);
        EXPECT_EQ(y, 0);
        EXPECT_EQ(m, 0);
        EXPECT_EQ(d, 0);
    }
    int16_t y = 9, m = 9, d = 9;
    // Two billion days are about 5.4 million years, far above the 32767 that int16_t can hold.
    EXPECT_EQ(KV_CNVLONGTODT(2000000000, &y, &m, &d), -1);  // its year does not fit 16 bits
}

TEST(Julian, RoundTripsDayByDay) {
    // Every day from 1 January of year 0 to the end of 2400, and consecutive
    // numbers for consecutive days.
    int32_t previous = KV_CNVDTTOLONG(0, 1, 1) - 1;
    for (int y = 0; y <= 2400; ++y) {
        for (int m = 1; m <= 12; ++m) {
            const int len = MonthDays(y, m);
            for (int d = 1; d <= len; ++d) {
                const int32_t n =
                    KV_CNVDTTOLONG(static_cast<int16_t>(y), static_cast<int16_t>(m), static_cast<int16_t>(d));
                // Comparing with the previous number catches gaps and repeats at month and year
                // ends, which a round trip alone could miss.
                ASSERT_EQ(n, previous + 1) << y << "-" << m << "-" << d;
                previous = n;
                int16_t yy = 0, mm = 0, dd = 0;
                ASSERT_EQ(KV_CNVLONGTODT(n, &yy, &mm, &dd), 0);
                ASSERT_EQ(yy, y);
                ASSERT_EQ(mm, m);
                ASSERT_EQ(dd, d);
            }
        }
    }
}

class DefaultPattern : public kvtest::SandboxTest {};

// The number of letters picks the code: d or dd gives %d, ddd %a, dddd %A, and yyy already counts
// as a full year. The country decides only when sShortDate is empty, and its case doesn't matter.
TEST_F(DefaultPattern, DatePatternFromShortDateOrCountry) {
    struct Row {
        const char* intl;
        const char* pattern;
    } rows[] = {
        {"sShortDate=dd.MM.yyyy\r\n", "%d.%m.%Y"},
        {"sShortDate=M/d/yy\r\n", "%m/%d/%y"},
        {"sShortDate=ddd, MMMM d, yyyy\r\n", "%a, %B %d, %Y"},
        {"sShortDate=dddd MMM yyy\r\n", "%A %b %Y"},
        {"sShortDate=\r\nsCountry=Germany\r\n", "%d/%m/%y"},
        {"sShortDate=\r\nsCountry=canada\r\n", "%m/%d/%y"},
        {"sShortDate=\r\nsCountry=United States\r\n", "%m/%d/%y"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.intl);
        WriteSettingsFile("win.ini", std::string("[intl]\r\n") + r.intl);
        char out[kDtPatternBufferSize];
        ASSERT_EQ(KV_REFRESHDATE(out), 0);
        EXPECT_STREQ(out, r.pattern);
    }
}

TEST_F(DefaultPattern, LongShortDateStaysWithinTheBuffer) {
    std::string shortDate;
    while (shortDate.size() < 300) shortDate += "d.";
    // The 300 characters would grow to 450, as each "d." turns into "%d.".
    WriteSettingsFile("win.ini", "[intl]\r\nsShortDate=" + shortDate + "\r\n");
    // The eight extra bytes are guards: they must still hold 0x7F after the call.
    char out[kDtPatternBufferSize + 8];
    std::memset(out, 0x7F, sizeof out);
    ASSERT_EQ(KV_REFRESHDATE(out), 0);
    const size_t len = std::strlen(out);
    EXPECT_LT(len, static_cast<size_t>(kDtPatternBufferSize));
    EXPECT_EQ(std::string(out, 6), "%d.%d.");
    for (size_t i = kDtPatternBufferSize; i < sizeof out; ++i) EXPECT_EQ(out[i], 0x7F);
}

// A non-empty s1159 selects the twelve-hour pattern with %p, an empty one the 24-hour pattern.
TEST_F(DefaultPattern, TimePatternFollowsTheMorningDesignator) {
    char out[kDtPatternBufferSize];
    WriteSettingsFile("win.ini", "[intl]\r\ns1159=AM\r\n");
    ASSERT_EQ(KV_REFRESHTIME(out), 0);
    EXPECT_STREQ(out, "%I:%M:%S%p");
    WriteSettingsFile("win.ini", "[intl]\r\ns1159=\r\n");
    ASSERT_EQ(KV_REFRESHTIME(out), 0);
    EXPECT_STREQ(out, "%H:%M:%S");
}

}  // namespace
