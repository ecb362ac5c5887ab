// The application objects: which one is the program's, the message loop
// with pre-translation, idle work and the message filter of modal loops,
// the profile settings and recent-file list, the templates and the
// application's own commands.
#include <algorithm>
#include <filesystem>
#include <map>

#include "afx/afx_app.h"
#include "win/commdlg.h"
#include "win/kernel.h"

// Keeps the application objects of the program and of its libraries, and runs the program from
// start-up through the message loop to exit. Each constructor enters its object in one
// process-wide list, where the free functions look up the current application, preferring one that
// is not a library. RunProgram installs the message filter, initialises and enters Run, which
// alternates idle work with PumpMessage until WM_QUIT. A library gets InitInstance and
// ExitInstance through module entry callbacks instead. Document commands go through the templates,
// and the recent-file list is loaded from a profile file and saved back on exit.
IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

namespace {
// A function-local static is built on first use, so application objects that are globals of other
// source files can register during static initialisation, in whatever order they are constructed.
std::vector<CWinApp*>& Apps() {
    static std::vector<CWinApp*> apps;
    return apps;
}

// The dialog colours are the process's, as the class library kept them once.
struct DialogColours {
    HBRUSH brush = 0;
    COLORREF back = 0;
    COLORREF text = 0;
    const CWinApp* owner = nullptr;  // the application object that set them
};
DialogColours& Colours() {
    static DialogColours colours;
    return colours;
}
// The colours in force before an application object first set its own: a
// library's are taken back when it is unloaded, so the program's dialogs do
// not keep the look of a library that has gone.
struct EarlierColours {
    bool set = false;
    COLORREF back = 0;
    COLORREF text = 0;
};
// An entry is made at an object's first SetDialogBkColor and taken out by RestoreDialogColours,
// which runs when a library exits.
std::map<const CWinApp*, EarlierColours>& ColoursBefore() {
    static std::map<const CWinApp*, EarlierColours> before;
    return before;
}
void RestoreDialogColours(const CWinApp* app) {
    auto& before = ColoursBefore();
    auto found = before.find(app);
    if (found == before.end()) return;
    // Copied out because the erase on the next line destroys the map entry.
    EarlierColours earlier = found->second;
    before.erase(found);
    DialogColours& c = Colours();
    // Colours someone set after the library stay.
    if (c.owner != app) return;
    if (c.brush) DeleteObject(c.brush);
    c = DialogColours{};
    if (earlier.set) {
        c.brush = CreateSolidBrush(earlier.back);
        c.back = earlier.back;
        c.text = earlier.text;
    }
}

BOOL LibraryStartUp(HINSTANCE, void* app) { return static_cast<CWinApp*>(app)->InitInstance() ? TRUE : FALSE; }
// The colours go back after ExitInstance, so that colours set during ExitInstance are taken back
// as well.
void LibraryExit(HINSTANCE, void* app) {
    static_cast<CWinApp*>(app)->ExitInstance();
    RestoreDialogColours(static_cast<CWinApp*>(app));
}

// "dir/libkvcmb30.so" -> "kvcmb30"
std::string LibraryName(const std::string& image) {
    // Without a '/', rfind gives npos, and adding 1 wraps it to 0, so the whole text is kept.
    std::string name = image.substr(image.rfind('/') + 1);
    if (name.rfind("lib", 0) == 0) name.erase(0, 3);
    // Cuts at the first dot, so a versioned "libx.so.2" also becomes "x".
    if (size_t dot = name.find('.'); dot != std::string::npos) name.erase(dot);
    return name;
}

constexpr const char* kRecentSection = "Recent File List";
constexpr const char* kSettingsSection = "Settings";

bool EqualNoCase(const std::string& a, const std::string& b) { return lstrcmpi(a.c_str(), b.c_str()) == 0; }

// Hook rules require a negative code to be passed on untouched. A TRUE result tells the modal loop
// that the message has been dealt with.
LRESULT MsgFilterHook(int code, WPARAM wParam, LPARAM lParam) {
    CWinApp* app = AfxGetApp();
    if (code < 0 || !app) return CallNextHookEx(0, code, wParam, lParam);
    return app->ProcessMessageFilter(code, reinterpret_cast<MSG*>(lParam)) ? TRUE : FALSE;
}
}  // namespace

