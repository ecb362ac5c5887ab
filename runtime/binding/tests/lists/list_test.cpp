// List boxes and combo boxes of a stand-in form over a look-up table of the
// SQLite3 ODBC driver: the fill when the look-up stream opens (again), the
// items that follow deletions and updates, selection by code, picked rows,
// the combo's rows and a fill over a value cut short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application.h"
#include "column.h"
#include "cursor.h"
#include "entry_layer.h"
#include "kvlib/app.h"
#include "kvlib/database.h"
#include "kvlib/forms.h"
#include "kvlib/hostctl.h"
#include "kvlib/streams.h"
#include "kvrttest/run_app.h"
#include "kvtest/env.h"
#include "kvtest/odbc.h"
#include "list_controls.h"
#include "rt_form.h"
#include "rt_registry.h"
#include "vbhost/vbhost.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

constexpr LRESULT kNone = -1;  // LB_ERR and CB_ERR
// The event callback captures nothing and reaches the fixture's events_ through this pointer. It
// is null outside a running test, and events that come then are dropped.
std::vector<int16_t>* gEvents = nullptr;

// The tests build up in one order: AttachForm, Add, Scan, then Stream for each name used in the
// tags, and KVGO to bind the controls to the streams. Only after that is a stream opened, since
// the open is what fills the list.
class ListControls : public kvtest::SandboxTest {
protected:
    void SetUp() override {
        direct_ = std::make_unique<kvtest::OdbcConnection>(db_.ConnectString());
        ASSERT_TRUE(direct_->Exec("CREATE TABLE codes (code CHAR(2) PRIMARY KEY, label VARCHAR(12))"));
        for (const char* row : {"('A', 'Alpha')", "('B', 'Bravo')", "('C', 'Charlie')", "('D', 'Delta')"}) {
            ASSERT_TRUE(direct_->Exec(std::string("INSERT INTO codes VALUES ") + row));
        }
        ASSERT_TRUE(direct_->Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, code CHAR(2))"));
        // Row 1 holds a code of the look-up table, third in code order and so item 2 of a list.
        // Row 2 holds "Z", which is in no look-up row.
        ASSERT_TRUE(direct_->Exec("INSERT INTO t VALUES (1, 'C'), (2, 'Z')"));
        app_ = rttest::ConnectRunApp(db_.ConnectString(), &appHandle_);
        ASSERT_NE(app_, nullptr);
        window_ = vbhost::MakeForm("Lists", 0, 0, 400, 300);
        ShowWindow(window_, SW_SHOW);
        gEvents = &events_;
    }
    void TearDown() override {
        // Cleared first, so that events fired while the application disconnects are not collected.
        gEvents = nullptr;
        if (RtHandle app = KVGETAPPHAND()) KVDISCONNECT(app);
        if (IsWindow(window_)) DestroyWindow(window_);
        direct_.reset();
        EXPECT_EQ(vbhost::LiveStrings(), 0);
    }

