// What the cursor engine's own tests check through a stand-in control, seen
// through real text boxes of a stand-in form bound by their Tags and KVGO, one
// body for each driver: rows fetched and shown, text typed as keys and written
// by the update (read through a second connection), quotes and backslashes
// kept, an insert with the database's key, a delete, conditions typed for a
// query by form, a long text shown and written whole, and a value the
// database refuses.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "application.h"
#include "cursor.h"
#include "cursor_changes.h"
#include "entry_layer.h"
#include "kvlib/app.h"
#include "kvlib/bindings.h"
#include "kvlib/database.h"
#include "kvlib/forms.h"
#include "kvlib/streams.h"
#include "kvrttest/run_app.h"
#include "kvtest/env.h"
#include "kvtest/odbc.h"
#include "rt_form.h"
#include "rt_registry.h"
#include "vbhost/vbhost.h"
#include "win/controls.h"
#include "win/dialogs.h"
#include "win/kernel.h"
#include "win/user.h"

namespace boundtest {

class TextBoxCounterparts : public kvtest::SandboxTest, public ::testing::WithParamInterface<int> {
protected:
    bool Sqlite() const { return GetParam() == 0; }
    void SetUp() override {
        win::ClearShownBoxes();
        if (!Sqlite()) {
            KVTEST_REQUIRE_POSTGRES();
            pg_ = std::make_unique<kvtest::PgDatabase>();
            connect_ = pg_->ConnectString();
        } else {
            connect_ = db_.ConnectString();
        }
        direct_ = std::make_unique<kvtest::OdbcConnection>(connect_);
        ASSERT_TRUE(direct_->Exec(std::string("CREATE TABLE t (id ") +
                                  (Sqlite() ? "INTEGER PRIMARY KEY" : "SERIAL PRIMARY KEY") +
                                  ", name VARCHAR(40), qty INTEGER CHECK (qty >= 0), memo TEXT)"));
        ASSERT_TRUE(direct_->Exec("INSERT INTO t (name, qty, memo) VALUES ('n1', 1, 'm1')"));
        ASSERT_TRUE(direct_->Exec("INSERT INTO t (name, qty, memo) VALUES ('n2', 2, 'm2')"));
        ASSERT_TRUE(direct_->Exec("INSERT INTO t (name, qty, memo) VALUES (NULL, 3, 'm3')"));
        app_ = rttest::ConnectRunApp(connect_, &appHandle_);
        ASSERT_NE(app_, nullptr);
        window_ = vbhost::MakeForm("Orders", 0, 0, 400, 200);
        auto box = [&](const char* tag, int y) {
            return vbhost::WindowOf(vbhost::AddControl(window_, "ThunderTextBox", tag, 10, y, 300, 24));
        };
        id_ = box("txtId,bind='q1.1'", 10);
        name_ = box("txtName,bind='q1.2'", 40);
        qty_ = box("txtQty,bind='q1.3'", 70);
        memo_ = box("txtMemo,bind='q1.4'", 100);
    }
    HWND AddBox(const char* tag, int x, int y) {
        return vbhost::WindowOf(vbhost::AddControl(window_, "ThunderTextBox", tag, x, y, 80, 24));
    }
    // The form's controls are taken when it is attached, at its first stream.
    void AttachForm() {
        if (!form_) {
            ASSERT_EQ(KVATTACHFORM(appHandle_, "frmOrders", &form_, window_), 0);
        }
    }
    CSqlCursor* NewStream(const char* name, const char* statement, uint32_t access) {
        AttachForm();
        RtHandle stream = 0;
        EXPECT_EQ(DataStreamCreate(*app_, name, 0, form_, &stream), 0);
        auto* c = dynamic_cast<CSqlCursor*>(RtHandleLookup(stream, kKindStream));
        EXPECT_NE(c, nullptr);
        if (c) {
            EXPECT_EQ(c->BuildCursor(statement, kCursorSelect, "main", access, nullptr, nullptr), 0);
        }
        return c;
    }
    void TearDown() override {
        if (RtHandle app = KVGETAPPHAND()) KVDISCONNECT(app);
        if (IsWindow(window_)) DestroyWindow(window_);
        direct_.reset();
        win::ClearAnswers();
    }
    // The stream q1 over `statement`, bound by the Tags and opened.
    void Open(const char* statement = "select id, name, qty, memo from t order by id",
              uint32_t access = kAccUpdate | kAccInsert | kAccDelete | kAccBrowse, bool open = true) {
        cursor_ = NewStream("q1", statement, access);
        ASSERT_NE(cursor_, nullptr);
        ASSERT_EQ(KVGO(appHandle_, 0), 0);
        int16_t result = 0;
        if (open) {
            ASSERT_EQ(cursor_->Open(nullptr, &result), 0);
        }
    }
    static std::string Text(HWND w) {
        std::string text(static_cast<size_t>(GetWindowTextLength(w)) + 1, '\0');
        GetWindowText(w, text.data(), static_cast<int>(text.size()));
        text.resize(std::strlen(text.c_str()));
        return text;
    }
    // Types `text` as keys over what the box holds; an empty text clears it.
    static void Type(HWND w, const std::string& text) {
        SendMessage(w, EM_SETSEL, 0, static_cast<LPARAM>(0xFFFF0000u));
        if (text.empty()) SendMessage(w, WM_CHAR, VK_BACK, 1);
        for (char c : text) SendMessage(w, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 1);
    }
    int16_t Act(int16_t code, int32_t lParam = 0, int16_t wParam = 0, int32_t* result = nullptr) {
        int32_t ignored = 0;
        return cursor_->Act(code, nullptr, result ? result : &ignored, lParam, wParam);
    }
    // The rows as "id=name;" through a second connection, NULL as "NULL".
    std::string Names() {
        kvtest::OdbcConnection second(connect_);
        std::string out;
        for (const auto& row : second.Query("SELECT id, name FROM t ORDER BY id, name")) {
            out += row[0].value_or("NULL") + "=" + row[1].value_or("NULL") + ";";
        }
        return out;
    }
    std::string Stored(const char* column, int id) {
        kvtest::OdbcConnection second(connect_);
        auto rows = second.Query(std::string("SELECT ") + column + " FROM t WHERE id = " + std::to_string(id));
        return rows.size() == 1 ? rows[0][0].value_or("NULL") : "(no row)";
    }