// Falls back to the library object registered first when the program has no application object of
// its own; null means that the list is empty.
CWinApp* AfxGetApp() {
    for (CWinApp* a : Apps())
        if (!a->m_bIsLibrary) return a;
    return Apps().empty() ? nullptr : Apps().front();
}

// An instance that no application object holds gives the program's application, not null.
CWinApp* AfxGetAppOf(HINSTANCE instance) {
    for (CWinApp* a : Apps())
        if (a->m_hInstance == instance) return a;
    return AfxGetApp();
}

CWnd* AfxGetMainWnd() {
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

HINSTANCE AfxGetInstanceHandle() {
    CWinApp* app = AfxGetApp();
    return app ? app->m_hInstance : 0;
}

CWinApp* CWinApp::Current() { return AfxGetApp(); }

// A string that cannot be loaded gives an empty text, and one longer than 1023 characters is cut
// by the buffer.
std::string AfxLoadString(UINT id) {
    char buf[1024];
    int n = LoadString(AfxGetInstanceHandle(), id, buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

int AfxMessageBox(const char* text, UINT type, UINT) {
    CWinApp* app = AfxGetApp();
    CWnd* main = AfxGetMainWnd();
    // The active window comes first, so a box raised from within a dialog is owned by that dialog
    // and not by the main window behind it.
    HWND owner = GetActiveWindow();
    if (!owner && main) owner = main->m_hWnd;
    return MessageBox(owner, text, app ? app->m_pszAppName.c_str() : nullptr, type);
}

int AfxMessageBox(UINT stringId, UINT type, UINT helpId) {
    // The temporary string lives until the inner call returns, so its text stays valid while the
    // box is up.
    return AfxMessageBox(AfxLoadString(stringId).c_str(), type, helpId);
}

HBRUSH AfxDialogBrush() { return Colours().brush; }
COLORREF AfxDialogTextColor() { return Colours().text; }

void CWinApp::SetDialogBkColor(COLORREF back, COLORREF text) {
    DialogColours& c = Colours();
    // This must come before the brush is replaced, as it records what was in force. try_emplace
    // keeps an existing entry: if an object sets grey and then blue, the entry still holds the
    // colours from before grey.
    ColoursBefore().try_emplace(this, EarlierColours{c.brush != 0, c.back, c.text});
    // A brush handle taken earlier from AfxDialogBrush is no longer valid after this, so callers
    // must fetch it anew and not store it.
    if (c.brush) DeleteObject(c.brush);
    c.brush = CreateSolidBrush(back);
    c.back = back;
    c.text = text;
    c.owner = this;
}

CWinApp::CWinApp(const char* appName) {
    if (appName) m_pszAppName = appName;
    if (std::string image = win::LibraryImageOf(this); !image.empty()) {
        m_bIsLibrary = true;
        // A name passed to the constructor wins; without one, the module is registered under the
        // name taken from its image file.
        std::string name = appName && *appName ? std::string(appName) : LibraryName(image);
        m_hInstance = win::RegisterModuleAt(name.c_str(), this);
        win::SetModuleEntry(m_hInstance, &LibraryStartUp, &LibraryExit, this);
    }
    Apps().push_back(this);
    MapCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE4, &CWinApp::OnOpenRecentFileCommand);
    // One update handler on the first id is enough, since it rebuilds the entries of the whole
    // range.
    MapUpdate(ID_FILE_MRU_FILE1, &CWinApp::OnUpdateRecentFileMenu);
}

CWinApp::~CWinApp() {
    // The module entry holds a raw pointer to this object, so it is cleared before the object
    // goes; otherwise a later unload would call into freed memory.
    if (m_bIsLibrary && m_hInstance) win::SetModuleEntry(m_hInstance, nullptr, nullptr, nullptr);
    if (m_hMsgFilter) UnhookWindowsHookEx(m_hMsgFilter);
    for (CDocTemplate* t : m_templates) delete t;
    Apps().erase(std::remove(Apps().begin(), Apps().end(), this), Apps().end());
}

void CWinApp::OnOpenRecentFileCommand(UINT id) { OnOpenRecentFile(id); }

int CWinApp::RunProgram() {
    if (m_pszExeName.empty()) m_pszExeName = m_pszAppName;
    // Installed before InitInstance, so that modal dialogs shown during start-up already pass
    // through ProcessMessageFilter.
    if (!m_hMsgFilter) m_hMsgFilter = SetWindowsHookEx(WH_MSGFILTER, &MsgFilterHook, m_hInstance, GetCurrentTask());
    // If InitApplication fails, InitInstance is not called. Either failure still ends in
    // ExitInstance, after the main window, if there is one, has been destroyed.
    if (!InitApplication() || !InitInstance()) {
        if (m_pMainWnd) m_pMainWnd->DestroyWindow();
        return ExitInstance();
    }
    return Run();
}

bool CWinApp::PumpMessage() {
    // On WM_QUIT, GetMessage gives 0 and leaves the message in m_msgCur, from which ExitInstance
    // takes the exit code.
    if (!GetMessage(&m_msgCur, 0, 0, 0)) return false;
    if (!PreTranslateMessage(&m_msgCur)) {
        TranslateMessage(&m_msgCur);
        DispatchMessage(&m_msgCur);
    }
    return true;
}

int CWinApp::Run() {
    long idleCount = 0;
    bool idle = true;
    MSG peek;
    for (;;) {
        // With the OnIdle here, a quiet queue gets two calls: count 0 updates the frame and asks
        // for more, count 1 cleans up and returns false. After that PumpMessage blocks until a
        // message arrives.
        while (idle && !PeekMessage(&peek, 0, 0, 0, PM_NOREMOVE))
            if (!OnIdle(idleCount++)) idle = false;
        do {
            if (!PumpMessage()) return ExitInstance();
            // Mouse moves and paints that change nothing do not restart idle work.
            if (m_msgCur.message != WM_MOUSEMOVE && m_msgCur.message != WM_NCMOUSEMOVE &&
                m_msgCur.message != WM_PAINT && m_msgCur.message != WM_TIMER) {
                // The message just handled may have changed what commands should look like, so
                // idle work starts again from count 0.
                idle = true;
                idleCount = 0;
            }
        } while (PeekMessage(&peek, 0, 0, 0, PM_NOREMOVE));
    }
}

int CWinApp::ExitInstance() {
    // Nothing is written unless LoadStdProfileSettings was called with a positive limit, so an
    // application that does not use the standard settings leaves its profile alone.
    if (m_maxRecent > 0) SaveStdProfileSettings();
    return m_msgCur.message == WM_QUIT ? static_cast<int>(m_msgCur.wParam) : 0;
}

bool CWinApp::PreTranslateMessage(MSG* msg) {
    HWND main = m_pMainWnd ? m_pMainWnd->m_hWnd : 0;
    // Offers the message to the target window and then to each parent that has a permanent object,
    // and stops at the first one that consumes it.
    for (HWND h = msg->hwnd; h; h = GetParent(h)) {
        if (CWnd* w = CWnd::FromHandlePermanent(h); w && w->PreTranslateMessage(msg)) return true;
        // The main window has had its turn in this loop, so stopping here keeps the last line from
        // asking it a second time.
        if (h == main) return false;
    }
    // A message of a window outside the main window (a pop-up) still meets its accelerators.
    return m_pMainWnd && msg->hwnd && m_pMainWnd->PreTranslateMessage(msg);
}

bool CWinApp::ProcessMessageFilter(int code, MSG* msg) {
    // Menus and other modal loops are left alone.
    if (!msg || code != MSGF_DIALOGBOX) return false;
    // Inside a modal dialog the dialog's own objects pre-translate first.
    for (HWND h = msg->hwnd; h; h = GetParent(h))
        if (CWnd* w = CWnd::FromHandlePermanent(h);
            w && !w->IsKindOf(RUNTIME_CLASS(CFrameWnd)) && w->PreTranslateMessage(msg))
            return true;
    return false;
}

bool CWinApp::OnIdle(long count) {
    if (count <= 0) {
        if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd); frame && frame->m_hWnd) frame->OnIdleUpdateCmdUI();
        return true;
    }
    // Temporary window objects are dropped here, so a pointer to one must not be kept from one
    // message to the next.
    CWnd::DeleteTempMap();
    return false;
}