    // A control of `cls` with `tag` on the form; the form attached.
    HWND Add(const char* cls, const char* tag, int x = 10, int y = 10, int cx = 120, int cy = 80) {
        // Gives back the window and not the control's handle. A test that needs the handle to set
        // properties calls vbhost::AddControl itself.
        return vbhost::WindowOf(vbhost::AddControl(window_, cls, tag, x, y, cx, cy));
    }
    // The form is attached before its controls are made; the scan of a
    // Visual Basic form then attaches them through the host.
    void AttachForm() { EXPECT_EQ(KVATTACHFORM(appHandle_, "frmLists", &form_, window_), 0); }
    void Scan() { EXPECT_EQ(KVSCANFORMFORVBX(form_, window_), 0); }
    // Creates a stream on the form and gives it its SELECT. The name is what a tag refers to:
    // "look.2" is column 2 of the stream "look". Failures are only reported here, so the result
    // may be null.
    CSqlCursor* Stream(const char* name, const char* sql, uint32_t access) {
        RtHandle stream = 0;
        EXPECT_EQ(DataStreamCreate(*app_, name, 0, form_, &stream), 0);
        auto* cursor = dynamic_cast<CSqlCursor*>(RtHandleLookup(stream, kKindStream));
        EXPECT_NE(cursor, nullptr);
        if (cursor) {
            EXPECT_EQ(cursor->BuildCursor(sql, kCursorSelect, "main", access, nullptr, nullptr), 0);
        }
        return cursor;
    }
    // Returns the action's error code, 0 for success, and drops the separate result value. For a
    // fetch, lParam is the record number and wParam says how to count it, as in Act(look,
    // KVACT_FETCH, 2, kFetchAbsolute).
    static int16_t Act(CSqlCursor* s, int16_t code, int32_t lParam = 0, int16_t wParam = 0) {
        int32_t result = 0;
        return s->Act(code, nullptr, &result, lParam, wParam);
    }
    // Finds a control by the name that starts its tag, such as "lstCode". Null if there is no such
    // form or control, or if the control is not a T.
    template <typename T>
    T* ControlOf(const char* name) {
        CRtForm* form = dynamic_cast<CRtForm*>(RtHandleLookup(form_, kKindForm));
        return form ? dynamic_cast<T*>(form->FindControl(name)) : nullptr;
    }
    // Asks the list window itself, so that the tests compare what is on the screen and not what
    // the control believes. It uses list box messages and does not work for a combo box.
    static std::vector<std::string> Items(HWND list) {
        std::vector<std::string> items;
        auto count = SendMessage(list, LB_GETCOUNT, 0, 0);
        for (int i = 0; i < count; ++i) {
            char text[64] = "";
            SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            items.emplace_back(text);
        }
        return items;
    }
    static std::string Text(HWND w) {
        char text[64] = "";
        GetWindowText(w, text, sizeof text);
        return text;
    }

    // The order of these members counts: they are destroyed from the last to the first, so the
    // ODBC setup and the database outlive the connection that uses them.
    kvtest::OdbcSetup setup_;
    kvtest::SqliteDb db_;
    std::unique_ptr<kvtest::OdbcConnection> direct_;
    RtHandle appHandle_ = 0;
    RtHandle form_ = 0;
    CRtApplication* app_ = nullptr;
    HWND window_ = 0;
    std::vector<int16_t> events_;
};

// The sort order ties the numbers in the tests together: record n of the stream is item n - 1 of a
// freshly filled list, so "Charlie" is record 3 and item 2.
constexpr char kLookup[] = "select code, label from codes order by code";
// The three bound ports in order: the column shown in the list, the column with its code, and the
// column whose value is edited. The list shows labels, while q1 holds codes.
constexpr char kListTag[] = "lstCode,bind='look.2,look.1,q1.2'";

TEST_F(ListControls, EveryOpenRefillsAndLeavesTheCursorOnRowOneOrClosed) {
    struct Case {
        uint32_t access;
        bool staysOpen;
    };
    // With kAccBrowse the stream stays open on its first record after the fill. Without it the
    // stream is closed again, but the list is filled all the same.
    for (const Case& c : {Case{kAccBrowse, true}, Case{0, false}}) {
        SCOPED_TRACE(c.access);
        AttachForm();
        HWND list = Add("ThunderListBox", kListTag);
        Scan();
        CSqlCursor* look = Stream("look", kLookup, c.access);
        Stream("q1", "select id, code from t order by id", kAccUpdate);
        ASSERT_EQ(KVGO(appHandle_, 0), 0);
        for (int open = 0; open < 2; ++open) {
            int16_t result = 0;
            look->Open(nullptr, &result);
            EXPECT_EQ(Items(list), (std::vector<std::string>{"Alpha", "Bravo", "Charlie", "Delta"}));
            EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 0);
            // Each item carries the number of its record as item data: item 0 holds 1 and item 3
            // holds 4.
            for (int i = 0; i < 4; ++i) EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0), i + 1);
            EXPECT_EQ(look->IsOpen(), c.staysOpen);
            if (c.staysOpen) {
                EXPECT_EQ(look->currentRecord, 1);
            }
            // The next open starts afresh from a list that was changed meanwhile.
            SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("stale"));
            // Only the browsing stream is still open here; the other one was closed by its own
            // open.
            if (look->IsOpen()) Act(look, KVACT_CLOSE);
        }
        ASSERT_EQ(KVDETACHFORM(form_), 0);
        // The next pass makes a new list box with the same tag on the same form window. The old
        // one has to go, or the scan would meet both.
        DestroyWindow(list);
    }
}

