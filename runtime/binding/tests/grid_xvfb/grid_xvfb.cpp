// The bound form on an Xvfb display: a stand-in Visual Basic form whose grid
// is bound by its Tag to a table of the SQLite3 ODBC driver. The screenshot
// (xwd) of the form is kept as "bound_grid_xvfb.png" and shows the rows: the
// cells of the first rows hold dark text pixels, the rows past the data none.

#include <cstdio>
#include <string>

#include "application.h"
#include "cursor.h"
#include "entry_layer.h"
#include "kvlib/app.h"
#include "kvlib/database.h"
#include "kvlib/forms.h"
#include "kvlib/hostctl.h"
#include "kvrttest/run_app.h"
#include "kvtest/golden.h"
#include "kvtest/odbc.h"
#include "kvtest/xvfb.h"
#include "rt_registry.h"
#include "vbhost/vbhost.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

using kvtest::Fail;

int Child(const std::string& dir) {
    if (!kvtest::UseXDisplay()) return 1;
    setenv("KV_HOME", dir.c_str(), 1);
    setenv("TMPDIR", dir.c_str(), 1);
    kvtest::OdbcSetup setup;
    kvtest::SqliteDb db;
    {
        kvtest::OdbcConnection direct(db.ConnectString());
        if (!direct.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(20), qty INTEGER)"))
            return Fail("table");
        std::string insert = "INSERT INTO t (name, qty) VALUES ";
        for (int i = 1; i <= 5; ++i) {
            insert +=
                (i > 1 ? "," : "") + std::string("('name ") + std::to_string(i) + "', " + std::to_string(i * 10) + ")";
        }
        if (!direct.Exec(insert)) return Fail("rows");
    }
    HINSTANCE library = LoadLibrary("kvgrd30.DLL");
    if (library <= 32) return Fail("the grid library did not load");
    RtHandle app = 0;
    CRtApplication* rt = rttest::ConnectRunApp(db.ConnectString(), &app);
    if (!rt) return Fail("connect and attach the database");
    HWND form = vbhost::MakeForm("Orders", 40, 40, 560, 260);
    ShowWindow(form, SW_SHOW);
    RtHandle formHandle = 0;
    if (KVATTACHFORM(app, "frmOrders", &formHandle, form) != 0) return Fail("form");
    HWND grid = vbhost::WindowOf(vbhost::AddControl(form, "ThunderKVGrid", "grdT,bind='q1.1-*'", 8, 8, 530, 210));
    if (!grid || KVSCANFORMFORVBX(formHandle, form) != 0) return Fail("grid");
    RtHandle stream = 0;
    if (DataStreamCreate(*rt, "q1", 0, formHandle, &stream) != 0) return Fail("stream");
    auto* cursor = dynamic_cast<CSqlCursor*>(RtHandleLookup(stream, kKindStream));
    if (!cursor || cursor->BuildCursor("select id, name, qty from t order by id", kCursorSelect, "main",
                                       kAccUpdate | kAccInsert | kAccBrowse, nullptr, nullptr) != 0) {
        return Fail("build");
    }
    if (KVGO(app, 0) != 0) return Fail("bind");
    int16_t result = 0;
    if (cursor->Open(nullptr, &result) != 0) return Fail("open");
    InvalidateRect(form, nullptr, TRUE);
    kvtest::Settle();
    win::Surface shot;
    if (!kvtest::Screenshot(&shot)) return 1;
    RECT r{};
    GetWindowRect(grid, &r);
    win::Surface part = kvtest::Crop(shot, r.left, r.top, r.right - r.left, r.bottom - r.top);
    win::SavePng(part, "bound_grid_xvfb.png");
    // Rows are 20 pixels high below the 22-pixel header: the first data row
    // holds text, the sixth (past the five rows and the new row) none.
    const int rowHeight = 20, header = 22;
    auto rowTop = [&](int row) { return static_cast<int>(r.top) + header + (row - 1) * rowHeight; };
    int first = kvtest::DarkPixels(shot, r.left + 70, rowTop(1) + 3, r.right - 20, rowTop(1) + rowHeight - 3);
    int fifth = kvtest::DarkPixels(shot, r.left + 70, rowTop(5) + 3, r.right - 20, rowTop(5) + rowHeight - 3);
    int past = kvtest::DarkPixels(shot, r.left + 70, rowTop(8) + 3, r.right - 20, rowTop(8) + rowHeight - 3);
    std::printf("dark pixels: row 1 %d, row 5 %d, row 8 %d\n", first, fifth, past);
    if (first < 20 || fifth < 20) return Fail("the rows show no text");
    if (past > 0) return Fail("a row past the data shows text");
    KVDISCONNECT(app);
    DestroyWindow(form);
    kvtest::Settle();
    FreeLibrary(library);
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd"}); }
