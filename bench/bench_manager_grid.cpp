// The database manager's result grid on the reference data set (N rows from
// KV_BENCH_ROWS), on SQLite3 ODBC and PostgreSQL ODBC, through the manager's
// own classes with the window system headless:
//   ManagerFirstScreen  Execute of `select * from t` in the workspace until
//                       the grid has painted its first screen of rows, beside
//                       the driver alone executing the statement and fetching
//                       as many rows into bound columns, with the same
//                       lazy-fetch options;
//   ManagerScroll       from a fresh result, 100 pages down and then the
//                       thumb dragged to the bottom until the last row shows,
//                       beside a SQLFetch loop over every row; the peak
//                       memory after reaching the last row is the process's.
// The manager connects as File Connect does, with the plain connection
// string; the run-time adds the lazy-fetch options, which the raw side is
// given too (each benchmark's label names them).
//
//   bench_manager_grid [benchmark flags]     (PostgreSQL cases need KV_PG_CONNECT)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "kv/grid.h"
#include "kvtest/env.h"
#include "kvtest/odbc.h"
#include "narvel_app.h"
#include "odbc_headers.h"  // the driver manager beside the window system
#include "refdata.h"
#include "win/kernel.h"
#include "win/user.h"
#include "workspace_grid.h"

namespace {

using kvbench::RefData;
using narvel::CNarvelApp;

RefData& Data() {
    static RefData data(kvbench::RowsFromEnv());
    return data;
}

enum class Driver { kSqlite, kPostgres };

const char* DriverName(Driver d) { return d == Driver::kSqlite ? kvtest::kSqliteDriver : kvtest::kPostgresDriver; }

std::string PrepareData(Driver d) {
    static std::string sqliteError = Data().EnsureSqlite() ? "" : "data set: " + Data().error();
    if (d == Driver::kSqlite) return sqliteError;
    static std::string pgError = Data().EnsurePostgres() ? "" : Data().error();
    return pgError;
}

std::string ConnectString(Driver d, bool lazy) {
    return d == Driver::kSqlite ? Data().SqliteConnect(lazy) : Data().PostgresConnect(lazy);
}

std::string LazyOptions(Driver d) {
    std::string o = d == Driver::kSqlite ? kvbench::kSqliteLazyOptions : kvbench::kPostgresLazyOptions;
    while (!o.empty() && o.back() == ';') o.pop_back();
    return o;
}

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// ---------------------------------------------------------------- raw side

// One connection and a statement with t's five columns bound as text.
class RawScan {
public:
    explicit RawScan(const std::string& connect) {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
        SQLRETURN rc = SQLDriverConnect(dbc_, nullptr, (SQLCHAR*)connect.c_str(), SQL_NTS, nullptr, 0, nullptr,
                                        SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(rc)) return;
        connected_ = true;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt_);
        for (SQLUSMALLINT c = 0; c < 5; ++c)
            SQLBindCol(stmt_, c + 1, SQL_C_CHAR, values_[c], sizeof values_[c], &ind_[c]);
    }
    ~RawScan() {
        if (stmt_) SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
        if (connected_) SQLDisconnect(dbc_);
        if (dbc_) SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        if (env_) SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }
    RawScan(const RawScan&) = delete;
    RawScan& operator=(const RawScan&) = delete;
    bool connected() const { return connected_; }
    // Executes `select * from t` and fetches up to `rows` rows (all when
    // negative); the number fetched, or -1 on an error.
    long Run(long rows) {
        if (!SQL_SUCCEEDED(SQLExecDirect(stmt_, (SQLCHAR*)"select * from t", SQL_NTS))) return -1;
        long got = 0;
        while (rows < 0 || got < rows) {
            SQLRETURN rc = SQLFetch(stmt_);
            if (rc == SQL_NO_DATA) break;
            if (!SQL_SUCCEEDED(rc)) {
                got = -1;
                break;
            }
            ++got;
        }
        SQLFreeStmt(stmt_, SQL_CLOSE);
        return got;
    }
    // The id of the last row fetched.
    long LastId() const { return std::atol(values_[0]); }

private:
    SQLHENV env_ = nullptr;
    SQLHDBC dbc_ = nullptr;
    SQLHSTMT stmt_ = nullptr;
    bool connected_ = false;
    char values_[5][48] = {};
    SQLLEN ind_[5] = {};
};

// ---------------------------------------------------------------- the manager

