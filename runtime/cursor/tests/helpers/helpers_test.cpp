// The cursor helpers wired into a select cursor over SQLite: computed columns
// defined at build and evaluated at fetch, the silent pass of aggregate
// columns, validation rules on real updates and inserts, group breaks with
// their events, totals and sort, the report fetch over a master and its
// detail, the button masks reaching hosted buttons, and the exports.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cursor_changes.h"
#include "expr_column.h"
#include "kv/rt_errors.h"
#include "kvlib/cursor_helpers.h"
#include "kvrttest/cursor_db.h"
#include "lib_module.h"
#include "win/controls.h"
#include "win/user.h"

namespace cursortest {
namespace {

// Runs the cursor helpers against real SQLite rows and compares what the cursor reports with what
// SQL finds in the table. Built defines a cursor with optional computed columns and groups, the
// test then drives it through Act, direct methods or the KV exports, and direct_ reads the table
// back. Events and button messages arrive through plain function pointers, so the fixture
// publishes its two lists in globals for the length of a test. Most checks depend on what the
// cursor has read so far, so the order of opens, fetches and list clearing is part of each test.
constexpr int16_t kEvAfterGroup = 7043, kEvBeforeGroup = 7044;

// One event as plain values. For the group events first is the group level and record the current
// record number; for kEvAfterAction first is the action code.
struct Event {
    int16_t event;
    intptr_t first;
    int32_t record;
};
// The callback gets no pointer to the test, so it finds the running test's list here. Null outside
// a test, which makes RecordEvent drop the event.
std::vector<Event>* gEvents = nullptr;

// Copies the values out of the record at once, so the list keeps no pointer into it. A missing
// auxiliary pointer gives record 0, but argument1 is read without a check and has to point to an
// int32_t.
void RecordEvent(int16_t event, int32_t, int32_t, KVGENEVENT* record) {
    if (!gEvents) return;
    int32_t at = record->auxiliary ? *record->auxiliary : 0;
    gEvents->push_back({event, static_cast<intptr_t>(*static_cast<int32_t*>(record->argument1)), at});
}

// The target is kept as an integer because the button tests register small numbers, such as 106
// for slot 6, in place of real control pointers.
struct HostMessage {
    uintptr_t target;
    uint16_t message;
    uint16_t wParam;
};
std::vector<HostMessage>* gHostMessages = nullptr;

// Stands in for the host's control call: it notes the message and answers 0, and the target is
// never dereferenced, so made-up targets work.
intptr_t RecordHostMessage(int16_t, void* target, uint16_t message, uint16_t wParam, intptr_t) {
    if (gHostMessages) gHostMessages->push_back({reinterpret_cast<uintptr_t>(target), message, wParam});
    return 0;
}

class HelperTest : public CursorDbTest {
protected:
    // The rows must exist before Attach, and the lists are published before a test can build a
    // cursor.
    void SetUp() override {
        CursorDbTest::SetUp();
        ASSERT_TRUE(direct_->Exec(
            "CREATE TABLE sales (id INTEGER PRIMARY KEY, region VARCHAR(10), amount INTEGER, name VARCHAR(20))"));
        const char* rows[] = {"(1, 'east', 1, 'bob')",  "(2, 'west', 4, 'ann')", "(3, 'east', 2, 'cy')",
                              "(4, 'north', 8, 'di')",  "(5, 'west', 16, 'ed')", "(6, 'east', 32, 'flo')",
                              "(7, 'south', 64, 'gus')"};
        // The amounts are distinct powers of two, so each set of rows has its own sum: east is 1 +
        // 2 + 32 = 35, west 4 + 16 = 20, and all seven give 127. A row missed or counted twice
        // always shows in a total.
        for (const char* r : rows) ASSERT_TRUE(direct_->Exec(std::string("INSERT INTO sales VALUES ") + r));
        Attach();
        gEvents = &events_;
        gHostMessages = &hostMessages_;
        // ControlServices is shared beyond this fixture, so the previous function is kept and
        // TearDown puts it back.
        savedSeam_ = ControlServices().hostSendControlMessage;
        ControlServices().hostSendControlMessage = &RecordHostMessage;
    }
    // The hooks go before the base class tears down, so nothing that happens there can still write
    // into this test's lists.
    void TearDown() override {
        ControlServices().hostSendControlMessage = savedSeam_;
        gEvents = nullptr;
        gHostMessages = nullptr;
        CursorDbTest::TearDown();
    }
    // Returns null only when no cursor could be made. A failed build is reported as a test
    // failure, but the cursor still comes back.
    CSqlCursor* Built(const char* sql, uint32_t access, const char* exprText = nullptr, const char* groupText = nullptr,
                      const char* name = "c") {
        CSqlCursor* c = NewCursor(name);
        if (!c) return nullptr;
        EXPECT_EQ(c->BuildCursor(sql, kCursorSelect, "main", access, exprText, groupText), 0) << sql;
        // Set after the build, so events are recorded from here on, those of Open included.
        c->eventCallback = RecordEvent;
        return c;
    }
    // Hands back the status alone and drops the action's result value. The meaning of wParam
    // depends on the action: the fetch mode, the column number for a set value, or the button
    // slot. lParam is the record number of an absolute fetch.
    static int16_t Act(CSqlCursor* c, int16_t code, const char* text = nullptr, int32_t lParam = 0,
                       int16_t wParam = 0) {
        int32_t result = 0;
        return CursorAct(*c, code, text, &result, lParam, wParam);
    }
    // A name that is not found gives a number of 0 or less, which becomes null here; callers that
    // dereference the result rely on the column being there.
    static CColumn* Named(CSqlCursor* c, const char* name) {
        int16_t n = c->ColumnNumberFromName(name);
        return n > 0 ? c->GetColumn(n) : nullptr;
    }
    static std::string ValueOf(CSqlCursor* c, const char* name) {
        CColumn* col = Named(c, name);
        if (!col) return "<none>";
        const char* v = col->GetValue(false);
        return v ? v : "";
    }
    // Lets SQLite work out the expected group totals, independent of the cursor's own summing. The
    // column name goes into the SQL as it stands.
    std::map<std::string, double> SumsBy(const char* column) {
        std::map<std::string, double> sums;
        for (auto& row :
             direct_->Query(std::string("SELECT ") + column + ", SUM(amount) FROM sales GROUP BY " + column)) {
            sums[row[0].value_or("")] = std::stod(row[1].value_or("0"));
        }
        return sums;
    }
    // Returns copies in firing order, so the result survives a later events_.clear().
    std::vector<Event> Fired(int16_t event) const {
        std::vector<Event> out;
        for (const Event& e : events_) {
            if (e.event == event) out.push_back(e);
        }
        return out;
    }

