// The data-stream exports: names of new streams, the record operations'
// codes and word placement seen by a recording stream, bad handles, and
// KVBUILDBINDEXEC, KVEXECUTE, KVGETCURSPRIOR on streams and SQLite cursors.
#include <cstring>
#include <functional>

#include "cursor_changes.h"
#include "exports_fixture.h"

namespace exporttest {
namespace {

// Drives the data-stream exports at two levels. Recording streams, switched on before the stream
// is created, capture the arguments that reach Build and Act, while other tests run the same
// exports on SQLite cursors, fake controls and a real grid to see the effect. Build calls land in
// a log shared by the recording streams and cleared in the fixture's setup; Act calls are kept on
// the stream itself. Tests that replace a service hook or set a partner, host or bind count by
// hand undo it before they end. The last test checks the library's ordinal table without any
// fixture.
constexpr uint32_t kAll = kAccUpdate | kAccInsert | kAccDelete | kAccBrowse;

// Accepts the prefix, an underscore and eight letters from A to P, so for "QRY" the whole name has
// 3 + 1 + 8 = 12 characters. The comparison is case-sensitive, so the prefix must be given in
// upper case, as streams store their names.
bool IsUniqueName(const std::string& name, const std::string& prefix) {
    if (name.size() != prefix.size() + 1 + 8 || name.compare(0, prefix.size(), prefix) != 0) return false;
    if (name[prefix.size()] != '_') return false;
    for (size_t i = prefix.size() + 1; i < name.size(); ++i) {
        if (name[i] < 'A' || name[i] > 'P') return false;
    }
    return true;
}

TEST_F(ExportTest, CreateDataStreamNamesAndTraces) {
    TraceCapture capture;
    std::vector<std::string>& trace = TraceCapture::Lines();
    // Level 5 is the lowest at which creation is traced; the end of the test repeats a call at
    // level 4 and expects silence.
    app_->traceLevel = 5;
    struct Case {
        const char* given;
        const char* prefix;  // null: the name exactly
        const char* expected;
    };
    // An empty or null name gets the default prefix, and a trailing star is replaced by the unique
    // part. The last name has 36 characters and is cut to 31: the 26 letters and the digits 0 to
    // 4.
    const Case cases[] = {
        {"", "QRY", nullptr},
        {nullptr, "QRY", nullptr},
        {"orders", nullptr, "ORDERS"},
        {"sel*", "SEL", nullptr},
        {"abcdefghijklmnopqrstuvwxyz0123456789", nullptr, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"},
    };
    for (const Case& k : cases) {
        trace.clear();
        RtHandle h = 0;
        ASSERT_EQ(KVCREATEDATASTREAM(appHandle_, k.given, kStreamCursor, 0, &h), 0) << (k.given ? k.given : "null");
        CDataStream* s = Stream(h);
        ASSERT_NE(s, nullptr);
        if (k.prefix) {
            EXPECT_TRUE(IsUniqueName(s->name, k.prefix)) << s->name;
        } else {
            EXPECT_STREQ(s->name, k.expected);
        }
        // The trace shows the name as made, before it is upper-cased.
        ASSERT_FALSE(trace.empty());
        EXPECT_EQ(trace[0].rfind("Create DataStream ", 0), 0u) << trace[0];
        // Compared without case because the stored name is in upper case and the traced one is
        // not. For the long name this also shows that the cut happens before the trace.
        EXPECT_EQ(StrCompareNoCase(trace[0].c_str() + std::strlen("Create DataStream "), s->name), 0) << trace[0];
    }
    // The default name keeps its mixed case in the trace.
    trace.clear();
    RtHandle h = 0;
    // Application handle 0 finds the calling task's application, as it does for the memory
    // variables.
    ASSERT_EQ(KVCREATEDATASTREAM(0, nullptr, kStreamCursor, 0, &h), 0);
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace[0].rfind("Create DataStream Qry_", 0), 0u) << trace[0];
    // Below level 5 nothing is traced.
    app_->traceLevel = 4;
    trace.clear();
    ASSERT_EQ(KVCREATEDATASTREAM(appHandle_, "quiet", kStreamCursor, 0, &h), 0);
    EXPECT_TRUE(trace.empty());
}

TEST_F(ExportTest, CreateDataStreamFailures) {
    // A marker value that shows who writes the output: a bad application handle leaves it alone,
    // while an illegal stream type sets it to 0.
    RtHandle h = 77;
    EXPECT_EQ(KVCREATEDATASTREAM(appHandle_ + 1, "x", kStreamCursor, 0, &h), kRtErrBadHandleCreateStream);
    EXPECT_EQ(h, 77);
    EXPECT_EQ(KVCREATEDATASTREAM(appHandle_, "dup", kStreamCursor, 0, &h), 0);
    // A second stream of the same name in the same application is refused with kRtEndOfData rather
    // than a handle error.
    EXPECT_EQ(KVCREATEDATASTREAM(appHandle_, "dup", kStreamCursor, 0, &h), kRtEndOfData);
    EXPECT_EQ(KVCREATEDATASTREAM(appHandle_, "odd", 9, 0, &h), kErrIllegalStreamType);
    EXPECT_EQ(h, 0);
}

TEST_F(ExportTest, BuildAndDeleteThroughHandles) {
    // The factory hook must be set before Create, since it decides the class of streams made from
    // then on.
    UseRecordingStreams();
    RtHandle h = Create("rec");
    EXPECT_EQ(KVBUILD(h, "select 1", kCursorSelect, "main", 0x4001, "e", "g"), 0);
    ASSERT_EQ(BuildLog().size(), 1u);
    EXPECT_EQ(BuildLog()[0].statement, "select 1");
    EXPECT_EQ(BuildLog()[0].kind, kCursorSelect);
    EXPECT_EQ(BuildLog()[0].connection, "main");
    EXPECT_EQ(BuildLog()[0].access, 0x4001u);
    EXPECT_EQ(KVBUILD(h + 1, "select 1", kCursorSelect, "main", 0, nullptr, nullptr), kRtErrBadHandleBuild);
    EXPECT_EQ(KVDELETEDATASTREAM(h), 0);
    EXPECT_EQ(Stream(h), nullptr);
    // The first delete took the handle out of the table, so a repeated delete is an ordinary
    // bad-handle error and not a second destruction.
    EXPECT_EQ(KVDELETEDATASTREAM(h), kRtErrBadHandleDeleteStream);
}

TEST_F(ExportTest, StreamsOfAFormLiveAndDieInTheForm) {
    TestForm* form = AddForm("frm");
    RtHandle h = Create("inform", form);
    CDataStream* s = Stream(h);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Form(), form);
    EXPECT_EQ(form->streams.Lookup("INFORM"), s);
    // The form's streams and the application's streams are separate lists; a stream created with a
    // form handle must not show up in the application's.
    EXPECT_EQ(app_->streams.Lookup("INFORM"), nullptr);
    // Working on the stream makes its form the current one.
    EXPECT_EQ(KVGETCURSPRIOR(h), 20);
    EXPECT_EQ(app_->currentForm, form);
    EXPECT_EQ(KVDELETEDATASTREAM(h), 0);
    EXPECT_EQ(form->streams.Lookup("INFORM"), nullptr);
}

TEST_F(ExportTest, BuildBindExecRunsWithTheBuildFlagSet) {
    UseRecordingStreams();
    RtHandle h = Create("rec");
    EXPECT_EQ(KVBUILDBINDEXEC(h, "", "select 1", kCursorSelect, 0x10, "main"), 0);
    auto* s = Stream<RecordingStream>(h);
    // Read from the copy the stream took inside Build, because the flag is already cleared when
    // the export returns, as the next check shows.
    EXPECT_EQ(s->ownerFlagsAtBuild & kRtFlagBuildBindExec, kRtFlagBuildBindExec);
    EXPECT_EQ(app_->runtimeFlags & kRtFlagBuildBindExec, 0u);
    ASSERT_EQ(BuildLog().size(), 1u);
    EXPECT_EQ(BuildLog()[0].access, 0x10u);
    EXPECT_TRUE(s->calls.empty());  // no columns: neither bound nor opened
}

TEST_F(ExportTest, ActOnDataStreamClearsTheBufferAlsoForABadHandle) {
    // No byte of the pattern is zero, so the clearing of the buffer is visible even though the
    // call itself fails.
    uint32_t buffer = 0xA5A5A5A5u;
    EXPECT_EQ(KVACTONDATASTREAM(12345, KVACT_FETCH, nullptr, &buffer, 0, 0, 0), kRtErrBadHandleActOnStream);
    EXPECT_EQ(buffer, 0u);
    buffer = 0xA5A5A5A5u;
    EXPECT_EQ(KVFETCH(12345, &buffer, 0, 1, kFetchNext), kRtErrBadHandleActOnStream);
    EXPECT_EQ(buffer, 0u);
    // A null buffer must be accepted too: there is nothing to clear, and the handle error is still
    // what comes back.
    EXPECT_EQ(KVACTONDATASTREAM(12345, KVACT_CLOSE, nullptr, nullptr, 0, 0, 0), kRtErrBadHandleActOnStream);
    EXPECT_EQ(KVOPEN(12345, nullptr), kRtErrBadHandleActOnStream);
    EXPECT_EQ(KVUPDATEJOINTBL(12345, "j", 0, 0, 0), kRtErrBadHandleActOnStream);
}

TEST_F(ExportTest, RecordExportsPlaceTheirWords) {
    UseRecordingStreams();
    RtHandle h = Create("rec");
    auto* s = Stream<RecordingStream>(h);
    ASSERT_NE(s, nullptr);
    // Act returns this for the codes it does not handle itself, so a 3 from an export proves that
    // the stream's own result is passed through.
    s->actResult = 3;
    // Static so that the captureless lambdas can name it and so that its address can be compared
    // with the pointer Act received.
    static const char kText[] = "text";
    KVCURSORINFO info{};
    KVCOLINFO column{};
    // The info structures travel in the text argument. Reading and writing share one code, 13 for
    // the cursor and 14 for a column, and lParam tells them apart: 0 reads, 1 writes.
    const char* infoText = reinterpret_cast<const char*>(&info);
    const char* columnText = reinterpret_cast<const char*>(&column);
    using Call = std::function<int16_t(RtHandle, void*)>;
    struct Case {
        const char* name;
        Call call;
        int16_t code;
        const char* text;
        bool callerBuffer;
        // Exports that take a record as two words pack them as high word times 65536 plus low
        // word: KVFETCH with 1 and 2 gives 0x00010002. The low word must be taken unsigned, so 1
        // and -1 give 0x0001FFFF; sign extension would overwrite the high word. KVSETMASKEDITMODE
        // passes a single number instead, and its -2 arrives as -2.
        int32_t lParam;
        int16_t wParam;
    };
    const Case cases[] = {
        {"KVOPEN", [](RtHandle x, void*) { return KVOPEN(x, kText); }, 1, kText, false, 0, 0},
        {"KVQBF", [](RtHandle x, void*) { return KVQBF(x, kText, 6); }, 2, kText, false, 0, 6},
        {"KVUPDATE", [](RtHandle x, void*) { return KVUPDATE(x); }, 3, nullptr, false, 0, 0},
        {"KVINSERT", [](RtHandle x, void*) { return KVINSERT(x); }, 4, nullptr, false, 0, 0},
        {"KVDELETE", [](RtHandle x, void*) { return KVDELETE(x); }, 5, nullptr, false, 0, 0},
        {"KVFETCH", [](RtHandle x, void* b) { return KVFETCH(x, b, 1, 2, 4); }, 6, nullptr, true, 0x00010002, 4},
        {"KVCLOSE", [](RtHandle x, void*) { return KVCLOSE(x); }, 7, nullptr, false, 0, 0},
        {"KVCLOSEANDUNBIND", [](RtHandle x, void*) { return KVCLOSEANDUNBIND(x); }, 7, nullptr, false, 0, 1},
        {"KVCLEAR", [](RtHandle x, void*) { return KVCLEAR(x); }, 8, nullptr, false, 0, 0},
        {"KVUPDATERECORD", [](RtHandle x, void*) { return KVUPDATERECORD(x, 0, 5); }, 9, nullptr, false, 5, 0},
        {"KVINSERTRECORD", [](RtHandle x, void* b) { return KVINSERTRECORD(x, b); }, 10, nullptr, true, 0, 0},
        {"KVDELETERECORD", [](RtHandle x, void*) { return KVDELETERECORD(x, 1, -1); }, 11, nullptr, false, 0x0001FFFF,
         0},
        {"KVREADRECORD", [](RtHandle x, void*) { return KVREADRECORD(x, 0, 7); }, 12, nullptr, false, 7, 0},
        {"KVGETCURSORINFO", [&](RtHandle x, void*) { return KVGETCURSORINFO(x, &info); }, 13, infoText, false, 0, 0},
        {"KVSETCURSORINFO", [&](RtHandle x, void*) { return KVSETCURSORINFO(x, &info); }, 13, infoText, false, 1, 0},
        {"KVGETCOLINFO", [&](RtHandle x, void*) { return KVGETCOLINFO(x, &column, 3); }, 14, columnText, false, 0, 3},
        {"KVSETCOLINFO", [&](RtHandle x, void*) { return KVSETCOLINFO(x, &column, 3); }, 14, columnText, false, 1, 3},
        {"KVSETTOPROW", [](RtHandle x, void*) { return KVSETTOPROW(x, 0, 9); }, 17, nullptr, false, 9, 0},
        {"KVLOGRECORD", [](RtHandle x, void*) { return KVLOGRECORD(x, 0, 4); }, 18, nullptr, false, 4, 0},
        {"KVGETPRECORD", [](RtHandle x, void* b) { return KVGETPRECORD(x, b, 0, 6); }, 19, nullptr, true, 6, 0},
        {"KVGETLRECORD", [](RtHandle x, void* b) { return KVGETLRECORD(x, b, 2, 6); }, 20, nullptr, true, 0x00020006,
         0},
        {"KVCONVERTTOMEMCURSOR", [](RtHandle x, void* b) { return KVCONVERTTOMEMCURSOR(x, b); }, 21, nullptr, true, 0,
         0},
        {"KVREADPHYSICALRECORD", [](RtHandle x, void* b) { return KVREADPHYSICALRECORD(x, 0, 3, b); }, 23, nullptr,
         true, 3, 0},
        {"KVBUTTONCONTROL", [](RtHandle x, void*) { return KVBUTTONCONTROL(x, 5, 1, 2); }, 24, nullptr, false,
         0x00010002, 5},
        {"KVNEWRECORD", [](RtHandle x, void* b) { return KVNEWRECORD(x, b, 0, 2, 1); }, 25, nullptr, true, 2, 1},
        {"KVSETMASKEDITMODE -2", [](RtHandle x, void*) { return KVSETMASKEDITMODE(x, -2, 1); }, 26, nullptr, false, -2,
         1},
        {"KVSETMASKEDITMODE 3", [](RtHandle x, void*) { return KVSETMASKEDITMODE(x, 3, 0); }, 26, nullptr, false, 3, 0},
        {"KVGETROWCELLATTRIB", [](RtHandle x, void*) { return KVGETROWCELLATTRIB(x, kText, 0, 8, 2); }, 28, kText,
         false, 8, 2},
        {"KVUPDATEJOINTBL", [](RtHandle x, void*) { return KVUPDATEJOINTBL(x, kText, 0, 4, 1); }, 29, kText, false, 4,
         1},
        {"KVDELETEJOINTBL", [](RtHandle x, void*) { return KVDELETEJOINTBL(x, kText, 1, 0, 2); }, 30, kText, false,
         0x00010000, 2},
        {"KVINSERTJOINTBL", [](RtHandle x, void*) { return KVINSERTJOINTBL(x, kText, 3); }, 31, kText, false, 0, 3},
    };
    for (const Case& k : cases) {
        s->calls.clear();
        // Aligned because the stream reads the start of this buffer as a 32-bit integer.
        alignas(8) uint8_t buffer[16];
        std::memset(buffer, 0xA5, sizeof buffer);
        EXPECT_EQ(k.call(h, buffer), 3) << k.name;
        // One export call must cause exactly one Act, with no extra positioning or reading around
        // it.
        ASSERT_EQ(s->calls.size(), 1u) << k.name;
        const ActCall& c = s->calls[0];
        EXPECT_EQ(c.code, k.code) << k.name;
        // Both sides are character pointers, so this compares addresses: the text must reach the
        // stream uncopied.
        EXPECT_EQ(c.text, k.text) << k.name;
        EXPECT_EQ(c.lParam, k.lParam) << k.name;
        EXPECT_EQ(c.wParam, k.wParam) << k.name;
        ASSERT_NE(c.result, nullptr) << k.name;
        // The stream must find a cleared result, whether it is the caller's buffer or the export's
        // own. This is the value recorded on entry, before Act could write to it.
        EXPECT_EQ(c.resultOnEntry, 0) << k.name;
        if (k.callerBuffer) {
            EXPECT_EQ(static_cast<void*>(c.result), static_cast<void*>(buffer)) << k.name;
            EXPECT_EQ(buffer[4], 0xA5) << k.name;  // only the first 32 bits are cleared
        } else {
            // Exports without an output parameter must supply a result of their own, and the
            // caller's bytes stay as they were.
            EXPECT_NE(static_cast<void*>(c.result), static_cast<void*>(buffer)) << k.name;
            EXPECT_EQ(buffer[0], 0xA5) << k.name;
        }
    }
}

TEST_F(ExportTest, RecordExportsOnARealCursor) {
    MakeTable(5);
    Attach();
    RtHandle h = Create("c");
    ASSERT_EQ(KVBUILD(h, "select id, name from t order by id", kCursorSelect, "main", kAll, nullptr, nullptr), 0);
    ASSERT_EQ(KVOPEN(h, nullptr), 0);
    auto* c = Stream<CSqlCursor>(h);
    ASSERT_NE(c, nullptr);
    // The fetches below move first, next, then straight to record 4, and KVREADRECORD goes back to
    // 2, so each expected name differs from the one before and a call that did not move would be
    // noticed.
    int32_t record = -1;
    EXPECT_EQ(KVFETCH(h, &record, 0, 0, kFetchFirst), 0);
    EXPECT_EQ(Value(c, 2), "n1");
    EXPECT_EQ(KVFETCH(h, &record, 0, 0, kFetchNext), 0);
    EXPECT_EQ(Value(c, 2), "n2");
    EXPECT_EQ(KVFETCH(h, &record, 0, 4, kFetchAbsolute), 0);
    EXPECT_EQ(Value(c, 2), "n4");
    EXPECT_EQ(KVREADRECORD(h, 0, 2), 0);
    EXPECT_EQ(Value(c, 2), "n2");
    KVCURSORINFO info{};
    EXPECT_EQ(KVGETCURSORINFO(h, &info), 0);
    EXPECT_EQ(info.s_ncols, 2);
    EXPECT_STREQ(info.name, "C");
    KVCOLINFO col{};
    EXPECT_EQ(KVGETCOLINFO(h, &col, 2), 0);
    // The query has two columns, so number 9 is out of range.
    EXPECT_EQ(KVGETCOLINFO(h, &col, 9), kErrColInfoNumber);
    int32_t physical = -1;
    EXPECT_EQ(KVGETPRECORD(h, &physical, 0, 3), 0);
    EXPECT_EQ(physical, 3);
    // The table has five rows, so an absolute fetch of record 6 runs past the end.
    EXPECT_EQ(KVFETCH(h, &record, 0, 6, kFetchAbsolute), kEndOfData);
    // Changes through the exports reach the database.
    EXPECT_EQ(KVREADRECORD(h, 0, 1), 0);
    EXPECT_EQ(KVDELETE(h), 0);
    // Counted with a query outside the cursor: five rows less the deleted one leave 4.
    EXPECT_EQ(direct_->Query("SELECT COUNT(*) FROM t")[0][0].value_or(""), "4");
    EXPECT_EQ(KVCLOSE(h), 0);
    EXPECT_FALSE(c->IsOpen());
}

TEST_F(ExportTest, BuildBindExecBindsAndOpens) {
    MakeTable(3);
    Attach();
    TestForm* form = AddForm("frm");
    // Two columns, to match the "box.1-2" binding, which ties box columns 1 and 2 to the query's
    // columns in order.
    FakeControl* box = AddControl(form, "box", kKindTextBox, 2);
    RtHandle h = Create("c", form);
    EXPECT_EQ(KVBUILDBINDEXEC(h, "box.1-2", "select id, name from t order by id", kCursorSelect, kAll, "main"), 0);
    auto* c = Stream<CSqlCursor>(h);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsOpen());
    EXPECT_EQ(app_->runtimeFlags & kRtFlagBuildBindExec, 0u);
    for (int16_t i = 1; i <= 2; ++i) {
        // One binding text sets both directions: the out port that shows a value and the in port
        // that takes it back lead to the same box column.
        EXPECT_EQ(c->GetColumn(i)->ports[kPortOut], box->GetColumn(i)) << i;
        EXPECT_EQ(c->GetColumn(i)->ports[kPortIn], box->GetColumn(i)) << i;
    }
    int32_t record = 0;
    EXPECT_EQ(KVFETCH(h, &record, 0, 0, kFetchFirst), 0);
    // The export fetches nothing into the box that this test relies on; the values are checked
    // after explicit fetches.
    EXPECT_EQ(box->screen[2], "n1");
    EXPECT_EQ(KVFETCH(h, &record, 0, 0, kFetchNext), 0);
    EXPECT_EQ(box->screen[1], "2");
    for (int16_t i = 1; i <= 2; ++i) {
        CRecordObject::UnbindPort(c->GetColumn(i), kPortOut, c);
        CRecordObject::UnbindPort(c->GetColumn(i), kPortIn, c);
    }
}

