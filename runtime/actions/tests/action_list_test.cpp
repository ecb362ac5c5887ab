// Action lists run through KVEXECACTLIST against a five-row Orders cursor on
// SQLite: the rows the fetch actions reach, the action variables, the trace,
// the outcome in the event record in both modes; assignments to variables,
// controls and host properties; host messages of the form and report
// actions; GenerateNewCode checked through a second connection.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "action_list.h"
#include "eval_object.h"
#include "kvlib/bindings.h"
#include "kvlib/database.h"
#include "kvlib/events.h"
#include "kvlib/streams.h"
#include "kvlib/trace.h"
#include "kvrttest/cursor_db.h"
#include "memvar_table.h"

namespace actiontest {
namespace {

using namespace cursortest;

// The host the action lists talk to: every message it is sent, and its answers.
struct HostCall {
    // For form and report messages wParam tells which action asked; for a property write it is the
    // property's index.
    uint16_t message;
    uint16_t wParam;
    // Copied out of the message, because the pointer it came from need not outlive the call. It
    // stays empty for messages whose lParam is not read.
    std::string text;
};
// The host is a plain function without an object to keep state in, so its record and its prepared
// answers are globals. SetUp empties both containers before each test.
std::vector<HostCall> g_calls;
std::map<std::string, int16_t> g_formAnswers;
int g_propertyObject = 0;
constexpr int16_t kCaptionProperty = 7;

// Reads lParam according to the message: a name for forms and reports, a request structure for
// resolving, and the new text for a property write. Other messages are noted without touching
// lParam, since its meaning there is unknown to this function.
intptr_t RecordingHost(int16_t, void*, uint16_t message, uint16_t wParam, intptr_t lParam) {
    if (message == kHostMsgLoadForm) {
        std::string name = reinterpret_cast<const char*>(lParam);
        g_calls.push_back({message, wParam, name});
        auto it = g_formAnswers.find(name);
        // A form without a prepared answer succeeds with 0, so a test lists just the names that
        // are to fail.
        return it == g_formAnswers.end() ? 0 : it->second;
    }
    if (message == kHostMsgResolve) {
        auto* request = reinterpret_cast<EvalResolveRequest*>(lParam);
        g_calls.push_back({message, wParam, request->name});
        // "Caption" is the one property this host has, and other names are refused with a negative
        // answer.
        if (std::strcmp(request->name, "Caption") != 0) return -5;
        // The answer goes back in both ways, in the request's fields and as the return value. The
        // index 7 should then come back as wParam of the property write.
        request->propertyIndex = kCaptionProperty;
        request->object = &g_propertyObject;
        return kCaptionProperty;
    }
    if (message == kHostMsgSetPropertyText) {
        g_calls.push_back({message, wParam, reinterpret_cast<const char*>(lParam)});
        return 0;
    }
    g_calls.push_back({message, wParam, ""});
    return 0;
}

// A text box whose screen shows what its own columns hold, so that a value
// set into the control is what the cursor reads back from the form.
class ScreenBox : public FakeControl {
public:
    explicit ScreenBox(int16_t columns) : FakeControl(kKindTextBox, columns) {}
    int16_t ShowColumn(CColumn* column) override {
        const char* own = column->GetValue(false);
        // What the linked partner holds comes first, and the column's own value is the fallback
        // when there is no link or the partner's value is null.
        const char* shown = column->ports[kPortIn] && column->ports[kPortIn]->GetValue(false)
                                ? column->ports[kPortIn]->GetValue(false)
                                : own;
        // With shownOwn set, the partner's value is ignored, so a value assigned to the control is
        // not hidden by the one the cursor fetched. A null value becomes an empty text.
        screen[column->columnNumber] = shownOwn ? (own ? own : "") : (shown ? shown : "");
        return 0;
    }
    // Starts false and is switched on by the assignment test before it runs its list.
    bool shownOwn = false;
};

class ActionListTest : public CursorDbTest {
protected:
    // The base fixture goes first because it supplies direct_, the second connection that makes
    // the tables. They are filled before the engine attaches and opens its stream over them.
    void SetUp() override {
        CursorDbTest::SetUp();
        g_calls.clear();
        g_formAnswers.clear();
        // From here on, messages the engine sends to a host land in RecordingHost.
        ControlServices().hostSendControlMessage = &RecordingHost;
        ASSERT_TRUE(direct_->Exec("CREATE TABLE orders (id INTEGER PRIMARY KEY, name VARCHAR(20))"));
        ASSERT_TRUE(direct_->Exec("CREATE TABLE counters (name VARCHAR(10), value INTEGER)"));
        ASSERT_TRUE(direct_->Exec("INSERT INTO counters VALUES ('a', 100)"));
        ASSERT_TRUE(direct_->Exec("INSERT INTO counters VALUES ('b', 500)"));
        // The name repeats the row number, so row 3 holds "o3" and a column read back proves which
        // row a fetch reached.
        for (int i = 1; i <= 5; ++i) {
            ASSERT_TRUE(
                direct_->Exec("INSERT INTO orders VALUES (" + std::to_string(i) + ", 'o" + std::to_string(i) + "')"));
        }
        Attach();
        ASSERT_EQ(KVCREATEDATASTREAM(appHandle_, "Orders", kStreamCursor, 0, &orders_), 0);
        ASSERT_EQ(KVBUILD(orders_, "SELECT id, name FROM orders ORDER BY id", 3, "main", 0x0F, nullptr, nullptr), 0);
        ASSERT_EQ(KVOPEN(orders_, nullptr), 0);
        // The trace is turned up for the whole fixture because the tests check errors by the lines
        // written there.
        ASSERT_EQ(KVSETTRACELEVEL(appHandle_, 0, nullptr, 10), 0);
    }

