// The grid window of a result window's pane, for the manager's tests.
#pragma once

#include <string>

#include "win/user.h"

namespace narvel::test {

// The engine's window of a form's grid ("ZUBCTRLKVGrid") below `parent`.
inline HWND FindGridWindow(HWND parent) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char name[64] = {};
        GetClassName(child, name, sizeof name);
        if (std::string(name) == "ZUBCTRLKVGrid") return child;
        if (HWND below = FindGridWindow(child)) return below;
    }
    return 0;
}

}  // namespace narvel::test