TEST_F(ListControls, ADeletedOrUpdatedRecordChangesExactlyItsItem) {
    AttachForm();
    HWND list = Add("ThunderListBox", kListTag);
    Scan();
    CSqlCursor* look = Stream("look", kLookup, kAccBrowse | kAccUpdate | kAccDelete);
    ASSERT_EQ(KVGO(appHandle_, 0), 0);
    int16_t result = 0;
    ASSERT_EQ(look->Open(nullptr, &result), 0);
    ASSERT_EQ(Act(look, KVACT_FETCH, 2, kFetchAbsolute), 0);
    ASSERT_EQ(Act(look, KVACT_DELETE), 0);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"Alpha", "Charlie", "Delta"}));
    // Record 3 is still "Charlie": deleting record 2 did not renumber those after it. In the list
    // it has moved up to item 1, so from here on item and record numbers no longer differ by one.
    ASSERT_EQ(Act(look, KVACT_FETCH, 3, kFetchAbsolute), 0);
    look->GetColumn(2)->SetValue("Charles", 0);
    look->GetColumn(2)->columnFlags |= kColChanged;
    // The update reads the row from its bound controls: the list's own
    // columns give no value, so the stream's column is changed directly.
    ASSERT_EQ(Act(look, KVACT_UPDATE_CURRENT), 0) << "update";
    std::vector<std::string> items = Items(list);
    // The new text goes in as the window sorts: at the end of this one.
    EXPECT_EQ(items, (std::vector<std::string>{"Alpha", "Delta", "Charles"}));
    auto* control = ControlOf<CListBoxControl>("lstCode");
    ASSERT_NE(control, nullptr);
    // Four rows less the deleted one. The update took an item out and put one in, which leaves the
    // count as it was.
    EXPECT_EQ(control->rowCount, 3);
}

TEST_F(ListControls, TheEditValueSelectsTheItemOfItsCodeOrNothing) {
    AttachForm();
    HWND list = Add("ThunderListBox", kListTag, 10, 10);
    // A look-up column feeds one control: the combo has a stream of its own.
    HWND combo = Add("ThunderComboBox", "cboCode,bind='look2.2,look2.1,q1.3'", 150, 10, 120, 24);
    Scan();
    CSqlCursor* look = Stream("look", kLookup, kAccBrowse);
    CSqlCursor* look2 = Stream("look2", kLookup, kAccBrowse);
    // The code is selected twice, so that each control has an edit column of its own: q1.2 for the
    // list and q1.3 for the combo.
    CSqlCursor* q1 = Stream("q1", "select id, code, code from t order by id", kAccUpdate);
    ASSERT_EQ(KVGO(appHandle_, 0), 0);
    int16_t result = 0;
    // Both look-up streams are opened before q1, so the items are there when the first code
    // arrives and has to be matched.
    ASSERT_EQ(look->Open(nullptr, &result), 0);
    ASSERT_EQ(look2->Open(nullptr, &result), 0);
    ASSERT_EQ(q1->Open(nullptr, &result), 0);
    // Record 1 of q1 holds "C", the third code, which is item 2 in both controls.
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Text(combo), "Charlie");
    // "Z" is no code: nothing selected, and the combo shows the value.
    ASSERT_EQ(Act(q1, KVACT_FETCH, 2, kFetchAbsolute), 0);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), kNone);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), kNone);
    EXPECT_EQ(Text(combo), "Z");
    // The list and code ports give no value of their own.
    auto* control = ControlOf<CListBoxControl>("lstCode");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->ReadColumn(control->GetColumn(1)), -10942);
    EXPECT_EQ(control->ReadColumn(control->GetColumn(2)), -10942);
}

