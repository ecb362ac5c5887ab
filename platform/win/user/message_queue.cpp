// Messages: synchronous SendMessage (switching to the window's task), queues
// per task for posted messages and input, WM_PAINT and WM_TIMER made when the
// queue has nothing else, hooks on the way out of the queue, and the modal
// loops' message filter.
#include <algorithm>
#include <chrono>
#include <thread>

#include "user_internal.h"

namespace win::detail {

namespace {

// Moves messages from senders to window procedures. Send calls a procedure at once, while posted
// messages and input events wait in a queue per task until Retrieve takes one for GetMessage or
// PeekMessage. Retrieve tries posted messages, then input, then the quit flag, and only then makes
// WM_PAINT from the windows' dirty state and WM_TIMER from the timer list. WaitForInput fills the
// pauses, and DispatchMessage passes the result on through Send. Queues, hooks and timers live in
// the shared U() state, which procedures and hooks can change, so a Window pointer may be stale
// after such a call.
bool Matches(const MSG& m, HWND hwnd, UINT first, UINT last) {
    if (hwnd && m.hwnd != hwnd && !IsChild(hwnd, m.hwnd)) return false;
    if (first == 0 && last == 0) return true;
    return m.message >= first && m.message <= last;
}

// Tests the range for messages that do not exist yet, so that Retrieve does not make a WM_PAINT or
// WM_TIMER that the caller's range excludes.
bool Admits(UINT message, UINT first, UINT last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

bool IsMouseMessage(UINT m) {
    return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}

bool IsKeyMessage(UINT m) { return m >= WM_KEYFIRST && m <= WM_KEYLAST; }

// The first window of `task` that needs painting, parents before children.
Window* NeedsPaint(Window* from, HTASK task, HWND filter) {
    // A window is tested before the walk goes into it, which puts parents first. A hidden window
    // ends the walk for its whole subtree.
    for (HWND h : from->children) {
        Window* w = W(h);
        if (!w || !(w->style & WS_VISIBLE)) continue;
        // Task and filter only decide which window may be returned. Windows that fail them are
        // still searched, because a match may lie beneath them.
        bool mine = w->task == task && (!filter || h == filter || IsChild(filter, h));
        if (mine && (w->ncDirty || !w->update.Empty())) return w;
        if (w->style & WS_MINIMIZE) continue;  // its children do not show
        if (Window* inner = NeedsPaint(w, task, filter)) return inner;
    }
    return nullptr;
}

}  // namespace

LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = W(hwnd);
    if (!w || !w->proc) return 0;
    // Both are copied before the call: the procedure may destroy the window, and w is not touched
    // afterwards.
    WNDPROC proc = w->proc;
    HTASK task = w->task;
    // A window without a task runs in the caller's task. For another task's window the count is
    // raised for the length of the call, where InSendMessage reads it; nested sends add up, so a
    // receiver that sends on to yet another task makes it 2.
    if (task && task != GetCurrentTask()) {
        win::ScopedTask scope(task);
        ++U().interTaskSends;
        LRESULT r = proc(hwnd, msg, wParam, lParam);
        --U().interTaskSends;
        return r;
    }
    return proc(hwnd, msg, wParam, lParam);
}

void PostInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, POINT pt, int hit) {
    Window* w = W(hwnd);
    if (!w) return;
    InputEvent e;
    e.msg = {hwnd, msg, wParam, lParam, GetTickCount(), pt};
    // MSG has no field for the hit-test code, so it travels beside the message until Retrieve
    // gives it to a WH_MOUSE hook.
    e.hit = hit;
    QueueOf(w->task).input.push_back(e);
}

