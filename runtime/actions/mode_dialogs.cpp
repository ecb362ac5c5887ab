// "Set Database Mode" (dialog 101) and "Set Cursor Mode" (dialog 102): the
// word's bits as controls and back, and the two modal dialogs over them.
#include "mode_dialogs.h"

#include <algorithm>
#include <vector>

#include "afx/afx_wnd.h"
#include "win/controls.h"
#include "win/dialogs.h"

// ---------------------------------------------------------------- database mode

namespace {

// Indexed by the radio button's position in its group, as is kScopeBits, so the order must match
// the order of the buttons in kDbModeItems.
constexpr uint32_t kIsolationBits[] = {0x1, 0x2, 0x4, 0x8, 0x10};
// Tells an explicit isolation level from the default, as kAutoCommitSet does for auto-commit.
// Without it, the level bits are not looked at.
constexpr uint32_t kIsolationSet = 0x20;
constexpr uint32_t kScopeBits[] = {0x100, 0x200, 0x400};
constexpr uint32_t kAutoCommitSet = 0x80, kAutoCommitOnBit = 0x40;
constexpr uint32_t kRowIdBit = 0x20000, kQualifyStarBit = 0x10000, kDelimitBit = 0x2000000, kOuterJoinBit = 0x400000,
                   kParameterInsertBit = 0x1000000;
// Set by every OK.
constexpr uint32_t kDbModeGroup = 0x800, kDbModeAlways1 = 0x40000, kDbModeAlways2 = 0x80000000;

constexpr int kIsolationFirst = 1000, kScopeFirst = 1008, kAutoCommitFirst = 1022;
constexpr int kRowIdBox = 1036, kQualifyBox = 1037, kDelimitBox = 1039, kOuterJoinBox = 1040, kParamInsertBox = 1041;

}  // namespace

// Splits the word into control states. For 0xA4, 0x20 and 0x4 give isolation 2 (Repeatable Read),
// 0x80 without 0x40 gives AutoCommit Off, and no scope button is checked.
DbModeControls DbModeToControls(uint32_t word) {
    DbModeControls c;
    if (!(word & kIsolationSet)) {
        c.isolation = kDbIsolationDefault;
    } else {
        // The lowest set bit wins, since a radio group can show just one level. With kIsolationSet
        // but no level bit, the index stays -1 and no button is checked.
        for (int i = 0; i < 5; ++i)
            if (word & kIsolationBits[i]) {
                c.isolation = i;
                break;
            }
    }
    if (word & kAutoCommitSet)
        c.autoCommit = (word & kAutoCommitOnBit) ? kDbAutoCommitOn : kDbAutoCommitOff;
    else
        c.autoCommit = kDbAutoCommitDefault;
    for (int i = 0; i < 3; ++i)
        if (word & kScopeBits[i]) {
            c.scope = i;
            break;
        }
    c.rowId = (word & kRowIdBit) ? 1 : 0;
    c.qualifyStar = (word & kQualifyStarBit) ? 1 : 0;
    c.delimitNames = (word & kDelimitBit) ? 1 : 0;
    c.outerJoin = (word & kOuterJoinBit) ? 1 : 0;
    c.parameterInserts = (word & kParameterInsertBit) ? 1 : 0;
    return c;
}

// Builds the word from nothing rather than editing the old one, so bits without a control are not
// carried over. The controls read from 0xA4 give 0x800408A4: the same choices plus the three bits
// that every OK sets.
uint32_t DbModeFromControls(const DbModeControls& c) {
    uint32_t word = 0;
    if (c.autoCommit == kDbAutoCommitOn) word |= kAutoCommitOnBit;
    if (c.autoCommit != kDbAutoCommitDefault) word |= kAutoCommitSet;
    // The range test leaves out both "none" (-1) and "Set to Default" (5), so neither indexes the
    // table nor sets kIsolationSet. A level of 2 adds 0x4 and 0x20.
    if (c.isolation >= 0 && c.isolation < 5) word |= kIsolationBits[c.isolation] | kIsolationSet;
    if (c.scope >= 0 && c.scope < 3) word |= kScopeBits[c.scope];
    word |= kDbModeGroup;
    if (c.outerJoin) word |= kOuterJoinBit;
    if (c.parameterInserts) word |= kParameterInsertBit;
    if (c.delimitNames) word |= kDelimitBit;
    word |= kDbModeAlways2;
    if (c.rowId) word |= kRowIdBit;
    if (c.qualifyStar) word |= kQualifyStarBit;
    word |= kDbModeAlways1;
    return word;
}

// ---------------------------------------------------------------- cursor mode

