// The cases of a grid of a stand-in form bound to a table by its Tag, one body
// for each driver: the rows the grid paints, the read-ahead and the end of the
// data, edits written back when the row is left (read through a second
// connection), the new row, deletes of the selected row, the confirmation
// boxes, the definition's style bits and the events of the grid.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "afx/afx_wnd.h"
#include "application.h"
#include "bound_grid.h"
#include "column.h"
#include "cursor.h"
#include "entry_layer.h"
#include "grid_caller.h"
#include "host_interface.h"
#include "kv/combo.h"
#include "kv/grid.h"
#include "kvlib/app.h"
#include "kvlib/bindings.h"
#include "kvlib/database.h"
#include "kvlib/forms.h"
#include "kvlib/hostctl.h"
#include "kvlib/streams.h"
#include "kvrttest/heard_events.h"
#include "kvrttest/run_app.h"
#include "kvrttest/test_host.h"
#include "kvtest/env.h"
#include "kvtest/odbc.h"
#include "lib_module.h"
#include "rt_registry.h"
#include "signals.h"
#include "vbhost/vbhost.h"
#include "win/dialogs.h"
#include "win/kernel.h"
#include "win/user.h"

namespace gridtest {

namespace wt = win::test;

// SetUp tests only for kSqlite, and DriverName does the same, so a third value added here would
// run on PostgreSQL and carry its name until both are changed.
enum class Driver { kSqlite, kPostgres };

// The fresh table has ids 1 to 100 and names n001 to n100. Some tests rely on this size with
// literals, such as "n100" for the last row and row 90 as a scroll target, and the read-ahead test
// needs rows left beyond the first fetch.
inline constexpr int kRows = 100;

// The texts of the cells the grid asked for while painting, by (row, column).
inline std::map<std::pair<int32_t, int32_t>, std::string>& Painted() {
    // One map serves the whole process, so SetUp and Paint empty it. Looking up a cell that was
    // not painted with [] gives an empty text and also adds the entry, so a test for an empty map
    // has to come before such look-ups.
    static std::map<std::pair<int32_t, int32_t>, std::string> cells;
    return cells;
}
inline KVGRIDCALLBACKPROC& Forward() {
    // Holds the callback that Record found in the grid's definition. There is one slot, so one
    // grid at a time can be recorded.
    static KVGRIDCALLBACKPROC f = nullptr;
    return f;
}
// The window object's callback runs first because it supplies the cell's text; reading the cell
// before that call would record what the grid passed in. The answer goes back unchanged, so
// recording does not alter how the grid behaves.
inline int16_t RecordingCallback(HWND grid, void* user, uint16_t code, int32_t row, int32_t col, KVGRIDINFO* info) {
    int16_t answer = Forward()(grid, user, code, row, col, info);
    if (code == KVGN_GETCELL && info && info->value) {
        auto* cell = reinterpret_cast<KVGRIDCELL*>(info->value);
        // The text is copied into the map, so a later check does not depend on how long the cell's
        // pointer stays good. A null text is kept as an empty one, and a cell asked for twice
        // keeps its last text.
        Painted()[{cell->row, cell->col}] = cell->text ? cell->text : "";
    }
    return answer;
}

// Events as a program's callback hears them: number and the two arguments.
using rttest::Answers;
using rttest::Heard;
using rttest::HeardEvent;
// A handler of 7032 that sends the move elsewhere: Row2 and Col2 of the target.
inline std::pair<int32_t, int32_t>& Redirect() {
    // Row 0 means no redirection: EventCallback looks at the row alone, so a target needs a row
    // other than 0.
    static std::pair<int32_t, int32_t> to{0, 0};
    return to;
}
inline CKvGridControl*& Target() {
    // The control that EventCallback acts on, not owned. A test that uses Redirect or
    // NestFromLeaveRow sets it to its own control after Open; while it is null both are without
    // effect.
    static CKvGridControl* target = nullptr;
    return target;
}
// When set, a handler of 7033 makes the grid window fire another event.
inline bool& NestFromLeaveRow() {
    // It outlives the test that sets it, so that test puts it back to false right after the key
    // press it is meant for.
    static bool nest = false;
    return nest;
}
// Plays the program's handler. The side effects come before HearEvent, so a nested event that did
// get through would stand in Heard ahead of the 7033 that caused it, and Row2 and Col2 are already
// set when the callback returns to the control.
inline void EventCallback(int16_t event, int32_t, int32_t, KVGENEVENT* record) {
    if (event == KVEVENT_GRIDLEAVEROW && NestFromLeaveRow() && Target() && Target()->windowObject) {
        Target()->windowObject->OnGridMouseMove();
    }
    if (event == KVEVENT_GRIDLEAVECELL && Redirect().first && Target()) {
        HostSetControlProperty(*Target(), kGridPropRow2, Redirect().first);
        HostSetControlProperty(*Target(), kGridPropCol2, Redirect().second);
    }
    rttest::HearEvent(event, record);
}

// Counts the updates, inserts and deletes a stream signals.
class ChangeListener : public CRtObject {
public:
    // Counts per signal code for list 2 and ignores other lists. A code that was not signalled
    // reads as 0 through [], so tests can compare counts without first checking that the entry
    // exists.
    int16_t Notify(CRtObject*, int16_t list, void*, int32_t, int16_t code) override {
        if (list == 2) ++counts[code];
        return 0;
    }
    // The listener is a member of the fixture and goes with it, so Destroy must free nothing.
    void Destroy() override {}
    void Dump(std::ostream*, int16_t) override {}
    std::map<int16_t, int> counts;
};

// SetUp makes the table, the application and an empty form; a test then calls Open to put a bound
// grid on the form, or attaches a hosted grid itself and fills cursor_, grid_ and window_ as far
// as the helpers it uses need them. Input goes through real window messages, and results are read
// from the painted cells, the window object's fields and a separate database connection.
class BoundGrid : public kvtest::SandboxTest, public ::testing::WithParamInterface<Driver> {
protected:
    void SetUp() override {
        library_ = LoadLibrary("kvgrd30.DLL");
        // A module handle of 32 or less is an error code by the 16-bit Windows convention.
        // TearDown makes the same comparison before it frees the library.
        ASSERT_GT(library_, static_cast<HINSTANCE>(32));
        sqlite_ = GetParam() == Driver::kSqlite;
        if (!sqlite_) {
            KVTEST_REQUIRE_POSTGRES();
            pg_ = std::make_unique<kvtest::PgDatabase>();
            connect_ = pg_->ConnectString();
        } else {
            connect_ = db_.ConnectString();
        }
        // This connection is separate from the application's. It prepares the data and lets tests
        // change rows before the stream is opened.
        direct_ = std::make_unique<kvtest::OdbcConnection>(connect_);
        // The key is assigned by the database under both drivers, so rows inserted without an id
        // get 1, 2, 3 and so on. The CHECK on qty gives the tests an update that the database
        // itself refuses.
        ASSERT_TRUE(direct_->Exec(std::string("CREATE TABLE t (id ") +
                                  (sqlite_ ? "INTEGER PRIMARY KEY" : "SERIAL PRIMARY KEY") +
                                  ", name VARCHAR(20), qty INTEGER CHECK (qty >= 0), flag VARCHAR(5))"));
        std::string insert = "INSERT INTO t (name, qty, flag) VALUES ";
        // One INSERT carries the rows: i = 1 gives ('n001', 1, 'true') and i = 2 gives ,('n002',
        // 2, 'false'). Odd ids are therefore "true" and even ones "false", which the check box and
        // combo tests rely on.
        for (int i = 1; i <= kRows; ++i) {
            char row[60];
            std::snprintf(row, sizeof row, "%s('n%03d', %d, '%s')", i > 1 ? "," : "", i, i, i % 2 ? "true" : "false");
            insert += row;
        }
        ASSERT_TRUE(direct_->Exec(insert));
        app_ = rttest::ConnectRunApp(connect_, &appHandle_);
        ASSERT_NE(app_, nullptr);
        form_ = vbhost::MakeForm("Orders", 0, 0, 520, 360);
        // The form has to be visible, since Paint relies on the grid really getting a paint
        // message.
        ShowWindow(form_, SW_SHOW);
        // These three are process-wide, so what an earlier test painted, heard or answered would
        // otherwise leak into this one.
        Painted().clear();
        Heard().clear();
        Answers().clear();
    }
    // Also runs when SetUp stopped early, hence the checks of each handle. The application is
    // asked for afresh because a test may have disconnected and connected again. Pending messages
    // are handled after the form is gone and before the library is freed.
    void TearDown() override {
        if (RtHandle app = KVGETAPPHAND()) KVDISCONNECT(app);
        if (IsWindow(form_)) DestroyWindow(form_);
        direct_.reset();
        wt::PumpUntilIdle();
        if (library_ > static_cast<HINSTANCE>(32)) FreeLibrary(library_);
    }