TEST_F(ExportTest, BuildBindExecWithoutBindingsOnlyBuilds) {
    MakeTable(2);
    Attach();
    // The cast gives both entries the type const char*; a bare nullptr beside a string literal
    // would leave the loop's list without a common type.
    for (const char* bindings : {"", static_cast<const char*>(nullptr)}) {
        // The stream of the first round still exists in the second, so a null name is used to get
        // a fresh unique one each time.
        RtHandle h = Create(nullptr);
        EXPECT_EQ(KVBUILDBINDEXEC(h, bindings, "select id, name from t", kCursorSelect, kAll, "main"), 0);
        auto* c = Stream<CSqlCursor>(h);
        ASSERT_NE(c, nullptr);
        // The build goes as far as preparing the statement and learning its two columns; opening
        // is left to the caller.
        EXPECT_TRUE(c->IsPrepared());
        EXPECT_FALSE(c->IsOpen());
        EXPECT_EQ(c->GetColumnCount(), 2);
        EXPECT_EQ(c->GetColumn(1)->ports[kPortOut], nullptr);
    }
}

// A list control that records being unbound as the stream's list partner.
class PartnerControl : public FakeControl {
public:
    PartnerControl() : FakeControl(kKindGrid, 1) {}
    // Notes the column number and port of each call. The column may be null, which is recorded as
    // number 0.
    int16_t OnUnbind(CColumn* own, int16_t port) override {
        unbinds.push_back({own ? own->columnNumber : 0, port});
        return 0;
    }
};

