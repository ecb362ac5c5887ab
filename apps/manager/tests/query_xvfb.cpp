// The manager on an Xvfb display with real X input: Build Query (F2), a
// SELECT typed into the query window, Save through the save dialog (the
// query file holds the text), the SQL button hands it to the SQL window, and
// F5 runs it into the workspace. The screenshot of the query window beside
// the Result Window is kept as "narvel_query_xvfb.png".
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "kvlib/streams.h"
#include "kvtest/golden.h"
#include "kvtest/odbc.h"
#include "kvtest/xvfb.h"
#include "narvel_app.h"
#include "narvel_xvfb.h"
#include "query_frame.h"
#include "resources.h"
#include "result_window.h"
#include "win/gdi.h"
#include "workspace_grid.h"

using namespace narvel;

namespace {

constexpr const char kStatement[] = "SELECT id, name FROM parts ORDER BY id";

using kvtest::Fail;

std::string Text(HWND hwnd) {
    char text[512] = {};
    GetWindowText(hwnd, text, sizeof text);
    return text;
}

int DarkPixels(const win::Surface& shot, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            uint32_t p = shot.At(x, y);
            if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 200) ++n;
        }
    return n;
}

// The program's own loop for a while: its accelerators translate the keys.
void Pump(CNarvelApp& app, int rounds = 10) {
    for (int i = 0; i < rounds; ++i) {
        MSG msg{};
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (!app.PreTranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
        for (long idle = 0; idle < 4 && app.OnIdle(idle); ++idle) {}
        usleep(30 * 1000);
    }
}

void Input(CNarvelApp& app, const std::string& arguments, int rounds = 10) {
    kvtest::Xdotool(arguments);
    Pump(app, rounds);
}

HWND ActiveChild(CNarvelApp& app) {
    return static_cast<HWND>(SendMessage(app.MainFrame()->m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0));
}

int Run(CNarvelApp& app, const std::string& connect, const std::string& dir) {
    if (!app.InitInstance()) return Fail("the program did not start");
    kvtest::Settle();
    app.CloseLogo();
    app.Connect(connect.c_str());
    kvtest::Settle();
    if (!app.IsConnected() || !app.m_resultDoc || !app.m_sqlDoc) return Fail("not connected");
    CTableView* view = app.m_resultDoc->GetGridView();
    if (!view) return Fail("no grid pane");
    // The pointer over the SQL window, whose edit has the focus.
    Input(app, "mousemove 500 400 click 1");

    Input(app, "key F2", 20);
    auto* query = dynamic_cast<CQueryFrame*>(CWnd::FromHandlePermanent(ActiveChild(app)));
    if (!query) return Fail("F2 opened no query window");
    if (Text(query->m_hWnd) != "Query1") return Fail("the query window is titled " + Text(query->m_hWnd));
    HWND editor = GetDlgItem(query->m_hWnd, 2100);
    Input(app, std::string("type --delay 20 '") + kStatement + "'");
    if (Text(editor) != kStatement) return Fail("the editor holds " + Text(editor));

    // Save: the dialog asks for the name, which a second xdotool types while
    // the dialog's own loop runs.
    std::string file = dir + "/parts.qry";
    std::string later = "(sleep 1.5; xdotool type --delay 20 '" + file + "'; xdotool key Return) &";
    if (std::system(later.c_str()) != 0) return Fail("xdotool in the background");
    Input(app, "key ctrl+s", 60);
    std::ifstream in(file, std::ios::binary);
    std::string saved{std::istreambuf_iterator<char>(in), {}};
    if (saved != kStatement) return Fail("the query file holds '" + saved + "'");
    if (std::string(query->FileName()) != file) return Fail("the window's file is " + std::string(query->FileName()));
    if (app.RecentFiles().empty() || app.RecentFiles().front() != file) return Fail("Save did not add the file");

    // SQL on the toolbar of the query window.
    CToolBar& bar = app.MainFrame()->m_wndToolBar;
    int index = bar.CommandToIndex(kCmdQueryShowSql);
    if (app.MainFrame()->CurrentSet() != kQueryTemplate || index < 0) return Fail("no SQL button");
    RECT button{};
    bar.GetItemRect(index, &button);
    POINT centre{static_cast<int16_t>((button.left + button.right) / 2),
                 static_cast<int16_t>((button.top + button.bottom) / 2)};
    ClientToScreen(bar.m_hWnd, &centre);
    Input(app, "mousemove " + std::to_string(centre.x) + " " + std::to_string(centre.y) + " click 1");
    if (Text(app.m_hSqlEdit) != kStatement) return Fail("the SQL window holds " + Text(app.m_hSqlEdit));
    CFrameWnd* sqlFrame = CWnd::FromHandle(app.m_hSqlEdit)->GetParentFrame();
    if (ActiveChild(app) != sqlFrame->m_hWnd) return Fail("the SQL window is not active");

    Input(app, "key F5", 30);
    CSplitDoc* doc = app.m_resultDoc;
    if (!doc->HasResult()) return Fail("F5 gave no result");
    doc->m_stream.Fetch(2, 0);
    doc->m_stream.Fetch(1, 0);
    KVCURSORINFO info{};
    if (KVGETCURSORINFO(doc->GetStreamHandle(), &info) < 0 || info.recordCount != 3 || info.s_ncols != 2)
        return Fail("the workspace's cursor");

    // The query window on the left half, the Result Window on the right.
    RECT client{};
    GetClientRect(app.MainFrame()->m_hWndMDIClient, &client);
    int half = client.right / 2;
    CFrameWnd* result = view->GetParentFrame();
    MoveWindow(query->m_hWnd, 0, 0, half, client.bottom, TRUE);
    MoveWindow(result->m_hWnd, half, 0, client.right - half, client.bottom, TRUE);
    SetWindowPos(query->m_hWnd, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    app.MainFrame()->MDIActivate(result);
    Pump(app, 20);
    win::Surface shot;
    if (!kvtest::Screenshot(&shot)) return 1;
    win::SavePng(shot, "narvel_query_xvfb.png");
    // The statement in the editor's first line, the rows in the grid.
    RECT e{}, g{};
    GetWindowRect(editor, &e);
    HWND gridWindow = narvel::test::FindGridWindow(view->m_hWnd);
    if (!gridWindow) return Fail("no grid window");
    GetWindowRect(gridWindow, &g);
    int statement = DarkPixels(shot, e.left + 2, e.top + 1, e.right - 20, e.top + 16);
    int rows = DarkPixels(shot, g.left + 40, g.top + 24, g.right - 20, g.top + 24 + 3 * 20);
    std::printf("dark pixels: statement %d, rows %d\n", statement, rows);
    if (statement < 50) return Fail("the query window shows no statement");
    if (rows < 50) return Fail("the grid shows no rows");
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
        if (!direct.Exec("CREATE TABLE parts (id INTEGER PRIMARY KEY, name VARCHAR(20))")) return Fail("table");
        for (const char* row : {"(1, 'bolt')", "(2, 'nut')", "(3, 'washer')"})
            if (!direct.Exec(std::string("INSERT INTO parts VALUES ") + row)) return Fail("rows");
    }
    return narvel::test::RunNarvel([&](CNarvelApp& app) { return Run(app, db.ConnectString(), dir); });
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd", "xdotool"}); }
