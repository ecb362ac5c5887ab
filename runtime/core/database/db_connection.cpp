// Named connections: attaching (driver connect with its headless prompt, or a
// plain connect), the capabilities read from the driver, the literal table,
// detaching, transactions, connect options, modes and the dump.
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#include "application.h"
#include "db_global.h"
#include "kv/rt_errors.h"
#include "kvcommon/farstr.h"
#include "kvcommon/named_timers.h"
#include "kvutl/dates.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

// Opens ODBC connections under names and shares them by reference count. Connect either joins an
// existing entry with the same source or opens a handle, reads the driver's capabilities into a
// CDbConnection and then stores it in connections_, which owns it. Disconnect counts down and
// tears the handle down at zero. Commit, Rollback, SetConnectOption and SetMode look the
// connection up by name and pass ODBC results through CheckResult. The mode found at connect time
// is kept as the default to which SetMode can return.
constexpr SQLSMALLINT kCompletedSize = 300;
constexpr SQLSMALLINT kInfoTextSize = 32;
constexpr SQLLEN kLiteralSize = 128;
constexpr int16_t kDriverConnectMode = 0;
constexpr int16_t kDriverConnectModeAlt = 4;
constexpr uint32_t kDbInitialMode = kDbModeScopeCurrentRow;
constexpr const char kPromptKind[] = "SQLDriverConnect";

// Types whose literals need a quote character even when the driver reports none.
bool IsQuotedType(int16_t type) {
    return type == SQL_CHAR || type == SQL_VARCHAR || type == SQL_LONGVARCHAR || type == SQL_DATE || type == SQL_TIME ||
           type == SQL_TIMESTAMP;
}

// The trim runs on a copy, so a prefix with real content keeps its blanks. It shortens the
// characters in place without changing the string's size, which is why the test looks at the first
// character and not at empty().
void QuoteWhenEmpty(TextBuf* buf) {
    std::string text = buf->c_str();
    StrTrim(text.data());
    if (text.c_str()[0] == '\0') TextBufSet(buf, "'");
}

// Prints the full width of a pointer, 16 digits where it has 8 bytes. TextBufAppendHex takes 32
// bits and would cut a handle short.
std::string Hex(uintptr_t value) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out = "0X";
    for (int shift = static_cast<int>(sizeof value * 8) - 4; shift >= 0; shift -= 4)
        out += kDigits[(value >> shift) & 0xF];
    return out;
}

// The hourglass for the duration of the connect call.
class WaitCursor {
public:
    // ShowCursor keeps a display count, so this increment must be matched by the decrement in the
    // destructor.
    WaitCursor() : previous_(SetCursor(LoadCursor(0, IDC_WAIT))) { ShowCursor(TRUE); }
    ~WaitCursor() {
        SetCursor(previous_);
        ShowCursor(FALSE);
    }

private:
    HCURSOR previous_;
};

// Reads one text property into a buffer whose size must be at least 1. The text is emptied first,
// so a failed call that writes nothing leaves an empty string, and callers may ignore the return
// code.
SQLRETURN InfoText(SQLHDBC hdbc, SQLUSMALLINT type, char* out, SQLSMALLINT size) {
    SQLSMALLINT length = 0;
    out[0] = '\0';
    SQLRETURN rc = SQLGetInfo(hdbc, type, out, size, &length);
    // Ends the text even if the driver filled the whole buffer.
    out[size - 1] = '\0';
    return rc;
}

}  // namespace

CDbConnection::CDbConnection(CDbGlobal* global) : owner(global) {}

// Frees texts only. The ODBC handle is closed by CDbGlobal, in Disconnect or on Connect's failure
// paths.
CDbConnection::~CDbConnection() {
    TextBufFree(&connectString);
    TextBufFree(&identifierQuote);
    for (DbLiteral& entry : literals) {
        TextBufFree(&entry.prefix);
        TextBufFree(&entry.suffix);
    }
}

