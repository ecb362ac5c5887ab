// The bound combo on an Xvfb display: a "ZUBCTRLKVCombo" of a stand-in form,
// hosted by the stand-in of its class procedure, "List" and "Code" on a
// SQLite look-up table and "edit" on the form's stream. A click on its button
// opens the drop-down below it; the screenshot (xwd) of the combo with its
// list is kept as "bound_combo_xvfb.png": the combo shows the row's label,
// the list's three rows hold text and the row of the form's code is selected.

#include <cstdio>
#include <string>

#include "../combo/combo_caller.h"
#include "application.h"
#include "bound_combo.h"
#include "cursor.h"
#include "entry_layer.h"
#include "kv/combo.h"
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

// Creates a stream on the form and builds its statement, without opening it. Failure at any step
// gives null, which Child turns into its own message; form must already be attached.
CSqlCursor* Stream(CRtApplication& app, RtHandle form, const char* name, const char* sql, uint32_t access) {
    RtHandle h = 0;
    if (DataStreamCreate(app, name, 0, form, &h) != 0) return nullptr;
    auto* c = dynamic_cast<CSqlCursor*>(RtHandleLookup(h, kKindStream));
    if (!c || c->BuildCursor(sql, kCursorSelect, "main", access, nullptr, nullptr) != 0) return nullptr;
    return c;
}

