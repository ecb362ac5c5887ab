// Returns the window system to its state at start-up, so that tests do not
// see each other's windows, classes, timers or hooks.
#include "user_internal.h"

using namespace win::detail;

namespace win::test {

void ResetWindowSystem() {
    win::UseDisplay(false);
    EnsureDesktop();
    UserState& u = U();
    std::vector<HWND> tops = W(u.desktop)->children;
    for (HWND h : tops) DestroyWindow(h);
    // Windows left in the table (destroyed from their own procedures) go too.
    u.timers.clear();
    u.hooks.clear();
    u.queues.clear();
    u.focus = u.active = u.capture = 0;
    u.caret = {};
    u.scrollTrack = {};
    u.lastClick = {};
    u.frameTrack = {};
    u.cursorHistory.clear();
    u.cursor = 0;
    u.cursorPos = {0, 0};
    std::fill(std::begin(u.keys), std::end(u.keys), BYTE(0));
    std::fill(std::begin(u.async), std::end(u.async), BYTE(0));
    u.altAlone = false;
    u.systemBoxSelected = 0;
    u.idle = nullptr;
    auto& classes = u.classes;
    classes.erase(
        std::remove_if(classes.begin(), classes.end(), [](const std::unique_ptr<WndClass>& c) { return !c->system; }),
        classes.end());
}

}  // namespace win::test