void RemoveWindowMessages(HWND hwnd) {
    // The queues of all tasks are swept, so no message for this handle is left in a posted or
    // input list.
    for (auto& [task, q] : U().queues) {
        q.posted.erase(std::remove_if(q.posted.begin(), q.posted.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
                       q.posted.end());
        q.input.erase(
            std::remove_if(q.input.begin(), q.input.end(), [&](const InputEvent& e) { return e.msg.hwnd == hwnd; }),
            q.input.end());
    }
}

void MoveMouseInput(HWND from, HWND to) {
    if (!from || !to || from == to || !W(to)) return;
    for (auto& [task, q] : U().queues)
        for (InputEvent& e : q.input) {
            // Only client-area mouse messages move; non-client ones and keys stay with the old
            // window.
            if (e.msg.hwnd != from || !(e.msg.message >= WM_MOUSEFIRST && e.msg.message <= WM_MOUSELAST)) continue;
            POINT c = e.msg.pt;
            // The screen position is the fixed point, and lParam is worked out afresh for the new
            // window. The WORD casts keep negative coordinates as 16-bit patterns: x = -3 is
            // packed as 0xFFFD.
            ScreenToClient(to, &c);
            e.msg.hwnd = to;
            e.msg.lParam = static_cast<LPARAM>(MAKELONG(static_cast<WORD>(c.x), static_cast<WORD>(c.y)));
        }
}

bool HasHook(int kind) {
    HTASK task = GetCurrentTask();
    // A hook with task 0 serves every task; others count only while their own task is current.
    for (const HookEntry& h : U().hooks)
        if (h.kind == kind && (h.task == 0 || h.task == task)) return true;
    return false;
}

namespace {

LRESULT CallFrom(size_t start, int kind, int code, WPARAM wParam, LPARAM lParam) {
    HTASK task = GetCurrentTask();
    auto& hooks = U().hooks;
    for (size_t i = start; i < hooks.size(); ++i) {
        const HookEntry& h = hooks[i];
        // WH_SYSMSGFILTER hooks run whichever task installed them, so the task test is waived for
        // that kind.
        if (h.kind != kind || !(h.task == 0 || h.task == task || kind == WH_SYSMSGFILTER)) continue;
        HOOKPROC proc = h.proc;
        // Only the first match is called; later ones run if it calls CallNextHookEx, which comes
        // back here with a higher start. The entry is not used after the call, since the hook may
        // change the list.
        return proc(code, wParam, lParam);
    }
    return 0;
}

}  // namespace

LRESULT CallHooks(int kind, int code, WPARAM wParam, LPARAM lParam) { return CallFrom(0, kind, code, wParam, lParam); }

bool Retrieve(MSG* out, HWND hwnd, UINT first, UINT last, bool remove, bool keepQuit) {
    HTASK task = GetCurrentTask();
    TaskQueue& q = QueueOf(task);
    // The oldest match wins, and messages that do not match keep their place for a later call.
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!Matches(*it, hwnd, first, last)) continue;
        *out = *it;
        if (remove) q.posted.erase(it);
        if (HasHook(WH_GETMESSAGE)) CallHooks(WH_GETMESSAGE, HC_ACTION, 0, reinterpret_cast<LPARAM>(out));
        // Recorded after the hook has run, so GetMessagePos and GetMessageTime see the hook's
        // changes. This happens for a peek as well as for a removal.
        QueueOf(task).last = *out;
        return true;
    }
    for (size_t i = 0; i < q.input.size();) {
        // Keys go to the window that has the focus when they are taken from
        // the queue, not when they were typed: a key that moves the focus (a
        // character opening an editor) sends the keys after it to the new
        // focus.
        if (IsKeyMessage(q.input[i].msg.message) && q.input[i].msg.message != WM_CHAR) {
            HWND target = U().focus ? U().focus : U().active;
            Window* tw = W(target);
            if (tw && tw->task == task) q.input[i].msg.hwnd = target;
        }
        // A copy, because the hooks below can change the queue while the event is still being
        // used.
        InputEvent e = q.input[i];
        if (!Matches(e.msg, hwnd, first, last)) {
            ++i;
            continue;
        }
        // Tells the hook whether the event is really being taken or only looked at.
        int code = remove ? HC_ACTION : HC_NOREMOVE;
        bool skip = false;
        if (IsMouseMessage(e.msg.message) && HasHook(WH_MOUSE)) {
            MOUSEHOOKSTRUCT mh{e.msg.pt, e.msg.hwnd, static_cast<UINT>(e.hit), 0};
            skip = CallHooks(WH_MOUSE, code, e.msg.message, reinterpret_cast<LPARAM>(&mh)) != 0;
        } else if (IsKeyMessage(e.msg.message) && e.msg.message != WM_CHAR && HasHook(WH_KEYBOARD)) {
            skip = CallHooks(WH_KEYBOARD, code, e.msg.wParam, e.msg.lParam) != 0;
        }
        TaskQueue& q2 = QueueOf(task);
        // The hook may have changed the queue; find the event again.
        auto pos = std::find_if(q2.input.begin(), q2.input.end(), [&](const InputEvent& x) {
            // Events carry no number of their own, so all these fields together identify one. If
            // two are equal in all of them, the first is taken.
            return x.msg.hwnd == e.msg.hwnd && x.msg.message == e.msg.message && x.msg.time == e.msg.time &&
                   x.msg.lParam == e.msg.lParam && x.msg.wParam == e.msg.wParam;
        });
        if (skip) {
            if (pos != q2.input.end()) q2.input.erase(pos);
            // i is not advanced: after the erase the next event stands at this index. A hook that
            // refuses an event removes it even when the caller only peeks.
            continue;
        }
        if (remove && pos != q2.input.end()) q2.input.erase(pos);
        // The key state follows the messages taken, not the keys typed, so a peek leaves it alone.
        if (remove) NoteKeyState(e.msg);
        *out = e.msg;
        if (HasHook(WH_GETMESSAGE)) CallHooks(WH_GETMESSAGE, HC_ACTION, 0, reinterpret_cast<LPARAM>(out));
        QueueOf(task).last = *out;
        return true;
    }
    // Quit ignores the window and the message range, but comes after matching posted messages and
    // input. With keepQuit the flag stays set and the call returns false below, before any paint
    // or timer message is made.
    if (q.quit && !keepQuit) {
        *out = {0, WM_QUIT, static_cast<WPARAM>(q.exitCode), 0, GetTickCount(), U().cursorPos};
        if (remove) q.quit = false;
        return true;
    }
    if (q.quit) return false;
    if (Admits(WM_PAINT, first, last)) {
        EnsureDesktop();
        while (Window* w = NeedsPaint(W(U().desktop), task, hwnd)) {
            if (w->ncDirty) {
                // Cleared before the send; otherwise the loop would find the same window again and
                // never end.
                w->ncDirty = false;
                HWND h = w->hwnd;
                Send(h, WM_NCPAINT, 1, 0);
                // Painting the frame may have destroyed the window or validated its client area.
                // In that case the search starts again from the desktop.
                w = W(h);
                if (!w || w->update.Empty()) continue;
            }
            *out = {w->hwnd, WM_PAINT, 0, 0, GetTickCount(), U().cursorPos};
            // Nothing is removed here: the window stays due for WM_PAINT until its update region
            // is emptied, by BeginPaint, a validation or DispatchMessage.
            return true;
        }
    }
    if (Admits(WM_TIMER, first, last)) {
        DWORD now = GetTickCount();
        for (TimerEntry& t : U().timers) {
            if (t.task != task || (hwnd && t.hwnd != hwnd && !IsChild(hwnd, t.hwnd))) continue;
            // Unsigned subtraction survives the tick count's wrap: last = 0xFFFFFFF0 and now =
            // 0x10 give 32 ms.
            if (static_cast<DWORD>(now - t.last) < t.elapse) continue;
            *out = {t.hwnd, WM_TIMER, static_cast<WPARAM>(t.id), reinterpret_cast<LPARAM>(t.proc), now, U().cursorPos};
            // The period restarts from now, so missed ticks are not made up: with an elapse of
            // 100, a timer first served at 350 gives one message and is next due at 450.
            if (remove) t.last = now;
            QueueOf(task).last = *out;
            return true;
        }
    }
    return false;
}