// The manager started once per process and connected to one driver's data
// set; the workspace's grid window is where the figures are read.
class Manager {
public:
    explicit Manager(Driver d) : driver_(d) {
        if (std::string e = PrepareData(d); !e.empty()) {
            error_ = e;
            return;
        }
        app_ = std::make_unique<CNarvelApp>();
        if (!app_->InitInstance()) {
            error_ = "the manager did not start";
            return;
        }
        win::test::PumpUntilIdle();
        app_->Connect(ConnectString(d, /*lazy=*/false).c_str());
        win::test::PumpUntilIdle();
        if (!app_->IsConnected() || !app_->m_resultDoc || !app_->m_sqlDoc) error_ = "the manager did not connect";
    }
    ~Manager() {
        if (!app_) return;
        app_->ExitInstance();
        if (app_->m_pMainWnd && app_->m_pMainWnd->m_hWnd) app_->m_pMainWnd->DestroyWindow();
        win::test::PumpUntilIdle();
    }
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;
    const std::string& error() const { return error_; }

    void Clear() {
        app_->OnClearWorkspace();
        win::test::PumpUntilIdle();
    }
    // Execute of the statement, and the paints it leads to.
    bool Execute() {
        app_->m_sqlDoc->SetStatementText("select * from t");
        app_->OnExecute();
        win::test::PumpUntilIdle();
        if (HWND g = Grid()) UpdateWindow(g);
        return app_->m_resultDoc->HasResult();
    }
    HWND Grid() const {
        narvel::CTableView* view = app_->m_resultDoc ? app_->m_resultDoc->GetGridView() : nullptr;
        return view ? narvel::test::FindGridWindow(view->m_hWnd) : 0;
    }
    KVGRIDVISIBLE Visible() const {
        KVGRIDVISIBLE v{};
        if (HWND g = Grid()) SendMessage(g, KVGRIDMSG_GET, KVGRIDGET_VISIBLE, reinterpret_cast<LPARAM>(&v));
        return v;
    }
    void Scroll(UINT code, UINT thumb = 0) {
        HWND g = Grid();
        SendMessage(g, WM_VSCROLL, code, static_cast<LPARAM>(thumb & 0xFFFF));
        UpdateWindow(g);
    }
    std::string Label(int32_t screenRows) const {
        return "the run-time added " + LazyOptions(driver_) + "; " + std::to_string(screenRows) + " rows a screen";
    }
    // The rows of one screen: the grid's fully visible rows.
    int32_t Rows() const {
        KVGRIDVISIBLE v = Visible();
        return v.lastRow >= v.firstRow && v.firstRow > 0 ? v.lastRow - v.firstRow + 1 : 0;
    }

private:
    Driver driver_;
    std::unique_ptr<CNarvelApp> app_;
    std::string error_;
};

// One manager per driver for the process; main releases them.
std::unique_ptr<Manager> managers[2];

Manager& ManagerFor(Driver d) {
    std::unique_ptr<Manager>& m = managers[d == Driver::kSqlite ? 0 : 1];
    if (!m) m = std::make_unique<Manager>(d);
    return *m;
}

void Finish(benchmark::State& state) {
    state.counters["rows"] = static_cast<double>(Data().rows());
    state.counters["peak_rss_kb"] = static_cast<double>(kvbench::PeakRssKb());
}

// The rows of the first screen as the manager's grid shows them, for the
// raw side to fetch as many (measured once per process).
int32_t ScreenRows(Driver d) {
    static int32_t rows[2] = {0, 0};
    int32_t& r = rows[d == Driver::kSqlite ? 0 : 1];
    if (r == 0) {
        Manager& m = ManagerFor(d);
        if (!m.error().empty()) return 0;
        m.Clear();
        if (m.Execute()) r = m.Rows();
        m.Clear();
    }
    return r;
}

void FirstScreenEngine(benchmark::State& state, Driver d) {
    Manager& m = ManagerFor(d);
    if (!m.error().empty()) return state.SkipWithError(m.error().c_str());
    int32_t want = std::min<int32_t>(ScreenRows(d), static_cast<int32_t>(Data().rows()));
    for (auto _ : state) {
        m.Clear();
        auto start = std::chrono::steady_clock::now();
        bool ok = m.Execute();
        state.SetIterationTime(Since(start));
        KVGRIDVISIBLE v = m.Visible();
        if (!ok || v.firstRow != 1 || m.Rows() < want || want <= 0)
            return state.SkipWithError("the grid did not paint its first screen of rows");
    }
    state.SetLabel(m.Label(ScreenRows(d)));
    Finish(state);
}

