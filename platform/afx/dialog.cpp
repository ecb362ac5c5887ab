// Dialog objects over the dialog manager (modal and modeless), and the data
// exchange between a dialog's controls and the object's members.
#include <cerrno>
#include <cstdlib>

#include "afx/afx_app.h"
#include "win/controls.h"
#include "win/kernel.h"

// Runs a dialog window on behalf of a CDialog object and copies values between its controls and
// the object's members. The object's address travels as the creation parameter to AfxDlgProc,
// which binds window and object at WM_INITDIALOG and then calls OnInitDialog to fill the controls.
// OnOK reads the controls back and closes the dialog only if nothing failed. Both directions run
// through the same DoDataExchange, with m_bSaveAndValidate telling the DDX and DDV functions which
// way to copy. They share the last control looked up and the failure flag, so a DDV check belongs
// right after the DDX call for its control.
IMPLEMENT_DYNAMIC(CDialog, CWnd)

namespace {
HINSTANCE TemplateInstance(HINSTANCE own) { return own ? own : AfxGetInstanceHandle(); }

// Without a parent the application's main window owns the dialog; with neither, the dialog has no
// owner.
HWND OwnerOf(CWnd* parent) {
    if (parent) return parent->m_hWnd;
    CWnd* main = AfxGetMainWnd();
    return main ? main->m_hWnd : 0;
}
}  // namespace

// The dialog's procedure: at WM_INITDIALOG the object takes the window and
// its messages; afterwards it answers nothing itself, so that the dialog
// manager's handling runs behind the object's.
BOOL CDialog::AfxDlgProc(HWND hwnd, UINT msg, WPARAM, LPARAM lParam) {
    // The dialog manager sends some messages, such as WM_SETFONT, before WM_INITDIALOG. No object
    // is bound to the window then, so they get the default handling.
    if (msg != WM_INITDIALOG) return FALSE;
    auto* dlg = reinterpret_cast<CDialog*>(lParam);
    if (!dlg || !dlg->SubclassWindow(hwnd)) return TRUE;
    return dlg->OnInitDialog();
}

int CDialog::DoModal() {
    // Set before the dialog box starts, because EndDialog chooses its way of closing by this flag
    // and can be called as early as OnInitDialog.
    m_bModal = true;
    HWND owner = OwnerOf(m_pParentWnd);
    int r;
    if (m_pTemplate)
        r = DialogBoxIndirectParam(TemplateInstance(m_hInstance), m_pTemplate, owner, &AfxDlgProc,
                                   reinterpret_cast<LPARAM>(this));
    else
        r = DialogBoxParam(TemplateInstance(m_hInstance), m_lpszTemplateName, owner, &AfxDlgProc,
                           reinterpret_cast<LPARAM>(this));
    m_bModal = false;
    // The window is gone once the dialog box call returns. If the object still holds its handle,
    // it lets go of it here.
    if (m_hWnd && !::IsWindow(m_hWnd)) Detach();
    return r;
}

bool CDialog::Create(const DLGTEMPLATE* tmpl, CWnd* parent) {
    m_pTemplate = tmpl;
    m_pParentWnd = parent;
    HWND h = CreateDialogIndirectParam(TemplateInstance(m_hInstance), tmpl, OwnerOf(parent), &AfxDlgProc,
                                       reinterpret_cast<LPARAM>(this));
    // A window handle alone is not enough: the object must also have been bound to that window in
    // AfxDlgProc, otherwise m_hWnd differs and the result is false.
    return h && m_hWnd == h;
}

bool CDialog::Create(LPCSTR name, CWnd* parent) {
    m_lpszTemplateName = name;
    m_pParentWnd = parent;
    HWND h = CreateDialogParam(TemplateInstance(m_hInstance), name, OwnerOf(parent), &AfxDlgProc,
                               reinterpret_cast<LPARAM>(this));
    return h && m_hWnd == h;
}

