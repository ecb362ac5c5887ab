// A text project run with PRSGO under the engine stand-in, once over SQLite3
// ODBC and once over PostgreSQL: its Folder names the test data source, its
// Form holds text boxes bound to a Query over "orders", push buttons moving
// that query and a KVGrid on it. The query's start-up steps run in their
// order, the text boxes show the first row, and the buttons clicked with the
// mouse move it. A column of a cursor takes one control, so the grid shows the
// query's second copy of the columns.
#pragma once

#include <strings.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "class_procs.h"
#include "class_services.h"
#include "kv/class_messages.h"
#include "kvlib/app.h"
#include "kvlib/hostctl.h"
#include "kvlib/streams.h"
#include "kvprs/prs.h"
#include "kvryx/standin.h"
#include "kvtest/odbc.h"
#include "store_fixture.h"
#include "win/user.h"

namespace projectrun {

enum class Driver { kSqlite, kPostgres };

inline std::string DriverName(const ::testing::TestParamInfo<Driver>& info) {
    return info.param == Driver::kSqlite ? "SQLite" : "PostgreSQL";
}

// The Query's class procedure, recording the start-up steps it is given.
inline std::vector<std::string>& Steps() {
    static std::vector<std::string> steps;
    return steps;
}

inline int32_t RecordingQuery(PrsRunBlock* rtb, uint16_t window, uint16_t message, uint16_t wParam, intptr_t lParam) {
    int32_t result = KVSDQRY(rtb, window, message, wParam, lParam);
    if (message >= 3892 && message <= 3898) {
        std::string line = std::to_string(message);
        if (message == 3893 && rtb->ObjectHandle)
            line += " then " + std::to_string(KVGETCURSPRIOR(static_cast<RtHandle>(rtb->ObjectHandle)));
        Steps().push_back(line);
    }
    return result;
}

// A step of the test's own at a known priority, to place the query's steps
// (not of the types the run-time runs itself: 5, 10 and 60).
inline int32_t Marker(PrsRunBlock* rtb, uint16_t, uint16_t message, uint16_t, intptr_t) {
    if (rtb) Steps().push_back("marker " + std::to_string(message));
    return 0;
}

// The "key=value;" pairs of a connect string as a data source's keys, in the
// names the PostgreSQL driver reads from odbc.ini.
inline std::vector<std::pair<std::string, std::string>> PgDataSourceKeys(const std::string& connect) {
    std::vector<std::pair<std::string, std::string>> keys;
    size_t at = 0;
    while (at < connect.size()) {
        size_t end = connect.find(';', at);
        if (end == std::string::npos) end = connect.size();
        std::string item = connect.substr(at, end - at);
        at = end + 1;
        size_t eq = item.find('=');
        if (eq == std::string::npos) continue;
        std::string key = item.substr(0, eq), value = item.substr(eq + 1);
        if (strcasecmp(key.c_str(), "DRIVER") == 0) continue;
        if (strcasecmp(key.c_str(), "Server") == 0) key = "Servername";
        if (strcasecmp(key.c_str(), "UID") == 0) key = "Username";
        if (strcasecmp(key.c_str(), "PWD") == 0) key = "Password";
        keys.emplace_back(key, value);
    }
    return keys;
}

class ProjectRun : public StoreTest, public ::testing::WithParamInterface<Driver> {
protected:
    void SetUp() override {
        if (GetParam() == Driver::kPostgres) KVTEST_REQUIRE_POSTGRES();
        StoreTest::SetUp();
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(tmp());
        Steps().clear();
        PrsInstallClassProcedures();
        PrsClassServices services = PrsGetClassServices();
        services.KVSDFOLDER = &KVSDFOLDER;
        services.KVSDQRY = &RecordingQuery;
        PrsSetClassServices(services);
        // The driver manager keeps the data sources it read for the process:
        // a later test of the same process names a data source of its own.
        static int tests = 0;
        std::string dsn = "kv_orders";
        if (++tests > 1) dsn += std::to_string(tests);
        if (GetParam() == Driver::kSqlite) {
            sqlite_ = std::make_unique<kvtest::SqliteDb>();
            connect_ = sqlite_->ConnectString();
            odbc_.AddDataSource(dsn, kvtest::kSqliteDriver, {{"Database", sqlite_->path().string()}});
        } else {
            pg_ = std::make_unique<kvtest::PgDatabase>();
            connect_ = pg_->ConnectString();
            odbc_.AddDataSource(dsn, kvtest::kPostgresDriver, PgDataSourceKeys(connect_));
        }
        kvtest::OdbcConnection setup(connect_);
        setup.Exec("create table orders (id integer primary key, item varchar(20), qty integer)");
        setup.Exec("insert into orders values (1, 'apple', 5), (2, 'pear', 7), (3, 'plum', 9)");
        std::ifstream in(KV_PROJECT_DIR "/orders_project.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string project = text.str();
        for (size_t at = 0; (at = project.find("kv_orders", at)) != std::string::npos; at += dsn.size())
            project.replace(at, 9, dsn);
        std::ofstream("orders.txt", std::ios::binary) << project;
    }
    void TearDown() override {
        if (set_) {
            PRSFREEHANDLE(set_);
            set_ = 0;
        }
        PrsSetClassServices(PrsClassServices{});
        if (IsWindow(frame_)) DestroyWindow(frame_);
        if (!previous_.empty()) std::filesystem::current_path(previous_);
        StoreTest::TearDown();
    }
    // Opens the text project, queues the markers and runs its folder in a
    // frame window; the form that runs.
    PrsObPtr Go() {
        PrsObPtr project = nullptr;
        EXPECT_EQ(PRSBUILD(set_, "orders.txt", 0, 0, 0x02, 0, 0, &project), 0);
        if (!project) return nullptr;
        EXPECT_FALSE(std::filesystem::exists("orders.ERR")) << "the text project reads without errors";
        PrsObPtr folder = nullptr;
        EXPECT_EQ(PRSLOCATEOBJECT(project, "Orders", &folder), 0);
        for (int i = 0; i < 5; ++i) {
            markers_[i].classProc = &Marker;
            KVADDHCTL(app_, reinterpret_cast<intptr_t>(&markers_[i]), kMarkerPriorities[i], kMarkerPriorities[i],
                      kHostTypeHosted);
        }
        frame_ = CreateWindow("STATIC", "Orders", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 560, 420, 0, 0, 0, nullptr);
        PrsObPtr running = nullptr;
        EXPECT_EQ(PRSGO(folder, frame_, 0, nullptr, &running), 0);
        win::test::PumpUntilIdle();
        return running;
    }
    void ClickOn(PrsObPtr form, const char* name) {
        PrsRunBlock* rtb = Block(form, name);
        ASSERT_TRUE(rtb && rtb->window) << name;
        RECT r;
        GetWindowRect(rtb->window, &r);
        win::test::Click(
            POINT{static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2)});
        win::test::PumpUntilIdle();
    }

