// Window objects: the handle map, the framework's window procedure and
// classes, subclassing, the typed dispatch of messages, and the commands
// and menu updates that windows route.
#include <algorithm>
#include <memory>
#include <set>

#include "afx/afx_app.h"
#include "afx/afx_frame.h"

// Ties window handles to objects and carries messages between them. AfxWndProc finds the object
// for a handle, records the message and calls WindowProc; OnWndMsg tries the registered handlers
// and then the virtual ones, whose base versions call Default to pass the recorded message to the
// former or system procedure. A window being created has no map entry yet, so CreateEx names the
// object in a shared slot and the first message attaches it. Commands travel from OnCommand
// through OnCmdMsg. At WM_NCDESTROY the object is detached before PostNcDestroy may delete it.
IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)
IMPLEMENT_DYNAMIC(CDC, CObject)

// The process's map from window handles to objects: the attached objects,
// and the temporary ones made for handles that have none.
struct WndMap {
    // Not owned: an object enters by Attach and leaves by Detach, with at most one object per
    // handle.
    std::map<HWND, CWnd*> permanent;
    // Owned by the map; the objects live until DeleteTempMap or until a real object attaches to
    // the handle.
    std::map<HWND, std::unique_ptr<CWnd>> temporary;
    CWnd* creating = nullptr;  // attached by the first message of the window being created
};

namespace {
WndMap& Map() {
    static WndMap* map = new WndMap;  // outlives the objects destroyed at exit
    return *map;
}

// A test-only update object: tells whether an update handler disables a command.
class CProbeCmdUI : public CCmdUI {
public:
    // Starts true, so a command without an update handler counts as enabled.
    bool enabled = true;
    void Enable(bool on) override {
        m_bEnableChanged = true;
        enabled = on;
    }
    // There is no menu item or button behind the probe, so marks and texts are dropped.
    void SetCheck(int) override {}
    void SetText(const char*) override {}
};
}  // namespace

// Never makes an object, unlike FromHandle: null tells the caller that no object is attached.
CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    auto it = Map().permanent.find(hwnd);
    return it == Map().permanent.end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND hwnd) {
    if (!hwnd) return nullptr;
    if (CWnd* w = FromHandlePermanent(hwnd)) return w;
    // The lookup inserts an empty entry for a new handle, filled just below. Repeated calls return
    // the same object until the temporary map is cleared, so callers must not keep the pointer.
    // The m_temporary mark stops its destructor from destroying a window it does not own.
    auto& tmp = Map().temporary[hwnd];
    if (!tmp) {
        tmp = std::make_unique<CWnd>();
        tmp->m_hWnd = hwnd;
        tmp->m_temporary = true;
    }
    return tmp.get();
}

void CWnd::DeleteTempMap() {
    // Clearing the handles first makes each destructor return at once.
    for (auto& [h, w] : Map().temporary) w->m_hWnd = 0;
    Map().temporary.clear();
}

bool CWnd::Attach(HWND hwnd) {
    // Refuses a null handle, an object that already has a window and a handle that already has an
    // object, which keeps the map one to one.
    if (!hwnd || m_hWnd || FromHandlePermanent(hwnd)) return false;
    m_hWnd = hwnd;
    Map().permanent[hwnd] = this;
    // From now on FromHandle finds the permanent object. The temporary one is deleted, so pointers
    // to it obtained earlier are dead.
    if (auto it = Map().temporary.find(hwnd); it != Map().temporary.end()) {
        it->second->m_hWnd = 0;
        Map().temporary.erase(it);
    }
    return true;
}

HWND CWnd::Detach() {
    HWND h = m_hWnd;
    if (h) {
        auto it = Map().permanent.find(h);
        // A temporary object has a handle but no entry here, so only an entry that points to this
        // object is removed. The window itself lives on.
        if (it != Map().permanent.end() && it->second == this) Map().permanent.erase(it);
    }
    m_hWnd = 0;
    return h;
}

