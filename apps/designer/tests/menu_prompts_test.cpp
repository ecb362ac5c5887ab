// The designer's status bar while a user goes through its menus with the
// keys, headless: each item's prompt (the part of its string before the tip),
// nothing on the bar's items, and the idle text once the menus close.
#include <string>
#include <vector>

#include "designer_fixture.h"
#include "win/menus.h"

namespace kvdesign::test {
namespace {

std::vector<std::string> g_script, g_seen;
size_t g_next = 0;
bool g_pending = false;
CStatusBar* g_status = nullptr;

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
    ADD_FAILURE() << "no such step: " << step;
}

// One step per idle turn of the menu loop: the status bar as the last step
// left it first.
bool IdleTurn() {
    if (g_pending) {
        g_seen.push_back(g_status->GetPaneText(0));
        g_pending = false;
    }
    if (g_next >= g_script.size()) return false;
    Play(g_script[g_next++]);
    g_pending = true;
    return true;
}

class MenuPromptsTest : public DesignerFixture {
protected:
    void TearDown() override {
        win::SetIdleHandler(nullptr);
        win::RunMenusHeadless(false);
        g_status = nullptr;
        DesignerFixture::TearDown();
    }
    std::vector<std::string> Browse(const std::vector<std::string>& steps) {
        g_status = &app_->MainFrame()->m_wndStatusBar;
        SetFocus(app_->MainFrame()->m_hWnd);
        win::test::PumpUntilIdle();
        win::RunMenusHeadless(true);
        g_script = steps;
        g_seen.clear();
        win::SetIdleHandler(&IdleTurn);
        Play(steps.front());
        g_next = 1;
        g_pending = true;
        win::test::PumpUntilIdle();
        win::SetIdleHandler(nullptr);
        if (g_pending) g_seen.push_back(g_status->GetPaneText(0));
        g_pending = false;
        EXPECT_EQ(g_next, steps.size()) << "steps left unplayed";
        return g_seen;
    }
};

TEST_F(MenuPromptsTest, EachItemShowsItsPromptAndTheIdleTextComesBack) {
    Start();
    // Down passes the grey recent-file item; Toolbar and Contents have no
    // string of the program's own; Search's string has no tip, so all of it
    // is the prompt.
    EXPECT_EQ(
        Browse({"Alt+F", "Down", "Down", "Right", "Right", "Down", "Esc", "Esc"}),
        (std::vector<std::string>{"Create a new Orvanta application", "Open an existing Orvanta application",
                                  "Quit KVDesign; prompts to save documents", "", "",
                                  "Search for help on a specific topic\\nSearch for Help", "", "For Help, press F1"}));
}

}  // namespace
}  // namespace kvdesign::test
