// The administration dialogs over the administration library.
#include "admin_dialogs.h"

#include <strings.h>

#include <cstring>

#include "design_dialogs.h"
#include "narvel_app.h"
#include "resources.h"
#include "win/controls.h"
#include "win/dialogs.h"
#include "win/kernel.h"

namespace narvel {

namespace {

constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kEditStyle = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kLabelStyle = WS_VISIBLE | SS_LEFT;
constexpr DWORD kRadioStyle = WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON;
// Shared by labels and group boxes, which the code never looks up by id. A control that must be
// read, enabled or focused needs an id of its own.
constexpr WORD kNoId = 0xFFFF;
constexpr const char kSystemUser[] = "System";
constexpr const char kCatalogFile[] = "/datsp.dat";
// The callers' buffers of the enumeration and of the look-up.
constexpr int kEnumNameSize = 31, kEnumDirectorySize = 257, kLookupNameSize = 32, kLookupDirectorySize = 258;
// Refused at any position in a database name, the blank included. The underscore is left out
// because it is refused as the first character alone, through the list below.
constexpr const char kForbiddenNameCharacters[] = " ~!@#$%^&*()+=-`|}{[]\\'\":;./?<>";
constexpr const char kForbiddenFirstCharacters[] = "_0123456789";

// Table order matters: the mnemonic of a static label moves the focus to the control that follows
// it, so each label has to stay directly before its edit field. Positions and sizes are in dialog
// units, not pixels.
const DLGITEMTEMPLATE kCreateDatabaseItems[] = {
    {"STATIC", "Database &Name:", kNoId, kLabelStyle, 6, 8, 70, 9},
    {"EDIT", "", kIdDbName, kEditStyle, 80, 6, 110, 12},
    {"STATIC", "Database &Directory:", kNoId, kLabelStyle, 6, 26, 70, 9},
    {"EDIT", "", kIdDbDirectory, kEditStyle, 80, 24, 110, 12},
    {"BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 198, 6, 44, 14},
    {"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 198, 24, 44, 14},
};
const DLGTEMPLATE kCreateDatabaseDialog{kDialogStyle,        0, 0, 248, 46, "Create Database", "MS Sans Serif", 8,
                                        kCreateDatabaseItems};

// WS_GROUP on the first radio button opens the group and WS_GROUP on OK closes it. The automatic
// radio buttons clear each other within that range, so a new privilege button belongs between the
// two.
const DLGITEMTEMPLATE kUserItems[] = {
    {"STATIC", "&User Name:", kNoId, kLabelStyle, 6, 8, 60, 9},
    {"EDIT", "", kIdUserName, kEditStyle, 70, 6, 110, 12},
    {"STATIC", "&Password:", kNoId, kLabelStyle, 6, 26, 60, 9},
    {"EDIT", "", kIdUserPassword, kEditStyle | ES_PASSWORD, 70, 24, 110, 12},
    {"STATIC", "&Database Name:", kNoId, kLabelStyle, 6, 44, 60, 9},
    {"EDIT", "", kIdUserDatabase, kEditStyle, 70, 42, 110, 12},
    {"STATIC", "&Schema Name:", kNoId, kLabelStyle, 6, 62, 60, 9},
    {"EDIT", "", kIdUserSchema, kEditStyle, 70, 60, 110, 12},
    {"BUTTON", "&Privileges", kNoId, WS_VISIBLE | BS_GROUPBOX, 6, 78, 174, 26},
    {"BUTTON", "DBA", kIdUserDba, kRadioStyle | WS_GROUP, 14, 89, 44, 10},
    {"BUTTON", "All", kIdUserAll, kRadioStyle, 70, 89, 44, 10},
    {"BUTTON", "Connect", kIdUserConnect, kRadioStyle, 124, 89, 50, 10},
    {"BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 188, 6, 44, 14},
    {"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 188, 24, 44, 14},
};
const DLGTEMPLATE kUserDialog{kDialogStyle, 0, 0, 238, 110, "User Definition", "MS Sans Serif", 8, kUserItems};

const DLGITEMTEMPLATE kPasswordItems[] = {
    {"STATIC", "&Old Password:", kNoId, kLabelStyle, 6, 8, 60, 9},
    {"EDIT", "", kIdOldPassword, kEditStyle | ES_PASSWORD, 70, 6, 100, 12},
    {"STATIC", "&New Password:", kNoId, kLabelStyle, 6, 26, 60, 9},
    {"EDIT", "", kIdNewPassword, kEditStyle | ES_PASSWORD, 70, 24, 100, 12},
    {"BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 178, 6, 44, 14},
    {"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 178, 24, 44, 14},
};
const DLGTEMPLATE kPasswordDialog{kDialogStyle, 0, 0, 228, 46, "Change Password", "MS Sans Serif", 8, kPasswordItems};

// Has no password field, unlike the creating dialog: the password is changed through the extra
// button, which runs a separate dialog on top of this one.
const DLGITEMTEMPLATE kModifyUserItems[] = {
    {"STATIC", "&User Name:", kNoId, kLabelStyle, 6, 8, 60, 9},
    {"EDIT", "", kIdModName, kEditStyle, 70, 6, 110, 12},
    {"STATIC", "&Database Name:", kNoId, kLabelStyle, 6, 26, 60, 9},
    {"EDIT", "", kIdModDatabase, kEditStyle, 70, 24, 110, 12},
    {"STATIC", "&Schema Name:", kNoId, kLabelStyle, 6, 44, 60, 9},
    {"EDIT", "", kIdModSchema, kEditStyle, 70, 42, 110, 12},
    {"BUTTON", "&Privileges", kNoId, WS_VISIBLE | BS_GROUPBOX, 6, 60, 174, 26},
    {"BUTTON", "DBA", kIdModDba, kRadioStyle | WS_GROUP, 14, 71, 44, 10},
    {"BUTTON", "All", kIdModAll, kRadioStyle, 70, 71, 44, 10},
    {"BUTTON", "Connect", kIdModConnect, kRadioStyle, 124, 71, 50, 10},
    {"BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 188, 6, 64, 14},
    {"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 188, 24, 64, 14},
    {"BUTTON", "&Change Password...", kIdModChangePassword, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 188, 46, 64, 14},
};
const DLGTEMPLATE kModifyUserDialog{kDialogStyle,    0, 0, 258, 92, "User Definition", "MS Sans Serif", 8,
                                    kModifyUserItems};

// The height of 60 given to the combo box covers its dropped-down list, not just the closed field.
// CBS_SORT reorders the names, so their positions in the list differ from the order in which the
// catalog returns them.
const DLGITEMTEMPLATE kDatabasePathItems[] = {
    {"STATIC", "&Database Name:", kNoId, kLabelStyle, 6, 8, 66, 9},
    {"COMBOBOX", "", kIdPathDatabase, WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT,
     76, 6, 130, 60},
    {"STATIC", "&Current Directory:", kNoId, kLabelStyle, 6, 26, 66, 9},
    {"EDIT", "", kIdPathCurrent, kEditStyle | ES_READONLY, 76, 24, 130, 12},
    {"STATIC", "&New Directory:", kNoId, kLabelStyle, 6, 44, 66, 9},
    {"EDIT", "", kIdPathNew, kEditStyle, 76, 42, 130, 12},
    {"BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 214, 6, 44, 14},
    {"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 214, 24, 44, 14},
};
const DLGTEMPLATE kDatabasePathDialog{kDialogStyle,      0, 0, 264, 62, "Change Database Path", "MS Sans Serif", 8,
                                      kDatabasePathItems};

// An id without a control is skipped silently, so a caller need not test for it.
void EnableItem(HWND dialog, int id, bool on) {
    if (HWND h = GetDlgItem(dialog, id)) EnableWindow(h, on ? TRUE : FALSE);
}

void FocusItem(HWND dialog, int id) {
    if (HWND h = GetDlgItem(dialog, id)) SetFocus(h);
}

// Without an application object the text is dropped. Status lines report successes; failures go
// through message boxes.
void Status(const std::string& text) {
    if (CNarvelApp* app = NarvelApp()) app->SetStatusText(text);
}

// Strips blanks only, not tabs or line ends: "SALES   " becomes "SALES", and a text of blanks
// alone becomes empty. The catalog's names and directories pass through here before they are
// shown.
void TrimTrailing(std::string* text) {
    while (!text->empty() && text->back() == ' ') text->pop_back();
}

// Each dialog constructor calls this, so the templates are registered before DoModal needs to find
// one.
void Register() { RegisterAdminDialogs(); }

// The first refusal of a new database's name and directory, or "" (with the
// control that is to get the focus).
std::string CheckNewDatabase(const std::string& name, const std::string& directory, int* focus) {
    *focus = 0;
    // The two tests for empty fields leave focus at 0. OnOK reads that as a plain message box
    // without the stop icon and without moving the focus. They also guarantee that name[0] exists
    // for the tests further down.
    if (name.empty()) return "Database Name Must Be Specified";
    if (directory.empty()) return "Database Directory Must be Speified";
    OFSTRUCT of{};
    // OF_PARSE only checks the form of the path and opens nothing, so a directory that does not
    // exist yet is accepted here.
    if (OpenFile(directory.c_str(), &of, OF_PARSE) == HFILE_ERROR) {
        *focus = kIdDbDirectory;
        return "Invalid pathname given";
    }
    *focus = kIdDbName;
    // The limit is inclusive: a name of exactly kMaxDatabaseNameLength characters passes.
    if (name.size() > static_cast<size_t>(kMaxDatabaseNameLength))
        return "Database Name too long.  Maximum length is 18 characters";
    // Characters forbidden anywhere are looked for first, and the first-character rule applies
    // only when none is found. "A-B" gives position 1 and reports '-'; "1AB" gives position 0 and
    // reports '1'; "1A-B" reports '-', not '1'.
    size_t bad = name.find_first_of(kForbiddenNameCharacters);
    if (bad == std::string::npos && std::strchr(kForbiddenFirstCharacters, name[0])) bad = 0;
    if (bad != std::string::npos) return std::string("Invalid character '") + name[bad] + "' in database Name ";
    *focus = 0;
    // Reached with focus reset to 0, since the name checks had set it in advance. The empty string
    // is what tells OnOK to go on.
    return {};
}

// Turns the negative results of DbaCreateDb into messages. OnOK calls it only for results below
// zero; a code without a case of its own, such as -7, gets the general text.
std::string CreateDbFailure(int16_t result, const std::string& directory) {
    switch (result) {
    case -6:
        return "Database with the same name already exists";
    case -5:
        return "Another database exists in the directory specified";
    case -4:
        return "Error while copying dictionary files from SQLFILES directory.";
    case -3:
        return "Unable to create directory " + directory;
    case -2:
        return "Internal error : Error while modifying dictionaries";
    case -1:
        return "SQLFILES entry not set properly in database.ini ORVANTA4 section.  This should be set to SQLFILES "
               "directory";
    default:
        return "Create database Failed ";
    }
}

// Returns ids of the modifying dialog, not of the creating one, whose buttons have separate ids.
// For an unknown privilege it returns 0, which the caller takes as "check no button".
int RadioOfPrivilege(int16_t privilege) {
    switch (privilege) {
    case kDbaPrivConnect:
        return kIdModConnect;
    case kDbaPrivDba:
        return kIdModDba;
    case kDbaPrivAll:
        return kIdModAll;
    default:
        return 0;
    }
}

// Falls back to the application's main window, so that a command started without a parent still
// gets an owner. The result is null if there is no application object either.
CWnd* Owner(CWnd* parent) {
    if (parent) return parent;
    CNarvelApp* app = NarvelApp();
    return app ? app->m_pMainWnd : nullptr;
}

}  // namespace

// The strings are copied, so a dialog keeps the names it was opened with. Without an application
// object they are all empty.
AdminNames CurrentAdminNames() {
    AdminNames names;
    if (CNarvelApp* app = NarvelApp()) {
        names.user = app->m_info.user;
        names.database = app->m_info.database;
        // The connection keeps no current schema yet; the opener may pass one.
    }
    return names;
}

// ---------------------------------------------------------------- the library

bool AdminLibrary::Load() {
    // Drops a module from an earlier call first, otherwise its handle would be overwritten and
    // never released.
    Free();
    HINSTANCE module = LoadLibrary(kAdminLibraryName);
    // LoadLibrary in its 16-bit form reports failure with values below 32, so a test for null
    // alone would take an error code for a module.
    if (module < HINSTANCE(32)) {
        AfxMessageBox(kAdminLoadError, MB_OK);
        return false;
    }
    // The connection has to be handed over before any other entry is called, so a library without
    // this function is useless here. The handle stays in a local variable until then: after a
    // failed Load, m_module is 0.
    auto setConnection = reinterpret_cast<DbaSetConnectionProc>(GetProcAddress(module, "DbaSetConnection"));
    if (!setConnection) {
        FreeLibrary(module);
        AfxMessageBox(kAdminLoadError, MB_OK);
        return false;
    }
    CNarvelApp* app = NarvelApp();
    // A refused connection shows as the failure of the command itself.
    setConnection(app ? app->m_completedConnect.c_str() : "");
    m_module = module;
    return true;
}

// Shows the load error itself, both for a missing function and for a library that is not loaded.
// Callers therefore just return on null, without a second message.
FARPROC AdminLibrary::Entry(const char* name) const {
    FARPROC proc = m_module ? GetProcAddress(m_module, name) : nullptr;
    if (!proc) AfxMessageBox(kAdminLoadError, MB_OK);
    return proc;
}

// Can be called repeatedly, because the handle is cleared after it is released. Function pointers
// obtained from Entry must not be called after this.
void AdminLibrary::Free() {
    if (m_module) FreeLibrary(m_module);
    m_module = 0;
}

// Hands the module over to the caller, who must then call FreeLibrary. Clearing m_module keeps a
// later Free from unloading it while the caller still uses it.
HINSTANCE AdminLibrary::Release() {
    HINSTANCE module = m_module;
    m_module = 0;
    return module;
}

// ---------------------------------------------------------------- Create Database

CCreateDatabaseDlg::CCreateDatabaseDlg(CWnd* parent, AdminNames names)
    : CDialog(kCreateDatabaseTemplate, parent), m_names(std::move(names)) {
    Register();
    // The same instance under which RegisterAdminDialogs registers the templates; the two have to
    // agree.
    m_hInstance = kInstance;
}

bool CCreateDatabaseDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindowOnParent(m_hWnd);
    // Both fields start out empty, so OK stays disabled until EnableOk finds text in each of them.
    EnableItem(m_hWnd, IDOK, false);
    return true;
}

// Serves both directions: UpdateData(true) copies the controls into the members, UpdateData(false)
// copies the members into the controls.
void CCreateDatabaseDlg::DoDataExchange(CDataExchange* dx) {
    DDX_Text(dx, kIdDbName, m_name);
    DDX_Text(dx, kIdDbDirectory, m_directory);
}

// Runs on each change of either field and tests for emptiness only. Length, characters and path
// form are left to OnOK, so the user is not interrupted while typing.
void CCreateDatabaseDlg::EnableOk() {
    UpdateData(true);
    EnableItem(m_hWnd, IDOK, !m_name.empty() && !m_directory.empty());
}

void CCreateDatabaseDlg::OnChangeName() { EnableOk(); }
void CCreateDatabaseDlg::OnChangeDirectory() { EnableOk(); }

// Uses the 16-bit message layout: wParam is the control id and the high word of lParam the
// notification code. Whatever is not handled here, OK and Cancel included, must reach
// CDialog::OnCommand, which leads on to OnOK.
bool CCreateDatabaseDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    WORD code = HIWORD(static_cast<DWORD>(lParam));
    if (code == EN_CHANGE && wParam == static_cast<WPARAM>(kIdDbName)) {
        OnChangeName();
        return true;
    }
    if (code == EN_CHANGE && wParam == static_cast<WPARAM>(kIdDbDirectory)) {
        OnChangeDirectory();
        return true;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// Each failure returns without EndDialog, so the dialog stays open with the input intact. Only a
// result of zero or more from the library closes it.
void CCreateDatabaseDlg::OnOK() {
    UpdateData(true);
    int focus = 0;
    std::string refusal = CheckNewDatabase(m_name, m_directory, &focus);
    if (!refusal.empty()) {
        // A nonzero focus does two jobs: it adds the stop icon and names the field to return to.
        AfxMessageBox(refusal.c_str(), focus ? MB_OK | MB_ICONSTOP : MB_OK);
        if (focus) FocusItem(m_hWnd, focus);
        return;
    }
    AdminLibrary library;
    if (!library.Load()) return;
    auto create = reinterpret_cast<DbaCreateDbProc>(library.Entry("DbaCreateDb"));
    if (!create) return;
    int16_t result = create(m_names.user.c_str(), m_name.c_str(), m_directory.c_str());
    // The library is unloaded before any message box appears. The result is a plain number by
    // then, so nothing below depends on the module.
    library.Free();
    if (result < 0) {
        AfxMessageBox(CreateDbFailure(result, m_directory).c_str(), MB_OK | MB_ICONSTOP);
        return;
    }
    Status("Database " + m_name + " Created in directory " + m_directory);
    EndDialog(IDOK);
}

// ---------------------------------------------------------------- User Definition (create)

CUserDlg::CUserDlg(CWnd* parent, AdminNames names) : CDialog(kUserTemplate, parent), m_names(std::move(names)) {
    Register();
    m_hInstance = kInstance;
    // Preset before the window exists. CDialog::OnInitDialog transfers the members to the
    // controls, so the login's database and schema appear as suggestions that the user can
    // overwrite.
    m_database = m_names.database;
    m_schema = m_names.schema;
}

bool CUserDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindowOnParent(m_hWnd);
    return true;
}

void CUserDlg::DoDataExchange(CDataExchange* dx) {
    DDX_Text(dx, kIdUserName, m_user);
    DDX_Text(dx, kIdUserPassword, m_password);
    DDX_Text(dx, kIdUserDatabase, m_database);
    DDX_Text(dx, kIdUserSchema, m_schema);
}

// The radio buttons are handled here because DoDataExchange does not cover them. OK and Cancel
// also arrive as BN_CLICKED, but match no case and go on to the base class.
bool CUserDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(static_cast<DWORD>(lParam)) == BN_CLICKED) {
        switch (static_cast<int>(wParam)) {
        case kIdUserDba:
            OnDba();
            return true;
        case kIdUserAll:
            OnAll();
            return true;
        case kIdUserConnect:
            OnConnect();
            return true;
        default:
            break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CUserDlg::OnOK() {
    UpdateData(true);
    AdminLibrary library;
    if (!library.Load()) return;
    auto create = reinterpret_cast<DbaCreateUsrProc>(library.Entry("DbaCreateUsr"));
    if (!create) return;
    // m_privilege is passed as it stands, since UpdateData transfers the four text fields only.
    int16_t result = create(m_user.c_str(), m_password.c_str(), m_database.c_str(), m_schema.c_str(), m_privilege);
    library.Free();
    // This one code has a message of its own and must be tested before the general test for
    // negative results, which would otherwise swallow it.
    if (result == -3) {
        AfxMessageBox("User name already exists", MB_OK | MB_ICONSTOP);
        return;
    }
    if (result < 0) {
        AfxMessageBox("Create User Failed ", MB_OK);
        return;
    }
    Status("User " + m_user + " Created ");
    EndDialog(IDOK);
}

// ---------------------------------------------------------------- Change Password

CPasswordDlg::CPasswordDlg(CWnd* parent) : CDialog(kPasswordTemplate, parent) {
    Register();
    m_hInstance = kInstance;
}

bool CPasswordDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindowOnParent(m_hWnd);
    return true;
}

// The dialog only collects the two passwords. The modifying dialog reads m_old and m_new after
// IDOK and makes the library call itself.
void CPasswordDlg::DoDataExchange(CDataExchange* dx) {
    DDX_Text(dx, kIdOldPassword, m_old);
    DDX_Text(dx, kIdNewPassword, m_new);
}

// ---------------------------------------------------------------- User Definition (modify)

CModifyUserDlg::CModifyUserDlg(CWnd* parent, AdminNames names)
    : CDialog(kModifyUserTemplate, parent), m_names(std::move(names)) {
    Register();
    m_hInstance = kInstance;
    // Provisional values: OnInitDialog replaces them with those of the user being edited. They
    // remain in the fields if the library or its function cannot be loaded.
    m_database = m_names.database;
    m_schema = m_names.schema;
}

bool CModifyUserDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindowOnParent(m_hWnd);
    // Only a hint of what the login may do: the server refuses what it may not.
    if (strcasecmp(m_names.user.c_str(), kSystemUser) != 0)
        for (int id : {kIdModDba, kIdModAll, kIdModConnect}) EnableItem(m_hWnd, id, false);
    // The name identifies the user to be modified and must not change. Disabling the field still
    // lets UpdateData read it, so m_user keeps its value.
    EnableItem(m_hWnd, kIdModName, false);
    AdminLibrary library;
    if (library.Load()) {
        if (auto read = reinterpret_cast<DbaGetUsrInfoProc>(library.Entry("DbaGetUsrInfo"))) {
            // Zeroed so that both buffers are valid empty strings even if the call writes nothing
            // into them.
            char database[kDbaInfoSize] = {}, schema[kDbaInfoSize] = {};
            int16_t privilege = 0;
            read(m_user.c_str(), database, schema, &privilege);
            m_database = database;
            m_schema = schema;
            m_privilege = privilege;
            if (int radio = RadioOfPrivilege(privilege)) CheckDlgButton(m_hWnd, radio, BST_CHECKED);
        }
        library.Free();
    }
    // A second transfer is needed: the one in CDialog::OnInitDialog ran before the user's data had
    // been read.
    UpdateData(false);
    return true;
}

void CModifyUserDlg::DoDataExchange(CDataExchange* dx) {
    DDX_Text(dx, kIdModName, m_user);
    DDX_Text(dx, kIdModDatabase, m_database);
    DDX_Text(dx, kIdModSchema, m_schema);
}

bool CModifyUserDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(static_cast<DWORD>(lParam)) == BN_CLICKED) {
        switch (static_cast<int>(wParam)) {
        case kIdModDba:
            OnDba();
            return true;
        case kIdModAll:
            OnAll();
            return true;
        case kIdModConnect:
            OnConnect();
            return true;
        case kIdModChangePassword:
            OnChangePassword();
            return true;
        default:
            break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

// Takes effect at once and independently of this dialog's own OK: cancelling the user definition
// afterwards does not restore the old password.
void CModifyUserDlg::OnChangePassword() {
    UpdateData(true);
    CPasswordDlg passwords(this);
    if (passwords.DoModal() != IDOK) return;
    AdminLibrary library;
    if (!library.Load()) return;
    auto change = reinterpret_cast<DbaPasswordProc>(library.Entry("DbaPassword"));
    if (!change) return;
    int16_t result = change(m_user.c_str(), passwords.m_old.c_str(), passwords.m_new.c_str());
    library.Free();
    // Overwrites the characters in place, with the lengths unchanged, before the dialog object
    // goes out of scope. It has to come after the call, which reads the same strings.
    std::fill(passwords.m_old.begin(), passwords.m_old.end(), '\0');
    std::fill(passwords.m_new.begin(), passwords.m_new.end(), '\0');
    if (result < 0) {
        AfxMessageBox("Change password failed", MB_OK);
        return;
    }
    Status("Password changed for user " + m_user);
}

// Sends database, schema and privilege together, including those the user left untouched. This is
// why OnInitDialog loads the present values first.
void CModifyUserDlg::OnOK() {
    UpdateData(true);
    AdminLibrary library;
    if (!library.Load()) return;
    auto modify = reinterpret_cast<DbaModUsrProc>(library.Entry("DbaModUsr"));
    if (!modify) return;
    int16_t result = modify(m_user.c_str(), m_database.c_str(), m_schema.c_str(), m_privilege);
    library.Free();
    if (result < 0) {
        AfxMessageBox("Error While modifying user privileges", MB_OK);
        return;
    }
    Status("Privileges for user " + m_user + " Modified ");
    EndDialog(IDOK);
}

// ---------------------------------------------------------------- Change Database Path

CDatabasePathDlg::CDatabasePathDlg(CWnd* parent) : CDialog(kDatabasePathTemplate, parent) {
    Register();
    m_hInstance = kInstance;
}

bool CDatabasePathDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindowOnParent(m_hWnd);
    EnableItem(m_hWnd, IDOK, false);
    AdminLibrary library;
    if (!library.Load()) return true;
    // The module has to outlive this function, because OnSelchangeDatabase and OnOK look up
    // functions in it. OnOK releases it on success; RunChangeDatabasePath does so when the dialog
    // ends in another way.
    m_library = library.Release();
    // Looked up directly, since AdminLibrary no longer holds the module after Release and its
    // Entry would report a load error.
    auto catalog = reinterpret_cast<OrvaGetCatalogProc>(GetProcAddress(m_library, "OrvaGetCatalog"));
    if (!catalog) {
        AfxMessageBox(kAdminLoadError, MB_OK);
        return true;
    }
    // One function serves as a cursor, steered by its third argument: begin, then next until a
    // negative result, then end. If the begin fails, the list stays empty and the dialog still
    // opens.
    if (catalog(nullptr, nullptr, kDbaCatalogBegin) < 0) return true;
    HWND list = ::GetDlgItem(m_hWnd, kIdPathDatabase);
    bool first = true;
    for (;;) {
        // Declared inside the loop so that each pass starts with zeroed buffers and no rest of a
        // longer earlier name remains.
        char name[kEnumNameSize] = {}, directory[kEnumDirectorySize] = {};
        if (catalog(name, directory, kDbaCatalogNext) < 0) break;
        std::string n = name, d = directory;
        TrimTrailing(&n);
        TrimTrailing(&d);
        // The first database enumerated becomes the selected one. It need not be the top line of
        // the list: with "SALES" before "ADMIN", the sorted box shows "ADMIN" first but "SALES" is
        // selected.
        if (first) {
            m_database = n;
            m_current = d;
            first = false;
        }
        ::SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n.c_str()));
    }
    catalog(nullptr, nullptr, kDbaCatalogEnd);
    // Must follow the loop, because a name can be selected in the combo box only once it has been
    // added.
    UpdateData(false);
    return true;
}

void CDatabasePathDlg::DoDataExchange(CDataExchange* dx) {
    // An empty name is not written to the combo box. That happens in the first transfer, from
    // CDialog::OnInitDialog, when the list has not been filled yet. Reading from the box is not
    // restricted.
    if (dx->m_bSaveAndValidate || !m_database.empty()) DDX_CBString(dx, kIdPathDatabase, m_database);
    DDX_Text(dx, kIdPathCurrent, m_current);
    DDX_Text(dx, kIdPathNew, m_new);
}

bool CDatabasePathDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    WORD code = HIWORD(static_cast<DWORD>(lParam));
    if (code == CBN_SELCHANGE && wParam == static_cast<WPARAM>(kIdPathDatabase)) {
        OnSelchangeDatabase();
        return true;
    }
    if (code == EN_CHANGE && wParam == static_cast<WPARAM>(kIdPathNew)) {
        OnChangeNewDirectory();
        return true;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// Finds the directory of the newly selected database by a fresh look-up, since OnInitDialog keeps
// only the first one. If the look-up fails, the directory shown before remains.
void CDatabasePathDlg::OnSelchangeDatabase() {
    UpdateData(true);
    auto catalog =
        m_library ? reinterpret_cast<OrvaGetCatalogProc>(GetProcAddress(m_library, "OrvaGetCatalog")) : nullptr;
    if (!catalog) return;
    if (catalog(nullptr, nullptr, kDbaCatalogBegin) >= 0) {
        char name[kLookupNameSize] = {}, directory[kLookupDirectorySize] = {};
        // Copies at most 31 characters into the 32-byte buffer. The last byte stays zero from the
        // initialization, so even a name that is cut off ends properly.
        std::strncpy(name, m_database.c_str(), sizeof name - 1);
        if (catalog(name, directory, kDbaCatalogLookup) >= 0) {
            m_current = directory;
            TrimTrailing(&m_current);
            // Sets this single field instead of calling UpdateData(false), which would also
            // rewrite the combo box and the new directory.
            SetDlgItemText(m_hWnd, kIdPathCurrent, m_current.c_str());
        }
    }
    catalog(nullptr, nullptr, kDbaCatalogEnd);
}

void CDatabasePathDlg::OnChangeNewDirectory() {
    UpdateData(true);
    EnableItem(m_hWnd, IDOK, !m_new.empty());
}

void CDatabasePathDlg::OnOK() {
    UpdateData(true);
    OFSTRUCT of{};
    // The new directory must already hold the catalog file: for "/data/sales" the test looks for
    // "/data/sales/datsp.dat". This code moves no files, it only registers where the database is.
    if (OpenFile((m_new + kCatalogFile).c_str(), &of, OF_EXIST) == HFILE_ERROR) {
        AfxMessageBox("Invalid database directory specified", MB_OK | MB_ICONSTOP);
        FocusItem(m_hWnd, kIdPathNew);
        return;
    }
    auto setup =
        m_library ? reinterpret_cast<OrvaSetupCatalogsProc>(GetProcAddress(m_library, "OrvaSetupCatalogs")) : nullptr;
    // Also reached when the library failed to load in OnInitDialog and m_library is still 0. The
    // dialog then stays open and can be cancelled.
    if (!setup) {
        AfxMessageBox(kAdminLoadError, MB_OK);
        return;
    }
    setup(nullptr, m_database.c_str(), m_new.c_str());
    // Released here and set to 0, so that the cleanup in RunChangeDatabasePath cannot release the
    // same handle again.
    FreeLibrary(m_library);
    m_library = 0;
    EndDialog(IDOK);
}

// ---------------------------------------------------------------- the commands

int RunCreateDatabase(CWnd* parent) {
    CCreateDatabaseDlg dialog(Owner(parent));
    return dialog.DoModal();
}

int RunCreateUser(CWnd* parent) {
    CUserDlg dialog(Owner(parent));
    return dialog.DoModal();
}

int RunModifyUser(const std::string& user, CWnd* parent) {
    CModifyUserDlg dialog(Owner(parent));
    // Must be set before DoModal, because OnInitDialog uses the name to read the user's data.
    dialog.m_user = user;
    return dialog.DoModal();
}

int RunChangeDatabasePath(CWnd* parent) {
    CDatabasePathDlg dialog(Owner(parent));
    int result = dialog.DoModal();
    // Covers cancelling and a dialog that could not be opened. The handle is tested because the
    // library may never have been loaded.
    if (result != IDOK && dialog.m_library) {
        FreeLibrary(dialog.m_library);
        dialog.m_library = 0;
    }
    return result;
}

void CNarvelApp::OnChangeDatabasePath() { RunChangeDatabasePath(); }

// Ties each template id to its table. A new dialog needs an entry here, with the id its
// constructor passes to CDialog.
void RegisterAdminDialogs() {
    win::RegisterResource(kInstance, RT_DIALOG, MAKEINTRESOURCE(kCreateDatabaseTemplate), &kCreateDatabaseDialog,
                          sizeof kCreateDatabaseDialog);
    win::RegisterResource(kInstance, RT_DIALOG, MAKEINTRESOURCE(kUserTemplate), &kUserDialog, sizeof kUserDialog);
    win::RegisterResource(kInstance, RT_DIALOG, MAKEINTRESOURCE(kPasswordTemplate), &kPasswordDialog,
                          sizeof kPasswordDialog);
    win::RegisterResource(kInstance, RT_DIALOG, MAKEINTRESOURCE(kModifyUserTemplate), &kModifyUserDialog,
                          sizeof kModifyUserDialog);
    win::RegisterResource(kInstance, RT_DIALOG, MAKEINTRESOURCE(kDatabasePathTemplate), &kDatabasePathDialog,
                          sizeof kDatabasePathDialog);
}

}  // namespace narvel