// Returns true when the caller should look at the queue again, which does not promise a message.
// False means that nothing more is expected, and GetMessage then ends its loop.
bool WaitForInput() {
    DisplayFlush();
    HTASK task = GetCurrentTask();
    bool haveTimer = false;
    DWORD wait = 0xFFFFFFFF;
    DWORD now = GetTickCount();
    for (const TimerEntry& t : U().timers) {
        if (t.task != task) continue;
        haveTimer = true;
        DWORD passed = now - t.last;
        // The timer due soonest sets the wait: an elapse of 100 with 30 passed leaves 70, and an
        // overdue timer makes it 0.
        wait = std::min<DWORD>(wait, passed >= t.elapse ? 0 : t.elapse - passed);
    }
    if (DisplayActive()) {
        // -1 stands for no time limit; a real wait is capped so that it cannot turn negative as an
        // int.
        DisplayPoll(true, haveTimer ? static_cast<int>(std::min<DWORD>(wait, 0x7FFFFFFF)) : -1);
        return true;
    }
    // Under a test clock time moves only when the test advances it: waiting
    // for a timer would never end.
    if (haveTimer && !TestClockActive()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        return true;
    }
    if (U().idle) return U().idle();
    return false;
}

}  // namespace win::detail

using namespace win::detail;

namespace win {
// The handler runs when there is no active display and no timer that can be slept for. Its result
// becomes that of WaitForInput, so false ends the waiting loops.
void SetIdleHandler(IdleHandler handler) { U().idle = handler; }
}  // namespace win

