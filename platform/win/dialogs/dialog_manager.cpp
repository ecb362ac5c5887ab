// Dialogs from templates: the dialog class and its default procedure,
// creation of the dialog and its controls in dialog units, modal dialogs with
// their message loop, modeless dialogs, and EndDialog.
#include <algorithm>
#include <map>
#include <vector>

#include "dialog_internal.h"
#include "win/menus.h"

namespace win::detail {
namespace {

// Creates dialog windows from templates, gives them their default behaviour and runs the modal
// ones. What is known of a dialog sits in one map keyed by its window: creation adds the entry
// once the window exists and WM_NCDESTROY erases it, so a state pointer may go stale whenever a
// message is sent, and code looks it up again. DefDlgProc offers a message to the dialog procedure
// first and then to the default handling. EndDialog merely marks the entry; RunModalLoop sees the
// mark and returns, and DialogBoxIndirectParam then destroys the window.
std::map<HWND, DialogState>& Dialogs() {
    static auto* dialogs = new std::map<HWND, DialogState>;
    return *dialogs;
}

struct DialogClass {
    DialogClass() {
        WNDCLASS wc{};
        wc.style = CS_SAVEBITS | CS_DBLCLKS;
        wc.lpfnWndProc = DefDlgProc;
        // The extra window bytes hold DWL_DLGPROC and DWL_MSGRESULT, which DefDlgProc reads and
        // writes.
        wc.cbWndExtra = DLGWINDOWEXTRA;
        wc.lpszClassName = kDialogClassName;
        RegisterSystemClass(wc);
    }
};
// Constructing this object during static initialization registers the class.
DialogClass g_dialogClass;

// For these messages the dialog procedure's return value is itself the answer, such as a brush or
// a comparison result. For others it only says "handled", and the answer is in DWL_MSGRESULT.
bool ReturnsDirectly(UINT msg) {
    return msg == WM_CTLCOLOR || msg == WM_COMPAREITEM || msg == WM_VKEYTOITEM || msg == WM_CHARTOITEM ||
           msg == WM_QUERYDRAGICON || msg == WM_INITDIALOG;
}

HWND FirstTabStop(HWND dialog) {
    HWND first = GetNextDlgTabItem(dialog, 0, FALSE);
    return first;
}

// Takes the default look from the old button before giving it to the new one. The WM_GETDLGCODE
// tests keep a button style from being sent to a control that is no push button. The id is
// recorded even if no control has it.
void SetDefault(HWND dialog, DialogState& s, int id) {
    if (s.defId && s.defId != id)
        if (HWND old = GetDlgItem(dialog, s.defId))
            if ((SendMessage(old, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
                SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    s.defId = id;
    if (HWND now = GetDlgItem(dialog, id))
        if ((SendMessage(now, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
            SendMessage(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

LRESULT DefaultDialogHandling(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Null while CreateWindowEx is still running, as the entry is added after it returns; the
    // cases below must allow for that.
    DialogState* s = Dialog(dialog);
    switch (msg) {
    case WM_ERASEBKGND: {
        HDC hdc = static_cast<HDC>(wParam);
        // The dialog asks itself for its background, so the dialog procedure can supply a brush
        // before the WM_CTLCOLOR case below does.
        HBRUSH brush = static_cast<HBRUSH>(
            SendMessage(dialog, WM_CTLCOLOR, hdc, static_cast<LPARAM>(MAKELONG(dialog, CTLCOLOR_DLG))));
        if (!brush) brush = GetSysColorBrush(win::ThreeDLook() ? COLOR_BTNFACE : COLOR_WINDOW);
        RECT rc;
        GetClientRect(dialog, &rc);
        FillRect(hdc, &rc, brush);
        return 1;
    }
    case WM_CTLCOLOR: {
        int kind = HIWORD(static_cast<DWORD>(lParam));
        HDC hdc = static_cast<HDC>(wParam);
        if (win::ThreeDLook() &&
            (kind == CTLCOLOR_DLG || kind == CTLCOLOR_STATIC || kind == CTLCOLOR_BTN || kind == CTLCOLOR_MSGBOX)) {
            SetBkColor(hdc, GetSysColor(COLOR_BTNFACE));
            SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
            return GetSysColorBrush(COLOR_BTNFACE);
        }
        return DefWindowProc(dialog, msg, wParam, lParam);
    }
    case WM_ACTIVATE:
        if (!s) return 0;
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND f = GetFocus();
            // Focus outside the dialog is not remembered, so reactivation returns to one of its
            // own controls.
            if (f && IsChild(dialog, f)) s->lastFocus = f;
        } else {
            // The remembered control may have been destroyed since; then the first tab stop takes
            // the focus.
            HWND f = s->lastFocus && IsWindow(s->lastFocus) ? s->lastFocus : FirstTabStop(dialog);
            if (f)
                DialogSetFocus(dialog, f);
            else
                SetFocus(dialog);
        }
        return 0;
    case WM_SETFOCUS: {
        if (!s) return 0;
        HWND f = s->lastFocus && IsWindow(s->lastFocus) ? s->lastFocus : FirstTabStop(dialog);
        if (f && f != dialog) DialogSetFocus(dialog, f);
        return 0;
    }
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        // A disabled Cancel button means the dialog may not be closed now. A dialog without one
        // still gets IDCANCEL, with a zero control handle.
        if (cancel && !IsWindowEnabled(cancel)) {
            MessageBeep(0);
            return 0;
        }
        // Closing is passed on as a Cancel click. Nothing here ends the dialog: the dialog
        // procedure has to do that in its WM_COMMAND.
        SendMessage(dialog, WM_COMMAND, IDCANCEL, static_cast<LPARAM>(MAKELONG(cancel, BN_CLICKED)));
        return 0;
    }
    case DM_GETDEFID:
        if (!s || !s->defId) return 0;
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(s->defId), DC_HASDEFID));
    case DM_SETDEFID:
        if (s) SetDefault(dialog, *s, static_cast<int>(wParam));
        return TRUE;
    case WM_NEXTDLGCTL: {
        HWND to;
        // A nonzero low word makes wParam the control itself; otherwise wParam gives the
        // direction, nonzero meaning the previous tab stop.
        if (LOWORD(static_cast<DWORD>(lParam)))
            to = static_cast<HWND>(wParam);
        else
            to = GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
        if (to) DialogSetFocus(dialog, to);
        return 0;
    }
    case WM_NCDESTROY: {
        auto it = Dialogs().find(dialog);
        if (it != Dialogs().end()) {
            // The controls were merely lent the font, so it is deleted here, and only if creation
            // made it.
            if (it->second.ownFont && it->second.font) DeleteObject(it->second.font);
            Dialogs().erase(it);
        }
        return DefWindowProc(dialog, msg, wParam, lParam);
    }
    default:
        return DefWindowProc(dialog, msg, wParam, lParam);
    }
}

// Scales dialog units to pixels, rounding to nearest for values from zero up: 5 units with base 7
// and divisor 4 give (35 + 2) / 4 = 9.
int Units(int v, int base, int div) { return (v * base + div / 2) / div; }

}  // namespace

DialogState* Dialog(HWND hwnd) {
    auto it = Dialogs().find(hwnd);
    return it == Dialogs().end() ? nullptr : &it->second;
}

void BaseUnits(HFONT font, int* x, int* y) {
    HDC hdc = GetDC(0);
    HGDIOBJ old = SelectObject(hdc, font ? font : GetStockObject(SYSTEM_FONT));
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    // Windows took the average width of the 52 letters for proportional fonts.
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // Stays zero if measuring fails, and the font's average width is used instead. The letters'
    // width is halved with rounding: 390 pixels give 390 / 26 = 15, then (15 + 1) / 2 = 8.
    SIZE sz{};
    GetTextExtentPoint(hdc, letters, 52, &sz);
    SelectObject(hdc, old);
    ReleaseDC(0, hdc);
    *x = sz.cx > 0 ? (sz.cx / 26 + 1) / 2 : std::max<int>(1, tm.tmAveCharWidth);
    *y = tm.tmHeight > 0 ? tm.tmHeight : 16;
}

// Moves the focus and the default look together, leaving defId alone. With OK as default, going
// from an edit field to Help makes OK plain and Help default; going back makes Help plain and
// restores OK.
void DialogSetFocus(HWND dialog, HWND ctl) {
    if (!ctl) return;
    DialogState* s = Dialog(dialog);
    UINT code = static_cast<UINT>(SendMessage(ctl, WM_GETDLGCODE, 0, 0));
    HWND old = GetFocus();
    if (s && old != ctl) {
        // A push button with the focus is the default button meanwhile.
        UINT oldCode = old && IsChild(dialog, old) ? static_cast<UINT>(SendMessage(old, WM_GETDLGCODE, 0, 0)) : 0;
        if ((oldCode & DLGC_DEFPUSHBUTTON) && GetDlgCtrlID(old) != s->defId)
            SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        if (code & DLGC_UNDEFPUSHBUTTON) {
            if (HWND def = GetDlgItem(dialog, s->defId); def && def != ctl)
                SendMessage(def, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
            SendMessage(ctl, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        } else if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
            if (HWND def = GetDlgItem(dialog, s->defId))
                if (SendMessage(def, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON)
                    SendMessage(def, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        }
    }
    // Text is selected whole on entry, so typing replaces it.
    if (code & DLGC_HASSETSEL) SendMessage(ctl, EM_SETSEL, 0, static_cast<LPARAM>(MAKELONG(0, 0xFFFF)));
    SetFocus(ctl);
    // Looked up again, since the messages and the focus change above can run code that destroys
    // the dialog.
    if ((s = Dialog(dialog))) s->lastFocus = ctl;
}

// Stands in for the user when RunModalLoop can wait for no more input: it fills in the text, then
// sends the button's command.
void AnswerHeadless(HWND dialog) {
    DialogState* s = Dialog(dialog);
    if (!s) return;
    win::DialogAnswer answer;
    char caption[256];
    GetWindowText(dialog, caption, sizeof caption);
    if (!win::TakeAnswer(&answer)) {
        // Nobody is there to answer: the dialog is cancelled.
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        SendMessage(dialog, WM_COMMAND, IDCANCEL, static_cast<LPARAM>(MAKELONG(cancel, BN_CLICKED)));
        // A dialog procedure that ignores Cancel would leave the loop without an end, so the
        // dialog is ended here.
        if ((s = Dialog(dialog)) && !s->ended) EndDialog(dialog, IDCANCEL);
        return;
    }
    // The text goes to the control named by SetDialogAnswerControl, or else to the focused one if
    // it has selectable text.
    HWND target = s->answerId ? GetDlgItem(dialog, s->answerId) : 0;
    if (!target) {
        HWND f = GetFocus();
        if (f && IsChild(dialog, f) && (SendMessage(f, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)) target = f;
    }
    if (target && !answer.text.empty()) SetWindowText(target, answer.text.c_str());
    int button = answer.button ? answer.button : IDOK;
    win::ShownBox box;
    box.owner = GetParent(dialog);
    box.text = answer.text;
    box.caption = caption;
    box.kind = s->kind;
    box.answer = button;
    // Recorded before the command is sent, as that may destroy the dialog.
    win::RecordShownBox(box);
    HWND ctl = GetDlgItem(dialog, button);
    // A disabled button cannot be clicked. The dialog stays open, and the loop comes back here
    // when waiting fails again.
    if (ctl && !IsWindowEnabled(ctl)) return;
    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(button), static_cast<LPARAM>(MAKELONG(ctl, BN_CLICKED)));
}

}  // namespace win::detail

using namespace win::detail;

namespace win {

// Works from WM_INITDIALOG on, since the state exists by then; for a window without state it does
// nothing.
void SetDialogAnswerControl(HWND dialog, int id) {
    if (DialogState* s = Dialog(dialog)) s->answerId = id;
}

void SetDialogKind(HWND dialog, const std::string& kind) {
    if (DialogState* s = Dialog(dialog)) s->kind = kind;
}

// Returns the result given to EndDialog, or IDCANCEL if the dialog was destroyed without one.
// Destroying the dialog and enabling the owner are left to the caller.
int RunModalLoop(HWND dialog) {
    bool idleSent = false;
    for (;;) {
        DialogState* s = Dialog(dialog);
        if (!s || !IsWindow(dialog)) return IDCANCEL;
        if (s->ended) return s->result;
        MSG msg;
        if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            idleSent = false;
            if (msg.message == WM_QUIT) {
                // The program is ending: the quit goes on to the program's loop.
                PostQuitMessage(static_cast<int>(msg.wParam));
                // The ended mark is tested before the next PeekMessage, so this loop does not take
                // the reposted quit again.
                EndDialog(dialog, IDCANCEL);
                continue;
            }
            if (CallMsgFilter(&msg, MSGF_DIALOGBOX)) continue;
            if (!IsDialogMessage(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            continue;
        }
        // The owner hears of idleness once per quiet spell; the next message taken rearms it.
        // Looping again afterwards catches what the owner's handler posted or ended.
        if (!idleSent && !(GetWindowLong(dialog, GWL_STYLE) & DS_NOIDLEMSG)) {
            idleSent = true;
            if (HWND owner = GetParent(dialog))
                SendMessage(owner, WM_ENTERIDLE, MSGF_DIALOG_IDLE, static_cast<LPARAM>(dialog));
            continue;
        }
        if (!WaitMessage()) {
            idleSent = false;
            AnswerHeadless(dialog);
        }
    }
}

}  // namespace win

extern "C" {

HWND CreateDialogIndirectParam(HINSTANCE instance, const DLGTEMPLATE* tmpl, HWND owner, DLGPROC proc, LPARAM param) {
    if (!tmpl) return 0;
    HFONT font = 0;
    bool ownFont = false;
    // The height is negative to mean character height, rounded from points: 8 points give -(768 +
    // 36) / 72 = -11.
    if (tmpl->fontFace && *tmpl->fontFace) {
        // Windows 3.1 drew dialog fonts bold.
        font = CreateFont(-(tmpl->pointSize * 96 + 36) / 72, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                          VARIABLE_PITCH | FF_SWISS, tmpl->fontFace);
        ownFont = font != 0;
    }
    int bx, by;
    BaseUnits(font, &bx, &by);
    // Kept hidden until WM_INITDIALOG has filled the controls.
    DWORD style = tmpl->style & ~WS_VISIBLE;
    DWORD exStyle = (tmpl->style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
    // Template sizes describe the client area, in quarters of the base width and eighths of the
    // base height: 160 by 100 units with base 8 by 16 are 320 by 200 pixels.
    RECT rc{0, 0, static_cast<int16_t>(Units(tmpl->cx, bx, 4)), static_cast<int16_t>(Units(tmpl->cy, by, 8))};
    HMENU menu = tmpl->menu ? LoadMenu(instance, tmpl->menu) : 0;
    // Left and top become negative by the frame's thickness. Adding them to the position below
    // puts the client area, not the frame, at the template's point.
    AdjustWindowRectEx(&rc, style, menu != 0, exStyle);
    POINT at{static_cast<int16_t>(Units(tmpl->x, bx, 4)), static_cast<int16_t>(Units(tmpl->y, by, 8))};
    if (owner && !(tmpl->style & DS_ABSALIGN) && !(style & WS_CHILD)) ClientToScreen(owner, &at);
    HWND dialog = CreateWindowEx(exStyle, tmpl->cls ? tmpl->cls : kDialogClassName, tmpl->caption ? tmpl->caption : "",
                                 style, at.x + rc.left, at.y + rc.top, rc.right - rc.left, rc.bottom - rc.top, owner,
                                 menu, instance, nullptr);
    if (!dialog) {
        // No entry exists yet for WM_NCDESTROY to free the font from.
        if (ownFont) DeleteObject(font);
        return 0;
    }
    // Added before the controls, so messages they send their parent find it. From here the font
    // goes with the window.
    DialogState& s = Dialogs()[dialog];
    s.font = font;
    s.ownFont = ownFont;
    s.baseX = bx;
    s.baseY = by;
    for (const DLGITEMTEMPLATE& item : tmpl->items) {
        DWORD cs = (item.style | WS_CHILD) & ~WS_POPUP;
        HWND ctl = CreateWindowEx(item.exStyle, item.cls, item.text ? item.text : "", cs, Units(item.x, bx, 4),
                                  Units(item.y, by, 8), Units(item.cx, bx, 4), Units(item.cy, by, 8), dialog,
                                  static_cast<HMENU>(item.id), instance, nullptr);
        if (!ctl) {
            // One control failing fails the whole dialog; destroying it also releases the entry
            // and font.
            DestroyWindow(dialog);
            return 0;
        }
        if (font) SendMessage(ctl, WM_SETFONT, font, FALSE);
        // Other classes use the same style bits for other things, so the control is asked as well.
        // The first default button found wins.
        if ((item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && !(item.style & 0xF0) &&
            (SendMessage(ctl, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
            if (DialogState* st = Dialog(dialog); st && !st->defId) st->defId = item.id;
    }
    // Set after the controls exist, so their creation messages get default handling and the
    // procedure can rely on finding them.
    SetWindowLong(dialog, DWL_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    if (font) SendMessage(dialog, WM_SETFONT, font, FALSE);
    HWND first = FirstTabStop(dialog);
    if (!IsWindow(dialog)) return 0;
    LRESULT focusIt = SendMessage(dialog, WM_INITDIALOG, first, param);
    if (!IsWindow(dialog)) return 0;
    if (focusIt) {
        // Searched again because WM_INITDIALOG may have enabled, disabled or hidden controls. A
        // FALSE answer means the procedure placed the focus itself.
        first = FirstTabStop(dialog);
        if (first) DialogSetFocus(dialog, first);
    }
    if (tmpl->style & WS_VISIBLE) {
        ShowWindow(dialog, SW_SHOWNORMAL);
        UpdateWindow(dialog);
    }
    return dialog;
}

HWND CreateDialogParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
    const void* data = win::FindResourceData(instance, RT_DIALOG, name);
    return data ? CreateDialogIndirectParam(instance, static_cast<const DLGTEMPLATE*>(data), owner, proc, param) : 0;
}

HWND CreateDialog(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc) {
    return CreateDialogParam(instance, name, owner, proc, 0);
}

// Returns -1 when the dialog cannot be created, otherwise the result of the modal run.
int DialogBoxIndirectParam(HINSTANCE instance, const DLGTEMPLATE* tmpl, HWND owner, DLGPROC proc, LPARAM param) {
    if (!tmpl) return -1;
    // The dialog belongs to the owner's top-level window, which it disables.
    HWND top = owner;
    while (top && (GetWindowLong(top, GWL_STYLE) & WS_CHILD)) top = GetParent(top);
    // A copy without WS_VISIBLE, so a dialog ended during WM_INITDIALOG is never shown here.
    DLGTEMPLATE hidden = *tmpl;
    hidden.style &= ~WS_VISIBLE;
    HWND dialog = CreateDialogIndirectParam(instance, &hidden, top, proc, param);
    if (!dialog) return -1;
    // An owner that was already disabled, by an outer dialog for instance, must stay so
    // afterwards.
    bool reenable = top && IsWindowEnabled(top);
    if (reenable) EnableWindow(top, FALSE);
    int result;
    DialogState* s = Dialog(dialog);
    if (s && s->ended) {
        result = s->result;
    } else {
        ShowWindow(dialog, SW_SHOWNORMAL);
        UpdateWindow(dialog);
        result = win::RunModalLoop(dialog);
    }
    // Enabled before the dialog goes away; a disabled owner could not take the activation, which
    // might pass to another program.
    if (reenable && IsWindow(top)) EnableWindow(top, TRUE);
    if (IsWindow(dialog)) {
        ShowWindow(dialog, SW_HIDE);
        if (top && IsWindow(top)) SetActiveWindow(top);
        DestroyWindow(dialog);
    }
    return result;
}

int DialogBoxParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
    const void* data = win::FindResourceData(instance, RT_DIALOG, name);
    return data ? DialogBoxIndirectParam(instance, static_cast<const DLGTEMPLATE*>(data), owner, proc, param) : -1;
}

int DialogBox(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc) {
    return DialogBoxParam(instance, name, owner, proc, 0);
}

// Leaves the window standing, so the dialog procedure can finish its message. A modeless dialog is
// not closed by this.
void EndDialog(HWND dialog, int result) {
    DialogState* s = Dialog(dialog);
    if (!s) return;
    s->ended = true;
    s->result = result;
}

LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLong(dialog, DWL_DLGPROC));
    if (proc) {
        // Cleared so that a procedure which handles the message without setting a result answers
        // 0, not an earlier message's value.
        SetWindowLong(dialog, DWL_MSGRESULT, 0);
        BOOL handled = proc(dialog, msg, wParam, lParam);
        // The procedure may have destroyed the dialog, and its window bytes with it.
        if (!IsWindow(dialog)) return handled;
        if (handled) return ReturnsDirectly(msg) ? handled : GetWindowLong(dialog, DWL_MSGRESULT);
        if (msg == WM_INITDIALOG) return FALSE;
    }
    // Without a dialog procedure, TRUE lets creation set the first focus.
    if (msg == WM_INITDIALOG) return TRUE;
    return DefaultDialogHandling(dialog, msg, wParam, lParam);
}

}  // extern "C"
