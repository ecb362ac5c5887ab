// Start-up, settings, command line, default properties, message
// pre-translation and shutdown of the designer.
#include <sys/stat.h>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "design_link.h"
#include "designer.h"
#include "kv/app_env.h"
#include "kvbld/builder.h"
#include "kvcommon/module.h"
#include "kvcommon/scanners.h"
#include "kvlib/app.h"
#include "kvlib/memory.h"
#include "kvlib/trace.h"
#include "resources.h"
#include "win/controls.h"
#include "win/dialogs.h"
#include "win/gdi.h"

// The designer's module record of the common object framework (its command
// line scanner and text buffers), over the run-time's services. It lives in
// this file so that every program or test linking the application has it.
__attribute__((visibility("hidden"))) extern const CommonModule kCommonModule = {
    "KVDESIGN", 3011, 0x160000, 0, 0, {&KVALLOCMEMORY, &KVREALLOCMEMORY, &KVFREEMEMORY, &KVGETAPPENVPTR, &KVTRACESHOW}};

namespace kvdesign {

namespace {

// Fills the first "%1" of a message with the value. Text without the mark comes back unchanged,
// and the inserted value is not searched again, so a path that itself holds "%1" does no harm.
std::string Replace1(std::string text, const std::string& value) {
    if (size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, value);
    return text;
}

// A directory of that name counts as missing, since the path must be a regular file.
bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Looks the class up by passing its id in the argument where the palette loop passes 0 or 1. An
// unknown id gives an empty name.
std::string ClassNameOf(HPRS handle, uint16_t classId) {
    PrsClassInfo info{};
    if (PRSGETNEXTCLASS(handle, &info, static_cast<int16_t>(classId)) < 0) return "";
    // The name may fill its array without a terminator, so the length is bounded by the array
    // size.
    return std::string(info.name, strnlen(info.name, sizeof info.name));
}

}  // namespace

// Null when there is no application object or it is of another class, so callers must check.
CDesignerApp* DesignerApp() { return dynamic_cast<CDesignerApp*>(AfxGetApp()); }

std::string RectToProfileText(const RECT& rc) {
    char text[64];
    // Four numbers of at most 11 characters, three commas and the terminator take 48 bytes, so 64
    // is enough.
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", rc.left, rc.top, rc.right, rc.bottom);
    return text;
}

// Reverses RectToProfileText and tolerates short input: fields that are absent or not numeric
// become 0. "10,20,300" gives 10, 20, 300, 0, and an empty string gives the empty rectangle that
// InitInstance takes as no saved position.
RECT RectFromProfileText(const std::string& text) {
    int v[4] = {0, 0, 0, 0};
    size_t start = 0;
    // After a trailing comma start equals the size, which substr still accepts; it then yields an
    // empty field, read as 0.
    for (int i = 0; i < 4 && start <= text.size(); ++i) {
        size_t comma = text.find(',', start);
        std::string field = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        v[i] = std::atoi(field.c_str());
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    RECT rc;
    SetRect(&rc, v[0], v[1], v[2], v[3]);
    return rc;
}

// True when the last ten characters are "PRSTMP." in either case plus three digits:
// "c:\work\prstmp.007" matches, "prstmp.07" does not. AddToRecentFileList uses this to keep such
// files off the menu.
bool IsPropertySetWorkFile(const std::string& path) {
    if (path.size() < 10) return false;
    std::string tail = path.substr(path.size() - 10);
    const char prefix[] = "PRSTMP.";
    // The cast matters because toupper and isdigit are undefined for negative char values, which
    // accented letters can have.
    for (int i = 0; i < 7; ++i)
        if (std::toupper(static_cast<unsigned char>(tail[i])) != prefix[i]) return false;
    for (int i = 7; i < 10; ++i)
        if (!std::isdigit(static_cast<unsigned char>(tail[i]))) return false;
    return true;
}

// The major number is in bits 24 to 27 and the minor in bits 16 to 23; the other bits are ignored.
// 0x03050000 gives "Version  3.05".
std::string AboutVersionText(int32_t version) {
    uint32_t v = static_cast<uint32_t>(version);
    unsigned major = (v >> 24) & 0xF, minor = (v >> 16) & 0xFF;
    char text[32];
    // The remainder keeps the minor number to two digits.
    std::snprintf(text, sizeof text, "Version  %u.%02u", major, minor % 100);
    return text;
}

CDesignerApp::CDesignerApp() : CWinApp("KVDesign") {
    m_hInstance = kInstance;
    m_pszExeName = "kvdesign";
    MapCommand(kCmdAbout, &CDesignerApp::OnAppAbout);
    MapCommand(kCmdHelpSearch, &CDesignerApp::OnHelpSearch);
    MapCommand(ID_FILE_PRINT_SETUP, &CDesignerApp::OnFilePrintSetup);
    MapCommand(ID_FILE_NEW, &CWinApp::OnFileNew);
    MapCommand(ID_FILE_OPEN, &CWinApp::OnFileOpen);
    MapCommand(ID_APP_EXIT, &CWinApp::OnAppExit);
    MapCommand(kCmdHelpContents, &CWinApp::OnHelpIndex);
    MapCommand(kCmdHelpUsing, &CWinApp::OnHelpUsing);
    // New, Open and Save As would each lead away from the current project, so they share one
    // handler that greys them while the project is fixed.
    MapUpdate(ID_FILE_NEW, &CDesignerApp::OnUpdateFixedProject);
    MapUpdate(ID_FILE_OPEN, &CDesignerApp::OnUpdateFixedProject);
    MapUpdate(ID_FILE_SAVE_AS, &CDesignerApp::OnUpdateFixedProject);
    MapCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE4, &CWinApp::OnOpenRecentFileCommand);
    // The recent files need their own update handler because the framework's menu update must run
    // before the entries can be greyed.
    MapUpdateRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE4, &CDesignerApp::OnUpdateRecentFixed);
}

