// The "BUTTON" class: push and default push buttons, check boxes, radio
// buttons and 3-state boxes (plain and automatic), group boxes and owner-drawn
// buttons, painted in the grey look of Windows 3.1.
#include "controls_internal.h"

namespace win::detail {
namespace {

// Implements a button window whose look and behaviour follow the type bits of its style, read
// afresh by Kind on each message, so a style change takes effect at once. ButtonProc turns mouse,
// keyboard and focus messages into changes of this per-window state, and Paint picks a drawing
// routine from the type. State changes go through Redraw, which paints immediately, while WM_PAINT
// reaches the same Paint. A completed press ends in Clicked, which updates automatic types and
// then notifies the parent. The state lives from WM_NCCREATE to WM_NCDESTROY, and outside that
// span messages go to DefWindowProc.
struct ButtonState {
    WORD check = 0;
    bool pushed = false;
    bool focus = false;
    bool tracking = false;
    HFONT font = 0;
};

DWORD Kind(HWND hwnd) { return StyleOf(hwnd) & BS_TYPEMASK; }
bool IsCheck(DWORD k) { return k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_3STATE || k == BS_AUTO3STATE; }
bool IsRadio(DWORD k) { return k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON; }

constexpr int kBox = 12;  // the side of a check box or radio circle

// LineTo leaves out its end point, so the pixel at (x2, y2) is not drawn. Callers pass an end one
// step beyond the last pixel they want.
void Line(HDC hdc, int x1, int y1, int x2, int y2) {
    MoveTo(hdc, x1, y1);
    LineTo(hdc, x2, y2);
}

// Paints from the outside in: parent background, face, outline, bevel, then text and focus
// rectangle. Each layer covers part of the one before it, so the order matters.
void DrawPush(HWND hwnd, HDC hdc, const ButtonState& s, const RECT& rc) {
    bool def = Kind(hwnd) == BS_DEFPUSHBUTTON;
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    // The corners outside the outline show the parent's background.
    FillRect(hdc, &rc, ControlColor(hwnd, hdc, CTLCOLOR_BTN));
    RECT inside = rc;
    InflateRect(&inside, -1, -1);
    FillRect(hdc, &inside, face);
    // A black outline with its corners left out, thicker for the default button.
    HPEN black = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    HGDIOBJ oldPen = SelectObject(hdc, black);
    // r and b are the last pixels inside the rectangle, as its right and bottom edges are
    // exclusive. For a width of 10 from 0, r is 9 and the top line runs from 1 up to but not
    // including 9, which leaves both corners open.
    int l = rc.left, t = rc.top, r = rc.right - 1, b = rc.bottom - 1;
    for (int i = 0; i < (def ? 2 : 1); ++i) {
        Line(hdc, l + 1 + i, t + i, r - i, t + i);
        Line(hdc, l + 1 + i, b - i, r - i, b - i);
        Line(hdc, l + i, t + 1 + i, l + i, b - i);
        Line(hdc, r - i, t + 1 + i, r - i, b - i);
    }
    // The bevel starts just within the outline. With r at 9 and a default button it spans 2 to 8,
    // exclusive, clear of the two black rings.
    int in = def ? 2 : 1;
    RECT bevel{static_cast<int16_t>(l + in), static_cast<int16_t>(t + in), static_cast<int16_t>(r + 1 - in),
               static_cast<int16_t>(b + 1 - in)};
    // A pressed button loses its raised bevel and gets a shadow along the top and left only. Its
    // text moves one pixel right and down as well.
    if (s.pushed) {
        RECT top{bevel.left, bevel.top, bevel.right, static_cast<int16_t>(bevel.top + 1)};
        RECT left{bevel.left, bevel.top, static_cast<int16_t>(bevel.left + 1), bevel.bottom};
        FillRect(hdc, &top, GetSysColorBrush(COLOR_BTNSHADOW));
        FillRect(hdc, &left, GetSysColorBrush(COLOR_BTNSHADOW));
    } else {
        win::DrawBevel(hdc, bevel, false);
    }
    SelectObject(hdc, oldPen);
    char text[256];
    GetWindowText(hwnd, text, sizeof text);
    RECT trc = bevel;
    if (s.pushed) OffsetRect(&trc, 1, 1);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, IsWindowEnabled(hwnd) ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT));
    DrawText(hdc, text, -1, &trc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (s.focus) {
        // DT_CALCRECT only measures, writing the text's extent into the copy, so trc stays intact
        // for centring. With trc from 10 to 90 and text 30 wide, the focus rectangle runs from 33
        // to 67, two pixels beyond the text on each side.
        RECT calc = trc;
        DrawText(hdc, text, -1, &calc, DT_CALCRECT | DT_SINGLELINE);
        int w = calc.right - calc.left, h = calc.bottom - calc.top;
        RECT f{static_cast<int16_t>((trc.left + trc.right - w) / 2 - 2),
               static_cast<int16_t>((trc.top + trc.bottom - h) / 2 - 1),
               static_cast<int16_t>((trc.left + trc.right + w) / 2 + 2),
               static_cast<int16_t>((trc.top + trc.bottom + h) / 2 + 1)};
        // Long text would push the focus rectangle over the outline, so it is cut to the bevel.
        IntersectRect(&f, &f, &bevel);
        DrawFocusRect(hdc, &f);
    }
}

// Shared by both shapes: the mark is placed first, then the text takes the remaining width. A
// pressed mark is filled with the face colour instead of white.
void DrawCheckOrRadio(HWND hwnd, HDC hdc, const ButtonState& s, const RECT& rc, bool radio) {
    HBRUSH bg = ControlColor(hwnd, hdc, CTLCOLOR_BTN);
    FillRect(hdc, &rc, bg);
    bool leftText = (StyleOf(hwnd) & BS_LEFTTEXT) != 0;
    int boxLeft = leftText ? rc.right - kBox : rc.left;
    // Centres the mark vertically: in a client area 20 high it starts at (20 - 12) / 2 = 4.
    int boxTop = (rc.top + rc.bottom - kBox) / 2;
    RECT box{static_cast<int16_t>(boxLeft), static_cast<int16_t>(boxTop), static_cast<int16_t>(boxLeft + kBox),
             static_cast<int16_t>(boxTop + kBox)};
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    if (radio) {
        HGDIOBJ oldBrush = SelectObject(hdc, s.pushed ? GetSysColorBrush(COLOR_BTNFACE) : white);
        HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
        Ellipse(hdc, box.left, box.top, box.right, box.bottom);
        if (s.check) {
            // The brush returned here is the fill chosen above, so it is dropped. oldBrush still
            // holds the brush that must go back into the DC.
            SelectObject(hdc, GetStockObject(BLACK_BRUSH));
            Ellipse(hdc, box.left + 3, box.top + 3, box.right - 3, box.bottom - 3);
        }
        SelectObject(hdc, oldBrush);
        SelectObject(hdc, oldPen);
    } else {
        if (win::ThreeDLook()) {
            FillRect(hdc, &box, s.pushed ? GetSysColorBrush(COLOR_BTNFACE) : white);
            win::DrawBevel(hdc, box, true);
        } else {
            FillRect(hdc, &box, s.pushed ? GetSysColorBrush(COLOR_BTNFACE) : white);
            FrameRect(hdc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
        // The indeterminate value is also nonzero, so it must be tested before the plain checked
        // case or it would be drawn as a cross.
        if (s.check == BST_INDETERMINATE) {
            RECT in = box;
            InflateRect(&in, -2, -2);
            FillRect(hdc, &in, GetSysColorBrush(COLOR_BTNSHADOW));
        } else if (s.check) {
            // Windows 3.1 crossed a checked box.
            HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
            // The ends are exclusive. In a box from 0 to 12 this stroke covers (2,2) to (9,9) and
            // the next one (9,2) to (2,9), so the cross is symmetrical.
            Line(hdc, box.left + 2, box.top + 2, box.right - 2, box.bottom - 2);
            Line(hdc, box.right - 3, box.top + 2, box.left + 1, box.bottom - 2);
            SelectObject(hdc, oldPen);
        }
    }
    char text[256];
    GetWindowText(hwnd, text, sizeof text);
    RECT trc = rc;
    if (leftText)
        trc.right = static_cast<int16_t>(box.left - 4);
    else
        trc.left = static_cast<int16_t>(box.right + 4);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, IsWindowEnabled(hwnd) ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT));
    DrawText(hdc, text, -1, &trc, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    // Without text there is nothing to frame, so a focused box with an empty caption gets no focus
    // rectangle.
    if (s.focus && text[0]) {
        RECT calc = trc;
        DrawText(hdc, text, -1, &calc, DT_CALCRECT | DT_SINGLELINE);
        int h = calc.bottom - calc.top;
        RECT f{static_cast<int16_t>(trc.left - 1), static_cast<int16_t>((trc.top + trc.bottom - h) / 2 - 1),
               static_cast<int16_t>(calc.right + 1), static_cast<int16_t>((trc.top + trc.bottom + h) / 2 + 1)};
        IntersectRect(&f, &f, &rc);
        DrawFocusRect(hdc, &f);
    }
}

// Paints only the frame and the strip behind the caption and does not fill the interior. It reads
// the state without a null check because Paint has already made one.
void DrawGroup(HWND hwnd, HDC hdc, const RECT& rc) {
    HBRUSH bg = ControlColor(hwnd, hdc, CTLCOLOR_BTN);
    char text[256];
    GetWindowText(hwnd, text, sizeof text);
    HFONT font = FontOr(StateOf<ButtonState>(hwnd)->font);
    int h = LineHeight(font);
    RECT frame = rc;
    // Lowers the top edge by half a line so that it runs through the middle of the caption: a line
    // height of 16 puts it 8 pixels down.
    frame.top = static_cast<int16_t>(rc.top + h / 2);
    if (win::ThreeDLook()) {
        // Two frames one pixel apart give an etched line. The shadow frame is drawn second and so
        // wins where the two cross.
        RECT inner = frame;
        inner.left++;
        inner.top++;
        FrameRect(hdc, &inner, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
        RECT outer = frame;
        outer.right--;
        outer.bottom--;
        FrameRect(hdc, &outer, GetSysColorBrush(COLOR_BTNSHADOW));
    } else {
        FrameRect(hdc, &frame, GetSysColorBrush(COLOR_WINDOWFRAME));
    }
    if (text[0]) {
        RECT trc{static_cast<int16_t>(rc.left + 8), rc.top, rc.right, static_cast<int16_t>(rc.top + h)};
        RECT calc = trc;
        DrawText(hdc, text, -1, &calc, DT_CALCRECT | DT_SINGLELINE);
        // The background is filled two pixels beyond the measured text on each side, which breaks
        // the frame line around the caption.
        calc.left = static_cast<int16_t>(calc.left - 2);
        calc.right = static_cast<int16_t>(calc.right + 2);
        FillRect(hdc, &calc, bg);
        SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, IsWindowEnabled(hwnd) ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT));
        DrawText(hdc, text, -1, &trc, DT_LEFT | DT_TOP | DT_SINGLELINE);
    }
}

// Hands the drawing to the parent. The structure is on the stack and SendMessage returns only
// after the parent has handled it, so the pointer holds just for that call.
void DrawOwner(HWND hwnd, HDC hdc, const ButtonState& s, const RECT& rc, UINT action) {
    DRAWITEMSTRUCT di{};
    di.CtlType = ODT_BUTTON;
    di.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    di.itemID = 0;
    di.itemAction = action;
    di.itemState =
        (s.pushed ? ODS_SELECTED : 0) | (s.focus ? ODS_FOCUS : 0) | (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
    di.hwndItem = hwnd;
    di.hDC = hdc;
    di.rcItem = rc;
    SendMessage(GetParent(hwnd), WM_DRAWITEM, static_cast<WPARAM>(di.CtlID), reinterpret_cast<LPARAM>(&di));
}

// The font goes into the DC before any drawing because the routines measure text with it. Types
// without a branch of their own are drawn as push buttons.
void Paint(HWND hwnd, HDC hdc, UINT action = ODA_DRAWENTIRE) {
    ButtonState* s = StateOf<ButtonState>(hwnd);
    if (!s) return;
    RECT rc;
    GetClientRect(hwnd, &rc);
    HGDIOBJ oldFont = SelectObject(hdc, FontOr(s->font));
    DWORD k = Kind(hwnd);
    if (k == BS_OWNERDRAW)
        DrawOwner(hwnd, hdc, *s, rc, action);
    else if (k == BS_GROUPBOX)
        DrawGroup(hwnd, hdc, rc);
    else if (IsCheck(k))
        DrawCheckOrRadio(hwnd, hdc, *s, rc, false);
    else if (IsRadio(k))
        DrawCheckOrRadio(hwnd, hdc, *s, rc, true);
    else
        DrawPush(hwnd, hdc, *s, rc);
    SelectObject(hdc, oldFont);
}

// Paints straight away instead of invalidating. The action reaches an owner-drawn button's parent,
// telling it whether the whole, the selection or the focus changed.
void Redraw(HWND hwnd, UINT action = ODA_DRAWENTIRE) {
    if (!IsWindowVisible(hwnd)) return;
    HDC hdc = GetDC(hwnd);
    Paint(hwnd, hdc, action);
    ReleaseDC(hwnd, hdc);
}

void SetPushed(HWND hwnd, ButtonState* s, bool pushed) {
    // Without this test each mouse move during a press, and each key repeat of the space bar,
    // would repaint the button.
    if (s->pushed == pushed) return;
    s->pushed = pushed;
    Redraw(hwnd, ODA_SELECT);
}

// What a click does before the parent hears of it: automatic boxes change
// their state, an automatic radio button checks itself and clears the others
// of its group.
void Clicked(HWND hwnd) {
    ButtonState* s = StateOf<ButtonState>(hwnd);
    DWORD k = Kind(hwnd);
    if (k == BS_AUTOCHECKBOX) {
        // The change is sent as a message, so it passes through the window procedure and gets the
        // range check and repaint of BM_SETCHECK.
        SendMessage(hwnd, BM_SETCHECK, s->check ? 0 : 1, 0);
    } else if (k == BS_AUTO3STATE) {
        // Cycles 0, 1, 2 and back to 0, that is unchecked, checked, indeterminate.
        SendMessage(hwnd, BM_SETCHECK, static_cast<WPARAM>((s->check + 1) % 3), 0);
    } else if (k == BS_AUTORADIOBUTTON) {
        HWND parent = GetParent(hwnd);
        for (HWND h = GroupStart(hwnd); h; h = GetWindow(h, GW_HWNDNEXT)) {
            // The next sibling with WS_GROUP begins another group. The first window is exempt
            // because it may carry that style itself.
            if (h != GroupStart(hwnd) && (StyleOf(h) & WS_GROUP)) break;
            if (h == hwnd) continue;
            char cls[16];
            GetClassName(h, cls, sizeof cls);
            // A group may hold other controls and other kinds of button, which must not be sent a
            // check message.
            if (lstrcmpi(cls, "BUTTON") == 0 && (StyleOf(h) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                SendMessage(h, BM_SETCHECK, 0, 0);
        }
        (void)parent;
        SendMessage(hwnd, BM_SETCHECK, 1, 0);
        if (IsWindow(hwnd)) {
            DWORD st = StyleOf(hwnd);
            if (!(st & WS_TABSTOP)) SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG_PTR>(st | WS_TABSTOP));
        }
    }
    // The messages above can run code that destroys the button, so the handle is tested again
    // before the parent is told.
    if (IsWindow(hwnd)) Notify(hwnd, BN_CLICKED);
}

// The coordinates are signed: with the mouse captured, a point left of or above the window is
// negative, and 0xFFFF must be read as -1, not 65535.
bool Inside(HWND hwnd, LPARAM lParam) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    POINT pt{static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam))),
             static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam)))};
    return PtInRect(&rc, pt);
}

}  // namespace

