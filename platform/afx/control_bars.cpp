// The control bars of a frame: the tool bar (buttons from an image strip,
// pressed with the mouse, tips and prompts while the mouse is over them),
// the status bar (message pane and indicators) and the dialog bar; each
// updates its items through the frame's command routing.
#include "afx/afx_app.h"
#include "win/kernel.h"

// Runs the bars of a frame, which are child windows that register with the frame so that it can
// lay them out. For each updatable item, OnUpdateCmdUI makes a short-lived update object and
// routes it through the frame, so the handlers that serve menu items also set buttons, panes and
// controls. Commands travel the other way, as WM_COMMAND to the owner frame. Buttons and panes are
// kept in vectors and addressed by index, and drawing, hit testing and repainting share one
// rectangle calculation for each bar.
IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)
IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

namespace {
constexpr int kBarMargin = 2, kSeparatorWidth = 8, kStatusHeight = 20, kPaneGap = 4;
// Room between a pane's sunken edge and its text, on each side.
constexpr int kPaneTextMargin = 3;
// The status bar's own font: a 10-point sans serif.
constexpr int kStatusFontPoints = 10;
constexpr const char* kStatusFontFace = "MS Sans Serif";

// Applies an update to the button at m_nIndex; bar must be set before DoUpdate, since the
// overrides use it without a test.
class CToolCmdUI : public CCmdUI {
public:
    CToolBar* bar = nullptr;
    bool changed = false;
    void Enable(bool on) override {
        m_bEnableChanged = true;
        UINT s = bar->GetButtonStyle(static_cast<int>(m_nIndex));
        // Changes the disabled bit alone, so a pressed or checked button keeps that state.
        UINT n = on ? (s & ~TBBS_DISABLED) : (s | TBBS_DISABLED);
        if (n != s) bar->SetButtonStyle(static_cast<int>(m_nIndex), n);
    }
    void SetCheck(int check) override {
        // Both check bits are cleared first, so the states exclude each other: 1 is checked, 2 is
        // indeterminate and other values are unchecked.
        UINT s = bar->GetButtonStyle(static_cast<int>(m_nIndex)) & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
        if (check == 1)
            s |= TBBS_CHECKED;
        else if (check == 2)
            s |= TBBS_INDETERMINATE;
        // From now on the button is a check box, which OnLButtonUp toggles by itself on a click.
        bar->SetButtonStyle(static_cast<int>(m_nIndex), s | TBBS_CHECKBOX);
    }
    void SetText(const char*) override {}
};

// For an indicator, enabled means that its text is shown and disabled means that the pane is
// blank.
class CStatusCmdUI : public CCmdUI {
public:
    CStatusBar* bar = nullptr;
    void Enable(bool on) override {
        m_bEnableChanged = true;
        // The text is loaded again from the resources by id, because disabling has overwritten the
        // pane's copy.
        bar->SetPaneText(static_cast<int>(m_nIndex), on ? bar->IndicatorText(m_nID) : std::string());
    }
    void SetCheck(int check) override { Enable(check != 0); }
    void SetText(const char* text) override { bar->SetPaneText(static_cast<int>(m_nIndex), text ? text : ""); }
};

class CControlCmdUI : public CCmdUI {
public:
    HWND ctl = 0;
    void Enable(bool on) override {
        m_bEnableChanged = true;
        // The focus moves on before the control is disabled; a disabled window that kept it would
        // leave the keyboard without effect.
        if (!on && GetFocus() == ctl) SendMessage(GetParent(ctl), WM_NEXTDLGCTL, 0, 0);
        EnableWindow(ctl, on);
    }
    void SetCheck(int check) override { SendMessage(ctl, BM_SETCHECK, static_cast<WPARAM>(check), 0); }
    void SetText(const char* text) override { SetWindowText(ctl, text ? text : ""); }
};
}  // namespace

// ---------------------------------------------------------------- base
bool CControlBar::CreateBar(CWnd* parent, DWORD style, UINT id, const char* cls) {
    // The low 16 bits are the bar's own style and the high 16 go to the window: 0x50008010 splits
    // into 0x8010 and 0x50000000.
    m_dwStyle = style & 0xFFFF;
    RECT rc{0, 0, 0, 0};
    if (!CreateEx(0, cls, nullptr, (style & 0xFFFF0000) | WS_CHILD, rc, parent, id)) return false;
    if (auto* frame = dynamic_cast<CFrameWnd*>(parent)) {
        // Added before the layout is recalculated, so that the frame already makes room for this
        // bar.
        frame->AddBar(this);
        frame->RecalcLayout();
    }
    return true;
}

