// Building, opening and fetching select cursors on SQLite through ODBC.
#include <cstring>
#include <filesystem>

#include "kvrttest/cursor_db.h"

namespace cursortest {
namespace {

// Drives select cursors through BuildCursor, Open and Fetch on a private SQLite database and
// compares the return codes, the cursor's own fields, its row files and the values it hands out.
// The fixture tests create their tables through direct_ first and then call Attach, which gives
// the engine its own connection under the name "main". Build settles the statement, the keys and
// the hidden columns. Open already stands on the first row, so a value can be read before any
// Fetch, and the first kFetchNext gives row 2. The separator test needs neither database nor
// cursor, and BindControl ties a control to a cursor for the long value test.
class CursorFetchTest : public CursorDbTest {};

TEST_F(CursorFetchTest, WithoutRowScopeTheKeyComesFromTheUniqueIndex) {
    MakeTable(3);
    Attach();
    // The mode has to be set before the build, since the keys are settled there. The flag comes
    // without a scope value beside it, which leaves the row scope out.
    ASSERT_EQ(KVSETDBMODE(appHandle_, "main", kDbModeScopeGiven), 0);
    CSqlCursor* c = NewCursor();
    ASSERT_EQ(c->BuildCursor("select id, name from t", kCursorSelect, "main", kAccUpdate, nullptr, nullptr), 0);
    EXPECT_EQ(c->primaryKeyCount, 1);
    EXPECT_NE(c->GetColumn(1)->columnFlags & kColKey, 0u);
    EXPECT_EQ(c->GetColumnCount(), 2);
    // The key column id is among the selected ones already, so nothing has to be added to the
    // statement to find a row again.
    EXPECT_EQ(c->hiddenColumnCount, 0);
}

// SQLite names its row identifier "_ROWID_" as the best row id of every table.
TEST_F(CursorFetchTest, BuildAddsTheHiddenRowIdColumn) {
    MakeTable(3);
    Attach();
    CSqlCursor* c = NewCursor();
    ASSERT_EQ(c->BuildCursor("select id, name from t", kCursorSelect, "main", kAccUpdate, nullptr, nullptr), 0);
    EXPECT_EQ(c->hiddenColumnCount, 1);
    // columnCount takes in the hidden column and GetColumnCount leaves it out: 3 - 1 = 2.
    EXPECT_EQ(c->columnCount, 3);
    EXPECT_EQ(c->GetColumnCount(), 2);
    // The row id goes in at the end of the select list, just before "from", so the numbers of the
    // selected columns do not move.
    EXPECT_STREQ(c->statement.c_str(), "select id, name ,\"_ROWID_\" from t");
    int16_t result = 0;
    ASSERT_EQ(c->Open(nullptr, &result), 0);
    EXPECT_EQ(Value(c, 2), "n1");
    // The hidden column can still be read by its number, after the visible ones. An INTEGER
    // PRIMARY KEY is SQLite's row id itself, so the first row gives 1.
    EXPECT_EQ(Value(c, 3), "1");
}

// With "*" the keys are looked for after the first describe; the row id
// found then is described only at open, and the columns a program sees are
// the selected ones before as after.
TEST_F(CursorFetchTest, SelectStarCountsItsColumnsBeforeTheHiddenRowIdIsDescribed) {
    MakeTable(3);
    Attach();
    CSqlCursor* c = NewCursor();
    ASSERT_EQ(c->BuildCursor("select * from t", kCursorSelect, "main", kAccUpdate, nullptr, nullptr), 0);
    EXPECT_EQ(c->hiddenColumnCount, 1);
    // The row id is counted as hidden here but not yet among the described columns. Taking it off
    // now would give 1 instead of 2.
    EXPECT_EQ(c->GetColumnCount(), 2);
    int16_t result = 0;
    ASSERT_EQ(c->Open(nullptr, &result), 0);
    EXPECT_EQ(c->columnCount, 3);
    EXPECT_EQ(c->GetColumnCount(), 2);
    EXPECT_EQ(Value(c, 2), "n1");
}

// One call of BuildCursor and the code it must return; 0 stands for a build that succeeds.
struct BuildErrorCase {
    const char* statement;
    int16_t kind;
    const char* connection;
    uint32_t access;
    int16_t expected;
};

TEST_F(CursorFetchTest, BuildErrors) {
    MakeTable(3);
    ASSERT_TRUE(direct_->Exec("CREATE TABLE u (a INTEGER, b VARCHAR(10))"));
    // This table has no primary key and no unique index, so with the row scope switched off
    // nothing can identify its rows.
    ASSERT_TRUE(direct_->Exec("CREATE TABLE nokey (a INTEGER, b VARCHAR(10))"));
    Attach();
    // Without a row scope only unique indexes name keys.
    ASSERT_EQ(KVSETDBMODE(appHandle_, "main", kDbModeScopeGiven), 0);
    // The outcome depends on the access bits as much as on the text. The join of t and u is
    // refused for plain kAccUpdate, but builds once kAccTolerate or kAccChangeAnyway is added. The
    // nokey cases need the mode set above: with a row scope, SQLite's row id would serve as the
    // key.
    const BuildErrorCase cases[] = {
        {"", kCursorSelect, "main", 0, kErrEmptyStatement},
        {"select id from t", kCursorSelect, "", 0, kErrEmptyStatement},
        {"select id from t", kCursorSelect, "other", 0, kErrNoConnection},
        {"update t set name = 'x'", kCursorSelect, "main", 0, kErrNoSelect},
        {"select id, a from t, u", kCursorSelect, "main", kAccUpdate, kErrJoinModify},
        {"select id, a from t, u", kCursorSelect, "main", kAccUpdate | kAccTolerate, 0},
        {"select id, a from t, u", kCursorSelect, "main", kAccUpdate | kAccChangeAnyway, 0},
        {"select a, b from nokey", kCursorSelect, "main", kAccUpdate, kErrNoPrimaryKey},
        {"select a, b from nokey", kCursorSelect, "main", kAccRefetch, kErrNoPrimaryKey},
        {"select a, b from nokey", kCursorSelect, "main", kAccUpdate | kAccTolerate, 0},
        {"select id from t", 14, "main", 0, kErrIllegalCursorType},
        {"select id from t", 16, "main", 0, kErrIllegalCursorType},
        {"x.txt,cdf,2", kCursorExport, "main", kAccBrowse, kErrExportNoInsert},
        {",,t", kCursorTables, "main", kAccUpdate, kErrModifyKind},
        {"create table z (a integer)", kCursorGeneric, "main", kAccQueryEvents, kErrEventsOnKind},
        {"select id from", kCursorSelect, "main", 0, kErrNoTable},
    };
    int n = 0;
    for (const BuildErrorCase& k : cases) {
        // Every case gets a fresh cursor with its own name, e1 to e16, so none is built on a
        // cursor that an earlier case left failed.
        CSqlCursor* c = NewCursor(("e" + std::to_string(++n)).c_str());
        EXPECT_EQ(c->BuildCursor(k.statement, k.kind, k.connection, k.access, nullptr, nullptr), k.expected)
            << k.statement << " access " << k.access;
        // Tolerated builds succeed by giving up rights: the update and delete bits must be gone
        // from accessMode. The join with kAccChangeAnyway also returns 0 but is not held to this.
        if (k.expected == 0 && (k.access & kAccTolerate)) {
            // Without a key rows can still be inserted, not found again.
            EXPECT_EQ(c->accessMode & (kAccUpdate | kAccDelete), 0u);
        }
    }
}

TEST_F(CursorFetchTest, TheRowFilesAreWholeOnDiskOnceEveryRowIsRead) {
    const int rows = 2500;  // more row data than is held in memory at once
    MakeTable(rows);
    Attach();
    CSqlCursor* c = NewCursor();
    ASSERT_EQ(c->BuildCursor("select id, name from t", kCursorSelect, "main", kAccBrowse, nullptr, nullptr), 0);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    // The paths are copied while the cursor is open, because they are needed again after Close to
    // see that the files are gone.
    std::filesystem::path dat = c->rowFile.dataName, idx = c->rowFile.indexName;
    // Part way: every row read so far comes back from the row files.
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 1700, kFetchAbsolute), 0);
    // The jumps go to the newest row, the oldest, the one just before the newest and one in the
    // middle, so that both recent and long past rows are asked for.
    for (int32_t n : {1700, 1, 1699, 850}) {
        ASSERT_EQ(c->Fetch(nullptr, nullptr, n, kFetchAbsolute), 0) << n;
        EXPECT_EQ(Value(c, 2), "n" + std::to_string(n)) << n;
    }
    // Going to the last row reads the 800 rows still outstanding, and only then can the file sizes
    // below be exact.
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchLast), 0);
    EXPECT_EQ(Value(c, 1), std::to_string(rows));
    // After the last row the files on disk hold every entry and every blob.
    ASSERT_EQ(c->rowFile.rowCount, rows);
    // Index entries have a fixed size, one for each row, so a single entry not yet written would
    // make the file too short.
    EXPECT_EQ(std::filesystem::file_size(idx), static_cast<uintmax_t>(rows) * kIndexEntrySize);
    std::string index = kvtest::ReadFile(idx);
    ASSERT_EQ(index.size(), static_cast<size_t>(rows) * kIndexEntrySize);
    // Entries lie in row order and rows count from 1, so the entry of row n starts at (n - 1) *
    // kIndexEntrySize.
    const auto* last = reinterpret_cast<const uint8_t*>(index.data()) + (rows - 1) * kIndexEntrySize;
    EXPECT_EQ(LoadI32(last + kEntryRow), rows);
    // The data file must end exactly where the last row's blob ends, at its offset plus its
    // length.
    EXPECT_EQ(std::filesystem::file_size(dat),
              static_cast<uintmax_t>(LoadI32(last + kEntryBlobOffset)) + LoadU16(last + kEntryBlobLength));
    for (int32_t n : {rows, 1, rows / 2}) {
        ASSERT_EQ(c->Fetch(nullptr, nullptr, n, kFetchAbsolute), 0) << n;
        EXPECT_EQ(Value(c, 2), "n" + std::to_string(n)) << n;
    }
    ASSERT_EQ(c->Close(), 0);
    EXPECT_FALSE(std::filesystem::exists(dat));
    EXPECT_FALSE(std::filesystem::exists(idx));
}

