// Running, printing and previewing: a run or preview document opens the
// project file a second time under a property-set handle of its own, so the
// objects being edited are never the ones run; while it is open the designer
// is in run mode. Printing opens the file for the one command.
#include "designer.h"
#include "kvlib/app.h"
#include "resources.h"

namespace kvdesign {
namespace {

constexpr int16_t kBuildRun = 4;
constexpr int16_t kCloseDiscard = 8822;
constexpr uint32_t kGoRun = 0;
constexpr uint32_t kGoPreview = 3;
constexpr uint32_t kGoPrint = 0x800;
constexpr UINT kCommandPrint = 57607;
constexpr UINT kCommandPrintSetup = 57606;
constexpr UINT kCommandPreview = 57608;
constexpr UINT kMsgStartRun = WM_USER + 120;

CMainFrame* Main() { return DesignerApp() ? DesignerApp()->MainFrame() : nullptr; }

uint16_t StatusBarWindow() {
    CMainFrame* frame = Main();
    return frame && frame->m_wndStatusBar.m_hWnd ? static_cast<uint16_t>(frame->m_wndStatusBar.m_hWnd) : 0;
}

struct Waiting {
    HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
    ~Waiting() { SetCursor(old); }
};

// The folder the designer's settings name, under the root of a freshly opened set.
PrsObPtr FindCurrentFolder(PrsObPtr root) {
    const std::string& name = DesignerApp()->m_settings.currentFolder;
    PrsObPtr folder = nullptr;
    if (!root || name.empty() || PRSLOCATEOBJECT(root, name.c_str(), &folder) < 0) return nullptr;
    return folder;
}

}  // namespace

std::string ChooseRunFile(CProjectDoc* project) {
    if (!project) return {};
    if (project->m_project) PRSCOMMIT(project->m_project, 0);
    bool ok = project->SaveModified();
    if (project->m_lastSaveAnswer != IDNO && ok) return project->GetPathName();
    // The unsaved changes run from the working file without being saved.
    if (project->m_lastSaveAnswer != IDCANCEL) return project->m_workFile;
    return {};
}

// ---------------------------------------------------------------- CFrmRunDoc

CFrmRunDoc::CFrmRunDoc() { MapCommand(kCmdDesignClose, &CFrmRunDoc::OnDesignClose); }

CFrmRunDoc::~CFrmRunDoc() {
    if (m_handle) PRSFREEHANDLE(m_handle);
}

bool CFrmRunDoc::OnNewDocument() { return false; }

void CFrmRunDoc::SetRunMode(bool on) {
    CMainFrame* main = Main();
    if (!main || on == m_inRunMode) return;
    m_inRunMode = on;
    if (on) {
        main->SetRunMode(true);
        bool shown = main->m_wndToolBar.m_hWnd && main->m_wndToolBar.IsWindowVisible();
        m_toolbarWasVisible = shown ? 1 : 0;
        if (shown) main->ShowControlBar(&main->m_wndToolBar, false);
        return;
    }
    main->SetRunMode(false);
    if (m_toolbarWasVisible) main->ShowControlBar(&main->m_wndToolBar, true);
}

bool CFrmRunDoc::OnOpenDocument(const char* path) {
    m_runFile = path ? path : "";
    SetRunMode(true);
    uint16_t status = StatusBarWindow();
    PrsObPtr root = nullptr;
    if (PRSALLOCHANDLE(KVGETAPPHAND(), "FrmRunDoc", &m_handle) < 0 ||
        PRSBUILD(m_handle, m_runFile.c_str(), 0, 0, kBuildRun, status, status, &root) < 0) {
        SetRunMode(false);
        return false;
    }
    PRSOPENOBJECT(root, 0);
    m_object = FindCurrentFolder(root);
    if (!m_object) return false;
    SetModifiedFlag(false);
    return true;
}

void CFrmRunDoc::OnCloseDocument() {
    SetRunMode(false);
    bool autoDelete = m_bAutoDelete;
    m_bAutoDelete = false;
    KVDocument::OnCloseDocument();
    if (m_handle) PRSCLOSE(m_handle, kCloseDiscard, 0);
    if (autoDelete) delete this;
}

void CFrmRunDoc::OnDesignClose() { OnCloseDocument(); }

// ---------------------------------------------------------------- CFrmRun

CFrmRunDoc* CFrmRun::RunDocument() const { return dynamic_cast<CFrmRunDoc*>(m_pDocument); }

void CFrmRun::OnFirstActivate() {
    // The frame is activated as it is made, before its document is opened:
    // the start waits for the queue.
    PostMessage(kMsgStartRun);
}

bool CFrmRun::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg != kMsgStartRun) return CViewlessFrame::OnWndMsg(msg, wParam, lParam, result);
    Start();
    *result = 0;
    return true;
}