// Creation and destruction are handled first because the state does not exist before the one or
// after the other. All later cases may rely on s being set.
LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ButtonState* s = StateOf<ButtonState>(hwnd);
    switch (msg) {
    case WM_NCCREATE:
        return CreateState(hwnd, new ButtonState, wParam, lParam);
    case WM_NCDESTROY:
        return DestroyState(hwnd, s, wParam, lParam);
    default:
        break;
    }
    if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
    DWORD k = Kind(hwnd);
    switch (msg) {
    // Tells the dialog manager which kind of button this is, so that it can move the default
    // button and treat radio buttons as a group.
    case WM_GETDLGCODE:
        if (k == BS_GROUPBOX) return DLGC_STATIC;
        if (IsRadio(k)) return DLGC_RADIOBUTTON | DLGC_BUTTON;
        if (k == BS_DEFPUSHBUTTON) return DLGC_DEFPUSHBUTTON | DLGC_BUTTON;
        if (k == BS_PUSHBUTTON || k == BS_USERBUTTON || k == BS_OWNERDRAW) return DLGC_UNDEFPUSHBUTTON | DLGC_BUTTON;
        return DLGC_BUTTON;
    case WM_PAINT:
        return PaintWith(hwnd, wParam, [&](HDC hdc) { Paint(hwnd, hdc); });
    case WM_ERASEBKGND:
        // Reports the background as dealt with, so nothing is erased before the drawing routines
        // fill what they need.
        return 1;
    case WM_SETTEXT:
        return SetTextAndRedraw(hwnd, wParam, lParam, FALSE);
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_SETFONT:
        return SetFontAndRedraw(hwnd, s->font, wParam, lParam, FALSE);
    case WM_GETFONT:
        return s->font;
    case WM_SETFOCUS:
        s->focus = true;
        Redraw(hwnd, ODA_FOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->focus = false;
        // Losing the focus in mid-press cancels it: tracking ends and the button comes up without
        // a click.
        if (s->tracking) {
            s->tracking = false;
            if (GetCapture() == hwnd) ReleaseCapture();
        }
        SetPushed(hwnd, s, false);
        Redraw(hwnd, ODA_FOCUS);
        return 0;
    case WM_NCHITTEST:
        // A group box lets the mouse through to the buttons it frames.
        if (k == BS_GROUPBOX) return HTTRANSPARENT;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (k == BS_GROUPBOX) return 0;
        // Capture brings the later moves and the release here even when the mouse has left the
        // button. A double click counts as a further press, so fast clicking loses none.
        SetCapture(hwnd);
        if (GetFocus() != hwnd) SetFocus(hwnd);
        s->tracking = true;
        SetPushed(hwnd, s, true);
        return 0;
    case WM_MOUSEMOVE:
        // Dragging off the button raises it and dragging back presses it again, while tracking
        // stays on.
        if (s->tracking) SetPushed(hwnd, s, Inside(hwnd, lParam));
        return 0;
    case WM_LBUTTONUP: {
        if (!s->tracking) return 0;
        s->tracking = false;
        bool inside = Inside(hwnd, lParam);
        // Capture is released and the button raised before Clicked, as the parent may open a
        // window or destroy this one in response. Nothing touches the state afterwards.
        ReleaseCapture();
        SetPushed(hwnd, s, false);
        if (inside) Clicked(hwnd);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && k != BS_GROUPBOX) SetPushed(hwnd, s, true);
        return 0;
    case WM_KEYUP:
        // The click comes on release, and only if the button is down, so a space bar pressed while
        // another window had the focus does nothing here.
        if (wParam == VK_SPACE && s->pushed) {
            SetPushed(hwnd, s, false);
            Clicked(hwnd);
        }
        return 0;
    case WM_CHAR:
        return 0;
    case BM_GETCHECK:
        return (IsCheck(k) || IsRadio(k)) ? s->check : 0;
    case BM_SETCHECK: {
        if (!IsCheck(k) && !IsRadio(k)) return 0;
        WORD v = static_cast<WORD>(wParam);
        // Out-of-range values count as checked, and so does 2 on a type without a third state:
        // BM_SETCHECK with 2 on BS_AUTOCHECKBOX stores 1.
        if (v > 2 || (v == 2 && k != BS_3STATE && k != BS_AUTO3STATE)) v = 1;
        if (v != s->check) {
            s->check = v;
            Redraw(hwnd);
        }
        return 0;
    }
    case BM_GETSTATE:
        // The check value fills the low two bits and the flags lie above them, so a checked button
        // with the focus gives 1 | 8 = 9.
        return s->check | (s->pushed ? BST_PUSHED : 0) | (s->focus ? BST_FOCUS : 0);
    case BM_SETSTATE:
        SetPushed(hwnd, s, wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        // Only the type bits are replaced; other styles such as WS_TABSTOP or WS_DISABLED are
        // kept.
        DWORD st = (StyleOf(hwnd) & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
        SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG_PTR>(st));
        if (LOWORD(static_cast<DWORD>(lParam))) Redraw(hwnd);
        return 0;
    }
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace win::detail