TEST(StatementSeparator, OnlyASemicolonOutsideQuotesAndCommentsCounts) {
    // Where servers disagree about quoting, one reading that puts the semicolon outside is enough
    // to refuse. In E'\''; a reader of doubled quotes carries the string on to the final quote,
    // with both semicolons inside, while a reader of backslash escapes ends it right before the
    // first semicolon.
    const std::pair<const char*, bool> cases[] = {
        {"", false},
        {"id = 1", false},
        {"1=1; DROP TABLE t; --", true},
        {"name = 'a;b'", false},
        {"name = 'it''s; fine'", false},
        {"\"odd;name\" = 1", false},
        {"id = 1 /* ; */", false},
        {"id = 1 -- ;\n", false},
        {"id = 1 -- x\n; DROP TABLE t", true},
        {"name = 'x' ;", true},
        // Quoting that differs between servers: escape strings, dollar quotes.
        {"name = E'\\''; DROP TABLE t; --'", true},
        {"name = $$'$$; DROP TABLE t; --'", true},
        {"name = 'a\\'; DROP TABLE t; --'", true},
        // A quote or comment left open.
        {"name = 'open ; still", true},
        {"id = 1 /* ; open", true},
    };
    for (const auto& [text, refused] : cases) EXPECT_EQ(HasStatementSeparator(text), refused) << text;
}

