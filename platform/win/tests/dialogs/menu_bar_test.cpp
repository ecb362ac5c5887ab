// A window's menu bar driven as a user drives it, headless: each row of a
// table is an interaction script (keys, the pointer, the test clock) played
// one step per idle turn of the menu loop, with what the menus show after
// each step: the bar item selected, the open menus and their highlighted
// items ("File: Export > dBASE File"; "Edit" is the bar item selected with
// its menu closed; "-" a menu with nothing highlighted; "" the menus closed),
// and the command the script ends with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/gdi.h"
#include "win/kernel.h"
#include "win/menus.h"
#include "win/user.h"

namespace {

// Plays scripted steps against a real menu loop and compares what came of them. Run or RunHeard
// plays the first step itself and pumps; from then on the loop's idle handler, IdleTurn, records
// the state the last step left and plays the next one. Play turns a step into input, with Target
// finding the point for pointer steps, and Describe turns the bar, the system-menu box and the
// open pop-ups into one line of text. Proc notes the messages and commands the window receives.
// The window procedure and the idle handler take no context of the test, so script, position and
// records are file globals, set anew for each script.
constexpr HINSTANCE kInstance = 0x4568;
// A flat list of nested menus: MF_POPUP goes down a level and MF_END marks the last item of its
// level. "&dBASE File" thus ends Export, "E&xit" ends File, and Help, the last item of the bar, is
// followed by its own items. Code below counts on positions: File is 0 and Edit 1 on the bar, and
// Export is 2 in File.
const MENUITEMTEMPLATE kBar[] = {
    {MF_POPUP, 0, "&File"},
    {0, 100, "&New"},
    {0, 101, "&Open..."},
    {MF_POPUP, 0, "Ex&port"},
    {0, 110, "&CDF File"},
    {MF_END, 111, "&dBASE File"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, 102, "E&xit"},
    {MF_POPUP, 0, "&Edit"},
    {MF_GRAYED, 200, "&Undo"},
    {MF_SEPARATOR, 0, nullptr},
    {0, 201, "Cu&t"},
    {0, 202, "&Copy"},
    {0, 203, "&Clear"},
    {MF_END | MF_GRAYED, 204, "&Paste"},
    {MF_POPUP | MF_END, 0, "&Help"},
    {0, 300, "&Index"},
    {MF_END, 301, "&About"},
};

// The window that the steps, the descriptions and the heard messages refer to. The last test puts
// another window here for a while.
HWND g_frame = 0;
std::vector<std::string> g_commands;
// Points at the fixture's clock and is null outside a test; the "rest" and "wait" steps need it
// set.
win::TestClock* g_clock = nullptr;
std::vector<std::string> g_script, g_seen;
// Index of the next step to play; g_pending says that the step before it has been played but its
// result not yet recorded.
size_t g_next = 0;
bool g_pending = false;
// Colour of the system-menu box at rest, sampled in SetUp. Describe takes another colour to mean
// that the box is selected.
DWORD g_boxPixel = 0;
int g_initMenus = 0;
// What the frame heard of the menus, in order: the loop's start and end,
// each WM_MENUSELECT, and the command given.
std::vector<std::string> g_heard;
std::string HeardSelect(WPARAM wParam, LPARAM lParam);

LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT r;
    // The menu bar's own handling goes first; a message it answers is not recorded below, and r is
    // read only then.
    if (win::DefMenuBarProc(hwnd, msg, wParam, lParam, &r)) return r;
    if (msg == WM_INITMENU) ++g_initMenus;
    if (msg == WM_MENUSELECT) g_heard.push_back(HeardSelect(wParam, lParam));
    if (msg == WM_ENTERMENULOOP) g_heard.push_back("enter " + std::to_string(wParam));
    if (msg == WM_EXITMENULOOP) g_heard.push_back("exit " + std::to_string(wParam));
    // The same text goes to both records: g_commands for Run, and g_heard for RunHeard, where its
    // place after "exit" matters.
    if (msg == WM_COMMAND) {
        g_commands.push_back("command " + std::to_string(wParam));
        g_heard.push_back(g_commands.back());
        return 0;
    }
    // The low four bits of a system command are reserved for the system, hence the mask.
    // SC_KEYMENU has to reach DefWindowProc, as it is the way the keyboard enters the menus. Other
    // commands are noted and stop here, so choosing Close (F060) does not close the frame under
    // the script.
    if (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) != SC_KEYMENU) {
        char text[16];
        // Sixteen bytes hold even eight hex digits: 7 for "system ", 8 digits and the terminator.
        wsprintf(text, "system %04X", static_cast<unsigned>(wParam));
        g_commands.push_back(text);
        g_heard.push_back(text);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Gives the text as a script writes it: "Cu&t" becomes "Cut", and a tab cuts off the shortcut
// behind it.
std::string Visible(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\t') break;
        if (c != '&') out += c;
    }
    return out;
}

