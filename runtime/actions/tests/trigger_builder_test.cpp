// Request 1001: a cursor's trigger texts turned into the builder's records,
// the messages of a form without enough cursors, and what the builder stand-in
// hands back stored as "TriggerList".
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application.h"
#include "binding_texts.h"
#include "cursor.h"
#include "kvlib/bindings.h"
#include "kvlib/database.h"
#include "kvlib/forms.h"
#include "kvlib/hostctl.h"
#include "kvlib/streams.h"
#include "kvrttest/cursor_fixture.h"
#include "kvrttest/test_host.h"
#include "kvtest/odbc.h"
#include "trigger_builder.h"
#include "vbhost/vbhost.h"
#include "win/kernel.h"
#include "win/user.h"

namespace actiontest {
namespace {

// Goes into hostType together with a block taken from host_, so the cursor's two host fields
// describe the same host and "TriggerList" can be read back from host_.
constexpr int16_t kHosted = 1;

// Compares all five fields, so a record with the right columns but the wrong kind or flag still
// fails. The tests apply it element by element.
bool operator==(const TriggerRecord& a, const TriggerRecord& b) {
    return a.target == b.target && a.sourceColumn == b.sourceColumn && a.targetColumn == b.targetColumn &&
           a.kind == b.kind && a.flag == b.flag;
}

// GetModuleHandle finds only a module that is already loaded, so the tests send a KVMAPGO request
// before their first call here. F is a plain cast that nothing checks: the caller has to spell the
// exported function's exact signature.
template <typename F>
F Entry(const char* name) {
    return reinterpret_cast<F>(GetProcAddress(GetModuleHandle("KVBLD30"), name));
}

// Adds to the cursor fixture a form that is both attached and current. The builder request takes
// the form from the application and looks there for the source and its candidates, so without one
// it stops at its first message.
class TriggerBuilderTest : public cursortest::CursorTest {
protected:
    void SetUp() override {
        CursorTest::SetUp();
        // Some tests compare the whole list of shown boxes, so boxes left from earlier have to go
        // first.
        win::ClearShownBoxes();
        window_ = vbhost::MakeForm("Orders", 0, 0, 400, 300);
        ASSERT_EQ(KVATTACHFORM(appHandle_, "frmOrders", &formHandle_, window_), 0);
        // Set by hand because the request reads the form from the application and gets no form
        // argument.
        app_->currentForm = dynamic_cast<CRtFormBase*>(RtHandleLookup(formHandle_, kKindForm));
        ASSERT_NE(app_->currentForm, nullptr);
    }
    // The window goes after the base teardown, and only if it still exists, since taking the
    // application down may already have destroyed it.
    void TearDown() override {
        CursorTest::TearDown();
        if (IsWindow(window_)) DestroyWindow(window_);
    }
    // Creates a stream on the fixture's form, with its columns numbered from 1 in the order given.
    // An empty list adds none, which suits a stream KVBUILD fills later or one meant to be no
    // candidate. A failed creation is an EXPECT because ASSERT cannot be used in a function that
    // returns a value; the caller checks for null.
    CSqlCursor* FormStream(const char* name, const std::vector<std::string>& columns) {
        RtHandle handle = 0;
        EXPECT_EQ(DataStreamCreate(*app_, name, 0, formHandle_, &handle), 0);
        auto* s = dynamic_cast<CSqlCursor*>(RtHandleLookup(handle, kKindStream));
        if (s && !columns.empty()) AddTextColumns(s, columns);
        return s;
    }
    // The same names sit at different positions: OrderNo is 2 in Source and 1 in Lines, Branch is
    // 3 and 2. A record with its source and target columns exchanged therefore cannot pass. The
    // ASSERT here leaves only this helper, not the test that called it.
    void MakeStreams() {
        source_ = FormStream("Source", {"CustNo", "OrderNo", "Branch"});
        lines_ = FormStream("Lines", {"OrderNo", "Branch"});
        totals_ = FormStream("Totals", {"Total"});
        ASSERT_TRUE(source_ && lines_ && totals_);
        host_.AddText("TriggerList");
        source_->hostObject = host_.Block();
        source_->hostType = kHosted;
    }
    std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        for (const auto& b : win::ShownBoxes()) out.push_back(b.text);
        return out;
    }

