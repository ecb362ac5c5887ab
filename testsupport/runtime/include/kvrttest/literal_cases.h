// The literal round trip shared by the SQLite and PostgreSQL tests: values
// written by a result column as SQL literals (or as a long parameter sent at
// execution) are read back unchanged, NULLs stay NULL, and a value that is no
// literal of its column's type never reaches the statement.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "kvlib/database.h"
#include "kvrttest/cursor_fixture.h"
#include "kvtest/odbc.h"

namespace cursortest {

class LiteralTest : public CursorTest {
protected:
    // Attaches `connect` as "main", creates the table and describes it.
    void Prepare(const std::string& connect, const std::string& textType) {
        connect_ = connect;
        direct_ = std::make_unique<kvtest::OdbcConnection>(connect);
        ASSERT_TRUE(
            direct_->Exec("CREATE TABLE lit (id INTEGER NOT NULL, name VARCHAR(40), amount NUMERIC(10,2), "
                          "born DATE, notes " +
                          textType + ")"));
        char completed[400] = "";
        ASSERT_EQ(KVATTACHDATABASE(appHandle_, "main", connect.c_str(), nullptr, nullptr, 0, completed,
                                   sizeof completed, &hdbc_, 0),
                  0);
        ASSERT_EQ(KVSETDATEFORMAT(appHandle_, "main", "%Y-%m-%d", "%Y-%m-%d"), 0);
        ASSERT_EQ(ColumnDbLinkFromDb(&link_, *app_, "main"), 0);
        stream_ = NewStream("lit");
        stream_->dbLink = &link_;
        stream_->accessMode = kAccUpdate;
        SQLHSTMT hstmt = SQL_NULL_HSTMT;
        ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocStmt(static_cast<SQLHDBC>(hdbc_), &hstmt)));
        ASSERT_TRUE(SQL_SUCCEEDED(
            SQLExecDirect(hstmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>("select * from lit")), SQL_NTS)));
        SQLSMALLINT count = 0;
        SQLNumResultCols(hstmt, &count);
        ASSERT_EQ(count, 5);
        for (int16_t i = 1; i <= count; ++i) {
            auto* c = new CResultColumn();
            stream_->AddColumn(c);
            ASSERT_EQ(c->Describe(hstmt, i), 0) << i;
        }
        SQLFreeStmt(hstmt, SQL_DROP);
        ASSERT_EQ(stream_->LayoutRecord(), 0);
    }

    CResultColumn* Col(int16_t n) { return static_cast<CResultColumn*>(stream_->GetColumn(n)); }

    // Inserts row `id` with `value` in column `n`; the literal's result.
    int16_t Insert(int id, int16_t n, const char* value, bool null = false) {
        CResultColumn* c = Col(n);
        c->lengthIndicator = 0;
        c->SetValue(value, 0);
        if (null) c->lengthIndicator = SQL_NULL_DATA;
        stream_->parameterCounter = 0;
        c->parameterNumber = 0;
        TextBuf sql;
        TextBufSet(&sql,
                   ("INSERT INTO lit (id, " + std::string(c->name) + ") VALUES (" + std::to_string(id) + ",").c_str());
        if (int16_t rc = c->AppendLiteral(&sql, 0); rc < 0) return rc;
        TextBufAppend(&sql, ")");
        lastSql_ = sql.c_str();
        SQLHSTMT hstmt = SQL_NULL_HSTMT;
        SQLAllocStmt(static_cast<SQLHDBC>(hdbc_), &hstmt);
        SQLRETURN rc = SQLPrepare(hstmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
        EXPECT_TRUE(SQL_SUCCEEDED(rc)) << lastSql_;
        int16_t result = 0;
        if (c->parameterNumber > 0) {
            // The whole value comes from the form's control bound to the
            // column's IN port, as in an insert from the form.
            FakeControl control(kKindTextBox);
            control.owner = app_;
            stream_->portMasks[kPortIn] |= 1u << kKindTextBox;
            control.GetColumn(1)->SetValue(value, 0);
            EXPECT_EQ(CRecordObject::BindInOut(control.GetColumn(1), c, kPortOut, kPortIn, &control), 0);
            stream_->runningAction = 3;
            EXPECT_EQ(c->BindParameter(hstmt), 0);
            stream_->runningAction = 0;
            rc = SQLExecute(hstmt);
            EXPECT_EQ(rc, SQL_NEED_DATA);
            if (rc == SQL_NEED_DATA) {
                result = c->PutData(hstmt, value, 0);
                SQLPOINTER token = nullptr;
                rc = SQLParamData(hstmt, &token);
            }
            CRecordObject::UnbindPort(control.GetColumn(1), kPortOut, &control);
        } else {
            rc = SQLExecute(hstmt);
        }
        EXPECT_TRUE(SQL_SUCCEEDED(rc)) << lastSql_;
        SQLFreeStmt(hstmt, SQL_DROP);
        return result;
    }

    std::optional<std::string> Stored(int id, const char* column) {
        auto rows = direct_->Query("SELECT " + std::string(column) + " FROM lit WHERE id = " + std::to_string(id));
        if (rows.size() != 1 || rows[0].empty()) return std::string("<no row>");
        return rows[0][0];
    }

    void RunLiteralCases() {
        const std::string tricky = std::string("a\\b") + "\r\n" + "c";
        struct Case {
            int16_t column;
            std::string value;
            bool null;
            std::optional<std::string> stored;
        };
        const std::vector<Case> cases = {
            {2, "O'Brien", false, "O'Brien"},
            {2, tricky, false, tricky},
            {2, "", true, std::nullopt},
            {4, "1999-12-31", false, "1999-12-31"},
            {4, "", false, std::nullopt},
            {5, "short note", false, "short note"},
            {5, std::string(10000, 'L') + "end", false, std::string(10000, 'L') + "end"},
        };
        int id = 1;
        for (const Case& c : cases) {
            ASSERT_EQ(Insert(id, c.column, c.value.c_str(), c.null), 0) << lastSql_;
            EXPECT_EQ(Stored(id, Col(c.column)->name), c.stored) << lastSql_;
            ++id;
        }
        // A number is written as a number.
        ASSERT_EQ(Insert(id, 3, "12.50"), 0);
        std::optional<std::string> amount = Stored(id, "amount");
        ASSERT_TRUE(amount.has_value());
        EXPECT_DOUBLE_EQ(std::stod(*amount), 12.5);
        ++id;
        // A long value goes as " ?" with its data at execution, in pieces.
        EXPECT_TRUE(Col(5)->IsLong());
        EXPECT_EQ(Col(5)->longValue.length, Col(5)->bufferSize - 1);

        // Values that are no literal of their type never reach a statement.
        const struct {
            int16_t column;
            const char* value;
        } refused[] = {{3, "1, name = 'x'"},
                       {3, "12.5.1"},
                       {3, "1e5 --"},
                       {4, "1999-12-31'; drop table lit; --"},
                       {4, "31/12/1999"}};
        for (const auto& r : refused) {
            EXPECT_EQ(Insert(id, r.column, r.value), kErrToDriver) << r.value;
        }
        auto rows = direct_->Query("SELECT COUNT(*) FROM lit");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], std::to_string(id - 1));
        KVDETACHDATABASE(appHandle_, "main");
    }

    kvtest::OdbcSetup odbc_;
    std::string connect_;
    std::unique_ptr<kvtest::OdbcConnection> direct_;
    DbOdbcHandle hdbc_ = nullptr;
    ColumnDbLink link_;
    CDataStream* stream_ = nullptr;
    std::string lastSql_;
};

}  // namespace cursortest