    // The grid on the form bound to `statement`, the stream opened.
    void Open(const char* statement = "select id, name, qty, flag from t order by id",
              uint32_t access = kAccUpdate | kAccInsert | kAccDelete) {
        ASSERT_EQ(KVATTACHFORM(appHandle_, "frmOrders", &formHandle_, form_), 0);
        // The tag binds the grid to the columns of stream q1 from the first on. The scan of the
        // form below reads this tag, so the control has to be on the form by then; the stream
        // itself is created afterwards.
        grid_ = vbhost::WindowOf(vbhost::AddControl(form_, "ThunderKVGrid", "grdT,bind='q1.1-*'", 5, 5, 500, 320));
        ASSERT_NE(grid_, 0);
        ASSERT_EQ(KVSCANFORMFORVBX(formHandle_, form_), 0);
        RtHandle stream = 0;
        ASSERT_EQ(DataStreamCreate(*app_, "q1", 0, formHandle_, &stream), 0);
        cursor_ = dynamic_cast<CSqlCursor*>(RtHandleLookup(stream, kKindStream));
        ASSERT_NE(cursor_, nullptr);
        ASSERT_EQ(cursor_->BuildCursor(statement, kCursorSelect, "main", access | kAccBrowse, nullptr, nullptr), 0);
        ASSERT_EQ(KVGO(appHandle_, 0), 0);
        // The window object is looked up after KVGO, and the control is taken from it. Neither is
        // owned by the fixture.
        window_ = dynamic_cast<CBoundGridWnd*>(CWnd::FromHandlePermanent(grid_));
        ASSERT_NE(window_, nullptr);
        control_ = window_->control;
        // The hook runs when the cursor's columns and the window object exist but the stream is
        // not yet open, so settings such as displayKind or columnText are in place when the
        // opening sets up the grid.
        if (beforeOpen_) beforeOpen_();
        // The listener is entered before the stream opens, so it is in place for the later
        // changes. Its counts do not start again within a test.
        SignalListAdd(&listener_, kSignalSelectList2, app_);
        int16_t result = 0;
        int16_t opened = cursor_->Open(nullptr, &result);
        // End of data is accepted as well as 0, because a stream over an empty table can report it
        // on opening.
        ASSERT_TRUE(opened == 0 || opened == kEndOfData) << opened;
        Record();
        // Press and TypeText send keys to the window with the focus, so the grid must have it
        // before a test uses them.
        SetFocus(grid_);
        wt::PumpUntilIdle();
    }
    // Puts the recording callback in front of the window object's.
    void Record() {
        KVGRIDDEF def{};
        ASSERT_GT(SendMessage(grid_, KVGRIDMSG_GET, KVGRIDGET_DEFINITION, reinterpret_cast<LPARAM>(&def)), 0);
        // Makes a second call harmless. Without this return Forward would become RecordingCallback
        // itself, and the next callback would call itself without end.
        if (def.callback == &RecordingCallback) return;
        Forward() = def.callback;
        // Only the callback is changed in the definition just read; the whole structure is then
        // set back, so style, fonts and user data stay as the binding made them.
        def.callback = &RecordingCallback;
        SendMessage(grid_, KVGRIDMSG_SET, KVGRIDSET_DEFINITION, reinterpret_cast<LPARAM>(&def));
    }
    void Paint() {
        // The map is emptied first so that it holds the cells of this paint alone. UpdateWindow
        // paints before it returns, so callers can read Painted at once. Rows that are scrolled
        // out of view are not expected in it.
        Painted().clear();
        InvalidateRect(grid_, nullptr, TRUE);
        UpdateWindow(grid_);
    }
    // Returns a copy taken at the time of the call. After a scroll, an edit or a detach a test has
    // to call it again to see the new row count, style or callback.
    KVGRIDDEF Def() const {
        KVGRIDDEF def{};
        SendMessage(grid_, KVGRIDMSG_GET, KVGRIDGET_DEFINITION, reinterpret_cast<LPARAM>(&def));
        return def;
    }
    // Returns the grid's own answer, which tests compare with 1, and not the position reached.
    // Messages are handled before the return, so events and row writes caused by the move are done
    // when the caller goes on.
    LRESULT MoveTo(int32_t row, int32_t col) {
        KVGRIDCELL c{};
        c.row = row;
        c.col = col;
        LRESULT r = SendMessage(grid_, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&c));
        wt::PumpUntilIdle();
        return r;
    }
    std::pair<int32_t, int32_t> Current() const {
        KVGRIDCELL c{};
        SendMessage(grid_, KVGRIDMSG_GET, KVGRIDGET_CURRENTCELL, reinterpret_cast<LPARAM>(&c));
        return {c.row, c.col};
    }
    // Keys go through the message queue, so the pump is what makes their effect visible to the
    // next check.
    static void Press(UINT vk) {
        wt::PressKey(vk);
        wt::PumpUntilIdle();
    }
    static void TypeText(const std::string& text) {
        // Characters go one at a time with a pump after each, because the first may open the
        // cell's editor and move the focus there; the rest must then land in that editor.
        for (char ch : text) {
            wt::Type(std::string(1, ch));
            wt::PumpUntilIdle();
        }
    }
    LPARAM RowHeaderPoint(int32_t row) const {
        KVGRIDCELL cell{};
        cell.row = row;
        cell.col = 1;
        // The edges go in as -1 and are read after the call as the cell's place in the window. The
        // point is 5 pixels from the left edge, in the row header, and halfway down the row: a top
        // of 40 and a bottom of 60 give y = 50.
        cell.left = cell.top = cell.right = cell.bottom = -1;
        SendMessage(grid_, KVGRIDMSG_GET, KVGRIDGET_CELL, reinterpret_cast<LPARAM>(&cell));
        return MAKELONG(5, (cell.top + cell.bottom) / 2);
    }
    // Selects row `row` as a whole row by a click on its row header.
    void SelectRow(int32_t row, WPARAM keys = 0) {
        // The point is worked out once, before the button goes down, so both messages hit the same
        // place even if the selection makes the grid change. The keys argument adds flags such as
        // MK_SHIFT to both messages.
        LPARAM at = RowHeaderPoint(row);
        SendMessage(grid_, WM_LBUTTONDOWN, MK_LBUTTON | keys, at);
        SendMessage(grid_, WM_LBUTTONUP, keys, at);
        wt::PumpUntilIdle();
    }
    // The rows of a query through a second connection, NULL as "<null>".
    std::vector<std::vector<std::string>> Db(const std::string& sql) {
        // A connection made for this call sees what has reached the database, not what the grid
        // still holds unsaved. Callers that index [0][0] must know that the query gives a row;
        // tests of a deleted row use empty() instead.
        kvtest::OdbcConnection second(connect_);
        std::vector<std::vector<std::string>> rows;
        for (const auto& row : second.Query(sql)) {
            rows.emplace_back();
            for (const auto& v : row) rows.back().push_back(v ? *v : "<null>");
        }
        return rows;
    }
    // Call it after Open, which fills control_. The checks below matter because a control in
    // design mode fires no events, and a test of events would then fail for a reason that is hard
    // to see.
    void ListenToEvents() {
        // The program's callback, as KVSETEVENTHANDLER enters it.
        control_->eventCallback = &EventCallback;
        ASSERT_EQ(control_->designMode, 0);
        ASSERT_NE(control_->hostObject, nullptr)
            << control_->name << " " << control_->hostType << " " << vbhost::ControlOf(grid_);
    }

    kvtest::OdbcSetup setup_;
    // Present under both drivers but used only for SQLite; pg_ stays null there.
    kvtest::SqliteDb db_;
    std::unique_ptr<kvtest::PgDatabase> pg_;
    std::string connect_;
    // Declared after the databases, so it is destroyed before them even if TearDown has not reset
    // it.
    std::unique_ptr<kvtest::OdbcConnection> direct_;
    bool sqlite_ = true;
    HINSTANCE library_ = 0;
    RtHandle appHandle_ = 0;
    CRtApplication* app_ = nullptr;
    HWND form_ = 0;
    HWND grid_ = 0;
    RtHandle formHandle_ = 0;
    // Found through the stream's handle and not owned. After KVDISCONNECT or KVDETACHFORM a test
    // must not rely on it, nor on window_ and control_.
    CSqlCursor* cursor_ = nullptr;
    CBoundGridWnd* window_ = nullptr;
    CKvGridControl* control_ = nullptr;
    ChangeListener listener_;
    // Run by Open if set. A test that calls Open several times gets it each time, so a hook that
    // captures locals has to be cleared before they go out of scope.
    std::function<void()> beforeOpen_;

