// Modules: Windows library names map to the shared objects of this build, with
// use counts; procedures are found by name and by ordinal.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <string>

#include "kvtest/env.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

using AddProc = int32_t (*)(int32_t, int32_t);
using TwiceProc = int32_t (*)(int32_t);

// Asks the dynamic loader itself, independently of the module table, so a library that is
// forgotten in the table but still mapped is noticed.
bool SharedObjectLoaded(const std::string& file) {
    std::string path = win::LibraryDirectory() + "/" + file;
    // With RTLD_NOLOAD the call succeeds only if the file is already loaded, and never loads it.
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    // A successful probe adds a reference of its own; without this close the check would itself
    // keep the library loaded.
    if (h) dlclose(h);
    return h != nullptr;
}

std::string FileName(HINSTANCE module) {
    char buf[4096];
    int n = GetModuleFileName(module, buf, sizeof buf);
    // The string is built from the returned length, so a failed call gives an empty name and the
    // unset buffer is not read.
    return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

class ModulesTest : public kvtest::SandboxTest {};

TEST_F(ModulesTest, LoadTwiceFreeOnceKeepsTheLibraryLoaded) {
    HINSTANCE first = LoadLibrary("KVTESTMOD.DLL");
    // Handles start at 32 and smaller values are error codes, hence the number in the failure
    // message.
    ASSERT_GE(first, 32) << "error " << first;
    HINSTANCE second = LoadLibrary("kvtestmod.dll");
    // Names are matched without regard to case, so the second load finds the first module and only
    // raises its count.
    EXPECT_EQ(second, first);
    EXPECT_EQ(GetModuleUsage(first), 2);

    FreeLibrary(first);
    EXPECT_EQ(GetModuleUsage(first), 1);
    EXPECT_TRUE(SharedObjectLoaded("libkvtestmod.so"));
    // The extension may be left out as well.
    EXPECT_EQ(GetModuleHandle("KvTestMod"), first);

    // The library registered itself while it loaded, under the same handle.
    auto instance = reinterpret_cast<HINSTANCE (*)()>(GetProcAddress(first, "KVTESTINSTANCE"));
    // The pointer is called next, so a failed lookup has to end the test here.
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance(), first);

    // The count goes from 1 to 0 and the file is unmapped. From here on the pointer in instance
    // must not be called.
    FreeLibrary(first);
    EXPECT_FALSE(SharedObjectLoaded("libkvtestmod.so"));
    EXPECT_EQ(GetModuleHandle("KVTESTMOD"), 0);
    EXPECT_EQ(GetModuleUsage(first), 0);
    // The ordinal table leaves with the module, so no entry points into unmapped code.
    EXPECT_TRUE(win::Ordinals("KVTESTMOD").empty());
}

TEST_F(ModulesTest, ProceduresByNameAndByOrdinal) {
    HINSTANCE mod = LoadLibrary("KVTESTMOD.DLL");
    ASSERT_GE(mod, 32);
    auto add = reinterpret_cast<AddProc>(GetProcAddress(mod, "KVTESTADD"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 3), 5);
    // MAKEINTRESOURCE puts the ordinal into the pointer value itself; name and number must lead to
    // the same address.
    EXPECT_EQ(reinterpret_cast<AddProc>(GetProcAddress(mod, MAKEINTRESOURCE(1))), add);
    auto twice = reinterpret_cast<TwiceProc>(GetProcAddress(mod, MAKEINTRESOURCE(2)));
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice(21), 42);
    // A hidden symbol is found through its name in the ordinal table.
    EXPECT_EQ(reinterpret_cast<TwiceProc>(GetProcAddress(mod, "kvtesttwice")), twice);
    // The table has only the ordinals 1 and 2, so 3 finds nothing.
    EXPECT_EQ(GetProcAddress(mod, MAKEINTRESOURCE(3)), nullptr);
    EXPECT_EQ(GetProcAddress(mod, "KVNOSUCHPROC"), nullptr);
    // Only the module's own exports: not those of the libraries it uses.
    EXPECT_EQ(GetProcAddress(mod, "GetTickCount"), nullptr);

    // The table is looked up by module name, in any case and with or without the extension.
    std::span<const KvOrdinal> table = win::Ordinals("kvtestmod.dll");
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].ordinal, 1);
    EXPECT_STREQ(table[0].name, "KVTESTADD");
    EXPECT_EQ(table[1].ordinal, 2);
    const KvOrdinal* entry = win::FindOrdinal("KVTESTMOD", 2);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->name, "KVTESTTWICE");
    EXPECT_EQ(win::FindOrdinal("KVTESTMOD", 9), nullptr);

    std::string path = FileName(mod);
    EXPECT_EQ(path, win::LibraryDirectory() + "/libkvtestmod.so");

    char text[32];
    // The count leaves out the closing NUL: "Test module" has 11 characters.
    EXPECT_EQ(LoadString(mod, 100, text, sizeof text), 11);
    EXPECT_STREQ(text, "Test module");
    FreeLibrary(mod);
    // The strings go with the module, so the old handle now loads nothing.
    EXPECT_EQ(LoadString(mod, 100, text, sizeof text), 0);
}