TEST_F(CursorFetchTest, CursorInfoByteForByte) {
    MakeTable(2);
    Attach();
    CSqlCursor* c = NewCursor("info");
    ASSERT_EQ(c->BuildCursor("select id, name from t", kCursorSelect, "main", 0, nullptr, nullptr), 0);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    KVCURSORINFO info;
    ASSERT_EQ(c->CursorInfo(&info, false), 0);
    // Fields are read at fixed byte offsets, not by member name, so that a change of layout fails
    // here. A 32-bit value at offset 6 directly follows a 16-bit one at 4, which leaves no room
    // for padding.
    const auto* b = reinterpret_cast<const uint8_t*>(&info);
    EXPECT_EQ(LoadU32(b + 0), c->stateWord);
    EXPECT_EQ(LoadI16(b + 4), 2);
    EXPECT_EQ(LoadI32(b + 6), -1);
    EXPECT_EQ(LoadI32(b + 10), 1);
    // The cursor was named "info"; the structure gives the name in upper case.
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 26), "INFO");
    // Built without update access, the statement has no row id column added and reads as it was
    // given.
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 58), "select id, name from t");
    EXPECT_EQ(LoadI16(b + 574), kCursorSelect);
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 576), "SQLite");
    KVCOLINFO col;
    ASSERT_EQ(c->ColumnInfo(&col, false, 2), 0);
    const auto* k = reinterpret_cast<const uint8_t*>(&col);
    EXPECT_EQ(LoadI16(k + 12), 2);
    EXPECT_EQ(LoadI16(k + 14), SQL_VARCHAR);
    EXPECT_STREQ(reinterpret_cast<const char*>(k + 24), "name");
    // The cursor has two columns, so 3 is one past the end.
    EXPECT_EQ(c->ColumnInfo(&col, false, 3), kErrColInfoNumber);
    EXPECT_EQ(c->ColumnInfo(&col, true, 1), kErrSetColInfo);
}