    std::vector<Event> events_;
    std::vector<HostMessage> hostMessages_;
    intptr_t (*savedSeam_)(int16_t, void*, uint16_t, uint16_t, intptr_t) = nullptr;
};

// ---------------------------------------------------------------- computed columns

TEST_F(HelperTest, ComputedColumnsFromTheBuildTextAreEvaluatedAtEachFetch) {
    // Each pair of braces is one column: the expression, then optionally a name and the keyword
    // for when it is evaluated. Four columns are selected, so Bonus becomes 5, the unnamed one 6
    // and Plus 7.
    CSqlCursor* c = Built("select id, region, amount, name from sales order by id", kAccBrowse | kAccUpdate,
                          "{amount*1.5,Bonus},{name},{amount+1,Plus,OnDbFetch}");
    auto* bonus = dynamic_cast<CExprColumn*>(Named(c, "Bonus"));
    ASSERT_NE(bonus, nullptr);
    EXPECT_EQ(bonus->sqlType, SQL_DECIMAL);
    EXPECT_STREQ(bonus->typeName, "NUMERIC");
    EXPECT_EQ(bonus->precision, 18u);
    EXPECT_EQ(bonus->scale, 4);
    // Behind the selected columns, the selected key included; unnamed ones are "Expr" and the number.
    EXPECT_EQ(bonus->columnNumber, 5);
    EXPECT_NE(Named(c, "Expr6"), nullptr);
    EXPECT_EQ(c->GetColumnCount(), 7);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    // Indexed by id - 1, which is also the record number - 1 because the select is ordered by id.
    const double amounts[] = {1, 4, 2, 8, 16, 32, 64};
    for (int32_t r = 1; r <= 7; ++r) {
        ASSERT_EQ(c->Fetch(nullptr, nullptr, r, kFetchAbsolute), 0);
        EXPECT_DOUBLE_EQ(std::stod(ValueOf(c, "Bonus")), amounts[r - 1] * 1.5) << r;
        EXPECT_DOUBLE_EQ(std::stod(ValueOf(c, "Plus")), amounts[r - 1] + 1) << r;
        // The expression {name} is a bare column, so it must give the text of column 4 unchanged.
        EXPECT_EQ(ValueOf(c, "Expr6"), Value(c, 4)) << r;
    }
    // Back from the row file the stored values are shown again.
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 2, kFetchAbsolute), 0);
    // Record 2 has amount 4, and 4 * 1.5 is 6. The loop had gone on to record 7, so this value
    // comes from going back.
    EXPECT_DOUBLE_EQ(std::stod(ValueOf(c, "Bonus")), 6.0);
}

TEST_F(HelperTest, ComputedColumnsSitInFrontOfHiddenKeyColumns) {
    // Without the key in the select list the key is appended as a hidden column.
    CSqlCursor* c = Built("select region, amount from sales order by id", kAccBrowse | kAccUpdate, "{amount*2,Twice}");
    // The hidden key is left out of GetColumnCount: region, amount and Twice make 3, and the key
    // follows as column 4.
    ASSERT_EQ(c->hiddenColumnCount, 1);
    EXPECT_EQ(c->GetColumnCount(), 3);
    EXPECT_EQ(Named(c, "Twice")->columnNumber, 3);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    for (int32_t r = 1; r <= 3; ++r) {
        ASSERT_EQ(c->Fetch(nullptr, nullptr, r, kFetchAbsolute), 0);
        // Twice sits between the selected columns and the key, so the key's column number is not
        // its position among the fetched values. Mixing up the two would show here, since the ids
        // count up with the records.
        EXPECT_EQ(std::stoi(Value(c, 4)), r) << "the hidden key reads its own result column";
        EXPECT_DOUBLE_EQ(std::stod(ValueOf(c, "Twice")), 2 * std::stod(Value(c, 2)));
    }
}

TEST_F(HelperTest, OnDbFetchAndOnChangeColumns) {
    CSqlCursor* c = Built("select id, amount from sales order by id", kAccBrowse,
                          "{amount*10,Fetched,OnDbFetch},{amount*100,Changed,OnChange},{amount*1000,Other,Whatever}");
    auto* fetched = dynamic_cast<CExprColumn*>(Named(c, "Fetched"));
    auto* changed = dynamic_cast<CExprColumn*>(Named(c, "Changed"));
    auto* other = dynamic_cast<CExprColumn*>(Named(c, "Other"));
    ASSERT_TRUE(fetched && changed && other);
    // Both modes carry kExprRow, and the keyword only picks the moment of evaluation.
    EXPECT_EQ(fetched->evaluationMode, kExprRow | kEvalFlagOnFetch);
    EXPECT_EQ(changed->evaluationMode, kExprRow | kEvalFlagOnChange);
    EXPECT_EQ(other->evaluationMode, kExprRow | kEvalFlagOnChange) << "another keyword keeps the default";
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 2, kFetchAbsolute), 0);
    // Record 2 has amount 4, so the columns start at 40 and 400.
    EXPECT_EQ(std::stod(ValueOf(c, "Fetched")), 40);
    EXPECT_EQ(std::stod(ValueOf(c, "Changed")), 400);
    // The row's value changes: a change pass evaluates only the OnChange column.
    c->GetColumn(2)->SetValue("5", 0);
    // Refresh answers 1 when it evaluates nothing and 0 when it has computed a new value. This
    // column does not take part in a change pass.
    EXPECT_EQ(fetched->Refresh(kEvalFlagOnChange), 1);
    // The fetch has already evaluated the column for this row, so even the matching pass leaves it
    // alone; otherwise it would now read 50.
    EXPECT_EQ(fetched->Refresh(kEvalFlagOnFetch), 1) << "evaluated once per row read";
    EXPECT_EQ(changed->Refresh(kEvalFlagOnChange), 0);
    // The new amount 5 gives 5 * 100 = 500, while the fetch column below keeps 4 * 10 = 40 from
    // the value that was read.
    EXPECT_EQ(std::stod(changed->computedText.c_str()), 500);
    EXPECT_EQ(std::stod(fetched->computedText.c_str()), 40);
}

