// Windows: creation and destruction in Windows' message order, the window
// tree (parent, owner, children in Z order), text, window words and longs,
// and properties.
#include <algorithm>
#include <cstring>

#include "kv/le_bytes.h"
#include "user_internal.h"

namespace win::detail {

// Keeps the window tree: windows live in one handle table held in the shared state returned here,
// and link to each other by handle rather than by pointer. A window's children list runs from top
// to bottom in Z order, and the desktop, made on demand by EnsureDesktop, is the root under which
// top-level windows hang. Creation and destruction send their messages synchronously, and a
// handler may destroy windows, so a Window pointer holds good only until the next send and must
// then be looked up again. Destruction runs in two passes over the tree, WM_DESTROY going down and
// WM_NCDESTROY coming up. The word, long and property calls work straight on the looked-up window.
UserState& U() {
    static UserState* state = new UserState;  // lives until the process ends
    return *state;
}

Window* W(HWND hwnd) { return U().windows.Get(hwnd); }

// Indexing adds a queue for a task that has none yet, so a call made after DestroyTaskWindows has
// erased the entry starts a new one.
TaskQueue& QueueOf(HTASK task) { return U().queues[task]; }

namespace {

// Paints the background colour itself and returns 1, which tells the sender that the background is
// done. All else takes the default path.
LRESULT DesktopProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_ERASEBKGND) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(static_cast<HDC>(wParam), &rc, GetSysColorBrush(COLOR_BACKGROUND));
        return 1;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Finds the list through w->parent, so it must run before that field changes or the window leaves
// the table. It leaves w->parent as it was.
void Unlink(Window* w) {
    if (Window* p = U().windows.Get(w->parent)) {
        auto& c = p->children;
        c.erase(std::remove(c.begin(), c.end(), w->hwnd), c.end());
    }
}

void ParentNotify(Window* w, UINT event) {
    if (!(w->style & WS_CHILD) || (w->exStyle & WS_EX_NOPARENTNOTIFY)) return;
    // Handle and id are copied now, because a handler called in the loop may destroy the window
    // that w points to.
    HWND self = w->hwnd;
    WORD id = w->id;
    // Every ancestor hears of it up to the first that is not a child window.
    for (HWND p = w->parent; p && p != U().desktop;) {
        Window* pw = W(p);
        if (!pw) break;
        Send(p, WM_PARENTNOTIFY, event, static_cast<LPARAM>(MAKELONG(self, id)));
        // The ancestor may have gone during the send, so it is looked up again before its style
        // and parent are read.
        pw = W(p);
        if (!pw || !(pw->style & WS_CHILD) || (pw->exStyle & WS_EX_NOPARENTNOTIFY)) break;
        p = pw->parent;
    }
}

// First pass of destruction: the parent hears WM_DESTROY before its children. For a window P with
// one child C the two passes together give WM_DESTROY to P, WM_DESTROY to C, WM_NCDESTROY to C,
// WM_NCDESTROY to P.
void SendDestroy(HWND hwnd) {
    Window* w = W(hwnd);
    if (!w) return;
    // Set before the send, so that a handler which calls DestroyWindow on the same window gets
    // TRUE at once and does not start over.
    w->destroying = true;
    Send(hwnd, WM_DESTROY, 0, 0);
    w = W(hwnd);
    if (!w) return;
    // A copy, because handlers may add or remove children while the loop runs.
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) SendDestroy(c);
}

// Second pass: children are freed first, then the window hears WM_NCDESTROY, and only then is it
// cleared from the shared state and the table.
void FreeWindow(HWND hwnd) {
    Window* w = U().windows.Get(hwnd);
    if (!w) return;
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) FreeWindow(c);
    Send(hwnd, WM_NCDESTROY, 0, 0);
    w = U().windows.Get(hwnd);
    if (!w) return;
    UserState& u = U();
    // From here on whatever in the shared state still names the handle is cleared, so that no
    // timer, queued message, focus or capture points at a window that is gone.
    u.timers.erase(
        std::remove_if(u.timers.begin(), u.timers.end(), [&](const TimerEntry& t) { return t.hwnd == hwnd; }),
        u.timers.end());
    RemoveWindowMessages(hwnd);
    if (u.focus == hwnd) u.focus = 0;
    if (u.capture == hwnd) u.capture = 0;
    ForgetScrollTrack(hwnd);
    if (u.active == hwnd) u.active = 0;
    if (u.caret.hwnd == hwnd) u.caret.hwnd = 0;
    if (u.lastClick.hwnd == hwnd) u.lastClick.hwnd = 0;
    ForgetFrameTrack(hwnd);
    if (w->ownDc) FreeDeviceDc(w->ownDc);
    ForgetWindowRecording(hwnd);
    // Read now, because w is no longer valid once the table entry is removed two steps further on.
    bool topLevel = w->parent == u.desktop;
    Unlink(w);
    u.windows.Remove(hwnd);
    if (topLevel) DisplayWindowDestroyed(hwnd);
}

