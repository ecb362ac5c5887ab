// The dialog keyboard interface (Tab and the arrow keys, Enter for the
// default button, Escape for Cancel, mnemonics), the walk through tab stops
// and groups, the dialog item calls and dialog units.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "dialog_internal.h"
#include "kv/ascii.h"

using namespace win::detail;

namespace {

// Copies the handles of the direct children in GetWindow order. That order is what the Tab walk,
// the group walk and the label-to-control step all go by, so reordering the children changes the
// keyboard behaviour.
std::vector<HWND> Controls(HWND dialog) {
    std::vector<HWND> out;
    for (HWND h = GetWindow(dialog, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) out.push_back(h);
    return out;
}

DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }
bool Usable(HWND h) { return IsWindowVisible(h) && IsWindowEnabled(h); }

// Returns the lower-cased letter after the marking ampersand, so "&Open" gives 'o', or 0 when the
// text marks none. Only the first 255 characters are looked at.
char MnemonicOf(HWND h) {
    char text[256];
    GetWindowText(h, text, sizeof text);
    for (size_t i = 0; text[i] && text[i + 1]; ++i)
        if (text[i] == '&' && text[i + 1] != '&') return kv::ToLowerAscii(text[i + 1]);
    return 0;
}

// Acts as a click on a button from the keyboard. A push button gets no mouse messages: its command
// goes straight to the dialog, with the control handle in the low word of lParam and the
// notification code in the high word.
void Press(HWND dialog, HWND ctl) {
    UINT code = static_cast<UINT>(SendMessage(ctl, WM_GETDLGCODE, 0, 0));
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
        SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(ctl)),
                    static_cast<LPARAM>(MAKELONG(ctl, BN_CLICKED)));
        return;
    }
    // Check boxes and radio buttons are clicked in place.
    SendMessage(ctl, WM_LBUTTONDOWN, 0, 0);
    SendMessage(ctl, WM_LBUTTONUP, 0, 0);
}

