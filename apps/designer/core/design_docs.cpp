// Form and report design documents and frames, and the design events.
#include <string>
#include <vector>

#include "design_link.h"
#include "designer.h"
#include "resources.h"

namespace kvdesign {

// Connects an open form or report design window with the project that owns the object and with the
// engine that draws it. The document takes its project and object from the main frame when it is
// constructed, and the frame's first activation loads that object into the frame's own window.
// Commands then travel as messages to that same window, and the engine's events come back through
// DesignerEventProc with the frame as user object. Saving, running, binding and undo are passed on
// to the project document. Editing commands here call the project's SetUndo before they change
// anything, and that order must be kept.
IMPLEMENT_DYNCREATE(CFrmDoc, KVDocument)
IMPLEMENT_DYNCREATE(CRptDoc, CFrmDoc)
IMPLEMENT_DYNCREATE(CFrmDesign, CViewlessFrame)
IMPLEMENT_DYNCREATE(CRptDesign, CFrmDesign)

namespace {

constexpr int16_t kLayoutProperty = 1;
constexpr int32_t kTwipsPerInch = 1440;
constexpr uint16_t kRefreshLayout = 8001;
constexpr uint16_t kMsgRefresh = 3843;
constexpr uint16_t kShiftLayout = 0x400;
constexpr int16_t kFirstChild = 5;

// Null when there is no application object, so callers test the result before using it.
CMainFrame* Main() { return DesignerApp() ? DesignerApp()->MainFrame() : nullptr; }

// A null object gives a null block.
PrsRunBlock* RunBlockOf(PrsObPtr object) {
    PrsRunBlock* block = nullptr;
    if (object) PRSDEREFHDR(object, nullptr, &block);
    return block;
}

CView* FirstView(CProjectDoc* project) {
    if (!project || project->Views().empty()) return nullptr;
    return project->Views().front();
}

// The layout command of a menu id, and how many selected objects it needs.
struct LayoutCommand {
    UINT id;
    UINT message;
    // Aligning and equal sizes need a second object to match, and spacing needs three. With two
    // controls selected, Align Left is enabled while Space Horizontally stays grey.
    int32_t least;
};
constexpr LayoutCommand kLayoutCommands[] = {
    {kCmdLeftAlign, kRyxDwmAlignLeft, 2},
    {kCmdTopAlign, kRyxDwmAlignTop, 2},
    {kCmdRightAlign, kRyxDwmAlignRight, 2},
    {kCmdBottomAlign, kRyxDwmAlignBottom, 2},
    {kCmdCenterHorz, kRyxDwmCenterHorizontally, 1},
    {kCmdCenterVert, kRyxDwmCenterVertically, 1},
    {kCmdSpaceHorz, kRyxDwmSpaceHorizontally, 3},
    {kCmdSpaceVert, kRyxDwmSpaceVertically, 3},
    {kCmdSameWidth, kRyxDwmSameWidth, 2},
    {kCmdSameHeight, kRyxDwmSameHeight, 2},
    {kCmdSameSize, kRyxDwmSameSize, 2},
    {kCmdToFront, kRyxDwmBringToFront, 1},
    {kCmdToBack, kRyxDwmSendToBack, 1},
};

// The frame maps the whole id range from kCmdLeftAlign to kCmdToBack, so an id in that range
// without a table row ends here with null: its item is disabled and its command does nothing.
const LayoutCommand* LayoutCommandOf(UINT id) {
    for (const LayoutCommand& c : kLayoutCommands)
        if (c.id == id) return &c;
    return nullptr;
}

// The comma in the loop condition makes the engine call first and then tests what it stored; a
// null element ends the walk. The list is complete before a caller cuts, deletes or reparents
// anything, so the walk never runs over a selection that is changing.
std::vector<PrsRunBlock*> Selection(CFrmDesign* frame) {
    std::vector<PrsRunBlock*> out;
    PrsRunBlock* element = nullptr;
    while (frame->Engine(kRyxDwmNextSelected, 0, reinterpret_cast<LPARAM>(&element)), element) out.push_back(element);
    return out;
}

// Null when the engine reports no section of this code; ToggleSections and OnUpdateSections use
// that as their test for whether the section exists.
PrsRunBlock* Section(CFrmDesign* frame, int16_t code) {
    PrsRunBlock* found = nullptr;
    frame->Engine(kRyxDwmFindSection, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(&found));
    return found;
}

// False for a null section, so a missing footer can be passed without a test.
bool HasChild(PrsRunBlock* section) {
    PrsObPtr child = nullptr;
    return section && PRSGETOBJECT(section->object, kFirstChild, &child) >= 0 && child;
}

// An event's argument is the address of a slot, and the slot holds the value, which may itself be
// a pointer. A missing slot reads as 0.
intptr_t Argument(void* slot) { return slot ? *static_cast<intptr_t*>(slot) : 0; }

}  // namespace

// ---------------------------------------------------------------- CFrmDoc

CFrmDoc::CFrmDoc() {
    // The opening project is held as a plain CDocument, so the cast gives null for any other kind
    // of document as well as for none. The handlers below therefore test m_pProject.
    if (CMainFrame* main = Main()) m_pProject = dynamic_cast<CProjectDoc*>(main->m_pOpeningProject);
    // The frame is made (and first activated) before the document is
    // opened: the object is known from the start.
    if (m_pProject) {
        // This stays the folder the object was opened in, even when the project's current folder
        // changes later.
        m_folder = m_pProject->m_currentFolder;
        m_object = m_pProject->m_pendingObject;
    }
    MapCommand(kCmdSave, &CFrmDoc::OnFileSave);
    MapCommand(kCmdSaveAs, &CFrmDoc::OnFileSaveAs);
    MapCommand(kCmdRun, &CFrmDoc::OnRun);
    MapUpdate(kCmdRun, &CFrmDoc::OnUpdateRun);
    MapCommand(kCmdBindObjects, [this](UINT) {
        if (m_pProject) m_pProject->OnBindObjects();
    });
    MapUpdate(kCmdBindObjects, [this](CCmdUI* ui) {
        if (m_pProject)
            m_pProject->OnUpdateBindObjects(ui);
        else
            ui->Enable(false);
    });
    // Only the enabling of the builder item is decided here; the command itself is handled by the
    // frame's OnBuilder.
    MapUpdate(kCmdBuilder, &CFrmDoc::OnUpdateFolderCommand);
    MapUpdate(kCmdFolderProperties, &CFrmDoc::OnUpdateFolderCommand);
    MapCommand(kCmdFormProperties, &CFrmDoc::OnObjectProperties);
    MapCommand(kCmdAppProperties, &CFrmDoc::OnAppProperties);
    MapCommand(kCmdFolderProperties, &CFrmDoc::OnFolderProperties);
    MapCommand(kCmdPrintSetup, &CFrmDoc::OnPrintSetup);
}

// The path is ignored: what is opened is the project's pending object, not a file. Without an
// object the result is false and the opening fails.
bool CFrmDoc::OnOpenDocument(const char*) {
    if (m_pProject) m_object = m_pProject->m_pendingObject;
    SetModifiedFlag(false);
    return m_object != nullptr;
}

// Passes false whatever the caller asked for, which keeps design documents out of the recent file
// list.
void CFrmDoc::SetPathName(const std::string& path, bool) { KVDocument::SetPathName(path, false); }

CFrmDesign* CFrmDoc::Frame() const { return dynamic_cast<CFrmDesign*>(m_pFrame); }

// The base class deletes an auto-delete document as it closes, yet m_object is still needed
// afterwards to unload the form. The flag is therefore cleared for the base call, and the document
// deletes itself last. Nothing may touch a member after that.
void CFrmDoc::OnCloseDocument() {
    bool autoDelete = m_bAutoDelete;
    m_bAutoDelete = false;
    KVDocument::OnCloseDocument();
    if (m_object) PRSUNLOADFORM(m_object);
    if (autoDelete) delete this;
}

void CFrmDoc::OnFileSave() {
    if (m_pProject) m_pProject->OnFileSave();
}
void CFrmDoc::OnFileSaveAs() {
    if (m_pProject) m_pProject->OnFileSaveAs();
}
void CFrmDoc::OnRun() {
    if (m_pProject) m_pProject->OnRun();
}
void CFrmDoc::OnUpdateRun(CCmdUI* ui) {
    if (m_pProject)
        m_pProject->OnUpdateRun(ui);
    else
        ui->Enable(false);
}
void CFrmDoc::OnUpdateFolderCommand(CCmdUI* ui) { ui->Enable(m_pProject && m_pProject->m_currentFolder); }

void CFrmDoc::OnObjectProperties() {
    if (CMainFrame* main = Main()) {
        main->SetPropertiesObject(RunBlockOf(m_object));
        main->ShowProperties();
    }
}
void CFrmDoc::OnAppProperties() {
    if (CMainFrame* main = Main(); main && m_pProject) {
        main->SetPropertiesObject(RunBlockOf(m_pProject->m_project));
        main->ShowProperties();
    }
}
void CFrmDoc::OnFolderProperties() {
    if (CMainFrame* main = Main(); main && m_pProject && m_pProject->m_currentFolder) {
        main->SetPropertiesObject(RunBlockOf(m_pProject->m_currentFolder));
        main->ShowProperties();
    }
}
void CFrmDoc::OnPrintSetup() {
    if (m_object) PRSSENDCONTROLMESSAGE(m_object, kDwmPrintSetup, 0, 0, 1);
}

// ---------------------------------------------------------------- CFrmDesign

CFrmDesign::CFrmDesign() {
    MapCommand(kCmdUndo, &CFrmDesign::OnUndo);
    MapUpdate(kCmdUndo, &CFrmDesign::OnUpdateUndo);
    MapCommand(kCmdCopy, [this](UINT) { EditControls(kPrsEditCopy); });
    MapCommand(kCmdCut, [this](UINT) { EditControls(kPrsEditCut); });
    MapCommand(kCmdDelete, [this](UINT) { EditControls(kPrsEditDelete); });
    for (UINT id : {kCmdCopy, kCmdCut, kCmdDelete}) MapUpdate(id, &CFrmDesign::OnUpdateSelection);
    MapCommand(kCmdPaste, &CFrmDesign::OnPaste);
    MapUpdate(kCmdPaste, &CFrmDesign::OnUpdatePaste);
    // One handler serves all layout commands, and LayoutCommandOf finds the engine message by id.
    // A new layout command needs an id inside this range as well as a row in the table.
    MapCommandRange(kCmdLeftAlign, kCmdToBack, &CFrmDesign::OnLayoutCommand);
    MapUpdateRange(kCmdLeftAlign, kCmdToBack, &CFrmDesign::OnUpdateLayout);
    MapCommand(kCmdPageHeader, [this](UINT) { ToggleSections(kSectionPageHeader, kSectionPageFooter); });
    MapCommand(kCmdFormHeader, [this](UINT) { ToggleSections(kSectionHeader, kSectionFooter); });
    MapUpdate(kCmdPageHeader, &CFrmDesign::OnUpdateSections);
    MapUpdate(kCmdFormHeader, &CFrmDesign::OnUpdateSections);
    MapCommand(kCmdBuilder, &CFrmDesign::OnBuilder);
    MapCommand(kCmdSorting, &CFrmDesign::OnSorting);
    MapCommand(kCmdHelpSearch, &CFrmDesign::OnHelpSearch);
}

// An empty handler takes the command in this frame, so choosing it in a report does nothing.
CRptDesign::CRptDesign() { MapCommand(kCmdTabOrder, &CRptDesign::OnTabOrder); }

// Gives a new object a position, installs the event handler and only then loads the form, so the
// handler is in place for events raised during loading. Failures post WM_CLOSE instead of
// destroying the window, because the frame is still in the middle of its activation.
void CFrmDesign::OnFirstActivate() {
    CFrmDoc* doc = Doc();
    if (!doc || !doc->m_object) {
        PostMessage(WM_CLOSE, 0, 0);
        return;
    }
    PrsObPtr object = doc->m_object;
    // Starts as zeros, so if the property is not filled in, Left is 0 and the object counts as
    // placed.
    PrsLayoutValue layout{};
    PRSGETPROPERTY(object, kLayoutProperty, 0, nullptr, 0, &layout, sizeof layout);
    if (layout.Left < 0) {
        // A new object placed nowhere yet goes where its window is, below
        // the bars when the window is at the top.
        CMainFrame* main = Main();
        POINT origin{0, 0};
        ::ClientToScreen(m_hWnd, &origin);
        if (main) ::ScreenToClient(main->m_hWndMDIClient, &origin);
        const DesignerSettings& s = DesignerApp()->m_settings;
        // With 16-pixel tool images this is 3 * (16 + 10) = 78. A window at y = 20 gives 98, while
        // one at y = 100 is already below the limit and keeps 100.
        int below = 3 * (s.toolImageHeight + 10);
        int y = origin.y < below ? origin.y + below : origin.y;
        // 96 pixels per inch is used when the settings hold no positive value, which also prevents
        // a division by zero.
        int ppiX = s.ppiX > 0 ? s.ppiX : 96, ppiY = s.ppiY > 0 ? s.ppiY : 96;
        // Converts pixels to twips: at 96 pixels per inch, x = 48 becomes 48 * 1440 / 96 = 720.
        // The 64-bit product cannot overflow before the division.
        layout.Left = static_cast<int32_t>(static_cast<int64_t>(origin.x) * kTwipsPerInch / ppiX);
        layout.Top = static_cast<int32_t>(static_cast<int64_t>(y) * kTwipsPerInch / ppiY);
        PRSSETPROPERTY(object, kLayoutProperty, 0, nullptr, 0, &layout);
    }
    // The frame is handed over as the user object, which is how DesignerEventProc finds its way
    // back to this document and project.
    PRSSETEVENTHANDLER(object, reinterpret_cast<void*>(&DesignerEventProc), this, 0);
    if (PRSLOADFORM(object, m_hWnd, kLoadDesign) < 0) PostMessage(WM_CLOSE, 0, 0);
}

void CFrmDesign::OnMDIActivate(bool activate, CWnd* activated, CWnd* deactivated) {
    CViewlessFrame::OnMDIActivate(activate, activated, deactivated);
    CMainFrame* main = Main();
    if (!main || !m_hWnd) return;
    // The properties window follows the active frame, so the engine is asked for this window's
    // current object. When it names none, the properties window keeps what it shows.
    if (activate) {
        PrsRunBlock* current = nullptr;
        Engine(kRyxDwmCurrentObject, 0, reinterpret_cast<LPARAM>(&current));
        if (current) main->SetPropertiesObject(current);
    } else if (main->m_tabOrder) {
        // Tab order mode belongs to the frame being left, so both this window and the main frame
        // are told before another frame takes over.
        Engine(kRyxDwmTabOrder);
        main->EndTabOrder();
    }
    main->QueueDesignBars(activate);
    main->QueueUpdate(activate);
}

bool CFrmDesign::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg == kMsgCommitStep) {
        OnCommitStep(static_cast<int16_t>(wParam));
        // A caller may pass no place for the result.
        if (result) *result = 0;
        return true;
    }
    // Setting the document's title can set the frame's text again, which would come back here
    // without end; m_settingText breaks that circle. The message still goes on to the base class
    // below, which handles the text itself.
    if (msg == WM_SETTEXT && !m_settingText) {
        // The caption is the document's title too.
        m_settingText = true;
        if (CFrmDoc* doc = Doc(); doc && lParam) doc->SetTitle(reinterpret_cast<const char*>(lParam));
        m_settingText = false;
    }
    return CViewlessFrame::OnWndMsg(msg, wParam, lParam, result);
}

