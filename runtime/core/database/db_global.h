// The ODBC globals of one application (environment, named connections, the
// queue of diagnostics) and the named connection with its capabilities; the
// operations that the cursor engine and the entry points call on them.
#pragma once

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app_parts.h"
#include "db_sql.h"
#include "kvcommon/textbuf.h"
#include "kvlib/database.h"
#include "rt_object.h"

class CRtApplication;
class CDbGlobal;

inline constexpr uint16_t kDbFlagInitialised = 0x1;
inline constexpr uint16_t kDbFlagEnvironment = 0x2;
inline constexpr size_t kDbQueueLimit = 16;
inline constexpr int kDbNameSize = 34;
inline constexpr int kDbLiteralEntries = 21;  // SQL types -8..12
inline constexpr int kDbLiteralTypeBase = 8;
// Signal sent on list 1 before a connection is disconnected; the information
// pointer carries the HDBC (a pointer, too wide for the 32-bit value).
inline constexpr int16_t kDbSignalConnectionClosing = 100;

// Takes the oldest queued diagnostic of the application into *out; false when
// there is none.
bool DbPopDiagnostic(CRtApplication& app, RtDiagnostic* out);

// A row of the driver quirk table (68 bytes, "*" matching any name).
struct DriverQuirk {
    char driver[16];
    char dbms[32];
    uint32_t mode;
    char dateFormat[16];
};
static_assert(sizeof(DriverQuirk) == 68);
inline constexpr int kDriverQuirkRows = 8;
// The first row matching both names (ignoring case), or null.
const DriverQuirk* DriverQuirkFind(const char* driver, const char* dbms);

// What identifies the data source of an attach, so that a second attach of a
// name can be told apart from a different source: the connection attributes
// without passwords (a DSN of SQLConnect reads as DSN=...), and the user.
struct DbSourceKey {
    std::vector<std::pair<std::string, std::string>> attributes;  // upper-cased keys, sorted
    std::string user;
    bool operator==(const DbSourceKey& other) const;
};
DbSourceKey DbMakeSourceKey(bool connectString, const char* source, const char* user);
// Whether the connection string `text` has the attribute `key` (any case);
// its value, without braces, in *value.
bool DbFindAttribute(const char* text, const char* key, std::string* value);
// The connection string as it goes to the driver: `source` with the option
// that makes the driver read a result only as far as it is fetched, when the
// string names (by DRIVER= or DSN=) a driver that reads the whole result at
// execute by default and neither the string nor its DSN sets that option.
std::string DbWithLazyFetchOptions(const char* source);
// `text` with the values of PWD= and PASSWORD= attributes left out.
std::string DbMaskPasswords(const char* text);

struct DbLiteral {
    int16_t sqlType = 0;
    bool filled = false;
    TextBuf prefix;
    TextBuf suffix;
};

class CDbConnection {
public:
    explicit CDbConnection(CDbGlobal* owner);
    ~CDbConnection();
    CDbConnection(const CDbConnection&) = delete;
    CDbConnection& operator=(const CDbConnection&) = delete;

    // 0, or negative when the driver's answers could not be read.
    int16_t LoadCapabilities();
    int16_t LoadTypeInfo();
    void Dump(std::ostream* stream, int16_t mode);
    uint32_t Capabilities() const { return mode | enables; }

    char dbmsName[kDbNameSize] = "";
    char driverName[kDbNameSize] = "";
    char connectionName[kDbNameSize] = "";
    int16_t refCount = 0;
    char displayDateFormat[kDbDateFormatSize] = "";
    char driverDateFormat[kDbDateFormatSize] = "";
    TextBuf connectString;
    SQLHDBC hdbc = SQL_NULL_HDBC;
    uint32_t mode = 0;
    uint32_t defaultMode = 0;
    uint32_t isolationMask = 0;
    uint32_t enables = kDbDefaultEnables;
    CDbGlobal* owner;
    DbLiteral literals[kDbLiteralEntries];
    TextBuf identifierQuote;
    int16_t odbcMajorVersion = 1;
    DbSourceKey source;
};