bool CWnd::SubclassWindow(HWND hwnd) {
    // Attaching comes first so that AfxWndProc finds the object from the first message it
    // receives. PreSubclassWindow runs in between, with the handle set but the old procedure still
    // in place.
    if (!Attach(hwnd)) return false;
    PreSubclassWindow();
    auto old = reinterpret_cast<WNDPROC>(::SetWindowLong(hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // If the window already used AfxWndProc, keeping it as the former procedure would make
    // DefWindowProc call back into it without end.
    if (old != &AfxWndProc) m_pfnSuper = old;
    return true;
}

bool CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    // An id that does not exist yields a null handle, which Attach refuses, so the result is
    // false.
    return parent && SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

HWND CWnd::UnsubclassWindow() {
    // The former procedure goes back before the map entry is dropped, so the window keeps working
    // without the object.
    if (m_pfnSuper && m_hWnd) ::SetWindowLong(m_hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

CWnd::~CWnd() {
    if (!m_hWnd || m_temporary) return;
    HWND h = m_hWnd;
    // Asked before detaching, which removes the entry. Detaching precedes DestroyWindow so that
    // the closing messages do not reach an object whose derived parts are already destroyed.
    bool isPermanent = FromHandlePermanent(h) == this;
    if (m_pfnSuper)
        UnsubclassWindow();
    else
        Detach();
    if (isPermanent && ::IsWindow(h)) ::DestroyWindow(h);
}

// ---------------------------------------------------------------- classes and creation
namespace {
struct FrameworkClass {
    const char* name;
    UINT style;
    int background;  // system colour + 1, or 0
};
constexpr FrameworkClass kClasses[] = {
    {"AfxWnd", CS_DBLCLKS, 0},
    {"AfxFrameOrView", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, COLOR_WINDOW + 1},
    {"AfxMDIFrame", CS_DBLCLKS, 0},
    {"AfxControlBar", CS_DBLCLKS, COLOR_BTNFACE + 1},
};

// Runs before each creation and registers only the classes not found yet. A background of 0 means
// the system does not erase the window.
void EnsureClasses() {
    for (const FrameworkClass& c : kClasses) {
        WNDCLASS wc{};
        if (GetClassInfo(AfxGetInstanceHandle(), c.name, &wc)) continue;
        wc.style = c.style | CS_GLOBALCLASS;
        wc.lpfnWndProc = &CWnd::AfxWndProc;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(c.background);
        wc.lpszClassName = c.name;
        RegisterClass(&wc);
    }
}
}  // namespace

void CWnd::RegisterFrameworkClasses() { EnsureClasses(); }

const char* CWnd::RegisterWndClass(UINT style, HCURSOR cursor, HBRUSH background, HICON icon) {
    static std::set<std::string> names;
    char buf[64];
    // The name is built from the arguments, so equal requests share one class: style 8, cursor 0,
    // background 6 and icon 0 give "Afx:8:0:6:0".
    wsprintf(buf, "Afx:%x:%x:%x:%x", style, cursor, background, icon);
    // Set elements do not move when others are added, so the returned pointer stays valid while
    // the set lives.
    auto [it, added] = names.insert(buf);
    WNDCLASS wc{};
    if (!GetClassInfo(AfxGetInstanceHandle(), it->c_str(), &wc)) {
        wc.style = style | CS_GLOBALCLASS;
        wc.lpfnWndProc = &AfxWndProc;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = cursor;
        wc.hbrBackground = background;
        wc.hIcon = icon;
        wc.lpszClassName = it->c_str();
        RegisterClass(&wc);
    }
    (void)added;
    return it->c_str();
}

bool CWnd::CreateEx(DWORD exStyle, LPCSTR cls, LPCSTR name, DWORD style, const RECT& rc, CWnd* parent, UINT id,
                    LPVOID param) {
    EnsureClasses();
    if (!cls) cls = "AfxWnd";
    WNDCLASS wc{};
    // A class with our procedure attaches the object on its first message, so it sees WM_CREATE.
    // Others, such as system controls, are subclassed once they exist and miss the creation
    // messages.
    bool ours = GetClassInfo(AfxGetInstanceHandle(), cls, &wc) && wc.lpfnWndProc == &AfxWndProc;
    HWND parentHwnd = parent ? parent->m_hWnd : 0;
    CWnd* saved = Map().creating;
    if (ours) Map().creating = this;
    HWND h = ::CreateWindowEx(exStyle, cls, name, style, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                              parentHwnd, static_cast<HMENU>(id), AfxGetInstanceHandle(), param);
    // Restored even if no message arrived; otherwise a stale object could claim the next window
    // created. Saving the old value also lets creations nest.
    Map().creating = saved;
    if (!h) {
        // A failed WM_CREATE destroyed the window; the object stays unattached.
        if (m_hWnd && !::IsWindow(m_hWnd)) Detach();
        return false;
    }
    if (!ours) SubclassWindow(h);
    // False as well when the subclassing above was refused, for instance because the object
    // already had a window.
    return m_hWnd == h;
}

bool CWnd::Create(LPCSTR cls, LPCSTR name, DWORD style, const RECT& rc, CWnd* parent, UINT id, CCreateContext* ctx) {
    // The context travels as the creation parameter and comes back in the CREATESTRUCT that
    // OnCreate receives.
    return CreateEx(0, cls, name, style | WS_CHILD, rc, parent, id, ctx);
}

bool CWnd::DestroyWindow() {
    if (!m_hWnd) return false;
    // WM_NCDESTROY is handled before this returns, so an object that deletes itself is gone by
    // then and callers must not use it.
    return ::DestroyWindow(m_hWnd);
}

// ---------------------------------------------------------------- dispatch
LRESULT CWnd::AfxWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CWnd* w = FromHandlePermanent(hwnd);
    // An unknown handle while a creation is pending is taken for the new window. The slot is
    // emptied at once so that windows created from within its handlers are not given the same
    // object.
    if (!w && Map().creating) {
        w = Map().creating;
        Map().creating = nullptr;
        w->Attach(hwnd);
        w->m_pfnSuper = nullptr;
    }
    if (!w) return ::DefWindowProc(hwnd, msg, wParam, lParam);
    // Handlers can send further messages to the same window. Restoring the outer message
    // afterwards keeps a later call of Default from passing on the inner one.
    MSG saved = w->m_current;
    w->m_current = MSG{hwnd, msg, wParam, lParam, 0, {0, 0}};
    LRESULT r = w->WindowProc(msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        // The window is gone: the object lets go of it, and may delete itself.
        if (FromHandlePermanent(hwnd) == w) {
            w->m_pfnSuper = nullptr;
            w->Detach();
            w->PostNcDestroy();
        }
        return r;
    }
    // A handler may have deleted the object. Comparing the pointer with the map entry reads
    // nothing through it, and m_current is written only if it is still attached.
    if (FromHandlePermanent(hwnd) == w) w->m_current = saved;
    return r;
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT r = 0;
    // False means unhandled; the value left in r is then replaced by the default's.
    if (!OnWndMsg(msg, wParam, lParam, &r)) r = DefWindowProc(msg, wParam, lParam);
    return r;
}

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // A subclassed control must go on through its former procedure, or it would lose its own
    // drawing and input.
    if (m_pfnSuper) return ::CallWindowProc(m_pfnSuper, m_hWnd, msg, wParam, lParam);
    return ::DefWindowProc(m_hWnd, msg, wParam, lParam);
}

// Uses the recorded message, not the arguments of the calling handler: changing those has no
// effect here, and the call makes sense only while a message is being handled.
LRESULT CWnd::Default() { return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam); }

namespace {
POINT PointOf(LPARAM lParam) {
    // The words are signed: with the mouse captured, a point left of the window arrives as 0xFFFB
    // and must become -5, not 65531.
    return POINT{static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam))),
                 static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam)))};
}
}  // namespace

