// Table Design in alter mode on a fixture table of the embedded default
// data source, and the Index Design dialog its Index button opens, on an
// Xvfb display: each dialog is saved as it is shown
// ("narvel_table_design_xvfb.png", "narvel_index_design_xvfb.png").
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "connection_info.h"
#include "data_view.h"
#include "kvtest/dialog_player.h"
#include "kvtest/odbc.h"
#include "kvtest/xvfb.h"
#include "narvel_app.h"
#include "narvel_xvfb.h"
#include "table_design.h"

using namespace narvel;

namespace {

using kvtest::Fail;

// Connects, selects the stock table in the Data Objects window, then lets a scripted player work
// the dialogs that OnAlter opens. The first failed check ends the run through Fail; 0 means the
// script played to its end, the four columns were listed and both pictures exist.
int Run(CNarvelApp& app) {
    // Unbuffered, so messages already printed survive if the process dies midway.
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
    // -1 searches from the top of the list, and only a whole-name match counts.
    int at = view->m_objects.FindStringExact(-1, "stock");
    if (at < 0) return Fail("the table is not listed");
    view->m_objects.SetCurSel(at);
    // SetCurSel sends no selection notification, so the handler is called directly.
    view->OnSelchangeObjects();

    const std::string tablePng = "narvel_table_design_xvfb.png", indexPng = "narvel_index_design_xvfb.png";
    // Pictures left by an earlier run would satisfy the existence check at the end.
    std::filesystem::remove(tablePng);
    std::filesystem::remove(indexPng);
    bool listed = false;
    kvtest::DialogPlayer player;
    player
        .Do([&](HWND d) {
            // Stored in a flag because the list can only be read while the dialog is open. The
            // four are id, name, qty and note.
            listed = SendDlgItemMessage(d, kIdTdFields, LB_GETCOUNT, 0, 0) == 4;
            // The second field is the one being edited.
            SendDlgItemMessage(d, kIdTdFields, LB_SETCURSEL, 1, 0);
            // LB_SETCURSEL does not notify the parent either. The message uses the 16-bit layout:
            // the id in wParam, the control and the code packed into lParam.
            SendMessage(d, WM_COMMAND, kIdTdFields, MAKELONG(GetDlgItem(d, kIdTdFields), LBN_SELCHANGE));
        })
        .SavePng(tablePng)
        .Click(kIdTdIndex)
        .Type(kIdIxIndex, "stock_name")
        .Choose(kIdIxTableColumns, "qty")
        .Click(kIdIxAdd)
        .Choose(kIdIxTableColumns, "name")
        .Click(kIdIxAdd)
        .SavePng(indexPng)
        .Click(kIdIxClose)
        .AnswerBox(IDNO)
        .Click(kIdTdExit);
    // The player must be running before OnAlter, since its steps act on the dialogs opened during
    // that call.
    player.Start();
    view->OnAlter();
    ::testing::AssertionResult played = player.Finish();
    std::printf("played: %s\n", played ? "yes" : played.message());
    if (!played) return Fail("the dialogs were not played as scripted");
    if (!listed) return Fail("the table's four columns are not listed");
    if (!std::filesystem::exists(tablePng) || !std::filesystem::exists(indexPng)) return Fail("no pictures");
    return 0;
}

int Child(const std::string& dir) {
    if (!kvtest::UseXDisplay()) return 1;
    // Set before the ODBC setup and the program start, so both see this directory.
    setenv("KV_HOME", dir.c_str(), 1);
    setenv("TMPDIR", dir.c_str(), 1);
    kvtest::OdbcSetup setup;
    if (!EnsureDefaultDataSource()) return Fail("the embedded default was not registered");
    {
        // The inner scope closes this connection before the program opens its own.
        kvtest::OdbcConnection direct("DSN=Narvel;");
        if (!direct.Exec("CREATE TABLE stock (id INTEGER NOT NULL, name VARCHAR(20), qty INTEGER, note TEXT)") ||
            !direct.Exec("INSERT INTO stock VALUES (1, 'nuts', 10, 'by the box')"))
            return Fail("fixture");
    }
    return narvel::test::RunNarvel([&](CNarvelApp& app) { return Run(app); });
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd", "xdotool"}); }
