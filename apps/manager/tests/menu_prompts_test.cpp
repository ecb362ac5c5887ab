// The manager's status bar while a user goes through its menus with the keys,
// headless: the prompt of each item highlighted, nothing on an item that
// opens a menu, and after the menus the status at rest, which is what the
// program last reported (its connection) or the idle text; a command chosen
// from a menu keeps the status it sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "narvel_app.h"
#include "narvel_app_fixture.h"
#include "win/dialogs.h"
#include "win/menus.h"
#include "win/user.h"

using namespace narvel;

namespace {

std::vector<std::string> g_script, g_seen;
size_t g_next = 0;
bool g_pending = false;
CNarvelApp* g_app = nullptr;

std::string Status() { return g_app->MainFrame()->m_wndStatusBar.GetPaneText(0); }

void Play(const std::string& step) {
    static const struct {
        const char* name;
        UINT vk;
    } keys[] = {{"Left", VK_LEFT}, {"Right", VK_RIGHT}, {"Up", VK_UP},
                {"Down", VK_DOWN}, {"Esc", VK_ESCAPE},  {"Enter", VK_RETURN}};
    for (const auto& k : keys)
        if (step == k.name) return win::test::PressKey(k.vk);
    if (step.rfind("Alt+", 0) == 0 && step.size() == 5) {
        win::test::KeyDown(VK_MENU);
        win::test::PressKey(static_cast<UINT>(step[4]));
        return win::test::KeyUp(VK_MENU);
    }
    if (step.size() == 1) return win::test::Type(step);
    ADD_FAILURE() << "no such step: " << step;
}

// One step per idle turn: the status bar as the last step left it first.
bool IdleTurn() {
    if (g_pending) {
        g_seen.push_back(Status());
        g_pending = false;
    }
    if (g_next >= g_script.size()) return false;
    Play(g_script[g_next++]);
    g_pending = true;
    return true;
}

class MenuPromptsTest : public narvel::test::NarvelAppFixture {
protected:
    void SetUp() override {
        NarvelAppFixture::SetUp();
        win::RunMenusHeadless(true);
    }
    void TearDown() override {
        win::SetIdleHandler(nullptr);
        win::RunMenusHeadless(false);
        g_app = nullptr;
        NarvelAppFixture::TearDown();
    }
    // Plays the script from the main window; the status bar after each step.
    std::vector<std::string> Browse(const std::vector<std::string>& steps) {
        g_app = app_.get();
        SetFocus(app_->m_pMainWnd->m_hWnd);
        win::test::PumpUntilIdle();
        g_script = steps;
        g_seen.clear();
        win::SetIdleHandler(&IdleTurn);
        // The first step opens the menus; their loop plays the rest.
        Play(steps.front());
        g_next = 1;
        g_pending = true;
        win::test::PumpUntilIdle();
        win::SetIdleHandler(nullptr);
        if (g_pending) g_seen.push_back(Status());
        g_pending = false;
        EXPECT_EQ(g_next, steps.size()) << "steps left unplayed";
        return g_seen;
    }
};

TEST_F(MenuPromptsTest, TheStatusBarShowsEachItemsPromptAndTheIdleTextAfterwards) {
    Start();
    EXPECT_EQ(StatusText(), "Ready");
    // Items without a prompt of their own (Toolbar, Index) and the bar's
    // items show nothing; Up from Index wraps to About.
    EXPECT_EQ(Browse({"Alt+F", "Right", "Right", "Right", "Up", "Esc", "Esc"}),
              (std::vector<std::string>{"Connect to a data source", "", "Show each statement before it runs", "",
                                        "Program information and version", "", "Ready"}));
}

TEST_F(MenuPromptsTest, ACommandChosenKeepsItsStatusAndTheConnectionStaysShownAtRest) {
    Start();
    win::QueueAnswer(IDOK, "DSN=Narvel;");
    EXPECT_EQ(Browse({"Alt+F", "Enter"}),
              (std::vector<std::string>{"Connect to a data source", "Connected to Narvel ( SQLite ) "}));
    ASSERT_TRUE(app_->IsConnected());
    // An item that opens a cascade shows nothing (nor does the cascade's
    // first item, which has no prompt); the menus closed, the connection
    // shows again rather than "Ready".
    EXPECT_EQ(Browse({"Alt+F", "Down", "Down", "t", "Left", "Esc", "Esc"}),
              (std::vector<std::string>{"Connect to a data source", "Disconnect from the data source",
                                        "Open a script file", "", "", "", "Connected to Narvel ( SQLite ) "}));
    // Disconnect chosen from the menu: its own "Ready" stays.
    EXPECT_EQ(Browse({"Alt+F", "Down", "Enter"}),
              (std::vector<std::string>{"Connect to a data source", "Disconnect from the data source", "Ready"}));
    EXPECT_FALSE(app_->IsConnected());
}

}  // namespace
