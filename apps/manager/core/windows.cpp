// The main frame with its toolbar sets, and the documents, frames and views
// of the SQL and Data Objects windows (the Data Objects view has a file of its own).
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "narvel_app.h"
#include "resources.h"
#include "win/commdlg.h"
#include "win/dialogs.h"

namespace narvel {

// Holds the SQL window together by hints: the statement lives both in the view's edit control and
// in the document, and UpdateAllViews tells the view to copy it one way or the other or to save
// its placement. The main frame swaps its toolbar when the view is activated and keeps the last
// reported status text in place of the idle message. Close requests to the view or its frame
// minimise the window instead of destroying it.
IMPLEMENT_DYNAMIC(CMainFrame, CMDIFrameWnd)
IMPLEMENT_DYNCREATE(CNarvelDoc, CDocument)
IMPLEMENT_DYNCREATE(CSqlView, CEditView)
IMPLEMENT_DYNCREATE(CNarvelFrame, CMDIChildWnd)

namespace {

// The separator is pane 0, the one that takes the message text. OnCreate passes the count 4 by
// hand, so it must change with this list.
constexpr UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

// The casts are needed because toupper is undefined for negative char values.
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
    // The message is posted, not sent, so the handling of the close ends before the frame is
    // minimised.
    if (CFrameWnd* frame = view->GetParentFrame()) frame->PostMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

}  // namespace

// ---------------------------------------------------------------- main frame

CMainFrame::CMainFrame() { MapCommand(kCmdHelpSearch, &CMainFrame::OnHelpSearch); }

// Returning -1 makes the creation of the window fail. The set number is stored last, so
// SwitchToolbar knows that set 2 is already showing.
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
    // Unknown sets become 3 before the comparison, so a request for 7 while 3 is showing does
    // nothing instead of loading the same bitmap again.
    if (set != 2 && set != 4 && set != 2000) set = 3;
    if (set == m_currentSet) return true;
    const std::vector<UINT>& buttons = ToolbarButtons(set);
    HBITMAP strip = LoadBitmap(kInstance, MAKEINTRESOURCE(ToolbarBitmap(set)));
    if (!strip) return false;
    if (!m_wndToolBar.LoadBitmap(strip) || !m_wndToolBar.SetButtons(buttons.data(), static_cast<int>(buttons.size())))
        return false;
    m_wndToolBar.Invalidate();
    RecalcLayout();
    // Recorded only after the bitmap and the buttons are in place, so a failed switch is tried
    // again at the next request.
    m_currentSet = set;
    return true;
}

void CMainFrame::SetMessageText(const std::string& text) {
    if (!m_wndStatusBar.m_hWnd) return;
    m_reported = true;
    m_restText = text;
    m_wndStatusBar.SetPaneText(0, text, true);
    // Paints at once, so the text is visible even when a long operation follows before the next
    // message is handled.
    m_wndStatusBar.UpdateWindow();
}

void CMainFrame::OnSetMessageString(UINT id) {
    // The framework asks for the idle text when a menu prompt ends. After the first report the
    // last reported text returns instead; prompts with other ids take the normal way.
    if ((id == 0 || id == AFX_IDS_IDLEMESSAGE) && m_reported) {
        if (m_wndStatusBar.m_hWnd) m_wndStatusBar.SetPaneText(0, m_restText, true);
        return;
    }
    CMDIFrameWnd::OnSetMessageString(id);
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
    // The standard close id is bound to the script here: it closes the running script and leaves
    // the window open.
    MapCommand(ID_FILE_CLOSE, &CNarvelDoc::OnFileClose);
    MapUpdate(ID_FILE_CLOSE, &CNarvelDoc::OnUpdateFileClose);
}

std::string CNarvelDoc::GetStatementText() {
    // A document whose first view is a data view has no statement to pull.
    if (!Views().empty() && dynamic_cast<CDataView*>(Views().front())) return "";
    // The view writes its text into m_statement during this call, so the member is current when it
    // is returned.
    UpdateAllViews(nullptr, kHintPullText);
    return m_statement;
}

void CNarvelDoc::SetStatementText(const std::string& text) {
    // Must be set before the hint goes out, since the view copies its text from here.
    m_statement = text;
    UpdateAllViews(nullptr, kHintShowText);
}

// Never asks about unsaved text; closing serves as the moment to store the window placement.
bool CNarvelDoc::SaveModified() {
    UpdateAllViews(nullptr, kHintSavePlacement);
    return true;
}

bool CNarvelDoc::AppendToScript(const std::string& path, const std::string& statement) {
    // Binary append keeps the file's content and writes the line ends as they are.
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) return false;
    std::string text = "\r\n" + statement + " ; ";
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose stands first so that the file is closed even after a failed write; it also reports
    // errors that show up when the buffer is flushed.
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
    // The filter must end in two nulls; the literal's own terminator is the second.
    ofn.lpstrFilter = "Script Files  (*.SQL)\0*.SQL\0 All Files    (*.*)\0*.*\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrDefExt = "Sql";
    // There is no overwrite prompt, because an existing file is added to and not replaced.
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

// Pulls the text from the edit control at each update, so Save follows the typing.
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
        // Anything but FALSE, in either case, turns saving on; a missing entry counts as FALSE.
        if (app && !SameNoCase(app->GetProfileString("UI Options", "SaveSettingsOnExit", "FALSE"), "FALSE")) {
            CFrameWnd* frame = GetParentFrame();
            RECT r{};
            frame->GetWindowRect(&r);
            char text[80];
            // Writes the minimised flag and then the rectangle, such as "1, 10, 20, 650, 420".
            // Five numbers of up to 11 characters and the separators take 63, so 80 is enough.
            std::snprintf(text, sizeof text, "%d, %d, %d, %d, %d", IsIconic(frame->m_hWnd) ? 1 : 0,
                          static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right),
                          static_cast<int>(r.bottom));
            app->WriteProfileString("UI Options", "SqlWindow", text);
        }
        return;
    case kHintRestorePlacement:
        if (app && doc && SameNoCase(doc->GetTitle(), "SQL Window")) {
            std::string value = app->GetProfileString("UI Options", "SQLWindow", "");
            // atoi stops at the first comma and so reads just the flag: "1, 10, 20, 650, 420"
            // minimises the frame. The rectangle is not applied here.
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

void CNarvelFrame::OnClose() { PostMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0); }

}  // namespace narvel
