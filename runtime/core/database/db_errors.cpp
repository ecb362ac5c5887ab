// The central check of ODBC return codes: failures counted, their diagnostics
// read into the application's queue (informational ones drained and dropped),
// and the commit prompt when a driver reports an invalid transaction state.
#include <cstring>

#include "application.h"
#include "db_global.h"
#include "entry_layer.h"
#include "kv/rt_errors.h"
#include "kvcommon/farstr.h"
#include "rt_testing.h"
#include "win/kernel.h"
#include "window_calls.h"

namespace {
// Turns an ODBC return code into the runtime's own result and collects the diagnostics behind it.
// CheckResult answers plain outcomes at once; for the rest it reads records from the handles until
// none is left, queues those of failures and drops those of SQL_SUCCESS_WITH_INFO. State 25000
// leads to CommitPrompt, which ends the transaction and passes that result through CheckResult
// again, so the two call each other and inCommitPrompt_ stops the recursion.
constexpr const char kTraceOdbcError[] = "ERROR - ODBC access ";
constexpr const char kInvalidTransactionState[] = "25000";
constexpr const char kPromptText[] = "Type Yes to commit changes to Database";
constexpr const char kPromptCaption[] = "Transaction State";
constexpr int16_t kTraceLevelOdbcError = 8;
constexpr int16_t kNeedData = 99;

// Gives SQLError the signature of rttest::DiagnosticReader, so that one pointer can hold either
// this or the hook.
SQLRETURN ReadWithSqlError(SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt, SQLCHAR* state, SQLINTEGER* native,
                           SQLCHAR* message, SQLSMALLINT size, SQLSMALLINT* length) {
    return SQLError(env, dbc, stmt, state, native, message, size, length);
}
}  // namespace

DbCallCounts& DbCalls() {
    static DbCallCounts counts;
    return counts;
}

int16_t CDbGlobal::CheckResult(SQLRETURN rc, SQLHDBC hdbc, SQLHSTMT hstmt) {
    if (rc == SQL_SUCCESS) return kRtOk;
    if (rc == SQL_NEED_DATA) return kNeedData;
    if (rc == SQL_NO_DATA_FOUND) return kRtEndOfData;
    if (rc == SQL_ERROR || rc == SQL_INVALID_HANDLE) ++errorCount;
    while (queue_.size() > kDbQueueLimit) queue_.pop_front();

    rttest::DiagnosticReader read = rttest::DiagnosticReaderHook();
    if (!read) read = &ReadWithSqlError;
    // SQLError hands out a handle's diagnostics one at a time and removes each as it is read, so
    // the loop ends when no handle has another.
    for (;;) {
        // A new record is made on each pass because a prompt in the pass before may have raised
        // errorCount.
        CDbErrorRecord record = NewRecord(rc, hdbc, hstmt);
        auto readInto = [&](SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt) {
            SQLSMALLINT length = 0;
            SQLINTEGER native = 0;
            SQLRETURN got = read(env, dbc, stmt, reinterpret_cast<SQLCHAR*>(record.SqlState), &native,
                                 reinterpret_cast<SQLCHAR*>(record.Message), kDbMessageSize, &length);
            record.NativeError = native;
            return SQL_SUCCEEDED(got);
        };
        bool found = false;
        if (rc == SQL_SUCCESS_WITH_INFO && hstmt != SQL_NULL_HSTMT) {
            found = readInto(SQL_NULL_HENV, SQL_NULL_HDBC, hstmt);
        } else if (flags & kDbFlagEnvironment) {
            // The handles are tried from the widest to the narrowest, so connection records come
            // only once the environment has none left, and statement records last.
            found = readInto(environment, SQL_NULL_HDBC, SQL_NULL_HSTMT);
            if (!found && hdbc != SQL_NULL_HDBC) found = readInto(SQL_NULL_HENV, hdbc, SQL_NULL_HSTMT);
            if (!found && hstmt != SQL_NULL_HSTMT) found = readInto(SQL_NULL_HENV, SQL_NULL_HDBC, hstmt);
        }
        if (!found) break;
        if (rc == SQL_SUCCESS_WITH_INFO) continue;
        record.SqlState[kDbSqlStateSize - 1] = '\0';
        record.Message[kDbMessageSize - 1] = '\0';
        bool prompt = StrCompareNoCase(record.SqlState, kInvalidTransactionState) == 0;
        // Queued before the prompt, whose error report comes first and can then show this record.
        // The limit is applied only on entry: 16 old records and 2 new ones make 18 until the next
        // check that gets this far.
        queue_.push_back(record);
        if (prompt) CommitPrompt(hdbc);
    }
    if (rc < 0) {
        RtTrace(*owner_, kTraceLevelOdbcError, kTraceOdbcError);
        return -1;
    }
    return kRtOk;
}

void CDbGlobal::CommitPrompt(SQLHDBC hdbc) {
    // The transaction of the prompt itself is not prompted for again, and
    // without a connection there is nothing to settle.
    if (inCommitPrompt_ || hdbc == SQL_NULL_HDBC) return;
    // While this is set, a 25000 from the SQLTransact below is queued but opens no second prompt.
    inCommitPrompt_ = true;
    CRtApplication& app = *owner_;
    RtReportError(&app, kDbErrOdbcAccess);
    HWND window = app.currentForm ? app.currentForm->Window() : RtFocusWindow();
    int answer = MessageBox(window, kPromptText, kPromptCaption, MB_YESNO | MB_ICONSTOP);
    // Any answer but Yes rolls back, including the 0 that MessageBox returns when it fails.
    SQLUSMALLINT type = answer == IDYES ? SQL_COMMIT : SQL_ROLLBACK;
    // A commit or rollback that fails is reported like any failed ODBC work.
    if (CheckResult(SQLTransact(SQL_NULL_HENV, hdbc, type), hdbc, SQL_NULL_HSTMT) < 0)
        RtReportError(&app, kDbErrTransact);
    inCommitPrompt_ = false;
}
