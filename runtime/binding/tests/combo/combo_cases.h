// The cases of a KV combo of a form, one body for each driver: a
// "ZUBCTRLKVCombo" window hosted by the stand-in of its class procedure,
// "List" and "Code" bound to a look-up table and "edit" to the form's stream;
// the row chosen by keys or the mouse written as its code (read through a
// second connection), the typed text, the search while typing, the events
// and the settings that the properties bring.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "application.h"
#include "bound_combo.h"
#include "column.h"
#include "combo_caller.h"
#include "cursor.h"
#include "entry_layer.h"
#include "host_interface.h"
#include "kv/combo.h"
#include "kvlib/app.h"
#include "kvlib/bindings.h"
#include "kvlib/combo_action.h"
#include "kvlib/database.h"
#include "kvlib/forms.h"
#include "kvlib/hostctl.h"
#include "kvlib/streams.h"
#include "kvrttest/heard_events.h"
#include "kvrttest/run_app.h"
#include "kvtest/env.h"
#include "kvtest/odbc.h"
#include "lib_module.h"
#include "rt_registry.h"
#include "vbhost/vbhost.h"
#include "win/kernel.h"
#include "win/user.h"

namespace combotest {

namespace wt = win::test;

// The value parameter of the suite. SetUp reads it to choose the database, and DriverName turns it
// into the last part of the case name. The .cpp files next to this header each pass one value, so
// the bodies below must hold for both.
enum class Driver { kSqlite, kPostgres };

using rttest::Answers;
using rttest::Heard;
using rttest::HeardEvent;
// The signature is the one that a control's eventCallback needs. The two middle arguments are
// dropped: event and record go on to HearEvent, and the cases read the outcome from Heard() and
// CountOf.
inline void EventCallback(int16_t event, int32_t, int32_t, KVGENEVENT* record) { rttest::HearEvent(event, record); }
// The cast follows the field type of POINT, whatever its width, so that sums of int coordinates
// narrow to it explicitly.
inline POINT Point(int x, int y) {
    POINT p{};
    p.x = static_cast<decltype(p.x)>(x);
    p.y = static_cast<decltype(p.y)>(y);
    return p;
}
// Counts since Heard() was last cleared. SetUp clears it but Open does not, so events raised while
// the streams open are counted too; a case that wants only its own clears the list again first.
inline int CountOf(int16_t event) {
    int n = 0;
    for (const HeardEvent& e : Heard()) n += e.event == event;
    return n;
}

// A window of the combo's class under the hosted name the class table knows.
inline HWND MakeHostedCombo(HWND parent, int y = 10) {
    constexpr const char* kHosted = "ZUBCTRLKVCombo";
    WNDCLASS wc{};
    // The first call copies the class record of kComboClassName under the hosted name, so windows
    // of both names run the same procedure. While the name stays registered, later calls find it
    // and go straight to CreateWindow.
    if (!GetClassInfo(0, kHosted, &wc)) {
        EXPECT_TRUE(GetClassInfo(0, kComboClassName, &wc));
        wc.lpszClassName = kHosted;
        wc.style |= CS_GLOBALCLASS;
        RegisterClass(&wc);
    }
    return CreateWindow(kHosted, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, y, 160, 24, parent, 0, 0, nullptr);
}

// Each case gets fresh tables, a connected application and a visible form with a plain "EDIT"
// beside the combo's place. Most cases then call Open, which makes the combo and both streams; the
// ones with another binding do those steps themselves. Until then combo_, process_, look_, q1_,
// window_ and control_ are empty, and the helpers that use them must not be called.
class BoundCombo : public kvtest::SandboxTest, public ::testing::WithParamInterface<Driver> {
protected:
    void SetUp() override {
        library_ = LoadLibrary("kvgrd30.DLL");
        // LoadLibrary reports failure as a value of 32 or less, not as zero alone. TearDown makes
        // the same comparison before it frees the library.
        ASSERT_GT(library_, static_cast<HINSTANCE>(32));
        if (GetParam() == Driver::kPostgres) {
            KVTEST_REQUIRE_POSTGRES();
            pg_ = std::make_unique<kvtest::PgDatabase>();
            connect_ = pg_->ConnectString();
        } else {
            connect_ = db_.ConnectString();
        }
        // A connection beside the application's own, to the same database. The tables must be
        // filled through it before the streams open, as the cursors select from them.
        direct_ = std::make_unique<kvtest::OdbcConnection>(connect_);
        ASSERT_TRUE(direct_->Exec("CREATE TABLE look (code VARCHAR(4) PRIMARY KEY, label VARCHAR(20))"));
        ASSERT_TRUE(direct_->Exec("INSERT INTO look VALUES ('A', 'Alpha'), ('B', 'Beta'), ('C', 'Gamma')"));
        ASSERT_TRUE(direct_->Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(20), ship VARCHAR(10))"));
        // 'B' is the second code of look, so row 1 has a label to show. 'X' is in no row of look,
        // which makes row 2 the case of a value without a list row.
        ASSERT_TRUE(direct_->Exec("INSERT INTO t VALUES (1, 'one', 'B'), (2, 'two', 'X')"));
        app_ = rttest::ConnectRunApp(connect_, &appHandle_);
        ASSERT_NE(app_, nullptr);
        form_ = vbhost::MakeForm("Orders", 0, 0, 400, 300);
        ShowWindow(form_, SW_SHOW);
        other_ = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 200, 10, 100, 24, form_, 0, 0, nullptr);
        // Both containers outlive a single case. An answer left by an earlier case, such as the 9
        // for leaving the combo, would otherwise hold the focus in the next one.
        Heard().clear();
        Answers().clear();
    }
    // Runs even when SetUp stopped early, so each step must bear members that were never set: a
    // zero form, empty pointers, a failed library. The application is disconnected first, while
    // the windows and the host block inside process_ still exist. The queue is emptied before
    // FreeLibrary, because a message handled later could reach window code that is no longer
    // loaded.
    void TearDown() override {
        if (RtHandle app = KVGETAPPHAND()) KVDISCONNECT(app);
        if (IsWindow(form_)) DestroyWindow(form_);
        process_.reset();
        direct_.reset();
        wt::PumpUntilIdle();
        if (library_ > static_cast<HINSTANCE>(32)) FreeLibrary(library_);
    }

