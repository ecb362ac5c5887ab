// Changes through a select cursor on PostgreSQL: update, insert with a serial
// key the server assigns, delete, values with quotes and backslashes, and a
// key that matches several rows, each checked through a second connection.
#include <memory>

#include "cursor_changes.h"
#include "cursor_fixture.h"
#include "kvlib/database.h"
#include "kvtest/odbc.h"

namespace cursortest {
namespace {

// Drives an updatable select cursor the way a form would. The test creates its table through
// direct_, calls Attach and Open, and binds a text box to the cursor with Bind. Values typed into
// box->screen are what Act turns into a statement. The statement text is checked in c->executed,
// and Names or a query on direct_ shows what the server really stored. The table must exist before
// Open, and the box must be bound before the first Act.
constexpr uint32_t kAll = ACC_UPD | ACC_INS | ACC_DEL | kAccBrowse;

class CursorChangePgTest : public CursorTest {
protected:
    // The base class goes first because app_ is used below. The PostgreSQL requirement stands
    // before the database is created, and direct_ needs the connect string of db_.
    void SetUp() override {
        CursorTest::SetUp();
        KVTEST_REQUIRE_POSTGRES();
        CursorEngineInstallSeams();
        app_->env.DesignMode = 0;
        app_->designMode = 0;
        db_ = std::make_unique<kvtest::PgDatabase>();
        direct_ = std::make_unique<kvtest::OdbcConnection>(db_->ConnectString());
    }
    // Ports are unbound while the cursor columns they point to still exist, so this loop comes
    // before the base class teardown. The database goes last because PostgreSQL does not drop a
    // database that still has sessions. After an early end of SetUp the pointers are null and
    // reset does nothing.
    void TearDown() override {
        for (FakeControl* b : boxes_) {
            for (int16_t i = 1; i <= b->columnCount; ++i) {
                CColumn* col = b->GetColumn(i);
                for (int16_t p = 0; p < kPortCount; ++p) {
                    if (col->ports[p]) CRecordObject::UnbindPort(col, p, b);
                }
            }
            b->Destroy();
        }
        boxes_.clear();
        direct_.reset();
        CursorTest::TearDown();
        db_.reset();
    }
    // Registers the database under the name "main", which Open passes to BuildCursor.
    void Attach() {
        char completed[400] = "";
        ASSERT_EQ(KVATTACHDATABASE(appHandle_, "main", db_->ConnectString().c_str(), nullptr, nullptr, 0, completed,
                                   sizeof completed, &hdbc_, 0),
                  0);
        ASSERT_EQ(KVSETDATEFORMAT(appHandle_, "main", "%Y-%m-%d", "%Y-%m-%d"), 0);
    }
    // Returns null only when the new stream is no CSqlCursor. A failed build or open is recorded
    // as a test failure, but the cursor is still returned.
    CSqlCursor* Open(const char* sql, const char* name = "c") {
        auto* c = dynamic_cast<CSqlCursor*>(NewStream(name));
        EXPECT_NE(c, nullptr);
        if (!c) return nullptr;
        EXPECT_EQ(c->BuildCursor(sql, kCursorSelect, "main", kAll, nullptr, nullptr), 0);
        EXPECT_EQ(c->Open(nullptr, nullptr), 0);
        return c;
    }
    // A text box bound in and out to every column of the cursor.
    FakeControl* Bind(CSqlCursor* c) {
        // The box gets one column for each cursor column, so the cursor must be built before this.
        auto* box = new FakeControl(kKindTextBox, c->GetColumnCount());
        box->owner = c->owner;
        for (int16_t i = 1; i <= c->GetColumnCount(); ++i) {
            // Two bindings for each column, with the ports crossed: cursor out to box in, then
            // cursor in to box out. Values can so pass both ways.
            EXPECT_EQ(CRecordObject::BindInOut(c->GetColumn(i), box->GetColumn(i), kPortOut, kPortIn, c), 0);
            EXPECT_EQ(CRecordObject::BindInOut(c->GetColumn(i), box->GetColumn(i), kPortIn, kPortOut, c), 0);
        }
        boxes_.push_back(box);
        return box;
    }
    int16_t Act(CSqlCursor* c, int16_t code, int32_t* result = nullptr) {
        return CursorAct(*c, code, nullptr, result, 0, 0);
    }
    // A null value and an empty one both come back as "".
    static std::string Value(CSqlCursor* c, int16_t n) {
        const char* v = c->GetColumn(n)->GetValue(false);
        return v ? v : "";
    }
    // Gives the table as one string, such as "1=Zed;2=n2;". Sorting by name as well keeps the
    // order fixed when an id occurs twice.
    std::string Names() {
        std::string all;
        for (auto& row : direct_->Query("SELECT id, name FROM t ORDER BY id, name")) {
            all += row[0].value_or("NULL") + "=" + row[1].value_or("NULL") + ";";
        }
        return all;
    }

