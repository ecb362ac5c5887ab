// The cases of controls of a stand-in form bound to a table by their Tags, one
// body for each driver: the bind steps run by KVGO, a fetched row shown, typed
// text and clicks written back by the update action and read through a second
// connection, a hosted text box told its data type and mask.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "application.h"
#include "cursor.h"
#include "entry_layer.h"
#include "kv/host_messages.h"
#include "kvlib/app.h"
#include "kvlib/database.h"
#include "kvlib/forms.h"
#include "kvlib/hostctl.h"
#include "kvlib/streams.h"
#include "kvrttest/run_app.h"
#include "kvrttest/test_host.h"
#include "kvtest/env.h"
#include "kvtest/odbc.h"
#include "rt_form.h"
#include "rt_registry.h"
#include "vbhost/vbhost.h"
#include "win/controls.h"
#include "win/kernel.h"
#include "win/user.h"

namespace boundtest {

// The parameter of the cases. It decides the connect string, the type and literals of the paid
// column and, in some cases, the Tags and the expected codes.
enum class Driver { kSqlite, kPostgres };

// Gives a case the table t with two rows, an application connected to its database and an empty
// form window. The case goes on from there: it puts up the controls, creates the stream their Tags
// name, builds its select, runs KVGO to bind, then opens and fetches. The connection direct_
// stands beside the application's and makes the tables.
class BoundTextBoxes : public kvtest::SandboxTest, public ::testing::WithParamInterface<Driver> {
protected:
    void SetUp() override {
        if (GetParam() == Driver::kPostgres) {
            KVTEST_REQUIRE_POSTGRES();
            pg_ = std::make_unique<kvtest::PgDatabase>();
            connect_ = pg_->ConnectString();
        } else {
            connect_ = db_.ConnectString();
        }
        direct_ = std::make_unique<kvtest::OdbcConnection>(connect_);
        // SQLite gets a BIT column with 1 and 0, PostgreSQL a BOOLEAN with TRUE and FALSE, so paid
        // reaches the bindings as a different type on each.
        const bool sqlite = GetParam() == Driver::kSqlite;
        ASSERT_TRUE(direct_->Exec(std::string("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(20), paid ") +
                                  (sqlite ? "BIT" : "BOOLEAN") + ", status CHAR(1))"));
        ASSERT_TRUE(
            direct_->Exec(std::string("INSERT INTO t VALUES (1, 'one', ") + (sqlite ? "1" : "TRUE") + ", 'A')"));
        ASSERT_TRUE(
            direct_->Exec(std::string("INSERT INTO t VALUES (2, 'two', ") + (sqlite ? "0" : "FALSE") + ", 'B')"));
        app_ = rttest::ConnectRunApp(connect_, &appHandle_);
        ASSERT_NE(app_, nullptr);
        window_ = vbhost::MakeForm("Orders", 0, 0, 300, 200);
    }
    // The application is disconnected while the windows it is bound to still exist. The handle
    // lookup and the window test let a SetUp that stopped early pass through here.
    void TearDown() override {
        if (RtHandle app = KVGETAPPHAND()) KVDISCONNECT(app);
        if (IsWindow(window_)) DestroyWindow(window_);
        direct_.reset();
    }
    static std::string Text(HWND w) {
        char text[64] = "";
        GetWindowText(w, text, sizeof text);
        return text;
    }
    // Types `text` into the edit window as keys, over what it holds.
    static void Type(HWND w, const std::string& text) {
        SendMessage(w, EM_SETSEL, 0, static_cast<LPARAM>(0xFFFF0000u));  // from 0 to the end
        for (char c : text) SendMessage(w, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 1);
    }
    // For a fetch, lParam is the row number and wParam the way of fetching, so 2 with
    // kFetchAbsolute goes to the second row. The action's result value is dropped and the return
    // code comes back.
    static int16_t Act(CSqlCursor* s, int16_t code, int32_t lParam = 0, int16_t wParam = 0) {
        int32_t result = 0;
        return s->Act(code, nullptr, &result, lParam, wParam);
    }

