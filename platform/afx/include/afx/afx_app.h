// The application object: one per program and per library that has one.
// Initialisation, the message loop with pre-translation and idle
// processing, the profile helpers over the program's INI file, the
// recent-file list, the document templates and the application's commands.
#pragma once

#include <string>
#include <vector>

#include "afx/afx_doc.h"

class AFX_API CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;

    // An application object constructed in a library's image is the library's
    // (m_bIsLibrary): the library registers under the object's name
    // ("kvcmb30.dll", else the file's), and its start-up and exit are
    // InitInstance and ExitInstance, run by LoadLibrary and the last
    // FreeLibrary (a start-up answering false refuses the load).
    //
    // Set before InitInstance: the instance, the program's name (the INI file
    // is "<exe name>.INI" in the settings directory unless the profile name
    // is set), the command line and how to show the main window.
    HINSTANCE m_hInstance = 0;
    std::string m_pszAppName;
    std::string m_pszExeName;
    std::string m_pszProfileName;
    std::string m_pszHelpFilePath;
    std::string m_lpCmdLine;
    int m_nCmdShow = SW_SHOWNORMAL;
    CWnd* m_pMainWnd = nullptr;
    bool m_bIsLibrary = false;

    virtual bool InitApplication() { return true; }
    virtual bool InitInstance() { return true; }
    // The message loop: ends with the exit code of WM_QUIT (ExitInstance's).
    virtual int Run();
    virtual int ExitInstance();
    virtual bool PreTranslateMessage(MSG* msg);
    // Idle work: count 0 updates the main frame's bars; count 1 frees the
    // temporary window objects. True while more idle calls are wanted.
    virtual bool OnIdle(long count);
    // Where a modal loop gives other code a look at its messages.
    virtual bool ProcessMessageFilter(int code, MSG* msg);
    // One message: false on WM_QUIT.
    bool PumpMessage();
    // Runs InitApplication, InitInstance and Run (ExitInstance when
    // initialisation fails), as a program's entry would.
    int RunProgram();

    // Profile settings in the program's INI file.
    std::string GetProfileString(const char* section, const char* key, const char* def = "") const;
    bool WriteProfileString(const char* section, const char* key, const char* value);
    UINT GetProfileInt(const char* section, const char* key, int def) const;
    bool WriteProfileInt(const char* section, const char* key, int value);
    std::string ProfilePath() const;

    // The recent-file list: "Recent File List" "File1".. in the INI file;
    // the menu item ID_FILE_MRU_FILE1 stands for the whole list.
    void LoadStdProfileSettings(int maxRecent = kMaxRecentFiles);
    void SaveStdProfileSettings();
    virtual void AddToRecentFileList(const char* path);
    const std::vector<std::string>& RecentFiles() const { return m_recent; }
    void OnUpdateRecentFileMenu(CCmdUI* ui);
    bool OnOpenRecentFile(UINT id);
    void OnOpenRecentFileCommand(UINT id);

    // Templates.
    void AddDocTemplate(CDocTemplate* tmpl);
    const std::vector<CDocTemplate*>& DocTemplates() const { return m_templates; }
    virtual CDocument* OpenDocumentFile(const char* path);
    bool SaveAllModified();
    void CloseAllDocuments(bool endSession);
    // The file dialog of the open and save-as commands; false when cancelled.
    virtual bool DoPromptFileName(std::string& path, const char* title, DWORD flags, bool open, CDocTemplate* tmpl);

    // The printer the application prints on (its DC made by the print
    // dialog; "" output: the dialog asks).
    std::string m_strPrinterOutput;
    // Pages a print preview shows at once (0: as the view asks); a standard setting.
    UINT m_nNumPreviewPages = 0;

    // Commands of the application.
    void OnFileNew();
    void OnFileOpen();
    void OnAppExit();
    void OnFilePrintSetup();
    void OnHelp();
    void OnHelpIndex();
    void OnHelpUsing();

    // The object whose message filter modal loops call (the program's).
    static CWinApp* Current();

    // Dialogs of the framework (CDialog) paint their background, static texts
    // and buttons with this colour and text colour from now on.
    void SetDialogBkColor(COLORREF back = RGB(192, 192, 192), COLORREF text = RGB(0, 0, 0));

protected:
    std::vector<CDocTemplate*> m_templates;
    std::vector<std::string> m_recent;
    int m_maxRecent = 0;
    HHOOK m_hMsgFilter = 0;
    MSG m_msgCur{};
};

// The program's application object (the first one that is not a library's),
// or null.
AFX_API CWinApp* AfxGetApp();
// The application object of a module (a library's, or the program's).
AFX_API CWinApp* AfxGetAppOf(HINSTANCE instance);
AFX_API CWnd* AfxGetMainWnd();
AFX_API HINSTANCE AfxGetInstanceHandle();
// The framework's message box: the application's name as caption.
AFX_API int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);
AFX_API int AfxMessageBox(UINT stringId, UINT type = MB_OK, UINT helpId = 0);
// The dialog colours of SetDialogBkColor: the brush (0 when none is set) and
// the text colour.
AFX_API HBRUSH AfxDialogBrush();
AFX_API COLORREF AfxDialogTextColor();
// A string resource of the application, "" when absent.
AFX_API std::string AfxLoadString(UINT id);
