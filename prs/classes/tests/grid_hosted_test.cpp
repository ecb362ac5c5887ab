// A KVGrid object of a form hosting a "KVGrid50" window bound to a table
// through the run-time, its properties carried out on the bound grid through
// its class procedure: the binding's Row2, Col2 and CallBack, column widths,
// row and grid colours, and the Action property's cell, view and selection
// requests, with the written cell read back through a second connection.
// Built twice: on the SQLite3 ODBC driver, and labelled pg on PostgreSQL.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "class_procs.h"
#include "class_services.h"
#include "kv/class_messages.h"
#include "kv/combo.h"
#include "kv/grid.h"
#include "kvlib/combo_action.h"
#include "kvlib/database.h"
#include "kvlib/forms.h"
#include "kvlib/grid_action.h"
#include "kvlib/hostctl.h"
#include "kvlib/streams.h"
#include "kvtest/odbc.h"
#include "tree_fixture.h"
#include "win/user.h"

namespace {

constexpr int kRows = 20;
constexpr int16_t kKindSelect = 3;
constexpr int32_t kAccessAll = 0x0F;
constexpr int32_t kAccessBrowse = 0x08;

class HostedGridTest : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
#ifdef KV_GRID_TEST_POSTGRES
        KVTEST_REQUIRE_POSTGRES();
        pg_ = std::make_unique<kvtest::PgDatabase>();
        connect_ = pg_->ConnectString();
        const char* key = "SERIAL PRIMARY KEY";
#else
        connect_ = sqlite_.ConnectString();
        const char* key = "INTEGER PRIMARY KEY";
#endif
        kvtest::OdbcConnection direct(connect_);
        ASSERT_TRUE(direct.Exec(std::string("CREATE TABLE t (id ") + key +
                                ", name VARCHAR(20), qty INTEGER, flag VARCHAR(5))"));
        std::string insert = "INSERT INTO t (name, qty, flag) VALUES ";
        for (int i = 1; i <= kRows; ++i) {
            char row[60];
            std::snprintf(row, sizeof row, "%s('n%03d', %d, '%s')", i > 1 ? "," : "", i, i, i % 2 ? "true" : "false");
            insert += row;
        }
        ASSERT_TRUE(direct.Exec(insert));
        PrsInstallClassProcedures();
        BuildFixture();
        library_ = LoadLibrary("kvgrd30.DLL");
        ASSERT_GT(library_, static_cast<HINSTANCE>(32));
        char completed[400] = "";
        DbOdbcHandle hdbc = nullptr;
        ASSERT_EQ(KVATTACHDATABASE(app_, "main", connect_.c_str(), nullptr, nullptr, 0, completed, sizeof completed,
                                   &hdbc, 0),
                  0);
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "HostedGridForm";
        RegisterClass(&wc);
        form_ = CreateWindow("HostedGridForm", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 520, 360, 0, 0, 0, nullptr);
        // The engine's own class name over the grid control's window procedure.
        if (!GetClassInfo(0, "ZUBCTRLKVGrid", &wc)) {
            ASSERT_TRUE(GetClassInfo(0, kGridClassName, &wc));
            wc.lpszClassName = "ZUBCTRLKVGrid";
            wc.style |= CS_GLOBALCLASS;
            RegisterClass(&wc);
        }
        db_->mode = kPrsModeRun;
        db_->running = 1;
        grid_ = Make(form1_, "grdH", kPrsClassKVGrid);
        ASSERT_EQ(grid_->PrepareRunBlock(), 0);
        window_ = CreateWindow("ZUBCTRLKVGrid", "", WS_CHILD | WS_VISIBLE, 5, 5, 400, 200, form_, 0, 0, nullptr);
        grid_->runBlock.window = window_;
    }
    void TearDown() override {
        if (formHandle_) KVDETACHFORM(formHandle_);
        if (IsWindow(window_)) DestroyWindow(window_);
        // A set-up that stopped early (a skip or a failed step) made no grid.
        if (grid_) grid_->runBlock.window = 0;
        if (IsWindow(form_)) DestroyWindow(form_);
        KVDETACHDATABASE(app_, "main");
        db_->CloseTree();
        PrsSetClassServices(PrsClassServices{});
        if (library_ > static_cast<HINSTANCE>(32)) FreeLibrary(library_);
        TreeTest::TearDown();
    }
    PrsGridExtra& R() { return *static_cast<PrsGridExtra*>(grid_->runBlock.extra); }
    int32_t Written(int16_t property) {
        return grid_->runBlock.classProc(&grid_->runBlock, window_, KVHOSTMSG_PROPWRITTEN,
                                         static_cast<uint16_t>(property), 0);
    }
    int16_t Width(int32_t n) {
        KVGRIDCOLUMN c = KvGridColumnInitial();
        c.number = n;
        SendMessage(window_, KVGRIDMSG_GET, KVGRIDGET_COLUMN, reinterpret_cast<LPARAM>(&c));
        return c.width;
    }
    COLORREF RowBack(int32_t row) {
        KVGRIDROW record{};
        record.row = row;
        record.backColor = kGridDefaultColor;
        SendMessage(window_, KVGRIDMSG_GET, KVGRIDGET_ROW, reinterpret_cast<LPARAM>(&record));
        return record.backColor;
    }
    std::string Db(const std::string& sql) {
        kvtest::OdbcConnection second(connect_);
        auto rows = second.Query(sql);
        return rows.empty() || !rows[0][0] ? "<none>" : *rows[0][0];
    }
    std::string StrVal() const { return grid_->runBlock.StrVal ? grid_->runBlock.StrVal : ""; }

    kvtest::OdbcSetup odbc_;
    kvtest::SqliteDb sqlite_;
    std::unique_ptr<kvtest::PgDatabase> pg_;
    std::string connect_;
    HINSTANCE library_ = 0;
    HWND form_ = 0;
    HWND window_ = 0;
    PrsOb* grid_ = nullptr;
    RtHandle formHandle_ = 0;
};

