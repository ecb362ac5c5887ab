// The host operations on both roads, checked on the calls the Visual Basic
// host stand-in and the test host recorded: properties by name and by index,
// raw and as text, "BindList", standard names, unknown names, property names,
// messages, run modes, string handles and the property values of events.
#include <cstring>
#include <functional>

#include "application.h"
#include "control_services.h"
#include "entry_layer.h"
#include "host_fixture.h"
#include "kvlib/hostctl.h"
#include "kvlib/memory.h"
#include "rt_registry.h"

namespace hosttest {
namespace {

// One road to a control: the stand-in's text box, or the test host.
struct Road {
    // On the Visual Basic road this is the control's handle cast to a pointer; on the hosted road
    // it is the run block that TestHost::Block() gives.
    void* control;
    // Goes unchanged into the Host functions, where 0 picks the Visual Basic host's functions and
    // 1 the messages sent to the run block's host.
    int16_t hosted;
    kvtest::TestHost* host;  // the hosted road's
};

// What one road recorded: the stand-in's function numbers or the host's messages.
std::vector<uint16_t> Recorded(const Road& road) { return road.hosted ? road.host->Messages() : VbFunctions(); }

// Both records are emptied whatever the road. Rows also call this in the middle of a run, after a
// look-up whose calls must not count toward the expected list.
void ClearRecords(const Road& road) {
    vbhost::ClearCalls();
    if (road.host) road.host->ClearCalls();
}

// Gives both roads a control with the same text, "hello", so that one table of operations can run
// on either. "Text" has to be the first property added to the test host, because the cases expect
// to find it at index 0.
class HostOperations : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        vbText_ = Vb("ThunderTextBox", "txtName,bind='Orders'", "hello");
        host_.AddText("Text", "hello");
        host_.AddText("BindList", "");
        host_.AddNumber("MaxLength", 0);
    }
    kvtest::TestHost host_{"txt"};
    void* vbText_ = nullptr;
};

// Text that a text-form read handed back, freed the way each road frees it.
std::string TakeText(const Road& road, intptr_t value) {
    // Here the value is a string handle of the Visual Basic host. The text is copied before the
    // handle is freed, since the pointer from the dereference belongs to that handle.
    if (!road.hosted) {
        const char* text = HostDerefString(0, value);
        std::string copy = text ? text : "";
        HostFreeString(0, value);
        return copy;
    }
    // On this road the value is the address of a memory block of the binding, so it is freed as
    // memory and leaves no call in the host's record.
    void* block = reinterpret_cast<void*>(value);
    std::string copy = block ? static_cast<const char*>(block) : "";
    KVFREEMEMORY(&block, 0);
    return copy;
}