void FirstScreenRaw(benchmark::State& state, Driver d) {
    if (std::string e = PrepareData(d); !e.empty()) return state.SkipWithError(e.c_str());
    long want = ScreenRows(d);
    if (want <= 0) return state.SkipWithError("the manager's screen is not known");
    RawScan q(ConnectString(d, /*lazy=*/true));
    if (!q.connected()) return state.SkipWithError("raw connect failed");
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        long got = q.Run(want);
        state.SetIterationTime(Since(start));
        if (got != std::min<long>(want, static_cast<long>(Data().rows())))
            return state.SkipWithError("the raw fetch did not return the first rows");
    }
    state.SetLabel(LazyOptions(d) + "; " + std::to_string(want) + " rows");
    Finish(state);
}

constexpr int kPagesDown = 100;

void ScrollEngine(benchmark::State& state, Driver d) {
    Manager& m = ManagerFor(d);
    if (!m.error().empty()) return state.SkipWithError(m.error().c_str());
    const int32_t n = static_cast<int32_t>(Data().rows());
    for (auto _ : state) {
        m.Clear();
        if (!m.Execute()) return state.SkipWithError("Execute gave no result");
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kPagesDown; ++i) m.Scroll(SB_PAGEDOWN);
        // The thumb dragged to the bottom: the grid learns the real end of
        // the rows, and a second drag shows the last one.
        for (int drag = 0; drag < 4 && m.Visible().lastRow < n; ++drag) {
            int low = 0, high = 0;
            GetScrollRange(m.Grid(), SB_VERT, &low, &high);
            m.Scroll(SB_THUMBPOSITION, static_cast<UINT>(high));
        }
        state.SetIterationTime(Since(start));
        if (m.Visible().lastRow != n) return state.SkipWithError("the last row is not shown");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
    state.SetLabel(m.Label(ScreenRows(d)));
    Finish(state);
}

void ScrollRaw(benchmark::State& state, Driver d) {
    if (std::string e = PrepareData(d); !e.empty()) return state.SkipWithError(e.c_str());
    RawScan q(ConnectString(d, /*lazy=*/true));
    if (!q.connected()) return state.SkipWithError("raw connect failed");
    const long n = static_cast<long>(Data().rows());
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        long got = q.Run(-1);
        state.SetIterationTime(Since(start));
        if (got != n) return state.SkipWithError("the raw scan missed rows");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
    state.SetLabel(LazyOptions(d));
    Finish(state);
}

void Register(const std::string& name, std::function<void(benchmark::State&)> fn, benchmark::TimeUnit unit,
              int iterations = 0) {
    auto* b = benchmark::RegisterBenchmark(name.c_str(), [fn](benchmark::State& s) { fn(s); });
    b->Unit(unit)->UseManualTime();
    if (iterations > 0) b->Iterations(iterations);
}

}  // namespace

int main(int argc, char** argv) {
    kvtest::OdbcSetup odbc;  // the driver names "SQLite3" and "PostgreSQL"
    // The manager's settings and temporary files in folders of their own.
    kvtest::TempDir home("kvbenchhome"), tmp("kvbenchtmp");
    kvtest::ScopedEnv homeEnv("KV_HOME", home.str()), tmpEnv("TMPDIR", tmp.str());
    for (Driver d : {Driver::kSqlite, Driver::kPostgres}) {
        std::string drv = DriverName(d);
        Register(
            "ManagerFirstScreen/" + drv + "/engine", [d](benchmark::State& s) { FirstScreenEngine(s, d); },
            benchmark::kMillisecond);
        Register(
            "ManagerFirstScreen/" + drv + "/raw", [d](benchmark::State& s) { FirstScreenRaw(s, d); },
            benchmark::kMillisecond);
        // One pass a repetition: each reads every row.
        Register(
            "ManagerScroll/" + drv + "/engine", [d](benchmark::State& s) { ScrollEngine(s, d); },
            benchmark::kMillisecond, 1);
        Register(
            "ManagerScroll/" + drv + "/raw", [d](benchmark::State& s) { ScrollRaw(s, d); }, benchmark::kMillisecond, 1);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto& m : managers) m.reset();
    return 0;
}
