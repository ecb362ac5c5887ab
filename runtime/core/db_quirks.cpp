// The driver quirk table: the mode and driver date format that a connection
// takes from its driver file and DBMS names.
#include <iterator>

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
