// The Data Objects window on an Xvfb display, connected to the embedded
// default data source with a fixture table: its lists are shown (picture
// "narvel_data_objects_xvfb.png"); Open browses the table, and a value typed
// into the grid and left by moving to another row reaches the table.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "connection_info.h"
#include "kv/grid.h"
#include "kvtest/golden.h"
#include "kvtest/odbc.h"
#include "kvtest/xvfb.h"
#include "narvel_app.h"
#include "narvel_xvfb.h"
#include "win/gdi.h"
#include "workspace_grid.h"

using namespace narvel;

namespace {

using kvtest::Fail;

std::string Where(HWND window, int32_t row, int32_t col) {
    KVGRIDCELL cell{};
    cell.row = row;
    cell.col = col;
    if (SendMessage(window, KVGRIDMSG_GET, KVGRIDGET_CELL, reinterpret_cast<LPARAM>(&cell)) < 0 || cell.left < 0)
        return "";
    POINT p{static_cast<int16_t>((cell.left + cell.right) / 2), static_cast<int16_t>((cell.top + cell.bottom) / 2)};
    ClientToScreen(window, &p);
    return std::to_string(p.x) + " " + std::to_string(p.y);
}

int Run(CNarvelApp& app) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (!app.InitInstance()) return Fail("the program did not start");
    kvtest::Settle();
    app.CloseLogo();
    app.Connect("DSN=Narvel;");
    kvtest::Settle(20);
    if (!app.IsConnected() || !app.m_dataDoc) return Fail("not connected");
    auto* view = dynamic_cast<CDataView*>(app.m_dataDoc->Views().front());
    if (!view) return Fail("no Data Objects window");
    if (CFrameWnd* frame = view->GetParentFrame()) app.MainFrame()->MDIActivate(frame);
    kvtest::Settle(20);
    std::printf("objects %d, first %s\n", view->m_objects.GetCount(), view->m_objects.GetText(0).c_str());
    if (view->m_objects.FindStringExact(-1, "stock") < 0) return Fail("the table is not listed");
    win::Surface shot;
    if (!kvtest::Screenshot(&shot)) return 1;
    RECT r{};
    GetWindowRect(view->GetParentFrame()->m_hWnd, &r);
    win::SavePng(kvtest::Crop(shot, r.left, r.top, r.right - r.left, r.bottom - r.top), "narvel_data_objects_xvfb.png");

    view->m_objects.SetCurSel(view->m_objects.FindStringExact(-1, "stock"));
    view->OnSelchangeObjects();
    view->OnOpen();
    kvtest::Settle(20);
    auto* doc = dynamic_cast<CSplitDoc*>(app.m_resultTemplate->Documents().back());
    if (!doc || doc == app.m_resultDoc || !doc->GetGridView()) return Fail("no browse window");
    if (CFrameWnd* frame = doc->GetGridView()->GetParentFrame())
        SendMessage(frame->m_hWnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    kvtest::Settle(20);
    HWND grid = narvel::test::FindGridWindow(doc->GetGridView()->m_hWnd);
    if (!grid) return Fail("no grid window");
    std::string cell = Where(grid, 1, 2), below = Where(grid, 2, 2);
    if (cell.empty() || below.empty()) return Fail("the grid does not tell its cells");
    if (!kvtest::XdotoolAndSettle("mousemove " + cell + " click 1")) return Fail("xdotool");
    // The cell's editor starts with the caret after "nuts".
    kvtest::Xdotool("key BackSpace BackSpace BackSpace BackSpace");
    kvtest::Xdotool("type bolts");
    kvtest::Settle(5);
    // Leaving the row asks "Continue with Update ?" (Confirm On Update is
    // on): Enter answers it; both keys are queued before the program reads
    // them, as the box runs its own loop.
    kvtest::Xdotool("key Down");
    kvtest::Xdotool("key Return");
    kvtest::Settle(20);
    if (!kvtest::Screenshot(&shot)) return 1;
    GetWindowRect(grid, &r);
    win::SavePng(kvtest::Crop(shot, r.left, r.top, r.right - r.left, r.bottom - r.top), "narvel_browse_xvfb.png");
    kvtest::OdbcConnection check("DSN=Narvel;");
    auto rows = check.Query("SELECT name FROM stock WHERE id = 1");
    std::string now = rows.empty() ? "" : rows[0][0].value_or("");
    std::printf("row 1 now %s\n", now.c_str());
    if (now != "bolts") return Fail("the table does not hold the new value");
    return 0;
}

int Child(const std::string& dir) {
    if (!kvtest::UseXDisplay()) return 1;
    setenv("KV_HOME", dir.c_str(), 1);
    setenv("TMPDIR", dir.c_str(), 1);
    kvtest::OdbcSetup setup;
    if (!EnsureDefaultDataSource()) return Fail("the embedded default was not registered");
    {
        kvtest::OdbcConnection direct("DSN=Narvel;");
        if (!direct.Exec("CREATE TABLE stock (id INTEGER PRIMARY KEY, name VARCHAR(20), qty INTEGER)") ||
            !direct.Exec("INSERT INTO stock VALUES (1, 'nuts', 10)") ||
            !direct.Exec("INSERT INTO stock VALUES (2, 'screws', 20)"))
            return Fail("fixture");
    }
    return narvel::test::RunNarvel([&](CNarvelApp& app) { return Run(app); });
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd", "xdotool"}); }
