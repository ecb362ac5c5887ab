// A server lost under the engine, for real: the session of the application's
// connection is ended from a second connection (pg_terminate_backend) in the
// middle of a fetch and between a change and its commit. Each fault must end
// in the driver's error, keep what was read, leave nothing claimed that did
// not happen, and let the cursor close and the connection detach and attach
// again.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <memory>
#include <string>

#include "cursor_changes.h"
#include "kvlib/database.h"
#include "kvlib/streams.h"
#include "kvrttest/cursor_db.h"
#include "kvtest/odbc.h"

namespace cursortest {
namespace {

class LostServerTest : public CursorPgDbTest {
protected:
    // The server process of the engine's connection "main".
    std::string BackendPid() {
        SQLHSTMT h = SQL_NULL_HSTMT;
        EXPECT_TRUE(SQL_SUCCEEDED(SQLAllocStmt(static_cast<SQLHDBC>(hdbc_), &h)));
        char pid[32] = "";
        SQLLEN ind = 0;
        static char query[] = "SELECT pg_backend_pid()";
        EXPECT_TRUE(SQL_SUCCEEDED(SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(query), SQL_NTS)));
        EXPECT_TRUE(SQL_SUCCEEDED(SQLFetch(h)));
        SQLGetData(h, 1, SQL_C_CHAR, pid, sizeof pid, &ind);
        SQLFreeStmt(h, SQL_DROP);
        return pid;
    }
    // Ends that process from the second connection and waits until it is gone.
    void EndSession(const std::string& pid) {
        auto rows = direct_->Query("SELECT pg_terminate_backend(" + pid + ")");
        ASSERT_EQ(rows.size(), 1u);
        ASSERT_EQ(rows[0][0].value_or(""), "1");
        for (int i = 0; i < 200; ++i) {
            if (direct_->Query("SELECT 1 FROM pg_stat_activity WHERE pid = " + pid).empty()) return;
            usleep(10000);
        }
        FAIL() << "the session " << pid << " did not end";
    }
    // The SQLSTATEs of every queued diagnostic, "08006,..."; the queue is emptied.
    std::string QueuedStates() {
        std::string states;
        CDbErrorRecord record{};
        while (KVGETERROR(appHandle_, &record) == 1) states += std::string(record.SqlState) + ",";
        return states;
    }
    // 08xxx, a connection exception, or the server's own 57P01 ("terminating
    // connection due to administrator command"), which psqlodbc passes on.
    static bool LostConnectionState(const std::string& states) {
        return states.find("08") != std::string::npos || states.find("57P01") != std::string::npos;
    }
};

TEST_F(LostServerTest, ALostSessionDuringAFetchKeepsTheRowsReadAndDetaches) {
    MakeTable(10000);
    Attach();
    RtHandle h = 0;
    ASSERT_EQ(KVCREATEDATASTREAM(appHandle_, "c", 0, 0, &h), 0);
    ASSERT_EQ(KVBUILD(h, "select id, name from t order by id", kCursorSelect, "main", kAccBrowse, nullptr, nullptr), 0);
    ASSERT_EQ(KVOPEN(h, nullptr), 0);
    auto* c = dynamic_cast<CSqlCursor*>(RtHandleLookup(h, kKindStream));
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(KVFETCH(h, nullptr, 0, 16, kFetchAbsolute), 0);
    ASSERT_EQ(c->recordsRead, 16);
    QueuedStates();
    ASSERT_NO_FATAL_FAILURE(EndSession(BackendPid()));

    // Far beyond what the driver holds: the fetch needs the server.
    int16_t rc = KVFETCH(h, nullptr, 0, 9000, kFetchAbsolute);
    EXPECT_LT(rc, 0);
    EXPECT_NE(rc, kEndOfData) << "a lost server is no end of data";
    EXPECT_TRUE(LostConnectionState(QueuedStates()));
    // What was read stays readable from the row files.
    for (int16_t k : {1, 10, 16}) {
        ASSERT_EQ(KVFETCH(h, nullptr, 0, k, kFetchAbsolute), 0) << k;
        EXPECT_EQ(Value(c, 1), std::to_string(k));
        EXPECT_EQ(Value(c, 2), "n" + std::to_string(k));
    }
    EXPECT_EQ(KVCLOSE(h), 0);
    EXPECT_EQ(KVDELETEDATASTREAM(h), 0);
    EXPECT_GE(KVDETACHDATABASE(appHandle_, "main"), 0);
    QueuedStates();

    // The server is still there: attaching again works.
    Attach();
    RtHandle again = 0;
    ASSERT_EQ(KVCREATEDATASTREAM(appHandle_, "again", 0, 0, &again), 0);
    ASSERT_EQ(KVBUILD(again, "select id from t where id = 4321", kCursorSelect, "main", kAccBrowse, nullptr, nullptr),
              0);
    ASSERT_EQ(KVOPEN(again, nullptr), 0);
    EXPECT_EQ(Value(dynamic_cast<CSqlCursor*>(RtHandleLookup(again, kKindStream)), 1), "4321");
}

// The session ends after an update and before its commit: the commit fails,
// nothing claims success, and the row is as it was (seen by a new connection).
TEST_F(LostServerTest, ALostSessionBetweenAChangeAndItsCommitLosesTheChange) {
    MakeTable(3);
    Attach();
    ASSERT_EQ(KVSETDBMODE(appHandle_, "main", kDbModeAutocommitGiven), 0);
    CSqlCursor* c = NewCursor();
    ASSERT_EQ(c->BuildCursor("select id, name from t order by id", kCursorSelect, "main", kAccUpdate | kAccBrowse,
                             nullptr, nullptr),
              0);
    FakeControl* box = Bind(c);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    box->screen[2] = "changed";
    int32_t result = 0;
    ASSERT_EQ(CursorAct(*c, KVACT_UPDATE, nullptr, &result, 0, 0), 0);
    QueuedStates();
    ASSERT_NO_FATAL_FAILURE(EndSession(BackendPid()));
    EXPECT_LT(KVCOMMITWORK(appHandle_, "main"), 0) << "a commit on a lost session cannot succeed";
    EXPECT_TRUE(LostConnectionState(QueuedStates()));
    kvtest::OdbcConnection fresh(db_->ConnectString());
    auto rows = fresh.Query("SELECT name FROM t WHERE id = 1");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].value_or(""), "n1");
    // A further change on the lost session fails too.
    box->screen[2] = "again";
    EXPECT_LT(CursorAct(*c, KVACT_UPDATE, nullptr, &result, 0, 0), 0);
    EXPECT_EQ(c->Close(), 0);
    EXPECT_GE(KVDETACHDATABASE(appHandle_, "main"), 0);
    EXPECT_EQ(fresh.Query("SELECT name FROM t WHERE id = 1")[0][0].value_or(""), "n1");
}

