// The benchmarks' reference data set: N rows of table t (id integer primary key,
// name varchar(40), amount numeric(10,2), qty integer, d date), the same for the
// same N on every machine, as CSV and loaded into SQLite and PostgreSQL, plus
// the command-line tools (sqlite3, psql) that load it and serve as peers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kvbench {

namespace fs = std::filesystem;

// Writes `v` in decimal at `p`, with at least `minDigits` digits (leading
// zeros); returns the position after the last digit. No terminator.
char* PutUnsigned(char* p, uint64_t v, int minDigits = 1);

inline constexpr size_t kDefaultRows = 1000000;
// The variable that sets N for every benchmark program and tools/bench.
inline constexpr const char* kRowsVariable = "KV_BENCH_ROWS";
// A folder where the data set is kept between runs (tools/bench sets it);
// without it each program makes the data afresh in a temporary folder.
inline constexpr const char* kDataVariable = "KV_BENCH_DATA";
// Bumped whenever the rows change, so that kept data sets are never stale.
inline constexpr int kDataVersion = 1;

inline constexpr const char* kTableColumns =
    "(id integer primary key, name varchar(40), amount numeric(10,2), qty integer, d date)";
inline constexpr size_t kMaxNameLength = 40;
// Longest CSV line FormatCsvLine writes, newline included.
inline constexpr size_t kMaxCsvLine = 96;

// Lazy-fetch options: without them both drivers read the whole result at
// execute. SQLite3 ODBC steps the statement row by row with StepAPI; the
// PostgreSQL driver declares a cursor and fetches `Fetch` rows at a time.
inline constexpr const char* kSqliteLazyOptions = "StepAPI=1;";
inline constexpr const char* kPostgresLazyOptions = "UseDeclareFetch=1;Fetch=100;";

// N from KV_BENCH_ROWS (at least 1), else kDefaultRows.
size_t RowsFromEnv();

// Row `id` (1-based) of the data set. Every row is computed from its id alone,
// so that a benchmark can check any row it fetched.
struct RefRow {
    int32_t id = 0;
    char name[kMaxNameLength + 1] = {};
    int64_t amountCents = 0;  // within numeric(10,2)
    int32_t qty = 0;
    int year = 0, month = 0, day = 0;
};
RefRow MakeRow(int32_t id);
// Text of the amount as the CSV carries it ("-12.05").
std::string AmountText(int64_t cents);
// One CSV line of row `id`, newline included; returns its length. `out` holds
// at least kMaxCsvLine bytes.
size_t FormatCsvLine(int32_t id, char* out);
// Writes rows 1..rows as CSV without a header line.
bool WriteCsv(const fs::path& path, size_t rows, std::string* error);

// A finished run of an outside program.
struct ToolRun {
    bool ok = false;
    double seconds = 0;  // wall time from start to exit
    long peakKb = 0;     // the program's peak resident set
    std::string output;  // its standard output, when asked for
    std::string error;
};
// Runs argv[0] (found on PATH) with `env` ("NAME=value") added to ours, its
// standard input from `stdinPath` when given, its standard output kept when
// `captureOutput`, else to `stdoutPath` when given. No shell is involved.
ToolRun RunTool(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                const fs::path& stdinPath = {}, bool captureOutput = false, const fs::path& stdoutPath = {});

// The sqlite3 shell: a statement, and `.import --csv` of a CSV file into a table.
ToolRun SqliteExec(const fs::path& db, const std::string& sql, bool captureOutput = false);
ToolRun SqliteImport(const fs::path& db, const fs::path& csv, const std::string& table);
// `.mode csv` output of a query into a file.
ToolRun SqliteExport(const fs::path& db, const std::string& query, const fs::path& csv);

// Where psql finds the server: taken from an ODBC connection string such as the
// test server's KV_PG_CONNECT. The password goes to psql in its environment,
// never on a command line.
struct PgServer {
    std::string host, port, user, password, database;
    std::vector<std::string> Env() const;
    // The ODBC connection string of `database` with extra options appended.
    std::string OdbcConnect(const std::string& extra = "") const;
    std::string odbcBase;  // the original string, without the Database item
};
std::optional<PgServer> PgServerFromEnv();  // from KV_PG_CONNECT
ToolRun PgExec(const PgServer& server, const std::string& sql, bool captureOutput = false);
// COPY table FROM STDIN (csv), the file as psql's standard input.
ToolRun PgCopyIn(const PgServer& server, const std::string& table, const fs::path& csv);
// COPY (query) TO STDOUT (csv) into a file.
ToolRun PgCopyOut(const PgServer& server, const std::string& query, const fs::path& csv);

// The data set of `rows` rows: the CSV file, a SQLite database holding it as
// table t, and (on demand) a PostgreSQL database "kvbench_v<version>_<rows>"
// holding it as table t. Made once and kept in KV_BENCH_DATA when set.
class RefData {
public:
    explicit RefData(size_t rows);
    ~RefData();
    RefData(const RefData&) = delete;
    RefData& operator=(const RefData&) = delete;

    size_t rows() const { return rows_; }
    const fs::path& folder() const { return folder_; }
    // Each makes its part when missing; false with error() set on failure.
    bool EnsureCsv();
    bool EnsureSqlite();
    bool EnsurePostgres();

    fs::path csv() const;
    fs::path sqliteDb() const;
    // DSN-less ODBC connection strings (driver names of kvtest::OdbcSetup).
    std::string SqliteConnect(bool lazy) const;
    std::string PostgresConnect(bool lazy) const;
    std::optional<PgServer> postgres() const { return pg_; }
    std::string postgresDatabase() const;
    const std::string& error() const { return error_; }

private:
    size_t rows_;
    fs::path folder_;
    bool ownFolder_ = false;
    std::optional<PgServer> pg_;
    std::string error_;
};

// Peak resident set of this process, and of its largest finished child, in KB.
// A child's figure is at least this process's size when it was started.
long PeakRssKb();
long ChildrenPeakRssKb();

}  // namespace kvbench