std::string ItemName(HMENU menu, int i) {
    // A negative index is a menu with nothing highlighted.
    if (i < 0) return "-";
    // Starts empty, so an item without text, such as a separator, has the name "". The step "move
    // item:" finds the separator that way.
    char text[64] = "";
    GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    return Visible(text);
}

// A WM_MENUSELECT as "menu|item flags": the menu by the bar item that
// drops it ("bar" for the bar itself, "System" for the system menu), the
// item by its text ("-" a separator, "(box)" the system-menu box), then the
// flags besides MF_HILITE; "end" for the menus' end.
std::string HeardSelect(WPARAM wParam, LPARAM lParam) {
    // Flags are in the low word of lParam and the menu's handle in the high word.
    UINT flags = LOWORD(static_cast<DWORD>(lParam));
    HMENU menu = static_cast<HMENU>(HIWORD(static_cast<DWORD>(lParam)));
    // The end is marked by flags 0xFFFF with no menu and no item; a leftover handle or id gives
    // another text and fails the comparison.
    if (flags == 0xFFFF) return menu == 0 && wParam == 0 ? "end" : "end with a menu or item";
    HMENU bar = GetMenu(g_frame), sys = GetSystemMenu(g_frame, FALSE);
    // What cannot be named stays "?", which no expected line contains, so an unknown menu shows up
    // as a mismatch.
    std::string out = menu == bar ? "bar" : menu == sys ? "System" : "?";
    for (int i = 0; i < GetMenuItemCount(bar); ++i)
        if (GetSubMenu(bar, i) == menu) out = ItemName(bar, i);
    // Export hangs below File, not on the bar, so the loop above cannot name it.
    HMENU file = GetSubMenu(bar, 0);
    if (menu == GetSubMenu(file, 2)) out = "Export";
    std::string item = "?";
    // The box has no item of its own: the message gives the system menu as both menu and item.
    if (menu == sys && wParam == static_cast<WPARAM>(sys)) item = "(box)";
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        // For an item with a submenu wParam is the submenu's handle, for others the command id, so
        // the two are looked up differently. Separators are left out of the id search, because
        // they have no command to be known by.
        bool popup = (flags & MF_POPUP) != 0;
        if (popup ? static_cast<WPARAM>(GetSubMenu(menu, i)) == wParam
                  : !(flags & MF_SEPARATOR) && GetMenuItemID(menu, i) == wParam)
            item = ItemName(menu, i);
    }
    // A separator must come with item 0; another value gives "?".
    if (flags & MF_SEPARATOR) item = wParam == 0 ? "-" : "?";
    out += "|" + item;
    // The order of this table is the order of the words in the result. The bar's File item reached
    // by pointer reads "bar|File popup mouse", a grey Undo "Edit|Undo grey mouse".
    static const struct {
        UINT flag;
        const char* name;
    } names[] = {{MF_POPUP, "popup"},      {MF_GRAYED, "grey"},         {MF_DISABLED, "disabled"},
                 {MF_CHECKED, "checked"},  {MF_SEPARATOR, "separator"}, {MF_SYSMENU, "system"},
                 {MF_MOUSESELECT, "mouse"}};
    for (const auto& n : names)
        if (flags & n.flag) out += std::string(" ") + n.name;
    // MF_HILITE is expected, so its absence is what gets written.
    if (!(flags & MF_HILITE)) out += " (not highlighted)";
    return out;
}

// An open pop-up window, the menu it shows and the position highlighted in it, negative for none.
struct Shown {
    HWND hwnd;
    HMENU menu;
    int hot;
};

BOOL CollectPopups(HWND hwnd, LPARAM lParam) {
    char cls[16];
    GetClassName(hwnd, cls, sizeof cls);
    // "#32768" is the class Windows gives its menu windows. Hidden ones are left out, since they
    // are not on the screen.
    if (lstrcmp(cls, "#32768") == 0 && IsWindowVisible(hwnd))
        reinterpret_cast<std::vector<Shown>*>(lParam)->push_back(
            {hwnd, win::MenuOfWindow(hwnd), win::HighlightOfWindow(hwnd)});
    // TRUE keeps the enumeration going to the next window.
    return TRUE;
}