// ---------------------------------------------------------------- profile
std::string CWinApp::ProfilePath() const {
    if (!m_pszProfileName.empty()) return m_pszProfileName;
    // With no profile name set, an executable name of "DEMO" gives "DEMO.INI".
    return (m_pszExeName.empty() ? m_pszAppName : m_pszExeName) + ".INI";
}

std::string CWinApp::GetProfileString(const char* section, const char* key, const char* def) const {
    char buf[4096];
    int n = GetPrivateProfileString(section, key, def ? def : "", buf, sizeof buf, ProfilePath().c_str());
    return std::string(buf, static_cast<size_t>(std::max(0, n)));
}

bool CWinApp::WriteProfileString(const char* section, const char* key, const char* value) {
    return WritePrivateProfileString(section, key, value, ProfilePath().c_str());
}

// The result is unsigned, so a negative number comes back as a large positive one unless the
// caller casts it.
UINT CWinApp::GetProfileInt(const char* section, const char* key, int def) const {
    return GetPrivateProfileInt(section, key, def, ProfilePath().c_str());
}

bool CWinApp::WriteProfileInt(const char* section, const char* key, int value) {
    return WriteProfileString(section, key, std::to_string(value).c_str());
}

void CWinApp::LoadStdProfileSettings(int maxRecent) {
    m_maxRecent = std::clamp(maxRecent, 0, kMaxRecentFiles);
    m_recent.clear();
    for (int i = 1; i <= m_maxRecent; ++i) {
        std::string key = "File" + std::to_string(i);
        std::string v = GetProfileString(kRecentSection, key.c_str(), "");
        // Empty entries are skipped, which closes gaps: with File1 and File3 set, the list has two
        // entries, and the next save writes them as File1 and File2 and removes File3.
        if (!v.empty()) m_recent.push_back(v);
    }
    m_nNumPreviewPages = GetProfileInt(kSettingsSection, "PreviewPages", 0);
}

