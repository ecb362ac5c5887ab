// The data-stream objects: their texts, the query events turned into
// handlers, and a stream built, read and attributed on SQLite.
#include <gtest/gtest.h>

#include <cstring>

#include "data_stream.h"
#include "kvlib/cursor.h"
#include "kvlib/streams.h"
#include "kvtest/env.h"
#include "kvtest/odbc.h"
#include "type_map.h"

using namespace narvel;

namespace {

// Records the handlers reached and their arguments.
class Recording : public CDataStreamObject {
public:
    // Each handler appends its name and its arguments in the order received, so one comparison at
    // the end of a test checks the order of the calls and the mapping of the arguments together.
    std::vector<std::string> calls;
    // Set by the test before an event is sent, to show that the handler's return value travels
    // back as the event's result.
    int16_t fetchAnswer = 0;
    void OnQryPreOpen() override { calls.push_back("PreOpen"); }
    void OnQryPostOpen(int32_t a) override { calls.push_back("PostOpen " + std::to_string(a)); }
    void OnQryExecute(void*) override { calls.push_back("Execute"); }
    int16_t OnQryFetch(int16_t n, int32_t aux) override {
        calls.push_back("Fetch " + std::to_string(n) + " " + std::to_string(aux));
        return fetchAnswer;
    }
    void OnQryRowSel(int32_t aux) override { calls.push_back("RowSel " + std::to_string(aux)); }
    void OnQryLastRecord(int32_t aux) override { calls.push_back("LastRecord " + std::to_string(aux)); }
    int16_t OnQryPreInsert(int32_t aux) override {
        calls.push_back("PreInsert " + std::to_string(aux));
        // The three pre-change handlers answer 7, -3 and 1, so a mixed-up dispatch shows, and -3
        // also shows that the sign survives widening to the 32-bit result.
        return 7;
    }
    void OnQryPostInsert(int32_t a, int32_t code) override {
        calls.push_back("PostInsert " + std::to_string(a) + " " + std::to_string(code));
    }
    int16_t OnQryPreUpdate(int32_t aux) override {
        calls.push_back("PreUpdate " + std::to_string(aux));
        return -3;
    }
    void OnQryPostUpdate(int32_t a, int32_t b) override {
        calls.push_back("PostUpdate " + std::to_string(a) + " " + std::to_string(b));
    }
    int16_t OnQryPreDelete(int32_t aux) override {
        calls.push_back("PreDelete " + std::to_string(aux));
        return 1;
    }
    void OnQryPostDelete(int32_t first, int32_t code) override {
        calls.push_back("PostDelete " + std::to_string(first) + " " + std::to_string(code));
    }
    void OnQryClose() override { calls.push_back("Close"); }
    void OnQryBeforeGroupOf(int32_t aux, int16_t n) override {
        calls.push_back("Before " + std::to_string(aux) + " " + std::to_string(n));
    }
    void OnQryAfterGroupOf(int32_t aux, int16_t n) override {
        calls.push_back("After " + std::to_string(aux) + " " + std::to_string(n));
    }
};

// Sends one event with the first argument, the auxiliary value (or action
// block) and returns the answer written.
int32_t Send(CDataStreamObject& s, int16_t event, int32_t first, std::vector<int32_t> aux) {
    // Filled with a value that no test expects, so an event that leaves the result unwritten
    // cannot pass for one answered with 0.
    int32_t result = 0x5555;
    KVGENEVENT record{};
    record.result = &result;
    // The record points at this function's own parameters and locals, so it is valid just for the
    // length of the EventProc call.
    record.argument1 = &first;
    record.auxiliary = aux.empty() ? nullptr : aux.data();
    CDataObject::EventProc(event, &s, kRegDataStream, &record);
    return result;
}

TEST(DataStreamTextsTest, SortFilterAndColumnAttributes) {
    // The first two texts are joined by a comma and the flag adds ",D". A null text counts as
    // empty, so two nulls without the flag leave a lone comma.
    EXPECT_EQ(SortFilterText("NAME", nullptr, true), "NAME,,D");
    EXPECT_EQ(SortFilterText(nullptr, nullptr, false), ",");
    EXPECT_EQ(SortFilterText("A", "B", false), "A,B");
    // The fourth argument picks a letter: 0 gives L, 1 gives R, 2 gives C, and 7 gives none. The
    // two flags then add Q and U. In the last case the apostrophe and the closing brace are
    // doubled, so that they do not end the literal or the block.
    EXPECT_EQ(ColumnAttributeText("Name", "x", 12, 1, true, false), "{'Name','x',12,RQ}");
    EXPECT_EQ(ColumnAttributeText("N", "", 3, 0, false, true), "{'N','',3,LU}");
    EXPECT_EQ(ColumnAttributeText("N", nullptr, 3, 2, true, true), "{'N','',3,CQU}");
    EXPECT_EQ(ColumnAttributeText("N", "", 3, 7, false, false), "{'N','',3,}");
    EXPECT_EQ(ColumnAttributeText("it's", "a}b", 5, 1, false, false), "{'it''s','a}}b',5,R}");
}

TEST(DataStreamEventsTest, QueryEventsReachTheirHandlers) {
    Recording s;
    // A row change before the first fetch keeps the current row unset.
    EXPECT_EQ(Send(s, kEventFetch, kNotifyRowChanged, {4}), 0);
    EXPECT_EQ(s.GetCurrentRow(), -1);
    // The same event is sent again with a current row in place. Both times the handler runs and is
    // logged, but just this time does the row move, from 1 to 4.
    s.currentRow = 1;
    s.fetchAnswer = 9;
    EXPECT_EQ(Send(s, kEventFetch, kNotifyRowChanged, {4}), 9);
    EXPECT_EQ(s.GetCurrentRow(), 4);
    // Code 201 reaches the handler with 6 but is no row change, so the current row stays at 4.
    Send(s, kEventFetch, 201, {6});
    EXPECT_EQ(s.GetCurrentRow(), 4);
    EXPECT_EQ(Send(s, kEventPreInsert, 0, {11}), 7);
    EXPECT_EQ(Send(s, kEventPreUpdate, 0, {12}), -3);
    EXPECT_EQ(Send(s, kEventPreDelete, 0, {13}), 1);
    Send(s, kEventRowSel, 0, {2});
    Send(s, kEventPreOpen, 0, {});
    Send(s, kEventExecute, 0, {});
    // The group handlers get the auxiliary value first and the event's first argument second: 3
    // with {20} is logged as "Before 20 3".
    Send(s, kEventBeforeGroupOf, 3, {20});
    Send(s, kEventAfterGroupOf, 4, {21});
    // A post-action event without 105 is ignored.
    Send(s, kEventPostAction, 104, {1, 5, 6});
    EXPECT_FALSE(s.IsOpen());
    // The first number of the block selects the action and the other two are its data. Here 1
    // marks the stream open and passes 5 to the handler.
    Send(s, kEventPostAction, kPostActionDone, {1, 5, 6});
    EXPECT_TRUE(s.IsOpen());
    Send(s, kEventLastRecord, 0, {30});
    EXPECT_EQ(s.GetLastRecord(), 30);
    // Actions 9, 10 and 11 reach the update, insert and delete handlers. The insert and delete
    // handlers get the action number itself as their code, and the delete handler's first value is
    // the event's own argument, 105. Action 42 matches no handler and leaves no entry in the log.
    Send(s, kEventPostAction, kPostActionDone, {9, 5, 6});
    Send(s, kEventPostAction, kPostActionDone, {10, 5, 6});
    Send(s, kEventPostAction, kPostActionDone, {11, 5, 6});
    Send(s, kEventPostAction, kPostActionDone, {42, 5, 6});
    // The last record was 30; reopening must forget it, because that count belonged to the
    // previous result.
    Send(s, kEventPostAction, kPostActionDone, {2, 8, 0});  // a query by form reopens
    EXPECT_EQ(s.lastRecord, -1);
    // A fresh value is set before the close, so that the -1 read afterwards comes from the close
    // and not from the reopening above.
    Send(s, kEventLastRecord, 0, {31});
    Send(s, kEventClose, 0, {});
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(s.GetLastRecord(), -1);
    EXPECT_EQ(s.lastRecord, -1);
    // An event code without a handler adds nothing to the log.
    Send(s, 2, 0, {});
    const std::vector<std::string> expected = {
        "Fetch 202 4",       "Fetch 202 4", "Fetch 201 6",   "PreInsert 11",   "PreUpdate 12",
        "PreDelete 13",      "RowSel 2",    "PreOpen",       "Execute",        "Before 20 3",
        "After 21 4",        "PostOpen 5",  "LastRecord 30", "PostUpdate 5 6", "PostInsert 5 10",
        "PostDelete 105 11", "PostOpen 8",  "LastRecord 31", "Close",
    };
    EXPECT_EQ(s.calls, expected);
}

class DataStreamTest : public kvtest::SandboxTest {
protected:
    void SetUp() override {
        RuntimeContext().connectCount = 0;
        kvtest::OdbcConnection setup(db_.ConnectString());
        setup.Exec("CREATE TABLE t (id INTEGER, name VARCHAR(20))");
        setup.Exec("INSERT INTO t VALUES (1, 'a')");
        setup.Exec("INSERT INTO t VALUES (2, 'b')");
        setup.Exec("INSERT INTO t VALUES (3, 'c')");
        // The order matters: the database is attached to a connected application. The name given
        // to it, "Db", is the one the tests pass to Build and to the type cache.
        ASSERT_EQ(app_.Connect(), 0);
        ASSERT_GE(app_.database.Attach("Db", db_.ConnectString().c_str(), 0), 0);
    }
    void TearDown() override {
        // Detaching comes first because a database object cannot detach once the run-time
        // application is gone.
        app_.database.Detach();
        app_.Disconnect();
    }
    kvtest::OdbcSetup odbc_;
    kvtest::SqliteDb db_;
    // Declared last and so destroyed first, while the database file and the ODBC setup still
    // exist.
    CAppObject app_;
};

TEST_F(DataStreamTest, BuiltReadAndDeleted) {
    // Kept outside the block so that the run-time can be asked about the handle after the stream
    // object has been destroyed.
    RtHandle handle = 0;
    {
        CDataStreamObject s;
        ASSERT_EQ(s.Create("Names", 0), 0);
        handle = s.GetHandle();
        EXPECT_EQ(s.GetNamePtr(), "Names");
        // A created stream has no build mode yet; -1 stands for that until Build stores the mode
        // it was given.
        EXPECT_EQ(s.buildMode, -1);
        ASSERT_EQ(s.Build("SELECT id, name FROM t ORDER BY id", "Db", 3, 0x08), 0);
        EXPECT_EQ(s.buildMode, 0x08);
        ASSERT_EQ(s.Open(), 0);
        // Room for the column's 20 characters and the terminating zero.
        char name[21] = {};
        int32_t indicator = 0;
        ASSERT_EQ(s.ReadColumn(2, 2, 1, name, sizeof name, &indicator), 0);
        EXPECT_STREQ(name, "b");
        ASSERT_EQ(s.Fetch(0, 0), 0);
        EXPECT_GT(s.GetCurrentRow(), 0);
        std::string second, cursor;
        int32_t records = 0;
        int16_t columns = 0;
        ASSERT_GE(s.GetCursorDescription(&second, &cursor, &records, &columns), 0);
        EXPECT_EQ(cursor, "NAMES");  // the run-time keeps names in capitals
        EXPECT_EQ(columns, 2);
        std::string column;
        int16_t type = 0, scale = 0;
        int32_t precision = 0, length = 0;
        ASSERT_GE(s.GetColumnDescription(2, &column, &type, &precision, &scale, &length), 0);
        EXPECT_EQ(column, "name");
        // Attribute texts come back through the run-time's reader as written,
        // apostrophes and braces too.
        ASSERT_EQ(s.SetColumnAttributes(2, "Bob's {name}", "it's", 12, 1, true, false), 0);
        KVCOLATTRINFO info{};
        // The structure's address goes in through a text parameter, and the run-time fills the
        // structure behind it. The values read below are therefore the run-time's own view of the
        // attributes, not the object's copy.
        ASSERT_EQ(KVACTONDATASTREAM(s.GetHandle(), 44, reinterpret_cast<const char*>(&info), nullptr, 0, 0, 2), 0);
        EXPECT_STREQ(info.header, "Bob's {name}");
        EXPECT_STREQ(info.defaultValue, "it's");
        EXPECT_EQ(info.displayWidth, 12);
        EXPECT_EQ(info.allowQuery, 1);
        EXPECT_EQ(info.allowUpdate, 0);
        EXPECT_GE(s.SortFilter(nullptr, nullptr, false), 0);
        EXPECT_EQ(s.Close(), 0);
    }
    // The stream went with its object.
    EXPECT_LT(KVCLOSE(handle), 0);
}

TEST_F(DataStreamTest, ABorrowedStreamIsOnlyReleased) {
    CDataStreamObject owner;
    ASSERT_EQ(owner.Create("Shared", 0), 0);
    CDataObject parent;
    {
        CDataStreamObject borrowed;
        EXPECT_EQ(borrowed.AttachStream(nullptr, "Shared"), kErrAlreadyOpen);
        // No query of a form hosts this stream: nothing to borrow.
        EXPECT_LT(borrowed.AttachStream(&parent, "Shared"), 0);
        // A failed attach must leave the object without a stream, or its destructor would act on
        // one it does not have.
        EXPECT_FALSE(borrowed.exists);
        // As a located stream stands for one of its query.
        borrowed.runtimeHandle = owner.GetHandle();
        // The borrowed state is set by hand, as no form query exists here to supply it. Two
        // objects now hold the same run-time handle, and just the owner may delete it.
        borrowed.exists = borrowed.borrowed = 1;
        EXPECT_EQ(borrowed.AttachStream(&parent, "Shared"), kErrMissing);
        EXPECT_EQ(borrowed.DeleteStream(), -1);
    }
    // The owner's stream is still there.
    EXPECT_EQ(owner.Build("SELECT id FROM t", "Db", 3, 0), 0);
    // The first delete succeeds because neither the borrower's refused delete nor its destructor
    // touched the stream. The second finds nothing left and answers -1.
    EXPECT_EQ(owner.DeleteStream(), 0);
    EXPECT_EQ(owner.DeleteStream(), -1);
}

}  // namespace

namespace {

TEST_F(DataStreamTest, TheTypeCacheReadsTheSourcesTypes) {
    CTypeMap map;
    ASSERT_EQ(map.Load("Db"), 1);
    ASSERT_FALSE(map.Types().empty());
    CTypeInfo t;
    EXPECT_GE(map.MapType("Integer", 0, 0, &t), 0);
    EXPECT_GE(map.MapType("Varchar", 40, 0, &t), 0);
    // 12 is the ODBC code SQL_VARCHAR, so the name was matched to the driver's own type.
    EXPECT_EQ(t.sqlType, 12);
    size_t count = map.Types().size();
    // The second load answers 1 again, and the unchanged count shows that no types were appended
    // twice.
    EXPECT_EQ(map.Load("Db"), 1);  // read once
    EXPECT_EQ(map.Types().size(), count);
}

}  // namespace
