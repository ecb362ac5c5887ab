// Dates and times: day counts and millisecond numbers, the international
// settings read from WIN.INI fixtures (with their fallbacks), and the text
// forms in both directions.
#include <string>

#include <gtest/gtest.h>

#include "evl_host.h"
#include "kvutl/testing.h"

namespace {

using evltest::EvalTest;

// The structure is taken by value because writing a date may widen its year, and the caller's copy
// must stay as it was. A failure becomes text too, so one comparison covers both outcomes.
std::string DateText(EvlDateStruct d) {
    char out[64] = {};
    int16_t rc = EVLCNVDTTOCHAR(kEvlDate, &d, out);
    return rc == 0 ? std::string(out) : "error " + std::to_string(rc);
}

std::string TimeText(EvlTimeStruct t) {
    char out[64] = {};
    int16_t rc = EVLCNVDTTOCHAR(kEvlTime, &t, out);
    return rc == 0 ? std::string(out) : "error " + std::to_string(rc);
}

// The lengths are room to reserve, not the size of a given text: "03/05/94" uses eight of the ten
// characters. The timestamp length is the date's 10, one separator and the time's 12.
TEST_F(EvalTest, DefaultSettingsWithoutWinIni) {
    auto s = kvutl::testing::DateTimeSettings();
    EXPECT_EQ(s.dateSep, '/');
    EXPECT_STREQ(s.parts[0], "MM");
    EXPECT_STREQ(s.parts[1], "DD");
    EXPECT_STREQ(s.parts[2], "YY");
    EXPECT_EQ(s.timeSep, ':');
    EXPECT_EQ(s.clock, 1);
    EXPECT_STREQ(s.am, "AM");
    EXPECT_STREQ(s.pm, "PM");
    EXPECT_EQ(EVLGETDATESTRLEN(), 10);
    EXPECT_EQ(EVLGETTIMESTRLEN(), 12);
    EXPECT_EQ(EVLGETTMSSTRLEN(), 23);
    EXPECT_EQ(DateText({1994, 3, 5}), "03/05/94");
}

// parts holds the settings after they have been checked and put in upper case, not the letters as
// they stand in shortDate.
struct FormatCase {
    const char* shortDate;
    const char* parts[3];
    char sep;
    const char* written;  // 1994-03-05
    const char* trace;    // a line the reading leaves, or null
};

// One bad part discards the whole format: MM/QQ/YY falls back to MM/DD/YY with a slash and does
// not keep its valid parts. A single letter means no leading zero, so M/d/yy writes 3/5/94, and
// three year letters count as two.
TEST_F(EvalTest, ShortDateSettings) {
    const FormatCase cases[] = {
        {"dd.MM.yyyy",
         {"DD", "MM", "YYYY"},
         '.',
         "05.03.1994",
         "EvlValidateDateFormat :New first DD second MM third YYYY"},
        {"M/d/yy", {"M", "D", "YY"}, '/', "3/5/94", "EvlGetDateTimeSettings :Win.Ini date format M/d/yy"},
        {"yyyy-MM-dd",
         {"YYYY", "MM", "DD"},
         '-',
         "1994-03-05",
         "EvlValidateDateFormat :Interpreted Day 3 Month 2 Year 1"},
        {"d/M/yyy", {"D", "M", "YY"}, '/', "5/3/94", nullptr},
        {"MM/MM/YY",
         {"MM", "DD", "YY"},
         '/',
         "03/05/94",
         "EvlValidateDateFormat :Invalid (Month repeat) second part MM"},
        {"YY/DD/YY", {"MM", "DD", "YY"}, '/', "03/05/94", "EvlValidateDateFormat :Invalid (Year repeat) third part YY"},
        {"QQ/DD/YY", {"MM", "DD", "YY"}, '/', "03/05/94", "EvlValidateDateFormat :Invalid first part QQ"},
        {"MM/QQ/YY", {"MM", "DD", "YY"}, '/', "03/05/94", "EvlValidateDateFormat :Invalid second part QQ"},
        {"MM/DD/QQ", {"MM", "DD", "YY"}, '/', "03/05/94", "EvlGetDateTimeSettings :Invalid third part QQ"},
        {"MMDDYY", {"MM", "DD", "YY"}, '/', "03/05/94", "EvlGetDateTimeSettings :Missing first sep"},
        {"MM/DDYY", {"MM", "DD", "YY"}, '/', "03/05/94", "EvlGetDateTimeSettings :Missing second sep."},
    };
    for (const FormatCase& c : cases) {
        // The format has to be in place before the settings are asked for, since the writing and
        // reading below both depend on it.
        Intl(std::string("sShortDate=") + c.shortDate + "\r\n");
        auto s = kvutl::testing::DateTimeSettings();
        EXPECT_EQ(s.dateSep, c.sep) << c.shortDate;
        for (int i = 0; i < 3; ++i) EXPECT_STREQ(s.parts[i], c.parts[i]) << c.shortDate;
        EXPECT_EQ(DateText({1994, 3, 5}), c.written) << c.shortDate;
        if (c.trace) {
            EXPECT_TRUE(Traced(c.trace)) << c.shortDate << "\n" << Trace();
        }
        // Reading writes back what was read.
        EvlDateStruct back{};
        // The same settings must order the parts when reading, otherwise 05.03.1994 would come
        // back as the third of May.
        ASSERT_EQ(EVLCNVCHARTODT(kEvlDate, c.written, &back), 0) << c.shortDate;
        EXPECT_EQ(back.year, 1994) << c.shortDate;
        EXPECT_EQ(back.month, 3) << c.shortDate;
        EXPECT_EQ(back.day, 5) << c.shortDate;
    }
}

TEST_F(EvalTest, TimeSettings) {
    // The designators are empty here, so the 24-hour text ends after the seconds and the reserved
    // length drops from 12 to 10.
    Intl("iTime=1\r\ns1159=\r\ns2359=\r\nsTime=.\r\n");
    auto s = kvutl::testing::DateTimeSettings();
    // The setting is stored one higher than the file has it: iTime=1 gives clock 2, and the
    // default in the first test is 1.
    EXPECT_EQ(s.clock, 2);
    EXPECT_EQ(s.timeSep, '.');
    EXPECT_EQ(TimeText({13, 5, 0}), "13.05.00");
    EXPECT_EQ(EVLGETTIMESTRLEN(), 10);
    EvlTimeStruct t{};
    ASSERT_EQ(EVLCNVCHARTODT(kEvlTime, "14.05.10", &t), 0);
    EXPECT_EQ(t.hour, 14);
    EXPECT_EQ(t.minute, 5);
    EXPECT_EQ(t.second, 10);
}

// The hour is written modulo 12, so noon is "00:00:00PM" and half past midnight "00:30:00AM"; the
// hour never shows as 12.
TEST_F(EvalTest, TwelveHourClockText) {
    EXPECT_EQ(TimeText({13, 5, 0}), "01:05:00PM");
    EXPECT_EQ(TimeText({0, 30, 0}), "00:30:00AM");
    EXPECT_EQ(TimeText({12, 0, 0}), "00:00:00PM");
    EXPECT_EQ(TimeText({23, 59, 59}), "11:59:59PM");
    EXPECT_EQ(TimeText({24, 0, 0}), "error 21030");
    EXPECT_EQ(TimeText({1, 60, 0}), "error 21030");
    EXPECT_EQ(TimeText({1, 0, 60}), "error 21030");
    EXPECT_TRUE(Traced("EvlValidateTime :Invalid seconds 60"));
    // Every time written reads back unchanged.
    for (uint16_t h = 0; h < 24; ++h) {
        // Covers both halves of the day: 0 and 12 are both written as 00 and only the designator
        // tells them apart when read back.
        std::string text = TimeText({h, 7, 9});
        EvlTimeStruct t{};
        ASSERT_EQ(EVLCNVCHARTODT(kEvlTime, text.c_str(), &t), 0) << text;
        EXPECT_EQ(t.hour, h) << text;
    }
}

struct TimeCase {
    const char* text;
    int16_t status;
    uint16_t hour = 0, minute = 0, second = 0;
};

// A lone digit after a separator counts as tens: "12:5" is 12:50 and "1:2:3" is 01:20:30, while a
// lone hour digit is taken as it stands. Minutes may be empty but the first separator is required,
// so "12" fails and "12::" passes. With PM, 12 stays 12 and smaller hours gain 12; with AM, 12 is
// refused.
TEST_F(EvalTest, TextToTime) {
    const TimeCase cases[] = {
        {"11:00:00PM", 0, 23, 0, 0},
        {"00:00:00PM", 0, 12, 0, 0},
        {"12:30:00PM", 0, 12, 30, 0},
        {"12:30", 0, 12, 30, 0},
        {"12:5", 0, 12, 50, 0},
        {"1:2:3", 0, 1, 20, 30},
        {"14:05:10", 0, 14, 5, 10},
        {"9:15AM", 0, 9, 15, 0},
        {"12::", 0, 12, 0, 0},
        {"12", 21030},
        {":30", 21030},
        {"12:00:00AM", 21030},
        {"13:00:00AM", 21030},
        {"24:00:00PM", 21030},
        {"25:00", 21030},
        {"10:61", 21030},
    };
    for (const TimeCase& c : cases) {
        // The 99s show that parts absent from the text are set to 0 and not left alone.
        EvlTimeStruct t{99, 99, 99};
        EXPECT_EQ(EVLCNVCHARTODT(kEvlTime, c.text, &t), c.status) << c.text;
        if (c.status != 0) continue;
        EXPECT_EQ(t.hour, c.hour) << c.text;
        EXPECT_EQ(t.minute, c.minute) << c.text;
        EXPECT_EQ(t.second, c.second) << c.text;
    }
    EXPECT_TRUE(Traced("EvlCnvCharToDt :No seconds entered"));
    EXPECT_TRUE(Traced("EvlCnvCharToDt :No minutes & seconds"));
    EXPECT_TRUE(Traced("EvlCnvCharToDt :Invalid time 12"));
    EXPECT_TRUE(Traced("EvlAddAmPm :Invalid hour 12"));
    EXPECT_TRUE(Traced("EvlCnvCharToDt :EvlAddAmPm failed 21030"));
}

struct DateCase {
    const char* text;
    int16_t status;
    int16_t year = 0;
    uint16_t month = 0, day = 0;
};

// A year written with two digits falls between 1930 and 2029: "29" is 2029 and "30" is 1930. The
// number of digits matters, since "05" becomes 2005 but "5" stays year 5. Blanks before a part are
// skipped, while an empty part is refused. 2/29 passes for 1996 and 2000 and fails for 1995 and
// 1900.
TEST_F(EvalTest, TextToDateInDefaultSettings) {
    const DateCase cases[] = {
        {"1/2/94", 0, 1994, 1, 2},
        {"12/31/1999", 0, 1999, 12, 31},
        {"1/2/05", 0, 2005, 1, 2},
        {"1/2/29", 0, 2029, 1, 2},
        {"1/2/30", 0, 1930, 1, 2},
        {"1/2/5", 0, 5, 1, 2},
        {" 1/ 2/ 94", 0, 1994, 1, 2},
        {"2/29/96", 0, 1996, 2, 29},
        {"2/29/2000", 0, 2000, 2, 29},
        {"2/30/94", 21029},
        {"2/29/1900", 21029},
        {"2/29/95", 21029},
        {"13/1/94", 21029},
        {"0/1/94", 21029},
        {"1//94", 21029},
        {"/1/94", 21029},
        {"1994", 21029},
        {"1/2/-5", 21029},
    };
    for (const DateCase& c : cases) {
        // -7 and 77 are values no row expects, so they reveal both a field left unset on success
        // and a write on failure.
        EvlDateStruct d{-7, 77, 77};
        EXPECT_EQ(EVLCNVCHARTODT(kEvlDate, c.text, &d), c.status) << c.text;
        if (c.status != 0) {
            EXPECT_EQ(d.year, -7) << c.text;  // a failed conversion leaves the structure alone
            continue;
        }
        EXPECT_EQ(d.year, c.year) << c.text;
        EXPECT_EQ(d.month, c.month) << c.text;
        EXPECT_EQ(d.day, c.day) << c.text;
    }
    EXPECT_TRUE(Traced("EvlValidateDate :Invalid day 30"));
    EXPECT_TRUE(Traced("EvlCnvCharToDt :Invalid (2) date /94"));
    EXPECT_TRUE(Traced("EvlCnvCharToDt :Invalid date 1994"));
    EXPECT_TRUE(Traced("EvlValidateDate :Invalid month 13"));
    EXPECT_TRUE(Traced("EvlValidateDate :Invalid year -5"));
    // The type is judged before the target is used, so the null pointer does not matter here.
    EXPECT_EQ(EVLCNVCHARTODT(3, "1/2/94", nullptr), kEvlErrUnsupported);
}

TEST_F(EvalTest, TimestampsBothWays) {
    EvlTimestampStruct ts{};
    // The blank divides the text into a date and a time, each read by its own rules; the text has
    // no fraction, so that field is set to 0.
    ASSERT_EQ(EVLCNVCHARTODT(kEvlTimestamp, "3/5/94 11:00:00PM", &ts), 0);
    EXPECT_EQ(ts.year, 1994);
    EXPECT_EQ(ts.month, 3);
    EXPECT_EQ(ts.day, 5);
    EXPECT_EQ(ts.hour, 23);
    EXPECT_EQ(ts.fraction, 0u);
    char out[64] = {};
    ASSERT_EQ(EVLCNVDTTOCHAR(kEvlTimestamp, &ts, out), 0);
    EXPECT_STREQ(out, "03/05/94 11:00:00PM");

    // The date part fails here, and neither it nor the valid time may reach the structure.
    EvlTimestampStruct untouched{1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(EVLCNVCHARTODT(kEvlTimestamp, "2/30/94 10:00", &untouched), 21029);
    EXPECT_EQ(untouched.year, 1);
    EXPECT_EQ(untouched.fraction, 7u);
    // The status names the half that failed: a date without a time gives 21030, and a date with
    // the wrong separator gives 21029.
    EXPECT_EQ(EVLCNVCHARTODT(kEvlTimestamp, "3/5/94", &untouched), 21030);
    EXPECT_EQ(EVLCNVCHARTODT(kEvlTimestamp, "3-5-94 10:00", &untouched), 21029);
    EXPECT_EQ(EVLCNVDTTOCHAR(kEvlTimestamp, &ts, nullptr), kEvlErrNullBuffer);
}

// A structure holds just the number and not how many digits were typed, so 5 stays year 5 here, 10
// to 29 move to the 2000s and 30 to 99 to the 1900s. Years from 100 up are left alone.
TEST_F(EvalTest, ValidationWidensTwoDigitYearsIntoTheWindow) {
    struct Case {
        int16_t year;
        int16_t widened;
    } cases[] = {{94, 1994}, {30, 1930}, {29, 2029}, {10, 2010}, {5, 5}, {100, 100}, {1994, 1994}};
    for (const Case& c : cases) {
        EvlDateStruct d{c.year, 1, 1};
        EXPECT_EQ(EVLVALIDATEDATE(&d), 0) << c.year;
        EXPECT_EQ(d.year, c.widened) << c.year;
    }
    Intl("sShortDate=MM/dd/yyyy\r\n");
    // With a four-digit year format there is no widening, so 94 really means the year 94.
    EvlDateStruct d{94, 1, 1};
    EXPECT_EQ(EVLVALIDATEDATE(&d), 0);
    EXPECT_EQ(d.year, 94);
    // Writing a date validates it first, and may widen the caller's year.
    Intl("sShortDate=MM/dd/yy\r\n");
    EvlDateStruct w{25, 12, 24};
    // DateText works on its own copy, so w still holds 25 when it is passed directly below; that
    // second call is the one that changes it to 2025.
    EXPECT_EQ(DateText(w), "12/24/25");
    char out[32] = {};
    ASSERT_EQ(EVLCNVDTTOCHAR(kEvlDate, &w, out), 0);
    EXPECT_EQ(w.year, 2025);
}

TEST_F(EvalTest, DayCounts) {
    double d = 0;
    // The arguments run day, month, year. Day 1 is 1 January of year 0, a leap year, which puts
    // the same day of year 1 at 1 + 366 = 367.
    EVLCNVDATETODBL(1, 1, 0, &d);
    EXPECT_EQ(d, 1.0);
    EVLCNVDATETODBL(1, 1, 1, &d);
    EXPECT_EQ(d, 367.0);
    double a = 0, b = 0;
    EVLCNVDATETODBL(29, 2, 2000, &a);
    EVLCNVDATETODBL(1, 3, 2000, &b);
    EXPECT_EQ(b - a, 1.0);
    EVLCNVDATETODBL(31, 12, 1999, &a);
    EVLCNVDATETODBL(1, 1, 2000, &b);
    EXPECT_EQ(b - a, 1.0);
    // 32767 is the largest year a 16-bit field can hold.
    EVLCNVDATETODBL(31, 12, 32767, &d);
    EXPECT_EQ(d, 11968266.0);

    // Every count turns back into the date it came from.
    for (int32_t n = 1; n < 1000000; n += 97) {
        // Steps of 97 days sample the calendar from year 0 to roughly the year 2737 without trying
        // all million counts.
        int16_t day = 0, month = 0, year = 0;
        EVLCNVDBLTODATE(n, &day, &month, &year);
        double back = 0;
        EVLCNVDATETODBL(day, month, year, &back);
        ASSERT_EQ(back, static_cast<double>(n)) << n;
        // The count alone could come out right for a day such as 0 or 32, so the day is also held
        // to 1 to 31.
        ASSERT_GE(day, 1);
        ASSERT_LE(day, 31);
    }
    // The nines prove that a count of 0 is written as 0/0/0 and not skipped.
    int16_t day = 9, month = 9, year = 9;
    EVLCNVDBLTODATE(0.0, &day, &month, &year);
    EXPECT_EQ(day + month + year, 0);
    // The .75 is part of a day and is dropped, not rounded up to the next one.
    EVLCNVDBLTODATE(728000.75, &day, &month, &year);
    double back = 0;
    EVLCNVDATETODBL(day, month, year, &back);
    EXPECT_EQ(back, 728000.0);
}

TEST_F(EvalTest, MillisecondNumbers) {
    double ms = 0;
    EVLCNVTIMETODBL(1, 2, 3, 0, &ms);
    EXPECT_EQ(ms, 3723000.0);
    int16_t h = 0, m = 0, s = 0;
    uint32_t f = 9;
    EVLCNVDBLTOTIME(20.0 * 3600000, &h, &m, &s, &f);
    EXPECT_EQ(h, 20);
    EXPECT_EQ(m + s, 0);
    EXPECT_EQ(f, 0u);
    // Hours are not wrapped at 24, so a caller that needs a time of day has to reduce the number
    // first.
    EVLCNVDBLTOTIME(25.0 * 3600000, &h, &m, &s, &f);
    EXPECT_EQ(h, 25);
    // 3723456 is 3600000 + 120000 + 3000 + 456; what remains below a second goes to the fraction
    // in milliseconds.
    EVLCNVDBLTOTIME(3723456.0, &h, &m, &s, &f);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(s, 3);
    EXPECT_EQ(f, 456u);
}

TEST_F(EvalTest, WeekOfYearAndDesignators) {
    // These weeks follow the day of the year, not the weekday: day / 7 + 1 in whole numbers gives
    // 1 for day 6, 2 for day 7 and 53 for day 366. The first week therefore has six days.
    EXPECT_EQ(kvutl::testing::WeekOfYear(1994, 1, 6), 1);
    EXPECT_EQ(kvutl::testing::WeekOfYear(1994, 1, 7), 2);
    EXPECT_EQ(kvutl::testing::WeekOfYear(1996, 12, 31), 53);
    // Kind 0 leaves the hour alone and does not check it, so 30 passes. Kind 1 accepts hours below
    // 12. Kind 2 adds 12 to hours below 12, keeps 12 and 23, and refuses 24. A refused hour stays
    // unchanged.
    struct Case {
        uint16_t hour;
        int16_t kind;
        int16_t status;
        uint16_t result;
    } cases[] = {{11, 0, 0, 11}, {30, 0, 0, 30}, {0, 1, 0, 0},   {11, 1, 0, 11}, {12, 1, 21030, 12},
                 {0, 2, 0, 12},  {11, 2, 0, 23}, {12, 2, 0, 12}, {23, 2, 0, 23}, {24, 2, 21030, 24}};
    for (const Case& c : cases) {
        // AddAmPm changes the hour in place, so it works on a copy and the row keeps its input for
        // the failure message.
        uint16_t h = c.hour;
        EXPECT_EQ(kvutl::testing::AddAmPm(&h, c.kind), c.status) << c.hour << " " << c.kind;
        EXPECT_EQ(h, c.result) << c.hour << " " << c.kind;
    }
}

}  // namespace