    // Runs `list` with the record's result set to `incoming`; the record's result afterwards.
    int32_t Run(const char* list, int32_t incoming = 0, void* host = nullptr) {
        // Distinct numbers for the event's arguments, so that a mix-up would show: 11 must arrive
        // in $lParam, 22 in $vParam and 33 in $RowNum.
        int32_t result = incoming, first = 11, second = 22, aux = 33;
        RtHandle copy = 0;
        // The record holds addresses, so the action list changes the local result directly. The 0
        // expected from KVEXECACTLIST is separate from that result and does not tell whether an
        // action failed.
        KVGENEVENT record{&result, &first, &second, &aux, &copy, nullptr, nullptr, nullptr};
        EXPECT_EQ(KVEXECACTLIST(host, 100, list, 0, &record), 0);
        return result;
    }
    std::string Var(const char* name, RtHandle form = 0) {
        char text[64] = "";
        if (KVGETMEMVAR(appHandle_, form, name, text, kVarText, sizeof text) != 0) return "<none>";
        return text;
    }
    std::string ColumnAt(int32_t row, int16_t column) {
        char text[32] = "";
        EXPECT_EQ(KVREADCOLUMN(orders_, row, column, 1, text, sizeof text, nullptr), 0);
        return text;
    }

    RtHandle orders_ = 0;
};

// One list with the state it must leave. A case with row -1 has a null status, because the test
// does not look at the status then.
struct ListCase {
    const char* list;
    // With no action changing it, an incoming 0 stays 0, while 1 and 5 both come out as 9. Setting
    // $Action to 'Continue' turns an incoming 1 into 0, and 'Abort' turns an incoming 0 into 9.
    int32_t incoming;
    int32_t row;  // the row "$ReturnValue" names, -1: no cursor action ran
    const char* status;
    int32_t outcome;
    std::vector<std::string> trace;  // lines the trace must hold
};

TEST_F(ActionListTest, ListsReachTheirRowsAndReportThroughTheRecord) {
    // Without OnError a failing action ends the list: after FetchFirst, the unknown cursor "Nope"
    // stops the FetchNext behind it, so the row stays 1. With OnError(Continue) that FetchNext
    // runs and the row is 2. A later OnError(Abort) brings back the first behaviour. Unknown
    // action names and items without a name follow the same rule. A list cut short this way still
    // reports 0 in the record, so the outcome column does not show the failure.
    const std::vector<ListCase> cases = {
        {"FetchFirst(Orders)",
         0,
         1,
         "0",
         0,
         {"Action:", "FetchFirst(Orders)", "Executing Cursor Action : FetchFirst",
          "Action Parameters : StrVal = LParam = 0Wparam = 1"}},
        {"FetchLast(Orders)", 1, 5, "0", 9, {}},
        {"FetchFirst(Orders), FetchNext(Orders)", 0, 2, "0", 0, {}},
        {"FetchLast(Orders), {FetchPrevious(Orders)}", 0, 4, "0", 0, {"FetchPrevious(Orders)"}},
        {"FetchAbsolute(Orders,3)", 0, 3, "0", 0, {"Action Parameters : StrVal = LParam = 3Wparam = 4"}},
        {"FetchAbsolute(Orders,,3)", 0, 3, "0", 0, {}},
        {"FetchFirst(Orders), FetchRelative(Orders,2)", 0, 3, "0", 0, {}},
        {"Set(@$cur = 'Orders'), FetchAbsolute(:$cur, 4)", 0, 4, "0", 0, {}},
        {"", 0, -1, nullptr, 0, {}},
        {"", 5, -1, nullptr, 9, {}},
        {"FetchFirst(Orders), Set(@$Action = 'Continue')", 1, 1, "0", 0, {}},
        {"FetchFirst(Orders), Set(@$Action = 'Abort')", 0, 1, "0", 9, {}},
        {"FetchFirst(Orders), FetchAbsolute(Nope, 2), FetchNext(Orders)",
         0,
         1,
         "0",
         0,
         {"Error : Invalid Cursor Name 'Nope'"}},
        {"OnError(Continue), FetchFirst(Orders), FetchAbsolute(Nope, 2), FetchNext(Orders)", 0, 2, "0", 0, {}},
        {"OnError(Continue), FetchFirst(Orders), OnError(Abort), FetchAbsolute(Nope,2), FetchNext(Orders)",
         0,
         1,
         "0",
         0,
         {}},
        {"FetchFirst(Orders), Bogus(Orders), FetchNext(Orders)", 0, 1, "0", 0, {}},
        {"OnError(continue), FetchFirst(Orders), Bogus(Orders), FetchNext(Orders)", 0, 2, "0", 0, {}},
        {"FetchFirst(Orders), (1), FetchNext(Orders)", 0, 1, "0", 0, {}},
        {"OnError(Continue), FetchFirst(Orders), (1), FetchNext(Orders)", 0, 2, "0", 0, {}},
        {"FetchFirst()", 0, -1, nullptr, 0, {"Error : Syntax error Expecting Cursor Name"}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.list);
        // Both variables are preset, so a case in which no cursor action ran can show that they
        // were left alone, and no value from the previous case can pass for a new one.
        KVSETMEMVAR(appHandle_, 0, "$ReturnValue", "none", kVarText, 0);
        KVSETMEMVAR(appHandle_, 0, "$Status", "none", kVarText, 0);
        // The capture has to exist before the list runs, and a new one is made for each case.
        TraceCapture trace;
        EXPECT_EQ(Run(c.list, c.incoming), c.outcome);
        if (c.row < 0) {
            EXPECT_EQ(Var("$ReturnValue"), "none");
        } else {
            // The row is checked twice, by the number the action reports and by the data: for row
            // 3 the variable holds "3" and the name column "o3".
            EXPECT_EQ(Var("$ReturnValue"), std::to_string(c.row));
            EXPECT_EQ(Var("$Status"), c.status);
            EXPECT_EQ(ColumnAt(c.row, 2), "o" + std::to_string(c.row));
        }
        for (const std::string& line : c.trace) EXPECT_TRUE(TraceCapture::Has(line)) << line;
        // The event's arguments were handed in.
        EXPECT_EQ(Var("$lParam"), "11");
        EXPECT_EQ(Var("$vParam"), "22");
        EXPECT_EQ(Var("$RowNum"), "33");
    }
    // A failing cursor action still reports through the variables.
    TraceCapture trace;
    // FetchLast stands on row 5, so FetchNext has no row to go to and gives -300. The list ends
    // there in its default mode, $after is never created, and the record's result is still 0.
    EXPECT_EQ(Run("FetchLast(Orders), FetchNext(Orders), Set(@$after = 1)"), 0);
    EXPECT_EQ(Var("$Status"), "-300");
    EXPECT_TRUE(TraceCapture::Has("Error : Cursor action resulted in error ErrorCode -300"));
    EXPECT_EQ(Var("$after"), "<none>");
}

TEST_F(ActionListTest, AssignmentsFindVariablesControlsAndProperties) {
    TestForm* form = AddForm("F1");
    // Names without '$' go to the current form's variables, so a form has to be current before the
    // lists run.
    app_->currentForm = form;
    // n and x belong to the form while $x belongs to the application, so the two x variables keep
    // separate values.
    Run("Set(@n = 40 + 2), Set(@$x = 'app'), Set(@x = 'form')");
    int32_t n = 0;
    // Asking for a long makes the engine convert the stored decimal, so the test can compare plain
    // integers.
    ASSERT_EQ(KVGETMEMVAR(appHandle_, form->handle, "n", &n, kVarLong, sizeof n), 0);
    EXPECT_EQ(n, 42);
    // The variable has the type the evaluator gives the sum: its numbers are decimals.
    EXPECT_EQ(static_cast<CColumn*>(form->memVars->FindVar("N"))->sqlType, kVarDecimal);
    EXPECT_EQ(Var("$x"), "app");
    EXPECT_EQ(Var("x", form->handle), "form");
    // The application's variable must not turn up in the form's table as well.
    EXPECT_EQ(form->memVars->FindVar("$X"), nullptr);
    // An existing variable takes the new value.
    Run("Set(@n = @n + 1)");
    ASSERT_EQ(KVGETMEMVAR(appHandle_, form->handle, "n", &n, kVarLong, sizeof n), 0);
    EXPECT_EQ(n, 43);

    // A control bound to the cursor's name column: set it, then write the row back.
    auto* box = new ScreenBox(2);
    box->owner = app_;
    char key[kObjectKeySize];
    ASSERT_EQ(MakeObjectName(key, "box", "V"), 0);
    box->SetName(key);
    // The control is entered in the form's list under its made-up key, which lets the action list
    // find it as "box".
    form->controls.Add(key, box);
    auto* cursor = dynamic_cast<CDataStream*>(RtHandleLookup(orders_, kKindStream));
    ASSERT_NE(cursor, nullptr);
    // SetUp's stream is already open, so it is replaced by a new one whose columns can be linked
    // before it is opened. The stream pointer has to be looked up again afterwards, because the
    // old one went with the deleted stream.
    ASSERT_EQ(KVDELETEDATASTREAM(orders_), 0);
    ASSERT_EQ(KVCREATEDATASTREAM(appHandle_, "Orders", kStreamCursor, 0, &orders_), 0);
    ASSERT_EQ(KVBUILD(orders_, "SELECT id, name FROM orders ORDER BY id", 3, "main", 0x0F, nullptr, nullptr), 0);
    cursor = dynamic_cast<CDataStream*>(RtHandleLookup(orders_, kKindStream));
    for (int16_t i = 1; i <= 2; ++i) {
        // Each column gets two links: the cursor's OUT port to the box's IN port for fetched
        // values, and below, the box's OUT port to the cursor's IN port for values written back.
        // Without the second, UpdateFromForm would have nothing to take from the box.
        ASSERT_EQ(CRecordObject::BindInOut(cursor->GetColumn(i), box->GetColumn(i), kPortOut, kPortIn, cursor), 0);
        ASSERT_EQ(CRecordObject::BindInOut(cursor->GetColumn(i), box->GetColumn(i), kPortIn, kPortOut, cursor), 0);
    }
    ASSERT_EQ(KVOPEN(orders_, nullptr), 0);
    box->shownOwn = true;
    // "box.2" is the box's second column, linked to name. Row 2 is fetched, the control's value
    // replaced, and the update then carries "renamed" from the control to the table.
    Run("FetchAbsolute(Orders, 2), Set(box.2 = 'renamed'), UpdateFromForm(Orders)");
    EXPECT_EQ(box->screen[2], "renamed");
    EXPECT_EQ(Var("$Status"), "0");
    // Read through the second connection, so the change is seen to have reached the database and
    // not just the cursor's own row.
    auto rows = direct_->Query("SELECT name FROM orders WHERE id = 2");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].value_or(""), "renamed");
    // The links join columns of two separately owned objects, so they are taken off before either
    // side goes away.
    UnbindAllPorts(box);