void CFrmDesign::OnCommitStep(int16_t kind) {
    // The null view means that no project view has to be refilled after an undo of this change.
    if (CFrmDoc* doc = Doc(); doc && doc->m_pProject) doc->m_pProject->SetUndo(kind, nullptr);
}

void CFrmDesign::OnUndo() {
    if (CFrmDoc* doc = Doc(); doc && doc->m_pProject) doc->m_pProject->OnUndo();
}
void CFrmDesign::OnUpdateUndo(CCmdUI* ui) {
    if (CFrmDoc* doc = Doc(); doc && doc->m_pProject)
        doc->m_pProject->OnUpdateUndo(ui);
    else
        ui->Enable(false);
}

// Each control's layout is stored relative to the selection's origin, so the group keeps its
// arrangement wherever it is pasted. With the origin at (1440, 720), a control at (2160, 720) is
// passed on as (720, 0). An empty selection leaves the undo state and the clipboard alone.
void CFrmDesign::EditControls(uint16_t command) {
    std::vector<PrsRunBlock*> selected = Selection(this);
    if (selected.empty()) return;
    int32_t origin[2] = {0, 0};
    Engine(kRyxDwmSelectionOrigin, 0, reinterpret_cast<LPARAM>(origin));
    // The checkpoint must come before the loop removes the first control. Copy changes nothing in
    // the design and records none.
    if (command == kPrsEditDelete) OnCommitStep(kUndoDelete);
    if (command == kPrsEditCut) OnCommitStep(kUndoCut);
    if (command != kPrsEditDelete) PRSEDIT(selected.front()->object, kPrsEditCount, nullptr, 1);
    for (PrsRunBlock* element : selected) {
        PrsObPtr object = element->object;
        PrsLayoutValue layout{};
        PRSSENDCONTROLMESSAGE(object, kRyxMsgGetLayout, 0, reinterpret_cast<intptr_t>(&layout), 1);
        layout.Left -= origin[0];
        layout.Top -= origin[1];
        PRSEDIT(object, command, &layout, 0);
    }
    // Controls are on the clipboard: the project view offers no Paste.
    if (command != kPrsEditDelete) gClipboardClass = 0;
    // After a cut or delete the control under the pointer may be gone, so the window is made to
    // choose its cursor again as if the mouse had moved.
    if (command != kPrsEditCopy)
        SendMessage(WM_SETCURSOR, static_cast<WPARAM>(m_hWnd), MAKELONG(HTCLIENT, WM_MOUSEMOVE));
}

