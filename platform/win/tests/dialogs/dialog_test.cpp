// Dialogs from templates: creation in dialog units, the keyboard interface
// (tab order, groups, default button, Escape), each control's answers inside
// a dialog, modal dialogs answered from the queue, and the dialog item calls.
#include <gtest/gtest.h>

#include "win/controls.h"
#include "win/dialogs.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

// Runs one dialog template through its life under test: made modeless, with Pump feeding queued
// input through IsDialogMessage, or modal, with an answer queued beforehand. In both cases Proc
// fills the list and the combo at WM_INITDIALOG and, on OK or Cancel, stores the id and the edit's
// text in g_commands and g_typed before ending the dialog. The tests read those two globals once
// the dialog has ended, so SetUp has to empty them along with the window system, the queued
// answers and the recorded boxes.
constexpr HINSTANCE kInstance = 0x3456;
enum : WORD { kEdit = 101, kCheck = 102, kRadioA = 103, kRadioB = 104, kList = 105, kCombo = 106, kLabel = 107 };

// The order of the rows is the tab order. kRadioB has no WS_TABSTOP, so Tab steps from kRadioA
// straight to kList, and the arrow keys reach kRadioB instead. A group runs from one WS_GROUP to
// the next: kRadioA opens the radio group and kList closes it. Moving a row or changing these
// styles changes what the keyboard test expects.
const DLGITEMTEMPLATE kItems[] = {
    {"STATIC", "&Name:", kLabel, WS_VISIBLE | SS_LEFT, 4, 4, 40, 8},
    {"EDIT", "", kEdit, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 48, 4, 100, 12},
    {"BUTTON", "&Active", kCheck, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 4, 20, 60, 10},
    {"BUTTON", "Red", kRadioA, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 4, 34, 40, 10},
    {"BUTTON", "Blue", kRadioB, WS_VISIBLE | BS_AUTORADIOBUTTON, 50, 34, 40, 10},
    {"LISTBOX", "", kList, WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_GROUP | LBS_SORT | LBS_NOTIFY | WS_VSCROLL, 4, 48,
     80, 40},
    {"COMBOBOX", "", kCombo, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 90, 48, 60, 50},
    {"BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 30, 96, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 80, 96, 40, 14},
};
// Position and size are in dialog units, like those of the items. The modal test looks for the
// caption "Customer" among the shown boxes.
const DLGTEMPLATE kTemplate{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE,
                            10,
                            10,
                            160,
                            116,
                            "Customer",
                            "MS Sans Serif",
                            8,
                            kItems};

// Grows over all dialogs of one test: the keyboard test ends two and expects both ids in order.
std::vector<int> g_commands;
std::string g_typed;

// TRUE means the message was handled, FALSE leaves it to the dialog manager. TRUE for
// WM_INITDIALOG also lets the manager put the focus on the first tab stop.
BOOL Proc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        // Added out of order on purpose of the sort: LBS_SORT ignores case and gives Apple, fig,
        // pear, so "apple" is later found at index 0.
        for (const char* s : {"pear", "Apple", "fig"})
            SendDlgItemMessage(dlg, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        // No CBS_SORT here, so the order of adding stays: small is 0, large is 1.
        for (const char* s : {"small", "large"})
            SendDlgItemMessage(dlg, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK || wParam == IDCANCEL) {
            g_commands.push_back(static_cast<int>(wParam));
            char buf[64];
            // The text is read while the edit still exists, at most 63 characters and the
            // terminator.
            GetDlgItemText(dlg, kEdit, buf, sizeof buf);
            g_typed = buf;
            // For a modal dialog this value becomes the result of the DialogBox call. Nobody waits
            // for a modeless one, whose window the test destroys itself.
            EndDialog(dlg, static_cast<int>(wParam));
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes first, so that no window of an earlier test is left when the records are
        // cleared. A leftover answer would be taken by the next modal dialog, and a leftover box
        // would upset the count of ShownBoxes.
        win::test::ResetWindowSystem();
        win::ClearAnswers();
        win::ClearShownBoxes();
        g_commands.clear();
        g_typed.clear();
    }
    void TearDown() override { win::test::ResetWindowSystem(); }

    // The loop of a program with a modeless dialog.
    static void Pump(HWND dlg) {
        MSG msg;
        // Ends when the queue is empty instead of waiting. A message IsDialogMessage has handled
        // must not be dispatched as well, or its key would take effect twice.
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            if (!IsDialogMessage(dlg, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
    }
    // Pumps before returning, so the caller can check the focus at once.
    static void Key(HWND dlg, UINT vk) {
        win::test::PressKey(vk);
        Pump(dlg);
    }
    static int FocusId() { return GetDlgCtrlID(GetFocus()); }
};

TEST_F(DialogTest, ControlsArePlacedInDialogUnits) {
    HWND dlg = CreateDialogIndirectParam(kInstance, &kTemplate, 0, Proc, 0);
    ASSERT_NE(dlg, 0);
    // The edit's row in kItems as a rectangle: left 48, top 4, right 48 + 100 = 148, bottom 4 + 12
    // = 16.
    RECT rc{48, 4, 148, 16};
    MapDialogRect(dlg, &rc);
    RECT wr;
    GetWindowRect(GetDlgItem(dlg, kEdit), &wr);
    POINT o{0, 0};
    // GetWindowRect answers in screen coordinates, so the dialog's client origin is taken off
    // before comparing.
    ClientToScreen(dlg, &o);
    EXPECT_EQ(wr.left - o.x, rc.left);
    EXPECT_EQ(wr.top - o.y, rc.top);
    EXPECT_EQ(wr.right - wr.left, rc.right - rc.left);
    DWORD units = GetDialogBaseUnits();
    EXPECT_GT(LOWORD(units), 0);
    EXPECT_GT(HIWORD(units), 0);
    EXPECT_EQ(SendDlgItemMessage(dlg, kList, LB_GETCOUNT, 0, 0), 3);
}

TEST_F(DialogTest, TabOrderGroupsDefaultButtonAndEscape) {
    HWND dlg = CreateDialogIndirectParam(kInstance, &kTemplate, 0, Proc, 0);
    ASSERT_NE(dlg, 0);
    EXPECT_EQ(FocusId(), kEdit) << "the first tab stop gets the focus";
    // Begins after the edit, which already has the focus, and ends with it, so the wrap from the
    // last control to the first is covered too.
    const int order[] = {kCheck, kRadioA, kList, kCombo, IDOK, IDCANCEL, kEdit};
    for (int id : order) {
        Key(dlg, VK_TAB);
        EXPECT_EQ(FocusId(), id);
    }
    // Shift stays down while Tab is pumped, and is let go only afterwards; otherwise Tab would go
    // forward.
    win::test::KeyDown(VK_SHIFT);
    Key(dlg, VK_TAB);
    win::test::KeyUp(VK_SHIFT);
    EXPECT_EQ(FocusId(), IDCANCEL) << "Shift+Tab goes back";
    // The low word is the default button's id, the high word the mark that there is one.
    EXPECT_EQ(static_cast<DWORD>(SendMessage(dlg, DM_GETDEFID, 0, 0)), MAKELONG(IDOK, DC_HASDEFID));

    // Within a group the arrows move, and an automatic radio button is chosen.
    SetFocus(GetDlgItem(dlg, kRadioA));
    Key(dlg, VK_RIGHT);
    EXPECT_EQ(FocusId(), kRadioB);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadioB), 1u);

    // Enter in the edit presses the default button.
    SetFocus(GetDlgItem(dlg, kEdit));
    // Type leaves its input in the queue; the edit has the letters only after Pump, which
    // therefore comes before Enter.
    win::test::Type("Ada");
    Pump(dlg);
    Key(dlg, VK_RETURN);
    ASSERT_EQ(g_commands, std::vector<int>{IDOK});
    EXPECT_EQ(g_typed, "Ada");
    DestroyWindow(dlg);

    dlg = CreateDialogIndirectParam(kInstance, &kTemplate, 0, Proc, 0);
    Key(dlg, VK_ESCAPE);
    // The list was not emptied after the first dialog, so its IDOK still stands in front.
    EXPECT_EQ(g_commands, (std::vector<int>{IDOK, IDCANCEL}));
}

TEST_F(DialogTest, MnemonicOfALabelFocusesTheNextControl) {
    HWND dlg = CreateDialogIndirectParam(kInstance, &kTemplate, 0, Proc, 0);
    SetFocus(GetDlgItem(dlg, kList));
    // Handed straight to IsDialogMessage, without the queue or a held Alt key. The letter belongs
    // to "&Active", and the focus starts in the list, so its arrival at kCheck comes from this
    // message.
    MSG m{GetFocus(), WM_SYSCHAR, 'a', 0, 0, {0, 0}};
    IsDialogMessage(dlg, &m);
    EXPECT_EQ(FocusId(), kCheck);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kCheck), 1u) << "a button's mnemonic clicks it";
}

