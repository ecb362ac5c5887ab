// What the manager learns about a data source at connect, straight from ODBC
// on the connection the run-time lends; the data sources the driver manager
// knows; and the embedded default data source registered when there is none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace narvel {

struct ConnectionInfo {
    std::string dbmsName;
    std::string driverName;
    std::string quote;
    int16_t maxColumnName = 0;
    int16_t transactions = 0;
    int16_t maxOwnerName = 0;
    int16_t maxQualifierName = 0;
    int16_t procedures = 0;
    std::string database;
    std::string user;
    std::string schema;  // the current schema: empty until one is set
};

// The SQLGetInfo calls of a connect, in their order, each failure handled on
// its own; `info` keeps what a failing call leaves unchanged.
void ReadConnectionInfo(void* hdbc, ConnectionInfo* info);

// The data source name of a completed connect string: the value of its first
// field; empty when that field has no value.
std::string DataSourceOfConnectString(const std::string& completed);

struct DataSourceEntry {
    std::string name;
    std::string description;
};
// The data sources of SQLDataSources: user ones, then system ones.
std::vector<DataSourceEntry> ListDataSources();

inline constexpr const char kDefaultSourceName[] = "Narvel";
inline constexpr const char kDefaultDatabaseFile[] = "narvel.db";

// Registers the user data source "Narvel" (the installed SQLite3 driver, the
// database narvel.db in the settings folder, write-ahead journal) when the
// driver manager knows no data source at all. True when it was registered.
bool EnsureDefaultDataSource(std::string* error = nullptr);

// The settings folder ($KV_HOME, else ~/.config/kv).
std::string SettingsFolder();

}  // namespace narvel
