// Message boxes. With a display driver a box is drawn and answered by the user;
// without one the answer comes from a queue that tests or scripts fill. Every
// box shown is recorded either way. The queue and the record serve the common
// dialogs as well.
#include <deque>
#include <span>

#include "kernel_internal.h"

namespace {

struct BoxState {
    std::deque<win::DialogAnswer> answers;
    std::vector<win::ShownBox> shown;
    win::MessageBoxDriver driver = nullptr;
    int beeps = 0;
};

BoxState& State() {
    static auto* state = new BoxState;
    return *state;
}

std::span<const int> Buttons(UINT style) {
    static constexpr int ok[] = {IDOK};
    static constexpr int okCancel[] = {IDOK, IDCANCEL};
    static constexpr int abortRetryIgnore[] = {IDABORT, IDRETRY, IDIGNORE};
    static constexpr int yesNoCancel[] = {IDYES, IDNO, IDCANCEL};
    static constexpr int yesNo[] = {IDYES, IDNO};
    static constexpr int retryCancel[] = {IDRETRY, IDCANCEL};
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return okCancel;
    case MB_ABORTRETRYIGNORE:
        return abortRetryIgnore;
    case MB_YESNOCANCEL:
        return yesNoCancel;
    case MB_YESNO:
        return yesNo;
    case MB_RETRYCANCEL:
        return retryCancel;
    default:
        return ok;
    }
}

bool HasButton(UINT style, int button) {
    for (int b : Buttons(style))
        if (b == button) return true;
    return false;
}

constexpr const char* kDefaultCaption = "Error";

}  // namespace

namespace win {

int FirstButton(UINT style) { return Buttons(style).front(); }

void QueueAnswer(DialogAnswer answer) { State().answers.push_back(std::move(answer)); }

void QueueAnswer(int button, std::string text) { QueueAnswer(DialogAnswer{button, std::move(text)}); }

bool TakeAnswer(DialogAnswer* answer) {
    auto& answers = State().answers;
    if (answers.empty()) return false;
    if (answer) *answer = std::move(answers.front());
    answers.pop_front();
    return true;
}

void ClearAnswers() { State().answers.clear(); }

const std::vector<ShownBox>& ShownBoxes() { return State().shown; }

void RecordShownBox(ShownBox box) { State().shown.push_back(std::move(box)); }

void ClearShownBoxes() { State().shown.clear(); }

void SetMessageBoxDriver(MessageBoxDriver driver) { State().driver = driver; }

int BeepCount() { return State().beeps; }

}  // namespace win

extern "C" {

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
    try {
        win::ShownBox box;
        box.owner = owner;
        box.text = text ? text : "";
        // Windows titled a box without caption "Error".
        box.caption = caption ? caption : kDefaultCaption;
        box.style = style;
        box.kind = "MessageBox";
        if (win::MessageBoxDriver driver = State().driver) {
            box.answer = driver(owner, box.text.c_str(), box.caption.c_str(), style);
        } else {
            win::DialogAnswer answer;
            box.answer = win::TakeAnswer(&answer) ? answer.button : 0;
            // A queued answer that the box cannot give presses its first button.
            if (!HasButton(style, box.answer)) box.answer = win::FirstButton(style);
        }
        int result = box.answer;
        win::RecordShownBox(std::move(box));
        return result;
    } catch (...) {
        return 0;  // Windows' answer when a box cannot be made
    }
}

// No sound on Linux; the beeps are counted for tests.
void MessageBeep(UINT) { ++State().beeps; }

}  // extern "C"