void CWinApp::SaveStdProfileSettings() {
    for (int i = 1; i <= m_maxRecent; ++i) {
        std::string key = "File" + std::to_string(i);
        size_t at = static_cast<size_t>(i - 1);
        // A null value deletes the key. With a limit of 4 and two files in the list, File3 and
        // File4 are removed, so no stale names return at the next start.
        WriteProfileString(kRecentSection, key.c_str(), at < m_recent.size() ? m_recent[at].c_str() : nullptr);
    }
    if (m_nNumPreviewPages) WriteProfileInt(kSettingsSection, "PreviewPages", static_cast<int>(m_nNumPreviewPages));
}

void CWinApp::AddToRecentFileList(const char* path) {
    if (m_maxRecent <= 0 || !path || !*path) return;
    // Copied first because path may point into an entry of m_recent that the erase below destroys.
    std::string p = path;
    m_recent.erase(
        std::remove_if(m_recent.begin(), m_recent.end(), [&](const std::string& s) { return EqualNoCase(s, p); }),
        m_recent.end());
    m_recent.insert(m_recent.begin(), p);
    if (static_cast<int>(m_recent.size()) > m_maxRecent) m_recent.resize(static_cast<size_t>(m_maxRecent));
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* ui) {
    // An item that is not in a menu cannot be given the list, so it is merely enabled or disabled.
    if (!ui->m_hMenu) {
        ui->Enable(!m_recent.empty());
        return;
    }
    HMENU menu = ui->m_hMenu;
    // The first entry stays as the anchor at m_nIndex, and the others are removed so that repeated
    // updates do not pile up duplicates.
    for (UINT id = ID_FILE_MRU_FILE1 + 1; id <= ID_FILE_MRU_FILE4; ++id) DeleteMenu(menu, id, MF_BYCOMMAND);
    if (m_recent.empty()) {
        ModifyMenu(menu, ui->m_nIndex, MF_BYPOSITION | MF_STRING | MF_GRAYED, ID_FILE_MRU_FILE1, "Recent File");
        ui->m_bEnableChanged = true;
        return;
    }
    for (size_t i = 0; i < m_recent.size(); ++i) {
        // The ampersand makes the number the entry's access key, as in "&1 " followed by the path.
        std::string text = "&" + std::to_string(i + 1) + " " + m_recent[i];
        UINT id = ID_FILE_MRU_FILE1 + static_cast<UINT>(i);
        if (i == 0)
            ModifyMenu(menu, ui->m_nIndex, MF_BYPOSITION | MF_STRING, id, text.c_str());
        else
            InsertMenu(menu, ui->m_nIndex + static_cast<UINT>(i), MF_BYPOSITION | MF_STRING, id, text.c_str());
    }
    ui->m_bEnableChanged = true;
}

