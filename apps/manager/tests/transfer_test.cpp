// The import engine's quiet path on SQLite and PostgreSQL: the script
// statement IMPORT of delimited and dBASE files into existing and new
// tables, a refused row ending the statement, long values carried whole;
// and the Create Table statements written from column descriptions.
#include <gtest/gtest.h>

#include <filesystem>

#include "kvlib/database.h"
#include "kvlib/streams.h"
#include "kvtest/env.h"
#include "kvtest/odbc.h"
#include "kvutl/impexp.h"
#include "narvel_app.h"
#include "narvel_app_fixture.h"
#include "transfer.h"
#include "win/kernel.h"

using namespace narvel;
namespace fs = std::filesystem;

namespace {

// A program that keeps the result of each engine run.
class RecordingApp : public CNarvelApp {
public:
    // The statement's own return value is 1 even when an import fails (see the duplicate key
    // below), so the tests read the outcome here. The call goes to the base class unchanged, and
    // the code is stored before it is handed back.
    int16_t RunImportExport(int16_t mode, const std::string& sourceDatabase, const std::string& targetDatabase,
                            int32_t workspaceStream, const char* fileSpec, const char* tableName, int16_t createTable,
                            int16_t quiet, CTransferParams* params) override {
        int16_t rc = CNarvelApp::RunImportExport(mode, sourceDatabase, targetDatabase, workspaceStream, fileSpec,
                                                 tableName, createTable, quiet, params);
        results.push_back(rc);
        return rc;
    }
    // One entry per engine run, oldest first, and never cleared. A test with one import can
    // compare the whole vector; one with several looks at back() or at the size.
    std::vector<int16_t> results;
};

// A dBASE table with a memo column written by the run-time's exporter.
void WriteDbase(const fs::path& path, const std::vector<std::tuple<int, std::string, std::string, std::string>>& rows) {
    // The ASSERT macros leave a function by a plain return, so this helper has to be void, and a
    // failure here ends the helper but not the test that called it.
    ImpExpHandle h = 0;
    ASSERT_EQ(CEXP_OPEN(path.c_str(), &h, IMPEXP_DBF, nullptr), 0);
    // Columns count from 1 and are described before the first row is put. The two numbers after
    // the type are the width and the decimals, as with 10 and 2 for PRICE, which PostgreSQL later
    // shows as numeric(10,2).
    ASSERT_EQ(CEXP_DESCRIBECOL(h, 1, "ID", "", IMP_SQL_NUMERIC, 6, 0, 1), 0);
    ASSERT_EQ(CEXP_DESCRIBECOL(h, 2, "NAME", "", IMP_SQL_CHAR, 20, 0, 1), 0);
    ASSERT_EQ(CEXP_DESCRIBECOL(h, 3, "PRICE", "", IMP_SQL_NUMERIC, 10, 2, 1), 0);
    // The width of 10 does not limit the text: callers put notes of up to 20000 characters through
    // this column.
    ASSERT_EQ(CEXP_DESCRIBECOL(h, 4, "NOTE", "", IMP_SQL_VARCHAR, 10, 0, 1), 0);
    for (const auto& [id, name, price, note] : rows) {
        std::string idText = std::to_string(id);
        // Each value goes in as text with its length. The length is cast to 16 bits, so a value
        // must stay below 65536 bytes or the cast would shorten it.
        ASSERT_EQ(CEXP_PUTDATA(h, 1, idText.data(), static_cast<uint16_t>(idText.size()), 0, 0), 0);
        ASSERT_EQ(CEXP_PUTDATA(h, 2, name.data(), static_cast<uint16_t>(name.size()), 0, 0), 0);
        ASSERT_EQ(CEXP_PUTDATA(h, 3, price.data(), static_cast<uint16_t>(price.size()), 0, 0), 0);
        // An empty note is not put at all, so the row is written with no value for column 4.
        if (!note.empty()) {
            ASSERT_EQ(CEXP_PUTDATA(h, 4, note.data(), static_cast<uint16_t>(note.size()), 0, 0), 0);
        }
        ASSERT_EQ(CEXP_WRITE(h), 0);
    }
    // The file has to be closed before the caller imports it or, as the damaged file test does,
    // reads its bytes back.
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
}

class TransferTest : public narvel::test::NarvelAppFixture {
protected:
    // Puts a RecordingApp in the fixture's app_, starts it and connects it. The returned reference
    // is to the object app_ owns, so it is good only until app_ is replaced or reset.
    RecordingApp& StartConnected(const std::string& connect) {
        app_ = std::make_unique<RecordingApp>();
        EXPECT_TRUE(app_->InitInstance());
        win::test::PumpUntilIdle();
        ConnectWith(connect);
        EXPECT_TRUE(app_->IsConnected());
        // Boxes shown while starting and connecting are dropped, so a later look at ShownBoxes()
        // tells only of the import.
        win::ClearShownBoxes();
        // The downcast holds because app_ was given a RecordingApp at the top of this method.
        return static_cast<RecordingApp&>(*app_);
    }
    // Looks the import's cursor up by name; a result of 0 or more means that it still exists. The
    // tests call this after good and failed runs alike, since a failed import has to clean up too.
    bool CursorLeft() {
        intptr_t h = 0;
        return KVGETHANDLE(GetRuntimeAppHandle(), kImportCursor, &h, 102) >= 0;
    }
    // Between the single quotes stand the field separator and then the string delimiter, so the
    // spec ends in ,CDF,256,',"' here. The 256 matches the column width that the SQLite test of
    // CREATE expects.
    std::string CdfSpec(const fs::path& file) { return file.string() + ",CDF,256,',\"'"; }
    std::string DbfSpec(const fs::path& file) { return file.string() + ",DBASE3"; }