// Fills the table of literal prefixes and suffixes by SQL type. A driver that cannot list its
// types is no error: the table stays unfilled and the result is 0. Failing to get a statement
// gives -1, and a failed fetch gives kDbErrTypeInfo after keeping the rows read so far.
int16_t CDbConnection::LoadTypeInfo() {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (owner->CheckResult(SQLAllocStmt(hdbc, &stmt), hdbc, SQL_NULL_HSTMT) < 0) return -1;
    if (!SQL_SUCCEEDED(SQLGetTypeInfo(stmt, SQL_ALL_TYPES))) {
        SQLFreeStmt(stmt, SQL_DROP);
        return 0;
    }
    int16_t result = 0;
    for (;;) {
        SQLRETURN rc = DbFetch(stmt);
        if (rc == SQL_NO_DATA_FOUND) break;
        if (!SQL_SUCCEEDED(rc)) {
            owner->CheckResult(rc, hdbc, stmt);
            result = kDbErrTypeInfo;
            break;
        }
        SQLSMALLINT type = 0;
        SQLLEN indicator = 0;
        // Column 2 of the type list is the SQL data type. A row without one cannot be placed in
        // the table and is skipped.
        if (!SQL_SUCCEEDED(SQLGetData(stmt, 2, SQL_C_SHORT, &type, 0, &indicator)) || indicator == SQL_NULL_DATA)
            continue;
        // Bounds the index used below. ODBC type codes can be negative, so the base shifts them
        // up, and types outside the range are ignored.
        if (type <= -kDbLiteralTypeBase || type > SQL_VARCHAR) continue;
        // Several type names may share one SQL type and so one entry. A later row replaces the
        // prefix or suffix only where its own value is not null.
        DbLiteral& entry = literals[type + kDbLiteralTypeBase];
        entry.sqlType = type;
        entry.filled = true;
        char text[kLiteralSize];
        // Columns 4 and 5 are the literal prefix and suffix. A null leaves the entry's text as it
        // was.
        if (SQL_SUCCEEDED(SQLGetData(stmt, 4, SQL_C_CHAR, text, kLiteralSize, &indicator)) &&
            indicator != SQL_NULL_DATA)
            TextBufSet(&entry.prefix, text);
        if (SQL_SUCCEEDED(SQLGetData(stmt, 5, SQL_C_CHAR, text, kLiteralSize, &indicator)) &&
            indicator != SQL_NULL_DATA)
            TextBufSet(&entry.suffix, text);
        // Runs after both columns are read, so a character or date type with a blank prefix still
        // gets a single quote.
        if (IsQuotedType(type)) {
            QuoteWhenEmpty(&entry.prefix);
            QuoteWhenEmpty(&entry.suffix);
        }
    }
    SQLFreeStmt(stmt, SQL_DROP);
    return result;
}