// The order is that of EnumWindows, not of the cascade, so Describe links the pop-ups by their
// menus instead.
std::vector<Shown> OpenPopups() {
    std::vector<Shown> open;
    EnumWindows(CollectPopups, reinterpret_cast<LPARAM>(&open));
    return open;
}

// The system-menu box, in window coordinates.
POINT BoxPoint() {
    // Three pixels inside the frame, with the same frame width used across and down.
    int f = GetSystemMetrics(SM_CXFRAME);
    return POINT{static_cast<int16_t>(f + 3), static_cast<int16_t>(f + 3)};
}

// Whether the box is selected is read from a picture of the window, not from a menu state. The
// mask drops the top byte, so that only the colour is compared.
DWORD BoxPixel() {
    win::Surface shot = win::CaptureWindow(g_frame);
    POINT p = BoxPoint();
    return shot.At(p.x, p.y) & 0xFFFFFF;
}

// Builds the text in three parts: the selected bar item, the box, then the chain of open menus.
// With File selected, Export highlighted in it and its submenu open on the second item, this gives
// "File", then ": Export", then " > dBASE File".
std::string Describe() {
    HMENU bar = GetMenu(g_frame), sys = GetSystemMenu(g_frame, FALSE);
    std::string out;
    for (int i = 0; i < GetMenuItemCount(bar); ++i)
        if (GetMenuState(bar, static_cast<UINT>(i), MF_BYPOSITION) & MF_HILITE) out = ItemName(bar, i);
    // Box and bar item should not be selected together; if they are, the "+" makes it visible in
    // the text.
    if (BoxPixel() != g_boxPixel) out = out.empty() ? "System" : out + "+System";
    std::vector<Shown> open = OpenPopups();
    // The chain from the menu dropped from the bar through each cascade.
    const Shown* level = nullptr;
    for (const Shown& s : open) {
        // The chain starts at a pop-up that is either the system menu or a submenu of the bar.
        bool fromBar = s.menu == sys;
        for (int i = 0; i < GetMenuItemCount(bar); ++i) fromBar = fromBar || GetSubMenu(bar, i) == s.menu;
        if (fromBar) level = &s;
    }
    // Without a first level the bar text stands alone, as for "Edit" with its menu closed. Pop-ups
    // open in spite of that are counted as loose.
    if (!level) return open.empty() ? out : out + " (" + std::to_string(open.size()) + " loose pop-ups)";
    size_t shown = 0;
    for (bool first = true; level; first = false) {
        ++shown;
        out += (first ? ": " : " > ") + ItemName(level->menu, level->hot);
        // A highlighted item without a submenu, or no highlight, gives 0 and ends the chain. So
        // does a submenu that is not open yet, since no pop-up shows it: "File: Export" before the
        // delay is over. level points into open, which must stay unchanged during the walk.
        HMENU sub = level->hot >= 0 ? GetSubMenu(level->menu, level->hot) : 0;
        level = nullptr;
        for (const Shown& s : open)
            if (sub && s.menu == sub) level = &s;
    }
    // A pop-up outside the chain, such as a submenu left behind when its parent moved on, is added
    // to the text and fails the comparison.
    if (shown != open.size()) out += " (" + std::to_string(open.size() - shown) + " loose pop-ups)";
    return out;
}

// Where the pointer goes for "bar:<item>", "item:<item of an open menu>",
// "box" (the system-menu box) and "away" (the frame's client area).
POINT Target(const std::string& where) {
    RECT wr;
    GetWindowRect(g_frame, &wr);
    if (where == "box") return POINT{static_cast<int16_t>(wr.left + BoxPoint().x), static_cast<int16_t>(wr.top + 5)};
    if (where == "away") return win::test::ClientPoint(g_frame, 150, 100);
    // For "item:" alone the name is empty, which matches a separator.
    std::string name = where.substr(where.find(':') + 1);
    if (where.rfind("bar:", 0) == 0) {
        HMENU bar = GetMenu(g_frame);
        for (int i = 0; i < GetMenuItemCount(bar); ++i) {
            RECT rc;
            // The centre of the item, as given by the menu bar's own layout.
            if (ItemName(bar, i) == name && win::MenuBarItemRect(g_frame, i, &rc))
                return POINT{static_cast<int16_t>((rc.left + rc.right) / 2),
                             static_cast<int16_t>((rc.top + rc.bottom) / 2)};
        }
    }
    // An item can be pointed at only while its menu is open, so the script must open the menu
    // first. The first match in the open menus wins.
    for (const Shown& s : OpenPopups()) {
        int n = GetMenuItemCount(s.menu);
        for (int i = 0; i < n; ++i)
            if (ItemName(s.menu, i) == name) {
                RECT rc;
                GetWindowRect(s.hwnd, &rc);
                // The rows are taken as equally high, with 2 pixels of border above and below. A
                // window 104 high with 5 items gives h = 20, and item 2 is hit at 2 + 2 * 20 + 10
                // = 52 from the top.
                int h = (rc.bottom - rc.top - 4) / n;
                return POINT{static_cast<int16_t>(rc.left + 20), static_cast<int16_t>(rc.top + 2 + i * h + h / 2)};
            }
    }
    // Fails the test but lets the script go on, so the rest of its result is still reported.
    ADD_FAILURE() << "nothing to point at for " << where;
    return POINT{0, 0};
}

