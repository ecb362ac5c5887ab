// The datatype cache and the CREATE TABLE rewrite.
#include "type_map.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "data_stream.h"
#include "kvlib/bindings.h"
#include "script.h"

namespace narvel {

namespace {

// Translates between generic type names, ODBC type numbers and the native names of the connected
// source. Load fills the cache row by row through Add, the Find methods search it, and MapType
// walks an order of substitutes until a cached type fits. BuildCreateTable reads a statement token
// by token and replaces each column's type with the result. Searches take the first match, so the
// order of loading decides between native types that share a number. With an empty cache no type
// is found and the rewrite gives -1.
struct GenericType {
    const char* name;
    int16_t sqlType;
};
// Searched in both directions, so names and numbers must each be unique. Dates use the ODBC 2
// numbers 9, 10 and 11; a source that reports the ODBC 3 number 91 for a date gets an empty
// generic name.
constexpr GenericType kGenericTypes[] = {
    {"Character", 1},      {"Numeric", 2},    {"Decimal", 3},      {"Integer", 4},  {"Smallint", 5},
    {"Float", 6},          {"Real", 7},       {"Double", 8},       {"Varchar", 12}, {"Date", 9},
    {"Time", 10},          {"TimeStamp", 11}, {"LongVarChar", -1}, {"Binary", -2},  {"VarBinary", -3},
    {"LongVarBinary", -4}, {"BigInt", -5},    {"TinyInt", -6},     {"Bit", -7},
};

// Folds ASCII letters only and does not depend on the locale; bytes above 127 must match exactly.
bool SameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// One candidate of the mapping: a SQL type and its size test.
enum class Test { None, AtLeast, Greater };
struct Candidate {
    int16_t sqlType;
    Test test;
};

}  // namespace

std::string GenericNameOfSqlType(int16_t sqlType) {
    for (const GenericType& g : kGenericTypes)
        if (g.sqlType == sqlType) return g.name;
    return "";
}

bool SqlTypeOfGenericName(const std::string& name, int16_t* sqlType) {
    for (const GenericType& g : kGenericTypes) {
        if (SameNoCase(name, g.name)) {
            *sqlType = g.sqlType;
            return true;
        }
    }
    return false;
}

// "precision,scale" gives 1, "length" gives 2 and an empty text gives 0.
int16_t ParamKindOf(const std::string& createParams) {
    if (createParams.empty()) return 0;
    return createParams.find(',') != std::string::npos ? 1 : 2;
}

void CTypeMap::Add(const std::string& typeName, int16_t sqlType, int32_t size, const std::string& createParams) {
    CTypeInfo info;
    info.typeName = typeName;
    info.sqlType = sqlType;
    // Ten characters are just enough for the comma test: in "precision,scale" the comma is the
    // tenth character, so the type still gets kind 1.
    info.paramKind = ParamKindOf(createParams.substr(0, 10));
    info.size = size;
    info.genericName = GenericNameOfSqlType(sqlType);
    m_types.push_back(info);
}

int16_t CTypeMap::Load(const char* databaseName) {
    // A filled cache is kept whatever databaseName says, so RemoveAll must come before loading the
    // types of another source.
    if (!m_types.empty()) return 1;
    CDataStreamObject stream;
    int16_t rc = stream.Create("", 0);
    if (rc < 0) return rc;
    rc = stream.Build(" ", databaseName, 9, 0);
    if (rc < 0) return rc;
    // A failed open is not reported as an error: the result is 1 and the cache stays empty, so the
    // next Load tries again.
    if (stream.Open() != 0) return 1;
    // Each row is read into the caller's buffers of the four columns.
    int32_t row = 1;
    do {
        // Cleared for each row, so a column that delivers nothing reads as an empty text or 0 and
        // not as the value of the row before.
        char name[33] = {}, type[12] = {}, size[12] = {}, params[12] = {};
        int32_t indicator = 0;
        stream.ReadColumn(row, 1, kBindChar, name, sizeof name, &indicator);
        stream.ReadColumn(row, 2, kBindChar, type, sizeof type, &indicator);
        stream.ReadColumn(row, 3, kBindChar, size, sizeof size, &indicator);
        // Columns 4 and 5 of ODBC's type information, the literal prefix and suffix, are not
        // needed.
        stream.ReadColumn(row, 6, kBindChar, params, sizeof params, &indicator);
        std::string typeName = name;
        TrimTrailingBlanks(&typeName);
        Add(typeName, static_cast<int16_t>(std::atoi(type)), static_cast<int32_t>(std::strtol(size, nullptr, 10)),
            params);
        ++row;
    } while (stream.Fetch(0, 0) == 0);
    return 1;
}

bool CTypeMap::FindByName(const std::string& typeName, CTypeInfo* out) const {
    for (const CTypeInfo& t : m_types) {
        if (SameNoCase(t.typeName, typeName)) {
            // The caller's generic name survives the copy of the other fields, unlike in
            // FindByGenericName, which replaces the whole structure.
            std::string generic = out->genericName;
            *out = t;
            out->genericName = generic;
            return true;
        }
    }
    return false;
}

bool CTypeMap::FindByGenericName(const std::string& genericName, CTypeInfo* out) const {
    for (const CTypeInfo& t : m_types) {
        // Types without a generic name are passed over, or an empty argument would match them.
        if (!t.genericName.empty() && SameNoCase(t.genericName, genericName)) {
            *out = t;
            return true;
        }
    }
    return false;
}

bool CTypeMap::FindBySqlType(int16_t sqlType, CTypeInfo* out) const {
    for (const CTypeInfo& t : m_types) {
        if (t.sqlType == sqlType) {
            std::string generic = out->genericName;
            *out = t;
            out->genericName = generic;
            return true;
        }
    }
    return false;
}

// Tries the candidates in order and leaves out untouched when it returns -1. For Numeric, size 5,
// scale 0, on a source with Smallint of size 5 and Integer of size 10, the test 5 > 5 fails and 10
// >= 5 holds, so Integer is taken.
int16_t CTypeMap::MapType(const std::string& genericName, int32_t size, int16_t scale, CTypeInfo* out) const {
    int16_t sqlType = 0;
    if (!SqlTypeOfGenericName(genericName, &sqlType)) return -1;
    constexpr Test N = Test::None, GE = Test::AtLeast;
    std::vector<Candidate> order;
    switch (sqlType) {
    case 1:
        order = {{1, GE}, {12, GE}, {-1, N}};
        break;
    case 12:
        order = {{12, GE}, {1, GE}, {-1, N}};
        break;
    case 2:
    case 3:
        // Integer types come first only without a scale, as they would lose the fraction. Smallint
        // must be larger than the size asked for: its five digits end at 32767, so it cannot hold
        // every five-digit number.
        if (scale == 0) order = {{5, Test::Greater}, {4, GE}};
        order.insert(order.end(), {{2, GE}, {3, GE}, {8, N}, {6, N}, {7, N}, {1, GE}, {12, GE}});
        break;
    case 5:
        // Smallint tries itself and then falls into Integer's list.
        order = {{5, N}};
        [[fallthrough]];
    case 4:
        order.insert(order.end(), {{4, N}, {8, N}, {2, N}, {3, N}, {7, N}, {6, N}, {1, N}});
        break;
    case 6:
    case 7:
        order = {{7, N}, {8, N}, {6, N}, {2, N}, {3, N}, {4, N}, {1, N}};
        break;
    case 8:
        order = {{8, N}, {2, N}, {3, N}, {7, N}, {6, N}, {4, N}, {1, N}};
        break;
    case 9:
        order = {{9, N}, {11, N}, {1, GE}, {12, GE}};
        break;
    case 10:
        order = {{10, N}, {1, GE}, {12, GE}};
        break;
    case 11:
        order = {{11, N}, {9, N}, {1, N}, {12, N}};
        break;
    // BuildCreateTable looks for a native type of the generic name before it calls MapType, so for
    // that caller this list serves sources without a Bit type.
    case -7:
        order = {{1, N}, {12, N}};
        break;
    default:
        order = {{sqlType, N}};
        break;
    }
    for (const Candidate& c : order) {
        CTypeInfo found;
        // Sees the first cached type of this number only; if that one fails the size test, the
        // search moves on to the next candidate.
        if (!FindBySqlType(c.sqlType, &found)) continue;
        if (c.test == Test::AtLeast && !(found.size >= size)) continue;
        if (c.test == Test::Greater && !(found.size > size)) continue;
        *out = found;
        // FindBySqlType leaves the generic name empty here. It is set to the type chosen, so a
        // Numeric stored as Integer comes back as "Integer".
        out->genericName = GenericNameOfSqlType(found.sqlType);
        return 0;
    }
    return -1;
}

// ---------------------------------------------------------------- CREATE TABLE

namespace {

bool IsName(int16_t code) { return code == kTokWord || code == kTokQuoted; }

// With a double quote as the quote, dbo.my table becomes "dbo"."my table"; without a quote the dot
// and the blank both become underscores, giving dbo_my_table.
std::string NamePart(const CreateTableContext& c, const std::string& text) {
    return c.quote.empty() ? MakeIdentifier(text) : QuoteQualifiedName(text, c.quote);
}

}  // namespace

// The new text is built in a local string and handed over on success only. On -1 out is empty, or
// unchanged when mapping is off or there is no type map.
int16_t BuildCreateTable(const CreateTableContext& c, const std::string& statement, std::string* out) {
    if (!c.mapDatatypes || !c.types) return -1;
    out->clear();
    CScriptTokenizer scan;
    scan.SetText(statement);
    std::string t;
    if (scan.NextToken(&t) != kTokCreate) return -1;
    if (scan.NextToken(&t) != kTokTable) return -1;
    std::string text = "CREATE TABLE ";
    int16_t code = scan.NextToken(&t);
    // The table name may come in several tokens, which are joined without blanks. The first token
    // that is neither a name nor a lone quote character ends it, and it must be the opening
    // parenthesis.
    for (;; code = scan.NextToken(&t)) {
        if (IsName(code)) {
            text += NamePart(c, t);
        } else if (t.size() == 1 && !c.quote.empty() && t[0] == c.quote[0] &&
                   code == static_cast<unsigned char>(t[0])) {
            text += c.quote;
        } else {
            break;
        }
    }
    text += " " + t + " ";
    if (code != '(') return -1;
    const bool simba = SameNoCase(c.driverName, "SIMBA.DLL");
    for (;;) {
        code = scan.NextToken(&t);
        if (!IsName(code)) return -1;
        text += NamePart(c, t) + " ";
        std::string type, length, scale;
        if (scan.NextToken(&type) != kTokWord) return -1;
        code = scan.NextToken(&t);
        if (code == '(') {
            if (scan.NextToken(&length) != kTokNumber) return -1;
            code = scan.NextToken(&t);
            if (code == ',') {
                if (scan.NextToken(&scale) != kTokNumber) return -1;
                code = scan.NextToken(&t);
            }
            if (code != ')') return -1;
            code = scan.NextToken(&t);
        }
        CTypeInfo native;
        // An exact generic match wins without a look at the size. Otherwise MapType gets the
        // numbers of the statement, and a missing length or scale counts as 0.
        if (!c.types->FindByGenericName(type, &native) &&
            c.types->MapType(type, std::atoi(length.c_str()), static_cast<int16_t>(std::atoi(scale.c_str())), &native) <
                0)
            return -1;
        text += native.typeName;
        // Parameters go with the type only as far as the statement gave them:
        // an empty "(,)" or "(10,)" is no type a data source would take.
        if (!length.empty() && native.paramKind != 0) {
            text += "(" + length;
            // Numeric(10,2) keeps both numbers for a type of kind 1 and is cut to (10) for a type
            // of kind 2.
            if (native.paramKind == 1 && !scale.empty()) text += "," + scale;
            text += ")";
        }
        // For this driver whatever follows the type is dropped up to the comma or parenthesis, so
        // "not null" does not reach it; for other drivers it is copied token by token.
        if (simba) {
            while (code != ',' && code != ')' && code != kTokEnd) code = scan.NextToken(&t);
            if (code != kTokEnd) text += t;
        } else {
            for (;; code = scan.NextToken(&t)) {
                if (code == kTokEnd) {
                    *out = text;
                    return 1;
                }
                text += " " + t;
                if (code == ',' || code == ')') break;
            }
        }
        if (code == ')') {
            *out = text;
            return 1;
        }
    }
}

// ---------------------------------------------------------------- text helpers

void TrimTrailingBlanks(std::string* text) {
    // Removes blanks only, not tabs; a text of nothing but blanks becomes empty.
    size_t end = text->find_last_not_of(' ');
    text->erase(end == std::string::npos ? 0 : end + 1);
}

// Splits at each dot and quotes the parts separately, empty ones too, so that the dots stay
// outside the quotes as separators.
std::string QuoteQualifiedName(const std::string& name, const std::string& quote) {
    if (quote.empty()) return name;
    std::string out;
    size_t start = 0;
    for (;;) {
        size_t dot = name.find('.', start);
        out += quote + name.substr(start, dot == std::string::npos ? std::string::npos : dot - start) + quote;
        if (dot == std::string::npos) break;
        out += ".";
        start = dot + 1;
    }
    return out;
}

// Replaces byte by byte, so the length stays the same: "order no." becomes "order_no_". Different
// names can end up equal.
std::string MakeIdentifier(const std::string& name) {
    std::string out = name;
    for (char& ch : out) {
        bool keep = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
        if (!keep) ch = '_';
    }
    return out;
}

}  // namespace narvel
