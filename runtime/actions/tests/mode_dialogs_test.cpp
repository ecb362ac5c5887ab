// "Set Database Mode" and "Set Cursor Mode" through KVMAPGO, played by
// scripted input: the word each dialog opens on, what OK stores, Defaults,
// the Fetch pair, Cancel, Escape, Enter, F1, and a null request data.
#include <functional>
#include <string>
#include <vector>

#include "kvlib/hostctl.h"
#include "kvrttest/cursor_fixture.h"
#include "kvtest/dialog_player.h"
#include "kvtest/golden.h"
#include "mode_dialogs.h"
#include "win/controls.h"
#include "win/dialogs.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace actiontest {
namespace {

using namespace cursortest;

// A scripted dialog run: the word before, the steps, the word expected after.
struct ModeCase {
    const char* label;
    uint32_t before;
    std::function<void(kvtest::DialogPlayer&)> script;
    uint32_t after;
};

class ModeDialogTest : public CursorTest {
protected:
    void Run(int16_t code, const std::vector<ModeCase>& cases) {
        for (const ModeCase& c : cases) {
            SCOPED_TRACE(c.label);
            kvtest::DialogPlayer player;
            c.script(player);
            player.Start();
            auto word = static_cast<int32_t>(c.before);
            EXPECT_EQ(KVMAPGO(appHandle_, 0, 0, &word, code), 0);
            EXPECT_TRUE(player.Finish());
            EXPECT_EQ(static_cast<uint32_t>(word), c.after) << std::hex << static_cast<uint32_t>(word);
        }
    }
};

// The check state of control `id` of the active dialog.
std::function<void(HWND)> Checked(int id, bool on) {
    return [id, on](HWND dialog) { EXPECT_EQ(IsDlgButtonChecked(dialog, id) != 0, on) << "control " << id; };
}

TEST_F(ModeDialogTest, DatabaseModeWords) {
    Run(kMapGoDbMode,
        {
            {"mode 0 opens on the defaults, OK stores the fixed bits", 0,
             [](kvtest::DialogPlayer& p) {
                 p.Do([](HWND d) {
                      char caption[64] = "";
                      GetWindowText(d, caption, sizeof caption);
                      EXPECT_STREQ(caption, "Set Database Mode");
                      for (int id : {1005, 1024}) Checked(id, true)(d);
                      for (int id : {1000, 1001, 1008, 1011, 1010, 1022, 1023, 1036, 1041}) Checked(id, false)(d);
                  }).Click(IDOK);
             },
             0x80040800},
            {"Read Committed, AutoCommit Off, Session", 0,
             [](kvtest::DialogPlayer& p) { p.Click(1001).Click(1023).Click(1011).Click(IDOK); }, 0x80040AA2},
            {"a word opens on its bits and OK keeps them", 0x83470AA2 | 0x40,
             [](kvtest::DialogPlayer& p) {
                 p.Do([](HWND d) {
                      for (int id : {1001, 1011, 1022, 1036, 1037, 1039, 1040, 1041}) Checked(id, true)(d);
                  }).Key(VK_RETURN);
             },
             0x83470AE2},
            {"check boxes add their bits", 0,
             [](kvtest::DialogPlayer& p) { p.Click(1036).Click(1037).Click(1039).Click(1040).Click(1041).Click(IDOK); },
             0x83470800},
            {"Defaults stores 0", 0x80040AA2, [](kvtest::DialogPlayer& p) { p.Click(kDbModeDefaults); }, 0},
            {"Cancel leaves the word", 0x80040AA2, [](kvtest::DialogPlayer& p) { p.Click(1003).Click(IDCANCEL); },
             0x80040AA2},
            {"Escape cancels", 0x80040AA2, [](kvtest::DialogPlayer& p) { p.Click(1003).Key(VK_ESCAPE); }, 0x80040AA2},
        });
}

TEST_F(ModeDialogTest, CursorModeWords) {
    Run(kMapGoCursorMode,
        {
            {"Deletes with Set Best Mode drops Best Mode", 0x1000,
             [](kvtest::DialogPlayer& p) { p.Do(Checked(kCursorModeBestMode, true)).Click(1002).Click(IDOK); }, 0x4},
            {"Set Best Mode alone", 0x1000, [](kvtest::DialogPlayer& p) { p.Click(IDOK); }, 0x1000},
            {"Defaults then OK", 0x40000020,
             [](kvtest::DialogPlayer& p) { p.Click(kCursorModeDefaults).Do(Checked(1019, false)).Click(IDOK); },
             0x7E481F},
            {"Defaults keep States", 0x800000 | 0x2000,
             [](kvtest::DialogPlayer& p) { p.Click(kCursorModeDefaults).Click(IDOK); }, 0xFE481F},
            {"two primary-key columns and Fetch All write their pairs", 0,
             [](kvtest::DialogPlayer& p) { p.Click(1016).Click(kCursorModeFetchAll).Click(IDOK); }, 0x110180},
            {"unchecking Fetch unchecks Fetch All, checking Fetch All checks Fetch", 0x110000,
             [](kvtest::DialogPlayer& p) {
                 p.Do(Checked(kCursorModeFetchAll, true))
                     .Click(kCursorModeFetch)
                     .Do(Checked(kCursorModeFetchAll, false))
                     .Click(kCursorModeFetchAll)
                     .Do(Checked(kCursorModeFetch, true))
                     .Click(IDOK);
             },
             0x110000},
            {"Cancel leaves the word", 0x4, [](kvtest::DialogPlayer& p) { p.Click(2000).Click(IDCANCEL); }, 0x4},
        });
}

TEST_F(ModeDialogTest, F1OpensTheDialogsHelpTopic) {
    win::ClearHelpCalls();
    for (int16_t code : {kMapGoDbMode, kMapGoCursorMode}) {
        kvtest::DialogPlayer player;
        player.Key(VK_F1).Click(IDCANCEL);
        player.Start();
        int32_t word = 0;
        EXPECT_EQ(KVMAPGO(appHandle_, 0, 0, &word, code), 0);
        EXPECT_TRUE(player.Finish());
    }
    ASSERT_EQ(win::HelpCalls().size(), 2u);
    EXPECT_EQ(win::HelpCalls()[0].file, "kvdsn30.hlp");
    EXPECT_EQ(win::HelpCalls()[0].command, static_cast<UINT>(HELP_KEY));
    EXPECT_EQ(win::HelpCalls()[0].key, "DBMode Property");
    EXPECT_EQ(win::HelpCalls()[1].key, "AccessMode Property - Query");
}

// "Set Database Mode" as it opens on Read Committed, AutoCommit Off and
// Session, saved by the player and compared with its golden picture. The
// programs that show it have the grid library started, whose dialog colours
// stay while the library does (this program links it, so for good): the
// picture is taken with them, whichever test ran first.
TEST_F(ModeDialogTest, DatabaseModeLooksAsItShould) {
    HINSTANCE grid = LoadLibrary("kvgrd30.DLL");
    ASSERT_GT(grid, static_cast<HINSTANCE>(32));
    const std::string png = (tmp() / "set_database_mode.png").string();
    kvtest::DialogPlayer player;
    player.SavePng(png).Click(IDCANCEL);
    player.Start();
    int32_t word = static_cast<int32_t>(0x80040AA2u);
    EXPECT_EQ(KVMAPGO(appHandle_, 0, 0, &word, kMapGoDbMode), 0);
    ASSERT_TRUE(player.Finish());
    win::Surface picture;
    ASSERT_TRUE(win::ReadPng(png, &picture));
    EXPECT_TRUE(kvtest::MatchesGolden(picture, std::string(KV_ACTIONS_GOLDEN) + "/set_database_mode.png"));
    FreeLibrary(grid);
}

// A null request data: the dialog edits the dispatcher's scratch word, which
// is lost when the request returns.
TEST_F(ModeDialogTest, ANullRequestDataEditsOnlyTheScratchWord) {
    for (int16_t code : {kMapGoDbMode, kMapGoCursorMode}) {
        SCOPED_TRACE(code);
        kvtest::DialogPlayer player;
        player.Click(code == kMapGoDbMode ? 1001 : 1002).Click(IDOK);
        player.Start();
        EXPECT_EQ(KVMAPGO(appHandle_, 0, 0, nullptr, code), 0);
        EXPECT_TRUE(player.Finish());
    }
}

// Word and controls, both ways, over every cursor box.
TEST(ModeWords, EveryCursorBoxReadsAndWritesItsBit) {
    for (const CursorModeBox& box : kCursorModeBoxTable) {
        SCOPED_TRACE(box.id);
        CursorModeControls c = CursorModeToControls(box.bit);
        int checked = 0;
        for (int v : c) checked += v;
        EXPECT_EQ(checked, 1);
        EXPECT_EQ(CursorModeFromControls(c), box.writes);
    }
    // 0x180 checks both primary-key boxes.
    CursorModeControls both = CursorModeToControls(0x180);
    EXPECT_EQ(CursorModeFromControls(both), 0x180u);
}

}  // namespace
}  // namespace actiontest