// The session ends in the middle of a run of prepared inserts (the way an
// import writes its rows): the next insert fails with the server's error, the
// rows inserted before it stay (autocommit), and the cursor closes.
TEST_F(LostServerTest, ALostSessionInTheMiddleOfPreparedInserts) {
    MakeTable(0);
    Attach();
    ASSERT_EQ(KVSETDBMODE(appHandle_, "main", kDbModeDriverGiven | kDbModeParameters), 0);
    CSqlCursor* c = NewCursor();
    ASSERT_EQ(c->BuildCursor("select id, name from t order by id", kCursorSelect, "main",
                             kAccInsert | kAccBrowse | kAccTolerate, nullptr, nullptr),
              0);
    FakeControl* box = Bind(c);
    ASSERT_EQ(c->Open(nullptr, nullptr), kEndOfData);
    ASSERT_NE(c->capabilities & kCapParameters, 0u);
    auto insert = [&](int id) {
        box->screen[1] = std::to_string(id);
        box->screen[2] = "r" + std::to_string(id);
        int32_t result = 0;
        return CursorAct(*c, KVACT_INSERT, nullptr, &result, 0, 0);
    };
    for (int id = 1; id <= 50; ++id) ASSERT_EQ(insert(id), 0) << id;
    EXPECT_EQ(ActionState(*c).prepares, 1) << "one prepared insert for all rows";
    QueuedStates();
    ASSERT_NO_FATAL_FAILURE(EndSession(BackendPid()));
    EXPECT_EQ(insert(51), kErrExecuteChange);
    EXPECT_TRUE(LostConnectionState(QueuedStates()));
    EXPECT_LT(insert(52), 0) << "and so does every later one";
    EXPECT_EQ(c->Close(), 0);
    EXPECT_GE(KVDETACHDATABASE(appHandle_, "main"), 0);
    kvtest::OdbcConnection fresh(db_->ConnectString());
    EXPECT_EQ(fresh.Query("SELECT count(*), max(id) FROM t")[0][0].value_or(""), "50");
}

