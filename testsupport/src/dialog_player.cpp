// The scripted-input player: one step per idle turn of the innermost modal
// loop, each addressed to the active window by control id.
#include "kvtest/dialog_player.h"

#include <sstream>

#include "kv/grid.h"
#include "win/controls.h"
#include "win/dialogs.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace kvtest {

namespace {

// Plays a script of user actions against modal dialogs and reports what could not be played. The
// builder methods append steps, Start hooks the player to a timer when a display is connected or
// to the idle handler when not, and each turn plays the next step on the active window. The first
// failure stops the script, and Finish unhooks the player and turns failures or leftover steps
// into a test result. The hooks are plain functions, so they reach the running player through two
// globals.
constexpr UINT kDisplayTurnMs = 50;
// Quiet turns with a display before a dialog left open after the last step is cancelled.
constexpr int kQuietTurns = 20;
// The distance between the points probed for a grid cell.
constexpr int kCellProbeStep = 3;

// The order must match the names in Describe, which are indexed by the enumerator's value.
enum class Kind { Click, ClickCell, Type, Choose, Key, AnswerBox, SavePng, Do };

}  // namespace

// One record serves all kinds, and fields a kind does not use keep their defaults. The text is
// what to type, the entry to choose or the path of the picture, depending on the kind.
struct DialogPlayer::Step {
    Kind kind;
    int id = 0;
    int32_t row = 0, col = 0;
    std::string text;
    UINT vk = 0;
    bool shift = false;
    std::function<void(HWND)> look;
};

// Progress of one script. It belongs to its player, and gPlaying points at it from Start until
// StopPlaying, so it must not go away while playing.
struct DialogPlayer::State {
    std::vector<Step> steps;
    size_t next = 0;
    bool playing = false;
    std::vector<std::string> failures;
    // Message boxes that the last step should have raised (headless).
    size_t boxesExpected = 0;
    // The count of boxes before the step, so that boxes shown earlier do not pass for answers to
    // this one.
    size_t boxesBefore = 0;
    size_t boxStep = 0;
    UINT timer = 0;
    int quiet = 0;
    // A step that pumps messages itself must not play the next one inside it.
    bool inStep = false;
};

namespace {

// Both are set by Start and cleared together by StopPlaying; null means that no script is playing
// and a turn does nothing.
DialogPlayer::State* gPlaying = nullptr;
DialogPlayer* gPlayer = nullptr;

size_t MessageBoxesShown() {
    size_t n = 0;
    for (const win::ShownBox& box : win::ShownBoxes())
        if (box.kind == "MessageBox") ++n;
    return n;
}

// Steps are numbered from 1 in messages: a click on control 5 at index 0 reads "step 1 (Click 5)".
// Kinds that address no control leave out the id.
std::string Describe(const DialogPlayer::Step& s, size_t index) {
    static const char* const names[] = {"Click", "ClickCell", "Type", "Choose", "Key", "AnswerBox", "SavePng", "Do"};
    std::ostringstream out;
    out << "step " << index + 1 << " (" << names[static_cast<int>(s.kind)];
    if (s.kind != Kind::Key && s.kind != Kind::SavePng && s.kind != Kind::Do) out << " " << s.id;
    if (!s.text.empty()) out << " \"" << s.text << "\"";
    out << ")";
    return out.str();
}

std::string CaptionOf(HWND window) {
    char caption[256] = "";
    GetWindowText(window, caption, sizeof caption);
    return caption;
}

POINT CentreOnScreen(HWND control) {
    RECT rc;
    GetClientRect(control, &rc);
    POINT p{static_cast<int16_t>((rc.left + rc.right) / 2), static_cast<int16_t>((rc.top + rc.bottom) / 2)};
    ClientToScreen(control, &p);
    return p;
}

// The control `id` of `active`, or an error text.
HWND ControlOf(HWND active, int id, std::string* error) {
    HWND control = GetDlgItem(active, id);
    if (!control) {
        *error = "no control " + std::to_string(id) + " in \"" + CaptionOf(active) + "\"";
        return 0;
    }
    // A user could not operate such a control, so the step fails here instead of clicking on
    // nothing.
    if (!IsWindowVisible(control) || !IsWindowEnabled(control)) {
        *error = "control " + std::to_string(id) + " of \"" + CaptionOf(active) + "\" is hidden or disabled";
        return 0;
    }
    return control;
}

// Finds a cell by asking the grid which one lies under a raster of points, 3 pixels apart from 1
// pixel inside the client area. A cell outside the visible area is not found. The result is in
// screen coordinates.
bool FindCell(HWND grid, int32_t row, int32_t col, POINT* at) {
    RECT rc;
    GetClientRect(grid, &rc);
    for (int y = rc.top + 1; y < rc.bottom; y += kCellProbeStep) {
        for (int x = rc.left + 1; x < rc.right; x += kCellProbeStep) {
            KVGRIDCELL cell{};
            // The message takes the point in the same fields in which it returns the cell, y in
            // row and x in col, so they are filled anew for each probe.
            cell.row = y;
            cell.col = x;
            SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_CELLATPOINT, reinterpret_cast<LPARAM>(&cell));
            if (cell.row == row && cell.col == col) {
                // The cell's middle row of points, a little inside its left edge.
                POINT p{static_cast<int16_t>(x + 2), static_cast<int16_t>(y + 2)};
                ClientToScreen(grid, &p);
                *at = p;
                return true;
            }
        }
    }
    return false;
}

