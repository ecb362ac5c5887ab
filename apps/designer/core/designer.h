// The application designer's shell: the application object with its
// settings, command line and default properties; the main frame with its
// bars, tool palette and design metrics; the documents and frames without
// views; the properties window; the About box and the splash window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "afx/afx.h"
#include "bubble_help.h"
#include "kv/design_metrics.h"
#include "kvprs/prs.h"

class CPrsPropertiesDlg;

// The property set's properties window (its modeless control).
extern "C" {
KV_EXPORT CPrsPropertiesDlg* PRSCREATEPROPERTIESDLG(uint16_t parent, uint16_t* window);
KV_EXPORT int16_t PRSDESTROYPROPERTIESDLG(CPrsPropertiesDlg* dialog);
KV_EXPORT int16_t PRSDOPROPERTIESDLG(CPrsPropertiesDlg* dialog, PrsOb* object);
}

namespace kvdesign {

// Private messages of the main frame.
inline constexpr UINT kMsgStartUp = WM_USER + 100, kMsgDeferredUpdate = WM_USER + 101,
                      kMsgRecordDragDropUndo = WM_USER + 103;
// The main frame's own: give the activation back to the properties window.
inline constexpr UINT kMsgActivateProperties = WM_USER + 110;
// To the calling program of the switch "h", with the main window.
inline constexpr UINT kMsgOwnerHello = 3892;
// Design window messages to MDI child frames.
inline constexpr UINT kDwmRulers = 3940, kDwmGrid = 3941, kDwmToolChanged = 3952, kDwmCurrentObject = 3955,
                      kDwmTabOrder = 3957, kDwmPrintSetup = 4041, kDwmHelpObject = 4044;
inline constexpr UINT WM_COMMANDHELP = 0x0365;
inline constexpr int kToolImageSize = 16;
inline constexpr int kMaxCommandLineFiles = 9;
inline constexpr DWORD kMainFrameStyle = 0x00FF8000;  // overlapped, both scroll bars, add-to-title
inline constexpr uint16_t kCreateFlagsDrag = 0x200, kCreateFlagsClick = 0x600;
inline constexpr const char kDefaultsFile[] = "Defaults.vtp";
inline constexpr const char kDefaultFolderName[] = "Default_Folder";
inline constexpr const char kDefaultFormName[] = "Default_Form";
inline constexpr const char kHelpFileName[] = "kvdsn30.hlp";

struct PaletteTool {
    uint16_t classId = 0;
    HCURSOR cursor = 0;
};

// The designer's settings record (one per program).
struct DesignerSettings {
    int16_t fixedProject = 0;
    int16_t ppiX = 0, ppiY = 0;
    HBRUSH dialogBrush = 0;
    HPRS defaults = 0;
    std::vector<PrsObPtr> defaultObjects;  // same index as the tools; entry 0 none
    int16_t toolCount = 0;
    std::vector<PaletteTool> tools;
    HBITMAP toolStrip = 0;
    int16_t ShowToolPalette = 1, ShowProperties = 1, ShowRuler = 1, ShowGrid = 1, SnapToGrid = 1, Maximize = 0,
            MaximizeChild = 0;
    RECT mainWindow{}, propertiesWindow{};
    std::string startSelection;
    std::string currentFolder;
    PrsObPtr defaultFolder = nullptr;
    std::string defaultFormName = kDefaultFormName, defaultFolderName = kDefaultFolderName;
    int16_t toolImageWidth = kToolImageSize, toolImageHeight = kToolImageSize;
};

// "l,t,r,b" and back; a missing field reads 0.
std::string RectToProfileText(const RECT& rc);
RECT RectFromProfileText(const std::string& text);
// Fills the metrics' geometry from the screen's pixels per inch.
void FillDesignGeometry(DesignMetrics* metrics, int ppiX, int ppiY);
// "Version  3.00" from the run-time's version word.
std::string AboutVersionText(int32_t version);
// Whether a path is a working copy of the property set ("...PrsTmp.NNN").
bool IsPropertySetWorkFile(const std::string& path);

// ---------------------------------------------------------------- documents and frames without views
class CViewlessFrame;

class KVDocument : public CDocument {
    DECLARE_DYNCREATE(KVDocument)
public:
    void OnChangedViewList() override;
    void OnCloseDocument() override;
    CViewlessFrame* m_pFrame = nullptr;
};

// An MDI child frame with a private window class (double clicks, no redraw
// on resize) and a hook for its first activation.
class KVFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(KVFrame)
public:
    virtual void OnFirstActivate() {}
    // The class every KVFrame is created with.
    static const char* PrivateClassName();
    int16_t m_firstActivateDone = 0;

protected:
    void OnMDIActivate(bool activate, CWnd* activated, CWnd* deactivated) override;
    LPCSTR PreCreateWindowClass(UINT resourceId) override;
};

