// The combo window: creating its button, edit and drop-down list parts,
// laying them out, and letting them go with the window.
#include <cstring>

#include "afx/afx_doc.h"
#include "combo_window.h"
#include "win/controls.h"
#include "win/gdi.h"
#include "win/user.h"

namespace kvcombo {

namespace {
// Builds the combo out of a button, an edit and a popup grid, and routes the window's messages to
// them. CreateParts attaches the object and makes the parts, undoing its work if one fails;
// WM_SIZE and WM_MOVE then keep them in place. The style bits in m_def decide whether text and
// focus live in the edit or in the combo window, which then paints its own text. Messages use the
// 16-bit parameter layout, with a command's notification code in the high word of lParam. On
// WM_DESTROY the hook is removed and the host is called one last time.
constexpr RECT kEmpty{0, 0, 0, 0};
constexpr DWORD kListStyle = WS_POPUP | WS_BORDER | WS_VSCROLL | WS_HSCROLL;
constexpr int kListInitialSize = 100;
}  // namespace

CComboWnd::CComboWnd() : m_def(KvComboDefInitial()) {
    // Set before the windows exist, because the parts may receive messages while being created.
    // The list gets its pointer in CreateParts, once attached.
    m_button.m_combo = this;
    m_edit.m_combo = this;
}

// The list window still attached goes with its wrapper.
CComboWnd::~CComboWnd() = default;

bool CComboWnd::CreateParts(HWND hwnd) {
    m_buttonTransparent = 0;
    // State 0 keeps the button, ShowDropDown(true) and key-down handling inert, apart from Tab.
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
    // Puts back the object expected before, so an enclosing window creation is not disturbed.
    CWnd::ExpectCreation(expected);
    bool ok = button != 0 && m_button.m_hWnd == button;
    m_button.m_pressed = 0;
    ok = ok && m_edit.CreateEx(0, "EDIT", "", WS_CHILD | ES_AUTOHSCROLL, kEmpty, this, kComboEditPartId);
    if (ok) {
        HWND list = ::CreateWindow(kGridClassName, "", kListStyle, 0, 0, kListInitialSize, kListInitialSize, hwnd, 0,
                                   LibraryInstance(), nullptr);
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
    // With cx 120 and a scroll bar 17 wide, the edit gets 0 to 103 and the button the remaining
    // 17.
    if (m_edit.m_hWnd) ::MoveWindow(m_edit.m_hWnd, 0, 0, cx - r.vscrollWidth, cy, TRUE);
    if (m_button.m_hWnd)
        ::MoveWindow(m_button.m_hWnd, cx - r.vscrollWidth, 0, r.vscrollWidth,
                     m_def.shortButton ? r.vscrollArrowHeight : cy, TRUE);
    PlaceDropDown();
}

// A zero attribute prints text and button face, one equal to dc prints the text alone, and a
// different context takes the preview path below.
LRESULT CComboWnd::Print(HDC dc, LPARAM attribute) {
    if (attribute == 0 || attribute == static_cast<LPARAM>(dc)) {
        DrawComboText(dc);
        if (attribute == 0 && m_button.m_hWnd) {
            RECT b{};
            ::GetWindowRect(m_button.m_hWnd, &b);
            POINT at{b.left, b.top};
            ::ScreenToClient(m_hWnd, &at);
            // Shifts the origin so that point 0,0 of the face lands on the button's place: a
            // button at 103,0 needs the origin -103,0.
            const DWORD old = SetWindowOrg(dc, -at.x, -at.y);
            m_button.DrawFace(dc);
            SetWindowOrg(dc, static_cast<int16_t>(LOWORD(old)), static_cast<int16_t>(HIWORD(old)));
        }
        return 1;
    }
    // Another context: the text scaled through a preview context; no face.
    CPreviewDC preview;
    preview.SetOutputDC(dc);
    const HDC attrib = static_cast<HDC>(attribute);
    preview.SetAttribDC(attrib);
    const DWORD o = GetViewportOrg(dc), a = GetViewportOrg(attrib);
    const POINT outOrg{static_cast<int16_t>(LOWORD(o)), static_cast<int16_t>(HIWORD(o))};
    const POINT attrOrg{static_cast<int16_t>(LOWORD(a)), static_cast<int16_t>(HIWORD(a))};
    POINT span[2] = {{0, 0}, {15000, 0}};
    LPtoDP(dc, span, 2);
    // The ratio is measured: 15000 logical units that span 30000 device units give 30000 to 15000,
    // a scale of two. Subtracting the two ends cancels the origin.
    preview.SetScaleRatio(span[1].x - span[0].x, 15000);
    SIZE offset{};
    offset.cx = static_cast<decltype(offset.cx)>(outOrg.x - attrOrg.x);
    offset.cy = static_cast<decltype(offset.cy)>(outOrg.y - attrOrg.y);
    preview.SetTopLeftOffset(offset);
    DrawComboText(preview.m_hDC);
    return 1;
}

LRESULT CComboWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SIZE: {
        LRESULT r = DefWindowProc(msg, wParam, lParam);
        LayoutParts(static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam))),
                    static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam))));
        return r;
    }
    case WM_MOVE: {
        LRESULT r = DefWindowProc(msg, wParam, lParam);
        PlaceDropDown();
        return r;
    }
    case KVCOMBOMSG_DEFINE:
        return Define(reinterpret_cast<const KVCOMBODEF*>(lParam));
    case KVCOMBOMSG_SELECTROW:
        return SelectRow(static_cast<int32_t>(lParam));
    case KVCOMBOMSG_GETSELECTION:
        return GetSelection();
    case KVCOMBOMSG_GETDEF:
        if (lParam) *reinterpret_cast<KVCOMBODEF*>(lParam) = m_def;
        return 1;
    case KVCOMBOMSG_SETCOLORS:
        return SetColors(reinterpret_cast<const KVCOMBODEF*>(lParam));
    case KVCOMBOMSG_SETBUTTONTRANSPARENT:
        m_buttonTransparent = static_cast<uint16_t>(wParam);
        return 1;
    case WM_COMMAND:
        if (wParam == kComboButtonId && HIWORD(static_cast<DWORD>(lParam)) == BN_CLICKED) {
            OnButtonClicked();
            return 0;
        }
        if (wParam == kComboEditPartId && HIWORD(static_cast<DWORD>(lParam)) == EN_CHANGE) {
            // WM_SETTEXT sets the flag while it changes the edit, so the host hears of typed
            // changes and not of text set by message.
            if (!m_settingText) NotifyHost(KVCN_EDITCHANGE);
            return 0;
        }
        return CWnd::WindowProc(msg, wParam, lParam);
    case WM_SETTEXT: {
        if (m_def.style & KVCS_DROPDOWNLIST) {
            Invalidate();
        } else if (m_edit.m_hWnd) {
            m_settingText = 1;
            m_edit.SendMessage(WM_SETREDRAW, 0, 0);
            ::SetWindowText(m_edit.m_hWnd, reinterpret_cast<const char*>(lParam));
            m_edit.SendMessage(EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
            m_edit.SendMessage(WM_SETREDRAW, 1, 0);
            m_settingText = 0;
            m_edit.Invalidate();
        }
        if (m_button.m_hWnd) m_button.Invalidate();
        // The combo window keeps its own copy of the text, which DrawComboText reads.
        return DefWindowProc(msg, wParam, lParam);
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        if (m_def.style & KVCS_DROPDOWNLIST || !m_edit.m_hWnd) return DefWindowProc(msg, wParam, lParam);
        return m_edit.SendMessage(msg, wParam, lParam);
    case WM_MOUSEMOVE: {
        LRESULT r = DefWindowProc(msg, wParam, lParam);
        NotifyHost(KVCN_MOUSEMOVE);
        return r;
    }
    case WM_KEYDOWN:
        OnComboKeyDown(static_cast<UINT>(wParam), lParam);
        return 0;
    case WM_KEYUP:
        OnComboKeyUp(static_cast<UINT>(wParam), lParam);
        return 0;
    case WM_CHAR:
        OnComboChar(static_cast<UINT>(wParam), lParam);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS;
    case WM_SETFOCUS:
        if (m_def.style & KVCS_DROPDOWNLIST)
            Invalidate();
        else if (m_edit.m_hWnd)
            ::SetFocus(m_edit.m_hWnd);
        // Handing the focus to the edit raises WM_KILLFOCUS here and WM_SETFOCUS there, and both
        // stay silent about the partner window. The host gets this one notice, naming the window
        // that had the focus before.
        m_info.value2 = static_cast<intptr_t>(wParam);
        NotifyHost(KVCN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // The second test matters when there is no edit: a null wParam would equal the null handle
        // and the loss of focus would go unreported.
        if (static_cast<HWND>(wParam) == m_edit.m_hWnd && m_edit.m_hWnd) return 0;
        if ((m_def.style & (KVCS_DROPDOWN | KVCS_DROPDOWNLIST)) && m_list.m_hWnd && m_list.IsWindowVisible())
            CloseDropDown();
        Invalidate();
        m_info.value2 = static_cast<intptr_t>(wParam);
        NotifyHost(KVCN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
        if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
        return 0;
    case WM_PAINT: {
        // A device context in wParam asks for printing into it, so BeginPaint is not used.
        if (wParam) return Print(reinterpret_cast<HDC>(wParam), lParam);
        if (!(m_def.style & KVCS_DROPDOWNLIST)) return DefWindowProc(msg, wParam, lParam);
        PAINTSTRUCT ps{};
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        const bool focused = ::GetFocus() == m_hWnd;
        SetBkColor(dc, focused ? m_highlightColor : m_def.backColor);
        SetTextColor(dc, focused ? m_highlightTextColor : m_def.textColor);
        DrawComboText(dc);
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    case WM_CTLCOLOR: {
        const int kind = static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam)));
        if (kind == CTLCOLOR_EDIT) SetBkColor(reinterpret_cast<HDC>(wParam), m_def.backColor);
        if (kind == CTLCOLOR_EDIT || kind == CTLCOLOR_MSGBOX) return static_cast<LRESULT>(m_def.editBrush);
        return CWnd::WindowProc(msg, wParam, lParam);
    }
    case WM_SETFONT:
    case WM_GETFONT:
        // The edit stores the font for both styles; DrawComboText asks it for the one to use.
        return m_edit.m_hWnd ? m_edit.SendMessage(msg, wParam, lParam) : 0;
    case WM_DESTROY: {
        KVCOMBOCALLBACKPROC callback = m_def.callback;
        // Cleared before the last call, so a notification raised during teardown finds no host.
        // The hook must go too, or MOUSEHOOKPROC would still reach a list about to be deleted.
        m_def.callback = nullptr;
        m_list.RemoveMouseHook();
        if (callback) callback(m_hWnd, m_def.userData, KVCN_DESTROY, nullptr);
        return 0;
    }
    default:
        return CWnd::WindowProc(msg, wParam, lParam);
    }
}

}  // namespace kvcombo
