// What the binding dialogs share: the template parts, a dialog base that
// opens centred on its owner and answers F1 with its help topic, and small
// helpers over dialog items.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "afx/afx_wnd.h"
#include "win/controls.h"
#include "win/dialogs.h"

class CColumn;
class CDataStream;
class CVisualControl;

namespace bindui {

inline constexpr const char kFontFace[] = "MS Sans Serif";
inline constexpr int16_t kFontPoints = 8;
inline constexpr const char kHelpFile[] = "kvdsn30.hlp";

inline constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
inline constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
inline constexpr DWORD kLabel = kChild | SS_LEFT;
inline constexpr DWORD kEdit = kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
inline constexpr DWORD kReadOnlyEdit = kEdit | ES_READONLY;
inline constexpr DWORD kList = kChild | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
inline constexpr DWORD kDropList = kChild | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
inline constexpr DWORD kPush = kChild | BS_PUSHBUTTON | WS_TABSTOP;
inline constexpr DWORD kDefPush = kChild | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP;
inline constexpr DWORD kCheck = kChild | BS_AUTOCHECKBOX | WS_TABSTOP;
inline constexpr DWORD kFirstRadio = kChild | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP;
inline constexpr DWORD kRadio = kChild | BS_AUTORADIOBUTTON;
inline constexpr DWORD kGroup = kChild | BS_GROUPBOX;
inline constexpr WORD kStatic = 0xFFFF;

// A binding dialog: centred on its owner, F1 opens `helpKey` (null: the help
// file is named and no topic opened).
class CBindingDialog : public CDialog {
public:
    CBindingDialog(const char* templateName, HWND owner, const char* helpKey);
    int DoModal() override;

protected:
    bool OnInitDialog() override;
    virtual void OnHelp();

    std::string Text(int id, size_t limit) const;
    void SetText(int id, const std::string& text) const;
    void Enable(int id, bool on) const;
    void Show(int id, bool on) const;
    bool Checked(int id) const;
    void Check(int id, bool on) const;
    LRESULT Send(int id, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;
    void Box(const char* text, const char* caption, UINT icon) const;

private:
    static LRESULT HelpFilter(int code, WPARAM wParam, LPARAM lParam);
    const char* helpKey_;
    static inline CBindingDialog* current_ = nullptr;
};

// A selection change (LBN_SELCHANGE / CBN_SELCHANGE) of a list or combo: the
// notification code stands in the high word of lParam.
bool IsSelChange(LPARAM lParam);

}  // namespace bindui

// The data stream a control's columns are bound to (null: none).
CDataStream* BoundStreamOf(CVisualControl& control);
// A column whose IN and OUT ports are both free.
bool IsFreeColumn(const CColumn& column);

// Whether the stream feeds a list control (a port of a column bound to a
// column the control shows as rows), and whether anything is bound to it.
bool FeedsListControl(const CDataStream& stream);
bool IsBoundAtAll(const CDataStream& stream);

// The columns of a stream that its users see (a cursor keeps hidden key
// columns after them), in column order.
std::vector<CColumn*> ShownColumns(CDataStream& stream);

// The three roles of a list or combo control's columns. The grid-based
// controls hold them in this order (main "edit", data "Code", display "List");
// the standard list and combo boxes hold "List", "Code", "Edit". A role is
// found by its column's name, else by this order.
enum class ListRole : int16_t { kMain = 1, kData = 2, kDisplay = 3 };
int16_t ListRoleColumn(CVisualControl& control, ListRole role);