void CFrmDesign::OnUpdateSelection(CCmdUI* ui) { ui->Enable(SelectedCount() >= 1); }

// The metrics' Creating word is 1 only around the paste and its refresh. A return added between
// the two assignments would leave it set for whatever the engine does next.
void CFrmDesign::OnPaste() {
    CFrmDoc* doc = Doc();
    if (!doc) return;
    OnCommitStep(kUndoPaste);
    PrsRunBlock* target = nullptr;
    Engine(kRyxDwmPasteTarget, 0, reinterpret_cast<LPARAM>(&target));
    Engine(kRyxDwmToolChanged);
    if (!target) return;
    CMainFrame* main = Main();
    if (main) main->m_metrics.Creating = 1;
    PRSEDIT(target->object, kPrsEditPaste, nullptr, 0);
    PRSSENDCONTROLMESSAGE(target->object, kMsgRefresh, 0, kRefreshLayout, 1);
    if (main) main->m_metrics.Creating = 0;
}

void CFrmDesign::OnUpdatePaste(CCmdUI* ui) {
    CFrmDoc* doc = Doc();
    // A class other than 0 means the project view last cut or copied whole objects, which cannot
    // go into a form. The tests for the document and object come first because the count is asked
    // through the object.
    ui->Enable(doc && doc->m_object && gClipboardClass == 0 && PRSEDIT(doc->m_object, kPrsEditCount, nullptr, 0) > 0);
}

