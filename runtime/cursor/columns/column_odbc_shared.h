// The helpers that the column's ODBC files share: the SQL type classes, the
// text tests and trims of literals, and the operand and quoting rules of query
// conditions. Internal to the cursor engine's columns.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "column.h"
#include "db_sql.h"
#include "kv/ascii.h"
#include "kvcommon/farstr.h"
#include "kvcommon/quoting.h"

namespace column_odbc {

constexpr int kDescribeNameSize = 129;
constexpr uint16_t kQueryRoom = 32;
constexpr uint16_t kValueRoom = 2;
constexpr uint16_t kDateBufferSize = 60;
constexpr int kMaxUserName = 31;
constexpr int16_t kErrDateOutSize = -10208;
constexpr char kOdbcDate[] = "ODBCDATE";
constexpr char kIsoDate[] = "%Y-%m-%d";
constexpr char kIsoTime[] = "%H:%M:%S";

inline bool IsDateType(int16_t t) { return t == SQL_DATE || t == SQL_TIME || t == SQL_TIMESTAMP; }
inline bool IsIntegerType(int16_t t) {
    return t == SQL_INTEGER || t == SQL_SMALLINT || t == SQL_TINYINT || t == SQL_BIGINT;
}
inline bool IsFloatType(int16_t t) { return t == SQL_FLOAT || t == SQL_REAL || t == SQL_DOUBLE; }
inline bool IsBinaryType(int16_t t) { return t == SQL_BINARY || t == SQL_VARBINARY || t == SQL_LONGVARBINARY; }

inline int16_t NormalizeSqlType(SQLSMALLINT t) {
    switch (t) {
    case SQL_TYPE_DATE:
        return SQL_DATE;
    case SQL_TYPE_TIME:
        return SQL_TIME;
    case SQL_TYPE_TIMESTAMP:
        return SQL_TIMESTAMP;
    default:
        return t;
    }
}

// Values are trimmed of blanks and control characters.
inline std::string TrimRight(std::string_view s) { return kv::TrimRight(s, kv::kBlankOrControl); }
inline std::string Trim(std::string_view s) { return kv::Trim(s, kv::kBlankOrControl); }

inline bool AllDigits(const std::string& s, size_t from, size_t to) {
    if (from >= to) return false;
    for (size_t i = from; i < to; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
    }
    return true;
}

// Number syntax: [sign] digits [. digits] [exponent], by the kind of type.
inline bool IsNumberLiteral(int16_t type, const std::string& s) {
    size_t i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t intStart = i;
    while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    size_t intDigits = i - intStart;
    if (type == SQL_BIT) return i == n && intDigits > 0 && intStart == 0;
    if (IsIntegerType(type)) return i == n && intDigits > 0;
    size_t fracDigits = 0;
    if (i < n && s[i] == '.') {
        ++i;
        size_t f = i;
        while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
        fracDigits = i - f;
    }
    if (intDigits + fracDigits == 0) return false;
    if (IsFloatType(type) && i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        size_t e = i;
        while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
        if (i == e) return false;
    }
    return i == n;
}

inline bool IsNumericType(int16_t t) {
    return (t >= SQL_NUMERIC && t <= SQL_DOUBLE) || t == SQL_TINYINT || t == SQL_BIGINT || t == SQL_BIT;
}

inline bool IsIsoDate(const std::string& s) {
    return s.size() == 10 && AllDigits(s, 0, 4) && s[4] == '-' && AllDigits(s, 5, 7) && s[7] == '-' &&
           AllDigits(s, 8, 10);
}
inline bool IsIsoTime(const std::string& s) {
    return s.size() == 8 && AllDigits(s, 0, 2) && s[2] == ':' && AllDigits(s, 3, 5) && s[5] == ':' &&
           AllDigits(s, 6, 8);
}

inline bool IsHexText(const std::string& s) {
    if (s.empty() || s.size() % 2) return false;
    for (char c : s) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// Doubles every character of the affix's quote inside `text`, for literals of
// types without syntax of their own that the driver writes between quotes.
inline std::string DoubleQuoteOf(const std::string& text, const std::string& prefix) {
    if (prefix.empty()) return text;
    char q = prefix.back();
    if (q != '\'' && q != '"') return text;
    std::string out;
    for (char c : text) {
        out += c;
        if (c == q) out += c;
    }
    return out;
}

inline void AddErrorInfo(CColumn& c, const char* text) {
    if (!c.owner) return;
    TextBufAppend(&c.owner->currentObject, " : ");
    TextBufAppend(&c.owner->currentObject, text);
}

inline int16_t FailureOf(int16_t mode) {
    switch (mode) {
    case kDateDisplayToIso:
        return kErrFromDisplay;
    case kDateDriverToIso:
        return kErrFromDriver;
    case kDateIsoToDisplay:
        return kErrToDisplay;
    default:
        return kErrToDriver;
    }
}

inline std::string Quoted(const std::string& text) {
    TextBuf q;
    TextBufSetQuoted(&q, text.c_str());
    return q.c_str();
}

// Splits `text` at top-level occurrences of `separator` (outside single quotes).
inline std::vector<std::string> SplitOutsideQuotes(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string current;
    bool inQuote = false;
    for (char c : text) {
        if (c == '\'') inQuote = !inQuote;
        if (c == separator && !inQuote) {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    parts.push_back(current);
    return parts;
}

// The position of the word `word` (lower case) outside quotes, between blanks; npos when none.
inline size_t FindWordOutsideQuotes(const std::string& text, const char* word) {
    std::string lower = kv::LowerAscii(text);
    size_t n = std::strlen(word);
    bool inQuote = false;
    for (size_t i = 0; i + n <= lower.size(); ++i) {
        if (lower[i] == '\'') inQuote = !inQuote;
        if (inQuote) continue;
        bool before = i == 0 || static_cast<unsigned char>(lower[i - 1]) <= ' ';
        bool after = i + n == lower.size() || static_cast<unsigned char>(lower[i + n]) <= ' ';
        if (before && after && lower.compare(i, n, word) == 0) return i;
    }
    return std::string::npos;
}

// An operand as typed: a quoted literal loses its quotes (doubled quotes become
// one); anything else is taken trimmed. *ok is false for a quote left open or
// text after the closing quote.
inline std::string Operand(const std::string& raw, bool* ok) {
    std::string s = Trim(raw);
    *ok = !s.empty();
    if (s.empty() || s[0] != '\'') return s;
    std::string out;
    size_t i = 1;
    for (; i < s.size(); ++i) {
        if (s[i] == '\'') {
            if (i + 1 < s.size() && s[i + 1] == '\'') {
                out += '\'';
                ++i;
                continue;
            }
            break;
        }
        out += s[i];
    }
    *ok = i == s.size() - 1;
    return out;
}

}  // namespace column_odbc
