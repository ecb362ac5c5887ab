// Tasks: one per process by default, simulated ones through ScopedTask; and the
// fixed answers of the calls that have no meaning here.
#include <gtest/gtest.h>

#include "kvtest/env.h"
#include "win/kernel.h"

namespace {

// Checks which task is current, the module name kept for each task, the kernel calls that return
// constants, and where the Windows directory lies. A ScopedTask makes its id current when built
// and brings back the previous one when destroyed, so handles are read inside the braces and
// compared after them. The directory tests use the sandbox fixture, whose home() and tmp() give
// the paths to expect.
TEST(TasksTest, TwoSimulatedTasksHaveTheirOwnIds) {
    HTASK own = GetCurrentTask();
    EXPECT_EQ(own, win::DefaultTask());
    EXPECT_NE(own, 0);
    HTASK first = 0, second = 0;
    {
        win::ScopedTask a(0x0101);
        first = GetCurrentTask();
        {
            win::ScopedTask b(0x0102);
            second = GetCurrentTask();
        }
        EXPECT_EQ(GetCurrentTask(), first);
    }
    EXPECT_EQ(first, 0x0101);
    EXPECT_EQ(second, 0x0102);
    EXPECT_NE(first, own);
    EXPECT_NE(second, own);
    EXPECT_EQ(GetCurrentTask(), own);
}

TEST(TasksTest, ModuleNameIsTheProgramsUnlessSet) {
    EXPECT_EQ(win::TaskModuleName(win::DefaultTask()), "WIN_KERNEL_TESTS");
    EXPECT_EQ(win::TaskModuleName(0x0201), "WIN_KERNEL_TESTS");
    win::SetTaskModuleName(0x0201, "Narvel");
    // Names are kept per task and read back in capitals; the default task's name is unaffected.
    EXPECT_EQ(win::TaskModuleName(0x0201), "NARVEL");
    EXPECT_EQ(win::TaskModuleName(win::DefaultTask()), "WIN_KERNEL_TESTS");
    win::SetTaskModuleName(0x0201, "");
    EXPECT_EQ(win::TaskModuleName(0x0201), "WIN_KERNEL_TESTS");
}

TEST(TasksTest, CallsWithoutMeaningGiveFixedAnswers) {
    EXPECT_EQ(SetHandleCount(180), 180);
    // Requests are capped at 255: 180 comes back as asked, 300 does not.
    EXPECT_EQ(SetHandleCount(300), 255);
    EXPECT_EQ(GetFreeSpace(0), 16u * 1024 * 1024);
    for (UINT kind : {GFSR_SYSTEMRESOURCES, GFSR_GDIRESOURCES, GFSR_USERRESOURCES})
        EXPECT_EQ(GetFreeSystemResources(kind), 90);
    EXPECT_EQ(LOWORD(GetVersion()), 0x0A03);
    EXPECT_EQ(LOBYTE(LOWORD(GetVersion())), 3);   // major
    EXPECT_EQ(HIBYTE(LOWORD(GetVersion())), 10);  // minor
    EXPECT_EQ(HIWORD(GetVersion()), 0x0500);
    EXPECT_EQ(GetWinFlags(), WF_PMODE | WF_ENHANCED | WF_CPU486 | WF_80x87);
    Yield();
}

class DirectoriesTest : public kvtest::SandboxTest {};

TEST_F(DirectoriesTest, WindowsDirectoryIsTheSettingsDirectory) {
    EXPECT_EQ(win::SettingsDirectory(), home().string());
    char buf[512];
    UINT n = GetWindowsDirectory(buf, sizeof buf);
    EXPECT_EQ(std::string(buf), home().string());
    EXPECT_EQ(n, home().string().size());
    // Too small: nothing copied, the size needed answered.
    char small[4] = "abc";
    // A failed call counts the terminator, a successful one does not, so an answer larger than the
    // buffer signals failure.
    EXPECT_EQ(GetWindowsDirectory(small, sizeof small), home().string().size() + 1);
    EXPECT_STREQ(small, "abc");
}

TEST_F(DirectoriesTest, SettingsDirectoryWithoutKvHomeIsUnderHome) {
    kvtest::ScopedEnv noHome("KV_HOME", std::nullopt);
    kvtest::ScopedEnv user("HOME", (tmp() / "user").string());
    EXPECT_EQ(win::SettingsDirectory(), (tmp() / "user/.config/kv").string());
    // The test never makes this directory itself, so asking for the path must leave it existing.
    EXPECT_TRUE(std::filesystem::is_directory(tmp() / "user/.config/kv"));
}

}  // namespace
