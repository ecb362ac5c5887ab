// A dialog of the standard controls as people know them: its picture matches
// a golden one (the list box shows its scroll bar once its items overflow,
// the drop-down list shows its field and arrow button only), and the list's
// scroll bar brings the hidden items into view.
#include <gtest/gtest.h>

#include "kvtest/golden.h"
#include "win/controls.h"
#include "win/dialogs.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

constexpr HINSTANCE kInstance = 0x3457;
enum : WORD { kEdit = 101, kCheck = 102, kGroup = 103, kRadioA = 104, kRadioB = 105, kList = 106, kCombo = 107 };

const DLGITEMTEMPLATE kItems[] = {
    {"EDIT", "Smith", kEdit, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 6, 6, 100, 12},
    {"BUTTON", "&Active", kCheck, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 6, 22, 60, 10},
    {"BUTTON", "Colour", kGroup, WS_VISIBLE | BS_GROUPBOX, 6, 36, 100, 26},
    {"BUTTON", "Red", kRadioA, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 12, 46, 36, 10},
    {"BUTTON", "Blue", kRadioB, WS_VISIBLE | BS_AUTORADIOBUTTON, 56, 46, 36, 10},
    {"LISTBOX", "", kList, WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_GROUP | LBS_NOTIFY | WS_VSCROLL, 112, 6, 70, 40},
    {"COMBOBOX", "", kCombo, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 112, 66, 70, 60},
};
const DLGTEMPLATE kTemplate{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE,
                            10,
                            10,
                            190,
                            90,
                            "Controls",
                            "MS Sans Serif",
                            8,
                            kItems};

BOOL Proc(HWND dlg, UINT msg, WPARAM, LPARAM) {
    if (msg != WM_INITDIALOG) return FALSE;
    for (const char* s : {"one", "two", "three", "four", "five", "six", "seven"})
        SendDlgItemMessage(dlg, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    for (const char* s : {"small", "large"})
        SendDlgItemMessage(dlg, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendDlgItemMessage(dlg, kCombo, CB_SETCURSEL, 1, 0);
    CheckDlgButton(dlg, kCheck, 1);
    CheckRadioButton(dlg, kRadioA, kRadioB, kRadioB);
    // Five lines of the list show (with its border).
    HWND list = GetDlgItem(dlg, kList);
    int line = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
    RECT rc;
    GetWindowRect(list, &rc);
    SetWindowPos(list, 0, 0, 0, rc.right - rc.left, 5 * line + 2, SWP_NOMOVE | SWP_NOZORDER);
    return FALSE;
}

std::string Golden(const char* name) { return std::string(KV_DIALOG_FIXTURES) + "/" + name; }

TEST(DialogPictureTest, StandardControlsAsPeopleKnowThem) {
    win::test::ResetWindowSystem();
    HWND dlg = CreateDialogIndirectParam(kInstance, &kTemplate, 0, &Proc, 0);
    ASSERT_NE(dlg, 0);
    win::test::PumpUntilIdle();
    HWND list = GetDlgItem(dlg, kList);
    EXPECT_TRUE(GetWindowLong(list, GWL_STYLE) & WS_VSCROLL) << "seven items overflow five lines";
    int min = 0, max = 0;
    GetScrollRange(list, SB_VERT, &min, &max);
    EXPECT_EQ(max, 2);
    EXPECT_FALSE(GetWindowLong(GetDlgItem(dlg, kCombo), GWL_STYLE) & WS_VSCROLL) << "the bar is the list's";
    EXPECT_TRUE(kvtest::MatchesGolden(win::CaptureWindow(dlg), Golden("dialog_controls.png")));

    // The list's down arrow: its bar lies inside the border, at the right.
    RECT rc;
    GetWindowRect(list, &rc);
    POINT arrow{static_cast<int16_t>(rc.right - 9), static_cast<int16_t>(rc.bottom - 9)};
    // Quick clicks, each one a line: the second is a double click to the bar.
    for (int i = 0; i < 2; ++i) {
        win::test::Click(arrow);
        win::test::PumpUntilIdle();
        EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), i + 1);
    }
    win::test::Click(arrow);
    win::test::PumpUntilIdle();
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 2) << "stops at the last item";
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 2);
    EXPECT_TRUE(kvtest::MatchesGolden(win::CaptureWindow(dlg), Golden("dialog_controls_scrolled.png")));
    DestroyWindow(dlg);
    win::test::ResetWindowSystem();
}

}  // namespace
