// Message boxes drawn as real dialogs when a display is present: the text, an
// icon and the buttons of the box's style, laid out from the text's size.
// Without a display the box takes its answer from the queue, as the kernel
// answers it.
#include <algorithm>
#include <string>
#include <vector>

#include "dialog_internal.h"

namespace {

// One push button: the id the box returns when it is chosen, and its label, where & marks the
// access key.
struct ButtonDef {
    int id;
    const char* text;
};

// The buttons in the order they are drawn, left to right. An unknown type falls to the default and
// gets OK alone, so the list is never empty and callers may use size() - 1.
std::vector<ButtonDef> ButtonsOf(UINT style) {
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL:
        return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
        return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default:
        return {{IDOK, "OK"}};
    }
}

// Ids for the two static items, far from the small button ids, so a lookup by button id cannot hit
// them.
constexpr WORD kTextId = 0xFFFF, kIconId = 0xFFFE;

// The system icon of a box style's icon kind.
LPCSTR IconOf(UINT style) {
    switch (style & MB_ICONMASK) {
    case MB_ICONHAND:
        return IDI_HAND;
    case MB_ICONQUESTION:
        return IDI_QUESTION;
    case MB_ICONEXCLAMATION:
        return IDI_EXCLAMATION;
    default:
        return IDI_ASTERISK;
    }
}

BOOL BoxProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        UINT style = static_cast<UINT>(lParam);
        // Kept with the dialog because lParam carries the style in this message alone; WM_COMMAND
        // reads it back to rebuild the button list.
        SetWindowLong(dialog, DWL_USER, static_cast<LONG_PTR>(style));
        std::vector<ButtonDef> buttons = ButtonsOf(style);
        // The default button's index, held to the last button: MB_DEFBUTTON2 gives 1, and
        // MB_DEFBUTTON3 on an OK/Cancel box gives 2, cut to 1, which is Cancel.
        size_t def = std::min<size_t>((style & MB_DEFMASK) >> 8, buttons.size() - 1);
        SendMessage(dialog, DM_SETDEFID, static_cast<WPARAM>(buttons[def].id), 0);
        win::detail::DialogSetFocus(dialog, GetDlgItem(dialog, buttons[def].id));
        if (HWND icon = GetDlgItem(dialog, kIconId)) SendMessage(icon, STM_SETICON, LoadIcon(0, IconOf(style)), 0);
        // FALSE tells the dialog manager that focus is already placed; TRUE would let it choose a
        // control itself.
        return FALSE;
    }
    case WM_COMMAND: {
        int id = static_cast<int>(wParam);
        UINT style = static_cast<UINT>(GetWindowLong(dialog, DWL_USER));
        std::vector<ButtonDef> buttons = ButtonsOf(style);
        // Escape and the close box give Cancel, or OK for a box with OK alone.
        if (id == IDCANCEL && (style & MB_TYPEMASK) == MB_OK) id = IDOK;
        // An id the box has no button for leaves it open: Escape in a Yes/No box sends IDCANCEL,
        // which matches nothing.
        for (const ButtonDef& b : buttons)
            if (b.id == id) {
                EndDialog(dialog, id);
                return TRUE;
            }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

int DrawnBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
    if (!win::DisplayConnected()) {
        // A queued answer counts if the box really has that button; no answer, or one for another
        // kind of box, gives the first button.
        win::DialogAnswer answer;
        int button = win::TakeAnswer(&answer) ? answer.button : 0;
        for (const ButtonDef& b : ButtonsOf(style))
            if (b.id == button) return button;
        return win::FirstButton(style);
    }
    // Lay out in dialog units of the system font.
    DWORD units = GetDialogBaseUnits();
    int bx = LOWORD(units), by = HIWORD(units);
    HDC hdc = GetDC(0);
    // Text wraps at 60 average characters, which is 240 dialog units.
    RECT calc{0, 0, static_cast<int16_t>(60 * bx), 0};
    DrawText(hdc, text, -1, &calc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    ReleaseDC(0, hdc);
    // Pixels to dialog units, rounded up so the text is not cut. With bx 8 and by 16, text of 100
    // by 16 pixels gives (400 + 7) / 8 + 2 = 52 units by (128 + 15) / 16 = 8.
    int textCx = (calc.right * 4 + bx - 1) / bx + 2, textCy = (calc.bottom * 8 + by - 1) / by;
    bool icon = (style & MB_ICONMASK) != 0;
    std::vector<ButtonDef> buttons = ButtonsOf(style);
    int n = static_cast<int>(buttons.size());
    // Buttons are 40 units wide with gaps of 6, hence the step of 46 below. Three take 132, so the
    // box is at least 148 wide.
    int buttonsCx = n * 40 + (n - 1) * 6;
    int left = icon ? 32 : 8;
    int cx = std::max(left + textCx + 8, buttonsCx + 16);
    int textBottom = 8 + std::max(textCy, icon ? 20 : 0);
    int cy = textBottom + 8 + 14 + 6;
    std::vector<DLGITEMTEMPLATE> items;
    std::string iconName;
    if (icon) items.push_back({"STATIC", "", kIconId, WS_VISIBLE | SS_ICON, 8, 8, 16, 16});
    items.push_back({"STATIC", text, kTextId, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, static_cast<int16_t>(left), 8,
                     static_cast<int16_t>(textCx), static_cast<int16_t>(textCy)});
    int x = (cx - buttonsCx) / 2;
    for (int i = 0; i < n; ++i) {
        // The group begins at the first button, so the arrow keys move among the buttons.
        DWORD bs = WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | BS_PUSHBUTTON;
        items.push_back({"BUTTON", buttons[static_cast<size_t>(i)].text,
                         static_cast<WORD>(buttons[static_cast<size_t>(i)].id), bs, static_cast<int16_t>(x + i * 46),
                         static_cast<int16_t>(textBottom + 8), 40, 14});
    }
    DLGTEMPLATE tmpl{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE,
                     0,
                     0,
                     static_cast<int16_t>(cx),
                     static_cast<int16_t>(cy),
                     caption,
                     nullptr,
                     0,
                     items};
    // Centred on the screen, as Windows placed boxes.
    tmpl.x = static_cast<int16_t>(std::max(0, (GetSystemMetrics(SM_CXSCREEN) * 4 / bx - cx) / 2));
    tmpl.y = static_cast<int16_t>(std::max(0, (GetSystemMetrics(SM_CYSCREEN) * 8 / by - cy) / 2));
    // Makes x and y count from the screen's corner instead of the owner's.
    tmpl.style |= DS_ABSALIGN;
    int r = DialogBoxIndirectParam(0, &tmpl, owner, BoxProc, static_cast<LPARAM>(style));
    // Button ids are positive, so zero or less means the dialog could not run, and the caller
    // still gets a valid button.
    return r > 0 ? r : win::FirstButton(style);
}

// Its constructor registers DrawnBox while globals are being initialised, so no explicit setup
// call is needed.
struct Install {
    Install() { win::SetMessageBoxDriver(DrawnBox); }
};
Install g_install;

}  // namespace