// A frame whose client area is the form window: it attaches its document
// instead of making a view.
class CViewlessFrame : public KVFrame {
    DECLARE_DYNCREATE(CViewlessFrame)
public:
    bool OnCreateClient(CREATESTRUCT* cs, CCreateContext* ctx) override;
    CDocument* GetActiveDocument() override;
    bool OnCmdMsg(UINT id, int code, CCmdUI* ui, bool probe = false) override;
    KVDocument* m_pDocument = nullptr;

protected:
    bool OnEraseBkgnd(HDC hdc) override;
    void OnDestroy() override;
};

// The documents of the templates (their own work is in the project, design,
// run and preview parts of the designer).
class CProjectView;

// The kinds of change Undo offers; any other value offers nothing.
inline constexpr int16_t kUndoNone = -1, kUndoCut = 5, kUndoPaste = 6, kUndoDelete = 7;
// The Undo item's text for `kind` ("&Undo" for a kind Undo does not offer).
const char* UndoMenuText(int16_t kind);
inline constexpr UINT kMsgRefreshObjects = WM_USER + 104, kMsgObjectChanged = WM_USER + 102,
                      kMsgOpenObjects = WM_USER + 100;
inline constexpr UINT kCmdUndo = 57643, kCmdSave = 57603, kCmdSaveAs = 57604;
inline constexpr UINT kHelpAskToSave = 61699;

class CProjectDoc : public CDocument {
    DECLARE_DYNCREATE(CProjectDoc)
public:
    CProjectDoc();
    ~CProjectDoc() override;
    bool OnOpenDocument(const char* path) override;
    bool OnNewDocument() override;
    bool OnSaveDocument(const char* path) override;
    bool SaveModified() override;
    void OnCloseDocument() override;
    void SetTitle(const std::string& title) override;
    void SetPathName(const std::string& path, bool addToMRU = true) override;
    bool DoSave(const char* path, bool replace = true) override;
    // The Save As dialog; false on Cancel. `name` holds the proposal and
    // then the chosen path.
    virtual bool PromptSaveName(std::string& name);
    // An undo checkpoint before a design change, with the kind Undo offers
    // and the view to refill after it.
    void SetUndo(int16_t kind, CProjectView* view);
    void OnUndo();
    void OnUpdateUndo(CCmdUI* ui);
    void OnFileSave();
    void OnFileSaveAs();
    void OnRun();
    void OnUpdateRun(CCmdUI* ui);
    HPRS m_handle = 0;
    PrsObPtr m_project = nullptr;
    PrsObPtr m_pendingObject = nullptr;
    PrsObPtr m_currentFolder = nullptr;
    int16_t m_saveAsText = 0;
    int16_t m_undoKind = kUndoNone;
    int16_t m_lastSaveAnswer = IDYES;
    std::string m_workFile;
    CProjectView* m_undoView = nullptr;
    // The current folder's "StartupForm" names one of its objects.
    bool HasStartupForm() const;
    void SetCurrentFolder(PrsObPtr folder);
    // The open design document of this project for `object` in `tmpl`, or none.
    CDocument* FindDesignDocument(CDocTemplate* tmpl, PrsObPtr object) const;
    // The open design documents of this project, forms and reports.
    std::vector<CDocument*> DesignDocuments() const;
    // Closes this project's design documents: all of them, or those of
    // `object`, or those opened in `folder`.
    void CloseDesignDocuments(PrsObPtr object = nullptr, PrsObPtr folder = nullptr);
    void OnBindObjects();
    void OnUpdateBindObjects(CCmdUI* ui);
    // Folder Properties and the builder need a current folder.
    void OnUpdateFolderCommands(CCmdUI* ui);
    void OnAppProperties();
    void OnFolderProperties();
};
// The request data of the form and report builders (KVMAPGO 1008 and 1011):
// the folder to generate into and the designer's default folder.
struct FolderBuilderRequest {
    PrsObPtr folder = nullptr;
    PrsObPtr defaultFolder = nullptr;
};
// Object classes the project view lists.
inline constexpr uint16_t kClassFolder = 0x2400, kClassForm = 0x3C00, kClassReport = 0x4000, kClassSection = 0x4400;
// Controls of the project view's dialog.
inline constexpr UINT kIdFolders = 1500, kIdNewFolder = 1501, kIdDeleteFolder = 1502, kIdTypes = 1000,
                      kIdObjects = 1001, kIdNew = 1002, kIdOpen = 1003, kIdDelete = 1004, kIdCount = 1005,
                      kIdBuilder = 1006;