// Gives null when the parent is not a frame with a permanent object, so callers must test the
// result.
CFrameWnd* CControlBar::GetOwnerFrame() const {
    return dynamic_cast<CFrameWnd*>(FromHandlePermanent(::GetParent(m_hWnd)));
}

// Left empty so that the end of the window does not delete the C++ object; its lifetime stays with
// whoever created it.
void CControlBar::PostNcDestroy() {}

// ---------------------------------------------------------------- tool bar
bool CToolBar::Create(CWnd* parent, DWORD style, UINT id) { return CreateBar(parent, style, id, "AfxControlBar"); }

bool CToolBar::LoadBitmap(HBITMAP strip) {
    m_hbmImages = strip;
    return strip != 0;
}

bool CToolBar::LoadBitmap(LPCSTR name) { return LoadBitmap(::LoadBitmap(AfxGetInstanceHandle(), name)); }

bool CToolBar::SetButtons(const UINT* ids, int count) {
    m_buttons.clear();
    // Separators take no picture from the strip: for a button, a separator and a button, the
    // buttons get images 0 and 1.
    int image = 0;
    for (int i = 0; i < count; ++i) {
        Button b;
        b.id = ids[i];
        if (b.id == ID_SEPARATOR)
            b.style = TBBS_SEPARATOR;
        else
            b.image = image++;
        m_buttons.push_back(b);
    }
    if (m_hWnd) Invalidate();
    return true;
}

void CToolBar::SetSizes(SIZE button, SIZE image) {
    m_sizeButton = button;
    m_sizeImage = image;
}

UINT CToolBar::GetItemID(int i) const { return i >= 0 && i < GetCount() ? m_buttons[static_cast<size_t>(i)].id : 0; }

int CToolBar::CommandToIndex(UINT id) const {
    for (int i = 0; i < GetCount(); ++i)
        if (m_buttons[static_cast<size_t>(i)].id == id) return i;
    return -1;
}

UINT CToolBar::GetButtonStyle(int i) const {
    return i >= 0 && i < GetCount() ? m_buttons[static_cast<size_t>(i)].style : 0;
}

void CToolBar::SetButtonStyle(int i, UINT style) {
    if (i < 0 || i >= GetCount()) return;
    // Idle updates set the same style again and again; leaving early avoids needless repainting.
    if (m_buttons[static_cast<size_t>(i)].style == style) return;
    m_buttons[static_cast<size_t>(i)].style = style;
    if (m_hWnd) {
        RECT rc;
        GetItemRect(i, &rc);
        ::InvalidateRect(m_hWnd, &rc, TRUE);
    }
}

void CToolBar::GetItemRect(int index, RECT* rc) const {
    // With buttons 24 wide, a button, a separator and a button span 6 to 30, 30 to 38 and 38 to
    // 62. An index outside the list gives an empty rectangle.
    int x = kBarMargin + 4;
    for (int i = 0; i < GetCount(); ++i) {
        int w = (m_buttons[static_cast<size_t>(i)].style & TBBS_SEPARATOR) ? kSeparatorWidth : m_sizeButton.cx;
        if (i == index) {
            SetRect(rc, x, kBarMargin + 1, x + w, kBarMargin + 1 + m_sizeButton.cy);
            return;
        }
        x += w;
    }
    SetRectEmpty(rc);
}

int CToolBar::HitTest(POINT pt) const {
    for (int i = 0; i < GetCount(); ++i) {
        if (m_buttons[static_cast<size_t>(i)].style & TBBS_SEPARATOR) continue;
        RECT rc;
        GetItemRect(i, &rc);
        // PtInRect leaves out the right and bottom edges, so a point on the border of two
        // adjoining buttons belongs to the right one.
        if (PtInRect(&rc, pt)) return i;
    }
    return -1;
}