    // The rows and the failure of the statement, on either driver.
    void ImportsByScript(const std::string& connect, const std::string& intType) {
        // The steps below build on each other: they share one app, so results keeps growing, and
        // the duplicate key at the end needs the row with id 1 from the first import.
        RecordingApp& app = StartConnected(connect);
        // A second connection, apart from the program's own, so the queries see what the import
        // has committed and not merely what it has sent.
        kvtest::OdbcConnection check(connect);
        check.Exec("CREATE TABLE parts (id " + intType + " PRIMARY KEY, name VARCHAR(20), note TEXT)");
        fs::path cdf = home() / "parts.txt";
        // The comma in "steel, zinc" lies inside the string delimiters and must not split the
        // field: the first record has three fields, not four.
        kvtest::WriteFile(cdf, "1,\"bolt\",\"steel, zinc\"\n2,\"nut\",\"\"\n3,\"washer\",\"flat\"\n");
        EXPECT_EQ(app.RunScriptStatement("IMPORT " + CdfSpec(cdf) + " parts"), 1);
        EXPECT_EQ(app.results, (std::vector<int16_t>{1}));
        // The statement runs the engine quietly, so not even a finished import may show a box.
        EXPECT_TRUE(win::ShownBoxes().empty());
        EXPECT_FALSE(CursorLeft());
        std::vector<kvtest::Row> rows = check.Query("SELECT id, name, note FROM parts ORDER BY id");
        // An ASSERT, because the lines below index into the rows and would run past the end of a
        // shorter result.
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0][1], "bolt");
        EXPECT_EQ(rows[0][2], "steel, zinc");
        EXPECT_EQ(rows[2][1], "washer");

