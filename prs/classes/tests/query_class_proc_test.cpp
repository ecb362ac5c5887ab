// Queries, Folders, Projects and Resources through their class procedures with
// the real run-time over SQLite3 ODBC: the start-up chain of a query (create,
// build, bind, open) and what a failing step books, design mode, connections a
// query attaches itself, ColData and Command; the folder's small tables; the
// project's version count; a resource's file loaded and saved.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "class_procs.h"
#include "class_services.h"
#include "kv/class_messages.h"
#include "kvlib/app.h"
#include "kvlib/bindings.h"
#include "kvlib/database.h"
#include "kvlib/forms.h"
#include "kvlib/hostctl.h"
#include "kvlib/memory.h"
#include "kvlib/streams.h"
#include "kvprs/prs.h"
#include "kvtest/odbc.h"
#include "tree_fixture.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

constexpr int16_t kKindConnection = 103;
constexpr int16_t kKindStream = 102;
constexpr int16_t kControlKindTextBox = 16;
constexpr uint32_t kAccessAll = 0x0F;  // update, insert, delete, query
// Not part of kAccessAll: a test that runs Query by Form (operation 12) has to add this bit before
// the query starts.
constexpr uint32_t kAccessQueryByForm = 0x10;
constexpr uint32_t kAccessButtons = 0x800;  // the cursor enables and disables its buttons

// Builds a folder and a query over a three-row SQLite table but starts nothing, so a test can
// still change properties before it calls Start. The helpers reach the query through its run
// block, whose extra block and cursor handle mean something only once the start-up steps have run.
class QueryProcTest : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        PrsInstallClassProcedures();
        // The services are read, changed in one member and set again, so the other entries stay as
        // the installation left them.
        PrsClassServices services = PrsGetClassServices();
        services.KVSDFOLDER = &KVSDFOLDER;
        PrsSetClassServices(services);
        BuildFixture();
        kvtest::OdbcConnection setup(db.ConnectString());
        // The id is neither a key nor required. Rows inserted later through the form leave it
        // null, and SQLite sorts null first under "order by id", which the expected tables of the
        // edit test rely on.
        setup.Exec("create table orders (item varchar(20), id integer)");
        setup.Exec("insert into orders values ('apple', 1), ('pear', 2), ('plum', 3)");
        SetText(folder_, "ConnectionName", "orders_db");
        SetText(folder_, "ConnectionString", db.ConnectString().c_str());
        int16_t quiet = 4;  // no error boxes: failures stay booked in the query
        SetShort(folder_, "ErrorsAndStmts", quiet);
        // The order by fixes the row numbers the tests use: row 1 is apple, row 2 pear, row 3
        // plum.
        SetText(query_, "Statement", "select item, id from orders order by id");
        // With 3 the start-up goes on to the open. Tests set 2 to stop after the bind and 0 to
        // keep even the build from running.
        SetShort(query_, "InitialAction", 3);
        SetShort(query_, "StatementType", 0);
        // AccessMode is passed as the address of a 32-bit variable, so SetShort, which passes an
        // int16_t, cannot write it.
        uint32_t access = kAccessAll;
        ASSERT_GE(PRSSETPROPERTY(query_, 0, 0, "AccessMode", 0, &access), 0);
    }
    // The tree closes while the class services are still set. They are then replaced by an empty
    // set, so that the folder procedure chosen in SetUp does not carry over into a later test.
    void TearDown() override {
        db_->CloseTree();
        PrsSetClassServices(PrsClassServices{});
        TreeTest::TearDown();
    }
    // Text is passed as the pointer itself with type 2, where numbers go by address with type 0. A
    // failed ASSERT leaves only this helper: the calling test goes on, which is why the name is in
    // the message.
    static void SetText(PrsOb* ob, const char* name, const char* value) {
        ASSERT_GE(PRSSETPROPERTY(ob, 0, 0, name, 2, value), 0) << name;
    }
    static void SetShort(PrsOb* ob, const char* name, int16_t value) {
        ASSERT_GE(PRSSETPROPERTY(ob, 0, 0, name, 0, &value), 0) << name;
    }
    // Attaches the folder's tree and runs the queued start-up steps.
    int16_t Start(int16_t mode) {
        // The mode and the running flag are set before the tree is attached. A negative result of
        // the attach is returned as it is, without running the queue; otherwise the caller gets
        // the result of KVGO.
        db_->mode = mode;
        db_->running = mode == kPrsModeRun ? 1 : 0;
        if (int16_t rc = folder_->AttachTree(); rc < 0) return rc;
        return KVGO(app_, 0);
    }
    PrsQueryExtra* Q() { return static_cast<PrsQueryExtra*>(query_->runBlock.extra); }
    // 0 until the create step has made a cursor, and 0 again after the query's detach; tests use
    // that to tell whether one exists.
    RtHandle Stream() { return static_cast<RtHandle>(query_->runBlock.ObjectHandle); }
    // Looks the name up among the connections only. Both a non-negative result and a non-zero
    // handle are needed to count as attached.
    bool Attached(const char* name) {
        intptr_t value = 0;
        return KVGETHANDLE(app_, name, &value, kKindConnection) >= 0 && value != 0;
    }
    // Calls the object's class procedure directly with window 0, so the message is handled before
    // this returns and its result can be checked. The run block must have been prepared, or there
    // is no procedure to call.
    int32_t Send(PrsOb* ob, uint16_t message, uint16_t wParam, intptr_t lParam) {
        return ob->runBlock.classProc(&ob->runBlock, 0, message, wParam, lParam);
    }
    // The row goes into the extra block and the column into the run block's index argument, both
    // counted from 1. The value starts as the non-null address 1, so "<null>" comes back only when
    // the class procedure itself stored a null pointer.
    std::string ColData(int32_t row, int16_t column) {
        Q()->Row = row;
        query_->runBlock.indexArgument = column;
        const void* value = reinterpret_cast<const void*>(1);
        Send(query_, KVHOSTMSG_PROPREAD, 27, reinterpret_cast<intptr_t>(&value));
        return value ? static_cast<const char*>(value) : "<null>";
    }
    kvtest::OdbcSetup odbc;
    kvtest::SqliteDb db;
};

