// The designer end to end on an Xvfb display, driven with real X input
// (xdotool) as a user drives it: File New by its key; New Folder; the
// folder's connection (a SQLite data source of the test's odbc.ini) typed into
// the properties window; New, a form in its design window; a Query, a TextBox
// and a push button dropped from the palette, the query's statement and the
// button's caption, operation (fetch the next row) and cursor typed or chosen
// in the properties window; the text box bound to the query's item column in
// Bind Objects with the mouse; Save with "Save As Text" (equal to a golden
// text) and Save As the binary project; Run from the File menu: the running
// form shows the first row, a click on the button the second. A report made
// through the property set is previewed; the saved project written out with
// PRSMAKEEXE runs as a program and shows the same form with the first row.
// Pictures in the build folder: kvdesign-e2e-*.png of the design steps,
// kvdesign-run-design.png, kvdesign-run.png, kvdesign-run-next.png,
// kvdesign-preview.png and kvdesign-run-program.png. KV_TRACE_E2E=1 says each
// input on stderr.
#include <signal.h>
#include <strings.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>

#include "designer.h"
#include "kv/grid.h"
#include "kv/prs_records.h"
#include "kvlib/app.h"
#include "kvlib/memory.h"
#include "kvtest/odbc.h"
#include "kvtest/xvfb.h"
#include "resources.h"
#include "win/commdlg.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace {

constexpr int kDpi = 96;
constexpr int kTwipsPerInch = 1440;
// The form's colour: the folder's (grey) unless the form has its own.
constexpr uint32_t kFormColour = 0xC0C0C0;

int Pixels(int32_t twips) { return twips * kDpi / kTwipsPerInch; }

COLORREF Screen(const win::Surface& s, int x, int y) {
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return 0;
    return win::ColorFromPixel(s.At(x, y) & 0xFFFFFF);
}

int failures = 0;
void Expect(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "FAIL: %s\n", what.c_str());
    ++failures;
}

CWinApp* gApp = nullptr;

// The program's own loop for what is queued (keys go through its
// pre-translation, where the accelerators are), then the idle pumps.
void Settle(int rounds = 15) {
    for (int i = 0; i < rounds; ++i) {
        MSG msg;
        while (gApp && PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT) gApp->PumpMessage();
        win::test::PumpUntilIdle();
        usleep(40000);
    }
}

std::string Shot(const char* name) {
    win::Surface s;
    if (!kvtest::Screenshot(&s)) return {};
    std::string path = std::string(KV_SHOT_DIR) + "/" + name;
    win::SavePng(s, path);
    return path;
}

PrsRunBlock* Block(PrsObPtr under, const char* name) {
    PrsObPtr ob = nullptr;
    if (PRSLOCATEOBJECT(under, name, &ob) < 0 || !ob) return nullptr;
    PrsRunBlock* rtb = nullptr;
    PRSDEREFHDR(ob, nullptr, &rtb);
    return rtb;
}

std::string TextOf(PrsRunBlock* rtb) {
    char text[64] = {};
    if (rtb && rtb->window) GetWindowText(rtb->window, text, sizeof text);
    return text;
}

// ---------------------------------------------------------------- real input

std::string At(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

POINT CenterOf(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return POINT{static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2)};
}