extern "C" {

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    EnsureDesktop();
    if (hwnd == HWND_BROADCAST) {
        // A copy of the list, since a procedure may create or destroy windows during the
        // broadcast; Send skips handles that no longer resolve.
        std::vector<HWND> tops = W(U().desktop)->children;
        for (HWND h : tops) Send(h, msg, wParam, lParam);
        return 0;
    }
    return Send(hwnd, msg, wParam, lParam);
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Runs in the current task: unlike Send, there is no window lookup and no task switch.
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    EnsureDesktop();
    MSG m{hwnd, msg, wParam, lParam, GetTickCount(), U().cursorPos};
    if (hwnd == HWND_BROADCAST) {
        for (HWND h : W(U().desktop)->children)
            if (Window* w = W(h)) {
                m.hwnd = h;
                QueueOf(w->task).posted.push_back(m);
            }
        return TRUE;
    }
    if (!hwnd) {
        QueueOf(GetCurrentTask()).posted.push_back(m);
        return TRUE;
    }
    Window* w = W(hwnd);
    if (!w) return FALSE;
    QueueOf(w->task).posted.push_back(m);
    return TRUE;
}

BOOL PostAppMessage(HTASK task, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!task) return FALSE;
    QueueOf(task).posted.push_back({0, msg, wParam, lParam, GetTickCount(), U().cursorPos});
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    TaskQueue& q = QueueOf(GetCurrentTask());
    // Quit is a flag, not a queued message, so what is already queued can still come out first. A
    // second call replaces the exit code.
    q.quit = true;
    q.exitCode = exitCode;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last) {
    if (!msg) return FALSE;
    for (;;) {
        DisplayPoll(false, 0);
        // A WM_QUIT gives FALSE, which ends the usual loop; PeekMessage returns TRUE for it, and
        // its caller must check the message.
        if (Retrieve(msg, hwnd, first, last, true, false)) return msg->message != WM_QUIT;
        if (!WaitForInput()) {
            // Nothing can ever arrive: end the loop as if the program quit.
            *msg = {0, WM_QUIT, 0, 0, GetTickCount(), U().cursorPos};
            return FALSE;
        }
    }
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove) {
    if (!msg) return FALSE;
    DisplayPoll(false, 0);
    if (Retrieve(msg, hwnd, first, last, (remove & PM_REMOVE) != 0, false)) return TRUE;
    // A program that finds nothing waiting has drawn what it will for now:
    // the screen shows it, also while the program keeps busy in idle time.
    DisplayFlush();
    return FALSE;
}