// Builds the mode in layers: the initial value, then a quirk entry that may replace it, then bits
// for what the driver reports. A negative result makes Connect drop the new connection.
int16_t CDbConnection::LoadCapabilities() {
    if (LoadTypeInfo() < 0) return -1;
    mode = kDbInitialMode;
    DbCopyDateFormat(driverDateFormat, kDbOdbcDateFormat);

    InfoText(hdbc, SQL_DBMS_NAME, dbmsName, kInfoTextSize);
    char version[kInfoTextSize];
    InfoText(hdbc, SQL_ODBC_VER, version, kInfoTextSize);
    int major = 0;
    // The version text starts with two digits, so "03.80" gives 3. A shorter text, or a value
    // outside 1 to 99, counts as 1.
    if (std::strlen(version) > 2) major = (version[0] - '0') * 10 + (version[1] - '0');
    odbcMajorVersion = static_cast<int16_t>(major > 0 && major < 100 ? major : 1);
    InfoText(hdbc, SQL_DRIVER_NAME, driverName, kInfoTextSize);

    // Replaces the whole mode, so it must come before the bits added below, which would otherwise
    // be lost. It needs both names read first.
    if (const DriverQuirk* quirk = DriverQuirkFind(driverName, dbmsName)) {
        mode = quirk->mode;
        DbCopyDateFormat(driverDateFormat, quirk->dateFormat);
    }

    char quote[kInfoTextSize];
    SQLRETURN rc = InfoText(hdbc, SQL_IDENTIFIER_QUOTE_CHAR, quote, kInfoTextSize);
    // A blank is how a driver says it has no identifier quote.
    std::string trimmed = quote;
    StrTrim(trimmed.data());
    // Only a plain SQL_SUCCESS turns name quoting on. SQL_SUCCESS_WITH_INFO leaves it off but
    // still counts as success for the result below. The quote is stored as the driver gave it, not
    // trimmed.
    if (rc == SQL_SUCCESS && trimmed.c_str()[0] != '\0') {
        TextBufSet(&identifierQuote, quote);
        mode |= kDbModeQuoteNames;
    }
    if (!SQL_SUCCEEDED(rc)) owner->CheckResult(rc, hdbc, SQL_NULL_HSTMT);
    // A failure is remembered while the remaining properties are still read; the caller sees -1 at
    // the end.
    int16_t result = SQL_SUCCEEDED(rc) ? 0 : -1;

    char outerJoins[kInfoTextSize];
    InfoText(hdbc, SQL_OUTER_JOINS, outerJoins, kInfoTextSize);
    if (outerJoins[0] == 'Y') mode |= kDbModeOuterJoins;
    SQLUSMALLINT active = 0;
    // ODBC reports 0 for no limit or an unknown one, so exactly 1 is what marks a driver with a
    // single active statement.
    if (SQL_SUCCEEDED(SQLGetInfo(hdbc, SQL_ACTIVE_STATEMENTS, &active, sizeof active, nullptr)) && active == 1)
        mode |= kDbModeOneStatement;
    SQLUSMALLINT transactions = 0;
    // A driver without transactions reports zero and skips this block. SetMode later applies
    // isolation and autocommit requests only where isolationMask is nonzero.
    if (SQL_SUCCEEDED(SQLGetInfo(hdbc, SQL_TXN_CAPABLE, &transactions, sizeof transactions, nullptr)) &&
        (transactions & 7) != 0) {
        SQLUINTEGER options = 0;
        SQLGetInfo(hdbc, SQL_TXN_ISOLATION_OPTION, &options, sizeof options, nullptr);
        isolationMask = options & kDbModeIsolationMask;
    }

    // Autocommit is touched only when the initial or quirk mode asks for it. The bit in enables
    // records that, and Disconnect consults it when deciding on a rollback.
    if (mode & kDbModeAutocommitGiven) {
        enables |= kDbModeAutocommitGiven;
        SQLULEN on = (mode & kDbModeAutocommit) ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
        if (owner->CheckResult(SQLSetConnectOption(hdbc, SQL_AUTOCOMMIT, on), hdbc, SQL_NULL_HSTMT) < 0) result = -1;
    }

    char pattern[kDtPatternBufferSize];
    KV_REFRESHDATE(pattern);
    DbCopyDateFormat(displayDateFormat, pattern);
    // Done last, after the tests above have read the mode. Connect then copies the result into
    // defaultMode.
    mode &= ~kDbModeSelectors;
    return result;
}

// Collects the whole report first and emits it in one piece. Mode 1 writes to the stream, or
// nowhere if the stream is null; other modes go to the trace.
void CDbConnection::Dump(std::ostream* stream, int16_t dumpMode) {
    TextBuf text;
    TextBufCat(&text, "---------- Connection    ");
    TextBufCat(&text, connectionName);
    TextBufCat(&text, "\n dbms name = ");
    TextBufCat(&text, dbmsName);
    TextBufCat(&text, "\n driver name = ");
    TextBufCat(&text, driverName);
    TextBufCat(&text, "\n hdbc = ");
    TextBufCat(&text, Hex(reinterpret_cast<uintptr_t>(hdbc)).c_str());
    TextBufCat(&text, ", Refcount = ");
    TextBufAppendNumber(&text, refCount);
    TextBufCat(&text, "\n dbmode =  ");
    TextBufAppendHex(&text, mode);
    TextBufCat(&text, "\n isolmask =  ");
    TextBufAppendHex(&text, isolationMask);
    TextBufCat(&text, " enables =  ");
    TextBufAppendHex(&text, enables);
    TextBufCat(&text, " \n display date format = ");
    TextBufCat(&text, displayDateFormat);
    TextBufCat(&text, " \n driver date format = ");
    TextBufCat(&text, driverDateFormat);
    if (dumpMode == 1) {
        if (stream) *stream << text.c_str();
    } else {
        RtTrace(owner->app(), 0, text.c_str());
    }
}