// Runs the whole table on the Visual Basic road and then on the hosted one. The rows of a road
// share one control and build on each other: one row writes 40 or "typed" and a later one reads it
// back, so a row cannot be moved or dropped without looking at those after it.
TEST_F(HostOperations, EveryOperationOnBothRoads) {
    const Road roads[] = {{vbText_, 0, nullptr}, {host_.Block(), 1, &host_}};
    struct Row {
        const char* what;
        std::function<int16_t(const Road&)> run;
        // The plain return value, which for a find is the property's index: "Text" is 12 on the
        // Visual Basic road and 0 on the test host.
        int16_t vbResult;
        std::vector<uint16_t> vbCalls;
        int16_t hostedResult;
        std::vector<uint16_t> hostedCalls;
        // Looks at the effect on the control itself; null where the result and the recorded calls
        // say enough.
        std::function<void(const Road&)> check;
    };
    // A look-up by name shows on the Visual Basic road as one request for the control's model,
    // made ahead of the property call. The hosted road sends KVHOSTMSG_PROPERTYID at the same
    // place, so operations by name record two calls and those by index one.
    const uint16_t find = kVbControlModel;
    const std::vector<Row> rows = {
        {"find ignores case",
         [](const Road& r) { return HostFindProperty(r.control, "tExT", nullptr, r.hosted); },
         12,
         {find},
         0,
         {KVHOSTMSG_PROPERTYID},
         nullptr},
        {"set raw by name",
         [](const Road& r) { return HostSetPropertyByName(r.control, "MaxLength", 40, r.hosted, true); },
         0,
         {find, kVbSetProperty},
         0,
         {KVHOSTMSG_PROPERTYID, KVHOSTMSG_SETPROPERTY},
         nullptr},
        {"get raw by name",
         [](const Road& r) {
             // Starts at 0 so that the 40 can only come from the control, where the row before
             // this one put it.
             intptr_t value = 0;
             int16_t rc = HostGetPropertyByName(r.control, "MaxLength", &value, r.hosted, true);
             EXPECT_EQ(value, 40);
             return rc;
         },
         0,
         {find, kVbGetProperty},
         0,
         {KVHOSTMSG_PROPERTYID, KVHOSTMSG_GETPROPERTY},
         nullptr},
        {"set text by index",
         [](const Road& r) {
             int16_t index = HostFindProperty(r.control, "Text", nullptr, r.hosted);
             // Drops the call the look-up made, so that the record holds the write by index alone.
             ClearRecords(r);
             return HostSetProperty(r.control, index, reinterpret_cast<intptr_t>("typed"), r.hosted, false);
         },
         0,
         {kVbSetProperty},
         0,
         {KVHOSTMSG_SETPROPERTYTEXT},
         [](const Road& r) {
             if (r.hosted) {
                 EXPECT_EQ(r.host->Text("Text"), "typed");
             } else {
                 // Reads the window, which proves that the property write reached the real text
                 // box and not just a record of it.
                 char text[32] = "";
                 GetWindowText(vbhost::WindowOf(reinterpret_cast<intptr_t>(r.control)), text, sizeof text);
                 EXPECT_STREQ(text, "typed");
             }
         }},
        {"get text by index",
         [](const Road& r) {
             int16_t index = HostFindProperty(r.control, "Text", nullptr, r.hosted);
             ClearRecords(r);
             intptr_t value = 0;
             int16_t rc = HostGetProperty(r.control, index, &value, r.hosted, false);
             // TakeText runs inside the recorded stretch. That is why the Visual Basic list also
             // names the dereference and the free, while the hosted list has just the read.
             EXPECT_EQ(TakeText(r, value), "typed");
             return rc;
         },
         0,
         {kVbGetProperty, kVbDerefString, kVbFreeString},
         0,
         {KVHOSTMSG_GETPROPERTYTEXT},
         nullptr},
        {"BindList",
         [](const Road& r) {
             // The name is given in lower case on purpose. The hosted road hands it on as spelled
             // and the host matches it without regard to case; on the Visual Basic road the text
             // ends up in the control's Tag.
             return HostSetPropertyByName(r.control, "bindlist", reinterpret_cast<intptr_t>("bind='Parts'"), r.hosted,
                                          false);
         },
         0,
         {find, kVbSetProperty},
         0,
         {KVHOSTMSG_PROPERTYID, KVHOSTMSG_SETPROPERTYTEXT},
         [](const Road& r) {
             if (r.hosted) {
                 EXPECT_EQ(r.host->Calls()[0].text, "bindlist");
                 EXPECT_EQ(r.host->Text("BindList"), "bind='Parts'");
             } else {
                 EXPECT_EQ(vbhost::TagOf(reinterpret_cast<intptr_t>(r.control)), "bind='Parts'");
             }
         }},
        {"unknown name, get",
         [](const Road& r) {
             // 77 is a marker: a failed look-up must leave the caller's variable alone. The record
             // also shows that no read is tried after the failed look-up.
             intptr_t value = 77;
             int16_t rc = HostGetPropertyByName(r.control, "Nothing", &value, r.hosted, true);
             EXPECT_EQ(value, 77);
             return rc;
         },
         -1,
         {find},
         -1,
         {KVHOSTMSG_PROPERTYID},
         nullptr},
        {"unknown name, set",
         [](const Road& r) { return HostSetPropertyByName(r.control, "Nothing", 1, r.hosted, true); },
         -1,
         {find},
         -1,
         {KVHOSTMSG_PROPERTYID},
         nullptr},
        {"property name",
         [](const Road& r) {
             // The Visual Basic road answers 0 without asking the host and without touching the
             // buffer. A result of 0 is therefore no proof that a name was written, and a caller
             // has to fill the buffer beforehand.
             char buffer[kHostNameBufferSize] = "untouched";
             int16_t rc = HostGetPropertyName(r.control, 0, buffer, r.hosted);
             EXPECT_STREQ(buffer, r.hosted ? "Text" : "untouched");
             return rc;
         },
         0,
         {},
         0,
         {KVHOSTMSG_PROPERTYNAME},
         nullptr},
        {"message",
         [](const Road& r) {
             // The hosted answer is set by hand to 5. The text box reaches the same number by
             // itself, as its text is "typed" by now, which has five characters.
             if (r.host) r.host->answer = 5;
             return static_cast<int16_t>(HostSendControlMessage(r.hosted, r.control, WM_GETTEXTLENGTH, 0, 0));
         },
         5,
         {kVbSendMessage},
         5,
         {WM_GETTEXTLENGTH},
         nullptr},
        {"run mode 2",
         [](const Road& r) { return HostGetModeOf(r.hosted, r.control); },
         kHostModeRun,
         {kVbRunMode},
         kHostModeRun,
         {KVHOSTMSG_GETMODE},
         nullptr},
        {"run mode 1",
         [](const Road& r) {
             // The Visual Basic mode stays at design after this row. The later hosted pass still
             // sees run mode at first because it asks the test host, which has a mode of its own;
             // with the roads swapped, the "run mode 2" row would fail on the Visual Basic road.
             vbhost::SetRunMode(kHostModeDesign);
             if (r.host) r.host->runMode = kHostModeDesign;
             ClearRecords(r);
             return HostGetModeOf(r.hosted, r.control);
         },
         kHostModeDesign,
         {kVbRunMode},
         kHostModeDesign,
         {KVHOSTMSG_GETMODE},
         nullptr},
    };
    for (const Road& road : roads) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.what) + (road.hosted ? " (hosted)" : " (Visual Basic)"));
            ClearRecords(road);
            EXPECT_EQ(row.run(road), road.hosted ? row.hostedResult : row.vbResult);
            // Compared before the row's check runs, so that nothing the check does can add to the
            // record.
            EXPECT_EQ(Recorded(road), road.hosted ? row.hostedCalls : row.vbCalls);
            if (row.check) row.check(road);
        }
    }
}