// A modal dialog must end through the dialog manager, whose loop then returns result to DoModal. A
// modeless one has no loop waiting, so the window is destroyed and result is dropped.
void CDialog::EndDialog(int result) {
    if (m_bModal)
        ::EndDialog(m_hWnd, result);
    else
        DestroyWindow();
}

bool CDialog::OnInitDialog() {
    UpdateData(false);
    return true;  // the dialog manager sets the focus
}

void CDialog::OnOK() {
    // After a failed exchange the dialog stays open with the focus on the offending control.
    // Fields exchanged before that one have already been written to their members.
    if (!UpdateData(true)) return;
    EndDialog(IDOK);
}

// Closes without UpdateData, so what was typed does not reach the members from here.
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

bool CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    // lParam packs the control's handle in its low word and the notification code in its high
    // word; wParam is the command id.
    HWND ctl = LOWORD(static_cast<DWORD>(lParam));
    WORD code = HIWORD(static_cast<DWORD>(lParam));
    if (CWnd::OnCommand(wParam, lParam)) return true;
    // Code 0 is a button click or a menu choice. An accelerator arrives with code 1 but no
    // control, hence the second test. Other notifications from a control whose id happens to be
    // IDOK or IDCANCEL do not close the dialog.
    if (code == 0 || !ctl) {
        if (wParam == IDOK) {
            OnOK();
            return true;
        }
        if (wParam == IDCANCEL) {
            OnCancel();
            return true;
        }
    }
    return false;
}

LRESULT CDialog::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CTLCOLOR && AfxDialogBrush()) {
        int kind = HIWORD(static_cast<DWORD>(lParam));
        // Edit fields, list boxes and scroll bars are not in this list and keep their default
        // colours.
        if (kind == CTLCOLOR_DLG || kind == CTLCOLOR_STATIC || kind == CTLCOLOR_BTN || kind == CTLCOLOR_MSGBOX) {
            HDC hdc = static_cast<HDC>(wParam);
            LOGBRUSH lb{};
            GetObject(AfxDialogBrush(), sizeof lb, &lb);
            // Text is painted over its own background colour, so that must equal the brush's
            // colour or labels would show as boxes of another shade.
            SetBkColor(hdc, lb.lbColor);
            SetTextColor(hdc, AfxDialogTextColor());
            return AfxDialogBrush();
        }
    }
    if (m_pfnSuper) return ::CallWindowProc(m_pfnSuper, m_hWnd, msg, wParam, lParam);
    // DefDlgProc asks AfxDlgProc first and, on its FALSE, does the dialog manager's own work such
    // as default button and focus handling.
    return ::DefDlgProc(m_hWnd, msg, wParam, lParam);
}

// The exchange object lives on the stack for this one pass, so DoDataExchange must not keep the
// pointer. A failure is reported through m_bFailed, not by an exception.
bool CDialog::UpdateData(bool save) {
    CDataExchange dx(this, save);
    DoDataExchange(&dx);
    return !dx.m_bFailed;
}

void CDialog::NextDlgCtrl() const {
    HWND next = GetNextDlgTabItem(m_hWnd, GetFocus(), FALSE);
    if (next) ::SetFocus(next);
}

void CDialog::GotoDlgCtrl(CWnd* ctl) {
    // The 1 says that wParam is a window handle rather than a direction. Unlike a bare SetFocus,
    // this message lets the dialog manager move the default button's border too.
    if (ctl) ::SendMessage(m_hWnd, WM_NEXTDLGCTL, ctl->m_hWnd, 1);
}

// ---------------------------------------------------------------- data exchange
HWND CDataExchange::PrepareCtrl(UINT id) {
    // Stored even when the control is missing: the 0 replaces the previous handle, so a later Fail
    // or DDV_MaxChars does not act on the wrong control.
    m_hWndLastControl = ::GetDlgItem(m_pDlgWnd->m_hWnd, static_cast<int>(id));
    return m_hWndLastControl;
}

