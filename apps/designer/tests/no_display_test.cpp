// kvdesign without a display: one line on standard error, status 1, and no
// file written anywhere it would write one.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "kvtest/env.h"

namespace {

// Runs the real program through a shell without a usable display and checks its exit status, its
// message and the untouched home directory.
class NoDisplayTest : public kvtest::SandboxTest {};

TEST_F(NoDisplayTest, SaysSoAndExitsWithOneBeforeTouchingAFile) {
    kvtest::TempDir home("kvdhome", "/tmp");
    // Kept apart from home, since the redirected error text would otherwise make that directory
    // non-empty.
    kvtest::TempDir out("kvdout", "/tmp");
    for (const char* display : {"", ":987"}) {
        std::string command = std::string("env -u DISPLAY ") + (*display ? std::string("DISPLAY=") + display : "") +
                              " HOME=" + home.str() + " KV_HOME=" + home.str() + " " + KV_KVDESIGN + " a.vtp 2>" +
                              out.str() + "/err.txt";
        int status = std::system(command.c_str());
        // The exit status has meaning only if the process ended by itself, not by a signal.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1) << display;
        EXPECT_EQ(kvtest::ReadFile(out.path() / "err.txt"),
                  "kvdesign: no X display (DISPLAY is not set or cannot be opened); run it on an X display or under "
                  "xvfb-run\n");
        EXPECT_TRUE(std::filesystem::is_empty(home.path())) << display;
    }
}

}  // namespace
