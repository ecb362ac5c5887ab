// The project's side of its design windows: finding, opening and closing the
// design documents of its forms and reports, the form and report builders,
// binding and the properties commands, and the project view's part of the
// design events.
#include <algorithm>
#include <map>

#include "design_link.h"
#include "designer.h"
#include "kv/prs_file.h"
#include "kvlib/app.h"
#include "kvlib/hostctl.h"
#include "resources.h"

namespace kvdesign {

namespace {

// The class procedures' builder message (KVHOSTMSG_BUILDER) and the
// folder's "BindObjects" property it runs the binding dialog for.
constexpr uint16_t kHostMsgBuilder = 3850;
constexpr int16_t kFolderBindObjects = 15;

// While a reader is set, DesignLinkOf asks it alone and leaves the recorded links unread.
DesignLinkReader gLinkReader = nullptr;
PrsEventHandler gDesignerEventProc = nullptr;

// Keyed by plain document pointers, which own nothing. An entry should go when its document does,
// since a later document can get the same address.
std::map<CDocument*, DesignDocumentLink>& RecordedLinks() {
    static std::map<CDocument*, DesignDocumentLink> links;
    return links;
}

std::vector<CMultiDocTemplate*> DesignTemplates() {
    std::vector<CMultiDocTemplate*> out;
    if (CDesignerApp* app = DesignerApp())
        for (CMultiDocTemplate* t : {app->m_formTemplate, app->m_reportTemplate})
            if (t) out.push_back(t);
    return out;
}

// Compares addresses and does not look into doc, so it can be asked about a document that has
// already been destroyed. CloseDesignDocuments and OpenDesignDocument rely on this.
bool IsOpenDesignDocument(CDocument* doc) {
    for (CMultiDocTemplate* t : DesignTemplates())
        if (std::find(t->Documents().begin(), t->Documents().end(), doc) != t->Documents().end()) return true;
    return false;
}

// Clears the low three bits of the class id, so 0x0013 and 0x0010 both give 0x0010. A null object
// or an unreadable header gives 0.
uint16_t BaseClassOf(PrsObPtr object) {
    PrsRecordHeader header{};
    if (!object || PRSDEREFHDR(object, &header, nullptr) < 0) return 0;
    return static_cast<uint16_t>(header.ClassId) & 0xFFF8;
}

// The hourglass is set when the object is made and the destructor puts the former cursor back, so
// a continue or an early return restores it too.
struct WaitCursor {
    HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
    ~WaitCursor() { SetCursor(old); }
};

}  // namespace

// ---------------------------------------------------------------- links

void SetDesignLinkReader(DesignLinkReader reader) { gLinkReader = reader; }

// A set reader takes precedence over the map. The lookup uses find, not the index operator, so
// asking about an unknown document adds no entry; it yields a default link.
DesignDocumentLink DesignLinkOf(CDocument* doc) {
    if (!doc) return {};
    if (gLinkReader) return gLinkReader(doc);
    auto& links = RecordedLinks();
    auto it = links.find(doc);
    return it == links.end() ? DesignDocumentLink{} : it->second;
}

// Sweeps the map first, then stores the link over whatever doc had before. The sweep spares doc
// itself, and with a null doc the sweep is all that happens.
void RecordDesignLink(CDocument* doc, const DesignDocumentLink& link) {
    auto& links = RecordedLinks();
    // Documents that closed since leave their entries behind; a new document
    // may even have the address of a closed one.
    for (auto it = links.begin(); it != links.end();)
        it = it->first != doc && !IsOpenDesignDocument(it->first) ? links.erase(it) : std::next(it);
    if (doc) links[doc] = link;
}

// Links the new document to its project, object and folder. OpenDesignDocument must have set
// m_pOpeningProject and m_pendingObject by then; a document added while no project is opening one
// gets no link here.
void CDesignDocTemplate::AddDocument(CDocument* doc) {
    CMultiDocTemplate::AddDocument(doc);
    CMainFrame* main = DesignerApp() ? DesignerApp()->MainFrame() : nullptr;
    auto* project = main ? dynamic_cast<CProjectDoc*>(main->m_pOpeningProject) : nullptr;
    if (project) RecordDesignLink(doc, DesignDocumentLink{project, project->m_pendingObject, project->m_currentFolder});
}

// The entry goes first, so a later document at this address cannot inherit the link.
void CDesignDocTemplate::RemoveDocument(CDocument* doc) {
    RecordedLinks().erase(doc);
    CMultiDocTemplate::RemoveDocument(doc);
}

void SetDesignerEventProc(PrsEventHandler handler) { gDesignerEventProc = handler; }

PrsEventHandler DesignerEventHandler() { return gDesignerEventProc ? gDesignerEventProc : &ProjectViewDesignEvent; }

// Handles events of the project root. OnInitialUpdate hands over the view as a CProjectView
// pointer, and the cast back from void needs exactly that type. The rename of a folder refills the
// folder list; everything else is passed over, and the result is 0 in every case.
int32_t ProjectViewDesignEvent(int16_t event, void* view, int32_t, KVGENEVENT* record) {
    if (event != kPrsEventPropChanged || !view || !record || !record->argument2 || !record->hostRecord) return 0;
    if (*static_cast<int32_t*>(record->argument2) != kPrsRefreshRename) return 0;
    auto* block = static_cast<PrsRunBlock*>(record->hostRecord);
    if ((static_cast<uint16_t>(block->baseClassId) & 0xFFF8) != kClassFolder) return 0;
    auto* projectView = static_cast<CProjectView*>(view);
    // Refilling keeps the selection by object, so the selected folder stays selected although its
    // text and place may differ.
    if (projectView->m_hWnd) projectView->FillFolders(true);
    return 0;
}

// ---------------------------------------------------------------- document side

CDocument* CProjectDoc::FindDesignDocument(CDocTemplate* tmpl, PrsObPtr object) const {
    if (!tmpl || !object) return nullptr;
    for (CDocument* doc : tmpl->Documents()) {
        DesignDocumentLink link = DesignLinkOf(doc);
        if (link.project == this && link.object == object) return doc;
    }
    return nullptr;
}

// Gives a copy of the pointers. CloseDesignDocuments depends on that, because closing changes the
// templates' own lists.
std::vector<CDocument*> CProjectDoc::DesignDocuments() const {
    std::vector<CDocument*> out;
    for (CMultiDocTemplate* t : DesignTemplates())
        for (CDocument* doc : t->Documents())
            if (DesignLinkOf(doc).project == this) out.push_back(doc);
    return out;
}

// A null argument means no filter: EditObjects passes just an object, OnDeleteFolder just a
// folder, and with both null all design documents of the project are closed.
void CProjectDoc::CloseDesignDocuments(PrsObPtr object, PrsObPtr folder) {
    for (CDocument* doc : DesignDocuments()) {
        // An earlier close may have taken this one along.
        if (!IsOpenDesignDocument(doc)) continue;
        DesignDocumentLink link = DesignLinkOf(doc);
        if (object && link.object != object) continue;
        if (folder && link.folder != folder) continue;
        doc->OnCloseDocument();
    }
}

void CProjectDoc::OnUpdateFolderCommands(CCmdUI* ui) { ui->Enable(m_currentFolder != nullptr); }

void CProjectDoc::OnUpdateBindObjects(CCmdUI* ui) { ui->Enable(m_currentFolder && !DesignDocuments().empty()); }

void CProjectDoc::OnBindObjects() {
    if (!m_currentFolder) return;
    CWnd* main = AfxGetMainWnd();
    HWND owner = main ? main->m_hWnd : 0;
    PRSSENDCONTROLMESSAGE(m_currentFolder, kHostMsgBuilder, kFolderBindObjects, MAKELONG(owner, 0), 0);
}

namespace {

void ShowInProperties(PrsObPtr object) {
    CMainFrame* frame = DesignerApp() ? DesignerApp()->MainFrame() : nullptr;
    PrsRunBlock* block = nullptr;
    if (!frame || !object || PRSDEREFHDR(object, nullptr, &block) < 0) return;
    frame->SetPropertiesObject(block);
    frame->ShowProperties();
}

}  // namespace

void CProjectDoc::OnAppProperties() { ShowInProperties(m_project); }

void CProjectDoc::OnFolderProperties() { ShowInProperties(m_currentFolder); }

// ---------------------------------------------------------------- view side

CMultiDocTemplate* CProjectView::DesignTemplate(uint16_t classId) {
    CDesignerApp* app = DesignerApp();
    // Anything but the report class gets the form template, even the 0 that SelectedType returns
    // when no type is selected.
    return classId == kClassReport ? app->m_reportTemplate : app->m_formTemplate;
}

CDocument* CProjectView::OpenDesignDocument(CDocTemplate* tmpl, PrsObPtr object, const std::string& name) {
    CProjectDoc* doc = Doc();
    if (!tmpl || !doc || !object) return nullptr;
    CMainFrame* frame = DesignerApp()->MainFrame();
    // AddDocument reads this and m_pendingObject while OpenDocumentFile runs, so both have to be
    // set before it; otherwise the document gets no link and FindDesignDocument cannot find it.
    if (frame) frame->m_pOpeningProject = doc;
    doc->m_pendingObject = object;
    char work[win::kMaxPathName] = {};
    // Asked before the opening, because afterwards earlier changes could not be told from those
    // the opening makes.
    bool changed = PRSCLOSE(doc->m_handle, 8823, reinterpret_cast<intptr_t>(work)) < 0;
    CDocument* design = tmpl->OpenDocumentFile(name.c_str());
    // The new frame's first activation loads the form.
    MSG msg{};
    while (::PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    // Cleared so that a document added later is not linked to this project by mistake.
    if (frame) frame->m_pOpeningProject = nullptr;
    // Opening a design window is no change of the project.
    if (!changed) PRSCLOSE(doc->m_handle, 8830, 0);
    // The messages dispatched above may have closed the document, so its pointer is looked up in
    // the templates before it is handed out.
    return design && IsOpenDesignDocument(design) ? design : nullptr;
}

// Accepts the null of a failed OpenDesignDocument: the cast then gives null and nothing is moved.
void CProjectView::PlaceDesignFrame(CDocument* design) {
    auto* kvdoc = dynamic_cast<KVDocument*>(design);
    CMainFrame* main = DesignerApp()->MainFrame();
    if (!kvdoc || !kvdoc->m_pFrame || !kvdoc->m_pFrame->m_hWnd || !main) return;
    bool maximized = false;
    main->MDIGetActive(&maximized);
    if (maximized) return;
    CViewlessFrame* frame = kvdoc->m_pFrame;
    ::SetWindowPos(frame->m_hWnd, 0, 0, DesignerApp()->m_settings.toolImageHeight, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    frame->RecalcLayout();
}

void CProjectView::OnOpenObjects() {
    CProjectDoc* doc = Doc();
    if (!doc) return;
    CDocTemplate* tmpl = DesignTemplate(SelectedType());
    HWND list = Item(kIdObjects);
    // The selection is copied before a window opens, since OpenDesignDocument dispatches messages
    // that could change the list.
    std::vector<std::pair<PrsObPtr, std::string>> chosen;
    auto count = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        if (::SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0) continue;
        char text[256] = {};
        ::SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        chosen.emplace_back(reinterpret_cast<PrsObPtr>(::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)),
                            text);
    }
    for (const auto& [object, text] : chosen) {
        WaitCursor wait;
        doc->SetUndo(kUndoNone, nullptr);
        // An object that already has a window is brought forward where it stands, so it does not
        // get a second document.
        if (CDocument* open = doc->FindDesignDocument(tmpl, object)) {
            if (auto* kvdoc = dynamic_cast<KVDocument*>(open); kvdoc && kvdoc->m_pFrame) kvdoc->m_pFrame->MDIActivate();
            continue;
        }
        PlaceDesignFrame(OpenDesignDocument(tmpl, object, text));
    }
}

void CProjectView::OnFormBuilder() {
    CProjectDoc* doc = Doc();
    if (!doc || !doc->m_currentFolder) return;
    CDesignerApp* app = DesignerApp();
    CMainFrame* frame = app->MainFrame();
    doc->SetUndo(kUndoNone, nullptr);
    FolderBuilderRequest request{doc->m_currentFolder, app->m_settings.defaultFolder};
    uint16_t type = SelectedType();
    int16_t code = type == kClassReport ? kMapGoZubReport : kMapGoZubForm;
    app->m_builderRunning = 1;
    if (frame && frame->m_wndProperties.m_hWnd && frame->m_wndProperties.IsWindowVisible()) {
        frame->m_wndProperties.ShowWindow(SW_HIDE);
        // While this is set, OnActivateView returns early and leaves the properties window alone.
        m_builderHidProperties = 1;
    }
    char name[kMapGoNameBufferSize] = {};
    RtHandle rt = KVGETAPPHAND();
    // The name buffer is where the result arrives: if it is still empty afterwards, there is no
    // new object to list or open.
    KVMAPGO(rt, static_cast<uint16_t>(m_hWnd), reinterpret_cast<intptr_t>(name), reinterpret_cast<int32_t*>(&request),
            code);
    app->m_builderRunning = 0;
    if (m_builderHidProperties) {
        m_builderHidProperties = 0;
        if (frame && frame->m_wndProperties.m_hWnd) frame->m_wndProperties.ShowWindow(SW_SHOWNA);
    }
    KVDELETEOBJECTS(rt, 1);
    name[sizeof name - 1] = '\0';
    PrsObPtr object = nullptr;
    if (!*name || PRSLOCATEOBJECT(doc->m_currentFolder, name, &object) < 0 || !object) return;
    // The builder ran the application as a program would; the designer
    // designs again.
    AppEnvBlock env{};
    if (KVGETAPPENV(rt, &env) >= 0) {
        // The block is read first and one field changed, so the other settings are written back as
        // they were.
        env.DesignMode = 1;
        KVSETAPPENV(rt, &env);
    }
    HWND list = Item(kIdObjects);
    std::string listed = ObjectName(object);
    auto index = static_cast<int>(::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(listed.c_str())));
    if (index < 0) return;
    ::SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(object));
    ::SendMessage(list, LB_SETSEL, 0, -1);
    ::SendMessage(list, LB_SETSEL, 1, index);
    ::SendMessage(list, LB_SETCARETINDEX, static_cast<WPARAM>(index), 0);
    // A count of 1 right after adding means that the list was empty before, so the new form
    // becomes the folder's start-up form.
    if (BaseClassOf(object) == kClassForm && ::SendMessage(list, LB_GETCOUNT, 0, 0) == 1)
        PRSSETPROPERTY(doc->m_currentFolder, -1, 0, "StartUpForm", 2, listed.c_str());
    WaitCursor wait;
    // The template follows the object's own class, not the type selected in the list.
    PlaceDesignFrame(OpenDesignDocument(DesignTemplate(BaseClassOf(object)), object, listed));
}

}  // namespace kvdesign
