// A form of the Visual Basic host stand-in bound to a SQLite table through
// ODBC, on an Xvfb display: after the fetch of a row the screenshot (xwd)
// shows its name in the text box, the check mark, the checked option, and
// the list entry of its code highlighted, and the combo's entry of its own. The picture is written as
// bound_form_xvfb.png in the current folder.
#include <unistd.h>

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
#include "kvtest/odbc.h"
#include "kvtest/xvfb.h"
#include "rt_registry.h"
#include "vbhost/vbhost.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

// Takes 20 rounds with a 30 ms sleep after each, so at least 600 ms pass. An idle queue alone is
// not enough: the X server can still deliver expose events after it, and the screenshot needs the
// finished picture.
void Pump() {
    for (int i = 0; i < 20; ++i) {
        win::test::PumpUntilIdle();
        usleep(30 * 1000);
    }
}

// Gives null if the stream cannot be created, if the handle does not lead to a CSqlCursor, or if
// the SQL cannot be built, so one null test in the caller covers all three.
CSqlCursor* Stream(CRtApplication& app, RtHandle form, const char* name, const char* sql, uint32_t access) {
    RtHandle stream = 0;
    if (DataStreamCreate(app, name, 0, form, &stream) != 0) return nullptr;
    auto* cursor = dynamic_cast<CSqlCursor*>(RtHandleLookup(stream, kKindStream));
    if (!cursor || cursor->BuildCursor(sql, kCursorSelect, "main", access, nullptr, nullptr) != 0) return nullptr;
    return cursor;
}

// Pixels of `colour` in a rectangle of the screen.
int Count(const win::Surface& shot, RECT r, uint32_t colour) {
    int n = 0;
    // The right and bottom edges are left out, as in a window rectangle: left 10 and right 160
    // cover 150 columns.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += shot.At(x, y) == colour;
    return n;
}

RECT OnScreen(HWND w) {
    // The rectangle starts as zeros, so a window that cannot be measured gives an empty area and
    // Count finds 0 pixels in it.
    RECT r{};
    GetWindowRect(w, &r);
    return r;
}