// Plays one step on `active`; an error text when it could not.
std::string Play(const DialogPlayer::Step& s, HWND active) {
    std::string error;
    switch (s.kind) {
    case Kind::Click: {
        HWND control = ControlOf(active, s.id, &error);
        if (control) win::test::Click(CentreOnScreen(control));
        break;
    }
    // With a display the box is itself the active window, and its buttons are found by their ids
    // like other controls. Without one, Turn uses these steps up before they get here.
    case Kind::AnswerBox: {
        HWND control = ControlOf(active, s.id, &error);
        if (!control) return "no message box to answer with " + std::to_string(s.id) + ": " + error;
        win::test::Click(CentreOnScreen(control));
        break;
    }
    case Kind::ClickCell: {
        HWND grid = ControlOf(active, s.id, &error);
        if (!grid) break;
        POINT at{};
        if (!FindCell(grid, s.row, s.col, &at))
            return "no cell (" + std::to_string(s.row) + ", " + std::to_string(s.col) + ") shown in grid " +
                   std::to_string(s.id);
        win::test::Click(at);
        break;
    }
    case Kind::Type: {
        HWND edit = ControlOf(active, s.id, &error);
        if (!edit) break;
        SetFocus(edit);
        // Selects the whole text, with start 0 and end 0xFFFF packed in lParam, so that the typed
        // text replaces the old. The Tab afterwards leaves the field as a user would.
        SendMessage(edit, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
        win::test::Type(s.text);
        win::test::PressKey(VK_TAB);
        break;
    }
    case Kind::Choose: {
        HWND list = ControlOf(active, s.id, &error);
        if (!list) break;
        char cls[32] = "";
        GetClassName(list, cls, sizeof cls);
        bool combo = lstrcmpi(cls, "COMBOBOX") == 0;
        // A start of -1 searches the entire list. The entry must match in full, though not in
        // case; a missing one gives a negative index.
        auto index = static_cast<int>(SendMessage(list, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT,
                                                  static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(s.text.c_str())));
        if (index < 0) return "no entry \"" + s.text + "\" in " + std::to_string(s.id);
        if (combo) {
            SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
            // CB_SETCURSEL sends no notification, so the dialog is told of the change here, with
            // the control in the low word and the code in the high word.
            SendMessage(active, WM_COMMAND, static_cast<WPARAM>(s.id), MAKELONG(list, CBN_SELCHANGE));
            break;
        }
        // The entry is scrolled into view before its rectangle is asked for, as the rectangle
        // depends on the scroll position. The real click then lets the list notify its dialog
        // itself.
        SendMessage(list, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
        RECT item{};
        SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
        POINT p{static_cast<int16_t>(item.left + 2), static_cast<int16_t>((item.top + item.bottom) / 2)};
        ClientToScreen(list, &p);
        win::test::Click(p);
        break;
    }
    case Kind::Key:
        if (s.shift) win::test::KeyDown(VK_SHIFT);
        win::test::PressKey(s.vk);
        if (s.shift) win::test::KeyUp(VK_SHIFT);
        break;
    case Kind::SavePng:
        if (!win::SaveWindowPng(active, s.text)) return "could not save \"" + s.text + "\"";
        break;
    case Kind::Do:
        if (s.look) s.look(active);
        break;
    }
    return error;
}

void StopPlaying(DialogPlayer::State& st);

// Headless: the boxes a step raised are checked on the next turn.
void CheckBoxes(DialogPlayer::State& st) {
    if (!st.boxesExpected) return;
    // With two answers queued and three boxes shown before, a count of four now is one too few and
    // fails the step. The unused answers are dropped so that no later box takes them.
    if (MessageBoxesShown() - st.boxesBefore < st.boxesExpected) {
        st.failures.push_back(Describe(st.steps[st.boxStep], st.boxStep) + " raised no message box to answer");
        win::ClearAnswers();
    }
    st.boxesExpected = 0;
}

// One turn: plays the next step; false when nothing was done.
bool Turn() {
    DialogPlayer::State* st = gPlaying;
    if (!st || st->inStep) return false;
    CheckBoxes(*st);
    // Comes after the box check, so a failure found there already keeps the next step from
    // playing.
    if (!st->failures.empty() || st->next >= st->steps.size()) return false;
    HWND active = GetActiveWindow();
    if (!active) return false;
    // Advanced before the step is played, but after the window check: without an active window the
    // step is kept for a later turn.
    size_t index = st->next++;
    const DialogPlayer::Step& step = st->steps[index];
    if (!win::DisplayConnected()) {
        if (step.kind == Kind::AnswerBox) {
            st->failures.push_back(Describe(step, index) + " follows no step that raises a box");
            return false;
        }
        // The boxes this step raises take the answers of the steps after it.
        size_t boxes = 0;
        // For Click, AnswerBox 6, AnswerBox 7 the answers 6 and 7 are queued before the click is
        // played, two boxes are expected, and the next turn starts behind all three steps.
        while (st->next < st->steps.size() && st->steps[st->next].kind == Kind::AnswerBox) {
            win::QueueAnswer(st->steps[st->next].id);
            ++st->next;
            ++boxes;
        }
        st->boxesExpected = boxes;
        st->boxesBefore = MessageBoxesShown();
        st->boxStep = index;
    }
    st->inStep = true;
    std::string error = Play(step, active);
    st->inStep = false;
    if (!error.empty()) {
        st->failures.push_back(Describe(step, index) + ": " + error);
        return false;
    }
    return true;
}

bool IdleTurn() { return Turn(); }

void TimerTurn(HWND, UINT, UINT, DWORD) {
    DialogPlayer::State* st = gPlaying;
    if (!st || st->inStep) return;
    if (st->failures.empty() && st->next < st->steps.size()) {
        st->quiet = 0;
        // False without a failure means there was no active window yet, and the step waits for the
        // next tick. After a failure the dialog is cancelled so that its modal loop can end.
        if (!Turn() && !st->failures.empty()) {
            if (HWND active = GetActiveWindow()) PostMessage(active, WM_COMMAND, IDCANCEL, 0);
        }
        return;
    }
    // Nothing left to play: a dialog still open is cancelled after a while.
    if (++st->quiet >= kQuietTurns) {
        st->quiet = 0;
        if (HWND active = GetActiveWindow()) PostMessage(active, WM_COMMAND, IDCANCEL, 0);
    }
}

// Does nothing when not playing, so Finish and the destructor may both call it. Steps and failures
// are kept for the report.
void StopPlaying(DialogPlayer::State& st) {
    if (!st.playing) return;
    st.playing = false;
    if (st.timer) KillTimer(0, st.timer);
    st.timer = 0;
    win::SetIdleHandler(nullptr);
    gPlaying = nullptr;
    gPlayer = nullptr;
}

}  // namespace

namespace {

DialogPlayer::Step MakeStep(Kind kind, int id = 0) {
    DialogPlayer::Step s{};
    s.kind = kind;
    s.id = id;
    return s;
}

}  // namespace

DialogPlayer::DialogPlayer() : state_(std::make_unique<State>()) {}

// Unhooks the turns before the state they point at is freed.
DialogPlayer::~DialogPlayer() { StopPlaying(*state_); }

DialogPlayer& DialogPlayer::Click(int id) {
    state_->steps.push_back(MakeStep(Kind::Click, id));
    return *this;
}

DialogPlayer& DialogPlayer::ClickCell(int id, int32_t row, int32_t col) {
    Step s = MakeStep(Kind::ClickCell, id);
    s.row = row;
    s.col = col;
    state_->steps.push_back(std::move(s));
    return *this;
}

DialogPlayer& DialogPlayer::Type(int id, const std::string& text) {
    Step s = MakeStep(Kind::Type, id);
    s.text = text;
    state_->steps.push_back(std::move(s));
    return *this;
}

DialogPlayer& DialogPlayer::Choose(int id, const std::string& text) {
    Step s = MakeStep(Kind::Choose, id);
    s.text = text;
    state_->steps.push_back(std::move(s));
    return *this;
}

// Addresses no control: the key goes wherever the focus is at that moment.
DialogPlayer& DialogPlayer::Key(UINT vk, bool shift) {
    Step s = MakeStep(Kind::Key);
    s.vk = vk;
    s.shift = shift;
    state_->steps.push_back(std::move(s));
    return *this;
}

DialogPlayer& DialogPlayer::AnswerBox(int button) {
    state_->steps.push_back(MakeStep(Kind::AnswerBox, button));
    return *this;
}

DialogPlayer& DialogPlayer::SavePng(const std::string& path) {
    Step s = MakeStep(Kind::SavePng);
    s.text = path;
    state_->steps.push_back(std::move(s));
    return *this;
}

DialogPlayer& DialogPlayer::Do(std::function<void(HWND active)> look) {
    Step s = MakeStep(Kind::Do);
    s.look = std::move(look);
    state_->steps.push_back(std::move(s));
    return *this;
}

void DialogPlayer::Start() {
    // One script plays at a time. The other player's result is dropped here, but its failures stay
    // in its state and a later Finish on it still reports them.
    if (gPlayer && gPlayer != this) gPlayer->Finish();
    State& st = *state_;
    st.playing = true;
    gPlaying = &st;
    gPlayer = this;
    if (win::DisplayConnected())
        st.timer = SetTimer(0, 0, kDisplayTurnMs, &TimerTurn);
    else
        win::SetIdleHandler(&IdleTurn);
}

::testing::AssertionResult DialogPlayer::Finish() {
    State& st = *state_;
    // The last step may have had no turn after it, so its boxes are checked here, while the player
    // still counts as playing.
    if (st.playing) CheckBoxes(st);
    StopPlaying(st);
    std::vector<std::string> failures = st.failures;
    // Leftover steps are reported only when nothing failed, since a failure stops the script and
    // leaves steps behind anyway. The line goes into a copy, so calling Finish again does not add
    // it twice.
    if (failures.empty() && st.next < st.steps.size()) {
        failures.push_back(std::to_string(st.steps.size() - st.next) + " step(s) left over, the first " +
                           Describe(st.steps[st.next], st.next));
    }
    if (failures.empty()) return ::testing::AssertionSuccess();
    ::testing::AssertionResult result = ::testing::AssertionFailure();
    for (const std::string& f : failures) result << f << "\n";
    return result;
}

}  // namespace kvtest
