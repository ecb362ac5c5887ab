// A form and a report designed on an Xvfb display with real X input
// (xdotool): a TextBox dropped by a click and a StaticText by a drag from the
// palette, both moved and sized, aligned from the design toolbar, the form
// header and footer added, the last move undone with Ctrl+Z; the project's
// text then holds the layouts and sections. Sorting and Grouping opens in the
// report. The pictures kvdesign-design.png and kvdesign-report.png are left
// in the build folder.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "designer.h"
#include "kvlib/app.h"
#include "kvtest/dialog_player.h"
#include "kvtest/env.h"
#include "kvtest/odbc.h"
#include "kvtest/xvfb.h"
#include "resources.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace {

using namespace kvdesign;

// Plays a user at the designer with real pointer and key events and judges the outcome from the
// program's own state: each object's run block, the document's undo kind and the project's dumped
// text. X sends one input step and Settle then runs the message loop, so each check sees the
// step's effect. Screen positions are worked out anew from live windows before the input that uses
// them. Failed checks add to one shared count and the run goes on; it stops early where later
// steps would need an object that is null.
int gFailures = 0;

// A failure is counted and not fatal, so one run can report several; Child turns the count into
// its exit code.
void Check(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "FAIL: %s\n", what.c_str());
    ++gFailures;
}

// The program's own message loop: accelerators and the bubble help take
// their messages first, as in the designer's run.
void Settle(CDesignerApp& app, int rounds = 10) {
    // Input reaches the queue from another process, so an empty queue does not mean that the last
    // event has been handled. Each round drains it and then sleeps 30 ms, which makes the default
    // ten rounds last at least 300 ms.
    for (int i = 0; i < rounds; ++i) {
        MSG m;
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
            if (app.PreTranslateMessage(&m)) continue;
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        win::test::PumpUntilIdle();
        usleep(30000);
    }
}

// The messages are pumped only after xdotool has returned, so everything in one call is sent
// before the designer's loop here handles it. Press, move and release are therefore split over
// several calls where the program must react in between.
bool X(CDesignerApp& app, const std::string& arguments) {
    bool ok = kvtest::Xdotool(arguments);
    Settle(app);
    Check(ok, "xdotool " + arguments);
    return ok;
}

