// The queue of ODBC diagnostics: what a failed connect leaves for KVGETERROR or
// shows in the error box, the queue's bound, passwords kept out of every text,
// and the commit prompt of an invalid transaction state (produced through the
// diagnostics reader, since no driver here reports it).
#include <cstring>
#include <sstream>

#include "application.h"
#include "control_services.h"
#include "db_fixture.h"
#include "db_global.h"
#include "entry_layer.h"
#include "rt_testing.h"

namespace dbtest {
namespace {

// Provokes ODBC failures with an unknown data source or a refused access mode, then checks where
// the diagnostics end up: in the KVGETERROR queue, in the error box or in the trace. Trace lines
// are collected in this one static list, because the trace hook is a plain function pointer and
// cannot carry a fixture's state. The fixture empties the list and installs the hook before each
// test. The commit tests also swap the diagnostics reader, which has to happen after the attach
// and before the failing call.
std::vector<std::string>& Traces() {
    static std::vector<std::string> lines;
    return lines;
}

// Saves both hooks and puts them back, since they are not tied to one application and would
// otherwise carry over into later tests.
class DatabaseDiagnostics : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        savedTrace_ = rttest::TraceTapHook();
        Traces().clear();
        rttest::TraceTapHook() = [](CRtApplication&, const char* text) { Traces().push_back(text); };
        // Level 1 is enough for the "Error No" lines that the commit tests search for.
        RtAppFromHandle(app_)->traceLevel = 1;
    }
    void TearDown() override {
        // The reader goes back before the base disconnects, so diagnostics read during the
        // disconnect are not rewritten. The trace hook is restored last and still collects what
        // the disconnect traces.
        rttest::DiagnosticReaderHook() = savedReader_;
        DbTest::TearDown();
        rttest::TraceTapHook() = savedTrace_;
    }
    bool Traced(const std::string& part) const {
        for (const std::string& line : Traces())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    kvtest::SqliteDb db_;
    // Taken when the fixture is constructed, before a test body can replace the reader.
    rttest::DiagnosticReader savedReader_ = rttest::DiagnosticReaderHook();
    void (*savedTrace_)(CRtApplication&, const char*) = nullptr;
};

constexpr const char kMissingDsn[] = "DSN=doesnotexist";
constexpr int16_t kAccessMode = 101;    // SQL_ACCESS_MODE
constexpr int32_t kBadAccessMode = 77;  // refused by the driver manager

TEST_F(DatabaseDiagnostics, AFailedConnectLeavesItsDiagnosticsWhenBoxesAreOff) {
    BoxesOff();
    EXPECT_EQ(Attach("x", kMissingDsn), kDbErrConnectFailed);
    EXPECT_TRUE(BoxesCaptioned("SQL DATABASE Error").empty());
    CDbErrorRecord record{};
    // KVGETERROR returns 1 when it hands out a record and 0 when the queue is empty.
    ASSERT_EQ(KVGETERROR(app_, &record), 1);
    EXPECT_STREQ(record.SqlState, "IM002");
    EXPECT_NE(std::strstr(record.Message, "Data source name not found"), nullptr) << record.Message;
    EXPECT_EQ(record.ReturnCode, SQL_ERROR);
    EXPECT_EQ(record.Queued, -1);
    EXPECT_EQ(record.InterfaceVersion, kRtInterfaceVersion);
    EXPECT_NE(record.Hdbc, nullptr);
    EXPECT_EQ(record.Hstmt, nullptr);
    // The record keeps the error count of the moment it was queued. The failed attach goes on to
    // raise the count to 2, which the empty answer below reports.
    EXPECT_EQ(record.ErrorCount, 1);
    DrainErrors();
    // Filled with junk to prove that an empty answer still writes the fields: texts and handles
    // are cleared, while the version, error count and major state are filled in.
    std::memset(&record, 'x', sizeof record);
    ASSERT_EQ(KVGETERROR(app_, &record), 0);
    EXPECT_STREQ(record.SqlState, "");
    EXPECT_STREQ(record.Message, "");
    EXPECT_EQ(record.Queued, 0);
    EXPECT_EQ(record.Hdbc, nullptr);
    EXPECT_EQ(record.ErrorCount, 2);  // the failed call, and the failed connect
    EXPECT_EQ(record.InterfaceVersion, kRtInterfaceVersion);
    EXPECT_EQ(record.MajorState, RtAppFromHandle(app_)->majorState);
}

TEST_F(DatabaseDiagnostics, TheErrorBoxTakesTheDiagnosticsWhenBoxesAreOn) {
    EXPECT_EQ(Attach("x", kMissingDsn), kDbErrConnectFailed);
    std::vector<win::ShownBox> boxes = BoxesCaptioned("SQL DATABASE Error");
    ASSERT_EQ(boxes.size(), 1u);
    const std::string& text = boxes[0].text;
    // A search with rfind from position 0 matches only at the start, so this tests the beginning
    // of the text.
    EXPECT_EQ(text.rfind("Error No -11095 - Data Base Error\n\r", 0), 0u) << text;
    EXPECT_NE(text.find(" \n\r Error Info: x , DSN=doesnotexist"), std::string::npos) << text;
    EXPECT_NE(text.find("\n\rIM002 0--[unixODBC][Driver Manager]Data source name not found"), std::string::npos)
        << text;
    CDbErrorRecord record{};
    // The box has used up the diagnostics, so nothing is left for KVGETERROR.
    EXPECT_EQ(KVGETERROR(app_, &record), 0);
}

TEST_F(DatabaseDiagnostics, PasswordsNeverReachTheBoxTheTraceOrTheDump) {
    // Raised from the fixture's 1 so that the search for the password is not limited to the lines
    // of level 1.
    RtAppFromHandle(app_)->traceLevel = 9;
    EXPECT_EQ(Attach("x", "DSN=doesnotexist;UID=me;PWD=s3cret"), kDbErrConnectFailed);
    std::vector<win::ShownBox> boxes = BoxesCaptioned("SQL DATABASE Error");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.find("s3cret"), std::string::npos) << boxes[0].text;
    // The keyword stays and only its value is dropped.
    EXPECT_NE(boxes[0].text.find("UID=me;PWD="), std::string::npos) << boxes[0].text;