TEST_F(HostOperations, StandardNamesAreFoundWithFlagWordOne) {
    void* check = Vb("ThunderCheckBox", "", "Paid");
    for (const char* name : {"Tag", "text", "Caption"}) {
        // "Caption" is asked of the check box, because a Visual Basic text box has a Text property
        // but no Caption.
        void* control = std::strcmp(name, "Caption") == 0 ? check : vbText_;
        uint32_t flags = 0;
        EXPECT_GE(HostFindProperty(control, name, &flags, 0), 0) << name;
        EXPECT_EQ(flags, kHostStandardFlags) << name;
    }
    // A property of the class's own carries its record's flags: a short.
    uint32_t flags = 0;
    EXPECT_GE(HostFindProperty(check, "Value", &flags, 0), 0);
    // Only the low byte is compared: it holds the data type, and the other bits of the record's
    // flags are left out.
    EXPECT_EQ(flags & 0xFF, kVbShort);
    // An empty name matches none of the table's empty places.
    flags = 0;
    EXPECT_EQ(HostFindProperty(check, "", &flags, 0), -1);
    // The flag word is written although the look-up failed. Callers must go by the returned index
    // and not by the flags.
    EXPECT_EQ(flags, kHostStandardFlags);
}

TEST_F(HostOperations, TheTagIsReadThroughAStringHandleThatIsFreed) {
    TextBuf tag;
    // Finds "Tag", reads it as a string handle, copies the text into the buffer and frees the
    // handle, in that order. The buffer's text stays valid afterwards because it is a copy.
    EXPECT_EQ(HostGetTagText(vbText_, &tag), 0);
    EXPECT_STREQ(tag.c_str(), "txtName,bind='Orders'");
    EXPECT_EQ(VbFunctions(), (std::vector<uint16_t>{kVbControlModel, kVbGetProperty, kVbDerefString, kVbFreeString}));
    // This control has an empty Tag, and the answer is the same -1 as for a Tag that cannot be
    // read. The caller cannot tell the two apart.
    EXPECT_EQ(HostGetTagText(Vb("ThunderTextBox"), &tag), -1);
    // A plain window is no control: its Tag cannot be read.
    EXPECT_EQ(HostGetTagText(nullptr, &tag), -1);
}

