// The library's trace file and memory trace, driven by "quvo.ini" fixtures in
// a private settings folder, and the formatter behind the trace lines.
#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "kvtest/env.h"
#include "kvutl/bcd.h"
#include "kvutl/library.h"
#include "kvutl/memory.h"
#include "kvutl/testing.h"
#include "kvutl/trace.h"
#include "win/kernel.h"

namespace {

// Drives the two trace switches from outside: a test writes "quvo.ini", has the library read it,
// makes a few calls and compares the files that result. Settings has to come before the calls to
// be traced, because a changed ini file has no effect until the library reloads it. The trace file
// and the memory trace have separate keys and paths, so one can be checked while the other stays
// off. The TraceFormat tests need no files and call the formatter directly.
class TraceTest : public kvtest::SandboxTest {
protected:
    // Writes "quvo.ini" with the given SETTINGS lines and makes the library
    // read it as a fresh load would.
    void Settings(const std::string& lines) {
        WriteSettingsFile("quvo.ini", "[SETTINGS]\r\n" + lines);
        kvutl::testing::ReloadSettings();
    }
    std::filesystem::path TracePath() const { return home() / "kvutl.trc"; }
    std::filesystem::path MemPath() const { return home() / "kvmem.trc"; }
    void TearDown() override { kvutl::testing::ReloadSettings(); }
};

TEST_F(TraceTest, WithoutTraceFileNothingIsEverWritten) {
    Settings("MEMTRACE=\r\n");
    GLOGTRC("Tag :", "text");
    // Adding the key while the library stays loaded changes nothing.
    WriteSettingsFile("quvo.ini", "[SETTINGS]\r\nTRACEFILE=" + TracePath().string() + "\r\n");
    GLOGTRC("Tag :", "text");
    EXPECT_FALSE(std::filesystem::exists(TracePath()));
}

TEST_F(TraceTest, LogLineIsTagMessageAndCrLfWithTheMessageUnformatted) {
    Settings("TRACEFILE=" + TracePath().string() + "\r\n");
    // The message carries conversions but no arguments go with it, so it has to be written as it
    // stands; formatting it would read values that were never passed.
    GLOGTRC("EvlEval :", "100%s done %d");
    GLOGTRC("Second :", "line");
    EXPECT_EQ(kvtest::ReadFile(TracePath()), "EvlEval :100%s done %d\r\nSecond :line\r\n");
}

TEST_F(TraceTest, TraceAppendsToAFileThatExists) {
    kvtest::WriteFile(TracePath(), "old\r\n");
    Settings("TRACEFILE=" + TracePath().string() + "\r\n");
    GLOGTRC("T :", "new");
    EXPECT_EQ(kvtest::ReadFile(TracePath()), "old\r\nT :new\r\n");
}

TEST_F(TraceTest, FailingEvaluatorStepWritesItsTagAndFilledText) {
    Settings("TRACEFILE=" + TracePath().string() + "\r\n");
    EvlBcd a{}, b{}, out{};
    int16_t pa = 0, sa = 0, pb = 0, sb = 0;
    ASSERT_EQ(EVLCNVSTRTOBCD("12345", &a, &pa, &sa), 0);
    ASSERT_EQ(EVLCNVSTRTOBCD("1", &b, &pb, &sb), 0);
    // The result is allowed 3 digits with scale 0, and neither 12345 nor the sum 12346 fits, so
    // the step fails and leaves one line in the trace.
    EXPECT_EQ(EVLADDBCD(&a, pa, sa, &b, pb, sb, &out, 3, 0), kEvlExtendDigitLost);
    EXPECT_EQ(kvtest::ReadFile(TracePath()), "EvlAddBcd :EvlExtendDec failed -700\r\n");
}

TEST_F(TraceTest, UncreatableTraceFileTurnsTracingOffSilently) {
    Settings("TRACEFILE=" + (home() / "missing" / "t.trc").string() + "\r\n");
    GLOGTRC("T :", "lost");
    // With the folder in place the file could now be created. That it still does not appear shows
    // that the first failure turned tracing off, with no new try on each call.
    std::filesystem::create_directory(home() / "missing");
    GLOGTRC("T :", "still off");
    EXPECT_FALSE(std::filesystem::exists(home() / "missing" / "t.trc"));
}

TEST_F(TraceTest, MemoryTraceWritesEachMessageTwiceThenLineFeed) {
    Settings("MEMTRACE=" + MemPath().string() + "\r\n");
    void* p = nullptr;
    uint16_t h = 0;
    ASSERT_EQ(GALLOCMEM(10, &p, &h), 0);
    const std::string trace = kvtest::ReadFile(MemPath());
    const int task = GetCurrentTask();
    // This message ends in its own line feed, so writing it twice and adding one more gives two
    // lines and an empty one. The next message has none, so its two copies share a line.
    const std::string calling = "Calling: MemAlloc...,pid = " + std::to_string(task) + ", Size = 10\n";
    const std::string allocated = "Allocated at " + std::to_string(h) + " Size 10";
    // Searching backwards from position 0 can only match at the very start, so this means "begins
    // with".
    EXPECT_EQ(trace.rfind(calling + calling + "\n", 0), 0u) << trace;
    EXPECT_NE(trace.find(allocated + allocated + "\n"), std::string::npos) << trace;
    // Only the text up to the pointer is compared, as the address differs from run to run.
    EXPECT_NE(trace.find("Calling: MemLock..., pid = " + std::to_string(task) + " Handle=" + std::to_string(h) +
                         ",             Ptr = "),
              std::string::npos);
    ASSERT_EQ(GFREEMEM(&p, &h), 0);
    // Cuts off what the allocation wrote, so the checks below see only the lines added by
    // GFREEMEM.
    const std::string after = kvtest::ReadFile(MemPath()).substr(trace.size());
    const std::string unlocked = "pid = " + std::to_string(task) + " MemUnlok Successful\n";
    const std::string freed = "pid = " + std::to_string(task) + " MemFree Successful\n";
    EXPECT_NE(after.find(unlocked + unlocked + "\n"), std::string::npos) << after;
    EXPECT_NE(after.find(freed + freed + "\n"), std::string::npos) << after;
    // The memory trace is its own switch: the trace file stays off.
    EXPECT_FALSE(std::filesystem::exists(TracePath()));
}

TEST_F(TraceTest, MemoryTraceNamesNullHandleAndFreeMem) {
    Settings("MEMTRACE=" + MemPath().string() + "\r\n");
    void* p = nullptr;
    uint16_t h = 0;
    EXPECT_EQ(GFREEMEM(&p, &h), 0);
    EXPECT_EQ(kvtest::ReadFile(MemPath()).rfind("GFreeMem *pHnd is NULL", 0), 0u);
    ASSERT_EQ(ALLOCMEM(8, &p), 0);
    // Taken before the call, because FREEMEM sets p to null and the trace shows the address in
    // decimal.
    const long address = static_cast<long>(reinterpret_cast<intptr_t>(p));
    ASSERT_EQ(FREEMEM(&p), 0);
    const std::string trace = kvtest::ReadFile(MemPath());
    EXPECT_NE(trace.find("FreeMemFreeing memory at " + std::to_string(address) + "\n"), std::string::npos) << trace;
}

TEST_F(TraceTest, FreeMemOfNullTouchesNeitherMemoryNorTrace) {
    Settings("MEMTRACE=" + MemPath().string() + "\r\n");
    void* p = nullptr;
    EXPECT_EQ(FREEMEM(&p), 0);
    EXPECT_EQ(FREEMEM(nullptr), 0);
    // Even the file must be missing: with the memory trace on, a single message would have created
    // it.
    EXPECT_FALSE(std::filesystem::exists(MemPath()));
}

TEST(TraceFormat, FollowsTheWindowsFormatterRules) {
    struct Row {
        std::string got;
        const char* want;
    };
    char b[64];
    const char* volatile noText = nullptr;  // hidden from the format checker on purpose
    // Returns a copy, because all rows share the buffer b and each call overwrites the text before
    // it.
    auto f = [&](auto... args) {
        kvutl::testing::FormatTrace(b, sizeof b, args...);
        return std::string(b);
    };
    // Less obvious cases: the sign counts towards a zero-padded width, so -42 in %05d is -0042; #
    // adds no prefix to zero; a precision pads digits, so 5 in %.3d is 005; an unknown conversion
    // such as %q leaves just its letter.
    const Row rows[] = {
        {f("%d|%i|%u", -12, 7, 40000u), "-12|7|40000"},
        {f("[%5d][%-5d][%05d]", 42, 42, -42), "[   42][42   ][-0042]"},
        {f("%x %X %#x %#X", 255u, 255u, 255u, 0u), "ff FF 0xff 0"},
        {f("%ld %lu", -2147483648L, 4294967295UL), "-2147483648 4294967295"},
        {f("%c%c", 'o', 'k'), "ok"},
        {f("[%s][%.2s][%6s][%-4s]", "abc", "abc", "abc", "ab"), "[abc][ab][   abc][ab  ]"},
        {f("%.3d|%%|%q", 5), "005|%|q"},
        {f("%s", static_cast<const char*>(noText)), "(null)"},
    };
    for (const Row& r : rows) EXPECT_EQ(r.got, r.want);
}

TEST(TraceFormat, OutputIsBoundedAndTerminated) {
    char b[8];
    // Eight bytes hold 7 characters and the terminator. The result is the number stored, not the
    // 10 the full text would need, which is what snprintf would return.
    EXPECT_EQ(kvutl::testing::FormatTrace(b, sizeof b, "%s", "0123456789"), 7u);
    EXPECT_STREQ(b, "0123456");
}

TEST(Library, RegistersItsModuleAtLoad) { EXPECT_NE(GetModuleHandle(kUtlModuleName), 0); }

}  // namespace