// Returns to its caller, so the caller must return as well. When saving, it selects the control's
// whole text (0 to 0xFFFF) so that typing replaces it.
void CDataExchange::Fail() {
    m_bFailed = true;
    if (m_bSaveAndValidate && m_hWndLastControl) {
        ::SetFocus(m_hWndLastControl);
        ::SendMessage(m_hWndLastControl, EM_SETSEL, 0, static_cast<LPARAM>(MAKELONG(0, 0xFFFF)));
    }
}

namespace {
std::string TextOf(HWND h) {
    int n = GetWindowTextLength(h);
    // One extra character for the terminator that GetWindowText writes; the resize below drops it
    // and follows the length really copied.
    std::string s(static_cast<size_t>(n) + 1, '\0');
    int got = GetWindowText(h, s.data(), n + 1);
    s.resize(static_cast<size_t>(std::max(0, got)));
    return s;
}

// Whole text as a signed number (blanks around allowed), as the dialog
// manager reads one.
bool ParseLong(const std::string& text, long* out) {
    const char* p = text.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    long v = std::strtol(p, &end, 10);
    // end == p means no digits were found, so blank text fails. "12 " gives 12, while "12x" stops
    // at the x and fails below; *out is left alone on failure.
    if (end == p || errno == ERANGE) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end) return false;
    *out = v;
    return true;
}

bool IsRadio(HWND h) {
    char cls[16];
    GetClassName(h, cls, sizeof cls);
    if (lstrcmpi(cls, "BUTTON") != 0) return false;
    // The button type is a number in the low bits, not a set of flags. A group box (7) contains
    // the bit of BS_RADIOBUTTON (4), so the masked value must be compared whole.
    DWORD t = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & BS_TYPEMASK;
    return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}
}  // namespace

void DDX_Text(CDataExchange* dx, UINT id, std::string& value) {
    if (dx->m_bFailed) return;
    HWND h = dx->PrepareCtrl(id);
    if (!h) return;
    if (dx->m_bSaveAndValidate)
        value = TextOf(h);
    else
        SetWindowText(h, value.c_str());
}

void DDX_Text(CDataExchange* dx, UINT id, long& value) {
    if (dx->m_bFailed) return;
    HWND h = dx->PrepareCtrl(id);
    if (!h) return;
    if (!dx->m_bSaveAndValidate) {
        SetWindowText(h, std::to_string(value).c_str());
        return;
    }
    long v = 0;
    if (!ParseLong(TextOf(h), &v)) {
        AfxMessageBox("Please enter an integer.", MB_OK | MB_ICONEXCLAMATION);
        dx->Fail();
        return;
    }
    value = v;
}

void DDX_Text(CDataExchange* dx, UINT id, int& value) {
    // Starts from the current value, so when the control is missing the same number is written
    // back.
    long v = value;
    DDX_Text(dx, id, v);
    if (dx->m_bSaveAndValidate && !dx->m_bFailed) {
        // Matters where long is wider than int: 3000000000 parses as a long but exceeds 2147483647
        // and is refused, leaving value unchanged.
        if (v < INT32_MIN || v > INT32_MAX) {
            AfxMessageBox("Please enter an integer.", MB_OK | MB_ICONEXCLAMATION);
            dx->Fail();
            return;
        }
        value = static_cast<int>(v);
    }
}

void DDX_Check(CDataExchange* dx, UINT id, int& value) {
    if (dx->m_bFailed) return;
    HWND h = dx->PrepareCtrl(id);
    if (!h) return;
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(SendMessage(h, BM_GETCHECK, 0, 0));
    else
        SendMessage(h, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

// id names the first button of the group. Saving yields -1 if none is checked, and loading -1
// clears them all. With three adjacent radio buttons and the third checked, saving gives 2.
void DDX_Radio(CDataExchange* dx, UINT id, int& value) {
    if (dx->m_bFailed) return;
    HWND first = dx->PrepareCtrl(id);
    if (!first) return;
    if (dx->m_bSaveAndValidate) value = -1;
    int index = 0;
    for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT), ++index) {
        // WS_GROUP marks the start of the next group. The first button normally carries it as
        // well, so it is exempt; otherwise the loop would end at once.
        if (h != first && (GetWindowLong(h, GWL_STYLE) & WS_GROUP)) break;
        if (!IsRadio(h)) continue;
        if (dx->m_bSaveAndValidate) {
            if (SendMessage(h, BM_GETCHECK, 0, 0) && value < 0) value = index;
        } else {
            SendMessage(h, BM_SETCHECK, index == value ? 1 : 0, 0);
        }
    }
}