// A control bound to every column of the cursor: the column's OUT port shows
// on the control's port column.
FakeControl* BindControl(CursorTest* t, CSqlCursor* c, int16_t kind) {
    // The control is the caller's to free. Its ports have to be unbound from the cursor before
    // Destroy, as the long value test does.
    auto* control = new FakeControl(kind, c->GetColumnCount());
    control->owner = c->owner;
    for (int16_t i = 1; i <= c->GetColumnCount(); ++i) {
        EXPECT_EQ(CRecordObject::BindInOut(c->GetColumn(i), control->GetColumn(i), kPortOut, kPortIn, c), 0);
    }
    (void)t;
    return control;
}

TEST_F(CursorFetchTest, LongValuesAreRereadInFull) {
    // With no rows asked for, this only creates the table; the long value is inserted by hand
    // below.
    MakeTable(0, "TEXT");
    std::string big(5000, 'z');
    // A different last character shows that the true end of the value arrived, and not just the
    // right number of characters.
    big[4999] = 'e';
    ASSERT_TRUE(direct_->Exec("INSERT INTO t VALUES (1, '" + big + "')"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO t VALUES (2, 'short')"));
    Attach();
    CSqlCursor* c = NewCursor();
    ASSERT_EQ(
        c->BuildCursor("select id, name from t", kCursorSelect, "main", kAccUpdate | kAccBrowse, nullptr, nullptr), 0);
    FakeControl* box = BindControl(this, c, kKindTextBox);
    box->GetColumn(2)->longDataLimit = kVisualLongDataLimit;
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    // Leaving the long row and coming back makes the cursor produce its value anew, and the short
    // one must show nothing left over from it.
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchNext), 0);
    EXPECT_EQ(box->screen[2], "short");
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchFirst), 0);
    const char* shown = box->GetColumn(2)->GetValue(false);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(std::strlen(shown), big.size());
    EXPECT_EQ(std::string(shown), big);
    // Unbinding comes before Destroy, or the cursor's columns would stay tied to a control that no
    // longer exists.
    for (int16_t i = 1; i <= 2; ++i) CRecordObject::UnbindPort(c->GetColumn(i), kPortOut, c);
    box->Destroy();
}

