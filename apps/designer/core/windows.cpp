// The properties window over the property set's control, the About box
// and the splash window.
#include <algorithm>
#include <cstring>

#include "designer.h"
#include "kvlib/app.h"
#include "resources.h"
#include "win/dialogs.h"
#include "win/gdi.h"

namespace kvdesign {

// The request carries only the buffer's address, not its length, so kPropHelpKeywordSize must stay
// at least as large as the text the control writes back.
inline constexpr UINT kPropHelpKeyword = 1524;
inline constexpr int kPropHelpKeywordSize = 128;

// ---------------------------------------------------------------- properties window

CPropertiesDlg::CPropertiesDlg() : CDialog(kPropertiesTemplate) {}

// Builds the outer dialog first, because the property set's control needs its window as parent. An
// empty saved rectangle means no position was stored, and the template's own size is then kept.
bool CPropertiesDlg::CreatePropertiesWindow(const RECT& saved, CWnd* main) {
    m_hInstance = kInstance;
    if (!Create(MAKEINTRESOURCE(kPropertiesTemplate), main)) return false;
    // The control's window comes back through a 16-bit variable and is widened into m_hWndControl,
    // which the sizing, keyboard and help code below relies on.
    uint16_t window = 0;
    m_control = PRSCREATEPROPERTIESDLG(m_hWnd, &window);
    m_hWndControl = window;
    if (!m_control || !m_hWndControl) return false;
    if (!IsRectEmpty(&saved)) {
        // The saved rectangle holds edges, while the call takes a size: 700,10,900,400 becomes
        // position 700,10 and size 200 by 390.
        SetWindowPos(m_hWnd, 0, saved.left, saved.top, saved.right - saved.left, saved.bottom - saved.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (main && main->m_hWnd) {
        // Never placed yet: beside the main window's right edge, level with
        // its client area, and on the screen; not over the menus, the bars
        // and the top left corner where the project and design windows open.
        RECT frame, own;
        ::GetWindowRect(main->m_hWnd, &frame);
        GetWindowRect(&own);
        POINT client{0, 0};
        ::ClientToScreen(main->m_hWnd, &client);
        const int width = own.right - own.left, screen = GetSystemMetrics(SM_CXSCREEN);
        // With a 200 wide window on a 1024 wide screen, a frame ending at 1000 gives min(1000,
        // 824) = 824. The outer max keeps the left edge visible when the window is wider than the
        // screen.
        const int x = std::max(0, std::min(static_cast<int>(frame.right), screen - width));
        SetWindowPos(m_hWnd, 0, x, client.y, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
    }
    RECT rc;
    // OnSize skips the control while m_hWndControl is 0, so the first fit to the client area is
    // made here.
    GetClientRect(&rc);
    ::MoveWindow(m_hWndControl, 0, 0, rc.right, rc.bottom, TRUE);
    return true;
}

// Messages for this window or its children go to the dialog handling of the control's window, not
// of the outer one, so Tab and the arrow keys move among the control's own fields. True means the
// message is used up.
bool CPropertiesDlg::PreTranslateMessage(MSG* msg) {
    if (!m_hWnd || !m_hWndControl) return false;
    if (msg->hwnd != m_hWnd && !IsChild(m_hWnd, msg->hwnd)) return false;
    return IsDialogMessage(m_hWndControl, msg) != 0;
}

// Hides the window instead of destroying it, so the control survives to be shown again, and
// records the choice in the settings.
void CPropertiesDlg::OnClose() {
    ShowWindow(SW_HIDE);
    if (CDesignerApp* app = DesignerApp()) app->m_settings.ShowProperties = 0;
}

void CPropertiesDlg::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
    // A minimized window reports no useful size, so the control keeps its last one.
    if ((type == SIZE_RESTORED || type == SIZE_MAXIMIZED) && m_hWndControl)
        ::MoveWindow(m_hWndControl, 0, 0, cx, cy, TRUE);
}

bool CPropertiesDlg::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg == WM_COMMANDHELP) {
        // Zeroed first, so the keyword is an empty string if the control writes nothing.
        char keyword[kPropHelpKeywordSize] = {};
        ::SendMessage(m_hWndControl, kPropHelpKeyword, 0, reinterpret_cast<LPARAM>(keyword));
        CDesignerApp* app = DesignerApp();
        WinHelp(AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : 0, app ? app->m_helpFilePath.c_str() : "", HELP_PARTIALKEY,
                reinterpret_cast<LPARAM>(keyword));
        *result = 1;
        return true;
    }
    return CDialog::OnWndMsg(msg, wParam, lParam, result);
}

// ---------------------------------------------------------------- About

CDesignerAboutDlg::CDesignerAboutDlg(CWnd* parent) : CDialog(kAboutTemplate, parent) { m_hInstance = kInstance; }

bool CDesignerAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Over the middle of the main window, not over its menu bar.
    CenterWindow();
    RtHandle app = 0;
    int32_t version = 0;
    KVCONNECT(&app, &version);
    // The connect above counts on the application the designer holds; the
    // About box gives it back.
    SetDlgItemText(m_hWnd, kAboutVersion, AboutVersionText(version).c_str());
    HWND picture = ::GetDlgItem(m_hWnd, kAboutPicture);
    ::GetWindowRect(picture, &m_pictureRect);
    POINT tl{m_pictureRect.left, m_pictureRect.top}, br{m_pictureRect.right, m_pictureRect.bottom};
    ::ScreenToClient(m_hWnd, &tl);
    ::ScreenToClient(m_hWnd, &br);
    m_pictureRect = RECT{tl.x, tl.y, br.x, br.y};
    return true;
}

