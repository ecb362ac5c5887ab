// The query windows and the query-builder template window, and Build Query
// and the query files of the application.
#include "query_frame.h"

#include <strings.h>
#include <cstring>

#include "kvlib/app.h"
#include "kvlib/database.h"
#include "kvlib/streams.h"
#include "kvlib/trace.h"
#include "narvel_app.h"
#include "resources.h"
#include "win/commdlg.h"
#include "win/menus.h"

namespace narvel {

// Hosts the query builder in two kinds of MDI child: a bare frame that Create makes, and a
// document view that starts on an update hint. Both take the shared stream from BuilderStream and
// pass it to RunBuilder with a file name buffer of their own, and from then on steer the builder
// with WM_COMMAND numbers sent to their own window. Save and Show SQL are sent, because the code
// after them uses the outcome; Close, Add Table and Expression are posted. The menu, accelerators,
// window number and database name are class-wide, so FreeShared must reset them when the program
// ends.
IMPLEMENT_DYNCREATE(CVqbDoc, CDocument)
IMPLEMENT_DYNCREATE(CVqbView, CView)
IMPLEMENT_DYNCREATE(CVqbFrame, CMDIChildWnd)

namespace {

// The builder's own commands (WM_COMMAND, lParam 0, to its window).
constexpr WPARAM kBuilderSave = 2026, kBuilderSaveAs = 2027, kBuilderOptions = 2028, kBuilderAddTable = 2029,
                 kBuilderExpression = 2030, kBuilderShowSql = 2031, kBuilderClose = 2033;
constexpr DWORD kQueryWindowStyle = 0x50CF0000;
constexpr int16_t kKindDataStream = 102;

// Compares byte by byte apart from letter case, so "Orvanta" and "ORVANTA" count as one database
// name.
bool EqualNoCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// The stream this program made last, for when the look-up by name does not
// reach it: a plain name is looked up among the current form's streams.
RtHandle g_madeStream = 0;

// The shared builder stream: looked up by name, made when missing.
RtHandle BuilderStream() {
    // Three steps in a fixed order: the look-up by name, then the remembered handle if it still
    // verifies, then a new stream. Making one before trying g_madeStream would leave a second
    // stream of the same name whenever the look-up misses. The remembered handle changes only on
    // success; after a failed creation the caller gets what the call left in `created`, which
    // starts at 0.
    intptr_t handle = 0;
    KVGETHANDLE(KVGETAPPHAND(), kBuilderStream, &handle, kKindDataStream);
    if (handle) return static_cast<RtHandle>(handle);
    if (g_madeStream && KVVERIFYHANDLE(g_madeStream) == 0) return g_madeStream;
    RtHandle created = 0;
    if (KVCREATEDATASTREAM(KVGETAPPHAND(), kBuilderStream, 0, 0, &created) >= 0) g_madeStream = created;
    return created;
}

// Yields 0 when there is no application object, and RunBuilder passes that 0 on unchanged.
uint16_t SqlEditWindow() {
    CNarvelApp* app = NarvelApp();
    return app ? app->m_hSqlEdit : 0;
}

// Both callers pass a member array as `path`, not a local, so the pointer stays good after this
// call has returned. Keep it that way, since the builder goes on living in the window.
void RunBuilder(HWND window, RtHandle stream, char* path, uint16_t size, const char* database) {
    HGLOBAL query = 0;
    KVQBERUN(window, stream, path, size, database, SqlEditWindow(), 0, &query, 0, 0);
    // A builder in a window hands its text to the SQL window, not back here.
    if (query) GlobalFree(query);
}

// Null and empty names are dropped here, so callers may pass the path of an untitled document
// without checking it.
void AddRecent(const char* name) {
    if (name && *name && AfxGetApp()) AfxGetApp()->AddToRecentFileList(name);
}

}  // namespace

void ShowSqlOfBuilder(HWND builder) {
    ::SendMessage(builder, WM_COMMAND, kBuilderShowSql, 0);
    // The command above was sent, not posted, so the builder has handled it before the edit
    // control is examined. The handle may outlive its window, hence IsWindow before the length is
    // asked; an empty control leaves the builder's window in front.
    CNarvelApp* app = NarvelApp();
    if (!app || !app->m_hSqlEdit || !IsWindow(app->m_hSqlEdit) || GetWindowTextLength(app->m_hSqlEdit) == 0) return;
    // The edit control is a child of the SQL window, and WM_MDIACTIVATE needs the MDI child
    // itself, so the parent frame is looked up first.
    CWnd* edit = CWnd::FromHandle(app->m_hSqlEdit);
    CFrameWnd* frame = edit ? edit->GetParentFrame() : nullptr;
    if (CMainFrame* main = app->MainFrame(); main && frame)
        ::SendMessage(main->m_hWndMDIClient, WM_MDIACTIVATE, frame->m_hWnd, 0);
}

// ---------------------------------------------------------------- query window

CQueryFrame::CQueryFrame() {
    MapCommand(ID_FILE_NEW, &CQueryFrame::OnFileNew);
    MapCommand(ID_FILE_OPEN, &CQueryFrame::OnFileOpen);
    MapCommand(ID_FILE_CLOSE, &CQueryFrame::OnFileClose);
    MapCommand(ID_FILE_SAVE, &CQueryFrame::OnFileSave);
    MapCommand(ID_FILE_SAVE_AS, &CQueryFrame::OnFileSaveAs);
    MapCommand(kCmdQueryAddTable, &CQueryFrame::OnAddTable);
    MapCommand(kCmdQueryExpression, &CQueryFrame::OnExpression);
    MapCommand(kCmdQueryOptions, &CQueryFrame::OnOptions);
    MapCommand(kCmdQueryShowSql, &CQueryFrame::OnShowSql);
    MapUpdate(kCmdQueryShowSql, &CQueryFrame::OnUpdateShowSql);
    // One handler serves all the recent-file entries; it gets the command id and uses it to find
    // the menu text.
    MapCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE4, &CQueryFrame::OnOpenRecentFile);
}