bool CWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (auto it = m_messages.find(msg); it != m_messages.end()) {
        // Copied because the handler may change the map, or delete the object, while it runs. A
        // registered handler replaces the virtual one, so it has to call Default itself if it
        // wants the standard behaviour.
        MessageHandler fn = it->second;
        *result = fn(wParam, lParam);
        return true;
    }
    *result = 0;
    switch (msg) {
    case WM_CREATE:
        *result = OnCreate(reinterpret_cast<CREATESTRUCT*>(lParam));
        return true;
    case WM_DESTROY:
        OnDestroy();
        return true;
    case WM_SIZE:
        OnSize(wParam, static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam))),
               static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam))));
        return true;
    case WM_PAINT:
        OnPaint();
        return true;
    case WM_ERASEBKGND:
        *result = OnEraseBkgnd(static_cast<HDC>(wParam));
        return true;
    case WM_CLOSE:
        OnClose();
        return true;
    case WM_COMMAND:
        // An unhandled command still gets default processing, whose answer becomes the result.
        if (OnCommand(wParam, lParam)) return true;
        *result = Default();
        return true;
    case WM_INITMENUPOPUP:
        OnInitMenuPopup(static_cast<HMENU>(wParam), LOWORD(static_cast<DWORD>(lParam)),
                        HIWORD(static_cast<DWORD>(lParam)) != 0);
        return true;
    case WM_TIMER:
        OnTimer(wParam);
        return true;
    case WM_SETFOCUS:
        OnSetFocus(static_cast<HWND>(wParam));
        return true;
    case WM_KILLFOCUS:
        OnKillFocus(static_cast<HWND>(wParam));
        return true;
    case WM_HSCROLL:
        // Code in wParam, position in the low word and the control's handle in the high word of
        // lParam.
        OnHScroll(wParam, LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam)));
        return true;
    case WM_VSCROLL:
        OnVScroll(wParam, LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam)));
        return true;
    case WM_LBUTTONDOWN:
        OnLButtonDown(wParam, PointOf(lParam));
        return true;
    case WM_LBUTTONUP:
        OnLButtonUp(wParam, PointOf(lParam));
        return true;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(wParam, PointOf(lParam));
        return true;
    case WM_RBUTTONDOWN:
        OnRButtonDown(wParam, PointOf(lParam));
        return true;
    case WM_MOUSEMOVE:
        OnMouseMove(wParam, PointOf(lParam));
        return true;
    case WM_KEYDOWN:
        OnKeyDown(wParam, LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam)));
        return true;
    case WM_CHAR:
        OnChar(wParam, LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam)));
        return true;
    case WM_DRAWITEM: {
        // An owner-drawn button with an object of its own draws itself.
        auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        auto* button =
            di && di->CtlType == ODT_BUTTON ? dynamic_cast<CButton*>(FromHandlePermanent(di->hwndItem)) : nullptr;
        // Without a CButton object attached, the message goes on to the default handling.
        if (!button) return false;
        button->DrawItem(di);
        *result = TRUE;
        return true;
    }
    default:
        return false;
    }
}

