// The manager running scripts and its own statements on SQLite and
// PostgreSQL: the datatype cache of the connection, CREATE TABLE rewritten
// into the source's types, the history and the log, Pause with Next Command,
// SUBSTITUTION, IMPORT's syntax error, and Save appending to a running script.
#include <gtest/gtest.h>

#include <filesystem>

#include "kvtest/env.h"
#include "kvtest/odbc.h"
#include "narvel_app.h"
#include "narvel_app_fixture.h"
#include "resources.h"
#include "win/dialogs.h"
#include "win/kernel.h"

using namespace narvel;
namespace fs = std::filesystem;

namespace {

class ScriptAppTest : public narvel::test::NarvelAppFixture {
protected:
    // File Open with the file chosen in its dialog.
    void Open(const fs::path& script) {
        win::QueueAnswer(IDOK, script.string());
        app_->OnFileOpen();
        win::test::PumpUntilIdle();
    }
    // The history's entries, walked back from the last and forward again
    // (the walk reads the entries before and after the one it stands on).
    std::vector<std::string> History() {
        uint32_t n = app_->m_history.GetCount();
        std::vector<std::string> all;
        std::string text;
        for (uint32_t i = 1; i < n; ++i) {
            EXPECT_GE(app_->m_history.Previous(&text), 0);
            all.insert(all.begin(), text);
        }
        for (uint32_t i = 1; i < n; ++i) EXPECT_GE(app_->m_history.Next(&text), 0);
        if (n > 1) all.push_back(text);
        return all;
    }

    // The script of both drivers, and what it leaves.
    void RunsTheScript(const std::string& connect, const std::string& createdText) {
        CNarvelApp& app = StartConnected(connect);
        app.m_logOn = 1;
        app.m_logFile = (home() / "narvel.log").string();
        fs::path script = home() / "fill.sql";
        kvtest::WriteFile(script,
                          "-- the parts table\nCREATE TABLE parts (id Integer, name Varchar(40));\n"
                          "INSERT INTO parts VALUES (1, 'bolt');\n"
                          "INSERT INTO parts VALUES (2, 'nut; small');  # two\n"
                          "SELECT id, name FROM parts ORDER BY id;\n");
        Open(script);
        EXPECT_EQ(StatusText(), "End of script file.");
        EXPECT_FALSE(app.m_script.IsOpen());
        EXPECT_EQ(WorkspaceLines(), (std::vector<std::string>{"id | name", "1 | bolt", "2 | nut; small"}));
        std::vector<std::string> history = History();
        ASSERT_EQ(history.size(), 4u);
        EXPECT_EQ(history[0], "\nCREATE TABLE parts (id Integer, name Varchar(40))");
        EXPECT_EQ(history[3], "  \nSELECT id, name FROM parts ORDER BY id");  // the blanks before "#"
        // The rewritten statement is logged before it runs.
        EXPECT_NE(kvtest::ReadFile(home() / "narvel.log").find(createdText), std::string::npos);
        kvtest::OdbcConnection check(connect);
        std::vector<kvtest::Row> rows = check.Query("SELECT name FROM parts WHERE id = 2");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], "nut; small");
    }
};

TEST_F(ScriptAppTest, TheTypeCacheIsLoadedAtConnectOnSqlite) {
    kvtest::SqliteDb db;
    CNarvelApp& app = StartConnected(db.ConnectString());
    EXPECT_FALSE(app.m_typeMap.Types().empty());
    CTypeInfo t;
    EXPECT_GE(app.m_typeMap.MapType("Integer", 0, 0, &t), 0);
    EXPECT_GE(app.m_typeMap.MapType("Varchar", 40, 0, &t), 0);
    EXPECT_EQ(t.sqlType, 12);
    app.OnDisconnect();
    EXPECT_TRUE(app.m_typeMap.Types().empty());
}