inline constexpr UINT kCmdCopy = 57634, kCmdCut = 57635, kCmdPaste = 57637;

class CProjectView : public CFormView {
    DECLARE_DYNCREATE(CProjectView)
public:
    CProjectView();
    CProjectDoc* Doc() const { return static_cast<CProjectDoc*>(GetDocument()); }
    void OnInitialUpdate() override;
    void FillFolders(bool keepSelection);
    void OnFolderChanged();
    void FillTypes();
    void FillObjects();
    void OnNewObject();
    // Delete (8805), cut (8801) or copy (8802) of the selected objects.
    void EditObjects(uint16_t command);
    void OnPaste();
    void FixStartupForm();
    // The new folder's name and type; false when no folder was made.
    bool NewFolder(const std::string& name, int16_t type);
    void OnDeleteFolder();
    // 1501: asks for the name and type with dialog 130.
    void OnNewFolder();
    // WM_USER+102: the object's name may have changed.
    void OnObjectChanged(PrsObPtr object);
    // 1003, a double click and WM_USER+100: the selected objects' design
    // windows, activated when open, else opened at the top left.
    void OnOpenObjects();
    // Opens the design window of `object` (its list text `name`) without
    // marking an unchanged project as changed. The document, or none.
    CDocument* OpenDesignDocument(CDocTemplate* tmpl, PrsObPtr object, const std::string& name);
    // 1006 and 32794: the form or report builder, then the design window of
    // what it made.
    void OnFormBuilder();
    // The design template for objects of `classId`.
    static CMultiDocTemplate* DesignTemplate(uint16_t classId);
    // Keeps the button row at the bottom and stretches the lists.
    void LayOut(int height);
    // The selected type's class id (0 without one) and the selected objects.
    uint16_t SelectedType() const;
    std::vector<PrsObPtr> SelectedObjects() const;
    HWND Item(UINT id) const { return ::GetDlgItem(m_hWnd, static_cast<int>(id)); }
    int16_t m_initialized = 0;
    int16_t m_builderHidProperties = 0;
    // The root whose design events come to this view.
    PrsObPtr m_eventRoot = nullptr;
    int m_topMargin = 0, m_bottomMargin = 0;
    std::string m_startObject;

    // The current folder (or the root) in the properties window when the
    // view becomes active.
    void OnActivateView(bool activate, CView* activated, CView* deactivated) override;

protected:
    bool OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnDestroy() override;
    void OnUpdateEdit(CCmdUI* ui);
    void OnUpdatePaste(CCmdUI* ui);
    // A design frame the project view opened goes to the MDI client's top
    // left, below the tool row, unless the children are maximized.
    void PlaceDesignFrame(CDocument* design);
    // Sizes the project frame to the dialog, below the bars.
    void SizeFrame();
};
// Dialog 130: the new folder's name and type (0 forms and reports, 1 reports only).
class CNewFolderDlg : public CDialog {
public:
    CNewFolderDlg(CWnd* parent = nullptr);
    bool OnInitDialog() override;
    void OnOK() override;
    // F1 opens the help file's index.
    bool PreTranslateMessage(MSG* msg) override;
    std::string m_name;
    int16_t m_type = 0;
};
inline constexpr UINT kNewFolderTemplate = 130, kIdFolderName = 1503, kIdFormsAndReports = 1504, kIdReportsOnly = 1505;

