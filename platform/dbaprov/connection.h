// The library's ODBC connection: statements run with their SQLSTATE kept,
// queries answer text rows, and connect strings are edited key by key.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace dbaprov {

using TextRow = std::vector<std::string>;

class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // False when the driver refuses; sqlState() then holds its state.
    bool Open(const std::string& connect);
    void Close();
    bool open() const { return dbc_ != nullptr; }
    // The DBMS name the driver reports ("PostgreSQL", "SQLite").
    std::string DbmsName();
    // Runs a statement; false on failure with sqlState() set.
    bool Exec(const std::string& sql);
    // Runs a query with text parameters bound in order; nullopt on failure.
    std::optional<std::vector<TextRow>> Query(const std::string& sql, const std::vector<std::string>& params = {});
    const std::string& sqlState() const { return state_; }

private:
    void KeepState(short type, void* handle);
    void* env_ = nullptr;
    void* dbc_ = nullptr;
    std::string state_;
};

// `connect` with the keyword `key` (compared case-insensitively) set to
// `value`, added when missing. nullopt when the value cannot be written in a
// connect string (it holds a closing brace).
std::optional<std::string> WithKey(const std::string& connect, const std::string& key, const std::string& value);
// The value of `key` in `connect`, empty when missing.
std::string KeyValue(const std::string& connect, const std::string& key);

// "name" with embedded quotes doubled.
std::string QuoteIdent(const std::string& name);
// 'text' with embedded apostrophes doubled.
std::string QuoteLiteral(const std::string& text);

}  // namespace dbaprov
