// narvel without a display: one line on standard error, status 1, and no
// file written anywhere it would write one.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "kvtest/env.h"

namespace {

class NoDisplayTest : public kvtest::SandboxTest {};

TEST_F(NoDisplayTest, SaysSoAndExitsWithOneBeforeTouchingAFile) {
    // Outside the sandbox's folders, which must stay empty.
    kvtest::TempDir home("narvelhome", "/tmp");
    kvtest::TempDir out("narvelout", "/tmp");
    const char* displays[] = {"", ":987"};  // unset, and a display that does not open
    for (const char* display : displays) {
        std::string command = std::string("env -u DISPLAY ") + (*display ? std::string("DISPLAY=") + display : "") +
                              " HOME=" + home.str() + " ODBCINI=" + home.str() + "/odbc.ini " + KV_NARVEL +
                              " ignored --arguments 2>" + out.str() + "/err.txt";
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1) << display;
        FILE* f = std::fopen((out.path() / "err.txt").c_str(), "r");
        ASSERT_NE(f, nullptr);
        char line[256] = {};
        ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
        EXPECT_STREQ(line,
                     "narvel: no X display (DISPLAY is not set or cannot be opened); run it on an X display or under "
                     "xvfb-run\n");
        EXPECT_EQ(std::fgetc(f), EOF);
        std::fclose(f);
        EXPECT_TRUE(std::filesystem::is_empty(home.path())) << display;
        EXPECT_TRUE(std::filesystem::is_empty(this->home())) << display;
        EXPECT_TRUE(std::filesystem::is_empty(tmp())) << display;
    }
}

}  // namespace