// Alt is held around the key, so the key arrives as a system key and Alt coming up no longer
// counts as Alt alone.
void WithAlt(UINT vk) {
    win::test::KeyDown(VK_MENU);
    win::test::PressKey(vk);
    win::test::KeyUp(VK_MENU);
}

// Turns one step into input and returns without recording anything; IdleTurn or Run does that
// later. Exact names are tried before prefixes, so "Alt" is the key by itself and "Alt+F" goes on
// to the combinations.
void Play(const std::string& step) {
    static const struct {
        const char* name;
        UINT vk;
    } keys[] = {{"Left", VK_LEFT},  {"Right", VK_RIGHT},  {"Up", VK_UP},   {"Down", VK_DOWN},
                {"Esc", VK_ESCAPE}, {"Enter", VK_RETURN}, {"F10", VK_F10}, {"Alt", VK_MENU}};
    for (const auto& k : keys)
        if (step == k.name) {
            win::test::PressKey(k.vk);
            return;
        }
    if (step == "popup") {
        // The Edit menu as a context menu of the frame's client area.
        POINT at = win::test::ClientPoint(g_frame, 60, 40);
        // The menu still belongs to the bar and is merely shown here. TrackPopupMenu is modal in
        // Windows, so later steps can be played by IdleTurn before this call returns.
        TrackPopupMenu(GetSubMenu(GetMenu(g_frame), 1), TPM_LEFTALIGN, at.x, at.y, 0, g_frame, nullptr);
        return;
    }
    if (step == "Alt+Space") return WithAlt(VK_SPACE);
    // The fifth character is used as the key code, so it must be a capital: the codes of letter
    // keys are their capital letters in ASCII.
    if (step.rfind("Alt+", 0) == 0 && step.size() == 5) return WithAlt(static_cast<UINT>(step[4]));
    // A single letter is typed as text, the way a user chooses an item in an open menu.
    if (step.size() == 1) return win::test::Type(step);
    if (step == "rest") return g_clock->Advance(win::kMenuShowDelay);
    // Milliseconds of the test clock, so no real time passes. The number must follow "wait "
    // directly, since std::stoul throws on other text.
    if (step.rfind("wait ", 0) == 0) return g_clock->Advance(static_cast<DWORD>(std::stoul(step.substr(5))));
    if (step.rfind("move ", 0) == 0) return win::test::MouseMove(Target(step.substr(5)));
    // The pointer moves before the button goes down, so that the press comes from where the
    // pointer already is. The button stays down until a "release" step, which makes the drag
    // possible.
    if (step.rfind("press ", 0) == 0) {
        POINT pt = Target(step.substr(6));
        win::test::MouseMove(pt);
        return win::test::MouseDown(pt);
    }
    if (step.rfind("release ", 0) == 0) {
        // Found before the button goes up, while the menu with the item is still open.
        POINT pt = Target(step.substr(8));
        win::test::MouseMove(pt);
        return win::test::MouseUp(pt);
    }
    if (step.rfind("click ", 0) == 0) {
        POINT pt = Target(step.substr(6));
        win::test::MouseMove(pt);
        return win::test::Click(pt);
    }
    // An unknown step fails the test, yet counts as played and gets its line in g_seen.
    ADD_FAILURE() << "no such step: " << step;
}