    char completed[300] = "";
    // The password is added to a connect string that works, so that the dump below has a live
    // connection to describe.
    std::string connect = db_.ConnectString() + "PWD=s3cret;";
    // Called directly because the Attach helper discards the completed string, which is examined
    // here.
    ASSERT_EQ(
        KVATTACHDATABASE(app_, "main", connect.c_str(), nullptr, nullptr, 0, completed, sizeof completed, nullptr, 0),
        0);
    EXPECT_NE(std::string(completed).find("PWD=s3cret"), std::string::npos) << completed;  // unchanged for the caller
    std::ostringstream dump;
    RtAppFromHandle(app_)->Dump(&dump, 1);
    EXPECT_EQ(dump.str().find("s3cret"), std::string::npos);
    EXPECT_FALSE(Traced("s3cret"));
}

TEST_F(DatabaseDiagnostics, PasswordValuesAreLeftOutOfConnectionTexts) {
    // Keywords match in any letter case and with a blank before the equals sign. A braced value is
    // removed as a whole, so the semicolon in "{se;cret}" does not end it early, and PWDX is a
    // different keyword that keeps its value.
    const std::pair<const char*, const char*> cases[] = {
        {"DSN=a;PWD=x;UID=u", "DSN=a;PWD=;UID=u"},
        {"DSN=a;pwd = {se;cret};X=1", "DSN=a;pwd =;X=1"},
        {"DRIVER=PostgreSQL;Password=abc", "DRIVER=PostgreSQL;Password="},
        {"PWDX=1;PWD=2;", "PWDX=1;PWD=;"},
        {"DSN=plain", "DSN=plain"},
        {"", ""},
    };
    for (const auto& [text, masked] : cases) EXPECT_EQ(DbMaskPasswords(text), masked) << text;
}