// A button 22 high gives 28: the button starts at 3 and ends at 25, which leaves 3 pixels below it
// for the margin and the shadow line.
int CToolBar::CalcFixedHeight() const { return m_sizeButton.cy + 2 * kBarMargin + 2; }

std::string CToolBar::GetTipText(UINT id) {
    std::string s = AfxLoadString(id);
    size_t nl = s.find('\n');
    // The string holds the status-bar prompt, a line feed and then the tip; without a line feed
    // there is no tip.
    return nl == std::string::npos ? std::string() : s.substr(nl + 1);
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, bool disableIfNoHandler) {
    for (int i = 0; i < GetCount(); ++i) {
        const Button& b = m_buttons[static_cast<size_t>(i)];
        if (b.style & TBBS_SEPARATOR) continue;
        CToolCmdUI ui;
        ui.bar = this;
        ui.m_pOther = this;
        ui.m_nID = b.id;
        ui.m_nIndex = static_cast<UINT>(i);
        ui.DoUpdate(target, disableIfNoHandler);
    }
}

void CToolBar::OnPaint() {
    CPaintDC dc(this);
    RECT rc;
    GetClientRect(&rc);
    FillRect(dc.m_hDC, &rc, GetSysColorBrush(COLOR_BTNFACE));
    HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ old = SelectObject(dc.m_hDC, shadow);
    MoveTo(dc.m_hDC, 0, rc.bottom - 1);
    LineTo(dc.m_hDC, rc.right, rc.bottom - 1);
    SelectObject(dc.m_hDC, old);
    DeleteObject(shadow);
    // Without an image strip no memory context is made, and the buttons are drawn as bare bevels.
    HDC mem = m_hbmImages ? CreateCompatibleDC(dc.m_hDC) : 0;
    HGDIOBJ oldBmp = mem ? SelectObject(mem, m_hbmImages) : 0;
    for (int i = 0; i < GetCount(); ++i) {
        const Button& b = m_buttons[static_cast<size_t>(i)];
        if (b.style & TBBS_SEPARATOR) continue;
        RECT br;
        GetItemRect(i, &br);
        bool down = (b.style & (TBBS_PRESSED | TBBS_CHECKED)) != 0;
        win::DrawBevel(dc.m_hDC, br, down);
        // Centres the picture and shifts it by one pixel when the button is down: 16 in 24 starts
        // at 4, or at 5 when pressed.
        int x = br.left + (m_sizeButton.cx - m_sizeImage.cx) / 2 + (down ? 1 : 0);
        int y = br.top + (m_sizeButton.cy - m_sizeImage.cy) / 2 + (down ? 1 : 0);
        if (mem && !(b.style & TBBS_DISABLED)) {
            // The pictures lie side by side in the strip, so image 3 with a width of 16 starts at
            // 48.
            BitBlt(dc.m_hDC, x, y, m_sizeImage.cx, m_sizeImage.cy, mem, b.image * m_sizeImage.cx, 0, SRCCOPY);
        } else if (mem) {
            // A disabled button shows the dark strokes of its picture embossed:
            // in the shadow colour, with a white highlight one pixel below and
            // to the right; face-coloured and white pixels are left out.
            COLORREF face = GetSysColor(COLOR_BTNFACE), shade = GetSysColor(COLOR_BTNSHADOW);
            int sx = b.image * m_sizeImage.cx;
            auto stroke = [&](int px, int py) {
                COLORREF c = GetPixel(mem, sx + px, py);
                return c != face && c != RGB(255, 255, 255);
            };
            // The highlights of the whole picture are drawn first, so that the shadow strokes of
            // the second pass lie on top where the two overlap.
            for (int pass = 0; pass < 2; ++pass)
                for (int py = 0; py < m_sizeImage.cy; ++py)
                    for (int px = 0; px < m_sizeImage.cx; ++px)
                        if (stroke(px, py)) {
                            if (pass == 0)
                                SetPixel(dc.m_hDC, x + px + 1, y + py + 1, RGB(255, 255, 255));
                            else
                                SetPixel(dc.m_hDC, x + px, y + py, shade);
                        }
        }
    }
    if (mem) {
        // The strip is selected out before the context is deleted, so that it is free to be
        // selected again at the next paint.
        SelectObject(mem, oldBmp);
        DeleteDC(mem);
    }
}