// One step per idle turn of the menu loop: what the last step left is
// recorded first.
bool IdleTurn() {
    // Recording waits for the idle turn because the input of a step takes effect only once the
    // loop has worked through it.
    if (g_pending) {
        g_seen.push_back(Describe());
        g_pending = false;
    }
    // False tells the loop that there is nothing left to do.
    if (g_next >= g_script.size()) return false;
    // g_next moves on before Play runs, so a step that starts a loop of its own does not play
    // itself again.
    Play(g_script[g_next++]);
    g_pending = true;
    return true;
}

// One script with its expected results: seen has one text for each step, and commands is empty
// where the menus are left without a choice.
struct Row {
    const char* what;
    std::vector<std::string> steps;
    std::vector<std::string> seen;
    std::vector<std::string> commands;
};

class MenuBarTest : public ::testing::Test {
protected:
    // Builds a fresh frame and menu for each test. The resource is registered before LoadMenu asks
    // for it, and the box's colour is taken while nothing is selected. The idle handler comes
    // last, so that the pumping here plays no steps.
    void SetUp() override {
        win::test::ResetWindowSystem();
        WNDCLASS wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = kInstance;
        wc.lpszClassName = "BarHost";
        RegisterClass(&wc);
        win::RegisterResource(kInstance, RT_MENU, MAKEINTRESOURCE(3), kBar, sizeof kBar);
        g_frame = CreateWindow("BarHost", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 400, 300, 0,
                               LoadMenu(kInstance, MAKEINTRESOURCE(3)), kInstance, nullptr);
        SetFocus(g_frame);
        win::test::PumpUntilIdle();
        g_boxPixel = BoxPixel();
        g_clock = &clock_;
        win::RunMenusHeadless(true);
        win::SetIdleHandler(&IdleTurn);
    }
    // The handler is taken off first, so that nothing is played while the windows go away. The
    // pointer to the clock is cleared because the clock dies with the fixture.
    void TearDown() override {
        win::SetIdleHandler(nullptr);
        win::RunMenusHeadless(false);
        g_clock = nullptr;
        win::test::ResetWindowSystem();
    }
    // Needs at least one step. Rows of one test share the window, so a row must leave the menus
    // closed, which the last checks make sure of.
    void Run(const Row& row) {
        SCOPED_TRACE(row.what);
        g_script = row.steps;
        // Set before the first step is played, since that step may already start the loop and with
        // it IdleTurn.
        g_next = 1;
        g_seen.clear();
        g_commands.clear();
        // The first step starts the menus from the window; the loop plays the rest.
        Play(row.steps.front());
        // The first step's result is still to be recorded, which the first idle turn does.
        g_pending = true;
        win::test::PumpUntilIdle();
        // The last step usually closes the menus, and the loop may then end without another idle
        // turn, so its result is picked up here.
        if (g_pending) g_seen.push_back(Describe());
        g_pending = false;
        // Comes out short if the menus closed before the script was over.
        EXPECT_EQ(g_next, row.steps.size()) << "steps left unplayed";
        EXPECT_EQ(g_seen, row.seen);
        EXPECT_EQ(g_commands, row.commands);
        EXPECT_TRUE(OpenPopups().empty());
        EXPECT_EQ(Describe(), "") << "the bar shows nothing selected afterwards";
        // Time moves on, so that the next row's first click is no double click.
        clock_.Advance(2000);
    }
    // A script's WM_MENUSELECT sequence, with the menu loop's start and end
    // and the command, as the frame heard them.
    void RunHeard(const char* what, const std::vector<std::string>& steps, const std::vector<std::string>& heard) {
        SCOPED_TRACE(what);
        g_script = steps;
        g_next = 1;
        g_seen.clear();
        g_commands.clear();
        // Emptied here and not in Run, which does not look at this record.
        g_heard.clear();
        Play(steps.front());
        g_pending = true;
        win::test::PumpUntilIdle();
        // Dropped without a description, as only the messages count here. Left set, it would make
        // the next script begin with a stale record.
        g_pending = false;
        EXPECT_EQ(g_next, steps.size()) << "steps left unplayed";
        EXPECT_EQ(g_heard, heard);
        EXPECT_TRUE(OpenPopups().empty());
        clock_.Advance(2000);
    }
    // A member, so it outlives TearDown. Menu delays and double clicks are timed by it, and
    // scripts move it on through g_clock.
    win::TestClock clock_;
};

