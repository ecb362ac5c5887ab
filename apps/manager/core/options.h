// The Options menu's modes of the connected database: the database mode
// (dialog 1542) and the date formats (dialog 126) stored in the profile,
// auto-commit, Commit and Rollback; and More Results of the workspace.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "afx/afx.h"

namespace narvel {

inline constexpr UINT kModeDlgTemplate = 1542, kDateFormatDialog = 126;

// Controls of dialog 1542.
inline constexpr int kModeDlgIsolationFirst = 1000, kModeDlgIsolationDefault = 1005, kModeDlgScopeTransaction = 1008,
                     kModeDlgScopeCurrentRow = 1010, kModeDlgScopeSession = 1011, kModeDlgAutoCommitOn = 1022,
                     kModeDlgAutoCommitOff = 1023, kModeDlgAutoCommitDefault = 1024, kModeDlgSetDefaults = 1029,
                     kModeDlgDbmsName = 1030, kModeDlgDriverName = 1031, kModeDlgRowId = 1036,
                     kModeDlgQualifyStar = 1037, kModeDlgDelimitNames = 1039, kModeDlgOuterJoin = 1040,
                     kModeDlgParameterInserts = 1041;
// Controls of dialog 126.
inline constexpr int kDateDisplayCombo = 137, kDateDriverCombo = 138;

// What dialog 1542 shows of a mode word: each radio group as the id of its
// checked button (0: none checked), and the five boxes.
struct DbModeChoice {
    int autoCommit = 0;
    int isolation = 0;
    int scope = 0;
    bool rowId = false, qualifyStar = false, delimitNames = false, outerJoin = false, parameterInserts = false;
};
DbModeChoice DecodeDbMode(uint32_t mode);
// The word of the controls; the bits every OK sets are always in it.
uint32_t EncodeDbMode(const DbModeChoice& choice);

// The date formats both combos of dialog 126 offer, in item order.
struct DateFormatEntry {
    const char* label;
    const char* format;
};
inline constexpr int kDateFormatCount = 17, kDateFormatDefault = 16;
extern const std::array<DateFormatEntry, kDateFormatCount> kDateFormats;
// The item showing `format` (exact case); DEFAULT when none does.
int DateFormatItem(const std::string& format);

// "Set Database Mode": the word goes in and, after OK, comes out.
class CDbModeDlg : public CDialog {
public:
    explicit CDbModeDlg(CWnd* parent);
    uint32_t m_mode = 0;
    std::string m_dbmsName, m_driverName;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void TakeControls();
    DbModeChoice m_choice;
};

// "Set Date Formats": the two formats go in as texts and come out as items.
class CDateFormatDlg : public CDialog {
public:
    explicit CDateFormatDlg(CWnd* parent);
    std::string m_display, m_driver;
    int m_displayItem = kDateFormatDefault, m_driverItem = kDateFormatDefault;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};

}  // namespace narvel