    HWND window_ = 0;
    RtHandle formHandle_ = 0;
    // Null until MakeStreams runs; tests that build their own streams leave these three unset.
    CSqlCursor* source_ = nullptr;
    CSqlCursor* lines_ = nullptr;
    CSqlCursor* totals_ = nullptr;
    kvtest::TestHost host_{"src"};
};

// Each text is parsed alone against Source. In the last fetch case "Nothing" names no column and
// restarts the scan, the "=" after it has no side to follow, ":OrderNo" sets a side that "AND"
// drops, and only "Branch = :Branch" completes, giving columns 3 and 2.
TEST_F(TriggerBuilderTest, TriggerTextsGiveTheBuildersRecords) {
    MakeStreams();
    RtHandle l = lines_->handle, t = totals_->handle;
    // A record reads target handle, source column, target column, kind, flag. Kind 8 is a fetch
    // equality, 2 an insert and 1 an update; an execute trigger has no columns, kind 0 and flag 1.
    const struct {
        const char* text;
        std::vector<TriggerRecord> records;
    } cases[] = {
        {"Lines OrderNo = :OrderNo", {{l, 2, 1, 8, 0}}},
        {"Lines :OrderNo = orderno AND :Branch = [Branch]", {{l, 2, 1, 8, 0}, {l, 3, 2, 8, 0}}},
        {"Totals execute", {{t, 0, 0, 0, 1}}},
        {"Insert OrderNo Lines.OrderNo", {{l, 2, 1, 2, 0}}},
        {"Update Branch Lines.Branch", {{l, 3, 2, 1, 0}}},
        // The discards: a second source side, a word naming no column, "=" first.
        {"Lines :OrderNo = :Branch", {}},
        {"Lines OrderNo AND = :OrderNo", {}},
        {"Lines = OrderNo :OrderNo", {}},
        {"Lines OrderNo :OrderNo", {}},
        {"Lines Nothing = :OrderNo AND Branch = :Branch", {{l, 3, 2, 8, 0}}},
        {"Nowhere OrderNo = :OrderNo", {}},
        {"Insert Nothing Lines.OrderNo", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Fresh for each case, because TriggerRecordsOf appends to what is there.
        std::vector<TriggerRecord> records;
        TriggerRecordsOf(*source_, c.text, &records);
        // Stops on a different count, so the loop below cannot index past the expected records.
        ASSERT_EQ(records.size(), c.records.size());
        for (size_t i = 0; i < records.size(); ++i) EXPECT_TRUE(records[i] == c.records[i]) << i;
    }
}

// Walks through the refusals in the order the request checks them. Each request still answers 0,
// so the boxes are the only sign of which check stopped it.
TEST_F(TriggerBuilderTest, TheMessagesOfAFormWithoutEnoughCursors) {
    ASSERT_EQ(KVMAPGO(appHandle_, 0, 0, nullptr, kMapGoNothing), 0);
    CRtFormBase* form = app_->currentForm;
    // Taken away for one request to get the first message, then put back because the later steps
    // need the form's streams.
    app_->currentForm = nullptr;
    const char* name = "Source";
    EXPECT_EQ(KVMAPGO(appHandle_, 0, reinterpret_cast<intptr_t>(name), nullptr, kMapGoTriggerList), 0);
    app_->currentForm = form;
    // One stream on the form is below the minimum of two, whatever its columns.
    FormStream("Source", {"CustNo"});
    EXPECT_EQ(KVMAPGO(appHandle_, 0, reinterpret_cast<intptr_t>(name), nullptr, kMapGoTriggerList), 0);
    // A second stream without columns is no candidate.
    FormStream("Empty", {});
    EXPECT_EQ(KVMAPGO(appHandle_, 0, reinterpret_cast<intptr_t>(name), nullptr, kMapGoTriggerList), 0);
    // With no source found, the stream "Source" itself counts as a candidate, so this request is
    // stopped by the missing source and not by an empty candidate list.
    const char* other = "Missing";
    EXPECT_EQ(KVMAPGO(appHandle_, 0, reinterpret_cast<intptr_t>(other), nullptr, kMapGoTriggerList), 0);
    const std::string kSelect =
        "Minimum 2 select cursors are required \r\nCheck Statement,ConnectionName and \r\nStatementType properties";
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{"No Current Form", "Minimum 2 cursors are required", kSelect, kSelect}));
    for (const auto& b : win::ShownBoxes()) {
        EXPECT_EQ(b.caption, "Build Trigger List");
        EXPECT_EQ(b.style & MB_TASKMODAL, static_cast<UINT>(MB_TASKMODAL));
    }
}

