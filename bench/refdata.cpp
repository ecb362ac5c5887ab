// The reference data set: rows computed from their ids, written as CSV and
// loaded with the databases' own tools, which the benchmarks also time as peers.
#include "refdata.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

// Everything in the data set follows from a row's id: one generator produces the row, one
// formatter turns it into CSV, and both database loads start from that CSV. The Ensure methods
// build a part only when it isn't already there, and the SQLite and PostgreSQL ones call EnsureCsv
// before loading. The command-line tools all go through RunTool, which also measures time and peak
// memory, so loading and timing share one path. Failures travel upwards as text, from ToolRun's
// error into the error_ member. Cached parts are recognised by data version and row count, so a
// change to the generated values needs a new kDataVersion.
extern char** environ;

namespace kvbench {

// The whole text has to be a number: "1e6" stops at the 'e' and gives the default, as do 0 and an
// empty value. The upper bound keeps every id within the int32_t that MakeRow takes; a negative
// number wraps to a huge one and is refused by the same test.
size_t RowsFromEnv() {
    const char* s = std::getenv(kRowsVariable);
    if (!s || !*s) return kDefaultRows;
    char* end = nullptr;
    unsigned long long n = std::strtoull(s, &end, 10);
    return (end && *end == '\0' && n > 0 && n < 0x7fffffffull) ? static_cast<size_t>(n) : kDefaultRows;
}

// Digits come out lowest first into tmp and are then copied in reverse. Zero still gives one
// digit, and minDigits pads with zeros: 7 with a minimum of 2 becomes "07". No terminator is
// written; the returned end pointer is where the caller goes on. minDigits must not exceed the 24
// places of tmp.
char* PutUnsigned(char* p, uint64_t v, int minDigits) {
    char tmp[24];
    int n = 0;
    do {
        tmp[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v || n < minDigits);
    while (n) *p++ = tmp[--n];
    return p;
}

namespace {

// The splitmix64 step. It uses fixed-width integer arithmetic only, so a given id yields the same
// values on every machine and run.
uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    // Moves day 0 to 0000-03-01. With years starting in March the leap day falls last, so month
    // lengths need no leap-year case. For 7305: z = 726773, era 4, doe 142385, yoe 389, doy 306,
    // mp 10, which gives day 1, month 1, year 389 + 1600 + 1 = 1990.
    z += 719468;
    // Division truncates towards zero, so negative days are shifted first to get the floor; doe
    // then stays within 0..146096.
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the March-based year, so they belong to the next civil year.
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

constexpr int64_t kFirstDay = 7305;         // 1990-01-01
// Offsets run from 0 to 14599, so the last possible date is 2029-12-21.
constexpr int64_t kDaySpan = 40 * 365;      // about forty years of dates
constexpr int64_t kAmountSpan = 200000000;  // cents: -200,000.00 .. 1,799,999.99

// The sign is written apart from the digits because the whole part can be zero: -5 cents gives
// "-0.05", which a signed division by 100 would lose.
char* PutAmount(char* p, int64_t cents) {
    if (cents < 0) *p++ = '-';
    uint64_t a = static_cast<uint64_t>(cents < 0 ? -cents : cents);
    p = PutUnsigned(p, a / 100);
    *p++ = '.';
    return PutUnsigned(p, a % 100, 2);
}

}  // namespace

// The order of the draws is part of the data: adding, removing or moving one changes every field
// after it. The longest name is 14 + 1 + 14 = 29 characters, and r.name must also hold the
// terminator.
RefRow MakeRow(int32_t id) {
    RefRow r;
    r.id = id;
    uint64_t h = Mix(static_cast<uint64_t>(id));
    auto next = [&h] { return h = Mix(h); };
    // Two capitalised words of 3..14 letters: names sort in no relation to ids.
    char* p = r.name;
    for (int word = 0; word < 2; ++word) {
        if (word) *p++ = ' ';
        int len = 3 + static_cast<int>(next() % 12);
        *p++ = static_cast<char>('A' + next() % 26);
        for (int k = 1; k < len; ++k) *p++ = static_cast<char>('a' + next() % 26);
    }
    *p = '\0';
    // Shifting by a tenth of the span makes about one amount in ten negative: a draw of 5 gives 5
    // - 20000000 = -19999995 cents, or -199999.95.
    r.amountCents = static_cast<int64_t>(next() % kAmountSpan) - kAmountSpan / 10;
    r.qty = static_cast<int32_t>(next() % 1000) + 1;
    CivilFromDays(kFirstDay + static_cast<int64_t>(next() % kDaySpan), r.year, r.month, r.day);
    return r;
}

std::string AmountText(int64_t cents) {
    char buf[32];
    return std::string(buf, PutAmount(buf, cents));
}

// The caller must provide room for kMaxCsvLine bytes. The line ends in a newline, not a
// terminator, and the length returned counts it. Fields need no quoting, since names hold only
// letters and one space.
size_t FormatCsvLine(int32_t id, char* out) {
    RefRow r = MakeRow(id);
    char* p = PutUnsigned(out, static_cast<uint64_t>(id));
    *p++ = ',';
    size_t n = std::strlen(r.name);
    std::memcpy(p, r.name, n);
    p += n;
    *p++ = ',';
    p = PutAmount(p, r.amountCents);
    *p++ = ',';
    p = PutUnsigned(p, static_cast<uint64_t>(r.qty));
    *p++ = ',';
    p = PutUnsigned(p, static_cast<uint64_t>(r.year), 4);
    *p++ = '-';
    p = PutUnsigned(p, static_cast<uint64_t>(r.month), 2);
    *p++ = '-';
    p = PutUnsigned(p, static_cast<uint64_t>(r.day), 2);
    *p++ = '\n';
    return static_cast<size_t>(p - out);
}

// Lines are gathered in a 64 KB buffer. After a failure the partial file stays on disk, so the
// caller must not take its existence for success; EnsureCsv passes a temporary name for that
// reason.
bool WriteCsv(const fs::path& path, size_t rows, std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        *error = "cannot create " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    std::vector<char> buf(1 << 16);
    size_t used = 0;
    bool ok = true;
    for (size_t id = 1; id <= rows && ok; ++id) {
        // Flushes while a longest line still fits, because FormatCsvLine does no bounds check of
        // its own.
        if (buf.size() - used < kMaxCsvLine) {
            ok = std::fwrite(buf.data(), 1, used, f) == used;
            used = 0;
        }
        used += FormatCsvLine(static_cast<int32_t>(id), buf.data() + used);
    }
    ok = ok && std::fwrite(buf.data(), 1, used, f) == used;
    // The close comes first in the expression so that the file is closed even after a failed
    // write. Its result counts too, as buffered data may only fail to reach the disk here.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) *error = "cannot write " + path.string();
    return ok;
}

// Starts argv[0], found through PATH, without a shell, so arguments need no quoting. An empty
// stdinPath or stdoutPath leaves that stream inherited, and captureOutput takes precedence over
// stdoutPath. ok means exit status 0; otherwise error says why.
ToolRun RunTool(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& stdinPath,
                bool captureOutput, const fs::path& stdoutPath) {
    ToolRun run;
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
    for (const std::string& e : env) envStore.push_back(e);
    std::vector<char*> envp, args;
    // Pointers are taken only once envStore is complete: a later push_back could move the strings
    // and leave them dangling.
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStore = argv;
    for (std::string& a : argStore) args.push_back(a.data());
    args.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    if (captureOutput && pipe(pipeFds) != 0) {
        run.error = std::string("pipe: ") + std::strerror(errno);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!stdinPath.empty()) posix_spawn_file_actions_addopen(&actions, 0, stdinPath.c_str(), O_RDONLY, 0);
    if (captureOutput) {
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    } else if (!stdoutPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go, or the read loop would never see end of file.
    if (captureOutput) close(pipeFds[1]);
    if (rc != 0) {
        if (captureOutput) close(pipeFds[0]);
        run.error = "cannot run " + argv[0] + ": " + std::strerror(rc);
        return run;
    }
    // The pipe is drained before waiting: a child blocked on a full pipe would never exit.
    if (captureOutput) {
        char buf[4096];
        for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) != 0;) {
            if (n < 0) {
                if (errno == EINTR) continue;
                break;
            }
            run.output.append(buf, static_cast<size_t>(n));
        }
        close(pipeFds[0]);
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, where RUSAGE_CHILDREN would give the largest of
    // all those waited for.
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {}
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKb = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!run.ok)
        run.error = argv[0] + (WIFEXITED(status) ? " exited with status " + std::to_string(WEXITSTATUS(status))
                                                 : std::string(" was killed"));
    return run;
}

namespace {

// A dot command of the sqlite3 shell takes a path in double quotes; one that
// holds a quote itself is refused rather than mangled.
std::optional<std::string> DotCommandPath(const fs::path& p) {
    std::string s = p.string();
    // Backslash and newline are refused as well, since one starts an escape within double quotes
    // and the other ends the command.
    if (s.find_first_of("\"\\\n") != std::string::npos) return std::nullopt;
    return "\"" + s + "\"";
}

}  // namespace

ToolRun SqliteExec(const fs::path& db, const std::string& sql, bool captureOutput) {
    return RunTool({"sqlite3", "-batch", "-bail", db.string(), sql}, {}, {}, captureOutput);
}

// The table must already exist: the CSV has no header, and .import would otherwise take the first
// row as column names.
ToolRun SqliteImport(const fs::path& db, const fs::path& csv, const std::string& table) {
    auto quoted = DotCommandPath(csv);
    if (!quoted) return ToolRun{false, 0, 0, {}, "unusable path for sqlite3: " + csv.string()};
    return RunTool({"sqlite3", "-batch", "-bail", db.string(), ".import --csv " + *quoted + " " + table});
}

ToolRun SqliteExport(const fs::path& db, const std::string& query, const fs::path& csv) {
    return RunTool({"sqlite3", "-batch", "-bail", "-csv", db.string(), query}, {}, {}, false, csv);
}

// libpq reads these variables, which keeps the password off psql's command line. The raised
// message level silences notices such as the one from "drop table if exists" on a missing table.
std::vector<std::string> PgServer::Env() const {
    return {"PGHOST=" + host,
            "PGPORT=" + port,
            "PGUSER=" + user,
            "PGPASSWORD=" + password,
            "PGDATABASE=" + database,
            "PGCONNECT_TIMEOUT=10",
            "PGOPTIONS=-c client_min_messages=warning"};
}

std::string PgServer::OdbcConnect(const std::string& extra) const {
    return odbcBase + "Database=" + database + ";" + extra;
}

// Splits a "key=value;" string, with keys in any case. Host and user are required; without them
// the result is the same as with no server.
std::optional<PgServer> PgServerFromEnv() {
    const char* s = std::getenv("KV_PG_CONNECT");
    if (!s || !*s) return std::nullopt;
    PgServer server;
    std::string conn = s;
    for (size_t pos = 0; pos < conn.size();) {
        size_t end = conn.find(';', pos);
        if (end == std::string::npos) end = conn.size();
        std::string item = conn.substr(pos, end - pos);
        pos = end + 1;
        size_t eq = item.find('=');
        if (eq == std::string::npos) continue;
        std::string key = item.substr(0, eq), value = item.substr(eq + 1);
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (key == "database") {
            // The database stays out of odbcBase so that OdbcConnect can name another one; all
            // other pairs, known or not, are passed on as written.
            server.database = value;
            continue;
        }
        if (key == "server" || key == "servername")
            server.host = value;
        else if (key == "port")
            server.port = value;
        else if (key == "uid" || key == "username")
            server.user = value;
        else if (key == "pwd" || key == "password")
            server.password = value;
        server.odbcBase += item + ";";
    }
    if (server.host.empty() || server.user.empty()) return std::nullopt;
    if (server.port.empty()) server.port = "5432";
    if (server.database.empty()) server.database = "postgres";
    return server;
}

// Unaligned, tuples-only output leaves a bare value, which EnsurePostgres compares as text.
ToolRun PgExec(const PgServer& server, const std::string& sql, bool captureOutput) {
    return RunTool({"psql", "-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-c", sql}, server.Env(), {},
                   captureOutput);
}

// The rows go through psql's standard input, so the server needs no access to the file.
ToolRun PgCopyIn(const PgServer& server, const std::string& table, const fs::path& csv) {
    return RunTool(
        {"psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-c", "copy " + table + " from stdin with (format csv)"},
        server.Env(), csv);
}

ToolRun PgCopyOut(const PgServer& server, const std::string& query, const fs::path& csv) {
    return RunTool(
        {"psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-c", "copy (" + query + ") to stdout with (format csv)"},
        server.Env(), {}, false, csv);
}

// A folder named by the environment is kept and its parts reused by later runs; a temporary one
// belongs to this object and is removed with it. If neither can be had, folder_ stays empty, which
// EnsureCsv checks.
RefData::RefData(size_t rows) : rows_(rows), pg_(PgServerFromEnv()) {
    const char* keep = std::getenv(kDataVariable);
    if (keep && *keep) {
        folder_ = keep;
        std::error_code ec;
        fs::create_directories(folder_, ec);
        return;
    }
    std::string templ = (fs::temp_directory_path() / "kvbench-XXXXXX").string();
    if (mkdtemp(templ.data())) {
        folder_ = templ;
        ownFolder_ = true;
    } else {
        error_ = "cannot create a temporary folder";
    }
}

RefData::~RefData() {
    if (ownFolder_) {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
}

fs::path RefData::csv() const {
    return folder_ / ("refdata-v" + std::to_string(kDataVersion) + "-" + std::to_string(rows_) + ".csv");
}

fs::path RefData::sqliteDb() const {
    return folder_ / ("refdata-v" + std::to_string(kDataVersion) + "-" + std::to_string(rows_) + ".db");
}

// Underscores rather than hyphens, because the name goes unquoted into "create database".
std::string RefData::postgresDatabase() const {
    return "kvbench_v" + std::to_string(kDataVersion) + "_" + std::to_string(rows_);
}

std::string RefData::SqliteConnect(bool lazy) const {
    return "DRIVER=SQLite3;Database=" + sqliteDb().string() + ";" + (lazy ? kSqliteLazyOptions : "");
}

std::string RefData::PostgresConnect(bool lazy) const {
    if (!pg_) return {};
    PgServer s = *pg_;
    s.database = postgresDatabase();
    return s.OdbcConnect(lazy ? kPostgresLazyOptions : "");
}

// Each part is made under a temporary name and renamed when complete, so that a
// run cut short never leaves a part that looks finished.
bool RefData::EnsureCsv() {
    if (folder_.empty()) return false;
    if (fs::exists(csv())) return true;
    fs::path tmp = csv().string() + ".tmp";
    if (!WriteCsv(tmp, rows_, &error_)) return false;
    std::error_code ec;
    fs::rename(tmp, csv(), ec);
    if (ec) error_ = "cannot rename " + tmp.string() + ": " + ec.message();
    return !ec;
}

bool RefData::EnsureSqlite() {
    if (fs::exists(sqliteDb())) return true;
    if (!EnsureCsv()) return false;
    fs::path tmp = sqliteDb().string() + ".tmp";
    std::error_code ec;
    // A leftover from an interrupted run may already hold table t, which would make the create
    // statement fail.
    fs::remove(tmp, ec);
    ToolRun run = SqliteExec(tmp, std::string("create table t ") + kTableColumns);
    if (run.ok) run = SqliteImport(tmp, csv(), "t");
    if (!run.ok) {
        error_ = "loading SQLite: " + run.error;
        return false;
    }
    fs::rename(tmp, sqliteDb(), ec);
    if (ec) error_ = "cannot rename " + tmp.string() + ": " + ec.message();
    return !ec;
}

namespace {

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

}  // namespace

// Here the row count, not a rename, tells a finished load: a missing table or a different count
// leads to a fresh load. Each step runs only if the one before succeeded, so run.error keeps the
// first failure.
bool RefData::EnsurePostgres() {
    if (!pg_) {
        error_ = "PostgreSQL test server not running (KV_PG_CONNECT is not set; tools/bench starts one)";
        return false;
    }
    // Queries about the database and its creation go through the configured one, as the target may
    // not exist yet.
    PgServer admin = *pg_;
    PgServer db = *pg_;
    db.database = postgresDatabase();
    ToolRun run = PgExec(admin, "select count(*) from pg_database where datname = '" + db.database + "'", true);
    if (run.ok && Trimmed(run.output) == "0") run = PgExec(admin, "create database " + db.database);
    if (run.ok)
        run = PgExec(db, "select count(*) from pg_tables where schemaname = 'public' and tablename = 't'", true);
    if (run.ok && Trimmed(run.output) == "1") {
        run = PgExec(db, "select count(*) from t", true);
        if (run.ok && Trimmed(run.output) == std::to_string(rows_)) return true;
    }
    if (run.ok && !EnsureCsv()) return false;
    if (run.ok) run = PgExec(db, std::string("drop table if exists t; create table t ") + kTableColumns);
    if (run.ok) run = PgCopyIn(db, "t", csv());
    // Kept in a call of its own because vacuum cannot run inside a transaction, which several
    // statements in one -c would form.
    if (run.ok) run = PgExec(db, "vacuum analyze t");
    if (!run.ok) error_ = "loading PostgreSQL: " + run.error;
    return run.ok;
}

// The high-water mark of this program image: getrusage would also count the
// size of whatever process exec'd it, which Linux carries over.
long PeakRssKb() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    long kb = 0;
    char line[256];
    while (f && std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
    if (f) std::fclose(f);
    if (kb > 0) return kb;
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The largest single child waited for so far, not a sum. It never falls, so a small tool run after
// a large one still shows the large one's peak.
long ChildrenPeakRssKb() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return u.ru_maxrss;
}

}  // namespace kvbench
