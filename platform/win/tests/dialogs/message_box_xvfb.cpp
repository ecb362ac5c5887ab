// Shows a message box on an Xvfb display: while it waits for the user a timer
// takes a screenshot of it (the question icon, its text and buttons must be on
// it, as in the golden picture) and presses No. Without xvfb-run it says so
// and succeeds.
#include <cstdio>
#include <string>

#include "kvtest/golden.h"
#include "kvtest/xvfb.h"
#include "win/dialogs.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

bool g_matched = false, g_sawButtons = false;
std::string g_why;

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
    win::Surface screen;
    if (kvtest::Screenshot(&screen)) {
        RECT rc;
        GetWindowRect(box, &rc);
        win::Surface shot = kvtest::Crop(screen, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
        ::testing::AssertionResult same =
            kvtest::MatchesGolden(shot, std::string(KV_DIALOG_FIXTURES) + "/message_box_question.png");
        g_matched = same;
        if (!same) g_why = same.message();
    }
    SendMessage(box, WM_COMMAND, IDNO, 0);
}

int Child(const std::string&) {
    win::UseDisplay(true);
    if (!win::DisplayConnected()) {
        std::printf("FAIL: no display under xvfb-run\n");
        return 1;
    }
    SetTimer(0, 1, 300, OnTimer);
    int r = MessageBox(0, "Save changes to the query?", "Narvel", MB_YESNO | MB_ICONQUESTION);
    const auto& shown = win::ShownBoxes();
    bool recorded = !shown.empty() && shown.back().text == "Save changes to the query?" && shown.back().answer == IDNO;
    bool ok = r == IDNO && recorded && g_matched && g_sawButtons;
    std::printf("%s: answer %d recorded %d buttons %d screenshot %s\n", ok ? "PASS" : "FAIL", r, recorded, g_sawButtons,
                g_matched ? "matches" : g_why.c_str());
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd"}); }
