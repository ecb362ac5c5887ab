// The fixture of the expression tests: a sales table on SQLite, a cursor over
// it, and helpers that parse and evaluate expressions against its rows.
#pragma once

#include <string>

#include "eval_object.h"
#include "expr_column.h"
#include "kvrttest/cursor_db.h"

namespace cursortest {

class ExprTest : public CursorDbTest {
protected:
    void SetUp() override {
        CursorDbTest::SetUp();
        ASSERT_TRUE(direct_->Exec(
            "CREATE TABLE sales (id INTEGER PRIMARY KEY, region VARCHAR(10), amount DOUBLE, name VARCHAR(20))"));
        const char* rows[] = {"(1, 'east', 1, 'bob')", "(2, 'east', 2, NULL)", "(3, 'west', 4, 'ann')"};
        for (const char* r : rows) ASSERT_TRUE(direct_->Exec(std::string("INSERT INTO sales VALUES ") + r));
        Attach();
    }
    // A cursor over the sales table, opened, before its first row.
    CSqlCursor* Sales(const char* exprText = nullptr,
                      const char* statement = "select id, region, amount, name from sales order by id") {
        CSqlCursor* c = NewCursor();
        if (!c) return nullptr;
        EXPECT_EQ(c->BuildCursor(statement, kCursorSelect, "main", kAccBrowse, nullptr, nullptr), 0);
        if (exprText) {
            EXPECT_EQ(DefineExprColumns(*c, exprText), 0);
        }
        EXPECT_EQ(c->Open(nullptr, nullptr), 0);
        return c;
    }
    static void Row(CSqlCursor* c, int32_t n) { ASSERT_EQ(c->Fetch(nullptr, nullptr, n, kFetchAbsolute), 0) << n; }
    static std::string Eval(CEval& e, uint32_t flags = 0) {
        TextBuf out;
        int16_t rc = e.Evaluate(&out, flags);
        return rc < 0 ? "error " + std::to_string(rc) : std::string(out.c_str());
    }
};

}  // namespace cursortest
