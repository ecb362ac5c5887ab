// Start-up, settings, shutdown, the start-up logo and the About box of the
// manager, with its connect and disconnect, Execute and the history.
#include "narvel_app.h"

#include "odbc_headers.h"
#include "query_frame.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "kv/app_env.h"
#include "kvlib/app.h"
#include "kvlib/trace.h"
#include "resources.h"
#include "win/commdlg.h"
#include "win/dialogs.h"
#include "win/gdi.h"

namespace narvel {

namespace {

// Runs the manager from start-up to exit. InitInstance sets up the document templates, the main
// frame, the run-time's application object and the history; Connect attaches a database and opens
// the result, SQL and Data Objects windows. OnExecute sends the SQL window's text to the script
// handling or the result window, then to the history and the log. OnDisconnect closes the windows
// before it detaches. The document pointers are filled by Connect and cleared after a successful
// detach, so code that runs at other times tests them for null.
std::string Upper(std::string s) {
    // The parameter is unsigned char because toupper is undefined for negative values, which a
    // plain char above 127 can have.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

bool SameText(const std::string& a, const char* b) { return Upper(a) == Upper(b); }

}  // namespace

// An unchecked cast: it relies on the program's application object being a CNarvelApp. It gives
// null when there is no application object, and CTableImportDlg tests for that.
CNarvelApp* NarvelApp() { return static_cast<CNarvelApp*>(AfxGetApp()); }

// Ties command ids to handlers. MapUpdate adds a second handler that enables or checks the menu
// item; a command without one has no such rule here.
CNarvelApp::CNarvelApp() : CWinApp("Narvel") {
    m_hInstance = kInstance;
    m_pszExeName = "narvel";
    MapCommand(kCmdAbout, &CNarvelApp::OnAbout);
    MapCommand(kCmdConnect, &CNarvelApp::OnConnect);
    MapCommand(kCmdDisconnect, &CNarvelApp::OnDisconnect);
    MapUpdate(kCmdDisconnect, &CNarvelApp::OnUpdateDisconnect);
    MapCommand(kCmdExecute, &CNarvelApp::OnExecute);
    MapUpdate(kCmdExecute, &CNarvelApp::OnUpdateExecute);
    MapCommand(kCmdNextCommand, &CNarvelApp::OnNextCommand);
    MapUpdate(kCmdNextCommand, &CNarvelApp::OnUpdateNextCommand);
    MapCommand(kCmdPrevCommand, &CNarvelApp::OnPrevCommand);
    MapUpdate(kCmdPrevCommand, &CNarvelApp::OnUpdatePrevCommand);
    MapCommand(kCmdContinueScript, &CNarvelApp::OnContinueScript);
    MapUpdate(kCmdContinueScript, &CNarvelApp::OnUpdateContinueScript);
    MapCommand(kCmdPause, &CNarvelApp::OnPause);
    MapUpdate(kCmdPause, &CNarvelApp::OnUpdatePause);
    MapCommand(ID_FILE_OPEN, &CNarvelApp::OnFileOpen);
    MapUpdate(ID_FILE_OPEN, &CNarvelApp::OnUpdateFileOpen);
    MapCommand(kCmdLogOn, &CNarvelApp::OnLogOn);
    MapUpdate(kCmdLogOn, &CNarvelApp::OnUpdateLogOn);
    MapCommand(kCmdSetLogFile, &CNarvelApp::OnSetLogFile);
    MapCommand(kCmdChangeDbPath, &CNarvelApp::OnChangeDatabasePath);
    MapCommand(kCmdShowSql, &CNarvelApp::OnShowSql);
    MapUpdate(kCmdShowSql, &CNarvelApp::OnUpdateShowSql);
    MapCommand(kCmdClearWorkspace, &CNarvelApp::OnClearWorkspace);
    MapUpdate(kCmdClearWorkspace, &CNarvelApp::OnUpdateClearWorkspace);
    MapCommand(ID_APP_EXIT, &CWinApp::OnAppExit);
    MapCommand(ID_HELP_INDEX, &CWinApp::OnHelpIndex);
    MapCommand(ID_HELP_USING, &CWinApp::OnHelpUsing);
    // One handler serves the four recent-file ids and is given the id, from which OnOpenRecent
    // reads the menu text.
    MapCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE4, &CNarvelApp::OnOpenRecentCommand);
    MapOptionCommands();
    MapCatalogCommands();
    MapTransferCommands();
    MapCommand(kCmdBuildQuery, &CNarvelApp::OnBuildQuery);
    MapUpdate(kCmdBuildQuery, &CNarvelApp::OnUpdateBuildQuery);
}

CNarvelApp::~CNarvelApp() = default;

// Null both before the main window exists and when it is of another class, so callers test the
// result.
CMainFrame* CNarvelApp::MainFrame() const { return dynamic_cast<CMainFrame*>(m_pMainWnd); }

// A false return means start-up failed. The order matters: resources come before the windows that
// load them, and the application object needs the frame's window handle.
bool CNarvelApp::InitInstance() {
    RegisterResources();
    SetDialogBkColor(RGB(192, 192, 192));
    LoadStdProfileSettings();
    m_pszHelpFilePath = m_helpPath;
    AddDocTemplate(m_queryTemplate = new CMultiDocTemplate(kQueryTemplate, RUNTIME_CLASS(CVqbDoc),
                                                           RUNTIME_CLASS(CVqbFrame), RUNTIME_CLASS(CVqbView)));
    AddDocTemplate(m_sqlTemplate = new CMultiDocTemplate(kSqlTemplate, RUNTIME_CLASS(CNarvelDoc),
                                                         RUNTIME_CLASS(CNarvelFrame), RUNTIME_CLASS(CSqlView)));
    AddDocTemplate(m_dataTemplate = new CMultiDocTemplate(kDataTemplate, RUNTIME_CLASS(CNarvelDoc),
                                                          RUNTIME_CLASS(CNarvelFrame), RUNTIME_CLASS(CDataView)));
    AddDocTemplate(m_resultTemplate = new CMultiDocTemplate(kResultTemplate, RUNTIME_CLASS(CSplitDoc),
                                                            RUNTIME_CLASS(CSplitFrame), RUNTIME_CLASS(CCursFrmView)));
    auto* frame = new CMainFrame;
    if (!frame->LoadFrame(kMainResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
        delete frame;
        return false;
    }
    // Set after LoadFrame has succeeded, so it does not point at the frame deleted on the failure
    // path.
    m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOWMAXIMIZED);
    frame->UpdateWindow();
    if (ShowLogo(frame)) {
        m_logo.ShowWindow(SW_SHOW);
        m_logo.UpdateWindow();
    }
    // The logo's display time is measured from here; OnIdle compares against it.
    m_startTime = GetTickCount();
    CheckRuntimeVersion();
    if (m_appObject.Create("Narvel", frame->m_hWnd, frame->m_hWnd) < 0) return false;
    // The property set empties its status window's text, which here is the
    // frame's caption.
    frame->OnUpdateFrameTitle(true);
    m_appObject.SetProperty("ConnectionName", "");
    char help[129] = {};
    GetPrivateProfileString("General", "HelpFilePath", "", help, sizeof help, "kvdsn30.ini");
    m_helpPath = help;
    // The run-time's environment block wins over the ini file: its help folder, when there is a
    // block, replaces the path just read.
    if (AppEnvBlock* env = KVGETAPPENVPTR(KVGETAPPHAND())) m_helpPath = std::string(env->HelpPath) + "/kvbld30.hlp";
    m_pszHelpFilePath = m_helpPath;
    // Has to be read before UpdateAppMode, which picks the mode from m_showSql.
    if (SameText(GetProfileString("DEBUG", "SHOWSQLSTMTS", "OFF"), "ON")) m_showSql = 1;
    UpdateAppMode();
    // The result is not needed: if the file cannot be opened, the count and index stay 0, which
    // leaves Next and Prev Command disabled unless a script is paused.
    m_history.Open();
    // Connecting at start-up comes last, since Connect uses the templates, the application object,
    // the settings and the history prepared above.
    if (SameText(GetProfileString("UI Options", "OpenWithConnect", "FALSE"), "TRUE")) OnConnect();
    return true;
}

// Disconnects first, while the windows and the application object that OnDisconnect works with
// still exist.
int CNarvelApp::ExitInstance() {
    if (IsConnected()) OnDisconnect();
    m_appObject.Close();
    m_history.Close();
    // Close leaves the file on disk; this call is what removes it.
    m_history.CloseAndDelete();
    m_typeMap.RemoveAll();
    m_bubble.reset();
    CQueryFrame::FreeShared();
    return CWinApp::ExitInstance();
}

// Turns the Show SQL choice into a run-time mode. Code that sets another mode for a while, as
// Connect and the table import dialog do, calls this afterwards to go back.
void CNarvelApp::UpdateAppMode() { SetAppMode(m_showSql ? 7 : 5); }

int CNarvelApp::SetStatusText(const std::string& text) {
    if (CMainFrame* frame = MainFrame(); frame && frame->m_hWnd) frame->SetMessageText(text);
    return 0;
}

// ---------------------------------------------------------------- logo

CLogoDlg::CLogoDlg() : CDialog(kLogoTemplate) {}

bool CLogoDlg::CreateLogo(CWnd* main) {
    m_hInstance = kInstance;
    if (!Create(MAKEINTRESOURCE(kLogoTemplate), main)) return false;
    // A provisional size; SizeToContent replaces it once the bitmaps are loaded, so the order of
    // these calls matters.
    RECT rc{0, 0, 10, 10};
    if (!m_button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rc, this, kLogoButton)) return false;
    m_button.LoadBitmaps(kLogoBitmap);
    m_button.SizeToContent();
    SetWindowPos(m_button.m_hWnd, 0, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT face;
    m_button.GetClientRect(&face);
    // Grows the button's area by the borders of this window style, so that the bitmap fits the
    // client area exactly. A 300 by 200 bitmap with one-pixel borders makes a window of 302 by
    // 202.
    AdjustWindowRect(&face, GetStyle(), FALSE);
    int w = face.right - face.left, h = face.bottom - face.top;
    int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    SetWindowPos(m_hWnd, 0, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

bool CNarvelApp::ShowLogo(CWnd* main) {
    if (m_logo.CreateLogo(main)) return true;
    // CreateLogo can fail after the dialog window itself was made, so what exists of it is
    // destroyed here.
    if (m_logo.m_hWnd) m_logo.DestroyWindow();
    return false;
}

// May be called again once the logo is gone, as both OnIdle and PreTranslateMessage can close it.
// The main window is repainted at once where the logo stood.
void CNarvelApp::CloseLogo() {
    if (!m_logo.m_hWnd) return;
    m_logo.DestroyWindow();
    if (m_pMainWnd) m_pMainWnd->UpdateWindow();
}

bool CNarvelApp::OnIdle(long count) {
    bool more = CWinApp::OnIdle(count);
    if (!m_logo.m_hWnd) return more;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100 is
    // 512 milliseconds. Returning true asks for further idle calls; without it the time would not
    // be checked again until a message came in.
    if (static_cast<DWORD>(GetTickCount() - m_startTime) <= 3500) return true;
    CloseLogo();
    return more;
}

bool CNarvelApp::PreTranslateMessage(MSG* msg) {
    // The manager's bubble help also finds buttons while the main window is
    // minimised.
    if (!m_bubble) m_bubble = std::make_unique<CBubbleHelpWnd>(true);
    // Runs before the base class, which may take the message, so the bubble help sees it in either
    // case.
    m_bubble->RelayEvent(m_pMainWnd, msg);
    bool taken = CWinApp::PreTranslateMessage(msg);
    // A key or mouse press closes the logo but is not swallowed: the return value is still that of
    // the base class, so the press also does its usual work.
    if (m_logo.m_hWnd) {
        switch (msg->message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN:
        case WM_NCMBUTTONDOWN:
            CloseLogo();
            break;
        default:
            break;
        }
    }
    return taken;
}

// ---------------------------------------------------------------- About

std::string AboutVersionText(int32_t version) {
    // The major version is the low four bits of the top byte and the minor version the next byte,
    // shown as two digits. 0x030B0000 gives "Version  3.11" and 0x03020000 gives "Version  3.02".
    unsigned high = static_cast<uint32_t>(version) >> 16;
    unsigned major = (high >> 8) & 0xF, minor = high & 0xFF;
    char text[32];
    std::snprintf(text, sizeof text, "Version  %u.%u%u", major, (minor / 10) % 10, minor % 10);
    return text;
}

namespace {

// Paints the logo over the window through the run-time, then lets the
// default procedure end the paint.
LRESULT LogoClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        HBITMAP bitmap = LoadBitmap(kInstance, MAKEINTRESOURCE(kAboutBitmap));
        KVPAINTICON(hwnd, bitmap, 0, 0, nullptr);
        // The bitmap is loaded anew for each paint, so it has to be freed here or every repaint
        // would leak one.
        DeleteObject(bitmap);
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Asks the window system rather than remembering: a class goes when the
// window system forgets the program's classes, and comes again here.
void RegisterLogoClass() {
    WNDCLASS wc{};
    if (GetClassInfo(kInstance, "KVBvnLogo", &wc)) return;
    wc.lpfnWndProc = &LogoClassProc;
    wc.hInstance = kInstance;
    wc.lpszClassName = "KVBvnLogo";
    RegisterClass(&wc);
}

// The OK button has the id 2, which is IDCANCEL, so it ends the dialog in the same way as Esc.
// Item 150 is empty because OnInitDialog writes the version into it.
const DLGITEMTEMPLATE kAboutItems[] = {
    {"KVBvnLogo", "", 1009, WS_CHILD | WS_VISIBLE, 8, 8, 40, 30},
    {"STATIC", "Narvel", 151, WS_CHILD | WS_VISIBLE | SS_LEFT, 56, 10, 120, 8},
    {"STATIC", "", 150, WS_CHILD | WS_VISIBLE | SS_LEFT, 56, 22, 120, 8},
    {"BUTTON", "OK", 2, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 72, 44, 40, 14},
};
const DLGTEMPLATE kAboutTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 184, 64, "About Narvel", nullptr, 0, kAboutItems};

class CAboutDlg : public CDialog {
public:
    CAboutDlg() : CDialog(&kAboutTemplate, AfxGetMainWnd()) {}
    bool OnInitDialog() override {
        CDialog::OnInitDialog();
        // Over the main window, not in the corner of the screen where its
        // template's place would put it over the menu bar.
        CenterWindow();
        SetDlgItemText(m_hWnd, 150, AboutVersionText(GetRuntimeVersion()).c_str());
        return true;
    }
};

}  // namespace

void CNarvelApp::OnAbout() {
    // The first About item is of this window class, so the class must exist before the dialog is
    // built.
    RegisterLogoClass();
    CAboutDlg dlg;
    dlg.DoModal();
}

// ---------------------------------------------------------------- children

bool CNarvelApp::CloseAllChildWindows() {
    CMainFrame* frame = MainFrame();
    // Without a main window there are no children to close, which counts as success.
    if (!frame || !frame->m_hWnd) return true;
    HWND client = frame->m_hWndMDIClient;
    // Asked anew at each step, because closing or minimising a child changes which one is active.
    auto active = [&] { return static_cast<HWND>(SendMessage(client, WM_MDIGETACTIVE, 0, 0)); };
    HWND start = active();
    // Each child is visited once; the guard only stops a child that keeps
    // coming back in a way no window of this program does.
    for (int guard = 0; start && guard < 1000; ++guard) {
        HWND child = active();
        if (!child) break;
        // One refusal stops the whole run with false; children closed before it stay closed.
        if (SendMessage(child, WM_QUERYENDSESSION, 0, 0) == 0) return false;
        SendMessage(child, WM_CLOSE, 0, 0);
        // WM_CLOSE was sent, not posted, so by now the child has either gone or decided to stay.
        bool closed = !IsWindow(child);
        // The windows that minimise themselves stay active: go on with the next.
        if (!closed && active() == child) SendMessage(client, WM_MDINEXT, 0, 0);
        HWND now = active();
        if (!now || now == child) break;
        // The mark for the end of the round moves on when its own window has closed. With A, B and
        // C open, A closes and B becomes the mark; B only minimises, C closes, B is active again
        // and the loop ends.
        if (closed && child == start) {
            start = now;
            continue;
        }
        if (now == start) break;
    }
    return true;
}

CDocument* CNarvelApp::OpenDocumentFile(const char* path) {
    // A child that refuses to close keeps the new document from being opened, and the caller gets
    // null.
    if (!CloseAllChildWindows()) return nullptr;
    return CWinApp::OpenDocumentFile(path);
}

// ---------------------------------------------------------------- connect

void CNarvelApp::OnConnect() {
    m_objectsChanged = 1;
    Connect(nullptr);
}

void CNarvelApp::ParseConnectString(const std::string& completed) {
    std::string name = DataSourceOfConnectString(completed);
    // A connect string without a data-source name leaves the previous name in place.
    if (!name.empty()) m_dataSource = name;
}

// A null connect means that the data source is still to be chosen. Returns without connecting when
// the user cancels the choice, when the attach fails, or when an existing connection could not be
// given up.
void CNarvelApp::Connect(const char* connect) {
    if (IsConnected()) OnDisconnect();
    // OnDisconnect returns early if a modified document or a child window refuses, and then the
    // old connection is kept.
    if (IsConnected()) return;
    // Declared outside the block below because connect points into it until the attach.
    std::string chosen;
    if (!connect) {
        EnsureDefaultDataSource();
        // The driver manager has no data-source dialog here: with a display
        // the program asks itself; headless the run-time's prompt answers.
        if (win::DisplayConnected()) {
            chosen = SelectDataSource(m_pMainWnd, ListDataSources());
            if (chosen.empty()) return;
            connect = chosen.c_str();
        }
    }
    std::string completed;
    HWND main = m_pMainWnd ? m_pMainWnd->m_hWnd : 0;
    if (m_appObject.database.Attach("Database", connect ? connect : "", &completed, main) < 0) return;
    m_completedConnect = completed;
    intptr_t handle = 0;
    m_appObject.database.GetHandle(&handle);
    int level = std::atoi(GetProfileString("DEBUG", "BVNDEBUGLEVEL", "0").c_str());
    KVSETTRACELEVEL(KVGETAPPHAND(), 0, nullptr, static_cast<int16_t>(level));
    if (SameText(GetProfileString("DEBUG", "TRACE", "OFF"), "ON")) {
        SQLSetConnectOption(reinterpret_cast<SQLHDBC>(handle), SQL_OPT_TRACE, 1);
        std::string file = GetProfileString("DEBUG", "TRACEFILE", "QZOVODBC.TXT");
        SQLSetConnectOption(reinterpret_cast<SQLHDBC>(handle), SQL_OPT_TRACEFILE,
                            reinterpret_cast<SQLULEN>(file.c_str()));
    }
    // Needed before the next line, which uses the DBMS name read here as the section to look in.
    ReadConnectionInfo(reinterpret_cast<void*>(handle), &m_info);
    std::string modeText = GetProfileString(m_info.dbmsName.c_str(), "DBMODE", "");
    // The setting is hexadecimal, so "1F" means 31. Missing, zero and unreadable text all give 0,
    // which leaves the database's mode alone.
    uint32_t mode = modeText.empty() ? 0 : static_cast<uint32_t>(std::strtoul(modeText.c_str(), nullptr, 16));
    if (mode != 0) m_appObject.database.SetDbMode(mode);
    if (!(m_appObject.database.GetDbInfo() & 0x02000000u)) m_info.quote.clear();
    // Sets m_dataSource, which names the profile section for the table filter and the date formats
    // below.
    ParseConnectString(completed);
    SetStatusText("Initializing dataType information...");
    m_typeMap.Load(m_appObject.database.GetName().c_str());
    SetStatusText("Connected to " + m_dataSource + " ( " + m_info.dbmsName + " ) ");
    m_tablesFilter = GetProfileString(m_dataSource.c_str(), "TablesFilter", "");
    m_dateDisplayFormat = GetProfileString(m_dataSource.c_str(), "DateDisplayFormat", "NI");
    m_dateDriverFormat = GetProfileString(m_dataSource.c_str(), "DateDriverFormat", "NI");
    // Both NI, which is also the default, and DEFAULT are passed on as null. Otherwise the result
    // points into the argument, which is a member here and so outlives the call.
    auto format = [](const std::string& f) -> const char* {
        return SameText(f, "DEFAULT") || SameText(f, "NI") ? nullptr : f.c_str();
    };
    m_appObject.database.SetDateFormat(format(m_dateDisplayFormat), format(m_dateDriverFormat));
    SetAppMode(0);
    UpdateAppMode();
    // The recent list holds data sources while disconnected and scripts while connected. The name
    // is added and saved before LoadPrivateMruList swaps the list; after the swap it would land
    // among the scripts.
    AddToRecentFileList(m_dataSource.c_str());
    SaveStdProfileSettings();
    LoadPrivateMruList();

    // Set just for the duration of the open call, so that a window opened later does not pick up
    // this name.
    m_pendingResultName = "ResultWindow";
    m_resultDoc = dynamic_cast<CSplitDoc*>(m_resultTemplate->OpenDocumentFile("ResultWindow", true));
    m_pendingResultName.clear();
    if (m_resultDoc) m_resultDoc->SetTitle("Result Window");
    m_sqlDoc = dynamic_cast<CNarvelDoc*>(m_sqlTemplate->OpenDocumentFile(nullptr, true));
    if (m_sqlDoc) m_sqlDoc->SetTitle("SQL Window");
    if (CMainFrame* frame = MainFrame()) frame->MDITile(MDITILE_HORIZONTAL);
    m_dataDoc = dynamic_cast<CNarvelDoc*>(m_dataTemplate->OpenDocumentFile(nullptr, true));
    if (m_dataDoc) m_dataDoc->SetTitle("Data Objects");
    // The three windows share the client area, the Data Objects window too.
    if (CMainFrame* frame = MainFrame()) frame->MDITile(MDITILE_HORIZONTAL);
    // These hints go out after the last tiling, which would otherwise lay the windows out again
    // over a restored placement.
    if (m_resultDoc) {
        m_resultDoc->UpdateAllViews(nullptr, kHintRestorePlacement);
        m_resultDoc->UpdateAllViews(nullptr, kHintConnected);
    }
    if (m_dataDoc) m_dataDoc->UpdateAllViews(nullptr, kHintRestorePlacement);
    if (m_sqlDoc) m_sqlDoc->UpdateAllViews(nullptr, kHintRestorePlacement);
    // The history starts empty with each connection.
    m_history.Reset();
    level = std::atoi(GetProfileString("DEBUG", "BVNDEBUGLEVEL", "0").c_str());
    KVSETTRACELEVEL(KVGETAPPHAND(), 0, nullptr, static_cast<int16_t>(level));
    // The SQL window takes the typing.
    if (m_sqlDoc && !m_sqlDoc->Views().empty()) {
        if (CFrameWnd* f = m_sqlDoc->Views().front()->GetParentFrame(); f && MainFrame()) MainFrame()->MDIActivate(f);
        // The focus is set after the activation, since activating a frame can move it.
        if (m_hSqlEdit) SetFocus(m_hSqlEdit);
    }
}

void CNarvelApp::OnDisconnect() {
    SetStatusText("Disconnecting...");
    // Returning here leaves the connection and m_resultDoc, m_sqlDoc and m_dataDoc as they were,
    // so a caller has to test IsConnected afterwards.
    if (!SaveAllModified() || !CloseAllChildWindows()) return;
    if (m_appObject.database.Detach() >= 0) {
        // The reverse of the swap in Connect: the script list is saved before the data-source list
        // is loaded over it.
        SavePrivateMruList();
        LoadStdProfileSettings();
        for (CDocTemplate* t : DocTemplates()) {
            // Works on a copy, because closing a document takes it off its template's own list.
            // Documents whose windows merely minimised themselves are closed here.
            std::vector<CDocument*> docs = t->Documents();
            for (CDocument* d : docs) d->OnCloseDocument();
        }
        m_resultDoc = nullptr;
        m_sqlDoc = m_dataDoc = nullptr;
        m_typeMap.RemoveAll();
        m_hSqlEdit = 0;
        if (CMainFrame* frame = MainFrame()) frame->SwitchToolbar(2);
    }
    SetStatusText("Ready");
}

void CNarvelApp::LoadPrivateMruList() {
    // At least four entries, so the loop below stays in range whatever m_maxRecent is. Empty ones
    // are then dropped from the end, but a gap between two names remains.
    m_recent.assign(static_cast<size_t>(std::max(m_maxRecent, 4)), "");
    for (int i = 1; i <= 4; ++i)
        m_recent[i - 1] = GetProfileString("Private Recent File List", ("FILE" + std::to_string(i)).c_str(), "");
    while (!m_recent.empty() && m_recent.back().empty()) m_recent.pop_back();
}

void CNarvelApp::SavePrivateMruList() {
    for (int i = 1; i <= 4 && i <= static_cast<int>(m_recent.size()); ++i) {
        // Writing stops at the first gap: from a list of "a", an empty entry and "c" just "a" is
        // written.
        if (m_recent[i - 1].empty()) break;
        WriteProfileString("Private Recent File List", ("FILE" + std::to_string(i)).c_str(), m_recent[i - 1].c_str());
    }
}

bool CNarvelApp::OnOpenRecent(UINT id) {
    char text[258] = {};
    if (m_pMainWnd) GetMenuString(GetMenu(m_pMainWnd->m_hWnd), id, text, sizeof text - 1, MF_BYCOMMAND);
    std::string entry = text;
    // The menu text has a number before the name, so the name starts after the first blank: "&2
    // /tmp/a.sql" gives "/tmp/a.sql". Later blanks stay part of the name.
    size_t blank = entry.find(' ');
    std::string name = blank == std::string::npos ? "" : entry.substr(blank + 1);
    if (IsConnected()) {
        // While connected the entry is a file: a name containing .QRY, in capitals, opens a query
        // window, and another name is opened and run as a script.
        if (name.find(".QRY") != std::string::npos)
            OpenQueryWindow(name.c_str());
        else if (OpenScript(name))
            RunScript();
    } else if (!name.empty()) {
        // While disconnected the entry is a data source, so "Sales" becomes the connect string
        // "DSN=Sales;" and no choice is offered.
        std::string connect = "DSN=" + name + ";";
        Connect(connect.c_str());
    }
    return true;
}

// ---------------------------------------------------------------- execute and history

void CNarvelApp::OnExecute() {
    if (m_hSqlEdit) SetFocus(m_hSqlEdit);
    if (!IsConnected() || !m_sqlDoc) return;
    std::string statement = m_sqlDoc->GetStatementText();
    m_startTimeExec = win::CalendarTime();
    // Text for which RunScriptStatement returns something other than 0 does not go to the result
    // window.
    if (RunScriptStatement(statement) == 0 && m_resultDoc) {
        int16_t rc = m_resultDoc->RunStatement("ResultWindow", statement, 4, 0x00911808, "1-*", nullptr);
        // Closing the script at this code ends the script run, and Next Command goes back to
        // walking the history.
        if (rc == -500 && m_script.IsOpen()) m_script.Close();
    }
    m_endTimeExec = win::CalendarTime();
    // Reached whatever the outcome, so statements that failed are also kept in the history and
    // logged.
    m_history.Append(statement);
    LogStatement(statement);
    m_objectsChanged = 1;
}

void CNarvelApp::OnNextCommand() {
    std::string text;
    // With a script open this reads its next statement and executes it; from the history a
    // statement is only put into the SQL window, to be run by hand.
    if (m_script.IsOpen()) {
        if (m_script.ReadStatement(&text) == 0 && m_sqlDoc) {
            m_sqlDoc->SetStatementText(text);
            OnExecute();
        }
        return;
    }
    if (m_history.Next(&text) >= 0 && m_sqlDoc) m_sqlDoc->SetStatementText(text);
}

void CNarvelApp::OnPrevCommand() {
    std::string text;
    // Tests for not negative, because Previous returns 1 on success where Next returns 0.
    if (m_history.Previous(&text) >= 0 && m_sqlDoc) m_sqlDoc->SetStatementText(text);
}

void CNarvelApp::OnUpdateDisconnect(CCmdUI* ui) { ui->Enable(IsConnected()); }
void CNarvelApp::OnUpdateExecute(CCmdUI* ui) { ui->Enable(IsConnected()); }
void CNarvelApp::OnUpdateNextCommand(CCmdUI* ui) {
    // After three statements index and count are both 3, so there is nothing newer and the command
    // is off; one step back makes the index 2 and enables it. A paused script enables it
    // regardless.
    ui->Enable(m_history.GetIndex() < m_history.GetCount() || (m_script.IsOpen() && m_pause));
}
void CNarvelApp::OnUpdatePrevCommand(CCmdUI* ui) {
    // Index 1 is the oldest statement and 0 an empty history, and neither has anything before it.
    ui->Enable(m_history.GetIndex() > 1 || (m_script.IsOpen() && m_pause));
}

void CNarvelApp::LogStatement(const std::string& statement) {
    if (!m_logOn) return;
    // A log file that was never chosen gives the same message as one that cannot be written.
    if (m_logFile.empty() || !AppendLogEntry(m_logFile, statement, m_startTimeExec, m_endTimeExec))
        AfxMessageBox("Error Opening Log file", MB_OK | MB_ICONSTOP);
}

// ---------------------------------------------------------------- result windows

CSplitDoc* CNarvelApp::OpenBrowseWindow(const std::string& name, const std::string& title, const std::string& statement,
                                        bool readOnly) {
    // Windows are looked up by this cut name, so two names that agree up to kResultNameLength
    // share one window.
    std::string cut = name.substr(0, kResultNameLength);
    for (CDocument* d : m_resultTemplate->Documents()) {
        auto* doc = dynamic_cast<CSplitDoc*>(d);
        // The first three characters of the form name are left out of the comparison, and case is
        // ignored. A form name of three characters or fewer compares as empty.
        if (!doc || !SameText(doc->GetFormName().size() > 3 ? doc->GetFormName().substr(3) : "", cut.c_str())) continue;
        if (!doc->Views().empty())
            if (CFrameWnd* frame = doc->Views().front()->GetParentFrame(); frame && MainFrame())
                MainFrame()->MDIActivate(frame);
        // A window that is already open is brought to the front as it stands; the statement is not
        // run again.
        return doc;
    }
    // The two values differ in the single bit 0x1000, which is set when the window is not
    // read-only.
    uint32_t flags = readOnly ? 0x001D4818u : 0x001D5818u;
    m_pendingResultName = cut;
    auto* doc = dynamic_cast<CSplitDoc*>(m_resultTemplate->OpenDocumentFile(cut.c_str(), true));
    m_pendingResultName.clear();
    if (!doc) return nullptr;
    doc->SetTitle(title);
    doc->RunStatement(cut.c_str(), statement, 3, flags, "1-*", nullptr);
    return doc;
}

void CNarvelApp::OnClearWorkspace() {
    if (m_resultDoc) m_resultDoc->ClearWorkspace();
}

void CNarvelApp::OnUpdateClearWorkspace(CCmdUI* ui) { ui->Enable(m_resultDoc && m_resultDoc->HasResult()); }

// Does not ask for a file: if none has been set, the error message comes with the first statement
// logged.
void CNarvelApp::OnLogOn() { m_logOn = !m_logOn; }
void CNarvelApp::OnUpdateLogOn(CCmdUI* ui) { ui->SetCheck(m_logOn ? 1 : 0); }

void CNarvelApp::OnSetLogFile() {
    char file[260] = {};
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = m_pMainWnd ? m_pMainWnd->m_hWnd : 0;
    ofn.lpstrFilter = "Log Files  (*.LOG)\0*.LOG\0 All Files    (*.*)\0*.*\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrDefExt = "Log";
    // OFN_CREATEPROMPT makes the dialog ask before it accepts a name that does not exist. It
    // creates nothing; the file comes into being when AppendLogEntry first writes to it.
    ofn.Flags = OFN_HIDEREADONLY | OFN_SHOWHELP | OFN_CREATEPROMPT;
    // Cancel keeps the log file that was set before.
    if (GetOpenFileName(&ofn)) m_logFile = file;
}

void CNarvelApp::OnShowSql() {
    m_showSql = !m_showSql;
    // Applied at once, so the change holds from the next statement on without a new connection.
    UpdateAppMode();
}
void CNarvelApp::OnUpdateShowSql(CCmdUI* ui) { ui->SetCheck(m_showSql ? 1 : 0); }

}  // namespace narvel
