// The fixture of the core tests: a sandbox, empty seams whose trace writer and
// diagnostics queue are recorded, no boxes shown or queued, and no application
// left behind for the calling task; and the test doubles of the objects that
// later subsystems provide (form, data stream, control).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application.h"
#include "control_services.h"
#include "entry_layer.h"
#include "guarded_memory.h"
#include "kvlib/events.h"
#include "kvrttest/test_form.h"
#include "kvtest/env.h"
#include "rt_registry.h"
#include "rt_testing.h"
#include "win/kernel.h"

namespace rttest {

inline std::vector<std::string>& Traces() {
    static std::vector<std::string> lines;
    return lines;
}

inline std::deque<RtDiagnostic>& Diagnostics() {
    static std::deque<RtDiagnostic> queue;
    return queue;
}

// The line an error box ends with once the allocator has counted errors
// (earlier tests of the same process count some on purpose).
inline std::string AllocatorErrorLine() {
    int32_t errors = MemStats().errors;
    return errors > 0 ? "\n\r Internal memory allocation error," + std::to_string(errors) : "";
}

inline int& Destroyed() {
    static int count = 0;
    return count;
}

class TestStream : public CRtObject {
public:
    TestStream() { SetTypeText(kKindStream); }
    void Destroy() override {
        Unregister();
        ++Destroyed();
        delete this;
    }
    void Dump(std::ostream*, int16_t) override {}
    CRtFormBase* Form() const override { return form_; }
    void SetForm(CRtFormBase* form) override { form_ = form; }

private:
    CRtFormBase* form_ = nullptr;
};

class TestControl : public CRtObject {
public:
    explicit TestControl(HWND window = 0) : window_(window) {
        SetTypeText(kKindControl);
        MarkLiveControl();
    }
    void Destroy() override {
        Unregister();
        ++Destroyed();
        delete this;
    }
    void Dump(std::ostream*, int16_t) override {}
    HWND Window() const override { return window_; }

private:
    HWND window_;
};

// The form of the tests, counted in Destroyed as it goes.
class TestForm : public TestFormBase {
protected:
    void OnDestroy() override { ++Destroyed(); }
};

class CoreTest : public kvtest::SandboxTest {
    // The service tables and test hooks as they were before the case.
    rttest::ServiceGuard serviceGuard_;

protected:
    void SetUp() override {
        rttest::ResetHooks();
        ControlServices() = RtControlServices{};
        ActionServices() = RtActionServices{};
        rttest::TraceTapHook() = [](CRtApplication&, const char* text) { Traces().push_back(text); };
        rttest::DiagnosticSourceHook() = [](CRtApplication&, RtDiagnostic* out) {
            if (Diagnostics().empty()) return false;
            *out = Diagnostics().front();
            Diagnostics().pop_front();
            return true;
        };
        Traces().clear();
        Diagnostics().clear();
        Destroyed() = 0;
        win::ClearShownBoxes();
        win::ClearAnswers();
    }
    void TearDown() override {
        if (RtHandle app = KVGETAPPHAND()) KVDISCONNECT(app);
        win::ClearAnswers();
        rttest::ResetHooks();
        ControlServices() = RtControlServices{};
        ActionServices() = RtActionServices{};
    }

    // Connects the calling task and returns its application.
    CRtApplication* Connect(RtHandle* handle = nullptr) {
        RtHandle h = 0;
        int32_t version = 0;
        EXPECT_EQ(KVCONNECT(&h, &version), 0);
        if (handle) *handle = h;
        return RtAppFromHandle(h);
    }

    // A form registered with the application under `name`, with window `window`.
    TestForm* AddForm(CRtApplication* app, const char* name, HWND window) {
        auto* form = new TestForm();
        form->owner = app;
        form->formWindow = window;
        char key[kObjectKeySize];
        EXPECT_EQ(MakeObjectName(key, name, "F"), 0);
        form->SetName(key);
        RtHandleRegister(form);
        app->forms.Add(key, form);
        return form;
    }

    TestControl* AddControl(TestForm* form, const char* name, HWND window) {
        auto* control = new TestControl(window);
        control->owner = form->owner;
        char key[kObjectKeySize];
        EXPECT_EQ(MakeObjectName(key, name, "V"), 0);
        control->SetName(key);
        form->controls.Add(key, control);
        return control;
    }
};

}  // namespace rttest
