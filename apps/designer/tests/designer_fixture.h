// A fresh designer per test, headless: the window system, the queued answers
// and the run-time's connection start anew; Stop ends the program as its
// main window's destruction would.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "designer.h"
#include "kvlib/app.h"
#include "kvlib/memory.h"
#include "kvtest/env.h"
#include "resources.h"
#include "win/dialogs.h"

namespace kvdesign::test {

inline MSG MakeMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    return m;
}
inline POINT Pt(int x, int y) { return POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)}; }

// A window of "another program" in this process: it records what it gets.
struct Recorded {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};
inline std::vector<Recorded>& Recording() {
    static std::vector<Recorded> r;
    return r;
}
inline LRESULT RecorderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg >= WM_USER || msg == WM_CLOSE) Recording().push_back({msg, wParam, lParam});
    if (msg == WM_CLOSE) return 0;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
inline HWND MakeRecorder(HWND parent = 0, DWORD style = WS_OVERLAPPED) {
    WNDCLASS wc{};
    if (!GetClassInfo(0, "KvdRecorder", &wc)) {
        wc.lpfnWndProc = &RecorderProc;
        wc.lpszClassName = "KvdRecorder";
        RegisterClass(&wc);
    }
    return CreateWindow("KvdRecorder", "host", style, 0, 0, 100, 100, parent, 0, 0, nullptr);
}
inline int CountOf(UINT msg) {
    int n = 0;
    for (const Recorded& r : Recording()) n += r.msg == msg;
    return n;
}

// Writes an empty project file at `path`.
inline void MakeProject(const std::string& path) {
    HPRS h = 0;
    ASSERT_GE(PRSALLOCHANDLE(KVGETAPPHAND(), "Maker", &h), 0);
    PrsObPtr project = nullptr;
    ASSERT_GE(PRSBUILD(h, nullptr, 0, 0, 0x20, 0, 0, &project), 0);
    ASSERT_GE(PRSCLOSE(h, 8824, reinterpret_cast<intptr_t>(path.c_str())), 0);
    PRSCLOSE(h, 8822, 0);
    PRSFREEHANDLE(h);
}

// Designers started so far in this test process.
inline int gDesignerStarts = 0;

class DesignerFixture : public kvtest::SandboxTest {
protected:
    void SetUp() override {
        cwd_ = std::filesystem::current_path();
        win::test::ResetWindowSystem();
        win::ClearAnswers();
        win::ClearShownBoxes();
        win::ClearHelpCalls();
        Recording().clear();
    }
    void TearDown() override {
        Stop();
        win::test::ResetWindowSystem();
        std::filesystem::current_path(cwd_);
    }
    // Starts the designer with `commandLine`; `beforeStartUp` runs between
    // InitInstance and the main frame's start-up message.
    CDesignerApp& Start(const std::string& commandLine = "", std::function<void(CDesignerApp&)> beforeStartUp = {}) {
        app_ = std::make_unique<CDesignerApp>();
        ++gDesignerStarts;
        app_->m_lpCmdLine = commandLine;
        EXPECT_TRUE(app_->InitInstance());
        if (beforeStartUp) beforeStartUp(*app_);
        win::test::PumpUntilIdle();
        return *app_;
    }
    void Stop() {
        if (!app_) return;
        if (app_->m_pMainWnd && app_->m_pMainWnd->m_hWnd) app_->m_pMainWnd->DestroyWindow();
        win::test::PumpUntilIdle();
        app_->ExitInstance();
        win::test::PumpUntilIdle();
        app_.reset();
    }
    CMainFrame& Frame() { return *app_->MainFrame(); }
    std::string BoxText(size_t i) const {
        return i < win::ShownBoxes().size() ? win::ShownBoxes()[i].text : std::string("<none>");
    }
    std::unique_ptr<CDesignerApp> app_;
    std::filesystem::path cwd_;
};

}  // namespace kvdesign::test
