// "Sorting And Grouping" on an Xvfb display over a SQLite master query with
// two stored groups, played by scripted input: a click on the first cell and
// F4 open the in-cell list of columns, which shows the three groupable
// columns below the cell as the list's own surface holds them; the grid
// shows both groups. The screen's picture is left as sort_group.screen.png to
// look at. Without xvfb-run or xwd it says so and succeeds.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kv/design_metrics.h"
#include "kv/grid.h"
#include "kvlib/app.h"
#include "kvprs/prs.h"
#include "kvtest/dialog_player.h"
#include "kvtest/golden.h"
#include "kvtest/odbc.h"
#include "kvtest/xvfb.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

constexpr int kGrid = 1001;

PrsObPtr Make(PrsObPtr parent, const char* name, uint16_t cls) {
    PrsObPtr made = nullptr;
    PRSCREATEOBJECT(parent, name, cls, nullptr, 0, nullptr, &made);
    return made;
}

int Child(const std::string& dir) {
    setenv("KV_HOME", dir.c_str(), 1);
    if (!kvtest::UseXDisplay()) return 1;
    kvtest::OdbcSetup odbc;
    kvtest::SqliteDb db;
    {
        kvtest::OdbcConnection setup(db.ConnectString());
        setup.Exec("create table sales (stamp timestamp, memo text, amount numeric(10,2), name varchar(20))");
        setup.Exec("insert into sales values ('2026-01-01 10:00:00', 'a', 50, 'ann')");
    }
    RtHandle app = 0;
    int32_t version = 0;
    HPRS set = 0;
    PrsObPtr project = nullptr;
    if (KVCONNECT(&app, &version) != 0 || PRSALLOCHANDLE(app, "ProjectDoc", &set) != 0 ||
        PRSBUILD(set, nullptr, 0, 0, 0x20, 0, 0, &project) != 0) {
        std::fprintf(stderr, "FAIL: no property set\n");
        return 1;
    }
    PrsObPtr folder = Make(project, "Sales", kPrsClassFolder);
    PrsObPtr report = Make(folder, "Monthly", kPrsClassReport);
    PrsObPtr detail = Make(report, "Detail", kPrsClassSection);
    PrsObPtr query = Make(detail, "SalesQuery", kPrsClassQuery);
    if (!folder || !report || !detail || !query) {
        std::fprintf(stderr, "FAIL: objects not made\n");
        return 1;
    }
    int16_t zero = 0, quiet = 4;
    PRSSETPROPERTY(folder, 0, 0, "ConnectionName", 2, "sales_db");
    PRSSETPROPERTY(folder, 0, 0, "ConnectionString", 2, db.ConnectString().c_str());
    PRSSETPROPERTY(folder, 0, 0, "ErrorsAndStmts", 0, &quiet);
    PRSSETPROPERTY(query, 0, 0, "Statement", 2,
                   "select stamp as STAMP, memo as MEMO, amount as AMOUNT, name as NAME from sales");
    PRSSETPROPERTY(query, 0, 0, "StatementType", 0, &zero);
    PRSSETPROPERTY(query, 0, 0, "GroupedColumns", 2, "{AMOUNT,Interval(AMOUNT,100),Descending},{NAME}");
    PRSSETPROPERTY(report, 0, 0, "MasterQuery", 2, "SalesQuery");
    // As in the designer, which publishes its metrics to the run-time.
    DesignMetrics metrics{};
    KVGETAPPENVPTR(app)->Metrics = &metrics;
    HWND frame =
        CreateWindow("STATIC", "Designer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 700, 500, 0, 0, 0, nullptr);

    int failures = 0;
    kvtest::DialogPlayer player;
    player.ClickCell(kGrid, 1, 1).Key(VK_F4);
    player.Do([](HWND) {}).Do([](HWND) {}).Do([&](HWND dialog) {
        HWND list = kvtest::VisibleTopLevel("KVGrid50");
        if (!list) {
            std::fprintf(stderr, "FAIL: the in-cell list is not open\n");
            ++failures;
            return;
        }
        win::Surface screen;
        if (!kvtest::Screenshot(&screen)) {
            ++failures;
            return;
        }
        win::SavePng(kvtest::WindowsPart(screen, {dialog, list}), "sort_group.screen.png");
        if (!kvtest::ScreenShowsWindow(screen, list, "", "list")) ++failures;
        RECT l;
        GetWindowRect(list, &l);
        // Three columns listed, each with its name: the list's rows have ink.
        const int rows = static_cast<int>(SendMessage(list, KVGRIDMSG_GET, KVGRIDGET_ROWCOUNT, 0));
        if (rows < 3) {
            std::fprintf(stderr, "FAIL: the list knows %d rows\n", rows);
            ++failures;
        }
        if (kvtest::InkPixels(screen, l) < 60) {
            std::fprintf(stderr, "FAIL: the list shows no names\n");
            ++failures;
        }
        if (!IsWindowEnabled(GetDlgItem(dialog, 1002)) || !IsWindowEnabled(GetDlgItem(dialog, 1003))) {
            std::fprintf(stderr, "FAIL: the section boxes of a group are not enabled\n");
            ++failures;
        }
        // Both groups are in the grid: ink in its second row.
        HWND grid = GetDlgItem(dialog, kGrid);
        RECT g;
        GetWindowRect(grid, &g);
        RECT secondRow;
        SetRect(&secondRow, g.left + 40, g.top + 22 + 20, g.right - 4, g.top + 22 + 40);
        if (kvtest::InkPixels(screen, secondRow) < 20) {
            std::fprintf(stderr, "FAIL: the second group is not shown\n");
            ++failures;
        }
    });
    player.Key(VK_ESCAPE).Key(VK_ESCAPE);
    player.Start();
    int16_t rc = PRSDOSORTGRPDIALOG(frame, report);
    if (::testing::AssertionResult played = player.Finish(); !played) {
        std::fprintf(stderr, "FAIL: %s\n", played.message());
        ++failures;
    }
    if (rc != 0) {
        std::fprintf(stderr, "FAIL: the dialog answered %d\n", rc);
        ++failures;
    }
    DestroyWindow(frame);
    KVGETAPPENVPTR(app)->Metrics = nullptr;
    PRSFREEHANDLE(set);
    KVDISCONNECT(app);
    if (failures == 0) std::printf("sort_group_xvfb: the groups and the open column list are shown\n");
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd"}); }
