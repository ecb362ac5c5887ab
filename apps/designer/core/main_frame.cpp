// The designer's main frame: start-up, bars and tool palette, design
// metrics, view switches, tab-order and run modes, layout and placement.
#include <algorithm>
#include <cstring>

#include "designer.h"
#include "kv/app_env.h"
#include "kvlib/app.h"
#include "resources.h"
#include "win/controls.h"
#include "win/dialogs.h"

namespace kvdesign {

// Runs the designer's main window: it builds the bars and the properties window, shares one block
// of design metrics, and switches the tab-order and run modes. A palette click ends in
// OnPaletteTool, which puts the tool into m_metrics; CreateFromPalette later uses that tool for a
// drop and puts the pointer back. Requests to show or hide the design bars and properties can be
// queued, and one posted message then serves them together. StartUp has to fill the metrics before
// it hands out their address, and OnDestroy copies the view switches back to the settings.
IMPLEMENT_DYNAMIC(CMainFrame, CMDIFrameWnd)

namespace {

constexpr UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
constexpr DWORD kBarStyle = WS_CHILD | CBRS_TOP;

DesignerSettings& Settings() { return DesignerApp()->m_settings; }

std::string ClassNameOfObject(PrsObPtr object) {
    PrsClassInfo info{};
    if (!object || PRSGETCLASSDEF(object, &info) < 0) return "";
    return std::string(info.name, strnlen(info.name, sizeof info.name));
}

}  // namespace

void FillDesignGeometry(DesignMetrics* m, int px, int py) {
    m->RulerDepthX = static_cast<int16_t>(3 * px / 16);
    m->RulerDepthY = static_cast<int16_t>(3 * py / 16);
    m->PixelsPerInchX = static_cast<int16_t>(px);
    m->PixelsPerInchY = static_cast<int16_t>(py);
    m->RulerDivisions = 16;
    auto ruler = [](DesignRulerEntry* r, int p, int d) {
        r[0] = {0, 0};
        for (int i = 1; i < kDesignRulerEntries; ++i) {
            // Each step is the difference of two truncated positions, so rounding does not add up:
            // at 100 pixels an inch the first four steps are 6, 6, 6 and 7, and sixteen of them
            // make exactly 100.
            int step = p * i / 16 - p * (i - 1) / 16;
            // With p at 96 and d at 18, tick is 15 at odd sixteenths, 12 at eighths, 9 at
            // quarters, 6 at the half and 0 at the full inch.
            int tick;
            if (i == 16)
                tick = 0;
            else if (i == 8)
                tick = d - p / 8;
            else if (i == 4 || i == 12)
                tick = d - 3 * (p / 32);
            else if (i % 2 == 0)
                tick = d - 2 * (p / 32);
            else
                tick = d - p / 32;
            r[i] = {static_cast<int16_t>(step), static_cast<int16_t>(tick)};
        }
    };
    // The horizontal ruler is divided along x, but its ticks run across it, so it takes the y
    // depth; the vertical ruler does the reverse.
    ruler(m->HorizontalRuler, px, m->RulerDepthY);
    ruler(m->VerticalRuler, py, m->RulerDepthX);
    m->GridDivisionsX = 10;
    m->GridDivisionsY = 12;
    m->Grid[0] = {0, 0};
    for (int i = 1; i < kDesignRulerEntries; ++i)
        m->Grid[i] = {static_cast<int16_t>(px * i / 10 - px * (i - 1) / 10),
                      static_cast<int16_t>(py * i / 12 - py * (i - 1) / 12)};
}

// ---------------------------------------------------------------- palette

void CToolPaletteBar::SetCurrentTool(int index) {
    if (m_current >= 0 && m_current < GetCount()) SetButtonStyle(m_current, TBBS_BUTTON);
    m_current = index;
    if (index >= 0 && index < GetCount()) SetButtonStyle(index, TBBS_CHECKBOX | TBBS_CHECKED);
}

void CToolPaletteBar::OnLButtonDown(UINT flags, POINT pt) {
    int i = HitTest(pt);
    if (i < 0) return;
    // Noted before the early return, since the status and tip texts read m_lastHit. A click on the
    // current tool is then dropped, so that tool stays chosen.
    m_lastHit = i;
    if (i == m_current) return;
    CToolBar::OnLButtonDown(flags, pt);
}

void CToolPaletteBar::OnLButtonUp(UINT flags, POINT pt) {
    if (m_pressed < 0) return;
    if (HitTest(pt) == m_pressed) {
        int previous = m_current;
        if (previous >= 0 && previous < GetCount()) SetButtonStyle(previous, TBBS_BUTTON);
        // Set before CToolBar::OnLButtonUp, because the command that follows a release ends in
        // OnPaletteTool, which reads the chosen tool from the palette.
        m_current = m_pressed;
        SetButtonStyle(m_pressed, (GetButtonStyle(m_pressed) | TBBS_CHECKBOX) & ~TBBS_CHECKED);
    }
    CToolBar::OnLButtonUp(flags, pt);
}

bool CToolPaletteBar::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg == WM_HELPHITTEST) {
        // The casts through int16_t keep negative coordinates negative. The tools share one
        // command id, so the button under the mouse has to be recorded here for PaletteTipText.
        POINT pt{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
        m_lastHit = HitTest(pt);
    }
    return CToolBar::OnWndMsg(msg, wParam, lParam, result);
}

