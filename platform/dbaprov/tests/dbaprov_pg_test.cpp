/*
 * Runs the library's entries against a live PostgreSQL server and checks both the codes they
 * return and what the server shows afterwards. The fixture has two ways in: `lib` works through
 * the loaded library on a database made for the test, while `admin` is an ODBC session of its own
 * that prepares state, looks things up and cleans up. SetUp hands the library its connection
 * before a test calls another entry. Roles belong to the whole server and not to one database, so
 * names taken from Role() are remembered for TearDown to drop.
 */
#include <unistd.h>

#include <chrono>
#include <thread>

#include "connection.h"
#include "dbaprov_entries.h"
#include "kvtest/odbc.h"

namespace {

using namespace dbaprov;

// The process id keeps test programs running side by side apart, the counter keeps calls within
// one apart. In process 812 the stem "kvu_" gives "kvu_812_1" and a following "kvdb_" gives
// "kvdb_812_2", as the counter is shared by the stems.
std::string Unique(const char* stem) {
    static int counter = 0;
    return std::string(stem) + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

// Whether `user` logs in with `password`.
bool LogsIn(const std::string& connect, const std::string& user, const std::string& password) {
    // The inner result is dereferenced at once, so `user` must be a value WithKey accepts. A
    // password it refuses leaves `text` empty, which counts as a failed login.
    auto text = WithKey(*WithKey(connect, "UID", user), "PWD", password);
    Connection c;
    return text && c.Open(*text);
}

class DbaprovPg : public ::testing::Test {
protected:
    void SetUp() override {
        KVTEST_REQUIRE_POSTGRES();
        odbc = std::make_unique<kvtest::OdbcSetup>();
        db = std::make_unique<kvtest::PgDatabase>();
        admin = std::make_unique<kvtest::OdbcConnection>(*kvtest::PostgresConnectString());
        lib = std::make_unique<DbaLibrary>();
        ASSERT_TRUE(lib->loaded());
        ASSERT_EQ(lib->setConnection(db->ConnectString().c_str()), 0);
    }
    void TearDown() override {
        // The library goes first, so that its session is closed before the roles are dropped.
        lib.reset();
        // googletest runs TearDown even when SetUp stopped early, and then `admin` may still be
        // null.
        if (admin)
            for (const std::string& r : roles) {
                // PostgreSQL refuses to drop a role that still owns objects or holds privileges,
                // hence DROP OWNED before DROP ROLE.
                admin->Exec("DROP OWNED BY \"" + r + "\"", true);
                admin->Exec("DROP ROLE IF EXISTS \"" + r + "\"", true);
            }
    }
    // The name is noted before the test creates the role, so a test that stops halfway still has
    // it cleaned up. A role that was never made does no harm because of IF EXISTS.
    std::string Role(const char* stem) {
        roles.push_back(Unique(stem));
        return roles.back();
    }
    bool RoleExists(const std::string& r) {
        return !admin->Query("SELECT 1 FROM pg_roles WHERE rolname = '" + r + "'").empty();
    }

    // Members are destroyed from the last to the first, so the ODBC setup outlives the database
    // and the connections that depend on it.
    std::unique_ptr<kvtest::OdbcSetup> odbc;
    std::unique_ptr<kvtest::PgDatabase> db;
    std::unique_ptr<kvtest::OdbcConnection> admin;
    std::unique_ptr<DbaLibrary> lib;
    std::vector<std::string> roles;
};

TEST_F(DbaprovPg, CatalogListsConnectableDatabasesWithTheirDirectory) {
    // One character more than the catalog's name buffer can hold beside its null, so the listing
    // has to leave this database out.
    std::string longName(kDbaMaxDatabaseName + 1, 'l');
    admin->Exec("CREATE DATABASE " + longName);
    auto catalog = lib->Catalog();
    // Dropped before the checks, while the list taken above still dates from when it existed.
    admin->Exec("DROP DATABASE " + longName);
    bool found = false;
    for (auto& [name, dir] : catalog) {
        EXPECT_NE(name, "template0");
        EXPECT_NE(name, "template1");
        EXPECT_NE(name, longName);
        if (name == db->name()) {
            found = true;
            EXPECT_EQ(dir, "") << "the default tablespace has no location";
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(DbaprovPg, CreateAndDeleteDatabase) {
    // The owner "nobody" is no role of the test's; the rights come from the connection. The codes
    // expected in turn are -3 for an unknown tablespace, 0, and -6 for a name already taken.
    std::string name = Unique("kvdb_");
    EXPECT_EQ(lib->createDb("nobody", name.c_str(), "/no/such/tablespace"), -3);
    ASSERT_EQ(lib->createDb("nobody", name.c_str(), "pg_default"), 0);
    EXPECT_EQ(lib->createDb("nobody", name.c_str(), "pg_default"), -6);
    {
        // The inner scope ends this session before the delete below, which would otherwise meet an
        // open session (-2) instead of the table (-5).
        kvtest::OdbcConnection there(*WithKey(*kvtest::PostgresConnectString(), "Database", name));
        there.Exec("CREATE TABLE kept (a int)");
    }
    EXPECT_EQ(lib->deleteCatalog(name.c_str(), "nobody"), -5);
    {
        kvtest::OdbcConnection there(*WithKey(*kvtest::PostgresConnectString(), "Database", name));
        there.Exec("DROP TABLE kept");
    }
    {
        // The table is gone by now, so the session held open here is the one thing left in the
        // way.
        kvtest::OdbcConnection there(*WithKey(*kvtest::PostgresConnectString(), "Database", name));
        EXPECT_EQ(lib->deleteCatalog(name.c_str(), "nobody"), -2) << "another session is in it";
    }
    EXPECT_EQ(lib->deleteCatalog(name.c_str(), "nobody"), 0);
    EXPECT_EQ(lib->deleteCatalog(name.c_str(), "nobody"), -3);
}

TEST_F(DbaprovPg, UserLifecycle) {
    std::string user = Role("kvu_");
    std::string dbName = db->name();
    EXPECT_LT(lib->createUsr(user.c_str(), "", dbName.c_str(), "public", kDbaPrivAll), 0);
    EXPECT_FALSE(RoleExists(user)) << "no role without a password";
    ASSERT_EQ(lib->createUsr(user.c_str(), "first-pw", dbName.c_str(), "public", kDbaPrivAll), 0);
    // The same -3 means "already there" from createUsr and "not there" from deleteUser and
    // getUsrInfo; a code can only be read together with its entry.
    EXPECT_EQ(lib->createUsr(user.c_str(), "first-pw", dbName.c_str(), "public", kDbaPrivAll), -3);
    EXPECT_TRUE(LogsIn(db->ConnectString(), user, "first-pw"));

    // The rows run in order on one user. A `set` of 0 changes nothing and reads back what
    // createUsr granted; the later rows go down to connect, up to DBA and back to all, so rights
    // have to be taken away as well as given.
    struct Expect {
        int16_t set;
        int16_t read;
    } table[] = {
        {0, kDbaPrivAll}, {kDbaPrivConnect, kDbaPrivConnect}, {kDbaPrivDba, kDbaPrivDba}, {kDbaPrivAll, kDbaPrivAll}};
    for (const Expect& e : table) {
        if (e.set) {
            ASSERT_EQ(lib->modUsr(user.c_str(), dbName.c_str(), "public", e.set), 0);
        }
        // Cleared in each round, so that a value left from the round before cannot pass for a
        // fresh answer.
        char dbOut[kDbaInfoSize] = "", schemaOut[kDbaInfoSize] = "";
        int16_t priv = 0;
        ASSERT_EQ(lib->getUsrInfo(user.c_str(), dbOut, schemaOut, &priv), 0);
        EXPECT_EQ(std::string(dbOut), dbName);
        EXPECT_EQ(std::string(schemaOut), "public");
        EXPECT_EQ(priv, e.read) << "after setting " << e.set;
    }

    // The old password is checked: the wrong one fails and leaves "first-pw" in force, as the next
    // call needs it.
    EXPECT_LT(lib->password(user.c_str(), "wrong", "second-pw"), 0);
    EXPECT_EQ(lib->password(user.c_str(), "first-pw", "second-pw"), 0);
    EXPECT_TRUE(LogsIn(db->ConnectString(), user, "second-pw"));
    EXPECT_FALSE(LogsIn(db->ConnectString(), user, "first-pw"));

    EXPECT_EQ(lib->deleteUser(user.c_str()), 0);
    EXPECT_FALSE(RoleExists(user));
    EXPECT_EQ(lib->deleteUser(user.c_str()), -3);
    // The marker shows that a lookup of an unknown user leaves the caller's database buffer alone.
    char dbOut[kDbaInfoSize] = "untouched", schemaOut[kDbaInfoSize] = "";
    int16_t priv = 0;
    EXPECT_EQ(lib->getUsrInfo(user.c_str(), dbOut, schemaOut, &priv), -3);
    EXPECT_STREQ(dbOut, "untouched");
}

TEST_F(DbaprovPg, FailedCreateLeavesNoRoleAndOwnersAreKept) {
    std::string user = Role("kvu_");
    // The schema is missing though the role itself could be made, so the failure must not leave a
    // half-made user.
    EXPECT_EQ(lib->createUsr(user.c_str(), "pw", db->name().c_str(), "no_such_schema", kDbaPrivAll), kDbaFailed);
    EXPECT_FALSE(RoleExists(user));

    std::string owner = Role("kvo_");
    ASSERT_EQ(lib->createUsr(owner.c_str(), "pw", db->name().c_str(), "public", kDbaPrivAll), 0);
    {
        kvtest::OdbcConnection there(db->ConnectString());
        there.Exec("CREATE TABLE owned (a int)");
        there.Exec("ALTER TABLE owned OWNER TO \"" + owner + "\"");
    }
    // The role still owns a table, so the delete is refused and the role stays.
    EXPECT_EQ(lib->deleteUser(owner.c_str()), -1);
    EXPECT_TRUE(RoleExists(owner));
}

TEST_F(DbaprovPg, TheServerDecidesNotTheCurrentUserName) {
    std::string weak = Role("kvw_");
    // A role with LOGIN alone can neither create roles nor databases.
    admin->Exec("CREATE ROLE \"" + weak + "\" LOGIN PASSWORD 'weak-pw'");
    auto text = WithKey(*WithKey(db->ConnectString(), "UID", weak), "PWD", "weak-pw");
    // A second setConnection replaces the first: from here on the library works with the weak
    // role's rights.
    ASSERT_EQ(lib->setConnection(text->c_str()), 0);
    std::string user = Role("kvu_");
    EXPECT_EQ(lib->createUsr(user.c_str(), "pw", db->name().c_str(), "public", kDbaPrivAll), kDbaFailed);
    EXPECT_FALSE(RoleExists(user));
    // A user name of "System" passed as an argument opens nothing; the server judges the session.
    EXPECT_LT(lib->createDb("System", Unique("kvdb_").c_str(), "pg_default"), 0);
}

TEST_F(DbaprovPg, PasswordsNeverReachTheServerLog) {
    admin->Exec("ALTER SYSTEM SET log_statement = 'all'");
    admin->Query("SELECT pg_reload_conf()");
    // pg_reload_conf only signals the server, so new sessions are asked until one sees the
    // setting, for up to 50 times 50 ms, about 2.5 seconds. Running out of time is not an error
    // here; the search for CREATE ROLE in the log notices it.
    for (int i = 0; i < 50; ++i) {
        kvtest::OdbcConnection probe(*kvtest::PostgresConnectString());
        auto rows = probe.Query("SHOW log_statement");
        if (!rows.empty() && rows[0][0] == std::optional<std::string>("all")) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::string user = Role("kvu_");
    // The outcomes are kept and asserted later, so that a failure cannot return before
    // log_statement is reset for the whole server.
    bool made = lib->createUsr(user.c_str(), "Create-Secret-71", db->name().c_str(), "public", kDbaPrivAll) == 0;
    bool changed = lib->password(user.c_str(), "Create-Secret-71", "Change-Secret-72") == 0;
    admin->Exec("ALTER SYSTEM RESET log_statement");
    admin->Query("SELECT pg_reload_conf()");
    ASSERT_TRUE(made);
    ASSERT_TRUE(changed);
    // The last part of the data directory's path is cut off and the log read beside it: "/x/data"
    // becomes "/x/server.log".
    auto log = admin->Query(
        "SELECT pg_read_file(regexp_replace(current_setting('data_directory'), '/[^/]*$', '') || '/server.log')");
    ASSERT_FALSE(log.empty());
    ASSERT_TRUE(log[0][0]);
    // Without this the two checks below would also pass on a log that holds no statements at all.
    EXPECT_NE(log[0][0]->find("CREATE ROLE"), std::string::npos) << "statements are logged";
    EXPECT_EQ(log[0][0]->find("Create-Secret-71"), std::string::npos);
    EXPECT_EQ(log[0][0]->find("Change-Secret-72"), std::string::npos);
}

TEST_F(DbaprovPg, FreeingTheLibraryClosesItsConnection) {
    lib.reset();
    // The server ends a backend after its client has gone, so the session
    // may still be listed for a moment.
    std::optional<std::string> sessions;
    // Up to 200 rounds of 50 ms, about 10 seconds; the last count seen is judged after the loop.
    for (int i = 0; i < 200; ++i) {
        auto rows = admin->Query("SELECT count(*) FROM pg_stat_activity WHERE datname = '" + db->name() + "'");
        ASSERT_EQ(rows.size(), 1u);
        sessions = rows[0][0];
        if (sessions == std::optional<std::string>("0")) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(sessions, std::optional<std::string>("0"));
}

}  // namespace
