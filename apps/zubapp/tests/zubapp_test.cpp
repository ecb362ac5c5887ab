// The launcher headless, in-process: the main window of class "ZubWClass",
// titled with the first Folder's Description once the start ran, and the
// folder run in it through PRSGO (the engine makes the start-up form's window
// inside the main window); without a Folder the title stays.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "kvryx/standin.h"
#include "kvtest/env.h"
#include "project_fixture.h"
#include "win/user.h"
#include "zub_app.h"

namespace {

class ZubAppTest : public kvtest::SandboxTest {
protected:
    void TearDown() override {
        if (IsWindow(main_)) DestroyWindow(main_);
        // The quit message the window's end posted is taken, and the program ends.
        EXPECT_EQ(zub::RunProgram(), 0);
    }
    std::string Title() {
        char text[256] = {};
        GetWindowText(main_, text, sizeof text);
        return text;
    }
    // Runs the posted start.
    void Pump() {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    }
    HWND main_ = 0;
};

TEST_F(ZubAppTest, TheMainWindowTakesTheFoldersDescriptionAndRunsIt) {
    std::string program = zubtest::WriteProgram((tmp() / "orders").string(), true);
    ASSERT_FALSE(program.empty());
    ryx::ClearCallLog();
    main_ = zub::StartProgram(0, SW_SHOWNORMAL, program.c_str());
    ASSERT_NE(main_, 0);
    char cls[32] = {};
    GetClassName(main_, cls, sizeof cls);
    EXPECT_STREQ(cls, "ZubWClass");
    EXPECT_EQ(Title(), "ZUB Project");
    Pump();
    ASSERT_TRUE(zub::LastStart().started);
    EXPECT_NE(zub::LastStart().folder, nullptr);
    EXPECT_EQ(zub::LastStart().goResult, 0);
    EXPECT_EQ(Title(), "Orders Program");
    const auto& log = ryx::CallLog();
    std::string form = "RyxCreateForm(Form1," + std::to_string(main_) + ",512)";
    EXPECT_NE(std::find(log.begin(), log.end(), form), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "RyxGo(Form1)"), log.end());
    HWND child = GetWindow(main_, GW_CHILD);
    ASSERT_NE(child, 0);
    GetClassName(child, cls, sizeof cls);
    EXPECT_STREQ(cls, "ZUBCTRLForm");
}

TEST_F(ZubAppTest, WithoutAFolderTheTitleStays) {
    std::string program = zubtest::WriteProgram((tmp() / "empty").string(), false);
    ASSERT_FALSE(program.empty());
    main_ = zub::StartProgram(0, SW_SHOWNORMAL, program.c_str());
    ASSERT_NE(main_, 0);
    Pump();
    ASSERT_TRUE(zub::LastStart().started);
    EXPECT_EQ(zub::LastStart().folder, nullptr);
    EXPECT_EQ(Title(), "ZUB Project");
    EXPECT_EQ(GetWindow(main_, GW_CHILD), 0);
}

TEST_F(ZubAppTest, AFileThatIsNoProjectLeavesTheWindowEmpty) {
    std::string program = (tmp() / "nothing.exe").string();
    FILE* f = std::fopen(program.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("#!/bin/sh\nexit 0\n", f);
    std::fclose(f);
    main_ = zub::StartProgram(0, SW_SHOWNORMAL, program.c_str());
    ASSERT_NE(main_, 0);
    Pump();
    EXPECT_TRUE(zub::LastStart().started);
    EXPECT_EQ(Title(), "ZUB Project");
}

}  // namespace