namespace {

// Has to stay in step with the "Set Best Mode" row of the table, which CursorModeFromControls
// recognizes by this bit.
constexpr uint32_t kBestModeBit = 0x1000;
// The bits that make "Set Best Mode" pointless: the cursor already modifies.
constexpr uint32_t kModifyBits = 0x1 | 0x2 | 0x4 | 0x80 | 0x100;

}  // namespace

// Order matters in two ways: the boxes behind kModifyBits come before "Set Best Mode", and the
// same order places the boxes in the dialog. `bit` and `writes` differ where one choice implies
// another: two key columns write 0x180, which includes the 0x80 of the first, and "Fetch All"
// writes 0x110000, which includes "Fetch".
const std::array<CursorModeBox, kCursorModeBoxes> kCursorModeBoxTable = {{
    {2000, "Allow Updates", 0x1, 0x1},
    {1099, "Allow Inserts", 0x2, 0x2},
    {1002, "Allow Deletes", 0x4, 0x4},
    {1011, "Allow Cursor Browsing", 0x8, 0x8},
    {1028, "Allow Query By Form", 0x10, 0x10},
    {1012, "Snapshotmode", 0x20, 0x20},
    {1015, "First column is Primary Key", 0x80, 0x80},
    {1016, "First two columns is Primary Key", 0x100, 0x180},
    {1023, "Enable Cell level Attributes", 0x200, 0x200},
    {1014, "Automatic Enable/Disable Buttons", 0x800, 0x800},
    {kCursorModeBestMode, "Set Best Mode", kBestModeBit, kBestModeBit},
    {1017, "Don't Run Cursor", 0x2000, 0x2000},
    {1018, "Enable Substitutions", 0x4000, 0x4000},
    {kCursorModeFetchAll, "Fetch All", 0x10000, 0x110000},
    {1005, "Insert", 0x20000, 0x20000},
    {1006, "Update", 0x40000, 0x40000},
    {1007, "Delete", 0x80000, 0x80000},
    {kCursorModeFetch, "Fetch", 0x100000, 0x100000},
    {1008, "PreField", 0x200000, 0x200000},
    {1013, "Row Select", 0x400000, 0x400000},
    {kCursorModeStates, "States", 0x800000, 0x800000},
    {1020, "Update", 0x10000000, 0x10000000},
    {1021, "Delete", 0x20000000, 0x20000000},
    {1019, "Insert", 0x40000000, 0x40000000},
}};

// Tests `bit` and not `writes`, so a word with 0x100 alone checks only the two-column box. Once
// that is written back as 0x180, the next opening shows both key boxes checked.
CursorModeControls CursorModeToControls(uint32_t word) {
    CursorModeControls c{};
    for (size_t i = 0; i < kCursorModeBoxTable.size(); ++i) c[i] = (word & kCursorModeBoxTable[i].bit) ? 1 : 0;
    return c;
}

// Adds up what the checked boxes write. Bits that no row of the table covers, such as 0x40, are
// lost when the dialog ends with OK.
uint32_t CursorModeFromControls(const CursorModeControls& c) {
    uint32_t word = 0;
    for (size_t i = 0; i < kCursorModeBoxTable.size(); ++i) {
        if (!c[i]) continue;
        const CursorModeBox& box = kCursorModeBoxTable[i];
        // `word` holds only the boxes handled so far, which is why the table lists the modifying
        // ones earlier. With "Allow Updates" and "Set Best Mode" both checked, the result is 0x1
        // without 0x1000.
        if (box.bit == kBestModeBit && (word & kModifyBits)) continue;
        word |= box.writes;
    }
    return word;
}

// ---------------------------------------------------------------- the dialogs

