// Documents and frames without views, and the project document the
// command line and File Open reach.
#include "designer.h"
#include "kvlib/app.h"
#include "resources.h"

namespace kvdesign {

IMPLEMENT_DYNCREATE(KVDocument, CDocument)
IMPLEMENT_DYNCREATE(KVFrame, CMDIChildWnd)
IMPLEMENT_DYNCREATE(CViewlessFrame, KVFrame)
IMPLEMENT_DYNCREATE(CProjectDoc, CDocument)
IMPLEMENT_DYNCREATE(CProjectView, CView)
IMPLEMENT_DYNCREATE(CFrmDoc, KVDocument)
IMPLEMENT_DYNCREATE(CRptDoc, CFrmDoc)
IMPLEMENT_DYNCREATE(CFrmRunDoc, KVDocument)
IMPLEMENT_DYNCREATE(CPreviewDoc, CFrmRunDoc)
IMPLEMENT_DYNCREATE(CFrmDesign, CViewlessFrame)
IMPLEMENT_DYNCREATE(CRptDesign, CFrmDesign)
IMPLEMENT_DYNCREATE(CFrmRun, CViewlessFrame)
IMPLEMENT_DYNCREATE(CFrmPreview, CFrmRun)

namespace {

std::string gPrivateClass;

}  // namespace

// ---------------------------------------------------------------- KVDocument

void KVDocument::OnChangedViewList() {
    if (m_pFrame || !m_bAutoDelete) {
        if (m_pFrame) m_pFrame->OnUpdateFrameTitle(true);
        return;
    }
    OnCloseDocument();
}

void KVDocument::OnCloseDocument() {
    bool autoDelete = m_bAutoDelete;
    m_bAutoDelete = false;
    if (CViewlessFrame* frame = m_pFrame) {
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
    UINT style = (wc.style & ~(CS_HREDRAW | CS_VREDRAW)) | CS_DBLCLKS;
    const char* name = CWnd::RegisterWndClass(style, wc.hCursor, wc.hbrBackground, wc.hIcon);
    gPrivateClass = name ? name : requested;
    return gPrivateClass.c_str();
}

void KVFrame::OnMDIActivate(bool activate, CWnd* activated, CWnd* deactivated) {
    CMDIChildWnd::OnMDIActivate(activate, activated, deactivated);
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
        m_pDocument = nullptr;
        doc->m_pFrame = nullptr;
        doc->OnChangedViewList();
    }
    KVFrame::OnDestroy();
}

// ---------------------------------------------------------------- project

CProjectDoc::~CProjectDoc() {
    if (m_handle) PRSFREEHANDLE(m_handle);
}

bool CProjectDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return false;
    if (PRSALLOCHANDLE(KVGETAPPHAND(), "ProjectDoc", &m_handle) < 0) return false;
    return PRSBUILD(m_handle, nullptr, 0, 0, 0x21, 0, 0, &m_project) >= 0;
}

bool CProjectDoc::OnOpenDocument(const char* path) {
    if (PRSALLOCHANDLE(KVGETAPPHAND(), "ProjectDoc", &m_handle) < 0) return false;
    if (PRSBUILD(m_handle, path, 0, 0, 1, 0, 0, &m_project) < 0) {
        PRSFREEHANDLE(m_handle);
        m_handle = 0;
        return false;
    }
    SetPathName(path);
    return true;
}

void CProjectDoc::OnCloseDocument() {
    if (m_handle) {
        PRSCLOSE(m_handle, 8822, 0);
        PRSFREEHANDLE(m_handle);
        m_handle = 0;
    }
    CDocument::OnCloseDocument();
}

void CProjectView::OnDraw(CDC* dc) {
    RECT rc;
    GetClientRect(&rc);
    FillRect(dc->m_hDC, &rc,
             DesignerApp()->m_settings.dialogBrush ? DesignerApp()->m_settings.dialogBrush
                                                   : GetSysColorBrush(COLOR_BTNFACE));
}

}  // namespace kvdesign