    kvtest::OdbcSetup setup_;
    kvtest::SqliteDb db_;
    std::unique_ptr<kvtest::PgDatabase> pg_;
    std::string connect_;
    std::unique_ptr<kvtest::OdbcConnection> direct_;
    RtHandle appHandle_ = 0;
    CRtApplication* app_ = nullptr;
    HWND window_ = 0, id_ = 0, name_ = 0, qty_ = 0, memo_ = 0;
    RtHandle form_ = 0;
    CSqlCursor* cursor_ = nullptr;
};

TEST_P(TextBoxCounterparts, EachFetchShowsItsRowAndAnUntouchedRowIsNotWritten) {
    // (A long column bound to a box counts as changed whenever it holds a
    // value, so the memo stays out of this stream.)
    Open("select id, name, qty from t order by id");
    // The open shows the first row.
    EXPECT_EQ(Text(id_), "1");
    EXPECT_EQ(Text(name_), "n1");
    struct Case {
        int16_t how;
        int32_t record;
        const char* id;
        const char* name;  // a NULL shows as an empty box
        const char* qty;
    };
    const Case cases[] = {
        {kFetchNext, 0, "2", "n2", "2"},     {kFetchNext, 0, "3", "", "3"}, {kFetchPrevious, 0, "2", "n2", "2"},
        {kFetchFirst, 0, "1", "n1", "1"},    {kFetchLast, 0, "3", "", "3"}, {kFetchAbsolute, 2, "2", "n2", "2"},
        {kFetchAbsolute, 1, "1", "n1", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.how) + " " + std::to_string(c.record));
        ASSERT_EQ(Act(KVACT_FETCH, c.record, c.how), 0);
        EXPECT_EQ(Text(id_), c.id);
        EXPECT_EQ(Text(name_), c.name);
        EXPECT_EQ(Text(qty_), c.qty);
    }
    // Past the end: the end of the data, the last row still shown.
    ASSERT_EQ(Act(KVACT_FETCH, 3, kFetchAbsolute), 0);
    EXPECT_EQ(Act(KVACT_FETCH, 0, kFetchNext), kEndOfData);
    EXPECT_EQ(Text(id_), "3");
    // Nothing typed: nothing to write.
    EXPECT_EQ(Act(KVACT_UPDATE), kErrNoChange);
    EXPECT_EQ(Names(), "1=n1;2=n2;3=NULL;");
}

