// The builder library stand-in: each entry records its call and answers as
// the callers expect of a builder that the developer left without change.
#include <algorithm>
#include <cstring>
#include <string>

#include "kvbld/builder.h"
#include "win/kernel.h"

namespace {

constexpr size_t kOutputMax = 127;

struct Recorder {
    int32_t calls = 0;
    std::string last;
    int16_t result = 0;
    std::string output;
};

Recorder& State() {
    static Recorder recorder;
    return recorder;
}

template <typename... Args>
int16_t Record(const char* name, Args... args) {
    Recorder& r = State();
    ++r.calls;
    r.last = name;
    r.last += '(';
    bool first = true;
    ((r.last += (first ? "" : ","), r.last += std::to_string(args), first = false), ...);
    r.last += ')';
    return r.result;
}

void PutOutput(char* buffer) {
    if (!buffer) return;
    const std::string& out = State().output;
    size_t n = std::min(out.size(), kOutputMax);
    std::memcpy(buffer, out.data(), n);
    buffer[n] = '\0';
}

struct ModuleRegistration {
    HINSTANCE instance = 0;
    ModuleRegistration() { instance = win::RegisterModule("KVBLD30"); }
    ~ModuleRegistration() { win::UnregisterModule(instance); }
} g_registration;

}  // namespace

KV_EXPORT int16_t QBE_Run(uint16_t w1, uint16_t w2, uint16_t w3, uint16_t w4, uint16_t w5, uint16_t w6, uint16_t w7,
                          uint16_t w8, uint16_t w9, uint16_t w10, uint16_t w11, uint16_t w12, uint16_t w13) {
    return Record("QBE_Run", w1, w2, w3, w4, w5, w6, w7, w8, w9, w10, w11, w12, w13);
}

KV_EXPORT int16_t GetTriggerInfo(HWND parent, int32_t source, const int32_t*, int16_t count, const void*, HGLOBAL*) {
    return Record("GetTriggerInfo", parent, source, count);
}

KV_EXPORT int16_t GenerateDefaultForm(HWND parent, char*, int32_t value) {
    return Record("GenerateDefaultForm", parent, value);
}

KV_EXPORT int16_t GenerateVCDefaultForm(HWND parent, char*, int32_t value) {
    return Record("GenerateVCDefaultForm", parent, value);
}

KV_EXPORT int16_t GenerateZUBDefaultForm(HWND parent, char* buffer, void*) {
    PutOutput(buffer);
    return Record("GenerateZUBDefaultForm", parent);
}

KV_EXPORT int16_t GenerateZUBRpt(HWND parent, int32_t app, char* buffer, void*) {
    PutOutput(buffer);
    return Record("GenerateZUBRpt", parent, app);
}

KV_EXPORT BOOL FILTERDLLMSG(MSG* message) {
    Record("FILTERDLLMSG", message ? message->message : 0);
    return FALSE;
}

KV_EXPORT int32_t KVBLD_CALLCOUNT() { return State().calls; }
KV_EXPORT const char* KVBLD_LASTCALL() { return State().last.c_str(); }
KV_EXPORT void KVBLD_SETRESULT(int16_t result) { State().result = result; }
KV_EXPORT void KVBLD_SETOUTPUT(const char* fileName) { State().output = fileName ? fileName : ""; }
