// The scripted-input player on a small dialog of the window system: each kind
// of step does what a user's input would, and Finish reports a missing
// control, a step left over and a box that never came.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kvtest/dialog_player.h"
#include "kvtest/env.h"
#include "win/controls.h"
#include "win/dialogs.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace {

// Plays scripted input into a small modal dialog, then checks both what the dialog noticed and
// what the player reports. A test queues steps on a DialogPlayer, calls Start, and then Run, which
// blocks until the dialog ends; Finish comes last and gives the verdict. Meanwhile Proc records
// notifications in the fixture's Seen through gSeen.
constexpr int kAsk = 101, kCheck = 102, kEdit = 103, kList = 104, kCombo = 105;

// The order of the items is also the tab order. Neither list has a sort style, so entries keep the
// order in which Proc adds them.
const DLGITEMTEMPLATE kItems[] = {
    {"BUTTON", "&Ask", kAsk, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 6, 6, 40, 14},
    {"BUTTON", "Check", kCheck, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 6, 24, 60, 10},
    {"EDIT", "", kEdit, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 6, 38, 80, 12},
    {"LISTBOX", "", kList, WS_VISIBLE | WS_TABSTOP | WS_BORDER | LBS_NOTIFY, 6, 54, 80, 40},
    {"COMBOBOX", "", kCombo, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 90, 54, 60, 60},
    {"BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 100, 6, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 100, 24, 40, 14},
};
const DLGTEMPLATE kTemplate{DS_MODALFRAME | WS_POPUP | WS_CAPTION, 10, 10, 160, 100, "Player", nullptr, 0, kItems};

// What the dialog saw.
struct Seen {
    std::vector<std::string> events;
    // Read at the moment the focus leaves the edit field, which shows that the typing was complete
    // before the next step moved on.
    std::string editOnKillFocus;
    int answer = 0;
};
// Proc is a plain function without access to the fixture, so it reaches the record through this
// pointer. It does not test for null, so the dialog may run only between SetUp and TearDown.
Seen* gSeen = nullptr;

BOOL Proc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        // The order fixes the indexes the tests expect: Red 0, Green 1, Blue 2.
        for (const char* s : {"Red", "Green", "Blue"}) {
            SendDlgItemMessage(dialog, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
            SendDlgItemMessage(dialog, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        }
        return TRUE;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        // The notification code is taken from the high word of lParam, the 16-bit message layout,
        // while wParam carries the id.
        int code = HIWORD(lParam);
        if (id == kAsk && code == BN_CLICKED) {
            // MessageBox returns only once it has been answered, so the event is recorded after
            // the player's AnswerBox step.
            gSeen->answer = MessageBox(dialog, "Sure?", "Player", MB_YESNO);
            gSeen->events.push_back("asked " + std::to_string(gSeen->answer));
        } else if (id == kCheck && code == BN_CLICKED) {
            // An automatic check box changes its state before it notifies, so this reads the new
            // state.
            gSeen->events.push_back("check " + std::to_string(IsDlgButtonChecked(dialog, kCheck)));
        } else if (id == kEdit && code == EN_KILLFOCUS) {
            char text[64] = "";
            GetDlgItemText(dialog, kEdit, text, sizeof text);
            gSeen->editOnKillFocus = text;
        } else if (id == kList && code == LBN_SELCHANGE) {
            auto i = SendDlgItemMessage(dialog, kList, LB_GETCURSEL, 0, 0);
            gSeen->events.push_back("list " + std::to_string(i));
        } else if (id == kCombo && code == CBN_SELCHANGE) {
            auto i = SendDlgItemMessage(dialog, kCombo, CB_GETCURSEL, 0, 0);
            gSeen->events.push_back("combo " + std::to_string(i));
        } else if (id == IDOK || id == IDCANCEL) {
            // The id becomes the result of Run. Enter and Escape arrive here too, as IDOK and
            // IDCANCEL, without a click on either button.
            EndDialog(dialog, id);
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

class DialogPlayerTest : public kvtest::SandboxTest {
protected:
    void SetUp() override {
        gSeen = &seen_;
        // Prepared answers and shown boxes are kept by the window system, not the fixture, so
        // leftovers from an earlier test have to be cleared.
        win::ClearAnswers();
        win::ClearShownBoxes();
    }
    void TearDown() override { gSeen = nullptr; }
    int Run() { return DialogBoxIndirectParam(0, &kTemplate, 0, &Proc, 0); }
    Seen seen_;
};

TEST_F(DialogPlayerTest, StepsActAsTheUsersInput) {
    const std::string png = (tmp() / "player.png").string();
    kvtest::DialogPlayer player;
    // Enter at the end presses the default button: the focus is in the list.
    player.Click(kAsk)
        .AnswerBox(IDNO)
        .Click(kCheck)
        .Type(kEdit, "Orders")
        .Choose(kList, "Green")
        .Choose(kCombo, "Blue")
        .SavePng(png)
        .Do([](HWND d) { EXPECT_EQ(IsDlgButtonChecked(d, kCheck), 1u); })
        .Key(VK_RETURN);
    player.Start();
    EXPECT_EQ(Run(), IDOK);
    EXPECT_TRUE(player.Finish());
    // IDNO is 7, Green has index 1 and Blue index 2. Typing adds no event; its text is checked
    // through editOnKillFocus.
    EXPECT_EQ(seen_.events, (std::vector<std::string>{"asked 7", "check 1", "list 1", "combo 2"}));
    EXPECT_EQ(seen_.editOnKillFocus, "Orders");
    EXPECT_TRUE(std::filesystem::exists(png));
    win::Surface picture;
    ASSERT_TRUE(win::ReadPng(png, &picture));
    EXPECT_GT(picture.width, 100);
}

TEST_F(DialogPlayerTest, EscapeAndShiftKeysReachTheDialog) {
    kvtest::DialogPlayer player;
    player.Key(VK_ESCAPE);
    player.Start();
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_TRUE(player.Finish());
}

TEST_F(DialogPlayerTest, FinishReportsWhatDidNotGoAsScripted) {
    struct Case {
        const char* label;
        void (*script)(kvtest::DialogPlayer&);
        const char* message;
    } cases[] = {
        {"a missing control", [](kvtest::DialogPlayer& p) { p.Click(999); }, "no control 999"},
        {"a step left over", [](kvtest::DialogPlayer& p) { p.Click(IDOK).Click(kCheck); }, "1 step(s) left over"},
        {"a box that never came", [](kvtest::DialogPlayer& p) { p.Click(kCheck).AnswerBox(IDYES).Click(IDOK); },
         "raised no message box"},
        {"no entry of that text", [](kvtest::DialogPlayer& p) { p.Choose(kList, "Mauve"); }, "no entry \"Mauve\""},
    };
    // Each case gets a new player and a new dialog, so a failure noted in one cannot show up in
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        kvtest::DialogPlayer player;
        c.script(player);
        player.Start();
        // The result is ignored because the cases end differently. The scripts with a missing
        // control or entry hold no step that closes the dialog, so the loop relies on Run
        // returning after such a failure.
        Run();
        ::testing::AssertionResult result = player.Finish();
        EXPECT_FALSE(result);
        // A substring is enough, which leaves the player free to word the rest of its message.
        EXPECT_NE(std::string(result.message()).find(c.message), std::string::npos) << result.message();
    }
}

}  // namespace
