// Documents and frames without views, and the project document the
// command line and File Open reach.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "designer.h"
#include "kv/prs_file.h"
#include "kvlib/app.h"
#include "resources.h"
#include "win/commdlg.h"

namespace kvdesign {

// Couples documents to frames that have no view, and carries the project document from build or
// open through save, run and undo to close. A KVDocument and its CViewlessFrame point at each
// other, and whichever goes first clears both pointers before it acts on the other, so neither is
// closed twice. CProjectDoc works through one store handle, which closing moves out of the object
// before the base class runs. A run starts with SaveModified, whose recorded answer and working
// file name decide which file is opened.
IMPLEMENT_DYNCREATE(KVDocument, CDocument)
IMPLEMENT_DYNCREATE(KVFrame, CMDIChildWnd)
IMPLEMENT_DYNCREATE(CViewlessFrame, KVFrame)
IMPLEMENT_DYNCREATE(CProjectDoc, CDocument)
IMPLEMENT_DYNCREATE(CFrmRunDoc, KVDocument)
IMPLEMENT_DYNCREATE(CPreviewDoc, CFrmRunDoc)
IMPLEMENT_DYNCREATE(CFrmRun, CViewlessFrame)
IMPLEMENT_DYNCREATE(CFrmPreview, CFrmRun)

namespace {

// Backs the pointer that PreCreateWindowClass returns, which a local string would leave dangling.
// The frames share it, and a later registration overwrites it.
std::string gPrivateClass;

}  // namespace

// ---------------------------------------------------------------- KVDocument

void KVDocument::OnChangedViewList() {
    // The frame stands in for a view list: with one attached the title is refreshed, and without
    // one the document closes itself, unless auto-delete is off.
    if (m_pFrame || !m_bAutoDelete) {
        if (m_pFrame) m_pFrame->OnUpdateFrameTitle(true);
        return;
    }
    OnCloseDocument();
}

void KVDocument::OnCloseDocument() {
    // Auto-delete is off while the frame goes, so a nested OnChangedViewList returns instead of
    // closing again. The old value is back before the base class closes the document.
    bool autoDelete = m_bAutoDelete;
    m_bAutoDelete = false;
    if (CViewlessFrame* frame = m_pFrame) {
        // Both links are cut first, so the frame's OnDestroy finds no document and does not call
        // back.
        frame->m_pDocument = nullptr;
        m_pFrame = nullptr;
        if (frame->m_hWnd) frame->DestroyWindow();
    }
    m_bAutoDelete = autoDelete;
    CDocument::OnCloseDocument();
}

// ---------------------------------------------------------------- KVFrame

const char* KVFrame::PrivateClassName() { return gPrivateClass.c_str(); }

LPCSTR KVFrame::PreCreateWindowClass(UINT resourceId) {
    LPCSTR requested = CMDIChildWnd::PreCreateWindowClass(resourceId);
    WNDCLASS wc{};
    if (!GetClassInfo(AfxGetInstanceHandle(), requested, &wc)) return requested;
    // Without the two redraw styles a resize does not invalidate the whole client area, and
    // CS_DBLCLKS is needed to get double-click messages.
    UINT style = (wc.style & ~(CS_HREDRAW | CS_VREDRAW)) | CS_DBLCLKS;
    const char* name = CWnd::RegisterWndClass(style, wc.hCursor, wc.hbrBackground, wc.hIcon);
    gPrivateClass = name ? name : requested;
    return gPrivateClass.c_str();
}

void KVFrame::OnMDIActivate(bool activate, CWnd* activated, CWnd* deactivated) {
    CMDIChildWnd::OnMDIActivate(activate, activated, deactivated);
    // The flag is set before the call, so an activation from within OnFirstActivate cannot start
    // it a second time.
    if (activate && !m_firstActivateDone) {
        m_firstActivateDone = 1;
        OnFirstActivate();
    }
    if (!activate) return;
    HWND active = ::GetActiveWindow();
    CWnd* main = AfxGetMainWnd();
    if (main && active && active != main->m_hWnd && ::GetWindow(active, GW_OWNER) == main->m_hWnd)
        if (CView* view = GetActiveView()) SetActiveView(view);
}

// ---------------------------------------------------------------- CViewlessFrame

bool CViewlessFrame::OnCreateClient(CREATESTRUCT*, CCreateContext* ctx) {
    if (ctx) m_pDocument = dynamic_cast<KVDocument*>(ctx->m_pCurrentDoc);
    if (m_pDocument) {
        // The back pointer must be set before OnChangedViewList, which would otherwise see no
        // frame and close an auto-delete document during creation.
        m_pDocument->m_pFrame = this;
        m_pDocument->OnChangedViewList();
    }
    return true;
}

CDocument* CViewlessFrame::GetActiveDocument() { return m_pDocument; }

bool CViewlessFrame::OnCmdMsg(UINT id, int code, CCmdUI* ui, bool probe) {
    if (KVFrame::OnCmdMsg(id, code, ui, probe)) return true;
    return m_pDocument && m_pDocument->OnCmdMsg(id, code, ui, probe);
}

bool CViewlessFrame::OnEraseBkgnd(HDC) { return true; }

void CViewlessFrame::OnDestroy() {
    if (KVDocument* doc = m_pDocument) {
        // With both pointers cleared, OnChangedViewList sees a document without a frame and closes
        // it when auto-delete is on, so doc must not be used after that call.
        m_pDocument = nullptr;
        doc->m_pFrame = nullptr;
        doc->OnChangedViewList();
    }
    KVFrame::OnDestroy();
}

// ---------------------------------------------------------------- project

namespace {

// The wait cursor for the length of a store operation.
struct WaitCursor {
    HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
    ~WaitCursor() { SetCursor(old); }
};

// Indexed by undo kind, 0 to 7: the order has to match the kinds, and the bounds in UndoMenuText
// and OnUpdateUndo the length.
const char* const kUndoTexts[] = {"&Undo DragDrop", "&Undo Property Edit", "&Undo Move",  "&Undo Resize",
                                  "&Undo Layout",   "&Undo Cut",           "&Undo Paste", "&Undo Delete"};

uint16_t StatusWindow() {
    CMainFrame* frame = DesignerApp() ? DesignerApp()->MainFrame() : nullptr;
    return frame && frame->m_wndStatusBar.m_hWnd ? static_cast<uint16_t>(frame->m_wndStatusBar.m_hWnd) : 0;
}

std::string FileTitleOf(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool SamePath(const std::string& a, const std::string& b) {
    // The casts matter because tolower is undefined for negative char values. Only case is
    // ignored: a relative and a full path to one file count as different.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The Save As dialog's hook: the check box shows the flag and gives it back
// when the name is accepted.
UINT SaveAsHook(HWND dialog, UINT msg, WPARAM, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        auto* ofn = reinterpret_cast<OPENFILENAME*>(lParam);
        auto* flag = reinterpret_cast<int16_t*>(ofn->lCustData);
        CheckDlgButton(dialog, kSaveAsTextBox, flag && *flag ? 1 : 0);
        return 1;
    }
    if (msg == RegisterWindowMessage(FILEOKSTRING)) {
        auto* ofn = reinterpret_cast<OPENFILENAME*>(lParam);
        if (auto* flag = reinterpret_cast<int16_t*>(ofn->lCustData))
            *flag = IsDlgButtonChecked(dialog, kSaveAsTextBox) ? 1 : 0;
    }
    return 0;
}

}  // namespace

const char* UndoMenuText(int16_t kind) { return kind >= 0 && kind <= 7 ? kUndoTexts[kind] : "&Undo"; }

CProjectDoc::CProjectDoc() {
    MapCommand(kCmdSave, &CProjectDoc::OnFileSave);
    MapCommand(kCmdSaveAs, &CProjectDoc::OnFileSaveAs);
    MapCommand(kCmdUndo, &CProjectDoc::OnUndo);
    MapUpdate(kCmdUndo, &CProjectDoc::OnUpdateUndo);
    MapCommand(kCmdRun, &CProjectDoc::OnRun);
    MapUpdate(kCmdRun, &CProjectDoc::OnUpdateRun);
    MapCommand(kCmdAppProperties, &CProjectDoc::OnAppProperties);
    MapCommand(kCmdFolderProperties, &CProjectDoc::OnFolderProperties);
    MapUpdate(kCmdFolderProperties, &CProjectDoc::OnUpdateFolderCommands);
    MapUpdate(kCmdBuilder, &CProjectDoc::OnUpdateFolderCommands);
    MapCommand(kCmdBindObjects, &CProjectDoc::OnBindObjects);
    MapUpdate(kCmdBindObjects, &CProjectDoc::OnUpdateBindObjects);
}

void CProjectDoc::OnUpdateRun(CCmdUI* ui) { ui->Enable(m_currentFolder && HasStartupForm()); }

void CProjectDoc::OnRun() {
    if (m_project) PRSCOMMIT(m_project, 0);
    bool ok = SaveModified();
    std::string file;
    // An unchanged project, or the answer Yes with a successful save, runs from its own path. The
    // answer No, or Yes followed by a save that failed or was given up, runs from the working file
    // if there is one. Cancel matches neither branch, so file stays empty and nothing runs.
    if (m_lastSaveAnswer != IDNO && ok)
        file = GetPathName();
    else if (m_lastSaveAnswer != IDCANCEL && !m_workFile.empty())
        // The unsaved changes run from the working file without being saved.
        file = m_workFile;
    if (file.empty()) return;
    WaitCursor wait;
    CDesignerApp* app = DesignerApp();
    if (m_currentFolder) app->m_settings.currentFolder = ObjectName(m_currentFolder);
    if (app->m_runTemplate) app->m_runTemplate->OpenDocumentFile(file.c_str());
}

bool CFrmRunDoc::OnOpenDocument(const char* path) {
    // The path is only remembered; nothing is read here, so opening does not fail.
    m_runFile = path ? path : "";
    return true;
}

CProjectDoc::~CProjectDoc() {
    if (m_handle) PRSFREEHANDLE(m_handle);
}

bool CProjectDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return false;
    if (!m_handle && PRSALLOCHANDLE(KVGETAPPHAND(), "ProjectDoc", &m_handle) < 0) return false;
    uint16_t status = StatusWindow();
    if (PRSBUILD(m_handle, nullptr, 0, 0, 0x21, status, status, &m_project) < 0) return false;
    // Has to follow PRSBUILD: once m_project is set, SetTitle ignores its argument and takes the
    // name from the project's record header.
    SetTitle(GetTitle());
    PRSCLOSE(m_handle, 8830, 0);
    SetModifiedFlag(false);
    return true;
}

bool CProjectDoc::OnOpenDocument(const char* path) {
    if (!m_handle && PRSALLOCHANDLE(KVGETAPPHAND(), "ProjectDoc", &m_handle) < 0) return false;
    uint16_t status = StatusWindow();
    if (PRSBUILD(m_handle, path, 0, 0, 1, status, status, &m_project) < 0) return false;
    SetModifiedFlag(false);
    return true;
}

void CProjectDoc::SetTitle(const std::string& title) {
    if (!m_project) return CDocument::SetTitle(title);
    PrsRecordHeader header{};
    PRSDEREFHDR(m_project, &header, nullptr);
    std::string name(header.Name, strnlen(header.Name, sizeof header.Name));
    CDocument::SetTitle(name + " (Orvanta Application) ");
}

void CProjectDoc::SetPathName(const std::string& path, bool addToMRU) {
    // Files whose title begins with "~" are temporary copies of a project.
    CDocument::SetPathName(path, addToMRU && FileTitleOf(path).rfind('~', 0) != 0);
}

bool CProjectDoc::SaveModified() {
    // IDYES also stands for "no question was needed", so OnRun treats an unchanged project like a
    // saved one.
    m_lastSaveAnswer = IDYES;
    char work[win::kMaxPathName] = {};
    // One call does two jobs: it fills work with the working file's name, which OnRun may need,
    // and reports unsaved changes by a negative result.
    int16_t changed = PRSCLOSE(m_handle, 8823, reinterpret_cast<intptr_t>(work));
    m_workFile = work;
    if (changed >= 0) return true;
    std::string question = "Save Changes to " + GetTitle() + "?";
    m_lastSaveAnswer = static_cast<int16_t>(AfxMessageBox(question.c_str(), MB_YESNOCANCEL, kHelpAskToSave));
    if (m_lastSaveAnswer == IDCANCEL) return false;
    if (m_lastSaveAnswer == IDYES) return DoSave(GetPathName().empty() ? nullptr : GetPathName().c_str());
    return true;
}

bool CProjectDoc::DoSave(const char* path, bool replace) {
    std::string target = path ? path : "";
    bool prompted = false;
    if (target.empty()) {
        target = GetPathName();
        if (target.empty()) {
            // The proposal keeps to eight characters and stops at the first awkward one: the title
            // "Order Entry" is cut to "Order En", then to "Order", and gives "Order.vtp".
            std::string proposal = GetTitle().substr(0, 8);
            size_t cut = proposal.find_first_of(" #%;/\\");
            if (cut != std::string::npos) proposal.resize(cut);
            target = proposal + ".vtp";
        }
        if (!PromptSaveName(target)) return false;
        prompted = true;
    }
    bool saved;
    {
        WaitCursor wait;
        saved = OnSaveDocument(target.c_str());
    }
    if (!saved) {
        if (prompted) std::remove(target.c_str());
        return false;
    }
    // Only after a successful save, because OnSaveDocument compares the target with the old path,
    // and a failed save must leave that path in place.
    if (replace) SetPathName(target);
    return true;
}

bool CProjectDoc::PromptSaveName(std::string& name) {
    m_saveAsText = 0;
    char file[win::kMaxPathName] = {};
    lstrcpyn(file, name.c_str(), sizeof file);
    static const char kFilter[] = "Orvanta Applications (*.vtp)\0*.vtp\0All Files (*.*)\0*.*\0";
    std::string title = AfxLoadString(61441);
    if (title.empty()) title = "File Save As";
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : 0;
    ofn.hInstance = kInstance;
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrTitle = title.c_str();
    ofn.lpstrDefExt = "vtp";
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_ENABLETEMPLATE | OFN_ENABLEHOOK;
    ofn.lpTemplateName = MAKEINTRESOURCE(kSaveAsTemplate);
    ofn.lpfnHook = &SaveAsHook;
    ofn.lCustData = reinterpret_cast<LPARAM>(&m_saveAsText);
    if (!GetSaveFileName(&ofn)) return false;
    name = file;
    return true;
}

bool CProjectDoc::OnSaveDocument(const char* path) {
    std::string target = path ? path : "";
    bool same = SamePath(target, GetPathName());
    // Saving under the project's own name needs no path, so 8826 goes with 0, while another name
    // takes 8824 and the target. The text form overrides both below.
    uint16_t code = same ? 8826 : 8824;
    intptr_t argument = same ? 0 : reinterpret_cast<intptr_t>(target.c_str());
    if (!same)
        if (CMainFrame* frame = DesignerApp()->MainFrame()) frame->UpdatePropertiesWindow();
    // The text form always needs the file to write, also under the
    // project's own name.
    if (m_saveAsText) {
        code = 8825;
        argument = reinterpret_cast<intptr_t>(target.c_str());
    }
    int16_t result;
    {
        WaitCursor wait;
        result = PRSCLOSE(m_handle, code, argument);
    }
    // The text choice holds for one save, failed or not; the next plain save does not inherit it.
    m_saveAsText = 0;
    return result >= 0;
}

void CProjectDoc::OnFileSave() {
    struct stat st {};
    // When the file has gone from disk, DoSave gets null and asks for a name, with the old path as
    // its proposal.
    bool exists = !GetPathName().empty() && ::stat(GetPathName().c_str(), &st) == 0;
    DoSave(exists ? GetPathName().c_str() : nullptr);
}

void CProjectDoc::OnFileSaveAs() { DoSave(nullptr, true); }

void CProjectDoc::SetUndo(int16_t kind, CProjectView* view) {
    // Call this before the change it names: the commit sets the point to which PRSROLLBACK in
    // OnUndo returns. A second call moves that point, so there is one level of undo.
    if (m_project) PRSCOMMIT(m_project, 1);
    m_undoKind = kind;
    m_undoView = view;
}

void CProjectDoc::OnUndo() {
    if (m_project) PRSROLLBACK(m_project);
    m_undoKind = kUndoNone;
    if (CProjectView* view = m_undoView) {
        m_undoView = nullptr;
        // Posted, so the view refreshes after the undo command has returned; a view without a
        // window is skipped.
        if (view->m_hWnd) view->PostMessage(kMsgRefreshObjects, 0, 0);
    }
}

void CProjectDoc::OnUpdateUndo(CCmdUI* ui) {
    ui->SetText(UndoMenuText(m_undoKind));
    ui->Enable(m_undoKind >= 0 && m_undoKind <= 7);
}

void CProjectDoc::OnCloseDocument() {
    CDesignerApp* app = DesignerApp();
    if (CMainFrame* frame = app->MainFrame())
        if (CMDIChildWnd* active = frame->MDIGetActive(); active && active->m_hWnd)
            app->m_settings.MaximizeChild = ::IsZoomed(active->m_hWnd) ? 1 : 0;
    CloseDesignDocuments();
    // The base class may delete this document, so handle and project move into locals and no
    // member is touched after that call. Zeroing m_handle also keeps the destructor from freeing
    // the handle a second time.
    HPRS handle = m_handle;
    PrsObPtr project = m_project;
    m_handle = 0;
    m_project = nullptr;
    CDocument::OnCloseDocument();
    if (handle && project) PRSCLOSE(handle, 8822, 0);
    if (handle) PRSFREEHANDLE(handle);
    if (app->m_settings.fixedProject)
        if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd) main->PostMessage(WM_CLOSE, 0, 0);
    if (app->m_projectTemplate && app->m_projectTemplate->Documents().empty())
        if (CMainFrame* frame = app->MainFrame()) frame->QueueUpdate(false);
}

}  // namespace kvdesign