// Plays the whole scene and returns 0 only if each check passed. A step that later ones depend on
// ends it at once, while the checks of the list's rows are counted in failures, so that one run
// reports on all three.
int Child(const std::string& dir) {
    if (!kvtest::UseXDisplay()) return 1;
    // Set before the ODBC setup, the database and the library start, so that whatever reads these
    // variables on the way finds the directory of this run.
    setenv("KV_HOME", dir.c_str(), 1);
    setenv("TMPDIR", dir.c_str(), 1);
    kvtest::OdbcSetup setup;
    kvtest::SqliteDb db;
    {
        // The inner block closes this connection before the application opens its own to the same
        // SQLite database.
        kvtest::OdbcConnection direct(db.ConnectString());
        if (!direct.Exec("CREATE TABLE look (code VARCHAR(4), label VARCHAR(20))") ||
            !direct.Exec("INSERT INTO look VALUES ('A', 'Air'), ('R', 'Rail'), ('S', 'Sea')") ||
            !direct.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, ship VARCHAR(4))") ||
            !direct.Exec("INSERT INTO t VALUES (1, 'R')")) {
            return Fail("tables");
        }
    }
    HINSTANCE library = LoadLibrary("kvgrd30.DLL");
    if (library <= 32) return Fail("the grid library did not load");
    RtHandle app = 0;
    CRtApplication* rt = rttest::ConnectRunApp(db.ConnectString(), &app);
    if (!rt) return Fail("connect and attach the database");
    HWND form = vbhost::MakeForm("Orders", 40, 40, 320, 220);
    ShowWindow(form, SW_SHOW);
    WNDCLASS wc{};
    if (!GetClassInfo(0, kComboClassName, &wc)) return Fail("no combo class");
    wc.lpszClassName = "ZUBCTRLKVCombo";
    wc.style |= CS_GLOBALCLASS;
    RegisterClass(&wc);
    HWND combo =
        CreateWindow("ZUBCTRLKVCombo", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 20, 20, 180, 24, form, 0, 0, nullptr);
    combotest::ComboCaller process(combo);
    process.Created();
    RtHandle formHandle = 0;
    if (KVATTACHFORM(app, "frmOrders", &formHandle, form) != 0) return Fail("form");
    // The table t has only id and ship here, so the edited value is column 2 of q1.
    if (KVATTACHCONTROL(formHandle, "cboShip,bind='q1.2,qlook.1,qlook.2'", 0, combo,
                        reinterpret_cast<intptr_t>(process.host.Block()), kHostTypeHosted) != 0) {
        return Fail("attach the combo");
    }
    CSqlCursor* look = Stream(*rt, formHandle, "qlook", "select code, label from look order by code", kAccBrowse);
    CSqlCursor* q1 = Stream(*rt, formHandle, "q1", "select id, ship from t order by id", kAccUpdate | kAccBrowse);
    // The order of the tests matters: KVGO joins the bind text to the streams and is reached only
    // when both exist.
    if (!look || !q1 || KVGO(app, 0) != 0) return Fail("bind");
    int16_t result = 0;
    // The list opens first, so that the code 'R' of the form's row already finds its label, "Rail"
    // in row 2.
    if (look->Open(nullptr, &result) != 0 || q1->Open(nullptr, &result) != 0) return Fail("open");
    kvtest::Settle();
    char text[40] = "";
    GetWindowText(combo, text, sizeof text);
    if (std::string(text) != "Rail") return Fail("the combo does not show the row's label");
    RECT r{};
    GetWindowRect(combo, &r);
    // The explicit casts are needed because braces do not allow an int to narrow to a smaller
    // field.
    POINT button{static_cast<int16_t>(r.right - 6), static_cast<int16_t>((r.top + r.bottom) / 2)};
    win::test::Click(button);
    kvtest::Settle();
    POINT below{static_cast<int16_t>(r.left + 20), static_cast<int16_t>(r.bottom + 10)};
    HWND list = WindowFromPoint(below);
    char cls[40] = "";
    if (list) GetClassName(list, cls, sizeof cls);
    if (std::string(cls) != kGridClassName || !IsWindowVisible(list)) return Fail("the drop-down did not open");
    RECT lr{};
    GetWindowRect(list, &lr);
    win::Surface shot;
    if (!kvtest::Screenshot(&shot)) return 1;
    // The cut spans the combo and its list, whichever reaches further right, with 4 pixels around
    // them. A combo 180 wide with a list no wider gives a picture 188 wide.
    const int right = std::max<int>(r.right, lr.right), bottom = lr.bottom;
    win::Surface part = kvtest::Crop(shot, r.left - 4, r.top - 4, right - r.left + 8, bottom - r.top + 8);
    win::SavePng(part, "bound_combo_xvfb.png");
    // Each list row holds text; the selected one (the second) is drawn in the highlight.
    KVGRIDCELL cell{};
    int failures = 0;
    for (int32_t row = 1; row <= 3; ++row) {
        cell = KVGRIDCELL{};
        cell.row = row;
        cell.col = 1;
        cell.left = cell.top = cell.right = cell.bottom = -1;
        SendMessage(list, KVGRIDMSG_GET, KVGRIDGET_CELL, reinterpret_cast<LPARAM>(&cell));
        POINT tl{cell.left, cell.top}, br{cell.right, cell.bottom};
        // The cell's corners come in the list's client coordinates, but the screenshot is read in
        // those of the screen.
        ClientToScreen(list, &tl);
        ClientToScreen(list, &br);
        // Two pixels are left out on each side, so that lines along the cell's edge do not count
        // as text.
        int dark = kvtest::DarkPixels(shot, tl.x + 2, tl.y + 2, br.x - 2, br.y - 2);
        uint32_t middle = shot.At((tl.x + br.x) / 2 + 30, (tl.y + br.y) / 2);
        // Looks for a strong lowest byte with a weak third one. 0x000080 passes with 0x80 and 0;
        // white fails on its third byte, 0xFF, and black on its lowest, 0.
        bool highlighted = (middle & 0xFF) > 0x60 && ((middle >> 16) & 0xFF) < 0x40;
        std::printf("row %d: dark pixels %d, highlighted %d\n", row, dark, highlighted ? 1 : 0);
        if (row != 2 && dark < 10) ++failures, std::fprintf(stderr, "FAIL: row %d shows no text\n", row);
        // Fails in both directions: when row 2 lacks the highlight and when row 1 or 3 has it.
        if ((row == 2) != highlighted) ++failures, std::fprintf(stderr, "FAIL: row %d highlight\n", row);
    }
    win::test::Click(POINT{static_cast<int16_t>(r.left + 10), static_cast<int16_t>(r.top - 15)});
    kvtest::Settle();
    // The application lets go of the form and combo while both windows still exist. The queue is
    // then emptied before the library with the window code is freed.
    KVDISCONNECT(app);
    DestroyWindow(form);
    kvtest::Settle();
    FreeLibrary(library);
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd"}); }
