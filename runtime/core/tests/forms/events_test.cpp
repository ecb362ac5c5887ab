// Delivery of events: the action list, the host message and the callback, in
// that order; design mode; objects that go while an event is delivered.
#include "forms_fixture.h"
#include "kv/rt_errors.h"

namespace formtest {
namespace {

// Each case fires events at one hosted form and compares the shared log with the exact sequence
// expected. The action runner, the test host and the callback all append to that log, so one
// vector shows both who was reached and in which order. Hooks let a case act from inside a
// receiver, for example detach the form while its event is still being delivered. SetUp leaves
// design mode before the attach and clears the log last, so lines written while hosting are not
// counted.
class Events : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        RunMode();
        host_.journal = &Log();
        form_ = Attach("frm", MakeFormWindow(), &formHandle_);
        ASSERT_NE(form_, nullptr);
        ASSERT_EQ(KVSETHCTL(formHandle_, host_.Block(), kRtKindForm, kHostTypeHosted, 0), 0);
        ASSERT_EQ(KVSETEVENTHANDLER(formHandle_, &Callback, 11, kRtKindForm), 0);
        Log().clear();
    }
    // Static because the export takes a plain function pointer. The line is written before the
    // hook runs, so events that the hook sets off appear after it.
    static void Callback(int16_t event, int32_t user, int32_t kind, KVGENEVENT* record) {
        Log().push_back("callback " + std::to_string(event) + " " + std::to_string(user) + " " + std::to_string(kind) +
                        (record ? " record" : " null"));
        if (OnCallback()) OnCallback()();
    }
    static std::function<void()>& OnCallback() {
        static std::function<void()> hook;
        return hook;
    }
    void TearDown() override {
        // Cleared before the base teardown disconnects the application, so a callback made on the
        // way out cannot run this case's hook.
        OnCallback() = nullptr;
        FormsTest::TearDown();
    }

    // A member, so its block is still there while TearDown disconnects the application; "obj" is
    // the label in its log lines.
    kvtest::TestHost host_{"obj"};
    CRtForm* form_ = nullptr;
    RtHandle formHandle_ = 0;
};

TEST_F(Events, AnEventGoesToTheActionListTheHostAndTheCallbackInOrder) {
    KVGENEVENT record{};
    // Static, since the lambdas below capture nothing and could not reach locals.
    static KVGENEVENT* seen = nullptr;
    static intptr_t seenLParam = -1;
    ActionHook() = [](const char*, KVGENEVENT* r) -> int16_t {
        seen = r;
        return 7;
    };
    host_.onMessage = [](uint16_t, uint16_t, intptr_t lParam) -> intptr_t {
        seenLParam = lParam;
        return 0;
    };
    // The 7 is the action list's answer; the host's 0 does not replace it.
    EXPECT_EQ(KVFIREEVENT(formHandle_, KVEVENT_CLICKED, &record, "Close", kRtKindForm), 7);
    // 3903 is the dispatch message, 7003 the click, 11 the user value given in SetUp and 100 the
    // form kind.
    EXPECT_EQ(Log(), (std::vector<std::string>{"actions Close", "host obj 3903 7003", "callback 7003 11 100 record"}));
    EXPECT_EQ(seen, &record);
    EXPECT_EQ(form_->eventInProgress, nullptr);
    (void)seenLParam;
}

TEST_F(Events, TheHostMessageCarriesTheEventAndTheRecord) {
    KVGENEVENT record{};
    // With no action text the runner is not called, so the log starts with the host and the answer
    // is 0.
    EXPECT_EQ(KVFIREEVENT(formHandle_, 7016, &record, nullptr, kRtKindForm), 0);
    ASSERT_EQ(host_.Calls().size(), 1u);
    EXPECT_EQ(host_.Calls()[0].message, KVHOSTMSG_DISPATCHEVENT);
    EXPECT_EQ(host_.Calls()[0].wParam, 7016);
    EXPECT_EQ(host_.Calls()[0].lParam, reinterpret_cast<intptr_t>(&record));
    EXPECT_EQ(Log(), (std::vector<std::string>{"host obj 3903 7016", "callback 7016 11 100 record"}));
}

TEST_F(Events, DesignModeDeliversNothing) {
    // Set on the form alone while the application stays in run mode; that is enough to stop even
    // the action list.
    form_->designMode = 1;
    EXPECT_EQ(KVFIREEVENT(formHandle_, KVEVENT_CLICKED, nullptr, "Close", kRtKindForm), 0);
    EXPECT_TRUE(Log().empty());
}