// Returns true when the character was used up. The first usable label or button carrying it wins;
// a match of another kind, such as an edit, is passed over and the search goes on.
bool Mnemonic(HWND dialog, char c) {
    c = kv::ToLowerAscii(c);
    std::vector<HWND> all = Controls(dialog);
    for (size_t i = 0; i < all.size(); ++i) {
        HWND h = all[i];
        if (!Usable(h) || MnemonicOf(h) != c) continue;
        UINT code = static_cast<UINT>(SendMessage(h, WM_GETDLGCODE, 0, 0));
        if (code & DLGC_STATIC) {
            // A label gives the focus to the control after it.
            for (size_t j = i + 1; j < all.size(); ++j)
                if (Usable(all[j]) && !(SendMessage(all[j], WM_GETDLGCODE, 0, 0) & DLGC_STATIC)) {
                    DialogSetFocus(dialog, all[j]);
                    return true;
                }
            // The character counts as used even when no usable control follows the label.
            return true;
        }
        if (code & DLGC_BUTTON) {
            DialogSetFocus(dialog, h);
            Press(dialog, h);
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" {

// Walks the children in a circle from ctl and returns the next one that is a tab stop, visible and
// enabled. The last step comes back to ctl itself, and ctl is also the result when nothing
// qualifies.
HWND GetNextDlgTabItem(HWND dialog, HWND ctl, BOOL previous) {
    std::vector<HWND> all = Controls(dialog);
    int n = static_cast<int>(all.size());
    if (n == 0) return 0;
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (all[static_cast<size_t>(i)] == ctl) at = i;
    // For a ctl that is not a child, such as the dialog itself, start just outside the list: the
    // first step then lands on the first control going forward, or on the last going back.
    if (at < 0) at = previous ? 0 : n - 1;
    for (int k = 1; k <= n; ++k) {
        // The added n keeps the index positive, since % keeps the sign in C++: with n = 5, at = 0
        // and one step back, (-1 % 5 + 5) % 5 = 4.
        int i = ((at + (previous ? -k : k)) % n + n) % n;
        HWND h = all[static_cast<size_t>(i)];
        if ((Style(h) & WS_TABSTOP) && Usable(h)) return h;
    }
    return ctl;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND ctl, BOOL previous) {
    std::vector<HWND> all = Controls(dialog);
    int n = static_cast<int>(all.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (all[static_cast<size_t>(i)] == ctl) at = i;
    if (at < 0) return n ? all.front() : 0;
    // The group begins at the nearest WS_GROUP control at or before ctl, or at the first child if
    // there is none, and ends before the next WS_GROUP control.
    int start = at;
    while (start > 0 && !(Style(all[static_cast<size_t>(start)]) & WS_GROUP)) --start;
    int end = at + 1;
    while (end < n && !(Style(all[static_cast<size_t>(end)]) & WS_GROUP)) ++end;
    int size = end - start;
    for (int k = 1; k <= size; ++k) {
        // Wraps within the group: with start = 2, size = 3 and at = 4, one step forward gives 2 +
        // (3 % 3) = 2.
        int i = start + ((at - start + (previous ? -k : k)) % size + size) % size;
        HWND h = all[static_cast<size_t>(i)];
        if (Usable(h)) return h;
    }
    return ctl;
}

// FALSE means the message is not for this dialog and the caller still has to handle it. On TRUE it
// has been used up or already dispatched here, so the caller must not dispatch it again.
BOOL IsDialogMessage(HWND dialog, MSG* msg) {
    if (!msg || !IsWindow(dialog)) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    UINT m = msg->message;
    if (m == WM_KEYDOWN || m == WM_CHAR || m == WM_SYSCHAR) {
        HWND focus = msg->hwnd;
        // The message goes along in lParam so that the control can decide by the key at hand.
        // Whatever it claims leaves the switch and is dispatched to it below.
        UINT code = static_cast<UINT>(SendMessage(focus, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)));
        if (!(code & DLGC_WANTALLKEYS)) {
            bool shift = GetKeyState(VK_SHIFT) < 0;
            if (m == WM_KEYDOWN) {
                switch (msg->wParam) {
                case VK_TAB:
                    if (code & DLGC_WANTTAB) break;
                    DialogSetFocus(dialog, GetNextDlgTabItem(dialog, focus, shift));
                    return TRUE;
                case VK_LEFT:
                case VK_UP:
                case VK_RIGHT:
                case VK_DOWN: {
                    if (code & DLGC_WANTARROWS) break;
                    bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
                    HWND next = GetNextDlgGroupItem(dialog, focus, back);
                    if (next && next != focus) {
                        DialogSetFocus(dialog, next);
                        UINT nc = static_cast<UINT>(SendMessage(next, WM_GETDLGCODE, 0, 0));
                        // Arrow keys select an automatic radio button as well as focusing it. The
                        // low four style bits hold the button type, so they are compared as a
                        // value and not tested as flags.
                        if ((nc & DLGC_RADIOBUTTON) && (Style(next) & 0x0F) == BS_AUTORADIOBUTTON) Press(dialog, next);
                    }
                    return TRUE;
                }
                case VK_RETURN: {
                    int id;
                    // A focused default push button answers Enter itself; otherwise the dialog is
                    // asked for its default id, with IDOK as the fallback.
                    if (code & (DLGC_DEFPUSHBUTTON)) {
                        id = GetDlgCtrlID(focus);
                    } else {
                        DWORD def = static_cast<DWORD>(SendMessage(dialog, DM_GETDEFID, 0, 0));
                        id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
                    }
                    HWND ctl = GetDlgItem(dialog, id);
                    // Only a disabled button blocks the command. If no control has the id, the
                    // command is still sent, with a zero handle.
                    if (ctl && !IsWindowEnabled(ctl)) {
                        MessageBeep(0);
                        return TRUE;
                    }
                    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id),
                                static_cast<LPARAM>(MAKELONG(ctl, BN_CLICKED)));
                    return TRUE;
                }
                case VK_ESCAPE: {
                    HWND ctl = GetDlgItem(dialog, IDCANCEL);
                    if (ctl && !IsWindowEnabled(ctl)) {
                        MessageBeep(0);
                        return TRUE;
                    }
                    SendMessage(dialog, WM_COMMAND, IDCANCEL, static_cast<LPARAM>(MAKELONG(ctl, BN_CLICKED)));
                    return TRUE;
                }
                default:
                    break;
                }
            } else if (m == WM_SYSCHAR || !(code & DLGC_WANTCHARS)) {
                // WM_SYSCHAR tries the mnemonics even if the control wants characters, so Alt with
                // a letter works from inside an edit; a plain character does so only if the
                // control doesn't want it.
                if (Mnemonic(dialog, static_cast<char>(msg->wParam))) return TRUE;
                // An unmatched plain character ends here, while an unmatched WM_SYSCHAR goes on to
                // be dispatched.
                if (m == WM_CHAR && !(code & DLGC_WANTCHARS)) return TRUE;
            }
        }
    }
    // Translation is what turns a key press into a character message, so keys handled above
    // produce none.
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

// A missing control gives 0, which can't be told from a control that answers 0.
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND ctl = GetDlgItem(dialog, id);
    return ctl ? SendMessage(ctl, msg, wParam, lParam) : 0;
}

void SetDlgItemText(HWND dialog, int id, LPCSTR text) {
    if (HWND ctl = GetDlgItem(dialog, id)) SetWindowText(ctl, text);
}

int GetDlgItemText(HWND dialog, int id, LPSTR buf, int size) {
    HWND ctl = GetDlgItem(dialog, id);
    if (!ctl) {
        if (buf && size > 0) buf[0] = 0;
        return 0;
    }
    return GetWindowText(ctl, buf, size);
}

// Signed output takes the low 16 bits: 65535 is written as "-1" when signed and as "65535" when
// not.
void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    char text[16];
    if (isSigned)
        std::snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<int16_t>(value)));
    else
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
    SetDlgItemText(dialog, id, text);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* ok, BOOL isSigned) {
    // Cleared first, so that each early return below reports failure. Without ok, a failure looks
    // the same as a typed 0.
    if (ok) *ok = FALSE;
    char text[64];
    if (!GetDlgItem(dialog, id)) return 0;
    GetDlgItemText(dialog, id, text, sizeof text);
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool neg = false;
    if (isSigned && *p == '-') {
        neg = true;
        ++p;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
    long v = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        v = v * 10 + (*p++ - '0');
        // Stopping inside the loop keeps a long run of digits from overflowing v.
        if (v > 65535) return 0;
    }
    while (*p == ' ' || *p == '\t') ++p;
    if (*p) return 0;
    if (neg) v = -v;
    // The signed range is narrower than the loop's limit: "40000" passes unsigned but fails
    // signed, and "-32768" just fits.
    if (isSigned ? (v < -32768 || v > 32767) : v > 65535) return 0;
    if (ok) *ok = TRUE;
    return static_cast<UINT>(v);
}

