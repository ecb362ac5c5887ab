// The ODBC globals of an application: the environment, the map of named
// connections, closing everything, the queue of diagnostics that KVGETERROR and
// the error box take from, the dump, and the entries installed in the core.
#include "db_global.h"

#include <cstring>
#include <ostream>
#include <string>

#include "application.h"
#include "kvcommon/farstr.h"
#include "kvutl/dates.h"

// Owns an application's ODBC environment and its named connections, and hands out the diagnostics
// that CheckResult queues. DbGlobalOf makes the object on first use and keeps it in the
// application. AllocEnv starts by closing everything, so it has to run before the connections that
// are meant to last. Lookups go through FindNamed, whose map key is the form MakeObjectName gives
// a name. Closing runs from the connections to the environment, with each return code checked on
// the way.
CDbGlobal::CDbGlobal(CRtApplication& app) : owner_(&app) {}

// The application is being torn down: nothing listens for closing connections
// any more, so they are closed without the signal.
CDbGlobal::~CDbGlobal() { FreeAll(false); }

CDbGlobal* DbGlobalOf(CRtApplication& app) {
    // The cast below relies on dbGlobal holding nothing but a CDbGlobal.
    if (!app.dbGlobal) app.dbGlobal = std::make_unique<CDbGlobal>(app);
    return static_cast<CDbGlobal*>(app.dbGlobal.get());
}

int16_t DbCheckResult(CRtApplication& app, SQLRETURN rc, SQLHDBC hdbc, SQLHSTMT hstmt) {
    return DbGlobalOf(app)->CheckResult(rc, hdbc, hstmt);
}

void CDbGlobal::AllocEnv() {
    FreeAll();
    SQLHENV env = SQL_NULL_HENV;
    if (SQL_SUCCEEDED(SQLAllocEnv(&env))) {
        environment = env;
        flags |= kDbFlagEnvironment;
        // Programs read ODBC 2 date type codes and SQLSTATEs.
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC2), 0);
    } else {
        ++errorCount;
    }
    // Set even when the allocation failed: flags is then 0x1, against 0x3 with an environment.
    // Code that needs the handle must test kDbFlagEnvironment.
    flags |= kDbFlagInitialised;
    current = nullptr;
}

void CDbGlobal::FreeAll() { FreeAll(true); }

// Closes each connection that still has a handle, then the environment, since ODBC does not free
// an environment that has connections. The queued diagnostics, errorCount and the default date
// formats are kept, so errors met while closing can still be read afterwards.
void CDbGlobal::FreeAll(bool signal) {
    for (auto& [key, connection] : connections_) {
        if (connection->hdbc == SQL_NULL_HDBC) continue;
        // Listeners are told while the connection still works, because they have statements to
        // close on it.
        if (signal) SignalClosing(connection->hdbc);
        DisconnectChecked(connection->hdbc);
        FreeConnectChecked(connection->hdbc);
        connection->hdbc = SQL_NULL_HDBC;
    }
    connections_.clear();
    if (flags & kDbFlagEnvironment) {
        if (!SQL_SUCCEEDED(SQLFreeEnv(environment))) ++errorCount;
    }
    // Cleared only now, because CheckResult needs kDbFlagEnvironment to read the diagnostics of a
    // failed disconnect.
    flags = 0;
    environment = SQL_NULL_HENV;
    current = nullptr;
}

void CDbGlobal::SignalClosing(SQLHDBC hdbc) {
    // Data streams on the connection close their statements before it goes.
    CRtApplication& app = *owner_;
    RtObjList& list = app.signalLists[kSignalListConnection];
    // The count is held above zero for as long as the list is walked, which marks the application
    // as signalling.
    ++app.observerCounts[kSignalListConnection];
    size_t at = 0;
    while (CRtObject* listener = list.NextAt(&at)) {
        // A listener that is itself in the middle of signalling on this list is passed over.
        if (listener->observerCounts[kSignalListConnection] < 1)
            listener->Notify(&app, kSignalListConnection, hdbc, 0, kDbSignalConnectionClosing);
    }
    --app.observerCounts[kSignalListConnection];
}

void CDbGlobal::DisconnectChecked(SQLHDBC hdbc) {
    // The result of the second try is not looked at, so the caller goes on to free the handle
    // either way.
    if (CheckResult(SQLDisconnect(hdbc), hdbc, SQL_NULL_HSTMT) < 0) {
        // After the commit prompt settled the transaction the second try succeeds.
        CheckResult(SQLDisconnect(hdbc), hdbc, SQL_NULL_HSTMT);
    }
}

bool CDbGlobal::FreeConnectChecked(SQLHDBC hdbc) {
    SQLRETURN rc = SQLFreeConnect(hdbc);
    if (SQL_SUCCEEDED(rc)) return true;
    // CheckResult counts these two codes itself; counting them here as well would raise errorCount
    // twice for one failure.
    if (rc != SQL_ERROR && rc != SQL_INVALID_HANDLE) ++errorCount;
    CheckResult(rc, hdbc, SQL_NULL_HSTMT);
    return false;
}

CDbConnection* CDbGlobal::FindNamed(const char* name) {
    char key[kObjectKeySize];
    if (!name || MakeObjectName(key, name, "D") != 0) return nullptr;
    auto it = connections_.find(key);
    return it == connections_.end() ? nullptr : it->second.get();
}