TEST_F(Events, WithoutAHostOnlyTheCallbackHears) {
    // Clearing the host type skips the action list as well as the host message: "Close" is passed,
    // yet no "actions" line appears and the answer is 0.
    form_->hostType = 0;
    EXPECT_EQ(KVFIREEVENT(formHandle_, KVEVENT_CLICKED, nullptr, "Close", kRtKindForm), 0);
    EXPECT_EQ(Log(), (std::vector<std::string>{"callback 7003 11 100 null"}));
    // A null callback switches the callback step off.
    ASSERT_EQ(KVSETEVENTHANDLER(formHandle_, nullptr, 0, kRtKindForm), 0);
    Log().clear();
    EXPECT_EQ(KVFIREEVENT(formHandle_, KVEVENT_CLICKED, nullptr, nullptr, kRtKindForm), 0);
    EXPECT_TRUE(Log().empty());
}

TEST_F(Events, UnknownObjectsAndKinds) {
    EXPECT_EQ(KVSETEVENTHANDLER(formHandle_ + 1, &Callback, 0, kRtKindForm), kRtErrBadHandleTrigger);
    EXPECT_EQ(KVSETEVENTHANDLER(formHandle_, &Callback, 0, kRtKindStream), kRtErrBadHandleTrigger);
    // The kind is compared whole: a high bit on top of the form kind is refused, not masked off.
    EXPECT_EQ(KVSETEVENTHANDLER(formHandle_, &Callback, 0, 0x10000 | kRtKindForm), kRtErrBadHandleTrigger);
    // Firing at an unknown handle answers 0, unlike setting a handler, which returns an error
    // code.
    EXPECT_EQ(KVFIREEVENT(formHandle_ + 1, KVEVENT_CLICKED, nullptr, "x", kRtKindForm), 0);
    EXPECT_TRUE(Log().empty());
}

TEST_F(Events, AControlTakesItsCallbackByAddress) {
    HWND w = form_->Window();
    CVisualControl* control = form_->AttachControl("btn", 19, MakeChild(w, "PlainChild", "", 0, 0, 9, 9, false), 0, 1);
    ASSERT_NE(control, nullptr);
    // reinterpret_cast adjusts nothing, so the pointer is first converted to the base class; the
    // reference must be the address of the CRtObject part.
    auto address = reinterpret_cast<RtObjectRef>(static_cast<CRtObject*>(control));
    ASSERT_EQ(KVSETEVENTHANDLER(address, &Callback, 3, kRtKindControl), 0);
    control->hostType = 0;
    EXPECT_EQ(KVFIREEVENT(address, KVEVENT_DBLCLICKED, nullptr, nullptr, kRtKindControl), 0);
    EXPECT_EQ(Log(), (std::vector<std::string>{"callback 7004 3 101 null"}));
}

TEST_F(Events, AnActionListThatDestroysTheObjectEndsTheDelivery) {
    static RtHandle target = 0;
    // Assigned apart from the declaration, because a static's initializer runs only once per
    // process while the handle is new on each run.
    target = formHandle_;
    ActionHook() = [](const char*, KVGENEVENT*) -> int16_t {
        KVDETACHFORM(target);
        return 3;
    };
    // The list's answer 3 still comes back although the form is gone. The click gets no host or
    // callback line; the 7061 lines belong to the detach.
    EXPECT_EQ(KVFIREEVENT(formHandle_, KVEVENT_CLICKED, nullptr, "Close", kRtKindForm), 3);
    // The unhosting event went out while the form went; nothing followed.
    EXPECT_EQ(Log(), (std::vector<std::string>{"actions Close", "host obj 3903 7061", "callback 7061 11 100 record"}));
    EXPECT_EQ(RtHandleLookup(formHandle_, kKindForm), nullptr);
}