BOOL WaitMessage() {
    MSG m;
    // Looks without removing, so the message is still there for the next GetMessage. A pending
    // quit also ends the wait.
    while (!Retrieve(&m, 0, 0, 0, false, false)) {
        if (!WaitForInput()) return FALSE;
        DisplayPoll(false, 0);
    }
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    // lParam holds the callback that SetTimer stored. This comes before the window lookup because
    // such a timer may have no window.
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    Window* w = W(msg->hwnd);
    if (!w) return 0;
    // A scroll bar held down takes its window's mouse messages.
    if (TrackScrollInput(*msg)) return 0;
    // So does a frame held with the mouse (a caption box, a move, a size).
    if (TrackFrameInput(*msg)) return 0;
    if (msg->message == WM_PAINT) {
        // BeginPaint sets this flag, so after the send it tells whether the procedure painted.
        w->painting = false;
        HWND h = msg->hwnd;
        LRESULT r = Send(h, WM_PAINT, msg->wParam, msg->lParam);
        // A window procedure that never called BeginPaint would get WM_PAINT
        // for ever; its update region is validated here.
        if ((w = W(h)) && !w->painting) {
            w->update = Rgn();
            w->erase = false;
        }
        return r;
    }
    return Send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL InSendMessage() { return U().interTaskSends > 0; }

void ReplyMessage(LRESULT) {}

DWORD GetMessagePos() {
    const MSG& m = QueueOf(GetCurrentTask()).last;
    return MAKELONG(static_cast<WORD>(m.pt.x), static_cast<WORD>(m.pt.y));
}

LONG GetMessageTime() { return static_cast<LONG>(QueueOf(GetCurrentTask()).last.time); }

DWORD GetQueueStatus(UINT flags) {
    TaskQueue& q = QueueOf(GetCurrentTask());
    UINT status = 0;
    if (!q.posted.empty()) status |= 0x0008;
    // Example: a waiting key and a button press give 0x0001 | 0x0004 = 0x0005; with flags 0x0004
    // both words of the result are 0x0004.
    for (const InputEvent& e : q.input)
        status |= IsKeyMessage(e.msg.message) ? 0x0001 : e.msg.message == WM_MOUSEMOVE ? 0x0002 : 0x0004;
    return MAKELONG(static_cast<WORD>(status & flags), static_cast<WORD>(status & flags));
}

UINT RegisterWindowMessage(LPCSTR name) {
    if (!name || !*name) return 0;
    auto& names = U().messageNames;
    auto it = names.find(name);
    // The same name gives the same number for whoever asks, which lets separate programs agree on
    // a message.
    if (it != names.end()) return it->second;
    UINT id = U().nextMessage++;
    names[name] = id;
    return id;
}

BOOL CallMsgFilter(MSG* msg, int code) {
    if (!msg) return FALSE;
    // The system-wide filter goes first; if it takes the message, the task's own filter does not
    // see it.
    if (CallHooks(WH_SYSMSGFILTER, code, 0, reinterpret_cast<LPARAM>(msg))) return TRUE;
    return CallHooks(WH_MSGFILTER, code, 0, reinterpret_cast<LPARAM>(msg)) != 0;
}

UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc) {
    Window* w = hwnd ? W(hwnd) : nullptr;
    if (hwnd && !w) return 0;
    UserState& u = U();
    HTASK task = w ? w->task : GetCurrentTask();
    if (!hwnd) {
        // A timer without a window gets a number of its own.
        UINT next = 1;
        // Ends at one more than the highest number in use, in whatever order the list is: 4 and 1
        // give 5. The caller's id is not used.
        for (const TimerEntry& t : u.timers)
            if (!t.hwnd && t.id >= next) next = t.id + 1;
        id = next;
    }
    DWORD now = GetTickCount();
    for (TimerEntry& t : u.timers)
        if (t.hwnd == hwnd && t.id == id && hwnd) {
            // Setting a window's timer again changes it in place and restarts its period. At least
            // 1 ms, because an elapse of 0 would be due at each look and the queue would never run
            // dry.
            t.elapse = std::max<UINT>(1, elapse);
            t.proc = proc;
            t.last = now;
            return id ? id : 1;
        }
    u.timers.push_back({hwnd, id, std::max<UINT>(1, elapse), proc, task, now});
    // 0 means failure, so a window's timer with id 0 is reported as 1, while its entry keeps 0.
    return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT id) {
    auto& timers = U().timers;
    auto it =
        std::find_if(timers.begin(), timers.end(), [&](const TimerEntry& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == timers.end()) return FALSE;
    timers.erase(it);
    return TRUE;
}

HHOOK SetWindowsHookEx(int kind, HOOKPROC proc, HINSTANCE, HTASK task) {
    if (!proc) return 0;
    switch (kind) {
    case WH_MSGFILTER:
    case WH_KEYBOARD:
    case WH_GETMESSAGE:
    case WH_CALLWNDPROC:
    case WH_CBT:
    case WH_SYSMSGFILTER:
    case WH_MOUSE:
        break;
    default:
        return 0;
    }
    UserState& u = U();
    HHOOK h = u.nextHook++;
    // Handle 0 means failure, so the counter steps over it when it wraps.
    if (!u.nextHook) u.nextHook = 1;
    // The newest hook goes to the front and runs first; CallNextHookEx then moves towards older
    // ones.
    u.hooks.insert(u.hooks.begin(), {h, kind, proc, task});
    return h;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    auto& hooks = U().hooks;
    auto it = std::find_if(hooks.begin(), hooks.end(), [&](const HookEntry& h) { return h.handle == hook; });
    if (it == hooks.end()) return FALSE;
    hooks.erase(it);
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
    auto& hooks = U().hooks;
    for (size_t i = 0; i < hooks.size(); ++i)
        if (hooks[i].handle == hook) return CallFrom(i + 1, hooks[i].kind, code, wParam, lParam);
    return 0;
}

}  // extern "C"

namespace win::test {

int PumpUntilIdle(int limit) {
    int n = 0;
    MSG m;
    while (n < limit) {
        DisplayPoll(false, 0);
        // keepQuit leaves a pending quit for the program's own loop and stops the pump. The limit
        // stops it when handlers keep making new messages.
        if (!Retrieve(&m, 0, 0, 0, true, true)) break;
        TranslateMessage(&m);
        DispatchMessage(&m);
        ++n;
    }
    DisplayFlush();
    return n;
}

}  // namespace win::test