void CFrmDesign::SendLayoutCommand(UINT msg) {
    OnCommitStep(kUndoLayout);
    Engine(msg);
}

void CFrmDesign::OnLayoutCommand(UINT id) {
    if (const LayoutCommand* c = LayoutCommandOf(id)) SendLayoutCommand(c->message);
}

void CFrmDesign::OnUpdateLayout(CCmdUI* ui) {
    const LayoutCommand* c = LayoutCommandOf(ui->m_nID);
    // An id without a table row is disabled before the selection is counted.
    ui->Enable(c && SelectedCount() >= c->least);
}

// The header alone decides the direction: if it exists the pair is deleted, otherwise both
// sections are created. The user is asked only when one of them contains something, and any answer
// but Yes leaves both in place.
void CFrmDesign::ToggleSections(int16_t first, int16_t second) {
    CFrmDoc* doc = Doc();
    if (!doc || !doc->m_pProject || !doc->m_object) return;
    // With kUndoNone the Undo command offers nothing for this change.
    doc->m_pProject->SetUndo(kUndoNone, nullptr);
    if (PrsRunBlock* head = Section(this, first)) {
        PrsRunBlock* tail = Section(this, second);
        if (HasChild(head) || HasChild(tail)) {
            if (AfxMessageBox(AfxLoadString(kMsgDeleteSections).c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
        }
        PRSDELETEOBJECT(head->object);
        // The footer is looked up again because deleting the header may have changed the engine's
        // sections, so the earlier pointer is not relied on.
        if ((tail = Section(this, second)) != nullptr) PRSDELETEOBJECT(tail->object);
        PRSCOMMIT(doc->m_object, 1);
        return;
    }
    bool page = first == kSectionPageHeader;
    std::string prefix = SectionPrefix();
    // For a report, the pair 1 and 1000 gives "ReportHeader" and "ReportFooter" with the captions
    // "Report Header" and "Report Footer". The pair 2 and 999 gives "PageHdr" and "PageFtr" in
    // forms and reports alike.
    const std::string names[2] = {page ? "PageHdr" : prefix + "Header", page ? "PageFtr" : prefix + "Footer"};
    const std::string captions[2] = {page ? "Page Header" : prefix + " Header",
                                     page ? "Page Footer" : prefix + " Footer"};
    const int16_t codes[2] = {first, second};
    CMainFrame* main = Main();
    for (int i = 0; i < 2; ++i) {
        // The section's code reaches the engine through this word and not as an argument of the
        // create call, so it has to be set before each of the two objects is made.
        if (main) main->m_metrics.SectionCreating = codes[i];
        PrsObPtr made = nullptr;
        if (PRSCREATEOBJECT(doc->m_object, names[i].c_str(), kClassSection, nullptr, 0, nullptr, &made) < 0 || !made) {
            // The word goes back to 0 also here: a section made later must
            // not take this code.
            if (main) main->m_metrics.SectionCreating = 0;
            return;
        }
        // The property is addressed by its name here, with -1 in place of an index.
        PRSSETPROPERTY(made, -1, 0, "Caption", 2, captions[i].c_str());
    }
    if (main) main->m_metrics.SectionCreating = 0;
}

void CFrmDesign::OnUpdateSections(CCmdUI* ui) {
    // Looks at the header only, the same test ToggleSections uses, so a check mark means that the
    // command will delete.
    int16_t first = ui->m_nID == kCmdPageHeader ? kSectionPageHeader : kSectionHeader;
    ui->SetCheck(Section(this, first) ? 1 : 0);
}

void CFrmDesign::OnBuilder() {
    CFrmDoc* doc = Doc();
    // The builder runs in the project view. Posting lets this command finish first, and without an
    // open view nothing happens.
    if (CView* view = doc ? FirstView(doc->m_pProject) : nullptr) view->PostMessage(WM_COMMAND, kCmdBuilder, 0);
}

void CFrmDesign::OnSorting() {
    CFrmDoc* doc = Doc();
    CWnd* main = AfxGetMainWnd();
    if (doc && doc->m_object) PRSDOSORTGRPDIALOG(main ? static_cast<uint16_t>(main->m_hWnd) : 0, doc->m_object);
}

void CFrmDesign::OnHelpSearch() {
    if (CDesignerApp* app = DesignerApp()) app->OnHelpSearch();
}

// ---------------------------------------------------------------- design events

int32_t DesignerEventProc(int16_t event, void* user, int32_t userValue, KVGENEVENT* record) {
    // Events outside the design range, or without a user object or record, are ignored. The result
    // is 0 except where the project view's own handler supplies it.
    if (event < kRyxDesignEventFirst || event > kRyxDesignEventLast || !user || !record) return 0;
    auto* wnd = static_cast<CWnd*>(user);
    auto* block = static_cast<PrsRunBlock*>(record->hostRecord);
    // This event is dealt with before the frame is looked up, because its user object may be the
    // project view, which is no design frame.
    if (event == kPrsEventPropChanged) {
        if (dynamic_cast<CProjectView*>(wnd)) return ProjectViewDesignEvent(event, user, userValue, record);
        return 0;
    }
    auto* frame = dynamic_cast<CFrmDesign*>(wnd);
    CFrmDoc* doc = frame ? frame->Doc() : nullptr;
    CProjectDoc* project = doc ? doc->m_pProject : nullptr;
    CMainFrame* main = Main();
    // From here on the cases may use frame, project and main without testing them: a project is
    // only found through a frame and its document.
    if (!project || !main) return 0;
    switch (event) {
    case kRyxEventLineSlant:
        // The slot holds the address where the main frame writes its answer.
        main->GetLineSlant(reinterpret_cast<int32_t*>(Argument(record->argument1)));
        break;
    case kRyxEventDrop:
        if (block)
            main->CreateFromPalette(frame, reinterpret_cast<const PrsLayoutValue*>(Argument(record->argument1)),
                                    block->object);
        break;
    case kRyxEventSelected:
        main->SetPropertiesObject(block);
        break;
    case kRyxEventDoubleClicked:
        main->ShowProperties();
        break;
    case kRyxEventRenamed:
        // Posted, so the project view updates its list after the engine has finished with this
        // event.
        if (CView* view = FirstView(project); view && block)
            view->PostMessage(kMsgObjectChanged, 0, reinterpret_cast<LPARAM>(block->object));
        break;
    // The checkpoint is taken for every move, but controls are only reparented when the event
    // brings both a shift and a new parent. Selection is called once, before the first control
    // changes parent. As in OnPaste, Creating must return to 0 once the parent has been refreshed.
    case kRyxEventMoved: {
        frame->OnCommitStep(kUndoMove);
        intptr_t shift = Argument(record->argument1);
        auto* parent = reinterpret_cast<PrsRunBlock*>(Argument(record->argument2));
        if (!shift || !parent) break;
        main->m_metrics.Creating = 1;
        for (PrsRunBlock* element : Selection(frame))
            PRSSETPARENTOBJECT(element->object, parent->object, reinterpret_cast<const PrsLayoutValue*>(shift),
                               kShiftLayout);
        PRSSENDCONTROLMESSAGE(parent->object, kMsgRefresh, 0, kRefreshLayout, 1);
        main->m_metrics.Creating = 0;
        break;
    }
    case kRyxEventSized:
        // Only the checkpoint is recorded; this handler changes no layout itself.
        frame->OnCommitStep(kUndoResize);
        break;
    case kRyxEventTabOrderEnded:
        main->EndTabOrder();
        break;
    default:
        break;
    }
    return 0;
}

// ---------------------------------------------------------------- what the project reads

namespace {

// The project, object and folder of an open design document, from its own members.
DesignDocumentLink LinkOf(CDocument* doc) {
    // Report documents pass this cast too, since CRptDoc derives from CFrmDoc. Any other document,
    // or null, gives an empty link.
    auto* design = dynamic_cast<CFrmDoc*>(doc);
    if (!design) return {};
    return DesignDocumentLink{design->m_pProject, design->m_object, design->m_folder};
}

// The project's root gets this part's event handler, and the project reads
// the design documents' members (installed with the program).
[[maybe_unused]] const bool gInstalled = [] {
    SetDesignerEventProc(&DesignerEventProc);
    SetDesignLinkReader(&LinkOf);
    return true;
}();

}  // namespace

}  // namespace kvdesign