// Covers a null control and a zeroed run block, which has no host procedure to call. Messages and
// access by name answer -1 for both.
TEST_F(HostOperations, ANullRunBlockOrProcedureAnswersMinusOneAndLeavesResultsAlone) {
    PrsRunBlock bare{};
    for (void* control : {static_cast<void*>(nullptr), static_cast<void*>(&bare)}) {
        EXPECT_EQ(HostSendControlMessage(1, control, KVHOSTMSG_GETMODE, 0, 0), -1);
        intptr_t value = 99;
        // A raw read by index answers 0 even though nobody was there to answer. The untouched 99
        // is the only sign, so callers should set the variable before the call.
        EXPECT_EQ(HostGetProperty(control, 0, &value, 1, true), 0);
        EXPECT_EQ(value, 99);
        EXPECT_EQ(HostGetPropertyByName(control, "Text", &value, 1, false), -1);
        EXPECT_EQ(value, 99);
    }
}

TEST_F(HostOperations, StringHandlesOnBothRoads) {
    for (int16_t hosted : {0, 1}) {
        intptr_t handle = HostCreateString(hosted, vbText_, "abc");
        ASSERT_NE(handle, 0);
        EXPECT_STREQ(HostDerefString(hosted, handle), "abc");
        EXPECT_STREQ(HostLockString(hosted, handle), "abc");
        HostUnlockString(hosted, handle);
        // Counts before the free: exactly one string is alive, as a tagged block on the hosted
        // road and as a string of the Visual Basic host on the other. TearDown then expects both
        // counts to be 0.
        EXPECT_EQ(hosted ? GuardedBlocksWithTag(kMemTagHostString) : vbhost::LiveStrings(), 1);
        EXPECT_EQ(HostFreeString(hosted, handle), 0);
    }
    // The hosted road's handle is the text itself.
    intptr_t handle = HostCreateString(1, nullptr, "xyz");
    EXPECT_STREQ(reinterpret_cast<const char*>(handle), "xyz");
    HostFreeString(1, handle);
}

TEST_F(HostOperations, InstanceDataAndControlsOfWindows) {
    void* data = HostDerefControl(0, vbText_);
    ASSERT_NE(data, nullptr);
    // A second call gives the same address, so the instance data of a control is not made anew for
    // each request.
    EXPECT_EQ(HostDerefControl(0, vbText_), data);
    char extra[8] = "";
    host_.Block()->extra = extra;
    EXPECT_EQ(HostDerefControl(1, host_.Block()), extra);
    // The array is local to this test while host_ outlives it, so the run block must not keep its
    // address.
    host_.Block()->extra = nullptr;

    HWND window = vbhost::WindowOf(reinterpret_cast<intptr_t>(vbText_));
    CRtApplication* app = RtAppFromHandle(app_);
    ASSERT_NE(app, nullptr);
    // Through the application object, whose host type and object stand for a control's.
    app->hostType = 0;
    EXPECT_EQ(HostControlFromWindow(*app, window), vbText_);
    // The form is a window but not a control, so there is no control to give back.
    EXPECT_EQ(HostControlFromWindow(*app, form_), nullptr);
    app->hostType = 1;
    app->hostObject = host_.Block();
    // With a hosted object the window does not decide: it belongs to the text box, yet the answer
    // is the application's host object.
    EXPECT_EQ(HostControlFromWindow(*app, window), host_.Block());
    app->hostObject = nullptr;
    app->hostType = 0;
    EXPECT_EQ(VbControlCall(kVbPixelsToColWidth, 10, 0, 0, 0), 150);
}

