// Input: focus, activation and capture; the keyboard state; mouse and key
// events routed as the hardware's were (capture, hit testing, activation by
// click, WM_SETCURSOR, double clicks); TranslateMessage; cursors and the caret.
#include <algorithm>
#include <cstdlib>

#include "user_internal.h"

namespace win::detail {

namespace {

// Two key tables exist: async changes as soon as an event is injected, while keys follows the
// messages passed to NoteKeyState. This reads async.
bool Down(int vk) { return (U().async[vk & 0xFF] & 0x80) != 0; }

WPARAM MouseKeys() {
    WPARAM k = 0;
    if (Down(VK_LBUTTON)) k |= MK_LBUTTON;
    if (Down(VK_RBUTTON)) k |= MK_RBUTTON;
    if (Down(VK_MBUTTON)) k |= MK_MBUTTON;
    if (Down(VK_SHIFT)) k |= MK_SHIFT;
    if (Down(VK_CONTROL)) k |= MK_CONTROL;
    return k;
}

void SendActivateApp(HTASK task, bool active, HTASK other) {
    EnsureDesktop();
    // A copy of the list, since a handler may create, destroy or reorder windows during the loop;
    // each handle is looked up again before use.
    std::vector<HWND> tops = W(U().desktop)->children;
    for (HWND h : tops)
        if (Window* w = W(h); w && w->task == task) Send(h, WM_ACTIVATEAPP, active, static_cast<LPARAM>(other));
}

}  // namespace

// Makes a top-level window the active one. The old window is told first, then the two tasks if
// they differ, and u.active changes only after that, so handlers of the deactivation still see the
// old window as active. Any of these messages may destroy a window, hence the repeated lookups.
// Children, the desktop and the window already active are ignored.
void Activate(HWND top, UINT state) {
    UserState& u = U();
    Window* w = W(top);
    if (!w || (w->style & WS_CHILD) || top == u.desktop) return;
    HWND old = u.active;
    if (old == top) return;
    HTASK oldTask = W(old) ? W(old)->task : 0;
    if (W(old)) {
        Send(old, WM_NCACTIVATE, FALSE, 0);
        Send(old, WM_ACTIVATE, WA_INACTIVE, static_cast<LPARAM>(MAKELONG(top, IsIconic(old) ? 1 : 0)));
    }
    if (!(w = W(top))) return;
    if (oldTask != w->task) {
        // With no window active before, oldTask is 0 and only the new task hears of the change.
        if (oldTask) SendActivateApp(oldTask, false, w->task);
        SendActivateApp(w->task, true, oldTask);
    }
    if (!(w = W(top))) return;
    u.active = top;
    if (Window* desk = W(u.desktop)) {
        auto& c = desk->children;
        // The desktop's children are listed front to back, so moving the window to the start
        // raises it: A, B, C becomes C, A, B when C is activated.
        c.erase(std::remove(c.begin(), c.end(), top), c.end());
        c.insert(c.begin(), top);
        LiftOwnedWindows(top);
    }
    Send(top, WM_NCACTIVATE, TRUE, 0);
    Send(top, WM_ACTIVATE, state, static_cast<LPARAM>(MAKELONG(W(old) ? old : 0, IsIconic(top) ? 1 : 0)));
    // Focus left in the window that lost the activation goes.
    if (u.active == top && u.focus && u.focus != top && !IsChild(top, u.focus)) SetFocusInternal(0);
}

// Takes the frontmost window that is visible, enabled and not being destroyed. The return right
// after Activate is needed, because Activate reorders the very list this loop walks.
void ActivateNext(HWND leaving) {
    EnsureDesktop();
    for (HWND h : W(U().desktop)->children) {
        Window* w = W(h);
        if (h == leaving || !w || w->destroying || !(w->style & WS_VISIBLE) || (w->style & WS_DISABLED)) continue;
        Activate(h, WA_ACTIVE);
        return;
    }
    // Reached when no window qualifies; the focus must still not stay in the window that is
    // leaving or in its children.
    if (U().focus && (U().focus == leaving || IsChild(leaving, U().focus))) SetFocusInternal(0);
}

HWND SetFocusInternal(HWND hwnd) {
    UserState& u = U();
    HWND old = u.focus;
    if (old == hwnd) return old;
    // Set before the messages, so a WM_KILLFOCUS handler that asks for the focus already gets the
    // new window. If that handler moves the focus again, the test below drops the WM_SETFOCUS that
    // is out of date.
    u.focus = hwnd;
    if (W(old)) Send(old, WM_KILLFOCUS, hwnd, 0);
    if (hwnd && u.focus == hwnd && W(hwnd)) Send(hwnd, WM_SETFOCUS, W(old) ? old : 0, 0);
    return W(old) ? old : 0;
}

// Translates with the keys table, so the modifiers are those in force at the message being
// handled, not those of later injected input. Returns -1 for a key that makes no character.
int CharForKey(UINT vk) {
    UserState& u = U();
    bool shift = u.keys[VK_SHIFT] & 0x80, ctrl = u.keys[VK_CONTROL] & 0x80, caps = u.keys[VK_CAPITAL] & 0x01;
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl with a letter gives the control codes 1 to 26: Ctrl+C is 'C' - 'A' + 1 = 3.
        if (ctrl) return static_cast<int>(vk - 'A' + 1);
        // Shift and Caps Lock cancel each other, so both together give the small letter.
        return (shift != caps) ? static_cast<int>(vk) : kv::ToLowerAscii(static_cast<char>(vk));
    }
    if (ctrl) {
        if (vk == VK_RETURN) return 10;
        if (vk == VK_BACK) return 127;
        return -1;
    }
    // Indexed by the digit: Shift+2 picks the entry at 2, '@'.
    static const char shifted[] = ")!@#$%^&*(";
    if (vk >= '0' && vk <= '9') return shift ? shifted[vk - '0'] : static_cast<int>(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return static_cast<int>('0' + vk - VK_NUMPAD0);
    switch (vk) {
    case VK_SPACE:
        return ' ';
    case VK_RETURN:
        return '\r';
    case VK_BACK:
        return 8;
    case VK_TAB:
        return 9;
    case VK_ESCAPE:
        return 27;
    case VK_MULTIPLY:
        return '*';
    case VK_ADD:
        return '+';
    case VK_SUBTRACT:
        return '-';
    case VK_DECIMAL:
        return '.';
    case VK_DIVIDE:
        return '/';
    // Punctuation as on a US keyboard. The table in Type pairs the same codes and characters, so
    // the two must change together.
    case 0xBA:
        return shift ? ':' : ';';
    case 0xBB:
        return shift ? '+' : '=';
    case 0xBC:
        return shift ? '<' : ',';
    case 0xBD:
        return shift ? '_' : '-';
    case 0xBE:
        return shift ? '>' : '.';
    case 0xBF:
        return shift ? '?' : '/';
    case 0xC0:
        return shift ? '~' : '`';
    case 0xDB:
        return shift ? '{' : '[';
    case 0xDC:
        return shift ? '|' : '\\';
    case 0xDD:
        return shift ? '}' : ']';
    case 0xDE:
        return shift ? '"' : '\'';
    default:
        return -1;
    }
}

void NoteKeyState(const MSG& m) {
    UserState& u = U();
    auto press = [&](int vk, bool down) {
        BYTE& k = u.keys[vk & 0xFF];
        // The low bit is the toggle and flips only when the key goes from up to down, so
        // auto-repeat doesn't flip Caps Lock. From 0x00 a press gives 0x81, the release 0x01, the
        // next press 0x80 and its release 0x00.
        if (down && !(k & 0x80)) k ^= 0x01;
        k = static_cast<BYTE>(down ? (k | 0x80) : (k & ~0x80));
    };
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // altAlone starts with a fresh press of Alt, and any other key or a left or right button
        // press clears it. A repeated Alt message while Alt is held keeps the value, so it can't
        // revive a cleared flag. DefWindowProc reads the flag when Alt goes up.
        if (m.wParam == VK_MENU)
            u.altAlone = u.altAlone || !(u.keys[VK_MENU] & 0x80);
        else
            u.altAlone = false;
        // Must come after the Alt test, which needs the state from before this press.
        press(m.wParam, true);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        press(m.wParam, false);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        u.altAlone = false;
        press(VK_LBUTTON, true);
        break;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
        press(VK_LBUTTON, false);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
        u.altAlone = false;
        press(VK_RBUTTON, true);
        break;
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP:
        press(VK_RBUTTON, false);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        press(VK_MBUTTON, true);
        break;
    case WM_MBUTTONUP:
        press(VK_MBUTTON, false);
        break;
    default:
        break;
    }
}