TEST_F(MenuBarTest, KeysMoveAlongTheBarAndThroughItsMenus) {
    // In the third row Edit holds Undo (0, grey), a separator (1), Cut (2), Copy (3), Clear (4)
    // and Paste (5, grey). Up from 2 passes 1 and 0, wraps, passes 5 and lands on 4; Down from 4
    // comes back to 2 the same way. In the letter row "c" fits Copy and Clear but not Cut, whose
    // underlined letter is t.
    const Row rows[] = {
        {"Alt alone selects the bar; Left and Right move along it, wrapping through the system menu; Down opens "
         "the menu, Escape steps back",
         {"Alt", "Right", "Right", "Right", "Right", "Left", "Down", "Esc", "Esc"},
         {"File", "Edit", "Help", "System", "File", "System", "System: Move", "System", ""},
         {}},
        {"Alt with a letter opens its menu with the first item highlighted; Right on an item with a submenu opens "
         "it, Left closes only the submenu; Right and Left elsewhere open the neighbouring menus, wrapping",
         {"Alt+F", "Down", "Down", "Right", "Left", "Right", "Right", "Right", "Right", "Right", "Left", "Left", "Esc",
          "Esc"},
         {"File: New", "File: Open...", "File: Export", "File: Export > CDF File", "File: Export",
          "File: Export > CDF File", "Edit: Cut", "Help: Index", "System: Move", "File: New", "System: Move",
          "Help: Index", "Help", ""},
         {}},
        {"Up and Down pass separators and grey items, wrapping at the ends",
         {"Alt+E", "Up", "Down", "Down", "Down", "Down", "Enter"},
         {"Edit: Cut", "Edit: Clear", "Edit: Cut", "Edit: Copy", "Edit: Clear", "Edit: Cut", ""},
         {"command 201"}},
        {"In an open menu a letter chooses its item; a letter two items share steps between them; a grey item's "
         "letter does nothing",
         {"Alt+E", "c", "c", "c", "p", "t"},
         {"Edit: Cut", "Edit: Copy", "Edit: Clear", "Edit: Copy", "Edit: Copy", ""},
         {"command 201"}},
        {"A submenu's letter opens it; a letter in it chooses",
         {"Alt+F", "p", "d"},
         {"File: New", "File: Export > CDF File", ""},
         {"command 111"}},
        {"F10 selects the bar; a letter opens the menu it underlines; Escape goes back to the bar; the letter of "
         "another item opens that",
         {"F10", "e", "Esc", "h", "a"},
         {"File", "Edit: Cut", "Edit", "Help: Index", ""},
         {"command 301"}},
        {"Alt pressed again, or F10, leaves the menus", {"Alt+H", "Alt"}, {"Help: Index", ""}, {}},
        {"F10 with the bar selected leaves it", {"F10", "Right", "F10"}, {"File", "Edit", ""}, {}},
        {"Alt with Space opens the system menu; its choice is a system command; Right goes on to the bar",
         {"Alt+Space", "Right", "Left", "Down", "Down", "Enter"},
         {"System: Move", "File: New", "System: Move", "System: Size", "System: Minimize", ""},
         {"system F020"}},
    };
    for (const Row& row : rows) Run(row);
}

TEST_F(MenuBarTest, ThePointerOpensMenusAcrossTheBarAndSubmenusWhereItRests) {
    // A menu opened by pointer shows "-" where one opened by key has its first item highlighted.
    // The waits bracket the show delay: the submenu is still closed after 300 and open after 200 +
    // 200, so a delay of 300 or less, or of more than 400, would break these rows.
    const Row rows[] = {
        {"A click opens a menu with nothing highlighted; the pointer moving across the bar opens the menu under "
         "it, the system menu's box too, whose choice is a system command",
         {"click bar:File", "move bar:Edit", "move bar:Help", "move bar:File", "move item:Open...", "move box",
          "move item:Close", "click item:Close"},
         {"File: -", "Edit: -", "Help: -", "File: -", "File: Open...", "System: -", "System: Close", ""},
         {"system F060"}},
        {"A submenu opens once the pointer has rested on its item for the show delay, and its item is chosen with "
         "a click",
         {"click bar:File", "move item:Export", "wait 200", "wait 200", "move item:dBASE File",
          "click item:dBASE File"},
         {"File: -", "File: Export", "File: Export", "File: Export > -", "File: Export > dBASE File", ""},
         {"command 111"}},
        {"The pointer moving off before the delay keeps the submenu closed; another item of the parent closes an "
         "open submenu; a click on the open menu's bar item closes the menus",
         {"click bar:File", "move item:Export", "wait 300", "move item:Open...", "rest", "move item:Export", "rest",
          "move item:New", "click bar:File"},
         {"File: -", "File: Export", "File: Export", "File: Open...", "File: Open...", "File: Export",
          "File: Export > -", "File: New", ""},
         {}},
        {"With the bar selected by F10 a click opens the menu clicked; a click away closes the menus without a "
         "command",
         {"F10", "click bar:Help", "click away"},
         {"File", "Help: -", ""},
         {}},
        {"A press on File dragged across the bar and down into a menu chooses the item it is let go on",
         {"press bar:File", "move bar:Edit", "move item:Copy", "release item:Copy"},
         {"File: -", "Edit: -", "Edit: Copy", ""},
         {"command 202"}},
        {"After a click the keys go on from there: Right opens the next menu with its first item highlighted",
         {"click bar:File", "Right", "Down", "Enter"},
         {"File: -", "Edit: Cut", "Edit: Copy", ""},
         {"command 202"}},
        {"Keys and the pointer together: a submenu opened by resting is left with Left and entered with Right",
         {"Alt+F", "move item:Export", "rest", "Right", "Left", "Esc", "Esc"},
         {"File: New", "File: Export", "File: Export > -", "File: Export > CDF File", "File: Export", "File", ""},
         {}},
    };
    for (const Row& row : rows) Run(row);
}

