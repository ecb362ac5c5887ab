// Queued host-control steps: order by type, design-mode runs and the kept
// queue, -500, the start-up event, removal, deleting objects, the host binding
// of objects and the design-time requests.
#include <cstring>
#include <sstream>

#include "builder_procs.h"
#include "forms_fixture.h"
#include "kv/rt_errors.h"

namespace formtest {
namespace {

// Each case builds host records that log the messages sent to them, queues steps with KVADDHCTL
// and runs them with KVGO, or calls a design-time request directly. What ran, and in which order,
// is read from the shared Log(); what is left is read from the application's pendingSteps and
// keptSteps. The fixture starts in design mode, where steps that have been run through are kept
// for a rerun, so cases about a running program call RunMode() first.
class HostSteps : public FormsTest {
protected:
    // A host record per step label, answering `answer`.
    kvtest::TestHost* Host(const std::string& label, intptr_t answer = 0) {
        // The queue refers to a record by the address of its block, so the fixture owns the
        // records. Holding them by unique_ptr keeps the returned pointer valid when the vector
        // grows.
        hosts_.push_back(MakeHost(label, answer));
        return hosts_.back().get();
    }
    // The default message 3000 is the number that appears in the log, as in "host a90 3000 0".
    int16_t Queue(kvtest::TestHost* host, int16_t type, int16_t message = 3000) {
        return KVADDHCTL(appHandle_, reinterpret_cast<intptr_t>(host->Block()), message, type, kHostTypeHosted);
    }
    std::vector<std::unique_ptr<kvtest::TestHost>> hosts_;
};

TEST_F(HostSteps, HigherTypesRunFirstAndEqualTypesInQueueOrder) {
    RunMode();
    // A control whose queued step says when it runs.
    Steer().useDouble = true;
    HWND w = MakeFormWindow();
    MakeChild(w, "ThunderTextBox", "txtDeferred,x");
    CRtForm* form = Attach("frm", w);
    ASSERT_NE(form, nullptr);
    CVisualControl* control = form->FindControl("txtDeferred");
    ASSERT_EQ(Queue(Host("first40"), 40), 0);
    ASSERT_EQ(Queue(Host("a90"), 90), 0);
    ASSERT_EQ(Queue(Host("second40"), 40), 0);
    // The control is turned into a CRtObject pointer before it becomes an integer, because the
    // address of a base part can differ from that of the whole object and the integer carries no
    // type to correct it later.
    ASSERT_EQ(KVADDHCTL(appHandle_, reinterpret_cast<intptr_t>(static_cast<CRtObject*>(control)), KVHM_DEFERREDBIND,
                        kHctlDeferredBind, kHostTypeHosted),
              0);
    // The form's own refresh (type 5) is queued as well, last.
    EXPECT_EQ(app_->pendingSteps.Size(), 5u);
    EXPECT_EQ(KVGO(appHandle_, 50), 0);  // the minimum counts in design mode only
    // The deferred bind was queued after both 40s yet runs before them, so its type is higher than
    // 40. The form's refresh leaves no line here, although the empty queue below shows that it was
    // taken off as well.
    EXPECT_EQ(Log(), (std::vector<std::string>{"host a90 3000 0", "deferred TXTDEFERRED 3893", "host first40 3000 0",
                                               "host second40 3000 0"}));
    EXPECT_TRUE(app_->pendingSteps.Empty());
    EXPECT_TRUE(app_->keptSteps.Empty());
}

TEST_F(HostSteps, DesignModeRunsOnlyTypesAboveTheMinimumAndKeepsEverything) {
    ASSERT_NE(app_->designMode, 0);
    ASSERT_EQ(Queue(Host("a40"), 40), 0);
    ASSERT_EQ(Queue(Host("b90"), 90), 0);
    ASSERT_EQ(Queue(Host("c50"), 50), 0);
    ASSERT_EQ(Queue(Host("d70"), 70), 0);
    // The minimum is exclusive: with 50, types 90 and 70 run while 50 and 40 are passed over. The
    // four steps still move to keptSteps, whether they ran or not.
    EXPECT_EQ(KVGO(appHandle_, 50), 0);
    EXPECT_EQ(Log(), (std::vector<std::string>{"host b90 3000 0", "host d70 3000 0"}));
    EXPECT_TRUE(app_->pendingSteps.Empty());
    EXPECT_EQ(app_->keptSteps.Size(), 4u);
    // Deleting the objects without the flag puts the kept steps back: a rerun.
    vbhost::SetRunMode(kHostModeDesign);
    Log().clear();
    EXPECT_EQ(KVDELETEOBJECTS(appHandle_, 0), 0);
    EXPECT_EQ(app_->pendingSteps.Size(), 4u);
    // A minimum of 0 lets the four steps run, by falling type (90, 70, 50, 40) and not in the
    // order they were queued (40, 90, 50, 70).
    EXPECT_EQ(KVGO(appHandle_, 0), 0);
    EXPECT_EQ(Log(),
              (std::vector<std::string>{"host b90 3000 0", "host d70 3000 0", "host c50 3000 0", "host a40 3000 0"}));
    // With the flag the queue goes.
    EXPECT_EQ(KVDELETEOBJECTS(appHandle_, 1), 0);
    EXPECT_TRUE(app_->pendingSteps.Empty());
    EXPECT_TRUE(app_->keptSteps.Empty());
}

TEST_F(HostSteps, AStepAnsweringCancelStopsTheQueue) {
    RunMode();
    ASSERT_EQ(Queue(Host("a90"), 90), 0);
    ASSERT_EQ(Queue(Host("b80", kRtCancelled), 80), 0);
    ASSERT_EQ(Queue(Host("c70", -10000), 70), 0);
    ASSERT_EQ(Queue(Host("d65"), 65), 0);
    // The cancel code of b80 becomes the result of KVGO. The steps behind it, c70 and d65, are
    // dropped unrun and do not stay pending for a later call.
    EXPECT_EQ(KVGO(appHandle_, 0), kRtCancelled);
    EXPECT_EQ(Log(), (std::vector<std::string>{"host a90 3000 0", "host b80 3000 0"}));
    EXPECT_TRUE(app_->pendingSteps.Empty());
    // Other failures neither stop the queue nor come back.
    Log().clear();
    ASSERT_EQ(Queue(Host("e70", -10000), 70), 0);
    ASSERT_EQ(Queue(Host("f65"), 65), 0);
    EXPECT_EQ(KVGO(appHandle_, 0), 0);
    EXPECT_EQ(Log(), (std::vector<std::string>{"host e70 3000 0", "host f65 3000 0"}));
}

TEST_F(HostSteps, TheApplicationsCallbackHearsOnceWhenStartUpPassesNinety) {
    RunMode();
    // The handler is passed as a plain function pointer, which a lambda can become only without
    // captures. A static variable can be used inside it without being captured.
    static std::vector<std::string>* log = &Log();
    ASSERT_EQ(KVSETEVENTHANDLER(
                  appHandle_,
                  [](int16_t event, int32_t user, int32_t kind, KVGENEVENT* record) {
                      log->push_back("callback " + std::to_string(event) + " " + std::to_string(user) + " " +
                                     std::to_string(kind) + (record ? " record" : " null"));
                  },
                  42, kRtKindApplication),
              0);
    ASSERT_EQ(Queue(Host("a90"), 90), 0);
    ASSERT_EQ(Queue(Host("b40"), 40), 0);
    ASSERT_EQ(Queue(Host("c30"), 30), 0);
    EXPECT_EQ(KVGO(appHandle_, 0), 0);
    // The callback comes after b40 and before c30, not directly after a90. 42 is the user value
    // given at registration, and the event carries no record.
    EXPECT_EQ(Log(), (std::vector<std::string>{"host a90 3000 0", "host b40 3000 0", "callback 100 42 107 null",
                                               "host c30 3000 0"}));
}

TEST_F(HostSteps, RemoveTakesTheTargetsStepsFromBothQueues) {
    kvtest::TestHost* a = Host("a");
    ASSERT_EQ(Queue(a, 90), 0);
    ASSERT_EQ(Queue(Host("b"), 40), 0);
    ASSERT_EQ(KVGO(appHandle_, 50), 0);  // design mode: a ran and is kept, b is kept unrun
    // Queueing the same target again puts it in both queues: one step kept from the run above and
    // one pending.
    ASSERT_EQ(Queue(a, 70), 0);
    // One call takes both of its steps: pending falls from 1 to 0 and kept from 2 to 1, leaving b.
    EXPECT_EQ(KVREMOVEHCTL(appHandle_, reinterpret_cast<intptr_t>(a->Block())), 0);
    EXPECT_EQ(app_->pendingSteps.Size(), 0u);
    EXPECT_EQ(app_->keptSteps.Size(), 1u);
    // A target that has no step is not an error.
    EXPECT_EQ(KVREMOVEHCTL(appHandle_, 12345), 0);
    // An invalid application handle is answered with a code of its own per entry point, so a
    // caller can tell which call failed. The calls are made while the list is built, before the
    // first comparison.
    for (auto [rc, expected] : {std::pair{KVADDHCTL(1, 0, 0, 0, 0), kRtErrBadHandleAddHctl},
                                {KVREMOVEHCTL(1, 0), kRtErrBadHandleRemoveHctl},
                                {KVGO(1, 0), kRtErrBadHandleGo},
                                {KVDELETEOBJECTS(1, 0), kRtErrBadHandleDeleteObjects},
                                {KVMAPGO(1, 0, 0, nullptr, 1007), kRtErrBadHandleMapGo},
                                {KVSETHCTL(1, nullptr, 100, 0, 0), kRtErrBadHandleSetHctl}}) {
        EXPECT_EQ(rc, expected);
    }
}

TEST_F(HostSteps, DeleteObjectsActsOnlyInDesignMode) {
    HWND w = MakeFormWindow();
    ASSERT_NE(Attach("frm", w), nullptr);
    RtHandle stream = 0;
    ASSERT_EQ(DataStreamCreate(*app_, "$q", 0, 0, &stream), 0);
    // RunMode() is not called here, so it is the mode reported by the host that blocks the
    // deletion. The call still answers 0, and the form stays together with the one step its
    // attachment queued.
    vbhost::SetRunMode(kHostModeRun);
    EXPECT_EQ(KVDELETEOBJECTS(appHandle_, 1), 0);
    EXPECT_EQ(app_->forms.Size(), 1u);
    EXPECT_EQ(app_->pendingSteps.Size(), 1u);
    vbhost::SetRunMode(kHostModeDesign);
    EXPECT_EQ(KVDELETEOBJECTS(appHandle_, 1), 0);
    EXPECT_TRUE(app_->forms.Empty());
    EXPECT_TRUE(app_->streams.Empty());
    EXPECT_EQ(app_->currentForm, nullptr);
    EXPECT_TRUE(app_->pendingSteps.Empty());
    // The handle of a deleted stream must no longer resolve, as code that kept the number would
    // otherwise reach a destroyed object.
    EXPECT_EQ(RtHandleLookup(stream, kKindStream), nullptr);
}

TEST_F(HostSteps, WithoutAHostTheApplicationsDesignFlagDecides) {
    ControlServices().hostGetMode = nullptr;
    HWND w = MakeFormWindow();
    ASSERT_NE(Attach("frm", w), nullptr);
    RunMode();
    // The same call is made twice with only the application's flag changed in between: in run mode
    // the form stays, and with designMode at 1 it goes.
    EXPECT_EQ(KVDELETEOBJECTS(appHandle_, 0), 0);
    EXPECT_EQ(app_->forms.Size(), 1u);
    app_->designMode = 1;
    EXPECT_EQ(KVDELETEOBJECTS(appHandle_, 0), 0);
    EXPECT_TRUE(app_->forms.Empty());
}

TEST_F(HostSteps, StepsOnDetachedTargetsDoNothing) {
    RunMode();
    HWND w = MakeFormWindow();
    MakeChild(w, "ThunderTextBox", "txt");
    RtHandle h = 0;
    CRtForm* form = Attach("frm", w, &h);
    ASSERT_NE(form, nullptr);
    CVisualControl* control = form->FindControl("txt");
    ASSERT_EQ(KVADDHCTL(appHandle_, reinterpret_cast<intptr_t>(static_cast<CRtObject*>(control)), KVHM_DEFERREDBIND,
                        kHctlDeferredBind, 1),
              0);
    // 99999 names no object made in this case, so this step has no target from the start.
    ASSERT_EQ(KVADDHCTL(appHandle_, 99999, 0, kHctlFirstFetch, 1), 0);
    // The detach has to come after the queueing and before KVGO, so that the control's step was
    // valid when added and has lost its target when the queue runs.
    ASSERT_EQ(KVDETACHFORM(h), 0);
    EXPECT_EQ(KVGO(appHandle_, 0), 0);
    EXPECT_TRUE(Log().empty());
}

TEST_F(HostSteps, AHostThatDisconnectsDuringAStepEndsTheRun) {
    RunMode();
    kvtest::TestHost* a = Host("a90");
    // The handler disconnects the application from inside the step that KVGO is running. KVGO must
    // then end with 0 and leave b40 alone. The check afterwards asks KVGETAPPHAND and does not
    // read app_, whose application has been disconnected.
    a->onMessage = [](uint16_t, uint16_t, intptr_t) -> intptr_t {
        KVDISCONNECT(KVGETAPPHAND());
        return 0;
    };
    ASSERT_EQ(Queue(a, 90), 0);
    ASSERT_EQ(Queue(Host("b40"), 40), 0);
    EXPECT_EQ(KVGO(appHandle_, 0), 0);
    EXPECT_EQ(Log(), (std::vector<std::string>{"host a90 3000 0"}));
    EXPECT_EQ(KVGETAPPHAND(), 0);
}

TEST_F(HostSteps, SetHctlBindsAnObjectToItsHost) {
    HWND w = MakeFormWindow();
    RtHandle h = 0;
    CRtForm* form = Attach("frm", w, &h);
    ASSERT_NE(form, nullptr);
    kvtest::TestHost* host = Host("form");
    // The application is in design mode: the form follows the given flag.
    EXPECT_EQ(KVSETHCTL(h, host->Block(), kRtKindForm, kHostTypeHosted, 1), 0);
    EXPECT_EQ(form->hostObject, host->Block());
    EXPECT_EQ(form->hostType, kHostTypeHosted);
    EXPECT_EQ(form->designMode, 1);
    EXPECT_EQ(host->Block()->ObjectHandle, h);
    EXPECT_EQ(KVSETHCTL(h, host->Block(), kRtKindForm, kHostTypeHosted, 0), 0);
    EXPECT_EQ(form->designMode, 0);
    RunMode();
    // In run mode the flag 1 is not taken over, so the form's designMode stays 0.
    EXPECT_EQ(KVSETHCTL(h, host->Block(), kRtKindForm, kHostTypeHosted, 1), 0);
    EXPECT_EQ(form->designMode, 0);
    // The application itself takes the flag as given.
    EXPECT_EQ(KVSETHCTL(appHandle_, nullptr, kRtKindApplication, 0, 1), 0);
    EXPECT_EQ(app_->designMode, 1);
    // The handle is valid but belongs to a form, so naming the stream kind is refused with the
    // same code as a bad handle.
    EXPECT_EQ(KVSETHCTL(h, host->Block(), kRtKindStream, kHostTypeHosted, 1), kRtErrBadHandleSetHctl);
    // Unregistration tells the host and clears the back reference.
    EXPECT_EQ(KVDETACHFORM(h), 0);
    EXPECT_EQ(host->Block()->ObjectHandle, 0);
    // This is the only line in the log, so the earlier bindings sent the host no message; the
    // detach did.
    EXPECT_EQ(Log(), (std::vector<std::string>{"host form 3903 7061"}));
}

TEST_F(HostSteps, DumpWritesTheStepInModeOne) {
    CRtHctl step(77, 3908, 5, 1);
    std::ostringstream out;
    step.Dump(&out, 1);
    // The comparison is exact, blanks included, and there is no line break at the end. The type is
    // printed as the priority, and the fourth constructor argument does not appear.
    EXPECT_EQ(out.str(), "\n ------- HCTL ------------------ \n  \n handle = 77\n message = 3908 priority 5");
    std::ostringstream none;
    step.Dump(&none, 0);
    EXPECT_EQ(none.str(), "");
}

// KVMAPGO hands every request to the action lists' dispatcher, whose own
// cases are in the action tests.
TEST_F(HostSteps, MapGoHandsTheRequestToTheDispatcher) {
    // The installed handler is put back at the end so that the replacement does not outlive this
    // case. The checks in between use EXPECT, which lets the restoring line run even when one
    // fails.
    auto installed = ActionServices().mapGoRequest;
    ActionServices().mapGoRequest = [](HWND, intptr_t value, int32_t* out, int16_t code, CRtApplication&) -> int16_t {
        if (out) *out = static_cast<int32_t>(value);
        return static_cast<int16_t>(code - 1000);
    };
    int32_t result = 0;
    // Both results must come through unchanged: 1005 - 1000 = 5 as the return value and 9 through
    // the out pointer.
    EXPECT_EQ(KVMAPGO(appHandle_, 0, 9, &result, 1005), 5);
    EXPECT_EQ(result, 9);
    ActionServices().mapGoRequest = installed;
}

}  // namespace
}  // namespace formtest