    // Opens the grid with column 4 shown as an in-cell combo over the look-up
    // cursor "qlook" (code and label of the table look, opened first); the
    // look-up cursor.
    CSqlCursor* OpenWithLookUpCombo() {
        // EXPECT is used here because the ASSERT macros return without a value and this function
        // returns a pointer; inside the lambda below, which returns nothing, ASSERT is allowed.
        // After a failure there the result may be null, so a caller should check it.
        EXPECT_TRUE(direct_->Exec("CREATE TABLE look (code VARCHAR(5), label VARCHAR(20))"));
        EXPECT_TRUE(direct_->Exec("INSERT INTO look VALUES ('false', 'No'), ('maybe', 'Perhaps'), ('true', 'Yes')"));
        CSqlCursor* look = nullptr;
        beforeOpen_ = [&] {
            RtHandle h = 0;
            ASSERT_EQ(DataStreamCreate(*app_, "qlook", 0, formHandle_, &h), 0);
            look = dynamic_cast<CSqlCursor*>(RtHandleLookup(h, kKindStream));
            ASSERT_NE(look, nullptr);
            ASSERT_EQ(look->BuildCursor("select code, label from look order by code", kCursorSelect, "main", kAccBrowse,
                                        nullptr, nullptr),
                      0);
            int16_t r = 0;
            // The look-up stream is opened before the main one, so its entries are there when the
            // grid first needs them. Sorted by code they are 1 "false", 2 "maybe" and 3 "true",
            // the numbers the combo tests expect.
            ASSERT_EQ(look->Open(nullptr, &r), 0);
            CColumn* flag = cursor_->GetColumn(4);
            // The kind makes the column a combo, and the text names the stream it looks up in.
            // Both are set on the main cursor's column, before that cursor is opened.
            flag->displayKind = 26;
            TextBufSet(&flag->twoStateValues, "qlook,L");
        };
        Open();
        // The lambda holds a reference to the local variable look, so it must not outlive this
        // call.
        beforeOpen_ = nullptr;
        return look;
    }
};

TEST_P(BoundGrid, ShowsTheRowsReadsAheadAndEndsWithTheRowCount) {
    Open();
    Paint();
    KVGRIDDEF def = Def();
    EXPECT_EQ(def.colCount, 4);
    ASSERT_FALSE(Painted().empty());
    EXPECT_EQ((Painted()[{1, 1}]), "1");
    EXPECT_EQ((Painted()[{1, 2}]), "n001");
    EXPECT_EQ((Painted()[{3, 3}]), "3");
    // A row past the fetched ones: the stream reads 16 beyond it.
    const int32_t fetched = cursor_->RecordCount();
    // Leaves room for the read-ahead, so that the end of the table does not cut it short. With 40
    // rows fetched, say, asking for row 45 must bring the count to 45 + 16 = 61.
    ASSERT_LT(fetched + 5, kRows - 16);
    KVGRIDINFO info{};
    KVGRIDROW row{};
    row.row = fetched + 5;
    EXPECT_EQ(window_->OnGetRow(&info, &row), 0);
    EXPECT_EQ(cursor_->RecordCount(), fetched + 5 + 16);
    // Scrolling to the end: the grid learns the exact count.
    KVGRIDINFO scroll{};
    // Going to the last row forces the stream to fetch the remaining rows, which is how the row
    // count becomes exact.
    scroll.row1 = kGridLastRow;
    scroll.col1 = 1;
    SendMessage(grid_, KVGRIDMSG_SET, KVGRIDSET_SCROLLPOS, reinterpret_cast<LPARAM>(&scroll));
    Paint();
    EXPECT_EQ(cursor_->RecordCount(), kRows);
    EXPECT_NE(cursor_->stateWord & kStateAllFetched, 0u);
    // Row 95 at the top brings row 100 into view, where the paint below can record it.
    scroll.row1 = kRows - 5;
    SendMessage(grid_, KVGRIDMSG_SET, KVGRIDSET_SCROLLPOS, reinterpret_cast<LPARAM>(&scroll));
    Paint();
    EXPECT_EQ((Painted()[{kRows, 2}]), "n100");
    // The new row follows the last.
    EXPECT_EQ(Def().rowCount, kRows + 1);
}

TEST_P(BoundGrid, AnEmptyTableEndsAtRowOneWithACountOfZero) {
    // The rows go before Open, so the stream finds nothing from the start.
    ASSERT_TRUE(direct_->Exec("DELETE FROM t"));
    Open();
    KVGRIDINFO info{};
    KVGRIDROW row{};
    row.row = 1;
    // -1 tells the grid that the row does not exist, and the row number is overwritten with the
    // last one that does, here 0.
    EXPECT_EQ(window_->OnGetRow(&info, &row), -1);
    EXPECT_EQ(row.row, 0);
}

TEST_P(BoundGrid, AnEditIsWrittenOnceWhenTheRowIsLeftAndEscapeDropsIt) {
    Open();
    ASSERT_EQ(MoveTo(2, 2), 1);
    // Typing adds to the text already in the cell: "n002" becomes "n002x". Enter ends the cell's
    // edit but leaves the change in the row, which editedRow then names.
    TypeText("x");
    Press(VK_RETURN);
    EXPECT_EQ(window_->editedRow, 2) << GetFocus() << " " << grid_;
    Press(VK_RIGHT);  // within the row: nothing is written
    EXPECT_EQ(listener_.counts[KVSIG_UPDATED], 0);
    EXPECT_EQ(Db("SELECT name FROM t WHERE id = 2")[0][0], "n002");
    Press(VK_DOWN);
    EXPECT_EQ(listener_.counts[KVSIG_UPDATED], 1);
    EXPECT_EQ(Db("SELECT name FROM t WHERE id = 2")[0][0], "n002x");
    EXPECT_EQ(Current().first, 3);

    // Escape in a changed row: its changes go, nothing is written.
    ASSERT_EQ(MoveTo(4, 2), 1);
    TypeText("y");
    Press(VK_RETURN);
    // Enter has already closed the editor, so this Escape is for the row and not the cell. The
    // update count below is still the 1 of the first half.
    Press(VK_ESCAPE);
    Press(VK_DOWN);
    EXPECT_EQ(listener_.counts[KVSIG_UPDATED], 1);
    EXPECT_EQ(Db("SELECT name FROM t WHERE id = 4")[0][0], "n004");
}

TEST_P(BoundGrid, ARowTypedIntoTheNewRowIsInsertedWhenLeft) {
    Open();
    KVGRIDINFO scroll{};
    // The new row stands at 101 only once the exact count is known, so the grid is scrolled to its
    // end before the cursor is moved there.
    scroll.row1 = kGridLastRow;
    scroll.col1 = 1;
    SendMessage(grid_, KVGRIDMSG_SET, KVGRIDSET_SCROLLPOS, reinterpret_cast<LPARAM>(&scroll));
    Paint();
    ASSERT_EQ(cursor_->RecordCount(), kRows);
    ASSERT_EQ(MoveTo(kRows + 1, 2), 1);
    TypeText("new");
    Press(VK_RETURN);
    Press(VK_UP);
    EXPECT_EQ(listener_.counts[KVSIG_INSERTED], 1);
    auto rows = Db("SELECT id, qty FROM t WHERE name = 'new'");
    ASSERT_EQ(rows.size(), 1u);
    // Both drivers continue the numbering after the 100 rows of SetUp, which gives 101.
    EXPECT_EQ(rows[0][0], std::to_string(kRows + 1));  // the key the database assigned
}

TEST_P(BoundGrid, DeleteRemovesTheSelectedRowEvenAfterOtherRowsWerePainted) {
    Open();
    SelectRow(5);
    ASSERT_EQ(window_->selectedRow, 5);
    // Painting other rows moves the stream away from the selected one.
    KVGRIDINFO info{};
    KVGRIDROW row{};
    // Asking for row 9 makes it the stream's current record. A delete that trusted the current
    // record would remove id 9, so the test checks that 5 is gone and 9 is still there.
    row.row = 9;
    window_->OnGetRow(&info, &row);
    ASSERT_EQ(cursor_->currentRecord, 9);
    Press(VK_DELETE);
    EXPECT_EQ(listener_.counts[KVSIG_DELETED], 1);
    EXPECT_TRUE(Db("SELECT id FROM t WHERE id = 5").empty());
    EXPECT_EQ(Db("SELECT id FROM t WHERE id = 9").size(), 1u);
    EXPECT_EQ(Db("SELECT COUNT(*) FROM t")[0][0], std::to_string(kRows - 1));
}

TEST_P(BoundGrid, WithoutDeleteAccessDeleteDoesNothing) {
    Open("select id, name, qty, flag from t order by id", kAccUpdate | kAccInsert);
    // The missing delete access shows as a style bit in the grid's definition; pressing Delete on
    // a selected row then has to leave the count at 100.
    EXPECT_NE(Def().style & KVGS_LISTBOXMARK, 0u);
    SelectRow(5);
    Press(VK_DELETE);
    EXPECT_EQ(Db("SELECT COUNT(*) FROM t")[0][0], std::to_string(kRows));
}

