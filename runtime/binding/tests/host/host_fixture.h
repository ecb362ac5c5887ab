// The fixture of the host-interface tests: the calling task connected, a form
// of the Visual Basic host stand-in with its controls, a test host of a hosted
// control, and the checks every case ends with (no string handle alive, no
// block of the binding's tags left).
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "guarded_memory.h"
#include "host_interface.h"
#include "kvlib/app.h"
#include "kvrttest/test_host.h"
#include "kvtest/env.h"
#include "vbhost/vbhost.h"
#include "win/user.h"

namespace hosttest {

// The function numbers of the stand-in's calls since the last clear.
inline std::vector<uint16_t> VbFunctions() {
    std::vector<uint16_t> functions;
    for (const vbhost::Call& c : vbhost::Calls()) functions.push_back(c.function);
    return functions;
}

class HostTest : public kvtest::SandboxTest {
protected:
    void SetUp() override {
        int32_t version = 0;
        ASSERT_EQ(KVCONNECT(&app_, &version), 0);
        form_ = vbhost::MakeForm("Orders", 0, 0, 400, 300);
        ASSERT_NE(form_, 0);
        vbhost::SetRunMode(kHostModeRun);
        vbhost::ClearCalls();
    }
    void TearDown() override {
        if (IsWindow(form_)) DestroyWindow(form_);
        if (RtHandle app = KVGETAPPHAND()) KVDISCONNECT(app);
        EXPECT_EQ(vbhost::LiveStrings(), 0);
        EXPECT_EQ(GuardedBlocksWithTag(kMemTagHostString), 0);
        EXPECT_EQ(GuardedBlocksWithTag(kMemTagWindowText), 0);
        vbhost::SetRunMode(kHostModeRun);
    }

    // A control of the stand-in on the form, by its handle.
    void* Vb(const char* className, const char* tag = "", const char* text = "", int x = 10, int y = 10) {
        intptr_t handle = vbhost::AddControl(form_, className, tag, x, y, 120, 24, text);
        EXPECT_NE(handle, 0) << className;
        return reinterpret_cast<void*>(handle);
    }

    RtHandle app_ = 0;
    HWND form_ = 0;
};

}  // namespace hosttest
