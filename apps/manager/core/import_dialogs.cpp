// The dialogs of an import or export run: the import file dialog (the open
// file dialog with fields for the delimited format and a Create Table
// check box), Import from Table and Table Name.
#include <cstring>

#include "data_objects.h"
#include "design_dialogs.h"
#include "kvlib/bindings.h"
#include "kvlib/streams.h"
#include "narvel_app.h"
#include "resources.h"
#include "transfer.h"
#include "win/commdlg.h"
#include "win/controls.h"
#include "win/dialogs.h"

namespace narvel {

namespace {

// Asks the user where an import reads from and builds the data-source text for it.
// ImportFileDialog opens the common file dialog with its own template; ImportFileDialogHook checks
// the added fields and stores them at OK in the shared ImportSettings, from which ImportFileDialog
// then composes the text. CTableImportDlg fills its list from a catalog stream on m_database, and
// CTableNameDlg takes a single name. RegisterImportDialogs has to run before these dialogs are
// shown, since they find their templates by number.
constexpr uint16_t kDefaultFieldSize = 256, kMaxFieldSize = 4096;
// A path has at most 127 characters besides its terminator. With a size of 4096 and two doubled
// apostrophes the delimited text comes to 143, well within the 255 that are kept.
constexpr int kSpecSize = 256, kFileBufferSize = 128;

// The common dialog finds its own controls by the standard ids such as edt1, lst1 and cmb1, so
// these must stay in the template. That includes the read-only box, although OFN_HIDEREADONLY
// hides it.
const DLGITEMTEMPLATE kImportFileItems[] = {
    {"STATIC", "File &Name:", stc3, WS_VISIBLE | SS_LEFT, 6, 6, 76, 9},
    {"EDIT", "", edt1, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 6, 16, 90, 12},
    {"LISTBOX", "", lst1, WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_SORT | LBS_NOTIFY, 6, 32, 90, 68},
    {"STATIC", "&Directories:", 0xFFFF, WS_VISIBLE | SS_LEFT, 110, 6, 92, 9},
    {"STATIC", "", stc1, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 110, 18, 92, 9},
    {"LISTBOX", "", lst2, WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_SORT | LBS_NOTIFY, 110, 32, 92, 68},
    {"STATIC", "List Files of &Type:", stc2, WS_VISIBLE | SS_LEFT, 6, 104, 90, 9},
    {"COMBOBOX", "", cmb1, WS_VISIBLE | WS_BORDER | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 6, 114, 90, 36},
    {"STATIC", "&Field Delimiter :", static_cast<WORD>(kIdFieldDelimiterLabel), WS_VISIBLE | SS_LEFT, 6, 134, 70, 9},
    {"EDIT", "", static_cast<WORD>(kIdFieldDelimiter), WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 78, 132,
     18, 12},
    {"STATIC", "&String Delimiter :", static_cast<WORD>(kIdStringDelimiterLabel), WS_VISIBLE | SS_LEFT, 6, 150, 70, 9},
    {"EDIT", "", static_cast<WORD>(kIdStringDelimiter), WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 78, 148,
     18, 12},
    {"STATIC", "&Max Field Size :", static_cast<WORD>(kIdMaxFieldSizeLabel), WS_VISIBLE | SS_LEFT, 110, 134, 64, 9},
    {"EDIT", "", static_cast<WORD>(kIdMaxFieldSize), WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 176, 132, 26,
     12},
    {"BUTTON", "Create Table", static_cast<WORD>(kIdCreateTable), WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 110, 148,
     92, 12},
    {"BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 208, 6, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 208, 24, 50, 14},
    {"BUTTON", "&Help", pshHelp, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 208, 46, 50, 14},
    {"BUTTON", "&Read Only", chx1, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 208, 68, 50, 12},
};
const DLGTEMPLATE kImportFileDialog{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE,
                                    36,
                                    24,
                                    264,
                                    168,
                                    "Import",
                                    "MS Sans Serif",
                                    8,
                                    kImportFileItems};

// The list is sorted, so entries appear by owner and name and not in the order the catalog returns
// them; index 0 is the first in that order.
const DLGITEMTEMPLATE kTableImportItems[] = {
    {"STATIC", "&Tables:", 0xFFFF, WS_VISIBLE | SS_LEFT, 6, 6, 120, 9},
    {"LISTBOX", "", static_cast<WORD>(kIdTableList),
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_SORT | LBS_NOTIFY, 6, 16, 140, 82},
    {"BUTTON", "&Create Table", static_cast<WORD>(kIdTableCreate), WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 6, 102,
     100, 12},
    {"BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 154, 16, 44, 14},
    {"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 154, 34, 44, 14},
};
const DLGTEMPLATE kTableImportDialog{DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                     0,
                                     0,
                                     206,
                                     120,
                                     "Import from Table",
                                     "MS Sans Serif",
                                     8,
                                     kTableImportItems};

const DLGITEMTEMPLATE kTableNameItems[] = {
    {"STATIC", "Enter New Table Name:", 0xFFFF, WS_VISIBLE | SS_LEFT, 6, 8, 120, 9},
    {"EDIT", "", static_cast<WORD>(kIdNewTableName), WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 6, 20, 136,
     12},
    {"BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 150, 6, 44, 14},
    {"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 150, 24, 44, 14},
};
const DLGTEMPLATE kTableNameDialog{DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                   0,
                                   0,
                                   200,
                                   42,
                                   "Table Name",
                                   "MS Sans Serif",
                                   8,
                                   kTableNameItems};

// An id that the dialog does not have is passed over.
void Enable(HWND dialog, int id, bool on) {
    if (HWND h = GetDlgItem(dialog, id)) EnableWindow(h, on ? TRUE : FALSE);
}

// The delimited-format fields belong to the first file type, Create Table
// to the others (and only when the caller asked for a table name).
void ShowFileType(HWND dialog, bool delimited) {
    // Switches the edits alone; their labels keep their look for either file type.
    for (int id : {kIdFieldDelimiter, kIdStringDelimiter, kIdMaxFieldSize}) Enable(dialog, id, delimited);
    Enable(dialog, kIdCreateTable, !delimited && ImportSettings().createAllowed);
}

std::string DlgText(HWND dialog, int id) {
    // Room for 63 characters, far more than the limits of 1 and 4 that the hook sets on the edits
    // read through here.
    char text[64] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// A delimiter inside the data-source text's quotes: an apostrophe is doubled.
std::string SpecDelimiter(const std::string& delimiter) { return delimiter == "'" ? "''" : delimiter; }

}  // namespace

// One instance for the life of the program: it is how the hook hands its values to
// ImportFileDialog, and the file type chosen in one run is offered again in the next.
ImportFileSettings& ImportSettings() {
    static ImportFileSettings settings;
    return settings;
}

// Puts ERR in place of the last extension, so "/tmp/data.txt" gives "/tmp/data.ERR".
std::string ErrorFileName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t base = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "/tmp/a.b/data" has no extension and
    // becomes "/tmp/a.b/data.ERR", not "/tmp/a.ERR".
    if (dot == std::string::npos || dot < base) return path + ".ERR";
    return path.substr(0, dot + 1) + "ERR";
}

// Returns FALSE throughout, so the common dialog goes on to do its own work with the message. At
// OK the fields are therefore stored before the file name is checked; if the name is refused the
// dialog stays, and the next OK stores them again.
UINT ImportFileDialogHook(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    ImportFileSettings& s = ImportSettings();
    switch (msg) {
    case WM_INITDIALOG: {
        auto* ofn = reinterpret_cast<OPENFILENAME*>(lParam);
        // The defaults each time, not the values of the last OK.
        SetDlgItemText(dialog, kIdFieldDelimiter, ",");
        SetDlgItemText(dialog, kIdStringDelimiter, "\"");
        SetDlgItemText(dialog, kIdMaxFieldSize, "256");
        SendDlgItemMessage(dialog, kIdFieldDelimiter, EM_LIMITTEXT, 1, 0);
        SendDlgItemMessage(dialog, kIdStringDelimiter, EM_LIMITTEXT, 1, 0);
        // Four digits still allow 9999, which is why the value is held to kMaxFieldSize further
        // down.
        SendDlgItemMessage(dialog, kIdMaxFieldSize, EM_LIMITTEXT, 4, 0);
        // nFilterIndex counts from 1, while CB_GETCURSEL below counts from 0: the delimited type
        // is 1 here and 0 there.
        ShowFileType(dialog, ofn && ofn->nFilterIndex == 1);
        SetFocus(GetDlgItem(dialog, kIdFileName));
        // FALSE tells the dialog manager that the focus has been set here and must not be moved to
        // its default control.
        return FALSE;
    }
    case WM_COMMAND: {
        auto id = static_cast<int>(wParam);
        // The 16-bit message layout: wParam is the control id alone, and the notification code is
        // the high word of lParam.
        WORD code = HIWORD(static_cast<DWORD>(lParam));
        if (id == kIdFileType && code == CBN_SELCHANGE) {
            ShowFileType(dialog, SendDlgItemMessage(dialog, kIdFileType, CB_GETCURSEL, 0, 0) == 0);
        } else if (id == kIdFieldDelimiter && code == EN_KILLFOCUS) {
            std::string text = DlgText(dialog, kIdFieldDelimiter);
            // True for an empty edit as well as for blanks. The string delimiter has no such check
            // because it may be left empty, meaning none.
            if (text.find_first_not_of(' ') == std::string::npos) {
                SetDlgItemText(dialog, kIdFieldDelimiter, ",");
                MessageBeep(0);
            }
        } else if (id == kIdMaxFieldSize && code == EN_KILLFOCUS) {
            BOOL ok = FALSE;
            UINT value = GetDlgItemInt(dialog, kIdMaxFieldSize, &ok, FALSE);
            // Text that is not a number also reads as 0, so one test covers both and ok need not
            // be looked at. An entry of 0 becomes 256, and 9999 becomes 4096.
            if (value < 1) {
                value = kDefaultFieldSize;
                MessageBeep(0);
            } else if (value > kMaxFieldSize) {
                value = kMaxFieldSize;
                MessageBeep(0);
            }
            // Written back even when in range, which also tidies the entry: 0300 is shown as 300.
            SetDlgItemInt(dialog, kIdMaxFieldSize, value, FALSE);
        } else if (id == IDOK) {
            s.fieldDelimiter = DlgText(dialog, kIdFieldDelimiter).substr(0, 1);
            s.stringDelimiter = DlgText(dialog, kIdStringDelimiter).substr(0, 1);
            BOOL ok = FALSE;
            UINT value = GetDlgItemInt(dialog, kIdMaxFieldSize, &ok, FALSE);
            // A size confirmed with Enter has not left its edit: it is held
            // to what the delimited reader takes all the same.
            if (value < 1) value = kDefaultFieldSize;
            if (value > kMaxFieldSize) value = kMaxFieldSize;
            s.maxFieldSize = static_cast<uint16_t>(value);
            s.createTable = IsDlgButtonChecked(dialog, kIdCreateTable) ? 1 : 0;
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

// Returns 1 with the data-source text in source, or 0 with source empty when nothing was chosen. A
// null tableName means that the caller wants no new table, which keeps the Create Table box
// disabled.
int ImportFileDialog(HWND owner, std::string* source, std::string* tableName) {
    ImportFileSettings& s = ImportSettings();
    source->clear();
    s.createAllowed = tableName ? 1 : 0;
    char file[kFileBufferSize + 1] = {};
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.hInstance = kInstance;
    // Pairs of a label and a pattern. The list ends with an empty string, which the literal's own
    // terminator supplies.
    ofn.lpstrFilter = "ASCII Delimited (*.TXT)\0*.TXT\0DBase-3 Files (*.DBF)\0*.DBF\0";
    // After an export the index may name a format the dialog does not list;
    // every index but the first is the dBASE filter.
    ofn.nFilterIndex = s.filterIndex == 1 ? 1 : 2;
    ofn.lpstrFile = file;
    ofn.nMaxFile = kFileBufferSize;
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_ENABLETEMPLATE | OFN_ENABLEHOOK | OFN_HIDEREADONLY;
    ofn.lpfnHook = ImportFileDialogHook;
    ofn.lpTemplateName = MAKEINTRESOURCE(kImportFileTemplate);
    BOOL chosen = GetOpenFileName(&ofn);
    // Kept even after Cancel, so the next dialog opens on the type last shown.
    s.filterIndex = static_cast<int16_t>(ofn.nFilterIndex);
    if (tableName) tableName->clear();
    if (!chosen) return 0;
    std::string path = file;
    s.errorFile = ErrorFileName(path);
    s.nameOffset = ofn.nFileOffset;
    std::string text = path;
    if (ofn.nFilterIndex == 1) {
        // The defaults give ,CDF,256,',"' after the path. With an apostrophe as string delimiter
        // the tail is ,CDF,256,',''' because it is doubled inside the quotes.
        text += ",CDF," + std::to_string(s.maxFieldSize) + ",'" + SpecDelimiter(s.fieldDelimiter);
        if (!s.stringDelimiter.empty()) text += SpecDelimiter(s.stringDelimiter);
        text += "'";
    } else {
        text += ",DBASE3";
    }
    *source = text.substr(0, kSpecSize - 1);
    // The type is tested again because disabling the box does not clear it: a tick made for dBASE
    // is still there after going back to delimited.
    if (tableName && ofn.nFilterIndex != 1 && s.createTable) {
        size_t base = s.errorFile.find_last_of('/');
        *tableName = s.errorFile.substr(base == std::string::npos ? 0 : base + 1);
    }
    return 1;
}

// ---------------------------------------------------------------- Import from Table

CTableImportDlg::CTableImportDlg(CWnd* parent) : CDialog(kTableImportTemplate, parent) { m_hInstance = kInstance; }

void CTableImportDlg::DoDataExchange(CDataExchange* dx) {
    DDX_Check(dx, static_cast<UINT>(kIdTableCreate), m_createTable);
    // Loading an empty name keeps the first entry selected.
    if (dx->m_bSaveAndValidate || !m_tableName.empty()) DDX_LBString(dx, static_cast<UINT>(kIdTableList), m_tableName);
}

// Fills the list first and loads the fields last, because a preset table name can be selected only
// once its entry is there. If the catalog cannot be read the dialog still opens, with an empty
// list.
bool CTableImportDlg::OnInitDialog() {
    CenterWindowOnParent(m_hWnd);
    if (!m_caption.empty()) SetWindowText(m_caption.c_str());
    if (!m_showCreate) ::ShowWindow(::GetDlgItem(m_hWnd, kIdTableCreate), SW_HIDE);
    HWND list = ::GetDlgItem(m_hWnd, kIdTableList);
    RtHandle stream = 0;
    if (KVCREATEDATASTREAM(GetRuntimeAppHandle(), "QxImportSQLTbl", 0, 0, &stream) >= 0) {
        m_catalog = stream;
        // This mode holds only while the catalog is read; the mode that follows the Show SQL
        // choice is put back before the stream is deleted.
        SetAppMode(1);
        char owner[129] = {}, name[129] = {};
        int32_t ownerIndicator = 0, nameIndicator = 0;
        // Four empty catalog arguments: every table and view of the source.
        if (KVBUILD(stream, ",,,", 1, m_database.c_str(), 8, nullptr, nullptr) >= 0 && KVOPEN(stream, nullptr) >= 0 &&
            KVBINDCOLUMN(stream, 2, kBindChar, owner, sizeof owner, &ownerIndicator) >= 0 &&
            KVBINDCOLUMN(stream, 3, kBindChar, name, sizeof name, &nameIndicator) >= 0) {
            KVFETCH(stream, nullptr, 0, 0, 2);
            KVCURSORINFO info{};
            // A failed call counts as no rows, so the loop below is skipped.
            int32_t count = KVGETCURSORINFO(stream, &info) >= 0 ? info.recordCount : 0;
            for (int32_t row = 1; row <= count; ++row) {
                // Emptied for each row, so that a column the read leaves unwritten does not show
                // the text of the row before.
                owner[0] = name[0] = '\0';
                // The row number goes in as two 16-bit halves, high half first: row 70000 is
                // passed as 1 and 4464.
                if (KVREADRECORD(stream, static_cast<int16_t>(static_cast<uint32_t>(row) >> 16),
                                 static_cast<int16_t>(row & 0xFFFF)) < 0)
                    break;
                std::string o = owner, n = name;
                TrimTrailingBlanks(&o);
                TrimTrailingBlanks(&n);
                // An owner "DBA" and a table "ORDERS" make "DBA.ORDERS"; with a blank owner the
                // entry is just "ORDERS", without a leading dot.
                std::string entry = o.empty() ? n : o + "." + n;
                ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
            }
            // The columns are bound to the local buffers above, so they are released before those
            // go out of scope.
            KVUNBINDCOLUMNS(stream);
        }
        if (CNarvelApp* app = NarvelApp())
            app->UpdateAppMode();
        else
            SetAppMode(5);
        KVDELETEDATASTREAM(stream);
        m_catalog = 0;
    }
    ::SendMessage(list, LB_SETCURSEL, 0, 0);
    // Comes after the selection of entry 0, so a name set by the caller replaces that default,
    // while an empty one leaves it.
    UpdateData(false);
    return true;
}

// ---------------------------------------------------------------- Table Name

CTableNameDlg::CTableNameDlg(CWnd* parent) : CDialog(kTableNameTemplate, parent) { m_hInstance = kInstance; }

void CTableNameDlg::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, static_cast<UINT>(kIdNewTableName), m_name); }

bool CTableNameDlg::OnInitDialog() {
    // Nothing has to be filled in beforehand here, so the base version can load m_name into the
    // edit through DoDataExchange.
    CDialog::OnInitDialog();
    CenterWindowOnParent(m_hWnd);
    return true;
}

// Each template is registered under the number its dialog asks for, with kInstance as owner, so
// the dialogs have to use that same instance.
void RegisterImportDialogs() {
    win::RegisterResource(kInstance, RT_DIALOG, MAKEINTRESOURCE(kImportFileTemplate), &kImportFileDialog,
                          sizeof kImportFileDialog);
    win::RegisterResource(kInstance, RT_DIALOG, MAKEINTRESOURCE(kTableImportTemplate), &kTableImportDialog,
                          sizeof kTableImportDialog);
    win::RegisterResource(kInstance, RT_DIALOG, MAKEINTRESOURCE(kTableNameTemplate), &kTableNameDialog,
                          sizeof kTableNameDialog);
}

}  // namespace narvel
