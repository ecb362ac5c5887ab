/*
 * Holds an ODBC connection, runs SQL over it with results as text, and offers helpers that edit
 * connect strings and quote SQL names and literals. Open has to succeed before Exec, Query or
 * DbmsName reach the driver. Exec and Query each use a statement handle of their own, freed before
 * they return, and clear `state_` at their start; a refused connect or statement leaves its
 * SQLSTATE there. WithKey and KeyValue both rest on Split, so they read a connect string alike.
 */
#include "connection.h"

#include <sql.h>
#include <sqlext.h>
#include <strings.h>

namespace dbaprov {
namespace {

// The braces stay in `value` so that WithKey can write untouched pairs back exactly as they were.
struct Pair {
    std::string key;
    std::string value;  // as written, braces included
};

// Splits "k=v;k={v;w};" into its pairs; a braced value may hold ';'.
std::vector<Pair> Split(const std::string& text) {
    std::vector<Pair> pairs;
    size_t i = 0;
    while (i < text.size()) {
        size_t eq = text.find('=', i);
        size_t semi = text.find(';', i);
        // A piece without '=' before its ';' is no pair and is skipped, so "abc;DSN=x" yields only
        // DSN.
        if (eq == std::string::npos || (semi != std::string::npos && semi < eq)) {
            if (semi == std::string::npos) break;
            i = semi + 1;
            continue;
        }
        Pair p{text.substr(i, eq - i), {}};
        size_t v = eq + 1;
        size_t end;
        // For "k={v;w};a=1" the brace closes at index 6, the search for ';' starts at 7, and the
        // value is "{v;w}". Without a closing brace the value runs to the end of the text.
        if (v < text.size() && text[v] == '{') {
            size_t close = text.find('}', v);
            end = close == std::string::npos ? text.size() : close + 1;
            end = text.find(';', end);
        } else {
            end = text.find(';', v);
        }
        if (end == std::string::npos) end = text.size();
        p.value = text.substr(v, end - v);
        pairs.push_back(std::move(p));
        i = end + 1;
    }
    return pairs;
}

// Ignores case and outer spaces, so " uid " matches "UID".
bool SameKey(const std::string& a, const std::string& b) {
    auto trim = [](const std::string& s) {
        size_t f = s.find_first_not_of(' ');
        size_t l = s.find_last_not_of(' ');
        return f == std::string::npos ? std::string() : s.substr(f, l - f + 1);
    };
    return strcasecmp(trim(a).c_str(), trim(b).c_str()) == 0;
}

}  // namespace

Connection::~Connection() { Close(); }

// Must be called before the failed handle is freed, since the diagnostics hang on it. HY000, the
// general error, stands in when the driver gives no record.
void Connection::KeepState(short type, void* handle) {
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR text[512];
    SQLSMALLINT len = 0;
    state_ = SQL_SUCCEEDED(SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &len))
                 ? reinterpret_cast<char*>(state)
                 : "HY000";
}

bool Connection::Open(const std::string& connect) {
    // An earlier connection is dropped even if the new one then fails.
    Close();
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return false;
    // ODBC wants the version set before a connection handle is allocated from the environment.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        return false;
    }
    SQLCHAR out[1024];
    SQLSMALLINT outLen = 0;
    // SQL_DRIVER_NOPROMPT makes an incomplete connect string fail instead of opening a driver
    // dialog.
    SQLRETURN rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(connect.c_str())),
                                    SQL_NTS, out, sizeof out, &outLen, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        KeepState(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        return false;
    }
    // The members take the handles only on success, so a failed Open leaves the object closed.
    env_ = env;
    dbc_ = dbc;
    return true;
}

void Connection::Close() {
    // ODBC requires this order: disconnect, free the connection, then its environment. Clearing
    // the members lets the destructor call Close again without effect.
    if (dbc_) {
        SQLDisconnect(dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        dbc_ = nullptr;
    }
    if (env_) {
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
        env_ = nullptr;
    }
}

std::string Connection::DbmsName() {
    if (!dbc_) return {};
    char name[128] = {};
    SQLSMALLINT len = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc_, SQL_DBMS_NAME, name, sizeof name, &len))) return {};
    return name;
}