TEST_F(HelperTest, AggregateColumnRunsTheSilentFetchAllPass) {
    CSqlCursor* c = Built("select id, amount from sales order by id", kAccBrowse, "{Sum(amount),Total},{Count(id),N}");
    // The aggregates in the build text set this option, and it is what makes Open read all the
    // rows ahead.
    EXPECT_EQ(c->optionFlags & kOptAggregates, kOptAggregates);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    // Every row was read while opening, and the cursor stands on the first again.
    EXPECT_NE(c->stateWord & kStateAllFetched, 0u);
    EXPECT_EQ(c->recordsRead, 7);
    EXPECT_EQ(c->currentRecord, 1);
    // The silent flag is up only during the pass and must be down again when Open returns.
    EXPECT_EQ(c->optionFlags & kOptSilentPass, 0u);
    auto total = direct_->Query("SELECT SUM(amount), COUNT(id) FROM sales");
    EXPECT_DOUBLE_EQ(std::stod(ValueOf(c, "Total")), std::stod(*total[0][0]));
    EXPECT_EQ(std::stoi(ValueOf(c, "N")), 7);
    // The total belongs to the whole cursor, so it must read the same on the last record as on the
    // first: 127 on both.
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchLast), 0);
    EXPECT_DOUBLE_EQ(std::stod(ValueOf(c, "Total")), std::stod(*total[0][0]));
    EXPECT_DOUBLE_EQ(std::stod(dynamic_cast<CExprColumn*>(Named(c, "Total"))->ValuePtr(0, 0)), std::stod(*total[0][0]));
}

// ---------------------------------------------------------------- validations

struct ValidationCase {
    int16_t column;  // 0: the row's rule
    const char* rule;
    const char* newAmount;
    int16_t status;
    const char* inDatabase;  // amount of row 1 afterwards
    const char* inRecord;    // amount in the record afterwards
    const char* errorInfo;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ValidationCase. Without it a failing case is printed as raw bytes.
void PrintTo(const ValidationCase& k, std::ostream* out) {
    *out << (k.column ? "column rule " : "row rule ") << k.rule << " with " << k.newAmount;
}

class ValidationOnUpdate : public HelperTest, public ::testing::WithParamInterface<ValidationCase> {};

// Each case changes the amount of record 1 from 1 to newAmount and then looks at four places: the
// status, the database row, the cursor's record and the message. The modes differ in which of
// these keep the new value.
TEST_P(ValidationOnUpdate, ModesDecideTheChange) {
    const ValidationCase& k = GetParam();
    CSqlCursor* c = Built("select id, region, amount from sales order by id", kAccBrowse | kAccUpdate | kAccInsert);
    // Only the column rule reports this text. A failing row rule gives its own fixed message, as
    // the last cases expect.
    TextBufSet(&c->GetColumn(3)->validationMessage, "amount must be positive");
    ASSERT_EQ(SetValidate(*c, k.rule, k.column), 0);
    ASSERT_EQ(Act(c, KVACT_OPEN), 0);
    // Going to the last record reads every row; the next fetch returns to record 1, the row under
    // test.
    ASSERT_EQ(Act(c, KVACT_FETCH, nullptr, 0, kFetchLast), 0);
    ASSERT_EQ(Act(c, KVACT_FETCH, nullptr, 0, kFetchFirst), 0);
    // Cleared so that the final check sees only what the update wrote; a passing rule must leave
    // it empty.
    TextBufSet(&app_->currentObject, "");
    // Setting the value succeeds even when it breaks the rule, because validation runs with the
    // update.
    ASSERT_EQ(Act(c, KVACT_SET_VALUE, k.newAmount, 0, 3), 0);
    EXPECT_EQ(Act(c, KVACT_UPDATE_CURRENT), k.status);
    auto rows = direct_->Query("SELECT amount FROM sales WHERE id = 1");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].value_or(""), k.inDatabase);
    EXPECT_EQ(Value(c, 3), k.inRecord);
    EXPECT_STREQ(app_->currentObject.c_str(), k.errorInfo);
}

// A rule without a keyword behaves like AbortOnError: the database keeps 1 and the record keeps
// the refused -5. ContinueOnError writes -5 and still leaves the message, and RestoreOldData also
// puts the record back to 1. A column rule starts with its operator, a row rule is a whole
// condition, and the last case shows that the keyword's case does not matter.
INSTANTIATE_TEST_SUITE_P(
    Modes, ValidationOnUpdate,
    ::testing::Values(
        ValidationCase{3, "> 0", "5", 0, "5", "5", ""},
        ValidationCase{3, "> 0", "-5", kErrValidation, "1", "-5", "amount must be positive"},
        ValidationCase{3, "> 0,AbortOnError", "-5", kErrValidation, "1", "-5", "amount must be positive"},
        ValidationCase{3, "> 0,ContinueOnError", "-5", 0, "-5", "-5", "amount must be positive"},
        ValidationCase{3, "> 0,RestoreOldData", "-5", kErrValidation, "1", "1", "amount must be positive"},
        ValidationCase{0, "amount < 100", "50", 0, "50", "50", ""},
        ValidationCase{0, "amount < 100", "500", kErrValidation, "1", "500", "Row Validation Error"},
        ValidationCase{0, "amount < 100,ContinueOnError", "500", 0, "500", "500", "Row Validation Error"},
        ValidationCase{0, "amount < 100,restoreolddata", "500", kErrValidation, "1", "1", "Row Validation Error"}));

