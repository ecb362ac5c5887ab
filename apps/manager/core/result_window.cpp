// The result windows: the document with its stream, the split frame, the grid
// view and the record form view's part of the hints.
#include "result_window.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kvlib/database.h"
#include "kvlib/events.h"
#include "narvel_app.h"
#include "resources.h"
#include "win/dialogs.h"

namespace narvel {

// Runs a statement through the document's stream and shows its rows in a split window, with a
// record form above and a grid below. RunStatement builds the stream and then broadcasts hints. A
// rebind hint must reach the views before the rows-ready hint, because the form makes its controls
// on the first and opens its own record stream on the second. Run-time events come back through a
// static callback to the stream, which passes row changes to the document and from there to the
// form pane. The window titled "Result Window" is the workspace: it has its own build path and is
// minimized where other result windows close.
IMPLEMENT_DYNCREATE(CSplitDoc, CDocument)
IMPLEMENT_DYNCREATE(CSplitFrame, CMDIChildWnd)
IMPLEMENT_DYNCREATE(CTableView, CView)
IMPLEMENT_DYNCREATE(CCursFrmView, CView)

namespace {

constexpr const char* kWorkspaceName = "ResultWindow";
constexpr const char* kWorkspaceStream = "$ResultWindow";
constexpr const char* kWorkspaceForm = "frmResultWindow";
// Same text as GridBindingText gives for the workspace form with first column 1; RunStatement uses
// it when no leading columns are skipped.
constexpr const char* kWorkspaceBinding = "frmResultWindow!grdResults.1-*";
constexpr const char* kGridName = "grdResults";
constexpr uint16_t kClassGrid = 0x6070;
constexpr uint32_t kLoadFormFlags = 0x8200;
// RunStatement adds one of these to the caller's flags: the first when it builds the workspace
// stream, the second for other result windows.
constexpr uint32_t kWorkspaceBuildBit = 0x800, kBrowseBuildBit = 0x00800000;
// Negative, yet RunStatement accepts it from Open just like 0, so an empty result still shows its
// form and grid.
constexpr int16_t kNoRows = -300;
// The answer to a pre-change event that cancels the change.
constexpr int16_t kAnswerCancel = 9;

// Compares lengths first, so the loop can index both strings up to n. The casts keep characters
// above 127 from reaching toupper as negative values, which is undefined. The second argument must
// not be null.
bool SameNoCase(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Gives null while there is no application object, so callers test the result before they use it.
CMainFrame* Main() { return NarvelApp() ? NarvelApp()->MainFrame() : nullptr; }

void ActivateFrameOf(CWnd* view) {
    if (!view || !view->m_hWnd) return;
    CFrameWnd* frame = view->GetParentFrame();
    if (frame && Main()) Main()->MDIActivate(frame);
}

// Writes the minimized flag and then left, top, right and bottom, for example "0, 10, 20, 650,
// 500". The flag has to stay first, because the restore hint reads the value with atoi, which
// stops at the first comma.
std::string Placement(CFrameWnd* frame) {
    RECT r{};
    frame->GetWindowRect(&r);
    char text[80];
    std::snprintf(text, sizeof text, "%d, %d, %d, %d, %d", IsIconic(frame->m_hWnd) ? 1 : 0, static_cast<int>(r.left),
                  static_cast<int>(r.top), static_cast<int>(r.right), static_cast<int>(r.bottom));
    return text;
}

// The wait cursor while a statement runs.
class WaitCursor {
public:
    WaitCursor() : old_(SetCursor(LoadCursor(0, IDC_WAIT))) {}
    // Puts the former cursor back on every way out of the scope, early returns included.
    ~WaitCursor() { SetCursor(old_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR old_;
};

}  // namespace

// Maps a command to its bit in the stream status. Unlisted commands give 0, and since a status
// masked with 0 is 0, the update handlers then disable them.
uint32_t BrowseCommandBit(UINT command) {
    switch (command) {
    case kCmdNextRecord:
        return 0x100;
    case kCmdPrevRecord:
        return 0x200;
    case kCmdFirstRecord:
        return 0x40;
    case kCmdLastRecord:
        return 0x80;
    case kCmdDeleteRecord:
        return 0x10;
    case kCmdQueryByForm:
    case kCmdSaveRecord:
        return 0x1000;
    default:
        return 0;
    }
}

// Puts one "_NULL," before the grid for each column ahead of firstColumn, so those columns are not
// shown. With "frmA" and 3 the text is "_NULL,_NULL,frmA!grdResults.1-*"; with 0 or 1 nothing is
// put in front.
std::string GridBindingText(const std::string& formName, int32_t firstColumn) {
    std::string text;
    for (int32_t i = 1; i < firstColumn; ++i) text += "_NULL,";
    return text + formName + "!" + kGridName + ".1-*";
}

// ---------------------------------------------------------------- result stream

CResultStream::~CResultStream() { StopListening(); }

// Links run-time handles to streams for the static callback. The pointers are not owned, so a
// stream must take its entry out before it dies; the destructor does this through StopListening.
std::map<RtHandle, CResultStream*>& CResultStream::Listeners() {
    static std::map<RtHandle, CResultStream*> listeners;
    return listeners;
}

// Drops an earlier registration first, so a stream has one entry at most. The entry is made only
// when the run-time accepts the handler; otherwise the negative code is returned and the stream
// stays unlisted.
int16_t CResultStream::Listen() {
    StopListening();
    if (!runtimeHandle) return kErrMissing;
    int16_t rc = KVSETEVENTHANDLER(runtimeHandle, &CResultStream::EventCallback, 0, kRtKindStream);
    if (rc >= 0) {
        listening = runtimeHandle;
        Listeners()[listening] = this;
    }
    return rc;
}

// Erases by the handle saved in Listen and not by runtimeHandle, which may have changed since. A
// second call does nothing, and events that still arrive for the old handle find no entry in
// EventCallback and are dropped.
void CResultStream::StopListening() {
    if (!listening) return;
    Listeners().erase(listening);
    listening = 0;
}

// The run-time calls a plain function without an object, so the stream is looked up by the handle
// in the record. Events without a record or handle, or for an unlisted stream, are ignored.
void CResultStream::EventCallback(int16_t event, int32_t, int32_t, KVGENEVENT* record) {
    if (!record || !record->handle) return;
    auto it = Listeners().find(*record->handle);
    if (it == Listeners().end()) return;
    // The run-time passes the arguments by value in the record's slots; the
    // stream's handlers read them through pointers.
    int32_t first = static_cast<int32_t>(reinterpret_cast<intptr_t>(record->argument1));
    int32_t second = static_cast<int32_t>(reinterpret_cast<intptr_t>(record->argument2));
    KVGENEVENT passed = *record;
    // These pointers lead to locals of this call, so a handler must copy the values if it needs
    // them after OnEvent returns.
    passed.argument1 = &first;
    passed.argument2 = &second;
    it->second->OnEvent(event, 0, &passed);
}

// Follows the cursor: a row change with a positive row moves the record form along and then
// becomes the document's current row. Other notifications and rows of 0 or less change nothing.
int16_t CResultStream::OnQryFetch(int16_t notification, int32_t row) {
    if (notification == kNotifyRowChanged && row > 0 && document) {
        document->MoveToRow(row);
        document->m_currentRow = row;
    }
    return 0;
}

void CResultStream::OnQryLastRecord(int32_t value) {
    if (document) document->m_lastRecord = value;
}

namespace {

// With the option off it answers 0 and asks nothing. With it on, No gives kAnswerCancel and Yes
// gives 0. The box belongs to the main window if there is one.
int16_t Confirm(bool on, const char* text, const char* title) {
    if (!on) return 0;
    CWnd* main = AfxGetMainWnd();
    int answer = MessageBox(main ? main->m_hWnd : 0, text, title, MB_YESNO | MB_ICONQUESTION);
    return answer == IDNO ? kAnswerCancel : 0;
}

}  // namespace

// Asks only if the application exists and its update option is on; otherwise the update goes ahead
// unasked.
int16_t CResultStream::OnQryPreUpdate(int32_t) {
    CNarvelApp* app = NarvelApp();
    return Confirm(app && app->m_confirmOnUpdate, "Continue with Update ?", "Update Confirmation");
}

int16_t CResultStream::OnQryPreDelete(int32_t) {
    CNarvelApp* app = NarvelApp();
    return Confirm(app && app->m_confirmOnDelete, "Continue with Delete ?", "Delete Confirmation");
}

// ---------------------------------------------------------------- document

CSplitDoc::CSplitDoc() {
    // The stream's event handlers reach the document through this pointer, and they test it for
    // null before use.
    m_stream.document = this;
    // The availability of these commands follows the stream's status bits; Clear Form, Find and
    // Close below have rules of their own.
    for (UINT id : {kCmdNextRecord, kCmdPrevRecord, kCmdFirstRecord, kCmdLastRecord, kCmdDeleteRecord, kCmdQueryByForm,
                    kCmdSaveRecord})
        MapUpdate(id, &CSplitDoc::OnUpdateStatusBit);
    MapCommand(kCmdNextRecord, &CSplitDoc::OnFetchNext);
    MapCommand(kCmdPrevRecord, &CSplitDoc::OnFetchPrevious);
    MapCommand(kCmdFirstRecord, &CSplitDoc::OnFetchFirst);
    MapCommand(kCmdLastRecord, &CSplitDoc::OnFetchLast);
    MapCommand(kCmdDeleteRecord, &CSplitDoc::OnDeleteRecord);
    MapCommand(kCmdClearForm, &CSplitDoc::OnClearForm);
    MapUpdate(kCmdClearForm, &CSplitDoc::OnUpdateClearForm);
    MapCommand(kCmdQueryByForm, &CSplitDoc::OnQueryByForm);
    MapCommand(kCmdFind, &CSplitDoc::OnFind);
    MapUpdate(kCmdFind, &CSplitDoc::OnUpdateFind);
    MapCommand(ID_FILE_SAVE, &CSplitDoc::OnNothing);
    MapUpdate(ID_FILE_SAVE, &CSplitDoc::OnUpdateNever);
    MapCommand(ID_FILE_SAVE_AS, &CSplitDoc::OnNothing);
    MapUpdate(ID_FILE_SAVE_AS, &CSplitDoc::OnUpdateNever);
    MapCommand(ID_FILE_CLOSE, &CSplitDoc::OnCloseWindow);
    MapUpdate(ID_FILE_CLOSE, &CSplitDoc::OnUpdateCloseWindow);
}

// Takes the stream out of the listener table before the members are destroyed. The stream's own
// destructor repeats the call, which then has nothing to do.
CSplitDoc::~CSplitDoc() { m_stream.StopListening(); }

// The path is a window name and no file is read. It is cut to kResultNameLength and gives the
// stream and form names: "ResultWindow" becomes "$ResultWindow" and "frmResultWindow", the names
// the workspace constants hold. Keep these prefixes in step with those constants.
bool CSplitDoc::OnOpenDocument(const char* path) {
    m_windowName = std::string(path ? path : "").substr(0, kResultNameLength);
    std::string streamName = "$" + m_windowName;
    m_stream.Create(streamName.c_str(), 0);
    m_stream.Listen();
    m_formName = "frm" + m_windowName;
    m_hasResult = 0;
    return true;
}

// Passes false whatever the caller asked, which keeps window names out of the recent file list.
void CSplitDoc::SetPathName(const std::string& path, bool) { CDocument::SetPathName(path, false); }

// Events stop before the stream goes, so none reaches a half-closed document. The base call comes
// last because it may destroy this object.
void CSplitDoc::OnCloseDocument() {
    m_stream.StopListening();
    m_stream.DeleteStream();
    CDocument::OnCloseDocument();
}

// Serves as a hook on closing: it stores the workspace frame's placement and returns true, so
// closing goes on without a question about saving.
bool CSplitDoc::SaveModified() {
    CNarvelApp* app = NarvelApp();
    if (app && SameNoCase(GetTitle(), "Result Window") && m_gridView && m_gridView->m_hWnd)
        if (CFrameWnd* frame = m_gridView->GetParentFrame())
            app->WriteProfileString("UI Options", kWorkspaceName, Placement(frame).c_str());
    return true;
}

// Either test is enough: being the document the application holds as its result document, or
// having the workspace title in any letter case.
bool CSplitDoc::IsMainWindow() const {
    CNarvelApp* app = NarvelApp();
    return (app && app->m_resultDoc == this) || SameNoCase(GetTitle(), "Result Window");
}

// Passes the grid as sender, so UpdateAllViews skips it and only the other pane fetches. The hint
// can live on the stack because the views are called before UpdateAllViews returns.
void CSplitDoc::MoveToRow(int32_t row) {
    CRowHint hint;
    hint.row = row;
    UpdateAllViews(m_gridView, kHintMoveToRow, &hint);
}

void CSplitDoc::ActivateGridFrame() { ActivateFrameOf(m_gridView); }

// Runs a statement in this window and returns the run-time's code, negative on failure. The
// workspace stream is built, bound and executed in one call; other windows build, bind through the
// rebind hint and then open. A non-empty source names the database to use, otherwise the
// application's current database is taken. The first parameter is not used.
int16_t CSplitDoc::RunStatement(const char*, const std::string& statement, int16_t kind, uint32_t flags,
                                const char* binding, const char* source) {
    CNarvelApp* app = NarvelApp();
    // Emptied first, so a failed build leaves no column count from the previous statement.
    m_cursorInfo = KVCURSORINFO{};
    // A source connection of the previous contents goes now.
    if (!m_sourceName.empty()) {
        KVDETACHDATABASE(GetRuntimeAppHandle(), m_sourceName.c_str());
        m_sourceName.clear();
    }
    std::string database;
    if (source && *source) {
        // Remembered so that the next run in this window can detach it.
        m_sourceName = source;
        database = source;
    } else if (app) {
        database = app->m_appObject.database.GetName();
    }
    // Cleared before the build and set again only when it succeeds, so after a failure the window
    // counts as having no result.
    m_hasResult = 0;
    if (app) app->UpdateAppMode();
    int16_t rc = 0;
    {
        WaitCursor wait;
        CRebindHint rebind;
        rebind.columns = binding ? binding : "";
        rebind.windowName = m_windowName;
        // Only the first character of the binding is read, as a digit: "3" gives 3. An empty
        // binding gives 0, which GridBindingText treats like 1, with no columns skipped.
        rebind.firstColumn = rebind.columns.empty() ? 0 : rebind.columns[0] - '0';
        if (m_stream.GetNamePtr() == kWorkspaceStream) {
            // Makes the form view ignore row moves while the stream is rebuilt; the rows-ready
            // hint lets them through again.
            UpdateAllViews(m_gridView, kHintRunBegins);
            // A listing shows its result from the first bound column on.
            std::string grid =
                rebind.firstColumn > 1 ? GridBindingText(m_formName, rebind.firstColumn) : kWorkspaceBinding;
            // The grid is bound by this call, which is why the hints that follow name the grid
            // view as sender and so pass it by.
            rc = m_stream.BuildBindExec(grid.c_str(), statement.c_str(), kind,
                                        static_cast<int32_t>(flags | kWorkspaceBuildBit), database.c_str());
            if (rc >= 0) {
                m_hasResult = 1;
                m_stream.GetCursorInfo(&m_cursorInfo);
                // A statement without result columns, such as an update, still counts as a result
                // but has nothing to bind or show, so the form keeps its earlier controls.
                if (m_cursorInfo.s_ncols > 0) {
                    // Must come before the rows-ready hint, as the form view opens the record
                    // stream for the form it generates here.
                    UpdateAllViews(m_gridView, kHintRebind, &rebind);
                    UpdateAllViews(m_gridView, kHintRowsReady);
                }
                m_buildMode = m_cursorInfo.accessMode;
                ActivateGridFrame();
                // Set after the hints, so row numbers noted by events during the run are dropped.
                // Both stay -1 until a later event brings new ones.
                m_currentRow = m_lastRecord = -1;
            }
        } else {
            rc = m_stream.Build(statement.c_str(), database.c_str(), kind,
                                static_cast<int32_t>(flags | kBrowseBuildBit));
            if (rc >= 0) {
                m_stream.GetCursorInfo(&m_cursorInfo);
                m_hasResult = 1;
                if (m_cursorInfo.s_ncols > 0) {
                    // With no sender named, the hint reaches both panes. The grid binds to the
                    // built stream here, before Open below fetches rows for it.
                    UpdateAllViews(nullptr, kHintRebind, &rebind);
                    rc = m_stream.Open();
                    // An empty result is shown like any other, but the caller still receives
                    // kNoRows as the return value. Other codes from Open leave the views without
                    // the rows-ready hint.
                    if (rc == 0 || rc == kNoRows) {
                        UpdateAllViews(nullptr, kHintRowsReady);
                        m_currentRow = m_lastRecord = -1;
                    }
                }
                m_buildMode = m_cursorInfo.accessMode;
            }
        }
        // Done after both paths and after failures too, so the workspace form becomes the current
        // one whichever window ran the statement.
        CFormObject current(kWorkspaceForm, 0);
        current.SetCurrentForm();
    }
    return rc;
}

// Empties the window but keeps it usable: the form view drops its form first, then the stream is
// deleted and made again under the same name.
void CSplitDoc::ClearWorkspace() {
    m_hasResult = 0;
    UpdateAllViews(m_gridView, kHintWorkspaceCleared);
    // Copied into a string before DeleteStream, because Create needs the name after the old stream
    // is gone.
    std::string name = m_stream.GetNamePtr();
    m_stream.StopListening();
    m_stream.DeleteStream();
    m_stream.Create(name.c_str(), 0);
    // The new stream has to be registered again, or its row changes and confirmations would not
    // reach this document.
    m_stream.Listen();
}

void CSplitDoc::OnUpdateStatusBit(CCmdUI* ui) { ui->Enable((m_stream.GetStatus() & BrowseCommandBit(ui->m_nID)) != 0); }

void CSplitDoc::OnClearForm() { UpdateAllViews(m_gridView, kHintClearForm); }

void CSplitDoc::OnUpdateClearForm(CCmdUI* ui) { ui->Enable(!IsMainWindow() && HasResult()); }

// In the workspace this command executes the statement. Elsewhere it queries by the form's text
// boxes, and the two hints around the call keep the form view from fetching on row moves
// meanwhile.
void CSplitDoc::OnQueryByForm() {
    CNarvelApp* app = NarvelApp();
    if (IsMainWindow()) {
        if (app) app->OnExecute();
        return;
    }
    UpdateAllViews(m_gridView, kHintRunBegins);
    // Names all text boxes of the record form, for example "frmA_Fvw!TextBox*"; without a form
    // view the document's own form name is used.
    std::string text = (m_formView ? m_formView->GetFormName() : m_formName) + "!TextBox*";
    m_stream.QueryByForm(text.c_str(), 130);
    UpdateAllViews(m_gridView, kHintQueryByFormEnded);
}

// Find belongs to the grid view, which opens the search.
void CSplitDoc::OnFind() {
    if (m_gridView) m_gridView->OnFind();
}

// The workspace ignores the command, because its window has to stay for later statements.
void CSplitDoc::OnCloseWindow() {
    if (IsMainWindow()) return;
    OnCloseDocument();
}

// ---------------------------------------------------------------- frame

const CRuntimeClass* CSplitFrame::GridViewClass() const { return RUNTIME_CLASS(CTableView); }

// Makes two rows in one column, the record form above and the grid below. Returning false on a
// failed pane makes the creation of the frame fail.
bool CSplitFrame::OnCreateClient(CREATESTRUCT* cs, CCreateContext* ctx) {
    if (!m_wndSplitter.CreateStatic(this, 2, 1, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST)) return false;
    CNarvelApp* app = NarvelApp();
    SIZE size{0, 0};
    // The workspace keeps a size of 0 by 0, so its form pane starts with no height. Other windows
    // halve the client area: 640 by 400 gives 320 by 200.
    if (!(app && SameNoCase(app->m_pendingResultName, kWorkspaceName))) {
        RECT client{};
        GetClientRect(&client);
        // The client area can still be empty while the frame is being created; the requested size
        // then stands in, or 0 without one.
        int width = client.right > 0 ? client.right : (cs ? cs->cx : 0);
        int height = client.bottom > 0 ? client.bottom : (cs ? cs->cy : 0);
        size = SIZE{static_cast<int16_t>(width / 2), static_cast<int16_t>(height / 2)};
    }
    // A view class given in the context goes into the upper pane; the record form is the default.
    const CRuntimeClass* formClass = ctx && ctx->m_pNewViewClass ? ctx->m_pNewViewClass : RUNTIME_CLASS(CCursFrmView);
    if (!m_wndSplitter.CreateView(0, 0, formClass, size, ctx)) return false;
    if (!m_wndSplitter.CreateView(1, 0, GridViewClass(), size, ctx)) return false;
    if (auto* grid = dynamic_cast<CView*>(m_wndSplitter.GetPane(1, 0))) SetActiveView(grid);
    return true;
}

void CSplitFrame::InitialUpdateFrame(CDocument* doc, bool makeVisible) {
    CMDIChildWnd::InitialUpdateFrame(doc, makeVisible);
    // The first update made the first view, the record form, active.
    if (auto* grid = dynamic_cast<CView*>(m_wndSplitter.GetPane(1, 0))) SetActiveView(grid);
}

// The workspace is minimized and its document stays open. The message is posted, so it is handled
// after this handler has returned.
void CSplitFrame::OnClose() {
    auto* doc = dynamic_cast<CSplitDoc*>(GetActiveDocument());
    if (SameNoCase(GetWindowText(), "Result Window") || (doc && doc->IsMainWindow())) {
        PostMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
        return;
    }
    CMDIChildWnd::OnClose();
}

// ---------------------------------------------------------------- grid view

CTableView::CTableView() {
    MapCommand(kCmdSaveRecord, &CTableView::OnSaveRecord);
    MapCommand(kCmdNewRecord, &CTableView::OnNewRecord);
    // The active view gets command updates before the document does, so for these ids this handler
    // decides while the grid is active.
    for (UINT id : {kCmdNextRecord, kCmdPrevRecord, kCmdFirstRecord, kCmdLastRecord, kCmdDeleteRecord, kCmdQueryByForm,
                    kCmdNewRecord, kCmdSaveRecord})
        MapUpdate(id, &CTableView::OnUpdateStatusBit);
    MapCommand(ID_EDIT_CUT, &CTableView::OnNothing);
    MapUpdate(ID_EDIT_CUT, &CTableView::OnUpdateNever);
    MapCommand(ID_EDIT_PASTE, &CTableView::OnNothing);
    MapUpdate(ID_EDIT_PASTE, &CTableView::OnUpdateNever);
    MapCommand(ID_EDIT_COPY, &CTableView::OnEditCopy);
    MapUpdate(ID_EDIT_COPY, &CTableView::OnUpdateCopy);
    MapCommand(ID_FILE_PRINT, &CView::OnFilePrint);
}

CTableView::~CTableView() {
    // Cleared only if the document still points to this view, so a grid that has taken its place
    // is left alone.
    if (CSplitDoc* doc = GetSplitDoc(); doc && doc->GetGridView() == this) doc->SetGridView(nullptr);
    m_gridData.SetDocument(nullptr);
}

// Null when there is no document or it is of another class, so callers check it.
CSplitDoc* CTableView::GetSplitDoc() const { return dynamic_cast<CSplitDoc*>(GetDocument()); }

// Creates a form with one grid that fills the pane, measured in twips. The document learns of this
// view before the base call, which sends the first update.
void CTableView::OnInitialUpdate() {
    CSplitDoc* doc = GetSplitDoc();
    if (doc) {
        m_formName = doc->GetFormName();
        doc->SetGridView(this);
    }
    CView::OnInitialUpdate();
    RECT client{};
    GetClientRect(&client);
    TwipsRect layout{};
    PixelsRectToTwips(client, &layout);
    CNarvelApp* app = NarvelApp();
    if (!app) return;
    m_form.CreateObject(&app->m_appObject, m_formName.c_str(), nullptr, &layout);
    if (m_form.CreateControlObject(kGridName, kClassGrid, &layout, nullptr, kSectionDetail, nullptr, &m_gridObject) <
        0) {
        // With a null grid object OnSize does nothing, so a failed creation is not followed by
        // layout calls.
        m_gridObject = nullptr;
        AfxMessageBox("Error Generating Form", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CDataObject::SetObjectProperty(m_gridObject, "MaskEnable", "TRUE", false);
    CDataObject::SetObjectProperty(m_gridObject, "BlockSel", "TRUE", false);
    CDataObject::SetObjectProperty(m_gridObject, "ColSel", "2", false);
    CDataObject::SetObjectProperty(m_gridObject, "SelType", "2", false);
    CDataObject::SetObjectProperty(m_gridObject, "AllowSort", "TRUE", false);
    // The workspace's form runs in the manager's folder at connect (hint 13).
    if (SameNoCase(m_formName, kWorkspaceForm)) return;
    // The data object gets its document first and is attached to the grid only after LoadForm has
    // run the form.
    m_gridData.SetDocument(doc);
    m_form.LoadForm(m_hWnd, kLoadFormFlags);
    m_gridData.Attach(&m_form, kGridName);
}

void CTableView::OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) {
    CSplitDoc* doc = GetSplitDoc();
    CNarvelApp* app = NarvelApp();
    switch (hint) {
    case kHintRebind:
        if (auto* rebind = dynamic_cast<CRebindHint*>(hintObject); rebind && doc) {
            // Runs for result windows other than the workspace, whose grid is the sender of the
            // hint and is already bound by BuildBindExec.
            doc->m_stream.BindCursor(GridBindingText(m_formName, rebind->firstColumn).c_str());
            ActivateFrameOf(this);
        }
        return;
    case kHintMoveToRow:
        if (auto* row = dynamic_cast<CRowHint*>(hintObject); row && sender != this && doc)
            doc->m_stream.Fetch(4, row->row);
        return;
    case kHintSavePlacement:
        // A setting that was never written reads as FALSE, so nothing is saved. Any text other
        // than FALSE, in any letter case, turns saving on.
        if (app && !SameNoCase(app->GetProfileString("UI Options", "SaveSettingsOnExit", "FALSE"), "FALSE"))
            if (CFrameWnd* frame = GetParentFrame())
                app->WriteProfileString("UI Options", kWorkspaceName, Placement(frame).c_str());
        return;
    case kHintRestorePlacement:
        if (app && doc && SameNoCase(doc->GetTitle(), "Result Window")) {
            std::string value = app->GetProfileString("UI Options", kWorkspaceName, "");
            // Only the leading flag is used: "1, 10, 20, 650, 500" minimizes the frame, while a
            // value starting with 0 or an empty one leaves it as it is.
            if (!value.empty() && std::atoi(value.c_str()) != 0) GetParentFrame()->ShowWindow(SW_SHOWMINIMIZED);
        }
        return;
    case kHintConnected:
        if (!app) return;
        // An ordinary result window reloads its own form; the workspace, or a view without a
        // document, starts the workspace form through the application object.
        if (doc && !SameNoCase(doc->GetTitle(), "Result Window"))
            m_form.LoadForm(m_hWnd, kLoadFormFlags);
        else
            app->m_appObject.Go(m_hWnd, kWorkspaceForm, 0, kLoadFormFlags);
        // The folder set the run-time's mode from its own settings while it
        // started; the manager's mode comes back.
        app->UpdateAppMode();
        return;
    default:
        CView::OnUpdate(sender, hint, hintObject);
    }
}

void CTableView::OnActivateView(bool activate, CView* activated, CView* deactivated) {
    CView::OnActivateView(activate, activated, deactivated);
    // Both panes ask for the same toolbar set, so moving between them keeps the same buttons.
    if (activate && Main()) Main()->SwitchToolbar(4);
}

void CTableView::OnSize(UINT type, int cx, int cy) {
    CView::OnSize(type, cx, cy);
    // Size messages can arrive before OnInitialUpdate has made the grid, and there is nothing to
    // lay out then.
    if (!m_gridObject) return;
    RECT client{};
    GetClientRect(&client);
    TwipsRect layout{};
    PixelsRectToTwips(client, &layout);
    PrsLayoutValue value{layout.x, layout.y, layout.width, layout.height};
    // The form and its detail section hold the grid's window: they take the
    // pane's size with it, or the grid would stay cut at their first size.
    if (m_form.object) {
        CDataObject::SetObjectProperty(m_form.object, "LayOut", &value, true);
        if (PrsObPtr section = m_form.GetChildHandle(kSectionDetail, 0, true))
            CDataObject::SetObjectProperty(section, "LayOut", &value, true);
    }
    CDataObject::SetObjectProperty(m_gridObject, "LayOut", &value, true);
}

void CTableView::OnSaveRecord() {
    if (CSplitDoc* doc = GetSplitDoc()) doc->m_stream.SaveRecord();
}

void CTableView::OnNewRecord() {
    int32_t row = 0;
    if (CSplitDoc* doc = GetSplitDoc()) doc->m_stream.NewRecord(1, &row);
}

// New and Save have bits of their own here. Save tests 0x100000, not the 0x1000 that
// BrowseCommandBit gives the document; the other commands share its table. Without a document the
// command is disabled.
void CTableView::OnUpdateStatusBit(CCmdUI* ui) {
    CSplitDoc* doc = GetSplitDoc();
    uint32_t bit = ui->m_nID == kCmdNewRecord    ? 0x8000
                   : ui->m_nID == kCmdSaveRecord ? 0x100000
                                                 : BrowseCommandBit(ui->m_nID);
    ui->Enable(doc && (doc->m_stream.GetStatus() & bit) != 0);
}

// ---------------------------------------------------------------- record form view

CCursFrmView::CCursFrmView() {
    std::strcpy(m_fontDesc.faceName, "Times New Roman");
    m_fontDesc.pointSize = 10;
    MapCommand(kCmdSaveRecord, &CCursFrmView::OnSaveRecord);
    MapCommand(kCmdNewRecord, &CCursFrmView::OnNewRecord);
    MapUpdate(kCmdNewRecord, &CCursFrmView::OnUpdateNewRecord);
    MapUpdate(kCmdSaveRecord, &CCursFrmView::OnUpdateSaveRecord);
    for (UINT id : {kCmdFirstRecord, kCmdLastRecord, kCmdNextRecord, kCmdPrevRecord, kCmdDeleteRecord})
        MapUpdate(id, &CCursFrmView::OnUpdateDocumentBit);
}

// The form goes before the record stream that feeds it, and the document's pointer is cleared only
// if it still means this view.
CCursFrmView::~CCursFrmView() {
    if (CSplitDoc* doc = GetSplitDoc(); doc && doc->GetFormView() == this) doc->SetFormView(nullptr);
    DeleteForm();
    m_recordStream.DeleteStream();
}

CSplitDoc* CCursFrmView::GetSplitDoc() const { return dynamic_cast<CSplitDoc*>(GetDocument()); }

void CCursFrmView::OnInitialUpdate() {
    CSplitDoc* doc = GetSplitDoc();
    if (doc) {
        doc->SetFormView(this);
        m_formName = doc->GetFormName() + "_Fvw";
    }
    // Drops the three letters "frm" and adds a new prefix: "frmA_Fvw" gives "$qryA_Fvw". The
    // length test keeps substr from throwing on a name shorter than three characters. The form
    // thus reads its rows through a stream separate from the document's.
    std::string streamName = "$qry" + (m_formName.size() > 3 ? m_formName.substr(3) : std::string());
    m_recordStream.CreateDefault(streamName.c_str());
    m_open = 0;
    CView::OnInitialUpdate();
}

// Called on rebind, clear, close and destruction, so it has to accept a view that has no form.
void CCursFrmView::DeleteForm() {
    if (m_form.object) m_form.DeleteObject();
}

// m_open says whether row moves may fetch: a run's start or a cleared workspace turns it off, and
// ready rows or the end of a query by form turn it on.
void CCursFrmView::OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) {
    switch (hint) {
    case kHintRebind:
        // The old form goes first, since the new statement may return other columns and needs
        // other controls.
        DeleteForm();
        GenerateForm();
        return;
    case kHintMoveToRow: {
        RECT client{};
        GetClientRect(&client);
        auto* row = dynamic_cast<CRowHint*>(hintObject);
        // A pane of zero height shows no record, so it skips the fetch, as it does when this view
        // sent the hint or the record stream is not ready.
        if (client.top != client.bottom && sender != this && row && m_open && HasRecordCursor())
            m_recordStream.Fetch(4, row->row);
        return;
    }
    case kHintRowsReady:
        if (HasRecordCursor()) m_recordStream.Open();
        // Set even without a record cursor, which is why the row move above tests HasRecordCursor
        // as well.
        m_open = 1;
        return;
    case kHintClearForm:
        if (HasRecordCursor()) m_recordStream.Clear();
        return;
    case kHintWorkspaceCleared:
        DeleteForm();
        m_open = 0;
        return;
    case kHintRunBegins:
        m_open = 0;
        return;
    case kHintQueryByFormEnded:
        m_open = 1;
        return;
    default:
        CView::OnUpdate(sender, hint, hintObject);
    }
}

void CCursFrmView::OnActivateView(bool activate, CView* activated, CView* deactivated) {
    CView::OnActivateView(activate, activated, deactivated);
    if (activate && Main()) Main()->SwitchToolbar(4);
}

// Reads the control type from the high word of lParam and the device context from wParam. Dialog
// and static backgrounds get the same light gray that OnEraseBkgnd paints, so labels blend in. The
// stock brush must not be deleted.
LRESULT CCursFrmView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CTLCOLOR) {
        int kind = HIWORD(static_cast<DWORD>(lParam));
        if (kind == CTLCOLOR_DLG || kind == CTLCOLOR_STATIC) {
            SetBkColor(static_cast<HDC>(wParam), RGB(192, 192, 192));
            return static_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH));
        }
    }
    return CView::WindowProc(msg, wParam, lParam);
}

bool CCursFrmView::OnEraseBkgnd(HDC hdc) {
    RECT client{};
    GetClientRect(&client);
    FillRect(hdc, &client, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    // True tells Windows that the background is done, so it is not erased again with the class
    // brush.
    return true;
}

void CCursFrmView::OnClose() {
    // The form's controls go while the view's window still exists; the base handler closes it
    // afterwards.
    DeleteForm();
    CView::OnClose();
}

}  // namespace narvel