        // dBASE with its memo into the same table: the long memo comes whole.
        std::string longNote(10000, 'x');
        // Every hundredth character becomes a letter that moves on by one: 'a' at 0, 'b' at 100,
        // and 'a' again at 2600. A piece lost or moved on the way would then show in the
        // comparison, which a run of equal characters could hide.
        for (size_t i = 0; i < longNote.size(); i += 100) longNote[i] = static_cast<char>('a' + (i / 100) % 26);
        fs::path dbf = home() / "more.dbf";
        WriteDbase(dbf, {{4, "pin", "1.50", longNote}, {5, "rivet", "0.25", "short"}});
        check.Exec("CREATE TABLE more (id " + intType + ", name VARCHAR(20), price DECIMAL(10,2), note TEXT)");
        EXPECT_EQ(app.RunScriptStatement("IMPORT " + DbfSpec(dbf) + " more"), 1);
        EXPECT_EQ(app.results.back(), 1);
        rows = check.Query("SELECT id, name, price, note FROM more ORDER BY id");
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0][1], "pin");
        // A NULL counts as length 0 here. The size is compared first for a short message; the text
        // itself goes through EXPECT_TRUE, which does not print 10000 characters on failure.
        EXPECT_EQ(rows[0][3].value_or("").size(), longNote.size());
        EXPECT_TRUE(rows[0][3] == longNote);
        EXPECT_EQ(rows[1][3], "short");

        // A duplicate key in the middle: the statement fails, the rows
        // before it stay.
        fs::path dup = home() / "dup.txt";
        // Row 7 is new, row 1 meets the primary key stored by the first import, and row 8 must not
        // be reached.
        kvtest::WriteFile(dup, "7,\"a\",\"\"\n1,\"b\",\"\"\n8,\"c\",\"\"\n");
        // Still 1: the return value does not tell a refused row from a good import. The recorded
        // result does.
        EXPECT_EQ(app.RunScriptStatement("IMPORT " + CdfSpec(dup) + " parts"), 1);
        EXPECT_LT(app.results.back(), 0);
        // A bare -1 is not enough; the failure has to come back with a code of its own.
        EXPECT_NE(app.results.back(), -1);
        EXPECT_FALSE(CursorLeft());
        // Ids up to 3 belong to the first import. That 7 alone is left shows both that the row
        // before the failure was not rolled back and that 8 was not tried.
        rows = check.Query("SELECT id FROM parts WHERE id > 3 ORDER BY id");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], "7");
    }

    // IMPORT ... CREATE makes the table from the file's columns.
    void CreatesByScript(const std::string& connect, const std::string& typesQuery,
                         const std::vector<std::string>& cdfTypes, const std::vector<std::string>& dbfTypes) {
        // typesQuery must hold one '@' where the table name goes and return one type per row in
        // column order. The expected lists differ by driver, the rest of the run does not.
        RecordingApp& app = StartConnected(connect);
        kvtest::OdbcConnection check(connect);
        fs::path cdf = home() / "new.txt";
        kvtest::WriteFile(cdf, "1,\"one\"\n2,\"two\"\n");
        EXPECT_EQ(app.RunScriptStatement("IMPORT " + CdfSpec(cdf) + " newcdf CREATE"), 1);
        EXPECT_EQ(app.results.back(), 1);
        EXPECT_TRUE(win::ShownBoxes().empty());
        std::vector<kvtest::Row> rows = check.Query("SELECT * FROM newcdf");
        ASSERT_EQ(rows.size(), 2u);
        ASSERT_EQ(rows[0].size(), 2u);
        auto types = [&](const std::string& table) {
            std::vector<std::string> out;
            std::string query = typesQuery;
            query.replace(query.find('@'), 1, "'" + table + "'");
            for (const kvtest::Row& r : check.Query(query)) out.push_back(r[0].value_or(""));
            return out;
        };
        // A delimited file carries no types, so both columns are expected as text, the one holding
        // just digits included.
        EXPECT_EQ(types("newcdf"), cdfTypes);

        fs::path dbf = home() / "cust.dbf";
        WriteDbase(dbf, {{1, "Ann", "12.50", std::string(5000, 'm')}, {2, "Bob", "3.00", ""}});
        // Set back to 0 so that the 1 checked below comes from this statement and not from the
        // CREATE before it.
        app.m_objectsChanged = 0;
        EXPECT_EQ(app.RunScriptStatement("IMPORT " + DbfSpec(dbf) + " cust CREATE"), 1);
        EXPECT_EQ(app.results.back(), 1);
        EXPECT_EQ(app.m_objectsChanged, 1);
        EXPECT_EQ(types("cust"), dbfTypes);
        // The columns keep the upper case names of the dBASE file. PostgreSQL folds unquoted names
        // to lower case and would not find them without the quotes.
        rows = check.Query("SELECT \"ID\", \"NAME\", \"PRICE\", \"NOTE\" FROM cust ORDER BY \"ID\"");
        ASSERT_EQ(rows.size(), 2u);
        // NAME is a fixed CHAR of 20 on PostgreSQL and comes back padded with blanks, so just the
        // first three letters are compared.
        EXPECT_EQ(rows[0][1].value_or("").substr(0, 3), "Ann");
        EXPECT_TRUE(rows[0][3] == std::string(5000, 'm'));
        EXPECT_FALSE(CursorLeft());
    }
};