// 500 breaks the rule and no row may reach the table. The record keeps its values after the
// refusal, so correcting the amount alone is enough for the second try.
TEST_F(HelperTest, RowValidationRefusesAnInsert) {
    CSqlCursor* c = Built("select id, region, amount from sales order by id", kAccBrowse | kAccUpdate | kAccInsert);
    ASSERT_EQ(SetValidate(*c, "amount < 100", 0), 0);
    ASSERT_EQ(Act(c, KVACT_OPEN), 0);
    ASSERT_EQ(Act(c, KVACT_FETCH, nullptr, 0, kFetchLast), 0);
    ASSERT_EQ(Act(c, KVACT_SET_VALUE, "20", 0, 1), 0);
    ASSERT_EQ(Act(c, KVACT_SET_VALUE, "mid", 0, 2), 0);
    ASSERT_EQ(Act(c, KVACT_SET_VALUE, "500", 0, 3), 0);
    EXPECT_EQ(Act(c, KVACT_INSERT_CURRENT), kErrValidation);
    EXPECT_TRUE(direct_->Query("SELECT id FROM sales WHERE id = 20").empty());
    // Id 20 and region "mid" are still in the record from before the refused insert.
    ASSERT_EQ(Act(c, KVACT_SET_VALUE, "50", 0, 3), 0);
    EXPECT_EQ(Act(c, KVACT_INSERT_CURRENT), 0);
    EXPECT_EQ(direct_->Query("SELECT amount FROM sales WHERE id = 20").size(), 1u);
}

TEST_F(HelperTest, AnInsertedRowGetsItsComputedValues) {
    CSqlCursor* c =
        Built("select id, region, amount from sales order by id", kAccBrowse | kAccInsert, "{amount*2,Twice}");
    ASSERT_EQ(Act(c, KVACT_OPEN), 0);
    ASSERT_EQ(Act(c, KVACT_FETCH, nullptr, 0, kFetchLast), 0);
    ASSERT_EQ(Act(c, KVACT_SET_VALUE, "30", 0, 1), 0);
    ASSERT_EQ(Act(c, KVACT_SET_VALUE, "21", 0, 3), 0);
    ASSERT_EQ(Act(c, KVACT_INSERT_CURRENT), 0);
    // The table had seven rows, so the inserted one is record 8 and the current one.
    EXPECT_EQ(c->currentRecord, 8);
    // The row was never fetched from the database, so 21 * 2 = 42 has to come from an evaluation
    // during the insert.
    EXPECT_DOUBLE_EQ(std::stod(ValueOf(c, "Twice")), 42.0);
    // Leaving the record and returning makes the cursor show the stored row instead of the values
    // still at hand.
    ASSERT_EQ(Act(c, KVACT_FETCH, nullptr, 1, kFetchAbsolute), 0);
    ASSERT_EQ(Act(c, KVACT_FETCH, nullptr, 8, kFetchAbsolute), 0);
    EXPECT_DOUBLE_EQ(std::stod(ValueOf(c, "Twice")), 42.0) << "stored with the row";
    // A second insert right after the first.
    ASSERT_EQ(Act(c, KVACT_SET_VALUE, "31", 0, 1), 0);
    ASSERT_EQ(Act(c, KVACT_SET_VALUE, "5", 0, 3), 0);
    ASSERT_EQ(Act(c, KVACT_INSERT_CURRENT), 0);
    // 5 * 2 = 10; the 42 of the row before must not linger.
    EXPECT_DOUBLE_EQ(std::stod(ValueOf(c, "Twice")), 10.0);
}

// ---------------------------------------------------------------- groups

// Walks the cursor from the first record with displayed fetches and records,
// for every row, its region and the flags of the host's group record.
struct Walked {
    std::string region;
    int16_t flags;
    std::string total;
};

// hostFlags must be the variable given to SetGroupInfo for the flags to mean anything; callers
// that bound none pass a plain zero. Column 2 has to be the region. The loop ends at the first
// status other than 0, whatever it is, so callers check the number or content of the rows.
std::vector<Walked> Walk(CSqlCursor* c, int16_t* hostFlags, const char* totalColumn) {
    std::vector<Walked> rows;
    int32_t result = 0;
    for (int16_t rc = CursorAct(*c, KVACT_FETCH, nullptr, &result, 0, kFetchFirst); rc == 0;
         rc = CursorAct(*c, KVACT_FETCH, nullptr, &result, 0, kFetchNext)) {
        CColumn* total = totalColumn ? c->GetColumn(c->ColumnNumberFromName(totalColumn)) : nullptr;
        const char* t = total ? total->GetValue(false) : "";
        rows.push_back({c->GetColumn(2)->GetValue(false), *hostFlags, t ? t : ""});
    }
    return rows;
}

TEST_F(HelperTest, GroupBreaksFireTheirEventsAndKeepGroupTotals) {
    // Sum(1,amount) adds up within group level 1, and Sum(amount) over all rows.
    CSqlCursor* c = Built("select id, region, amount from sales order by region, id", kAccBrowse,
                          "{Sum(1,amount),RegionTotal},{Sum(amount),Total}", "{region,Sum(amount)}");
    ASSERT_EQ(c->groupCount, 1);
    int16_t hostFlags = 0;
    // The cursor writes the level's flags into this variable at each fetch, and Walk copies it
    // after each one.
    ASSERT_EQ(SetGroupInfo(*c, 1, &hostFlags), 0);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    EXPECT_TRUE(Fired(kEvAfterAction).empty()) << "the rows are in group order: no sort runs";
    // Opening may already have fired group events for the first record. Walk fetches that record
    // again, so the lists start from a clean point.
    events_.clear();
    std::vector<Walked> rows = Walk(c, &hostFlags, "RegionTotal");
    ASSERT_EQ(rows.size(), 7u);
    // Regions in order: east east east north south west west.
    std::vector<int32_t> starts, ends;
    for (const Event& e : Fired(kEvBeforeGroup)) {
        EXPECT_EQ(e.first, 1);
        starts.push_back(e.record);
    }
    for (const Event& e : Fired(kEvAfterGroup)) {
        EXPECT_EQ(e.first, 1);
        ends.push_back(e.record);
    }
    // East covers records 1 to 3, north is 4, south 5 and west 6 to 7. A group of one record
    // appears in both lists.
    EXPECT_EQ(starts, (std::vector<int32_t>{1, 4, 5, 6}));
    EXPECT_EQ(ends, (std::vector<int32_t>{3, 4, 5, 7}));
    std::map<std::string, double> sums = SumsBy("region");
    for (size_t i = 0; i < rows.size(); ++i) {
        int32_t r = static_cast<int32_t>(i + 1);
        bool start = std::find(starts.begin(), starts.end(), r) != starts.end();
        bool end = std::find(ends.begin(), ends.end(), r) != ends.end();
        // Each flag is masked out and checked by itself, because records 4 and 5 carry both.
        EXPECT_EQ(rows[i].flags & kGroupStart, start ? kGroupStart : 0) << r;
        EXPECT_EQ(rows[i].flags & kGroupEnd, end ? kGroupEnd : 0) << r;
        // The first record of a group must already show the finished total: record 1 has 35, not
        // its own amount of 1. Records inside a group are not checked.
        if (start || end) {
            EXPECT_DOUBLE_EQ(std::stod(rows[i].total), sums[rows[i].region]) << r;
        }
    }
    // The fetch that ended the walk found no further row and left the cursor on record 7.
    EXPECT_DOUBLE_EQ(std::stod(ValueOf(c, "Total")), 127.0) << "the grand total on the last record";
}

