// The SQL text of a column's values: literals of the column's type and query
// conditions.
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
#include "column_odbc_shared.h"
#include "data_stream.h"
#include "db_global.h"
#include "kvcommon/farstr.h"
#include "kvcommon/quoting.h"
#include "kvlib/database.h"
#include "kvutl/dates.h"
#include "record_layout.h"
#include "row_files.h"
#include "win/kernel.h"

using namespace column_odbc;

// Turns a column's buffered value into SQL text along two routes. AppendColumnTerm writes name,
// operator and value, leaving the value to AppendLiteral; AppendQueryCondition parses what a user
// typed as a query and hands the operands to AppendOperand. Both routes meet in LiteralText, which
// picks the written form by sqlType, except that long values become parameter marks and LIKE
// patterns are quoted directly. lengthIndicator tells NULL from empty text, and AppendOperand
// overrides it for the length of one call. A negative result is an error.
int16_t CResultColumn::AppendColumnTerm(TextBuf* text, const char* op) {
    // Text that starts with UPDATE gets a bare column name and no IS NULL form, so a NULL comes
    // out as "= NULL", as an assignment needs.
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
    // Text in the buffer outweighs a NULL indicator; both must agree before the value counts as
    // NULL.
    bool isNull = lengthIndicator == SQL_NULL_DATA && (!valuePointer || !valuePointer[0]);
    bool canBeNull = (attributes & kAttrNullable) || nullable == SQL_NULLABLE;
    // Comparing with = NULL is never true in SQL, hence the separate form. A column that cannot be
    // NULL goes on to its literal.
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
        // An empty number or date in a nullable column is NULL whatever the indicator says, but
        // empty text is NULL only if the indicator says so; otherwise it becomes ''.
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
        // For a timestamp the length test comes first because the later tests index into the text:
        // "2024-03-05 14:30:00.123" has its date in 0 to 9, a blank at 10, the time in 11 to 18
        // and a fraction after the point at 19.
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
        // A number may have an empty prefix and so no quotes around it; this syntax check is what
        // keeps other text out of the statement.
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
    // A long column outside the key is not written out but marked for binding. The counter is
    // shared by the stream's columns, so numbers follow the order of the marks in the text, which
    // is how ODBC numbers parameters.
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
            // With a pattern such as DD/MM/YYYY, 05/03/2024 passes and 05-03-2024 stops at the
            // first hyphen; a percent sign is refused even if the pattern has one.
            if (ch == '%' || allowed.find(ch) == std::string::npos) {
                AddErrorInfo(*this, operand.c_str());
                return kErrFromDisplay;
            }
        }
        char converted[kDtMaxFormatted + 4] = "";
        StrCopyN(converted, operand.c_str(), sizeof converted);
        // Rewrites the buffer in place; LiteralText accepts dates only in ISO form.
        if (int16_t rc = ToDisplayFormat(kDateDisplayToIso, converted, 1); rc < 0) return rc;
        operand = converted;
    }
    // With the indicator at 0, an empty operand for a nullable text column becomes '' and not
    // NULL. It is restored before the result is tested, so an error leaves it unchanged too.
    SQLLEN savedIndicator = lengthIndicator;
    lengthIndicator = 0;  // an operand is never the column's NULL
    std::string literal;
    int16_t rc = LiteralText(operand.c_str(), &literal);
    lengthIndicator = savedIndicator;
    if (rc < 0) return rc;
    *out += literal;
    return 0;
}

// Appends the condition from its operator on, without a column name, and only after the operands
// have converted, so an error leaves condition as it was. Returns the number of characters added,
// 0 for a blank value.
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
    std::string lower = kv::LowerAscii(value);
    // A keyword needs a blank, bracket or quote after it: "in(1,2)" is a list, while "inches" and
    // a lone "in" are plain values.
    auto keywordAt = [&](const char* word) {
        size_t n = std::strlen(word);
        return lower.compare(0, n, word) == 0 && lower.size() > n &&
               (static_cast<unsigned char>(lower[n]) <= ' ' || lower[n] == '(' || lower[n] == '\'');
    };
    int16_t rc = 0;
    if (keywordAt("between")) {
        std::string rest = value.substr(7);
        // "between 5 and 10" leaves " 5 and 10" with the word at 3; the operands are what precedes
        // it and what follows from 6. A quoted "and" does not split.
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
        // Brackets are optional, but an opening one needs its partner. A lone "(" fails that test,
        // so the substring below has at least two characters to take off.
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
        // Case and runs of blanks are evened out, so "IS  NOT   NULL" matches; the typed text
        // itself is not copied into the condition.
        std::string rest = kv::LowerAscii(Trim(value.substr(2)));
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
        // The pattern is quoted as text whatever the column's type, and its % and _ keep their
        // wildcard meaning.
        bool ok = false;
        std::string pattern = Operand(value.substr(4), &ok);
        if (!ok) {
            AddErrorInfo(*this, value.c_str());
            return kErrSyntax;
        }
        cond += "LIKE " + Quoted(pattern);
    } else {
        // Longer operators come first: with "<" ahead of "<=", "<=5" would leave "=5" as its
        // operand.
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