// A round trip: records become text, the text is bound, the bound triggers become records for the
// builder, and its answer becomes text again. The first pass leaves the list as it was, the second
// changes it.
TEST_F(TriggerBuilderTest, TheBuildersAnswerIsStoredAsTheTriggerList) {
    MakeStreams();
    ASSERT_EQ(KVMAPGO(appHandle_, 0, 0, nullptr, kMapGoNothing), 0);
    // The builder module is shared by the tests of one process, so it is reset before its answer
    // matters.
    Entry<void (*)()>("KVBLD_RESET")();
    const char* name = "Source";
    std::vector<TriggerRecord> records = {
        {lines_->handle, 2, 1, 8, 0}, {lines_->handle, 3, 2, 8, 0}, {totals_->handle, 0, 0, 0, 1}, {0, 0, 0, 0, 0}};
    std::string text;
    ASSERT_EQ(FormatTriggerList(0, *source_, records.data(), records.size(), &text), 0);
    ASSERT_EQ(KVBINDTRIGGER(source_->handle, text.c_str(), 0, 0, 0), 0) << text;
    // Three records but two triggers: both Lines equalities belong to one fetch trigger, and the
    // execute on Totals is the other.
    ASSERT_EQ(source_->triggerCount, 2);
    // Handed over and echoed: the same list.
    std::vector<TriggerRecord> handed = CurrentTriggerRecords(*source_);
    ASSERT_EQ(handed.size(), records.size());
    for (size_t i = 0; i < handed.size(); ++i) EXPECT_TRUE(handed[i] == records[i]) << i;
    EXPECT_EQ(KVMAPGO(appHandle_, 0, reinterpret_cast<intptr_t>(name), nullptr, kMapGoTriggerList), 0);
    EXPECT_EQ(host_.Text("TriggerList"), text);
    // An edit in the builder: stored as the new list, which binds.
    std::vector<TriggerRecord> edited = {{lines_->handle, 3, 2, 8, 0}, {lines_->handle, 2, 1, 2, 0}, {0, 0, 0, 0, 0}};
    Entry<void (*)(const TriggerRecord*, int16_t)>("KVBLD_SETTRIGGERS")(edited.data(),
                                                                        static_cast<int16_t>(edited.size()));
    EXPECT_EQ(KVMAPGO(appHandle_, 0, reinterpret_cast<intptr_t>(name), nullptr, kMapGoTriggerList), 0);
    std::string stored = host_.Text("TriggerList");
    std::string expected;
    // The expected text comes from the same formatter, so the test does not depend on how a
    // trigger is worded.
    ASSERT_EQ(FormatTriggerList(0, *source_, edited.data(), edited.size(), &expected), 0);
    EXPECT_EQ(stored, expected);
    // Without this, an edited list that formatted like the first would let a request that stored
    // nothing pass.
    EXPECT_NE(stored, text);
    ASSERT_EQ(KVBINDTRIGGER(source_->handle, stored.c_str(), 0, 0, 0), 0) << stored;
    // Binding again replaces the earlier triggers; had they been added to, the count would be 4.
    EXPECT_EQ(source_->triggerCount, 2);
    EXPECT_TRUE(win::ShownBoxes().empty());
}