TEST_F(QueryProcTest, TheChainCreatesBuildsBindsAndOpensAndColDataReadsTheRow) {
    ASSERT_EQ(Start(kPrsModeRun), 0);
    EXPECT_TRUE(Attached("orders_db"));
    ASSERT_NE(Stream(), 0);
    EXPECT_GE(KVVERIFYHANDLE(Stream()), 0);
    EXPECT_GE(Q()->Status, 0);
    EXPECT_EQ(Q()->ErrorCount, 0);
    // Start does not send this message, so the test sends it before it checks the state.
    Send(query_, KVHOSTMSG_CREATED, 0, 0);
    EXPECT_EQ(query_->state, 102);
    // Rows and columns are reached in any order: row 2, then 3, then 1. The integer id arrives as
    // the text "3".
    EXPECT_EQ(ColData(2, 1), "pear");
    EXPECT_EQ(ColData(3, 2), "3");
    EXPECT_EQ(ColData(1, 9), "<null>") << "no such column";
    // The values came back through the message's pointer; the field of the same name in the extra
    // block stays an empty string.
    EXPECT_STREQ(Q()->ColData, "");
}

// Start's result is dropped on purpose, since the evidence is what the query booked. A bind or an
// open tried after the failed build would have raised the error count above 1.
TEST_F(QueryProcTest, ABadStatementBooksTheFailureAndStopsTheChain) {
    SetText(query_, "Statement", "select nothing from nowhere");
    Start(kPrsModeRun);
    EXPECT_LT(Q()->Status, 0);
    EXPECT_EQ(Q()->LastAction, 3);
    EXPECT_EQ(Q()->ErrorCount, 1) << "neither bind nor open ran after the build";
}

// InitialAction is still 3 here, so the properties ask for an open and only the mode holds it
// back. An empty string from ColData means a known column without data, while an unknown column
// gives "<null>".
TEST_F(QueryProcTest, DesignModeBuildsAndBindsButNeverOpens) {
    uint32_t access = 0x4000 | kAccessAll;
    ASSERT_GE(PRSSETPROPERTY(query_, 0, 0, "AccessMode", 0, &access), 0);
    ASSERT_GE(Start(kPrsModeDesign), 0);
    ASSERT_NE(Stream(), 0);
    EXPECT_GE(Q()->Status, 0);
    EXPECT_EQ(Q()->ErrorCount, 0);
    EXPECT_EQ(ColData(1, 1), "") << "built, so the column is known, but nothing was fetched";
}

TEST_F(QueryProcTest, AQueryNamedWithADollarIsCreatedWithoutItsForm) {
    // Renamed before the start, because the create step registers the cursor under the query's
    // name. The lookup below uses the full name, dollar sign included, and must give the same
    // handle.
    ASSERT_EQ(query_->SetName("$Orders"), 0);
    ASSERT_EQ(Start(kPrsModeRun), 0);
    ASSERT_NE(Stream(), 0);
    EXPECT_EQ(ColData(1, 1), "apple");
    intptr_t found = 0;
    EXPECT_GE(KVGETHANDLE(app_, "$Orders", &found, kKindStream), 0);
    EXPECT_EQ(found, static_cast<intptr_t>(Stream()));
}

TEST_F(QueryProcTest, AConnectionWithAConnectStringIsTheQuerysOwnAndGoesWithIt) {
    // The part before the comma names the connection and the rest is its connect string. The query
    // therefore attaches "own" beside the folder's "orders_db", and its detach may end only the
    // first.
    SetText(query_, "Connection", ("own," + db.ConnectString()).c_str());
    ASSERT_EQ(Start(kPrsModeRun), 0);
    EXPECT_TRUE(Attached("own"));
    EXPECT_EQ(ColData(1, 1), "apple");
    Send(query_, KVHOSTMSG_DETACH, 0, 0);
    EXPECT_FALSE(Attached("own"));
    EXPECT_TRUE(Attached("orders_db")) << "the folder's stays";
    EXPECT_EQ(query_->runBlock.ObjectHandle, 0);
}

TEST_F(QueryProcTest, ADestroyAfterABuildThatNeverRanDetachesNothing) {
    char completed[300] = "";
    DbOdbcHandle hdbc = nullptr;
    // The test attaches "shared" itself, under the very name the query is given. With
    // InitialAction 0 the query never gets as far as attaching, so a detach that went by the name
    // alone would end a connection the query does not own.
    ASSERT_GE(KVATTACHDATABASE(app_, "shared", db.ConnectString().c_str(), nullptr, nullptr, 0, completed,
                               sizeof completed, &hdbc, 0),
              0);
    SetText(query_, "Connection", ("shared," + db.ConnectString()).c_str());
    SetShort(query_, "InitialAction", 0);
    ASSERT_EQ(Start(kPrsModeRun), 0);
    Send(query_, KVHOSTMSG_DETACH, 0, 0);
    EXPECT_TRUE(Attached("shared")) << "another party's connection";
}

TEST_F(QueryProcTest, ADestroyAfterAFailedAttachDetachesNothing) {
    SetText(query_, "Connection", "broken,DRIVER=NoSuchDriver");
    Start(kPrsModeRun);
    EXPECT_LT(Q()->Status, 0);
    EXPECT_EQ(Q()->ErrorCount, 1);
    char completed[300] = "";
    DbOdbcHandle hdbc = nullptr;
    // Attached only after the query's own attempt has failed, so that attempt met no connection of
    // this name. The query still carries the name "broken", and its detach must not take that as
    // proof of ownership.
    ASSERT_GE(KVATTACHDATABASE(app_, "broken", db.ConnectString().c_str(), nullptr, nullptr, 0, completed,
                               sizeof completed, &hdbc, 0),
              0);
    Send(query_, KVHOSTMSG_DETACH, 0, 0);
    EXPECT_TRUE(Attached("broken"));
}