int Child(const std::string&) {
    if (!kvtest::UseXDisplay()) return 1;
    kvtest::OdbcSetup setup;
    kvtest::SqliteDb db;
    {
        // The inner block closes this set-up connection before the application opens its own on
        // the same database.
        kvtest::OdbcConnection direct(db.ConnectString());
        direct.Exec("CREATE TABLE codes (code CHAR(1) PRIMARY KEY, label VARCHAR(12))");
        direct.Exec("INSERT INTO codes VALUES ('A', 'Air'), ('R', 'Rail'), ('S', 'Sea')");
        direct.Exec(
            "CREATE TABLE f (id INTEGER PRIMARY KEY, name VARCHAR(20), paid BIT, status CHAR(1), way CHAR(1), "
            "ship CHAR(1))");
        // The values are picked so that a default cannot pass for a right answer: 'B' is the
        // second option, 'R' is entry 1 of the codes sorted A, R, S, and 'S' is entry 2.
        direct.Exec("INSERT INTO f VALUES (1, 'Harbour crane', 1, 'B', 'R', 'S')");
    }
    RtHandle appHandle = 0;
    CRtApplication* app = rttest::ConnectRunApp(db.ConnectString(), &appHandle);
    if (!app) {
        std::fprintf(stderr, "FAIL: no database\n");
        return 1;
    }
    HWND window = vbhost::MakeForm("Orders", 100, 100, 300, 220);
    RtHandle form = 0;
    KVATTACHFORM(appHandle, "frmOrders", &form, window);
    auto add = [&](const char* cls, const char* tag, int x, int y, int cx, int cy, const char* text = nullptr) {
        return vbhost::WindowOf(vbhost::AddControl(window, cls, tag, x, y, cx, cy, text));
    };
    // The tag holds the control's name and its binding. The number after the stream name is the
    // position in its select list: q1 selects id, name, paid, status, way, ship, so q1.2 is the
    // name and q1.3 the paid flag.
    HWND name = add("ThunderTextBox", "txtName,bind='q1.2'", 10, 10, 150, 24);
    HWND paid = add("ThunderCheckBox", "chkPaid,bind='q1.3'", 10, 42, 100, 20, "Paid");
    add("ThunderFrame", "fraStatus,bind='q1.4'", 10, 70, 120, 80, "Status");
    // The option buttons have no binding of their own. They lie within the frame bound to q1.4,
    // and each compares the status with its own letter, so for 'B' the expression holds for optB
    // and not for optA.
    HWND optA = add("ThunderOptionButton", "optA,inexp={this = 'A'},outexp={'A'}", 20, 90, 90, 20, "Open");
    HWND optB = add("ThunderOptionButton", "optB,inexp={this = 'B'},outexp={'B'}", 20, 118, 90, 20, "Billed");
    // Three columns are bound here: the label and the code from the lookup stream, then the column
    // of q1 that holds the row's code.
    HWND list = add("ThunderListBox", "lstWay,bind='way.2,way.1,q1.5'", 170, 10, 110, 70);
    HWND combo = add("ThunderComboBox", "cboShip,bind='ship.2,ship.1,q1.6'", 170, 90, 110, 24);
    // The scan comes after the last AddControl, since it works on the controls the form has by
    // then.
    KVSCANFORMFORVBX(form, window);
    CSqlCursor* way = Stream(*app, form, "way", "select code, label from codes order by code", kAccBrowse);
    CSqlCursor* ship = Stream(*app, form, "ship", "select code, label from codes order by code", kAccBrowse);
    CSqlCursor* q1 = Stream(*app, form, "q1", "select id, name, paid, status, way, ship from f", kAccUpdate);
    // KVGO runs only when all three cursors were built, because the tests before it stop at the
    // first null.
    if (!way || !ship || !q1 || KVGO(appHandle, 0) != 0) {
        std::fprintf(stderr, "FAIL: binding\n");
        return 1;
    }
    int16_t result = 0;
    // The two lookup streams open before q1, so the list and the combo have their entries when the
    // row's codes are to be selected.
    way->Open(nullptr, &result);
    ship->Open(nullptr, &result);
    q1->Open(nullptr, &result);
    ShowWindow(window, SW_SHOW);
    Pump();

    win::Surface shot;
    if (!kvtest::Screenshot(&shot)) return 1;
    win::SavePng(shot, "bound_form_xvfb.png");
    int failures = 0;
    // A failed check is counted and the run goes on, so one run reports every mismatch.
    auto check = [&](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "FAIL: %s\n", what);
            ++failures;
        }
    };
    char text[64] = "";
    GetWindowText(name, text, sizeof text);
    check(std::string(text) == "Harbour crane", "the text box holds the name");
    // The test asks for more than 40 black pixels and not for an exact number, since glyph shapes
    // depend on the installed fonts.
    check(Count(shot, OnScreen(name), 0x000000) > 40, "the name is drawn in the text box");
    check(SendMessage(paid, BM_GETCHECK, 0, 0) == 1, "the check box is checked");
    check(SendMessage(optB, BM_GETCHECK, 0, 0) == 1 && SendMessage(optA, BM_GETCHECK, 0, 0) == 0,
          "the option of the status is checked");
    check(SendMessage(list, LB_GETCURSEL, 0, 0) == 1, "the list selects the code's entry");
    GetWindowText(combo, text, sizeof text);
    check(SendMessage(combo, CB_GETCURSEL, 0, 0) == 2 && std::string(text) == "Sea",
          "the combo shows its code's entry");
    // The selected entry is drawn in the highlight colour.
    RECT item{};
    // The item rectangle comes in client coordinates of the list, while the screenshot is in
    // screen coordinates, so it is moved before counting. If the client area starts at (272, 112)
    // and the item at (0, 16), the corner becomes (272, 128) and the offset is (272, 112).
    SendMessage(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
    POINT corner{item.left, item.top};
    ClientToScreen(list, &corner);
    RECT selected = item;
    OffsetRect(&selected, corner.x - item.left, corner.y - item.top);
    COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    // A COLORREF keeps red in its lowest byte, while the screenshot's pixels have red in the
    // highest of the three. Red 0x10, green 0x20 and blue 0x30 thus give 0x102030.
    uint32_t rgb = (GetRValue(highlight) << 16) | (GetGValue(highlight) << 8) | GetBValue(highlight);
    check(Count(shot, selected, rgb) > 100, "the selected entry is highlighted");
    // The application goes first, while the windows its controls are bound to still exist.
    KVDISCONNECT(appHandle);
    DestroyWindow(window);
    if (failures == 0) std::printf("bound form: row shown, bound_form_xvfb.png written\n");
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd"}); }
