// The run-time (KVLIB30) as the benchmarks drive it: the calling task connected
// with its own settings and temporary folders in run mode, and one connection
// "main" attached through KVATTACHDATABASE (which adds the drivers' lazy-fetch
// options). The programs then drive their streams through the exports. Only
// programs that name themselves in bench_runtime_programs include this.
#pragma once

#include <memory>
#include <string>

#include "application.h"
#include "cursor.h"
#include "db_global.h"
#include "entry_layer.h"
#include "kvlib/app.h"
#include "kvlib/database.h"
#include "kvlib/streams.h"
#include "kvtest/env.h"
#include "rt_registry.h"

namespace kvbench {

// How the engine reads a statement that is read through, as the reports name it.
inline constexpr const char* kEngineReadThrough = "rows past the first 100 fetched in blocks of up to 1000";

class Engine {
public:
    Engine() : homeEnv_("KV_HOME", home_.str()), tmpEnv_("TMPDIR", tmp_.str()) {
        int32_t version = 0;
        if (KVCONNECT(&app_, &version) != 0 || !(appObject_ = RtAppFromHandle(app_))) {
            error_ = "KVCONNECT failed";
            return;
        }
        KVSETAPPMODE(app_, nullptr, 0);
        // Run mode: in design mode a select is only prepared.
        appObject_->env.DesignMode = 0;
        appObject_->designMode = 0;
    }
    ~Engine() {
        if (app_) KVDISCONNECT(app_);
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Attaches `source` as "main". The options the run-time added to the
    // connection string (the lazy-fetch ones) are kept for the report.
    bool Attach(const std::string& source) {
        if (!error_.empty()) return false;
        std::string withOptions = DbWithLazyFetchOptions(source.c_str());
        added_ = withOptions.size() > source.size() ? withOptions.substr(source.size()) : "";
        while (!added_.empty() && added_.front() == ';') added_.erase(0, 1);
        while (!added_.empty() && added_.back() == ';') added_.pop_back();
        char completed[1024] = "";
        DbOdbcHandle hdbc = nullptr;
        int16_t rc =
            KVATTACHDATABASE(app_, "main", source.c_str(), nullptr, nullptr, 0, completed, sizeof completed, &hdbc, 0);
        if (rc < 0) {
            error_ = "KVATTACHDATABASE: " + std::to_string(rc);
            return false;
        }
        hdbc_ = hdbc;
        KVSETDATEFORMAT(app_, "main", "%Y-%m-%d", "%Y-%m-%d");
        return true;
    }
    // Manual commit, so that a bulk of changes is one transaction.
    bool ManualCommit() { return KVSETDBMODE(app_, "main", kDbModeAutocommitGiven) >= 0; }
    bool Commit() { return KVCOMMITWORK(app_, "main") >= 0; }
    // Lets the connection's inserts send their values as parameters of one
    // prepared statement and wait in batches; the driver bits are given as a
    // group, so the others are passed on as they are.
    bool PreparedBatchInserts() {
        intptr_t mode = 0;
        if (KVGETHANDLE(app_, "main", &mode, kDbHandleCapabilities) < 0) return false;
        auto bits = static_cast<uint32_t>(mode) & kDbModeDriverMask;
        return KVSETDBMODE(app_, "main", kDbModeDriverGiven | bits | kDbModeParameters | kDbModeBatchInserts) >= 0;
    }

    RtHandle app() const { return app_; }
    const std::string& error() const { return error_; }
    // The options KVATTACHDATABASE added to the connection string ("" when none).
    const std::string& addedOptions() const { return added_; }
    DbOdbcHandle hdbc() const { return hdbc_; }
    const std::filesystem::path& tmp() const { return tmp_.path(); }

private:
    kvtest::TempDir home_{"kvbhome"};
    kvtest::TempDir tmp_{"kvbtmp"};
    kvtest::ScopedEnv homeEnv_;
    kvtest::ScopedEnv tmpEnv_;
    RtHandle app_ = 0;
    CRtApplication* appObject_ = nullptr;
    DbOdbcHandle hdbc_ = nullptr;
    std::string added_;
    std::string error_;
};

}  // namespace kvbench