TEST_F(DialogTest, EachControlAnswersInsideTheDialog) {
    HWND dlg = CreateDialogIndirectParam(kInstance, &kTemplate, 0, Proc, 0);
    SetDlgItemText(dlg, kEdit, "Grace");
    CheckDlgButton(dlg, kCheck, 1);
    CheckRadioButton(dlg, kRadioA, kRadioB, kRadioB);
    SendDlgItemMessage(dlg, kCombo, CB_SETCURSEL, 1, 0);
    struct Row {
        const char* what;
        int id;
        UINT msg;
        WPARAM wParam;
        LRESULT want;
    };
    // The combo rows rest on the set-up above: index 1 is selected, and a drop-down list has no
    // edit field, so CB_GETEDITSEL gives CB_ERR. The search starts at -1, that is, before the
    // first item.
    const Row rows[] = {
        {"edit length", kEdit, WM_GETTEXTLENGTH, 0, 5},
        {"edit lines", kEdit, EM_GETLINECOUNT, 0, 1},
        {"check", kCheck, BM_GETCHECK, 0, 1},
        {"radio A", kRadioA, BM_GETCHECK, 0, 0},
        {"radio B", kRadioB, BM_GETCHECK, 0, 1},
        {"list sorted", kList, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), 0},
        {"list count", kList, LB_GETCOUNT, 0, 3},
        {"combo selection", kCombo, CB_GETCURSEL, 0, 1},
        {"combo no edit", kCombo, CB_GETEDITSEL, 0, CB_ERR},
    };
    for (const Row& r : rows) {
        // LB_FINDSTRINGEXACT is the one message of the table that needs a string; the others get
        // 0.
        LPARAM lp = r.msg == LB_FINDSTRINGEXACT ? reinterpret_cast<LPARAM>("apple") : 0;
        EXPECT_EQ(SendDlgItemMessage(dlg, r.id, r.msg, r.wParam, lp), r.want) << r.what;
    }
    char buf[16];
    GetDlgItemText(dlg, kCombo, buf, sizeof buf);
    EXPECT_STREQ(buf, "large");
}