TEST_F(ExportTest, BuildBindExecFailureUnbindsThePartner) {
    MakeTable(2);
    Attach();
    TestForm* form = AddForm("frm");
    AddControl(form, "box", kKindTextBox, 2);
    RtHandle h = Create("c", form);
    auto* c = Stream<CSqlCursor>(h);
    auto* partner = new PartnerControl();
    // Set by hand in place of a binding, so that the notifications can be counted without a grid.
    c->listPartner = partner;
    // The build fails: the partner is told, the flag is cleared.
    EXPECT_EQ(KVBUILDBINDEXEC(h, "box.1-2", "select id from nowhere", kCursorSelect, kAll, "main") < 0, true);
    // Exactly one notice is expected; the list is cleared before the second failure so that the
    // two are counted apart.
    EXPECT_EQ(partner->unbinds.size(), 1u);
    EXPECT_EQ(app_->runtimeFlags & kRtFlagBuildBindExec, 0u);
    // A binding that names no control fails after the build.
    partner->unbinds.clear();
    EXPECT_EQ(KVBUILDBINDEXEC(h, "nobox", "select id, name from t", kCursorSelect, kAll, "main"), kErrControlNotFound);
    EXPECT_EQ(partner->unbinds.size(), 1u);
    // The select itself was valid here, yet the failed binding must keep the cursor from being
    // opened.
    EXPECT_FALSE(c->IsOpen());
    // The stream lets go of the partner before it is destroyed, otherwise the pointer would
    // outlive the object and the stream could still call it.
    c->listPartner = nullptr;
    partner->Destroy();
    EXPECT_EQ(KVBUILDBINDEXEC(h + 1, "box", "select 1", kCursorSelect, kAll, "main"), kRtErrBadHandleBuildBindExec);
}