// The base handlers from here on just run the default, so an override that does not call its base
// suppresses it.
int CWnd::OnCreate(CREATESTRUCT*) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnPaint() { Default(); }
bool CWnd::OnEraseBkgnd(HDC) { return Default() != 0; }
void CWnd::OnClose() { Default(); }
void CWnd::OnInitMenuPopup(HMENU, UINT, bool) { Default(); }
void CWnd::OnTimer(UINT) { Default(); }
void CWnd::OnSetFocus(HWND) { Default(); }
void CWnd::OnKillFocus(HWND) { Default(); }
void CWnd::OnHScroll(UINT, UINT, HWND) { Default(); }
void CWnd::OnVScroll(UINT, UINT, HWND) { Default(); }
void CWnd::OnLButtonDown(UINT, POINT) { Default(); }
void CWnd::OnLButtonUp(UINT, POINT) { Default(); }
void CWnd::OnLButtonDblClk(UINT, POINT) { Default(); }
void CWnd::OnRButtonDown(UINT, POINT) { Default(); }
void CWnd::OnMouseMove(UINT, POINT) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }

// False means the message was not consumed and should be dispatched as usual.
bool CWnd::PreTranslateMessage(MSG*) { return false; }

bool CWnd::OnCmdMsg(UINT id, int code, CCmdUI* ui, bool probe) { return DispatchOwn(id, code, ui, probe); }

bool CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT id = wParam;
    HWND ctl = LOWORD(static_cast<DWORD>(lParam));
    WORD code = HIWORD(static_cast<DWORD>(lParam));
    // A control's notification with a nonzero code is looked up by id and code. A button click has
    // code 0 and so takes the command route below, like a menu choice.
    if (ctl && code != 0) {
        auto it = m_notifies.find({id, code});
        if (it == m_notifies.end()) return false;
        std::function<void()> fn = it->second;
        fn();
        return true;
    }
    // A command its update handler disables (an accelerator, a bar button
    // pressed before the idle update) does not run.
    CProbeCmdUI probe;
    probe.m_nID = id;
    // A disabled command returns true: it counts as handled, so neither a handler nor the default
    // sees it.
    if (OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe) && !probe.enabled) return true;
    return OnCmdMsg(id, CN_COMMAND, nullptr);
}

void CWnd::UpdateMenuItems(HMENU popup, CCmdTarget* target, bool disableIfNoHandler) {
    for (int i = 0; i < GetMenuItemCount(popup); ++i) {
        UINT id = GetMenuItemID(popup, i);
        // Leaves out separators (0), submenus (0xFFFF) and the system menu's commands from 0xF000
        // up.
        if (id == 0 || id == 0xFFFF || id >= 0xF000) continue;
        // Counted around the update so the index can follow the change. If the item at 5 becomes
        // four, the count grows by 3, i becomes 8 and the loop goes on at 9; if it is removed, i
        // steps back and the following item is not missed.
        int before = GetMenuItemCount(popup);
        CCmdUI ui;
        ui.m_nID = id;
        ui.m_nIndex = static_cast<UINT>(i);
        ui.m_hMenu = popup;
        ui.DoUpdate(target, disableIfNoHandler);
        // An update that replaced the item by a list (the recent files) moves on past it.
        i += GetMenuItemCount(popup) - before;
    }
}

