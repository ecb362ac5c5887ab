// The fixture of the form, host-step and event tests: the calling task
// connected with the cursor engine, the events and the host steps installed,
// the control binding's host layer with the Visual Basic host stand-in and
// the test host of hosted controls, the control binding's factory, and test
// doubles: visual controls of the kinds not made yet and of steered cases,
// and an action-list runner.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application.h"
#include "column.h"
#include "control_classes.h"
#include "control_services.h"
#include "cursor.h"
#include "entry_layer.h"
#include "eval_object.h"
#include "guarded_memory.h"
#include "host_interface.h"
#include "host_steps.h"
#include "kvlib/app.h"
#include "kvlib/events.h"
#include "kvlib/forms.h"
#include "kvlib/hostctl.h"
#include "kvlib/memory.h"
#include "kvrttest/test_host.h"
#include "kvtest/env.h"
#include "rt_form.h"
#include "rt_registry.h"
#include "rt_testing.h"
#include "text_box_control.h"
#include "vbhost/vbhost.h"
#include "win/kernel.h"
#include "win/user.h"

namespace formtest {

// What the receivers saw, in order ("host 3903 7003", "callback 7003", ...).
inline std::vector<std::string>& Log() {
    static std::vector<std::string> lines;
    return lines;
}

// A host record of the test host whose calls go to the journal.
inline std::unique_ptr<kvtest::TestHost> MakeHost(const std::string& label, intptr_t answer = 0) {
    auto host = std::make_unique<kvtest::TestHost>(label);
    host->journal = &Log();
    host->answer = answer;
    return host;
}

// Answers of the doubles that tests steer.
struct Steering {
    int16_t parseResult = 0;
    std::function<void(HWND window)> onParse;
    int16_t deferredAnswer = 0;
    bool useDouble = false;  // every control a double, whose steps are logged
};
inline Steering& Steer() {
    static Steering steering;
    return steering;
}

// A visual control over a real window whose parse and queued steps a test
// steers; one port column whose value it shows as the window's text.
class FakeControl : public CVisualControl {
public:
    FakeControl(int16_t kind, HWND w, const std::string& windowClass) {
        kindCode = kind;
        window = w;
        className = windowClass;
        AddColumn(new CVisualColumn(this, 1));
    }
    ~FakeControl() override { delete expression; }
    void Destroy() override {
        Cleanup();
        delete this;
    }
    void Dump(std::ostream* stream, int16_t mode) override {
        if (mode == 1 && stream) *stream << "\n control " << name;
    }
    int16_t ParseBinding(const char*, HWND w, intptr_t) override {
        if (Steer().onParse) Steer().onParse(w);
        return Steer().parseResult;
    }
    int16_t OnDeferredMessage(uint16_t message) override {
        Log().push_back("deferred " + std::string(name) + " " + std::to_string(message));
        return Steer().deferredAnswer;
    }
    int16_t Clear() override { return 0; }
    int16_t IsTextBox() override { return kindCode == kControlKindTextBox && owner ? 0 : -1; }
    int16_t ShowColumn(CColumn* column) override {
        const char* v = column->GetValue(false);
        SetWindowText(window, v ? v : "");
        return 0;
    }
    // Takes a button of which at least 80 percent of height and width lie in
    // the frame's client area.
    int16_t AdoptOptionButton(CVisualControl* button) override {
        if (kindCode != kControlKindFrame) return -1;
        if (!button || button->kindCode != kControlKindOptionButton || !button->owner) return -1;
        RECT frame{}, b{}, overlap{};
        GetClientRect(window, &frame);
        POINT corner{0, 0};
        ClientToScreen(window, &corner);
        OffsetRect(&frame, corner.x, corner.y);
        GetWindowRect(button->window, &b);
        if (!IntersectRect(&overlap, &frame, &b)) return kFrameNoOverlap;
        bool enough = (overlap.right - overlap.left) * 5 >= (b.right - b.left) * 4 &&
                      (overlap.bottom - overlap.top) * 5 >= (b.bottom - b.top) * 4;
        if (!enough) return -1;
        button->owningFrame = this;
        return kFrameTakesButton;
    }
};

// The controls of the form tests: the control binding's own factory, and the
// double for a kind it does not make yet (the KV combo) and for the cases
// that steer a parse or log a queued step.
inline CVisualControl* CreateForClass(int16_t kind, HWND window) {
    const Steering& steer = Steer();
    bool steered = steer.useDouble || steer.onParse || steer.parseResult != 0;
    if (!steered) {
        if (CVisualControl* control = CreateVisualControl(kind, window)) return control;
    }
    char name[64] = "";
    if (GetClassName(window, name, sizeof name) <= 0) return nullptr;
    int16_t made = VisualControlKindFor(kind, name);
    if (made == 0) return nullptr;
    return new FakeControl(made, window, name);
}

// An action-list runner that logs what it runs and does what the test asks.
inline std::function<int16_t(const char* text, KVGENEVENT* record)>& ActionHook() {
    static std::function<int16_t(const char*, KVGENEVENT*)> hook;
    return hook;
}

class FakeActionList : public RtActionList {
public:
    int16_t Run(const char* text, KVGENEVENT* record, void*) override {
        Log().push_back(std::string("actions ") + (text ? text : ""));
        return ActionHook() ? ActionHook()(text, record) : 0;
    }
};

class FormsTest : public kvtest::SandboxTest {
    // The service tables and test hooks as they were before the case.
    rttest::ServiceGuard serviceGuard_;

protected:
    void SetUp() override {
        InstallHostServices();
        ControlServices().createForClass = &CreateForClass;
        vbhost::SetRunMode(kHostModeRun);
        ActionServices() = RtActionServices{};
        ActionServices().newActionList = []() -> std::unique_ptr<RtActionList> {
            return std::make_unique<FakeActionList>();
        };
        Log().clear();
        Steer() = Steering{};
        ActionHook() = nullptr;
        win::ClearShownBoxes();
        win::ClearAnswers();
        int32_t version = 0;
        ASSERT_EQ(KVCONNECT(&appHandle_, &version), 0);
        app_ = RtAppFromHandle(appHandle_);
        ASSERT_NE(app_, nullptr);
        RegisterClasses();
    }
    void TearDown() override {
        if (RtHandle app = KVGETAPPHAND()) KVDISCONNECT(app);
        for (HWND w : windows_) {
            if (IsWindow(w)) DestroyWindow(w);
        }
        ActionServices() = RtActionServices{};
        ActionHook() = nullptr;
        vbhost::SetRunMode(kHostModeRun);
        // The host layer leaves no string handle and no text block behind.
        EXPECT_EQ(vbhost::LiveStrings(), 0);
        EXPECT_EQ(GuardedBlocksWithTag(kMemTagHostString), 0);
        EXPECT_EQ(GuardedBlocksWithTag(kMemTagWindowText), 0);
        Steer() = Steering{};
        win::ClearAnswers();
    }