void CQueryFrame::FreeShared() {
    // IsMenu guards against destroying a handle that the window system has already dropped. The
    // accelerators need no such call, because a table loaded from resources is released by the
    // system.
    if (s_menu && IsMenu(s_menu)) DestroyMenu(s_menu);
    s_menu = 0;
    s_accel = 0;
    // A program started again in the same process begins where a program
    // begins.
    s_windowNumber = 0;
    s_builderDatabase = kDefaultBuilderDatabase;
    // A handle number kept from an earlier run could pass KVVERIFYHANDLE in the next one while
    // naming another object.
    g_madeStream = 0;
}

bool CQueryFrame::Create(const char* file, const char* database) {
    HINSTANCE inst = AfxGetInstanceHandle();
    // The window system forgets menus with its reset; load again then.
    if (!s_menu || !IsMenu(s_menu)) {
        s_menu = LoadMenu(inst, MAKEINTRESOURCE(kQueryTemplate));
        s_accel = LoadAccelerators(inst, MAKEINTRESOURCE(kQueryTemplate));
    }
    // The window only borrows these handles; the class owns them, and other query windows may be
    // using the same menu.
    m_hMenuShared = s_menu;
    m_hAccelTable = s_accel;
    // The name stays for later windows. After a call with "Sales", a window made by New with a
    // null database also runs on "Sales"; null or empty leaves the name as it was.
    if (database && *database && !EqualNoCase(database, s_builderDatabase)) s_builderDatabase = database;
    auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    // Checked before the counter moves, so a missing main frame uses up no window number.
    if (!main || !main->m_hWndMDIClient) return false;
    const char* cls = RegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursor(0, IDC_ARROW),
                                       static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)),
                                       LoadIcon(inst, MAKEINTRESOURCE(kQueryTemplate)));
    std::string title;
    if (file && *file) {
        // The array starts zeroed and one byte is held back, so the name stays terminated even
        // when cut to 259 characters.
        std::strncpy(m_fileName, file, sizeof m_fileName - 1);
    } else {
        // Only windows without a file are counted: opening one file between two new windows still
        // gives Query1 and Query2.
        ++s_windowNumber;
        title = "Query" + std::to_string(s_windowNumber);
    }
    m_strTitle = title;
    MDICREATESTRUCT mcs{cls,
                        title.c_str(),
                        inst,
                        CW_USEDEFAULT,
                        CW_USEDEFAULT,
                        CW_USEDEFAULT,
                        CW_USEDEFAULT,
                        kQueryWindowStyle & ~WS_CHILD,
                        0};
    // The MDI client makes the window, not a call on this object, so the frame is announced
    // beforehand for the handle to be attached to it. The earlier value is put back straight
    // afterwards, so that later windows are not taken for this one.
    CWnd* saved = ExpectCreation(this);
    HWND h = static_cast<HWND>(::SendMessage(main->m_hWndMDIClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    ExpectCreation(saved);
    // A handle that was not attached to this frame counts as failure too. Callers therefore look
    // at m_hWnd as well as the result before they delete the frame.
    if (!h || h != m_hWnd) return false;
    RunBuilder(m_hWnd, BuilderStream(), m_fileName, sizeof m_fileName, s_builderDatabase.c_str());
    return true;
}

void CQueryFrame::OnMDIActivate(bool activate, CWnd* activated, CWnd* deactivated) {
    CMDIChildWnd::OnMDIActivate(activate, activated, deactivated);
    if (activate)
        if (CNarvelApp* app = NarvelApp(); app && app->MainFrame()) app->MainFrame()->SwitchToolbar(kQueryTemplate);
}

void CQueryFrame::OnFileNew() {
    auto* frame = new CQueryFrame;
    // Deleted only when no window is attached; a frame with a window is still in use by it, even
    // if Create returned false.
    if (!frame->Create(nullptr, nullptr) && !frame->m_hWnd) delete frame;
}

void CQueryFrame::OnFileOpen() {
    char file[kQueryFileNameSize] = {};
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : 0;
    ofn.lpstrFilter = "Query Files  (*.QRY)\0*.QRY\0All Files    (*.*)\0*.*\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrTitle = "Open Query";
    ofn.lpstrDefExt = "QRY";
    ofn.Flags = OFN_HIDEREADONLY | OFN_CREATEPROMPT;
    if (!GetOpenFileName(&ofn)) return;
    auto* frame = new CQueryFrame;
    if (!frame->Create(file, nullptr) && !frame->m_hWnd) delete frame;
}

void CQueryFrame::OnOpenRecentFile(UINT id) {
    char text[258] = {};
    // The file name is taken from the menu entry, which has a number in front. "&1 SALES.QRY" is
    // split at the first blank and gives "SALES.QRY"; later blanks remain part of the name.
    GetMenuString(GetSubMenu(m_hMenuShared, 0), id, text, 257, MF_BYCOMMAND);
    std::string entry = text;
    size_t blank = entry.find(' ');
    std::string name = blank == std::string::npos ? entry : entry.substr(blank + 1);
    auto* frame = new CQueryFrame;
    if (!frame->Create(name.c_str(), nullptr) && !frame->m_hWnd) delete frame;
}

void CQueryFrame::OnFileClose() { PostMessage(WM_COMMAND, kBuilderClose, 0); }

void CQueryFrame::OnFileSave() {
    SendMessage(WM_COMMAND, kBuilderSave, 0);
    // The send has returned by now, so m_fileName is read as it stands after the save.
    AddRecent(m_fileName);
}

void CQueryFrame::OnFileSaveAs() {
    SendMessage(WM_COMMAND, kBuilderSaveAs, 0);
    AddRecent(m_fileName);
}

void CQueryFrame::OnAddTable() { PostMessage(WM_COMMAND, kBuilderAddTable, 0); }
void CQueryFrame::OnExpression() { PostMessage(WM_COMMAND, kBuilderExpression, 0); }
void CQueryFrame::OnOptions() { PostMessage(WM_COMMAND, kBuilderOptions, 0); }
void CQueryFrame::OnShowSql() { ShowSqlOfBuilder(m_hWnd); }
// The command shares its number with Confirm On Update, whose check mark
// is not the builder's.
void CQueryFrame::OnUpdateShowSql(CCmdUI* ui) {
    ui->Enable(true);
    ui->SetCheck(0);
}

// ---------------------------------------------------------------- template 2000

bool CVqbDoc::OnOpenDocument(const char* path) {
    // Nothing is read from the file here. The path is only stored, and the view hands it to the
    // builder when it starts.
    SetPathName(path);
    return true;
}

bool CVqbDoc::SaveModified() {
    // Without a view there is no builder to ask, so closing may go on. Otherwise the first view's
    // window gets the end-of-session question, and a zero answer keeps the document open.
    if (Views().empty()) return true;
    return Views().front()->SendMessage(WM_QUERYENDSESSION, 0, 0) != 0;
}

CVqbView::CVqbView() {
    MapCommand(ID_FILE_CLOSE, &CVqbView::OnFileClose);
    MapCommand(ID_FILE_SAVE, &CVqbView::OnFileSave);
    MapCommand(ID_FILE_SAVE_AS, &CVqbView::OnFileSaveAs);
    MapCommand(kCmdQueryAddTable, &CVqbView::OnAddTable);
    MapCommand(kCmdQueryExpression, &CVqbView::OnExpression);
    MapCommand(kCmdQueryShowSql, &CVqbView::OnShowSql);
    MapUpdate(kCmdQueryShowSql, &CVqbView::OnUpdateShowSql);
    MapCommand(kCmdQueryOptions, &CVqbView::OnOptions);
}

void CVqbView::OnInitialUpdate() {
    CView::OnInitialUpdate();
    // Nothing else starts a template window's builder: its document does,
    // once the view is there.
    if (CDocument* doc = GetDocument()) doc->UpdateAllViews(nullptr, kHintStartBuilder);
}

void CVqbView::OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) {
    if (hint != kHintStartBuilder) {
        CView::OnUpdate(sender, hint, hintObject);
        return;
    }
    // A nonzero stream marks the builder as started, so a repeated hint does not start a second
    // one in the same window.
    if (m_stream) return;
    m_stream = BuilderStream();
    CDocument* doc = GetDocument();
    m_queryFile = doc ? doc->GetPathName() : "";
    // A document without a path gets a name from its title: "Query1" becomes "Query1.qry". The
    // document's own path stays empty.
    if (m_queryFile.empty() && doc) m_queryFile = doc->GetTitle() + ".qry";
    std::strncpy(m_pathBuffer, m_queryFile.c_str(), sizeof m_pathBuffer - 1);
    CNarvelApp* app = NarvelApp();
    std::string database = app ? app->m_appObject.database.GetName() : "";
    RunBuilder(m_hWnd, m_stream, m_pathBuffer, sizeof m_pathBuffer, database.c_str());
}