TEST_F(QueryProcTest, CommandRequeriesAndRunsActions) {
    // Stopping after the bind leaves the cursor closed, so the rows read below can only come from
    // the command.
    SetShort(query_, "InitialAction", 2);
    ASSERT_EQ(Start(kPrsModeRun), 0);
    EXPECT_EQ(ColData(1, 1), "") << "bound, not opened";
    {
        // The id 0 sorts before apple's 1, so "fig" in row 1 shows that the statement was run
        // again after the insert. The block closes this second connection before the command runs.
        kvtest::OdbcConnection other(db.ConnectString());
        other.Exec("insert into orders values ('fig', 0)");
    }
    // A command is the code of a character, here 41. Writing the property is enough to run it; no
    // message is sent by hand.
    SetShort(query_, "Command", ')');
    EXPECT_GE(Q()->Status, 0);
    EXPECT_EQ(ColData(1, 1), "fig") << "opened again, with the new row";

    // Two values other than 0, so that the reset done by the space command can be seen.
    query_->runBlock.Value = 5;
    query_->runBlock.LongVal = 77;
    SetShort(query_, "Command", ' ');
    EXPECT_EQ(query_->runBlock.Value, 0);
    EXPECT_EQ(query_->runBlock.LongVal, 0);
    EXPECT_NE(query_->runBlock.StrVal, nullptr);
}

// Folders: the small tables.
TEST(FolderTables, ErrorFlagsByErrorsAndStmts) {
    // The values 0 to 4 each have their flags. The -1 stands for a value outside the table, which
    // must give the same flags as 4, the setting that shows no boxes.
    const struct {
        int16_t value;
        uint32_t flags;
    } cases[] = {{0, 0xFFFF0001}, {1, 0xFFFF0003}, {2, 0xFFFF0009}, {3, 0xFFFF0008}, {4, 0xFFFF0000}, {-1, 0xFFFF0000}};
    for (const auto& c : cases) EXPECT_EQ(PrsErrorFlagsOf(c.value), c.flags) << c.value;
}

// Samples from 1 to 15, with 0 and 16 just outside them. Those two must give an empty string and
// not a null pointer, which EXPECT_STREQ would tell apart.
TEST(FolderTables, DateFormatsByDateDisplayFmt) {
    EXPECT_STREQ(PrsDateDisplayFormat(0), "");
    EXPECT_STREQ(PrsDateDisplayFormat(1), "%m/%d/%y");
    EXPECT_STREQ(PrsDateDisplayFormat(6), "%d/%b/%Y");
    EXPECT_STREQ(PrsDateDisplayFormat(14), "%Y-%m-%d");
    EXPECT_STREQ(PrsDateDisplayFormat(15), "%Y/%m/%d");
    EXPECT_STREQ(PrsDateDisplayFormat(16), "");
}

TEST_F(QueryProcTest, ErrorsAndStmtsThreeTurnsTracingOnAndBoxesOff) {
    int16_t trace = 3;
    SetShort(folder_, "ErrorsAndStmts", trace);
    ASSERT_EQ(Start(kPrsModeRun), 0);
    EXPECT_EQ(PrsFolderErrorFlags(&folder_->runBlock), 0xFFFF0008u);
    AppEnvBlock env{};
    KVGETAPPENV(app_, &env);
    // 0xFFFF0008, the flags for 3, has none of the lowest three bits, while 0xFFFF0001, the flags
    // for 0, has the first.
    EXPECT_EQ(env.Flags & 0x7, 0u) << "no error box, no statement box";
    int16_t errors = 0;
    ASSERT_GE(PRSSETPROPERTY(folder_, 0, 0, "ErrorsAndStmts", 0, &errors), 0);
    // After the write the test sends the message itself; the flags must then follow the new value
    // on the folder that is already running.
    Send(folder_, KVHOSTMSG_PROPWRITTEN, 13, 0);
    EXPECT_EQ(PrsFolderErrorFlags(&folder_->runBlock), 0xFFFF0001u);
}

