// The Data Objects window: type and object lists filled from the catalog,
// browsing, dropping, and the administration library's database and user
// calls on the maker's engine.
#include "data_view.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "admin_dialogs.h"
#include "design_dialogs.h"
#include "kvlib/app.h"
#include "kvlib/database.h"
#include "narvel_app.h"
#include "resources.h"
#include "table_design.h"
#include "transfer.h"
#include "type_map.h"
#include "win/dialogs.h"

namespace narvel {

// The view keeps two lists in step. The chosen type sets m_currentType, which decides how
// FillObjects queries the object list; the chosen object sets m_objectIndex for the buttons and
// m_objectText for the commands. The application's m_objectsChanged flag makes the next activation
// refill the list. New, Alter, Open and Delete act on the chosen entry, and those that change the
// catalog refill the list or take the entry out, then refresh index and buttons.
IMPLEMENT_DYNCREATE(CDataView, CFormView)

namespace {

// Room for 128 characters and the closing zero in each bound name column.
constexpr int kNameBuffer = 129;
constexpr int16_t kCharTarget = 1, kKindTables = 1, kKindSelect = 3, kKindStatement = 4, kKindStatistics = 5;
// The first options value is used for the builds that fill the lists, the second for the drop
// statements of OnDelete.
constexpr int32_t kCatalogOptions = 8, kStatementOptions = 0x1000;
constexpr int16_t kFormKind = 100;

const DLGITEMTEMPLATE kDataViewItems[] = {
    {"STATIC", "&Type :", static_cast<WORD>(kIdTypeLabel), WS_VISIBLE | SS_LEFT, 11, 8, 30, 8},
    {"LISTBOX", "", static_cast<WORD>(kIdTypeList),
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_SORT | LBS_NOTIFY, 11, 19, 72, 75},
    {"STATIC", "O&bjects", static_cast<WORD>(kIdObjectLabel), WS_VISIBLE | SS_LEFT, 99, 8, 40, 8},
    {"LISTBOX", "", static_cast<WORD>(kIdObjectList),
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_SORT | LBS_NOTIFY, 99, 19, 139, 75},
    {"BUTTON", "&New...", static_cast<WORD>(kIdNew), WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 11, 98, 41, 14},
    {"BUTTON", "&Alter...", static_cast<WORD>(kIdAlter), WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 99, 97, 41, 14},
    {"BUTTON", "&Open...", static_cast<WORD>(kIdOpen), WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 147, 97, 41, 14},
    {"BUTTON", "&Delete", static_cast<WORD>(kIdDelete), WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 195, 97, 41, 14},
};
const DLGTEMPLATE kDataViewDialog{WS_CHILD, 0, 0, 248, 116, "", "MS Sans Serif", 8, kDataViewItems};

// Compares byte by byte. The cast matters because toupper is undefined for a negative char, which
// a letter outside ASCII can be.
bool SameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// An apostrophe inside a SQL literal is written twice.
std::string LiteralText(const std::string& text) {
    // O'Neil becomes O''Neil, so the name cannot end the literal early. The surrounding
    // apostrophes are left to the caller.
    std::string out;
    for (char ch : text) {
        out += ch;
        if (ch == '\'') out += '\'';
    }
    return out;
}

// The part before and after the last '.'; both empty when there is none.
void SplitAtLastDot(const std::string& entry, std::string* before, std::string* after) {
    // SALES.ORDERS.IDX1 splits into SALES.ORDERS and IDX1. A name without a dot gives two empty
    // strings, so callers have to handle that case themselves. The outputs must not be the entry
    // itself, because the first is assigned before the second is cut from it.
    size_t dot = entry.find_last_of('.');
    if (dot == std::string::npos) {
        before->clear();
        after->clear();
        return;
    }
    *before = entry.substr(0, dot);
    *after = entry.substr(dot + 1);
}

// The administration library, loaded for one command and freed with it.
class DbaLibrary {
public:
    // A pointer obtained from Entry is good only while this object lives, since the destructor
    // unloads the library. Callers therefore keep the object in the same scope as the call.
    DbaLibrary() : m_module(LoadLibrary("dbaprov.dll")) {}
    ~DbaLibrary() {
        if (Loaded()) FreeLibrary(m_module);
    }
    // Copying is forbidden because two copies would free the same module twice.
    DbaLibrary(const DbaLibrary&) = delete;
    DbaLibrary& operator=(const DbaLibrary&) = delete;
    // By the 16-bit Windows convention LoadLibrary returns a value below 32 as an error code, not
    // as a module, so a test for zero would not be enough.
    bool Loaded() const { return m_module >= 32; }
    template <typename Fn>
    Fn Entry(const char* name) const {
        // Gives null both when the library did not load and when it lacks the entry, so one test
        // covers both. The cast is unchecked: Fn has to match the signature the library exports.
        return Loaded() ? reinterpret_cast<Fn>(GetProcAddress(m_module, name)) : nullptr;
    }

private:
    HINSTANCE m_module;
};
using OrvaGetCatalogFn = int16_t (*)(char* name, char* directory, int16_t operation);
using DbaDeleteCatalogFn = int16_t (*)(const char* database, const char* user);
using DbaDeleteUserFn = int16_t (*)(const char* user);
// The operations of one catalog listing, in call order: begin, next until it fails, end.
constexpr int16_t kCatalogBegin = 1, kCatalogNext = 2, kCatalogEnd = 4;
constexpr const char kLoadError[] = "Error While Loading dbaprov.dll ";

void ErrorBox(const std::string& text, UINT icon = MB_ICONSTOP) { AfxMessageBox(text.c_str(), MB_OK | icon); }

class WaitCursor {
public:
    // Shows the hourglass until the end of the scope and then restores the cursor that was there,
    // on early returns too.
    WaitCursor() : m_old(SetCursor(LoadCursor(0, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(m_old); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR m_old;
};

CNarvelApp& App() { return *NarvelApp(); }

}  // namespace

// An exact, case-sensitive comparison; the catalog queries, the type list, the buttons and the
// form of the drop statement depend on it.
bool IsMakerDbms(const std::string& dbmsName) { return dbmsName == kMakerDbms; }

bool IsPlainIdentifier(const std::string& part) {
    // Tests plain ASCII ranges, so the answer does not change with the locale. ORDERS_2 passes;
    // 2ORDERS, ORDER LINES and the empty name do not.
    if (part.empty() || (part[0] >= '0' && part[0] <= '9')) return false;
    for (char ch : part) {
        bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
        if (!ok) return false;
    }
    return true;
}

// A quote from the connection is used on each part. Without one, a plain identifier stays as it
// is, and other names take the driver's quote if it has one. With a double quote as driver quote,
// ORDER LINES is enclosed and ORDERS is not.
std::string QuoteCatalogPart(const std::string& part, const std::string& quote, const std::string& driverQuote) {
    auto enclose = [&part](const std::string& q) {
        std::string out = q;
        for (size_t i = 0; i < part.size(); ++i) {
            // A quote inside the name is doubled. The quote may be longer than one character, so
            // the whole of it is compared and stepped over; the loop's own increment accounts for
            // the last character.
            if (!q.empty() && part.compare(i, q.size(), q) == 0) {
                out += q + q;
                i += q.size() - 1;
            } else {
                out += part[i];
            }
        }
        return out + q;
    };
    if (!quote.empty()) return enclose(quote);
    if (IsPlainIdentifier(part) || driverQuote.empty()) return part;
    return enclose(driverQuote);
}

// Quotes the parts between the dots one by one, because quoting the whole would make a single name
// of it: SALES.ORDER LINES becomes SALES."ORDER LINES". A dot that belongs to a name is taken as a
// separator too.
std::string QuoteCatalogName(const std::string& name, const std::string& quote, const std::string& driverQuote) {
    std::string out;
    size_t start = 0;
    for (;;) {
        size_t dot = name.find('.', start);
        out += QuoteCatalogPart(name.substr(start, dot == std::string::npos ? std::string::npos : dot - start), quote,
                                driverQuote);
        if (dot == std::string::npos) break;
        out += ".";
        start = dot + 1;
    }
    return out;
}

// The table is built at the first call and returned by reference, so an entry can be replaced to
// run another dialog. The commands test an entry before they call it, so an empty one simply does
// nothing.
DataObjectDialogs& DataObjectHooks() {
    static DataObjectDialogs hooks = [] {
        DataObjectDialogs h;
        h.tableDesign = [](CWnd* parent, const std::string& schema, const std::string& table) {
            // A table name means altering that table and an empty one designing a new one; OnNew
            // passes empty strings for this reason.
            CTableDesignDlg dialog(!table.empty(), parent);
            dialog.m_schema = schema;
            dialog.m_table = dialog.m_altered = table;
            return dialog.DoModal();
        };
        h.indexDesign = [](CWnd* parent) {
            CCreateIndexDlg dialog(parent);
            return dialog.DoModal();
        };
        h.createDatabase = [](CWnd* parent) { return RunCreateDatabase(parent); };
        h.userDefinition = [](CWnd* parent, const std::string& user) {
            // An empty user name leads to the create dialog, a given one to the modify dialog.
            return user.empty() ? RunCreateUser(parent) : RunModifyUser(user, parent);
        };
        return h;
    }();
    return hooks;
}

void RegisterDataViewTemplate() {
    // The constructor names this template, so it has to be registered before the first view is
    // created. The registered data is static and stays valid for the whole run.
    win::RegisterResource(kInstance, RT_DIALOG, MAKEINTRESOURCE(kDataViewTemplate), &kDataViewDialog,
                          sizeof kDataViewDialog);
}

// ---------------------------------------------------------------- the view

CDataView::CDataView() : CFormView(kDataViewTemplate) {
    MapCommand(kIdNew, &CDataView::OnNew);
    MapCommand(kIdOpen, &CDataView::OnOpen);
    MapCommand(kIdDelete, &CDataView::OnDelete);
    MapCommand(kIdAlter, &CDataView::OnAlter);
    OnControlNotify(kIdTypeList, LBN_SELCHANGE, [this] { OnSelchangeTypes(); });
    OnControlNotify(kIdObjectList, LBN_SELCHANGE, [this] { OnSelchangeObjects(); });
    OnControlNotify(kIdObjectList, LBN_DBLCLK, [this] { OnDblclkObjects(); });
}

CDataView::~CDataView() {
    // Covers a view whose OnDestroy did not run; after OnDestroy exists is 0 and the stream is not
    // deleted twice.
    if (m_stream.exists) m_stream.DeleteStream();
}

// Handlers call UpdateData(true) before they use m_objectText, because the member follows the list
// only through this exchange.
void CDataView::DoDataExchange(CDataExchange* dx) {
    DDX_Control(dx, kIdTypeList, m_types);
    DDX_Control(dx, kIdObjectList, m_objects);
    DDX_Control(dx, kIdNew, m_new);
    DDX_Control(dx, kIdOpen, m_open);
    DDX_Control(dx, kIdDelete, m_delete);
    DDX_Control(dx, kIdAlter, m_alter);
    // The texts are only read from the lists; loading an empty text would
    // take the selection away.
    if (dx->m_bSaveAndValidate) {
        DDX_LBString(dx, kIdObjectList, m_objectText);
        DDX_LBString(dx, kIdTypeList, m_typeText);
    }
}

void CDataView::OnInitialUpdate() {
    CFormView::OnInitialUpdate();
    // The frame shrinks to the form; it never grows for it.
    if (CFrameWnd* frame = GetParentFrame()) {
        RECT client{}, outer{};
        GetClientRect(&client);
        frame->GetWindowRect(&outer);
        SIZE form = GetTotalSize();
        // The surplus of the client area over the form is taken off the outer frame: a client 600
        // wide with a form of 500 makes the frame 100 narrower. A negative difference counts as 0.
        int dx = client.right - form.cx, dy = client.bottom - form.cy;
        if (dx > 0 || dy > 0)
            SetWindowPos(frame->m_hWnd, 0, 0, 0, outer.right - outer.left - (dx > 0 ? dx : 0),
                         outer.bottom - outer.top - (dy > 0 ? dy : 0), SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    }
    m_initialized = true;
    // This stream lives as long as the window and carries the drop statements of OnDelete; the
    // lists are read through short-lived streams of their own.
    if (!m_stream.exists) m_stream.Create("DataObjects", 0);
    FillTypes();
    m_typeText.clear();
    m_objectIndex = -1;
    // The object list is not filled here. The flag leaves that to OnActivateView, which also
    // demands m_initialized and a live connection.
    App().m_objectsChanged = 1;
    UpdateButtons();
}

void CDataView::FillTypes() {
    const std::string& dbms = App().m_info.dbmsName;
    m_types.ResetContent();
    if (IsMakerDbms(dbms)) {
        for (const char* word : {"Databases", "Indexes", "Tables", "Views", "Schemas", "Users"})
            m_types.AddString(word);
        // The list box sorts, so after the loop the entries stand as Databases, Indexes, Schemas,
        // Tables, Users, Views, whatever order they were added in. The position becomes the item
        // data and later m_currentType, so the kType constants must follow this alphabetical
        // order.
        for (int i = 0; i < 6; ++i) m_types.SetItemData(i, i);
    } else {
        m_types.AddString("Indexes");
        m_types.AddString("Tables");
        // A driver whose name begins with DBASE gets no Views entry, and the item data for index 2
        // must then not be set either.
        bool views = dbms.compare(0, 5, "DBASE") != 0;
        if (views) m_types.AddString("Views");
        m_types.SetItemData(0, kTypeIndexes);
        m_types.SetItemData(1, kTypeTables);
        if (views) m_types.SetItemData(2, kTypeViews);
    }
    // With the maker's engine and no database chosen the databases come first; in other cases the
    // list starts at the tables.
    bool databases = IsMakerDbms(dbms) && App().m_info.database.empty();
    // SetCurSel does not send LBN_SELCHANGE, so m_currentType is set by hand below.
    m_types.SetCurSel(m_types.FindStringExact(-1, databases ? "Databases" : "Tables"));
    m_currentType = databases ? kTypeDatabases : kTypeTables;
}

void CDataView::OnActivateView(bool activate, CView* activated, CView* deactivated) {
    CFormView::OnActivateView(activate, activated, deactivated);
    if (!activate) return;
    CNarvelApp& app = App();
    if (m_initialized && app.m_objectsChanged && app.IsConnected()) {
        // Read before the refill, because FillObjects empties the list and selects its first
        // entry.
        int index = m_objects.GetCurSel();
        FillObjects();
        int count = m_objects.GetCount();
        if (index < 0) index = 0;
        // If entry 4 was selected and 3 entries are left, the last one, 2, is selected. With an
        // empty list this gives -1, and the branch below handles that.
        if (index > count - 1) index = count - 1;
        if (count > 0) {
            m_objects.SetCurSel(index);
            m_objectIndex = static_cast<int16_t>(index);
        } else {
            m_objectIndex = -1;
        }
        UpdateButtons();
        // Cleared only after the refill, so while there is no connection the request stays pending
        // for a later activation.
        app.m_objectsChanged = 0;
    }
    if (CMainFrame* main = app.MainFrame()) main->SwitchToolbar(3);
}

void CDataView::OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) {
    // The view's own hints are finished here and do not reach the base class; anything else does.
    switch (hint) {
    case kHintRefreshObjects:
        FillObjects();
        return;
    case kHintSavePlacement:
        SavePlacement();
        return;
    case kHintRestorePlacement:
        RestorePlacement();
        return;
    default:
        CFormView::OnUpdate(sender, hint, hintObject);
    }
}

void CDataView::SavePlacement() {
    CNarvelApp& app = App();
    // A missing setting counts as FALSE, so the placement is saved only after the user has asked
    // for it.
    if (SameNoCase(app.GetProfileString("UI Options", "SaveSettingsOnExit", "FALSE"), "FALSE")) return;
    CFrameWnd* frame = GetParentFrame();
    if (!frame) return;
    RECT r{};
    frame->GetWindowRect(&r);
    char text[80];
    // The order of the fields is what RestorePlacement reads back: minimised, left, top, right,
    // bottom. Five numbers of up to 11 characters and the separators need 63 characters, so 80 are
    // enough.
    std::snprintf(text, sizeof text, "%d, %d, %d, %d, %d", IsIconic(frame->m_hWnd) ? 1 : 0, static_cast<int>(r.left),
                  static_cast<int>(r.top), static_cast<int>(r.right), static_cast<int>(r.bottom));
    app.WriteProfileString("UI Options", "DataObjects", text);
}

void CDataView::RestorePlacement() {
    std::string value = App().GetProfileString("UI Options", "DataObjects", "");
    if (value.empty()) return;
    int minimised = 0, left = 0, top = 0, right = 0, bottom = 0;
    // Only the first field has to be readable. A value such as "1, 10, 20, 300, 200" minimises the
    // frame, and one beginning with 0 leaves it as it is.
    if (std::sscanf(value.c_str(), "%d, %d, %d, %d, %d", &minimised, &left, &top, &right, &bottom) >= 1 &&
        minimised != 0)
        if (CFrameWnd* frame = GetParentFrame()) frame->ShowWindow(SW_SHOWMINIMIZED);
}

// ---------------------------------------------------------------- lists

void CDataView::OnSelchangeTypes() {
    int sel = m_types.GetCurSel();
    // The type comes from the item data and not from the list position, because lists of other
    // engines lack some types. Without a selection it is kTypeNone, and FillObjects then leaves
    // the object list as it was.
    m_currentType = sel >= 0 ? static_cast<int16_t>(m_types.GetItemData(sel)) : kTypeNone;
    FillObjects();
    m_objectIndex = static_cast<int16_t>(m_objects.GetCurSel());
    UpdateButtons();
    // The list has just been filled for this type, so the next activation need not do it again.
    App().m_objectsChanged = 0;
    App().SetStatusText("");
}

void CDataView::OnSelchangeObjects() {
    App().m_objectsChanged = 0;
    m_objectIndex = static_cast<int16_t>(m_objects.GetCurSel());
    // Brings m_objectText up to date with the new selection for the commands.
    UpdateData(true);
    UpdateButtons();
    App().SetStatusText("");
}

void CDataView::OnDblclkObjects() {
    // Double-clicking opens only what can be browsed. A user is opened with the button, which
    // leads to the user dialog.
    if (m_currentType == kTypeTables || m_currentType == kTypeViews) OnOpen();
}

void CDataView::SelectAfterFill() {
    if (m_objects.GetCount() > 0) m_objects.SetCurSel(0);
}

// Fills the object list for m_currentType by one of three ways: the administration library for
// databases, the statistics of each table for indexes of other engines, or a single catalog query
// for the rest. The caller has to refresh m_objectIndex and the buttons afterwards.
void CDataView::FillObjects() {
    // Windows closing at a disconnect activate this one after the detach.
    if (m_busy || !App().IsConnected()) return;
    // Keeps a nested call, for example from an activation during the fill, from starting a second
    // one. Each way out below must clear the flag and call UpdateAppMode, or the list would never
    // be filled again.
    m_busy = true;
    CNarvelApp& app = App();
    const ConnectionInfo& info = app.m_info;
    bool maker = IsMakerDbms(info.dbmsName);
    SetAppMode(1);
    if (m_currentType == kTypeDatabases) {
        WaitCursor wait;
        m_objects.SendMessage(WM_SETREDRAW, FALSE);
        m_objects.ResetContent();
        FillDatabases();
        SelectAfterFill();
        m_objects.SendMessage(WM_SETREDRAW, TRUE);
        m_objects.Invalidate();
        UpdateData(true);
        app.UpdateAppMode();
        m_busy = false;
        return;
    }
    if (m_currentType == kTypeIndexes && !maker) {
        FillIndexesByStatistics();
        app.UpdateAppMode();
        m_busy = false;
        return;
    }

    std::string request;
    // The catalog result for tables and views has the owner in column 2 and the name in column 3;
    // cases with another layout change nameColumn.
    int16_t kind = kKindTables, nameColumn = 3;
    const std::string& schema = info.schema;
    // The request has four fields separated by commas, the last being the object type. The filter
    // replaces the first three and so has to bring its own two commas: ",OWNER," gives
    // ,OWNER,,"'TABLE'".
    std::string tables =
        app.m_tablesFilter.empty() ? std::string(",,,\"'TABLE'\"") : app.m_tablesFilter + ",\"'TABLE'\"";
    switch (m_currentType) {
    case kTypeIndexes:
        request =
            "SELECT CAST ( t3.sys_reserved_txt As VarChar(128)) As TABLE_QUALIFIER, t3.Sys_Schema_Name, "
            "t2.Sys_Table_Name, t1.sys_Constraint_Name from  Defn_Schema.sys_table_column_constraint t1,  "
            "Defn_Schema.sys_tables t2, Defn_Schema.sys_schema t3 Where ";
        // The schema name goes into a literal: its apostrophes are doubled.
        request += schema.empty() ? std::string(" t3.Sys_Schema_Id > 2 AND ")
                                  : " t3.Sys_Schema_Name = '" + LiteralText(schema) + "' AND t3.sys_Schema_Id > 2 AND ";
        request +=
            " t2.Sys_Schema_ID = t3.Sys_Schema_Id  And t2.sys_table_ID  = t1.Sys_Table_Id  And T1.Sys_Column_Position "
            "<> 1 ";
        // This is a select statement, not a catalog request, so the kind changes with it. Its
        // columns are qualifier, schema, table and index, which puts the index name in column 4
        // and the table in column 3.
        kind = kKindSelect;
        nameColumn = 4;
        break;
    case kTypeSchemas:
        request = info.database + ",'%',";
        nameColumn = 2;
        break;
    case kTypeTables:
        request = maker ? info.database + "," + schema + ",,\"'TABLE'\"" : tables;
        break;
    case kTypeUsers:
        request = " Select Sys_User_Or_Group_Name from Defn_Schema.sys_user ";
        kind = kKindSelect;
        nameColumn = 1;
        break;
    case kTypeViews:
        request = maker ? info.database + "," + schema + ",,\"'VIEW'\"" : std::string(",,,\"'VIEW'\"");
        break;
    default:
        app.UpdateAppMode();
        m_busy = false;
        return;
    }

    WaitCursor wait;
    m_objects.SendMessage(WM_SETREDRAW, FALSE);
    m_objects.ResetContent();
    CDataStreamObject fill;
    char name[kNameBuffer] = {}, table[kNameBuffer] = {}, owner[kNameBuffer] = {};
    int32_t nameInd = 0, tableInd = 0, ownerInd = 0;
    // Only these types have an owner in column 2, and a driver that reports an owner length of 0
    // has no owners to show.
    bool withOwner = (m_currentType == kTypeIndexes || m_currentType == kTypeTables || m_currentType == kTypeViews) &&
                     info.maxOwnerName > 0;
    if (fill.Create("FillDataObjects", 0) >= 0) {
        // The order is build, bind, open: the columns are bound to the local buffers before the
        // first record is read, and the buffers outlive the stream's use.
        bool ok = fill.BuildForDatabase(request.c_str(), kind, app.m_appObject.database, kCatalogOptions) >= 0;
        if (ok) {
            fill.BindColumn(nameColumn, name, kNameBuffer, &nameInd, kCharTarget);
            if (m_currentType == kTypeIndexes) fill.BindColumn(3, table, kNameBuffer, &tableInd, kCharTarget);
            if (withOwner) fill.BindColumn(2, owner, kNameBuffer, &ownerInd, kCharTarget);
            ok = fill.Open("") >= 0;
        }
        // Remembers that the stream was opened, so that Close is called only then. A failed build
        // or open falls through to an empty list.
        bool built = ok;
        for (int32_t row = 1; ok; ++row) {
            // Emptied for each record, so a column that is not bound or not written cannot show
            // the text of the record before.
            name[0] = table[0] = owner[0] = '\0';
            if (fill.ReadRecord(row) < 0) break;
            // A negative indicator marks a null value, whose buffer must not be read as text.
            std::string n = nameInd < 0 ? "" : name, t = tableInd < 0 ? "" : table, o = ownerInd < 0 ? "" : owner;
            // With a schema given by the connection each entry belongs to it, so the prefix is
            // left out. Without one an index appears as SALES.ORDERS.IDX1 and a table as
            // SALES.ORDERS.
            if (!schema.empty()) o.clear();
            TrimTrailingBlanks(&n);
            TrimTrailingBlanks(&o);
            TrimTrailingBlanks(&t);
            std::string entry;
            if (m_currentType == kTypeIndexes)
                entry = (o.empty() ? "" : o + ".") + t + "." + n;
            else if (m_currentType == kTypeTables || m_currentType == kTypeViews)
                entry = (o.empty() ? "" : o + ".") + n;
            else
                entry = n;
            m_objects.AddString(entry.c_str());
            fill.Fetch(0, 0);
        }
        if (built) fill.Close();
        fill.DeleteStream();
    }
    SelectAfterFill();
    m_objects.SendMessage(WM_SETREDRAW, TRUE);
    m_objects.Invalidate();
    UpdateData(true);
    app.UpdateAppMode();
    m_busy = false;
}

// Lists the indexes of engines without the maker's system tables. One stream walks over the tables
// and a second one is rebuilt for each table to read its statistics. FillObjects has already set
// the busy flag and clears it afterwards.
void CDataView::FillIndexesByStatistics() {
    CNarvelApp& app = App();
    const ConnectionInfo& info = app.m_info;
    m_objects.SendMessage(WM_SETREDRAW, FALSE);
    m_objects.ResetContent();
    WaitCursor wait;
    CDataStreamObject tables, indexes;
    std::string request =
        app.m_tablesFilter.empty() ? std::string(",,,\"'TABLE'\"") : app.m_tablesFilter + ",\"'TABLE'\"";
    char owner[kNameBuffer] = {}, table[kNameBuffer] = {}, index[kNameBuffer] = {}, type[kNameBuffer] = {};
    char position[11] = {};
    int32_t ownerInd = 0, tableInd = 0, indexInd = 0, typeInd = 0, positionInd = 0;
    // The steps stop at the first failure, so either stream may be missing later; the cleanup at
    // the end therefore asks each for exists.
    if (tables.Create("ObjTblList", 0) >= 0 && indexes.Create("ObjIdxList", 0) >= 0 &&
        tables.BuildForDatabase(request.c_str(), kKindTables, app.m_appObject.database, kCatalogOptions) >= 0 &&
        tables.Open("") >= 0) {
        tables.BindColumn(2, owner, kNameBuffer, &ownerInd, kCharTarget);
        tables.BindColumn(3, table, kNameBuffer, &tableInd, kCharTarget);
        for (int32_t row = 1;; ++row) {
            owner[0] = table[0] = '\0';
            if (tables.ReadRecord(row) < 0) break;
            std::string o = ownerInd < 0 ? "" : owner, t = tableInd < 0 ? "" : table;
            TrimTrailingBlanks(&o);
            TrimTrailingBlanks(&t);
            // The request holds an empty qualifier, the owner and the table: ",SALES,ORDERS", or
            // ",,ORDERS" when the driver has no owners.
            std::string statistics = "," + (info.maxOwnerName > 0 ? o : std::string()) + "," + t;
            if (indexes.BuildForDatabase(statistics.c_str(), kKindStatistics, app.m_appObject.database,
                                         kCatalogOptions) < 0)
                break;
            // A table without an index has no statistics to open: the
            // tables after it are listed all the same.
            bool opened = indexes.Open("") >= 0;
            if (opened) {
                indexes.BindColumn(6, index, kNameBuffer, &indexInd, kCharTarget);
                indexes.BindColumn(7, type, kNameBuffer, &typeInd, kCharTarget);
                indexes.BindColumn(8, position, sizeof position, &positionInd, kCharTarget);
            }
            for (int32_t stat = 1; opened; ++stat) {
                index[0] = type[0] = position[0] = '\0';
                if (indexes.ReadRecord(stat) < 0) break;
                // A table statistic, or a later column of an index.
                bool skip = std::atoi(type) == 0 || std::atoi(position) > 1 || indexInd < 0;
                if (!skip) {
                    std::string i = index;
                    TrimTrailingBlanks(&i);
                    std::string entry = (info.maxOwnerName > 0 && !o.empty() ? o + "." : "") + t + "." + i;
                    m_objects.AddString(entry.c_str());
                }
                indexes.Fetch(0, 0);
            }
            // The stream is closed before the next round builds a new request on it.
            indexes.Close();
            tables.Fetch(0, 0);
        }
    }
    SelectAfterFill();
    m_objects.SendMessage(WM_SETREDRAW, TRUE);
    m_objects.Invalidate();
    if (tables.exists) {
        tables.Close();
        tables.DeleteStream();
    }
    if (indexes.exists) indexes.DeleteStream();
}

// Asks the administration library for the catalogs, since no query is run for this list. If the
// library or its entry cannot be had, a message appears and no databases are added.
void CDataView::FillDatabases() {
    DbaLibrary dba;
    if (!dba.Loaded()) {
        ErrorBox(kLoadError, 0);
        return;
    }
    m_objects.ResetContent();
    auto getCatalog = dba.Entry<OrvaGetCatalogFn>("OrvaGetCatalog");
    if (!getCatalog) {
        ErrorBox(kLoadError, 0);
        return;
    }
    if (getCatalog(nullptr, nullptr, kCatalogBegin) >= 0) {
        for (;;) {
            // The buffers are cleared for each call, and the last byte of the name is forced to
            // zero below, so a name that fills its buffer still ends there.
            char name[31] = {}, directory[257] = {};
            if (getCatalog(name, directory, kCatalogNext) < 0) break;
            name[sizeof name - 1] = '\0';
            std::string n = name;
            TrimTrailingBlanks(&n);
            m_objects.AddString(n.c_str());
        }
    }
    // The listing is ended after a failed begin as well as after the last name.
    getCatalog(nullptr, nullptr, kCatalogEnd);
}

// Works from m_currentType and m_objectIndex, so a caller that refilled the list must update the
// index first. An index past the end of the list counts as no selection.
void CDataView::UpdateButtons() {
    const ConnectionInfo& info = App().m_info;
    bool maker = IsMakerDbms(info.dbmsName);
    int16_t type = m_currentType;
    bool typeSelected = type != kTypeNone;
    bool objectSelected = m_objectIndex >= 0 && m_objectIndex < m_objects.GetCount();
    // Databases, schemas and users can be created only on the maker's engine; the other types on
    // each engine.
    bool newOn = typeSelected && (maker || (type != kTypeDatabases && type != kTypeSchemas && type != kTypeUsers));
    bool alterOn = objectSelected && type == kTypeTables;
    bool openOn = objectSelected && (type == kTypeTables || type == kTypeViews || (maker && type == kTypeUsers));
    bool deleteOn = objectSelected;
    if (maker && type == kTypeUsers) {
        // Only the account named system, in any letter case, may add and delete users. Another
        // user can merely open the entry that carries his own name.
        if (!SameNoCase(info.user, "system")) {
            newOn = deleteOn = false;
            openOn = objectSelected && SameNoCase(m_objects.GetText(m_objectIndex), info.user);
        } else {
            // This also enables Delete without a selection; OnDelete then finds an empty text and
            // stops.
            newOn = deleteOn = true;
        }
    }
    m_new.EnableWindow(newOn);
    m_alter.EnableWindow(alterOn);
    m_open.EnableWindow(openOn);
    m_delete.EnableWindow(deleteOn);
}

// ---------------------------------------------------------------- commands

void CDataView::OnNew() {
    CNarvelApp& app = App();
    app.SetStatusText("");
    app.m_objectsChanged = 0;
    DataObjectDialogs& hooks = DataObjectHooks();
    switch (m_currentType) {
    case kTypeDatabases:
        if (hooks.createDatabase) hooks.createDatabase(this);
        break;
    case kTypeIndexes:
        if (hooks.indexDesign) hooks.indexDesign(this);
        break;
    case kTypeSchemas: {
        CCreateSchemaDlg dialog(this);
        // A cancelled schema or view dialog leaves without a refill, since nothing was created.
        // The dialogs run through the hooks are followed by a refill whatever they return.
        if (dialog.DoModal() != IDOK) return;
        break;
    }
    case kTypeTables:
        if (hooks.tableDesign) hooks.tableDesign(this, "", "");
        break;
    case kTypeUsers:
        if (hooks.userDefinition) hooks.userDefinition(this, "");
        break;
    case kTypeViews: {
        CViewDesignDlg dialog(this);
        if (dialog.DoModal() != IDOK) return;
        break;
    }
    default:
        AfxMessageBox("One of the above types should be selected before choosing this option ", MB_OK);
        return;
    }
    FillObjects();
    // The refill has moved the selection to the first entry, or to none in an empty list, and the
    // buttons go by this index.
    m_objectIndex = static_cast<int16_t>(m_objects.GetCurSel());
    UpdateButtons();
}

void CDataView::OnOpen() {
    UpdateData(true);
    CNarvelApp& app = App();
    if (m_currentType == kTypeUsers) {
        if (DataObjectHooks().userDefinition) DataObjectHooks().userDefinition(this, m_objectText);
        return;
    }
    app.m_objectsChanged = 0;
    if (m_objectText.empty()) return;
    size_t dot = m_objectText.find_last_of('.');
    // The form's name comes from the part after the last dot, turned into an identifier, so the
    // owner plays no part in it. It has to be made the same way each time, because the search for
    // an open form below goes by it.
    std::string window = MakeIdentifier(dot == std::string::npos ? m_objectText : m_objectText.substr(dot + 1));
    intptr_t form = 0;
    // An existing form is brought to the front instead of opening a second one of the same name.
    // If no document with a frame is found for it, the method goes on and opens a window.
    if (KVGETHANDLE(KVGETAPPHAND(), window.c_str(), &form, kFormKind) >= 0) {
        // The form of that window is open: its window gets the focus.
        for (CDocument* d : app.m_resultTemplate ? app.m_resultTemplate->Documents() : std::vector<CDocument*>{})
            if (auto* doc = dynamic_cast<CSplitDoc*>(d); doc && SameNoCase(doc->GetWindowName(), window))
                if (!doc->Views().empty())
                    if (CFrameWnd* frame = doc->Views().front()->GetParentFrame(); frame && app.MainFrame()) {
                        app.MainFrame()->MDIActivate(frame);
                        return;
                    }
    }
    // The list shows bare names; they are quoted part by part only for the statement, while the
    // window title keeps the text as listed.
    std::string quoted =
        QuoteCatalogName(m_objectText, app.m_info.quote, IdentifierQuote(app.m_appObject.database.GetName()));
    bool view = m_currentType == kTypeViews;
    app.OpenBrowseWindow(window, (view ? "Browse View - " : "Browse Table - ") + m_objectText,
                         "Select * from " + quoted, view);
}

void CDataView::OnAlter() {
    UpdateData(true);
    std::string schema, table;
    SplitAtLastDot(m_objectText, &schema, &table);
    // The split leaves both parts empty for an entry without a dot; the table then belongs to the
    // schema of the connection.
    if (m_objectText.find('.') == std::string::npos) {
        schema = App().m_info.schema;
        table = m_objectText;
    }
    // Kept aside because the refill reads the list again and overwrites m_objectText.
    std::string entry = m_objectText;
    if (DataObjectHooks().tableDesign) DataObjectHooks().tableDesign(this, schema, table);
    FillObjects();
    int found = m_objects.FindStringExact(-1, entry.c_str());
    // The entry may come back without its owner, so the bare table name is tried next. If neither
    // is found, the first entry stays selected.
    if (found < 0) found = m_objects.FindStringExact(-1, table.c_str());
    if (found >= 0) m_objects.SetCurSel(found);
    m_objectIndex = static_cast<int16_t>(m_objects.GetCurSel());
    UpdateData(true);
    UpdateButtons();
}

// Databases and users go through the administration library and leave early. For the other types
// the switch only prepares the question, the statement and the status text, and the common end
// asks, logs and runs them. The entry leaves the list only after success.
void CDataView::OnDelete() {
    UpdateData(true);
    CNarvelApp& app = App();
    const ConnectionInfo& info = app.m_info;
    app.m_objectsChanged = 0;
    std::string confirm = " Deleteing ", statement, status;
    std::string entry = m_objectText;
    std::string driverQuote = IdentifierQuote(app.m_appObject.database.GetName());
    auto quote = [&](const std::string& name) { return QuoteCatalogName(name, info.quote, driverQuote); };
    auto finish = [this] {
        m_objectIndex = static_cast<int16_t>(m_objects.GetCurSel());
        UpdateButtons();
    };
    auto ask = [this](const std::string& text) {
        return ::MessageBox(m_hWnd, text.c_str(), "Delete Confirmation", MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
    };
    auto removeEntry = [this, &app](const std::string& text) {
        int sel = m_objects.GetCurSel();
        if (sel >= 0) {
            // Takes out the one entry instead of querying again. The selection stays at the same
            // position, which is now the next entry; after deleting entry 4 of 0 to 4 it moves to
            // 3, and an emptied list gets none.
            m_objects.DeleteString(sel);
            int count = m_objects.GetCount();
            if (sel >= count) sel = count - 1;
            if (sel >= 0) m_objects.SetCurSel(sel);
        }
        app.SetStatusText(text);
    };
    if (entry.empty()) {
        finish();
        return;
    }

    switch (m_currentType) {
    case kTypeDatabases:
        // The order of the condition matters: nothing is deleted unless the question was answered
        // with OK.
        if (ask(confirm + "Database " + entry) && DeleteDatabase(entry) >= 0)
            removeEntry("Database " + entry + " Deleted ");
        finish();
        return;
    case kTypeUsers:
        if (ask(confirm + "User " + entry) && DeleteUser(entry) >= 0) removeEntry("User " + entry + " Deleted");
        finish();
        return;
    case kTypeIndexes: {
        confirm += "Index ";
        std::string tablePart, indexPart;
        SplitAtLastDot(entry, &tablePart, &indexPart);
        if (IsMakerDbms(info.dbmsName)) {
            // For SALES.ORDERS.IDX1 the maker's engine gets "Drop Index IDX1 FROM SALES.ORDERS",
            // the schema-based engines below "Drop Index SALES.IDX1", and the others "Drop Index
            // SALES.ORDERS.IDX1", each part quoted where needed.
            statement = "Drop Index " + quote(indexPart) + " FROM " + quote(tablePart);
        } else if (info.dbmsName == "PostgreSQL" || info.dbmsName == "SQLite") {
            // Index names belong to the schema there, not to the table.
            std::string owner, table;
            SplitAtLastDot(tablePart, &owner, &table);
            // A table part without a dot gives an empty owner, and the index is then named without
            // a prefix.
            statement = "Drop Index " + (owner.empty() ? "" : quote(owner) + ".") + quote(indexPart);
        } else {
            statement = "Drop Index " + quote(tablePart) + "." + quote(indexPart);
        }
        status = "Index " + entry + " Deleted";
        confirm += quote(indexPart);
        break;
    }
    case kTypeTables:
        confirm += "Table " + quote(entry);
        statement = "Drop Table " + quote(entry);
        status = "Table " + quote(entry) + " Deleted";
        break;
    case kTypeViews:
        confirm += "View " + quote(entry);
        statement = "Drop View " + quote(entry);
        status = "View " + entry + " Deleted";
        break;
    case kTypeSchemas:
        if (entry == info.schema) {
            AfxMessageBox("Cannot Delete Current Schema", MB_OK | MB_ICONSTOP);
            finish();
            return;
        }
        // Cascade takes the schema's contents along, which is why the schema in use is refused
        // before.
        statement = "Drop Schema " + quote(entry) + "  Cascade ";
        status = "Schema " + entry + " Deleted";
        confirm += " Schema " + entry;
        break;
    default:
        finish();
        return;
    }
    if (ask(confirm)) {
        // Logged before it runs, so a statement that fails is in the log too.
        app.LogStatement(statement);
        // For a statement of this kind a successful build counts as the deletion; no open follows.
        if (m_stream.BuildForDatabase(statement.c_str(), kKindStatement, app.m_appObject.database, kStatementOptions) >=
            0)
            removeEntry(status);
    }
    finish();
}

// Returns 1 for success and -1 for each failure, after showing a message, so the caller has only
// the sign to test. The database in use is refused before the library is loaded.
int16_t CDataView::DeleteDatabase(const std::string& name) {
    if (name == App().m_info.database) {
        AfxMessageBox("Cannot delete current catalog", MB_OK | MB_ICONSTOP);
        return -1;
    }
    DbaLibrary dba;
    auto deleteCatalog = dba.Entry<DbaDeleteCatalogFn>("DbaDeleteCatalog");
    // A library without the entry is as good as none: nothing is removed.
    if (!deleteCatalog) {
        ErrorBox(kLoadError, 0);
        return -1;
    }
    int16_t rc = deleteCatalog(name.c_str(), App().m_info.user.c_str());
    if (rc >= 0) return 1;
    std::string text;
    // The library's negative results are turned into texts; a code not listed here gets the
    // general message.
    switch (rc) {
    case -7:
        text = "No Permision to Delete Database";
        break;
    case -6:
        text = "Internal Error : Error accessing catalogs";
        break;
    case -5:
        text = "Database has schemas.  All schemas in database should be deleted before deleting the Database";
        break;
    case -4:
        text = "Internal Error : Catalog file datsp.dat or datsp.idx not found";
        break;
    case -3:
        text = "Database " + name + " not found ";
        break;
    case -2:
        text = "Error modifying catalogs";
        break;
    default:
        text = "Delete Database Failed ";
        break;
    }
    ErrorBox(text);
    return -1;
}

int16_t CDataView::DeleteUser(const std::string& name) {
    if (name == App().m_info.user) {
        AfxMessageBox("Cannot Delete Current User. Logout and login as some other user to delete ",
                      MB_OK | MB_ICONSTOP);
        return -1;
    }
    // The built-in accounts are refused in any letter case, so SYSTEM is protected like System.
    if (SameNoCase(name, "System") || SameNoCase(name, "System_User")) {
        AfxMessageBox("No Permission to delete system users", MB_OK | MB_ICONSTOP);
        return -1;
    }
    DbaLibrary dba;
    auto deleteUser = dba.Entry<DbaDeleteUserFn>("DbaDeleteUser");
    if (!deleteUser) {
        ErrorBox(kLoadError, 0);
        return -1;
    }
    // Of the failures only -3 has a text of its own. As in DeleteDatabase, the caller sees just 1
    // or -1.
    int16_t rc = deleteUser(name.c_str());
    if (rc >= 0) return 1;
    ErrorBox(rc == -3 ? "User name not found" : "Delete User Failed ");
    return -1;
}

// ---------------------------------------------------------------- messages

LRESULT CDataView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CTLCOLOR) {
        // In the 16-bit form of this message the high word of lParam tells the kind of control and
        // wParam is its device context.
        int kind = HIWORD(static_cast<DWORD>(lParam));
        if (kind == CTLCOLOR_DLG || kind == CTLCOLOR_STATIC) {
            SetBkColor(static_cast<HDC>(wParam), RGB(192, 192, 192));
            // The returned brush paints the background and has to match the text background set
            // above. It is a stock object, so nobody has to delete it.
            return static_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH));
        }
    }
    if (msg == WM_CLOSE) {
        // The window of a connection only goes with File Disconnect.
        if (CFrameWnd* frame = GetParentFrame()) frame->PostMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
        // Returning 0 without the base class keeps the window from being destroyed; the posted
        // command only minimises its frame.
        return 0;
    }
    return CFormView::WindowProc(msg, wParam, lParam);
}

void CDataView::OnDestroy() {
    // The stream goes while the window is still being taken down, before the base class does its
    // part. DeleteStream clears exists, so the destructor does not repeat it.
    if (m_stream.exists) m_stream.DeleteStream();
    CFormView::OnDestroy();
}

}  // namespace narvel
