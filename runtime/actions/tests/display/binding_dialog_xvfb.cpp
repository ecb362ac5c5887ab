// "Visual Object Binding" on an Xvfb display through KVMAPGO request 1000,
// over a form on SQLite whose text boxes and check box are bound already and
// a text box bound by the scripted user: the screen shows the dialog as its
// surface holds it, with the Bind List filled. The picture is left as
// visual_object_binding.screen.png to look at. Without xvfb-run or xwd it says
// so and succeeds.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "application.h"
#include "binding_dialogs.h"
#include "cursor.h"
#include "entry_layer.h"
#include "kvlib/app.h"
#include "kvlib/database.h"
#include "kvlib/forms.h"
#include "kvlib/hostctl.h"
#include "kvlib/streams.h"
#include "kvrttest/run_app.h"
#include "kvtest/dialog_player.h"
#include "kvtest/golden.h"
#include "kvtest/odbc.h"
#include "kvtest/xvfb.h"
#include "rt_registry.h"
#include "vbhost/vbhost.h"
#include "win/dialogs.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

// Plays a binding session against a real form, database and display, and returns 1 if the setup
// fails or a check does. The order of the setup matters: the table exists before the application
// connects, the controls are on the form before it is scanned, and the Orders stream is created
// with that form's handle, which gives the tagged binds their columns. The player is started
// before KVMAPGO opens the dialog, and Finish collects the outcome of the script afterwards.
int Child(const std::string& dir) {
    setenv("KV_HOME", dir.c_str(), 1);
    if (!kvtest::UseXDisplay()) return 1;
    kvtest::OdbcSetup setup;
    kvtest::SqliteDb db;
    {
        // The block closes this direct connection as soon as the table exists, before the
        // application opens its own.
        kvtest::OdbcConnection direct(db.ConnectString());
        direct.Exec("CREATE TABLE orders (id INTEGER PRIMARY KEY, customer VARCHAR(20), qty INTEGER, paid CHAR(1))");
    }
    RtHandle app = 0;
    CRtApplication* rt = rttest::ConnectRunApp(db.ConnectString(), &app);
    if (!rt) {
        std::fprintf(stderr, "FAIL: no run-time application\n");
        return 1;
    }
    HWND form = vbhost::MakeForm("Orders", 0, 0, 300, 200);
    ShowWindow(form, SW_SHOW);
    RtHandle formHandle = 0;
    KVATTACHFORM(app, "frmOrders", &formHandle, form);
    // Only txtId and chkPaid carry a bind in their tag, naming the stream and a column position:
    // Orders.4 is paid, the fourth column of the select below. The script binds txtCustomer, and
    // txtQty stays unbound.
    vbhost::AddControl(form, "ThunderTextBox", "txtId,bind='Orders.1'", 10, 10, 100, 24);
    vbhost::AddControl(form, "ThunderTextBox", "txtCustomer", 10, 40, 100, 24);
    vbhost::AddControl(form, "ThunderTextBox", "txtQty", 10, 70, 100, 24);
    vbhost::AddControl(form, "ThunderCheckBox", "chkPaid,bind='Orders.4'", 10, 100, 100, 24);
    KVSCANFORMFORVBX(formHandle, form);
    RtHandle stream = 0;
    DataStreamCreate(*rt, "Orders", 0, formHandle, &stream);
    auto* cursor = dynamic_cast<CSqlCursor*>(RtHandleLookup(stream, kKindStream));
    // BuildCursor returns nonzero on failure, and the null test comes first so that it is not
    // called without a cursor.
    if (!cursor ||
        cursor->BuildCursor("select id, customer, qty, paid from orders", kCursorSelect, "main", 0, nullptr, nullptr)) {
        std::fprintf(stderr, "FAIL: no cursor\n");
        return 1;
    }
    KVGO(app, 0);
    // Counted by the script's step through a reference as well as by the checks after it, so one
    // failure does not hide the later ones.
    int failures = 0;
    kvtest::DialogPlayer player;
    player.Choose(bindids::kFields, "TXTCUSTOMER\t - TextBox")
        .Choose(bindids::kColumns, "customer")
        .Click(bindids::kBind)
        .Do([](HWND) {})
        .Do([](HWND) {})
        .Do([&](HWND dialog) {
            win::Surface screen;
            if (!kvtest::Screenshot(&screen)) {
                ++failures;
                return;
            }
            if (!kvtest::ScreenShowsWindow(screen, dialog, "visual_object_binding.screen.png", "dialog")) ++failures;
            // Three entries: the two binds from the tags and the one just made by the script.
            if (SendDlgItemMessage(dialog, bindids::kBindList, LB_GETCOUNT, 0, 0) != 3) {
                std::fprintf(stderr, "FAIL: the Bind List does not hold the three bound controls\n");
                ++failures;
            }
        })
        .Click(IDCANCEL);
    player.Start();
    KVMAPGO(app, 0, 0, nullptr, kMapGoBinding);
    if (::testing::AssertionResult played = player.Finish(); !played) {
        std::fprintf(stderr, "FAIL: %s\n", played.message());
        ++failures;
    }
    KVDISCONNECT(app);
    DestroyWindow(form);
    if (failures == 0) std::printf("binding_dialog_xvfb: Visual Object Binding shown with its Bind List filled\n");
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd"}); }