TEST_F(ModulesTest, ReloadingAfterTheLastFreeWorks) {
    HINSTANCE first = LoadLibrary("KVTESTMOD.DLL");
    ASSERT_GE(first, 32);
    FreeLibrary(first);
    HINSTANCE again = LoadLibrary("KVTESTMOD.DLL");
    ASSERT_GE(again, 32);
    // The count starts over at 1. The new handle is not required to equal the old one, so it is
    // not compared.
    EXPECT_EQ(GetModuleUsage(again), 1);
    EXPECT_NE(GetProcAddress(again, MAKEINTRESOURCE(1)), nullptr);
    FreeLibrary(again);
}

TEST_F(ModulesTest, NamesThatFindNothing) {
    // Error 2 means file not found. The name of an existing library with a trailing slash fails in
    // the same way.
    for (const char* name : {"NOSUCHLIB.DLL", "", "KVTESTMOD.DLL/", "dir/nosuch.dll"})
        EXPECT_EQ(LoadLibrary(name), 2) << name;
    EXPECT_EQ(LoadLibrary(nullptr), 2);
    EXPECT_EQ(GetModuleHandle("NOSUCHLIB"), 0);
    // A handle that belongs to no module gives null or 0 rather than some other module's data.
    EXPECT_EQ(GetProcAddress(0x7FF0, "KVTESTADD"), nullptr);
    char buf[16] = "x";
    EXPECT_EQ(GetModuleFileName(0x7FF0, buf, sizeof buf), 0);
}