namespace {

constexpr const char kHelpFile[] = "kvdsn30.hlp";
constexpr const char kFontFace[] = "MS Sans Serif";
constexpr int16_t kFontPoints = 8;

constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kGroupBox = kChild | BS_GROUPBOX;
// WS_GROUP starts a new radio group at this button; the ones after it use kRadio and belong to it
// until the next control with WS_GROUP.
constexpr DWORD kFirstRadio = kChild | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP;
constexpr DWORD kRadio = kChild | BS_AUTORADIOBUTTON;
constexpr DWORD kCheck = kChild | BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kPush = kChild | BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kDefPush = kChild | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP;
constexpr WORD kStatic = 0xFFFF;

// The order of the items is the tab order, and the radio indexes follow it rather than the ids: in
// the scope group, 1011 stands before 1010, so Session is index 1 and Current Row is index 2. The
// WS_GROUP on the items that follow a radio group ends it; without it, the group would run on into
// the next controls.
const DLGITEMTEMPLATE kDbModeItems[] = {
    {"BUTTON", "Set &Isolation Level", kStatic, kGroupBox, 7, 4, 128, 90},
    {"BUTTON", "Read Uncommitted", 1000, kFirstRadio, 14, 16, 110, 10},
    {"BUTTON", "Read Committed", 1001, kRadio, 14, 28, 110, 10},
    {"BUTTON", "Repeatable Read", 1002, kRadio, 14, 40, 110, 10},
    {"BUTTON", "Serializable", 1003, kRadio, 14, 52, 110, 10},
    {"BUTTON", "Versioning", 1004, kRadio, 14, 64, 110, 10},
    {"BUTTON", "Set to Default", 1005, kRadio, 14, 76, 110, 10},
    {"BUTTON", "Scope of &Special Columns", kStatic, kGroupBox | WS_GROUP, 142, 4, 132, 52},
    {"BUTTON", "Transaction", 1008, kFirstRadio, 149, 16, 110, 10},
    {"BUTTON", "Session", 1011, kRadio, 149, 28, 110, 10},
    {"BUTTON", "Current Row", 1010, kRadio, 149, 40, 110, 10},
    {"BUTTON", "&AutoCommit Mode", kStatic, kGroupBox | WS_GROUP, 142, 60, 132, 52},
    {"BUTTON", "AutoCommit On", 1022, kFirstRadio, 149, 72, 110, 10},
    {"BUTTON", "AutoCommit Off", 1023, kRadio, 149, 84, 110, 10},
    {"BUTTON", "Set to Default", 1024, kRadio, 149, 96, 110, 10},
    {"BUTTON", "DBMS Supports ROWID", kRowIdBox, kCheck | WS_GROUP, 7, 98, 128, 10},
    {"BUTTON", "* Should be Qualified by Table Name", kQualifyBox, kCheck, 7, 110, 134, 10},
    {"BUTTON", "Delimit Column/Table Names", kDelimitBox, kCheck, 7, 122, 128, 10},
    {"BUTTON", "DBMS Supports Outer Join", kOuterJoinBox, kCheck, 7, 134, 128, 10},
    {"BUTTON", "Use Parameter Inserts", kParamInsertBox, kCheck, 7, 146, 128, 10},
    {"BUTTON", "OK", IDOK, kDefPush, 160, 150, 36, 14},
    {"BUTTON", "Cancel", IDCANCEL, kPush, 199, 150, 36, 14},
    {"BUTTON", "&Defaults", kDbModeDefaults, kPush, 238, 150, 36, 14},
};
const DLGTEMPLATE kDbModeTemplate{kDialogStyle,        0,         0,           281,         171,
                                  "Set Database Mode", kFontFace, kFontPoints, kDbModeItems};

// Cursor mode: the access boxes in a column, the events and the confirmations
// in two groups beside them.
std::vector<DLGITEMTEMPLATE> CursorModeItems() {
    std::vector<DLGITEMTEMPLATE> items;
    int16_t accessY = 6, eventY = 16, confirmY = 16;
    items.push_back({"BUTTON", "Events", kStatic, kGroupBox, 150, 4, 66, 102});
    items.push_back({"BUTTON", "Confirm", kStatic, kGroupBox, 222, 4, 64, 50});
    for (size_t i = 0; i < kCursorModeBoxTable.size(); ++i) {
        const CursorModeBox& box = kCursorModeBoxTable[i];
        DWORD style = kCheck;
        // The box is created but hidden, so its bit still passes through the data exchange and
        // survives an OK unless a modifying box is checked.
        if (box.id == kCursorModeBestMode) style &= ~WS_VISIBLE;
        // The bit's size decides the column: from 0x10000000 a confirmation, from 0x10000 an
        // event, below that an access box. A new row in the table therefore finds its place by its
        // bit, but the group boxes and the dialog have fixed heights that may need to grow.
        if (box.bit >= 0x10000000) {
            items.push_back({"BUTTON", box.text, static_cast<WORD>(box.id), style, 228, confirmY, 54, 10});
            confirmY += 11;
        } else if (box.bit >= 0x10000) {
            items.push_back({"BUTTON", box.text, static_cast<WORD>(box.id), style, 156, eventY, 56, 10});
            eventY += 11;
        } else {
            items.push_back({"BUTTON", box.text, static_cast<WORD>(box.id), style, 7, accessY, 138, 10});
            // The hidden box takes no row, so the next access box sits at the same position and no
            // gap shows.
            if (box.id != kCursorModeBestMode) accessY += 12;
        }
    }
    items.push_back({"BUTTON", "OK", IDOK, kDefPush, 236, 110, 44, 14});
    items.push_back({"BUTTON", "Cancel", IDCANCEL, kPush, 236, 128, 44, 14});
    items.push_back({"BUTTON", "&Defaults", kCursorModeDefaults, kPush, 236, 146, 44, 14});
    return items;
}

// Built on the first call and kept for the rest of the run, so the template can be initialized
// from it during static initialization. The table it reads consists of constants and is ready by
// then.
const std::vector<DLGITEMTEMPLATE>& CursorModeItemList() {
    static const std::vector<DLGITEMTEMPLATE> items = CursorModeItems();
    return items;
}

// A dialog whose F1 opens its help topic: a message filter of the modal loop
// sees the key before the focused control does.
class CModeDialog : public CDialog {
public:
    CModeDialog(const DLGTEMPLATE* tmpl, HWND parent, const char* helpKey)
        : CDialog(tmpl, parent ? CWnd::FromHandle(parent) : nullptr), helpKey_(helpKey) {}