TEST_F(DialogTest, DlgItemIntReadsNumbersAsWindowsDid) {
    HWND dlg = CreateDialogIndirectParam(kInstance, &kTemplate, 0, Proc, 0);
    struct Row {
        const char* text;
        BOOL isSigned;
        UINT want;
        BOOL ok;
    };
    // Numbers have 16 bits: unsigned ones end at 65535, signed ones at 32767, so 65536 and a
    // signed 40000 fail. Blanks around the digits are accepted, a letter after them or an empty
    // text is not.
    const Row rows[] = {
        {"42", FALSE, 42, TRUE},       {"  7 ", FALSE, 7, TRUE},   {"-5", TRUE, static_cast<UINT>(-5), TRUE},
        {"-5", FALSE, 0, FALSE},       {"12x", FALSE, 0, FALSE},   {"", FALSE, 0, FALSE},
        {"65535", FALSE, 65535, TRUE}, {"65536", FALSE, 0, FALSE}, {"40000", TRUE, 0, FALSE}};
    for (const Row& r : rows) {
        SetDlgItemText(dlg, kEdit, r.text);
        // Neither TRUE nor FALSE, so a call that leaves it unwritten fails the check.
        BOOL ok = -1;
        UINT v = GetDlgItemInt(dlg, kEdit, &ok, r.isSigned);
        EXPECT_EQ(ok, r.ok) << r.text;
        if (r.ok) {
            // Both sides are cut to 16 bits, so -5 compares equal whether or not its sign fills a
            // wider UINT. 65535 becomes -1 on both sides.
            EXPECT_EQ(static_cast<int16_t>(v), static_cast<int16_t>(r.want)) << r.text;
        }
    }
    SetDlgItemInt(dlg, kEdit, static_cast<UINT>(-12), TRUE);
    char buf[16];
    GetDlgItemText(dlg, kEdit, buf, sizeof buf);
    EXPECT_STREQ(buf, "-12");
}