void CToolBar::OnLButtonDown(UINT, POINT pt) {
    int i = HitTest(pt);
    if (i < 0 || (m_buttons[static_cast<size_t>(i)].style & TBBS_DISABLED)) return;
    // Comes before the prompt is sent below, because with CBRS_FLYBY hiding the tip sets the idle
    // text, which would otherwise replace the prompt.
    ShowTip(-1);
    m_pressed = i;
    SetButtonStyle(i, m_buttons[static_cast<size_t>(i)].style | TBBS_PRESSED);
    // With the mouse captured, the release arrives here even when the pointer has left the bar, so
    // the button cannot stay pressed.
    SetCapture(m_hWnd);
    // While a button is held down the status bar shows its prompt.
    if (CFrameWnd* frame = GetOwnerFrame())
        frame->SendMessage(WM_SETMESSAGESTRING, m_buttons[static_cast<size_t>(i)].id);
}

void CToolBar::OnLButtonUp(UINT, POINT pt) {
    if (m_pressed < 0) return;
    int i = m_pressed;
    // Cleared before any message is sent, so that a second release reaching the bar meanwhile does
    // nothing.
    m_pressed = -1;
    if (GetCapture() == m_hWnd) ReleaseCapture();
    Button& b = m_buttons[static_cast<size_t>(i)];
    SetButtonStyle(i, b.style & ~TBBS_PRESSED);
    CFrameWnd* frame = GetOwnerFrame();
    // Released, the status bar goes back to its idle text before the command
    // runs (which may show a text of its own).
    if (frame) frame->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    // Letting go outside the button cancels the click; by now it has been drawn as released and
    // the idle text is back.
    if (HitTest(pt) != i) return;
    // The check flips before the command is sent, so the handler already finds the new state in
    // the button's style.
    if (b.style & TBBS_CHECKBOX) SetButtonStyle(i, b.style ^ TBBS_CHECKED);
    UINT id = b.id;
    // The frame is looked up again because the message sent above ran other code. The parameter
    // has the 16-bit layout, with the bar's handle in the low word and notification code 0 in the
    // high word.
    if ((frame = GetOwnerFrame()))
        frame->SendMessage(WM_COMMAND, static_cast<WPARAM>(id), static_cast<LPARAM>(MAKELONG(m_hWnd, 0)));
}

void CToolBar::OnMouseMove(UINT, POINT pt) {
    // While a button is held down the pointer counts as over no button, so no tip appears.
    int i = m_pressed >= 0 ? -1 : HitTest(pt);
    // Tips and prompts are touched only when the pointer passes to another button or off the
    // buttons, not at each move.
    if (i == m_hover) return;
    m_hover = i;
    ShowTip(i);
}