    int DoModal() override {
        // The hook procedure receives no pointer of ours, so the running dialog is found through
        // `current_`. The former value is kept and put back, which lets one such dialog open above
        // another and leaves the outer one its F1 afterwards.
        CModeDialog* outer = current_;
        current_ = this;
        HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, &HelpFilter, 0, GetCurrentTask());
        int result = CDialog::DoModal();
        // The hook may have failed to install; the dialog then still runs, only without help on
        // F1. It is removed before `current_` changes back, so the filter does not outlive its
        // dialog.
        if (hook) UnhookWindowsHookEx(hook);
        current_ = outer;
        return result;
    }

protected:
    // The dialog opens centred over its parent (the screen without one), so
    // that all of it, caption included, is in view.
    bool OnInitDialog() override {
        CDialog::OnInitDialog();
        CenterWindow();
        return true;
    }

private:
    static LRESULT HelpFilter(int code, WPARAM wParam, LPARAM lParam) {
        auto* msg = reinterpret_cast<MSG*>(lParam);
        CModeDialog* dialog = current_;
        // The key is taken only when it goes to this dialog or one of its controls, so F1 in
        // another window of the same task is left alone. The result 1 stops further handling of
        // the message; all others go on to the next hook.
        if (code == MSGF_DIALOGBOX && msg && dialog && dialog->m_hWnd && msg->message == WM_KEYDOWN &&
            msg->wParam == VK_F1 && (msg->hwnd == dialog->m_hWnd || IsChild(dialog->m_hWnd, msg->hwnd))) {
            WinHelp(dialog->m_hWnd, kHelpFile, HELP_KEY, reinterpret_cast<LPARAM>(dialog->helpKey_));
            return 1;
        }
        return CallNextHookEx(0, code, wParam, lParam);
    }

    const char* helpKey_;
    static inline CModeDialog* current_ = nullptr;
};

class CSetDbModeDlg : public CModeDialog {
public:
    // The initializers read the parameter `word`, not the member. The controls are thus filled
    // before the window exists, and the first data exchange shows them.
    CSetDbModeDlg(HWND parent, uint32_t word)
        : CModeDialog(&kDbModeTemplate, parent, "DBMode Property"), word(word), c_(DbModeToControls(word)) {}
    // The result for the caller, valid after DoModal has returned IDOK.
    uint32_t word;

protected:
    // Used in both directions: UpdateData(false) fills the controls from `c_`, and
    // UpdateData(true) reads them back. The radio calls name the first button of each group and
    // exchange an index within it.
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Radio(dx, kIsolationFirst, c_.isolation);
        DDX_Radio(dx, kScopeFirst, c_.scope);
        DDX_Radio(dx, kAutoCommitFirst, c_.autoCommit);
        DDX_Check(dx, kRowIdBox, c_.rowId);
        DDX_Check(dx, kQualifyBox, c_.qualifyStar);
        DDX_Check(dx, kDelimitBox, c_.delimitNames);
        DDX_Check(dx, kOuterJoinBox, c_.outerJoin);
        DDX_Check(dx, kParamInsertBox, c_.parameterInserts);
    }
    void OnOK() override {
        // A failed exchange keeps the dialog open and `word` unchanged.
        if (!UpdateData(true)) return;
        word = DbModeFromControls(c_);
        EndDialog(IDOK);
    }
    bool OnCommand(WPARAM wParam, LPARAM lParam) override {
        int id = LOWORD(wParam);
        if (id == kDbModeDefaults) {
            // Zero is given directly because DbModeFromControls cannot produce it: even with
            // nothing chosen it returns 0x80040800. Ending with IDOK makes RunDbModeDialog store
            // the zero, and the controls are not read again.
            word = 0;
            EndDialog(IDOK);
            return true;
        }
        // Clicks on the check boxes are read into `c_` at once; the radio buttons are read at the
        // latest by OnOK.
        if (id == kRowIdBox || id == kQualifyBox || id == kDelimitBox || id == kOuterJoinBox || id == kParamInsertBox) {
            UpdateData(true);
            return true;
        }
        return CModeDialog::OnCommand(wParam, lParam);
    }

