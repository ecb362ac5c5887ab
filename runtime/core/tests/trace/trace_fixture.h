// The fixture of the trace tests: a sandbox, a headless window system reset for
// each test, a test clock on a fixed calendar time in UTC, a known task module
// name, the trace seams installed, and no application left behind.
#pragma once

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "application.h"
#include "debug_window.h"
#include "entry_layer.h"
#include "kvlib/app.h"
#include "kvlib/trace.h"
#include "kvtest/env.h"
#include "rt_registry.h"
#include "rt_testing.h"
#include "trace_writer.h"
#include "win/kernel.h"
#include "win/user.h"

namespace tracetest {

// 2024-03-05 14:07:09 UTC, a Tuesday.
inline constexpr std::time_t kStartCalendar = 1709647629;
inline constexpr const char kBanner[] = "Orvanta ZUB   ---   Tue Mar  5 14:07:09 2024\n";
inline constexpr const char kModule[] = "TRACETEST";

// The 100-byte record as the file layout gives it.
inline std::string Record(const char* mark, int line, const std::string& text) {
    char head[32];
    std::snprintf(head, sizeof head, "%s:%03zu:%06d-", mark, (text.size() + 8) % 1000, line);
    std::string r = head + text;
    r.resize(98, ' ');
    return r + "\r\n";
}

// A data stream as far as the handle registry knows one.
class TraceStreamDouble : public CRtObject {
public:
    TraceStreamDouble() { SetTypeText(kKindStream); }
    void Destroy() override {
        Unregister();
        delete this;
    }
    void Dump(std::ostream*, int16_t) override {}
    void SetTrace(int16_t newLevel, const char* newText) override {
        level = newLevel;
        text = newText ? newText : "<null>";
    }

    int16_t level = -1;
    std::string text = "<none>";
};

class TraceTest : public kvtest::SandboxTest {
    // The service tables and test hooks as they were before the case.
    rttest::ServiceGuard serviceGuard_;

protected:
    TraceTest() : tz_("TZ", std::string("UTC")) {}

    void SetUp() override {
        tzset();
        win::UseDisplay(false);
        win::test::ResetWindowSystem();
        clock_ = std::make_unique<win::TestClock>(0, kStartCalendar);
        win::SetTaskModuleName(GetCurrentTask(), kModule);
        win::ClearShownBoxes();
        win::ClearAnswers();
    }
    void TearDown() override {
        if (RtHandle app = KVGETAPPHAND()) KVDISCONNECT(app);
        win::test::ResetWindowSystem();
        win::ClearAnswers();
        win::SetTaskModuleName(GetCurrentTask(), "");
        clock_.reset();
        tzset();
    }

    CRtApplication* Connect(int16_t level) {
        RtHandle h = 0;
        int32_t version = 0;
        EXPECT_EQ(KVCONNECT(&h, &version), 0);
        handle_ = h;
        KVSETTRACELEVEL(h, 0, nullptr, level);
        return RtAppFromHandle(h);
    }

    // Every record of the application's line store, as the store holds them.
    std::vector<std::string> StoreRecords(CRtApplication* app) {
        std::vector<std::string> out;
        CTraceWindow* w = AppTraceWindow(*app);
        if (!w) return out;
        std::string bytes = kvtest::ReadFile(w->Store().Path());
        for (int32_t i = 0; i < w->recordCount && (i + 1) * kTraceRecordSize <= bytes.size(); ++i)
            out.push_back(bytes.substr(i * kTraceRecordSize, kTraceRecordSize));
        return out;
    }

    void Advance(DWORD ms) { clock_->Advance(ms); }

    RtHandle handle_ = 0;

private:
    kvtest::ScopedEnv tz_;
    std::unique_ptr<win::TestClock> clock_;
};

}  // namespace tracetest