    // A host property: resolved with 3913, written with the text.
    int hostObject = 0;
    g_calls.clear();
    // The outer double quotes enclose the expression and the inner single quotes make it a text
    // constant, so the host receives Hello without quotes.
    Run("Set(Caption = \"'Hello'\")", 0, &hostObject);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].message, kHostMsgResolve);
    EXPECT_EQ(g_calls[0].text, "Caption");
    EXPECT_EQ(g_calls[1].message, kHostMsgSetPropertyText);
    EXPECT_EQ(g_calls[1].wParam, kCaptionProperty);
    EXPECT_EQ(g_calls[1].text, "Hello");

    // A bad target: the trace, and -1 ends the list.
    TraceCapture trace;
    // "nothing" has no '@', so it is no variable and must be found as a control or property. The
    // absence of $after is checked before the Continue run below, which creates it.
    Run("Set(nothing = 1), Set(@$after = 1)");
    EXPECT_TRUE(TraceCapture::Has("Error (Assignment): Invalid object or property name 'nothing'"));
    EXPECT_EQ(Var("$after"), "<none>");
    Run("OnError(Continue), Set(nothing = 1), Set(@$after = 1)");
    EXPECT_EQ(Var("$after"), "1");
    // Syntax errors of the assignment.
    TraceCapture syntax;
    Run("Set(= 1)");
    EXPECT_TRUE(TraceCapture::Has("Error : Action arguements syntax error"));
    app_->currentForm = nullptr;
}

