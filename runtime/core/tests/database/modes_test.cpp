// Modes, options and transactions of a connection on the SQLite3 driver, and
// the handles and values that KVGETHANDLE lends.
#include "application.h"
#include "db_fixture.h"
#include "db_global.h"
#include "entry_layer.h"

namespace dbtest {
namespace {

// Changes modes and options of an attached SQLite connection and compares two views of the result:
// the capability word that the run-time keeps, read with KVGETHANDLE, and the driver's own
// setting, read directly from the lent handle. The two can differ, and some tests rely on exactly
// that. SetUp attaches "main" and keeps its handle in hdbc_ for the direct reads. Boxes are off,
// so diagnostics wait in the queue.
class DatabaseModes : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        BoxesOff();
        ASSERT_EQ(Attach("main", db_.ConnectString(), &hdbc_), 0);
    }
    uint32_t Caps() {
        intptr_t value = 0;
        EXPECT_EQ(KVGETHANDLE(app_, "main", &value, kDbHandleCapabilities), 0);
        return static_cast<uint32_t>(value);
    }
    // Gives access to the run-time's own record of "main", so that a test can alter what the
    // driver is believed to support.
    CDbConnection* Connection() { return DbGlobalOf(*RtAppFromHandle(app_))->FindConnection("main"); }

    kvtest::SqliteDb db_;
    DbOdbcHandle hdbc_ = nullptr;
};

TEST_F(DatabaseModes, AutocommitFollowsTheModeWord) {
    // With an empty mask KVSETDBMODE would accept the modes and change nothing, and the checks
    // below would mean little.
    ASSERT_NE(Connection()->isolationMask, 0u);
    EXPECT_EQ(Autocommit(hdbc_), 1);
    // The "given" bit says that the autocommit bit is to be applied: alone it turns autocommit
    // off, together with kDbModeAutocommit it turns it on.
    EXPECT_EQ(KVSETDBMODE(app_, "main", kDbModeAutocommitGiven), 0);
    EXPECT_EQ(Autocommit(hdbc_), 0);
    EXPECT_EQ(Caps() & (kDbModeAutocommit | kDbModeAutocommitGiven), kDbModeAutocommitGiven);
    EXPECT_EQ(KVSETDBMODE(app_, "main", kDbModeAutocommitGiven | kDbModeAutocommit), 0);
    EXPECT_EQ(Autocommit(hdbc_), 1);
    EXPECT_TRUE(Caps() & kDbModeAutocommit);
}

TEST_F(DatabaseModes, IsolationIsSetOnlyWhereTheDriverHasTransactions) {
    uint32_t supported = Connection()->isolationMask;
    // Serializable is the only isolation level reported here, so the mask equals that single bit.
    ASSERT_EQ(supported, static_cast<uint32_t>(SQL_TXN_SERIALIZABLE));
    EXPECT_EQ(KVSETDBMODE(app_, "main", kDbModeIsolationGiven | SQL_TXN_SERIALIZABLE), 0);
    EXPECT_EQ(Caps() & (kDbModeIsolationMask | kDbModeIsolationGiven), kDbModeIsolationGiven | SQL_TXN_SERIALIZABLE);

    // Without transactions nothing is asked of the driver and nothing changes.
    Connection()->isolationMask = 0;
    uint32_t before = Caps();
    // The call still returns 0, so a caller cannot tell from the result that the mode was ignored.
    EXPECT_EQ(KVSETDBMODE(app_, "main", kDbModeIsolationGiven | SQL_TXN_READ_COMMITTED), 0);
    EXPECT_EQ(KVSETDBMODE(app_, "main", kDbModeAutocommitGiven), 0);
    EXPECT_EQ(Caps(), before);
    EXPECT_EQ(Autocommit(hdbc_), 1);
}

TEST_F(DatabaseModes, ModeZeroRestoresTheDefaultGroups) {
    uint32_t defaults = Caps();
    const uint32_t groups = kDbModeScopeMask | kDbModeSelectMask | kDbModeDriverMask;
    // Turned off first, so that the last check can show that mode 0 leaves the driver's setting
    // alone.
    ASSERT_EQ(KVSETDBMODE(app_, "main", kDbModeAutocommitGiven), 0);
    ASSERT_EQ(KVSETDBMODE(app_, "main",
                          kDbModeScopeGiven | kDbModeScopeSession | kDbModeSelectGiven | kDbModeRowId |
                              kDbModeDriverGiven | kDbModeQuirk2 | kDbModeParameters),
              0);
    uint32_t changed = Caps();
    EXPECT_EQ(changed & groups, kDbModeScopeSession | kDbModeRowId | kDbModeQuirk2 | kDbModeParameters);
    ASSERT_EQ(KVSETDBMODE(app_, "main", 0), 0);
    // Compares the whole word: the three groups are back at their defaults, the default enables
    // are set, and no other bit survives.
    EXPECT_EQ(Caps(), (defaults & groups) | kDbDefaultEnables);
    EXPECT_EQ(Caps() & (kDbModeIsolationMask | kDbModeAutocommit | kDbModeAutocommitGiven), 0u);
    EXPECT_EQ(Autocommit(hdbc_), 0);  // the driver is not called back
}

