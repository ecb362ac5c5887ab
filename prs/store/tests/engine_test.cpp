// Loading the visual-object engine: one load and one RyxCheckMemory for all
// sets, the ten entries resolved by name, the refusals of a missing library or
// entry, and the last use going with the loader.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine_library.h"
#include "kvprs/errors.h"
#include "kvryx/standin.h"
#include "win/kernel.h"

namespace {

// Counts whole lines, arguments included, since the log was last cleared.
int32_t CountOf(const std::string& line) {
    const auto& log = ryx::CallLog();
    return static_cast<int32_t>(std::count(log.begin(), log.end(), line));
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { ryx::ClearCallLog(); }
    // Done here so that a failed assertion cannot leave the redirection to later tests.
    void TearDown() override { win::RedirectLibrary(kRyxModuleName, nullptr); }
};

TEST_F(EngineTest, TwoSetsLoadTheEngineOnce) {
    HINSTANCE engine = GetModuleHandle(kRyxModuleName);
    ASSERT_NE(engine, 0) << "the stand-in registers itself";
    int usage = GetModuleUsage(engine);
    {
        // The inner block ends its life before the last check, which needs the destructor to have
        // run.
        PrsEngineLibrary library;
        int16_t code = 1;
        RyxEntryTable* first = library.Acquire(&code);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(code, 0);
        RyxEntryTable* second = library.Acquire(&code);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(CountOf("RyxCheckMemory(1)"), 1);
        EXPECT_EQ(library.Uses(), 2);
        EXPECT_EQ(GetModuleUsage(engine), usage + 1);
        // Reads the table as a plain array, so its members must be pointers in the order of
        // kRyxEntryNames.
        auto* slots = reinterpret_cast<FARPROC*>(second);
        for (int32_t i = 0; i < kRyxEntryCount; ++i) {
            EXPECT_NE(slots[i], nullptr) << kRyxEntryNames[i];
            EXPECT_EQ(slots[i], GetProcAddress(engine, kRyxEntryNames[i]));
        }
        EXPECT_EQ(second->RyxSendMessage, &RyxSendMessage);
        library.Release(second);
        library.Release(first);
        // The library keeps its last use until it goes itself.
        EXPECT_EQ(library.Uses(), 1);
        // Two uses and two releases leave one, not zero, so the module stays loaded.
        EXPECT_EQ(GetModuleUsage(engine), usage + 1);
    }
    EXPECT_EQ(GetModuleUsage(engine), usage);
}

TEST_F(EngineTest, AMissingLibraryOrEntryRefusesTheBuild) {
    struct Case {
        const char* redirect;
        const char* what;
    };
    const Case kCases[] = {{"", "no library"}, {KV_RYX_WITHOUT_GO, "a library without RyxGo"}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        win::RedirectLibrary(kRyxModuleName, c.redirect);
        PrsEngineLibrary library;
        // Starts at 0, so the error must come from Acquire.
        int16_t code = 0;
        EXPECT_EQ(library.Acquire(&code), nullptr);
        EXPECT_EQ(code, kPrsErrEngineLoad);
        EXPECT_EQ(library.Uses(), 0);
        EXPECT_EQ(library.Instance(), 0);
    }
    // Here the library did load and only an entry was missing; the failed Acquire must give it
    // back.
    EXPECT_EQ(GetModuleHandle("libryx_without_go"), 0) << "the refused library is freed";
    // A refused engine is never asked to check its memory.
    EXPECT_EQ(CountOf("RyxCheckMemory(1)"), 0);
}

}  // namespace
