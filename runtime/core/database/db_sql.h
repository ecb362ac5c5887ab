// The ODBC headers of the driver manager beside the window system's types. The
// driver manager's headers make up Windows types of their own (HWND, UINT,
// BOOL); here the window system's stay in force and theirs are kept out.
// Include this header instead of <sql.h> wherever window-system headers are seen.
#pragma once

#include <cstdint>

#include "win/windef.h"

#pragma push_macro("UINT")
#define _WINDOWS_
#define UINT KvOdbcUint
#include <sql.h>
#include <sqlext.h>
#undef _WINDOWS_
#undef UINT
#pragma pop_macro("UINT")
#undef BOOL
#undef FAR
#undef CALLBACK

// The engine's own count of its statement calls, per process: the driver
// manager's call trace is read once per process, so a count that must hold
// for any case of a run is the engine's. Every fetch, prepare, direct execution
// and parameter binding of the run-time goes through these.
struct DbCallCounts {
    int64_t fetch = 0;
    int64_t prepare = 0;
    int64_t execDirect = 0;
    int64_t bindParameter = 0;
};
DbCallCounts& DbCalls();

inline SQLRETURN DbFetch(SQLHSTMT statement) {
    ++DbCalls().fetch;
    return SQLFetch(statement);
}
inline SQLRETURN DbPrepare(SQLHSTMT statement, SQLCHAR* text, SQLINTEGER length) {
    ++DbCalls().prepare;
    return SQLPrepare(statement, text, length);
}
inline SQLRETURN DbExecDirect(SQLHSTMT statement, SQLCHAR* text, SQLINTEGER length) {
    ++DbCalls().execDirect;
    return SQLExecDirect(statement, text, length);
}
inline SQLRETURN DbBindParameter(SQLHSTMT statement, SQLUSMALLINT number, SQLSMALLINT direction, SQLSMALLINT cType,
                                 SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits, SQLPOINTER value, SQLLEN room,
                                 SQLLEN* indicator) {
    ++DbCalls().bindParameter;
    return SQLBindParameter(statement, number, direction, cType, sqlType, size, digits, value, room, indicator);
}