    // Run mode (design mode is what KVCONNECT starts with).
    void RunMode() {
        app_->env.DesignMode = 0;
        app_->designMode = 0;
    }

    static void RegisterClasses() {
        static bool done = false;
        if (done) return;
        done = true;
        for (const char* name : {"FormWindow", "PlainChild"}) {
            WNDCLASS wc{};
            wc.lpfnWndProc = DefWindowProc;
            wc.lpszClassName = name;
            RegisterClass(&wc);
        }
        // A control of another maker beside the host's own classes.
        vbhost::RegisterControlClass("SomeVendorCtl", nullptr, 0,
                                     {vbhost::Standard("CtlName"), vbhost::Standard("Tag")});
    }

    HWND MakeFormWindow() {
        HWND w = CreateWindow("FormWindow", "form", WS_OVERLAPPED, 0, 0, 400, 300, 0, 0, 0, nullptr);
        windows_.push_back(w);
        return w;
    }
    // A child window of `cls` at (x, y) of size (cx, cy); a Visual Basic
    // control with `tag` unless `vb` is false.
    HWND MakeChild(HWND parent, const char* cls, const char* tag, int x = 0, int y = 0, int cx = 50, int cy = 20,
                   bool vb = true) {
        if (vb) return vbhost::WindowOf(vbhost::AddControl(parent, cls, tag, x, y, cx, cy));
        return CreateWindow(cls, "", WS_CHILD | WS_VISIBLE, x, y, cx, cy, parent, 0, 0, nullptr);
    }

    CRtForm* Attach(const char* name, HWND window, RtHandle* out = nullptr) {
        RtHandle handle = 0;
        EXPECT_EQ(KVATTACHFORM(appHandle_, name, &handle, window), 0);
        if (out) *out = handle;
        return dynamic_cast<CRtForm*>(RtHandleLookup(handle, kKindForm));
    }

    static std::string Text(HWND w) {
        char text[256] = "";
        GetWindowText(w, text, sizeof text);
        return text;
    }

    RtHandle appHandle_ = 0;
    CRtApplication* app_ = nullptr;
    std::vector<HWND> windows_;
};

}  // namespace formtest
