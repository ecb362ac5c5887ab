// KV_CONVERTDATE, KV_CONVERTTIME and KV_CONVERTDATETIME: recognised shapes,
// caller's patterns both ways, names, twelve-hour clocks, two-digit years,
// partial results and the refusals.
#include <cstring>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "kvtest/clock.h"
#include "kvutl/dates.h"
#include "win/kernel.h"

namespace {

// Noon of 15 June 2011 in local time: the "now" behind fields a text leaves out.
std::time_t FixedNow() { return kvtest::LocalTime(2011, 6, 15, 12, 34, 56); }

// Fixture whose clock starts at FixedNow for each test, since gtest builds a new fixture object
// per TEST_F. Expected values lean on that moment: "3/5" read without a year gives 2011, and
// "12:30 am" read without seconds gives 00:30:56. Changing FixedNow means changing those rows too.
class DateConvert : public ::testing::Test {
protected:
    win::TestClock clock_{0, FixedNow()};
};

// Pads the year to four digits, so year 94 shows as "0094" and can't be taken for 1994. The fields
// are printed unchecked, which lets a test look at an impossible date such as 1994-02-30 after a
// failed call.
std::string DateText(const EvlDateStruct& d) {
    char b[32];
    std::snprintf(b, sizeof b, "%04d-%02u-%02u", d.year, d.month, d.day);
    return b;
}
// Shows the hour on the 24-hour clock just as the structure holds it, so a wrong am/pm shift is
// visible in the text.
std::string TimeText(const EvlTimeStruct& t) {
    char b[32];
    std::snprintf(b, sizeof b, "%02u:%02u:%02u", t.hour, t.minute, t.second);
    return b;
}

// One conversion from text. The date is null in rows that expect -1, so it may only be compared
// after rc has been found to be 0.
struct ParseDateCase {
    const char* text;
    int16_t kind;
    const char* pattern;
    int16_t rc;
    const char* date;
};

// The rows without a pattern show how the order of day and month is settled: "3-5-1994" is read
// month first, "25/12/1994" day first because 25 can't be a month, and "13-13-1994" fails because
// neither order fits.
TEST_F(DateConvert, TextToDate) {
    const ParseDateCase rows[] = {
        {"1994-03-05", DTCNV_AUTOTEXT, nullptr, 0, "1994-03-05"},
        {"3-5-1994", DTCNV_AUTOTEXT, nullptr, 0, "1994-03-05"},
        {"25/12/1994", DTCNV_AUTOTEXT, nullptr, 0, "1994-12-25"},
        {"13-13-1994", DTCNV_AUTOTEXT, nullptr, -1, nullptr},
        {"35-1-1994", DTCNV_AUTOTEXT, nullptr, -1, nullptr},
        {"x1994", DTCNV_AUTOTEXT, nullptr, -1, nullptr},
        {"5.3.94", DTCNV_TEXT, "%d.%m.%Y", 0, "0094-03-05"},  // no century for %Y
        {"3/5/94", DTCNV_TEXT, "%m/%d/%y", 0, "1994-03-05"},
        // Two-digit years: 00-29 are 2000-2029, 30-99 are 1930-1999.
        {"3/5/05", DTCNV_TEXT, "%m/%d/%y", 0, "2005-03-05"},
        {"3/5/29", DTCNV_TEXT, "%m/%d/%y", 0, "2029-03-05"},
        {"3/5/30", DTCNV_TEXT, "%m/%d/%y", 0, "1930-03-05"},
        {"3/5/0", DTCNV_TEXT, "%m/%d/%y", 0, "2000-03-05"},
        {"2/29/00", DTCNV_TEXT, "%m/%d/%y", 0, "2000-02-29"},
        {"3/5", DTCNV_TEXT, "%m/%d/%y", 0, "2011-03-05"},  // the year of now
        // The day is checked against its month, leap years included.
        {"2/30/94", DTCNV_TEXT, "%m/%d/%y", -1, nullptr},
        {"2/29/94", DTCNV_TEXT, "%m/%d/%y", -1, nullptr},
        {"2/29/96", DTCNV_TEXT, "%m/%d/%y", 0, "1996-02-29"},
        {"2/29/1900", DTCNV_TEXT, "%m/%d/%Y", -1, nullptr},
        {"4/31/1994", DTCNV_TEXT, "%m/%d/%Y", -1, nullptr},
        {"13/1/1994", DTCNV_TEXT, "%m/%d/%Y", -1, nullptr},
        {"0/1/1994", DTCNV_TEXT, "%m/%d/%Y", -1, nullptr},
        {"September 9, 1994", DTCNV_TEXT, "%B %d, %Y", 0, "1994-09-09"},
        {"sEp 9 1994", DTCNV_TEXT, "%b %d %Y", 0, "1994-09-09"},
        {"Friday, 9 Sep 1994", DTCNV_TEXT, "%A, %d %b %Y", 0, "1994-09-09"},
        {"fri 9 Sep 1994", DTCNV_TEXT, "%a %d %b %Y", 0, "1994-09-09"},
        {"Sept 9 1994", DTCNV_TEXT, "%B %d %Y", -1, nullptr},
        {"1994-03-05", DTCNV_TEXT, "%Y-%q-%d", -1, nullptr},  // unknown code
        {"x/5/94", DTCNV_TEXT, "%m/%d/%y", -1, nullptr},      // no digit for %m
    };
    for (const ParseDateCase& r : rows) {
        SCOPED_TRACE(r.text);
        EvlDateStruct d{};
        // A wrong return code ends the whole test here, and the trace above names the row by its
        // text.
        ASSERT_EQ(KV_CONVERTDATE(r.text, r.kind, &d, DTCNV_STRUCT, r.pattern), r.rc);
        if (r.rc == 0) {
            EXPECT_EQ(DateText(d), r.date);
        }
    }
}

TEST_F(DateConvert, FailedPatternParseStillFillsTheStructure) {
    // 1-1-1 matches neither the text nor the clock, so whatever the call writes can be told from
    // what was there before.
    EvlDateStruct d{1, 1, 1};
    // Reading stops at month 13, so the 05 behind it is not taken either: the day expected below
    // is 15, from the clock.
    EXPECT_EQ(KV_CONVERTDATE("1994-13-05", DTCNV_TEXT, &d, DTCNV_STRUCT, "%Y-%m-%d"), -1);
    EXPECT_EQ(DateText(d), "1994-06-15");  // the year read, the rest of now
    // A recognised shape that fails writes nothing.
    d = EvlDateStruct{1, 1, 1};
    EXPECT_EQ(KV_CONVERTDATE("13-13-1994", DTCNV_AUTOTEXT, &d, DTCNV_STRUCT, nullptr), -1);
    // Without the reset, the structure would still hold 1994-06-15 from the first call and this
    // check would prove nothing.
    EXPECT_EQ(DateText(d), "0001-01-01");
}

// One conversion to text. As with the parse rows, the text is null where -1 is expected and must
// not be compared then.
struct FormatDateCase {
    EvlDateStruct date;
    const char* pattern;
    int16_t rc;
    const char* text;
};

// The weekday is worked out from the date, as the structure doesn't carry one, and time codes
// print zeros because a date has no time. An unknown code is treated differently from parsing:
// here "%x" just yields "x", while "%q" in a parse pattern makes the call fail.
TEST_F(DateConvert, DateToText) {
    const FormatDateCase rows[] = {
        {{1994, 3, 5}, "%Y-%m-%d", 0, "1994-03-05"},
        {{1994, 9, 5}, "%B|%b", 0, "September|Sep"},
        {{1992, 2, 9}, "%A %a", 0, "Sunday Sun"},
        {{1994, 3, 5}, "%A", 0, "Saturday"},
        {{1994, 3, 5}, "%d.%m.%y %H:%M:%S", 0, "05.03.94 00:00:00"},
        {{2005, 3, 5}, "%y", 0, "05"},
        {{94, 3, 5}, "%Y|%y", 0, "0094|94"},
        {{1994, 3, 5}, "100%% %x", 0, "100% x"},
        {{1993, 2, 29}, "%Y", -1, nullptr},
        {{1994, 13, 1}, "%Y", -1, nullptr},
    };
    for (const FormatDateCase& r : rows) {
        SCOPED_TRACE(r.pattern);
        char out[kDtMaxFormatted] = "unchanged";
        ASSERT_EQ(KV_CONVERTDATE(&r.date, DTCNV_STRUCT, out, DTCNV_TEXT, r.pattern), r.rc);
        if (r.rc == 0) {
            EXPECT_STREQ(out, r.text);
        }
    }
}

TEST_F(DateConvert, FormattedTextStaysBelowSixtyCharacters) {
    // September has the longest English month name, nine letters, which the last check of this
    // test needs.
    const EvlDateStruct d{1994, 9, 5};
    char out[kDtMaxFormatted];
    const std::string fiftyNine(59, 'x');
    // A pattern without percent signs is copied as it stands, so its length is exactly the length
    // of the result.
    ASSERT_EQ(KV_CONVERTDATE(&d, DTCNV_STRUCT, out, DTCNV_TEXT, fiftyNine.c_str()), 0);
    EXPECT_EQ(std::string(out), fiftyNine);
    const std::string sixty(60, 'x');
    EXPECT_EQ(KV_CONVERTDATE(&d, DTCNV_STRUCT, out, DTCNV_TEXT, sixty.c_str()), -1);
    // A name that would pass the limit fails too.
    const std::string nearly = std::string(52, 'x') + "%B";
    // The limit applies to the expanded text, not to the pattern: 54 pattern characters become 52
    // + 9 = 61.
    EXPECT_EQ(KV_CONVERTDATE(&d, DTCNV_STRUCT, out, DTCNV_TEXT, nearly.c_str()), -1);
}

// The calls each spoil one thing: a null source, a null target, DTCNV_AUTOTEXT as the output kind,
// an input kind of 3, or a text side without a pattern.
TEST_F(DateConvert, RefusedCallsWriteNothing) {
    EvlDateStruct d{7, 7, 7};
    char text[kDtMaxFormatted] = "keep";
    EXPECT_EQ(KV_CONVERTDATE(nullptr, DTCNV_AUTOTEXT, &d, DTCNV_STRUCT, nullptr), -1);
    EXPECT_EQ(KV_CONVERTDATE("1994-03-05", DTCNV_AUTOTEXT, nullptr, DTCNV_STRUCT, nullptr), -1);
    EXPECT_EQ(KV_CONVERTDATE("1994-03-05", DTCNV_AUTOTEXT, &d, DTCNV_AUTOTEXT, nullptr), -1);
    EXPECT_EQ(KV_CONVERTDATE("1994-03-05", 3, &d, DTCNV_STRUCT, nullptr), -1);
    // The same text converts under DTCNV_AUTOTEXT, so the missing pattern is what causes the
    // refusal.
    EXPECT_EQ(KV_CONVERTDATE("1994-03-05", DTCNV_TEXT, &d, DTCNV_STRUCT, nullptr), -1);
    // Text output needs a pattern in all three exports, even when the input is recognised by its
    // shape.
    EXPECT_EQ(KV_CONVERTDATE("1994-03-05", DTCNV_AUTOTEXT, text, DTCNV_TEXT, nullptr), -1);
    EXPECT_EQ(KV_CONVERTTIME("10:00:00", DTCNV_AUTOTEXT, text, DTCNV_TEXT, nullptr), -1);
    EXPECT_EQ(KV_CONVERTDATETIME("1994-03-05 10:00", DTCNV_AUTOTEXT, text, DTCNV_TEXT, nullptr), -1);
    // Both targets are checked once, after all the calls, so a write by any of them would show.
    EXPECT_EQ(DateText(d), "0007-07-07");
    EXPECT_STREQ(text, "keep");
}

// One time conversion. The time is null for rows that fail, where the test expects midnight
// instead.
struct TimeCase {
    const char* text;
    int16_t kind;
    const char* pattern;
    int16_t rc;
    const char* time;
};

// On the twelve-hour clock 12 am becomes hour 0, 12 pm stays 12, and 1 pm becomes 1 + 12 = 13.
// Where the pattern has no seconds, the 56 comes from the fixture's clock.
TEST_F(DateConvert, TextToTime) {
    const TimeCase rows[] = {
        {"12:30 am", DTCNV_TEXT, "%I:%M %p", 0, "00:30:56"},
        {"12:30 pm", DTCNV_TEXT, "%I:%M %p", 0, "12:30:56"},
        {"1:00 pm", DTCNV_TEXT, "%I:%M %p", 0, "13:00:56"},
        {"1:00 PM", DTCNV_TEXT, "%H:%M %p", 0, "13:00:56"},  // %H reads as %I beside %p
        {"13:00 pm", DTCNV_TEXT, "%H:%M %p", -1, nullptr},
        {"1:00 xm", DTCNV_TEXT, "%I:%M %p", -1, nullptr},
        {"23:59:58", DTCNV_TEXT, "%H:%M:%S", 0, "23:59:58"},
        {"24:00:00", DTCNV_TEXT, "%H:%M:%S", -1, nullptr},
        {"10:60:00", DTCNV_TEXT, "%H:%M:%S", -1, nullptr},
        {"13:05:10", DTCNV_AUTOTEXT, nullptr, 0, "13:05:10"},
        {"1:05:10PM", DTCNV_AUTOTEXT, nullptr, 0, "13:05:10"},
        {"12:05:10am", DTCNV_AUTOTEXT, nullptr, 0, "00:05:10"},
    };
    for (const TimeCase& r : rows) {
        SCOPED_TRACE(r.text);
        // The nines make sure that the zeros expected after a failure were written by the call
        // itself. This differs from dates, where a failed pattern leaves fields of now behind.
        EvlTimeStruct t{9, 9, 9};
        ASSERT_EQ(KV_CONVERTTIME(r.text, r.kind, &t, DTCNV_STRUCT, r.pattern), r.rc);
        EXPECT_EQ(TimeText(t), r.rc == 0 ? r.time : "00:00:00");  // a failure leaves the zeros
    }
}

// Hour 13 prints as 13 - 12 = 01, and noon stays 12, but the hour after midnight prints as 00 and
// not 12. As in parsing, %H turns into the twelve-hour form when %p is in the pattern.
TEST_F(DateConvert, TimeToText) {
    struct Row {
        EvlTimeStruct time;
        const char* pattern;
        const char* text;
    } rows[] = {
        {{0, 30, 0}, "%I:%M %p", "00:30 AM"},
        {{13, 5, 0}, "%I:%M %p", "01:05 PM"},
        {{12, 0, 0}, "%I:%M %p", "12:00 PM"},
        {{13, 5, 0}, "%H:%M %p", "01:05 PM"},
        {{13, 5, 7}, "%H:%M:%S", "13:05:07"},
        {{13, 5, 7}, "%Y-%m-%d %A", "1900-01-01 Monday"},  // no date: 1 January 1900
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        char out[kDtMaxFormatted];
        ASSERT_EQ(KV_CONVERTTIME(&r.time, DTCNV_STRUCT, out, DTCNV_TEXT, r.pattern), 0);
        EXPECT_STREQ(out, r.text);
    }
}

TEST_F(DateConvert, CallersPatternIsNeverWritten) {
    // The array is writable and holds %H beside %p, which is read as %I, so swapping the letter in
    // place would show up in the comparison below.
    char pattern[] = "%H:%M %p";
    EvlTimeStruct t{};
    ASSERT_EQ(KV_CONVERTTIME("1:15 pm", DTCNV_TEXT, &t, DTCNV_STRUCT, pattern), 0);
    EXPECT_STREQ(pattern, "%H:%M %p");
    EXPECT_EQ(TimeText(t), "13:15:56");
    // A pattern in read-only storage works as well.
    char out[kDtMaxFormatted];
    static const char kConst[] = "%H:%M%p";
    // The input is the 13:15:56 left by the first call, which is why that call is asserted.
    ASSERT_EQ(KV_CONVERTTIME(&t, DTCNV_STRUCT, out, DTCNV_TEXT, kConst), 0);
    EXPECT_STREQ(out, "01:15PM");
}

TEST_F(DateConvert, Timestamps) {
    EvlTimestampStruct ts{};
    ASSERT_EQ(KV_CONVERTDATETIME("1994-03-05 13:45", DTCNV_AUTOTEXT, &ts, DTCNV_STRUCT, nullptr), 0);
    EXPECT_EQ(DateText({ts.year, ts.month, ts.day}), "1994-03-05");
    EXPECT_EQ(TimeText({ts.hour, ts.minute, ts.second}), "13:45:56");  // seconds of now
    EXPECT_EQ(ts.fraction, 0u);
    // The structure is reused, so every date field must be overwritten. The leading 25 forces the
    // day-first reading.
    ASSERT_EQ(KV_CONVERTDATETIME("25-12-1994 08:05", DTCNV_AUTOTEXT, &ts, DTCNV_STRUCT, nullptr), 0);
    EXPECT_EQ(DateText({ts.year, ts.month, ts.day}), "1994-12-25");

    const EvlTimestampStruct in{1994, 3, 5, 13, 45, 10, 500000};
    char out[kDtMaxFormatted];
    // Hour 13 becomes 01 with PM, and the fraction doesn't appear in the text.
    ASSERT_EQ(KV_CONVERTDATETIME(&in, DTCNV_STRUCT, out, DTCNV_TEXT, "%d.%m.%Y %I:%M:%S%p"), 0);
    EXPECT_STREQ(out, "05.03.1994 01:45:10PM");
    EvlTimestampStruct copy{};
    // Copying from structure to structure needs no pattern.
    ASSERT_EQ(KV_CONVERTDATETIME(&in, DTCNV_STRUCT, &copy, DTCNV_STRUCT, nullptr), 0);
    EXPECT_EQ(copy.fraction, 500000u);  // a structure keeps its fraction

    EvlTimestampStruct partial{};
    // Day 30 is acceptable as a number and fails only against February, after the rest of the text
    // has been read. That is why hour 10 arrives below, where the clock would have given 12,
    // unlike the month 13 case, which stops at once.
    EXPECT_EQ(KV_CONVERTDATETIME("1994-02-30 10:00", DTCNV_TEXT, &partial, DTCNV_STRUCT, "%Y-%m-%d %H:%M"), -1);
    EXPECT_EQ(DateText({partial.year, partial.month, partial.day}), "1994-02-30");
    EXPECT_EQ(partial.hour, 10);
}

}  // namespace
