// The manager on an Xvfb display as a user meets it, with real X input: F4
// and F3 walk the statement history in the SQL window and Ctrl+F4 lists
// tables rather than closing the window; the result window's
// toolbar shows a picture of its own on every button; a change typed into
// the first record of a browse window's record form can be saved with Save
// Record; a maximised browse window is grey where its record form does not
// reach; the result window's File menu prints. The maximised browse window is the picture
// "narvel_user_browse_xvfb.png".
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kvlib/streams.h"
#include "kvtest/golden.h"
#include "kvtest/odbc.h"
#include "kvtest/xvfb.h"
#include "narvel_app.h"
#include "narvel_xvfb.h"
#include "resources.h"
#include "result_window.h"
#include "win/gdi.h"

using namespace narvel;

namespace {

using kvtest::Fail;

std::string Text(HWND hwnd) {
    char text[512] = {};
    GetWindowText(hwnd, text, sizeof text);
    return text;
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

// The pixels of a screen rectangle, row by row.
std::vector<uint32_t> Pixels(const win::Surface& shot, const RECT& rc) {
    std::vector<uint32_t> out;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x) out.push_back(shot.At(x, y) & 0xFFFFFF);
    return out;
}

int HistoryKeys(CNarvelApp& app) {
    const std::string first = "SELECT id FROM parts", second = "SELECT name FROM parts";
    for (const std::string& statement : {first, second}) {
        app.m_sqlDoc->SetStatementText(statement);
        app.OnExecute();
        Pump(app);
    }
    CFrameWnd* sqlFrame = CWnd::FromHandle(app.m_hSqlEdit)->GetParentFrame();
    app.MainFrame()->MDIActivate(sqlFrame);
    Pump(app);
    RECT rc{};
    GetWindowRect(app.m_hSqlEdit, &rc);
    Input(app, "mousemove " + std::to_string((rc.left + rc.right) / 2) + " " +
                   std::to_string((rc.top + rc.bottom) / 2) + " click 1");
    Input(app, "key F4");
    std::printf("after F4 the SQL window holds '%s'\n", Text(app.m_hSqlEdit).c_str());
    if (Text(app.m_hSqlEdit) != first) return Fail("F4 did not bring back the previous statement");
    Input(app, "key F3");
    std::printf("after F3 the SQL window holds '%s'\n", Text(app.m_hSqlEdit).c_str());
    if (Text(app.m_hSqlEdit) != second) return Fail("F3 did not bring the next statement");

    // Ctrl+F4 lists the tables into the workspace (on this DBMS without a
    // dialog); it does not close (minimise) the window.
    app.m_resultDoc->ClearWorkspace();
    Input(app, "key ctrl+F4", 30);
    KVCURSORINFO info{};
    KVGETCURSORINFO(app.m_resultDoc->GetStreamHandle(), &info);
    std::printf("after Ctrl+F4 the workspace has %d columns\n", info.s_ncols);
    if (IsIconic(sqlFrame->m_hWnd)) return Fail("Ctrl+F4 minimised the SQL window");
    if (!app.m_resultDoc->HasResult() || info.s_ncols < 3) return Fail("Ctrl+F4 listed no tables");
    return 0;
}

int ResultToolbar(CNarvelApp& app) {
    // The last Execute's grid made the toolbar the result window's.
    app.MainFrame()->MDIActivate(app.m_resultDoc->GetGridView()->GetParentFrame());
    Pump(app, 20);
    if (app.MainFrame()->CurrentSet() != 4) return Fail("the result window's toolbar is not shown");
    win::Surface shot;
    if (!kvtest::Screenshot(&shot)) return Fail("no screenshot");
    CToolBar& bar = app.MainFrame()->m_wndToolBar;
    std::vector<std::vector<uint32_t>> pictures;
    for (UINT id : ToolbarButtons(4)) {
        if (id == 0) continue;
        RECT button{};
        bar.GetItemRect(bar.CommandToIndex(id), &button);
        MapWindowPoints(bar.m_hWnd, 0, reinterpret_cast<POINT*>(&button), 2);
        InflateRect(&button, -3, -3);
        std::vector<uint32_t> picture = Pixels(shot, button);
        for (size_t i = 0; i < pictures.size(); ++i)
            if (pictures[i] == picture) {
                std::printf("button %u looks as button %zu does\n", id, i);
                return Fail("two buttons of the result window's toolbar show the same picture");
            }
        pictures.push_back(picture);
    }
    return 0;
}

// The windows below `parent` of a class, in creation order.
void WindowsOfClass(HWND parent, const std::string& cls, std::vector<HWND>* out) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char name[64] = {};
        GetClassName(child, name, sizeof name);
        if (cls == name) out->push_back(child);
        WindowsOfClass(child, cls, out);
    }
}

