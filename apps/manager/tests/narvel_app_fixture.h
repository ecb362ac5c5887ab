// A fresh narvel per test, headless: the window system, the queued answers
// and the run-time's connection count start anew, and the program is shut
// down as File Exit would.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kvtest/env.h"
#include "kvtest/odbc.h"
#include "narvel_app.h"
#include "win/dialogs.h"
#include "workspace_grid.h"

namespace narvel::test {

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
    }
    void TearDown() override {
        if (app_) {
            app_->ExitInstance();
            if (app_->m_pMainWnd && app_->m_pMainWnd->m_hWnd) app_->m_pMainWnd->DestroyWindow();
            win::test::PumpUntilIdle();
            app_.reset();
        }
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
    }
    // The program started and connected with `connect`.
    CNarvelApp& StartConnected(const std::string& connect) {
        Start();
        ConnectWith(connect);
        EXPECT_TRUE(app_->IsConnected());
        return *app_;
    }
    static constexpr UINT kNoItem = static_cast<UINT>(-1);
    // The state of a menu item of the main window after its pop-up's update.
    UINT MenuState(UINT id) {
        HWND main = app_->m_pMainWnd->m_hWnd;
        HMENU bar = GetMenu(main);
        for (int i = 0; i < GetMenuItemCount(bar); ++i) {
            HMENU popup = GetSubMenu(bar, i);
            if (!popup || GetMenuState(popup, id, MF_BYCOMMAND) == kNoItem) continue;
            SendMessage(main, WM_INITMENUPOPUP, popup, i);
            return GetMenuState(popup, id, MF_BYCOMMAND);
        }
        ADD_FAILURE() << "no menu item " << id;
        return kNoItem;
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
};

}  // namespace narvel::test
