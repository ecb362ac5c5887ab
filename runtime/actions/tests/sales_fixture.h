// What the crosstab and action-list tests share: the sales figures a crosstab
// is built over (a SQLite database with the table "sales" and a run-time
// application attached to it as "main", its errors shown in no box), and the
// text of a dialog grid's cell as the grid asks its host for it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kv/grid.h"
#include "kvlib/app.h"
#include "kvlib/database.h"
#include "kvtest/odbc.h"
#include "win/user.h"

class SalesTest : public ::testing::Test {
protected:
    void SetUp() override {
        direct_ = std::make_unique<kvtest::OdbcConnection>(db_.ConnectString());
        ASSERT_TRUE(direct_->Exec("CREATE TABLE sales (region VARCHAR(10), month INTEGER, amount INTEGER)"));
        ASSERT_TRUE(
            direct_->Exec("INSERT INTO sales VALUES ('East', 1, 10), ('East', 1, 30), ('East', 2, 5), "
                          "('West', 1, 7), ('West', 2, 20), ('West', 2, 40)"));
        int32_t version = 0;
        ASSERT_EQ(KVCONNECT(&app_, &version), 0);
        ASSERT_EQ(KVSETAPPMODE(app_, nullptr, 0), 0);
        char completed[400] = "";
        DbOdbcHandle hdbc = nullptr;
        ASSERT_EQ(KVATTACHDATABASE(app_, "main", db_.ConnectString().c_str(), nullptr, nullptr, 0, completed,
                                   sizeof completed, &hdbc, 0),
                  0);
    }
    void TearDown() override {
        if (app_) KVDISCONNECT(app_);
        direct_.reset();
    }

    kvtest::OdbcSetup setup_;
    kvtest::SqliteDb db_;
    std::unique_ptr<kvtest::OdbcConnection> direct_;
    RtHandle app_ = 0;
};

// The text of cell (row, col) of the grid `grid` of `dialog`, asked of the
// grid's host as the grid asks for it; "<no host>" or "<none>" when it cannot.
inline std::string GridCellText(HWND dialog, int grid, int32_t row, int32_t col) {
    HWND window = GetDlgItem(dialog, grid);
    KVGRIDDEF def{};
    SendMessage(window, KVGRIDMSG_GET, KVGRIDGET_DEFINITION, reinterpret_cast<LPARAM>(&def));
    if (!def.callback) return "<no host>";
    KVGRIDCELL cell{};
    cell.row = row;
    cell.col = col;
    KVGRIDINFO info{};
    info.value = reinterpret_cast<intptr_t>(&cell);
    if (def.callback(window, def.userData, KVGN_GETCELL, row, col, &info) < 0) return "<none>";
    return cell.text ? cell.text : "";
}
