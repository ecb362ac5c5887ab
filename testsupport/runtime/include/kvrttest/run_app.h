// The run-time application a program running its forms has: connected, in
// run mode (design mode only prepares), with one database attached as "main".
#pragma once

#include <string>

#include "application.h"
#include "entry_layer.h"
#include "kvlib/app.h"
#include "kvlib/database.h"

namespace rttest {

// Connects the application into *handle and attaches `connect` as "main";
// nullptr when either step fails.
inline CRtApplication* ConnectRunApp(const std::string& connect, RtHandle* handle) {
    int32_t version = 0;
    if (KVCONNECT(handle, &version) != 0) return nullptr;
    CRtApplication* app = RtAppFromHandle(*handle);
    if (!app) return nullptr;
    app->env.DesignMode = 0;
    app->designMode = 0;
    char completed[400] = "";
    DbOdbcHandle hdbc = nullptr;
    if (KVATTACHDATABASE(*handle, "main", connect.c_str(), nullptr, nullptr, 0, completed, sizeof completed, &hdbc,
                         0) != 0) {
        return nullptr;
    }
    return app;
}

}  // namespace rttest