TEST_F(TransferTest, ImportsByScriptOnSqlite) {
    kvtest::SqliteDb db;
    ImportsByScript(db.ConnectString(), "INTEGER");
}

TEST_F(TransferTest, ImportsByScriptOnPostgreSql) {
    KVTEST_REQUIRE_POSTGRES();
    kvtest::PgDatabase db;
    ImportsByScript(db.ConnectString(), "INTEGER");
}

// ImportsByScript brings a memo of 10000 characters through whole, while the 20000 here are
// refused: the longest memo the import takes lies between the two.
TEST_F(TransferTest, AValueThatDoesNotFitFailsTheStatement) {
    kvtest::SqliteDb db;
    RecordingApp& app = StartConnected(db.ConnectString());
    kvtest::OdbcConnection check(db.ConnectString());
    check.Exec("CREATE TABLE notes (id INTEGER, name VARCHAR(20), price DECIMAL(10,2), note TEXT)");
    // A memo longer than the import reads whole: the rows before it stay,
    // the statement fails with the truncation code, nothing is cut.
    fs::path dbf = home() / "long.dbf";
    WriteDbase(dbf, {{1, "a", "1.00", "fits"}, {2, "b", "2.00", std::string(20000, 'z')}, {3, "c", "3.00", "after"}});
    EXPECT_EQ(app.RunScriptStatement("IMPORT " + DbfSpec(dbf) + " notes"), 1);
    EXPECT_EQ(app.results, (std::vector<int16_t>{-13800}));
    std::vector<kvtest::Row> rows = check.Query("SELECT id, note FROM notes ORDER BY id");
    // One row means that row 2 was not stored in a cut form and that row 3, which would fit, was
    // not tried after the failure.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], "fits");
    EXPECT_FALSE(CursorLeft());
}