// A folder without a connection name attaches nothing and says nothing; one
// naming a data source that does not exist shows the run-time's error box and
// its attach step fails. Each holds the library's blank bitmap while it runs.
TEST_F(QueryProcTest, AFolderAttachesItsNamedConnectionOnly) {
    // A null connect stands for the fixture's own connect string, the one case that can attach.
    const struct {
        const char* name;
        const char* connect;
        bool attached;
        bool box;
    } cases[] = {
        {"", "", false, false},
        {"missing", "DSN=NoSuchSource", false, true},
        {"orders_db", nullptr, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetText(folder_, "ConnectionName", c.name);
        SetText(folder_, "ConnectionString", c.connect ? c.connect : db.ConnectString().c_str());
        int16_t errors = 0;  // show errors
        SetShort(folder_, "ErrorsAndStmts", errors);
        // Boxes shown by the case before would otherwise count for this one.
        win::ClearShownBoxes();
        db_->mode = kPrsModeRun;
        db_->running = 1;
        // Only the folder gets a run block and the attach message here, not its whole tree, so a
        // box can come from the folder's connection alone.
        ASSERT_EQ(folder_->PrepareRunBlock(), 0);
        Send(folder_, KVHOSTMSG_ATTACH, 0, 0);
        KVGO(app_, 0);
        // An empty name cannot be looked up, so for the first case the missing box is the
        // evidence.
        if (c.name[0]) {
            EXPECT_EQ(Attached(c.name), c.attached);
        }
        EXPECT_EQ(win::ShownBoxes().empty(), !c.box);
        if (c.box) {
            // The step is sent again by hand to see its own result, as the result of KVGO is
            // dropped above. It comes after the box check because a second attempt can show a box
            // of its own.
            EXPECT_LT(Send(folder_, 3892, 0, 0), 0) << "the step fails";
        }
        // The library's blank bitmap stands in for a missing picture while the folder runs.
        auto* extra = static_cast<PrsFolderExtra*>(folder_->runBlock.extra);
        ASSERT_NE(extra->BlankBMP, 0);
        BITMAP bm{};
        ASSERT_GT(GetObject(static_cast<HGDIOBJ>(extra->BlankBMP), sizeof bm, &bm), 0);
        EXPECT_EQ(bm.bmWidth, 16);
        // Ends the case, so the next one prepares a folder that holds neither a connection nor a
        // bitmap.
        Send(folder_, KVHOSTMSG_DETACH, 0, 0);
        if (c.name[0]) {
            EXPECT_FALSE(Attached(c.name)) << "detached with the folder";
        }
        EXPECT_EQ(extra->BlankBMP, 0);
    }
}

TEST_F(QueryProcTest, VersionCountIsKeptWithinZeroToNine) {
    // Send needs a prepared run block, and the project is the only object that takes part here.
    ASSERT_EQ(project_->PrepareRunBlock(), 0);
    const int16_t cases[][2] = {{12, 9}, {-3, 0}, {5, 5}};
    for (const auto& c : cases) {
        SetShort(project_, "VersionCount", c[0]);
        // The property write stores the number as given; handling this message brings it into
        // range, 12 to 9 and -3 to 0. The read-back starts at -1, which no case expects, so a
        // value that was never filled in would show.
        Send(project_, KVHOSTMSG_PROPWRITTEN, 4, 0);
        int16_t stored = -1;
        ASSERT_GE(PRSGETPROPERTY(project_, 0, 0, "VersionCount", 0, &stored, sizeof stored), 0);
        EXPECT_EQ(stored, c[1]) << c[0];
    }
}

TEST_F(QueryProcTest, AResourceLoadsAndSavesItsFileByteIdentical) {
    std::vector<uint8_t> bytes;
    // The pattern is binary and its first byte is already 0, so code that took the content for a
    // string would lose it all.
    for (int i = 0; i < 3000; ++i) bytes.push_back(static_cast<uint8_t>((i * 37) ^ (i >> 3)));
    WriteFileBytes(Path("in.bin"), bytes);
    ASSERT_EQ(resource_->PrepareRunBlock(), 0);
    SetText(resource_, "StrVal", Path("in.bin").c_str());
    // Code 100 loads the file named by StrVal and 101 saves to it. Only the name changes between
    // the two, so the bytes must be held by the resource itself.
    resource_->runBlock.ActionCode = 100;
    EXPECT_GE(Send(resource_, KVHOSTMSG_PROPWRITTEN, 8, 0), 0);
    SetText(resource_, "StrVal", Path("out.bin").c_str());
    resource_->runBlock.ActionCode = 101;
    EXPECT_GE(Send(resource_, KVHOSTMSG_PROPWRITTEN, 8, 0), 0);
    EXPECT_EQ(ReadFileBytes(Path("out.bin")), bytes);
    // A code that is neither load nor save is no error: the result is 0.
    resource_->runBlock.ActionCode = 7;
    EXPECT_EQ(Send(resource_, KVHOSTMSG_PROPWRITTEN, 8, 0), 0);
}

// Push buttons on Form1 over Query1: each click raises 7020 and 7021 around
// its operation.
struct RaisedEvent {
    int16_t event;
    // The meaning depends on the event. 7020 carries the operation and the cursor; 7021 carries
    // the handle that was worked on and the result of the call, negative when it failed.
    int32_t first;
    int32_t second;
};
// The event handler is a plain function without a context of the test's own, so the test and the
// handler share these two globals. SetUp resets both.
std::vector<RaisedEvent> gRaised;
int32_t gCancel = 0;

// The arguments are pointers, so their numbers are copied during the call. An answer is written
// only for 7020, the event before the operation, where gCancel decides whether it goes ahead.
int32_t RecordEvent(int16_t event, void*, int32_t, KVGENEVENT* record) {
    if (event == 7020 || event == 7021) {
        gRaised.push_back(
            {event, *static_cast<int32_t*>(record->argument1), *static_cast<int32_t*>(record->argument2)});
        if (event == 7020 && record->result) *record->result = gCancel;
    }
    return 0;
}

// Adds a push button on Form1 that works on Query1. A test calls StartForm with an operation, then
// Click, and compares the recorded events with the cursor and with the table as a second
// connection sees it.
class PushButtonTest : public QueryProcTest {
protected:
    void SetUp() override {
        QueryProcTest::SetUp();
        gRaised.clear();
        gCancel = 0;
        button_ = Make(form1_, "Go", kPrsClassPushButton);
        SetText(button_, "CursorName", "Query1");
        folder_->eventHandler = &RecordEvent;
    }
    void StartForm(int16_t operation) {
        // The operation and everything else set as a property must be in place before the start.
        // Later changes go straight into the running button through Extra().
        SetShort(button_, "Operation", operation);
        db_->mode = kPrsModeRun;
        db_->running = 1;
        ASSERT_EQ(db_->LoadEngine(), 0);
        host_ = CreateWindow("STATIC", "host", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0, nullptr);
        ASSERT_EQ(folder_->PrepareRunBlock(), 0);
        Send(folder_, KVHOSTMSG_ATTACH, 0, 0);
        // The queue runs twice: here for the steps of the folder's attach, and again after the
        // form is loaded for those queued meanwhile. Only then must the form's handle and the
        // query's cursor exist.
        ASSERT_EQ(KVGO(app_, 0), 0);
        ASSERT_EQ(PRSLOADFORM(form1_, host_, 0x200), 0);
        KVGO(app_, 0);
        ASSERT_NE(form1_->runBlock.ObjectHandle, 0) << "the form is attached";
        ASSERT_NE(Stream(), 0);
    }
    // Clearing first makes entries 0 and 1 belong to this click. The result is 1 when the button
    // had an operation, even one that failed or was cancelled, so success has to be read from the
    // 7021 event.
    int32_t Click() {
        gRaised.clear();
        return Send(button_, KVHOSTMSG_EVENTWITHACTION, KVEVENT_CLICKED, 0);
    }
    // A new connection for each call sees what has reached the database, not what the cursor or
    // the form holds.
    std::vector<kvtest::Row> Orders() {
        kvtest::OdbcConnection second(db.ConnectString());
        return second.Query("select item from orders order by id");
    }
    void TearDown() override {
        // The form is unloaded before the base class closes the tree, and its host window goes
        // last. Both checks are needed because some tests unload the form and destroy the window
        // themselves.
        if (form1_->runBlock.ObjectHandle) PRSUNLOADFORM(form1_);
        QueryProcTest::TearDown();
        if (IsWindow(host_)) DestroyWindow(host_);
    }
    // Changing Operation or ActionString here takes effect at the next click, without loading the
    // form again.
    PrsPushButtonExtra* Extra() { return static_cast<PrsPushButtonExtra*>(button_->runBlock.extra); }
    // An edit box on the running form bound to the query's first column.
    HWND BindItemBox() {
        HWND edit =
            CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, form1_->runBlock.window, 0, 0, nullptr);
        // EXPECT is used because a function that returns a value cannot contain ASSERT.
        EXPECT_EQ(KVATTACHCONTROL(static_cast<RtHandle>(form1_->runBlock.ObjectHandle), "txtItem,bind='Query1.1'",
                                  kControlKindTextBox, edit, 0, 0),
                  0);
        EXPECT_EQ(KVGO(app_, 0), 0);
        // The control is bound when the queue has run; the fetch then fills it, so the box shows
        // row 1 when this returns.
        EXPECT_GE(KVFETCH(Stream(), nullptr, 0, 0, 7), 0);
        return edit;
    }
    HWND host_ = 0;
    PrsOb* button_ = nullptr;
};

