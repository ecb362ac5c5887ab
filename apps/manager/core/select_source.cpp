// The "Select Data Source" dialog shown in place of the driver manager's,
// which unixODBC does not have.
#include "narvel_app.h"
#include "win/dialogs.h"

namespace narvel {

namespace {

// Asks for a data source, a user and a password and turns them into an ODBC connection string.
// SelectDataSource runs the dialog modally: OnInitDialog fills the list, OnOK builds `connect`
// from the chosen line and the two fields, and the string is read once the dialog has closed. List
// lines and `sources_` are matched by index, so both must keep the same order.
constexpr int kList = 101, kUser = 102, kPassword = 103;

// Without LBS_SORT the list keeps the order in which the names are added, which the lookup in OnOK
// relies on.
const DLGITEMTEMPLATE kItems[] = {
    {"STATIC", "&Data Source:", 0xFFFF, WS_CHILD | WS_VISIBLE | SS_LEFT, 6, 6, 120, 8},
    {"LISTBOX", "", kList, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, 6, 16, 150, 62},
    {"STATIC", "&User:", 0xFFFF, WS_CHILD | WS_VISIBLE | SS_LEFT, 6, 84, 40, 8},
    {"EDIT", "", kUser, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 50, 82, 106, 12},
    {"STATIC", "&Password:", 0xFFFF, WS_CHILD | WS_VISIBLE | SS_LEFT, 6, 100, 40, 8},
    {"EDIT", "", kPassword, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, 50, 98, 106,
     12},
    {"BUTTON", "OK", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 164, 16, 44, 14},
    {"BUTTON", "Cancel", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 164, 34, 44, 14},
};
const DLGTEMPLATE kTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 214, 118, "Select Data Source", nullptr, 0, kItems};

class CSelectSourceDlg : public CDialog {
public:
    CSelectSourceDlg(CWnd* owner, const std::vector<DataSourceEntry>& sources)
        : CDialog(&kTemplate, owner), sources_(sources) {}
    bool OnInitDialog() override {
        CDialog::OnInitDialog();
        CenterWindow();
        HWND list = ::GetDlgItem(m_hWnd, kList);
        for (const DataSourceEntry& e : sources_)
            ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.name.c_str()));
        ::SendMessage(list, LB_SETCURSEL, 0, 0);
        ::SetFocus(list);
        // False tells the dialog manager that the focus was set here; true would let it choose the
        // control.
        return false;
    }
    void OnOK() override {
        HWND list = ::GetDlgItem(m_hWnd, kList);
        int sel = static_cast<int>(::SendMessage(list, LB_GETCURSEL, 0, 0));
        // With no selection, as in an empty list, LB_GETCURSEL gives -1 and the dialog stays open.
        if (sel < 0 || sel >= static_cast<int>(sources_.size())) return;
        char user[128] = {}, password[128] = {};
        GetDlgItemText(m_hWnd, kUser, user, sizeof user);
        GetDlgItemText(m_hWnd, kPassword, password, sizeof password);
        connect = "DSN=" + sources_[static_cast<size_t>(sel)].name + ";";
        // Empty fields are left out: source S1 with user u1 and no password gives
        // `DSN=S1;UID=u1;`.
        if (*user) connect += std::string("UID=") + user + ";";
        if (*password) connect += std::string("PWD=") + password + ";";
        CDialog::OnOK();
    }
    std::string connect;

protected:
    bool OnCommand(WPARAM wParam, LPARAM lParam) override {
        // A double click on a source chooses it.
        if (LOWORD(wParam) == kList && HIWORD(lParam) == LBN_DBLCLK) {
            OnOK();
            return true;
        }
        return CDialog::OnCommand(wParam, lParam);
    }

private:
    // A reference, so the caller's list must outlive the dialog.
    const std::vector<DataSourceEntry>& sources_;
};

}  // namespace

std::string SelectDataSource(CWnd* owner, const std::vector<DataSourceEntry>& sources) {
    CSelectSourceDlg dlg(owner, sources);
    // A confirmed choice starts with DSN=, so an empty result means that no source was chosen.
    if (dlg.DoModal() != IDOK) return "";
    return dlg.connect;
}

}  // namespace narvel
