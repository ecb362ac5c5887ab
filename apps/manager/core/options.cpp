// The Options menu's commands and dialogs, Commit and Rollback, and More
// Results of the workspace.
#include "options.h"

#include <cstdio>

#include "kvlib/app.h"
#include "kvlib/cursor_info.h"
#include "kvlib/database.h"
#include "kvlib/streams.h"
#include "narvel_app.h"
#include "resources.h"
#include "result_window.h"
#include "win/controls.h"

namespace narvel {

namespace {

// Cursor kinds of the files of a transfer.
constexpr int16_t kCursorKindImportFile = 7, kCursorKindExportFile = 8;
// The "given" bits tell a set value from one left at its default: 0xC0 is AutoCommit on, 0x80 is
// off, and with 0x80 clear the 0x40 bit is ignored. Bit 0x20 does the same for the isolation bits.
constexpr uint32_t kAutoCommitGiven = 0x80, kAutoCommitOnBit = 0x40, kIsolationGiven = 0x20;
// Index i belongs to the radio button kModeDlgIsolationFirst + i, so the order here must follow
// the order of the ids.
constexpr uint32_t kIsolationBits[] = {0x01, 0x02, 0x04, 0x08, 0x10};
// Every OK of the dialog sets these.
constexpr uint32_t kAlwaysSet = 0x800 | 0x00040000 | 0x80000000;

// Ties a check box to its bit in the mode word and to its member of DbModeChoice, so that
// decoding, encoding, filling and reading the dialog can all loop over one table.
struct ModeBox {
    int id;
    uint32_t bit;
    bool DbModeChoice::*flag;
};
// A new row is picked up by all those loops and by the click handling in OnCommand, but its check
// box must also be added to kDbModeItems.
constexpr ModeBox kModeBoxes[] = {
    {kModeDlgQualifyStar, 0x00010000, &DbModeChoice::qualifyStar},
    {kModeDlgRowId, 0x00020000, &DbModeChoice::rowId},
    {kModeDlgOuterJoin, 0x00400000, &DbModeChoice::outerJoin},
    {kModeDlgParameterInserts, 0x01000000, &DbModeChoice::parameterInserts},
    {kModeDlgDelimitNames, 0x02000000, &DbModeChoice::delimitNames},
};
// The scope radios, in the order the decode tries them.
constexpr std::pair<int, uint32_t> kScopes[] = {
    {kModeDlgScopeTransaction, 0x100}, {kModeDlgScopeSession, 0x200}, {kModeDlgScopeCurrentRow, 0x400}};

constexpr const char kFontFace[] = "MS Sans Serif";
constexpr int16_t kFontPoints = 8;
constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kGroupBox = kChild | BS_GROUPBOX;
// WS_GROUP starts a new radio group. Automatic radio buttons clear the others of their own group,
// up to the next control with WS_GROUP.
constexpr DWORD kFirstRadio = kChild | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP;
constexpr DWORD kRadio = kChild | BS_AUTORADIOBUTTON;
constexpr DWORD kCheck = kChild | BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kPush = kChild | BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kDefPush = kChild | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP;
constexpr DWORD kLabel = kChild | SS_LEFT;
constexpr DWORD kReadOnly = kChild | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY | WS_TABSTOP;
// Id for labels and group boxes, which the code has no need to address.
constexpr WORD kStatic = 0xFFFF;

// The order of the items matters: the controls after a group's first radio belong to it until the
// next WS_GROUP. That is why the later group boxes and the ROWID check box carry the style;
// without it, choosing a scope would clear the isolation level.
const DLGITEMTEMPLATE kDbModeItems[] = {
    {"STATIC", "DBMS Name:", kStatic, kLabel, 7, 7, 50, 8},
    {"EDIT", "", kModeDlgDbmsName, kReadOnly, 60, 5, 90, 12},
    {"STATIC", "Driver Name:", kStatic, kLabel, 158, 7, 50, 8},
    {"EDIT", "", kModeDlgDriverName, kReadOnly, 210, 5, 90, 12},
    {"BUTTON", "Isolation Level", kStatic, kGroupBox, 7, 22, 140, 90},
    {"BUTTON", "Read Uncommitted", 1000, kFirstRadio, 14, 34, 120, 10},
    {"BUTTON", "Read Committed", 1001, kRadio, 14, 46, 120, 10},
    {"BUTTON", "Repeatable Read", 1002, kRadio, 14, 58, 120, 10},
    {"BUTTON", "Serializable", 1003, kRadio, 14, 70, 120, 10},
    {"BUTTON", "Versioning", 1004, kRadio, 14, 82, 120, 10},
    {"BUTTON", "Set to Default", kModeDlgIsolationDefault, kRadio, 14, 94, 120, 10},
    {"BUTTON", "Scope of Special Columns", kStatic, kGroupBox | WS_GROUP, 158, 22, 142, 52},
    {"BUTTON", "Transaction", kModeDlgScopeTransaction, kFirstRadio, 165, 34, 120, 10},
    {"BUTTON", "Current Row", kModeDlgScopeCurrentRow, kRadio, 165, 46, 120, 10},
    {"BUTTON", "Session", kModeDlgScopeSession, kRadio, 165, 58, 120, 10},
    {"BUTTON", "AutoCommit", kStatic, kGroupBox | WS_GROUP, 158, 78, 142, 52},
    {"BUTTON", "AutoCommit On", kModeDlgAutoCommitOn, kFirstRadio, 165, 90, 120, 10},
    {"BUTTON", "AutoCommit Off", kModeDlgAutoCommitOff, kRadio, 165, 102, 120, 10},
    {"BUTTON", "Set to Default", kModeDlgAutoCommitDefault, kRadio, 165, 114, 120, 10},
    {"BUTTON", "DBMS Supports ROWID", kModeDlgRowId, kCheck | WS_GROUP, 7, 118, 146, 10},
    {"BUTTON", "* Should be Qualified by Table Name", kModeDlgQualifyStar, kCheck, 7, 130, 146, 10},
    {"BUTTON", "Delimit Column/Table Names", kModeDlgDelimitNames, kCheck, 7, 142, 146, 10},
    {"BUTTON", "DBMS Supports Outer Join", kModeDlgOuterJoin, kCheck, 7, 154, 146, 10},
    {"BUTTON", "Use Paramter Inserts", kModeDlgParameterInserts, kCheck, 7, 166, 146, 10},
    {"BUTTON", "OK", IDOK, kDefPush, 158, 162, 44, 14},
    {"BUTTON", "Cancel", IDCANCEL, kPush, 207, 162, 44, 14},
    {"BUTTON", "&SetDefaults", kModeDlgSetDefaults, kPush, 256, 162, 44, 14},
};
const DLGTEMPLATE kDbModeTemplate{kDialogStyle,        0,         0,           307,         183,
                                  "Set Database Mode", kFontFace, kFontPoints, kDbModeItems};

// A drop-down list takes no typed text, so the index of the selection is enough to identify the
// format. There is no CBS_SORT, which would break the match between that index and kDateFormats.
constexpr DWORD kCombo = kChild | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST;
// The height of 120 given to the combo boxes covers the opened list, not just the closed field.
const DLGITEMTEMPLATE kDateFormatItems[] = {
    {"STATIC", "Display Format", kStatic, kLabel, 7, 8, 60, 8},
    {"COMBOBOX", "", kDateDisplayCombo, kCombo, 70, 6, 90, 120},
    {"STATIC", "Driver Format", kStatic, kLabel, 7, 26, 60, 8},
    {"COMBOBOX", "", kDateDriverCombo, kCombo, 70, 24, 90, 120},
    {"BUTTON", "OK", IDOK, kDefPush, 170, 6, 44, 14},
    {"BUTTON", "Cancel", IDCANCEL, kPush, 170, 24, 44, 14},
};
const DLGTEMPLATE kDateFormatTemplate{kDialogStyle,    0, 0, 221, 46, "Set Date Formats", kFontFace, kFontPoints,
                                      kDateFormatItems};

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

}  // namespace

// ---------------------------------------------------------------- mode word

DbModeChoice DecodeDbMode(uint32_t mode) {
    // Members that no bit decides keep the initial values of DbModeChoice. For example, 0x122
    // gives AutoCommit at its default (0x80 clear), isolation kModeDlgIsolationFirst + 1 (0x20
    // with 0x02) and the transaction scope (0x100).
    DbModeChoice c;
    if (mode & kAutoCommitGiven)
        c.autoCommit = (mode & kAutoCommitOnBit) ? kModeDlgAutoCommitOn : kModeDlgAutoCommitOff;
    else
        c.autoCommit = kModeDlgAutoCommitDefault;
    if (!(mode & kIsolationGiven)) {
        c.isolation = kModeDlgIsolationDefault;
    } else {
        // The lowest bit wins when several are set: 0x26 holds 0x02 and 0x04 and yields
        // kModeDlgIsolationFirst + 1. With 0x20 alone the loop finds nothing and the isolation
        // stays at its initial value.
        for (int i = 0; i < 5; ++i)
            if (mode & kIsolationBits[i]) {
                c.isolation = kModeDlgIsolationFirst + i;
                break;
            }
    }
    // The first match in table order wins, so 0x600 decodes as the session scope and not as the
    // current row.
    for (auto [id, bit] : kScopes)
        if (mode & bit) {
            c.scope = id;
            break;
        }
    for (const ModeBox& box : kModeBoxes) c.*box.flag = (mode & box.bit) != 0;
    return c;
}

// Builds the word from zero, so bits that DbModeChoice doesn't hold are not carried over from the
// mode that was decoded. For example, AutoCommit off (0x80), the second isolation level (0x22),
// the session scope (0x200) and no boxes, with kAlwaysSet added, give 0x80040AA2.
uint32_t EncodeDbMode(const DbModeChoice& c) {
    uint32_t mode = 0;
    if (c.autoCommit == kModeDlgAutoCommitOn) mode |= kAutoCommitOnBit | kAutoCommitGiven;
    if (c.autoCommit == kModeDlgAutoCommitOff) mode |= kAutoCommitGiven;
    // The range check keeps the index inside kIsolationBits and leaves out the default button,
    // which sets neither a level bit nor kIsolationGiven.
    if (c.isolation >= kModeDlgIsolationFirst && c.isolation < kModeDlgIsolationDefault)
        mode |= kIsolationBits[c.isolation - kModeDlgIsolationFirst];
    // No choice at all counts as a level given, as every level does.
    if (c.isolation != kModeDlgIsolationDefault) mode |= kIsolationGiven;
    for (auto [id, bit] : kScopes)
        if (c.scope == id) mode |= bit;
    mode |= kAlwaysSet;
    for (const ModeBox& box : kModeBoxes)
        if (c.*box.flag) mode |= box.bit;
    return mode;
}

// ---------------------------------------------------------------- dialog 1542

CDbModeDlg::CDbModeDlg(CWnd* parent) : CDialog(&kDbModeTemplate, parent) {}

// Fills the controls from m_mode, m_dbmsName and m_driverName, so the caller must set these before
// DoModal.
bool CDbModeDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindow();
    m_choice = DecodeDbMode(m_mode);
    SetDlgItemText(m_hWnd, kModeDlgDbmsName, m_dbmsName.c_str());
    SetDlgItemText(m_hWnd, kModeDlgDriverName, m_driverName.c_str());
    // An id of zero means that the group has no choice, and its buttons are then all left
    // unchecked.
    for (int id : {m_choice.autoCommit, m_choice.isolation, m_choice.scope})
        if (id) CheckDlgButton(m_hWnd, id, BST_CHECKED);
    for (const ModeBox& box : kModeBoxes)
        CheckDlgButton(m_hWnd, box.id, m_choice.*box.flag ? BST_CHECKED : BST_UNCHECKED);
    return true;
}