TEST_P(TextBoxCounterparts, TypedTextIsStoredAsTypedAndCannotChangeTheStatement) {
    Open("select id, name from t order by id");
    const char* values[] = {"Zed", "it's", "a\\b", "O'Neil \\' x", "\\", "1, name = 'x'", ""};
    for (const char* v : values) {
        SCOPED_TRACE(v);
        Type(name_, v);
        EXPECT_EQ(Text(name_), v);
        ASSERT_EQ(Act(KVACT_UPDATE), 0) << cursor_->executed.c_str();
        EXPECT_EQ(Stored("name", 1), *v ? v : "NULL");
        EXPECT_EQ(Stored("name", 2), "n2");
    }
    // A key typed that is no number cannot reach another row.
    Type(name_, "y");
    Type(id_, "1 OR 1 = 1");
    EXPECT_LT(Act(KVACT_UPDATE), 0);
    EXPECT_EQ(Names(), "1=NULL;2=n2;3=NULL;");
}

TEST_P(TextBoxCounterparts, AnInsertTakesTheDatabasesKeyAndTheNewRowCanBeChangedAndDeleted) {
    Open("select id, name from t order by id");
    Type(id_, "");
    Type(name_, "new 'one'");
    int32_t result = 0;
    ASSERT_EQ(Act(KVACT_INSERT, 0, 0, &result), 0) << cursor_->executed.c_str();
    EXPECT_EQ(Names(), "1=n1;2=n2;3=NULL;4=new 'one';");
    // The key the database gave is the cursor's; typed into the box, the row
    // is changed at once.
    const char* key = cursor_->GetColumn(1)->GetValue(false);
    ASSERT_NE(key, nullptr);
    EXPECT_STREQ(key, "4");
    Type(id_, key);
    Type(name_, "newer");
    ASSERT_EQ(Act(KVACT_UPDATE), 0) << cursor_->executed.c_str();
    EXPECT_EQ(Names(), "1=n1;2=n2;3=NULL;4=newer;");
    ASSERT_EQ(Act(KVACT_DELETE, 0, 0, &result), 0) << cursor_->executed.c_str();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Names(), "1=n1;2=n2;3=NULL;");
}

TEST_P(TextBoxCounterparts, ConditionsTypedIntoTheBoxesQueryByForm) {
    for (int n = 4; n <= 20; ++n) {
        ASSERT_TRUE(direct_->Exec("INSERT INTO t (name, qty) VALUES ('n" + std::to_string(n) + "', " +
                                  std::to_string(n) + ")"));
    }
    Open("select id, name from t where id < 3 or id > 10", kAccQuery | kAccBrowse, false);
    app_->currentForm = dynamic_cast<CRtForm*>(RtHandleLookup(form_, kKindForm));
    struct Case {
        const char* id;
        const char* name;
        int rows;
    };
    const Case cases[] = {{"> 15", "", 5}, {"", "n2", 1}, {"> 1", "= 'n12'", 1}, {"< 3", "", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " / " + c.name);
        Type(id_, c.id);
        Type(name_, c.name);
        ASSERT_EQ(cursor_->QueryByForm("txtId,txtName", 0x80), 0) << cursor_->executed.c_str();
        int rows = 0;
        if (cursor_->Fetch(nullptr, nullptr, 0, kFetchFirst) == 0) {
            rows = 1;
            while (cursor_->Fetch(nullptr, nullptr, 0, kFetchNext) == 0) ++rows;
        }
        EXPECT_EQ(rows, c.rows);
        ASSERT_EQ(cursor_->Close(), 0);
    }
}

