// The "COMBOBOX" class: simple (list always shown), drop-down (edit with a
// list that drops) and drop-down list (a fixed choice) combo boxes, built from
// an edit part and a list-box part as Windows built them.
#include <algorithm>
#include <cstring>

#include "controls_internal.h"

namespace win::detail {
namespace {

// Runs a combo box as a parent window over a list box and, except for the drop-down list type, an
// edit control. The list holds the items and the selection, so most CB_ messages are passed on as
// their LB_ counterparts and ShowSelection copies the result to the visible part. Drop alone opens
// and closes the popup list and sets the dropped flag. Keys arrive through ComboBoxProc or the
// subclassed edit and meet in ComboKey. Notifications can run parent code that destroys the
// window, so several paths fetch the state again after them.
struct ComboState {
    HWND edit = 0;
    HWND list = 0;
    // The edit control's own window procedure, to which EditPartProc passes whatever the combo box
    // does not take.
    WNDPROC editProc = nullptr;
    // Stays false for CBS_SIMPLE, since Drop returns early for that type.
    bool dropped = false;
    bool focus = false;
    HFONT font = 0;
    // Height of the box and its open list together, as given at creation.
    int droppedHeight = 100;
    int editHeight = 20;
};

DWORD Kind(HWND hwnd) { return StyleOf(hwnd) & CBS_TYPEMASK; }
int ButtonWidth() { return GetSystemMetrics(SM_CXVSCROLL); }

LRESULT ToList(ComboState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
    return SendMessage(s.list, msg, wParam, lParam);
}

// Returns an empty string when the list reports an error for the index, such as one out of range.
std::string ItemText(ComboState& s, int i) {
    LRESULT n = ToList(s, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    if (n < 0) return {};
    // The spare bytes hold the terminator and leave room for a list that answers with a stored
    // data value instead of text. The string is then cut at its first zero.
    std::string t(static_cast<size_t>(n) + sizeof(LPARAM) + 1, '\0');
    ToList(s, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t.data()));
    t.resize(std::strlen(t.c_str()));
    return t;
}

// Shows the selected item in the edit part (or the drop-down list's face).
void ShowSelection(HWND hwnd, ComboState& s) {
    int cur = static_cast<int>(ToList(s, LB_GETCURSEL, 0, 0));
    if (s.edit) {
        // With nothing selected the edit part is emptied, not left with the text of an earlier
        // choice.
        std::string t = cur >= 0 ? ItemText(s, cur) : std::string();
        SendMessage(s.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str()));
        // Start 0 and end 0xFFFF select the whole text, so typing replaces it.
        SendMessage(s.edit, EM_SETSEL, 0, static_cast<LPARAM>(MAKELONG(0, 0xFFFF)));
    }
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Places the list directly below the box at the same width. A dropped height of 100 with an edit
// height of 20 leaves 80 for the list; a dropped height of 30 would leave 10 and is raised to the
// minimum of 20.
RECT ListRectOnScreen(HWND hwnd, ComboState& s) {
    RECT wr;
    GetWindowRect(hwnd, &wr);
    return RECT{wr.left, wr.bottom, wr.right,
                static_cast<int16_t>(wr.bottom + std::max(s.droppedHeight - s.editHeight, 20))};
}

void Drop(HWND hwnd, ComboState& s, bool down) {
    // Asking for the state it is already in does nothing, so callers may close the list without
    // checking and the parent gets no second notification.
    if (Kind(hwnd) == CBS_SIMPLE || s.dropped == down) return;
    if (down) {
        // The parent is told before the list is placed and shown, so it can fill the list at this
        // moment.
        Notify(hwnd, CBN_DROPDOWN);
        if (!IsWindow(hwnd)) return;
        RECT r = ListRectOnScreen(hwnd, s);
        // SWP_NOACTIVATE keeps the activation where it is, as the combo box goes on handling the
        // keys while the list is open.
        SetWindowPos(s.list, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOACTIVATE | SWP_SHOWWINDOW);
        // The list opens with the chosen item at its top, or as near the top
        // as a full last page allows.
        int cur = static_cast<int>(ToList(s, LB_GETCURSEL, 0, 0));
        if (cur >= 0) ToList(s, LB_SETTOPINDEX, static_cast<WPARAM>(cur), 0);
        s.dropped = true;
        // With the capture, mouse clicks outside the list also reach it.
        SetCapture(s.list);
    } else {
        // Cleared first, so a nested call to close, set off by releasing the capture or hiding the
        // list, returns at once.
        s.dropped = false;
        if (GetCapture() == s.list) ReleaseCapture();
        ShowWindow(s.list, SW_HIDE);
        Notify(hwnd, CBN_CLOSEUP);
    }
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Moves the selection of a closed or simple box by delta and reports it only if it changed. With 5
// items, item 3 selected and a delta of 8, 11 is clamped to 4. With nothing selected it goes to
// item 0 whatever the delta.
void Step(HWND hwnd, ComboState& s, int delta) {
    int n = static_cast<int>(ToList(s, LB_GETCOUNT, 0, 0));
    // An empty list must leave here, as std::clamp needs an upper bound no lower than its lower
    // one and n - 1 would be -1.
    if (n == 0) return;
    int cur = static_cast<int>(ToList(s, LB_GETCURSEL, 0, 0));
    int next = std::clamp(cur < 0 ? 0 : cur + delta, 0, n - 1);
    if (next == cur) return;
    ToList(s, LB_SETCURSEL, static_cast<WPARAM>(next), 0);
    ShowSelection(hwnd, s);
    Notify(hwnd, CBN_SELCHANGE);
}

// Keys that the combo box takes whether the focus is on it or on its edit.
bool ComboKey(HWND hwnd, ComboState& s, UINT vk) {
    bool alt = GetKeyState(VK_MENU) < 0;
    if (vk == VK_F4 || ((vk == VK_DOWN || vk == VK_UP) && alt)) {
        Drop(hwnd, s, !s.dropped);
        return true;
    }
    // Enter and Escape are taken only while the list is open; otherwise they stay available to the
    // edit part.
    if (s.dropped && (vk == VK_RETURN || vk == VK_ESCAPE)) {
        ComboListChosen(hwnd, vk == VK_RETURN);
        return true;
    }
    if (vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT || vk == VK_HOME || vk == VK_END) {
        // With an edit part, Home and End move its caret and must not change the selection.
        if (s.edit && (vk == VK_HOME || vk == VK_END)) return false;
        if (s.dropped) {
            // An open list handles the movement itself, and its LBN_SELCHANGE comes back through
            // WM_COMMAND to update the edit part and the parent.
            SendMessage(s.list, WM_KEYDOWN, vk, 0);
        } else {
            // Page keys move by a fixed 8 items. The large values for Home and End rely on the
            // clamp in Step to stop at an end of the list.
            int delta = vk == VK_UP      ? -1
                        : vk == VK_DOWN  ? 1
                        : vk == VK_PRIOR ? -8
                        : vk == VK_NEXT  ? 8
                        : vk == VK_HOME  ? -32767
                                         : 32767;
            Step(hwnd, s, delta);
        }
        return true;
    }
    return false;
}

// Sees the edit part's messages first, so the combo keys work while the focus is in the edit. Its
// state is that of the parent window.
LRESULT EditPartProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND combo = GetParent(edit);
    ComboState* s = StateOf<ComboState>(combo);
    if (!s || !s->editProc) return DefWindowProc(edit, msg, wParam, lParam);
    WNDPROC base = s->editProc;
    if (msg == WM_KEYDOWN && ComboKey(combo, *s, wParam)) return 0;
    if (msg == WM_GETDLGCODE) {
        LRESULT code = CallWindowProc(base, edit, msg, wParam, lParam);
        // While the list is open the edit asks for all keys. Otherwise a dialog would take Enter
        // and Escape for its default and cancel buttons.
        return s->dropped ? (code | DLGC_WANTALLKEYS) : code;
    }
    return CallWindowProc(base, edit, msg, wParam, lParam);
}

// A simple box stacks edit and list inside its client area. For a drop-down only the edit is
// placed here, since Drop positions the popup list each time it opens.
void Layout(HWND hwnd, ComboState& s) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    int w = rc.right;
    if (Kind(hwnd) == CBS_SIMPLE) {
        if (s.edit) MoveWindow(s.edit, 0, 0, w, s.editHeight, TRUE);
        MoveWindow(s.list, 0, s.editHeight, w, std::max(0, rc.bottom - s.editHeight), TRUE);
    } else if (s.edit) {
        // Leaves one pixel for the frame and the button's width at the right: a client area of 120
        // by 22 with a 16-pixel button gives an edit of 102 by 20. The lower bound of 0 covers
        // boxes narrower than the button.
        MoveWindow(s.edit, 1, 1, std::max(0, w - ButtonWidth() - 2), std::max(0, rc.bottom - 2), TRUE);
    }
}

// Draws what the child windows do not cover: just the background for a simple box, frame and
// button for a drop-down, and also the selected item for a drop-down list.
void Paint(HWND hwnd, HDC hdc, ComboState& s) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    DWORD kind = Kind(hwnd);
    if (kind == CBS_SIMPLE) {
        FillRect(hdc, &rc, ControlColor(hwnd, hdc, CTLCOLOR_EDIT));
        return;
    }
    FrameRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
    RECT button{static_cast<int16_t>(rc.right - ButtonWidth()), rc.top, rc.right, rc.bottom};
    FillRect(hdc, &button, GetSysColorBrush(COLOR_BTNFACE));
    FrameRect(hdc, &button, GetSysColorBrush(COLOR_WINDOWFRAME));
    RECT bevel = button;
    InflateRect(&bevel, -1, -1);
    win::DrawBevel(hdc, bevel, s.dropped);
    // The system's combo arrow, centred on the button (pressed: one pixel on).
    if (HBITMAP arrow = LoadBitmap(0, MAKEINTRESOURCE(OBM_COMBO))) {
        BITMAP bm{};
        GetObject(arrow, sizeof bm, &bm);
        int shift = s.dropped ? 1 : 0;
        int x = (button.left + button.right - bm.bmWidth) / 2 + shift,
            y = (button.top + button.bottom - bm.bmHeight) / 2 + shift;
        HDC mem = CreateCompatibleDC(hdc);
        HGDIOBJ old = SelectObject(mem, arrow);
        if (IsWindowEnabled(hwnd)) {
            BitBlt(hdc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
        } else {
            // A disabled box greys its arrow as it greys its text: the black
            // of the arrow is drawn in the grey-text colour on the button face.
            COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
            for (int py = 0; py < bm.bmHeight; ++py)
                for (int px = 0; px < bm.bmWidth; ++px)
                    if (GetPixel(mem, px, py) == RGB(0, 0, 0)) SetPixel(hdc, x + px, y + py, grey);
        }
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // before the arrow is deleted.
        SelectObject(mem, old);
        DeleteDC(mem);
        DeleteObject(arrow);
    }
    if (kind == CBS_DROPDOWNLIST) {
        RECT face{1, 1, static_cast<int16_t>(button.left), static_cast<int16_t>(rc.bottom - 1)};
        HBRUSH bg = ControlColor(hwnd, hdc, CTLCOLOR_EDIT);
        FillRect(hdc, &face, bg);
        int cur = static_cast<int>(ToList(s, LB_GETCURSEL, 0, 0));
        DWORD style = StyleOf(hwnd);
        // The parent draws the face of an owner-drawn box, as it draws the items. With no
        // selection there is no item to hand over, and the code below leaves the face blank.
        if (cur >= 0 && (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))) {
            DRAWITEMSTRUCT di{};
            di.CtlType = ODT_COMBOBOX;
            di.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
            di.itemID = static_cast<UINT>(cur);
            di.itemAction = ODA_DRAWENTIRE;
            di.itemState = s.focus ? (ODS_SELECTED | ODS_FOCUS) : 0;
            di.hwndItem = hwnd;
            di.hDC = hdc;
            di.rcItem = face;
            di.itemData = ToList(s, LB_GETITEMDATA, static_cast<WPARAM>(cur), 0);
            SendMessage(GetParent(hwnd), WM_DRAWITEM, static_cast<WPARAM>(di.CtlID), reinterpret_cast<LPARAM>(&di));
            return;
        }
        RECT text = face;
        InflateRect(&text, -1, -1);
        HGDIOBJ oldFont = SelectObject(hdc, FontOr(s.font));
        // The highlight shows only while the list is closed; once open, the list shows the
        // selection itself.
        if (s.focus && !s.dropped) {
            FillRect(hdc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        }
        SetBkMode(hdc, TRANSPARENT);
        // Comes after the highlight colour so that the grey of a disabled box prevails.
        if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
        if (cur >= 0) {
            std::string t = ItemText(s, cur);
            RECT tr = text;
            tr.left = static_cast<int16_t>(tr.left + 1);
            // DT_NOPREFIX shows an ampersand in an item as it is instead of underlining the next
            // letter.
            DrawText(hdc, t.c_str(), -1, &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        if (s.focus && !s.dropped) DrawFocusRect(hdc, &text);
        SelectObject(hdc, oldFont);
    }
}

}  // namespace

// Ends a choice from the open list. Accepting copies the selection to the edit part before the
// parent hears of it, so the parent reads the new text. Both outcomes then close the list.
void ComboListChosen(HWND combo, bool accept) {
    ComboState* s = StateOf<ComboState>(combo);
    if (!s) return;
    if (accept) {
        ShowSelection(combo, *s);
        Notify(combo, CBN_SELENDOK);
    } else {
        Notify(combo, CBN_SELENDCANCEL);
    }
    // The notification may have destroyed the combo box, so the state is looked up again before it
    // is used.
    if ((s = StateOf<ComboState>(combo))) Drop(combo, *s, false);
}

// As with other controls here, the state is created and freed in the first switch, and the second
// runs only when it exists.
LRESULT ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ComboState* s = StateOf<ComboState>(hwnd);
    switch (msg) {
    case WM_NCCREATE:
        // The scroll bar styles are the list's: the box itself has no bars.
        SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG_PTR>(StyleOf(hwnd) & ~(WS_VSCROLL | WS_HSCROLL)));
        return CreateState(hwnd, new ComboState, wParam, lParam);
    case WM_NCDESTROY:
        // The dropped list is a popup and not a child, so it is destroyed explicitly. A simple
        // box's list is a child and goes with its parent.
        if (s && s->list && IsWindow(s->list) && Kind(hwnd) != CBS_SIMPLE) DestroyWindow(s->list);
        return DestroyState(hwnd, s, wParam, lParam);
    default:
        break;
    }
    if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
    DWORD kind = Kind(hwnd);
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        DWORD style = static_cast<DWORD>(cs->style);
        HINSTANCE inst = static_cast<HINSTANCE>(GetWindowWord(hwnd, GWW_HINSTANCE));
        // Six pixels are added to the text height for borders and margins: a 14-pixel line gives
        // an edit height of 20.
        s->editHeight = LineHeight(s->font) + 6;
        s->droppedHeight = cs->cy;
        // LBS_NOTIFY is needed for the list to report selection changes and double clicks, which
        // WM_COMMAND below depends on.
        DWORD listStyle = WS_VSCROLL | WS_BORDER | LBS_NOTIFY;
        if (style & CBS_SORT) listStyle |= LBS_SORT;
        if (style & CBS_OWNERDRAWFIXED) listStyle |= LBS_OWNERDRAWFIXED;
        if (style & CBS_OWNERDRAWVARIABLE) listStyle |= LBS_OWNERDRAWVARIABLE;
        if (style & CBS_HASSTRINGS) listStyle |= LBS_HASSTRINGS;
        // A box created disabled has parts that are disabled with it (a
        // later EnableWindow reaches them through WM_ENABLE).
        DWORD disabled = style & WS_DISABLED;
        if (kind == CBS_SIMPLE)
            s->list = CreateWindow("LISTBOX", "", listStyle | WS_CHILD | WS_VISIBLE, 0, s->editHeight, cs->cx,
                                   std::max(0, cs->cy - s->editHeight), hwnd, kComboListId, inst, nullptr);
        else
            s->list = CreateWindow("LISTBOX", "", listStyle | WS_POPUP, 0, 0, cs->cx, 100, hwnd, 0, inst, nullptr);
        // Returning -1 from WM_CREATE makes the creation of the combo box fail, so later code can
        // count on the list being there.
        if (!s->list) return -1;
        if (disabled) EnableWindow(s->list, FALSE);
        ListBoxSetCombo(s->list, hwnd);
        if (kind != CBS_DROPDOWNLIST) {
            DWORD editStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | (kind == CBS_SIMPLE ? WS_BORDER : 0) | disabled;
            s->edit =
                CreateWindow("EDIT", "", editStyle, 0, 0, cs->cx, s->editHeight, hwnd, kComboEditId, inst, nullptr);
            if (!s->edit) return -1;
            // The original procedure must be stored before the new one is set, because
            // EditPartProc falls back to DefWindowProc as long as it has none.
            s->editProc = reinterpret_cast<WNDPROC>(GetWindowLong(s->edit, GWL_WNDPROC));
            SetWindowLong(s->edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&EditPartProc));
        }
        // A drop-down combo box is as high as its edit part; the height given
        // at creation is the height of the box with its list dropped.
        if (kind != CBS_SIMPLE)
            SetWindowPos(hwnd, 0, 0, 0, cs->cx, s->editHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Resizing sends messages of its own, so the state is fetched again before the parts are
        // laid out.
        if ((s = StateOf<ComboState>(hwnd))) Layout(hwnd, *s);
        return 0;
    }
    case WM_SIZE:
        Layout(hwnd, *s);
        return 0;
    case WM_PAINT:
        return PaintWith(hwnd, wParam, [&](HDC hdc) { Paint(hwnd, hdc, *s); });
    case WM_ERASEBKGND:
        return 1;
    case WM_ENABLE:
        // The parts are separate windows and would go on taking input unless enabled and disabled
        // along with the box.
        if (s->edit) EnableWindow(s->edit, wParam != 0);
        EnableWindow(s->list, wParam != 0);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETDLGCODE:
        // Asks for all keys while the list is open, so that Enter and Escape close it and do not
        // reach the dialog.
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (s->dropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETFONT:
        s->font = static_cast<HFONT>(wParam);
        if (s->edit) SendMessage(s->edit, WM_SETFONT, wParam, lParam);
        SendMessage(s->list, WM_SETFONT, wParam, lParam);
        // The box height follows the font. A simple box keeps its outer size, and Layout gives its
        // list what the taller or shorter edit leaves.
        s->editHeight = LineHeight(s->font) + 6;
        if (kind != CBS_SIMPLE) {
            RECT wr;
            GetWindowRect(hwnd, &wr);
            SetWindowPos(hwnd, 0, 0, 0, wr.right - wr.left, s->editHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if ((s = StateOf<ComboState>(hwnd))) Layout(hwnd, *s);
        return 0;
    case WM_GETFONT:
        return s->font;
    case WM_SETFOCUS:
        s->focus = true;
        if (s->edit) {
            // The focus passes on to the edit part. The WM_KILLFOCUS this sends to the combo box
            // names the edit as the receiver and is ignored below.
            SetFocus(s->edit);
            SendMessage(s->edit, EM_SETSEL, 0, static_cast<LPARAM>(MAKELONG(0, 0xFFFF)));
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        Notify(hwnd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS: {
        HWND to = static_cast<HWND>(wParam);
        // A move of the focus to one of its own parts does not count as leaving the combo box, so
        // neither the list is closed nor the parent told.
        if (to && (to == s->edit || to == s->list)) return 0;
        s->focus = false;
        Drop(hwnd, *s, false);
        InvalidateRect(hwnd, nullptr, FALSE);
        Notify(hwnd, CBN_KILLFOCUS);
        return 0;
    }
    case WM_COMMAND: {
        // The window handle is in the low word of lParam and the notification code in the high
        // word.
        HWND from = static_cast<HWND>(LOWORD(static_cast<DWORD>(lParam)));
        WORD code = HIWORD(static_cast<DWORD>(lParam));
        if (from == s->edit) {
            if (code == EN_CHANGE)
                Notify(hwnd, CBN_EDITCHANGE);
            else if (code == EN_UPDATE)
                Notify(hwnd, CBN_EDITUPDATE);
            else if (code == EN_KILLFOCUS) {
                // The edit usually holds the focus, so its loss stands for that of the whole box,
                // unless the focus went to the box or its list.
                HWND to = GetFocus();
                if (to != hwnd && to != s->list) {
                    s->focus = false;
                    Drop(hwnd, *s, false);
                    Notify(hwnd, CBN_KILLFOCUS);
                }
            }
        } else if (from == s->list) {
            if (code == LBN_SELCHANGE) {
                // The visible text is updated first, so a parent that reads it on CBN_SELCHANGE
                // gets the new item.
                ShowSelection(hwnd, *s);
                Notify(hwnd, CBN_SELCHANGE);
            } else if (code == LBN_DBLCLK) {
                Notify(hwnd, CBN_DBLCLK);
            }
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (GetFocus() != hwnd && GetFocus() != s->edit) SetFocus(hwnd);
        // SetFocus runs notification handlers in the parent, which may have destroyed the box.
        if (!(s = StateOf<ComboState>(hwnd))) return 0;
        if (kind != CBS_SIMPLE) Drop(hwnd, *s, !s->dropped);
        return 0;
    case WM_KEYDOWN:
        ComboKey(hwnd, *s, wParam);
        return 0;
    case WM_CHAR:
        if (kind == CBS_DROPDOWNLIST) {
            char key[2] = {static_cast<char>(wParam), 0};
            int cur = static_cast<int>(ToList(*s, LB_GETCURSEL, 0, 0));
            // The search starts after the current item and wraps round, so pressing the same
            // letter again steps through the items that begin with it. From Apple in Apple,
            // Avocado, Banana, the key A goes to Avocado and then back to Apple.
            LRESULT i = ToList(*s, LB_FINDSTRING, static_cast<WPARAM>(cur), reinterpret_cast<LPARAM>(key));
            if (i >= 0 && i != cur) {
                ToList(*s, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
                ShowSelection(hwnd, *s);
                Notify(hwnd, CBN_SELCHANGE);
            }
        }
        return 0;
    case WM_SETTEXT:
        if (s->edit) return SendMessage(s->edit, WM_SETTEXT, wParam, lParam);
        {
            // A box without an edit cannot show free text, so setting the text selects the item
            // that matches it in full. If there is none, the selection stays and CB_ERR is
            // returned. The parent is not notified.
            LRESULT i = ToList(*s, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lParam);
            if (i < 0) return CB_ERR;
            ToList(*s, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
            ShowSelection(hwnd, *s);
            return TRUE;
        }
    case WM_GETTEXT:
        if (s->edit) return SendMessage(s->edit, WM_GETTEXT, wParam, lParam);
        {
            char* buf = reinterpret_cast<char*>(lParam);
            // A size of 0 must be turned away here, as wParam - 1 below would otherwise become a
            // huge count.
            if (!buf || wParam == 0) return 0;
            int cur = static_cast<int>(ToList(*s, LB_GETCURSEL, 0, 0));
            std::string t = cur >= 0 ? ItemText(*s, cur) : std::string();
            // Leaves room for the terminator: Monday into a buffer of 4 gives Mon and returns 3.
            size_t n = std::min(t.size(), static_cast<size_t>(wParam - 1));
            std::memcpy(buf, t.data(), n);
            buf[n] = 0;
            return static_cast<LRESULT>(n);
        }
    case WM_GETTEXTLENGTH:
        if (s->edit) return SendMessage(s->edit, WM_GETTEXTLENGTH, 0, 0);
        {
            int cur = static_cast<int>(ToList(*s, LB_GETCURSEL, 0, 0));
            return cur >= 0 ? ToList(*s, LB_GETTEXTLEN, static_cast<WPARAM>(cur), 0) : 0;
        }
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
        return s->edit ? SendMessage(s->edit, msg, wParam, lParam) : 0;
    case CB_GETEDITSEL:
        // Without an edit part there is no selection to give.
        if (!s->edit) return CB_ERR;
        return SendMessage(s->edit, EM_GETSEL, 0, 0);
    case CB_SETEDITSEL:
        if (!s->edit) return CB_ERR;
        SendMessage(s->edit, EM_SETSEL, 0, lParam);
        return TRUE;
    case CB_LIMITTEXT:
        if (!s->edit) return CB_ERR;
        SendMessage(s->edit, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    case CB_ADDSTRING:
        // Results are passed back unchanged, which works because the CB_ and LB_ error codes have
        // the same values.
        return ToList(*s, LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING:
        return ToList(*s, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: {
        // The selection is read before the deletion, since afterwards the list can no longer tell
        // whether the deleted item was the selected one. Only in that case does the shown text
        // need renewing.
        int cur = static_cast<int>(ToList(*s, LB_GETCURSEL, 0, 0));
        LRESULT r = ToList(*s, LB_DELETESTRING, wParam, lParam);
        if (r >= 0 && cur == static_cast<int16_t>(wParam)) ShowSelection(hwnd, *s);
        return r;
    }
    case CB_DIR:
        return ToList(*s, LB_DIR, wParam, lParam);
    case CB_GETCOUNT:
        return ToList(*s, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL:
        return ToList(*s, LB_GETCURSEL, 0, 0);
    case CB_GETLBTEXT:
        return ToList(*s, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN:
        return ToList(*s, LB_GETTEXTLEN, wParam, lParam);
    case CB_RESETCONTENT:
        ToList(*s, LB_RESETCONTENT, 0, 0);
        // Clearing the list does not touch the edit part, so its text is emptied separately.
        if (s->edit) SendMessage(s->edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
        InvalidateRect(hwnd, nullptr, FALSE);
        return CB_OKAY;
    case CB_FINDSTRING:
        return ToList(*s, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT:
        return ToList(*s, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_SELECTSTRING: {
        LRESULT i = ToList(*s, LB_SELECTSTRING, wParam, lParam);
        if (i >= 0) ShowSelection(hwnd, *s);
        return i;
    }
    case CB_SETCURSEL: {
        LRESULT r = ToList(*s, LB_SETCURSEL, wParam, 0);
        // Runs whatever the result, so an index of -1, which clears the selection, also empties
        // the edit part. A selection set by the program sends no CBN_SELCHANGE.
        ShowSelection(hwnd, *s);
        return r;
    }
    case CB_SHOWDROPDOWN:
        Drop(hwnd, *s, wParam != 0);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return s->dropped;
    case CB_GETDROPPEDCONTROLRECT:
        // The rectangle is calculated, not read from the list window, so it is also available
        // while the list is closed.
        if (lParam) *reinterpret_cast<RECT*>(lParam) = ListRectOnScreen(hwnd, *s);
        return CB_OKAY;
    case CB_GETITEMDATA:
        return ToList(*s, LB_GETITEMDATA, wParam, 0);
    case CB_SETITEMDATA:
        return ToList(*s, LB_SETITEMDATA, wParam, lParam);
    case CB_SETITEMHEIGHT:
        return ToList(*s, LB_SETITEMHEIGHT, wParam, lParam);
    case CB_GETITEMHEIGHT:
        return ToList(*s, LB_GETITEMHEIGHT, wParam, 0);
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace win::detail
