// The manager end to end: the built narvel started under xvfb-run with a
// settings folder and ODBC files of its own, driven only by keys and the
// mouse through X. It connects (the embedded default, and in a second run a
// PostgreSQL data source of the test server when one runs), runs statements
// in the SQL window, imports a delimited file into a table through the
// Import Definition and status windows, exports that table to dBASE, and
// shows the table in the workspace; a table opened from Data Objects has a
// row edited in its grid (e2e_<run>_browse.png, with its record form). Tables are read through a connection of
// this program, the dBASE file by python3-dbfread. Screenshots:
// e2e_<run>_main.png (the three windows), e2e_<run>_definition.png (Import
// Definition), e2e_<run>_status.png (the status window), e2e_<run>_abort.png
// (its question before it aborts), e2e_<run>_export.png (Export Definition
// of the dBASE export).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kvtest/env.h"
#include "kvtest/odbc.h"
#include "kvtest/xvfb.h"
#include "win/gdi.h"

namespace fs = std::filesystem;

namespace {

int Fail(const std::string& what) {
    std::fprintf(stderr, "FAIL: %s\n", what.c_str());
    return 1;
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool X(const std::string& arguments) { return kvtest::Xdotool(arguments); }

// Waits up to `seconds` for a window whose name matches `pattern`.
bool WaitFor(const std::string& pattern, int seconds = 30) {
    for (int i = 0; i < seconds * 10; ++i) {
        if (std::system(("xdotool search --name '" + pattern + "' >/dev/null 2>&1").c_str()) == 0) return true;
        Sleep(100);
    }
    return false;
}

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* f = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
        pclose(f);
    }
    return out;
}

// Replaces what the focused edit holds (a file dialog's "*.TXT") by `text`.
void TypeOver(const std::string& text) {
    X("key End");
    for (int i = 0; i < 12; ++i) X("key BackSpace");
    X("type --delay 5 '" + text + "'");
}

void Shot(const fs::path& out) {
    win::Surface screen;
    if (kvtest::Screenshot(&screen)) win::SavePng(screen, out.string());
}

// Types a statement into the SQL window (which has the focus once
// connected) and executes it with F5.
void Execute(const std::string& statement) {
    // Into the SQL window (the middle one of the three), its one line
    // replaced.
    X("mousemove 600 322 click 1");
    X("key ctrl+Home shift+ctrl+End Delete");
    X("type --delay 8 '" + statement + "'");
    X("key F5");
    Sleep(1200);
}

// Opens File, then the cascade of the entry that `letter` underlines, and
// the cascade's entry `subDown` steps below its first.
void FileCommand(const char* letter, int subDown) {
    X("key alt+f");
    Sleep(400);
    X(std::string("key ") + letter);
    Sleep(300);
    for (int i = 0; i < subDown; ++i) X("key Down");
    X("key Return");
    Sleep(800);
}

constexpr int kRows = 6000;

struct Run {
    std::string name;     // "sqlite" or "pg"
    std::string connect;  // for this program's own checks
    fs::path home;
};

