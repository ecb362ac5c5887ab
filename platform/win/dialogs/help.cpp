// WinHelp: no help engine runs here, so each call is recorded (file,
// command, key) and succeeds, as the help engine accepted it.
#include <vector>

#include "win/dialogs.h"

namespace {
std::vector<win::HelpCall>& Calls() {
    static auto* calls = new std::vector<win::HelpCall>;
    return *calls;
}
}  // namespace

namespace win {
const std::vector<HelpCall>& HelpCalls() { return Calls(); }
void ClearHelpCalls() { Calls().clear(); }
}  // namespace win

extern "C" BOOL WinHelp(HWND owner, LPCSTR file, UINT command, LPARAM data) {
    try {
        win::HelpCall call;
        call.owner = owner;
        call.file = file ? file : "";
        call.command = command;
        if ((command == HELP_KEY || command == HELP_PARTIALKEY || command == HELP_COMMAND) && data)
            call.key = reinterpret_cast<const char*>(data);
        else
            call.data = data;
        Calls().push_back(call);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}
