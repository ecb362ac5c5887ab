// A full disk, for real: each operation runs in a child process whose files
// cannot grow beyond a limit (RLIMIT_FSIZE, with SIGXFSZ ignored, so that a
// write past it fails as on a full disk). Each fault must end in its code,
// leave no temporary file behind and no file that reads as a complete export,
// and let the handle close; under a generous limit the same operation works.
#include <errno.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "column.h"
#include "cursor_changes.h"
#include "eval_object.h"
#include "kvlib/app.h"
#include "kvrttest/cursor_db.h"
#include "kvutl/impexp.h"
#include "kvutl/sortfile.h"
#include "kvutl/testing.h"

namespace cursortest {
namespace {

constexpr rlim_t kSmallLimit = 64 * 1024;
constexpr rlim_t kLargeLimit = 256 * 1024 * 1024;

// Runs `body` in a child process limited to files of `limit` bytes; what it
// returns comes back as text ("crashed" when the child did not end normally).
std::string InChildWithFileLimit(rlim_t limit, const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    pid_t pid = fork();
    if (pid < 0) return "no fork";
    if (pid == 0) {
        close(fds[0]);
        signal(SIGXFSZ, SIG_IGN);
        rlimit r{limit, limit};
        setrlimit(RLIMIT_FSIZE, &r);
        std::string out = body();
        ssize_t ignored = write(fds[1], out.data(), out.size());
        (void)ignored;
        close(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "crashed: " + out;
    return out;
}

class FullDiskTest : public CursorDbTest {
protected:
    // t with `rows` rows of 40-character names.
    void MakeWideTable(int rows) {
        ASSERT_TRUE(direct_->Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(40))"));
        ASSERT_TRUE(
            direct_->Exec("INSERT INTO t WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM g "
                          "WHERE i < " +
                          std::to_string(rows) + ") SELECT i, printf('%040d', i) FROM g"));
    }
};

// The row files of a browsing cursor: a fetch that cannot write its row
// answers a row-file code, the files go with the close.
TEST_F(FullDiskTest, RowFilesAnswerTheirCodeAndLeaveNoFile) {
    MakeWideTable(5000);
    Attach();
    for (rlim_t limit : {kSmallLimit, kLargeLimit}) {
        SCOPED_TRACE(limit);
        std::string outcome = InChildWithFileLimit(limit, [&] {
            CSqlCursor* c = NewCursor("rows");
            std::ostringstream s;
            if (!c || c->BuildCursor("select id, name from t order by id", kCursorSelect, "main", kAccBrowse, nullptr,
                                     nullptr) != 0) {
                return std::string("no cursor");
            }
            int16_t rc = c->Open(nullptr, nullptr);
            if (rc == 0) rc = c->Fetch(nullptr, nullptr, 0, kFetchLast);
            s << "fetch " << rc << " read " << c->recordsRead;
            // What was read before the disk filled stays readable.
            if (rc < 0) s << " first " << c->Fetch(nullptr, nullptr, 1, kFetchAbsolute);
            s << " close " << c->Close();
            return s.str();
        });
        if (limit == kSmallLimit) {
            int code = 0, read = 0, first = 1, closed = 1;
            ASSERT_EQ(std::sscanf(outcome.c_str(), "fetch %d read %d first %d close %d", &code, &read, &first, &closed),
                      4)
                << outcome;
            EXPECT_LE(code, -13901) << outcome;
            EXPECT_GE(code, -13926) << outcome;
            EXPECT_GT(read, 0);
            EXPECT_EQ(first, 0) << outcome;
            EXPECT_EQ(closed, 0) << outcome;
        } else {
            EXPECT_EQ(outcome, "fetch 0 read 5000 close 0");
        }
        EXPECT_TRUE(TempFiles("dat").empty());
        EXPECT_TRUE(TempFiles("idx").empty());
    }
}

// An export that cannot be written answers 30002 at the write or the close,
// and leaves no file behind that could be taken for the whole export.
TEST_F(FullDiskTest, ExportsAnswer30002AndLeaveNoCompleteLookingFile) {
    const struct {
        int16_t format;
        const char* name;
        std::vector<const char*> files;
    } cases[] = {
        {IMPEXP_CDF, "out.txt", {"out.txt"}},
        {IMPEXP_SDF, "out.sdf", {"out.sdf"}},
        {IMPEXP_DBF, "out", {"out.DBF", "out.DBT"}},
        {IMPEXP_WK1, "out", {"out.WK1"}},
    };
    for (const auto& k : cases) {
        for (rlim_t limit : {kSmallLimit, kLargeLimit}) {
            SCOPED_TRACE(std::to_string(k.format) + " " + std::to_string(limit));
            std::string path = (tmp() / k.name).string();
            std::string outcome = InChildWithFileLimit(limit, [&] {
                ImpExpHandle h = 0;
                std::ostringstream s;
                int16_t rc = CEXP_OPEN(path.c_str(), &h, k.format, nullptr);
                if (rc != 0) return "open " + std::to_string(rc);
                CEXP_DESCRIBECOL(h, 1, "ID", "", IMP_SQL_INTEGER, 10, 0, 1);
                CEXP_DESCRIBECOL(h, 2, "NAME", "", IMP_SQL_CHAR, 80, 0, 1);
                int16_t failed = 0;
                int written = 0;
                for (int i = 1; i <= 3000 && failed == 0; ++i) {
                    std::string id = std::to_string(i), name(80, static_cast<char>('a' + i % 26));
                    CEXP_PUTDATA(h, 1, id.data(), static_cast<uint16_t>(id.size()), 0, 0);
                    CEXP_PUTDATA(h, 2, name.data(), static_cast<uint16_t>(name.size()), 0, 0);
                    failed = CEXP_WRITE(h);
                    if (failed == 0) ++written;
                }
                int16_t closed = CIMPEXP_CLOSE(h);
                // A handle whose close failed is still there; a second close frees it.
                if (closed != 0) CIMPEXP_CLOSE(h);
                s << "write " << failed << " close " << closed;
                return s.str();
            });
            if (limit == kSmallLimit) {
                int failed = 0, closed = 0;
                ASSERT_EQ(std::sscanf(outcome.c_str(), "write %d close %d", &failed, &closed), 2) << outcome;
                EXPECT_TRUE(failed == IMPEXP_FILE_ERROR || closed == IMPEXP_FILE_ERROR) << outcome;
                for (const char* f : k.files) EXPECT_FALSE(std::filesystem::exists(tmp() / f)) << f;
            } else {
                EXPECT_EQ(outcome, "write 0 close 0");
                EXPECT_TRUE(std::filesystem::exists(tmp() / k.files[0]));
            }
            for (const char* f : k.files) std::filesystem::remove(tmp() / f);
        }
    }
}

int16_t CompareKeys(const void* a, const void* b, void*) {
    uint32_t ka, kb;
    std::memcpy(&ka, a, 4);
    std::memcpy(&kb, b, 4);
    return ka < kb ? -1 : ka > kb ? 1 : 0;
}

// The sort files' runs: a sort whose runs cannot be written answers its code
// at the write or the rewind, the run files go with the handle.
TEST_F(FullDiskTest, SortRunsAnswerTheirCodeAndLeaveNoFile) {
    constexpr uint16_t kLength = 100;
    constexpr uint32_t kRecords = 60000;
    for (rlim_t limit : {kSmallLimit, kLargeLimit}) {
        SCOPED_TRACE(limit);
        std::string outcome = InChildWithFileLimit(limit, [&] {
            SRTASSIGN("");
            SrtHandle h = nullptr;
            if (SRTALLOC(&h) != kSrtOk) return std::string("no handle");
            // A small share of memory, so that the records go to runs on disk.
            SrtOpenDesc desc{nullptr, kLength, 1, &CompareKeys};
            if (SRTOPEN(h, &desc, 0) != kSrtOk) return std::string("no open");
            SrtStatus rc = kSrtOk;
            char record[kLength] = {};
            for (uint32_t i = 0; i < kRecords && rc == kSrtOk; ++i) {
                uint32_t key = (i * 2654435761u) % kRecords;
                std::memcpy(record, &key, 4);
                rc = SRTWRITE(h, record, kLength);
            }
            if (rc == kSrtOk) rc = SRTREWIND(h, 0);
            uint32_t read = 0, previous = 0;
            bool ordered = true;
            while (rc == kSrtOk) {
                uint16_t n = 0;
                rc = SRTREAD(h, record, kLength, &n);
                if (rc != kSrtOk) break;
                uint32_t key;
                std::memcpy(&key, record, 4);
                if (read++ && key < previous) ordered = false;
                previous = key;
            }
            std::ostringstream s;
            s << "status " << rc << " read " << read << (ordered ? " ordered" : " disordered");
            s << " close " << SRTCLOSE(h) << " free " << SRTFREE(h);
            return s.str();
        });
        if (limit == kSmallLimit) {
            int status = 0, read = 0, closed = 0, freed = 0;
            char order[16] = "";
            ASSERT_EQ(std::sscanf(outcome.c_str(), "status %d read %d %15s close %d free %d", &status, &read, order,
                                  &closed, &freed),
                      5)
                << outcome;
            // A short write of a run block, or the file error itself.
            EXPECT_TRUE(status == kSrtErrTransfer || status == -EFBIG) << outcome;
            EXPECT_EQ(freed, kSrtOk) << outcome;
        } else {
            EXPECT_EQ(outcome, "status " + std::to_string(kSrtEnd) + " read " + std::to_string(kRecords) +
                                   " ordered close 1 free 1");
        }
        EXPECT_TRUE(TempFiles("srt").empty());
    }
}

// A picture value that reaches the long-data limit spills to a "pic" file: a
// spill that cannot be written answers -300, and the file goes with the column.
TEST_F(FullDiskTest, PictureSpillsAnswerTheirCodeAndLeaveNoFile) {
    for (rlim_t limit : {kSmallLimit, kLargeLimit}) {
        SCOPED_TRACE(limit);
        std::string outcome = InChildWithFileLimit(limit, [&] {
            auto* picture = new CPictureColumn(nullptr, 1);
            picture->sqlType = SQL_LONGVARBINARY;
            std::string bytes(200000, '\x02');
            int16_t rc = picture->SetPictureValue(bytes.data(), 0, static_cast<int32_t>(bytes.size()));
            std::string out = "set " + std::to_string(rc) + " spilled " + std::to_string(picture->spilled);
            picture->Release();
            return out;
        });
        EXPECT_EQ(outcome, limit == kSmallLimit ? "set -300 spilled 0" : "set 0 spilled 1");
        EXPECT_TRUE(TempFiles("pic").empty());
    }
}

// The library's trace file ("TRACEFILE" of "quvo.ini") fills up: every
// failing parse still answers its own code, and a good one still evaluates.
TEST_F(FullDiskTest, AFullLibraryTraceFileLeavesTheEvaluatorAlone) {
    std::filesystem::path trace = tmp() / "kvutl.trc";
    WriteSettingsFile("quvo.ini", "[SETTINGS]\nTRACEFILE=" + trace.string() + "\n");
    std::string outcome = InChildWithFileLimit(kSmallLimit, [&] {
        kvutl::testing::ReloadSettings();
        int16_t type = 0;
        int16_t first = 0;
        int differing = 0;
        for (int i = 0; i < 3000; ++i) {
            CEval bad;
            int16_t rc = bad.Parse("1 + (2 *", nullptr, app_, &type, nullptr);
            if (i == 0) first = rc;
            if (rc != first) ++differing;
        }
        CEval good;
        TextBuf value;
        int16_t parsed = good.Parse("1 + 2", nullptr, app_, &type, nullptr);
        int16_t evaluated = good.Evaluate(&value, 0);
        std::string out = "first " + std::to_string(first) + " differing " + std::to_string(differing) + " good " +
                          std::to_string(parsed) + " " + std::to_string(evaluated) + " " + value.c_str();
        TextBufFree(&value);
        return out;
    });
    kvutl::testing::ReloadSettings();
    EXPECT_EQ(outcome, "first " + std::to_string(kErrExprSyntax) + " differing 0 good 0 0 3");
    // The trace file did fill: it stopped at the limit.
    ASSERT_TRUE(std::filesystem::exists(trace));
    EXPECT_GE(std::filesystem::file_size(trace), kSmallLimit - 200);
    EXPECT_LE(std::filesystem::file_size(trace), kSmallLimit);
    std::filesystem::remove(home() / "quvo.ini");
}

// The debug window's line store and the project log fill up; the traced and
// logged changes themselves still succeed. The values keep their width, so
// that the database file itself does not grow.
TEST_F(FullDiskTest, AFullTraceStoreAndProjectLogLeaveTheOperationsAlone) {
    constexpr rlim_t kLimit = 32 * 1024;
    constexpr int kRows = 300;
    ASSERT_TRUE(direct_->Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(10))"));
    ASSERT_TRUE(
        direct_->Exec("INSERT INTO t WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM g "
                      "WHERE i < " +
                      std::to_string(kRows) + ") SELECT i, printf('n%03d', i) FROM g"));
    Attach();
    std::string project = (tmp() / "proj.kvp").string();
    std::string outcome = InChildWithFileLimit(kLimit, [&] {
        if (KVSETAPPMODE(appHandle_, project.c_str(), kAppModeLogStatements) != 0) return std::string("no log");
        app_->traceLevel = 6;
        CSqlCursor* c = NewCursor("traced");
        if (!c || c->BuildCursor("select id, name from t order by id", kCursorSelect, "main", kAccUpdate, nullptr,
                                 nullptr) != 0) {
            return std::string("no cursor");
        }
        FakeControl* box = Bind(c);
        int failures = 0, changes = 0;
        for (char pass : {'c', 'd'}) {
            for (int i = 1; i <= kRows; ++i) {
                // One row at a time: the cursor keeps no row file that the limit would stop.
                if (c->Open(("id = " + std::to_string(i)).c_str(), nullptr) != 0) {
                    ++failures;
                    continue;
                }
                char name[8];
                std::snprintf(name, sizeof name, "%c%03d", pass, i);
                box->screen[2] = name;
                int32_t result = 0;
                if (CursorAct(*c, KVACT_UPDATE, nullptr, &result, 0, 0) != 0 || result != 1) ++failures;
                ++changes;
                c->Close();
            }
        }
        app_->traceLevel = 0;
        app_->CloseLog();
        return "failures " + std::to_string(failures) + " changes " + std::to_string(changes);
    });
    EXPECT_EQ(outcome, "failures 0 changes 600");
    auto rows = direct_->Query("SELECT count(*) FROM t WHERE name LIKE 'd%'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].value_or(""), std::to_string(kRows));
    // The log did fill: it stopped at the limit.
    EXPECT_GE(std::filesystem::file_size(tmp() / "proj.log"), kLimit - 200);
    EXPECT_LE(std::filesystem::file_size(tmp() / "proj.log"), kLimit);
}

}  // namespace
}  // namespace cursortest