TEST_F(ScriptAppTest, AScriptRunsOnSqlite) {
    kvtest::SqliteDb db;
    RunsTheScript(db.ConnectString(), "CREATE TABLE \"parts\" ( \"id\" integer ,\"name\" varchar(40) )");
}

TEST_F(ScriptAppTest, PauseRunsOneStatementAtATimeAndSaveAppends) {
    kvtest::SqliteDb db;
    CNarvelApp& app = StartConnected(db.ConnectString());
    fs::path script = home() / "steps.sql";
    kvtest::WriteFile(script, "CREATE TABLE s (a INTEGER);\nINSERT INTO s VALUES (1);\n");
    app.OnPause();
    Open(script);
    ASSERT_TRUE(app.m_script.IsOpen());
    EXPECT_EQ(app.m_history.GetCount(), 1u);
    // Save while the script runs puts the statement at its end.
    app.m_sqlDoc->SetStatementText("INSERT INTO s VALUES (2)");
    app.m_sqlDoc->OnFileSave();
    EXPECT_EQ(kvtest::ReadFile(script),
              "CREATE TABLE s (a INTEGER);\nINSERT INTO s VALUES (1);\n\r\nINSERT INTO s VALUES (2) ; \r\n");
    app.OnNextCommand();
    EXPECT_EQ(History(), (std::vector<std::string>{"CREATE TABLE s (a INTEGER)", "\nINSERT INTO s VALUES (1)"}));
    EXPECT_TRUE(app.m_script.IsOpen());
    app.OnContinueScript();
    EXPECT_FALSE(app.m_script.IsOpen());
    EXPECT_FALSE(app.m_pause);
    EXPECT_EQ(StatusText(), "End of script file.");
    kvtest::OdbcConnection check(db.ConnectString());
    EXPECT_EQ(check.Query("SELECT a FROM s ORDER BY a").size(), 2u);
}

TEST_F(ScriptAppTest, CancelInTheRunTimesErrorBoxStopsTheScript) {
    kvtest::SqliteDb db;
    {
        kvtest::OdbcConnection direct(db.ConnectString());
        direct.Exec("CREATE TABLE s (a INTEGER)");
    }
    CNarvelApp& app = StartConnected(db.ConnectString());
    fs::path script = home() / "stops.sql";
    kvtest::WriteFile(script, "INSERT INTO s VALUES (1);\nSELECT * FROM no_such_table;\nINSERT INTO s VALUES (2);\n");
    kvtest::OdbcConnection check(db.ConnectString());
    // OK in the error box: the script goes on past the failing statement.
    auto run = [&](int answer) {
        win::ClearShownBoxes();
        win::QueueAnswer(IDOK, script.string());  // File Open
        win::QueueAnswer(answer);                 // the error box
        app.OnFileOpen();
        win::test::PumpUntilIdle();
    };
    run(IDOK);
    EXPECT_FALSE(app.m_script.IsOpen());
    EXPECT_EQ(StatusText(), "End of script file.");
    EXPECT_EQ(check.Query("SELECT a FROM s").size(), 2u);
    // Cancel: the run-time answers -500 and the script stops there.
    check.Exec("DELETE FROM s");
    run(IDCANCEL);
    ASSERT_FALSE(win::ShownBoxes().empty());
    EXPECT_NE(win::ShownBoxes().back().text.find("no_such_table"), std::string::npos) << win::ShownBoxes().back().text;
    EXPECT_FALSE(app.m_script.IsOpen());
    std::vector<kvtest::Row> rows = check.Query("SELECT a FROM s");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "1");
}