TEST_F(ListControls, SetCurrentRowSelectsOnlyRowsOfTheList) {
    AttachForm();
    HWND list = Add("ThunderListBox", kListTag);
    Scan();
    CSqlCursor* look = Stream("look", kLookup, kAccBrowse);
    ASSERT_EQ(KVGO(appHandle_, 0), 0);
    int16_t result = 0;
    ASSERT_EQ(look->Open(nullptr, &result), 0);
    auto* control = ControlOf<CListBoxControl>("lstCode");
    ASSERT_NE(control, nullptr);
    struct Case {
        int32_t record;
        LRESULT selected;
        int32_t current;
    };
    // The cases build on each other. Record 3 selects item 2 and moves the stream there; 0 and 5
    // lie outside the records 1 to 4, so they clear the selection and leave the stream on 3;
    // record 1 then moves it again.
    for (const Case& c : {Case{3, 2, 3}, Case{0, kNone, 3}, Case{5, kNone, 3}, Case{1, 0, 1}}) {
        SCOPED_TRACE(c.record);
        // The result is 0 for a row outside the list too, so it does not tell whether something
        // was selected.
        EXPECT_EQ(control->SetCurrentRow(c.record), 0);
        EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), c.selected);
        // A row that was selected was picked: the stream went to it.
        EXPECT_EQ(look->currentRecord, c.current);
    }
}

TEST_F(ListControls, APickedRowIsFetchedAndFiresRowSelectUnderItsModeBit) {
    AttachForm();
    HWND list = Add("ThunderListBox", kListTag);
    Scan();
    CSqlCursor* look = Stream("look", kLookup, kAccBrowse);
    ASSERT_EQ(KVGO(appHandle_, 0), 0);
    int16_t result = 0;
    ASSERT_EQ(look->Open(nullptr, &result), 0);
    look->hostType = 0;
    look->eventCallback = [](int16_t event, int32_t, int32_t, KVGENEVENT*) {
        // Every action also ends with its after-action event (7058).
        if (gEvents && event != 7058) gEvents->push_back(event);
    };
    auto* control = ControlOf<CListBoxControl>("lstCode");
    ASSERT_NE(control, nullptr);
    // The user picks the fourth row.
    RECT item{};
    // The click goes to a point just inside the fourth item's rectangle, so it does not depend on
    // the height of the font.
    SendMessage(list, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&item));
    POINT at = win::test::ClientPoint(list, item.left + 5, item.top + 2);
    win::test::Click(at);
    win::test::PumpUntilIdle();
    ASSERT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 3);
    // The notification is delivered by hand under the control's full name, form and control joined
    // by "!". Code 100 makes the control fetch the record of the selected item, here item 3 and so
    // record 4.
    EXPECT_EQ(KVTRIGGER(appHandle_, "frmLists!lstCode", 0, 0, 100), 0);
    EXPECT_EQ(look->currentRecord, 4);
    EXPECT_STREQ(look->GetColumn(1)->GetValue(false), "D");
    // The pick moved the stream, but the row-select event stays silent as long as its bit in
    // accessMode is not set.
    EXPECT_TRUE(events_.empty());
    // Other codes do nothing.
    EXPECT_EQ(control->Trigger(0, 0, 101), 0);
    // With the row-select bit the host hears of it.
    look->accessMode |= 0x00400000;
    // Setting the selection by message sends no notification by itself, so the trigger has to
    // follow. Item 1 leads to record 2.
    SendMessage(list, LB_SETCURSEL, 1, 0);
    EXPECT_EQ(control->Trigger(0, 0, 100), 0);
    EXPECT_EQ(look->currentRecord, 2);
    EXPECT_EQ(events_, (std::vector<int16_t>{7049}));
}