// The class of what the project view last cut or copied (0: controls).
extern uint16_t gClipboardClass;
// The object's name from its header.
std::string ObjectName(PrsObPtr object);
// A running form (and, as CPreviewDoc, a report's preview): the project file
// opened a second time under its own handle, its current folder the object run.
class CFrmRunDoc : public KVDocument {
    DECLARE_DYNCREATE(CFrmRunDoc)
public:
    CFrmRunDoc();
    ~CFrmRunDoc() override;
    bool OnNewDocument() override;
    bool OnOpenDocument(const char* path) override;
    void OnCloseDocument() override;
    void SetRunMode(bool on);
    void OnDesignClose();
    HPRS m_handle = 0;
    PrsObPtr m_object = nullptr;
    int16_t m_toolbarWasVisible = 0;
    // The project file it opened.
    std::string m_runFile;

private:
    bool m_inRunMode = false;
};
class CPreviewDoc : public CFrmRunDoc {
    DECLARE_DYNCREATE(CPreviewDoc)
};
class CFrmRun : public CViewlessFrame {
    DECLARE_DYNCREATE(CFrmRun)
public:
    void OnFirstActivate() override;
    virtual bool StartForm();
    CFrmRunDoc* RunDocument() const;

protected:
    void OnClose() override;
    bool OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void Start();
    bool m_started = false;
};
class CFrmPreview : public CFrmRun {
    DECLARE_DYNCREATE(CFrmPreview)
public:
    CFrmPreview();
    bool StartForm() override;
    void OnFilePrint();
    void OnFilePrintSetup();

private:
    bool m_resending = false;
};
// Print and Print Preview of a report of `project` (Part of the report design
// window): the report printed from the saved or the working file, or shown in
// a preview frame. The preview document, or null.
void PrintReport(CProjectDoc* project, PrsObPtr report);
CPreviewDoc* PreviewReport(CProjectDoc* project, PrsObPtr report);
// The file a run, print or preview opens (saved or working, as the save
// question was answered); empty: nothing is done.
std::string ChooseRunFile(CProjectDoc* project);

// ---------------------------------------------------------------- properties window
class CPropertiesDlg : public CDialog {
public:
    CPropertiesDlg();
    // Dialog 102 owned by the main frame with the property set's control in
    // it, at `saved` unless that is empty. False when either fails.
    bool CreatePropertiesWindow(const RECT& saved, CWnd* main);
    bool PreTranslateMessage(MSG* msg) override;
    HWND m_hWndControl = 0;
    CPrsPropertiesDlg* m_control = nullptr;

protected:
    void OnOK() override {}
    void OnCancel() override {}
    void OnClose() override;
    void OnSize(UINT type, int cx, int cy) override;
    bool OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// ---------------------------------------------------------------- main frame
class CToolPaletteBar : public CToolBar {
public:
    // Makes button `index` the current tool (a checked check box), the old
    // one a plain button again.
    void SetCurrentTool(int index);
    int CurrentTool() const { return m_current; }
    int m_lastHit = -1;

protected:
    void OnLButtonDown(UINT flags, POINT pt) override;
    void OnLButtonUp(UINT flags, POINT pt) override;
    bool OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    int m_current = 0;
};

class CMainFrame : public CMDIFrameWnd {
    DECLARE_DYNAMIC(CMainFrame)
public:
    CMainFrame();
    bool StartUp(int showCommand);
    bool CreatePalette();
    void InitDesignMetrics();
    void RecalcLayout() override;
    bool PreTranslateMessage(MSG* msg) override;

    void SetRunMode(bool on);
    void QueueDesignBars(bool wanted);
    void QueueUpdate(bool wanted);
    void SetPropertiesObject(PrsRunBlock* block);
    void ShowProperties();
    void UpdatePropertiesWindow();
    void EndTabOrder();
    void GetLineSlant(int32_t* result);
    int16_t CreateFromPalette(CWnd* designFrame, const PrsLayoutValue* request, PrsObPtr target);
    // The status text and tip of the palette's buttons.
    std::string PaletteStatusText(int button) const;
    std::string PaletteTipText() const;