TEST_P(TextBoxCounterparts, AMastersRowShowsItsDetailAndADetailInsertTakesTheMastersKey) {
    ASSERT_TRUE(direct_->Exec("CREATE TABLE cust (id INTEGER PRIMARY KEY, name VARCHAR(20))"));
    ASSERT_TRUE(direct_->Exec("CREATE TABLE ord (oid INTEGER PRIMARY KEY, cust_id INTEGER)"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO cust VALUES (1, 'a'), (2, 'b'), (3, 'c')"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO ord VALUES (10, 1), (11, 1), (12, 2)"));
    HWND cust = AddBox("txtCust,bind='m.1'", 10, 140);
    HWND order = AddBox("txtOrder,bind='d.1'", 100, 140);
    HWND orderCust = AddBox("txtOrderCust,bind='d.2'", 190, 140);
    CSqlCursor* master = NewStream("m", "select id, name from cust order by id", kAccBrowse);
    CSqlCursor* detail =
        NewStream("d", "select oid, cust_id from ord order by oid", kAccBrowse | kAccUpdate | kAccInsert);
    ASSERT_TRUE(master && detail);
    master->triggerCount = 1;
    TextBufSet(&master->triggerTexts[0], "D cust_id = :id");
    detail->triggerCount = 1;
    TextBufSet(&detail->triggerTexts[0], "insert cust_id M.id");
    ASSERT_EQ(KVGO(appHandle_, 0), 0);
    // Opened as an action, so that its fetch triggers run.
    int32_t opened = 0;
    ASSERT_EQ(master->Act(KVACT_OPEN, nullptr, &opened, 0, 0), 0);
    struct Case {
        const char* cust;
        const char* order;  // the detail's first row, empty when it has none
    };
    const Case cases[] = {{"1", "10"}, {"2", "12"}, {"3", ""}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].cust);
        if (i) {
            int32_t none = 0;
            ASSERT_EQ(master->Act(KVACT_FETCH, nullptr, &none, 0, kFetchNext), 0);
        }
        EXPECT_EQ(Text(cust), cases[i].cust);
        EXPECT_EQ(Text(order), cases[i].order);
        EXPECT_EQ(Text(orderCust), *cases[i].order ? cases[i].cust : "");
    }
    // An order typed for customer 3 takes the master's key: the box shows it
    // and the database has it.
    Type(order, "20");
    Type(orderCust, "");
    int32_t inserted = 0;
    ASSERT_EQ(detail->Act(KVACT_INSERT, nullptr, &inserted, 0, 0), 0) << detail->executed.c_str();
    EXPECT_EQ(Text(orderCust), "3");
    kvtest::OdbcConnection second(connect_);
    EXPECT_EQ(second.Query("SELECT cust_id FROM ord WHERE oid = 20")[0][0], "3");
}

