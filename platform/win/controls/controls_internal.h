// What the standard controls share: their state kept behind the window's
// extra bytes, notifications to the parent, colours from WM_CTLCOLOR, fonts,
// and the entry points the combo box uses on its list and edit parts.
#pragma once

#include <string>

#include "win/clipboard.h"
#include "win/controls.h"
#include "win/dialogs.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace win::detail {

// Every control keeps a pointer to its state object in its first extra slot.
constexpr int kStateSlot = 0;
constexpr int16_t kControlExtra = sizeof(void*);

template <class T>
T* StateOf(HWND hwnd) {
    return reinterpret_cast<T*>(GetWindowLong(hwnd, kStateSlot));
}
template <class T>
void SetState(HWND hwnd, T* state) {
    SetWindowLong(hwnd, kStateSlot, reinterpret_cast<LONG_PTR>(state));
}

// A control's state lives from WM_NCCREATE to WM_NCDESTROY; both pass on to
// the default procedure, whose answer to WM_NCCREATE lets creation go on.
template <class T>
LRESULT CreateState(HWND hwnd, T* state, WPARAM wParam, LPARAM lParam) {
    SetState(hwnd, state);
    return DefWindowProc(hwnd, WM_NCCREATE, wParam, lParam);
}
template <class T>
LRESULT DestroyState(HWND hwnd, T* state, WPARAM wParam, LPARAM lParam) {
    delete state;
    SetState<T>(hwnd, nullptr);
    return DefWindowProc(hwnd, WM_NCDESTROY, wParam, lParam);
}

// WM_PAINT: a DC in wParam is drawn into as it is (a parent printing its
// children), otherwise the update region is painted.
template <class Draw>
LRESULT PaintWith(HWND hwnd, WPARAM wParam, Draw draw) {
    PAINTSTRUCT ps;
    HDC hdc = wParam ? static_cast<HDC>(wParam) : BeginPaint(hwnd, &ps);
    draw(hdc);
    if (!wParam) EndPaint(hwnd, &ps);
    return 0;
}

// WM_SETTEXT and WM_SETFONT for controls that only need drawing again:
// the window keeps the text, the control keeps the font.
LRESULT SetTextAndRedraw(HWND hwnd, WPARAM wParam, LPARAM lParam, BOOL erase);
LRESULT SetFontAndRedraw(HWND hwnd, HFONT& font, WPARAM wParam, LPARAM lParam, BOOL erase);

inline DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
inline LPARAM CommandLParam(HWND hwnd, WORD code) { return static_cast<LPARAM>(MAKELONG(hwnd, code)); }

// WM_COMMAND to the control's parent (or the window a combo box named).
void Notify(HWND hwnd, WORD code);
void NotifyTo(HWND target, HWND hwnd, WORD code);
// The brush and colours the parent chooses for the control's kind.
HBRUSH ControlColor(HWND hwnd, HDC hdc, int kind);
// The font to draw with: the one set with WM_SETFONT, else the system font.
inline HFONT FontOr(HFONT font) { return font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)); }
// The height of a line of text in the font.
int LineHeight(HFONT font);
int TextWidth(HDC hdc, const char* text, int count);

// The class procedures.
LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ScrollBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT MdiClientProc(HWND, UINT, WPARAM, LPARAM);
// The title under a minimized MDI child, as Windows named its class.
constexpr const char* kIconTitleClass = "#32772";
LRESULT IconTitleProc(HWND, UINT, WPARAM, LPARAM);

// A list box that belongs to a combo box sends its notifications to the combo
// box and closes the drop-down when an item is chosen.
void ListBoxSetCombo(HWND list, HWND combo);
// A combo box's list reports a choice made with the mouse or Enter.
void ComboListChosen(HWND combo, bool accept);

// A group box, push button and radio button walk within their group.
HWND GroupStart(HWND ctl);

}  // namespace win::detail
