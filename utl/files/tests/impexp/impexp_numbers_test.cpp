// The number routines of the formats (fixed-width integers, integer parsing,
// decimal fields), the forced file extension, the DBF header year and the
// worksheet day serial.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "kvutl/impexp.h"
#include "kvutl/testing.h"

namespace {

// Calls the formats' small conversion routines directly through kvutl::testing, without a handle
// or a file, mostly from tables of inputs and expected results. The routines that format numbers
// fill a field of a given width, so their output is compared over that width and not as a
// terminated string. Refused numbers are checked by status code.
struct FormatLongCase {
    int32_t value;
    int16_t width;
    int16_t status;
    const char* text;  // the width's characters
};

TEST(ImpFormatLong, Table) {
    // A value too wide still leaves its low digits with the error: 12345 in 4 places gives 2345,
    // and -15 in 2 gives -5, the sign taking one place. INT32_MIN fails even at width 12; its
    // magnitude does not fit int32_t. A null text means the output is not compared.
    const FormatLongCase cases[] = {
        {12, 4, 0, "0012"},
        {-12, 4, 0, "-012"},
        {0, 3, 0, "000"},
        {12345, 4, IMPEXP_BAD_VALUE, "2345"},
        {7, 1, 0, "7"},
        {1, 10, 0, "0000000001"},
        {2147483647, 10, 0, "2147483647"},
        {-5, 2, 0, "-5"},
        {-15, 2, IMPEXP_BAD_VALUE, "-5"},
        {INT32_MIN, 12, IMPEXP_BAD_VALUE, nullptr},
        {-1, 0, IMPEXP_BAD_VALUE, nullptr},
        {0, 0, 0, ""},
    };
    for (const auto& c : cases) {
        char out[16];
        std::memset(out, '#', sizeof out);
        EXPECT_EQ(kvutl::testing::FormatLong(out, c.value, c.width), c.status) << c.value << "/" << c.width;
        if (c.text) {
            EXPECT_EQ(std::string(out, c.width), c.text) << c.value << "/" << c.width;
        }
        // For width 0 this is the first character, so nothing may be written at all.
        EXPECT_EQ(out[c.width > 0 ? c.width : 0], '#') << "no terminator is written";
    }
}

struct ParseLongCase {
    const char* text;
    int16_t length;  // -1: the text's length
    int16_t status;
    int32_t value;
};

TEST(ImpParseLong, Table) {
    // Parsing skips leading blanks, takes a sign and stops at the first non-digit; without digits
    // the result is 0 and no error. 4294967296 is 2 to the 32nd and would wrap to 0, so it catches
    // a missing overflow check.
    const ParseLongCase cases[] = {
        {"  -0042x", -1, 0, -42},
        {"+7", -1, 0, 7},
        {"", -1, 0, 0},
        {"     ", -1, 0, 0},
        {"2147483647", -1, 0, 2147483647},
        {"2147483648", -1, IMPEXP_BAD_VALUE, 0},
        {"-2147483648", -1, 0, INT32_MIN},
        {"-2147483649", -1, IMPEXP_BAD_VALUE, 0},
        {"4294967296", -1, IMPEXP_BAD_VALUE, 0},
        {"000000000000000123", -1, 0, 123},
        {"12345", 3, 0, 123},
        {"0000000003", 10, 0, 3},
        {"abc", -1, 0, 0},
        {"-", -1, 0, 0},
    };
    for (const auto& c : cases) {
        int32_t value = 99;
        int16_t length = c.length < 0 ? static_cast<int16_t>(std::strlen(c.text)) : c.length;
        int16_t rc = kvutl::testing::ParseLong(c.text, length, &value);
        EXPECT_EQ(rc, c.status) << '"' << c.text << '"';
        // After an error the value is not checked, so the 0 in those rows promises nothing.
        if (rc == 0) {
            EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        }
    }
}

struct FormatDecimalCase {
    const char* text;
    int32_t width;
    int16_t scale;
    int16_t status;
    const char* field;
};

TEST(ImpFormatDecimal, Table) {
    // Integer places are the width less the scale and the point: 8 - 2 - 1 = 5. Scale 0 needs no
    // point, so 7 fits a width of 1.
    const FormatDecimalCase cases[] = {
        {"12.5", 8, 2, 0, "   12.50"},
        {"-3", 5, 0, 0, "   -3"},
        {"12.345", 8, 2, IMPEXP_BAD_ARGUMENT, nullptr},  // more decimals than the scale
        {"123456", 8, 2, IMPEXP_BAD_ARGUMENT, nullptr},  // integer part does not fit 5 places
        {"12345", 8, 2, 0, "12345.00"},
        {".5", 6, 2, 0, "  0.50"},
        {"", 4, 0, 0, "   0"},
        {"7", 1, 0, 0, "7"},
        {"   12.50", 8, 2, 0, "   12.50"},  // a padded field read from another file
        {"0.1234", 6, 4, 0, "0.1234"},
    };
    for (const auto& c : cases) {
        char out[32];
        std::memset(out, '#', sizeof out);
        int16_t rc =
            kvutl::testing::FormatDecimal(out, c.width, c.scale, c.text, static_cast<int32_t>(std::strlen(c.text)));
        EXPECT_EQ(rc, c.status) << c.text;
        if (c.field) {
            EXPECT_EQ(std::string(out, c.width), c.field) << c.text;
        }
    }
}

TEST(ImpFileName, ExtensionOfTheLastComponentOnly) {
    const struct {
        const char* name;
        const char* out;
    } cases[] = {
        {"sales", "sales.DBF"},
        {"sales.dbf", "sales.dbf"},  // the format's extension in any case is kept
        {"sales.Dbf", "sales.Dbf"},
        {"sales.dbt", "sales.DBF"},
        {"data.d/sales", "data.d/sales.DBF"},  // a directory with a "." keeps its name
        {"data.d/sales.txt", "data.d/sales.DBF"},
        {"/tmp/a.b/c.d/out", "/tmp/a.b/c.d/out.DBF"},
        {"my.table.dbf", "my.table.dbf"},
        {"my.table.txt", "my.table.DBF"},
    };
    for (const auto& c : cases) {
        char out[256];
        // out is read next and has no initial value, so the test must stop on failure.
        ASSERT_TRUE(kvutl::testing::ReplaceExtension(c.name, "DBF", out, sizeof out));
        EXPECT_STREQ(out, c.out);
    }
}

TEST(ImpDbfHeaderYear, YearsSince1900AndTwoDigits) {
    // From 100 on the number adds to 1900, as 124 gives 2024; below that 96 stays 1996 but 24 is
    // taken as 2024.
    EXPECT_EQ(kvutl::testing::DbfHeaderYear(124), 2024);
    EXPECT_EQ(kvutl::testing::DbfHeaderYear(96), 1996);
    EXPECT_EQ(kvutl::testing::DbfHeaderYear(100), 2000);
    EXPECT_EQ(kvutl::testing::DbfHeaderYear(24), 2024);  // a writer that kept two digits
}

TEST(ImpWk1Serial, Table) {
    // Day 1 is 1900-01-01, so February 28 is 31 + 28 = 59, yet March 1 is 61: the worksheet
    // calendar counts a February 29 in 1900, and later serials include that extra day.
    const struct {
        const char* date;
        int32_t serial;
    } cases[] = {
        {"1900-01-01", 1},     {"1900-02-28", 59},    {"1900-03-01", 61},    {"1996-03-07", 35131},
        {"2000-02-29", 36585}, {"2000-03-01", 36586}, {"1999-12-31", 36525}, {"2100-02-28", 73109},
    };
    for (const auto& c : cases) EXPECT_EQ(kvutl::testing::Wk1DaySerial(c.date), c.serial) << c.date;
    EXPECT_EQ(kvutl::testing::Wk1DaySerial("2000-13-01"), -1);
}

}  // namespace