TEST_F(ExportTest, BuildBindExecFailureResetsTheBoundGrid) {
    MakeTable(3);
    Attach();
    RealGrid grid(appHandle_, "grid");
    ASSERT_NE(grid.control, nullptr);
    RtHandle h = 0;
    // Called directly because the fixture's Create takes a TestForm, while the grid lives in a
    // form known only by its handle.
    ASSERT_EQ(KVCREATEDATASTREAM(appHandle_, "c", kStreamCursor, grid.form, &h), 0);
    auto* c = Stream<CSqlCursor>(h);
    ASSERT_NE(c, nullptr);
    // Built, bound and opened: the grid is the stream's partner and shows it.
    ASSERT_EQ(KVBUILDBINDEXEC(h, "grid.1-2", "select id, name from t order by id", kCursorSelect, kAll, "main"), 0);
    EXPECT_EQ(c->listPartner, grid.control);
    EXPECT_EQ(grid.Definition().colCount, 2);
    ASSERT_NE(grid.control->windowObject, nullptr);
    // CellText goes through the grid's own callback, as painting does, so row 2 and column 2
    // giving "n2" covers the path from cursor to display.
    EXPECT_EQ(grid.CellText(2, 2), "n2");
    EXPECT_EQ(grid.CellText(3, 1), "3");
    EXPECT_EQ(grid.control->windowObject->dataStream, c);
    EXPECT_EQ(grid.Definition().rowCount, 4);  // the rows and the new row
    // The build fails: the grid is told, keeps no stream and shows nothing of
    // it; the flag is cleared.
    EXPECT_LT(KVBUILDBINDEXEC(h, "grid.1-2", "select id from nowhere", kCursorSelect, kAll, "main"), 0);
    EXPECT_EQ(app_->runtimeFlags & kRtFlagBuildBindExec, 0u);
    EXPECT_EQ(grid.control->windowObject->dataStream, nullptr);
    EXPECT_FALSE(c->IsOpen());
    // Its definition is reset: no columns, no rows of the stream.
    EXPECT_EQ(grid.Definition().colCount, 0);
    // The blank row for new records may remain, hence at most 1 and not exactly 0.
    EXPECT_LE(grid.Definition().rowCount, 1);
    EXPECT_EQ(grid.CellText(2, 2), "");
    // Bound again it shows the rows; a binding that names no control fails
    // after the build and resets the grid as well.
    ASSERT_EQ(KVBUILDBINDEXEC(h, "grid.1-2", "select id, name from t order by id", kCursorSelect, kAll, "main"), 0);
    // Shows that the reset left the grid usable, and gives the next failure a filled grid to
    // clear.
    EXPECT_EQ(grid.CellText(2, 2), "n2");
    EXPECT_EQ(KVBUILDBINDEXEC(h, "nobox", "select id, name from t", kCursorSelect, kAll, "main"), kErrControlNotFound);
    EXPECT_EQ(grid.Definition().colCount, 0);
    EXPECT_EQ(grid.control->windowObject->dataStream, nullptr);
}

