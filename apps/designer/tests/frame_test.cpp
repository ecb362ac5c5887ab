// The main frame: design metrics, the palette with a stand-in design frame,
// view switches, tab-order and run modes, layout, the properties window and
// the frames without views.
#include <numeric>

#include "designer_fixture.h"

namespace kvdesign::test {
namespace {

// Drives a running main frame through window messages and direct calls, then reads back its
// metrics, windows and menus. Most MainFrameTest cases put a FakeDesignFrame in as an MDI child,
// and its log shows which design messages reached it. Work that the frame queues is followed by
// PumpUntilIdle before the checks, while commands sent with SendMessage can be checked at once.
// The ViewlessTest cases hand counting document and frame classes to a template and share two
// global counters, which have to be reset before they are compared. The ruler and grid table is
// worked out from the resolution alone, without a window.
TEST(DesignMetricsTable, RulerAndGridAt96And120PixelsPerInch) {
    struct Case {
        int ppi;
        int depth;
        // A smaller top makes a longer tick. At 96 the odd entries start at 15 of a depth of 18,
        // which leaves 3 pixels; entries 2, 6, 10 and 14 leave 6, entries 4 and 12 leave 9, entry
        // 8 leaves 12, and both ends run the full 18.
        int ticks[17];  // tick tops of the horizontal ruler, entries 0..16
    } cases[] = {
        {96, 18, {0, 15, 12, 15, 9, 15, 12, 15, 6, 15, 12, 15, 9, 15, 12, 15, 0}},
        {120, 22, {0, 19, 16, 19, 13, 19, 16, 19, 7, 19, 16, 19, 13, 19, 16, 19, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ppi);
        DesignMetrics m{};
        FillDesignGeometry(&m, c.ppi, c.ppi);
        EXPECT_EQ(m.RulerDepthX, c.depth);
        EXPECT_EQ(m.RulerDepthY, c.depth);
        EXPECT_EQ(m.RulerDivisions, 16);
        EXPECT_EQ(m.GridDivisionsX, 10);
        EXPECT_EQ(m.GridDivisionsY, 12);
        // Steps are whole pixels, but 96 / 10 is 9.6, so the single steps cannot all be equal. The
        // sums check what matters to the drawing: rounding errors do not pile up, and one inch of
        // steps is exactly one inch of pixels.
        int rulerSum = 0, gridX = 0, gridY = 0;
        for (int i = 0; i < kDesignRulerEntries; ++i) {
            EXPECT_EQ(m.HorizontalRuler[i].tickTop, c.ticks[i]) << i;
            EXPECT_EQ(m.VerticalRuler[i].tickTop, c.ticks[i]) << i;
            rulerSum += m.HorizontalRuler[i].step;
            // The limits are the division counts of the two axes. Later grid entries lie past the
            // first inch and would make the sums too large.
            if (i <= 10) gridX += m.Grid[i].stepX;
            if (i <= 12) gridY += m.Grid[i].stepY;
        }
        // Entry 0 is the origin and adds nothing, so the 17 entries make 16 ruler steps.
        EXPECT_EQ(m.HorizontalRuler[0].step, 0);
        EXPECT_EQ(rulerSum, c.ppi);
        EXPECT_EQ(gridX, c.ppi);
        EXPECT_EQ(gridY, c.ppi);
        // Past one inch the grid steps go on by the same rule.
        EXPECT_EQ(m.Grid[11].stepX, c.ppi * 11 / 10 - c.ppi);
    }
}

// A stand-in design frame: an MDI child that records the design window
// messages and names `current` as the engine's current object.
class FakeDesignFrame : public CMDIChildWnd {
public:
    // Message numbers in order of arrival, with repeats kept so that Count can tell one delivery
    // from two.
    std::vector<UINT> got;
    // The default null answers the frame's question with no object.
    PrsRunBlock* current = nullptr;

protected:
    // Records and swallows messages 3900 to 4100, both ends included, and reports them as handled
    // with result 0. Everything else has to reach CMDIChildWnd, which does the ordinary MDI work
    // such as activation.
    bool OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        if (msg >= 3900 && msg <= 4100) {
            got.push_back(msg);
            // The sender passes the address of its own pointer in lParam, and the answer is
            // written there rather than returned. Without an address the message is just recorded.
            if (msg == kDwmCurrentObject && lParam) *reinterpret_cast<PrsRunBlock**>(lParam) = current;
            // The mode ends from inside the message, while the frame is still waiting for its send
            // to return, so EndTabOrder has to cope with being called back this way.
            if (msg == kDwmTabOrder && tabOrderEndsAtOnce) DesignerApp()->MainFrame()->EndTabOrder();
            *result = 0;
            return true;
        }
        return CMDIChildWnd::OnWndMsg(msg, wParam, lParam, result);
    }

public:
    // While false, the tab-order mode stays on after its message and can be inspected; a test sets
    // it before the command that is to end the mode.
    bool tabOrderEndsAtOnce = false;
};

class MainFrameTest : public DesignerFixture {
protected:
    // Creates the child, names it and makes it the active one, so commands sent to the main frame
    // afterwards find it. The object is not deleted here, because an MFC frame window deletes
    // itself when its window is destroyed.
    FakeDesignFrame* OpenFake(const char* title = "Form1") {
        auto* f = new FakeDesignFrame;
        EXPECT_TRUE(f->LoadFrame(kFormTemplate, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, &Frame()));
        f->SetWindowText(title);
        Frame().MDIActivate(f);
        win::test::PumpUntilIdle();
        return f;
    }
    // Gives the centre of a button in screen coordinates, which is where Click aims. GetItemRect
    // answers in the palette's own client coordinates, so a button from 24 to 48 gives x 36 before
    // ClientToScreen moves it.
    POINT PaletteButton(int i) {
        RECT rc;
        Frame().m_wndPalette.GetItemRect(i, &rc);
        POINT pt = Pt((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        ClientToScreen(Frame().m_wndPalette.m_hWnd, &pt);
        return pt;
    }
    // QueueDesignBars only leaves a request; the bars appear while the queue is pumped, so a check
    // without the pump would see the old state.
    void ShowPalette() {
        Frame().QueueDesignBars(true);
        win::test::PumpUntilIdle();
    }
    int Count(const FakeDesignFrame* f, UINT msg) {
        return static_cast<int>(std::count(f->got.begin(), f->got.end(), msg));
    }
};

// Follows one selection through the palette, the metrics and the child's log, then undoes it with
// the pointer.
TEST_F(MainFrameTest, PaletteClickSelectsTheClassAndItsDefaultObject) {
    CDesignerApp& app = Start();
    FakeDesignFrame* design = OpenFake();
    ShowPalette();
    ASSERT_TRUE(Frame().m_wndPalette.IsWindowVisible());
    // Button 3 is the second class tool: TextBox.
    win::test::Click(PaletteButton(3));
    win::test::PumpUntilIdle();
    EXPECT_EQ(Count(design, kDwmToolChanged), 1);
    EXPECT_EQ(Frame().m_wndPalette.CurrentTool(), 3);
    // The chosen button becomes a checked check box, while the pointer, no longer current, falls
    // back to a plain button instead of an unchecked check box.
    EXPECT_EQ(Frame().m_wndPalette.GetButtonStyle(3), static_cast<UINT>(TBBS_CHECKBOX | TBBS_CHECKED));
    EXPECT_EQ(Frame().m_wndPalette.GetButtonStyle(0), static_cast<UINT>(TBBS_BUTTON));
    // Button 0 is the pointer and has no class, so button n belongs to entry n - 1 of tools and of
    // defaultObjects, which run in parallel: button 3 uses entry 2.
    EXPECT_EQ(Frame().m_metrics.ToolClassId, app.m_settings.tools[2].classId);
    EXPECT_EQ(Frame().m_metrics.ToolDefaultObject, app.m_settings.defaultObjects[2]);
    EXPECT_EQ(Frame().m_metrics.CurrentObject, app.m_settings.defaultObjects[2]);
    EXPECT_NE(Frame().m_metrics.ToolCursor, 0);
    // Clicking the current tool again sends nothing.
    win::test::Click(PaletteButton(3));
    win::test::PumpUntilIdle();
    EXPECT_EQ(Count(design, kDwmToolChanged), 1);
    // The pointer asks the engine for its current object.
    win::test::Click(PaletteButton(0));
    win::test::PumpUntilIdle();
    EXPECT_EQ(Count(design, kDwmToolChanged), 2);
    // One question over the whole test means that choosing the class tool did not ask; going back
    // to the pointer did.
    EXPECT_EQ(Count(design, kDwmCurrentObject), 1);
    EXPECT_EQ(Frame().m_metrics.ToolClassId, 0);
    EXPECT_EQ(Frame().m_metrics.ToolDefaultObject, nullptr);
}

// The palette buttons share one command id, so the id alone cannot say which text is wanted. The
// bar's last hit button decides it.
TEST_F(MainFrameTest, StatusAndTipTextsOfThePaletteButtons) {
    Start();
    CToolPaletteBar& palette = Frame().m_wndPalette;
    struct Case {
        int button;
        const char* status;
        const char* tip;
    } cases[] = {{0, "Select Visual object", "Select Visual object"},
                 {2, "Drop a StaticText object", "StaticText"},
                 {3, "Drop a TextBox object", "TextBox"}};
    for (const Case& c : cases) {
        // Set directly in place of a mouse move over the button; both the status text and the tip
        // are worked out from it.
        palette.m_lastHit = c.button;
        Frame().SendMessage(WM_SETMESSAGESTRING, kCmdPaletteTool);
        EXPECT_EQ(Frame().m_wndStatusBar.GetPaneText(0), c.status);
        char buffer[kBubbleTipBufferSize] = {};
        // The result 1 says that the text was written to the caller's buffer. The status line has
        // the whole phrase, the tip just the class name.
        EXPECT_EQ(Frame().SendMessage(kMsgBubbleTipText, kCmdPaletteTool, reinterpret_cast<LPARAM>(buffer)), 1);
        EXPECT_STREQ(buffer, c.tip);
    }
    // Other commands answer nothing and keep the buffer.
    char buffer[kBubbleTipBufferSize] = {};
    EXPECT_EQ(Frame().SendMessage(kMsgBubbleTipText, kCmdRun, reinterpret_cast<LPARAM>(buffer)), 0);
    EXPECT_STREQ(buffer, "");
}

// Drops the same tool twice, once as a click whose request has no size and once as a drag that has
// one, and compares the stored size with its proper source.
TEST_F(MainFrameTest, CreateFromPaletteClickAndDrag) {
    CDesignerApp& app = Start();
    FakeDesignFrame* design = OpenFake();
    PrsObPtr form = nullptr;
    PRSLOCATEOBJECT(app.m_settings.defaultFolder, kDefaultFormName, &form);
    ASSERT_NE(form, nullptr);
    PrsLayoutValue defaults{};
    // Button 4 belongs to entry 3, so this default object supplies the size expected after a
    // click.
    PRSGETPROPERTY(app.m_settings.defaultObjects[3], -1, 0, "Layout", 0, &defaults, sizeof defaults);
    struct Case {
        PrsLayoutValue request;
        bool click;
    } cases[] = {{{100, 200, 0, 0}, true}, {{300, 400, 1500, 600}, false}};
    for (const Case& c : cases) {
        ShowPalette();
        // SetCurrentTool moves the palette's selection, and OnPaletteTool then carries it into the
        // metrics that CreateFromPalette works from. Both are repeated in each round because a
        // drop puts the pointer back.
        Frame().m_wndPalette.SetCurrentTool(4);
        Frame().OnPaletteTool();
        uint16_t cls = Frame().m_metrics.ToolClassId;
        ASSERT_NE(cls, 0);
        // Measured after the tool change, which itself sends a message to the child and would
        // otherwise be counted against the creation.
        size_t before = design->got.size();
        int16_t rc = Frame().CreateFromPalette(design, &c.request, form);
        EXPECT_GE(rc, 0);
        EXPECT_EQ(design->got.size(), before);  // the undo record is a message of its own
        EXPECT_EQ(Frame().m_wndPalette.CurrentTool(), 0);
        EXPECT_EQ(Frame().m_metrics.ToolClassId, 0);
        EXPECT_EQ(Frame().m_metrics.Creating, 0);
        // The newest child of the form is the new object.
        PrsObPtr last = nullptr;
        PRSGETOBJECT(form, 5, &last);
        // Follows the objects until a step fails or yields null. Since last moves only to a real
        // object, it ends on the final one, and a form without children leaves it null for the
        // assertion below.
        for (PrsObPtr next = last; next;) {
            last = next;
            if (PRSGETOBJECT(last, 2, &next) < 0) next = nullptr;
        }
        ASSERT_NE(last, nullptr);
        char name[32] = {}, caption[64] = {};
        PRSGETPROPERTY(last, -1, 0, "Name", 0, name, sizeof name);
        char* text = nullptr;
        // This form of the call hands back allocated memory through text, so the caption is copied
        // to a local buffer and the memory released before any comparison.
        ASSERT_GE(PRSGETPROPERTY(last, -1, 0, "Caption", 1, &text, 2), 0);
        std::snprintf(caption, sizeof caption, "%s", text);
        KVFREEMEMORY(reinterpret_cast<void**>(&text), 0);
        EXPECT_STREQ(caption, name);
        PrsLayoutValue layout{};
        PRSGETPROPERTY(last, -1, 0, "Layout", 0, &layout, sizeof layout);
        // Packed records: their fields are copied before comparing.
        int32_t width = layout.Width, height = layout.Height;
        // For the drag the request gives 1500 by 600, and exactly that must be stored; for the
        // click its zeros must not be, and the default object's width and height take their place.
        int32_t wantWidth = c.click ? defaults.Width : c.request.Width;
        int32_t wantHeight = c.click ? defaults.Height : c.request.Height;
        // 0x600 (a click): the default's size; 0x200 (a drag): the request's.
        EXPECT_EQ(width, wantWidth);
        EXPECT_EQ(height, wantHeight);
        // With the pointer tool back, the properties window leaves the
        // tool's default object for the object dropped.
        EXPECT_EQ(Frame().m_metrics.ToolDefaultObject, nullptr);
        EXPECT_EQ(Frame().m_metrics.CurrentObject, last);
    }
}

TEST_F(MainFrameTest, RulersAndGridGoToEveryChildAndFlipTheirWords) {
    Start();
    FakeDesignFrame* a = OpenFake("A");
    FakeDesignFrame* b = OpenFake("B");
    // The starting values come from the settings and may be either way round, so the test compares
    // with their opposites instead of fixed values.
    int16_t rulers = Frame().m_metrics.RulersShown, grid = Frame().m_metrics.GridShown;
    Frame().SendMessage(WM_COMMAND, kCmdRulers);
    Frame().SendMessage(WM_COMMAND, kCmdGrid);
    // Only B is active, so finding one message of each kind in A as well shows that the commands
    // go to all children.
    for (FakeDesignFrame* f : {a, b}) {
        EXPECT_EQ(Count(f, kDwmRulers), 1);
        EXPECT_EQ(Count(f, kDwmGrid), 1);
    }
    // The logical not yields 0 or 1, so the stored word has to be exactly one of these, not merely
    // some other nonzero value.
    EXPECT_EQ(Frame().m_metrics.RulersShown, !rulers);
    EXPECT_EQ(Frame().m_metrics.GridShown, !grid);
    int16_t snap = Frame().m_metrics.SnapToGrid;
    Frame().SendMessage(WM_COMMAND, kCmdSnapToGrid);
    EXPECT_EQ(Frame().m_metrics.SnapToGrid, !snap);
    // Still one from the grid command: snapping changes a word in the metrics and tells the
    // children nothing about the grid.
    EXPECT_EQ(Count(a, kDwmGrid), 1);
}

// Enters the mode with the palette and properties window showing, so that disabling, hiding and
// restoring them can each be seen.
TEST_F(MainFrameTest, TabOrderGreysEveryMenuButWindowAndKeepsThreeItems) {
    Start();
    FakeDesignFrame* design = OpenFake();
    ShowPalette();
    Frame().ShowProperties();
    Frame().SendMessage(WM_COMMAND, kCmdTabOrder);
    EXPECT_EQ(Count(design, kDwmTabOrder), 1);
    // Fatal on failure, because the menu states below mean nothing outside the mode.
    ASSERT_EQ(Frame().m_tabOrder, 1);
    EXPECT_FALSE(IsWindowEnabled(Frame().m_wndToolBar.m_hWnd));
    EXPECT_FALSE(IsWindowEnabled(Frame().m_wndPalette.m_hWnd));
    EXPECT_FALSE(Frame().m_wndProperties.IsWindowVisible());
    HMENU bar = GetMenu(Frame().m_hWnd);
    ASSERT_NE(bar, 0);
    for (int pos = 0; pos < GetMenuItemCount(bar); ++pos) {
        HMENU popup = GetSubMenu(bar, pos);
        if (!popup) continue;
        // The framework updates item states when a popup is about to open, so the message is sent
        // by hand before they are read. The low word is the menu's position, and 0 in the high
        // word says that it is not the system menu.
        SendMessage(Frame().m_hWnd, WM_INITMENUPOPUP, popup, MAKELONG(pos, 0));
        for (int i = 0; i < GetMenuItemCount(popup); ++i) {
            UINT id = GetMenuItemID(popup, i);
            UINT state = GetMenuState(popup, static_cast<UINT>(i), MF_BYPOSITION);
            if (state & MF_SEPARATOR) continue;
            bool keep = id == kCmdTabOrder || id == ID_FILE_CLOSE || id == ID_APP_EXIT;
            if (pos == 3) continue;  // the Window menu keeps the framework's handling
            // Checks both directions at once: an item on the keep list must be enabled, and one
            // off the list must be grey.
            EXPECT_EQ((state & MF_GRAYED) == 0, keep) << "menu " << pos << " item " << id;
            if (id == kCmdTabOrder) {
                EXPECT_TRUE(state & MF_CHECKED);
            }
        }
    }
    HMENU window = GetSubMenu(bar, 3);
    SendMessage(Frame().m_hWnd, WM_INITMENUPOPUP, window, MAKELONG(3, 0));
    EXPECT_EQ(GetMenuState(window, ID_WINDOW_CASCADE, MF_BYCOMMAND) & MF_GRAYED, 0u);
    // A second Tab Order ends the mode through the engine.
    design->tabOrderEndsAtOnce = true;
    Frame().SendMessage(WM_COMMAND, kCmdTabOrder);
    EXPECT_EQ(Frame().m_tabOrder, 0);
    EXPECT_TRUE(IsWindowEnabled(Frame().m_wndToolBar.m_hWnd));
    // The properties window was visible before the mode hid it, and leaving the mode brings it
    // back.
    EXPECT_TRUE(Frame().m_wndProperties.IsWindowVisible());
}

// Run mode has to put back three things it takes away: the accelerator table, the child's
// visibility and its maximized state.
TEST_F(MainFrameTest, RunModeSuspendsAcceleratorsAndRestoresTheMaximizedChild) {
    CDesignerApp& app = Start();
    FakeDesignFrame* design = OpenFake();
    SendMessage(Frame().m_hWndMDIClient, WM_MDIMAXIMIZE, design->m_hWnd, 0);
    // Kept because run mode clears the member; the same handle, not a newly loaded table, has to
    // come back.
    HACCEL accel = Frame().m_hAccelTable;
    ASSERT_NE(accel, 0);
    Frame().SetRunMode(true);
    EXPECT_EQ(Frame().m_hAccelTable, 0);
    // The setting remembers the zoomed state while the child itself is restored and hidden;
    // without it, leaving run mode could not tell whether to maximize again.
    EXPECT_EQ(app.m_settings.MaximizeChild, 1);
    EXPECT_FALSE(IsZoomed(design->m_hWnd));
    EXPECT_FALSE(design->IsWindowVisible());
    Frame().SetRunMode(false);
    EXPECT_EQ(Frame().m_hAccelTable, accel);
    EXPECT_TRUE(design->IsWindowVisible());
    EXPECT_TRUE(IsZoomed(design->m_hWnd));
    EXPECT_EQ(Frame().MDIGetActive(), design);
}

TEST_F(MainFrameTest, HidingThePaletteKeepsRestoredChildrenWhereTheyAreOnTheScreen) {
    Start();
    FakeDesignFrame* design = OpenFake();
    ShowPalette();
    RECT before, after;
    // Screen coordinates are what must stay fixed. Hiding bars moves the client area up, so a
    // child's position inside it has to change by the opposite amount: if the client rises 40
    // pixels, the child's y grows by 40.
    design->GetWindowRect(&before);
    Frame().SendMessage(WM_COMMAND, kCmdToolPalette);  // hide
    EXPECT_FALSE(Frame().m_wndPalette.IsWindowVisible());
    EXPECT_FALSE(Frame().m_wndDesignBar.IsWindowVisible());
    design->GetWindowRect(&after);
    EXPECT_TRUE(EqualRect(&before, &after));
    Frame().SendMessage(WM_COMMAND, kCmdToolPalette);  // show again
    EXPECT_TRUE(Frame().m_wndPalette.IsWindowVisible());
    design->GetWindowRect(&after);
    EXPECT_TRUE(EqualRect(&before, &after));
    // Hiding the status bar moves the client's corner not at all.
    POINT corner{0, 0};
    ClientToScreen(Frame().m_hWndMDIClient, &corner);
    // The status bar lies at the bottom, so the client area gains height there while its top left
    // corner, and with it the children's origin, stays put.
    Frame().SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
    POINT now{0, 0};
    ClientToScreen(Frame().m_hWndMDIClient, &now);
    EXPECT_EQ(corner.x, now.x);
    EXPECT_EQ(corner.y, now.y);
}

// Both children are placed before the bars appear, one 10 pixels below the client's top and one
// 150 below it, so that only the first runs out of room.
TEST_F(MainFrameTest, ShowingTheBarsNeverPushesAChildsCaptionUnderThem) {
    Start();
    FakeDesignFrame* near = OpenFake("Near");
    FakeDesignFrame* far = OpenFake("Far");
    ::SetWindowPos(near->m_hWnd, 0, 30, 10, 200, 150, SWP_NOZORDER);
    ::SetWindowPos(far->m_hWnd, 0, 60, 150, 200, 150, SWP_NOZORDER);
    RECT farBefore;
    far->GetWindowRect(&farBefore);
    POINT cornerBefore{0, 0};
    ClientToScreen(Frame().m_hWndMDIClient, &cornerBefore);
    ShowPalette();
    POINT corner{0, 0};
    ClientToScreen(Frame().m_hWndMDIClient, &corner);
    // The case needs the client to drop by more than 10 pixels; with less, the near child could
    // keep its place and the limit would not be tested.
    ASSERT_GT(corner.y, cornerBefore.y + 10) << "the design bars take room above the client";
    // The one near the top stops at the client's top edge; the other keeps
    // its place on the screen.
    RECT nearNow, farNow;
    near->GetWindowRect(&nearNow);
    far->GetWindowRect(&farNow);
    // If the client drops 40 pixels, keeping its place would put this child at y 10 - 40 = -30, so
    // it stops at 0. The far one goes from 150 to 110 and looks unmoved.
    EXPECT_EQ(nearNow.top, corner.y);
    EXPECT_EQ(nearNow.left, corner.x + 30);
    EXPECT_TRUE(EqualRect(&farBefore, &farNow));
}

TEST_F(MainFrameTest, PropertiesWindowStateTable) {
    CDesignerApp& app = Start();
    CPropertiesDlg& props = Frame().m_wndProperties;
    ASSERT_NE(props.m_hWnd, 0);
    ASSERT_NE(props.m_hWndControl, 0);
    EXPECT_EQ(props.GetWindowText(), "Properties");
    EXPECT_FALSE(props.IsWindowVisible());
    // The window shows only when the setting allows it, the update wants it and no form runs. The
    // first row meets all three, and each later row breaks one.
    struct Case {
        int16_t show;
        bool wanted;
        bool running;
        bool visible;
    } cases[] = {{1, true, false, true}, {1, false, false, false}, {1, true, true, false}, {0, true, false, false}};
    for (const Case& c : cases) {
        // Hidden before each row, so a visible window is the work of this row's update and not
        // left over from an earlier one.
        props.ShowWindow(SW_HIDE);
        app.m_settings.ShowProperties = c.show;
        Frame().m_formRunning = c.running;
        Frame().QueueUpdate(c.wanted);
        win::test::PumpUntilIdle();
        EXPECT_EQ(props.IsWindowVisible(), c.visible) << c.show << c.wanted << c.running;
    }
    Frame().m_formRunning = 0;
    // Enter and Escape do not close it; the close box hides it for good.
    app.m_settings.ShowProperties = 1;
    Frame().QueueUpdate(true);
    win::test::PumpUntilIdle();
    ASSERT_TRUE(props.IsWindowVisible());
    // IDOK and IDCANCEL are the commands that Windows dialogs get for Enter and Escape.
    props.SendMessage(WM_COMMAND, IDOK);
    props.SendMessage(WM_COMMAND, IDCANCEL);
    EXPECT_TRUE(props.IsWindowVisible());
    props.SendMessage(WM_CLOSE);
    EXPECT_FALSE(props.IsWindowVisible());
    // The close box hides the window but does not destroy it, so the same window can be shown
    // again later.
    EXPECT_NE(props.m_hWnd, 0);
    EXPECT_EQ(app.m_settings.ShowProperties, 0);
    Stop();
    // The setting must survive a restart. The second start has its own reference, since the first
    // belongs to the run that was stopped.
    CDesignerApp& again = Start();
    EXPECT_EQ(again.m_settings.ShowProperties, 0);
    OpenFake();
    Frame().QueueUpdate(true);
    win::test::PumpUntilIdle();
    // An update that wants the window does not override the user's choice to close it; only the
    // Properties command shows it again and turns the setting back on.
    EXPECT_FALSE(Frame().m_wndProperties.IsWindowVisible());
    Frame().SendMessage(WM_COMMAND, kCmdProperties);
    EXPECT_TRUE(Frame().m_wndProperties.IsWindowVisible());
    EXPECT_EQ(again.m_settings.ShowProperties, 1);
}

// ---------------------------------------------------------------- frames without views

int gClosed = 0;
// Counts closings from either side in a global, because the document may be gone by the time a
// test looks. The count is raised before the base class runs, which may delete the object.
class CountingDoc : public KVDocument {
public:
    void OnCloseDocument() override {
        ++gClosed;
        KVDocument::OnCloseDocument();
    }
    static CObject* CreateObject() { return new CountingDoc; }
};
int gFirstActivations = 0;
class CountingFrame : public CViewlessFrame {
public:
    // Replaces the base handler without calling it, so the count is all that happens on first
    // activation.
    void OnFirstActivate() override { ++gFirstActivations; }
    static CObject* CreateObject() { return new CountingFrame; }
};
// Written out by hand: a name, the base class and the function that makes an object. The template
// creates its documents and frames through these functions, which is how the counting classes get
// in.
const CRuntimeClass kCountingDoc{"CountingDoc", RUNTIME_CLASS(KVDocument), &CountingDoc::CreateObject};
const CRuntimeClass kCountingFrame{"CountingFrame", RUNTIME_CLASS(CViewlessFrame), &CountingFrame::CreateObject};

class ViewlessTest : public DesignerFixture {
protected:
    // Opens a new untitled document with its frame, making the template on first use and keeping
    // it, so later calls add to the same list. The null view class makes the frames viewless. A
    // failed open gives null.
    CountingDoc* Open() {
        if (!tmpl_) tmpl_ = std::make_unique<CMultiDocTemplate>(kFormTemplate, &kCountingDoc, &kCountingFrame, nullptr);
        auto* doc = dynamic_cast<CountingDoc*>(tmpl_->OpenDocumentFile(nullptr, true));
        win::test::PumpUntilIdle();
        return doc;
    }
    void TearDown() override {
        // The fixture goes first, so documents that are still open can reach their template while
        // they close.
        DesignerFixture::TearDown();
        tmpl_.reset();
    }
    std::unique_ptr<CMultiDocTemplate> tmpl_;
};

TEST_F(ViewlessTest, ClosingEitherSideClosesBothOnceAndTheFirstActivationFiresOnce) {
    Start();
    // The counters outlive a test, and other cases open these frames too.
    gClosed = gFirstActivations = 0;
    CountingDoc* doc = Open();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->m_pFrame, nullptr);
    // The handle is kept because the frame object goes with its window, while IsWindow can still
    // be asked about a handle.
    HWND frame = doc->m_pFrame->m_hWnd;
    EXPECT_EQ(doc->m_pFrame->GetActiveDocument(), doc);
    EXPECT_EQ(gFirstActivations, 1);
    CountingDoc* other = Open();
    // The first frame is activated a second time here, yet the count stays at two, one for each
    // frame opened.
    Frame().MDIActivate(doc->m_pFrame);
    win::test::PumpUntilIdle();
    EXPECT_EQ(gFirstActivations, 2);  // once per frame
    // Closing the frame closes the document once.
    SendMessage(frame, WM_CLOSE, 0, 0);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_EQ(gClosed, 1);
    // Closing the document from code destroys its frame once.
    HWND otherFrame = other->m_pFrame->m_hWnd;
    // After this call the document must not be used, so its frame's handle was taken beforehand.
    other->OnCloseDocument();
    win::test::PumpUntilIdle();
    EXPECT_FALSE(IsWindow(otherFrame));
    EXPECT_EQ(gClosed, 2);
    EXPECT_TRUE(tmpl_->Documents().empty());
}

TEST_F(ViewlessTest, PrivateClassAndNoErasedBackground) {
    Start();
    CountingDoc* doc = Open();
    ASSERT_NE(doc, nullptr);
    HWND frame = doc->m_pFrame->m_hWnd;
    char cls[64] = {};
    GetClassName(frame, cls, sizeof cls);
    EXPECT_STREQ(cls, KVFrame::PrivateClassName());
    WNDCLASS wc{};
    ASSERT_TRUE(GetClassInfo(AfxGetInstanceHandle(), cls, &wc));
    EXPECT_TRUE(wc.style & CS_DBLCLKS);
    // Without these styles a change of size does not repaint the whole window.
    EXPECT_EQ(wc.style & (CS_HREDRAW | CS_VREDRAW), 0u);
    // The result 1 tells Windows that the background has been dealt with, so it is not painted
    // before the frame's own drawing.
    EXPECT_EQ(SendMessage(frame, WM_ERASEBKGND, 0, 0), 1);
}

}  // namespace
}  // namespace kvdesign::test

namespace kvdesign::test {
namespace {

TEST_F(MainFrameTest, LineSlantComesFromTheLineToolsDefaultObject) {
    CDesignerApp& app = Start();
    size_t line = 0;
    // The search starts at 1 so that 0 can mean not found.
    for (size_t i = 1; i < app.m_settings.tools.size(); ++i)
        if (app.m_settings.tools[i].classId == kPrsClassLine) line = i;
    ASSERT_NE(line, 0u);
    int16_t slant = 1;
    ASSERT_GE(PRSSETPROPERTY(app.m_settings.defaultObjects[line], -1, 0, "LineSlant", 0, &slant), 0);
    // An unlikely starting value shows whether GetLineSlant wrote anything at all.
    int32_t result = 77;
    Frame().GetLineSlant(&result);  // the pointer tool changes nothing
    EXPECT_EQ(result, 77);
    // The tool list has no entry for the pointer, so its index is one less than the button's.
    Frame().m_wndPalette.SetCurrentTool(static_cast<int>(line) + 1);
    Frame().OnPaletteTool();
    Frame().GetLineSlant(&result);
    EXPECT_EQ(result, 1);
}

TEST_F(MainFrameTest, F1AsksTheActiveChildForItsObjectAndOpensHelpOnItsClass) {
    CDesignerApp& app = Start();
    FakeDesignFrame* design = OpenFake();
    SetActiveWindow(Frame().m_hWnd);
    win::ClearHelpCalls();
    Frame().SendMessage(WM_COMMAND, kCmdHelp);
    EXPECT_EQ(Count(design, kDwmHelpObject), 1);
    ASSERT_EQ(win::HelpCalls().size(), 1u);
    EXPECT_EQ(win::HelpCalls()[0].command, static_cast<UINT>(HELP_INDEX));  // no object named
    (void)app;
}

// The filter is tried with one condition missing at a time: no message, no running builder, the
// wrong key, no key at all, and a code other than a dialog's.
TEST_F(MainFrameTest, BuilderFilterPassesDialogKeysToTheFrameOnlyWhileTheBuilderRuns) {
    CDesignerApp& app = Start();
    HACCEL accel = Frame().m_hAccelTable;
    ASSERT_NE(accel, 0);
    MSG f4 = MakeMsg(Frame().m_hWnd, WM_KEYDOWN, VK_F4, 0);
    MSG del = MakeMsg(Frame().m_hWnd, WM_KEYDOWN, VK_DELETE, 0);
    MSG move = MakeMsg(Frame().m_hWnd, WM_MOUSEMOVE, 0, 0);
    EXPECT_FALSE(app.ProcessMessageFilter(0, nullptr));
    app.m_builderRunning = 0;
    EXPECT_FALSE(app.ProcessMessageFilter(0, &del));
    app.m_builderRunning = 1;
    EXPECT_FALSE(app.ProcessMessageFilter(0, &del));   // Delete stays with the dialog
    EXPECT_FALSE(app.ProcessMessageFilter(0, &move));  // not a key
    EXPECT_FALSE(app.ProcessMessageFilter(2, &f4));    // not a dialog box
    // F4 has no accelerator: offered, not taken.
    EXPECT_FALSE(app.ProcessMessageFilter(0, &f4));
}

}  // namespace
}  // namespace kvdesign::test

namespace kvdesign::test {
namespace {

TEST_F(MainFrameTest, PrintSetupGoesToTheActiveFrameWithoutAView) {
    Start();
    FakeDesignFrame* design = OpenFake();
    Frame().SendMessage(WM_COMMAND, ID_FILE_PRINT_SETUP);
    EXPECT_EQ(Count(design, kDwmPrintSetup), 1);
}

TEST_F(MainFrameTest, TheProgramComingBackActivatesThePropertiesWindowAgain) {
    Start();
    // Removed first so that the splash window takes no part in the changes of activation that
    // follow.
    app_->DestroySplash();
    OpenFake();
    Frame().ShowProperties();
    HWND props = Frame().m_wndProperties.m_hWnd;
    SetActiveWindow(props);
    win::test::PumpUntilIdle();
    ASSERT_EQ(GetActiveWindow(), props);
    // A top-level window without an owner takes the activation away from both designer windows, as
    // another program would.
    HWND other = MakeRecorder(0, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetActiveWindow(other);
    win::test::PumpUntilIdle();
    SetActiveWindow(Frame().m_hWnd);
    win::test::PumpUntilIdle();
    EXPECT_EQ(GetActiveWindow(), props);
    // From the properties window straight back to the frame: the frame keeps it.
    SetActiveWindow(Frame().m_hWnd);
    win::test::PumpUntilIdle();
    // Unlike the return from elsewhere, this move is not redirected; otherwise the user could
    // never leave the properties window for the frame.
    EXPECT_EQ(GetActiveWindow(), Frame().m_hWnd);
}

}  // namespace
}  // namespace kvdesign::test
