// Shows a message box on an Xvfb display: while it waits for the user a timer
// captures it (its text and buttons must be on it) and presses No. Without
// xvfb-run it says so and succeeds.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "win/dialogs.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

bool OnPath(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string g_png;
bool g_captured = false, g_sawButtons = false;

BOOL CollectButtons(HWND hwnd, LPARAM lParam) {
    char cls[16], text[32];
    GetClassName(hwnd, cls, sizeof cls);
    GetWindowText(hwnd, text, sizeof text);
    auto* count = reinterpret_cast<int*>(lParam);
    if (lstrcmpi(cls, "BUTTON") == 0 && (lstrcmp(text, "&Yes") == 0 || lstrcmp(text, "&No") == 0)) ++*count;
    return TRUE;
}

void OnTimer(HWND, UINT, UINT id, DWORD) {
    KillTimer(0, id);
    HWND box = GetActiveWindow();
    int buttons = 0;
    EnumChildWindows(box, CollectButtons, reinterpret_cast<LPARAM>(&buttons));
    g_sawButtons = buttons == 2;
    g_captured = win::SaveWindowPng(box, g_png);
    SendMessage(box, WM_COMMAND, IDNO, 0);
}

int Child(const std::string& dir) {
    win::UseDisplay(true);
    if (!win::DisplayConnected()) {
        std::printf("FAIL: no display under xvfb-run\n");
        return 1;
    }
    g_png = dir + "/message_box.png";
    SetTimer(0, 1, 300, OnTimer);
    int r = MessageBox(0, "Save changes to the query?", "Narvel", MB_YESNO | MB_ICONQUESTION);
    const auto& shown = win::ShownBoxes();
    bool recorded = !shown.empty() && shown.back().text == "Save changes to the query?" && shown.back().answer == IDNO;
    win::Surface shot;
    bool read = win::ReadPng(g_png, &shot);
    bool ok = r == IDNO && recorded && g_captured && g_sawButtons && read && shot.width > 100;
    std::printf("%s: answer %d recorded %d captured %d buttons %d size %dx%d\n", ok ? "PASS" : "FAIL", r, recorded,
                g_captured, g_sawButtons, shot.width, shot.height);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--child") return Child(argv[2]);
    if (!OnPath("xvfb-run")) {
        std::printf("SKIP: xvfb-run is not installed\n");
        return 0;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp ? tmp : "/tmp") + "/kv_msgbox_" + std::to_string(getpid());
    std::system(("mkdir -p '" + dir + "'").c_str());
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    self[n] = 0;
    std::string cmd = std::string("xvfb-run -a -s '-screen 0 1024x768x24' '") + self + "' --child '" + dir + "'";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : 1;
}