TEST_F(PushButtonTest, FetchOperationsMoveTheCursorBetweenTheActionEvents) {
    const struct {
        int16_t operation;
        const char* item;  // the current row's first column afterwards
    } cases[] = {{7, "plum"}, {9, "pear"}, {6, "apple"}, {8, "pear"}, {5, "pear"}};
    // One cursor serves all the cases, so their order matters. From apple in row 1, 7 goes to the
    // last row (plum), 9 back to pear, 6 to the first (apple) and 8 on to pear, and 5 stays there.
    StartForm(6);
    for (const auto& c : cases) {
        Extra()->Operation = c.operation;
        EXPECT_EQ(Click(), 1) << c.operation;
        ASSERT_EQ(gRaised.size(), 2u) << c.operation;
        EXPECT_EQ(gRaised[0].event, 7020);
        EXPECT_EQ(gRaised[0].first, c.operation);
        EXPECT_EQ(gRaised[1].event, 7021);
        EXPECT_EQ(gRaised[1].first, static_cast<int32_t>(Stream())) << "the cursor";
        EXPECT_GE(gRaised[1].second, 0) << c.operation;
        char item[32] = {};
        ASSERT_GE(KVREADCOLUMN(Stream(), 0, 1, 1, item, sizeof item, nullptr), 0);
        EXPECT_STREQ(item, c.item) << c.operation;
    }
}

// The edit operations on a form whose text box is bound to the query's first
// column, one after the other: what was typed, the call's result in 7021, the
// row the cursor stands on and the table as a second connection reads it
// (rows without an id, the new ones, first).
TEST_F(PushButtonTest, EditOperationsChangeTheTableThroughTheBoundForm) {
    uint32_t access = kAccessAll | kAccessQueryByForm | kAccessButtons;
    ASSERT_GE(PRSSETPROPERTY(query_, 0, 0, "AccessMode", 0, &access), 0);
    StartForm(13);
    HWND edit = BindItemBox();
    // Each case starts from the row, box and table the one before left, so none can be moved or
    // removed alone. Operation 20 shows it: after a pending New Record it inserts fig, but on the
    // row found by Query by Form it turns pear into pears.
    const struct {
        int16_t operation;
        const char* actionString;
        const char* typed;  // null: nothing typed
        const char* item;   // the current row's first column afterwards
        const char* box;    // the bound box afterwards
        const char* table;
    } cases[] = {
        {13, "", "apricot", "apricot", "apricot", "apricot,pear,plum"},         // Update Record
        {2, "", nullptr, "apricot", "", "apricot,pear,plum"},                   // Clear Query Fields
        {10, "", "quince", "quince", "quince", "quince,apricot,pear,plum"},     // Insert Record
        {15, "", nullptr, "quince", "", "quince,apricot,pear,plum"},            // New Record, pending
        {20, "", "fig", "fig", "fig", "quince,fig,apricot,pear,plum"},          // Save Record inserts it
        {15, "Insert", nullptr, "", "", "quince,fig,,apricot,pear,plum"},       // New Record inserted at once
        {3, "", nullptr, nullptr, "", "quince,fig,,apricot,pear,plum"},         // Close Cursor
        {12, "", "pear", "pear", "pear", "quince,fig,,apricot,pear,plum"},      // Query by Form
        {20, "", "pears", "pears", "pears", "quince,fig,,apricot,pears,plum"},  // Save Record updates
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.operation) + " " + c.actionString);
        Extra()->Operation = c.operation;
        Extra()->ActionString = const_cast<char*>(c.actionString);
        // Typed before the click, since the operation takes its value from the box.
        if (c.typed) SetWindowText(edit, c.typed);
        EXPECT_EQ(Click(), 1);
        ASSERT_EQ(gRaised.size(), 2u);
        EXPECT_EQ(gRaised[0].first, c.operation);
        EXPECT_EQ(gRaised[0].second, static_cast<int32_t>(Stream()));
        EXPECT_EQ(gRaised[1].first, static_cast<int32_t>(Stream()));
        EXPECT_GE(gRaised[1].second, 0);
        char item[32] = {};
        // The result is kept and not asserted at once, because after Close Cursor the read has to
        // fail.
        int16_t read = KVREADCOLUMN(Stream(), 0, 1, 1, item, sizeof item, nullptr);
        if (c.item) {
            EXPECT_GE(read, 0);
            EXPECT_STREQ(item, c.item);
        } else {
            EXPECT_LT(read, 0) << "closed";
        }
        char box[32] = {};
        GetWindowText(edit, box, sizeof box);
        EXPECT_STREQ(box, c.box);
        std::string table;
        // A null item would appear as "<null>". The gap in "quince,fig,,apricot" is therefore a
        // row whose item is an empty string.
        for (const auto& row : Orders()) table += (table.empty() ? "" : ",") + (row[0] ? *row[0] : "<null>");
        EXPECT_EQ(table, c.table);
    }
    // The field pointed at the literals of the table above; it is cleared before the button is
    // torn down.
    Extra()->ActionString = nullptr;
}