// A file damaged part way fails the statement as a refused row does: the
// rows before the damage stay, nothing after it is stored.
TEST_F(TransferTest, ADamagedFileFailsTheStatement) {
    kvtest::SqliteDb db;
    RecordingApp& app = StartConnected(db.ConnectString());
    kvtest::OdbcConnection check(db.ConnectString());
    check.Exec("CREATE TABLE parts (id INTEGER, name VARCHAR(20), note TEXT)");
    fs::path cdf = home() / "open.txt";
    // The quote before "left open" has no partner, so the text of the third line falls inside the
    // string and the file ends before the string does. Just the first record is complete.
    kvtest::WriteFile(cdf, "1,\"a\",\"\"\n2,\"b\",\"left open\n3,c,\n");
    EXPECT_EQ(app.RunScriptStatement("IMPORT " + CdfSpec(cdf) + " parts"), 1);
    // The size is asserted first because back() on an empty vector is undefined.
    ASSERT_EQ(app.results.size(), 1u);
    EXPECT_LT(app.results.back(), 0);
    EXPECT_NE(app.results.back(), -1);
    EXPECT_FALSE(CursorLeft());
    std::vector<kvtest::Row> rows = check.Query("SELECT id FROM parts ORDER BY id");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "1");

    // A dBASE table cut short in its second record.
    check.Exec("CREATE TABLE more (id INTEGER, name VARCHAR(20), price DECIMAL(10,2), note TEXT)");
    fs::path dbf = home() / "cut.dbf";
    WriteDbase(dbf, {{1, "a", "1.00", "x"}, {2, "b", "2.00", "y"}, {3, "c", "3.00", "z"}});
    std::string table = kvtest::ReadFile(dbf);
    // A dBASE header holds its own length in bytes 8 and 9 and the record length in bytes 10 and
    // 11, low byte first. The casts keep a byte such as 0xA1 at 161; as a signed char it would be
    // -95 and spoil the sum.
    size_t start = static_cast<uint8_t>(table[8]) | static_cast<uint8_t>(table[9]) << 8;
    size_t length = static_cast<uint8_t>(table[10]) | static_cast<uint8_t>(table[11]) << 8;
    // Keeps the header, the whole first record and half of the second: with records of 47 bytes,
    // 23 bytes of record 2 would remain. The header still announces three records.
    kvtest::WriteFile(dbf, table.substr(0, start + length + length / 2));
    EXPECT_EQ(app.RunScriptStatement("IMPORT " + DbfSpec(dbf) + " more"), 1);
    // Two entries, since the failed delimited import above is still in the vector.
    ASSERT_EQ(app.results.size(), 2u);
    EXPECT_LT(app.results.back(), 0);
    EXPECT_NE(app.results.back(), -1);
    rows = check.Query("SELECT id, note FROM more ORDER BY id");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], "x");
    EXPECT_FALSE(CursorLeft());
}

// A dBASE table's dates reach a date column as the dates they are, through
// the display format the copy between the two streams uses.
TEST_F(TransferTest, ADbaseDateImportsAsItsDate) {
    kvtest::SqliteDb db;
    RecordingApp& app = StartConnected(db.ConnectString());
    kvtest::OdbcConnection check(db.ConnectString());
    check.Exec("CREATE TABLE days (id INTEGER, day DATE)");
    fs::path dbf = home() / "days.dbf";
    ImpExpHandle h = 0;
    ASSERT_EQ(CEXP_OPEN(dbf.c_str(), &h, IMPEXP_DBF, nullptr), 0);
    ASSERT_EQ(CEXP_DESCRIBECOL(h, 1, "ID", "", IMP_SQL_NUMERIC, 6, 0, 1), 0);
    // The width of 10 is that of a date written as 1999-12-31, the form in which the values are
    // put below.
    ASSERT_EQ(CEXP_DESCRIBECOL(h, 2, "DAY", "", IMP_SQL_DATE, 10, 0, 1), 0);
    const char* days[] = {"1999-12-31", "2026-02-28", ""};
    for (int i = 0; i < 3; ++i) {
        std::string id = std::to_string(i + 1);
        ASSERT_EQ(CEXP_PUTDATA(h, 1, id.data(), static_cast<uint16_t>(id.size()), 0, 0), 0);
        // Tests the first character: for the empty string it is the terminating zero, so the third
        // record gets no date.
        if (*days[i]) {
            ASSERT_EQ(CEXP_PUTDATA(h, 2, days[i], 10, 0, 0), 0);
        }
        ASSERT_EQ(CEXP_WRITE(h), 0);
    }
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
    EXPECT_EQ(app.RunScriptStatement("IMPORT " + DbfSpec(dbf) + " days"), 1);
    EXPECT_EQ(app.results, (std::vector<int16_t>{1}));
    std::vector<kvtest::Row> rows = check.Query("SELECT id, day FROM days ORDER BY id");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][1], "1999-12-31");
    EXPECT_EQ(rows[1][1], "2026-02-28");
    // A blank dBASE date has to arrive as NULL, not as an empty text or a made-up day.
    EXPECT_FALSE(rows[2][1].has_value());
}