// One suite name per driver, as the two programs run side by side.
#ifdef KV_GRID_TEST_POSTGRES
#define KV_HOSTED_GRID_SUITE HostedGridOnPostgreSql
#else
#define KV_HOSTED_GRID_SUITE HostedGridOnSqlite
#endif
using KV_HOSTED_GRID_SUITE = HostedGridTest;

TEST_F(KV_HOSTED_GRID_SUITE, RunTimePropertiesReachTheBoundGrid) {
    ASSERT_EQ(grid_->runBlock.classProc(&grid_->runBlock, window_, KVHOSTMSG_CREATED, 0, 0), 0);
    ASSERT_EQ(KVATTACHFORM(app_, "frmOrders", &formHandle_, form_), 0);
    ASSERT_EQ(KVATTACHCONTROL(formHandle_, "grdH,bind='q1.1-*'", 0, window_,
                              reinterpret_cast<intptr_t>(&grid_->runBlock), kHostTypeHosted),
              0);
    // The binding set 39, 24 and 40 through the procedure: the definition
    // names the bound window.
    PrsGridExtra& r = R();
    ASSERT_NE(r.CallBack, 0);
    EXPECT_EQ(r.window, reinterpret_cast<void*>(r.CallBack));
    const intptr_t named = r.CallBack;
    RtHandle stream = 0;
    ASSERT_EQ(KVCREATEDATASTREAM(app_, "q1", 0, formHandle_, &stream), 0);
    ASSERT_EQ(KVBUILD(stream, "select id, name, qty, flag from t order by id", kKindSelect, "main", kAccessAll, nullptr,
                      nullptr),
              0);
    ASSERT_EQ(KVGO(app_, 0), 0);
    ASSERT_GE(KVOPEN(stream, nullptr), 0);

    // ColWidth with Col 2 and Row 0: column 2 only; a Col past the stream's columns: nothing.
    const int16_t w1 = Width(1), w3 = Width(3);
    r.Row = 0, r.Col = 2, r.ColumnValue = 30;
    EXPECT_EQ(Written(kGridPropertyColWidth), 0);
    EXPECT_EQ(Width(2), 30);
    EXPECT_EQ(Width(1), w1);
    EXPECT_EQ(Width(3), w3);
    r.Col = 9;
    Written(kGridPropertyColWidth);
    EXPECT_EQ(Width(2), 30);
    // InputMask written with Col 3: that column's mask.
    r.Col = 3;
    ASSERT_EQ(PRSSETPROPERTY(grid_, -1, 0, "InputMask", 2, "###"), 0);
    KVGRIDCOLUMN masked = KvGridColumnInitial();
    masked.number = 3;
    ASSERT_GT(SendMessage(window_, KVGRIDMSG_GET, KVGRIDGET_COLUMN, reinterpret_cast<LPARAM>(&masked)), 0);
    ASSERT_NE(masked.text2, nullptr);
    EXPECT_STREQ(masked.text2, "###");
    // BackColor with Row 3: row 3 only; with Row and Col 0: the grid.
    r.Row = 3, r.Col = 0;
    grid_->runBlock.BackColor->Color = 0x00123456;
    Written(kGridPropertyBackColor);
    EXPECT_EQ(RowBack(3), 0x00123456u);
    EXPECT_EQ(RowBack(2), kGridDefaultColor);
    r.Row = 0;
    grid_->runBlock.BackColor->Color = 0x00654321;
    Written(kGridPropertyBackColor);
    KVGRIDDEF def{};
    SendMessage(window_, KVGRIDMSG_GET, KVGRIDGET_DEFINITION, reinterpret_cast<LPARAM>(&def));
    EXPECT_EQ(def.cellBackColor, 0x00654321u);

    // Actions, as one table: the code, the operands, the result and the cell after it.
    auto action = [&](int16_t code) {
        r.ColumnValue = code;
        EXPECT_EQ(Written(kGridPropertyAction), 0);
        EXPECT_EQ(r.CallBack, named) << "CallBack still names the bound window";
        return r.LongVal;
    };
    r.Row = 4, r.Col = 2;
    EXPECT_EQ(action(3), 0);  // Set Active Cell
    r.Row = 0, r.Col = 0;
    EXPECT_EQ(action(4), 0);  // Get Active Cell
    EXPECT_EQ(r.Row, 4);
    EXPECT_EQ(r.Col, 2);
    EXPECT_EQ(action(1), 0);  // Current View
    EXPECT_EQ(r.Row, 1);
    EXPECT_GE(r.Row2, 5);
    r.Row = 5, r.Col = 9;
    EXPECT_EQ(action(3), -1);  // a column past the data
    r.Row = 6, r.Col = 2;
    EXPECT_EQ(action(9), 0);  // Read Old Cell Value
    EXPECT_EQ(StrVal(), "n006");
    // Write Cell Value: StrVal into the cell; leaving the row stores it.
    r.Row = 6, r.Col = 2;
    SendMessage(window_, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, 0);
    ASSERT_EQ(PRSSETPROPERTY(grid_, -1, 0, "StrVal", 2, "six"), 0);
    EXPECT_EQ(action(10), 0);
    r.Row = 0, r.Col = 0;
    EXPECT_EQ(action(8), 0);  // Read New Cell Value
    EXPECT_EQ(StrVal(), "six");
    SetFocus(window_);
    KVGRIDCELL to{};
    to.row = 7;
    to.col = 2;
    SendMessage(window_, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(Db("SELECT name FROM t WHERE id = 6"), "six");
    // Selections: 5 counts them, 6 gives each once, then -1.
    int16_t rows = 1;
    ASSERT_EQ(PRSSETPROPERTY(grid_, -1, 0, "SelType", 0, &rows), 0);
    r.Row = 2, r.Col = 0, r.Row2 = 3, r.Col2 = 0;
    action(11);
    EXPECT_GE(action(5), 1);
    EXPECT_EQ(action(6), 0);
    EXPECT_EQ(r.Row, 2);
    EXPECT_EQ(r.Row2, 3);
    int32_t more = 0;
    while (action(6) == 0 && more < 5) ++more;
    EXPECT_LT(more, 5);
    EXPECT_EQ(r.LongVal, -1);
    ASSERT_EQ(KVDETACHFORM(formHandle_), 0);
    formHandle_ = 0;
}

// A KVCombo object hosting a "KVCombo50" window, its list and code on a
// look-up table and its value on the form's stream, through its class
// procedure: the row's code shows its label, a row chosen by a key is written
// as its code, and with DropStyle 1 set through the store the typed text is.
TEST_F(KV_HOSTED_GRID_SUITE, AHostedComboWritesTheChosenCodeOrTheTypedText) {
    {
        kvtest::OdbcConnection direct(connect_);
        ASSERT_TRUE(direct.Exec("CREATE TABLE look (code VARCHAR(5), label VARCHAR(10))"));
        ASSERT_TRUE(direct.Exec("INSERT INTO look VALUES ('false', 'No'), ('true', 'Yes')"));
    }
    WNDCLASS wc{};
    if (!GetClassInfo(0, "ZUBCTRLKVCombo", &wc)) {
        ASSERT_TRUE(GetClassInfo(0, kComboClassName, &wc));
        wc.lpszClassName = "ZUBCTRLKVCombo";
        wc.style |= CS_GLOBALCLASS;
        RegisterClass(&wc);
    }
    PrsOb* combo = Make(form1_, "cboFlag", kPrsClassKVCombo);
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->PrepareRunBlock(), 0);
    HWND window = CreateWindow("ZUBCTRLKVCombo", "", WS_CHILD | WS_VISIBLE, 5, 220, 160, 24, form_, 0, 0, nullptr);
    combo->runBlock.window = window;
    PrsRunBlock* rtb = &combo->runBlock;
    ASSERT_EQ(rtb->classProc(rtb, window, KVHOSTMSG_CREATED, 0, 0), 0);
    ASSERT_EQ(KVATTACHFORM(app_, "frmOrders", &formHandle_, form_), 0);
    ASSERT_EQ(KVATTACHCONTROL(formHandle_, "cboFlag,bind='q1.4,qlook.1,qlook.2'", 0, window,
                              reinterpret_cast<intptr_t>(rtb), kHostTypeHosted),
              0);
    // The binding's Row2 and CallBack went through the procedure to the combo action.
    auto& d = *static_cast<PrsGridExtra*>(rtb->extra);
    EXPECT_EQ(d.Row2, 2552);
    ASSERT_NE(d.window, nullptr);
    RtHandle look = 0, q1 = 0;
    ASSERT_EQ(KVCREATEDATASTREAM(app_, "qlook", 0, formHandle_, &look), 0);
    ASSERT_EQ(KVBUILD(look, "select code, label from look order by code", kKindSelect, "main", kAccessBrowse, nullptr,
                      nullptr),
              0);
    ASSERT_EQ(KVCREATEDATASTREAM(app_, "q1", 0, formHandle_, &q1), 0);
    ASSERT_EQ(
        KVBUILD(q1, "select id, name, qty, flag from t order by id", kKindSelect, "main", kAccessAll, nullptr, nullptr),
        0);
    ASSERT_EQ(KVGO(app_, 0), 0);
    ASSERT_GE(KVOPEN(look, nullptr), 0);
    ASSERT_GE(KVOPEN(q1, nullptr), 0);
    win::test::PumpUntilIdle();
    char text[20] = "";
    GetWindowText(window, text, sizeof text);
    EXPECT_STREQ(text, "Yes");  // row 1's flag is "true"
    SetFocus(window);
    win::test::PressKey(VK_UP);
    win::test::PumpUntilIdle();
    GetWindowText(window, text, sizeof text);
    EXPECT_STREQ(text, "No");
    ASSERT_EQ(KVUPDATE(q1), 0);
    EXPECT_EQ(Db("SELECT flag FROM t WHERE id = 1"), "false");
    // DropStyle 1 through the store: the combo's next definition has an edit part, and its text is written.
    int16_t dropDown = 1;
    ASSERT_EQ(PRSSETPROPERTY(combo, -1, 0, "DropStyle", 0, &dropDown), 0);
    ASSERT_GE(KVCLOSE(look), 0);
    ASSERT_GE(KVOPEN(look, nullptr), 0);
    KVCOMBODEF def{};
    SendMessage(window, KVCOMBOMSG_GETDEF, 0, reinterpret_cast<LPARAM>(&def));
    EXPECT_EQ(def.style & (KVCS_DROPDOWN | KVCS_DROPDOWNLIST), KVCS_DROPDOWN);
    SetWindowText(window, "maybe");
    ASSERT_EQ(KVUPDATE(q1), 0);
    EXPECT_EQ(Db("SELECT flag FROM t WHERE id = 1"), "maybe");
    ASSERT_EQ(KVDETACHFORM(formHandle_), 0);
    formHandle_ = 0;
    EXPECT_EQ(d.window, nullptr);
    DestroyWindow(window);
    combo->runBlock.window = 0;
}

}  // namespace
