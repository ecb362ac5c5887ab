// The connected data source's native types, read at connect, and the
// mapping of the manager's generic type names onto them for CREATE TABLE
// statements and for the table design, import and export commands. Also the
// small text helpers that quote or clean identifiers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace narvel {

struct CTypeInfo {
    std::string typeName;
    int16_t sqlType = 0;
    // 0 no parameter, 1 length and scale, 2 one parameter.
    int16_t paramKind = 0;
    int32_t size = 0;
    std::string genericName;
};

// The generic name of an ODBC SQL type ("" when it has none), and the SQL
// type of a generic name (false when it is none).
std::string GenericNameOfSqlType(int16_t sqlType);
bool SqlTypeOfGenericName(const std::string& name, int16_t* sqlType);
// The parameter kind of a CREATE_PARAMS text.
int16_t ParamKindOf(const std::string& createParams);

class CTypeMap {
public:
    // Reads the data source's type information once; 1, or the build's
    // negative result.
    int16_t Load(const char* databaseName);
    void Add(const std::string& typeName, int16_t sqlType, int32_t size, const std::string& createParams);
    bool FindByName(const std::string& typeName, CTypeInfo* out) const;
    bool FindByGenericName(const std::string& genericName, CTypeInfo* out) const;
    bool FindBySqlType(int16_t sqlType, CTypeInfo* out) const;
    // 0 or more when a native type fits the generic type of that size and
    // scale, -1 otherwise.
    int16_t MapType(const std::string& genericName, int32_t size, int16_t scale, CTypeInfo* out) const;
    void RemoveAll() { m_types.clear(); }
    const std::vector<CTypeInfo>& Types() const { return m_types; }

private:
    std::vector<CTypeInfo> m_types;
};

// What a CREATE TABLE rewrite needs to know of the connection.
struct CreateTableContext {
    const CTypeMap* types = nullptr;
    std::string quote;       // the identifier quote, "" when names are not quoted
    std::string driverName;  // SQL_DRIVER_NAME
    bool mapDatatypes = true;
};
// Rewrites a CREATE TABLE statement written with generic type names into the
// data source's own: 1, or -1 when the statement is to be sent as written.
int16_t BuildCreateTable(const CreateTableContext& context, const std::string& statement, std::string* out);

void TrimTrailingBlanks(std::string* text);
std::string QuoteQualifiedName(const std::string& name, const std::string& quote);
std::string MakeIdentifier(const std::string& name);

}  // namespace narvel