// The background is erased first and the picture drawn over it. True is returned on each path
// because the erasing is done even when no picture is drawn.
bool CDesignerAboutDlg::OnEraseBkgnd(HDC hdc) {
    CDialog::OnEraseBkgnd(hdc);
    RECT clip{}, both{};
    GetClipBox(hdc, &clip);
    // The bitmap is loaded anew for each erase, so areas that don't touch the picture leave before
    // that cost.
    if (!IntersectRect(&both, &clip, &m_pictureRect)) return true;
    HBITMAP bitmap = LoadBitmap(kInstance, kAboutBitmapName);
    if (!bitmap) return true;
    BITMAP info{};
    GetObject(bitmap, sizeof info, &info);
    HDC mem = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(mem, bitmap);
    StretchBlt(hdc, m_pictureRect.left, m_pictureRect.top, m_pictureRect.right - m_pictureRect.left,
               m_pictureRect.bottom - m_pictureRect.top, mem, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    // A bitmap still selected into a device context can't be deleted, so the old one goes back
    // before both are freed.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bitmap);
    return true;
}

// ---------------------------------------------------------------- splash

CDesignerSplashWnd::CDesignerSplashWnd() : CDialog(kSplashTemplate) {}

// The window takes its size from the splash bitmap: the button loads it and grows to fit, then the
// window is wrapped around the button and centred on the screen.
bool CDesignerSplashWnd::Create(CWnd* main) {
    m_hInstance = kInstance;
    if (!CDialog::Create(MAKEINTRESOURCE(kSplashTemplate), main)) return false;
    // A placeholder size; SizeToContent replaces it once the bitmap is loaded.
    RECT rc{0, 0, 10, 10};
    if (!m_button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rc, this, kSplashButton)) {
        DestroyWindow();
        return false;
    }
    m_button.LoadBitmaps(kSplashBitmap);
    m_button.SizeToContent();
    SetWindowPos(m_button.m_hWnd, 0, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT face;
    m_button.GetClientRect(&face);
    // Grows the picture's rectangle by the window's borders. A 400 by 300 face with one pixel
    // borders becomes -1,-1,401,301, hence the subtraction for w and h: 402 by 302, placed at
    // 311,233 on a 1024 by 768 screen.
    AdjustWindowRect(&face, GetStyle(), FALSE);
    int w = face.right - face.left, h = face.bottom - face.top;
    int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    SetWindowPos(m_hWnd, 0, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

}  // namespace kvdesign