TEST_F(ModulesTest, LibraryPathIsSearchedAfterTheLibraryDirectory) {
    // Must fail before the variable is set; otherwise the later success would prove nothing about
    // the search path.
    EXPECT_EQ(LoadLibrary("KVTESTPLAIN.DLL"), 2);
    // The folders are separated by colons, and one that does not exist is passed over.
    kvtest::ScopedEnv path("KV_LIBRARY_PATH", std::string("/nonexistent:") + KV_TEST_PLAIN_DIR);
    HINSTANCE plain = LoadLibrary("KVTESTPLAIN.DLL");
    ASSERT_GE(plain, 32);
    EXPECT_EQ(GetModuleHandle("kvtestplain.dll"), plain);
    auto value = reinterpret_cast<int32_t (*)()>(GetProcAddress(plain, "KVPLAINVALUE"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value(), 42);
    EXPECT_EQ(FileName(plain), std::string(KV_TEST_PLAIN_DIR) + "/libkvtestplain.so");
    // A library that registers no ordinals can still be used by name, and its table reads as
    // empty.
    EXPECT_TRUE(win::Ordinals("KVTESTPLAIN").empty());
    FreeLibrary(plain);
    EXPECT_EQ(GetModuleHandle("kvtestplain.dll"), 0);
}

TEST_F(ModulesTest, ARegisteredLinkedModuleIsCountedButStays) {
    HINSTANCE linked = win::RegisterModule("KVLINKED");
    ASSERT_GE(linked, 32);
    // Registering the same name again, in any case, returns the same handle and does not raise the
    // count.
    EXPECT_EQ(win::RegisterModule("kvlinked"), linked);
    EXPECT_EQ(GetModuleUsage(linked), 1);
    // The registered name is enough: the load is counted on the existing module.
    EXPECT_EQ(LoadLibrary("KVLinked.DLL"), linked);
    EXPECT_EQ(GetModuleUsage(linked), 2);
    FreeLibrary(linked);
    // The count went 1, 2, 1, and this free would bring it to 0, but a registered module keeps its
    // last use.
    FreeLibrary(linked);
    EXPECT_EQ(GetModuleHandle("KVLINKED"), linked);
    EXPECT_EQ(GetModuleUsage(linked), 1);

    static const KvOrdinal table[] = {{7, "SEVEN", nullptr}};
    win::RegisterOrdinals(linked, table);
    ASSERT_NE(win::FindOrdinal("KVLINKED", 7), nullptr);
    // The program's own file is where the registration came from.
    EXPECT_EQ(FileName(linked), FileName(0));
    // Only this call removes such a module, and its ordinals go with it.
    win::UnregisterModule(linked);
    EXPECT_EQ(GetModuleHandle("KVLINKED"), 0);
    EXPECT_EQ(win::FindOrdinal("KVLINKED", 7), nullptr);
}

TEST_F(ModulesTest, TheProgramIsAModule) {
    HINSTANCE program = GetModuleHandle(nullptr);
    ASSERT_GE(program, 32);
    EXPECT_EQ(GetModuleHandle("WIN_KERNEL_TESTS"), program);
    std::string path = FileName(0);
    EXPECT_EQ(path, FileName(program));
    // "/win_kernel_tests" has 17 characters; a shorter path would make the subtraction below wrap
    // around.
    ASSERT_GE(path.size(), 17u);
    EXPECT_EQ(path.substr(path.size() - 17), "/win_kernel_tests");
    char small[5];
    // Five bytes hold four characters and the NUL, and the answer counts the characters copied,
    // not the full length.
    EXPECT_EQ(GetModuleFileName(program, small, sizeof small), 4);
    EXPECT_EQ(std::string(small), path.substr(0, 4));
}

// The start-up library counts its start-ups and exits in the environment.
int Counted(const char* name) {
    // A variable that was never set counts as 0, so a library that has not started needs no
    // special case.
    const char* v = std::getenv(name);
    return v ? std::atoi(v) : 0;
}

// The tests compare absolute counts such as 1 and 2, so the counters and switches must be absent
// when each test begins.
class StartUpTest : public ModulesTest {
protected:
    kvtest::ScopedEnv starts_{"KVTESTBOOT_STARTS", std::nullopt};
    kvtest::ScopedEnv exits_{"KVTESTBOOT_EXITS", std::nullopt};
    kvtest::ScopedEnv load_{"KVTESTBOOT_LOAD", std::nullopt};
    kvtest::ScopedEnv refuse_{"KVTESTBOOT_REFUSE", std::nullopt};
};

TEST_F(StartUpTest, TheLastFreeRunsTheExitOnce) {
    HINSTANCE boot = LoadLibrary("KVTESTBOOT.DLL");
    ASSERT_GE(boot, 32) << "error " << boot;
    EXPECT_EQ(Counted("KVTESTBOOT_STARTS"), 1);
    WNDCLASS wc;
    // The window class is found under the library's own handle, so it was registered during
    // start-up.
    EXPECT_TRUE(GetClassInfo(boot, "KvTestBootWindow", &wc));
    EXPECT_EQ(LoadLibrary("kvtestboot.dll"), boot);
    // A second load only raises the use count; start-up code does not run again.
    EXPECT_EQ(Counted("KVTESTBOOT_STARTS"), 1);
    FreeLibrary(boot);
    EXPECT_EQ(Counted("KVTESTBOOT_EXITS"), 0);
    FreeLibrary(boot);
    EXPECT_EQ(Counted("KVTESTBOOT_EXITS"), 1);
    EXPECT_FALSE(SharedObjectLoaded("libkvtestboot.so"));
    // The class is gone after the last free, so no window class is left pointing at unmapped code.
    EXPECT_FALSE(GetClassInfo(boot, "KvTestBootWindow", &wc));
    // Loaded again, it starts again.
    boot = LoadLibrary("KVTESTBOOT.DLL");
    ASSERT_GE(boot, 32);
    EXPECT_EQ(Counted("KVTESTBOOT_STARTS"), 2);
    FreeLibrary(boot);
    EXPECT_EQ(Counted("KVTESTBOOT_EXITS"), 2);
}

TEST_F(StartUpTest, ARefusedStartUpLeavesNothing) {
    setenv("KVTESTBOOT_REFUSE", "1", 1);
    HINSTANCE boot = LoadLibrary("KVTESTBOOT.DLL");
    EXPECT_LE(boot, 32);
    // The start-up did run and was counted before it refused, but the exit is not run for a
    // library that never finished starting.
    EXPECT_EQ(Counted("KVTESTBOOT_STARTS"), 1);
    EXPECT_EQ(Counted("KVTESTBOOT_EXITS"), 0);
    EXPECT_EQ(GetModuleHandle("KVTESTBOOT"), 0);
    EXPECT_FALSE(SharedObjectLoaded("libkvtestboot.so"));
    WNDCLASS wc;
    EXPECT_FALSE(GetClassInfo(boot, "KvTestBootWindow", &wc));
    // Also asked with instance 0, in case the class was left behind under another owner.
    EXPECT_FALSE(GetClassInfo(0, "KvTestBootWindow", &wc));
    EXPECT_TRUE(win::Ordinals("KVTESTBOOT").empty());
}

TEST_F(StartUpTest, ARefusingLibraryGivesBackWhatItLoaded) {
    // The test holds one use of its own, so a use left over by the refusing library would show as
    // a count of 2.
    HINSTANCE mod = LoadLibrary("KVTESTMOD.DLL");
    ASSERT_GE(mod, 32);
    setenv("KVTESTBOOT_LOAD", "1", 1);
    setenv("KVTESTBOOT_REFUSE", "1", 1);
    EXPECT_LE(LoadLibrary("KVTESTBOOT.DLL"), 32);
    // The use that the start-up took was given back when the load failed.
    EXPECT_EQ(GetModuleUsage(mod), 1);
    FreeLibrary(mod);
    // One free is enough to unload the file, which confirms that the loader holds no extra
    // reference either.
    EXPECT_FALSE(SharedObjectLoaded("libkvtestmod.so"));

    // Without the refusal the second library is held until the exit.
    unsetenv("KVTESTBOOT_REFUSE");
    HINSTANCE boot = LoadLibrary("KVTESTBOOT.DLL");
    ASSERT_GE(boot, 32);
    // GetModuleHandle does not add a use, so the count of 1 checked below belongs to the start-up
    // library alone.
    mod = GetModuleHandle("KVTESTMOD");
    ASSERT_GE(mod, 32);
    EXPECT_EQ(GetModuleUsage(mod), 1);
    // The exit releases the second library, so this one free removes both modules.
    FreeLibrary(boot);
    EXPECT_EQ(GetModuleHandle("KVTESTMOD"), 0);
}

TEST_F(StartUpTest, AHiddenLibraryFailsAsMissing) {
    win::test::HideLibrary("KVTESTBOOT.DLL");
    // The hidden name is matched in any case, and hiding gives the same error 2 as a missing file.
    EXPECT_EQ(LoadLibrary("kvtestboot.dll"), 2);
    EXPECT_EQ(Counted("KVTESTBOOT_STARTS"), 0);
    // The second argument lifts the hiding, and the name works here without its extension.
    win::test::HideLibrary("kvtestboot", false);
    HINSTANCE boot = LoadLibrary("KVTESTBOOT.DLL");
    EXPECT_GE(boot, 32);
    FreeLibrary(boot);
}

TEST_F(StartUpTest, ProcedureInstancesAreTheProceduresThemselves) {
    FARPROC proc = reinterpret_cast<FARPROC>(&Counted);
    // The pointer comes back unchanged, so comparing it with the original function is valid. It is
    // never called through this type.
    EXPECT_EQ(MakeProcInstance(proc, GetModuleHandle(nullptr)), proc);
    FreeProcInstance(proc);
}

}  // namespace