// Starts from a fresh DbModeChoice, so a group without a checked button falls back to its initial
// value instead of keeping the earlier choice.
void CDbModeDlg::TakeControls() {
    DbModeChoice c;
    for (int id : {kModeDlgAutoCommitOn, kModeDlgAutoCommitOff, kModeDlgAutoCommitDefault})
        if (Checked(m_hWnd, id)) c.autoCommit = id;
    // Relies on the isolation ids being consecutive, with the default button's id right after the
    // last level.
    for (int id = kModeDlgIsolationFirst; id <= kModeDlgIsolationDefault; ++id)
        if (Checked(m_hWnd, id)) c.isolation = id;
    for (auto [id, bit] : kScopes)
        if (Checked(m_hWnd, id)) c.scope = id;
    for (const ModeBox& box : kModeBoxes) c.*box.flag = Checked(m_hWnd, box.id);
    m_choice = c;
}

// Reads the controls while the dialog is still up, then leaves the new word in m_mode, where
// OnSetDatabaseMode picks it up after DoModal.
void CDbModeDlg::OnOK() {
    TakeControls();
    m_mode = EncodeDbMode(m_choice);
    EndDialog(IDOK);
}

bool CDbModeDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Closes with IDOK but goes round OnOK, so the mode stays exactly 0, without the kAlwaysSet
    // bits, and the caller applies and saves it like any other choice.
    if (LOWORD(wParam) == kModeDlgSetDefaults && HIWORD(wParam) == BN_CLICKED) {
        m_mode = 0;
        EndDialog(IDOK);
        return true;
    }
    // The boxes are automatic, so their state has already changed when the click arrives, and
    // m_choice can be refreshed at once. Radio clicks are not followed here; OnOK reads them at
    // the end.
    for (const ModeBox& box : kModeBoxes)
        if (LOWORD(wParam) == box.id && HIWORD(wParam) == BN_CLICKED) {
            TakeControls();
            return true;
        }
    return CDialog::OnCommand(wParam, lParam);
}

