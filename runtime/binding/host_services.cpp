// The host entries of the core's table of control-binding services, filled
// when the library loads: the core, the cursor engine and the forms reach the
// host interface through them.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "application.h"
#include "control_services.h"
#include "host_interface.h"
#include "kv/text_compare.h"
#include "kvlib/memory.h"
#include "vbhost/vbhost.h"

namespace {

constexpr int kNumberTextSize = 24;
constexpr uint32_t kDataTypeMask = 0xFF;

// Whether a Visual Basic property holds a text: by its data type, or for a
// standard property (flag word 1) by its name.
bool IsTextProperty(const char* name, uint32_t flags) {
    if (flags != kHostStandardFlags) return (flags & kDataTypeMask) == kVbText;
    for (const char* text : {"CtlName", "Caption", "FontName", "Tag", "Text"}) {
        if (kv::CompareText(name, text, true) == 0) return true;
    }
    return false;
}

void* ControlRecordOf(HWND window) {
    return reinterpret_cast<void*>(VbControlCall(kVbControlFromWindow, window, 0, 0, 0));
}

int16_t RunModeOf(CRtApplication& app) {
    if (app.hostType != 0 && app.hostObject) {
        int16_t mode = HostGetModeOf(app.hostType, app.hostObject);
        if (mode > 0) return mode;
    }
    return HostGetMode();
}

// A copy of `text` in a block of the run-time's allocator, freed by the caller.
int16_t CopyOut(const char* text, char** out) {
    void* block = nullptr;
    const char* value = text ? text : "";
    if (KVALLOCMEMORY(&block, value, static_cast<uint16_t>(std::strlen(value) + 1), kMemTagHostString) != 0) {
        return -1;
    }
    *out = static_cast<char*>(block);
    return 0;
}

int16_t GetPropertyText(void* host, const char* name, char** text, int16_t hosted) {
    if (!text) return -1;
    *text = nullptr;
    if (hosted) {
        intptr_t value = 0;
        int16_t rc = HostGetPropertyByName(host, name, &value, hosted, false);
        if (rc >= 0) *text = reinterpret_cast<char*>(value);
        return rc;
    }
    uint32_t flags = 0;
    int16_t index = HostFindProperty(host, name, &flags, 0);
    if (index < 0) return -1;
    intptr_t value = 0;
    if (int16_t rc = HostGetProperty(host, index, &value, 0, true); rc != 0) return rc;
    if (IsTextProperty(name, flags)) {
        // A text property comes as a string handle, a number as itself.
        const char* string = HostDerefString(0, value);
        if (string) {
            int16_t rc = CopyOut(string, text);
            HostFreeString(0, value);
            return rc;
        }
    }
    char number[kNumberTextSize];
    std::snprintf(number, sizeof number, "%ld", static_cast<long>(value));
    return CopyOut(number, text);
}

int16_t SetPropertyText(void* host, const char* name, const char* value, int16_t hosted) {
    if (hosted) return HostSetPropertyByName(host, name, reinterpret_cast<intptr_t>(value), hosted, false);
    uint32_t flags = 0;
    if (HostFindProperty(host, name, &flags, 0) < 0) return -1;
    bool text = IsTextProperty(name, flags);
    intptr_t argument = text ? reinterpret_cast<intptr_t>(value) : std::strtol(value ? value : "0", nullptr, 10);
    return HostSetPropertyByName(host, name, argument, 0, true);
}

void SetBackReference(void* host, intptr_t value) {
    if (host) static_cast<PrsRunBlock*>(host)->ObjectHandle = value;
}

struct Installer {
    Installer() { InstallHostServices(); }
};
Installer g_installer;

}  // namespace

void InstallHostServices() {
    RtControlServices& services = ControlServices();
    services.hostSendControlMessage = &HostSendControlMessage;
    services.hostControlRecord = &ControlRecordOf;
    services.hostGetTagText = &HostGetTagText;
    services.hostGetMode = &RunModeOf;
    services.hostGetPropertyByName = &GetPropertyText;
    services.hostSetPropertyByName = &SetPropertyText;
    services.setHostBackReference = &SetBackReference;
    services.readPropertyValue = &ReadHostPropertyValue;
}
