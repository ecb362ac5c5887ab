// ODBC information, data sources and the embedded default.
#include "connection_info.h"

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace narvel {

namespace {

bool InfoText(SQLHDBC hdbc, SQLUSMALLINT what, std::string* out, SQLSMALLINT size) {
    // The buffer is one byte longer than the driver is told, so the text stays zero-terminated
    // even when it fills the whole size.
    std::string buf(static_cast<size_t>(size) + 1, '\0');
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(hdbc, what, buf.data(), size, &length))) return false;
    *out = buf.c_str();
    return true;
}

// `out` is written only on success, so callers can tell a failed query from a reported 0.
bool InfoWord(SQLHDBC hdbc, SQLUSMALLINT what, int16_t* out) {
    SQLUSMALLINT value = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(hdbc, what, &value, sizeof value, nullptr))) return false;
    *out = static_cast<int16_t>(value);
    return true;
}

}  // namespace

void ReadConnectionInfo(void* handle, ConnectionInfo* info) {
    SQLHDBC hdbc = static_cast<SQLHDBC>(handle);
    // `text` and `word` are reused by all the queries below, so each may be read only after its
    // own call has succeeded.
    std::string text;
    info->dbmsName = InfoText(hdbc, SQL_DBMS_NAME, &text, 255) ? text : "Orvanta";
    if (InfoText(hdbc, SQL_DRIVER_NAME, &text, 255)) info->driverName = text;
    if (InfoText(hdbc, SQL_IDENTIFIER_QUOTE_CHAR, &text, 128)) info->quote = text;
    // This has to follow both the name and the quote queries, since it drops a quote that the
    // driver may just have reported.
    if (info->dbmsName == "ORVANTA") info->quote.clear();
    int16_t word = 0;
    // ODBC reports 0 when the limit is unknown or absent, and 18 is used then. A failed call
    // leaves the field as it was.
    if (InfoWord(hdbc, SQL_MAX_COLUMN_NAME_LEN, &word)) info->maxColumnName = word > 0 ? word : 18;
    // ODBC's value for no transaction support is 0, so any other answer counts as support.
    info->transactions = InfoWord(hdbc, SQL_TXN_CAPABLE, &word) && word != 0 ? 1 : 0;
    info->maxOwnerName = InfoWord(hdbc, SQL_MAX_OWNER_NAME_LEN, &word) ? word : 0;
    info->maxQualifierName = InfoWord(hdbc, SQL_MAX_QUALIFIER_NAME_LEN, &word) ? word : 0;
    info->procedures = InfoText(hdbc, SQL_PROCEDURES, &text, 256) && !text.empty() && text[0] == 'Y' ? 1 : 0;
    // The current database and user that the Data Objects window reads.
    info->database = InfoText(hdbc, SQL_DATABASE_NAME, &text, 255) ? text : "";
    info->user = InfoText(hdbc, SQL_USER_NAME, &text, 255) ? text : "";
}

// "DSN=Sales;UID=ann" is cut to "DSN=Sales" and gives "Sales". Without a semicolon the whole
// string is the first field.
std::string DataSourceOfConnectString(const std::string& completed) {
    std::string field = completed.substr(0, completed.find(';'));
    size_t eq = field.find('=');
    return eq == std::string::npos ? "" : field.substr(eq + 1);
}

std::vector<DataSourceEntry> ListDataSources() {
    std::vector<DataSourceEntry> out;
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return out;
    // The ODBC version must be declared before the environment is used; SQLDataSources would
    // otherwise fail with a sequence error.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    // Each pass starts with its own first-fetch direction, and SQL_FETCH_NEXT then stays within
    // that kind. With the user pass first, a name found in both keeps the user's description.
    for (SQLUSMALLINT first : {SQLUSMALLINT(SQL_FETCH_FIRST_USER), SQLUSMALLINT(SQL_FETCH_FIRST_SYSTEM)}) {
        SQLUSMALLINT direction = first;
        SQLCHAR name[SQL_MAX_DSN_LENGTH + 1], description[256];
        SQLSMALLINT nameLength = 0, descriptionLength = 0;
        while (SQL_SUCCEEDED(SQLDataSources(env, direction, name, sizeof name, &nameLength, description,
                                            sizeof description, &descriptionLength))) {
            // A source that is both the user's and the system's is listed once.
            std::string text = reinterpret_cast<char*>(name);
            bool known = false;
            for (const DataSourceEntry& e : out) known = known || e.name == text;
            if (!known) out.push_back({text, reinterpret_cast<char*>(description)});
            direction = SQL_FETCH_NEXT;
        }
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return out;
}

// A KV_HOME that is set but empty counts as unset. Without HOME the folder is relative to the
// current directory: "./.config/kv".
std::string SettingsFolder() {
    if (const char* home = std::getenv("KV_HOME"); home && *home) return home;
    const char* user = std::getenv("HOME");
    return std::string(user ? user : ".") + "/.config/kv";
}

namespace {

// The installed SQLite3 driver of odbcinst.ini ("SQLite3", or the first whose
// name has it).
std::string SqliteDriverName() {
    char list[4096] = {};
    if (!SQLGetInstalledDrivers(list, sizeof list, nullptr)) return "";
    // The list is a run of zero-terminated names closed by an empty one, so each step skips a name
    // and its terminator.
    for (const char* p = list; *p; p += std::strlen(p) + 1)
        if (std::strstr(p, "SQLite3") || std::strstr(p, "SQLITE3")) return p;
    return "";
}

}  // namespace

// False means either that sources already exist or that registration failed; only a failure writes
// `error`.
bool EnsureDefaultDataSource(std::string* error) {
    if (!ListDataSources().empty()) return false;
    std::string driver = SqliteDriverName();
    if (driver.empty()) {
        if (error) *error = "no SQLite3 ODBC driver is installed";
        return false;
    }
    // The error code overload keeps a failure from throwing, and the result is not examined.
    std::error_code ec;
    std::filesystem::create_directories(SettingsFolder(), ec);
    std::string database = SettingsFolder() + "/" + kDefaultDatabaseFile;
    UWORD previous = ODBC_BOTH_DSN;
    // The configuration mode is shared by the whole process, so it is saved here and put back
    // below even when a write fails.
    SQLGetConfigMode(&previous);
    SQLSetConfigMode(ODBC_USER_DSN);
    // The source itself goes first, because SQLWriteDSNToIni replaces an existing section and
    // would remove values written before it. The chain stops at the first failure.
    bool ok = SQLWriteDSNToIni(kDefaultSourceName, driver.c_str()) &&
              SQLWritePrivateProfileString(kDefaultSourceName, "Description", "Narvel's own database", "odbc.ini") &&
              SQLWritePrivateProfileString(kDefaultSourceName, "Database", database.c_str(), "odbc.ini") &&
              SQLWritePrivateProfileString(kDefaultSourceName, "JournalMode", "WAL", "odbc.ini");
    SQLSetConfigMode(previous);
    if (!ok && error) *error = "the data source could not be registered";
    return ok;
}

}  // namespace narvel
