// GenerateNewCode: reads a counter column and increments it in one
// transaction, so that two clients of one server never get the same code;
// the code (the value before the increment) is assigned only once both
// statements are committed.
#include <cstdlib>
#include <string>
#include <vector>

#include "action_list.h"
#include "application.h"
#include "data_stream.h"
#include "db_global.h"
#include "db_sql.h"
#include "entry_layer.h"
#include "kv/ascii.h"
#include "kvlib/streams.h"
#include "memvar_table.h"
#include "rt_registry.h"

namespace {

constexpr int16_t kStatementSelect = 3;
constexpr int16_t kStatementGeneric = 4;
constexpr int32_t kAccessSubstitute = 0x4000;
constexpr char kDefaultAssignTo[] = "@$ProjectP1";

// The temporary stream, deleted on every path.
class TemporaryStream {
public:
    explicit TemporaryStream(RtHandle handle) : handle_(handle) {}
    ~TemporaryStream() {
        if (handle_) KVDELETEDATASTREAM(handle_);
    }
    RtHandle handle() const { return handle_; }

private:
    RtHandle handle_;
};

// The connection's transaction for the two statements: one of its own under
// auto-commit, or the application's open transaction, which it joins and
// leaves to the application.
class CodeTransaction {
public:
    explicit CodeTransaction(SQLHDBC hdbc) : hdbc_(hdbc) {
        SQLULEN autoCommit = SQL_AUTOCOMMIT_ON;
        SQLGetConnectAttr(hdbc_, SQL_ATTR_AUTOCOMMIT, &autoCommit, 0, nullptr);
        own_ = autoCommit == SQL_AUTOCOMMIT_ON;
        if (own_) {
            SQLSetConnectAttr(hdbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                              SQL_IS_UINTEGER);
        }
    }
    ~CodeTransaction() {
        if (!own_) return;
        if (!done_) SQLEndTran(SQL_HANDLE_DBC, hdbc_, SQL_ROLLBACK);
        SQLSetConnectAttr(hdbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER);
    }
    // 0 when committed (or left to the application's transaction), else -1
    // after a rollback.
    int16_t Commit() {
        if (!own_) return 0;
        SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, hdbc_, SQL_COMMIT);
        if (SQL_SUCCEEDED(rc)) {
            done_ = true;
            return 0;
        }
        return -1;
    }
    void Rollback() {
        if (!own_ || done_) return;
        SQLEndTran(SQL_HANDLE_DBC, hdbc_, SQL_ROLLBACK);
        done_ = true;
    }

private:
    SQLHDBC hdbc_;
    bool own_ = false;
    bool done_ = false;
};

bool IsPostgres(const CDbConnection& connection) {
    return kv::UpperAscii(connection.dbmsName).find("POSTGRES") != std::string::npos;
}

}  // namespace

int16_t CActionList::GenerateNewCode(const char* group) {
    std::vector<std::string> args = group ? SplitOuter(group, ',') : std::vector<std::string>{};
    auto arg = [&](size_t n) { return n < args.size() ? args[n] : std::string(); };
    std::string table = arg(0), column = arg(1), where = arg(2), incrementText = arg(3), assignTo = arg(4);
    if (table.empty()) {
        Trace("Error : Invalid action parameters Expecting TableName");
        return kErrExpectingTable;
    }
    if (column.empty()) {
        Trace("Error : Invalid action parameters Expecting ColumnName");
        return kErrExpectingColumn;
    }
    int32_t increment =
        incrementText.empty() ? 1 : static_cast<int32_t>(std::strtol(incrementText.c_str(), nullptr, 10));
    if (assignTo.empty()) assignTo = kDefaultAssignTo;

    auto* global = static_cast<CDbGlobal*>(app_->dbGlobal.get());
    CDbConnection* connection = global ? global->FindConnection(nullptr) : nullptr;
    if (!connection) return kErrNewCodeNoConnection;

    std::string select = "SELECT " + column + " FROM " + table;
    if (!where.empty()) select += " WHERE " + where;
    // A locking read where the server has one; SQLite locks the database for
    // the write, and a second writer fails there instead.
    if (IsPostgres(*connection)) select += " FOR UPDATE";
    std::string update = "UPDATE " + table + " SET " + column + " = " + column + " + " + std::to_string(increment);
    if (!where.empty()) update += " WHERE " + where;

    RtHandle handle = 0;
    if (int16_t rc = KVCREATEDATASTREAM(app_->handle, kNewCodeStream, kStreamCursor, 0, &handle); rc < 0) return rc;
    TemporaryStream stream(handle);
    CodeTransaction transaction(connection->hdbc);
    int16_t rc = KVBUILD(handle, select.c_str(), kStatementSelect, connection->connectionName, kAccessSubstitute,
                         nullptr, nullptr);
    if (rc < 0) {
        Trace("Error : GenerateNewCode error building statement");
        return rc;
    }
    rc = KVOPEN(handle, "");
    if (rc < 0) return rc;
    auto* cursor = dynamic_cast<CDataStream*>(RtHandleLookup(handle, kKindStream));
    CColumn* first = cursor ? cursor->GetColumn(1) : nullptr;
    const char* read = first ? first->GetValue(false) : nullptr;
    std::string code = read ? read : "";

    rc = KVBUILD(handle, update.c_str(), kStatementGeneric, connection->connectionName, kAccessSubstitute, nullptr,
                 nullptr);
    if (rc < 0) return rc;
    if (transaction.Commit() < 0) return kErrNewCodeNoConnection;
    return AssignValue(assignTo, code, kVarLong);
}
