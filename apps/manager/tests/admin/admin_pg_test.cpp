// An administration round trip through the dialogs against PostgreSQL, logged
// in as a role named system with CREATEDB and CREATEROLE: a database and a
// user made, the user read back, modified, given a new password and dropped,
// then the database; no password reaches the server log. A login without
// CREATEROLE is refused whatever user name the manager remembers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "admin_dialogs.h"
#include "kvtest/dialog_player.h"
#include "narvel_app_fixture.h"
#include "odbc_headers.h"
#include "win/kernel.h"

using namespace narvel;

namespace {

// Two gtest cases play scripted input into the manager's user and database dialogs, then check the
// outcome on the server itself. Login connects the manager as the role under test, while admin_
// prepares roles and inspects the system catalogs over its own connection. Each DialogPlayer is
// scripted and started before the Run call that opens its dialog, and finished after that call
// returns. Role names go into roles_ before the roles exist, so TearDown can drop them even when a
// check stops a test early.
std::string Text(HWND dialog, int id) {
    char text[300] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// `connect` with UID and PWD replaced.
std::string As(std::string connect, const std::string& user, const std::string& password) {
    for (const char* key : {"UID=", "PWD="}) {
        size_t at = connect.find(key);
        // The range runs from the key through its semicolon, so "UID=a;PWD=b;" ends up empty. With
        // the key at 10 and no closing semicolon, npos + 1 wraps to 0 and 0 - 10 to a huge count,
        // which erase clips at the end of the string.
        if (at != std::string::npos) connect.erase(at, connect.find(';', at) + 1 - at);
    }
    return connect + "UID=" + user + ";PWD=" + password + ";";
}

// Tries a separate login through ODBC and reports only whether it worked. SQL_DRIVER_NOPROMPT
// makes a wrong password come back as false instead of opening a driver prompt.
bool LogsIn(const std::string& connect) {
    void* env = nullptr;
    void* dbc = nullptr;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    // ODBC requires the version to be set on the environment before a connection handle can be
    // allocated from it.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    SQLRETURN rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(connect.c_str())),
                                    SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    bool ok = SQL_SUCCEEDED(rc);
    if (ok) SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return ok;
}

class AdminPgTest : public narvel::test::NarvelAppFixture {
protected:
    void SetUp() override {
        KVTEST_REQUIRE_POSTGRES();
        NarvelAppFixture::SetUp();
        db_ = std::make_unique<kvtest::PgDatabase>();
        admin_ = std::make_unique<kvtest::OdbcConnection>(*kvtest::PostgresConnectString());
    }
    void TearDown() override {
        NarvelAppFixture::TearDown();
        // The database is released before the roles: PostgreSQL refuses to drop a role that still
        // owns one, and system owns this one in the first test.
        db_.reset();
        // admin_ is still null when SetUp ended before creating it.
        if (admin_)
            for (const std::string& r : roles_) {
                // Clears grants and owned objects that would block DROP ROLE. It has no IF EXISTS
                // form, so it errors for a role already gone, such as the user the first test
                // deletes.
                admin_->Exec("DROP OWNED BY \"" + r + "\"", true);
                admin_->Exec("DROP ROLE IF EXISTS \"" + r + "\"", true);
            }
    }
    void Login(const std::string& role, const std::string& password) {
        Start();
        ConnectWith(As(db_->ConnectString(), role, password));
        ASSERT_TRUE(app_->IsConnected());
        // The drivers never report the maker's DBMS: the state says so.
        app_->m_info.dbmsName = "ORVANTA";
        // Boxes raised while logging in are discarded, so Boxes() reports only what the dialogs
        // show afterwards.
        win::ClearShownBoxes();
    }
    std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        for (const auto& b : win::ShownBoxes())
            if (b.kind == "MessageBox") out.push_back(b.text);
        return out;
    }
    // True when the query returns at least one row, whatever its values. It runs on admin_, so the
    // rights of the role under test don't affect the answer.
    bool Exists(const std::string& sql) { return !admin_->Query(sql).empty(); }

    std::unique_ptr<kvtest::PgDatabase> db_;
    std::unique_ptr<kvtest::OdbcConnection> admin_;
    std::vector<std::string> roles_;
};

TEST_F(AdminPgTest, RoundTripThroughTheDialogs) {
    roles_.push_back("system");
    admin_->Exec("CREATE ROLE system LOGIN CREATEDB CREATEROLE PASSWORD 'system-pw'", true);
    // As owner, system may grant rights on this database without being a superuser.
    admin_->Exec("ALTER DATABASE " + db_->name() + " OWNER TO system");
    {
        kvtest::OdbcConnection there(db_->ConnectString());
        there.Exec("CREATE SCHEMA defn_schema");
        // A view over pg_roles, so a role the dialog creates appears here without an insert.
        there.Exec("CREATE VIEW defn_schema.sys_user AS SELECT rolname AS sys_user_or_group_name FROM pg_roles");
        there.Exec("GRANT USAGE ON SCHEMA defn_schema TO PUBLIC");
        there.Exec("GRANT SELECT ON defn_schema.sys_user TO PUBLIC");
    }
    admin_->Exec("ALTER SYSTEM SET log_statement = 'all'");
    admin_->Query("SELECT pg_reload_conf()");
    // A reload takes effect asynchronously, so fresh sessions poll for the setting, up to 50 times
    // with 50 ms pauses, about 2.5 seconds plus connection time. Running out of tries doesn't fail
    // here; the later search for CREATE ROLE in the log would.
    for (int i = 0; i < 50; ++i) {
        kvtest::OdbcConnection probe(*kvtest::PostgresConnectString());
        auto rows = probe.Query("SHOW log_statement");
        if (!rows.empty() && rows[0][0] == std::optional<std::string>("all")) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Login("system", "system-pw");
    EXPECT_EQ(app_->m_info.user, "system");

    // The process id keeps names from clashing between test processes on one server.
    std::string database = "kvrt" + std::to_string(getpid());
    std::string user = "kvrtu" + std::to_string(getpid());
    roles_.push_back(user);
    // Distinctive strings, neither contained in the other, so a match in the log can only mean
    // that password leaked.
    const std::string first = "Round-Trip-First-81", second = "Round-Trip-Second-82";

    kvtest::DialogPlayer create;
    create.Type(kIdDbName, database).Type(kIdDbDirectory, "pg_default").Click(IDOK);
    create.Start();
    EXPECT_EQ(RunCreateDatabase(), IDOK);
    EXPECT_TRUE(create.Finish());
    EXPECT_EQ(StatusText(), "Database " + database + " Created in directory pg_default");
    EXPECT_TRUE(Exists("SELECT 1 FROM pg_database WHERE datname = '" + database + "'"));

    kvtest::DialogPlayer newUser;
    newUser.Type(kIdUserName, user)
        .Type(kIdUserPassword, first)
        .Type(kIdUserDatabase, db_->name())
        .Type(kIdUserSchema, "public")
        .Click(kIdUserAll)
        .Click(IDOK);
    newUser.Start();
    EXPECT_EQ(RunCreateUser(), IDOK);
    EXPECT_TRUE(newUser.Finish());
    EXPECT_EQ(StatusText(), "User " + user + " Created ");
    {
        kvtest::OdbcConnection there(db_->ConnectString());
        EXPECT_FALSE(
            there.Query("SELECT 1 FROM defn_schema.sys_user WHERE sys_user_or_group_name = '" + user + "'").empty());
    }
    EXPECT_TRUE(LogsIn(As(db_->ConnectString(), user, first)));

    kvtest::DialogPlayer modify;
    modify
        .Do([&](HWND d) {
            EXPECT_EQ(Text(d, kIdModDatabase), db_->name());
            EXPECT_EQ(Text(d, kIdModSchema), "public");
            EXPECT_NE(IsDlgButtonChecked(d, kIdModAll), 0u);
        })
        .Click(kIdModConnect)
        .Click(IDOK);
    modify.Start();
    EXPECT_EQ(RunModifyUser(user), IDOK);
    EXPECT_TRUE(modify.Finish());
    EXPECT_EQ(StatusText(), "Privileges for user " + user + " Modified ");

    kvtest::DialogPlayer password;
    // The first IDOK confirms the password change and Escape then leaves the modify dialog, which
    // is why the result of RunModifyUser isn't checked.
    password.Do([](HWND d) { EXPECT_NE(IsDlgButtonChecked(d, kIdModConnect), 0u) << "read back after the change"; })
        .Click(kIdModChangePassword)
        .Type(kIdOldPassword, first)
        .Type(kIdNewPassword, second)
        .Click(IDOK)
        .Key(VK_ESCAPE);
    password.Start();
    RunModifyUser(user);
    EXPECT_TRUE(password.Finish());
    EXPECT_EQ(StatusText(), "Password changed for user " + user);
    EXPECT_TRUE(LogsIn(As(db_->ConnectString(), user, second)));
    // Holds only where the server verifies passwords; under trust authentication the old one would
    // still log in.
    EXPECT_FALSE(LogsIn(As(db_->ConnectString(), user, first)));

    kvtest::DialogPlayer again;
    again.Type(kIdUserName, user).Type(kIdUserPassword, "x").Click(IDOK).AnswerBox(IDOK);
    again.Start();
    EXPECT_EQ(RunCreateUser(), IDCANCEL);
    EXPECT_TRUE(again.Finish());
    // The list has been growing since Login cleared it, so equality also shows that none of the
    // earlier dialogs raised a message box.
    EXPECT_EQ(Boxes(), std::vector<std::string>{"User name already exists"});

    // The Data Objects window deletes through the same library.
    {
        AdminLibrary library;
        ASSERT_TRUE(library.Load());
        auto dropUser = reinterpret_cast<DbaDeleteUserProc>(library.Entry("DbaDeleteUser"));
        auto dropDb = reinterpret_cast<DbaDeleteCatalogProc>(library.Entry("DbaDeleteCatalog"));
        ASSERT_TRUE(dropUser && dropDb);
        EXPECT_EQ(dropUser(user.c_str()), 0);
        EXPECT_EQ(dropDb(database.c_str(), "system"), 0);
    }
    EXPECT_FALSE(Exists("SELECT 1 FROM pg_roles WHERE rolname = '" + user + "'"));
    EXPECT_FALSE(Exists("SELECT 1 FROM pg_database WHERE datname = '" + database + "'"));

    // Restored ahead of the assertions below, which can leave the test early. Text already written
    // to the log stays there.
    admin_->Exec("ALTER SYSTEM RESET log_statement");
    admin_->Query("SELECT pg_reload_conf()");
    // The expression cuts the last path component, so a data directory of /tmp/pg/data leads to
    // /tmp/pg/server.log.
    auto log = admin_->Query(
        "SELECT pg_read_file(regexp_replace(current_setting('data_directory'), '/[^/]*$', '') || '/server.log')");
    ASSERT_FALSE(log.empty());
    ASSERT_TRUE(log[0][0]);
    // Proves that statements were being logged at all; without it, the two password checks below
    // would pass on an empty log.
    EXPECT_NE(log[0][0]->find("CREATE ROLE \"" + user + "\""), std::string::npos);
    EXPECT_EQ(log[0][0]->find(first), std::string::npos);
    EXPECT_EQ(log[0][0]->find(second), std::string::npos);
}

TEST_F(AdminPgTest, ALoginWithoutCreateRoleIsRefusedWhateverTheNameSays) {
    std::string weak = "kvweak" + std::to_string(getpid());
    roles_.push_back(weak);
    std::string user = "kvnot" + std::to_string(getpid());
    // Listed although the role should never appear, so it is still cleaned up if the refusal
    // fails.
    roles_.push_back(user);
    admin_->Exec("CREATE ROLE " + weak + " LOGIN PASSWORD 'weak-pw'");
    Login(weak, "weak-pw");
    // The remembered name now differs from the session's role, so a refusal can't come from the
    // name and must come from the role's rights.
    app_->m_info.user = "System";
    kvtest::DialogPlayer player;
    player.Type(kIdUserName, user)
        .Type(kIdUserPassword, "pw")
        .Type(kIdUserSchema, "public")
        .Click(IDOK)
        .AnswerBox(IDOK);
    player.Start();
    EXPECT_EQ(RunCreateUser(), IDCANCEL);
    EXPECT_TRUE(player.Finish());
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Create User Failed "});
    EXPECT_FALSE(Exists("SELECT 1 FROM pg_roles WHERE rolname = '" + user + "'"));
}

}  // namespace
