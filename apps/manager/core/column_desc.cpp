// The columns of a table that an import or export creates, and the "Create
// Table" statement written from them with the target's own types.
#include <algorithm>

#include "data_objects.h"
#include "kvlib/database.h"
#include "kvlib/streams.h"
#include "odbc_headers.h"
#include "transfer.h"
#include "win/user.h"

namespace narvel {

namespace {

constexpr int16_t kKindGeneric = 4;
constexpr int32_t kExecuteAtBuild = 4096;

}  // namespace

// Every failure gives an empty string, so callers can put the result on both sides of a name
// without testing it. The quote comes from the driver itself, asked on the ODBC connection that
// the run-time keeps under this database name.
std::string IdentifierQuote(const std::string& databaseName) {
    if (databaseName.empty()) return "";
    intptr_t value = 0;
    if (KVGETHANDLE(GetRuntimeAppHandle(), databaseName.c_str(), &value, kDbHandleConnection) < 0 || !value) return "";
    char quote[128] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(
            SQLGetInfo(reinterpret_cast<SQLHDBC>(value), SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &length)))
        return "";
    if (length <= 0) return "";
    std::string text = quote;
    // A driver without quoting reports a blank.
    if (text == " ") return "";
    return text;
}

// The connection is looked up before the entries are cleared, so a failed call keeps the old
// columns, although m_database already has the new name.
int16_t CColumnDescArray::Load(const std::string& database, bool quoteWanted, bool mapTypes) {
    m_database = database;
    intptr_t value = 0;
    int16_t rc = KVGETHANDLE(GetRuntimeAppHandle(), database.c_str(), &value, kDbHandleConnection);
    if (rc < 0) return rc;
    m_connection = value;
    m_entries.clear();
    m_quote = quoteWanted ? IdentifierQuote(database) : "";
    m_mapTypes = mapTypes;
    return 0;
}

// In live mode the count is the one CreateFromStream took from the cursor; otherwise it is the
// number of loaded entries.
int32_t CColumnDescArray::GetCount() const { return m_live ? m_liveCount : static_cast<int32_t>(m_entries.size()); }

// Columns count from 1, and anything outside 1 to GetCount() gives -1. In live mode each call asks
// the run-time again, and `out` is written only when that succeeds.
int16_t CColumnDescArray::GetAt(int32_t column, CColumnDesc* out) const {
    if (column < 1 || column > GetCount()) return -1;
    if (!m_live) {
        *out = m_entries[static_cast<size_t>(column - 1)];
        return 0;
    }
    KVCOLINFO info{};
    int16_t rc = KVGETCOLINFO(m_liveStream, &info, static_cast<int16_t>(column));
    if (rc < 0) return rc;
    out->name = info.name;
    out->sqlType = info.sqlType;
    out->precision = static_cast<int32_t>(info.precision);
    out->scale = info.scale;
    return 0;
}

int16_t CColumnDescArray::CreateFromStream(RtHandle stream) {
    // Live mode has to be on before CreateTargetTable runs, because BuildStatement reads its
    // columns through GetCount and GetAt.
    m_live = true;
    m_liveStream = stream;
    KVCURSORINFO info{};
    int16_t rc = KVGETCURSORINFO(stream, &info);
    m_liveCount = rc < 0 ? 0 : info.s_ncols;
    // A failed cursor query counts as no columns. Stopping here matters because BuildStatement
    // closes its parenthesis only after a last column.
    if (m_liveCount <= 0) return -1;
    return CreateTargetTable();
}

// `out` is written only when every column found a type; otherwise `failedColumn`, if given, gets
// the 1-based number of the first column without one.
int16_t CColumnDescArray::BuildStatement(std::string* out, int32_t* failedColumn) const {
    std::string text = "Create Table " + QuoteQualifiedName(m_tableName, m_quote) + " ( ";
    int32_t count = GetCount();
    for (int32_t n = 1; n <= count; ++n) {
        CColumnDesc column;
        CTypeInfo type;
        bool found = GetAt(n, &column) >= 0 && m_types;
        if (found) {
            // The type map chooses among generic types, so the column's SQL
            // type is named by its generic name first.
            found = m_mapTypes ? m_types->MapType(GenericNameOfSqlType(column.sqlType), column.precision,
                                                  static_cast<int16_t>(column.scale), &type) >= 0
                               : m_types->FindBySqlType(column.sqlType, &type);
        }
        if (!found) {
            if (failedColumn) *failedColumn = n;
            return -1;
        }
        text += m_quote + column.name + m_quote + " " + type.typeName;
        int32_t precision = column.precision;
        // The precision is only ever lowered to the target type's size: 4000 against a size of 255
        // gives " ( 255 ) " for paramKind 2. Kind 1 adds the scale, as in " ( 10, 2 ) ", and other
        // kinds take no parameters.
        if (type.size < precision) precision = type.size;
        if (type.paramKind == 1) {
            text += " ( " + std::to_string(precision) + ", " + std::to_string(column.scale) + " ) ";
        } else if (type.paramKind == 2) {
            text += " ( " + std::to_string(precision) + " ) ";
        }
        text += n < count ? " , " : " ) ";
    }
    *out = text;
    return 0;
}

int16_t CColumnDescArray::CreateTargetTable() {
    std::string statement;
    if (BuildStatement(&statement) < 0) {
        MessageBox(0, "Error no appropriate datatype Available", nullptr, MB_OK);
        return -1;
    }
    RtHandle stream = 0;
    if (KVCREATEDATASTREAM(GetRuntimeAppHandle(), "CreateTbl", 0, 0, &stream) < 0) return -1;
    int16_t rc =
        KVBUILD(stream, statement.c_str(), kKindGeneric, m_database.c_str(), kExecuteAtBuild, nullptr, nullptr);
    // The build itself executes the statement, so the stream has no further use and is deleted
    // whatever the result.
    KVDELETEDATASTREAM(stream);
    // The entries go only after success; a failed creation keeps them.
    if (rc >= 0) m_entries.clear();
    return rc;
}

}  // namespace narvel
