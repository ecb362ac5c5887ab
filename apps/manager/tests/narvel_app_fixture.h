// A fresh narvel per test, headless: the window system, the queued answers
// and the run-time's connection count start anew, and the program is shut
// down as File Exit would.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kv/grid.h"
#include "kvlib/app.h"
#include "kvlib/database.h"
#include "kvlib/forms.h"
#include "kvlib/hostctl.h"
#include "kvrttest/grid_process.h"
#include "kvtest/env.h"
#include "kvtest/odbc.h"
#include "narvel_app.h"
#include "win/dialogs.h"
#include "win/kernel.h"

namespace narvel::test {

// The part of the grid class procedure that the property set of this build
// does not run yet, played as the run-time's grid tests play it: the engine's
// "ZUBCTRLKVGrid" windows are grid windows, and a grid of a loaded form is
// attached to the run-time over its window with a property record of its own.
class GridStandIn {
public:
    static constexpr const char* kClass = "ZUBCTRLKVGrid";
    // After the window system was reset: the class again. The grid library
    // stays loaded for the process; its class is kept from the first load,
    // since the reset forgets it.
    void Register() {
        if (!library_) library_ = LoadLibrary("kvgrd30.DLL");
        WNDCLASS wc{};
        if (GetClassInfo(0, kClass, &wc) || !GetClassInfo(0, kGridClassName, &wc)) return;
        wc.lpszClassName = kClass;
        wc.style |= CS_GLOBALCLASS;
        RegisterClass(&wc);
    }
    // Attaches the grid "grdResults" below `parent` as a control of the
    // run-time form `formName`; true when it is attached (also before).
    bool Attach(HWND parent, const std::string& formName) {
        intptr_t form = 0, control = 0;
        if (KVGETHANDLE(KVGETAPPHAND(), formName.c_str(), &form, kRtKindForm) < 0) return false;
        // A property set that runs the grid's class procedure attached it.
        if (KVGETHANDLE(KVGETAPPHAND(), "grdResults", &control, kRtKindControl) >= 0) return true;
        HWND grid = Find(parent);
        if (!grid) return false;
        for (auto& p : processes_)
            if (p.first == grid) return true;
        auto process = std::make_unique<kvtest::GridProcess>(grid);
        if (KVATTACHCONTROL(static_cast<RtHandle>(form), "grdResults", 18, grid,
                            reinterpret_cast<intptr_t>(process->host.Block()), kHostTypeHosted) < 0)
            return false;
        process->Created();
        processes_.emplace_back(grid, std::move(process));
        return true;
    }
    static HWND Find(HWND parent) {
        for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            char name[64] = {};
            GetClassName(child, name, sizeof name);
            if (std::string(name) == kClass) return child;
            if (HWND below = Find(child)) return below;
        }
        return 0;
    }
    // The grid windows go before the window system is reset: the grid
    // library keeps a table of its windows, and the reset hands out the
    // same window handles again.
    void Forget() {
        for (auto& p : processes_)
            if (IsWindow(p.first)) DestroyWindow(p.first);
        processes_.clear();
        if (library_) FreeLibrary(library_);
        library_ = 0;
    }

private:
    HINSTANCE library_ = 0;
    std::vector<std::pair<HWND, std::unique_ptr<kvtest::GridProcess>>> processes_;
};

class NarvelAppFixture : public kvtest::SandboxTest {
protected:
    kvtest::OdbcSetup odbc_;
    void SetUp() override {
        // The program connects the run-time once per process; each test
        // starts one program afresh.
        RuntimeContext().connectCount = 0;
        win::test::ResetWindowSystem();
        win::ClearAnswers();
        win::ClearShownBoxes();
        grid_.Register();
    }
    void TearDown() override {
        if (app_) {
            app_->ExitInstance();
            if (app_->m_pMainWnd && app_->m_pMainWnd->m_hWnd) app_->m_pMainWnd->DestroyWindow();
            win::test::PumpUntilIdle();
            app_.reset();
        }
        grid_.Forget();
        win::test::ResetWindowSystem();
    }
    CNarvelApp& Start() {
        app_ = std::make_unique<CNarvelApp>();
        EXPECT_TRUE(app_->InitInstance());
        win::test::PumpUntilIdle();
        return *app_;
    }
    // File Connect, the prompt answered with `connect`.
    void ConnectWith(const std::string& connect) {
        win::QueueAnswer(IDOK, connect);
        app_->OnConnect();
        win::test::PumpUntilIdle();
        if (app_->m_resultDoc && app_->m_resultDoc->GetGridView()) {
            EXPECT_TRUE(grid_.Attach(app_->m_resultDoc->GetGridView()->m_hWnd, "frmResultWindow"));
        }
    }
    // The workspace's contents as text: the column names, then each row,
    // the values joined by " | ".
    std::vector<std::string> WorkspaceLines() {
        std::vector<std::string> lines;
        CSplitDoc* doc = app_ ? app_->m_resultDoc : nullptr;
        if (!doc || !doc->HasResult()) return lines;
        KVCURSORINFO info{};
        if (doc->m_stream.GetCursorInfo(&info) < 0 || info.s_ncols <= 0) return lines;
        std::string header;
        for (int16_t c = 1; c <= info.s_ncols; ++c) {
            KVCOLINFO column{};
            doc->m_stream.GetColumnInfo(c, &column);
            header += (c > 1 ? " | " : "") + std::string(column.name);
        }
        lines.push_back(header);
        for (int32_t row = 1;; ++row) {
            std::string line;
            for (int16_t c = 1; c <= info.s_ncols; ++c) {
                char value[256] = {};
                int32_t indicator = 0;
                if (doc->m_stream.ReadColumn(row, c, 1, value, sizeof value, &indicator) < 0) return lines;
                line += (c > 1 ? " | " : "") + std::string(indicator < 0 ? "(null)" : value);
            }
            lines.push_back(line);
        }
    }
    std::string StatusText() { return app_->MainFrame()->m_wndStatusBar.GetPaneText(0); }
    std::unique_ptr<CNarvelApp> app_;
    GridStandIn grid_;
};

}  // namespace narvel::test