TEST_F(CursorFetchTest, WideRecordCrossesTheRecordLimit) {
    // 120 columns of 255 characters pass the 32767-byte record.
    std::string create = "CREATE TABLE w (id INTEGER PRIMARY KEY";
    // The 130 columns add up to 130 * 255 = 33150 characters, which is over the limit.
    for (int i = 1; i <= 130; ++i) create += ", c" + std::to_string(i) + " VARCHAR(255)";
    ASSERT_TRUE(direct_->Exec(create + ")"));
    Attach();
    CSqlCursor* c = NewCursor();
    EXPECT_EQ(c->BuildCursor("select * from w", kCursorSelect, "main", 0, nullptr, nullptr), kErrRecordTooLarge);
    CSqlCursor* d = NewCursor("d");
    std::string some = "select id";
    // A hundred of them come to 25500 characters, which leaves room for id below the limit.
    for (int i = 1; i <= 100; ++i) some += ", c" + std::to_string(i);
    EXPECT_EQ(d->BuildCursor((some + " from w").c_str(), kCursorSelect, "main", 0, nullptr, nullptr), 0);
    EXPECT_LE(d->recordSize, kMaxRecordSize);
}

TEST_F(CursorFetchTest, HostVariablesConvertBothWays) {
    ASSERT_TRUE(direct_->Exec("CREATE TABLE h (l INTEGER, s INTEGER, d DATE, tm TIME, ts TIMESTAMP)"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO h VALUES (123456, -12, '1999-12-31', '23:59:58', '2000-01-02 03:04:05')"));
    Attach();
    CSqlCursor* c = NewCursor();
    ASSERT_EQ(c->BuildCursor("select l, s, d, tm, ts from h", kCursorSelect, "main", 0, nullptr, nullptr), 0);
    int32_t l = 0;
    int16_t s = 0;
    DATE_STRUCT d{};
    TIME_STRUCT tm{};
    TIMESTAMP_STRUCT ts{};
    uint16_t ind[5] = {};
    // The cursor keeps the addresses: Open writes through them and ReadHostValues reads through
    // them later, so the variables must live as long as the binding is used.
    ASSERT_EQ(c->BindHost(1, {&l, 4, kHostLong, &ind[0]}), 0);
    ASSERT_EQ(c->BindHost(2, {&s, 2, kHostShort, &ind[1]}), 0);
    ASSERT_EQ(c->BindHost(3, {&d, sizeof d, kHostDate, &ind[2]}), 0);
    ASSERT_EQ(c->BindHost(4, {&tm, sizeof tm, kHostTime, &ind[3]}), 0);
    ASSERT_EQ(c->BindHost(5, {&ts, sizeof ts, kHostTimestamp, &ind[4]}), 0);
    // The columns are bound directly on the object here, so the test itself sets the state bit for
    // bound host variables, before Open.
    c->stateWord |= kStateHostBound;
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    EXPECT_EQ(l, 123456);
    EXPECT_EQ(s, -12);
    EXPECT_EQ(d.year, 1999);
    EXPECT_EQ(d.day, 31);
    EXPECT_EQ(tm.second, 58);
    EXPECT_EQ(ts.minute, 4);
    // Only one member of each structure changes, so the results also show that the others are
    // carried along: 23:59:58 with hour 1 becomes 01:59:58.
    l = 7;
    s = 8;
    d.year = 2001;
    tm.hour = 1;
    ts.year = 2002;
    // This is the opposite direction: the variables' present contents become the text values of
    // the columns, with dates in the form that Attach set.
    ASSERT_EQ(c->ReadHostValues(), 0);
    EXPECT_EQ(Value(c, 1), "7");
    EXPECT_EQ(Value(c, 2), "8");
    EXPECT_EQ(Value(c, 3), "2001-12-31");
    EXPECT_EQ(Value(c, 4), "01:59:58");
    EXPECT_EQ(Value(c, 5), "2002-01-02 03:04:05");
}

}  // namespace
}  // namespace cursortest