// The service hook is a plain function pointer and cannot carry state, so the recorder finds its
// list here. While this is null, messages are dropped.
std::vector<std::pair<void*, uint16_t>>* gHostMessages = nullptr;
intptr_t RecordHostMessage(int16_t, void* target, uint16_t message, uint16_t, intptr_t) {
    if (gHostMessages) gHostMessages->push_back({target, message});
    return 0;
}

TEST_F(ExportTest, ExecuteAsksEachStreamsHost) {
    UseRecordingStreams();
    // The hook is shared by the whole process, so the old one is kept and put back at the end,
    // together with the null list pointer, which must not outlive the local vector.
    auto saved = ControlServices().hostSendControlMessage;
    std::vector<std::pair<void*, uint16_t>> messages;
    gHostMessages = &messages;
    ControlServices().hostSendControlMessage = RecordHostMessage;
    // Used only for their addresses, as two distinct host objects to recognise in the messages.
    static int hostA = 0, hostB = 0;
    // Streams are found by name through their columns.
    RtHandle a = Create("a");
    RtHandle b = Create("b");
    AddTextColumns(Stream(a), {"x"});
    AddTextColumns(Stream(b), {"x"});
    Stream(a)->hostObject = &hostA;
    RtHandle first = 0;
    // B has no host: A has run when the call fails.
    EXPECT_EQ(KVEXECUTE(appHandle_, "A,,B", &first), kRtErrBadHandleBindTrigger);
    EXPECT_EQ(first, a);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, &hostA);
    EXPECT_EQ(messages[0].second, 3898);
    messages.clear();
    Stream(b)->hostObject = &hostB;
    // Blanks around names are ignored and the order of the list is kept: B is reported as the
    // first stream and A's host receives the second message.
    EXPECT_EQ(KVEXECUTE(appHandle_, " b , a", &first), 0);
    EXPECT_EQ(first, b);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].first, &hostA);
    EXPECT_EQ(KVEXECUTE(appHandle_, "a,nothing", &first), kDbErrHandleNotFound);
    // An empty list succeeds without running anything, and the output becomes 0 instead of keeping
    // the handle of an earlier call.
    EXPECT_EQ(KVEXECUTE(appHandle_, "", &first), 0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(KVEXECUTE(appHandle_ + 1, "a", &first), kRtErrBadHandleExecute);
    Stream(a)->hostObject = nullptr;
    Stream(b)->hostObject = nullptr;
    ControlServices().hostSendControlMessage = saved;
    gHostMessages = nullptr;
}

