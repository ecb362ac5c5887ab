// Document templates: the resources of a kind of document (menu,
// accelerators, strings), and making a document with its frame and view,
// for many documents at once (MDI) or one at a time.
#include "afx/afx_app.h"
#include "win/kernel.h"

// Builds documents together with their frames and views from one resource id and three runtime
// classes. OpenDocumentFile creates the document, then the frame with a context naming the view
// class and document, then loads the data, and last runs the first update so that views see loaded
// content. The multi-document template does this on each call, whereas the single-document one
// reuses its existing document and frame. m_docs and each document's m_pDocTemplate are two ends
// of one link and must change together.
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                           const CRuntimeClass* viewClass)
    : m_nIDResource(resourceId), m_pDocClass(docClass), m_pFrameClass(frameClass), m_pViewClass(viewClass) {
    HINSTANCE inst = AfxGetInstanceHandle();
    m_strDocStrings = AfxLoadString(resourceId);
    m_hMenuShared = LoadMenu(inst, MAKEINTRESOURCE(static_cast<WORD>(resourceId)));
    m_hAccelTable = LoadAccelerators(inst, MAKEINTRESOURCE(static_cast<WORD>(resourceId)));
}

CDocTemplate::~CDocTemplate() {
    // The documents are not deleted here, only cut loose, so one that outlives the template holds
    // no stale pointer to it.
    for (CDocument* d : std::vector<CDocument*>(m_docs)) d->m_pDocTemplate = nullptr;
    // Windows destroys a window's menu along with the window, so the handle may already be dead.
    if (m_hMenuShared && IsMenu(m_hMenuShared)) {
        // A frame that still shows the menu keeps it until it goes.
        bool inUse = false;
        if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd && GetMenu(main->m_hWnd) == m_hMenuShared) inUse = true;
        if (!inUse) DestroyMenu(m_hMenuShared);
    }
}

// The strings form one text split by newlines. For "Main\nDoc\nText" and index 1, start moves to 5
// and the next newline is at 8, giving "Doc". A missing field and an empty one both return false.
bool CDocTemplate::GetDocString(std::string& out, DocStringIndex index) const {
    out.clear();
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        size_t nl = m_strDocStrings.find('\n', start);
        if (nl == std::string::npos) return false;
        start = nl + 1;
    }
    size_t end = m_strDocStrings.find('\n', start);
    out = m_strDocStrings.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return !out.empty();
}

bool CDocTemplate::MatchesExtension(const std::string& path) const {
    std::string ext;
    // An empty extension makes GetDocString fail; otherwise it would match every path. The size
    // test keeps the subtraction below from wrapping around.
    if (!GetDocString(ext, filterExt) || path.size() < ext.size()) return false;
    return lstrcmpi(path.substr(path.size() - ext.size()).c_str(), ext.c_str()) == 0;
}

void CDocTemplate::AddDocument(CDocument* doc) {
    m_docs.push_back(doc);
    doc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* doc) {
    m_docs.erase(std::remove(m_docs.begin(), m_docs.end(), doc), m_docs.end());
    // Clears the back pointer only if it is still this template's, so a document since added to
    // another template keeps its link.
    if (doc->m_pDocTemplate == this) doc->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument() {
    // Null when no class is set or the object created is not a CDocument.
    auto* doc = m_pDocClass ? dynamic_cast<CDocument*>(m_pDocClass->CreateObject()) : nullptr;
    if (doc) AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other) {
    // Lives on the stack, so the frame can use it only while LoadFrame runs.
    CCreateContext ctx;
    ctx.m_pNewViewClass = m_pViewClass;
    ctx.m_pCurrentDoc = doc;
    ctx.m_pNewDocTemplate = this;
    ctx.m_pCurrentFrame = other;
    auto* frame = m_pFrameClass ? dynamic_cast<CFrameWnd*>(m_pFrameClass->CreateObject()) : nullptr;
    if (!frame) return nullptr;
    DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE;
    // An MDI child sits inside the client area of the main frame and must be a child window.
    if (frame->IsKindOf(RUNTIME_CLASS(CMDIChildWnd))) style |= WS_CHILD;
    if (!frame->LoadFrame(m_nIDResource, style, nullptr, &ctx)) {
        // Once a window exists, destroying it also frees the object, and a delete after that would
        // free it twice. Without a window nothing else would free it.
        if (frame->m_hWnd)
            frame->DestroyWindow();  // deletes itself
        else
            delete frame;
        return nullptr;
    }
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, bool makeVisible) {
    frame->InitialUpdateFrame(doc, makeVisible);
}

void CDocTemplate::SetDefaultTitle(CDocument* doc) {
    std::string name;
    if (!GetDocString(name, docName)) name = "Untitled";
    // Only multi-document templates number their titles: with the name "Sheet" and a count of 2,
    // the next document is "Sheet3".
    if (IsKindOf(RUNTIME_CLASS(CMultiDocTemplate))) name += std::to_string(++m_nUntitledCount);
    doc->SetTitle(name);
}

void CDocTemplate::CloseAllDocuments(bool) {
    // Walks a copy, since a closing document can leave m_docs through RemoveDocument and upset a
    // loop over the list itself.
    for (CDocument* d : std::vector<CDocument*>(m_docs)) d->OnCloseDocument();
}

bool CDocTemplate::SaveAllModified() {
    // Stops at the first document that refuses; those before it may have been saved by then.
    for (CDocument* d : std::vector<CDocument*>(m_docs))
        if (!d->SaveModified()) return false;
    return true;
}

namespace {
// Fills a new or reused document from `path` (none: a new one).
bool LoadDocument(CDocTemplate* tmpl, CDocument* doc, const char* path) {
    if (!path) {
        tmpl->SetDefaultTitle(doc);
        return doc->OnNewDocument();
    }
    if (!doc->OnOpenDocument(path)) return false;
    // Comes after the successful open, so a failed one does not record its path here.
    doc->SetPathName(path);
    return true;
}
}  // namespace

CDocument* CMultiDocTemplate::OpenDocumentFile(const char* path, bool makeVisible) {
    CDocument* doc = CreateNewDocument();
    if (!doc) {
        AfxMessageBox("Failed to create empty document.", MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    bool autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = false;  // a failed frame must not take the document with it yet
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    // Restored before loading, because the failure path below relies on it to free the document
    // when the frame goes.
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
        AfxMessageBox("Failed to create empty document.", MB_OK | MB_ICONEXCLAMATION);
        delete doc;
        return nullptr;
    }
    if (!LoadDocument(this, doc, path)) {
        // The frame goes, and with its view the document.
        frame->DestroyWindow();
        return nullptr;
    }
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const char* path, bool makeVisible) {
    if (!m_docs.empty()) {
        CDocument* doc = m_docs.front();
        // Asked before anything is replaced: a refusal leaves the open document as it is.
        if (!doc->SaveModified()) return nullptr;
        if (!LoadDocument(this, doc, path)) return nullptr;
        // No frame is created on this path, so the existing views must be told to redraw; null
        // means that no view is left out as the sender.
        doc->UpdateAllViews(nullptr);
        return doc;
    }
    CDocument* doc = CreateNewDocument();
    if (!doc) return nullptr;
    bool autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = false;
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
        delete doc;
        return nullptr;
    }
    CWinApp* app = AfxGetApp();
    // The first frame becomes the main window if there is none yet, and is already in place while
    // the document loads.
    if (app && !app->m_pMainWnd) app->m_pMainWnd = frame;
    if (!LoadDocument(this, doc, path)) {
        frame->DestroyWindow();
        return nullptr;
    }
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}
