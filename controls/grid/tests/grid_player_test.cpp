// The scripted-input player's click on a grid cell: a grid in a modal dialog
// gets a real mouse click on the cell the script names.
#include <string>

#include <gtest/gtest.h>

#include "kvgridtest/grid_fixture.h"
#include "kvtest/dialog_player.h"
#include "win/controls.h"
#include "win/dialogs.h"

using namespace kvgridtest;

namespace {

constexpr int kGridId = 300;
// Proc is a plain callback and the dialog call passes it no init parameter, so the host reaches it
// through this pointer. It has to be set before the dialog opens, and it is cleared afterwards
// because the host is a local of the test.
RecordingHost* gHost = nullptr;

BOOL Proc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) {
        HWND grid = CreateWindow(kGridClassName, "", WS_CHILD | WS_VISIBLE, 4, 4, 300, 160, dialog,
                                 static_cast<HMENU>(kGridId), 0, nullptr);
        KVGRIDDEF def = gHost->Definition();
        SendMessage(grid, KVGRIDMSG_DEFINE, 0, reinterpret_cast<LPARAM>(&def));
        for (int i = 0; i < 3; ++i) {
            KVGRIDCOLUMN column{};
            SendMessage(grid, KVGRIDMSG_ADDCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
        }
        SendMessage(grid, KVGRIDMSG_ENDDEFINE, 0, 0);
        return TRUE;
    }
    // The script's last step, the click on OK, arrives here and ends the modal loop; otherwise the
    // dialog call would not return to the test.
    if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

const DLGITEMTEMPLATE kItems[] = {
    {"BUTTON", "OK", IDOK, WS_VISIBLE | BS_DEFPUSHBUTTON, 220, 110, 40, 14},
};
const DLGTEMPLATE kTemplate{DS_MODALFRAME | WS_POPUP | WS_CAPTION, 20, 20, 270, 130, "Cells", nullptr, 0, kItems};

using GridPlayer = GridTest;

TEST_F(GridPlayer, ACellClickMakesThatCellCurrent) {
    RecordingHost host;
    host.rows = 6;
    gHost = &host;
    KVGRIDCELL current{};
    kvtest::DialogPlayer player;
    // The steps run while the dialog is modal, so Start comes before the blocking dialog call and
    // Finish after it. The current cell is read inside a step because the grid is destroyed with
    // the dialog, and before the click on row 99, which a six-row host cannot supply.
    player.ClickCell(kGridId, 3, 2)
        .Do([&](HWND dialog) {
            SendMessage(GetDlgItem(dialog, kGridId), KVGRIDMSG_GET, KVGRIDGET_CURRENTCELL,
                        reinterpret_cast<LPARAM>(&current));
        })
        .ClickCell(kGridId, 99, 1)
        .Click(IDOK);
    player.Start();
    DialogBoxIndirectParam(0, &kTemplate, parent_, &Proc, 0);
    ::testing::AssertionResult result = player.Finish();
    gHost = nullptr;
    EXPECT_EQ(current.row, 3);
    EXPECT_EQ(current.col, 2);
    // A row past the data is not shown: the step fails and says so.
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("no cell (99, 1)"), std::string::npos) << result.message();
}

}  // namespace
