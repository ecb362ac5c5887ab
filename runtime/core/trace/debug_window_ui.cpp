// The debug window's menu (the library's "DebugMenu" resource) and its file
// dialogs.
#include "debug_window_ui.h"

#include "debug_window.h"
#include "lib_module.h"
#include "win/commdlg.h"
#include "win/kernel.h"
#include "win/menus.h"

namespace {

// Registers a menu template as a resource of the library module when a menu is first asked for,
// then loads a new menu from it on each call. The check helpers set and read an item's mark by
// command id and accept a null menu. The file dialog helper runs the common Open or Save dialog
// for log files and hands back the chosen path.
constexpr const char kDebugMenuName[] = "DebugMenu";

// The list is flat: a MF_POPUP entry starts a submenu that runs up to the next item with MF_END.
// The MF_END on Help closes the menu bar itself, so it has to stay on the last entry.
const MENUITEMTEMPLATE kDebugMenu[] = {
    {MF_POPUP, 0, "&File"},
    {MF_STRING, kCmdTraceNew, "&New"},
    {MF_STRING, kCmdTraceOpen, "&Open..."},
    {MF_STRING, kCmdTraceSave, "&Save"},
    {MF_STRING, kCmdTraceSaveAs, "Save &As..."},
    {MF_STRING, kCmdTraceStartLog, "Start Log..."},
    {MF_STRING | MF_GRAYED, kCmdTraceStopLog, "Stop Log"},
    {MF_STRING | MF_END, kCmdTraceExit, "E&xit"},
    {MF_POPUP, 0, "&Edit"},
    {MF_STRING | MF_END, kCmdTraceClearAll, "Clear All"},
    {MF_POPUP, 0, "O&ptions"},
    {MF_STRING, kCmdTraceDumpMemory, "Dump Memory"},
    {MF_STRING, kCmdTraceDumpOnError, "Dump On Error"},
    {MF_STRING | MF_END, kCmdTraceMemoryUsage, "Memory Usage"},
    {MF_STRING | MF_GRAYED | MF_HELP | MF_END, kCmdTraceHelp, "&Help"},
};

}  // namespace

HMENU DebugMenuCreate() {
    static bool registered = false;
    HINSTANCE instance = LibModuleInstance();
    if (!registered) {
        win::RegisterResource(instance, RT_MENU, kDebugMenuName, kDebugMenu, sizeof kDebugMenu);
        registered = true;
    }
    return LoadMenu(instance, kDebugMenuName);
}

void DebugMenuSetCheck(HMENU menu, UINT id, bool on) {
    if (menu) CheckMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

bool DebugMenuIsChecked(HMENU menu, UINT id) {
    // The error value is ruled out before the bit test, since it may itself have the MF_CHECKED
    // bit set.
    UINT state = menu ? GetMenuState(menu, id, MF_BYCOMMAND) : kMenuStateError;
    return state != kMenuStateError && (state & MF_CHECKED) != 0;
}

bool DebugFileDialog(HWND owner, bool save, std::string* path) {
    // Pairs of shown name and pattern; the literal's own terminator supplies the second null that
    // ends the list.
    static const char kFilter[] = "*.log\0*.log\0";
    char file[win::kMaxPathName] = "*.log";
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrDefExt = "log";
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    BOOL chosen = save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
    if (!chosen) return false;
    *path = file;
    return true;
}
