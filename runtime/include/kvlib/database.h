// The run-time's ODBC layer as programs see it: named connections that an
// application attaches and detaches, transactions, connection modes and
// options, date formats and conversions, the handles it lends, and the queue of
// ODBC diagnostics that KVGETERROR hands out one record at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kv/export.h"
#include "kv/handles.h"

// An ODBC handle (HENV, HDBC, HSTMT) as the driver manager gives it.
using DbOdbcHandle = void*;

// Result codes of the ODBC layer (texts in the run-time's string table).
inline constexpr int16_t kDbErrNoConnectionMemory = -10125;  // "No memory to create connection"
inline constexpr int16_t kDbErrFormatDateSize = -10208;      // output of KVFORMATDATE below 60 bytes
inline constexpr int16_t kDbErrNoEnvironment = -11022;
inline constexpr int16_t kDbErrAllocConnect = -11023;
inline constexpr int16_t kDbErrTransact = -11025;    // commit or rollback failed
inline constexpr int16_t kDbErrOdbcCall = -11026;    // capabilities, mode or option failed
inline constexpr int16_t kDbErrOdbcAccess = -11090;  // "ODBC access resulted in error"
inline constexpr int16_t kDbErrConnectFailed = -11095;
inline constexpr int16_t kDbErrFreeConnect = -11097;
inline constexpr int16_t kDbErrTypeInfo = -11098;
inline constexpr int16_t kDbErrHandleNotFound = -13620;  // "Get Handle -  Object not found "
inline constexpr int16_t kDbErrBadName = -14220;         // "DBname is not a valid name"
inline constexpr int16_t kDbErrNameInUse = -14221;       // "DB connect - a connection with the name exists"
inline constexpr int16_t kDbErrDetachBadName = -14222;
inline constexpr int16_t kDbErrDetachUnknown = -14223;
inline constexpr int16_t kDbErrSetDateFormatName = -14224;
inline constexpr int16_t kDbErrGetDateFormatName = -14225;
inline constexpr int16_t kDbErrConnectionName = -14226;  // "Invalid Connection Name"
inline constexpr int16_t kDbErrToDisplay = -14520;
inline constexpr int16_t kDbErrFromDisplay = -14521;
inline constexpr int16_t kDbErrDisplayToIso = -14522;
inline constexpr int16_t kDbErrToDriver = -14523;
inline constexpr int16_t kDbErrFromDriver = -14524;
inline constexpr int16_t kDbErrDriverToIso = -14525;

// DbModeFlags: the mode word of a connection. Groups of value bits, each with a
// selector bit saying that the group is given.
inline constexpr uint32_t kDbModeIsolationMask = 0x1F;  // SQL_TXN_ISOLATION values
inline constexpr uint32_t kDbModeIsolationGiven = 0x20;
inline constexpr uint32_t kDbModeAutocommit = 0x40;
inline constexpr uint32_t kDbModeAutocommitGiven = 0x80;
inline constexpr uint32_t kDbModeScopeMask = 0x700;  // special-column scope
inline constexpr uint32_t kDbModeScopeTransaction = 0x100;
inline constexpr uint32_t kDbModeScopeCurrentRow = 0x400;
inline constexpr uint32_t kDbModeScopeSession = 0x200;
inline constexpr uint32_t kDbModeScopeGiven = 0x800;
inline constexpr uint32_t kDbModeQualifyStar = 0x10000;
inline constexpr uint32_t kDbModeRowId = 0x20000;
inline constexpr uint32_t kDbModeSelectMask = 0x30000;
inline constexpr uint32_t kDbModeSelectGiven = 0x40000;
inline constexpr uint32_t kDbModeOneStatement = 0x80000;
inline constexpr uint32_t kDbModeQuirk1 = 0x100000;
inline constexpr uint32_t kDbModeOuterJoins = 0x400000;
inline constexpr uint32_t kDbModeQuirk2 = 0x800000;
// The same bit set by a program: the connection's prepared inserts may wait in
// batches of many rows (a refused record is then reported by the call that
// sends its batch).
inline constexpr uint32_t kDbModeBatchInserts = kDbModeQuirk2;
inline constexpr uint32_t kDbModeParameters = 0x1000000;
inline constexpr uint32_t kDbModeQuoteNames = 0x2000000;
inline constexpr uint32_t kDbModeDriverMask = 0x07D80000;
inline constexpr uint32_t kDbModeDriverGiven = 0x80000000;
inline constexpr uint32_t kDbModeSelectors =
    kDbModeIsolationGiven | kDbModeAutocommitGiven | kDbModeScopeGiven | kDbModeSelectGiven | kDbModeDriverGiven;
// The enables of a new connection, and what KVSETDBMODE with 0 restores.
inline constexpr uint32_t kDbDefaultEnables = 0x80040800;

// The date conversions of KVFORMATDATE.
enum DbDateConversion : int16_t {
    kDbDateDisplayToIso = 100,
    kDbDateDriverToIso = 101,
    kDbDateIsoToDisplay = 102,
    kDbDateIsoToDriver = 103,
};
// Output buffers of KVFORMATDATE hold at least this many bytes.
inline constexpr int16_t kDbFormatDateMinSize = 60;
// Date-format fields hold 63 characters and the terminator.
inline constexpr int kDbDateFormatSize = 64;
// A driver or display format equal to this (ignoring case) means "%Y-%m-%d".
inline constexpr const char kDbOdbcDateFormat[] = "ODBCDATE";