// ---------------------------------------------------------------- dialog 126

const std::array<DateFormatEntry, kDateFormatCount> kDateFormats = {{
    {"Win.ini format", ""},
    {"MM/DD/YY", "%m/%d/%y"},
    {"MM/DD/YYYY", "%m/%d/%Y"},
    {"DD/MM/YY", "%d/%m/%y"},
    {"DD/MM/YYYY", "%d/%m/%Y"},
    {"DD/MMM/YY", "%d/%b/%y"},
    {"DD/MMM/YYYY", "%d/%b/%Y"},
    {"YYYY/MM/DD", "%Y/%m/%d"},
    {"MM-DD-YY", "%m-%d-%y"},
    {"MM-DD-YYYY", "%m-%d-%Y"},
    {"DD-MM-YY", "%d-%m-%y"},
    {"DD-MM-YYYY", "%d-%m-%Y"},
    {"DD-MMM-YY", "%d-%b-%y"},
    {"DD-MMM-YYYY", "%d-%b-%Y"},
    {"YYYY-MM-DD", "%Y-%m-%d"},
    {"ODBCDATE", "ODBCDATE"},
    {"DEFAULT", "DEFAULT"},
}};

// Compares the stored format text, not the label: "%Y-%m-%d" gives item 14. A text that is not in
// the table selects kDateFormatDefault.
int DateFormatItem(const std::string& format) {
    for (int i = 0; i < kDateFormatCount; ++i)
        if (format == kDateFormats[i].format) return i;
    return kDateFormatDefault;
}