// A throw-away cluster of the test's own (tools/pg-test-server start), so
// that restarting it ends no other test's sessions.
class OwnServer {
public:
    OwnServer() {
        char pattern[] = "/tmp/kvpgown-XXXXXX";
        if (!mkdtemp(pattern)) return;
        dir_ = pattern;
        chmod(dir_.c_str(), 0711);  // the server's user must reach its cluster below it
        std::string out;
        if (Run("start " + dir_ + "/cluster", &out) && out.find("DRIVER=") != std::string::npos) {
            connect_ = out.substr(0, out.find('\n'));
        }
    }
    ~OwnServer() {
        if (dir_.empty()) return;
        std::string ignored;
        Run("stop " + dir_ + "/cluster", &ignored);
        rmdir(dir_.c_str());
    }
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;
    const std::string& connect() const { return connect_; }
    bool Restart() {
        std::string ignored;
        return Run("restart " + dir_ + "/cluster", &ignored);
    }

private:
    static bool Run(const std::string& args, std::string* out) {
        FILE* p = popen((std::string(KV_PG_TEST_SERVER) + " " + args + " 2>/dev/null").c_str(), "r");
        if (!p) return false;
        char buffer[512];
        while (fgets(buffer, sizeof buffer, p)) *out += buffer;
        return pclose(p) == 0;
    }
    std::string dir_;
    std::string connect_;
};

class RestartedServerTest : public CursorOnDbTest {
protected:
    RestartedServerTest() = default;
    void SetUp() override {
        CursorTest::SetUp();
        // Only where PostgreSQL runs for the tests: the same installation starts this one.
        KVTEST_REQUIRE_POSTGRES();
        server_ = std::make_unique<OwnServer>();
        if (server_->connect().empty()) GTEST_SKIP() << "no cluster of the test's own could be started";
        StartEngine(server_->connect());
    }
    void TearDown() override {
        CursorOnDbTest::TearDown();
        server_.reset();
    }
    std::unique_ptr<OwnServer> server_;
};

TEST_F(RestartedServerTest, AServerRestartedUnderAnAttachedApplication) {
    ASSERT_TRUE(direct_->Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(40))"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO t SELECT g, 'n' || g FROM generate_series(1, 1000) g"));
    Attach();
    CSqlCursor* c = NewCursor();
    ASSERT_EQ(c->BuildCursor("select id, name from t order by id", kCursorSelect, "main", kAccBrowse, nullptr, nullptr),
              0);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 16, kFetchAbsolute), 0);
    direct_.reset();
    ASSERT_TRUE(server_->Restart());
    int16_t rc = c->Fetch(nullptr, nullptr, 900, kFetchAbsolute);
    EXPECT_LT(rc, 0);
    EXPECT_NE(rc, kEndOfData);
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 16, kFetchAbsolute), 0);
    EXPECT_EQ(Value(c, 2), "n16");
    EXPECT_EQ(c->Close(), 0);
    EXPECT_GE(KVDETACHDATABASE(appHandle_, "main"), 0);
    CDbErrorRecord record{};
    while (KVGETERROR(appHandle_, &record) == 1) {}
    // Attached again, the application reads on.
    Attach();
    CSqlCursor* again = NewCursor("again");
    ASSERT_EQ(
        again->BuildCursor("select name from t where id = 777", kCursorSelect, "main", kAccBrowse, nullptr, nullptr),
        0);
    ASSERT_EQ(again->Open(nullptr, nullptr), 0);
    EXPECT_EQ(Value(again, 1), "n777");
}

}  // namespace
}  // namespace cursortest