// Counts the overlapped windows placed by default. CreateWindowEx uses it modulo 10 to step their
// positions.
int g_cascade = 0;

}  // namespace

// Safe to call again, as an existing desktop ends it at once. The class has to be registered
// before FindClass can return it for the window.
void EnsureDesktop() {
    UserState& u = U();
    if (u.desktop) return;
    WNDCLASS wc{};
    wc.lpfnWndProc = DesktopProc;
    wc.lpszClassName = "#32769";
    win::RegisterSystemClass(wc);
    auto w = std::make_unique<Window>();
    w->cls = FindClass("#32769", 0);
    w->proc = DesktopProc;
    w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    w->rect = {0, 0, kScreenWidth, kScreenHeight};
    w->client = w->rect;
    // Task 0 marks the desktop as no program's window. DestroyTaskWindows looks only at the
    // desktop's children, and DestroyWindow refuses the desktop itself.
    w->task = 0;
    w->surface = ScreenSurfaceForDesktop();
    // The table takes ownership in the next step, and the handle is known only afterwards, so a
    // plain pointer is kept to store it.
    Window* raw = w.get();
    u.desktop = u.windows.Add(std::move(w));
    raw->hwnd = u.desktop;
}

// Climbs while the window has WS_CHILD and returns the first one without it, which may be w
// itself. A null w or a broken parent link gives null.
Window* RootOf(Window* w) {
    while (w && (w->style & WS_CHILD)) w = W(w->parent);
    return w;
}

// Moves windows owned by top, directly or through other owners, to just above it, keeping their
// order among themselves. With the children A, T, B, D, where T owns D and D owns B, lifting T
// gives A, B, D, T.
void LiftOwnedWindows(HWND top) {
    Window* desk = W(U().desktop);
    if (!desk || !W(top)) return;
    auto ownedBy = [&](HWND h) {
        Window* w = W(h);
        // Owners can be set freely through SetWindowWord, so the chain might form a ring; 64 steps
        // bound the walk.
        for (int depth = 0; w && w->owner && depth < 64; ++depth) {
            Window* owner = RootOf(W(w->owner));
            if (!owner || owner == w) return false;
            if (owner->hwnd == top) return true;
            w = owner;
        }
        return false;
    };
    std::vector<HWND> owned, rest;
    // top itself always goes to rest, where its place is looked up for the insertion.
    for (HWND h : desk->children) (h != top && ownedBy(h) ? owned : rest).push_back(h);
    if (owned.empty()) return;
    rest.insert(std::find(rest.begin(), rest.end(), top), owned.begin(), owned.end());
    desk->children = std::move(rest);
}

}  // namespace win::detail

using namespace win::detail;

namespace win {

// Handles are gathered first because each DestroyWindow changes the desktop's list. One that went
// earlier, along with its owner, is simply refused. The queue is erased last, after the windows
// have had their messages.
void DestroyTaskWindows(HTASK task) {
    std::vector<HWND> tops;
    for (HWND h : U().windows.Get(U().desktop) ? U().windows.Get(U().desktop)->children : std::vector<HWND>{})
        if (Window* w = W(h); w && w->task == task) tops.push_back(h);
    for (HWND h : tops) DestroyWindow(h);
    U().queues.erase(task);
}

}  // namespace win