// One mouse event at a screen point: kind 0 move, 1 down, 2 up.
void InjectMouse(POINT pt, int kind, int button) {
    UserState& u = U();
    u.cursorPos = pt;
    static const int vks[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    // The button's state changes first, even when no window takes the event, so MouseKeys below
    // counts a button just pressed and leaves out one just released.
    if (kind == 1) u.async[vks[button]] |= 0x80;
    if (kind == 2) u.async[vks[button]] &= static_cast<BYTE>(~0x80);
    int hit = HTCLIENT;
    // With the mouse captured, hit stays HTCLIENT: the holder gets client messages wherever the
    // pointer is, and activation and WM_SETCURSOR are skipped.
    HWND target = u.capture;
    if (!target) {
        target = HitTest(pt, &hit);
        if (!target) return;
    }
    Window* w = W(target);
    if (!w) return;
    static const UINT downs[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    // Each button's down, up and double-click messages are numbered in a row, so adding 1 turns
    // down into up.
    UINT client = kind == 0 ? WM_MOUSEMOVE : downs[button] + (kind == 2 ? 1 : 0);
    bool eat = false;
    if (!u.capture) {
        Window* root = RootOf(w);
        // A press or release on a disabled top-level window is reported as HTERROR, for which
        // DefWindowProc beeps, and is not posted. Moves carry on.
        if (root && (root->style & WS_DISABLED) && kind != 0) {
            Send(target, WM_SETCURSOR, target, static_cast<LPARAM>(MAKELONG(static_cast<WORD>(HTERROR), client)));
            return;
        }
        // Any window but the active one hears of the click first: a child
        // of the active window too, which is how a view in a splitter pane
        // or a form becomes the active one when one of its controls is hit.
        if (kind == 1 && root && target != u.active) {
            LRESULT ma = Send(target, WM_MOUSEACTIVATE, root->hwnd,
                              static_cast<LPARAM>(MAKELONG(static_cast<WORD>(hit), client)));
            // An answer of 0 counts as consent to activate. The two "eat" answers drop the click
            // itself, but WM_SETCURSOR is still sent first.
            if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT || ma == 0) Activate(root->hwnd, WA_CLICKACTIVE);
            eat = ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT;
        }
        if (!W(target)) return;
        Send(target, WM_SETCURSOR, target, static_cast<LPARAM>(MAKELONG(static_cast<WORD>(hit), client)));
        if (!(w = W(target))) return;
    }
    if (eat) return;
    // The capture is tested again because the activation or cursor handlers may have taken it.
    if (kind == 1 && !u.capture && (w->style & WS_CHILD)) {
        // Each parent hears of a button pressed over its child (MDI clients
        // activate the child clicked), up to the top-level window.
        HWND self = target;
        // The climb ends at a top-level window, at one with WS_EX_NOPARENTNOTIFY, or when a parent
        // no longer exists. The point is converted anew for each parent.
        for (Window* c = w; c && (c->style & WS_CHILD) && !(c->exStyle & WS_EX_NOPARENTNOTIFY);) {
            HWND parent = c->parent;
            POINT at = pt;
            ScreenToClient(parent, &at);
            Send(parent, WM_PARENTNOTIFY, client,
                 static_cast<LPARAM>(MAKELONG(static_cast<WORD>(at.x), static_cast<WORD>(at.y))));
            c = W(parent);
        }
        if (!(w = W(self))) return;
    }
    UINT msg = client;
    bool inClient = hit == HTCLIENT;
    // Shifts the message to its non-client twin by the distance from WM_LBUTTONDOWN:
    // WM_RBUTTONDOWN is 3 above it and so lands on WM_NCRBUTTONDOWN.
    if (!inClient) msg = kind == 0 ? WM_NCMOUSEMOVE : client - WM_LBUTTONDOWN + WM_NCLBUTTONDOWN;
    if (kind == 1) {
        // Client double clicks need the class style; those on the frame come regardless.
        bool dbl = inClient ? (w->cls->wc.style & CS_DBLCLKS) != 0 : true;
        DWORD now = GetTickCount();
        auto& lc = u.lastClick;
        // Comparing the message too means the second press must be of the same button and in the
        // same kind of area. Half the metric plus one is the distance allowed each way: a width of
        // 4 permits 3 pixels.
        if (dbl && lc.hwnd == target && lc.message == msg && now - lc.time <= u.doubleClickTime &&
            std::abs(lc.pt.x - pt.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 + 1 &&
            std::abs(lc.pt.y - pt.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2 + 1) {
            msg += 2;  // the DBLCLK form follows the UP form
            // Forgets the click, so a third quick press starts a new pair instead of making
            // another double click.
            lc.hwnd = 0;
        } else {
            lc = {target, msg, now, pt};
        }
    }
    if (inClient) {
        POINT c = pt;
        ScreenToClient(target, &c);
        PostInput(target, msg, MouseKeys(),
                  static_cast<LPARAM>(MAKELONG(static_cast<WORD>(c.x), static_cast<WORD>(c.y))), pt, hit);
    } else {
        // Frame messages carry the hit code and screen coordinates, where client messages carry
        // the key flags and client coordinates.
        PostInput(target, msg, static_cast<WPARAM>(hit),
                  static_cast<LPARAM>(MAKELONG(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y))), pt, hit);
    }
}

void InjectKey(UINT vk, bool down) {
    UserState& u = U();
    // Read before the table changes; it becomes the "was already down" bit below.
    bool wasDown = Down(static_cast<int>(vk));
    if (down)
        u.async[vk & 0xFF] |= 0x80;
    else
        u.async[vk & 0xFF] &= static_cast<BYTE>(~0x80);
    HWND target = u.focus ? u.focus : u.active;
    if (!W(target)) return;
    bool alt = Down(VK_MENU);
    // Without a focus window the key goes to the active window, and then always as a system key.
    // Alt itself is tested by code because its release has already cleared the state that alt is
    // read from.
    bool sys = (!u.focus) || (alt && !Down(VK_CONTROL)) || vk == VK_F10 || vk == VK_MENU;
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // The low word is a repeat count of 1, bit 29 says Alt is down, bit 30 that the key was down
    // before and bit 31 that it is released. An auto-repeat without Alt gives 0x40000001, a
    // release 0xC0000001.
    DWORD flags = 1;
    if (alt) flags |= 1u << 29;
    if (wasDown) flags |= 1u << 30;
    if (!down) flags |= 1u << 31 | 1u << 30;
    PostInput(target, msg, static_cast<WPARAM>(vk), static_cast<LPARAM>(static_cast<int32_t>(flags)), u.cursorPos);
}

}  // namespace win::detail

using namespace win::detail;

extern "C" {

HWND SetFocus(HWND hwnd) {
    UserState& u = U();
    if (hwnd) {
        Window* w = W(hwnd);
        if (!w) return 0;
        Window* root = RootOf(w);
        // The top-level window is activated first, and its WM_ACTIVATE handler may take the focus
        // for itself; SetFocusInternal then moves it to the window asked for. A null handle skips
        // this and just clears the focus.
        if (root && root->hwnd != u.active) Activate(root->hwnd, WA_ACTIVE);
        if (!W(hwnd)) return 0;
    }
    return SetFocusInternal(hwnd);
}

HWND GetFocus() { return W(U().focus) ? U().focus : 0; }

HWND SetActiveWindow(HWND hwnd) {
    HWND old = W(U().active) ? U().active : 0;
    Window* w = W(hwnd);
    if (!w) return 0;
    // A child stands for its top-level window, as Activate ignores children.
    Activate(RootOf(w)->hwnd, WA_ACTIVE);
    return old;
}

HWND GetActiveWindow() { return W(U().active) ? U().active : 0; }

// A handle that names no window leaves the capture where it was. The former holder gets no
// message; frame tracking finds out by comparing GetCapture.
HWND SetCapture(HWND hwnd) {
    HWND old = W(U().capture) ? U().capture : 0;
    if (W(hwnd)) U().capture = hwnd;
    return old;
}

void ReleaseCapture() { U().capture = 0; }

HWND GetCapture() { return W(U().capture) ? U().capture : 0; }

// A key that is down gives a negative value, so callers test for >= 0 to mean up. Down with the
// toggle on is 0xFF81, or -127.
int16_t GetKeyState(int vk) {
    BYTE k = U().keys[vk & 0xFF];
    return static_cast<int16_t>(((k & 0x80) ? 0xFF80 : 0) | (k & 0x01));
}

int16_t GetAsyncKeyState(int vk) { return static_cast<int16_t>((U().async[vk & 0xFF] & 0x80) ? 0x8000 : 0); }

void GetKeyboardState(BYTE* state) {
    if (state) std::copy(U().keys, U().keys + 256, state);
}

// Replaces the message-side table only; GetAsyncKeyState keeps reporting the injected state.
void SetKeyboardState(const BYTE* state) {
    if (state) std::copy(state, state + 256, U().keys);
}

void GetCursorPos(POINT* pt) {
    if (pt) *pt = U().cursorPos;
}

void SetCursorPos(int x, int y) {
    // Kept on the screen: x = -5 becomes 0. No mouse message is posted from here.
    U().cursorPos = {static_cast<int16_t>(std::clamp(x, 0, kScreenWidth - 1)),
                     static_cast<int16_t>(std::clamp(y, 0, kScreenHeight - 1))};
    DisplayWarpPointer(U().cursorPos);
}

HCURSOR SetCursor(HCURSOR cursor) {
    UserState& u = U();
    HCURSOR old = u.cursor;
    // Setting the current cursor again adds nothing to the history, so the history lists changes,
    // not calls.
    if (cursor != old) {
        u.cursor = cursor;
        u.cursorHistory.push_back(cursor);
        DisplaySetCursor(cursor);
    }
    return old;
}

HCURSOR GetCursor() { return U().cursor; }

int ShowCursor(BOOL show) { return show ? ++U().cursorCount : --U().cursorCount; }

UINT GetDoubleClickTime() { return U().doubleClickTime; }
// Zero restores the default of 500 milliseconds.
void SetDoubleClickTime(UINT ms) { U().doubleClickTime = ms ? ms : 500; }
HWND GetSysModalWindow() { return 0; }

// Queues the character for a key press and returns TRUE only if it did. CharForKey reads the keys
// table, so NoteKeyState must have seen Shift, Ctrl and Caps Lock first.
BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    int ch = CharForKey(msg->wParam);
    if (ch < 0) return FALSE;
    Window* w = W(msg->hwnd);
    if (!w) return FALSE;
    MSG c = *msg;
    // The copy keeps lParam, so the Alt bit that DefWindowProc checks on WM_SYSCHAR is carried
    // over from the key message.
    c.message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    c.wParam = static_cast<WPARAM>(ch);
    // The character comes next, before anything else in the queue.
    QueueOf(w->task).posted.push_front(c);
    return TRUE;
}

void CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
    auto& c = U().caret;
    c.hwnd = hwnd;
    c.width = width ? width : 1;
    c.height = height ? height : 16;
    // A new caret starts hidden and needs one ShowCaret to appear.
    c.hidden = 1;
}