void CToolBar::ShowTip(int index) {
    CFrameWnd* frame = GetOwnerFrame();
    if (index < 0) {
        if (m_hWndTip) ::ShowWindow(m_hWndTip, SW_HIDE);
        m_tipText.clear();
        if (frame && (m_dwStyle & CBRS_FLYBY)) frame->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
        return;
    }
    UINT id = m_buttons[static_cast<size_t>(index)].id;
    // Prompts and tips are separate styles: a bar with CBRS_FLYBY alone changes the status text
    // and returns below without a tip.
    if (frame && (m_dwStyle & CBRS_FLYBY)) frame->SendMessage(WM_SETMESSAGESTRING, id);
    if (!(m_dwStyle & CBRS_TOOLTIPS)) return;
    m_tipText = GetTipText(id);
    if (m_tipText.empty()) {
        if (m_hWndTip) ::ShowWindow(m_hWndTip, SW_HIDE);
        return;
    }
    RECT rc;
    GetItemRect(index, &rc);
    POINT at{rc.left, static_cast<int16_t>(rc.bottom + 4)};
    ::ClientToScreen(m_hWnd, &at);
    // The width is an estimate of 7 pixels a character plus 8, so a tip of 10 characters gets 78.
    int cx = static_cast<int>(m_tipText.size()) * 7 + 8, cy = 18;
    // The tip window is made on first use and merely hidden between tips; OnDestroy destroys it.
    if (!m_hWndTip)
        m_hWndTip = ::CreateWindowEx(WS_EX_TOPMOST, "STATIC", "", WS_POPUP | WS_BORDER | SS_LEFT, 0, 0, 0, 0, m_hWnd, 0,
                                     AfxGetInstanceHandle(), nullptr);
    ::SetWindowText(m_hWndTip, m_tipText.c_str());
    ::SetWindowPos(m_hWndTip, HWND_TOP, at.x, at.y, cx, cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

bool CToolBar::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg != WM_HELPHITTEST) return CControlBar::OnWndMsg(msg, wParam, lParam, result);
    // The halves of lParam are taken as signed, because a point to the left of or above the bar
    // has negative coordinates.
    POINT pt{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
    // A button with id 100 answers 0x10064, and a point on no button answers 0.
    int i = HitTest(pt);
    *result = i < 0 ? 0 : static_cast<LRESULT>(0x10000 + m_buttons[static_cast<size_t>(i)].id);
    return true;
}

void CToolBar::OnDestroy() {
    if (m_hWndTip) ::DestroyWindow(m_hWndTip);
    m_hWndTip = 0;
    // Done while the bar still has its parent, through which the frame is found; the frame must
    // not go on holding a bar whose window is gone.
    if (CFrameWnd* frame = GetOwnerFrame()) frame->RemoveBar(this);
    Default();
}

// ---------------------------------------------------------------- status bar
bool CStatusBar::Create(CWnd* parent, DWORD style, UINT id) { return CreateBar(parent, style, id, "AfxControlBar"); }

std::string CStatusBar::IndicatorText(UINT id) const { return id ? AfxLoadString(id) : std::string(); }

CStatusBar::~CStatusBar() {
    if (m_hOwnFont) DeleteObject(m_hOwnFont);
}

HFONT CStatusBar::GetFont() const {
    // A font given to SetFont comes first and stays the caller's to delete; the destructor deletes
    // only the bar's own font, made here on first need.
    if (m_hFont) return m_hFont;
    if (!m_hOwnFont) {
        HDC screen = ::GetDC(0);
        // Adding 36 before dividing by 72 rounds to the nearest pixel: at 96 dots an inch, 996 /
        // 72 gives 13, and at 120, 1236 / 72 gives 17. The negative sign asks for the height of
        // the characters, not of the cell.
        int height = -(kStatusFontPoints * GetDeviceCaps(screen, LOGPIXELSY) + 36) / 72;
        ::ReleaseDC(0, screen);
        const_cast<CStatusBar*>(this)->m_hOwnFont = CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0,
                                                               0, VARIABLE_PITCH | FF_SWISS, kStatusFontFace);
    }
    return m_hOwnFont;
}

void CStatusBar::SetFont(HFONT font) {
    m_hFont = font;
    // Fixed panes are measured again by their resource text, not by the text now shown, so an
    // indicator that is blank at the moment keeps its room. This also replaces a width given
    // through SetPaneInfo.
    for (Pane& p : m_panes)
        if (!(p.style & SBPS_STRETCH) && p.id) p.width = TextWidth(IndicatorText(p.id));
    if (m_hWnd) Invalidate();
}

