// The binding exports: port bindings between controls and stream columns,
// control expressions, caller buffers on the columns of a SQLite cursor and
// the temporary binding of KVREADCOLUMN, trigger names, column attributes
// and numbers, and KVTRIGGER.
#include <cstring>
#include <tuple>

#include "cursor_changes.h"
#include "exports_fixture.h"

namespace exporttest {
namespace {

// Access mask with the four access kinds combined, passed to KVBUILD by the test that reads a real
// table.
constexpr uint32_t kAll = kAccUpdate | kAccInsert | kAccDelete | kAccBrowse;

// Fixture that remembers the controls its tests create. Bound ports hold plain pointers to the
// column on the other side, so the links are removed while both ends still exist, and only then
// does the base fixture tear down. A control made without Control() is not unbound here.
class BindingExportTest : public ExportTest {
protected:
    void TearDown() override {
        // Bindings made by a test are taken apart before the objects go.
        for (FakeControl* control : controls_) UnbindAllPorts(control);
        ExportTest::TearDown();
    }
    // Adds a text box to the form and records it for the unbinding in TearDown. A test that binds
    // a control should create it this way.
    FakeControl* Control(TestForm* form, const char* name, int16_t columns = 1) {
        FakeControl* c = AddControl(form, name, kKindTextBox, columns);
        controls_.push_back(c);
        return c;
    }
    // A stream of the form with text columns id and name.
    CSqlCursor* TwoColumns(TestForm* form, RtHandle* handle) {
        *handle = Create("c", form);
        auto* c = Stream<CSqlCursor>(*handle);
        AddTextColumns(c, {"id", "name"});
        return c;
    }
    std::vector<FakeControl*> controls_;
};

TEST_F(BindingExportTest, BindInOutPairsReferencesByPort) {
    TestForm* form = AddForm("frm");
    RtHandle h = 0;
    CSqlCursor* c = TwoColumns(form, &h);
    FakeControl* a = Control(form, "a");
    FakeControl* b = Control(form, "b");
    FakeControl* in = Control(form, "inbox");
    FakeControl* pair = Control(form, "pair", 2);
    // The references below have no form prefix, unlike "frm!box" in the expression test, so they
    // are resolved against the current form.
    app_->currentForm = form;

    // Two controls, one stream column: the first pair binds, then the stream list ends.
    EXPECT_EQ(KVBINDINOUT(appHandle_, "a, b", "c.2"), 0);
    EXPECT_EQ(c->GetColumn(2)->ports[kPortIn], a->GetColumn(1));
    EXPECT_EQ(c->GetColumn(2)->ports[kPortOut], a->GetColumn(1));
    EXPECT_EQ(b->GetColumn(1)->ports[kPortIn], nullptr);
    EXPECT_EQ(b->GetColumn(1)->ports[kPortOut], nullptr);

    // IN on both sides: no direction fits, nothing is bound.
    EXPECT_EQ(KVBINDINOUT(appHandle_, "inbox-IN", "c-IN.1"), 0);
    EXPECT_EQ(c->GetColumn(1)->ports[kPortIn], nullptr);
    EXPECT_EQ(in->GetColumn(1)->ports[kPortOut], nullptr);
    // A stream port IN with an INOUT control: values come in only.
    EXPECT_EQ(KVBINDINOUT(appHandle_, "inbox", "c-IN.1"), 0);
    // One link is recorded at both ends under opposite ports: the stream column holds the control
    // under kPortIn, and the control holds the stream column under kPortOut.
    EXPECT_EQ(c->GetColumn(1)->ports[kPortIn], in->GetColumn(1));
    EXPECT_EQ(c->GetColumn(1)->ports[kPortOut], nullptr);
    EXPECT_EQ(in->GetColumn(1)->ports[kPortOut], c->GetColumn(1));
    // Frees column 1 again, so the only link left on the stream is the one from column 2 to
    // control a.
    CRecordObject::UnbindPort(c->GetColumn(1), kPortIn, c);

    // A column range pairs column by column; a bound port fails the next bind.
    EXPECT_EQ(KVBINDCURSOR(h, "pair.1-2"), kErrPortBound);
    // Clears the old link of column 2 and anything the failed call may have bound, so the same
    // range can succeed on the next line.
    UnbindAllPorts(c);
    EXPECT_EQ(KVBINDCURSOR(h, "pair.1-2"), 0);
    EXPECT_EQ(c->GetColumn(1)->ports[kPortOut], pair->GetColumn(1));
    EXPECT_EQ(c->GetColumn(2)->ports[kPortOut], pair->GetColumn(2));

    // Failures and empty lists.
    EXPECT_EQ(KVBINDINOUT(appHandle_, "nobody", "c.1"), kErrControlNotFound);
    EXPECT_EQ(KVBINDINOUT(appHandle_, "a", "nostream.1"), kErrStreamNotFound);
    // A null list on either side leaves nothing to pair, which counts as success. A bad handle
    // still fails, with a code specific to the export.
    EXPECT_EQ(KVBINDINOUT(appHandle_, nullptr, "c.1"), 0);
    EXPECT_EQ(KVBINDINOUT(appHandle_, "a", nullptr), 0);
    EXPECT_EQ(KVBINDINOUT(appHandle_ + 1, "a", "c.1"), kRtErrBadHandleBindInOut);
    EXPECT_EQ(KVBINDCURSOR(h, ""), 0);
    EXPECT_EQ(KVBINDCURSOR(h, nullptr), 0);
    EXPECT_EQ(KVBINDCURSOR(h + 1, "a"), kRtErrBadHandleBindCursor);
    RtHandle empty = Create("empty", form);
    // This stream was given no columns, so there is nothing to pair with the control and the call
    // returns 0.
    EXPECT_EQ(KVBINDCURSOR(empty, "a"), 0);
}

TEST_F(BindingExportTest, BindExpSetsTheExpressionsOfTheAdmittedDirections) {
    TestForm* form = AddForm("frm");
    app_->currentForm = form;
    FakeControl* box = Control(form, "box");
    CColumn* col = box->GetColumn(1);
    // The suffix picks which expression is written: -OUT sets only the outgoing one, -IN only the
    // incoming one, and no suffix sets both. The steps build on each other, so "a + 1" has to
    // survive the -IN call and is replaced only by the final "c".
    EXPECT_EQ(KVBINDEXP(appHandle_, "box-OUT", "a + 1"), 0);
    EXPECT_STREQ(col->outExpression.c_str(), "a + 1");
    EXPECT_STREQ(col->inExpression.c_str(), "");
    EXPECT_EQ(KVBINDEXP(appHandle_, "box-IN", "b"), 0);
    EXPECT_STREQ(col->inExpression.c_str(), "b");
    EXPECT_STREQ(col->outExpression.c_str(), "a + 1");
    EXPECT_EQ(KVBINDEXP(appHandle_, "frm!box", "c"), 0);
    EXPECT_STREQ(col->inExpression.c_str(), "c");
    EXPECT_STREQ(col->outExpression.c_str(), "c");
    // A missing control and a missing column of an existing control give the same code; box has
    // one column, so box.5 does not exist.
    EXPECT_EQ(KVBINDEXP(appHandle_, "nobox", "c"), -10917);
    EXPECT_EQ(KVBINDEXP(appHandle_, "box.5", "c"), -10917);
    EXPECT_EQ(KVBINDEXP(appHandle_ + 1, "box", "c"), kRtErrBadHandleBindExp);
}

TEST_F(BindingExportTest, BindColumnKeepsOrClearsTheCallerBuffer) {
    RtHandle h = Create("c");
    auto* c = Stream<CSqlCursor>(h);
    AddTextColumns(c, {"id", "name"});
    // Makes column 2 a long column, for which a length of 0 is accepted; column 1 stays plain and
    // shows the opposite result.
    c->GetColumn(2)->sqlType = SQL_LONGVARCHAR;
    char text[16] = "";
    int32_t indicator = 0;
    // One bind call and its outcome; kept tells whether buffer, length and indicator are stored or
    // cleared.
    struct Case {
        int16_t column;
        int16_t type;
        void* buffer;
        int32_t length;
        bool kept;
    };
    const Case cases[] = {
        {1, kBindChar, text, sizeof text, true}, {1, kBindLong, text, 4, true},
        {1, kBindShort, text, 2, true},          {1, kBindChar, text, 0, false},  // no length on a plain column
        {2, kBindChar, text, 0, true},                                            // a long column takes a file segment
        {1, 2, text, sizeof text, false},                                         // an unknown type
        {1, kBindChar, nullptr, 8, false},       {1, kBindChar, text, -1, false},
    };
    for (const Case& k : cases) {
        // A buffer that is not kept is no error: the call returns 0, records the type and clears
        // the rest. The rows share one cursor, so the zero-length row on column 1 also shows that
        // the kShort binding of the row before it is removed.
        EXPECT_EQ(KVBINDCOLUMN(h, k.column, k.type, k.buffer, k.length, &indicator), 0);
        // Column numbers start at 1, while hostBindings is indexed from 0.
        const HostBinding& b = c->hostBindings[static_cast<size_t>(k.column - 1)];
        EXPECT_EQ(b.type, k.type);
        EXPECT_EQ(b.buffer, k.kept ? k.buffer : nullptr) << k.column << " " << k.type << " " << k.length;
        EXPECT_EQ(b.length, k.kept ? k.length : 0);
        EXPECT_EQ(b.indicator != nullptr, k.kept);
        // The result column carries its own copy of the buffer address, which must agree with the
        // binding.
        auto* r = dynamic_cast<CResultColumn*>(c->GetColumn(k.column));
        EXPECT_EQ(r->hostPointer, k.kept ? k.buffer : nullptr);
    }
    // The cursor has columns 1 and 2, so 0 and 3 test both edges of the valid range.
    EXPECT_EQ(KVBINDCOLUMN(h, 0, kBindChar, text, 4, nullptr), -10207);
    EXPECT_EQ(KVBINDCOLUMN(h, 3, kBindChar, text, 4, nullptr), -10207);
    EXPECT_EQ(KVBINDCOLUMN(h + 1, 1, kBindChar, text, 4, nullptr), kRtErrBadHandleBindColumn);

    // Unbinding clears every buffer and keeps the types.
    ASSERT_EQ(KVBINDCOLUMN(h, 1, kBindLong, text, 4, nullptr), 0);
    ASSERT_EQ(KVBINDCOLUMN(h, 2, kBindChar, text, 8, nullptr), 0);
    EXPECT_EQ(KVUNBINDCOLUMNS(h), 0);
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(c->hostBindings[i].buffer, nullptr);
    EXPECT_EQ(c->hostBindings[0].type, kBindLong);
    EXPECT_EQ(c->hostBindings[1].type, kBindChar);
    EXPECT_EQ(KVUNBINDCOLUMNS(h + 1), kRtErrBadHandleUnbindColumns);
}

TEST_F(BindingExportTest, BoundColumnsReceiveTheRecordRead) {
    MakeTable(4);
    Attach();
    RtHandle h = Create("c");
    ASSERT_EQ(KVBUILD(h, "select id, name from t order by id", kCursorSelect, "main", kAll, nullptr, nullptr), 0);
    ASSERT_EQ(KVOPEN(h, nullptr), 0);
    auto* c = Stream<CSqlCursor>(h);
    char name[16] = "";
    int32_t id = 0;
    int32_t nameIndicator = 0, idIndicator = 0;
    // Bindings go by column number, so they may be made in any order; here column 2 comes before
    // column 1.
    ASSERT_EQ(KVBINDCOLUMN(h, 2, kBindChar, name, sizeof name, &nameIndicator), 0);
    ASSERT_EQ(KVBINDCOLUMN(h, 1, kBindLong, &id, sizeof id, &idIndicator), 0);
    EXPECT_EQ(KVREADRECORD(h, 0, 3), 0);
    EXPECT_STREQ(name, "n3");
    EXPECT_EQ(id, 3);

    // KVREADCOLUMN reads into its own buffer and puts the earlier binding back.
    int16_t shortId = 0;
    int32_t indicator = 0;
    // Reads column 1 of row 2 into a short while column 1 is bound to the long id. Afterwards the
    // binding must again hold both the address and the type of id.
    EXPECT_EQ(KVREADCOLUMN(h, 2, 1, kBindShort, &shortId, sizeof shortId, &indicator), 0);
    EXPECT_EQ(shortId, 2);
    EXPECT_EQ(c->hostBindings[0].buffer, &id);
    EXPECT_EQ(c->hostBindings[0].type, kBindLong);
    EXPECT_STREQ(name, "n2");  // the other bound column was read too
    // A column without an earlier binding has none afterwards, also after a failed read.
    ASSERT_EQ(KVBINDCOLUMN(h, 2, kBindChar, nullptr, 0, nullptr), 0);
    char other[16] = "";
    EXPECT_EQ(KVREADCOLUMN(h, 4, 2, kBindChar, other, sizeof other, &indicator), 0);
    EXPECT_STREQ(other, "n4");
    EXPECT_EQ(c->hostBindings[1].buffer, nullptr);
    // The table has four rows, so row 9 is past the end. The temporary binding has to be removed
    // on this path too, or the cursor would keep pointing at the caller's buffer.
    EXPECT_EQ(KVREADCOLUMN(h, 9, 2, kBindChar, other, sizeof other, &indicator), kEndOfData);
    EXPECT_EQ(c->hostBindings[1].buffer, nullptr);
    EXPECT_EQ(c->hostBindings[0].buffer, &id);
    EXPECT_EQ(KVREADCOLUMN(h, 1, 7, kBindChar, other, sizeof other, &indicator), -10207);
    // A bad handle gives the same code here as in KVUNBINDCOLUMNS.
    EXPECT_EQ(KVREADCOLUMN(h + 1, 1, 1, kBindChar, other, sizeof other, &indicator), kRtErrBadHandleUnbindColumns);
}

TEST_F(BindingExportTest, BindTriggerReadsUpToEightNames) {
    RtHandle h = Create("c");
    CDataStream* s = Stream(h);
    struct Case {
        const char* list;
        int16_t expected;
        std::vector<std::string> names;
    };
    // Names after the eighth are dropped without an error and empty items are skipped. Braces and
    // brackets group text with blanks or signs and are stripped. A quote stops the parse with an
    // error, but the names before it stay.
    const Case cases[] = {
        {"t1,t2,t3,t4,t5,t6,t7,t8,t9,t10", 0, {"t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8"}},
        {"a, {b = c}, [d e]", 0, {"a", "b = c", "d e"}},
        {",,a,,", 0, {"a"}},
        {"", 0, {}},
        {"a, 'quoted'", -12141, {"a"}},
        {"a, \"open", -12141, {"a"}},
    };
    for (const Case& k : cases) {
        // Each call replaces the earlier list, so the count falls from 8 to 3 between the first
        // two rows.
        EXPECT_EQ(KVBINDTRIGGER(h, k.list, 0, 0, 0), k.expected) << k.list;
        ASSERT_EQ(s->triggerCount, static_cast<int16_t>(k.names.size())) << k.list;
        for (size_t i = 0; i < k.names.size(); ++i) EXPECT_STREQ(s->triggerTexts[i].c_str(), k.names[i].c_str());
    }
    ASSERT_EQ(KVBINDTRIGGER(h, "x", 0, 0, 0), 0);
    // A null list leaves the count at 1, whereas the empty string in the table above brings it to
    // 0.
    EXPECT_EQ(KVBINDTRIGGER(h, nullptr, 0, 0, 0), 0);
    EXPECT_EQ(s->triggerCount, 1);
    // Sets one of the three trailing arguments at a time, since any nonzero value among them is
    // refused.
    for (auto [a, b, c] : {std::tuple{1, 0, 0}, std::tuple{0, 1, 0}, std::tuple{0, 0, 1}}) {
        EXPECT_EQ(KVBINDTRIGGER(h, "y", static_cast<int16_t>(a), static_cast<int16_t>(b), static_cast<int16_t>(c)),
                  -10206);
    }
    EXPECT_EQ(s->triggerCount, 1);
    EXPECT_EQ(KVBINDTRIGGER(h + 1, "y", 0, 0, 0), kRtErrBadHandleBindTrigger);
}

TEST_F(BindingExportTest, ColumnNumbersAndAttributes) {
    RtHandle h = Create("c");
    auto* c = Stream<CSqlCursor>(h);
    AddTextColumns(c, {"id", "name", "city"});
    struct Case {
        const char* name;
        int16_t expected;
    };
    // Null and the empty string give the number of the last column, here 3. Names match regardless
    // of case, and digits are taken as a column number if it exists. The result 0 stands for "*"
    // as well as for an unknown name or number.
    const Case cases[] = {{"*", 0}, {nullptr, 3}, {"", 3}, {"NAME", 2}, {"city", 3}, {"2", 2}, {"zip", 0}, {"9", 0}};
    for (const Case& k : cases) EXPECT_EQ(KVGETCOLNUM(h, k.name), k.expected) << (k.name ? k.name : "null");
    // A bad handle also yields 0 rather than an error code.
    EXPECT_EQ(KVGETCOLNUM(h + 1, "id"), 0);

    // The list starts at the given column and moves right, one item per column: 'Customer' goes to
    // column 2 and 'Town' to column 3.
    EXPECT_EQ(KVSETCOLATTR(h, 2, "'Customer', 'Town'"), 0);
    EXPECT_STREQ(c->GetColumn(2)->header.c_str(), "Customer");
    EXPECT_STREQ(c->GetColumn(3)->header.c_str(), "Town");
    EXPECT_EQ(KVSETCOLATTR(h, 1, "'A' 'B'"), kErrAttrSeparator);
    EXPECT_EQ(KVSETCOLATTR(h + 1, 1, "'A'"), kRtErrBadHandleSetColAttr);
}

// A control whose trigger operation records its arguments.
class TriggerControl : public FakeControl {
public:
    TriggerControl() : FakeControl(kKindGrid, 1) {}
    int16_t Trigger(int16_t a, int16_t b, int16_t code) override {
        calls.push_back({a, b, code});
        return answer;
    }
    std::vector<std::tuple<int16_t, int16_t, int16_t>> calls;
    int16_t answer = 0;
};

TEST_F(BindingExportTest, TriggerCallsTheNamedObject) {
    TestForm* form = AddForm("frm");
    // Built by hand because Control() creates a plain FakeControl. It is never bound, so it needs
    // no unbinding in TearDown.
    auto* grid = new TriggerControl();
    grid->owner = app_;
    grid->SetName("GRID");
    form->controls.Add("GRID", grid);
    // A nonzero answer shows that KVTRIGGER passes on the control's own result instead of a plain
    // success code.
    grid->answer = 4;
    // The control is stored as "GRID" and found as "grid", so the lookup ignores case.
    EXPECT_EQ(KVTRIGGER(appHandle_, "frm!grid", 1, 2, 101), 4);
    ASSERT_EQ(grid->calls.size(), 1u);
    EXPECT_EQ(grid->calls[0], std::make_tuple(int16_t{1}, int16_t{2}, int16_t{101}));
    EXPECT_EQ(KVTRIGGER(appHandle_, "frm!nogrid", 0, 1, 101), kErrControlNotFound);
    EXPECT_EQ(KVTRIGGER(appHandle_, "frm!grid.4", 0, 1, 101), kErrStartColumnNotFound);
    EXPECT_EQ(KVTRIGGER(appHandle_, nullptr, 0, 1, 101), -13621);
    EXPECT_EQ(KVTRIGGER(appHandle_ + 1, "frm!grid", 0, 1, 101), kRtErrBadHandleTrigger);
    // Still one call: none of the failing references above reached the control.
    EXPECT_EQ(grid->calls.size(), 1u);
}

}  // namespace
}  // namespace exporttest
