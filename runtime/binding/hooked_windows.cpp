// The hooked-window table and the window procedure of its windows.
#include "hooked_windows.h"

#include <vector>

#include "kvlib/controls.h"
#include "visual_control.h"
#include "win/user.h"

namespace {

struct Entry {
    HWND window;
    CVisualControl* control;
};

// One table per loaded library, as Windows kept it in the library's data.
struct Table {
    std::vector<Entry> entries;
    int lastProbe = -1;
};

Table& T() {
    static Table table;
    return table;
}

// Binary search by handle as an unsigned number. The position found, or -1;
// lastProbe is then the position after which the window belongs (-1 before
// the first).
int Search(HWND window) {
    Table& t = T();
    int low = 0;
    int high = static_cast<int>(t.entries.size()) - 1;
    t.lastProbe = -1;
    while (low <= high) {
        int middle = (low + high) / 2;
        auto probe = static_cast<uint16_t>(t.entries[static_cast<size_t>(middle)].window);
        if (probe == static_cast<uint16_t>(window)) {
            t.lastProbe = middle;
            return middle;
        }
        if (probe < static_cast<uint16_t>(window)) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    t.lastProbe = high;
    return -1;
}

}  // namespace

CVisualControl* VisualControlTableFind(HWND window) {
    int at = Search(window);
    return at < 0 ? nullptr : T().entries[static_cast<size_t>(at)].control;
}

int16_t VisualControlTableInsert(HWND window, CVisualControl* control) {
    if (Search(window) >= 0) return kRtErrWindowHooked;
    Table& t = T();
    if (static_cast<int>(t.entries.size()) >= kMaxHookedWindows) return kRtErrNoCallbackHandles;
    t.entries.insert(t.entries.begin() + (t.lastProbe + 1), Entry{window, control});
    return 0;
}

void VisualControlTableRemove(HWND window) {
    int at = Search(window);
    if (at >= 0) T().entries.erase(T().entries.begin() + at);
}

int VisualControlTableCount() { return static_cast<int>(T().entries.size()); }

KV_EXPORT LRESULT BVN_CALLBACK(HWND window, UINT message, WPARAM wParam, LPARAM lParam) try {
    CVisualControl* control = VisualControlTableFind(window);
    if (!control) return DefWindowProc(window, message, wParam, lParam);
    WNDPROC saved = control->savedWindowProc;
    control->OnWindowMessage(window, message, wParam, lParam);
    // The control may have gone with its window's message.
    if (!IsWindow(window)) return 0;
    if (!saved) return DefWindowProc(window, message, wParam, lParam);
    return CallWindowProc(saved, window, message, wParam, lParam);
} catch (...) {
    return 0;
}

KV_EXPORT int16_t KVCREATEOBJECT(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) { return 0; }