// The connection's ODBC trace shows what reached the driver: a statement of
// the manager's own sends nothing.
TEST_F(ScriptAppTest, SubstitutionOffSendsNothingToTheDriver) {
    kvtest::SqliteDb db;
    fs::path trace = home() / "odbc.trace";
    WriteSettingsFile("narvel.INI", "[DEBUG]\nTRACE=ON\nTRACEFILE=" + trace.string() + "\n");
    CNarvelApp& app = StartConnected(db.ConnectString());
    app.m_sqlDoc->SetStatementText("SELECT 42 AS traced_answer");
    app.OnExecute();
    ASSERT_TRUE(fs::exists(trace));
    std::string before = kvtest::ReadFile(trace);
    EXPECT_NE(before.find("traced_answer"), std::string::npos);
    app.m_sqlDoc->SetStatementText("SUBSTITUTION OFF");
    app.OnExecute();
    EXPECT_EQ(app.m_mapDatatypes, 0);
    std::string after = kvtest::ReadFile(trace);
    EXPECT_EQ(after.find("SUBSTITUTION"), std::string::npos);
    EXPECT_EQ(after.size(), before.size());
}

TEST_F(ScriptAppTest, TheManagersOwnStatements) {
    kvtest::SqliteDb db;
    CNarvelApp& app = StartConnected(db.ConnectString());
    win::ClearShownBoxes();  // the connect's prompt
    EXPECT_EQ(app.RunScriptStatement("substitution off"), 1);
    EXPECT_EQ(app.m_mapDatatypes, 0);
    // With Map Datatypes off a generic type goes to the source as written.
    EXPECT_EQ(app.RunScriptStatement("CREATE TABLE g (a Integer)"), 0);
    EXPECT_EQ(app.RunScriptStatement("SUBSTITUTION ON"), 1);
    EXPECT_EQ(app.m_mapDatatypes, 1);
    EXPECT_EQ(app.RunScriptStatement("Substitution"), 1);
    EXPECT_EQ(app.m_mapDatatypes, 0);
    app.m_mapDatatypes = 1;
    EXPECT_EQ(app.RunScriptStatement("CREATE VIEW v AS SELECT 1"), 0);
    EXPECT_EQ(app.RunScriptStatement("CREATE TABLE my_t (a Integer)"), 0);
    EXPECT_EQ(app.RunScriptStatement("STOP"), 0);
    EXPECT_EQ(app.RunScriptStatement(""), 0);
    EXPECT_TRUE(win::ShownBoxes().empty());
    for (const char* bad : {"IMPORT", "IMPORT parts.cdf"}) {
        win::ClearShownBoxes();
        EXPECT_EQ(app.RunScriptStatement(bad), 1);
        ASSERT_EQ(win::ShownBoxes().size(), 1u) << bad;
        EXPECT_EQ(win::ShownBoxes()[0].text, "Syntax Error in IMPORT ");
    }
    // Execute with the substitution statement sends nothing to the source
    // and still keeps it in the history.
    app.m_sqlDoc->SetStatementText("SUBSTITUTION OFF");
    ASSERT_GE(app.m_resultDoc->RunStatement("ResultWindow", "SELECT 'before' AS b", 4, 0x00911808, "1-*", nullptr), 0);
    app.OnExecute();
    EXPECT_EQ(WorkspaceLines(), (std::vector<std::string>{"b", "before"}));
    EXPECT_EQ(app.m_history.GetCount(), 1u);
    // An empty SQL window still goes through the result window and the history.
    app.m_sqlDoc->SetStatementText("");
    app.OnExecute();
    EXPECT_EQ(History(), (std::vector<std::string>{"SUBSTITUTION OFF", ""}));
}

TEST_F(ScriptAppTest, AScriptRunsOnPostgreSql) {
    KVTEST_REQUIRE_POSTGRES();
    kvtest::PgDatabase db;
    RunsTheScript(db.ConnectString(), "CREATE TABLE \"parts\" ( \"id\" int4 ,\"name\" varchar(40) )");
    CTypeInfo t;
    EXPECT_GE(app_->m_typeMap.MapType("Integer", 0, 0, &t), 0);
    EXPECT_EQ(t.typeName, "int4");
    EXPECT_GE(app_->m_typeMap.MapType("Varchar", 40, 0, &t), 0);
    EXPECT_EQ(t.typeName, "varchar");
}

}  // namespace
