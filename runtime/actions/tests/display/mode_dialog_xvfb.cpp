// "Set Cursor Mode" on an Xvfb display, played by scripted input through
// KVMAPGO: opened on a word, the screen shows the dialog as its surface holds
// it, the surface looks as the golden picture, and Defaults then OK stores
// 0x7E481F. The
// screen's picture is left as set_cursor_mode.screen.png to look at. Without
// xvfb-run or xwd it says so and succeeds.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kvlib/app.h"
#include "kvlib/hostctl.h"
#include "kvtest/dialog_player.h"
#include "kvtest/golden.h"
#include "kvtest/xvfb.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

constexpr int kDefaults = 2001;

int Child(const std::string& dir) {
    setenv("KV_HOME", dir.c_str(), 1);
    if (!kvtest::UseXDisplay()) return 1;
    RtHandle app = 0;
    int32_t version = 0;
    if (KVCONNECT(&app, &version) != 0) {
        std::fprintf(stderr, "FAIL: no run-time application\n");
        return 1;
    }
    int failures = 0;
    kvtest::DialogPlayer player;
    // Two quiet turns let the loop flush its painting to the display first.
    player.Do([](HWND) {}).Do([](HWND) {}).Do([&](HWND dialog) {
        win::Surface screen;
        if (!kvtest::Screenshot(&screen)) {
            ++failures;
            return;
        }
        if (!kvtest::ScreenShowsWindow(screen, dialog, "set_cursor_mode.screen.png", "dialog")) ++failures;
        win::Surface surface = win::CaptureWindow(dialog);
        if (::testing::AssertionResult golden =
                kvtest::MatchesGolden(surface, std::string(KV_ACTIONS_GOLDEN) + "/set_cursor_mode.png");
            !golden) {
            std::fprintf(stderr, "FAIL: the dialog does not look as it should: %s\n", golden.message());
            ++failures;
        }
    });
    player.Click(kDefaults).Click(IDOK);
    player.Start();
    int32_t word = 0x40000020;
    KVMAPGO(app, 0, 0, &word, kMapGoCursorMode);
    if (::testing::AssertionResult played = player.Finish(); !played) {
        std::fprintf(stderr, "FAIL: %s\n", played.message());
        ++failures;
    }
    if (static_cast<uint32_t>(word) != 0x7E481F) {
        std::fprintf(stderr, "FAIL: the word is 0x%X, not 0x7E481F\n", static_cast<unsigned>(word));
        ++failures;
    }
    KVDISCONNECT(app);
    if (failures == 0) std::printf("mode_dialog_xvfb: Set Cursor Mode shown, played and stored 0x7E481F\n");
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd"}); }
