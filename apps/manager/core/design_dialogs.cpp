// Create Schema and View Design: one statement each, built from what the
// user typed, on a data stream that lives as long as the dialog.
#include "design_dialogs.h"

#include <cctype>
#include <cstring>

#include "data_view.h"
#include "kvlib/app.h"
#include "kvlib/bindings.h"
#include "kvlib/streams.h"
#include "kvlib/trace.h"
#include "narvel_app.h"
#include "resources.h"
#include "type_map.h"
#include "win/controls.h"
#include "win/dialogs.h"

namespace narvel {

namespace {

// The kind tells KVBUILD how to read its text: with kKindTables a catalog request, as in the View
// Design schema list, with kKindStatement a whole SQL statement, as in both OnOK methods. Each
// kind goes with its own options value below.
constexpr int16_t kKindTables = 1, kKindStatement = 4;
constexpr int32_t kCatalogOptions = 8, kStatementOptions = 0x1000;

// Each label stands directly before its field, because a label's mnemonic moves the focus to the
// next control that can take it.
const DLGITEMTEMPLATE kCreateSchemaItems[] = {
    {"STATIC", "&Database Name:", 0xFFFF, WS_VISIBLE | SS_LEFT, 8, 10, 60, 9},
    {"EDIT", "", static_cast<WORD>(kIdSchemaDatabase), WS_VISIBLE | WS_BORDER | WS_DISABLED | ES_AUTOHSCROLL, 70, 8,
     100, 12},
    {"STATIC", "&Schema Name :", 0xFFFF, WS_VISIBLE | SS_LEFT, 8, 28, 60, 9},
    {"EDIT", "", static_cast<WORD>(kIdSchemaName), WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 70, 26, 100,
     12},
    {"BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 180, 8, 44, 14},
    {"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 180, 26, 44, 14},
};
const DLGTEMPLATE kCreateSchemaDialog{DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                      0,
                                      0,
                                      232,
                                      48,
                                      "Create Schema",
                                      "MS Sans Serif",
                                      8,
                                      kCreateSchemaItems};

// ES_WANTRETURN lets Enter start a new line in the query instead of pressing the default OK
// button. CBS_DROPDOWNLIST limits the schema to listed entries, so an unfilled list means no
// schema.
const DLGITEMTEMPLATE kViewDesignItems[] = {
    {"STATIC", "&Schema Name:", 0xFFFF, WS_VISIBLE | SS_LEFT, 8, 10, 54, 9},
    {"COMBOBOX", "", static_cast<WORD>(kIdViewSchema),
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, 64, 8, 110, 60},
    {"STATIC", "&View Name:", 0xFFFF, WS_VISIBLE | SS_LEFT, 8, 28, 54, 9},
    {"EDIT", "", static_cast<WORD>(kIdViewName), WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 64, 26, 110, 12},
    {"STATIC", "&Query:", 0xFFFF, WS_VISIBLE | SS_LEFT, 8, 44, 54, 9},
    {"EDIT", "", static_cast<WORD>(kIdViewQuery),
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL |
         ES_WANTRETURN,
     8, 54, 220, 70},
    {"BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 184, 8, 44, 14},
    {"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 184, 26, 44, 14},
    {"BUTTON", "&Build Query...", static_cast<WORD>(kIdBuildQuery), WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 8, 130, 60,
     14},
};
const DLGTEMPLATE kViewDesignDialog{DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                    0,
                                    0,
                                    236,
                                    152,
                                    "View Design",
                                    "MS Sans Serif",
                                    8,
                                    kViewDesignItems};

CNarvelApp& App() { return *NarvelApp(); }

// Answers 0 when the stream can't be created; the destructors test for that before they delete it.
RtHandle CreateStream(const char* name) {
    RtHandle stream = 0;
    if (KVCREATEDATASTREAM(KVGETAPPHAND(), name, 0, 0, &stream) < 0) return 0;
    return stream;
}

}  // namespace

// Centers over the owner, or over the screen when there is none. With an owner from 100 to 900 and
// a dialog 300 wide, the left edge is 100 + (800 - 300) / 2 = 350. A dialog larger than its owner
// overhangs it equally on both sides.
void CenterWindowOnParent(HWND dialog) {
    HWND owner = GetParent(dialog);
    RECT o{}, d{};
    if (owner)
        GetWindowRect(owner, &o);
    else
        SetRect(&o, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    GetWindowRect(dialog, &d);
    int w = d.right - d.left, h = d.bottom - d.top;
    MoveWindow(dialog, o.left + (o.right - o.left - w) / 2, o.top + (o.bottom - o.top - h) / 2, w, h, TRUE);
}

// Takes the text after the last backslash, drops the last extension and lowers everything but the
// first character, which keeps its case: "C:\Q\SALES.OLD.QRY" gives "Sales.old". A path without a
// backslash, or ending in one, gives an empty name.
std::string ViewNameFromQueryPath(const std::string& path) {
    size_t slash = path.find_last_of('\\');
    if (slash == std::string::npos) return "";
    std::string name = path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a signed char yields for characters above 127.
    for (size_t i = 1; i < name.size(); ++i)
        name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    return name;
}

// ---------------------------------------------------------------- Create Schema

CCreateSchemaDlg::CCreateSchemaDlg(CWnd* parent) : CDialog(kCreateSchemaTemplate, parent) {
    // Must be the instance under which RegisterDesignDialogs registers the template.
    m_hInstance = kInstance;
    m_stream = CreateStream("CreateSchema");
    OnControlNotify(kIdSchemaName, EN_CHANGE, [this] { OnChangeName(); });
}

CCreateSchemaDlg::~CCreateSchemaDlg() {
    if (m_stream) KVDELETEDATASTREAM(m_stream);
}

void CCreateSchemaDlg::DoDataExchange(CDataExchange* dx) {
    DDX_Text(dx, kIdSchemaDatabase, m_database);
    DDX_Text(dx, kIdSchemaName, m_name);
}

bool CCreateSchemaDlg::OnInitDialog() {
    // Set before the base call, whose data exchange copies the members into the controls; set
    // later, the database field would stay blank.
    m_database = App().m_info.database;
    CDialog::OnInitDialog();
    CenterWindowOnParent(m_hWnd);
    ::EnableWindow(::GetDlgItem(m_hWnd, kIdSchemaDatabase), FALSE);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), FALSE);
    return true;
}

void CCreateSchemaDlg::OnChangeName() {
    // Refreshes m_name from the control on each keystroke, so that OK is enabled exactly while the
    // field holds text. Blanks count as text.
    UpdateData(true);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), !m_name.empty());
}

void CCreateSchemaDlg::OnOK() {
    UpdateData(true);
    if (m_name.empty()) {
        AfxMessageBox("Schema Name Must be Specified ", MB_OK);
        return;
    }
    std::string statement = "Create Schema " + m_name;
    CNarvelApp& app = App();
    // Logged before it runs, so the log also holds statements that fail.
    app.LogStatement(statement);
    // A failed statement leaves the dialog open; the run-time said why.
    if (KVBUILD(m_stream, statement.c_str(), kKindStatement, app.m_appObject.database.GetName().c_str(),
                kStatementOptions, nullptr, nullptr) < 0)
        return;
    app.SetStatusText("Schema " + m_name + " Created");
    EndDialog(IDOK);
}

// ---------------------------------------------------------------- View Design

CViewDesignDlg::CViewDesignDlg(CWnd* parent) : CDialog(kViewDesignTemplate, parent) {
    m_hInstance = kInstance;
    m_stream = CreateStream("CreateView");
    MapCommand(kIdBuildQuery, &CViewDesignDlg::OnBuildQuery);
}

CViewDesignDlg::~CViewDesignDlg() {
    if (m_stream) KVDELETEDATASTREAM(m_stream);
}

void CViewDesignDlg::DoDataExchange(CDataExchange* dx) {
    // Reading from the dialog always takes the schema, but an empty m_schema is not written back,
    // which leaves the combo box's selection untouched.
    if (dx->m_bSaveAndValidate || !m_schema.empty()) DDX_CBString(dx, kIdViewSchema, m_schema);
    DDX_Text(dx, kIdViewName, m_viewName);
    DDX_Text(dx, kIdViewQuery, m_query);
}

bool CViewDesignDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindowOnParent(m_hWnd);
    CNarvelApp& app = App();
    HWND list = ::GetDlgItem(m_hWnd, kIdViewSchema);
    // Without schemas to list, the combo box stays disabled and empty, and OnOK then leaves out
    // the schema prefix.
    if (!IsMakerDbms(app.m_info.dbmsName)) {
        ::EnableWindow(list, FALSE);
        return true;
    }
    // For a database named DEMO the request reads DEMO,'%', with the last part left empty.
    std::string request = app.m_info.database + ",'%',";
    if (KVBUILD(m_stream, request.c_str(), kKindTables, app.m_appObject.database.GetName().c_str(), kCatalogOptions,
                nullptr, nullptr) >= 0 &&
        KVOPEN(m_stream, "") >= 0) {
        char schema[256] = {};
        int32_t indicator = 0;
        // The schema name is column 2. Each KVREADRECORD below refills this buffer and indicator,
        // so both must outlive the loop.
        KVBINDCOLUMN(m_stream, 2, 1, schema, sizeof schema, &indicator);
        KVFETCH(m_stream, nullptr, 0, 0, 2);
        KVCURSORINFO info{};
        // A failed cursor query counts as no rows, so the loop is skipped.
        int32_t count = KVGETCURSORINFO(m_stream, &info) >= 0 ? info.recordCount : 0;
        if (count > 0) ::SendMessage(list, CB_RESETCONTENT, 0, 0);
        for (int32_t row = 1; row <= count; ++row) {
            // Cleared so that a row can't show the name left by the one before.
            schema[0] = '\0';
            // The one-based row number is passed as two 16-bit halves: row 70000 goes as 1 and
            // 4464, since 65536 + 4464 = 70000.
            if (KVREADRECORD(m_stream, static_cast<int16_t>(static_cast<uint32_t>(row) >> 16),
                             static_cast<int16_t>(row & 0xFFFF)) < 0)
                break;
            // A negative indicator marks a null column, which is listed as an empty entry.
            std::string text = indicator < 0 ? "" : schema;
            TrimTrailingBlanks(&text);
            ::SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
    }
    // The prefix search starts after the first entry and wraps round to it.
    ::SendMessage(list, CB_SELECTSTRING, 0, reinterpret_cast<LPARAM>(app.m_info.schema.c_str()));
    return true;
}

void CViewDesignDlg::OnOK() {
    UpdateData(true);
    // Schema "dba", view "v1" and query "select * from t" give "Create View dba.v1 AS select *
    // from t". Without a schema the name stands alone.
    std::string statement = "Create View ";
    if (!m_schema.empty()) statement += m_schema + ".";
    if (m_viewName.empty()) {
        AfxMessageBox("View Name Must be specified", MB_OK);
        return;
    }
    statement += m_viewName;
    if (m_query.empty()) {
        AfxMessageBox("Query Must be Specified ", MB_OK);
        return;
    }
    statement += " AS " + m_query;
    CNarvelApp& app = App();
    app.LogStatement(statement);
    // On failure the dialog stays open with the typed text, and another OK builds on the same
    // stream.
    if (KVBUILD(m_stream, statement.c_str(), kKindStatement, app.m_appObject.database.GetName().c_str(),
                kStatementOptions, nullptr, nullptr) < 0) {
        AfxMessageBox("View Creation Failed", MB_OK);
        return;
    }
    EndDialog(IDOK);
}

// The caller owns the returned memory handle and must free it; 0 means that no query came back.
// The builder also gets m_queryPath, from which OnBuildQuery derives a view name.
HGLOBAL CViewDesignDlg::RunQueryBuilder() {
    HGLOBAL query = 0;
    KVQBERUN(static_cast<uint16_t>(m_hWnd), m_stream, m_queryPath, kQueryPathSize,
             App().m_appObject.database.GetName().c_str(), 0, 0, &query, 0, 0);
    return query;
}

void CViewDesignDlg::OnBuildQuery() {
    // Brings the members up to date first; otherwise the UpdateData(false) at the end would
    // overwrite newly typed text with old values.
    UpdateData(true);
    HGLOBAL query = RunQueryBuilder();
    if (!query) return;
    // The text is copied while the block is locked. If locking fails, the old query stays, and the
    // block is still freed.
    if (const char* text = static_cast<const char*>(GlobalLock(query))) {
        m_query = text;
        GlobalUnlock(query);
    }
    GlobalFree(query);
    // Guarantees a terminator inside the buffer before the path is read as a string.
    m_queryPath[kQueryPathSize - 1] = '\0';
    // A name the user has already typed is kept.
    if (m_viewName.empty()) m_viewName = ViewNameFromQueryPath(m_queryPath);
    UpdateData(false);
}

// Must run before either dialog is opened, since the constructors refer to the templates only by
// id.
void RegisterDesignDialogs() {
    win::RegisterResource(kInstance, RT_DIALOG, MAKEINTRESOURCE(kCreateSchemaTemplate), &kCreateSchemaDialog,
                          sizeof kCreateSchemaDialog);
    win::RegisterResource(kInstance, RT_DIALOG, MAKEINTRESOURCE(kViewDesignTemplate), &kViewDesignDialog,
                          sizeof kViewDesignDialog);
}

}  // namespace narvel
