// The stand-in's query builder: an editor of the query's SQL text in the
// caller's host window or in a modal dialog, with the builder commands.
#include "query_editor.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "win/commdlg.h"
#include "win/controls.h"
#include "win/dialogs.h"
#include "win/kernel.h"

namespace kvbld {

namespace {

// Edits a query's SQL text in a multi-line edit control, placed in a caller's host window or in a
// modal dialog. RunInHost creates the control and swaps the host's window procedure for HostProc,
// which finds the Editor by window in g_editors, takes the builder commands and passes what it
// does not handle to the old procedure. RunModal keeps its state on the stack, where ModalEntry
// reaches it through CurrentModal. Both routes share Command, Save and Insert, and the edit
// control's modify flag decides whether text counts as unsaved. A hosted Editor lives until its
// window's WM_NCDESTROY or the library's unload.
constexpr const char kCaption[] = "Query Builder";
constexpr const char kSaveQuestion[] = "Save changes to the query?";
constexpr const char kSaveTitle[] = "Save Query As";
// Pairs of label and pattern, each ended by a zero. The literal's own terminator adds the second
// zero that closes the list.
constexpr const char kFilter[] = "Query Files  (*.QRY)\0*.QRY\0All Files    (*.*)\0*.*\0";
constexpr int kPathMax = 260;
constexpr int kNameEdit = 100;

// `pathBuffer` is the caller's memory, borrowed for as long as the editor lives, while `path` is
// the editor's own copy of the name. In the modal dialog `sqlEdit` stays 0 and `old` null.
struct Editor {
    HWND host = 0;
    HWND edit = 0;
    HWND sqlEdit = 0;
    char* pathBuffer = nullptr;
    uint16_t pathSize = 0;
    std::string path;
    WNDPROC old = nullptr;
};

// Declared early because Unhook compares window procedures with its address.
LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The hosts with an editor. A host that outlives the library (its program
// ends with a query window open) gets its own procedure back, so that no
// message reaches code that is gone.
std::map<HWND, Editor> g_editors;
// Static objects are destroyed in reverse order, so g_unhook must stay declared after g_editors to
// find the map still alive. A host whose procedure is no longer HostProc is left alone, because
// putting the old one back would cut off whoever replaced it later.
struct Unhook {
    ~Unhook() {
        for (auto& [host, e] : g_editors)
            if (IsWindow(host) && GetWindowLong(host, GWL_WNDPROC) == reinterpret_cast<LONG_PTR>(&HostProc))
                SetWindowLong(host, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(e.old));
        g_editors.clear();
    }
} g_unhook;

std::map<HWND, Editor>& Editors() { return g_editors; }

// A file that can't be opened reads as empty text, just like an empty file. Binary mode keeps the
// line ends as stored.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "";
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string EditText(HWND edit) {
    int n = GetWindowTextLength(edit);
    // The extra byte is for the terminator: "SELECT" needs 7 bytes and is then cut back to 6
    // characters.
    std::string text(static_cast<size_t>(n) + 1, '\0');
    GetWindowText(edit, text.data(), n + 1);
    text.resize(std::strlen(text.c_str()));
    return text;
}

// The caller's buffer gets the path only when all of it fits: a cut path
// would name another file.
void HandBackPath(Editor& e) {
    // A path of 12 characters needs a `pathSize` of 13. When it does not fit, the caller's buffer
    // keeps its old content while the editor goes on with the new path.
    if (!e.pathBuffer || e.pathSize == 0 || e.path.size() + 1 > e.pathSize) return;
    std::memcpy(e.pathBuffer, e.path.c_str(), e.path.size() + 1);
}

// Saves the text; asks for a name when the query has none or `askName`.
// False when the user cancelled or the file could not be written.
bool Save(Editor& e, bool askName) {
    if (askName || e.path.empty()) {
        char file[kPathMax] = {};
        // Offers the present name in the dialog. Copying one byte less than the size leaves the
        // last zero in place.
        std::strncpy(file, e.path.c_str(), sizeof file - 1);
        OPENFILENAME ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = e.host;
        ofn.lpstrFilter = kFilter;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrTitle = kSaveTitle;
        ofn.lpstrDefExt = "QRY";
        ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
        // Leaves before `path` is changed, so a cancelled dialog keeps the query's old name.
        if (!GetSaveFileName(&ofn)) return false;
        e.path = file;
    }
    std::string text = EditText(e.edit);
    std::ofstream out(e.path, std::ios::binary | std::ios::trunc);
    out << text;
    // Also catches a file that could not be opened, since writing to a failed stream leaves it
    // failed.
    if (!out) {
        MessageBox(e.host, ("Cannot write the query file " + e.path).c_str(), kCaption, MB_OK | MB_ICONSTOP);
        return false;
    }
    out.close();
    // The flag is cleared only past the early returns, so a cancelled or failed save still counts
    // as unsaved in MayEnd.
    SendMessage(e.edit, EM_SETMODIFY, 0, 0);
    HandBackPath(e);
    return true;
}

// The small dialog that asks for a table name or an expression.
struct AskState {
    const char* prompt;
    std::string answer;
};

BOOL AskProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The state arrives only in WM_INITDIALOG's lParam, so it is kept here for the later
    // WM_COMMAND.
    static AskState* state = nullptr;
    switch (msg) {
    case WM_INITDIALOG:
        state = reinterpret_cast<AskState*>(lParam);
        SetDlgItemText(dialog, 101, state->prompt);
        SetFocus(GetDlgItem(dialog, kNameEdit));
        // FALSE tells the dialog manager that the focus is already placed; TRUE would let it
        // choose the control itself.
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            char text[kPathMax] = {};
            GetDlgItemText(dialog, kNameEdit, text, sizeof text);
            if (state) state->answer = text;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
const DLGITEMTEMPLATE kAskItems[] = {
    {"STATIC", "", 101, kChild | SS_LEFT, 7, 7, 160, 8},
    {"EDIT", "", kNameEdit, kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 18, 160, 12},
    {"BUTTON", "OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 76, 36, 44, 14},
    {"BUTTON", "Cancel", IDCANCEL, kChild | WS_TABSTOP | BS_PUSHBUTTON, 123, 36, 44, 14},
};

bool Ask(HWND owner, const char* caption, const char* prompt, std::string* answer) {
    DLGTEMPLATE t{
        DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 174, 57, caption, "MS Sans Serif", 8, kAskItems};
    AskState state{prompt, ""};
    // Passing the address of a local works because the call returns only after the dialog has
    // ended. On Cancel `*answer` is untouched, and OK with an empty field also counts as no
    // answer, so Insert then changes nothing.
    if (DialogBoxIndirectParam(0, &t, owner, &AskProc, reinterpret_cast<LPARAM>(&state)) != IDOK) return false;
    *answer = state.answer;
    return !answer->empty();
}

void Insert(Editor& e, const char* caption, const char* prompt) {
    std::string text;
    if (!Ask(e.host, caption, prompt, &text)) return;
    // Replaces the selected text, or inserts at the caret when nothing is selected.
    SendMessage(e.edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessage(e.edit, EM_SETMODIFY, 1, 0);
    SetFocus(e.edit);
}

// 1 when the host may go: nothing unsaved, or the user saved or let it go.
LRESULT MayEnd(Editor& e) {
    if (!SendMessage(e.edit, EM_GETMODIFY, 0, 0)) return 1;
    switch (MessageBox(e.host, kSaveQuestion, kCaption, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        // A save that was cancelled or failed answers 0, so the host stays open and the text is
        // not lost.
        return Save(e, false) ? 1 : 0;
    case IDNO:
        // Asked once: closing the window after this does not ask again.
        SendMessage(e.edit, EM_SETMODIFY, 0, 0);
        return 1;
    default:
        return 0;
    }
}

// Closes the document window the host lives in: an MDI child goes through
// its frame's close, anything else is destroyed.
void CloseHost(HWND host) {
    // Climbs until the parent is the MDI client, which makes `w` the MDI child even when the host
    // lies deeper inside it. WM_CLOSE then lets that child's own procedure handle the closing.
    for (HWND w = host; w; w = GetParent(w)) {
        HWND parent = GetParent(w);
        char cls[32] = {};
        if (parent) GetClassName(parent, cls, sizeof cls);
        if (parent && std::strcmp(cls, "MDICLIENT") == 0) {
            SendMessage(w, WM_CLOSE, 0, 0);
            return;
        }
    }
    DestroyWindow(host);
}

// Carries out a builder command; false for any other command.
bool Command(Editor& e, UINT id) {
    switch (id) {
    case kCmdSave:
        Save(e, false);
        return true;
    case kCmdSaveAs:
        Save(e, true);
        return true;
    case kCmdOptions:
        return true;
    case kCmdAddTable:
        Insert(e, "Add Table", "Table name:");
        return true;
    case kCmdAddExpression:
        Insert(e, "Add Expression", "Expression:");
        return true;
    case kCmdShowSql:
        // `sqlEdit` belongs to the caller and may have been destroyed since the editor was set up.
        if (e.sqlEdit && IsWindow(e.sqlEdit)) {
            std::string text = EditText(e.edit);
            SetWindowText(e.sqlEdit, text.c_str());
        }
        return true;
    case kCmdClose:
        // Closing can destroy the host, whose WM_NCDESTROY erases this Editor from the map, so `e`
        // must not be used after CloseHost.
        if (MayEnd(e)) CloseHost(e.host);
        return true;
    default:
        return false;
    }
}

// Takes 2026 to 2031 and 2033. 2032 lies outside and goes on to the host's old procedure.
bool IsBuilderCommand(UINT id) { return (id >= kCmdSave && id <= kCmdShowSql) || id == kCmdClose; }

void Record(const std::string& what) {
    std::string& r = ReceivedCommands();
    if (!r.empty()) r += ",";
    r += what;
}

LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto it = Editors().find(hwnd);
    if (it == Editors().end()) return DefWindowProc(hwnd, msg, wParam, lParam);
    Editor& e = it->second;
    // Copied out because WM_NCDESTROY erases the entry and still has to call the old procedure.
    WNDPROC old = e.old;
    switch (msg) {
    case WM_COMMAND:
        // An lParam of 0 marks a menu or sent command; a control's notification carries its window
        // handle there and goes to the old procedure.
        if (lParam == 0 && IsBuilderCommand(LOWORD(wParam))) {
            // Recorded before it runs, so the log also shows commands the user then cancels.
            Record(std::to_string(LOWORD(wParam)));
            Command(e, LOWORD(wParam));
            return 0;
        }
        break;
    case WM_QUERYENDSESSION:
        Record("Q");
        return MayEnd(e);
    case WM_SIZE: {
        LRESULT r = CallWindowProc(old, hwnd, msg, wParam, lParam);
        // The old procedure has had its turn; now the edit control is stretched over the new
        // client area, width in the low word and height in the high word.
        if (IsWindow(e.edit)) MoveWindow(e.edit, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return r;
    }
    case WM_SETFOCUS: {
        LRESULT r = CallWindowProc(old, hwnd, msg, wParam, lParam);
        if (IsWindow(e.edit)) SetFocus(e.edit);
        return r;
    }
    case WM_NCDESTROY: {
        // Must go now, since the handle is dead after this message and Windows may reuse it. `e`
        // and `it` are invalid from here on.
        Editors().erase(it);
        return CallWindowProc(old, hwnd, msg, wParam, lParam);
    }
    default:
        break;
    }
    return CallWindowProc(old, hwnd, msg, wParam, lParam);
}

// ES_WANTRETURN makes Enter start a new line in the dialog instead of pressing its default OK
// button.
constexpr DWORD kEditStyle =
    WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN;

HWND MakeEdit(HWND parent, const RECT& rc, const std::string& text) {
    HWND edit = CreateWindow("EDIT", "", kEditStyle, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, parent,
                             static_cast<HMENU>(kEditorId), 0, nullptr);
    if (!edit) return 0;
    // Zero lifts the control's default limit on typed text to the largest it supports.
    SendMessage(edit, EM_LIMITTEXT, 0, 0);
    SetWindowText(edit, text.c_str());
    // Loaded text counts as unchanged, so closing an untouched query asks nothing.
    SendMessage(edit, EM_SETMODIFY, 0, 0);
    return edit;
}

// ---------------------------------------------------------------- modal

struct ModalState {
    Editor editor;
    std::string initial;
    // Filled on OK while the edit control still exists; RunModal reads it after the dialog is
    // gone.
    std::string text;
};

// The buttons carry the builder command ids, so ModalEntry can hand them to Command as they are.
const DLGITEMTEMPLATE kModalItems[] = {
    {"EDIT", "", kEditorId, kEditStyle | WS_BORDER | WS_TABSTOP, 7, 7, 250, 120},
    {"BUTTON", "OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 264, 7, 56, 14},
    {"BUTTON", "Cancel", IDCANCEL, kChild | WS_TABSTOP | BS_PUSHBUTTON, 264, 25, 56, 14},
    {"BUTTON", "&Save", kCmdSave, kChild | WS_TABSTOP | BS_PUSHBUTTON, 264, 49, 56, 14},
    {"BUTTON", "Save &As...", kCmdSaveAs, kChild | WS_TABSTOP | BS_PUSHBUTTON, 264, 67, 56, 14},
    {"BUTTON", "Add &Table...", kCmdAddTable, kChild | WS_TABSTOP | BS_PUSHBUTTON, 264, 91, 56, 14},
    {"BUTTON", "&Expression...", kCmdAddExpression, kChild | WS_TABSTOP | BS_PUSHBUTTON, 264, 109, 56, 14},
};
const DLGTEMPLATE kModalTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 327, 134, kCaption, "MS Sans Serif", 8, kModalItems};

ModalState*& CurrentModal() {
    static ModalState* current = nullptr;
    return current;
}

BOOL ModalEntry(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace

std::string& ReceivedCommands() {
    static std::string received;
    return received;
}

bool RunInHost(HWND host, char* path, uint16_t pathSize, HWND sqlEdit) {
    // A second editor on one host is refused: HostProc would be stored as its own old procedure
    // and call itself without end.
    if (!IsWindow(host) || Editors().count(host)) return false;
    Editor e;
    e.host = host;
    e.sqlEdit = sqlEdit;
    e.pathBuffer = path;
    e.pathSize = pathSize;
    // strnlen stops at `pathSize`, so a buffer without a terminator is not read past its end.
    if (path && pathSize) e.path.assign(path, strnlen(path, pathSize));
    RECT rc{};
    GetClientRect(host, &rc);
    e.edit = MakeEdit(host, rc, e.path.empty() ? "" : ReadText(e.path));
    if (!e.edit) return false;
    e.old = reinterpret_cast<WNDPROC>(GetWindowLong(host, GWL_WNDPROC));
    // The entry must be in the map before HostProc is installed, because HostProc sends messages
    // of an unknown window to DefWindowProc.
    Editors()[host] = e;
    SetWindowLong(host, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&HostProc));
    // Moves the focus into the editor only when the host or one of its children already has it.
    if (GetFocus() == host || IsChild(host, GetFocus())) SetFocus(e.edit);
    return true;
}

namespace {

BOOL ModalEntry(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        ModalState* state = reinterpret_cast<ModalState*>(lParam);
        CurrentModal() = state;
        state->editor.host = dialog;
        state->editor.edit = GetDlgItem(dialog, kEditorId);
        SendMessage(state->editor.edit, EM_LIMITTEXT, 0, 0);
        SetWindowText(state->editor.edit, state->initial.c_str());
        SendMessage(state->editor.edit, EM_SETMODIFY, 0, 0);
        SetFocus(state->editor.edit);
        return FALSE;
    }
    ModalState* state = CurrentModal();
    // Messages can reach the dialog before WM_INITDIALOG has set the state.
    if (!state) return FALSE;
    if (msg == WM_COMMAND) {
        UINT id = LOWORD(wParam);
        if (id == IDOK) {
            state->text = EditText(state->editor.edit);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        // Cancel ends without asking about changes. What the Save button wrote earlier stays in
        // the file.
        if (id == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        // Covers 2026 to 2030 and only real clicks; other notifications from these buttons fall
        // through.
        if (HIWORD(wParam) == BN_CLICKED && id >= kCmdSave && id <= kCmdAddExpression) {
            Command(state->editor, id);
            return TRUE;
        }
    }
    return FALSE;
}

}  // namespace

void RunModal(HWND owner, char* path, uint16_t pathSize, HGLOBAL* query) {
    if (query) *query = 0;
    ModalState state;
    state.editor.pathBuffer = path;
    state.editor.pathSize = pathSize;
    if (path && pathSize) state.editor.path.assign(path, strnlen(path, pathSize));
    if (!state.editor.path.empty()) state.initial = ReadText(state.editor.path);
    // Remembers the state of a dialog that may already be running and restores it afterwards,
    // which also keeps CurrentModal from pointing at this function's dead local.
    ModalState* outer = CurrentModal();
    int result = DialogBoxIndirectParam(0, &kModalTemplate, IsWindow(owner) ? owner : 0, &ModalEntry,
                                        reinterpret_cast<LPARAM>(&state));
    CurrentModal() = outer;
    if (result != IDOK || !query) return;
    // One byte more than the text, for the terminator. The block passes to the caller.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(state.text.size() + 1));
    if (!block) return;
    if (void* at = GlobalLock(block)) {
        std::memcpy(at, state.text.c_str(), state.text.size() + 1);
        GlobalUnlock(block);
    }
    *query = block;
}

}  // namespace kvbld