void CVqbView::OnActivateView(bool activate, CView* activated, CView* deactivated) {
    CView::OnActivateView(activate, activated, deactivated);
    if (activate)
        if (CNarvelApp* app = NarvelApp(); app && app->MainFrame()) app->MainFrame()->SwitchToolbar(kQueryTemplate);
}

void CVqbView::OnDraw(CDC*) {}

void CVqbView::OnFileClose() { PostMessage(WM_COMMAND, kBuilderClose, 0); }

void CVqbView::OnFileSave() {
    SendMessage(WM_COMMAND, kBuilderSave, 0);
    // An untitled document has an empty path here, which AddRecent ignores.
    if (CDocument* doc = GetDocument()) AddRecent(doc->GetPathName().c_str());
}

void CVqbView::OnFileSaveAs() {
    SendMessage(WM_COMMAND, kBuilderSaveAs, 0);
    if (CDocument* doc = GetDocument()) AddRecent(doc->GetPathName().c_str());
}

void CVqbView::OnAddTable() { PostMessage(WM_COMMAND, kBuilderAddTable, 0); }
void CVqbView::OnExpression() { PostMessage(WM_COMMAND, kBuilderExpression, 0); }
void CVqbView::OnShowSql() { ShowSqlOfBuilder(m_hWnd); }
void CVqbView::OnUpdateShowSql(CCmdUI* ui) {
    ui->Enable(true);
    ui->SetCheck(0);
}

// ---------------------------------------------------------------- application

bool CNarvelApp::OpenQueryWindow(const char* file) {
    auto* frame = new CQueryFrame;
    const std::string database = m_appObject.database.GetName();
    if (frame->Create(file, database.c_str())) return true;
    // The frame is freed only if no window was attached to it; the caller just learns that the
    // opening failed.
    if (!frame->m_hWnd) delete frame;
    return false;
}

void CNarvelApp::OnBuildQuery() { OpenQueryWindow(nullptr); }
void CNarvelApp::OnUpdateBuildQuery(CCmdUI* ui) { ui->Enable(IsConnected()); }

}  // namespace narvel
