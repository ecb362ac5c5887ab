// Parameter substitution: ":name" and ":(type) name" in a statement stand for
// the current value of a control, a data-stream column or a memory variable
// and are replaced by SQL literals of those values before the statement runs.
#include <cctype>
#include <cstring>
#include <regex>

#include "application.h"
#include "cursor.h"
#include "kv/ascii.h"
#include "kvcommon/farstr.h"
#include "object_reference.h"

namespace {

// Turns a statement with named parameters into one with literals. SubstituteParameters scans the
// text, copies what is no parameter, and hands each token to SubstituteParameter, which resolves
// the name, reads the current value and picks its form: a bare number, a quoted text, or a literal
// that TypedLiteral builds through a temporary column. One parameter that cannot be resolved fails
// the whole statement. In design mode a marker is written and no value is looked up.
struct TypeWord {
    const char* word;
    int16_t type;
};
constexpr int16_t kTypeRecnum = 12;
constexpr int16_t kTypeMaxval = -3;
constexpr int16_t kTypeVariable = 2;
constexpr TypeWord kTypeWords[] = {{"char", SQL_CHAR},           {"time", SQL_TIME},      {"date", SQL_DATE},
                                   {"timestamp", SQL_TIMESTAMP}, {"recnum", kTypeRecnum}, {"maxval", kTypeMaxval},
                                   {"variable", kTypeVariable}};
constexpr size_t kMaxDateParameter = 61;

// The unsigned cast is needed because isalnum is undefined for negative char values. Since '-' and
// '.' belong to a name, ":total-5" is one reference, while ":total - 5" is a subtraction.
bool IsReferenceChar(char ch) {
    auto u = static_cast<unsigned char>(ch);
    return std::isalnum(u) || ch == '_' || ch == '$' || ch == '#' || ch == '!' || ch == '.' || ch == '-' || ch == '@' ||
           u >= 128;
}

// The whole text has to match: "1.", ".5" and "-2e3" are numbers, while "", "1,5" and "1 OR 1" are
// not.
bool IsNumber(const std::string& text) {
    static const std::regex number(R"(^\s*[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?\s*$)");
    return std::regex_match(text, number);
}

// Inner quotes are doubled, so O'Brien becomes 'O''Brien' and cannot end the literal early.
std::string QuotedText(const std::string& value) {
    std::string out = "'";
    for (char ch : value) {
        out += ch;
        if (ch == '\'') out += '\'';
    }
    return out + "'";
}

void AddErrorInfo(CRtApplication* app, const char* token) {
    if (!app) return;
    TextBufAppend(&app->currentObject, ",");
    TextBufAppend(&app->currentObject, token);
}

// The literal of `value` as a column of `type` would write it.
int16_t TypedLiteral(CRtApplication* app, const char* connection, int16_t type, uint16_t size, const char* value,
                     bool fromDisplay, std::string* out) {
    ColumnDbLink link;
    if (app) ColumnDbLinkFromDb(&link, *app, connection);
    CResultColumn temp;
    temp.sqlType = type;
    if (temp.UseOwnBuffer(static_cast<uint16_t>(std::max<size_t>(size, std::strlen(value) + 64))) < 0) return -1;
    temp.LoadLiteralAffixes(&link);
    // Checked again once the affixes are loaded, because StrCopyN below is bounded by bufferSize
    // and would cut a longer value.
    if (temp.bufferSize < std::strlen(value) + 2 &&
        temp.UseOwnBuffer(static_cast<uint16_t>(std::strlen(value) + 64)) < 0) {
        return -1;
    }
    StrCopyN(temp.valuePointer, value, temp.bufferSize);
    // Values from controls and memory variables come in display format and are turned to ISO
    // first; values from a stream skip this step.
    if (fromDisplay && (type == SQL_DATE || type == SQL_TIME || type == SQL_TIMESTAMP)) {
        if (std::strlen(value) > kMaxDateParameter) return -1;
        if (temp.ToDisplayFormat(kDateDisplayToIso, temp.valuePointer, 1) < 0) return -1;
    }
    temp.lengthIndicator = 0;
    temp.attributes = kAttrNullable;
    TextBuf text;
    if (temp.AppendLiteral(&text, 0) < 0) return -1;
    *out = text.c_str();
    while (!out->empty() && out->front() == ' ') out->erase(out->begin());
    return 0;
}

}  // namespace

