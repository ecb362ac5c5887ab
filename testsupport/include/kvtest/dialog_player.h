// A player of scripted input for tests of dialogs: the test writes the steps
// a user would take, starts the player, opens the dialog (or whatever opens
// it), and asks the player at the end whether everything went as scripted.
//
//     kvtest::DialogPlayer player;
//     player.Click(1001).Type(1010, "Orders").Key(VK_RETURN);
//     player.Start();
//     RunTheDialog();              // its modal loop plays the steps
//     EXPECT_TRUE(player.Finish());
//
// How the steps are played:
// - One step per idle turn of the innermost modal loop: headless, the window
//   system's idle handler (called when the queue is empty and no input can
//   arrive); with an X display (under xvfb-run) a 50 ms timer. The input a
//   step makes is queued as the hardware would queue it, so the dialog sees it
//   through its own loop before the next step.
// - Every step is addressed to the active window (the innermost dialog, or a
//   message box drawn as a dialog) and names its controls by id.
// - Click: a mouse press and release at the centre of a button, check box or
//   radio button. ClickCell: the same on the cell (row, column) of a grid
//   window, found by asking the grid which cell lies under each point.
// - Type: the edit gets the focus, its text is selected, the text is typed as
//   key presses, and Tab moves the focus out (so focus-out handlers run).
// - Choose: the entry of a list box whose text is `text` is scrolled into
//   view and clicked; in a combo box it is selected and the dialog is told
//   (CBN_SELCHANGE), as the drop-down list would.
// - Key: a key press to the focused control, with Shift held when asked
//   (VK_RETURN, VK_ESCAPE, VK_F1, VK_DELETE, Shift+VK_F2 ...).
// - AnswerBox: answers the next message box, which the step before it raises,
//   with a button id (IDOK, IDYES, ...). Headless the answer is queued before
//   that step runs (win::QueueAnswer); with a display the box is a dialog and
//   the button is clicked on this step's own turn.
// - SavePng: the active window saved as a PNG file.
// - Do: a test's own look at the active window (checks in mid-dialog).
// When the steps run out the dialog is left to the window system: headless it
// is cancelled as any unanswered dialog is; with a display it is cancelled
// after a few quiet turns.
//
// Finish fails when a control was missing (or hidden or disabled), a step was
// left over, a box to be answered was never shown, no window was active when a
// step was due, or a PNG could not be written. One player plays at a time.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "win/windef.h"

namespace kvtest {

class DialogPlayer {
public:
    DialogPlayer();
    ~DialogPlayer();
    DialogPlayer(const DialogPlayer&) = delete;
    DialogPlayer& operator=(const DialogPlayer&) = delete;

    DialogPlayer& Click(int id);
    DialogPlayer& ClickCell(int id, int32_t row, int32_t col);
    DialogPlayer& Type(int id, const std::string& text);
    DialogPlayer& Choose(int id, const std::string& text);
    DialogPlayer& Key(UINT vk, bool shift = false);
    DialogPlayer& AnswerBox(int button);
    DialogPlayer& SavePng(const std::string& path);
    DialogPlayer& Do(std::function<void(HWND active)> look);

    // Starts playing in the modal loops that follow.
    void Start();
    // Stops playing; success when every step was played as scripted.
    ::testing::AssertionResult Finish();

    // The script and how far it was played (the player's own).
    struct Step;
    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace kvtest
