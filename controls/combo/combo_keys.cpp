// Keys, focus, text painting and colours of the combo window and its edit
// part: the navigation keys step through the list even while it is closed,
// Enter, Escape and F4 close it, and the host sees every other key.
#include <cstring>

#include "combo_window.h"
#include "win/controls.h"
#include "win/gdi.h"
#include "win/user.h"

namespace kvcombo {

namespace {

// Sorts keystrokes and focus changes into list actions and host notifications. The edit part's
// WindowProc looks at messages first and hands the combo's keys to OnComboKeyDown, OnComboKeyUp
// and OnComboChar, which the combo window's own procedure calls too. These fill the shared m_info
// record and call NotifyHost, whose negative answer can stop a step through the closed list or
// replace a typed character. The range tested here runs from Page Up to Down, so End, Home, Left
// and Right count as well.
bool IsNavigationKey(UINT key) { return key >= VK_PRIOR && key <= VK_DOWN; }

HWND HandleOf(WPARAM w) { return static_cast<HWND>(w); }

}  // namespace

void CComboWnd::OnComboKeyDown(UINT key, LPARAM keyData) {
    const bool open = m_list.m_hWnd && m_list.IsWindowVisible();
    // Tab leaves a closed combo for the parent window, even in state 0; with the list open it is
    // treated as an ordinary key.
    if (key == VK_TAB && !open) {
        HWND parent = ::GetParent(m_hWnd);
        if (parent) ::SendMessage(parent, WM_KEYDOWN, key, keyData);
        return;
    }
    if (m_state == 0) return;
    auto notify = [&] {
        m_info.row1 = GetSelection();
        m_info.value = static_cast<intptr_t>(key);
        m_info.value2 = static_cast<intptr_t>(static_cast<DWORD>(keyData));
        return NotifyHost(KVCN_KEYDOWN);
    };
    if (m_def.style & (KVCS_DROPDOWN | KVCS_DROPDOWNLIST)) {
        if (IsNavigationKey(key)) {
            // While the list is closed the host is asked first and a negative answer stops the
            // step; an open list gets the key without asking.
            if (!open && notify() < 0) return;
            m_list.SendMessage(WM_KEYDOWN, key, keyData);
            return;
        }
        if (open && (key == VK_RETURN || key == VK_ESCAPE || key == VK_F4)) {
            CloseDropDown();
            return;
        }
        if (!open && key == VK_F4) {
            m_list.ShowDropDown(true);
            return;
        }
    }
    notify();
}

void CComboWnd::OnComboKeyUp(UINT key, LPARAM keyData) {
    if (IsNavigationKey(key)) return;
    m_info.row1 = GetSelection();
    m_info.value = static_cast<intptr_t>(key);
    // The cast to DWORD prevents sign extension: key-up data has bit 31 set, so 0xC0000001 could
    // otherwise turn negative in a 64-bit intptr_t.
    m_info.value2 = static_cast<intptr_t>(static_cast<DWORD>(keyData));
    NotifyHost(KVCN_KEYUP);
}

int16_t CComboWnd::OnComboChar(UINT ch, LPARAM keyData) {
    m_info.row1 = GetSelection();
    m_info.value = static_cast<intptr_t>(ch);
    m_info.value2 = static_cast<intptr_t>(static_cast<DWORD>(keyData));
    return NotifyHost(KVCN_CHAR);
}

// Asks DefWindowProc directly, so it gets the text stored with the combo window and not the
// edit's, cut to 255 characters. ETO_OPAQUE fills the client area with the background colour
// already set in dc.
void CComboWnd::DrawComboText(HDC dc) {
    char text[256] = {};
    ::DefWindowProc(m_hWnd, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    HFONT font = m_edit.m_hWnd ? static_cast<HFONT>(m_edit.SendMessage(WM_GETFONT)) : 0;
    HGDIOBJ old = font ? SelectObject(dc, font) : 0;
    RECT rc{};
    GetClientRect(&rc);
    ExtTextOut(dc, 1, 0, ETO_OPAQUE | ETO_CLIPPED, &rc, text, static_cast<UINT>(strlen(text)), nullptr);
    if (old) SelectObject(dc, old);
}

LRESULT CComboEdit::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    CComboWnd* c = m_combo;
    if (!c) return CEdit::WindowProc(msg, wParam, lParam);
    switch (msg) {
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS;
    case WM_MOUSEACTIVATE:
        // Remembers that a click brings the focus, so WM_SETFOCUS leaves the selection alone
        // instead of selecting all.
        m_mouseActivated = 1;
        return CEdit::WindowProc(msg, wParam, lParam);
    case WM_MOUSEMOVE: {
        LRESULT r = CEdit::WindowProc(msg, wParam, lParam);
        c->NotifyHost(KVCN_MOUSEMOVE);
        return r;
    }
    case WM_SETFOCUS: {
        LRESULT r = CEdit::WindowProc(msg, wParam, lParam);
        if (!m_mouseActivated) SendMessage(EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
        m_mouseActivated = 0;
        if (HandleOf(wParam) != c->m_hWnd) {
            c->m_info.value2 = static_cast<intptr_t>(wParam);
            c->NotifyHost(KVCN_SETFOCUS);
        }
        return r;
    }
    case WM_KILLFOCUS: {
        m_mouseActivated = 0;
        LRESULT r = CEdit::WindowProc(msg, wParam, lParam);
        if (HandleOf(wParam) != c->m_hWnd) {
            c->m_info.value2 = static_cast<intptr_t>(wParam);
            c->NotifyHost(KVCN_KILLFOCUS);
        }
        return r;
    }
    case WM_KEYDOWN:
    case WM_KEYUP: {
        const UINT key = static_cast<UINT>(wParam);
        const bool comboOnly = key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || key == VK_PRIOR ||
                               key == VK_NEXT || key == VK_UP || key == VK_DOWN || key == VK_F4;
        if (!comboOnly) {
            LRESULT r = CEdit::WindowProc(msg, wParam, lParam);
            // Delete edits the text first and is then reported as well.
            if (key != VK_DELETE) return r;
        }
        if (msg == WM_KEYDOWN)
            c->OnComboKeyDown(key, lParam);
        else
            c->OnComboKeyUp(key, lParam);
        return 0;
    }
    case WM_CHAR: {
        const int16_t result = c->OnComboChar(static_cast<UINT>(wParam), lParam);
        if (wParam == '\t' || wParam == '\r' || wParam == 0x1B) return 0;
        // A negative answer gives the start of the selection: -3 selects from position 3 to the
        // end, and the typed character is dropped.
        if (result >= 0) return CEdit::WindowProc(msg, wParam, lParam);
        // The host completed the text: the completion stays selected.
        SendMessage(EM_SETSEL, 1, MAKELONG(static_cast<WORD>(-result), 0xFFFF));
        return 0;
    }
    default:
        return CEdit::WindowProc(msg, wParam, lParam);
    }
}

}  // namespace kvcombo