int16_t SubstituteParameter(const char* token, std::string* out, const char* connection, bool, CRtApplication* app) {
    out->clear();
    if (!token || token[0] != ':' || !app) return -1;
    const char* p = token + 1;
    while (*p == ' ') ++p;
    int16_t type = 0;
    bool typed = false;
    // An optional type word such as "(date)" overrides the type found later. Case does not matter,
    // and an unknown word or a missing ")" is an error.
    if (*p == '(') {
        const char* close = std::strchr(p, ')');
        if (!close) return -1;
        std::string word(p + 1, close);
        while (!word.empty() && word.back() == ' ') word.pop_back();
        while (!word.empty() && word.front() == ' ') word.erase(word.begin());
        for (const TypeWord& t : kTypeWords) {
            if (StrCompareNoCase(word.c_str(), t.word) == 0) {
                type = t.type;
                typed = true;
            }
        }
        if (!typed) return -1;
        p = close + 1;
        while (*p == ' ') ++p;
    }
    std::string reference = p;
    if (reference.empty()) return -1;
    // The order sets precedence: a control hides a stream column of the same name, and both hide a
    // memory variable. An object that is a record and not a column stands for its first column.
    int32_t kinds[] = {kRefKindControl, kRefKindStream, kRefKindMemVar};
    CColumn* column = nullptr;
    int32_t found = 0;
    for (int32_t kind : kinds) {
        CRtObject* object = ObjRefResolveForApp(*app, reference.c_str(), kind);
        if (!object) continue;
        column = dynamic_cast<CColumn*>(object);
        if (!column) {
            if (auto* ro = dynamic_cast<CRecordObject*>(object)) column = ro->GetColumn(1);
        }
        if (column) {
            found = kind;
            break;
        }
    }
    if (!column) return -1;
    // The owner reads the column first, so that GetValue below returns the current value.
    if (column->columnOwner) column->columnOwner->ReadColumn(column);
    const char* raw = column->GetValue(false);
    std::string value = raw ? raw : "";
    if (found == kRefKindStream) {
        auto* stream = dynamic_cast<CSqlCursor*>(column->columnOwner);
        if (type == kTypeRecnum) {
            *out = std::to_string(stream ? stream->currentRecord : 0);
            return 0;
        }
        // Gives the value plus one: "41" becomes 42, and an empty value counts as 0 and gives 1.
        if (type == kTypeMaxval) {
            char text[64];
            std::snprintf(text, sizeof text, "%.15g", std::atof(value.c_str()) + 1);
            *out = text;
            return 0;
        }
        // The column's type may be taken over only after the two tests above, because kTypeRecnum
        // is 12, which is also ODBC's SQL_VARCHAR; an untyped VARCHAR column would otherwise yield
        // a record number.
        if (!typed) type = column->sqlType;
        if (column->bufferSize >= column->longDataLimit) return -1;
    } else if (type == kTypeRecnum || type == kTypeMaxval) {
        type = SQL_CHAR;
    } else if (!typed && found == kRefKindMemVar) {
        type = column->sqlType;
    }
    if (value.empty() && !typed && type == 0) return -1;
    // A control's value, or a value asked for as a number, is written bare only
    // when it is one; anything else becomes a quoted text literal, so that text
    // typed into a control never becomes SQL.
    if (type == 0 || type == kTypeVariable) {
        // An untyped NUMERIC stream column also arrives here, since SQL_NUMERIC equals
        // kTypeVariable. " 42 " is written as 42, "42 x" as '42 x'.
        if (IsNumber(value)) {
            *out = kv::Trim(value, kv::kSpaceOnly);
        } else {
            *out = QuotedText(value);
        }
        return 0;
    }
    if (IsTextSqlType(type) || type == SQL_CHAR) {
        if (value.empty() && typed) {
            *out = "''";
            return 0;
        }
    }
    bool fromDisplay = found != kRefKindStream;
    return TypedLiteral(app, connection, type, column->bufferSize, value.c_str(), fromDisplay, out);
}

int16_t SubstituteParameters(const char* connection, const char* statement, TextBuf* out, CRtApplication* app) {
    // Cleared first and filled at the very end, so after an error the caller finds an empty text
    // and not half a statement.
    TextBufSet(out, "");
    if (!statement || !connection) return 0;
    std::string result;
    int16_t count = 0;
    const char* s = statement;
    size_t n = std::strlen(s);
    for (size_t i = 0; i < n;) {
        char ch = s[i];
        if (ch == '\'' || ch == '"') {
            // Quoted texts and names pass unchanged, doubled quotes included.
            size_t j = i + 1;
            while (j < n) {
                if (s[j] == ch) {
                    if (j + 1 < n && s[j + 1] == ch) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // A quote that is never closed is an error, since the scan could not tell text from
            // parameters behind it.
            if (j >= n) return kLexErrBadGroup;
            result.append(s + i, j + 1 - i);
            i = j + 1;
            continue;
        }
        if (ch == ':' && i + 1 < n && s[i + 1] == ':') {
            // A cast ("value::type") names no parameter.
            result += "::";
            i += 2;
            while (i < n && IsReferenceChar(s[i])) result += s[i++];
            continue;
        }
        if (ch != ':') {
            result += ch;
            ++i;
            continue;
        }
        // A token is the colon, optional blanks, an optional "(type)" and the name, so ":(date)
        // due" is taken as a whole.
        size_t j = i + 1;
        while (j < n && s[j] == ' ') ++j;
        if (j < n && s[j] == '(') {
            const char* close = std::strchr(s + j, ')');
            if (!close) return -1;
            j = static_cast<size_t>(close - s) + 1;
            while (j < n && s[j] == ' ') ++j;
        }
        while (j < n && (IsReferenceChar(s[j]) || s[j] == '*')) ++j;
        // When no name follows, the blanks were skipped for nothing; trimming leaves ":", which
        // SubstituteParameter refuses.
        std::string token(s + i, j - i);
        while (!token.empty() && token.back() == ' ') token.pop_back();
        ++count;
        if (app && app->designMode == 1) {
            result += "? ";
        } else {
            std::string literal;
            if (SubstituteParameter(token.c_str(), &literal, connection, true, app) < 0) {
                AddErrorInfo(app, token.c_str());
                return -1;
            }
            result += literal;
        }
        i = j;
    }
    TextBufSet(out, result.c_str());
    return count;
}
