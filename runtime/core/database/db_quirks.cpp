// The driver quirk table: the mode and driver date format that a connection
// takes from its driver file and DBMS names; and the options that make a
// driver fetch lazily, added to the connection string before connecting.
#include <cstring>
#include <iterator>
#include <string>

#include "db_global.h"
#include "kvcommon/farstr.h"

namespace {

const DriverQuirk kDriverQuirks[kDriverQuirkRows] = {
    {"simba.dll", "*", 0x01100400, "ODBCDATE"},
    {"Orvanta4.dll", "Orvanta", 0x01830400, "ODBCDATE"},
    {"SQLORA.DLL", "ORACLE", 0x01030400, "ODBCDATE"},
    {"*", "Rdb", 0x00000080, "ODBCDATE"},
    {"SQLSRVR.DLL", "Microsoft SQL Server", 0x00000400, "ODBCDATE"},
    {"*", "Watcom SQL", 0x000004C0, "%Y-%m-%d"},
    {"QEDBF02.DLL", "dbase", 0x00020400, "ODBCDATE"},
    {"QEDBF.DLL", "dbase", 0x00020400, "ODBCDATE"},
};

bool Matches(const char* pattern, const char* name) {
    return (pattern[0] == '*' && pattern[1] == '\0') || StrCompareNoCase(pattern, name ? name : "") == 0;
}

}  // namespace

const DriverQuirk* DriverQuirkFind(const char* driver, const char* dbms) {
    for (const DriverQuirk& row : kDriverQuirks) {
        if (Matches(row.driver, driver) && Matches(row.dbms, dbms)) return &row;
    }
    return nullptr;
}

// ---------------------------------------------------------------- lazy fetching

// unixODBC's profile reader; its own header clashes with the platform's types.
extern "C" int SQLGetPrivateProfileString(const char* section, const char* entry, const char* defaultValue, char* value,
                                          int size, const char* file);

namespace {

// Drivers that read a whole result at execute unless told otherwise, which
// would make the first screen of a large table wait for the last row. The
// option is added only where the caller left it out; a caller's own setting
// (in the string or its DSN) always wins, and the later options of a row
// (the fetch size) only go with the first. An option may have a short name
// that the driver accepts as well.
struct LazyFetchOption {
    const char* key;
    const char* shortKey;
    const char* text;
};
struct LazyFetchRow {
    const char* driverFile;
    LazyFetchOption options[2];
};

const LazyFetchRow kLazyFetchRows[] = {
    {"libsqlite3odbc.so", {{"StepAPI", nullptr, "StepAPI=1"}, {nullptr, nullptr, nullptr}}},
    {"psqlodbca.so", {{"UseDeclareFetch", "B6", "UseDeclareFetch=1"}, {"Fetch", "A7", "Fetch=100"}}},
    {"psqlodbcw.so", {{"UseDeclareFetch", "B6", "UseDeclareFetch=1"}, {"Fetch", "A7", "Fetch=100"}}},
};

std::string Profile(const std::string& section, const char* key, const char* file, bool* present) {
    // A default no ini file can hold tells an absent key from an empty one.
    static const char kAbsent[] = "\x01";
    char value[512] = "";
    SQLGetPrivateProfileString(section.c_str(), key, kAbsent, value, sizeof value, file);
    bool found = std::strcmp(value, kAbsent) != 0;
    if (present) *present = found;
    return found ? value : "";
}

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The driver library a driver name or path stands for.
std::string DriverFile(const std::string& driver) {
    if (driver.find('/') != std::string::npos) return BaseName(driver);
    bool present = false;
    std::string file = Profile(driver, "Driver", "odbcinst.ini", &present);
    return BaseName(present && !file.empty() ? file : driver);
}

}  // namespace

std::string DbWithLazyFetchOptions(const char* source) {
    std::string text = source ? source : "";
    std::string driver, dsn;
    bool named = DbFindAttribute(text.c_str(), "DSN", &dsn) && !dsn.empty();
    if (!DbFindAttribute(text.c_str(), "DRIVER", &driver) || driver.empty()) {
        if (!named) return text;
        driver = Profile(dsn, "Driver", "odbc.ini", nullptr);
        if (driver.empty()) return text;
        // The keys of the string override the DSN's; without DRIVER= the DSN's count.
    } else {
        named = false;
    }
    std::string file = DriverFile(driver);
    auto given = [&](const char* key) {
        if (!key) return false;
        if (DbFindAttribute(text.c_str(), key, nullptr)) return true;
        bool present = false;
        if (named) Profile(dsn, key, "odbc.ini", &present);
        return present;
    };
    for (const LazyFetchRow& row : kLazyFetchRows) {
        if (StrCompareNoCase(row.driverFile, file.c_str()) != 0) continue;
        // A caller who chose the first option chose how this driver fetches.
        if (given(row.options[0].key) || given(row.options[0].shortKey)) break;
        for (const LazyFetchOption& option : row.options) {
            if (!option.key || given(option.key) || given(option.shortKey)) continue;
            if (!text.empty() && text.back() != ';') text += ';';
            text += option.text;
            text += ';';
        }
        break;
    }
    return text;
}
