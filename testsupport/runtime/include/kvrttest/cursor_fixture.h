// The fixture of the cursor engine's foundation tests: a sandbox, the calling
// task connected to the run-time with the cursor engine's seams installed, and
// the test doubles of what the control binding builds later: a fake visual
// control (a record object of kind 16 or 18 whose screen is a map) and a form.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application.h"
#include "column.h"
#include "control_services.h"
#include "data_stream.h"
#include "entry_layer.h"
#include "kvcommon/farstr.h"
#include "kvlib/app.h"
#include "kvrttest/test_form.h"
#include "kvtest/env.h"
#include "record_layout.h"
#include "record_object.h"
#include "rt_registry.h"
#include "rt_testing.h"
#include "win/kernel.h"

namespace cursortest {

inline constexpr int16_t kKindTextBox = 16;
inline constexpr int16_t kKindReadOnlyGrid = 17;
inline constexpr int16_t kKindGrid = 18;

// A visual control whose screen is a map from port column number to text.
class FakeControl : public CRecordObject {
public:
    explicit FakeControl(int16_t kind, int16_t columns = 1) {
        SetTypeText("OCg");
        kindCode = kind;
        for (int16_t i = 1; i <= columns; ++i) {
            auto* c = new CVisualColumn(this, i);
            c->SetName(("C" + std::to_string(i)).c_str());
            AddColumn(c);
        }
    }
    void Destroy() override {
        Cleanup();
        delete this;
    }
    void Dump(std::ostream*, int16_t) override {}
    int16_t GetPortRowMode(int16_t) override { return kindCode == kKindTextBox ? kRowModeSingle : kRowModeList; }
    int16_t ShowColumn(CColumn* column) override {
        const char* v = column->ports[kPortIn] ? column->ports[kPortIn]->GetValue(false) : column->GetValue(false);
        screen[column->columnNumber] = v ? v : "";
        return 0;
    }
    int16_t ReadColumn(CColumn* column) override {
        auto it = screen.find(column->columnNumber);
        if (it == screen.end()) return 9;
        return column->SetValue(it->second.c_str(), 0);
    }
    int16_t OnBind(CColumn* own, CColumn* partner) override {
        binds.push_back({own->columnNumber, partner->columnNumber});
        return bindResult;
    }
    int16_t OnUnbind(CColumn* own, int16_t port) override {
        unbinds.push_back({own->columnNumber, port});
        return 0;
    }

    std::map<int16_t, std::string> screen;
    std::vector<std::pair<int16_t, int16_t>> binds;
    std::vector<std::pair<int16_t, int16_t>> unbinds;
    int16_t bindResult = 0;
};

// Takes apart every port binding of the object's columns.
inline void UnbindAllPorts(CRecordObject* object) {
    for (CColumn* col : object->columns) {
        for (int16_t p = 0; p < kPortCount; ++p) {
            if (col->ports[p]) CRecordObject::UnbindPort(col, p, object);
        }
    }
}

// A listener on a signal list: the code and value of every signal it hears.
class SignalListener : public CRtObject {
public:
    int16_t Notify(CRtObject*, int16_t, void*, int32_t value, int16_t code) override {
        received.push_back({code, value});
        return 0;
    }
    void Destroy() override {}
    void Dump(std::ostream*, int16_t) override {}
    std::vector<std::pair<int16_t, int32_t>> received;
};

// Keeps the lines the run-time traces from its making until Stop (or its end).
class TraceCapture {
public:
    TraceCapture() : saved_(rttest::TraceTapHook()) {
        Lines().clear();
        rttest::TraceTapHook() = [](CRtApplication&, const char* text) { Lines().push_back(text); };
    }
    ~TraceCapture() { Stop(); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;
    // Gives the trace back to whoever wrote it before; the lines stay.
    void Stop() {
        if (capturing_) rttest::TraceTapHook() = saved_;
        capturing_ = false;
    }
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    // Whether a line kept holds `part`.
    static bool Has(const std::string& part) {
        for (const std::string& line : Lines()) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

private:
    void (*saved_)(CRtApplication&, const char*);
    bool capturing_ = true;
};

using TestForm = rttest::TestFormBase;

class CursorTest : public kvtest::SandboxTest {
    // The service tables and test hooks as they were before the case.
    rttest::ServiceGuard serviceGuard_;

protected:
    void SetUp() override {
        win::ClearShownBoxes();
        win::ClearAnswers();
        int32_t version = 0;
        ASSERT_EQ(KVCONNECT(&appHandle_, &version), 0);
        app_ = RtAppFromHandle(appHandle_);
        ASSERT_NE(app_, nullptr);
        ASSERT_EQ(KVSETAPPMODE(appHandle_, nullptr, 0), 0);
    }
    void TearDown() override {
        if (RtHandle app = KVGETAPPHAND()) KVDISCONNECT(app);
        win::ClearAnswers();
    }

    // A stream of `type` registered with the application (or `form`) under `name`.
    CDataStream* NewStream(const char* name, int16_t type = kStreamCursor, TestForm* form = nullptr) {
        RtHandle handle = 0;
        EXPECT_EQ(DataStreamCreate(*app_, name, type, form ? form->handle : 0, &handle), 0);
        return dynamic_cast<CDataStream*>(RtHandleLookup(handle, kKindStream));
    }

    TestForm* AddForm(const char* name) {
        auto* form = new TestForm();
        form->owner = app_;
        char key[kObjectKeySize];
        EXPECT_EQ(MakeObjectName(key, name, "F"), 0);
        form->SetName(key);
        RtHandleRegister(form);
        app_->forms.Add(key, form);
        return form;
    }

    FakeControl* AddControl(TestForm* form, const char* name, int16_t kind, int16_t columns = 1) {
        auto* control = new FakeControl(kind, columns);
        control->owner = app_;
        char key[kObjectKeySize];
        EXPECT_EQ(MakeObjectName(key, name, "V"), 0);
        control->SetName(key);
        form->controls.Add(key, control);
        return control;
    }

    // Adds result columns named `names` (text, `size` bytes) and lays the record out.
    static void AddTextColumns(CRecordObject* stream, const std::vector<std::string>& names, uint16_t size = 32) {
        for (const std::string& n : names) {
            auto* c = new CResultColumn();
            c->SetName(n.c_str());
            c->bufferSize = size;
            stream->AddColumn(c);
        }
        ASSERT_EQ(stream->LayoutRecord(), 0);
    }

    RtHandle appHandle_ = 0;
    CRtApplication* app_ = nullptr;
};

}  // namespace cursortest
