// The combo window: creating its button, edit and drop-down list parts,
// laying them out, and letting them go with the window.
#include "combo_window.h"
#include "win/controls.h"
#include "win/gdi.h"
#include "win/user.h"

namespace kvcombo {

namespace {
constexpr RECT kEmpty{0, 0, 0, 0};
constexpr DWORD kListStyle = WS_POPUP | WS_BORDER | WS_VSCROLL | WS_HSCROLL;
constexpr int kListInitialSize = 100;
}  // namespace

CComboWnd::CComboWnd() : m_def(KvComboDefInitial()) {
    m_button.m_combo = this;
    m_edit.m_combo = this;
}

// The list window still attached goes with its wrapper.
CComboWnd::~CComboWnd() = default;

bool CComboWnd::CreateParts(HWND hwnd) {
    m_buttonTransparent = 0;
    m_state = 0;
    m_settingText = 0;
    m_listWidth = m_listHeight = 0;
    m_selectionPending = 1;
    m_highlightColor = GetSysColor(COLOR_HIGHLIGHT);
    m_highlightTextColor = GetSysColor(COLOR_HIGHLIGHTTEXT);
    if (!Attach(hwnd)) return false;
    // The button's class is the library's own: it is made with the library's
    // instance, and the framework attaches the object as the window is made.
    CWnd* expected = CWnd::ExpectCreation(&m_button);
    HWND button = ::CreateWindow(kComboButtonClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hwnd,
                                 static_cast<HMENU>(kComboButtonId), LibraryInstance(), nullptr);
    CWnd::ExpectCreation(expected);
    bool ok = button != 0 && m_button.m_hWnd == button;
    m_button.m_pressed = 0;
    ok = ok && m_edit.CreateEx(0, "EDIT", "", WS_CHILD | ES_AUTOHSCROLL, kEmpty, this, kComboEditPartId);
    if (ok) {
        HWND list = ::CreateWindow(kGridClassName, "", kListStyle, 0, 0, kListInitialSize, kListInitialSize, hwnd,
                                   0, LibraryInstance(), nullptr);
        ok = list != 0 && m_list.Attach(list);
        if (ok) {
            m_list.m_attached = 1;
            m_list.m_combo = this;
        } else if (list) {
            ::DestroyWindow(list);
        }
    }
    if (!ok) {
        // The parts made so far go with the object; the window is not made.
        if (m_button.m_hWnd) m_button.DestroyWindow();
        if (m_edit.m_hWnd) m_edit.DestroyWindow();
        Detach();
        return false;
    }
    return true;
}

void CComboWnd::LayoutParts(int cx, int cy) {
    const ComboResources& r = Resources();
    if (m_edit.m_hWnd) ::MoveWindow(m_edit.m_hWnd, 0, 0, cx - r.vscrollWidth, cy, TRUE);
    if (m_button.m_hWnd)
        ::MoveWindow(m_button.m_hWnd, cx - r.vscrollWidth, 0, r.vscrollWidth,
                     m_def.shortButton ? r.vscrollArrowHeight : cy, TRUE);
}

LRESULT CComboWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SIZE: {
        LRESULT r = DefWindowProc(msg, wParam, lParam);
        LayoutParts(static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam))),
                    static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam))));
        return r;
    }
    case WM_DESTROY: {
        KVCOMBOCALLBACKPROC callback = m_def.callback;
        m_def.callback = nullptr;
        if (callback) callback(m_hWnd, m_def.userData, KVCN_DESTROY, &m_info);
        return 0;
    }
    default: return CWnd::WindowProc(msg, wParam, lParam);
    }
}

}  // namespace kvcombo
