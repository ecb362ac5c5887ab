// The window manager's shared state: classes, windows, queues per task,
// timers, hooks, focus and capture, and the helpers the USER files share.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../gdi/gdi_internal.h"
#include "frame_track.h"
#include "kv/ascii.h"
#include "kv/text_compare.h"
#include "scroll_track.h"
#include "win/kernel.h"
#include "win/user.h"

namespace win::detail {

// Internal WINDOWPOS flags: the client area kept its size or its place.
constexpr UINT kSwpNoClientSize = 0x0800, kSwpNoClientMove = 0x1000;

struct WndClass {
    std::string name;
    WNDCLASS wc{};
    std::string menuName;
    bool global = false;
    bool system = false;
    ATOM atom = 0;
    std::vector<uint8_t> extra;
    std::map<int, LONG_PTR> longs;
};

struct ScrollBarState {
    int min = 0, max = 0, pos = 0;
};

struct Window {
    HWND hwnd = 0;
    WndClass* cls = nullptr;
    HTASK task = 0;
    HINSTANCE instance = 0;
    DWORD style = 0, exStyle = 0;
    WNDPROC proc = nullptr;
    std::string text;
    WORD id = 0;
    HMENU menu = 0;
    HWND parent = 0, owner = 0;
    std::vector<HWND> children;     // Z order, top first
    Rc rect;                        // in the parent's client coordinates (top-level: screen)
    Rc client;                      // in window coordinates
    Rc restore;                     // the normal rectangle while minimized or maximized
    bool restoreMaximized = false;  // minimized from maximized: restoring maximizes again
    std::vector<uint8_t> extra;
    std::map<int, LONG_PTR> longs;
    std::vector<std::pair<std::string, HANDLE>> props;
    Rgn update;  // client coordinates
    bool erase = false;
    bool ncDirty = false;
    bool ncActive = false;
    bool painting = false;  // BeginPaint was called during the current WM_PAINT
    bool destroying = false;
    ScrollBarState scroll[2];
    std::shared_ptr<Surface> surface;  // top-level windows only
    HDC ownDc = 0;
};

struct TimerEntry {
    HWND hwnd = 0;
    UINT id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    HTASK task = 0;
    DWORD last = 0;
};

struct HookEntry {
    HHOOK handle = 0;
    int kind = 0;
    HOOKPROC proc = nullptr;
    HTASK task = 0;  // 0: every task
};

struct InputEvent {
    MSG msg{};
    int hit = HTCLIENT;
};

struct TaskQueue {
    std::deque<MSG> posted;
    std::deque<InputEvent> input;
    bool quit = false;
    int exitCode = 0;
    MSG last{};
};

struct UserState {
    HandleTable<Window> windows;
    std::vector<std::unique_ptr<WndClass>> classes;
    HWND desktop = 0;
    HWND focus = 0, active = 0, capture = 0;
    std::map<HTASK, TaskQueue> queues;
    std::vector<TimerEntry> timers;
    std::vector<HookEntry> hooks;  // newest first
    HHOOK nextHook = 1;
    BYTE keys[256] = {};   // GetKeyState: 0x80 down, 0x01 toggled
    BYTE async[256] = {};  // GetAsyncKeyState
    // Alt went down with no key or button after it: let up, it selects the menu bar.
    bool altAlone = false;
    // The window whose system-menu box shows inverted: its menu is the
    // place of the menu bar selected.
    HWND systemBoxSelected = 0;
    POINT cursorPos{0, 0};
    HCURSOR cursor = 0;
    int cursorCount = 0;
    std::vector<HCURSOR> cursorHistory;
    UINT doubleClickTime = 500;
    struct {
        HWND hwnd = 0;
        UINT message = 0;
        DWORD time = 0;
        POINT pt{0, 0};
    } lastClick;
    struct {
        HWND hwnd = 0;
        int width = 0, height = 0;
        POINT pos{0, 0};
        int hidden = 1;
        UINT blink = 530;
    } caret;
    FrameTrack frameTrack;
    ScrollTrack scrollTrack;
    int interTaskSends = 0;
    IdleHandler idle = nullptr;
    std::map<std::string, UINT, bool (*)(const std::string&, const std::string&)> messageNames{
        [](const std::string& a, const std::string& b) { return kv::CompareText(a.c_str(), b.c_str(), true) < 0; }};
    UINT nextMessage = 0xC000;
    ATOM nextAtom = 0xC000;
};

UserState& U();
Window* W(HWND hwnd);  // null for unknown or destroyed windows
void EnsureDesktop();
TaskQueue& QueueOf(HTASK task);
// A null text equals no name.
inline bool EqualNoCase(const std::string& a, const char* b) { return b && kv::EqualNoCase(a, b); }
WndClass* FindClass(LPCSTR name, HINSTANCE instance);
// Drops the classes a module registered, when the module goes away.
void ForgetModuleClasses(HINSTANCE module);

// Geometry.
Rc NcInsets(DWORD style, DWORD exStyle, bool menu);
POINT WindowOrigin(const Window* w);  // screen
POINT ClientOrigin(const Window* w);  // screen
Window* RootOf(Window* w);            // the top-level ancestor
// Owned windows stay above their owner: the top-level windows that `top`
// owns (at any depth) move in front of it among the desktop's children,
// keeping their order among themselves.
void LiftOwnedWindows(HWND top);
POINT SurfaceOffset(const Window* w);  // window origin on the top-level's surface
bool IsVisibleChain(const Window* w);
// The visible area of a window on its surface, in window (client=false) or
// client (client=true) coordinates.
Rgn VisibleArea(Window* w, bool client);
void RecalcClient(Window* w);
// Marks the whole window (client and frame) for painting, and its children.
void InvalidateAll(Window* w, bool erase);
// Marks for painting what of the children (at any depth) lies under `rgn`
// (client coordinates of w), which w is about to paint over.
void RepaintCovered(Window* w, const Rgn& rgn);
// Marks for painting the part `rgn` (window coordinates) of w that came into
// view, frame and client, and what of its children lies there.
void ExposeWindow(Window* w, const Rgn& rgn);
// What of each visible child of a window shows (the parent's client
// coordinates), the siblings above it taken away.
using Coverage = std::vector<std::pair<HWND, Rgn>>;
Coverage ChildCoverage(Window* parent);
// After children moved, were shown, hidden or reordered: paints what each
// child gained and the parent's area that no child covers any more.
void ExposeChanges(Window* parent, const Coverage& before);
void InvalidateClientRgn(Window* w, const Rgn& rgn, bool erase, bool children);
int HitTestDefault(Window* w, POINT screen);
// The window under a screen point, with its hit-test code.
HWND HitTest(POINT screen, int* code);

// Messages and queues.
LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// DefWindowProc without the menu bar: the bar procedure calls it for the frame itself.
LRESULT DefWindowProcNoMenuBar(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, POINT pt, int hit = HTCLIENT);
// Takes the next message of the current task's queue by Windows' priorities
// (posted, input, quit, paint, timer). With `keepQuit` a pending WM_QUIT stays.
bool Retrieve(MSG* out, HWND hwnd, UINT first, UINT last, bool remove, bool keepQuit);
// Waits until input may have arrived; false when nothing can ever arrive.
bool WaitForInput();
// The character a key makes with the current key state, or -1.
int CharForKey(UINT vk);
void NoteKeyState(const MSG& m);
void RemoveWindowMessages(HWND hwnd);
// The capture passes on: the pointer's input queued for `from` (the window
// that held it) goes to `to`, in its client coordinates.
void MoveMouseInput(HWND from, HWND to);
LRESULT CallHooks(int kind, int code, WPARAM wParam, LPARAM lParam);
bool HasHook(int kind);

// Input from the hardware (tests, display driver): kind 0 move, 1 down, 2 up.
void InjectMouse(POINT screen, int kind, int button);
void InjectKey(UINT vk, bool down);

// Focus and activation.
void Activate(HWND top, UINT state);
HWND SetFocusInternal(HWND hwnd);
void ActivateNext(HWND leaving);

// Painting.
void PaintFrame(Window* w);
// Greys the commands of a window's system menu that its state does not allow.
void UpdateSystemMenu(HWND hwnd);

// Display driver (display_x11.cpp); all calls are no-ops when headless.
void DisplayWindowChanged(HWND top);
void DisplayWindowDestroyed(HWND top);
void DisplayFlush();
bool DisplayActive();
// The pointer shows `cursor` over the program's windows (0: none); the X
// pointer moves to a screen point.
void DisplaySetCursor(HCURSOR cursor);
void DisplayWarpPointer(POINT screen);
// Delivers pending display events as input; waits up to `timeoutMs` (-1:
// for ever) when `wait` is set. True when something arrived.
bool DisplayPoll(bool wait, int timeoutMs);
// The X11 CLIPBOARD selection: owned with `text` to answer other clients'
// requests; read back from another owner (false when there is no display,
// no owner, the owner is this program, or no text came within the wait).
void DisplayOwnClipboardText(const std::string& text);
bool DisplayReadClipboardText(std::string* text);
// Whether another X client owns the CLIPBOARD selection.
bool DisplayClipboardOwnedElsewhere();

}  // namespace win::detail
