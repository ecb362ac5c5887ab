// Date formats of connections and of the application's defaults, and the four
// conversions of KVFORMATDATE.
#include <cstring>

#include "application.h"
#include "db_fixture.h"
#include "db_global.h"
#include "entry_layer.h"
#include "kvutl/dates.h"

namespace dbtest {
namespace {

// Checks how date formats are stored and applied: KVSETDATEFORMAT writes them, GetDateFormat reads
// them back from the application's CDbGlobal, and KVFORMATDATE gets its formats as arguments and
// needs no stored state. Expected default patterns come from KV_REFRESHDATE at run time, so the
// tests follow the sandbox's settings. Error boxes are off, so a refused call only returns its
// code.
class DatabaseDates : public DbTest {
protected:
    void SetUp() override {
        // The base must run first: it connects the task and fills app_, which BoxesOff passes on.
        DbTest::SetUp();
        BoxesOff();
    }
    CDbGlobal* Global() { return DbGlobalOf(*RtAppFromHandle(app_)); }
    // Asks for the current short date pattern on each call, so a win.ini written earlier in a test
    // is taken into account.
    static std::string ShortDatePattern() {
        char pattern[kDtPatternBufferSize];
        KV_REFRESHDATE(pattern);
        return pattern;
    }
    kvtest::SqliteDb db_;
};

// One KVFORMATDATE call. Both formats are passed each time, but the conversion decides which one
// counts, so the other may be empty.
struct FormatCase {
    int16_t conversion;
    const char* input;
    const char* display;
    const char* driver;
    int16_t result;
    const char* output;
};

TEST_F(DatabaseDates, FormatDateConvertsBetweenDisplayDriverAndIso) {
    // "12.31.1999" read with the driver format "%m.%d.%Y" gives "1999-12-31". ODBCDATE, in
    // whatever letter case, stands for the ISO form. Unreadable input clears the output and
    // returns a code of its own for each conversion, while the unknown conversion 104 returns 0
    // and writes nothing.
    const FormatCase cases[] = {
        {kDbDateDisplayToIso, "31/12/1999", "%d/%m/%Y", "ODBCDATE", 0, "1999-12-31"},
        {kDbDateDriverToIso, "1999-12-31", "%d/%m/%Y", "ODBCDATE", 0, "1999-12-31"},
        {kDbDateDriverToIso, "12.31.1999", "", "%m.%d.%Y", 0, "1999-12-31"},
        {kDbDateIsoToDisplay, "1999-12-31", "%d.%m.%Y", "", 0, "31.12.1999"},
        {kDbDateIsoToDisplay, "1999-12-31", "odbcdate", "", 0, "1999-12-31"},
        {kDbDateIsoToDriver, "1999-12-31", "", "%Y%m%d", 0, "19991231"},
        {kDbDateIsoToDriver, "1999-12-31", "", "OdbcDate", 0, "1999-12-31"},
        {kDbDateDisplayToIso, "garbage", "%d/%m/%Y", "ODBCDATE", kDbErrFromDisplay, ""},
        {kDbDateDriverToIso, "garbage", "%d/%m/%Y", "ODBCDATE", kDbErrFromDriver, ""},
        {kDbDateIsoToDisplay, "garbage", "%d/%m/%Y", "ODBCDATE", kDbErrToDisplay, ""},
        {kDbDateIsoToDriver, "garbage", "%d/%m/%Y", "ODBCDATE", kDbErrToDriver, ""},
        {104, "1999-12-31", "%d/%m/%Y", "ODBCDATE", 0, "untouched"},
    };
    for (const FormatCase& c : cases) {
        // Prefilled so that an output that was cleared can be told from one that was not written.
        char output[kDbFormatDateMinSize] = "untouched";
        EXPECT_EQ(KVFORMATDATE(c.conversion, c.input, output, sizeof output, c.display, c.driver), c.result)
            << c.conversion << " " << c.input << " " << c.display << " " << c.driver;
        EXPECT_STREQ(output, c.output) << c.conversion << " " << c.input;
    }
}

TEST_F(DatabaseDates, FormatDateNeedsSixtyBytes) {
    char output[kDbFormatDateMinSize] = "untouched";
    // The size is checked before the conversion: one byte under the minimum is refused with the
    // buffer unwritten, although the result needs only 11 bytes.
    EXPECT_EQ(KVFORMATDATE(kDbDateDriverToIso, "1999-12-31", output, kDbFormatDateMinSize - 1, "", "ODBCDATE"),
              kDbErrFormatDateSize);
    EXPECT_STREQ(output, "untouched");
    EXPECT_EQ(KVFORMATDATE(kDbDateDriverToIso, "1999-12-31", output, kDbFormatDateMinSize, "", "ODBCDATE"), 0);
    EXPECT_STREQ(output, "1999-12-31");
}

TEST_F(DatabaseDates, TheDefaultsAndEachConnectionKeepTheirOwnFormats) {
    char display[kDbDateFormatSize], driver[kDbDateFormatSize];
    ASSERT_EQ(Global()->GetDateFormat(nullptr, display, driver), 0);
    EXPECT_STREQ(display, "");
    EXPECT_STREQ(driver, "");
    // An empty format selects the short date pattern, while a null one leaves the stored format as
    // it is.
    EXPECT_EQ(KVSETDATEFORMAT(app_, nullptr, "", nullptr), 0);
    ASSERT_EQ(Global()->GetDateFormat(nullptr, display, driver), 0);
    EXPECT_EQ(display, ShortDatePattern());
    EXPECT_STREQ(driver, "");
    // A name that is no valid name means the defaults too.
    EXPECT_EQ(KVSETDATEFORMAT(app_, "9x", nullptr, "  %Y%m%d  "), 0);
    ASSERT_EQ(Global()->GetDateFormat("9x", display, driver), 0);
    EXPECT_STREQ(driver, "%Y%m%d");

    // A valid name without a connection is an error for both calls and does not fall back to the
    // defaults.
    EXPECT_EQ(KVSETDATEFORMAT(app_, "main", "%d.%m.%Y", nullptr), kDbErrSetDateFormatName);
    EXPECT_EQ(Global()->GetDateFormat("main", display, driver), kDbErrGetDateFormatName);
    ASSERT_EQ(Attach("main", db_.ConnectString()), 0);
    ASSERT_EQ(Global()->GetDateFormat("main", display, driver), 0);
    // A new connection starts with the short date pattern and ODBCDATE, not with the "%Y%m%d" just
    // stored as the default.
    EXPECT_EQ(display, ShortDatePattern());
    EXPECT_STREQ(driver, "ODBCDATE");
    EXPECT_EQ(KVSETDATEFORMAT(app_, "main", " %d.%m.%Y ", nullptr), 0);
    ASSERT_EQ(Global()->GetDateFormat("main", display, driver), 0);
    EXPECT_STREQ(display, "%d.%m.%Y");
    EXPECT_STREQ(driver, "ODBCDATE");
    // Setting the connection's display format has left the defaults alone.
    ASSERT_EQ(Global()->GetDateFormat(nullptr, display, driver), 0);
    EXPECT_STREQ(driver, "%Y%m%d");
}

TEST_F(DatabaseDates, ALongShortDatePatternIsCutToTheField) {
    // The piece has 11 characters, so the loop ends at 19 pieces, 209 characters.
    std::string shortDate;
    while (shortDate.size() < 200) shortDate += "dd/MM/yyyy ";
    WriteSettingsFile("win.ini", "[intl]\nsShortDate=" + shortDate + "\n");
    std::string pattern = ShortDatePattern();
    // If the pattern fitted the field, the checks below would not show any cutting.
    ASSERT_GT(pattern.size(), static_cast<size_t>(kDbDateFormatSize - 1)) << pattern;
    const std::string bounded = pattern.substr(0, kDbDateFormatSize - 1);

    // A blank driver format counts as empty after trimming and takes the short date pattern too.
    EXPECT_EQ(KVSETDATEFORMAT(app_, nullptr, "", " "), 0);
    char display[kDbDateFormatSize], driver[kDbDateFormatSize];
    ASSERT_EQ(Global()->GetDateFormat(nullptr, display, driver), 0);
    EXPECT_EQ(display, bounded);
    EXPECT_EQ(driver, bounded);

    ASSERT_EQ(Attach("main", db_.ConnectString()), 0);
    ASSERT_EQ(Global()->GetDateFormat("main", display, driver), 0);
    EXPECT_EQ(display, bounded);
    // Formats given by the caller are bounded like the pattern, leaving room for the terminator.
    std::string longFormat(100, 'x');
    EXPECT_EQ(KVSETDATEFORMAT(app_, "main", longFormat.c_str(), longFormat.c_str()), 0);
    ASSERT_EQ(Global()->GetDateFormat("main", display, driver), 0);
    EXPECT_EQ(std::string(driver), longFormat.substr(0, kDbDateFormatSize - 1));
}

}  // namespace
}  // namespace dbtest