TEST_F(ActionListTest, FormAndReportActionsAskTheHost) {
    int hostObject = 0;
    // A negative answer is how the host says that a form could not be loaded.
    g_formAnswers["Bad"] = -3;
    // LoadForm asks once for each name it is given, so five actions make six messages. They share
    // one message number and differ in wParam, for example 16 for LoadForm and 17 for
    // LoadModalForm.
    Run("LoadForm(F1, F2), LoadModalForm(M), UnloadForm(F1), RunReport(R), PreviewReport(P)", 0, &hostObject);
    const std::vector<std::pair<uint16_t, std::string>> expected = {{16, "F1"}, {16, "F2"}, {17, "M"},
                                                                    {18, "F1"}, {19, "R"},  {21, "P"}};
    ASSERT_EQ(g_calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(g_calls[i].message, kHostMsgLoadForm);
        EXPECT_EQ(g_calls[i].wParam, expected[i].first);
        EXPECT_EQ(g_calls[i].text, expected[i].second);
    }
    // A negative answer ends the list in Abort mode ...
    g_calls.clear();
    TraceCapture trace;
    // The failure stops the remaining names of the same action as well as the next action: F2 and
    // F3 are never asked for, which leaves one message.
    Run("LoadForm(Bad, F2), LoadForm(F3)", 0, &hostObject);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_TRUE(TraceCapture::Has("Error : Invalid form name 'Bad'"));
    // ... and goes on in Continue mode.
    g_calls.clear();
    Run("OnError(Continue), LoadForm(Bad, F2), LoadForm(F3)", 0, &hostObject);
    // Bad, F2 and F3: in this mode the refused name does not stop the others in its own action.
    EXPECT_EQ(g_calls.size(), 3u);
}