bool CWinApp::OnOpenRecentFile(UINT id) {
    size_t i = id - ID_FILE_MRU_FILE1;
    // For an id below the range the subtraction above wraps to a huge number, which the first test
    // rejects before it is used.
    if (id < ID_FILE_MRU_FILE1 || i >= m_recent.size()) return false;
    // Copied because opening the document may reorder m_recent. If opening fails, the entry with
    // this path is removed, wherever it now stands.
    std::string path = m_recent[i];
    if (!OpenDocumentFile(path.c_str()))
        m_recent.erase(std::remove(m_recent.begin(), m_recent.end(), path), m_recent.end());
    return true;
}

// ---------------------------------------------------------------- templates and commands
void CWinApp::AddDocTemplate(CDocTemplate* tmpl) {
    // The application takes ownership and deletes the template in its destructor, so a template
    // must be added once and not be deleted elsewhere.
    if (tmpl) m_templates.push_back(tmpl);
}

CDocument* CWinApp::OpenDocumentFile(const char* name) {
    if (!name || m_templates.empty()) return nullptr;
    // The full path, as the document, its title and the recent-file list keep
    // it: a file named relative to the current directory is the same document
    // (and the same recent file) as when it is named in full.
    std::error_code error;
    std::filesystem::path absolute = *name ? std::filesystem::absolute(name, error) : std::filesystem::path();
    // The normalising works on the text alone, so "/data/a/../b" becomes "/data/b" without a look
    // at the disk. If no absolute path can be made, the name is used as given.
    std::string full = absolute.empty() || error ? std::string(name) : absolute.lexically_normal().string();
    const char* path = full.c_str();
    // A document already open comes to the front instead of opening twice.
    for (CDocTemplate* t : m_templates)
        for (CDocument* d : t->Documents())
            if (EqualNoCase(d->GetPathName(), path)) {
                // Only an MDI child is activated; for another kind of frame the open document is
                // just returned.
                if (!d->Views().empty())
                    if (auto* child = dynamic_cast<CMDIChildWnd*>(d->Views().front()->GetParentFrame()))
                        child->MDIActivate();
                return d;
            }
    // The first template is the fallback; otherwise the first one, in the order added, that
    // matches the extension opens the file.
    CDocTemplate* chosen = m_templates.front();
    for (CDocTemplate* t : m_templates)
        if (t->MatchesExtension(path)) {
            chosen = t;
            break;
        }
    return chosen->OpenDocumentFile(path);
}