TEST_F(HelperTest, TwoGroupLevelsEndFromTheInnerOut) {
    ASSERT_TRUE(direct_->Exec("ALTER TABLE sales ADD COLUMN kind VARCHAR(4)"));
    // Ids 1, 2 and 3 have amounts below 8 and become 'a', the other four 'b'.
    ASSERT_TRUE(direct_->Exec("UPDATE sales SET kind = CASE WHEN amount < 8 THEN 'a' ELSE 'b' END"));
    CSqlCursor* c = Built("select id, region, kind, amount from sales order by region, kind, id", kAccBrowse, nullptr,
                          "{region},{kind}");
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    events_.clear();
    int16_t none = 0;
    ASSERT_EQ(Walk(c, &none, nullptr).size(), 7u);
    // east: 1 a, 3 a, 6 b | north 4 b | south 7 b | west 2 a, 5 b
    std::vector<std::pair<int16_t, std::pair<intptr_t, int32_t>>> seen;
    // Both kinds of event go into one list, since the test is about their order relative to each
    // other.
    for (const Event& e : events_) {
        if (e.event == kEvBeforeGroup || e.event == kEvAfterGroup) seen.push_back({e.event, {e.first, e.record}});
    }
    using P = std::pair<int16_t, std::pair<intptr_t, int32_t>>;
    // Groups start from the outer level in and end from the inner out. Record 3 is a kind of its
    // own inside east: level 2 starts and ends there, then level 1 ends. Between records 6 and 7
    // only the kind changes, so level 1 stays open.
    std::vector<P> expected = {
        {kEvBeforeGroup, {1, 1}}, {kEvBeforeGroup, {2, 1}}, {kEvAfterGroup, {2, 2}},  {kEvBeforeGroup, {2, 3}},
        {kEvAfterGroup, {2, 3}},  {kEvAfterGroup, {1, 3}},  {kEvBeforeGroup, {1, 4}}, {kEvBeforeGroup, {2, 4}},
        {kEvAfterGroup, {2, 4}},  {kEvAfterGroup, {1, 4}},  {kEvBeforeGroup, {1, 5}}, {kEvBeforeGroup, {2, 5}},
        {kEvAfterGroup, {2, 5}},  {kEvAfterGroup, {1, 5}},  {kEvBeforeGroup, {1, 6}}, {kEvBeforeGroup, {2, 6}},
        {kEvAfterGroup, {2, 6}},  {kEvBeforeGroup, {2, 7}}, {kEvAfterGroup, {2, 7}},  {kEvAfterGroup, {1, 7}},
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(HelperTest, GroupsSortTheRowsWhenTheOrderDiffers) {
    // The D asks for descending regions, while the rows arrive by id, so the cursor has to sort
    // them itself.
    CSqlCursor* c = Built("select id, region, amount from sales order by id", kAccBrowse, nullptr, "{region,,D}");
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    bool sorted = false;
    // Read before the list is cleared, because the sort runs during Open.
    for (const Event& e : Fired(kEvAfterAction)) sorted |= e.first == KVACT_FILTER_SORT;
    EXPECT_TRUE(sorted) << "the group sort is the filter-and-sort action";
    events_.clear();
    int16_t none = 0;
    std::vector<Walked> rows = Walk(c, &none, nullptr);
    std::vector<std::string> regions;
    for (const Walked& w : rows) regions.push_back(w.region);
    EXPECT_EQ(regions, (std::vector<std::string>{"west", "west", "south", "north", "east", "east", "east"}));
    std::vector<int32_t> starts;
    for (const Event& e : Fired(kEvBeforeGroup)) starts.push_back(e.record);
    // West takes records 1 and 2, south 3, north 4 and east 5 to 7: the breaks follow the sorted
    // order, not the order of the select.
    EXPECT_EQ(starts, (std::vector<int32_t>{1, 3, 4, 5}));
}

TEST_F(HelperTest, GroupsKeepTheirRowsWithoutTheBrowseBit) {
    CSqlCursor* c =
        Built("select id, region, amount from sales order by region, id", 0, "{Sum(1,amount),Total}", "{region}");
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    // The cursor was built with access 0, so the bit was added by the cursor itself.
    EXPECT_NE(c->accessMode & kAccBrowse, 0u);
    std::vector<std::string> ids;
    int32_t result = 0;
    // Starts with a status of 0 to take the record on which Open left the cursor, and only then
    // fetches the next.
    for (int16_t rc = 0; rc == 0; rc = CursorAct(*c, KVACT_FETCH, nullptr, &result, 0, kFetchNext)) {
        ids.push_back(Value(c, 1));
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "3", "6", "4", "7", "2", "5"}));
}