// KVGETHANDLE kinds.
enum DbHandleKind : int16_t {
    kDbHandleFreeMemory = 0,
    kDbHandleAllocatedBytes = -1,
    kDbHandleAllocatorErrors = -2,
    kDbHandleFreeMemoryNow = -3,
    kDbHandleConnection = 103,
    kDbHandleEnvironment = 104,
    kDbHandleCapabilities = 105,
    kDbHandleColumnWindow = 106,
    kDbHandleRuntimeFlags = 107,
    kDbHandleQuoteChars = 108,
    kDbHandleFormWindow = 109,
};

inline constexpr int kDbSqlStateSize = 6;
inline constexpr int kDbMessageSize = 512;

// One ODBC diagnostic as KVGETERROR hands it out. Its fields keep their order
// and widths; the two handles are native pointers.
struct CDbErrorRecord {
    char SqlState[kDbSqlStateSize];  // five characters and NUL
    uint8_t Unused1[2];
    int32_t NativeError;
    char Message[kDbMessageSize];
    uint8_t Unused2[2];
    DbOdbcHandle Hdbc;   // the connection the check was made for, or null
    DbOdbcHandle Hstmt;  // the statement the check was made for, or null
    int32_t MajorState;  // the application's count of completed calls
    int32_t MinorState;
    int32_t ErrorCount;        // ODBC failures counted at that moment
    int32_t InterfaceVersion;  // always 300
    int16_t ReturnCode;        // the ODBC return code that was checked
    int16_t Queued;            // -1 in a queued record, 0 when the queue was empty
    uint8_t Unused3[16];
};
static_assert(offsetof(CDbErrorRecord, SqlState) == 0);
static_assert(offsetof(CDbErrorRecord, NativeError) == 8);
static_assert(offsetof(CDbErrorRecord, Message) == 12);
static_assert(offsetof(CDbErrorRecord, Unused2) == 524);
static_assert(offsetof(CDbErrorRecord, Hdbc) >= 526 &&
              offsetof(CDbErrorRecord, Hstmt) > offsetof(CDbErrorRecord, Hdbc));
static_assert(offsetof(CDbErrorRecord, MajorState) > offsetof(CDbErrorRecord, Hstmt));
static_assert(offsetof(CDbErrorRecord, Queued) == offsetof(CDbErrorRecord, ReturnCode) + 2);

// Attaches the data source under the connection name `name` for the
// application `app` (0: the calling task's). Mode 0 or 4: `source` is a
// connection string that the driver completes (SQLDriverConnect); the completed
// string goes to `completed` (`size` bytes, used when above 2). Any other mode:
// SQLConnect with the data source name `source`, `user` and `password`. A name
// already attached to the same data source and user is shared and counted;
// another data source or user under that name is refused. `hdbc` (may be null)
// receives the connection handle. Returns 0, -10658 (bad application), -14220
// (bad name), -14221 (name in use), -11022, -11023, -10125, -11026, -11095 (the
// driver refused; diagnostics queued) or -500 (the user cancelled the connect
// dialog).
KV_EXPORT int16_t KVATTACHDATABASE(RtHandle app, const char* name, const char* source, const char* user,
                                   const char* password, int16_t mode, char* completed, int16_t size,
                                   DbOdbcHandle* hdbc, uint16_t window);
// Drops one attach of `name`; the last one rolls back when autocommit was set
// off, closes the data streams on the connection and disconnects. Returns 1
// while other attaches remain, 0, -10659, -14222, -14223 or -11097. Does not
// report the error.
KV_EXPORT int16_t KVDETACHDATABASE(RtHandle app, const char* name);
// Commits or rolls back the connection's transaction. 0, -10686/-10687, -14226
// or -11025.
KV_EXPORT int16_t KVCOMMITWORK(RtHandle app, const char* name);
KV_EXPORT int16_t KVROLLBACKWORK(RtHandle app, const char* name);
// Sets the connection's display and driver date formats (a null name: the
// defaults of the application). A null format is left alone; an empty one
// becomes the Windows short-date pattern. 0, -10688 or -14224.
KV_EXPORT int16_t KVSETDATEFORMAT(RtHandle app, const char* name, const char* display, const char* driver);
// Sets groups of the connection's mode (DbModeFlags); 0 restores the defaults.
// 0, -10688, -14226 or -11026.
KV_EXPORT int16_t KVSETDBMODE(RtHandle app, const char* name, uint32_t mode);
// SQLSetConnectOption with `text` when it is given, else `value`. 0, -10688,
// -14226 or -11026.
KV_EXPORT int16_t KVSETCONNECTOPTION(RtHandle app, const char* name, int16_t option, int32_t value, const char* text);
// Lends a handle or a value by `kind` (DbHandleKind; other kinds: the RtHandle
// of the object `name` resolves to). *value is 0 first. 0, -10679 or -13620.
KV_EXPORT int16_t KVGETHANDLE(RtHandle app, const char* name, intptr_t* value, int16_t kind);
// Converts a date between display, driver and "%Y-%m-%d" forms
// (DbDateConversion). 0, -10208 for an output below 60 bytes, or -14520..-14525.
KV_EXPORT int16_t KVFORMATDATE(int16_t conversion, const char* input, char* output, int16_t size, const char* display,
                               const char* driver);
// Moves the oldest queued diagnostic into *record and returns 1; with none
// queued fills it with the application's states and error count and returns 0.
// The record always carries 300 as its interface version; -10665 for a bad
// application.
KV_EXPORT int16_t KVGETERROR(RtHandle app, CDbErrorRecord* record);