int CStatusBar::TextWidth(const std::string& text) const {
    HDC dc = ::GetDC(0);
    // Measured in the same font that OnPaint selects; with another font, texts would not fit their
    // panes.
    HGDIOBJ old = SelectObject(dc, GetFont());
    SIZE size{};
    GetTextExtentPoint(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ::ReleaseDC(0, dc);
    return size.cx;
}

bool CStatusBar::SetIndicators(const UINT* ids, int count) {
    m_panes.clear();
    for (int i = 0; i < count; ++i) {
        Pane p;
        p.id = ids[i];
        p.text = IndicatorText(p.id);
        if (p.id == ID_SEPARATOR)
            p.style = SBPS_STRETCH;
        else
            p.width = TextWidth(p.text);
        m_panes.push_back(p);
    }
    if (m_hWnd) Invalidate();
    return true;
}

UINT CStatusBar::GetItemID(int i) const { return i >= 0 && i < GetCount() ? m_panes[static_cast<size_t>(i)].id : 0; }

int CStatusBar::CommandToIndex(UINT id) const {
    for (int i = 0; i < GetCount(); ++i)
        if (m_panes[static_cast<size_t>(i)].id == id) return i;
    return -1;
}

// Returns false only for an index out of range. An unchanged text counts as success but is not
// repainted, and with update false the text is stored and appears at the next paint.
bool CStatusBar::SetPaneText(int i, const std::string& text, bool update) {
    if (i < 0 || i >= GetCount()) return false;
    if (m_panes[static_cast<size_t>(i)].text == text) return true;
    m_panes[static_cast<size_t>(i)].text = text;
    if (update && m_hWnd) {
        RECT rc;
        GetItemRect(i, &rc);
        ::InvalidateRect(m_hWnd, &rc, TRUE);
    }
    return true;
}

std::string CStatusBar::GetPaneText(int i) const {
    return i >= 0 && i < GetCount() ? m_panes[static_cast<size_t>(i)].text : std::string();
}

void CStatusBar::SetPaneInfo(int i, UINT id, UINT style, int width) {
    if (i < 0 || i >= GetCount()) return;
    Pane& p = m_panes[static_cast<size_t>(i)];
    p.id = id;
    p.style = style;
    p.width = std::max(0, width);
    if (m_hWnd) Invalidate();
}

// An index out of range gives the values of a default pane, and a null pointer skips that value.
void CStatusBar::GetPaneInfo(int i, UINT* id, UINT* style, int* width) const {
    Pane p;
    if (i >= 0 && i < GetCount()) p = m_panes[static_cast<size_t>(i)];
    if (id) *id = p.id;
    if (style) *style = p.style;
    if (width) *width = p.width;
}

void CStatusBar::GetItemRect(int index, RECT* rc) const {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // A pane is its text's width and a margin each side; the first stretching
    // pane takes what the others leave, never less than its own width.
    int stretchAt = -1, used = 0;
    for (int i = 0; i < GetCount(); ++i) {
        const Pane& p = m_panes[static_cast<size_t>(i)];
        if (stretchAt < 0 && (p.style & SBPS_STRETCH)) stretchAt = i;
        used += p.width + 2 * kPaneTextMargin + (i ? kPaneGap : 0);
    }
    // In a client 400 wide, a stretching pane of width 0 and two panes of 30 use 6 + 40 + 40 = 86,
    // which leaves 310 to spare. The panes then span 2 to 318, 322 to 358 and 362 to 398. When the
    // room is too small, spare is 0 and the last panes run off to the right.
    int spare = std::max(0, client.right - 2 * kBarMargin - used);
    int x = kBarMargin;
    for (int i = 0; i < GetCount(); ++i) {
        const Pane& p = m_panes[static_cast<size_t>(i)];
        int w = p.width + 2 * kPaneTextMargin + (i == stretchAt ? spare : 0);
        if (i == index) {
            SetRect(rc, x, kBarMargin + 1, x + w, client.bottom - kBarMargin);
            return;
        }
        x += w + kPaneGap;
    }
    SetRectEmpty(rc);
}

int CStatusBar::CalcFixedHeight() const {
    HDC dc = ::GetDC(0);
    HGDIOBJ old = SelectObject(dc, GetFont());
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ::ReleaseDC(0, dc);
    // A font 16 high gives 24, while one 11 high would give 19 and is raised to the minimum of 20.
    return std::max(kStatusHeight, tm.tmHeight + 2 * (kBarMargin + 2));
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, bool disableIfNoHandler) {
    for (int i = 0; i < GetCount(); ++i) {
        UINT id = m_panes[static_cast<size_t>(i)].id;
        // Separator panes are left out, so idle updates do not overwrite a message shown there.
        if (id == ID_SEPARATOR) continue;
        CStatusCmdUI ui;
        ui.bar = this;
        ui.m_pOther = this;
        ui.m_nID = id;
        ui.m_nIndex = static_cast<UINT>(i);
        // An indicator without a handler keeps its text.
        ui.DoUpdate(target, false);
    }
    (void)disableIfNoHandler;
}

void CStatusBar::OnPaint() {
    CPaintDC dc(this);
    RECT rc;
    GetClientRect(&rc);
    FillRect(dc.m_hDC, &rc, GetSysColorBrush(COLOR_BTNFACE));
    SetBkMode(dc.m_hDC, TRANSPARENT);
    SetTextColor(dc.m_hDC, GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ oldFont = SelectObject(dc.m_hDC, GetFont());
    for (int i = 0; i < GetCount(); ++i) {
        const Pane& p = m_panes[static_cast<size_t>(i)];
        RECT pr;
        GetItemRect(i, &pr);
        // Panes are drawn sunken unless SBPS_POPOUT asks for a raised edge.
        if (!(p.style & SBPS_NOBORDERS)) win::DrawBevel(dc.m_hDC, pr, !(p.style & SBPS_POPOUT));
        // A disabled pane keeps its edge but shows no text.
        if (p.style & SBPS_DISABLED) continue;
        RECT tr = pr;
        InflateRect(&tr, -kPaneTextMargin, -1);
        // DT_NOPREFIX draws an ampersand as it is, where DrawText would otherwise underline the
        // character after it.
        DrawText(dc.m_hDC, p.text.c_str(), static_cast<int>(p.text.size()), &tr,
                 DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    SelectObject(dc.m_hDC, oldFont);
}

// ---------------------------------------------------------------- dialog bar
namespace {
BOOL DialogBarProc(HWND hwnd, UINT msg, WPARAM, LPARAM lParam) {
    if (msg != WM_INITDIALOG) return FALSE;
    // Attaching here sets the bar's m_hWnd before the dialog creation returns, which Create relies
    // on.
    if (auto* bar = reinterpret_cast<CDialogBar*>(lParam)) bar->SubclassWindow(hwnd);
    // FALSE for WM_INITDIALOG keeps the dialog manager from moving the focus to the bar's first
    // control.
    return FALSE;
}
}  // namespace

bool CDialogBar::Create(CWnd* parent, const DLGTEMPLATE* tmpl, DWORD style, UINT id) {
    if (!parent || !tmpl) return false;
    HWND h = CreateDialogIndirectParam(AfxGetInstanceHandle(), tmpl, parent->m_hWnd, &DialogBarProc,
                                       reinterpret_cast<LPARAM>(this));
    // Equal handles prove that DialogBarProc has attached this object to the new window.
    if (!h || h != m_hWnd) return false;
    m_dwStyle = style & 0xFFFF;
    // A dialog gets no control id from its template, so it is set here, cut to 16 bits.
    SetWindowWord(h, GWW_ID, static_cast<WORD>(id));
    RECT rc;
    GetWindowRect(&rc);
    // Taken at the size the template gave, before the frame's layout can resize the bar;
    // CalcFixedHeight keeps returning it.
    m_height = rc.bottom - rc.top;
    ShowWindow(SW_SHOW);
    if (auto* frame = dynamic_cast<CFrameWnd*>(parent)) {
        frame->AddBar(this);
        frame->RecalcLayout();
    }
    return true;
}

bool CDialogBar::Create(CWnd* parent, LPCSTR name, DWORD style, UINT id) {
    const auto* tmpl = static_cast<const DLGTEMPLATE*>(win::FindResourceData(AfxGetInstanceHandle(), RT_DIALOG, name));
    return Create(parent, tmpl, style, id);
}

int CDialogBar::CalcFixedHeight() const { return m_height; }

void CDialogBar::OnUpdateCmdUI(CFrameWnd* target, bool disableIfNoHandler) {
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        UINT id = static_cast<UINT>(::GetDlgCtrlID(c));
        // Controls without an id of their own, such as labels with id -1, which is 0xFFFF in 16
        // bits, have no command to ask about.
        if (id == 0 || id == 0xFFFF) continue;
        // A longer class name is cut to 15 characters and so still cannot be taken for "BUTTON".
        char cls[16];
        GetClassName(c, cls, sizeof cls);
        bool button = lstrcmpi(cls, "BUTTON") == 0;
        CControlCmdUI ui;
        ui.ctl = c;
        ui.m_nID = id;
        ui.m_pOther = FromHandle(c);
        // Only buttons are greyed for want of a handler: edits and lists stay usable.
        ui.DoUpdate(target, disableIfNoHandler && button);
    }
}

bool CDialogBar::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The bar's controls command the frame, as menu items do.
    if (CFrameWnd* frame = GetOwnerFrame()) {
        frame->SendMessage(WM_COMMAND, wParam, lParam);
        // The command counts as handled whatever the frame did with it; only a bar without an
        // owner frame reports false.
        return true;
    }
    return false;
}