TEST_F(HelperTest, BackwardsAndJumpsReadTheKnownGroupState) {
    CSqlCursor* c = Built("select id, region, amount from sales order by region, id", kAccBrowse, nullptr, "{region}");
    int16_t flags = 0;
    ASSERT_EQ(SetGroupInfo(*c, 1, &flags), 0);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    // Opening read the first two rows (the first and the one after it).
    EXPECT_EQ(c->recordsRead, 2);
    // Whether a record ends its group shows only in the row after it. With two rows read, record 3
    // is the furthest that can be reached.
    EXPECT_EQ(c->Fetch(nullptr, nullptr, 4, kFetchAbsolute), kErrNonBrowse) << "beyond one past the rows read";
    // A jump over a row still finds the group edges of the rows passed.
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 3, kFetchAbsolute), 0);
    // Record 3 is the last of east, which is known because the next row is north.
    EXPECT_EQ(flags, kGroupEnd);
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 2, kFetchAbsolute), 0);
    EXPECT_EQ(flags, 0);
    // The same jump that was refused above now works, since going to record 3 brought in the row
    // behind it. North has a single row, so both flags are set.
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 4, kFetchAbsolute), 0);
    EXPECT_EQ(flags, kGroupStart | kGroupEnd);
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchPrevious), 0);
    EXPECT_EQ(c->currentRecord, 3);
    EXPECT_EQ(flags, kGroupEnd);
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchFirst), 0);
    EXPECT_EQ(flags, kGroupStart);
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchPrevious), 0) << "previous stays on the first record";
    EXPECT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchLast), kErrNonBrowse) << "last needs every row read";
}

// ---------------------------------------------------------------- report fetch

class ReportFetchTest : public HelperTest {
protected:
    // Order 13 belongs to customer 1 but comes after customer 2's order 12, and customer 3 has no
    // orders. So a detail that ignores its condition, or a master without details, shows up in the
    // walk.
    void SetUp() override {
        HelperTest::SetUp();
        ASSERT_TRUE(direct_->Exec("CREATE TABLE cust (id INTEGER PRIMARY KEY, name VARCHAR(20))"));
        ASSERT_TRUE(direct_->Exec("CREATE TABLE ord (oid INTEGER PRIMARY KEY, cust_id INTEGER)"));
        ASSERT_TRUE(direct_->Exec("INSERT INTO cust VALUES (1, 'a'), (2, 'b'), (3, 'c')"));
        ASSERT_TRUE(direct_->Exec("INSERT INTO ord VALUES (10, 1), (11, 1), (12, 2), (13, 1)"));
        master_ = Built("select id, name from cust order by id", kAccBrowse, nullptr, nullptr, "cust");
        detail_ = Built("select oid, cust_id from ord order by oid", kAccBrowse, nullptr, nullptr, "ord");
        master_->triggerCount = 1;
        // The text names the detail cursor and then its condition, with :id taken from the
        // master's current row. The cursor was built as "ord", so the name is matched without
        // regard to case. The tests never open the detail; opening the master does.
        TextBufSet(&master_->triggerTexts[0], "ORD cust_id = :id");
        ASSERT_EQ(Act(master_, KVACT_OPEN), 0);
    }
    // Gives master id and detail id, as in "1/11". A dash means that the detail is closed or
    // stands on no row.
    std::string Where() const {
        std::string d = detail_->IsOpen() && detail_->positioned ? Value(detail_, 1) : "-";
        return Value(master_, 1) + "/" + d;
    }
    // The export takes the record number as two 16-bit halves, high word first: 2 goes in as 0 and
    // 2, 65537 as 1 and 1.
    int16_t RW(int16_t mode, int32_t record = 0) {
        return KVRWFETCH(master_->handle, static_cast<int16_t>(record >> 16), static_cast<int16_t>(record & 0xFFFF),
                         mode, 0, 0, 0);
    }
    CSqlCursor* master_ = nullptr;
    CSqlCursor* detail_ = nullptr;
};

TEST_F(ReportFetchTest, NextWalksTheDetailsBeforeTheMaster) {
    // Opening the master has already placed both cursors, so the first position is noted before
    // any step.
    std::vector<std::string> walk{Where()};
    int16_t rc = 0;
    while ((rc = RW(0)) == 0) walk.push_back(Where());
    EXPECT_EQ(rc, kEndOfData);
    // The master moves on only when its details are used up, and the detail then starts at the new
    // customer's first order. Customer 3 still gets one stop although it has no orders.
    EXPECT_EQ(walk, (std::vector<std::string>{"1/10", "1/11", "1/13", "2/12", "3/-"}));
    EXPECT_EQ(master_->reportFetchFlag, 1);
}

TEST_F(ReportFetchTest, SaveAndRestoreTheContext) {
    ASSERT_EQ(RW(0), 0);
    ASSERT_EQ(Where(), "1/11");
    // Mode 8 saves the position of master and detail, and mode 9 below brings both back.
    ASSERT_EQ(RW(8), 0);
    ASSERT_EQ(RW(0), 0);
    // The two steps go through 1/13 to 2/12, so the restore has to undo a move of the master as
    // well as of the detail.
    ASSERT_EQ(RW(0), 0);
    ASSERT_EQ(Where(), "2/12");
    ASSERT_EQ(RW(9), 0);
    EXPECT_EQ(Where(), "1/11");
    // Another mode fetches the master with it.
    ASSERT_EQ(RW(kFetchLast), 0);
    EXPECT_EQ(Where(), "3/-");
    ASSERT_EQ(RW(kFetchAbsolute, 2), 0);
    EXPECT_EQ(Where(), "2/12");
}

TEST_F(ReportFetchTest, PreviousStepsBackInTheDetailsFirst) {
    // From 1/10 the three steps go to 1/11, 1/13 and 2/12, the first order of the second customer.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(RW(0), 0);
    ASSERT_EQ(Where(), "2/12");
    std::vector<std::string> walk;
    int16_t rc = 0;
    while ((rc = RW(3)) == 0) walk.push_back(Where());
    // Stepping back from the very first position reports the end, whereas a plain kFetchPrevious
    // on record 1 succeeds and stays there.
    EXPECT_EQ(rc, kEndOfData);
    // Back in the master, its details stand on their last record.
    EXPECT_EQ(walk, (std::vector<std::string>{"1/13", "1/11", "1/10"}));
}