TEST_F(MenuBarTest, AGreyMenuOfTheBarIsSelectedOnTheWayButDoesNotOpen) {
    // Greys Edit by its position on the bar. SetUp loads the menu anew, so other tests do not see
    // it.
    EnableMenuItem(GetMenu(g_frame), 1, MF_BYPOSITION | MF_GRAYED);
    // "Edit" without a colon means selected with no menu open. In the second row the first Escape
    // on the grey item changes nothing to be seen: the bar stays selected, and the second one
    // leaves it. The neighbours still open by themselves, which shows that the menus were kept
    // down on the way.
    const Row rows[] = {
        {"The keys pass the grey Edit with the menus kept down",
         {"Alt+F", "Right", "Right", "Left", "Left", "Esc", "Esc"},
         {"File: New", "Edit", "Help: Index", "Edit", "File: New", "File", ""},
         {}},
        {"So does the pointer; Enter on the grey menu does nothing",
         {"click bar:File", "move bar:Edit", "move bar:Help", "move bar:Edit", "Enter", "Esc", "Esc"},
         {"File: -", "Edit", "Help: -", "Edit", "Edit", "Edit", ""},
         {}},
    };
    for (const Row& row : rows) Run(row);
}

// Alt with another key, or a click between, is not Alt alone: the bar is
// not selected when it comes up.
TEST_F(MenuBarTest, AltWithAnotherKeyDoesNotSelectTheBar) {
    // With no steps IdleTurn returns false at once, so no script interferes with the keys pressed
    // here.
    g_script.clear();
    g_next = 0;
    g_initMenus = 0;
    win::test::PressKey(VK_MENU);
    win::test::PumpUntilIdle();
    // Shows that the counter does respond to Alt alone; without this the 0 at the end would prove
    // nothing.
    EXPECT_EQ(g_initMenus, 1) << "Alt alone enters the menus";
    // From here on the counter covers the two cases that must not enter the menus.
    g_initMenus = 0;
    win::test::KeyDown(VK_MENU);
    win::test::KeyDown(VK_SHIFT);
    win::test::KeyUp(VK_SHIFT);
    win::test::KeyUp(VK_MENU);
    win::test::PumpUntilIdle();
    // Also depends on the first visit to the menus having ended by now.
    EXPECT_EQ(Describe(), "");
    win::test::KeyDown(VK_MENU);
    win::test::Click(win::test::ClientPoint(g_frame, 150, 100));
    win::test::KeyUp(VK_MENU);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Describe(), "");
    // Catches a menu loop that was entered and left again, which the empty descriptions above
    // would miss.
    EXPECT_EQ(g_initMenus, 0);
}

