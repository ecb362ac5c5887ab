// The fixture of the ODBC layer's tests: a sandbox with a private ODBC set-up,
// the calling task connected to the run-time, no boxes or answers left over,
// and helpers to attach and to drain the diagnostics queue.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "direct_odbc.h"
#include "kv/rt_errors.h"
#include "kvlib/app.h"
#include "kvlib/database.h"
#include "kvtest/env.h"
#include "kvtest/odbc.h"
#include "win/kernel.h"

namespace dbtest {

class DbTest : public kvtest::SandboxTest {
protected:
    void SetUp() override {
        win::ClearShownBoxes();
        win::ClearAnswers();
        int32_t version = 0;
        ASSERT_EQ(KVCONNECT(&app_, &version), 0);
    }
    void TearDown() override {
        if (RtHandle app = KVGETAPPHAND()) KVDISCONNECT(app);
        win::ClearAnswers();
    }

    // Error boxes off: failures leave their diagnostics for KVGETERROR.
    void BoxesOff() { ASSERT_EQ(KVSETAPPMODE(app_, nullptr, 0), 0); }

    int16_t Attach(const char* name, const std::string& connect, DbOdbcHandle* hdbc = nullptr) {
        char completed[300] = "";
        return KVATTACHDATABASE(app_, name, connect.c_str(), nullptr, nullptr, 0, completed, sizeof completed, hdbc, 0);
    }

    // Every queued diagnostic, oldest first; the queue is empty afterwards.
    std::vector<CDbErrorRecord> DrainErrors() {
        std::vector<CDbErrorRecord> out;
        CDbErrorRecord record{};
        while (KVGETERROR(app_, &record) == 1) out.push_back(record);
        return out;
    }

    // The boxes shown with this caption.
    static std::vector<win::ShownBox> BoxesCaptioned(const std::string& caption) {
        std::vector<win::ShownBox> out;
        for (const win::ShownBox& box : win::ShownBoxes())
            if (box.caption == caption) out.push_back(box);
        return out;
    }

    kvtest::OdbcSetup odbc_;
    RtHandle app_ = 0;
};

}  // namespace dbtest

namespace dbtest {

// Autocommit off: a rolled-back row is never seen from a second connection, a
// committed one is, and the last detach rolls back what is left open.
inline void CheckTransactions(RtHandle app, const std::string& connect) {
    kvtest::OdbcConnection other(connect);
    ASSERT_TRUE(other.Exec("CREATE TABLE kvtx (a INTEGER)"));
    auto count = [&] {
        std::vector<kvtest::Row> rows = other.Query("SELECT COUNT(*) FROM kvtx");
        return rows.empty() || rows[0].empty() ? std::string("?") : rows[0][0].value_or("null");
    };
    DbOdbcHandle hdbc = nullptr;
    char completed[300] = "";
    ASSERT_EQ(KVATTACHDATABASE(app, "tx", connect.c_str(), nullptr, nullptr, 0, completed, sizeof completed, &hdbc, 0),
              0);
    ASSERT_EQ(KVSETDBMODE(app, "tx", kDbModeAutocommitGiven), 0);
    EXPECT_EQ(Autocommit(hdbc), 0);

    std::string error;
    ASSERT_TRUE(ExecOn(hdbc, "INSERT INTO kvtx VALUES (1)", &error)) << error;
    EXPECT_EQ(count(), "0");
    EXPECT_EQ(KVROLLBACKWORK(app, "tx"), 0);
    EXPECT_EQ(count(), "0");

    ASSERT_TRUE(ExecOn(hdbc, "INSERT INTO kvtx VALUES (2)", &error)) << error;
    EXPECT_EQ(KVCOMMITWORK(app, "tx"), 0);
    EXPECT_EQ(count(), "1");

    ASSERT_TRUE(ExecOn(hdbc, "INSERT INTO kvtx VALUES (3)", &error)) << error;
    EXPECT_EQ(KVDETACHDATABASE(app, "tx"), 0);
    EXPECT_EQ(count(), "1");
}

}  // namespace dbtest
