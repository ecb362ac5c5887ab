// The main frame with its toolbar sets, and the documents, frames and views
// of the SQL, Data Objects and Result windows.
#include "odbc_headers.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "narvel_app.h"
#include "resources.h"
#include "win/commdlg.h"
#include "win/dialogs.h"

namespace narvel {

IMPLEMENT_DYNAMIC(CMainFrame, CMDIFrameWnd)
IMPLEMENT_DYNCREATE(CNarvelDoc, CDocument)
IMPLEMENT_DYNCREATE(CSqlView, CEditView)
IMPLEMENT_DYNCREATE(CDataView, CView)
IMPLEMENT_DYNCREATE(CNarvelFrame, CMDIChildWnd)
IMPLEMENT_DYNCREATE(CSplitDoc, CDocument)
IMPLEMENT_DYNCREATE(CSplitFrame, CMDIChildWnd)
IMPLEMENT_DYNCREATE(CCursFrmView, CView)

namespace {

constexpr UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

bool SameNoCase(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

CMainFrame* Main() { return NarvelApp() ? NarvelApp()->MainFrame() : nullptr; }

// A view's close minimises its frame (the windows of a connection go only
// with File Disconnect).
void MinimiseFrameOf(CWnd* view) {
    if (CFrameWnd* frame = view->GetParentFrame()) frame->PostMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

}  // namespace

// ---------------------------------------------------------------- main frame

CMainFrame::CMainFrame() { MapCommand(kCmdHelpSearch, &CMainFrame::OnHelpSearch); }

int CMainFrame::OnCreate(CREATESTRUCT* cs) {
    if (CMDIFrameWnd::OnCreate(cs) == -1) return -1;
    const std::vector<UINT>& buttons = ToolbarButtons(2);
    // The bubble help shows the tips and prompts of the buttons.
    if (!m_wndToolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP) ||
        !m_wndToolBar.LoadBitmap(MAKEINTRESOURCE(ToolbarBitmap(2))) ||
        !m_wndToolBar.SetButtons(buttons.data(), static_cast<int>(buttons.size())))
        return -1;
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kIndicators, 4)) return -1;
    m_currentSet = 2;
    return 0;
}

bool CMainFrame::SwitchToolbar(UINT set) {
    if (!m_wndToolBar.m_hWnd) return false;
    if (set != 2 && set != 4 && set != 2000) set = 3;
    if (set == m_currentSet) return true;
    const std::vector<UINT>& buttons = ToolbarButtons(set);
    HBITMAP strip = LoadBitmap(kInstance, MAKEINTRESOURCE(ToolbarBitmap(set)));
    if (!strip) return false;
    if (!m_wndToolBar.LoadBitmap(strip) || !m_wndToolBar.SetButtons(buttons.data(), static_cast<int>(buttons.size())))
        return false;
    m_wndToolBar.Invalidate();
    RecalcLayout();
    m_currentSet = set;
    return true;
}

void CMainFrame::SetMessageText(const std::string& text) {
    if (!m_wndStatusBar.m_hWnd) return;
    m_wndStatusBar.SetPaneText(0, text, true);
    m_wndStatusBar.UpdateWindow();
}

void CMainFrame::OnHelpSearch() {
    CWinApp* app = AfxGetApp();
    WinHelp(m_hWnd, app ? app->m_pszHelpFilePath.c_str() : "", 261, reinterpret_cast<LPARAM>(""));
}

// ---------------------------------------------------------------- SQL document

CNarvelDoc::CNarvelDoc() {
    MapCommand(ID_FILE_SAVE, &CNarvelDoc::OnFileSave);
    MapUpdate(ID_FILE_SAVE, &CNarvelDoc::OnUpdateFileSave);
    MapCommand(ID_FILE_SAVE_AS, &CNarvelDoc::OnFileSaveAs);
    MapCommand(ID_FILE_CLOSE, &CNarvelDoc::OnFileClose);
    MapUpdate(ID_FILE_CLOSE, &CNarvelDoc::OnUpdateFileClose);
}