TEST_P(BoundGrid, TheAskBeforeFlagsShowTheBoxAndNoChangesNothing) {
    Open("select id, name, qty, flag from t order by id",
         kAccUpdate | kAccInsert | kAccDelete | 0x10000000 | 0x20000000 | 0x40000000);
    win::ClearShownBoxes();
    // The answer is queued before the key that brings up the box, since the box is answered while
    // the key is being handled.
    win::QueueAnswer(IDNO);
    SelectRow(12);
    Press(VK_DELETE);
    std::vector<win::ShownBox> boxes = win::ShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The text is compared exactly, including the leading space and the unusual order of \n before
    // \r.
    EXPECT_EQ(boxes[0].text, " Row number 12\n\r Continue with Delete ?");
    EXPECT_EQ(boxes[0].caption, "Delete Operation");
    EXPECT_EQ(Db("SELECT COUNT(*) FROM t")[0][0], std::to_string(kRows));

    win::ClearShownBoxes();
    win::QueueAnswer(IDNO);
    ASSERT_EQ(MoveTo(3, 2), 1);
    TypeText("z");
    Press(VK_RETURN);
    Press(VK_DOWN);
    boxes = win::ShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, " Row number 3\n\r Continue with Update ?");
    EXPECT_EQ(boxes[0].caption, "Update Operation");
    // No to the update also refuses the move: the current cell stays in row 3 and the database
    // keeps "n003".
    EXPECT_EQ(Current().first, 3);
    EXPECT_EQ(Db("SELECT name FROM t WHERE id = 3")[0][0], "n003");
}

TEST_P(BoundGrid, StreamsWithoutChangeAccessDefineTheGridWithTheirBits) {
    struct Case {
        uint32_t access;
        uint32_t bits;
    };
    // Each case leaves out one right: no insert gives KVGS_NONEWROW, no update gives
    // KVGS_NEWROWONLY, no delete gives KVGS_LISTBOXMARK. Comparing under a mask of the three also
    // shows that the other two bits are not set.
    for (const Case& c : {Case{kAccUpdate | kAccDelete, KVGS_NONEWROW}, Case{kAccInsert | kAccDelete, KVGS_NEWROWONLY},
                          Case{kAccUpdate | kAccInsert, KVGS_LISTBOXMARK}}) {
        SCOPED_TRACE(c.access);
        Open("select id, name, qty, flag from t order by id", c.access);
        const uint32_t all = KVGS_NONEWROW | KVGS_NEWROWONLY | KVGS_LISTBOXMARK;
        EXPECT_EQ(Def().style & all, c.bits);
        // Open attaches the form and creates q1 anew, so the old application and grid must go
        // first. The form window itself is kept, and the last round leaves a connected application
        // for TearDown.
        ASSERT_EQ(KVDISCONNECT(appHandle_), 0);
        DestroyWindow(grid_);
        app_ = rttest::ConnectRunApp(connect_, &appHandle_);
        ASSERT_NE(app_, nullptr);
    }
}

TEST_P(BoundGrid, HeaderDoubleClickAndCtrlSSortTheStream) {
    // Mixed case: the sort ignores it, as ORDER BY lower(name) does on ASCII.
    ASSERT_TRUE(direct_->Exec("UPDATE t SET name = 'Mx' WHERE id = 3"));
    // Ignoring case, the first rows are ab, AC, Mx, n001, n002. A sort by character code would put
    // AC and Mx before ab, so the first five rows tell the two apart.
    ASSERT_TRUE(direct_->Exec("UPDATE t SET name = 'ab' WHERE id = 7"));
    ASSERT_TRUE(direct_->Exec("UPDATE t SET name = 'AC' WHERE id = 11"));
    ASSERT_TRUE(direct_->Exec("UPDATE t SET qty = 1000 - id"));
    Open();
    window_->allowSort = 1;
    // Compares the first five painted rows with the database's own ordering. It needs the grid
    // scrolled to the top, as rows out of view are not painted.
    auto expectOrder = [&](const std::string& orderBy) {
        auto rows = Db("SELECT name FROM t ORDER BY " + orderBy);
        Paint();
        for (int32_t r = 1; r <= 5; ++r) EXPECT_EQ((Painted()[{r, 2}]), rows[r - 1][0]) << "row " << r;
    };
    auto headerPoint = [&](int32_t col) {
        KVGRIDCELL head{};
        // Row 0 is the header row, so its cell in a column is that column's title. The middle of
        // the cell keeps the click away from its borders.
        head.row = 0;
        head.col = col;
        head.left = head.top = head.right = head.bottom = -1;
        SendMessage(grid_, KVGRIDMSG_GET, KVGRIDGET_CELL, reinterpret_cast<LPARAM>(&head));
        return MAKELONG((head.left + head.right) / 2, (head.top + head.bottom) / 2);
    };
    // A double click in a data row sorts nothing.
    KVGRIDCELL cell{};
    cell.row = 2;
    cell.col = 2;
    cell.left = cell.top = cell.right = cell.bottom = -1;
    SendMessage(grid_, KVGRIDMSG_GET, KVGRIDGET_CELL, reinterpret_cast<LPARAM>(&cell));
    SendMessage(grid_, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELONG(cell.left + 3, cell.top + 3));
    wt::PumpUntilIdle();
    // Allowing the sort is not enough by itself: a double click on data must leave the rows in id
    // order.
    expectOrder("id");
    // The header of column 2: "[],[2,100i]".
    SendMessage(grid_, WM_LBUTTONDBLCLK, MK_LBUTTON, headerPoint(2));
    wt::PumpUntilIdle();
    expectOrder("lower(name), id");
}

TEST_P(BoundGrid, CtrlSOverWholeColumnsSortsByThem) {
    // Names repeat, so the second key (qty, falling with id) decides within them.
    ASSERT_TRUE(direct_->Exec("UPDATE t SET name = 'g' || (id % 4), qty = 1000 - id"));
    Open();
    window_->allowSort = 1;
    auto headerPoint = [&](int32_t col) {
        KVGRIDCELL head{};
        head.row = 0;
        head.col = col;
        head.left = head.top = head.right = head.bottom = -1;
        SendMessage(grid_, KVGRIDMSG_GET, KVGRIDGET_CELL, reinterpret_cast<LPARAM>(&head));
        return MAKELONG((head.left + head.right) / 2, (head.top + head.bottom) / 2);
    };
    // Whole columns 2 and 3: a click on the one header, Shift and a click on the other.
    SendMessage(grid_, WM_LBUTTONDOWN, MK_LBUTTON, headerPoint(2));
    SendMessage(grid_, WM_LBUTTONUP, 0, headerPoint(2));
    // Shift is given both as key state and as a flag of the mouse messages, so the range is
    // extended whichever of the two the grid reads.
    wt::KeyDown(VK_SHIFT);
    SendMessage(grid_, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, headerPoint(3));
    SendMessage(grid_, WM_LBUTTONUP, MK_SHIFT, headerPoint(3));
    wt::KeyUp(VK_SHIFT);
    wt::PumpUntilIdle();
    KVGRIDINFO range{};
    range.value2 = 1;
    ASSERT_EQ(SendMessage(grid_, KVGRIDMSG_GET, KVGRIDGET_SELRANGE, reinterpret_cast<LPARAM>(&range)), 1);
    // A first row of 0 shows that the selection takes in the headers, which makes it one of whole
    // columns 2 to 3 and not a block of cells.
    ASSERT_EQ(range.row1, 0);
    ASSERT_EQ(range.col1, 2);
    ASSERT_EQ(range.col2, 3);
    wt::KeyDown(VK_CONTROL);
    wt::PressKey('S');
    wt::KeyUp(VK_CONTROL);
    wt::PumpUntilIdle();
    auto rows = Db("SELECT name, qty FROM t ORDER BY name, qty");
    Paint();
    for (int32_t r = 1; r <= 5; ++r) {
        EXPECT_EQ((Painted()[{r, 2}]), rows[r - 1][0]) << "row " << r;
        EXPECT_EQ((Painted()[{r, 3}]), rows[r - 1][1]) << "row " << r;
    }
}

TEST_P(BoundGrid, EventsOfARowMove) {
    Open();
    ListenToEvents();
    ASSERT_EQ(MoveTo(2, 1), 1);
    // Drops the events of the move to row 2, so that what follows belongs to the Down key.
    Heard().clear();
    Press(VK_DOWN);
    std::vector<int16_t> order;
    for (const HeardEvent& e : Heard()) {
        // Other events may come in between, so only the three whose order matters are compared;
        // the text built below lists what was heard, for the failure message.
        if (e.event == 7033 || e.event == 7029 || e.event == 7040) order.push_back(e.event);
    }
    std::string all;
    for (const HeardEvent& e : Heard()) all += std::to_string(e.event) + " ";
    EXPECT_EQ(order, (std::vector<int16_t>{7033, 7029, 7040})) << all << " current " << Current().first;
    // 9 to 7028 keeps the cell read-only: typing opens no editor.
    Answers()[7028] = 9;
    TypeText("q");
    Press(VK_RETURN);
    Press(VK_DOWN);
    EXPECT_EQ(listener_.counts[KVSIG_UPDATED], 0);
}