bool Connection::Exec(const std::string& sql) {
    state_.clear();
    if (!dbc_) {
        // With no handle to ask, the state for a connection that is not open is set by hand.
        state_ = "08003";
        return false;
    }
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt))) {
        KeepState(SQL_HANDLE_DBC, dbc_);
        return false;
    }
    SQLRETURN rc = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
    // SQL_NO_DATA is what an UPDATE or DELETE that touched no row returns, so it counts as
    // success.
    bool ok = SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
    if (!ok) KeepState(SQL_HANDLE_STMT, stmt);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return ok;
}

std::optional<std::vector<TextRow>> Connection::Query(const std::string& sql, const std::vector<std::string>& params) {
    state_.clear();
    if (!dbc_) {
        state_ = "08003";
        return std::nullopt;
    }
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt))) {
        KeepState(SQL_HANDLE_DBC, dbc_);
        return std::nullopt;
    }
    // Sized once and not resized, because the driver keeps the address of each element until the
    // statement runs.
    std::vector<SQLLEN> lengths(params.size(), SQL_NTS);
    for (size_t i = 0; i < params.size(); ++i) {
        // Parameters are numbered from 1. The driver reads the strings in `params` only at
        // SQLExecDirect, so they must stay unchanged until then.
        SQLBindParameter(stmt, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                         params[i].size() + 1, 0, const_cast<char*>(params[i].c_str()), 0, &lengths[i]);
    }
    std::vector<TextRow> rows;
    SQLRETURN rc = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
    if (!SQL_SUCCEEDED(rc)) {
        KeepState(SQL_HANDLE_STMT, stmt);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return std::nullopt;
    }
    SQLSMALLINT columns = 0;
    SQLNumResultCols(stmt, &columns);
    while (SQL_SUCCEEDED(SQLFetch(stmt))) {
        TextRow row;
        for (SQLSMALLINT c = 1; c <= columns; ++c) {
            char buf[1024];
            SQLLEN ind = 0;
            std::string value;
            SQLRETURN g;
            // A value longer than the buffer comes in pieces: 2500 single-byte characters arrive
            // as 1023, 1023 and 454, and SQL_SUCCESS marks the last.
            while ((g = SQLGetData(stmt, c, SQL_C_CHAR, buf, sizeof buf, &ind)) != SQL_NO_DATA && SQL_SUCCEEDED(g)) {
                // A NULL column becomes an empty string, which the caller can't tell from empty
                // text.
                if (ind == SQL_NULL_DATA) break;
                value += buf;
                if (g == SQL_SUCCESS) break;
            }
            row.push_back(std::move(value));
        }
        rows.push_back(std::move(row));
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return rows;
}

std::optional<std::string> WithKey(const std::string& connect, const std::string& key, const std::string& value) {
    // Split ends a braced value at the first '}', so a value containing one can't be written and
    // is refused.
    if (value.find('}') != std::string::npos) return std::nullopt;
    bool braces = value.find_first_of(";{= ") != std::string::npos || value.empty();
    std::string written = braces ? "{" + value + "}" : value;
    std::string out;
    bool found = false;
    // Setting "uid" to "x;y" in "DSN=a;UID=b" gives "DSN=a;UID={x;y};": the key keeps its
    // spelling, and a repeated key is replaced at each place.
    for (const Pair& p : Split(connect)) {
        out += p.key + "=";
        if (SameKey(p.key, key)) {
            out += written;
            found = true;
        } else {
            out += p.value;
        }
        out += ";";
    }
    if (!found) out += key + "=" + written + ";";
    return out;
}

// The first matching pair wins, and outer braces are taken off. A missing key and an empty value
// both give "".
std::string KeyValue(const std::string& connect, const std::string& key) {
    for (const Pair& p : Split(connect)) {
        if (!SameKey(p.key, key)) continue;
        std::string v = p.value;
        if (v.size() >= 2 && v.front() == '{' && v.back() == '}') v = v.substr(1, v.size() - 2);
        return v;
    }
    return {};
}

std::string QuoteIdent(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        // Doubles an inner quote, so a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string QuoteLiteral(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        // Doubles an inner quote, so it's becomes 'it''s'.
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

}  // namespace dbaprov
