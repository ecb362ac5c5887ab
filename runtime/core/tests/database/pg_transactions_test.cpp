// The ODBC layer on PostgreSQL through the shared library: transactions seen
// from a second connection, capabilities read from the driver, and an option
// the driver refuses.
#include <cstring>

#include "db_fixture.h"

namespace dbtest {
namespace {

// Each case attaches the same PostgreSQL database under the name "pg" and checks what the exports
// answer. The helper that supplies the connect string is built after the base fixture and dropped
// after the base teardown, so it outlives the application side of the case. SetUp leaves message
// boxes off; a case that reads one has to turn them on.
class DatabasePg : public DbTest {
protected:
    void SetUp() override {
        KVTEST_REQUIRE_POSTGRES();
        DbTest::SetUp();
        BoxesOff();
        pg_ = std::make_unique<kvtest::PgDatabase>();
    }
    void TearDown() override {
        DbTest::TearDown();
        pg_.reset();
    }
    std::unique_ptr<kvtest::PgDatabase> pg_;
};

TEST_F(DatabasePg, TransactionsCommitAndRollBack) { CheckTransactions(app_, pg_->ConnectString()); }

TEST_F(DatabasePg, CapabilitiesAreReadFromTheDriver) {
    DbOdbcHandle hdbc = nullptr;
    ASSERT_EQ(Attach("pg", pg_->ConnectString(), &hdbc), 0);
    EXPECT_EQ(InfoText(hdbc, InfoDbmsName()), "PostgreSQL");
    intptr_t caps = 0, quote = 0;
    ASSERT_EQ(KVGETHANDLE(app_, "pg", &caps, kDbHandleCapabilities), 0);
    EXPECT_TRUE(caps & kDbModeQuoteNames);
    EXPECT_TRUE(caps & kDbModeOuterJoins);
    // Comparing the masked value with the whole set needs all the default bits; a truth test would
    // pass with just one.
    EXPECT_EQ(caps & kDbDefaultEnables, static_cast<intptr_t>(kDbDefaultEnables));
    ASSERT_EQ(KVGETHANDLE(app_, "pg", &quote, kDbHandleQuoteChars), 0);
    EXPECT_EQ(quote, '"');
    EXPECT_EQ(Attach("pg", pg_->ConnectString()), 0);
    // Attaching "pg" twice still takes one detach: the first answers 1, the next finds nothing and
    // answers 0.
    EXPECT_EQ(KVDETACHDATABASE(app_, "pg"), 1);
    EXPECT_EQ(KVDETACHDATABASE(app_, "pg"), 0);
}

TEST_F(DatabasePg, AnOptionTheDriverRefusesIsReportedWithItsDiagnostics) {
    ASSERT_EQ(Attach("pg", pg_->ConnectString()), 0);
    EXPECT_EQ(KVSETCONNECTOPTION(app_, "pg", 9999, 1, nullptr), kDbErrOdbcCall);
    std::vector<CDbErrorRecord> queued = DrainErrors();
    ASSERT_FALSE(queued.empty());
    EXPECT_STREQ(queued[0].SqlState, "IM001");
    EXPECT_NE(std::strstr(queued[0].Message, "Unknown connect option"), nullptr) << queued[0].Message;
}

TEST_F(DatabasePg, AWrongPasswordIsRefusedWithoutShowingIt) {
    std::string connect = pg_->ConnectString();
    size_t at = connect.find("PWD=");
    ASSERT_NE(at, std::string::npos);
    // Inserted right behind the four characters of "PWD=", so PWD=abc becomes PWD=wrongabc and
    // "wrong" is the text to look for in the box.
    connect.insert(at + 4, "wrong");
    ASSERT_EQ(KVSETAPPMODE(app_, nullptr, 1), 0);
    EXPECT_EQ(Attach("pg", connect), kDbErrConnectFailed);
    std::vector<win::ShownBox> boxes = BoxesCaptioned("SQL DATABASE Error");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.find("wrong"), std::string::npos) << boxes[0].text;
}

}  // namespace
}  // namespace dbtest