extern "C" {

// Sends WM_GETMINMAXINFO (for overlapped or thick-framed windows only), WM_NCCREATE, WM_CREATE,
// WM_SIZE and WM_MOVE in that order, then notifies the parents and shows the window. The result is
// 0 if the class or parent is not found, if a handler refuses, or if the window is destroyed on
// the way.
HWND CreateWindowEx(DWORD exStyle, LPCSTR clsName, LPCSTR name, DWORD style, int x, int y, int cx, int cy, HWND parent,
                    HMENU menu, HINSTANCE instance, LPVOID param) {
    EnsureDesktop();
    UserState& u = U();
    WndClass* cls = FindClass(clsName, instance);
    if (!cls) return 0;
    bool child = (style & WS_CHILD) != 0;
    Window* parentWin = parent ? W(parent) : nullptr;
    if (child && !parentWin) return 0;
    // A popup may come without a parent, but a parent handle that is given must name a live
    // window.
    if (parent && !parentWin) return 0;

    auto w = std::make_unique<Window>();
    w->cls = cls;
    w->task = GetCurrentTask();
    w->instance = instance;
    w->exStyle = exStyle;
    w->proc = cls->wc.lpfnWndProc;
    w->extra.assign(size_t(cls->wc.cbWndExtra), 0);
    if (child) {
        w->parent = parent;
        // For a child the menu argument carries the control id. For other windows it is a real
        // menu.
        w->id = menu;
    } else {
        w->parent = u.desktop;
        // Owners are top-level: if a button inside a dialog is passed as the parent, the dialog
        // becomes the owner.
        if (Window* o = RootOf(parentWin)) w->owner = o->hwnd;
        w->menu = menu;
        // An overlapped window always has a caption and clips its siblings.
        if (!(style & WS_POPUP)) style |= WS_CAPTION | WS_CLIPSIBLINGS;
    }
    // The window stays hidden through its creation messages. The local style keeps WS_VISIBLE and
    // decides at the end whether to show it.
    w->style = style & ~WS_VISIBLE;
    // Window scroll bars start with the range 0..100, as does a SCROLLBAR
    // control; a procedure that answers WM_NCCREATE itself keeps them.
    if (w->cls && EqualNoCase(w->cls->name, "SCROLLBAR")) w->scroll[0] = {0, 100, 0};
    // Index 0 is the horizontal bar, index 1 the vertical one.
    for (int bar = 0; bar < 2; ++bar)
        if (style & (bar ? WS_VSCROLL : WS_HSCROLL)) w->scroll[bar] = {0, 100, 0};
    bool overlapped = !child && !(style & WS_POPUP);
    // Only x is tested, and y is replaced along with it. Overlapped windows step by 24: the first
    // lands at 20, the tenth at 236, and the eleventh is back at 20.
    if (x == CW_USEDEFAULT) {
        if (overlapped) {
            x = y = 20 + 24 * (g_cascade++ % 10);
        } else {
            x = y = 0;
        }
    }
    // As with the position, a default cx replaces cy too: three quarters of the screen for
    // overlapped windows, nothing for others.
    if (cx == CW_USEDEFAULT) {
        if (overlapped) {
            cx = kScreenWidth * 3 / 4;
            cy = kScreenHeight * 3 / 4;
        } else {
            cx = cy = 0;
        }
    }
    w->rect = {x, y, x + std::max(0, cx), y + std::max(0, cy)};
    // Moving the unique_ptr does not move the Window, so raw stays good after the table takes it,
    // until the first send below.
    Window* raw = w.get();
    HWND hwnd = u.windows.Add(std::move(w));
    if (!hwnd) return 0;
    raw->hwnd = hwnd;
    Window* p = W(raw->parent);
    if (child)
        p->children.push_back(hwnd);  // children go below their older siblings
    else
        p->children.insert(p->children.begin(), hwnd);
    if (!child) raw->surface = std::make_shared<win::Surface>(std::max(1, cx), std::max(1, cy), 0xFFFFFF);

    // Handlers get the resolved position and size, cut to 16 bits, and the style with WS_VISIBLE
    // still in it. The name is not stored by this function; it reaches the window only through
    // this struct.
    CREATESTRUCT cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = static_cast<int16_t>(cx);
    cs.cy = static_cast<int16_t>(cy);
    cs.x = static_cast<int16_t>(x);
    cs.y = static_cast<int16_t>(y);
    cs.style = static_cast<LONG>(style);
    cs.lpszName = name;
    cs.lpszClass = clsName;
    cs.dwExStyle = exStyle;

    if (overlapped || (style & WS_THICKFRAME)) {
        MINMAXINFO mm{};
        // A maximized window is 8 larger than the screen and starts at -4, so 4 pixels of it lie
        // beyond each edge.
        mm.ptMaxSize = {static_cast<int16_t>(kScreenWidth + 8), static_cast<int16_t>(kScreenHeight + 8)};
        mm.ptMaxPosition = {-4, -4};
        mm.ptMinTrackSize = {static_cast<int16_t>(GetSystemMetrics(SM_CXMINTRACK)),
                             static_cast<int16_t>(GetSystemMetrics(SM_CYMINTRACK))};
        mm.ptMaxTrackSize = {static_cast<int16_t>(kScreenWidth + 8), static_cast<int16_t>(kScreenHeight + 8)};
        Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
    }
    if (!Send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        if (W(hwnd)) {
            Window* ww = W(hwnd);
            // A refused window is freed without WM_DESTROY. The flag keeps a DestroyWindow call
            // made from its WM_NCDESTROY handler from starting again.
            ww->destroying = true;
            FreeWindow(hwnd);
        }
        return 0;
    }
    if (!W(hwnd)) return 0;
    // Done before WM_CREATE, so that the handler already finds a valid client area to lay out its
    // children in.
    RecalcClient(W(hwnd));
    if (Send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        // Unlike a refused WM_NCCREATE, this takes the full path, so the window hears WM_DESTROY
        // as well.
        DestroyWindow(hwnd);
        return 0;
    }
    raw = W(hwnd);
    if (!raw) return 0;
    Send(hwnd, WM_SIZE, SIZE_RESTORED,
         static_cast<LPARAM>(MAKELONG(static_cast<WORD>(raw->client.r - raw->client.l),
                                      static_cast<WORD>(raw->client.b - raw->client.t))));
    raw = W(hwnd);
    if (!raw) return 0;
    // The client rectangle is counted from the window's own corner, so the two are added to give
    // the client origin.
    Send(hwnd, WM_MOVE, 0,
         static_cast<LPARAM>(
             MAKELONG(static_cast<WORD>(raw->rect.l + raw->client.l), static_cast<WORD>(raw->rect.t + raw->client.t))));
    raw = W(hwnd);
    if (!raw) return 0;
    ParentNotify(raw, WM_CREATE);
    if (!W(hwnd)) return 0;
    // Maximize wins over minimize, and either one shows the window even when WS_VISIBLE is not
    // set.
    if (style & WS_MAXIMIZE)
        ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    else if (style & WS_MINIMIZE)
        ShowWindow(hwnd, SW_SHOWMINIMIZED);
    else if (style & WS_VISIBLE)
        ShowWindow(hwnd, SW_SHOW);
    return W(hwnd) ? hwnd : 0;
}

HWND CreateWindow(LPCSTR cls, LPCSTR name, DWORD style, int x, int y, int cx, int cy, HWND parent, HMENU menu,
                  HINSTANCE instance, LPVOID param) {
    return CreateWindowEx(0, cls, name, style, x, y, cx, cy, parent, menu, instance, param);
}

// FALSE means a bad handle or the desktop. A window already being destroyed, or one that a handler
// destroys meanwhile, counts as success.
BOOL DestroyWindow(HWND hwnd) {
    Window* w = W(hwnd);
    if (!w || hwnd == U().desktop) return FALSE;
    if (w->destroying) return TRUE;
    UserState& u = U();
    // Owned windows go first.
    std::vector<HWND> owned;
    // Collected first and destroyed afterwards, since destroying removes entries from the table
    // being walked.
    U().windows.ForEach([&](uint16_t h, Window* o) {
        if (o->owner == hwnd && !o->destroying) owned.push_back(h);
    });
    for (HWND o : owned) DestroyWindow(o);
    w = W(hwnd);
    if (!w || w->destroying) return TRUE;
    if (w->style & WS_VISIBLE) {
        // Hidden while it is still whole, before WM_DESTROY. The call can run handlers, hence the
        // fresh lookup.
        SetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        w = W(hwnd);
        if (!w || w->destroying) return TRUE;
    }
    ParentNotify(w, WM_DESTROY);
    if (!W(hwnd)) return TRUE;
    // Both are read now, because FreeWindow clears u.active and frees the window that holds the
    // owner.
    bool wasActive = u.active == hwnd;
    HWND owner = W(hwnd)->owner;
    SendDestroy(hwnd);
    // Focus and capture inside the destroyed tree go away without messages.
    if (u.focus && (u.focus == hwnd || IsChild(hwnd, u.focus))) u.focus = 0;
    // IsChild follows the parent links, so these tests must come before FreeWindow takes the tree
    // apart, and after SendDestroy, whose handlers may still move focus or capture.
    if (u.capture && (u.capture == hwnd || IsChild(hwnd, u.capture))) u.capture = 0;
    FreeWindow(hwnd);
    // The owner takes over activation if it can be seen and used; otherwise ActivateNext picks a
    // window.
    if (wasActive) {
        u.active = 0;
        if (W(owner) && IsWindowVisible(owner) && IsWindowEnabled(owner))
            Activate(owner, WA_ACTIVE);
        else
            ActivateNext(hwnd);
    }
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return W(hwnd) != nullptr; }

// Climbs only through windows with WS_CHILD, so an owned popup is not a child of its owner, and a
// window is not its own child.
BOOL IsChild(HWND parent, HWND hwnd) {
    Window* w = W(hwnd);
    while (w && (w->style & WS_CHILD)) {
        if (w->parent == parent) return TRUE;
        w = W(w->parent);
    }
    return FALSE;
}

// Looks at the window's own style only; a disabled ancestor does not count.
BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = W(hwnd);
    return w && !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND hwnd) {
    Window* w = W(hwnd);
    return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hwnd) {
    Window* w = W(hwnd);
    return w && (w->style & WS_MAXIMIZE);
}

