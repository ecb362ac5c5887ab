// The project view: the folders of the project, the types a folder holds and
// its forms or reports, with the commands that make, delete and move them.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <type_traits>

#include "design_link.h"
#include "designer.h"
#include "kv/prs_file.h"
#include "kv/prs_records.h"
#include "kv/prs_values.h"
#include "kvlib/app.h"
#include "kvlib/memory.h"
#include "resources.h"
#include "win/dialogs.h"

namespace kvdesign {

IMPLEMENT_DYNCREATE(CProjectView, CFormView)

uint16_t gClipboardClass = 0;

namespace {

constexpr int16_t kNavNext = 2, kNavFirstChild = 5;
constexpr WORD kCtl3dAllControls = 0xFFFF;
constexpr COLORREF kDialogGrey = RGB(192, 192, 192);
constexpr uint16_t kBaseMask = 0xFFF8;

// Gives 0 when the header cannot be read. FillObjects returns early for type 0, so an unreadable
// object does not end up in its list.
uint16_t BaseClass(PrsObPtr object) {
    PrsRecordHeader header{};
    if (PRSDEREFHDR(object, &header, nullptr) < 0) return 0;
    return static_cast<uint16_t>(header.ClassId) & kBaseMask;
}

// The sizes are compared first, which keeps std::equal from running past the end of b. The casts
// are needed because tolower is undefined for negative char values, as accented letters can be.
// "Main" equals "MAIN" but not "Main1".
bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Collects the children by going to the first and then from sibling to sibling, in the project's
// order and not that of a list box. The result is a copy, so callers can change the project while
// they loop over it.
std::vector<PrsObPtr> Children(PrsObPtr parent) {
    std::vector<PrsObPtr> out;
    PRSOPENOBJECT(parent, 0);
    PrsObPtr child = nullptr;
    PRSGETOBJECT(parent, kNavFirstChild, &child);
    while (child) {
        out.push_back(child);
        PrsObPtr next = nullptr;
        // A failing step ends the walk, and the children found so far are still returned.
        if (PRSGETOBJECT(child, kNavNext, &next) < 0) break;
        child = next;
    }
    return out;
}

std::string TextProperty(PrsObPtr object, const char* name) {
    // The text comes in a block of the run-time's allocator.
    void* block = nullptr;
    // A failed read and a missing block both give an empty string, so callers cannot tell an unset
    // property from an empty one.
    if (PRSGETPROPERTY(object, -1, 0, name, 2, &block, static_cast<int16_t>(sizeof block)) < 0 || !block) return {};
    // The text has to be copied before the block is freed in the next step.
    std::string text = static_cast<const char*>(block);
    KVFREEMEMORY(&block, 0);
    return text;
}

// The call's result is not looked at; a property that is not delivered reads as the initial 0.
int16_t ShortProperty(PrsObPtr object, const char* name) {
    int16_t value = 0;
    PRSGETPROPERTY(object, -1, 0, name, 0, &value, sizeof value);
    return value;
}

void SetText(PrsObPtr object, const char* name, const std::string& value) {
    PRSSETPROPERTY(object, -1, 0, name, 2, value.c_str());
}

// Hands over just the address of the value, with no size, so T must have the width of the
// property. Callers therefore name the type, as in SetRaw<int16_t>, and do not leave it to a
// literal, which would be an int.
template <class T>
void SetRaw(PrsObPtr object, const char* name, T value) {
    PRSSETPROPERTY(object, -1, 0, name, 0, &value);
}

LRESULT Send(HWND h, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) { return ::SendMessage(h, msg, wParam, lParam); }

std::string ListText(HWND list, int index, bool combo) {
    char buffer[256] = {};
    Send(list, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

// Returns the entry's index, which in a sorted list need not be the last one, or a negative value
// if the entry could not be added. The object pointer or class id is kept as item data, and
// EntryData reads it back.
int AddEntry(HWND list, const std::string& text, const void* data, bool combo) {
    auto i =
        static_cast<int>(Send(list, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
    if (i >= 0)
        Send(list, combo ? CB_SETITEMDATA : LB_SETITEMDATA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(data));
    return i;
}

// The index must be valid: the error value of the message would come back looking like data.
// Callers check the selection or stay below the count first.
template <class T>
T EntryData(HWND list, int index, bool combo) {
    LRESULT data = Send(list, combo ? CB_GETITEMDATA : LB_GETITEMDATA, static_cast<WPARAM>(index));
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<T>(data);
    else
        return static_cast<T>(data);
}

// An index of -1 addresses all entries, so the first message clears the whole multiple selection
// before one entry is chosen.
void SelectOnly(HWND list, int index) {
    Send(list, LB_SETSEL, 0, -1);
    Send(list, LB_SETSEL, 1, index);
    Send(list, LB_SETCARETINDEX, static_cast<WPARAM>(index));
}

}  // namespace

// The length is limited to the field, because a name that fills it completely has no terminating
// zero.
std::string ObjectName(PrsObPtr object) {
    PrsRecordHeader header{};
    if (!object || PRSDEREFHDR(object, &header, nullptr) < 0) return {};
    return std::string(header.Name, strnlen(header.Name, sizeof header.Name));
}

// ---------------------------------------------------------------- document side

bool CProjectDoc::HasStartupForm() const {
    if (!m_currentFolder) return false;
    std::string name = TextProperty(m_currentFolder, "StartUpForm");
    if (name.empty()) return false;
    PrsObPtr found = nullptr;
    // The property holds just a name, so the object is looked up as well. A name left behind by a
    // deleted form counts as no start-up form, and FixStartupForm then replaces it.
    return PRSLOCATEOBJECT(m_currentFolder, name.c_str(), &found) >= 0 && found;
}

// With no folder the properties window falls back to the project itself.
void CProjectDoc::SetCurrentFolder(PrsObPtr folder) {
    m_currentFolder = folder;
    PrsObPtr shown = folder ? folder : m_project;
    PrsRunBlock* block = nullptr;
    if (shown && PRSDEREFHDR(shown, nullptr, &block) >= 0)
        if (CMainFrame* frame = DesignerApp()->MainFrame()) frame->SetPropertiesObject(block);
}

// ---------------------------------------------------------------- view

CProjectView::CProjectView() : CFormView(kProjectTemplate) {
    MapCommand(kIdNew, &CProjectView::OnNewObject);
    // Button and menu command share one handler, and the lambda supplies the edit code that tells
    // it whether to delete, cut or copy.
    MapCommand(kIdDelete, [this](UINT) { EditObjects(kPrsEditDelete); });
    MapCommand(kCmdDelete, [this](UINT) { EditObjects(kPrsEditDelete); });
    MapCommand(kCmdCut, [this](UINT) { EditObjects(kPrsEditCut); });
    MapCommand(kCmdCopy, [this](UINT) { EditObjects(kPrsEditCopy); });
    MapCommand(kCmdPaste, &CProjectView::OnPaste);
    MapCommand(kIdDeleteFolder, &CProjectView::OnDeleteFolder);
    MapCommand(kIdNewFolder, &CProjectView::OnNewFolder);
    MapCommand(kIdOpen, &CProjectView::OnOpenObjects);
    MapCommand(kIdBuilder, &CProjectView::OnFormBuilder);
    MapCommand(kCmdBuilder, &CProjectView::OnFormBuilder);
    MapCommand(kCmdHelpSearch, [](UINT) { DesignerApp()->OnHelpSearch(); });
    MapUpdate(kCmdCut, &CProjectView::OnUpdateEdit);
    MapUpdate(kCmdCopy, &CProjectView::OnUpdateEdit);
    MapUpdate(kCmdDelete, &CProjectView::OnUpdateEdit);
    MapUpdate(kCmdPaste, &CProjectView::OnUpdatePaste);
}

// The order matters: the margins are measured while the controls still stand as the template
// placed them, and the folders are filled while m_initialized is 0, because the start selection is
// honoured just during that time.
void CProjectView::OnInitialUpdate() {
    CFormView::OnInitialUpdate();
    Ctl3dSubclassDlg(m_hWnd, kCtl3dAllControls);
    RECT folderButton{}, lists{}, button{};
    ::GetWindowRect(Item(kIdNewFolder), &folderButton);
    ::GetWindowRect(Item(kIdObjects), &lists);
    ::GetWindowRect(Item(kIdNew), &button);
    RECT me{};
    ::GetWindowRect(m_hWnd, &me);
    // Both margins are differences of screen coordinates, so the position of the window drops out.
    // LayOut keeps to them at later size changes.
    m_topMargin = folderButton.top - me.top;
    m_bottomMargin = button.top - lists.bottom;
    SizeFrame();
    CProjectDoc* doc = Doc();
    if (doc && doc->m_project) {
        PRSOPENOBJECT(doc->m_project, 0);
        FillFolders(false);
    }
    // From here on LayOut reacts to size changes, and refilling the lists no longer looks for the
    // start folder or object.
    m_initialized = 1;
    CDesignerApp* app = DesignerApp();
    if (CMainFrame* main = app->MainFrame()) {
        bool maximized = false;
        CMDIChildWnd* active = main->MDIGetActive(&maximized);
        CFrameWnd* own = GetParentFrame();
        // If another child window is active, its state is taken over as the setting; otherwise the
        // setting decides whether this window is maximized.
        if (active && active != own)
            app->m_settings.MaximizeChild = maximized ? 1 : 0;
        else if (app->m_settings.MaximizeChild && own && own->m_hWnd)
            ::SendMessage(main->m_hWndMDIClient, WM_MDIMAXIMIZE, own->m_hWnd, 0);
    }
    if (doc && doc->m_project) {
        // The root is remembered here so that OnDestroy detaches the handler from the same object.
        m_eventRoot = doc->m_project;
        PRSSETEVENTHANDLER(m_eventRoot, reinterpret_cast<void*>(DesignerEventHandler()), this, 0);
    }
    // The message is posted, not sent, so the objects are opened after this initial update has
    // returned. OnWndMsg passes it to OnOpenObjects.
    if (!app->m_settings.startSelection.empty() && Send(Item(kIdObjects), LB_GETCARETINDEX) >= 0 &&
        Send(Item(kIdObjects), LB_GETCOUNT) > 0)
        PostMessage(kMsgOpenObjects, 0, 0);
    // Cleared whether or not something was opened, so the next project view does not apply it
    // again.
    app->m_settings.startSelection.clear();
}

void CProjectView::OnDestroy() {
    // The root outlives the view until the project is closed: its events
    // must not reach the view after it is gone.
    if (m_eventRoot) PRSSETEVENTHANDLER(m_eventRoot, nullptr, nullptr, 0);
    m_eventRoot = nullptr;
    CFormView::OnDestroy();
}

void CProjectView::SizeFrame() {
    CFrameWnd* frame = GetParentFrame();
    CMainFrame* main = DesignerApp()->MainFrame();
    if (!frame || !frame->m_hWnd || !main || !main->m_hWndMDIClient) return;
    SIZE dialog = GetTotalSize();
    // The rectangle starts at the dialog's size and grows by the frame on all sides, so its left
    // and top become negative. A width of 300 with borders of 4 runs from -4 to 304, which makes
    // 308.
    RECT outer{0, 0, dialog.cx, dialog.cy};
    ::AdjustWindowRectEx(&outer, static_cast<DWORD>(::GetWindowLong(frame->m_hWnd, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLong(frame->m_hWnd, GWL_EXSTYLE)));
    // The frame is a child of the MDI client, so its screen position must be converted before
    // SetWindowPos can use it.
    RECT at{};
    ::GetWindowRect(frame->m_hWnd, &at);
    ::MapWindowPoints(0, main->m_hWndMDIClient, reinterpret_cast<POINT*>(&at), 2);
    // The tool rows of the design windows stay free above the project.
    const DesignerSettings& s = DesignerApp()->m_settings;
    // With images 16 high this gives 3 * 26 = 78: a frame at 50 moves to 128, and one at 78 or
    // below that stays where it is.
    int rows = 3 * (s.toolImageHeight + 10);
    int top = at.top < rows ? at.top + rows : at.top;
    ::SetWindowPos(frame->m_hWnd, 0, at.left, top, outer.right - outer.left, outer.bottom - outer.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void CProjectView::OnActivateView(bool activate, CView* activated, CView* deactivated) {
    CFormView::OnActivateView(activate, activated, deactivated);
    // The builder has hidden the properties window for now, so an activation in the meantime must
    // not change what it shows.
    if (!activate || m_builderHidProperties) return;
    CProjectDoc* doc = Doc();
    CMainFrame* main = DesignerApp()->MainFrame();
    if (!doc || !main) return;
    PrsObPtr shown = doc->m_currentFolder ? doc->m_currentFolder : doc->m_project;
    PrsRunBlock* block = nullptr;
    if (shown && PRSDEREFHDR(shown, nullptr, &block) >= 0) main->SetPropertiesObject(block);
    main->QueueUpdate(true);
}

// Rebuilds the folder list and then goes through OnFolderChanged, which refills types and objects.
// With keepSelection the same folder object is selected again; without it the start folder, or
// else the first entry.
void CProjectView::FillFolders(bool keepSelection) {
    CProjectDoc* doc = Doc();
    HWND list = Item(kIdFolders);
    PrsObPtr keep = nullptr;
    // This must be read before the reset, which discards the selection and the item data. The
    // object is kept rather than the index or the name, since a rename can change both.
    if (keepSelection) {
        auto sel = static_cast<int>(Send(list, CB_GETCURSEL));
        if (sel >= 0) keep = EntryData<PrsObPtr>(list, sel, true);
    }
    Send(list, CB_RESETCONTENT);
    if (!doc || !doc->m_project) return;
    std::string startFolder;
    std::string& start = DesignerApp()->m_settings.startSelection;
    if (!m_initialized && !start.empty()) {
        // Splits at the first colon: "Orders:Main:2" gives the folder "Orders" and the object
        // "Main:2". Without a colon the whole text is the folder and no object is asked for.
        size_t colon = start.find(':');
        startFolder = start.substr(0, colon);
        m_startObject = colon == std::string::npos ? std::string() : start.substr(colon + 1);
    }
    PrsObPtr named = nullptr;
    bool any = false;
    for (PrsObPtr child : Children(doc->m_project)) {
        if (BaseClass(child) != kClassFolder) continue;
        any = true;
        std::string name = ObjectName(child);
        AddEntry(list, name, child, true);
        if (!m_initialized && !startFolder.empty() && !named && SameText(name, startFolder)) named = child;
    }
    if (!any) return;
    PrsObPtr want = keepSelection ? keep : named;
    // If the folder to keep is gone, -1 remains and clears the selection; a start folder that is
    // not found leaves the first entry selected.
    int index = keepSelection ? -1 : 0;
    auto count = static_cast<int>(Send(list, CB_GETCOUNT));
    for (int i = 0; i < count; ++i)
        if (want && EntryData<PrsObPtr>(list, i, true) == want) index = i;
    Send(list, CB_SETCURSEL, static_cast<WPARAM>(index));
    // Setting the selection by message sends no CBN_SELCHANGE, so the change has to be followed up
    // by hand.
    OnFolderChanged();
}

void CProjectView::OnFolderChanged() {
    CProjectDoc* doc = Doc();
    HWND list = Item(kIdFolders);
    auto sel = static_cast<int>(Send(list, CB_GETCURSEL));
    if (sel < 0) {
        doc->SetCurrentFolder(nullptr);
    } else {
        PrsObPtr folder = EntryData<PrsObPtr>(list, sel, true);
        doc->SetCurrentFolder(folder);
        DesignerApp()->m_settings.currentFolder = ObjectName(folder);
        // The types come before the objects, because FillObjects asks SelectedType which class to
        // list.
        FillTypes();
    }
    FillObjects();
}

void CProjectView::FillTypes() {
    HWND list = Item(kIdTypes);
    Send(list, LB_RESETCONTENT);
    CProjectDoc* doc = Doc();
    int16_t type = doc->m_currentFolder ? ShortProperty(doc->m_currentFolder, "FolderType") : 0;
    // Forms come first, so row 0 is the forms row unless the folder's type is 2, which leaves them
    // out. A class whose information cannot be read is skipped.
    for (uint16_t classId : {kClassForm, kClassReport}) {
        if (classId == kClassForm && type == 2) continue;
        PrsClassInfo info{};
        if (PRSGETNEXTCLASS(doc->m_handle, &info, static_cast<int16_t>(classId)) < 0) continue;
        std::string name(info.name, strnlen(info.name, sizeof info.name));
        AddEntry(list, name, reinterpret_cast<void*>(static_cast<uintptr_t>(classId)), false);
    }
    Send(list, LB_SETCURSEL, 0);
}

// Returns 0 when nothing is selected; callers take that as having no type to work with.
uint16_t CProjectView::SelectedType() const {
    HWND list = Item(kIdTypes);
    auto sel = static_cast<int>(Send(list, LB_GETCURSEL));
    return sel < 0 ? 0 : static_cast<uint16_t>(EntryData<uintptr_t>(list, sel, false));
}

std::vector<PrsObPtr> CProjectView::SelectedObjects() const {
    HWND list = Item(kIdObjects);
    std::vector<PrsObPtr> out;
    auto count = static_cast<int>(Send(list, LB_GETCOUNT));
    for (int i = 0; i < count; ++i)
        if (Send(list, LB_GETSEL, static_cast<WPARAM>(i)) > 0) out.push_back(EntryData<PrsObPtr>(list, i, false));
    return out;
}

void CProjectView::FillObjects() {
    HWND list = Item(kIdObjects);
    Send(list, LB_RESETCONTENT);
    uint16_t type = SelectedType();
    if (!type) return;
    ::SetWindowText(Item(kIdBuilder), type == kClassForm ? "Form &Builder..." : "Report &Builder...");
    CProjectDoc* doc = Doc();
    if (!doc->m_currentFolder) return;
    for (PrsObPtr child : Children(doc->m_currentFolder))
        if (BaseClass(child) == type) AddEntry(list, ObjectName(child), child, false);
    // SelectOnly needs an existing entry, so an empty list ends here.
    if (Send(list, LB_GETCOUNT) <= 0) return;
    int index = 0;
    // Applies just while the view starts up. If the name is not found, the first entry stays the
    // choice.
    if (!m_initialized && !m_startObject.empty()) {
        auto count = static_cast<int>(Send(list, LB_GETCOUNT));
        for (int i = 0; i < count; ++i)
            if (SameText(ListText(list, i, false), m_startObject)) index = i;
    }
    SelectOnly(list, index);
}

void CProjectView::OnNewObject() {
    CProjectDoc* doc = Doc();
    uint16_t type = SelectedType();
    if (!doc->m_currentFolder || !type) return;
    doc->SetUndo(kUndoNone, nullptr);
    PrsLayoutValue layout{-1, -1, 8640, 4320}, sectionLayout{-1, -1, 7200, 2880};
    PrsObPtr object = nullptr, section = nullptr;
    if (PRSCREATEOBJECT(doc->m_currentFolder, nullptr, type, &layout, 0, nullptr, &object) < 0 || !object) return;
    if (PRSCREATEOBJECT(object, "Detail", kClassSection, &sectionLayout, 0, nullptr, &section) < 0 || !section) return;
    // The object was created without a name, so the one it received is read back for the caption,
    // the list and the window.
    std::string name = ObjectName(object);
    {
        HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
        SetRaw<int32_t>(object, "dwStyle", 0x00300000);
        SetRaw<int32_t>(section, "dwStyle", 0);
        SetRaw<int16_t>(section, "ChildID", 500);
        SetText(section, "Caption", "Detail");
        SetText(object, "Caption", name);
        SetCursor(old);
    }
    HWND list = Item(kIdObjects);
    int index = AddEntry(list, name, object, false);
    SelectOnly(list, index);
    if (Send(Item(kIdTypes), LB_GETCURSEL) == 0 && Send(list, LB_GETCOUNT) == 1)
        SetText(doc->m_currentFolder, "StartUpForm", name);
    OpenDesignDocument(DesignTemplate(type), object, name);
}

// Serves delete, cut and copy. The selected objects are collected first, the edit is applied to
// them one by one, and the list is refilled once at the end, so the loop does not depend on list
// indexes.
void CProjectView::EditObjects(uint16_t command) {
    CProjectDoc* doc = Doc();
    std::vector<PrsObPtr> selected = SelectedObjects();
    if (!doc->m_currentFolder || selected.empty()) return;
    if (command == kPrsEditCut) doc->SetUndo(kUndoCut, this);
    if (command == kPrsEditDelete) doc->SetUndo(kUndoDelete, this);
    uint16_t type = SelectedType();
    // OnUpdatePaste offers Paste only when this is set, so a delete leaves the former value in
    // place.
    if (command != kPrsEditDelete) gClipboardClass = type;
    // Cut and copy pass 1 with the first object and 0 with the following ones, so three copied
    // objects get 1, 0, 0. Delete passes 0 throughout.
    uint16_t flag = command == kPrsEditDelete ? 0 : 1;
    for (PrsObPtr object : selected) {
        if (command == kPrsEditDelete) {
            // The question comes up for each object, and a No spares just that one.
            std::string question =
                std::string("Delete ") + (type == kClassReport ? "report " : "form ") + "'" + ObjectName(object) + "'";
            if (::MessageBox(m_hWnd, question.c_str(), "Delete Confirmation", MB_YESNO | MB_ICONQUESTION) != IDYES)
                continue;
        }
        // The windows close before the edit, so that no design document stays open on an object
        // that is being taken out. Copying leaves them open.
        if (command != kPrsEditCopy) doc->CloseDesignDocuments(object);
        PRSEDIT(object, command, nullptr, flag);
        if (command != kPrsEditDelete) flag = 0;
    }
    if (command != kPrsEditCopy) {
        // The list still shows the removed objects until it is refilled, and the start-up form may
        // have been among them.
        FillObjects();
        FixStartupForm();
    }
}

void CProjectView::OnPaste() {
    CProjectDoc* doc = Doc();
    if (!doc->m_currentFolder) return;
    doc->SetUndo(kUndoPaste, this);
    if (PRSEDIT(doc->m_currentFolder, kPrsEditPaste, nullptr, 0) < 0) return;
    FillObjects();
    FixStartupForm();
}

// Leaves a start-up form that still exists alone. Otherwise the first form in the folder's own
// order takes over, and a folder without forms gets an empty name.
void CProjectView::FixStartupForm() {
    CProjectDoc* doc = Doc();
    if (!doc->m_currentFolder || doc->HasStartupForm()) return;
    std::string first;
    for (PrsObPtr child : Children(doc->m_currentFolder))
        if (BaseClass(child) == kClassForm) {
            first = ObjectName(child);
            break;
        }
    SetText(doc->m_currentFolder, "StartUpForm", first);
}

bool CProjectView::NewFolder(const std::string& name, int16_t type) {
    CProjectDoc* doc = Doc();
    if (name.empty() || !doc->m_project) return false;
    doc->SetUndo(kUndoNone, nullptr);
    PrsObPtr folder = nullptr;
    if (PRSCREATEOBJECT(doc->m_project, name.c_str(), kClassFolder, nullptr, 0, nullptr, &folder) < 0 || !folder)
        return false;
    // The type must be stored before OnFolderChanged, because FillTypes reads it to decide whether
    // forms are listed.
    SetRaw<int16_t>(folder, "FolderType", type);
    HWND list = Item(kIdFolders);
    int index = AddEntry(list, ObjectName(folder), folder, true);
    Send(list, CB_SETCURSEL, static_cast<WPARAM>(index));
    OnFolderChanged();
    return true;
}

CNewFolderDlg::CNewFolderDlg(CWnd* parent) : CDialog(kNewFolderTemplate, parent) {}

bool CNewFolderDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Over the middle of the main window, not over its menu bar.
    CenterWindow();
    win::SetDialogAnswerControl(m_hWnd, kIdFolderName);
    ::SetDlgItemText(m_hWnd, kIdFolderName, m_name.c_str());
    ::CheckRadioButton(m_hWnd, kIdFormsAndReports, kIdReportsOnly, m_type ? kIdReportsOnly : kIdFormsAndReports);
    return true;
}

void CNewFolderDlg::OnOK() {
    char name[64] = {};
    ::GetDlgItemText(m_hWnd, kIdFolderName, name, sizeof name);
    // Returning without calling the base class keeps the dialog open, so the user can enter a
    // name.
    if (!*name) {
        ::MessageBox(m_hWnd, "FolderName must be Specified", "", MB_OK);
        return;
    }
    m_name = name;
    // This is the choice of the radio buttons, 0 or 1, and not yet the folder's type; OnNewFolder
    // turns 1 into 2.
    m_type = ::IsDlgButtonChecked(m_hWnd, kIdReportsOnly) ? 1 : 0;
    CDialog::OnOK();
}

bool CNewFolderDlg::PreTranslateMessage(MSG* msg) {
    // The key goes to the control that has the focus, so messages for the dialog's children must
    // be accepted as well as its own.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_F1 && (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
        ::WinHelp(m_hWnd, DesignerApp()->m_helpFilePath.c_str(), HELP_INDEX, 0);
        return true;
    }
    return CDialog::PreTranslateMessage(msg);
}

void CProjectView::OnNewFolder() {
    CNewFolderDlg dialog(this);
    if (dialog.DoModal() != IDOK) return;
    // FillTypes leaves out forms for type 2, so that is the value for reports only; 0 allows both.
    NewFolder(dialog.m_name, dialog.m_type ? 2 : 0);
}

void CProjectView::OnDeleteFolder() {
    if (::MessageBox(m_hWnd, "Are you sure you want to delete the folder?", "", MB_YESNO) != IDYES) return;
    CProjectDoc* doc = Doc();
    HWND list = Item(kIdFolders);
    auto sel = static_cast<int>(Send(list, CB_GETCURSEL));
    if (sel < 0) return;
    PrsObPtr folder = EntryData<PrsObPtr>(list, sel, true);
    // The windows are found by the folder in their links and must close before the folder they
    // belong to is deleted.
    doc->CloseDesignDocuments(nullptr, folder);
    PRSDELETEOBJECT(folder);
    PRSCOMMIT(doc->m_project, 1);
    Send(list, CB_DELETESTRING, static_cast<WPARAM>(sel));
    auto count = static_cast<int>(Send(list, CB_GETCOUNT));
    // Without a selection OnFolderChanged does not touch the type list, so after the last folder
    // it is emptied here.
    if (count == 0) {
        ::InvalidateRect(list, nullptr, TRUE);
        Send(Item(kIdTypes), LB_RESETCONTENT);
    } else {
        // The next folder moves up into the freed place; after the last of three, sel is 2 and the
        // count 2, so entry 1 is chosen.
        Send(list, CB_SETCURSEL, static_cast<WPARAM>(std::min(sel, count - 1)));
    }
    OnFolderChanged();
}

// Brings the entry of a renamed object up to date. The entry is replaced rather than edited, which
// also lets a sorted list put the new name in its right place.
void CProjectView::OnObjectChanged(PrsObPtr object) {
    uint16_t base = BaseClass(object);
    if (base != kClassFolder && base != kClassForm && base != kClassReport) return;
    std::string name = ObjectName(object);
    for (bool combo : {false, true}) {
        HWND list = Item(combo ? kIdFolders : kIdObjects);
        auto count = static_cast<int>(Send(list, combo ? CB_GETCOUNT : LB_GETCOUNT));
        int old = -1;
        for (int i = 0; i < count && old < 0; ++i)
            if (EntryData<PrsObPtr>(list, i, combo) == object) old = i;
        if (old < 0) continue;
        if (combo) {
            Send(list, CB_DELETESTRING, static_cast<WPARAM>(old));
            int added = AddEntry(list, name, object, true);
            Send(list, CB_SETCURSEL, static_cast<WPARAM>(added));
        } else {
            // Selection and caret are read before the entry is replaced, since they would be lost
            // with it.
            bool selected = Send(list, LB_GETSEL, static_cast<WPARAM>(old)) > 0;
            bool caret = Send(list, LB_GETCARETINDEX) == old;
            int added = AddEntry(list, name, object, false);
            // The new entry goes in before the old one is deleted, so both indexes may shift. Old
            // 4 and new 1: the old entry moves to 5 and is deleted there, the new one stays at 1.
            // Old 1 and new 4: deleting 1 moves the new one to 3.
            if (added <= old) ++old;
            Send(list, LB_DELETESTRING, static_cast<WPARAM>(old));
            if (added > old) --added;
            if (selected) Send(list, LB_SETSEL, 1, added);
            if (caret) Send(list, LB_SETCARETINDEX, static_cast<WPARAM>(added));
        }
        return;
    }
}

// Keeps the button row at a fixed distance from the lower edge and lets the lists take up the
// difference. Before m_initialized is set the margins are not measured yet, so nothing is moved.
void CProjectView::LayOut(int height) {
    if (!m_initialized || height < 2 * (m_topMargin + m_bottomMargin)) return;
    RECT button{}, lists{};
    ::GetWindowRect(Item(kIdNew), &button);
    ::GetWindowRect(Item(kIdObjects), &lists);
    ::MapWindowPoints(0, m_hWnd, reinterpret_cast<POINT*>(&button), 2);
    ::MapWindowPoints(0, m_hWnd, reinterpret_cast<POINT*>(&lists), 2);
    // The row's lower edge belongs m_topMargin above the bottom. With a height of 300, a margin of
    // 10 and the row ending at 250, delta is 40; a negative value moves it up.
    int delta = (height - m_topMargin) - button.bottom;
    // The lists must keep room for one entry inside their border, or the
    // button row would be drawn over them; too small a window changes nothing.
    int entry = static_cast<int>(::SendMessage(Item(kIdObjects), LB_GETITEMHEIGHT, 0, 0));
    // An entry height of 13 and borders of 1 make 15, so a list 120 high accepts a delta of -105
    // but not -106. The max also covers a failed height query.
    int least = std::max(entry, 1) + 2 * GetSystemMetrics(SM_CYBORDER);
    if (delta == 0 || lists.bottom - lists.top + delta < least) return;
    for (UINT id : {kIdNew, kIdBuilder, kIdOpen, kIdDelete}) {
        RECT rc{};
        ::GetWindowRect(Item(id), &rc);
        ::MapWindowPoints(0, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
        ::SetWindowPos(Item(id), 0, rc.left, rc.top + delta, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The lists grow by the same delta as the buttons move, which keeps the gap between them.
    for (UINT id : {kIdTypes, kIdObjects}) {
        RECT rc{};
        ::GetWindowRect(Item(id), &rc);
        ::MapWindowPoints(0, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
        ::SetWindowPos(Item(id), 0, 0, 0, rc.right - rc.left, rc.bottom - rc.top + delta,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Besides the menu command this also sets the state of the view's push buttons, so they follow the
// selection whenever the edit commands are updated.
void CProjectView::OnUpdateEdit(CCmdUI* ui) {
    CProjectDoc* doc = Doc();
    bool folder = doc && doc->m_currentFolder;
    bool objects = folder && !SelectedObjects().empty();
    ::EnableWindow(Item(kIdNew), folder);
    ::EnableWindow(Item(kIdBuilder), folder);
    ::EnableWindow(Item(kIdDeleteFolder), folder);
    ::EnableWindow(Item(kIdOpen), objects);
    ::EnableWindow(Item(kIdDelete), objects);
    ui->Enable(objects);
}

void CProjectView::OnUpdatePaste(CCmdUI* ui) {
    CProjectDoc* doc = Doc();
    // The clipboard class is tested first, so the count is not asked for until something has been
    // cut or copied.
    ui->Enable(gClipboardClass > 0 && doc && doc->m_project && PRSEDIT(doc->m_project, kPrsEditCount, nullptr, 0) > 0);
}

bool CProjectView::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // A non-zero lParam marks a notification from a control; menu commands have 0 there and go on
    // to the base class. The control's id is in wParam and the code in the high word of lParam.
    if (msg == WM_COMMAND && lParam) {
        auto code = HIWORD(static_cast<DWORD>(lParam));
        if (wParam == kIdFolders && code == CBN_SELCHANGE) {
            OnFolderChanged();
            return true;
        }
        if (wParam == kIdTypes && code == LBN_SELCHANGE) {
            FillObjects();
            return true;
        }
        if (wParam == kIdObjects && code == LBN_DBLCLK) {
            OnOpenObjects();
            return true;
        }
    }
    if (msg == kMsgOpenObjects) {
        OnOpenObjects();
        if (result) *result = 0;
        return true;
    }
    if (msg == WM_CTLCOLOR) {
        auto kind = static_cast<int>(HIWORD(static_cast<DWORD>(lParam)));
        // SetBkColor covers the background of the text and the returned brush the rest, so both
        // are needed for an even surface. Other kinds of control are left to the base class.
        if (kind == CTLCOLOR_DLG || kind == CTLCOLOR_STATIC) {
            ::SetBkColor(static_cast<HDC>(wParam), kDialogGrey);
            if (result) *result = static_cast<LRESULT>(DesignerApp()->m_settings.dialogBrush);
            return true;
        }
    }
    if (msg == kMsgObjectChanged) {
        OnObjectChanged(reinterpret_cast<PrsObPtr>(lParam));
        if (result) *result = 0;
        return true;
    }
    if (msg == WM_SIZE && (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED)) {
        // The base class handles the new size first, then the controls are arranged in the
        // resulting window. Minimizing is left out, since it gives no usable height.
        bool handled = CFormView::OnWndMsg(msg, wParam, lParam, result);
        LayOut(static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam))));
        return handled;
    }
    if (msg == kMsgRefreshObjects) {
        FillObjects();
        if (result) *result = 0;
        return true;
    }
    return CFormView::OnWndMsg(msg, wParam, lParam, result);
}

}  // namespace kvdesign