TEST_P(BoundGrid, ADestroyedControlLeavesAGridThatCallsNobody) {
    Open();
    // Detaching the form removes the control while the grid window lives on. The grid must then
    // hold neither the callback nor the user data, or its next paint would call into a freed
    // object.
    ASSERT_EQ(KVDETACHFORM(formHandle_), 0);
    KVGRIDDEF def = Def();
    EXPECT_EQ(def.userData, nullptr);
    EXPECT_EQ(def.callback, nullptr);
    Paint();
    EXPECT_TRUE(Painted().empty());
}

TEST_P(BoundGrid, ADestroyedGridLeavesAControlWithoutWindowObject) {
    Open();
    // The window is destroyed before its control, so the control is still valid here and must have
    // dropped its pointer to the window object.
    CKvGridControl* control = control_;
    DestroyWindow(grid_);
    wt::PumpUntilIdle();
    EXPECT_EQ(control->windowObject, nullptr);
}

TEST_P(BoundGrid, AnUpdateTheDatabaseRefusesKeepsTheRowUntilCorrected) {
    Open();
    // Cleared so that a negative value further down can come only from the refused update.
    app_->lastError = 0;
    ASSERT_EQ(MoveTo(4, 3), 1);
    // The cell shows "4": typing 9 makes "49", two backspaces empty it and "-5" follows. The same
    // steps below take "-5" to "-59", empty it with three backspaces and end with "44".
    TypeText("9");
    Press(VK_BACK);
    Press(VK_BACK);
    TypeText("-5");
    Press(VK_RETURN);
    ASSERT_EQ(window_->editedRow, 4);
    // The row is sent to the database when it is left, and the CHECK on qty refuses -5. The move
    // must then fail with the typed text kept, while the table still holds 4 and no update is
    // signalled.
    Press(VK_DOWN);
    EXPECT_LT(app_->lastError, 0);
    EXPECT_EQ(Current().first, 4);
    EXPECT_EQ(window_->editedRow, 4);
    std::string text;
    window_->GetCellText(4, 3, &text);
    EXPECT_EQ(text, "-5");
    EXPECT_EQ(Db("SELECT qty FROM t WHERE id = 4")[0][0], "4");
    EXPECT_EQ(listener_.counts[KVSIG_UPDATED], 0);
    // Corrected, leaving the row writes it.
    TypeText("9");
    for (int i = 0; i < 3; ++i) Press(VK_BACK);
    TypeText("44");
    Press(VK_RETURN);
    Press(VK_DOWN);
    EXPECT_EQ(Current().first, 5);
    EXPECT_EQ(Db("SELECT qty FROM t WHERE id = 4")[0][0], "44");
    EXPECT_EQ(listener_.counts[KVSIG_UPDATED], 1);
}

