// The tests' own ODBC calls (this file sees only the driver manager's headers).
#include "direct_odbc.h"

#include <sql.h>
#include <sqlext.h>

namespace dbtest {

// Runs statements and reads settings directly through the driver manager on a handle the run-time
// lends, so tests can check a connection without going through the run-time's own calls. The
// handle stays the run-time's; only the statement made here is freed.
bool ExecOn(void* hdbc, const std::string& sql, std::string* error) {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocStmt(hdbc, &stmt))) return false;
    std::string text = sql;
    SQLRETURN rc = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA && error) {
        SQLCHAR state[6], message[512];
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        // Each SQLError call returns the next diagnostic and removes it, until none is left. This
        // has to happen before the statement is dropped.
        while (SQL_SUCCEEDED(
            SQLError(SQL_NULL_HENV, SQL_NULL_HDBC, stmt, state, &native, message, sizeof message, &length)))
            *error += std::string(reinterpret_cast<char*>(state)) + " " + reinterpret_cast<char*>(message) + "\n";
    }
    SQLFreeStmt(stmt, SQL_DROP);
    // SQL_NO_DATA counts as success, as when an UPDATE or DELETE matches no row.
    return SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
}

int Autocommit(void* hdbc) {
    SQLULEN value = 0;
    if (!SQL_SUCCEEDED(SQLGetConnectOption(hdbc, SQL_AUTOCOMMIT, &value))) return -1;
    return value == SQL_AUTOCOMMIT_ON ? 1 : 0;
}

std::string InfoText(void* hdbc, int type) {
    char buffer[256] = "";
    SQLSMALLINT length = 0;
    SQLGetInfo(hdbc, static_cast<SQLUSMALLINT>(type), buffer, sizeof buffer, &length);
    return buffer;
}

int InfoDbmsName() { return SQL_DBMS_NAME; }
int InfoDriverName() { return SQL_DRIVER_NAME; }
int InfoIdentifierQuote() { return SQL_IDENTIFIER_QUOTE_CHAR; }

}  // namespace dbtest