// Tries the string as given and, if that fails and a window was passed, makes a second attempt
// with a queued answer. The window only switches this prompt on. A cancel is returned as
// SQL_NO_DATA_FOUND, the code ODBC uses for a cancelled dialog, and Connect relies on it.
SQLRETURN CDbGlobal::DriverConnect(SQLHDBC hdbc, uint16_t window, const char* source, SQLCHAR* out) {
    // A private copy, since the ODBC call takes a pointer to modifiable characters.
    std::string text = source ? source : "";
    SQLSMALLINT length = 0;
    out[0] = '\0';
    // The driver manager is never given a window: drivers here have no dialogs.
    SQLRETURN rc = SQLDriverConnect(hdbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, out,
                                    kCompletedSize, &length, SQL_DRIVER_COMPLETE);
    if (SQL_SUCCEEDED(rc) || window == 0) return rc;

    // The connect dialog a driver would have shown: its answer comes from the
    // dialog answer queue. Cancel gives up; OK with a text connects with the
    // string as the user completed it, OK alone leaves the failure standing.
    win::DialogAnswer answer;
    bool answered = win::TakeAnswer(&answer);
    bool cancelled = answered && answer.button == IDCANCEL;
    // Recorded before the cancel check, so cancelled prompts are listed too, with passwords masked
    // in the text. A prompt without a queued answer is recorded as OK.
    win::RecordShownBox({window, DbMaskPasswords(text.c_str()), "", 0, kPromptKind, cancelled ? IDCANCEL : IDOK});
    if (cancelled) return SQL_NO_DATA_FOUND;
    if (!answered || answer.text.empty()) return rc;
    text = answer.text;
    // Clears whatever the first attempt may have written, so a second failure does not leave it
    // behind.
    out[0] = '\0';
    return SQLDriverConnect(hdbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, out, kCompletedSize,
                            &length, SQL_DRIVER_NOPROMPT);
}

