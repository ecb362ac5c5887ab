// The part of the grid class procedure that the property set of this build
// does not run yet, for the manager's tests.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kv/grid.h"
#include "kv/handles.h"
#include "kvlib/app.h"
#include "kvlib/database.h"
#include "kvlib/forms.h"
#include "kvlib/hostctl.h"
#include "win/kernel.h"
#include "win/user.h"
#if __has_include("kvrttest/grid_process.h")
#include "kvrttest/grid_process.h"
#define NARVEL_GRID_STAND_IN 1
#endif

namespace narvel::test {

#ifdef NARVEL_GRID_STAND_IN
// The part of the grid class procedure that the property set of this build
// does not run yet, played as the run-time's grid tests play it: the engine's
// "ZUBCTRLKVGrid" windows are grid windows, and a grid of a loaded form is
// attached to the run-time over its window with a property record of its own.
class GridStandIn {
public:
    static constexpr const char* kClass = "ZUBCTRLKVGrid";
    // After the window system was reset: the class again. The grid library
    // stays loaded for the process; its class is kept from the first load,
    // since the reset forgets it.
    void Register() {
        if (!library_) library_ = LoadLibrary("kvgrd30.DLL");
        WNDCLASS wc{};
        if (GetClassInfo(0, kClass, &wc) || !GetClassInfo(0, kGridClassName, &wc)) return;
        wc.lpszClassName = kClass;
        wc.style |= CS_GLOBALCLASS;
        RegisterClass(&wc);
    }
    // Attaches the grid "grdResults" below `parent` as a control of the
    // run-time form `formName`; true when it is attached (also before).
    bool Attach(HWND parent, const std::string& formName) {
        intptr_t form = 0;
        if (KVGETHANDLE(KVGETAPPHAND(), formName.c_str(), &form, kRtKindForm) < 0) return false;
        HWND grid = Find(parent);
        if (!grid) return false;
        for (auto& p : processes_)
            if (p.first == grid) return true;
        auto process = std::make_unique<kvtest::GridProcess>(grid);
        if (KVATTACHCONTROL(static_cast<RtHandle>(form), "grdResults", 18, grid,
                            reinterpret_cast<intptr_t>(process->host.Block()), kHostTypeHosted) < 0)
            return false;
        process->Created();
        processes_.emplace_back(grid, std::move(process));
        return true;
    }
    static HWND Find(HWND parent) {
        for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            char name[64] = {};
            GetClassName(child, name, sizeof name);
            if (std::string(name) == kClass) return child;
            if (HWND below = Find(child)) return below;
        }
        return 0;
    }
    // The grid windows go before the window system is reset: the grid
    // library keeps a table of its windows, and the reset hands out the
    // same window handles again.
    void Forget() {
        for (auto& p : processes_)
            if (IsWindow(p.first)) DestroyWindow(p.first);
        processes_.clear();
        if (library_) FreeLibrary(library_);
        library_ = 0;
    }

private:
    HINSTANCE library_ = 0;
    std::vector<std::pair<HWND, std::unique_ptr<kvtest::GridProcess>>> processes_;
};
#else
// The property set runs the grid's class procedure: nothing to play.
class GridStandIn {
public:
    void Register() {}
    bool Attach(HWND, const std::string&) { return true; }
    void Forget() {}
    static HWND Find(HWND parent) {
        for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            char name[64] = {};
            GetClassName(child, name, sizeof name);
            if (std::string(name) == "ZUBCTRLKVGrid") return child;
            if (HWND below = Find(child)) return below;
        }
        return 0;
    }
};
#endif

}  // namespace narvel::test