// A date shows in the connection's display format (here the default short
// date, "%m/%d/%y"), also when an insert trigger copies it from the master;
// the database gets the date itself.
TEST_P(TextBoxCounterparts, ADateShowsInTheDisplayFormatAlsoWhenATriggerCopiesIt) {
    ASSERT_TRUE(direct_->Exec("CREATE TABLE day (d DATE PRIMARY KEY, name VARCHAR(20))"));
    ASSERT_TRUE(direct_->Exec("CREATE TABLE log (lid INTEGER PRIMARY KEY, d DATE)"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO day VALUES ('2026-12-24', 'eve')"));
    HWND day = AddBox("txtDay,bind='m.1'", 10, 140);
    HWND entry = AddBox("txtEntry,bind='l.1'", 100, 140);
    HWND entryDay = AddBox("txtEntryDay,bind='l.2'", 190, 140);
    CSqlCursor* master = NewStream("m", "select d, name from day order by d", kAccBrowse);
    CSqlCursor* detail = NewStream("l", "select lid, d from log order by lid", kAccBrowse | kAccInsert);
    ASSERT_TRUE(master && detail);
    detail->triggerCount = 1;
    TextBufSet(&detail->triggerTexts[0], "insert d M.d");
    ASSERT_EQ(KVGO(appHandle_, 0), 0);
    int32_t opened = 0;
    ASSERT_EQ(master->Act(KVACT_OPEN, nullptr, &opened, 0, 0), 0);
    int16_t rc = detail->Act(KVACT_OPEN, nullptr, &opened, 0, 0);
    ASSERT_TRUE(rc == 0 || rc == kEndOfData) << rc;
    EXPECT_EQ(Text(day), "12/24/26");
    Type(entry, "5");
    Type(entryDay, "");
    int32_t inserted = 0;
    ASSERT_EQ(detail->Act(KVACT_INSERT, nullptr, &inserted, 0, 0), 0) << detail->executed.c_str();
    EXPECT_EQ(Text(entryDay), "12/24/26");
    kvtest::OdbcConnection second(connect_);
    std::string stored = second.Query("SELECT d FROM log WHERE lid = 5")[0][0].value_or("");
    EXPECT_EQ(stored.substr(0, 10), "2026-12-24");
}

TEST_P(TextBoxCounterparts, ARowChangedBehindTheCursorShowsItsNewValueWhenReadAgain) {
    Open("select id, name from t order by id", kAccUpdate | kAccRefetch | kAccBrowse);
    ASSERT_EQ(Act(KVACT_FETCH, 0, kFetchLast), 0);
    ASSERT_TRUE(direct_->Exec("UPDATE t SET name = 'it''s new' WHERE id = 1"));
    ASSERT_TRUE(direct_->Exec("DELETE FROM t WHERE id = 2"));
    ASSERT_EQ(Act(KVACT_FETCH, 1, kFetchAbsolute), 0);
    EXPECT_EQ(Text(name_), "it's new");
    // The deleted row is reported; the next one shows.
    EXPECT_EQ(cursor_->Fetch(nullptr, nullptr, 0, kFetchNext), kErrRowDeleted);
    ASSERT_EQ(cursor_->Fetch(nullptr, nullptr, 0, kFetchNext), 0);
    EXPECT_EQ(Text(id_), "3");
}

inline int32_t& PreUpdateAnswer() {
    static int32_t answer = 0;
    return answer;
}
inline void AnswerPreUpdate(int16_t event, int32_t, int32_t, KVGENEVENT* record) {
    if (event == kEvPreUpdate && record && record->result) *record->result = PreUpdateAnswer();
}

TEST_P(TextBoxCounterparts, AnUpdateTheProgramCancelsWritesNothingAndKeepsTheText) {
    Open("select id, name from t order by id", kAccUpdate | kAccBrowse | kAccPreUpdateEvent);
    cursor_->eventCallback = AnswerPreUpdate;
    Type(name_, "x");
    PreUpdateAnswer() = kAnswerCancel;
    EXPECT_EQ(Act(KVACT_UPDATE), kErrNoChange);
    EXPECT_EQ(Stored("name", 1), "n1");
    EXPECT_EQ(Text(name_), "x");
    PreUpdateAnswer() = 0;
    ASSERT_EQ(Act(KVACT_UPDATE), 0);
    EXPECT_EQ(Stored("name", 1), "x");
}

TEST_P(TextBoxCounterparts, ALongTextIsShownWholeAndWrittenWhole) {
    std::string big(5000, 'z');
    big.back() = 'e';
    ASSERT_TRUE(direct_->Exec("UPDATE t SET memo = '" + big + "' WHERE id = 2"));
    Open();
    ASSERT_EQ(Act(KVACT_FETCH, 2, kFetchAbsolute), 0);
    EXPECT_EQ(Text(memo_).size(), big.size());
    EXPECT_EQ(Text(memo_), big);
    // A longer text typed goes to the database whole.
    std::string bigger(9000, 'q');
    bigger.back() = 'f';
    SetWindowText(memo_, bigger.c_str());
    ASSERT_EQ(Act(KVACT_UPDATE), 0) << cursor_->executed.c_str();
    EXPECT_EQ(Stored("memo", 2), bigger);
    EXPECT_EQ(Stored("memo", 1), "m1");
}

TEST_P(TextBoxCounterparts, AValueTheDatabaseRefusesIsReportedOnceAndKeptInTheBox) {
    Open();
    Type(qty_, "-3");
    EXPECT_LT(KVUPDATE(cursor_->handle), 0);
    EXPECT_EQ(win::ShownBoxes().size(), 1u);
    EXPECT_EQ(Stored("qty", 1), "1");
    EXPECT_EQ(Text(qty_), "-3");
    // Corrected, the next update writes it.
    Type(qty_, "7");
    ASSERT_EQ(KVUPDATE(cursor_->handle), 0);
    EXPECT_EQ(Stored("qty", 1), "7");
}

}  // namespace boundtest