TEST_F(DatabaseDiagnostics, TheSameSourceIsToldApartFromAnother) {
    struct Case {
        bool connectString;
        const char* a;
        const char* userA;
        const char* b;
        const char* userB;
        bool same;
    };
    // Connect strings match regardless of keyword order, keyword case and password, and the DSN
    // and DRIVER values ignore case as well. A database path or user that differs makes another
    // source. For plain data source names, case and a trailing blank are ignored, but the user
    // name is compared exactly.
    const Case cases[] = {
        {true, "DSN=a;UID=u;PWD=x", nullptr, "dsn=A;uid=u", nullptr, true},
        {true, "DRIVER=SQLite3;Database=/a", nullptr, "Database=/a;DRIVER=sqlite3", nullptr, true},
        {true, "DRIVER=SQLite3;Database=/a", nullptr, "DRIVER=SQLite3;Database=/A", nullptr, false},
        {true, "DSN=a;UID=u", nullptr, "DSN=a;UID=v", nullptr, false},
        {false, "kvdsn", "alice", "KVDSN ", "alice", true},
        {false, "kvdsn", "alice", "kvdsn", "Alice", false},
    };
    for (const Case& c : cases) {
        bool same = DbMakeSourceKey(c.connectString, c.a, c.userA) == DbMakeSourceKey(c.connectString, c.b, c.userB);
        EXPECT_EQ(same, c.same) << c.a << " / " << c.b;
    }
}

TEST_F(DatabaseDiagnostics, TheQueueKeepsSixteenBeforeEachCheck) {
    BoxesOff();
    ASSERT_EQ(Attach("main", db_.ConnectString()), 0);
    EXPECT_EQ(KVSETCONNECTOPTION(app_, "main", kAccessMode, kBadAccessMode, nullptr), kDbErrOdbcCall);
    // Measures how many diagnostics a single failing call leaves, since the bound below depends on
    // it.
    std::vector<CDbErrorRecord> one = DrainErrors();
    ASSERT_FALSE(one.empty());
    EXPECT_STREQ(one[0].SqlState, "S1009");  // an ODBC 2 state
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(KVSETCONNECTOPTION(app_, "main", kAccessMode, kBadAccessMode, nullptr), kDbErrOdbcCall);
    std::vector<CDbErrorRecord> kept = DrainErrors();
    // The queue is cut to the limit before a call adds its diagnostics, not afterwards, so it can
    // exceed the limit by one call's worth: with one diagnostic per call, 16 + 1 = 17 remain.
    EXPECT_EQ(kept.size(), kDbQueueLimit + one.size());
    for (size_t i = 1; i < kept.size(); ++i) EXPECT_LE(kept[i - 1].MajorState, kept[i].MajorState);
    // The newest record belongs to failure 1 + 20 = 21, so it is the oldest entries that are
    // dropped.
    EXPECT_EQ(kept.back().ErrorCount, 21);
    EXPECT_EQ(KVGETERROR(app_, nullptr), 0);
}

// The reader of the driver manager's diagnostics, turning the next state read
// into "25000".
int g_rewrites = 0;
SQLRETURN InvalidTransactionState(SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt, SQLCHAR* state, SQLINTEGER* native,
                                  SQLCHAR* message, SQLSMALLINT size, SQLSMALLINT* length) {
    SQLRETURN rc = SQLError(env, dbc, stmt, state, native, message, size, length);
    // The counter goes down only when a diagnostic was really read, so the read that ends the list
    // does not use up a rewrite.
    if (SQL_SUCCEEDED(rc) && g_rewrites > 0) {
        --g_rewrites;
        // Six bytes: the five characters of the state and the terminator.
        std::memcpy(state, "25000", 6);
    }
    return rc;
}

// The parameter is the button that answers the commit prompt.
class DatabaseCommitPrompt : public DatabaseDiagnostics, public ::testing::WithParamInterface<int> {};