// ---------------------------------------------------------------- frame

CMainFrame::CMainFrame() {
    MapCommand(kCmdPaletteTool, &CMainFrame::OnPaletteTool);
    MapCommand(kCmdRulers, &CMainFrame::OnRulers);
    MapUpdate(kCmdRulers, &CMainFrame::OnUpdateRulers);
    MapCommand(kCmdGrid, &CMainFrame::OnGrid);
    MapUpdate(kCmdGrid, &CMainFrame::OnUpdateGrid);
    MapCommand(kCmdSnapToGrid, &CMainFrame::OnSnapToGrid);
    MapUpdate(kCmdSnapToGrid, &CMainFrame::OnUpdateSnapToGrid);
    MapCommand(kCmdToolPalette, &CMainFrame::OnToolPalette);
    MapUpdate(kCmdToolPalette, &CMainFrame::OnUpdateToolPalette);
    MapCommand(kCmdProperties, &CMainFrame::OnProperties);
    MapUpdate(kCmdProperties, &CMainFrame::OnUpdateProperties);
    MapCommand(kCmdTabOrder, &CMainFrame::OnTabOrder);
    MapUpdate(kCmdTabOrder, &CMainFrame::OnUpdateTabOrder);
    MapCommand(kCmdHelpSearch, &CMainFrame::OnHelpSearch);
    MapCommand(kCmdHelp, &CMainFrame::OnHelp);
}

int CMainFrame::OnCreate(CREATESTRUCT* cs) { return CMDIFrameWnd::OnCreate(cs); }