    // Members are destroyed from the last to the first, so the connection goes before the
    // databases and the ODBC setup goes last.
    kvtest::OdbcSetup setup_;
    kvtest::SqliteDb db_;
    std::unique_ptr<kvtest::PgDatabase> pg_;
    std::string connect_;
    std::unique_ptr<kvtest::OdbcConnection> direct_;
    RtHandle appHandle_ = 0;
    CRtApplication* app_ = nullptr;
    HWND window_ = 0;
};

// The Tags q1.1 and q1.2 name the stream q1 and its first and second select columns, here id and
// name. The controls are on the window before KVATTACHFORM, so the case makes no scan call, unlike
// BoundForm.
TEST_P(BoundTextBoxes, AFetchedRowIsShownAndTypedTextIsWrittenBack) {
    HWND id = vbhost::WindowOf(vbhost::AddControl(window_, "ThunderTextBox", "txtId,bind='q1.1'", 10, 10, 100, 24));
    HWND name = vbhost::WindowOf(vbhost::AddControl(window_, "ThunderTextBox", "txtName,bind='q1.2'", 10, 40, 100, 24));
    RtHandle form = 0;
    ASSERT_EQ(KVATTACHFORM(appHandle_, "frmOrders", &form, window_), 0);
    RtHandle stream = 0;
    ASSERT_EQ(DataStreamCreate(*app_, "q1", 0, form, &stream), 0);
    auto* cursor = dynamic_cast<CSqlCursor*>(RtHandleLookup(stream, kKindStream));
    ASSERT_NE(cursor, nullptr);
    ASSERT_EQ(
        cursor->BuildCursor("select id, name from t order by id", kCursorSelect, "main", kAccUpdate, nullptr, nullptr),
        0);
    // The bind steps of the Tags.
    ASSERT_EQ(KVGO(appHandle_, 0), 0);
    int16_t result = 0;
    ASSERT_EQ(cursor->Open(nullptr, &result), 0);
    ASSERT_EQ(Act(cursor, KVACT_FETCH, 1, kFetchAbsolute), 0);
    EXPECT_EQ(Text(id), "1");
    EXPECT_EQ(Text(name), "one");
    ASSERT_EQ(Act(cursor, KVACT_FETCH, 2, kFetchAbsolute), 0);
    EXPECT_EQ(Text(name), "two");

    // Typing changes the window; the table gets the value with the update action, which writes the
    // current row, 2.
    Type(name, "deux");
    EXPECT_EQ(Text(name), "deux");
    ASSERT_EQ(Act(cursor, KVACT_UPDATE), 0);
    // A fresh connection sees what has reached the database, not what the application's connection
    // holds. Row 1 is checked too, to show that the update left it alone.
    kvtest::OdbcConnection second(connect_);
    auto rows = second.Query("SELECT id, name FROM t ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1], "one");
    EXPECT_EQ(rows[1][1], "deux");
}

// The data type and mask go to the host as property calls made while KVGO binds. The column's
// attributes and mask are therefore set before KVGO, and the calls recorded up to then are
// cleared.
TEST_P(BoundTextBoxes, AHostedTextBoxTellsItsHostTheDataTypeAndMask) {
    WNDCLASS wc{};
    // DefWindowProc is enough here: it stores the window's text, which is where the fetched value
    // is shown and read back.
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "ZUBCTRLTextBox";
    RegisterClass(&wc);
    HWND zub = CreateWindow("ZUBCTRLTextBox", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 24, window_, 0, 0, nullptr);
    kvtest::TestHost host("txt");
    // Added first and second, so DataType is property 0 and InputMask property 1 in the calls
    // recorded below.
    host.AddNumber("DataType", 0);
    host.AddText("InputMask", "");
    RtHandle form = 0;
    ASSERT_EQ(KVATTACHFORM(appHandle_, "frmOrders", &form, window_), 0);
    ASSERT_EQ(
        KVATTACHCONTROL(form, "txtName,bind='q1.2'", 0, zub, reinterpret_cast<intptr_t>(host.Block()), kHostTypeHosted),
        0);
    RtHandle stream = 0;
    ASSERT_EQ(DataStreamCreate(*app_, "q1", 0, form, &stream), 0);
    auto* cursor = dynamic_cast<CSqlCursor*>(RtHandleLookup(stream, kKindStream));
    ASSERT_NE(cursor, nullptr);
    ASSERT_EQ(
        cursor->BuildCursor("select id, name from t order by id", kCursorSelect, "main", kAccUpdate, nullptr, nullptr),
        0);
    // The "A" letter of the column attributes: apply to bound visual objects.
    CColumn* name = cursor->GetColumn(2);
    name->attributes |= 0x40;
    TextBufSet(&name->inputMask, ">aaa");
    host.ClearCalls();
    ASSERT_EQ(KVGO(appHandle_, 0), 0);
    std::vector<uint16_t> sets;
    for (const kvtest::TestHost::Call& c : host.Calls()) {
        if (c.message == KVHOSTMSG_SETPROPERTY) sets.push_back(c.wParam);
    }
    // Each port bound (IN and OUT) sets both, raw: the data type by pointer.
    EXPECT_EQ(sets, (std::vector<uint16_t>{0, 1, 0, 1}));
    ASSERT_NE(host.Number("DataType"), 0);
    EXPECT_EQ(*reinterpret_cast<const int16_t*>(host.Number("DataType")), 2);
    EXPECT_EQ(host.Text("InputMask"), ">aaa");
    int16_t result = 0;
    ASSERT_EQ(cursor->Open(nullptr, &result), 0);
    ASSERT_EQ(Act(cursor, KVACT_FETCH, 1, kFetchAbsolute), 0);
    EXPECT_EQ(Text(zub), "one");
    // The control goes before its host record; the record's back pointer with it.
    ASSERT_EQ(KVDETACHFORM(form), 0);
    EXPECT_EQ(host.Block()->ObjectHandle, 0);
}

// The frame is bound to status and the options have no bind of their own. An option is checked
// when its inexp holds for the value: status 'A' in row 1 checks optA, 'B' in row 2 checks optB.
// On the way back the checked option's outexp supplies the letter.
TEST_P(BoundTextBoxes, CheckBoxesAndOptionButtonsInAFrame) {
    // SQLite's BIT comes as a bit; PostgreSQL's boolean as the characters "1"
    // and "0", which check the box through an in-expression of bit type.
    const char* paidTag =
        GetParam() == Driver::kSqlite ? "chkPaid,bind='q1.3'" : "chkPaid,bind='q1.3',inexp={this = '1'}";
    auto add = [&](const char* cls, const char* tag, int x, int y, int cx, int cy) {
        return vbhost::WindowOf(vbhost::AddControl(window_, cls, tag, x, y, cx, cy));
    };
    HWND paid = add("ThunderCheckBox", paidTag, 10, 10, 100, 24);
    add("ThunderFrame", "fraStatus,bind='q1.4'", 10, 40, 200, 100);
    HWND a = add("ThunderOptionButton", "optA,inexp={this = 'A'},outexp={'A'}", 20, 60, 80, 20);
    HWND b = add("ThunderOptionButton", "optB,inexp={this = 'B'},outexp={'B'}", 20, 90, 80, 20);
    RtHandle form = 0;
    ASSERT_EQ(KVATTACHFORM(appHandle_, "frmOrders", &form, window_), 0);
    RtHandle stream = 0;
    ASSERT_EQ(DataStreamCreate(*app_, "q1", 0, form, &stream), 0);
    auto* cursor = dynamic_cast<CSqlCursor*>(RtHandleLookup(stream, kKindStream));
    ASSERT_NE(cursor, nullptr);
    ASSERT_EQ(cursor->BuildCursor("select id, name, paid, status from t order by id", kCursorSelect, "main", kAccUpdate,
                                  nullptr, nullptr),
              0);
    ASSERT_EQ(KVGO(appHandle_, 0), 0);
    int16_t result = 0;
    ASSERT_EQ(cursor->Open(nullptr, &result), 0);
    ASSERT_EQ(Act(cursor, KVACT_FETCH, 1, kFetchAbsolute), 0);
    EXPECT_EQ(SendMessage(paid, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 0);
    ASSERT_EQ(Act(cursor, KVACT_FETCH, 2, kFetchAbsolute), 0);
    EXPECT_EQ(SendMessage(paid, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 1);
    // Clicks: the check box and the other option.
    for (HWND w : {paid, a}) {
        SendMessage(w, WM_LBUTTONDOWN, 0, 5 | (5 << 16));
        SendMessage(w, WM_LBUTTONUP, 0, 5 | (5 << 16));
    }
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 0);
    ASSERT_EQ(Act(cursor, KVACT_UPDATE), 0);
    kvtest::OdbcConnection second(connect_);
    auto rows = second.Query("SELECT paid, status FROM t WHERE id = 2");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "1");
    EXPECT_EQ(rows[0][1], "A");
}

// The whole form: a Visual Basic form attached, its controls scanned, bound
// by KVGO; a fetched row shown, the user's keys and clicks written back; then
// a value the database refuses, and the same value corrected.
class BoundForm : public BoundTextBoxes {
protected:
    // Adds the tables codes and f to those of the base. The form is attached before its controls
    // are put on the window, so KVSCANFORMFORVBX has to pick them up before KVGO can bind them.
    void SetUp() override {
        BoundTextBoxes::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it has
        // to be asked for here.
        if (IsSkipped() || HasFatalFailure()) return;
        const bool sqlite = GetParam() == Driver::kSqlite;
        ASSERT_TRUE(direct_->Exec("CREATE TABLE codes (code CHAR(1) PRIMARY KEY, label VARCHAR(12))"));
        ASSERT_TRUE(direct_->Exec("INSERT INTO codes VALUES ('A', 'Air'), ('R', 'Rail'), ('S', 'Sea')"));
        ASSERT_TRUE(direct_->Exec(std::string("CREATE TABLE f (id INTEGER PRIMARY KEY, name VARCHAR(20), paid ") +
                                  (sqlite ? "BIT" : "BOOLEAN") +
                                  ", status CHAR(1), way CHAR(1), ship CHAR(1), qty INTEGER CHECK (qty >= 0))"));
        ASSERT_TRUE(direct_->Exec(std::string("INSERT INTO f VALUES (1, 'one', ") + (sqlite ? "1" : "TRUE") +
                                  ", 'A', 'R', 'S', 5)"));
        ShowWindow(window_, SW_SHOW);
        RtHandle form = 0;
        ASSERT_EQ(KVATTACHFORM(appHandle_, "frmOrders", &form, window_), 0);
        form_ = form;
        auto add = [&](const char* cls, const char* tag, int x, int y, int cx, int cy) {
            return vbhost::WindowOf(vbhost::AddControl(window_, cls, tag, x, y, cx, cy));
        };
        name_ = add("ThunderTextBox", "txtName,bind='q1.2'", 10, 10, 120, 24);
        qty_ = add("ThunderTextBox", "txtQty,bind='q1.7'", 140, 10, 60, 24);
        paid_ = add("ThunderCheckBox", sqlite ? "chkPaid,bind='q1.3'" : "chkPaid,bind='q1.3',inexp={this = '1'}", 10,
                    40, 100, 24);
        add("ThunderFrame", "fraStatus,bind='q1.4'", 10, 70, 120, 80);
        optA_ = add("ThunderOptionButton", "optA,inexp={this = 'A'},outexp={'A'}", 20, 90, 90, 20);
        optB_ = add("ThunderOptionButton", "optB,inexp={this = 'B'},outexp={'B'}", 20, 115, 90, 20);
        // The three references are the label shown, the code behind it and the column of f that
        // holds the chosen code. With way at 'R' the list marks Rail, and picking Air stores 'A'.
        list_ = add("ThunderListBox", "lstWay,bind='way.2,way.1,q1.5'", 140, 40, 100, 70);
        combo_ = add("ThunderComboBox", "cboShip,bind='ship.2,ship.1,q1.6'", 140, 120, 100, 24);
        ASSERT_EQ(KVSCANFORMFORVBX(form, window_), 0);
        way_ = Stream("way", "select code, label from codes order by code", kAccBrowse);
        ship_ = Stream("ship", "select code, label from codes order by code", kAccBrowse);
        // The order of the select list fixes the numbers in the Tags: name 2, paid 3, status 4,
        // way 5, ship 6, qty 7.
        q1_ = Stream("q1", "select id, name, paid, status, way, ship, qty from f order by id", kAccUpdate);
        ASSERT_NE(q1_, nullptr);
        ASSERT_EQ(KVGO(appHandle_, 0), 0);
        int16_t result = 0;
        // The code lists are opened first, so that the list and the combo have their entries when
        // row 1 of q1 looks for 'R' and 'S'. No fetch follows; the cases expect row 1 to be on
        // show once q1 is open.
        ASSERT_EQ(way_->Open(nullptr, &result), 0);
        ASSERT_EQ(ship_->Open(nullptr, &result), 0);
        ASSERT_EQ(q1_->Open(nullptr, &result), 0);
        win::test::PumpUntilIdle();
    }
    // Uses form_, so the form must be attached first. It reports with EXPECT because ASSERT needs
    // a void function, and returns null when no cursor was made.
    CSqlCursor* Stream(const char* name, const char* sql, uint32_t access) {
        RtHandle stream = 0;
        EXPECT_EQ(DataStreamCreate(*app_, name, 0, form_, &stream), 0);
        auto* cursor = dynamic_cast<CSqlCursor*>(RtHandleLookup(stream, kKindStream));
        if (cursor) {
            EXPECT_EQ(cursor->BuildCursor(sql, kCursorSelect, "main", access, nullptr, nullptr), 0) << sql;
        }
        return cursor;
    }
    // Keys typed into a text box over what it holds.
    static void TypeInto(HWND edit, const std::string& text) {
        // The keys take no window argument and go where the focus is, so the focus is set first.
        // The queue is emptied before the caller looks at the result.
        SetFocus(edit);
        SendMessage(edit, EM_SETSEL, 0, static_cast<LPARAM>(0xFFFF0000u));
        win::test::Type(text);
        win::test::PumpUntilIdle();
    }
    static void ClickAt(HWND w, int x, int y) {
        win::test::Click(win::test::ClientPoint(w, x, y));
        win::test::PumpUntilIdle();
    }
    // Reads row 1 of f over a new connection each time, so it shows what has been written. The
    // order is name, paid, status, way, ship, qty, which puts qty at index 5. A null value comes
    // as the text NULL, and without the row the vector is empty.
    std::vector<std::string> Row() {
        kvtest::OdbcConnection second(connect_);
        auto rows = second.Query("SELECT name, paid, status, way, ship, qty FROM f WHERE id = 1");
        std::vector<std::string> row;
        if (!rows.empty()) {
            for (const auto& v : rows[0]) row.push_back(v.value_or("NULL"));
        }
        return row;
    }

    RtHandle form_ = 0;
    HWND name_ = 0, qty_ = 0, paid_ = 0, optA_ = 0, optB_ = 0, list_ = 0, combo_ = 0;
    CSqlCursor* way_ = nullptr;
    CSqlCursor* ship_ = nullptr;
    CSqlCursor* q1_ = nullptr;
};

// Row 1 starts as one, 1, A, R, S, 5 and must end as uno, 0, B, A, R, 5. The quantity is left
// alone to show that an untouched control keeps its value.
TEST_P(BoundForm, AFetchedRowIsShownAndTheUsersChangesAreWritten) {
    EXPECT_EQ(Text(name_), "one");
    EXPECT_EQ(Text(qty_), "5");
    EXPECT_EQ(SendMessage(paid_, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(optA_, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(optB_, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(list_, LB_GETCURSEL, 0, 0), 1);   // "R": Rail
    EXPECT_EQ(SendMessage(combo_, CB_GETCURSEL, 0, 0), 2);  // "S": Sea
    EXPECT_EQ(Text(combo_), "Sea");

    TypeInto(name_, "uno");
    ClickAt(paid_, 5, 5);
    ClickAt(optB_, 5, 5);
    // The stand-in's check box has three states: a click on a checked one
    // greys it, which reads as not checked.
    EXPECT_EQ(SendMessage(paid_, BM_GETCHECK, 0, 0), 2);
    EXPECT_EQ(SendMessage(optB_, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(optA_, BM_GETCHECK, 0, 0), 0);
    // The first list entry; the host tells the binding of the pick.
    RECT item{};
    SendMessage(list_, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    ClickAt(list_, item.left + 5, item.top + 2);
    ASSERT_EQ(SendMessage(list_, LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(KVTRIGGER(appHandle_, "frmOrders!lstWay", 0, 0, 100), 0);
    // The combo: the key that moves to the entry above.
    SetFocus(combo_);
    win::test::PressKey(VK_UP);
    win::test::PumpUntilIdle();
    ASSERT_EQ(SendMessage(combo_, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Text(combo_), "Rail");

    ASSERT_EQ(KVUPDATE(q1_->handle), 0);
    EXPECT_EQ(Row(), (std::vector<std::string>{"uno", "0", "B", "A", "R", "5"}));
}

// A refused update must leave 5 in the table and the typed text in the box, with one message box
// shown, so that the user can correct it. Typing 7 over it then goes through without a box.
TEST_P(BoundForm, AValueTheDatabaseRefusesIsShownOnceAndStaysToBeCorrected) {
    // The mode belongs to the application and is set back to 0 at the end. The record of shown
    // boxes is cleared before each update, so a count covers that update alone.
    ASSERT_EQ(KVSETAPPMODE(appHandle_, nullptr, kAppModeErrorBoxes), 0);
    win::ClearShownBoxes();
    // On SQLite the CHECK constraint refuses it; on PostgreSQL the integer.
    const std::string bad = GetParam() == Driver::kSqlite ? "-3" : "three";
    TypeInto(qty_, bad);
    int16_t rc = KVUPDATE(q1_->handle);
    // SQLite refuses the statement (-11092); PostgreSQL's integer column
    // takes no such text, so the value never reaches the driver (-14523).
    EXPECT_EQ(rc, GetParam() == Driver::kSqlite ? -11092 : -14523);
    EXPECT_EQ(win::ShownBoxes().size(), 1u);
    EXPECT_EQ(Row()[5], "5");
    EXPECT_EQ(Text(qty_), bad);
    TypeInto(qty_, "7");
    win::ClearShownBoxes();
    ASSERT_EQ(KVUPDATE(q1_->handle), 0);
    EXPECT_TRUE(win::ShownBoxes().empty());
    EXPECT_EQ(Row()[5], "7");
    ASSERT_EQ(KVSETAPPMODE(appHandle_, nullptr, 0), 0);
}

// The same controls on a property-set form: windows of the ZUBCTRL classes
// over the standard controls, each with a host record of the test host,
// attached through KVATTACHCONTROL.
TEST_P(BoundForm, HostedControlsShowAndReadTheSameValues) {
    // Registers a class under the new name with the base class's definition. A name already
    // registered is left as it is, since registering it again would fail.
    auto over = [](const char* name, const char* base) {
        WNDCLASS wc{};
        if (!GetClassInfo(0, name, &wc)) {
            GetClassInfo(0, base, &wc);
            wc.lpszClassName = name;
            RegisterClass(&wc);
        }
    };
    over("ZUBCTRLTextBox", "EDIT");
    over("ZUBCTRLKVCheck", "BUTTON");
    over("ZUBCTRLKVFrame", "BUTTON");
    over("ZUBCTRLKVRadio", "BUTTON");
    HWND form = CreateWindow("ThunderForm", "hosted", WS_OVERLAPPED | WS_VISIBLE, 0, 250, 300, 200, 0, 0, 0, nullptr);
    ASSERT_NE(form, 0);
    auto make = [&](const char* cls, uint32_t style, int x, int y, int cx, int cy) {
        return CreateWindow(cls, "", WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, form, 0, 0, nullptr);
    };
    HWND name = make("ZUBCTRLTextBox", WS_BORDER, 10, 10, 120, 24);
    HWND paid = make("ZUBCTRLKVCheck", BS_AUTO3STATE, 10, 40, 100, 20);
    HWND frame = make("ZUBCTRLKVFrame", BS_GROUPBOX, 10, 70, 120, 80);
    HWND optA = make("ZUBCTRLKVRadio", BS_AUTORADIOBUTTON, 20, 90, 90, 20);
    HWND optB = make("ZUBCTRLKVRadio", BS_AUTORADIOBUTTON, 20, 115, 90, 20);
    HWND list = make("LISTBOX", LBS_NOTIFY | WS_BORDER, 140, 40, 100, 70);
    HWND combo = make("COMBOBOX", CBS_DROPDOWN | WS_VSCROLL, 140, 120, 100, 100);
    // Held by pointer because KVATTACHCONTROL is given the address of each Block: a growing vector
    // moves the pointers, not the hosts. The hosts must outlive the controls, so the form is
    // detached before they go out of scope.
    std::vector<std::unique_ptr<kvtest::TestHost>> hosts;
    RtHandle hosted = 0;
    ASSERT_EQ(KVATTACHFORM(appHandle_, "frmHosted", &hosted, form), 0);
    auto attach = [&](const char* text, int16_t kind, HWND w) {
        hosts.push_back(std::make_unique<kvtest::TestHost>(text));
        return KVATTACHCONTROL(hosted, text, kind, w, reinterpret_cast<intptr_t>(hosts.back()->Block()),
                               kHostTypeHosted);
    };
    const bool sqlite = GetParam() == Driver::kSqlite;
    ASSERT_EQ(attach("txtName,bind='h1.2'", 0, name), 0);
    ASSERT_EQ(attach(sqlite ? "chkPaid,bind='h1.3'" : "chkPaid,bind='h1.3',inexp={this = '1'}", 0, paid), 0);
    ASSERT_EQ(attach("fraStatus,bind='h1.4'", 0, frame), 0);
    // These options name their frame in the text, where those on the Visual Basic form do not. The
    // frame is attached before them.
    ASSERT_EQ(attach("optA,frame='fraStatus',inexp={this = 'A'},outexp={'A'}", 0, optA), 0);
    ASSERT_EQ(attach("optB,frame='fraStatus',inexp={this = 'B'},outexp={'B'}", 0, optB), 0);
    // A list and a combo of the standard classes, made by their kinds.
    ASSERT_EQ(attach("lstWay,bind='hway.2,hway.1,h1.5'", 20, list), 0);
    ASSERT_EQ(attach("cboShip,bind='hship.2,hship.1,h1.6'", 21, combo), 0);
    auto stream = [&](const char* streamName, const char* sql, uint32_t access) {
        RtHandle h = 0;
        EXPECT_EQ(DataStreamCreate(*app_, streamName, 0, hosted, &h), 0);
        auto* cursor = dynamic_cast<CSqlCursor*>(RtHandleLookup(h, kKindStream));
        EXPECT_NE(cursor, nullptr);
        if (cursor) {
            EXPECT_EQ(cursor->BuildCursor(sql, kCursorSelect, "main", access, nullptr, nullptr), 0);
        }
        return cursor;
    };
    CSqlCursor* way = stream("hway", "select code, label from codes order by code", kAccBrowse);
    CSqlCursor* ship = stream("hship", "select code, label from codes order by code", kAccBrowse);
    CSqlCursor* h1 = stream("h1", "select id, name, paid, status, way, ship from f order by id", kAccUpdate);
    ASSERT_TRUE(way && ship && h1);
    ASSERT_EQ(KVGO(appHandle_, 0), 0);
    int16_t result = 0;
    ASSERT_EQ(way->Open(nullptr, &result), 0);
    ASSERT_EQ(ship->Open(nullptr, &result), 0);
    ASSERT_EQ(h1->Open(nullptr, &result), 0);
    EXPECT_EQ(Text(name), "one");
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Text(combo), "Sea");
    EXPECT_EQ(SendMessage(paid, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(optA, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);

    SetWindowText(name, "eins");
    // The check and selection messages send the parent no notification, so the update has to read
    // the controls themselves. Checking one radio button this way does not clear the other, hence
    // a message to both.
    SendMessage(paid, BM_SETCHECK, 0, 0);
    SendMessage(optA, BM_SETCHECK, 0, 0);
    SendMessage(optB, BM_SETCHECK, 1, 0);
    SendMessage(list, LB_SETCURSEL, 2, 0);
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    ASSERT_EQ(KVUPDATE(h1->handle), 0);
    // List position 2 is 'S' and combo position 0 is 'A'. The select of h1 leaves out qty, which
    // keeps the 5 from SetUp.
    EXPECT_EQ(Row(), (std::vector<std::string>{"eins", "0", "B", "S", "A", "5"}));
    // Every host record lost its back pointer with its control.
    ASSERT_EQ(KVDETACHFORM(hosted), 0);
    for (const auto& host : hosts) EXPECT_EQ(host->Block()->ObjectHandle, 0);
    DestroyWindow(form);
}

// Name suffixes of gtest cases may hold letters, digits and underscores, so these carry no other
// signs.
inline std::string DriverName(const ::testing::TestParamInfo<Driver>& info) {
    return info.param == Driver::kSqlite ? "SQLite" : "PostgreSQL";
}

}  // namespace boundtest