TEST_F(ExportTest, CursorPriority) {
    RtHandle cursor = Create("c");
    RtHandle view = Create("v", nullptr, kStreamCursorView);
    struct Case {
        RtHandle handle;
        int16_t binds;
        int16_t expected;
    };
    // A cursor answers 20 with up to one binding and 30 from two on; 5 shows that the value does
    // not keep growing. A view stays at 20 even with two.
    const Case cases[] = {{cursor, 0, 20}, {cursor, 1, 20}, {cursor, 2, 30},
                          {cursor, 5, 30}, {view, 2, 20},   {view, 0, 20}};
    for (const Case& k : cases) {
        Stream(k.handle)->bindCount = k.binds;
        EXPECT_EQ(KVGETCURSPRIOR(k.handle), k.expected) << k.binds;
    }
    // The counts were written by hand with no bindings behind them, so they are taken back before
    // the streams are torn down.
    Stream(cursor)->bindCount = 0;
    Stream(view)->bindCount = 0;
    // An unknown handle gets the ordinary priority 20 and no error code.
    EXPECT_EQ(KVGETCURSPRIOR(12345), 20);
}

TEST_F(ExportTest, BindProcParamReachesTheCursor) {
    RtHandle h = Create("p");
    int32_t value = 0;
    int64_t indicator = 0;
    EXPECT_EQ(KVBINDPROCPARAM(h, 2, SQL_PARAM_OUTPUT, SQL_INTEGER, 10, 0, &value, 4, &indicator), 0);
    // Binding parameter 2 again replaces the earlier entry: one entry remains and its direction is
    // now input.
    EXPECT_EQ(KVBINDPROCPARAM(h, 2, SQL_PARAM_INPUT, SQL_INTEGER, 10, 0, &value, 4, &indicator), 0);
    auto* c = Stream<CSqlCursor>(h);
    ASSERT_EQ(c->procParams.size(), 1u);
    EXPECT_EQ(c->procParams[0].number, 2);
    EXPECT_EQ(c->procParams[0].direction, SQL_PARAM_INPUT);
    EXPECT_EQ(c->procParams[0].sqlType, SQL_INTEGER);
    // The cursor keeps the caller's address and not a copy of the value, so a bound variable has
    // to live as long as the binding is used.
    EXPECT_EQ(c->procParams[0].buffer, &value);
    EXPECT_EQ(KVBINDPROCPARAM(h + 1, 1, SQL_PARAM_INPUT, SQL_CHAR, 1, 0, nullptr, 0, nullptr),
              kRtErrBadHandleBindColumn);
}

