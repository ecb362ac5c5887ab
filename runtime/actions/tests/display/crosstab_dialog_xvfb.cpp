// The crosstab dialog on an Xvfb display through request 1010, over a
// crosstab on SQLite whose query holds a layout of one row group, one column
// group by month interval with a heading, the sum of the amounts and a column
// total: the screen shows the dialog as its surface holds it, with the row
// group in the upper grid, the three totals below it and the cell in its two
// lists. The screen's picture is left as crosstab_dialog.screen.png to look
// at. Without xvfb-run or xwd it says so and succeeds.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "application.h"
#include "cursor.h"
#include "data_stream.h"
#include "entry_layer.h"
#include "kvlib/app.h"
#include "kvlib/database.h"
#include "kvlib/hostctl.h"
#include "kvlib/streams.h"
#include "kvrttest/test_host.h"
#include "kvtest/dialog_player.h"
#include "kvtest/golden.h"
#include "kvtest/odbc.h"
#include "kvtest/xvfb.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

constexpr const char kLayout[] =
    "{{region,,}},{{month,Interval(month, 3) ,{Quarter}}},{Sum(2,amount)},{{None},{Sum},{None}}";

int Child(const std::string& dir) {
    setenv("KV_HOME", dir.c_str(), 1);
    if (!kvtest::UseXDisplay()) return 1;
    HINSTANCE grid = LoadLibrary("kvgrd30.DLL");
    if (grid <= static_cast<HINSTANCE>(32)) {
        std::fprintf(stderr, "FAIL: no grid library\n");
        return 1;
    }
    kvtest::OdbcSetup odbc;
    kvtest::SqliteDb db;
    {
        kvtest::OdbcConnection setup(db.ConnectString());
        setup.Exec("create table sales (region varchar(10), month integer, amount integer)");
        setup.Exec("insert into sales values ('East', 1, 10), ('West', 2, 20)");
    }
    RtHandle app = 0;
    int32_t version = 0;
    char completed[400] = "";
    DbOdbcHandle hdbc = nullptr;
    if (KVCONNECT(&app, &version) != 0 || KVATTACHDATABASE(app, "main", db.ConnectString().c_str(), nullptr, nullptr, 0,
                                                           completed, sizeof completed, &hdbc, 0) != 0) {
        std::fprintf(stderr, "FAIL: no run-time application\n");
        return 1;
    }
    RtHandle stream = 0;
    DataStreamCreate(*RtAppFromHandle(app), "xt", kStreamCrosstabQuery, 0, &stream);
    KVBUILD(stream, "select region, month, amount from sales", kCursorSelect, "main", 0, nullptr, kLayout);
    kvtest::TestHost query("query");
    query.AddText("QueryType", "2");
    query.AddText("CrossTabSpec", kLayout);

    int failures = 0;
    kvtest::DialogPlayer player;
    player.Do([](HWND) {}).Do([](HWND) {}).Do([&](HWND dialog) {
        win::Surface screen;
        if (!kvtest::Screenshot(&screen)) {
            ++failures;
            return;
        }
        if (!kvtest::ScreenShowsWindow(screen, dialog, "crosstab_dialog.screen.png", "dialog")) ++failures;
    });
    player.Click(IDCANCEL);
    player.Start();
    KVMAPGO(app, 0, reinterpret_cast<intptr_t>("xt"), reinterpret_cast<int32_t*>(query.Block()), kMapGoCrossTab);
    if (::testing::AssertionResult played = player.Finish(); !played) {
        std::fprintf(stderr, "FAIL: %s\n", played.message());
        ++failures;
    }
    if (query.Text("CrossTabSpec") != kLayout) {
        std::fprintf(stderr, "FAIL: Cancel changed the layout to %s\n", query.Text("CrossTabSpec").c_str());
        ++failures;
    }
    KVDISCONNECT(app);
    FreeLibrary(grid);
    if (failures == 0) std::printf("crosstab_dialog_xvfb: the crosstab dialog shown and cancelled\n");
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd"}); }