POINT ScreenPoint(HWND w, int x, int y) {
    POINT p{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    ClientToScreen(w, &p);
    return p;
}

// xdotool, then the program's own loop.
void Trace(const std::string& what) {
    if (std::getenv("KV_TRACE_E2E")) std::fprintf(stderr, "e2e: %s\n", what.c_str());
}

void X(const std::string& arguments) {
    Trace(arguments);
    Expect(kvtest::Xdotool(arguments), "xdotool " + arguments);
    Settle();
}

// A menu command by its keys: Alt and the bar's letter open the menu, then,
// once the menu's own loop runs, the item's letter chooses it.
void Menu(HWND frame, char bar, char item, UINT command) {
    // The item is there, underlined with that letter.
    bool found = false;
    HMENU menus = GetMenu(frame);
    for (int i = 0; menus && i < GetMenuItemCount(menus) && !found; ++i) {
        HMENU sub = GetSubMenu(menus, i);
        for (int j = 0; sub && j < GetMenuItemCount(sub) && !found; ++j) {
            char text[64] = {};
            GetMenuString(sub, static_cast<UINT>(j), text, sizeof text, MF_BYPOSITION);
            const char* amp = std::strchr(text, '&');
            found = GetMenuItemID(sub, j) == command && amp && std::tolower(static_cast<unsigned char>(amp[1])) == item;
        }
    }
    Expect(found, std::string("a menu item '") + item + "' for command " + std::to_string(command));
    Trace(std::string("menu ") + bar + " " + item);
    // The item's letter is typed from a timer, which the menu's loop runs,
    // once the menu holds the mouse capture (it is open).
    static std::string letter;
    static bool typed;
    letter = std::string("key ") + item;
    typed = false;
    UINT timer = SetTimer(0, 0, 100, [](HWND, UINT, UINT, DWORD) {
        HWND capture = GetCapture();
        char cls[32] = {};
        if (capture) GetClassName(capture, cls, sizeof cls);
        if (typed || std::string(cls) != "#32768") return;
        typed = true;
        Expect(kvtest::Xdotool(letter), "xdotool " + letter);
    });
    X(std::string("key alt+") + bar);
    for (int i = 0; i < 50 && !typed; ++i) Settle(2);
    KillTimer(0, timer);
    Expect(typed, std::string("the menu ") + bar + " opened");
    Settle();
}

void Click(POINT p) { X("mousemove " + At(p.x, p.y) + " click 1"); }

// The design window's caption clicked: the designer's main window has the
// keyboard again (after the properties window had it).
void ActivateFrame(HWND frame) {
    RECT r{};
    GetWindowRect(frame, &r);
    Click(POINT{static_cast<int16_t>(r.left + 60), static_cast<int16_t>(r.top + 8)});
}

// A modal dialog played with real X input: one step per turn of a timer
// while the dialog `caption` is the active window (its own loop runs then);
// the X server's events reach the dialog's loop before the next step.
class XDialog {
public:
    explicit XDialog(std::string caption) : caption_(std::move(caption)) {}
    XDialog& Step(std::function<std::string(HWND)> arguments) {
        steps_.push_back(std::move(arguments));
        return *this;
    }
    XDialog& Look(std::function<void(HWND)> look) {
        steps_.push_back([look](HWND d) {
            look(d);
            return std::string();
        });
        return *this;
    }
    // Types into the edit `id` what replaces its text.
    XDialog& TypeInto(int id, const std::string& text) {
        Step([id](HWND d) { return ClickOn(d, id); });
        Step([](HWND) { return std::string("key Home shift+End BackSpace"); });
        Step([text](HWND) { return "type --delay 15 '" + text + "'"; });
        return *this;
    }
    XDialog& Click(int id) {
        return Step([id](HWND d) { return ClickOn(d, id); });
    }
    // Plays the steps while `act` opens the dialog.
    void Play(const std::function<void()>& act) {
        current_ = this;
        UINT timer = SetTimer(0, 0, 100, &Turn);
        act();
        for (int i = 0; i < 100 && next_ < steps_.size(); ++i) Settle();
        KillTimer(0, timer);
        current_ = nullptr;
        if (next_ < steps_.size()) {
            // What is open instead is seen and cancelled, so that the run goes on.
            char caption[128] = {};
            HWND active = GetActiveWindow();
            if (active) GetWindowText(active, caption, sizeof caption);
            Shot(("kvdesign-e2e-unplayed-" + std::to_string(next_) + ".png").c_str());
            Expect(false, std::string("the active window is '") + caption + "', not '" + caption_ + "'");
            if (active && caption_ != "" && std::string(caption) != "Orvanta Designer")
                PostMessage(active, WM_COMMAND, IDCANCEL, 0);
            Settle();
        }
        Expect(next_ == steps_.size(), "the dialog '" + caption_ + "' played " + std::to_string(next_) + " of " +
                                           std::to_string(steps_.size()) + " steps");
    }

private:
    static void Turn(HWND, UINT, UINT, DWORD) {
        XDialog* d = current_;
        if (!d || d->busy_ || d->next_ >= d->steps_.size()) return;
        HWND active = GetActiveWindow();
        char caption[128] = {};
        if (active) GetWindowText(active, caption, sizeof caption);
        if (d->caption_ != caption) return;
        d->busy_ = true;
        std::string a = d->steps_[d->next_++](active);
        if (!a.empty()) {
            Trace("[" + d->caption_ + "] " + a);
            Expect(kvtest::Xdotool(a), "xdotool " + a);
        }
        usleep(150 * 1000);
        d->busy_ = false;
    }
    static std::string ClickOn(HWND dialog, int id) {
        HWND control = GetDlgItem(dialog, id);
        Expect(control != 0, "control " + std::to_string(id) + " in the dialog");
        POINT c = CenterOf(control);
        return "mousemove " + At(c.x, c.y) + " click 1";
    }
    static inline XDialog* current_ = nullptr;
    std::string caption_;
    std::vector<std::function<std::string(HWND)>> steps_;
    size_t next_ = 0;
    bool busy_ = false;
};

// ---------------------------------------------------------------- the properties window

struct Properties {
    HWND control = 0, grid = 0, edit = 0, list = 0;
};

Properties PropertiesOf(kvdesign::CMainFrame* main) {
    Properties p;
    p.control = main->m_wndProperties.m_hWndControl;
    p.grid = GetDlgItem(p.control, 1001);
    p.edit = GetDlgItem(p.control, 1003);
    p.list = GetDlgItem(p.control, 1004);
    return p;
}

// The name on the current row, as the window tells it for its help: "Name Property".
std::string CurrentProperty(const Properties& p) {
    char keyword[128] = {};
    SendMessage(p.control, WM_USER + 500, 0, reinterpret_cast<LPARAM>(keyword));
    std::string name = keyword;
    size_t blank = name.rfind(' ');
    return blank == std::string::npos ? name : name.substr(0, blank);
}

// Walks the grid to the row `name` with its letter key, as a user does.
bool GoToProperty(const Properties& p, const std::string& name) {
    RECT r{};
    GetWindowRect(p.grid, &r);
    Click(POINT{static_cast<int16_t>(r.left + 30), static_cast<int16_t>(r.top + 8)});
    std::string key(1, static_cast<char>(std::tolower(static_cast<unsigned char>(name[0]))));
    for (int i = 0; i < 40; ++i) {
        Expect(kvtest::Xdotool("key " + key), "xdotool key " + key);
        Settle(4);
        if (CurrentProperty(p) == name) return true;
    }
    Expect(false, "the properties window reaches " + name + " (at " + CurrentProperty(p) + ")");
    return false;
}

// Types a text property's value into the window's edit; Enter stores it.
void TypeProperty(const Properties& p, const std::string& name, const std::string& value) {
    if (!GoToProperty(p, name)) return;
    X("key F2");
    Expect(GetFocus() == p.edit, "F2 puts the focus on the value of " + name);
    X("key Home shift+End BackSpace");
    X("type --delay 15 '" + value + "'");
    X("key Return");
}

// Picks an enumeration's item with the arrow keys in the window's list.
void ChooseProperty(const Properties& p, const std::string& name, const std::string& item) {
    if (!GoToProperty(p, name)) return;
    X("key F2");
    Expect(GetFocus() == p.list, "F2 puts the focus on the list of " + name);
    auto shown = [&] {
        char text[128] = {};
        int at = static_cast<int>(SendMessage(p.list, CB_GETCURSEL, 0, 0));
        if (at >= 0) SendMessage(p.list, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
        return std::string(text);
    };
    // The item's first character picks it (and stores it).
    X(std::string("key ") + item[0]);
    Expect(shown() == item, name + " shows " + item + ", not " + shown());
}

std::string TextProperty(PrsObPtr object, const char* name) {
    char* value = nullptr;
    if (PRSGETPROPERTY(object, -1, 0, name, 0x1402, &value, sizeof value) < 0 || !value) return {};
    std::string text = value;
    KVFREEMEMORY(reinterpret_cast<void**>(&value), 0);
    return text;
}

// ---------------------------------------------------------------- the design window

// The palette button of a class's tool (a separator follows the pointer).
int ToolIndex(kvdesign::CDesignerApp& app, uint16_t cls) {
    for (size_t i = 1; i < app.m_settings.tools.size(); ++i)
        if (app.m_settings.tools[i].classId == cls) return static_cast<int>(i) + 1;
    return -1;
}

POINT ToolButton(CToolBar& bar, int index) {
    RECT rc;
    bar.GetItemRect(index, &rc);
    return ScreenPoint(bar.m_hWnd, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

PrsObPtr LastChild(PrsObPtr parent) {
    PrsObPtr first = nullptr, last = nullptr;
    if (PRSGETOBJECT(parent, 5, &first) < 0 || !first) return nullptr;
    PRSGETOBJECT(first, 1, &last);
    return last;
}

// Drops a control of `cls` from the palette at (x, y) of the section; the new object.
PrsObPtr Drop(kvdesign::CDesignerApp& app, PrsObPtr section, uint16_t cls, int x, int y) {
    kvdesign::CMainFrame* main = app.MainFrame();
    int tool = ToolIndex(app, cls);
    Expect(tool > 0, "a palette tool for class " + std::to_string(cls));
    if (tool <= 0) return nullptr;
    PrsRunBlock* rtb = nullptr;
    PRSDEREFHDR(section, nullptr, &rtb);
    if (!rtb || !rtb->window) return nullptr;
    PrsObPtr before = LastChild(section);
    Click(ToolButton(main->m_wndPalette, tool));
    Expect(main->m_metrics.ToolClassId == cls, "the palette's tool for class " + std::to_string(cls) + " chosen");
    Click(ScreenPoint(rtb->window, x, y));
    PrsObPtr made = LastChild(section);
    Expect(made && made != before, "a control of class " + std::to_string(cls) + " dropped");
    if (!made || made == before) return nullptr;
    // The pointer tool again, and a click on the control selects it: the
    // properties window shows it (while a tool is chosen it shows the tool's
    // default object).
    Click(ToolButton(main->m_wndPalette, 0));
    PrsRunBlock* block = nullptr;
    PRSDEREFHDR(made, nullptr, &block);
    if (block && block->window) {
        RECT r{};
        GetWindowRect(block->window, &r);
        Click(POINT{static_cast<int16_t>(r.left + 6), static_cast<int16_t>(r.top + 5)});
    }
    Shot(("kvdesign-e2e-drop-" + kvdesign::ObjectName(made) + ".png").c_str());
    Expect(main->m_metrics.CurrentObject == made,
           "the dropped " + kvdesign::ObjectName(made) + " selected, not " +
               (main->m_metrics.CurrentObject ? kvdesign::ObjectName(main->m_metrics.CurrentObject) : "none"));
    return made;
}

// A report listing the orders, made through the property set: a header, its
// query and a bound text box in the detail (the report's print preview is
// looked at below; designing a report is another program's).
bool MakeReport(PrsObPtr folder) {
    PrsObPtr report = nullptr, header = nullptr, detail = nullptr, title = nullptr, listQuery = nullptr,
             listItem = nullptr;
    constexpr PrsLayoutValue kBand{0, 0, 7200, 360};
    constexpr PrsLayoutValue kTitle{0, 0, 4000, 360};
    constexpr PrsLayoutValue kItem{240, 0, 2400, 300};
    int16_t header1 = 1, detail500 = 500, zero = 0;
    uint32_t browse = 0x0F;  // a cursor that can be walked row by row
    return PRSCREATEOBJECT(folder, "OrderList", kPrsClassReport, nullptr, 0, nullptr, &report) == 0 &&
           PRSSETPROPERTY(report, -1, 0, "MasterQuery", 2, "ListQuery") == 0 &&
           PRSCREATEOBJECT(report, "ReportHeader", kPrsClassSection, &kBand, 0, nullptr, &header) == 0 &&
           PRSSETPROPERTY(header, -1, 0, "ChildId", 0, &header1) == 0 &&
           PRSCREATEOBJECT(header, "Title", kPrsClassStaticText, &kTitle, 0, nullptr, &title) == 0 &&
           PRSSETPROPERTY(title, -1, 0, "Caption", 2, "Order List") == 0 &&
           PRSCREATEOBJECT(report, "Detail", kPrsClassSection, &kBand, 0, nullptr, &detail) == 0 &&
           PRSSETPROPERTY(detail, -1, 0, "ChildId", 0, &detail500) == 0 &&
           PRSCREATEOBJECT(detail, "ListQuery", kPrsClassQuery, nullptr, 0, nullptr, &listQuery) == 0 &&
           PRSSETPROPERTY(listQuery, -1, 0, "Statement", 2, "select id, item from orders order by id") == 0 &&
           PRSSETPROPERTY(listQuery, -1, 0, "StatementType", 0, &zero) == 0 &&
           PRSSETPROPERTY(listQuery, -1, 0, "AccessMode", 0, &browse) == 0 &&
           PRSCREATEOBJECT(detail, "ListItem", kPrsClassTextBox, &kItem, 0, nullptr, &listItem) == 0 &&
           PRSSETPROPERTY(listItem, -1, 0, "BindList", 2, "bind=ListQuery.2") == 0;
}

bool Exited(pid_t pid, int* status, int tenths) {
    for (int i = 0; i < tenths; ++i) {
        if (waitpid(pid, status, WNOHANG) == pid) return true;
        usleep(100 * 1000);
    }
    return false;
}

// The written program as a process: its window shows the form with row 1.
void RunProgram(const std::string& program, const PrsLayoutValue& kTextLayout) {
    pid_t pid = fork();
    if (pid == 0) {
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(126);
    }
    int status = 0;
    bool shown = false;
    for (int i = 0; i < 150 && !shown; ++i) {
        shown = std::system("xdotool search --name '^Orders Program$' >/dev/null 2>&1") == 0;
        if (!shown) usleep(100 * 1000);
    }
    Expect(shown, "the program's window titled with the Description");
    usleep(800 * 1000);
    win::Surface shot;
    if (shown && kvtest::Screenshot(&shot)) {
        win::SavePng(shot, std::string(KV_SHOT_DIR) + "/kvdesign-run-program.png");
        // The form: the first pixel of its colour below the program window's caption.
        int wx = 0, wy = 0, ww = 0, wh = 0;
        if (FILE* p = popen("xdotool search --name '^Orders Program$' getwindowgeometry --shell 2>/dev/null", "r")) {
            char line[128];
            while (std::fgets(line, sizeof line, p)) {
                std::sscanf(line, "X=%d", &wx);
                std::sscanf(line, "Y=%d", &wy);
                std::sscanf(line, "WIDTH=%d", &ww);
                std::sscanf(line, "HEIGHT=%d", &wh);
            }
            pclose(p);
        }
        Expect(ww > 0 && wh > 0, "the program window's place");
        int left = -1, top = -1;
        for (int y = wy + 30; y < wy + wh && left < 0; ++y)
            for (int x = wx + 4; x < wx + ww - 4; ++x)
                if (Screen(shot, x, y) == kFormColour) {
                    left = x - 1;
                    top = y - 1;
                    break;
                }
        Expect(left >= 0, "the program shows the form in its colour");
        if (left >= 0) {
            int tl = left + Pixels(kTextLayout.Left), tt = top + Pixels(kTextLayout.Top);
            Expect(Screen(shot, tl + Pixels(kTextLayout.Width) - 6, tt + Pixels(kTextLayout.Height) / 2) == 0xFFFFFF,
                   "the program's text box at its place");
            Expect(kvtest::DarkPixels(shot, tl + 3, tt + 3, tl + Pixels(kTextLayout.Width) - 3,
                                      tt + Pixels(kTextLayout.Height) - 3) > 20,
                   "the program's text box shows the first row's text");
        }
    }
    kvtest::Xdotool("search --name '^Orders Program$' windowfocus --sync");
    kvtest::Xdotool("key alt+F4");
    if (!Exited(pid, &status, 100)) {
        Expect(false, "the program ends when its window closes");
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
}

int Child(const std::string& dir) {
    setenv("KV_HOME", dir.c_str(), 1);
    setenv("TMPDIR", dir.c_str(), 1);
    setenv("TZ", "UTC", 1);
    tzset();
    kvtest::OdbcSetup odbc;
    kvtest::SqliteDb db;
    const std::string dsn = "kv_e2e";
    odbc.AddDataSource(dsn, kvtest::kSqliteDriver, {{"Database", db.path().string()}});
    {
        kvtest::OdbcConnection setup(db.ConnectString());
        setup.Exec("create table orders (id integer primary key, item varchar(20))");
        setup.Exec("insert into orders values (1, 'apple'), (2, 'pear'), (3, 'plum')");
    }
    if (!kvtest::UseXDisplay()) return 1;
    kvdesign::CDesignerApp app;
    gApp = &app;
    if (!app.InitInstance()) {
        std::fputs("FAIL: the designer did not start\n", stderr);
        return 1;
    }
    Settle();
    app.DestroySplash();
    kvdesign::CMainFrame* main = app.MainFrame();
    SetWindowPos(main->m_hWnd, 0, 10, 10, 800, 600, SWP_NOZORDER);
    Settle();
    // File New by its key.
    char title[128] = {};
    GetWindowText(main->m_hWnd, title, sizeof title);
    Expect(kvtest::Xdotool("search --name '^" + std::string(title) + "$' windowfocus --sync"),
           std::string("the designer's window '") + title + "' takes the focus");
    Settle();
    X("key ctrl+n");
    kvdesign::CProjectDoc* doc = nullptr;
    for (CDocTemplate* t : app.DocTemplates())
        for (CDocument* d : t->Documents())
            if (auto* p = dynamic_cast<kvdesign::CProjectDoc*>(d)) doc = p;
    Expect(doc != nullptr, "File New made a project");
    if (!doc) return 1;
    kvdesign::CProjectView* view = nullptr;
    for (CView* v : doc->Views())
        if (auto* pv = dynamic_cast<kvdesign::CProjectView*>(v)) view = pv;
    Expect(view != nullptr, "the project's window");
    if (!view) return 1;
    // The properties window beside the designer.
    SetWindowPos(main->m_wndProperties.m_hWnd, 0, 814, 10, 206, 420, SWP_NOZORDER | SWP_NOACTIVATE);
    Settle();

    // New Folder: its name typed into the dialog.
    {
        XDialog dialog("New Folder");
        dialog.TypeInto(1503, "Orders").Look([](HWND) { Shot("kvdesign-e2e-folder.png"); }).Click(IDOK);
        dialog.Play([view] { Click(CenterOf(GetDlgItem(view->m_hWnd, 1501))); });
    }
    PrsObPtr folder = doc->m_currentFolder;
    Expect(folder && kvdesign::ObjectName(folder) == "Orders", "New Folder made the folder Orders");
    if (!folder) return 1;
    // Its connection, typed into the properties window (Edit, Folder Properties).
    Menu(main->m_hWnd, 'e', 'f', kvdesign::kCmdFolderProperties);
    Properties props = PropertiesOf(main);
    Expect(IsWindowVisible(main->m_wndProperties.m_hWnd), "Folder Properties shows the properties window");
    TypeProperty(props, "ConnectionName", dsn);
    TypeProperty(props, "ConnectionString", "DSN=" + dsn);
    TypeProperty(props, "Description", "Orders Program");
    Expect(TextProperty(folder, "ConnectionName") == dsn, "the folder's ConnectionName typed");
    Expect(TextProperty(folder, "ConnectionString") == "DSN=" + dsn, "the folder's ConnectionString typed");
    Expect(TextProperty(folder, "Description") == "Orders Program", "the folder's Description typed");
    Shot("kvdesign-e2e-properties.png");

    // New: a form, opened in its design window.
    Click(CenterOf(GetDlgItem(view->m_hWnd, 1002)));
    kvdesign::CFrmDoc* design = nullptr;
    for (CDocument* d : kvdesign::CProjectView::DesignTemplate(kPrsClassForm)->Documents())
        if (auto* f = dynamic_cast<kvdesign::CFrmDoc*>(d)) design = f;
    Expect(design && design->Frame(), "New opened a form's design window");
    if (!design || !design->Frame()) return 1;
    PrsObPtr form = design->m_object;
    std::string formName = kvdesign::ObjectName(form);
    Expect(TextProperty(folder, "StartUpForm") == formName, "the first form is the folder's start-up form");
    SetWindowPos(design->Frame()->m_hWnd, 0, 0, 0, 560, 330, SWP_NOZORDER);
    Settle();
    PrsObPtr detail = nullptr;
    PRSLOCATEOBJECT(form, "Detail", &detail);
    Expect(detail != nullptr, "the form's Detail section");
    if (!detail) return 1;

    // A Query dropped from the palette, its statement typed.
    PrsObPtr query = Drop(app, detail, kPrsClassQuery, 300, 24);
    if (!query) return 1;
    std::string queryName = kvdesign::ObjectName(query);
    TypeProperty(props, "Statement", "select id, item from orders order by id");
    Expect(TextProperty(query, "Statement") == "select id, item from orders order by id", "the statement typed");
    // A TextBox and a push button dropped; the button fetches the query's next row.
    PrsObPtr text = Drop(app, detail, kPrsClassTextBox, 48, 32);
    if (!text) return 1;
    PrsObPtr button = Drop(app, detail, kPrsClassPushButton, 48, 90);
    if (!button) return 1;
    std::string textName = kvdesign::ObjectName(text), buttonName = kvdesign::ObjectName(button);
    TypeProperty(props, "Caption", "Next >");
    ChooseProperty(props, "Operation", "8 - Fetch Next Record");
    TypeProperty(props, "CursorName", queryName);
    Expect(TextProperty(button, "Caption") == "Next >", "the button's caption typed");
    Expect(TextProperty(button, "CursorName") == queryName, "the button's cursor typed");
    Shot("kvdesign-e2e-dropped.png");

    // Bind Objects (Edit menu): the text box bound to the query's item column with the mouse.
    {
        XDialog dialog("Visual Object Binding");
        auto entry = [](HWND d, int id, const std::string& prefix) {
            HWND list = GetDlgItem(d, id);
            int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
            for (int i = 0; i < count; ++i) {
                char line[256] = {};
                SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
                if (strncasecmp(line, prefix.c_str(), prefix.size()) != 0) continue;
                RECT r{};
                SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
                POINT p = ScreenPoint(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
                return "mousemove " + At(p.x, p.y) + " click 1";
            }
            Expect(false, "the binding dialog lists " + prefix + " in " + std::to_string(id));
            return std::string();
        };
        dialog.Step([&](HWND d) { return entry(d, 1003, textName); })
            .Step([&](HWND d) { return entry(d, 1005, "item"); })
            .Look([](HWND) { Shot("kvdesign-e2e-binding.png"); })
            .Click(1001)
            .Look([](HWND) { Shot("kvdesign-e2e-bound.png"); })
            .Click(1040);
        ActivateFrame(design->Frame()->m_hWnd);
        dialog.Play([main] { Menu(main->m_hWnd, 'e', 'b', kvdesign::kCmdBindObjects); });
    }
    // (the run-time names its objects in capitals)
    Expect(strcasestr(TextProperty(text, "BindList").c_str(), (queryName + ".2\"").c_str()) != nullptr,
           "the text box bound to column 2 of the query, not '" + TextProperty(text, "BindList") + "'");

    // The report (made through the property set) for the preview below.
    Expect(MakeReport(folder), "the report");

    // Save (Ctrl+S asks for the name of the new project) with "Save As Text"
    // checked, then Save As the binary project, which is what runs (a set
    // opened to run reads binary projects only).
    std::string saved = dir + "/orders.vtp", textFile = dir + "/orders.txt";
    {
        XDialog dialog("File Save As");
        dialog.TypeInto(edt1, textFile).Click(1300).Look([](HWND) { Shot("kvdesign-e2e-save-as.png"); }).Click(IDOK);
        ActivateFrame(design->Frame()->m_hWnd);
        dialog.Play([] { X("key ctrl+s"); });
    }
    {
        XDialog dialog("File Save As");
        dialog.TypeInto(edt1, saved).Click(IDOK);
        dialog.Play([main] { Menu(main->m_hWnd, 'f', 'a', ID_FILE_SAVE_AS); });
    }
    Expect(access(saved.c_str(), R_OK) == 0, "Save As wrote " + saved);
    Expect(doc->GetPathName() == saved, "the project is " + saved + " now, not " + doc->GetPathName());
    {
        std::ifstream in(textFile, std::ios::binary);
        std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Expect(!written.empty(), "Save As Text wrote " + textFile);
        std::string golden = std::string(KV_DESIGN_GOLDEN_DIR) + "/run_orders.txt";
        // The objects File New made carry the day's date.
        std::string replaced =
            std::regex_replace(written, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}"), "YYYY-MM-DD hh:mm");
        if (std::getenv("KV_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << replaced;
        std::ifstream expected(golden, std::ios::binary);
        Expect(replaced == std::string((std::istreambuf_iterator<char>(expected)), std::istreambuf_iterator<char>()),
               "Save As Text equals " + golden);
    }
    Shot("kvdesign-run-design.png");
    PrsLayoutValue designed{};
    if (PrsRunBlock* rtb = Block(detail, textName.c_str())) designed = rtb->Layout;
    // Run.
    Menu(main->m_hWnd, 'f', 'r', kvdesign::kCmdRun);
    kvdesign::CFrmRunDoc* run = nullptr;
    for (CDocument* d : app.m_runTemplate->Documents()) run = dynamic_cast<kvdesign::CFrmRunDoc*>(d);
    Expect(run != nullptr, "Run opened a run document");
    if (run && run->m_object) {
        PrsObPtr runForm = nullptr, runDetail = nullptr;
        PRSLOCATEOBJECT(run->m_object, formName.c_str(), &runForm);
        PRSLOCATEOBJECT(runForm, "Detail", &runDetail);
        PrsRunBlock* item = Block(runDetail ? runDetail : runForm, textName.c_str());
        PrsRunBlock* next = Block(runDetail ? runDetail : runForm, buttonName.c_str());
        Expect(item && item->window && next && next->window, "the running form's text box and button");
        Expect(TextOf(item) == "apple", "the running form shows row 1, not '" + TextOf(item) + "'");
        Shot("kvdesign-run.png");
        if (next && next->window) {
            RECT r;
            GetWindowRect(next->window, &r);
            kvtest::XdotoolAndSettle("mousemove " + std::to_string((r.left + r.right) / 2) + " " +
                                     std::to_string((r.top + r.bottom) / 2) + " click 1");
            Settle();
        }
        Expect(TextOf(item) == "pear", "the button fetched row 2, not '" + TextOf(item) + "'");
        Shot("kvdesign-run-next.png");
        run->m_pFrame->SendMessage(WM_CLOSE);
        Settle();
    }
    // The report's print preview in its frame.
    PrsObPtr listReport = nullptr;
    PRSLOCATEOBJECT(folder, "OrderList", &listReport);
    kvdesign::CPreviewDoc* preview = kvdesign::PreviewReport(doc, listReport);
    Settle();
    Expect(preview != nullptr, "the preview started");
    if (preview && preview->m_pFrame) {
        HWND pages = 0;
        for (HWND w = GetWindow(preview->m_pFrame->m_hWnd, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
            char cls[64] = {};
            GetClassName(w, cls, sizeof cls);
            if (std::string(cls) == "ZUBCTRLPreview") pages = w;
        }
        Expect(pages && IsWindowVisible(pages), "the preview shows its pages in the frame");
        ::ShowWindow(preview->m_pFrame->m_hWnd, SW_MAXIMIZE);
        Settle();
        std::string shot = Shot("kvdesign-preview.png");
        win::Surface s;
        if (pages && win::ReadPng(shot, &s)) {
            RECT r;
            GetWindowRect(pages, &r);
            Expect(kvtest::DarkPixels(s, r.left, r.top, r.right, r.bottom) > 200, "the page has text on it");
        }
        preview->m_pFrame->SendMessage(WM_CLOSE);
        Settle();
    }
    // The saved project written out as a program.
    HPRS writer = 0;
    PrsObPtr root = nullptr;
    std::string program;
    if (PRSALLOCHANDLE(KVGETAPPHAND(), "Writer", &writer) == 0 &&
        PRSBUILD(writer, saved.c_str(), 0, 0, 4, 0, 0, &root) == 0 &&
        PRSMAKEEXE(writer, (dir + "/orders").c_str()) == 0)
        program = dir + "/orders.exe";
    if (writer) PRSFREEHANDLE(writer);
    Expect(!program.empty(), "PRSMAKEEXE wrote the program");
    if (!program.empty()) {
        setenv("KV_ZUBAPP", KV_ZUBAPP_PROGRAM, 1);
        RunProgram(program, designed);
    }
    app.ExitInstance();
    if (failures == 0) std::printf("designer end to end on Xvfb: saved, run, next row, written program shown\n");
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd", "xdotool"}); }