// ---------------------------------------------------------------- helpers
CFrameWnd* CWnd::GetParentFrame() const {
    // Starts at the parent, so a frame does not find itself. Windows on the way without an
    // attached object are passed over.
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h))
        if (CWnd* w = FromHandlePermanent(h); w && w->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            return static_cast<CFrameWnd*>(w);
    return nullptr;
}

CFrameWnd* CWnd::GetTopLevelFrame() const {
    CFrameWnd* top = nullptr;
    // Begins with the window itself and keeps overwriting the result on the way up, so the
    // outermost frame wins.
    if (CWnd* self = FromHandlePermanent(m_hWnd); self && self->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
        top = static_cast<CFrameWnd*>(self);
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h))
        if (CWnd* w = FromHandlePermanent(h); w && w->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            top = static_cast<CFrameWnd*>(w);
    return top;
}

std::string CWnd::GetWindowText() const {
    int n = ::GetWindowTextLength(m_hWnd);
    // One extra character for the terminating zero; the string is then cut to the length really
    // copied.
    std::string s(static_cast<size_t>(n) + 1, '\0');
    int got = ::GetWindowText(m_hWnd, s.data(), n + 1);
    s.resize(static_cast<size_t>(std::max(0, got)));
    return s;
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
    RECT me, around;
    GetWindowRect(&me);
    HWND owner = alternateOwner ? alternateOwner->m_hWnd : ::GetParent(m_hWnd);
    // A child is placed in its parent's client coordinates, other windows in screen coordinates,
    // so the rectangle has to come from the matching call.
    if (owner && !(GetStyle() & WS_CHILD))
        ::GetWindowRect(owner, &around);
    else if (owner)
        ::GetClientRect(owner, &around);
    else
        SetRect(&around, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    int w = me.right - me.left, h = me.bottom - me.top;
    // Centres by the midpoint: around from 100 to 500 and a width of 200 give (100 + 500 - 200) /
    // 2 = 200.
    int x = (around.left + around.right - w) / 2, y = (around.top + around.bottom - h) / 2;
    if (!(GetStyle() & WS_CHILD)) {
        // A top-level window stays on the screen, its caption above all.
        x = std::max(0, std::min(x, GetSystemMetrics(SM_CXSCREEN) - w));
        // The lower bound is applied last, so a window taller than the screen starts at 0 and its
        // caption stays reachable.
        y = std::max(0, std::min(y, GetSystemMetrics(SM_CYSCREEN) - h));
    }
    ::SetWindowPos(m_hWnd, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CWnd::MessageBox(const char* text, const char* caption, UINT type) {
    CWinApp* app = AfxGetApp();
    // Without a caption the application's name is used, if there is an application object.
    if (!caption && app) caption = app->m_pszAppName.c_str();
    return ::MessageBox(m_hWnd, text, caption, type);
}

// ---------------------------------------------------------------- DCs and controls
CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd->m_hWnd) { Attach(::BeginPaint(m_hWnd, &m_ps)); }
CPaintDC::~CPaintDC() { ::EndPaint(m_hWnd, &m_ps); }
CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd->m_hWnd) { Attach(::GetDC(m_hWnd)); }
// Detach takes the handle out of the base object as it is given back to the window.
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

std::string CListBox::GetText(int i) const {
    LRESULT n = SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(i));
    // An invalid index gives a negative length and an empty string, which a caller cannot tell
    // from an empty item.
    if (n < 0) return {};
    std::string s(static_cast<size_t>(n) + 1, '\0');
    SendMessage(LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(n));
    return s;
}

std::string CComboBox::GetLBText(int i) const {
    LRESULT n = SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(i));
    if (n < 0) return {};
    std::string s(static_cast<size_t>(n) + 1, '\0');
    SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(n));
    return s;
}

// Lets code that creates a window by other means than CreateEx name the object for it. The caller
// should put the returned value back afterwards, since an unused entry would claim the next
// unknown window that reaches AfxWndProc.
CWnd* CWnd::ExpectCreation(CWnd* wnd) {
    CWnd* old = Map().creating;
    Map().creating = wnd;
    return old;
}
