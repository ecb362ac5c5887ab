// The dialog manager: dialog templates written as C++ tables, modal and
// modeless dialogs, the dialog keyboard interface (tab order, groups, default
// button, Escape, mnemonics), dialog units, and the help engine.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "win/user.h"

using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);

constexpr DWORD DS_ABSALIGN = 0x01, DS_SYSMODAL = 0x02, DS_LOCALEDIT = 0x20, DS_SETFONT = 0x40, DS_MODALFRAME = 0x80,
                DS_NOIDLEMSG = 0x100;
// The window extra bytes of a dialog and what they hold.
constexpr int16_t DLGWINDOWEXTRA = 30;
constexpr int DWL_MSGRESULT = 0, DWL_DLGPROC = 4, DWL_USER = 8;
// The dialog class, as Windows named it.
constexpr const char* kDialogClassName = "#32770";
constexpr UINT DC_HASDEFID = 0x534B;
// WM_ENTERIDLE kinds.
constexpr WPARAM MSGF_DIALOG_IDLE = 0;

// One control of a dialog template: the class ("BUTTON", "EDIT", "STATIC",
// "LISTBOX", "COMBOBOX", "SCROLLBAR" or any registered class), its text, id,
// style (WS_CHILD is implied) and rectangle in dialog units.
struct DLGITEMTEMPLATE {
    const char* cls;
    const char* text;
    WORD id;
    DWORD style;
    int16_t x, y, cx, cy;
    DWORD exStyle = 0;
};

// A dialog template: style, rectangle in dialog units, caption, font (a face
// and a size in points; none: the system font), an optional menu and window
// class, and the controls in tab order. Registered as an RT_DIALOG resource
// (win::RegisterResource with a pointer to the template and its size) or
// passed to the Indirect calls.
struct DLGTEMPLATE {
    DWORD style;
    int16_t x, y, cx, cy;
    const char* caption;
    const char* fontFace = nullptr;
    int16_t pointSize = 0;
    std::span<const DLGITEMTEMPLATE> items = {};
    const char* menu = nullptr;
    const char* cls = nullptr;
};

// WinHelp commands.
constexpr UINT HELP_CONTEXT = 0x0001, HELP_QUIT = 0x0002, HELP_INDEX = 0x0003, HELP_CONTENTS = 0x0003,
               HELP_HELPONHELP = 0x0004, HELP_SETINDEX = 0x0005, HELP_SETCONTENTS = 0x0005, HELP_CONTEXTPOPUP = 0x0008,
               HELP_FORCEFILE = 0x0009, HELP_KEY = 0x0101, HELP_COMMAND = 0x0102, HELP_PARTIALKEY = 0x0105,
               HELP_MULTIKEY = 0x0201, HELP_SETWINPOS = 0x0203;

extern "C" {
// Templates are found by name as RT_DIALOG resources of `instance`.
WINAPI_EXPORT int DialogBox(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc);
WINAPI_EXPORT int DialogBoxParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param);
WINAPI_EXPORT int DialogBoxIndirectParam(HINSTANCE instance, const DLGTEMPLATE* tmpl, HWND owner, DLGPROC proc,
                                         LPARAM param);
WINAPI_EXPORT HWND CreateDialog(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc);
WINAPI_EXPORT HWND CreateDialogParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param);
WINAPI_EXPORT HWND CreateDialogIndirectParam(HINSTANCE instance, const DLGTEMPLATE* tmpl, HWND owner, DLGPROC proc,
                                             LPARAM param);
WINAPI_EXPORT void EndDialog(HWND dialog, int result);
WINAPI_EXPORT LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
WINAPI_EXPORT BOOL IsDialogMessage(HWND dialog, MSG* msg);
WINAPI_EXPORT LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
WINAPI_EXPORT void SetDlgItemText(HWND dialog, int id, LPCSTR text);
WINAPI_EXPORT int GetDlgItemText(HWND dialog, int id, LPSTR buf, int size);
WINAPI_EXPORT void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// Reads a decimal number after blanks; `ok` tells whether the whole text was one.
WINAPI_EXPORT UINT GetDlgItemInt(HWND dialog, int id, BOOL* ok, BOOL isSigned);
WINAPI_EXPORT void CheckDlgButton(HWND dialog, int id, UINT check);
WINAPI_EXPORT UINT IsDlgButtonChecked(HWND dialog, int id);
WINAPI_EXPORT void CheckRadioButton(HWND dialog, int first, int last, int check);
WINAPI_EXPORT HWND GetNextDlgTabItem(HWND dialog, HWND ctl, BOOL previous);
WINAPI_EXPORT HWND GetNextDlgGroupItem(HWND dialog, HWND ctl, BOOL previous);
WINAPI_EXPORT void MapDialogRect(HWND dialog, RECT* rc);
// The base units of the system font: width in the low word, height in the high.
WINAPI_EXPORT DWORD GetDialogBaseUnits();

// Records the file, command and data of the call and succeeds; no help
// engine runs on Linux.
WINAPI_EXPORT BOOL WinHelp(HWND owner, LPCSTR file, UINT command, LPARAM data);
}

namespace win {
// One WinHelp call as recorded: `key` holds the text of HELP_KEY and
// HELP_PARTIALKEY (and of HELP_COMMAND), `data` the number of the others.
struct HelpCall {
    HWND owner = 0;
    std::string file;
    UINT command = 0;
    std::string key;
    LPARAM data = 0;
};
WINAPI_EXPORT const std::vector<HelpCall>& HelpCalls();
WINAPI_EXPORT void ClearHelpCalls();

// Headless, a modal dialog that waits for a user takes the next queued
// answer (win::QueueAnswer): the text goes into the dialog's answer control
// (its focused edit, unless the dialog named another) and `button` (a control
// id; 0: IDOK) is pressed. Without an answer the dialog is cancelled. Each
// answer taken is recorded (win::ShownBoxes) with the dialog's caption and
// kind "Dialog", or the kind the dialog was given.
WINAPI_EXPORT void SetDialogAnswerControl(HWND dialog, int id);
WINAPI_EXPORT void SetDialogKind(HWND dialog, const std::string& kind);
// Runs the modal loop of `dialog` (already shown, owner disabled) until
// EndDialog; returns its result. Common dialogs and the framework use it.
WINAPI_EXPORT int RunModalLoop(HWND dialog);
}  // namespace win
