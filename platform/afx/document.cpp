// Documents: their views, titles and paths, the modified flag with the
// save prompt, closing, and the file commands they answer.
#include "afx/afx_app.h"
#include "win/commdlg.h"
#include "win/kernel.h"

// Keeps a document and the views that show it linked both ways: the document lists its views and a
// view points back. Title changes flow out to the views' frames, while losing the last view can
// close and delete the document. The save commands lead through DoSave to OnSaveDocument and then
// SetPathName, which also renames the document. Closing from the menu asks SaveModified first;
// OnCloseDocument itself asks nothing.
IMPLEMENT_DYNCREATE(CDocument, CCmdTarget)

CDocument::CDocument() {
    MapCommand(ID_FILE_CLOSE, [this](UINT) { OnFileClose(); });
    MapCommand(ID_FILE_SAVE, [this](UINT) { OnFileSave(); });
    MapCommand(ID_FILE_SAVE_AS, [this](UINT) { OnFileSaveAs(); });
}

CDocument::~CDocument() {
    for (CView* v : m_views) v->m_pDocument = nullptr;
    if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(const std::string& title) {
    m_strTitle = title;
    for (CView* v : m_views)
        if (CFrameWnd* f = v->GetParentFrame()) f->OnUpdateFrameTitle(true);
}

void CDocument::SetPathName(const std::string& path, bool addToMRU) {
    m_strPathName = path;
    // "/docs/a.txt" gives the title "a.txt"; a path without a slash becomes the title whole.
    size_t slash = path.find_last_of('/');
    SetTitle(slash == std::string::npos ? path : path.substr(slash + 1));
    if (addToMRU)
        if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(path.c_str());
}

void CDocument::AddView(CView* view) {
    if (!view || view->m_pDocument == this) return;
    m_views.push_back(view);
    view->m_pDocument = this;
    OnChangedViewList();
}

// Removing the last view may delete this document through OnChangedViewList, so a caller must not
// use it afterwards.
void CDocument::RemoveView(CView* view) {
    auto it = std::find(m_views.begin(), m_views.end(), view);
    if (it == m_views.end()) return;
    m_views.erase(it);
    view->m_pDocument = nullptr;
    OnChangedViewList();
}

void CDocument::OnChangedViewList() {
    // A document nobody shows any more goes away.
    if (m_views.empty() && m_bAutoDelete && !m_bClosing) OnCloseDocument();
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
    // The loop runs over a copy, so an OnUpdate that adds or removes views does not disturb it.
    for (CView* v : std::vector<CView*>(m_views))
        if (v != sender) v->OnUpdate(sender, hint, hintObject);
}

bool CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnOpenDocument(const char*) {
    DeleteContents();
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnSaveDocument(const char*) {
    SetModifiedFlag(false);
    return true;
}

void CDocument::OnCloseDocument() {
    if (m_bClosing) return;
    // Set before the frames go: their views leave through RemoveView, and the flag stops
    // OnChangedViewList from closing again.
    m_bClosing = true;
    // Each frame that shows the document goes, with its views.
    std::vector<HWND> frames;
    // Handles are kept, not pointers, because destroying a frame can delete its object and shorten
    // m_views.
    for (CView* v : m_views)
        if (CFrameWnd* f = v->GetParentFrame())
            if (std::find(frames.begin(), frames.end(), f->m_hWnd) == frames.end()) frames.push_back(f->m_hWnd);
    for (HWND h : frames)
        if (CWnd* f = CWnd::FromHandlePermanent(h)) f->DestroyWindow();
    DeleteContents();
    if (m_bAutoDelete)
        delete this;
    else
        m_bClosing = false;
}

bool CDocument::SaveModified() {
    if (!IsModified()) return true;
    std::string name = m_strPathName.empty() ? m_strTitle : m_strPathName;
    std::string text = "Save changes to " + name + "?";
    switch (AfxMessageBox(text.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDCANCEL:
        return false;
    case IDYES:
        return DoFileSave();
    // "No" answers true: the caller may go on and the changes are dropped.
    default:
        return true;
    }
}

bool CDocument::CanCloseFrame(CFrameWnd* frame) {
    for (CView* v : m_views)
        if (v->GetParentFrame() != frame) return true;  // still shown elsewhere
    return SaveModified();
}

bool CDocument::DoFileSave() { return DoSave(m_strPathName.empty() ? nullptr : m_strPathName.c_str()); }

bool CDocument::DoSave(const char* path, bool replace) {
    std::string target = path ? path : "";
    // Without a path the user is asked, starting from the current path or else the title; the
    // prompt changes target in place.
    if (target.empty()) {
        CWinApp* app = AfxGetApp();
        target = m_strPathName.empty() ? m_strTitle : m_strPathName;
        if (!app ||
            !app->DoPromptFileName(target, "Save As", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, false, m_pDocTemplate))
            return false;
    }
    if (!OnSaveDocument(target.c_str())) return false;
    // With replace false the document keeps its old path and title.
    if (replace) SetPathName(target);
    return true;
}

void CDocument::OnFileClose() {
    if (!SaveModified()) return;
    OnCloseDocument();
}

void CDocument::OnFileSave() { DoFileSave(); }
void CDocument::OnFileSaveAs() { DoSave(nullptr); }

bool CDocument::OnCmdMsg(UINT id, int code, CCmdUI* ui, bool probe) {
    if (DispatchOwn(id, code, ui, probe)) return true;
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(id, code, ui, probe);
}