CDbConnection* CDbGlobal::FindConnection(const char* name) {
    if (!name) return current;
    return FindNamed(name);
}

// Without a connection the outputs stay untouched and the null handle is the only sign. The name
// buffers must each hold kDbNameSize characters.
SQLHDBC CDbGlobal::GetConnectionInfo(const char* name, uint32_t* capabilities, char* dbms, char* driver) {
    CDbConnection* connection = FindConnection(name);
    if (!connection) return SQL_NULL_HDBC;
    if (capabilities) *capabilities = connection->Capabilities();
    if (dbms) StrCopyN(dbms, connection->dbmsName, kDbNameSize);
    if (driver) StrCopyN(driver, connection->driverName, kDbNameSize);
    return connection->hdbc;
}

int16_t CDbGlobal::GetQuoteChar(const char* name, TextBuf* out) {
    CDbConnection* connection = FindConnection(name);
    if (!connection) return -1;
    // An empty text means that names are not to be quoted; the -1 above means that there is no
    // connection.
    TextBufSet(out, (connection->mode & kDbModeQuoteNames) ? connection->identifierQuote.c_str() : "");
    return 0;
}

int16_t CDbGlobal::GetOdbcVersion(const char* name) {
    CDbConnection* connection = FindConnection(name);
    // The answer for a missing connection equals the initial odbcMajorVersion, so callers cannot
    // tell the two apart.
    return connection ? connection->odbcMajorVersion : 1;
}

int16_t CDbGlobal::GetLiteralAffixes(const char* name, int16_t sqlType, TextBuf* prefix, TextBuf* suffix) {
    // Emptied first, so every early return leaves empty affixes and no old text.
    if (prefix) TextBufSet(prefix, "");
    if (suffix) TextBufSet(suffix, "");
    // FindNamed, unlike FindConnection, does not take a null name for the current connection, so
    // null is an error here.
    CDbConnection* connection = FindNamed(name);
    if (!connection) return kDbErrConnectionName;
    if (sqlType < -7 || sqlType > 12) return 0;
    // The base shifts negative type codes into the array: -7 reads entry 1, and 12 reads entry 20,
    // the last of the 21.
    const DbLiteral& entry = connection->literals[sqlType + kDbLiteralTypeBase];
    if (!entry.filled) return 0;
    if (prefix) TextBufSet(prefix, entry.prefix.c_str());
    if (suffix) TextBufSet(suffix, entry.suffix.c_str());
    return 0;
}

CDbErrorRecord CDbGlobal::NewRecord(SQLRETURN rc, SQLHDBC hdbc, SQLHSTMT hstmt) const {
    CDbErrorRecord record{};
    record.Hdbc = hdbc;
    record.Hstmt = hstmt;
    record.MajorState = owner_->majorState;
    record.MinorState = owner_->minorState;
    record.ErrorCount = errorCount;
    record.InterfaceVersion = owner_->interfaceVersion;
    record.ReturnCode = static_cast<int16_t>(rc);
    record.Queued = -1;
    return record;
}

int16_t CDbGlobal::PopError(CDbErrorRecord* out) {
    if (queue_.empty()) return 0;
    // With a null out the oldest record is still removed, which discards it.
    if (out) std::memcpy(out, &queue_.front(), sizeof *out);
    queue_.pop_front();
    return 1;
}

bool CDbGlobal::PopDiagnostic(RtDiagnostic* out) {
    // The record goes into a member and not a local because out->message points into it. That text
    // holds until the next PopDiagnostic on this object overwrites it.
    if (PopError(&popped_) == 0) return false;
    if (out) {
        std::memcpy(out->sqlState, popped_.SqlState, sizeof out->sqlState);
        out->nativeError = popped_.NativeError;
        out->message = popped_.Message;
    }
    return true;
}

void CDbGlobal::Dump(std::ostream* stream, int16_t mode) {
    TextBuf text;
    TextBufCat(&text, " ------- DB Global --------------- ");
    TextBufCat(&text, " \n environment handle = ");
    TextBufCat(&text, std::to_string(reinterpret_cast<uintptr_t>(environment)).c_str());
    TextBufCat(&text, " \n errcount = ");
    TextBufAppendNumber(&text, errorCount);
    TextBufCat(&text, " \n flags  = ");
    TextBufAppendNumber(&text, flags);
    TextBufCat(&text, " \n default display date format = ");
    TextBufCat(&text, defaultDisplayDateFormat);
    TextBufCat(&text, " \n default driver date format = ");
    TextBufCat(&text, defaultDriverDateFormat);
    // Mode 1 writes to the stream, and writes nothing when there is none; other modes go to the
    // trace. The connections get the same mode.
    if (mode == 1) {
        if (stream) *stream << text.c_str();
    } else {
        RtTrace(*owner_, 0, text.c_str());
    }
    for (auto& [key, connection] : connections_) connection->Dump(stream, mode);
}

void DbCopyDateFormat(char* field, const char* text) { StrCopyN(field, text ? text : "", kDbDateFormatSize); }

bool DbPopDiagnostic(CRtApplication& app, RtDiagnostic* out) {
    // Asking for a diagnostic does not create the globals, unlike DbGlobalOf; without them nothing
    // can be queued.
    if (!app.dbGlobal) return false;
    return static_cast<CDbGlobal*>(app.dbGlobal.get())->PopDiagnostic(out);
}
