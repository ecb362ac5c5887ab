// A dialog object with data exchange: every kind of control round-trips its
// member, bad numbers are refused with the framework's message, and a modal
// dialog answered headless hands back what was typed.
#include "framework_fixture.h"

using namespace afxtest;

namespace {

// Checks a dialog's data exchange in both directions, its refusal of bad input, and a modal run.
// OptionsDlg ties its members to the controls in DoDataExchange: creating the dialog fills the
// controls from the members, and UpdateData(true) reads them back. OnInitDialog fills the lists
// before it calls the base class, because an index or string can be selected only among entries
// already there. Message boxes are read from a recorded list, and the modal dialog takes an answer
// queued beforehand.
enum : WORD {
    kName = 10,
    kCount = 11,
    kCheck = 12,
    kRadio1 = 13,
    kRadio2 = 14,
    kRadio3 = 15,
    kList = 16,
    kCombo = 17,
    kComboText = 18
};

// WS_GROUP on the first radio button opens the group and the one on the list box closes it, so the
// three buttons count as 0 to 2 for the single radio member.
const DLGITEMTEMPLATE kItems[] = {
    {"EDIT", "", kName, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 4, 4, 80, 12},
    {"EDIT", "", kCount, WS_VISIBLE | WS_BORDER | WS_TABSTOP, 4, 20, 40, 12},
    {"BUTTON", "&Check", kCheck, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 4, 36, 60, 10},
    {"BUTTON", "&One", kRadio1, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 4, 50, 40, 10},
    {"BUTTON", "&Two", kRadio2, WS_VISIBLE | BS_AUTORADIOBUTTON, 4, 62, 40, 10},
    {"BUTTON", "T&hree", kRadio3, WS_VISIBLE | BS_AUTORADIOBUTTON, 4, 74, 40, 10},
    {"LISTBOX", "", kList, WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_GROUP | LBS_NOTIFY, 90, 4, 60, 40},
    {"COMBOBOX", "", kCombo, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 90, 50, 60, 60},
    {"COMBOBOX", "", kComboText, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN, 90, 66, 60, 60},
    {"BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 160, 4, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 160, 22, 40, 14},
};
const DLGTEMPLATE kTemplate{
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 210, 100, "Options", nullptr, 0, kItems};

class OptionsDlg : public CDialog {
public:
    OptionsDlg() : CDialog(&kTemplate) {}
    // The starting values are neither zero nor empty, so a control left unfilled would be noticed.
    // A radio of 2 is the third button, and "green" is entry 1 of its combo box.
    std::string name = "alpha";
    int count = 7;
    int check = 1;
    int radio = 2;
    int listIndex = 1;
    int comboIndex = 2;
    std::string comboText = "green";
    bool OnInitDialog() override {
        CListBox list;
        list.Attach(::GetDlgItem(m_hWnd, kList));
        for (const char* s : {"apple", "banana", "cherry"}) list.AddString(s);
        // The local object must let go of the control before it goes out of scope, so that the
        // control outlives it.
        list.Detach();
        for (const char* s : {"red", "green", "blue"}) {
            SendDlgItemMessage(m_hWnd, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
            SendDlgItemMessage(m_hWnd, kComboText, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        }
        return CDialog::OnInitDialog();
    }
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Text(dx, kName, name);
        // Checks the text that DDX_Text has just read, so it has to follow that call.
        DDV_MaxChars(dx, name, 8);
        DDX_Text(dx, kCount, count);
        DDX_Check(dx, kCheck, check);
        DDX_Radio(dx, kRadio1, radio);
        DDX_LBIndex(dx, kList, listIndex);
        DDX_CBIndex(dx, kCombo, comboIndex);
        DDX_CBString(dx, kComboText, comboText);
    }
};

class DialogDdxTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        app_.m_hInstance = kInstance;
    }
    CWinApp app_{"Test Program"};
};

TEST_F(DialogDdxTest, MembersGoIntoTheControlsAndComeBack) {
    OptionsDlg dlg;
    ASSERT_TRUE(dlg.Create(&kTemplate));
    HWND h = dlg.m_hWnd;
    char buf[64];
    GetDlgItemText(h, kName, buf, sizeof buf);
    EXPECT_STREQ(buf, "alpha");
    EXPECT_EQ(GetDlgItemInt(h, kCount, nullptr, TRUE), 7u);
    EXPECT_EQ(IsDlgButtonChecked(h, kCheck), 1u);
    EXPECT_EQ(IsDlgButtonChecked(h, kRadio3), 1u);
    EXPECT_EQ(IsDlgButtonChecked(h, kRadio1), 0u);
    EXPECT_EQ(SendDlgItemMessage(h, kList, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendDlgItemMessage(h, kCombo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendDlgItemMessage(h, kComboText, CB_GETCURSEL, 0, 0), 1);

    // The user changes every control; saving reads them all back.
    SetDlgItemText(h, kName, "beta");
    // TRUE marks the value as signed, so the field shows -42 although the parameter is a UINT.
    SetDlgItemInt(h, kCount, static_cast<UINT>(-42), TRUE);
    CheckDlgButton(h, kCheck, 0);
    CheckRadioButton(h, kRadio1, kRadio3, kRadio1);
    // The new selections differ from the loaded ones (list 1 to 2, combo 2 to 0, combo text 1 to
    // 2), so a member that was not read back would show.
    SendDlgItemMessage(h, kList, LB_SETCURSEL, 2, 0);
    SendDlgItemMessage(h, kCombo, CB_SETCURSEL, 0, 0);
    SendDlgItemMessage(h, kComboText, CB_SETCURSEL, 2, 0);
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.name, "beta");
    EXPECT_EQ(dlg.count, -42);
    EXPECT_EQ(dlg.check, 0);
    EXPECT_EQ(dlg.radio, 0);
    EXPECT_EQ(dlg.listIndex, 2);
    EXPECT_EQ(dlg.comboIndex, 0);
    EXPECT_EQ(dlg.comboText, "blue");
    dlg.DestroyWindow();
    EXPECT_EQ(dlg.m_hWnd, 0);
}

TEST_F(DialogDdxTest, InvalidValuesAreRefusedWithTheFrameworksMessages) {
    struct Row {
        WORD id;
        const char* text;
        const char* message;
    };
    // The count fails in three ways: trailing letters, no text, and a number beyond the 2147483647
    // a 32-bit int can hold. The name has 13 characters against the 8 allowed.
    const Row rows[] = {
        {kCount, "12x", "Please enter an integer."},
        {kCount, "", "Please enter an integer."},
        {kCount, "99999999999", "Please enter an integer."},
        {kName, "much too long", "Enter no more than 8 characters."},
    };
    for (const Row& r : rows) {
        // A new dialog for each row starts again from a count of 7, so one refused entry cannot
        // affect the next.
        OptionsDlg dlg;
        ASSERT_TRUE(dlg.Create(&kTemplate));
        SetDlgItemText(dlg.m_hWnd, r.id, r.text);
        // Cleared after creation, so that the one box counted below comes from UpdateData.
        win::ClearShownBoxes();
        EXPECT_FALSE(dlg.UpdateData(true)) << r.text;
        ASSERT_EQ(win::ShownBoxes().size(), 1u) << r.text;
        EXPECT_EQ(win::ShownBoxes()[0].text, r.message);
        EXPECT_EQ(win::ShownBoxes()[0].caption, "Test Program");
        EXPECT_EQ(dlg.count, 7) << "a failed exchange leaves the member";
        dlg.DestroyWindow();
    }
}

TEST_F(DialogDdxTest, ModalDialogTakesTheAnswerAndOkSavesIt) {
    OptionsDlg dlg;
    // Queued first, because DoModal returns only once the dialog has been answered.
    win::QueueAnswer(IDOK, "typed");
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.name, "typed");
    EXPECT_EQ(dlg.count, 7);
    EXPECT_EQ(dlg.m_hWnd, 0);

    OptionsDlg cancelled;
    win::QueueAnswer(IDCANCEL, "ignored");
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    // Cancel skips the saving exchange, so the queued text never reaches the member.
    EXPECT_EQ(cancelled.name, "alpha");
}
}  // namespace