int Drive(const Run& run, const fs::path& shots) {
    // What the screen showed when a step did not come, for the one who looks.
    auto Fail = [&](const std::string& what) {
        Shot(shots / ("e2e_" + run.name + "_failed.png"));
        return ::Fail(what);
    };
    fs::path data = run.home / "parts.txt";
    {
        std::ofstream f(data, std::ios::binary);
        for (int i = 1; i <= kRows; ++i) f << i << ",\"part " << i << "\"," << (i % 7) << "\n";
    }
    pid_t pid = fork();
    if (pid == 0) {
        setenv("KV_HOME", run.home.c_str(), 1);
        setenv("TMPDIR", run.home.c_str(), 1);
        chdir(run.home.c_str());
        execl(KV_NARVEL, KV_NARVEL, static_cast<char*>(nullptr));
        _exit(127);
    }
    struct Stop {
        pid_t pid;
        ~Stop() {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    } stop{pid};
    if (!WaitFor("^Narvel$")) return Fail(run.name + ": narvel's main window did not come up");
    Sleep(1000);
    X("key Escape");
    Sleep(300);
    bool asked = false;
    for (int i = 0; i < 5 && !asked; ++i) {
        X("mousemove 15 50 click 1");
        asked = WaitFor("^Select Data Source$", 5);
    }
    if (!asked) return Fail(run.name + ": Select Data Source did not open");
    Sleep(400);
    X("key Return");
    if (!WaitFor("^Narvel - SQL Window$")) return Fail(run.name + ": not connected");
    Sleep(800);

    // File Open runs a script: it creates the table.
    fs::path script = run.home / "make.sql";
    std::ofstream(script, std::ios::binary)
        << "CREATE TABLE parts (id INTEGER, name VARCHAR(20), bin INTEGER) ;\r\n"
           "CREATE TABLE stock (id INTEGER PRIMARY KEY, name VARCHAR(20), qty INTEGER) ;\r\n"
           "INSERT INTO stock VALUES (1, 'nuts', 10) ;\r\nINSERT INTO stock VALUES (2, 'pins', 20) ;\r\n";
    X("key ctrl+o");
    Sleep(800);
    TypeOver(script.string());
    X("key Return");
    Sleep(1500);
    {
        kvtest::OdbcConnection check(run.connect);
        if (check.Query("SELECT COUNT(*) FROM parts").empty()) return Fail(run.name + ": the script made no table");
    }
    // Import to Table, External Files: the file, then Import Definition.
    FileCommand("t", 1);
    TypeOver(data.string());
    X("key Return");
    if (!WaitFor("^Import Definition$", 10)) return Fail(run.name + ": no Import Definition dialog");
    Sleep(500);
    X("key alt+a");  // Bind All: by place, the file's columns have no names
    Sleep(400);
    Shot(shots / ("e2e_" + run.name + "_definition.png"));
    // OK of the dialog, centred on the screen-wide main window (Return
    // would press Bind All, which has the focus now).
    X("mousemove 737 285 click 1");
    if (!WaitFor("^Import Status$", 10)) return Fail(run.name + ": no status window");
    Sleep(200);
    Shot(shots / ("e2e_" + run.name + "_status.png"));
    // The status window asks before it aborts: No goes on.
    X("key Escape");
    if (WaitFor("^Export$", 5)) {
        Sleep(300);
        Shot(shots / ("e2e_" + run.name + "_abort.png"));
        X("key Tab Return");
    }
    for (int i = 0; i < 100 && std::system("xdotool search --name '^Import Status$' >/dev/null 2>&1") == 0; ++i)
        Sleep(200);
    Sleep(500);
    {
        kvtest::OdbcConnection check(run.connect);
        std::vector<kvtest::Row> rows = check.Query("SELECT COUNT(*), SUM(bin) FROM parts");
        if (rows.empty() || rows[0][0] != std::to_string(kRows))
            return Fail(run.name + ": the table holds not the rows of the file");
        rows = check.Query("SELECT name FROM parts WHERE id = 1234");
        if (rows.empty() || rows[0][0] != "part 1234") return Fail(run.name + ": row 1234 is not as in the file");
    }

    // Export from Table, dBASE File: the table, the file, Add All.
    fs::path dbf = run.home / "PARTS.DBF";
    FileCommand("p", 2);
    if (!WaitFor("^Export from Table$", 10)) return Fail(run.name + ": no Export from Table dialog");
    X("key Return");
    Sleep(600);
    TypeOver(dbf.string());
    X("key Return");
    if (!WaitFor("^Export Definition$", 10)) return Fail(run.name + ": no Export Definition dialog");
    Sleep(400);
    X("key alt+l");
    Sleep(500);
    Shot(shots / ("e2e_" + run.name + "_export.png"));
    X("mousemove 737 309 click 1");
    for (int i = 0; i < 100 && std::system("xdotool search --name '^Export Status$' >/dev/null 2>&1") == 0; ++i)
        Sleep(200);
    Sleep(500);
    std::string read = Output(
        "/usr/bin/python3 -c \"import dbfread,sys\n"
        "t = dbfread.DBF(sys.argv[1])\n"
        "rows = list(t)\n"
        "print(len(rows), sum(int(r['BIN']) for r in rows), rows[1233]['NAME'].strip())\" " +
        dbf.string() + " 2>&1");
    if (read != std::to_string(kRows) + " " + std::to_string([] {
                    int s = 0;
                    for (int i = 1; i <= kRows; ++i) s += i % 7;
                    return s;
                }()) +
                    " part 1234\n")
        return Fail(run.name + ": the dBASE file reads back as " + read);

    // The table in the workspace.
    Execute("SELECT * FROM parts WHERE id < 20");
    Sleep(500);
    if (WaitFor("Error$", 1)) return Fail(run.name + ": the SELECT failed");
    Shot(shots / ("e2e_" + run.name + "_main.png"));

    // The Data Objects window lists the tables the script made once it is
    // active; Open browses the second, stock, with its record form.
    X("mousemove 500 78 click 1");
    Sleep(1000);
    X("mousemove 220 136 click 1");
    Sleep(300);
    X("mousemove 297 244 click 1");
    // The main frame's caption names the window or (as the run-time's
    // status window) the browse form's fetch: either tells of stock.
    if (!WaitFor("(Browse Table - .*stock|STOCK_FVW)", 10)) return Fail(run.name + ": no browse window");
    Sleep(1000);
    Shot(shots / ("e2e_" + run.name + "_browse.png"));
    // Row 1's name in the grid (the browse window opens at a known place):
    // "nuts" becomes "bolts"; leaving the row asks "Continue with Update ?",
    // which Return answers.
    X("mousemove 271 413 click 1");
    Sleep(500);
    X("key BackSpace BackSpace BackSpace BackSpace");
    X("type bolts");
    Sleep(300);
    X("key Down");
    Sleep(500);
    X("key Return");
    Sleep(1000);
    {
        kvtest::OdbcConnection check(run.connect);
        std::vector<kvtest::Row> rows = check.Query("SELECT name FROM stock WHERE id = 1");
        if (rows.empty() || rows[0][0] != "bolts")
            return Fail(run.name + ": the edited row is " + (rows.empty() ? "gone" : rows[0][0].value_or("NULL")));
    }
    X("key alt+F4");
    Sleep(500);
    std::printf(
        "%s: connected, ran a script, imported %d rows, exported them to dBASE and read them back, edited a row\n",
        run.name.c_str(), kRows);
    return 0;
}

int Child(const std::string& dir) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    fs::path shots = fs::current_path();
    int rc = 0;
    {
        kvtest::OdbcSetup odbc;
        Run run{"sqlite", "", fs::path(dir) / "sqlite"};
        fs::create_directories(run.home);
        // The embedded default: narvel registers it on first connect.
        run.connect = "DRIVER=SQLite3;Database=" + (run.home / "narvel.db").string() + ";";
        rc |= Drive(run, shots);
    }
    if (kvtest::PostgresConnectString()) {
        kvtest::OdbcSetup odbc;
        kvtest::PgDatabase pg;
        Run run{"pg", pg.ConnectString(), fs::path(dir) / "pg"};
        fs::create_directories(run.home);
        std::vector<std::pair<std::string, std::string>> keys;
        std::stringstream parts(pg.ConnectString());
        std::string part, driver = kvtest::kPostgresDriver;
        while (std::getline(parts, part, ';')) {
            size_t eq = part.find('=');
            if (eq == std::string::npos) continue;
            std::string key = part.substr(0, eq), value = part.substr(eq + 1);
            if (key == "DRIVER" || key == "Driver") continue;
            // A data source entry names them as the driver reads its file.
            if (key == "Server") key = "Servername";
            if (key == "UID") key = "Username";
            if (key == "PWD") key = "Password";
            keys.emplace_back(key, value);
        }
        odbc.AddDataSource("PgTest", driver, keys);
        rc |= Drive(run, shots);
    } else {
        std::printf("pg: no PostgreSQL test server, the second run is left out\n");
    }
    return rc;
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xdotool", "xwd"}); }
