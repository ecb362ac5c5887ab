// The catalog listings: argument texts, the qualifier dialogs with their
// combos filled from the catalog, and the View menu's commands.
#include "catalog.h"

#include <cstring>

#include "kvlib/app.h"
#include "narvel_app.h"
#include "resources.h"
#include "type_map.h"
#include "win/controls.h"

namespace narvel {

namespace {

// A part the user gave: the quote, the value without its trailing blanks,
// the quote again; nothing when no value was given.
std::string Part(const std::string& quote, std::string value) {
    // Trimming comes before the test, so a value of blanks alone counts as not given and yields no
    // pair of quotes. With the quote ", the value "abc  " becomes "abc" and "   " becomes nothing.
    TrimTrailingBlanks(&value);
    return value.empty() ? "" : quote + value + quote;
}

std::string Trimmed(std::string value) {
    TrimTrailingBlanks(&value);
    return value;
}

// A catalog value read as text: 128 characters and the terminator.
constexpr int32_t kValueSize = 129;
constexpr int16_t kBindChar = 1;
constexpr int32_t kBrowse = 0x08;
constexpr int16_t kNoRows = -300;

constexpr const char kFontFace[] = "MS Sans Serif";
constexpr int16_t kFontPoints = 8;
constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kLabel = kChild | SS_LEFT;
// CBS_DROPDOWN leaves the edit field open, so the user can type a value the list lacks. CBS_SORT
// orders the entries, so a selection by index counts in sorted order and not in the order of
// adding.
constexpr DWORD kCombo = kChild | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL;
constexpr DWORD kPush = kChild | BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kDefPush = kChild | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP;
// One id shared by the labels that no code looks up. A label whose text changes at run time needs
// an id of its own, as the three below have.
constexpr WORD kStatic = 0xFFFF;
// The labels of the Table Qualifiers dialog, which procedure columns rename.
constexpr WORD kQualLabel = 120, kOwnerLabel = 121, kNameLabel = 122;

// Each label stands directly before its combo, because the & key of a static control moves the
// focus to the next control in the template.
const DLGITEMTEMPLATE kListTablesItems[] = {
    {"STATIC", "Table &Qualifier:", kStatic, kLabel, 7, 8, 62, 8},
    {"COMBOBOX", "", kListTablesQualifier, kCombo, 72, 6, 110, 80},
    {"STATIC", "Table O&wner:", kStatic, kLabel, 7, 26, 62, 8},
    {"COMBOBOX", "", kListTablesOwner, kCombo, 72, 24, 110, 80},
    {"STATIC", "Table &Type:", kStatic, kLabel, 7, 44, 62, 8},
    {"COMBOBOX", "", kListTablesType, kCombo, 72, 42, 110, 60},
    {"BUTTON", "OK", IDOK, kDefPush, 192, 6, 44, 14},
    {"BUTTON", "Cancel", IDCANCEL, kPush, 192, 24, 44, 14},
};
const DLGTEMPLATE kListTablesTemplate{kDialogStyle,    0, 0, 243, 64, "List Tables", kFontFace, kFontPoints,
                                      kListTablesItems};

const DLGITEMTEMPLATE kTableQualItems[] = {
    {"STATIC", "Table &Qualifier:", kQualLabel, kLabel, 7, 8, 62, 8},
    {"COMBOBOX", "", kTableQualQualifier, kCombo, 72, 6, 110, 80},
    {"STATIC", "Table &Owner:", kOwnerLabel, kLabel, 7, 26, 62, 8},
    {"COMBOBOX", "", kTableQualOwner, kCombo, 72, 24, 110, 80},
    {"STATIC", "&Table Name:", kNameLabel, kLabel, 7, 44, 62, 8},
    {"COMBOBOX", "", kTableQualName, kCombo, 72, 42, 110, 80},
    {"BUTTON", "OK", IDOK, kDefPush, 192, 6, 44, 14},
    {"BUTTON", "Cancel", IDCANCEL, kPush, 192, 24, 44, 14},
};
const DLGTEMPLATE kTableQualTemplate{kDialogStyle,   0, 0, 243, 64, "Table Qualifiers", kFontFace, kFontPoints,
                                     kTableQualItems};

const DLGITEMTEMPLATE kSpecialItems[] = {
    {"STATIC", "Column Type:", kStatic, kLabel, 7, 8, 62, 8},
    {"COMBOBOX", "", kSpecialColumnType, kCombo, 72, 6, 110, 60},
    {"STATIC", "Table &Qualifier:", kStatic, kLabel, 7, 26, 62, 8},
    {"COMBOBOX", "", kSpecialQualifier, kCombo, 72, 24, 110, 80},
    {"STATIC", "Table &Owner:", kStatic, kLabel, 7, 44, 62, 8},
    {"COMBOBOX", "", kSpecialOwner, kCombo, 72, 42, 110, 80},
    {"STATIC", "&Table Name:", kStatic, kLabel, 7, 62, 62, 8},
    {"COMBOBOX", "", kSpecialTable, kCombo, 72, 60, 110, 80},
    {"BUTTON", "OK", IDOK, kDefPush, 192, 6, 44, 14},
    {"BUTTON", "Cancel", IDCANCEL, kPush, 192, 24, 44, 14},
};
const DLGTEMPLATE kSpecialTemplate{kDialogStyle,       0,         0,           243,          82,
                                   "Special Columns ", kFontFace, kFontPoints, kSpecialItems};

// The lengths are compared first, so a trailing blank makes two texts differ. The casts to
// unsigned char are needed because tolower is undefined for negative char values.
bool SameNoCase(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------- texts

int16_t CatalogKind(UINT command) {
    switch (command) {
    case kCmdListTables:
        return kCatalogTables;
    case kCmdListColumns:
        return kCatalogColumns;
    case kCmdListIndexes:
        return kCatalogStatistics;
    case kCmdListSpecialColumns:
        return kCatalogSpecialColumns;
    case kCmdListDataTypes:
        return kCatalogTypes;
    case kCmdListProcedures:
        return kCatalogProcedures;
    case kCmdListProcedureColumns:
        return kCatalogProcedureColumns;
    default:
        return 0;
    }
}

// Builds the comma-separated argument text, in which the position of a part gives its meaning; an
// omitted part therefore keeps its comma. Without `maker` the qualifier and owner are left out
// even when `a` holds them.
std::string CatalogArgumentText(UINT command, bool maker, const std::string& quote, const CatalogArgs& a) {
    // Qualifier, owner and name. With the quote " and the values db, joe and t1 this gives
    // "db","joe","t1" for the maker's DBMS and ,,"t1" for others.
    auto three = [&](const std::string& name) {
        if (!maker) return ",," + Part(quote, name);
        return Part(quote, a.qualifier) + "," + Part(quote, a.owner) + "," + Part(quote, name);
    };
    switch (command) {
    case kCmdListTables: {
        // ListCatalog replaces this empty text by four empty parts.
        if (!maker) return "";
        std::string qualifier = Trimmed(a.qualifier), owner = Trimmed(a.owner), type = Trimmed(a.type);
        std::string text = qualifier.empty() ? "" : QuoteQualifiedName(qualifier, quote);
        text += ",";
        if (!owner.empty()) text += QuoteQualifiedName(owner, quote);
        // Two commas, since the third part, the table name, is left empty: the dialog does not ask
        // for one.
        text += ",,";
        // The type goes in single quotes within double quotes, whatever `quote` is: VIEW becomes
        // "'VIEW'".
        if (!type.empty()) text += "\"'" + type + "'\"";
        return text;
    }
    case kCmdListColumns:
    case kCmdListProcedureColumns:
        return three(a.name);
    case kCmdListIndexes:
        // Without a name there is nothing to list indexes for, and ListCatalog passes this empty
        // text on as it is. For the maker's DBMS the commas remain even when all three parts are
        // empty.
        if (!maker && Trimmed(a.name).empty()) return "";
        return three(a.name);
    case kCmdListSpecialColumns:
        // The column type leads, unquoted, and the last comma leaves a fifth part empty. ROWVER
        // and t1 give ROWVER,,,"t1", here; the line below puts the qualifier and owner between the
        // commas.
        if (!maker) return Trimmed(a.columnType) + ",,," + Part(quote, a.name) + ",";
        return Trimmed(a.columnType) + "," + three(a.name) + ",";
    case kCmdListProcedures:
        return ",,";
    default:
        return "";
    }
}

// Runs one catalog listing on `stream` and returns the given column of its rows, in row order with
// duplicates kept. A failure is not reported: the caller gets an empty list, or the values read up
// to that point.
std::vector<std::string> CatalogValues(CDataStreamObject& stream, const char* databaseName, const std::string& text,
                                       int16_t column, int16_t kind) {
    std::vector<std::string> values;
    SetAppMode(1);
    // The steps depend on each other, so the first failure skips the rest. Open must answer
    // exactly 0, while Build and Fetch pass with any value that is not negative. After the fetch
    // the current row number serves as the row count.
    if (stream.Build(text.c_str(), databaseName, kind, kBrowse) >= 0 && stream.Open() == 0 && stream.Fetch(2, 0) >= 0) {
        int32_t rows = stream.GetCurrentRow();
        for (int32_t row = 1; row <= rows; ++row) {
            // Cleared for each row, so no text of the previous row can remain. The indicator is
            // not examined: a read that succeeds without writing to the buffer adds an empty
            // string.
            char value[kValueSize] = {};
            int32_t indicator = 0;
            if (stream.ReadColumn(row, column, kBindChar, value, kValueSize, &indicator) < 0) break;
            std::string v = value;
            TrimTrailingBlanks(&v);
            values.push_back(v);
        }
    }
    // Reached on success and failure alike, so the mode set above does not outlast the listing.
    // Keep it so when adding an early return.
    if (CNarvelApp* app = NarvelApp()) app->UpdateAppMode();
    return values;
}

// Finds a field by its position, counted from 1, and ignores the keyword before the equals sign.
// In "A=1;B=2;C=db" index 3 gives "db". A field without an equals sign, or an index past the last
// field, gives an empty string.
std::string ConnectStringValue(const std::string& connect, int index) {
    size_t start = 0;
    // The bound includes size() so that an empty field after a final semicolon still counts;
    // substr accepts that position and returns an empty string.
    for (int i = 1; start <= connect.size(); ++i) {
        size_t end = connect.find(';', start);
        std::string field = connect.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (i == index) {
            size_t eq = field.find('=');
            // Cuts at the first equals sign only, so a value may contain others.
            return eq == std::string::npos ? "" : field.substr(eq + 1);
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return "";
}

// ---------------------------------------------------------------- dialogs

CCatalogDialog::CCatalogDialog(const DLGTEMPLATE* tmpl, CWnd* parent, const char* streamName) : CDialog(tmpl, parent) {
    // One stream serves every Fill of the dialog. It is created here because OnInitDialog already
    // fills combos, and lives until the destructor.
    m_stream.Create(streamName, 0);
}

CCatalogDialog::~CCatalogDialog() { m_stream.DeleteStream(); }

// Replaces the combo's entries with one column of a listing and returns the number of entries. The
// reset comes first, so a failed listing leaves the combo empty. m_database must be set before the
// dialog opens, as the listing is built against it.
int CCatalogDialog::Fill(int combo, const std::string& text, int16_t column, int16_t kind) {
    HWND box = ::GetDlgItem(m_hWnd, combo);
    ::SendMessage(box, CB_RESETCONTENT, 0, 0);
    for (const std::string& v : CatalogValues(m_stream, m_database.c_str(), text, column, kind))
        ::SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(v.c_str()));
    return static_cast<int>(::SendMessage(box, CB_GETCOUNT, 0, 0));
}

// Reads the edit field, so a typed value counts as well as a chosen one. At most 128 characters
// are returned.
std::string CCatalogDialog::Text(int combo) const {
    char text[kValueSize] = {};
    GetDlgItemText(m_hWnd, combo, text, sizeof text);
    return text;
}

// Searches the whole list for the complete entry, ignoring case. If the value is not found the
// selection stays as it was, and the caller decides what to show.
bool CCatalogDialog::Select(int combo, const std::string& value) {
    LRESULT i = SendDlgItemMessage(m_hWnd, combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>(value.c_str()));
    if (i < 0) return false;
    SendDlgItemMessage(m_hWnd, combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    return true;
}

CListTablesDlg::CListTablesDlg(CWnd* parent) : CCatalogDialog(&kListTablesTemplate, parent, "ListTables") {}

bool CListTablesDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindow();
    for (const char* type : {"TABLE", "VIEW", "SYSTEM TABLE"})
        SendDlgItemMessage(m_hWnd, kListTablesType, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(type));
    // The combo sorts its entries to SYSTEM TABLE, TABLE, VIEW, so index 1 preselects TABLE,
    // though it was added first.
    SendDlgItemMessage(m_hWnd, kListTablesType, CB_SETCURSEL, 1, 0);
    if (!m_maker) {
        ::EnableWindow(::GetDlgItem(m_hWnd, kListTablesQualifier), FALSE);
        ::EnableWindow(::GetDlgItem(m_hWnd, kListTablesOwner), FALSE);
        return true;
    }
    // The connection's qualifier is the preferred choice. If the list has entries but not this
    // one, the first entry takes its place; if the list is empty, the value stays for the owner
    // listing below.
    m_qualifier = m_currentQualifier;
    // A '%' in the first part asks for the qualifiers, read from column 1; in the second part, as
    // below, it asks for the owners, read from column 2.
    if (Fill(kListTablesQualifier, "'%',,,", 1) > 0 && !Select(kListTablesQualifier, m_qualifier)) {
        SendDlgItemMessage(m_hWnd, kListTablesQualifier, CB_SETCURSEL, 0, 0);
        m_qualifier = Text(kListTablesQualifier);
    }
    m_owner = m_currentOwner;
    // Needs m_qualifier settled above, because only the owners under that qualifier are listed.
    if (Fill(kListTablesOwner, m_qualifier + ",'%',,", 2) > 0 && !Select(kListTablesOwner, m_owner)) {
        SendDlgItemMessage(m_hWnd, kListTablesOwner, CB_SETCURSEL, 0, 0);
        m_owner = Text(kListTablesOwner);
    }
    return true;
}

// Takes the combos' texts as they stand now, replacing what OnInitDialog put in the members. The
// caller reads the members after DoModal returns IDOK.
void CListTablesDlg::OnOK() {
    m_qualifier = Text(kListTablesQualifier);
    m_owner = Text(kListTablesOwner);
    m_type = Text(kListTablesType);
    EndDialog(IDOK);
}

CTableQualDlg::CTableQualDlg(CWnd* parent) : CCatalogDialog(&kTableQualTemplate, parent, "TableQual") {
    // Choosing another owner refills the names. A change of qualifier has no handler here, so it
    // refills neither owners nor names.
    OnControlNotify(kTableQualOwner, CBN_SELCHANGE, [this] { OnOwnerChanged(); });
}

// The caption doubles as the switch between tables and procedures, so it must be set before
// DoModal. It has to match the text in OnListProcedureColumns apart from case; an added blank
// would turn the dialog back to tables.
bool CTableQualDlg::Procedures() const { return SameNoCase(m_caption, "List Procedure Columns"); }

// Both listings carry the name in column 3. Procedures are listed without regard to the owner,
// tables only for m_owner; an empty owner gives ",,," and so does not narrow the list. The first
// name in sorted order is then selected.
void CTableQualDlg::FillNames() {
    if (Procedures())
        Fill(kTableQualName, ",,", 3, kCatalogProcedures);
    else
        Fill(kTableQualName, "," + m_owner + ",,", 3);
    SendDlgItemMessage(m_hWnd, kTableQualName, CB_SETCURSEL, 0, 0);
}

bool CTableQualDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindow();
    if (!m_caption.empty()) SetWindowText(m_caption);
    if (Procedures()) {
        SetDlgItemText(m_hWnd, kQualLabel, "Proc Qualifier:");
        SetDlgItemText(m_hWnd, kOwnerLabel, "Proc Owner:");
        SetDlgItemText(m_hWnd, kNameLabel, "Proc Name:");
    }
    if (m_maker) {
        Fill(kTableQualQualifier, "'%',,,", 1);
        // Unlike the List Tables dialog, a current qualifier that is not listed becomes empty
        // instead of giving way to the first entry, and the owner listing then runs without a
        // qualifier.
        m_qualifier = Select(kTableQualQualifier, m_currentQualifier) ? m_currentQualifier : "";
        m_owner = m_currentOwner;
        if (Fill(kTableQualOwner, m_qualifier + ",'%',,", 2) > 0 && !Select(kTableQualOwner, m_owner)) {
            SendDlgItemMessage(m_hWnd, kTableQualOwner, CB_SETCURSEL, 0, 0);
            m_owner = Text(kTableQualOwner);
        }
    } else {
        m_owner.clear();
        ::EnableWindow(::GetDlgItem(m_hWnd, kTableQualQualifier), FALSE);
        ::EnableWindow(::GetDlgItem(m_hWnd, kTableQualOwner), FALSE);
    }
    // Comes last because the names depend on the owner settled in either branch.
    FillNames();
    return true;
}

void CTableQualDlg::OnOwnerChanged() {
    // At CBN_SELCHANGE the edit field still holds the old text, so the new owner is fetched from
    // the list by index. Without a selection the owner becomes empty.
    LRESULT i = SendDlgItemMessage(m_hWnd, kTableQualOwner, CB_GETCURSEL, 0, 0);
    char owner[kValueSize] = {};
    if (i >= 0)
        SendDlgItemMessage(m_hWnd, kTableQualOwner, CB_GETLBTEXT, static_cast<WPARAM>(i),
                           reinterpret_cast<LPARAM>(owner));
    m_qualifier = Text(kTableQualQualifier);
    m_owner = owner;
    FillNames();
}

void CTableQualDlg::OnOK() {
    m_qualifier = Text(kTableQualQualifier);
    m_owner = Text(kTableQualOwner);
    m_name = Text(kTableQualName);
    EndDialog(IDOK);
}

CSpecialColumnsDlg::CSpecialColumnsDlg(CWnd* parent) : CCatalogDialog(&kSpecialTemplate, parent, "SpecialQual") {
    OnControlNotify(kSpecialOwner, CBN_SELCHANGE, [this] { OnOwnerChanged(); });
}

bool CSpecialColumnsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindow();
    for (const char* type : {"ROWVER", "BEST_ROWID"})
        SendDlgItemMessage(m_hWnd, kSpecialColumnType, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(type));
    // Sorted, BEST_ROWID precedes ROWVER, so index 0 preselects BEST_ROWID although ROWVER was
    // added first.
    SendDlgItemMessage(m_hWnd, kSpecialColumnType, CB_SETCURSEL, 0, 0);
    if (m_maker) {
        Fill(kSpecialQualifier, "'%',,,", 1);
        m_qualifier = Select(kSpecialQualifier, m_currentQualifier) ? m_currentQualifier : "";
        m_owner = m_currentOwner;
        if (Fill(kSpecialOwner, m_qualifier + ",'%',,", 2) > 0 && !Select(kSpecialOwner, m_owner)) {
            SendDlgItemMessage(m_hWnd, kSpecialOwner, CB_SETCURSEL, 0, 0);
            m_owner = Text(kSpecialOwner);
        }
    } else {
        m_owner.clear();
        ::EnableWindow(::GetDlgItem(m_hWnd, kSpecialQualifier), FALSE);
        ::EnableWindow(::GetDlgItem(m_hWnd, kSpecialOwner), FALSE);
    }
    // An owner left empty, as for other DBMSs, gives ",,," and lists the tables without an owner
    // filter.
    Fill(kSpecialTable, "," + m_owner + ",,", 3);
    SendDlgItemMessage(m_hWnd, kSpecialTable, CB_SETCURSEL, 0, 0);
    return true;
}

// Takes the new owner from the list because the edit field is not yet updated, then lists that
// owner's tables. The qualifier plays no part here; OnOK reads it.
void CSpecialColumnsDlg::OnOwnerChanged() {
    LRESULT i = SendDlgItemMessage(m_hWnd, kSpecialOwner, CB_GETCURSEL, 0, 0);
    char owner[kValueSize] = {};
    if (i >= 0)
        SendDlgItemMessage(m_hWnd, kSpecialOwner, CB_GETLBTEXT, static_cast<WPARAM>(i),
                           reinterpret_cast<LPARAM>(owner));
    m_owner = owner;
    Fill(kSpecialTable, "," + m_owner + ",,", 3);
    SendDlgItemMessage(m_hWnd, kSpecialTable, CB_SETCURSEL, 0, 0);
}

void CSpecialColumnsDlg::OnOK() {
    m_columnType = Text(kSpecialColumnType);
    m_qualifier = Text(kSpecialQualifier);
    m_owner = Text(kSpecialOwner);
    m_table = Text(kSpecialTable);
    EndDialog(IDOK);
}

// ---------------------------------------------------------------- commands

namespace {

// Shows the wait cursor while it lives.
class WaitCursor {
public:
    // SetCursor returns the cursor it replaces, which the destructor puts back on every way out of
    // the block.
    WaitCursor() : old_(SetCursor(LoadCursor(0, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(old_); }

private:
    HCURSOR old_;
};

}  // namespace

bool CNarvelApp::IsMakerDbms() const { return m_info.dbmsName == kMakerDbms; }

// Turns a command and its arguments into a statement for the result window. Answers -1 when there
// is no result document, otherwise what RunStatement returns; the View menu handlers below do not
// look at it.
int16_t CNarvelApp::ListCatalog(UINT command, const CatalogArgs& args) {
    if (!m_resultDoc) return -1;
    std::string text = CatalogArgumentText(command, IsMakerDbms(), m_info.quote, args);
    int16_t kind = CatalogKind(command);
    // The run-time builds nothing from an empty text: the same arguments
    // written out (four empty parts; no argument for the type list).
    if (text.empty() && kind == kCatalogTables) text = ",,,";
    if (text.empty() && kind == kCatalogTypes) text = " ";
    return m_resultDoc->RunStatement("ResultWindow", text, kind, kCatalogBuildFlags, kCatalogBinding, nullptr);
}

// Must run before DoModal, because OnInitDialog reads these members to decide which combos to
// enable, fill and preselect.
template <typename Dialog>
void CNarvelApp::PrepareCatalogDialog(Dialog& dlg) {
    dlg.m_maker = IsMakerDbms();
    dlg.m_database = m_appObject.database.GetName();
    // Taken by position: the third field of the completed connect string is used as the qualifier
    // and the fourth as the owner. "A=1;B=2;C=db;D=joe" gives db and joe.
    dlg.m_currentQualifier = ConnectStringValue(m_completedConnect, 3);
    dlg.m_currentOwner = ConnectStringValue(m_completedConnect, 4);
}

// Only the maker's DBMS gets the dialog. Others go straight to the listing with empty arguments,
// which ListCatalog sends as ",,,". The mode set here covers dialog and listing, so the Cancel
// path has to restore it itself.
void CNarvelApp::OnListTables() {
    if (!IsConnected()) return;
    SetAppMode(1);
    CatalogArgs args;
    if (IsMakerDbms()) {
        CListTablesDlg dlg(m_pMainWnd);
        PrepareCatalogDialog(dlg);
        if (dlg.DoModal() != IDOK) {
            UpdateAppMode();
            return;
        }
        args.qualifier = dlg.m_qualifier;
        args.owner = dlg.m_owner;
        args.type = dlg.m_type;
    }
    ListCatalog(kCmdListTables, args);
    UpdateAppMode();
}

// Shared by the columns, indexes and procedure columns commands. `args` is filled only after OK;
// on Cancel it stays untouched and the caller lists nothing.
bool CNarvelApp::AskTableQualifiers(const char* caption, CatalogArgs* args) {
    CTableQualDlg dlg(m_pMainWnd);
    PrepareCatalogDialog(dlg);
    dlg.m_caption = caption;
    SetAppMode(1);
    int result = dlg.DoModal();
    // The usual mode comes back on Cancel too, not only after OK.
    UpdateAppMode();
    if (result != IDOK) return false;
    args->qualifier = dlg.m_qualifier;
    args->owner = dlg.m_owner;
    args->name = dlg.m_name;
    return true;
}

void CNarvelApp::OnListColumns() {
    CatalogArgs args;
    // The connection is tested first, so the dialog does not open without one.
    if (IsConnected() && AskTableQualifiers("List Columns ", &args)) ListCatalog(kCmdListColumns, args);
}

void CNarvelApp::OnListIndexes() {
    CatalogArgs args;
    if (IsConnected() && AskTableQualifiers("List Indexes ", &args)) ListCatalog(kCmdListIndexes, args);
}

void CNarvelApp::OnListProcedureColumns() {
    CatalogArgs args;
    if (!IsConnected() || !AskTableQualifiers("List Procedure Columns", &args)) return;
    // Created after the dialog has closed, so the wait cursor covers only the listing.
    WaitCursor wait;
    ListCatalog(kCmdListProcedureColumns, args);
}

void CNarvelApp::OnListSpecialColumns() {
    if (!IsConnected()) return;
    CSpecialColumnsDlg dlg(m_pMainWnd);
    PrepareCatalogDialog(dlg);
    SetAppMode(1);
    int result = dlg.DoModal();
    UpdateAppMode();
    if (result != IDOK) return;
    CatalogArgs args;
    args.columnType = dlg.m_columnType;
    args.qualifier = dlg.m_qualifier;
    args.owner = dlg.m_owner;
    // The chosen table travels as the name part, which CatalogArgumentText places fourth, after
    // the column type, qualifier and owner.
    args.name = dlg.m_table;
    ListCatalog(kCmdListSpecialColumns, args);
}

void CNarvelApp::OnListDataTypes() {
    if (IsConnected()) ListCatalog(kCmdListDataTypes, {});
}

void CNarvelApp::OnListProcedures() {
    if (!IsConnected()) return;
    WaitCursor wait;
    ListCatalog(kCmdListProcedures, {});
}

void CNarvelApp::OnUpdateProcedures(CCmdUI* ui) { ui->Enable(IsConnected() && m_info.procedures != 0); }

// Only the two procedure commands get an update handler here. The handlers all test the connection
// themselves, so a command that arrives without one does nothing.
void CNarvelApp::MapCatalogCommands() {
    MapCommand(kCmdListTables, &CNarvelApp::OnListTables);
    MapCommand(kCmdListColumns, &CNarvelApp::OnListColumns);
    MapCommand(kCmdListIndexes, &CNarvelApp::OnListIndexes);
    MapCommand(kCmdListDataTypes, &CNarvelApp::OnListDataTypes);
    MapCommand(kCmdListSpecialColumns, &CNarvelApp::OnListSpecialColumns);
    MapCommand(kCmdListProcedures, &CNarvelApp::OnListProcedures);
    MapUpdate(kCmdListProcedures, &CNarvelApp::OnUpdateProcedures);
    MapCommand(kCmdListProcedureColumns, &CNarvelApp::OnListProcedureColumns);
    MapUpdate(kCmdListProcedureColumns, &CNarvelApp::OnUpdateProcedures);
}

}  // namespace narvel
