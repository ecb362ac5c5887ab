// Actions on a select cursor over SQLite through ODBC: the access checks and
// events of the dispatcher, the generated change statements checked in the
// database through a second connection, and the triggers between cursors.
#include <cstring>
#include <fstream>
#include <sstream>

#include "control_services.h"
#include "cursor_changes.h"
#include "kvrttest/cursor_db.h"
#include "rt_testing.h"
#include "signals.h"
#include "win/user.h"

namespace cursortest {
namespace {

// Default access for the fixture's cursors: update, insert, delete and browse together. The
// query-event, pre-update-event and change-anyway bits are not in it, so a test that depends on
// one of those adds it with "|".
constexpr uint32_t kAll = kAccUpdate | kAccInsert | kAccDelete | kAccBrowse;

// One event as Handler saw it. The 32-bit value behind argument1 is copied during the call, so a
// test can still compare it after the action has returned.
struct Fired {
    int16_t event;
    intptr_t first;
};
// Points at a vector local to the running test; null turns recording off. It has to be null again
// before that vector goes out of scope, because Handler pushes into whatever it finds here.
std::vector<Fired>* gFired = nullptr;
// What Handler writes as the result of kEvPreUpdate: 0 lets the update run, kAnswerCancel stops
// it. TearDown does not reset it, so a test that changes it puts it back to 0 itself.
int32_t gAnswer7048 = 0;
// When set, Handler starts a fetch on this cursor from inside the after-action event and keeps the
// status in gReenterStatus. That is how a test sees what an action started within an event
// returns.
CSqlCursor* gReenter = nullptr;
int16_t gReenterStatus = 0;

// Reads argument1 as a pointer to int32_t whenever it records, so the events that reach it must
// carry one. The event is recorded before the answer is given and before the nested fetch runs,
// which keeps an outer event ahead of those the nested call might add.
void Handler(int16_t event, int32_t, int32_t, KVGENEVENT* record) {
    if (gFired) gFired->push_back({event, static_cast<intptr_t>(*static_cast<int32_t*>(record->argument1))});
    if (event == kEvPreUpdate) *record->result = gAnswer7048;
    if (gReenter && event == kEvAfterAction) {
        gReenterStatus = CursorAct(*gReenter, KVACT_FETCH, nullptr, nullptr, 0, kFetchNext);
    }
}

// The tests create their tables first, then call Attach, build cursors and act on them. Results
// are checked twice: in the cursor's own fields, and in the database through direct_, which does
// not see the cursor's memory.
class CursorChangeTest : public CursorDbTest {
protected:
    // The globals are cleared before the base class cleans up, so an event fired during that
    // clean-up neither writes into a vector that died with the test body nor starts a nested
    // fetch. This also covers a test that an ASSERT ended early.
    void TearDown() override {
        gFired = nullptr;
        gReenter = nullptr;
        CursorDbTest::TearDown();
    }
    // Builds the cursor but does not run its statement; the tests do that with c->Open or
    // KVACT_OPEN. A test with several cursors gives each its own name, and trigger texts find
    // their target by that name.
    CSqlCursor* Open(const char* sql, uint32_t access = kAll, const char* name = "c") {
        return Built(sql, access, name);
    }
    // Goes through the dispatcher, so the access checks, events and triggers take part. The result
    // pointer comes last here, although CursorAct takes it before lParam, so that the calls that
    // don't need it can leave it out.
    int16_t Act(CSqlCursor* c, int16_t code, const char* text = nullptr, int32_t lParam = 0, int16_t wParam = 0,
                int32_t* result = nullptr) {
        return CursorAct(*c, code, text, result, lParam, wParam);
    }
};

// Each case builds a fresh cursor, brings it into the wanted state and runs one action. The
// expected code shows which check stopped it.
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
    // The last two cases fix the order of two checks: code 40 on an open cursor is an illegal
    // action, but on a closed one the answer is kErrNotOpen, so the open state is tested before
    // the code is looked up.
    const Case cases[] = {
        {kAccBrowse | kAccInsert, true, true, KVACT_UPDATE, kErrNoUpdateAccess},
        {kAll, true, false, KVACT_UPDATE, kErrNotPositionedUpdate},
        {kAll, true, false, KVACT_DELETE, kErrNotPositionedDelete},
        {kAccBrowse | kAccUpdate, true, true, KVACT_DELETE, kErrNoDeleteAccess},
        {kAccBrowse | kAccUpdate, true, true, KVACT_INSERT, kErrNoInsertAccess},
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
        // Opening already leaves the cursor on its first record, so "not positioned" has to be
        // made by hand. Both fields are cleared to take the current record away.
        if (!k.fetch) {
            c->currency = 0;
            c->rowReadFlag = 0;
        }
        EXPECT_EQ(Act(c, k.code), k.expected) << n;
        // A refused action code still ends with the after-action event, and that event's first
        // argument is the code as passed, here 40.
        if (k.expected == kErrIllegalAction) {
            ASSERT_FALSE(fired.empty());
            EXPECT_EQ(fired.back().event, kEvAfterAction);
            EXPECT_EQ(fired.back().first, 40);
        }
        // The vector ends with this turn of the loop, so the handler must let go of it first.
        gFired = nullptr;
    }
    // A cursor that was created but not built is refused with its own error, even for an action
    // code that is valid.
    CSqlCursor* unbuilt = NewCursor("unbuilt");
    EXPECT_EQ(Act(unbuilt, KVACT_UPDATE), kErrBeforeBuild);
}

// The SET list holds only the columns whose bound control differs from the value read. Here "n1"
// becomes "Zed" while id stays 1, so name alone is set and id serves only to find the row.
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
    // With the control still showing what was read, there is nothing to write: the answer is
    // kErrNoChange, not 0 with a count of 0.
    EXPECT_EQ(Act(c, KVACT_UPDATE, nullptr, 0, 0, &result), kErrNoChange) << "nothing changed";
    box->screen[2] = "Zed";
    ASSERT_EQ(Act(c, KVACT_UPDATE, nullptr, 0, 0, &result), 0);
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(c->executed.c_str(), "UPDATE \"t\" SET \"name\" = 'Zed'  WHERE \"id\" = 1");
    EXPECT_EQ(Names(), "1=Zed;2=n2;3=n3;");
    // The log is closed before it is read, so that the file holds all that was written to it.
    app_->CloseLog();
    std::ifstream log(home() / "proj.log");
    std::stringstream all;
    all << log.rdbuf();
    EXPECT_NE(all.str().find("SQL string -> UPDATE \"t\" SET \"name\" = 'Zed'  WHERE \"id\" = 1"), std::string::npos)
        << all.str();
    // The next update compares with the values as now stored.
    EXPECT_EQ(Act(c, KVACT_UPDATE, nullptr, 0, 0, &result), kErrNoChange);
}

