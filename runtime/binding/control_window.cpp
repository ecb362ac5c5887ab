// The operations of a visual control's window: on the window when there is
// one, through the host record of a hosted control otherwise.
#include "control_window.h"

#include "host_interface.h"
#include "kvlib/memory.h"
#include "win/user.h"

namespace {

// A control without a window is reached only through its host record.
constexpr int16_t kHostedRoad = 1;
constexpr int kTextSlack = 2;

}  // namespace

int16_t ControlWindowAttach(ControlWindow& cw, std::unique_ptr<CWnd> object) {
    if (!cw.window) return 1;
    if (!object) object = std::make_unique<CWnd>();
    if (!object->Attach(cw.window)) return 0;
    cw.object = std::move(object);
    return 1;
}

HWND ControlWindowDetach(ControlWindow& cw) {
    if (!cw.window || !cw.object) return 0;
    HWND detached = cw.object->Detach();
    cw.object.reset();
    return detached;
}

void ControlWindowSetText(ControlWindow& cw, const char* text) {
    if (cw.window) {
        SetWindowText(cw.window, text ? text : "");
        return;
    }
    HostSendControlMessage(kHostedRoad, cw.hostControl, KVHOSTMSG_SETTEXT, 0, reinterpret_cast<intptr_t>(text));
}

int16_t ControlWindowGetText(ControlWindow& cw, char** text) {
    if (!text) return -1;
    if (cw.window) {
        int length = GetWindowTextLength(cw.window);
        void* block = *text;
        if (KVREALLOCMEMORY(&block, nullptr, static_cast<uint16_t>(length + kTextSlack), kMemTagWindowText) != 0) {
            return -1;
        }
        *text = static_cast<char*>(block);
        GetWindowText(cw.window, *text, length + 1);
        return 0;
    }
    // The host hands a new block: the caller's old one goes first.
    if (*text) {
        void* old = *text;
        KVFREEMEMORY(&old, 0);
        *text = nullptr;
    }
    HostSendControlMessage(kHostedRoad, cw.hostControl, KVHOSTMSG_GETTEXT, 0, reinterpret_cast<intptr_t>(text));
    return *text ? 0 : -1;
}

void ControlWindowUpdate(ControlWindow& cw) {
    if (cw.window) UpdateWindow(cw.window);
}

intptr_t ControlWindowSendMessage(ControlWindow& cw, uint16_t message, uint16_t wParam, intptr_t lParam) {
    if (cw.window) return SendMessage(cw.window, message, wParam, lParam);
    return HostSendControlMessage(kHostedRoad, cw.hostControl, message, wParam, lParam);
}