TEST_F(ListControls, AKvComboTakesItsRowsAndEditPartFromItsHost) {
    struct Case {
        int16_t listRows;
        bool editPart;
        int16_t rows;
    };
    // Measured once through the first combo and used for the later ones, which assumes that they
    // have the same font.
    int16_t fontHeight = 0;
    // Of the row counts the host gives, 60 and 0 both end as 4 rows, while 7 without an edit part
    // ends as 8.
    for (const Case& c : {Case{60, true, 4}, Case{7, false, 8}, Case{0, true, 4}}) {
        SCOPED_TRACE(c.listRows);
        AttachForm();
        intptr_t host = vbhost::AddControl(window_, "ThunderKVCombo", "cboKv", 10, 10, 120, 24);
        int16_t rows = c.listRows;
        int16_t edit = c.editPart ? -1 : 0;
        // Rows and edit part are set before the scan, because the control made by the scan takes
        // them from its host then. No stream and no KVGO are needed for that.
        VbControlCall(kVbSetProperty, host, 23, rows, 0);
        VbControlCall(kVbSetProperty, host, 21, edit, 0);
        Scan();
        auto* combo = ControlOf<CComboBoxControl>("cboKv");
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->listRows, c.rows);
        EXPECT_EQ(combo->editPart, c.editPart ? -1 : 0);
        if (!fontHeight) combo->TextWidth("ABM", &fontHeight);
        RECT r{};
        GetWindowRect(vbhost::WindowOf(host), &r);
        // The window is one line higher than its rows: 5 font heights for 4 rows, 9 for 8.
        EXPECT_EQ(r.bottom - r.top, (c.rows + 1) * fontHeight);
        ASSERT_EQ(KVDETACHFORM(form_), 0);
        DestroyWindow(vbhost::WindowOf(host));
    }
    // A height of 0 would make the comparisons above meaningless, so it is ruled out here.
    EXPECT_GT(fontHeight, 0);
}

TEST_F(ListControls, AFillOverAValueCutShortKeepsEveryRow) {
    // A label far longer than its declared size comes back cut short.
    ASSERT_TRUE(direct_->Exec("INSERT INTO codes VALUES ('BB', '" + std::string(400, 'x') + "')"));
    AttachForm();
    HWND list = Add("ThunderListBox", kListTag);
    Scan();
    CSqlCursor* look = Stream("look", kLookup, kAccBrowse);
    ASSERT_EQ(KVGO(appHandle_, 0), 0);
    int16_t result = 0;
    look->Open(nullptr, &result);
    std::vector<std::string> items = Items(list);
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0], "Alpha");
    // "BB" sorts between "B" and "C", which makes the long label item 2. It is shorter than the
    // 400 characters stored, yet it neither ends the fill nor drops the rows after it.
    EXPECT_EQ(items[2].substr(0, 3), "xxx");
    EXPECT_LT(items[2].size(), 400u);
    EXPECT_EQ(items[4], "Delta");
}

}  // namespace

namespace {

TEST_F(ListControls, ABoundPortTakesOverItsPartnersAttributes) {
    AttachForm();
    // The tag gives the box an input expression of its own and nothing else, so the remaining
    // attributes have to come from the stream's column.
    Add("ThunderTextBox", "txtLabel,bind='look.2',inexp={'own'}", 10, 10, 100, 24);
    Scan();
    CSqlCursor* look = Stream("look", kLookup, kAccBrowse);
    ASSERT_NE(look, nullptr);
    CColumn* label = look->GetColumn(2);
    // The attributes are set on the stream's column before KVGO, as the binding is what carries
    // them over to the control's column. The stream is never opened in this test, so no data is
    // involved.
    TextBufSet(&label->header, "Label");
    TextBufSet(&label->inputMask, ">aaaa");
    TextBufSet(&label->twoStateValues, "on.bmp,off.bmp");
    TextBufSet(&label->inExpression, "'theirs'");
    label->alignment = kAlignRight;
    ASSERT_EQ(KVGO(appHandle_, 0), 0);
    CVisualControl* box = ControlOf<CVisualControl>("txtLabel");
    ASSERT_NE(box, nullptr);
    // Column 1 of the box is its only bound port, the partner of look.2.
    CColumn* own = box->GetColumn(1);
    EXPECT_STREQ(own->name, label->name);
    EXPECT_STREQ(own->header.c_str(), "Label");
    EXPECT_STREQ(own->inputMask.c_str(), ">aaaa");
    EXPECT_STREQ(own->twoStateValues.c_str(), "on.bmp,off.bmp");
    EXPECT_EQ(own->alignment, kAlignRight);
    EXPECT_EQ(own->sqlType, label->sqlType);
    // An expression of its own stays.
    EXPECT_STREQ(own->inExpression.c_str(), "'own'");
}

}  // namespace