std::string CNarvelDoc::GetStatementText() {
    if (!Views().empty() && dynamic_cast<CDataView*>(Views().front())) return "";
    UpdateAllViews(nullptr, kHintPullText);
    return m_statement;
}

void CNarvelDoc::SetStatementText(const std::string& text) {
    m_statement = text;
    UpdateAllViews(nullptr, kHintShowText);
}

bool CNarvelDoc::SaveModified() {
    UpdateAllViews(nullptr, kHintSavePlacement);
    return true;
}

bool CNarvelDoc::AppendToScript(const std::string& path, const std::string& statement) {
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) return false;
    std::string text = "\r\n" + statement + " ; ";
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

void CNarvelDoc::OnFileSave() {
    // A running script takes the statement at its end and reads on where it
    // was, so that it runs the statement when it gets there.
    CNarvelApp* app = NarvelApp();
    if (app && app->m_script.IsOpen()) {
        app->m_script.Append("\r\n" + GetStatementText() + " ; " + "\r\n");
        return;
    }
    OnFileSaveAs();
}

void CNarvelDoc::OnFileSaveAs() {
    std::string statement = GetStatementText();
    char file[260] = {};
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : 0;
    ofn.lpstrFilter = "Script Files  (*.SQL)\0*.SQL\0 All Files    (*.*)\0*.*\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrDefExt = "Sql";
    ofn.Flags = OFN_HIDEREADONLY | OFN_SHOWHELP | OFN_CREATEPROMPT;
    if (GetSaveFileName(&ofn)) AppendToScript(file, statement);
}

void CNarvelDoc::OnFileClose() {
    if (CNarvelApp* app = NarvelApp()) app->m_script.Close();
}

void CNarvelDoc::OnUpdateFileClose(CCmdUI* ui) {
    CNarvelApp* app = NarvelApp();
    ui->Enable(app && app->m_script.IsOpen());
}

void CNarvelDoc::OnUpdateFileSave(CCmdUI* ui) { ui->Enable(!GetStatementText().empty()); }

// ---------------------------------------------------------------- SQL view

void CSqlView::OnInitialUpdate() {
    CEditView::OnInitialUpdate();
    if (CNarvelApp* app = NarvelApp()) app->m_hSqlEdit = m_hWnd;
}

void CSqlView::OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) {
    auto* doc = dynamic_cast<CNarvelDoc*>(GetDocument());
    CNarvelApp* app = NarvelApp();
    switch (hint) {
    case kHintPullText:
        if (doc) doc->m_statement = GetText();
        return;
    case kHintShowText:
        if (doc) SetText(doc->m_statement);
        if (CFrameWnd* frame = GetParentFrame(); frame && Main()) Main()->MDIActivate(frame);
        UpdateWindow();
        return;
    case kHintSavePlacement:
        if (app && !SameNoCase(app->GetProfileString("UI Options", "SaveSettingsOnExit", "FALSE"), "FALSE")) {
            CFrameWnd* frame = GetParentFrame();
            RECT r{};
            frame->GetWindowRect(&r);
            char text[80];
            std::snprintf(text, sizeof text, "%d, %d, %d, %d, %d", IsIconic(frame->m_hWnd) ? 1 : 0,
                          static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right),
                          static_cast<int>(r.bottom));
            app->WriteProfileString("UI Options", "SqlWindow", text);
        }
        return;
    case kHintRestorePlacement:
        if (app && doc && SameNoCase(doc->GetTitle(), "SQL Window")) {
            std::string value = app->GetProfileString("UI Options", "SQLWindow", "");
            if (!value.empty() && std::atoi(value.c_str()) != 0) GetParentFrame()->ShowWindow(SW_SHOWMINIMIZED);
        }
        return;
    default:
        CEditView::OnUpdate(sender, hint, hintObject);
    }
}

void CSqlView::OnActivateView(bool activate, CView* activated, CView* deactivated) {
    CEditView::OnActivateView(activate, activated, deactivated);
    if (activate && Main()) Main()->SwitchToolbar(3);
}

LRESULT CSqlView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CLOSE) {
        MinimiseFrameOf(this);
        return 0;
    }
    return CEditView::WindowProc(msg, wParam, lParam);
}