    // Creates the stream and builds its statement without opening it. It needs formHandle_, so
    // KVATTACHFORM has to come first. The checks are EXPECT and not ASSERT because the function
    // returns a value; a handle that is no CSqlCursor gives null.
    CSqlCursor* Stream(const char* name, const char* sql, uint32_t access) {
        RtHandle h = 0;
        EXPECT_EQ(DataStreamCreate(*app_, name, 0, formHandle_, &h), 0);
        auto* c = dynamic_cast<CSqlCursor*>(RtHandleLookup(h, kKindStream));
        if (c) {
            EXPECT_EQ(c->BuildCursor(sql, kCursorSelect, "main", access, nullptr, nullptr), 0) << sql;
        }
        return c;
    }

    // The combo on the form, its properties set before the binding (the
    // stand-in's record), bound by its text and KVGO; both streams opened,
    // the list's first unless `rowsFirst`.
    void Open(int16_t dropStyle, int16_t autoExpand = 0, bool rowsFirst = false) {
        combo_ = MakeHostedCombo(form_);
        ASSERT_NE(combo_, 0);
        // The two numbers are the colours that the first case reads back from the combo's
        // definition as backColor and textColor.
        process_ = std::make_unique<combotest::ComboCaller>(combo_, 0x00E0FFFF, 0x00400000);
        ASSERT_EQ(process_->Created(), 0);
        process_->record.DropStyle = dropStyle;
        process_->record.AutoExpand = autoExpand;
        ASSERT_EQ(KVATTACHFORM(appHandle_, "frmOrders", &formHandle_, form_), 0);
        // In the bind text q1.3 is ship, the edited value, qlook.1 the code and qlook.2 the label.
        // Neither stream exists yet at this point: they are created just below, and KVGO then
        // joins the names to them. So both must be made before KVGO.
        ASSERT_EQ(KVATTACHCONTROL(formHandle_, "cboShip,bind='q1.3,qlook.1,qlook.2'", 0, combo_,
                                  reinterpret_cast<intptr_t>(process_->host.Block()), kHostTypeHosted),
                  0);
        look_ = Stream("qlook", "select code, label from look order by code", kAccBrowse);
        q1_ = Stream("q1", "select id, name, ship from t order by id", kAccUpdate | kAccBrowse);
        ASSERT_EQ(KVGO(appHandle_, 0), 0);
        window_ = static_cast<CBoundComboWnd*>(process_->record.window);
        ASSERT_NE(window_, nullptr);
        // The static_cast above checks nothing, so the tag is compared before a further member of
        // the window object is used.
        ASSERT_EQ(window_->tag, kBoundComboTag);
        control_ = window_->control;
        ASSERT_NE(control_, nullptr);
        // Set before the streams open, so that events raised by opening them are heard as well.
        control_->eventCallback = &EventCallback;
        int16_t result = 0;
        CSqlCursor* order[2] = {look_, q1_};
        if (rowsFirst) std::swap(order[0], order[1]);
        for (CSqlCursor* c : order) ASSERT_EQ(c->Open(nullptr, &result), 0);
        wt::PumpUntilIdle();
    }