    kvtest::OdbcSetup setup_;
    std::unique_ptr<kvtest::PgDatabase> db_;
    std::unique_ptr<kvtest::OdbcConnection> direct_;
    DbOdbcHandle hdbc_ = nullptr;
    std::vector<FakeControl*> boxes_;
};

TEST_F(CursorChangePgTest, UpdateInsertWithServerKeyAndDelete) {
    ASSERT_TRUE(direct_->Exec("CREATE TABLE t (id SERIAL PRIMARY KEY, name VARCHAR(40))"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO t (name) VALUES ('n1'), ('n2')"));
    Attach();
    CSqlCursor* c = Open("select id, name from t");
    ASSERT_NE(c, nullptr);
    FakeControl* box = Bind(c);
    // The key is typed back unchanged, so only the name appears in the SET part.
    box->screen[1] = Value(c, 1);
    box->screen[2] = "Zed";
    int32_t result = 0;
    ASSERT_EQ(Act(c, KVACT_UPDATE, &result), 0) << c->executed.c_str();
    // An update reports 1 here and again for the row with id 3 below, so the number is not the
    // row's key.
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(c->executed.c_str(), "UPDATE \"t\" SET \"name\" = 'Zed'  WHERE \"id\" = 1");
    EXPECT_EQ(Names(), "1=Zed;2=n2;");

    // The serial key is left out of the insert; the server assigns it and the
    // cursor reads it back, so the new row can be changed at once.
    box->screen[1] = "";
    box->screen[2] = "new";
    ASSERT_EQ(Act(c, KVACT_INSERT, &result), 0) << c->executed.c_str();
    // Here 3 is both the new key and the number of rows in the table.
    EXPECT_EQ(result, 3);
    EXPECT_STREQ(c->executed.c_str(), "INSERT INTO  \"t\" (\"name\") VALUES ( 'new') ");
    EXPECT_EQ(Names(), "1=Zed;2=n2;3=new;");
    EXPECT_EQ(Value(c, 1), "3");
    // The key typed here is the one read back after the insert, without a new fetch.
    box->screen[1] = Value(c, 1);
    box->screen[2] = "newer";
    ASSERT_EQ(Act(c, KVACT_UPDATE, &result), 0) << c->executed.c_str();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Names(), "1=Zed;2=n2;3=newer;");

    ASSERT_EQ(Act(c, KVACT_DELETE, &result), 0) << c->executed.c_str();
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(c->executed.c_str(), "DELETE FROM \"t\" WHERE \"id\" = 3");
    EXPECT_EQ(Names(), "1=Zed;2=n2;");
    // The count equals the two rows that are left in the table.
    EXPECT_EQ(c->recordsRead, 2);
    EXPECT_EQ(c->positioned, 0);
}

TEST_F(CursorChangePgTest, QuotesAndBackslashesAreStoredUnchanged) {
    ASSERT_TRUE(direct_->Exec("CREATE TABLE t (id SERIAL PRIMARY KEY, name VARCHAR(40))"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO t (name) VALUES ('n1')"));
    Attach();
    CSqlCursor* c = Open("select id, name from t");
    ASSERT_NE(c, nullptr);
    FakeControl* box = Bind(c);
    // As stored, these are it's, a\b, O'Neil \' x and a single backslash. The last one would
    // swallow the closing quote if backslash were taken as an escape.
    const char* values[] = {"it's", "a\\b", "O'Neil \\' x", "\\"};
    for (const char* v : values) {
        SCOPED_TRACE(v);
        box->screen[1] = "1";
        box->screen[2] = v;
        ASSERT_EQ(Act(c, KVACT_UPDATE), 0) << c->executed.c_str();
        auto rows = direct_->Query("SELECT name FROM t WHERE id = 1");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0].value_or("NULL"), v);
    }
    box->screen[1] = "";
    box->screen[2] = "ins 'q' \\n";
    ASSERT_EQ(Act(c, KVACT_INSERT), 0) << c->executed.c_str();
    // The first row used serial value 1, so the insert gets 2. The expected text ends in a
    // backslash and the letter n, not a line break.
    auto rows = direct_->Query("SELECT name FROM t WHERE id = 2");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].value_or("NULL"), "ins 'q' \\n");
}

TEST_F(CursorChangePgTest, AKeyMatchingSeveralRowsIsRefusedAndRolledBack) {
    ASSERT_TRUE(direct_->Exec("CREATE TABLE t (id INTEGER, name VARCHAR(20))"));
    ASSERT_TRUE(direct_->Exec("CREATE UNIQUE INDEX tk ON t (id)"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO t VALUES (1, 'a'), (2, 'b')"));
    Attach();
    CSqlCursor* c = Open("select id, name from t order by id");
    ASSERT_NE(c, nullptr);
    // The table has no primary key; the cursor takes its key from the unique index. It keeps using
    // it after the index is dropped below, which is how one key comes to match two rows.
    ASSERT_EQ(c->primaryKeyCount, 1);
    FakeControl* box = Bind(c);
    // Read to the end, so that the cursor's session holds nothing on the table.
    ASSERT_EQ(c->RunCursor(), 0);
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchFirst), 0);
    // Dropping an index needs an exclusive lock on the table and would wait for a session still
    // reading it.
    ASSERT_TRUE(direct_->Exec("DROP INDEX tk"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO t VALUES (1, 'dup')"));
    box->screen[1] = "1";
    box->screen[2] = "z";
    int32_t result = 0;
    EXPECT_EQ(Act(c, KVACT_UPDATE, &result), kErrKeyNotUnique) << c->executed.c_str();
    EXPECT_EQ(Names(), "1=a;1=dup;2=b;") << "the update was rolled back";
    EXPECT_EQ(Value(c, 2), "a") << "the cursor's row stays as it was";
    // The connection is back in autocommit: a later change is kept.
    ASSERT_TRUE(direct_->Exec("DELETE FROM t WHERE name = 'dup'"));
    box->screen[1] = "1";
    box->screen[2] = "z";
    ASSERT_EQ(Act(c, KVACT_UPDATE, &result), 0) << c->executed.c_str();
    // The second connection sees the new name only because the change was committed.
    EXPECT_EQ(Names(), "1=z;2=b;");
}

TEST_F(CursorChangePgTest, PreparedInsertsLetTheServerAssignTheKey) {
    ASSERT_TRUE(direct_->Exec("CREATE TABLE t (id SERIAL PRIMARY KEY, name VARCHAR(40))"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO t (name) VALUES ('n1')"));
    Attach();
    CSqlCursor* c = Open("select id, name from t");
    ASSERT_NE(c, nullptr);
    FakeControl* box = Bind(c);
    // Set before the first insert, so that values are sent as parameters and the statement shows a
    // question mark in place of the name.
    c->capabilities |= kCapParameters;
    const std::pair<const char*, const char*> inserts[] = {{"p'1\\", "2"}, {"p2", "3"}};
    for (auto& [name, key] : inserts) {
        box->screen[1] = "";
        box->screen[2] = name;
        ASSERT_EQ(Act(c, KVACT_INSERT), 0) << name;
        EXPECT_EQ(Value(c, 1), key);
    }
    EXPECT_STREQ(c->executed.c_str(), "INSERT INTO  \"t\" (\"name\") VALUES ( ? ) ");
    // Both inserts have the same statement text, so one prepare serves the two of them.
    EXPECT_EQ(ActionState(*c).prepares, 1);
    EXPECT_EQ(Names(), "1=n1;2=p'1\\;3=p2;");
}

}  // namespace
}  // namespace cursortest