CDateFormatDlg::CDateFormatDlg(CWnd* parent) : CDialog(&kDateFormatTemplate, parent) {}

bool CDateFormatDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindow();
    for (int combo : {kDateDisplayCombo, kDateDriverCombo}) {
        HWND box = ::GetDlgItem(m_hWnd, combo);
        // Entries go in by table order, so a combo index can be used directly as an index into
        // kDateFormats.
        for (int i = 0; i < kDateFormatCount; ++i) {
            const char* label = (i == 0 && combo == kDateDriverCombo) ? "Win.ini Format" : kDateFormats[i].label;
            ::SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label));
        }
        // This extra blank entry gets the index kDateFormatCount, one past the table, which
        // FormatOfItem turns into the empty text.
        if (combo == kDateDisplayCombo) ::SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(""));
    }
    SendDlgItemMessage(m_hWnd, kDateDisplayCombo, CB_SETCURSEL, static_cast<WPARAM>(DateFormatItem(m_display)), 0);
    SendDlgItemMessage(m_hWnd, kDateDriverCombo, CB_SETCURSEL, static_cast<WPARAM>(DateFormatItem(m_driver)), 0);
    return true;
}

void CDateFormatDlg::OnOK() {
    // CB_GETCURSEL returns -1 when nothing is selected; FormatOfItem accepts that value too.
    m_displayItem = static_cast<int>(SendDlgItemMessage(m_hWnd, kDateDisplayCombo, CB_GETCURSEL, 0, 0));
    m_driverItem = static_cast<int>(SendDlgItemMessage(m_hWnd, kDateDriverCombo, CB_GETCURSEL, 0, 0));
    EndDialog(IDOK);
}

