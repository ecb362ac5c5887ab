// The written program run as a process on an Xvfb display: its script starts
// the launcher, whose window shows the start-up form with its BackColor and
// its controls at their places; the program ends when its window closes.
// Without xvfb-run, xwd or xdotool it says so and succeeds.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kvtest/xvfb.h"
#include "project_fixture.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace {

constexpr int kDpi = 96;
constexpr int kTwipsPerInch = 1440;

int Pixels(int32_t twips) { return twips * kDpi / kTwipsPerInch; }

// A pixel of the screen as a colour (COLORREF), black outside it.
COLORREF Screen(const win::Surface& s, int x, int y) {
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return 0;
    return win::ColorFromPixel(s.At(x, y) & 0xFFFFFF);
}

bool Exited(pid_t pid, int* status, int tenths) {
    for (int i = 0; i < tenths; ++i) {
        if (waitpid(pid, status, WNOHANG) == pid) return true;
        usleep(100 * 1000);
    }
    return false;
}

int Child(const std::string& dir) {
    setenv("KV_HOME", dir.c_str(), 1);
    setenv("TMPDIR", dir.c_str(), 1);
    std::string program = zubtest::WriteProgram(dir + "/orders", true);
    if (program.empty()) {
        std::fprintf(stderr, "FAIL: the program was not written\n");
        return 1;
    }
    setenv("KV_ZUBAPP", KV_ZUBAPP_PROGRAM, 1);
    pid_t pid = fork();
    if (pid == 0) {
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(126);
    }
    int status = 0;
    bool shown = false;
    for (int i = 0; i < 150 && !shown; ++i) {
        shown = std::system("xdotool search --name '^Orders Program$' >/dev/null 2>&1") == 0;
        if (!shown) usleep(100 * 1000);
    }
    if (!shown) {
        std::fprintf(stderr, "FAIL: no window titled with the Description\n");
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return 1;
    }
    usleep(500 * 1000);
    win::Surface shot;
    if (!kvtest::Screenshot(&shot)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return 1;
    }
    // Kept in the working folder for a look.
    win::SavePng(shot, "zubapp-xvfb.png");
    // The form is the green area: its top left corner, inside its frame.
    int left = -1, top = -1;
    for (int y = 0; y < shot.height && left < 0; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (Screen(shot, x, y) == zubtest::kFormColour) {
                left = x - 1;
                top = y - 1;
                break;
            }
    int failures = 0;
    auto expect = [&](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "FAIL: %s\n", what);
            ++failures;
        }
    };
    expect(left >= 0, "no form in its BackColor on the screen");
    if (left >= 0) {
        auto at = [&](int32_t xTwips, int32_t yTwips) {
            return Screen(shot, left + Pixels(xTwips), top + Pixels(yTwips));
        };
        const PrsLayoutValue& text = zubtest::kTextLayout;
        const PrsLayoutValue& button = zubtest::kButtonLayout;
        expect(at(text.Left + text.Width / 2, text.Top + text.Height / 2) == 0xFFFFFF,
               "the TextBox is not at its place");
        expect(at(text.Left - 60, text.Top + text.Height / 2) == zubtest::kFormColour,
               "the form is not around the TextBox");
        expect(at(button.Left + 150, button.Top + 150) == zubtest::kButtonColour, "the PushButton is not at its place");
        expect(at(button.Left + button.Width + 150, button.Top + 150) == zubtest::kFormColour,
               "the form is not beside the PushButton");
        expect(at(zubtest::kFormLayout.Width - 200, zubtest::kFormLayout.Height - 200) == zubtest::kFormColour,
               "the form is smaller than its Layout");
    }
    // Closing the window ends the program.
    kvtest::Xdotool("search --name '^Orders Program$' windowfocus --sync");
    kvtest::Xdotool("key alt+F4");
    if (!Exited(pid, &status, 100)) {
        std::fprintf(stderr, "FAIL: the program did not end when its window closed\n");
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return 1;
    }
    expect(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the program did not end with 0");
    if (failures == 0) std::printf("zubapp on Xvfb: the start-up form shown, the program ended with its window\n");
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd", "xdotool"}); }