CDesignerApp::~CDesignerApp() = default;

// Null until InitInstance has stored the frame, so callers check the result.
CMainFrame* CDesignerApp::MainFrame() const { return dynamic_cast<CMainFrame*>(m_pMainWnd); }

// Each step relies on those before it: library, connection, settings, then the frame. Any failure
// returns false with what was already acquired left in its members, which ExitInstance tests
// before releasing.
bool CDesignerApp::InitInstance() {
    RegisterResources();
    if (!m_prsLibrary) m_prsLibrary = LoadLibrary("KVPRS30.DLL");
    // LoadLibrary reports errors as values below 32. The member is reset to 0 so that ExitInstance
    // does not free an error code.
    if (m_prsLibrary < 32) {
        m_prsLibrary = 0;
        return false;
    }
    Ctl3dRegister(m_hInstance);
    Ctl3dAutoSubclass(m_hInstance);
    if (KVCONNECT(&m_app, &m_version) < 0) return false;
    LoadStdProfileSettings();
    LoadSettings();
    // The show state is not applied here; it travels to the frame as the argument of the start-up
    // message below.
    if (m_settings.Maximize) m_nCmdShow = SW_SHOWMAXIMIZED;
    // The new frame's first size would replace the saved rectangle.
    RECT saved = m_settings.mainWindow;
    auto* frame = new CMainFrame;
    if (!frame->LoadFrame(kMainResource, kMainFrameStyle)) {
        delete frame;
        return false;
    }
    m_pMainWnd = frame;
    // No splash appears when a host started the designer with the h option. The tick count is
    // taken once the window is up, and OnIdle measures from it.
    if (!HasOwnerWindowOption() && m_splash.Create(frame)) {
        m_splash.ShowWindow(SW_SHOW);
        m_splash.UpdateWindow();
        m_splashTime = GetTickCount();
    }
    const RECT& r = saved;
    m_settings.mainWindow = saved;
    // An empty rectangle means nothing was saved, and the frame keeps its default place. The
    // profile holds corners while SetWindowPos wants a size: 100,50,740,530 becomes 640 by 480.
    if (!IsRectEmpty(&r))
        SetWindowPos(frame->m_hWnd, 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    // Posted rather than sent, so the frame handles it from the message loop, after this function
    // has returned.
    frame->PostMessage(kMsgStartUp, static_cast<WPARAM>(m_nCmdShow));
    return true;
}

// Needs the connection made in InitInstance, because the property-set handle is allocated from the
// application handle. A false result means that the handle or the palette could not be made;
// failing default properties do not count.
bool CDesignerApp::CreateDocTemplates() {
    m_projectTemplate = new CMultiDocTemplate(kProjectTemplate, RUNTIME_CLASS(CProjectDoc), RUNTIME_CLASS(KVFrame),
                                              RUNTIME_CLASS(CProjectView));
    // A null view class means that the frame window does the work itself, which is why
    // OnFilePrintSetup must cope with a frame that has no view.
    m_runTemplate = new CMultiDocTemplate(kRunTemplate, RUNTIME_CLASS(CFrmRunDoc), RUNTIME_CLASS(CFrmRun), nullptr);
    m_previewTemplate =
        new CMultiDocTemplate(kPreviewTemplate, RUNTIME_CLASS(CPreviewDoc), RUNTIME_CLASS(CFrmPreview), nullptr);
    m_formTemplate = new CDesignDocTemplate(kFormTemplate, RUNTIME_CLASS(CFrmDoc), RUNTIME_CLASS(CFrmDesign), nullptr);
    m_reportTemplate =
        new CDesignDocTemplate(kReportTemplate, RUNTIME_CLASS(CRptDoc), RUNTIME_CLASS(CRptDesign), nullptr);
    // Only this template is handed to the application. The other four remain owned by this class
    // and are deleted in ExitInstance.
    AddDocTemplate(m_projectTemplate);
    if (PRSALLOCHANDLE(KVGETAPPHAND(), "KVDesign", &m_settings.defaults) < 0) return false;
    // Must follow the allocation above, since the palette is built by listing the classes of that
    // handle.
    if (!LoadToolsAndDefaults()) return false;
    m_debugLevel = static_cast<int16_t>(GetProfileInt("Debug", "DebugLevel", 0));
    std::string help = GetProfileString("General", "HelpFilePath", "");
    if (AppEnvBlock* env = KVGETAPPENVPTR(KVGETAPPHAND())) {
        // The copy is cut to the size of the environment field, and the help file name is then
        // built from that copy, so both use the same directory.
        std::snprintf(env->HelpPath, sizeof env->HelpPath, "%s", help.c_str());
        m_helpFilePath = std::string(env->HelpPath) + "\\" + kHelpFileName;
        m_pszHelpFilePath = m_helpFilePath;
        if (m_debugLevel > 0) {
            KVSETTRACELEVEL(KVGETAPPHAND(), 0, nullptr, m_debugLevel);
            env->Flags |= 0x0FFF0000u;
        }
    }
    return true;
}

// The directory comes from the profile, with the Windows directory as fallback. The buffer starts
// zeroed, so if that call fails and nothing is configured, the result is the bare file name.
std::string CDesignerApp::DefaultsPath() const {
    char windows[260] = {};
    GetWindowsDirectory(windows, sizeof windows);
    std::string dir = GetProfileString("General", "DefaultPropertyDir", windows);
    // The directory ends in a separator; both kinds are taken as one.
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    return dir + kDefaultsFile;
}

// Builds the tool palette, then loads or creates the default object of each tool. Slot 0 is the
// pointer, and one index serves the tool list, the images in the strip and the default objects.
// Trouble with the defaults is reported but still returns true, so the designer runs without them.
bool CDesignerApp::LoadToolsAndDefaults() {
    DesignerSettings& s = m_settings;
    HDC screen = GetDC(0);
    if (!screen) return false;
    s.ppiX = static_cast<int16_t>(GetDeviceCaps(screen, LOGPIXELSX));
    s.ppiY = static_cast<int16_t>(GetDeviceCaps(screen, LOGPIXELSY));
    s.dialogBrush = CreateSolidBrush(RGB(192, 192, 192));
    std::vector<PrsClassInfo> classes;
    std::vector<uint16_t> ids;
    PrsClassInfo info{};
    // The third argument is 0 to start the listing and 1 to go on. A result of zero or more is the
    // class id; a negative one ends the loop.
    for (int16_t rc = PRSGETNEXTCLASS(s.defaults, &info, 0); rc >= 0; rc = PRSGETNEXTCLASS(s.defaults, &info, 1)) {
        // A class without a bitmap gets no palette slot, and so no default object either.
        if (info.bitmapId == 0) continue;
        classes.push_back(info);
        ids.push_back(static_cast<uint16_t>(rc));
    }
    int count = static_cast<int>(classes.size());
    // The extra slot is the pointer: three classes give four slots and a strip four images wide.
    s.tools.assign(static_cast<size_t>(count + 1), PaletteTool{});
    // Made from the screen context, because a new memory context holds a monochrome bitmap and
    // would give a strip without colours.
    s.toolStrip = CreateCompatibleBitmap(screen, (count + 1) * kToolImageSize, kToolImageSize);
    if (!s.toolStrip) {
        ReleaseDC(0, screen);
        return false;
    }
    HDC strip = CreateCompatibleDC(screen);
    HDC source = CreateCompatibleDC(screen);
    HGDIOBJ oldStrip = SelectObject(strip, s.toolStrip);
    RECT all;
    SetRect(&all, 0, 0, (count + 1) * kToolImageSize, kToolImageSize);
    // The strip is painted in the button colour first, so a tool whose bitmap fails to load shows
    // as a blank button instead of random pixels.
    FillRect(strip, &all, GetSysColorBrush(COLOR_BTNFACE));
    // Takes over the bitmap and deletes it after copying. It must be deselected first, as GDI does
    // not delete a bitmap that is selected into a context.
    auto copy = [&](HBITMAP bitmap, int index) {
        if (!bitmap) return;
        HGDIOBJ old = SelectObject(source, bitmap);
        BitBlt(strip, index * kToolImageSize, 0, kToolImageSize, kToolImageSize, source, 0, 0, SRCCOPY);
        SelectObject(source, old);
        DeleteObject(bitmap);
    };
    copy(LoadBitmap(kInstance, MAKEINTRESOURCE(kPointerBitmap)), 0);
    int stored = 1;
    for (int i = 0; i < count; ++i) {
        const PrsClassInfo& c = classes[static_cast<size_t>(i)];
        PaletteTool& tool = s.tools[static_cast<size_t>(stored)];
        tool.classId = ids[static_cast<size_t>(i)];
        tool.cursor = c.cursorId ? LoadCursor(c.instance, MAKEINTRESOURCE(c.cursorId)) : 0;
        copy(LoadBitmap(c.instance, MAKEINTRESOURCE(c.bitmapId)), stored);
        ++stored;
    }
    // The strip outlives this context, and a bitmap can be selected into just one context at a
    // time, so it is released before the context goes.
    SelectObject(strip, oldStrip);
    DeleteDC(strip);
    DeleteDC(source);
    ReleaseDC(0, screen);
    s.toolCount = static_cast<int16_t>(stored);
    std::string path;
    // The result has three cases: 1 is loaded, 0 means no file, so a set is created without
    // asking, and -1 means the file is unusable, so the user decides whether to create a new one.
    int16_t loaded = LoadDefaultProperties(&path);
    bool create = loaded == 0;
    if (loaded < 0) {
        std::string text = Replace1(AfxLoadString(kMsgDefaultsDamaged), path);
        create = AfxMessageBox(text.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
        // Without defaults the vector is empty, not filled with nulls, so code that indexes it
        // must check its size.
        if (!create) s.defaultObjects.clear();
    }
    if (create && !CreateDefaultProperties(path)) {
        s.defaultObjects.clear();
        std::string text = Replace1(AfxLoadString(kMsgDefaultsCreate), path);
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
    }
    return true;
}

// Returns 1 when loaded, 0 when there is no file and -1 when the file cannot be built or lacks the
// expected folder or form. The path is handed out before any of these checks, so the caller can
// name it in its messages.
int16_t CDesignerApp::LoadDefaultProperties(std::string* pathOut) {
    DesignerSettings& s = m_settings;
    std::string path = DefaultsPath();
    if (pathOut) *pathOut = path;
    if (!FileExists(path)) return 0;
    PrsObPtr project = nullptr;
    if (PRSBUILD(s.defaults, path.c_str(), 0, 0, 1, 0, 0, &project) < 0) return -1;
    PrsObPtr folder = nullptr, form = nullptr;
    if (PRSLOCATEOBJECT(project, kDefaultFolderName, &folder) < 0 ||
        PRSLOCATEOBJECT(folder, kDefaultFormName, &form) < 0)
        return -1;
    s.defaultFolder = folder;
    s.defaultObjects.assign(s.tools.size(), nullptr);
    // Starts at 1 because the pointer in slot 0 has no class. A class named Edit is looked up as
    // "Default_Edit".
    for (size_t i = 1; i < s.tools.size(); ++i) {
        std::string name = std::string("Default_") + ClassNameOf(s.defaults, s.tools[i].classId);
        PrsObPtr object = nullptr;
        // A class that the file does not know yet gets its object created now, so an older file
        // still serves a longer palette. If that fails too, the slot stays null.
        if (PRSLOCATEOBJECT(form, name.c_str(), &object) < 0)
            PRSCREATEOBJECT(form, name.c_str(), s.tools[i].classId, nullptr, 0, nullptr, &object);
        s.defaultObjects[i] = object;
    }
    PRSOPENOBJECT(folder, 1);
    return 1;
}

// Builds the set from nothing, with a folder, a form and one object per tool, using the same names
// that LoadDefaultProperties looks for. A failure may leave the object list partly filled; the
// caller then clears it.
bool CDesignerApp::CreateDefaultProperties(const std::string& path) {
    DesignerSettings& s = m_settings;
    PrsObPtr project = nullptr;
    if (PRSBUILD(s.defaults, nullptr, 0, 0, 0x20, 0, 0, &project) < 0) return false;
    if (PRSCLOSE(s.defaults, 8824, reinterpret_cast<intptr_t>(path.c_str())) < 0) return false;
    PrsObPtr folder = nullptr, form = nullptr;
    if (PRSCREATEOBJECT(project, kDefaultFolderName, kPrsClassFolder, nullptr, 0, nullptr, &folder) < 0) return false;
    if (PRSCREATEOBJECT(folder, kDefaultFormName, kPrsClassForm, nullptr, 0, nullptr, &form) < 0) return false;
    s.defaultFolder = folder;
    // Sized before the loop, as each call writes straight into its element and the vector must not
    // move meanwhile.
    s.defaultObjects.assign(s.tools.size(), nullptr);
    for (size_t i = 1; i < s.tools.size(); ++i) {
        std::string name = std::string("Default_") + ClassNameOf(s.defaults, s.tools[i].classId);
        if (PRSCREATEOBJECT(form, name.c_str(), s.tools[i].classId, nullptr, 0, nullptr, &s.defaultObjects[i]) < 0)
            return false;
    }
    PRSOPENOBJECT(folder, 1);
    return true;
}

// Keys must match those in SaveSettings. On a first run the panels, ruler, grid and snapping are
// on, both maximize flags are off, and the absent rectangles are read as empty.
void CDesignerApp::LoadSettings() {
    DesignerSettings& s = m_settings;
    auto get = [&](const char* key, int def) { return static_cast<int16_t>(GetProfileInt("General", key, def)); };
    s.ShowToolPalette = get("ShowToolPalette", 1);
    s.ShowProperties = get("ShowProperties", 1);
    s.ShowRuler = get("ShowRuler", 1);
    s.ShowGrid = get("ShowGrid", 1);
    s.SnapToGrid = get("SnapToGrid", 1);
    s.Maximize = get("Maximize", 0);
    s.MaximizeChild = get("MaximizeChild", 0);
    s.mainWindow = RectFromProfileText(GetProfileString("General", "MainWindow", ""));
    s.propertiesWindow = RectFromProfileText(GetProfileString("General", "PropertiesWindow", ""));
}

// The fixed project and start selection are left out on purpose of scope: they come from the
// command line and hold for one run.
void CDesignerApp::SaveSettings() {
    DesignerSettings& s = m_settings;
    WriteProfileInt("General", "ShowToolPalette", s.ShowToolPalette);
    WriteProfileInt("General", "ShowProperties", s.ShowProperties);
    WriteProfileInt("General", "ShowRuler", s.ShowRuler);
    WriteProfileInt("General", "ShowGrid", s.ShowGrid);
    WriteProfileInt("General", "SnapToGrid", s.SnapToGrid);
    WriteProfileInt("General", "Maximize", s.Maximize);
    WriteProfileInt("General", "MaximizeChild", s.MaximizeChild);
    WriteProfileString("General", "MainWindow", RectToProfileText(s.mainWindow).c_str());
    WriteProfileString("General", "PropertiesWindow", RectToProfileText(s.propertiesWindow).c_str());
}

// Looks ahead for the h option, since InitInstance must decide about the splash before
// ProcessCommandLine acts on the options. It uses a scanner of its own and stays silent on errors,
// which ProcessCommandLine reports. The option string must be the same in both.
bool CDesignerApp::HasOwnerWindowOption() {
    CmdLineScanner scanner;
    CmdLineInit(&scanner, m_lpCmdLine.c_str(), "s:fh:");
    for (int16_t rc = CmdLineGetOpt(&scanner, 0); rc != kScanEnd && rc != kScanError; rc = CmdLineGetOpt(&scanner, 1))
        if (rc == 'h') return true;
    return false;
}

// Handles the arguments from left to right. An error shows the rest of the line from the faulty
// token on and ends the scan, but options and files already handled stay in force.
void CDesignerApp::ProcessCommandLine() {
    CmdLineScanner scanner;
    CmdLineInit(&scanner, m_lpCmdLine.c_str(), "s:fh:");
    m_openedFiles = 0;
    for (int16_t rc = CmdLineGetOpt(&scanner, 0); rc != kScanEnd; rc = CmdLineGetOpt(&scanner, 1)) {
        if (rc == kScanError) {
            std::string rest = m_lpCmdLine.substr(static_cast<size_t>(scanner.tokenStart));
            std::string text = Replace1(AfxLoadString(kMsgCommandLine), rest);
            AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        std::string value = scanner.argument.c_str();
        // A switch mark standing alone is no file name.
        if (rc >= '1' && rc <= '9' && (value == "-" || value == "/")) rc = kScanError;
        // Tested a second time because the check above can turn a lone switch mark into an error.
        if (rc == kScanError) {
            std::string rest = m_lpCmdLine.substr(static_cast<size_t>(scanner.tokenStart));
            std::string text = Replace1(AfxLoadString(kMsgCommandLine), rest);
            AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        switch (rc) {
        case 'f':
            m_settings.fixedProject = 1;
            break;
        case 's':
            m_settings.startSelection = value;
            break;
        case 'h': {
            // The handle is given in decimal; text that is no number becomes 0 and is refused
            // below.
            m_ownerWindow = static_cast<HWND>(std::atoi(value.c_str()));
            // Handles belong to this process: only a window of another part
            // of this process (a host running the designer) hears from us.
            HWND main = m_pMainWnd ? m_pMainWnd->m_hWnd : 0;
            // The main window, its children and windows it owns are refused as host, because
            // ExitInstance later asks the host window to close.
            bool own = m_ownerWindow == main || (main && IsChild(main, m_ownerWindow)) ||
                       (m_ownerWindow && GetWindow(m_ownerWindow, GW_OWNER) == main);
            if (!m_ownerWindow || !IsWindow(m_ownerWindow) || own) {
                m_ownerWindow = 0;
                break;
            }
            // Sent, not posted, so the host has dealt with the main window's handle before the
            // next argument is processed.
            SendMessage(m_ownerWindow, kMsgOwnerHello, main, 0);
            break;
        }
        default: {
            // A name without a dot gets the extension: "orders" becomes "orders.vtp". Only files
            // that really open are counted.
            if (value.find('.') == std::string::npos) value += ".vtp";
            if (OpenDocumentFile(value.c_str())) ++m_openedFiles;
            break;
        }
        }
    }
}

// While the splash is up this returns true to keep idle calls coming; otherwise the loop could
// sleep with the splash still showing.
bool CDesignerApp::OnIdle(long count) {
    bool more = CWinApp::OnIdle(count);
    if (!m_splash.m_hWnd) return more;
    // The unsigned difference survives the wrap of the tick counter: from 0xFFFFFF00 to 0x00000100
    // is 512 milliseconds.
    if (static_cast<DWORD>(GetTickCount() - m_splashTime) <= 3500) return true;
    DestroySplash();
    return more;
}

// May be called repeatedly, from OnIdle or on a key or click. The main window is updated at once
// so that the area behind the splash does not stay unpainted.
void CDesignerApp::DestroySplash() {
    if (!m_splash.m_hWnd) return;
    m_splash.DestroyWindow();
    if (m_pMainWnd && m_pMainWnd->m_hWnd) m_pMainWnd->UpdateWindow();
}

// Bubble help sees each message first, even one that is taken afterwards. The property-set filter
// gets what the base class leaves. A key or button press also ends the splash, without changing
// the result, so the press still reaches its target.
bool CDesignerApp::PreTranslateMessage(MSG* msg) {
    if (!m_bubble) m_bubble = std::make_unique<CBubbleHelpWnd>(false);
    m_bubble->RelayEvent(m_pMainWnd, msg);
    bool taken = CWinApp::PreTranslateMessage(msg);
    if (!taken) taken = FILTERDLLMSG(msg) != 0;
    if (m_splash.m_hWnd) {
        switch (msg->message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN:
        case WM_NCMBUTTONDOWN:
            DestroySplash();
            break;
        default:
            break;
        }
    }
    return taken;
}

// Gives the builder's dialogs the keyboard handling of PreTranslateMessage, which their own
// message loop would bypass. Code 0 is the dialog box filter; other codes and non-keyboard
// messages are left alone.
bool CDesignerApp::ProcessMessageFilter(int code, MSG* msg) {
    if (!msg) return false;
    if (CWinApp::ProcessMessageFilter(code, msg)) return true;
    if (!m_builderRunning || code != 0) return false;
    if (msg->message < WM_KEYDOWN || msg->message > WM_KEYLAST) return false;
    bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
    // These keys stay with the dialog for editing: Delete, Ctrl combinations and Shift with
    // anything but Tab. Shift+Tab and plain letters go on to the translation below.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_DELETE || ctrl || (shift && msg->wParam != VK_TAB)))
        return false;
    if (msg->message == WM_SYSKEYDOWN && msg->wParam == VK_F4) return false;
    // Translating can lead back into this filter; the guard makes such a nested call return false
    // instead of recursing.
    if (m_filterGuard) return false;
    m_filterGuard = true;
    // Works on a copy, so changes made while translating do not reach the caller's message.
    MSG copy = *msg;
    bool taken = PreTranslateMessage(&copy);
    m_filterGuard = false;
    return taken;
}

void CDesignerApp::AddToRecentFileList(const char* path) {
    if (path && IsPropertySetWorkFile(path)) return;
    CWinApp::AddToRecentFileList(path);
}

// Saves first, while the settings are intact, then releases the property-set handle before the
// connection it was allocated from, and the library after both. The tests for zero let it run
// after a start that stopped halfway.
int CDesignerApp::ExitInstance() {
    SaveSettings();
    DesignerSettings& s = m_settings;
    if (s.dialogBrush) DeleteObject(s.dialogBrush);
    if (s.toolStrip) DeleteObject(s.toolStrip);
    s.dialogBrush = 0;
    s.toolStrip = 0;
    for (PaletteTool& t : s.tools)
        if (t.cursor) DestroyCursor(t.cursor);
    s.tools.clear();
    s.defaultObjects.clear();
    if (s.defaults) {
        char work[win::kMaxPathName] = {};
        // The second close is tried only if the first one fails; the handle is freed in either
        // case.
        if (PRSCLOSE(s.defaults, 8823, reinterpret_cast<intptr_t>(work)) < 0) PRSCLOSE(s.defaults, 8826, 0);
        PRSFREEHANDLE(s.defaults);
        s.defaults = 0;
    }
    if (m_app) KVDISCONNECT(m_app);
    m_app = 0;
    delete m_formTemplate;
    delete m_reportTemplate;
    delete m_runTemplate;
    delete m_previewTemplate;
    m_formTemplate = m_reportTemplate = m_runTemplate = m_previewTemplate = nullptr;
    // Reaches only a host accepted by ProcessCommandLine. It is posted, so shutdown does not wait
    // for the host.
    if (m_ownerWindow) PostMessage(m_ownerWindow, WM_CLOSE, 0, 0);
    m_ownerWindow = 0;
    m_bubble.reset();
    if (m_prsLibrary) FreeLibrary(m_prsLibrary);
    m_prsLibrary = 0;
    Ctl3dUnregister(m_hInstance);
    return CWinApp::ExitInstance();
}

void CDesignerApp::OnUpdateFixedProject(CCmdUI* ui) { ui->Enable(!m_settings.fixedProject); }

// The framework's update runs first, since it may enable the entry; greying has to come last to
// hold.
void CDesignerApp::OnUpdateRecentFixed(CCmdUI* ui) {
    OnUpdateRecentFileMenu(ui);
    if (m_settings.fixedProject) ui->Enable(false);
}

// Reads the directory from the environment block at each call. When it is empty the bare file name
// is used, without a leading backslash.
void CDesignerApp::OnHelpSearch() {
    std::string dir;
    if (AppEnvBlock* env = KVGETAPPENVPTR(KVGETAPPHAND())) dir = env->HelpPath;
    std::string file = dir.empty() ? std::string(kHelpFileName) : dir + "\\" + kHelpFileName;
    WinHelp(m_pMainWnd ? m_pMainWnd->m_hWnd : 0, file.c_str(), HELP_PARTIALKEY, reinterpret_cast<LPARAM>(""));
}

void CDesignerApp::OnFilePrintSetup() {
    CMainFrame* frame = MainFrame();
    if (!frame) return;
    CFrameWnd* active = frame->GetActiveFrame();
    // With no child window open the main frame reports itself as active, and there is nothing to
    // set up printing for.
    if (!active || active == frame) return;
    CView* view = active->GetActiveView();
    HWND target = view ? view->m_hWnd : active->m_hWnd;
    SendMessage(target, kDwmPrintSetup, 0, 0);
}

void CDesignerApp::OnAppAbout() {
    CDesignerAboutDlg dlg(m_pMainWnd);
    dlg.DoModal();
}

}  // namespace kvdesign
