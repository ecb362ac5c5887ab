// Rereading rows by their key with the key values bound to markers, and the
// fetch event of each row read, reread and shown.
#include <string>
#include <vector>

#include "cursor_changes.h"
#include "db_global.h"
#include "kvrttest/cursor_db.h"
#include "win/user.h"

namespace cursortest {
namespace {

// Cursors here read rows, then go back to them with kAccRefetch set, so that the row is read again
// from the database by its primary key. The first test changes the table through direct_ in
// between and counts the ODBC calls that the reread makes. The second collects fetch events
// through Recorder, which hands them to the running test by way of gSeen. The last follows the
// same fetches in a status window and in the captured trace.
class CursorRefetchEventsTest : public CursorDbTest {};

TEST_F(CursorRefetchEventsTest, RefetchBindsTheKeyValuesWhenTheConnectionTakesParameters) {
    // The key has two columns, so a reread needs two markers, and the code of row 1 holds a quote
    // that would end a pasted literal early.
    ASSERT_TRUE(
        direct_->Exec("CREATE TABLE t (id INTEGER, code VARCHAR(10), name VARCHAR(20), "
                      "PRIMARY KEY (id, code))"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO t VALUES (1, 'a''b', 'n1'), (2, 'x', 'n2'), (3, 'y', 'n3')"));
    Attach();
    // The connection takes parameters; its other driver settings stay.
    CDbConnection* connection = DbGlobalOf(*app_)->FindConnection("main");
    ASSERT_NE(connection, nullptr);
    uint32_t driver = connection->mode & kDbModeDriverMask;
    // The mode is set before the build, since the built cursor is then checked for kCapParameters.
    // The driver bits are passed back in because this call gives the driver part anew.
    ASSERT_EQ(KVSETDBMODE(appHandle_, "main", kDbModeScopeGiven | kDbModeDriverGiven | driver | kDbModeParameters), 0);
    CSqlCursor* c = NewCursor();
    ASSERT_EQ(c->BuildCursor("select id, code, name from t where id = 1 or id > 1", kCursorSelect, "main",
                             kAccUpdate | kAccRefetch | kAccBrowse, nullptr, nullptr),
              0);
    ASSERT_EQ(c->primaryKeyCount, 2);
    ASSERT_TRUE(c->capabilities & kCapParameters);
    FakeControl* box = Bind(c, false);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    // Going to the last row first reads all three, so the later fetches are rereads. It also
    // leaves no unread rows, for which a lazy SQLite statement would keep a read lock against the
    // writes below.
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchLast), 0);
    ASSERT_TRUE(direct_->Exec("UPDATE t SET name = 'changed' WHERE id = 1"));
    ASSERT_TRUE(direct_->Exec("DELETE FROM t WHERE id = 2"));
    // The counters are running totals, so they are noted just before the reread. The difference
    // must be one prepare and two binds, one for id and one for code.
    int64_t prepares = DbCalls().prepare;
    int64_t binds = DbCalls().bindParameter;
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 1, kFetchAbsolute), 0);
    EXPECT_EQ(box->screen[3], "changed") << "the key with a quote in it is bound, not pasted";
    EXPECT_EQ(DbCalls().prepare, prepares + 1);
    EXPECT_EQ(DbCalls().bindParameter, binds + 2);
    // The deleted row is reported, but the position still moves onto it: from row 1 this fetch
    // lands on row 2, and the next one reaches row 3.
    EXPECT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchNext), kErrRowDeleted);
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchNext), 0);
    EXPECT_EQ(box->screen[3], "n3");
}

struct Seen {
    int16_t event;
    intptr_t first;
    int32_t record;
};
// The callback has no parameter for a test's own data, so the list is reached through this
// pointer; while it is null, events are ignored.
std::vector<Seen>* gSeen = nullptr;

void Recorder(int16_t event, int32_t, int32_t, KVGENEVENT* record) {
    if (gSeen && event == kEvFetch) {
        // The record holds pointers, so both values are copied here: the event code as a 32-bit
        // integer from argument1, and the row number from auxiliary.
        gSeen->push_back({event, static_cast<intptr_t>(*static_cast<int32_t*>(record->argument1)), *record->auxiliary});
    }
}

