// Attaching and detaching named connections on the SQLite3 driver: sharing a
// name only for the same data source and user, the completed connection
// string, the capabilities and quirks read from the driver, the dump, the
// closing signal, the headless connect dialog and the bad-handle codes.
#include <dlfcn.h>

#include <cstring>
#include <sstream>

#include "application.h"
#include "control_services.h"
#include "db_fixture.h"
#include "db_global.h"
#include "entry_layer.h"
#include "rt_testing.h"

namespace dbtest {
namespace {

// Kept in a function because the trace hook is a plain function pointer and cannot carry a
// captured list. The lines outlast a test, so TraceCapture clears them.
std::vector<std::string>& Traces() {
    static std::vector<std::string> lines;
    return lines;
}

// Records the trace lines of the application while it lives.
class TraceCapture {
public:
    // Saves the hook that was set before replacing it; the destructor puts that one back, so
    // captures may be nested.
    TraceCapture() : saved_(rttest::TraceTapHook()) {
        Traces().clear();
        rttest::TraceTapHook() = [](CRtApplication&, const char* text) { Traces().push_back(text); };
    }
    ~TraceCapture() { rttest::TraceTapHook() = saved_; }

private:
    void (*saved_)(CRtApplication&, const char*);
};

// A data stream's stand-in on signal list 1.
class Listener : public CRtObject {
public:
    int16_t Notify(CRtObject*, int16_t list, void* info, int32_t, int16_t code) override {
        signals.push_back({list, code, info});
        return 0;
    }
    // Deletes itself, so a Listener has to be created with new.
    void Destroy() override { delete this; }
    void Dump(std::ostream*, int16_t) override {}
    struct Signal {
        int16_t list;
        int16_t code;
        // Kept only to be compared as an address; the connection behind it may be closed by the
        // time the test looks.
        void* info;
    };
    std::vector<Signal> signals;
};

class DatabaseAttach : public DbTest {
protected:
    // Looks the handle up on each call instead of keeping a pointer, which would dangle once the
    // application is disconnected.
    CRtApplication* App() { return RtAppFromHandle(app_); }
    kvtest::SqliteDb db_;
};

// A name can be attached again only for the same data source. Such an attach returns the existing
// connection and adds a reference; a different source is refused and leaves the references alone.
TEST_F(DatabaseAttach, ANameIsSharedForTheSameSourceAndRefusedForAnother) {
    BoxesOff();
    kvtest::SqliteDb other("other.db");
    char completed[300] = "";
    DbOdbcHandle first = nullptr;
    ASSERT_EQ(KVATTACHDATABASE(app_, "main", db_.ConnectString().c_str(), nullptr, nullptr, 0, completed,
                               sizeof completed, &first, 0),
              0);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(std::string(completed).find("Database=" + db_.path().string()), std::string::npos) << completed;
    intptr_t value = 0;
    EXPECT_EQ(KVGETHANDLE(app_, "main", &value, kDbHandleConnection), 0);
    EXPECT_EQ(reinterpret_cast<DbOdbcHandle>(value), first);

    DbOdbcHandle again = nullptr;
    // Names are compared without case and without the blanks around them, so " Main " is the same
    // connection as "main".
    EXPECT_EQ(KVATTACHDATABASE(app_, " Main ", db_.ConnectString().c_str(), nullptr, nullptr, 0, completed,
                               sizeof completed, &again, 0),
              0);
    EXPECT_EQ(again, first);
    // Starts as a valid handle to show that a refusal clears the caller's variable.
    DbOdbcHandle refused = first;
    EXPECT_EQ(KVATTACHDATABASE(app_, "main", other.ConnectString().c_str(), nullptr, nullptr, 0, completed,
                               sizeof completed, &refused, 0),
              kDbErrNameInUse);
    EXPECT_EQ(refused, nullptr);

    // Two attaches succeeded, so the first detach answers 1 for still attached and the second 0
    // for closed. After that the name is unknown.
    EXPECT_EQ(KVDETACHDATABASE(app_, "main"), 1);
    EXPECT_EQ(KVDETACHDATABASE(app_, "MAIN"), 0);
    EXPECT_EQ(KVDETACHDATABASE(app_, "main"), kDbErrDetachUnknown);
    EXPECT_EQ(KVGETHANDLE(app_, "main", &value, kDbHandleConnection), kDbErrHandleNotFound);

    // A name may not begin with a digit. Attach and detach each have their own code for a bad
    // name, and detach gives it for a null name too.
    EXPECT_EQ(Attach("9x", db_.ConnectString()), kDbErrBadName);
    EXPECT_EQ(KVDETACHDATABASE(app_, "9x"), kDbErrDetachBadName);
    EXPECT_EQ(KVDETACHDATABASE(app_, nullptr), kDbErrDetachBadName);
}

// With a separate user and password, sharing a name requires the same data source and the same
// user. The password is not compared, and the case of the data source's name does not matter.
TEST_F(DatabaseAttach, APlainConnectIsSharedOnlyForTheSameUser) {
    // The driver manager's set-up library keeps the data sources it read in a
    // cache of its own and is unloaded with it; kept loaded, the cache is no leak.
    ASSERT_NE(dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE), nullptr);
    BoxesOff();
    odbc_.AddDataSource("kvdsn", kvtest::kSqliteDriver, {{"Database", db_.path().string()}});
    DbOdbcHandle first = nullptr, second = nullptr;
    // Starts non-empty to show that a plain connect, which has no completed string, empties the
    // buffer.
    char completed[300] = "x";
    // The message operand is evaluated only if the assertion fails, so the front of the error list
    // is not touched after a successful attach.
    ASSERT_EQ(KVATTACHDATABASE(app_, "plain", "kvdsn", "alice", "pw", 1, completed, sizeof completed, &first, 0), 0)
        << DrainErrors().front().Message;
    EXPECT_STREQ(completed, "");
    EXPECT_EQ(KVATTACHDATABASE(app_, "plain", "KVDSN", "alice", "other", 1, nullptr, 0, &second, 0), 0);
    EXPECT_EQ(second, first);
    // Another user under the same name is refused, even with the right data source.
    EXPECT_EQ(KVATTACHDATABASE(app_, "plain", "kvdsn", "bob", "pw", 1, nullptr, 0, &second, 0), kDbErrNameInUse);
    // The same data source reached through a connection string is the same source.
    EXPECT_EQ(
        KVATTACHDATABASE(app_, "plain", "DSN=kvdsn;UID=alice;PWD=pw", nullptr, nullptr, 0, nullptr, 0, &second, 0), 0);
    // Three attaches succeeded, yet the answers are 1, 1 and 0: the result tells whether
    // references remain, not how many.
    EXPECT_EQ(KVDETACHDATABASE(app_, "plain"), 1);
    EXPECT_EQ(KVDETACHDATABASE(app_, "plain"), 1);
    EXPECT_EQ(KVDETACHDATABASE(app_, "plain"), 0);
}

TEST_F(DatabaseAttach, TheCompletedStringIsBoundedByTheCallersBuffer) {
    char full[300] = "";
    ASSERT_EQ(
        KVATTACHDATABASE(app_, "b", db_.ConnectString().c_str(), nullptr, nullptr, 0, full, sizeof full, nullptr, 0),
        0);
    // Detached so that the attaches below open the connection anew instead of sharing this one.
    ASSERT_EQ(KVDETACHDATABASE(app_, "b"), 0);
    ASSERT_EQ(std::string(full).rfind("DSN=", 0), 0u) << full;
    // Sizes 1 and 2 lie below the copying limit, 3 is the first that copies, and 10 cuts a longer
    // text: nine characters and the terminator.
    for (int16_t size : {1, 2, 3, 10}) {
        char completed[300];
        // The fill shows whether the buffer was written, and the terminator in the last byte keeps
        // the read below within bounds even if it was not.
        std::memset(completed, 'z', sizeof completed);
        completed[299] = '\0';
        ASSERT_EQ(
            KVATTACHDATABASE(app_, "b", db_.ConnectString().c_str(), nullptr, nullptr, 0, completed, size, nullptr, 0),
            0);
        // Below 3 bytes nothing is copied; the buffer is only emptied.
        std::string expected = size > 2 ? std::string(full).substr(0, size - 1) : std::string();
        EXPECT_EQ(std::string(completed), expected) << size;
        ASSERT_EQ(KVDETACHDATABASE(app_, "b"), 0);
    }
}

// Checks one connection through each way of asking: KVGETHANDLE, the methods of CDbGlobal, the
// dump and the trace lines. The answers must agree with each other and with what the driver itself
// reports.
TEST_F(DatabaseAttach, CapabilitiesAreReadFromTheDriver) {
    TraceCapture capture;
    // The capture and the level have to be set before the attach, because its trace line is looked
    // for at the end.
    App()->traceLevel = 2;
    DbOdbcHandle hdbc = nullptr;
    ASSERT_EQ(Attach("main", db_.ConnectString(), &hdbc), 0);
    intptr_t caps = 0;
    ASSERT_EQ(KVGETHANDLE(app_, "main", &caps, kDbHandleCapabilities), 0);
    EXPECT_EQ(caps & kDbDefaultEnables, static_cast<intptr_t>(kDbDefaultEnables));
    EXPECT_TRUE(caps & kDbModeScopeCurrentRow);
    EXPECT_TRUE(caps & kDbModeOuterJoins);  // the driver answers "Y"
    // The caller has chosen no autocommit or isolation level yet, so none of these bits may be
    // set.
    EXPECT_FALSE(caps & (kDbModeAutocommit | kDbModeAutocommitGiven | kDbModeIsolationMask));

    std::string quote = InfoText(hdbc, InfoIdentifierQuote());
    ASSERT_EQ(quote, "\"");
    EXPECT_TRUE(caps & kDbModeQuoteNames);
    intptr_t packed = 0;
    EXPECT_EQ(KVGETHANDLE(app_, "main", &packed, kDbHandleQuoteChars), 0);
    // For this driver the packed value is just the one quote character, 34.
    EXPECT_EQ(packed, '"');
    intptr_t env = 0;
    // The environment belongs to no single connection, so the name may be null.
    EXPECT_EQ(KVGETHANDLE(app_, nullptr, &env, kDbHandleEnvironment), 0);
    EXPECT_NE(env, 0);

    CDbGlobal* global = DbGlobalOf(*App());
    TextBuf prefix, suffix;
    EXPECT_EQ(global->GetLiteralAffixes("main", SQL_VARCHAR, &prefix, &suffix), 0);
    EXPECT_STREQ(prefix.c_str(), "'");
    EXPECT_STREQ(suffix.c_str(), "'");
    EXPECT_EQ(global->GetLiteralAffixes("main", SQL_DATE, &prefix, &suffix), 0);
    EXPECT_STREQ(prefix.c_str(), "'");
    // Integers take no quotes. The buffer still holds the quote of the date call, so this also
    // shows that old text is replaced.
    EXPECT_EQ(global->GetLiteralAffixes("main", SQL_INTEGER, &prefix, &suffix), 0);
    EXPECT_STREQ(prefix.c_str(), "");
    EXPECT_EQ(global->GetLiteralAffixes("nosuch", SQL_VARCHAR, &prefix, &suffix), kDbErrConnectionName);
    EXPECT_EQ(global->GetOdbcVersion("main"), 3);  // the driver manager's "03.52"
    // An unknown connection yields 1 here rather than an error code.
    EXPECT_EQ(global->GetOdbcVersion("nosuch"), 1);
    uint32_t info = 0;
    char dbms[kDbNameSize], driver[kDbNameSize];
    // With a null name the call finds the only connection attached, and its info word equals the
    // capabilities read above.
    EXPECT_EQ(global->GetConnectionInfo(nullptr, &info, dbms, driver), hdbc);
    EXPECT_EQ(static_cast<intptr_t>(info), caps);
    EXPECT_STREQ(dbms, "SQLite");

    // The dump prints the name in capitals although it was attached as "main". The expected text
    // stops before the handle's digits, which differ from run to run.
    std::string expectedDump =
        "---------- Connection    MAIN\n dbms name = SQLite\n driver name = " + InfoText(hdbc, InfoDriverName()) +
        "\n hdbc = 0X";
    std::ostringstream dump;
    App()->Dump(&dump, 1);
    EXPECT_NE(dump.str().find(" ------- DB Global --------------- "), std::string::npos) << dump.str();
    EXPECT_NE(dump.str().find(expectedDump), std::string::npos) << dump.str();
    EXPECT_NE(dump.str().find(", Refcount = 1\n dbmode =  0X"), std::string::npos);
    EXPECT_NE(dump.str().find(" \n driver date format = ODBCDATE"), std::string::npos);

    bool traced = false, dumped = false;
    for (const std::string& line : Traces()) {
        // The attach line carries the name as the caller wrote it and is compared whole; the dump
        // line is compared only by its beginning.
        traced |= line == "Attach Database main";
        dumped |= line.rfind(expectedDump, 0) == 0;
    }
    EXPECT_TRUE(traced);
    EXPECT_TRUE(dumped);
}

// Pins the mode bits and date format the table gives for known drivers, and a null result for the
// pairs it does not list.
TEST_F(DatabaseAttach, TheQuirkTableKeepsItsRowsAndMatchesIgnoringCase) {
    struct Row {
        const char* driver;
        const char* dbms;
        uint32_t mode;
        const char* format;
    };
    // Some rows go by one name alone: SIMBA.DLL matches with "anything" as the DBMS, and "rdb"
    // matches with any.so as the driver. The two dbase rows also differ in case.
    const Row rows[] = {
        {"SIMBA.DLL", "anything", 0x01100400, "ODBCDATE"},          {"orvanta4.dll", "ORVANTA", 0x01830400, "ODBCDATE"},
        {"sqlora.dll", "Oracle", 0x01030400, "ODBCDATE"},           {"any.so", "rdb", 0x00000080, "ODBCDATE"},
        {"SQLSRVR.DLL", "Microsoft SQL Server", 0x400, "ODBCDATE"}, {"x", "Watcom SQL", 0x4C0, "%Y-%m-%d"},
        {"QEDBF02.DLL", "dbase", 0x00020400, "ODBCDATE"},           {"qedbf.dll", "DBASE", 0x00020400, "ODBCDATE"},
    };
    for (const Row& row : rows) {
        const DriverQuirk* quirk = DriverQuirkFind(row.driver, row.dbms);
        ASSERT_NE(quirk, nullptr) << row.driver;
        EXPECT_EQ(quirk->mode, row.mode) << row.driver;
        EXPECT_STREQ(quirk->dateFormat, row.format) << row.driver;
    }
    EXPECT_EQ(DriverQuirkFind("sqlite3odbc.so", "SQLite"), nullptr);
    EXPECT_EQ(DriverQuirkFind("psqlodbca.so", "PostgreSQL"), nullptr);
    // This driver has a row only together with the DBMS it is paired with above; the driver's name
    // alone is not enough.
    EXPECT_EQ(DriverQuirkFind("SQLSRVR.DLL", "Sybase"), nullptr);
}

TEST_F(DatabaseAttach, TheLastDetachSignalsTheStreamsOfTheConnection) {
    // Created with new because Destroy deletes the object.
    auto* listener = new Listener();
    CRtApplication* app = App();
    app->signalLists[kSignalListConnection].AddUnique(listener);
    DbOdbcHandle hdbc = nullptr;
    ASSERT_EQ(Attach("main", db_.ConnectString(), &hdbc), 0);
    ASSERT_EQ(Attach("main", db_.ConnectString()), 0);
    EXPECT_EQ(KVDETACHDATABASE(app_, "main"), 1);
    // A reference remains after the first detach, so the connection stays open and its streams
    // must hear nothing.
    EXPECT_TRUE(listener->signals.empty());
    EXPECT_EQ(KVDETACHDATABASE(app_, "main"), 0);
    ASSERT_EQ(listener->signals.size(), 1u);
    EXPECT_EQ(listener->signals[0].list, kSignalListConnection);
    EXPECT_EQ(listener->signals[0].code, kDbSignalConnectionClosing);
    // The signal carries the handle of the closing connection, which lets a listener tell whether
    // its own connection is meant.
    EXPECT_EQ(listener->signals[0].info, hdbc);
    // Taken off the list before it is deleted; otherwise the application would keep a pointer to
    // freed memory.
    app->signalLists[kSignalListConnection].Remove(listener);
    delete listener;
}

// The dialog opens only when a window is given and the string does not connect by itself. Its
// answer decides the result: Cancel gives kRtCancelled, OK with a usable string connects, and OK
// with an empty one fails.
TEST_F(DatabaseAttach, TheConnectDialogTakesItsAnswerFromTheQueue) {
    BoxesOff();
    // The database lies in a directory that does not exist, so this string cannot connect. The
    // password is there to check that the dialog's text leaves it out.
    const std::string incomplete = "DRIVER=SQLite3;NoCreat=1;Database=/nonexistent/kv/x.db;PWD=secret";
    struct Case {
        uint16_t window;
        bool queue;
        int button;
        bool completes;
        int16_t expected;
    };
    // The last two rows cover a dialog without a queued answer, which fails to connect, and window
    // 0, where the queued Cancel is not used and the plain failure code comes back.
    const Case cases[] = {
        {7, true, IDCANCEL, false, kRtCancelled},        {7, true, IDOK, true, 0},
        {7, true, IDOK, false, kDbErrConnectFailed},     {7, false, 0, false, kDbErrConnectFailed},
        {0, true, IDCANCEL, false, kDbErrConnectFailed},
    };
    for (const Case& c : cases) {
        // Dialogs are counted per round, and an answer left unused must not reach the next one.
        win::ClearShownBoxes();
        win::ClearAnswers();
        if (c.queue) win::QueueAnswer(c.button, c.completes ? db_.ConnectString() : "");
        char completed[300] = "";
        DbOdbcHandle hdbc = nullptr;
        EXPECT_EQ(KVATTACHDATABASE(app_, "dlg", incomplete.c_str(), nullptr, nullptr, 0, completed, sizeof completed,
                                   &hdbc, c.window),
                  c.expected)
            << c.window << " " << c.button;
        size_t dialogs = 0;
        for (const win::ShownBox& box : win::ShownBoxes()) {
            // Other boxes may be on the list, so only the connect dialogs are counted.
            if (box.kind != "SQLDriverConnect") continue;
            ++dialogs;
            EXPECT_EQ(box.owner, c.window);
            EXPECT_EQ(box.text.find("secret"), std::string::npos) << box.text;
        }
        // A window brings up exactly one dialog, even when no answer is queued.
        EXPECT_EQ(dialogs, c.window ? 1u : 0u);
        intptr_t value = 0;
        if (c.expected == 0) {
            EXPECT_NE(std::string(completed).find(db_.path().string()), std::string::npos) << completed;
            // Detached so that the next round opens "dlg" anew instead of meeting the connection
            // made here.
            EXPECT_EQ(KVDETACHDATABASE(app_, "dlg"), 0);
        } else {
            EXPECT_EQ(hdbc, nullptr);
            // A failed attach must not leave the name behind.
            EXPECT_EQ(KVGETHANDLE(app_, "dlg", &value, kDbHandleConnection), kDbErrHandleNotFound);
        }
        // Drops this round's errors before the next one.
        DrainErrors();
    }
}

// Handle 0 stands for the calling task's application, so the connection is found under its real
// handle as well. Attaching does not create an application: once the task has disconnected, 0 is a
// bad handle.
TEST_F(DatabaseAttach, TheCallingTasksApplicationStandsInForHandleZero) {
    DbOdbcHandle hdbc = nullptr;
    char completed[300];
    ASSERT_EQ(KVATTACHDATABASE(0, "main", db_.ConnectString().c_str(), nullptr, nullptr, 0, completed, sizeof completed,
                               &hdbc, 0),
              0);
    intptr_t value = 0;
    EXPECT_EQ(KVGETHANDLE(app_, "main", &value, kDbHandleConnection), 0);
    EXPECT_EQ(reinterpret_cast<DbOdbcHandle>(value), hdbc);
    ASSERT_EQ(KVDISCONNECT(app_), 0);
    EXPECT_EQ(KVATTACHDATABASE(0, "main", db_.ConnectString().c_str(), nullptr, nullptr, 0, completed, sizeof completed,
                               &hdbc, 0),
              kRtErrBadHandleAttachDatabase);
}

// Callers may bind these exports by number, so each ordinal has to keep its name and a procedure
// behind it.
TEST_F(DatabaseAttach, TheExportsKeepTheirOrdinals) {
    const std::pair<uint16_t, const char*> expected[] = {
        {11, "KVATTACHDATABASE"}, {16, "KVDETACHDATABASE"},  {25, "KVGETERROR"},      {36, "KVGETHANDLE"},
        {58, "KVCOMMITWORK"},     {61, "KVROLLBACKWORK"},    {67, "KVSETDATEFORMAT"}, {72, "KVFORMATDATE"},
        {73, "KVSETDBMODE"},      {84, "KVSETCONNECTOPTION"}};
    for (const auto& [ordinal, name] : expected) {
        const KvOrdinal* found = win::FindOrdinal("KVLIB30", ordinal);
        ASSERT_NE(found, nullptr) << ordinal;
        EXPECT_STREQ(found->name, name);
        EXPECT_NE(found->proc, nullptr);
    }
}

TEST_F(DatabaseAttach, BadApplicationHandlesChangeNothing) {
    // One above the application's handle is the next slot, in which nothing is registered.
    const RtHandle bad = app_ + 1;
    CDbErrorRecord record{};
    // Starts as 99 to show that KVGETHANDLE clears the result even when it refuses the handle.
    intptr_t value = 99;
    EXPECT_EQ(KVATTACHDATABASE(bad, "main", db_.ConnectString().c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, 0),
              kRtErrBadHandleAttachDatabase);
    EXPECT_EQ(KVDETACHDATABASE(bad, "main"), kRtErrBadHandleDetachDatabase);
    EXPECT_EQ(KVCOMMITWORK(bad, "main"), kRtErrBadHandleCommitWork);
    EXPECT_EQ(KVROLLBACKWORK(bad, "main"), kRtErrBadHandleRollbackWork);
    // The three setting exports share one code, while attach, detach, commit and rollback each
    // have their own.
    EXPECT_EQ(KVSETDATEFORMAT(bad, "main", "", ""), kRtErrBadHandleSetDbOption);
    EXPECT_EQ(KVSETDBMODE(bad, "main", 0), kRtErrBadHandleSetDbOption);
    EXPECT_EQ(KVSETCONNECTOPTION(bad, "main", SQL_AUTOCOMMIT, 0, nullptr), kRtErrBadHandleSetDbOption);
    EXPECT_EQ(KVGETHANDLE(bad, "main", &value, kDbHandleConnection), kRtErrBadHandleExecute);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(KVGETERROR(bad, &record), kRtErrBadHandleGetError);
    // The record's version is filled in even though the handle was refused.
    EXPECT_EQ(record.InterfaceVersion, kRtInterfaceVersion);
    EXPECT_TRUE(win::ShownBoxes().empty());
    // Asked with the good handle, the name is still unknown, so the refused attach left no
    // connection in the task's application.
    EXPECT_EQ(KVGETHANDLE(app_, "main", &value, kDbHandleConnection), kDbErrHandleNotFound);
}

}  // namespace
}  // namespace dbtest
