// The dialog manager's state of one dialog window, shared by the files that
// create dialogs, run their keyboard interface and answer them headless.
#pragma once

#include <string>

#include "win/controls.h"
#include "win/dialogs.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace win::detail {

struct DialogState {
    HFONT font = 0;
    bool ownFont = false;
    int baseX = 8, baseY = 16;  // dialog base units of the dialog's font
    int defId = 0;
    HWND lastFocus = 0;
    bool ended = false;
    int result = 0;
    int answerId = 0;
    std::string kind = "Dialog";
};

// Null for a window that is not a dialog of ours.
DialogState* Dialog(HWND hwnd);
// Moves the focus in a dialog as the keyboard interface does: an edit gets
// its text selected and a push button becomes the default button meanwhile.
void DialogSetFocus(HWND dialog, HWND ctl);
// The base units of a font: the average width of the letters and the height.
void BaseUnits(HFONT font, int* x, int* y);
// Headless: takes the next queued answer for the dialog, or cancels it.
void AnswerHeadless(HWND dialog);

}  // namespace win::detail