TEST_F(DialogTest, ModalDialogTakesItsAnswerFromTheQueue) {
    // Queued first, because the DialogBox call returns only when the dialog has ended.
    win::QueueAnswer(IDOK, "Lovelace");
    int r = DialogBoxIndirectParam(kInstance, &kTemplate, 0, Proc, 0);
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(g_typed, "Lovelace") << "the answer was typed into the focused edit";
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    EXPECT_EQ(win::ShownBoxes()[0].caption, "Customer");
    EXPECT_EQ(win::ShownBoxes()[0].kind, "Dialog");
    // The first dialog used up the one answer.
    EXPECT_EQ(DialogBoxIndirectParam(kInstance, &kTemplate, 0, Proc, 0), IDCANCEL) << "no answer: cancelled";
}

TEST_F(DialogTest, ModalDialogDisablesItsOwnerAndFindsRegisteredTemplates) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = kInstance;
    wc.lpszClassName = "Owner";
    RegisterClass(&wc);
    HWND owner =
        CreateWindow("Owner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0, 0, kInstance, nullptr);
    win::RegisterResource(kInstance, RT_DIALOG, MAKEINTRESOURCE(300), &kTemplate, sizeof kTemplate);
    // Static, because a lambda must capture nothing to convert to a DLGPROC; set anew below,
    // because a static keeps its value if the test runs again.
    static bool ownerDisabled;
    ownerDisabled = false;
    static HWND s_owner;
    s_owner = owner;
    DLGPROC check = [](HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) -> BOOL {
        // Sampled before Proc is called, since Proc ends the dialog and the owner is to be enabled
        // again after that.
        if (msg == WM_COMMAND && wParam == IDCANCEL) ownerDisabled = !IsWindowEnabled(s_owner);
        return Proc(dlg, msg, wParam, lParam);
    };
    win::QueueAnswer(IDCANCEL);
    EXPECT_EQ(DialogBox(kInstance, MAKEINTRESOURCE(300), owner, check), IDCANCEL);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    // -1 tells a dialog that could not be made from one that was answered.
    EXPECT_EQ(DialogBox(kInstance, MAKEINTRESOURCE(999), owner, check), -1) << "no such template";
}

TEST_F(DialogTest, HelpAndThreeDLookAreRecordedAndSwitched) {
    // SetUp does not empty this record, and the count of two below depends on it.
    win::ClearHelpCalls();
    EXPECT_TRUE(WinHelp(0, "kvbld30.hlp", HELP_PARTIALKEY, reinterpret_cast<LPARAM>("")));
    EXPECT_TRUE(WinHelp(0, "kvbld30.hlp", HELP_INDEX, 0));
    ASSERT_EQ(win::HelpCalls().size(), 2u);
    EXPECT_EQ(win::HelpCalls()[0].command, HELP_PARTIALKEY);
    EXPECT_EQ(win::HelpCalls()[0].file, "kvbld30.hlp");
    // The look is off before registering, on after both calls, and off again once unregistered.
    EXPECT_FALSE(win::ThreeDLook());
    EXPECT_TRUE(Ctl3dRegister(kInstance));
    EXPECT_TRUE(Ctl3dAutoSubclass(kInstance));
    EXPECT_TRUE(win::ThreeDLook());
    EXPECT_TRUE(Ctl3dUnregister(kInstance));
    EXPECT_FALSE(win::ThreeDLook());
}

}  // namespace