TEST_F(ReportFetchTest, TheCursorsOwnGroupRecordMarksFirstAndLast) {
    int16_t flags = 0;
    // Level 0 stands for the cursor as a whole, so its flags mark the first and last of the three
    // customers and stay 0 on the second.
    ASSERT_EQ(KVBINDGRPINFO(master_->handle, 0, &flags), 0);
    ASSERT_EQ(RW(kFetchFirst), 0);
    EXPECT_EQ(flags, kGroupStart);
    ASSERT_EQ(RW(kFetchLast), 0);
    EXPECT_EQ(flags, kGroupEnd);
    ASSERT_EQ(RW(kFetchAbsolute, 2), 0);
    EXPECT_EQ(flags, 0);
}

// ---------------------------------------------------------------- buttons

class ButtonMaskTest : public HelperTest {
protected:
    // Registers a hosted button for each slot from 1 to 21 (target 100 + slot).
    void Register(CSqlCursor* c) {
        for (int16_t slot = 1; slot <= 21; ++slot) {
            uint8_t record[kButtonRecordSize] = {};
            // The record begins with the 32-bit target. The word behind it is 1 for a hosted
            // control; the window test leaves it 0 and passes a window handle.
            StoreU32(record, static_cast<uint32_t>(100 + slot));
            StoreU16(record + 4, 1);
            ASSERT_EQ(Act(c, KVACT_BUTTON, reinterpret_cast<const char*>(record), 0, slot), 0);
        }
    }
    // The last enable message each hosted button received.
    std::map<int, int> LastStates() const {
        std::map<int, int> last;
        for (const HostMessage& m : hostMessages_) {
            // Taking 100 off the target gives the slot again. Later messages overwrite earlier
            // ones, so the map holds the final state of each button.
            if (m.message == 10) last[static_cast<int>(m.target) - 100] = m.wParam;
        }
        return last;
    }
    // A slot without any message counts as -1 and fails in either list, so listing a slot also
    // demands that its state was sent. Slots in neither list are not checked.
    void Expect(const std::vector<int>& on, const std::vector<int>& off, const char* step) {
        std::map<int, int> last = LastStates();
        for (int s : on) EXPECT_EQ(last.count(s) ? last[s] : -1, 1) << step << " slot " << s;
        for (int s : off) EXPECT_EQ(last.count(s) ? last[s] : -1, 0) << step << " slot " << s;
    }
};

TEST_F(ButtonMaskTest, NavigationRulesReachTheHostedButtons) {
    CSqlCursor* c = Built("select id, amount from sales order by id",
                          kAccBrowse | kAccButtons | kAccUpdate | kAccInsert | kAccDelete | kAccQuery);
    Register(c);
    // Starts with all bits set, so the comparison after opening proves that the cursor wrote the
    // variable.
    uint32_t hostMask = 0xFFFFFFFF;
    ASSERT_EQ(KVBINDENDISMASK(c->handle, &hostMask), 0);
    ASSERT_EQ(Act(c, KVACT_OPEN), 0);
    // Record 1 of rows not all read: no previous or first, next and last, edits allowed.
    // The buttons of the closed state keep their bits.
    Expect({2, 3, 4, 5, 7, 8, 10, 11, 12, 13, 15, 20}, {6, 9}, "opened");
    EXPECT_EQ(hostMask, c->buttonMask);
    // Bit n of the mask belongs to slot n.
    EXPECT_EQ(hostMask & (1u << 20), 1u << 20) << "save follows update";
    // From here only messages caused by the next action count, so the checks see what was sent
    // anew.
    hostMessages_.clear();
    ASSERT_EQ(Act(c, KVACT_FETCH, nullptr, 0, kFetchLast), 0);
    Expect({6, 9, 3}, {7, 8}, "on the last record");
    hostMessages_.clear();
    ASSERT_EQ(Act(c, KVACT_CLOSE), 0);
    // The two lists together cover all 21 slots. With the cursor closed only 2, 11 and 12 stay on,
    // and the host's mask below has exactly those bits.
    Expect({2, 11, 12}, {1, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14, 15, 16, 17, 18, 19, 20, 21}, "closed");
    EXPECT_EQ(hostMask, (1u << 2) | (1u << 11) | (1u << 12));
}

TEST_F(ButtonMaskTest, OneRecordAndReadOnlyAccess) {
    CSqlCursor* c = Built("select id, amount from sales where id = 1", kAccBrowse | kAccButtons);
    Register(c);
    ASSERT_EQ(Act(c, KVACT_OPEN), 0);
    // The cursor learns that there is no second row only by trying to fetch it. After that it can
    // rule out next and last on record 1.
    ASSERT_EQ(Act(c, KVACT_FETCH, nullptr, 0, kFetchNext), kEndOfData);
    hostMessages_.clear();
    ASSERT_EQ(Act(c, KVACT_FETCH, nullptr, 0, kFetchFirst), 0);
    // Record 1 of 1, every row read: no movement; no change access: no edits.
    Expect({3, 5}, {6, 7, 8, 9, 4, 10, 13, 15, 20}, "one record");
    hostMessages_.clear();
    ASSERT_EQ(Act(c, KVACT_CLOSE), 0);
    // Slot 12 was on after closing in the test above, where the cursor had query access.
    Expect({2, 11}, {12}, "closed without query access");
}

TEST_F(ButtonMaskTest, WithoutTheButtonsBitNothingIsSent) {
    CSqlCursor* c = Built("select id, amount from sales", kAccBrowse);
    Register(c);
    ASSERT_EQ(Act(c, KVACT_OPEN), 0);
    // Answers 1 when the access mode lacks the buttons bit, and sends nothing although all slots
    // are registered.
    EXPECT_EQ(c->UpdateButtonMask(), 1);
    EXPECT_TRUE(LastStates().empty());
}

LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

