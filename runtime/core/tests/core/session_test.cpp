// Sessions: version check, connect and disconnect, references, the registry's
// handles and serials, the task check, the environment block and the modes
// with their project log.
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

#include "core_fixture.h"
#include "kv/rt_errors.h"
#include "kvlib/app.h"
#include "kvlib/objects.h"
#include "win/user.h"

namespace rttest {
namespace {

using SessionTest = CoreTest;

// A matching version (300) is accepted without a box. Asking for 301 gives the mismatch code and
// one box. The first call must leave the list empty, because box 0 is then read as the box of the
// second call.
TEST_F(SessionTest, CheckVersion) {
    EXPECT_EQ(KVCHECKVERSION(300), 0);
    EXPECT_TRUE(win::ShownBoxes().empty());
    EXPECT_EQ(KVCHECKVERSION(301), kRtErrVersionMismatch);
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    const win::ShownBox& box = win::ShownBoxes()[0];
    EXPECT_EQ(box.text, "Orvanta QOR Version Mismatch");
    EXPECT_EQ(box.caption, "Orvanta ZUB Error");
    EXPECT_EQ(box.owner, 0);
    EXPECT_EQ(box.style & MB_ICONMASK, MB_ICONSTOP);
    EXPECT_EQ(box.style & MB_TYPEMASK, MB_OK);
}

// KVCONNECT creates an application only when the calling task has none; a second call hands back
// the existing one.
TEST_F(SessionTest, ConnectTwiceGivesTheSameHandle) {
    RtHandle first = -1, second = -1;
    int32_t version = 0;
    EXPECT_EQ(KVCONNECT(&first, &version), 0);
    EXPECT_EQ(version, 0x03000000);
    // Nothing else is registered, so the application takes slot 0.
    EXPECT_EQ((first - kRtHandleBase) % kRtHandleSlots, 0);
    EXPECT_EQ(KVCONNECT(&second, &version), 0);
    EXPECT_EQ(second, first);
    EXPECT_EQ(KVGETAPPHAND(), first);
    // One disconnect ends the application although two connects succeeded, so connects are not
    // counted.
    EXPECT_EQ(KVDISCONNECT(first), 0);
    EXPECT_EQ(KVGETAPPHAND(), 0);
    // The handle is stale by now and gets the export's bad-handle code.
    EXPECT_EQ(KVDISCONNECT(first), kRtErrBadHandleDisconnect);
}

// A handle is the base plus serial times 100 plus slot. The first registration of a process has
// serial 0 and slot 0, which leaves the bare base, 147252.
TEST_F(SessionTest, ConnectInAFreshProcessGives147252) {
    // Serials move on with each registration in the process, so the number can be pinned only if
    // no test ran before this one and the base handle is not in use.
    if (RtHandleLookup(kRtHandleBase, kKindApplication) || ::testing::UnitTest::GetInstance()->test_to_run_count() > 1)
        GTEST_SKIP() << "needs a process of its own (CTest runs each test alone)";
    RtHandle handle = 0;
    int32_t version = 0;
    EXPECT_EQ(KVCONNECT(&handle, &version), 0);
    EXPECT_EQ(handle, 147252);
}

// KVADDREF creates the task's application when there is none, and the KVREMOVEREF that brings the
// count to 0 destroys it. Both return the count after the change.
TEST_F(SessionTest, ReferencesCountUpAndDown) {
    EXPECT_EQ(KVREMOVEREF(), 0);  // no application: nothing changes
    EXPECT_EQ(KVGETAPPHAND(), 0);
    EXPECT_EQ(KVADDREF(), 1);
    RtHandle app = KVGETAPPHAND();
    EXPECT_NE(app, 0);
    EXPECT_EQ(KVADDREF(), 2);
    EXPECT_EQ(KVREMOVEREF(), 1);
    EXPECT_EQ(KVGETAPPHAND(), app);
    EXPECT_EQ(KVREMOVEREF(), 0);
    EXPECT_EQ(KVGETAPPHAND(), 0);
    // The application has also left the registry: the old number no longer resolves, not just the
    // task's current handle.
    EXPECT_EQ(RtHandleLookup(app, kKindApplication), nullptr);
}

// KVDISCONNECT destroys the application even with two references outstanding, unlike KVREMOVEREF,
// which waits for the count to reach 0.
TEST_F(SessionTest, DisconnectIgnoresReferences) {
    EXPECT_EQ(KVADDREF(), 1);
    EXPECT_EQ(KVADDREF(), 2);
    EXPECT_EQ(KVDISCONNECT(KVGETAPPHAND()), 0);
    EXPECT_EQ(KVGETAPPHAND(), 0);
}

// Level 1 is enough for the disconnect line. The app pointer must not be used after KVDISCONNECT,
// since the application it points to is gone.
TEST_F(SessionTest, DisconnectTracesWhenTracing) {
    CRtApplication* app = Connect();
    app->traceLevel = 1;
    KVDISCONNECT(KVGETAPPHAND());
    ASSERT_EQ(Traces().size(), 1u);
    EXPECT_EQ(Traces()[0], "Application disconnected");
}

// One row for each export. The exports differ in their parameters, so a captureless lambda adapts
// each one to a plain function taking only the handle.
struct BadHandleCase {
    const char* name;
    int16_t (*call)(RtHandle);
    int16_t expected;
};

// The codes are written as numbers, so renumbering a constant shows up here. The last two rows
// expect 0 because those exports have no code of their own: KVGETAPPENVPTR gives a null pointer,
// mapped to 0, and KVDESTROYOBJECT returns 0.
const BadHandleCase kBadHandleCases[] = {
    {"KVDISCONNECT", [](RtHandle h) { return KVDISCONNECT(h); }, -10652},
    {"KVSETAPPMODE", [](RtHandle h) { return KVSETAPPMODE(h, nullptr, 7); }, -10651},
    {"KVGETAPPMODE",
     [](RtHandle h) {
         int16_t m = 0;
         return KVGETAPPMODE(h, &m);
     },
     -10651},
    {"KVGETAPPENV",
     [](RtHandle h) {
         AppEnvBlock b{};
         return KVGETAPPENV(h, &b);
     },
     -10639},
    {"KVSETAPPENV",
     [](RtHandle h) {
         AppEnvBlock b{};
         return KVSETAPPENV(h, &b);
     },
     -10679},
    {"KVSETSTATUSWND", [](RtHandle h) { return KVSETSTATUSWND(h, 5); }, -10654},
    {"KVGETNAME",
     [](RtHandle h) {
         char b[100];
         return KVGETNAME(h, b, 100, 102, 0);
     },
     -10670},
    {"KVSETCUSTOMPROP", [](RtHandle h) { return KVSETCUSTOMPROP(h, "F", 0, 0, 0, 0, 0, 100); }, -10656},
    {"KVGETCUSTOMPROP",
     [](RtHandle h) {
         char t[10];
         int32_t l;
         return KVGETCUSTOMPROP(h, "F", 0, t, 10, &l, 100);
     },
     -10657},
    {"KVGETAPPENVPTR", [](RtHandle h) { return static_cast<int16_t>(KVGETAPPENVPTR(h) ? 1 : 0); }, 0},
    {"KVDESTROYOBJECT", [](RtHandle h) { return KVDESTROYOBJECT(h, 107); }, 0},
};

// A handle of another task, and handles that name nothing, get each export's
// bad-handle code with no box, no trace and no change.
TEST_F(SessionTest, BadHandlesGetEachExportsCode) {
    RtHandle mine = 0;
    CRtApplication* app = Connect(&mine);
    // Tracing and error boxes are both switched on, so that the silence checked at the end comes
    // from the handle check and not from quiet settings.
    app->traceLevel = 100;
    app->env.Flags = kAppFlagErrorBoxes;
    int32_t major = app->majorState;
    // These are zero, one below the base, the next slot (empty), the same slot with the next
    // serial, and a negative number. With mine at 147252 that makes 0, 147251, 147253, 147352 and
    // -5.
    std::vector<RtHandle> foreign = {0, kRtHandleBase - 1, mine + 1, mine + kRtHandleSlots, -5};
    for (const BadHandleCase& c : kBadHandleCases) {
        {
            // The other task lasts only for this block. The calls after it run as the owner again,
            // so they fail because of the handle and not because of the task.
            win::ScopedTask other(0x1234);
            EXPECT_EQ(c.call(mine), c.expected) << c.name << " from another task";
        }
        for (RtHandle h : foreign) EXPECT_EQ(c.call(h), c.expected) << c.name << " with " << h;
    }
    EXPECT_TRUE(win::ShownBoxes().empty());
    EXPECT_TRUE(Traces().empty());
    EXPECT_EQ(app->majorState, major);
    EXPECT_EQ(KVGETAPPHAND(), mine);
    EXPECT_EQ(app->env.Flags, kAppFlagErrorBoxes);
}

// Applications are kept per task: KVCONNECT under another task makes a second one, and
// KVGETAPPHAND answers with that of whichever task is calling.
TEST_F(SessionTest, EachTaskHasItsOwnApplication) {
    RtHandle mine = 0;
    Connect(&mine);
    RtHandle theirs = 0;
    {
        win::ScopedTask other(0x2345);
        int32_t version;
        EXPECT_EQ(KVCONNECT(&theirs, &version), 0);
        EXPECT_NE(theirs, mine);
        EXPECT_EQ(KVGETAPPHAND(), theirs);
    }
    EXPECT_EQ(KVGETAPPHAND(), mine);
    // The handle is live but belongs to the other task, so it is refused just like an unknown one
    // and their application stays.
    EXPECT_EQ(KVDISCONNECT(theirs), kRtErrBadHandleDisconnect);
    // Their application can be ended only while running as their task.
    win::ScopedTask other(0x2345);
    EXPECT_EQ(KVDISCONNECT(theirs), 0);
}

// Every task takes one slot, so 100 tasks fill the registry. This needs an empty registry at the
// start; one object left over would make the last connect of the loop fail.
TEST_F(SessionTest, HundredTasksFillTheRegistry) {
    std::vector<RtHandle> handles;
    for (HTASK task = 1; task <= kRtHandleSlots; ++task) {
        win::ScopedTask as(task);
        RtHandle h = 0;
        int32_t version;
        ASSERT_EQ(KVCONNECT(&h, &version), 0) << task;
        handles.push_back(h);
    }
    {
        win::ScopedTask as(kRtHandleSlots + 1);
        // Starts as -1 to show that a failed connect writes 0 to the caller's handle.
        RtHandle h = -1;
        int32_t version;
        EXPECT_EQ(KVCONNECT(&h, &version), kRtErrNoAppHandles);
        EXPECT_EQ(h, 0);
        // With no slot free, KVADDREF cannot create the application and returns 0 instead of a
        // count.
        EXPECT_EQ(KVADDREF(), 0);
        EXPECT_EQ(KVGETAPPHAND(), 0);
    }
    for (HTASK task = 1; task <= kRtHandleSlots; ++task) {
        // Each handle has to be released by the task that got it; the task check would refuse the
        // others.
        win::ScopedTask as(task);
        EXPECT_EQ(KVDISCONNECT(handles[task - 1]), 0);
    }
}

// Serials of a slot run 0..201 and start again; a stale handle is refused.
TEST_F(SessionTest, HandleSerialsWrapAfter201) {
    RtHandle previous = 0;
    bool sawLast = false, wrapped = false;
    // The bound is two full rounds, 404 connects. The slot may start at a later serial if earlier
    // tests used it, but even from serial 0 the wrap comes at the 203rd connect.
    for (int i = 0; i < 2 * (kRtHandleSerialLast + 1) && !wrapped; ++i) {
        RtHandle h = 0;
        int32_t version;
        ASSERT_EQ(KVCONNECT(&h, &version), 0);
        // Takes the handle apart again: 147352 is 100 above the base, which gives slot 0 and
        // serial 1.
        int32_t slot = (h - kRtHandleBase) % kRtHandleSlots;
        int32_t serial = (h - kRtHandleBase) / kRtHandleSlots;
        ASSERT_EQ(slot, 0);
        ASSERT_LE(serial, kRtHandleSerialLast);
        if (previous != 0) {
            int32_t before = (previous - kRtHandleBase) / kRtHandleSlots;
            EXPECT_EQ(serial, before == kRtHandleSerialLast ? 0 : before + 1);
            if (before == kRtHandleSerialLast) wrapped = true;
            // The slot is occupied again, but by a newer serial, so the handle of the round before
            // must not resolve to the new application.
            EXPECT_EQ(RtAppFromHandle(previous), nullptr);
        }
        if (serial == kRtHandleSerialLast) {
            sawLast = true;
            // Serial 201 times 100 slots is 20100, so 167352 is the highest handle slot 0 gives
            // out.
            EXPECT_EQ(h, 147252 + 20100);
        }
        if (wrapped) {
            // After the wrap the slot starts over at the base, so a handle number is unique only
            // within one round of 202 serials.
            EXPECT_EQ(h, 147252);
        }
        // Frees slot 0, so that the next connect takes the same slot with the next serial.
        ASSERT_EQ(KVDISCONNECT(h), 0);
        previous = h;
    }
    EXPECT_TRUE(sawLast);
    EXPECT_TRUE(wrapped);
}

TEST_F(SessionTest, EnvironmentBlockAfterConnect) {
    RtHandle h = 0;
    Connect(&h);
    AppEnvBlock block;
    // The fill makes a field that KVGETAPPENV leaves unwritten visible, which matters most for the
    // reserved bytes checked below.
    std::memset(&block, 0xAB, sizeof block);
    EXPECT_EQ(KVGETAPPENV(h, &block), 0);
    EXPECT_EQ(block.AppHandle, h);
    EXPECT_EQ(block.Flags, kAppFlagErrorBoxes);
    EXPECT_EQ(block.DesignMode, 1);
    EXPECT_EQ(block.LanguageId, 0);
    EXPECT_EQ(block.UID, 0);
    EXPECT_EQ(block.StatusWindow, 0);
    EXPECT_EQ(block.HostValue, 0);
    for (uint8_t b : block.Reserved) EXPECT_EQ(b, 0);
    const DesignMetrics* metrics = block.Metrics;  // a packed field: read, never bound
    EXPECT_EQ(metrics, nullptr);
    EXPECT_EQ(block.ProjectFile[0], 0);
    EXPECT_EQ(block.HelpPath[0], 0);
    EXPECT_EQ(KVGETAPPENVPTR(h)->AppHandle, h);
    int16_t mode = -1;
    EXPECT_EQ(KVGETAPPMODE(h, &mode), 0);
    EXPECT_EQ(mode, 1);
    // A null result pointer is accepted and the call still succeeds.
    EXPECT_EQ(KVGETAPPMODE(h, nullptr), 0);
}

// KVSETAPPENV takes over the caller's block except for the handle. The application also keeps a
// design mode outside the block, and that one has to follow.
TEST_F(SessionTest, SetAppEnvKeepsTheHandleAndFollowsDesignMode) {
    RtHandle h = 0;
    CRtApplication* app = Connect(&h);
    EXPECT_EQ(app->designMode, 1);
    AppEnvBlock block{};
    // A zero here must not replace the registered handle.
    block.AppHandle = 0;
    block.DesignMode = 0;
    block.Flags = 0x0FFF0004;
    block.HostValue = 77;
    std::strcpy(block.HelpPath, "/help");
    EXPECT_EQ(KVSETAPPENV(h, &block), 0);
    EXPECT_EQ(KVGETAPPENVPTR(h)->AppHandle, h);
    EXPECT_EQ(app->designMode, 0);
    EXPECT_EQ(KVGETAPPENVPTR(h)->HostValue, 77);
    EXPECT_STREQ(KVGETAPPENVPTR(h)->HelpPath, "/help");
    int16_t mode = 0;
    KVGETAPPMODE(h, &mode);
    // KVGETAPPMODE returns only the low bits of the flags: 0x0FFF0004 reads as 4.
    EXPECT_EQ(mode, 4);
    EXPECT_EQ(KVSETSTATUSWND(h, 0x1234), 0);
    EXPECT_EQ(KVGETAPPENVPTR(h)->StatusWindow, 0x1234);
}

TEST_F(SessionTest, SetModeWithoutProjectSetsFlagsOnly) {
    RtHandle h = 0;
    CRtApplication* app = Connect(&h);
    struct Case {
        int16_t mode;
        uint32_t flags;
        uint32_t runtime;
    };
    // Bits 0 to 2 of the mode go to the environment flags; 0x20 and 0x40 become 0x80 and 0x100 in
    // the runtime flags, beside a constant 0x10. The order matters: the last row expects 0x110
    // without the 0x80 of the row before, so the runtime flags are rebuilt on each call.
    for (Case c : {Case{7, 7, 0x10}, Case{1, 1, 0x10}, Case{2, 2, 0x10}, Case{4, 4, 0x10}, Case{0, 0, 0x10},
                   Case{0x20, 0, 0x90}, Case{0x40 | 1, 1, 0x110}}) {
        EXPECT_EQ(KVSETAPPMODE(h, nullptr, c.mode), 0);
        EXPECT_EQ(app->env.Flags & 7, c.flags) << c.mode;
        EXPECT_EQ(app->runtimeFlags, c.runtime) << c.mode;
        EXPECT_FALSE(app->LogOpen());
    }
    app->env.Flags |= 0x10000;  // bits of the callers stay
    KVSETAPPMODE(h, "", 2);
    // The low bits are replaced, not added to: the 1 left by the last case is gone and only the 2
    // and the caller's 0x10000 remain.
    EXPECT_EQ(app->env.Flags, 0x10002u);
}

// The log's name is the project path with its last extension replaced by .log, or with .log added
// if there is none. A dot in a directory name does not count: A.B/ORDERS becomes A.B/ORDERS.log.
TEST_F(SessionTest, SetModeWithProjectWritesTheLog) {
    RtHandle h = 0;
    CRtApplication* app = Connect(&h);
    std::filesystem::create_directories(tmp() / "A.B");
    struct Case {
        std::string project;
        std::string log;
    };
    std::vector<Case> cases = {
        {(tmp() / "orders.ext").string(), (tmp() / "orders.log").string()},
        {(tmp() / "A.B" / "ORDERS").string(), (tmp() / "A.B" / "ORDERS.log").string()},
        {(tmp() / "two.dots.vtp").string(), (tmp() / "two.dots.log").string()},
        {(tmp() / "plain").string(), (tmp() / "plain.log").string()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KVSETAPPMODE(h, c.project.c_str(), 1), 0);
        EXPECT_TRUE(app->LogOpen());
        // The 0x10 of every mode call plus 0x04, which is absent when no project is given.
        EXPECT_EQ(app->runtimeFlags, 0x14u);
        EXPECT_STREQ(app->projectFile.c_str(), c.project.c_str());
    }
    // Each call closed the log before: every file holds its one line.
    KVSETAPPMODE(h, nullptr, 1);
    EXPECT_FALSE(app->LogOpen());
    for (const Case& c : cases) EXPECT_EQ(kvtest::ReadFile(c.log), "\n Application connected \n ") << c.log;

    EXPECT_EQ(KVSETAPPMODE(h, cases[0].project.c_str(), 8), 0);
    // Mode 8 adds 0x01 to the 0x14 of a call with a project.
    EXPECT_EQ(app->runtimeFlags, 0x15u);
}

// LogOpen reports that a log was asked for, not that its stream works. KVSETAPPMODE still returns
// 0 when the directory is missing, and the later call without a project has to close a log whose
// stream never opened.
TEST_F(SessionTest, LogThatCannotBeOpenedStillCountsAsOpen) {
    RtHandle h = 0;
    CRtApplication* app = Connect(&h);
    std::string project = (tmp() / "missing" / "dir" / "p.vtp").string();
    EXPECT_EQ(KVSETAPPMODE(h, project.c_str(), 0), 0);
    EXPECT_TRUE(app->LogOpen());
    EXPECT_FALSE(app->log.is_open());
    EXPECT_EQ(KVSETAPPMODE(h, nullptr, 0), 0);
}

// Disconnecting without a closing mode call must still leave the complete line in the file.
TEST_F(SessionTest, DestroyClosesTheLog) {
    RtHandle h = 0;
    Connect(&h);
    std::string project = (tmp() / "closing.vtp").string();
    KVSETAPPMODE(h, project.c_str(), 0);
    EXPECT_EQ(KVDISCONNECT(h), 0);
    EXPECT_EQ(kvtest::ReadFile(tmp() / "closing.log"), "\n Application connected \n ");
}

TEST_F(SessionTest, ApplicationStartsAsTheParts) {
    RtHandle h = 0;
    CRtApplication* app = Connect(&h);
    // The name is padded with blanks to eight characters, and the dump prints it with them.
    EXPECT_STREQ(app->typeText, "AP      ");
    EXPECT_EQ(app->owner, app);
    EXPECT_EQ(app->interfaceVersion, 300);
    EXPECT_EQ(app->traceLevel, 0);
    // A connection by itself counts no reference.
    EXPECT_EQ(app->refs, 0);
    EXPECT_EQ(app->CheckTask(), 0);
    win::ScopedTask other(0x3456);
    // CheckTask compares the application's task with the current one, so the same object passes
    // above and fails here.
    EXPECT_EQ(app->CheckTask(), -1);
}

// Records the argument in a static member because the factory hands its instance to the
// application, out of the test's reach. -1 means the method was not called.
class CountingTable : public RtMemVarTable {
public:
    void DefineSystemVariables(int16_t enable) override { defined = enable; }
    static inline int16_t defined = -1;
};

TEST_F(SessionTest, NewApplicationDefinesSystemVariables) {
    CountingTable::defined = -1;
    // The factory has to be in place before Connect, since the table is made along with the
    // application.
    ActionServices().newMemVarTable = []() -> std::unique_ptr<RtMemVarTable> {
        return std::make_unique<CountingTable>();
    };
    CRtApplication* app = Connect();
    ASSERT_NE(app->memVars, nullptr);
    EXPECT_EQ(CountingTable::defined, 1);
}

// KVVERIFYHANDLE accepts stream handles only. A valid application handle, and the stream's own
// slot with the next serial, both get the stream code.
TEST_F(SessionTest, VerifyHandle) {
    RtHandle h = 0;
    CRtApplication* app = Connect(&h);
    EXPECT_EQ(KVVERIFYHANDLE(h), kRtErrBadStreamHandle);
    auto* stream = new TestStream();
    stream->owner = app;
    RtHandle sh = RtHandleRegister(stream);
    app->streams.Add("S1", stream);
    EXPECT_EQ(KVVERIFYHANDLE(sh), 0);
    EXPECT_EQ(KVVERIFYHANDLE(sh + kRtHandleSlots), kRtErrBadStreamHandle);
}

TEST_F(SessionTest, SqlStatementBoxAndRecordCounts) {
    RtHandle h = 0;
    CRtApplication* app = Connect(&h);
    app->ShowSqlStatement("SELECT 1");
    EXPECT_TRUE(win::ShownBoxes().empty());  // bit 1 is off
    KVSETAPPMODE(h, nullptr, 2);
    app->ShowSqlStatement("SELECT 1");
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    EXPECT_EQ(win::ShownBoxes()[0].text, "SELECT 1");
    EXPECT_EQ(win::ShownBoxes()[0].caption, "BVN  SQL statement");
    EXPECT_EQ(win::ShownBoxes()[0].style, MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);

    struct Case {
        int32_t count;
        const char* text;
    };
    // Only 1 takes the singular, 0 is written as a plural, and -1 means no count, so the text
    // stays as it was.
    for (Case c : {Case{0, "Q: 0 records"}, Case{1, "Q: 1 record"}, Case{25, "Q: 25 records"}, Case{-1, "Q:"}}) {
        TextBuf buf;
        TextBufSet(&buf, "Q:");
        app->ShowRecordCount(&buf, c.count);
        EXPECT_STREQ(buf.c_str(), c.text);
    }
}

TEST_F(SessionTest, DumpWritesTheApplicationsState) {
    RtHandle h = 0;
    CRtApplication* app = Connect(&h);
    std::strcpy(app->env.ProjectFile, "/p/orders.vtp");
    app->majorState = 3;
    app->SetProperty("Colour", "red");
    std::ostringstream out;
    app->Dump(&out, 1);
    std::string text = out.str();
    // A search backwards limited to position 0 is a prefix test: the dump must start with this
    // text.
    EXPECT_EQ(text.rfind(" ------- APPLICATION ------------------  \n nameID - AP      \n PROPERTIES............. "
                         "\nColour  red",
                         0),
              0u);
    EXPECT_NE(text.find(" ------- APPLICATION ------------------  Memory and resource usage \n memory refcnt = "),
              std::string::npos);
    EXPECT_NE(
        text.find(" \n handle = " + std::to_string(h) + ", pid =" + std::to_string(app->task) +
                  "\n majorstate = 3 minorstate = 0 flags = 0X00000000\n ProjectFile = /p/orders.vtp\n HelpPath = "),
        std::string::npos);
}

// A top-level window of a class of the test's own, standing for the status
// window and the window with the focus.
HWND MakeWindow() {
    // A window class can be registered only once under a name in a process, so the result is
    // remembered. After a failure the next call tries again.
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "RtCoreTestWindow";
        registered = RegisterClass(&wc) != 0;
    }
    return CreateWindow("RtCoreTestWindow", "", 0, 0, 0, 100, 20, 0, 0, 0, nullptr);
}

// The count is added to the caller's text whether or not the window is used; only showing it
// depends on mode bit 2.
TEST_F(SessionTest, StatusWindowShowsRecordCounts) {
    RtHandle h = 0;
    CRtApplication* app = Connect(&h);
    HWND status = MakeWindow();
    ASSERT_NE(status, 0);
    KVSETSTATUSWND(h, status);
    TextBuf buf;
    TextBufSet(&buf, "ORDERS:");
    app->ShowRecordCount(&buf, 3);
    char text[64] = "";
    GetWindowText(status, text, sizeof text);
    EXPECT_STREQ(text, "");  // bit 2 is off
    KVSETAPPMODE(h, nullptr, 4);
    // Adds nothing to the text, so the window shows the "3 records" that the first call had
    // already put into the buffer.
    app->ShowRecordCount(&buf, -1);
    GetWindowText(status, text, sizeof text);
    EXPECT_STREQ(text, "ORDERS: 3 records");
    DestroyWindow(status);
}

TEST_F(SessionTest, FocusWindowOwnsTheBoxAndGetsTheFocusBack) {
    RtHandle h = 0;
    CRtApplication* app = Connect(&h);
    HWND window = MakeWindow();
    ASSERT_NE(window, 0);
    SetFocus(window);
    // Mode 3 is bit 0 for error boxes plus bit 1 for statement boxes; the test needs both kinds.
    KVSETAPPMODE(h, nullptr, 3);
    app->ShowSqlStatement("SELECT 2");
    EXPECT_EQ(GetFocus(), window);
    RtReportError(app, -10651);
    ASSERT_EQ(win::ShownBoxes().size(), 2u);
    // Box 0 is the statement, so the error is box 1.
    EXPECT_EQ(win::ShownBoxes()[1].owner, window);
    EXPECT_EQ(win::ShownBoxes()[1].style, MB_OKCANCEL | MB_ICONSTOP);
    DestroyWindow(window);
}

}  // namespace
}  // namespace rttest