bool CMainFrame::StartUp(int showCommand) {
    CDesignerApp* app = DesignerApp();
    bool ok = app->CreateDocTemplates() && CreatePalette();
    if (ok) {
        const std::vector<UINT>& design = DesignToolbarButtons();
        const std::vector<UINT>& main = MainToolbarButtons();
        ok = m_wndDesignBar.Create(this, kBarStyle, AFX_IDW_TOOLBAR) &&
             m_wndDesignBar.LoadBitmap(LoadBitmap(kInstance, MAKEINTRESOURCE(kDesignBarBitmap))) &&
             m_wndDesignBar.SetButtons(design.data(), static_cast<int>(design.size())) &&
             m_wndToolBar.Create(this, kBarStyle | WS_VISIBLE, AFX_IDW_TOOLBAR) &&
             m_wndToolBar.LoadBitmap(LoadBitmap(kInstance, MAKEINTRESOURCE(kMainResource))) &&
             m_wndToolBar.SetButtons(main.data(), static_cast<int>(main.size())) && m_wndStatusBar.Create(this) &&
             m_wndStatusBar.SetIndicators(kIndicators, 4);
    }
    if (ok) {
        SetWindowPos(m_wndDesignBar.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SetWindowPos(m_wndToolBar.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        RecalcLayout();
        SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
        ok = m_wndProperties.CreatePropertiesWindow(Settings().propertiesWindow, this);
    }
    if (!ok) {
        DestroyWindow();
        return false;
    }
    InitDesignMetrics();
    AppEnvBlock env{};
    // The block is read first and written back whole, so the fields not set here keep their
    // values.
    KVGETAPPENV(KVGETAPPHAND(), &env);
    env.Flags = 0xFFFF0001u;
    env.DesignMode = 1;
    // This is the address of the member, so later changes to m_metrics show through it.
    // InitDesignMetrics must have run by now.
    env.Metrics = &m_metrics;
    KVSETAPPENV(KVGETAPPHAND(), &env);
    // Comes after the environment is set, so that a project opened from the command line finds
    // design mode and the metrics in place.
    app->ProcessCommandLine();
    ShowWindow(showCommand);
    UpdateWindow();
    // The splash, owned by this window, stays in front of it.
    if (app->m_splash.m_hWnd) {
        app->m_splash.ShowWindow(SW_HIDE);
        app->m_splash.ShowWindow(SW_SHOWNA);
        app->m_splash.UpdateWindow();
    }
    return true;
}

bool CMainFrame::CreatePalette() {
    DesignerSettings& s = Settings();
    if (!m_wndPalette.Create(this, kBarStyle, kPaletteBar)) return false;
    m_wndPalette.SetSizes(SIZE{kToolImageSize + 7, kToolImageSize + 6}, SIZE{kToolImageSize, kToolImageSize});
    m_wndPalette.LoadBitmap(s.toolStrip);
    // A toolCount of 5 gives 6 places: the pointer at 0, the separator at 1 and class tools at 2
    // to 5. The tools share one command id, so the handler has to ask the palette which one was
    // chosen.
    std::vector<UINT> buttons(static_cast<size_t>(s.toolCount + 1), kCmdPaletteTool);
    if (buttons.size() > 1) buttons[1] = ID_SEPARATOR;
    m_wndPalette.SetButtons(buttons.data(), static_cast<int>(buttons.size()));
    m_wndPalette.SetCurrentTool(0);
    return true;
}

void CMainFrame::InitDesignMetrics() {
    DesignerSettings& s = Settings();
    FillDesignGeometry(&m_metrics, s.ppiX, s.ppiY);
    m_metrics.RulersShown = s.ShowRuler;
    m_metrics.GridShown = s.ShowGrid;
    m_metrics.SnapToGrid = s.SnapToGrid;
    m_metrics.ToolClassId = 0;
    m_metrics.ToolCursor = 0;
    m_metrics.Creating = 0;
    m_metrics.SectionCreating = 0;
}

HWND CMainFrame::ActiveChildWindow() const {
    CMDIChildWnd* child = MDIGetActive();
    return child ? child->m_hWnd : 0;
}

// Walks the direct children of the MDI client. The owner test leaves out icon titles, which are
// children of the client but owned by a minimised child. A receiver must not destroy its window
// during the message, as the loop goes on from that handle.
void CMainFrame::SendToChildren(UINT msg, WPARAM wParam) {
    for (HWND c = ::GetWindow(m_hWndMDIClient, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        if (::GetParent(c) == m_hWndMDIClient && !::GetWindow(c, GW_OWNER)) ::SendMessage(c, msg, wParam, 0);
}

void CMainFrame::OnPaletteTool() {
    DesignerSettings& s = Settings();
    m_metrics.ToolDefaultObject = nullptr;
    int b = m_wndPalette.CurrentTool();
    // The separator after the pointer takes a button place: class tools
    // start at button 2.
    int tool = b - 1;
    // Button 0 and the separator at 1 both mean the pointer. Button 2 gives tool 1, so tools[0] is
    // not reachable from here.
    if (b <= 0 || tool < 1 || tool >= static_cast<int>(s.tools.size())) {
        m_metrics.ToolClassId = 0;
        m_metrics.ToolCursor = 0;
    } else {
        m_metrics.ToolClassId = s.tools[static_cast<size_t>(tool)].classId;
        m_metrics.ToolCursor = s.tools[static_cast<size_t>(tool)].cursor;
        if (!s.defaultObjects.empty()) m_metrics.ToolDefaultObject = s.defaultObjects[static_cast<size_t>(tool)];
    }
    HWND child = ActiveChildWindow();
    ::SendMessage(child ? child : m_hWnd, kDwmToolChanged, 0, 0);
    if (m_metrics.ToolDefaultObject) {
        m_metrics.CurrentObject = m_metrics.ToolDefaultObject;
    } else if (child) {
        // Starts as null, so a child that does not answer leaves CurrentObject as it was.
        PrsRunBlock* block = nullptr;
        ::SendMessage(child, kDwmCurrentObject, 0, reinterpret_cast<LPARAM>(&block));
        if (block && block->object) m_metrics.CurrentObject = block->object;
    }
    if (m_metrics.CurrentObject && m_wndProperties.m_hWnd && m_wndProperties.IsWindowVisible())
        PRSDOPROPERTIESDLG(m_wndProperties.m_control, m_metrics.CurrentObject);
}

std::string CMainFrame::PaletteStatusText(int button) const {
    const DesignerSettings& s = DesignerApp()->m_settings;
    if (button <= 0) return "Select Visual object";
    // The same shift by one as in OnPaletteTool: button 3 reads entry 2. An index past the list
    // gives an empty text.
    size_t tool = static_cast<size_t>(button - 1);
    if (s.defaultObjects.empty() || tool >= s.defaultObjects.size()) return "";
    return "Drop a " + ClassNameOfObject(s.defaultObjects[tool]) + " object";
}

std::string CMainFrame::PaletteTipText() const {
    const DesignerSettings& s = DesignerApp()->m_settings;
    int button = m_wndPalette.m_lastHit;
    if (button <= 0) return "Select Visual object";
    size_t tool = static_cast<size_t>(button - 1);
    if (s.defaultObjects.empty() || tool >= s.defaultObjects.size()) return "";
    return ClassNameOfObject(s.defaultObjects[tool]);
}

void CMainFrame::OnSetMessageString(UINT id) {
    // The tools have the same id, so a string looked up by id could not name the class. The text
    // is built from the last button hit instead.
    if (id == kCmdPaletteTool) {
        std::string text = PaletteStatusText(m_wndPalette.m_lastHit);
        if (m_wndStatusBar.m_hWnd) m_wndStatusBar.SetPaneText(0, text, true);
        return;
    }
    if (id == kStrIdle) id = AFX_IDS_IDLEMESSAGE;
    CMDIFrameWnd::OnSetMessageString(id);
}

void CMainFrame::GetLineSlant(int32_t* result) {
    // On a miss here or a failed read below, *result stays untouched, so the caller has to preset
    // it.
    if (!result || m_metrics.ToolClassId != kPrsClassLine || !m_metrics.ToolDefaultObject) return;
    int16_t slant = 0;
    if (PRSGETPROPERTY(m_metrics.ToolDefaultObject, -1, 0, "LineSlant", 0, &slant, sizeof slant) >= 0) *result = slant;
}

int16_t CMainFrame::CreateFromPalette(CWnd* designFrame, const PrsLayoutValue* request, PrsObPtr target) {
    // Sent, not posted, so the design frame handles the undo request before anything is created.
    if (designFrame) designFrame->SendMessage(kMsgRecordDragDropUndo);
    // Copied into locals because the next lines put the pointer tool back. One choice of tool
    // therefore serves one drop, whether or not the creation succeeds.
    uint16_t cls = m_metrics.ToolClassId;
    PrsObPtr source = m_metrics.ToolDefaultObject;
    m_wndPalette.SetCurrentTool(0);
    m_metrics.ToolClassId = 0;
    m_metrics.ToolCursor = 0;
    m_metrics.ToolDefaultObject = nullptr;
    // A width of 0 marks a plain click; a missing request counts as a drag.
    uint16_t flags = request && request->Width == 0 ? kCreateFlagsClick : kCreateFlagsDrag;
    m_metrics.Creating = 1;
    PrsObPtr created = nullptr;
    int16_t rc = PRSCREATEOBJECT(target, nullptr, cls, request, flags, source, &created);
    if (rc >= 0 && created) {
        char name[32] = {};
        PRSGETPROPERTY(created, -1, 0, "Name", 0, name, sizeof name);
        rc = PRSSETPROPERTY(created, -1, 0, "Caption", 2, name);
        PRSSENDCONTROLMESSAGE(target, 3843, 0, 8001, 1);
        // The properties window showed the tool's default object: with the
        // pointer tool back it shows what was dropped, so that an edit made
        // there goes to the new object and not to the defaults.
        if (source && m_metrics.CurrentObject == source) {
            m_metrics.CurrentObject = created;
            if (m_wndProperties.m_hWnd && m_wndProperties.IsWindowVisible())
                PRSDOPROPERTIESDLG(m_wndProperties.m_control, created);
        }
    }
    m_metrics.Creating = 0;
    return rc;
}

void CMainFrame::OnRulers() {
    int16_t on = m_metrics.RulersShown ? 0 : 1;
    // The children get the new state in wParam; while they handle the message, m_metrics still
    // holds the old one.
    SendToChildren(kDwmRulers, static_cast<WPARAM>(on));
    m_metrics.RulersShown = on;
}
void CMainFrame::OnGrid() {
    int16_t on = m_metrics.GridShown ? 0 : 1;
    SendToChildren(kDwmGrid, static_cast<WPARAM>(on));
    m_metrics.GridShown = on;
}
void CMainFrame::OnSnapToGrid() { m_metrics.SnapToGrid = m_metrics.SnapToGrid ? 0 : 1; }
void CMainFrame::OnUpdateRulers(CCmdUI* ui) { ui->SetCheck(m_metrics.RulersShown ? 1 : 0); }
void CMainFrame::OnUpdateGrid(CCmdUI* ui) { ui->SetCheck(m_metrics.GridShown ? 1 : 0); }
void CMainFrame::OnUpdateSnapToGrid(CCmdUI* ui) { ui->SetCheck(m_metrics.SnapToGrid ? 1 : 0); }

void CMainFrame::ShowDesignBars(bool show) {
    int cmd = show ? SW_SHOWNA : SW_HIDE;
    m_wndPalette.ShowWindow(cmd);
    m_wndDesignBar.ShowWindow(cmd);
    RecalcLayout();
}

void CMainFrame::OnToolPalette() {
    DesignerSettings& s = Settings();
    // Goes by the setting and not by what is visible, because a deferred update can hide the bars
    // while the setting stays on.
    ShowDesignBars(!s.ShowToolPalette);
    s.ShowToolPalette = s.ShowToolPalette ? 0 : 1;
}
void CMainFrame::OnUpdateToolPalette(CCmdUI* ui) { ui->SetCheck(m_wndPalette.IsWindowVisible() ? 1 : 0); }

void CMainFrame::SetPropertiesObject(PrsRunBlock* block) {
    if (!block) return;
    m_metrics.CurrentObject = block->object;
    if (m_wndProperties.m_hWnd && m_wndProperties.IsWindowVisible())
        PRSDOPROPERTIESDLG(m_wndProperties.m_control, m_metrics.CurrentObject);
}

void CMainFrame::ShowProperties() {
    Settings().ShowProperties = 1;
    if (!m_wndProperties.IsWindowVisible()) {
        PRSDOPROPERTIESDLG(m_wndProperties.m_control, m_metrics.CurrentObject);
        m_wndProperties.ShowWindow(SW_SHOW);
    }
}

void CMainFrame::OnProperties() {
    if (!MDIGetActive()) return;
    if (m_wndProperties.IsWindowVisible()) {
        // Clearing the setting keeps UpdatePropertiesWindow from bringing back a window that the
        // user has hidden.
        Settings().ShowProperties = 0;
        m_wndProperties.ShowWindow(SW_HIDE);
    } else {
        ShowProperties();
    }
}
void CMainFrame::OnUpdateProperties(CCmdUI* ui) {
    ui->SetCheck(m_wndProperties.m_hWnd && m_wndProperties.IsWindowVisible() ? 1 : 0);
}

void CMainFrame::UpdatePropertiesWindow() {
    if (!Settings().ShowProperties || !m_wndProperties.m_hWnd) return;
    bool visible = m_wndProperties.IsWindowVisible();
    if (visible == (m_propertiesWanted != 0)) return;
    // A running form overrides the wish to show the window. When it is shown, the control gets the
    // current object first, and SW_SHOWNA leaves the activation where it is.
    if (!m_propertiesWanted || m_formRunning) {
        m_wndProperties.ShowWindow(SW_HIDE);
    } else {
        PRSDOPROPERTIESDLG(m_wndProperties.m_control, m_metrics.CurrentObject);
        m_wndProperties.ShowWindow(SW_SHOWNA);
    }
}

void CMainFrame::QueueDesignBars(bool wanted) {
    m_designBarsWanted = wanted ? 1 : 0;
    // Both queue methods share this flag and one message. QueueUpdate(false) followed by
    // QueueUpdate(true) before the message arrives gives a single update with the last value, so
    // the window does not flicker.
    if (!m_updatePosted) {
        m_updatePosted = 1;
        PostMessage(kMsgDeferredUpdate);
    }
}

void CMainFrame::QueueUpdate(bool wanted) {
    m_propertiesWanted = wanted ? 1 : 0;
    if (!m_updatePosted) {
        m_updatePosted = 1;
        PostMessage(kMsgDeferredUpdate);
    }
}

void CMainFrame::OnDeferredUpdate() {
    // Cleared first, so a request made while this update runs posts a new message instead of being
    // lost.
    m_updatePosted = 0;
    // A minimised frame skips the update, but the wanted flags keep their values for the next one.
    if (IsIconic(m_hWnd)) return;
    UpdatePropertiesWindow();
    if (Settings().ShowToolPalette && m_wndPalette.IsWindowVisible() != (m_designBarsWanted != 0))
        ShowDesignBars(m_designBarsWanted != 0);
}

void CMainFrame::OnTabOrder() {
    HWND child = ActiveChildWindow();
    if (!child) return;
    // Set before the message, so that the child can refuse by ending the mode while it handles it.
    // The test below then leaves the bars and the properties window alone.
    m_tabOrder = 1;
    ::SendMessage(child, kDwmTabOrder, 0, 0);
    if (!m_tabOrder) return;
    m_wndToolBar.EnableWindow(false);
    m_wndDesignBar.EnableWindow(false);
    m_wndPalette.EnableWindow(false);
    // Remembered for EndTabOrder, which shows the window again only if this mode hid it. The
    // ShowProperties setting is not touched.
    m_propertiesWasVisible = m_wndProperties.IsWindowVisible() ? 1 : 0;
    if (m_propertiesWasVisible) m_wndProperties.ShowWindow(SW_HIDE);
}

void CMainFrame::EndTabOrder() {
    if (!m_tabOrder) return;
    m_tabOrder = 0;
    m_wndToolBar.EnableWindow(true);
    m_wndDesignBar.EnableWindow(true);
    m_wndPalette.EnableWindow(true);
    if (m_propertiesWasVisible) {
        PRSDOPROPERTIESDLG(m_wndProperties.m_control, m_metrics.CurrentObject);
        m_wndProperties.ShowWindow(SW_SHOWNA);
    }
}
void CMainFrame::OnUpdateTabOrder(CCmdUI* ui) { ui->SetCheck(m_tabOrder ? 1 : 0); }

void CMainFrame::OnInitMenuPopup(HMENU popup, UINT index, bool sysMenu) {
    bool maximized = false;
    CMDIChildWnd* child = MDIGetActive(&maximized);
    // A maximised child puts its system menu at index 0 of the menu bar, which moves the Window
    // menu from 3 to 4.
    UINT windowPos = maximized ? 4 : 3;
    // Outside tab-order mode, and for the system and Window menus, the base class updates the
    // items as usual. For the other menus it is not called, so their update handlers cannot enable
    // what is greyed below.
    if (!m_tabOrder || sysMenu || index == windowPos || (maximized && child && index == 0)) {
        CMDIFrameWnd::OnInitMenuPopup(popup, index, sysMenu);
        return;
    }
    int count = GetMenuItemCount(popup);
    for (int i = 0; i < count; ++i) {
        // An item that opens a submenu has no id and returns -1, so it is greyed as well.
        UINT id = GetMenuItemID(popup, i);
        UINT state = GetMenuState(popup, static_cast<UINT>(i), MF_BYPOSITION);
        if (state & MF_SEPARATOR) continue;
        bool keep = id == kCmdTabOrder || id == ID_FILE_CLOSE || id == ID_APP_EXIT;
        EnableMenuItem(popup, static_cast<UINT>(i), MF_BYPOSITION | (keep ? MF_ENABLED : MF_GRAYED));
        if (id == kCmdTabOrder) CheckMenuItem(popup, static_cast<UINT>(i), MF_BYPOSITION | MF_CHECKED);
    }
}

void CMainFrame::SetRunMode(bool on) {
    DesignerSettings& s = Settings();
    if (on) {
        // Without an accelerator table the designer's shortcuts do not fire while a form runs. The
        // old table is kept for leaving the mode and for OnClose.
        m_hSavedAccel = m_hAccelTable;
        m_hAccelTable = 0;
        bool maximized = false;
        m_pRunChild = MDIGetActive(&maximized);
        s.MaximizeChild = maximized ? 1 : 0;
        if (maximized && m_pRunChild) ::SendMessage(m_hWndMDIClient, WM_MDIRESTORE, m_pRunChild->m_hWnd, 0);
        for (HWND c = ::GetWindow(m_hWndMDIClient, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
            if (::GetParent(c) == m_hWndMDIClient && !::GetWindow(c, GW_OWNER)) ::ShowWindow(c, SW_HIDE);
        if (m_wndProperties.IsWindowVisible()) m_wndProperties.ShowWindow(SW_HIDE);
        return;
    }
    if (!m_pRunChild) return;
    for (HWND c = ::GetWindow(m_hWndMDIClient, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        if (::GetParent(c) == m_hWndMDIClient && !::GetWindow(c, GW_OWNER)) ::ShowWindow(c, SW_SHOWNA);
    m_hAccelTable = m_hSavedAccel;
    // Activation waits until the children are visible again; the maximised state, undone on entry,
    // comes back last.
    MDIActivate(m_pRunChild);
    if (s.MaximizeChild) ::SendMessage(m_hWndMDIClient, WM_MDIMAXIMIZE, m_pRunChild->m_hWnd, 0);
    m_pRunChild = nullptr;
}

void CMainFrame::RecalcLayout() {
    POINT before{0, 0};
    bool had = m_hWndMDIClient != 0;
    if (had) ::ClientToScreen(m_hWndMDIClient, &before);
    CMDIFrameWnd::RecalcLayout();
    if (!had) return;
    POINT after{0, 0};
    ::ClientToScreen(m_hWndMDIClient, &after);
    // Children move with the client, so the shift is taken off again. If a bar pushes the client
    // down by 28, a child at y 50 goes to 22 and stays put on the screen. One at y 10 would land
    // at -18 and is held at 0, while one already at -5 keeps -5.
    int dx = after.x - before.x, dy = after.y - before.y;
    if (dx == 0 && dy == 0) return;
    bool maximized = false;
    if (MDIGetActive(&maximized) && maximized) return;
    for (HWND c = ::GetWindow(m_hWndMDIClient, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        if (::GetParent(c) != m_hWndMDIClient || ::GetWindow(c, GW_OWNER)) continue;
        RECT rc;
        ::GetWindowRect(c, &rc);
        POINT tl{rc.left, rc.top};
        ::ScreenToClient(m_hWndMDIClient, &tl);
        // Kept where it is on the screen, but not pushed past the client's
        // top or left edge, where the bars would hide its caption.
        int x = tl.x - dx, y = tl.y - dy;
        if (dx > 0 && x < 0) x = std::min(0, static_cast<int>(tl.x));
        if (dy > 0 && y < 0) y = std::min(0, static_cast<int>(tl.y));
        ::SetWindowPos(c, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ::InvalidateRect(m_hWndMDIClient, nullptr, TRUE);
}

void CMainFrame::OnSize(UINT type, int cx, int cy) {
    CMDIFrameWnd::OnSize(type, cx, cy);
    DesignerSettings& s = Settings();
    if (type == SIZE_MAXIMIZED) {
        s.Maximize = 1;
    } else if (type == SIZE_RESTORED) {
        // Only a restored window updates the rectangle, so the settings keep the normal position
        // while the frame is maximised. Minimising changes neither value.
        s.Maximize = 0;
        GetWindowRect(&s.mainWindow);
    }
}

void CMainFrame::OnClose() {
    if (m_wndProperties.m_hWnd) m_wndProperties.GetWindowRect(&Settings().propertiesWindow);
    if (m_pRunChild) {
        m_hAccelTable = m_hSavedAccel;
        m_pRunChild = nullptr;
    }
    CMDIFrameWnd::OnClose();
}

void CMainFrame::OnDestroy() {
    DesignerSettings& s = Settings();
    s.ShowRuler = m_metrics.RulersShown;
    s.ShowGrid = m_metrics.GridShown;
    s.SnapToGrid = m_metrics.SnapToGrid;
    if (m_wndProperties.m_control) {
        // The control goes before the window that holds it, and its pointers are cleared so that
        // nothing uses them while DestroyWindow runs.
        PRSDESTROYPROPERTIESDLG(m_wndProperties.m_control);
        m_wndProperties.m_control = nullptr;
        m_wndProperties.m_hWndControl = 0;
    }
    if (m_wndProperties.m_hWnd) m_wndProperties.DestroyWindow();
    CMDIFrameWnd::OnDestroy();
}

bool CMainFrame::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (msg) {
    case kMsgStartUp:
        StartUp(static_cast<int>(wParam));
        *result = 0;
        return true;
    case kMsgActivateProperties:
        if (m_wndProperties.m_hWnd && m_wndProperties.IsWindowVisible()) ::SetActiveWindow(m_wndProperties.m_hWnd);
        *result = 0;
        return true;
    case kMsgDeferredUpdate:
        OnDeferredUpdate();
        *result = 0;
        return true;
    case kMsgBubbleTipText:
        *result = 0;
        if (wParam == kCmdPaletteTool && !Settings().defaultObjects.empty() && lParam) {
            std::string tip = PaletteTipText();
            // The text is cut to the caller's buffer size; a result of 1 reports that a tip was
            // written.
            std::snprintf(reinterpret_cast<char*>(lParam), kBubbleTipBufferSize, "%s", tip.c_str());
            *result = 1;
        }
        return true;
    case WM_COMMANDHELP:
        OnCommandHelp();
        *result = 1;
        return true;
    case WM_MOVE:
        if (!IsZoomed(m_hWnd) && !IsIconic(m_hWnd)) GetWindowRect(&Settings().mainWindow);
        break;
    case WM_SYSCOLORCHANGE:
        Ctl3dColorChange();
        *result = 0;
        return true;
    case WM_ACTIVATE: {
        HWND other = static_cast<HWND>(LOWORD(lParam));  // the high word: minimised
        HWND props = m_wndProperties.m_hWnd;
        // Activation is passing to the properties window. Leaving out the base class keeps the
        // frame from treating this as a deactivation, and the flag remembers where the activation
        // went.
        if (LOWORD(wParam) == WA_INACTIVE && props && other == props) {
            m_propertiesActivated = true;
            *result = 0;
            return true;
        }
        // Coming back straight from the properties window just clears the flag. Coming back from
        // elsewhere, such as another program, means that the properties window was active last, so
        // it is activated again. The flag stays set then, because activation returns to that
        // window.
        if (LOWORD(wParam) != WA_INACTIVE && m_propertiesActivated) {
            if (other == props) {
                m_propertiesActivated = false;
                *result = 0;
                return true;
            }
            // Once this activation is over: an activation inside it would be
            // undone by its end.
            if (props) PostMessage(kMsgActivateProperties);
            *result = 0;
            return true;
        }
        break;
    }
    default:
        break;
    }
    return CMDIFrameWnd::OnWndMsg(msg, wParam, lParam, result);
}

bool CMainFrame::PreTranslateMessage(MSG* msg) {
    // The properties window sees each message first, so that it can take its own keys before the
    // frame's accelerators do.
    if (m_wndProperties.m_hWnd && m_wndProperties.PreTranslateMessage(msg)) return true;
    return CMDIFrameWnd::PreTranslateMessage(msg);
}

void CMainFrame::OnHelp() {
    HWND active = ::GetActiveWindow();
    // Goes to whichever window is active. If that is this frame, the message returns through
    // OnWndMsg to OnCommandHelp.
    if (active) ::SendMessage(active, WM_COMMANDHELP, 0, 0);
}

void CMainFrame::OnHelpSearch() { DesignerApp()->OnHelpSearch(); }

void CMainFrame::OnCommandHelp() {
    std::string keyword;
    if (HWND child = ActiveChildWindow()) {
        // Stays null when the child sets no object. The keyword is then empty, as it is without a
        // child, and help opens at its index.
        PrsObPtr object = nullptr;
        ::SendMessage(child, kDwmHelpObject, 0, reinterpret_cast<LPARAM>(&object));
        if (object) keyword = ClassNameOfObject(object) + " Object";
    }
    std::string dir;
    if (AppEnvBlock* env = KVGETAPPENVPTR(KVGETAPPHAND())) dir = env->HelpPath;
    std::string file = dir.empty() ? std::string(kHelpFileName) : dir + "\\" + kHelpFileName;
    if (keyword.empty())
        WinHelp(m_hWnd, file.c_str(), HELP_INDEX, 0);
    else
        WinHelp(m_hWnd, file.c_str(), HELP_PARTIALKEY, reinterpret_cast<LPARAM>(keyword.c_str()));
}

}  // namespace kvdesign