TEST_F(CursorRefetchEventsTest, TheFetchEventTellsRowsReadRereadAndShown) {
    MakeTable(3);
    Attach();
    struct Case {
        uint32_t access;
        std::vector<intptr_t> open, reread;
    };
    // The lists are compared in order, so the shown event must follow the read or reread. The last
    // case sets the callback without either access bit and must record nothing.
    const Case cases[] = {
        {kAccFetchEvents, {kFetchEventRead}, {kFetchEventReread}},
        {kAccFetchEvents | kAccFetchEventOnDisplay,
         {kFetchEventRead, kFetchEventShown},
         {kFetchEventReread, kFetchEventShown}},
        {0, {}, {}},
    };
    int n = 0;
    for (const Case& k : cases) {
        CSqlCursor* c = NewCursor(("e" + std::to_string(++n)).c_str());
        ASSERT_EQ(c->BuildCursor("select id, name from t", kCursorSelect, "main",
                                 kAccUpdate | kAccRefetch | kAccBrowse | k.access, nullptr, nullptr),
                  0);
        std::vector<Seen> seen;
        gSeen = &seen;
        c->eventCallback = Recorder;
        // Opening fetches row 1, so the read event is expected here, before any explicit fetch.
        ASSERT_EQ(CursorAct(*c, KVACT_OPEN, nullptr, nullptr, 0, 0), 0);
        std::vector<intptr_t> codes;
        for (const Seen& s : seen) codes.push_back(s.first);
        EXPECT_EQ(codes, k.open) << n;
        // The case without events leaves the list empty, so there is no first element to look at.
        if (!seen.empty()) {
            EXPECT_EQ(seen[0].record, 1) << "the row being read";
        }
        ASSERT_EQ(CursorAct(*c, KVACT_FETCH, nullptr, nullptr, 0, kFetchNext), 0);
        // Moving to row 2 raised events of its own. They are dropped, so that only the return to
        // row 1 is judged, which counts as a reread.
        seen.clear();
        ASSERT_EQ(CursorAct(*c, KVACT_FETCH, nullptr, nullptr, 1, kFetchAbsolute), 0);
        codes.clear();
        for (const Seen& s : seen) codes.push_back(s.first);
        EXPECT_EQ(codes, k.reread) << n;
        // The list ends with this pass of the loop, so the pointer is cleared first.
        gSeen = nullptr;
    }
}

// Each row read and the end of the data are told in the status window; the
// end is traced at level 6 with the records read.
TEST_F(CursorRefetchEventsTest, FetchStatusReachesTheStatusWindowAndTheTrace) {
    MakeTable(2);
    Attach();
    ASSERT_EQ(KVSETAPPMODE(appHandle_, nullptr, kAppModeStatusWindow), 0);
    WNDCLASS wc{};
    // The default window procedure keeps the text it is sent as the window's caption, which
    // GetWindowText reads back below.
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "RtFetchTestStatus";
    RegisterClass(&wc);
    HWND status = CreateWindow("RtFetchTestStatus", "", 0, 0, 0, 100, 20, 0, 0, 0, nullptr);
    ASSERT_NE(status, 0);
    KVSETSTATUSWND(appHandle_, status);
    TraceCapture trace;
    app_->traceLevel = 6;
    CSqlCursor* c = NewCursor();
    ASSERT_EQ(c->BuildCursor("select id, name from t", kCursorSelect, "main", kAccBrowse, nullptr, nullptr), 0);
    // With two rows, open takes the first, the next fetch reports record 2, and the one after it
    // meets the end of the data.
    ASSERT_EQ(CursorAct(*c, KVACT_OPEN, nullptr, nullptr, 0, 0), 0);
    char text[80] = "";
    ASSERT_EQ(CursorAct(*c, KVACT_FETCH, nullptr, nullptr, 0, kFetchNext), 0);
    GetWindowText(status, text, sizeof text);
    EXPECT_STREQ(text, "C: Fetched record no: 2");
    EXPECT_EQ(CursorAct(*c, KVACT_FETCH, nullptr, nullptr, 0, kFetchNext), kEndOfData);
    GetWindowText(status, text, sizeof text);
    EXPECT_STREQ(text, "C: No more records found");
    app_->traceLevel = 0;
    // The capture is stopped before its lines are read.
    trace.Stop();
    bool traced = false;
    for (const std::string& line : TraceCapture::Lines()) {
        // Both parts must stand in the same line, and the blanks around the 2 keep a longer number
        // such as 12 from matching.
        traced =
            traced || (line.find("Last record fetched") != std::string::npos && line.find(" 2 ") != std::string::npos);
    }
    EXPECT_TRUE(traced);
    DestroyWindow(status);
}

}  // namespace
}  // namespace cursortest