void CheckDlgButton(HWND dialog, int id, UINT check) { SendDlgItemMessage(dialog, id, BM_SETCHECK, check, 0); }

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND ctl = GetDlgItem(dialog, id);
    return ctl ? static_cast<UINT>(SendMessage(ctl, BM_GETCHECK, 0, 0)) : 0;
}

// The range includes both ends and ids without a control are skipped. A check outside the range
// clears all the buttons in it.
void CheckRadioButton(HWND dialog, int first, int last, int check) {
    for (int id = first; id <= last; ++id)
        if (HWND ctl = GetDlgItem(dialog, id)) SendMessage(ctl, BM_SETCHECK, id == check ? 1 : 0, 0);
}

// Converts dialog units to pixels in place, using the dialog's own font if it is one of ours and
// the general base units otherwise.
void MapDialogRect(HWND dialog, RECT* rc) {
    if (!rc) return;
    int bx = 0, by = 0;
    if (DialogState* s = Dialog(dialog)) {
        bx = s->baseX;
        by = s->baseY;
    } else {
        DWORD units = GetDialogBaseUnits();
        bx = LOWORD(units);
        by = HIWORD(units);
    }
    // A horizontal unit is a quarter of the base width, a vertical one an eighth of the base
    // height. Multiplying first keeps the fraction: with a base width of 7, 10 units give 70 / 4 =
    // 17.
    rc->left = static_cast<int16_t>(rc->left * bx / 4);
    rc->right = static_cast<int16_t>(rc->right * bx / 4);
    rc->top = static_cast<int16_t>(rc->top * by / 8);
    rc->bottom = static_cast<int16_t>(rc->bottom * by / 8);
}

// Packs the width into the low word and the height into the high word, as MapDialogRect unpacks
// them.
DWORD GetDialogBaseUnits() {
    int x, y;
    BaseUnits(0, &x, &y);
    return MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y));
}

}  // extern "C"