TEST_F(DatabaseModes, ConnectOptionsGoToTheDriver) {
    // Passed on as an ODBC option and not as a mode, yet the driver's autocommit changes just the
    // same.
    EXPECT_EQ(KVSETCONNECTOPTION(app_, "main", SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF, nullptr), 0);
    EXPECT_EQ(Autocommit(hdbc_), 0);
    EXPECT_EQ(KVSETCONNECTOPTION(app_, "main", SQL_ACCESS_MODE, 77, nullptr), kDbErrOdbcCall);
    std::vector<CDbErrorRecord> queued = DrainErrors();
    ASSERT_FALSE(queued.empty());
    // The queued record names the connection on which the call failed.
    EXPECT_EQ(queued[0].Hdbc, hdbc_);
    EXPECT_EQ(KVSETCONNECTOPTION(app_, "nosuch", SQL_AUTOCOMMIT, 0, nullptr), kDbErrConnectionName);
    // A null name is refused here, whereas KVGETHANDLE takes it as the current connection.
    EXPECT_EQ(KVSETCONNECTOPTION(app_, nullptr, SQL_AUTOCOMMIT, 0, nullptr), kDbErrConnectionName);
}

TEST_F(DatabaseModes, UnknownConnectionNamesAreRefused) {
    // The cast is needed because a bare nullptr has a type of its own, and the element type of the
    // list could not be deduced.
    for (const char* name : {"never", "9x", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(KVCOMMITWORK(app_, name), kDbErrConnectionName);
        EXPECT_EQ(KVROLLBACKWORK(app_, name), kDbErrConnectionName);
        EXPECT_EQ(KVSETDBMODE(app_, name, kDbModeAutocommitGiven), kDbErrConnectionName);
    }
    // A refused name does not get as far as the driver, so no diagnostics are queued.
    EXPECT_TRUE(DrainErrors().empty());
}

// The helper attaches its own connection "tx" next to "main" and counts rows through a third one
// outside the run-time.
TEST_F(DatabaseModes, TransactionsCommitAndRollBack) { CheckTransactions(app_, db_.ConnectString()); }

TEST_F(DatabaseModes, HandlesAndValuesAreLentByKind) {
    // A value that is not 0 beforehand shows that the call really writes it.
    intptr_t value = -1;
    EXPECT_EQ(KVGETHANDLE(app_, nullptr, &value, kDbHandleConnection), 0);  // the current connection
    EXPECT_EQ(reinterpret_cast<DbOdbcHandle>(value), hdbc_);
    EXPECT_EQ(KVGETHANDLE(app_, "nosuch", &value, kDbHandleConnection), kDbErrHandleNotFound);
    // A failed lookup also sets the value to 0, so no old handle is left in it.
    EXPECT_EQ(value, 0);
    EXPECT_EQ(KVGETHANDLE(app_, "nosuch", &value, kDbHandleCapabilities), kDbErrHandleNotFound);
    value = -1;
    // Quote characters differ from the other connection kinds: an unknown name succeeds with the
    // value 0.
    EXPECT_EQ(KVGETHANDLE(app_, "nosuch", &value, kDbHandleQuoteChars), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(KVGETHANDLE(app_, nullptr, &value, kDbHandleRuntimeFlags), 0);
    EXPECT_EQ(static_cast<uint32_t>(value), RtAppFromHandle(app_)->runtimeFlags);
    EXPECT_EQ(KVGETHANDLE(app_, nullptr, &value, kDbHandleFreeMemory), 0);
    EXPECT_GT(value, 0);
    EXPECT_EQ(KVGETHANDLE(app_, nullptr, &value, kDbHandleAllocatedBytes), 0);
    EXPECT_GE(value, 0);
    EXPECT_EQ(KVGETHANDLE(app_, "noform", &value, kDbHandleFormWindow), kDbErrHandleNotFound);
    EXPECT_EQ(KVGETHANDLE(app_, "nostream", &value, 102), kDbErrHandleNotFound);
    // The failed lookups above have not changed which connection is current.
    EXPECT_EQ(KVGETHANDLE(app_, nullptr, &value, kDbHandleConnection), 0);

    ASSERT_EQ(KVDETACHDATABASE(app_, "main"), 0);
    // Detaching the only connection leaves no current one for a null name to mean.
    EXPECT_EQ(KVGETHANDLE(app_, nullptr, &value, kDbHandleConnection), kDbErrHandleNotFound);
}

TEST_F(DatabaseModes, TheEnvironmentIsLentOnlyWhileItExists) {
    intptr_t value = 0;
    EXPECT_EQ(KVGETHANDLE(app_, nullptr, &value, kDbHandleEnvironment), 0);
    EXPECT_NE(value, 0);
    // Frees the environment and the connections with it, so "main" is no longer found either.
    DbGlobalOf(*RtAppFromHandle(app_))->FreeAll();
    EXPECT_EQ(KVGETHANDLE(app_, nullptr, &value, kDbHandleEnvironment), kDbErrHandleNotFound);
    EXPECT_EQ(KVGETHANDLE(app_, "main", &value, kDbHandleConnection), kDbErrHandleNotFound);
    // The next attach makes a fresh environment.
    EXPECT_EQ(Attach("main", db_.ConnectString()), 0);
    EXPECT_EQ(KVGETHANDLE(app_, nullptr, &value, kDbHandleEnvironment), 0);
}

}  // namespace
}  // namespace dbtest