// After the deferred step registered it with its cursor, the button's window
// is enabled and disabled as the cursor moves: Fetch Previous only past the
// first row, Fetch Next only before the last.
TEST_F(PushButtonTest, TheEnabledStateFollowsTheCursor) {
    uint32_t access = kAccessAll | kAccessButtons;
    ASSERT_GE(PRSSETPROPERTY(query_, 0, 0, "AccessMode", 0, &access), 0);
    // Made before StartForm so that it is loaded with the form. It fetches the next row, while the
    // fixture's own button is started with 9 and fetches the previous one.
    PrsOb* next = Make(form1_, "Next", kPrsClassPushButton);
    SetText(next, "CursorName", "Query1");
    SetShort(next, "Operation", 8);
    StartForm(9);
    HWND previous = button_->runBlock.window;
    HWND following = next->runBlock.window;
    ASSERT_TRUE(IsWindow(previous));
    ASSERT_TRUE(IsWindow(following));
    const struct {
        int16_t mode;  // KVFETCH: 1 first, 0 next, 2 last
        bool previousEnabled;
        // With three rows the second case stands on pear, where both buttons are enabled. The last
        // case returns to the first row, which checks that a button disabled at one end is enabled
        // again and sets the start for the click below.
        bool nextEnabled;
    } cases[] = {{1, false, true}, {0, true, true}, {2, true, false}, {1, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        int32_t row = 0;
        ASSERT_GE(KVFETCH(Stream(), &row, 0, 0, c.mode), 0);
        EXPECT_EQ(IsWindowEnabled(previous) != 0, c.previousEnabled);
        EXPECT_EQ(IsWindowEnabled(following) != 0, c.nextEnabled);
    }
    // A click on Fetch Next leaves the first row: Fetch Previous is enabled.
    ASSERT_EQ(Send(next, KVHOSTMSG_EVENTWITHACTION, KVEVENT_CLICKED, 0), 1);
    EXPECT_TRUE(IsWindowEnabled(previous) != 0);
}

// The folder's DateDisplayFmt is the format in which the run-time reads a date
// typed into the bound box of a date column of its connection: a query by form
// with the date in that format finds the row.
TEST_F(PushButtonTest, QueryByFormReadsADateInTheFoldersFormat) {
    {
        kvtest::OdbcConnection setup(db.ConnectString());
        setup.Exec("create table shipped (sent date, id integer)");
        setup.Exec("insert into shipped values ('2026-12-24', 1), ('2026-12-25', 2)");
    }
    uint32_t access = kAccessAll | kAccessQueryByForm;
    ASSERT_GE(PRSSETPROPERTY(query_, 0, 0, "AccessMode", 0, &access), 0);
    SetText(query_, "Statement", "select sent, id from shipped order by id");
    // Format 4 puts the day first, so "25/12/2026" finds row 2 while "12/25/2026" would need a
    // month 25 and must find nothing.
    const struct {
        int16_t format;
        const char* typed;
        int32_t found;  // the id of the row reached, 0: none
    } cases[] = {{4, "25/12/2026", 2},
                 {13, "24-Dec-2026", 1},
                 {9, "12-25-2026", 2},
                 {14, "2026-12-24", 1},
                 {4, "12/25/2026", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + " " + c.typed);
        // Set before StartForm, so that the folder attaches with the format already in place.
        SetShort(folder_, "DateDisplayFmt", c.format);
        StartForm(3);
        HWND edit = BindItemBox();
        // The button starts as Close Cursor, and this click closes the query before the box is
        // filled and operation 12 opens it again with the date as its condition.
        EXPECT_EQ(Click(), 1) << "closed";
        SetWindowText(edit, c.typed);
        Extra()->Operation = 12;
        EXPECT_EQ(Click(), 1);
        ASSERT_EQ(gRaised.size(), 2u);
        if (c.found) {
            EXPECT_GE(gRaised[1].second, 0);
            char id[16] = {};
            ASSERT_GE(KVREADCOLUMN(Stream(), 0, 2, 1, id, sizeof id, nullptr), 0);
            EXPECT_EQ(std::atoi(id), c.found);
        } else {
            // The click itself still returned 1; the refused date shows only in the result of the
            // 7021 event.
            EXPECT_LT(gRaised[1].second, 0) << "not a date in that format";
        }
        PRSUNLOADFORM(form1_);
        Send(folder_, KVHOSTMSG_DETACH, 0, 0);
        // Unloading the form, detaching the folder and deleting what is left in the application
        // give the next pass a fresh start. The window is destroyed too, because StartForm
        // overwrites host_ with a new one.
        ASSERT_EQ(KVDELETEOBJECTS(app_, 1), 0);
        DestroyWindow(host_);
    }
}

// The other side of DateDisplayFmt: a date column read into a program's own
// buffer arrives in the folder's format.
TEST_F(PushButtonTest, ADateColumnReadsInTheFoldersFormat) {
    {
        kvtest::OdbcConnection setup(db.ConnectString());
        setup.Exec("create table shipped (sent date, id integer)");
        setup.Exec("insert into shipped values ('2026-12-24', 1), ('2026-12-25', 2)");
    }
    SetText(query_, "Statement", "select sent, id from shipped order by id");
    const struct {
        int16_t format;
        const char* shown;  // row 2's date
    } cases[] = {{4, "25/12/2026"}, {13, "25-Dec-2026"}, {9, "12-25-2026"}, {14, "2026-12-25"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        SetShort(folder_, "DateDisplayFmt", c.format);
        StartForm(3);
        char sent[32] = "";
        int32_t indicator = 0;
        // Binds a buffer of the test's own, with no control on the form involved, so the text is
        // what the run-time itself writes for the date.
        ASSERT_EQ(KVBINDCOLUMN(Stream(), 1, kBindChar, sent, sizeof sent, &indicator), 0);
        EXPECT_EQ(KVREADRECORD(Stream(), 0, 2), 0);
        EXPECT_STREQ(sent, c.shown);
        // A buffer shorter than the date gets its start, and nothing past it.
        char shortBuffer[8];
        std::memset(shortBuffer, '#', sizeof shortBuffer);
        // Binding the column again replaces the first buffer. A length of 6 leaves room for five
        // characters and the terminator, so "25/12/2026" arrives as "25/12" and the "#" at index 6
        // must survive.
        ASSERT_EQ(KVBINDCOLUMN(Stream(), 1, kBindChar, shortBuffer, 6, &indicator), 0);
        EXPECT_EQ(KVREADRECORD(Stream(), 0, 2), 0);
        EXPECT_EQ(std::string(shortBuffer), std::string(c.shown, 5));
        EXPECT_EQ(shortBuffer[6], '#');
        PRSUNLOADFORM(form1_);
        Send(folder_, KVHOSTMSG_DETACH, 0, 0);
        ASSERT_EQ(KVDELETEOBJECTS(app_, 1), 0);
        DestroyWindow(host_);
    }
}

// A bound box shows a date in the folder's DateDisplayFmt, and what is typed
// into it in that format is stored as that date; an ISO date is taken too.
TEST_F(PushButtonTest, ABoundBoxShowsAndUpdatesADateInTheFoldersFormat) {
    {
        kvtest::OdbcConnection setup(db.ConnectString());
        setup.Exec("create table shipped (sent date, id integer primary key)");
        setup.Exec("insert into shipped values ('2026-12-24', 1), ('2026-12-25', 2)");
    }
    SetText(query_, "Statement", "select sent, id from shipped order by id");
    // Reads the row by its id over a new connection each time, so it gives the date as stored and
    // not as displayed.
    auto stored = [&] {
        kvtest::OdbcConnection second(db.ConnectString());
        return second.Query("select sent from shipped where id = 1")[0][0].value_or("<null>");
    };
    // The cases build on each other: the date one stores is the date the next one shows, such as
    // 2026-12-26 as "26-Dec-2026" in format 13. The last types an ISO date although format 9 puts
    // the month first.
    const struct {
        int16_t format;
        const char* shown;  // row 1's date in the box
        const char* typed;
        const char* after;  // in the table after the update
    } cases[] = {{4, "24/12/2026", "26/12/2026", "2026-12-26"},
                 {13, "26-Dec-2026", "03-Jan-2027", "2027-01-03"},
                 {14, "2027-01-03", "2027-01-04", "2027-01-04"},
                 {9, "01-04-2027", "2027-02-01", "2027-02-01"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        SetShort(folder_, "DateDisplayFmt", c.format);
        StartForm(13);
        HWND edit = BindItemBox();
        char text[64] = {};
        GetWindowText(edit, text, sizeof text);
        EXPECT_STREQ(text, c.shown);
        SetWindowText(edit, c.typed);
        EXPECT_EQ(Click(), 1);
        ASSERT_EQ(gRaised.size(), 2u);
        EXPECT_GE(gRaised[1].second, 0);
        EXPECT_EQ(stored(), c.after);
        PRSUNLOADFORM(form1_);
        Send(folder_, KVHOSTMSG_DETACH, 0, 0);
        ASSERT_EQ(KVDELETEOBJECTS(app_, 1), 0);
        DestroyWindow(host_);
    }
    // A date that is none in the format is refused, and the row keeps its date.
    SetShort(folder_, "DateDisplayFmt", 4);
    StartForm(13);
    HWND edit = BindItemBox();
    // February has no day 31. The expected date below is the one the last case of the loop stored.
    SetWindowText(edit, "31/02/2027");
    EXPECT_EQ(Click(), 1);
    ASSERT_EQ(gRaised.size(), 2u);
    EXPECT_LT(gRaised[1].second, 0);
    EXPECT_EQ(stored(), "2027-02-01");
}

// A date the display format shows with two digits of its year keeps its
// century when a row is updated with the date left as shown, through a
// bound box or a program's buffer.
TEST_F(PushButtonTest, ADateLeftAsShownKeepsItsCentury) {
    {
        kvtest::OdbcConnection setup(db.ConnectString());
        setup.Exec("create table shipped (sent date, note varchar(20), id integer primary key)");
        setup.Exec("insert into shipped values ('1850-06-01', 'old', 1)");
    }
    SetText(query_, "Statement", "select sent, note, id from shipped order by id");
    auto row = [&] {
        kvtest::OdbcConnection second(db.ConnectString());
        auto r = second.Query("select sent, note from shipped where id = 1")[0];
        return r[0].value_or("<null>") + " " + r[1].value_or("<null>");
    };
    // With two digits for the year, 1850-06-01 is shown as "01/06/50", and the century is no
    // longer in the text.
    SetShort(folder_, "DateDisplayFmt", 3);  // %d/%m/%y
    StartForm(13);
    // The box is bound to the first column, which in this statement is the date.
    HWND sent = BindItemBox();
    HWND note = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE, 0, 30, 100, 20, form1_->runBlock.window, 0, 0, nullptr);
    ASSERT_EQ(KVATTACHCONTROL(static_cast<RtHandle>(form1_->runBlock.ObjectHandle), "txtNote,bind='Query1.2'",
                              kControlKindTextBox, note, 0, 0),
              0);
    ASSERT_EQ(KVGO(app_, 0), 0);
    // Fetched once more, because the second box was attached after the fetch in BindItemBox.
    ASSERT_GE(KVFETCH(Stream(), nullptr, 0, 0, 7), 0);
    char text[64] = {};
    GetWindowText(sent, text, sizeof text);
    EXPECT_STREQ(text, "01/06/50");
    // Only the note changes. The date box still holds "01/06/50", which read afresh would mean
    // 1950, so the update must recognise a text that was left alone.
    SetWindowText(note, "box");
    EXPECT_EQ(Click(), 1);
    ASSERT_EQ(gRaised.size(), 2u);
    EXPECT_GE(gRaised[1].second, 0);
    EXPECT_EQ(row(), "1850-06-01 box");

    // A program's buffers: read in the display format, written back.
    char day[32] = "", words[32] = "";
    int32_t dayIndicator = 0, wordsIndicator = 0;
    ASSERT_EQ(KVBINDCOLUMN(Stream(), 1, kBindChar, day, sizeof day, &dayIndicator), 0);
    ASSERT_EQ(KVBINDCOLUMN(Stream(), 2, kBindChar, words, sizeof words, &wordsIndicator), 0);
    ASSERT_EQ(KVREADRECORD(Stream(), 0, 1), 0);
    EXPECT_STREQ(day, "01/06/50");
    std::strcpy(words, "program");
    // Both buffers are bound, so the date goes back with the note, still in the text it was read
    // as.
    ASSERT_GE(KVUPDATERECORD(Stream(), 0, 1), 0);
    EXPECT_EQ(row(), "1850-06-01 program");
    // Typed anew, the two digits read as the format reads them.
    std::strcpy(day, "02/06/50");
    ASSERT_GE(KVUPDATERECORD(Stream(), 0, 1), 0);
    EXPECT_EQ(row(), "1950-06-02 program");
}

// One button takes the cursor through delete (4), close (3) and open (11). The delete hits the
// first row, where the cursor stands after the start.
TEST_F(PushButtonTest, DeleteAndCloseReachTheDatabaseAndTheCursor) {
    StartForm(4);
    EXPECT_EQ(Click(), 1);
    ASSERT_EQ(gRaised.size(), 2u);
    EXPECT_GE(gRaised[1].second, 0);
    EXPECT_EQ(Orders().size(), 2u) << "the first row is gone, seen through a second connection";
    Extra()->Operation = 3;
    EXPECT_EQ(Click(), 1);
    EXPECT_GE(gRaised[1].second, 0);
    Extra()->Operation = 11;
    EXPECT_EQ(Click(), 1);
    EXPECT_GE(gRaised[1].second, 0) << "opened again";
}

TEST_F(PushButtonTest, ANonZeroPreActionCancels) {
    StartForm(4);
    // Set after StartForm, so only the click meets it. Operation 4 is used because a delete that
    // went through would show in the table: three rows must remain.
    gCancel = 1;
    EXPECT_EQ(Click(), 1);
    ASSERT_EQ(gRaised.size(), 1u) << "no after-event";
    EXPECT_EQ(Orders().size(), 3u);
}

TEST_F(PushButtonTest, ClearFormAndExecuteChainNeedNoCursorOfTheButton) {
    StartForm(1);
    EXPECT_EQ(Click(), 1);
    ASSERT_EQ(gRaised.size(), 2u);
    // Clearing the form works on the form, so the event after it carries the form's handle where
    // the fetches carry the cursor.
    EXPECT_EQ(gRaised[1].first, static_cast<int32_t>(form1_->runBlock.ObjectHandle));
    Extra()->Operation = 14;
    EXPECT_EQ(Click(), 1);
    ASSERT_EQ(gRaised.size(), 2u);
    EXPECT_EQ(gRaised[1].first, static_cast<int32_t>(Stream())) << "the chain's first stream";
    EXPECT_GE(gRaised[1].second, 0);
}

TEST_F(PushButtonTest, WritingValueOneClicksAndZeroDoesNot) {
    StartForm(8);
    // The test does not go through Click here, so it clears the record itself.
    gRaised.clear();
    int16_t zero = 0, one = 1;
    ASSERT_GE(PRSSETPROPERTY(button_, 0, 0, "Value", 0, &zero), 0);
    // The written value decides: the same message starts the operation after a 1 and raises no
    // event after a 0.
    Send(button_, KVHOSTMSG_PROPWRITTEN, 13, 0);
    EXPECT_TRUE(gRaised.empty());
    ASSERT_GE(PRSSETPROPERTY(button_, 0, 0, "Value", 0, &one), 0);
    Send(button_, KVHOSTMSG_PROPWRITTEN, 13, 0);
    EXPECT_FALSE(gRaised.empty());
}

TEST_F(PushButtonTest, AButtonWithoutOperationRunsItsClickActionOnly) {
    // Operation 0 means none: neither event is raised, and the result must differ from the 1 that
    // an operation gives.
    StartForm(0);
    EXPECT_NE(Click(), 1);
    EXPECT_TRUE(gRaised.empty());
}

}  // namespace