TEST_F(HostOperations, ControlPropertiesGoByTheControlsOwnRoad) {
    CRtApplication* app = RtAppFromHandle(app_);
    ASSERT_NE(app, nullptr);
    void* check = Vb("ThunderCheckBox", "", "Paid");
    // The index is looked up once and then used for both the write and the read, as the functions
    // under test take an index and no name.
    int16_t value = HostFindProperty(check, "Value", nullptr, 0);
    app->hostObject = check;
    app->hostType = 0;
    EXPECT_EQ(HostSetControlProperty(*app, value, 1), 0);
    intptr_t state = 0;
    EXPECT_EQ(HostGetControlProperty(*app, value, &state), 0);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(SendMessage(vbhost::WindowOf(reinterpret_cast<intptr_t>(check)), BM_GETCHECK, 0, 0), 1);
    // Hosted: the host's raw messages, whatever the host answers.
    app->hostObject = host_.Block();
    app->hostType = 1;
    // With an index given, no KVHOSTMSG_PROPERTYID goes out. The record further down holds just
    // the raw write and the raw read, in this order.
    EXPECT_EQ(HostSetControlProperty(*app, 2, 12), 0);
    state = 0;
    EXPECT_EQ(HostGetControlProperty(*app, 2, &state), 0);
    EXPECT_EQ(state, 12);
    EXPECT_EQ(host_.Messages(), (std::vector<uint16_t>{KVHOSTMSG_SETPROPERTY, KVHOSTMSG_GETPROPERTY}));
    app->hostObject = nullptr;
    app->hostType = 0;
}

TEST_F(HostOperations, TheRunModeOfAnApplicationComesFromItsHost) {
    CRtApplication* app = RtAppFromHandle(app_);
    ASSERT_NE(app, nullptr);
    for (int16_t mode : {kHostModeDesign, kHostModeRun}) {
        vbhost::SetRunMode(mode);
        EXPECT_EQ(HostGetMode(*app), mode);
        host_.runMode = mode;
        ASSERT_EQ(KVSETHCTL(app_, host_.Block(), kRtKindApplication, 107, 0), 0);
        // Turns the Visual Basic mode to the opposite of the test host's. An answer equal to
        // `mode` can then only come from the hosted control.
        vbhost::SetRunMode(mode == kHostModeRun ? kHostModeDesign : kHostModeRun);
        EXPECT_EQ(HostGetMode(*app), mode);
        // Takes the hosted control away again, so that the next pass starts with the mode of the
        // Visual Basic host.
        EXPECT_EQ(KVSETHCTL(app_, nullptr, kRtKindApplication, 0, 0), 0);
    }
    // KVSETHCTL left its handle in the run block.
    EXPECT_EQ(host_.Block()->ObjectHandle, static_cast<intptr_t>(app_));
}

TEST_F(HostOperations, TheSeamsReadAndWritePropertiesAsTexts) {
    RtControlServices& services = ControlServices();
    char* text = nullptr;
    // The text comes back in a block that the caller owns and must free. The cases free it under
    // its own tag or under 0, and TearDown fails if a block with that tag is left.
    ASSERT_EQ(services.hostGetPropertyByName(vbText_, "Text", &text, 0), 0);
    EXPECT_STREQ(text, "hello");
    void* block = text;
    KVFREEMEMORY(&block, kMemTagHostString);
    // Properties that hold numbers take and give texts as well: "12" is stored as a number and
    // comes back as "12".
    EXPECT_EQ(services.hostSetPropertyByName(vbText_, "MaxLength", "12", 0), 0);
    ASSERT_EQ(services.hostGetPropertyByName(vbText_, "MaxLength", &text, 0), 0);
    EXPECT_STREQ(text, "12");
    block = text;
    KVFREEMEMORY(&block, 0);
    EXPECT_EQ(services.hostSetPropertyByName(host_.Block(), "Text", "new", 1), 0);
    ASSERT_EQ(services.hostGetPropertyByName(host_.Block(), "Text", &text, 1), 0);
    EXPECT_STREQ(text, "new");
    block = text;
    KVFREEMEMORY(&block, 0);
    EXPECT_EQ(services.hostGetPropertyByName(host_.Block(), "None", &text, 1), -1);
    // A failed read sets the variable to null, unlike HostGetPropertyByName, which leaves it
    // alone. Here it still held the address of the block freed just before.
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(services.hostControlRecord(vbhost::WindowOf(reinterpret_cast<intptr_t>(vbText_))), vbText_);
    EXPECT_EQ(services.hostControlRecord(form_), nullptr);
}

