// The database manager's application object, its main frame with the toolbar
// sets, and the documents, frames and views of the windows of a connection.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "afx/afx.h"
#include "bubble_help.h"
#include "connection_info.h"
#include "data_objects.h"
#include "data_view.h"
#include "history_file.h"
#include "resources.h"
#include "result_window.h"
#include "script.h"
#include "transfer.h"
#include "type_map.h"

namespace narvel {

struct CatalogArgs;

// Update hints of the documents.
inline constexpr LPARAM kHintPullText = 1, kHintShowText = 1000, kHintSavePlacement = 11, kHintRestorePlacement = 12,
                        kHintConnected = 13, kHintRowsReady = 2;

class CMainFrame : public CMDIFrameWnd {
    DECLARE_DYNAMIC(CMainFrame)
public:
    CMainFrame();
    bool SwitchToolbar(UINT set);
    void SetMessageText(const std::string& text);
    UINT CurrentSet() const { return m_currentSet; }
    CToolBar m_wndToolBar;
    CStatusBar m_wndStatusBar;

protected:
    int OnCreate(CREATESTRUCT* cs) override;
    // The idle text (after the menus, a toolbar prompt or a tip) is the
    // status the program last reported, such as its connection.
    void OnSetMessageString(UINT id) override;
    void OnHelpSearch();
    UINT m_currentSet = 2;
    bool m_reported = false;
    std::string m_restText;
};

// The SQL Window's and the Data Objects window's document.
class CNarvelDoc : public CDocument {
    DECLARE_DYNCREATE(CNarvelDoc)
public:
    CNarvelDoc();
    std::string GetStatementText();
    void SetStatementText(const std::string& text);
    bool SaveModified() override;
    void OnFileSave();
    void OnFileSaveAs();
    void OnFileClose();
    // Appends the statement to a script file (created when missing).
    static bool AppendToScript(const std::string& path, const std::string& statement);
    std::string m_statement;

protected:
    void OnUpdateFileSave(CCmdUI* ui);
    void OnUpdateFileClose(CCmdUI* ui);
};

class CSqlView : public CEditView {
    DECLARE_DYNCREATE(CSqlView)
public:
    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    void OnActivateView(bool activate, CView* activated, CView* deactivated) override;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};

// The frame of the SQL and Data Objects windows: closing minimises it.
class CNarvelFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CNarvelFrame)
protected:
    void OnClose() override;
};

// The modeless start-up logo: a dialog holding one bitmap button.
class CLogoDlg : public CDialog {
public:
    CLogoDlg();
    bool CreateLogo(CWnd* main);
    CBitmapButton m_button;
};

// "Version  3.00" from the run-time's version word.
std::string AboutVersionText(int32_t version);

// The modal "Select Data Source" dialog: the connect string of the chosen
// source with the user and password given, or "" when cancelled.
std::string SelectDataSource(CWnd* owner, const std::vector<DataSourceEntry>& sources);

class CNarvelApp : public CWinApp {
public:
    CNarvelApp();
    ~CNarvelApp() override;
    bool InitInstance() override;
    int ExitInstance() override;
    bool OnIdle(long count) override;
    bool PreTranslateMessage(MSG* msg) override;
    CDocument* OpenDocumentFile(const char* path) override;

    bool CloseAllChildWindows();
    void UpdateAppMode();
    bool ShowLogo(CWnd* main);
    void CloseLogo();
    bool LogoShown() const { return m_logo.m_hWnd != 0; }
    int SetStatusText(const std::string& text);
    void OnAbout();

    // Connection (a null connect string asks for a data source).
    void OnConnect();
    void Connect(const char* connect);
    void OnDisconnect();
    bool OnOpenRecent(UINT id);
    void OnOpenRecentCommand(UINT id) { OnOpenRecent(id); }
    void LoadPrivateMruList();
    void SavePrivateMruList();
    void ParseConnectString(const std::string& completed);

    // Execute and the history.
    void OnExecute();
    void OnNextCommand();
    void OnPrevCommand();
    // The manager's own statements: 1 when carried out here, 0 when the
    // statement goes to the database.
    int RunScriptStatement(const std::string& statement);
    int16_t BuildCreateTable(const std::string& statement, std::string* out);
    void OnFileOpen();
    bool OpenScript(const std::string& path);
    void RunScript();
    void OnContinueScript();
    void OnPause();
    // The import and export engine (transfer.cpp): 1 when the run went
    // through, -1 when a selection was cancelled, else the failing call's code.
    virtual int16_t RunImportExport(int16_t mode, const std::string& sourceDatabase, const std::string& targetDatabase,
                                    int32_t workspaceStream, const char* fileSpec, const char* tableName,
                                    int16_t createTable, int16_t quiet, CTransferParams* params);
    // The transfer without a window: the last insert's result, or the code of
    // the read that failed.
    int16_t RunExportCursor(RtHandle source, const std::string& targetStatement, const std::string& targetDatabase);
    // The transfer with its status window.
    virtual int16_t RunTransferWithStatus(HWND owner, RtHandle stream, const std::string& target,
                                          const std::string& targetDatabase, int16_t format, int32_t* records,
                                          int32_t* errors, int16_t import);
    // The File menu's transfers (transfer_commands.cpp).
    void MapTransferCommands();
    void OnImportTableOdbc() { RunTransferCommand(kCmdImportTableOdbc); }
    void OnImportTableFiles() { RunTransferCommand(kCmdImportTableFiles); }
    void OnImportWorkspaceOdbc() { RunTransferCommand(kCmdImportWorkspaceOdbc); }
    void OnImportWorkspaceFiles() { RunTransferCommand(kCmdImportWorkspaceFiles); }
    void OnExportTableOdbc() { RunTransferCommand(kCmdExportTableOdbc); }
    void OnExportTableCdf() { RunTransferCommand(kCmdExportTableCdf); }
    void OnExportTableDbase() { RunTransferCommand(kCmdExportTableDbase); }
    void OnExportTableSdf() { RunTransferCommand(kCmdExportTableSdf); }
    void OnExportTableLotus() { RunTransferCommand(kCmdExportTableLotus); }
    void OnExportWorkspaceOdbc() { RunTransferCommand(kCmdExportWorkspaceOdbc); }
    void OnExportWorkspaceCdf() { RunTransferCommand(kCmdExportWorkspaceCdf); }
    void OnExportWorkspaceDbase() { RunTransferCommand(kCmdExportWorkspaceDbase); }
    void OnExportWorkspaceSdf() { RunTransferCommand(kCmdExportWorkspaceSdf); }
    void OnExportWorkspaceLotus() { RunTransferCommand(kCmdExportWorkspaceLotus); }
    void RunTransferCommand(UINT command);
    // Attaches "QXExportDS" to a data source the user chooses; false when
    // none was attached.
    bool AttachExportSource();
    void LogStatement(const std::string& statement);
    // A result window of its own for a table or view (the window name is cut
    // to 18 characters; an open one of that name is only activated).
    CSplitDoc* OpenBrowseWindow(const std::string& name, const std::string& title, const std::string& statement,
                                bool readOnly);
    void OnClearWorkspace();
    void OnLogOn();
    void OnSetLogFile();
    void OnShowSql();
    // Command 32770: the Change Database Path dialog (admin_dialogs.cpp).
    void OnChangeDatabasePath();