void CFrmRun::Start() {
    if (m_started) return;
    m_started = true;
    ShowWindow(SW_HIDE);
    if (CMainFrame* main = Main(); main && main->m_hWndMDIClient)
        ::InvalidateRect(main->m_hWndMDIClient, nullptr, TRUE);
    if (!StartForm()) {
        PostMessage(WM_CLOSE);
        return;
    }
    if (CFrmRunDoc* doc = RunDocument()) {
        char caption[256] = {};
        ::GetWindowText(m_hWnd, caption, sizeof caption);
        doc->SetTitle(caption);
    }
}

bool CFrmRun::StartForm() {
    CMainFrame* main = Main();
    if (main) main->m_formRunning = 1;
    CFrmRunDoc* doc = RunDocument();
    if (!doc || PRSGO(doc->m_object, static_cast<uint16_t>(m_hWnd), kGoRun, nullptr, nullptr) < 0) {
        PostMessage(WM_CLOSE);
        return false;
    }
    return true;
}

void CFrmRun::OnClose() {
    if (CMainFrame* main = Main()) main->m_formRunning = 0;
    CViewlessFrame::OnClose();
}

// ---------------------------------------------------------------- CFrmPreview

CFrmPreview::CFrmPreview() {
    MapCommand(kCommandPrint, &CFrmPreview::OnFilePrint);
    MapCommand(kCommandPrintSetup, &CFrmPreview::OnFilePrintSetup);
}

bool CFrmPreview::StartForm() { return true; }

// The engine's preview owns this window and carries both commands out there;
// a preview that is gone leaves the command to nobody.
void CFrmPreview::OnFilePrint() {
    if (!m_resending) {
        m_resending = true;
        SendMessage(WM_COMMAND, kCommandPrint, 0);
        m_resending = false;
    }
}

void CFrmPreview::OnFilePrintSetup() {
    if (!m_resending) {
        m_resending = true;
        SendMessage(WM_COMMAND, kCommandPrintSetup, 0);
        m_resending = false;
    }
}

// ---------------------------------------------------------------- printing and preview

CRptDoc::CRptDoc() {
    MapCommand(kCommandPrint, &CRptDoc::OnFilePrint);
    MapCommand(kCommandPreview, &CRptDoc::OnFilePrintPreview);
}

void CRptDoc::OnFilePrint() { PrintReport(m_pProject, m_object); }

void CRptDoc::OnFilePrintPreview() { PreviewReport(m_pProject, m_object); }

void PrintReport(CProjectDoc* project, PrsObPtr report) {
    std::string file = ChooseRunFile(project);
    if (file.empty() || !report) return;
    HPRS handle = 0;
    if (PRSALLOCHANDLE(KVGETAPPHAND(), "ReportPrint", &handle) < 0) return;
    std::string name = ObjectName(report);
    uint16_t status = StatusBarWindow();
    PrsObPtr root = nullptr;
    PRSBUILD(handle, file.c_str(), 0, 0, kBuildRun, status, status, &root);
    if (PrsObPtr folder = FindCurrentFolder(root)) {
        CMainFrame* main = Main();
        PRSGO(folder, main ? static_cast<uint16_t>(main->m_hWnd) : 0, kGoPrint, name.c_str(), nullptr);
    }
    PRSCLOSE(handle, kCloseDiscard, 0);
    PRSFREEHANDLE(handle);
}

CPreviewDoc* PreviewReport(CProjectDoc* project, PrsObPtr report) {
    std::string file = ChooseRunFile(project);
    CDesignerApp* app = DesignerApp();
    if (file.empty() || !report || !app || !app->m_previewTemplate) return nullptr;
    Waiting wait;
    auto* doc = dynamic_cast<CPreviewDoc*>(app->m_previewTemplate->OpenDocumentFile(file.c_str()));
    if (!doc) return nullptr;
    std::string name = ObjectName(report);
    CViewlessFrame* frame = doc->m_pFrame;
    // The frame's own start (hidden, nothing run) comes before the preview's.
    if (frame && frame->m_hWnd) frame->SendMessage(kMsgStartRun);
    int16_t rc =
        frame ? PRSGO(doc->m_object, static_cast<uint16_t>(frame->m_hWnd), kGoPreview, name.c_str(), nullptr) : -1;
    if (rc < 0) {
        // Its document closes with it, and run mode ends.
        if (frame && frame->m_hWnd) frame->DestroyWindow();
        return nullptr;
    }
    frame->ShowWindow(SW_SHOW);
    if (CMainFrame* main = Main()) main->MDIActivate(frame);
    return doc;
}

}  // namespace kvdesign