// ---------------------------------------------------------------- Data Objects view

void CDataView::OnDraw(CDC*) {}

void CDataView::OnActivateView(bool activate, CView* activated, CView* deactivated) {
    CView::OnActivateView(activate, activated, deactivated);
    if (activate && Main()) Main()->SwitchToolbar(3);
}

LRESULT CDataView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CLOSE) {
        MinimiseFrameOf(this);
        return 0;
    }
    return CView::WindowProc(msg, wParam, lParam);
}

void CNarvelFrame::OnClose() { PostMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0); }

// ---------------------------------------------------------------- Result window

int16_t CSplitDoc::RunStatement(const std::string& statement) {
    m_lines.clear();
    CNarvelApp* app = NarvelApp();
    intptr_t handle = 0;
    if (app) app->m_appObject.database.GetHandle(&handle);
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    int16_t result = -1;
    if (handle && SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, reinterpret_cast<SQLHDBC>(handle), &stmt))) {
        std::string text = statement;
        SQLRETURN rc = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
        if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) {
            result = 0;
            SQLSMALLINT columns = 0;
            SQLNumResultCols(stmt, &columns);
            long rows = 0;
            if (columns > 0) {
                std::string header;
                for (SQLUSMALLINT c = 1; c <= columns; ++c) {
                    SQLCHAR name[128] = {};
                    SQLSMALLINT length = 0;
                    SQLDescribeCol(stmt, c, name, sizeof name, &length, nullptr, nullptr, nullptr, nullptr);
                    header += (c > 1 ? " | " : "") + std::string(reinterpret_cast<char*>(name));
                }
                m_lines.push_back(header);
                while (SQL_SUCCEEDED(SQLFetch(stmt))) {
                    ++rows;
                    if (m_lines.size() > 200) continue;
                    std::string line;
                    for (SQLUSMALLINT c = 1; c <= columns; ++c) {
                        char value[256] = {};
                        SQLLEN indicator = 0;
                        SQLGetData(stmt, c, SQL_C_CHAR, value, sizeof value, &indicator);
                        line += (c > 1 ? " | " : "") + std::string(indicator == SQL_NULL_DATA ? "(null)" : value);
                    }
                    m_lines.push_back(line);
                }
                if (app) app->SetStatusText(std::to_string(rows) + " row(s) fetched");
            } else {
                SQLLEN count = 0;
                SQLRowCount(stmt, &count);
                m_lines.push_back("Statement executed.");
                if (app) app->SetStatusText("Statement executed; " + std::to_string(count) + " row(s) affected");
            }
        } else {
            SQLCHAR state[6] = {}, message[512] = {};
            SQLINTEGER native = 0;
            SQLSMALLINT length = 0;
            SQLGetDiagRec(SQL_HANDLE_STMT, stmt, 1, state, &native, message, sizeof message, &length);
            m_lines.push_back(std::string("Error ") + reinterpret_cast<char*>(state) + ": " +
                              reinterpret_cast<char*>(message));
            if (app) app->SetStatusText(m_lines.back());
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
    UpdateAllViews(nullptr, kHintRowsReady);
    return result;
}

int16_t CSplitDoc::RunStatement(const char*, const std::string& statement, int16_t, uint32_t, const char*,
                                const char*) {
    // The result stream and its grid take these over; until then the
    // statement runs on the lent connection as before.
    return RunStatement(statement);
}

void CSplitFrame::OnClose() { PostMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0); }

void CCursFrmView::OnDraw(CDC* dc) {
    auto* doc = dynamic_cast<CSplitDoc*>(GetDocument());
    if (!doc) return;
    int y = 2;
    for (const std::string& line : doc->m_lines) {
        dc->TextOut(4, y, line);
        y += 16;
    }
}

void CCursFrmView::OnActivateView(bool activate, CView* activated, CView* deactivated) {
    CView::OnActivateView(activate, activated, deactivated);
    if (activate && Main()) Main()->SwitchToolbar(4);
}

void CCursFrmView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(); }

}  // namespace narvel
