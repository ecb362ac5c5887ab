// The registration of the standard control classes, the helpers they share,
// and the 3-D look switched by CTL3D.
#include <map>
#include <set>

#include "controls_internal.h"

namespace win::detail {

// Registers the built-in control classes during static initialisation and gives their procedures
// shared routines for notifying the parent, choosing colours, measuring text and finding the start
// of a group. The helpers take the control's own window and read its parent or style from it, so
// no per-control data is held here. The Ctl3d functions keep two process-wide sets of instances,
// and the 3-D look is on while the auto-subclass set is not empty. ThreeDLook takes no instance,
// so one program that switches the look on does so for every caller.
void NotifyTo(HWND target, HWND hwnd, WORD code) {
    if (!target) return;
    SendMessage(target, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(hwnd)), CommandLParam(hwnd, code));
}

void Notify(HWND hwnd, WORD code) { NotifyTo(GetParent(hwnd), hwnd, code); }

LRESULT SetTextAndRedraw(HWND hwnd, WPARAM wParam, LPARAM lParam, BOOL erase) {
    LRESULT r = DefWindowProc(hwnd, WM_SETTEXT, wParam, lParam);
    InvalidateRect(hwnd, nullptr, erase);
    return r;
}

// The font is a reference into the control's own state, so the new handle is in place before the
// repaint is requested. The low word of lParam is the caller's redraw flag.
LRESULT SetFontAndRedraw(HWND hwnd, HFONT& font, WPARAM wParam, LPARAM lParam, BOOL erase) {
    font = static_cast<HFONT>(wParam);
    if (LOWORD(static_cast<DWORD>(lParam))) InvalidateRect(hwnd, nullptr, erase);
    return 0;
}

HBRUSH ControlColor(HWND hwnd, HDC hdc, int kind) {
    HWND parent = GetParent(hwnd);
    LPARAM lp = static_cast<LPARAM>(MAKELONG(hwnd, static_cast<WORD>(kind)));
    // The parent gets the DC itself, so text and background colours it sets there stay in force
    // for the control's drawing. A zero answer, or no parent, falls through to the default
    // procedure.
    HBRUSH brush = parent ? static_cast<HBRUSH>(SendMessage(parent, WM_CTLCOLOR, hdc, lp)) : 0;
    if (!brush) brush = static_cast<HBRUSH>(DefWindowProc(hwnd, WM_CTLCOLOR, hdc, lp));
    return brush;
}

// Measures on a screen DC, so no window is needed. The fallback of 16 keeps the result above zero,
// which callers that divide by it rely on.
int LineHeight(HFONT font) {
    HDC hdc = GetDC(0);
    HGDIOBJ old = SelectObject(hdc, FontOr(font));
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    SelectObject(hdc, old);
    ReleaseDC(0, hdc);
    return tm.tmHeight > 0 ? tm.tmHeight : 16;
}

int TextWidth(HDC hdc, const char* text, int count) {
    if (count <= 0) return 0;
    SIZE sz{};
    GetTextExtentPoint(hdc, text, count, &sz);
    return sz.cx;
}

// Walks back through the siblings to the nearest one with WS_GROUP, which may be ctl itself. If
// none has the style, the first sibling counts as the start; a null ctl gives null.
HWND GroupStart(HWND ctl) {
    HWND h = ctl;
    while (h && !(StyleOf(h) & WS_GROUP)) {
        HWND prev = GetWindow(h, GW_HWNDPREV);
        if (!prev) break;
        h = prev;
    }
    return h;
}

