// The bubble help window: the tracking of the mouse over the owner's bars,
// the tip's timer, placement, sizing and painting.
#include "bubble_help.h"

#include "win/gdi.h"

namespace {

// Mouse and key messages enter through RelayEvent, which brings a mouse position to screen
// coordinates. TrackPoint then asks the owner's child windows for a command there and makes a
// hidden popup with that command's text. Setting the text sizes the popup, and the timer later
// places and shows it. A click, a key or leaving the buttons destroys the window and ends fast
// mode, which otherwise shortens the wait for the next button's tip.
const char kClassName[] = "KVBubbleHelp";

}  // namespace

CBubbleHelpWnd::CBubbleHelpWnd(bool whileMinimized) : m_whileMinimized(whileMinimized) {}

CBubbleHelpWnd::~CBubbleHelpWnd() {
    if (m_hWnd) Hide(true);
}

const char* CBubbleHelpWnd::ClassName() {
    // Asked again every time: the window system forgets a program's classes
    // when it is reset, and the class must come back then.
    WNDCLASS wc{};
    if (!GetClassInfo(AfxGetInstanceHandle(), kClassName, &wc)) {
        wc.style = CS_SAVEBITS | CS_HREDRAW;
        wc.lpfnWndProc = &CWnd::AfxWndProc;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        wc.lpszClassName = kClassName;
        RegisterClass(&wc);
    }
    return kClassName;
}

void CBubbleHelpWnd::RelayEvent(CWnd* main, const MSG* msg) {
    if (m_busy || !main || !main->m_hWnd || !msg) return;
    m_owner = main;
    switch (msg->message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
        Hide(true);
        return;
    case WM_MOUSEMOVE: {
        // The casts keep the sign: with the mouse captured, a coordinate of 0xFFFB means -5, not
        // 65531.
        POINT pt{static_cast<int16_t>(LOWORD(msg->lParam)), static_cast<int16_t>(HIWORD(msg->lParam))};
        ClientToScreen(msg->hwnd, &pt);
        TrackPoint(pt);
        return;
    }
    case WM_NCMOUSEMOVE: {
        // Non-client messages already carry screen coordinates, so ClientToScreen would shift
        // them.
        POINT pt{static_cast<int16_t>(LOWORD(msg->lParam)), static_cast<int16_t>(HIWORD(msg->lParam))};
        TrackPoint(pt);
        return;
    }
    default:
        if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) Hide(true);
        return;
    }
}

// The first visible, enabled child that answers with 1 in the high word and a nonzero id in the
// low word decides. Reads m_owner, so RelayEvent must have set it.
UINT CBubbleHelpWnd::CommandAt(POINT screen) const {
    HWND owner = m_owner->m_hWnd;
    if (GetActiveWindow() != owner) return 0;
    if (!m_whileMinimized && IsIconic(owner)) return 0;
    for (HWND child = GetWindow(owner, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(child) || !::IsWindowEnabled(child)) continue;
        POINT pt = screen;
        ScreenToClient(child, &pt);
        LRESULT answer = ::SendMessage(child, WM_HELPHITTEST, 0, MAKELONG(pt.x, pt.y));
        if (HIWORD(answer) == 1 && LOWORD(answer) != 0) return LOWORD(answer);
    }
    return 0;
}

void CBubbleHelpWnd::TrackPoint(POINT screen) {
    UINT id = CommandAt(screen);
    if (id == 0) {
        // Posted only while a tip window exists, so moving on over empty ground does not send the
        // idle text again and again.
        if (m_hWnd) m_owner->PostMessage(WM_SETMESSAGESTRING, kBubbleIdleText);
        Hide(true);
        return;
    }
    std::string text = AfxLoadString(id);
    if (text.empty()) {
        char buffer[kBubbleTipBufferSize] = {};
        m_owner->SendMessage(kMsgBubbleTipText, id, reinterpret_cast<LPARAM>(buffer));
        text = buffer;
    } else {
        // The tip is the part after the newline: "Open a file\nOpen" gives "Open". A string
        // without a newline gives no tip, and the owner is not asked.
        size_t nl = text.find('\n');
        text = nl == std::string::npos ? std::string() : text.substr(nl + 1);
    }
    if (text.empty()) {
        Hide(true);
        return;
    }
    // Same button and same text: return without touching the timer, or every small movement would
    // start the wait anew. A changed text clears m_command, which forces a new window below.
    if (m_hWnd && id == m_command) {
        if (GetWindowText() == text) return;
        m_command = 0;
    }
    if (!m_fast || id != m_command) {
        Hide(false);
        RECT rc{0, 0, 0, 0};
        if (!CreateEx(0, ClassName(), "", WS_POPUP | WS_BORDER, rc, m_owner, 0)) return;
        SetWindowText(text);
    }
    SetTimer(m_hWnd, kBubbleTimer, m_fast ? kBubbleFastDelay : kBubbleDelay, nullptr);
    m_command = id;
    m_owner->SendMessage(WM_SETMESSAGESTRING, id);
}

