// Moving single column values between a result column and ODBC: describe,
// bind, long reads, SQL literals and query conditions, data-at-execution
// parameters, date texts and default values.
//
// Every value that reaches SQL text is written as a literal of the column's
// type: text quoted with inner quotes doubled, numbers only when their syntax
// is a number's, dates and times only after a successful conversion. A typed
// value can therefore never add SQL of its own.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "application.h"
#include "column.h"
#include "data_stream.h"
#include "db_global.h"
#include "kvlib/database.h"
#include "kvcommon/farstr.h"
#include "kvcommon/quoting.h"
#include "kvutl/dates.h"
#include "record_layout.h"
#include "row_files.h"
#include "win/kernel.h"

namespace {

constexpr int kDescribeNameSize = 129;
constexpr uint16_t kQueryRoom = 32;
constexpr uint16_t kValueRoom = 2;
constexpr uint16_t kDateBufferSize = 60;
constexpr int kMaxUserName = 31;
constexpr int16_t kErrDateOutSize = -10208;
constexpr char kOdbcDate[] = "ODBCDATE";
constexpr char kIsoDate[] = "%Y-%m-%d";
constexpr char kIsoTime[] = "%H:%M:%S";

bool IsDateType(int16_t t) { return t == SQL_DATE || t == SQL_TIME || t == SQL_TIMESTAMP; }
bool IsIntegerType(int16_t t) {
    return t == SQL_INTEGER || t == SQL_SMALLINT || t == SQL_TINYINT || t == SQL_BIGINT;
}
bool IsFloatType(int16_t t) { return t == SQL_FLOAT || t == SQL_REAL || t == SQL_DOUBLE; }
bool IsBinaryType(int16_t t) { return t == SQL_BINARY || t == SQL_VARBINARY || t == SQL_LONGVARBINARY; }

int16_t NormalizeSqlType(SQLSMALLINT t) {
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

std::string TrimRight(std::string s) {
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.pop_back();
    return s;
}
std::string Trim(std::string s) {
    s = TrimRight(std::move(s));
    size_t b = 0;
    while (b < s.size() && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    return s.substr(b);
}

std::string Lower(std::string s) {
    for (char& c : s) c = AsciiToLower(c);
    return s;
}

bool AllDigits(const std::string& s, size_t from, size_t to) {
    if (from >= to) return false;
    for (size_t i = from; i < to; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
    }
    return true;
}

// Number syntax: [sign] digits [. digits] [exponent], by the kind of type.
bool IsNumberLiteral(int16_t type, const std::string& s) {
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

bool IsNumericType(int16_t t) {
    return (t >= SQL_NUMERIC && t <= SQL_DOUBLE) || t == SQL_TINYINT || t == SQL_BIGINT || t == SQL_BIT;
}

bool IsIsoDate(const std::string& s) {
    return s.size() == 10 && AllDigits(s, 0, 4) && s[4] == '-' && AllDigits(s, 5, 7) && s[7] == '-' &&
           AllDigits(s, 8, 10);
}
bool IsIsoTime(const std::string& s) {
    return s.size() == 8 && AllDigits(s, 0, 2) && s[2] == ':' && AllDigits(s, 3, 5) && s[5] == ':' &&
           AllDigits(s, 6, 8);
}

bool IsHexText(const std::string& s) {
    if (s.empty() || s.size() % 2) return false;
    for (char c : s) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// Doubles every character of the affix's quote inside `text`, for literals of
// types without syntax of their own that the driver writes between quotes.
std::string DoubleQuoteOf(const std::string& text, const std::string& prefix) {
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

void AddErrorInfo(CColumn& c, const char* text) {
    if (!c.owner) return;
    TextBufAppend(&c.owner->currentObject, " : ");
    TextBufAppend(&c.owner->currentObject, text);
}

int16_t FailureOf(int16_t mode) {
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

std::string Quoted(const std::string& text) {
    TextBuf q;
    TextBufSetQuoted(&q, text.c_str());
    return q.c_str();
}

// Splits `text` at top-level occurrences of `separator` (outside single quotes).
std::vector<std::string> SplitOutsideQuotes(const std::string& text, char separator) {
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
size_t FindWordOutsideQuotes(const std::string& text, const char* word) {
    std::string lower = Lower(text);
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
std::string Operand(const std::string& raw, bool* ok) {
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

}  // namespace

int16_t ColumnFormatDate(int16_t mode, const char* in, char* out, int32_t size, const char* display,
                         const char* driver) {
    return KVFORMATDATE(mode, in, out, static_cast<int16_t>(std::min<int32_t>(size, 0x7FFF)), display, driver);
}

int16_t ColumnDbLinkFromDb(ColumnDbLink* link, CRtApplication& app, const char* connectionName) {
    if (!link) return -1;
    CDbGlobal* db = DbGlobalOf(app);
    CDbConnection* connection = db ? db->FindConnection(connectionName) : nullptr;
    if (!connection) return kDbErrConnectionName;
    link->hdbc = connection->hdbc;
    StrCopyN(link->displayDateFormat, connection->displayDateFormat, kDateFormatSize);
    StrCopyN(link->driverDateFormat, connection->driverDateFormat, kDateFormatSize);
    TextBuf quote;
    if (db->GetQuoteChar(connectionName, &quote) == 0) link->identifierQuote = quote.c_str();
    for (int16_t type = SQL_BIT; type <= SQL_TIMESTAMP; ++type) {
        TextBuf prefix, suffix;
        if (db->GetLiteralAffixes(connectionName, type, &prefix, &suffix) == 0 && (prefix.length || suffix.length)) {
            link->affixes[type] = {prefix.c_str(), suffix.c_str()};
        }
    }
    return 0;
}

int16_t ColumnDbLinkLoad(ColumnDbLink* link, SQLHDBC hdbc) {
    if (!link || hdbc == SQL_NULL_HDBC) return -1;
    link->hdbc = hdbc;
    char text[256] = "";
    SQLSMALLINT length = 0;
    if (SQL_SUCCEEDED(SQLGetInfo(hdbc, SQL_IDENTIFIER_QUOTE_CHAR, text, sizeof text, &length))) {
        link->identifierQuote = Trim(text);
    }
    text[0] = '\0';
    if (SQL_SUCCEEDED(SQLGetInfo(hdbc, SQL_USER_NAME, text, sizeof text, &length))) link->userName = text;
    SQLHSTMT hstmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocStmt(hdbc, &hstmt))) return -1;
    if (SQL_SUCCEEDED(SQLGetTypeInfo(hstmt, SQL_ALL_TYPES))) {
        while (SQL_SUCCEEDED(SQLFetch(hstmt))) {
            SQLSMALLINT type = 0;
            SQLLEN ind = 0;
            char prefix[64] = "", suffix[64] = "";
            SQLGetData(hstmt, 2, SQL_C_SSHORT, &type, 0, &ind);
            if (!SQL_SUCCEEDED(SQLGetData(hstmt, 4, SQL_C_CHAR, prefix, sizeof prefix, &ind)) || ind < 0) prefix[0] = 0;
            if (!SQL_SUCCEEDED(SQLGetData(hstmt, 5, SQL_C_CHAR, suffix, sizeof suffix, &ind)) || ind < 0) suffix[0] = 0;
            int16_t t = NormalizeSqlType(type);
            if (!link->affixes.count(t)) link->affixes[t] = {prefix, suffix};
        }
    }
    SQLFreeStmt(hstmt, SQL_DROP);
    return 0;
}

CDataStream* CResultColumn::Stream() const { return dynamic_cast<CDataStream*>(columnOwner); }

// The ODBC check of the owning application: diagnostics of a failure are
// queued for KVGETERROR. True when the call succeeded.
bool CResultColumn::Checked(SQLRETURN rc, SQLHSTMT hstmt) {
    lastStatement = hstmt;
    if (SQL_SUCCEEDED(rc) || rc == SQL_NEED_DATA || rc == SQL_NO_DATA) return true;
    CDataStream* stream = Stream();
    SQLHDBC hdbc = stream && stream->dbLink ? stream->dbLink->hdbc : connection;
    if (owner) DbCheckResult(*owner, rc, hdbc, hstmt);
    return false;
}

uint16_t CResultColumn::qbfModeOf() const {
    CDataStream* stream = Stream();
    return stream ? stream->qbfMode : 0;
}

// ---------------------------------------------------------------- describe and bind

int16_t CResultColumn::Describe(SQLHSTMT hstmt, int16_t number) {
    columnNumber = number;
    lastStatement = hstmt;
    bindingType = SQL_C_CHAR;
    SQLCHAR nameBuffer[kDescribeNameSize] = "";
    SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullability = 0;
    SQLULEN size = 0;
    if (!Checked(SQLDescribeCol(hstmt, static_cast<SQLUSMALLINT>(number), nameBuffer, sizeof nameBuffer,
                                      &nameLength, &type, &size, &digits, &nullability), hstmt)) {
        return kErrDescribe;
    }
    const char* describedName = reinterpret_cast<const char*>(nameBuffer);
    StrCopyN(name, describedName, kObjectKeySize);
    StrTrimRight(name);
    TextBufSet(&baseColumnName, describedName);
    sqlType = NormalizeSqlType(type);
    precision = static_cast<uint32_t>(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : size);
    scale = digits;
    nullable = nullability;

    uint32_t base = precision;
    if (IsLongPrecision(precision)) {
        columnFlags |= kColLong;
        if (columnFlags & kColKey) return kErrKeyTooLong;
        base = longDataLimit;
    }
    CDataStream* stream = Stream();
    uint32_t access = stream ? stream->accessMode : 0;
    if (access & kAccQuery) {
        columnFlags |= kColAllowQuery;
        bufferSize = static_cast<uint16_t>(std::min<uint32_t>(base + kQueryRoom, 0xFFFF));
    } else {
        bufferSize = static_cast<uint16_t>(std::min<uint32_t>(base + kValueRoom, 0xFFFF));
    }
    LoadLiteralAffixes(stream ? stream->dbLink : nullptr);
    TextBufSet(&tableName, "");
    TextBufSet(&tableAlias, "");

    SQLLEN value = 0;
    bool designMode = owner && owner->designMode == 1;
    if ((access & kAccUpdate) || designMode) attributes |= kAttrUpdatable;
    if (!Checked(SQLColAttributes(hstmt, number, SQL_COLUMN_UPDATABLE, nullptr, 0, nullptr, &value), hstmt)) {
        return kErrColAttrFlags;
    }
    if (value == SQL_ATTR_READONLY) attributes &= ~kAttrUpdatable;
    if (!Checked(SQLColAttributes(hstmt, number, SQL_COLUMN_NULLABLE, nullptr, 0, nullptr, &value), hstmt)) {
        return kErrColAttrFlags;
    }
    if (value == SQL_NULLABLE) attributes |= kAttrNullable;
    if (!Checked(SQLColAttributes(hstmt, number, SQL_COLUMN_MONEY, nullptr, 0, nullptr, &value), hstmt)) {
        return kErrColAttrFlags;
    }
    if (value) attributes |= kAttrMoney;
    if (!Checked(SQLColAttributes(hstmt, number, SQL_COLUMN_SEARCHABLE, nullptr, 0, nullptr, &value), hstmt)) {
        return kErrColAttrSearchable;
    }
    if (value == SQL_SEARCHABLE) attributes |= kAttrSearchable;
    if (value == SQL_LIKE_ONLY) attributes |= kAttrLikeOnly;
    if (value == SQL_ALL_EXCEPT_LIKE) attributes |= kAttrExceptLike;
    if (!Checked(SQLColAttributes(hstmt, number, SQL_COLUMN_DISPLAY_SIZE, nullptr, 0, nullptr, &value), hstmt)) {
        return kErrColAttrDisplaySize;
    }
    displaySize = static_cast<int32_t>(std::min<SQLLEN>(value, 0x7FFFFFF0)) + 2;
    if (displaySize >= 0 && displaySize > bufferSize && bufferSize < longDataLimit) {
        bufferSize = static_cast<uint16_t>(std::min<int32_t>(displaySize + 2, longDataLimit + kValueRoom));
    }
    char typeText[kTypeNameSize + 1] = "";
    SQLSMALLINT typeLength = 0;
    if (!Checked(SQLColAttributes(hstmt, number, SQL_COLUMN_TYPE_NAME, typeText, sizeof typeText, &typeLength,
                                  nullptr),
                 hstmt)) {
        return kErrColAttrTypeName;
    }
    StrCopyN(typeName, typeText, kTypeNameSize);
    SetDefaultAttributes();
    described = 1;
    return 0;
}

void CResultColumn::LoadLiteralAffixes(const ColumnDbLink* link) {
    TextBufSet(&literalPrefix, "");
    TextBufSet(&literalSuffix, "");
    if (link) {
        StrCopyN(displayDateFormat, link->displayDateFormat, kDateFormatSize);
        StrCopyN(driverDateFormat, link->driverDateFormat, kDateFormatSize);
        if (auto it = link->affixes.find(sqlType); it != link->affixes.end()) {
            TextBufSet(&literalPrefix, it->second.first.c_str());
            TextBufSet(&literalSuffix, it->second.second.c_str());
        }
    }
    if (!IsDateType(sqlType)) return;
    bufferSize = kDateBufferSize;
    if (StrCompareNoCase(driverDateFormat, kOdbcDate) == 0) {
        StrCopyN(driverDateFormat, kIsoDate, kDateFormatSize);
        TextBufSet(&literalPrefix, sqlType == SQL_DATE ? "{ d '" : sqlType == SQL_TIME ? "{ t '" : "{ ts '");
        TextBufSet(&literalSuffix, "'}");
    }
    if (StrCompareNoCase(displayDateFormat, kOdbcDate) == 0) StrCopyN(displayDateFormat, kIsoDate, kDateFormatSize);
}

int16_t CResultColumn::Bind(SQLHSTMT hstmt) {
    if (IsLong()) return 0;
    if (!Checked(SQLBindCol(hstmt, static_cast<SQLUSMALLINT>(columnNumber), bindingType, valuePointer, bufferSize,
                            &lengthIndicator),
                 hstmt)) {
        return kErrBindCol;
    }
    return 0;
}

// ---------------------------------------------------------------- reading

char* CResultColumn::GetData(int16_t continuation, SQLHSTMT hstmt, int16_t force) {
    bool binary = false;
    if ((sqlType == SQL_LONGVARCHAR || sqlType == SQL_LONGVARBINARY) && dynamic_cast<CPictureColumn*>(ports[kPortOut])) {
        binary = true;
    }
    bindingType = binary ? SQL_C_BINARY : SQL_C_CHAR;
    StatusRef status = StatusWord();
    if (!continuation) {
        receivedLength_ = 0;
        *status = 0;
        // Emptied only when it holds something: most values never use it.
        if (longValue.length != 0 || !longValue.text) TextBufSet(&longValue, "");
        gotAll_ = false;
    } else if (gotAll_) {
        return nullptr;
    }
    if (!valuePointer || bufferSize == 0) return nullptr;
    if (!IsLong() && !force) {
        if (lengthIndicator == SQL_NULL_DATA) *status |= kValueNull;
        if (lengthIndicator < 1) valuePointer[0] = '\0';
        gotAll_ = true;
        return valuePointer;
    }
    SQLLEN ind = 0;
    SQLRETURN rc = SQLGetData(hstmt, static_cast<SQLUSMALLINT>(columnNumber), bindingType, valuePointer,
                              bufferSize, &ind);
    if (rc == SQL_NO_DATA) {
        gotAll_ = true;
        return nullptr;
    }
    if (!Checked(rc, hstmt)) {
        if (columnOwner) columnOwner->deferredError = kErrColAttrSearchable;
        return nullptr;
    }
    lengthIndicator = ind;
    if (ind == SQL_NULL_DATA) {
        *status |= kValueNull;
        valuePointer[0] = '\0';
        gotAll_ = true;
        return valuePointer;
    }
    if (!binary) {
        if (ind != SQL_NO_TOTAL && ind >= 0 && ind < bufferSize) {
            valuePointer[ind] = '\0';
            gotAll_ = true;
            if (continuation && ind == 0) return nullptr;
        } else {
            *status |= kValueTruncated;
            if (!continuation) TextBufSetN(&longValue, valuePointer, bufferSize - 1);
        }
        receivedLength_ += static_cast<int32_t>(std::strlen(valuePointer));
    } else {
        int32_t got = (ind == SQL_NO_TOTAL || ind > bufferSize) ? bufferSize : static_cast<int32_t>(ind);
        receivedLength_ += got;
        if (ind == SQL_NO_TOTAL || ind > bufferSize) {
            *status |= kValueTruncated;
        } else {
            gotAll_ = true;
        }
    }
    return valuePointer;
}

// ---------------------------------------------------------------- storing

int16_t CResultColumn::SetValue(const char* text, int16_t append) {
    if (!text) text = "";
    if (!valuePointer || bufferSize == 0) return kRtEndOfData;
    StatusRef status = StatusWord();
    bool wasNull = lengthIndicator == SQL_NULL_DATA;
    if (!append) {
        writtenLength = 0;
        columnFlags &= ~kColTruncated;
        *status = 0;
    }
    uint16_t room = bufferSize - 1;
    uint16_t at = writtenLength;
    int16_t rc = 0;
    for (const char* p = text; *p; ++p) {
        if (at >= room) {
            columnFlags |= kColChanged | kColTruncated;
            rc = kRtEndOfData;
            break;
        }
        if (valuePointer[at] != *p) columnFlags |= kColChanged;
        valuePointer[at++] = *p;
    }
    if (valuePointer[at] != '\0') columnFlags |= kColChanged;
    valuePointer[at] = '\0';
    writtenLength = at;
    // A NULL column stays NULL only while nothing is written into it.
    if (wasNull && at == 0) {
        *status = kValueNull;
    } else {
        lengthIndicator = at;
        *status &= ~kValueNull;
    }
    if (columnFlags & kColTruncated) *status |= kValueTruncated;
    return rc;
}

// ---------------------------------------------------------------- SQL text

int16_t CResultColumn::AppendColumnTerm(TextBuf* text, const char* op) {
    bool update = StrPrefixCompareNoCase("UPDATE", text->c_str()) == 0;
    CDataStream* stream = Stream();
    auto quoteName = [&](const char* identifier) {
        if (stream) {
            stream->AppendQuotedName(text, identifier);
        } else {
            TextBufAppend(text, identifier);
        }
    };
    if (tableName.length && !update) {
        quoteName(tableName.c_str());
        TextBufAppend(text, ".");
    }
    quoteName(baseColumnName.length ? baseColumnName.c_str() : name);
    TextBufAppend(text, " ");
    bool isNull = lengthIndicator == SQL_NULL_DATA && (!valuePointer || !valuePointer[0]);
    bool canBeNull = (attributes & kAttrNullable) || nullable == SQL_NULLABLE;
    if (op && std::strcmp(op, "=") == 0 && isNull && canBeNull && !update) {
        TextBufAppend(text, "IS NULL");
        return 0;
    }
    TextBufAppend(text, op ? op : "");
    return AppendLiteral(text, 0);
}

// The literal of `value` (an ISO form for dates and times) in *out, with its
// leading blank; 0, or the column's conversion error when the value is no
// valid literal of the column's type.
int16_t CResultColumn::LiteralText(const char* valueIn, std::string* out) {
    std::string value = TrimRight(valueIn ? valueIn : "");
    bool canBeNull = (attributes & kAttrNullable) || nullable == SQL_NULLABLE;
    if (value.empty()) {
        if (canBeNull && (lengthIndicator == SQL_NULL_DATA || !IsTextSqlType(sqlType))) {
            *out = "   NULL";
            return 0;
        }
        switch (sqlType) {
        case SQL_DATE:
            value = "1900-01-01";
            break;
        case SQL_TIME:
            value = "00:00:00";
            break;
        case SQL_TIMESTAMP:
            value = "1900-01-01 00:00:00";
            break;
        default:
            if (!IsTextSqlType(sqlType)) value = "0";
            break;
        }
    }
    std::string prefix = literalPrefix.c_str();
    std::string suffix = literalSuffix.c_str();
    if (IsTextSqlType(sqlType)) {
        *out = " " + Quoted(value);
        return 0;
    }
    auto refuse = [&]() {
        AddErrorInfo(*this, value.c_str());
        return kErrToDriver;
    };
    if (IsDateType(sqlType)) {
        std::string v = Trim(value);
        bool shape = sqlType == SQL_DATE   ? IsIsoDate(v)
                     : sqlType == SQL_TIME ? IsIsoTime(v)
                                           : (v.size() >= 19 && IsIsoDate(v.substr(0, 10)) && v[10] == ' ' &&
                                              IsIsoTime(v.substr(11, 8)) &&
                                              (v.size() == 19 || (v[19] == '.' && AllDigits(v, 20, v.size()))));
        if (!shape) return refuse();
        if (sqlType == SQL_TIMESTAMP) v = v.substr(0, 19);
        char converted[kDtMaxFormatted + 4] = "";
        StrCopyN(converted, v.c_str(), sizeof converted);
        if (ToDisplayFormat(kDateIsoToDriver, converted, 0) != 0) return kErrToDriver;
        *out = " " + prefix + DoubleQuoteOf(converted, prefix) + suffix;
        return 0;
    }
    std::string v = Trim(value);
    if (IsNumericType(sqlType)) {
        if (!IsNumberLiteral(sqlType, v)) return refuse();
    } else if (IsBinaryType(sqlType)) {
        if (!IsHexText(v)) return refuse();
    } else if (prefix.empty() || (prefix.back() != '\'' && prefix.back() != '"')) {
        // A type without quotes of its own takes only what is plainly a number.
        if (!IsNumberLiteral(SQL_DOUBLE, v)) return refuse();
    } else {
        v = DoubleQuoteOf(v, prefix);
    }
    *out = " " + prefix + v + suffix;
    return 0;
}

int16_t CResultColumn::AppendLiteral(TextBuf* text, int32_t start) {
    if (IsLong() && !(columnFlags & kColKey)) {
        TextBufAppend(text, " ?");
        if (CDataStream* stream = Stream()) parameterNumber = ++stream->parameterCounter;
        return 0;
    }
    const char* value = valuePointer ? valuePointer : "";
    int32_t length = StrLength(value);
    if (start < 0) start = 0;
    if (start > length) start = length;
    std::string literal;
    if (int16_t rc = LiteralText(value + start, &literal); rc < 0) return rc;
    TextBufAppend(text, literal.c_str());
    return 0;
}

// One operand of a query condition: typed in the display form for dates,
// quoted or bare, written as a literal of the column's type.
int16_t CResultColumn::AppendOperand(std::string* out, const std::string& raw, bool displayForm) {
    bool ok = false;
    std::string operand = Operand(raw, &ok);
    if (!ok) {
        AddErrorInfo(*this, raw.c_str());
        return kErrSyntax;
    }
    if (displayForm && IsDateType(sqlType)) {
        // Only what a date or time in the display pattern can hold: letters,
        // digits, blanks and the pattern's own separators.
        std::string allowed = std::string(displayDateFormat) + ":.";
        for (char ch : operand) {
            auto u = static_cast<unsigned char>(ch);
            if (std::isalnum(u) || u == ' ') continue;
            if (ch == '%' || allowed.find(ch) == std::string::npos) {
                AddErrorInfo(*this, operand.c_str());
                return kErrFromDisplay;
            }
        }
        char converted[kDtMaxFormatted + 4] = "";
        StrCopyN(converted, operand.c_str(), sizeof converted);
        if (int16_t rc = ToDisplayFormat(kDateDisplayToIso, converted, 1); rc < 0) return rc;
        operand = converted;
    }
    SQLLEN savedIndicator = lengthIndicator;
    lengthIndicator = 0;  // an operand is never the column's NULL
    std::string literal;
    int16_t rc = LiteralText(operand.c_str(), &literal);
    lengthIndicator = savedIndicator;
    if (rc < 0) return rc;
    *out += literal;
    return 0;
}

int16_t CResultColumn::AppendQueryCondition(TextBuf* condition) {
    StatusRef status = StatusWord();
    if ((*status & kValueTruncated) || (columnFlags & kColTruncated)) {
        if (owner) {
            std::string info = std::string("Query  - column ") + name;
            TextBufSet(&owner->currentObject, info.c_str());
        }
        return kErrQueryTruncated;
    }
    std::string value = Trim(valuePointer ? valuePointer : "");
    if (value.empty()) return 0;
    std::string cond = " ";
    std::string lower = Lower(value);
    auto keywordAt = [&](const char* word) {
        size_t n = std::strlen(word);
        return lower.compare(0, n, word) == 0 && lower.size() > n &&
               (static_cast<unsigned char>(lower[n]) <= ' ' || lower[n] == '(' || lower[n] == '\'');
    };
    int16_t rc = 0;
    if (keywordAt("between")) {
        std::string rest = value.substr(7);
        size_t andAt = FindWordOutsideQuotes(rest, "and");
        if (andAt == std::string::npos) {
            AddErrorInfo(*this, value.c_str());
            return kErrSyntax;
        }
        cond += "BETWEEN";
        if ((rc = AppendOperand(&cond, rest.substr(0, andAt), true)) < 0) return rc;
        cond += " AND";
        if ((rc = AppendOperand(&cond, rest.substr(andAt + 3), true)) < 0) return rc;
    } else if (keywordAt("in")) {
        std::string rest = Trim(value.substr(2));
        if (!rest.empty() && rest.front() == '(') {
            if (rest.back() != ')') {
                AddErrorInfo(*this, value.c_str());
                return kErrSyntax;
            }
            rest = rest.substr(1, rest.size() - 2);
        }
        cond += "IN (";
        bool first = true;
        for (const std::string& item : SplitOutsideQuotes(rest, ',')) {
            if (!first) cond += ",";
            first = false;
            if ((rc = AppendOperand(&cond, item, true)) < 0) return rc;
        }
        cond += " )";
    } else if (keywordAt("is")) {
        std::string rest = Lower(Trim(value.substr(2)));
        std::string words;
        for (char c : rest) {
            if (static_cast<unsigned char>(c) <= ' ') {
                if (!words.empty() && words.back() != ' ') words += ' ';
            } else {
                words += c;
            }
        }
        if (words == "null") {
            cond += "IS NULL";
        } else if (words == "not null") {
            cond += "IS NOT NULL";
        } else {
            AddErrorInfo(*this, value.c_str());
            return kErrSyntax;
        }
    } else if (keywordAt("like")) {
        bool ok = false;
        std::string pattern = Operand(value.substr(4), &ok);
        if (!ok) {
            AddErrorInfo(*this, value.c_str());
            return kErrSyntax;
        }
        cond += "LIKE " + Quoted(pattern);
    } else {
        static const char* const kOperators[] = {">=", "<=", "<>", "!=", "=", "<", ">"};
        const char* op = nullptr;
        for (const char* candidate : kOperators) {
            if (value.compare(0, std::strlen(candidate), candidate) == 0) {
                op = candidate;
                break;
            }
        }
        if (op) {
            cond += op;
            cond += " ";
            if ((rc = AppendOperand(&cond, value.substr(std::strlen(op)), true)) < 0) return rc;
        } else if (IsTextSqlType(sqlType) && (qbfModeOf() & (kQbfLikeBefore | kQbfLikeAfter))) {
            std::string pattern;
            if (qbfModeOf() & kQbfLikeBefore) pattern += '%';
            pattern += value;
            if (qbfModeOf() & kQbfLikeAfter) pattern += '%';
            cond += " LIKE " + Quoted(pattern);
        } else {
            cond += " = ";
            if ((rc = AppendOperand(&cond, value, true)) < 0) return rc;
            cond += " ";
        }
    }
    TextBufAppend(condition, cond.c_str());
    return static_cast<int16_t>(cond.size());
}

// ---------------------------------------------------------------- parameters

bool CResultColumn::LongSegmentFor(LongSegment* segment) {
    CDataStream* stream = Stream();
    if (hostPointer && hostLength == 0 && stream && (stream->stateWord & kStateHostBound)) {
        const auto* d = static_cast<const uint8_t*>(hostPointer);
        segment->offset = std::max<int32_t>(LoadI32(d), 0);
        int32_t length = LoadI32(d + 4);
        segment->length = length <= 0 ? kLongSegmentMax : length;
        segment->file = LoadI16(d + 8);
        return true;
    }
    if (longDataFile >= 0) {
        segment->offset = 0;
        segment->length = kLongSegmentMax;
        segment->file = longDataFile;
        return true;
    }
    return false;
}

int16_t CResultColumn::BindParameter(SQLHSTMT hstmt) {
    if (parameterNumber <= 0) return 0;
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLULEN columnSize = precision ? precision : 1;
    SQLSMALLINT digits = sqlType == SQL_TIMESTAMP ? scale : (IsDateType(sqlType) ? 0 : scale);
    if (!IsLong()) {
        // A short value is bound as it stands in the buffer.
        dataAtExec = SQL_NTS;
    } else {
        // Long values go in pieces at execution. The length is that of the
        // file segment, the host's text, the form's value or the column's own;
        // SQLite takes several pieces only when told the whole length first.
        LongSegment segment;
        CDataStream* stream = Stream();
        SQLLEN length = -1;
        if (LongSegmentFor(&segment)) {
            cType = SQL_C_BINARY;
            LONG size = _llseek(segment.file, 0, 2);
            length = std::min<SQLLEN>(std::max<LONG>(size - segment.offset, 0), segment.length);
        } else if (hostPointer && hostLength > 0 && stream && (stream->stateWord & kStateHostBound)) {
            length = StrLength(static_cast<const char*>(hostPointer));
        } else if (stream && (stream->runningAction == 3 || stream->runningAction == 4) && ports[kPortIn]) {
            const char* v = ports[kPortIn]->GetValue(false);
            length = StrLength(v ? v : "");
        } else if (valuePointer) {
            length = StrLength(valuePointer);
        }
        if (length < 0) return kErrLongNoLength;
        if (IsBinaryType(sqlType)) cType = SQL_C_BINARY;
        columnSize = static_cast<SQLULEN>(std::max<SQLLEN>(length, 1));
        dataAtExec = SQL_LEN_DATA_AT_EXEC(length);
    }
    if (!Checked(SQLBindParameter(hstmt, static_cast<SQLUSMALLINT>(parameterNumber), SQL_PARAM_INPUT, cType, sqlType,
                                  columnSize, digits, valuePointer, bufferSize, &dataAtExec),
                 hstmt)) {
        return kErrSetParam;
    }
    return 0;
}

int16_t CResultColumn::PutData(SQLHSTMT hstmt, const char* text, int16_t append) {
    if (!IsLong() || parameterNumber <= 0 || !valuePointer || bufferSize < 4) return kRtEndOfData;
    StatusRef status = StatusWord();
    if (!append) {
        writtenLength = 0;
        columnFlags &= ~kColTruncated;
        *status = 0;
        TextBufSet(&longValue, "");
        SQLPOINTER token = nullptr;
        SQLRETURN rc = SQLParamData(hstmt, &token);
        if (rc != SQL_NEED_DATA) {
            if (!SQL_SUCCEEDED(rc)) Checked(rc, hstmt);
            return kErrParamData;
        }
        if (token != valuePointer) return kErrParamMismatch;
    }
    auto put = [&](const void* data, SQLLEN n) {
        if (!Checked(SQLPutData(hstmt, const_cast<void*>(data), n), hstmt)) {
            dataAtExec = SQL_DATA_AT_EXEC;
            return false;
        }
        return true;
    };
    LongSegment segment;
    if (LongSegmentFor(&segment)) {
        if (_llseek(segment.file, segment.offset, 0) < 0) return kErrLongSeek;
        int32_t remaining = segment.length;
        auto chunk = static_cast<int32_t>((bufferSize - 2) & ~1);
        while (remaining > 0) {
            int32_t want = std::min(chunk, remaining);
            UINT got = _lread(segment.file, valuePointer, static_cast<UINT>(want));
            if (got == static_cast<UINT>(-1)) got = 0;
            if (got > 0 && !put(valuePointer, got)) return kErrSqlPutData;
            remaining -= static_cast<int32_t>(got);
            if (static_cast<int32_t>(got) < want) break;
            columnFlags |= kColTruncated;
        }
    } else {
        const char* p = text ? text : "";
        size_t total = std::strlen(p);
        if (total == 0 && !append) {
            if (!put(nullptr, SQL_NULL_DATA)) return kErrSqlPutData;
            dataAtExec = SQL_NULL_DATA;
            return 0;
        }
        size_t room = bufferSize - 1u;
        size_t at = 0;
        bool first = true;
        while (at < total) {
            size_t n = std::min(room, total - at);
            std::memcpy(valuePointer, p + at, n);
            valuePointer[n] = '\0';
            if (first && at + n < total) {
                columnFlags |= kColTruncated;
                TextBufSetN(&longValue, valuePointer, static_cast<int32_t>(n));
            }
            first = false;
            if (!put(valuePointer, static_cast<SQLLEN>(n))) return kErrSqlPutData;
            at += n;
        }
    }
    if (columnFlags & kColTruncated) *status |= kValueTruncated;
    dataAtExec = SQL_DATA_AT_EXEC;
    return 0;
}

// ---------------------------------------------------------------- dates and defaults

int16_t CColumn::NormalizeTime(char* text, int32_t size) {
    if (!text || size < 9) return -1;
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    int values[3] = {0, 0, 0};
    int count = 0;
    while (count < 3 && std::isdigit(static_cast<unsigned char>(*p))) {
        int digits = 0, v = 0;
        while (digits < 2 && std::isdigit(static_cast<unsigned char>(*p))) {
            v = v * 10 + (*p++ - '0');
            ++digits;
        }
        values[count++] = v;
        if (*p == ':') ++p;
    }
    if (count == 0) return -1;
    if (*p == '.' && count == 3) {
        ++p;
        while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    }
    while (*p == ' ' || *p == '\t') ++p;
    int designator = 0;  // 1 AM, 2 PM
    if (*p == 'p' || *p == 'P' || *p == 'a' || *p == 'A') {
        designator = (*p == 'p' || *p == 'P') ? 2 : 1;
        ++p;
        if (*p == 'm' || *p == 'M') ++p;
    }
    while (*p == ' ' || *p == '\t') ++p;
    if (*p) return -1;
    int hour = values[0];
    if (designator == 2 && hour < 12) hour += 12;
    if (designator == 1 && hour == 12) hour = 0;
    if (hour > 23) return -1;
    int minute = values[1] >= 60 ? 0 : values[1];
    int second = values[2] >= 60 ? 0 : values[2];
    std::snprintf(text, static_cast<size_t>(size), "%02d:%02d:%02d", hour, minute, second);
    return 0;
}

namespace {

// A date read with the pattern "%Y-%m-%d" that is already a whole, valid
// date in that form: the conversion to "%Y-%m-%d" gives it back unchanged,
// so a fetched row need not take the general path for it.
bool IsoDateComesBackUnchanged(const char* text, const char* pattern) {
    if (StrCompareNoCase(pattern, kIsoDate) != 0 && StrCompareNoCase(pattern, kOdbcDate) != 0) return false;
    // Character by character, so that a shorter text ends the test at its end.
    for (int i = 0; i < 10; ++i) {
        bool ok = (i == 4 || i == 7) ? text[i] == '-' : (text[i] >= '0' && text[i] <= '9');
        if (!ok) return false;
    }
    if (text[10] != '\0') return false;
    int year = (text[0] - '0') * 1000 + (text[1] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0');
    int month = (text[5] - '0') * 10 + (text[6] - '0');
    int day = (text[8] - '0') * 10 + (text[9] - '0');
    if (year < 1000 || month < 1 || month > 12 || day < 1) return false;
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

}  // namespace

int16_t CColumn::ToDisplayFormat(int16_t mode, char* text, int16_t useIsoForTimestamp) {
    if (!text) return 0;
    if (sqlType != SQL_DATE && sqlType != SQL_TIME && sqlType != SQL_TIMESTAMP) return 0;
    if (sqlType == SQL_DATE && (mode == kDateDriverToIso || mode == kDateDisplayToIso) &&
        IsoDateComesBackUnchanged(text, mode == kDateDriverToIso ? driverDateFormat : displayDateFormat)) {
        return 0;
    }
    std::string original = text;
    if (TrimRight(original).empty()) return 0;
    int32_t size = std::max<int32_t>(bufferSize, kDtMaxFormatted);
    char out[kDtMaxFormatted + 4] = "";
    int16_t rc = 0;
    if (sqlType == SQL_DATE) {
        rc = ColumnFormatDate(mode, TrimRight(original).c_str(), out, sizeof out, displayDateFormat, driverDateFormat);
        if (rc == 0) StrCopyN(text, out, size);
    } else if (sqlType == SQL_TIME) {
        StrCopyN(out, TrimRight(original).c_str(), sizeof out);
        if (NormalizeTime(out, sizeof out) != 0) {
            rc = FailureOf(mode);
        } else {
            StrCopyN(text, out, size);
        }
    } else if (sqlType == SQL_TIMESTAMP) {
        std::string all = TrimRight(original);
        size_t cut = 0;
        while (cut < all.size() && static_cast<unsigned char>(all[cut]) >= '!') ++cut;
        std::string datePart = all.substr(0, cut);
        std::string timePart = Trim(all.substr(cut).substr(0, kDtMaxFormatted));
        rc = ColumnFormatDate(mode, datePart.c_str(), out, sizeof out, displayDateFormat,
                              useIsoForTimestamp ? kIsoDate : driverDateFormat);
        char time[kDtMaxFormatted + 4] = "00:00:00";
        if (rc == 0 && !timePart.empty()) {
            StrCopyN(time, timePart.c_str(), sizeof time);
            if (NormalizeTime(time, sizeof time) != 0) rc = FailureOf(mode);
        }
        if (rc == 0) {
            std::string joined = std::string(out) + " " + time;
            StrCopyN(text, joined.c_str(), size);
        }
    }
    if (rc != 0) AddErrorInfo(*this, original.c_str());
    return rc;
}

int16_t CResultColumn::SetDefaultValue() {
    const char* d = defaultValue.c_str();
    if (!valuePointer || bufferSize == 0) return 0;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64] = "";
    std::string value;
    if (StrCompareNoCase(d, "CURRENT_TIME") == 0) {
        std::strftime(text, sizeof text, "%H:%M:%S", &local);
        value = text;
    } else if (StrCompareNoCase(d, "CURRENT_DATE") == 0) {
        std::strftime(text, sizeof text, "%Y-%m-%d", &local);
        value = text;
    } else if (StrCompareNoCase(d, "CURRENT_TIMESTAMP") == 0) {
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
        value = text;
    } else if (StrCompareNoCase(d, "NEW_RECNUM") == 0) {
        CDataStream* stream = Stream();
        int32_t next = (stream ? stream->RecordCount() : 0) + 1;
        if (stream && stream->RowFile()) next = stream->RowFile()->MapRecordNumber(next);
        value = std::to_string(next);
    } else if (StrCompareNoCase(d, "CURRENT_USER") == 0) {
        CDataStream* stream = Stream();
        if (stream && stream->dbLink && stream->dbLink->hdbc != SQL_NULL_HDBC) {
            char user[kMaxUserName + 1] = "";
            SQLSMALLINT length = 0;
            if (SQL_SUCCEEDED(SQLGetInfo(stream->dbLink->hdbc, SQL_USER_NAME, user, sizeof user, &length))) {
                value = user;
            }
        }
        if (value.empty()) value = "User";
    } else if (!(columnFlags & kColComputed) && defaultValue.length > 0 && defaultValue.length < bufferSize) {
        TextBuf result;
        if (ColumnExpressions().evalToText &&
            ColumnExpressions().evalToText(*this, d, 0, &result) == 0) {
            value = result.c_str();
        }
    }
    if (value.size() >= bufferSize) value.resize(bufferSize - 1u);
    std::memcpy(valuePointer, value.c_str(), value.size() + 1);
    if (defaultValue.length > 0) {
        *StatusWord() &= ~kValueNull;
        if (lengthIndicator == SQL_NULL_DATA) lengthIndicator = static_cast<SQLLEN>(value.size());
    }
    return 0;
}

// ---------------------------------------------------------------- long data in files

int16_t CResultColumn::WriteHexChunk(LongSegment* segment, char* text) {
    if (!segment || !text) return 0;
    if (segment->offset < 0) segment->offset = 0;
    if (segment->length < 0) segment->length = 0;
    int32_t count = StrLength(text);
    if (sqlType >= SQL_LONGVARBINARY && sqlType <= SQL_BINARY) {
        auto nibble = [](char c) { return c <= '9' ? c - '0' : (c & ~0x20) - 'A' + 10; };
        count /= 2;
        for (int32_t i = 0; i < count; ++i) {
            text[i] = static_cast<char>(nibble(text[2 * i]) << 4 | nibble(text[2 * i + 1]));
        }
    }
    if (count <= segment->offset) {
        segment->offset -= count;
        return 0;
    }
    int32_t skip = segment->offset;
    segment->offset = 0;
    int32_t n = std::min(count - skip, segment->length);
    if (n > 0) {
        UINT written = _lwrite(segment->file, text + skip, static_cast<UINT>(n));
        if (written != static_cast<UINT>(-1)) segment->length -= static_cast<int32_t>(written);
    }
    return 0;
}

int32_t CResultColumn::ReadFileChunk(LongSegment* segment) {
    if (!segment || !valuePointer || bufferSize < 2) return 0;
    int32_t want = std::min<int32_t>(bufferSize - 1, segment->length);
    if (want <= 0) {
        valuePointer[0] = '\0';
        return 0;
    }
    UINT got = _lread(segment->file, valuePointer, static_cast<UINT>(want));
    if (got == static_cast<UINT>(-1)) got = 0;
    valuePointer[got] = '\0';
    segment->length -= static_cast<int32_t>(got);
    return static_cast<int32_t>(got);
}
