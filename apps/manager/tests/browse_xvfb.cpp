// A browse window on an Xvfb display, opened on a fixture table with its
// record form above the grid: a value typed into a grid cell and left by
// moving to another row, and a value typed into a record-form field and
// saved with Save Record, both reach the table (read through a second
// connection). The window with its record form open is the picture
// "narvel_browse_form_xvfb.png". The record form's font is measured the same
// with the display as without it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "connection_info.h"
#include "kv/grid.h"
#include "kvtest/golden.h"
#include "kvtest/odbc.h"
#include "kvtest/xvfb.h"
#include "narvel_app.h"
#include "resources.h"
#include "win/gdi.h"
#include "workspace_grid.h"

using namespace narvel;

namespace {

int Fail(const char* what) {
    std::fprintf(stderr, "FAIL: %s\n", what);
    return 1;
}

std::string Centre(HWND window, const RECT& rc) {
    POINT p{static_cast<int16_t>((rc.left + rc.right) / 2), static_cast<int16_t>((rc.top + rc.bottom) / 2)};
    ClientToScreen(window, &p);
    return std::to_string(p.x) + " " + std::to_string(p.y);
}

std::string CellCentre(HWND grid, int32_t row, int32_t col) {
    KVGRIDCELL cell{};
    cell.row = row;
    cell.col = col;
    if (SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_CELL, reinterpret_cast<LPARAM>(&cell)) < 0 || cell.left < 0)
        return "";
    RECT rc{static_cast<int16_t>(cell.left), static_cast<int16_t>(cell.top), static_cast<int16_t>(cell.right),
            static_cast<int16_t>(cell.bottom)};
    return Centre(grid, rc);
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

std::string Value(const std::string& sql) {
    kvtest::OdbcConnection check("DSN=Narvel;");
    auto rows = check.Query(sql);
    return rows.empty() ? "" : rows[0][0].value_or("");
}

// The record form's measure of its font: Times New Roman 10 points as
// fontconfig matches it.
struct Widths {
    int32_t average = -1, digit = -1;
    bool operator==(const Widths&) const = default;
};
Widths Measured() {
    FontDesc desc{};
    std::strcpy(desc.faceName, "Times New Roman");
    desc.pointSize = 10;
    Widths w;
    MeasureFontWidths(&desc, &w.average, &w.digit);
    return w;
}
Widths g_headless;

int Run(CNarvelApp& app) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (!app.InitInstance()) return Fail("the program did not start");
    kvtest::Settle();
    app.CloseLogo();
    app.Connect("DSN=Narvel;");
    kvtest::Settle(20);
    if (!app.IsConnected()) return Fail("not connected");
    CSplitDoc* doc = app.OpenBrowseWindow("stock", "Browse Table - stock", "Select * from stock", false);
    kvtest::Settle(20);
    if (!doc || doc == app.m_resultDoc || !doc->GetGridView() || !doc->GetFormView()) return Fail("no browse window");
    // The record form measured its font as it is measured headless.
    CCursFrmView* form = doc->GetFormView();
    if (form->m_averageWidth != g_headless.average || form->m_digitWidth != g_headless.digit)
        return Fail("the record form's widths differ from the headless measure");
    CFrameWnd* frame = doc->GetGridView()->GetParentFrame();
    SendMessage(frame->m_hWnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    kvtest::Settle(20);
    HWND grid = narvel::test::FindGridWindow(doc->GetGridView()->m_hWnd);
    if (!grid) return Fail("no grid window");

    // A grid cell: row 1's name becomes "washers"; Down leaves the row and
    // Enter answers "Continue with Update ?".
    std::string cell = CellCentre(grid, 1, 2);
    if (cell.empty()) return Fail("the grid does not tell its cells");
    if (!kvtest::XdotoolAndSettle("mousemove " + cell + " click 1")) return Fail("xdotool");
    kvtest::Xdotool("key BackSpace BackSpace BackSpace BackSpace");
    kvtest::Xdotool("type washers");
    kvtest::Settle(5);
    kvtest::Xdotool("key Down");
    kvtest::Xdotool("key Return");
    kvtest::Settle(20);
    std::string name = Value("SELECT name FROM stock WHERE id = 1");
    std::printf("row 1 name now %s\n", name.c_str());
    if (name != "washers") return Fail("the grid's change did not reach the table");

    // The record form follows to row 2; its Qty field becomes 99 and the
    // toolbar's Save Record saves it.
    std::vector<HWND> boxes;
    WindowsOfClass(doc->GetFormView()->m_hWnd, "ZUBCTRLTextBox", &boxes);
    if (boxes.size() != 3) return Fail("the record form has not a field per column");
    char shown[32] = {};
    GetWindowText(boxes[1], shown, sizeof shown);
    std::printf("record form shows %s\n", shown);
    if (std::string(shown) != "screws") return Fail("the record form did not follow the grid to row 2");
    RECT box{};
    GetClientRect(boxes[2], &box);
    if (!kvtest::XdotoolAndSettle("mousemove " + Centre(boxes[2], box) + " click 1")) return Fail("xdotool");
    kvtest::Xdotool("key End BackSpace BackSpace");
    kvtest::Xdotool("type 99");
    kvtest::Settle(5);
    CToolBar& bar = app.MainFrame()->m_wndToolBar;
    int save = bar.CommandToIndex(kCmdSaveRecord);
    if (save < 0) return Fail("no Save Record button");
    RECT button{};
    bar.GetItemRect(save, &button);
    if (!kvtest::XdotoolAndSettle("mousemove " + Centre(bar.m_hWnd, button) + " click 1")) return Fail("xdotool");
    kvtest::Settle(20);
    win::Surface shot;
    if (!kvtest::Screenshot(&shot)) return 1;
    RECT r{};
    GetWindowRect(app.MainFrame()->m_hWnd, &r);
    win::SavePng(kvtest::Crop(shot, r.left, r.top, r.right - r.left, r.bottom - r.top), "narvel_browse_form_xvfb.png");
    std::string qty = Value("SELECT qty FROM stock WHERE id = 2");
    std::printf("row 2 qty now %s\n", qty.c_str());
    if (qty != "99") return Fail("the record form's change did not reach the table");
    return 0;
}

int Child(const std::string& dir) {
    // Measured before the window system takes the display, and again after.
    g_headless = Measured();
    if (!kvtest::UseXDisplay()) return 1;
    Widths shown = Measured();
    std::printf("font widths headless %d/%d, with the display %d/%d\n", g_headless.average, g_headless.digit,
                shown.average, shown.digit);
    if (!(shown == g_headless) || g_headless.average <= 0) return Fail("the font is measured otherwise on the display");
    setenv("KV_HOME", dir.c_str(), 1);
    setenv("TMPDIR", dir.c_str(), 1);
    kvtest::OdbcSetup setup;
    if (!EnsureDefaultDataSource()) return Fail("the embedded default was not registered");
    {
        kvtest::OdbcConnection direct("DSN=Narvel;");
        if (!direct.Exec("CREATE TABLE stock (id INTEGER PRIMARY KEY, name VARCHAR(20), qty INTEGER)") ||
            !direct.Exec("INSERT INTO stock VALUES (1, 'nuts', 10)") ||
            !direct.Exec("INSERT INTO stock VALUES (2, 'screws', 20)") ||
            !direct.Exec("INSERT INTO stock VALUES (3, 'bolts', 30)"))
            return Fail("fixture");
    }
    int result = 0;
    {
        CNarvelApp app;
        result = Run(app);
        app.ExitInstance();
        if (app.m_pMainWnd && app.m_pMainWnd->m_hWnd) app.m_pMainWnd->DestroyWindow();
        kvtest::Settle();
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd", "xdotool"}); }