TEST_P(DatabaseCommitPrompt, TheAnswerCommitsOrRollsBack) {
    BoxesOff();
    kvtest::OdbcConnection other(db_.ConnectString());
    ASSERT_TRUE(other.Exec("CREATE TABLE t (a INTEGER)"));
    DbOdbcHandle hdbc = nullptr;
    ASSERT_EQ(Attach("main", db_.ConnectString(), &hdbc), 0);
    // The "given" bit without the autocommit bit turns autocommit off, so the insert below stays
    // in an open transaction.
    ASSERT_EQ(KVSETDBMODE(app_, "main", kDbModeAutocommitGiven), 0);
    ASSERT_TRUE(ExecOn(hdbc, "INSERT INTO t VALUES (1)"));

    g_rewrites = 1;
    rttest::DiagnosticReaderHook() = &InvalidTransactionState;
    // The prompt appears inside the next call, so its answer has to be waiting beforehand.
    win::QueueAnswer(GetParam());
    EXPECT_EQ(KVSETCONNECTOPTION(app_, "main", kAccessMode, kBadAccessMode, nullptr), kDbErrOdbcCall);
    // The prompt is shown even though error boxes are off.
    std::vector<win::ShownBox> prompts = BoxesCaptioned("Transaction State");
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, "Type Yes to commit changes to Database");
    EXPECT_EQ(prompts[0].style, MB_YESNO | MB_ICONSTOP);
    EXPECT_TRUE(Traced("Error No -11090 - Data Base Error"));
    // This is the line that the next test finds when the commit itself fails.
    EXPECT_FALSE(Traced("Error No -11025"));
    // Counted through a second connection, which sees the row only if it was committed.
    std::vector<kvtest::Row> rows = other.Query("SELECT COUNT(*) FROM t");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].value_or(""), GetParam() == IDYES ? "1" : "0");
}

INSTANTIATE_TEST_SUITE_P(YesAndNo, DatabaseCommitPrompt, ::testing::Values(IDYES, IDNO));

TEST_F(DatabaseDiagnostics, AFailedCommitIsReportedAfterThePromptAndByCommitWork) {
    BoxesOff();
    kvtest::OdbcConnection reader(db_.ConnectString());
    ASSERT_TRUE(reader.Exec("CREATE TABLE t (a INTEGER)"));
    DbOdbcHandle hdbc = nullptr;
    // A short busy timeout: the reader's lock makes the commit fail at once.
    ASSERT_EQ(Attach("main", db_.ConnectString() + "Timeout=50;", &hdbc), 0);
    ASSERT_EQ(KVSETDBMODE(app_, "main", kDbModeAutocommitGiven), 0);
    ASSERT_TRUE(ExecOn(hdbc, "INSERT INTO t VALUES (1)"));
    ASSERT_TRUE(reader.Exec("BEGIN"));
    // In SQLite a plain BEGIN takes no lock yet. It is this read that takes the shared lock, held
    // until the reader's COMMIT, and that blocks the other connection's commit.
    ASSERT_EQ(reader.Query("SELECT COUNT(*) FROM t").size(), 1u);

    g_rewrites = 1;
    rttest::DiagnosticReaderHook() = &InvalidTransactionState;
    win::QueueAnswer(IDYES);
    // The caller still gets the code of the refused option. The failed commit shows up only in the
    // trace.
    EXPECT_EQ(KVSETCONNECTOPTION(app_, "main", kAccessMode, kBadAccessMode, nullptr), kDbErrOdbcCall);
    EXPECT_EQ(BoxesCaptioned("Transaction State").size(), 1u);
    EXPECT_TRUE(Traced("Error No -11025 - Data Base Error"));
    // From here on the states must be the real ones, and the queue is emptied so that what is
    // found after KVCOMMITWORK comes from that call.
    rttest::DiagnosticReaderHook() = savedReader_;
    DrainErrors();

    EXPECT_EQ(KVCOMMITWORK(app_, "main"), kDbErrTransact);
    EXPECT_FALSE(DrainErrors().empty());
    ASSERT_TRUE(reader.Exec("COMMIT"));
    // The failed commits left the transaction open, so once the reader lets go the same row can
    // still be committed.
    EXPECT_EQ(KVCOMMITWORK(app_, "main"), 0);
    EXPECT_EQ(reader.Query("SELECT COUNT(*) FROM t")[0][0].value_or(""), "1");
}

}  // namespace
}  // namespace dbtest