int BrowseWindow(CNarvelApp& app, const std::string& connect) {
    CSplitDoc* doc = app.OpenBrowseWindow("parts", "Browse Table - parts", "SELECT * FROM parts", false);
    Pump(app, 20);
    if (!doc || !doc->GetFormView() || !doc->GetGridView()) return Fail("no browse window");
    CFrameWnd* frame = doc->GetGridView()->GetParentFrame();
    // A click into a field of the record form makes it the active pane.
    std::vector<HWND> boxes;
    WindowsOfClass(doc->GetFormView()->m_hWnd, "ZUBCTRLTextBox", &boxes);
    if (boxes.size() != 2) return Fail("the record form has not a field per column");
    RECT box{};
    GetWindowRect(boxes[1], &box);
    Input(app,
          "mousemove " + std::to_string(box.left + 20) + " " + std::to_string((box.top + box.bottom) / 2) + " click 1",
          20);
    Input(app, "key End", 5);
    Input(app, "type x", 20);
    std::printf("active pane after the click: %s\n",
                frame->GetActiveView() == doc->GetFormView() ? "record form" : "other");
    if (frame->GetActiveView() != doc->GetFormView()) return Fail("the click left the record form inactive");
    CToolBar& tools = app.MainFrame()->m_wndToolBar;
    bool saveOn = !(tools.GetButtonStyle(tools.CommandToIndex(kCmdSaveRecord)) & TBBS_DISABLED);
    std::printf("Save Record after typing in the first record: %s\n", saveOn ? "enabled" : "disabled");
    if (!saveOn) return Fail("Save Record is disabled after a change in the record form");
    RECT save{};
    tools.GetItemRect(tools.CommandToIndex(kCmdSaveRecord), &save);
    MapWindowPoints(tools.m_hWnd, 0, reinterpret_cast<POINT*>(&save), 2);
    Input(app,
          "mousemove " + std::to_string((save.left + save.right) / 2) + " " +
              std::to_string((save.top + save.bottom) / 2) + " click 1",
          30);
    kvtest::OdbcConnection check(connect);
    std::vector<kvtest::Row> rows = check.Query("SELECT name FROM parts WHERE id = 1");
    std::printf("row 1 name now %s\n", rows.empty() ? "(none)" : rows[0][0].value_or("").c_str());
    if (rows.empty() || rows[0][0] != "boltx") return Fail("the record form's change did not reach the table");
    frame->SetActiveView(doc->GetGridView());
    SendMessage(frame->m_hWnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    app.MainFrame()->MDIActivate(frame);
    Pump(app, 30);
    win::Surface shot;
    if (!kvtest::Screenshot(&shot)) return Fail("no screenshot");
    RECT main{};
    GetWindowRect(app.MainFrame()->m_hWnd, &main);
    win::SavePng(kvtest::Crop(shot, main.left, main.top, main.right - main.left, main.bottom - main.top),
                 "narvel_user_browse_xvfb.png");
    // The form keeps the size it was made in; the pane beyond it is grey.
    HWND pane = doc->GetFormView()->m_hWnd;
    RECT client{};
    GetClientRect(pane, &client);
    POINT beyond{static_cast<int16_t>(client.right - 8), static_cast<int16_t>(client.bottom / 2)};
    ClientToScreen(pane, &beyond);
    uint32_t colour = shot.At(beyond.x, beyond.y) & 0xFFFFFF;
    std::printf("record form pane at (%d, %d): %06x\n", beyond.x, beyond.y, colour);
    if (colour != 0xC0C0C0) return Fail("the record form pane is not grey beyond its form");

    // File Print, enabled in the grid pane.
    // The maximised window's own menu comes first on the bar.
    HMENU bar = GetMenu(app.MainFrame()->m_hWnd), file = 0;
    for (int i = 0; i < GetMenuItemCount(bar) && !file; ++i) {
        HMENU popup = GetSubMenu(bar, i);
        if (popup && GetMenuState(popup, ID_FILE_CLOSE, MF_BYCOMMAND) != static_cast<UINT>(-1)) file = popup;
    }
    if (!file || GetMenuState(file, ID_FILE_PRINT, MF_BYCOMMAND) == static_cast<UINT>(-1))
        return Fail("the result window's File menu has no Print");
    // Its key letter is its own in the menu (Ex&port from Table has P).
    auto letter = [](const std::string& text) {
        size_t at = text.find('&');
        return at == std::string::npos || at + 1 >= text.size() ? '\0' : static_cast<char>(std::tolower(text[at + 1]));
    };
    char text[128] = {};
    GetMenuString(file, ID_FILE_PRINT, text, sizeof text, MF_BYCOMMAND);
    char print = letter(text);
    int sharing = 0;
    for (int i = 0; i < GetMenuItemCount(file); ++i) {
        char item[128] = {};
        GetMenuString(file, static_cast<UINT>(i), item, sizeof item, MF_BYPOSITION);
        if (print && letter(item) == print) ++sharing;
    }
    std::printf("File Print reads '%s'\n", text);
    if (!print || sharing != 1) return Fail("File Print has no key letter of its own");
    CWnd::UpdateMenuItems(file, frame, true);
    if (GetMenuState(file, ID_FILE_PRINT, MF_BYCOMMAND) & MF_GRAYED) return Fail("File Print is greyed");
    return 0;
}

int Run(CNarvelApp& app, const std::string& connect) {
    if (!app.InitInstance()) return Fail("the program did not start");
    kvtest::Settle();
    app.CloseLogo();
    app.Connect(connect.c_str());
    kvtest::Settle();
    if (!app.IsConnected() || !app.m_resultDoc || !app.m_sqlDoc) return Fail("not connected");
    if (int rc = HistoryKeys(app); rc != 0) return rc;
    if (int rc = ResultToolbar(app); rc != 0) return rc;
    return BrowseWindow(app, connect);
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
        for (const char* row : {"(1, 'bolt')", "(2, 'nut')"})
            if (!direct.Exec(std::string("INSERT INTO parts VALUES ") + row)) return Fail("rows");
    }
    return narvel::test::RunNarvel([&](CNarvelApp& app) { return Run(app, db.ConnectString()); });
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd", "xdotool"}); }
