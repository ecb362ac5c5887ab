// A library with a start-up and an exit for the module tests. What it does is
// steered by the environment, and it counts its start-ups and exits there,
// because a refused library is gone before the test can ask it anything:
// KVTESTBOOT_LOAD loads "KVTESTMOD.DLL" first, KVTESTBOOT_REFUSE refuses
// (after freeing what it loaded).
#include <cstdlib>
#include <string>

#include "kv/export.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

constexpr const char* kClassName = "KvTestBootWindow";
const StringEntry kStrings[] = {{100, "Boot module"}};
const char kData[] = "boot data";

HINSTANCE g_loaded = 0;

void Count(const char* name) {
    const char* now = std::getenv(name);
    setenv(name, std::to_string((now ? std::atoi(now) : 0) + 1).c_str(), 1);
}

BOOL StartUp(HINSTANCE instance, void*) {
    Count("KVTESTBOOT_STARTS");
    if (std::getenv("KVTESTBOOT_LOAD")) {
        g_loaded = LoadLibrary("KVTESTMOD.DLL");
        if (g_loaded < 32) return FALSE;
    }
    WNDCLASS wc{};
    wc.lpfnWndProc = &DefWindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kClassName;
    if (!RegisterClass(&wc)) return FALSE;
    if (std::getenv("KVTESTBOOT_REFUSE")) {
        if (g_loaded >= 32) FreeLibrary(g_loaded);
        g_loaded = 0;
        return FALSE;
    }
    return TRUE;
}

void Exit(HINSTANCE instance, void*) {
    Count("KVTESTBOOT_EXITS");
    UnregisterClass(kClassName, instance);
    if (g_loaded >= 32) FreeLibrary(g_loaded);
    g_loaded = 0;
}

struct ModuleRegistration {
    HINSTANCE instance = 0;
    ModuleRegistration() {
        instance = win::RegisterModule("KVTESTBOOT");
        win::RegisterStringTable(instance, kStrings);
        win::RegisterResource(instance, RT_RCDATA, "BOOTDATA", kData, sizeof kData);
        win::SetModuleEntry(instance, &StartUp, &Exit);
    }
    ~ModuleRegistration() { win::UnregisterModule(instance); }
} g_registration;

}  // namespace

KV_EXPORT HINSTANCE KVTESTBOOTINSTANCE() { return g_registration.instance; }