private:
    DbModeControls c_;
};

class CSetCursorModeDlg : public CModeDialog {
public:
    CSetCursorModeDlg(HWND parent, uint32_t word)
        : CModeDialog(&tmpl_, parent, "AccessMode Property - Query"), word(word), c_(CursorModeToControls(word)) {}
    uint32_t word;

protected:
    void DoDataExchange(CDataExchange* dx) override {
        // Ids come from the table by index, so `c_[i]` and row i describe the same box.
        for (size_t i = 0; i < kCursorModeBoxTable.size(); ++i) DDX_Check(dx, kCursorModeBoxTable[i].id, c_[i]);
    }
    void OnOK() override {
        if (!UpdateData(true)) return;
        word = CursorModeFromControls(c_);
        EndDialog(IDOK);
    }
    bool OnCommand(WPARAM wParam, LPARAM lParam) override {
        switch (LOWORD(wParam)) {
        case kCursorModeDefaults:
            OnDefaults();
            return true;
        // Auto check boxes have already changed state when the command arrives, so these tests see
        // the new state. Clearing "Fetch" also clears "Fetch All", and checking "Fetch All" also
        // checks "Fetch"; the other two changes leave the partner alone. This matches the table,
        // where "Fetch All" writes both bits.
        case kCursorModeFetch:
            if (!IsDlgButtonChecked(m_hWnd, kCursorModeFetch)) CheckDlgButton(m_hWnd, kCursorModeFetchAll, 0);
            return true;
        case kCursorModeFetchAll:
            if (IsDlgButtonChecked(m_hWnd, kCursorModeFetchAll)) CheckDlgButton(m_hWnd, kCursorModeFetch, 1);
            return true;
        default:
            return CModeDialog::OnCommand(wParam, lParam);
        }
    }

private:
    // The defaults check the usual access and event boxes, clear the rest and
    // leave "States" as it is; the dialog stays open.
    void OnDefaults() {
        // Reads the screen first, since "States" is skipped in the loop and would otherwise fall
        // back to an older value when the controls are refreshed.
        UpdateData(true);
        // With "States" clear, OK then gives 0x7E481F. "Fetch All" (0x10000) and "Set Best Mode"
        // (0x1000) are not in the mask and are cleared.
        constexpr uint32_t kDefaultOn = 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x800 | 0x4000 | 0x100000 | 0x20000 | 0x40000 |
                                        0x80000 | 0x200000 | 0x400000;
        for (size_t i = 0; i < kCursorModeBoxTable.size(); ++i) {
            if (kCursorModeBoxTable[i].id == kCursorModeStates) continue;
            c_[i] = (kCursorModeBoxTable[i].bit & kDefaultOn) ? 1 : 0;
        }
        UpdateData(false);
    }

    static inline const DLGTEMPLATE tmpl_{
        kDialogStyle, 0, 0, 293, 170, "Set Cursor Mode", kFontFace, kFontPoints, CursorModeItemList()};
    CursorModeControls c_;
};

}  // namespace

int16_t RunDbModeDialog(HWND parent, int32_t* word) {
    // Without a word there is nothing to edit, so no dialog appears and the answer is still 0. The
    // result does not tell OK from Cancel; only a changed word does.
    if (!word) return 0;
    CSetDbModeDlg dialog(parent, static_cast<uint32_t>(*word));
    // An OK without any change can still alter the word: 0 shows the two defaults and comes back
    // as 0x80040800, negative as an int32_t because bit 31 is set.
    if (dialog.DoModal() == IDOK) *word = static_cast<int32_t>(dialog.word);
    return 0;
}

int16_t RunCursorModeDialog(HWND parent, int32_t* word) {
    if (!word) return 0;
    CSetCursorModeDlg dialog(parent, static_cast<uint32_t>(*word));
    // On Cancel the caller's word keeps every bit, including those the table has no box for.
    if (dialog.DoModal() == IDOK) *word = static_cast<int32_t>(dialog.word);
    return 0;
}