void DestroyCaret() { U().caret.hwnd = 0; }

void ShowCaret(HWND hwnd) {
    auto& c = U().caret;
    // Hiding is counted: after two HideCaret calls it takes two ShowCaret calls to undo them, and
    // extra ones don't take the count below 0. A null handle means whichever window has the caret.
    if (c.hwnd && (!hwnd || hwnd == c.hwnd) && c.hidden > 0) --c.hidden;
}

void HideCaret(HWND hwnd) {
    auto& c = U().caret;
    if (c.hwnd && (!hwnd || hwnd == c.hwnd)) ++c.hidden;
}

void SetCaretPos(int x, int y) { U().caret.pos = {static_cast<int16_t>(x), static_cast<int16_t>(y)}; }
void GetCaretPos(POINT* pt) {
    if (pt) *pt = U().caret.pos;
}
void SetCaretBlinkTime(UINT ms) { U().caret.blink = ms; }
UINT GetCaretBlinkTime() { return U().caret.blink; }

}  // extern "C"

namespace win::test {

void MouseMove(POINT pt) { InjectMouse(pt, 0, 0); }
// The clamp keeps the button within the three-entry tables of InjectMouse.
void MouseDown(POINT pt, int button) { InjectMouse(pt, 1, std::clamp(button, 0, 2)); }
void MouseUp(POINT pt, int button) { InjectMouse(pt, 2, std::clamp(button, 0, 2)); }

// The button messages are only posted; they reach the window when its queue is read. Activation
// and cursor messages are sent during the call.
void Click(POINT pt, int button) {
    MouseDown(pt, button);
    MouseUp(pt, button);
}

// InjectMouse turns the second press into a double click if the window's class asks for them or
// the point is on the frame.
void DoubleClick(POINT pt, int button) {
    Click(pt, button);
    Click(pt, button);
}

POINT ClientPoint(HWND hwnd, int x, int y) {
    POINT p{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    ClientToScreen(hwnd, &p);
    return p;
}

void KeyDown(UINT vk) { InjectKey(vk, true); }
void KeyUp(UINT vk) { InjectKey(vk, false); }

void PressKey(UINT vk) {
    KeyDown(vk);
    KeyUp(vk);
}

// Presses the keys that make each character on a US keyboard. Only key messages are posted for
// them; the characters arise when TranslateMessage handles those.
void Type(const std::string& text) {
    static const char shiftedDigits[] = ")!@#$%^&*(";
    static const struct {
        char plain, shifted;
        UINT vk;
    } oem[] = {{';', ':', 0xBA},  {'=', '+', 0xBB}, {',', '<', 0xBC}, {'-', '_', 0xBD},
               {'.', '>', 0xBE},  {'/', '?', 0xBF}, {'`', '~', 0xC0}, {'[', '{', 0xDB},
               {'\\', '|', 0xDC}, {']', '}', 0xDD}, {'\'', '"', 0xDE}};
    for (char ch : text) {
        UINT vk = 0;
        bool shift = false;
        if (ch >= 'a' && ch <= 'z')
            vk = static_cast<UINT>(kv::ToUpperAscii(ch));
        else if (ch >= 'A' && ch <= 'Z')
            vk = static_cast<UINT>(ch), shift = true;
        else if (ch >= '0' && ch <= '9')
            vk = static_cast<UINT>(ch);
        else if (ch == ' ')
            vk = VK_SPACE;
        else if (ch == '\r' || ch == '\n')
            vk = VK_RETURN;
        else if (ch == '\t')
            vk = VK_TAB;
        else if (ch == '\b')
            vk = VK_BACK;
        else {
            // The position in the string is the digit to press: '@' is at 2, so it becomes the 2
            // key with Shift.
            for (int d = 0; d < 10; ++d)
                if (shiftedDigits[d] == ch) vk = static_cast<UINT>('0' + d), shift = true;
            for (auto& o : oem) {
                if (o.plain == ch) vk = o.vk;
                if (o.shifted == ch) vk = o.vk, shift = true;
            }
        }
        if (!vk) {
            // A character no key makes arrives as WM_CHAR alone.
            HWND target = GetFocus();
            // With no focus window the character is dropped. The cast to an unsigned byte keeps
            // codes above 127 positive, so 0xE9 arrives as 233.
            if (Window* w = W(target))
                QueueOf(w->task).input.push_back(
                    {{target, WM_CHAR, static_cast<WPARAM>(static_cast<uint8_t>(ch)), 1, GetTickCount(), U().cursorPos},
                     HTCLIENT});
            continue;
        }
        // Shift is held around the key, so its messages lie on both sides of the key's in the
        // queue and NoteKeyState sees it down at the right moment.
        if (shift) KeyDown(VK_SHIFT);
        PressKey(vk);
        if (shift) KeyUp(VK_SHIFT);
    }
}

// Hands out a copy, so later cursor changes or a clearing don't alter a list already taken.
std::vector<HCURSOR> CursorHistory() { return U().cursorHistory; }
void ClearCursorHistory() { U().cursorHistory.clear(); }

}  // namespace win::test