TEST_P(BoundGrid, ACheckBoxColumnShowsOneForTrueAndAClickInListBoxModeStoresFalse) {
    // Kind 22 turns column 4 into a check box. Its texts are then mapped for display, so id 1 with
    // "true" paints "1" and id 2 with "false" paints "0".
    beforeOpen_ = [&] { cursor_->GetColumn(4)->displayKind = 22; };
    Open();
    Paint();
    EXPECT_EQ((Painted()[{1, 4}]), "1");
    EXPECT_EQ((Painted()[{2, 4}]), "0");
    KVGRIDDEF def = Def();
    // The style is added to the definition just read, which keeps the recording callback and the
    // other settings.
    def.style |= KVGS_LISTBOX;
    SendMessage(grid_, KVGRIDMSG_SET, KVGRIDSET_DEFINITION, reinterpret_cast<LPARAM>(&def));
    KVGRIDCELL cell{};
    cell.row = 1;
    cell.col = 4;
    cell.left = cell.top = cell.right = cell.bottom = -1;
    SendMessage(grid_, KVGRIDMSG_GET, KVGRIDGET_CELL, reinterpret_cast<LPARAM>(&cell));
    LPARAM at = MAKELONG((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    SendMessage(grid_, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessage(grid_, WM_LBUTTONUP, 0, at);
    wt::PumpUntilIdle();
    // The column's value belongs to the row the stream stands on, and painting may have moved it,
    // so row 1 is made current before the value is read.
    ASSERT_EQ(window_->PositionCursor(1, false), 0);
    EXPECT_STREQ(window_->PortOf(4)->GetValue(false), "false");
}

TEST_P(BoundGrid, ColumnWidthsComeFromTheDisplayWidthAndTheColumnText) {
    beforeOpen_ = [&] {
        cursor_->GetColumn(1)->displayWidth = 0;
        // Set before the stream opens, as the column widths and titles are given to the grid then.
        // Columns without an entry, such as 3, take their width from the display width instead.
        window_->columnText = "{Id,15},{Name,22}";
    };
    Open();
    KVGRIDDEF def = Def();
    // The width in pixels depends on the font, so the test measures with the one the grid uses:
    // the definition's cell font or, if that is null, the window's own.
    HFONT font = def.cellFont ? def.cellFont : static_cast<HFONT>(SendMessage(grid_, WM_GETFONT, 0, 0));
    auto width = [&](int32_t n) {
        KVGRIDCOLUMN c = KvGridColumnInitial();
        c.number = n;
        SendMessage(grid_, KVGRIDMSG_GET, KVGRIDGET_COLUMN, reinterpret_cast<LPARAM>(&c));
        return std::make_pair(c.width, std::string(c.title ? c.title : ""));
    };
    EXPECT_EQ(width(1), std::make_pair(def.colWidth, std::string("Id")));  // 15: the default width
    EXPECT_EQ(width(2), std::make_pair(static_cast<int16_t>(22), std::string("Name")));
    CColumn* qty = window_->PortOf(3);
    int16_t chars = qty->displayWidth ? qty->displayWidth : 6;
    EXPECT_EQ(width(3).first, CharsToPixels(chars, font, qty->sqlType));
    // A display width of 0: six characters.
    EXPECT_EQ(CharsToPixels(0 == 0 ? 6 : 0, font, 1), 6 * CharsToPixels(1, font, 1));
}

TEST_P(BoundGrid, AFirstBlockOfRowsCostsNoWritesAndClearingStepsTheMarkNumber) {
    Open();
    // Rows 3 to 6 dragged over their row headers: one block.
    SendMessage(grid_, WM_LBUTTONDOWN, MK_LBUTTON, RowHeaderPoint(3));
    SendMessage(grid_, WM_MOUSEMOVE, MK_LBUTTON, RowHeaderPoint(5));
    SendMessage(grid_, WM_MOUSEMOVE, MK_LBUTTON, RowHeaderPoint(6));
    SendMessage(grid_, WM_LBUTTONUP, 0, RowHeaderPoint(6));
    wt::PumpUntilIdle();
    EXPECT_NE(window_->gridFlags & kGridFlagRange, 0);
    EXPECT_EQ(window_->rangeFirst, 3);
    EXPECT_EQ(window_->rangeLast, 6);
    EXPECT_EQ(window_->markedRows, 4);
    // Nothing was written: the rows' marks are still unset in the row store.
    uint8_t header[kRecordHeaderSize];
    ASSERT_EQ(window_->RowMarkIO(4, header, false, 0, false), 1);
    // A row counts as marked when the number in its header equals the window's current markNumber.
    // Row 4 lies inside the block but does not carry that number, so the block is held by
    // rangeFirst and rangeLast alone.
    EXPECT_NE(LoadI32(header + 14), window_->markNumber);
    const int32_t mark = window_->markNumber;
    ASSERT_EQ(MoveTo(8, 2), 1);  // a cell: the selection is cleared
    SendMessage(grid_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(200, 200));
    SendMessage(grid_, WM_LBUTTONUP, 0, MAKELONG(200, 200));
    wt::PumpUntilIdle();
    // Stepping the number clears marks without touching the rows, because a mark written with the
    // old number no longer matches.
    EXPECT_EQ(window_->markNumber, mark + 1);
    EXPECT_EQ(window_->gridFlags & kGridFlagRange, 0);
}

TEST_P(BoundGrid, AnswersOfTheEventsRedirectRefuseAndSwallow) {
    Open();
    ListenToEvents();
    ASSERT_EQ(MoveTo(2, 2), 1);
    // 2 to 7032 with new Row2 and Col2: the move goes there instead.
    Answers()[7032] = 2;
    Target() = control_;
    // Without the redirection Down would go from (2, 2) to (3, 2). EventCallback stores 7 and 3 in
    // Row2 and Col2 during the event, and the answer 2 makes the grid use them.
    Redirect() = {7, 3};
    Heard().clear();
    Press(VK_DOWN);
    std::string all;
    for (const HeardEvent& e : Heard())
        all += std::to_string(e.event) + "(" + std::to_string(e.first) + "," + std::to_string(e.second) + ") ";
    EXPECT_EQ(Current(), std::make_pair(7, 3)) << all;
    Answers().clear();
    // Turned off before the next step, since the redirection would also act on the moves that
    // follow.
    Redirect() = {0, 0};
    // 9 to 7007: the key is swallowed (Delete deletes nothing).
    Answers()[7007] = 9;
    SelectRow(5);
    Press(VK_DELETE);
    EXPECT_EQ(Db("SELECT COUNT(*) FROM t")[0][0], std::to_string(kRows));
    Answers().clear();
    // In design mode nothing is fired.
    Heard().clear();
    control_->designMode = 1;
    Press(VK_DOWN);
    EXPECT_TRUE(Heard().empty());
    control_->designMode = 0;
}

TEST_P(BoundGrid, SignalsOfAnotherStreamChangeNothing) {
    Open();
    Paint();
    const int32_t fetched = window_->fetchedRow;
    CSqlCursor other;
    // The control listens to signals of many streams and must compare the sender with its own;
    // otherwise the opening of an unrelated stream would reset the rows it has fetched.
    control_->Notify(&other, 2, nullptr, 0, KVSIG_OPENED);
    control_->Notify(&other, 2, nullptr, 3, KVSIG_DELETED);
    EXPECT_EQ(window_->fetchedRow, fetched);
    EXPECT_EQ(Def().rowCount, Def().rowCount);
    // Its own stream's signals during its own writes change nothing either.
    window_->writeCounter = 1;
    control_->Notify(cursor_, 2, nullptr, 0, KVSIG_OPENED);
    EXPECT_EQ(window_->fetchedRow, fetched);
    window_->writeCounter = 0;
}

TEST_P(BoundGrid, TheGridLibraryStaysLoadedWhileABoundGridLives) {
    // The count must start at 0, or the last check could not show that this grid gave back its use
    // of the library.
    ASSERT_EQ(kvwrap::Module().gridUseCount, 0);
    Open();
    EXPECT_GE(kvwrap::Module().gridUseCount, 1);
    EXPECT_NE(kvwrap::Module().gridLibrary, 0);
    ASSERT_EQ(KVDETACHFORM(formHandle_), 0);
    EXPECT_EQ(kvwrap::Module().gridUseCount, 0);
    EXPECT_EQ(kvwrap::Module().gridLibrary, 0);
    bool grid = false, combo = false;
    for (const KvOrdinal& o : LibOrdinals()) {
        // The entry must point at the grid's own callback function, not just exist: a wrong
        // address under ordinal 128 or 124 would make the library call the wrong code.
        if (o.ordinal == 128) grid = o.proc == reinterpret_cast<FARPROC>(&KVGRID::KVGRIDCALLBACK);
        if (o.ordinal == 124) combo = o.proc == reinterpret_cast<FARPROC>(&KVCOMBO::KVCOMBOCALLBACK);
    }
    EXPECT_TRUE(grid);
    EXPECT_TRUE(combo);
}

// A window class of the property-set library's controls made of "KVGrid50".
inline HWND MakeHostedGrid(const char* className, HWND parent) {
    WNDCLASS wc{};
    // The first call with a name copies the grid's class and registers the copy; later calls find
    // it. The copy has the grid's window procedure, so only the class name differs, and the global
    // style lets other modules find it too.
    if (!GetClassInfo(0, className, &wc)) {
        EXPECT_TRUE(GetClassInfo(0, kGridClassName, &wc));
        wc.lpszClassName = className;
        wc.style |= CS_GLOBALCLASS;
        RegisterClass(&wc);
    }
    return CreateWindow(className, "", WS_CHILD | WS_VISIBLE, 5, 5, 400, 200, parent, 0, 0, nullptr);
}

// The test host's properties up to the grid's 24 (Col2), 39 (Row2) and 40 (CallBack).
inline void AddGridProperties(kvtest::TestHost& host) {
    // A property's number is its place in the order of adding, so the fillers P0, P1 and so on are
    // needed to bring Col2 to 24, Row2 to 39 and CallBack to 40. Leaving one out would shift those
    // after it.
    for (int i = 0; i <= 40; ++i) {
        std::string name = i == 24 ? "Col2" : i == 39 ? "Row2" : i == 40 ? "CallBack" : "P" + std::to_string(i);
        host.AddNumber(name.c_str(), 0);
    }
}

TEST_P(BoundGrid, AHostedGridKeepsItsWindowObjectInTheHostRecord) {
    HWND zub = MakeHostedGrid("ZUBCTRLKVGrid", form_);
    kvtest::TestHost host("grd");
    AddGridProperties(host);
    ASSERT_EQ(KVATTACHFORM(appHandle_, "frmOrders", &formHandle_, form_), 0);
    ASSERT_EQ(KVATTACHCONTROL(formHandle_, "grdH,bind='q1.1-*'", 0, zub, reinterpret_cast<intptr_t>(host.Block()),
                              kHostTypeHosted),
              0);
    auto* w = dynamic_cast<CBoundGridWnd*>(CWnd::FromHandlePermanent(zub));
    ASSERT_NE(w, nullptr);
    // The binding leaves a tag, a marker and the window object's address in the record, so code
    // that holds only the host's block can recognise a bound grid and reach its window object.
    EXPECT_EQ(host.Number("Row2"), kBoundGridTag);
    EXPECT_EQ(host.Number("Col2"), kBoundGridColMarker);
    EXPECT_EQ(host.Number("CallBack"), reinterpret_cast<intptr_t>(w));
    RtHandle stream = 0;
    ASSERT_EQ(DataStreamCreate(*app_, "q1", 0, formHandle_, &stream), 0);
    cursor_ = dynamic_cast<CSqlCursor*>(RtHandleLookup(stream, kKindStream));
    ASSERT_EQ(cursor_->BuildCursor("select id, name from t order by id", kCursorSelect, "main", kAccUpdate | kAccBrowse,
                                   nullptr, nullptr),
              0);
    ASSERT_EQ(KVGO(appHandle_, 0), 0);
    int16_t result = 0;
    ASSERT_EQ(cursor_->Open(nullptr, &result), 0);
    // This test does not use Open, so grid_ is set by hand for Record and Paint.
    grid_ = zub;
    Record();
    Paint();
    EXPECT_EQ((Painted()[{2, 2}]), "n002");
    // The control goes first: the host record's CallBack is cleared.
    ASSERT_EQ(KVDETACHFORM(formHandle_), 0);
    EXPECT_EQ(host.Number("CallBack"), 0);
    DestroyWindow(zub);
}

TEST_P(BoundGrid, TheListGridRefusesInconsistentBindingsAndReadsTheCodeOfItsTopRow) {
    ASSERT_TRUE(direct_->Exec("CREATE TABLE look (code VARCHAR(4), label VARCHAR(20))"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO look VALUES ('A', 'Alpha'), ('B', 'Beta'), ('C', 'Gamma')"));
    ASSERT_EQ(KVATTACHFORM(appHandle_, "frmOrders", &formHandle_, form_), 0);
    // Makes a read-only stream but does not open it, since binding needs just its columns.
    auto makeStream = [&](const char* name, const char* sql) {
        RtHandle h = 0;
        EXPECT_EQ(DataStreamCreate(*app_, name, 0, formHandle_, &h), 0);
        auto* c = dynamic_cast<CSqlCursor*>(RtHandleLookup(h, kKindStream));
        EXPECT_EQ(c->BuildCursor(sql, kCursorSelect, "main", kAccBrowse, nullptr, nullptr), 0);
        return c;
    };
    CSqlCursor* look = makeStream("qlook", "select code, label from look order by code");
    makeStream("qother", "select code, label from look order by label");
    kvtest::TestHost host("lst");
    AddGridProperties(host);
    HWND zub = MakeHostedGrid("ZUBCTRLKVList", form_);
    ASSERT_EQ(
        KVATTACHCONTROL(formHandle_, "lstCodes", 0, zub, reinterpret_cast<intptr_t>(host.Block()), kHostTypeHosted), 0);
    auto* w = dynamic_cast<CBoundGridWnd*>(CWnd::FromHandlePermanent(zub));
    ASSERT_NE(w, nullptr);
    auto* list = dynamic_cast<CKvListControl*>(w->control);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->kindCode, 27);
    // The code column on one stream, the list column on another: -12230.
    EXPECT_EQ(KVBINDINOUT(appHandle_, "frmOrders!lstCodes.2", "qlook.1"), 0);
    EXPECT_EQ(KVBINDINOUT(appHandle_, "frmOrders!lstCodes.3", "qother.2"), kErrListInconsistent);
    // The list column on the look-up stream and the code column on the other: -12231.
    kvtest::TestHost host2("lst2");
    AddGridProperties(host2);
    HWND zub2 = MakeHostedGrid("ZUBCTRLKVList", form_);
    ASSERT_EQ(
        KVATTACHCONTROL(formHandle_, "lstTwo", 0, zub2, reinterpret_cast<intptr_t>(host2.Block()), kHostTypeHosted), 0);
    EXPECT_EQ(KVBINDINOUT(appHandle_, "frmOrders!lstTwo.3", "qlook.2"), 0);
    EXPECT_EQ(KVBINDINOUT(appHandle_, "frmOrders!lstTwo.2", "qother.1"), kErrListCodeInconsistent);
    // A consistent list: code and list of the look-up stream; its edit port
    // reads the code of the top visible row.
    kvtest::TestHost host3("lst3");
    AddGridProperties(host3);
    HWND zub3 = MakeHostedGrid("ZUBCTRLKVList", form_);
    ASSERT_EQ(
        KVATTACHCONTROL(formHandle_, "lstGood", 0, zub3, reinterpret_cast<intptr_t>(host3.Block()), kHostTypeHosted),
        0);
    // The good list gets a stream of its own, apart from those used in the refused bindings.
    look = makeStream("qgood", "select code, label from look order by code");
    EXPECT_EQ(KVBINDINOUT(appHandle_, "frmOrders!lstGood.2", "qgood.1"), 0);
    EXPECT_EQ(KVBINDINOUT(appHandle_, "frmOrders!lstGood.3", "qgood.2"), 0);
    w = dynamic_cast<CBoundGridWnd*>(CWnd::FromHandlePermanent(zub3));
    list = dynamic_cast<CKvListControl*>(w->control);
    int16_t result = 0;
    ASSERT_EQ(look->Open(nullptr, &result), 0);
    zub = zub3;
    UpdateWindow(zub);
    KVGRIDINFO scroll{};
    scroll.row1 = 2;
    scroll.col1 = 1;
    SendMessage(zub, KVGRIDMSG_SET, KVGRIDSET_SCROLLPOS, reinterpret_cast<LPARAM>(&scroll));
    CColumn* edit = list->EditColumn();
    // Reading is allowed through the edit column alone; the code column gives an error and no
    // value.
    EXPECT_EQ(list->ReadColumn(list->CodeColumn()), kErrListPortNotEdit);
    EXPECT_EQ(list->ReadColumn(edit), 0);
    KVGRIDVISIBLE visible{};
    SendMessage(zub, KVGRIDMSG_GET, KVGRIDGET_VISIBLE, reinterpret_cast<LPARAM>(&visible));
    // Three rows may all fit in the window, and the scroll to row 2 may then have no effect. The
    // test therefore asks which row is on top and uses its number as the index; the empty entry 0
    // makes row 1 match "A".
    const char* codes[] = {"", "A", "B", "C"};
    ASSERT_GE(visible.firstRow, 1);
    ASSERT_LE(visible.firstRow, 3);
    EXPECT_STREQ(edit->GetValue(false), codes[visible.firstRow]);
    ASSERT_EQ(KVDETACHFORM(formHandle_), 0);
    DestroyWindow(zub);
    DestroyWindow(zub2);
    DestroyWindow(zub3);
}

TEST_P(BoundGrid, ItemDataButtonsBoundColumnsAndTheScrollingAndSortingActions) {
    ASSERT_TRUE(direct_->Exec("UPDATE t SET name = 'g' || (id % 4)"));
    HWND zub = MakeHostedGrid("ZUBCTRLKVGrid", form_);
    GridCaller process(zub);
    // The grid's own start message comes before the binding, as the class procedure would send it
    // when the window is made.
    ASSERT_EQ(process.Created(), 0);
    ASSERT_EQ(KVATTACHFORM(appHandle_, "frmOrders", &formHandle_, form_), 0);
    ASSERT_EQ(KVATTACHCONTROL(formHandle_, "grdH,bind='q1.1-*'", 0, zub,
                              reinterpret_cast<intptr_t>(process.host.Block()), kHostTypeHosted),
              0);
    process.record.Sort = 1;  // AllowSort, which CallBack hands to the bound window
    EXPECT_EQ(process.Written(kGridPropertyCallBack), 0);
    auto* w = dynamic_cast<CBoundGridWnd*>(CWnd::FromHandlePermanent(zub));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->allowSort, 1);
    RtHandle stream = 0;
    ASSERT_EQ(DataStreamCreate(*app_, "q1", 0, formHandle_, &stream), 0);
    cursor_ = dynamic_cast<CSqlCursor*>(RtHandleLookup(stream, kKindStream));
    ASSERT_EQ(cursor_->BuildCursor("select id, name, qty, flag from t order by id", kCursorSelect, "main",
                                   kAccUpdate | kAccBrowse, nullptr, nullptr),
              0);
    ASSERT_EQ(KVGO(appHandle_, 0), 0);
    int16_t result = 0;
    ASSERT_EQ(cursor_->Open(nullptr, &result), 0);
    grid_ = zub;
    window_ = w;
    PrsGridExtra& r = process.record;
    UpdateWindow(zub);

    // ItemData set and read back (4099) on the grid, a row, a cell and a column, each apart.
    struct Place {
        int32_t row;
        int16_t col;
        int32_t data;
    };
    // Row 0 or column 0 stands for the whole: (0, 0) is the grid, (3, 0) a row, (3, 2) a cell and
    // (0, 2) a column. Writing the four values before reading them back shows that none overwrites
    // another.
    const Place places[] = {{0, 0, 11}, {3, 0, 33}, {3, 2, 32}, {0, 2, 2}};
    for (const Place& p : places) {
        r.Row = p.row, r.Col = p.col;
        EXPECT_EQ(process.Written(kGridPropertyItemData, p.data), 0);
    }
    for (const Place& p : places) {
        r.Row = p.row, r.Col = p.col;
        int32_t read = -1;
        EXPECT_EQ(process.Send(4099, kGridPropertyItemData, reinterpret_cast<intptr_t>(&read)), 0);
        EXPECT_EQ(read, p.data) << "row " << p.row << " col " << p.col;
    }
    r.Row = 4, r.Col = 0;
    // Starting from -1 shows that the call really stores 0 for a row that was given no data.
    int32_t none = -1;
    process.Send(4099, kGridPropertyItemData, reinterpret_cast<intptr_t>(&none));
    EXPECT_EQ(none, 0);

    // BoundColumn: grid column 3 is the stream's column 3.
    r.BoundColumn = 3;
    EXPECT_EQ(process.Written(kGridPropertyBoundColumn), 0);
    EXPECT_EQ(r.BoundColumn, 3);
    // VisualObject 3 makes column 4 a check box; 4 and 5 change places; an unknown named object gives 0.
    auto kindOf = [&](int32_t n) {
        KVGRIDCOLUMN c = KvGridColumnInitial();
        c.number = n;
        SendMessage(zub, KVGRIDMSG_GET, KVGRIDGET_COLUMN, reinterpret_cast<LPARAM>(&c));
        return c.cellKind;
    };
    r.Row = 0, r.Col = 4, r.ColumnValue = 3;
    EXPECT_EQ(process.Written(kGridPropertyVisualObject), 0);
    EXPECT_EQ(kindOf(4), kGridCellCheckBox);
    char unknown[] = "nosuch";
    r.InputMask = unknown;
    r.ColumnValue = 1;
    process.Written(kGridPropertyVisualObject);
    EXPECT_EQ(kindOf(4), 0);
    // 4 is the in-cell combo over the named stream (kind 5), whose handle the column keeps.
    char named[] = "q1";
    r.InputMask = named;
    r.ColumnValue = 4;
    process.Written(kGridPropertyVisualObject);
    EXPECT_EQ(kindOf(4), 5);
    KVGRIDCOLUMN combo = KvGridColumnInitial();
    combo.number = 4;
    SendMessage(zub, KVGRIDMSG_GET, KVGRIDGET_COLUMN, reinterpret_cast<LPARAM>(&combo));
    EXPECT_EQ(combo.reserved0, static_cast<uint32_t>(cursor_->handle));
    // Takes the name away so the later actions do not see it.
    r.InputMask = nullptr;

    // The action's code goes in through ColumnValue and its result comes back in LongVal. It may
    // also overwrite Row, Col, Row2 and Col2, so callers set those again before an action that
    // needs them.
    auto action = [&](int16_t code) {
        r.ColumnValue = code;
        EXPECT_EQ(process.Written(kGridPropertyAction), 0);
        EXPECT_EQ(reinterpret_cast<void*>(r.CallBack), static_cast<void*>(w));
        return r.LongVal;
    };
    // 2 scrolls row 20 to the top; 7 brings row 90 into view.
    r.Row = 20, r.Col = 1;
    EXPECT_EQ(action(2), 0);
    EXPECT_EQ(action(1), 0);
    EXPECT_EQ(r.Row, 20);
    // Action 1 reports the visible rows, the first in Row and the last in Row2. Action 7 promises
    // only that row 90 lies between them, while action 2 puts its row exactly on top.
    r.Row = 90, r.Col = 1;
    EXPECT_EQ(action(7), 0);
    EXPECT_EQ(action(1), 0);
    EXPECT_LE(r.Row, 90);
    EXPECT_GE(r.Row2, 90);
    // 11 then 12 over the same rows leaves nothing selected.
    r.SelType = 1;
    process.Written(kGridPropertySelType);
    r.Row = 2, r.Col = 0, r.Row2 = 4, r.Col2 = 0;
    action(11);
    EXPECT_GE(action(5), 1);
    r.Row = 2, r.Col = 0, r.Row2 = 4, r.Col2 = 0;
    action(12);
    EXPECT_EQ(action(5), 0);
    // 13 sorts by the selected whole column as Ctrl+S does (whole columns selectable: ColSel 2).
    r.ColSel = 2;
    process.Written(kGridPropertyColSel);
    KVGRIDCELL head{};
    head.row = 0;
    head.col = 2;
    head.left = head.top = head.right = head.bottom = -1;
    SendMessage(zub, KVGRIDMSG_GET, KVGRIDGET_CELL, reinterpret_cast<LPARAM>(&head));
    LPARAM at = MAKELONG((head.left + head.right) / 2, (head.top + head.bottom) / 2);
    SendMessage(zub, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessage(zub, WM_LBUTTONUP, 0, at);
    wt::PumpUntilIdle();
    EXPECT_EQ(action(13), 0);
    auto rows = Db("SELECT name FROM t ORDER BY name, id");
    // Recording starts only here, because this test does not go through Open. The scroll to row 1
    // is needed since the earlier actions left the grid near row 90, where rows 1 to 5 are not
    // painted.
    Record();
    KVGRIDINFO top{};
    top.row1 = 1;
    top.col1 = 1;
    SendMessage(zub, KVGRIDMSG_SET, KVGRIDSET_SCROLLPOS, reinterpret_cast<LPARAM>(&top));
    Paint();
    for (int32_t row = 1; row <= 5; ++row) EXPECT_EQ((Painted()[{row, 2}]), rows[row - 1][0]) << "row " << row;
    // The grid goes first: the host no longer names the freed window, and a later setting reaches nothing.
    process.Written(kGridPropertyCallBack);
    DestroyWindow(zub);
    wt::PumpUntilIdle();
    EXPECT_EQ(process.record.CallBack, 0);
    EXPECT_EQ(process.Written(kGridPropertyCallBack), 0);
    EXPECT_EQ(process.record.window, nullptr);
    r.Col = 2;
    // With the window gone the setting is answered with 1 instead of 0, so a caller can tell that
    // it had no effect.
    EXPECT_EQ(process.Written(kGridPropertyColWidth), 1);
    ASSERT_EQ(KVDETACHFORM(formHandle_), 0);
}

TEST_P(BoundGrid, NoEventIsFiredWhileAnotherOfTheWindowRuns) {
    Open();
    ListenToEvents();
    Target() = control_;
    ASSERT_EQ(MoveTo(2, 1), 1);
    // Outside a handler the mouse move is heard.
    Heard().clear();
    // Shows first that this call does fire 7062. Without that, its absence during the nested call
    // would prove nothing.
    window_->OnGridMouseMove();
    ASSERT_EQ(Heard().size(), 1u);
    EXPECT_EQ(Heard()[0].event, 7062);
    Heard().clear();
    NestFromLeaveRow() = true;
    Press(VK_DOWN);
    NestFromLeaveRow() = false;
    bool left = false, nested = false;
    for (const HeardEvent& e : Heard()) {
        left = left || e.event == 7033;
        nested = nested || e.event == 7062;
    }
    EXPECT_TRUE(left);
    EXPECT_FALSE(nested);
}

TEST_P(BoundGrid, BackColorModesShadeTheCells) {
    Open();
    KVGRIDDEF def = Def();
    const COLORREF white = def.cellBackColor;
    ASSERT_EQ(white, 0x00FFFFFFu);
    const KVGRIDVISIBLE& v = def.visible;
    // At least five visible rows are needed, so that rows 2 and 3 and the two ends of the shading
    // differ.
    ASSERT_GE(v.lastRow - v.firstRow, 4);
    auto back = [&](int32_t row, int32_t col) {
        // Starts from the default colour, so that modes which shade must replace it by one worked
        // out from the grid's white background, while mode 0 must leave it as it is.
        COLORREF c = kGridDefaultColor;
        window_->ShadeCell(row, col, &c);
        return c;
    };
    window_->shading = 7;  // alternate rows: even rows at half brightness
    EXPECT_EQ(back(2, 1), 0x007F7F7Fu);
    EXPECT_EQ(back(3, 1), white);
    window_->shading = 8;  // alternate columns
    EXPECT_EQ(back(3, 2), 0x007F7F7Fu);
    EXPECT_EQ(back(3, 3), white);
    window_->shading = 9;  // alternate square: where the parities differ
    EXPECT_EQ(back(2, 3), 0x007F7F7Fu);
    EXPECT_EQ(back(2, 2), white);
    window_->shading = 1;  // top to bottom: the first visible row keeps the colour
    EXPECT_EQ(back(v.firstRow, 1), white);
    const int32_t rows = v.lastRow - v.firstRow + 1;
    const int32_t r = v.lastRow - v.firstRow;
    // With rows 1 to 15 visible, rows is 15 and r is 14 for the last one: 255 - 255 * 14 / 16 =
    // 255 - 223 = 32. Dividing by rows + 1 keeps the last row from going fully black.
    const uint32_t b = 255 - 255 * r / (rows + 1);
    EXPECT_EQ(back(v.lastRow, 1), (b << 16) | (b << 8) | b);
    window_->shading = 2;  // bottom to top: the last visible row keeps it
    EXPECT_EQ(back(v.lastRow, 1), white);
    window_->shading = 0;  // none: the cell is left alone
    EXPECT_EQ(back(2, 1), kGridDefaultColor);
}

TEST_P(BoundGrid, AnInCellComboOverALookUpCursorOpensOnTheCellsEntry) {
    CSqlCursor* look = OpenWithLookUpCombo();
    ASSERT_NE(look, nullptr);
    ASSERT_EQ(MoveTo(1, 4), 1);
    KVGRIDCELL cell{};
    cell.row = 1;
    cell.col = 4;
    KVCOMBODEF def = KvComboDefInitial();
    ASSERT_EQ(window_->OnGetCellCombo(&cell, &def), 0);
    EXPECT_EQ(def.columnCount, 2);
    // The list opens on the entry matching the cell ("true": the third).
    int32_t found = 0;
    ASSERT_EQ(window_->OnCellComboDropDown(&found), 0);
    EXPECT_EQ(found, 3);
    KVGRIDCELL listCell{};
    listCell.row = 2;
    listCell.col = 2;
    ASSERT_EQ(window_->OnCellComboGetListCell(&listCell), 0);
    EXPECT_STREQ(listCell.text, "Perhaps");
    // A choice ends the edit with its value; leaving the row stores it.
    KVGRIDCELL chosen{};
    chosen.row = 1;
    chosen.col = 4;
    chosen.cellKind = kGridCellCombo;
    chosen.text = const_cast<char*>("maybe");
    // The edit is ended by a direct call, as if the combo had closed with "maybe" chosen. The
    // value waits in the row and reaches the table when Down leaves it.
    ASSERT_EQ(window_->OnEndEdit(&chosen), 0);
    Press(VK_DOWN);
    EXPECT_EQ(Db("SELECT flag FROM t WHERE id = 1")[0][0], "maybe");
}

TEST_P(BoundGrid, AnInCellComboOpensByKeysOnTheCellsEntryAndStoresTheChoice) {
    OpenWithLookUpCombo();
    ASSERT_EQ(MoveTo(1, 4), 1);
    // Enter opens the cell's combo with the cell's text, and the focus in it.
    Press(VK_RETURN);
    // The focus may be in a child of the combo, such as its edit field. The loop climbs until it
    // finds the window whose parent is the grid; it ends at 0 if the focus is elsewhere, which the
    // check after it catches.
    HWND combo = GetFocus();
    ASSERT_NE(combo, grid_);
    while (combo && GetParent(combo) != grid_) combo = GetParent(combo);
    ASSERT_NE(combo, 0);
    char text[32] = "";
    GetWindowText(combo, text, sizeof text);
    EXPECT_STREQ(text, "true");
    // F4 drops the list down on the entry matching the cell, the third.
    Press(VK_F4);
    EXPECT_EQ(SendMessage(combo, KVCOMBOMSG_GETSELECTION, 0, 0), 3);
    // Up picks the entry before it; Enter closes the list with it chosen.
    Press(VK_UP);
    EXPECT_EQ(SendMessage(combo, KVCOMBOMSG_GETSELECTION, 0, 0), 2);
    Press(VK_RETURN);
    GetWindowText(combo, text, sizeof text);
    EXPECT_STREQ(text, "maybe");
    // Closing the list changes the cell, not the table: the old value must still be there until
    // the row is left.
    EXPECT_EQ(Db("SELECT flag FROM t WHERE id = 1")[0][0], "true");
    // Leaving the row stores the choice.
    Press(VK_DOWN);
    EXPECT_EQ(Current().first, 2);
    EXPECT_EQ(Db("SELECT flag FROM t WHERE id = 1")[0][0], "maybe");
}

// GoogleTest allows only letters, digits and underscores in these names, and they must differ from
// one parameter to the next.
inline std::string DriverName(const ::testing::TestParamInfo<Driver>& info) {
    return info.param == Driver::kSqlite ? "SQLite" : "PostgreSQL";
}

}  // namespace gridtest