TEST_F(HostOperations, PostEventReachesTheVisualBasicHostAsFunctionTwelve) {
    CRtApplication* app = RtAppFromHandle(app_);
    ASSERT_NE(app, nullptr);
    int32_t parameters[2] = {1, 2};
    app->hostObject = vbText_;
    app->hostType = 0;
    EXPECT_EQ(app->PostEvent(KVEVENT_CLICKED, parameters), 0);
    std::vector<vbhost::Call> fired = vbhost::CallsOf(kVbFireEvent);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].args[0], reinterpret_cast<intptr_t>(vbText_));
    EXPECT_EQ(fired[0].args[1], KVEVENT_CLICKED);
    // The parameter array is passed on by address, so it has to stay alive during the call.
    EXPECT_EQ(fired[0].args[2], reinterpret_cast<intptr_t>(parameters));
    EXPECT_EQ(fired[0].result, 0);
    // A hosted object has no events of the Visual Basic host.
    app->hostType = 1;
    EXPECT_EQ(app->PostEvent(KVEVENT_CLICKED, parameters), -1);
    app->hostObject = nullptr;
    app->hostType = 0;
    // The count is still 1: the hosted attempt failed without reaching the Visual Basic host.
    EXPECT_EQ(vbhost::CallsOf(kVbFireEvent).size(), 1u);
}

// ---------------------------------------------------------------- property values of events

TEST_F(HostTest, ControlReadPropertyValueReadsTheRunBlockOrItsExtraArea) {
    // The value is the pointer stored at a byte offset. The event decides which record the offset
    // counts from: KVEVENT_QRYROWSEL reads the extra area and the other events tested read the run
    // block.
    kvtest::TestHost host;
    PrsRunBlock* block = host.Block();
    char clicked[] = "Close";
    block->OnClicked = clicked;
    PrsQueryExtra query{};
    char rowSelected[] = "Refresh";
    query.OnQryRowSel = rowSelected;
    block->extra = &query;
    // An offset within PrsQueryExtra. It means nothing for the run block itself, so it has to go
    // together with the matching event.
    const auto rowSel = static_cast<int32_t>(offsetof(PrsQueryExtra, OnQryRowSel));
    struct Case {
        void* record;
        int32_t offset;
        int16_t event;
        const char* expected;
    };
    // The last three cases have a null record or a negative offset. They answer 0 like the others,
    // and the output becomes null.
    const Case cases[] = {
        {block, kRunBlockOnClicked, 7005, clicked},
        {block, kRunBlockOnClicked, KVEVENT_ENTEROBJECT, clicked},
        {block, rowSel, KVEVENT_QRYROWSEL, rowSelected},
        {nullptr, kRunBlockOnClicked, 7005, nullptr},
        {block, -4, 7005, nullptr},
        {block, -4, KVEVENT_QRYROWSEL, nullptr},
    };
    for (const Case& c : cases) {
        // Starts at 1, so that a null result shows the output was written and not just left alone.
        intptr_t out = 1;
        EXPECT_EQ(ControlReadPropertyValue(c.record, c.offset, &out, c.event), 0);
        EXPECT_EQ(out, reinterpret_cast<intptr_t>(c.expected)) << c.offset << " " << c.event;
    }
    // Without an extra area the offset must not be added to a null address; the read gives null
    // instead. This also ends the block's pointer to the local query record.
    block->extra = nullptr;
    intptr_t out = 1;
    EXPECT_EQ(ControlReadPropertyValue(block, rowSel, &out, KVEVENT_QRYROWSEL), 0);
    EXPECT_EQ(out, 0);
}

}  // namespace
}  // namespace hosttest