void CBubbleHelpWnd::Hide(bool endFast) {
    if (m_hWnd) {
        // While m_busy is set RelayEvent returns at once, so messages relayed during the
        // destruction cannot start another tip.
        m_busy = true;
        KillTimer(m_hWnd, kBubbleTimer);
        DestroyWindow();
        m_busy = false;
    }
    if (endFast) m_fast = false;
}

void CBubbleHelpWnd::OnTimer(UINT id) {
    if (id != kBubbleTimer) return;
    // The timer keeps firing after the tip is shown; later ticks end here, so the tip stays where
    // it first appeared.
    if (IsWindowVisible()) return;
    m_fast = true;
    POINT pt;
    GetCursorPos(&pt);
    ShowAt(pt);
}

void CBubbleHelpWnd::ShowAt(POINT pt) {
    RECT rc;
    GetWindowRect(&rc);
    int w = rc.right - rc.left, h = rc.bottom - rc.top, c = GetSystemMetrics(SM_CYCURSOR);
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    int x = pt.x;
    if (x + w > sw) x = sw - w;
    // Two thirds of a cursor height below the mouse, or above it when the tip would leave the
    // screen. With a cursor of 32, a tip of 20 and a screen of 768, y 740 gives 761, which does
    // not fit, so the tip goes to 710.
    int y = pt.y + (2 * c) / 3;
    if (y + h > sh) y = pt.y - h - (2 * c) / 6;
    SetWindowPos(m_hWnd, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Shown only after the move, so it never appears at its old place. It must not be activated:
    // CommandAt finds nothing unless the owner is the active window.
    SetWindowPos(m_hWnd, 0, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    UpdateWindow();
}

void CBubbleHelpWnd::OnPaint() {
    CPaintDC dc(this);
    RECT rc;
    GetClientRect(&rc);
    InflateRect(&rc, 1, 1);
    HBRUSH brush = CreateSolidBrush(kBubbleColour);
    FillRect(dc.m_hDC, &rc, brush);
    DeleteObject(brush);
    HGDIOBJ old = SelectObject(dc.m_hDC, GetStockObject(ANSI_VAR_FONT));
    SetBkMode(dc.m_hDC, TRANSPARENT);
    SIZE blank{};
    GetTextExtentPoint(dc.m_hDC, " ", 1, &blank);
    std::string text = GetWindowText();
    TextOut(dc.m_hDC, blank.cx, 1, text.c_str(), static_cast<int>(text.size()));
    SelectObject(dc.m_hDC, old);
}

bool CBubbleHelpWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Default stores the text first; the window is then fitted to it. The font must be the one
    // OnPaint selects, or the measured size would not match the drawn text.
    if (msg != WM_SETTEXT) return CWnd::OnWndMsg(msg, wParam, lParam, result);
    *result = Default();
    HDC dc = GetDC(m_hWnd);
    HGDIOBJ old = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
    const char* text = reinterpret_cast<const char*>(lParam);
    SIZE size{}, blank{};
    GetTextExtentPoint(dc, text ? text : "", text ? static_cast<int>(std::string(text).size()) : 0, &size);
    GetTextExtentPoint(dc, " ", 1, &blank);
    SelectObject(dc, old);
    ReleaseDC(m_hWnd, dc);
    RECT rc{0, 0, size.cx, size.cy};
    AdjustWindowRect(&rc, GetStyle(), FALSE);
    // One blank on each side and one pixel above and below, matching OnPaint's text origin: a text
    // of 40 by 13 with a blank of 3 needs a client area of 46 by 15.
    int w = rc.right - rc.left + 2 * blank.cx, h = rc.bottom - rc.top + 2;
    SetWindowPos(m_hWnd, 0, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}
