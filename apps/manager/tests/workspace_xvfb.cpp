// The manager on an Xvfb display: connected to a SQLite table, Execute of a
// SELECT fills the workspace grid of the Result Window. The screenshot of the
// window is kept as "narvel_workspace_xvfb.png"; the cursor information gives
// the row count, and the grid's rows show text where there are rows and none
// below them.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kv/grid.h"
#include "kvlib/streams.h"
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

// Dark pixels (text) in a rectangle of the screenshot.
int DarkPixels(const win::Surface& shot, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            uint32_t p = shot.At(x, y);
            int sum =
                static_cast<int>((p >> 16) & 0xFF) + static_cast<int>((p >> 8) & 0xFF) + static_cast<int>(p & 0xFF);
            if (sum < 200) ++n;
        }
    }
    return n;
}

int Run(CNarvelApp& app, const std::string& connect) {
    if (!app.InitInstance()) return Fail("the program did not start");
    kvtest::Settle();
    app.CloseLogo();
    app.Connect(connect.c_str());
    kvtest::Settle();
    if (!app.IsConnected() || !app.m_resultDoc || !app.m_sqlDoc) return Fail("not connected");
    CTableView* view = app.m_resultDoc->GetGridView();
    if (!view) return Fail("no grid pane");
    // The Result Window takes the main frame's client area.
    if (CFrameWnd* frame = view->GetParentFrame()) SendMessage(frame->m_hWnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    app.m_sqlDoc->SetStatementText("SELECT id, name, qty FROM parts ORDER BY id");
    app.OnExecute();
    kvtest::Settle(20);
    CSplitDoc* doc = app.m_resultDoc;
    if (!doc->HasResult()) return Fail("Execute gave no result");
    KVCURSORINFO info{};
    if (KVGETCURSORINFO(doc->GetStreamHandle(), &info) < 0 || info.s_ncols != 3) return Fail("the cursor's columns");
    doc->m_stream.Fetch(2, 0);  // Last: every row read
    doc->m_stream.Fetch(1, 0);
    if (KVGETCURSORINFO(doc->GetStreamHandle(), &info) < 0) return Fail("the cursor information");
    std::printf("rows %d\n", static_cast<int>(info.recordCount));
    if (info.recordCount != 6) return Fail("the row count is not 6");
    HWND gridWindow = narvel::test::FindGridWindow(view->m_hWnd);
    if (!gridWindow) return Fail("no grid window");
    InvalidateRect(gridWindow, nullptr, TRUE);
    kvtest::Settle(20);
    win::Surface shot;
    if (!kvtest::Screenshot(&shot)) return 1;
    RECT r{};
    GetWindowRect(gridWindow, &r);
    win::Surface part = kvtest::Crop(shot, r.left, r.top, r.right - r.left, r.bottom - r.top);
    win::SavePng(part, "narvel_workspace_xvfb.png");
    // The grid tells where its cells lie: the Name cells of rows 1 and 6
    // hold text, the place of row 9 (past the data and the new row) none.
    auto cellRect = [&](int32_t row, RECT* out) {
        KVGRIDCELL cell{};
        cell.row = row;
        cell.col = 2;
        if (SendMessage(gridWindow, KVGRIDMSG_GET, KVGRIDGET_CELL, reinterpret_cast<LPARAM>(&cell)) < 0 ||
            cell.left < 0 || cell.bottom <= cell.top)
            return false;
        POINT corners[2] = {{cell.left, cell.top}, {cell.right, cell.bottom}};
        ClientToScreen(gridWindow, &corners[0]);
        ClientToScreen(gridWindow, &corners[1]);
        auto at = [](int v) { return static_cast<int16_t>(v); };
        *out = RECT{at(corners[0].x + 1), at(corners[0].y + 1), at(corners[1].x - 1), at(corners[1].y - 1)};
        return true;
    };
    RECT one{}, six{};
    if (!cellRect(1, &one) || !cellRect(6, &six)) return Fail("the grid does not tell its cells");
    const int height = static_cast<int>(six.bottom - six.top) + 2;
    RECT past = six;
    past.top = static_cast<int16_t>(past.top + 3 * height);
    past.bottom = static_cast<int16_t>(past.bottom + 3 * height);
    int first = DarkPixels(shot, one.left, one.top, one.right, one.bottom);
    int sixth = DarkPixels(shot, six.left, six.top, six.right, six.bottom);
    int after = DarkPixels(shot, past.left, past.top, past.right, past.bottom);
    std::printf("dark pixels: row 1 %d, row 6 %d, row 9 %d\n", first, sixth, after);
    if (first < 20 || sixth < 20) return Fail("the rows show no text");
    if (after > 0) return Fail("a row past the data shows text");
    return 0;
}

int Child(const std::string& dir) {
    if (!kvtest::UseXDisplay()) return 1;
    setenv("KV_HOME", dir.c_str(), 1);
    setenv("TMPDIR", dir.c_str(), 1);
    kvtest::OdbcSetup setup;
    kvtest::SqliteDb db;
    {
        kvtest::OdbcConnection direct(db.ConnectString());
        if (!direct.Exec("CREATE TABLE parts (id INTEGER PRIMARY KEY, name VARCHAR(20), qty INTEGER)"))
            return Fail("table");
        for (int i = 1; i <= 6; ++i) {
            std::string insert = "INSERT INTO parts VALUES (" + std::to_string(i) + ", 'part " + std::to_string(i) +
                                 "', " + std::to_string(i * 10) + ")";
            if (!direct.Exec(insert)) return Fail("rows");
        }
    }
    return narvel::test::RunNarvel([&](CNarvelApp& app) { return Run(app, db.ConnectString()); });
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd"}); }
