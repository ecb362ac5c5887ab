// The designer end to end on an Xvfb display: File New by its key, a folder
// whose connection is a SQLite data source with a form holding a Query on the
// "orders" table, a TextBox bound to one of its columns and a push button
// fetching the next row; Save, and Save As Text equal to a golden text; Run:
// the running form shows the first row, a real click on the button the second
// (pictures kvdesign-run.png and kvdesign-run-next.png in the build folder).
// Then the saved project written out with PRSMAKEEXE runs as a program and
// shows the same form with the first row (kvdesign-run-program.png).
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "designer.h"
#include "kv/prs_records.h"
#include "kvlib/app.h"
#include "kvtest/odbc.h"
#include "kvtest/xvfb.h"
#include "resources.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace {

constexpr int kDpi = 96;
constexpr int kTwipsPerInch = 1440;
constexpr PrsLayoutValue kFormLayout{0, 0, 5400, 2400};
constexpr PrsLayoutValue kTextLayout{720, 480, 2160, 360};
constexpr PrsLayoutValue kButtonLayout{720, 1200, 1440, 450};
constexpr uint32_t kFormColour = 0x00FF00;
constexpr int16_t kOperationFetchNext = 8;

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
void Settle() {
    for (int i = 0; i < 15; ++i) {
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

// The project of the test, made in the new project document.
bool MakeObjects(PrsObPtr project, const std::string& dsn, PrsObPtr* folderOut) {
    PrsObPtr folder = nullptr, form = nullptr, query = nullptr, text = nullptr, button = nullptr;
    std::string connect = "DSN=" + dsn;
    PrsColorValue green{};
    green.Color = kFormColour;
    int16_t zero = 0, fetchNext = kOperationFetchNext;
    bool ok = PRSCREATEOBJECT(project, "Orders", kPrsClassFolder, nullptr, 0, nullptr, &folder) == 0 &&
              PRSSETPROPERTY(folder, -1, 0, "Description", 2, "Orders Program") == 0 &&
              PRSSETPROPERTY(folder, -1, 0, "ConnectionName", 2, dsn.c_str()) == 0 &&
              PRSSETPROPERTY(folder, -1, 0, "ConnectionString", 2, connect.c_str()) == 0 &&
              PRSSETPROPERTY(folder, -1, 0, "StartUpForm", 2, "OrderForm") == 0 &&
              PRSCREATEOBJECT(folder, "OrderForm", kPrsClassForm, &kFormLayout, 0, nullptr, &form) == 0 &&
              PRSSETPROPERTY(form, -1, 0, "Caption", 2, "Orders") == 0 &&
              PRSSETPROPERTY(form, -1, 0, "BackColor", 0, &green) == 0 &&
              PRSCREATEOBJECT(form, "OrderQuery", kPrsClassQuery, nullptr, 0, nullptr, &query) == 0 &&
              PRSSETPROPERTY(query, -1, 0, "Statement", 2, "select id, item from orders order by id") == 0 &&
              PRSSETPROPERTY(query, -1, 0, "StatementType", 0, &zero) == 0 &&
              PRSCREATEOBJECT(form, "ItemText", kPrsClassTextBox, &kTextLayout, 0, nullptr, &text) == 0 &&
              PRSSETPROPERTY(text, -1, 0, "BindList", 2, "bind=OrderQuery.2") == 0 &&
              PRSCREATEOBJECT(form, "NextButton", kPrsClassPushButton, &kButtonLayout, 0, nullptr, &button) == 0 &&
              PRSSETPROPERTY(button, -1, 0, "Caption", 2, "Next >") == 0 &&
              PRSSETPROPERTY(button, -1, 0, "Operation", 0, &fetchNext) == 0 &&
              PRSSETPROPERTY(button, -1, 0, "CursorName", 2, "OrderQuery") == 0;
    // A report listing the orders: a header, its query and a bound text box in the detail.
    PrsObPtr report = nullptr, header = nullptr, detail = nullptr, title = nullptr, listQuery = nullptr,
             listItem = nullptr;
    constexpr PrsLayoutValue kBand{0, 0, 7200, 360};
    constexpr PrsLayoutValue kTitle{0, 0, 4000, 360};
    constexpr PrsLayoutValue kItem{240, 0, 2400, 300};
    int16_t header1 = 1, detail500 = 500;
    uint32_t browse = 0x0F;  // a cursor that can be walked row by row
    ok = ok && PRSCREATEOBJECT(folder, "OrderList", kPrsClassReport, nullptr, 0, nullptr, &report) == 0 &&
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
    *folderOut = folder;
    return ok;
}

bool Exited(pid_t pid, int* status, int tenths) {
    for (int i = 0; i < tenths; ++i) {
        if (waitpid(pid, status, WNOHANG) == pid) return true;
        usleep(100 * 1000);
    }
    return false;
}

// The written program as a process: its window shows the form with row 1.
void RunProgram(const std::string& program) {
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
        int left = -1, top = -1;
        for (int y = 0; y < shot.height && left < 0; ++y)
            for (int x = 0; x < shot.width; ++x)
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
    kvtest::Xdotool("key ctrl+n");
    Settle();
    kvdesign::CProjectDoc* doc = nullptr;
    for (CDocTemplate* t : app.DocTemplates())
        for (CDocument* d : t->Documents())
            if (auto* p = dynamic_cast<kvdesign::CProjectDoc*>(d)) doc = p;
    Expect(doc != nullptr, "File New made a project");
    if (!doc) return 1;
    PrsObPtr folder = nullptr;
    std::string saved = dir + "/orders.vtp", text = dir + "/orders.txt";
    {
        Expect(MakeObjects(doc->m_project, dsn, &folder), "the folder, form, query, text box and button");
        doc->SetCurrentFolder(folder);
        Expect(doc->DoSave(saved.c_str()), "Save");
        doc->m_saveAsText = 1;
        Expect(doc->OnSaveDocument(text.c_str()), "Save As Text");
        doc->m_saveAsText = 0;
    }
    {
        std::ifstream in(text, std::ios::binary);
        std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string golden = std::string(KV_DESIGN_GOLDEN_DIR) + "/run_orders.txt";
        // The objects File New made carry the day's date.
        std::string replaced =
            std::regex_replace(written, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}"), "YYYY-MM-DD hh:mm");
        if (std::getenv("KV_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << replaced;
        std::ifstream expected(golden, std::ios::binary);
        Expect(replaced == std::string((std::istreambuf_iterator<char>(expected)), std::istreambuf_iterator<char>()),
               "Save As Text equals " + golden);
    }
    // The project window lists what was made; the properties window moves aside.
    for (CView* view : doc->Views())
        if (auto* project = dynamic_cast<kvdesign::CProjectView*>(view)) project->FillFolders(false);
    SetWindowPos(main->m_wndProperties.m_hWnd, 0, 820, 10, 200, 400, SWP_NOZORDER | SWP_NOACTIVATE);
    Settle();
    Shot("kvdesign-run-design.png");
    // Run.
    main->SendMessage(WM_COMMAND, kvdesign::kCmdRun, 0);
    Settle();
    kvdesign::CFrmRunDoc* run = nullptr;
    for (CDocument* d : app.m_runTemplate->Documents()) run = dynamic_cast<kvdesign::CFrmRunDoc*>(d);
    Expect(run != nullptr, "Run opened a run document");
    if (run && run->m_object) {
        PrsObPtr form = nullptr;
        PRSLOCATEOBJECT(run->m_object, "OrderForm", &form);
        PrsRunBlock* item = Block(form, "ItemText");
        PrsRunBlock* next = Block(form, "NextButton");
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
        RunProgram(program);
    }
    app.ExitInstance();
    if (failures == 0) std::printf("designer end to end on Xvfb: saved, run, next row, written program shown\n");
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd", "xdotool"}); }