TEST_F(Events, AHostOrCallbackThatDestroysTheObjectIsNotTouchedAgain) {
    static RtHandle target = 0;
    target = formHandle_;
    host_.onMessage = [](uint16_t, uint16_t wParam, intptr_t) -> intptr_t {
        // The detach sends 7061 to this same host, so without the test for the click the handler
        // would call the detach again from inside it.
        if (wParam == KVEVENT_CLICKED) KVDETACHFORM(target);
        return 0;
    };
    EXPECT_EQ(KVFIREEVENT(formHandle_, KVEVENT_CLICKED, nullptr, nullptr, kRtKindForm), 0);
    // The click reached the host but not the callback: the form was gone when the host step
    // returned.
    EXPECT_EQ(Log(),
              (std::vector<std::string>{"host obj 3903 7003", "host obj 3903 7061", "callback 7061 11 100 record"}));
    // Now through the callback of a second form.
    host_.onMessage = nullptr;
    // The first form is destroyed by now, so form_ must not be used from here on. The second has
    // no host, which is why its detach adds no 7061 lines.
    RtHandle second = 0;
    ASSERT_NE(Attach("frm2", MakeFormWindow(), &second), nullptr);
    ASSERT_EQ(KVSETEVENTHANDLER(second, &Callback, 12, kRtKindForm), 0);
    target = second;
    OnCallback() = [] { KVDETACHFORM(target); };
    Log().clear();
    EXPECT_EQ(KVFIREEVENT(second, KVEVENT_CLICKED, nullptr, nullptr, kRtKindForm), 0);
    EXPECT_EQ(Log(), (std::vector<std::string>{"callback 7003 12 100 null"}));
    EXPECT_EQ(RtHandleLookup(second, kKindForm), nullptr);
}

TEST_F(Events, NestedEventsThatDestroyTheObjectStopEveryLevel) {
    static RtHandle target = 0;
    static int depth = 0;
    target = formHandle_;
    depth = 0;
    // The outer run fires a second event at the same form, and the inner run detaches it. The
    // inner 5 is returned by the inner fire, becomes the outer list's answer and so the final
    // result; neither level goes on to its own host or callback step.
    ActionHook() = [](const char* text, KVGENEVENT*) -> int16_t {
        if (std::string(text) == "outer") {
            ++depth;
            return KVFIREEVENT(target, KVEVENT_DBLCLICKED, nullptr, "inner", kRtKindForm);
        }
        KVDETACHFORM(target);
        return 5;
    };
    EXPECT_EQ(KVFIREEVENT(formHandle_, KVEVENT_CLICKED, nullptr, "outer", kRtKindForm), 5);
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(Log(), (std::vector<std::string>{"actions outer", "actions inner", "host obj 3903 7061",
                                               "callback 7061 11 100 record"}));
}

TEST_F(Events, NestedEventsOnALiveObjectRestoreTheMarker) {
    static RtHandle target = 0;
    target = formHandle_;
    ActionHook() = [](const char* text, KVGENEVENT*) -> int16_t {
        if (std::string(text) == "outer") KVFIREEVENT(target, KVEVENT_DBLCLICKED, nullptr, "inner", kRtKindForm);
        return 0;
    };
    EXPECT_EQ(KVFIREEVENT(formHandle_, KVEVENT_CLICKED, nullptr, "outer", kRtKindForm), 0);
    // The inner event is delivered completely, host and callback included, before the outer one
    // moves on to its host step.
    EXPECT_EQ(Log(), (std::vector<std::string>{"actions outer", "actions inner", "host obj 3903 7004",
                                               "callback 7004 11 100 null", "host obj 3903 7003",
                                               "callback 7003 11 100 null"}));
    // The inner delivery hands the marker back to the outer one, which leaves it null at the end.
    EXPECT_EQ(form_->eventInProgress, nullptr);
}

TEST_F(Events, ExecActListNeedsTheTasksApplication) {
    ActionHook() = [](const char*, KVGENEVENT*) -> int16_t { return 0; };
    // A null application handle selects the task's connected application, so this works only
    // between connect and disconnect.
    EXPECT_EQ(KVEXECACTLIST(nullptr, kExecActListFirst, "Close", 0, nullptr), 0);
    // Without the action lists the run is reported as not built.
    KVSETAPPMODE(appHandle_, nullptr, 0);
    ActionServices().newActionList = nullptr;
    EXPECT_EQ(KVEXECACTLIST(nullptr, kExecActListFirst, "Close", 0, nullptr), -13156);
    // Ends the connection within the case; TearDown copes, as it disconnects only when an
    // application handle is left.
    KVDISCONNECT(appHandle_);
    EXPECT_EQ(KVEXECACTLIST(nullptr, kExecActListFirst, "Close", 0, nullptr), kRtErrBadHandleSetCustomProp);
}

}  // namespace
}  // namespace formtest