// Owner and table are quoted separately. Quoted as one name, "main.t" would be a table with a dot
// in its name and the update would not find t.
TEST_F(CursorChangeTest, AnOwnersTableIsNamedPartByPart) {
    MakeTable(3);
    Attach();
    CSqlCursor* c = Open("select id, name from \"main\".\"t\"");
    FakeControl* box = Bind(c);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    box->screen[2] = "Zed";
    int32_t result = 0;
    ASSERT_EQ(Act(c, KVACT_UPDATE, nullptr, 0, 0, &result), 0);
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(c->executed.c_str(), "UPDATE \"main\".\"t\" SET \"name\" = 'Zed'  WHERE \"id\" = 1");
    EXPECT_EQ(Names(), "1=Zed;2=n2;3=n3;");
}

// Text typed into the numeric id column must be refused as a value. Put into the statement as it
// stands, "1, name = 'x'" would add a second assignment. In a text column a quote is part of the
// value, so it's has to come back from the database unchanged.
TEST_F(CursorChangeTest, ValuesCannotChangeTheStatement) {
    MakeTable(2);
    Attach();
    CSqlCursor* c = Open("select id, name from t");
    FakeControl* box = Bind(c);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    box->screen[1] = "1, name = 'x'";
    EXPECT_LT(Act(c, KVACT_UPDATE), 0);
    // The key goes back to its stored value, so that the second update differs in the name only.
    box->screen[1] = "1";
    box->screen[2] = "it's";
    ASSERT_EQ(Act(c, KVACT_UPDATE), 0);
    EXPECT_EQ(Names(), "1=it's;2=n2;");
}

// An empty key is left out of the insert's column list and SQLite assigns the next one. The same
// new row is then updated and deleted without a reopen, which works only because the cursor has
// learned that key.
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
    // For an insert the result is the record number of the new row, not a count: two rows were
    // there, so it is 3. That the key is 3 as well comes from the test data.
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
    // The deletion takes the record out of the count, from 3 back to 2, and leaves the cursor
    // without a current position.
    EXPECT_EQ(c->recordsRead, 2);
    EXPECT_EQ(c->positioned, 0);
}

// Long text travels as a parameter, so the statement shows a marker where short text would stand
// as a literal. The last of the 10000 characters differs from the rest: reading character 10000
// back as 'e' shows that neither the end nor the order of the pieces was lost.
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

TEST_F(CursorChangeTest, EventsAndCancel) {
    MakeTable(2);
    Attach();
    // The events of open, fetch and close depend on the query-events bit here, and the one that
    // can cancel an update on the pre-update bit. kAll has neither.
    CSqlCursor* c = Open("select id, name from t", kAll | kAccQueryEvents | kAccPreUpdateEvent);
    std::vector<Fired> fired;
    gFired = &fired;
    c->eventCallback = Handler;
    FakeControl* box = Bind(c);
    ASSERT_EQ(Act(c, KVACT_OPEN), 0);
    box->screen[2] = "x";
    gAnswer7048 = kAnswerCancel;
    // A cancelled update answers with the same code as an update that found nothing to change, so
    // the caller can't tell the two apart by the status.
    EXPECT_EQ(Act(c, KVACT_UPDATE), kErrNoChange);
    EXPECT_EQ(Names(), "1=n1;2=n2;");
    gAnswer7048 = 0;
    // Fetches until the status is no longer 0, because the last-record event needs the end of the
    // rows to be reached.
    while (Act(c, KVACT_FETCH, nullptr, 0, kFetchNext) == 0) {}
    ASSERT_EQ(Act(c, KVACT_CLOSE), 0);
    // Checks only that each event came, not in which order. The single update of this test was
    // cancelled, so kEvPostUpdate in the list shows that this event follows a cancelled update
    // too.
    for (int16_t e : {kEvPreUpdate, kEvPreOpen, kEvPostOpen, kEvExecute, kEvLastRecord, kEvClose, kEvPostUpdate}) {
        bool seen = false;
        for (const Fired& f : fired) seen = seen || f.event == e;
        EXPECT_TRUE(seen) << e;
    }
    ASSERT_EQ(Act(c, KVACT_OPEN), 0);
    // The cursor is open again, so a refusal can't come from a closed cursor. The outer fetch
    // fires its after-action event, Handler fetches on the same cursor within it, and that inner
    // fetch must return kErrInEvent.
    gReenter = c;
    Act(c, KVACT_FETCH, nullptr, 0, kFetchNext);
    EXPECT_EQ(gReenterStatus, kErrInEvent);
}

// The record goes to the file handle passed in lParam. The number is written bare, the text in
// quotes with its inner quotes doubled.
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
    // getline removes only the line feed, so the carriage return of the CR LF line end is still
    // part of the string.
    EXPECT_EQ(line, "1,\"say \"\"hi\"\"\"\r");
}

// The trigger text names the cursor to reopen and a condition in which :id stands for the master's
// current value. The detail therefore follows the master: customer 1 gives orders 10 and 11,
// customer 2 gives order 12, customer 3 gives none. "ORD" finds the cursor built as "ord", so case
// does not count in the name.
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
    // Parsing the text directly shows the condition itself, while the master still stands on
    // customer 1. That the detail is open comes from the master's open before it, which already
    // brought the first row.
    ASSERT_EQ(ParseTrigger(*master, "ORD cust_id = :id", &target, &local, &other, &condition, false), BVN_TRG_FETCH);
    EXPECT_EQ(condition, "cust_id  = 1") << "each token keeps its blank";
    EXPECT_EQ(target, detail);
    EXPECT_TRUE(detail->IsOpen());
    int rows = 0;
    while (detail->Fetch(nullptr, nullptr, 0, kFetchNext) == 0) ++rows;
    // The detail is read to its end first, so that the count covers both orders of customer 1 and
    // not just the rows read so far.
    EXPECT_EQ(detail->recordsRead, 2);
    ASSERT_EQ(Act(master, KVACT_FETCH, nullptr, 0, kFetchNext), 0);
    EXPECT_EQ(Value(detail, 1), "12");
    ASSERT_EQ(Act(master, KVACT_FETCH, nullptr, 0, kFetchNext), 0);
    EXPECT_EQ(detail->recordsRead, 0) << "customer 3 has no orders";
    // A NULL master value: "=" becomes IS NULL, "<>" IS NOT NULL.
    auto* name = dynamic_cast<CResultColumn*>(master->GetColumn(2));
    // An empty value alone would be an empty string. The NULL indicator and the nullable flag
    // together make the trigger see the name as NULL.
    name->SetValue("", 0);
    name->lengthIndicator = SQL_NULL_DATA;
    name->nullable = SQL_NULLABLE;
    const std::pair<const char*, const char*> nulls[] = {
        {"ORD cust_id = :name", "cust_id  IS NULL"},
        {"ORD cust_id <> :name", "cust_id  IS NOT NULL"},
        {"ORD cust_id < :name", "cust_id  < NULL"},
    };
    // Only "=" and "<>" are rewritten to the IS forms. "<" keeps its sign in front of the word
    // NULL, a comparison that is true for no row in SQL.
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

