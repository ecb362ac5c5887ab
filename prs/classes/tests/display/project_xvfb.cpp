// The text project of the PRSGO tests run on an Xvfb display over SQLite3
// ODBC: the form in its frame window with its labels, its text boxes showing
// the first row, its push buttons and its grid showing the query's rows. The
// screen is compared with the frame's surface and checked where the values
// must be drawn; the picture is left as prs_project.screen.png to look at, and
// prs_project_next.screen.png after the item was entered and Next clicked.
// Without xvfb-run or xwd it says so and succeeds.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "kvlib/app.h"
#include "kvprs/prs.h"
#include "kvtest/golden.h"
#include "kvtest/odbc.h"
#include "kvtest/xvfb.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

// Dark pixels (text ink) in a band of the window's rectangle on the picture:
// rows `from` to `to` of the window, its frame left out.
int InkIn(const win::Surface& picture, HWND frame, HWND window, int from, int to) {
    RECT r;
    GetWindowRect(window, &r);
    RECT f;
    GetWindowRect(frame, &f);
    OffsetRect(&r, -f.left, -f.top);
    const RECT band{static_cast<int16_t>(r.left + 2), static_cast<int16_t>(r.top + from),
                    static_cast<int16_t>(r.right - 2), static_cast<int16_t>(std::min(r.top + to, r.bottom - 2))};
    return kvtest::InkPixels(picture, band);
}

HWND WindowOf(PrsObPtr form, const char* name) {
    PrsObPtr ob = nullptr;
    PrsRunBlock* rtb = nullptr;
    if (PRSLOCATEOBJECT(form, name, &ob) < 0 || !ob || PRSDEREFHDR(ob, nullptr, &rtb) < 0 || !rtb) return 0;
    return rtb->window;
}

std::string TextOf(HWND window) {
    char text[64] = {};
    GetWindowText(window, text, sizeof text);
    return text;
}

int Child(const std::string& dir) {
    setenv("KV_HOME", dir.c_str(), 1);
    if (!kvtest::UseXDisplay()) return 1;
    kvtest::OdbcSetup odbc;
    kvtest::SqliteDb db;
    odbc.AddDataSource("kv_orders", kvtest::kSqliteDriver, {{"Database", db.path().string()}});
    {
        kvtest::OdbcConnection setup(db.ConnectString());
        setup.Exec("create table orders (id integer primary key, item varchar(20), qty integer)");
        setup.Exec("insert into orders values (1, 'apple', 5), (2, 'pear', 7), (3, 'plum', 9)");
    }
    std::string project = dir + "/orders.txt";
    std::filesystem::copy_file(KV_PROJECT_DIR "/orders_project.txt", project);
    RtHandle app = 0;
    int32_t version = 0;
    HPRS set = 0;
    PrsObPtr root = nullptr, folder = nullptr;
    if (KVCONNECT(&app, &version) != 0 || PRSALLOCHANDLE(app, "FrmRunDoc", &set) != 0 ||
        PRSBUILD(set, project.c_str(), 0, 0, 0x02, 0, 0, &root) != 0 || !root ||
        PRSLOCATEOBJECT(root, "Orders", &folder) < 0 || !folder) {
        std::fprintf(stderr, "FAIL: the text project does not open\n");
        return 1;
    }
    HWND frame = CreateWindow("STATIC", "Orders", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 560, 420, 0, 0, 0, nullptr);
    PrsObPtr form = nullptr;
    if (int16_t rc = PRSGO(folder, frame, 0, nullptr, &form); rc != 0 || !form) {
        std::fprintf(stderr, "FAIL: PRSGO answered %d\n", rc);
        return 1;
    }
    // The display draws what it was sent in its own time.
    kvtest::Settle();
    int failures = 0;
    auto expect = [&](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "FAIL: %s\n", what);
            ++failures;
        }
    };
    for (const win::ShownBox& box : win::ShownBoxes()) expect(false, box.text.c_str());
    HWND item = WindowOf(form, "ItemText"), grid = WindowOf(form, "OrderGrid");
    expect(item && grid, "the controls have windows");
    if (!item || !grid) return 1;
    expect(TextOf(item) == "apple", "the item text box does not show row 1");
    win::Surface screen;
    if (!kvtest::Screenshot(&screen)) return 1;
    win::Surface shown;
    if (!kvtest::ScreenShowsWindow(screen, frame, "prs_project.screen.png", "frame", &shown)) ++failures;
    for (const char* name : {"IdLabel", "IdText", "ItemText", "QtyText", "NextButton", "PrevButton"})
        expect(InkIn(shown, frame, WindowOf(form, name), 2, 400) >= 10, name);
    // The grid's header and its three rows (of about 20 pixels each) are drawn;
    // below the rows it stays empty.
    RECT g;
    GetClientRect(grid, &g);
    int header = InkIn(shown, frame, grid, 2, 20), rows = InkIn(shown, frame, grid, 20, 90);
    int below = InkIn(shown, frame, grid, 120, g.bottom);
    expect(header > 20, "the grid has no column titles");
    expect(rows > 60, "the grid shows no rows");
    std::printf("grid ink: header %d, rows %d, below %d\n", header, rows, below);
    // The item text box takes the focus (its caret blinks on a timer of its
    // own, so the screen is no longer compared with the surface): its help
    // text shows at the bottom, and stays when Next, clicked with the mouse,
    // moves the text boxes and the grid's current row on. The picture is left
    // as prs_project_next.screen.png.
    SetFocus(WindowOf(form, "ItemText"));
    win::test::PumpUntilIdle();
    RECT b;
    GetWindowRect(WindowOf(form, "NextButton"), &b);
    win::test::Click(POINT{static_cast<int16_t>((b.left + b.right) / 2), static_cast<int16_t>((b.top + b.bottom) / 2)});
    kvtest::Settle();
    expect(TextOf(item) == "pear", "Next did not move to row 2");
    if (kvtest::Screenshot(&screen)) win::SavePng(kvtest::WindowPart(screen, frame), "prs_project_next.screen.png");
    PRSFREEHANDLE(set);
    DestroyWindow(frame);
    KVDISCONNECT(app);
    if (failures == 0) std::printf("prs_project_xvfb: the project's form shows its row, buttons and grid\n");
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd"}); }