    std::string Text() const {
        char text[100] = "";
        GetWindowText(combo_, text, sizeof text);
        return text;
    }
    // Rows count from 1, in the order of the list cursor: with the three codes sorted, Alpha is 1,
    // Beta 2 and Gamma 3. A result below 1 means that no row is selected.
    int32_t Selection() const { return static_cast<int32_t>(SendMessage(combo_, KVCOMBOMSG_GETSELECTION, 0, 0)); }
    KVCOMBODEF Def() const {
        KVCOMBODEF def{};
        SendMessage(combo_, KVCOMBOMSG_GETDEF, 0, reinterpret_cast<LPARAM>(&def));
        return def;
    }
    // The edit part of a combo with one (drop style 1).
    HWND EditPart() const { return GetDlgItem(combo_, kComboEditPartId); }
    std::string Db(const std::string& sql) {
        kvtest::OdbcConnection second(connect_);
        auto rows = second.Query(sql);
        return rows.empty() || rows[0].empty() ? "<none>" : rows[0][0].value_or("<null>");
    }
    static void Press(UINT vk) {
        wt::PressKey(vk);
        wt::PumpUntilIdle();
    }
    // The queue is emptied after each letter, so the combo has finished its search and set its new
    // selection before the next letter arrives.
    static void TypeKeys(const std::string& text) {
        for (char ch : text) {
            wt::Type(std::string(1, ch));
            wt::PumpUntilIdle();
        }
    }
    // Moves the form's cursor to a row counted from 1 and returns the code of Act; the separate
    // result value is dropped. The stream must be open.
    int32_t Fetch(int32_t row) {
        int32_t result = 0;
        return q1_->Act(KVACT_FETCH, nullptr, &result, row, kFetchAbsolute);
    }

    // Members are built in this order and destroyed in reverse, so the ODBC setup is there before
    // the databases and goes after them.
    kvtest::OdbcSetup setup_;
    kvtest::SqliteDb db_;
    std::unique_ptr<kvtest::PgDatabase> pg_;
    std::string connect_;
    std::unique_ptr<kvtest::OdbcConnection> direct_;
    HINSTANCE library_ = 0;
    RtHandle appHandle_ = 0;
    CRtApplication* app_ = nullptr;
    HWND form_ = 0, other_ = 0, combo_ = 0;
    RtHandle formHandle_ = 0;
    std::unique_ptr<combotest::ComboCaller> process_;
    CSqlCursor* look_ = nullptr;
    CSqlCursor* q1_ = nullptr;
    CBoundComboWnd* window_ = nullptr;
    CKvComboControl* control_ = nullptr;
    // A start value for cell.text that is not null. The picture case can thus tell that
    // OnGetListCell cleared the pointer from its never having been set.
    char cellText_[4] = "";
};