bool CWinApp::SaveAllModified() {
    for (CDocTemplate* t : m_templates)
        if (!t->SaveAllModified()) return false;
    return true;
}

void CWinApp::CloseAllDocuments(bool endSession) {
    for (CDocTemplate* t : m_templates) t->CloseAllDocuments(endSession);
}

bool CWinApp::DoPromptFileName(std::string& path, const char* title, DWORD flags, bool open, CDocTemplate* tmpl) {
    std::string filter, defExt;
    for (CDocTemplate* t : m_templates) {
        if (tmpl && t != tmpl) continue;
        std::string name, ext;
        if (t->GetDocString(name, CDocTemplate::filterName) && t->GetDocString(ext, CDocTemplate::filterExt) &&
            !ext.empty()) {
            // The dialog wants pairs of description and pattern, each ended by a NUL. A name
            // "Text" with the extension ".txt" adds "Text", NUL, "*.txt", NUL.
            filter += name + '\0' + "*" + ext + '\0';
            if (defExt.empty()) defExt = ext[0] == '.' ? ext.substr(1) : ext;
        }
    }
    // The second NUL at the end closes the whole list.
    filter += std::string("All Files (*.*)") + '\0' + "*.*" + '\0' + '\0';
    char file[512];
    lstrcpyn(file, path.c_str(), sizeof file);
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = m_pMainWnd ? m_pMainWnd->m_hWnd : 0;
    ofn.hInstance = m_hInstance;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrTitle = title;
    ofn.Flags = flags;
    ofn.lpstrDefExt = defExt.empty() ? nullptr : defExt.c_str();
    bool ok = open ? GetOpenFileName(&ofn) : GetSaveFileName(&ofn);
    // On cancel or failure the caller's path keeps its old value.
    if (ok) path = file;
    return ok;
}

void CWinApp::OnFileNew() {
    // Goes straight to the template because the application's own OpenDocumentFile rejects a null
    // name.
    if (!m_templates.empty()) m_templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {
    std::string path;
    if (DoPromptFileName(path, "Open", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, true, nullptr))
        OpenDocumentFile(path.c_str());
}

void CWinApp::OnAppExit() {
    // Asks by message, so the main window's close handling runs and can still refuse.
    if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}

void CWinApp::OnFilePrintSetup() {
    PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = m_pMainWnd ? m_pMainWnd->m_hWnd : 0;
    pd.Flags = PD_PRINTSETUP;
    if (PrintDlg(&pd) && pd.hDevNames) {
        // The chosen output stays the application's printer.
        const auto* names = static_cast<const DEVNAMES*>(GlobalLock(pd.hDevNames));
        // wOutputOffset counts characters from the start of the DEVNAMES block, and the text must
        // be read before the block is unlocked and freed.
        if (names) m_strPrinterOutput = reinterpret_cast<const char*>(names) + names->wOutputOffset;
        GlobalUnlock(pd.hDevNames);
        GlobalFree(pd.hDevNames);
    }
}

void CWinApp::OnHelp() { WinHelp(m_pMainWnd ? m_pMainWnd->m_hWnd : 0, m_pszHelpFilePath.c_str(), HELP_CONTENTS, 0); }
void CWinApp::OnHelpIndex() { WinHelp(m_pMainWnd ? m_pMainWnd->m_hWnd : 0, m_pszHelpFilePath.c_str(), HELP_INDEX, 0); }
void CWinApp::OnHelpUsing() {
    WinHelp(m_pMainWnd ? m_pMainWnd->m_hWnd : 0, m_pszHelpFilePath.c_str(), HELP_HELPONHELP, 0);
}