std::string At(POINT p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

POINT Screen(HWND hwnd, int x, int y) {
    // The casts are needed because braces reject a narrowing int; coordinates must fit in 16 bits.
    POINT p{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    ClientToScreen(hwnd, &p);
    return p;
}

POINT ButtonCenter(CToolBar& bar, int index) {
    RECT rc;
    bar.GetItemRect(index, &rc);
    // The item's rectangle is in the bar's own coordinates, so its middle is converted to the
    // screen: an item from 24 to 48 gives x = 36 before the conversion.
    return Screen(bar.m_hWnd, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

// The call's status is dropped; a null result is the sign that no object was made.
PrsObPtr Make(PrsObPtr parent, const char* name, uint16_t cls, const PrsLayoutValue* layout = nullptr) {
    PrsObPtr made = nullptr;
    PRSCREATEOBJECT(parent, name, cls, layout, 0, nullptr, &made);
    return made;
}

// Gives null for a null object, so callers that use the block directly must have tested the object
// first.
PrsRunBlock* Block(PrsObPtr object) {
    PrsRunBlock* block = nullptr;
    if (object) PRSDEREFHDR(object, nullptr, &block);
    return block;
}

// The last child of an object.
PrsObPtr LastChild(PrsObPtr parent) {
    PrsObPtr first = nullptr, last = nullptr;
    // Goes from the parent to its first child and from there to the last; null when the parent has
    // no child. The test uses it to find the control just dropped.
    if (PRSGETOBJECT(parent, 5, &first) < 0 || !first) return nullptr;
    PRSGETOBJECT(first, 1, &last);
    return last;
}

// The path is relative to the root, with names parted by slashes, as in "Sales/Invoice"; null if
// nothing is found.
PrsObPtr Locate(PrsObPtr root, const std::string& path) {
    PrsObPtr found = nullptr;
    PRSLOCATEOBJECT(root, path.c_str(), &found);
    return found;
}

// The project: a form Invoice and a report Monthly over a SQLite query, both
// with a Detail section.
void MakeProject(const std::string& path, const std::string& connect) {
    HPRS h = 0;
    PrsObPtr project = nullptr;
    PRSALLOCHANDLE(KVGETAPPHAND(), "Maker", &h);
    PRSBUILD(h, nullptr, 0, 0, 0x21, 0, 0, &project);
    PrsObPtr folder = Make(project, "Sales", kClassFolder);
    // These are variables because the numeric properties below are handed over by address, with 0
    // as the fifth argument; the strings go with 2.
    int16_t quiet = 4, zero = 0, detailCode = 500;
    PRSSETPROPERTY(folder, 0, 0, "ConnectionName", 2, "sales_db");
    PRSSETPROPERTY(folder, 0, 0, "ConnectionString", 2, connect.c_str());
    PRSSETPROPERTY(folder, 0, 0, "ErrorsAndStmts", 0, &quiet);
    const PrsLayoutValue form{0, 0, 7200, 4320}, detail{0, 0, 7200, 2880};
    for (auto [name, cls] : {std::pair{"Invoice", kClassForm}, std::pair{"Monthly", kClassReport}}) {
        PrsObPtr object = Make(folder, name, cls, &form);
        PrsObPtr section = Make(object, "Detail", kClassSection, &detail);
        PRSSETPROPERTY(section, -1, 0, "ChildID", 0, &detailCode);
        PRSSETPROPERTY(section, -1, 0, "Caption", 2, "Detail");
        PRSSETPROPERTY(object, -1, 0, "Caption", 2, name);
        // The report alone gets a query. MasterQuery refers to it by name, so the two spellings of
        // SalesQuery must agree.
        if (cls == kClassReport) {
            const PrsLayoutValue q{240, 240, 1440, 360};
            PrsObPtr query = Make(section, "SalesQuery", kPrsClassQuery, &q);
            PRSSETPROPERTY(query, 0, 0, "Statement", 2, "select amount as AMOUNT, name as NAME from sales");
            PRSSETPROPERTY(query, 0, 0, "StatementType", 0, &zero);
            PRSSETPROPERTY(object, 0, 0, "MasterQuery", 2, "SalesQuery");
        }
    }
    PRSSETPROPERTY(folder, -1, 0, "StartUpForm", 2, "Invoice");
    // The file has to be written while the handle still holds the project, so this comes before
    // the close without a path and the freeing of the handle.
    PRSCLOSE(h, 8824, reinterpret_cast<intptr_t>(path.c_str()));
    PRSCLOSE(h, 8822, 0);
    PRSFREEHANDLE(h);
}

// The project's text with each object's line joined: "BEGIN OBJECT = {...},Layout={...}".
std::string Dump(CProjectDoc* doc, const std::string& path) {
    // Writes the text to the path and reads it back; the handle is not freed, as the document
    // stays in use afterwards.
    PRSCLOSE(doc->m_handle, 8825, reinterpret_cast<intptr_t>(path.c_str()));
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    // Removes each line break with the spaces that indent the next line, so the searches below can
    // match across what were separate lines.
    return std::regex_replace(s.str(), std::regex("\r?\n *"), "");
}

std::string LayoutIn(const std::string& text, const std::string& name) {
    std::smatch m;
    // Skips the class word and the rest of the first braces, then captures what is inside Layout.
    // For "BEGIN OBJECT = {A,TextBox,x},Layout={Left=5,Top=6}" and the name A the result is
    // "Left=5,Top=6". The name goes into the pattern unescaped, so it must hold no regex
    // characters. No match gives an empty string, which fails the callers' comparisons.
    std::regex object("BEGIN OBJECT = \\{" + name + ",\\w+,[^}]*\\},Layout=\\{([^}]*)\\}");
    return std::regex_search(text, m, object) ? m[1].str() : std::string();
}

// The palette button of a class's tool (a separator follows the pointer).
int ToolIndex(CDesignerApp& app, uint16_t cls) {
    // Entry 0 is the pointer and is skipped. The separator after it shifts the others by one, so
    // tool 3 is button 4.
    for (size_t i = 1; i < app.m_settings.tools.size(); ++i)
        if (app.m_settings.tools[i].classId == cls) return static_cast<int>(i) + 1;
    return -1;
}

std::string Name(PrsObPtr object) { return object ? ObjectName(object) : std::string(); }

int Child(const std::string& dir) {
    kvtest::ScopedEnv home("KV_HOME", dir);
    if (!kvtest::UseXDisplay()) return 1;
    kvtest::OdbcSetup odbc;
    kvtest::SqliteDb db;
    {
        // The block ends the setup connection's life before the designer starts. The table has the
        // two columns that SalesQuery selects.
        kvtest::OdbcConnection setup(db.ConnectString());
        setup.Exec("create table sales (amount numeric(10,2), name varchar(20))");
        setup.Exec("insert into sales values (50, 'ann')");
    }
    CDesignerApp app;
    if (!app.InitInstance()) {
        std::fputs("FAIL: the designer did not start\n", stderr);
        return 1;
    }
    Settle(app);
    // The splash lies in front of the main frame and would be in the way of clicks and pictures.
    app.DestroySplash();
    CMainFrame* frame = app.MainFrame();
    SetWindowPos(frame->m_hWnd, 0, 0, 0, 780, 600, SWP_NOZORDER);
    Settle(app);
    std::string path = dir + "/sales.vtp";
    MakeProject(path, db.ConnectString());
    auto* doc = dynamic_cast<CProjectDoc*>(app.OpenDocumentFile(path.c_str()));
    Check(doc != nullptr, "project opened");
    if (!doc) return 1;
    Settle(app);
    PrsObPtr invoice = Locate(doc->m_project, "Sales/Invoice");
    auto* view = dynamic_cast<CProjectView*>(doc->Views().empty() ? nullptr : doc->Views()[0]);
    Check(view != nullptr, "project view");
    if (!view) return 1;
    auto* design =
        dynamic_cast<CFrmDoc*>(view->OpenDesignDocument(CProjectView::DesignTemplate(kClassForm), invoice, "Invoice"));
    Check(design && design->Frame(), "design window of Invoice");
    if (!design || !design->Frame()) return 1;
    CFrmDesign* window = design->Frame();
    // Placed once the design bars are up (they come with the activation).
    Settle(app);
    SetWindowPos(window->m_hWnd, 0, 0, 0, 560, 420, SWP_NOZORDER);
    // The frame is 780 wide from x = 0, so the properties window at 786 stays clear of it and
    // covers none of the click targets.
    SetWindowPos(frame->m_wndProperties.m_hWnd, 0, 786, 0, 236, 460, SWP_NOZORDER | SWP_NOACTIVATE);
    Settle(app);
    // Drop positions below are relative to this window, which is read from the run block once the
    // form is open in design.
    HWND detail = Block(Locate(invoice, "Detail"))->window;

    // A TextBox dropped by a click.
    int textTool = ToolIndex(app, kPrsClassTextBox), staticTool = ToolIndex(app, kPrsClassStaticText);
    Check(textTool > 0 && staticTool > 0, "palette tools for TextBox and StaticText");
    X(app, "mousemove " + At(Screen(detail, 300, 150)) + " click 1");
    X(app, "mousemove " + At(ButtonCenter(frame->m_wndPalette, textTool)) + " click 1");
    // Checked before the drop, so that a missed palette click can be told from a failed drop.
    Check(frame->m_metrics.ToolClassId == kPrsClassTextBox, "the TextBox tool chosen");
    X(app, "mousemove " + At(Screen(detail, 48, 38)) + " click 1");
    PrsObPtr text = LastChild(Locate(invoice, "Detail"));
    // Dividing and multiplying by 8 clears the low three bits, so 43 would compare as 40.
    Check(text && Block(text)->baseClassId / 8 * 8 == kPrsClassTextBox, "a TextBox dropped");
    std::string textName = Name(text);
    // The null test must come first, as comparing a std::string with a null pointer is undefined.
    Check(text && Block(text)->Caption && textName == Block(text)->Caption, "the TextBox's caption is its name");
    // A StaticText dropped by a drag.
    X(app, "mousemove " + At(ButtonCenter(frame->m_wndPalette, staticTool)) + " click 1");
    X(app, "mousemove " + At(Screen(detail, 58, 96)) + " mousedown 1");
    // The stop on the way gives the program a move with the button held before the release. The
    // whole drag spans 96 by 22 pixels.
    X(app, "mousemove " + At(Screen(detail, 120, 110)));
    X(app, "mousemove " + At(Screen(detail, 154, 118)) + " mouseup 1");
    PrsObPtr label = LastChild(Locate(invoice, "Detail"));
    std::string labelName = Name(label);
    // Being different from the TextBox proves that the drag made a new object, as LastChild would
    // otherwise return the TextBox again.
    Check(label && label != text && labelName == (Block(label)->Caption ? Block(label)->Caption : ""),
          "a StaticText dropped with its name as caption");
    if (!text || !label) return 1;

    // Move the TextBox, size the StaticText by its bottom right handle.
    RECT rc;
    GetWindowRect(Block(text)->window, &rc);
    // (A press right after a click would be a double click.)
    X(app, "mousemove " + std::to_string(rc.left + 4) + " " + std::to_string(rc.top + 4) + " mousedown 1");
    X(app, "mousemove " + std::to_string(rc.left + 30) + " " + std::to_string(rc.top + 12));
    // The press was 4 pixels inside the corner, so the whole move is 40 by 16 pixels.
    X(app, "mousemove " + std::to_string(rc.left + 44) + " " + std::to_string(rc.top + 20) + " mouseup 1");
    Check(doc->m_undoKind == kUndoMove, "the move recorded Undo Move");
    GetWindowRect(Block(label)->window, &rc);
    X(app, "mousemove " + std::to_string(rc.left + 4) + " " + std::to_string(rc.top + 4) + " click 1");
    // A window rectangle's right and bottom lie just past its last pixel, so this press falls
    // outside the control, on the handle that the click before brought up by selecting it.
    X(app, "mousemove " + std::to_string(rc.right) + " " + std::to_string(rc.bottom) + " mousedown 1");
    X(app, "mousemove " + std::to_string(rc.right + 40) + " " + std::to_string(rc.bottom + 8) + " mouseup 1");
    Check(doc->m_undoKind == kUndoResize, "the size recorded Undo Resize");

    // Both selected (Shift), aligned left from the design toolbar.
    GetWindowRect(Block(text)->window, &rc);
    // Shift goes down and up within one call, so it cannot stay held for the clicks that follow.
    X(app, "keydown shift mousemove " + std::to_string(rc.left + 4) + " " + std::to_string(rc.top + 4) +
               " click 1 keyup shift");
    Check(window->SelectedCount() == 2, "two selected");
    // Looked up by command, so the test does not depend on the button's place; a negative index
    // means the bar lacks it, and the click is skipped.
    int align = frame->m_wndDesignBar.CommandToIndex(kCmdLeftAlign);
    Check(align >= 0, "Left Align on the design toolbar");
    if (align >= 0) X(app, "mousemove " + At(ButtonCenter(frame->m_wndDesignBar, align)) + " click 1");
    Check(Block(text)->Layout.Left == Block(label)->Layout.Left, "the two aligned left");
    Check(doc->m_undoKind == kUndoLayout, "the alignment recorded Undo Layout");

    // The form header and footer, from the menu command.
    frame->SendMessage(WM_COMMAND, kCmdFormHeader, 0);
    Settle(app);
    PrsObPtr header = Locate(invoice, "FormHeader"), footer = Locate(invoice, "FormFooter");
    Check(header && footer, "form header and footer added");

    // One more move of the TextBox, undone with Ctrl+Z.
    PrsLayoutValue beforeMove = Block(text)->Layout;
    GetWindowRect(Block(text)->window, &rc);
    X(app, "mousemove " + std::to_string(rc.left + 4) + " " + std::to_string(rc.top + 4) + " mousedown 1");
    X(app, "mousemove " + std::to_string(rc.left + 30) + " " + std::to_string(rc.top + 15));
    X(app, "mousemove " + std::to_string(rc.left + 60) + " " + std::to_string(rc.top + 30) + " mouseup 1");
    Check(Block(text)->Layout.Left != beforeMove.Left, "the last move moved");
    X(app, "key ctrl+z");
    Check(Block(text)->Layout.Left == beforeMove.Left && Block(text)->Layout.Top == beforeMove.Top,
          "Ctrl+Z undid the last move");

    // The design window with rulers, grid, palette, toolbar and properties.
    X(app, "mousemove " + At(Screen(Block(text)->window, 4, 4)) + " click 1");
    Settle(app, 20);
    win::Surface shot;
    if (kvtest::Screenshot(&shot)) win::SavePng(shot, std::string(KV_SHOT_DIR) + "/kvdesign-design.png");
    Check(frame->m_wndPalette.IsWindowVisible() && frame->m_wndDesignBar.IsWindowVisible(),
          "palette and design toolbar shown");
    Check(frame->m_wndProperties.IsWindowVisible(), "properties window shown");
    Check(frame->m_metrics.CurrentObject == text, "the properties window shows the TextBox");

    // The project's text: the two controls' layouts and the sections.
    std::string dumpPath = std::string(KV_SHOT_DIR) + "/kvdesign-design.txt";
    std::string dumped = Dump(doc, dumpPath);
    PrsLayoutValue t = Block(text)->Layout, l = Block(label)->Layout;
    std::string textLayout = "Left=" + std::to_string(t.Left) + ",Top=" + std::to_string(t.Top) +
                             ",Width=" + std::to_string(t.Width) + ",Height=" + std::to_string(t.Height);
    Check(LayoutIn(dumped, textName) == textLayout, "the text holds the TextBox's layout " + textLayout);
    // Finding the text at position 0 makes this a prefix test, and the comma keeps Left=12 from
    // matching Left=120. Only Left is compared here, while the TextBox's four values must match in
    // full and in order.
    Check(LayoutIn(dumped, labelName).rfind("Left=" + std::to_string(l.Left) + ",", 0) == 0,
          "the text holds the StaticText's layout");
    Check(dumped.find("BEGIN OBJECT = {FormHeader,Section") != std::string::npos &&
              dumped.find("BEGIN OBJECT = {FormFooter,Section") != std::string::npos,
          "the text holds the header and footer sections");
    Check(dumped.find("Caption='Form Header'") != std::string::npos, "the header's caption");
    // The closing comma matters: without it ChildId=1 would also match 10 or 1000, the footer's
    // code.
    Check(
        std::regex_search(dumped, std::regex(R"(\{FormHeader,Section[^}]*\},Layout=\{[^}]*\},dwStyle=\d+,ChildId=1,)")),
        "the header's code kept");
    Check(std::regex_search(dumped,
                            std::regex(R"(\{FormFooter,Section[^}]*\},Layout=\{[^}]*\},dwStyle=\d+,ChildId=1000,)")),
          "the footer's code kept");

    // The report in design, and Sorting and Grouping over its master query.
    PrsObPtr monthly = Locate(doc->m_project, "Sales/Monthly");
    auto* report = dynamic_cast<CFrmDoc*>(
        view->OpenDesignDocument(CProjectView::DesignTemplate(kClassReport), monthly, "Monthly"));
    Check(report && report->Frame(), "design window of Monthly");
    if (report && report->Frame()) {
        Settle(app);
        SetWindowPos(report->Frame()->m_hWnd, 0, 40, 30, 560, 400, SWP_NOZORDER);
        report->Frame()->SendMessage(WM_COMMAND, kCmdPageHeader, 0);
        Settle(app, 20);
        win::Surface reportShot;
        if (kvtest::Screenshot(&reportShot))
            win::SavePng(reportShot, std::string(KV_SHOT_DIR) + "/kvdesign-report.png");
        Check(Locate(monthly, "PageHdr") != nullptr, "page header of the report");
        bool shown = false;
        kvtest::DialogPlayer player;
        // The steps are queued and started before the command is sent, so they are ready when the
        // dialog opens: the first reads its title and takes a picture, then Escape closes it.
        player.Do([&](HWND dialog) {
            char caption[64] = {};
            GetWindowText(dialog, caption, sizeof caption);
            shown = std::string(caption) == "Sorting And Grouping";
            win::Surface sortShot;
            if (kvtest::Screenshot(&sortShot))
                win::SavePng(sortShot, std::string(KV_SHOT_DIR) + "/kvdesign-sorting.png");
        });
        player.Key(VK_ESCAPE);
        player.Start();
        report->Frame()->SendMessage(WM_COMMAND, kCmdSorting, 0);
        // Finish comes before the check of shown, which stays false if the dialog never came up or
        // had another title.
        if (::testing::AssertionResult played = player.Finish(); !played)
            Check(false, std::string("Sorting and Grouping played: ") + played.message());
        Check(shown, "Sorting and Grouping opened");
    }
    // The frame goes first and its last messages are pumped while the application object can still
    // handle them; ExitInstance follows.
    frame->DestroyWindow();
    win::test::PumpUntilIdle();
    app.ExitInstance();
    std::puts(gFailures ? "FAIL" : "PASS");
    return gFailures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd", "xdotool"}); }