// Over SQLite: the list the builder hands back binds, and a fetch on the
// master reopens the detail with the rows matching the master's row.
TEST_F(TriggerBuilderTest, TheStoredListMakesAFetchReopenTheDetail) {
    kvtest::OdbcSetup setup;
    kvtest::SqliteDb db;
    // Declared after the database, so this connection is destroyed before it.
    kvtest::OdbcConnection direct(db.ConnectString());
    ASSERT_TRUE(direct.Exec("CREATE TABLE orders (orderno INTEGER, branch VARCHAR(4))"));
    ASSERT_TRUE(direct.Exec("INSERT INTO orders VALUES (1, 'N'), (2, 'S')"));
    ASSERT_TRUE(direct.Exec("CREATE TABLE lines (orderno INTEGER, item VARCHAR(8))"));
    ASSERT_TRUE(direct.Exec("INSERT INTO lines VALUES (1, 'nail'), (2, 'bolt'), (2, 'nut'), (3, 'gear')"));
    char completed[400] = "";
    DbOdbcHandle hdbc = nullptr;
    ASSERT_EQ(KVATTACHDATABASE(appHandle_, "main", db.ConnectString().c_str(), nullptr, nullptr, 0, completed,
                               sizeof completed, &hdbc, 0),
              0);
    // Created without columns: KVBUILD supplies them from the select lists, so orderno is column 1
    // in both streams.
    CSqlCursor* orders = FormStream("Orders", {});
    CSqlCursor* lines = FormStream("Lines", {});
    ASSERT_TRUE(orders && lines);
    ASSERT_EQ(KVBUILD(orders->handle, "select orderno, branch from orders order by orderno", kCursorSelect, "main", 0,
                      nullptr, nullptr),
              0);
    ASSERT_EQ(KVBUILD(lines->handle, "select orderno, item from lines order by item", kCursorSelect, "main", 0, nullptr,
                      nullptr),
              0);
    host_.AddText("TriggerList");
    orders->hostObject = host_.Block();
    orders->hostType = kHosted;
    ASSERT_EQ(KVMAPGO(appHandle_, 0, 0, nullptr, kMapGoNothing), 0);
    Entry<void (*)()>("KVBLD_RESET")();
    // Column 1 of the master equals column 1 of the detail, as a fetch equality.
    std::vector<TriggerRecord> edited = {{lines->handle, 1, 1, 8, 0}, {0, 0, 0, 0, 0}};
    Entry<void (*)(const TriggerRecord*, int16_t)>("KVBLD_SETTRIGGERS")(edited.data(),
                                                                        static_cast<int16_t>(edited.size()));
    const char* name = "Orders";
    ASSERT_EQ(KVMAPGO(appHandle_, 0, reinterpret_cast<intptr_t>(name), nullptr, kMapGoTriggerList), 0);
    std::string stored = host_.Text("TriggerList");
    ASSERT_FALSE(stored.empty());
    ASSERT_EQ(KVBINDTRIGGER(orders->handle, stored.c_str(), 0, 0, 0), 0) << stored;
    int32_t result = 0;
    ASSERT_GE(orders->Act(KVACT_OPEN, "", &result, 0, 0), 0);
    // Row 2 of the master is order 2, the one with two matching lines.
    ASSERT_GE(orders->Act(KVACT_FETCH, nullptr, &result, 2, kFetchAbsolute), 0);
    std::vector<std::string> items;
    // Ends at the first row that cannot be fetched; the upper bound keeps a detail that never
    // reports its end from looping forever.
    for (int32_t n = 1; n < 10; ++n) {
        int32_t record = 0;
        if (lines->Act(KVACT_FETCH, nullptr, &record, n, kFetchAbsolute) != 0) break;
        items.emplace_back(lines->GetColumn(2)->GetValue(false));
    }
    // An unfiltered detail would give bolt, gear, nail and nut, so this shows both the restriction
    // to order 2 and the select's own ordering.
    EXPECT_EQ(items, (std::vector<std::string>{"bolt", "nut"})) << stored;
}

}  // namespace
}  // namespace actiontest