TEST_F(TransferTest, CancelInTheErrorBoxStopsTheScript) {
    kvtest::SqliteDb db;
    RecordingApp& app = StartConnected(db.ConnectString());
    kvtest::OdbcConnection check(db.ConnectString());
    check.Exec("CREATE TABLE parts (id INTEGER PRIMARY KEY, name VARCHAR(20))");
    check.Exec("INSERT INTO parts VALUES (1, 'there')");
    fs::path dup = home() / "dup.txt";
    // Row 2 goes in, row 1 meets the row already in the table and brings up the box, and row 3
    // stays unread once Cancel is chosen.
    kvtest::WriteFile(dup, "2,a\n1,b\n3,c\n");
    fs::path script = home() / "load.sql";
    // Without a string delimiter: the script reader takes either quote
    // character as the end of a quote.
    kvtest::WriteFile(script,
                      "IMPORT " + dup.string() + ",CDF,64,',' parts;\nINSERT INTO parts VALUES (9, 'after');\n");
    // File Open's dialog, then Cancel in the box of the refused row.
    win::QueueAnswer(IDOK, script.string());
    win::QueueAnswer(IDCANCEL);
    // Both answers have to be queued before this call, in the order in which the dialog and the
    // box appear.
    app.OnFileOpen();
    win::test::PumpUntilIdle();
    EXPECT_EQ(app.results, (std::vector<int16_t>{-500}));
    // With the script closed its second statement cannot run any more, so the row with id 9 must
    // be absent below.
    EXPECT_FALSE(app.m_script.IsOpen());
    std::vector<kvtest::Row> rows = check.Query("SELECT id FROM parts ORDER BY id");
    // The row that was there and row 2 of the file: neither 3 from the rest of the file nor 9 from
    // the rest of the script.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][0], "2");
    EXPECT_FALSE(CursorLeft());
}

// SQLite keeps a column's type as it was declared, so the query gives back the very words of the
// CREATE TABLE, blanks included. The numeric column without decimals becomes INTEGER, the one with
// two becomes double.
TEST_F(TransferTest, CreatesByScriptOnSqlite) {
    kvtest::SqliteDb db;
    CreatesByScript(db.ConnectString(), "SELECT type FROM pragma_table_info(@) ORDER BY cid",
                    {"text ( 256 )", "text ( 256 )"}, {"INTEGER", "char ( 20 )", "double", "text ( 65536 )"});
}

TEST_F(TransferTest, CreatesByScriptOnPostgreSql) {
    KVTEST_REQUIRE_POSTGRES();
    kvtest::PgDatabase db;
    // The catalog splits a type into parts, which the query joins again: numeric with 10 and 2
    // gives numeric(10,2). A NULL part would turn the whole text NULL, hence the coalesce calls.
    // For integer PostgreSQL reports the precision in bits, hence integer(32,0).
    CreatesByScript(db.ConnectString(),
                    "SELECT data_type || coalesce('(' || character_maximum_length || ')', '') || coalesce('(' || "
                    "numeric_precision || ',' || numeric_scale || ')', '') FROM information_schema.columns "
                    "WHERE table_name = @ ORDER BY ordinal_position",
                    {"text", "text"}, {"integer(32,0)", "character(20)", "numeric(10,2)", "text"});
}

}  // namespace