// ---------------------------------------------------------------- commands

namespace {

// The format text of an item: the empty entry below DEFAULT (and no
// selection) is the empty text, which resets to the Windows pattern.
std::string FormatOfItem(int item) { return item >= 0 && item < kDateFormatCount ? kDateFormats[item].format : ""; }

}  // namespace

// The flag changes even without a connection; an attached database is told at once.
void CNarvelApp::OnAutoCommit() {
    m_autoCommit = !m_autoCommit;
    if (IsConnected()) m_appObject.database.SetAutoCommit(m_autoCommit != 0);
}
void CNarvelApp::OnUpdateAutoCommit(CCmdUI* ui) { ui->SetCheck(m_autoCommit ? 1 : 0); }
void CNarvelApp::OnConfirmUpdate() { m_confirmOnUpdate = !m_confirmOnUpdate; }
void CNarvelApp::OnUpdateConfirmUpdate(CCmdUI* ui) { ui->SetCheck(m_confirmOnUpdate ? 1 : 0); }
void CNarvelApp::OnConfirmDelete() { m_confirmOnDelete = !m_confirmOnDelete; }
void CNarvelApp::OnUpdateConfirmDelete(CCmdUI* ui) { ui->SetCheck(m_confirmOnDelete ? 1 : 0); }
void CNarvelApp::OnMapDatatypes() { m_mapDatatypes = !m_mapDatatypes; }
void CNarvelApp::OnUpdateMapDatatypes(CCmdUI* ui) { ui->SetCheck(m_mapDatatypes ? 1 : 0); }

// m_mode carries the mode both ways: the current one goes in, and the edited one comes back if the
// dialog closes with IDOK. Cancel leaves the database and the profile untouched.
void CNarvelApp::OnSetDatabaseMode() {
    if (!IsConnected()) return;
    CDbModeDlg dlg(m_pMainWnd);
    dlg.m_mode = m_appObject.database.GetDbInfo();
    dlg.m_dbmsName = m_info.dbmsName;
    dlg.m_driverName = m_info.driverName;
    if (dlg.DoModal() != IDOK) return;
    m_appObject.database.SetDbMode(dlg.m_mode);
    // Large enough for any 32-bit mode: "0x", eight hex digits and the terminator take 11
    // characters.
    char text[16];
    std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(dlg.m_mode));
    // The section is named after the DBMS and not the data source, so sources that report the same
    // DBMS name share this entry.
    WriteProfileString(m_info.dbmsName.c_str(), "DBMODE", text);
}
void CNarvelApp::OnUpdateSetDatabaseMode(CCmdUI* ui) { ui->Enable(IsConnected()); }

