// Statement kinds other than a plain select, query by form and parameter
// substitution on SQLite through ODBC.
#include "cursor_changes.h"
#include "kvrttest/cursor_db.h"

namespace cursortest {
namespace {

// Each test attaches the database as "main", builds cursors of one or more kinds, and checks the
// result code, the rewritten statement or the rows. Where rows are needed, MakeTable fills t
// before Attach, with ids from 1 and names such as n2 for id 2. Most refusals are expected from
// BuildCursor itself, so those cursors are never opened. direct_ reaches the same database without
// a cursor, to add rows, run substituted text and look at what a build left behind.
class CursorKindsTest : public CursorDbTest {};

TEST_F(CursorKindsTest, CatalogKindsCallTheCatalogAgainOnReopen) {
    MakeTable(2);
    Attach();
    struct Case {
        int16_t kind;
        const char* statement;
        int16_t column;
        const char* value;
    };
    // The column is the position in the ODBC catalog result: TABLE_NAME is third for tables and
    // statistics, COLUMN_NAME is fourth for columns but second for special columns. Type info has
    // no value to compare, so that case only has to open, close and open again.
    const Case cases[] = {
        {kCursorTables, ",,t", 3, "t"},     {kCursorColumns, ",,t,name", 4, "name"},
        {kCursorStatistics, ",,t", 3, "t"}, {kCursorSpecialColumns, "bestrowid,,,t,,nullable", 2, "_ROWID_"},
        {kCursorTypeInfo, "", 0, nullptr},
    };
    int n = 0;
    for (const Case& k : cases) {
        CSqlCursor* c = NewCursor(("k" + std::to_string(++n)).c_str());
        // Type info takes no arguments, and its empty text is passed as a single blank.
        ASSERT_EQ(c->BuildCursor(k.statement[0] ? k.statement : " ", k.kind, "main", 0, nullptr, nullptr), 0) << k.kind;
        ASSERT_EQ(c->Open(nullptr, nullptr), 0) << k.kind;
        if (k.value) {
            EXPECT_EQ(Value(c, k.column), k.value) << k.kind;
        }
        ASSERT_EQ(c->Close(), 0);
        // There is no second BuildCursor: what the first build parsed has to survive Close and
        // give the same value again.
        ASSERT_EQ(c->Open(nullptr, nullptr), 0) << "reopen " << k.kind;
        if (k.value) {
            EXPECT_EQ(Value(c, k.column), k.value) << k.kind;
        }
    }
    CSqlCursor* bad = NewCursor("bad");
    // Five fields are one more than the four arguments of ODBC's SQLTables, and the build already
    // refuses them.
    EXPECT_EQ(bad->BuildCursor(",,t,x,y", kCursorTables, "main", 0, nullptr, nullptr), kErrCatalogParse);
}

// The manager reads its type cache and catalog listings through the record
// operations, which refuse a stream that was never built.
TEST_F(CursorKindsTest, CatalogAndLookUpResultsOpenThroughTheRecordOperations) {
    MakeTable(2);
    Attach();
    struct Case {
        int16_t kind;
        const char* statement;
    };
    const Case cases[] = {{kCursorTypeInfo, " "}, {kCursorTables, ",,t"}, {kCursorLookup, "select id from t"}};
    int n = 0;
    for (const Case& k : cases) {
        CSqlCursor* c = NewCursor(("a" + std::to_string(++n)).c_str());
        int32_t result = 0;
        // The refused open must leave the cursor usable, because the same one is built and opened
        // next.
        EXPECT_EQ(c->Act(KVACT_OPEN, nullptr, &result, 0, 0), kErrBeforeBuild);
        ASSERT_EQ(c->BuildCursor(k.statement, k.kind, "main", 0, nullptr, nullptr), 0) << k.kind;
        ASSERT_EQ(c->Act(KVACT_OPEN, nullptr, &result, 0, 0), 0) << k.kind;
        // Open already stands on the first row, so counting starts at 1 and each successful fetch
        // adds one more.
        int rows = 1;
        while (c->Act(KVACT_FETCH, nullptr, &result, 0, kFetchNext) == 0) ++rows;
        EXPECT_GE(rows, k.kind == kCursorTypeInfo ? 5 : 1) << k.kind;
    }
}

TEST_F(CursorKindsTest, LookupAndGenericStatements) {
    MakeTable(3);
    Attach();
    CSqlCursor* look = NewCursor("look");
    ASSERT_EQ(look->BuildCursor("select name from t where id = 2", kCursorLookup, "main", 0, nullptr, nullptr), 0);
    ASSERT_EQ(look->Open(nullptr, nullptr), 0);
    EXPECT_EQ(Value(look, 1), "n2");
    CSqlCursor* notSelect = NewCursor("ns");
    // The look-up kind checks for a select at build, so the delete never runs.
    EXPECT_EQ(notSelect->BuildCursor("delete from t", kCursorLookup, "main", 0, nullptr, nullptr), kErrLookupNoSelect);
    CSqlCursor* ddl = NewCursor("ddl");
    ASSERT_EQ(ddl->BuildCursor("create table made (a integer)", kCursorGeneric, "main", 0, nullptr, nullptr), 0);
    // Nothing opened this cursor: a generic statement that returns no rows runs during the build,
    // and the count of 0 shows that the table exists and is empty.
    EXPECT_EQ(direct_->Query("select count(*) from made")[0][0], "0");
    // A generic select is a look-up: it keeps only the browse bit.
    CSqlCursor* sel = NewCursor("sel");
    ASSERT_EQ(sel->BuildCursor("select name from t where id = 3", kCursorGeneric, "main", kAccUpdate | kAccBrowse,
                               nullptr, nullptr),
              0);
    EXPECT_EQ(sel->cursorKind, kCursorLookup);
    // kAccButtons was not asked for; the build adds it, while kAccUpdate is dropped.
    EXPECT_EQ(sel->accessMode, kAccBrowse | kAccButtons);
    ASSERT_EQ(sel->Open(nullptr, nullptr), 0);
    EXPECT_EQ(Value(sel, 1), "n3");
    // "EXECUTE" makes a procedure call; SQLite has no procedure p.
    CSqlCursor* exec = NewCursor("exec");
    // The build fails only after the kind and the statement have been rewritten, which is why both
    // can still be checked. The keyword is cut off and the blank behind it stays.
    EXPECT_EQ(exec->BuildCursor("EXECUTE p(1)", kCursorGeneric, "main", 0, nullptr, nullptr), kErrCatalog);
    EXPECT_EQ(exec->cursorKind, kCursorProcedureCall);
    EXPECT_STREQ(exec->statement.c_str(), " p(1)");
}

TEST_F(CursorKindsTest, QueryByFormThroughNamedControls) {
    MakeTable(20);
    Attach();
    TestForm* form = AddForm("F");
    FakeControl* idBox = AddControl(form, "IDBOX", kKindTextBox);
    FakeControl* nameBox = AddControl(form, "NAMEBOX", kKindTextBox);
    // The control list below names the boxes without a form, so the current form is set before it
    // is used.
    app_->currentForm = form;
    CSqlCursor* c = NewCursor();
    ASSERT_EQ(c->BuildCursor("select id, name from t where id < 3 or id > 10", kCursorSelect, "main", kAccQuery,
                             nullptr, nullptr),
              0);
    idBox->screen[1] = "> 15";
    nameBox->screen[1] = "";
    // Names pair with the select columns by position, IDBOX with id and NAMEBOX with name. The
    // call also opens the cursor, as no Open comes before the fetches.
    ASSERT_EQ(c->QueryByForm("IDBOX,NAMEBOX", 0x80), 0);
    // The empty NAMEBOX adds no condition. The old where clause needs its parentheses because AND
    // binds tighter than OR: without them ids 1 and 2 would match as well, giving 7 rows instead
    // of the 5 from 16 to 20.
    EXPECT_STREQ(c->executed.c_str(), "select id, name from t where ( id < 3 or id > 10 ) AND (\"id\"  >  15 )");
    int rows = 1;
    while (c->Fetch(nullptr, nullptr, 0, kFetchNext) == 0) ++rows;
    EXPECT_EQ(rows, 5);
    ASSERT_EQ(c->Close(), 0);
    EXPECT_EQ(c->QueryByForm("IDBOX", 0x100), kErrQbfMode);
    // An empty control list gives the same error as the unaccepted mode above, even with the mode
    // that worked before.
    EXPECT_EQ(c->QueryByForm("", 0x80), kErrQbfMode);
}

// The row count also decides how far a case is taken: 0 or more runs the text and counts its rows,
// while -2 only compares the text, since SQLite does not know the ::integer cast.
struct SubstCase {
    const char* statement;
    const char* controlValue;
    const char* expected;
    int rows;  // -1: the substitution fails
};

TEST_F(CursorKindsTest, SubstitutionTableRunsOnSqlite) {
    MakeTable(5);
    ASSERT_TRUE(direct_->Exec("INSERT INTO t VALUES (42, 'O''Brien')"));
    Attach();
    TestForm* form = AddForm("F");
    FakeControl* box = AddControl(form, "BOX", kKindTextBox);
    app_->currentForm = form;
    // A value that reads as a number goes in bare, and other text becomes one quoted literal with
    // its quotes doubled, so "1 or 1=1" is compared as a string and finds no row. A marker already
    // inside quotes stays as it is, and an unknown type in the parentheses fails.
    const SubstCase cases[] = {
        {"select id from t where id = :BOX", "42", "select id from t where id = 42", 1},
        {"select id from t where id = :BOX", "1 or 1=1", "select id from t where id = '1 or 1=1'", 0},
        {"select id from t where id = :(variable) BOX", "2; drop table t",
         "select id from t where id = '2; drop table t'", 0},
        {"select id from t where name = :(char)BOX", "O'Brien", "select id from t where name = 'O''Brien'", 1},
        {"select id from t where id = :BOX::integer", "3", "select id from t where id = 3::integer", -2},
        {"select id from t where name = ':BOX'", "x", "select id from t where name = ':BOX'", 0},
        {"select id from t where id in (:BOX)", "4", "select id from t where id in (4)", 1},
        {"select id from t where id = :(bogus) BOX", "1", nullptr, -1},
    };
    for (const SubstCase& k : cases) {
        box->screen[1] = k.controlValue;
        TextBuf out;
        // The result is the number of markers replaced, or negative on failure.
        int16_t n = SubstituteParameters("main", k.statement, &out, app_);
        if (k.rows == -1) {
            EXPECT_LT(n, 0) << k.statement;
            continue;
        }
        // The expected count is worked out from the statement: 1 when it holds a marker, but 0 for
        // ':BOX', which contains ":B" and yet is only a string literal.
        EXPECT_EQ(n, std::string(k.statement).find(":B") != std::string::npos ||
                             std::string(k.statement).find(":(") != std::string::npos
                         ? (std::string(k.statement).find("':BOX'") != std::string::npos ? 0 : 1)
                         : 0)
            << k.statement;
        EXPECT_STREQ(out.c_str(), k.expected);
        if (k.rows >= 0) {
            auto rows = direct_->Query(out.c_str());
            EXPECT_EQ(static_cast<int>(rows.size()), k.rows) << out.c_str();
        }
    }
    // The cursor counts what it substituted at build.
    box->screen[1] = "3";
    CSqlCursor* c = NewCursor();
    // kAccSubstitute makes the build read the control, so BOX must hold its value before this
    // call.
    ASSERT_EQ(c->BuildCursor("select id, name from t where id = :BOX", kCursorSelect, "main", kAccSubstitute, nullptr,
                             nullptr),
              0);
    EXPECT_EQ(c->substitutionCount, 1);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    EXPECT_EQ(Value(c, 2), "n3");
    CSqlCursor* bad = NewCursor("bad");
    // Through a cursor, the failed substitution comes back as the build's own error code.
    EXPECT_EQ(bad->BuildCursor("select id from t where id = :(bogus) BOX", kCursorSelect, "main", kAccSubstitute,
                               nullptr, nullptr),
              kErrSubstBuild);
}

// No table is made, because each build is refused on its comma-separated description alone: SDF
// for an import, memory for an export, and a cdf column size of 4097.
TEST_F(CursorKindsTest, ImportRefusesFixedWidthFiles) {
    Attach();
    CSqlCursor* c = NewCursor();
    EXPECT_EQ(c->BuildCursor("data.txt,SDF,10", kCursorImport, "main", 0, nullptr, nullptr), kErrImportType);
    CSqlCursor* m = NewCursor("m");
    EXPECT_EQ(m->BuildCursor("x,memory,2", kCursorExport, "main", kAccInsert, nullptr, nullptr), kErrMemoryKind);
    CSqlCursor* z = NewCursor("z");
    EXPECT_EQ(z->BuildCursor("x,cdf,4097", kCursorExport, "main", kAccInsert, nullptr, nullptr), kErrCdfColumnSize);
}

}  // namespace
}  // namespace cursortest