namespace {

// A data source's types as the type cache holds them.
CTypeMap FixtureTypes() {
    // Each line gives a type's name, SQL type number, largest size and parameters. The parameters
    // decide what is written after the name: "precision,scale" gives ( 10, 2 ), "length" gives (
    // 40 ) and an empty text gives nothing.
    CTypeMap t;
    t.Add("DECIMAL", 3, 15, "precision,scale");
    t.Add("CHAR", 1, 254, "length");
    t.Add("VARCHAR", 12, 254, "max length");
    t.Add("INTEGER", 4, 10, "");
    // The one character type here that holds more than 254, which makes it the target for the
    // mapped column of 300.
    t.Add("LONG VARCHAR", -1, 2147483647, "");
    return t;
}

TEST(ColumnDescArray, CreateTableStatements) {
    // The arrays below are given a pointer to this map, so it is declared outside the loops and
    // outlives them.
    const CTypeMap types = FixtureTypes();
    struct Case {
        bool mapTypes;
        std::string quote, table;
        std::vector<CColumnDesc> columns;
        std::string expected;
    };
    // In the cases below a precision of 18 is cut to DECIMAL's 15 while the scale of 4 is kept,
    // type -7 has no entry of its own and becomes CHAR ( 1 ), and a name with a dot is quoted part
    // by part. The blanks in the expected texts count.
    const std::vector<Case> cases = {
        {true,
         "",
         "cust",
         {{"PRICE", 3, 10, 2}, {"ID", 4, 10, 0}, {"NAME", 1, 40, 0}},
         "Create Table cust ( PRICE DECIMAL ( 10, 2 )  , ID INTEGER , NAME CHAR ( 40 )  ) "},
        // Taken by its own SQL type, a column wider than the type gets the
        // type's largest size.
        {false, "\"", "cust", {{"NAME", 1, 300, 0}}, "Create Table \"cust\" ( \"NAME\" CHAR ( 254 )  ) "},
        // Mapped, it moves to a type that holds it.
        {true, "\"", "cust", {{"NAME", 1, 300, 0}}, "Create Table \"cust\" ( \"NAME\" LONG VARCHAR ) "},
        {true, "\"", "dbo.cust", {{"OK", -7, 1, 0}}, "Create Table \"dbo\".\"cust\" ( \"OK\" CHAR ( 1 )  ) "},
        {true, "`", "t", {{"D", 3, 12, 4}}, "Create Table `t` ( `D` DECIMAL ( 12, 4 )  ) "},
        {false, "", "t", {{"D", 3, 18, 4}}, "Create Table t ( D DECIMAL ( 15, 4 )  ) "},
    };
    for (const Case& c : cases) {
        CColumnDescArray columns;
        columns.SetTypeMap(&types);
        columns.SetQuote(c.quote);
        columns.SetMapTypes(c.mapTypes);
        columns.SetTableName(c.table);
        for (const CColumnDesc& d : c.columns) columns.Add(d);
        std::string statement;
        EXPECT_EQ(columns.BuildStatement(&statement), 0) << c.expected;
        EXPECT_EQ(statement, c.expected);
    }
    // A type the source has no generic name for, or that the target lacks.
    for (int16_t sqlType : {int16_t{93}, int16_t{-99}}) {
        CColumnDescArray columns;
        columns.SetTypeMap(&types);
        columns.SetTableName("t");
        columns.Add({"A", 4, 10, 0});
        columns.Add({"B", sqlType, 10, 0});
        std::string statement;
        int32_t failed = 0;
        EXPECT_EQ(columns.BuildStatement(&statement, &failed), -1);
        // The position of the column without a type, counted from 1: A finds INTEGER, B is the
        // second.
        EXPECT_EQ(failed, 2);
    }
    CColumnDescArray columns;
    CColumnDesc d;
    columns.Add({"A", 4, 10, 0});
    EXPECT_EQ(columns.GetAt(1, &d), 0);
    EXPECT_EQ(d.name, "A");
    // Positions run from 1 to the number of columns; with one column, both 2 and 0 are refused.
    EXPECT_EQ(columns.GetAt(2, &d), -1);
    EXPECT_EQ(columns.GetAt(0, &d), -1);
}

TEST_F(TransferTest, ASourceWithoutColumnsCreatesNothing) {
    kvtest::SqliteDb db;
    StartConnected(db.ConnectString());
    RtHandle stream = 0;
    // The stream is created but no statement is built on it, so it has no columns to describe.
    ASSERT_GE(KVCREATEDATASTREAM(GetRuntimeAppHandle(), "Empty", 0, 0, &stream), 0);
    CColumnDescArray columns;
    ASSERT_EQ(columns.Load("Database", true, true), 0);
    columns.SetTableName("never");
    CTypeMap types;
    types.Load("Database");
    columns.SetTypeMap(&types);
    EXPECT_EQ(columns.CreateFromStream(stream), -1);
    KVDELETEDATASTREAM(stream);
    kvtest::OdbcConnection check(db.ConnectString());
    EXPECT_TRUE(check.Query("SELECT name FROM sqlite_master WHERE name = 'never'").empty());
    // A column no type of the target holds: one box, nothing created.
    CColumnDescArray none;
    ASSERT_EQ(none.Load("Database", true, true), 0);
    none.SetTableName("never");
    // This array was given no type map, so even a plain integer column finds no type, although
    // SQLite has one.
    none.Add({"A", 4, 10, 0});
    win::ClearShownBoxes();
    EXPECT_EQ(none.CreateTargetTable(), -1);
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    EXPECT_EQ(win::ShownBoxes()[0].text, "Error no appropriate datatype Available");
}

TEST_F(TransferTest, ASqliteStreamCreatesAPostgreSqlTable) {
    KVTEST_REQUIRE_POSTGRES();
    kvtest::PgDatabase pg;
    kvtest::SqliteDb lite;
    {
        // The inner block closes this connection before the program attaches the same database
        // below.
        kvtest::OdbcConnection source(lite.ConnectString());
        // The SQLite driver describes CHAR and DECIMAL columns as VARCHAR:
        // the columns here are of the types it tells apart.
        source.Exec("CREATE TABLE src (id INTEGER, name VARCHAR(30), amount DOUBLE, day DATE, note TEXT)");
        source.Exec("INSERT INTO src VALUES (1, 'a', 1.5, '2024-01-02', 'n')");
    }
    StartConnected(pg.ConnectString());
    DbOdbcHandle hdbc = nullptr;
    // The second source is attached under a name of its own, so "Database" still means PostgreSQL,
    // where the table is to be created.
    ASSERT_GE(KVATTACHDATABASE(GetRuntimeAppHandle(), "Lite", lite.ConnectString().c_str(), nullptr, nullptr, 4,
                               nullptr, 0, &hdbc, 0),
              0);
    RtHandle stream = 0;
    ASSERT_GE(KVCREATEDATASTREAM(GetRuntimeAppHandle(), "FromLite", 0, 0, &stream), 0);
    // Gives the stream its columns. Without a statement CreateFromStream returns -1, as the test
    // before this one shows.
    ASSERT_GE(KVBUILD(stream, "SELECT * FROM src", 3, "Lite", 0, nullptr, nullptr), 0);
    CColumnDescArray columns;
    ASSERT_EQ(columns.Load("Database", true, true), 0);
    columns.SetTableName("copied");
    CTypeMap types;
    types.Load("Database");
    columns.SetTypeMap(&types);
    EXPECT_GE(columns.CreateFromStream(stream), 0);
    // The stream reads from "Lite", so it goes before that database is detached.
    KVDELETEDATASTREAM(stream);
    KVDETACHDATABASE(GetRuntimeAppHandle(), "Lite");
    kvtest::OdbcConnection check(pg.ConnectString());
    std::vector<std::string> found;
    for (const kvtest::Row& r : check.Query(
             "SELECT column_name || ' ' || data_type || coalesce('(' || character_maximum_length || ')', '') || "
             "coalesce('(' || numeric_precision || ',' || numeric_scale || ')', '') FROM information_schema.columns "
             "WHERE table_name = 'copied' ORDER BY ordinal_position"))
        found.push_back(r[0].value_or(""));
    // The size of 30 comes across with the VARCHAR. The expected list covers the table's columns;
    // whether the source's row was copied is not looked at.
    EXPECT_EQ(found, (std::vector<std::string>{"id integer(32,0)", "name character varying(30)",
                                               "amount double precision", "day date", "note text"}));
}

}  // namespace