TEST_P(BoundCombo, TheComboIsDefinedFromTheListCursorAndShowsTheRowsCode) {
    Open(0);
    EXPECT_EQ(control_->kindCode, 26);
    // The stand-in's colours after 4096, and the definition the opened list cursor gave.
    KVCOMBODEF def = Def();
    EXPECT_EQ(def.backColor, 0x00E0FFFFu);
    EXPECT_EQ(def.textColor, 0x00400000u);
    EXPECT_NE(def.editBrush, 0);
    // Of the three bound columns only the label counts as a list column; the edited value and the
    // code are not shown in the list. A fourth bound column makes this 2, as a later case shows.
    EXPECT_EQ(def.columnCount, 1);
    EXPECT_EQ(def.visibleRows, 5);
    // The mask holds both style bits, so the comparison also demands that the drop-down bit of a
    // combo with an edit part is off.
    EXPECT_EQ(def.style & (KVCS_DROPDOWN | KVCS_DROPDOWNLIST), KVCS_DROPDOWNLIST);
    EXPECT_EQ(def.callback, window_->m_callback);
    // Row 1 ships by "B": Beta, the list's second row.
    EXPECT_EQ(Selection(), 2);
    EXPECT_EQ(Text(), "Beta");
    // The Text property read back (4099 of 57) through the host.
    EXPECT_EQ(process_->Send(4099, kComboPropertyText, 0), 0);
    EXPECT_EQ(process_->host.Text("Text"), "Beta");
}

// A form's cursor opened before the look-up list (a project's queries run in
// their order): the list's first row must not replace the row's code.
TEST_P(BoundCombo, AListOpenedAfterTheRowsCursorStillShowsTheRowsCode) {
    Open(0, 0, true);
    EXPECT_EQ(Selection(), 2);
    EXPECT_EQ(Text(), "Beta");
    // The list's own moves are followed again afterwards.
    int32_t result = 0;
    ASSERT_EQ(look_->Act(KVACT_FETCH, nullptr, &result, 3, kFetchAbsolute), 0);
    wt::PumpUntilIdle();
    EXPECT_EQ(Selection(), 3);
    // And the next row's code is looked up as before.
    ASSERT_EQ(Fetch(2), 0);
    wt::PumpUntilIdle();
    // No row of look has the code 'X', so the code itself is shown in place of a label.
    EXPECT_EQ(Text(), "X");
}