void DDX_LBIndex(CDataExchange* dx, UINT id, int& index) {
    if (dx->m_bFailed) return;
    HWND h = dx->PrepareCtrl(id);
    if (!h) return;
    // No selection reads as -1, and setting -1 clears the selection, so that state survives a
    // round trip. DDX_CBIndex works alike.
    if (dx->m_bSaveAndValidate)
        index = static_cast<int>(SendMessage(h, LB_GETCURSEL, 0, 0));
    else
        SendMessage(h, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_CBIndex(CDataExchange* dx, UINT id, int& index) {
    if (dx->m_bFailed) return;
    HWND h = dx->PrepareCtrl(id);
    if (!h) return;
    if (dx->m_bSaveAndValidate)
        index = static_cast<int>(SendMessage(h, CB_GETCURSEL, 0, 0));
    else
        SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_LBString(CDataExchange* dx, UINT id, std::string& value) {
    if (dx->m_bFailed) return;
    HWND h = dx->PrepareCtrl(id);
    if (!h) return;
    if (dx->m_bSaveAndValidate) {
        LRESULT sel = SendMessage(h, LB_GETCURSEL, 0, 0);
        value.clear();
        // With nothing selected the member ends up empty rather than keeping its old text.
        if (sel < 0) return;
        LRESULT n = SendMessage(h, LB_GETTEXTLEN, static_cast<WPARAM>(sel), 0);
        std::string s(static_cast<size_t>(std::max<LRESULT>(n, 0)) + 1, '\0');
        SendMessage(h, LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(s.data()));
        s.resize(static_cast<size_t>(std::max<LRESULT>(n, 0)));
        value = s;
    } else {
        // Searches the whole list for the first item that begins with value, ignoring case; if
        // none does, the selection stays as it was.
        SendMessage(h, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.c_str()));
    }
}

void DDX_CBString(CDataExchange* dx, UINT id, std::string& value) {
    if (dx->m_bFailed) return;
    HWND h = dx->PrepareCtrl(id);
    if (!h) return;
    if (dx->m_bSaveAndValidate) {
        value = TextOf(h);
        return;
    }
    // Text that matches no list item is put into the edit part instead, so a value typed earlier
    // still shows.
    if (SendMessage(h, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.c_str())) == CB_ERR)
        SetWindowText(h, value.c_str());
}

void DDX_Control(CDataExchange* dx, UINT id, CWnd& control) {
    // Binds once: later passes in either direction find m_hWnd set and return before PrepareCtrl,
    // leaving the last control as it was.
    if (dx->m_bFailed || control.m_hWnd) return;
    HWND h = dx->PrepareCtrl(id);
    if (h) control.SubclassWindow(h);
}

void DDV_MaxChars(CDataExchange* dx, const std::string& value, int max) {
    if (dx->m_bFailed) return;
    if (!dx->m_bSaveAndValidate) {
        // While loading, the limit goes to the control itself so that typing stops at max. The
        // length is still checked when saving, and exactly max characters pass.
        if (dx->m_hWndLastControl) SendMessage(dx->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(max), 0);
        return;
    }
    if (static_cast<int>(value.size()) > max) {
        char text[80];
        wsprintf(text, "Enter no more than %d characters.", max);
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        dx->Fail();
    }
}

// Both bounds are allowed values. The DDX call before it has already stored the number, so a
// refused value remains in the member while the dialog stays open.
void DDV_MinMaxInt(CDataExchange* dx, int value, int min, int max) {
    if (dx->m_bFailed || !dx->m_bSaveAndValidate) return;
    if (value < min || value > max) {
        char text[80];
        wsprintf(text, "Please enter an integer between %d and %d.", min, max);
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        dx->Fail();
    }
}