    // Options and modes (options.cpp).
    void MapOptionCommands();
    void OnAutoCommit();
    void OnConfirmUpdate();
    void OnConfirmDelete();
    void OnMapDatatypes();
    void OnSetDatabaseMode();
    void OnSetDateFormat();
    void OnCommit();
    void OnRollback();
    void OnMoreResults();

    // Catalog listings (catalog.cpp).
    void MapCatalogCommands();
    bool IsMakerDbms() const;
    int16_t ListCatalog(UINT command, const CatalogArgs& args);
    void OnListTables();
    void OnListColumns();
    void OnListIndexes();
    void OnListDataTypes();
    void OnListSpecialColumns();
    void OnListProcedures();
    void OnListProcedureColumns();

    // Query windows (query_frame.cpp).
    bool OpenQueryWindow(const char* file);
    void OnBuildQuery();

    CMainFrame* MainFrame() const;
    bool IsConnected() const { return m_appObject.database.IsAttached(); }

    CAppObject m_appObject;
    ConnectionInfo m_info;
    std::string m_dataSource;
    std::string m_completedConnect;  // holds the password: memory only
    std::string m_pendingResultName;
    HWND m_hSqlEdit = 0;
    CLogoDlg m_logo;
    DWORD m_startTime = 0;
    int16_t m_confirmOnUpdate = 1, m_confirmOnDelete = 1, m_autoCommit = 1, m_showSql = 0, m_pause = 0;
    int16_t m_mapDatatypes = 1, m_logOn = 0, m_objectsChanged = 1;
    CHistoryFile m_history;
    CScriptFile m_script;
    CTypeMap m_typeMap;
    std::string m_logFile;
    std::time_t m_startTimeExec = 0, m_endTimeExec = 0;
    std::string m_tablesFilter, m_dateDriverFormat, m_dateDisplayFormat;
    CMultiDocTemplate* m_queryTemplate = nullptr;
    CMultiDocTemplate* m_sqlTemplate = nullptr;
    CMultiDocTemplate* m_dataTemplate = nullptr;
    CMultiDocTemplate* m_resultTemplate = nullptr;
    CSplitDoc* m_resultDoc = nullptr;
    CNarvelDoc* m_sqlDoc = nullptr;
    CNarvelDoc* m_dataDoc = nullptr;
    std::string m_helpPath;
    std::unique_ptr<CBubbleHelpWnd> m_bubble;

protected:
    void OnUpdateDisconnect(CCmdUI* ui);
    void OnUpdateExecute(CCmdUI* ui);
    void OnUpdateNextCommand(CCmdUI* ui);
    void OnUpdatePrevCommand(CCmdUI* ui);
    void OnUpdatePause(CCmdUI* ui);
    void OnUpdateContinueScript(CCmdUI* ui);
    void OnUpdateFileOpen(CCmdUI* ui);
    void OnUpdateLogOn(CCmdUI* ui);
    void OnUpdateShowSql(CCmdUI* ui);
    void OnUpdateAutoCommit(CCmdUI* ui);
    void OnUpdateConfirmUpdate(CCmdUI* ui);
    void OnUpdateConfirmDelete(CCmdUI* ui);
    void OnUpdateMapDatatypes(CCmdUI* ui);
    void OnUpdateSetDatabaseMode(CCmdUI* ui);
    void OnUpdateTransactions(CCmdUI* ui);
    void OnUpdateMoreResults(CCmdUI* ui);
    void OnUpdateProcedures(CCmdUI* ui);
    template <typename Dialog>
    void PrepareCatalogDialog(Dialog& dlg);
    bool AskTableQualifiers(const char* caption, CatalogArgs* args);
    void OnUpdateBuildQuery(CCmdUI* ui);
    void OnUpdateClearWorkspace(CCmdUI* ui);
    void OnUpdateExportWorkspace(CCmdUI* ui);
    void OnUpdateImportWorkspace(CCmdUI*) {}
};

CNarvelApp* NarvelApp();

}  // namespace narvel