TEST_P(BoundCombo, WithDropStyle0ARowChosenByKeysOrMouseIsWrittenAsItsCode) {
    Open(0);
    SetFocus(combo_);
    wt::PumpUntilIdle();
    // From Beta, row 2, the key goes to row 3. The combo then shows the label Gamma while the
    // stream gets its code, and KVUPDATE brings the 'C' into the table.
    Press(VK_DOWN);
    EXPECT_EQ(Selection(), 3);
    EXPECT_EQ(Text(), "Gamma");
    EXPECT_EQ(CountOf(KVEVENT_LISTSELCHANGE), 1);
    ASSERT_EQ(KVUPDATE(q1_->handle), 0);
    EXPECT_EQ(Db("SELECT ship FROM t WHERE id = 1"), "C");
    // The mouse: the button opens the list below the combo, a click on its first row takes it.
    RECT r{};
    GetWindowRect(combo_, &r);
    // Five pixels in from the right edge, at half height, lies the button. Click takes screen
    // coordinates, which GetWindowRect gives.
    wt::Click(Point(r.right - 5, (r.top + r.bottom) / 2));
    wt::PumpUntilIdle();
    HWND list = 0;
    int y = r.bottom + 2;
    // Goes down pixel by pixel from just below the combo and takes the first window of the grid
    // class, so the exact top edge of the list need not be known.
    for (; y < r.bottom + 80; ++y) {
        HWND hit = WindowFromPoint(Point(r.left + 20, y));
        char cls[40] = "";
        if (hit) GetClassName(hit, cls, sizeof cls);
        if (std::string(cls) == kGridClassName && hit != combo_) {
            list = hit;
            break;
        }
    }
    ASSERT_NE(list, 0) << "the drop-down list is open below the combo";
    KVGRIDDEF listDef{};
    SendMessage(list, KVGRIDMSG_GET, KVGRIDGET_DEFINITION, reinterpret_cast<LPARAM>(&listDef));
    KVGRIDCELL cell{};
    cell.row = 1;
    cell.col = 1;
    cell.left = cell.top = cell.right = cell.bottom = -1;
    SendMessage(list, KVGRIDMSG_GET, KVGRIDGET_CELL, reinterpret_cast<LPARAM>(&cell));
    // The grid gives the cell's rectangle in its own client coordinates. The middle must be turned
    // into a screen point before the click, or the click would land elsewhere.
    POINT at = Point((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    ClientToScreen(list, &at);
    wt::Click(at);
    wt::PumpUntilIdle();
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(Selection(), 1);
    EXPECT_EQ(Text(), "Alpha");
    ASSERT_EQ(KVUPDATE(q1_->handle), 0);
    EXPECT_EQ(Db("SELECT ship FROM t WHERE id = 1"), "A");
}

TEST_P(BoundCombo, WithDropStyle1TheTypedTextIsWritten) {
    Open(1);
    ASSERT_NE(EditPart(), 0);
    SetFocus(EditPart());
    // In this form of EM_SETSEL the low word of lParam is the start and the high word the end: 0
    // to 0xFFFF selects the whole text. Without it "Zed" would be typed into "Beta" instead of
    // replacing it.
    SendMessage(EditPart(), EM_SETSEL, 0, static_cast<LPARAM>(0xFFFF0000u));
    TypeKeys("Zed");
    EXPECT_EQ(Text(), "Zed");
    ASSERT_EQ(KVUPDATE(q1_->handle), 0);
    EXPECT_EQ(Db("SELECT ship FROM t WHERE id = 1"), "Zed");
}

TEST_P(BoundCombo, AValueNotInTheListShowsAsTextWithNoRowSelected) {
    Open(0);
    ASSERT_EQ(Fetch(2), 0);
    wt::PumpUntilIdle();
    EXPECT_EQ(Text(), "X");
    EXPECT_LT(Selection(), 1);
    ASSERT_EQ(Fetch(1), 0);
    // Read without emptying the queue first, so the fetch itself must already have brought the
    // label and the selection back.
    EXPECT_EQ(Text(), "Beta");
    EXPECT_EQ(Selection(), 2);
}

TEST_P(BoundCombo, AutoExpandSelectsTheFirstMatchAndEscapeStartsAgain) {
    Open(1, 1);
    SetFocus(EditPart());
    wt::PumpUntilIdle();
    TypeKeys("G");
    EXPECT_EQ(Selection(), 3);
    EXPECT_EQ(Text(), "Gamma");
    DWORD sel = static_cast<DWORD>(SendMessage(EditPart(), EM_GETSEL, 0, 0));
    // EM_GETSEL packs the start in the low word and the end in the high word. One letter was typed
    // and "Gamma" has five, so 1 to 5 covers "amma"; the next letter typed replaces that part.
    EXPECT_EQ(LOWORD(sel), 1u);
    EXPECT_EQ(HIWORD(sel), 5u) << "the completion stays selected";
    // "Ga" goes on from the selection; "Gx" matches nothing and selects nothing new.
    TypeKeys("a");
    EXPECT_EQ(Selection(), 3);
    sel = static_cast<DWORD>(SendMessage(EditPart(), EM_GETSEL, 0, 0));
    // With "Ga" typed the selected rest begins one letter later.
    EXPECT_EQ(LOWORD(sel), 2u);
    // Escape empties the text and the prefix: the next letter searches from row 1.
    TypeKeys("\x1b");
    EXPECT_EQ(Text(), "");
    TypeKeys("B");
    EXPECT_EQ(Selection(), 2);
    EXPECT_EQ(Text(), "Beta");
    TypeKeys("\x1b");
    TypeKeys("A");
    EXPECT_EQ(Selection(), 1);
    EXPECT_EQ(Text(), "Alpha");
}

TEST_P(BoundCombo, AnOnLeaveObjectAnswerOf9KeepsTheFocus) {
    Open(0);
    SetFocus(combo_);
    wt::PumpUntilIdle();
    EXPECT_EQ(CountOf(KVEVENT_ENTEROBJECT), 1);
    // The answer is given by HearEvent when the control asks through its callback. It stays in
    // force until Answers() is cleared, which is why the second SetFocus below succeeds.
    Answers()[KVEVENT_LEAVEOBJECT] = 9;
    SetFocus(other_);
    wt::PumpUntilIdle();
    EXPECT_EQ(CountOf(KVEVENT_LEAVEOBJECT), 1);
    EXPECT_EQ(GetFocus(), combo_);
    Answers().clear();
    SetFocus(other_);
    wt::PumpUntilIdle();
    EXPECT_EQ(GetFocus(), other_);
}

TEST_P(BoundCombo, PropertiesSetTheStyleAtOnceAndTheNextDefinition) {
    Open(0);
    PrsGridExtra& r = process_->record;
    struct Case {
        int16_t property;
        int16_t value;
        uint32_t set;
        uint32_t clear;
    };
    // The order matters, as each row starts from the style the row before it left. GridLines 3
    // sets 0x1800, 1 must then drop 0x0800, 2 must swap the two bits, and 0 must clear both.
    // ColHeaders works the other way round: 0 sets its bit and 1 clears it.
    const Case cases[] = {
        {kComboPropertyRowHeaders, 2, 0x0400, 0},     {kComboPropertyRowHeaders, 1, 0, 0x0400},
        {kComboPropertyGridLines, 3, 0x1800, 0},      {kComboPropertyGridLines, 1, 0x1000, 0x0800},
        {kComboPropertyGridLines, 2, 0x0800, 0x1000}, {kComboPropertyGridLines, 0, 0, 0x1800},
        {kComboPropertyColHeaders, 0, 0x0200, 0},     {kComboPropertyColHeaders, 1, 0, 0x0200},
    };
    for (const Case& c : cases) {
        if (c.property == kComboPropertyRowHeaders) r.RowHeaders = c.value;
        if (c.property == kComboPropertyGridLines) r.GridLines = c.value;
        if (c.property == kComboPropertyColHeaders) r.ColHeaders = c.value;
        EXPECT_EQ(process_->Written(c.property), 0);
        EXPECT_EQ(window_->style & c.set, c.set) << c.property << "=" << c.value;
        EXPECT_EQ(window_->style & c.clear, 0u) << c.property << "=" << c.value;
    }
    r.RowHeaders = 2, process_->Written(kComboPropertyRowHeaders);
    r.GridLines = 3, process_->Written(kComboPropertyGridLines);
    r.DisplayRows = 3, process_->Written(kComboPropertyDisplayRows);
    r.RowHeight = 24, process_->Written(kComboPropertyRowHeight);
    EXPECT_EQ(process_->Written(kComboPropertyBackColor), 1) << "not a setting of the combo";
    int32_t closed = 0;
    // The combo takes its definition from the list cursor when that opens, so closing and opening
    // it again brings in the settings made above.
    ASSERT_EQ(look_->Act(KVACT_CLOSE, nullptr, &closed, 0, 0), 0);
    int16_t result = 0;
    ASSERT_EQ(look_->Open(nullptr, &result), 0);
    KVCOMBODEF def = Def();
    // RowHeaders 2 gives 0x0400 and GridLines 3 gives 0x1800, together 0x1C00.
    EXPECT_EQ(def.style & 0x1C00u, 0x1C00u);
    EXPECT_EQ(def.style & 0x00010000u, 0u);
    EXPECT_EQ(def.visibleRows, 3);
    EXPECT_EQ(def.itemHeight, 24);
    // Without a bound combo window the settings answer 1.
    PrsGridExtra none{};
    EXPECT_EQ(KVCOMBOACTION(&none, 0, combo_, 4101, kComboPropertyDropStyle, 0, 1), 1);
    EXPECT_EQ(KVCOMBOACTION(&none, 0, combo_, 4096, 0, 0, 1), 0);
    EXPECT_EQ(none.created, 1);
}

TEST_P(BoundCombo, TheListCursorsCurrentRowMovesTheSelectionWithoutTheSelectionEvent) {
    Open(0);
    Heard().clear();
    int32_t result = 0;
    ASSERT_EQ(look_->Act(KVACT_FETCH, nullptr, &result, 3, kFetchAbsolute), 0);
    wt::PumpUntilIdle();
    EXPECT_EQ(Selection(), 3);
    // The same move to row 3 by the Down key raises this event once; a move that comes from the
    // cursor must only show.
    EXPECT_EQ(CountOf(KVEVENT_LISTSELCHANGE), 0);
}

TEST_P(BoundCombo, ListAndCodeOnTwoCursorsAreRefused) {
    ASSERT_EQ(KVATTACHFORM(appHandle_, "frmOrders", &formHandle_, form_), 0);
    Stream("qa", "select code, label from look order by code", kAccBrowse);
    // Both streams select the same columns, so the binding can be refused only because the cursor
    // differs, not because a column is missing.
    Stream("qb", "select code, label from look order by label", kAccBrowse);
    HWND one = MakeHostedCombo(form_, 40), two = MakeHostedCombo(form_, 70);
    combotest::ComboCaller p1(one), p2(two);
    ASSERT_EQ(
        KVATTACHCONTROL(formHandle_, "cboOne", 0, one, reinterpret_cast<intptr_t>(p1.host.Block()), kHostTypeHosted),
        0);
    ASSERT_EQ(
        KVATTACHCONTROL(formHandle_, "cboTwo", 0, two, reinterpret_cast<intptr_t>(p2.host.Block()), kHostTypeHosted),
        0);
    EXPECT_EQ(KVBINDINOUT(appHandle_, "frmOrders!cboOne.2", "qa.1"), 0);
    // Whichever of the two is bound first fixes the cursor, and the other is refused if it names a
    // second one. The code tells which came too late: -12230 for position 3 after 2, -12231 for
    // position 2 after 3.
    EXPECT_EQ(KVBINDINOUT(appHandle_, "frmOrders!cboOne.3", "qb.2"), -12230);
    EXPECT_EQ(KVBINDINOUT(appHandle_, "frmOrders!cboTwo.3", "qa.2"), 0);
    EXPECT_EQ(KVBINDINOUT(appHandle_, "frmOrders!cboTwo.2", "qb.1"), -12231);
    // The control goes first: CallBack is cleared and Row2 keeps the tag.
    ASSERT_EQ(KVDETACHFORM(formHandle_), 0);
    EXPECT_EQ(p1.host.Number("CallBack"), 0);
    EXPECT_EQ(p1.record.window, nullptr);
    // p1 and p2 end with this body, before TearDown destroys the form. Both windows therefore go
    // here, while their records still exist.
    DestroyWindow(one);
    DestroyWindow(two);
}

TEST_P(BoundCombo, AFourthColumnIsASecondListColumn) {
    combo_ = MakeHostedCombo(form_);
    process_ = std::make_unique<combotest::ComboCaller>(combo_);
    ASSERT_EQ(process_->Created(), 0);
    ASSERT_EQ(KVATTACHFORM(appHandle_, "frmOrders", &formHandle_, form_), 0);
    // The bind text differs from the one in Open, so the steps are repeated here. Positions 3 and
    // 4 become list columns 1 and 2, which is why cell (3, 2) below reads 'to ' followed by the
    // third label.
    ASSERT_EQ(KVATTACHCONTROL(formHandle_, "cboShip,bind='q1.3,qlook.1,qlook.2,qlook.3'", 0, combo_,
                              reinterpret_cast<intptr_t>(process_->host.Block()), kHostTypeHosted),
              0);
    look_ = Stream("qlook", "select code, label, 'to ' || label from look order by code", kAccBrowse);
    q1_ = Stream("q1", "select id, name, ship from t order by id", kAccUpdate | kAccBrowse);
    ASSERT_EQ(KVGO(appHandle_, 0), 0);
    window_ = static_cast<CBoundComboWnd*>(process_->record.window);
    ASSERT_NE(window_, nullptr);
    int16_t result = 0;
    ASSERT_EQ(look_->Open(nullptr, &result), 0);
    EXPECT_EQ(Def().columnCount, 2);
    KVGRIDCELL cell{};
    cell.row = 3;
    cell.col = 2;
    ASSERT_EQ(window_->OnGetListCell(&cell), 0);
    EXPECT_STREQ(cell.text, "to Gamma");
    cell.col = 1;
    ASSERT_EQ(window_->OnGetListCell(&cell), 0);
    EXPECT_STREQ(cell.text, "Gamma");
}

TEST_P(BoundCombo, APictureColumnShowsTheResourceBitmapItsTextNames) {
    Open(0);
    process_->host.AddResource("Alpha", 71);
    process_->host.AddResource("Beta", 72);
    // Column 2 of the list stream is the label. With this display kind its text is taken as the
    // name of a Resource, so row 1 asks for "Alpha" and row 3 for "Gamma", which was not added.
    look_->GetColumn(2)->displayKind = 28;
    auto cellOf = [&](int32_t row) {
        KVGRIDCELL cell{};
        cell.row = row;
        cell.col = 1;
        cell.text = cellText_;
        EXPECT_EQ(window_->OnGetListCell(&cell), 0);
        return cell;
    };
    KVGRIDCELL first = cellOf(1);
    EXPECT_EQ(first.text, nullptr);
    EXPECT_EQ(first.bitmap, 71);
    EXPECT_EQ(process_->host.UsesOf("Alpha"), 1);
    // The next picture releases the one held; a name no Resource has gives none.
    EXPECT_EQ(cellOf(2).bitmap, 72);
    EXPECT_EQ(process_->host.UsesOf("Alpha"), 0);
    EXPECT_EQ(cellOf(3).bitmap, 0);
    EXPECT_EQ(process_->host.UsesOf("Beta"), 0);
    // Back at kind 0 the same cell gives its text again, so the kind is looked at on each request.
    look_->GetColumn(2)->displayKind = 0;
    EXPECT_STREQ(cellOf(3).text, "Gamma");
}

TEST_P(BoundCombo, ADestroyedComboWindowTakesItsWindowObjectAlong) {
    Open(0);
    // The window goes before the application is disconnected, so control_ outlives it and can
    // still be asked for its windowObject.
    DestroyWindow(combo_);
    wt::PumpUntilIdle();
    EXPECT_EQ(control_->windowObject, nullptr);
    // The host no longer names the freed window: a later setting reaches nothing.
    EXPECT_EQ(process_->host.Number("CallBack"), 0);
    EXPECT_EQ(process_->record.window, nullptr);
    EXPECT_EQ(process_->Written(kComboPropertyDropStyle), 1);
}

// The result becomes the last part of the case name, where GoogleTest allows only letters, digits
// and underscores.
inline std::string DriverName(const ::testing::TestParamInfo<Driver>& info) {
    return info.param == Driver::kSqlite ? "SQLite" : "PostgreSQL";
}

}  // namespace combotest
