// Actions on a select cursor over SQLite through ODBC: the access checks and
// events of the dispatcher, the generated change statements checked in the
// database through a second connection, and the triggers between cursors.
#include <cstring>
#include <fstream>
#include <sstream>

#include "../fetch/cursor_db.h"
#include "cursor_changes.h"

namespace cursortest {
namespace {

constexpr uint32_t kAll = ACC_UPD | ACC_INS | ACC_DEL | kAccBrowse;

struct Fired {
    int16_t event;
    intptr_t first;
};
std::vector<Fired>* gFired = nullptr;
int32_t gAnswer7048 = 0;
CSqlCursor* gReenter = nullptr;
int16_t gReenterStatus = 0;

void Handler(int16_t event, int32_t, int32_t, KVGENEVENT* record) {
    if (gFired) gFired->push_back({event, reinterpret_cast<intptr_t>(record->argument1)});
    if (event == kEvPreUpdate) *record->result = gAnswer7048;
    if (gReenter && event == kEvAfterAction) {
        gReenterStatus = CursorAct(*gReenter, KVACT_FETCH, nullptr, nullptr, 0, kFetchNext);
    }
}

class CursorChangeTest : public CursorDbTest {
protected:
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
        gFired = nullptr;
        gReenter = nullptr;
        CursorDbTest::TearDown();
    }
    CSqlCursor* Open(const char* sql, uint32_t access = kAll, const char* name = "c") {
        CSqlCursor* c = NewCursor(name);
        EXPECT_EQ(c->BuildCursor(sql, kCursorSelect, "main", access, nullptr, nullptr), 0);
        return c;
    }
    // A text box bound in and out to every column of the cursor.
    FakeControl* Bind(CSqlCursor* c) {
        auto* box = new FakeControl(kKindTextBox, c->GetColumnCount());
        box->owner = c->owner;
        for (int16_t i = 1; i <= c->GetColumnCount(); ++i) {
            EXPECT_EQ(CRecordObject::BindInOut(c->GetColumn(i), box->GetColumn(i), kPortOut, kPortIn, c), 0);
            EXPECT_EQ(CRecordObject::BindInOut(c->GetColumn(i), box->GetColumn(i), kPortIn, kPortOut, c), 0);
        }
        boxes_.push_back(box);
        return box;
    }
    int16_t Act(CSqlCursor* c, int16_t code, const char* text = nullptr, int32_t lParam = 0, int16_t wParam = 0,
                int32_t* result = nullptr) {
        return CursorAct(*c, code, text, result, lParam, wParam);
    }
    std::string Names() {
        std::string all;
        for (auto& row : direct_->Query("SELECT id, name FROM t ORDER BY id")) {
            all += row[0].value_or("NULL") + "=" + row[1].value_or("NULL") + ";";
        }
        return all;
    }
    std::vector<FakeControl*> boxes_;
};

TEST_F(CursorChangeTest, AccessChecks) {
    MakeTable(2);
    Attach();
    struct Case {
        uint32_t access;
        bool open;
        bool fetch;
        int16_t code;
        int16_t expected;
    };
    const Case cases[] = {
        {kAccBrowse | ACC_INS, true, true, KVACT_UPDATE, kErrNoUpdateAccess},
        {kAll, true, false, KVACT_UPDATE, kErrNotPositionedUpdate},
        {kAll, true, false, KVACT_DELETE, kErrNotPositionedDelete},
        {kAccBrowse | ACC_UPD, true, true, KVACT_DELETE, kErrNoDeleteAccess},
        {kAccBrowse | ACC_UPD, true, true, KVACT_INSERT, kErrNoInsertAccess},
        {kAll, false, false, KVACT_UPDATE, kErrNotOpen},
        {kAll, true, true, 40, kErrIllegalAction},
        {kAll, false, false, 40, kErrNotOpen},
    };
    int n = 0;
    for (const Case& k : cases) {
        CSqlCursor* c = Open("select id, name from t", k.access, ("a" + std::to_string(++n)).c_str());
        std::vector<Fired> fired;
        gFired = &fired;
        c->eventCallback = Handler;
        if (k.open) {
            ASSERT_EQ(c->Open(nullptr, nullptr), 0);
        }
        if (!k.fetch) {
            c->currency = 0;
            c->rowReadFlag = 0;
        }
        EXPECT_EQ(Act(c, k.code), k.expected) << n;
        if (k.expected == kErrIllegalAction) {
            ASSERT_FALSE(fired.empty());
            EXPECT_EQ(fired.back().event, kEvAfterAction);
            EXPECT_EQ(fired.back().first, 40);
        }
        gFired = nullptr;
    }
    CSqlCursor* unbuilt = NewCursor("unbuilt");
    EXPECT_EQ(Act(unbuilt, KVACT_UPDATE), kErrBeforeBuild);
}

TEST_F(CursorChangeTest, UpdateWritesTheStatementAndChangesTheRow) {
    MakeTable(3);
    Attach();
    std::string project = (home() / "proj.kvp").string();
    ASSERT_EQ(KVSETAPPMODE(appHandle_, project.c_str(), kAppModeLogStatements), 0);
    CSqlCursor* c = Open("select id, name from t");
    FakeControl* box = Bind(c);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    EXPECT_EQ(box->screen[2], "n1");
    int32_t result = 0;
    EXPECT_EQ(Act(c, KVACT_UPDATE, nullptr, 0, 0, &result), kErrNoChange) << "nothing changed";
    box->screen[2] = "Zed";
    ASSERT_EQ(Act(c, KVACT_UPDATE, nullptr, 0, 0, &result), 0);
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(c->executed.c_str(), "UPDATE \"t\" SET \"name\" = 'Zed'  WHERE \"id\" = 1");
    EXPECT_EQ(Names(), "1=Zed;2=n2;3=n3;");
    app_->CloseLog();
    std::ifstream log(home() / "proj.log");
    std::stringstream all;
    all << log.rdbuf();
    EXPECT_NE(all.str().find("SQL string -> UPDATE \"t\" SET \"name\" = 'Zed'  WHERE \"id\" = 1"),
              std::string::npos)
        << all.str();
    // The next update compares with the values as now stored.
    EXPECT_EQ(Act(c, KVACT_UPDATE, nullptr, 0, 0, &result), kErrNoChange);
}

TEST_F(CursorChangeTest, ValuesCannotChangeTheStatement) {
    MakeTable(2);
    Attach();
    CSqlCursor* c = Open("select id, name from t");
    FakeControl* box = Bind(c);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    box->screen[1] = "1, name = 'x'";
    EXPECT_LT(Act(c, KVACT_UPDATE), 0);
    box->screen[1] = "1";
    box->screen[2] = "it's";
    ASSERT_EQ(Act(c, KVACT_UPDATE), 0);
    EXPECT_EQ(Names(), "1=it's;2=n2;");
}

TEST_F(CursorChangeTest, InsertAndDelete) {
    MakeTable(2);
    Attach();
    CSqlCursor* c = Open("select id, name from t");
    FakeControl* box = Bind(c);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    box->screen[1] = "";
    box->screen[2] = "new";
    int32_t result = 0;
    ASSERT_EQ(Act(c, KVACT_INSERT, nullptr, 0, 0, &result), 0);
    EXPECT_EQ(result, 3);
    EXPECT_STREQ(c->executed.c_str(), "INSERT INTO  \"t\" (\"name\") VALUES ( 'new') ");
    EXPECT_EQ(Names(), "1=n1;2=n2;3=new;");
    // The key was read back, so the new row can be changed at once.
    EXPECT_EQ(Value(c, 1), "3");
    box->screen[1] = Value(c, 1);
    box->screen[2] = "newer";
    ASSERT_EQ(Act(c, KVACT_UPDATE, nullptr, 0, 0, &result), 0) << c->executed.c_str();
    EXPECT_EQ(Names(), "1=n1;2=n2;3=newer;");
    ASSERT_EQ(Act(c, KVACT_DELETE, nullptr, 0, 0, &result), 0);
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(c->executed.c_str(), "DELETE FROM \"t\" WHERE \"id\" = 3");
    EXPECT_EQ(Names(), "1=n1;2=n2;");
    EXPECT_EQ(c->recordsRead, 2);
    EXPECT_EQ(c->positioned, 0);
}

TEST_F(CursorChangeTest, AKeyMatchingSeveralRowsIsRefusedAndUndone) {
    ASSERT_TRUE(direct_->Exec("CREATE TABLE t (id INTEGER, name VARCHAR(20))"));
    ASSERT_TRUE(direct_->Exec("CREATE UNIQUE INDEX tk ON t (id)"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO t VALUES (1, 'a')"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO t VALUES (2, 'b')"));
    Attach();
    ASSERT_EQ(KVSETDBMODE(appHandle_, "main", kDbModeScopeGiven), 0);
    CSqlCursor* c = Open("select id, name from t");
    FakeControl* box = Bind(c);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    // Read to the end, so that no statement holds the table while it changes.
    ASSERT_EQ(c->RunCursor(), 0);
    ASSERT_TRUE(direct_->Exec("DROP INDEX tk"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO t VALUES (1, 'dup')"));
    box->screen[2] = "z";
    int32_t result = 0;
    EXPECT_EQ(Act(c, KVACT_UPDATE, nullptr, 0, 0, &result), kErrKeyNotUnique);
    EXPECT_EQ(Names(), "1=a;1=dup;2=b;");
    EXPECT_EQ(Value(c, 2), "a") << "the cursor's row stays as it was";
}

TEST_F(CursorChangeTest, LongTextGoesAtExecution) {
    MakeTable(1, "TEXT");
    Attach();
    CSqlCursor* c = Open("select id, name from t");
    FakeControl* box = Bind(c);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    std::string big(10000, 'q');
    big.back() = 'e';
    box->screen[2] = big;
    c->GetColumn(2)->columnFlags |= kColChanged;
    ASSERT_EQ(Act(c, KVACT_UPDATE), 0);
    EXPECT_NE(std::string(c->executed.c_str()).find("\"name\" = ?"), std::string::npos) << c->executed.c_str();
    auto rows = direct_->Query("SELECT length(name), substr(name, 10000) FROM t");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "10000");
    EXPECT_EQ(rows[0][1], "e");
}

TEST_F(CursorChangeTest, PreparedInsertsPrepareOnce) {
    MakeTable(1);
    Attach();
    CSqlCursor* c = Open("select id, name from t");
    FakeControl* box = Bind(c);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    c->capabilities |= kCapParameters;
    for (const char* v : {"p1", "p2"}) {
        box->screen[1] = "";
        box->screen[2] = v;
        ASSERT_EQ(Act(c, KVACT_INSERT), 0) << v;
    }
    EXPECT_STREQ(c->executed.c_str(), "INSERT INTO  \"t\" (\"name\") VALUES ( ? ) ");
    EXPECT_EQ(ActionState(*c).prepares, 1);
    EXPECT_EQ(Names(), "1=n1;2=p1;3=p2;");
}

TEST_F(CursorChangeTest, EventsAndCancel) {
    MakeTable(2);
    Attach();
    CSqlCursor* c = Open("select id, name from t", kAll | kAccQueryEvents | kAccPreUpdateEvent);
    std::vector<Fired> fired;
    gFired = &fired;
    c->eventCallback = Handler;
    FakeControl* box = Bind(c);
    ASSERT_EQ(Act(c, KVACT_OPEN), 0);
    box->screen[2] = "x";
    gAnswer7048 = kAnswerCancel;
    EXPECT_EQ(Act(c, KVACT_UPDATE), kErrNoChange);
    EXPECT_EQ(Names(), "1=n1;2=n2;");
    gAnswer7048 = 0;
    while (Act(c, KVACT_FETCH, nullptr, 0, kFetchNext) == 0) {
    }
    ASSERT_EQ(Act(c, KVACT_CLOSE), 0);
    for (int16_t e : {kEvPreUpdate, kEvPreOpen, kEvPostOpen, kEvExecute, kEvLastRecord, kEvClose, kEvPostUpdate}) {
        bool seen = false;
        for (const Fired& f : fired) seen = seen || f.event == e;
        EXPECT_TRUE(seen) << e;
    }
    ASSERT_EQ(Act(c, KVACT_OPEN), 0);
    gReenter = c;
    Act(c, KVACT_FETCH, nullptr, 0, kFetchNext);
    EXPECT_EQ(gReenterStatus, kErrInEvent);
}

TEST_F(CursorChangeTest, LogRecordDoublesQuotes) {
    MakeTable(0);
    ASSERT_TRUE(direct_->Exec("INSERT INTO t VALUES (1, 'say \"hi\"')"));
    Attach();
    CSqlCursor* c = Open("select id, name from t");
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    std::string path = (home() / "rec.txt").string();
    OFSTRUCT of{};
    HFILE f = OpenFile(path.c_str(), &of, OF_CREATE | OF_WRITE);
    ASSERT_GE(f, 0);
    EXPECT_GT(Act(c, KVACT_LOG_RECORD, nullptr, f), 0);
    _lclose(f);
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "1,\"say \"\"hi\"\"\"\r");
}

TEST_F(CursorChangeTest, FetchTriggerReopensTheDetail) {
    ASSERT_TRUE(direct_->Exec("CREATE TABLE cust (id INTEGER PRIMARY KEY, name VARCHAR(20))"));
    ASSERT_TRUE(direct_->Exec("CREATE TABLE ord (oid INTEGER PRIMARY KEY, cust_id INTEGER)"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO cust VALUES (1, 'a'), (2, 'b'), (3, 'c')"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO ord VALUES (10, 1), (11, 1), (12, 2)"));
    Attach();
    CSqlCursor* master = Open("select id, name from cust", kAccBrowse, "cust");
    CSqlCursor* detail = Open("select oid, cust_id from ord", kAccBrowse, "ord");
    master->triggerCount = 1;
    TextBufSet(&master->triggerTexts[0], "ORD cust_id = :id");
    ASSERT_EQ(Act(master, KVACT_OPEN), 0);
    CSqlCursor* target = nullptr;
    CColumn *local = nullptr, *other = nullptr;
    std::string condition;
    ASSERT_EQ(ParseTrigger(*master, "ORD cust_id = :id", &target, &local, &other, &condition, false), BVN_TRG_FETCH);
    EXPECT_EQ(condition, "cust_id  = 1") << "each token keeps its blank";
    EXPECT_EQ(target, detail);
    EXPECT_TRUE(detail->IsOpen());
    int rows = 0;
    while (detail->Fetch(nullptr, nullptr, 0, kFetchNext) == 0) ++rows;
    EXPECT_EQ(detail->recordsRead, 2);
    ASSERT_EQ(Act(master, KVACT_FETCH, nullptr, 0, kFetchNext), 0);
    EXPECT_EQ(Value(detail, 1), "12");
    ASSERT_EQ(Act(master, KVACT_FETCH, nullptr, 0, kFetchNext), 0);
    EXPECT_EQ(detail->recordsRead, 0) << "customer 3 has no orders";
    // A NULL master value: "=" becomes IS NULL, "<>" IS NOT NULL.
    auto* name = dynamic_cast<CResultColumn*>(master->GetColumn(2));
    name->SetValue("", 0);
    name->lengthIndicator = SQL_NULL_DATA;
    name->nullable = SQL_NULLABLE;
    const std::pair<const char*, const char*> nulls[] = {
        {"ORD cust_id = :name", "cust_id  IS NULL"},
        {"ORD cust_id <> :name", "cust_id  IS NOT NULL"},
        {"ORD cust_id < :name", "cust_id  < NULL"},
    };
    for (auto& [text, expected] : nulls) {
        ASSERT_EQ(ParseTrigger(*master, text, &target, &local, &other, &condition, false), BVN_TRG_FETCH);
        EXPECT_EQ(condition, expected);
    }
    EXPECT_EQ(ParseTrigger(*master, "NOPE x = :id", &target, &local, &other, &condition, false), kErrTriggerCursor);
    EXPECT_EQ(ParseTrigger(*master, "ORD x = :nope", &target, &local, &other, &condition, false), kErrTriggerColumn);
    EXPECT_EQ(CursorTrigger(*master, 0, 55), kErrTriggerCode);
    // While the master runs its triggers, a trigger of the detail cannot reopen it.
    master->stateWord |= kStateTriggers;
    EXPECT_EQ(Act(master, KVACT_OPEN), kErrRecursiveOpen);
    master->stateWord &= ~kStateTriggers;
}

TEST_F(CursorChangeTest, CursorsThatTriggerEachOtherOpenOncePerFetch) {
    ASSERT_TRUE(direct_->Exec("CREATE TABLE a (id INTEGER PRIMARY KEY)"));
    ASSERT_TRUE(direct_->Exec("CREATE TABLE b (id INTEGER PRIMARY KEY)"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO a VALUES (1), (2)"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO b VALUES (1), (2)"));
    Attach();
    CSqlCursor* a = Open("select id from a", kAccBrowse, "ca");
    CSqlCursor* b = Open("select id from b", kAccBrowse, "cb");
    a->triggerCount = b->triggerCount = 1;
    TextBufSet(&a->triggerTexts[0], "CB id = :id");
    TextBufSet(&b->triggerTexts[0], "CA id = :id");
    ASSERT_EQ(Act(a, KVACT_OPEN), 0);
    int opensA = a->openCount, opensB = b->openCount;
    ASSERT_EQ(Act(a, KVACT_FETCH, nullptr, 0, kFetchNext), 0);
    EXPECT_EQ(a->openCount, opensA);
    EXPECT_EQ(b->openCount, opensB + 1);
}

}  // namespace
}  // namespace cursortest