    void OnPaletteTool();
    void OnRulers();
    void OnGrid();
    void OnSnapToGrid();
    void OnToolPalette();
    void OnProperties();
    void OnTabOrder();
    void OnHelpSearch();
    void OnHelp();
    void OnDeferredUpdate();
    void OnCommandHelp();

    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    CToolBar m_wndDesignBar;
    CToolPaletteBar m_wndPalette;
    CWnd* m_pRunChild = nullptr;
    HACCEL m_hSavedAccel = 0;
    CPropertiesDlg m_wndProperties;
    CDocument* m_pOpeningProject = nullptr;
    DesignMetrics m_metrics{};
    int16_t m_updatePosted = 0, m_designBarsWanted = 0, m_propertiesWanted = 0, m_tabOrder = 0,
            m_propertiesWasVisible = 0, m_formRunning = 0;

protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnClose() override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnInitMenuPopup(HMENU popup, UINT index, bool sysMenu) override;
    bool OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnSetMessageString(UINT id) override;
    void OnUpdateRulers(CCmdUI* ui);
    void OnUpdateGrid(CCmdUI* ui);
    void OnUpdateSnapToGrid(CCmdUI* ui);
    void OnUpdateToolPalette(CCmdUI* ui);
    void OnUpdateProperties(CCmdUI* ui);
    void OnUpdateTabOrder(CCmdUI* ui);
    void ShowDesignBars(bool show);
    void SendToChildren(UINT msg, WPARAM wParam);
    HWND ActiveChildWindow() const;
    bool m_propertiesActivated = false;
};

// ---------------------------------------------------------------- About box and splash
class CDesignerAboutDlg : public CDialog {
public:
    CDesignerAboutDlg(CWnd* parent = nullptr);
    bool OnInitDialog() override;
    RECT m_pictureRect{};

protected:
    bool OnEraseBkgnd(HDC hdc) override;
};

class CDesignerSplashWnd : public CDialog {
public:
    CDesignerSplashWnd();
    bool Create(CWnd* main);
    CBitmapButton m_button;
};

// ---------------------------------------------------------------- application
class CDesignerApp : public CWinApp {
public:
    CDesignerApp();
    ~CDesignerApp() override;
    bool InitInstance() override;
    int ExitInstance() override;
    bool OnIdle(long count) override;
    bool PreTranslateMessage(MSG* msg) override;
    bool ProcessMessageFilter(int code, MSG* msg) override;
    void AddToRecentFileList(const char* path) override;

    bool CreateDocTemplates();
    bool LoadToolsAndDefaults();
    int16_t LoadDefaultProperties(std::string* path);
    bool CreateDefaultProperties(const std::string& path);
    void LoadSettings();
    void SaveSettings();
    void ProcessCommandLine();
    bool HasOwnerWindowOption();
    std::string DefaultsPath() const;
    void DestroySplash();
    bool SplashShown() const { return m_splash.m_hWnd != 0; }

    void OnAppAbout();
    void OnHelpSearch();
    void OnFilePrintSetup();
    CMainFrame* MainFrame() const;

    DesignerSettings m_settings;
    CDesignerSplashWnd m_splash;
    DWORD m_splashTime = 0;
    HWND m_ownerWindow = 0;
    // The property-set library, started as Windows starts a library that a
    // program imports: its start-up registers the colour swatch class.
    HINSTANCE m_prsLibrary = 0;
    int16_t m_builderRunning = 0;
    std::string m_helpFilePath;
    int16_t m_debugLevel = 0;
    CMultiDocTemplate* m_projectTemplate = nullptr;
    CMultiDocTemplate* m_runTemplate = nullptr;
    CMultiDocTemplate* m_previewTemplate = nullptr;
    CMultiDocTemplate* m_formTemplate = nullptr;
    CMultiDocTemplate* m_reportTemplate = nullptr;
    std::unique_ptr<CBubbleHelpWnd> m_bubble;
    RtHandle m_app = 0;
    int32_t m_version = 0;
    // Files the command line opened.
    int m_openedFiles = 0;

protected:
    void OnUpdateFixedProject(CCmdUI* ui);
    void OnUpdateRecentFixed(CCmdUI* ui);
    bool m_filterGuard = false;
};

CDesignerApp* DesignerApp();

}  // namespace kvdesign

// The design documents and frames (on the documents and frames above).
#include "design.h"