// Each cursor's fetch would reopen the other without end. Fetching in a reopens b; b's own first
// row then asks for a to be reopened, which is refused while a is still running its triggers.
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
    // Opening a has already run the triggers once, so the test compares with the counts taken here
    // instead of with fixed numbers: a must not gain an open, b exactly one.
    int opensA = a->openCount, opensB = b->openCount;
    ASSERT_EQ(Act(a, KVACT_FETCH, nullptr, 0, kFetchNext), 0);
    EXPECT_EQ(a->openCount, opensA);
    EXPECT_EQ(b->openCount, opensB + 1);
}

// A join read with the change-anyway bit keeps its changes in the row file;
// the join-table actions then write them table by table, each row found by
// the values the database still holds.
TEST_F(CursorChangeTest, JoinTablesWriteTheDeferredChanges) {
    ASSERT_TRUE(direct_->Exec("CREATE TABLE cust (id INTEGER PRIMARY KEY, name VARCHAR(20), note TEXT)"));
    ASSERT_TRUE(direct_->Exec("CREATE TABLE ord (oid INTEGER PRIMARY KEY, cust_id INTEGER, qty INTEGER)"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO cust VALUES (1, 'a', 'first'), (2, NULL, 'second')"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO ord VALUES (10, 1, 5), (11, 2, 7)"));
    Attach();
    CSqlCursor* c = Open(
        "select cust.id, cust.name, cust.note, ord.oid, ord.cust_id, ord.qty from cust, ord "
        "where ord.cust_id = cust.id order by ord.oid",
        kAll | kAccChangeAnyway);
    ASSERT_EQ(c->GetColumnCount(), 6);
    // The fifth field of the attribute text names the table a column belongs to. The join-table
    // actions pick their columns by it: 1 to 3 for cust, 4 to 6 for ord.
    for (int16_t i = 1; i <= 6; ++i) {
        ASSERT_EQ(c->GetColumn(i)->ParseAttributes(i <= 3 ? ",,,,cust" : ",,,,ord"), 0);
    }
    ASSERT_TRUE(c->GetColumn(3)->columnFlags & kColLong) << "TEXT is sent as a parameter";
    FakeControl* box = Bind(c);
    ASSERT_EQ(Act(c, KVACT_OPEN), 0);
    // Flattens a query result to one string, with a comma after each value and a semicolon after
    // each row. NULL is spelled out, so that it can't be taken for an empty text.
    auto rows = [&](const char* sql) {
        std::string all;
        for (auto& row : direct_->Query(sql)) {
            for (auto& v : row) all += v.value_or("NULL") + ",";
            all += ";";
        }
        return all;
    };
    // Row 1: a new name and a new note for the customer, a new quantity.
    box->screen[2] = "Zed";
    box->screen[3] = "changed";
    box->screen[6] = "6";
    int32_t result = 0;
    ASSERT_EQ(Act(c, KVACT_UPDATE, nullptr, 0, 0, &result), 0);
    EXPECT_EQ(result, 1);
    // Row 2 goes, after an edit of its own.
    ASSERT_EQ(Act(c, KVACT_FETCH, nullptr, 0, kFetchNext), 0);
    // The edit changes the quantity from 7 to 70 before the row is deleted, so the stored row and
    // the database disagree. The later DELETE has to look for 7.
    box->screen[6] = "70";
    ASSERT_EQ(Act(c, KVACT_UPDATE), 0);
    ASSERT_EQ(Act(c, KVACT_DELETE, nullptr, 0, 0, &result), 0);
    // A new row for customer 1.
    box->screen[1] = "1";
    box->screen[2] = "Zed";
    box->screen[3] = "changed";
    box->screen[4] = "12";
    box->screen[5] = "1";
    box->screen[6] = "9";
    ASSERT_EQ(Act(c, KVACT_INSERT, nullptr, 0, 0, &result), 0);
    EXPECT_EQ(rows("SELECT * FROM cust ORDER BY id"), "1,a,first,;2,NULL,second,;") << "nothing written yet";
    EXPECT_EQ(rows("SELECT * FROM ord ORDER BY oid"), "10,1,5,;11,2,7,;");

    // The commit walk over the stored rows, one table after the other.
    std::vector<std::string> statements;
    // Walks the stored rows from 1 until none is left, once per table. The first row was updated,
    // the second updated and deleted, the third inserted. That makes an update and a delete for
    // cust, and an update, a delete and an insert for ord: five statements.
    for (const char* table : {"cust", "ord"}) {
        for (int32_t n = 1;; ++n) {
            int32_t flags = 0;
            if (Act(c, KVACT_READ_PHYSICAL, nullptr, n, 0, &flags) < 0) break;
            int16_t code = 0;
            // The deleted flag is tested first because the second row carries the updated flag as
            // well and must end as a DELETE. A row both inserted and deleted was never in the
            // database, so nothing is sent for it.
            if (flags & kRowFlagDeleted) {
                code = (flags & kRowFlagInserted) ? 0 : KVACT_DELETE_JOIN;
            } else if (flags & kRowFlagUpdated) {
                code = KVACT_UPDATE_JOIN;
            } else if (flags & kRowFlagInserted) {
                code = KVACT_INSERT_JOIN;
            }
            // The inserted row repeats customer 1, who is already in cust; a second INSERT there
            // would break the primary key. Only its ord part is new.
            if (!code || (code == KVACT_INSERT_JOIN && std::strcmp(table, "cust") == 0)) continue;
            int32_t changed = 0;
            // Record number 0 stands for the current record, the one the physical read has just
            // brought.
            ASSERT_EQ(Act(c, code, table, 0, 0, &changed), 0) << table << " " << n << " " << c->executed.c_str();
            EXPECT_EQ(changed, 1) << c->executed.c_str();
            statements.push_back(c->executed.c_str());
        }
    }
    ASSERT_EQ(statements.size(), 5u);
    // The new values are in SET, the values as read in WHERE. The TEXT column is a marker in both
    // places, so this statement takes two parameters for note: first the new text, then the old
    // one.
    EXPECT_EQ(statements[0],
              "UPDATE \"cust\" SET \"id\" = 1 , \"name\" = 'Zed' , \"note\" = ?  WHERE \"cust\".\"id\" = 1 AND "
              "\"cust\".\"name\" = 'a' AND \"cust\".\"note\" = ?");
    // The NULL name needs IS NULL. "= NULL" would match no row and the customer would stay in the
    // table.
    EXPECT_EQ(statements[1],
              "DELETE FROM \"cust\" WHERE \"cust\".\"id\" = 2 AND \"cust\".\"name\" IS NULL AND \"cust\".\"note\" = ?");
    EXPECT_EQ(statements[3],
              "DELETE FROM \"ord\" WHERE \"ord\".\"oid\" = 11 AND \"ord\".\"cust_id\" = 2 AND "
              "\"ord\".\"qty\" = 7")
        << "the row is found by the quantity as read, not by the edit";
    EXPECT_EQ(statements[4], "INSERT INTO  \"ord\" (\"oid\",\"cust_id\",\"qty\") VALUES ( 12 ,  1 ,  9) ");
    EXPECT_EQ(rows("SELECT * FROM cust ORDER BY id"), "1,Zed,changed,;");
    EXPECT_EQ(rows("SELECT * FROM ord ORDER BY oid"), "10,1,6,;12,1,9,;");

    // A record named by its number is brought first.
    box->screen[2] = "Zed";
    ASSERT_EQ(Act(c, KVACT_UPDATE_JOIN, "cust", 1, 0, &result), 0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(c->currentRecord, 1);
    // Bad arguments and a table without columns.
    EXPECT_EQ(Act(c, KVACT_UPDATE_JOIN, "", 1), kErrJoinUpdateArgs);
    EXPECT_EQ(Act(c, KVACT_UPDATE_JOIN, "cust", 1, 1), kErrJoinUpdateArgs);
    EXPECT_EQ(Act(c, KVACT_DELETE_JOIN, nullptr, 1), kErrJoinDeleteArgs);
    EXPECT_EQ(Act(c, KVACT_INSERT_JOIN, "ord", 1), kErrJoinInsertArgs);
    EXPECT_EQ(Act(c, KVACT_UPDATE_JOIN, "other", 1), kErrJoinNoColumns);
    EXPECT_EQ(Act(c, KVACT_DELETE_JOIN, "other", 1), kErrJoinNoColumns);
}

// The prepared form of the join-table insert: a marker for every column of
// the table.
TEST_F(CursorChangeTest, JoinTableInsertWithMarkers) {
    ASSERT_TRUE(direct_->Exec("CREATE TABLE cust (id INTEGER PRIMARY KEY, name VARCHAR(20))"));
    ASSERT_TRUE(direct_->Exec("CREATE TABLE ord (oid INTEGER PRIMARY KEY, cust_id INTEGER)"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO cust VALUES (1, 'a')"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO ord VALUES (10, 1)"));
    Attach();
    CSqlCursor* c = Open("select cust.id, cust.name, ord.oid, ord.cust_id from cust, ord where ord.cust_id = cust.id",
                         kAll | kAccChangeAnyway);
    for (int16_t i = 1; i <= 4; ++i) ASSERT_EQ(c->GetColumn(i)->ParseAttributes(i <= 2 ? ",,,,cust" : ",,,,ord"), 0);
    FakeControl* box = Bind(c);
    ASSERT_EQ(Act(c, KVACT_OPEN), 0);
    // Sets the parameter capability by hand, so that the insert takes the form with markers
    // whatever the driver reported.
    c->capabilities |= kCapParameters;
    box->screen = {{1, "2"}, {2, "b"}, {3, "20"}, {4, "2"}};
    int32_t result = 0;
    // With the change-anyway bit this insert only stores the row. Its result is the record number,
    // which the next read uses to make the row current for the two join-table inserts.
    ASSERT_EQ(Act(c, KVACT_INSERT, nullptr, 0, 0, &result), 0);
    ASSERT_EQ(Act(c, KVACT_READ_RECORD, nullptr, result), 0);
    for (const char* table : {"cust", "ord"}) {
        int32_t changed = 0;
        ASSERT_EQ(Act(c, KVACT_INSERT_JOIN, table, 0, 0, &changed), 0) << table;
        EXPECT_EQ(changed, 1);
    }
    // executed holds the last statement only, and ord came last in the loop. The insert into cust
    // is checked through its row in the database.
    EXPECT_STREQ(c->executed.c_str(), "INSERT INTO  \"ord\" (\"oid\",\"cust_id\") VALUES ( ?  ,  ? ) ");
    EXPECT_EQ(direct_->Query("SELECT count(*) FROM cust WHERE id = 2 AND name = 'b'")[0][0], "1");
    EXPECT_EQ(direct_->Query("SELECT count(*) FROM ord WHERE oid = 20 AND cust_id = 2")[0][0], "1");
}

TEST_F(CursorChangeTest, MemoryConversionMaskModeCellsAndColumnAccess) {
    MakeTable(3);
    Attach();
    CSqlCursor* c = Open("select id, name from t");
    FakeControl* box = Bind(c);
    ASSERT_EQ(Act(c, KVACT_OPEN), 0);
    ASSERT_EQ(Act(c, KVACT_FETCH, nullptr, 0, kFetchNext), 0);

    // Row cell attributes: the stored header, or a column's area and value.
    std::vector<char> cell(400, 'x');
    // The column number in wParam selects what is copied. Column 0 gives the header of the stored
    // row, whose record number is checked; any other column here gives its area with the value
    // right behind it, at kColumnAreaSize. The buffer is prefilled with 'x', so a value that was
    // not copied can't look like an empty one.
    ASSERT_EQ(Act(c, KVACT_CELL_ATTRIBUTES, cell.data(), 2, 0), 0);
    EXPECT_EQ(LoadI32(cell.data() + kHdrRecordNumber), 2);
    ASSERT_EQ(Act(c, KVACT_CELL_ATTRIBUTES, cell.data(), 1, 2), 0);
    EXPECT_STREQ(cell.data() + kColumnAreaSize, "n1");
    ASSERT_EQ(Act(c, KVACT_CELL_ATTRIBUTES, cell.data(), 0, 2), 0) << "0 is the currency";
    EXPECT_STREQ(cell.data() + kColumnAreaSize, "n2");

    // The pointer to a column's value and its attributes.
    char* pointer = nullptr;
    // The text argument carries the address of a pointer variable, which the action fills. It
    // receives the column's own value buffer and not a copy, so what it points to is the value of
    // the current record.
    ASSERT_EQ(Act(c, KVACT_VALUE_POINTER, reinterpret_cast<char*>(&pointer), 0, 2), 0);
    EXPECT_EQ(pointer, c->GetColumn(2)->GetValue(false));
    EXPECT_STREQ(pointer, "n2");
    // In the attribute text the first field is the header and the third the display width, which
    // is why "Name,,12" comes back as "Name" and 12.
    ASSERT_EQ(c->GetColumn(2)->ParseAttributes("Name,,12"), 0);
    KVCOLATTRINFO info{};
    ASSERT_EQ(Act(c, KVACT_COLUMN_ATTRIBUTES, reinterpret_cast<char*>(&info), 0, 2), 0);
    EXPECT_STREQ(info.header, "Name");
    EXPECT_EQ(info.displayWidth, 12);
    // The cursor has two columns, so 3 is just past the end. Columns count from 1 for both
    // actions, which makes 0 an error as well, unlike in the cell action above.
    EXPECT_EQ(Act(c, KVACT_COLUMN_ATTRIBUTES, reinterpret_cast<char*>(&info), 0, 3), kErrColumnNumber);
    EXPECT_EQ(Act(c, KVACT_VALUE_POINTER, reinterpret_cast<char*>(&pointer), 0, 0), kErrColumnNumber);

    // The mask edit mode goes to the bound objects as one value.
    SignalListener listener;
    listener.owner = app_;
    SignalListAdd(&listener, kSignalSelectList2, app_);
    // The value sent joins two words: the low word of lParam becomes the high word, wParam the low
    // one. From 0x00010002 and 3 comes 0x00020003; the high word of lParam is not part of it.
    ASSERT_EQ(Act(c, KVACT_MASK_EDIT, nullptr, 0x00010002, 3), 0);
    SignalListRemove(&listener, kSignalSelectList2, app_);
    ASSERT_EQ(listener.received.size(), 1u);
    EXPECT_EQ(listener.received[0].first, KVSIG_MASK_EDIT_MODE);
    EXPECT_EQ(listener.received[0].second, 0x00020003);

    // Converted to a memory cursor, the rows stay and changes stay in them.
    int32_t result = 0;
    // The conversion gives up the statement handle but keeps the cursor open on the rows already
    // read, and returns their number.
    ASSERT_EQ(Act(c, KVACT_TO_MEMORY, nullptr, 0, 0, &result), 0);
    EXPECT_EQ(c->cursorKind, kCursorMemory);
    EXPECT_TRUE(c->mainStatement == SQL_NULL_HSTMT);
    EXPECT_TRUE(c->IsOpen());
    EXPECT_EQ(result, c->recordsRead);
    ASSERT_EQ(Act(c, KVACT_FETCH, nullptr, 1, kFetchAbsolute), 0);
    box->screen[2] = "memo";
    ASSERT_EQ(Act(c, KVACT_UPDATE), 0);
    EXPECT_EQ(Names().substr(0, 5), "1=n1;") << "the database is not changed";
    // Moving to another record and back makes the value come from the stored row. Checked straight
    // after the update, it could still be the one left in the column.
    ASSERT_EQ(Act(c, KVACT_FETCH, nullptr, 2, kFetchAbsolute), 0);
    ASSERT_EQ(Act(c, KVACT_FETCH, nullptr, 1, kFetchAbsolute), 0);
    EXPECT_EQ(Value(c, 2), "memo");
    EXPECT_EQ(Act(c, KVACT_TO_MEMORY), kErrToMemoryKind) << "no longer a select cursor";
    CSqlCursor* plain = Open("select id, name from t", kAccUpdate, "plain");
    ASSERT_EQ(Act(plain, KVACT_OPEN), 0);
    // A missing browse bit and a cursor that is already in memory give the same error code, so the
    // status does not tell which of the two it was.
    EXPECT_EQ(Act(plain, KVACT_TO_MEMORY), kErrToMemoryKind) << "no browse bit";
    EXPECT_EQ(Act(plain, KVACT_CELL_ATTRIBUTES, cell.data(), 1, 1), kErrNoBrowse);
}

// Insert and update triggers copy a value of another cursor into a column
// of the changed one, and into the control that shows it.
TEST_F(CursorChangeTest, InsertAndUpdateTriggersCopyTheMastersValue) {
    ASSERT_TRUE(direct_->Exec("CREATE TABLE cust (id INTEGER PRIMARY KEY, name VARCHAR(20))"));
    ASSERT_TRUE(direct_->Exec("CREATE TABLE ord (oid INTEGER PRIMARY KEY, cust_id INTEGER)"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO cust VALUES (7, 'a'), (8, 'b')"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO ord VALUES (10, 1)"));
    Attach();
    CSqlCursor* master = Open("select id, name from cust", kAccBrowse, "cust");
    CSqlCursor* detail = Open("select oid, cust_id from ord", kAll, "ord");
    FakeControl* masterBox = Bind(master);
    FakeControl* detailBox = Bind(detail);
    ASSERT_EQ(Act(master, KVACT_OPEN), 0);
    ASSERT_EQ(Act(detail, KVACT_OPEN), 0);
    detail->triggerCount = 2;
    // The text reads: action, own column, then cursor and column joined by a dot. Columns can be
    // given by name or by number, so "CUST.1" below is the same id column.
    TextBufSet(&detail->triggerTexts[0], "insert cust_id CUST.id");
    TextBufSet(&detail->triggerTexts[1], "update cust_id CUST.1");

    // The foreign key is left empty by the user. The trigger runs before the statement is made and
    // fills in 7, the id of the master's current customer.
    detailBox->screen[1] = "20";
    detailBox->screen[2] = "";
    int32_t result = 0;
    ASSERT_EQ(Act(detail, KVACT_INSERT, nullptr, 0, 0, &result), 0) << detail->executed.c_str();
    EXPECT_EQ(detailBox->screen[2], "7") << "the control shows the copied value";
    EXPECT_EQ(direct_->Query("SELECT cust_id FROM ord WHERE oid = 20")[0][0], "7");

    // The master moves on; the user's screen value for the key is taken over.
    ASSERT_EQ(Act(master, KVACT_FETCH, nullptr, 0, kFetchNext), 0);
    EXPECT_EQ(masterBox->screen[1], "8");
    ASSERT_EQ(Act(detail, KVACT_FETCH, nullptr, 1, kFetchAbsolute), 0);
    // The user has edited nothing, so it is the trigger that turns the 1 of order 10 into 8 and
    // makes a change to write. Without it this update would end in kErrNoChange.
    ASSERT_EQ(Act(detail, KVACT_UPDATE), 0) << detail->executed.c_str();
    EXPECT_EQ(detailBox->screen[2], "8");
    EXPECT_EQ(direct_->Query("SELECT cust_id FROM ord WHERE oid = 10")[0][0], "8");

    // The parse errors of the insert and update forms.
    CSqlCursor* target = nullptr;
    CColumn *local = nullptr, *other = nullptr;
    std::string condition;
    // The failing texts break one part each: no own column, an unknown own column, no source, a
    // source without a dot, an unknown cursor, an unknown column of a known cursor.
    const std::pair<const char*, int16_t> cases[] = {
        {"insert cust_id CUST.id", BVN_TRG_INSERT},    {"update 2 CUST.name", BVN_TRG_UPDATE},
        {"insert = CUST.id", kErrTriggerSourceName},   {"insert nope CUST.id", kErrTriggerSourceColumn},
        {"insert cust_id", kErrTriggerDestName},       {"insert cust_id CUSTid", kErrTriggerDestColumn},
        {"update cust_id NOPE.id", kErrTriggerCursor}, {"update cust_id CUST.nope", kErrTriggerDestMissing},
    };
    for (auto& [text, expected] : cases) {
        EXPECT_EQ(ParseTrigger(*detail, text, &target, &local, &other, &condition, false), expected) << text;
    }
    ASSERT_EQ(ParseTrigger(*detail, "update 2 CUST.name", &target, &local, &other, &condition, false), BVN_TRG_UPDATE);
    EXPECT_EQ(target, master);
    EXPECT_EQ(local, detail->GetColumn(2));
    EXPECT_EQ(other, master->GetColumn(2));
    // A view cannot be the target of a fetch trigger.
    NewStream("VW", kStreamCursorView);
    // The view stream VW exists, so the refusal is about its kind and not about a name that can't
    // be found.
    EXPECT_EQ(ParseTrigger(*detail, "VW x = :oid", &target, &local, &other, &condition, false), kErrTriggerView);
}

// A binary search needs rows sorted by the searched column: only the first
// ORDER BY column, ascending, is; any other search is linear.
TEST_F(CursorChangeTest, ColumnSearchIsBinaryOnlyOnTheFirstAscendingOrderColumn) {
    ASSERT_TRUE(direct_->Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(20), grp INTEGER)"));
    ASSERT_TRUE(
        direct_->Exec("INSERT INTO t VALUES (1, 'delta', 1), (2, 'alpha', 1), (3, 'bravo', 2), "
                      "(4, 'bravo', 2), (5, 'charlie', 2), (6, 'echo', 3), (7, 'alpha', 3)"));
    Attach();
    struct Case {
        const char* sql;
        const char* text;
        int32_t expected;
    };
    // Text matches as a prefix without regard to case. By name the rows are alpha, alpha, bravo,
    // bravo, charlie, delta, echo, so "BR" finds 3. By id, halving would start at row 4, "bravo",
    // go on to the right for "delta" and never reach it in row 1. By grp and name, delta follows
    // alpha within group 1 and is row 2.
    const Case cases[] = {
        {"select id, name from t order by name", "BR", 3},  // alpha alpha bravo bravo ...: the first bravo
        {"select id, name from t order by name", "zulu", 0},
        // Searched in halves, the unsorted names would miss "delta".
        {"select id, name from t order by id", "ALPHA", 2},
        {"select id, name from t order by id", "delta", 1},
        {"select id, name from t order by name desc", "delta", 2},
        {"select id, name from t order by grp, name", "alpha", 1},
        {"select id, name from t order by grp, name", "delta", 2},
    };
    int n = 0;
    for (const Case& k : cases) {
        CSqlCursor* c = Open(k.sql, kAccBrowse, ("s" + std::to_string(++n)).c_str());
        ASSERT_EQ(Act(c, KVACT_OPEN), 0);
        ASSERT_EQ(c->RunCursor(), 0);
        // Starts at -1, so that the 0 of a search without a match must have been written by the
        // action.
        int32_t found = -1;
        ASSERT_EQ(Act(c, KVACT_SEARCH, k.text, 1, 2, &found), 0) << k.sql;
        EXPECT_EQ(found, k.expected) << k.sql << " " << k.text;
        if (found > 0) {
            // Brings the record the search named and compares its name, which ties the number
            // returned to the row really stored there.
            ASSERT_EQ(c->BringRecord(found, 1), 0);
            EXPECT_EQ(StrPrefixCompareNoCase(k.text, Value(c, 2).c_str()), 0);
        }
    }
}

// A row inserted with a key the database did not make up (here an empty text
// key) cannot be found again, so it is protected until the cursor reopens; a
// key given or generated and read back lets the row be changed at once.
TEST_F(CursorChangeTest, InsertedRowsAreProtectedOnlyWhileTheirKeyIsUnknown) {
    ASSERT_TRUE(direct_->Exec("CREATE TABLE k (code VARCHAR(10) PRIMARY KEY, name VARCHAR(20))"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO k VALUES ('a', 'one')"));
    Attach();
    CSqlCursor* c = Open("select code, name from k");
    FakeControl* box = Bind(c);
    ASSERT_EQ(Act(c, KVACT_OPEN), 0);
    box->screen = {{1, "b"}, {2, "two"}};
    ASSERT_EQ(Act(c, KVACT_INSERT), 0);
    EXPECT_FALSE(LoadU16(c->recordBuffer + kHdrRowFlags) & kRowFlagProtected);
    box->screen[2] = "TWO";
    ASSERT_EQ(Act(c, KVACT_UPDATE), 0);
    EXPECT_EQ(direct_->Query("SELECT name FROM k WHERE code = 'b'")[0][0], "TWO");
    box->screen = {{1, ""}, {2, "three"}};
    ASSERT_EQ(Act(c, KVACT_INSERT), 0) << c->executed.c_str();
    EXPECT_TRUE(LoadU16(c->recordBuffer + kHdrRowFlags) & kRowFlagProtected);
    box->screen[2] = "THREE";
    // The protection holds for this cursor's update and delete only. The row itself did reach the
    // database, as the count below shows.
    EXPECT_EQ(Act(c, KVACT_UPDATE), kErrUpdateInserted);
    EXPECT_EQ(Act(c, KVACT_DELETE), kErrDeleteInserted);
    EXPECT_EQ(direct_->Query("SELECT count(*) FROM k WHERE name = 'three'")[0][0], "1");
}

// A window class can be registered only once per process under one name, so the success is
// remembered between calls. The caller owns the window and destroys it.
HWND StatusWindow() {
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "RtChangeTestStatus";
        registered = RegisterClass(&wc) != 0;
    }
    return CreateWindow("RtChangeTestStatus", "", 0, 0, 0, 100, 20, 0, 0, 0, nullptr);
}

// A table without a key of its own is changed through the driver's row id;
// the statement goes to the trace and the project log, the bound objects hear
// of the change and the status window tells it.
TEST_F(CursorChangeTest, UpdateByRowIdIsTracedLoggedSignalledAndShown) {
    ASSERT_TRUE(direct_->Exec("CREATE TABLE t (name VARCHAR(20))"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO t VALUES ('a'), ('b')"));
    Attach();
    std::string project = (home() / "proj.kvp").string();
    // The mode bits are combined: one sends the statements to the project log, the other has the
    // outcome shown in the status window set below.
    ASSERT_EQ(KVSETAPPMODE(appHandle_, project.c_str(), kAppModeLogStatements | kAppModeStatusWindow), 0);
    HWND status = StatusWindow();
    ASSERT_NE(status, 0);
    KVSETSTATUSWND(appHandle_, status);
    TraceCapture trace;
    app_->traceLevel = 6;
    CSqlCursor* c = Open("select name from t");
    // The select names one column, but the table has no key. The cursor therefore adds the
    // driver's row id as a hidden column, and the WHERE below finds the row by it.
    ASSERT_EQ(c->hiddenColumnCount, 1);
    FakeControl* box = Bind(c);
    ASSERT_EQ(Act(c, KVACT_OPEN), 0);
    SignalListener listener;
    listener.owner = app_;
    SignalListAdd(&listener, kSignalSelectList2, app_);
    box->screen[1] = "Zed";
    int32_t result = 0;
    // The status is kept and checked only after the listener is taken off the list and the trace
    // is stopped. An ASSERT here would leave the test with a local listener still in the
    // application's signal list.
    int16_t rc = Act(c, KVACT_UPDATE, nullptr, 0, 0, &result);
    SignalListRemove(&listener, kSignalSelectList2, app_);
    app_->traceLevel = 0;
    trace.Stop();
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(result, 1);
    const std::string sql = "UPDATE \"t\" SET \"name\" = 'Zed'  WHERE \"rowid\" = 1";
    EXPECT_EQ(c->executed.c_str(), sql);
    EXPECT_TRUE(TraceCapture::Has(sql));
    app_->CloseLog();
    std::ifstream log(home() / "proj.log");
    std::stringstream all;
    all << log.rdbuf();
    EXPECT_NE(all.str().find("SQL string -> " + sql), std::string::npos) << all.str();
    bool signalled = false;
    // The value sent with KVSIG_UPDATED is the number of rows changed, so both the code and the 1
    // have to match.
    for (auto& [code, value] : listener.received) signalled = signalled || (code == KVSIG_UPDATED && value == 1);
    EXPECT_TRUE(signalled);
    char text[80] = "";
    GetWindowText(status, text, sizeof text);
    EXPECT_NE(std::string(text).find("Updated 1 record"), std::string::npos) << text;
    EXPECT_EQ(direct_->Query("SELECT group_concat(name) FROM (SELECT name FROM t ORDER BY rowid)")[0][0], "Zed,b");
    DestroyWindow(status);
}

// A query by form runs the statement again like an open: with the same
// events, and the detail follows the first row it fetches.
TEST_F(CursorChangeTest, QueryByFormFiresTheOpenEventsAndRunsTheTriggers) {
    ASSERT_TRUE(direct_->Exec("CREATE TABLE cust (id INTEGER PRIMARY KEY, name VARCHAR(20))"));
    ASSERT_TRUE(direct_->Exec("CREATE TABLE ord (oid INTEGER PRIMARY KEY, cust_id INTEGER)"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO cust VALUES (1, 'a'), (2, 'b')"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO ord VALUES (10, 1), (11, 2), (12, 2)"));
    Attach();
    CSqlCursor* master = Open("select id, name from cust", kAccBrowse | kAccQuery | kAccQueryEvents, "cust");
    CSqlCursor* detail = Open("select oid, cust_id from ord", kAccBrowse, "ord");
    master->triggerCount = 1;
    TextBufSet(&master->triggerTexts[0], "ORD cust_id = :id");
    FakeControl* box = Bind(master);
    std::vector<Fired> fired;
    gFired = &fired;
    master->eventCallback = Handler;
    // What stands in the bound controls becomes the condition: "2" in the id control gives the
    // comparison in the WHERE clause, and the empty name adds none.
    box->screen = {{1, "2"}, {2, ""}};
    ASSERT_EQ(Act(master, KVACT_QBF), 0);
    EXPECT_STREQ(master->executed.c_str(), "select id, name from cust WHERE (\"id\"   =  2  )");
    EXPECT_EQ(Value(master, 2), "b");
    std::vector<int16_t> events;
    for (const Fired& f : fired) {
        if (f.event != kEvAfterAction) events.push_back(f.event);
    }
    // The after-action events are filtered out above, and the rest is compared as a whole. This
    // fixes the order, with kEvExecute ahead of the two open events, and allows no further event
    // between them.
    EXPECT_EQ(events, (std::vector<int16_t>{kEvExecute, kEvPreOpen, kEvPostOpen}));
    ASSERT_TRUE(detail->IsOpen());
    EXPECT_EQ(Value(detail, 1), "11");
    gFired = nullptr;
}

TEST_F(CursorChangeTest, SaveButtonsAndChangesThatFindNoRow) {
    MakeTable(0);
    Attach();
    // Buttons register before the build and outside the slots without harm.
    CSqlCursor* unbuilt = NewCursor("unbuilt");
    // All bytes differ from 0, so a record written into any slot would show. Slot 0 and the slot
    // after kMaxButtons are accepted with status 0 but store nothing; slot 3 keeps the bytes as
    // given.
    const char button[kButtonRecordSize] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(Act(unbuilt, KVACT_BUTTON, button, 0, 0), 0);
    EXPECT_EQ(Act(unbuilt, KVACT_BUTTON, button, 0, kMaxButtons + 1), 0);
    for (int i = 0; i <= kMaxButtons; ++i) EXPECT_EQ(ActionState(*unbuilt).buttons[i][0], 0) << i;
    EXPECT_EQ(Act(unbuilt, KVACT_BUTTON, button, 0, 3), 0);
    EXPECT_EQ(std::memcmp(ActionState(*unbuilt).buttons[3], button, kButtonRecordSize), 0);

    CSqlCursor* c = Open("select id, name from t");
    FakeControl* box = Bind(c);
    // Opening an empty result answers kEndOfData instead of 0. The cursor is usable all the same
    // and waits for a first record.
    EXPECT_EQ(Act(c, KVACT_OPEN), kEndOfData);
    EXPECT_EQ(c->newRecordPending, 1) << "an empty result waits for a new record";
    SignalListener listener;
    listener.owner = app_;
    SignalListAdd(&listener, kSignalSelectList2, app_);
    // Tells whether a signal came since the last call and then empties the list, so a signal from
    // an earlier step can't satisfy a later check.
    auto sent = [&](int16_t code) {
        bool seen = false;
        for (auto& r : listener.received) seen = seen || r.first == code;
        listener.received.clear();
        return seen;
    };
    box->screen = {{1, ""}, {2, "first"}};
    // Save chooses by the cursor's state: with a new record pending it inserts, and once that
    // record is the current one the same action updates it.
    ASSERT_EQ(Act(c, KVACT_SAVE), 0) << "saves as an insert";
    EXPECT_TRUE(sent(KVSIG_INSERTED));
    EXPECT_EQ(Names(), "1=first;");
    box->screen = {{1, "1"}, {2, "second"}};
    ASSERT_EQ(Act(c, KVACT_SAVE), 0) << "saves as an update";
    EXPECT_TRUE(sent(KVSIG_UPDATED));
    EXPECT_EQ(Names(), "1=second;");
    // The row went behind the cursor's back: the update finds nothing.
    ASSERT_TRUE(direct_->Exec("DELETE FROM t"));
    box->screen[2] = "third";
    int32_t result = -1;
    // An update that matches no row is not reported as a failure: the status is 0 and the count 0.
    // The reason is left in deferredError, and the bound objects get no update signal.
    EXPECT_EQ(Act(c, KVACT_UPDATE, nullptr, 0, 0, &result), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(c->deferredError, kErrNoChange);
    EXPECT_FALSE(sent(KVSIG_UPDATED));
    EXPECT_EQ(Value(c, 2), "second") << "the row is reloaded as stored";
    SignalListRemove(&listener, kSignalSelectList2, app_);
    // Reading the current record of a cursor that was never positioned.
    c->currency = 0;
    // Takes the position away by hand. Record number 0 asks for the current record, which no
    // longer exists after this.
    c->rowReadFlag = 0;
    EXPECT_EQ(Act(c, KVACT_READ_RECORD, nullptr, 0), kErrNotPositionedUpdate);
}

}  // namespace
// Update current reads the rest of the rows first; the value set on the
// current record before it must still be what is written.
TEST_F(CursorChangeTest, UpdateCurrentKeepsTheValueSetBeforeReadingToTheEnd) {
    // With 40 rows the open and one fetch do not reach the end, so the update still has rows to
    // read. The check of kStateAllFetched below makes sure of that; with fewer rows the test could
    // pass without reading on.
    MakeTable(40);
    Attach();
    CSqlCursor* c = Open("select id, name from t");
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    ASSERT_EQ(Act(c, KVACT_FETCH, nullptr, 0, kFetchNext), 0);
    ASSERT_EQ(c->currentRecord, 2);
    ASSERT_FALSE(c->stateWord & kStateAllFetched);
    ASSERT_EQ(Act(c, KVACT_SET_VALUE, "Zed", 0, 2), 0);
    int32_t result = 0;
    ASSERT_EQ(Act(c, KVACT_UPDATE_CURRENT, nullptr, 0, 0, &result), 0);
    EXPECT_TRUE(c->stateWord & kStateAllFetched);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(direct_->Query("SELECT name FROM t WHERE id = 2")[0][0].value_or(""), "Zed") << c->executed.c_str();
    // One row only may carry the new name. Reading on brings other records through the same
    // columns, and the value must not be written to the last of them.
    EXPECT_EQ(direct_->Query("SELECT count(*) FROM t WHERE name = 'Zed'")[0][0].value_or(""), "1");
}

// A stream made for a host's query object: each cursor event runs the action
// text that the query record holds at the event's property offset, reaches the
// host as message 3903 with the event number, and then the callback.
std::vector<std::string>* gDelivered = nullptr;

// Takes the place of the real action list and notes the text it was asked to run instead of
// running it. gDelivered must be set while such a list is in use.
class RecordingList : public RtActionList {
public:
    int16_t Run(const char* text, KVGENEVENT*, void*) override {
        gDelivered->push_back(std::string("actions ") + text);
        return 0;
    }
};

TEST_F(CursorChangeTest, CursorEventsRunTheQueryRecordsActionsAndReachTheHost) {
    MakeTable(2);
    Attach();
    std::vector<std::string> delivered;
    gDelivered = &delivered;
    // The service tables are shared by the whole process, so the replaced functions would stay in
    // force for later tests. They are copied here and put back at the end.
    RtControlServices savedControls = ControlServices();
    RtActionServices savedActions = ActionServices();
    auto savedSend = ControlServices().hostSendControlMessage;
    ControlServices().readPropertyValue = [](void* host, int32_t offset, intptr_t* out, int16_t) {
        // As the host reads it: the word at the offset in its query record.
        std::memcpy(out, static_cast<const char*>(host) + offset, sizeof *out);
    };
    ActionServices().newActionList = []() -> std::unique_ptr<RtActionList> {
        return std::make_unique<RecordingList>();
    };
    ControlServices().hostSendControlMessage = [](int16_t, void*, uint16_t message, uint16_t wParam,
                                                  intptr_t) -> intptr_t {
        gDelivered->push_back("host " + std::to_string(message) + " " + std::to_string(wParam));
        return 0;
    };
    // The record starts out zeroed and only the close event gets a text. An event whose property
    // reads as null has no action to run.
    PrsQueryExtra query{};
    char closed[] = "MsgBox closed";
    query.OnQryClose = closed;
    CSqlCursor* c = Open("select id, name from t", kAll | kAccQueryEvents);
    // The query record itself serves as the host object, so the offset of an event property leads
    // straight to the field of that name. The pointer is cleared at the end because the record is
    // a local and the cursor is still there after it.
    c->hostObject = &query;
    c->hostType = 1;
    c->eventCallback = [](int16_t event, int32_t, int32_t, KVGENEVENT*) {
        gDelivered->push_back("callback " + std::to_string(event));
    };
    ASSERT_EQ(Act(c, KVACT_OPEN), 0);
    // Opening has delivered events of its own; dropping them makes index 0 the first delivery of
    // the close.
    delivered.clear();
    ASSERT_EQ(Act(c, KVACT_CLOSE), 0);
    ASSERT_GE(delivered.size(), 3u);
    // One event makes three deliveries in a fixed order: the action text first, then the message
    // to the host with the event number in wParam, then the callback.
    EXPECT_EQ(delivered[0], "actions MsgBox closed");
    EXPECT_EQ(delivered[1], "host 3903 " + std::to_string(kEvClose));
    EXPECT_EQ(delivered[2], "callback " + std::to_string(kEvClose));
    // Events without an attached action skip the action list.
    for (size_t i = 3; i < delivered.size(); ++i) EXPECT_NE(delivered[i].rfind("actions", 0), 0u) << delivered[i];
    c->hostObject = nullptr;
    ControlServices() = savedControls;
    ActionServices() = savedActions;
    ControlServices().hostSendControlMessage = savedSend;
    gDelivered = nullptr;
}

}  // namespace cursortest
