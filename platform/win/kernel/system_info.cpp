// Calls whose Windows meaning (selectors, free resources, CPU modes, yielding
// to other tasks) has no counterpart here: each gives the fixed answer that
// kernel.h documents. Also the directories that stand for Windows' own.
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "kernel_internal.h"

namespace {

constexpr UINT kMaxHandleCount = 255;
constexpr DWORD kFreeSpace = 16u * 1024 * 1024;
constexpr UINT kFreeResourcesPercent = 90;
constexpr DWORD kVersion = 0x05000A03;  // Windows 3.10 (low word 0x0A03), DOS 5.0 (high word 0x0500)

UINT CopyDirectory(const std::string& dir, LPSTR buf, UINT size) {
    // Windows answers the size needed, terminator included, when the buffer is
    // too small, and copies nothing.
    if (!buf || dir.size() + 1 > size) return static_cast<UINT>(dir.size() + 1);
    win::detail::CopyTruncated(dir, buf, size);
    return static_cast<UINT>(dir.size());
}

}  // namespace

extern "C" {

void Yield() { win::detail::TestClockOnYield(); }

UINT SetHandleCount(UINT count) { return count < kMaxHandleCount ? count : kMaxHandleCount; }

DWORD GetFreeSpace(UINT) { return kFreeSpace; }

UINT GetFreeSystemResources(UINT) { return kFreeResourcesPercent; }

DWORD GetVersion() { return kVersion; }

DWORD GetWinFlags() { return WF_PMODE | WF_ENHANCED | WF_CPU486 | WF_80x87; }

void OutputDebugString(LPCSTR text) {
    if (text) std::fputs(text, stderr);
}

UINT GetWindowsDirectory(LPSTR buf, UINT size) { return CopyDirectory(win::SettingsDirectory(), buf, size); }

UINT GetSystemDirectory(LPSTR buf, UINT size) { return CopyDirectory(win::LibraryDirectory(), buf, size); }

}  // extern "C"

namespace win {

std::string SettingsDirectory() {
    std::string dir;
    if (const char* home = std::getenv("KV_HOME"); home && *home) {
        dir = home;
    } else {
        const char* user = std::getenv("HOME");
        if (!user || !*user) {
            if (const passwd* pw = getpwuid(getuid())) user = pw->pw_dir;
        }
        dir = std::string(user && *user ? user : "/tmp") + "/.config/kv";
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

}  // namespace win