TEST(StreamExportOrdinals, ProgramsFindTheExportsByNumber) {
    struct Case {
        uint16_t ordinal;
        const char* name;
        FARPROC proc;
    };
    // Turns an export of whatever signature into the generic FARPROC; the auto parameter saves
    // spelling out each function type.
    auto p = [](auto* f) { return reinterpret_cast<FARPROC>(f); };
    const Case cases[] = {
        {2, "KVGETCOLNUM", p(&KVGETCOLNUM)},
        {12, "KVBINDINOUT", p(&KVBINDINOUT)},
        {13, "KVDELETEDATASTREAM", p(&KVDELETEDATASTREAM)},
        {20, "KVACTONDATASTREAM", p(&KVACTONDATASTREAM)},
        {22, "KVCREATEDATASTREAM", p(&KVCREATEDATASTREAM)},
        {23, "KVBUILD", p(&KVBUILD)},
        {24, "KVBUILDBINDEXEC", p(&KVBUILDBINDEXEC)},
        {26, "KVBINDEXP", p(&KVBINDEXP)},
        {31, "KVFETCH", p(&KVFETCH)},
        {33, "KVOPEN", p(&KVOPEN)},
        {38, "KVBINDCOLUMN", p(&KVBINDCOLUMN)},
        {40, "KVBINDTRIGGER", p(&KVBINDTRIGGER)},
        {65, "KVTRIGGER", p(&KVTRIGGER)},
        {75, "KVCLOSEANDUNBIND", p(&KVCLOSEANDUNBIND)},
        {77, "KVEXECUTE", p(&KVEXECUTE)},
        {80, "KVBATCHEDIT", p(&KVBATCHEDIT)},
        {83, "KVREADCOLUMN", p(&KVREADCOLUMN)},
        {85, "KVINSERTJOINTBL", p(&KVINSERTJOINTBL)},
        {87, "KVUPDATEJOINTBL", p(&KVUPDATEJOINTBL)},
        {98, "KVCREATEMEMVAR", p(&KVCREATEMEMVAR)},
        {101, "KVGETCURSPRIOR", p(&KVGETCURSPRIOR)},
        {102, "KVGETMEMVAR", p(&KVGETMEMVAR)},
        {105, "KVSETMEMVAR", p(&KVSETMEMVAR)},
        {108, "KVCOMMITTODB", p(&KVCOMMITTODB)},
        {114, "KVBINDPROCPARAM", p(&KVBINDPROCPARAM)},
    };
    for (const Case& k : cases) {
        const KvOrdinal* found = win::FindOrdinal("KVLIB30", k.ordinal);
        ASSERT_NE(found, nullptr) << k.ordinal;
        EXPECT_STREQ(found->name, k.name);
        // Name and address are both compared, since an entry with the right name but a neighbour's
        // function would otherwise pass.
        EXPECT_EQ(found->proc, k.proc) << k.name;
    }
}

}  // namespace
}  // namespace exporttest
