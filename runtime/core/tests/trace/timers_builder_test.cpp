// Named timers and their report, and the builder library loaded with a use
// count for the applications that ask for the query builder.
#include <cstring>
#include <filesystem>

#include "kvcommon/builder_lib.h"
#include "kvcommon/named_timers.h"
#include "trace_fixture.h"

namespace tracetest {
namespace {

// The timers live in one table that is reached through a global function. TearDown frees it, so
// each test starts again at index 0.
class NamedTimers : public TraceTest {
protected:
    void TearDown() override {
        NamedTimerTableFree();
        TraceTest::TearDown();
    }
    // Gives an empty name when there is no table. The index must be one that NamedTimerStart gave
    // out, not -1.
    std::string EntryName(int32_t index) {
        const NamedTimerTable* t = NamedTimerTableGet();
        return t ? std::string(t->entries[index].name) : std::string();
    }
};

// The first part is cut to 16 characters, then a hyphen and the second part follow until the name
// has 18. "Connect-" takes 8 and leaves 10 for "MyDataSour"; a first part of 16 leaves just one. A
// null second part still gets the hyphen.
TEST_F(NamedTimers, NamesAreCutAsTheTableKeepsThem) {
    struct Case {
        const char* first;
        const char* second;
        const char* name;
    } cases[] = {
        {"Connect", "MyDataSource", "Connect-MyDataSour"},
        {"SQLDriverConnect", "DriverConnect", "SQLDriverConnect-D"},
        {"ABCDEFGHIJKLMNOPQRS", "x", "ABCDEFGHIJKLMNOP-x"},
        {"Fetch", nullptr, "Fetch-"},
    };
    for (const Case& c : cases) {
        NamedTimer timer;
        NamedTimerStart(c.first, c.second, &timer);
        ASSERT_GE(timer.index, 0);
        EXPECT_EQ(EntryName(timer.index), c.name);
        EXPECT_LE(std::strlen(c.name), kNamedTimerNameMax);
    }
}

TEST_F(NamedTimers, TheTableKeeps1199TimersAndTheLastGetsMinusOne) {
    NamedTimer timer;
    // One timer more than fits: numbers 0 to 1198 are given in order, and the last start gets -1
    // without touching the count.
    for (int i = 0; i < 1200; ++i) {
        NamedTimerStart("t", nullptr, &timer);
        if (i < 1199) {
            ASSERT_EQ(timer.index, i);
        }
    }
    EXPECT_EQ(timer.index, -1);
    NamedTimerStop(timer);  // ignored
    EXPECT_EQ(NamedTimerTableGet()->count, 1199);
}

// The first timer runs from the start and the second from 250; both stop at 290. That gives 290
// and 40.
TEST_F(NamedTimers, StopStoresTheElapsedTicksAndEnumFindsThem) {
    NamedTimer a, b;
    NamedTimerStart("Open", "Orders", &a);
    Advance(250);
    NamedTimerStart("Fetch", "Orders", &b);
    Advance(40);
    NamedTimerStop(a);
    NamedTimerStop(b);
    int32_t ms = 0;
    // The name is found in spite of its case and of the text after it: "open-orders" agrees with
    // the stored name and the rest is ignored.
    char name[32] = "open-orders and more";
    EXPECT_EQ(NamedTimerEnum(name, 0, &ms), 0);
    EXPECT_EQ(ms, 290);
    char none[kNamedTimerNameSize] = "Close";
    EXPECT_EQ(NamedTimerEnum(none, 0, &ms), -1);
    // An empty name matches every timer, and the found name is written into the buffer. The second
    // argument starts the search with 0 and goes on from the last hit with 1.
    char walk[kNamedTimerNameSize] = "";
    ASSERT_EQ(NamedTimerEnum(walk, 0, &ms), 0);
    EXPECT_STREQ(walk, "Open-Orders");
    // The buffer now holds the name just found. It must be emptied, or the next call would search
    // for that name.
    walk[0] = '\0';
    ASSERT_EQ(NamedTimerEnum(walk, 1, &ms), 0);
    EXPECT_STREQ(walk, "Fetch-Orders");
    EXPECT_EQ(ms, 40);
    walk[0] = '\0';
    // Two timers have been given out, so going on once more finds none. The argument is 1 again,
    // which shows that it is no index.
    EXPECT_EQ(NamedTimerEnum(walk, 1, &ms), -1);
}

// One timer is stopped and one still runs. The first is reported with its time, the other as open.
// The report empties the table but keeps it.
TEST_F(NamedTimers, ReportWritesEveryEntryToTheTraceAndEmptiesTheTable) {
    CRtApplication* app = Connect(1);
    NamedTimer stopped, open;
    NamedTimerStart("Open", "Orders", &stopped);
    Advance(12);
    NamedTimerStop(stopped);
    NamedTimerStart("Connect", "MyDataSource", &open);
    NamedTimerReport(nullptr);
    auto records = StoreRecords(app);
    // The header of the trace comes first, so the two timers are records 1 and 2.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1], Record("002", 1, "0:timer--> Open-Orders  12  ms"));
    EXPECT_EQ(records[2], Record("002", 2, "0:timer--> Connect-MyDataSour  <Open Timer>"));
    ASSERT_NE(NamedTimerTableGet(), nullptr);
    EXPECT_EQ(NamedTimerTableGet()->count, 0);

    // Disconnect reports and frees the table.
    NamedTimerStart("Last", nullptr, &open);
    KVDISCONNECT(handle_);
    EXPECT_EQ(NamedTimerTableGet(), nullptr);
}

// The report that KVDISCONNECT writes outlives the application: in the trace
// file when one is set, else in the project log, else in a file of the
// settings folder whose path the trace names.
TEST_F(NamedTimers, TheReportAtDisconnectCanBeReadAfterwards) {
    // The loop takes the places from the last resort to the first choice. `expected` starts as the
    // file in the settings folder and is changed when a setting points elsewhere.
    enum class Place { SettingsFolder, ProjectLog, TraceFile };
    for (Place place : {Place::SettingsFolder, Place::ProjectLog, Place::TraceFile}) {
        SCOPED_TRACE(static_cast<int>(place));
        std::filesystem::path expected = home() / kTimerReportFile;
        if (place == Place::TraceFile) {
            expected = tmp() / "kvutl.trc";
            // The settings must be on disk before Connect, so that the application finds them.
            WriteSettingsFile("quvo.ini", "[SETTINGS]\nTRACEFILE=" + expected.string() + "\n");
        }
        CRtApplication* app = Connect(1);
        ASSERT_NE(app, nullptr);
        if (place == Place::ProjectLog) {
            // This needs the handle and therefore comes after Connect. The log takes the project's
            // name with the extension changed: proj.kvp gives proj.log.
            ASSERT_EQ(KVSETAPPMODE(handle_, (tmp() / "proj.kvp").string().c_str(), 0), 0);
            expected = tmp() / "proj.log";
        }
        NamedTimer timer;
        NamedTimerStart("Open", "Orders", &timer);
        Advance(25);
        NamedTimerStop(timer);
        ASSERT_EQ(KVDISCONNECT(handle_), 0);
        std::string kept = kvtest::ReadFile(expected);
        EXPECT_NE(kept.find("timer--> Open-Orders  25  ms\r\n"), std::string::npos) << expected << ": " << kept;
        // Both files go before the next round, so that an old report or setting cannot decide its
        // result.
        std::filesystem::remove(expected);
        std::filesystem::remove(home() / "quvo.ini");
    }
}

using BuilderLibrary = TraceTest;

template <typename F>
F Entry(const char* name) {
    // Looked up anew on each use, because the library comes and goes within a test. It must be
    // loaded at that moment, and the type `F` has to fit the entry, as the cast checks nothing.
    return reinterpret_cast<F>(GetProcAddress(GetModuleHandle("KVBLD30"), name));
}

// Two counts are kept apart: the module is loaded once, with a usage of 1, while the library's own
// count has one for each application, 2 here. The module goes when that count reaches 0.
TEST_F(BuilderLibrary, TwoApplicationsLoadItOnceAndTheLastFreesIt) {
    ASSERT_EQ(GetModuleHandle("KVBLD30"), 0);
    RtHandle apps[2] = {0, 0};
    const HTASK tasks[2] = {0x0301, 0x0302};
    for (int i = 0; i < 2; ++i) {
        // KVQBERUN takes no application handle, so it works for the application of the current
        // task. Each one is connected and used under its own task.
        win::ScopedTask task(tasks[i]);
        int32_t version = 0;
        ASSERT_EQ(KVCONNECT(&apps[i], &version), 0);
        if (i == 0) {
            ASSERT_EQ(KVQBERUN(1, 2, nullptr, 0, nullptr, 8, 9, nullptr, 12, 13), 0);
        } else {
            // This entry exists only because the first application has already loaded the library.
            // The 7 then has to come back through KVQBERUN.
            Entry<void (*)(int16_t)>("KVBLD_SETRESULT")(7);
            EXPECT_EQ(KVQBERUN(13, 12, nullptr, 0, nullptr, 6, 5, nullptr, 2, 1), 7);
        }
    }
    HINSTANCE module = GetModuleHandle("KVBLD30");
    ASSERT_NE(module, 0);
    EXPECT_EQ(BuilderLibModule(), module);
    EXPECT_EQ(GetModuleUsage(module), 1);
    EXPECT_EQ(BuilderLibUseCount(), 2);
    EXPECT_EQ(Entry<int32_t (*)()>("KVBLD_CALLCOUNT")(), 2);
    // The call is noted with its numbers only; the pointers are left out, and the third number is
    // the buffer's size.
    EXPECT_STREQ(Entry<const char* (*)()>("KVBLD_LASTCALL")(), "QBE_Run(13,12,0,6,5,2,1)");

    {
        win::ScopedTask task(tasks[0]);
        EXPECT_EQ(KVDISCONNECT(apps[0]), 0);
    }
    // The first disconnect lowers the count from 2 to 1 and the module stays where it was.
    EXPECT_EQ(GetModuleHandle("KVBLD30"), module);
    EXPECT_EQ(BuilderLibUseCount(), 1);
    {
        win::ScopedTask task(tasks[1]);
        EXPECT_EQ(KVDISCONNECT(apps[1]), 0);
    }
    EXPECT_EQ(GetModuleHandle("KVBLD30"), 0);
    EXPECT_EQ(BuilderLibUseCount(), 0);
}

TEST_F(BuilderLibrary, NoApplicationMeansMinusOneAndNothingLoaded) {
    win::ScopedTask task(0x0303);
    // The 9 is there to be overwritten: the call sets the handle to 0 even when it fails.
    HGLOBAL query = 9;
    EXPECT_EQ(KVQBERUN(1, 2, nullptr, 0, nullptr, 8, 9, &query, 12, 13), -1);
    EXPECT_EQ(query, 0);
    EXPECT_EQ(GetModuleHandle("KVBLD30"), 0);
    EXPECT_EQ(BuilderLibUseCount(), 0);
}

TEST_F(BuilderLibrary, AMissingLibraryLeavesEveryEntryNull) {
    BuilderProcs procs;
    BuilderLibLoad("KVNOSUCHBLD.DLL", &procs);
    EXPECT_EQ(procs.qbeRun, nullptr);
    EXPECT_EQ(procs.generateZubRpt, nullptr);
    EXPECT_EQ(BuilderLibUseCount(), 0);
    // A free without a successful load leaves the count at 0 and does not take it below.
    BuilderLibFree();
    EXPECT_EQ(BuilderLibUseCount(), 0);
}

TEST_F(BuilderLibrary, TheStandInAnswersEverySixEntries) {
    BuilderProcs procs;
    // Loaded directly, without an application, so the single BuilderLibFree at the end must be
    // enough to unload it.
    BuilderLibLoad(kBuilderLibFile, &procs);
    ASSERT_NE(procs.qbeRun, nullptr);
    ASSERT_NE(procs.getTriggerInfo, nullptr);
    ASSERT_NE(procs.generateDefaultForm, nullptr);
    ASSERT_NE(procs.generateVcDefaultForm, nullptr);
    ASSERT_NE(procs.generateZubDefaultForm, nullptr);
    ASSERT_NE(procs.generateZubRpt, nullptr);
    auto last = Entry<const char* (*)()>("KVBLD_LASTCALL");
    char buffer[130] = "";
    procs.generateDefaultForm(5, buffer, sizeof buffer, 77);
    EXPECT_STREQ(last(), "GenerateDefaultForm(5,130,77)");
    // The entry hands out a memory block through `result`, and the caller frees it.
    HGLOBAL result = 0;
    EXPECT_EQ(procs.getTriggerInfo(5, 147253, nullptr, 0, nullptr, &result), 0);
    EXPECT_NE(result, 0);
    EXPECT_EQ(GlobalFree(result), 0);
    BuilderLibFree();
    EXPECT_EQ(GetModuleHandle("KVBLD30"), 0);
}

// The query builder's text comes back in a movable block and its path in the
// caller's buffer, cut to the buffer's size.
TEST_F(BuilderLibrary, TheQueryTextAndPathComeBackAndALongPathIsCut) {
    win::ScopedTask task(0x0304);
    RtHandle app = 0;
    int32_t version = 0;
    ASSERT_EQ(KVCONNECT(&app, &version), 0);
    // The old text shows whether the buffer was written: it stays after the first run, which has
    // no query to return.
    char path[8] = "old";
    HGLOBAL query = 0;
    // Before the builder is loaded there is nothing to script: the first run loads it.
    EXPECT_EQ(KVQBERUN(3, 147300, path, sizeof path, "Sales", 0, 0, &query, 0, 0), 0);
    EXPECT_EQ(query, 0);
    EXPECT_STREQ(path, "old");
    // The answer can be set only after the first run has loaded the library. The path is longer
    // than the buffer on purpose.
    Entry<void (*)(const char*, const char*)>("KVBLD_SETQUERY")("SELECT * FROM Orders", "C:\\QRY\\ORDERS.QRY");
    EXPECT_EQ(KVQBERUN(3, 147300, path, sizeof path, "Sales", 0, 0, &query, 0, 0), 0);
    ASSERT_NE(query, 0);
    // The block is movable, so it has to be locked to be read and unlocked before it is freed.
    // Freeing it is the caller's part.
    auto* text = static_cast<const char*>(GlobalLock(query));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "SELECT * FROM Orders");
    GlobalUnlock(query);
    EXPECT_EQ(GlobalFree(query), 0);
    // The buffer's 8 bytes include the closing zero, which leaves 7 characters: "C:\QRY\".
    EXPECT_STREQ(path, "C:\\QRY\\");
    EXPECT_STREQ(Entry<const char* (*)()>("KVBLD_LASTCALL")(), "QBE_Run(3,147300,8,0,0,0,0)");
    // The builder was given the caller's own buffer, not a copy of it.
    EXPECT_EQ(Entry<const void* (*)()>("KVBLD_LASTBUFFER")(), path);
    EXPECT_EQ(KVDISCONNECT(app), 0);
}

}  // namespace
}  // namespace tracetest