// GenerateNewCode over a counters table, checked through the second connection.
class NewCodeTest : public ActionListTest {
protected:
    // Reads the counter over the second connection, so it sees committed values. An empty text
    // means no such row, and "NULL" a row without a value.
    std::string Stored(const char* name) {
        auto rows = direct_->Query(std::string("SELECT value FROM counters WHERE name = '") + name + "'");
        return rows.empty() ? "" : rows[0][0].value_or("NULL");
    }
};

TEST_F(NewCodeTest, CodesComeFromTheCounterAndMoveIt) {
    // The code handed out is the counter's value before the step: 100 is assigned and 101 stored.
    // The condition picks one counter, so b stays at 500.
    Run("GenerateNewCode(counters, value, name = 'a', 1, @$code)");
    EXPECT_EQ(Var("$code"), "100");
    EXPECT_EQ(Stored("a"), "101");
    EXPECT_EQ(Stored("b"), "500");
    Run("GenerateNewCode(counters, value, name = 'b', 5, @$code)");
    EXPECT_EQ(Var("$code"), "500");
    EXPECT_EQ(Stored("b"), "505");
    // IncrementBy defaults to 1, AssignTo to "$ProjectP1".
    Run("GenerateNewCode(counters, value, name = 'a')");
    // The third call continues from the 101 the first one left, and stores 102.
    EXPECT_EQ(Var("$ProjectP1"), "101");
    EXPECT_EQ(Stored("a"), "102");
    // The temporary stream is gone after every call.
    EXPECT_EQ(app_->FindDataStream(kNewCodeStream, nullptr), nullptr);
}

