// KVBATCHEDIT and KVCOMMITTODB: which records are written with which
// statement or join-table code (a recording stream), their failures, and a
// batch edit of a SQLite cursor that keeps its changes.
#include "cursor_changes.h"
#include "exports_fixture.h"

namespace exporttest {
namespace {

constexpr uint32_t kKeep = 0x20;
constexpr int32_t kIns = 2, kUpd = 4, kDel = 8;
constexpr char kStatements[] = "\"Insert into t values (1)\", \"Update t set a = 1\", \"Delete from t\"";

class ChangeExportTest : public ExportTest {
protected:
    RecordingStream* Recording(RtHandle* handle, std::vector<int32_t> rows, uint32_t access = kKeep) {
        UseRecordingStreams();
        *handle = Create("rec");
        auto* s = Stream<RecordingStream>(*handle);
        s->rows = std::move(rows);
        s->physical = true;
        s->accessMode = access;
        return s;
    }
    // The statements built, in order, with the stream they were built on.
    static std::vector<std::string> Built() {
        std::vector<std::string> out;
        for (const BuildCall& b : BuildLog()) out.push_back(b.statement);
        return out;
    }
};

TEST_F(ChangeExportTest, BatchEditWritesOnlyChangedRecords) {
    struct Case {
        std::vector<int32_t> rows;
        std::vector<std::string> expected;
    };
    const std::string ins = "Insert into t values (1)", upd = "Update t set a = 1", del = "Delete from t";
    const Case cases[] = {
        // An unchanged record after a deleted one issues nothing.
        {{0, kDel, 0}, {del}},
        {{kDel, 0, 0, kUpd}, {del, upd}},
        {{kUpd, kIns, kDel, kDel | kIns, kIns | kUpd, 0}, {upd, ins, del, ins}},
        {{0, 0}, {}},
        {{}, {}},
    };
    for (const Case& k : cases) {
        BuildLog().clear();
        RtHandle h = 0;
        Recording(&h, k.rows);
        EXPECT_EQ(KVBATCHEDIT(h, kStatements, 0), 0);
        EXPECT_EQ(Built(), k.expected) << k.rows.size();
        for (const BuildCall& b : BuildLog()) {
            EXPECT_EQ(b.kind, kCursorGeneric);
            EXPECT_EQ(b.access, 0x4000u);
            EXPECT_EQ(std::string(b.stream).rfind("TMPQRY_", 0), 0u) << b.stream;
        }
        // The temporary stream is gone, the stream itself stays.
        std::string position;
        while (CRtObject* s = app_->streams.NextAt(&position)) {
            EXPECT_NE(std::string(s->name).rfind("TMPQRY_", 0), 0u) << s->name;
        }
        ASSERT_EQ(KVDELETEDATASTREAM(h), 0);
    }
}

TEST_F(ChangeExportTest, BatchEditChecksItsArguments) {
    RtHandle h = 0;
    RecordingStream* s = Recording(&h, {kUpd});
    EXPECT_EQ(KVBATCHEDIT(h + 1, kStatements, 0), kRtErrBadHandleBindTrigger);
    EXPECT_EQ(KVBATCHEDIT(h, nullptr, 0), 0);
    EXPECT_EQ(KVBATCHEDIT(h, kStatements, 1), -10218);
    s->accessMode = 0;
    EXPECT_EQ(KVBATCHEDIT(h, kStatements, 0), -12444);
    s->accessMode = kKeep;
    EXPECT_TRUE(BuildLog().empty());

    // A statement of the wrong kind: the error box ends its object with the keyword.
    ASSERT_EQ(KVSETAPPMODE(appHandle_, nullptr, kAppModeErrorBoxes), 0);
    win::ClearShownBoxes();
    EXPECT_EQ(KVBATCHEDIT(h, "\"Insert into t values (1)\", \"Delete from t\"", 0), -10209);
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    const std::string& text = win::ShownBoxes()[0].text;
    EXPECT_NE(text.find(", Update"), std::string::npos) << text;
    EXPECT_TRUE(BuildLog().empty());
    ASSERT_EQ(KVSETAPPMODE(appHandle_, nullptr, 0), 0);

    // Fewer statements than kinds: a record needing a missing one issues nothing.
    EXPECT_EQ(KVBATCHEDIT(h, "\"Insert into t values (1)\"", 0), 0);
    EXPECT_TRUE(BuildLog().empty());
    // Case is ignored in the keywords.
    EXPECT_EQ(KVBATCHEDIT(h, "{INSERT x}, [update t set a = 2]", 0), 0);
    ASSERT_EQ(Built(), std::vector<std::string>{"update t set a = 2"});
}

TEST_F(ChangeExportTest, BatchEditStopsAtTheFirstFailedStatement) {
    RtHandle h = 0;
    Recording(&h, {kUpd, kIns, kDel});
    FailingBuild() = 1;
    EXPECT_EQ(KVBATCHEDIT(h, kStatements, 0), kBuildFailure);
    EXPECT_EQ(BuildLog().size(), 2u);
}

TEST_F(ChangeExportTest, CommitToDbWritesEveryChangedRecord) {
    RtHandle h = 0;
    RecordingStream* s = Recording(&h, {kUpd, 0, kDel, kIns, kDel | kIns, kIns | kUpd});
    static const char kTable[] = "orders_join";
    EXPECT_EQ(KVCOMMITTODB(h, kTable), 0);
    std::vector<std::pair<int16_t, int32_t>> writes;
    for (const ActCall& c : s->calls) {
        if (c.code == 23) {
            EXPECT_EQ(c.wParam, 0);
            continue;
        }
        writes.push_back({c.code, c.row});
        EXPECT_EQ(c.text, kTable);
        EXPECT_EQ(c.lParam, 0);
        EXPECT_EQ(c.wParam, 0);
    }
    const std::vector<std::pair<int16_t, int32_t>> expected = {{29, 1}, {30, 3}, {31, 4}, {31, 6}};
    EXPECT_EQ(writes, expected);
    EXPECT_EQ(s->rows, (std::vector<int32_t>{0, 0, 0, 0, kDel | kIns, 0}));
}

TEST_F(ChangeExportTest, CommitToDbReportsTheFirstFailureAndKeepsItsRecord) {
    RtHandle h = 0;
    RecordingStream* s = Recording(&h, {kUpd, kUpd, kIns});
    s->failingRow = 2;
    s->writeFailure = -12915;
    EXPECT_EQ(KVCOMMITTODB(h, "j"), -12915);
    // The records after the failed one were still written; the failed one stays flagged.
    EXPECT_EQ(s->rows, (std::vector<int32_t>{0, kUpd, 0}));
    s->calls.clear();
    s->failingRow = 0;
    EXPECT_EQ(KVCOMMITTODB(h, "j"), 0);
    EXPECT_EQ(s->rows, (std::vector<int32_t>{0, 0, 0}));

    EXPECT_EQ(KVCOMMITTODB(h + 1, "j"), kRtErrBadHandleBindTrigger);
    s->accessMode = 0;
    EXPECT_EQ(KVCOMMITTODB(h, "j"), -12444);
}

TEST_F(ChangeExportTest, BatchEditOnASqliteCursor) {
    MakeTable(4);
    Attach();
    RtHandle h = Create("c");
    const uint32_t access = kAccUpdate | kAccInsert | kAccDelete | kAccBrowse | kKeep;
    ASSERT_EQ(KVBUILD(h, "select id, name from t order by id", kCursorSelect, "main", access, nullptr, nullptr), 0);
    ASSERT_EQ(KVOPEN(h, nullptr), 0);
    auto* c = Stream<CSqlCursor>(h);
    ASSERT_NE(c, nullptr);
    // A text box shows the record and gives the changed value back.
    FakeControl* box = Bind(c);
    int32_t record = 0;
    // Record 2 changes in the cursor only.
    ASSERT_EQ(KVFETCH(h, &record, 0, 2, kFetchAbsolute), 0);
    EXPECT_EQ(box->screen[2], "n2");
    box->screen[2] = "changed";
    ASSERT_EQ(KVUPDATE(h), 0);
    int32_t flags = 0;
    ASSERT_EQ(KVREADPHYSICALRECORD(h, 0, 2, &flags), 0);
    EXPECT_EQ(flags & kUpd, kUpd);
    EXPECT_EQ(direct_->Query("SELECT name FROM t WHERE id = 2")[0][0].value_or(""), "n2");

    const char* statements =
        "\"Insert into t values (:c.id, :c.name)\", \"Update t set name = :c.name where id = :c.id\","
        " \"Delete from t where id = :c.id\"";
    EXPECT_EQ(KVBATCHEDIT(h, statements, 0), 0);
    // Only the changed record was written; the records after it were not.
    EXPECT_EQ(Names(), "1=n1;2=changed;3=n3;4=n4;");
}

TEST_F(ChangeExportTest, CommitToDbOnASqliteCursor) {
    MakeTable(3);
    Attach();
    RtHandle h = Create("c");
    const uint32_t access = kAccUpdate | kAccInsert | kAccDelete | kAccBrowse | kKeep;
    ASSERT_EQ(KVBUILD(h, "select id, name from t order by id", kCursorSelect, "main", access, nullptr, nullptr), 0);
    auto* c = Stream<CSqlCursor>(h);
    for (int16_t i = 1; i <= 2; ++i) ASSERT_EQ(c->GetColumn(i)->ParseAttributes(",,,,t"), 0);
    ASSERT_EQ(KVOPEN(h, nullptr), 0);
    FakeControl* box = Bind(c);
    int32_t record = 0;
    ASSERT_EQ(KVFETCH(h, &record, 0, 3, kFetchAbsolute), 0);
    box->screen[2] = "third";
    ASSERT_EQ(KVUPDATE(h), 0);
    EXPECT_EQ(direct_->Query("SELECT name FROM t WHERE id = 3")[0][0].value_or(""), "n3");
    EXPECT_EQ(KVCOMMITTODB(h, "t"), 0);
    EXPECT_EQ(Names(), "1=n1;2=n2;3=third;");
}

}  // namespace
}  // namespace exporttest