// Opens a named connection or adds a reference to one already open. From SQLAllocConnect on, each
// failure return has to release the handle itself, because nothing owns it until the entry is
// stored in connections_.
int16_t CDbGlobal::Connect(const char* name, const char* source, const char* user, const char* password, int16_t mode,
                           char* completed, int16_t size, SQLHDBC* hdbcOut, uint16_t window) {
    // Outputs are cleared before the first possible return, so callers find an empty text and a
    // null handle after an error.
    if (completed && size > 0) completed[0] = '\0';
    if (hdbcOut) *hdbcOut = SQL_NULL_HDBC;
    char key[kObjectKeySize];
    if (MakeObjectName(key, name, "D") != 0) return kDbErrBadName;
    bool driverConnect = mode == kDriverConnectMode || mode == kDriverConnectModeAlt;
    DbSourceKey sourceKey = DbMakeSourceKey(driverConnect, source, user);
    // A known name is shared only when its source key matches; otherwise the name is taken.
    // Sharing opens nothing, leaves current alone and returns no completed string.
    if (auto it = connections_.find(key); it != connections_.end()) {
        CDbConnection* existing = it->second.get();
        if (!(existing->source == sourceKey)) return kDbErrNameInUse;
        ++existing->refCount;
        if (hdbcOut) *hdbcOut = existing->hdbc;
        return kRtOk;
    }
    // The environment is created on first need. The second flag is then checked because the
    // attempt may not have produced one.
    if (!(flags & kDbFlagInitialised)) AllocEnv();
    if (!(flags & kDbFlagEnvironment)) return kDbErrNoEnvironment;
    SQLHDBC hdbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocConnect(environment, &hdbc))) {
        ++errorCount;
        return kDbErrAllocConnect;
    }

    // One byte more than the size passed to the driver, and zeroed, so the text is terminated even
    // if the driver fills all 300.
    SQLCHAR out[kCompletedSize + 1] = {};
    SQLRETURN rc;
    {
        // The inner block ends the wait cursor before results are examined and errors handled.
        WaitCursor wait;
        if (driverConnect) {
            NamedTimer timer;
            NamedTimerStart("SQLDriverConnect", "DriverConnect", &timer);
            std::string lazy = DbWithLazyFetchOptions(source);
            rc = DriverConnect(hdbc, window, lazy.c_str(), out);
            NamedTimerStop(timer);
        } else {
            // Modifiable copies for the ODBC call; a missing value is sent as an empty string.
            std::string dsn = source ? source : "", uid = user ? user : "", pwd = password ? password : "";
            rc = SQLConnect(hdbc, reinterpret_cast<SQLCHAR*>(dsn.data()), SQL_NTS,
                            reinterpret_cast<SQLCHAR*>(uid.data()), SQL_NTS, reinterpret_cast<SQLCHAR*>(pwd.data()),
                            SQL_NTS);
        }
    }
    // A cancel frees the handle but is neither reported through CheckResult nor added to
    // errorCount.
    if (rc == SQL_NO_DATA_FOUND) {
        SQLFreeConnect(hdbc);
        return kRtCancelled;
    }
    if (!SQL_SUCCEEDED(rc)) {
        // Must come before SQLFreeConnect, since it is given the handle whose error is to be
        // reported.
        CheckResult(rc, hdbc, SQL_NULL_HSTMT);
        SQLFreeConnect(hdbc);
        ++errorCount;
        return kDbErrConnectFailed;
    }
    const char* completedText = reinterpret_cast<const char*>(out);
    if (driverConnect && completed && size > 2) StrCopyN(completed, completedText, size);

    auto connection = std::unique_ptr<CDbConnection>(new (std::nothrow) CDbConnection(this));
    // The session is open from here on, so a failure has to disconnect before freeing the handle;
    // ODBC refuses to free a connected one.
    if (!connection) {
        SQLDisconnect(hdbc);
        SQLFreeConnect(hdbc);
        return kDbErrNoConnectionMemory;
    }
    connection->hdbc = hdbc;
    TextBufSet(&connection->connectString, driverConnect ? completedText : "");
    connection->source = std::move(sourceKey);
    if (connection->LoadCapabilities() < 0) {
        SQLDisconnect(hdbc);
        SQLFreeConnect(hdbc);
        return kDbErrOdbcCall;
    }
    // Taken after the capabilities are known. SetMode with a request of 0 goes back to this value.
    connection->defaultMode = connection->mode;
    connection->refCount = 1;
    StrCopyN(connection->connectionName, key, kDbNameSize);
    if (hdbcOut) *hdbcOut = hdbc;
    // The plain pointer stays valid after the move, because ownership passes to the map while the
    // object stays where it is.
    CDbConnection* added = connection.get();
    connections_[key] = std::move(connection);
    if (owner_->traceLevel > 1) added->Dump(nullptr, 0);
    current = added;
    return kRtOk;
}

namespace {
DbTransactionHook transactionHook = nullptr;
// Without a hook the answer is 0, which lets the commit go ahead.
int16_t BeforeTransactionEnd(SQLHDBC hdbc, bool commit) { return transactionHook ? transactionHook(hdbc, commit) : 0; }
}  // namespace

void DbSetTransactionHook(DbTransactionHook hook) { transactionHook = hook; }

// Returns 1 while other references remain, without touching the session. The last one rolls back
// where needed, signals the closing, disconnects and frees the handle, in that order, before the
// entry is erased.
int16_t CDbGlobal::Disconnect(const char* name) {
    char key[kObjectKeySize];
    if (!name || MakeObjectName(key, name, "D") != 0) return kDbErrDetachBadName;
    auto it = connections_.find(key);
    if (it == connections_.end()) return kDbErrDetachUnknown;
    CDbConnection* connection = it->second.get();
    if (--connection->refCount > 0) return 1;
    SQLHDBC hdbc = connection->hdbc;
    // The result is not looked at: unlike a commit, a rollback cannot be held up by the hook.
    BeforeTransactionEnd(hdbc, false);
    // Needed only where autocommit was explicitly configured and is off, since work may then still
    // be uncommitted.
    if ((connection->enables & kDbModeAutocommitGiven) && !(connection->mode & kDbModeAutocommit))
        CheckResult(SQLTransact(SQL_NULL_HENV, hdbc, SQL_ROLLBACK), hdbc, SQL_NULL_HSTMT);
    SignalClosing(hdbc);
    DisconnectChecked(hdbc);
    if (!FreeConnectChecked(hdbc)) return kDbErrFreeConnect;
    // Must precede the erase, which destroys the object and would leave current dangling.
    if (current == connection) current = nullptr;
    connections_.erase(it);
    return kRtOk;
}