class CDbGlobal : public RtAppPart {
public:
    explicit CDbGlobal(CRtApplication& app);
    ~CDbGlobal() override;
    void Empty() override { FreeAll(); }
    void Dump(std::ostream* stream, int16_t mode) override;

    // The central check of an ODBC return code: 0, 99, -300 or -1, diagnostics
    // queued for failures.
    int16_t CheckResult(SQLRETURN rc, SQLHDBC hdbc, SQLHSTMT hstmt);
    // Moves the oldest queued record into *out (when given). 1, or 0 when none.
    int16_t PopError(CDbErrorRecord* out);
    // The popDiagnostic seam of the error report.
    bool PopDiagnostic(RtDiagnostic* out);

    void AllocEnv();
    void FreeAll();
    int16_t Connect(const char* name, const char* source, const char* user, const char* password, int16_t mode,
                    char* completed, int16_t size, SQLHDBC* hdbcOut, uint16_t window);
    int16_t Disconnect(const char* name);
    int16_t Commit(const char* name);
    int16_t Rollback(const char* name);
    int16_t SetConnectOption(const char* name, int16_t option, SQLULEN value);
    int16_t SetMode(const char* name, uint32_t mode);
    int16_t SetDateFormat(const char* name, const char* display, const char* driver);
    int16_t GetDateFormat(const char* name, char* display, char* driver);

    // A null name gives the current connection; an invalid or unknown name none.
    CDbConnection* FindConnection(const char* name);
    SQLHDBC GetConnectionInfo(const char* name, uint32_t* capabilities, char* dbms, char* driver);
    int16_t GetQuoteChar(const char* name, TextBuf* out);
    int16_t GetOdbcVersion(const char* name);
    int16_t GetLiteralAffixes(const char* name, int16_t sqlType, TextBuf* prefix, TextBuf* suffix);

    CRtApplication& app() { return *owner_; }
    size_t QueueSize() const { return queue_.size(); }

    uint16_t flags = 0;
    SQLHENV environment = SQL_NULL_HENV;
    int16_t errorCount = 0;
    char defaultDisplayDateFormat[kDbDateFormatSize] = "";
    char defaultDriverDateFormat[kDbDateFormatSize] = "";
    CDbConnection* current = nullptr;

private:
    void CommitPrompt(SQLHDBC hdbc);
    void SignalClosing(SQLHDBC hdbc);
    void CloseConnection(CDbConnection* connection);
    // Disconnects, retrying once when the check fails.
    void DisconnectChecked(SQLHDBC hdbc);
    // Frees the connection handle; false (diagnostics queued) when that fails.
    bool FreeConnectChecked(SQLHDBC hdbc);
    void FreeAll(bool signal);
    // The connection `name` names: null for a null, invalid or unknown name.
    CDbConnection* FindNamed(const char* name);
    SQLRETURN DriverConnect(SQLHDBC hdbc, uint16_t window, const char* source, SQLCHAR* out);
    CDbErrorRecord NewRecord(SQLRETURN rc, SQLHDBC hdbc, SQLHSTMT hstmt) const;

    CRtApplication* owner_;
    std::map<std::string, std::unique_ptr<CDbConnection>> connections_;
    std::deque<CDbErrorRecord> queue_;
    CDbErrorRecord popped_{};
    bool inCommitPrompt_ = false;
};

// The application's ODBC globals, made when the application has none yet.
CDbGlobal* DbGlobalOf(CRtApplication& app);
// What the cursor engine calls for every ODBC return code.
int16_t DbCheckResult(CRtApplication& app, SQLRETURN rc, SQLHDBC hdbc, SQLHSTMT hstmt);
// What the cursor engine does before a connection's transaction ends (commit:
// true) or the connection closes or rolls back (false): it sends, or drops,
// the inserts it holds back. A negative answer stops the commit with that code.
using DbTransactionHook = int16_t (*)(SQLHDBC hdbc, bool commit);
void DbSetTransactionHook(DbTransactionHook hook);
// Copies at most kDbDateFormatSize - 1 characters of `text` into `field`.
void DbCopyDateFormat(char* field, const char* text);