TEST_F(ButtonMaskTest, WindowButtonsAreEnabledDirectlyAndTheFocusMovesOn) {
    WNDCLASS wc{};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = 0x2345;
    wc.lpszClassName = "HelperHost";
    RegisterClass(&wc);
    HWND host = CreateWindow("HelperHost", "Host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0, 0x2345, nullptr);
    ASSERT_NE(host, 0);
    auto button = [&](const char* text, int y, int id) {
        return CreateWindow("BUTTON", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 10, y, 80, 20, host,
                            static_cast<HMENU>(id), 0x2345, nullptr);
    };
    HWND previous = button("Prev", 10, 1);
    HWND next = button("Next", 40, 2);
    // Never registered with the cursor, so it stays enabled and is the tab stop to which the focus
    // can move.
    HWND other = button("Other", 70, 3);
    CSqlCursor* c = Built("select id, amount from sales order by id", kAccBrowse | kAccButtons);
    // Slot 6 steps back and slot 7 forward; the word after the handle stays 0, which marks a
    // window.
    for (auto [slot, window] : {std::pair<int16_t, HWND>{6, previous}, {7, next}}) {
        uint8_t record[kButtonRecordSize] = {};
        StoreU32(record, window);
        ASSERT_EQ(Act(c, KVACT_BUTTON, reinterpret_cast<const char*>(record), 0, slot), 0);
    }
    ASSERT_EQ(Act(c, KVACT_OPEN), 0);
    EXPECT_FALSE(IsWindowEnabled(previous));
    EXPECT_TRUE(IsWindowEnabled(next));
    // Next must hold the focus before the fetch to the last record disables it, or the move of the
    // focus would not be tested.
    SetFocus(next);
    ASSERT_EQ(GetFocus(), next);
    ASSERT_EQ(Act(c, KVACT_FETCH, nullptr, 0, kFetchLast), 0);
    EXPECT_TRUE(IsWindowEnabled(previous));
    EXPECT_FALSE(IsWindowEnabled(next));
    EXPECT_EQ(GetFocus(), other) << "the focus leaves the button disabled under it";
    EXPECT_TRUE(hostMessages_.empty()) << "windows are not hosted controls";
    // Destroying the host destroys its three child buttons too.
    DestroyWindow(host);
}

// ---------------------------------------------------------------- exports

TEST_F(HelperTest, ExportsRefuseBadHandles) {
    constexpr RtHandle kBad = 147252 + 99 + 100 * 150;
    int16_t flags = 0;
    uint32_t mask = 0;
    // Unlike the other four exports here, this one reports success on a bad handle. The others
    // each return an error code of their own.
    EXPECT_EQ(KVSETVALIDATE(kBad, "amount > 0", 2), 0);
    EXPECT_EQ(KVVALIDATE(kBad, kRtKindStream, 0, 7048), kRtErrBadHandleSetHctl);
    EXPECT_EQ(KVBINDGRPINFO(kBad, 1, &flags), kRtErrBadHandleBindColumn);
    EXPECT_EQ(KVRWFETCH(kBad, 0, 0, 0, 0, 0, 0), kRtErrBadHandleBindTrigger);
    EXPECT_EQ(KVBINDENDISMASK(kBad, &mask), kRtErrBadHandleSetColAttr);
    // A refused call must leave the caller's variables as they were.
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(mask, 0u);
    // The application handle is not a stream handle.
    EXPECT_EQ(KVBINDENDISMASK(appHandle_, &mask), kRtErrBadHandleSetColAttr);
}

TEST_F(HelperTest, ExportsWorkOnTheirCursor) {
    CSqlCursor* c = Built("select id, region, amount from sales order by region", kAccBrowse, nullptr, "{region}");
    EXPECT_EQ(KVSETVALIDATE(c->handle, "> 2", 3), 0);
    // The cursor has three columns, so 9 is out of range. Column 0 is allowed and means the rule
    // of the row.
    EXPECT_EQ(KVSETVALIDATE(c->handle, "amount > 0", 9), kErrValidateColumnRange);
    EXPECT_EQ(KVSETVALIDATE(c->handle, "amount < 10", 0), 0);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    // Row 1 (east, amount 1): the column rule fails, the row rule passes.
    EXPECT_EQ(KVVALIDATE(c->handle, kRtKindStream, 3, 0), kValidAbort);
    // Column 0 covers the column rules as well: amount 1 satisfies "< 10", yet the call fails
    // because of "> 2". The last argument decides how the failure is reported, as kValidAbort for
    // 7002 and 7048 and as kErrValidationFailed for 0.
    EXPECT_EQ(KVVALIDATE(c->handle, kRtKindStream, 0, 7002), kValidAbort);
    EXPECT_EQ(KVVALIDATE(c->handle, kRtKindStream, 0, 7048), kValidAbort);
    EXPECT_EQ(KVVALIDATE(c->handle, kRtKindStream, 0, 0), kErrValidationFailed);
    EXPECT_EQ(KVVALIDATE(appHandle_, kRtKindApplication, 0, 7048), 0) << "other kinds have no rules";
    int16_t flags = 0;
    EXPECT_EQ(KVBINDGRPINFO(c->handle, 1, &flags), 0);
    // Only one group was defined, so level 2 does not exist, and negative levels are refused too.
    EXPECT_EQ(KVBINDGRPINFO(c->handle, 2, &flags), -1);
    EXPECT_EQ(KVBINDGRPINFO(c->handle, -1, &flags), -1);
    uint32_t mask = 0xFFFFFFFF;
    EXPECT_EQ(KVBINDENDISMASK(c->handle, &mask), 0);
    // Binding alone already fills the variable, without waiting for the next action.
    EXPECT_EQ(mask, c->buttonMask);
    // A null pointer is accepted and ends the binding.
    EXPECT_EQ(KVBINDENDISMASK(c->handle, nullptr), 0);
    EXPECT_EQ(c->hostMaskPointer, nullptr);
}

// Needs no database, only the library's table of exports. A wrong name at a number fails inside
// the loop, and a number missing from the table fails through found.
TEST(HelperOrdinals, ExportsHaveTheirNumbers) {
    const std::pair<int, const char*> expected[] = {{104, "KVRWFETCH"},
                                                    {106, "KVSETVALIDATE"},
                                                    {107, "KVBINDGRPINFO"},
                                                    {113, "KVBINDENDISMASK"},
                                                    {117, "KVVALIDATE"}};
    for (auto& [ordinal, name] : expected) {
        bool found = false;
        for (const KvOrdinal& o : LibOrdinals()) {
            if (o.ordinal == ordinal) {
                EXPECT_STREQ(o.name, name);
                found = true;
            }
        }
        EXPECT_TRUE(found) << name;
    }
}

}  // namespace
}  // namespace cursortest