// Works without a connection too; the database name is then passed as null.
void CNarvelApp::OnSetDateFormat() {
    CDateFormatDlg dlg(m_pMainWnd);
    dlg.m_display = m_dateDisplayFormat;
    dlg.m_driver = m_dateDriverFormat;
    if (dlg.DoModal() != IDOK) return;
    std::string display = FormatOfItem(dlg.m_displayItem), driver = FormatOfItem(dlg.m_driverItem);
    // Passes DEFAULT as a null pointer and any other format as its text. The pointer refers into
    // display or driver, so both must outlive the KVSETDATEFORMAT call.
    auto given = [](const std::string& f) { return f == "DEFAULT" ? nullptr : f.c_str(); };
    const char* name = IsConnected() ? m_appObject.database.GetName().c_str() : nullptr;
    KVSETDATEFORMAT(KVGETAPPHAND(), name, given(display), given(driver));
    // Keeps the word DEFAULT itself, not the null passed above, so the dialog finds that item
    // again when it next opens.
    m_dateDisplayFormat = display;
    m_dateDriverFormat = driver;
    // Without a data source there is no section to keep them in.
    if (m_dataSource.empty()) return;
    WriteProfileString(m_dataSource.c_str(), "DateDisplayFormat", display.c_str());
    WriteProfileString(m_dataSource.c_str(), "DateDriverFormat", driver.c_str());
}

void CNarvelApp::OnCommit() {
    if (IsConnected()) m_appObject.database.CommitWork();
}
void CNarvelApp::OnRollback() {
    if (IsConnected()) m_appObject.database.RollbackWork();
}
// Shared by Commit and Rollback: both need a connection whose m_info.transactions is not zero.
void CNarvelApp::OnUpdateTransactions(CCmdUI* ui) { ui->Enable(IsConnected() && m_info.transactions != 0); }

// The workspace cursor's next result; import and export files have none.
void CNarvelApp::OnMoreResults() {
    // The update handler makes the same test, but the command checks again before it takes the
    // stream handle.
    if (!m_resultDoc || !m_resultDoc->HasResult()) return;
    RtHandle stream = m_resultDoc->GetStreamHandle();
    KVCURSORINFO info{};
    // A negative result is a failure and leaves info unusable for the test of the cursor kind.
    if (KVGETCURSORINFO(stream, &info) < 0) return;
    if (info.kind == kCursorKindImportFile || info.kind == kCursorKindExportFile) return;
    KVOPEN(stream, "");
}
void CNarvelApp::OnUpdateMoreResults(CCmdUI* ui) { ui->Enable(m_resultDoc && m_resultDoc->HasResult()); }

// Pairs the commands with their update handlers. Set Date Formats has none because it needs no
// connection.
void CNarvelApp::MapOptionCommands() {
    MapCommand(kCmdAutoCommit, &CNarvelApp::OnAutoCommit);
    MapUpdate(kCmdAutoCommit, &CNarvelApp::OnUpdateAutoCommit);
    MapCommand(kCmdConfirmUpdate, &CNarvelApp::OnConfirmUpdate);
    MapUpdate(kCmdConfirmUpdate, &CNarvelApp::OnUpdateConfirmUpdate);
    MapCommand(kCmdConfirmDelete, &CNarvelApp::OnConfirmDelete);
    MapUpdate(kCmdConfirmDelete, &CNarvelApp::OnUpdateConfirmDelete);
    MapCommand(kCmdMapDatatypes, &CNarvelApp::OnMapDatatypes);
    MapUpdate(kCmdMapDatatypes, &CNarvelApp::OnUpdateMapDatatypes);
    MapCommand(kCmdSetDatabaseMode, &CNarvelApp::OnSetDatabaseMode);
    MapUpdate(kCmdSetDatabaseMode, &CNarvelApp::OnUpdateSetDatabaseMode);
    MapCommand(kCmdSetDateFormat, &CNarvelApp::OnSetDateFormat);
    MapCommand(kCmdCommit, &CNarvelApp::OnCommit);
    MapUpdate(kCmdCommit, &CNarvelApp::OnUpdateTransactions);
    MapCommand(kCmdRollback, &CNarvelApp::OnRollback);
    MapUpdate(kCmdRollback, &CNarvelApp::OnUpdateTransactions);
    MapCommand(kCmdMoreResults, &CNarvelApp::OnMoreResults);
    MapUpdate(kCmdMoreResults, &CNarvelApp::OnUpdateMoreResults);
}

}  // namespace narvel
