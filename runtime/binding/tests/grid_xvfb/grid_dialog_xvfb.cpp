// "Grid Column Attributes" on an Xvfb display, opened by message 3850 over a
// design-time grid whose "BindList" binds three columns of a SQLite cursor.
// The screenshot (xwd) of the open dialog is kept as
// "grid_column_attributes.png"; the screen shows the dialog's surface, its
// client area is 194 x 141 dialog units of "MS Sans Serif" 8, the list holds
// the three columns and the first is selected with its header and width.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../grid/grid_caller.h"
#include "cursor.h"
#include "entry_layer.h"
#include "host_interface.h"
#include "kv/grid.h"
#include "kvlib/app.h"
#include "kvlib/database.h"
#include "kvlib/forms.h"
#include "kvlib/hostctl.h"
#include "kvtest/dialog_player.h"
#include "kvtest/golden.h"
#include "kvtest/odbc.h"
#include "kvtest/xvfb.h"
#include "rt_registry.h"
#include "vbhost/vbhost.h"
#include "win/controls.h"
#include "win/dialogs.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

using kvtest::Fail;

// Builds the cursor, form and grid step by step. A setup step that fails ends the run through
// Fail, since nothing after it could work, while the checks on the open dialog only count
// failures, so one run reports them all.
int Child(const std::string& dir) {
    if (!kvtest::UseXDisplay()) return 1;
    // Both variables are set before the database is made and the library loaded, so that code
    // reading them from then on finds the given directory.
    setenv("KV_HOME", dir.c_str(), 1);
    setenv("TMPDIR", dir.c_str(), 1);
    kvtest::OdbcSetup setup;
    kvtest::SqliteDb db;
    {
        // The block closes this connection before the library attaches to the same database. No
        // row is inserted: the dialog is checked for its columns only.
        kvtest::OdbcConnection direct(db.ConnectString());
        if (!direct.Exec("CREATE TABLE orders (name VARCHAR(20), id INTEGER, qty INTEGER)")) return Fail("table");
    }
    HINSTANCE library = LoadLibrary("kvgrd30.DLL");
    // Values up to 32 are LoadLibrary's error codes.
    if (library <= 32) return Fail("the grid library did not load");
    RtHandle app = 0;
    int32_t version = 0;
    if (KVCONNECT(&app, &version) != 0) return Fail("connect");
    char completed[400] = "";
    DbOdbcHandle hdbc = nullptr;
    if (KVATTACHDATABASE(app, "main", db.ConnectString().c_str(), nullptr, nullptr, 0, completed, sizeof completed,
                         &hdbc, 0) != 0) {
        return Fail("attach database");
    }
    HWND form = vbhost::MakeForm("Design", 40, 40, 520, 320);
    ShowWindow(form, SW_SHOW);
    RtHandle formHandle = 0;
    if (KVATTACHFORM(app, "frmDesign", &formHandle, form) != 0) return Fail("form");
    RtHandle stream = 0;
    if (DataStreamCreate(*RtAppFromHandle(app), "ORDERS", 0, formHandle, &stream) != 0) return Fail("stream");
    auto* cursor = dynamic_cast<CSqlCursor*>(RtHandleLookup(stream, kKindStream));
    if (!cursor || cursor->BuildCursor("select name, id, qty from orders", kCursorSelect, "main", kAccBrowse, nullptr,
                                       nullptr) != 0) {
        return Fail("build");
    }
    int16_t result = 0;
    cursor->Open(nullptr, &result);
    HWND grid = CreateWindow(kGridClassName, "", WS_CHILD | WS_VISIBLE, 8, 8, 490, 260, form, 0, 0, nullptr);
    gridtest::GridCaller process(grid);
    process.host.runMode = kHostModeDesign;
    // The record points into this string, so it must stay unchanged and alive until the grid is
    // done with it. The header "Name" differs in case from the column "name", which lets the check
    // below tell the two apart.
    std::string colAttr = "{Name,80},{Order number,60},{Quantity,40}";
    process.record.ColAttr = colAttr.data();
    const char* bindList = "bind=\"ORDERS.1,.2,.3\"";
    HostSetPropertyByName(process.host.Block(), "BindList", reinterpret_cast<intptr_t>(bindList), kHostTypeHosted,
                          true);
    // Comes after the mode and both texts are in place, as the grid is to be created with them.
    process.Created();

    int failures = 0;
    kvtest::DialogPlayer player;
    // Quiet turns let the loop flush its painting to the display first.
    player.Do([](HWND) {}).Do([](HWND) {}).Do([&](HWND dialog) {
        // The pause and the drained queue give the painting time to reach the display before the
        // screen is read.
        usleep(100 * 1000);
        win::test::PumpUntilIdle();
        win::Surface screen;
        // Without a picture the remaining checks of this step are skipped, but the queued Cancel
        // still follows.
        if (!kvtest::Screenshot(&screen)) {
            ++failures;
            return;
        }
        if (!kvtest::ScreenShowsWindow(screen, dialog, "grid_column_attributes.png", "dialog")) ++failures;
        char caption[64] = "";
        GetWindowText(dialog, caption, sizeof caption);
        if (std::string(caption) != "Grid Column Attributes") {
            std::fprintf(stderr, "FAIL: the caption is \"%s\"\n", caption);
            ++failures;
        }
        // MapDialogRect scales x by a quarter of the font's base width and y by an eighth of its
        // base height. With base units of 6 by 13, 194 x 141 becomes 291 x 229, the latter cut
        // from 229.125.
        RECT units{0, 0, 194, 141};
        MapDialogRect(dialog, &units);
        RECT client{};
        GetClientRect(dialog, &client);
        // The dialog's size is rounded to pixels, MapDialogRect truncates: one pixel either way.
        if (std::abs(client.right - units.right) > 1 || std::abs(client.bottom - units.bottom) > 1) {
            std::fprintf(stderr, "FAIL: the client area is %d x %d, not %d x %d\n", client.right, client.bottom,
                         units.right, units.bottom);
            ++failures;
        }
        // The index counts from zero, so 0 is the first of the three entries.
        if (SendDlgItemMessage(dialog, 1073, LB_GETCOUNT, 0, 0) != 3 ||
            SendDlgItemMessage(dialog, 1073, LB_GETCURSEL, 0, 0) != 0) {
            std::fprintf(stderr, "FAIL: the list does not hold the three columns with the first selected\n");
            ++failures;
        }
        char header[64] = "";
        GetDlgItemText(dialog, 1074, header, sizeof header);
        if (std::string(header) != "Name") {
            std::fprintf(stderr, "FAIL: the header edit holds \"%s\"\n", header);
            ++failures;
        }
    });
    player.Click(IDCANCEL);
    player.Start();
    process.ColumnDialog(form);
    // Finish is called once and its result kept, because the message is needed as well as the
    // verdict.
    if (::testing::AssertionResult played = player.Finish(); !played) {
        std::fprintf(stderr, "FAIL: %s\n", played.message());
        ++failures;
    }
    // The order matters: the grid gets message 130 while its window exists, the form takes its
    // child grid with it, and the library is freed only after the queue is drained.
    process.Send(130, 0, 0);
    KVDISCONNECT(app);
    DestroyWindow(form);
    win::test::PumpUntilIdle();
    FreeLibrary(library);
    if (failures == 0) std::printf("grid_dialog_xvfb: Grid Column Attributes shown and cancelled\n");
    return failures ? 1 : 0;
}

}  // namespace

// Child does the work and is passed as a pointer; "xwd" is the program the screenshot is taken
// with.
int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd"}); }