int16_t CDbGlobal::Commit(const char* name) {
    CDbConnection* connection = FindNamed(name);
    if (!connection) return kDbErrConnectionName;
    // A negative answer from the hook is returned unchanged and the transaction stays open. Zero
    // or a positive answer lets the commit proceed.
    if (int16_t waiting = BeforeTransactionEnd(connection->hdbc, true); waiting < 0) return waiting;
    SQLRETURN rc = SQLTransact(SQL_NULL_HENV, connection->hdbc, SQL_COMMIT);
    return CheckResult(rc, connection->hdbc, SQL_NULL_HSTMT) < 0 ? kDbErrTransact : int16_t{0};
}

int16_t CDbGlobal::Rollback(const char* name) {
    CDbConnection* connection = FindNamed(name);
    if (!connection) return kDbErrConnectionName;
    BeforeTransactionEnd(connection->hdbc, false);
    SQLRETURN rc = SQLTransact(SQL_NULL_HENV, connection->hdbc, SQL_ROLLBACK);
    return CheckResult(rc, connection->hdbc, SQL_NULL_HSTMT) < 0 ? kDbErrTransact : int16_t{0};
}

// Passes the option straight to the driver. The stored mode and enables are not updated, so a
// change made here does not show in them.
int16_t CDbGlobal::SetConnectOption(const char* name, int16_t option, SQLULEN value) {
    CDbConnection* connection = FindNamed(name);
    if (!connection) return kDbErrConnectionName;
    SQLRETURN rc = SQLSetConnectOption(connection->hdbc, static_cast<SQLUSMALLINT>(option), value);
    return CheckResult(rc, connection->hdbc, SQL_NULL_HSTMT) < 0 ? kDbErrOdbcCall : int16_t{0};
}

// Changes only the groups whose "given" bit is in the request; the others keep their bits.
// Isolation and autocommit also go to the driver, the rest is only stored.
int16_t CDbGlobal::SetMode(const char* name, uint32_t requested) {
    CDbConnection* c = FindNamed(name);
    if (!c) return kDbErrConnectionName;
    // Zero means a reset: the mode is cleared and the request is replaced by the connection's
    // default plus the default enables, then handled like any other request.
    if (requested == 0) {
        c->mode = 0;
        c->enables = kDbDefaultEnables;
        requested = c->defaultMode | kDbDefaultEnables;
    }
    if ((requested & kDbModeIsolationGiven) && c->isolationMask != 0) {
        c->enables |= kDbModeIsolationGiven;
        c->mode = (c->mode & ~kDbModeIsolationMask) | (requested & kDbModeIsolationMask);
        SQLRETURN rc = SQLSetConnectOption(c->hdbc, SQL_TXN_ISOLATION, requested & kDbModeIsolationMask);
        if (CheckResult(rc, c->hdbc, SQL_NULL_HSTMT) < 0) return kDbErrOdbcCall;
    }
    // Autocommit also depends on isolationMask, so on a driver without reported isolation levels
    // the request is passed over and the result is still kRtOk.
    if ((requested & kDbModeAutocommitGiven) && c->isolationMask != 0) {
        c->enables |= kDbModeAutocommitGiven;
        c->mode = (c->mode & ~kDbModeAutocommit) | (requested & kDbModeAutocommit);
        SQLULEN on = (requested & kDbModeAutocommit) ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
        if (CheckResult(SQLSetConnectOption(c->hdbc, SQL_AUTOCOMMIT, on), c->hdbc, SQL_NULL_HSTMT) < 0)
            return kDbErrOdbcCall;
    }
    // Each group clears its own mask before adding the requested bits. A plain OR could set bits
    // but not remove old ones.
    if (requested & kDbModeSelectGiven) c->mode = (c->mode & ~kDbModeSelectMask) | (requested & kDbModeSelectMask);
    if (requested & kDbModeScopeGiven) c->mode = (c->mode & ~kDbModeScopeMask) | (requested & kDbModeScopeMask);
    if (requested & kDbModeDriverGiven) c->mode = (c->mode & ~kDbModeDriverMask) | (requested & kDbModeDriverMask);
    return kRtOk;
}