// The frame hears of each change of the highlight, with the item's command
// (or its pop-up) and its kind and state, and of the menus' end before the
// command chosen.
TEST_F(MenuBarTest, TheOwnerHearsOfEachHighlightAndOfTheMenusEnd) {
    // Puts a check mark on Copy, found by its id in the submenu, so that the expected lines carry
    // "checked" wherever Copy is highlighted.
    CheckMenuItem(GetMenu(g_frame), 202, MF_BYCOMMAND | MF_CHECKED);
    struct Case {
        const char* what;
        std::vector<std::string> steps, heard;
    };
    // A message comes when the highlight changes, not for each step: "rest" adds none, and a click
    // on Copy after moving there adds none either. The number after "enter" and "exit" is 0 for
    // the menus of a window and 1 for a pop-up of the program's own. A chosen command comes last,
    // after "end" and "exit".
    const Case cases[] = {
        {"Keys: a letter opens File at New; Down passes the separator; Right enters Export; Enter chooses",
         {"Alt+F", "Down", "Down", "Right", "Down", "Enter"},
         {"enter 0", "bar|File popup", "File|New", "File|Open...", "File|Export popup", "Export|CDF File",
          "Export|dBASE File", "end", "exit 0", "command 111"}},
        {"Keys along the bar: each bar item, then the first item of its menu; Escape goes back to the bar item, "
         "then ends the menus without a command",
         {"Alt+E", "Down", "Right", "Right", "Down", "Esc", "Esc"},
         {"enter 0", "bar|Edit popup", "Edit|Cut", "Edit|Copy checked", "bar|Help popup", "Help|Index",
          "System|(box) popup system", "System|Move system", "System|Size system", "System|(box) popup system", "end",
          "exit 0"}},
        {"F10 selects the bar: Right moves along it, Escape ends",
         {"F10", "Right", "Esc"},
         {"enter 0", "bar|File popup", "bar|Edit popup", "end", "exit 0"}},
        {"The pointer: a click opens File with its item highlighted; the items it passes, grey and separators "
         "too, and a submenu that opened where it rested",
         {"click bar:File", "move item:Open...", "move item:", "move item:Export", "rest", "move item:dBASE File",
          "move bar:Edit", "move item:Undo", "move item:Copy", "click item:Copy"},
         {"enter 0", "bar|File popup mouse", "File|Open... mouse", "File|- separator mouse", "File|Export popup mouse",
          "Export|dBASE File mouse", "bar|Edit popup mouse", "Edit|Undo grey mouse", "Edit|Copy checked mouse", "end",
          "exit 0", "command 202"}},
        {"Back from a submenu to its parent: the parent's item the pointer goes to; a click away ends the menus",
         {"click bar:File", "move item:Export", "rest", "move item:CDF File", "move item:New", "click away"},
         {"enter 0", "bar|File popup mouse", "File|Export popup mouse", "Export|CDF File mouse", "File|New mouse",
          "end", "exit 0"}},
        {"Keys close a submenu: its parent's item is highlighted again",
         {"Alt+F", "p", "Left", "Esc", "Esc"},
         {"enter 0", "bar|File popup", "File|New", "File|Export popup", "Export|CDF File", "File|Export popup",
          "bar|File popup", "end", "exit 0"}},
        {"A context menu: the loop's start and end say so; the end comes before the command it posts",
         {"popup", "Down", "move item:Clear", "Up", "Enter"},
         {"enter 1", "Edit|Cut", "Edit|Clear mouse", "Edit|Copy checked", "end", "exit 1", "command 202"}},
        {"A context menu left with Escape ends with nothing chosen",
         {"popup", "Down", "Esc"},
         {"enter 1", "Edit|Cut", "end", "exit 1"}},
    };
    for (const Case& c : cases) RunHeard(c.what, c.steps, c.heard);
}

// A window without a menu bar: its system menu runs a loop of its own, as
// the bar's does (not a pop-up of the program's own), its items marked as
// the system menu's.
TEST_F(MenuBarTest, TheSystemMenuOfAWindowWithoutABarIsHeardToo) {
    // Kept so that it can be put back: Proc's helpers, Target and Describe work on whatever
    // g_frame names.
    HWND frame = g_frame;
    g_frame = CreateWindow("BarHost", "Tool", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 60, 60, 200, 150, 0,
                           0, kInstance, nullptr);
    // Keys go to the window with the focus, which until now was the first frame. g_boxPixel is not
    // sampled again for this window, which does no harm with RunHeard, as it compares no
    // descriptions.
    SetFocus(g_frame);
    win::test::PumpUntilIdle();
    // It opens with nothing highlighted: the owner hears nothing until Down.
    RunHeard(
        "Alt+Space opens it; Down highlights Move, then goes on past the grey items to Close; Enter gives "
        "the system command",
        {"Alt+Space", "Down", "Down", "Enter"},
        {"enter 0", "System|Move system", "System|Close system", "end", "exit 0", "system F060"});
    // Destroyed while g_frame still names it, then the fixture's own frame is put back.
    DestroyWindow(g_frame);
    g_frame = frame;
}

}  // namespace