namespace {

struct ThreeD {
    std::set<HINSTANCE> registered;
    std::set<HINSTANCE> autoSubclass;
};

ThreeD& Look() {
    // Created on first use and never deleted, so it can be used during static initialisation and
    // at exit, whatever the order.
    static auto* look = new ThreeD;
    return *look;
}

ATOM Register(const char* name, WNDPROC proc, UINT style, LPCSTR cursor, HBRUSH background) {
    WNDCLASS wc{};
    wc.style = style | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    // Room for the one state pointer that StateOf and SetState keep in slot 0.
    wc.cbWndExtra = kControlExtra;
    wc.hCursor = LoadCursor(0, cursor);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    return RegisterSystemClass(wc);
}

// The classes exist from the moment the window system is loaded.
struct ControlClasses {
    ControlClasses() {
        Register("BUTTON", ButtonProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW, 0);
        Register("EDIT", EditProc, CS_DBLCLKS, IDC_IBEAM, 0);
        Register("STATIC", StaticProc, CS_PARENTDC, IDC_ARROW, 0);
        Register("LISTBOX", ListBoxProc, CS_DBLCLKS, IDC_ARROW, 0);
        Register("COMBOBOX", ComboBoxProc, CS_DBLCLKS, IDC_ARROW, 0);
        Register("SCROLLBAR", ScrollBarProc, CS_DBLCLKS, IDC_ARROW, 0);
        // A class brush may be a system colour index; the added one keeps index 0 apart from a
        // null brush.
        Register("MDICLIENT", MdiClientProc, 0, IDC_ARROW, static_cast<HBRUSH>(COLOR_APPWORKSPACE + 1));
        Register(kIconTitleClass, IconTitleProc, CS_DBLCLKS, IDC_ARROW, 0);
    }
};
ControlClasses g_classes;

}  // namespace
}  // namespace win::detail

using namespace win::detail;

namespace win {

bool ThreeDLook() { return !Look().autoSubclass.empty(); }

void DrawBevel(HDC hdc, const RECT& rc, bool sunken) {
    HBRUSH light = GetSysColorBrush(COLOR_BTNHIGHLIGHT), dark = GetSysColorBrush(COLOR_BTNSHADOW);
    HBRUSH tl = sunken ? dark : light, br = sunken ? light : dark;
    // Draws two rings, each one pixel thick: a 10 by 10 rectangle at 0,0 gets one from 0 to 10 and
    // one from 1 to 9. It stops when less than two pixels remain either way.
    for (int i = 0; i < 2; ++i) {
        int l = rc.left + i, t = rc.top + i, r = rc.right - i, b = rc.bottom - i;
        if (r - l < 2 || b - t < 2) break;
        // The top and left strips stop one pixel short, leaving the top right and bottom left
        // corners to the lower right colour.
        RECT top{static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r - 1),
                 static_cast<int16_t>(t + 1)};
        RECT left{static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(l + 1),
                  static_cast<int16_t>(b - 1)};
        RECT bottom{static_cast<int16_t>(l), static_cast<int16_t>(b - 1), static_cast<int16_t>(r),
                    static_cast<int16_t>(b)};
        RECT right{static_cast<int16_t>(r - 1), static_cast<int16_t>(t), static_cast<int16_t>(r),
                   static_cast<int16_t>(b)};
        FillRect(hdc, &top, tl);
        FillRect(hdc, &left, tl);
        FillRect(hdc, &bottom, br);
        FillRect(hdc, &right, br);
        if (!sunken) {
            // The inner ring of a raised bevel is the softer one.
            light = GetSysColorBrush(COLOR_BTNFACE);
            tl = light;
        }
    }
}

}  // namespace win

extern "C" {

BOOL Ctl3dRegister(HINSTANCE instance) {
    Look().registered.insert(instance);
    return TRUE;
}

BOOL Ctl3dAutoSubclass(HINSTANCE instance) {
    // Ctl3dRegister must come first, so auto-subclassed instances are always among the registered
    // ones.
    if (!Look().registered.count(instance)) return FALSE;
    Look().autoSubclass.insert(instance);
    return TRUE;
}

BOOL Ctl3dUnregister(HINSTANCE instance) {
    bool had = Look().registered.erase(instance) > 0;
    // Dropping the instance here too keeps that rule, and turns the look off if it was the last
    // one.
    Look().autoSubclass.erase(instance);
    return had ? TRUE : FALSE;
}

BOOL Ctl3dSubclassDlg(HWND dialog, WORD) { return IsWindow(dialog) ? TRUE : FALSE; }

BOOL Ctl3dColorChange() { return TRUE; }

WORD Ctl3dGetVer() { return 0x0220; }

BOOL Ctl3dEnabled() { return win::ThreeDLook() ? TRUE : FALSE; }

}  // extern "C"