TEST_F(NewCodeTest, MissingArgumentsAndConnection) {
    TraceCapture trace;
    // The first call lacks the table and the second the column. Continue mode is needed for the
    // second to be reached at all, and neither may move the counter.
    Run("OnError(Continue), GenerateNewCode(), GenerateNewCode(counters)");
    EXPECT_TRUE(TraceCapture::Has("Error : Invalid action parameters Expecting TableName"));
    EXPECT_TRUE(TraceCapture::Has("Error : Invalid action parameters Expecting ColumnName"));
    EXPECT_EQ(Stored("a"), "100");

    // The stream works on this connection, so it is deleted before the database is detached.
    ASSERT_EQ(KVDELETEDATASTREAM(orders_), 0);
    ASSERT_EQ(KVDETACHDATABASE(appHandle_, "main"), 0);
    Run("GenerateNewCode(counters, value, name = 'a', 1, @$code), Set(@$after = 1)");
    EXPECT_EQ(Var("$after"), "<none>");  // -1 ended the list
    EXPECT_EQ(app_->FindDataStream(kNewCodeStream, nullptr), nullptr);
    Attach();
    // The same call works once the database is back, and code 100 shows that the failed attempt
    // used up no number.
    Run("GenerateNewCode(counters, value, name = 'a', 1, @$code)");
    EXPECT_EQ(Var("$code"), "100");
    EXPECT_EQ(Stored("a"), "101");
}

TEST_F(NewCodeTest, InsideTheApplicationsTransactionNothingIsCommitted) {
    ASSERT_EQ(KVSETDBMODE(appHandle_, "main", 0x80), 0);  // auto-commit off
    Run("GenerateNewCode(counters, value, name = 'a', 1, @$code)");
    EXPECT_EQ(Var("$code"), "100");
    // The engine sees its own change, but the second connection still reads the old value until
    // KVCOMMITWORK. The action must leave that commit to the application.
    EXPECT_EQ(Stored("a"), "100");  // not yet committed
    ASSERT_EQ(KVCOMMITWORK(appHandle_, "main"), 0);
    EXPECT_EQ(Stored("a"), "101");
}

TEST_F(ActionListTest, ClearFormFindsItsForm) {
    TraceCapture trace;
    Run("ClearForm(NoSuchForm), Set(@$after = 1)");
    EXPECT_TRUE(TraceCapture::Has("Error : Invalid form name 'NoSuchForm'"));
    EXPECT_EQ(Var("$after"), "<none>");
    // This form is not made current, so the action has to find it by name among the application's
    // forms.
    AddForm("F1");
    Run("ClearForm(F1), Set(@$after = 1)");
    EXPECT_EQ(Var("$after"), "1");
}

TEST_F(NewCodeTest, AWriterElsewhereMakesTheCallFailWithNothingAssigned) {
    // A short busy timeout on the engine's connection.
    ASSERT_EQ(KVDELETEDATASTREAM(orders_), 0);
    ASSERT_EQ(KVDETACHDATABASE(appHandle_, "main"), 0);
    char completed[600] = "";
    // The database is attached again with a shorter wait, so the call blocked by the other writer
    // gives up soon instead of holding up the test.
    std::string shortWait = connect_ + "Timeout=200;";
    ASSERT_EQ(KVATTACHDATABASE(appHandle_, "main", shortWait.c_str(), nullptr, nullptr, 0, completed, sizeof completed,
                               &hdbc_, 0),
              0);
    // A preset value shows that the failed call leaves its target variable untouched, rather than
    // clearing it.
    KVSETMEMVAR(appHandle_, 0, "$code", "none", kVarText, 0);
    kvtest::OdbcConnection other(connect_);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, so the engine's update is refused while
    // this transaction is open. Reading is still possible, which is why Stored can see the
    // committed 100.
    ASSERT_TRUE(other.Exec("BEGIN IMMEDIATE"));
    ASSERT_TRUE(other.Exec("UPDATE counters SET value = value + 10 WHERE name = 'a'"));
    Run("GenerateNewCode(counters, value, name = 'a', 1, @$code)");
    EXPECT_EQ(Var("$code"), "none");
    EXPECT_EQ(Stored("a"), "100");
    ASSERT_TRUE(other.Exec("COMMIT"));
    EXPECT_EQ(Stored("a"), "110");
    Run("GenerateNewCode(counters, value, name = 'a', 1, @$code)");
    // After the other writer's commit the counter is 100 + 10 = 110. The repeated call hands out
    // that value and stores 111, so neither change is lost.
    EXPECT_EQ(Var("$code"), "110");
    EXPECT_EQ(Stored("a"), "111");
}

}  // namespace
}  // namespace actiontest