    static constexpr int16_t kMarkerPriorities[5] = {85, 50, 39, 31, 29};
    kvtest::OdbcSetup odbc_;
    std::unique_ptr<kvtest::SqliteDb> sqlite_;
    std::unique_ptr<kvtest::PgDatabase> pg_;
    std::string connect_;
    std::filesystem::path previous_;
    PrsRunBlock markers_[5] = {};
    HWND frame_ = 0;
};

TEST_P(ProjectRun, TheQueryStepsRunInTheirOrderAndTheTextBoxesShowRowOne) {
    PrsObPtr form = Go();
    ASSERT_NE(form, nullptr);
    // Markers of the test's own at 85, 50, 39, 31 and 29 place the steps: the
    // create at 90, the build at 80, the bind at 40, which queues the open at
    // the cursor's priority (30 for a cursor of this kind).
    std::string all;
    for (const std::string& s : Steps()) all += s + "; ";
    EXPECT_EQ(all, "3892; marker 85; 3894; marker 50; 3893 then 30; marker 39; marker 31; 3895; marker 29; ");
    EXPECT_EQ(Shown(form, "IdText"), "1");
    EXPECT_EQ(Shown(form, "ItemText"), "apple");
    EXPECT_EQ(Shown(form, "QtyText"), "5");
    for (const auto& b : win::ShownBoxes()) ADD_FAILURE() << b.caption << ": " << b.text;

    // The help text of the control that takes the focus shows in the form's
    // help control.
    EXPECT_EQ(Shown(form, "_HelpWindow_"), "");
    ClickOn(form, "ItemText");
    EXPECT_EQ(Shown(form, "_HelpWindow_"), "What was ordered");

    ClickOn(form, "NextButton");
    EXPECT_EQ(Shown(form, "ItemText"), "pear");
    ClickOn(form, "NextButton");
    EXPECT_EQ(Shown(form, "ItemText"), "plum");
    ClickOn(form, "PrevButton");
    EXPECT_EQ(Shown(form, "ItemText"), "pear");
    EXPECT_EQ(Shown(form, "QtyText"), "7");
}

TEST_P(ProjectRun, WhatIsTypedIsSavedByTheSaveButton) {
    PrsObPtr form = Go();
    ASSERT_NE(form, nullptr);
    ClickOn(form, "NextButton");
    ClickOn(form, "QtyText");
    PrsRunBlock* qty = Block(form, "QtyText");
    ASSERT_TRUE(qty && qty->window);
    SendMessage(qty->window, EM_SETSEL, 0, MAKELONG(0, -1));
    win::test::Type("12");
    win::test::PumpUntilIdle();
    EXPECT_EQ(Shown(form, "QtyText"), "12");
    ClickOn(form, "SaveButton");
    for (const auto& b : win::ShownBoxes()) ADD_FAILURE() << b.caption << ": " << b.text;
    kvtest::OdbcConnection second(connect_);
    EXPECT_EQ(second.Query("select item, qty from orders order by id"),
              (std::vector<kvtest::Row>{{"apple", "5"}, {"pear", "12"}, {"plum", "9"}}));
}

}  // namespace projectrun