// A window without WS_CHILD reports its owner, or 0, and not the desktop it hangs under.
HWND GetParent(HWND hwnd) {
    Window* w = W(hwnd);
    if (!w || hwnd == U().desktop) return 0;
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

// Returns 0 on failure, but also when the old parent was the desktop.
HWND SetParent(HWND hwnd, HWND parent) {
    Window* w = W(hwnd);
    EnsureDesktop();
    if (!parent) parent = U().desktop;
    Window* p = W(parent);
    // A window put under itself or one of its own descendants would close the tree into a ring.
    if (!w || !p || hwnd == parent || IsChild(hwnd, parent)) return 0;
    HWND old = w->parent;
    bool visible = (w->style & WS_VISIBLE) != 0;
    // Hidden while still under the old parent and shown again under the new one, without being
    // activated.
    if (visible) ShowWindow(hwnd, SW_HIDE);
    w = W(hwnd);
    if (!w) return 0;
    Unlink(w);
    w->parent = parent;
    // A moved window goes on top of its new siblings, whereas a newly created child goes below
    // them.
    p->children.insert(p->children.begin(), hwnd);
    // Windows directly under the desktop have a surface of their own, at least 1 by 1; under
    // another parent it is dropped.
    if (parent == U().desktop && !w->surface)
        w->surface =
            std::make_shared<win::Surface>(std::max(1, w->rect.r - w->rect.l), std::max(1, w->rect.b - w->rect.t));
    if (parent != U().desktop) w->surface.reset();
    if (visible) ShowWindow(hwnd, SW_SHOWNA);
    return old == U().desktop ? 0 : old;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
    Window* w = W(hwnd);
    if (!w) return 0;
    // Child and owner are answered before the parent lookup, so they also work for a window that
    // has no parent.
    if (cmd == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
    if (cmd == GW_OWNER) return w->owner;
    Window* p = W(w->parent);
    if (!p) return 0;
    auto& sib = p->children;
    auto it = std::find(sib.begin(), sib.end(), hwnd);
    if (it == sib.end()) return 0;
    switch (cmd) {
    case GW_HWNDFIRST:
        return sib.front();
    case GW_HWNDLAST:
        return sib.back();
    case GW_HWNDNEXT:
        // Next means lower in Z order, as the front of the list is the top.
        return it + 1 == sib.end() ? 0 : *(it + 1);
    case GW_HWNDPREV:
        return it == sib.begin() ? 0 : *(it - 1);
    default:
        return 0;
    }
}

HWND GetNextWindow(HWND hwnd, UINT cmd) { return GetWindow(hwnd, cmd); }

HWND GetTopWindow(HWND hwnd) {
    EnsureDesktop();
    return GetWindow(hwnd ? hwnd : U().desktop, GW_CHILD);
}

HWND GetDesktopWindow() {
    EnsureDesktop();
    return U().desktop;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    Window* p = W(parent);
    if (!p || !proc) return FALSE;
    std::vector<HWND> all;
    // Pushed in reverse so that the topmost child is popped first. With children A and B, and A1
    // inside A, the order is A, A1, B.
    std::vector<HWND> stack(p->children.rbegin(), p->children.rend());
    while (!stack.empty()) {
        HWND h = stack.back();
        stack.pop_back();
        all.push_back(h);
        if (Window* c = W(h)) stack.insert(stack.end(), c->children.rbegin(), c->children.rend());
    }
    // The callbacks start only when the list is complete, so windows created by one of them are
    // not visited.
    for (HWND h : all) {
        if (!W(h)) continue;  // destroyed by an earlier call
        if (!proc(h, lParam)) return FALSE;
    }
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
    EnsureDesktop();
    if (!proc) return FALSE;
    // A copy, because the callback may create, destroy or reorder windows.
    std::vector<HWND> tops = W(U().desktop)->children;
    for (HWND h : tops)
        if (W(h) && !proc(h, lParam)) return FALSE;
    return TRUE;
}

BOOL EnumTaskWindows(HTASK task, WNDENUMPROC proc, LPARAM lParam) {
    EnsureDesktop();
    if (!proc) return FALSE;
    std::vector<HWND> tops = W(U().desktop)->children;
    for (HWND h : tops) {
        Window* w = W(h);
        if (w && w->task == task && !proc(h, lParam)) return FALSE;
    }
    return TRUE;
}

// Returns the topmost match. A null class or name matches everything, and the class may be given
// as an atom. The text is compared as stored, without sending WM_GETTEXT.
HWND FindWindow(LPCSTR cls, LPCSTR name) {
    EnsureDesktop();
    for (HWND h : W(U().desktop)->children) {
        Window* w = W(h);
        if (!w) continue;
        if (cls && !(IS_INTRESOURCE(cls) ? w->cls->atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(cls))
                                         : EqualNoCase(w->cls->name, cls)))
            continue;
        if (name && !EqualNoCase(w->text, name)) continue;
        return h;
    }
    return 0;
}

// Searches direct children only, and the topmost wins if ids repeat. Ids are compared as 16 bits,
// so -1 finds 65535.
HWND GetDlgItem(HWND dialog, int id) {
    Window* d = W(dialog);
    if (!d) return 0;
    for (HWND h : d->children)
        if (Window* c = W(h); c && c->id == static_cast<WORD>(id)) return h;
    return 0;
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = W(hwnd);
    return w && (w->style & WS_CHILD) ? w->id : 0;
}

HTASK GetWindowTask(HWND hwnd) {
    Window* w = W(hwnd);
    return w ? w->task : 0;
}

// Goes through the window procedure, so a control can handle its own text. A null text is sent as
// an empty one.
void SetWindowText(HWND hwnd, LPCSTR text) { Send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")); }

int GetWindowText(HWND hwnd, LPSTR buf, int size) {
    if (!buf || size <= 0) return 0;
    // Ended up front, so the caller finds an empty string if nothing fills the buffer.
    buf[0] = 0;
    return static_cast<int>(Send(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buf)));
}

int GetWindowTextLength(HWND hwnd) { return static_cast<int>(Send(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

WORD GetWindowWord(HWND hwnd, int offset) {
    Window* w = W(hwnd);
    if (!w) return 0;
    switch (offset) {
    case GWW_HINSTANCE:
        return w->instance;
    case GWW_HWNDPARENT:
        return (w->style & WS_CHILD) ? w->parent : w->owner;
    case GWW_ID:
        return w->id;
    default:
        // The whole word must fit: with 4 extra bytes, offsets 0 to 2 are valid and 3 gives 0.
        if (offset < 0 || size_t(offset) + 2 > w->extra.size()) return 0;
        return kv::LoadU16(w->extra.data() + offset);
    }
}

WORD SetWindowWord(HWND hwnd, int offset, WORD value) {
    Window* w = W(hwnd);
    if (!w) return 0;
    WORD old = GetWindowWord(hwnd, offset);
    switch (offset) {
    case GWW_HINSTANCE:
        w->instance = value;
        break;
    case GWW_HWNDPARENT:
        // A child is really moved in the tree, while for other windows only the owner field
        // changes.
        if (w->style & WS_CHILD)
            SetParent(hwnd, value);
        else
            w->owner = value;
        break;
    case GWW_ID:
        w->id = value;
        break;
    default:
        if (offset < 0 || size_t(offset) + 2 > w->extra.size()) return 0;
        kv::StoreU16(w->extra.data() + offset, value);
        // Drops the wide copies of longs that share bytes with this word. A long at 0 covers 0 to
        // 3, so a word at 2 removes it and a word at 4 does not.
        for (auto it = w->longs.begin(); it != w->longs.end();)
            it = (it->first + 4 > offset && it->first < offset + 2) ? w->longs.erase(it) : std::next(it);
    }
    return old;
}

// The extra bytes hold 32 bits, but a LONG_PTR may be wider, so SetWindowLong also keeps the full
// value in longs, keyed by offset.
LONG_PTR GetWindowLong(HWND hwnd, int offset) {
    Window* w = W(hwnd);
    if (!w) return 0;
    switch (offset) {
    case GWL_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_STYLE:
        // Passing through LONG extends the sign, so a style with WS_POPUP set comes back negative.
        return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    default:
        break;
    }
    if (offset < 0 || size_t(offset) + 4 > w->extra.size()) return 0;
    int32_t v;
    std::memcpy(&v, w->extra.data() + offset, 4);
    auto it = w->longs.find(offset);
    // The wide value counts only while its low half still equals the bytes. For 0x100000002 the
    // bytes hold 2 and the full number is returned; otherwise the 32 bits are sign-extended.
    return it != w->longs.end() && static_cast<int32_t>(it->second) == v ? it->second : v;
}

LONG_PTR SetWindowLong(HWND hwnd, int offset, LONG_PTR value) {
    Window* w = W(hwnd);
    if (!w) return 0;
    LONG_PTR old = GetWindowLong(hwnd, offset);
    switch (offset) {
    case GWL_WNDPROC:
        // A null procedure is ignored, so the window always keeps one that can be called.
        if (value) w->proc = reinterpret_cast<WNDPROC>(value);
        return old;
    case GWL_STYLE:
        w->style = static_cast<DWORD>(value);
        return old;
    case GWL_EXSTYLE:
        w->exStyle = static_cast<DWORD>(value);
        return old;
    default:
        break;
    }
    if (offset < 0 || size_t(offset) + 4 > w->extra.size()) return 0;
    int32_t v = static_cast<int32_t>(value);
    std::memcpy(w->extra.data() + offset, &v, 4);
    // Two longs overlap when they start less than 4 bytes apart. The old entry at this same offset
    // goes too, before the new one is stored.
    for (auto it = w->longs.begin(); it != w->longs.end();)
        it = (it->first + 4 > offset && it->first < offset + 4) ? w->longs.erase(it) : std::next(it);
    w->longs[offset] = value;
    return old;
}

}  // extern "C"

namespace {

// An integer name becomes "#" and its number, so 5 and the string "#5" are the same property.
std::string PropKey(LPCSTR name) {
    if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
    return name;
}

}  // namespace

extern "C" {

// Names match without regard to case, and a repeated name replaces the old handle instead of
// adding a second entry.
BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data) {
    Window* w = W(hwnd);
    if (!w || !name) return FALSE;
    std::string key = PropKey(name);
    for (auto& p : w->props)
        if (EqualNoCase(p.first, key.c_str())) {
            p.second = data;
            return TRUE;
        }
    w->props.push_back({key, data});
    return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name) {
    Window* w = W(hwnd);
    if (!w || !name) return 0;
    std::string key = PropKey(name);
    for (auto& p : w->props)
        if (EqualNoCase(p.first, key.c_str())) return p.second;
    return 0;
}

// Gives the stored handle back to the caller and does not free it; 0 means there was no such
// property.
HANDLE RemoveProp(HWND hwnd, LPCSTR name) {
    Window* w = W(hwnd);
    if (!w || !name) return 0;
    std::string key = PropKey(name);
    for (size_t i = 0; i < w->props.size(); ++i)
        if (EqualNoCase(w->props[i].first, key.c_str())) {
            HANDLE h = w->props[i].second;
            w->props.erase(w->props.begin() + static_cast<long>(i));
            return h;
        }
    return 0;
}

int EnumProps(HWND hwnd, PROPENUMPROC proc) {
    Window* w = W(hwnd);
    if (!w || !proc) return -1;
    // A copy, so the callback may set or remove properties while the loop runs.
    auto props = w->props;
    // The result is -1 when there are no properties, else what the last callback returned; a 0
    // stops the loop.
    int result = -1;
    for (auto& p : props) {
        LPCSTR name =
            p.first[0] == '#' ? MAKEINTRESOURCE(static_cast<WORD>(std::stoi(p.first.substr(1)))) : p.first.c_str();
        result = proc(hwnd, name, p.second);
        if (!result) break;
    }
    return result;
}

}  // extern "C"
